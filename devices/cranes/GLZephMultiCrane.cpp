// The double-carriage crane's model: construction and run reset, its archive record (and the
// older one), the cell marks with their lists, the look-ups over the four rack lists, the storing
// cells by carriage, its type defaults and its properties.
#include "devices/cranes/GLZephMultiCrane.h"

#include "customer/ZephEditLocationBox.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/FieldTable.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLZephMultiCrane, CGLMultiCrane, VERSIONABLE_SCHEMA | 2)

void RegisterZephMultiCraneClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLZephMultiCrane>();
}

namespace
{
enum : unsigned int
{
    ZEPH_SCHEMA_OLD = 1,     // the crane base's record, a sub-version and the whole model
    ZEPH_SCHEMA_CURRENT = 2, // the two-carriage crane's record, then twelve values
};
// Sub-versions of the old record.
enum : int
{
    OLD_SUB_V1 = 1,                // up to the pair checks
    OLD_SUB_V2_CARRIAGE_ORDER = 2, // + carriage order and escape state
    OLD_SUB_VERSION = OLD_SUB_V2_CARRIAGE_ORDER,
};

int AsFlag(int n)
{
    return n != 0 ? 1 : 0;
}

void ReadPalletList(CArchive& ar, CElementList& list)
{
    CElementList read;
    ar.ReadObjectList(read);
    // The crane record's rebuild, read first, may have moved pallets of this bank here from the
    // list of another: they stay, after the ones this list holds.
    CElementList moved;
    moved.swap(list);
    for (CElementList* pFrom : {&read, &moved})
        for (CGLElement* p : *pFrom)
            if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
                list.push_back(p);
}

bool ListHas(const std::vector<CGLZephMultiCrane::SLocation>& list, int b, int y, int l)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const CGLZephMultiCrane::SLocation& c)
                       { return c.nBank == b && c.nBay == y && c.nLevel == l; });
}
} // namespace

// ---- Life ----

CGLZephMultiCrane::CGLZephMultiCrane()
{
    // Its choice depends on its own select mode, carriage order and escape state as well: the
    // base scans always run, and the step skips a fruitless plan by a state of its own.
    m_bSkipUnchangedScans = 0;
    CGLZephMultiCrane::InitializeElement();
}

CGLZephMultiCrane::~CGLZephMultiCrane() = default;

void CGLZephMultiCrane::InitializeElement()
{
    m_fCranePlatformLength = m_fRackCellLength;
    m_nReserved = 3;
    m_bDoubleFork = 0;
    m_nPlatformLengthWord = 1;
    m_nInstructionSelectMode = m_bPairChecks = m_bUseEscapeCells = 0;
    m_bEndBay1 = m_bEndBay2 = m_bAdjacentPair = 0;
    m_nEscapeState = ESCAPE_NONE;
    m_nPalletMark1 = m_nPalletMark2 = -1;
    m_nCarriageOrder = 1;
    // The user marks this crane's escape cells: loading never marks the fixed four.
    m_bMarkEscapeCells = 0;
    m_bSameIOSection = 0;
    LoadTypeDefaults(this);
}

int CGLZephMultiCrane::ResetForRun()
{
    const int nResult = CGLMultiCrane::ResetForRun();
    m_bEscape1 = m_bEscape2 = m_bAdjacentPair = m_bUseEscapeCells = 0;
    m_bEndBay1 = m_bEndBay2 = 0;
    m_nJointPhase = m_bTurnTravel = 0;
    m_nTargetBank = m_nTargetBay = m_nTargetLevel = 0;
    m_nTargetBank2 = m_nTargetBay2 = m_nTargetLevel2 = 0;
    return nResult != 0 ? 1 : 0;
}

void CGLZephMultiCrane::ShowContextMenu()
{
    if (!TrackElementMenu(m_bDoubleRack ? 8 : 9, 432, nullptr))
        CGLMultiCrane::ShowContextMenu();
}

// ---- Archive ----

