// Element groups: members attached to one frame, selected, moved and stored together.
#include "elements/GLGroup.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementViewServices.h"
#include "elements/SharedFunctions.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>

IMPLEMENT_SERIAL(CGLGroup, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum EGroupVersion
{
    GROUP_V2_LEADER = 2,
    GROUP_V3_CENTRE = 3,
    GROUP_V5_MOVE_MODE = 5,
    GROUP_V6_GROUP_MOVE = 6,
    GROUP_VERSION = 6,
};

enum
{
    IDS_GROUP_MOVE_DEVICE_UNSUITABLE = 12163,
    IDS_GROUP_MOVE_DEVICE_MISSING = 12164,
};

// A 3-D text that faces the viewer (Form 1) keeps its rotation when its frame changes: its
// drawing undoes its groups' turns, so it is seen as before. One of another Form is drawn in the
// group's frame and turns with it like any member (kept as its rotation, it would be seen turned).
bool KeepsRotation(CGLElement* p)
{
    return IsKindOfClassName(p, "CGL3DText") && p->GetForm() == 1;
}

// The element whose frame a position refers to: what it is attached to, nothing for a placed
// device (the model's frame), else its parent device.
CGLElement* FrameOf(CGLElement* p)
{
    if (p->IsAttached() && p->GetAttachedTo())
        return p->GetAttachedTo();
    return p->IsPlacedDevice() ? nullptr : p->GetParentDevice();
}

// A member about to take the group's frame whose position is in the model's frame: attached to
// nothing else and held by no device.
bool StandsInTheModel(CGLElement* p, const CGLElement* pGroup)
{
    if (p->IsAttached() && p->GetAttachedTo() && p->GetAttachedTo() != pGroup)
        return false;
    return p->IsPlacedDevice() || p->GetParentDevice() == nullptr;
}

// The turns of a frame in the model's: its element's and those of the frames it stands in.
void AddFrameTurns(CGLElement* pFrame, float fSign, CGLElement* p)
{
    for (int nGuard = 0; pFrame && nGuard < 64; pFrame = FrameOf(pFrame), ++nGuard)
    {
        p->m_fRotationX += fSign * pFrame->m_fRotationX;
        p->m_fRotationZ += fSign * pFrame->m_fRotationZ;
        p->m_fRotationY += fSign * pFrame->m_fRotationY;
    }
}
} // namespace

void RegisterGroupClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLGroup>();
}

CGLGroup::CGLGroup()
{
    DefaultValues();
}

CGLGroup::CGLGroup(float x, float z, float y, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument)
{
    DefaultValues();
    SetLocalX(x);
    m_fPositionZ = z;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
}

CGLGroup::~CGLGroup()
{
    // A group that goes away leaves its members where they stand in the model.
    if (!(m_pDocument && m_pDocument->IsClosing()) && !m_bReleased)
        Dissolve();
}

void CGLGroup::InitializeElement()
{
    DefaultValues();
}

void CGLGroup::DefaultValues()
{
    m_pLeader = nullptr;
    m_nRecordVersion = GROUP_VERSION;
    m_fCentreX = m_fCentreZ = m_fCentreY = 0.0f;
    m_bShowMarker = 0;
    m_bReleased = 0;
    m_nMoveMode = -1;
    m_strMoveDeviceName.clear();
    m_bGroupMove = 0;
    m_bCheckMoveDevice = 0;
    m_nMixedLayers = 0;
    SetColor1(0.1f, 0.8f, 0.4f);
    m_nLayers = 0xFF;
}

// ---- Members and frames ----

int CGLGroup::AddMember(CGLElement* p)
{
    if (p == nullptr || p == this ||
        std::find(m_WorkList.begin(), m_WorkList.end(), p) != m_WorkList.end())
        return 0;
    const CPlace model = PlaceOf(p);
    p->SetLocalX(p->GetLocalX() - GetLocalX());
    p->m_fPositionZ -= m_fPositionZ;
    p->m_fPositionY -= m_fPositionY;
    m_WorkList.push_back(p);
    if (StandsInTheModel(p, this))
        KeepModelPlace(p, model);
    return 1;
}

