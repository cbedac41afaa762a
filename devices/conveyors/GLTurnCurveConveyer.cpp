// The curved conveyor: its arc geometry, ports, reversing, archive record, properties and type
// defaults. Transport is the straight conveyor's, on the transport coordinate.
#include "devices/conveyors/GLTurnCurveConveyer.h"

#include "devices/conveyors/ConveyerPorts.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

// Bends the straight conveyor into a horizontal arc that may climb, by mapping its transport
// coordinate (0 at the inlet, m_fLength at the outlet) onto angle and height. ArcPoint does this
// for positions, end points and queries; AppendCurveLoadSteps does the same as matrix steps for a
// load's whole frame, so the two must stay in agreement. Length, angle, radius and climb depend on
// each other: OnParametersChanged derives the length, while SetLength solves for the radius
// instead. After a change of climb or length the carried loads are tilted again, because the tilt
// is stored in each load. Turn direction and m_nKind also change together, on construction,
// loading and reversing.
IMPLEMENT_SERIAL(CGLTurnCurveConveyer, CGLConveyer, 1)

namespace
{
// Multiply degrees by this to get radians for sin and cos; divide the result of asin by it to get
// degrees back.
constexpr double kTurnCurveConveyerDeg = std::numbers::pi / 180.0;

enum : int
{
    TURN_CURVE_V1 = 1,
    TURN_CURVE_VERSION = TURN_CURVE_V1,
};

enum : int
{
    KIND_RIGHT_CURVE = 18,
    KIND_LEFT_CURVE = 19,
};
} // namespace

// ---- Construction ----

CGLTurnCurveConveyer::CGLTurnCurveConveyer()
{
    InitializeCurve();
}

CGLTurnCurveConveyer::CGLTurnCurveConveyer(float x, float z, float y, const std::string& strName,
                                           int nNumber, CElementDocServices* pDocument,
                                           int bRightTurn)
{
    // The hand has to be set before InitializeCurve, which picks m_nKind from it and loads the
    // type defaults, whose profile section also depends on the hand.
    m_bRightTurn = bRightTurn;
    InitializeCurve();
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
}

void CGLTurnCurveConveyer::InitializeElement()
{
    // The base goes first so that the curve's own kind, colours and sizes overwrite what it sets.
    CGLConveyer::InitializeElement();
    InitializeCurve();
}

void CGLTurnCurveConveyer::InitializeCurve()
{
    m_nCurveVersion = TURN_CURVE_VERSION;
    m_nKind = m_bRightTurn ? KIND_RIGHT_CURVE : KIND_LEFT_CURVE;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fClimb = 0.0f;
    m_fAngle = 90.0f;
    m_fRadius = 2.0f;
    m_fHeight = 0.7f;
    m_fWidth = 0.4f;
    m_fSpeed = 0.8f;
    // Flat arc length at the outer radius: pi * 2 * 90 / 180 = 3.14159. The climb is 0 at this
    // point, so HelixLength would give the same value.
    m_fLength = static_cast<float>(std::numbers::pi * m_fRadius * m_fAngle / 180.0);
    LoadTypeDefaults(this); // unless Ctrl is held; the length stays as set above
}

void CGLTurnCurveConveyer::SetRightTurn(int bRight)
{
    m_bRightTurn = bRight;
    m_nKind = bRight ? KIND_RIGHT_CURVE : KIND_LEFT_CURVE;
}

CGLElement* CGLTurnCurveConveyer::Create()
{
    std::string strName;
    // The counter supplies both the number and the name; 0 means that no number could be given,
    // and then nothing is allocated.
    const int n = NewCopyNumber("RIGHT_CONVEYER_", strName);
    if (n == 0)
        return nullptr; // outside a model there is no counter to number the copy from
    // Only the hand is carried over from this curve. Sizes, colours and the other settings come
    // from InitializeCurve, not from the element being copied.
    return new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, strName, n, nullptr, m_bRightTurn);
}

// ---- Length ----