void CGLZephMultiCrane::Serialize(CArchive& ar)
{
    // A derived crane's record holds this class's current record: only this class's own
    // objects carry the older one.
    if (ar.IsLoading() && GetRuntimeClass() == RUNTIME_CLASS(CGLZephMultiCrane))
    {
        // The stored schema is read before any base record asks the archive for its own.
        const unsigned int nSchema = ar.GetObjectSchema();
        if (nSchema != 0xFFFFFFFFu && nSchema > ZEPH_SCHEMA_CURRENT)
            throw CArchiveException(CArchiveException::badSchema,
                                    "The model file holds a CGLZephMultiCrane record of schema " +
                                        std::to_string(nSchema) +
                                        "; this program reads up to schema 2.");
        if (nSchema < ZEPH_SCHEMA_CURRENT)
        {
            ReadOldArchive(ar);
            return;
        }
    }
    CGLMultiCrane::Serialize(ar);
    for (int* p : {&m_nReserved, &m_bDoubleFork, &m_nInstructionSelectMode, &m_bPairChecks,
                   &m_nCarriageOrder, &m_nEscapeState, &m_bUseEscapeCells, &m_bEndBay1, &m_bEndBay2,
                   &m_nPalletMark1, &m_nPalletMark2, &m_bSameIOSection})
        ar.Field(*p);
    if (ar.IsLoading())
    {
        if (m_nCarriageOrder < 0 || m_nCarriageOrder > 1)
            ThrowDamagedRecord("CGLZephMultiCrane",
                               "carriage order " + std::to_string(m_nCarriageOrder));
        if (m_nEscapeState < ESCAPE_NONE || m_nEscapeState > ESCAPE_NO_CELL)
            ThrowDamagedRecord("CGLZephMultiCrane",
                               "escape state " + std::to_string(m_nEscapeState));
        if (m_nInstructionSelectMode < 0 || m_nInstructionSelectMode > 2)
            ThrowDamagedRecord("CGLZephMultiCrane", "instruction select mode " +
                                                        std::to_string(m_nInstructionSelectMode));
        for (int* p : {&m_bDoubleFork, &m_bPairChecks, &m_bUseEscapeCells, &m_bEndBay1, &m_bEndBay2,
                       &m_bSameIOSection})
            *p = AsFlag(*p);
    }
}

void CGLZephMultiCrane::ReadOldArchive(CArchive& ar)
{
    // The whole record is a read, the rebuild of the cells at its end too: the pallets and
    // boxes that rebuild lets go are still named by the rest of the model file.
    const CRecordPass pass(*this, true);
    CGLCrane::Serialize(ar);
    const int nSub = ar.SerializeVersion(OLD_SUB_VERSION, "CGLZephMultiCrane");
    if (nSub < OLD_SUB_V1)
        ThrowDamagedRecord("CGLZephMultiCrane", "sub-version " + std::to_string(nSub));
    ar.Field(m_nForkBank);
    ar.Field(m_bEscapeOut);
    ar.Field(m_bActionDone);
    ar.Field(m_nCurrentAction);
    ar.Field(m_bTravelStarted);
    ar.Field(m_nForkBank2);
    ar.Field(m_pJobTarget2);
    ar.Field(m_nCraneMode2);
    ar.Field(m_bDoubleRack);
    ReadPalletList(ar, m_RackList3);
    ReadPalletList(ar, m_RackList4);
    ar.Field(m_pJobPallet2);
    ar.Field(m_bPairingMode);
    ar.Field(m_nPlatformLengthWord);
    float f = 0.0f;
    ar.Field(f);
    SetForkPosition2(f);
    ar.Field(m_bTravelArrived2);
    ar.Field(m_bLiftArrived2);
    ar.Field(m_fForkLift2);
    ar.Field(m_fReserveTime);
    int nForkState2 = 0;
    ar.Field(nForkState2);
    SetForkState2(nForkState2);
    ar.Field(m_fPairWaitTime);
    m_PairTimer.Serialize(ar);
    for (std::vector<CMessage*>* pList :
         {&m_InstructionQueue, &m_RunQueue, &m_PairCandidates, &m_PairQueue, &m_PairPool})
        SerializeMessageList(ar, *pList, MAX_LIST, "CGLZephMultiCrane");
    ar.Field(m_bRetrievalFirst);
    ar.Field(m_bDoubleFork);
    ar.Field(m_nInstructionSelectMode);
    ar.Field(m_bPairChecks);
    ar.Field(nSub, OLD_SUB_V2_CARRIAGE_ORDER, m_nCarriageOrder);
    ar.Field(nSub, OLD_SUB_V2_CARRIAGE_ORDER, m_nEscapeState);
    // A state the step cannot resume from is damage, not a crane to run (the platform count,
    // read by the drawing alone, is kept as it was stored).
    if (m_nForkState2 < 0 || m_nForkState2 > 10 || m_nCraneMode2 < 0 || m_nCraneMode2 > 20)
        ThrowDamagedRecord("CGLZephMultiCrane", "carriage 2 state");
    if (m_nCarriageOrder < 0 || m_nCarriageOrder > 1 || m_nEscapeState < ESCAPE_NONE ||
        m_nEscapeState > ESCAPE_NO_CELL || m_nInstructionSelectMode < 0 ||
        m_nInstructionSelectMode > 2)
        ThrowDamagedRecord("CGLZephMultiCrane", "planning state");
    m_bDoubleRack = AsFlag(m_bDoubleRack);
    m_bDoubleFork = AsFlag(m_bDoubleFork);
    m_bPairChecks = AsFlag(m_bPairChecks);
    if (m_bDoubleRack != 0 && m_nBankCount != 4)
        m_nBankCount = 4;
    if (m_CellFlags.size() != static_cast<std::size_t>(m_nBankCount) * m_nBayCount * m_nLevelCount)
        m_CellFlags.assign(static_cast<std::size_t>(m_nBankCount) * m_nBayCount * m_nLevelCount, 0);
    MarkFreeCellsStale();
    RebuildCells();
    ReadMessageValues(ar, m_ActionList, MAX_ACTIONS, "CGLZephMultiCrane", "m_nAction");
}