int CGLGroup::AddBox(CGLElement* pElement)
{
    if (!AddMember(pElement))
        return 0;
    // A member hangs on its group: the grouping attaches its members itself, a box the user
    // adds to a selected group is attached here. A member that leaves the model (a box the
    // reset takes away) tells the group it hangs on, which would else keep pointing at it.
    if (pElement->GetAttachedTo() == nullptr)
        AttachOne(pElement);
    return 1;
}

void CGLGroup::AttachOne(CGLElement* p)
{
    p->SetAttachedTo(this);
    p->SetAttached(1);
}

void CGLGroup::AttachMembers()
{
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
    {
        const CPlace model = PlaceOf(*it);
        const bool bInModel = StandsInTheModel(*it, this);
        AttachOne(*it);
        (*it)->SetLocalX((*it)->GetLocalX() - GetLocalX());
        (*it)->m_fPositionZ -= m_fPositionZ;
        (*it)->m_fPositionY -= m_fPositionY;
        if (bInModel)
            KeepModelPlace(*it, model);
    }
    m_bReleased = 0;
}

// Members are drawn scaled about the group's centre; a member leaving the group stands where
// it was seen, and one joining it is seen where it stood.
void CGLGroup::ToModelFrame(CGLElement* p)
{
    // A held member goes back into its parent device's frame, any other into the model's.
    CGLElement* pOutside = p->IsPlacedDevice() ? nullptr : p->GetParentDevice();
    CPlace model;
    if (TakeModelPlace(p, model) && pOutside == nullptr)
    {
        p->SetLocalX(model[0]);
        p->m_fPositionZ = model[1];
        p->m_fPositionY = model[2];
        p->m_fRotationX = model[3];
        p->m_fRotationZ = model[4];
        p->m_fRotationY = model[5];
        return;
    }
    CVect3f v(p->GetLocalX(), p->m_fPositionZ, p->m_fPositionY);
    v.x = m_fCentreX + m_fXScale * (v.x - m_fCentreX);
    v.y = m_fCentreZ + m_fYScale * (v.y - m_fCentreZ);
    v.z = m_fCentreY + m_fZScale * (v.z - m_fCentreY);
    LocalToWorld(v);
    if (pOutside)
        pOutside->WorldToLocal(v);
    p->SetLocalX(static_cast<float>(v.x));
    p->m_fPositionZ = static_cast<float>(v.y);
    p->m_fPositionY = static_cast<float>(v.z);
    if (KeepsRotation(p))
        return;
    AddFrameTurns(this, 1.0f, p);
    AddFrameTurns(pOutside, -1.0f, p);
}

void CGLGroup::ToGroupFrame(CGLElement* p)
{
    const CPlace model = PlaceOf(p);
    CVect3f v(p->GetLocalX(), p->m_fPositionZ, p->m_fPositionY);
    CGLElement* pFrom = FrameOf(p);
    if (pFrom)
        pFrom->LocalToWorld(v);
    WorldToLocal(v);
    const auto Unscale = [](double& d, float fCentre, float fScale)
    {
        if (fScale != 0.0f) // a flat group keeps the point rather than send it to infinity
            d = fCentre + (d - fCentre) / fScale;
    };
    Unscale(v.x, m_fCentreX, m_fXScale);
    Unscale(v.y, m_fCentreZ, m_fYScale);
    Unscale(v.z, m_fCentreY, m_fZScale);
    p->SetLocalX(static_cast<float>(v.x));
    p->m_fPositionZ = static_cast<float>(v.y);
    p->m_fPositionY = static_cast<float>(v.z);
    if (!KeepsRotation(p))
    {
        AddFrameTurns(pFrom, 1.0f, p);
        AddFrameTurns(this, -1.0f, p);
    }
    if (pFrom == nullptr)
        KeepModelPlace(p, model);
}

