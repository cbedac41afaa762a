#pragma once

#include "elements/GLElement.h"
#include "kernel/StateNode.h"

#include <cstdint>
#include <memory>
#include <string>

class CGLAGVcontroller;
class CGLCarTrackBase;

// A vehicle on car tracks: it is sent to an input section, takes a load there, drives to the
// load's destination and hands the load to the station there. Its track moves it by its signed
// speed; the car decides where to go, plans its routes over the tracks and, parked, moves out
// of the way of cars that approach.
class CGLCar : public CGLElement
{
    DECLARE_SERIAL(CGLCar)
public:
    // Job states; the number is the archived id.
    enum : int
    {
        JOB_IDLE = 0,
        JOB_TO_PICKUP = 1,
        JOB_UNLOADING = 2,
        JOB_AT_PICKUP = 3,
        JOB_RETURNING = 4,
        JOB_PARKED = 5,
        JOB_TO_DELIVERY = 6,
        JOB_EVADING = 7,
        JOB_STATE_COUNT = 8,
    };
    // Option bits of m_nFlags.
    enum : int
    {
        CAR_FORWARD_ROUTES = 1,
        CAR_BACKWARD_ROUTES = 2,
        CAR_PARK = 4,
        CAR_RETURN_HOME = 8,
        CAR_RETURNING_AVAILABLE = 16,
        CAR_START_BACKWARD = 32,
        CAR_EVADE = 64,
        CAR_TAKE_OVER = 128,
    };
    static constexpr float NO_STOP = 1000.0f;

