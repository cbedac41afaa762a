#pragma once

#include "devices/conveyors/GLMergeBase.h"
#include "elements/FlowLinks.h"

class CMergeProfileKeys;

// The left/right merging conveyor: two inlets on one straight line facing each other, and an
// outlet that leaves their meeting point (the merge point, the element's origin) at Angle. The
// main inlet runs from -L1 to the merge point, the branch inlet from +L2 back to it; a load's
// PositionX is its centre along its own segment, from 0 at the inlet's start to the inlet length
// at the merge point, and from 0 at the merge point to L3 on the outlet. Loads join the merge
// queue at their inlet's sensor point and wait at its stop point until they head the queue.
//
// Load lists, head first: m_WorkList main inlet, m_WorkList2 branch inlet, m_ChildList outlet.
class CGLLRMergeConveyer : public CGLMergeBase, public CFlowLinkHooks
{
    DECLARE_SERIAL(CGLLRMergeConveyer)
public:
    CGLLRMergeConveyer();
    ~CGLLRMergeConveyer() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetShapeKind() override { return 0; }
    void AddClassProperties(CPropertyList& list) override;
    // The parameter file's list: the three lengths under "Dimention", then the stop and sensor
    // points (as lengths), the angle, the forms, Arrow and Legs.
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "LR_MergeConveyer"
    void OnParametersChanged() override;
    float GetBranchAngle2() override { return m_fAngle; }
    void SetBranchAngle2(float f) override; // refuses 0, 180 and angles beyond
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override; // main inlet
    // The one outlet (kind 0; none for another kind) and the inlet of a kind (0 main, 1 branch),
    // each with its heading.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    // The start of inlet k (0 main, 1 branch) in the local frame with the turn of its port; false
    // for no such inlet. Inlet 0 starts at -main inlet length facing 180, inlet 1 at +branch
    // inlet length facing 0, both at Height.
    virtual bool GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const;
    bool GetInletStart(int k, float& x, float& y, float& z) const override;
    // Keeps the inlet index it was asked for: the view reads it back.
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    void Draw(CQoremuView* pView) const override; // reads the model only
    void ShowContextMenu() override;
    void ShowConnectionMenu(const std::vector<std::string>& names) override; // 433/0
    void HighlightLinks(int bOn) override; // the feeders of all three lists too
    CPathFinderNode* AddRouteNode(CPathFinderNodeList& list, int nKind) override;

    // ---- Links: feeders of the branch inlet, one list per kind of their output ----
    void AddFeeder(CGLElement* pFeeder, int nKind, int nInlet) override;
    // One inlet beside the main one, no extra outlet: a link to inlet 1 goes through AddFeeder to
    // the branch inlet instead of taking a main-inlet place.
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    // Setting a branch link takes the element out of that kind's feeder list.
    void SetPreviousBranchDevice(CGLElement* pValue) override;
    void SetPreviousBranchDevice2(CGLElement* pValue) override;
    int IsInputOf(CGLElement* pElement) override; // 1 for a kind-0 branch feeder
    int RemoveInletLink(CGLElement* pElement) override;
    // A feeder disconnected from the merge leaves the feeder lists of every kind, with the
    // previous-branch link it took: the lists are saved and steer its loads to the branch inlet.
    bool ReleaseFeeder(CGLElement* pFeeder) override;
    // The element's own previous links first; when none pointed to pElement, its place in the
    // feeder list of kind 0, 1 or 2 goes instead. True when anything was removed.
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    bool ClearPreviousBranchLinkTo(CGLElement* pElement) override;
    bool ClearPreviousBranch2LinkTo(CGLElement* pElement) override;
    // Undo places as the merge's (CGLMergeConveyer::FindMergePlace), the queue the merge queue.
    // A copy keeps the queued loads and the feeders that are copied with it.
    void UpdateChildList(const CElementList& elements) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    CGLElement* GetTrailingWork(CGLElement* pAsker = nullptr) override;

    // ---- Simulation ----
    // No advance of the main inlet alone as one plain line is carried: no step ever runs one.
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    void OnElementDeleted(CGLElement* pGone) override;
    // A load taken off the main inlet (a worker's pick by bar code) leaves the merge queue and
    // its pass permission with it, as a deleted one does; one that a worker puts back where it
    // stood (its hand was full) has both again at the next step.
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    int GetWorkCount() const override;
    float GetDistanceToEnd(CGLElement* pLoad) override;

    // ---- The merge ----
    void UpdateGeometry();
    // 0 main, 1 branch: the inlet the room query answers for.
    int RoomInletOf(CGLElement* pAsker, CGLElement* pLoad);
    float StopPoint(int k) const { return m_fInletLength[k] + m_fStopOffset[k]; }
    float SensorPoint(int k) const { return m_fInletLength[k] + m_fSensorOffset[k]; }
    float Clearance(int k) const { return m_fClearance[k]; }
    CElementList& InletList(int k) { return k == 0 ? m_WorkList : m_WorkList2; }
    // The room at inlet k (0 main, 1 branch) for the next load.
    float InletRoom(int k) const;
    const CElementList& GetMergeQueue() const { return m_MergeQueue; }
    void JoinMergeQueue(int k, CGLElement* pLoad);