CGLGroup::CPlace CGLGroup::PlaceOf(const CGLElement* p)
{
    return {p->GetLocalX(),  p->m_fPositionZ, p->m_fPositionY,
            p->m_fRotationX, p->m_fRotationZ, p->m_fRotationY};
}

std::array<float, 6> CGLGroup::ScaleAndCentre() const
{
    return {m_fXScale, m_fYScale, m_fZScale, m_fCentreX, m_fCentreZ, m_fCentreY};
}

void CGLGroup::KeepModelPlace(CGLElement* p, const CPlace& model)
{
    SKeptPlace kept;
    kept.pMember = p;
    kept.model = model;
    kept.inGroup = PlaceOf(p);
    BuildFrameMatrix(kept.frame.data());
    kept.scale = ScaleAndCentre();
    auto it = std::find_if(m_KeptPlaces.begin(), m_KeptPlaces.end(),
                           [p](const SKeptPlace& k) { return k.pMember == p; });
    if (it != m_KeptPlaces.end())
        *it = kept;
    else
        m_KeptPlaces.push_back(kept);
}

bool CGLGroup::TakeModelPlace(CGLElement* p, CPlace& model)
{
    auto it = std::find_if(m_KeptPlaces.begin(), m_KeptPlaces.end(),
                           [p](const SKeptPlace& k) { return k.pMember == p; });
    if (it == m_KeptPlaces.end())
        return false;
    std::array<double, 16> frame{};
    BuildFrameMatrix(frame.data());
    const bool bUnchanged =
        it->inGroup == PlaceOf(p) && it->frame == frame && it->scale == ScaleAndCentre();
    model = it->model;
    m_KeptPlaces.erase(it);
    return bUnchanged;
}

void CGLGroup::ForgetModelPlace(const CGLElement* p)
{
    std::erase_if(m_KeptPlaces, [p](const SKeptPlace& k) { return k.pMember == p; });
}

void CGLGroup::Dissolve()
{
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
    {
        CGLElement* p = *it;
        // Only a member still in the group's frame is converted: one let go before (a second
        // dissolve) already stands in the model's and would be moved twice.
        if (p->IsAttached() && p->GetAttachedTo() == this)
            ToModelFrame(p);
        p->SetAttached(0);
        p->SetAttachedTo(nullptr);
    }
    m_KeptPlaces.clear();
    m_strMoveDeviceName.clear();
    m_bReleased = 1;
}

void CGLGroup::Regroup(CGLElement* pLeader)
{
    if (pLeader)
    {
        Dissolve();
        auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pLeader);
        if (it != m_WorkList.end())
            std::rotate(m_WorkList.begin(), it, it + 1);
        SetLocalX(pLeader->GetLocalX());
        m_fPositionZ = pLeader->m_fPositionZ;
        m_fPositionY = pLeader->m_fPositionY;
        m_fRotationX = pLeader->m_fRotationX;
        m_fRotationZ = pLeader->m_fRotationZ;
        m_fRotationY = pLeader->m_fRotationY;
    }
    if (IsPlacedDevice())
    {
        for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
        {
            // A member still attached is in the group's frame already: converting it again
            // would move it.
            if (!((*it)->IsAttached() && (*it)->GetAttachedTo() == this))
                ToGroupFrame(*it);
            AttachOne(*it);
        }
        // Attached again: a regrouped group that is deleted later must give its members back.
        m_bReleased = 0;
        return;
    }
    CElementList placed, others;
    for (CGLElement* p : m_WorkList)
        (p->IsPlacedDevice() ? placed : others).push_back(p);
    GatherMembers(m_nMoveMode, others, placed);
}