float CGLTurnCurveConveyer::HelixLength() const
{
    // Only the factor 1/180 is taken in single precision; the flat length stays double up to the
    // root, so that the stored length is the one other readers of the model compute.
    const double dFlat = std::numbers::pi * (m_fAngle * (1.0f / 180.0f)) * m_fRadius;
    // Unrolled, the helix is the hypotenuse of a right triangle with the climb and the flat arc as
    // its legs. Radius 2, angle 90 and climb 1 give sqrt(1 + 3.1416²), about 3.297. The radius
    // used is the outer edge, whereas ArcPoint runs on CentreRadius, so a coordinate counts as a
    // fraction of the length, not as metres along the centre line.
    return static_cast<float>(std::sqrt(static_cast<double>(m_fClimb) * m_fClimb + dFlat * dFlat));
}

double CGLTurnCurveConveyer::ClimbAngle() const
{
    if (m_fClimb == 0.0f || m_fLength <= 0.0f)
        return 0.0;
    // The length is the hypotenuse, so the sine of the slope is climb over length: 1 / 3.297 gives
    // about 17.7 degrees. The clamp matters while the length lags behind a newly set climb, since
    // asin of a ratio beyond 1 would be NaN.
    return std::asin(std::clamp(static_cast<double>(m_fClimb) / m_fLength, -1.0, 1.0)) /
           kTurnCurveConveyerDeg;
}

void CGLTurnCurveConveyer::OnParametersChanged()
{
    CGLConveyer::OnParametersChanged();
    // The length must be renewed before the loads are tilted, because ClimbAngle divides by it.
    m_fLength = HelixLength();
    TiltCarriedLoads();
}

void CGLTurnCurveConveyer::SetClimb(float f)
{
    // The length is left alone here, so the tilt below uses the new climb with the length still
    // stored; OnParametersChanged brings the length into line and tilts again.
    m_fClimb = f;
    TiltCarriedLoads();
}

void CGLTurnCurveConveyer::SetLength(float fLength)
{
    m_fLength = fLength;
    double d = fLength;
    if (m_fClimb != 0.0f)
    {
        // A helix cannot be shorter than its rise. The margin of 0.1 keeps the root below
        // positive: with climb 1, a requested length of 1 becomes 1.1.
        const float fMin = std::fabs(m_fClimb) + 0.1f;
        if (m_fLength < fMin)
            m_fLength = fMin;
        // Takes the climb back out, the inverse of HelixLength, leaving the flat arc from which
        // the radius is solved. Length 1.1 with climb 1 leaves 0.458, and at 90 degrees that makes
        // a radius of about 0.29.
        d = std::sqrt(static_cast<double>(m_fLength) * m_fLength -
                      static_cast<double>(m_fClimb) * m_fClimb);
    }
    // An angle of 0 has no radius for a length: the radius stays.
    if (m_fAngle != 0.0f)
        m_fRadius = static_cast<float>(d / std::numbers::pi / m_fAngle * 180.0);
    TiltCarriedLoads();
}

// ---- Archive ----

void CGLTurnCurveConveyer::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    // Every version up to this one reads alike; a newer record is refused, not read as this
    // one: it may hold fields that would be misread.
    ar.SerializeVersion(TURN_CURVE_VERSION, "CGLTurnCurveConveyer");
    // The order of these fields is the record's layout, shared by storing and loading; a field
    // added or moved needs a new version number.
    ar.Field(m_fClimb);
    ar.Field(m_fAngle);
    ar.Field(m_fRadius);
    ar.Field(m_bRightTurn);
    if (ar.IsStoring())
        return;
    // The kind is not part of this class's fields, so after loading it is derived again from the
    // hand just read.
    m_nCurveVersion = TURN_CURVE_VERSION;
    m_nKind = m_bRightTurn ? KIND_RIGHT_CURVE : KIND_LEFT_CURVE;
    // A climbing curve gets its length recomputed from the loaded fields; a flat one keeps the
    // m_fLength it already holds.
    if (m_fClimb != 0.0f)
        m_fLength = HelixLength();
}

// ---- Arc points ----

void CGLTurnCurveConveyer::ArcPoint(double s, double& x, double& h, double& z) const
{
    const double L = m_fLength;
    // Fraction of the way along the curve. It is not limited to 0..1, so a coordinate before the
    // inlet or past the outlet continues the same arc and slope; a zero length puts everything at
    // the inlet.
    const double t = L != 0.0 ? s / L : 0.0;
    const double theta = m_fAngle * t * kTurnCurveConveyerDeg;
    const double r = CentreRadius();
    // The arc starts on the x axis and runs towards negative z, with the right turn mirrored in x.
    // At the default sizes the centre radius is 1.8, so a left curve goes from (1.8, 0) to (0,
    // -1.8) in x and z, and a right one starts at (-1.8, 0).
    x = (m_bRightTurn ? -r : r) * std::cos(theta);
    h = m_fHeight + m_fClimb * t;
    z = -r * std::sin(theta);
}

