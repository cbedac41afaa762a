// The crane's job queue, the job makers and their refusals, output-section choice and run
// reset.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Safeguards.h"

// Keeps the crane's waiting messages in order of priority and turns a selected one into a job:
// cell, pallet, output section, travel and lift targets. The queue and its heads run in parallel,
// index by index, and the selection walk reads the heads in place of the messages.
// ReceiveJobMessage passes a message to the maker for its type and starts travel only when the
// maker accepts. Output sections come from two separate rotations, one counting with
// m_nNextOutputNo and one walking m_OutputCursor. ResetForRun empties this state again before a
// run.
void CGLCrane::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    // The insert position is found in the heads and used for both lists, so they must match before
    // the search.
    SyncJobHeads();
    // Above the limit the head, the next to be served, makes room.
    if (m_JobQueue.size() > MAX_QUEUED_JOBS)
    {
        // The queue owns its messages, and EraseQueuedJob drops just the pointer, so the message
        // is deleted here first. The test comes before the insert, so the queue can stand at
        // MAX_QUEUED_JOBS + 1 afterwards.
        delete m_JobQueue.front();
        EraseQueuedJob(0);
    }
    SQueuedJob job = ReadQueuedJob(*pMessage);
    std::size_t nAt = m_JobQueue.size();
    // Lower numbers are served first and equal ones keep their order of arrival. With 1, 2, 2, 5
    // waiting, a new 2 passes the 5, stops at the second 2 and goes in at index 3.
    while (nAt > 0 && m_JobHeads[nAt - 1].nPriority > job.nPriority)
        --nAt;
    m_JobHeads.insert(m_JobHeads.begin() + static_cast<std::ptrdiff_t>(nAt), std::move(job));
    m_JobQueue.insert(m_JobQueue.begin() + static_cast<std::ptrdiff_t>(nAt), pMessage);
}

// Copies the parameters the selection walk needs, so it need not look them up by name at every
// step. The entry pointer is not filled here; CreateJobFromInstruction finds it later and keeps it
// in the head.
CGLCrane::SQueuedJob CGLCrane::ReadQueuedJob(const CMessage& message)
{
    SQueuedJob job;
    job.nType = message.GetIntParam("m_nMessageType");
    job.nPriority = message.GetIntParam("m_nPriority");
    job.bPowerOff = message.GetFloatParam("m_fPowerOffTimer") > 0.0 ? 1 : 0;
    job.nBank = message.GetIntParam("m_nBank");
    job.nBay = message.GetIntParam("m_nBay");
    job.nLevel = message.GetIntParam("m_nLevel");
    job.strEntry = TextParam(message, "m_strDestinationElementName");
    job.strSection = TextParam(message, "m_strIOSecitionName");
    return job;
}

void CGLCrane::SyncJobHeads()
{
    // Only the sizes are compared. Code that changes a queued message's section name must update
    // its head too, as TryQueuedJob does, since a stale head in a list of equal length is not
    // noticed.
    if (m_JobHeads.size() == m_JobQueue.size())
        return;
    m_JobHeads.clear();
    m_JobHeads.reserve(m_JobQueue.size());
    for (const CMessage* p : m_JobQueue)
        m_JobHeads.push_back(ReadQueuedJob(*p));
}

// Takes the message out of the queue without deleting it: the caller either deletes it or passes
// it on as the job to run. The index must lie inside the queue.
void CGLCrane::EraseQueuedJob(std::size_t i)
{
    m_JobQueue.erase(m_JobQueue.begin() + static_cast<std::ptrdiff_t>(i));
    // The heads can be shorter than the queue when they have not been synchronized yet.
    if (i < m_JobHeads.size())
        m_JobHeads.erase(m_JobHeads.begin() + static_cast<std::ptrdiff_t>(i));
}

void CGLCrane::RefuseJob(CMessage* pMessage, const std::string& strText)
{
    // Takes ownership: a message passed in is deleted on return. Null is allowed and deletes
    // nothing.
    std::unique_ptr<CMessage> owned(pMessage);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, 1, 12, this);
    m_nCraneMode = 0;
    m_pJobTarget = nullptr;
}

