// The left and right curve conveyors on the straight conveyor: initial values, archive record,
// properties, dimension editing, the layout's placing, the arc's points and its drawing.
#include "devices/conveyors/GLCurveConveyer.h"

#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

// Puts the straight conveyor's loads on a circular arc around the element's origin. A load keeps
// the base's single coordinate, its distance along the length, and the arc turns that distance
// into a place when loads are drawn, when a point on a load is converted to world coordinates and
// when the end points are worked out. These paths share one radius, taken from length and angle,
// so they agree while the fields change. The slope follows from climb and length and is pushed
// onto the carried loads when either changes, so drawing only reads it.
IMPLEMENT_SERIAL(CGLLeftTurnCurveConveyer, CGLConveyer, 1)
IMPLEMENT_SERIAL(CGLRightTurnCurveConveyer, CGLConveyer, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr double kCurveConveyerDeg = std::numbers::pi / 180.0;

enum : int
{
    ARC_V1 = 1,
    ARC_V2_RADIUS = 2,
    ARC_V3_FORM_KEPT = 3, // older records had other form codes: they draw with Form 0
    ARC_V4_SPEED = 4,
    ARC_VERSION = ARC_V4_SPEED,
};
} // namespace

// The side is fixed before the body runs, because InitializeArc chooses the leg and room values by
// it.
CGLArcConveyer::CGLArcConveyer(bool bRight) : m_bRight(bRight)
{
    InitializeArc();
}

void CGLArcConveyer::InitializeElement()
{
    // The base goes first, so that the arc's values win wherever both set the same field.
    CGLConveyer::InitializeElement();
    InitializeArc();
}

void CGLArcConveyer::InitializeArc()
{
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fHeight = 0.7f;
    m_fWidth = 0.4f;
    m_fSpeed = 0.8f;
    m_fAngle = 90.0f;
    m_fRadius = 2.0f;
    m_fClimb = 0.0f;
    m_nCurveVersion = ARC_VERSION;
    // Needs angle and radius set above: pi * 2.0 * 90 / 180 gives 3.1416 m, from which OuterRadius
    // gets 2.0 back.
    m_fLength = static_cast<float>(std::numbers::pi * m_fRadius * m_fAngle / 180.0);
    if (m_bRight)
    {
        m_fRoomLength = 0.4f;
    }
    else
    {
        m_bLegs = 1;
        m_fRoomLength = m_fLength;
    }
}

// With an angle of 0 there is no arc to divide by, so the stored radius stands in. Otherwise the
// length decides: 6.2832 m over 90 degrees draws at 4.0 m, even if the radius field still says
// 2.0.
double CGLArcConveyer::OuterRadius() const
{
    const double theta = m_fAngle * kCurveConveyerDeg;
    return theta != 0.0 ? m_fLength / theta : m_fRadius;
}

double CGLArcConveyer::SlopeAngle() const
{
    if (m_fClimb == 0.0f || m_fLength <= 0.0f)
        return 0.0;
    // The length is the sloping side, hence the arcsine: a climb of 1 m over 2 m gives 30 degrees.
    // The clamp turns a climb greater than the length into 90 degrees, where asin would give NaN.
    return std::asin(std::clamp(static_cast<double>(m_fClimb) / m_fLength, -1.0, 1.0)) /
           kCurveConveyerDeg;
}

// ---- Archive ----

void CGLArcConveyer::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    const int nVer = ar.SerializeVersion(ARC_VERSION, m_bRight ? "CGLRightTurnCurveConveyer"
                                                               : "CGLLeftTurnCurveConveyer");
    ar.Field(m_fClimb);
    ar.Field(m_fAngle);
    // The first record version held no radius. It gets that of a quarter circle of the stored
    // length, which the base has read by now: 3.1416 m gives 2.0 m.
    ar.Field(nVer, ARC_V2_RADIUS, m_fRadius,
             static_cast<float>(2.0 * m_fLength / std::numbers::pi));
    ar.Field(nVer, ARC_V4_SPEED, m_fSpeed);
    if (ar.IsStoring())
        return;
    if (nVer < ARC_V3_FORM_KEPT)
        m_nForm = 0;
    // The left curve's spare length is derived again from the loaded length, as InitializeArc
    // does; the right curve keeps what it has.
    if (!m_bRight)
        m_fRoomLength = m_fLength;
    m_nCurveVersion = ARC_VERSION;
}

// ---- Properties and dimensions ----

