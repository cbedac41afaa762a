#pragma once

#include "devices/conveyors/GLConveyer.h"

class CVect3f;

// The left and right curve conveyors built directly on the straight conveyor: loads run as on a
// straight conveyor of the same Length; the arc only places them. The outer radius the arc is
// drawn with is Length / Angle (in radians), equal to Radius while Length follows from it. The
// element's origin is the arc's centre.
// Its context menu is the conveyor's (439/1): menu 130 carries no submenu 154 to show instead.
class CGLArcConveyer : public CGLConveyer
{
public:
    explicit CGLArcConveyer(bool bRight);

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetStopperDetectMode() override { return 0; }
    int IsConveyorElement() override { return 0; }
    void SetAngle(float fAngle) override { m_fAngle = fAngle; }
    float GetAngle() override { return m_fAngle; }
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    int AddBox(CGLElement* pLoad) override;
    int InsertLoadAt(CGLElement* pLoad, float x) override;
    void SetLength(float fLength) override; // the carried loads take the new slope
    void OnParametersChanged() override;    // as SetLength
    // A carried load's point on the arc, where it is drawn: the straight conveyor's mapping would
    // put it off the belt.
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    void UpdateEndPoints(CQoremuView* pView) override;
    void GetInputTurnPoint(float& x, float& z, float& y) override; // the arc's centre
    void Draw(CQoremuView* pView) const override;
    void DrawLoads(CQoremuView* pView) const override;
    bool ColoursFullLine() const override { return false; } // draws its own body

    float GetRadius() { return m_fRadius; }
    void SetRadius(float f) { m_fRadius = f; }
    float GetClimb() { return m_fClimb; }
    void SetClimb(float f); // the carried loads take the new slope
    // Chains the curve to a neighbour for the automatic layout: heading h (degrees) on entry and
    // the neighbour's point (px, py); answers the new heading and the point one path radius
    // aside, and places the curve unless it is fixed in place. The connection builder makes
    // its own curves (turn-curve conveyors) and places them itself, so no layout calls it yet.
    void PlaceAtCentre(int bFlag, float& fHeading, float& x, float& y, float px, float py);

    bool IsRight() const { return m_bRight; }
    double OuterRadius() const; // Length / Angle in radians
    double PathRadius() const { return OuterRadius() - m_fWidth / 2.0; }
    double SlopeAngle() const; // degrees

    float m_fAngle = 90.0f;
    float m_fRadius = 2.0f;
    float m_fClimb = 0.0f;
    int m_nCurveVersion = 4;

private:
    void InitializeArc();
    // Every carried load rides tilted by the slope of the moment; run whenever the climb or the
    // length changes, so that drawing only reads.
    void TiltCarriedLoads() const;
    const bool m_bRight;
};

class CGLLeftTurnCurveConveyer : public CGLArcConveyer
{
    DECLARE_SERIAL(CGLLeftTurnCurveConveyer)
public:
    CGLLeftTurnCurveConveyer() : CGLArcConveyer(false) {}
    void AddClassProperties(CPropertyList& list) override;
};

class CGLRightTurnCurveConveyer : public CGLArcConveyer
{
    DECLARE_SERIAL(CGLRightTurnCurveConveyer)
public:
    CGLRightTurnCurveConveyer() : CGLArcConveyer(true) {}
    void AddClassProperties(CPropertyList& list) override;
};