int CGLCrane::ResetForRun()
{
    SetCraneMode(0);
    DeleteMessages(nullptr, m_ReportList, false);
    DeleteMessages(nullptr, m_UpdateList, false);
    DeleteMessages(this, m_JobQueue, true);
    // The heads go together with the queue they describe.
    m_JobHeads.clear();
    // Must come before the job cell is zeroed, because the trace reports the old bank, bay and
    // level.
    TraceResetJobCell();
    m_nJobBank = m_nJobBay = m_nJobLevel = 0;
    m_bTravelForward = m_bLiftUp = 0;
    m_pJobPallet = nullptr;
    m_pJobEntry = nullptr;
    // ChooseOutputSection steps this number before using it, so 0 makes the first output section
    // number 1.
    m_nNextOutputNo = 0;
    m_nForkState = 0;
    m_fForkPosition = 0.0f;
    m_fForkLift = 0.0f;
    // The fork stands retracted: its next stroke goes out (left as a reset in mid-stroke found
    // it, the first stroke of the next run would not go out at all).
    m_bForkExtended = 1;
    m_bShowEditBoxes = 0;
    RemoveEditLocationBoxes();
    // Only the two reservation bits are cleared; other cell flags, such as CRANE_CELL_DISABLED,
    // survive the reset.
    for (std::uint8_t& f : m_CellFlags)
        f = static_cast<std::uint8_t>(
            f & ~(CRANE_CELL_STORING_RESERVED | CRANE_CELL_RETRIEVAL_RESERVED));
    MarkFreeCellsStale();
    m_bWaitingForLoad = 0;
    // Without a home mode the crane starts at its home positions; with one it stays where it
    // travelled and lifts to the home height when the home query answers, else it starts at 1.
    if ((m_nHomeMode & 3) == 0)
    {
        m_fLiftPosition = m_fHomeLift;
        m_fTravelPosition = m_fHomeTravel;
    }
    else if (float fTravel = 0.0f, fLift = 0.0f; GetReturnHomeTarget(fTravel, fLift))
    {
        m_fTravelPosition = fTravel;
        m_fLiftPosition = fLift;
    }
    else
        m_fTravelPosition = m_fLiftPosition = 1.0f;
    // Position and target are set equal, so neither axis still has a distance left to cover from
    // the previous run.
    m_TravelMotion.m_dPosition = m_TravelMotion.m_dTarget = m_fTravelPosition;
    m_LiftMotion.m_dPosition = m_LiftMotion.m_dTarget = m_fLiftPosition;
    ApplyMotionProfiles();
    // Takes back the pending marks that the retrieval makers set on their target sections.
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p))
            pSection->SetRetrievalPending(0);
    m_OutputCursor.Reset();
    m_JobSectionCursor.Reset();
    // Clears the bits 4, 8 and 16 and leaves the others: 29 (16 + 8 + 4 + 1) becomes 1.
    m_nTravelModeBits &= ~(4 | 8 | 16);
    ResetPowerOffTimer();
    return CGLElement::ResetForRun();
}

namespace
{
// Pieces of the refusal texts, joined behind the crane's name without separators; the blanks
// inside them are part of the layout.
const std::string kExitAny = "at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY";
const std::string kNoPallet = " No Shipping Pallet  ";
const std::string kCraneError = " CRANE_ERROR ";
} // namespace

void CGLCrane::TraceResetJobCell() const
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextCraneDestinationReset(m_nJobBank, m_nJobBay, m_nJobLevel), 0,
                                14, this);
}

// Lets a job maker trace a refusal and return 0 in one statement. It passes no message on, so the
// refused message is not deleted here.
int CGLCrane::Refuse(const std::string& strText)
{
    RefuseJob(nullptr, strText);
    return 0;
}

int CGLCrane::ReceiveJobMessage(CMessage* pMessage, float /*fDt*/, int /*nFlag*/,
                                CGLElement* /*pOrigin*/)
{
    if (pMessage == nullptr)
        return 0;
    m_nJobMessageType = pMessage->GetIntParam("m_nMessageType");
    int bAccepted = 0;
    switch (m_nJobMessageType)
    {
    case 2:
        bAccepted = MakeStoringJob(pMessage);
        break;
    case 3:
        bAccepted = MakeRetrievalJob(pMessage);
        break;
    case 6:
        bAccepted = MakeRetrievalWithReturnJob(pMessage);
        break;
    default:
        return 0;
    }
    if (!bAccepted)
        return 0;
    // The makers have set the travel and lift targets by now; starting earlier would use those of
    // the previous job.
    StartTravel();
    return 1;
}

