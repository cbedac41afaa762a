// The double-carriage crane's instruction planning: the instruction queue and the choice of the
// next instruction, its check, the escape cells the user marked, the pair checks and splits, and
// the job messages queued for the step.
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/cranes/MultiCranePlanMessages.h"
#include "elements/ElementDocServices.h"
#include "kernel/DeviceMessage.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/Safeguards.h"

namespace
{
using qmulticrane::CellOf;
using qmulticrane::Mode;
using qmulticrane::PushFront;
using qmulticrane::PutCell;
using SCell = CGLMultiCrane::SCell;

SCell StoringCell(const CMessage* p, int nCarriage)
{
    return nCarriage == 0 ? CellOf(p, "m_nBank", "m_nBay", "m_nLevel")
                          : CellOf(p, "m_nBank2", "m_nBay2", "m_nLevel2");
}

SCell RetrievalCell(const CMessage* p, int nCarriage)
{
    return nCarriage == 0 ? CellOf(p, "m_nCraneBankDestination", "m_nCraneBayDestination",
                                   "m_nCraneLevelDestination")
                          : CellOf(p, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                                   "m_nCraneLevelDestination2");
}

bool HasZero(SCell c)
{
    return c.nBank == 0 || c.nBay == 0 || c.nLevel == 0;
}

bool AllPositive(SCell c)
{
    return c.nBank >= 1 && c.nBay >= 1 && c.nLevel >= 1;
}

} // namespace

// ---- The instruction queue ----

void CGLZephMultiCrane::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const int nMode = Mode(pMessage);
    // A pair needs both forks on the platform; what the crane does not keep it deletes, with a
    // trace line so that the dropped instruction can be found in the log.
    if (m_bDoubleFork == 0 && (nMode == 7 || nMode == 8))
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(m_strName + " CRANE_ERROR pair instruction without DoubleFork",
                                    1, 12, this);
        delete pMessage;
        return;
    }
    // A full queue that drops its oldest keeps its length: the plan must still look again.
    TouchPlan();
    if (m_InstructionQueue.size() > MAX_INSTRUCTIONS)
    {
        const int nOldest = Mode(m_InstructionQueue.front());
        if (nOldest == 3 || nOldest == 7)
        {
            delete m_InstructionQueue.front();
            m_InstructionQueue.erase(m_InstructionQueue.begin());
        }
    }
    // A queue that a model file could not hold again is full.
    if (m_InstructionQueue.size() >= MAX_LIST)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(m_strName + " CRANE_ERROR instruction queue full", 1, 12, this);
        delete pMessage;
        return;
    }
    m_InstructionQueue.push_back(pMessage);
}

CMessage* CGLZephMultiCrane::SelectInstruction()
{
    if (m_nInstructionSelectMode != 1 && m_nInstructionSelectMode != 2)
        return m_nInstructionSelectMode == 0 ? TakeFirstServable() : nullptr;
    const bool bStoringFirst = m_nInstructionSelectMode == 1;
    const bool bWasHeld = IsPowerOffRunning();
    if (CMessage* p = ScanInstructions(bStoringFirst))
        return p;
    // A power-off request met by the first look holds the crane: no job of the other kind may
    // start in the step that switched it off.
    if (!bWasHeld && IsPowerOffRunning())
        return nullptr;
    return ScanInstructions(!bStoringFirst);
}

CMessage* CGLZephMultiCrane::TakeFirstServable()
{
    for (std::size_t i = 0; i < m_InstructionQueue.size(); ++i)
    {
        CMessage* p = m_InstructionQueue[i];
        if (p == nullptr)
            break;
        if (p->GetFloatParam("m_fPowerOffTimer") > 0.0)
        {
            ApplyPowerOffMessage(p);
            return nullptr;
        }
        m_bJobRefused = 0;
        if (!ReserveInstruction(p))
        {
            // A refused instruction leaves the queue before it is deleted.
            if (m_bJobRefused)
            {
                m_InstructionQueue.erase(m_InstructionQueue.begin() +
                                         static_cast<std::ptrdiff_t>(i--));
                delete p;
            }
            continue;
        }
        m_InstructionQueue.erase(m_InstructionQueue.begin() + static_cast<std::ptrdiff_t>(i));
        ConvertSectionDestination(p);
        return p;
    }
    return nullptr;
}

