// The passing terminal: the gate's pass condition, the room it offers, passing loads, its timers,
// its rule categories, its archive record and drawing.
#include "control/service/GLPassingTerminal.h"

#include "control/service/GLPassingSwitch.h"
#include "control/service/PassingRows.h"
#include "elements/CachedCast.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPassingTerminal, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    TERMINAL_V1 = 1,
    TERMINAL_V2_DELAY = 2, // + the delay timer
    TERMINAL_V3_LIMIT = 3, // + the limit timer
    TERMINAL_VERSION = TERMINAL_V3_LIMIT,
};
// A millimetre either side of the waiting point counts as standing at it.
constexpr float WAITING_POINT_TOLERANCE = 0.001f;
} // namespace

CGLPassingTerminal::CGLPassingTerminal()
{
    for (CBranchLogic* p : {&m_FreePassRules, &m_SwitchedPassRules, &m_SwitchConditionRules})
    {
        p->SetOwner(this);
        p->SetModeFlags(0);
    }
    CGLPassingTerminal::InitializeElement();
}

void CGLPassingTerminal::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = TERMINAL_VERSION;
    m_nFreeRuleOptions = 0;
    m_nSwitchedRuleOptions = 0;
    m_nConditionRuleOptions = 0;
    m_nPassMode = MODE_FREE;
    m_nPassCountLimit = 0;
    m_fSwitchTimeLimit = 0.0f;
    m_fIdleTimeLimit = 0.0f;
    m_bOpen = 0;
    m_nPassCount = 0;
    m_nTemplateKey = 0;
    m_nTerminalNumber = 0;
    for (CTimer* p : {&m_LimitTimer, &m_SwitchTimeTimer, &m_IdleTimer, &m_DelayTimer})
        p->Reset();
    SetSize(0.8f, 0.2f, 0.2f);
    SetColor1(0.8f, 0.6f, 0.8f);
}

void CGLPassingTerminal::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds after the limit timer would be read as the next
    // record's.
    const int nVer = ar.SerializeVersion(TERMINAL_VERSION, "CGLPassingTerminal");
    ar.Field(m_nTerminalNumber);
    ar.Field(m_nFreeRuleOptions);
    ar.Field(m_nSwitchedRuleOptions);
    ar.Field(m_nConditionRuleOptions);
    m_FreePassRules.Serialize(ar);
    m_SwitchedPassRules.Serialize(ar);
    m_SwitchConditionRules.Serialize(ar);
    ar.Field(m_nPassCountLimit);
    ar.Field(m_nPassCount);
    ar.Field(m_nPassMode);
    ar.Field(m_bOpen);
    ar.Field(m_fSwitchTimeLimit);
    ar.Field(m_fIdleTimeLimit);
    m_SwitchTimeTimer.Serialize(ar);
    m_IdleTimer.Serialize(ar);
    if (nVer >= TERMINAL_V2_DELAY)
        m_DelayTimer.Serialize(ar);
    if (nVer >= TERMINAL_V3_LIMIT)
        m_LimitTimer.Serialize(ar);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = TERMINAL_VERSION;
}

void CGLPassingTerminal::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // Nothing else gives a terminal its pass count and time limits, so a switch could not take
    // turns by them.
    using T = CGLPassingTerminal;
    AddIntProperty(list, "PassCountLimit", &T::GetPassCountLimit, &T::SetPassCountLimit);
    AddFloatProperty(list, "SwitchTimeLimit", &T::GetSwitchTimeLimit, &T::SetSwitchTimeLimit);
    AddFloatProperty(list, "IdleTimeLimit", &T::GetIdleTimeLimit, &T::SetIdleTimeLimit);
}

// ---- Passing ----

CGLPassingSwitch* CGLPassingTerminal::GetSwitch()
{
    // The parent is set only by the switch's own creation command and the archive, so the
    // class is known; a terminal placed on anything else works alone.
    return CachedCast<CGLPassingSwitch>(m_pParentDevice); // asked at every load passed
}

bool CGLPassingTerminal::MayPass(CGLElement* pLoad)
{
    if (m_nPassMode == MODE_SWITCHED && !m_bOpen)
        return false;
    if (m_nPassMode == MODE_FREE)
        return !m_FreePassRules.IsFirstInUse() || m_FreePassRules.EvaluateFirstNegatable(pLoad);
    if (m_nPassMode == MODE_SWITCHED)
        return !m_SwitchedPassRules.IsFirstInUse() ||
               m_SwitchedPassRules.EvaluateFirstNegatable(pLoad);
    return false;
}

float CGLPassingTerminal::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (m_pNextDevice == nullptr || pLoad == nullptr || pLoad->m_pParentDevice == nullptr)
        return 0.0f;
    CGLElement* pHolder = pLoad->m_pParentDevice;
    // The conveyor family only, not every element with a kind code: merges measure the distance
    // of their inlet's first load alone, and turntables, crossings and sections answer none, so
    // their loads would stall on their way or pass a closed gate; they are tested as they stand.
    if (pHolder->IsConveyor())
    {
        const float d = pHolder->GetDistanceToEnd(pLoad);
        const float h = pLoad->GetLength() * 0.5f;
        const float g = pHolder->GetWorkMargin();
        if (d < g + h - WAITING_POINT_TOLERANCE)
        {
            // Past its waiting point: it is already on its way through.
            const float fRoom = m_pNextDevice->GetFreeRoom(this, pLoad);
            if (fRoom > 0.0f)
                return fRoom;
        }
        else if (d > g + h + WAITING_POINT_TOLERANCE)
        {
            // Still on its way: it may come up to its waiting point, not beyond.
            const float fRoom = m_pNextDevice->GetFreeRoom(this, pLoad);
            return fRoom <= 0.0f ? fRoom : 0.0f;
        }
    }
    if (m_IdleTimer.IsRunning())
        m_IdleTimer.Reset();
    // The gate's condition is asked first, then the next element for its room.
    if (MayPass(pLoad))
        return m_pNextDevice->GetFreeRoom(this, pLoad);
    const float fRoom = m_pNextDevice->GetFreeRoom(this, pLoad);
    return fRoom <= 0.0f ? fRoom : 0.0f;
}

