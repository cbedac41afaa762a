// The anchor point: its routing rules, default link, lit marks, record and drawing.
#include "devices/vehicles/GLAnchorPoint.h"

#include "devices/conveyors/AnchorTable.h"
#include "devices/vehicles/GLRobot.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <vector>

#include "platform/Safeguards.h"

// Turns a key text into the next element on a route by trying the owned rules in table order, then
// the default link. A rule holds only its target's name, so it takes effect only while an element
// of that name is linked to the anchor; links and rules can therefore be changed independently.
// While NextLight is on, a lookup also moves the lit mark from the anchor to the element it
// returns. The rules are raw pointers owned by the anchor, and initializing, loading and
// destruction all free them through the same helper.
IMPLEMENT_SERIAL(CGLAnchorPoint, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each value names the first record version that holds the field. A new field needs a new number
// here, ANCHOR_VERSION raised to it and a matching gated Field call in Serialize, or older records
// would be read out of step.
enum : int
{
    ANCHOR_V1 = 1,            // use default, rule table
    ANCHOR_V2_NEXT_LIGHT = 2, // + NextLight
    ANCHOR_V3_PATTERN = 3,    // + pattern mode
    ANCHOR_VERSION = ANCHOR_V3_PATTERN,
};
const char* const SECTION = "AnchorPoint";
} // namespace

CGLAnchorPoint::CGLAnchorPoint()
{
    CGLAnchorPoint::InitializeElement();
}

CGLAnchorPoint::~CGLAnchorPoint()
{
    DeleteRules();
}

void CGLAnchorPoint::DeleteRules()
{
    for (CAnchorTable* p : m_Rules)
        delete p;
    m_Rules.clear();
}

void CGLAnchorPoint::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.3f;
    m_fWidth = 0.3f;
    m_fHeight = 0.1f;
    SetColor1(0.1f, 0.4f, 0.1f);
    m_bUseDefault = 1;
    m_nPatternMode = 0;
    // Initializing an anchor that already has rules frees them here, so none leak or survive.
    DeleteRules();
    m_bNextLight = 1;
    m_nClassVersion = ANCHOR_VERSION;
    // Comes last so that saved type defaults override the built-in values set above.
    LoadTypeDefaults(this);
}

// Appending sets the priority: earlier rules are tried first. Duplicate keys are accepted, and a
// later one serves when the earlier one's target is not linked.
void CGLAnchorPoint::AddRule(const std::string& strKey, const std::string& strTarget, int bBlocking)
{
    auto* p = new CAnchorTable;
    p->m_strFirst = strKey;
    p->m_strSecond = strTarget;
    p->m_nWord = bBlocking;
    m_Rules.push_back(p);
}

// ---- Routing ----

void CGLAnchorPoint::SetLit(int bLit)
{
    if (m_bNextLight)
        m_bLighten = bLit;
}

// A matching rule whose target is not linked does not end the search; later rules are still tried.
// With rules (A, C1) and (A, C2) and only C2 linked, key A gives C2.
CGLElement* CGLAnchorPoint::GetNextByKey(const std::string& strKey)
{
    SetLit(0);
    const std::string& strTargets = ControlConnectName(2);
    for (const CAnchorTable* pRule : m_Rules)
    {
        const bool bMatch = m_nPatternMode != 0 ? MatchName(strKey, pRule->m_strFirst)
                                                : pRule->m_strFirst == strKey;
        if (!bMatch)
            continue;
        for (const CLinkInfo* pLink : m_ConnectionList)
        {
            CGLElement* p = pLink->m_pElement;
            // The link name is compared too, so an element linked only as the default cannot
            // satisfy a rule.
            if (pLink->m_strName == strTargets && p != nullptr &&
                p->m_strName == pRule->m_strSecond)
            {
                if (m_bNextLight)
                    p->m_bLighten = 1;
                return p;
            }
        }
    }
    if (m_bUseDefault == 0)
        return nullptr;
    // Reached only when no rule gave a linked target. A blocking rule for this key then withholds
    // the default: with rule (A, C1, 1) and C1 not linked, key A gives null, while with flag 0 it
    // gives the default element.
    for (const CAnchorTable* pRule : m_Rules)
        if (pRule->m_nWord != 0 && pRule->m_strFirst == strKey)
            return nullptr;
    CConnectionPos pos;
    CGLElement* pDefault = FindFirstConnection(this, ControlConnectName(1), pos);
    if (pDefault != nullptr && m_bNextLight)
        pDefault->m_bLighten = 1;
    return pDefault;
}

int CGLAnchorPoint::ResetForRun()
{
    // Written directly, not through SetLit, so a mark is cleared even when NextLight is off.
    m_bLighten = 0;
    return CGLElement::ResetForRun();
}

void CGLAnchorPoint::AddConnection(const std::string& strName, CGLElement* pElement)
{
    if (strName == ControlConnectName(1))
    {
        // Linking the same default again changes nothing, so no second record is made.
        if (IsConnectedAs(this, pElement, strName))
            return;
        // The old targets are collected before the detach, while this anchor's links still lead to
        // them. Each holds an incoming record of the link, which must go as well, or it would
        // still list this anchor as a source.
        CElementList old;
        CollectConnectionTargets(this, strName, old);
        for (CGLElement* p : old)
            if (p != nullptr)
                RemoveLinkRecords(p->m_IncomingConnectionList, this, strName);
        DetachConnectionsNamed(this, strName);
    }
    CGLElement::AddConnection(strName, pElement);
}

