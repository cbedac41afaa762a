/*
 * Serves devices with location decoding, view requests, camera bookkeeping and per-floor settings.
 * View requests go through m_pViewHost, which may be null: they then do nothing or return false or
 * zero. Cameras sit in m_CameraArray at their number minus one, with null for a free place, so
 * code that walks the array has to expect gaps. The floor arrays run parallel to m_aFloorElevation
 * and get their common length from SetFloorElevations, which has to run before a setting for a
 * floor can be stored.
 */
#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "elements/GLElement.h"
#include "kernel/TextFunctions.h"

#include <limits>

#include "platform/Safeguards.h"

// ---- Services for devices ----

bool CQoremuDoc::ConvertLocationCode(const std::string& strCode, const std::string& strKind,
                                     std::string& strDevice, std::string& strLocation) const
{
    // Eight bytes of the code page: an area of one double-byte character is the first two.
    if (CodePageLength(strCode) != 8)
        return false;
    // An ordinary code splits into four pairs: "01020304" gives device "STOCK01" and location
    // "02-03-04". The three codes excluded here name no stock and resolve only for the kind
    // "ENTRY"; otherwise the result is false and both output strings stay as they were.
    if (strCode != "10000000" && strCode != "00000000" && strCode != "01000000")
    {
        strDevice = "STOCK" + CodePageMid(strCode, 0, 2);
        strLocation = CodePageMid(strCode, 2, 2) + "-" + CodePageMid(strCode, 4, 2) + "-" +
                      CodePageMid(strCode, 6, 2);
        return true;
    }
    if (strKind == "ENTRY")
    {
        strDevice = "ROUND_ROBIN_01";
        strLocation = "0-0-0";
        return true;
    }
    return false;
}

int CQoremuDoc::RedrawAllViews()
{
    if (m_pViewHost)
        m_pViewHost->RenderAllViews();
    return 0;
}

// ---- Views ----

void CQoremuDoc::FocusActiveView()
{
    if (m_pViewHost)
        m_pViewHost->FocusActiveView();
}

bool CQoremuDoc::StartConnectionInActiveView(const std::string& strName)
{
    return m_pViewHost != nullptr && m_pViewHost->StartNamedConnection(strName);
}

bool CQoremuDoc::MakeViewContextCurrent()
{
    return m_pViewHost != nullptr && m_pViewHost->MakeFirstViewCurrent();
}

void CQoremuDoc::ReleaseViewContext()
{
    if (m_pViewHost)
        m_pViewHost->ReleaseFirstView();
}

int CQoremuDoc::GetViewCount() const
{
    return m_pViewHost ? m_pViewHost->GetViewCount() : 0;
}

void CQoremuDoc::SetViewCount(int n)
{
    if (m_pViewHost == nullptr)
        return;
    // Views are numbered from 1 and closed from the highest down, so the numbers still to be
    // closed stay valid. Going from 4 to 2 closes 4, then 3; a negative n stops once view 1 is
    // closed.
    for (int nView = m_pViewHost->GetViewCount(); nView > n && nView > 0; --nView)
        m_pViewHost->CloseView(nView);
    for (int nView = m_pViewHost->GetViewCount(); nView < n; ++nView)
        m_pViewHost->OpenNewView();
}

void CQoremuDoc::NotifyViewsElementRemoved(CGLElement* pElement)
{
    if (m_pViewHost)
        m_pViewHost->ForgetElement(pElement);
}

// ---- Cameras ----

void CQoremuDoc::RegisterCamera(CGLElement* pCamera)
{
    auto* pClient = dynamic_cast<CCameraClient*>(pCamera);
    if (pClient == nullptr)
        return;
    // The first gap is reused before the array grows, so the other cameras keep their numbers:
    // with places 1 and 3 taken, the new camera becomes number 2.
    std::size_t nPlace = 0;
    while (nPlace < m_CameraArray.size() && m_CameraArray[nPlace] != nullptr)
        ++nPlace;
    if (nPlace == m_CameraArray.size())
        m_CameraArray.push_back(pCamera);
    else
        m_CameraArray[nPlace] = pCamera;
    pClient->SetCameraNumber(static_cast<int>(nPlace) + 1);
}

