#pragma once

#include "devices/conveyors/InOutputSectionCommon.h"
#include "elements/CachedConnection.h"
#include "kernel/StateNode.h"

#include <string>

// The station at which loads leave a storage device or a compact sorter: the parent puts a
// load on it, the section files a job request for the load, lowers it on the lift or carries
// it on the bar when it has that mechanism, waits the cycle time and hands it to its next
// element when that has room for it.
class CGLOutputSection : public CInOutputSectionCommon
{
    DECLARE_SERIAL(CGLOutputSection)
public:
    // The lift machine rests at the top (0), the bar machine at its start (4).
    enum : int
    {
        STATE_LIFT_IDLE = 0,
        STATE_LIFT_UP = 1,
        STATE_LIFT_DOWN = 2,
        STATE_LIFT_HANDOVER = 3,
        STATE_BAR_IDLE = 4,
        STATE_BAR_OUT = 5,
        STATE_BAR_BACK = 6,
        STATE_BAR_HANDOVER = 7,
    };

    CGLOutputSection();
    CGLOutputSection(float x, float z, float y, const std::string& strName, int nNumber,
                     CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLOutputSection() override;

    // Simulation
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override;
    int IsOccupied() override;
    int IsNextOccupied() override;
    float GetHeight() const override;
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    float GetTrackPosition() override { return PositionOnParentTrack(); }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool TakesSteps() override { return true; }
    void ShowContextMenu() override;
    // No inlet of its own: its loads come out of its parent.
    int GetInletGeometry(float*, float*, float*, float*) override { return 0; }
    int GetEndPosition(int, float*, float*, float*) override { return 0; }

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // Where a car puts a load on this section (bar form: at the carriage's outer end).
    void GetCarHandOverPoint(float* pX, float* pZ, float* pY);
    int GetCurrentStateNumber() const { return m_pCurrentState->m_nStateNumber; }

    std::string GetGroupName() const { return m_strGroupName; }
    void SetGroupName(const std::string& str) { m_strGroupName = str; }
    int GetInputRotateFrom() const { return m_nInputRotateFrom; }
    void SetInputRotateFrom(int n) { m_nInputRotateFrom = n; }
    std::string GetNextDestination() const { return m_strNextDestination; }
    void SetNextDestination(const std::string& str) { m_strNextDestination = str; }
    int GetLoadExpected() const { return m_bLoadExpected; }
    void SetLoadExpected(int b) { m_bLoadExpected = b; }
    int GetSectionValue1() const { return m_nSectionValue1; }
    void SetSectionValue1(int n) { m_nSectionValue1 = n; }
    int GetSectionValue2() const { return m_nSectionValue2; }
    void SetSectionValue2(int n) { m_nSectionValue2 = n; }
    int GetRotateLoads() const { return m_bRotateLoads; }
    void SetRotateLoads(int b) { m_bRotateLoads = b; }
    // The job manager or router connected as JobRequestConnect1, kept between arrivals.
    CGLElement* GetJobRequestManager();

protected:
    void RunMechanism(float fDt);
    void Fire(int nInput);
    // Hands the load on when the cycle time is over and the next element has room: true when
    // the load left. Without a mechanism a track-system parent that ships in order may still
    // hold the load back for its turn (bQueueTurn).
    bool HandOn(bool bQueueTurn = false);
    // The idle state of the machine the mechanism chooses.
    CStateNode* IdleState() { return &m_States[m_nAction == ACTION_BAR ? STATE_BAR_IDLE : 0]; }
    // A worker whose hand is full puts a load it took by bar code back where it stood, straight
    // into the work list: noted at the take, it is the held load again, with its announcement,
    // before the section next acts or answers. It keeps the time it had waited: a worker trying
    // again every sub-step would otherwise never let it finish its cycle time. Not saved: the
    // pointer is only compared until the load is found in the list.
    struct STakenLoad
    {
        CGLElement* pLoad = nullptr;
        float fWaited = 0.0f;
        int bExpected = 0;
    };
    void SettleTakenLoad();
    bool IsTakenLoadBack() const;
    STakenLoad m_Taken;
    CCachedConnection m_JobRequestManager;

    std::string m_strGroupName;
    CStateNode m_States[8];
    CStateNode* m_pCurrentState = &m_States[STATE_LIFT_IDLE];
    int m_nInputRotateFrom = 0;
    std::string m_strNextDestination;
    float m_fSectionSpeed = 2.0f; // m/s, kept for other elements
    int m_bRotateLoads = 0;
    int m_bLoadExpected = 0; // a load is announced for the section
    int m_nSectionValue1 = 0;
    int m_nSectionValue2 = 0; // not archived
};

// Files a kind-1 job request for the load with the job manager connected to the element as
// JobRequestConnect1, when there is one.
void SendJobRequestForLoad(CGLElement* pElement, CGLElement* pLoad);

// An outlet of a compact sorter: holds nothing itself and passes the load a tray puts on it
// straight to its next element.
class CGLSorterOutputSection : public CGLOutputSection
{
    DECLARE_SERIAL(CGLSorterOutputSection)
public:
    CGLSorterOutputSection() = default;
    CGLSorterOutputSection(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument, CGLElement* pParent);

    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float, int, CGLElement*) override { return 1; }
    float GetSorterOffset() override { return GetLocalX(); }
    // Its centre point, where a walking figure heads: (Length / 4, 0, Width / 2) in its own
    // frame.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void Draw(CQoremuView* pView) const override;
};