// ---- Cell marks ----

void CGLZephMultiCrane::CollectDisabledCells()
{
    m_BlockedCells.clear();
    m_EscapeCells.clear();
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0; --n)
    {
        const std::uint8_t f = m_CellFlags[static_cast<std::size_t>(n)];
        if ((f & (CRANE_CELL_DISABLED | CRANE_CELL_ESCAPE)) == 0)
            continue;
        SLocation c;
        CellLocation(n, &c.nBank, &c.nBay, &c.nLevel);
        if (f & CRANE_CELL_DISABLED)
            m_BlockedCells.push_back(c);
        if (f & CRANE_CELL_ESCAPE)
            m_EscapeCells.push_back(c);
    }
}

void CGLZephMultiCrane::RestoreDisabledCells()
{
    const long long nCells = static_cast<long long>(std::max(m_nLevelCount, 0)) *
                             std::max(m_nBankCount, 0) * std::max(m_nBayCount, 0);
    m_CellFlags.resize(nCells <= MAX_CELLS ? static_cast<std::size_t>(nCells) : 0, 0);
    MarkFreeCellsStale();
    const int nPerBank = m_nBayCount * m_nLevelCount;
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0 && nPerBank > 0; --n)
    {
        int b = 0, y = 0, l = 0;
        CellLocation(n, &b, &y, &l);
        std::uint8_t& f = m_CellFlags[static_cast<std::size_t>(n)];
        const bool bBlocked = ListHas(m_BlockedCells, b, y, l);
        const bool bEscape = ListHas(m_EscapeCells, b, y, l);
        // Marks 1 and 8 follow their records alone: after a resize the byte may have been
        // another cell's, and a mark it kept would close or open the wrong cell.
        f = static_cast<std::uint8_t>(f & ~(CRANE_CELL_DISABLED | CRANE_CELL_ESCAPE));
        if (bBlocked)
            f |= CRANE_CELL_DISABLED;
        if (bEscape)
            f |= CRANE_CELL_ESCAPE;
    }
    m_BlockedCells.clear();
    m_EscapeCells.clear();
}

int CGLZephMultiCrane::GetCellMark(int nBank, int nBay, int nLevel) const
{
    // Outside the rack a cell reads as blocked, so nobody stores into it.
    const int f = GetCellFlags(nBank, nBay, nLevel);
    return f >= 0 ? f : CRANE_CELL_DISABLED;
}

void CGLZephMultiCrane::SetCellMarks(int nBank, int nBay, int nLevel, int nValue)
{
    // Outside the rack a write goes nowhere. A changed mark may let a waiting job start: the
    // two-carriage crane's write tells the planning.
    CGLMultiCrane::SetCellMarks(nBank, nBay, nLevel, nValue & 0xFF);
}

bool CGLZephMultiCrane::TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay,
                                 int* pLevel, int nWant, int bSkipReserved) const
{
    // The plain searches pass escape cells over: only a given cell and the escape pass
    // (TestDeepCell) take them.
    const int f = GetCellFlags(nBank, nBay, nLevel);
    if (f < 0 || (f & CRANE_CELL_ESCAPE) != 0)
        return false;
    return CGLCrane::TestCell(nBank, nBay, nLevel, pBank, pBay, pLevel, nWant, bSkipReserved);
}

bool CGLZephMultiCrane::TestDeepCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay,
                                     int* pLevel, int nWant) const
{
    const int n = CellIndex(nBank, nBay, nLevel);
    if (n < 0 || static_cast<std::size_t>(n) >= m_CellFlags.size() ||
        !IsCellUnmarked(nBank, nBay, nLevel))
        return false;
    const bool bHeld = GetCell(nBank, nBay, nLevel) != nullptr;
    if ((nWant == 0 && bHeld) || (nWant == 1 && !bHeld) || (nWant != 0 && nWant != 1))
        return false;
    *pBank = nBank;
    *pBay = nBay;
    *pLevel = nLevel;
    return true;
}

// ---- Storing search ----

namespace
{
// Bank positions of double-deep racks: the deep banks 3 and 4 come first.
constexpr int kBankAtPosition[4] = {3, 4, 1, 2};

int PositionOfBank(int nBank)
{
    return nBank == 3 ? 1 : nBank == 4 ? 2 : nBank == 1 ? 3 : nBank == 2 ? 4 : nBank;
}

int BankAtPosition(int nPosition)
{
    return nPosition >= 1 && nPosition <= 4 ? kBankAtPosition[nPosition - 1] : nPosition;
}

enum : int
{
    ZEPH_MULTI_CRANE_BANK = 0,
    ZEPH_MULTI_CRANE_BAY = 1,
    ZEPH_MULTI_CRANE_LEVEL = 2
};

// Runs the three loops (c[0] bank position, c[1] bay, c[2] level) outermost first.
template <class TTest>
bool WalkPositions(const int* pLo, const int* pHi, const int* pOrder, TTest test)
{
    int c[3];
    for (c[pOrder[0]] = pLo[pOrder[0]]; c[pOrder[0]] <= pHi[pOrder[0]]; ++c[pOrder[0]])
        for (c[pOrder[1]] = pLo[pOrder[1]]; c[pOrder[1]] <= pHi[pOrder[1]]; ++c[pOrder[1]])
            for (c[pOrder[2]] = pLo[pOrder[2]]; c[pOrder[2]] <= pHi[pOrder[2]]; ++c[pOrder[2]])
                if (test(BankAtPosition(c[ZEPH_MULTI_CRANE_BANK]), c[ZEPH_MULTI_CRANE_BAY],
                         c[ZEPH_MULTI_CRANE_LEVEL]))
                    return true;
    return false;
}

const std::string kZephMultiCraneExitAny = "at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY";
const std::string kZephMultiCraneNoPallet = " No Shipping Pallet  ";
const std::string kZephMultiCraneCraneError = " CRANE_ERROR ";
} // namespace

