// The two-carriage crane's model: construction, run reset, deletion, its archive record, the four
// rack banks with their cells and searches, and its named values.
#include "devices/cranes/GLMultiCrane.h"

#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/EditLocation.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FieldTable.h"
#include "elements/MessageValues.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLMultiCrane, CGLCrane, VERSIONABLE_SCHEMA | 1)

void RegisterMultiCraneClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLMultiCrane>();
}

namespace
{
// Versions of the two-carriage crane's record: each added what its line says.
enum : int
{
    MULTI_V1 = 1,              // carriage 1's fork bank and action state, two further words
    MULTI_V2_CARRIAGE2 = 2,    // + carriage 2's fork bank, job target and mode
    MULTI_V3_DOUBLE_RACK = 3,  // + double-deep racks
    MULTI_V4_BANKS_3_4 = 4,    // + pallets of banks 3 and 4, carriage 2's job pallet
    MULTI_V5_PAIRING = 5,      // + pairing mode, platform count, carriage 2's fork and arrival;
                               //   a word before them (5 only)
    MULTI_V6_RESERVE_TIME = 6, // + reserve time, carriage 2's fork state
    MULTI_V7_PAIR_WAIT = 7,    // + pair wait time
    MULTI_V8_QUEUES = 8,       // + pair timer and the five message lists; first further word gone
    MULTI_V10_WORD_GONE = 10,  // second further word gone
    MULTI_V11_RETRIEVAL_FIRST = 11, // + retrieval first
    MULTI_V12_FORK2 = 12,           // + carriage 2's fork side and extension
    MULTI_V13_TARGETS = 13,         // + target and job cells of both carriages, pair flags
    MULTI_VERSION = MULTI_V13_TARGETS,
};
// The runs of plain fields of the record, in wire order.
enum : int
{
    MULTI_RUN_ACTION,
    MULTI_RUN_FORK_BANK2,
    MULTI_RUN_MODE2,
    MULTI_RUN_PAIRING,
    MULTI_RUN_TARGETS,
};

void PalletList(CArchive& ar, CElementList& list)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(list);
        return;
    }
    CElementList read;
    ar.ReadObjectList(read);
    // The crane record's rebuild, read first, may have moved pallets of this bank here from the
    // list of another: they stay, after the ones this list holds.
    CElementList moved;
    moved.swap(list);
    for (CElementList* pFrom : {&read, &moved})
        for (CGLElement* p : *pFrom)
            if (p != nullptr && !ListContains(list, p))
                list.push_back(p);
}

constexpr int kEscapeCells[4][3] = {{1, 1, 1}, {1, 2, 1}, {3, 1, 1}, {3, 2, 1}};
// The bank loop of a double-deep search: deep cells first.
constexpr int kBankOrder[4] = {3, 4, 1, 2};
} // namespace

// The crane's own fields of its record, each listed once: the record version it came with, its
// run and its place there. None is a property, a type default or a peer's value of its own: the
// base crane's rows serve those.
namespace MultiCraneFields
{
using M = CGLMultiCrane;
constexpr SFieldRow<M> kRows[] = {
    {MULTI_V1, {MULTI_RUN_ACTION, 0, &M::m_nForkBank}},
    {MULTI_V1, {MULTI_RUN_ACTION, 1, &M::m_bEscapeOut}},
    {MULTI_V1, {MULTI_RUN_ACTION, 2, &M::m_bActionDone}},
    {MULTI_V1, {MULTI_RUN_ACTION, 3, &M::m_nCurrentAction}},
    {MULTI_V1, {MULTI_RUN_ACTION, 4, &M::m_bTravelStarted}},
    {MULTI_V2_CARRIAGE2, {MULTI_RUN_FORK_BANK2, 0, &M::m_nForkBank2}},
    {MULTI_V2_CARRIAGE2, {MULTI_RUN_MODE2, 0, &M::m_nCraneMode2}},
    {MULTI_V3_DOUBLE_RACK, {MULTI_RUN_MODE2, 1, &M::m_bDoubleRack}},
    {MULTI_V5_PAIRING, {MULTI_RUN_PAIRING, 0, &M::m_bPairingMode}},
    {MULTI_V5_PAIRING, {MULTI_RUN_PAIRING, 1, &M::m_nPlatformLengthWord}},
    {MULTI_V5_PAIRING, {MULTI_RUN_PAIRING, 2, &M::m_fForkPosition2}},
    {MULTI_V5_PAIRING, {MULTI_RUN_PAIRING, 3, &M::m_bTravelArrived2}},
    {MULTI_V5_PAIRING, {MULTI_RUN_PAIRING, 4, &M::m_bLiftArrived2}},
    {MULTI_V5_PAIRING, {MULTI_RUN_PAIRING, 5, &M::m_fForkLift2}},
    {MULTI_V6_RESERVE_TIME, {MULTI_RUN_PAIRING, 6, &M::m_fReserveTime}},
    {MULTI_V6_RESERVE_TIME, {MULTI_RUN_PAIRING, 7, &M::m_nForkState2}},
    {MULTI_V7_PAIR_WAIT, {MULTI_RUN_PAIRING, 8, &M::m_fPairWaitTime}},
    {MULTI_V11_RETRIEVAL_FIRST, {MULTI_RUN_TARGETS, 0, &M::m_bRetrievalFirst}},
    {MULTI_V12_FORK2, {MULTI_RUN_TARGETS, 1, &M::m_nForkSide2}},
    {MULTI_V12_FORK2, {MULTI_RUN_TARGETS, 2, &M::m_bForkExtended2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 3, &M::m_nTargetBank}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 4, &M::m_nTargetBay}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 5, &M::m_nTargetLevel}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 6, &M::m_nTargetBank2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 7, &M::m_nTargetBay2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 8, &M::m_nTargetLevel2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 9, &M::m_nJobBank2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 10, &M::m_nJobBay2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 11, &M::m_nJobLevel2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 12, &M::m_nJobMessageType2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 13, &M::m_fTravelTarget2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 14, &M::m_fLiftTarget2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 15, &M::m_strDestinationName2}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 16, &M::m_bPairReady}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 17, &M::m_bPairHasStoring}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 18, &M::m_bPairHasRetrieval}},
    {MULTI_V13_TARGETS, {MULTI_RUN_TARGETS, 19, &M::m_bPairJob}},
};
static_assert(IsSoundFieldTable(kRows));
} // namespace MultiCraneFields

