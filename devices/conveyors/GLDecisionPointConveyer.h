#pragma once

#include "elements/GLElement.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

class CBranchLogic;
class CPLCDeviceInterface;
class CTimerManager;

// Flag bits a decision point sets on the loads it carries (their flag word 0).
enum : unsigned int
{
    DP_LOAD_BRANCH1 = 0x04000000u, // bound for branch 1
    DP_LOAD_BRANCH2 = 0x08000000u, // bound for branch 2
    DP_LOAD_WAITING = 0x00400000u, // dwelling at the branch point
};

// The decision point: a short straight conveyor whose loads are marked for an outlet when they
// arrive (by the branch rules or a weighted draw) and leave either at the main line's end or,
// at the branch point, along a short branch lane of their own. The element's own position is the
// branch point; the inlet end lies m_fBranchPosition behind it and the outlet end
// m_fBranchPosition2 beyond it. A main-line load's PositionX runs from 0 at the inlet end to
// Length, a branch load's from 0 at the branch point to the lane's length.
//
// Lanes, head (most advanced) first: m_WorkList main line, m_ChildList branch 1, m_BranchList2
// branch 2 (cross form only).
class CGLDecisionPointConveyer : public CGLElement
{
    DECLARE_SERIAL(CGLDecisionPointConveyer)
public:
    enum : int
    {
        SIDE_RIGHT = 1,
        SIDE_LEFT = 2,
        SIDE_CROSS = 3,
        SIDE_T = 5,
    };
    enum : int
    {
        FORM_PLAIN = 0,
        FORM_SIDE_PUSHER = 4,
        FORM_T_PUSHER = 5,
    };

    CGLDecisionPointConveyer();
    ~CGLDecisionPointConveyer() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    float GetSpeed() override { return m_fSpeed; }
    float GetCurrentSpeed() override { return m_fSpeed; } // the transport speed
    void SetLength(float fValue) override;                // branch point in the middle
    int GetRightLeft() override { return m_nRightLeft; }
    void SetRightLeft(int nSide) override { m_nRightLeft = nSide; } // the form, not the class
    float GetBranchAngle() override { return m_fKakudo; }
    void SetBranchAngle(float fAngle) override { SetKakudo(fAngle); }
    void GetCreatedNames(std::vector<std::string>& names) override; // the push and return timers

    int GetShapeKind() override; // 6 right, 7 left, 9 cross, 8 T
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int HasProfileDefaults() override { return 1; }
    // Section "R_", "L_", "Cross_" or "T_DecisionPointConveyer" by the form.
    void ExchangeProfileDefaults(int bWrite) override;

    // ---- Points, ports and drawing ----
    // Reference-frame points: GetPosition 0 the outlet, 1 branch 1, 2 branch 2 (cross form);
    // GetEndFacing the outlet or the branch end towards that neighbour; GetEndPosition 0 and
    // GetBoxMin the inlet, GetBoxMax the outlet, GetLabelPosition the branch point; the world
    // position queries the end of branch 1 (index 0) or branch 2 (index 1, cross form).
    int GetPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    void GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;
    int GetLastConnectionPoint() const { return m_nLastConnectionPoint; }
    void SetLastConnectionPoint(int n) { m_nLastConnectionPoint = n; }
    // The local pose (x along the main line, y up, z across to the right, turn about the vertical
    // axis in degrees) of outlet k (0 main, 1 branch 1, 2 branch 2) or of the inlet (k 0).
    bool GetOutputPort(int k, float& x, float& y, float& z, float& fTurn) const;
    bool GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // Each port by its kind: the branch outlets and inlets face their own way.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    // Reference-frame points of a carried load: its centre, one load length ahead, one behind.
    void GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    // 3 main line before the branch point, 0 at or after it, 1 branch 1, 2 branch 2, -1 none.
    int WhichLane(const CGLElement* pLoad) const;
    // One route node at the branch point, linked to the neighbours by the lane lengths.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    void Draw(CQoremuView* pView) const override; // reads the model only
    // Compiles the body into twelve display lists from m_nDisplayList on (in the current GL
    // context), freeing the previous ones; the list builder's layout: base the decks and arrows,
    // base + 11 the frames and legs. Draw itself draws directly, so no run path calls it.
    void RebuildDisplayLists(int nForceArrow, int nSolid);
    // The branch length the lists were built with: BranchLength, cut where the branch deck
    // leaves the main deck's width (0 before the first build).
    float GetListBranchLength() const { return m_fListBranchLength; }

