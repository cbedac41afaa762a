// The passing switch: its terminal list, activation, the choice of the open terminal and moving
// on, its rule categories, archive record and drawing.
#include "control/service/GLPassingSwitch.h"

#include "control/service/GLPassingTerminal.h"
#include "control/service/PassingRows.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Gives a group of passing terminals their turns, one step at a time. TransferStep ages the switch
// timer and asks the activation rules; a change of their answer sets all terminals to switched or
// free mode, and while active ChooseTerminal settles the current terminal and MoveOn passes the
// turn on. The current number and the current terminal pointer are shared by these steps. The
// rules are answered through MatchesLoadRule, which reads that pointer, so it has to be set before
// the switching rules are asked.
IMPLEMENT_SERIAL(CGLPassingSwitch, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SWITCH_V1 = 1,
    SWITCH_V2_INTERVAL = 2, // + the switching interval
    SWITCH_V3_TIMER = 3,    // + the switch timer
    SWITCH_V4_CURRENT = 4,  // + the current terminal
    SWITCH_VERSION = SWITCH_V4_CURRENT,
};

// The list holds terminals only, but a damaged model may put anything there: a class test
// (no name, no search) keeps the step from treating another element as a terminal.
CGLPassingTerminal* AsTerminal(CGLElement* p)
{
    // The classes are compared for equality, so a class derived from the terminal is turned away
    // as well.
    if (p == nullptr || p->GetRuntimeClass() != RUNTIME_CLASS(CGLPassingTerminal))
        return nullptr;
    return static_cast<CGLPassingTerminal*>(p);
}
} // namespace

CGLPassingSwitch::CGLPassingSwitch()
{
    // InitializeElement leaves the rules' owner and mode flags alone, so they are set here, once.
    for (CBranchLogic* p : {&m_ActivationRules, &m_SwitchingRules})
    {
        p->SetOwner(this);
        p->SetModeFlags(0);
    }
    CGLPassingSwitch::InitializeElement();
}

void CGLPassingSwitch::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = SWITCH_VERSION;
    m_nActivationRuleOptions = 0;
    m_nSwitchingRuleOptions = 0;
    m_nTemplateKey1 = 0;
    m_nTemplateKey2 = 0;
    m_bActive = 0;
    m_nCurrentNumber = 0;
    m_pCurrentTerminal = nullptr;
    m_fSwitchInterval = 0.0f;
    m_SwitchTimer.Reset();
    SetSize(0.2f, 0.8f, 0.6f);
    SetColor1(0.5f, 0.2f, 0.8f);
    SetColor2(0.8f, 0.2f, 0.1f);
    SetColor3(0.8f, 0.2f, 0.1f);
}

// The order of the fields is the record's format. Later additions are read only from records of
// their version or newer, so a new field belongs at the end under a new version number.
void CGLPassingSwitch::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(SWITCH_VERSION, "CGLPassingSwitch");
    ar.Field(m_nActivationRuleOptions);
    ar.Field(m_nSwitchingRuleOptions);
    m_ActivationRules.Serialize(ar);
    m_SwitchingRules.Serialize(ar);
    ar.Field(m_bActive);
    ar.Field(m_nCurrentNumber);
    ar.Field(nVer, SWITCH_V2_INTERVAL, m_fSwitchInterval);
    if (nVer >= SWITCH_V3_TIMER)
        m_SwitchTimer.Serialize(ar);
    // An older record brings only the current number; the next active step finds the terminal
    // again by it.
    if (nVer >= SWITCH_V4_CURRENT)
    {
        if (ar.IsStoring())
            ar.WriteObject(m_pCurrentTerminal);
        else
        {
            // Anything but a terminal is refused by the archive.
            CGLPassingTerminal* pCurrent = nullptr;
            // Read into a local first, so a refused object leaves the member untouched.
            ar >> pCurrent;
            m_pCurrentTerminal = pCurrent;
        }
    }
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = SWITCH_VERSION;
}

void CGLPassingSwitch::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    using S = CGLPassingSwitch;
    AddFloatProperty(list, "SwitchInterval", &S::GetSwitchInterval, &S::SetSwitchInterval);
}

