#include "views/QoremuView.h"

#include "devices/cameras/GLCamera.h"
#include "document/DocumentClients.h"
#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFDrawing.h"
#include "dxf/DXFFloorDrawings.h"
#include "elements/ElementViewServices.h"
#include "elements/GLElement.h"
#include "geometry/GLFontCache.h"
#include "geometry/GLSolids.h"
#include "geometry/LocalMatrixCalculator.h"
#include "views/ViewPointTimeEditor.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/Safeguards.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Elevation and azimuth (degrees) of the six projections: front, rear, plan, bottom, left, right.
constexpr float kProjectionAngles[6][2] = {
    {0.0f, 0.0f}, {0.0f, 180.0f}, {90.0f, 0.0f}, {-90.0f, 0.0f}, {0.0f, -90.0f}, {0.0f, 90.0f},
};
// The same angles in radians, as the orthographic eye takes them.
constexpr double kProjectionRadians[6][2] = {
    {0.0, 0.0}, {0.0, kPi}, {kPi / 2, 0.0}, {-kPi / 2, 0.0}, {0.0, -kPi / 2}, {0.0, kPi / 2},
};
// Holders are followed at most this many steps: a damaged model with a cycle of holders must
// not hang the view.
constexpr int kMaxHolderDepth = 10000;
// Sub-pixel offsets (x, y in pixels) of the anti-aliasing passes.
constexpr int kJitterPasses = 8;
constexpr double kJitter[kJitterPasses][2] = {
    {-0.334818, 0.435331}, {0.286438, -0.393495},  {0.459462, 0.141540}, {-0.414498, -0.192829},
    {-0.183790, 0.082102}, {-0.079263, -0.317383}, {0.102254, 0.299133}, {0.164216, -0.054399},
};

// The element that draws this one: the top of its chain of parents and groups.
CGLElement* RootHolder(CGLElement* pElement)
{
    for (int n = 0; n < kMaxHolderDepth; ++n)
    {
        CGLElement* pUp = pElement->m_pParentDevice;
        if (pUp == nullptr && pElement->m_bAttached)
            pUp = pElement->GetAttachedTo();
        if (pUp == nullptr || pUp == pElement)
            break;
        pElement = pUp;
    }
    return pElement;
}

// The view as the common element drawing sees it.
class CViewElementServices : public CElementViewServices
{
public:
    explicit CViewElementServices(const CQoremuView& view) : m_View(view) {}

    // The overlay pass draws again what holds the cameras that did not capture their frame:
    // their children, not their shapes.
    bool IsCompletionPass() const override { return m_View.IsOverlayPass() != 0; }
    bool IsTranslucentPass() const override { return m_View.IsTranslucentPass() != 0; }
    bool IsShowingHiddenDevices() const override { return m_View.IsShowHiddenElements(); }
    unsigned GetLayerMask() const override { return m_View.GetLayerMask(); }
    CGLElement* GetCameraElement() const override { return m_View.GetLookCamera(); }
    bool GetProjectionForDistance(double dDistance, double& dFovy, double& dAspect,
                                  double& dFar) const override
    {
        double dNear = 0.0;
        m_View.GetProjectionForDistance(dDistance, dFovy, dNear, dFar, dAspect);
        return true;
    }
    float GetCameraAzimuth() const override { return m_View.GetAzimuth(); }
    float GetCameraElevation() const override { return m_View.GetElevation(); }
    void MeasureGLText(const std::string& strFace, int nStyle, const std::string& strText,
                       float* pAdvanceX, float* pAdvanceY) override
    {
        m_View.GetFontCache().MeasureText(strFace, nStyle, strText, pAdvanceX, pAdvanceY);
    }
    void DrawGLText(const std::string& strFace, const std::string& strText, float* pAdvanceX,
                    float* pAdvanceY, double dBoxWidth, int nAlignment) override
    {
        m_View.GetFontCache().DrawTextInBox(strFace, strText, pAdvanceX, pAdvanceY, dBoxWidth,
                                            nAlignment);
    }
    void DrawStyledGLText(const std::string& strFace, const std::string& strText, int nStyle,
                          float* pAdvanceX, float* pAdvanceY) override
    {
        m_View.GetFontCache().DrawStyledText(strFace, strText, nStyle, pAdvanceX, pAdvanceY);
    }
    bool IsFontFaceAvailable(const std::string& strFace) override
    {
        return m_View.GetFontCache().IsFaceKnown(strFace);
    }
    CGLFontCache* GetOutlineFonts() const override { return &m_View.GetFontCache(); }
    bool IsSmoothShading() const override { return m_View.GetShadeModel() != 0; }

private:
    const CQoremuView& m_View;
};

CElementViewServices* ResolveViewServices(CQoremuView* pView)
{
    return pView->GetElementServices();
}

// The floor drawings of each document that has views (user-interface thread only).
std::map<const CQoremuDoc*, std::weak_ptr<CDXFFloorDrawings>>& FloorDrawingsOfDocuments()
{
    static std::map<const CQoremuDoc*, std::weak_ptr<CDXFFloorDrawings>> map;
    return map;
}

