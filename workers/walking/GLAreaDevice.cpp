// The process area: its shape on the floor, the containment and admission tests, its record
// and its drawing.
#include "workers/walking/GLAreaDevice.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementUnits.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLAreaDevice, CGLElement, 1)

namespace
{
// Versions of the area's record.
enum : int
{
    AREA_V1 = 1,              // corners, process name, priority
    AREA_V2_NOT_PICKABLE = 2, // + not pickable
    AREA_V3_TRIANGLE = 3,     // + triangle angle
    AREA_V4_ADMISSION = 4,    // + admission count
    AREA_VERSION = AREA_V4_ADMISSION,
};

constexpr int kFormRectangle = 0, kFormCircle = 1, kFormTriangle = 2;
} // namespace

CGLAreaDevice::CGLAreaDevice()
{
    CGLAreaDevice::InitializeElement();
}

CGLAreaDevice::~CGLAreaDevice()
{
    m_WorkList.clear(); // the workers are not the area's
}

void CGLAreaDevice::DeleteHeldObjects()
{
    // The workers of its list are not the area's: a deleted area leaves them in the model and
    // keeps the list for its undo; whatever else it holds goes with it, as with any element.
    CElementList aWorkers;
    aWorkers.swap(m_WorkList);
    CGLElement::DeleteHeldObjects();
    m_WorkList.swap(aWorkers);
}

void CGLAreaDevice::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 4.0f;
    m_fWidth = 2.0f;
    m_fHeight = 0.05f;
    SetColor1(0.7f, 0.4f, 0.4f);
    m_nPriority = 0;
    m_fTriangleAngle = 90.0f;
    m_bNotPickable = 0;
    m_nAdmissionCount = 0;
    m_nVersion = AREA_VERSION;
    m_bCornersValid = false;
}

int CGLAreaDevice::ResetForRun()
{
    m_WorkList.clear();
    return CGLElement::ResetForRun();
}

void CGLAreaDevice::TriangleOrigin(double& cx, double& cy) const
{
    const double t = m_fTriangleAngle * std::numbers::pi / 180.0;
    cx = -(m_fWidth * std::cos(t) + m_fLength) / 3.0;
    cy = -m_fWidth * std::sin(t) / 3.0;
}

namespace
{
std::array<float, 6> FramePlacement(const CGLElement* p)
{
    return {p->GetPositionX(), p->GetPositionY(), p->GetPositionZ(),
            p->GetRotationX(), p->GetRotationY(), p->GetRotationZ()};
}
} // namespace

bool CGLAreaDevice::PlacementChanged() const
{
    const std::array<float, 9> a{GetLocalX(),  m_fPositionY, m_fPositionZ,
                                 m_fRotationX, m_fRotationY, m_fRotationZ,
                                 m_fLength,    m_fWidth,     m_fTriangleAngle + m_nForm * 1000.0f};
    if (!m_bCornersValid || a != m_afCornerPlacement)
        return true;
    const CGLElement* p = GetFrameHolder();
    for (const SFramePlacement& e : m_aFramePlacements)
    {
        if (e.pElement != p)
            return true;
        if (p == nullptr)
            return false;
        if (e.afPlacement != FramePlacement(p))
            return true;
        p = p->GetFrameHolder();
    }
    return true; // deeper than the entries kept
}

void CGLAreaDevice::UpdateCorners()
{
    // From the frames the area is drawn in (its own placement and those of a group holding it):
    // the corners are world points, where the workers stand, and a headless run finds the same.
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    CMatrixStack stack;
    stack.LoadMatrix(adFrame);
    auto toWorld = [&stack](double lx, double ly, double& wx, double& wy)
    {
        double h = 0.0;
        stack.TransformPoint(lx, 0.0, ly, wx, h, wy);
    };
    toWorld(0.0, 0.0, m_dCentreX, m_dCentreY);
    if (m_nForm == kFormRectangle)
    {
        toWorld(m_fLength / 2.0, m_fWidth / 2.0, m_adCornerX[0], m_adCornerY[0]);
        toWorld(m_fLength / 2.0, -m_fWidth / 2.0, m_adCornerX[1], m_adCornerY[1]);
        m_adCornerX[2] = 2.0 * m_dCentreX - m_adCornerX[1];
        m_adCornerY[2] = 2.0 * m_dCentreY - m_adCornerY[1];
        m_adCornerX[3] = 2.0 * m_dCentreX - m_adCornerX[0];
        m_adCornerY[3] = 2.0 * m_dCentreY - m_adCornerY[0];
    }
    else if (m_nForm == kFormTriangle)
    {
        const double t = m_fTriangleAngle * std::numbers::pi / 180.0;
        double cx = 0.0, cy = 0.0;
        TriangleOrigin(cx, cy);
        toWorld(cx, cy, m_adCornerX[0], m_adCornerY[0]);
        toWorld(cx + m_fLength, cy, m_adCornerX[1], m_adCornerY[1]);
        toWorld(cx + m_fWidth * std::cos(t), cy + m_fWidth * std::sin(t), m_adCornerX[2],
                m_adCornerY[2]);
    }
    m_afCornerPlacement = {GetLocalX(),  m_fPositionY, m_fPositionZ,
                           m_fRotationX, m_fRotationY, m_fRotationZ,
                           m_fLength,    m_fWidth,     m_fTriangleAngle + m_nForm * 1000.0f};
    const CGLElement* p = GetFrameHolder();
    for (SFramePlacement& e : m_aFramePlacements)
    {
        e.pElement = p;
        e.afPlacement = p != nullptr ? FramePlacement(p) : std::array<float, 6>{};
        if (p != nullptr)
            p = p->GetFrameHolder();
    }
    m_bCornersValid = true;
}

