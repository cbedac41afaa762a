// The view's state as a model stores it (one record per view) and as a saved view set holds it.
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "document/ViewStateRecord.h"
#include "views/QoremuView.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Record versions from which a group of fields is read. The checks use "at least", so a version 3
// record gives its navigation values and display options, but not its projection.
enum : int
{
    STATE_V2_NAVIGATION = 2,
    STATE_V3_DISPLAY = 3,
    STATE_V4_PROJECTION = 4,
};

// The order here is the layout of m_fNavigation in the record: StoreViewState writes and
// ApplyViewState reads slot i through entry i. Swapping two entries would load records already
// stored with those values exchanged, such as the near factor into the near offset.
constexpr float SNavigationParameters::*kNavigationFields[8] = {
    &SNavigationParameters::m_fStepX,       &SNavigationParameters::m_fStepZ,
    &SNavigationParameters::m_fAngleStep,   &SNavigationParameters::m_fZoomFactor,
    &SNavigationParameters::m_fMinDistance, &SNavigationParameters::m_fMinNearClip,
    &SNavigationParameters::m_fNearFactor,  &SNavigationParameters::m_fNearOffset,
};

void CopyViewPoints(const std::deque<CViewPoint>& from, CObList& to)
{
    // The list holds pointers, so each entry is a new heap object, independent of the view's
    // deque. Adding at the tail keeps the order, newest viewpoint first.
    for (const CViewPoint& point : from)
        to.AddTail(new CViewPoint(point));
}

// The eye pose of a stored record (view state, view-set entry or viewpoint); PutPose writes it
// back.
template <class TRecord> SEyePose PoseOfRecord(const TRecord& r)
{
    SEyePose pose;
    pose.m_fDistance = r.m_fDistance;
    pose.m_afTarget[0] = r.m_fTargetX;
    pose.m_afTarget[1] = r.m_fTargetY;
    pose.m_afTarget[2] = r.m_fTargetZ;
    pose.m_fElevation = r.m_fElevation;
    pose.m_fAzimuth = r.m_fAzimuth;
    return pose;
}
} // namespace

void CQoremuView::StoreViewState(CViewStateRecord& state, bool bActive) const
{
    state.m_nLayerMask = static_cast<int>(m_nLayerMask);
    PutPose(state, CurrentPose());
    CopyViewPoints(m_ViewPoints, state.m_ViewPoints);
    CopyViewPoints(m_Track, state.m_Track);
    if (m_pWindow != nullptr)
        m_pWindow->GetPlacement(state.m_nPlacement, state.m_nShowCommand);
    // Only a camera being looked through counts as camera view. One that is merely current is
    // stored as orbit mode, with its number.
    state.m_bCameraView = m_pLookCamera != nullptr ? 1 : 0;
    state.m_nCameraNumber = m_nCameraNumber;
    for (int i = 0; i < 8; ++i)
        state.m_fNavigation[i] = m_Nav.*kNavigationFields[i];
    state.m_nDisplayOptions = static_cast<int>(m_nElementOptions);
    state.m_bOrthographic = m_bOrthographic ? 1 : 0;
    state.m_nProjection = m_nProjection;
    state.m_nFloor = m_nFloor;
    state.m_bActive = bActive ? 1 : 0;
    state.m_bAutoViewPoint = m_bAutoViewPoint ? 1 : 0;
}

void CQoremuView::TakeRecordPose(int nLayerMask, const SEyePose& pose)
{
    m_nLayerMask = static_cast<unsigned>(nLayerMask);
    ApplyPose(pose);
    // Sets the drawn target too, so it matches the record before a frame is drawn.
    std::copy(pose.m_afTarget, pose.m_afTarget + 3, m_afTarget);
}

void CQoremuView::LookThroughCameraNumber(bool bCameraView, int nNumber)
{
    // Must be cleared before SaveOrbitPose below, which does nothing while a look camera is set.
    m_pLookCamera = m_pCurrentCamera = nullptr;
    m_nCameraNumber = nNumber; // kept in orbit mode: the next camera is counted from it
    if (!bCameraView || m_pDoc == nullptr)
        return;
    // Looking through a camera, the number is the one the search gives: 0 without a camera.
    int nFound = 0;
    CGLElement* pCamera = m_pDoc->FindNextCamera(nNumber, nFound);
    m_nCameraNumber = nFound;
    if (pCamera == nullptr)
        return;
    // Saves the pose the caller has just taken from the record, so LeaveCameraMode returns to it.
    // It has to come before EnterCameraMode sets the look camera.
    SaveOrbitPose();
    EnterCameraMode(pCamera);
    // EnterCameraMode sets the number from the camera itself, or 0 if it is no CCameraClient; the
    // number from the search replaces it.
    m_nCameraNumber = nFound;
}

