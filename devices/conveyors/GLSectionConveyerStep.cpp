// The section conveyor's transport: room answers with the requester turn, accepting a load, the
// exit rules, the move through the centre (hold and turn) and the hand-over at the exit end.
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "kernel/LogText.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
constexpr float kCentreEpsilon = 0.000001f;

bool IsMergeForm(int nForm)
{
    return nForm >= 2 && nForm <= 5;
}

// A load's destination or barcode where the load keeps it; another element answers a copy.
const std::string& LoadText(CGLElement* pLoad, bool bDestination, std::string& strCopy)
{
    if (auto* pWork = CachedCast<CBASEWork>(pLoad))
        return bDestination ? pWork->m_strDestination : pWork->m_strBarCode;
    strCopy = bDestination ? pLoad->GetDestination() : pLoad->GetBarCode();
    return strCopy;
}

CGLSectionConveyer* AsSection(CGLElement* p)
{
    return p && p->IsKindOf(RUNTIME_CLASS(CGLSectionConveyer)) ? static_cast<CGLSectionConveyer*>(p)
                                                               : nullptr;
}
} // namespace

// ---- Form objects ----

void CSectionFormObject::ShowContextMenu()
{
    if (IsMergeForm())
        m_pSection->ShowContextMenuMerge();
    else
        m_pSection->ShowContextMenuBranch();
}

void CSectionFormObject::Move(float fDt)
{
    m_pSection->MoveForm(m_nForm, fDt);
}

void CSectionFormObject::Accept(CGLElement* pLoad)
{
    m_pSection->AcceptForm(m_nForm, pLoad);
}

float CSectionFormObject::Room(CGLElement* pFrom, CGLElement* pLoad, bool bNoRegistration)
{
    return m_pSection->RoomForm(m_nForm, pFrom, pLoad, bNoRegistration);
}

// ---- Room and accepting a load ----

float CGLSectionConveyer::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr)
        return 0.0f;
    return GetFormObject().Room(pFrom, pLoad, false);
}

float CGLSectionConveyer::GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float /*fOffset*/,
                                           CElementList& /*visited*/)
{
    if (pFrom == nullptr || pLoad == nullptr)
        return 0.0f;
    return GetFormObject().Room(pFrom, pLoad, true);
}

bool CGLSectionConveyer::RegisterRequester(CGLElement* pFrom, CGLElement* pLoad)
{
    if (!ListContains(m_RequesterList, pFrom))
        m_RequesterList.push_back(pFrom);
    if (!m_WorkList.empty())
        return false;
    if (m_RequesterList.front() == pFrom && m_nPriorityMode == 1 && m_pPriorityLoad != pLoad)
    {
        SetPriorityLoad(pLoad);
        m_dPriorityLoadX = pLoad->GetLocalX();
    }
    return true;
}

bool CGLSectionConveyer::IsRequesterServed(CGLElement* pFrom)
{
    if (m_RequesterList.empty())
        return false;
    CTimerManager* pTimers = m_nPriorityMode == 1 ? Timers() : nullptr;
    if (pTimers)
    {
        pTimers->StartTimer(this, m_nPriorityTimerId, 0.0, 1); // runs on after a pause
        if (m_pPriorityLoad && m_pPriorityLoad->GetLocalX() != m_dPriorityLoadX)
        {
            pTimers->ResetTimer(this, m_nPriorityTimerId);
            pTimers->StartTimer(this, m_nPriorityTimerId, 0.0, 0);
        }
        if (pTimers->IsTimerExpired(this, m_nPriorityTimerId))
        {
            std::rotate(m_RequesterList.begin(), m_RequesterList.begin() + 1,
                        m_RequesterList.end());
            pTimers->ResetTimer(this, m_nPriorityTimerId);
            pTimers->StartTimer(this, m_nPriorityTimerId, 0.0, 0);
        }
    }
    return m_RequesterList.front() == pFrom;
}

float CGLSectionConveyer::RoomForm(int nForm, CGLElement* pFrom, CGLElement* pLoad,
                                   bool bNoRegistration)
{
    m_fRoomAnswer = 0.0f;
    if (bNoRegistration)
    {
        m_fRoomAnswer = m_WorkList.empty() ? m_fLength / 2.0f : 0.0f;
        return m_fRoomAnswer;
    }
    if (!RegisterRequester(pFrom, pLoad) || !IsRequesterServed(pFrom))
        return m_fRoomAnswer;
    if (IsMergeForm(nForm))
    {
        m_fRoomAnswer = m_fLength;
        return m_fRoomAnswer;
    }
    CGLElement* pOutlet = OutletOf(nForm == 1 ? ChooseExitForm1(pLoad) : ChooseExit(pLoad));
    const float fRoom = pOutlet ? pOutlet->GetFreeRoom(this, pLoad) : 0.0f;
    const float b = pLoad->m_fLength;
    const bool bFits = nForm == 0 ? fRoom >= b : fRoom > b;
    m_fRoomAnswer = bFits ? m_fLength : 0.0f;
    return m_fRoomAnswer;
}