// ---- Life ----

CGLMultiCrane::CGLMultiCrane()
{
    CGLMultiCrane::InitializeElement();
}

void CGLMultiCrane::InitializeElement()
{
    m_nMultiVersion = MULTI_VERSION;
    m_nPlatformLengthWord = 2;
    m_nForkBank = m_bEscapeOut = m_bActionDone = m_nCurrentAction = m_bTravelStarted = 0;
    m_nForkBank2 = 0;
    m_pJobTarget2 = nullptr;
    m_nCraneMode2 = 0;
    m_bEscape1 = m_bEscape2 = 0;
    m_bDoubleRack = 0;
    ClearJob1();
    ClearJob2();
    m_pJobPallet2 = nullptr;
    m_bPairingMode = 0;
    m_fForkLift2 = 0.0f;
    m_nForkState2 = 0;
    m_fForkPosition2 = 0.0f;
    m_bTravelArrived2 = m_bLiftArrived2 = 0;
    m_fReserveTime = 10.0f;
    m_ReserveTimer.SetLimit(10.0);
    m_fPairWaitTime = 30.0f;
    m_PairTimer.SetLimit(30.0);
    m_bPairReady = m_bPairHasStoring = m_bPairHasRetrieval = 0;
    m_bRetrievalFirst = 0;
    m_bMarkEscapeCells = 1;
    m_ActionList.reserve(16);
}

CGLMultiCrane::~CGLMultiCrane()
{
    m_CellPallets.clear();
    for (std::vector<CMessage*>* pList :
         {&m_InstructionQueue, &m_RunQueue, &m_PairCandidates, &m_PairPool, &m_PairQueue})
    {
        for (CMessage* p : *pList)
            delete p;
        pList->clear();
    }
    RemovePalletsOnDeletion();
}

void CGLMultiCrane::RemovePalletsOnDeletion()
{
    // Each list and pointer is emptied as its elements go, so the base crane's destruction
    // finds nothing left to remove a second time.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        // A pallet may be in more than one of them, and in the base crane's lists too: it
        // leaves all of them and goes once.
        CElementList gone = m_RackList3;
        gone.insert(gone.end(), m_RackList4.begin(), m_RackList4.end());
        for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2, &m_pJobPallet, &m_pJobPallet2})
            gone.push_back(std::exchange(*pp, nullptr));
        std::erase(gone, nullptr);
        RemoveDuplicates(gone);
        m_RackList3.clear();
        m_RackList4.clear();
        for (CGLElement* p : gone)
        {
            std::erase(m_WorkList, p);
            std::erase(m_WorkList2, p);
            std::erase(m_IOSectionList, p);
        }
        for (CGLElement* p : gone)
            RemoveFromDocument(p);
    }
    m_RackList3.clear();
    m_RackList4.clear();
    m_pJobPallet2 = nullptr;
    m_pJobTarget = m_pJobTarget2 = nullptr;
    m_pJobEntry = m_pJobEntry2 = nullptr;
}

