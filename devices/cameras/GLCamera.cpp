/*
 * Implements a camera element that either looks along its own x axis or aims at another element.
 * CapturePose is the centre: it works out eye, target point, up vector and aim angles into members
 * that const code may change, and GetViewVectors, GetPose and Draw call it before they use them.
 * The zoom stays out of those members and is applied when view vectors are handed out. Drawing has
 * two passes, the body in Draw and the frustum in DrawTranslucent, with a flag bit that must
 * follow the frustum switch. The remaining code saves the camera in versioned form, copies it,
 * loads its optional mesh and exchanges its type defaults with a profile.
 */
#include "devices/cameras/GLCamera.h"

#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/CarModels.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementViewServices.h"
#include "elements/GL3DSGraphic.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCamera, CGLElement, VERSIONABLE_SCHEMA | 1)

void RegisterCameraClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCamera>();
}

namespace
{
// Each value is the first version that holds the fields named beside it. A new field needs a new
// value, a place at the end of Serialize and CAMERA_VERSION moved on to it; a field put in between
// would shift everything read after it.
enum : int
{
    CAMERA_V1 = 1,               // target, target name, frustum, eye line
    CAMERA_V2_DISTANCE = 2,      // + ViewDistance, camera number
    CAMERA_V3_CLIP = 3,          // + local camera number, near-plane ratio and minimum
    CAMERA_V4_OWNER = 4,         // + owner name
    CAMERA_V5_ZOOM = 5,          // + zoom, near-plane constant
    CAMERA_V6_MODEL = 6,         // + model use, target offset, model placement
    CAMERA_V7_VIEW_DISTANCE = 7, // + UseViewDistance
    CAMERA_V8_STORED_POSE = 8,   // + stored pose
    CAMERA_VERSION = CAMERA_V8_STORED_POSE,
};

constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 180.0 / kPi;

// Applies a 4x4 matrix in OpenGL's column order, with the translation in m[12] to m[14]. The input
// is treated as a point, so a direction needs the transformed origin subtracted afterwards, as
// CapturePose does for the up vector.
void Transform(const double m[16], double x, double y, double z, float out[3])
{
    out[0] = static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]);
    out[1] = static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]);
    out[2] = static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]);
}

bool IsZero(const float v[3])
{
    return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
}

} // namespace

// The camera owns its mesh. The parent is told so that it can drop its pointer to the camera,
// except while the document closes, when the parent is not called.
CGLCamera::~CGLCamera()
{
    delete m_pModel;
    if (m_pParentDevice != nullptr && m_pDocument != nullptr && !m_pDocument->IsClosing())
        m_pParentDevice->OnElementDeleted(this);
}

// The base class runs first, so the camera's own sizes and colours replace whatever it set.
void CGLCamera::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.15f;
    m_fWidth = 0.6f;
    m_fHeight = 0.4f;
    SetColor1(0.4f, 0.4f, 0.9f);
    m_fColor2R = 0.9f, m_fColor2G = 0.9f, m_fColor2B = 0.4f;
    m_fColor3R = 0.5f, m_fColor3G = 0.8f, m_fColor3B = 0.2f;
    m_pTarget = nullptr;
    m_strTargetName.clear();
    m_bShowFrustum = m_bShowEyeLine = 0;
    m_fViewDistance = 20.0f;
    m_nCameraNo = 0;
    m_nLocalCameraNo = 1;
    m_fNearClipRatio = 0.0f;
    m_fMinClipDistance = 0.2f;
    m_strOwnerName.clear();
    m_fZoom = 1.0f;
    m_fNearClipConst = 0.2f;
    m_bUseModel = 0;
    for (int i = 0; i < 3; ++i)
    {
        m_afTargetOffset[i] = m_afModelRotation[i] = m_afModelPosition[i] = 0.0f;
        m_afModelScale[i] = 1.0f;
        m_afEye[i] = m_afTargetPoint[i] = m_afUp[i] = 0.0f;
    }
    // Agrees with the view distance of 20 along x and an up vector along y, so the pose members
    // are usable before the first CapturePose.
    m_afTargetPoint[0] = 20.0f;
    m_afUp[1] = 1.0f;
    m_bUseViewDistance = 0;
    m_StoredPose = CViewPoint();
    m_fActualDistance = 20.0f;
    m_dAimYaw = m_dAimPitch = 0.0;
    m_nVersion = CAMERA_VERSION;
    // Comes last, so that the fixed values above do not overwrite what the type defaults supply.
    LoadTypeDefaults(this);
}

