// The two-carriage crane's job planning: the instruction queue, reserving cells, the escape of a
// pallet that blocks a deep cell, the messages that carry the moves and the pairing rounds.
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/MultiCranePlanMessages.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
using qmulticrane::CellOf;
using qmulticrane::Mode;
using qmulticrane::PushFront;
using qmulticrane::PutCell;
// The escape cells in their order of preference.
constexpr int kMultiCranePlanEscapeCells[4][3] = {{3, 1, 1}, {3, 2, 1}, {1, 1, 1}, {1, 2, 1}};

// Copies one named parameter when the source has it. A name missing from the source stays missing
// in the target instead of becoming an empty value, so the builders can pass whole lists of
// optional names.
void CopyParam(CMessage* pTo, const CMessage* pFrom, std::string_view strName)
{
    if (const CMessageParam* p = pFrom->FindParam(strName))
    {
        // The target gets an object of its own, so the two messages share no parameter and the
        // source can be deleted once the new message is built.
        auto* pCopy = new CMessageParam;
        pCopy->CopyFrom(*p);
        pTo->SetParam(strName, pCopy);
    }
}

} // namespace

// ---- The instruction queue ----

CGLMultiCrane::SPlanState CGLMultiCrane::CurrentPlanState()
{
    // Gathers what a scan's outcome depends on into one comparable value. ScanInstructions and
    // FindPairCandidate keep it after a fruitless look and skip the next look while it stays
    // equal.
    SPlanState state;
    state.nStamp = m_nPlanStamp;
    // The sections fold into one running number, so the order of the list counts too. A section
    // with three entries over its two work lists and its power on adds 3 * 2 + 1 = 7; doubling the
    // count leaves the lowest bit free for the power flag.
    for (const CGLElement* p : m_IOSectionList)
        state.nSections = state.nSections * 1000003u +
                          (p->m_WorkList.size() + p->m_WorkList2.size()) * 2u +
                          (p->m_bPower != 0 ? 1u : 0u);
    state.nWork = GetWorkCount();
    // One bit for each escape cell: with cells 0 and 2 in use the mask is 1 + 4 = 5. Claiming or
    // releasing an escape cell therefore shows up in the state by itself.
    for (int i = 0; i < 4; ++i)
        state.nEscape |= (m_bEscapeCellInUse[i] != 0 ? 1 : 0) << i;
    state.bPower = m_bPower;
    state.nOutputCursor = m_nNextOutputNo;
    return state;
}

void CGLMultiCrane::ExecuteCommand(CMessage* pMessage)
{
    // A command may put pallets in, mark cells or queue work.
    TouchPlan();
    CGLCrane::ExecuteCommand(pMessage);
}

// Marks change which cells a search may use, so a remembered fruitless scan must not stand in for
// the next look.
void CGLMultiCrane::SetCellMarks(int nBank, int nBay, int nLevel, int nValue)
{
    TouchPlan();
    CGLCrane::SetCellMarks(nBank, nBay, nLevel, nValue);
}

// The queue takes the message over: it is deleted here when crowded out, deleted by a scan that
// drops it, or handed on to whoever takes the job.
void CGLMultiCrane::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    TouchPlan();
    if (m_InstructionQueue.size() > MAX_INSTRUCTIONS)
    {
        // New messages are appended, so the front one is the oldest, and it is the one that gives
        // way when the queue is over its limit.
        delete m_InstructionQueue.front();
        m_InstructionQueue.erase(m_InstructionQueue.begin());
    }
    m_InstructionQueue.push_back(pMessage);
}

// Looks for a job of the preferred kind first and for the other kind only if that yields nothing.
// A returned message has left the queue with its cells reserved, and the caller must delete it.
CMessage* CGLMultiCrane::NextJob()
{
    const bool bStoringFirst = m_bRetrievalFirst == 0;
    if (CMessage* p = ScanInstructions(bStoringFirst))
        return p;
    // A power-off request met by the first look holds the crane: no job of the other kind may
    // start in the step that switched it off.
    if (m_bPower == 0)
        return nullptr;
    return ScanInstructions(!bStoringFirst);
}

// Walks the queue from the oldest message and takes the first one of the wanted kind that can be
// reserved now. Messages that cannot be served yet keep their place, so a younger job may overtake
// an older one.
CMessage* CGLMultiCrane::ScanInstructions(bool bStoring)
{
    if (!bStoring && GetWorkCount() <= 0)
        return nullptr;
    // Storing and retrieval remember their fruitless looks separately, because one kind can be
    // stuck while the other still finds work.
    SPlanState& last = m_FruitlessScan[bStoring ? 0 : 1];
    if (m_bSkipUnchangedScans && last == CurrentPlanState())
    {
        ++m_nSkippedScans;
        return nullptr;
    }
    const int nCursorBefore = m_nNextOutputNo;
    for (std::size_t i = 0; i < m_InstructionQueue.size(); ++i)
    {
        CMessage* p = m_InstructionQueue[i];
        // This is tested before the mode filter, so a power-off request counts in either kind of
        // look, but only once the scan reaches it: a job found ahead of it is still taken.
        if (ApplyPowerOffMessage(p))
        {
            TouchPlan();
            return nullptr;
        }
        // Modes 4 and 8 are storing with one carriage and with both; modes 3 and 7 are retrieval
        // in the same way.
        const int nMode = Mode(p);
        if (bStoring ? nMode != 4 && nMode != 8 : nMode != 3 && nMode != 7)
            continue;
        // A message refused while its cells are reserved leaves the queue here, after the
        // refusal was traced: the scan is the only one to hold it.
        m_bJobRefused = 0;
        if (!ReserveJob(p))
        {
            if (m_bJobRefused)
            {
                // The index steps back because the next message moves into the freed place. At
                // index 0 it wraps round to the largest value and the loop's increment brings it
                // back to 0, which is well defined for an unsigned type.
                m_InstructionQueue.erase(m_InstructionQueue.begin() +
                                         static_cast<std::ptrdiff_t>(i--));
                delete p;
                TouchPlan();
            }
            continue;
        }
        // The message leaves the queue before it is handed out, so that the queue and the caller
        // never both own it.
        m_InstructionQueue.erase(m_InstructionQueue.begin() + static_cast<std::ptrdiff_t>(i));
        TouchPlan();
        ConvertSectionDestination(p);
        return p;
    }
    // The state is taken after the loop, since dropping refused messages on the way touches the
    // plan; a state taken before the loop would not describe the queue that is left.
    last = CurrentPlanState();
    // A look that moved the output cursor on is not the same look again: the next one runs.
    last.nOutputCursor = nCursorBefore;
    return nullptr;
}