int CGLMultiCrane::ResetForRun()
{
    TouchPlan();
    ClearJob1();
    m_fForkPosition = m_fForkLift = 0.0f;
    ClearJob2();
    m_fForkPosition2 = m_fForkLift2 = 0.0f;
    // Both forks stand retracted: their next strokes go out (left as a reset in mid-stroke found
    // them, the first stroke of the next run would not go out at all).
    m_bForkExtended = m_bForkExtended2 = 1;
    m_bTravelStarted = m_bActionDone = m_nCurrentAction = m_bTravelDone = 0;
    m_pJobPallet = m_pJobPallet2 = nullptr;
    for (std::uint8_t& f : m_CellFlags)
        f = static_cast<std::uint8_t>(
            f & ~(CRANE_CELL_STORING_RESERVED | CRANE_CELL_RETRIEVAL_RESERVED));
    MarkFreeCellsStale();
    for (std::vector<CMessage*>* pList :
         {&m_ReportList, &m_UpdateList, &m_InstructionQueue, &m_RunQueue, &m_PairCandidates,
          &m_PairPool, &m_PairQueue})
    {
        for (CMessage* p : *pList)
            delete p;
        pList->clear();
    }
    m_ActionList.clear();
    TraceResetJobCell();
    m_bTravelForward = m_bLiftUp = 0;
    m_nOutputNo = 0;
    m_bShowEditBoxes = 0;
    RemoveEditLocationBoxes();
    m_fLiftPosition = m_fTravelPosition = 1.0f;
    m_TravelMotion.m_dPosition = m_TravelMotion.m_dTarget = m_fTravelPosition;
    m_LiftMotion.m_dPosition = m_LiftMotion.m_dTarget = m_fLiftPosition;
    ApplyMotionProfiles();
    m_bPairHasStoring = m_bPairHasRetrieval = m_bPairReady = 0;
    m_PairTimer.Reset();
    m_nJobMessageType = m_nJobMessageType2 = 0;
    m_bEscapeOut = m_bEscape1 = m_bEscape2 = 0;
    ResetPowerOffTimer();
    return CGLElement::ResetForRun();
}

int CGLMultiCrane::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size() + m_WorkList2.size() + m_RackList3.size() +
                            m_RackList4.size());
}

void CGLMultiCrane::DeleteHeldObjects()
{
    // The pallets of the far banks go in the same step as the crane's own; the undo gives them
    // back to their banks and cells.
    for (CElementList* pList : {&m_RackList3, &m_RackList4})
        for (CGLElement* p : CElementList(*pList))
            SelectHeldForDeletion(p);
    CGLCrane::DeleteHeldObjects();
}

namespace
{
// The undo places of the far banks' pallets, after the crane's own kinds.
constexpr int PLACE_RACK3 = CGLCrane::PLACE_IO_SECTION + 1;
constexpr int PLACE_RACK4 = CGLCrane::PLACE_IO_SECTION + 2;
} // namespace

int CGLMultiCrane::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    for (int nBank : {3, 4})
    {
        int n = 0;
        if (pChild != nullptr && IndexOfObject(RackList(nBank), pChild, n))
        {
            return AnswerChildPlace(pKind, pIndex, nBank == 3 ? PLACE_RACK3 : PLACE_RACK4, n);
        }
    }
    return CGLCrane::FindChildPlace(pChild, pKind, pIndex);
}

int CGLMultiCrane::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_RACK3 && nKind != PLACE_RACK4)
        return CGLCrane::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    const int nBank = nKind == PLACE_RACK3 ? 3 : 4;
    InsertObjectAt(RackList(nBank), pChild, nIndex);
    if (CellIndex(nBank, pChild->m_nBay, pChild->m_nLevel) >= 0)
        SetCell(nBank, pChild->m_nBay, pChild->m_nLevel, pChild);
    TouchPlan();
    return 1;
}

namespace
{
// Beside the crane's word of a section that is the first carriage's target (its mode in the
// low byte and a mark of its own): the second carriage's mode in the next byte and this mark.
constexpr int TARGET2_KEPT = 1 << 30, FIRST_TARGET_WORD = 0xFF | (1 << 22);
} // namespace

void CGLMultiCrane::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLCrane::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild == nullptr || pChild != m_pJobTarget2 || m_nCraneMode2 <= 0 ||
        m_nCraneMode2 > 0xFF || (*pWord & ~FIRST_TARGET_WORD) != 0)
        return;
    *pWord |= TARGET2_KEPT | (m_nCraneMode2 << 8);
}

void CGLMultiCrane::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLCrane::RestoreChildPlaceState(pChild, nWord, fReal);
    // A second carriage that has ended that job since (or taken another) keeps what it does.
    if ((nWord & TARGET2_KEPT) != 0 && pChild != nullptr && m_pJobTarget2 == nullptr &&
        m_nCraneMode2 == ((nWord >> 8) & 0xFF))
        m_pJobTarget2 = pChild;
}