std::shared_ptr<CDXFFloorDrawings> ShareFloorDrawings(CQoremuDoc* pDoc)
{
    if (pDoc == nullptr)
        return nullptr;
    std::weak_ptr<CDXFFloorDrawings>& weak = FloorDrawingsOfDocuments()[pDoc];
    std::shared_ptr<CDXFFloorDrawings> p = weak.lock();
    if (!p)
    {
        p = std::make_shared<CDXFFloorDrawings>();
        weak = p;
        pDoc->SetFloorDrawingLoader(p.get());
    }
    return p;
}
} // namespace

CQoremuView::CQoremuView(CQoremuDoc* pDoc)
    : m_pDoc(pDoc), m_pServices(std::make_unique<CViewElementServices>(*this)),
      m_pFloorDrawings(ShareFloorDrawings(pDoc))
{
    InstallElementViewServices();
}

void CQoremuView::InstallElementViewServices()
{
    SetElementViewServicesResolver(&ResolveViewServices);
}

CQoremuView::~CQoremuView()
{
    // The document must not keep a loader that goes with its last view.
    if (m_pFloorDrawings && m_pFloorDrawings.use_count() == 1 && m_pDoc != nullptr)
    {
        m_pDoc->SetFloorDrawingLoader(nullptr);
        FloorDrawingsOfDocuments().erase(m_pDoc);
    }
}

// ---- Formulas ----

double CQoremuView::VerticalFieldOfView(int nWidth)
{
    // 270 / 1152 = 0.234375: the field of view grows with the window's width.
    return (360.0 / kPi) * std::atan(nWidth * 270.0 / 1152.0 / 600.0);
}

SProjection CQoremuView::ProjectionForDistance(int nWidth, int nHeight, double dExtentX,
                                               double dExtentZ, double dDistance)
{
    SProjection proj;
    proj.m_dFovy = VerticalFieldOfView(nWidth);
    proj.m_dAspect = nHeight == 0 ? 1.0 : static_cast<double>(nWidth) / nHeight;
    proj.m_dFar = (dExtentX + dExtentZ) / 4.0 + dDistance + 100.0;
    proj.m_dNear = 0.15 * dDistance;
    return proj;
}

void CQoremuView::GetProjectionForDistance(double dDistance, double& dFovy, double& dNear,
                                           double& dFar, double& dAspect) const
{
    const SProjection proj = ProjectionForDistance(m_nWidth, m_nHeight, m_adFloorExtent[0],
                                                   m_adFloorExtent[1], dDistance);
    dFovy = proj.m_dFovy;
    dNear = proj.m_dNear;
    dFar = proj.m_dFar;
    dAspect = proj.m_dAspect;
}

void CQoremuView::EyeFromOrbit(const float afTarget[3], double dDistance, double dElevation,
                               double dAzimuth, double adEye[3], double adUp[3])
{
    const double a = dElevation * 2.0 * kPi / 360.0;
    const double b = dAzimuth * 2.0 * kPi / 360.0;
    adEye[0] = afTarget[0] + dDistance * std::sin(b) * std::cos(a);
    adEye[1] = afTarget[1] + dDistance * std::sin(a);
    adEye[2] = afTarget[2] + dDistance * std::cos(b) * std::cos(a);
    adUp[0] = -std::sin(a) * std::sin(b);
    adUp[1] = std::cos(a);
    adUp[2] = -std::sin(a) * std::cos(b);
}

bool CQoremuView::FitAllDistance(const std::vector<CGLElement*>& elements, double dAzimuth,
                                 double dFitAngle, float afTarget[3], double& dDistance)
{
    bool bAny = false;
    float fMinX = 0, fMaxX = 0, fMinY = 0, fMaxY = 0;
    for (CGLElement* pElement : elements)
    {
        // Held elements and parts stand at coordinates of their holder: only the top level counts.
        if (pElement == nullptr || pElement->m_bAttached || pElement->m_pParentDevice != nullptr)
            continue;
        const float x = pElement->GetLocalX(), y = pElement->m_fPositionY;
        if (!bAny)
        {
            fMinX = fMaxX = x;
            fMinY = fMaxY = y;
            bAny = true;
            continue;
        }
        fMinX = std::min(fMinX, x);
        fMaxX = std::max(fMaxX, x);
        fMinY = std::min(fMinY, y);
        fMaxY = std::max(fMaxY, y);
    }
    if (!bAny)
        return false;
    afTarget[0] = (fMinX + fMaxX) / 2.0f;
    afTarget[2] = (fMinY + fMaxY) / 2.0f;
    const double w = std::abs(static_cast<int>(fMaxX - fMinX));
    const double d = std::abs(static_cast<int>(fMaxY - fMinY));
    const double a = dAzimuth * kPi / 180.0;
    const double u = 2.0 * d * std::sin(a) + w * std::cos(a);
    const double v = 2.0 * w * std::sin(a) + d * std::cos(a);
    // The larger of the two extents: the smaller one would cut off a model wider than it is deep.
    dDistance =
        std::abs(static_cast<int>(std::max(u, v))) / std::tan(dFitAngle * kPi / 180.0) + 5.0;
    dDistance = std::max(dDistance, 5.0);
    return true;
}

// ---- Frames ----

bool CQoremuView::IsRunning() const
{
    return m_pDoc != nullptr && m_pDoc->IsRunning();
}

int CQoremuView::RenderScene(int /*nUnused*/)
{
    if (m_pDoc != nullptr && m_pDoc->IsClosing())
        return 0;
    EvaluateViewPoints();
    if (m_pWindow != nullptr)
        m_pWindow->RequestRedraw();
    else
        PaintFrame();
    return 1;
}

