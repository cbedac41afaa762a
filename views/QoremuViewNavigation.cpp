// Eye navigation of the model view: projections, mouse, keys, continuous motions, fit-all,
// zoom to a rectangle, the view's viewpoints and the recorded track.
#include "devices/cameras/GLCamera.h"
#include "devices/vehicles/GLAnchorPoint.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/GL3DDimension.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "views/QoremuView.h"
#include "views/ViewPointTimeEditor.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Safeguards.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

constexpr float kProjectionAngles[6][2] = {
    {0.0f, 0.0f}, {0.0f, 180.0f}, {90.0f, 0.0f}, {-90.0f, 0.0f}, {0.0f, -90.0f}, {0.0f, 90.0f},
};

// Projection commands in the order of the projection kinds.
constexpr unsigned kProjectionCommands[6] = {33294, 33295, 33296, 33298, 33300, 33299};

// The navigation parameters that are lengths (metres in the view, display unit in the dialog).
constexpr float SNavigationParameters::*kNavigationLengths[] = {
    &SNavigationParameters::m_fMinDistance,
    &SNavigationParameters::m_fMinNearClip,
    &SNavigationParameters::m_fNearOffset,
};

// Commands that would move the orbit eye, refused while the view looks through a camera: the
// orthographic toggle, fit all, fly-through, smooth move, track recording and playing, and the
// eight continuous motions.
constexpr unsigned kOrbitOnlyCommands[] = {32878, 32886, 32901, 32931, 32892, 32893, 32894, 32913,
                                           32914, 32915, 32916, 32922, 32923, 32919, 32921};

bool IsOrbitOnlyCommand(unsigned nId)
{
    return std::find(std::begin(kOrbitOnlyCommands), std::end(kOrbitOnlyCommands), nId) !=
           std::end(kOrbitOnlyCommands);
}

// Moves v towards fGoal by fStep; true when it has arrived.
bool StepTowards(float& v, float fGoal, float fStep)
{
    if (std::fabs(fGoal - v) <= fStep)
    {
        v = fGoal;
        return true;
    }
    v += fGoal > v ? fStep : -fStep;
    return false;
}
} // namespace

// ---- Commands ----

bool CQoremuView::OnCommand(unsigned nId)
{
    if (const int nKind = DimensionValueKindOfCommand(nId); nKind != 0)
    {
        // The value-kind menu of a dimension: the one selected dimension measures that kind;
        // with more elements selected nothing changes.
        CGLElement* pSelected = m_pDoc != nullptr && m_pDoc->CountSelectedElements() == 1
                                    ? m_pDoc->GetSelectedElement()
                                    : nullptr;
        if (auto* pDimension = dynamic_cast<CGL3DDimension*>(pSelected))
        {
            // The kind, the form, the turn and the value shown are saved with the model.
            pDimension->SetValueKind(nKind);
            m_pDoc->SetModifiedFlag(true);
        }
        Redraw();
        return true;
    }
    if (OnEditCommand(nId) || OnCameraCommand(nId))
        return true;
    for (int nKind = 0; nKind < 6; ++nKind)
    {
        if (kProjectionCommands[nKind] == nId)
        {
            SetProjection(nKind);
            return true;
        }
    }
    if (m_pLookCamera != nullptr && IsOrbitOnlyCommand(nId))
        return true;
    switch (nId)
    {
    case 32804:
        // The grid is the document's display option: every view of the model shows it or not.
        if (m_pDoc != nullptr)
            m_pDoc->SetDisplayOptions(m_pDoc->GetDisplayOptions() ^ 0x100);
        else
            m_bShowGrid = !m_bShowGrid;
        break;
    case 32878:
        ToggleOrthographic();
        return true;
    case 32779:
        CenterOnOrigin();
        break;
    case 32886:
        FitAll();
        return true;
    case 32829:
        m_bZoomRectOption = !m_bZoomRectOption;
        if (m_bZoomRectOption)
            m_nEditMode |= EDIT_RECTANGLE;
        else
            m_nEditMode &= ~EDIT_RECTANGLE;
        break;
    case 32913:
        ToggleMotion(MOTION_AZIMUTH_DOWN, MOTION_AZIMUTH_UP);
        break;
    case 32914:
        ToggleMotion(MOTION_AZIMUTH_UP, MOTION_AZIMUTH_DOWN);
        break;
    case 32915:
        ToggleMotion(MOTION_PLUS_X, MOTION_MINUS_X);
        break;
    case 32916:
        ToggleMotion(MOTION_MINUS_X, MOTION_PLUS_X);
        break;
    case 32922:
        ToggleMotion(MOTION_PLUS_Z, MOTION_MINUS_Z);
        break;
    case 32923:
        ToggleMotion(MOTION_MINUS_Z, MOTION_PLUS_Z);
        break;
    case 32919:
        ToggleMotion(MOTION_ZOOM_IN, MOTION_ZOOM_OUT);
        break;
    case 32921:
        ToggleMotion(MOTION_ZOOM_OUT, MOTION_ZOOM_IN);
        break;
    case 32901:
        m_bFlyThrough = !m_bFlyThrough;
        break;
    case 32890:
        NextViewPoint();
        break;
    case 32891:
        PreviousViewPoint();
        break;
    case 32931:
        m_bSmoothOption = !m_bSmoothOption;
        break;
    case 32892:
        if (m_nPlayTrack != 0)
            return true;
        m_bRecordTrack = !m_bRecordTrack;
        break;
    case 32894:
        PlayTrack(true);
        break;
    case 32893:
        PlayTrack(false);
        break;
    case 32895:
        m_ViewPoints.clear();
        m_nViewPoint = -1;
        m_pLastApplied = m_pLastBlendTo = nullptr;
        break;
    case 32889:
        AddViewPointNow();
        break;
    case 32903:
        ToggleCameraView();
        break;
    case 33273:
        ToggleAutoViewPoint();
        break;
    case 32936:
        // Greyed out while the model runs, whose frames are drawn in one pass: sent all the same
        // it would be left on for the stopped model without the user's choice.
        if (IsRunning())
            return true;
        m_nEditMode ^= EDIT_ANTIALIAS;
        break;
    case 33271:
        if (m_pTimeEditor == nullptr)
            m_pTimeEditor = std::make_unique<CViewPointTimeEditor>();
        m_pTimeEditor->Fill(this, m_pDoc != nullptr ? m_pDoc->GetStartDate() : CDateTime());
        if (m_pWindow != nullptr)
            m_pWindow->ShowViewPointEditor(*m_pTimeEditor);
        return true;
    case 33270:
        ToggleStereo();
        break; // drawn again at once, as after F5: else the menu's toggle shows only later
    case 33825:
        NextCamera();
        return true;
    case 33301:
        m_Track.clear();
        m_nTrackPos = -1;
        m_nPlayTrack = 0;
        break;
    case 32911:
    {
        if (m_pWindow == nullptr)
            return true;
        // The three lengths show in the document's display unit and come back in it.
        const std::string strUnit = m_pDoc != nullptr ? m_pDoc->GetUnitName() : "m";
        const SNavigationParameters before = m_Nav;
        for (;;)
        {
            SNavigationParameters edited = m_Nav;
            if (m_pDoc != nullptr)
                for (float SNavigationParameters::*pLength : kNavigationLengths)
                    edited.*pLength = static_cast<float>(m_pDoc->ToDisplayUnits(edited.*pLength));
            if (!m_pWindow->EditNavigation(edited, strUnit))
                break;
            if (m_pDoc != nullptr)
                for (float SNavigationParameters::*pLength : kNavigationLengths)
                    edited.*pLength = static_cast<float>(m_pDoc->FromDisplayUnits(edited.*pLength));
            bool bRefused = false;
            m_Nav = edited;
            if (m_Nav.m_fMinDistance < 0.1f)
            {
                ShowMessageBox(12268);
                m_Nav.m_fMinDistance = before.m_fMinDistance;
                bRefused = true;
            }
            if (m_Nav.m_fMinNearClip < 0.1f)
            {
                ShowMessageBox(12266);
                m_Nav.m_fMinNearClip = before.m_fMinNearClip;
                bRefused = true;
            }
            if (!bRefused)
                break;
        }
        break;
    }
    default:
        return false;
    }
    Redraw();
    return true;
}

