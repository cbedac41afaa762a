// The view's viewpoints as a schedule on the simulated clock, and the switching between the
// orbit eye and cameras: at once, blended over a transition time, cycled by the user.
#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "views/QoremuView.h"
#include "views/ViewPointTimeEditor.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
constexpr double kSecondsPerDay = 86400.0;

// Whole seconds of a span; the addend keeps 99.9999... from becoming 99.
long long WholeSeconds(const CDateTimeSpan& span)
{
    return static_cast<long long>(span.GetTotalDays() * kSecondsPerDay + 1.0 / 172800.0);
}

CDateTimeSpan SecondsSpan(double dSeconds)
{
    return CDateTimeSpan(dSeconds / kSecondsPerDay);
}

void TakePose(CViewPoint& point, const CViewPoint& pose)
{
    point.m_fDistance = pose.m_fDistance;
    point.m_fTargetX = pose.m_fTargetX;
    point.m_fTargetY = pose.m_fTargetY;
    point.m_fTargetZ = pose.m_fTargetZ;
    point.m_fElevation = pose.m_fElevation;
    point.m_fAzimuth = pose.m_fAzimuth;
}

// A viewpoint that stands for a camera takes the camera's pose now.
void UpdateFromCamera(CViewPoint& point)
{
    auto* pCamera = dynamic_cast<CGLCamera*>(point.m_pCamera);
    if (pCamera == nullptr)
        return;
    float afEye[3], afTarget[3], afUp[3];
    pCamera->GetPose(afEye, afTarget, afUp, &point.m_fDistance, &point.m_fElevation,
                     &point.m_fAzimuth);
    point.m_fTargetX = afTarget[0];
    point.m_fTargetY = afTarget[1];
    point.m_fTargetZ = afTarget[2];
}

float Blend(float a, float b, double f)
{
    return static_cast<float>(a + f * (b - a));
}

// What the schedule asks for at one moment: hold a viewpoint, blend between two, or nothing.
struct SScheduleAnswer
{
    enum EKind
    {
        NOTHING,
        HOLD,
        BLEND,
    } m_eKind = NOTHING;
    CViewPoint* m_pA = nullptr; // the viewpoint held, or the one blended from
    CViewPoint* m_pB = nullptr; // the one blended to
    CDateTime m_tA, m_tB;
    bool m_bClaims = false; // the schedule takes the view (priority -1)
};

// The walk from the earliest viewpoint (the tail) to the newest (the head) at time now of a
// run that started at tStart.
SScheduleAnswer WalkSchedule(std::deque<CViewPoint>& list, const CDateTime& now,
                             const CDateTime& tStart)
{
    SScheduleAnswer answer;
    if (list.empty())
        return answer;
    CViewPoint& newest = list.front();
    const bool bRepeating = newest.m_nRepeat != 0 && now > newest.m_EndTime;
    CDateTimeSpan offset;
    if (bRepeating)
    {
        // A cycle without length would divide by zero: then the schedule does not repeat.
        const long long nPeriod = WholeSeconds(newest.m_EndTime - tStart);
        if (nPeriod > 0)
            offset =
                SecondsSpan(static_cast<double>(WholeSeconds(now - tStart) / nPeriod * nPeriod));
    }
    const auto Hold = [&answer](CViewPoint& point, bool bClaims)
    {
        answer.m_eKind = SScheduleAnswer::HOLD;
        answer.m_pA = &point;
        answer.m_bClaims = bClaims;
        return answer;
    };
    const int nLast = static_cast<int>(list.size()) - 1;
    CViewPoint& earliest = list[static_cast<std::size_t>(nLast)];
    if (now >= earliest.m_StartTime + offset)
    {
        if (earliest.m_bHasEnd == 0 || !(now > earliest.m_EndTime + offset))
            return Hold(earliest, true);
        CViewPoint* pPrevious = &earliest;
        CDateTime tEnd = earliest.m_EndTime + offset;
        for (int i = nLast - 1; i >= 0; --i)
        {
            CViewPoint& point = list[static_cast<std::size_t>(i)];
            const CDateTime tBegin = point.m_StartTime + offset;
            const CDateTime tFinish = point.m_EndTime + offset;
            if (tEnd > tBegin || (point.m_bHasEnd != 0 && tBegin > tFinish))
                return answer; // overlapping entries end the walk
            if (now < tBegin)
            {
                answer.m_eKind = SScheduleAnswer::BLEND;
                answer.m_pA = pPrevious;
                answer.m_tA = tEnd;
                answer.m_pB = &point;
                answer.m_tB = tBegin;
                return answer;
            }
            if (point.m_bHasEnd == 0 || !(now > tFinish))
                return Hold(point, false);
            pPrevious = &point;
            tEnd = tFinish;
        }
        // Past the newest viewpoint. No end-of-schedule mark is kept: nothing can switch its
        // option on, and nothing would read it.
        return answer;
    }
    if (bRepeating)
    {
        // Between two cycles: from the newest viewpoint at the cycle's start to the earliest.
        answer.m_eKind = SScheduleAnswer::BLEND;
        answer.m_pA = &newest;
        answer.m_tA = tStart + offset;
        answer.m_pB = &earliest;
        answer.m_tB = earliest.m_StartTime + offset;
        answer.m_bClaims = true;
    }
    return answer;
}
} // namespace