bool CQoremuView::NeedsFrame() const
{
    if (m_bChanged || m_bZoomRequest || m_bFocusRequest || (m_nEditMode & EDIT_PICK) != 0)
        return true;
    if (m_pDoc != nullptr && m_pDoc->GetCurrentFloor() != m_nDocFloorSeen)
        return true;
    // Motions that advance the eye once per frame; a recorded track takes a pose per frame.
    return m_nMotion != 0 || m_bFlyThrough || m_bSmoothMove || m_nPlayTrack != 0 || m_bRecordTrack;
}

bool CQoremuView::IsShowingGrid() const
{
    return m_pDoc != nullptr ? (m_pDoc->GetDisplayOptions() & 0x100) != 0 : m_bShowGrid;
}

bool CQoremuView::IsRedrawDeferred() const
{
    // While the run goes with its animation on, the next step draws the change.
    return IsRunning() && m_pDoc->GetAnimation() != 0;
}

void CQoremuView::Redraw()
{
    if (IsRedrawDeferred())
    {
        m_bChanged = true;
        return;
    }
    RenderScene(1);
}

void CQoremuView::OnSize(int nWidth, int nHeight)
{
    if (nHeight <= 0)
        return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_bChanged = true;
}

void CQoremuView::OnUpdate()
{
    if (m_pDoc == nullptr)
        return;
    // The eye the document stored (older files carry one; the others keep the record's own
    // start values): the target goes into the copy that the next frame takes.
    const float* pEye = m_pDoc->GetRecord().m_fOldSettings;
    m_fDistance = pEye[0];
    SetTargetCopy(pEye[1], pEye[2], pEye[3]);
    m_fElevation = pEye[4];
    m_fAzimuth = pEye[5];
    SetLights(m_pDoc->GetLightRecord());
    m_nLayerMask = m_pDoc->GetActiveLayers();
    m_nFloor = m_nDocFloorSeen = m_pDoc->GetCurrentFloor();
    m_bChanged = true;
}

void CQoremuView::InitializeContext()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, m_adModelView);
    GetFontCache().EnumerateFaces();
    m_bContextReady = true;
}

CGLFontCache& CQoremuView::GetFontCache() const
{
    if (m_pDoc != nullptr)
        return m_pDoc->GetFontCache();
    if (m_pOwnFontCache == nullptr)
        m_pOwnFontCache = std::make_unique<CGLFontCache>();
    return *m_pOwnFontCache;
}

std::string CQoremuView::BuildTitle(const std::string& strDocTitle) const
{
    static const char* const aszProjection[6] = {
        " : FRONT PROJECTION",  " : REAR PROJECTION", " : PLAN PROJECTION",
        " : BOTTOM PROJECTION", " : LEFT PROJECTION", " : RIGHT PROJECTION",
    };
    // Only a camera looked through is named: one whose pose the orbit merely took is not.
    auto* pCamera = dynamic_cast<CGLCamera*>(m_pLookCamera);
    const int nCamera = pCamera != nullptr ? pCamera->GetCameraNo() : 0;
    std::string strTitle = strDocTitle + " : VIEW[" + std::to_string(m_nViewNumber) +
                           "] : CAMERA[" + std::to_string(nCamera) + "]";
    strTitle += m_bOrthographic ? aszProjection[m_nProjection] : " : ISOMETRIC PROJECTION";
    return strTitle;
}

void CQoremuView::UpdateTitle()
{
    if (m_pWindow == nullptr)
        return;
    // The place is asked each time: closing another window of the model renumbers this one.
    if (const int nPlace = m_pWindow->GetViewNumber(); nPlace > 0)
        m_nViewNumber = nPlace;
    const std::string strDocTitle =
        m_pDoc != nullptr ? std::filesystem::path(m_pDoc->GetPathName()).filename().string()
                          : std::string();
    std::string strTitle = BuildTitle(strDocTitle);
    if (strTitle == m_strTitle)
        return;
    m_strTitle = std::move(strTitle);
    m_pWindow->SetTitle(m_strTitle);
}