SCommandState CQoremuView::GetCommandState(unsigned nId) const
{
    SCommandState state;
    state.m_bHandled = true;
    if (GetEditCommandState(nId, state) || GetCameraCommandState(nId, state))
        return state;
    for (int nKind = 0; nKind < 6; ++nKind)
    {
        if (kProjectionCommands[nKind] == nId)
        {
            state.m_nCheck = m_nProjection == nKind ? 1 : 0;
            return state;
        }
    }
    const auto Check = [&state](bool b) { state.m_nCheck = b ? 1 : 0; };
    const int nCount = static_cast<int>(m_ViewPoints.size());
    // Smooth move and track recording are only ignored through a camera; the rest is disabled.
    const bool bCameraView = m_pLookCamera != nullptr;
    if (bCameraView && IsOrbitOnlyCommand(nId) && nId != 32931 && nId != 32892)
        state.m_bEnabled = false;
    switch (nId)
    {
    case 32804:
        Check(IsShowingGrid());
        break;
    case 32878:
        Check(m_bOrthographic);
        break;
    case 32779:
    case 32886:
    case 32911:
        break;
    case 32829:
        Check(m_bZoomRectOption);
        break;
    case 32913:
        Check((m_nMotion & MOTION_AZIMUTH_DOWN) != 0);
        break;
    case 32914:
        Check((m_nMotion & MOTION_AZIMUTH_UP) != 0);
        break;
    case 32915:
        Check((m_nMotion & MOTION_PLUS_X) != 0);
        break;
    case 32916:
        Check((m_nMotion & MOTION_MINUS_X) != 0);
        break;
    case 32922:
        Check((m_nMotion & MOTION_PLUS_Z) != 0);
        break;
    case 32923:
        Check((m_nMotion & MOTION_MINUS_Z) != 0);
        break;
    case 32919:
        Check((m_nMotion & MOTION_ZOOM_IN) != 0);
        break;
    case 32921:
        Check((m_nMotion & MOTION_ZOOM_OUT) != 0);
        break;
    case 32901:
        Check(m_bFlyThrough);
        break;
    case 32931:
        Check(m_bSmoothOption);
        break;
    case 32890:
        state.m_bEnabled = (nCount > 0 && m_nViewPoint != 0) || nCount == 1;
        break;
    case 32891:
        state.m_bEnabled = m_nViewPoint >= 0 && nCount > 1 && m_nViewPoint != nCount - 1;
        break;
    case 32892:
        state.m_bEnabled = m_nPlayTrack == 0;
        Check(m_bRecordTrack);
        break;
    case 32893:
    case 32894:
        state.m_bEnabled = !m_Track.empty() && !m_bRecordTrack && !bCameraView;
        Check(m_nPlayTrack == (nId == 32894 ? 1 : -1));
        break;
    case 32895:
        state.m_bEnabled = !m_ViewPoints.empty();
        break;
    case 32889:
        break;
    case 32903:
        Check(m_pLookCamera != nullptr);
        break;
    case 33273:
        Check(m_bAutoViewPoint);
        break;
    case 33271:
        break;
    case 32936:
        state.m_bEnabled = !IsRunning();
        Check(state.m_bEnabled && (m_nEditMode & EDIT_ANTIALIAS) != 0);
        break;
    case 33270:
        UpdateStereoCommand(state);
        break;
    case 33825:
        state.m_bEnabled = m_nSwitchPriority >= 0;
        break;
    case 33301:
        state.m_bEnabled = !m_Track.empty();
        break;
    default:
        state.m_bHandled = HasGroupCommandHandler(nId);
        break;
    }
    return state;
}

