#pragma once

#include "elements/GLElement.h"
#include "kernel/AccelMotion.h"

#include <string>
#include <vector>

class CMessage;

// A transfer car on a straight track of two rails. Its stations are input sections (first
// child list, the element's work list) and output sections (second child list) attached to it;
// a station's PositionX in the traverser's frame is where the car stops for it. A station holding
// a load queues a transport instruction; the car runs there, takes the load, runs to the station
// named by the load's Destination and hands it over as soon as that station has room. In
// DoubleMode the car has two places. The loads: the first place is the second held object, the
// second place (DoubleMode only) the first. The trip's target is the first auxiliary float, the
// arrived word the element's extra flag (stations read it through the ready query).
class CGLTraverser : public CGLElement
{
    DECLARE_SERIAL(CGLTraverser)
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_FETCHING = 1,
        STATE_CARRYING = 2,
        STATE_NO_STATION = 3,
        STATE_FETCHING_SECOND = 4,
    };
    // Columns of the motion table: seven for the empty car, seven for the loaded one.
    enum : int
    {
        COL_SPEED = 0,
        COL_SLOW_START_TIME,
        COL_SLOW_START_LENGTH,
        COL_ACCELERATION,
        COL_DECELERATION,
        COL_SLOW_END_TIME,
        COL_SLOW_END_LENGTH,
        COL_LOADED = 7, // added to a column above for the loaded set
        COLUMN_COUNT = 14,
    };
    static constexpr int MAX_PROFILES = 1024;

    CGLTraverser();
    CGLTraverser(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument);
    ~CGLTraverser() override;

    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void InitializeElement() override;
    CGLElement* Create() override;

    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes it over
    int AttachOutputSection(CGLElement* pSection) override;
    int AttachInputSection(CGLElement* pSection) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    int AddLoad(CGLElement* pLoad) override { return AddBox(pLoad); }
    int AddBoxFrom(CGLElement* pLoad, CGLElement* /*pSender*/) override { return AddBox(pLoad); }
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    // The traverser offers no room to elements that ask before handing over.
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 0.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // the same, read only
    float GetWorldPositionX(int /*nIndex*/ = 0) override { return GetLocalX(); }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool TakesSteps() override { return true; }
    // The stations hand a load over when the car has arrived at them.
    int IsReadyForLoad() const override { return m_nExtraFlag; }
    int GetWorkCount() const override;

    // ---- Own operations ----
    virtual CGLElement* FindStation(const std::string& strName);
    virtual int GetTraverserState() { return m_nTraverserState; }
    virtual void SetTraverserState(int n) { m_nTraverserState = n; }
    float GetTraverserPlatformHeight() const { return m_fTraverserPlatformHeight; }
    void SetTraverserPlatformHeight(float f) { m_fTraverserPlatformHeight = f; }
    float GetTraverserPlatformWidth() const { return m_fTraverserPlatformWidth; }
    void SetTraverserPlatformWidth(float f) { m_fTraverserPlatformWidth = f; }
    float GetTraverserPlatformLength() const { return m_fTraverserPlatformLength; }
    void SetTraverserPlatformLength(float f) { m_fTraverserPlatformLength = f; }
    float GetTraverserHeight() const { return m_fTraverserHeight; }
    void SetTraverserHeight(float f) { m_fTraverserHeight = f; }
    float GetTraverserWidth() const { return m_fTraverserWidth; }
    void SetTraverserWidth(float f) { m_fTraverserWidth = f; }
    float GetTraverserLength() const { return m_fTraverserLength; }
    void SetTraverserLength(float f) { m_fTraverserLength = f; }
    float GetCarPosition() const { return static_cast<float>(m_motion.m_dPosition); }
    virtual void SetCarPosition(float fPosition);
    float GetTraverserBarDiameter() const { return m_fTraverserBarDiameter; }
    void SetTraverserBarDiameter(float f) { m_fTraverserBarDiameter = f; }
    int GetProfileIndex() const { return m_nProfileIndex; }
    void SetProfileIndex(int n) { m_nProfileIndex = n; }
    int GetProfileCount() const { return m_nProfileCount; }
    void SetProfileCount(int n) { m_nProfileCount = n; } // the columns keep their size
    virtual int ApplyMotionProfiles();

    // PositionX of the named station, -1 when there is none.
    float GetStationPosition(const std::string& strName);
    void ResizeMotionProfiles(int nCount, int bReset);

    // Entry m_nProfileIndex of a column (the properties); 0 outside the table.
    float GetColumnValue(int nColumn) const;
    void SetColumnValue(int nColumn, float fValue);
    std::vector<float>& Column(int nColumn) { return m_Columns[nColumn]; }
    std::vector<float>& ProfileDistances() { return m_ProfileDistance; }

    float GetSpeedValue() { return GetColumnValue(COL_SPEED); }
    void SetSpeedValue(float f) { SetColumnValue(COL_SPEED, f); }
    float GetHAcceleration() { return GetColumnValue(COL_DECELERATION); }
    void SetHAcceleration(float f) { SetColumnValue(COL_DECELERATION, f); }
    float GetHSlowTime() { return GetColumnValue(COL_SLOW_END_TIME); }
    void SetHSlowTime(float f) { SetColumnValue(COL_SLOW_END_TIME, f); }
    float GetHSlowLength() { return GetColumnValue(COL_SLOW_END_LENGTH); }
    void SetHSlowLength(float f) { SetColumnValue(COL_SLOW_END_LENGTH, f); }

    const std::vector<CMessage*>& GetRequests() const { return m_listRequests; }
    CElementList& GetInputStations() { return m_WorkList; }
    CElementList& GetOutputStations() { return m_WorkList2; }
    float GetTravelTarget() const { return m_fAux1; }
    int IsArrived() const { return m_nExtraFlag; }
    CAccelMotion& GetMotion() { return m_motion; }

