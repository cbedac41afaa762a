#pragma once

#include "elements/FlowLinks.h"
#include "elements/GLElement.h"

#include <memory>
#include <string>

class CBranchLogic;

// The cross conveyor: a main lane (Length) and a branch lane (m_fBranchLength), both Width wide,
// crossing at right angles in a Width by Width square at the element's origin. Each lane is cut
// at the centre into an inlet and an outlet half, so the element carries four lanes of loads:
//
//   lane 0  m_WorkList       main inlet    fed by every feeder not in m_BranchFeeders
//   lane 1  m_WorkList2      main outlet   feeds m_pNextDevice
//   lane 2  m_ChildList      branch inlet  fed by the feeders in m_BranchFeeders
//   lane 3  m_BranchOutList  branch outlet feeds m_pBranchNextDevice
//
// A load's PositionX runs along its lane: on an inlet from 0 at the inlet end to the lane length
// at the centre, on an outlet from 0 at the centre to the lane length at the outlet end. The
// branch rules send a load to the branch outlet when they hold, else to the main outlet. One load
// at a time is let into the square, by distance to the centre, a first-come queue and room on
// the outlets. The second form (CGLCrossConveyer2) numbers its lanes otherwise: see there.
class CGLCrossConveyer : public CGLElement, public CFlowLinkHooks
{
    DECLARE_SERIAL(CGLCrossConveyer)
public:
    enum : int
    {
        LANE_MAIN_IN = 0,
        LANE_MAIN_OUT = 1,
        LANE_BRANCH_IN = 2,
        LANE_BRANCH_OUT = 3,
    };

    CGLCrossConveyer();
    ~CGLCrossConveyer() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    // IsConveyor stays false: its askers read a load's distance to a single lane's end and a
    // feeder's last load, which the crossing's four lanes would answer wrongly.
    float GetSpeed() override { return m_fSpeed; }
    float GetCurrentSpeed() override { return m_fSpeed; } // the transport speed
    int GetShapeKind() override { return IsSecondForm() ? 15 : 14; }
    // The property pages and the device-parameter file show the same list that names reach.
    void AddClassProperties(CPropertyList& list) override { BuildPropertyList(list); }
    void GetStandardProperties(CPropertyList& list) override { BuildPropertyList(list); }
    int HasProfileDefaults() override { return 1; }
    // Section "CrossConveyer", "CrossConveyer2" for the second form.
    void ExchangeProfileDefaults(int bWrite) override;
    void OnParametersChanged() override { RecalculateGeometry(); }
    void SetLength(float fValue) override;
    void SetWidth(float fValue) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    // The outlet end of lane 1 (main outlet; the next-side outlet of the second form).
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override; // lane 0
    // Each port by its kind: the branch outlets and inlets face their own way.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    // The local pose (x along the main lane, y up, z across, turn about the vertical axis in
    // degrees) of outlet k (0 main or next-side, 1 branch) or inlet k (0 first, 1 branch side).
    bool GetOutputPort(int k, float& x, float& y, float& z, float& fTurn) const;
    bool GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const;
    void Draw(CQoremuView* pView) const override; // reads the model only
    // Reference-frame points at the ports: GetPosition 0 the outlet of lane 1 (the next-side
    // outlet of the second form), 1 the branch outlet; GetEndPosition 0 the first inlet, 1 the
    // branch-side inlet; GetBoxMax and GetBoxMin outlet and inlet 0; the world position queries
    // the branch outlet (index 0).
    int GetPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;
    int GetLastConnectionPoint() const { return m_nLastConnectionPoint; }
    void SetLastConnectionPoint(int n) { m_nLastConnectionPoint = n; }
    // The index the linking sets is the one the point queries keep. No command sets it yet.
    void SetConnectionIndex(int nIndex) override { m_nLastConnectionPoint = nIndex; }
    int GetConnectionIndex() override { return m_nLastConnectionPoint; }
    void ShowContextMenu() override;                                         // menu 433, popup 6
    void ShowConnectionMenu(const std::vector<std::string>& names) override; // the same popup

    // ---- Undo, places and routes ----
    // The undo record keeps the branch-side feeders too; restoring swaps record and element.
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override;
    // The branch outlet lane's loads are held at the place of the conveyors' own lane.
    // A copy keeps the branch feeders and branch-outlet loads that are copied with it.
    void UpdateChildList(const CElementList& elements) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // One route node at the centre; the branch-side feeders lead to it too.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;