bool CQoremuView::HasGroupCommandHandler(unsigned nId) const
{
    // The handlers are only looked for here, never run: the view is not changed.
    auto& view = const_cast<CQoremuView&>(*this);
    return DimensionValueKindOfCommand(nId) != 0 || view.FindCameraCommand(nId) ||
           view.FindConnectCommand(nId) || view.FindElementCommand(nId);
}

void CQoremuView::ToggleMotion(int nFlag, int nOpposite)
{
    m_nMotion ^= nFlag;
    m_nMotion &= ~nOpposite;
}

void CQoremuView::SetProjection(int nKind)
{
    if (nKind < 0 || nKind > 5)
        return;
    m_nProjection = nKind;
    if (!m_bOrthographic)
    {
        m_fElevation = kProjectionAngles[nKind][0];
        m_fAzimuth = kProjectionAngles[nKind][1];
    }
    Redraw();
}

void CQoremuView::ToggleOrthographic()
{
    m_bOrthographic = !m_bOrthographic;
    if (m_bOrthographic)
        Redraw();
    else
        SetProjection(m_nProjection); // now in perspective: takes the kind's angles
}

void CQoremuView::CenterOnOrigin()
{
    SetTargetCopy(0.0f, 0.0f, 0.0f);
    m_fElevation = 90.0f;
    m_fAzimuth = 0.0f;
    m_fDistance = 25.0f;
}

void CQoremuView::FitAll()
{
    if (m_pDoc == nullptr)
        return;
    double dDistance = 0.0;
    float afTarget[3] = {m_afTargetCopy[0], m_afTargetCopy[1], m_afTargetCopy[2]};
    if (!FitAllDistance(m_pDoc->GetElements(), m_fAzimuth, m_dFitAngle, afTarget, dDistance))
        return;
    std::copy(afTarget, afTarget + 3, m_afTargetCopy);
    m_fDistance = static_cast<float>(dDistance);
    Redraw();
}

// ---- Steps taken once per frame ----

void CQoremuView::TakeNavigationStep()
{
    if (m_nMotion == 0)
        return;
    if (m_nMotion & MOTION_PLUS_X)
        m_afTarget[0] += m_Nav.m_fStepX;
    if (m_nMotion & MOTION_MINUS_X)
        m_afTarget[0] -= m_Nav.m_fStepX;
    if (m_nMotion & MOTION_PLUS_Z)
        m_afTarget[2] += m_Nav.m_fStepZ;
    if (m_nMotion & MOTION_MINUS_Z)
        m_afTarget[2] -= m_Nav.m_fStepZ;
    if (m_nMotion & MOTION_AZIMUTH_UP)
        m_fAzimuth += m_Nav.m_fAngleStep;
    if (m_nMotion & MOTION_AZIMUTH_DOWN)
        m_fAzimuth -= m_Nav.m_fAngleStep;
    if (m_nMotion & MOTION_ZOOM_IN)
        m_fDistance *= m_Nav.m_fZoomFactor;
    if (m_nMotion & MOTION_ZOOM_OUT)
        m_fDistance /= m_Nav.m_fZoomFactor;
    m_afTargetCopy[0] = m_afTarget[0];
    m_afTargetCopy[2] = m_afTarget[2];
}

void CQoremuView::TakeSmoothMoveStep()
{
    bool bDone = StepTowards(m_afTargetCopy[0], m_SmoothGoal.m_afTarget[0], m_Nav.m_fStepX);
    bDone = StepTowards(m_afTargetCopy[1], m_SmoothGoal.m_afTarget[1], 0.1f) && bDone;
    bDone = StepTowards(m_afTargetCopy[2], m_SmoothGoal.m_afTarget[2], m_Nav.m_fStepZ) && bDone;
    bDone = StepTowards(m_fAzimuth, m_SmoothGoal.m_fAzimuth, m_Nav.m_fAngleStep) && bDone;
    bDone = StepTowards(m_fElevation, m_SmoothGoal.m_fElevation, m_Nav.m_fAngleStep) && bDone;
    const float fGoal = m_SmoothGoal.m_fDistance, fZoom = m_Nav.m_fZoomFactor;
    if (m_fDistance >= fGoal / fZoom)
        m_fDistance *= fZoom;
    else if (m_fDistance <= fGoal * fZoom)
        m_fDistance /= fZoom;
    else
    {
        m_fDistance = fGoal;
        if (bDone)
            m_bSmoothMove = false;
    }
}

