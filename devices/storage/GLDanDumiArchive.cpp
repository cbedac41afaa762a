// The pallet stacking device's archive record, type defaults, properties, menu and drawing.
#include "devices/storage/GLDanDumi.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
enum : int
{
    DANDUMI_V1 = 1,
    DANDUMI_V2_FORMS = 2,
    DANDUMI_V3_TIMER = 3,
    DANDUMI_V4_ARM = 4,
    DANDUMI_V5_STATE = 5,
    // + the stack being taken apart: written only by a device that holds one, so that every
    // other record is version 5.
    DANDUMI_V6_PENDING = 6,
    // + the height the arm is travelling: written only by a device whose arm is on its way, so
    // that a model saved mid-run moves its arm on as it would have (read without it, the arm
    // of a stacker jumped up and an unstacker's empty arm never came down).
    DANDUMI_V7_TARGET = 7,
};
static_assert(CGLDanDumi::DANDUMI_VERSION == DANDUMI_V5_STATE);

void Box(double x, double y, double z, double sx, double sy, double sz, int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawBoxOnBase(sx, sy, sz, nSolid);
    glPopMatrix();
}
} // namespace

void CGLDanDumi::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(m_fTargetHeight != 0.0f      ? DANDUMI_V7_TARGET
                                         : m_pPendingStack != nullptr ? DANDUMI_V6_PENDING
                                                                      : DANDUMI_VERSION,
                                         DANDUMI_V7_TARGET, "CGLDanDumi");
    if (!bStore && nVer < DANDUMI_V1)
        throw CArchiveException(CArchiveException::generic,
                                "CGLDanDumi " + m_strName + ": record version " +
                                    std::to_string(nVer) + " is not one this program wrote");
    ar.Field(m_nStackCount);
    ar.Field(m_fArmSpeed);
    ar.Field(m_fSideBarLength);
    ar.Field(m_fSideBarHeight);
    ar.Field(m_fSideBarWidth);
    ar.Field(m_nStackMode);
    ar.Field(m_nReservedInt);
    ar.Field(nVer, DANDUMI_V2_FORMS, m_nForm);
    ar.Field(nVer, DANDUMI_V2_FORMS, m_nForm2);
    ar.Field(nVer, DANDUMI_V3_TIMER, m_fReservedFloat);
    if (nVer >= DANDUMI_V3_TIMER)
        m_CycleTimer.Serialize(ar);
    // Version 3 records carry two more words after the timer.
    ar.Dropped<std::int32_t>(nVer, DANDUMI_V3_TIMER, DANDUMI_V4_ARM);
    ar.Dropped<std::int32_t>(nVer, DANDUMI_V3_TIMER, DANDUMI_V4_ARM);
    ar.Field(nVer, DANDUMI_V4_ARM, m_bArmUp);
    ar.Field(nVer, DANDUMI_V4_ARM, m_bArmDown);
    ar.Field(nVer, DANDUMI_V4_ARM, m_fArmHeight);
    ar.Field(nVer, DANDUMI_V5_STATE, m_nState);
    // The stack being taken apart (mode 1) is off the deck and the stack list, so it goes in the
    // record of its own; older records have none and a run reset starts them clean.
    if (nVer >= DANDUMI_V6_PENDING)
    {
        if (bStore)
            ar.WriteObject(m_pPendingStack);
        else
            m_pPendingStack = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    }
    ar.Field(nVer, DANDUMI_V7_TARGET, m_fTargetHeight);
    if (bStore)
        return;
    if (m_pPendingStack != nullptr && !IsStackable(m_pPendingStack))
        throw CArchiveException(CArchiveException::generic,
                                "CGLDanDumi " + m_strName +
                                    ": the stack it takes apart is not a pallet (the record is " +
                                    "damaged)");
    m_nVersion = DANDUMI_VERSION;
    if (m_nStackCount < 0 || m_nStackCount > MAX_STACK_COUNT || m_nStackMode < MODE_STACK ||
        m_nStackMode > MODE_BUFFER || m_nState < STATE_IDLE || m_nState > STATE_LOWERING_STACK)
        throw CArchiveException(CArchiveException::generic,
                                "CGLDanDumi " + m_strName +
                                    ": its stack count, mode or state is beyond the device's " +
                                    "(the record is damaged)");
    if (!std::isfinite(m_fTargetHeight))
        throw CArchiveException(CArchiveException::generic,
                                "CGLDanDumi " + m_strName +
                                    ": the height its arm travels is not a number (the record " +
                                    "is damaged)");
    if (nVer <= DANDUMI_V3_TIMER && m_nStackMode == MODE_BUFFER && m_bArmUp && !m_bArmDown)
        m_fArmHeight = 0.1f;
}