// Settles the cells of a job and marks them so that no later search picks them. False leaves the
// message in the queue, unless m_bJobRefused tells the scan to drop it. The message type chooses
// the case, while the mode tells whether a second cell belongs to the job.
bool CGLMultiCrane::ReserveJob(CMessage* pMessage)
{
    const int nMode = Mode(pMessage);
    switch (pMessage->GetIntParam("m_nMessageType"))
    {
    case 2:
        if (!AssignStoringCells(pMessage))
            return false;
        // AssignStoringCells has written the final cells into the message and taken back its own
        // temporary mark, so both cells of a pair are marked here for good.
        SetStoringReserved(pMessage->GetIntParam("m_nBank"), pMessage->GetIntParam("m_nBay"),
                           pMessage->GetIntParam("m_nLevel"), 1);
        if (nMode == 8)
            SetStoringReserved(pMessage->GetIntParam("m_nBank2"), pMessage->GetIntParam("m_nBay2"),
                               pMessage->GetIntParam("m_nLevel2"), 1);
        return true;
    case 3:
    case 6:
    {
        // A retrieval whose pallet or section is not there yet stays queued for a later step.
        if (GetWorkCount() <= 0 || !AssignRetrievalPallets(pMessage))
            return false;
        // The cells are read only now because AssignRetrievalPallets may have replaced the ones
        // the instruction named with those of the pallets it found.
        const SCell c = CellOf(pMessage, "m_nCraneBankDestination", "m_nCraneBayDestination",
                               "m_nCraneLevelDestination");
        SetRetrievalReserved(c.nBank, c.nBay, c.nLevel, 1);
        if (nMode == 7)
        {
            const SCell c2 = CellOf(pMessage, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                                    "m_nCraneLevelDestination2");
            SetRetrievalReserved(c2.nBank, c2.nBay, c2.nLevel, 1);
        }
        if (pMessage->GetIntParam("m_nMessageType") == 6)
        {
            CGLElement* pSection =
                FindIOSectionByName(TextParam(*pMessage, "m_strIOSecitionName"), 1);
            return pSection != nullptr && HoldsNoLoad(pSection);
        }
        return true;
    }
    // The types that BuildMove gives to escape moves, 9 for out and 10 for back, pass without any
    // reservation.
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

// Finds the free cell, or two for a pair, and writes them into the message only once all of them
// are known. A failed search thus leaves the instruction as it came, ready to be tried again.
bool CGLMultiCrane::AssignStoringCells(CMessage* pMessage)
{
    auto search = [this](int& nBank, int& nBay, int& nLevel)
    {
        // The search works on copies, so a failure cannot spoil the cell the caller passed in.
        int b = nBank, y = nBay, l = nLevel;
        if (!FindFreeCell(&b, &y, &l))
        {
            if (m_nRelocateIfBlocked != 1)
                return false;
            // The wanted cell was not to be had. With relocation set to 1 the search is repeated
            // from bank, bay and level 0, so the job is no longer tied to the place it named.
            b = y = l = 0;
            if (!FindFreeCell(&b, &y, &l))
                return false;
        }
        nBank = b;
        nBay = y;
        nLevel = l;
        return true;
    };
    SCell c1 = CellOf(pMessage, "m_nBank", "m_nBay", "m_nLevel");
    if (!search(c1.nBank, c1.nBay, c1.nLevel))
        return false;
    if (Mode(pMessage) != 8)
    {
        PutCell(pMessage, "m_nBank", "m_nBay", "m_nLevel", c1);
        return true;
    }
    // The second search must not take carriage 1's cell: it is marked for its time.
    SetStoringReserved(c1.nBank, c1.nBay, c1.nLevel, 1);
    SCell c2 = CellOf(pMessage, "m_nBank2", "m_nBay2", "m_nLevel2");
    const bool bFound = search(c2.nBank, c2.nBay, c2.nLevel);
    // The temporary mark is removed whether or not the second cell was found. Otherwise a failed
    // pair would keep a cell blocked that no job owns.
    SetStoringReserved(c1.nBank, c1.nBay, c1.nLevel, 0);
    if (!bFound)
        return false; // the message keeps its own values
    PutCell(pMessage, "m_nBank", "m_nBay", "m_nLevel", c1);
    PutCell(pMessage, "m_nBank2", "m_nBay2", "m_nLevel2", c2);
    return true;
}

// Completes a retrieval with its pallets and its output section. It fails while the chosen section
// still holds a load, and the instruction then waits for a later scan.
bool CGLMultiCrane::AssignRetrievalPallets(CMessage* pMessage)
{
    CGLElement* pSection = AssignRetrievalCells(pMessage);
    if (pSection == nullptr)
        return false;
    // A section named by the instruction is kept; the chosen one is filled in only where the name
    // is empty.
    if (TextParam(*pMessage, "m_strIOSecitionName").empty())
        pMessage->SetStringParam("m_strIOSecitionName", pSection->m_strName);
    return HoldsNoLoad(pSection);
}

// Finds the pallets, writes their cells into the message and returns the output section, or null
// when a pallet or a section is lacking. A pair needs at least two pallets in the rack before any
// search starts.
CGLElement* CGLMultiCrane::AssignRetrievalCells(CMessage* pMessage)
{
    const bool bPair = Mode(pMessage) == 7;
    if (GetWorkCount() <= 0 || (bPair && GetWorkCount() < 2))
        return nullptr;
    // ReadCraneTarget1 comes first because the search below starts from the job members, not from
    // the message.
    ReadCraneTarget1(*pMessage);
    int b = m_nJobBank, y = m_nJobBay, l = m_nJobLevel;
    if (!FindRetrievalPallet1(&b, &y, &l, pMessage, 0))
        return nullptr;
    PutCell(pMessage, "m_nCraneBankDestination", "m_nCraneBayDestination",
            "m_nCraneLevelDestination", {b, y, l});
    if (bPair)
    {
        // The first pallet is marked just for the length of the second search, so that both
        // carriages are not sent to the same one. The mark goes again on success too, since
        // ReserveJob sets the lasting one.
        SetRetrievalReserved(b, y, l, 1);
        ReadCraneTarget2(*pMessage);
        int b2 = m_nJobBank2, y2 = m_nJobBay2, l2 = m_nJobLevel2;
        const bool bFound = FindRetrievalPallet2(&b2, &y2, &l2, pMessage, 0);
        SetRetrievalReserved(b, y, l, 0);
        if (!bFound)
            return nullptr;
        PutCell(pMessage, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                "m_nCraneLevelDestination2", {b2, y2, l2});
    }
    // The cursor counts down and shares the retrievals out over the output points: with three
    // points it runs 3, 2, 1 and then 3 again. It moves on even if the section turns out to be
    // occupied.
    CGLElement* pSection = ChooseOutputSection(m_nOutputNo, m_nCraneMode, m_nNextOutputNo);
    // A cursor at 0 wraps as one at 1 does: below 0 it would never name a section again.
    if (--m_nNextOutputNo < 1)
        m_nNextOutputNo = CountOutputPoints();
    return pSection;
}

// Turns the destination of a job for an IOSection2 from the model's frame into the crane's own.
// Other section types are left untouched.
void CGLMultiCrane::ConvertSectionDestination(CMessage* pMessage)
{
    if (pMessage == nullptr || TextParam(*pMessage, "SectionType") != "IOSection2")
        return;
    auto convert = [&](const char* pszX, const char* pszY, const char* pszZ, const char* pszXOld,
                       const char* pszYOld, const char* pszZOld)
    {
        // The values as given are kept under the Old names before they are overwritten below, and
        // a nonzero Old value is not replaced. BuildJobMessage prefers these kept values when it
        // rebuilds the job.
        for (auto [pszNew, pszOld] : {std::pair{pszX, pszXOld}, {pszY, pszYOld}, {pszZ, pszZOld}})
            if (pMessage->GetFloatParam(pszOld) == 0.0)
                pMessage->SetFloatParam(pszOld,
                                        static_cast<float>(pMessage->GetFloatParam(pszNew)));
        CVect3f p(static_cast<float>(pMessage->GetFloatParam(pszX)),
                  static_cast<float>(pMessage->GetFloatParam(pszY)),
                  static_cast<float>(pMessage->GetFloatParam(pszZ)));
        // From the model's frame into the crane's, by its placement: a run without views has no
        // drawn matrices to go by.
        WorldToLocal(p);
        pMessage->SetFloatParam(pszX, static_cast<float>(p.x));
        pMessage->SetFloatParam(pszY, static_cast<float>(p.y));
        pMessage->SetFloatParam(pszZ, static_cast<float>(p.z));
    };
    convert("m_fXDestination", "m_fYDestination", "m_fZDestination", "m_fXDestinationOld",
            "m_fYDestinationOld", "m_fZDestinationOld");
    if (Mode(pMessage) == 8)
        convert("m_fXDestination2", "m_fYDestination2", "m_fZDestination2", "m_fXDestinationOld2",
                "m_fYDestinationOld2", "m_fZDestinationOld2");
}

// ---- Preparing a job ----

bool CGLMultiCrane::PrepareJob(CMessage* pMessage)
{
    // False means that there is no message left to work with: it was null or has been deleted
    // here. After true the caller still owns it.
    if (pMessage == nullptr)
        return false;
    // The order matters: SetSameStackOrder also writes the order flag for pairs that it does not
    // settle itself, and its true result skips the front cell check, because the pair's own front
    // pallet is no obstacle.
    if (SetSameStackOrder(pMessage) || (IsDifferentCell(pMessage) && CheckFrontCells(pMessage)))
        return true;
    // A pair naming one cell twice was reserved there and never runs: the mark goes with it,
    // or the pallet would stay out of reach of every retrieval that takes any pallet.
    if (!IsDifferentCell(pMessage))
    {
        const SCell c = CellOf(pMessage, "m_nCraneBankDestination", "m_nCraneBayDestination",
                               "m_nCraneLevelDestination");
        SetRetrievalReserved(c.nBank, c.nBay, c.nLevel, 0);
    }
    delete pMessage;
    return false;
}

// Decides for a pair in the same bay and level which carriage acts first. True means that the two
// cells form one stack, so that the order alone solves the blocking and no escape is needed.
bool CGLMultiCrane::SetSameStackOrder(CMessage* pMessage)
{
    const int nMode = Mode(pMessage);
    SCell c1, c2;
    if (nMode == 7)
    {
        c1 = CellOf(pMessage, "m_nCraneBankDestination", "m_nCraneBayDestination",
                    "m_nCraneLevelDestination");
        c2 = CellOf(pMessage, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                    "m_nCraneLevelDestination2");
    }
    else if (nMode == 8)
    {
        c1 = CellOf(pMessage, "m_nBank", "m_nBay", "m_nLevel");
        c2 = CellOf(pMessage, "m_nBank2", "m_nBay2", "m_nLevel2");
    }
    else
        return false;
    if (c1.nBay != c2.nBay || c1.nLevel != c2.nLevel || c1.nBank == c2.nBank)
        return false;
    // Retrieval: the front pallet leaves first; storing: the deep cell is filled first.
    const bool bFirstDeeper = c1.nBank > c2.nBank;
    // Deep banks have the higher numbers. For a retrieval from banks 3 and 1 the first cell is
    // deeper and the flag is true; for storing into the same banks it is false, as the deep cell
    // already comes first.
    pMessage->SetBoolParam("bChangeActionList", nMode == 7 ? bFirstDeeper : !bFirstDeeper);
    // Only a deep cell and the cell in front of it are one stack, which the order alone serves.
    // Cells on both sides of the aisle, or both deep, still need their front cells checked, or a
    // deep pallet would be reached through the pallet standing before it.
    return FrontBank(c1.nBank) == FrontBank(c2.nBank);
}

// Tells whether a retrieval pair names two separate cells. Jobs of other modes pass as different,
// so only mode 7 can fail here.
bool CGLMultiCrane::IsDifferentCell(const CMessage* pMessage) const
{
    if (Mode(pMessage) != 7)
        return true;
    const SCell c1 = CellOf(pMessage, "m_nCraneBankDestination", "m_nCraneBayDestination",
                            "m_nCraneLevelDestination");
    const SCell c2 = CellOf(pMessage, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                            "m_nCraneLevelDestination2");
    return c1.nBank != c2.nBank || c1.nBay != c2.nBay || c1.nLevel != c2.nLevel;
}

// Checks that the job's cells are fully named and finds out which are blocked from the front. The
// result speaks only of the first; a blocked cell for which an escape cell was claimed is reported
// through m_bEscape1 and m_bEscape2.
bool CGLMultiCrane::CheckFrontCells(CMessage* pMessage)
{
    // Both types are stored before the checks, since CheckFrontCell1 and CheckFrontCell2 read them
    // from the members to decide whether an escape applies.
    m_nJobMessageType = pMessage->GetIntParam("m_nMessageType");
    m_nJobMessageType2 = pMessage->GetIntParam("m_nMessageType2");
    const bool bPair = Mode(pMessage) == 8 || Mode(pMessage) == 7;
    auto check = [&](SCell c1, SCell c2, bool bWantPallet)
    {
        if (c1.nBank == 0 || c1.nBay == 0 || c1.nLevel == 0)
            return false;
        if (bPair && (c2.nBank == 0 || c2.nBay == 0 || c2.nLevel == 0))
            return false;
        // Storing wants an empty target and retrieval an occupied one. Only a target that fits is
        // passed on, because SetTargetCell1 records it and may claim an escape cell.
        if ((GetCell(c1.nBank, c1.nBay, c1.nLevel) != nullptr) == bWantPallet &&
            SetTargetCell1(c1.nBank, c1.nBay, c1.nLevel))
            m_bEscape1 = 1;
        if (bPair && (GetCell(c2.nBank, c2.nBay, c2.nLevel) != nullptr) == bWantPallet &&
            SetTargetCell2(c2.nBank, c2.nBay, c2.nLevel))
            m_bEscape2 = 1;
        return true;
    };
    // Type 2 in either half makes the whole check one for storing, so both cells are then read
    // from the storing parameters and must be empty.
    if (m_nJobMessageType == 2 || m_nJobMessageType2 == 2)
        return check(CellOf(pMessage, "m_nBank", "m_nBay", "m_nLevel"),
                     CellOf(pMessage, "m_nBank2", "m_nBay2", "m_nLevel2"), false);
    auto isRetrieval = [](int n) { return n == 3 || n == 6; };
    if (isRetrieval(m_nJobMessageType) || isRetrieval(m_nJobMessageType2))
        return check(CellOf(pMessage, "m_nCraneBankDestination", "m_nCraneBayDestination",
                            "m_nCraneLevelDestination"),
                     CellOf(pMessage, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                            "m_nCraneLevelDestination2"),
                     true);
    return false;
}

// Records the target of carriage 1 for the queueing step and returns true if a pallet in front
// must be moved, with an escape cell claimed for it. Banks 1 and 2 stand at the aisle and have
// nothing before them.
bool CGLMultiCrane::SetTargetCell1(int nBank, int nBay, int nLevel)
{
    m_nTargetBank = nBank;
    m_nTargetBay = nBay;
    m_nTargetLevel = nLevel;
    if (nBank == 1 || nBank == 2)
        return false;
    m_nFrontBank = FrontBank(nBank);
    return CheckFrontCell1(m_nFrontBank, nBay, nLevel);
}

bool CGLMultiCrane::SetTargetCell2(int nBank, int nBay, int nLevel)
{
    m_nTargetBank2 = nBank;
    m_nTargetBay2 = nBay;
    m_nTargetLevel2 = nLevel;
    if (nBank == 1 || nBank == 2)
        return false;
    m_nFrontBank2 = FrontBank(nBank);
    return CheckFrontCell2(m_nFrontBank2, nBay, nLevel);
}

bool CGLMultiCrane::CheckFrontCell1(int nBank, int nBay, int nLevel)
{
    if (GetCell(nBank, nBay, nLevel) == nullptr)
        return false;
    const int t = m_nJobMessageType;
    // The escape cell is chosen last, after the type has passed, because choosing it also marks it
    // as in use.
    return (t == 2 || t == 3 || t == 6) &&
           ChooseEscapeCell(&m_nEscapeBank, &m_nEscapeBay, &m_nEscapeLevel);
}

// The same test for carriage 2, with its own message type and its own escape cell, so that both
// carriages can need an escape in one job.
bool CGLMultiCrane::CheckFrontCell2(int nBank, int nBay, int nLevel)
{
    if (GetCell(nBank, nBay, nLevel) == nullptr)
        return false;
    const int t = m_nJobMessageType2;
    return (t == 2 || t == 3 || t == 6) &&
           ChooseEscapeCell(&m_nEscapeBank2, &m_nEscapeBay2, &m_nEscapeLevel2);
}

// Takes the first usable escape cell and marks it at once, before any pallet gets there. When both
// carriages are blocked, the second call thus gets another cell. On failure the output values stay
// as they were.
bool CGLMultiCrane::ChooseEscapeCell(int* pBank, int* pBay, int* pLevel)
{
    auto empty = [this](int i)
    {
        return GetCell(kMultiCranePlanEscapeCells[i][0], kMultiCranePlanEscapeCells[i][1],
                       kMultiCranePlanEscapeCells[i][2]) == nullptr;
    };
    // Entry i + 2 is the cell in front of entry i. If a pallet stands in (1, 1, 1), entries 0 and
    // 2 both drop out, and (3, 2, 1) is taken when it is unmarked and both it and (1, 2, 1) are
    // empty.
    for (int i = 0; i < 4; ++i)
    {
        // A deep escape cell needs its front cell clear too, or it could not be reached.
        const bool bFits = i < 2 ? empty(i) && empty(i + 2) && !m_bEscapeCellInUse[i]
                                 : empty(i) && !m_bEscapeCellInUse[i];
        if (!bFits)
            continue;
        m_bEscapeCellInUse[i] = 1;
        *pBank = kMultiCranePlanEscapeCells[i][0];
        *pBay = kMultiCranePlanEscapeCells[i][1];
        *pLevel = kMultiCranePlanEscapeCells[i][2];
        return true;
    }
    return false;
}

// Frees the marks of escape cells that hold no pallet. A claimed cell whose pallet has yet to
// arrive is empty as well, so this must not run between the planning of an escape and the arrival
// of its pallet.
void CGLMultiCrane::ReleaseEscapeCells()
{
    for (int i = 0; i < 4; ++i)
        if (m_bEscapeCellInUse[i] &&
            GetCell(kMultiCranePlanEscapeCells[i][0], kMultiCranePlanEscapeCells[i][1],
                    kMultiCranePlanEscapeCells[i][2]) == nullptr)
            m_bEscapeCellInUse[i] = 0;
}

// ---- Queueing ----

bool CGLMultiCrane::PlanNextJob()
{
    CMessage* p = NextJob();
    if (p == nullptr || !PrepareJob(p))
        return false;
    const int nMode = Mode(p);
    // Only modes 3, 4, 7 and 8 are whole jobs. Modes 1, 2, 5 and 6 belong to the escape moves,
    // which are built from a job and not planned themselves.
    if (nMode < 3 || nMode == 5 || nMode == 6 || nMode > 8)
    {
        delete p;
        return false;
    }
    QueuePrepared(p, m_RunQueue);
    // The run queue received newly built messages, so the instruction itself is finished with.
    delete p;
    return true;
}

// Turns a prepared job into the messages that carry it out, using the escape flags and the target,
// front and escape cells that PrepareJob left in the members. It must therefore run before another
// job is prepared. The caller keeps p.
void CGLMultiCrane::QueuePrepared(CMessage* p, std::vector<CMessage*>& list)
{
    const int nMode = Mode(p);
    if (nMode == 4 || nMode == 3)
    {
        if (m_bEscape1)
        {
            QueueEscape(p, list);
            m_bEscape1 = 0;
        }
        else
            QueuePlainJob(p, list);
        return;
    }
    if (m_bEscape1 && m_bEscape2)
        QueueEscapeBoth(p, list);
    else if (m_bEscape1)
        QueueEscape1(p, list);
    else if (m_bEscape2)
        QueueEscape2(p, list);
    else
        QueuePlainPair(p, list);
    // Cleared so that the next job does not inherit an escape that was meant for this one.
    m_bEscape1 = m_bEscape2 = 0;
}

namespace
{
// The job's own cells: storing cells for storing, retrieval cells otherwise.
CGLMultiCrane::SCell JobCell(const CMessage* p, int nCarriage)
{
    // Each carriage's own type selects its parameters: type 2 reads the storing cell, for example
    // m_nBank, while type 3 reads m_nCraneBankDestination.
    const int nType = p->GetIntParam(nCarriage == 0 ? "m_nMessageType" : "m_nMessageType2");
    if (nType == 2)
        return nCarriage == 0 ? CellOf(p, "m_nBank", "m_nBay", "m_nLevel")
                              : CellOf(p, "m_nBank2", "m_nBay2", "m_nLevel2");
    return nCarriage == 0 ? CellOf(p, "m_nCraneBankDestination", "m_nCraneBayDestination",
                                   "m_nCraneLevelDestination")
                          : CellOf(p, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                                   "m_nCraneLevelDestination2");
}
} // namespace

void CGLMultiCrane::QueuePlainJob(CMessage* p, std::vector<CMessage*>& list)
{
    PushFront(list, {BuildPlainJob(p)});
}

void CGLMultiCrane::QueuePlainPair(CMessage* p, std::vector<CMessage*>& list)
{
    PushFront(list, {BuildPlainPair(p)});
}

// Surrounds the job with two moves of the blocking pallet. For a target at (3, 5, 2) with front
// bank 1 and escape cell (3, 1, 1), the pallet goes from (1, 5, 2) to (3, 1, 1), the job runs, and
// the pallet returns to (1, 5, 2).
void CGLMultiCrane::QueueEscape(CMessage* p, std::vector<CMessage*>& list)
{
    const SCell f1{m_nFrontBank, m_nTargetBay, m_nTargetLevel};
    const SCell e1{m_nEscapeBank, m_nEscapeBay, m_nEscapeLevel};
    PushFront(list,
              {BuildEscapeOutMessage(p, f1, e1, {}, {}), BuildJobMessage(p, JobCell(p, 0), {}),
               BuildEscapeBackMessage(p, f1, e1, {}, {})});
}

// Both targets are blocked, so the moves out and back are pairs too, each carriage with its own
// front and escape cell.
void CGLMultiCrane::QueueEscapeBoth(CMessage* p, std::vector<CMessage*>& list)
{
    const SCell f1{m_nFrontBank, m_nTargetBay, m_nTargetLevel};
    const SCell e1{m_nEscapeBank, m_nEscapeBay, m_nEscapeLevel};
    const SCell f2{m_nFrontBank2, m_nTargetBay2, m_nTargetLevel2};
    const SCell e2{m_nEscapeBank2, m_nEscapeBay2, m_nEscapeLevel2};
    PushFront(list, {BuildEscapeOutMessage(p, f1, e1, f2, e2),
                     BuildJobMessage(p, JobCell(p, 0), JobCell(p, 1)),
                     BuildEscapeBackMessage(p, f1, e1, f2, e2)});
}

// Carriage 1's cell alone is blocked. The empty cells passed for the second carriage make the
// moves single ones, while the job between them stays a pair.
void CGLMultiCrane::QueueEscape1(CMessage* p, std::vector<CMessage*>& list)
{
    const SCell f1{m_nFrontBank, m_nTargetBay, m_nTargetLevel};
    const SCell e1{m_nEscapeBank, m_nEscapeBay, m_nEscapeLevel};
    PushFront(list, {BuildEscapeOutMessage(p, f1, e1, {}, {}),
                     BuildJobMessage(p, JobCell(p, 0), JobCell(p, 1)),
                     BuildEscapeBackMessage(p, f1, e1, {}, {})});
}

void CGLMultiCrane::QueueEscape2(CMessage* p, std::vector<CMessage*>& list)
{
    // Only carriage 2's cell is blocked: carriage 1 moves the pallet out and back alone.
    const SCell f2{m_nFrontBank2, m_nTargetBay2, m_nTargetLevel2};
    // These cells go in as the first pair of BuildEscapeOutMessage and BuildEscapeBackMessage, so
    // they end up under the parameter names of carriage 1.
    const SCell e2{m_nEscapeBank2, m_nEscapeBay2, m_nEscapeLevel2};
    PushFront(list, {BuildEscapeOutMessage(p, f2, e2, {}, {}),
                     BuildJobMessage(p, JobCell(p, 0), JobCell(p, 1)),
                     BuildEscapeBackMessage(p, f2, e2, {}, {})});
}

CMessage* CGLMultiCrane::BuildPlainJob(const CMessage* p)
{
    return BuildJobMessage(p, JobCell(p, 0), {});
}

CMessage* CGLMultiCrane::BuildPlainPair(const CMessage* p)
{
    return BuildJobMessage(p, JobCell(p, 0), JobCell(p, 1));
}

// Builds a new message that holds only what the job's types call for and leaves p as it is. The
// new message belongs to the caller. The targets are passed in, so the cells come from t1 and t2
// and not from a blind copy.
CMessage* CGLMultiCrane::BuildJobMessage(const CMessage* p, SCell t1, SCell t2)
{
    if (p == nullptr)
        return nullptr;
    auto* m = new CMessage;
    auto destination = [&](const char* pszNew, const char* pszOld)
    {
        const double dOld = p->GetFloatParam(pszOld);
        // A nonzero Old value wins, which brings back the destination as it was before
        // ConvertSectionDestination. Without one the present value is used.
        m->SetFloatParam(pszNew, static_cast<float>(dOld != 0.0 ? dOld : p->GetFloatParam(pszNew)));
    };
    const int nType1 = p->GetIntParam("m_nMessageType");
    const int nType2 = p->GetIntParam("m_nMessageType2");
    // A storing job keeps the entry number its instruction gave: every planned job is rebuilt
    // here, and the crane gives that number out to whoever asks.
    if (nType1 == 2)
    {
        destination("m_fXDestination", "m_fXDestinationOld");
        destination("m_fYDestination", "m_fYDestinationOld");
        destination("m_fZDestination", "m_fZDestinationOld");
        for (const char* psz :
             {"PalletSize", "SectionType", "m_strDestinationElementName", "m_strPalletName",
              "m_strWorkDestination", "m_nMessageType", "m_nCraneEntryNo"})
            CopyParam(m, p, psz);
        PutCell(m, "m_nBank", "m_nBay", "m_nLevel", t1);
        m->SetIntParam("m_nNyuSyukoMode", 4);
    }
    // The blocks run one after the other and a later mode replaces an earlier one: with type 2 for
    // both carriages the mode is first 4 and ends as 8.
    if (nType2 == 2)
    {
        destination("m_fXDestination2", "m_fXDestinationOld2");
        destination("m_fYDestination2", "m_fYDestinationOld2");
        destination("m_fZDestination2", "m_fZDestinationOld2");
        for (const char* psz :
             {"PalletSize2", "SectionType", "m_strDestinationElementName2", "m_strPalletName2",
              "m_strWorkDestination2", "m_nMessageType2", "m_nCraneEntryNo2"})
            CopyParam(m, p, psz);
        PutCell(m, "m_nBank2", "m_nBay2", "m_nLevel2", t2);
        m->SetIntParam("m_nNyuSyukoMode", 8);
        CopyParam(m, p, "bChangeActionList");
    }
    if (nType1 == 3 || nType1 == 6)
    {
        PutCell(m, "m_nCraneBankDestination", "m_nCraneBayDestination", "m_nCraneLevelDestination",
                t1);
        for (const char* psz :
             {"m_nMessageType", "m_strIOSecitionName", "m_strBarcode", "m_strGroup",
              "m_nCraneExitNO", "m_strDestination", "m_strPalletName", "m_strPalletDestination",
              "m_strPalletReturnDestination"})
            CopyParam(m, p, psz);
        m->SetIntParam("m_nNyuSyukoMode", 3);
    }
    if (nType2 == 3 || nType2 == 6)
    {
        PutCell(m, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                "m_nCraneLevelDestination2", t2);
        for (const char* psz :
             {"m_nMessageType2", "m_strIOSecitionName2", "m_strBarcode2", "m_strGroup2",
              "m_nCraneExitNO", "m_strDestination2", "m_strPalletName2", "m_strPalletDestination2",
              "m_strPalletReturnDestination2"})
            CopyParam(m, p, psz);
        m->SetIntParam("m_nNyuSyukoMode", 7);
        CopyParam(m, p, "bChangeActionList");
    }
    return m;
}

namespace
{
// Builds the message that takes one or two pallets from cell to cell within the rack. The second
// move is added only when both of its cells are set, and that also decides between the single and
// the double mode.
CMessage* BuildMove(const CMessage* p, CGLMultiCrane::SCell from1, CGLMultiCrane::SCell to1,
                    CGLMultiCrane::SCell from2, CGLMultiCrane::SCell to2, int nType, int nSingle,
                    int nDouble, const CGLMultiCrane& crane)
{
    auto* m = new CMessage;
    // Writes one carriage's half; the ending is empty for the first and "2" for the second, and it
    // is added to each name but SectionType, which both share.
    auto fill = [&](CGLMultiCrane::SCell from, CGLMultiCrane::SCell to, const char* pszEnd)
    {
        const std::string s(pszEnd);
        PutCell(m, ("m_nCraneBankOriginal" + s).c_str(), ("m_nCraneBayOriginal" + s).c_str(),
                ("m_nCraneLevelOriginal" + s).c_str(), from);
        PutCell(m, ("m_nCraneBankDestination" + s).c_str(), ("m_nCraneBayDestination" + s).c_str(),
                ("m_nCraneLevelDestination" + s).c_str(), to);
        // The destination is worked out from the cell rather than copied: bay 2 with a cell length
        // of 1.5 gives x = 3.0, and the level's height is counted from the top of the crane's
        // base.
        m->SetFloatParam("m_fXDestination" + s,
                         static_cast<float>(to.nBay) * crane.GetRackCellLength());
        m->SetFloatParam("m_fYDestination" + s,
                         crane.LevelPosition(to.nLevel) - crane.GetCraneBaseHeight());
        for (const char* psz : {"m_fZDestination", "PalletSize", "m_strDestinationElementName",
                                "m_strPalletName", "m_strWorkDestination"})
            CopyParam(m, p, psz + s);
        CopyParam(m, p, "SectionType");
        m->SetIntParam("m_nMessageType" + s, nType);
    };
    fill(from1, to1, "");
    m->SetIntParam("m_nNyuSyukoMode", nSingle);
    if (from2.IsSet() && to2.IsSet())
    {
        fill(from2, to2, "2");
        m->SetIntParam("m_nNyuSyukoMode", nDouble);
        CopyParam(m, p, "bChangeActionList");
    }
    return m;
}
} // namespace

CMessage* CGLMultiCrane::BuildEscapeOutMessage(const CMessage* p, SCell f1, SCell e1, SCell f2,
                                               SCell e2)
{
    // Type 9 marks the way out, with mode 1 for one pallet and 5 for two. SortPairPool goes by
    // these modes.
    return BuildMove(p, f1, e1, f2, e2, 9, 1, 5, *this);
}

CMessage* CGLMultiCrane::BuildEscapeBackMessage(const CMessage* p, SCell f1, SCell e1, SCell f2,
                                                SCell e2)
{
    // The way back swaps start and end of the way out, under type 10 with mode 2 for one pallet
    // and 6 for two.
    return BuildMove(p, e1, f1, e2, f2, 10, 2, 6, *this);
}

// ---- Pairing ----

bool CGLMultiCrane::CollectPairRound(float fDt)
{
    // One storing job at the head, one retrieval at the tail; a round short of one of them
    // completes when its timer runs out.
    if (!m_bPairHasStoring)
        if (CMessage* p = FindPairCandidate(true))
        {
            // The storing job goes to the front so that ExpandPairCandidate, which takes from the
            // front, meets it before the retrieval, whichever of them was found first.
            m_PairCandidates.insert(m_PairCandidates.begin(), p);
            m_bPairHasStoring = 1;
            if (!m_PairTimer.IsRunning())
                m_PairTimer.Start();
            // At most one candidate is added in a call, and the timer does not advance in that
            // step.
            return false;
        }
    if (!m_bPairHasRetrieval)
        if (CMessage* p = FindPairCandidate(false))
        {
            m_PairCandidates.push_back(p);
            m_bPairHasRetrieval = 1;
            if (!m_PairTimer.IsRunning())
                m_PairTimer.Start();
            return false;
        }
    if (m_PairTimer.IsRunning())
        m_PairTimer.AddTime(fDt);
    // A round without any candidate never starts the timer and so never becomes ready. With one
    // candidate it waits for the timer; with two it is ready at once.
    if ((m_PairTimer.IsRunning() && m_PairTimer.IsExpired()) || m_PairCandidates.size() >= 2)
    {
        m_bPairReady = 1;
        return true;
    }
    return false;
}

// Searches the queue as ScanInstructions does, but also checks the front cells before the message
// leaves it. A returned message has its cells reserved and its destination converted, and it
// belongs to the caller.
CMessage* CGLMultiCrane::FindPairCandidate(bool bStoring)
{
    if (!bStoring && GetWorkCount() <= 0)
        return nullptr;
    SPlanState& last = m_FruitlessScan[bStoring ? 0 : 1];
    if (m_bSkipUnchangedScans && last == CurrentPlanState())
    {
        ++m_nSkippedScans;
        return nullptr;
    }
    const int nCursorBefore = m_nNextOutputNo;
    for (std::size_t i = 0; i < m_InstructionQueue.size(); ++i)
    {
        CMessage* p = m_InstructionQueue[i];
        const int nMode = Mode(p);
        if (bStoring ? nMode != 4 && nMode != 8 : nMode != 3 && nMode != 7)
            continue;
        // A retrieval pair with fewer than two pallets in the rack is dropped here instead of
        // waiting, and the search ends for this call.
        if (nMode == 7 && GetWorkCount() < 2)
        {
            m_InstructionQueue.erase(m_InstructionQueue.begin() + static_cast<std::ptrdiff_t>(i));
            delete p;
            TouchPlan();
            return nullptr;
        }
        m_bJobRefused = 0;
        if (!ReserveJob(p))
        {
            if (m_bJobRefused)
            {
                m_InstructionQueue.erase(m_InstructionQueue.begin() +
                                         static_cast<std::ptrdiff_t>(i--));
                delete p;
                TouchPlan();
            }
            continue;
        }
        if (!CheckFrontCells(p))
        {
            TouchPlan(); // its cells are reserved now: the next scan sees another rack
            return nullptr;
        }
        // The blocking pallet will be moved out and back for this job, so it is reserved as well;
        // otherwise another retrieval could take it in the meantime.
        if (m_bEscape1)
            SetRetrievalReserved(m_nFrontBank, m_nTargetBay, m_nTargetLevel, 1);
        if (m_bEscape2)
            SetRetrievalReserved(m_nFrontBank2, m_nTargetBay2, m_nTargetLevel2, 1);
        // The flags must not carry over to the next candidate. PrepareJob sets them again when it
        // checks the front cells during the expansion.
        m_bEscape1 = m_bEscape2 = 0;
        m_InstructionQueue.erase(m_InstructionQueue.begin() + static_cast<std::ptrdiff_t>(i));
        TouchPlan();
        ConvertSectionDestination(p);
        return p;
    }
    last = CurrentPlanState();
    // A look that moved the output cursor on is not the same look again: the next one runs.
    last.nOutputCursor = nCursorBefore;
    return nullptr;
}

// Turns the first candidate into messages in the pair pool. The candidate is used up whatever the
// result: PrepareJob deletes it when it fails, and otherwise it is deleted at the end.
bool CGLMultiCrane::ExpandPairCandidate()
{
    if (m_PairCandidates.empty())
        return false;
    CMessage* p = m_PairCandidates.front();
    m_PairCandidates.erase(m_PairCandidates.begin());
    // Not converted again: the search converted it as it left the queue, and a second pass would
    // take its local destination for one in the model's frame.
    if (!PrepareJob(p))
        return false;
    const int nMode = Mode(p);
    const bool bKnown = nMode == 3 || nMode == 4 || nMode == 7 || nMode == 8;
    if (bKnown)
        QueuePrepared(p, m_PairPool);
    delete p;
    return bKnown;
}

// Moves the pool into the pair queue, grouped by kind of move. Ownership goes along with the
// messages, and the pool is empty afterwards.
void CGLMultiCrane::SortPairPool()
{
    // Escape-out moves first, then storing, then retrieval, then the moves back.
    for (auto [a, b] : {std::pair{2, 6}, {3, 7}, {4, 8}, {1, 5}})
    {
        std::vector<CMessage*> keep;
        for (CMessage* p : m_PairPool)
        {
            const int nMode = Mode(p);
            // Each message is put at the front, so the group handled last ends up first, which is
            // why the list of modes runs backwards. A pool of modes 1, 4 and 2 grows the queue as
            // 2, then 4 2, then 1 4 2.
            if (nMode == a || nMode == b)
                m_PairQueue.insert(m_PairQueue.begin(), p);
            else
                keep.push_back(p);
        }
        m_PairPool.swap(keep);
    }
    // Messages of no known mode are dropped rather than kept forever.
    for (CMessage* p : m_PairPool)
        delete p;
    m_PairPool.clear();
}
