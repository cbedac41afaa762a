#include "devices/cameras/GLCameraGate.h"

#include "devices/RegisterAllClasses.h"
#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementUnits.h"
#include "elements/ElementViewServices.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCameraGate, CGLElement, VERSIONABLE_SCHEMA | 1)

void RegisterCameraGateClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCameraGate>();
}

namespace
{
enum : int
{
    GATE_V1 = 1,
    GATE_V2_CHILD_LEVEL = 2, // + child level
    GATE_V3_CONDITIONS = 3,  // + camera number and name conditions on
    GATE_V4_TRANSITION = 4,  // + copy target parameters, TransitionTime
    GATE_VERSION = GATE_V4_TRANSITION,
};

constexpr double kCameraGateDegrees = 180.0 / 3.141592653589793;
// The least number of loads a child-level walk may meet, for loads no document lists (or lists
// yet).
constexpr std::size_t kMostLoadsWalked = 10000;

void Multiply(const double a[16], const double b[16], double out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double d = 0.0;
            for (int k = 0; k < 4; ++k)
                d += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = d;
        }
}

// The placement in pCarrier's frame that puts an element at the world frame m: position (X,
// height, Y) and the rotations about X, the height axis and Y, in the order elements apply them.
void PlacementIn(CGLElement* pCarrier, const double m[16], float afPosition[3], float afRotation[3])
{
    double inverse[16], local[16];
    pCarrier->BuildInverseFrameMatrix(inverse);
    Multiply(inverse, m, local);
    for (int i = 0; i < 3; ++i)
        afPosition[i] = static_cast<float>(local[12 + i]);
    // local = Rx(a) Ry(b) Rz(c) in GL axes (y is the height).
    const double dSin = std::fmax(-1.0, std::fmin(1.0, local[8]));
    afRotation[0] = static_cast<float>(std::atan2(-local[9], local[10]) * kCameraGateDegrees);
    afRotation[1] = static_cast<float>(std::asin(dSin) * kCameraGateDegrees);
    afRotation[2] = static_cast<float>(std::atan2(-local[4], local[0]) * kCameraGateDegrees);
}

CGLCamera* CameraAt(CGLElement* pCarrier, int nPlace)
{
    return dynamic_cast<CGLCamera*>(pCarrier->GetSlotObject(nPlace));
}
} // namespace

namespace
{
// Where a camera stood before it left its carrier's place, to put it back there.
struct SCameraLeft
{
    CGLElement* pCarrier = nullptr;
    int nPlace = 0;
    int bWasPlaced = 0;
};

// Takes the camera out of its carrier's place.
SCameraLeft TakeCameraOut(CGLCamera* pCamera)
{
    SCameraLeft left{pCamera->m_pParentDevice, 0, pCamera->IsPlacedDevice()};
    pCamera->SetPlacedDevice(0);
    if (left.pCarrier != nullptr)
    {
        for (int i = 1; i <= left.pCarrier->GetSlotCapacity(); ++i)
            if (left.pCarrier->GetSlotObject(i) == pCamera)
                left.nPlace = i;
        pCamera->LeaveOwnerList();
        left.pCarrier->CompactSlots();
    }
    return left;
}

// Attaches a camera taken out at the world frame m (taken before it left); refused, it goes back
// where it was.
bool PutCameraAt(CGLCamera* pCamera, const double m[16], CGLElement* pCarrier, int nPlace,
                 const SCameraLeft& left)
{
    float afPosition[3], afRotation[3];
    PlacementIn(pCarrier, m, afPosition, afRotation);
    if (SetCameraView(pCarrier, pCamera, afPosition[0], afPosition[1], afPosition[2], afRotation[0],
                      afRotation[1], afRotation[2], nPlace))
        return true;
    int nOldPlace = left.nPlace;
    if (left.pCarrier != nullptr)
        left.pCarrier->AttachToSlot(pCamera, &nOldPlace);
    pCamera->SetPlacedDevice(left.bWasPlaced);
    return false;
}
} // namespace