SEyePose CQoremuView::CurrentPose() const
{
    SEyePose pose;
    pose.m_fDistance = m_fDistance;
    std::copy(m_afTarget, m_afTarget + 3, pose.m_afTarget);
    pose.m_fElevation = m_fElevation;
    pose.m_fAzimuth = m_fAzimuth;
    return pose;
}

SEyePose CQoremuView::EyePoseOf(const CViewPoint& point)
{
    SEyePose pose;
    pose.m_fDistance = point.m_fDistance;
    pose.m_afTarget[0] = point.m_fTargetX;
    pose.m_afTarget[1] = point.m_fTargetY;
    pose.m_afTarget[2] = point.m_fTargetZ;
    pose.m_fElevation = point.m_fElevation;
    pose.m_fAzimuth = point.m_fAzimuth;
    pose.m_pCamera = point.m_pCamera;
    return pose;
}

void CQoremuView::ApplyPose(const SEyePose& pose)
{
    m_fDistance = pose.m_fDistance;
    std::copy(pose.m_afTarget, pose.m_afTarget + 3, m_afTargetCopy);
    m_fElevation = pose.m_fElevation;
    m_fAzimuth = pose.m_fAzimuth;
}

void CQoremuView::RecordTrack()
{
    CViewPoint& point = m_Track.emplace_front();
    PutPose(point, CurrentPose());
    point.m_pCamera = m_pLookCamera;
    if (m_nTrackPos >= 0)
        ++m_nTrackPos;
}

void CQoremuView::PlayTrack(bool bForward)
{
    if (m_Track.empty() || m_bRecordTrack)
        return;
    const int nDirection = bForward ? 1 : -1;
    if (m_nPlayTrack == -nDirection && m_nTrackPos >= 0)
    {
        m_nPlayTrack = nDirection; // reverses from where it is
        return;
    }
    m_nPlayTrack = nDirection;
    // Forward starts at the oldest entry, backward at the newest.
    m_nTrackPos = bForward ? static_cast<int>(m_Track.size()) - 1 : 0;
}

void CQoremuView::TakeTrackStep()
{
    const int nLast = static_cast<int>(m_Track.size()) - 1;
    if (nLast < 0)
    {
        m_nPlayTrack = 0;
        return;
    }
    // Forward goes towards the head (newer entries), backward towards the tail.
    const int nStep = m_nPlayTrack > 0 ? -1 : 1;
    const int nEnd = m_nPlayTrack > 0 ? 0 : nLast;
    // The target is taken at once as well, as the frame takes it: the frame shows the whole
    // pose of the entry, and the last one is drawn by no later frame.
    int nPos = m_nTrackPos + nStep;
    if (nPos < 0 || nPos > nLast)
    {
        m_nTrackPos = nEnd;
        ApplyPose(EyePoseOf(m_Track[static_cast<std::size_t>(m_nTrackPos)]));
        TakeTargetFromCopy();
        m_nPlayTrack = 0;
        return;
    }
    ApplyPose(EyePoseOf(m_Track[static_cast<std::size_t>(nPos)]));
    TakeTargetFromCopy();
    nPos += nStep;
    if (nPos < 0 || nPos > nLast)
    {
        m_nTrackPos = nEnd;
        m_nPlayTrack = 0;
        return;
    }
    m_nTrackPos = nPos;
}

void CQoremuView::NextViewPoint()
{
    if (m_ViewPoints.empty())
        return;
    if (m_nViewPoint < 0)
        m_nViewPoint = static_cast<int>(m_ViewPoints.size()) - 1;
    else if (m_nViewPoint > 0)
        --m_nViewPoint;
    if (m_bSmoothOption)
    {
        m_SmoothGoal = EyePoseOf(m_ViewPoints[m_nViewPoint]);
        m_bSmoothMove = true;
    }
    else
        ApplyPose(EyePoseOf(m_ViewPoints[m_nViewPoint]));
}

void CQoremuView::PreviousViewPoint()
{
    if (m_ViewPoints.empty())
        return;
    const int nLast = static_cast<int>(m_ViewPoints.size()) - 1;
    if (m_nViewPoint < 0)
        m_nViewPoint = 0;
    else if (m_nViewPoint < nLast)
        ++m_nViewPoint;
    if (m_bSmoothOption)
    {
        m_SmoothGoal = EyePoseOf(m_ViewPoints[m_nViewPoint]);
        m_bSmoothMove = true;
    }
    else
        ApplyPose(EyePoseOf(m_ViewPoints[m_nViewPoint]));
}

// ---- Mouse and keys ----