    // ---- Commands, values, PLC ----
    // Keeps "SetReportEvent" "FinishBranch" subscriptions, answers other events with an error
    // and frees every other command. Takes the message over.
    void ExecuteCommand(CMessage* pMessage) override;
    // Sends the FinishBranch report for the load to the first subscriber; 1 when one got it.
    // No step of the branch cycle sends it: it is there for an element or tool that wants it sent.
    int ReportFinishBranch(const char* pszEvent, CGLElement* pLoad);
    void GetValueList(std::vector<std::string>& list) override;    // readable values
    void GetSetValueList(std::vector<std::string>& list) override; // settable values
    void ShowContextMenu() override; // by the form: 396 popup 10 or 11, 433 popup 4 or 9
    void ShowConnectionMenu(const std::vector<std::string>& names) override; // 433 popup 9 or 4
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    int GetPLCPoints(std::vector<std::string>& points) override;
    int WritePLCPoint(const std::string& strPoint, int nValue) override;
    int ReadPLCPoint(int nId, int nLevel) override; // drives an output point
    int GetPLCSignalBit(int nId) override;          // reads an input point

    // ---- Simulation ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    void OnElementDeleted(CGLElement* pGone) override;
    // A worker's pick off the main line; the load the pusher works for taken ends its push.
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    // A stopper or sensor placed on it moves to X 0 (the branch point), is drawn with it, and a
    // stopper senses by its segment (detect mode 1).
    void OnChildAdded(CGLElement* pChild) override;
    void TakeBackReadPart(CGLElement* pPart) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    int GetWorkCount() const override;
    // Branch 2's loads are held at the place of the conveyors' own lane.
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;

    // ---- The branch ----
    bool IsPusherForm() const { return m_nForm == FORM_SIDE_PUSHER || m_nForm == FORM_T_PUSHER; }
    bool IsCross() const { return m_nRightLeft == SIDE_CROSS; }
    void ChooseOutlet(CGLElement* pLoad);
    bool PreviewOutlet(CGLElement* pLoad);
    // The weighted draw: bit 1 branches, 2 branch 1, 4 branch 2.
    int DrawOutlet() const;
    bool RequestPush(float fDt);
    void UpdatePusher();
    // While pushing, the first load bound for branch 1 moves sideways with the stroke. The step
    // runs it, not the drawing: where a load stands must not depend on a view drawing it.
    void PushMarkedLoad();
    // The pusher's stroke, for drawing: read from the state and the timers.
    double PusherStroke() const;
    // The main-line load the pusher works for: the first one bound for branch 1.
    CGLElement* FindFirstBranchLoad() const;
    float GetBranchRoom(CGLElement* pLoad, const CElementList& lane, CGLElement* pTarget,
                        float fDepth);
    CElementList& BranchLane(int k) { return k == 2 ? m_BranchList2 : m_ChildList; }
    // A lane's first loads come at random moments of a run: room made ahead keeps the step from
    // growing a lane that the run has not used before.
    void ReserveLanes();

    // ---- Plain accessors ----
    int GetLegs() { return m_bLegs; }
    void SetLegs(int b) { m_bLegs = b; }
    int GetRightLeft2() { return m_nRightLeft; }
    void SetRightLeft2(int n) { m_nRightLeft = n; }
    float GetKakudo() { return m_fKakudo; }
    void SetKakudo(float f);
    float GetBranchLength() { return m_fBranchLength; }
    void SetBranchLength(float f) { m_fBranchLength = f; }
    float GetBranchLength2() { return m_fBranchLength2; }
    void SetBranchLength2(float f) { m_fBranchLength2 = f; }
    float GetBranchPosition() { return m_fBranchPosition; }
    void SetBranchPosition(float f) { m_fBranchPosition = f; }
    float GetBranchPosition2() { return m_fBranchPosition2; }
    void SetBranchPosition2(float f) { m_fBranchPosition2 = f; }
    int GetRotateBranchElementBox() { return m_bRotateBranchElementBox; }
    void SetRotateBranchElementBox(int b) { m_bRotateBranchElementBox = b; }
    int GetStationNumber() { return m_nStationNumber; }
    void SetStationNumber(int n) { m_nStationNumber = n; }
    float GetBranchSetupTime() { return m_fBranchSetupTime; }
    void SetBranchSetupTime(float f) { m_fBranchSetupTime = f; }
    int GetInputRotation() { return m_bInputRotation; }
    void SetInputRotation(int b) { m_bInputRotation = b; }
    float GetInputRotationAngle() { return m_fInputRotationAngle; }
    void SetInputRotationAngle(float f) { m_fInputRotationAngle = f; }
    int GetBranchFlag() { return m_bBranchFlag; }
    void SetBranchFlag(int b) { m_bBranchFlag = b; }
    int GetBunkiKan() { return m_nBunkiKan; }
    void SetBunkiKan(int n) { m_nBunkiKan = n; }
    int GetLogChildElementCount() { return m_bLogChildCount; }
    void SetLogChildElementCount(int b) { m_bLogChildCount = b != 0 ? 1 : 0; }
    int GetForm2() { return m_nForm2; }
    void SetForm2(int n) { m_nForm2 = n; }
    int GetForm3() { return m_nForm3; }
    void SetForm3(int n) { m_nForm3 = n; }