// ---- Terminals ----

CGLPassingTerminal* CGLPassingSwitch::GetTerminal(int nIndex) const
{
    // The index is a place in the list, not a terminal number: with terminals 1, 2 and 4, index 2
    // gives number 4.
    if (nIndex < 0 || nIndex >= GetTerminalCount())
        return nullptr;
    return AsTerminal(m_WorkList[static_cast<std::size_t>(nIndex)]);
}

int CGLPassingSwitch::AddTerminal(CGLPassingTerminal* pTerminal)
{
    if (pTerminal == nullptr)
        return 1;
    // i is the number an unbroken list would have at this place, so the first terminal with a
    // higher one marks a gap. With 1, 2 and 4 the walk stops at i = 3, and the new terminal
    // becomes 3, ahead of 4. With 1, 2 and 3 it runs out and appends number 4. This relies on the
    // list being in number order.
    int i = 1;
    for (auto it = m_WorkList.begin(); it != m_WorkList.end(); ++it, ++i)
    {
        CGLPassingTerminal* p = AsTerminal(*it);
        if (p != nullptr && p->GetTerminalNumber() > i)
        {
            pTerminal->SetTerminalNumber(i);
            m_WorkList.insert(it, pTerminal);
            return 1;
        }
    }
    pTerminal->SetTerminalNumber(i);
    m_WorkList.push_back(pTerminal);
    return 1;
}

void CGLPassingSwitch::RestartSwitchTimer()
{
    // Without an interval there is nothing to wait for, and the timer is not started.
    if (m_fSwitchInterval <= 0.0f)
        return;
    m_SwitchTimer.SetLimit(m_fSwitchInterval);
    m_SwitchTimer.Start();
}

void CGLPassingSwitch::SetTerminalModes(int nMode)
{
    for (CGLElement* p : m_WorkList)
        if (CGLPassingTerminal* pTerminal = AsTerminal(p))
        {
            // The reset has to come first, because it puts the terminal back in free mode. It also
            // closes the terminal, so after activation none is open until ChooseTerminal picks one
            // in the same step.
            pTerminal->ResetForRun();
            pTerminal->SetPassMode(nMode);
        }
}

bool CGLPassingSwitch::SwitchingRulesHold()
{
    // No load is involved: terminal rows are answered for m_pCurrentTerminal, so the caller
    // chooses whom the question is about by setting that pointer.
    return m_SwitchingRules.EvaluateFirstNegatable(nullptr);
}

// With an interval of 5 s and the last pass 2 s ago, 3 s are left. A timer that is stopped or has
// run out gives 0.
float CGLPassingSwitch::RemainingInterval() const
{
    if (!m_SwitchTimer.IsRunning() || m_SwitchTimer.IsExpired())
        return 0.0f;
    return static_cast<float>(m_fSwitchInterval - m_SwitchTimer.GetElapsed());
}

// ---- Step ----

int CGLPassingSwitch::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // When the base step answers 0 or the power is off, the timer does not advance either, so the
    // interval stands still.
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin) || !m_bPower)
        return 0;
    m_SwitchTimer.AddTime(fDt);
    const bool bActivate = m_ActivationRules.EvaluateFirstNegatable(nullptr);
    // Only a change of the rules' answer touches the modes. SetTerminalModes resets the terminals,
    // so calling it at every step would keep closing the open one and clearing its pass count.
    if (!m_bActive && bActivate)
    {
        m_bActive = 1;
        SetTerminalModes(CGLPassingTerminal::MODE_SWITCHED);
    }
    else if (m_bActive && !bActivate)
    {
        m_bActive = 0;
        // Number 0 makes the next activation begin with the lowest-numbered terminal, without a
        // delay.
        m_nCurrentNumber = 0;
        SetTerminalModes(CGLPassingTerminal::MODE_FREE);
    }
    // ChooseTerminal takes the front of the list, so the list must not be empty.
    if (m_bActive && !m_WorkList.empty())
        ChooseTerminal();
    return 1;
}