int CGLSectionConveyer::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || !m_WorkList.empty())
        return 0;
    if (pLoad == m_pPriorityLoad)
        SetPriorityLoad(nullptr);
    // The turn's timeout counts only while the section is free to take the head's load: paused
    // here, it runs on from the first request after the load has left. Counted on, a load that
    // took longer than the timeout to pass would cost the waiting head its turn the moment the
    // section is free, and the feeder behind it would be served every time.
    if (CTimerManager* pTimers = m_nPriorityMode == 1 ? Timers() : nullptr)
        pTimers->StopTimer(this, m_nPriorityTimerId, 1);
    GetFormObject().Accept(pLoad);
    return 1;
}

void CGLSectionConveyer::AcceptForm(int nForm, CGLElement* pLoad)
{
    AcceptEntry(nForm, pLoad);
    switch (nForm)
    {
    case 1:
        m_nExitSide = ChooseExitForm1(pLoad);
        break;
    case 2:
    case 3:
    case 5:
        m_nExitSide = SECTION_END_FRONT;
        break;
    case 4:
        m_nExitSide = SECTION_END_PLUS_Z;
        break;
    default:
        m_nExitSide = ChooseExit(pLoad);
        break;
    }
}

void CGLSectionConveyer::AcceptEntry(int nForm, CGLElement* pLoad)
{
    CGLElement* pFrom = pLoad->GetParentDevice();
    const bool bSide1 = pFrom && ListContains(m_SideInletList1, pFrom);
    switch (nForm)
    {
    case 0:
    case 2:
        m_nEntrySide = bSide1 ? SECTION_END_PLUS_Z : SECTION_END_BACK;
        break;
    case 1:
    case 4:
        m_nEntrySide = bSide1 ? SECTION_END_FRONT : SECTION_END_BACK;
        break;
    case 3:
        m_nEntrySide = bSide1 ? SECTION_END_MINUS_Z : SECTION_END_BACK;
        break;
    case 5:
        m_nEntrySide = bSide1                                           ? SECTION_END_PLUS_Z
                       : pFrom && ListContains(m_SideInletList2, pFrom) ? SECTION_END_MINUS_Z
                                                                        : SECTION_END_BACK;
        break;
    default:
        m_nEntrySide = SECTION_END_BACK;
        break;
    }
    TakeLoad(pLoad);
}