bool CGLZephMultiCrane::ReserveInstruction(CMessage* pMessage)
{
    // The instruction's section: one of the crane's powered sections, or an entry the crane
    // carries (an input section of the conveyor family), which the base crane's storing accepts
    // as well: refusing it here would leave such a crane's storing instructions never planned.
    const std::string strSection = pMessage->GetStringParam("m_strDestinationElementName");
    CGLElement* pSection = FindIOSectionByName(strSection, 0);
    if (pSection == nullptr)
        pSection = FindCarriedEntry(strSection);
    // A section whose load is bound for one of the crane's exits that still holds a load is not
    // ready: the instruction waits.
    if (pSection == nullptr || !IsEntryClear(pSection))
        return false;
    const int t1 = pMessage->GetIntParam("m_nMessageType");
    const int t2 = pMessage->GetIntParam("m_nMessageType2");
    if (t1 == 2 || t2 == 2)
        return AssignStoringCellsZ(pMessage);
    if (t1 == 3 || t2 == 3)
        return GetWorkCount() > 0 && AssignRetrievalPalletsZ(pMessage);
    if (t1 == 6 || t2 == 6)
    {
        CGLElement* pExit = nullptr;
        if (GetWorkCount() <= 0 || !AssignRetrievalPalletsZ(pMessage, &pExit))
            return false;
        CGLElement* pLast = nullptr;
        for (int nCarriage : {0, 1})
        {
            if ((nCarriage == 0 ? t1 : t2) == 0)
                continue;
            const char* pszName = nCarriage == 0 ? "m_strIOSecitionName" : "m_strIOSecitionName2";
            const std::string strName = pMessage->GetStringParam(pszName);
            // No name, or the round-robin word, lets the crane choose: the exit it has just
            // chosen for the instruction. Looked up by name, neither finds a section, and the
            // instruction would wait in the queue for ever.
            pLast = strName.empty() || strName == "CMD:ROUND_ROBIN"
                        ? pExit
                        : FindIOSectionByName(strName, 1);
            if (pLast == nullptr)
                return false;
            if (strName.empty())
                pMessage->SetStringParam(pszName, pLast->m_strName);
        }
        return pLast != nullptr && HoldsNoLoad(pLast);
    }
    // Relocations, and the transfers of rack pallets to and from chutes (types 7 and 8) that
    // carriage 1's job makers run on the storage-system variant, need no cell reserved here:
    // refusing them would leave that variant's chute transfers never planned. A crane without
    // chutes leaves such an instruction queued.
    return (ServesChuteTransfers() && (t1 == 7 || t1 == 8)) || t1 == 9 || t1 == 10 || t2 == 9 ||
           t2 == 10;
}

bool CGLZephMultiCrane::AssignStoringCellsZ(CMessage* pMessage)
{
    const SCell c0 = StoringCell(pMessage, 0);
    int b = c0.nBank, y = c0.nBay, l = c0.nLevel;
    const bool bOne = ChooseStoringCell1(&b, &y, &l, pMessage);
    const SCell c1 = StoringCell(pMessage, 0);
    auto clearMark = [&]()
    {
        if (GetCellFlags(c1.nBank, c1.nBay, c1.nLevel) > 0 &&
            (GetCellFlags(c1.nBank, c1.nBay, c1.nLevel) & CRANE_CELL_STORING_RESERVED))
            SetStoringReserved(c1.nBank, c1.nBay, c1.nLevel, 0);
    };
    if (Mode(pMessage) == 8)
    {
        bool bTwo = false;
        if (bOne)
        {
            SCell c2 = StoringCell(pMessage, 1);
            bTwo = ChooseStoringCell2(&c2.nBank, &c2.nBay, &c2.nLevel, pMessage);
        }
        const int f = GetCellFlags(c1.nBank, c1.nBay, c1.nLevel);
        const bool bMarked = f >= 0 && (f & CRANE_CELL_STORING_RESERVED) != 0;
        clearMark();
        m_bUseEscapeCells = 0;
        if (bOne && bTwo && bMarked)
            return true;
        PutCell(pMessage, "m_nBank", "m_nBay", "m_nLevel", c0);
        return false;
    }
    if (!bOne || HasZero(c1) || IsOutsideRack(c1.nBank, c1.nBay, c1.nLevel))
        return false;
    const int f = GetCellFlags(c1.nBank, c1.nBay, c1.nLevel);
    if (f < 0 || (f & CRANE_CELL_STORING_RESERVED) == 0)
        return false;
    SetStoringReserved(c1.nBank, c1.nBay, c1.nLevel, 0);
    m_bUseEscapeCells = 0;
    return true;
}