bool CGLZephMultiCrane::SearchDeepFirst(int nRule, const int* pLo, const int* pHi, int* pOut,
                                        bool bEscapePass)
{
    static constexpr int kOrders[4][3] = {
        {ZEPH_MULTI_CRANE_BANK, ZEPH_MULTI_CRANE_LEVEL, ZEPH_MULTI_CRANE_BAY},
        {ZEPH_MULTI_CRANE_LEVEL, ZEPH_MULTI_CRANE_BAY, ZEPH_MULTI_CRANE_BANK},
        {ZEPH_MULTI_CRANE_BANK, ZEPH_MULTI_CRANE_BAY, ZEPH_MULTI_CRANE_LEVEL},
        {ZEPH_MULTI_CRANE_BAY, ZEPH_MULTI_CRANE_LEVEL, ZEPH_MULTI_CRANE_BANK}};
    auto test = [&](int b, int y, int l)
    {
        return bEscapePass ? TestDeepCell(b, y, l, &pOut[0], &pOut[1], &pOut[2], 0)
                           : TestCell(b, y, l, &pOut[0], &pOut[1], &pOut[2], 0, 1);
    };
    const int* pOrder = kOrders[nRule];
    if (nRule == 0 || nRule == 2)
        return WalkPositions(pLo, pHi, pOrder, test);
    // Rules 1 and 3 fill the deep banks at every level and bay before the front banks.
    int lo[3] = {pLo[0], pLo[1], pLo[2]}, hi[3] = {std::min(pHi[0], 2), pHi[1], pHi[2]};
    if (WalkPositions(lo, hi, pOrder, test))
        return true;
    lo[0] = std::max(pLo[0], 3);
    hi[0] = pHi[0];
    return WalkPositions(lo, hi, pOrder, test);
}

int CGLZephMultiCrane::FindFreeCell(int* pBank, int* pBay, int* pLevel)
{
    // A rule outside 1 to 5 is rule 0, as in the base crane, and so this crane's rule 0.
    const int nRule = m_nStoreSearchRule >= 1 && m_nStoreSearchRule <= 5 ? m_nStoreSearchRule : 0;
    int out[3] = {0, 0, 0};
    bool bFound = false;
    if (nRule == 4)
    {
        int lo[3], hi[3];
        SearchRanges(*pBank, *pBay, *pLevel, lo, hi);
        if (*pBank != 0 && *pBay != 0 && *pLevel != 0 &&
            TestDeepCell(*pBank, *pBay, *pLevel, &out[0], &out[1], &out[2], 0))
            bFound = true;
        else
            bFound = SearchRandomCell(lo, hi, out, 0);
    }
    else if (!m_bDoubleRack || nRule > 3)
        return CGLCrane::FindFreeCell(pBank, pBay, pLevel);
    else if (*pBank != 0 && *pBay != 0 && *pLevel != 0)
        bFound = TestDeepCell(*pBank, *pBay, *pLevel, &out[0], &out[1], &out[2], 0);
    else
    {
        int lo[3], hi[3];
        SearchRanges(*pBank, *pBay, *pLevel, lo, hi);
        // A given bank is searched alone; all banks run in the order of their positions.
        if (*pBank != 0)
            lo[0] = hi[0] = PositionOfBank(*pBank);
        if (m_bUseEscapeCells)
        {
            bFound = SearchDeepFirst(nRule, lo, hi, out, true);
            if (bFound)
                m_bUseEscapeCells = 0;
        }
        else
            bFound = SearchDeepFirst(nRule, lo, hi, out, false);
    }
    if (!bFound)
        return 0;
    *pBank = out[0];
    *pBay = out[1];
    *pLevel = out[2];
    return 1;
}