void CGLAnchorPoint::OnDoubleClick()
{
    if (m_pDocument != nullptr)
        m_pDocument->StartConnectionInActiveView(ControlConnectName(1));
}

CLocalMatrixCalculator* CGLAnchorPoint::GetLocalFrame()
{
    const std::array<float, 6> afPlacement = {GetLocalX(),  m_fPositionZ, m_fPositionY,
                                              m_fRotationX, m_fRotationZ, m_fRotationY};
    CLocalMatrixCalculator* pFrame = CGLElement::GetLocalFrame();
    // Any exact difference in the six values forces a new capture. The null test is needed as
    // well: the stored placement starts as all zeros, so an unturned anchor at the origin would
    // look unchanged before it had a frame.
    if (pFrame == nullptr || afPlacement != m_afFramePlacement)
    {
        pFrame = CreateLocalFrame(nullptr);
        m_afFramePlacement = afPlacement;
    }
    return pFrame;
}

// ---- Drawing ----

void CGLAnchorPoint::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetPartColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawCylinderShape(m_fLength, m_fHeight, 8, 1);
    }
    // The anchor's placement is undone before the links are drawn, because both ends of each line
    // are given in the surrounding coordinates.
    glPopMatrix();
    if (!m_bSelected)
        return;
    // The links of a selected anchor, from its origin to each linked element.
    struct SLinkColour
    {
        int nConnect;
        bool bIncoming;
        float r, g, b;
    };
    static constexpr SLinkColour s_aColours[] = {{1, false, 0.5f, 0.9f, 0.5f},
                                                 {1, true, 0.3f, 0.6f, 0.3f},
                                                 {2, false, 0.9f, 0.0f, 0.0f},
                                                 {2, true, 0.6f, 0.1f, 0.1f}};
    // Saves the lighting switch and line width changed below; the glPopAttrib at the end restores
    // them for whatever is drawn next.
    glPushAttrib(GL_LIGHTING_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    // One batch covers all four colours. OpenGL accepts only vertex data calls such as glColor and
    // glVertex until glEnd, so a state change like glLineWidth cannot go inside the loop.
    glBegin(GL_LINES);
    for (const SLinkColour& c : s_aColours)
    {
        const std::string& strName = ControlConnectName(c.nConnect);
        glColor3f(c.r, c.g, c.b);
        for (const CLinkInfo* pLink : c.bIncoming ? m_IncomingConnectionList : m_ConnectionList)
        {
            if (pLink->m_strName != strName || pLink->m_pElement == nullptr)
                continue;
            float x = 0.0f, h = 0.0f, y = 0.0f;
            pLink->m_pElement->GetLabelPosition(&x, &h, &y); // its reference point
            glVertex3f(GetLocalX(), m_fPositionZ, m_fPositionY);
            glVertex3f(x, h, y);
        }
    }
    glEnd();
    glPopAttrib();
}

// ---- Archive, properties and type defaults ----

void CGLAnchorPoint::Serialize(CArchive& ar)
{
    // The order of the calls is the record layout, so fields must not be reordered.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(ANCHOR_VERSION, "CGLAnchorPoint");
    ar.Field(m_bUseDefault);
    // Older records leave NextLight as the new anchor took it from its type defaults.
    ar.Field(nVer, ANCHOR_V2_NEXT_LIGHT, m_bNextLight);
    // Records before version 3 have no pattern mode and get 0, which compares keys as exact text.
    ar.Field(nVer, ANCHOR_V3_PATTERN, m_nPatternMode, 0);
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_Rules);
        // Storing must leave here, since the steps below replace the live rules.
        return;
    }
    DeleteRules();
    // The objects read belong to the anchor from here on. The routing loops dereference each entry
    // unchecked, so the list must hold no null afterwards.
    ar.ReadOwnedObjectList(m_Rules);
    // A damaged table may hold empty entries; they carry no rule and are left out.
    std::erase(m_Rules, nullptr);
}

void CGLAnchorPoint::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // Removal goes by name, so these strings must match the list's entries letter for letter.
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    AddBoolProperty(list, "NextLight", &CGLAnchorPoint::GetNextLight,
                    &CGLAnchorPoint::SetNextLight);
}

void CGLAnchorPoint::ShowContextMenu()
{
    TrackElementMenu(6, 446, this);
}

// Only the first colour and NextLight are type defaults; the default-link switch, pattern mode and
// rules belong to the single anchor. The key text must stay the same as in ReadProfile, or saved
// values are not found again.
void CGLAnchorPoint::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileBool(strSection, strFile, "NextLight", m_bNextLight != 0);
}

void CGLAnchorPoint::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileBool(strSection, strFile, "NextLight", this, &CGLAnchorPoint::SetNextLight, true);
}

void CGLAnchorPoint::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION, [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