    // ---- Data (units: m, m/s, s, degrees) ----
    int m_nVersion = 24;
    int m_nRightLeft = SIDE_RIGHT;
    int m_bLegs = 1;
    int m_nStationNumber = 98;
    int m_nStationNumber2 = 98;
    int m_bBarCodeFlag = 0;
    int m_bDestinationFlag = 0;
    std::string m_strOldBarCode = "barcode001";
    std::string m_strOldDestination;
    int m_bRotateBranchElementBox = 0;
    float m_fBranchSetupTime = 0.0f;
    float m_fKakudo = 90.0f;
    int m_bInputRotation = 0;
    float m_fInputRotationAngle = 0.0f;
    float m_fEdgeOffset = 0.0f;
    float m_fEdgeOffset2 = 0.0f;
    int m_bUseEdgeOffset = 0;
    int m_bBranchFlag = 0;
    int m_nBunkiKan = 2;
    int m_nForm2 = 0;
    int m_nForm3 = 0;
    float m_fDwellElapsed = 0.0f;
    int m_bDwellAtBranch = 0;
    int m_nMaxLoadCount = 0;
    int m_bLimitLoads = 0;
    float m_fLoadGap = 0.03f;
    int m_bTurnOnBranch = 0;
    float m_fTurnedLengthAngle = 0.0f;
    int m_bRandomBranch = 0;
    float m_fMainRatio = 1.0f, m_fBranchRatio = 1.0f, m_fBranchRatio2 = 1.0f;
    CElementList m_BranchList2;
    int m_nFinishBranchNo1 = 0, m_nFinishBranchNo2 = 0;
    std::string m_strFinishBranchKey;
    int m_nOldRuleMode = 0;
    int m_bOldArchive = 0;
    float m_fBranchPosition = 1.05f, m_fBranchPosition2 = 1.05f;
    float m_fBranchLength = 1.05f, m_fBranchLength2 = 1.05f;
    float m_fListBranchLength = 0.0f; // of the display lists built last; not stored
    int m_bPlaceClearOfMain = 0;
    std::unique_ptr<CBranchLogic> m_pBranchLogic; // two rule lists: branch 1 and branch 2
    int m_nDrawCache = 0;
    int m_nMaxQueueBeforeBranch = 0;
    float m_fPushStroke = 1.0f;
    float m_fPushTime = 1.0f;
    int m_nPushTimerId = 0;
    float m_fReturnTime = 0.2f;
    int m_nReturnTimerId = 0;
    std::unique_ptr<CPLCDeviceInterface> m_pPLCInterface;
    int m_nReserved = 0;
    int m_nPusherState = 0;           // 0 idle, 1 pushing, 2 pushed out, 3 load taken, 4 returning
    std::uint32_t m_nControlWord = 0; // bit 0 PLC drive, 0x200 conveyor drive
    int m_bLogChildCount = 0;
    int m_nLastConnectionPoint = 0; // the index GetPosition was last asked for

protected:
    enum : int
    {
        POINT_INLET,
        POINT_OUTLET,
        POINT_CENTRE,
        POINT_BRANCH1,
        POINT_BRANCH2,
    };
    // The branch angle the geometry uses (90 in the pusher forms, the kept angle otherwise), in
    // degrees, and the side of branch 1 (+1 right, -1 left).
    double BranchAngle() const;
    double BranchSide() const;
    void LocalPoint(int nPoint, double& x, double& h, double& z) const;
    void ReferencePoint(int nPoint, float* pX, float* pZ, float* pY) const;
    float BranchPointComponent(int nIndex, int nComponent) const;
    bool GetLoadPoint(CGLElement* pLoad, double dShift, double* pX, double* pZ, double* pY) const;
    void AddRouteNodeOf(CPathFinderNodeList& list, int nKind);
    // Drawing.
    void FreeDisplayLists(); // with the first view's context current
    void TurnToBranch(int k) const;
    double MainLineEnd() const;         // the main line's drawn end ahead of the branch point
    void DrawDecks(bool bForced) const; // bForced: the view forces the main deck's arrow
    void DrawFrames() const;
    void DrawLegs() const;
    void DrawPusherPlate() const;
    void DrawLoads(CQoremuView* pView) const;