bool CGLZephMultiCrane::SearchRandomCell(const int* pLo, const int* pHi, int* pOut, int nWant)
{
    // The upper two banks first (the deep ones of a double-deep rack), then the others. A
    // given bank stays the only one searched.
    const int nUpperLo = std::max(pLo[0], pHi[0] - 1), nLowerHi = pHi[0] - 2;
    int lo[3] = {nUpperLo, pLo[1], pLo[2]}, hi[3] = {pHi[0], pHi[1], pHi[2]};
    if (CGLCrane::SearchRandomCell(lo, hi, pOut, nWant))
        return true;
    lo[0] = pLo[0];
    hi[0] = nLowerHi;
    if (m_bDoubleRack && lo[0] <= hi[0] && CGLCrane::SearchRandomCell(lo, hi, pOut, nWant))
        return true;
    if (!m_bUseEscapeCells)
        return false;
    if (SearchRandomEscapeCell(nUpperLo, pHi[0], pLo, pHi, pOut, nWant))
        return true;
    return m_bDoubleRack && pLo[0] <= nLowerHi &&
           SearchRandomEscapeCell(pLo[0], nLowerHi, pLo, pHi, pOut, nWant);
}

bool CGLZephMultiCrane::SearchRandomEscapeCell(int nBankLo, int nBankHi, const int* pLo,
                                               const int* pHi, int* pOut, int nWant)
{
    // Cell (1, 1, 1), index 0, is never drawn. Counted first, then walked to the drawn one.
    m_bUseEscapeCells = 0;
    auto walk = [&](auto visit)
    {
        for (int b = nBankLo; b <= nBankHi; ++b)
            for (int l = pLo[ZEPH_MULTI_CRANE_LEVEL]; l <= pHi[ZEPH_MULTI_CRANE_LEVEL]; ++l)
                for (int y = pLo[ZEPH_MULTI_CRANE_BAY]; y <= pHi[ZEPH_MULTI_CRANE_BAY]; ++y)
                {
                    int ob = 0, oy = 0, ol = 0;
                    if (CellIndex(b, y, l) > 0 && TestDeepCell(b, y, l, &ob, &oy, &ol, nWant) &&
                        visit(b, y, l))
                        return true;
                }
        return false;
    };
    int nCount = 0;
    walk([&](int, int, int) { return ++nCount, false; });
    if (nCount == 0)
        return false;
    const int r = qrand::Next();
    const int nPick = std::min(
        static_cast<int>(static_cast<double>(r) / qrand::RAND_MAXIMUM * nCount), nCount - 1);
    int nSeen = 0;
    return walk(
        [&](int b, int y, int l)
        {
            if (nSeen++ != nPick)
                return false;
            pOut[0] = b;
            pOut[1] = y;
            pOut[2] = l;
            return true;
        });
}

bool CGLZephMultiCrane::ValidateRackLocation(CGLElement* pPallet)
{
    // While a job runs, a given cell that is empty and not blocked takes the pallet even when
    // it is an escape cell; everything else is the two-carriage crane's rule.
    if (pPallet != nullptr && pPallet->m_nBank > 0 && pPallet->m_nBay > 0 &&
        pPallet->m_nLevel > 0 && !(m_nCraneMode == 0 && m_nCraneMode2 == 0) &&
        !((m_nCraneMode == 0 && m_nCraneMode2 == 15) || m_nCraneMode == 15))
    {
        const int f = GetCellFlags(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel);
        if (f >= 0 && (f & CRANE_CELL_DISABLED) == 0 &&
            GetCell(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel) == nullptr)
            return true;
    }
    // A pallet whose given cell cannot take it moves to a free cell of the same bank.
    if (pPallet != nullptr && m_nRelocateIfBlocked == 1 && pPallet->m_nBank != 0 &&
        pPallet->m_nBay != 0 && pPallet->m_nLevel != 0 &&
        !IsOutsideRack(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel) &&
        !TakesNamedCell(pPallet, pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel))
    {
        int b = pPallet->m_nBank, y = 0, l = 0;
        if (!FindFreeCell(&b, &y, &l))
            return false;
        pPallet->SetLocation(b, y, l);
        return true;
    }
    return CGLMultiCrane::ValidateRackLocation(pPallet);
}

// ---- Retrieval look-up ----