// Reading and writing run through the same statements, so their order is the file format. The
// storing branches must write exactly what the loading branches read.
void CGLCamera::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    int nVer = ar.SerializeVersion(m_nVersion, "CGLCamera");
    // Written as part of a copy: the copied target and owner only.
    CElementChildList* pCopy = ar.IsStoring() ? GetActiveChildList(*this) : nullptr;
    if (ar.IsStoring())
    {
        // The newest version is used for the tests below, so a camera read from an older file is
        // stored with all its fields.
        nVer = CAMERA_VERSION;
        CGLElement* pTarget = pCopy != nullptr ? pCopy->m_pCopiedObject : m_pTarget;
        ar.WriteObject(pTarget);
        if (pCopy != nullptr)
        {
            // The name comes from the copied target, not from m_strTargetName. If the target was
            // not copied along, both the pointer and the name are written empty, so the copy does
            // not refer back to the original's target.
            std::string strTargetName = pTarget != nullptr ? pTarget->m_strName : std::string();
            ar.Field(strTargetName);
        }
    }
    else
        ar >> m_pTarget;
    // pCopy is null on every load, so this line also reads the name that the copy branch above
    // wrote. The two must stay one string at the same place.
    if (pCopy == nullptr)
        ar.Field(m_strTargetName);
    ar.Field<std::int32_t>(m_bShowFrustum);
    ar.Field<std::int32_t>(m_bShowEyeLine);
    ar.Field(nVer, CAMERA_V2_DISTANCE, m_fViewDistance);
    ar.Field<std::int32_t>(nVer, CAMERA_V2_DISTANCE, m_nCameraNo);
    ar.Field<std::int32_t>(nVer, CAMERA_V3_CLIP, m_nLocalCameraNo);
    ar.Field(nVer, CAMERA_V3_CLIP, m_fNearClipRatio);
    ar.Field(nVer, CAMERA_V3_CLIP, m_fMinClipDistance);
    if (pCopy != nullptr)
    {
        // The owner follows the same rule as the target: its name is written only if the owner is
        // in the copied set, otherwise an empty string keeps the place.
        const CElementList& owner = pCopy->ClassList(0);
        std::string strOwnerName = owner.empty() ? std::string() : owner.front()->m_strName;
        ar.Field(strOwnerName);
    }
    else
        ar.Field(nVer, CAMERA_V4_OWNER, m_strOwnerName);
    ar.Field(nVer, CAMERA_V5_ZOOM, m_fZoom);
    ar.Field(nVer, CAMERA_V5_ZOOM, m_fNearClipConst);
    ar.Field<std::int32_t>(nVer, CAMERA_V6_MODEL, m_bUseModel);
    for (float* pArray : {m_afTargetOffset, m_afModelRotation, m_afModelPosition, m_afModelScale})
        for (int i = 0; i < 3; ++i)
            ar.Field(nVer, CAMERA_V6_MODEL, pArray[i]);
    ar.Field<std::int32_t>(nVer, CAMERA_V7_VIEW_DISTANCE, m_bUseViewDistance);
    if (nVer >= CAMERA_V8_STORED_POSE)
        m_StoredPose.Serialize(ar);
    // The frustum is drawn in the translucent pass: a camera read shows it as it was saved.
    // Stored, the camera stays as it is, so that saving twice writes the same bytes.
    if (ar.IsLoading())
    {
        // Earlier versions of this program marked a frustum-showing camera wholly translucent
        // (its body was then never drawn); that mark without the part mark came from the frustum.
        const unsigned nFlags = GetFlagWord(0);
        if (m_bShowFrustum && (nFlags & ELEMENT_FLAG_TRANSLUCENT) != 0 &&
            (nFlags & kTranslucentPartBit) == 0)
            SetFlagWord(0, nFlags & ~ELEMENT_FLAG_TRANSLUCENT);
        // Has to follow the test above: it sets the part bit, and the test recognises an old
        // camera by that bit being absent.
        SetShowFrustum(m_bShowFrustum);
    }
}

// Prepares what a copy stores for this camera: the target if it is among the copied elements, and
// the owner in class list 0. The owner is known only by name, so the first element of that name is
// taken. The list is cleared first, because an owner left from an earlier copy would otherwise be
// written again.
void CGLCamera::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    m_pUndoSubstitute->m_pCopiedObject = IsInCopiedSet(elements, m_pTarget) ? m_pTarget : nullptr;
    CElementList& owner = m_pUndoSubstitute->ClassList(0);
    owner.clear();
    if (!m_strOwnerName.empty())
        for (CGLElement* p : elements)
            if (p != nullptr && p->m_strName == m_strOwnerName)
            {
                owner.push_back(p);
                break;
            }
}