void CGLMultiCrane::OnElementDeleted(CGLElement* pGone)
{
    TouchPlan();
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject2)
    {
        if (m_pJobPallet == pGone)
            m_pJobPallet = nullptr;
        ClearJob1();
        return;
    }
    if (pGone == m_pHeldObject1)
    {
        if (m_pJobPallet2 == pGone)
            m_pJobPallet2 = nullptr;
        ClearJob2();
        return;
    }
    if (pGone == m_pJobPallet2)
    {
        m_pJobPallet2 = nullptr;
        if (m_pHeldObject1 == nullptr)
            ClearJob2();
    }
    if (pGone == m_pJobPallet)
    {
        m_pJobPallet = nullptr;
        if (m_pHeldObject2 == nullptr)
            ClearJob1();
    }
    for (int nBank : {3, 4})
        if (ListErase(RackList(nBank), pGone))
            for (std::size_t n = 0; n < m_CellPallets.size(); ++n)
                if (m_CellPallets[n] == pGone)
                {
                    m_CellPallets[n] = nullptr;
                    UpdateFreeCell(static_cast<int>(n));
                }
    // The step ends the storing job that waits there (no load can come from it any more).
    if (pGone == m_pJobEntry2 && m_nCraneMode2 == 5)
        m_bJobEntryGone2 = 1;
    for (CGLElement** pp : {&m_pJobTarget2, &m_pJobEntry2})
        if (*pp == pGone)
            *pp = nullptr;
    CGLCrane::OnElementDeleted(pGone);
}

void CGLMultiCrane::ShowContextMenu()
{
    // Without its own menu the two-carriage crane shows the stacker crane's.
    if (!TrackElementMenu(0, 138, this))
        CGLCrane::ShowContextMenu();
}

void CGLMultiCrane::TraceCell(const std::string& strText, int nKind, int nCode)
{
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        pDoc->TraceText(nKind, nCode, m_strName, strText);
}

void CGLMultiCrane::TraceCellAt(const CGLElement* pPallet, int nBank, int nBay, int nLevel,
                                int nKind, int nCode)
{
    // Stores and picks run in the step: the text is built only while a trace is written.
    if (m_pDocument == nullptr || !m_pDocument->IsTraceListening())
        return;
    char sz[48];
    std::snprintf(sz, sizeof sz, "%02d-%02d-%02d.", nBank, nBay, nLevel);
    TraceCell((pPallet != nullptr ? pPallet->m_strName : std::string("Not Element")) +
                  ",Location " + sz,
              nKind, nCode);
}

// ---- Archive ----

void CGLMultiCrane::Serialize(CArchive& ar)
{
    TouchPlan();
    const CRecordPass pass(*this, !ar.IsStoring());
    CGLCrane::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(MULTI_VERSION, "CGLMultiCrane");
    if (nVer < MULTI_V1)
        ThrowDamagedRecord("CGLMultiCrane", "version " + std::to_string(nVer));
    m_nMultiVersion = MULTI_VERSION;
    const auto run = [&](int nRun)
    { SerializeFieldRun(ar, nVer, *this, MultiCraneFields::kRows, nRun); };

    run(MULTI_RUN_ACTION);
    ar.Dropped<std::int32_t>(nVer, MULTI_V8_QUEUES);
    ar.Dropped<std::int32_t>(nVer, MULTI_V10_WORD_GONE);
    run(MULTI_RUN_FORK_BANK2);
    ar.Field(nVer, MULTI_V2_CARRIAGE2, m_pJobTarget2);
    run(MULTI_RUN_MODE2);
    if (nVer >= MULTI_V4_BANKS_3_4)
    {
        PalletList(ar, m_RackList3);
        PalletList(ar, m_RackList4);
    }
    ar.Field(nVer, MULTI_V4_BANKS_3_4, m_pJobPallet2);
    ar.Dropped<std::int32_t>(nVer, MULTI_V5_PAIRING, MULTI_V6_RESERVE_TIME);
    run(MULTI_RUN_PAIRING);
    if (nVer >= MULTI_V8_QUEUES)
    {
        m_PairTimer.Serialize(ar);
        for (std::vector<CMessage*>* pList :
             {&m_InstructionQueue, &m_RunQueue, &m_PairCandidates, &m_PairQueue, &m_PairPool})
            SerializeMessageList(ar, *pList, MAX_LIST, "CGLMultiCrane");
    }
    run(MULTI_RUN_TARGETS);
    // Rebuilt on reading only: a rebuild may drop misplaced pallets, which a write must not do.
    if (!bStoring)
    {
        // A state the step cannot resume from is damage, not a crane to run. The platform
        // count is not one: only the drawing reads it, and any value but 2 draws one platform.
        if (m_nForkState2 < 0 || m_nForkState2 > 10 || m_nCraneMode2 < 0 || m_nCraneMode2 > 20)
            ThrowDamagedRecord("CGLMultiCrane", "carriage 2 state");
        if (m_bDoubleRack != 0 && m_nBankCount != 4)
            m_nBankCount = 4;
        if (m_CellFlags.size() !=
            static_cast<std::size_t>(m_nBankCount) * m_nBayCount * m_nLevelCount)
            RestoreDisabledCells();
        RebuildCells();
    }
    // A timer record kept by the format, then the action list.
    CTimer kept;
    kept.Serialize(ar);
    if (bStoring)
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_ActionList.size()));
        for (int n : m_ActionList)
        {
            CMessage m;
            m.SetIntParam("m_nAction", n);
            ar.WriteTransientObject(m);
        }
    }
    else
    {
        ReadMessageValues(ar, m_ActionList, MAX_ACTIONS, "CGLMultiCrane", "m_nAction");
        if (m_bDoubleRack == 1 && m_bMarkEscapeCells != 0)
            MarkEscapeCells();
    }
}

