#pragma once

#include "devices/cranes/GLTraverser.h"
#include "kernel/TimerManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPLCDeviceInterface;
class CVect3f;

// The transfer car of the storage systems: a car on a track (trip form 0, the car position runs
// along x) or a vertical lift (trip form 1, the car position is the height of the car floor)
// serving IO stations (CGLIOSection2) attached on both sides of it. Stations queue transport
// requests; the car runs to the requesting station, moves its load sideways onto the car, leaves
// when full (or after its departure time, or on a load mark), runs to the load's destination
// station and moves the load sideways off the car once that station is empty. One of four
// request modes chooses the request and the target; reservations pair a requesting station with
// the station that will take its load. The loads carried are the element's first child list
// (oldest first), the stations its second; the load moving sideways is the first held object.
// The trip's targets in the car's frame (along the track, height, across) are the element's
// three saved free floats: a load taken before a record is written sets the trip the car
// starts after it is read.
class CGLTraverser2 : public CGLTraverser
{
    DECLARE_SERIAL(CGLTraverser2)
public:
    enum : int
    {
        STATE_DELIVERING = 2,
        STATE_AT_HOME = 6,
        STATE_RETURNING = 99,
    };
    enum : int
    {
        TRANSFER_NONE = 0,
        TRANSFER_LOADING = 1,   // a load from the station moves onto the car
        TRANSFER_UNLOADING = 2, // the load to deliver moves off the car
        TRANSFER_READY = 3,     // reaching to the pick-up station, waiting for a load
        TRANSFER_AT_STATION = 4 // the load to deliver reached the station side
    };
    // Flag bits: on the station a load is being taken from, and on the car while it unloads.
    static constexpr unsigned int STATION_TAKING_BIT = 0x10u;
    static constexpr unsigned int CAR_UNLOADING_BIT = 0x40u;
    static constexpr int MAX_CAPACITY = 1000;

    CGLTraverser2();
    CGLTraverser2(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);
    ~CGLTraverser2() override;

    void Serialize(CArchive& ar) override;
    void OnChildAdded(CGLElement* pChild) override; // puts the object on the car
    void GetStandardProperties(CPropertyList& list) override;
    void DeleteHeldObjects() override;
    int GetWorkCount() const override;
    void InitializeElement() override;
    CGLElement* Create() override;
    int AttachIOSection(CGLElement* pSection) override;
    int AttachOutputSection(CGLElement* pSection) override { return AttachIOSection(pSection); }
    int AttachInputSection(CGLElement* pSection) override { return AttachIOSection(pSection); }
    int ResetForRun() override;
    void ShowContextMenu() override;
    int AddLoad(CGLElement* pLoad) override { return AddBoxFrom(pLoad, nullptr); }
    int AddBoxFrom(CGLElement* pLoad, CGLElement* pStation) override;
    int AddBox(CGLElement* pLoad) override { return AddBoxFrom(pLoad, nullptr); }
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int InitializeDeviceLink() override; // after the model is made or read
    void OnElementDeleted(CGLElement* pGone) override;
    // The load in transfer takes the car's trip and transfer along in its undo place: deleted, it
    // left the car idle, and given back by the undo it is handed over as it was being.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    CGLElement* FindStation(const std::string& strName) override { return FindIOSection(strName); }
    // The limit switches offered to whoever reads the element's PLC points, and set through it
    // (interface only: nothing in the system lists or sets points through an element yet).
    int GetPLCPoints(std::vector<std::string>& points) override;         // "id,kind,name,tag,value"
    int WritePLCPoint(const std::string& strPoint, int nValue) override; // "id,name,tag"; 1