void CGLSectionConveyer::TakeLoad(CGLElement* pLoad)
{
    if (CGLElement* pFrom = pLoad->GetParentDevice())
        RemoveRequester(pFrom);
    if (CGLConveyer::s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(LogTextArrivedWithBarcode(pLoad), 0, 1, this);
    pLoad->SetPositionXY(0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetLocalRotationY(0.0f);
    pLoad->SetReleaseMark(0);
    pLoad->SetPlacedDevice(0);
    m_WorkList.insert(m_WorkList.begin(), pLoad);
    m_bTurned = 0;
}

// ---- Exit rules ----

int CGLSectionConveyer::ChooseExit(CGLElement* pLoad)
{
    const int nMain = m_nForm == 1 ? SECTION_END_PLUS_Z : SECTION_END_FRONT;
    const int nBranch = SECTION_END_MINUS_Z;
    // The load answers for its own flags: a container's are clear also when its second code is.
    if (m_nBranchMode == 1 || m_nBranchMode == 2)
        return pLoad->AreMarksComplete(0, 0) ? (m_nBranchMode == 1 ? nMain : nBranch)
                                             : m_nDefaultExit;
    if (pLoad->IsMarkSet(m_nBranchBit[0]))
        return nMain;
    if (pLoad->IsMarkSet(m_nBranchBit[1]))
        return nBranch;
    // Feeders ask this in every sub-step while they wait: the texts are read in place.
    std::string strCopy;
    const std::string& strDestination = LoadText(pLoad, true, strCopy);
    for (int r = 0; r < 2; ++r)
        if (!m_strDestRule[r].empty() && MatchPattern(r, true, strDestination))
            return r == 0 ? nMain : nBranch;
    const std::string& strBarCode = LoadText(pLoad, false, strCopy);
    // A barcode rule has no empty case of its own: in mode 0 an empty pattern is met by a load
    // without a barcode, in the others it matches nothing.
    for (int r = 0; r < 2; ++r)
        if (MatchPattern(r, false, strBarCode))
            return r == 0 ? nMain : nBranch;
    return m_nDefaultExit;
}

int CGLSectionConveyer::ChooseExitForm1(CGLElement* pLoad)
{
    return ChooseExit(pLoad); // the main code follows the form
}

bool CGLSectionConveyer::MatchPattern(int nRule, bool bDestination, const std::string& strText)
{
    const std::string& strPattern = bDestination ? m_strDestRule[nRule] : m_strBarcodeRule[nRule];
    const int nMode = bDestination ? m_nDestRuleMode[nRule] : m_nBarcodeRuleMode[nRule];
    if (nMode == 0)
        return strText == strPattern;
    return m_Patterns[bDestination ? 1 : 0][nRule].Matches(strText, strPattern);
}

CGLElement* CGLSectionConveyer::OutletOf(int nExit) const
{
    if (m_nForm >= 2 && m_nForm <= 5)
        return m_pNextDevice;
    const int nMain = m_nForm == 1 ? SECTION_END_PLUS_Z : SECTION_END_FRONT;
    return nExit == nMain ? m_pNextDevice : m_pBranchNextDevice;
}

// ---- The step ----

int CGLSectionConveyer::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    if (m_bEntryBlock && m_EntryBlockTimer.IsRunning())
        m_EntryBlockTimer.AddTime(fDt);
    if (m_WorkList.empty())
        return 1;
    GetFormObject().Move(fDt);
    return 1;
}

bool CGLSectionConveyer::IsHoldRoute(int nEntry, int nExit) const
{
    switch (m_nForm)
    {
    case 1:
    case 4:
        return true;
    case 2:
        return nEntry == SECTION_END_PLUS_Z && nExit == SECTION_END_FRONT;
    case 3:
        return nEntry == SECTION_END_MINUS_Z && nExit == SECTION_END_FRONT;
    case 5:
        return (nEntry == SECTION_END_PLUS_Z || nEntry == SECTION_END_MINUS_Z) &&
               nExit == SECTION_END_FRONT;
    default:
        return (nEntry == SECTION_END_BACK && nExit == SECTION_END_MINUS_Z) ||
               (nEntry == SECTION_END_PLUS_Z && nExit == SECTION_END_FRONT);
    }
}

void CGLSectionConveyer::TurnLoadAtCentre(CGLElement* pLoad)
{
    if (!m_bBranchRotation)
        return;
    struct STurn
    {
        int nForm, nEntry, nExit;
        float fTurn;
    };
    static constexpr STurn kTurns[] = {
        {0, 0, 3, -90.0f}, {0, 2, 1, 90.0f},  {2, 2, 1, 90.0f}, {1, 0, 2, 90.0f},
        {1, 0, 3, -90.0f}, {1, 1, 2, -90.0f}, {1, 1, 3, 90.0f}, {3, 3, 1, -90.0f},
        {4, 0, 2, 90.0f},  {4, 1, 2, -90.0f}, {5, 2, 1, 90.0f}, {5, 3, 1, -90.0f},
        {6, 0, 3, -90.0f}, {7, 0, 3, 90.0f},  {8, 0, 3, 90.0f}, {8, 0, 1, -90.0f},
    };
    for (const STurn& t : kTurns)
        if (t.nForm == m_nForm && t.nEntry == m_nEntrySide && t.nExit == m_nExitSide)
        {
            pLoad->SetLocalRotationZ(NormalizeRotation(pLoad->GetLocalRotationZ() + t.fTurn));
            m_bTurned = 1;
            return;
        }
}

void CGLSectionConveyer::MoveForm(int nForm, float fDt)
{
    CGLElement* pLoad = m_WorkList.front();
    const float L = m_fLength;
    const float b = pLoad->m_fLength;
    const float c = pLoad->GetLocalX();
    const float fStep = fDt * m_fSpeed;
    const float d = c + fStep;
    CGLElement* pOutlet = OutletOf(m_nExitSide);
    const float e = pOutlet ? pOutlet->GetFreeRoom(this, pLoad) : m_fLoadGap;
    float g = fStep;
    if (b / 2.0f + d + m_fLoadGap >= e + L)
        // Closes up to the gap; a room that shrank never moves the load back.
        g = std::max(0.0f, e + L - c - b / 2.0f - m_fLoadGap);
    const bool bMerge = IsMergeForm(nForm);
    // The load moves by its own move, which a held load (a stopper's hold bits) refuses.
    if (d < L / 2.0f)
    {
        if (nForm >= 1 && nForm <= 5)
            m_fHoldTime = 0.0f;
        pLoad->MoveBy(g, 0.0f, 0.0f);
        return;
    }
    if (!m_bTurned)
        TurnLoadAtCentre(pLoad);
    if (c < L / 2.0f)
    {
        // Arriving at the centre in this step.
        const bool bHold = m_bHoldAtCentre && IsHoldRoute(m_nEntrySide, m_nExitSide);
        if (bHold && !(m_fHoldTime > m_fCycleTime))
        {
            // Held just before the centre: it arrives again in the next step.
            m_fHoldTime += fDt;
            pLoad->SetLocalX(L / 2.0f - kCentreEpsilon);
            pLoad->SetLocalY(0.0f);
            g = 0.0f;
        }
        else if (!bHold)
        {
            if (nForm != 1 || m_bHoldAtCentre)
                m_fHoldTime = 0.0f;
        }
        else if (!bMerge)
            m_fHoldTime = 0.0f; // released in this step
        if (bMerge)
        {
            if (m_pNextDevice == nullptr || !(m_pNextDevice->GetFreeRoom(this, pLoad) > b))
                return;
            if (g > 0.0f)
                m_fHoldTime = 0.0f;
        }
        if (g > 0.0f)
            pLoad->MoveBy(g, 0.0f, 0.0f);
        return;
    }
    if (c + g > L)
    {
        if (pOutlet && pOutlet->AddBox(pLoad))
        {
            auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pLoad);
            if (it != m_WorkList.end())
                m_WorkList.erase(it);
        }
        return;
    }
    pLoad->MoveBy(g, 0.0f, 0.0f);
}