bool MoveCameraKeepingPose(CGLCamera* pCamera, CGLElement* pCarrier, int nPlace)
{
    double m[16];
    pCamera->BuildFrameMatrix(m);
    const SCameraLeft left = TakeCameraOut(pCamera);
    return PutCameraAt(pCamera, m, pCarrier, nPlace, left);
}

// ---- Set-up, archive, profile ----

void CGLCameraGate::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.4f;
    m_fWidth = 1.4f;
    m_fHeight = 2.0f;
    SetColor1(0.3f, 0.8f, 0.2f);
    LoadTypeDefaults(this);
}

int CGLCameraGate::ResetForRun()
{
    m_nAddCount = 0;
    PreparePatterns();
    return CGLElement::ResetForRun();
}

void CGLCameraGate::GetCreatedNames(std::vector<std::string>& /*names*/)
{
    if (CQoremuDoc* pDoc = DocumentOf(this))
        pDoc->AddCameraToElement(this);
}

void CGLCameraGate::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(m_nVersion, "CGLCameraGate");
    ar.Field<std::int32_t>(m_nMode);
    ar.Field<std::int32_t>(m_nAddCount);
    ar.Field<std::int32_t>(m_nSwitchOnNormal);
    ar.Field<std::int32_t>(m_nSwitchOnAutoView);
    ar.Field<std::int32_t>(m_bSwitchMultiView);
    ar.Field<std::int32_t>(m_bCameraNameRegex);
    ar.Field(m_strCameraName);
    ar.Field<std::int32_t>(m_bCameraNumberRegex);
    ar.Field(m_strCameraNumber);
    ar.Field<std::int32_t>(m_bCopyNearClip);
    ar.Field<std::int32_t>(m_bCopyOther);
    for (SCondition* p : {&m_DeviceName, &m_BarCode, &m_Destination})
    {
        ar.Field<std::int32_t>(p->m_bOn);
        ar.Field<std::int32_t>(p->m_bRegex);
        ar.Field(p->m_strText);
    }
    ar.Field<std::int32_t>(m_bContinuous);
    ar.Field<std::int32_t>(m_bLimit);
    ar.Field<std::int32_t>(m_nLimit);
    ar.Field<std::int32_t>(nVer, GATE_V2_CHILD_LEVEL, m_nChildLevel);
    ar.Field<std::int32_t>(nVer, GATE_V3_CONDITIONS, m_bCameraNumberOn);
    ar.Field<std::int32_t>(nVer, GATE_V3_CONDITIONS, m_bCameraNameOn);
    ar.Field<std::int32_t>(nVer, GATE_V4_TRANSITION, m_bCopyTarget);
    ar.Field(nVer, GATE_V4_TRANSITION, m_fTransitionTime);
    if (!ar.IsStoring())
    {
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
        m_nVersion = GATE_VERSION;
        PreparePatterns();
    }
}

void CGLCameraGate::PreparePatterns()
{
    for (const SCondition* p : {&m_DeviceName, &m_BarCode, &m_Destination})
        if (p->m_bRegex)
            p->m_Pattern.Prepare(p->m_strText);
    if (m_bCameraNameRegex)
        m_CameraNamePattern.Prepare(m_strCameraName);
    if (m_bCameraNumberRegex)
        m_CameraNumberPattern.Prepare(m_strCameraNumber);
}

float CGLCameraGate::ParseFloat(const std::string& strText)
{
    return static_cast<float>(ProfileTextToNumber(strText));
}

std::string CGLCameraGate::FormatFloat(float fValue)
{
    return FormatProfileNumber(fValue);
}

void CGLCameraGate::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    // Every value in the float form, the switch values too (1 is written 1.000000).
    const auto Put = [&](const char* pszKey, float fValue)
    { WriteProfileText(strSection, strFile, pszKey, FormatFloat(fValue)); };
    Put("Length", m_fLength);
    Put("Height", m_fHeight);
    Put("Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
    Put("TransitionTime", m_fTransitionTime);
    Put("SwitchCameraOnNormal", static_cast<float>(m_nSwitchOnNormal));
    Put("SwitchCameraOnAutoView", static_cast<float>(m_nSwitchOnAutoView));
    Put("SwitchCameraOfMultiView", static_cast<float>(m_bSwitchMultiView));
}