    // ---- Operations for the stations and the storage systems ----
    // The newest load on the car (the Destination and the current station become its
    // destination); none on an empty car, which changes nothing. The load stays on the car.
    CGLElement* TakeQueuedDestination();
    // A station asked for room for a load reserves the target that will take it: true when a
    // target was found and the station had no reservation yet.
    int AddRequest(CGLElement* pStation, CGLElement* pLoad);
    int RequestTransfer(CGLElement* pStation, CGLElement* pLoad)
    {
        return AddRequest(pStation, pLoad);
    }
    // A target station gives up its reservation; a station that is no reserved target changes
    // nothing.
    void CancelRequest(CGLElement* pStation);
    bool IsReserved(const CGLElement* pElement) const;
    virtual CGLElement* FindIOSection(const std::string& strName);
    bool GetStationX(const std::string& strName, float* pX);
    bool GetStationHeight(const std::string& strName, float* pHeight);
    virtual bool ArrangeLoad(CGLElement* pLoad);
    virtual void RegisterLimitSwitches();
    virtual void TraceStart();
    virtual void TraceStop();
    virtual void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

    // The phase of the car from its state, arrival and transfer (-1 for other combinations).
    int GetPhase() const;
    int GetTransferState() const { return m_nTransferState; }
    float GetTransferPosition() const { return m_fTransferPosition; }
    float GetTransferSpeed() const { return m_fTransferSpeed; }
    float GetTransferDistance();
    int GetCapacity() const { return m_nCapacity; }
    // Kept within what the record reads back: a car saved with another count would not open.
    void SetCapacity(int n) { m_nCapacity = n < 1 ? 1 : (n > MAX_CAPACITY ? MAX_CAPACITY : n); }
    int GetCapacityCount() override { return m_nCapacity; }
    int GetRequestMode() const { return m_nRequestMode; }
    // The same for the mode and the times: each is what a record may hold.
    void SetRequestMode(int n) { m_nRequestMode = n < 0 ? 0 : (n > 3 ? 3 : n); }
    float GetLoadTransferTime() const { return m_fLoadTransferTime; }
    void SetLoadTransferTime(float f) { m_fLoadTransferTime = f > 0.0f ? f : 5.0f; }
    float GetUnloadTransferTime() const { return m_fUnloadTransferTime; }
    void SetUnloadTransferTime(float f) { m_fUnloadTransferTime = f > 0.0f ? f : 5.0f; }
    float GetDepartureTime() const { return m_fDepartureTime; }
    void SetDepartureTime(float f);
    int GetStartDepartureTimer() const { return m_bStartDepartureTimer; }
    void SetStartDepartureTimer(int b) { m_bStartDepartureTimer = b ? 1 : 0; }
    int GetDepartOnLoadMark1() const { return m_bDepartOnLoadMark1; }
    void SetDepartOnLoadMark1(int b) { m_bDepartOnLoadMark1 = b ? 1 : 0; }
    int GetDepartOnLoadMark2() const { return m_bDepartOnLoadMark2; }
    void SetDepartOnLoadMark2(int b) { m_bDepartOnLoadMark2 = b ? 1 : 0; }
    // The home station's name is the element's own archived text.
    std::string GetHomeSection() const { return ExtraText(); }
    void SetHomeSection(const std::string& str) { KeepExtraText(str); }
    int GetTripForm() const { return m_nTripForm; }
    void SetTripForm(int n) { m_nTripForm = n; }
    const std::string& GetDeliveryTarget() const { return m_strDeliveryTarget; }
    const std::string& GetCurrentSection() const { return m_strCurrentSection; }
    const std::string& GetPickupSection() const { return m_strPickupSection; }
    const CElementList& GetReservedTargets() const { return m_listReservedTargets; }
    const CElementList& GetReservingSections() const { return m_listReservingSections; }
    const std::map<std::string, std::string>& GetRoundRobin() const { return m_mapRoundRobin; }
    CElementList& GetLoadsOnCar() { return m_WorkList; }
    CElementList& GetStations() { return m_WorkList2; }
    CGLElement* GetHeldWork() const { return m_pHeldObject1; }
    const CElementList& GetAttachedObjects() const { return m_AttachedObjects; }
    CPLCDeviceInterface* GetPLCInterface() const { return m_pPLCInterface.get(); }
    float GetLiftTarget() const { return m_fAux2; }

protected:
    bool IsCarLoaded() const override { return !m_WorkList.empty(); }
    // Drawing, in the car's frame: the objects put on the car, and the loads it carries (the
    // matrix is left raised to the car's floor; the one being transferred stands at its transfer
    // position).
    void DrawAttachedObjects(CQoremuView* pView) const;
    void DrawCarLoads(CQoremuView* pView) const;
    bool IsKnownState(int n) const override;