void CQoremuView::PaintFrame()
{
    if (m_pDoc != nullptr && m_pDoc->IsClosing())
        return;
    UpdateTitle();
    if (!m_bContextReady)
        InitializeContext();
    m_bChanged = false;

    // Anti-aliasing draws eight jittered passes and shows their mean; a running simulation
    // switches it off for good (one pass per frame while it runs).
    if ((m_nEditMode & EDIT_ANTIALIAS) != 0 && IsRunning())
        m_nEditMode &= ~EDIT_ANTIALIAS;
    const int nPasses = (m_nEditMode & EDIT_ANTIALIAS) != 0 ? kJitterPasses : 1;
    if (nPasses > 1)
        m_Accumulator.Begin(m_nWidth, m_nHeight);

    // Two requests (zoom to a rectangle) end by starting the frame again; at most once each.
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt)
    {
        if (m_bSmoothMove)
            TakeSmoothMoveStep();
        const bool bOnFloor = TakeTargetFromCopy();
        // The floor is not written back as the document's shown floor: only a view state of an
        // old file asks for that, and it is read with the file, before any view draws.
        if (m_pDoc != nullptr && m_pDoc->GetCurrentFloor() != m_nDocFloorSeen)
            m_nFloor = m_nDocFloorSeen = m_pDoc->GetCurrentFloor();
        const float fOffset = bOnFloor ? -static_cast<float>(GetFloorHeight()) : 0.0f;

        auto* pCamera = dynamic_cast<CGLCamera*>(m_pLookCamera);
        bool bAgain = false;
        for (int nPass = 0; nPass < nPasses && !bAgain; ++nPass)
        {
            SetupProjection(nPass, nPasses, pCamera);
            if (nPass == 0)
            {
                // A played track and fly-through advance once for every pass, the continuous
                // motions in the first two; all of it is taken here, before the first pass, so
                // that every pass of an anti-aliased frame sees one eye and the mean stays sharp.
                for (int nStep = 0; nStep < nPasses; ++nStep)
                {
                    m_fDistance = std::max(m_fDistance, m_Nav.m_fMinDistance);
                    if (m_nPlayTrack != 0)
                        TakeTrackStep();
                    if (nStep < 2)
                        TakeNavigationStep();
                    ComputeEye(pCamera);
                }
                // The first pass's box and planes were built before the steps: built again for
                // the stepped eye, the passes stay alike.
                if (nPasses > 1)
                    SetupProjection(nPass, nPasses, pCamera);
                if (m_bZoomRequest)
                {
                    // Uses the matrices of the previous frame, then draws the frame again.
                    HandleZoomRectangle();
                    bAgain = true;
                    break;
                }
                if (m_bFocusRequest)
                {
                    HandleFocus();
                    bAgain = true;
                    break;
                }
            }

            SetupLights();
            const bool bPick = nPass == 0 && (m_nEditMode & EDIT_PICK) != 0;
            int nHits = 0;
            if (bPick)
            {
                PickPass(fOffset);
                nHits = glRenderMode(GL_RENDER);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            DrawFromEye(fOffset);
            if (bPick)
                ProcessHits(nHits);
            if (nPasses > 1)
                m_Accumulator.Add();
        }
        if (!bAgain)
            break;
    }
    if (nPasses > 1)
        m_Accumulator.Return();
    glFinish();
}

bool CQoremuView::TakeTargetFromCopy()
{
    std::copy(m_afTargetCopy, m_afTargetCopy + 3, m_afTarget);
    // The orbit eye looks at the view's floor; fly-through, a smooth move and a camera keep the
    // target's own height.
    const bool bOnFloor = !m_bFlyThrough && !m_bSmoothMove && m_pLookCamera == nullptr;
    if (bOnFloor)
        m_afTarget[1] = 0.0f;
    return bOnFloor;
}

void CQoremuView::SetupProjection(int nPass, int nPasses, CGLCamera* pCamera)
{
    const int nWidth = std::max(m_nWidth, 1), nHeight = std::max(m_nHeight, 1);
    glViewport(0, 0, nWidth, nHeight);
    PrepareStencil();
    m_dAspect = m_nHeight == 0 ? 1.0 : static_cast<double>(m_nWidth) / m_nHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double dFovy = VerticalFieldOfView(m_nWidth);
    m_fDistance = std::max(m_fDistance, m_Nav.m_fMinDistance);
    // Through a camera the far plane lies beyond the camera's own distance, not the orbit's.
    // The camera and its target need no drawing in eye space first: each builds its frame from
    // its chain of holders whenever it is asked, so the pose is current without one.
    double dDistance = m_fDistance;
    if (pCamera != nullptr)
    {
        float afEye[3], afTarget[3], afUp[3], fDistance = 0.0f;
        if (pCamera->GetViewVectors(afEye, afTarget, afUp, &fDistance) != 0)
            dDistance = fDistance;
    }
    m_dFar = (m_adFloorExtent[0] + m_adFloorExtent[1]) / 4.0 + dDistance + 100.0;
    m_dNear = std::max<double>(m_Nav.m_fNearFactor * m_fDistance + m_Nav.m_fNearOffset,
                               m_Nav.m_fMinNearClip);
    if (pCamera != nullptr)
        m_dNear = pCamera->GetNearClip();

    // The view volume: a box for the orthographic projections, a frustum otherwise; an
    // anti-aliasing pass shifts the frustum by its jitter, a fraction of a pixel (the box is
    // not shifted). The jittered frustum keeps the frame's own angle and planes: a fixed one
    // would change the picture's scale and cut off what lies beyond 100 m.
    const double dTop =
        (m_bOrthographic ? m_fDistance : m_dNear) * std::tan(dFovy / 2.0 * kPi / 180.0);
    const double dRight = dTop * m_dAspect;
    double dx = 0.0, dy = 0.0;
    if (nPasses > 1 && !m_bOrthographic)
    {
        dx = -kJitter[nPass][0] * 2.0 * dRight / nWidth;
        dy = -kJitter[nPass][1] * 2.0 * dTop / nHeight;
    }
    if (m_bOrthographic)
        glOrtho(-dRight + dx, dRight + dx, -dTop + dy, dTop + dy, m_dNear, m_dFar);
    else if (nPasses > 1)
        glFrustum(-dRight + dx, dRight + dx, -dTop + dy, dTop + dy, m_dNear, m_dFar);
    else
        gluPerspective(dFovy, m_dAspect, m_dNear, m_dFar);
    glMatrixMode(GL_MODELVIEW);
}