void CGLCameraGate::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLCameraGate;
    using E = CGLElement;
    E* pBase = this;
    const std::string& s = strSection;
    const std::string& f = strFile;
    SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", pBase, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", pBase, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(s, f, this);
    SyncProfileFloat(s, f, "TransitionTime", this, &C::GetTransitionTime, &C::SetTransitionTime);
    SyncProfileInt(s, f, "SwitchCameraOnNormal", this, &C::GetSwitchCameraOnNormal,
                   &C::SetSwitchCameraOnNormal);
    SyncProfileInt(s, f, "SwitchCameraOnAutoView", this, &C::GetSwitchCameraOnAutoView,
                   &C::SetSwitchCameraOnAutoView);
    SyncProfileInt(s, f, "SwitchCameraOfMultiView", this, &C::GetSwitchCameraOfMultiView,
                   &C::SetSwitchCameraOfMultiView);
}

void CGLCameraGate::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "CameraGate",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Loads passing ----

int CGLCameraGate::AddBox(CGLElement* pLoad)
{
    OnLoadPassing(pLoad);
    return m_pNextDevice != nullptr ? m_pNextDevice->AddBox(pLoad) : 0;
}

int CGLCameraGate::AddBoxToPrevious(CGLElement* pLoad)
{
    return m_pPreviousDevice != nullptr ? m_pPreviousDevice->AddBoxToPrevious(pLoad) : 0;
}

float CGLCameraGate::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    // The room of the device behind, for a load; asked for no load, the gate has none. A ring
    // of gates without a device that has room of its own has none.
    static int s_nDepth = 0;
    if (pLoad == nullptr || m_pNextDevice == nullptr || s_nDepth > 16)
        return 0.0f;
    ++s_nDepth;
    const float f = m_pNextDevice->GetFreeRoom(this, pLoad);
    --s_nDepth;
    return f;
}

namespace
{
// A room question down a line looks as far as the conveyors' walk does: its list holds the
// conveyor that asked and at most eleven elements after it.
constexpr std::size_t MAX_ROOM_WALK = 11;
} // namespace

float CGLCameraGate::GetFreeRoomAhead(CGLElement* /*pFrom*/, CGLElement* pLoad, float fOffset,
                                      CElementList& visited)
{
    if (m_pNextDevice == nullptr || visited.size() > MAX_ROOM_WALK ||
        std::find(visited.begin(), visited.end(), this) != visited.end())
        return 0.0f;
    visited.push_back(this);
    return m_pNextDevice->GetFreeRoomAhead(this, pLoad, fOffset, visited);
}

float CGLCameraGate::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // A ring of gates without a device that has room of its own has none.
    static int s_nDepth = 0;
    if (m_pNextDevice == nullptr || s_nDepth > 16)
        return 0.0f;
    ++s_nDepth;
    const float f = m_pNextDevice->PeekFreeRoom(this);
    --s_nDepth;
    return f;
}

float CGLCameraGate::PeekFreeRoomAhead(const CGLElement* /*pFrom*/,
                                       CConstElementList& visited) const
{
    if (m_pNextDevice == nullptr || visited.size() > MAX_ROOM_WALK ||
        std::find(visited.begin(), visited.end(), this) != visited.end())
        return 0.0f;
    visited.push_back(this);
    return m_pNextDevice->PeekFreeRoomAhead(this, visited);
}

float CGLCameraGate::GetFreeRoomForCar2(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    // A ring of gates without a device that has room of its own has none.
    static int s_nDepth = 0;
    if (m_pPreviousDevice == nullptr || s_nDepth > 16)
        return 0.0f;
    ++s_nDepth;
    const float f = m_pPreviousDevice->GetFreeRoomForCar2(this, pLoad);
    --s_nDepth;
    return f;
}

bool CGLCameraGate::SCondition::Holds(const std::string& strValue) const
{
    if (!m_bOn)
        return true;
    return m_bRegex ? m_Pattern.Matches(strValue, m_strText) : strValue == m_strText;
}