    bool SelectNextRequest();
    bool FindTargetSection(int nMode, const std::string& strKey, CGLElement*& pTarget);
    bool FindReservedTarget(const std::string& strName, CGLElement*& pTarget);
    std::string GetRequestKey(CGLElement* pStation);
    int GetRoundRobinStart(const std::string& strKey);
    void SetRoundRobinStart(const std::string& strKey, int n);
    bool SetTargetFor(CGLElement* pLoad);
    void StartTravel();
    void UpdateMotion(float fDt);
    bool StepTransfer(float fDt);
    void SetTransferState(int nState, CGLElement* pStation = nullptr);
    void FinishDelivery();
    bool ShouldReturnHome();
    void StartReturnHome();
    bool ShouldDepartEarly();
    void Depart();
    // The station the car works at, found once per change of its name: the step compares no
    // names.
    CGLElement* CurrentStation();
    void SetCurrentSection(const std::string& strName);
    // A summary of what a failed choice of request depended on; the choice is tried again only
    // when it changed (a new request, a reservation, a station filled or emptied).
    std::uint64_t SelectionStamp();
    void ForgetStations();
    void RemoveCarriedFromDocument();
    // A model point in the car's frame. The frame of a car placed on its own is kept while the
    // car stands where it stood (taking a request then builds nothing).
    void ToCarFrame(CVect3f& point);
    // The arrangement cursor of an empty car, and the place of the next load (x along the car,
    // z its height, y across) as the cursor moves past it; false when no level has room.
    void ResetArrangeCursor();
    bool AdvanceArrangeCursor(CGLElement* pLoad, float& x, float& z, float& y);

    CElementList m_listReservedTargets;
    CElementList m_listReservingSections;
    float m_fTransferSpeed = 0.2f;
    float m_fLoadTransferTime = 5.0f;
    float m_fUnloadTransferTime = 5.0f;
    int m_nTransferState = TRANSFER_NONE;
    float m_fTransferPosition = 0.0f;
    std::map<std::string, std::string> m_mapRoundRobin;
    std::string m_strDeliveryTarget;
    std::string m_strCurrentSection;
    std::string m_strPickupSection;
    int m_nRequestMode = 0;
    int m_nCapacity = 1;
    CTimer m_timerDeparture;
    int m_bStartDepartureTimer = 0;
    float m_fDepartureTime = 30.0f;
    int m_nTripForm = 0;
    std::unique_ptr<CPLCDeviceInterface> m_pPLCInterface;
    int m_bDepartOnLoadMark1 = 0;
    int m_bDepartOnLoadMark2 = 0;
    int m_nTraverser2Version = 9;
    CElementList m_AttachedObjects; // objects put on the car, not saved
    // Where the next load goes on a car of more than one place: this car's own cursor, so two
    // cars loading at once do not place loads by each other's rows.
    struct CArrangeCursor
    {
        float fLevelOffset = 0.0f;
        float x = 0.0f;
        float z = 0.0f;
        float fRowDepth = -1.0f;
        float fLevelHeight = -1.0f;
        float fRemainingHeight = 999999.0f;
        float fRemainingLength = 0.0f;
        float fRemainingWidth = 0.0f;
    } m_Arrange;
    // False until the cursor was laid out for the loads on the car (not saved: a car read with
    // loads on it lays it out over them).
    bool m_bArrangeKnown = false;
    // Not saved: the current station found for m_strCurrentSection, and the last failed choice.
    CGLElement* m_pCurrentStation = nullptr;
    bool m_bCurrentKnown = false;
    double m_adToCar[16] = {};
    float m_FrameKey[6] = {};
    bool m_bFrameKnown = false;
    bool m_bSelectionFailed = false;
    std::uint64_t m_nFailedStamp = 0;
    std::uint64_t m_nChangeCount = 0;
};