void CGLCamera::ShowContextMenu()
{
    TrackElementMenu(2, 432, this);
}

// Uses the same pair of numbers, 2 and 432, as ShowContextMenu, so that the texts belong to the
// menu shown there. Change both together.
int CGLCamera::GetPropertyPageTexts(std::vector<std::string>& texts)
{
    return ReadMenuTextsIntoRecord(2, texts, 432) ? 1 : 0;
}

// The switch should be changed through here, because DrawFrustum tests the switch while the
// translucent pass depends on the flag bit. Setting the field alone would let the two disagree.
void CGLCamera::SetShowFrustum(int b)
{
    m_bShowFrustum = b;
    // The frustum is the camera's translucent part: the body stays opaque in the normal pass.
    const unsigned nFlags = GetFlagWord(0);
    SetFlagWord(0, b ? (nFlags | kTranslucentPartBit) : (nFlags & ~kTranslucentPartBit));
}

void CGLCamera::DrawTranslucent(CQoremuView* pView, int /*nFlag*/, int /*bSolid*/) const
{
    DrawFrustum(pView);
}

// ---- Pose ----

float CGLCamera::GetEffectiveDistance() const
{
    // With a target this is the distance found by the last CapturePose, so it is only as fresh as
    // that call.
    return m_pTarget != nullptr ? m_fActualDistance : m_fViewDistance;
}

float CGLCamera::GetZoomDivisor() const
{
    // With UseViewDistance on, the divisor makes an aimed camera show its target as if from the
    // view distance. Zoom 2, real distance 40 and view distance 20 give 2 * 40 / 20 = 4, which
    // puts the eye 40 / 4 = 10 from the target, the same as 20 / 2. A view distance of zero would
    // divide by zero, so the plain zoom is used.
    if (m_pTarget != nullptr && m_bUseViewDistance && m_fViewDistance != 0.0f)
        return m_fZoom * m_fActualDistance / m_fViewDistance;
    return m_fZoom;
}

// Fills locals first and copies them to the members only when the pose is complete. Each early
// return therefore leaves the last good pose in place instead of a half-updated one. The aim
// angles and the real distance are set only when there is a target.
void CGLCamera::CapturePose() const
{
    double m[16];
    BuildFrameMatrix(m);
    float afEye[3], afPoint[3], afUp[3];
    Transform(m, 0.0, 0.0, 0.0, afEye);
    if (m_pTarget == nullptr)
    {
        // A free camera looks along its local x axis, so the target point lies the view distance
        // out on that axis.
        Transform(m, m_fViewDistance, 0.0, 0.0, afPoint);
        Transform(m, 0.0, 1.0, 0.0, afUp);
        for (int i = 0; i < 3; ++i)
            afUp[i] -= afEye[i];
        if (IsZero(afUp))
            return;
        for (int i = 0; i < 3; ++i)
        {
            m_afEye[i] = afEye[i];
            m_afTargetPoint[i] = afPoint[i];
            m_afUp[i] = afUp[i];
        }
        return;
    }
    // The aimed point: the offset in the target's kept local frame, else the target's origin.
    // The keep mark is saved with the target, its frame is not: a target read with the mark keeps
    // its frame as one that was asked to (the frame is the target's current placement).
    const bool bFrame = m_pTarget->GetLocalFrame() != nullptr || m_pTarget->IsFlag12();
    m_pTarget->ProjectToScreen(
        nullptr, bFrame ? m_afTargetOffset[0] : 0.0, bFrame ? m_afTargetOffset[1] : 0.0,
        bFrame ? m_afTargetOffset[2] : 0.0, &afPoint[0], &afPoint[1], &afPoint[2]);
    const double d[3] = {afPoint[0] - afEye[0], afPoint[1] - afEye[1], afPoint[2] - afEye[2]};
    const double dLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The camera stands exactly on its aimed point: there is no direction to turn to, and the
    // pitch below would divide by zero.
    if (dLength == 0.0)
        return;
    // The body looks along +x at yaw 0, but atan2(x, z) gives 90 degrees for +x, hence the
    // subtraction. A target straight along +z gives 0 - 90 = -90, and a turn of -90 about the
    // height axis does carry +x to +z.
    const double dYaw = std::atan2(d[0], d[2]) * kDegrees - 90.0;
    const double dPitch = std::asin(d[1] / dLength) * kDegrees;
    // Up: local (0, 1, 0) turned by the pitch about z, then by the yaw about the height axis.
    const double p = dPitch / kDegrees, y = dYaw / kDegrees;
    // For a target at (3, 4, 0) from the eye the yaw is 0 and the pitch 53.13 degrees, so up
    // becomes (-0.8, 0.6, 0), which is at right angles to the line of sight.
    const double ux = -std::sin(p), uy = std::cos(p);
    afUp[0] = static_cast<float>(ux * std::cos(y));
    afUp[1] = static_cast<float>(uy);
    afUp[2] = static_cast<float>(-ux * std::sin(y));
    if (IsZero(afUp))
        return;
    m_dAimYaw = dYaw;
    m_dAimPitch = dPitch;
    for (int i = 0; i < 3; ++i)
    {
        m_afEye[i] = afEye[i];
        m_afTargetPoint[i] = afPoint[i];
        m_afUp[i] = afUp[i];
    }
    m_fActualDistance = static_cast<float>(dLength);
}