void CGLTurnCurveConveyer::PutArcPoint(double s, double* pX, double* pZ, double* pY) const
{
    double x = 0.0, h = 0.0, z = 0.0;
    ArcPoint(s, x, h, z);
    // Reported in double precision: a place far from the origin keeps its small steps.
    double wx = 0.0, wz = 0.0, wy = 0.0;
    // The element's frame has its height second, but the reported world coordinates have it in Z
    // and the second floor axis in Y; hence the order wx, wz, wy.
    LocalToWorldPoint(x, h, z, wx, wz, wy);
    if (pX)
        *pX = wx;
    if (pZ)
        *pZ = wz;
    if (pY)
        *pY = wy;
}

void CGLTurnCurveConveyer::GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ,
                                               double* pY)
{
    if (pLoad == nullptr)
    {
        CGLConveyer::GetPositionAsDouble(nullptr, pX, pZ, pY);
        return;
    }
    PutArcPoint(pLoad->GetLocalX(), pX, pZ, pY);
}

void CGLTurnCurveConveyer::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    // One full load length further towards the outlet than the load's own coordinate. Without a
    // load the outputs are left unwritten.
    if (pLoad)
        PutArcPoint(static_cast<double>(pLoad->GetLocalX()) + pLoad->GetLength(), pX, pZ, pY);
}

void CGLTurnCurveConveyer::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    // The mirror case: one load length back towards the inlet, which for a load near the start
    // falls before coordinate 0, on the continued arc.
    if (pLoad)
        PutArcPoint(static_cast<double>(pLoad->GetLocalX()) - pLoad->GetLength(), pX, pZ, pY);
}

void CGLTurnCurveConveyer::CurvePointToWorld(CVect3f& point, CGLElement* pLoad)
{
    // With no load the frame is the one at the inlet, coordinate 0.
    const double X = pLoad ? pLoad->GetLocalX() : 0.0;
    const double L = m_fLength;
    const double c = CentreRadius();
    CMatrixStack stack;
    // The order matters: the element's placement, then the lift to just above the belt, then the
    // steps along the arc, which are given relative to the arc's centre at belt level.
    AppendPlacement(stack);
    stack.Translate(0.0, m_fHeight + 0.02, 0.0);
    AppendCurveLoadSteps(stack, X, c, m_fAngle, m_fClimb, L, m_bRightTurn != 0);
    double x = 0.0, y = 0.0, z = 0.0;
    stack.TransformPoint(point.x, point.y, point.z, x, y, z);
    point = CVect3f(x, y, z);
    // A curve nested in another device has so far given a point in that device's frame; the parent
    // carries it the rest of the way, up through its own parents.
    if (m_pParentDevice)
        m_pParentDevice->LocalToWorldFrom(point, this);
}

int CGLTurnCurveConveyer::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    // No object: a point of the curve's own frame, answered 1 as the straight conveyor answers
    // it (a stopper or sensor on the curve finds its place through that answer).
    if (pChild == nullptr)
        return CGLConveyer::LocalToWorldFrom(point, nullptr);
    // An object that is not a child has no coordinate on the arc, so the point is taken in the
    // curve's own frame, and the answer 0 tells the caller so.
    if (!FindChildIndex(pChild, nullptr))
    {
        LocalToWorld(point);
        return 0;
    }
    CurvePointToWorld(point, pChild);
    return 1;
}

void AppendCurveLoadSteps(CMatrixStack& stack, double x, double c, double dAngle, double dClimb,
                          double dLength, bool bRight)
{
    const double sign = bRight ? -1.0 : 1.0;
    const double t = dLength != 0.0 ? x / dLength : 0.0;
    // Read the steps from the last to the first, as they act on a point. The load's coordinate is
    // moved to 0 and offset by the radius, swung through its share of the angle, shifted back,
    // turned so that travel runs along negative z, and set at the inlet with its share of the
    // climb. The point (x, 0, 0) ends at (sign * c * cos, climb * t, -c * sin), exactly where
    // ArcPoint puts it.
    stack.Translate(sign * c, dClimb * t, 0.0);
    stack.Rotate(90.0, 0.0, 1.0, 0.0);
    stack.Translate(0.0, 0.0, -sign * c);
    stack.Rotate(dAngle * t, 0.0, sign, 0.0);
    stack.Translate(-x, 0.0, sign * c);
}