void CGLCrane::ReadCraneTarget(const CMessage& message)
{
    // Retrievals name their cell in these parameters, while a storing instruction uses m_nBank,
    // m_nBay and m_nLevel.
    m_nJobBank = message.GetIntParam("m_nCraneBankDestination");
    m_nJobBay = message.GetIntParam("m_nCraneBayDestination");
    m_nJobLevel = message.GetIntParam("m_nCraneLevelDestination");
}

// Turns a z position into a travel position measured from the middle of the platform length. With
// a platform length of 10 and z = 2, an IOSection2 gives 5 - 2 = 3. Otherwise, in track modes 0
// and 1, a load length of 1 gives 5 - 2 - 0.5 - 0.1 = 2.4. nPlace matters only for an IOSection2,
// where a value other than 1 reads the second z.
float CGLCrane::GetIOSectionDestination(const CMessage& message, int nPlace) const
{
    const float fHalf = m_fCranePlatformLength / 2;
    if (TextParam(message, "SectionType") == "IOSection2")
        return fHalf - static_cast<float>(message.GetFloatParam(nPlace == 1 ? "m_fZDestination"
                                                                            : "m_fZDestination2"));
    const auto z = static_cast<float>(message.GetFloatParam("m_fZDestination"));
    if (m_nTrackMode == 0 || m_nTrackMode == 1)
        return fHalf - z - m_fPlatformLoadLength / 2 - 0.1f;
    if (m_nTrackMode == 2)
        return 0.04f - (z + 0.1f);
    return 0.0f;
}

int CGLCrane::MakeStoringJob(CMessage* pMessage)
{
    const CMessage& m = *pMessage;
    m_nCraneMode = 5;
    // Must be set before the travel target, since GetIOSectionDestination subtracts half of this
    // length in track modes 0 and 1.
    m_fPlatformLoadLength = static_cast<float>(m.GetFloatParam("PalletSize"));
    m_fTravelTarget = GetIOSectionDestination(m, 1);
    m_fLiftTarget = static_cast<float>(m.GetFloatParam("m_fYDestination")) - m_fCraneBaseHeight;
    m_strDestination = TextParam(m, "m_strDestinationElementName");
    m_nEntryNo = m.GetIntParam("m_nCraneEntryNo");
    // The entry is resolved once here: the fork cycle asks for its side every sub-step.
    m_pJobEntry = FindJobEntry(m_strDestination);
    m_bJobEntryGone = 0;
    m_bWaitingForLoad = 0;
    return 1;
}

int CGLCrane::MakeRetrievalJob(CMessage* pMessage)
{
    const CMessage& m = *pMessage;
    // With both work lists empty no section is chosen, so the output rotation does not advance.
    if (!m_WorkList.empty() || !m_WorkList2.empty())
    {
        // In select mode 2 the queue walk has already settled the section and its name stands in
        // the message; in the other modes the rotation decides now.
        m_pJobTarget = m_nJobSelectMode == 2
                           ? FindIOSectionByName(TextParam(m, "m_strIOSecitionName"), 0)
                           : NextFreeOutputSection();
        if (m_pJobTarget == nullptr)
        {
            SetCraneMode(0);
            return 0;
        }
        // The fork reach is a distance without a side: a section at local x -1.5 gives 1.5.
        m_dForkReach = std::fabs(m_pJobTarget->GetLocalX());
    }
    ReadCraneTarget(m);
    // Automatic location searches for a cell itself, after the message's cell has been read.
    if (m_nAutoLocation == 1)
        FindPalletCell(&m_nJobBank, &m_nJobBay, &m_nJobLevel);
    if (!TakeRetrievalPallet(m))
        return 0;
    // Follows TakeRetrievalPallet, which can replace a 0-0-0 cell with that of the pallet it
    // found.
    SetCellTargets(m_nJobBay, m_nJobLevel);
    m_nCraneMode = 13;
    // Marked only after the last refusal, so a job that is not made leaves no section pending.
    if (auto* pSection = dynamic_cast<CGLIOSection2*>(m_pJobTarget))
        pSection->SetRetrievalPending(1);
    return 1;
}