// Gives the zoomed view: the target point stays and the eye moves along the line of sight. A free
// camera with view distance 20 and zoom 2 has its eye 10 from the target and reports 20 / 2 = 10.
// The result is 0 when there is no up direction, and the vectors are then no use for a view.
int CGLCamera::GetViewVectors(float* pEye, float* pTarget, float* pUp, float* pDistance) const
{
    CapturePose();
    const float g = GetZoomDivisor();
    for (int i = 0; i < 3; ++i)
    {
        pEye[i] = m_afTargetPoint[i] + (m_afEye[i] - m_afTargetPoint[i]) / g;
        pTarget[i] = m_afTargetPoint[i];
        pUp[i] = m_afUp[i];
    }
    *pDistance = m_pTarget != nullptr && m_bUseViewDistance ? m_fViewDistance / m_fZoom
                                                            : GetEffectiveDistance() / m_fZoom;
    return IsZero(m_afUp) ? 0 : 1;
}

int CGLCamera::GetPose(float* pEye, float* pTarget, float* pUp, float* pDistance, float* pElevation,
                       float* pAzimuth)
{
    GetViewVectors(pEye, pTarget, pUp, pDistance);
    // Taken from the members and not from pEye, which is already zoomed. The angles below divide
    // by an unzoomed distance.
    const double dx = m_afEye[0] - m_afTargetPoint[0];
    const double dy = m_afEye[1] - m_afTargetPoint[1];
    const double dz = m_afEye[2] - m_afTargetPoint[2];
    // Up has no height part when the camera looks straight up or down. dx and dz then carry no
    // direction, so the azimuth comes from the up vector. Otherwise up.y is the cosine of the
    // elevation: a free camera at distance 20, looking 30 degrees down, has dy = 10 and 10 / (20 *
    // 0.866) = 0.577, whose arc tangent is 30.
    if (m_afUp[1] == 0.0f)
    {
        *pAzimuth = static_cast<float>(std::atan2(m_afUp[0], m_afUp[2]) * kDegrees);
        *pElevation = m_afEye[1] > 0.0f ? 90.0f : -90.0f;
    }
    else
    {
        *pAzimuth = static_cast<float>(std::atan2(dx, dz) * kDegrees);
        // ViewDistance also with a target: stored poses were taken so.
        *pElevation = static_cast<float>(std::atan(dy / (m_fViewDistance * m_afUp[1])) * kDegrees);
    }
    return 1;
}

float CGLCamera::GetNearClip() const
{
    // The near plane grows with the view distance but never falls below the minimum. Distance 20,
    // ratio 0.05 and constant 0.2 give 1.2; with the initial ratio of 0 the result is 0.2.
    const float fNear = m_fViewDistance * m_fNearClipRatio + m_fNearClipConst;
    return fNear < m_fMinClipDistance ? m_fMinClipDistance : fNear;
}

void CGLCamera::GetClipParameters(float* pRatio, float* pConstant, float* pMinimum)
{
    *pRatio = m_fNearClipRatio;
    *pConstant = m_fNearClipConst;
    *pMinimum = m_fMinClipDistance;
}

void CGLCamera::ZoomIn()
{
    // The step may pass the limit, so the value is cut afterwards: 95 becomes 104.5 and then 100.
    // The limits here and in ZoomOut match the range of parameter 18 in kCameraParameters.
    if (m_fZoom < 100.0f)
        m_fZoom *= 1.1f;
    if (m_fZoom > 100.0f)
        m_fZoom = 100.0f;
}

void CGLCamera::ZoomOut()
{
    // The step is not the inverse of ZoomIn's: one step in and one out from 1 leave 1.1 * 0.95 =
    // 1.045.
    if (m_fZoom > 0.01f)
        m_fZoom *= 0.95f;
    if (m_fZoom < 0.01f)
        m_fZoom = 0.01f;
}