int CGLAreaDevice::IsPointInside(CGLElement* /*pWorker*/, float fx, float fy)
{
    if (m_nForm != kFormRectangle && m_nForm != kFormCircle && m_nForm != kFormTriangle)
        return 0;
    if (PlacementChanged())
        UpdateCorners();
    const double x = fx, y = fy;
    if (m_nForm == kFormCircle)
    {
        const double dx = x - m_dCentreX, dy = y - m_dCentreY;
        return static_cast<double>(m_fLength) * m_fLength >= dx * dx + dy * dy ? 1 : 0;
    }
    const auto& cx = m_adCornerX;
    const auto& cy = m_adCornerY;
    if (IsPointInTriangle(x, y, cx[0], cy[0], cx[1], cy[1], cx[2], cy[2]))
        return 1;
    return m_nForm == kFormRectangle &&
                   IsPointInTriangle(x, y, cx[3], cy[3], cx[1], cy[1], cx[2], cy[2])
               ? 1
               : 0;
}

bool CGLAreaDevice::IsOutsideAdmission(CGLElement* pWorker)
{
    if (pWorker == nullptr)
        return true;
    const std::size_t n = static_cast<std::size_t>(std::max(m_nAdmissionCount, 0));
    const std::size_t nEnd = std::min(n, m_WorkList.size());
    for (std::size_t i = 0; i < nEnd; ++i)
        if (m_WorkList[i] == pWorker)
            return false;
    return true;
}

void CGLAreaDevice::ShowContextMenu()
{
    TrackElementMenu(2, 455, nullptr);
}

float CGLAreaDevice::GetDimensionOffset(int nKind, int bUpper)
{
    if ((nKind >= 1 && nKind <= 3) || nKind == 10)
    {
        if (!bUpper)
            return 0.05f;
        return nKind == 10 ? 179.9f : 100.0f;
    }
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGLAreaDevice::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind != 10)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (bWrite == 1)
    {
        m_fTriangleAngle = fValue;
        return 0.0f;
    }
    return m_fTriangleAngle;
}

void CGLAreaDevice::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int v = ar.SerializeVersion(m_nVersion, "CGLAreaDevice");
    for (std::size_t i = 0; i < 4; ++i)
    {
        ar.Field(m_adCornerX[i]);
        ar.Field(m_adCornerY[i]);
    }
    ar.Field(m_strProcessName);
    ar.Field(m_nPriority);
    if (v >= AREA_V2_NOT_PICKABLE)
        ar.Field(m_bNotPickable);
    if (v >= AREA_V3_TRIANGLE)
        ar.Field(m_fTriangleAngle);
    if (v >= AREA_V4_ADMISSION)
        ar.Field(m_nAdmissionCount);
    if (ar.IsLoading())
    {
        if (!std::isfinite(m_fTriangleAngle))
            throw CArchiveException(CArchiveException::generic,
                                    "area: the triangle angle is not a number");
        m_nVersion = AREA_VERSION;
        m_bCornersValid = false; // computed again from the placement read
    }
}

void CGLAreaDevice::Draw(CQoremuView* pView) const
{
    // Whether a hidden area shows is its caller's (the view's or the group's show-hidden
    // option), as for other elements: the area draws whenever it is asked to.
    if (m_nForm != kFormRectangle && m_nForm != kFormCircle && m_nForm != kFormTriangle)
        return;
    const int nSolid = m_bNotPickable ? 0 : 1;
    // The corners are not computed here: drawing only reads the model, and the containment test
    // brings them up to date from the placement whenever it has changed.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, nSolid, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        if (m_nForm == kFormRectangle)
        {
            glTranslatef(0.0f, m_fHeight / 2.0f, 0.0f);
            DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, nSolid);
        }
        else if (m_nForm == kFormCircle)
            DrawTube(m_fLength, m_fHeight, 24, nSolid);
        else
        {
            // The library's triangular prism from the corner rule's origin: the sides Length
            // along x and Width at the angle, drawn with the pick argument as the other forms.
            double cx = 0.0, cy = 0.0;
            TriangleOrigin(cx, cy);
            glTranslated(cx, 0.0, cy);
            DrawTriangularPrism(m_fLength, m_fWidth, m_fTriangleAngle, m_fHeight, nSolid);
        }
    }
    glPopMatrix();
}