bool CGLZephMultiCrane::AssignRetrievalPalletsZ(CMessage* pMessage, CGLElement** ppExit)
{
    // The check's choice gives the exit counter back, as the two-carriage crane's does: the
    // job's own choice when it starts then names this same exit, whose place is written below.
    CGLElement* pSection = AssignRetrievalCells(pMessage);
    if (ppExit != nullptr)
        *ppExit = pSection;
    if (pSection == nullptr || !HoldsNoLoad(pSection))
        return false;
    // The exit's place along the aisle in the frame an IO section's own request gives it (its
    // position Y), which the carriage order is measured in.
    pMessage->SetFloatParam("ZDisplacement", pSection->m_fPositionY);
    return true;
}

// ---- Escape cells ----

int CGLZephMultiCrane::SetJobCell(int nBank, int nBay, int nLevel, int nCarriage)
{
    (nCarriage == 0 ? m_nTargetBank : m_nTargetBank2) = nBank;
    (nCarriage == 0 ? m_nTargetBay : m_nTargetBay2) = nBay;
    (nCarriage == 0 ? m_nTargetLevel : m_nTargetLevel2) = nLevel;
    if (nBank == 1 || nBank == 2)
        return 0;
    const int nFront = FrontBank(nBank);
    (nCarriage == 0 ? m_nFrontBank : m_nFrontBank2) = nFront;
    m_nEscapeState = CheckFrontCell(nFront, nBay, nLevel, nCarriage);
    return m_nEscapeState != 0 ? 1 : 0;
}

int CGLZephMultiCrane::CheckFrontCell(int nFrontBank, int nBay, int nLevel, int nCarriage)
{
    if (IsOutsideRack(nFrontBank, nBay, nLevel) || CellIndex(nFrontBank, nBay, nLevel) < 0 ||
        GetCell(nFrontBank, nBay, nLevel) == nullptr)
        return ESCAPE_NONE;
    const int t = nCarriage == 0 ? m_nJobMessageType : m_nJobMessageType2;
    if (t != 2 && t != 3 && t != 6)
        return ESCAPE_NONE;
    int b = 0, y = 0, l = 0;
    const bool bFound = FindEscapeCell(&b, &y, &l, nCarriage);
    // Without a cell the carriage's escape cell is cleared too: the one an earlier plan found
    // may hold the pallet moved there by now.
    (nCarriage == 0 ? m_nEscapeBank : m_nEscapeBank2) = b;
    (nCarriage == 0 ? m_nEscapeBay : m_nEscapeBay2) = y;
    (nCarriage == 0 ? m_nEscapeLevel : m_nEscapeLevel2) = l;
    if (!bFound)
        return ESCAPE_NO_CELL;
    if (b > 0 && y > 0 && l > 0)
    {
        SetStoringReserved(b, y, l, 1);
        m_PlanEscapeCells[nCarriage != 0 ? 1 : 0] = {b, y, l};
    }
    return ESCAPE_RESERVED;
}