// The map leads from an old name to the element that now carries the new one. A name not in the
// map, or mapped to null, stays. Each reference is looked up once, so a new name that equals
// another old name is not renamed a second time.
void CGLCamera::RenameReferences(const std::map<std::string, CGLElement*>& renamed)
{
    for (std::string* pName : {&m_strOwnerName, &m_strTargetName})
    {
        const auto it = renamed.find(*pName);
        if (it != renamed.end() && it->second != nullptr)
            *pName = it->second->m_strName;
    }
}

// The stored distance includes the zoom, since GetPose reports it so: view distance 20 at zoom 2
// is kept as 10.
void CGLCamera::StorePose()
{
    float afEye[3], afTarget[3], afUp[3], fDistance, fElevation, fAzimuth;
    GetPose(afEye, afTarget, afUp, &fDistance, &fElevation, &fAzimuth);
    m_StoredPose.m_fDistance = fDistance;
    m_StoredPose.m_fTargetX = afTarget[0];
    m_StoredPose.m_fTargetY = afTarget[1];
    m_StoredPose.m_fTargetZ = afTarget[2];
    m_StoredPose.m_fElevation = fElevation;
    m_StoredPose.m_fAzimuth = fAzimuth;
}

CViewPoint CGLCamera::GetStoredPose()
{
    // Copied field by field, so anything else a CViewPoint holds keeps its constructed value in
    // the result.
    CViewPoint point;
    point.m_fDistance = m_StoredPose.m_fDistance;
    point.m_fTargetX = m_StoredPose.m_fTargetX;
    point.m_fTargetY = m_StoredPose.m_fTargetY;
    point.m_fTargetZ = m_StoredPose.m_fTargetZ;
    point.m_fElevation = m_StoredPose.m_fElevation;
    point.m_fAzimuth = m_StoredPose.m_fAzimuth;
    return point;
}

// ---- Target ----

void CGLCamera::SetTargetOffset(float x, float z, float y)
{
    // The arguments come in the order x, z, y and are kept in that order, which is also how
    // CapturePose passes them on to the target.
    m_afTargetOffset[0] = x;
    m_afTargetOffset[1] = z;
    m_afTargetOffset[2] = y;
}

// Without a kept frame or its mark CapturePose ignores the target offset and aims at the target's
// origin, so this has to be called for an offset to count.
void CGLCamera::KeepTargetFrame()
{
    if (m_pTarget == nullptr)
        return;
    m_pTarget->SetFlag12();
    m_pTarget->CreateLocalFrame(nullptr);
}

void CGLCamera::ReleaseTargetFrame()
{
    if (m_pTarget != nullptr)
        m_pTarget->ClearLocalFrame();
}

void CGLCamera::SetTargetMarked(int bMarked)
{
    if (m_pTarget == nullptr)
        return;
    // The highlight mark the common draw shows, the one SET_CAMERA_TARGET sets; a load's branch
    // marks are another thing.
    if (bMarked)
        m_pTarget->SetFlag20();
    else
        m_pTarget->ClearFlag20();
}

int CGLCamera::IsTargetMarked()
{
    return m_pTarget != nullptr && m_pTarget->IsFlag20() ? 1 : 0;
}

void CGLCamera::AddClassProperties(CPropertyList& list)
{
    // The full list is built first because the calls after it take entries out. Colours 2 and 3
    // are still used, for the tube and the frustum, and still go through the profile.
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
}