// ---- End points and ports ----

void CGLTurnCurveConveyer::UpdateEndPoints(CQoremuView* /*pView*/)
{
    double x = 0.0, h = 0.0, z = 0.0;
    ArcPoint(0.0, x, h, z);
    LocalToWorldPoint(x, h, z, m_fInputEndX, m_fInputEndZ, m_fInputEndY);
    // At s = m_fLength the fraction is 1, so the full angle and the full climb apply.
    ArcPoint(m_fLength, x, h, z);
    LocalToWorldPoint(x, h, z, m_fOutputEndX, m_fOutputEndZ, m_fOutputEndY);
    // The straight conveyor's end queries read the inlet and outlet points: on a curve they are
    // the end points.
    m_fInputPointX = m_fInputEndX;
    m_fInputPointZ = m_fInputEndZ;
    m_fInputPointY = m_fInputEndY;
    m_fOutputPointX = m_fOutputEndX;
    m_fOutputPointZ = m_fOutputEndZ;
    m_fOutputPointY = m_fOutputEndY;
}

int CGLTurnCurveConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    InletPort(pX, pZ, pY, pTurn);
    return 1;
}

int CGLTurnCurveConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    OutletPort(pX, pZ, pY, pTurn);
    return 1;
}

void CGLTurnCurveConveyer::InletPort(float* pX, float* pZ, float* pY, float* pTurn) const
{
    const double r = CentreRadius();
    // Ports are given in the element's frame, not the world: X is across, Z the height and Y the
    // frame's z. This is ArcPoint at coordinate 0; any output may be null.
    if (pX)
        *pX = static_cast<float>(m_bRightTurn ? -r : r);
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
    {
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        pTurn[2] = -90.0f;
        pTurn[3] = m_fInputElevationAngle - static_cast<float>(ClimbAngle());
    }
}

void CGLTurnCurveConveyer::OutletPort(float* pX, float* pZ, float* pY, float* pTurn) const
{
    const double r = CentreRadius();
    const double A = m_fAngle * kTurnCurveConveyerDeg;
    if (pX)
        *pX = static_cast<float>((m_bRightTurn ? -r : r) * std::cos(A));
    if (pZ)
        *pZ = m_fHeight + m_fClimb;
    if (pY)
        *pY = static_cast<float>(-r * std::sin(A));
    if (pTurn)
    {
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        // At angle 0 both hands give 90, opposite to the inlet's -90. The arc then turns the
        // right-hand port down and the left-hand one up: a 90-degree curve has 0 on the right and
        // 180 on the left.
        pTurn[2] = m_bRightTurn ? 90.0f - m_fAngle : m_fAngle + 90.0f;
        pTurn[3] = m_fOutputElevationAngle + static_cast<float>(ClimbAngle());
    }
}

// The access point lies one radius along the end's tangent: the arc centre's offset from the end
// turned a quarter towards the outside of the curve (nSense +1 or -1).
namespace
{
// With the centre at (0, 0) and an inlet at (1.8, 0), sense -1 gives (1.8, -1.8). The outlet at
// (0, -1.8) with sense +1 gives the same point, the corner where the tangents of a 90-degree curve
// meet. The height is the end's own.
void PutAccessPoint(float cx, float cy, float ex, float eh, float ey, int nSense, float* pX,
                    float* pZ, float* pY)
{
    if (pX)
        *pX = ex + nSense * (cy - ey);
    if (pZ)
        *pZ = eh;
    if (pY)
        *pY = ey - nSense * (cx - ex);
}
} // namespace

void CGLTurnCurveConveyer::GetLabelPosition2(float* pX, float* pZ, float* pY)
{
    // The stored end points are refreshed first, so that they match the centre computed below from
    // the present placement.
    UpdateEndPoints(nullptr);
    float cx = 0.0f, ch = 0.0f, cy = 0.0f;
    LocalToWorldPoint(0.0, 0.0, 0.0, cx, ch, cy);
    PutAccessPoint(cx, cy, m_fInputEndX, m_fInputEndZ, m_fInputEndY, m_bRightTurn ? 1 : -1, pX, pZ,
                   pY);
}