void CQoremuView::GetViewPoint(CViewPoint& point) const
{
    point.m_fDistance = m_fDistance;
    // The navigation copy: the target takes it over only when a frame is drawn, so a pose
    // taken after a pan or an applied viewpoint, or in a view that draws no frames, is current.
    point.m_fTargetX = m_afTargetCopy[0];
    point.m_fTargetY = m_afTargetCopy[1];
    point.m_fTargetZ = m_afTargetCopy[2];
    point.m_fElevation = m_fElevation;
    point.m_fAzimuth = m_fAzimuth;
    if (m_pDoc != nullptr)
        point.m_StartTime = m_pDoc->GetSimulationTime();
    point.m_nLayers = static_cast<int>(m_nLayerMask);
    point.m_pCamera = m_pLookCamera;
    UpdateFromCamera(point);
}

void CQoremuView::ApplyViewPoint(const CViewPoint& point)
{
    if (point.m_pCamera != nullptr)
        EnterCameraMode(point.m_pCamera);
    else
    {
        m_fDistance = point.m_fDistance;
        SetTargetCopy(point.m_fTargetX, point.m_fTargetY, point.m_fTargetZ);
        m_fElevation = point.m_fElevation;
        m_fAzimuth = point.m_fAzimuth;
        m_pLookCamera = m_pCurrentCamera = nullptr;
        m_nCameraNumber = 0;
    }
    m_nLayerMask = static_cast<unsigned>(point.m_nLayers);
    if (m_pDoc != nullptr)
        m_pDoc->SetActiveLayers(m_nLayerMask);
    m_pLastApplied = &point;
    m_bChanged = true;
}

void CQoremuView::GoToViewPoint(const CViewPoint& point)
{
    ApplyViewPoint(point);
    if (!IsRunning() || m_pDoc->GetAnimation() == 0)
        Redraw();
}

void CQoremuView::AddViewPointNow()
{
    CViewPoint point;
    GetViewPoint(point);
    if (!m_ViewPoints.empty())
    {
        m_ViewPoints.front().m_EndTime = point.m_StartTime;
        m_ViewPoints.front().m_bHasEnd = 1;
    }
    m_ViewPoints.push_front(point);
}

void CQoremuView::SetViewPointList(std::deque<CViewPoint>&& list)
{
    m_ViewPoints = std::move(list);
    m_nViewPoint = -1;
    m_pLastApplied = m_pLastBlendTo = nullptr; // they pointed into the old list
}