void CGLCamera::OnElementDeleted(CGLElement* pGone)
{
    // Clearing the pointer turns the camera back into a free one at the next CapturePose. The
    // target's name is kept.
    if (pGone != nullptr && pGone == m_pTarget)
        m_pTarget = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

void CGLCamera::OnRegistered(CQoremuDoc* pDoc)
{
    // A new camera takes the first free number; a read one keeps its own.
    if (m_nCameraNo <= 0 && pDoc != nullptr)
        pDoc->RegisterCamera(this);
}

void CGLCamera::LeaveOwnerList()
{
    if (m_pParentDevice == nullptr)
        return;
    // The slots are emptied, not erased, so the other entries keep their index. The loop needs a
    // reference to each slot, as a copy would leave the list unchanged.
    if (CElementList* pSlots = m_pParentDevice->GetSlotArray())
        for (CGLElement*& pSlot : *pSlots)
            if (pSlot == this)
                pSlot = nullptr;
}

// ---- Model, parameters ----

int CGLCamera::LoadModel(int nCount, const std::string* pNames)
{
    // Exactly one file name is taken. Another count is answered by its difference from one, so 0
    // gives -1 and 3 gives 2, and the present model stays.
    if (nCount != 1 || pNames == nullptr)
        return nCount - 1;
    // The old mesh is dropped only after the arguments are accepted. Loading does not switch the
    // mesh on: Draw also asks for m_bUseModel.
    delete m_pModel;
    m_pModel = new CGL3DSGraphic(m_afModelPosition[0], m_afModelPosition[1], m_afModelPosition[2],
                                 m_strName, m_nId, m_pDocument);
    m_pModel->SetParentLink(this);
    m_pModel->LoadFromFile(pNames[0]);
    // Mesh units are millimetres: the model scale applies times 0.001, as the mesh element's own.
    m_pModel->SetMeshScale(0.001f * m_afModelScale[0], 0.001f * m_afModelScale[1],
                           0.001f * m_afModelScale[2]);
    // The array holds the turns in the order x, z, y, so index 1 goes to the z rotation.
    m_pModel->m_fRotationX = m_afModelRotation[0];
    m_pModel->m_fRotationZ = m_afModelRotation[1];
    m_pModel->m_fRotationY = m_afModelRotation[2];
    return 0;
}

int CGLCamera::ReadDataFile(int nCount, const std::vector<std::string>& names)
{
    return LoadModel(nCount, names.empty() ? nullptr : names.data());
}

namespace
{
struct SCameraParameter
{
    int nIndex;
    float fLower, fUpper;
};
// Lower and upper limits by parameter index. GetDimensionOffset2 maps the same four indexes to
// fields, so an index added here needs its field there as well.
constexpr SCameraParameter kCameraParameters[] = {
    {10, -90.0f, 90.0f}, {16, -180.0f, 180.0f}, {17, 0.1f, 1000.0f}, {18, 0.01f, 100.0f}};
} // namespace

float CGLCamera::GetDimensionOffset(int nKind, int bUpper)
{
    for (const SCameraParameter& limit : kCameraParameters)
        if (limit.nIndex == nKind)
            return bUpper ? limit.fUpper : limit.fLower;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

// One entry for reading and writing a parameter: a read returns the field, a write stores fValue
// and returns 0. Indexes the camera does not know go to the base class.
float CGLCamera::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    float* pField = nKind == 10   ? &m_fRotationY
                    : nKind == 16 ? &m_fRotationZ
                    : nKind == 17 ? &m_fViewDistance
                    : nKind == 18 ? &m_fZoom
                                  : nullptr;
    if (pField == nullptr)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (!bWrite)
        return *pField;
    *pField = fValue;
    return 0.0f;
}

// ---- Profile: section "Camera" ----

float CGLCamera::ParseFloat(const std::string& strText)
{
    return static_cast<float>(ProfileTextToNumber(strText));
}

std::string CGLCamera::FormatFloat(float fValue)
{
    return FormatProfileNumber(fValue);
}

// The keys must match those in ReadProfile letter for letter. What belongs to a single camera,
// such as its zoom, number and target, is not a type default and is left out.
void CGLCamera::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    const auto Put = [&](const char* pszKey, float fValue)
    { WriteProfileText(strSection, strFile, pszKey, FormatFloat(fValue)); };
    Put("Length", m_fLength);
    Put("Height", m_fHeight);
    Put("Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    Put("ViewDistance", m_fViewDistance);
    Put("NearClipRatio", m_fNearClipRatio);
    Put("NearClipConst", m_fNearClipConst);
    Put("MinClipDistance", m_fMinClipDistance);
    WriteProfileBool(strSection, strFile, "UseViewDistance", m_bUseViewDistance != 0);
}

void CGLCamera::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLCamera;
    using E = CGLElement;
    // The size getters and setters are members of CGLElement, so the camera is passed to their
    // helper as that class.
    E* pBase = this;
    const std::string& s = strSection;
    const std::string& f = strFile;
    SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", pBase, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", pBase, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
    SyncProfileFloat(s, f, "ViewDistance", this, &C::GetViewDistance, &C::SetViewDistance);
    SyncProfileFloat(s, f, "NearClipRatio", this, &C::GetNearClipRatio, &C::SetNearClipRatio);
    SyncProfileFloat(s, f, "NearClipConst", this, &C::GetNearClipConst, &C::SetNearClipConst);
    SyncProfileFloat(s, f, "MinClipDistance", this, &C::GetMinClipDistance, &C::SetMinClipDistance);
    // A section without the key gets the switch's fixed default, not the camera's own value.
    SyncProfileBool(s, f, "UseViewDistance", this, &C::SetUseViewDistance, true);
}

void CGLCamera::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Camera",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