void CQoremuView::OrbitStep(int dx, int dy)
{
    const int nThresholdY = m_nWidth / 310, nThresholdX = m_nHeight / 310;
    // Whole degrees, half a degree a pixel. An upward drag (dy above the threshold) lowers the
    // eye's elevation but raises a camera's RotationY, which tips its line of sight upwards; a
    // leftward drag raises the azimuth and a camera's RotationZ alike.
    int nTilt = 0, nTurn = 0;
    if (dy > nThresholdY)
        nTilt = std::abs(dy) / 2;
    else if (dy < -nThresholdY)
        nTilt = -(std::abs(dy) / 2);
    if (dx > nThresholdX)
        nTurn = std::abs(dx) / 2;
    else if (dx < -nThresholdX)
        nTurn = -(std::abs(dx) / 2);
    const bool bApplied =
        dy > nThresholdY || dy < -nThresholdY || dx > nThresholdX || dx < -nThresholdX;
    // Looking through a camera, the drag turns the camera (when the mouse may operate it), not
    // the eye.
    if (m_pLookCamera != nullptr)
    {
        CGLCamera* pCamera = GetMouseOperatedCamera();
        if (pCamera != nullptr && nTilt != 0)
            pCamera->SetRotationY(pCamera->GetRotationY() + static_cast<float>(nTilt));
        if (pCamera != nullptr && nTurn != 0)
            pCamera->SetRotationZ(pCamera->GetRotationZ() + static_cast<float>(nTurn));
    }
    else
    {
        m_fElevation -= static_cast<float>(nTilt);
        m_fAzimuth += static_cast<float>(nTurn);
    }
    if (bApplied)
    {
        m_anLeftPress[0] = m_anMouse[0];
        m_anLeftPress[1] = m_anMouse[1];
    }
}

CGLCamera* CQoremuView::GetMouseOperatedCamera() const
{
    return m_bMouseOperatesCamera ? dynamic_cast<CGLCamera*>(m_pLookCamera) : nullptr;
}

void CQoremuView::ZoomStep(int nDelta, float fStep)
{
    // Looking through a camera the zoom is the camera's, and only when the mouse may operate it.
    if (m_pLookCamera != nullptr)
    {
        if (CGLCamera* pCamera = GetMouseOperatedCamera())
        {
            if (nDelta > 100)
                pCamera->ZoomIn();
            else if (nDelta < -100)
                pCamera->ZoomOut();
        }
        return;
    }
    if (nDelta > 100 && m_fDistance > m_Nav.m_fMinDistance)
        m_fDistance *= 1.0f - 0.4f * fStep;
    else if (nDelta < -100 && m_fDistance < 500.0f)
        m_fDistance *= 1.0f + 0.4f * fStep;
}

bool CQoremuView::Unproject(double wx, double wy, double wz, double adOut[3]) const
{
    return gluUnProject(wx, wy, wz, m_adEyeModelView, m_adProjection, m_anViewport, &adOut[0],
                        &adOut[1], &adOut[2]) == GL_TRUE;
}

bool CQoremuView::GroundPoint(int x, int y, double dPlaneY, double adOut[3]) const
{
    double p[3];
    if (!Unproject(x, m_anViewport[3] - y - 1, 1.0, p))
        return false;
    const double dy = p[1] - m_adEye[1];
    if (std::fabs(dy) < 1e-12)
        return false; // a ray parallel to the plane has no ground point
    const double t = (dPlaneY - m_adEye[1]) / dy;
    adOut[0] = m_adEye[0] + t * (p[0] - m_adEye[0]);
    adOut[1] = dPlaneY;
    adOut[2] = m_adEye[2] + t * (p[2] - m_adEye[2]);
    return true;
}

double CQoremuView::PixelWorldSize() const
{
    double o[3];
    if (gluProject(0.0, 0.0, 0.0, m_adEyeModelView, m_adProjection, m_anViewport, &o[0], &o[1],
                   &o[2]) != GL_TRUE)
        return 0.0;
    const int w = m_anViewport[2], h = m_anViewport[3];
    const bool bPlan = m_nProjection == PROJ_PLAN || m_nProjection == PROJ_BOTTOM;
    double a[3], b[3];
    if (!Unproject(w, bPlan ? h : w, o[2], a) || !Unproject(0, 0, o[2], b) || w == 0)
        return 0.0;
    const bool bSide = m_nProjection == PROJ_LEFT || m_nProjection == PROJ_RIGHT;
    return std::fabs(bSide ? a[2] - b[2] : a[0] - b[0]) / w;
}

void CQoremuView::PanTo(int x, int y)
{
    const int x0 = m_anMiddlePress[0], y0 = m_anMiddlePress[1];
    if (!m_bOrthographic)
    {
        // Height 0 of the eye's frame is the view's floor: its point under the cursor stays there.
        double p0[3], p1[3];
        if (GroundPoint(x0, y0, 0.0, p0) && GroundPoint(x, y, 0.0, p1))
        {
            m_afTargetCopy[0] -= static_cast<float>(p1[0] - p0[0]);
            m_afTargetCopy[2] -= static_cast<float>(p1[2] - p0[2]);
        }
    }
    else
    {
        const double w = PixelWorldSize();
        const double a = m_fElevation * kPi / 180.0, b = m_fAzimuth * kPi / 180.0;
        switch (m_nProjection)
        {
        case PROJ_PLAN:
        case PROJ_BOTTOM:
            m_afTargetCopy[0] -= static_cast<float>(w * (x - x0));
            m_afTargetCopy[2] -= static_cast<float>(w * std::sin(a) * (y - y0));
            break;
        case PROJ_FRONT:
        case PROJ_REAR:
            m_afTargetCopy[0] -= static_cast<float>(w * std::cos(b) * (x - x0));
            m_dOrthoHeight += w * (y - y0);
            break;
        default:
            m_afTargetCopy[2] +=
                static_cast<float>((m_nProjection == PROJ_LEFT ? -w : w) * (x - x0));
            m_dOrthoHeight += w * (y - y0);
            break;
        }
    }
    m_anMiddlePress[0] = x;
    m_anMiddlePress[1] = y;
}

