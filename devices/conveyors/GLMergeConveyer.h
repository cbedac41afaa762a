#pragma once

#include "devices/conveyors/GLMergeBase.h"
#include "devices/conveyors/MergeRequestQueue.h"
#include "elements/FlowLinks.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class CPLCDeviceInterface;

// Flag bits a merge sets on the loads it carries (their flag word 0).
enum : unsigned int
{
    MERGE_LOAD_LOOK_AHEAD = 0x00000400u, // set only while the next element is asked on its behalf
    MERGE_LOAD_MAY_PASS = 0x00040000u,   // may pass its stop point
};

// The merging conveyor: a main inlet in line with the outlet, a branch inlet meeting the main
// line at BranchAngle on one side and, built for both sides, a second branch inlet on the other.
// Every inlet has its own axis: a load's PositionX is its centre, 0 at the inlet's input end,
// growing towards the merge point (main length on the main inlet, BranchLength and
// BranchLength2 on the branches). The outlet continues the main axis from the merge point to the
// total length. Loads wait at a stop point before the merge area until they head the waiting
// queue, which they join at a sensor point in the order MergePriority gives.
//
// Load lists, head (most downstream) first: m_WorkList main inlet, m_WorkList2 outlet,
// m_ChildList branch inlet, m_SecondBranchLoads second branch inlet.
class CGLMergeConveyer : public CGLMergeBase, public CFlowLinkHooks
{
    DECLARE_SERIAL(CGLMergeConveyer)
public:
    enum : int
    {
        INLET_MAIN = 0,
        INLET_BRANCH = 1,
        INLET_BRANCH2 = 2,
        INLET_NONE = -1,
    };

    CGLMergeConveyer();
    // The layout's merge: side 1 right, 2 left, 3 both sides.
    CGLMergeConveyer(float x, float z, float y, const std::string& strName, int nNumber, int nSide,
                     CElementDocServices* pDocument);
    ~CGLMergeConveyer() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetShapeKind() override;
    int IsBothSidesMerge(int /*nSide*/) override { return m_nSide == 3 ? 1 : 0; }
    void AddClassProperties(CPropertyList& list) override;
    // The parameter file's list: the lengths, stop and sensor points and the angle under
    // "Dimention" (those of the second branch for side 3), Color3 and Color4 only for side 3.
    void GetStandardProperties(CPropertyList& list) override;
    // Section "R_MergeConveyer", "L_MergeConveyer" (side 2) or "MergeConveyer" (side 3).
    void ExchangeProfileDefaults(int bWrite) override;
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    void SetLength(float fValue) override; // main and outlet length each half of it
    void SetRightLeft(int nSide) override;
    int GetRightLeft() override { return m_nSide; }
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void OnParametersChanged() override { UpdateGeometry(); }
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override; // main inlet
    // The outlet is the only output end (kind 0); the input ends are those of GetInputPort.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    // The input end of inlet k (0 main, 1 branch, 2 second branch of side 3) in the local frame
    // (x along the main line, y up, z across) and the turn of its port; false for no such inlet.
    bool GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const;
    bool GetInletStart(int k, float& x, float& y, float& z) const override
    {
        float fTurn = 0.0f;
        return GetInputPort(k, x, y, z, fTurn);
    }
    void Draw(CQoremuView* pView) const override; // reads the model only
    void ShowContextMenu() override;
    void ShowConnectionMenu(const std::vector<std::string>& names) override; // 433/1 or 439/0
    void HighlightLinks(int bOn) override; // the feeders of all three lists too
    CPathFinderNode* AddRouteNode(CPathFinderNodeList& list, int nKind) override;