void CGLCamera::Draw(CQoremuView* pView) const
{
    // Must come first: the aimed placement and the eye line below use the eye, the angles and the
    // distance it sets.
    CapturePose();
    m_bDrawnInFrame = true;
    const CElementViewServices* pServices = GetElementViewServices(pView);
    glPushMatrix();
    float afAim[3] = {0.0f, 0.0f, 0.0f};
    if (m_pTarget != nullptr)
    {
        // Turned towards the target: the aim replaces the camera's own rotations. It is a turn
        // in the world, so a carried camera takes it in its carrier's frame as the place and the
        // three turns that give the same world pose.
        float afPlace[3];
        GetAimedPlacement(afPlace, afAim);
        glTranslatef(afPlace[0], afPlace[1], afPlace[2]);
        // The turns are applied in the order x, y, z, the one GetAimedPlacement splits its matrix
        // for. Another order would aim the body elsewhere.
        glRotatef(afAim[0], 1.0f, 0.0f, 0.0f);
        glRotatef(afAim[1], 0.0f, 1.0f, 0.0f);
        glRotatef(afAim[2], 0.0f, 0.0f, 1.0f);
    }
    else
        ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape && (m_bVisible || (pServices && pServices->IsShowingHiddenDevices())))
    {
        // Gives what follows the camera's number in OpenGL selection, so that a hit on the body is
        // found as this element.
        glLoadName(static_cast<GLuint>(m_nId));
        glColor3f(0.5f, 0.8f, 0.5f);
        // Turned towards its target, the camera is drawn by the aim, not by its own rotations:
        // the markers' labels turn back by the aim to face the viewer.
        const float* pTurn = m_pTarget != nullptr ? afAim : nullptr;
        if (m_nCoordinate && m_pParentDevice == nullptr)
            DrawElementHighlight(this, pView, 1.0f, 0.02f, 1, pTurn);
        if (m_bShowEyeLine)
        {
            // The line of sight; the part nearer the camera than the zoomed eye in the second
            // colour.
            static const float s_afFirst[3] = {0.5f, 0.8f, 0.5f};
            static const float s_afSecond[3] = {0.8f, 0.2f, 0.8f};
            DrawCameraAxes(this, pView, GetEffectiveDistance(), 0.02f, 1, "視線", 0, "", 0, "",
                           GetZoomDivisor(), s_afFirst, s_afSecond, 1, pTurn);
        }
        if (m_bUseModel && m_pModel != nullptr)
        {
            glScalef(m_fScale, m_fScale, m_fScale);
            m_pModel->Draw(pView);
        }
        else
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawBox(m_fLength, m_fHeight, m_fWidth, 1);
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
            // Carries the local y axis onto x, the line of sight, for the tube alone. The tube is
            // drawn last, and glPopMatrix takes the turn back.
            glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
            DrawTube(m_fWidth * 0.25, m_fLength, 24, 1);
        }
    }
    glPopMatrix();
}

void CGLCamera::GetAimedPlacement(float afPlace[3], float afTurn[3]) const
{
    // The aimed world frame: at the eye, turned by the aim yaw about the height axis and then by
    // the aim pitch about the third axis.
    const double y = m_dAimYaw / kDegrees, p = m_dAimPitch / kDegrees;
    const double cy = std::cos(y), sy = std::sin(y), cp = std::cos(p), sp = std::sin(p);
    // Stored by columns: the first is the line of sight, the second equals the up vector from
    // CapturePose, the third is the sideways axis and the last is the eye.
    const double aim[16] = {cy * cp, sp,  -sy * cp, 0.0, -cy * sp,   cp,         sy * sp,    0.0,
                            sy,      0.0, cy,       0.0, m_afEye[0], m_afEye[1], m_afEye[2], 1.0};
    // In the frame of what carries the camera (the world for a free camera).
    double holder[16], inverse[16], local[16];
    BuildFrameMatrixFrom(1, holder);
    InvertRigidMatrix4(holder, inverse);
    // Solves holder * local = aim, so drawing local inside the carrier's frame gives the aimed
    // pose in the world.
    MultiplyMatrix4(inverse, aim, local);
    for (int i = 0; i < 3; ++i)
        afPlace[i] = static_cast<float>(local[12 + i]);
    // local = Rx(a) Ry(b) Rz(c) in drawing axes, the order the element's rotations apply.
    const double dSin = std::fmax(-1.0, std::fmin(1.0, local[8]));
    // With this order of turns local[8] is the sine of the second angle, and the other two follow
    // from pairs that share its cosine. A free camera with yaw -30 and pitch 0 has local[8] = -0.5
    // and gets the turns 0, -30, 0. The sine is limited to -1..1 first, because rounding just past
    // 1 would make asin return no number.
    afTurn[0] = static_cast<float>(std::atan2(-local[9], local[10]) * kDegrees);
    afTurn[1] = static_cast<float>(std::asin(dSin) * kDegrees);
    afTurn[2] = static_cast<float>(std::atan2(-local[4], local[0]) * kDegrees);
}