// ---- Banks and cells ----

// Only the bank count follows the switch: the whole dimension check would also give the crane the
// height of its level table in place of the one the user set.
void CGLMultiCrane::SetDoubleRack(int b)
{
    TouchPlan();
    m_bDoubleRack = b != 0 ? 1 : 0;
    m_nBankCount = m_bDoubleRack ? 4 : 2;
    RestoreDisabledCells();
    RebuildCells();
    if (m_bDoubleRack && m_bMarkEscapeCells)
        MarkEscapeCells();
}

void CGLMultiCrane::ValidateDimensions()
{
    TouchPlan();
    if (!m_LevelPositions.empty())
        m_fCraneHeight = m_LevelPositions.back();
    m_nBankCount = m_bDoubleRack ? 4 : 2;
    m_nBayCount = std::max(m_nBayCount, 1);
    m_nLevelCount = std::max(m_nLevelCount, 1);
    ApplyMotionProfiles();
}

CElementList& CGLMultiCrane::RackList(int nBank)
{
    switch (nBank)
    {
    case 2:
        return m_WorkList2;
    case 3:
        return m_RackList3;
    case 4:
        return m_RackList4;
    default:
        return m_WorkList;
    }
}

const CElementList& CGLMultiCrane::RackList(int nBank) const
{
    // The other form only picks the list: it changes nothing.
    return const_cast<CGLMultiCrane*>(this)->RackList(nBank);
}

bool CGLMultiCrane::AddRackPalletN(CGLElement* pPallet, int nBank)
{
    TouchPlan();
    if (pPallet == nullptr || nBank < 1 || nBank > 4)
        return false;
    CElementList& list = RackList(nBank);
    if (ListContains(list, pPallet) || !ValidateRackLocation(pPallet))
        return false;
    // The location check may move the pallet to a cell of another bank: it goes into that
    // bank's list, so that each list holds the pallets of its own bank only.
    if (pPallet->m_nBank != nBank)
        return AddRackPalletN(pPallet, pPallet->m_nBank);
    list.push_back(pPallet);
    // The trace names the pallet stored, not the cell's old content: the cell takes it next.
    TraceCellAt(pPallet, pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel, 3, 31);
    PlacePalletInCell(pPallet);
    return true;
}

bool CGLMultiCrane::AddRackPallet3(CGLElement* pPallet)
{
    return AddRackPalletN(pPallet, 3);
}

bool CGLMultiCrane::AddRackPallet4(CGLElement* pPallet)
{
    return AddRackPalletN(pPallet, 4);
}

bool CGLMultiCrane::AddRackPallet(CGLElement* pPallet, int nBank, int nBay, int nLevel)
{
    TouchPlan();
    if (pPallet == nullptr)
        return false;
    if (!m_bDoubleRack)
        return CGLCrane::AddRackPallet(pPallet, nBank, nBay, nLevel);
    const int r = nBank + 1 - m_nBankOffset;
    if (r < 1 || r > 4)
        return false;
    pPallet->m_nBank = r;
    pPallet->m_nBay = nBay;
    pPallet->m_nLevel = nLevel;
    return AddRackPalletN(pPallet, r);
}

CGLElement* CGLMultiCrane::TakePalletOut(int nBank, int nBay, int nLevel)
{
    TouchPlan();
    // Only a cell past the end of a table not yet sized to the counts is passed over in
    // silence; a location outside the rack is an empty cell and traced as one.
    const bool bInRack = nBank >= 1 && nBay >= 1 && nLevel >= 1 && nBank <= m_nBankCount &&
                         nBay <= m_nBayCount && nLevel <= m_nLevelCount;
    if (bInRack && CellIndex(nBank, nBay, nLevel) < 0)
        return nullptr;
    CGLElement* p = nBank >= 1 && nBank <= 4 ? FindRackPallet4(nBank, nBay, nLevel, 0) : nullptr;
    if (p == nullptr || !ListErase(RackList(nBank), p))
    {
        TraceCellAt(GetCell(nBank, nBay, nLevel), nBank, nBay, nLevel, 3, 30);
        return nullptr;
    }
    ClearCell(nBank, nBay, nLevel);
    SetRetrievalReserved(nBank, nBay, nLevel, 0);
    // The pallet taken is named, though its cell is already clear.
    TraceCellAt(p, nBank, nBay, nLevel, 3, 30);
    return p;
}