    // ---- Links ----
    void AddFeeder(CGLElement* pFeeder, int nKind, int nInlet) override;
    // Two inlets beside the main one, no extra outlet: a link to inlet 1 or 2 goes through
    // AddFeeder to a branch inlet instead of taking a main-inlet place.
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    int IsInputOf(CGLElement* pElement) override; // 1 branch, 2 second branch, else 0
    int RemoveInletLink(CGLElement* pElement) override;
    int RemoveInletLink2(CGLElement* pElement) override;
    // A feeder that cuts its link (or goes) leaves the branch inlet's feeder list with it.
    bool ClearPreviousBranchLinkTo(CGLElement* pElement) override
    {
        return RemoveInletLink(pElement) != 0;
    }
    bool ClearPreviousBranch2LinkTo(CGLElement* pElement) override
    {
        return RemoveInletLink2(pElement) != 0;
    }
    CGLElement* GetTrailingWork(CGLElement* pAsker = nullptr) override;
    // Both unlink operations; true (and the element unhighlighted) when either removed it.
    bool UnlinkFeeder(CGLElement* pElement);
    // A feeder disconnected from the merge leaves its inlet records, whichever link fed them.
    bool ReleaseFeeder(CGLElement* pFeeder) override { return UnlinkFeeder(pFeeder); }
    void SetPreviousBranchFeeder(CGLElement* pElement);
    void SetPreviousBranchFeeder2(CGLElement* pElement);
    // The branch links name a feeder of that branch inlet as well.
    void SetPreviousBranchDevice(CGLElement* pValue) override { SetPreviousBranchFeeder(pValue); }
    void SetPreviousBranchDevice2(CGLElement* pValue) override { SetPreviousBranchFeeder2(pValue); }

    // ---- Simulation ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // room is for a load
    void OnElementDeleted(CGLElement* pGone) override;
    // A load taken off the main inlet (a worker's pick by bar code) leaves the waiting queue and
    // its pass permission with it, as a deleted one does; one that a worker puts back where it
    // stood (its hand was full) has both again at the next step.
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    // A stopper or sensor placed on the merge goes to the merge point (X 0, Y 0), drawn with it.
    void OnChildAdded(CGLElement* pChild) override;
    void TakeBackReadPart(CGLElement* pPart) override;
    int GetWorkCount() const override;
    float GetDistanceToEnd(CGLElement* pLoad) override; // remaining length

    // ---- PLC ----
    int ReadPLCPoint(int nId, int nLevel) override;                      // drives an output point
    int WritePLCPoint(const std::string& strPoint, int nValue) override; // "id" or "id,name,tag"
    int GetPLCSignalBit(int /*nId*/) override { return -1; }
    int GetPLCPoints(std::vector<std::string>& points) override;

    // ---- The merge ----
    void UpdateGeometry();
    float GetRoomForLoad(CGLElement* pFrom, CGLElement* pLoad);
    float GetOutletRoom(CGLElement* pLoad);
    void MergeStep(float fDt);
    void MergeStepOneAtATime(float fDt);
    void MergeStepPlc(float fDt);
    void MoveOutletLoads(float fDt);
    // 1 main, 2 branch, 3 second branch, 0 none: which inlet head is served first.
    int ChooseInlet(const bool held[3], const float headX[3]) const;
    void EnqueueAtSensor(CGLElement* pLoad);
    bool IsWaitingQueueHead(CGLElement* pLoad) const;
    void RemoveFromWaitingQueue(CGLElement* pLoad);
    void AppendToWaitingQueue(CGLElement* pLoad);
    // Queue services for other elements' use; no step of the merges calls these two.
    void PruneWaitingQueue(int nKeep); // 1 main-inlet loads, 2 branch loads
    void RebuildWaitingQueue();
    // The control mode's request queue.
    bool RegisterRequest(CGLElement* pAsker, CGLElement* pLoad, int bDoNotQueue);
    bool IsRequestTurn(CGLElement* pAsker);
    void ForgetRequester(CGLElement* pElement);
    void ClearRequests();
    int StallLimit() const { return m_nSide == 3 ? 5 : 3; } // unchanged turn checks allowed
    bool IsDriveOn() const;