void CGLCamera::DrawFrustum(CQoremuView* pView) const
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    const CElementViewServices* pServices = GetElementViewServices(pView);
    // The camera the view is looking through does not draw its own frustum, which would surround
    // the viewer.
    if (!m_bShowFrustum || pServices == nullptr || pServices->GetCameraElement() == this)
        return;
    float afEye[3], afTarget[3], afUp[3], fDistance = 0.0f;
    double dFovy = 0.0, dAspect = 1.0, dFar = 0.0;
    if (!GetViewVectors(afEye, afTarget, afUp, &fDistance) ||
        !pServices->GetProjectionForDistance(fDistance, dFovy, dAspect, dFar))
        return;
    // The frame at the zoomed eye: x along the line of sight, y the up direction.
    double x[3], y[3], z[3];
    for (int i = 0; i < 3; ++i)
    {
        x[i] = afTarget[i] - afEye[i];
        y[i] = afUp[i];
    }
    // Scales a vector to length 1 and reports false for a zero vector, so that nothing is drawn
    // from an undefined frame.
    const auto Normalise = [](double v[3])
    {
        const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (d <= 0.0)
            return false;
        for (int i = 0; i < 3; ++i)
            v[i] /= d;
        return true;
    };
    if (!Normalise(x))
        return;
    // Takes out of up the part along the line of sight, leaving it at right angles. With x = (1,
    // 0, 0) and up = (0.6, 0.8, 0), dAlong is 0.6 and (0, 0.8, 0) remains. If up lies along the
    // line of sight nothing remains, and the next test stops the drawing.
    const double dAlong = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    for (int i = 0; i < 3; ++i)
        y[i] -= dAlong * x[i];
    if (!Normalise(y))
        return;
    // The cross product of two unit vectors at right angles already has length 1, so z needs no
    // scaling.
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
    const double m[16] = {x[0], x[1], x[2], 0.0, y[0],     y[1],     y[2],     0.0,
                          z[0], z[1], z[2], 0.0, afEye[0], afEye[1], afEye[2], 1.0};
    glPushMatrix();
    glMultMatrixd(m);
    glScalef(m_fScale, m_fScale, m_fScale);
    glColor4f(m_fColor3R, m_fColor3G, m_fColor3B, 0.4f);
    // Dividing by 360 instead of 180 halves the opening angle while turning it into radians. An
    // angle of 60 degrees gives tan 30 = 0.577.
    const double dTan = std::tan(dFovy * 3.141592653589793 / 360.0);
    const double adAt[2] = {GetNearClip(), dFar};
    double corner[2][4][3];
    for (int k = 0; k < 2; ++k)
    {
        // Half height and half width at that depth: at 0.2 with an aspect of 1.5 they are 0.115
        // and 0.173.
        const double h = dTan * adAt[k], w = h * dAspect;
        // The corners go round the rectangle, so neighbours share an edge. Both the end faces and
        // the side faces below depend on this order.
        const double aa[4][2] = {{-h, -w}, {h, -w}, {h, w}, {-h, w}};
        for (int c = 0; c < 4; ++c)
        {
            corner[k][c][0] = adAt[k];
            corner[k][c][1] = aa[c][0];
            corner[k][c][2] = aa[c][1];
        }
    }
    glEnable(GL_BLEND);
    // The faces do not all wind the same way and are seen from inside as well, so both sides have
    // to be drawn.
    glDisable(GL_CULL_FACE);
    // A selection hit on the frustum then carries name 0 and not the camera's number, which is put
    // back after drawing.
    glLoadName(0);
    glBegin(GL_QUADS);
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c)
            glVertex3dv(corner[k][c]);
    // One side face for each edge between near and far. The remainder closes the ring from corner
    // 3 back to corner 0.
    for (int c = 0; c < 4; ++c)
    {
        glVertex3dv(corner[0][c]);
        glVertex3dv(corner[0][(c + 1) % 4]);
        glVertex3dv(corner[1][(c + 1) % 4]);
        glVertex3dv(corner[1][c]);
    }
    glEnd();
    // Blending stays on: the translucent parts drawn after this one in the pass blend too.
    glEnable(GL_CULL_FACE);
    glLoadName(static_cast<GLuint>(m_nId));
    glPopMatrix();
}