protected:
    // The trip of the load on the car (the first one in DoubleMode) to the station it is bound
    // for, as taking it on starts it.
    void StartTrip();
    // A load given back to the car by the undo: an idle car sets off with it. The request-queue
    // car holds its load in the first place only, so none of its loads starts a trip here.
    void ResumeWithLoadGivenBack();

    // Whether the loaded column set drives the car, and which states a record may hold: the
    // request-queue car keeps its loads and states elsewhere.
    virtual bool IsCarLoaded() const { return m_pHeldObject2 != nullptr; }
    virtual bool IsKnownState(int n) const { return n >= STATE_IDLE && n <= STATE_FETCHING_SECOND; }
    // Takes the head request: the trip's target and the station's name; false when none.
    bool TakeRequest();
    // Hands a held load to its station when that station has room and takes it; a refused
    // load stays on the car and is offered again.
    bool DeliverTo(CGLElement*& pPlace, CGLElement* pStation);
    // Finds the stations the loads on the car go to, once per trip (and once after a read): the
    // step compares no names.
    void ResolveStations();
    void DeleteRequests();
    int AttachStation(CElementList& list, CGLElement* pSection);

    std::vector<CMessage*> m_listRequests;
    CAccelMotion m_motion;
    int m_bForward = 0;
    int m_nTraverserState = STATE_IDLE;
    float m_fCarPosition = 0.55f;
    float m_fTraverserBarDiameter = 0.1f;
    float m_fTraverserHeight = 0.3f;
    float m_fTraverserWidth = 1.1f;
    float m_fTraverserLength = 1.1f;
    float m_fTraverserPlatformLength = 10.0f;
    float m_fTraverserPlatformHeight = 0.1f;
    float m_fTraverserPlatformWidth = 0.9f;
    std::vector<float> m_Columns[COLUMN_COUNT];
    std::vector<float> m_ProfileDistance;
    int m_nProfileIndex = 0;
    int m_nProfileCount = 1;
    int m_nTraverserVersion = 5;
    // Not saved: the stations of the first-place and the second-place load.
    CGLElement* m_pDeliveryStation = nullptr;
    CGLElement* m_pSecondStation = nullptr;
    bool m_bStationsKnown = false;
};
