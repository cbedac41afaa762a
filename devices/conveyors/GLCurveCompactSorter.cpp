// The curved and vertical sections of a compact sorter: their arc, ports, record, properties and
// drawing. The trays' run along them is the straight section's.
#include "devices/conveyors/GLCurveCompactSorter.h"

#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CCompactSorterCurve, CGLCompactSorter)
IMPLEMENT_SERIAL(CGLLeftCurveCompactSorter, CCompactSorterCurve, VERSIONABLE_SCHEMA | SORTER_SCHEMA)
IMPLEMENT_SERIAL(CGLRightCurveCompactSorter, CCompactSorterCurve,
                 VERSIONABLE_SCHEMA | SORTER_SCHEMA)
IMPLEMENT_SERIAL(CGLUpCurveCompactSorter, CCompactSorterCurve, VERSIONABLE_SCHEMA | SORTER_SCHEMA)
IMPLEMENT_SERIAL(CGLDownCurveCompactSorter, CCompactSorterCurve, VERSIONABLE_SCHEMA | SORTER_SCHEMA)
IMPLEMENT_SERIAL(CGLVerticalCompactSorter, CGLCompactSorter, VERSIONABLE_SCHEMA | SORTER_SCHEMA)

namespace
{
enum : int
{
    KIND_LEFT = 2,
    KIND_RIGHT = 3,
    KIND_UP = 4,
    KIND_DOWN = 5,
};
constexpr double kPlaneCurveDegToRad = 0.017453292522222223;
constexpr int CURVE_VERSION = 1;

// Degrees of the arc from its start to transport position s.
float ArcTurnAt(float s, float fArcLength, float fAngle)
{
    return fArcLength > 0.0f ? s * fAngle / fArcLength : 0.0f;
}
} // namespace

CCompactSorterCurve::CCompactSorterCurve(int nKind, float fRadius)
    : m_nKind(nKind), m_fDefaultRadius(fRadius)
{
    CCompactSorterCurve::InitializeElement();
}

CGLLeftCurveCompactSorter::CGLLeftCurveCompactSorter() : CCompactSorterCurve(KIND_LEFT, 2.0f)
{
}
CGLRightCurveCompactSorter::CGLRightCurveCompactSorter() : CCompactSorterCurve(KIND_RIGHT, 2.0f)
{
}
CGLUpCurveCompactSorter::CGLUpCurveCompactSorter() : CCompactSorterCurve(KIND_UP, 0.75f)
{
}
CGLDownCurveCompactSorter::CGLDownCurveCompactSorter() : CCompactSorterCurve(KIND_DOWN, 0.75f)
{
}

void CCompactSorterCurve::InitializeElement()
{
    m_nCurveSorterVersion = CURVE_VERSION;
    m_fAngle = 90.0f;
    m_fRadius = m_fDefaultRadius;
    m_fLength = GetLength();
    if (!IsVerticalArc())
        m_fRoomLength = m_fWidth;
}

// ---- Geometry ----

float CCompactSorterCurve::GetLength() const
{
    const float a = m_fAngle * (1.0f / 180.0f) * m_fRadius;
    // The climbing curve multiplies by pi in double precision, the others by the float pi.
    if (m_nKind == KIND_UP)
        return static_cast<float>(a * std::numbers::pi);
    return a * std::numbers::pi_v<float>;
}

// The transport reads the Length field: it always holds the arc's length.
void CCompactSorterCurve::SetLength(float /*fAny*/)
{
    m_fLength = GetLength();
}

// The Length field follows a new angle or radius at once: trays are laid out along the arc's
// length, and a field left behind would move them off the drawn arc until Length was set.
void CCompactSorterCurve::SetAngle(float fAngle)
{
    float a = 5.0f * std::ceil(std::fabs(fAngle) * 0.2f);
    if (a == 0.0f)
        a = 5.0f;
    m_fAngle = a > 180.0f ? 180.0f : a;
    m_fLength = GetLength();
}

void CCompactSorterCurve::SetRadius(float fRadius) // the Length field follows, as for the angle
{
    m_fRadius = fRadius;
    m_fLength = GetLength();
}

void CCompactSorterCurve::GetTrackEnds(CVect3f& start, CVect3f& end)
{
    start = CVect3f(0.0f, m_fHeight, 0.0f);
    float x = 0.0f, h = 0.0f, z = 0.0f;
    GetOutletGeometry(&x, &h, &z, nullptr);
    end = CVect3f(x, h, z);
}

int CCompactSorterCurve::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    const float R = m_fRadius, H = m_fHeight;
    switch (m_nKind)
    {
    case KIND_LEFT:
    case KIND_RIGHT:
    {
        // The plane curves turn degrees into radians in double precision.
        const double A = m_fAngle * kPlaneCurveDegToRad;
        const double s = std::sin(A), c = std::cos(A);
        const double z = R - R * c;
        const bool bLeft = m_nKind == KIND_LEFT;
        PutPort(pX, pZ, pY, pTurn,
                CVect3f(static_cast<float>(R * s), H, static_cast<float>(bLeft ? -z : z)),
                bLeft ? m_fAngle : -m_fAngle, 0.0f);
        break;
    }
    case KIND_DOWN:
    {
        const float A = m_fAngle * (1.0f / 180.0f) * std::numbers::pi_v<float>;
        const float s = std::sin(A), c = std::cos(A);
        const float rho = H / 2.0f + R;
        PutPort(pX, pZ, pY, pTurn, CVect3f(rho * s, rho * c + (H - rho), 0.0f), 0.0f, -m_fAngle);
        break;
    }
    default:
    {
        // As the arc's length: pi in double precision.
        const double A = m_fAngle * (1.0f / 180.0f) * std::numbers::pi;
        const double s = std::sin(A), c = std::cos(A);
        const float rho = R - H / 2.0f;
        PutPort(pX, pZ, pY, pTurn,
                CVect3f(static_cast<float>(rho * s), static_cast<float>(rho + H - rho * c), 0.0f),
                0.0f, m_fAngle);
        break;
    }
    }
    return 1;
}