void CGLCameraGate::CollectCandidates(CGLElement* pElement)
{
    m_Candidates.clear();
    if (m_nChildLevel <= 0)
    {
        m_Candidates.push_back(pElement);
        return;
    }
    // The loads carried that many levels below (what a tray holds, what a pallet carries),
    // walked a level at a time. The walk ends where nothing is carried, so a deep level from a
    // file costs no more than the nesting there is. No walk of a sound model meets more loads
    // than the model has elements; a damaged one whose holders hold one another in a ring would
    // be followed without end (or deeper than the stack), so it ends there with no candidate.
    const CQoremuDoc* pDoc = DocumentOf(this);
    const std::size_t nMost =
        std::max<std::size_t>(pDoc != nullptr ? pDoc->GetElementCount() : 0, kMostLoadsWalked);
    std::size_t nMet = 0;
    m_Candidates.push_back(pElement);
    for (int nLevel = 0; nLevel < m_nChildLevel && !m_Candidates.empty(); ++nLevel)
    {
        nMet += m_Candidates.size();
        if (nMet > nMost)
        {
            m_Candidates.clear();
            return;
        }
        m_NextLevel.clear();
        for (CGLElement* p : m_Candidates)
            p->CollectByKey(0, std::string(), m_NextLevel);
        m_Candidates.swap(m_NextLevel);
    }
}

bool CGLCameraGate::MatchesDevice(CGLElement* pCandidate) const
{
    // The destination is compared for equality like the name and the barcode: the condition's
    // text is what the user asked for, not merely some destination.
    // A text is read only for a condition that is on: the barcode comes as a copy.
    return m_DeviceName.Holds(pCandidate->m_strName) &&
           (!m_BarCode.m_bOn || m_BarCode.Holds(pCandidate->GetBarCode())) &&
           m_Destination.Holds(pCandidate->GetDestination());
}

bool CGLCameraGate::MatchesCamera(CGLCamera* pCamera) const
{
    if (m_bCameraNameOn &&
        !(m_bCameraNameRegex ? m_CameraNamePattern.Matches(pCamera->m_strName, m_strCameraName)
                             : pCamera->m_strName == m_strCameraName))
        return false;
    if (!m_bCameraNumberOn)
        return true;
    if (m_bCameraNumberRegex)
        return m_CameraNumberPattern.Matches(std::to_string(pCamera->GetCameraNo()),
                                             m_strCameraNumber);
    return pCamera->GetCameraNo() == std::atoi(m_strCameraNumber.c_str());
}

void CGLCameraGate::StorePoseBeforeMove(CGLCamera* pCamera) const
{
    if (m_fTransitionTime > 0.0f && HasSwitch())
        pCamera->StorePose();
}