// ---- Type defaults ----

void CGLDanDumi::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLDanDumi;
    using E = CGLElement;
    const auto io = [this](const std::string& s, const std::string& f)
    {
        SyncProfileSpeed(s, f, "Speed", this, &C::GetElementSpeed, &C::SetElementSpeed);
        SyncProfileFloat(s, f, "MoveSpeed", this, &C::GetArmSpeed, &C::SetArmSpeed);
        SyncProfileFloat(s, f, "Length", static_cast<E*>(this), &E::GetLength, &E::SetLength);
        SyncProfileFloat(s, f, "Height", static_cast<E*>(this), &E::GetHeight, &E::SetHeight);
        SyncProfileFloat(s, f, "Width", static_cast<E*>(this), &E::GetWidth, &E::SetWidth);
        SyncProfileFloat(s, f, "SideBarLength", this, &C::GetSideBarLength, &C::SetSideBarLength);
        SyncProfileFloat(s, f, "SideBarHeight", this, &C::GetSideBarHeight, &C::SetSideBarHeight);
        SyncProfileFloat(s, f, "SideBarWidth", this, &C::GetSideBarWidth, &C::SetSideBarWidth);
        SyncProfileColor1(s, f, this);
        SyncProfileColor2(s, f, this);
        SyncProfileColor3(s, f, this);
        SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
        SyncProfileForm(s, f, "Form_2", this, &C::GetForm2, &C::SetForm2);
        SyncProfileBool(s, f, "Arrow", this, &C::SetArrow, m_nShowMark1 != 0);
    };
    ExchangeProfileSection(
        bWrite, "DanDumi",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileSpeed(s, f, "Speed", m_fSpeed);
            WriteProfileFloat(s, f, "MoveSpeed", m_fArmSpeed);
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileFloat(s, f, "SideBarLength", m_fSideBarLength);
            WriteProfileFloat(s, f, "SideBarHeight", m_fSideBarHeight);
            WriteProfileFloat(s, f, "SideBarWidth", m_fSideBarWidth);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileColor3(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileForm(s, f, "Form_2", m_nForm2);
            WriteProfileBool(s, f, "Arrow", m_nShowMark1 != 0);
        },
        io);
}

// ---- Properties ----

void CGLDanDumi::GetStandardProperties(CPropertyList& list)
{
    using C = CGLDanDumi;
    using E = CGLElement;
    BuildStandardProperties(list);
    RemovePropertyByName(list, "Dimention");
    RemovePropertyByName(list, "BarCode");
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &E::GetLength, &E::SetLength);
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    CPropertyList& bar = AddPropertyGroup(list, "SideBar")->GetChildren();
    AddLengthProperty(bar, "Length", &C::GetSideBarLength, &C::SetSideBarLength);
    AddLengthProperty(bar, "Height", &C::GetSideBarHeight, &C::SetSideBarHeight);
    AddLengthProperty(bar, "Width", &C::GetSideBarWidth, &C::SetSideBarWidth);
    AddBoolProperty(list, "Arrow", &C::GetArrow, &C::SetArrow);
    AddTimeProperty(list, "ArmSpeed", &C::GetArmSpeed, &C::SetArmSpeed);
    AddIntProperty(list, "Form2", &C::GetForm2, &C::SetForm2, "Form");
}

void CGLDanDumi::ShowContextMenu()
{
    TrackElementMenu(9, 458, this);
}

// ---- Drawing ----