void CGLPassingSwitch::ChooseTerminal()
{
    // Kept so that the terminal losing its turn can be closed at the end, whichever path changed
    // the choice.
    CGLPassingTerminal* pPrevious = m_pCurrentTerminal;
    m_pCurrentTerminal = nullptr;
    for (CGLElement* p : m_WorkList)
    {
        CGLPassingTerminal* pTerminal = AsTerminal(p);
        if (pTerminal == nullptr)
            continue;
        // The same number keeps its turn and is not opened again, which would restart its count
        // and timers. If that terminal has left the list, the next higher number takes over: with
        // 1 and 3 left and current number 2, terminal 1 is passed over and 3 opened.
        const int nNumber = pTerminal->GetTerminalNumber();
        if (nNumber == m_nCurrentNumber)
        {
            m_pCurrentTerminal = pTerminal;
            break;
        }
        if (nNumber < m_nCurrentNumber)
            continue;
        m_pCurrentTerminal = pTerminal;
        const bool bAtOnce = m_nCurrentNumber == 0 || m_fSwitchInterval == 0.0f;
        pTerminal->OpenTerminal(bAtOnce ? 0.0f : RemainingInterval());
        m_nCurrentNumber = nNumber;
        break;
    }
    if (m_pCurrentTerminal == nullptr)
    {
        m_pCurrentTerminal = AsTerminal(m_WorkList.front());
        if (m_pCurrentTerminal == nullptr)
            return;
        m_nCurrentNumber = m_pCurrentTerminal->GetTerminalNumber();
    }
    if (SwitchingRulesHold())
        MoveOn();
    // The timer is reset only now, because the opening above has used what was left of the
    // interval as its delay.
    if (pPrevious != nullptr && pPrevious != m_pCurrentTerminal)
    {
        m_SwitchTimer.Reset();
        pPrevious->CloseTerminal();
    }
}

// Tries the other terminals in list order from the current one, wrapping round at the end, and
// gives the turn to the first for which the switching rules do not hold.
void CGLPassingSwitch::MoveOn()
{
    CGLPassingTerminal* pStart = m_pCurrentTerminal;
    pStart->CloseTerminal();
    const auto itStart = std::find(m_WorkList.begin(), m_WorkList.end(), pStart);
    if (itStart == m_WorkList.end())
        return;
    const std::size_t nCount = m_WorkList.size();
    const auto nStart = static_cast<std::size_t>(itStart - m_WorkList.begin());
    // Starting at 1 leaves out the current terminal and tries each other entry once: with three
    // entries and nStart 1, the places tried are 2 and 0. A single entry skips the loop.
    for (std::size_t k = 1; k < nCount; ++k)
    {
        CGLPassingTerminal* pTerminal = AsTerminal(m_WorkList[(nStart + k) % nCount]);
        if (pTerminal == nullptr)
            continue;
        // A trial: the candidate becomes current and is opened without delay, so the rules judge
        // it as an open terminal with a fresh count and timers.
        m_pCurrentTerminal = pTerminal;
        pTerminal->OpenTerminal(0.0f);
        m_nCurrentNumber = pTerminal->GetTerminalNumber();
        const bool bHolds = SwitchingRulesHold();
        // The trial opening must be undone before the real one. A delayed OpenTerminal only starts
        // the delay timer, so the terminal would otherwise stay open through the wait.
        pTerminal->CloseTerminal();
        if (!bHolds)
        {
            pTerminal->OpenTerminal(RemainingInterval());
            return;
        }
    }
    // The rules hold for every other terminal: the next step opens the lowest-numbered one.
    m_nCurrentNumber = 0;
}

int CGLPassingSwitch::ResetForRun()
{
    CGLElement::ResetForRun();
    m_bActive = 0;
    m_nCurrentNumber = 0;
    m_pCurrentTerminal = nullptr;
    m_ActivationRules.ClearLoad();
    m_SwitchingRules.ClearLoad();
    return 1;
}

// ---- Rows ----