bool CGLZephMultiCrane::FindRetrievalPalletZ(int nCarriage, int* pBank, int* pBay, int* pLevel,
                                             CMessage* pMessage, int bRequeue)
{
    const bool b2 = nCarriage == 1;
    if (TakeRetrievalSection(nCarriage, pMessage, bRequeue) == nullptr)
        return false;
    // The texts are made only for a refusal: a look-up that finds its pallet writes none.
    auto endText = [b2] { return kZephMultiCraneExitAny + (b2 ? "2" : ""); };
    // A refusal ends the carriage's job: the state and section the choice above gave it go.
    auto refuse = [&](const std::string& strText)
    {
        RefuseJob(pMessage, strText);
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 0;
        (b2 ? m_pJobTarget2 : m_pJobTarget) = nullptr;
        return false;
    };
    if (IsOutsideRack(*pBank, *pBay, *pLevel))
        return refuse(m_strName + kZephMultiCraneCraneError + endText());
    if (*pBank != 0 || *pBay != 0 || *pLevel != 0)
        return true;
    auto take = [&](const CGLElement* p)
    {
        *pBank = p->m_nBank;
        *pBay = p->m_nBay;
        *pLevel = p->m_nLevel;
        return true;
    };
    const std::string& strCode = TextParam(*pMessage, b2 ? "m_strBarcode2" : "m_strBarcode");
    if (IsGivenBarCode(strCode))
    {
        if (const CGLElement* p = FindRackPalletByBarCode(strCode))
            return take(p);
        return refuse(m_strName + kZephMultiCraneNoPallet + "-barcode-" + strCode + endText());
    }
    auto noPalletText = [this]
    { return m_strName + kZephMultiCraneNoPallet + kZephMultiCraneExitAny; };
    // A pallet reserved for another job is not drawn. The one drawn gets no reservation mark:
    // the look-up may settle on another cell below, and a marked pallet left behind would never
    // be drawn again.
    const CGLElement* p = DrawRackPallet(true, false);
    if (p == nullptr)
        return refuse(noPalletText());
    take(p);
    // Carriage 1 does not dig a deep pallet out from behind another: it takes the first pallet
    // of the rack that stands free instead.
    if (!b2 && p->m_nBank >= 3 && CellIndex(p->m_nBank - 2, p->m_nBay, p->m_nLevel) >= 0)
    {
        if (GetCell(p->m_nBank - 2, p->m_nBay, p->m_nLevel) == nullptr)
            return true;
        for (int b = 1; b <= m_nBankCount; ++b)
            for (int y = 1; y <= m_nBayCount; ++y)
                for (int l = 1; l <= m_nLevelCount; ++l)
                    if (TestDeepCell(b, y, l, pBank, pBay, pLevel, 1))
                        return true;
        // Every occupied cell is marked: no cell inside the rack to give, so the job is refused.
        return refuse(noPalletText());
    }
    if (IsCellUnmarked(p->m_nBank, p->m_nBay, p->m_nLevel))
        return true;
    if (const CGLElement* pOther = PickPalletFromFullestList())
        return take(pOther);
    if (FindAnyClearPalletCell(pBank, pBay, pLevel))
        return true;
    return refuse(noPalletText());
}

bool CGLZephMultiCrane::IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const
{
    // Mark 8 alone does not block a cell that is asked for by name.
    const int f = GetCellFlags(nBank, nBay, nLevel);
    return f >= 0 && (f & 7) == 0 && GetCell(nBank, nBay, nLevel) == nullptr;
}

bool CGLZephMultiCrane::IsCellUnmarked(int nBank, int nBay, int nLevel) const
{
    // A cell outside the rack carries no mark; the callers that want a cell test the index.
    const int f = GetCellFlags(nBank, nBay, nLevel);
    return f < 0 || (f & 7) == 0;
}

int CGLZephMultiCrane::EditStateOfCell(int nBank, int nBay, int nLevel) const
{
    const int f = GetCellMark(nBank, nBay, nLevel);
    if (f & CRANE_CELL_DISABLED)
        return 0;
    return (f & CRANE_CELL_ESCAPE) ? 8 : 1;
}

int CGLZephMultiCrane::ListKnownEscapeCells()
{
    ClearKnownEscapeCells();
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0; --n)
        if (m_CellFlags[static_cast<std::size_t>(n)] & CRANE_CELL_ESCAPE)
        {
            SLocation c;
            CellLocation(n, &c.nBank, &c.nBay, &c.nLevel);
            m_KnownEscapeCells.push_back(c);
        }
    return static_cast<int>(m_KnownEscapeCells.size());
}

void CGLZephMultiCrane::CreateEditLocationBoxes(int bShow)
{
    // The boxes of this crane show three states (blocked, plain, escape cell).
    m_bShowEditBoxes = bShow;
    RemoveEditLocationBoxes();
    if (!bShow || m_pDocument == nullptr)
        return;
    for (int b = 1; b <= m_nBankCount; ++b)
        for (int y = 1; y <= m_nBayCount; ++y)
            for (int l = 1; l <= m_nLevelCount; ++l)
            {
                int nId = 0;
                const std::string strName = m_pDocument->NewElementName("EDIT_", &nId);
                auto* p = new CGLZephEditLocationBox(
                    0.0f, 0.0f, 0.0f, strName, "", nId, m_fRackCellLength, LevelHeight(l),
                    m_fRackCellWidth, 0.8f, 0.1f, 0.1f, this, m_pDocument);
                p->m_nBank = b;
                p->m_nBay = y;
                p->m_nLevel = l;
                p->m_bPlacedDevice = 0;
                p->SetLock(1);
                // Showing the cells changes none of them: the mirrored cells follow only a
                // mark the user gives. Applied here, a deep escape cell's box would copy its
                // state onto a front cell the user has blocked and unblock it.
                p->ShowLocationState(EditStateOfCell(b, y, l));
                m_pDocument->AddElement(p);
                m_ChildList.push_back(p);
            }
    // The known escape cells are those marked when the boxes were made; hiding keeps them.
    ListKnownEscapeCells();
}

// ---- Look-ups over the four rack lists ----