void CQoremuView::ComputeEye(CGLCamera* pCamera)
{
    if (m_bOrthographic)
    {
        m_fElevation = kProjectionAngles[m_nProjection][0];
        m_fAzimuth = kProjectionAngles[m_nProjection][1];
        m_afTarget[1] = (m_nProjection == PROJ_PLAN || m_nProjection == PROJ_BOTTOM)
                            ? 0.0f
                            : static_cast<float>(m_dOrthoHeight);
        const double a = kProjectionRadians[m_nProjection][0];
        const double b = kProjectionRadians[m_nProjection][1];
        m_adEye[0] = m_afTarget[0] + m_fDistance * std::sin(b) * std::cos(a);
        m_adEye[1] = m_afTarget[1] + m_fDistance * std::sin(a);
        m_adEye[2] = m_afTarget[2] + m_fDistance * std::cos(b) * std::cos(a);
        m_adUp[0] = -std::sin(a) * std::sin(b);
        m_adUp[1] = std::cos(a);
        m_adUp[2] = -std::sin(a) * std::cos(b);
    }
    else if (m_bFlyThrough)
    {
        const double a = m_fElevation * kPi / 180.0, b = m_fAzimuth * kPi / 180.0;
        const double d = m_fDistance;
        m_adUp[0] = -std::sin(a) * std::sin(b);
        m_adUp[1] = std::cos(a);
        m_adUp[2] = -std::sin(a) * std::cos(b);
        m_afTarget[0] += static_cast<float>(-d * std::cos(a) * std::sin(b) * 0.01);
        m_afTarget[2] += static_cast<float>(-d * std::cos(a) * std::cos(b) * 0.01);
        m_afTargetCopy[0] = m_afTarget[0];
        m_afTargetCopy[2] = m_afTarget[2];
        m_adEye[0] = m_afTarget[0] + d * std::cos(a) * std::sin(b);
        m_adEye[1] = m_afTarget[1] + d * std::sin(a);
        m_adEye[2] = m_afTarget[2] + d * std::cos(a) * std::cos(b);
    }
    else if (pCamera == nullptr)
        EyeFromOrbit(m_afTarget, m_fDistance, m_fElevation, m_fAzimuth, m_adEye, m_adUp);
    if (pCamera != nullptr)
    {
        // Through a camera, in every projection and in fly-through too, the eye, aim and up are
        // the camera's, and so are the angles: what turns to face the viewer reads them.
        // Leaving camera view gives back the orbit pose saved on entering it.
        float afEye[3], afUp[3], fDistance, fElevation, fAzimuth;
        pCamera->GetPose(afEye, m_afTarget, afUp, &fDistance, &fElevation, &fAzimuth);
        std::copy(afEye, afEye + 3, m_adEye);
        std::copy(afUp, afUp + 3, m_adUp);
        if (std::isfinite(fElevation) && std::isfinite(fAzimuth))
        {
            m_fElevation = fElevation;
            m_fAzimuth = fAzimuth;
        }
    }
}