void CGLLeftTurnCurveConveyer::AddClassProperties(CPropertyList& list)
{
    using A = CGLArcConveyer;
    using C = CGLConveyer;
    using E = CGLElement;
    CGLConveyer::AddClassProperties(list);
    AddFloatProperty(list, "Angle", &E::GetAngle, &E::SetAngle);
    AddFloatProperty(list, "Radius", &A::GetRadius, &A::SetRadius);
    AddFloatProperty(list, "Climb", &A::GetClimb, &A::SetClimb);
    RemoveColor3Properties(list);
    AddSpeedProperty(list, "ConveyerSpeed", &E::GetConveyerSpeed, &E::SetConveyerSpeed);
    AddBoolProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "LogChildElementCount", &C::GetLogChildElementCount,
                    &C::SetLogChildElementCount);
}

void CGLRightTurnCurveConveyer::AddClassProperties(CPropertyList& list)
{
    using A = CGLArcConveyer;
    using C = CGLConveyer;
    using E = CGLElement;
    // Unlike the left curve's list, this one keeps the third colour and adds neither the speed nor
    // the child count entry, so a property meant for both sides has to be added in both methods.
    CGLConveyer::AddClassProperties(list);
    AddFloatProperty(list, "Angle", &E::GetAngle, &E::SetAngle);
    AddFloatProperty(list, "Radius", &A::GetRadius, &A::SetRadius);
    AddFloatProperty(list, "Climb", &A::GetClimb, &A::SetClimb);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
}

void CGLArcConveyer::GetInputTurnPoint(float& x, float& z, float& y)
{
    x = GetLocalX();
    z = m_fPositionZ;
    y = m_fPositionY;
}

float CGLArcConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    float fLimit = 0.0f;
    // Dimension kinds the curve doesn't answer itself fall through to the straight conveyor.
    if (CurveDimensionLimit(nKind, bUpper, m_fRadius, m_fWidth, fLimit))
        return fLimit;
    return CGLConveyer::GetDimensionOffset(nKind, bUpper);
}

float CGLArcConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    float fAnswer = 0.0f;
    if (AccessCurveDimension(bWrite, nKind, fValue, m_fRadius, m_fAngle, fAnswer))
        return fAnswer;
    return CGLConveyer::GetDimensionOffset2(bWrite, nKind, fValue);
}

// ---- Layout ----

void CGLArcConveyer::PlaceAtCentre(int bFlag, float& fHeading, float& x, float& y, float px,
                                   float py)
{
    // The heading is both input and output and is overwritten next, while the sine and cosine
    // below need the one on entry.
    const float h0 = fHeading;
    fHeading = h0 - 90.0f;
    // With an entry heading of 0 and an angle of 90, the plain case gives -90; with the flag set,
    // a right curve gives 0 and a left one -180.
    if (bFlag)
        fHeading = m_bRight ? h0 + m_fAngle - 90.0f : h0 - (m_fAngle + 90.0f);
    // For a radius of 2.0 and a width of 0.4 this is 1.8, so at heading 0 the answered point lies
    // 1.8 beyond py for a left curve and 1.8 short of it for a right one.
    const double c = m_fRadius - m_fWidth / 2.0;
    const double sign = m_bRight ? -1.0 : 1.0;
    x = static_cast<float>(px + sign * c * std::sin(h0 * kCurveConveyerDeg));
    y = static_cast<float>(py + sign * c * std::cos(h0 * kCurveConveyerDeg));
    // Fixed in place as a move is: attached to a holder or held by the no-move bit.
    if (!m_bAttached && !HasBit(ELEMENT_FLAG_NO_MOVE))
    {
        SetPositionXY(px, py);
        m_fRotationZ = fHeading;
    }
}

// ---- Loads on the arc ----

// A load that comes tilted from a climbing curve rides level on a flat one (slope 0).
int CGLArcConveyer::AddBox(CGLElement* pLoad)
{
    const int nAnswer = CGLConveyer::AddBox(pLoad);
    // A refused load keeps the tilt it had, since it still belongs to its sender.
    if (nAnswer)
        pLoad->SetLocalRotationY(static_cast<float>(SlopeAngle()));
    return nAnswer;
}

int CGLArcConveyer::InsertLoadAt(CGLElement* pLoad, float x)
{
    const int nAnswer = CGLConveyer::InsertLoadAt(pLoad, x);
    if (nAnswer)
        pLoad->SetLocalRotationY(static_cast<float>(SlopeAngle()));
    return nAnswer;
}

void CGLArcConveyer::TiltCarriedLoads() const
{
    const auto fSlope = static_cast<float>(SlopeAngle());
    for (CGLElement* p : m_WorkList)
        p->SetLocalRotationY(fSlope);
}