int CGLCameraGate::OnLoadPassing(CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0;
    CollectCandidates(pElement);
    if (m_nMode == MODE_ADD)
    {
        if ((m_bLimit && m_nAddCount >= m_nLimit) || (CountSlotObjects() == 0 && !m_bContinuous))
            return 0;
        CGLElement* pTarget = nullptr;
        for (CGLElement* p : m_Candidates)
            if (MatchesDevice(p))
            {
                pTarget = p;
                break;
            }
        // Cameras handed out before come back first, even when this load does not match.
        if (CountSlotObjects() == 0 && !GatherCameras())
            return 0;
        if (pTarget == nullptr || !GetPower())
            return 0;
        return GiveCameras(pTarget);
    }
    if (m_nMode == MODE_CHANGE && CountSlotObjects() == 0)
        return 0;
    std::vector<CGLCamera*>& cameras = m_Cameras;
    cameras.clear();
    for (CGLElement* p : m_Candidates)
        if (MatchesDevice(p))
            for (int i = 1; i <= p->GetSlotCapacity(); ++i)
                if (CGLCamera* pCamera = CameraAt(p, i); pCamera && MatchesCamera(pCamera))
                    cameras.push_back(pCamera);
    if (cameras.empty() || !GetPower())
        return 0;
    if (m_nMode == MODE_CHANGE)
    {
        CameraPlaces placed{};
        for (CGLCamera* pCamera : cameras)
        {
            const int n = pCamera->GetLocalCameraNo();
            CGLCamera* pModel = n >= 1 && n <= kCameraPlaces ? CameraAt(this, n) : nullptr;
            if (pModel == nullptr)
                continue;
            StorePoseBeforeMove(pCamera);
            if (m_bCopyOther)
            {
                double m[16];
                pModel->BuildFrameMatrix(m);
                float afPosition[3], afRotation[3];
                CGLElement* pCarrier = pCamera->m_pParentDevice;
                if (pCarrier != nullptr)
                {
                    PlacementIn(pCarrier, m, afPosition, afRotation);
                    pCamera->SetPosition(afPosition[0], afPosition[1], afPosition[2]);
                    pCamera->SetRotation(afRotation[0], afRotation[1], afRotation[2]);
                }
                pCamera->SetViewDistance(pModel->GetViewDistance());
            }
            if (m_bCopyTarget)
            {
                pCamera->SetTargetName(pModel->GetTargetName());
                pCamera->SetTarget(pModel->GetTarget());
            }
            if (m_bCopyNearClip)
            {
                pCamera->SetNearClipRatio(pModel->GetNearClipRatio());
                pCamera->SetMinClipDistance(pModel->GetMinClipDistance());
            }
            if (placed[static_cast<std::size_t>(n - 1)] == nullptr)
                placed[static_cast<std::size_t>(n - 1)] = pCamera;
        }
        SwitchViews(placed);
        return 1;
    }
    // Every matched camera goes home first; the views return from those taken back after. One
    // riding on its own owner is home already, and the views come back from it as well.
    std::size_t nBack = 0;
    for (CGLCamera* pCamera : cameras)
    {
        StorePoseBeforeMove(pCamera);
        if (Recover(pCamera) != ERecovered::NOT_BACK)
            cameras[nBack++] = pCamera;
    }
    cameras.resize(nBack);
    for (CGLCamera* pCamera : cameras)
        ReturnViews(pCamera);
    return 1;
}

bool CGLCameraGate::GatherCameras()
{
    CQoremuDoc* pDoc = DocumentOf(this);
    if (pDoc == nullptr)
        return false;
    CElementList& owned = m_Owned;
    owned.clear();
    pDoc->CollectGateCameras(m_strName, owned);
    bool bPlaced = false;
    for (std::size_t i = 0; i < owned.size() && i < kCameraPlaces; ++i)
        if (auto* pCamera = dynamic_cast<CGLCamera*>(owned[i]))
            bPlaced |= MoveCameraKeepingPose(pCamera, this, static_cast<int>(i) + 1);
    return bPlaced;
}

int CGLCameraGate::GiveCameras(CGLElement* pTarget)
{
    CameraPlaces placed{};
    for (int i = 1; i <= kCameraPlaces; ++i)
    {
        CGLCamera* pCamera = CameraAt(this, i);
        if (pCamera == nullptr)
            continue;
        // The pose is worked out from where the camera stands, so it is taken before it leaves.
        double m[16];
        pCamera->BuildFrameMatrix(m);
        StorePoseBeforeMove(pCamera);
        // Out of the gate's place first: the camera the load holds there may be one of this
        // gate's own coming home into that place.
        const SCameraLeft left = TakeCameraOut(pCamera);
        // A camera the load already holds at that place goes home first, or out of the model.
        // One that rides on this load as its owner has no other home: it goes too.
        if (CGLCamera* pHeld = CameraAt(pTarget, i);
            pHeld != nullptr && Recover(pHeld) != ERecovered::MOVED)
            if (CQoremuDoc* pDoc = DocumentOf(this))
                pDoc->RemoveElement(pHeld, 1);
        if (!PutCameraAt(pCamera, m, pTarget, i, left))
            return 0;
        placed[static_cast<std::size_t>(i - 1)] = pCamera;
    }
    // Whether an element carries cameras is read from its occupied places: no flag to refresh.
    ++m_nAddCount;
    if (HasSwitch())
        SwitchViews(placed);
    return 1;
}