void CQoremuView::ApplyViewState(const CViewStateRecord& state)
{
    // The pose goes first because LookThroughCameraNumber saves it as the orbit to return to.
    TakeRecordPose(state.m_nLayerMask, PoseOfRecord(state));
    m_ViewPoints.clear();
    for (const CObject* p : state.m_ViewPoints)
        m_ViewPoints.push_back(*static_cast<const CViewPoint*>(p));
    m_nViewPoint = -1;
    // Clearing the deque destroyed the entries these could point to.
    m_pLastApplied = m_pLastBlendTo = nullptr;
    for (const CObject* p : state.m_Track)
        m_Track.push_back(*static_cast<const CViewPoint*>(p));
    if (m_pWindow != nullptr)
        m_pWindow->SetPlacement(state.m_nPlacement, state.m_nShowCommand);
    LookThroughCameraNumber(state.m_bCameraView != 0, state.m_nCameraNumber);
    // For an older record the view keeps its present values in the groups that record lacks.
    if (state.m_nVersion >= STATE_V2_NAVIGATION)
        for (int i = 0; i < 8; ++i)
            m_Nav.*kNavigationFields[i] = state.m_fNavigation[i];
    if (state.m_nVersion >= STATE_V3_DISPLAY)
        m_nElementOptions = static_cast<unsigned>(state.m_nDisplayOptions);
    // The document's label settings need no copy here: the name label reads its mode and time
    // from the document each time it shows.
    if (state.m_nVersion >= STATE_V4_PROJECTION)
    {
        m_bOrthographic = state.m_bOrthographic != 0;
        // Holds a stored value to 0 to 5: 7 becomes 5 and -1 becomes 0.
        m_nProjection = std::clamp(state.m_nProjection, 0, 5);
    }
    SetCurrentFloor(state.m_nFloor);
    m_bAutoViewPoint = state.m_bAutoViewPoint != 0;
}

// Adds to the present lists; null pointers and objects of other classes are skipped. WalkSchedule
// takes the back of m_ViewPoints as the earliest, so added points should precede those already
// there, or the walk stops at an overlap. Appending to a deque leaves its elements in place, so
// m_pLastApplied and m_pLastBlendTo remain valid.
void CQoremuView::AppendViewPointLists(const std::vector<CObject*>& points,
                                       const std::vector<CObject*>& track)
{
    for (const CObject* p : points)
        if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CViewPoint)))
            m_ViewPoints.push_back(*static_cast<const CViewPoint*>(p));
    for (const CObject* p : track)
        if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CViewPoint)))
            m_Track.push_back(*static_cast<const CViewPoint*>(p));
    m_bChanged = true;
}

// Unlike ApplyViewState, this checks no version, leaves the viewpoint and track lists alone and
// sets just four of the eight navigation values.
void CQoremuView::ApplyViewSetEntry(const CQoremuViewCatalogueValue& entry)
{
    TakeRecordPose(entry.m_nLayerMask, PoseOfRecord(entry));
    if (m_pWindow != nullptr)
        m_pWindow->SetPlacement(entry.m_nPlacement, entry.m_nShowCommand);
    m_Nav.m_fMinDistance = entry.m_fClip[0];
    m_Nav.m_fMinNearClip = entry.m_fClip[1];
    m_Nav.m_fNearFactor = entry.m_fClip[2];
    m_Nav.m_fNearOffset = entry.m_fClip[3];
    m_nElementOptions = static_cast<unsigned>(entry.m_nDisplayOptions);
    m_bOrthographic = entry.m_bOrthographic != 0;
    m_nProjection = std::clamp(entry.m_nProjection, 0, 5);
    // Runs after TakeRecordPose for the same reason as in ApplyViewState: the entry's pose becomes
    // the saved orbit.
    LookThroughCameraNumber(entry.m_bCameraView != 0, entry.m_nCameraNumber);
    SetCurrentFloor(entry.m_nFloor);
    if (m_pDoc != nullptr)
    {
        m_pDoc->SetCurrentFloor(entry.m_nFloor);
        // Only the active entry refreshes the floor selector, so other entries of a set do not
        // overwrite its selection.
        if (entry.m_bActive != 0 && m_pDoc->GetViewHost() != nullptr)
            m_pDoc->GetViewHost()->FillFloorSelector(m_pDoc->GetFloorCount(), entry.m_nFloor);
    }
    m_bChanged = true;
}