void CGLArcConveyer::SetClimb(float f)
{
    // Stored first, because the tilt is worked out from this field.
    m_fClimb = f;
    TiltCarriedLoads();
}

void CGLArcConveyer::SetLength(float fLength)
{
    CGLConveyer::SetLength(fLength);
    TiltCarriedLoads();
}

void CGLArcConveyer::OnParametersChanged()
{
    CGLConveyer::OnParametersChanged();
    TiltCarriedLoads();
}

int CGLArcConveyer::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    if (pChild == nullptr)
        return CGLConveyer::LocalToWorldFrom(point, nullptr);
    // An element that isn't a child here answers 0 and leaves the point unchanged.
    if (!FindChildIndex(pChild, nullptr))
        return 0;
    // These steps repeat those of Draw and DrawLoads, including the 0.02 m lift above the belt. A
    // change to one side only would make the computed point leave the drawn load.
    CMatrixStack stack;
    AppendPlacement(stack);
    stack.Translate(0.0, m_fHeight + 0.02, 0.0);
    AppendCurveLoadSteps(stack, pChild->GetLocalX(), PathRadius(), m_fAngle, m_fClimb, m_fLength,
                         m_bRight);
    double x = 0.0, y = 0.0, z = 0.0;
    stack.TransformPoint(point.x, point.y, point.z, x, y, z);
    point = CVect3f(x, y, z);
    // The point is now in the parent's frame, so the parent carries it on up the chain, with this
    // curve as the child.
    if (m_pParentDevice)
        m_pParentDevice->LocalToWorldFrom(point, this);
    return 1;
}

void CGLArcConveyer::UpdateEndPoints(CQoremuView* /*pView*/)
{
    const double c = PathRadius();
    const double theta = m_fAngle * kCurveConveyerDeg;
    const double sign = m_bRight ? -1.0 : 1.0;
    // The arc starts beside the centre on the x axis. With a path radius of 1.8 and 90 degrees, a
    // left curve enters at x = 1.8 and a right one at x = -1.8, and both leave at z = -1.8.
    LocalToWorldPoint(sign * c, m_fHeight, 0.0, m_fInputPointX, m_fInputPointZ, m_fInputPointY);
    LocalToWorldPoint(sign * c * std::cos(theta), m_fClimb + m_fHeight, -c * std::sin(theta),
                      m_fOutputPointX, m_fOutputPointZ, m_fOutputPointY);
    m_fInputEndX = m_fInputPointX;
    m_fInputEndZ = m_fInputPointZ;
    m_fInputEndY = m_fInputPointY;
    m_fOutputEndX = m_fOutputPointX;
    m_fOutputEndZ = m_fOutputPointZ;
    m_fOutputEndY = m_fOutputPointY;
}

// ---- Drawing ----

void CGLArcConveyer::DrawLoads(CQoremuView* pView) const
{
    const double c = PathRadius();
    glPushMatrix();
    glTranslated(0.0, m_fHeight + 0.02, 0.0);
    for (CGLElement* p : m_WorkList)
    {
        // Each load gets its own matrix level, or its steps would add up with those of the load
        // before.
        glPushMatrix();
        ApplyCurveLoadSteps(p->GetLocalX(), c, m_fAngle, m_fClimb, m_fLength, m_bRight);
        p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLArcConveyer::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    // Form 7 shows neither loads nor body, while form 6 below still shows the loads. Each early
    // return has to pop the matrix pushed at the top.
    if (m_nForm == 7)
    {
        glPopMatrix();
        return;
    }
    // The loads follow the children answer, not the body's: a translucent curve, whose belt
    // waits for the translucent pass, still shows what it carries in the opaque one.
    if (bDrawChildren)
        DrawLoads(pView);
    if (!bDrawShape || m_nForm == 6)
    {
        glPopMatrix();
        return;
    }
    glLoadName(static_cast<GLuint>(m_nId));
    CCurveShape s(*this, OuterRadius(), m_fAngle, m_fClimb, m_bRight);
    s.bPlainCurve = true;
    // A view that also shows hidden elements shows the curve's direction, Arrow flag or not.
    s.bArrow = s.bArrow || IsShowingHiddenElements(pView);
    // The rollers are counted by Radius but laid at the drawn outer radius (Length / Angle), so
    // that they stay between the guides after Length has been edited on its own.
    s.dRollerBasis = (m_fRadius - m_fWidth) * 16.666668;
    DrawCurveShape(this, s);
    glPopMatrix();
}