int CGLGroup::GatherMembers(int nMode, CElementList& children, CElementList& placed,
                            bool bOnlyWhenTaken)
{
    CGLElement* pParent = GetParentDevice();
    if (pParent == nullptr)
        return 0;
    // The parent is asked first: a new group it refuses must not convert or attach anything.
    const int nTaken = pParent->TakeChild(this);
    if (nTaken == 0 && bOnlyWhenTaken)
        return 0;
    for (CGLElement* p : m_WorkList)
    {
        if (auto* pGroup = dynamic_cast<CGLGroup*>(p))
            pGroup->ClearMoveDevice();
        if (!(p->IsAttached() && p->GetAttachedTo() == this))
            ToGroupFrame(p);
    }
    pParent->TakeChildren(children);
    (void)nMode; // the holding parent reads the mode through GetMoveMode
    for (CElementList* pList : {&children, &placed})
        for (CGLElement* p : *pList)
        {
            AttachOne(p);
            if (std::find(m_WorkList.begin(), m_WorkList.end(), p) == m_WorkList.end())
                AddMember(p);
            p->SetPlacedDevice(0);
        }
    m_bReleased = 0; // attached: its deletion gives the members back, as after AttachMembers
    return 1;
}

CGLElement* CGLGroup::GetOutermostGroup()
{
    CGLElement* p = this;
    for (int nGuard = 0; p->IsAttached() && p->GetAttachedTo() && nGuard < 64; ++nGuard)
        p = p->GetAttachedTo();
    return p;
}

void CGLGroup::SetLeader(CGLElement* pLeader)
{
    if (m_pLeader == pLeader)
        return;
    SetLeaderInMembers(pLeader);
    if (IsAttached())
        if (auto* pOuter = dynamic_cast<CGLGroup*>(GetAttachedTo()))
            pOuter->SetLeader(pLeader);
}

void CGLGroup::SetLeaderInMembers(CGLElement* pLeader)
{
    if (m_pLeader == pLeader)
        return;
    m_pLeader = pLeader;
    for (CGLElement* p : m_WorkList)
        if (auto* pGroup = dynamic_cast<CGLGroup*>(p))
            pGroup->SetLeaderInMembers(pLeader);
}

bool CGLGroup::HasLockedMember()
{
    return std::any_of(m_WorkList.begin(), m_WorkList.end(),
                       [](CGLElement* p) { return p->GetLock() != 0; });
}

bool CGLGroup::IsGroupMoveDevice(CGLElement* pElement)
{
    return m_bGroupMove && !m_WorkList.empty() && m_WorkList.front() == pElement;
}

unsigned int CGLGroup::UpdateLayerMask()
{
    // A group without members keeps its layers: a stored empty group reads back as written.
    if (m_WorkList.empty())
        return m_nMixedLayers = 0;
    unsigned int nUnion = 0, nCommon = 0xFF;
    for (CGLElement* p : m_WorkList)
    {
        if (auto* pGroup = dynamic_cast<CGLGroup*>(p))
            pGroup->UpdateLayerMask();
        nUnion |= p->GetLayer();
        nCommon &= p->GetLayer();
    }
    m_nLayers = nUnion;
    m_nMixedLayers = nUnion & ~nCommon;
    return m_nMixedLayers;
}

// ---- Element operations ----

void CGLGroup::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar); // also takes the archive's document
    // A newer word is refused: versions add fields, and a later layout read as this one would
    // misread everything after it in the model.
    const int nVer = ar.SerializeVersion(GROUP_VERSION, "CGLGroup");
    ar.Field(nVer, GROUP_V2_LEADER, m_pLeader);
    ar.Field(nVer, GROUP_V3_CENTRE, m_fCentreX);
    ar.Field(nVer, GROUP_V3_CENTRE, m_fCentreZ);
    ar.Field(nVer, GROUP_V3_CENTRE, m_fCentreY);
    ar.Field(nVer, GROUP_V3_CENTRE, m_bShowMarker);
    ar.Field(nVer, GROUP_V5_MOVE_MODE, m_nMoveMode);
    ar.Field(nVer, GROUP_V6_GROUP_MOVE, m_bGroupMove);
    if (ar.IsStoring())
        return;
    if (nVer == GROUP_V3_CENTRE)
        if (auto* pReg = RegistryOf(this))
            pReg->AddPostLoadFixup(this);
    // A damaged model can leave a member out as a null reference: a group has only members.
    std::erase(m_WorkList, nullptr);
    // Nor can it hold itself, directly or through a member group: such a member is left out, as
    // a group inside itself would be walked without end (its layers here, its drawing later).
    std::erase_if(m_WorkList,
                  [this](CGLElement* p)
                  {
                      // a group holds groups through its member list only
                      return LeadsBackTo(p, this,
                                         [](CGLElement* q) -> const CElementList*
                                         {
                                             auto* pGroup = dynamic_cast<CGLGroup*>(q);
                                             return pGroup ? &pGroup->GetWorkList() : nullptr;
                                         });
                  });
    UpdateLayerMask();
}