    // ---- Links: feeders of the branch inlet ----
    void AddFeeder(CGLElement* pFeeder, int nKind, int nInlet) override;
    // The base operation, then each branch-side feeder that is the element (all when null)
    // clears its links here and leaves the list.
    bool DisconnectPrevious(CGLElement* pElement = nullptr) override;
    int IsInputOf(CGLElement* pElement) override; // 1 for a branch feeder
    int RemoveInletLink(CGLElement* pElement) override;
    // A feeder disconnected from the cross leaves its branch-feeder list.
    bool ReleaseFeeder(CGLElement* pFeeder) override { return RemoveInletLink(pFeeder) != 0; }
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    bool ClearPreviousBranchLinkTo(CGLElement* pElement) override;
    bool ClearPreviousBranch2LinkTo(CGLElement* pElement) override;
    void SetPreviousBranchDevice(CGLElement* pValue) override;
    void SetPreviousBranchDevice2(CGLElement* pValue) override;
    void HighlightLinks(int bOn) override;
    void RemoveFromLists(CGLElement* pElement) override;
    CGLElement* GetTrailingWork(CGLElement* pAsker = nullptr) override;
    bool RemoveBranchPrevious(CGLElement* pElement);
    const CElementList& GetBranchFeeders() const { return m_BranchFeeders; }

    // ---- Simulation ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // No run reset of its own: its lanes keep their loads over a reset, so the load its rules
    // last tested stays a live one until the delete notice makes them forget it.
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    int GetWorkCount() const override;

    // ---- The crossing ----
    void RecalculateGeometry();
    // Both forms' one property list: the standard set with the branch length, the fourth and
    // fifth colours, the deck forms, the old-format barcode condition, the arrow and the legs.
    void BuildPropertyList(CPropertyList& list);
    CElementList& Lane(int k) { return *m_pLanes[k]; }
    // The room at inlet lane i for the next load.
    float InletRoom(int i) const;
    const CElementList& GetCrossingQueue() const { return m_CrossingQueue; }
    float LaneLength(int k) const { return m_fLaneLength[k]; }
    float CrossingStart(int k) const { return m_fCrossingStart[k]; }
    // The lane of the branch-side inlet (2; 1 in the second form) and of the outlet the rules
    // do not choose (1; 2 in the second form).
    int BranchInlet() const { return IsSecondForm() ? 1 : LANE_BRANCH_IN; }
    int MainOutlet() const { return IsSecondForm() ? 2 : LANE_MAIN_OUT; }
    int OtherInlet(int i) const { return i == 0 ? BranchInlet() : 0; }
    bool IsFromBranchSide(CGLElement* pSender, CGLElement* pLoad);
    int ChooseOutlet(CGLElement* pLoad); // the main outlet or 3
    // Old-format conditions, kept for outside callers.
    bool MatchBarCode(const std::string& strText) const;
    bool MatchDestination(const std::string& strText) const;
    CBranchLogic& BranchLogic() { return *m_pBranchLogic; }

    // ---- Plain accessors ----
    float GetBranchLength() { return m_fBranchLength; }
    void SetBranchLength(float f);
    float GetColor4R() { return m_Color4[0]; }
    void SetColor4R(float f) { m_Color4[0] = f; }
    float GetColor4G() { return m_Color4[1]; }
    void SetColor4G(float f) { m_Color4[1] = f; }
    float GetColor4B() { return m_Color4[2]; }
    void SetColor4B(float f) { m_Color4[2] = f; }
    float GetColor5R() { return m_Color5[0]; }
    void SetColor5R(float f) { m_Color5[0] = f; }
    float GetColor5G() { return m_Color5[1]; }
    void SetColor5G(float f) { m_Color5[1] = f; }
    float GetColor5B() { return m_Color5[2]; }
    void SetColor5B(float f) { m_Color5[2] = f; }
    int GetForm2() { return m_nForm2; }
    void SetForm2(int n) { m_nForm2 = n; }
    int GetForm3() { return m_nForm3; }
    void SetForm3(int n) { m_nForm3 = n; }
    int GetLegs() { return m_bLegs; }
    void SetLegs(int b) { m_bLegs = b; }
    int GetBarCodeFlag() { return m_bBarCodeFlag; }
    void SetBarCodeFlag(int b) { m_bBarCodeFlag = b; }
    int GetBranchRotation() { return m_bBranchRotation; }
    void SetBranchRotation(int b) { m_bBranchRotation = b; }
    // The outlet condition's barcode ("BarCode" property). Named apart from the element's own
    // GetBarCode, whose value the element's record keeps and which the element's callers read.
    std::string GetCrossBarCode() { return m_strBarCode; }
    void SetCrossBarCode(const std::string& str) { m_strBarCode = str; }