bool CGLZephMultiCrane::FindPalletLocationByBarCode(const std::string& strCode,
                                                    std::string& strArea, int& nBank, int& nBay,
                                                    int& nLevel, int bReserve)
{
    for (int nList = 1; nList <= 4; ++nList)
        for (CGLElement* p : RackList(nList))
        {
            if (p->m_strBarCode != strCode ||
                (bReserve && (p->GetFlagWord(0) & CRANE_PALLET_RESERVED) != 0))
                continue;
            strArea = m_strJobArea;
            nBank = p->m_nBank + m_nBankOffset - 1;
            nBay = p->m_nBay;
            nLevel = p->m_nLevel;
            if (bReserve)
                p->SetFlagWord(0, p->GetFlagWord(0) | CRANE_PALLET_RESERVED);
            return true;
        }
    strArea.clear();
    nBank = nBay = nLevel = 0;
    return false;
}

CGLElement* CGLZephMultiCrane::FindPalletAtCell(int nBank, int nBay, int nLevel)
{
    for (int nList = 1; nList <= 4; ++nList)
        for (CGLElement* p : RackList(nList))
            if (p->m_nBank == nBank && p->m_nBay == nBay && p->m_nLevel == nLevel)
                return p;
    return nullptr;
}

void CGLZephMultiCrane::FindPalletCellByName(const std::string& strName, int* pBank, int* pBay,
                                             int* pLevel)
{
    for (int nList = 1; nList <= 4; ++nList)
        for (CGLElement* p : RackList(nList))
            if (p->m_strName == strName)
            {
                *pBank = p->m_nBank;
                *pBay = p->m_nBay;
                *pLevel = p->m_nLevel;
                return;
            }
}

// ---- Storing cells ----

bool CGLZephMultiCrane::IsDeepCellReachable(int nBank, int nBay, int nLevel) const
{
    if (nBank <= 2)
        return true;
    return CellIndex(nBank - 2, nBay, nLevel) >= 0 && GetCell(nBank - 2, nBay, nLevel) == nullptr;
}

bool CGLZephMultiCrane::AcceptStoringCell(int nCarriage, int nBank, int nBay, int nLevel,
                                          CMessage* pMessage)
{
    if (pMessage != nullptr)
    {
        pMessage->SetIntParam(nCarriage == 0 ? "m_nBank" : "m_nBank2", nBank);
        pMessage->SetIntParam(nCarriage == 0 ? "m_nBay" : "m_nBay2", nBay);
        pMessage->SetIntParam(nCarriage == 0 ? "m_nLevel" : "m_nLevel2", nLevel);
    }
    // Carriage 1's cell is marked so that carriage 2's search passes it over.
    if (nCarriage == 0)
        SetStoringReserved(nBank, nBay, nLevel, 1);
    return true;
}

bool CGLZephMultiCrane::ChooseStoringCell(int nCarriage, int* pBank, int* pBay, int* pLevel,
                                          CMessage* pMessage)
{
    int b = *pBank, y = *pBay, l = *pLevel;
    auto publish = [&]()
    {
        *pBank = b;
        *pBay = y;
        *pLevel = l;
    };
    if (FindFreeCell(&b, &y, &l))
    {
        publish();
        if (IsDeepCellReachable(b, y, l))
            return AcceptStoringCell(nCarriage, b, y, l, pMessage);
    }
    if (m_nRelocateIfBlocked)
    {
        b = y = l = 0;
        publish();
        if (FindFreeCell(&b, &y, &l))
        {
            publish();
            if (IsDeepCellReachable(b, y, l))
                return AcceptStoringCell(nCarriage, b, y, l, pMessage);
        }
    }
    int b3 = *pBank, y3 = *pBay, l3 = *pLevel;
    if (!HasMarkedEmptyCells(nCarriage == 0 ? 0 : 1) && CheckEscapeCellsFree() &&
        FindFreeCell(&b3, &y3, &l3))
    {
        *pBank = b3;
        *pBay = y3;
        *pLevel = l3;
        m_bUseEscapeCells = 0;
        return AcceptStoringCell(nCarriage, b3, y3, l3, pMessage);
    }
    b = *pBank;
    y = *pBay;
    l = *pLevel;
    if (b >= 1 && y >= 1 && l >= 1 && CellIndex(b, y, l) >= 0 &&
        static_cast<std::size_t>(CellIndex(b, y, l)) < m_CellFlags.size() &&
        IsCellUsable(b, y, l) && GetCell(b, y, l) == nullptr)
    {
        AcceptStoringCell(nCarriage, b, y, l, pMessage);
        if (pMessage != nullptr)
            pMessage->SetBoolParam(nCarriage == 0 ? "m_bEscape" : "m_bEscape2", 1);
        m_bUseEscapeCells = 0;
        return true;
    }
    return false;
}

bool CGLZephMultiCrane::ChooseStoringCell1(int* pBank, int* pBay, int* pLevel, CMessage* pMessage)
{
    return ChooseStoringCell(0, pBank, pBay, pLevel, pMessage);
}

bool CGLZephMultiCrane::ChooseStoringCell2(int* pBank, int* pBay, int* pLevel, CMessage* pMessage)
{
    return ChooseStoringCell(1, pBank, pBay, pLevel, pMessage);
}