bool CGLZephMultiCrane::FindEscapeCell(int* pBank, int* pBay, int* pLevel, int nCarriage)
{
    m_EscapeCells.clear();
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0; --n)
        if (m_CellFlags[static_cast<std::size_t>(n)] & CRANE_CELL_ESCAPE)
        {
            SLocation c;
            CellLocation(n, &c.nBank, &c.nBay, &c.nLevel);
            m_EscapeCells.push_back(c);
        }
    *pBank = *pBay = *pLevel = 0;
    const SCell j = nCarriage == 0 ? SCell{m_nTargetBank, m_nTargetBay, m_nTargetLevel}
                                   : SCell{m_nTargetBank2, m_nTargetBay2, m_nTargetLevel2};
    int nBest = m_nLevelCount + m_nBankCount + m_nBayCount;
    bool bChosen = false;
    for (const SLocation& e : m_EscapeCells)
    {
        const int nBankDiff = std::abs(e.nBank - j.nBank);
        const int nBankCost = nBankDiff == 1 ? 1 : nBankDiff == 2 ? 2 : 0;
        const int d = nBankCost + std::abs(e.nBay - j.nBay) + std::abs(e.nLevel - j.nLevel);
        if (!((d >= 1 && d <= nBest) || !bChosen))
            continue;
        nBest = d;
        const int nPartner = e.nBank <= 2 ? e.nBank + 2 : FrontBank(e.nBank);
        const int nDeep = e.nBank <= 2 ? nPartner : e.nBank;
        const int nNear = e.nBank <= 2 ? e.nBank : nPartner;
        auto empty = [&](int b)
        { return CellIndex(b, e.nBay, e.nLevel) >= 0 && GetCell(b, e.nBay, e.nLevel) == nullptr; };
        auto usable = [&](int b)
        { return CellIndex(b, e.nBay, e.nLevel) >= 0 && IsCellUnmarked(b, e.nBay, e.nLevel); };
        int nPick = 0;
        if (empty(nDeep) && empty(nNear))
            nPick = usable(nDeep) ? nDeep : usable(nNear) ? nNear : 0;
        else if (!empty(nDeep) && CellIndex(nDeep, e.nBay, e.nLevel) >= 0 && empty(nNear) &&
                 usable(nNear))
            nPick = nNear;
        if (nPick == 0)
            continue;
        *pBank = nPick;
        *pBay = e.nBay;
        *pLevel = e.nLevel;
        bChosen = true;
    }
    m_EscapeCells.clear();
    return *pBank != 0 && *pBay != 0 && *pLevel != 0;
}

// ---- Checks of an instruction ----

bool CGLZephMultiCrane::CheckFrontCells(CMessage* pMessage)
{
    const int t1 = m_nJobMessageType = pMessage->GetIntParam("m_nMessageType");
    const int t2 = m_nJobMessageType2 = pMessage->GetIntParam("m_nMessageType2");
    const int nMode = Mode(pMessage);
    ForgetPlanReservations();
    if (t1 == 2 || t2 == 2)
    {
        const SCell c1 = StoringCell(pMessage, 0), c2 = StoringCell(pMessage, 1);
        if (nMode == 8)
        {
            if (HasZero(c1) || HasZero(c2))
                return false;
            if (GetCell(c1.nBank, c1.nBay, c1.nLevel) == nullptr &&
                SetJobCell(c1.nBank, c1.nBay, c1.nLevel, 0))
                m_bEscape1 = 1;
            const int nState1 = m_nEscapeState;
            if (GetCell(c2.nBank, c2.nBay, c2.nLevel) == nullptr &&
                SetJobCell(c2.nBank, c2.nBay, c2.nLevel, 1))
                m_bEscape2 = 1;
            KeepNoEscapeCell(nState1);
            return true;
        }
        if (HasZero(c1))
            return false;
        if (GetCell(c1.nBank, c1.nBay, c1.nLevel) != nullptr)
            return true;
        if (SetJobCell(c1.nBank, c1.nBay, c1.nLevel, 0))
            m_bEscape1 = 1;
        return true;
    }
    // A transfer between a rack cell and a chute is carriage 1's alone, in racks of one depth:
    // no front pallet has to move. A crane without chutes has no such instruction.
    if (t1 == 7 || t1 == 8)
        return ServesChuteTransfers();
    auto isRetrieval = [](int t) { return t == 3 || t == 6; };
    if (!isRetrieval(t1) && !isRetrieval(t2))
        return false;
    const SCell c1 = RetrievalCell(pMessage, 0), c2 = RetrievalCell(pMessage, 1);
    auto inTable = [&](SCell c)
    {
        const int n = CellIndex(c.nBank, c.nBay, c.nLevel);
        return n >= 0 && static_cast<std::size_t>(n) < m_CellFlags.size();
    };
    // A refused instruction is dropped: the marks this check gave its cell and the escape cells
    // go with it, or they would keep those cells from every later job of the run.
    auto setJobCell = [&](SCell c, int nCarriage)
    { return SetJobCell(c.nBank, c.nBay, c.nLevel, nCarriage) != 0; };
    auto refuse = [&]()
    {
        ReleasePlanReservations();
        return false;
    };
    if (nMode == 7)
    {
        if (HasZero(c1) || HasZero(c2))
            return false;
        int nState1 = m_nEscapeState;
        for (int nCarriage : {0, 1})
        {
            const SCell c = nCarriage == 0 ? c1 : c2;
            if (nCarriage == 1)
                nState1 = m_nEscapeState;
            if (GetCell(c.nBank, c.nBay, c.nLevel) == nullptr || !setJobCell(c, nCarriage))
                continue;
            if (AllPositive(c))
            {
                if (!inTable(c) || !IsCellUsable(c.nBank, c.nBay, c.nLevel))
                    return refuse();
                if (GetCell(c.nBank, c.nBay, c.nLevel) != nullptr)
                {
                    if (nCarriage == 0)
                    {
                        SetRetrievalReserved(c.nBank, c.nBay, c.nLevel, 1);
                        m_PlanRetrievalCell = c;
                    }
                    pMessage->SetBoolParam(nCarriage == 0 ? "m_bEscape" : "m_bEscape2", 1);
                    m_bUseEscapeCells = 0;
                }
            }
            (nCarriage == 0 ? m_bEscape1 : m_bEscape2) = 1;
        }
        KeepNoEscapeCell(nState1);
        return true;
    }
    if (HasZero(c1))
        return false;
    if (GetCell(c1.nBank, c1.nBay, c1.nLevel) == nullptr || !setJobCell(c1, 0))
        return true;
    if (AllPositive(c1))
    {
        if (!inTable(c1))
            return refuse();
        // The front check SetJobCell just made: asking again would reserve a second escape cell.
        if (m_bDoubleFork == 0 && m_nEscapeState == ESCAPE_NO_CELL)
        {
            // Without an escape cell the front pallet goes to the last empty cell.
            int n = static_cast<int>(m_CellPallets.size()) - 1;
            while (n >= 0 && m_CellPallets[static_cast<std::size_t>(n)] != nullptr)
                --n;
            if (n < 0)
                return refuse();
            CellLocation(n, &m_nEscapeBank, &m_nEscapeBay, &m_nEscapeLevel);
        }
        if (!IsCellUsable(c1.nBank, c1.nBay, c1.nLevel))
            return refuse();
        if (GetCell(c1.nBank, c1.nBay, c1.nLevel) != nullptr)
        {
            SetRetrievalReserved(c1.nBank, c1.nBay, c1.nLevel, 1);
            m_PlanRetrievalCell = c1;
            pMessage->SetBoolParam("m_bEscape", 1);
            m_bUseEscapeCells = 0;
        }
    }
    m_bEscape1 = 1;
    return true;
}