    // ---- Data (units: m, m/s, s, degrees) ----
    int m_bLegs = 1;
    int m_bReverse = 0; // main lane mirrored: its inlet at +Length/2
    int m_nVersion = 6;
    float m_fBranchLength = 2.0f;
    int m_nForm2 = 0; // lane surfaces: 1 none, 2 rollers, else plates
    int m_nForm3 = 0;
    int m_bTurnHold = 0;
    float m_fTurnHoldElapsed = 0.0f;
    int m_bOneLoadPerInlet = 0;
    int m_nMaxLoadCount = 0; // over all four lanes; 0 or less: no limit
    float m_fLoadGap = 0.03f;
    int m_bRotateMainInlet = 0;
    float m_fMainInletAngle = 0.0f;
    int m_bRotateBranchInlet = 0;
    float m_fBranchInletAngle = 0.0f;
    int m_bBranchRotation = 0;
    float m_fBranchRotationAngle = 0.0f;
    int m_nPriorityInlet = 0; // whose loads queue on arrival: 0 none, 1 main, 2 branch side
    CElementList m_CrossingQueue;
    int m_nBlockedOutletMode = 0; // 1 branch-bound to main when blocked, 2 the other way
    int m_nFinishBranchMode = 0;  // old records only
    int m_nReserved1 = 98;
    std::string m_strBarCode = "barcode001";
    int m_bBarCodeFlag = 0;
    std::string m_strDestination;
    int m_bDestinationFlag = 0;
    CElementList m_BranchFeeders; // feeders of the branch-side inlet
    int m_nStationNumber = 98;
    int m_nReserved2 = 98;
    float m_Color4[3] = {0.4f, 0.4f, 0.9f};
    float m_Color5[3] = {0.4f, 0.9f, 0.4f};
    CElementList m_BranchOutList;
    std::unique_ptr<CBranchLogic> m_pBranchLogic;
    int m_nLastConnectionPoint = 0; // the index a point query was last asked for
    float m_fCrossingStart[4] = {};
    float m_fLaneLength[4] = {};

protected:
    virtual bool IsSecondForm() const { return false; }
    // Whether a load from inlet i to outlet o turns at the centre.
    bool IsTurn(int i, int o) const { return IsSecondForm() || (i == 0) != (o == MainOutlet()); }
    // The record of the first form after the base record, from the version word on.
    void SerializeCrossRecord(CArchive& ar);
    // The fields every record holds, from the message lists to the branch-side feeders.
    void SerializeSettings(CArchive& ar);
    // The rule group "Set1_1" made from the old barcode, destination and station conditions.
    void ConvertOldRules();
    void SetDefaults();
    void ExchangeProfileKeys(const std::string& strSection, const std::string& strFile,
                             bool bWrite);
    CGLElement* NextOf(int o) const { return o == 3 ? m_pBranchNextDevice : m_pNextDevice; }
    int CountLoads() const;
    void MoveOutletLoad(int o, CGLElement* pLoad, CGLElement* pAhead, float fDt);
    void MoveInletLoad(int i, CGLElement* pLoad, CGLElement* pAhead, float fDt);
    bool TakeCrossingTurn(int i, CGLElement* pLoad);
    bool IsCrossingTakenByOtherInlet(int i, float& fDistance);
    float GetInletLimit(CGLElement* pAhead, int o, int i);
    bool CanEnterCrossing(CGLElement* pLoad, CGLElement* pAhead, int i, int o);
    bool HoldForTurn(int i, int o, float fDt);
    void MoveToOutlet(CGLElement* pLoad, int i, int o);
    float GetOutletLimit(CGLElement* pLoad, CGLElement* pAhead, int o);
    bool HandOverToNext(CGLElement* pLoad, int o);
    bool PortPoint(bool bOutlet, int k, float* pX, float* pZ, float* pY) const;
    float BranchOutletComponent(int nIndex, int nComponent) const;
    CPathFinderNode* AddRouteNodeOf(CPathFinderNodeList& list, int nKind);
    // Drawing.
    void DrawLoads(CQoremuView* pView) const;
    void DrawSurfaces(bool bArrows) const;
    void DrawLaneSurface(float fLength, float fArrow, bool bArrows) const;
    void DrawFrames() const;
    void DrawLegsAndBraces() const;

private:
    CElementList* m_pLanes[4] = {&m_WorkList, &m_WorkList2, &m_ChildList, &m_BranchOutList};
};

// The second form: loads come in from both ends of the main lane and leave sideways.
//
//   lane 0  m_WorkList       first inlet, from -Length/2    fed by feeders not in m_BranchFeeders
//   lane 1  m_WorkList2      second inlet, from +Length/2   fed by the feeders in m_BranchFeeders
//   lane 2  m_ChildList      next-side outlet, to +BranchLength/2 across, feeds m_pNextDevice
//   lane 3  m_BranchOutList  branch outlet, to -BranchLength/2 across, feeds m_pBranchNextDevice
//
// Every load turns; the rules send it to lane 3 when they hold, else to lane 2.
class CGLCrossConveyer2 : public CGLCrossConveyer
{
    DECLARE_SERIAL(CGLCrossConveyer2)
public:
    CGLCrossConveyer2();
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override;
    CGLElement* GetTrailingWork(CGLElement* pAsker = nullptr) override;

    int m_nVersion2 = 4;

protected:
    bool IsSecondForm() const override { return true; }
};