    // ---- Plain accessors ----
    float GetBranchLength() { return m_fBranchLength; }
    void SetBranchLength(float f) { m_fBranchLength = f; }
    float GetBranchLength2() { return m_fBranchLength2; }
    void SetBranchLength2(float f) { m_fBranchLength2 = f; }
    float GetMainLength() { return m_fMainLength; }
    void SetMainLength(float f) { m_fMainLength = f; }
    float GetOutletLength() { return m_fOutletLength; }
    void SetOutletLength(float f) { m_fOutletLength = f; }
    float GetBranchAngle2() override { return m_fBranchAngle; }
    // Takes any angle strictly between 0 and 180 (the geometry divides by its sine and tangent).
    void SetBranchAngle2(float f) override;
    int GetInputRotation() { return m_bInputRotation; }
    void SetInputRotation(int b) { m_bInputRotation = b; }
    float GetInputRotationAngle() { return m_fInputRotationAngle; }
    void SetInputRotationAngle(float f) { m_fInputRotationAngle = f; }
    int GetBranchInputRotation() { return m_bBranchInputRotation; }
    void SetBranchInputRotation(int b) { m_bBranchInputRotation = b; }
    float GetBranchInputRotationAngle() { return m_fBranchInputRotationAngle; }
    void SetBranchInputRotationAngle(float f) { m_fBranchInputRotationAngle = f; }
    int GetMergePointRotation() { return m_bMergePointRotation; }
    void SetMergePointRotation(int b) { m_bMergePointRotation = b; }
    float GetMergePointRotationAngle() { return m_fMergePointRotationAngle; }
    void SetMergePointRotationAngle(float f) { m_fMergePointRotationAngle = f; }
    float GetBranchStopPosition2() { return m_fBranchStop2; }
    void SetBranchStopPosition2(float f) { m_fBranchStop2 = f; }
    int GetLogChildElementCount() { return m_bLogChildCount; }
    void SetLogChildElementCount(int b) { m_bLogChildCount = b != 0 ? 1 : 0; }
    float GetBranchSensorPosition2() { return m_fBranchSensor2; }
    void SetBranchSensorPosition2(float f) { m_fBranchSensor2 = f; }
    float GetColor4R() { return m_fColor4R; }
    void SetColor4R(float f) { m_fColor4R = f; }
    float GetColor4G() { return m_fColor4G; }
    void SetColor4G(float f) { m_fColor4G = f; }
    float GetColor4B() { return m_fColor4B; }
    void SetColor4B(float f) { m_fColor4B = f; }
    void SetJobRequestGrp(const std::string& str) { m_strJobRequestGroup = str; }

    // The merge point's X on inlet k, and the stop, sensor and edge points there.
    float MergeX(int k) const { return m_fMergeX[k]; }
    float StopPoint(int k) const { return m_fMergeX[k] + m_fStopOffset[k]; }
    float SensorPoint(int k) const { return m_fMergeX[k] + m_fSensorOffset[k]; }
    float EdgeOffset() const { return m_fEdgeOffset; }
    CElementList& InletList(int k) { return *m_pInlets[k]; }
    const CElementList& GetWaitingQueue() const { return m_WaitingQueue; }
    const CElementList& GetRequestQueue() const { return m_Requests.m_Queue; }
    const CElementList& GetBranchFeeders() const { return m_BranchFeeders; }
    const CElementList& GetBranchFeeders2() const { return m_BranchFeeders2; }
    CPLCDeviceInterface* GetPlcInterface() const { return m_pPlcInterface.get(); }

    // List helpers of the merges.
    static bool Contains(const CElementList& list, const CGLElement* p) // asked by every room query
    {
        return std::find(list.begin(), list.end(), p) != list.end();
    }
    static bool EraseOne(CElementList& list, const CGLElement* p); // the first entry, if any
    // The two points of a new merge's PLC point table, in their order.
    static void AddMergePlcPoints(CPLCDeviceInterface& table);