int CGLCrane::TakeRetrievalPallet(const CMessage& m)
{
    if (IsOutsideRack(m_nJobBank, m_nJobBay, m_nJobLevel))
        return Refuse(m_strName + kCraneError + kExitAny);
    // A cell of 0-0-0 names no location: the pallet is looked for by bar code if one is given,
    // else a retrieval pallet is chosen, and its cell becomes the job cell.
    if (m_nJobBank == 0 && m_nJobBay == 0 && m_nJobLevel == 0)
    {
        const std::string& strCode = TextParam(m, "m_strBarcode");
        CGLElement* p = nullptr;
        if (IsGivenBarCode(strCode))
        {
            p = FindRackPalletByBarCode(strCode);
            if (p == nullptr)
                return Refuse(m_strName + kNoPallet + "-barcode-" + strCode + kExitAny);
        }
        else if ((p = FindAnyRetrievalPallet()) == nullptr)
            return Refuse(m_strName + kNoPallet + kExitAny);
        m_nJobBank = p->m_nBank;
        m_nJobBay = p->m_nBay;
        m_nJobLevel = p->m_nLevel;
    }
    m_strJobPalletName = TextParam(m, "m_strPalletName");
    // A given pallet name decides which pallet is taken; without one the job cell does.
    m_pJobPallet = IsGivenText(m_strJobPalletName)
                       ? FindRackPalletByName(m_strJobPalletName)
                       : FindRackPallet(m_nJobBank, m_nJobBay, m_nJobLevel, 0);
    if (m_pJobPallet == nullptr)
        return Refuse(m_strName + kNoPallet + kExitAny);
    if (const std::string& str = TextParam(m, "m_strDestination"); IsGivenText(str))
        m_pJobPallet->SetDestination(str);
    return 1;
}

int CGLCrane::MakeRetrievalWithReturnJob(CMessage* pMessage)
{
    CMessage& m = *pMessage;
    ReadCraneTarget(m);
    if (IsOutsideRack(m_nJobBank, m_nJobBay, m_nJobLevel))
        return Refuse(m_strName + kCraneError + "at GET_ELEMENT_FROM_RACK_TO_IOSECTION");
    // Unlike TakeRetrievalPallet, this does not search by bar code or choose a pallet: the message
    // must name the cell.
    m_pJobPallet = FindRackPallet(m_nJobBank, m_nJobBay, m_nJobLevel, 0);
    if (m_pJobPallet == nullptr)
        return Refuse(m_strName + kNoPallet + "at GET_ELEMENT_FROM_RACK_FOR_EXIT1");
    CGLElement* p = m_pJobPallet;
    if (const std::string& str = TextParam(m, "m_strDestination"); IsGivenText(str))
        p->SetDestination(str);
    if (const std::string& str = TextParam(m, "m_strBarcode"); !str.empty())
        p->SetBarCode(str);
    if (const std::string& str = TextParam(m, "m_strGroup"); !str.empty())
        p->SetLoadText2(str);
    // Applied after m_strDestination, so this destination wins when the message carries both.
    if (const std::string& str = TextParam(m, "m_strPalletDestination"); !str.empty())
        p->SetDestination(str);
    if (const std::string& str = TextParam(m, "m_strShiwakeCode"); !str.empty())
        p->SetShiwakeCode(str);
    ApplyBatchAttributes(p, m);
    const std::string& strSection = TextParam(m, "m_strIOSecitionName");
    // An empty name goes straight to the rotation. A given name, CMD:ROUND_ROBIN included, goes
    // through FindJobIOSection.
    m_pJobTarget = strSection.empty()
                       ? ChooseOutputSection(m_nOutputNo, m_nCraneMode, m_nNextOutputNo)
                       : FindJobIOSection(strSection, pMessage);
    if (m_pJobTarget == nullptr)
        return 0;
    m_dForkReach = std::fabs(m_pJobTarget->GetLocalX());
    SetCellTargets(m_nJobBay, m_nJobLevel);
    m_nCraneMode = 13;
    if (auto* pSection = dynamic_cast<CGLIOSection2*>(m_pJobTarget))
        pSection->SetRetrievalPending(1);
    return 1;
}

void CGLCrane::ApplyBatchAttributes(CGLElement* pPallet, const CMessage& message)
{
    auto* pWork = dynamic_cast<CBASEWork*>(pPallet);
    if (pWork == nullptr)
        return;
    // Zero counts as not given and leaves the pallet's purpose alone.
    if (const int nPurpose = message.GetIntParam("m_nPurpose"); nPurpose != 0)
    {
        pWork->m_nPurpose = nPurpose;
        // One of these bits is enough: purpose 6 (2 + 4) also sets the sequence ID, purpose 1 does
        // not.
        if ((nPurpose & (2 | 4 | 8)) != 0)
            pWork->SetSeqID(TextParam(message, "SeqID"));
    }
    // Batch ID and branch code are passed on even when the message lacks them, then as empty
    // texts.
    pWork->SetBatchID(TextParam(message, "BatchID"));
    pWork->SetBranchCode(TextParam(message, "m_strBunkiCode"));
    if (const int n = message.GetIntParam("m_nDepalltizeCount"); n != 0)
        pWork->SetDepalletizeCount(n);
    if (message.GetBoolParam("bBatchLast"))
        pWork->SetLoadMark1(1); // the last load of its batch
}