void CGLZephMultiCrane::KeepNoEscapeCell(int nStateOfCarriage1)
{
    // The escape state is the pair's: carriage 2's check must not hide that carriage 1 found no
    // escape cell, or its front pallet would be sent to cell 0-0-0 and lost.
    if (m_bEscape1 && nStateOfCarriage1 == ESCAPE_NO_CELL)
        m_nEscapeState = ESCAPE_NO_CELL;
}

bool CGLZephMultiCrane::ReadJobCells(const CMessage* pMessage)
{
    const int nMode = Mode(pMessage);
    SCell c1, c2;
    if (nMode == 8 || nMode == 4)
    {
        c1 = StoringCell(pMessage, 0);
        c2 = StoringCell(pMessage, 1);
    }
    else if (nMode < 1 || nMode > 8)
        return false;
    else
    {
        c1 = RetrievalCell(pMessage, 0);
        c2 = RetrievalCell(pMessage, 1);
    }
    m_nTargetBank = c1.nBank, m_nTargetBay = c1.nBay, m_nTargetLevel = c1.nLevel;
    m_nTargetBank2 = c2.nBank, m_nTargetBay2 = c2.nBay, m_nTargetLevel2 = c2.nLevel;
    return true;
}

void CGLZephMultiCrane::ClearJobCells()
{
    m_nTargetBank = m_nTargetBay = m_nTargetLevel = 0;
    m_nTargetBank2 = m_nTargetBay2 = m_nTargetLevel2 = 0;
}

bool CGLZephMultiCrane::CanStorePair(const CMessage* pMessage) const
{
    if (Mode(pMessage) != 8)
        return true;
    const SCell c1 = StoringCell(pMessage, 0), c2 = StoringCell(pMessage, 1);
    if (c1.nBay != c2.nBay || c1.nLevel != c2.nLevel)
        return true;
    const bool bBehind = (c1.nBank == 1 && c2.nBank == 3) || (c1.nBank == 2 && c2.nBank == 4);
    return !(bBehind || c1.nBank == c2.nBank);
}