// The caller records the creation for undo: a new gate's camera is part of the gate's creation.
CGLElement* CQoremuDoc::AddCameraToElement(CGLElement* pElement)
{
    if (pElement == nullptr || pElement->CountSlotObjects() >= pElement->GetSlotCapacity())
        return nullptr;
    CGLElement* pCamera = CreateLoadOfClass("CGLCamera", "CAMERA_");
    auto* pClient = dynamic_cast<CCameraClient*>(pCamera);
    if (pClient == nullptr)
    {
        // Until AttachToSlot succeeds the camera belongs to this function, so both failure paths
        // delete it; deleting null is harmless when the creation itself failed.
        delete pCamera;
        return nullptr;
    }
    float afPosition[3], afRotation[3];
    pElement->GetDefaultCameraPose(&afPosition[0], &afPosition[1], &afPosition[2], &afRotation[0],
                                   &afRotation[1], &afRotation[2]);
    pCamera->SetPlacedDevice(0); // placed in its carrier's frame, it travels with it
    int nPlace = 0;
    if (!pElement->AttachToSlot(pCamera, &nPlace))
    {
        delete pCamera;
        return nullptr;
    }
    // Cameras on one carrier are stacked and fanned out by their place, counted from 1. With h =
    // 2, place 3 lies 2 * 2 + 1 = 5 above the default pose and is turned by a further 180 degrees.
    const float h = pCamera->GetHeight();
    pCamera->SetPosition(afPosition[0],
                         afPosition[1] + static_cast<float>(nPlace - 1) * h + 0.5f * h,
                         afPosition[2]);
    pCamera->SetRotation(afRotation[0], afRotation[1] + 90.0f * static_cast<float>(nPlace - 1),
                         afRotation[2]);
    pClient->SetOwner(pElement->m_strName, nPlace);
    AddElement(pCamera, true);
    SetModifiedFlag();
    if (!IsRunning() || m_bAnimation == 0)
        RedrawAllViews();
    return pCamera;
}

CGLElement* CQoremuDoc::FindNextCamera(int nStart, int& nIndex) const
{
    nIndex = 0;
    const int nSize = static_cast<int>(m_CameraArray.size());
    if (nSize == 0)
        return nullptr;
    // The search includes nStart itself and wraps round once: with three places and nStart 3 it
    // tries 3, 1, 2. A start outside the array begins at 1, and nIndex stays 0 when no camera is
    // found.
    if (nStart > nSize || nStart < 1)
        nStart = 1;
    for (int k = 0; k < nSize; ++k)
    {
        const int nPlace = (nStart - 1 + k) % nSize + 1;
        if (CGLElement* p = m_CameraArray[static_cast<std::size_t>(nPlace - 1)])
        {
            nIndex = nPlace;
            return p;
        }
    }
    return nullptr;
}

bool CQoremuDoc::CollectGateCameras(const std::string& strGate, CElementList& cameras) const
{
    bool bPlaced = false;
    for (CGLElement* p : m_CameraArray)
    {
        auto* pCamera = dynamic_cast<CCameraClient*>(p);
        if (pCamera == nullptr || pCamera->GetGateName() != strGate)
            continue;
        const int nGate = pCamera->GetGateIndex();
        if (nGate < 1 || nGate > MAX_CAMERA_NUMBER)
            continue; // an index from a damaged model is not allowed to grow the array
        if (cameras.size() < static_cast<std::size_t>(nGate))
            cameras.resize(static_cast<std::size_t>(nGate), nullptr);
        // The first camera found for a gate index keeps the place, and entries the caller already
        // had are not overwritten. The result is therefore true only if this call filled a place.
        CGLElement*& pSlot = cameras[static_cast<std::size_t>(nGate - 1)];
        if (pSlot == nullptr)
        {
            pSlot = p;
            bPlaced = true;
        }
    }
    return bPlaced;
}