int CGLPassingTerminal::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    CGLElement* pHolder = pLoad->m_pParentDevice;
    pLoad->SetParentDevice(this);
    if (m_pNextDevice == nullptr)
    {
        pLoad->SetParentDevice(pHolder);
        return 0;
    }
    const int nAnswer = m_pNextDevice->AddBox(pLoad);
    // A refused hand-over counts as an attempt too.
    ++m_nPassCount;
    m_IdleTimer.SetLimit(m_fIdleTimeLimit);
    m_IdleTimer.Start();
    if (!nAnswer)
    {
        pLoad->SetParentDevice(pHolder);
        return 0;
    }
    if (CGLPassingSwitch* pSwitch = GetSwitch())
        pSwitch->RestartSwitchTimer();
    return nAnswer;
}

void CGLPassingTerminal::OpenTerminal(float fDelay)
{
    m_nPassCount = 0;
    if (fDelay > 0.0f)
    {
        m_DelayTimer.SetLimit(fDelay);
        m_DelayTimer.Start();
        return;
    }
    m_bOpen = 1;
    m_SwitchTimeTimer.SetLimit(m_fSwitchTimeLimit);
    m_SwitchTimeTimer.Start();
    m_IdleTimer.SetLimit(m_fIdleTimeLimit);
    m_IdleTimer.Start();
}

bool CGLPassingTerminal::IsSwitchConditionMet()
{
    return m_SwitchConditionRules.EvaluateFirstNegatable(nullptr);
}

void CGLPassingTerminal::ResetTimersAndCount()
{
    CGLElement::ResetForRun();
    for (CTimer* p : {&m_LimitTimer, &m_SwitchTimeTimer, &m_IdleTimer, &m_DelayTimer})
        p->Reset();
    m_nPassCount = 0;
    m_bOpen = 0;
}

void CGLPassingTerminal::CloseTerminal()
{
    ResetTimersAndCount();
}

int CGLPassingTerminal::ResetForRun()
{
    ResetTimersAndCount();
    m_nPassMode = MODE_FREE;
    m_FreePassRules.ClearLoad();
    m_SwitchedPassRules.ClearLoad();
    m_SwitchConditionRules.ClearLoad();
    return 1;
}

int CGLPassingTerminal::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin) || !m_bPower)
        return 0;
    if (m_DelayTimer.IsRunning())
    {
        if (m_DelayTimer.IsExpired())
        {
            OpenTerminal(0.0f);
            m_DelayTimer.Reset();
        }
        else
            m_DelayTimer.AddTime(fDt);
    }
    if ((m_nFreeRuleOptions & FREE_OPTION_LIMIT_TIMER) && m_LimitTimer.IsRunning())
        m_LimitTimer.AddTime(fDt);
    m_SwitchTimeTimer.AddTime(fDt);
    m_IdleTimer.AddTime(fDt);
    return 1;
}

// ---- Rows ----

bool CGLPassingTerminal::MatchesLoadRule(CBranchLogic* /*pRules*/,
                                         const std::vector<std::string>& row, int /*bPattern*/)
{
    return AnswerPassingRow(row, this, false);
}

int CGLPassingTerminal::GetLoadRuleTexts(int nKey, std::vector<std::string>& texts)
{
    MakePassingTemplateRow(texts, nKey == m_nTemplateKey);
    return 1;
}

void CGLPassingTerminal::OnElementDeleted(CGLElement* pGone)
{
    m_FreePassRules.ReleaseLoad(pGone);
    m_SwitchedPassRules.ReleaseLoad(pGone);
    CGLElement::OnElementDeleted(pGone);
}

float CGLPassingTerminal::GetDimensionOffset(int nKind, int bUpper)
{
    return PassingDimensionOffset(nKind, bUpper,
                                  [&] { return CGLElement::GetDimensionOffset(nKind, bUpper); });
}

// ---- Drawing ----

void CGLPassingTerminal::ShowContextMenu()
{
    TrackElementMenu(17, 396, this);
}

void CGLPassingTerminal::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        // Open: the switch's colour 3; a terminal that works alone has its own colour 3.
        const CGLElement* pColour = this;
        if (m_bOpen && m_pParentDevice != nullptr)
            pColour = m_pParentDevice;
        const float r = m_bOpen ? pColour->m_fColor3R : m_fColor1R;
        const float g = m_bOpen ? pColour->m_fColor3G : m_fColor1G;
        const float b = m_bOpen ? pColour->m_fColor3B : m_fColor1B;
        // The state colour follows each colour set, so a selected element shows it.
        SetGLColor(r, g, b);
        ApplyStateColor(r, g, b);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
