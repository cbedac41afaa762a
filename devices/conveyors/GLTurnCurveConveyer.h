#pragma once

#include "devices/conveyors/GLConveyer.h"

class CMatrixStack;
class CVect3f;

// A conveyor bent into a horizontal arc that turns left or right by Angle and may rise by Climb
// from its inlet to its outlet. Loads travel with the straight conveyor's transport: a carried
// load's PositionX is its transport coordinate, 0 at the inlet and Length at the outlet; this
// class places that coordinate on the arc. The element's position is the arc's centre; Radius
// is the outer edge, the belt's centre line runs at Radius - Width / 2.
class CGLTurnCurveConveyer : public CGLConveyer
{
    DECLARE_SERIAL(CGLTurnCurveConveyer)
public:
    CGLTurnCurveConveyer();
    CGLTurnCurveConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument, int bRightTurn);
    // Frees the block of display lists, with the document's view context current.
    ~CGLTurnCurveConveyer() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetStopperDetectMode() override { return 0; }
    int GetShapeKind() override { return m_bRightTurn ? 4 : 5; }
    int IsConveyorElement() override { return 0; }
    void ExchangeProfileDefaults(int bWrite) override; // "RightTurnCurveConveyer" / "Left..."
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override; // menu 439, submenu 2, as it stands (not adapted)
    void GetStandardProperties(CPropertyList& list) override;
    void SetLength(float fLength) override;
    void OnParametersChanged() override; // Length from Angle, Radius and Climb
    void SetAngle(float fAngle) override { m_fAngle = fAngle; }
    float GetAngle() override { return m_fAngle; }
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    int AddBox(CGLElement* pLoad) override;
    int InsertLoadAt(CGLElement* pLoad, float x) override;
    void OnChildAdded(CGLElement* pChild) override; // a stopper or sensor leans with the belt
    // A new curve of the same hand, numbered from the copy counter, without a document.
    CGLElement* Create() override;

    // ---- Points and ports ----
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    void GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // The same two ports, read only: position (x, height, z) and the four turn values (order,
    // then the angles about x, the height axis and z).
    void InletPort(float* pX, float* pZ, float* pY, float* pTurn) const;
    void OutletPort(float* pX, float* pZ, float* pY, float* pTurn) const;
    // Where workers approach the inlet and the outlet: one radius from the end along its
    // tangent, outside the curve (for a 90-degree curve both are the corner where the tangents
    // meet).
    void GetLabelPosition2(float* pX, float* pZ, float* pY) override;
    void GetEndPointA(float* pX, float* pZ, float* pY) override;
    void UpdateEndPoints(CQoremuView* pView) override;
    void UpdateInputElevation() override;
    void UpdateOutputElevation() override;
    void SetReverseSwitch(int bReverse) override;

    // ---- Drawing ----
    void Draw(CQoremuView* pView) const override;
    void DrawLoads(CQoremuView* pView) const override;
    bool ColoursFullLine() const override { return false; } // draws its own body
    // The plates at the ends that meet a neighbour on a slope, while the curve is selected.
    void DrawEndPlates() const;
    // Compiles the body into a block of three display lists (in the current GL context) from
    // Length, Height, Width, Angle, Climb, Form and the Arrow and Legs flags; the block built
    // before is freed first. Offered to a caller that draws from lists; the curve's own draw
    // does not use them and no run path asks for them.
    void BuildDisplayLists(int nOption, int nSolid);

    // ---- The curve's own operations ----
    // A point of a carried load's straight-run frame (along from the inlet, up from the belt,
    // across to the right) in the world.
    void CurvePointToWorld(CVect3f& point, CGLElement* pLoad);
    float GetRadius() { return m_fRadius; }
    void SetRadius(float f) { m_fRadius = f; }
    float GetClimb() { return m_fClimb; }
    void SetClimb(float f); // the carried loads take the new tilt
    void SetRightTurn(int bRight);
    bool IsLeftTurn() const { return m_bRightTurn == 0; }
    bool IsRightTurn() const { return m_bRightTurn != 0; }
    void SetStopPositionMode(int nMode) { m_nStopTurnMode = nMode; }

    // Radius of the belt's centre line, and the climb angle in degrees (0 without a climb).
    double CentreRadius() const { return m_fRadius - m_fWidth / 2.0; }
    double ClimbAngle() const;
    // The helix length from Angle, Radius and Climb.
    float HelixLength() const;
    // The centre-line point at transport coordinate s in the element's frame (x, height, z).
    void ArcPoint(double s, double& x, double& h, double& z) const;

    // ---- Data ----
    int m_nCurveVersion = 1;
    float m_fAngle = 90.0f; // degrees
    float m_fRadius = 2.0f; // outer edge, m
    float m_fClimb = 0.0f;  // rise of the outlet above the inlet, m
    int m_bRightTurn = 0;

private:
    void InitializeCurve();
    void PutArcPoint(double s, double* pX, double* pZ, double* pY) const;
    void TiltCarriedLoad(CGLElement* pLoad) const;
    // Every carried load and attached element rides tilted by the climb angle of the moment;
    // run whenever the climb or the length changes, so that drawing only reads.
    void TiltCarriedLoads() const;
    double WorldElevation(double dx, double dh, double dz) const;
};

// Dimension editing of the curves: kind 2 Width, 3 Height, 9 Radius, 10 Angle. Each answers
// false for a kind (or a which-value) it does not handle, which goes to the element's default.
bool CurveDimensionLimit(int nKind, int bUpper, float fRadius, float fWidth, float& fLimit);
bool AccessCurveDimension(int bWrite, int nKind, float fValue, float& fRadius, float& fAngle,
                          float& fAnswer);

// The arc of a curve, as its drawing needs it.
struct CCurveShape
{
    CCurveShape() = default;
    // The conveyor's size, form, colours' switches and the given arc.
    CCurveShape(const CGLConveyer& conv, double dOuterRadius, double dArcAngle, double dRise,
                bool bRightHand);

    double dRadius = 2.0; // outer edge
    double dWidth = 0.4;
    double dHeight = 0.7;
    double dAngle = 90.0; // degrees
    double dClimb = 0.0;
    double dLength = 3.14159;
    int nForm = 0;
    bool bLegs = true;
    bool bArrow = true;
    bool bRight = false;
    // The plain curve conveyor's frame: its guides, arrow and rollers at the belt's own level, a
    // roller count from its radius alone (dRollerBasis), posts 0.03 square that reach 0.02 above
    // the belt, lower rails 0.3 Height up, no closed deck edges, and a belt open along its edges
    // with its underside 0.02 below the belt level.
    bool bPlainCurve = false;
    double dRollerBasis = 0.0;
};

// Deck, rollers, guides, legs, stringers and arrow of a curve in the element's frame; the
// caller has placed the element and loaded its pick name.
void DrawCurveShape(const CGLElement* pElement, const CCurveShape& shape);
// Appends the steps that put a carried load's straight-run frame at its transport coordinate x
// on the centre line of radius c (the frame starts at the belt's level above the arc's centre).
void AppendCurveLoadSteps(CMatrixStack& stack, double x, double c, double dAngle, double dClimb,
                          double dLength, bool bRight);
// The same steps multiplied onto the GL matrix.
void ApplyCurveLoadSteps(double x, double c, double dAngle, double dClimb, double dLength,
                         bool bRight);