void CGLZephMultiCrane::MarkEndBays(const CMessage* pMessage)
{
    if (!m_bDoubleFork)
        return;
    const int t1 = pMessage->GetIntParam("m_nMessageType");
    const int t2 = pMessage->GetIntParam("m_nMessageType2");
    auto isRetrieval = [](int t) { return t == 3 || t == 6; };
    SCell c1, c2;
    if (t1 == 2 || t2 == 2)
    {
        c1 = StoringCell(pMessage, 0);
        c2 = StoringCell(pMessage, 1);
    }
    else if (isRetrieval(t1) && isRetrieval(t2))
    {
        c1 = RetrievalCell(pMessage, 0);
        c2 = RetrievalCell(pMessage, 1);
    }
    else
        return;
    if (c1.nBay == m_nBayCount)
        m_bEndBay1 = 1;
    if (c2.nBay == m_nBayCount)
        m_bEndBay2 = 1;
    if (m_bEndBay2 && c1.nBay == c2.nBay + 1 && c1.nLevel == c2.nLevel)
        m_bEndBay1 = m_bEndBay2 = 0;
    if (m_bEscape1 || m_bEscape2)
    {
        if (m_nEscapeBay == m_nBayCount)
            m_bEndBay1 = 1;
        if (m_nEscapeBay2 == m_nBayCount)
            m_bEndBay2 = 1;
    }
}

// ---- Job messages ----

int CGLZephMultiCrane::SplitPairInstruction(CMessage* pMessage)
{
    const SCell p1{m_nTargetBank, m_nTargetBay, m_nTargetLevel};
    const SCell p2{m_nTargetBank2, m_nTargetBay2, m_nTargetLevel2};
    const SCell f1{m_nFrontBank, m_nTargetBay, m_nTargetLevel};
    const SCell e1{m_nEscapeBank, m_nEscapeBay, m_nEscapeLevel};
    const SCell f2{m_nFrontBank2, m_nTargetBay2, m_nTargetLevel2};
    const SCell e2{m_nEscapeBank2, m_nEscapeBay2, m_nEscapeLevel2};
    auto escape1 = [&]() { return BuildEscapeOutMessage(pMessage, f1, e1, {}, {}); };
    auto escape2 = [&]() { return BuildEscapeOutMessage(pMessage, f2, e2, {}, {}); };
    const bool b1 = m_bEscape1 != 0, b2 = m_bEscape2 != 0, bEnd2 = m_bEndBay2 != 0;
    // Carriage 2's job is built from the instruction's second half: its first half would give
    // carriage 2 carriage 1's pallet and parameters.
    if (b1 && b2 && bEnd2)
    {
        PushFront(m_RunQueue, {escape1(), MakeSingleJob(p1, pMessage), escape2(),
                               MakeSingleJobFromHalf2(p2, pMessage)});
        m_bEscape1 = m_bEscape2 = 0;
        return 0;
    }
    if (b1 && !b2 && !bEnd2)
    {
        PushFront(m_RunQueue,
                  {escape1(), MakeSingleJob(p1, pMessage), MakeSingleJobFromHalf2(p2, pMessage)});
        m_bEscape1 = 0;
        return 0;
    }
    if (b1)
        return 1;
    if (b2)
    {
        if (!bEnd2)
            return 1;
        PushFront(m_RunQueue,
                  {MakeSingleJob(p1, pMessage), escape2(), MakeSingleJobFromHalf2(p2, pMessage)});
        m_bEscape2 = 0;
        return 0;
    }
    if (!m_bEndBay1 && !bEnd2)
        return 1;
    const int t1 = pMessage->GetIntParam("m_nMessageType");
    const int t2 = pMessage->GetIntParam("m_nMessageType2");
    if (t1 == 3 || (t1 == 6 && t2 == 3) || t2 == 6)
    {
        // Whichever carriage's cell lies in the last bay, carriage 1 takes carriage 2's cell
        // with the second half: given the cells the other way round, each carriage would take
        // its own cell with the other half, and each pallet the other's destination.
        PushFront(m_RunQueue, {MakeSwappedPairJob(p1, p2, pMessage)});
        return 0;
    }
    PushFront(m_RunQueue, {MakeSingleJob(p1, pMessage), MakeSingleJobFromHalf2(p2, pMessage)});
    return 0;
}

