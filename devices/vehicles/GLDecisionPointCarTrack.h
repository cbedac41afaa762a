#pragma once

#include "devices/vehicles/GLCarTrack.h"
#include "elements/TypeDefaults.h"

// A piece of car track where the line forks. A forward car enters at X 0 (the entry), runs to
// the junction J and there keeps the main lane (lane 0, to the next device) or turns into the
// branch (lane 1, to the branch next device; X restarts at 0 at the junction) or, in the
// three-way form, into the second branch (lane 2, to the second branch next device; X goes on
// from J). A backward car runs the same ways in reverse. The piece holds one car at a time:
// the lane machine (the track's own) counts lane 0, the branch machine lanes 1 and 2.
//
// The form decides the geometry: 5 Y (a straight piece of BaseLength, then the main curve to the
// left and the branch curve to the right), 3 three-way (a straight piece of Length with both
// curves from its middle), 2 left and 1 right (a straight piece with one branch curve from its
// middle).
class CGLDecisionPointCarTrack : public CGLCarTrackBase
{
    DECLARE_SERIAL(CGLDecisionPointCarTrack)
public:
    enum : int
    {
        FORM_RIGHT = 1,
        FORM_LEFT = 2,
        FORM_THREE_WAY = 3,
        FORM_Y = 5,
    };

    CGLDecisionPointCarTrack();
    CGLDecisionPointCarTrack(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument);
    ~CGLDecisionPointCarTrack() override;

    // ---- Geometry ----
    int GetForm() const override { return m_nRightLeft; }
    // Only the forms 1, 2, 3 and 5 are taken; any other value is refused.
    void SetForm(int n) override;
    bool IsY() const { return m_nRightLeft == FORM_Y; }
    bool IsThreeWay() const { return m_nRightLeft == FORM_THREE_WAY; }
    // The branch curve bends left only in the left form.
    bool BranchBendsLeft() const { return !IsY() && !IsThreeWay() && (m_nRightLeft & FORM_LEFT); }
    float GetAngle() override { return m_fAngle; }
    void SetAngle(float f) override;
    float GetRadius() { return m_fRadius; }
    void SetRadius(float f);
    float GetMainAngle() { return m_fMainAngle; }
    void SetMainAngle(float f);
    float GetMainRadius() { return m_fMainRadius; }
    void SetMainRadius(float f);
    float GetBaseLength() { return m_fBaseLength; }
    void SetBaseLength(float f) { m_fBaseLength = f; }
    float GetBranchArc() const { return m_fBranchArc; }
    float GetMainArc() const { return m_fMainArc; }
    // J for lanes 0 to 2, 0 for any other lane.
    double GetJunctionDistance(int nLane) const;
    // The end of a lane in that lane's own X (E0, E1, E2).
    double GetLaneEnd(int nLane) const;
    // The outlet point and turn in the piece's frame: 0 main, 1 branch, 2 second branch.
    bool GetOutletPose(int n, float* pX, float* pZ, float* pY, float* pTurn);
    int GetBranchCarCount() const { return m_nBranchCarCount; }
    int GetBranchState() const { return m_pBranchState->m_nStateNumber; }

    // ---- Cars ----
    int PlaceCarOnLane(CGLElement* pCar, int nLane) override;
    int PlaceCar(CGLElement* pCar) override { return PlaceCarOnLane(pCar, 0); }
    int RemoveCar(CGLElement* pCar) override;
    int RestoreCarLane(CGLCar* pCar, int nLane) override;
    int GetCarLane(CGLCar* pCar) const override;
    CElementList* CarLaneList(int nLane) override
    {
        return nLane >= 0 && nLane <= 2 ? &Lane(nLane) : nullptr;
    }
    void RecomputeOccupancy() override;
    double GetCarPosition(CGLCar* pCar) override;
    double GetLaneLength(int nLane) override;
    CGLCar* FindCarAhead(CGLCar* pCar, double dDistance) override;
    CGLCar* FindCarBehind(CGLCar* pCar, double dDistance, CGLElement* pFrom) override;
    // With the turn of the curve the car stands on, so a load it puts down faces as the car does.
    float GetCarHeading(CGLCar* pCar) override;
    // A car's place in the piece's frame: the point (x, third axis) and the turn in degrees.
    void CarPose(CGLCar* pCar, double* pX, double* pY, double* pTurn) const;

    // ---- Sub-step ----
    void StepOneForward(float fDt) override;
    void StepOneBackward(float fDt) override;
    void StepAllForward(float fDt) override { ReportTooManyCars(m_bLaneReported); }
    void StepAllBackward(float fDt) override { ReportTooManyCars(m_bLaneReported); }
    void StepMixed(float fDt) override { ReportTooManyCars(m_bLaneReported); }
    void StepBranchForward(float fDt);
    void StepBranchBackward(float fDt);
    float GetRoomAtEnd(CGLCarTrackBase* pFrom, CGLCar* pCar, float fCarried, int& nDepth) override;
    float GetRoomAtStart(CGLCarTrackBase* pFrom, CGLCar* pCar, float fCarried,
                         int& nDepth) override;