    // ---- Plain accessors ----
    int GetConveyerForm() { return m_nConveyerForm; }
    void SetConveyerForm(int n) { m_nConveyerForm = n; }
    float GetOutletLength() { return m_fOutletLength; }
    void SetOutletLength(float f) { m_fOutletLength = f; }
    float GetMainInletLength() { return m_fMainInletLength; }
    void SetMainInletLength(float f) { m_fMainInletLength = f; }
    float GetBranchInletLength() { return m_fBranchInletLength; }
    void SetBranchInletLength(float f) { m_fBranchInletLength = f; }
    int GetInputRotation() { return m_bInputRotation; }
    void SetInputRotation(int b) { m_bInputRotation = b; }
    int GetBranchInputRotation() { return m_bBranchInputRotation; }
    void SetBranchInputRotation(int b) { m_bBranchInputRotation = b; }
    int GetMergePointRotation() { return m_bMergePointRotation; }
    void SetMergePointRotation(int b) { m_bMergePointRotation = b; }
    int GetLogChildElementCount() { return m_bLogChildCount; }
    void SetLogChildElementCount(int b) { m_bLogChildCount = b != 0 ? 1 : 0; }

protected:
    // For a derived merge, which builds on the merging conveyor's construction alone (that base
    // is built in full) and then initialises itself: its type defaults are read by its own key
    // names, which this class's initialisation cannot yet see.
    struct SLeftUninitialised
    {
    };
    explicit CGLLRMergeConveyer(SLeftUninitialised) {}
    // The initial values, without the type defaults and the geometry.
    void InitializeLRFields();
    // The keys every key pass of the merge ends with: the branch angle (through its setter, as a
    // typed one), the merge-point turn, the colours, the forms, Arrow and Legs.
    void ExchangeAngleAndLookKeys(CMergeProfileKeys& keys);
    std::array<CElementList*, 3> FeederLists() override
    {
        return {&m_BranchFeeders[0], &m_BranchFeeders[1], &m_BranchFeeders[2]};
    }
    // The record's items after its version word nVer (the geometry is not recomputed).
    void SerializeLRItems(CArchive& ar, int nVer);
    // Whether a load joins the merge queue when it reaches its inlet's sensor point.
    virtual bool QueuesAtSensor() const { return true; }
    bool IsOneAtATime() const { return m_bControlMode && m_nMaxLoadCount == 0; }
    virtual float RoomAheadOfMergePoint(bool bOneAtATime) const;
    // The room an empty inlet offers a feeder.
    virtual float EmptyInletRoom() const { return m_fLength / 2.0f + m_fOutletLength; }
    // Whether the type defaults name the lengths by the ports ("Output_Length", "Input_Length",
    // "Input_Length2") instead of along the line ("StartLength", "EndLength", "BranchLength").
    virtual bool NamesLengthsByPorts() const { return false; }
    // Whether a load that never joined the merge queue is held at its stop point as well.
    virtual bool HoldsUnqueuedLoads() const { return false; }
    // Called when a load from pSender (null for none) has been accepted, before it is placed.
    virtual void OnAccepting(CGLElement* pSender) { (void)pSender; }
    // Called for an accepted load after its arrival is traced, before it is placed on its inlet.
    virtual void OnAccepted(CGLElement* pLoad) { (void)pLoad; }
    // The clearance of inlet k: how far before the merge point a load of the element's width
    // still stays clear of the other inlet's loads; a in radians, b half the width.
    virtual float InletClearance(int k, double a, double b) const;
    // The value of dimension kind 7-10 (main inlet, branch inlet, outlet length, angle); null
    // for other kinds.
    virtual float* DimensionField(int nKind);
    void InletStep(float fDt, bool bOneAtATime);
    // Moves the head of inlet k; true when it passed to the outlet.
    bool MoveHead(int k, CGLElement* pLoad, float fDt, float fRoom, bool bOneAtATime);
    void MoveFollower(int k, CGLElement* pLoad, CGLElement* pAhead, float fDt);
    // The queue and the stop point for a load whose front moves from fFront by fStep.
    float ApplyStopPoint(int k, CGLElement* pLoad, float fFront, float fStep);
    bool PassMergePoint(int k, CGLElement* pLoad, float fDt);
    void OutletStep(float fDt);
    void ExchangeProfileKeys(const std::string& strSection, const std::string& strFile,
                             bool bWrite);
    void DrawLoads(CQoremuView* pView) const;
    // A segment's surface of fLength in Color2 by Form2, centred at x, and, with Arrow on or when
    // selected, its arrow along the current frame's +X, half fLength long, starting fArrowBack
    // before x.
    void DrawSegment(float x, float fLength, float fArrowBack) const;
    // Posts and braces; T and E are W / (2 tan Angle) and W / (2 sin Angle).
    void DrawLegs(float T, float E) const;
    // Turns the drawing frame so that +X runs along the outlet from the merge point.
    void TurnToOutlet() const;

public:
    // ---- Data (units: m, m/s, s, degrees) ----
    int m_nVersion = 5;
    int m_nConveyerForm = 0;
    float m_fSpare = 0.0f;
    float m_fMergePointRotationAngle = 90.0f;
    float m_fMainInletLength = 1.0f;
    float m_fBranchInletLength = 1.0f;
    float m_fAngle = 90.0f;
    CElementList m_BranchFeeders[3];
    CElementList m_MergeQueue;
    float m_fBranchFreedLength = 0.0f;
    float m_fDelayElapsed[2] = {0.0f, 0.0f}; // main, branch
    int m_nMaxLoadCount = 0;
    float m_fLoadGap = 0.03f;
    int m_bOldFormat = 0;
    float m_fInletLength[2] = {1.0f, 1.0f};
    float m_fClearance[2] = {-0.2f, -0.2f};
    float m_fStopOffset[2] = {-0.2f, -0.2f};
    float m_fSensorOffset[2] = {-0.4f, -0.4f};

protected:
    // A taken load back on the main inlet where it stood takes its queue place, permission and,
    // as the head, the time it had waited at the merge point.
    void SettleTakenLoad();
};