// The first section of that name wins. With bIncludeUnpowered 0 a section that is switched off
// counts as not found.
CGLElement* CGLCrane::FindIOSectionByName(const std::string& strName, int bIncludeUnpowered)
{
    for (CGLElement* p : m_IOSectionList)
        if (p->m_strName == strName && (bIncludeUnpowered || p->m_bPower))
            return p;
    return nullptr;
}

CGLElement* CGLCrane::FindJobIOSection(const std::string& strName, CMessage* pMessage)
{
    if (!strName.empty() && strName != "CMD:ROUND_ROBIN")
        return FindIOSectionByName(strName, 0);
    std::string strChosen;
    // An empty name or CMD:ROUND_ROBIN asks the rotation. A successful choice also sets the crane
    // mode to 13, which TryQueuedJob puts back if the message does not start.
    if (TakeOutputSectionName(strChosen))
    {
        // The choice is written into the message so that later lookups by name reach the same
        // section. strName can refer to this very parameter, so it must not be read after this
        // line.
        if (pMessage != nullptr)
            pMessage->SetStringParam("m_strIOSecitionName", strChosen);
        return FindIOSectionByName(strChosen, 0);
    }
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p); pSection && p->m_bPower)
            pSection->StartDirectionTimer();
    return nullptr;
}

// Gives the upper bound of the output rotation: the two direct output sections, up to 20 links and
// the listed sections of direction 1, powered or not. One direct section, three links and two
// listed sections make 6.
int CGLCrane::CountOutputPoints()
{
    int n = (m_pOutputSection1 != nullptr) + (m_pOutputSection2 != nullptr);
    for (int nRow = 0; nRow < 2; ++nRow)
        for (int i = 0; i < 10; ++i)
            n += m_OutputLinks[nRow][i] != nullptr;
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection && pSection->GetDirection() == 1)
            ++n;
    return n;
}

CGLElement* CGLCrane::ChooseOutputSection(int& nOut, int& nState, int& nCursor)
{
    const int nCount = CountOutputPoints();
    // The cursor counts from 1 and steps before the search, so it has moved even when the call
    // finds nothing.
    if (++nCursor > nCount)
        nCursor = 1;
    if (std::none_of(m_IOSectionList.begin(), m_IOSectionList.end(), HoldsNoLoad))
        return nullptr;
    int i = 0;
    for (CGLElement* p : m_IOSectionList)
    {
        auto* pSection = dynamic_cast<CGLIOSection2*>(p);
        if (pSection == nullptr || !p->m_bPower || pSection->GetDirection() != 1)
            continue;
        // i numbers the powered output sections from 1. With three of them and the cursor at 2,
        // the first is passed over and the second is tested.
        if (++i != nCursor)
            continue;
        const int nMode = pSection->GetMode();
        // The cursor is not stepped here, and i only grows, so no later section can match and the
        // call ends without a choice.
        if (nMode != 1 && nMode != 2)
            continue;
        if (HoldsNoLoad(p))
        {
            // The reported number counts from 0, the cursor from 1: the second section gives 1.
            nOut = i - 1;
            nState = 13;
            return p;
        }
        // A loaded section hands the turn to the next one in the same pass. After the last point
        // the cursor becomes 0, so the next call begins at 1.
        if (++nCursor > nCount)
            nCursor = 0;
    }
    nOut = 0;
    return nullptr;
}

bool CGLCrane::TakeOutputSectionName(std::string& strName)
{
    CGLElement* p = ChooseOutputSection(m_nOutputNo, m_nCraneMode, m_nNextOutputNo);
    if (p == nullptr)
        return false;
    strName = p->m_strName;
    // Steps the cursor back, so the next choice tries the section just given first and moves on
    // only if it is loaded. With three points, a choice of number 1 leaves 0, which becomes 3; the
    // next call steps to 4 and wraps to 1.
    if (--m_nNextOutputNo < 1)
        m_nNextOutputNo = CountOutputPoints();
    return HoldsNoLoad(p);
}