void CQoremuView::SetupLights()
{
    glLoadIdentity();
    glPushMatrix();
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    const GLfloat afModelAmbient[4] = {0.6f, 0.6f, 0.6f, 0.6f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, afModelAmbient);
    glLightfv(GL_LIGHT0, GL_AMBIENT, m_afAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, m_afDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, m_afSpecular);
    const GLfloat afPosition[4] = {5.0f, 4.0f, 4.0f, 0.0f}; // fixed to the eye
    glLightfv(GL_LIGHT0, GL_POSITION, afPosition);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat afBack[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, afBack);
    glMaterialfv(GL_BACK, GL_SHININESS, afBack);
    glMaterialfv(GL_BACK, GL_SPECULAR, afBack);
    glPolygonMode(GL_BACK, GL_FILL);
    // Every view of a model clears to the model's background colour.
    const float* afClear = m_pDoc != nullptr ? m_pDoc->GetBackground() : m_afBackground;
    glClearColor(afClear[0], afClear[1], afClear[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_DITHER);
    glShadeModel(m_bSmoothShading ? GL_SMOOTH : GL_FLAT);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glPopMatrix();
}

void CQoremuView::DrawFromEye(float fOffset)
{
    gluLookAt(m_adEye[0], m_adEye[1], m_adEye[2], m_afTarget[0], m_afTarget[1], m_afTarget[2],
              m_adUp[0], m_adUp[1], m_adUp[2]);
    if (!m_bPickPass)
    {
        KeepEyeMatrices();
        if (m_bRecordTrack)
            RecordTrack();
    }
    DrawScene(fOffset);
}

void CQoremuView::KeepEyeMatrices()
{
    glGetDoublev(GL_MODELVIEW_MATRIX, m_adEyeModelView);
    glGetDoublev(GL_PROJECTION_MATRIX, m_adProjection);
    glGetIntegerv(GL_VIEWPORT, m_anViewport);
}

void CQoremuView::DrawScene(float fOffset)
{
    glPushMatrix();
    glTranslated(0.0, fOffset, 0.0);
    // Taken with the grid off too: the far plane follows the floor the view shows.
    TakeFloorFromDocument();
    if (IsShowingGrid())
        DrawGrid();
    DrawFloors();
    glGetDoublev(GL_MODELVIEW_MATRIX, m_adModelView);
    ComputeBillboard();

    if (m_pDoc != nullptr)
    {
        // Frame marks: the drawing marks the cameras that captured their frame in this frame.
        for (CGLElement* pCamera : m_pDoc->GetCameraArray())
        {
            if (pCamera == nullptr)
                continue;
            pCamera->m_bDrawnInFrame = false;
            if (auto* pClient = dynamic_cast<CCameraClient*>(pCamera))
                if (CGLElement* pTarget = pClient->GetTarget())
                    pTarget->m_bDrawnInFrame = false;
        }

        const bool bShowHidden = IsShowHiddenElements();
        // the frames-only switch: the elements' bodies show as outlines in both passes, the
        // floors, the grid and the overlay pass stay filled
        struct SOutlineDisplay
        {
            explicit SOutlineDisplay(bool bOn) { SetOutlineDisplay(bOn); }
            ~SOutlineDisplay() { SetOutlineDisplay(false); }
            SOutlineDisplay(const SOutlineDisplay&) = delete;
            SOutlineDisplay& operator=(const SOutlineDisplay&) = delete;
        } outline((m_nElementOptions & 0x80) != 0);
        m_TranslucentA.clear();
        m_TranslucentB.clear();
        for (CGLElement* pElement : m_pDoc->GetElements())
        {
            if (pElement == nullptr)
                continue;
            const unsigned nFlags = pElement->GetFlagWord(0);
            if ((nFlags & ELEMENT_FLAG_TRANSLUCENT) != 0)
                m_TranslucentA.push_back(pElement);
            if ((nFlags & ELEMENT_FLAG_14) != 0)
                m_TranslucentB.push_back(pElement);
            // Held and attached elements are drawn by what holds them.
            if (pElement->m_bAttached || pElement->m_pParentDevice != nullptr)
                continue;
            if ((pElement->GetLayer() & m_nLayerMask) == 0)
                continue;
            if (!bShowHidden && !pElement->IsVisible())
                continue;
            pElement->Draw(this);
        }
        if (!bShowHidden && (!m_TranslucentA.empty() || !m_TranslucentB.empty()))
            DrawTranslucentPass(m_TranslucentA, m_TranslucentB);
        SetOutlineDisplay(false);
        DrawOverlayPass();
    }
    glPopMatrix();
}

void CQoremuView::DrawTranslucentPass(const std::vector<CGLElement*>& listA,
                                      const std::vector<CGLElement*>& listB)
{
    const int nSolid = (m_nElementOptions & 0x80) != 0 ? 0 : 1;
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // left so until the next frame
    m_nTranslucentPass = 1;
    for (CGLElement* pElement : listB)
        if (pElement->IsVisible() && (pElement->GetLayer() & m_nLayerMask) != 0)
            pElement->DrawTranslucent(this, 0, nSolid);
    for (CGLElement* pElement : listA)
        if (pElement->IsVisible() && (pElement->GetLayer() & m_nLayerMask) != 0)
            pElement->Draw(this);
    for (CGLElement* pElement : listB)
        pElement->EndTranslucentPass();
    for (CGLElement* pElement : listA)
        pElement->EndTranslucentPass();
    // The matrices the normal pass kept are used up: an element its normal pass does not reach in
    // a later frame (its holder hidden) must not be drawn there at a stale place.
    for (const std::vector<CGLElement*>* pList : {&listB, &listA})
        for (CGLElement* pElement : *pList)
        {
            delete[] pElement->m_pDrawnMatrix;
            pElement->m_pDrawnMatrix = nullptr;
        }
    glDepthMask(GL_TRUE);
    m_nTranslucentPass = 0;
}

void CQoremuView::DrawOverlayPass()
{
    // Cameras and what they look at that did not capture their frame in this frame are drawn
    // again so that their frames are current (a camera view looks through them next).
    m_nOverlayPass = 1;
    for (CGLElement* pCamera : m_pDoc->GetCameraArray())
    {
        // Not the camera looked through: the view sees from inside it.
        if (pCamera == nullptr || pCamera == m_pLookCamera)
            continue;
        if (!pCamera->m_bDrawnInFrame)
            RootHolder(pCamera)->Draw(this);
        auto* pClient = dynamic_cast<CCameraClient*>(pCamera);
        CGLElement* pTarget = pClient != nullptr ? pClient->GetTarget() : nullptr;
        if (pTarget != nullptr && !pTarget->m_bDrawnInFrame)
            RootHolder(pTarget)->Draw(this);
    }
    m_nOverlayPass = 0;
}

void CQoremuView::TakeFloorFromDocument()
{
    if (m_pDoc == nullptr)
        return;
    if (const SFloorRecord* pFloor = m_pDoc->GetFloorRecord(m_nFloor))
    {
        m_adFloorExtent[0] = pFloor->m_dSizeX;
        m_adFloorExtent[1] = pFloor->m_dSizeZ;
        m_adFloorOrigin[0] = pFloor->m_dOffsetX;
        m_adFloorOrigin[1] = pFloor->m_dOffsetZ;
    }
    const SGridSettings& grid = m_pDoc->GetGrid();
    m_afGridColor[0] = grid.m_fColorR;
    m_afGridColor[1] = grid.m_fColorG;
    m_afGridColor[2] = grid.m_fColorB;
    m_dGridSpacing = grid.m_dSpacing;
}

void CQoremuView::DrawFloors()
{
    if (m_pDoc == nullptr)
        return;
    const int nFloors = m_pDoc->GetFloorCount();
    for (int i = 0; i < nFloors; ++i)
    {
        const SFloorRecord* pFloor = m_pDoc->GetFloorRecord(i);
        if (pFloor == nullptr || DrawFloorUnderlay(i) || pFloor->m_bPlate != 1)
            continue;
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glColor3f(pFloor->m_fPlateR, pFloor->m_fPlateG, pFloor->m_fPlateB);
        glPushMatrix();
        glTranslated(pFloor->m_dOffsetX, m_pDoc->GetFloorElevation(i) - 0.04, pFloor->m_dOffsetZ);
        DrawBox(pFloor->m_dSizeX, 0.05, pFloor->m_dSizeZ, 1);
        glPopMatrix();
        glPopAttrib();
    }
}

bool CQoremuView::DrawFloorUnderlay(int nFloor)
{
    const SFloorRecord* pFloor = m_pDoc->GetFloorRecord(nFloor);
    if (!m_pFloorDrawings || pFloor == nullptr || m_pDoc->GetFloorSetting(nFloor) == 0)
        return false;
    // A model opened with the underlay on: the view reads the drawing it is to show.
    m_pFloorDrawings->LoadIfNotTried(nFloor, pFloor->m_Drawing);
    CDXFDataEntry* pData = m_pFloorDrawings->GetDrawing(nFloor);
    if (pData == nullptr)
        return false;
    const std::vector<int>& aMasks = m_pDoc->GetUnderlayLayerMasks();
    const unsigned nMask = static_cast<std::size_t>(nFloor) < aMasks.size()
                               ? static_cast<unsigned>(aMasks[static_cast<std::size_t>(nFloor)])
                               : 255u;
    if ((nMask & GetLayerMask()) == 0)
        return true; // the drawing is there but on none of the view's layers
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE); // glyphs and fills are seen from above and below
    glPushMatrix();
    glTranslated(pFloor->m_dOffsetX, m_pDoc->GetFloorElevation(nFloor) - 0.04, pFloor->m_dOffsetZ);
    glTranslated(-pData->m_fOffsetX, -pData->m_fOffsetY, -pData->m_fOffsetZ);
    glScaled(0.001, 0.001, 0.001);
    // records without a colour of their own are white on a floor
    glColor3f(1.0f, 1.0f, 1.0f);
    pData->m_fDrawColour[0] = pData->m_fDrawColour[1] = pData->m_fDrawColour[2] = 1.0f;
    const bool bChanged = m_pFloorDrawings->TakeChanged(nFloor);
    if (bChanged || pData->m_nDisplayList == 0 || !glIsList(pData->m_nDisplayList))
        BuildDXFDisplayList(*pData, nullptr, &GetFontCache());
    const float f = pData->m_fFactor1;
    glScalef(f, f, f);
    glCallList(pData->m_nDisplayList);
    glPopMatrix();
    glPopAttrib();
    return true;
}