void CGLZephMultiCrane::QueueJobsWithoutEscapeCell(CMessage* pMessage)
{
    if (m_bDoubleFork == 0)
    {
        ReportDeviceMessage(this, 1, 1, "%sLocation-%d-%d-%d", LoadResourceString(12538).c_str(),
                            m_nTargetBank, m_nTargetBay, m_nTargetLevel);
        // Nothing is queued: the retrieval mark the check gave the cell goes with the
        // instruction, or the pallet could not be asked for again in this run.
        const int t = pMessage->GetIntParam("m_nMessageType");
        if ((t == 3 || t == 6) && pMessage->GetBoolParam("m_bEscape") != 0 &&
            GetCellFlags(m_nTargetBank, m_nTargetBay, m_nTargetLevel) >= 0)
            SetRetrievalReserved(m_nTargetBank, m_nTargetBay, m_nTargetLevel, 0);
        m_bEscape1 = m_bEscape2 = 0;
        return;
    }
    const SCell p1{m_nTargetBank, m_nTargetBay, m_nTargetLevel};
    const SCell p2{m_nTargetBank2, m_nTargetBay2, m_nTargetLevel2};
    const SCell e1{m_nEscapeBank, m_nEscapeBay, m_nEscapeLevel};
    bool bEscape1Used = false;
    // The other carriage takes the front pallet aside while its partner serves the deep cell.
    if (m_bEscape1 && m_bEscape2)
        PushFront(m_RunQueue,
                  {MakeFrontRelocationJob1(p1, pMessage), MakeFrontRelocationJob2(p2, pMessage)});
    else if (m_bEscape1 && Mode(pMessage) <= 4 && AllPositive(e1))
    {
        PushFront(m_RunQueue,
                  {BuildEscapeOutMessage(pMessage, {m_nFrontBank, m_nTargetBay, m_nTargetLevel}, e1,
                                         {}, {}),
                   MakeSingleJob(p1, pMessage)});
        bEscape1Used = true;
    }
    else if (m_bEscape1)
        PushFront(m_RunQueue,
                  {MakeFrontRelocationJob1(p1, pMessage), MakeSingleJobFromHalf2(p2, pMessage)});
    else if (m_bEscape2)
        PushFront(m_RunQueue,
                  {MakeSingleJobFromHalf1(p1, pMessage), MakeFrontRelocationJob2(p2, pMessage)});
    // An escape cell the pair's check reserved but no queued job goes to is free again, or it
    // would stay closed to every later escape of the run.
    for (int n : {0, 1})
    {
        SCell& e = m_PlanEscapeCells[n];
        if (!(n == 0 && bEscape1Used) && AllPositive(e))
            SetStoringReserved(e.nBank, e.nBay, e.nLevel, 0);
        e = SCell{};
    }
    m_bEscape1 = m_bEscape2 = 0;
}

void CGLZephMultiCrane::AbortWith(unsigned int nString)
{
    ReportDeviceMessage(this, 1, 1, "%s", LoadResourceString(nString).c_str());
    ResetForRun();
    ClearJobCells();
}