    CTimerManager* Timers() const;
    float Room(CGLElement* pTarget, CGLElement* pLoad);
    float EffectiveLength(CGLElement* pLoad);
    float HeadAdvance(float fDt, CGLElement* pLoad);
    float FollowerAdvance(float fDt, CGLElement* pAhead, CGLElement* pLoad);
    float PusherHold(CGLElement* pLoad, float fStep);
    float BranchLaneHold(CGLElement* pLoad, float fStep, bool bHead);
    // Moves a main-line load by fStep; false when it left the main line for a branch lane.
    bool MoveLoad(float fDt, CGLElement* pLoad, float fStep);
    bool DivertSingle(int k, CGLElement* pLoad, float fLength, float fDt);
    bool DivertQueued(int k, CGLElement* pLoad, float fLength, bool& bMove, bool& bLeft, float fDt);
    bool DivertToBranch(int k, CGLElement* pLoad, float fDt);
    bool ReleaseBranchMarks(CGLElement* pLoad);
    // The load the pusher works for has left the main line other than into its branch (deleted,
    // taken by a worker).
    void EndPush();
    // A load a worker took while the pusher worked for it and put back where it stood (a full
    // carrier in hand) gets its push back: the take only looked final.
    void SettleTakenLoad();
    void MoveBranchLoads(float fDt, CElementList& lane, CGLElement* pTarget, float fLaneLength);
    void PrepareHandOver(CGLElement* pLoad, CGLElement* pTarget, float fOvershoot) const;
    void MoveMainLine(float fDt);
    void AppendBoxCountRecord();
    // Rule groups made from the plain conditions of old records: branch 1's group "Set1_1" and
    // its finish-branch row; in the cross form also branch 2's "Set2_1".
    void AddOldRuleGroup(int nKind, int bBarCodeFlag, const std::string& strBarCode,
                         int bDestinationFlag, const std::string& strDestination, int nStation);
    void AddOldFinishBranchRow(int nKind);
    void ExchangeProfileKeys(const std::string& strSection, const std::string& strFile,
                             bool bWrite);

    double m_dSin = 1.0, m_dCos = 0.0; // of the branch angle, set by the step
    float m_fSinCosAngle = std::numeric_limits<float>::quiet_NaN(); // the angle they are of
    // The load a worker took while the pusher worked for it, until the next step or take: where
    // it stood and the pusher state it had. A plain reference, not stored.
    struct STakenLoad
    {
        CGLElement* pLoad = nullptr;
        float fX = 0.0f;
        int nPusherState = 0;
    } m_Taken;
};

// The decision point's left, T and cross forms: the base with its side fixed at construction
// (the base is made first, as a right element, and reads the right form's type defaults).
class CGLLeftDecisionPointConveyer : public CGLDecisionPointConveyer
{
    DECLARE_SERIAL(CGLLeftDecisionPointConveyer)
public:
    CGLLeftDecisionPointConveyer();
    void InitializeElement() override;
};

class CGLTDecisionPointConveyer : public CGLDecisionPointConveyer
{
    DECLARE_SERIAL(CGLTDecisionPointConveyer)
public:
    CGLTDecisionPointConveyer();
    void InitializeElement() override; // the T form's main line has no pusher form of its own
};

// The cross form adds the old conditions of branch 2 to the record.
class CGLDecisionPointConveyer3 : public CGLDecisionPointConveyer
{
    DECLARE_SERIAL(CGLDecisionPointConveyer3)
public:
    CGLDecisionPointConveyer3();
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;

    int m_nVersion3 = 4;
    std::string m_strBarCode2 = "barcode000";
    int m_bBarCodeFlag2 = 0;
    std::string m_strDestination2;
    int m_bDestinationFlag2 = 0;
};