void CQoremuView::OnLButtonUp(int x, int y, unsigned /*nFlags*/)
{
    const bool bDragged = m_bLeftDrag;
    m_bLeftDrag = false;
    m_bCapture = m_bMiddleDrag || m_bRightDrag;
    // The drag's end is drawn: the rubber band goes, or the zoom to it is made.
    if (bDragged && (m_nEditMode & EDIT_RECTANGLE) != 0 && m_bZoomRectOption)
    {
        m_nEditMode &= ~EDIT_RECTANGLE;
        RequestZoomRectangle(m_anLeftPress[0], m_anLeftPress[1], x, y);
    }
    else if (bDragged)
        Redraw();
    if (m_pDoc == nullptr)
        return;
    m_pDoc->CommitUndoGroup();
    if (bDragged && m_pDoc->GetSelectionCount() > 0)
        ShowNameLabel(true, x, y);
}

void CQoremuView::OnMButtonDown(int x, int y, unsigned /*nFlags*/)
{
    m_anMiddlePress[0] = m_anMouse[0] = x;
    m_anMiddlePress[1] = m_anMouse[1] = y;
    m_bMiddleDrag = true;
    m_bCapture = true;
}

void CQoremuView::OnMButtonUp(int /*x*/, int /*y*/, unsigned /*nFlags*/)
{
    m_bMiddleDrag = false;
    m_bCapture = m_bLeftDrag || m_bRightDrag;
}

void CQoremuView::OnRButtonDown(int x, int y, unsigned /*nFlags*/)
{
    ShowNameLabel(false, x, y);
    // A connect mode or a pending pick keeps the eye where it is.
    if ((m_nEditMode & EDIT_MODE_BITS) != 0)
        return;
    m_anRightPress[0] = m_anMiddlePress[0] = m_anMouse[0] = x;
    m_anRightPress[1] = m_anMiddlePress[1] = m_anMouse[1] = y;
    m_bRightDrag = true;
    m_bCapture = true;
    Redraw();
}

void CQoremuView::OnRButtonUp(int /*x*/, int /*y*/, unsigned /*nFlags*/)
{
    m_bRightDrag = false;
    m_bCapture = m_bLeftDrag || m_bMiddleDrag;
    Redraw();
}

void CQoremuView::OnLButtonDblClk(int /*x*/, int /*y*/, unsigned /*nFlags*/)
{
    if (m_pDoc == nullptr || m_pDoc->GetSelectionCount() != 1)
        return;
    CGLElement* pSelected = m_pDoc->GetFirstSelected();
    if (pSelected == nullptr)
        return;
    // An anchor opens into the connection of its default next element in this view.
    if (pSelected->IsKindOf(RUNTIME_CLASS(CGLAnchorPoint)))
        StartNamedConnection("ControlConnect1");
    // Every other element answers the double click itself: a text board opens its file, a job
    // manager its first command file, the controllers and the timer counter start their link
    // modes. Only the text board is named for the view's double click, but the element's own
    // double-click operation is called by the view, and this is its only way to receive one.
    else
        pSelected->OnDoubleClick();
}

void CQoremuView::OnRButtonDblClk(int x, int y, unsigned /*nFlags*/)
{
    double p[3];
    if (!m_bOrthographic)
    {
        if (GroundPoint(x, y, 0.0, p))
            SetTargetCopy(static_cast<float>(p[0]), 0.0f, static_cast<float>(p[2]));
    }
    else if (Unproject(x, m_anViewport[3] - y - 1, 1.0, p))
    {
        switch (m_nProjection)
        {
        case PROJ_PLAN:
        case PROJ_BOTTOM:
            m_afTargetCopy[0] = static_cast<float>(p[0]);
            m_afTargetCopy[2] = static_cast<float>(p[2]);
            break;
        case PROJ_FRONT:
        case PROJ_REAR:
            m_afTargetCopy[0] = static_cast<float>(p[0]);
            m_afTargetCopy[2] = 0.0f;
            m_dOrthoHeight = p[1];
            break;
        default:
            m_afTargetCopy[0] = 0.0f;
            m_afTargetCopy[2] = static_cast<float>(p[2]);
            m_dOrthoHeight = p[1];
            break;
        }
    }
    Redraw();
}