void CGLGroup::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
}

void CGLGroup::SetTranslucency(int bOn, float fAlpha)
{
    if (bOn == 0)
        return;
    m_fAlphaValue = fAlpha;
    for (CGLElement* p : m_WorkList)
    {
        if (fAlpha == 1.0f && !p->IsGroup())
            p->SetTranslucency(0, 1.0f);
        else
            p->SetTranslucency(bOn, fAlpha);
    }
    m_Flags[0] &= ~ELEMENT_FLAG_TRANSLUCENT;
}

void CGLGroup::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    ApplyColor();
    glTranslatef(m_fCentreX, m_fCentreZ, m_fCentreY);
    const float afScale[3] = {m_fXScale, m_fYScale, m_fZScale};
    glScalef(afScale[0], afScale[1], afScale[2]);
    if (m_bShowMarker && !IsAttached())
        DrawElementHighlight(this, pView, 1.0f, 0.02f, 1, nullptr, afScale);
    glTranslatef(-m_fCentreX, -m_fCentreZ, -m_fCentreY);
    // The view leaves attached elements to what holds them: the members draw here, in the
    // group's frame.
    CElementViewServices* pServices = GetElementViewServices(pView);
    const bool bAll = pServices && pServices->IsShowingHiddenDevices();
    const unsigned nLayers = pServices ? pServices->GetLayerMask() : 0xFFFFFFFFu;
    for (CGLElement* p : m_WorkList)
        if ((p->GetLayer() & nLayers) != 0 && (bAll || p->IsVisible()))
            p->Draw(pView);
    glPopMatrix();
}

void CGLGroup::AfterLoad()
{
    for (std::size_t i = 0; i < m_WorkList.size();)
    {
        CGLElement* p = m_WorkList[i];
        if (p->GetAttachedTo() == nullptr)
            AttachOne(p);
        else if (p->GetAttachedTo() != this)
        {
            m_WorkList.erase(m_WorkList.begin() + static_cast<long>(i));
            continue;
        }
        if (auto* pGroup = dynamic_cast<CGLGroup*>(p))
            pGroup->AfterLoad();
        ++i;
    }
    if (m_WorkList.empty())
        if (auto* pReg = RegistryOf(this))
            pReg->RemoveElement(this, 0);
}

int CGLGroup::SelectWithGroup(int bSelect, CGLElement* pLeader)
{
    // A damaged model can attach groups to one another in a ring: the selection that comes
    // round to a group already passing it on ends there.
    if (m_bPassingSelection)
        return 1;
    m_bPassingSelection = true;
    if (bSelect)
        if (auto* pReg = RegistryOf(this))
            pReg->SelectElement(this);
    SetSelected(bSelect);
    if (IsAttached() && GetAttachedTo())
        GetAttachedTo()->SelectWithGroup(bSelect, nullptr);
    if (pLeader != nullptr)
        SetLeader(bSelect ? pLeader : nullptr);
    m_bPassingSelection = false;
    return 1;
}

int CGLGroup::SetSelected(int bSelected)
{
    auto* pReg = RegistryOf(this);
    for (CGLElement* p : m_WorkList)
    {
        if (bSelected && pReg)
            pReg->SelectElement(p);
        else if (!bSelected)
            p->SetSelected(0);
    }
    if (!bSelected)
        m_pLeader = nullptr;
    return CGLElement::SetSelected(bSelected);
}