bool CGLZephMultiCrane::CheckEscapeCellsFree()
{
    int nCount = 0;
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0; --n)
    {
        if ((m_CellFlags[static_cast<std::size_t>(n)] & CRANE_CELL_ESCAPE) == 0)
            continue;
        int b = 0, y = 0, l = 0;
        CellLocation(n, &b, &y, &l);
        if (GetCell(b, y, l) == nullptr && IsDeepCellReachable(b, y, l))
            ++nCount;
    }
    if (nCount <= 0)
        return false;
    m_bUseEscapeCells = 1;
    return true;
}

bool CGLZephMultiCrane::HasMarkedEmptyCells(int bMoreThanOne) const
{
    int nCount = 0;
    for (int n = static_cast<int>(m_CellFlags.size()) - 1; n >= 0; --n)
    {
        if ((m_CellFlags[static_cast<std::size_t>(n)] & 7) == 0)
            continue;
        int b = 0, y = 0, l = 0;
        CellLocation(n, &b, &y, &l);
        if (GetCell(b, y, l) == nullptr)
            ++nCount;
    }
    return bMoreThanOne ? nCount > 1 : nCount > 0;
}

// ---- Type defaults and properties ----

// The last keys of the section, after those of every crane: where a plain crane has its three
// visibility keys. The double rack is read as a flag alone; the reading then rebuilds the racks
// from all keys at once.
namespace ZephMultiCraneFields
{
using Z = CGLZephMultiCrane;
using E = CGLElement;
constexpr SFieldRow<Z> kRows[] = {
    // kind      property, type default, its place, record version
    {FIELD_BOOL,
     {"DoubleFork", "DoubleFork", 2, ZEPH_SCHEMA_OLD},
     &Z::GetDoubleFork,
     &Z::SetDoubleFork},
    {FIELD_BOOL,
     {"DoubleRack", nullptr, FIELD_NO_PROFILE, ZEPH_SCHEMA_OLD},
     &Z::GetDoubleRack,
     &Z::SetDoubleRackProperty},
    {FIELD_BOOL,
     {nullptr, "DoubleRack", 0, ZEPH_SCHEMA_OLD},
     &Z::GetDoubleRack,
     &Z::SetDoubleRackFlag},
    {FIELD_BOOL,
     {nullptr, "PalletVisible", 1, FIELD_NOT_RECORDED},
     &E::GetShowMark1,
     &E::SetShowMark1},
};
static_assert(IsSoundFieldTable(kRows));
} // namespace ZephMultiCraneFields

void CGLZephMultiCrane::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteCommonProfile(strSection, strFile);
    WriteFieldDefaults(*this, ZephMultiCraneFields::kRows, strSection, strFile);
}

void CGLZephMultiCrane::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    ReadCommonProfile(strSection, strFile);
    ReadFieldDefaults(*this, ZephMultiCraneFields::kRows, strSection, strFile);
}

void CGLZephMultiCrane::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "MultiCrane",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f)
        {
            // The marks are kept in their lists while the counts may change.
            CollectDisabledCells();
            m_bReadingTypeDefaults = true;
            ReadProfile(s, f);
            m_bReadingTypeDefaults = false;
            AfterProfileRead();
        });
}

void CGLZephMultiCrane::AfterProfileRead()
{
    if (m_bDoubleRack == 0)
        ClearEscapeCells();
    if (!m_LevelPositions.empty())
        m_fCraneHeight = m_LevelPositions.back();
    m_bDoubleRack = AsFlag(m_bDoubleRack);
    m_bDoubleFork = AsFlag(m_bDoubleFork);
    m_nBankCount = m_bDoubleRack ? 4 : 2;
    // Counts from the file are bounded as a record's are.
    m_nBayCount = std::clamp(m_nBayCount, 1, MAX_COUNT);
    m_nLevelCount = std::clamp(m_nLevelCount, 1, MAX_COUNT);
    if (static_cast<long long>(m_nBankCount) * m_nBayCount * m_nLevelCount > MAX_CELLS)
        m_nBayCount = 10, m_nLevelCount = 5;
    ApplyMotionProfiles();
    RestoreDisabledCells();
    RebuildCells();
    SetChanged(true);
    RebuildLevelTable();
    m_PairTimer.SetLimit(m_fPairWaitTime);
    if (m_bDoubleFork)
        m_fCranePlatformLength = m_fRackCellLength;
}

void CGLZephMultiCrane::GetStandardProperties(CPropertyList& list)
{
    using Z = CGLZephMultiCrane;
    CGLMultiCrane::GetStandardProperties(list);
    AddBoolProperty(list, "DoubleFork", &Z::GetDoubleFork, &Z::SetDoubleFork);
    AddBoolProperty(list, "DoubleRack", &Z::GetDoubleRack, &Z::SetDoubleRackProperty);
}

void CGLZephMultiCrane::AddClassProperties(CPropertyList& list)
{
    CGLMultiCrane::AddClassProperties(list);
    AddFieldProperties(list, ZephMultiCraneFields::kRows);
}