void CQoremuView::OnMouseMove(int x, int y, unsigned nFlags)
{
    // The name label goes when the mouse leaves the press point's neighbourhood or drags, unless
    // labels stay until the next click.
    const bool bLabelStays = m_pDoc != nullptr && m_pDoc->GetLabelMode() == 1;
    if (!bLabelStays &&
        ((nFlags & (VIEW_LBUTTON | VIEW_RBUTTON | VIEW_MBUTTON)) != 0 ||
         std::abs(x - m_anLeftPress[0]) > 10 || std::abs(y - m_anLeftPress[1]) > 10))
        ShowNameLabel(false, x, y);
    const int nPrevX = m_anMouse[0], nPrevY = m_anMouse[1];
    m_anMouse[0] = x;
    m_anMouse[1] = y;
    const bool bLeft = (nFlags & VIEW_LBUTTON) != 0, bRight = (nFlags & VIEW_RBUTTON) != 0;
    const bool bMiddle = (nFlags & VIEW_MBUTTON) != 0;
    if ((m_bLeftDrag || m_bRightDrag) && bLeft && bRight)
    {
        // Drag zoom: rightwards or upwards brings the eye nearer.
        const int dx = x - nPrevX, dy = nPrevY - y;
        const bool bNearer = std::abs(dx) >= std::abs(dy) ? dx > 0 : dy > 0;
        if ((m_nEditMode & EDIT_HEIGHT) != 0 && (m_nEditMode & EDIT_RECTANGLE) == 0)
            MoveSelectionHeight(bNearer ? 120 : -120, 0.1f);
        else
            ZoomStep(bNearer ? 120 : -120, 0.1f);
        Redraw();
        return;
    }
    // A selection keeps the eye still under a left drag, unless the range state lets the view
    // turn with a selection; looking through a camera the drag turns it only while the mouse may
    // operate the camera.
    const bool bSelectionHolds =
        m_pDoc != nullptr && m_pDoc->GetSelectionCount() > 0 && m_nRangeState != 4;
    const bool bCameraHolds = m_pLookCamera != nullptr && GetMouseOperatedCamera() == nullptr;
    const bool bRectangle = (m_nEditMode & EDIT_RECTANGLE) != 0;
    if (m_bLeftDrag && bLeft && !bMiddle && !bRectangle && !bSelectionHolds && !bCameraHolds &&
        m_bCapture)
    {
        OrbitStep(m_anLeftPress[0] - x, m_anLeftPress[1] - y);
        Redraw();
        return;
    }
    if (m_bLeftDrag && bRectangle)
    {
        Redraw(); // the rubber band follows the mouse
        return;
    }
    if (!m_bLeftDrag && !bRectangle && m_pLookCamera == nullptr && m_bCapture &&
        ((m_bMiddleDrag && bMiddle) || (m_bRightDrag && bRight)))
    {
        PanTo(x, y);
        Redraw();
    }
}

void CQoremuView::OnMouseWheel(int nDelta, unsigned /*nFlags*/)
{
    if ((m_nEditMode & EDIT_HEIGHT) != 0 && (m_nEditMode & EDIT_RECTANGLE) == 0)
        MoveSelectionHeight(nDelta, 1.0f);
    else
        ZoomStep(nDelta, 1.0f);
    Redraw();
}

void CQoremuView::OnKeyDown(EViewKey key, unsigned nFlags)
{
    const bool bArrow =
        key == VIEW_KEY_UP || key == VIEW_KEY_DOWN || key == VIEW_KEY_LEFT || key == VIEW_KEY_RIGHT;
    if (bArrow && (nFlags & VIEW_SHIFT) != 0)
    {
        StepSelectionOnGrid(key);
        Redraw();
        return;
    }
    switch (key)
    {
    case VIEW_KEY_UP:
        if (m_pLookCamera == nullptr)
            m_fDistance *= 0.8f;
        else if (CGLCamera* pCamera = GetMouseOperatedCamera())
            pCamera->ZoomOut();
        break;
    case VIEW_KEY_DOWN:
        if (m_pLookCamera == nullptr)
            m_fDistance *= 1.2f;
        else if (CGLCamera* pCamera = GetMouseOperatedCamera())
            pCamera->ZoomIn();
        break;
    case VIEW_KEY_ESCAPE:
        // The rectangle mode and the zoom option stay: only their own command ends them.
        if (m_pDoc != nullptr)
        {
            m_pDoc->ClearSelection();
            m_pDoc->ClearParkedSelection();
            m_pDoc->ClearOrderList();
        }
        m_nRangeState = 0;
        m_nEditMode &= ~EDIT_CONNECT_BITS;
        break;
    case VIEW_KEY_F2:
        EnterFullScreen();
        return;
    case VIEW_KEY_RETURN:
        if (IsFullScreen() && m_pDoc != nullptr)
            m_pDoc->ToggleSimulation();
        return;
    case VIEW_KEY_F3:
        OnCommand(33273);
        return;
    case VIEW_KEY_F4:
        if (m_pDoc != nullptr)
            m_pDoc->ToggleSimulation();
        return;
    case VIEW_KEY_F5:
        ToggleStereo();
        break;
    case VIEW_KEY_DECIMAL:
        SwapStereoEyes();
        return;
    case VIEW_KEY_PAD0:
    case VIEW_KEY_PAD1:
    case VIEW_KEY_PAD2:
    case VIEW_KEY_PAD3:
    case VIEW_KEY_PAD4:
    case VIEW_KEY_PAD5:
    case VIEW_KEY_PAD6:
    case VIEW_KEY_PAD7:
    case VIEW_KEY_PAD8:
    case VIEW_KEY_PAD9:
        SelectStereoPreset(key - VIEW_KEY_PAD0);
        return;
    case VIEW_KEY_DELETE:
        if ((m_nEditMode & EDIT_CONNECT_MODES) != 0)
            return;
        break;
    case VIEW_KEY_SPACE:
    case VIEW_KEY_Q:
        break;
    case VIEW_KEY_ADD:
        if (!IsFullScreen())
            return;
        break;
    default:
        return;
    }
    Redraw();
}

// ---- Zoom to a rectangle ----

bool CQoremuView::RequestZoomRectangle(int x1, int y1, int x2, int y2)
{
    m_anZoomRect[0] = x1;
    m_anZoomRect[1] = y1;
    m_anZoomRect[2] = x2;
    m_anZoomRect[3] = y2;
    m_bZoomRequest = true;
    Redraw();
    return true;
}