void CQoremuView::ComputeBillboard()
{
    // The same cofactor block, row by row, that a local matrix calculator keeps as its
    // reference inverse rotation, so both turn a point back through the camera alike.
    InverseRotation3x3(m_adModelView, m_adBillboard);
}

void CQoremuView::DrawGrid()
{
    const double s = m_dGridSpacing > 0.0 ? m_dGridSpacing : 1.0;
    auto HalfCount = [s](double dExtent)
    {
        // A damaged model (a tiny spacing, a huge or undefined floor) must not make the frame
        // draw without end: the grid has at most this many lines each way.
        constexpr double kMaxLines = 10000.0;
        const double dLines = dExtent / s;
        int n = dLines >= 0.0 ? static_cast<int>(std::min(dLines, kMaxLines)) : 0;
        if (n % 2 != 0)
            ++n;
        return n / 2;
    };
    const int nx = HalfCount(m_adFloorExtent[0]);
    const int nz = HalfCount(m_adFloorExtent[1]);
    const double dHeight = GetFloorHeight();

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    if (m_bOrthographic && (m_nProjection == PROJ_FRONT || m_nProjection == PROJ_REAR))
        glRotated(90.0, 1.0, 0.0, 0.0);
    else if (m_bOrthographic && (m_nProjection == PROJ_LEFT || m_nProjection == PROJ_RIGHT))
        glRotated(90.0, 0.0, 0.0, 1.0);
    glTranslated(m_adFloorOrigin[0], 0.0, m_adFloorOrigin[1]);
    auto SetLineColor = [this](int i)
    {
        if (i == 0)
            glColor3f(0.9f, 0.9f, 0.9f);
        else if (i % 5 == 0)
            glColor3f(0.5f, 0.5f, 0.5f);
        else
            glColor3fv(m_afGridColor);
    };
    glBegin(GL_LINES);
    for (int i = 0; i <= nx; ++i)
    {
        SetLineColor(i);
        for (const double x : {i * s, -i * s})
        {
            glVertex3d(x, dHeight, -nz * s);
            glVertex3d(x, dHeight, nz * s);
        }
    }
    for (int i = 0; i <= nz; ++i)
    {
        SetLineColor(i);
        for (const double z : {i * s, -i * s})
        {
            glVertex3d(-nx * s, dHeight, z);
            glVertex3d(nx * s, dHeight, z);
        }
    }
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

// ---- Services ----

bool CQoremuView::MakeCurrent()
{
    return m_pWindow != nullptr && m_pWindow->MakeCurrent();
}

bool CQoremuView::ReleaseCurrent()
{
    if (m_pWindow == nullptr)
        return false;
    m_pWindow->ReleaseCurrent();
    return true;
}

double CQoremuView::GetFloorHeight() const
{
    return m_pDoc != nullptr ? m_pDoc->GetFloorElevation(m_nFloor) : 0.0; // 0 outside the floors
}

bool CQoremuView::GetMouseFloorPoint(double& x, double& y) const
{
    const int mx = m_anMouse[0], my = m_anMouse[1]; // y counted from the top
    if (!m_bOrthographic)
    {
        // The eye's frame has the view's floor at height 0: the frame is drawn lowered by it.
        double p[3];
        if (!GroundPoint(mx, my, 0.0, p))
            return false;
        x = p[0];
        y = p[2];
        return true;
    }
    // A straight-on projection: the window's edges at the depth of the origin, stepped by
    // the world size of one pixel; the axis the projection looks along gives 0.
    double o[3], a[3], b[3];
    if (gluProject(0.0, 0.0, 0.0, m_adEyeModelView, m_adProjection, m_anViewport, &o[0], &o[1],
                   &o[2]) != GL_TRUE ||
        !Unproject(0.0, 0.0, o[2], a) || !Unproject(m_anViewport[2], m_anViewport[3], o[2], b))
        return false;
    const double w = PixelWorldSize();
    const double dElevation = m_fElevation * kPi / 180.0, dAzimuth = m_fAzimuth * kPi / 180.0;
    switch (m_nProjection)
    {
    case PROJ_PLAN:
    case PROJ_BOTTOM:
        x = a[0] + mx * w;
        y = b[2] + my * w * std::sin(dElevation);
        break;
    case PROJ_FRONT:
    case PROJ_REAR:
        x = a[0] + mx * w * std::cos(dAzimuth);
        y = 0.0;
        break;
    default:
        x = 0.0;
        y = a[2] + (m_nProjection == PROJ_LEFT ? mx : -mx) * w;
        break;
    }
    return true;
}

void CQoremuView::EnterFullScreen()
{
    if (m_pWindow != nullptr)
        m_pWindow->EnterFullScreen();
}

bool CQoremuView::IsFullScreen() const
{
    return m_pWindow != nullptr && m_pWindow->IsFullScreen();
}

void CQoremuView::OnSimulationReset()
{
    m_pLastApplied = nullptr; // the current viewpoint; the list position stays
    m_bChanged = true;
}

void CQoremuView::OnRunStateChanged(bool /*bRunning*/)
{
    m_pLastApplied = m_pLastBlendTo = nullptr;
    m_pHitObject = nullptr;
    m_bChanged = true; // the last state of a run drawn without animation shows once stopped
}

void CQoremuView::SetCurrentFloor(int nFloor)
{
    m_nFloor = nFloor;
    m_bChanged = true;
}

void CQoremuView::ForgetElement(CGLElement* pElement)
{
    if (pElement != nullptr)
        ForgetCamera(pElement);
    if (pElement != nullptr && pElement == m_pHitObject)
        m_pHitObject = nullptr;
    m_bChanged = true;
}

void CQoremuView::LookThroughCamera(CGLElement* pCamera)
{
    if (dynamic_cast<CGLCamera*>(pCamera) != nullptr)
    {
        SaveOrbitPose();
        EnterCameraMode(pCamera);
    }
    else
        LeaveCameraMode();
}

void CQoremuView::SetLights(const SLightRecord& light)
{
    std::copy(light.m_fAmbient, light.m_fAmbient + 3, m_afAmbient);
    std::copy(light.m_fDiffuse, light.m_fDiffuse + 3, m_afDiffuse);
    std::copy(light.m_fSpecular, light.m_fSpecular + 3, m_afSpecular);
    m_bSmoothShading = static_cast<int>(light.m_dValue);
    m_bChanged = true;
}

void CQoremuView::GetLights(SLightRecord& light) const
{
    std::copy(m_afAmbient, m_afAmbient + 3, light.m_fAmbient);
    std::copy(m_afDiffuse, m_afDiffuse + 3, light.m_fDiffuse);
    std::copy(m_afSpecular, m_afSpecular + 3, light.m_fSpecular);
    light.m_dValue = m_bSmoothShading;
}

void CQoremuView::SetTargetCopy(float x, float y, float z)
{
    m_afTargetCopy[0] = x;
    m_afTargetCopy[1] = y;
    m_afTargetCopy[2] = z;
}

void CQoremuView::SetBackground(float r, float g, float b)
{
    if (m_pDoc != nullptr)
        m_pDoc->SetBackground(r, g, b);
    m_afBackground[0] = r;
    m_afBackground[1] = g;
    m_afBackground[2] = b;
    m_bChanged = true;
}

void CQoremuView::GetRubberBand(int& x1, int& y1, int& x2, int& y2) const
{
    x1 = m_anLeftPress[0];
    y1 = m_anLeftPress[1];
    x2 = m_anMouse[0];
    y2 = m_anMouse[1];
}