CGLCameraGate::ERecovered CGLCameraGate::Recover(CGLCamera* pCamera)
{
    CQoremuDoc* pDoc = DocumentOf(this);
    CGLElement* pOwner = pDoc != nullptr ? pDoc->FindElement(pCamera->GetOwnerName()) : nullptr;
    if (pOwner == nullptr)
        return ERecovered::NOT_BACK;
    // A camera already at its owner stays where it is: there is nothing to move.
    if (pOwner == pCamera->m_pParentDevice)
        return ERecovered::ALREADY_HOME;
    return MoveCameraKeepingPose(pCamera, pOwner, pCamera->GetLocalCameraNo())
               ? ERecovered::MOVED
               : ERecovered::NOT_BACK;
}

void CGLCameraGate::SwitchViews(const CameraPlaces& placed) const
{
    CQoremuDoc* pDoc = DocumentOf(this);
    CDocViewHost* pHost = pDoc != nullptr ? pDoc->GetViewHost() : nullptr;
    if (pHost == nullptr)
        return;
    const auto Switch = [&](int nView, CGLElement* pCamera)
    {
        if (pHost->IsAutoViewPointControl(nView))
        {
            if (m_nSwitchOnAutoView > 0)
                pHost->SwitchCameraView(nView, pCamera, m_nSwitchOnAutoView == 1, -2,
                                        m_fTransitionTime);
        }
        else if (m_nSwitchOnNormal != 0)
            pHost->SwitchCameraView(nView, pCamera, m_nSwitchOnNormal == 1, 0, m_fTransitionTime);
    };
    const int nViews = pHost->GetViewCount();
    for (int n = 1; n <= static_cast<int>(placed.size()); ++n)
    {
        CGLElement* pCamera = placed[static_cast<std::size_t>(n - 1)];
        if (pCamera == nullptr)
            continue;
        if (!m_bSwitchMultiView)
        {
            if (nViews >= 1)
                Switch(1, pCamera);
            return;
        }
        if (n <= nViews)
            Switch(n, pCamera);
    }
}

void CGLCameraGate::ReturnViews(CGLCamera* pCamera) const
{
    CQoremuDoc* pDoc = DocumentOf(this);
    CDocViewHost* pHost = pDoc != nullptr ? pDoc->GetViewHost() : nullptr;
    if (pHost == nullptr)
        return;
    const int nView = m_bSwitchMultiView ? pCamera->GetLocalCameraNo() : 1;
    if (nView < 1 || nView > pHost->GetViewCount())
        return;
    const bool bAuto = pHost->IsAutoViewPointControl(nView);
    if ((bAuto ? m_nSwitchOnAutoView : m_nSwitchOnNormal) == 1)
        pHost->SwitchToCamera(nView, pCamera, bAuto ? -2 : 0, m_fTransitionTime);
}

// ---- Drawing ----

void CGLCameraGate::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    const CElementViewServices* pServices = GetElementViewServices(pView);
    if (bDrawShape && (m_bVisible || (pServices && pServices->IsShowingHiddenDevices())))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Boxes given as (width across, length along, height), standing on their base.
        for (float fSide : {-0.5f, 0.5f})
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, fSide * m_fWidth);
            DrawSolidBox(0.1f, m_fLength, m_fHeight, 1);
            glPopMatrix();
        }
        glPushMatrix();
        glTranslatef(0.0f, m_fHeight * 0.9f, 0.0f);
        DrawSolidBox(m_fWidth, m_fLength, m_fHeight * 0.1f, 1);
        glPopMatrix();
        if (m_nMode != MODE_ADD)
            for (int i = 0; i < static_cast<int>(m_fHeight * 5.0f); ++i)
            {
                glPushMatrix();
                glTranslatef(0.0f, 0.2f * static_cast<float>(i), 0.0f);
                DrawSolidBox(m_fWidth, 0.02f, 0.02f, 1);
                glPopMatrix();
            }
        if (m_nMode == MODE_RECOVER)
            for (int i = 0; i < static_cast<int>(m_fWidth * 5.0f); ++i)
            {
                glPushMatrix();
                glTranslatef(0.0f, 0.0f, -0.5f * m_fWidth + 0.2f * static_cast<float>(i));
                DrawSolidBox(0.02f, 0.02f, m_fHeight, 1);
                glPopMatrix();
            }
    }
    glPopMatrix();
}

void CGLCameraGate::ShowContextMenu()
{
    TrackElementMenu(1, 432, this);
}