// ---- Archive, properties and menu ----

void CCompactSorterCurve::Serialize(CArchive& ar)
{
    CGLCompactSorter::Serialize(ar);
    // The stored version is not looked at: every version holds these fields.
    ar.SerializeVersion(CURVE_VERSION, CArchive::EVERY_VERSION, "CCompactSorterCurve");
    ar.Field(m_fAngle);
    ar.Field(m_fRadius);
    m_nCurveSorterVersion = CURVE_VERSION;
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
}

void CCompactSorterCurve::AddClassProperties(CPropertyList& list)
{
    using S = CGLCompactSorter;
    using E = CGLElement;
    CGLCompactSorter::AddClassProperties(list);
    AddFloatProperty(list, "Angle", &E::GetAngle, &E::SetAngle);
    AddLengthProperty(list, "Radius", &S::GetRadius, &S::SetRadius);
    if (m_nKind == KIND_UP)
        return;
    // Asked for again here, it stays the one row the straight part gave it: a name has one row.
    AddSpeedProperty(list, "ConveyerSpeed", &S::GetConveyerSpeed, &S::SetConveyerSpeed);
    AddBoolProperty(list, "Track", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Arrow", &E::GetShowMark2, &E::SetShowMark2);
}

void CCompactSorterCurve::ShowContextMenu()
{
    TrackElementMenu(9, 396, this);
}

// ---- Drawing ----

void CCompactSorterCurve::TurnAboutCentre(float fDegrees) const
{
    const float R = m_fRadius;
    switch (m_nKind)
    {
    case KIND_LEFT:
        glTranslatef(0.0f, 0.0f, -R);
        glRotatef(fDegrees, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 0.0f, R);
        break;
    case KIND_RIGHT:
        glTranslatef(0.0f, 0.0f, R);
        glRotatef(-fDegrees, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 0.0f, -R);
        break;
    case KIND_DOWN:
        glTranslatef(0.0f, -R, 0.0f);
        glRotatef(-fDegrees, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.0f, R, 0.0f);
        break;
    default:
        glTranslatef(0.0f, R, 0.0f);
        glRotatef(fDegrees, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.0f, -R, 0.0f);
        break;
    }
}

void CCompactSorterCurve::TurnOntoTrack(float s) const
{
    TurnAboutCentre(ArcTurnAt(s, GetLength(), m_fAngle));
    // The item draws itself at its PositionX along the turned frame: take that back.
    glTranslatef(-s, 0.0f, 0.0f);
}

float CCompactSorterCurve::GetTrayTurn(float s) const
{
    const float fTheta = ArcTurnAt(s, GetLength(), m_fAngle);
    if (m_nKind == KIND_UP)
        return fTheta;
    return m_nKind == KIND_DOWN ? -fTheta : 0.0f;
}

void CCompactSorterCurve::DrawTrackAndArrow(bool bShowAll) const
{
    if (m_nShowMark2 || bShowAll)
        DrawArrow(m_fHeight + 0.01f);
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    ApplyColor(); // the state's colour over Color1 again after the red arrow
    const int n = static_cast<int>(m_fAngle * 0.2f);
    if ((!m_nShowMark1 && !bShowAll) || n <= 0)
        return;
    // n + 1 boxes along the arc, each tangent at a multiple of A / n: a first box from the start,
    // n - 1 boxes overlapping a little on the outside of the bend, a last box to the end, so that
    // both end faces meet the neighbouring sections square.
    const float l = GetLength() / (2.0f * static_cast<float>(n));
    const float k = m_fWidth * std::sin(std::numbers::pi_v<float> / static_cast<float>(n)) / 2.0f;
    const float fStep = m_fAngle / static_cast<float>(n);
    for (int i = 0; i <= n; ++i)
    {
        const bool bFirst = i == 0, bLast = i == n;
        const float fFrom = bFirst ? 0.0f : bLast ? -l : -(l + k / 2.0f);
        const float fAlong = bFirst ? k + l : bLast ? l : k + 2.0f * l;
        glPushMatrix();
        TurnAboutCentre(fStep * static_cast<float>(i));
        glTranslatef(fFrom, 0.0f, -m_fWidth / 2.0f);
        DrawCornerBox(fAlong, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
}

// ---- The vertical section ----

void CGLVerticalCompactSorter::GetTrackEnds(CVect3f& start, CVect3f& end)
{
    start = CVect3f(m_fHeight, 0.0f, 0.0f);
    end = CVect3f(0.0f, m_fLength, 0.0f);
}

// The slab stands on the frame's base, level: trays ride at their own height on its face, where a
// slab hung below the base would leave them floating a track height off it.
void CGLVerticalCompactSorter::DrawTrackBody(int bSolid) const
{
    glPushMatrix();
    glTranslatef(m_fLength / 2.0f, 0.0f, 0.0f);
    DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, bSolid);
    glPopMatrix();
}

void CGLVerticalCompactSorter::TurnTrackFrame() const
{
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f); // the transport axis points upwards
}

void CGLVerticalCompactSorter::DrawTrackAndArrow(bool bShowAll) const
{
    if (m_nShowMark1 || bShowAll)
        DrawTrackBody(1);
    if (m_nShowMark2 || bShowAll)
        DrawArrow(0.01f, 0.33333334f); // a third of the standing section
}