void CGLTurnCurveConveyer::GetEndPointA(float* pX, float* pZ, float* pY)
{
    UpdateEndPoints(nullptr);
    float cx = 0.0f, ch = 0.0f, cy = 0.0f;
    LocalToWorldPoint(0.0, 0.0, 0.0, cx, ch, cy);
    // The sense is opposite to the inlet's: there the tangent is followed forwards into the turn,
    // here backwards from the outlet, and both must land outside the curve.
    PutAccessPoint(cx, cy, m_fOutputEndX, m_fOutputEndZ, m_fOutputEndY, m_bRightTurn ? -1 : 1, pX,
                   pZ, pY);
}

// Elevation of a direction of the element's frame, seen in the world: degrees above the floor.
double CGLTurnCurveConveyer::WorldElevation(double dx, double dh, double dz) const
{
    // Subtracting the transformed origin removes the element's position, so only its rotation
    // affects the result.
    float x0 = 0.0f, h0 = 0.0f, y0 = 0.0f, x1 = 0.0f, h1 = 0.0f, y1 = 0.0f;
    LocalToWorldPoint(0.0, 0.0, 0.0, x0, h0, y0);
    LocalToWorldPoint(dx, dh, dz, x1, h1, y1);
    const double ddx = x1 - x0, ddh = h1 - h0, ddy = y1 - y0;
    const double n = std::sqrt(ddx * ddx + ddh * ddh + ddy * ddy);
    return n > 0.0 ? std::asin(std::clamp(ddh / n, -1.0, 1.0)) / kTurnCurveConveyerDeg : 0.0;
}

void CGLTurnCurveConveyer::UpdateInputElevation()
{
    // Rise per unit of length, with 0 for a curve without length. At the inlet the direction of
    // travel is negative z, hence the vector (0, k, -1) below.
    const double k = m_fLength != 0.0f ? m_fClimb / m_fLength : 0.0;
    m_fInputElevationAngle = static_cast<float>(WorldElevation(0.0, k, -1.0));
}

void CGLTurnCurveConveyer::UpdateOutputElevation()
{
    const double k = m_fLength != 0.0f ? m_fClimb / m_fLength : 0.0;
    const double A = m_fAngle * kTurnCurveConveyerDeg;
    // The direction of travel at the outlet is the derivative of ArcPoint at the full angle; its x
    // part has opposite signs for the two hands.
    const double dx = m_bRightTurn ? std::sin(A) : -std::sin(A);
    // Negated, unlike the inlet: on a level placement a rising curve gives a positive input angle
    // and a negative output angle.
    m_fOutputElevationAngle = static_cast<float>(-WorldElevation(dx, k, -std::cos(A)));
}

// ---- Reversing ----

void CGLTurnCurveConveyer::SetReverseSwitch(int bReverse)
{
    // The steps below toggle the hand and the climb, so running them for an unchanged switch would
    // turn the curve back.
    if (bReverse == m_bReverse)
        return;
    m_bReverse = bReverse;
    m_bChanged = 1;
    if (m_fClimb != 0.0f)
    {
        // The old outlet becomes the inlet, so the base is raised to the old outlet's level and
        // the climb falls from there. With climb 1 the position rises by 1 and the climb becomes
        // -1, and both ends stay at their heights.
        m_fPositionZ += m_fClimb;
        m_fClimb = -m_fClimb;
    }
    const bool bUpsideDown = std::fabs(NormalizeRotation(m_fRotationY)) == 180.0f;
    // The centre stays put while the frame turns until the new inlet lies on the old outlet. For
    // 90 degrees a right curve turns by +90 and a left one by -90; upside down the turns are +270
    // and -270. This reads the old hand, so it has to come before SetRightTurn.
    if (m_bRightTurn)
        m_fRotationZ = NormalizeRotation(bUpsideDown ? m_fRotationZ + m_fAngle + 180.0f
                                                     : m_fRotationZ + 180.0f - m_fAngle);
    else
        m_fRotationZ = NormalizeRotation(bUpsideDown ? m_fRotationZ - (m_fAngle + 180.0f)
                                                     : m_fRotationZ + m_fAngle - 180.0f);
    SetRightTurn(m_bRightTurn ? 0 : 1);
    // The coordinates are mirrored below, so the list is reversed as well to keep its order along
    // the belt.
    std::reverse(m_WorkList.begin(), m_WorkList.end());
    for (CGLElement* p : m_WorkList)
    {
        // Each load keeps its place while the belt's direction flips: on a length of 3.14, a load
        // at 0.5 moves to 2.64. The half turn makes up for the opposite direction of travel.
        p->SetLocalX(m_fLength - p->GetLocalX());
        p->SetLocalRotationZ(NormalizeRotation(p->GetLocalRotationZ() + 180.0f));
    }
    // The climb changed its sign: the loads and the parts placed on the belt lean the other way.
    TiltCarriedLoads();
}