void CQoremuView::EvaluateViewPoints()
{
    if (m_pDoc == nullptr || !m_pDoc->IsRunning())
        return;
    if (m_bAutoViewPoint || m_pTransitionFrom != nullptr)
        PlayViewPointSchedule(m_pDoc->GetSimulationTime(), m_pDoc->GetStartDate());
}

void CQoremuView::PlayViewPointSchedule(const CDateTime& now, const CDateTime& tStart)
{
    if (m_pTransitionFrom != nullptr)
    {
        StepCameraTransition(now);
        return;
    }
    if (m_nSwitchPriority >= -1)
        m_nSwitchPriority = 0;
    const SScheduleAnswer answer = WalkSchedule(m_ViewPoints, now, tStart);
    if (answer.m_eKind == SScheduleAnswer::NOTHING || m_nSwitchPriority < -1)
        return;
    if (answer.m_eKind == SScheduleAnswer::HOLD)
        ApplyViewPoint(*answer.m_pA);
    else
        InterpolateViewPoints(now, answer.m_tA, answer.m_tB, *answer.m_pA, *answer.m_pB);
    if (answer.m_bClaims)
        m_nSwitchPriority = -1;
}

void CQoremuView::InterpolateViewPoints(const CDateTime& now, const CDateTime& tA,
                                        const CDateTime& tB, CViewPoint& a, CViewPoint& b)
{
    if (&b != m_pLastBlendTo)
    {
        m_pLastBlendTo = &b;
        UpdateFromCamera(a);
    }
    UpdateFromCamera(b); // a blend towards a moving camera follows it
    // Two times without a gap would divide by zero: the view goes straight to B.
    if (!(tA < tB))
    {
        ApplyViewPoint(b);
        return;
    }
    // Linear in each value, angles too: from 170 to -170 degrees the azimuth passes 0.
    const double f = (now - tA).GetTotalDays() / (tB - tA).GetTotalDays();
    m_Blend.m_fDistance = Blend(a.m_fDistance, b.m_fDistance, f);
    m_Blend.m_fTargetX = Blend(a.m_fTargetX, b.m_fTargetX, f);
    m_Blend.m_fTargetY = Blend(a.m_fTargetY, b.m_fTargetY, f);
    m_Blend.m_fTargetZ = Blend(a.m_fTargetZ, b.m_fTargetZ, f);
    m_Blend.m_fElevation = Blend(a.m_fElevation, b.m_fElevation, f);
    m_Blend.m_fAzimuth = Blend(a.m_fAzimuth, b.m_fAzimuth, f);
    m_Blend.m_fReserved1 = Blend(a.m_fReserved1, b.m_fReserved1, f);
    m_Blend.m_fReserved2 = Blend(a.m_fReserved2, b.m_fReserved2, f);
    m_Blend.m_nLayers = a.m_nLayers;
    m_Blend.m_pCamera = nullptr;
    ApplyViewPoint(m_Blend);
}

bool CQoremuView::FindScheduledViewPoint(CViewPoint& point, double dSeconds)
{
    if (m_pDoc == nullptr)
        return false;
    const CDateTime when = m_pDoc->GetSimulationTime() + SecondsSpan(dSeconds);
    const SScheduleAnswer answer = WalkSchedule(m_ViewPoints, when, m_pDoc->GetStartDate());
    const CViewPoint* pFound = answer.m_eKind == SScheduleAnswer::HOLD    ? answer.m_pA
                               : answer.m_eKind == SScheduleAnswer::BLEND ? answer.m_pB
                                                                          : nullptr;
    if (pFound == nullptr)
        return false;
    // The transition still ends when it was set to end.
    const CDateTime tReach = point.m_StartTime;
    point = *pFound;
    point.m_StartTime = tReach;
    return true;
}