    CGLCar();
    CGLCar(float x, float z, float y, const std::string& strName, int nNumber,
           CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLCar() override;

    // ---- Element operations ----
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void InitializeElement() override;
    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int AddBox(CGLElement* pLoad) override { return TakeLoad(pLoad); }
    float GetSpeed() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override
    {
        return m_pHeldObject1 != nullptr ? 0.0f : m_fLength;
    }
    int IsOccupied() override { return m_pHeldObject1 != nullptr ? 1 : 0; }
    int GetWorkCount() const override { return m_pHeldObject1 != nullptr ? 1 : 0; }
    int CanAcceptTransfer() override { return 1; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int ReadDataFile(int nCount, const std::vector<std::string>& names) override;
    void AfterLoad() override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    // Work points for other elements: the input point at the car's rear, the output point at
    // its front, Length / 2 along its heading from its centre, at its height.
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    void SetDestination(const std::string& strDestination) override;
    CGLElement* Create() override;

    // ---- Options and values ----
    void SetJobRequestGroup(const std::string& str) { m_strJobRequestGroup = str; }
    bool HasFlag(int nBit) const { return (m_nFlags & nBit) != 0; }
    void SetFlag(int nBit, bool bOn) { m_nFlags = bOn ? (m_nFlags | nBit) : (m_nFlags & ~nBit); }
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int n) { m_nFlags = n; }
    float GetForkHeight() const { return m_fForkHeight; }
    void SetForkHeight(float f) { m_fForkHeight = f; }
    float GetForkLength() const { return m_fForkLength; }
    void SetForkLength(float f) { m_fForkLength = f; }
    float GetArmRed() const { return m_fArmRed; }
    void SetArmRed(float f) { m_fArmRed = f; }
    float GetArmGreen() const { return m_fArmGreen; }
    void SetArmGreen(float f) { m_fArmGreen = f; }
    float GetArmBlue() const { return m_fArmBlue; }
    void SetArmBlue(float f) { m_fArmBlue = f; }
    float GetArm() const { return m_fArm; }
    void SetArm(float f) { m_fArm = f; }
    float GetBoxXPosition() const { return m_fBoxXPosition; }
    void SetBoxXPosition(float f) { m_fBoxXPosition = f; }
    float GetBoxYPosition() const { return m_fBoxYPosition; }
    void SetBoxYPosition(float f) { m_fBoxYPosition = f; }
    float GetBoxZPosition() const { return m_fBoxZPosition; }
    void SetBoxZPosition(float f) { m_fBoxZPosition = f; }
    float GetPutTime() const { return m_fPutTime; }
    void SetPutTime(float f) { m_fPutTime = f; }
    int GetAutoReverse() const { return m_bAutoReverse; }
    void SetAutoReverse(int b) { m_bAutoReverse = b; }
    void SetHomePosition(float x, float z, float y);
    const std::string& GetHomeTrack() const { return m_strHomeTrack; }
    void SetHomeTrack(const std::string& str) { m_strHomeTrack = str; }
    int GetHomeLane() const { return m_nHomeLane; }
    void SetHomeLane(int n) { m_nHomeLane = n; }
    float GetHomeX() const { return m_fHome[0]; }
    const std::string& GetEvadeTrack() const { return m_strEvadeTrack; }
    double GetEvadeX() const { return m_dEvadeX; }
    int GetEvadeLane() const { return m_nEvadeLane; }
    void SetEvadeDistance(double d) { m_dEvadeDistance = d; }
    void SetApproachDistance(double d) { m_dApproachDistance = d; }
    void SetEvadeMode(int n) { m_nEvadeMode = n; }
    float GetOwnSpeed() const { return m_fOwnSpeed; }
    // Speed read and set as the property. A set speed is the car's own speed too: each track
    // without a speed of its own gives a car its own speed back, which would undo the setting.
    float GetSpeedProperty() { return m_fSpeed; }
    void SetSpeedProperty(float f);

    // ---- Motion, read and set by the tracks ----
    int IsForward() const { return m_bForward; }
    void SetForward() { m_bForward = 1; }
    void SetBackward() { m_bForward = 0; }
    int IsArrived() const { return m_bArrived; }
    void SetArrived(int b) { m_bArrived = b; }
    float GetStopPosition() const { return m_fStopPosition; }
    void SetStopPosition(float f) { m_fStopPosition = f; }
    void SetStopOnTrack(int b) { m_bStopOnTrack = b; }
    int IsStopOnTrackFlag() const { return m_bStopOnTrack; }
    CGLCarTrackBase* GetTrack() const;

    // ---- Job state ----
    int GetJobState() const { return m_pJobState->m_nStateNumber; }
    void FireJob(int nInput);
    bool IsAvailable() const;
    bool MayMove() const;
    bool IsGoingToPickup() const { return GetJobState() == JOB_TO_PICKUP; }
    bool IsStopOnTrack() const;
    bool IsReturningHome() const;
    bool IsEvadingToTarget() const;
    // The tracks' targets for a returning or evading car, resolved when the route is planned.
    CGLElement* GetHomeTrackTarget() const { return m_pHomeTrackTarget; }
    CGLElement* GetEvadeTrackTarget() const { return m_pEvadeTrackTarget; }
    void ResetJob();

    // ---- Jobs and routes ----
    int TakeLoad(CGLElement* pLoad);
    bool PlanRoute(const std::string& strName, double* pLength, bool* pSameTrack);
    bool PlanRouteTo(const std::string& strName, double* pLength, bool* pSameTrack, int nDirection);
    // The length of the route PlanRouteTo would choose, planning nothing; -1 when none.
    double RouteLengthTo(const std::string& strName, int nDirection);
    // The same to an element on a car track (a station).
    double RouteLengthTo(const CGLElement* pTarget, int nDirection);
    bool PlanRouteHome();
    bool ReplanRoute();
    void NextRouteTrack(CGLElement* pTrack);
    CGLElement* GetRouteHead() const { return m_listRoute.empty() ? nullptr : m_listRoute.front(); }
    const CElementList& GetRouteTracks() const { return m_listRoute; }
    // A dispatcher's job: to the input section of that name.
    void StartJobTo(const std::string& strSection);
    // A call queued on the track the car entered: to the section of that name there.
    void AcceptCall(const std::string& strSection, CGLElement* pSection);
    void TakeOverJob(CGLCar* pOther);
    void GiveUpJob();
    // 1 for a forward car approaching from behind, -1 for a backward one from ahead, else 0.
    int DetectApproach();
    bool ChooseEvasionTarget(int nDirection);
    bool PlanEvasion(CGLCarTrackBase* pTrack, double x, int nLane, int nDirection);
    void EvadeIfNeeded();
    // The car's load point in the world (its track's point with the load offsets).
    void GetStationPoint(float* pX, float* pZ, float* pY);

    // ---- Home ----
    void CaptureHome();
    void ReturnHome();
    // Sends home the cars a run left on home, away from their own home tracks; true when one
    // of them left it.
    bool SendStrayCarsHome(CGLCarTrackBase& home);

    // ---- Trace ----
    void TraceStart();
    void TraceStop();
    void TraceDispatch();

    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

protected:
    struct SRouteEnd
    {
        CGLCarTrackBase* pTrack = nullptr;
        double x = 0.0;
        int nLane = 0;
    };
    SRouteEnd GetRouteStart();
    bool FindRouteBetween(const SRouteEnd& start, const SRouteEnd& target, double* pLength,
                          int nDirection, CElementList* pRoute, int* pForward);
    void SetRouteTracks(const CElementList& route, int bForward);
    void OnArrived();
    // The point the load moves to while the station takes it over.
    static void GetPutPoint(CGLElement* pStation, float afPut[3]);
    // After a reopen in the middle of a hand-over: the load's velocity for the rest of it.
    void ResumeHandOver();
    void UnloadStep(float fDt);
    // A car left standing with its load (its station was deleted, or no route led there) looks
    // for the load's destination by name again, but only once an element has joined the model or
    // a flow link has been made or broken since its last try: a station placed under that name,
    // or a link that opens the way, is driven to and takes the load. True when the car set off.
    bool FindStationAgain();
    void AfterDelivery();
    void HoldLoad(CGLElement* pLoad);
    void ClearTransfer();
    // The station named by Destination on the current track, or null.
    CGLElement* FindDestinationStation();
    // The dispatcher linked as ControlConnect3; reports message 751 when there is none.
    CGLAGVcontroller* FindOwnDispatcher(bool bReport);
    CGLCarTrackBase* FindNearestInputSection(int nDirection, double* pX);
    int DispatcherAssignMode();
    void ReportNoRoute(int nString);
    void GetPointAlong(float fDistance, float* pX, float* pZ, float* pY);

    std::string m_strMeshFile = "object.3ds";
    CGL3DSGraphic* m_pMesh = nullptr; // owned child
    float m_afMeshOffset[3] = {0.0f, 0.0f, 0.0f};
    float m_afMeshRotation[3] = {0.0f, 0.0f, 0.0f};
    int m_bUseMesh = 0;
    int m_nFlags = 17;
    std::unique_ptr<CPathFinder> m_pPathFinder;
    int m_nCarVersion = 14;
    float m_fTransferTimer = 0.0f;
    int m_bTransferring = 0;
    float m_afLoadVelocity[3] = {0.0f, 0.0f, 0.0f}; // X, height, Y per second
    float m_fBoxXPosition = 0.0f, m_fBoxYPosition = 0.0f, m_fBoxZPosition = 0.0f;
    float m_fPutTime = 1.0f;
    float m_fForkLength = 0.8f;
    float m_fForkHeight = 1.0f;
    float m_fSpareFloat = 6.0f;
    float m_fArm = 1.2f;
    float m_fArmRed = 0.5f, m_fArmGreen = 0.5f, m_fArmBlue = 0.5f;
    int m_bForward = 1;
    int m_bStopOnTrack = 0;
    int m_bAutoReverse = 1;
    int m_bArrived = 0;
    float m_fStopPosition = NO_STOP;
    CStateNode m_JobStates[JOB_STATE_COUNT];
    CStateNode* m_pJobState = &m_JobStates[JOB_IDLE];
    float m_fOwnSpeed = 1.0f;
    std::string m_strHomeTrack;
    int m_nHomeLane = -1;
    float m_fHome[3] = {0.0f, 0.0f, 0.0f}; // X, height, Y
    CElementList m_listRoute;
    std::string m_strEvadeTrack;
    double m_dEvadeX = 0.0;
    int m_nEvadeLane = 0;
    double m_dEvadeDistance = 2.0;
    double m_dApproachDistance = 1.0;
    int m_nEvadeMode = 0;
    int m_nInitialForm = 0;
    std::string m_strJobRequestGroup;
    CGLElement* m_pTarget = nullptr;                   // the element of Destination, not archived
    CGLElement* m_pHomeTrackTarget = nullptr;          // not archived
    CGLElement* m_pEvadeTrackTarget = nullptr;         // not archived
    bool m_bGoingHome = false;                         // within ReturnHome, not archived
    std::uint64_t m_nStationJoins = ~std::uint64_t(0); // not archived: the first try looks
};