// ---- Requesters ----

void CGLSectionConveyer::RemoveRequester(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    if (!m_RequesterList.empty() && m_RequesterList.front() == pElement)
        SetPriorityLoad(nullptr);
    auto it = std::find(m_RequesterList.begin(), m_RequesterList.end(), pElement);
    if (it != m_RequesterList.end())
        m_RequesterList.erase(it);
}

void CGLSectionConveyer::ClearRequesters()
{
    SetPriorityLoad(nullptr);
    m_RequesterList.clear();
}

void CGLSectionConveyer::SetPriorityLoad(CGLElement* pLoad)
{
    if (pLoad == m_pPriorityLoad)
        return;
    m_pPriorityLoad = pLoad;
    AddLinkPair(kPriorityLinkKey, pLoad);
}

void CGLSectionConveyer::ClearRequestersDownstream(CGLElement* pStart)
{
    // Every section reached through the next and branch-next links, each once.
    CElementList visited{this};
    CElementList pending{this};
    while (!pending.empty())
    {
        CGLSectionConveyer* p = static_cast<CGLSectionConveyer*>(pending.back());
        pending.pop_back();
        p->ClearRequesters();
        for (CGLElement* pNext : {p->m_pNextDevice, p->m_pBranchNextDevice})
        {
            CGLSectionConveyer* s = AsSection(pNext);
            if (s == nullptr || s == pStart || ListContains(visited, s))
                continue;
            visited.push_back(s);
            pending.push_back(s);
        }
    }
}

void CGLSectionConveyer::WithdrawRequestDownstream(CGLSectionConveyer* pOrigin, CGLElement* pLoad)
{
    // Each walk step: the section reached forgets the one it was asked from; the walk stops at
    // the load's own holder and at a section already visited.
    CElementList visited{pOrigin};
    std::vector<CGLSectionConveyer*> pending{pOrigin};
    while (!pending.empty())
    {
        CGLSectionConveyer* pPrevious = pending.back();
        pending.pop_back();
        for (CGLElement* pNext : {pPrevious->m_pNextDevice, pPrevious->m_pBranchNextDevice})
        {
            CGLSectionConveyer* s = AsSection(pNext);
            if (s == nullptr || ListContains(visited, s))
                continue;
            visited.push_back(s);
            CGLElement* pParent = pLoad ? pLoad->GetParentDevice() : nullptr;
            if (pParent == nullptr || pParent == s)
                continue;
            s->RemoveRequester(pPrevious);
            pending.push_back(s);
        }
    }
}

int CGLSectionConveyer::ResetForRun()
{
    ClearRequesters();
    if (CTimerManager* pTimers = Timers())
    {
        pTimers->ResetTimer(this, m_nPriorityTimerId);
        if (m_nPriorityMode == 1)
            pTimers->StartTimer(this, m_nPriorityTimerId, 0.0, 0);
    }
    return 1;
}