// ---- Accepting loads: a climbing curve tilts them ----

void CGLTurnCurveConveyer::TiltCarriedLoad(CGLElement* pLoad) const
{
    // The tilt replaces the load's previous local Y rotation rather than adding to it, so
    // repeating the call is harmless.
    pLoad->SetLocalRotationY(static_cast<float>(ClimbAngle()));
}

void CGLTurnCurveConveyer::TiltCarriedLoads() const
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            TiltCarriedLoad(p);
    for (CGLElement* p : m_TargetList)
        if (IsPartPlacedOn(p, *this))
            TiltCarriedLoad(p);
}

// A load that comes tilted from a climbing curve rides level on a flat one (tilt 0).
int CGLTurnCurveConveyer::AddBox(CGLElement* pLoad)
{
    const int nAnswer = CGLConveyer::AddBox(pLoad);
    // The base decides whether the load is taken; a refused load keeps the tilt it came with.
    if (nAnswer)
        TiltCarriedLoad(pLoad);
    return nAnswer;
}

int CGLTurnCurveConveyer::InsertLoadAt(CGLElement* pLoad, float x)
{
    const int nAnswer = CGLConveyer::InsertLoadAt(pLoad, x);
    if (nAnswer)
        TiltCarriedLoad(pLoad);
    return nAnswer;
}

void CGLTurnCurveConveyer::OnChildAdded(CGLElement* pChild)
{
    CGLConveyer::OnChildAdded(pChild);
    if (IsPartPlacedOn(pChild, *this))
        TiltCarriedLoad(pChild);
}

// ---- Dimension editing ----

bool CurveDimensionLimit(int nKind, int bUpper, float fRadius, float fWidth, float& fLimit)
{
    switch (nKind)
    {
    case 2:
        // Width and radius bound each other: radius 2 and width 0.4 allow widths from 0.1 to 2 and
        // radii from 0.4 to 10. The centre line's radius therefore stays at least half the outer
        // one.
        fLimit = bUpper ? fRadius : 0.1f;
        return true;
    case 3:
        fLimit = bUpper ? 10.0f : 0.1f;
        return true;
    case 9:
        fLimit = bUpper ? 10.0f : fWidth;
        return true;
    case 10:
        fLimit = bUpper ? 180.0f : 0.1f;
        return true;
    default:
        return false;
    }
}

bool AccessCurveDimension(int bWrite, int nKind, float fValue, float& fRadius, float& fAngle,
                          float& fAnswer)
{
    // Only radius and angle are handled here; width and height have limits above, but their values
    // are read and written by the base class.
    float* pValue = nKind == 9 ? &fRadius : nKind == 10 ? &fAngle : nullptr;
    if (pValue == nullptr || (bWrite != 0 && bWrite != 1))
        return false;
    if (bWrite == 0)
    {
        fAnswer = *pValue;
        return true;
    }
    *pValue = fValue;
    // A write answers 0, not the stored value. It neither checks the limits nor renews the length,
    // which follows in OnParametersChanged.
    fAnswer = 0.0f;
    return true;
}

float CGLTurnCurveConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    float fLimit = 0.0f;
    if (CurveDimensionLimit(nKind, bUpper, m_fRadius, m_fWidth, fLimit))
        return fLimit;
    return CGLConveyer::GetDimensionOffset(nKind, bUpper);
}

float CGLTurnCurveConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    float fAnswer = 0.0f;
    if (AccessCurveDimension(bWrite, nKind, fValue, m_fRadius, m_fAngle, fAnswer))
        return fAnswer;
    return CGLConveyer::GetDimensionOffset2(bWrite, nKind, fValue);
}

// ---- Properties ----

void CGLTurnCurveConveyer::AddClassProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using T = CGLTurnCurveConveyer;
    using E = CGLElement;
    CGLConveyer::AddClassProperties(list);
    // GetAngle and SetAngle are named through the base but are virtual, so the call reaches this
    // class's m_fAngle.
    AddFloatProperty(list, "Angle", &E::GetAngle, &E::SetAngle);
    AddFloatProperty(list, "Radius", &T::GetRadius, &T::SetRadius);
    AddFloatProperty(list, "Climb", &T::GetClimb, &T::SetClimb);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
}

void CGLTurnCurveConveyer::GetStandardProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using T = CGLTurnCurveConveyer;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The standard group is removed and built anew with the curve's own entries. The name has to
    // be spelled exactly as it is here, or the old group would remain beside the new one.
    RemovePropertyByName(list, "Dimention");
    RemovePropertyByName(list, "BarCode");
    RemovePropertyByName(list, "Color3");
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddLengthProperty(dim, "Climb", &T::GetClimb, &T::SetClimb);
    AddFloatProperty(dim, "Angle", &E::GetAngle, &E::SetAngle);
    AddLengthProperty(dim, "Radius", &T::GetRadius, &T::SetRadius);
    AddFloatProperty(list, "WorkMargin", &E::GetWorkMargin, &C::SetLoadGap, "Rotate");
    CPropertyList& elev = AddPropertyGroup(list, "ElevationAngle", "WorkMargin")->GetChildren();
    AddFloatProperty(elev, "Input", &C::GetInputElevationAngle, &C::SetInputElevationAngle);
    AddFloatProperty(elev, "Output", &C::GetOutputElevationAngle, &C::SetOutputElevationAngle);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
}

// ---- Type defaults ----

void CGLTurnCurveConveyer::ExchangeProfileDefaults(int bWrite)
{
    // Each hand has its own section, so defaults saved for right curves do not affect left ones.
    ExchangeProfileSection(
        bWrite, m_bRightTurn ? "RightTurnCurveConveyer" : "LeftTurnCurveConveyer",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLTurnCurveConveyer::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    // These keys must match those in ReadProfile. The length is not among them, since it follows
    // from angle, radius and climb.
    WriteProfileSpeed(strSection, strFile, "Speed", GetConveyerSpeed());
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "Climb", m_fClimb);
    WriteProfileFloat(strSection, strFile, "Angle", m_fAngle);
    WriteProfileFloat(strSection, strFile, "Radius", m_fRadius);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark1 != 0);
    WriteProfileBool(strSection, strFile, "Legs", m_bLegs != 0);
}

void CGLTurnCurveConveyer::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLConveyer;
    using T = CGLTurnCurveConveyer;
    using E = CGLElement;
    // The helpers take the object together with member pointers, so it is passed as the class that
    // those pointers belong to.
    auto* e = static_cast<E*>(this);
    SyncProfileSpeed(strSection, strFile, "Speed", e, &E::GetConveyerSpeed, &E::SetConveyerSpeed);
    SyncProfileFloat(strSection, strFile, "Height", e, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", e, &E::GetWidth, &E::SetWidth);
    // Climb goes through SetClimb and so also tilts loads already carried. None of the setters for
    // climb, angle and radius renews m_fLength.
    SyncProfileFloat(strSection, strFile, "Climb", this, &T::GetClimb, &T::SetClimb);
    SyncProfileFloat(strSection, strFile, "Angle", e, &E::GetAngle, &E::SetAngle);
    SyncProfileFloat(strSection, strFile, "Radius", this, &T::GetRadius, &T::SetRadius);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", e, &E::GetForm, &E::SetForm);
    SyncProfileBool(strSection, strFile, "Arrow", e, &E::SetShowMark1, true);
    SyncProfileBool(strSection, strFile, "Legs", static_cast<C*>(this), &C::SetLegs, true);
}

void CGLTurnCurveConveyer::ShowContextMenu()
{
    TrackElementMenu(2, 439, nullptr);
}