void CQoremuDoc::NotifyCamerasElementRemoved(CGLElement* pElement)
{
    for (CGLElement* p : m_CameraArray)
        if (p && p != pElement)
            p->OnElementDeleted(pElement);
}

// Passing null finds the first camera that has no target.
CGLElement* CQoremuDoc::FindCameraOfTarget(const CGLElement* pElement) const
{
    for (CGLElement* p : m_CameraArray)
        if (auto* pCamera = dynamic_cast<CCameraClient*>(p);
            pCamera && pCamera->GetTarget() == pElement)
            return p;
    return nullptr;
}

void CQoremuDoc::FollowWithCamera(CGLElement* pCamera, CGLElement* pElement)
{
    if (auto* pClient = dynamic_cast<CCameraClient*>(pCamera))
        pClient->SetTarget(pElement);
}

void CQoremuDoc::RemoveAllCameras()
{
    // The loop runs over a copy, so a removal that alters m_CameraArray cannot disturb it.
    // Clearing afterwards also drops the gaps, and numbering starts again at 1.
    const CElementList aCameras = m_CameraArray;
    for (CGLElement* p : aCameras)
        if (p)
            RemoveElement(p, 1);
    m_CameraArray.clear();
}

// ---- Floors ----

int CQoremuDoc::FloorOfHeight(double dHeight) const
{
    // The last floor not above the height wins, which relies on elevations in ascending order:
    // with 0, 5 and 10, a height of 5 gives floor 1, and -1 gives no floor (-1).
    int nFloor = -1;
    for (std::size_t i = 0; i < m_aFloorElevation.size(); ++i)
        if (!(m_aFloorElevation[i] > dHeight))
            nFloor = static_cast<int>(i);
    return nFloor;
}

void CQoremuDoc::SetFloorElevations(const std::vector<double>& a)
{
    m_aFloorElevation = a;
    // Resizing keeps the settings of floors that remain; only added floors take the defaults given
    // here, and a shorter list drops the settings at the end.
    m_aUnderlayRebuildFlags.resize(a.size(), 1);
    m_aUnderlaySwitches.resize(a.size(), 0);
    m_aUnderlayLayerMasks.resize(a.size(), 255);
    m_aFloors.resize(a.size());
}

void CQoremuDoc::ShowElementFloor(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    m_nCurrentFloor = pElement->GetFloorField();
    if (m_pViewHost)
        m_pViewHost->ShowFloor(m_nCurrentFloor);
}

// Reads the array that SetFloorSettingB writes; an unknown floor reads as 0, the same as a new
// floor's default.
int CQoremuDoc::GetFloorSetting(int nFloor) const
{
    if (nFloor < 0 || static_cast<std::size_t>(nFloor) >= m_aUnderlaySwitches.size())
        return 0;
    return m_aUnderlaySwitches[static_cast<std::size_t>(nFloor)];
}

namespace
{
// A floor outside the array is ignored, so a setter never adds a floor.
void SetIn(std::vector<int>& a, int nFloor, int nValue)
{
    if (nFloor >= 0 && static_cast<std::size_t>(nFloor) < a.size())
        a[static_cast<std::size_t>(nFloor)] = nValue;
}
} // namespace

void CQoremuDoc::SetFloorSettingA(int nFloor, int nValue)
{
    SetIn(m_aUnderlayRebuildFlags, nFloor, nValue);
}
void CQoremuDoc::SetFloorSettingB(int nFloor, int nValue)
{
    SetIn(m_aUnderlaySwitches, nFloor, nValue);
}
void CQoremuDoc::SetFloorSettingC(int nFloor, int nValue)
{
    SetIn(m_aUnderlayLayerMasks, nFloor, nValue);
}