bool CGLPassingSwitch::MatchesLoadRule(CBranchLogic* /*pRules*/,
                                       const std::vector<std::string>& row, int /*bPattern*/)
{
    // Without a current terminal (before the first choice) the terminal's rows answer no.
    return AnswerPassingRow(row, m_pCurrentTerminal, true);
}

int CGLPassingSwitch::GetLoadRuleTexts(int nKey, std::vector<std::string>& texts)
{
    // The first key wins when both are equal: with both at 0, as after initialisation, key 0 asks
    // for the first form.
    MakePassingTemplateRow(texts, nKey == m_nTemplateKey2 && nKey != m_nTemplateKey1);
    return 1;
}

void CGLPassingSwitch::OnElementDeleted(CGLElement* pGone)
{
    m_ActivationRules.ReleaseLoad(pGone);
    m_SwitchingRules.ReleaseLoad(pGone);
    // ChooseTerminal closes the previous terminal through this pointer, so it must not outlive the
    // element. The number is kept, and the choice goes on from there.
    if (pGone != nullptr && pGone == m_pCurrentTerminal)
        m_pCurrentTerminal = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

float CGLPassingSwitch::GetDimensionOffset(int nKind, int bUpper)
{
    // The base answer is passed as a callable, leaving it to the helper whether to ask for it.
    return PassingDimensionOffset(nKind, bUpper,
                                  [&] { return CGLElement::GetDimensionOffset(nKind, bUpper); });
}

// ---- Drawing ----

void CGLPassingSwitch::ShowContextMenu()
{
    TrackElementMenu(16, 396, this);
}

void CGLPassingSwitch::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const float L = m_fLength, W = m_fWidth, H = m_fHeight;
        // The terminals as small blocks across the width, by number: open ones in colour 3.
        int nLast = 2;
        // The list is in number order, so its last terminal has the highest number. At least two
        // places are laid out, so a lone terminal 1 stands in one half of the width.
        if (CGLPassingTerminal* p = AsTerminal(m_WorkList.empty() ? nullptr : m_WorkList.back()))
            nLast = std::max(nLast, p->GetTerminalNumber());
        const float fSpacing = W / static_cast<float>(nLast);
        for (CGLElement* p : m_WorkList)
        {
            CGLPassingTerminal* pTerminal = AsTerminal(p);
            if (pTerminal == nullptr)
                continue;
            // Places go by number, so a gap in the numbers stays visible. With W 0.8 and last
            // number 4 the spacing is 0.2: terminal 1 is centred at -0.3 and terminal 4 at 0.3.
            const float z =
                -W * 0.5f + fSpacing * (static_cast<float>(pTerminal->GetTerminalNumber()) - 0.5f);
            const bool bOpen = pTerminal->IsOpen() != 0;
            const float r = bOpen ? m_fColor3R : pTerminal->m_fColor1R;
            const float g = bOpen ? m_fColor3G : pTerminal->m_fColor1G;
            const float b = bOpen ? m_fColor3B : pTerminal->m_fColor1B;
            SetGLColor(r, g, b);
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, z);
            DrawBoxOnBase(L, H * 0.1, fSpacing * 0.6, 1);
            glPopMatrix();
        }
        SetGLColor(0.8f, 0.8f, 0.8f);
        DrawBoxOnBase(L, H * 0.1, W, 1);
        const float r = m_bActive ? m_fColor2R : m_fColor1R;
        const float g = m_bActive ? m_fColor2G : m_fColor1G;
        const float b = m_bActive ? m_fColor2B : m_fColor1B;
        // The state colour follows each colour set, so a selected element shows it.
        SetGLColor(r, g, b);
        ApplyStateColor(r, g, b);
        glTranslatef(0.0f, H * 0.1f, 0.0f);
        DrawBoxOnBase(L * 0.5, H * 0.75, L * 0.5, 1);
        // The shifts add up. With L 0.2 and H 0.6 the post reaches from 0.06 to 0.51, and the
        // ball's centre comes to 0.56, a quarter of L above the post's top.
        glTranslatef(0.0f, H * 0.75f + L * 0.25f, 0.0f);
        DrawSphere(L * 0.25, 8, 12, 1);
    }
    glPopMatrix();
}