void CGLMultiCrane::RebuildCells()
{
    TouchPlan();
    const long long nCells = static_cast<long long>(std::max(m_nLevelCount, 0)) *
                             std::max(m_nBankCount, 0) * std::max(m_nBayCount, 0);
    m_CellPallets.assign(nCells <= MAX_CELLS ? static_cast<std::size_t>(nCells) : 0, nullptr);
    MarkFreeCellsStale();
    const std::size_t nPerBank =
        m_nBankCount > 0 ? m_CellPallets.size() / static_cast<std::size_t>(m_nBankCount) : 0;
    // A pallet that leaves the rack: one outside it is refused with the location check's trace.
    auto drop = [this](CGLElement* p)
    {
        if (IsOutsideRack(p->m_nBank, p->m_nBay, p->m_nLevel) && m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextNotAddElement(p->m_strName), 1, 2, this);
        p->SetLock(0);
        // While a model is read the archive may still refer to the pallet: it leaves the
        // document after the read.
        if (m_bReadingRecord && m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(p);
        else if (!m_bReadingRecord)
            RemoveFromDocument(p);
    };
    CElementList otherBank; // listed under another bank than the one its location names
    for (int nBank = 1; nBank <= 4; ++nBank)
    {
        CElementList& list = RackList(nBank);
        // Room for a full bank: a pallet stored during the run never grows a list.
        list.reserve(nPerBank);
        for (std::size_t i = 0; i < list.size();)
        {
            CGLElement* p = list[i];
            // A pallet keeps the cell it names: the storing check would refuse one left in an
            // escape or closed cell while a carriage works and drop it from the model.
            if (p->m_nBank == nBank && CellIndex(nBank, p->m_nBay, p->m_nLevel) >= 0 &&
                GetCell(nBank, p->m_nBay, p->m_nLevel) == nullptr)
            {
                SetCell(nBank, p->m_nBay, p->m_nLevel, p);
                ++i;
                continue;
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // A model may list a pallet under another bank of the rack (cranes kept a pallet in
            // the list it was added to, wherever the storing search put it): it joins the bank
            // its location names once every list is read, instead of leaving the model.
            if (p->m_nBank != nBank && p->m_nBank >= 1 && p->m_nBank <= 4 &&
                CellIndex(p->m_nBank, p->m_nBay, p->m_nLevel) >= 0)
                otherBank.push_back(p);
            else
                drop(p); // or for a cell another pallet already holds
        }
    }
    for (CGLElement* p : otherBank)
    {
        if (GetCell(p->m_nBank, p->m_nBay, p->m_nLevel) != nullptr ||
            ListContains(RackList(p->m_nBank), p))
        {
            drop(p);
            continue;
        }
        SetCell(p->m_nBank, p->m_nBay, p->m_nLevel, p);
        RackList(p->m_nBank).push_back(p);
    }
    m_bShowEditBoxes = 0;
    RemoveEditLocationBoxes();
}

bool CGLMultiCrane::TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel,
                             int nWant, int bSkipReserved) const
{
    const int f = GetCellFlags(nBank, nBay, nLevel);
    if (f < 0 || (f & CRANE_CELL_ESCAPE) != 0)
        return false;
    return CGLCrane::TestCell(nBank, nBay, nLevel, pBank, pBay, pLevel, nWant, bSkipReserved);
}

bool CGLMultiCrane::IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const
{
    const int f = GetCellFlags(nBank, nBay, nLevel);
    return f >= 0 && (f & (CRANE_CELL_DISABLED | CRANE_CELL_ESCAPE)) == 0 &&
           GetCell(nBank, nBay, nLevel) == nullptr;
}

bool CGLMultiCrane::TakesNamedCell(const CGLElement* pPallet, int nBank, int nBay, int nLevel) const
{
    bool bFits = false;
    if (m_nCraneMode == 0 && m_nCraneMode2 == 0)
        bFits = true;
    else if ((m_nCraneMode == 0 && m_nCraneMode2 == 15) || m_nCraneMode == 15)
        bFits = GetCell(nBank, nBay, nLevel) == nullptr;
    else
    {
        const int f = GetCellFlags(nBank, nBay, nLevel);
        bFits = f >= 0 && (f & (CRANE_CELL_DISABLED | CRANE_CELL_ESCAPE)) == 0 &&
                GetCell(nBank, nBay, nLevel) == nullptr;
    }
    // An idle crane takes a pallet put into a cell only where nothing stands already.
    return bFits &&
           (GetCell(nBank, nBay, nLevel) == nullptr || GetCell(nBank, nBay, nLevel) == pPallet);
}

CGLElement* CGLMultiCrane::FindRackPallet4(int nBank, int nBay, int nLevel, int bReserve)
{
    for (int b = 1; b <= 4; ++b)
        for (CGLElement* p : RackList(b))
            if (p->m_nBank == nBank && p->m_nBay == nBay && p->m_nLevel == nLevel)
                return TakeFoundPallet(p, bReserve);
    return nullptr;
}

CGLElement* CGLMultiCrane::FindRackPalletByBarCode(const std::string& strCode) const
{
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2, &m_RackList3, &m_RackList4})
        for (CGLElement* p : *pList)
            if (p->m_strBarCode == strCode)
                return p;
    return nullptr;
}