bool CGLZephMultiCrane::PlanNextJobZ()
{
    CMessage* s = SelectInstruction();
    if (s == nullptr)
        return false;
    ForgetPlanReservations();
    // A carriage's escape cell is this instruction's alone: one left from an earlier plan would
    // mark a last bay that this pair never goes to.
    m_nEscapeBank = m_nEscapeBay = m_nEscapeLevel = 0;
    m_nEscapeBank2 = m_nEscapeBay2 = m_nEscapeLevel2 = 0;
    m_nEscapeState = ESCAPE_NONE;
    if (!(SetSameStackOrder(s) || (IsDifferentCell(s) && CheckFrontCells(s))))
    {
        delete s;
        ForgetPlannedInstruction();
        return false;
    }
    auto drop = [&]()
    {
        delete s;
        ForgetPlannedInstruction();
        return false;
    };
    // An instruction dropped before any of its jobs is queued gives back what its check reserved,
    // or its pallet and escape cells would stay out of reach for the rest of the run.
    auto discard = [&]()
    {
        ReleasePlanReservations();
        return drop();
    };
    if ((m_nTargetBank < 1 || m_nTargetBay < 1 || m_nTargetLevel < 1 || m_nTargetBank2 < 1 ||
         m_nTargetBay2 < 1 || m_nTargetLevel2 < 1) &&
        !ReadJobCells(s))
        return discard();
    const bool bPending = s->GetBoolParam("m_bEscape") != 0 || s->GetBoolParam("m_bEscape2") != 0;
    if (m_bPairChecks == 1)
    {
        MarkEndBays(s);
        if (!CanStorePair(s))
        {
            AbortWith(471);
            delete s;
            return false;
        }
        if (m_bEndBay1 || m_bEndBay2)
        {
            if (bPending)
            {
                AbortWith(472);
                delete s;
                return false;
            }
            if (SplitPairInstruction(s) == 0)
            {
                m_bEndBay1 = m_bEndBay2 = 0;
                return drop();
            }
        }
    }
    if (bPending && m_nEscapeState == ESCAPE_NO_CELL)
    {
        QueueJobsWithoutEscapeCell(s);
        return drop();
    }
    const SCell f1{m_nFrontBank, m_nTargetBay, m_nTargetLevel};
    const SCell e1{m_nEscapeBank, m_nEscapeBay, m_nEscapeLevel};
    const SCell f2{m_nFrontBank2, m_nTargetBay2, m_nTargetLevel2};
    const SCell e2{m_nEscapeBank2, m_nEscapeBay2, m_nEscapeLevel2};
    const int nMode = Mode(s);
    if ((m_bEscape1 != 0 && m_bEscape1 != 1) || (m_bEscape2 != 0 && m_bEscape2 != 1))
        return discard();
    if (nMode == 7 || nMode == 8)
    {
        const SCell j1 = nMode == 8 ? StoringCell(s, 0) : RetrievalCell(s, 0);
        const SCell j2 = nMode == 8 ? StoringCell(s, 1) : RetrievalCell(s, 1);
        if (m_bEscape1 && m_bEscape2)
            PushFront(m_RunQueue,
                      {BuildEscapeOutMessage(s, f1, e1, f2, e2), MakePairJob(j1, j2, s)});
        else if (m_bEscape1)
            PushFront(m_RunQueue,
                      {BuildEscapeOutMessage(s, f1, e1, {}, {}), MakePairJob(j1, j2, s)});
        else if (m_bEscape2)
            PushFront(m_RunQueue,
                      {BuildEscapeOutMessage(s, f2, e2, {}, {}), MakePairJob(j1, j2, s)});
        else
            PushFront(m_RunQueue, {BuildPlainPair(s)});
        m_bEscape1 = m_bEscape2 = 0;
    }
    else if (nMode == 3 || nMode == 4)
    {
        if (m_bEscape1)
        {
            const SCell j1 = nMode == 4 ? StoringCell(s, 0) : RetrievalCell(s, 0);
            PushFront(m_RunQueue, {BuildEscapeOutMessage(s, f1, e1, {}, {}), MakeSingleJob(j1, s)});
            m_bEscape1 = 0;
        }
        else
            PushFront(m_RunQueue, {BuildPlainJob(s)});
    }
    else
        return discard();
    ForgetPlannedInstruction();
    delete s;
    return true;
}

void CGLZephMultiCrane::ReleasePlanReservations()
{
    if (AllPositive(m_PlanRetrievalCell))
        SetRetrievalReserved(m_PlanRetrievalCell.nBank, m_PlanRetrievalCell.nBay,
                             m_PlanRetrievalCell.nLevel, 0);
    for (const SCell& e : m_PlanEscapeCells)
        if (AllPositive(e))
            SetStoringReserved(e.nBank, e.nBay, e.nLevel, 0);
    ForgetPlanReservations();
}

void CGLZephMultiCrane::ForgetPlannedInstruction()
{
    // What one instruction's plan found must not carry over to the next: a last-bay flag left
    // set would split the next pair, a pending escape would move a pallet it never asked for.
    ClearJobCells();
    m_bEndBay1 = m_bEndBay2 = 0;
    m_bEscape1 = m_bEscape2 = 0;
    ForgetPlanReservations();
}