void CGLDanDumi::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bShape);
    const double L = m_fLength, W = m_fWidth, H = m_fHeight;
    // The device itself is picked by its own number, not the one drawn before it.
    glLoadName(static_cast<GLuint>(m_nId));
    if (bShape)
    {
        // Deck.
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        if (m_nForm2 == 0)
            Box(0.0, H - 0.02667, 0.0, L, 0.02667, W, 1);
        else if (m_nForm2 == 2)
        {
            glPushMatrix();
            glTranslated(0.0, H - 0.02, 0.0);
            DrawRollerRow(L, W, 2, 1);
            glPopMatrix();
        }
        // The direction shows while the Arrow flag is set, and also while the view shows hidden
        // elements.
        if (m_nShowMark1 || IsShowingHiddenElements(pView))
        {
            SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
            glPushMatrix();
            glTranslated(0.0, H + 0.02667, 0.0);
            DrawArrowLines(L / 3.0, 1.0);
            glPopMatrix();
        }
        // Frame.
        if (m_nForm == 0 || m_nForm == 1)
        {
            SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
            const double leg = W / 15.0;
            const auto legs = [&](double x)
            {
                for (const double z : {-W / 2.0 + leg / 2.0, W / 2.0 - leg / 2.0})
                    Box(x, 0.0, z, leg, H, leg, 1);
            };
            legs(-L / 2.0 + leg / 2.0);
            legs(L / 2.0 - leg / 2.0);
            for (const double z : {-W / 2.0 + leg / 2.0, W / 2.0 - leg / 2.0})
                Box(0.0, H - 0.08, z, L, 0.08, leg, 1);
            if (m_nForm == 0)
            {
                for (const double x : {-L / 4.0, 0.0, L / 4.0})
                    legs(x);
                for (const double z : {-W / 2.0 + leg / 2.0, W / 2.0 - leg / 2.0})
                    Box(0.0, 0.2 * H, z, L, leg, leg, 1);
            }
        }
        // Side bars and gripper plates.
        SetElementPartColor(*this, m_fColor3R, m_fColor3G, m_fColor3B);
        for (const double s : {-1.0, 1.0})
        {
            const double z = s * (W / 2.0 + m_fSideBarWidth / 2.0);
            Box(0.0, H * 4.0 / 3.0 - m_fSideBarHeight / 2.0, z, m_fSideBarLength, m_fSideBarHeight,
                m_fSideBarWidth, 1);
            Box(0.0, H + m_fSideBarHeight * 0.025 + m_fArmHeight, s * (W / 2.0 - m_fSideBarWidth),
                m_fSideBarLength * 0.75, m_fSideBarHeight * 0.025, 2.0 * m_fSideBarWidth, 1);
        }
    }
    if (bLoads)
    {
        // Loads relative to the input end at deck height.
        glPushMatrix();
        glTranslated(-L / 2.0, H, 0.0);
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                p->Draw(pView);
        if (m_pHeldObject1 != nullptr)
            m_pHeldObject1->Draw(pView);
        bool bArm = false;
        if (m_nStackMode == MODE_STACK)
            bArm = m_nState == STATE_ARM_UP || m_nState == STATE_RAISING;
        else if (m_nStackMode == MODE_UNSTACK)
            bArm = m_nState == STATE_ARM_DOWN || m_nState == STATE_LOWERING;
        else
            bArm = m_nState == STATE_ARM_DOWN || m_nState == STATE_ARM_UP ||
                   m_nState == STATE_RAISING || m_nState == STATE_LOWERING_STACK;
        double dOn = bArm ? m_fArmHeight : m_fTargetHeight;
        for (auto it = m_WorkList2.begin(); it != m_WorkList2.end(); ++it)
        {
            CGLElement* p = *it;
            if (p == nullptr)
                continue;
            glPushMatrix();
            // The held pallets are drawn where the arm holds them; their own place is kept. A
            // stack taken apart is drawn as if its pallets stood at height 0 (they are set
            // there when the stack is opened; a record written before still holds their heights
            // on the stack).
            if (m_nStackMode == MODE_UNSTACK)
                glTranslated(L / 2.0 - p->GetLocalX(), dOn - p->m_fPositionZ, 0.0);
            else
                glTranslated(0.0, dOn, 0.0);
            p->Draw(pView);
            glPopMatrix();
            dOn += p->GetStackHeight();
        }
        glPopMatrix();
    }
    glPopMatrix();
}