void CGLGroup::MoveBy(float dx, float dz, float dy)
{
    if (dx == 0.0f && dz == 0.0f && dy == 0.0f)
        return;
    // The members follow through their attachment: only the group's own position moves, in
    // the frame of the device that holds it unless it is placed in the model's.
    float x = 0.0f, y = 0.0f;
    TurnMoveIntoParent(this, dx, dy, x, y);
    SetLocalX(GetLocalX() + x);
    m_fPositionZ += dz;
    m_fPositionY += y;
    RecaptureFrame();
}

void CGLGroup::RotateBy(float rx, float rz, float ry)
{
    CGLElement::RotateBy(rx, rz, ry);
    RecaptureFrame();
}

void CGLGroup::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    RecaptureFrame();
}

void CGLGroup::SetPositionX(float f)
{
    CGLElement::SetPositionX(f);
    RecaptureFrame();
}

void CGLGroup::SetPositionZ(float f)
{
    CGLElement::SetPositionZ(f);
    RecaptureFrame();
}

void CGLGroup::SetPositionY(float f)
{
    CGLElement::SetPositionY(f);
    RecaptureFrame();
}

void CGLGroup::SetRotation(float x, float z, float y)
{
    CGLElement::SetRotation(x, z, y);
    RecaptureFrame();
}

void CGLGroup::SetRotationX(float f)
{
    CGLElement::SetRotationX(f);
    RecaptureFrame();
}

void CGLGroup::SetRotationZ(float f)
{
    CGLElement::SetRotationZ(f);
    RecaptureFrame();
}

void CGLGroup::SetRotationY(float f)
{
    CGLElement::SetRotationY(f);
    RecaptureFrame();
}

void CGLGroup::RecaptureFrame()
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->GetAttachedTo() == this)
            p->RecaptureFrame();
}

int CGLGroup::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    return CGLElement::TransferStep(fDt, nFlag, pOrigin) != 0 ? 1 : 0;
}

int CGLGroup::InitializeDeviceLink()
{
    if (!m_bGroupMove)
        return 1;
    if (m_bCheckMoveDevice && !m_WorkList.empty() &&
        m_WorkList.front()->GetName() == m_strMoveDeviceName)
        return 1;
    auto it = std::find_if(m_WorkList.begin(), m_WorkList.end(),
                           [this](CGLElement* p) { return p->GetName() == m_strMoveDeviceName; });
    if (it == m_WorkList.end())
    {
        ShowMessageBox(LoadResourceString(IDS_GROUP_MOVE_DEVICE_MISSING), MB_OK);
        return 0;
    }
    if (!(*it)->IsWorker())
    {
        ShowMessageBox(LoadResourceString(IDS_GROUP_MOVE_DEVICE_UNSUITABLE), MB_OK);
        return 0;
    }
    Regroup(*it);
    return 1;
}

void CGLGroup::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    // The selection asks the leader to stand for the group: one that is gone stands for nothing.
    if (pGone != nullptr && pGone == m_pLeader)
        m_pLeader = nullptr;
    ForgetModelPlace(pGone);
    UpdateLayerMask();
}

void CGLGroup::RemoveFromLists(CGLElement* pElement)
{
    CGLElement::RemoveFromLists(pElement);
    auto* pReg = RegistryOf(this);
    if (pReg == nullptr)
        return;
    // Asked of the list, not through the stray-element check: a member that left the model has
    // been removed already, and that check would report it and queue it for removal again.
    std::erase_if(m_WorkList, [pReg](CGLElement* p) { return !pReg->IsInElementList(p); });
    std::erase_if(
        m_KeptPlaces, [this](const SKeptPlace& k)
        { return std::find(m_WorkList.begin(), m_WorkList.end(), k.pMember) == m_WorkList.end(); });
}

float CGLGroup::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind >= 4 && nKind <= 6)
        return bUpper ? 10.0f : 0.1f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}