    // ---- Element operations ----
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void InitializeElement() override;
    // A new run tells again of two cars on one machine that are still there.
    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBoxFromPrevious(CGLElement* pCar) override;
    int AddBoxToPrevious(CGLElement* pCar) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement* pSource) override;
    float GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pCar) override;
    float GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pCar) override;
    const std::string& GetDestination() override;
    int GetWorkCount() const override;
    void DeleteHeldObjects() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetPosition(int n, float* pX, float* pZ, float* pY) override;
    void GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY) override;
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;
    bool GetConnectionCounts2(int* pInlets, int* pOutlets) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void ShowContextMenu() override;
    // The connection names in the context menu's popup.
    void ShowConnectionMenu(const std::vector<std::string>& names) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;
    void ExchangeProfileDefaults(int bWrite) override;
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nLane, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    bool AddRouteSpan(CPathFinder& finder, double a, int nStartLane, double c, int nEndLane,
                      CPathFinderNode*& pStart, CPathFinderNode*& pEnd) override;
    CGLElement* Create() override;

protected:
    // The three-way class keeps its own route hooks and connection counts.
    virtual bool IsThreeWayClass() const { return false; }
    CElementList& Lane(int nLane);
    const CElementList& Lane(int nLane) const;
    // The branch lane that holds a car (1, or 2 in the three-way form), else 0.
    int OccupiedBranch();
    double Junction() const { return IsY() ? m_fBaseLength : m_fLength / 2.0; }
    // The length of a lane measured from the entry (L0, L1, L2).
    double LaneFromEntry(int nLane) const;
    CGLElement* LaneExit(int nLane) const;
    void UpdateArcs();
    void FireBranch(int nInput);
    void SetBranch(int nState, int nCount);
    void SetLane(int nState, int nCount);
    void ReportTooManyCars(bool& bReported);
    int ChooseLane(CGLCar* pCar);
    bool CheckStopOnLane(CGLCar* pCar, float fDt);
    void PassCarForwardOnLane(CGLCar* pCar);
    CGLCar* FindCarTowards(CGLElement* pNeighbour);
    CGLCar* FindCarNearestEntry();
    // The exit whose element the backward car c came from: its lane, or -1 for the entry side.
    int LaneOfExitFor(CGLCar* pCar);
    // Local points of the outlets (x, height, third axis).
    void OutletPoint(int n, double* pX, double* pY) const;

    int m_nDecisionVersion = 2;
    int m_nRightLeft = FORM_Y;
    float m_fAngle = 90.0f;
    float m_fRadius = 1.0f;
    float m_fMainAngle = 90.0f;
    float m_fMainRadius = 1.0f;
    float m_fBaseLength = 0.5f;
    float m_fBranchArc = 1.5707964f;
    float m_fMainArc = 1.5707964f;
    int m_nBranchCarCount = 0;
    CStateNode m_BranchStates[OCC_STATE_COUNT];
    CStateNode* m_pBranchState = &m_BranchStates[OCC_EMPTY];
    CElementList m_Lane1; // lane 0 is the track's work list, lane 2 its second work list
    bool m_bLaneReported = false;
    bool m_bBranchReported = false;
};

// The forms as classes of their own, with a trailer mark in their records.
class CGLDecisionPointVariantCarTrack : public CGLDecisionPointCarTrack
{
public:
    void Serialize(CArchive& ar) override;

protected:
    CGLDecisionPointVariantCarTrack(float x, float z, float y, const std::string& strName,
                                    int nNumber, CElementDocServices* pDocument, int nForm);
    CGLDecisionPointVariantCarTrack() = default;
    int m_nVariantMark = 1;
};

class CGLDecisionPointCarTrack3 : public CGLDecisionPointVariantCarTrack
{
    DECLARE_SERIAL(CGLDecisionPointCarTrack3)
public:
    CGLDecisionPointCarTrack3()
    {
        m_nRightLeft = FORM_THREE_WAY;
        LoadTypeDefaults(this); // again, from the section of its own form
    }
    CGLDecisionPointCarTrack3(float x, float z, float y, const std::string& strName, int nNumber,
                              CElementDocServices* pDocument)
        : CGLDecisionPointVariantCarTrack(x, z, y, strName, nNumber, pDocument, FORM_THREE_WAY)
    {
    }
    CGLElement* Create() override;
    bool GetConnectionCounts2(int* pInlets, int* pOutlets) override;

protected:
    bool IsThreeWayClass() const override { return true; }
};

class CGLLeftDecisionPointCarTrack : public CGLDecisionPointVariantCarTrack
{
    DECLARE_SERIAL(CGLLeftDecisionPointCarTrack)
public:
    CGLLeftDecisionPointCarTrack()
    {
        m_nRightLeft = FORM_LEFT;
        LoadTypeDefaults(this); // again, from the section of its own form
    }
    CGLLeftDecisionPointCarTrack(float x, float z, float y, const std::string& strName, int nNumber,
                                 CElementDocServices* pDocument)
        : CGLDecisionPointVariantCarTrack(x, z, y, strName, nNumber, pDocument, FORM_LEFT)
    {
    }
    CGLElement* Create() override;
    void ShowContextMenu() override;
    void ShowConnectionMenu(const std::vector<std::string>& names) override;
};

class CGLRightDecisionPointCarTrack : public CGLDecisionPointVariantCarTrack
{
    DECLARE_SERIAL(CGLRightDecisionPointCarTrack)
public:
    CGLRightDecisionPointCarTrack()
    {
        m_nRightLeft = FORM_RIGHT;
        LoadTypeDefaults(this); // again, from the section of its own form
    }
    CGLRightDecisionPointCarTrack(float x, float z, float y, const std::string& strName,
                                  int nNumber, CElementDocServices* pDocument)
        : CGLDecisionPointVariantCarTrack(x, z, y, strName, nNumber, pDocument, FORM_RIGHT)
    {
    }
    CGLElement* Create() override;
    void ShowContextMenu() override;
    void ShowConnectionMenu(const std::vector<std::string>& names) override;
};