// The next section of a walk begun with SaveIndex. The cursor stays on the section after the
// one taken, also when that is the section the walk began at (where the cursor's own step
// leaves it on the last section taken).
CGLElement* CGLCrane::TakeInTurn(CRoundRobinList& cursor, int& i)
{
    const int nSaved = cursor.GetSavedIndex();
    CObject* p = cursor.GetNextAt(i);
    // An index of -1 means the walk has come full circle. Begun at 1 among three sections, it
    // takes 1, 2 and 0, and the cursor then returns to 1, the one after 0.
    if (i == -1)
        cursor.SetIndex(nSaved);
    // The cast is unchecked: the cursor's list must hold nothing but CGLElement objects.
    return static_cast<CGLElement*>(p);
}

CGLElement* CGLCrane::NextFreeOutputSection()
{
    const int n = static_cast<int>(m_IOSectionList.size());
    if (n == 0)
        return nullptr;
    // The cursor has to match the current section list before the walk saves its starting index.
    SyncCursor(m_OutputCursor, m_OutputView, m_IOSectionList);
    int i = m_OutputCursor.SaveIndex();
    for (int k = 0; k < n; ++k)
    {
        CGLElement* p = TakeInTurn(m_OutputCursor, i);
        // Only an output section takes a retrieval: one facing the rack would send the
        // pallet straight back to be stored.
        auto* pSection = dynamic_cast<CGLIOSection2*>(p);
        // On a match the cursor already stands on the following section, so the next call goes on
        // from there; without one the walk tests each section once.
        if (pSection != nullptr && pSection->GetDirection() == 1 && p->m_bPower &&
            (pSection->GetMode() == 1 || pSection->GetMode() == 2) && HoldsNoLoad(p))
            return p;
    }
    return nullptr;
}

// Looks at the mode only: a section that is switched off, loaded or facing the rack still counts.
bool CGLCrane::HasServingIOSection()
{
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && (pSection->GetMode() == 1 || pSection->GetMode() == 2))
            return true;
    return false;
}

// A non-zero bMark both passes over reserved pallets and reserves the one returned; with 0 a
// reserved pallet can be returned too.
CGLElement* CGLCrane::FindAnyPallet(int bMark)
{
    return DrawRackPallet(bMark != 0, bMark != 0);
}

CGLElement* CGLCrane::DrawRackPallet(bool bSkipReserved, bool bMark)
{
    auto counts = [bSkipReserved](const CGLElement* p)
    { return !bSkipReserved || (p->GetFlagWord(0) & CRANE_PALLET_RESERVED) == 0; };
    const auto n1 = std::count_if(m_WorkList.begin(), m_WorkList.end(), counts);
    const auto n2 = std::count_if(m_WorkList2.begin(), m_WorkList2.end(), counts);
    if (n1 == 0 && n2 == 0)
        return nullptr;
    // The list with more eligible pallets is drawn from, m_WorkList on a tie. The larger count
    // therefore belongs to the chosen list and is not zero, which the remainder below needs.
    const CElementList& list = n2 > n1 ? m_WorkList2 : m_WorkList;
    auto nPick = qrand::Next() % std::max(n1, n2);
    for (CGLElement* p : list)
        if (counts(p) && nPick-- == 0)
        {
            if (bMark)
                p->SetFlagWord(0, p->GetFlagWord(0) | CRANE_PALLET_RESERVED);
            return p;
        }
    return nullptr;
}

CGLElement* CGLCrane::FindRackPalletByName(const std::string& strName)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p->m_strName == strName)
                return p;
    return nullptr;
}

// pPallet is to be used only after a true result: the early exits leave it as it was, and a failed
// search sets it to null.
bool CGLCrane::PickRetrievalPallet(CGLElement*& pPallet)
{
    if ((m_WorkList.empty() && m_WorkList2.empty()) || !HasServingIOSection())
        return false;
    if (m_nAutoLocation == 0)
        pPallet = FindAnyPallet(1);
    else if (m_nAutoLocation == 1)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        pPallet = FindPalletCell(&nBank, &nBay, &nLevel) ? FindRackPallet(nBank, nBay, nLevel, 1)
                                                         : nullptr;
    }
    else
        return false;
    return pPallet != nullptr;
}

// Returns a reference, not a copy: to the parameter's own text, good only while that parameter
// lives unchanged, or to a shared empty text when the message lacks it.
const std::string& CGLCrane::TextParam(const CMessage& message, std::string_view strName)
{
    static const std::string kNoText;
    const CMessageParam* p = message.FindParam(strName);
    return p != nullptr ? p->GetString() : kNoText;
}