void CQoremuView::StepCameraTransition(const CDateTime& now)
{
    CViewPoint& from = *m_pTransitionFrom;
    CViewPoint& to = *m_pTransitionTo;
    if (from.m_EndTime <= now && now < to.m_StartTime)
    {
        InterpolateViewPoints(now, from.m_EndTime, to.m_StartTime, from, to);
        return;
    }
    // The pair is gone before the view goes to its end: that may draw a frame at once.
    const std::unique_ptr<CViewPoint> pTo = std::move(m_pTransitionTo);
    m_pTransitionFrom.reset();
    if (m_pLastBlendTo == pTo.get())
        m_pLastBlendTo = nullptr;
    if (now >= pTo->m_StartTime)
    {
        GoToViewPoint(*pTo);
        m_pLastApplied = nullptr;
    }
}

void CQoremuView::SaveOrbitPose()
{
    if (m_pLookCamera != nullptr)
        return;
    CViewPoint orbit;
    GetViewPoint(orbit);
    TakePose(m_SavedOrbit, orbit);
}

void CQoremuView::EnterCameraMode(CGLElement* pCamera)
{
    auto* pClient = dynamic_cast<CCameraClient*>(pCamera);
    m_pLookCamera = m_pCurrentCamera = pCamera;
    m_nCameraNumber = pClient != nullptr ? pClient->GetCameraNumber() : 0;
    m_bChanged = true;
}

void CQoremuView::TakeCameraPose(CGLElement* pCamera)
{
    CViewPoint pose;
    pose.m_pCamera = pCamera;
    UpdateFromCamera(pose);
    m_fDistance = pose.m_fDistance;
    SetTargetCopy(pose.m_fTargetX, pose.m_fTargetY, pose.m_fTargetZ);
    m_fElevation = pose.m_fElevation;
    m_fAzimuth = pose.m_fAzimuth;
}

void CQoremuView::ToggleCameraView()
{
    if (m_nSwitchPriority < 0)
        return;
    if (m_pLookCamera != nullptr)
    {
        LeaveCameraMode();
        return;
    }
    int nNumber = 0;
    if (CGLElement* pCamera = m_pDoc != nullptr ? m_pDoc->FindNextCamera(1, nNumber) : nullptr)
    {
        SaveOrbitPose();
        EnterCameraMode(pCamera);
    }
}

void CQoremuView::LeaveCameraMode()
{
    if (m_nSwitchPriority < 0 || m_pLookCamera == nullptr)
        return;
    m_pLookCamera = m_pCurrentCamera = nullptr;
    m_nCameraNumber = 0;
    m_fDistance = m_SavedOrbit.m_fDistance;
    SetTargetCopy(m_SavedOrbit.m_fTargetX, m_SavedOrbit.m_fTargetY, m_SavedOrbit.m_fTargetZ);
    m_fElevation = m_SavedOrbit.m_fElevation;
    m_fAzimuth = m_SavedOrbit.m_fAzimuth;
    m_bChanged = true;
}

void CQoremuView::SwitchCameraView(CGLElement* pCamera, bool bCameraMode, int nPriority,
                                   double dSeconds)
{
    auto* pCam = dynamic_cast<CGLCamera*>(pCamera);
    if (pCam == nullptr || m_nSwitchPriority < nPriority)
        return;
    if (bCameraMode)
        SaveOrbitPose();
    m_nSwitchPriority = nPriority;
    if (dSeconds <= 0.0)
    {
        const int nBefore = m_nCameraNumber;
        m_pCurrentCamera = pCamera;
        m_pLookCamera = bCameraMode ? pCamera : nullptr;
        m_nCameraNumber = pCam->GetCameraNo();
        if (!bCameraMode)
            TakeCameraPose(pCamera);
        if (m_nCameraNumber != nBefore)
            Redraw();
        return;
    }
    if (m_pTransitionFrom == nullptr)
    {
        m_pTransitionFrom = std::make_unique<CViewPoint>();
        m_pTransitionTo = std::make_unique<CViewPoint>();
    }
    CViewPoint& from = *m_pTransitionFrom;
    CViewPoint& to = *m_pTransitionTo;
    from = CViewPoint();
    GetViewPoint(from);
    if (pCamera == m_pCurrentCamera)
    {
        // The gate stored the camera's pose just before it moved the camera; without the camera
        // the blend's first step keeps that pose rather than refreshing it to where the camera
        // is now, so the view moves from where the camera was.
        TakePose(from, pCam->GetStoredPose());
        from.m_pCamera = nullptr;
    }
    from.m_EndTime = from.m_StartTime;
    to = CViewPoint();
    // The transition time is in seconds whether or not the view ends looking through the camera.
    to.m_StartTime = from.m_StartTime + SecondsSpan(dSeconds);
    to.m_nLayers = static_cast<int>(m_nLayerMask);
    to.m_pCamera = pCamera;
    if (!bCameraMode)
    {
        UpdateFromCamera(to);
        to.m_pCamera = nullptr;
    }
}

