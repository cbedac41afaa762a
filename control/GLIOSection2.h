#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/StateNode.h"
#include "kernel/TimerManager.h"

#include <string>

class CMessage;

// The load station in front of a stacker crane, a transfer car, a vertical buffer or a linear
// track system. It is a child of that serving element. In the input direction it takes loads
// from upstream, carries them to the pick-up point, asks its parent for transport and hands
// them over; in the output direction it takes the loads its parent brings, lets them stand for
// its Time and passes them on to its next element. Four mechanisms (a plain table, a lift, a
// slide along a bar and a short conveyor) run on one state machine of twelve states.
//
// The held loads are its work list ("head" is the front); a load's X is local, from 0 at the
// start end to Length at the far end.
class CGLIOSection2 : public CGLElement
{
    DECLARE_SERIAL(CGLIOSection2)
public:
    enum : int
    {
        KIND_PLAIN = 0,
        KIND_LIFT = 1,
        KIND_SLIDE = 2,
        KIND_CONVEYOR = 3,
    };
    enum : int
    {
        S_IDLE = 0,
        S_DWELL,
        S_HAND_TO_PARENT,
        S_DELIVER_TO_NEXT,
        S_MOVE_TO_PICK_POINT,
        S_MOVE_TO_EXIT,
        S_LIFT_UP,
        S_LIFT_DOWN,
        S_SLIDE_OUT,
        S_SLIDE_IN,
        S_HOLD,
        S_WAIT_FOR_PARENT,
        STATE_COUNT,
    };

    CGLIOSection2();
    // Placing: at (x, height, y) with a name, number and document.
    CGLIOSection2(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);
    ~CGLIOSection2() override;
    CGLIOSection2(const CGLIOSection2&) = delete;
    CGLIOSection2& operator=(const CGLIOSection2&) = delete;