CGLElement* CGLMultiCrane::FindRackPalletByName(const std::string& strName)
{
    for (int b = 1; b <= 4; ++b)
        for (CGLElement* p : RackList(b))
            if (p->m_strName == strName)
                return p;
    return nullptr;
}

void CGLMultiCrane::ClearRack()
{
    TouchPlan();
    CElementRegistryServices* pRegistry = RegistryOf(this);
    if (pRegistry != nullptr)
        pRegistry->BeginUndoGroup();
    // Each removal is recorded while the pallet is still listed in its bank: the undo then gives
    // it back into that bank and its cell (recorded unlisted, it came back outside the rack).
    for (int b = 1; b <= 4; ++b)
    {
        const CElementList list = RackList(b);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            ClearRackPallet(pRegistry, *it);
        RackList(b).clear();
    }
    if (pRegistry != nullptr)
        pRegistry->CommitUndoGroup();
}

void CGLMultiCrane::ListGroupLocations(const std::string& strGroup, std::vector<std::string>& list)
{
    CGLCrane::ListGroupLocations(strGroup, list);
    char sz[48];
    for (CElementList* pList : {&m_RackList3, &m_RackList4})
        for (CGLElement* p : *pList)
            if (p->GetLoadText2() == strGroup)
            {
                std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", p->m_nBank, p->m_nBay, p->m_nLevel);
                list.emplace_back(sz);
            }
}

void CGLMultiCrane::CollectDisabledCells()
{
    // Escape cells are kept as disabled ones: the bit comes back when a model is loaded.
    const std::vector<std::uint8_t> kept = m_CellFlags;
    for (std::uint8_t& f : m_CellFlags)
        if (f & CRANE_CELL_ESCAPE)
            f |= CRANE_CELL_DISABLED;
    CGLCrane::CollectDisabledCells();
    m_CellFlags = kept;
}

void CGLMultiCrane::SetEscapeMark(int nBank, int nBay, int nLevel, int bOn)
{
    TouchPlan();
    const int n = CellIndex(nBank, nBay, nLevel);
    if (n < 0 || static_cast<std::size_t>(n) >= m_CellFlags.size())
        return;
    std::uint8_t& f = m_CellFlags[static_cast<std::size_t>(n)];
    f = static_cast<std::uint8_t>(bOn ? f | CRANE_CELL_ESCAPE : f & ~CRANE_CELL_ESCAPE);
    UpdateFreeCell(n);
}

void CGLMultiCrane::MarkEscapeCells()
{
    for (const auto& c : kEscapeCells)
        SetEscapeMark(c[0], c[1], c[2], 1);
}

void CGLMultiCrane::CreateEditLocationBoxes(int bShow)
{
    CGLCrane::CreateEditLocationBoxes(bShow);
    // An escape cell shows as a closed cell, as a disabled one does.
    for (CGLElement* p : m_ChildList)
        if (auto* pBox = dynamic_cast<CGLEditLocationBox*>(p))
        {
            const int f = GetCellFlags(p->m_nBank, p->m_nBay, p->m_nLevel);
            const bool bClosed = f >= 0 && (f & (CRANE_CELL_DISABLED | CRANE_CELL_ESCAPE)) != 0;
            pBox->SetEditFlags(bClosed ? 1 : 0);
        }
}

namespace
{
// Runs the three loops of a search with the bank loop mapped through the deep-first order.
bool WalkDeepFirst(const int* pLo, const int* pHi, const int* pOrder, int* pOut,
                   const std::function<bool(int, int, int)>& test)
{
    int c[3];
    int lo[3] = {pLo[0], pLo[1], pLo[2]}, hi[3] = {pHi[0], pHi[1], pHi[2]};
    for (c[pOrder[0]] = lo[pOrder[0]]; c[pOrder[0]] <= hi[pOrder[0]]; ++c[pOrder[0]])
        for (c[pOrder[1]] = lo[pOrder[1]]; c[pOrder[1]] <= hi[pOrder[1]]; ++c[pOrder[1]])
            for (c[pOrder[2]] = lo[pOrder[2]]; c[pOrder[2]] <= hi[pOrder[2]]; ++c[pOrder[2]])
            {
                const int nBank = c[0] >= 1 && c[0] <= 4 ? kBankOrder[c[0] - 1] : c[0];
                if (test(nBank, c[1], c[2]))
                {
                    pOut[0] = nBank;
                    pOut[1] = c[1];
                    pOut[2] = c[2];
                    return true;
                }
            }
    return false;
}
} // namespace