void CQoremuView::SwitchToCamera(CGLElement* pCamera, int nPriority, double dSeconds)
{
    if (m_nSwitchPriority < nPriority)
        return;
    const bool bTransition = m_pTransitionTo != nullptr;
    if (!(bTransition ? m_pTransitionTo->m_pCamera == pCamera
                      : pCamera != nullptr && pCamera == m_pCurrentCamera))
        return;
    if (dSeconds > 0.0)
    {
        if (!bTransition)
        {
            m_pTransitionFrom = std::make_unique<CViewPoint>();
            m_pTransitionTo = std::make_unique<CViewPoint>();
        }
        m_pLastBlendTo = m_pTransitionTo.get();
        CViewPoint& from = *m_pTransitionFrom;
        CViewPoint& to = *m_pTransitionTo;
        from = CViewPoint();
        GetViewPoint(from);
        if (auto* pCam = dynamic_cast<CGLCamera*>(pCamera))
            TakePose(from, pCam->GetStoredPose());
        from.m_pCamera = nullptr;
        from.m_EndTime = from.m_StartTime;
        to = CViewPoint();
        TakePose(to, m_SavedOrbit);
        to.m_nLayers = static_cast<int>(m_nLayerMask);
        to.m_StartTime = from.m_EndTime + SecondsSpan(dSeconds);
        if (m_bAutoViewPoint && !m_ViewPoints.empty())
            FindScheduledViewPoint(to, dSeconds);
    }
    else
        LeaveCameraMode(); // not the toggle: a camera followed without looking through it stays off
    m_nSwitchPriority = 0;
}

void CQoremuView::NextCamera()
{
    if (m_pDoc == nullptr || m_nSwitchPriority < 0)
        return;
    const int nBefore = m_nCameraNumber;
    if (m_pLookCamera != nullptr)
    {
        m_pCurrentCamera = m_pDoc->FindNextCamera(m_nCameraNumber + 1, m_nCameraNumber);
        m_pLookCamera = m_pCurrentCamera;
    }
    else
    {
        int nNumber = 0;
        CGLElement* pNext = m_pDoc->FindNextCamera(std::max(m_nCameraNumber, 1) + 1, nNumber);
        auto* pCamera = dynamic_cast<CGLCamera*>(pNext);
        if (pCamera == nullptr)
            return;
        m_pCurrentCamera = pNext;
        m_nCameraNumber = nNumber;
        TakeCameraPose(pNext);
        m_Nav.m_fMinDistance = std::min(m_Nav.m_fMinDistance, m_fDistance);
        pCamera->GetClipParameters(&m_Nav.m_fNearFactor, &m_Nav.m_fNearOffset,
                                   &m_Nav.m_fMinNearClip);
    }
    if (m_nCameraNumber != nBefore)
        Redraw();
}

void CQoremuView::ToggleAutoViewPoint()
{
    m_bAutoViewPoint = !m_bAutoViewPoint;
    m_pLastBlendTo = m_pLastApplied = nullptr;
    if (!m_bAutoViewPoint)
        m_nSwitchPriority = 0;
}