void CQoremuView::HandleZoomRectangle()
{
    m_bZoomRequest = false;
    m_bZoomRectOption = false;
    const int nLeft = std::min(m_anZoomRect[0], m_anZoomRect[2]);
    const int nRight = std::max(m_anZoomRect[0], m_anZoomRect[2]);
    const int nTop = std::min(m_anZoomRect[1], m_anZoomRect[3]);
    const int nBottom = std::max(m_anZoomRect[1], m_anZoomRect[3]);
    const int cx = (nLeft + nRight) / 2, cy = (nTop + nBottom) / 2;
    double c[3], k[3];
    if (!m_bOrthographic)
    {
        // The view's floor lies at height 0 of the eye's frame: the frame is drawn lowered by the
        // floor's height. GroundPoint counts y from the bottom less one; the rectangle's points
        // are not.
        if (!GroundPoint(cx, cy - 1, 0.0, c) ||
            !GroundPoint(m_anZoomRect[0], m_anZoomRect[1] - 1, 0.0, k))
            return;
    }
    else if (!Unproject(cx, m_anViewport[3] - cy, 1.0, c) ||
             !Unproject(m_anZoomRect[0], m_anViewport[3] - m_anZoomRect[1], 1.0, k))
        return;

    double r = 0.0, s = 0.0;
    const bool bPlan = m_nProjection == PROJ_PLAN || m_nProjection == PROJ_BOTTOM;
    const bool bFrontRear = m_nProjection == PROJ_FRONT || m_nProjection == PROJ_REAR;
    if (!m_bOrthographic || bPlan)
    {
        m_afTargetCopy[0] = static_cast<float>(c[0]);
        m_afTargetCopy[2] = static_cast<float>(c[2]);
        r = 2.0 * std::fabs(k[0] - c[0]);
        s = 2.0 * std::fabs(k[2] - c[2]);
    }
    else if (bFrontRear)
    {
        m_afTargetCopy[0] = static_cast<float>(c[0]);
        m_dOrthoHeight = c[1];
        r = 2.0 * std::fabs(k[0] - c[0]);
        s = 2.0 * std::fabs(k[1] - c[1]);
    }
    else
    {
        m_afTargetCopy[2] = static_cast<float>(c[2]);
        m_dOrthoHeight = c[1];
        r = 2.0 * std::fabs(k[2] - c[2]);
        s = 2.0 * std::fabs(k[1] - c[1]);
    }
    const double a = m_fAzimuth * kPi / 180.0;
    const double u = r * std::cos(a) + s * std::sin(a);
    const double v = s * std::cos(a) + r * std::sin(a);
    const double d = std::max(u, v) / std::tan(m_dFitAngle * kPi / 180.0);
    m_fDistance = std::max(static_cast<float>(d), m_Nav.m_fMinDistance);
}

// ---- Focus on an element ----

void CQoremuView::RequestFocus(const CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    m_nFocusId = pElement->GetId();
    m_bFocusRequest = true;
    Redraw();
}

void CQoremuView::HandleFocus()
{
    m_bFocusRequest = false;
    CGLElement* p = m_pDoc != nullptr ? m_pDoc->FindElementById(m_nFocusId) : nullptr;
    if (p == nullptr)
        return;
    // A held element or a part stands where its holders put it; a top-level one at its fields.
    const bool bWorld = p->IsAttached() != 0 || p->GetParentDevice() != nullptr;
    const double P[3] = {bWorld ? p->GetWorldPositionX() : p->GetPositionX(),
                         bWorld ? p->GetWorldPositionZ() : p->GetPositionZ(),
                         bWorld ? p->GetWorldPositionY() : p->GetPositionY()};
    const double f = GetFloorHeight();
    if (m_bOrthographic)
    {
        // The orthographic height is one of the eye's frame, which is drawn lowered by the floor.
        switch (m_nProjection)
        {
        case PROJ_FRONT:
        case PROJ_REAR:
            m_afTargetCopy[0] = static_cast<float>(P[0]);
            m_dOrthoHeight = P[1] - f;
            break;
        case PROJ_PLAN:
        case PROJ_BOTTOM:
            m_afTargetCopy[0] = static_cast<float>(P[0]);
            m_afTargetCopy[2] = static_cast<float>(P[2]);
            break;
        default:
            m_afTargetCopy[2] = static_cast<float>(P[2]);
            m_dOrthoHeight = P[1] - f;
            break;
        }
        return;
    }
    constexpr double kFocusDistance = 15.0;
    const double a = m_fElevation * kPi / 180.0, b = m_fAzimuth * kPi / 180.0;
    const double e[3] = {kFocusDistance * std::cos(a) * std::sin(b), kFocusDistance * std::sin(a),
                         kFocusDistance * std::cos(a) * std::cos(b)};
    // Looking level, the line of sight never meets the floor: the target goes under the element.
    const double k = std::fabs(e[1]) > 1e-9 ? (f - P[1]) / e[1] : 0.0;
    const double T[3] = {P[0] + k * e[0], f, P[2] + k * e[2]};
    m_afTargetCopy[0] = static_cast<float>(T[0]);
    m_afTargetCopy[2] = static_cast<float>(T[2]);
    const double L = std::sqrt((T[0] - P[0]) * (T[0] - P[0]) + (T[1] - P[1]) * (T[1] - P[1]) +
                               (T[2] - P[2]) * (T[2] - P[2]));
    const bool bFarther = (P[1] >= f && std::sin(a) > 0.0) || (P[1] < f && std::sin(a) < 0.0);
    const double d = bFarther ? kFocusDistance + L : kFocusDistance - L;
    m_fDistance = std::max(static_cast<float>(d), m_Nav.m_fMinDistance);
}