int CGLMultiCrane::FindFreeCell(int* pBank, int* pBay, int* pLevel)
{
    // A rule outside 1 to 5 is rule 0, as in the base crane: it too runs deep cells first.
    const int nRule = m_nStoreSearchRule >= 1 && m_nStoreSearchRule <= 5 ? m_nStoreSearchRule : 0;
    if (!m_bDoubleRack || nRule > 3)
        return CGLCrane::FindFreeCell(pBank, pBay, pLevel);
    int lo[3], hi[3], out[3] = {0, 0, 0};
    SearchRanges(*pBank, *pBay, *pLevel, lo, hi);
    // A given bank is searched alone; the range of all banks runs deep cells first. Taken as a
    // position in the deep-first order, a given bank 1 would search bank 3 (and 3 bank 1), and a
    // pallet asked into one cell would be stored in the cell behind or before it.
    if (*pBank != 0)
        lo[0] = hi[0] = *pBank == 3 ? 1 : *pBank == 4 ? 2 : *pBank == 1 ? 3 : 4;
    static constexpr int kOrders[4][3] = {{0, 2, 1}, {2, 1, 0}, {0, 1, 2}, {1, 2, 0}};
    int b = 0, y = 0, l = 0;
    if (!WalkDeepFirst(lo, hi, kOrders[nRule], out,
                       [&](int cb, int cy, int cl)
                       { return TestCell(cb, cy, cl, &b, &y, &l, 0, 1); }))
        return 0;
    *pBank = out[0];
    *pBay = out[1];
    *pLevel = out[2];
    return 1;
}

bool CGLMultiCrane::FindPalletCell(int* pBank, int* pBay, int* pLevel)
{
    int lo[3], hi[3], out[3] = {0, 0, 0};
    SearchRanges(*pBank, *pBay, *pLevel, lo, hi);
    if (!SearchRandomCell(lo, hi, out, 1))
        return false;
    *pBank = out[0];
    *pBay = out[1];
    *pLevel = out[2];
    return true;
}

CGLElement* CGLMultiCrane::FindAnyPallet(int bMark)
{
    return CGLCrane::FindAnyPallet(bMark); // banks 1 and 2 only
}

CGLElement* CGLMultiCrane::PickPalletFromFullestList()
{
    std::size_t nMost = 0;
    for (int b = 1; b <= 4; ++b)
        nMost = std::max(nMost, RackList(b).size());
    if (nMost == 0)
        return nullptr;
    for (int b = 1; b <= 4; ++b)
    {
        if (RackList(b).size() != nMost)
            continue;
        for (CGLElement* p : RackList(b))
            if ((p->m_nBank != m_nJobBank || p->m_nBay != m_nJobBay ||
                 p->m_nLevel != m_nJobLevel) &&
                IsCellUsable(p->m_nBank, p->m_nBay, p->m_nLevel))
                return p;
    }
    return nullptr;
}

bool CGLMultiCrane::FindAnyClearPalletCell(int* pBank, int* pBay, int* pLevel)
{
    *pBank = *pBay = *pLevel = 0;
    return FindPalletCell(pBank, pBay, pLevel) && IsCellUsable(*pBank, *pBay, *pLevel);
}

// ---- Values ----

void CGLMultiCrane::AnswerGetValue(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    // Banks 3 and 4 are filled here; the rack helper answers the rest and sends the answer.
    if (pMessage->FindParam("PalletRack3List") != nullptr)
        pMessage->SetParam("PalletRack3List", BuildPalletListParam(m_RackList3));
    if (pMessage->FindParam("PalletRack4List") != nullptr)
        pMessage->SetParam("PalletRack4List", BuildPalletListParam(m_RackList4));
    // Unlike the single crane, the answer names none of the crane's input or output sections:
    // those parameters come back as they were sent.
    auto listed = [this](std::string_view strName, CMessageParam& param)
    {
        for (std::string_view strSection :
             {"OututSection1Name", "OutputSection2Name", "InputSection1Name", "InputSection2Name"})
            if (strName == strSection)
                return false;
        return GetListedValue(strName, param);
    };
    AnswerRackGetValue(
        pMessage, [this] { return GetFreeRoom(nullptr, nullptr); }, listed, m_WorkList, m_WorkList2,
        m_strName, GetNeighbourMap());
}