void CQoremuView::ForgetCamera(CGLElement* pCamera)
{
    for (CViewPoint& point : m_Track)
        if (point.m_pCamera == pCamera)
            point.m_pCamera = nullptr; // the pose stays, without the camera
    // The time editor is modeless: its working copy may hold the camera too.
    if (m_pTimeEditor != nullptr)
        m_pTimeEditor->ForgetCamera(pCamera);

    for (auto it = m_ViewPoints.begin(); it != m_ViewPoints.end();)
    {
        if (it->m_pCamera != pCamera)
        {
            ++it;
            continue;
        }
        // An erase moves the other entries too: a kept address into the list could name another
        // viewpoint afterwards.
        m_pLastApplied = nullptr;
        if (m_pLastBlendTo != m_pTransitionTo.get())
            m_pLastBlendTo = nullptr;
        it = m_ViewPoints.erase(it);
        m_nViewPoint = -1;
    }
    if (m_pTransitionTo != nullptr &&
        (m_pTransitionTo->m_pCamera == pCamera || m_pTransitionFrom->m_pCamera == pCamera))
    {
        m_pLastBlendTo = nullptr;
        m_pTransitionFrom.reset();
        m_pTransitionTo.reset();
    }
    if (pCamera != m_pCurrentCamera)
        return;
    m_pCurrentCamera = nullptr;
    if (m_pLookCamera != pCamera)
        return;
    int nNumber = 0;
    CGLElement* pNext =
        m_pDoc != nullptr ? m_pDoc->FindNextCamera(m_nCameraNumber + 1, nNumber) : nullptr;
    if (pNext != nullptr && pNext != pCamera)
    {
        m_pLookCamera = m_pCurrentCamera = pNext;
        m_nCameraNumber = nNumber;
        return;
    }
    m_nSwitchPriority = 0;
    LeaveCameraMode();
}

bool CQoremuView::OnCameraCommand(unsigned nId)
{
    const CommandHandler run = FindCameraCommand(nId);
    if (!run)
        return false;
    run();
    return true;
}

CQoremuView::CommandHandler CQoremuView::FindCameraCommand(unsigned nId)
{
    switch (nId)
    {
    case 33822:
        return [this]
        {
            // Offered only while looking through a camera (the state disables it otherwise).
            if (m_pLookCamera != nullptr)
                m_bMouseOperatesCamera = !m_bMouseOperatesCamera;
        };
    case 32902:
        return [this]
        {
            // A new camera on the selected element, undone as a creation.
            CGLElement* pSelected = m_pDoc != nullptr ? m_pDoc->GetSelectedElement() : nullptr;
            if (CGLElement* pCamera = pSelected ? m_pDoc->AddCameraToElement(pSelected) : nullptr)
            {
                static_cast<CGLCamera*>(pCamera)->SetTargetName(pSelected->m_strName);
                m_pDoc->RecordCreate(pCamera);
            }
        };
    case 33820:
    case 33821:
    case 33824:
        return [this, nId]
        {
            auto* pCamera = dynamic_cast<CGLCamera*>(
                m_pDoc != nullptr ? m_pDoc->GetSelectedElement() : nullptr);
            if (pCamera == nullptr)
                return;
            if (nId == 33820)
                pCamera->SetShowEyeLine(!pCamera->GetShowEyeLine());
            else if (nId == 33821)
                pCamera->SetShowFrustum(!pCamera->GetShowFrustum());
            else
                pCamera->SetTargetMarked(!pCamera->IsTargetMarked());
            Redraw();
        };
    default:
        return {};
    }
}

bool CQoremuView::GetCameraCommandState(unsigned nId, SCommandState& state) const
{
    if (nId != 33822)
        return false;
    state.m_bEnabled = m_pLookCamera != nullptr;
    state.m_nCheck = m_bMouseOperatesCamera ? 1 : 0;
    return true;
}