    // ---- Element interface ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    // Settings applied: the section has no links of its own to build, and answers done.
    int InitializeDeviceLink() override { return 1; }
    int AddBox(CGLElement* pLoad) override;
    // The room query: how much of the section an asker may fill with the load.
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // The next element's room for the load, else this section's own.
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    int GetWorkCount() const override { return static_cast<int>(m_WorkList.size()); }
    int GetCapacityCount() override { return m_nCapacity; }
    // Height plus LiftUpMax for the lift kind: the top a serving element reaches.
    float GetHeight() const override;
    // The element's own Height, which the properties and type defaults show and keep.
    float GetOwnHeight() const { return m_fHeight; }
    void SetOwnHeight(float f) { SetHeight(f); }
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    // A route passes a section as one standing node half its length from each end; a route
    // that starts or ends on it (a shipment announced from an output) runs the rest of its
    // length from there.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    CGLElement* FindLocationByBarCode(const std::string& strCode, int nWhich) override;
    // After device parameters were loaded: the kind from Form; an output section not under a
    // track system, buffer or tier crane is turned to face its next element.
    virtual void OnDeviceParametersLoaded();
    // The document's refresh after a device-parameter file was read.
    void OnParametersChanged() override { OnDeviceParametersLoaded(); }
    // A job's load among the held ones: each held load is asked in turn (only while idle,
    // delivering or holding).
    CGLElement* FindLoadForJob(const std::string& strKey, int* pCount) override;
    // A worker's pick at this section: the held load with the bar code gives out a carton of
    // n pieces of the product in the pack unit (0 bara, 1 inner, 2 outer), taken through
    // nTaken; none while the section is busy.
    virtual CGLElement* PickFromHeldLoad(const std::string& strBarCode,
                                         const std::string& strProduct, int nPackUnit, int n,
                                         int& nTaken);
    int GetProcessPriority() override { return m_nRequestPriority; }
    // Takes the first held load with the bar code (any load for an empty code).
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    CGLElement* FindWorkByName(const std::string& strName) override;
    int IsOccupied() override { return m_WorkList.empty() ? 0 : 1; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    CGLElement* Create() override;

    // ---- Direction and mode ----
    virtual int GetDirection() { return m_nDirection; }
    virtual void SetDirection(int n);
    virtual int GetMode() { return m_nMode; }
    virtual void SetMode(int n);
    // A worker's mode change: only with Power on and a crane parent.
    bool SetDirectionIfCraneServed(int n);
    // Which way the serving crane wants this section: negative for an output.
    virtual int GetDirectionDemand();
    virtual void StartDirectionTimer();
    // Asked by a crane before it sends a retrieved load.
    virtual int CanTakeRetrieval(int* pReady);
    virtual int IsDelivering() { return m_pCurrentState == &m_States[S_DELIVER_TO_NEXT]; }

    // ---- Values the serving elements read ----
    virtual int GetSortOrder() { return m_nSortOrder; }
    virtual void SetSortOrder(int n) { m_nSortOrder = n; }
    virtual const std::string& GetDestinationKey() { return m_strDestinationKey; }
    virtual void SetDestinationKey(const std::string& str) { m_strDestinationKey = str; }
    virtual int IsRetrievalPending() { return m_bRetrievalPending; }
    virtual void SetRetrievalPending(int b) { m_bRetrievalPending = b; }
    // Offset along the aisle of a load place for the serving crane, and its X.
    virtual float GetPickOffset(int nPlace, double dLoadLength);
    virtual float GetPickPositionX(int nPlace);
    // The reference-frame point of place 0 (the deck) or 1 (the first held load).
    virtual void GetSectionWorldPoint(int nPlace, double* pX, double* pZ, double* pY);

    // ---- Requests ----
    // Sends the transport request for all held loads to a serving parent; 0 with another parent.
    virtual int RequestTransport();
    // A new request describing all held loads (pLoad null) or one load; owned by the caller.
    virtual CMessage* BuildTransportRequest(CGLElement* pLoad);
    // Hands the message to the parent (which takes it over).
    virtual int SendTransportRequest(CMessage* pMessage);
    void AddLoadRequestFields(CGLElement* pLoad, CMessage& message, int nNumber);
    // The load's extent across the section after turning.
    float ComputePalletSize(CGLElement* pLoad);

    // ---- Fields ----
    void SetCapacity(int n);
    int GetCapacity() const { return m_nCapacity; }
    void SetRequestPriority(int n) { m_nRequestPriority = n; }
    int GetRequestPriority() const { return m_nRequestPriority; }
    float GetTimeoutTimer() const { return m_fTimeoutTimer; }
    void SetTimeoutTimer(float f);
    int GetInputRotateFrom() const { return m_nInputRotateFrom; }
    void SetInputRotateFrom(int n) { m_nInputRotateFrom = n; }
    int GetOutputRotateFrom() const { return m_nOutputRotateFrom; }
    void SetOutputRotateFrom(int n) { m_nOutputRotateFrom = n; }
    std::string GetDefDestination() const { return m_strDefDestination; }
    void SetDefDestination(const std::string& s) { m_strDefDestination = s; }
    std::string GetEmptyDestination() const { return m_strEmptyDestination; }
    void SetEmptyDestination(const std::string& s) { m_strEmptyDestination = s; }
    std::string GetNextDestination() const { return m_strNextDestination; }
    void SetNextDestination(const std::string& s) { m_strNextDestination = s; }
    int GetUseAccumulationTimer() const { return m_bUseAccumulationTimer; }
    void SetUseAccumulationTimer(int b) { m_bUseAccumulationTimer = b; }
    void UpdateKindFromForm();
    int GetSectionKind() const { return m_nSectionKind; }
    int GetStateNumber() const { return m_pCurrentState->m_nStateNumber; }
    float GetStrokePosition() const { return m_fStrokePosition; }
    // The time the loads have dwelt, kept in the element's saved float: a model saved while a
    // load dwells goes on with the rest of the section's Time when it is opened again.
    float GetDwellTime() const { return m_fSavedFloat; }

    float GetAnimationSpeed1() const { return m_fAnimationSpeed1; }
    void SetAnimationSpeed1(float f);
    float GetAnimationSpeed2() const { return m_fAnimationSpeed2; }
    void SetAnimationSpeed2(float f);
    float GetBarDiameter() const { return m_fBarDiameter; }
    void SetBarDiameter(float f);
    float GetBarLength() const { return m_fBarLength; }
    void SetBarLength(float f);
    float GetLiftUpMax() const { return m_fLiftUpMax; }
    void SetLiftUpMax(float f);
    int GetDeckForm() const { return m_nDeckForm; }
    void SetDeckForm(int n) { m_nDeckForm = n; }
    int GetModeProperty() const { return m_nMode; }
    void SetModeProperty(int n);

    CGLElement* RemoveHeadLoad();
    CGLElement* RemoveTailLoad();
    // The states in which the section hands its loads over (to a worker's pick or take).
    bool IsHandingOver() const
    {
        return InState(S_IDLE) || InState(S_DELIVER_TO_NEXT) || InState(S_HOLD);
    }

protected:
    // ---- State machine ----
    void BuildStateTable();
    void Fire(int nInput);
    bool InState(int n) const { return m_pCurrentState == &m_States[n]; }
    void MakeCurrent(int n) { m_pCurrentState = &m_States[n]; }
    // Runs the current state's step; it uses up part or all of *pDt.
    void RunState(float* pDt);
    // The common entry check: false (and back to Idle) when no load is held.
    bool CheckLoadsPresent();
    // TransferStep makes this step in place for an idle section without loads: a kind that
    // changes it changes that short way too.
    virtual void StepIdle(float* pDt);
    virtual void StepDwell(float* pDt);
    virtual void StepHandToParent(float* pDt);
    virtual void StepDeliverToNext(float* pDt);
    virtual void StepMoveToPickPoint(float* pDt);
    virtual void StepMoveToExit(float* pDt);
    virtual void StepLiftUp(float* pDt);
    virtual void StepLiftDown(float* pDt);
    virtual void StepSlideOut(float* pDt);
    virtual void StepSlideIn(float* pDt);
    virtual void StepHold(float* pDt) { StepIdle(pDt); }
    virtual void StepWaitForParent(float* pDt);

    // ---- Loads ----
    virtual int AcceptStoringLoad(CGLElement* pLoad);
    virtual int AcceptRetrievedLoad(CGLElement* pLoad);
    virtual float GetRoomAsOutput(CGLElement* pFrom, CGLElement* pLoad);
    virtual float GetRoomAsInput(CGLElement* pFrom, CGLElement* pLoad);
    // The two rooms without a load, as asked without changing the section (PeekFreeRoom).
    virtual float PeekRoomAsOutput(const CGLElement* pFrom) const;
    virtual float PeekRoomAsInput(const CGLElement* pFrom) const;
    virtual bool IsParentReadyForMe();
    bool IsSectionFull();
    void RotateLoadBy(CGLElement* pLoad, int nHow);
    void RestoreStateForDirection();
    // The job request for an arriving load on the named connection.
    void SendJobRequestFor(CGLElement* pLoad, int nConnection);
    // The serving crane's rack cell length (0 without a crane parent).
    float ParentCellLength() const;
    // Where a plain-kind section puts a stored load when it holds nCount loads.
    float PlainStoringX(const CGLElement* pLoad, int nCount) const;
    void TakeOffList(CGLElement* pLoad);
    // Reference frame of the section itself (position and rotation); the request points and
    // the end points are worked out from it, never from a matrix kept while drawing.
    CVect3f LocalToReference(float x, float z, float y) const;
    void UpdateEndPoints();

public:
    const float* GetInputPoint() const { return m_fInputPoint; }
    const float* GetOutputPoint() const { return m_fOutputPoint; }

protected:
    void DrawBody(float fTop) const;

    CStateNode m_States[STATE_COUNT];
    CStateNode* m_pCurrentState = &m_States[S_IDLE];
    int m_nVersion = 13;
    int m_nCapacity = 1;
    std::string m_strDefDestination;
    std::string m_strEmptyDestination;
    std::string m_strNextDestination;
    std::string m_strDestinationKey;
    int m_nPreviousDirection = 0;
    int m_nDirection = 0;
    int m_nInputRotateFrom = 0;
    int m_nOutputRotateFrom = 0;
    int m_nMode = 0;
    CTimer m_DirectionTimer{5.0};
    float m_fTimeoutTimer = 5.0f;
    CTimer m_AccumulationTimer{10.0};
    float m_fAccumulationTimeout = 10.0f;
    int m_bUseAccumulationTimer = 0;
    int m_nRequestPriority = 0;
    int m_bRetrievalPending = 0;
    int m_nSortOrder = 0;
    int m_bTimeoutRequested = 0;
    int m_bAccumulationArmed = 0;

    // The mechanism (the fields of the in/out section record that precedes this class's own).
    int m_nSectionKind = KIND_PLAIN;
    int m_nDeckForm = 0;
    float m_fBarDiameter = 0.1f;
    float m_fBarLength = 4.0f;
    float m_fStrokePosition = 0.0f;
    float m_fLiftUpMax = 0.5f;
    float m_fLiftDownMin = 0.02f;
    float m_fAnimationSpeed1 = 0.2f;
    float m_fAnimationSpeed2 = 0.2f;
    int m_bInArrow = 1;
    int m_bOutArrow = 0;
    std::string m_strJobRequestGroup;
    CLocalMatrixCalculator m_MatrixCalculator; // kept in the record; never read by the step
    // Reference-frame points of the entry and exit ends, worked out when the direction changes
    // and after reading (not saved).
    float m_fInputPoint[3] = {0.0f, 0.0f, 0.0f};
    float m_fOutputPoint[3] = {0.0f, 0.0f, 0.0f};
};