    // Undo places of a merge's loads: the element's own list kinds (0, 1, 4), 6 for the second
    // branch inlet, and for a load in the merge queue ten times one more than its place there.
    // A copy keeps the feeders and queued loads and askers that are copied with it.
    void UpdateChildList(const CElementList& elements) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    static int FindMergePlace(CGLElement& merge, const CElementList& secondBranch,
                              const CElementList& queue, CGLElement* pChild, int* pKind,
                              int* pIndex);
    static int InsertAtMergePlace(CGLElement& merge, CElementList& secondBranch,
                                  CElementList& queue, CGLElement* pChild, int nKind, int nIndex);

protected:
    std::array<CElementList*, 3> FeederLists() override
    {
        return {&m_BranchFeeders, &m_BranchFeeders2, &m_BranchFeeders3};
    }
    // The inlet whose feeder list holds the element (main when none does).
    int InletOf(CGLElement* pFeeder);
    float InletLength(int k) const;
    int CountLoads(bool bSecondBranch) const;
    // The step of a load that moves front first towards a limit for its front (gap kept).
    float StepToLimit(float fDt, CGLElement* pLoad, float fLimit) const;
    // Sensor and stop point of inlet k for a load whose front moves by fStep.
    float CheckStopPoint(int k, CGLElement* pLoad, float fStep);
    // Whether a load of inlet k that reaches its merge point fits onto the outlet below fLimit: a
    // load still short of the point fits, as its step went no further than the room.
    bool HasRoomToCross(int k, CGLElement* pLoad, float fLimit) const;
    // Moves a load over the merge point onto the outlet; false when the merge delay holds it or,
    // past the delay, the outlet has no room for it (bRoom false).
    bool CrossMergePoint(int k, CGLElement* pLoad, float fDt, bool& bDelayPassed, bool bRoom);
    void RemoveFromInlet(int k, CGLElement* pLoad);
    void FollowInlet(int k, std::size_t nFrom, CGLElement* pAhead, float fDt, bool bChecks);
    void AppendBoxCountRecord();
    void ExchangeProfileKeys(const std::string& strSection, const std::string& strFile,
                             bool bWrite);
    void DrawLoads(CQoremuView* pView) const;
    void DrawFrame() const;
    void DrawMarks() const; // a cube at each stop and sensor point
    // Turns the drawing frame onto branch inlet k (1 or 2), whose axis runs to the merge point.
    void TurnToBranch(int k) const;

public:
    // ---- Data (units: m, m/s, s, degrees) ----
    std::string m_strJobRequestGroup;
    std::uint32_t m_nControlWord = 0; // bit 0 PLC drive, 0x100 conveyor start, 0x10000 motor
    CMergeRequestQueue m_Requests;
    int m_bNoSensorQueueing = 0;
    int m_nVersion = 12;
    float m_fBranchStop2 = 0.0f;
    float m_fBranchSensor2 = -0.2f;
    int m_nReserved1 = 0;
    float m_fMergePointRotationAngle = 0.0f;
    float m_fBranchLength = 1.0f;
    float m_fBranchLength2 = 1.0f;
    float m_fMainLength = 1.0f;
    float m_fBranchAngle = 90.0f;
    int m_nSide = 1;
    CElementList m_BranchFeeders;
    CElementList m_BranchFeeders2;
    CElementList m_BranchFeeders3; // stored only
    CElementList m_WaitingQueue;
    float m_fSpacing = 0.4f; // stored only
    float m_fMergeDelayTimer = 0.0f;
    int m_nCapacity = 0;
    float m_fGap = 0.03f;
    int m_nReserved2 = 0;
    float m_fMergeX[3] = {1.0f, 1.0f, 1.0f};
    float m_fEdgeOffset = -0.2f;
    float m_fStopOffset[3] = {-0.2f, -0.2f, -0.2f};
    float m_fSensorOffset[3] = {-0.4f, -0.4f, -0.4f};
    std::unique_ptr<CPLCDeviceInterface> m_pPlcInterface;
    int m_nReserved3 = 0;
    float m_fReserved4 = 1.0f;
    float m_fColor4R = 0.9f, m_fColor4G = 0.4f, m_fColor4B = 0.4f;

private:
    CElementList* m_pInlets[3] = {&m_WorkList, &m_ChildList, &m_SecondBranchLoads};
};
