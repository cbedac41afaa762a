#include "../../support/OpenedModel.h"
#include "control/GLIOSection2.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "tests/devices/cranes/MultiCraneFixture.h"
#include "tests/support/FindElements.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Cell = std::tuple<int, int, int>;

// The names of a message's parameters, in the message's order.
std::vector<std::string> ParamNames(const CMessage& m)
{
    std::vector<std::string> a = ParamLines(m);
    for (std::string& str : a)
        str.resize(str.find(' '));
    return a;
}

// The names, in the message's order, of a message written with the given parameters in turn.
std::vector<std::string> NamesWrittenInTurn(const std::string& strNames)
{
    std::istringstream in(strNames);
    CMessage listed;
    for (std::string str; in >> str;)
        listed.SetStringParam(str, "");
    return ParamNames(listed);
}

// A double-deep double-carriage crane with a double fork, 4 x 10 x 5 cells, no fork strokes
// (TrackMode 0), with an entry "IN".
class ZephPlanTest : public CMultiCraneWithEntry<CGLZephMultiCrane>
{
protected:
    void SetUp() override
    {
        AddCraneAndEntry("ZEPH_1", [](CGLZephMultiCrane& c) { c.SetDoubleFork(1); });
    }
    // Hands the loads to the crane as it is ready for them and steps it until both carriages
    // are done: the actions it went through, each once as it began.
    std::vector<int> StoreAndSeeTheActions(std::vector<CGLElement*>& loads)
    {
        std::vector<int> seen;
        for (int i = 0; i < 20000; ++i)
        {
            if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
                loads.erase(loads.begin());
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            if (seen.empty() || seen.back() != m_pCrane->m_nCurrentAction)
                seen.push_back(m_pCrane->m_nCurrentAction);
            if (loads.empty() && m_pCrane->m_ActionList.empty() && m_pCrane->GetCraneMode() == 0 &&
                m_pCrane->GetCraneMode2() == 0)
                break;
        }
        return seen;
    }
    // An output section "OUT" of the document, attached to the crane.
    CGLIOSection2* AttachOutSection(int nCapacity = 0)
    {
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->SetDocument(&m_doc);
        m_doc.AddElement(pOut, true);
        pOut->SetMode(1);
        if (nCapacity > 0)
            pOut->SetCapacity(nCapacity);
        EXPECT_TRUE(m_pCrane->AttachIOSection(pOut));
        return pOut;
    }
    // Both carriages at the joint pick-up of the pallets in bays 6 (first) and 5 (second) of
    // bank 1, level 3, for the section pOut.
    void SetJointPickUp(CGLElement* pFirst, CGLElement* pSecond, CGLIOSection2* pOut)
    {
        CGLZephMultiCrane& c = *m_pCrane;
        c.m_nCraneMode = c.m_nCraneMode2 = 13;
        c.m_nJobMessageType = c.m_nJobMessageType2 = 3;
        c.m_pJobPallet = pFirst;
        c.m_pJobPallet2 = pSecond;
        c.m_nJobBank = c.m_nJobBank2 = 1;
        c.m_nJobBay = 6;
        c.m_nJobBay2 = 5;
        c.m_nJobLevel = c.m_nJobLevel2 = 3;
        c.m_pJobTarget = c.m_pJobTarget2 = pOut;
    }
    // Both platforms arrived at their cells of bank nBank for a joint put-down, the first load on
    // platform 1.
    void SetJointPutDown(CGLElement* pFirst, CGLElement* pSecond, int nBank)
    {
        CGLZephMultiCrane& c = *m_pCrane;
        c.m_pHeldObject2 = pFirst; // platform 1
        c.m_pHeldObject1 = pSecond;
        c.m_nCraneMode = c.m_nCraneMode2 = 6;
        c.m_nJobMessageType = c.m_nJobMessageType2 = 2;
        c.m_nTargetBank = c.m_nTargetBank2 = nBank;
        c.m_nForkState = c.m_nForkState2 = 1;
        c.m_bTravelArrived = c.m_bLiftArrived = 1;
        c.m_bActionDone = 0;
    }
    // With lifting forks, a storing pair for cells 1-5-3 and 1-6-3 is stepped until both
    // carriages wait at the entry, ready for a load.
    void WaitAtTheEntryWithAStoringPair()
    {
        m_pCrane->SetTrackMode(1);
        m_pCrane->ReceiveTransportInstruction(PairStoring({1, 5, 3}, {1, 6, 3}));
        int i = 0;
        for (; i < 20000 && !(m_pCrane->IsReadyForLoad() && m_pCrane->GetCraneMode() == 5 &&
                              m_pCrane->GetCraneMode2() == 5);
             ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_LT(i, 20000);
    }
    static CMessage* Storing(Cell c, int nMode = 4)
    {
        auto* p = new CMessage;
        p->SetCommand("AddToWorkList");
        p->SetIntParam("m_nMessageType", 2);
        p->SetIntParam("m_nNyuSyukoMode", nMode);
        p->SetIntParam("m_nBank", std::get<0>(c));
        p->SetIntParam("m_nBay", std::get<1>(c));
        p->SetIntParam("m_nLevel", std::get<2>(c));
        p->SetStringParam("m_strDestinationElementName", "IN");
        p->SetFloatParam("m_fYDestination", 1.0f);
        p->SetFloatParam("PalletSize", 1.0f);
        return p;
    }
    static CMessage* PairStoring(Cell c1, Cell c2)
    {
        CMessage* p = Storing(c1, 8);
        p->SetIntParam("m_nMessageType2", 2);
        p->SetIntParam("m_nBank2", std::get<0>(c2));
        p->SetIntParam("m_nBay2", std::get<1>(c2));
        p->SetIntParam("m_nLevel2", std::get<2>(c2));
        p->SetStringParam("m_strDestinationElementName2", "IN");
        p->SetFloatParam("m_fYDestination2", 1.0f);
        return p;
    }
    static CMessage* Retrieval(int nMode = 3)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 3);
        p->SetIntParam("m_nNyuSyukoMode", nMode);
        return p;
    }
    // A retrieval of the pallet in cell c for the section "OUT".
    static CMessage* RetrievalToOut(Cell c, int nMode = 3)
    {
        CMessage* p = Retrieval(nMode);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        p->SetIntParam("m_nCraneBankDestination", std::get<0>(c));
        p->SetIntParam("m_nCraneBayDestination", std::get<1>(c));
        p->SetIntParam("m_nCraneLevelDestination", std::get<2>(c));
        p->SetStringParam("m_strIOSecitionName", "OUT");
        return p;
    }
};
} // namespace

TEST_F(ZephPlanTest, TheQueueDropsOnlyAnOldRetrievalAndPairsNeedTheDoubleFork)
{
    for (int i = 0; i < 201; ++i)
        m_pCrane->ReceiveTransportInstruction(Storing({1, 1, 1}));
    m_pCrane->ReceiveTransportInstruction(Storing({1, 2, 1}));
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 202u);
    // With a retrieval at the head of 201 the head goes.
    m_pCrane->ResetForRun();
    m_pCrane->ReceiveTransportInstruction(Retrieval());
    for (int i = 0; i < 200; ++i)
        m_pCrane->ReceiveTransportInstruction(Storing({1, 1, 1}));
    m_pCrane->ReceiveTransportInstruction(Storing({1, 2, 1}));
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 201u);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.front()->GetIntParam("m_nMessageType"), 2);
    // Without the double fork a pair is refused (and deleted); a single one is queued.
    m_pCrane->ResetForRun();
    m_pCrane->SetDoubleFork(0);
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 1, 1}, {1, 2, 1}));
    m_pCrane->ReceiveTransportInstruction(Storing({1, 1, 1}));
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
}

TEST_F(ZephPlanTest, SelectionByModeAndThePowerOffTimer)
{
    CMessage* pOff = Storing({1, 1, 1});
    pOff->SetFloatParam("m_fPowerOffTimer", 30.0f);
    m_pCrane->ReceiveTransportInstruction(pOff);
    m_pCrane->ReceiveTransportInstruction(Storing({1, 2, 1}));
    EXPECT_EQ(m_pCrane->SelectInstruction(), nullptr);
    EXPECT_TRUE(m_pCrane->m_Timer.IsRunning());
    EXPECT_DOUBLE_EQ(m_pCrane->m_Timer.GetLimit(), 30.0);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
    // While the timer runs the step takes nothing.
    EXPECT_EQ(m_pCrane->TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    // The timer was used: the same instruction is served next time.
    std::unique_ptr<CMessage> p(m_pCrane->SelectInstruction());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetIntParam("m_nBay"), 1);
    // Mode 2 serves retrievals first, but only with pallets in the rack; other modes none.
    m_pCrane->m_nInstructionSelectMode = 3;
    EXPECT_EQ(m_pCrane->SelectInstruction(), nullptr);
    m_pCrane->m_nInstructionSelectMode = 2;
    std::unique_ptr<CMessage> q(m_pCrane->SelectInstruction());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetIntParam("m_nMessageType"), 2);
}

// Storing first or retrieval first, a power-off request met by the first look holds the crane for
// its time: the job of the other kind waiting in the queue does not start as the crane switches
// off, and once the time is over the job that carried the request starts first.
TEST_F(ZephPlanTest, APowerOffRequestStartsNoJobOfTheOtherKindWhileItHolds)
{
    AttachOutSection();
    Pallet(2, 4, 1);
    for (const int nSelect : {1, 2})
    {
        SCOPED_TRACE(nSelect);
        m_pCrane->ResetForRun();
        m_pCrane->m_nInstructionSelectMode = nSelect;
        CMessage* pStoring = Storing({1, 2, 2});
        CMessage* pRetrieval = RetrievalToOut({2, 4, 1});
        (nSelect == 2 ? pRetrieval : pStoring)->SetFloatParam("m_fPowerOffTimer", 30.0f);
        m_pCrane->ReceiveTransportInstruction(pStoring);
        m_pCrane->ReceiveTransportInstruction(pRetrieval);
        for (int i = 0; i < 60; ++i)
        {
            ASSERT_EQ(m_pCrane->TransferStep(0.5f, 0, nullptr), 0) << i;
        }
        EXPECT_EQ(m_pCrane->m_bPower, 0);
        EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        EXPECT_TRUE(m_pCrane->m_ActionList.empty());
        m_pCrane->TransferStep(0.5f, 0, nullptr);
        EXPECT_EQ(m_pCrane->m_bPower, 1);
        EXPECT_FALSE(m_pCrane->m_ActionList.empty());
        ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
        EXPECT_EQ(m_pCrane->m_InstructionQueue.front()->GetIntParam("m_nMessageType"),
                  nSelect == 2 ? 2 : 3);
    }
}

TEST_F(ZephPlanTest, EverySelectModeChecksInstructionsAlike)
{
    // Storing first and retrieval first choose among the instructions as queue order does: a
    // served cell keeps no reservation, so it takes the next pallet.
    CGLIOSection2* pOut = AttachOutSection();
    for (int nSelect : {0, 1, 2})
    {
        SCOPED_TRACE(nSelect);
        m_pCrane->ResetForRun();
        pOut->ResetForRun();
        m_pCrane->m_nInstructionSelectMode = nSelect;
        // A storing instruction: its cell is chosen and left free of marks for the job.
        m_pCrane->ReceiveTransportInstruction(Storing({1, 4, 2}));
        ASSERT_TRUE(m_pCrane->PlanNextJobZ());
        EXPECT_EQ(m_pCrane->GetCellFlags(1, 4, 2), 0);
        for (CMessage* p : m_pCrane->m_RunQueue)
            delete p;
        m_pCrane->m_RunQueue.clear();
        // A retrieval runs to the exit and leaves its cell free for storing.
        CGLElement* pPallet = Pallet(2, 4, 1);
        CMessage* p = Retrieval();
        p->SetStringParam("m_strDestinationElementName", "OUT");
        p->SetIntParam("m_nCraneBankDestination", 2);
        p->SetIntParam("m_nCraneBayDestination", 4);
        p->SetIntParam("m_nCraneLevelDestination", 1);
        m_pCrane->ReceiveTransportInstruction(p);
        for (int i = 0; i < 20000 && pOut->m_WorkList.empty(); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pOut->m_WorkList.size(), 1u);
        EXPECT_EQ(pOut->m_WorkList.front(), pPallet);
        EXPECT_EQ(m_pCrane->GetCellFlags(2, 4, 1), 0);
        pOut->ResetForRun();
    }
}

TEST_F(ZephPlanTest, PairChecksEndBaysAndCarriageOrder)
{
    struct SCase
    {
        Cell c1, c2;
        bool bPair;
    };
    for (const SCase& c : {SCase{{1, 4, 2}, {3, 4, 2}, false}, SCase{{3, 4, 2}, {1, 4, 2}, true},
                           SCase{{2, 4, 2}, {4, 4, 2}, false}, SCase{{2, 4, 2}, {2, 4, 2}, false},
                           SCase{{1, 4, 2}, {1, 5, 2}, true}, SCase{{1, 4, 2}, {3, 4, 3}, true}})
    {
        std::unique_ptr<CMessage> p(PairStoring(c.c1, c.c2));
        EXPECT_EQ(m_pCrane->CanStorePair(p.get()), c.bPair);
    }
    std::unique_ptr<CMessage> single(Storing({1, 4, 2}));
    single->SetIntParam("m_nBank2", 1);
    single->SetIntParam("m_nBay2", 4);
    single->SetIntParam("m_nLevel2", 2);
    EXPECT_TRUE(m_pCrane->CanStorePair(single.get()));

    // End bays: bay 10 of 10 marks the carriage; side by side at the end clears both.
    struct SEnd
    {
        Cell c1, c2;
        int b1, b2;
    };
    for (const SEnd& e : {SEnd{{1, 10, 2}, {1, 3, 2}, 1, 0}, SEnd{{1, 3, 2}, {1, 10, 2}, 0, 1},
                          SEnd{{1, 11, 2}, {1, 10, 2}, 0, 0}, SEnd{{1, 10, 2}, {1, 10, 3}, 1, 1}})
    {
        m_pCrane->m_bEndBay1 = m_pCrane->m_bEndBay2 = 0;
        std::unique_ptr<CMessage> p(PairStoring(e.c1, e.c2));
        m_pCrane->MarkEndBays(p.get());
        EXPECT_EQ(m_pCrane->m_bEndBay1, e.b1);
        EXPECT_EQ(m_pCrane->m_bEndBay2, e.b2);
    }

    // The carriage order follows the side of the section: strictly below minus half the aisle.
    m_pCrane->SetBayCount(10);
    m_pCrane->SetRackCellLength(1.1f);
    for (auto [f, n] : {std::pair{-5.5f, 0}, {-5.6f, 1}, {0.0f, 0}})
    {
        CMessage m;
        m.SetFloatParam("ZDisplacement", f);
        m_pCrane->SetCarriageOrderFromJob(&m);
        EXPECT_EQ(m_pCrane->m_nCarriageOrder, n) << f;
    }
}

// The check an instruction passes before it is planned looks at each of its cells: a cell behind
// a pallet flags its carriage for an escape move, a retrieval cell behind one is reserved and
// marks the instruction, and an instruction without a whole cell or of another kind is refused.
TEST_F(ZephPlanTest, InstructionChecksFlagEachCellBehindAPallet)
{
    struct SExpect
    {
        bool bResult;
        int bEscape1, bEscape2;
        int bMarked1, bMarked2; // the instruction's own m_bEscape and m_bEscape2
        int nFlags1;            // the flags of carriage 1's cell afterwards
    };
    struct SCase
    {
        const char* pszName;
        std::vector<Cell> pallets;
        int nType, nMode; // type 2 builds a pair storing, others a retrieval
        Cell c1, c2;
        SExpect expect;
    };
    constexpr int R = CRANE_CELL_RETRIEVAL_RESERVED;
    const std::vector<SCase> cases = {
        // Carriage 1's cell is taken: only carriage 2's cell behind a pallet is flagged.
        {"pair storing",
         {{3, 5, 2}, {1, 5, 2}, {2, 6, 2}},
         2,
         8,
         {3, 5, 2},
         {4, 6, 2},
         {true, 0, 1, 0, 0, 0}},
        {"pair storing without a level", {}, 2, 8, {3, 5, 2}, {4, 6, 0}, {false, 0, 0, 0, 0, 0}},
        {"retrieval from an empty cell", {}, 3, 3, {3, 8, 2}, {}, {true, 0, 0, 0, 0, 0}},
        {"retrieval behind a pallet",
         {{3, 5, 2}, {1, 5, 2}},
         3,
         3,
         {3, 5, 2},
         {},
         {true, 1, 0, 1, 0, R}},
        {"retrieval without a cell", {{3, 5, 2}}, 3, 3, {0, 0, 0}, {}, {false, 0, 0, 0, 0, 0}},
        {"pair retrieval behind pallets",
         {{3, 5, 2}, {1, 5, 2}, {4, 6, 2}, {2, 6, 2}},
         3,
         7,
         {3, 5, 2},
         {4, 6, 2},
         {true, 1, 1, 1, 1, R}},
        {"a relocation", {}, 9, 1, {3, 5, 2}, {}, {false, 0, 0, 0, 0, 0}},
        // Chute transfers are neither storing nor retrieval for a crane without chutes.
        {"a transfer out of a chute", {{1, 5, 2}}, 7, 1, {1, 5, 2}, {}, {false, 0, 0, 0, 0, 0}},
        {"a transfer into a chute", {{1, 5, 2}}, 8, 1, {1, 5, 2}, {}, {false, 0, 0, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetCellMarks(2, 9, 5, CRANE_CELL_ESCAPE);
        for (const auto& [b, y, l] : c.pallets)
            Pallet(b, y, l);
        std::unique_ptr<CMessage> m(c.nType == 2 ? PairStoring(c.c1, c.c2) : Retrieval(c.nMode));
        if (c.nType != 2)
        {
            for (const char* psz : {"", "2"})
            {
                const Cell& cell = *psz == 0 ? c.c1 : c.c2;
                if (*psz != 0 && c.nMode != 7)
                    continue;
                m->SetIntParam(std::string("m_nMessageType") + psz, c.nType);
                m->SetIntParam(std::string("m_nCraneBankDestination") + psz, std::get<0>(cell));
                m->SetIntParam(std::string("m_nCraneBayDestination") + psz, std::get<1>(cell));
                m->SetIntParam(std::string("m_nCraneLevelDestination") + psz, std::get<2>(cell));
            }
        }
        EXPECT_EQ(m_pCrane->CheckFrontCells(m.get()), c.expect.bResult);
        EXPECT_EQ(m_pCrane->m_bEscape1, c.expect.bEscape1);
        EXPECT_EQ(m_pCrane->m_bEscape2, c.expect.bEscape2);
        EXPECT_EQ(m->GetBoolParam("m_bEscape"), c.expect.bMarked1);
        EXPECT_EQ(m->GetBoolParam("m_bEscape2"), c.expect.bMarked2);
        const auto& [b, y, l] = c.c1;
        if (b >= 1 && y >= 1 && l >= 1)
        {
            EXPECT_EQ(m_pCrane->GetCellFlags(b, y, l), c.expect.nFlags1);
        }
    }
    // A retrieval cell behind a pallet that the user has blocked is refused.
    m_pCrane->ClearRack();
    m_pCrane->ResetForRun();
    Pallet(3, 5, 2);
    Pallet(1, 5, 2);
    m_pCrane->SetCellMarks(3, 5, 2, CRANE_CELL_DISABLED);
    std::unique_ptr<CMessage> blocked(Retrieval());
    blocked->SetIntParam("m_nCraneBankDestination", 3);
    blocked->SetIntParam("m_nCraneBayDestination", 5);
    blocked->SetIntParam("m_nCraneLevelDestination", 2);
    EXPECT_FALSE(m_pCrane->CheckFrontCells(blocked.get()));
    EXPECT_FALSE(blocked->GetBoolParam("m_bEscape"));
}

// The planner's job cells come from the storing cells for modes 4 and 8 and from the retrieval
// cells for the other modes; a mode outside 1 to 8 leaves them as they are.
TEST_F(ZephPlanTest, TheJobCellsAreReadByTheInstructionsMode)
{
    std::unique_ptr<CMessage> m(PairStoring({1, 2, 3}, {2, 3, 4}));
    for (auto [psz, c] : {std::pair{"m_nCraneBankDestination", 3},
                          {"m_nCraneBayDestination", 4},
                          {"m_nCraneLevelDestination", 5},
                          {"m_nCraneBankDestination2", 4},
                          {"m_nCraneBayDestination2", 6},
                          {"m_nCraneLevelDestination2", 1}})
        m->SetIntParam(psz, c);
    auto cells = [this]()
    {
        const CGLZephMultiCrane& c = *m_pCrane;
        return std::vector<int>{c.m_nTargetBank,  c.m_nTargetBay,  c.m_nTargetLevel,
                                c.m_nTargetBank2, c.m_nTargetBay2, c.m_nTargetLevel2};
    };
    const std::vector<int> storing = {1, 2, 3, 2, 3, 4}, retrieval = {3, 4, 5, 4, 6, 1};
    for (auto [nMode, bRead, expected] : {std::tuple{8, true, storing},
                                          {4, true, storing},
                                          {3, true, retrieval},
                                          {7, true, retrieval},
                                          {1, true, retrieval},
                                          {5, true, retrieval},
                                          {0, false, std::vector<int>(6, 9)},
                                          {9, false, std::vector<int>(6, 9)}})
    {
        SCOPED_TRACE(nMode);
        m->SetIntParam("m_nNyuSyukoMode", nMode);
        m_pCrane->m_nTargetBank = m_pCrane->m_nTargetBay = m_pCrane->m_nTargetLevel = 9;
        m_pCrane->m_nTargetBank2 = m_pCrane->m_nTargetBay2 = m_pCrane->m_nTargetLevel2 = 9;
        EXPECT_EQ(m_pCrane->ReadJobCells(m.get()), bRead);
        EXPECT_EQ(cells(), expected);
    }
    m_pCrane->ClearJobCells();
    EXPECT_EQ(cells(), std::vector<int>(6, 0));
}

// A job that targets a cell known as an escape cell gives the cell its escape mark back in place
// of the reservation its plan set; other cells and other job types keep their marks.
TEST_F(ZephPlanTest, AJobForAKnownEscapeCellGivesItsEscapeMarkBack)
{
    m_pCrane->SetCellMarks(3, 5, 2, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(4, 6, 1, CRANE_CELL_ESCAPE);
    ASSERT_EQ(m_pCrane->ListKnownEscapeCells(), 2);
    constexpr int S = CRANE_CELL_STORING_RESERVED, R = CRANE_CELL_RETRIEVAL_RESERVED,
                  E = CRANE_CELL_ESCAPE;
    struct SCase
    {
        int nType;
        Cell cell;
        int nMarkBefore, nMarkAfter;
    };
    for (const SCase& c :
         {SCase{2, {3, 5, 2}, S, E}, SCase{3, {4, 6, 1}, R, E}, SCase{6, {3, 5, 2}, R, E},
          SCase{2, {1, 5, 2}, S, S}, SCase{9, {3, 5, 2}, R, R}})
    {
        SCOPED_TRACE(testing::Message() << "type " << c.nType);
        const auto [b, y, l] = c.cell;
        m_pCrane->SetCellMarks(b, y, l, c.nMarkBefore);
        CMessage m;
        m.SetIntParam("m_nMessageType", c.nType);
        m.SetIntParam(c.nType == 2 ? "m_nBank" : "m_nCraneBankDestination", b);
        m.SetIntParam(c.nType == 2 ? "m_nBay" : "m_nCraneBayDestination", y);
        m.SetIntParam(c.nType == 2 ? "m_nLevel" : "m_nCraneLevelDestination", l);
        m_pCrane->ReleaseEscapeCellOfJob(&m);
        EXPECT_EQ(m_pCrane->GetCellFlags(b, y, l), c.nMarkAfter);
    }
}

TEST_F(ZephPlanTest, EscapeCellsAreChosenNearAndDeepFirst)
{
    // A single escape cell at the target itself is still examined: nothing was chosen yet.
    m_pCrane->m_nTargetBank = 1, m_pCrane->m_nTargetBay = 4, m_pCrane->m_nTargetLevel = 2;
    m_pCrane->SetCellMarks(1, 4, 2, CRANE_CELL_ESCAPE);
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(m_pCrane->FindEscapeCell(&b, &y, &l, 0));
    // The bank-1 escape cell whose deep partner is empty and unmarked yields bank 3.
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(3, 4, 2));
    EXPECT_TRUE(m_pCrane->GetEscapeCells().empty());
    // A deep cell holding a pallet: the near cell.
    Pallet(3, 4, 2);
    ASSERT_TRUE(m_pCrane->FindEscapeCell(&b, &y, &l, 0));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(1, 4, 2));
    // Both full: no cell.
    Pallet(1, 4, 2);
    EXPECT_FALSE(m_pCrane->FindEscapeCell(&b, &y, &l, 0));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(0, 0, 0));

    // A storing job behind a pallet reserves the escape cell; none gives state 2.
    m_pCrane->m_nJobMessageType = 2;
    Pallet(1, 7, 3, "FRONT");
    EXPECT_EQ(m_pCrane->SetJobCell(3, 7, 3, 0), 1); // an escape is needed, no cell is free
    EXPECT_EQ(m_pCrane->m_nEscapeState, CGLZephMultiCrane::ESCAPE_NO_CELL);
    m_pCrane->SetCellMarks(2, 8, 3, CRANE_CELL_ESCAPE);
    EXPECT_EQ(m_pCrane->SetJobCell(3, 7, 3, 0), 1);
    EXPECT_EQ(m_pCrane->m_nEscapeState, CGLZephMultiCrane::ESCAPE_RESERVED);
    EXPECT_EQ(std::tie(m_pCrane->m_nEscapeBank, m_pCrane->m_nEscapeBay, m_pCrane->m_nEscapeLevel),
              std::make_tuple(4, 8, 3));
    EXPECT_NE(m_pCrane->GetCellMark(4, 8, 3) & CRANE_CELL_STORING_RESERVED, 0);
    EXPECT_EQ(m_pCrane->SetJobCell(1, 7, 3, 0), 0); // front banks have no front cell
}

TEST_F(ZephPlanTest, AbortsShowTheirStringsAndResetTheCrane)
{
    CScopedMessageRecorder recorder;
    // A pair into one stack (front then deep) with the pair checks on: string 471 and a reset.
    m_pCrane->m_bPairChecks = 1;
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 5, 2}, {3, 5, 2}));
    EXPECT_FALSE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_NE(recorder.GetMessages()[0].m_strText.find(LoadResourceString(471)), std::string::npos);
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_EQ(m_pCrane->GetCellMark(1, 5, 2) & CRANE_CELL_STORING_RESERVED, 0);
    // The other order passes and is queued as one pair job.
    m_pCrane->ReceiveTransportInstruction(PairStoring({3, 5, 2}, {1, 5, 2}));
    EXPECT_TRUE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 1u);
    EXPECT_EQ(m_pCrane->m_RunQueue.front()->GetIntParam("m_nNyuSyukoMode"), 8);

    // Without the double fork and without an escape cell: string 12538 with the cell.
    m_pCrane->ResetForRun();
    m_pCrane->SetDoubleFork(0);
    m_pCrane->m_nTargetBank = 3, m_pCrane->m_nTargetBay = 12, m_pCrane->m_nTargetLevel = 4;
    CMessage m;
    m.SetIntParam("m_nNyuSyukoMode", 4);
    m_pCrane->m_bEscape1 = 1;
    m_pCrane->QueueJobsWithoutEscapeCell(&m);
    ASSERT_EQ(recorder.GetCount(), 2u);
    const std::string& strText = recorder.GetMessages()[1].m_strText;
    EXPECT_NE(strText.find(LoadResourceString(12538) + "Location-3-12-4"), std::string::npos);
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_EQ(m_pCrane->m_bEscape1, 0);
}

TEST_F(ZephPlanTest, StoringBehindAPalletMovesItToAnEscapeCellFirst)
{
    m_pCrane->m_nRelocateIfBlocked = 0; // the wished cell stays the cell
    Pallet(1, 5, 2, "FRONT");
    m_pCrane->SetCellMarks(2, 9, 5, CRANE_CELL_ESCAPE);
    m_pCrane->ReceiveTransportInstruction(Storing({3, 5, 2}));
    ASSERT_TRUE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 2u); // the move out, the job; no way back
    const CMessage* pOut = m_pCrane->m_RunQueue[0];
    EXPECT_EQ(pOut->GetIntParam("m_nMessageType"), 9);
    EXPECT_EQ(pOut->GetIntParam("m_nCraneBankOriginal"), 1);
    EXPECT_EQ(pOut->GetIntParam("m_nCraneBankDestination"), 4);
    EXPECT_EQ(pOut->GetIntParam("m_nCraneBayDestination"), 9);
    const CMessage* pJob = m_pCrane->m_RunQueue[1];
    EXPECT_EQ(pJob->GetIntParam("m_nNyuSyukoMode"), 4);
    EXPECT_EQ(pJob->GetIntParam("m_nBank"), 3);
}

TEST_F(ZephPlanTest, AnEscapeCellBehindAPalletIsNoStoringCell)
{
    // Storing behind a pallet needs a usable deep cell; an escape cell is not one, so with the
    // escape cells kept closed (another cell is reserved for storing) the instruction waits.
    m_pCrane->m_nRelocateIfBlocked = 0;
    Pallet(1, 7, 3, "FRONT");
    m_pCrane->SetCellMarks(3, 7, 3, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(2, 1, 1, CRANE_CELL_STORING_RESERVED);
    m_pCrane->ReceiveTransportInstruction(Storing({3, 7, 3}));
    EXPECT_FALSE(m_pCrane->PlanNextJobZ());
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_EQ(m_pCrane->m_bEscape1, 0);
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 7, 3), CRANE_CELL_ESCAPE);
}

TEST_F(ZephPlanTest, StoringBehindAPalletWithNowhereToMoveItIsReported)
{
    // The storing cell chosen behind a pallet tells the planner the front pallet must move; with
    // no escape cell and a single fork the crane reports the cell instead of planning a move.
    CScopedMessageRecorder recorder;
    m_pCrane->SetDoubleFork(0);
    m_pCrane->m_nRelocateIfBlocked = 0;
    Pallet(1, 5, 2, "FRONT");
    m_pCrane->ReceiveTransportInstruction(Storing({3, 5, 2}));
    EXPECT_FALSE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_NE(
        recorder.GetMessages()[0].m_strText.find(LoadResourceString(12538) + "Location-3-5-2"),
        std::string::npos);
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_EQ(m_pCrane->m_bEscape1, 0);
}

// A job taken by the step gets the actions of its mode and action-list choice, of whether its two
// cells stand side by side in the carriage order and of whether both carriages use one IO
// section; the first action starts in the same step.
TEST_F(ZephPlanTest, ActionListsOfPairJobs)
{
    for (const char* pszName : {"OUT", "A", "B", "X"})
    {
        auto* pSection = new CGLIOSection2;
        pSection->m_strName = pszName;
        pSection->SetDocument(&m_doc);
        m_doc.AddElement(pSection, true);
        pSection->SetMode(1);
        pSection->SetCapacity(2);
        ASSERT_TRUE(m_pCrane->AttachIOSection(pSection));
    }
    for (const Cell& c :
         {Cell{2, 4, 1}, Cell{2, 5, 1}, Cell{2, 6, 1}, Cell{2, 9, 1}, Cell{1, 4, 1}, Cell{1, 5, 1}})
        Pallet(std::get<0>(c), std::get<1>(c), std::get<2>(c));
    struct SCase
    {
        int nMode, nOrder;
        Cell c1, c2;
        const char *psz1, *psz2;
        int bChange;
        std::vector<int> actions;
    };
    const SCase cases[] = {
        {8, 0, {1, 5, 3}, {1, 6, 3}, "IN", "IN", 0, {1, 8, 1, 9, 0}},
        // Loads from two sections go into side-by-side cells one after the other.
        {8, 0, {1, 5, 3}, {1, 6, 3}, "IN", "IN2", 0, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
        {8, 1, {1, 5, 3}, {1, 6, 3}, "IN", "IN", 0, {1, 8, 1, 3, 4, 6, 0}},
        {8, 1, {1, 6, 3}, {1, 5, 3}, "IN", "IN", 1, {1, 8, 4, 9, 0}},
        {8, 0, {1, 5, 3}, {1, 7, 3}, "IN", "IN2", 1, {1, 2, 4, 5, 4, 6, 1, 3, 0}},
        {7, 0, {2, 4, 1}, {2, 9, 1}, "OUT", "OUT", 0, {1, 2, 4, 5, 1, 9, 0}},
        {7, 0, {2, 4, 1}, {2, 5, 1}, "OUT", "OUT", 1, {4, 8, 1, 9, 0}},
        // Side-by-side pallets for two sections leave the rack one after the other.
        {7, 0, {2, 4, 1}, {2, 5, 1}, "A", "B", 0, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
        {7, 0, {2, 4, 1}, {2, 5, 1}, "A", "B", 1, {4, 5, 1, 2, 1, 3, 4, 6, 0}},
        {7, 0, {2, 4, 1}, {2, 6, 1}, "A", "B", 1, {4, 5, 1, 2, 1, 3, 4, 6, 0}},
        {5, 0, {1, 4, 1}, {1, 5, 1}, "X", "X", 0, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
        {6, 0, {1, 4, 1}, {1, 5, 1}, "X", "X", 0, {1, 8, 1, 9, 0}},
        {4, 0, {1, 5, 3}, {1, 6, 3}, "IN", "IN", 0, {1, 2, 1, 3, 0}}, // a single job
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " order " << c.nOrder << " change "
                                        << c.bChange << " " << c.psz1 << "/" << c.psz2);
        CMessage* pJob = nullptr;
        if (c.nMode == 4)
            pJob = Storing(c.c1);
        else if (c.nMode == 8)
            pJob = PairStoring(c.c1, c.c2);
        else
        {
            pJob = RetrievalToOut(c.c1, c.nMode);
            pJob->SetIntParam("m_nMessageType2", 3);
            pJob->SetIntParam("m_nCraneBankDestination2", std::get<0>(c.c2));
            pJob->SetIntParam("m_nCraneBayDestination2", std::get<1>(c.c2));
            pJob->SetIntParam("m_nCraneLevelDestination2", std::get<2>(c.c2));
            pJob->SetStringParam("m_strDestinationElementName", c.psz1);
            pJob->SetStringParam("m_strDestinationElementName2", c.psz2);
        }
        pJob->SetStringParam("m_strIOSecitionName", c.psz1);
        pJob->SetStringParam("m_strIOSecitionName2", c.psz2);
        pJob->SetBoolParam("bChangeActionList", c.bChange);
        m_pCrane->m_nCarriageOrder = c.nOrder;
        m_pCrane->m_RunQueue.push_back(pJob);
        EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 1);
        std::vector<int> actions = {m_pCrane->m_nCurrentAction};
        actions.insert(actions.end(), m_pCrane->m_ActionList.begin(), m_pCrane->m_ActionList.end());
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(m_pCrane->m_bPairJob, c.nMode >= 5 ? 1 : 0);
        EXPECT_EQ(m_pCrane->m_bAdjacentPair, 0);
        m_pCrane->ResetForRun();
    }
    // Carriage 2's form of the single list; no job of this crane asks for it.
    m_pCrane->m_ActionList.clear();
    m_pCrane->BuildSingleActionList2();
    EXPECT_EQ(m_pCrane->m_ActionList, (std::vector<int>{4, 5, 4, 6, 0}));
}

TEST_F(ZephPlanTest, TheMastStandsByTheCarriageOrder)
{
    m_pCrane->m_fCranePlatformLength = 1.5f;
    struct SCase
    {
        int bDoubleFork, nOrder;
        double dTarget;
    };
    for (const SCase& c : {SCase{1, 1, 4.5}, SCase{1, 0, 6.0}, SCase{0, 1, 6.0}, SCase{0, 0, 6.0}})
    {
        m_pCrane->SetDoubleFork(c.bDoubleFork);
        m_pCrane->m_nCarriageOrder = c.nOrder;
        m_pCrane->m_fTravelTarget = 6.0f;
        m_pCrane->StartTravel();
        EXPECT_DOUBLE_EQ(m_pCrane->m_TravelMotion.m_dTarget, c.dTarget)
            << c.bDoubleFork << c.nOrder;
    }
    // A pair retrieval with carriage 2 loaded: two sections shift carriage 1's travel whatever
    // the order, one shared section never does.
    m_pCrane->SetDoubleFork(1);
    m_pCrane->m_bEscapeOut = 7;
    m_pCrane->m_pHeldObject1 = m_doc.CreatePallet();
    struct SPairCase
    {
        int bSameSection, nOrder;
        double dTarget;
    };
    for (const SPairCase& c :
         {SPairCase{0, 0, 4.5}, SPairCase{0, 1, 4.5}, SPairCase{1, 0, 6.0}, SPairCase{1, 1, 6.0}})
    {
        m_pCrane->m_bSameIOSection = c.bSameSection;
        m_pCrane->m_nCarriageOrder = c.nOrder;
        m_pCrane->StartTravel();
        EXPECT_DOUBLE_EQ(m_pCrane->m_TravelMotion.m_dTarget, c.dTarget)
            << "same section " << c.bSameSection << ", order " << c.nOrder;
    }
    m_pCrane->m_pHeldObject1 = nullptr;
    m_pCrane->m_bEscapeOut = 0;
    m_pCrane->m_bSameIOSection = 0;
    // Carriage 2 stands one platform length on with order 0, or with its load and two
    // sections.
    // Carriage 2's start does not look at the double fork.
    m_pCrane->m_fTravelTarget2 = 6.0f;
    struct SCarriage2
    {
        int bDoubleFork, nOrder, bSameSection, bLoaded2;
        double dTarget;
    };
    for (const SCarriage2& c :
         {SCarriage2{1, 0, 1, 0, 4.5}, SCarriage2{0, 0, 1, 0, 4.5}, SCarriage2{1, 1, 1, 0, 6.0},
          SCarriage2{1, 1, 0, 1, 4.5}, SCarriage2{0, 1, 0, 1, 4.5}, SCarriage2{1, 1, 1, 1, 6.0},
          SCarriage2{1, 1, 0, 0, 6.0}})
    {
        SCOPED_TRACE(testing::Message()
                     << "fork " << c.bDoubleFork << ", order " << c.nOrder << ", same "
                     << c.bSameSection << ", loaded " << c.bLoaded2);
        m_pCrane->SetDoubleFork(c.bDoubleFork);
        m_pCrane->m_nCarriageOrder = c.nOrder;
        m_pCrane->m_bSameIOSection = c.bSameSection;
        m_pCrane->m_pHeldObject1 = c.bLoaded2 ? m_doc.CreatePallet() : nullptr;
        m_pCrane->StartTravel2();
        EXPECT_DOUBLE_EQ(m_pCrane->m_TravelMotion.m_dTarget, c.dTarget);
    }
    m_pCrane->m_pHeldObject1 = nullptr;
}

// Each carriage's travel start takes its distance bands by the way to its own target, not to
// where the mast stops one platform length before or after it.
TEST_F(ZephPlanTest, EachTravelStartTakesItsBandsByTheDistanceToItsOwnTarget)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.m_fCranePlatformLength = 1.5f;
    c.SetMotionBandCount(2, 1);
    c.SetProfileCount(2);
    c.SetBandLimits({0.0f, 2.0f, 100.0f});
    // From 1.0: 3.8 is 2.8 away (band 1) though the mast stops 1.3 away at 2.3; 2.8 is 1.8 away
    // (band 0) with the mast 0.3 away.
    struct SCase
    {
        int nCarriage;
        float fTarget;
        int nBand;
    };
    for (const SCase& k : {SCase{0, 3.8f, 1}, SCase{0, 2.8f, 0}, SCase{1, 3.8f, 1}})
    {
        SCOPED_TRACE(testing::Message() << "carriage " << k.nCarriage << " to " << k.fTarget);
        c.SetPositions(1.0f, 1.0f);
        c.m_TravelMotion.m_dPosition = c.m_LiftMotion.m_dPosition = 1.0;
        // With order 1 the mast stops one platform length before carriage 1's target, with
        // order 0 before carriage 2's.
        c.m_nCarriageOrder = k.nCarriage == 0 ? 1 : 0;
        if (k.nCarriage == 0)
        {
            c.m_fTravelTarget = k.fTarget;
            c.m_fLiftTarget = k.fTarget;
            c.StartTravel();
        }
        else
        {
            c.m_fTravelTarget2 = k.fTarget;
            c.m_fLiftTarget2 = k.fTarget;
            c.StartTravel2();
        }
        EXPECT_DOUBLE_EQ(c.m_TravelMotion.m_dTarget, k.fTarget - 1.5f);
        EXPECT_EQ(c.m_TravelMotion.m_nProfile, k.nBand);
        EXPECT_EQ(c.m_LiftMotion.m_nProfile, k.nBand);
    }
}

TEST_F(ZephPlanTest, TheSecondForkFollowsTheFirstInAJointCycle)
{
    for (int nTrackMode : {1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->SetTrackMode(nTrackMode);
        m_pCrane->m_nJobMessageType = 2;
        // Both forks start their cycle together, as the hand-in at the entry starts them.
        m_pCrane->m_nForkState = m_pCrane->m_nForkState2 = nTrackMode == 1 ? 4 : 2;
        m_pCrane->m_bActionDone = 0;
        int nSteps = 0;
        while (m_pCrane->m_nForkState != 10 && nSteps++ < 1000)
        {
            float fDt = 0.05f;
            m_pCrane->RunForkCycleBoth(fDt);
            EXPECT_EQ(m_pCrane->m_nForkState2, m_pCrane->m_nForkState);
            EXPECT_FLOAT_EQ(m_pCrane->m_fForkPosition2, m_pCrane->m_fForkPosition);
            EXPECT_FLOAT_EQ(m_pCrane->m_fForkLift2, m_pCrane->m_fForkLift);
            EXPECT_EQ(m_pCrane->m_bForkExtended2, m_pCrane->m_bForkExtended);
        }
        EXPECT_EQ(m_pCrane->m_nForkState, 10); // out and waiting for the loads
        // Back without loads: the stop ends the action. Lifting forks trace it for each
        // carriage as each comes back empty; sliding platforms once, when both are back.
        CTestDocServices trace;
        m_pCrane->SetDocument(&trace);
        m_pCrane->m_nForkState = m_pCrane->m_nForkState2 = 3;
        for (int i = 0; i < 1000 && m_pCrane->m_nForkState != 0; ++i)
        {
            float fDt = 0.05f;
            m_pCrane->RunForkCycleBoth(fDt);
            EXPECT_FLOAT_EQ(m_pCrane->m_fForkPosition2, m_pCrane->m_fForkPosition);
        }
        m_pCrane->SetDocument(&m_doc);
        EXPECT_EQ(m_pCrane->m_nForkState2, 0);
        EXPECT_EQ(m_pCrane->m_bActionDone, 1);
        ASSERT_EQ(trace.m_Trace.size(), nTrackMode == 1 ? 2u : 1u);
        for (const CTestDocServices::STrace& t : trace.m_Trace)
        {
            EXPECT_EQ(t.m_strText, " Crane Stop.");
            EXPECT_EQ(std::pair(t.m_nSeverity, t.m_nKind), std::pair(0, 9));
        }
    }
}

TEST_F(ZephPlanTest, APairIntoNeighbouringCellsIsStoredInLockStep)
{
    m_pCrane->SetRackCellLength(1.1f);
    // The crane takes a job with carriage order 1: carriage 1 serves the higher bay.
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    std::vector<CGLElement*> loads = {pFirst, pSecond};
    const std::vector<int> seen = StoreAndSeeTheActions(loads);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(seen, (std::vector<int>{1, 8, 1, 9, 0}));
    EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), pFirst);
    EXPECT_EQ(m_pCrane->GetCell(1, 5, 3), pSecond);
    EXPECT_EQ(m_pCrane->m_nCarriageOrder, 1); // back to its rest value at the end
}

// A pair for neighbouring cells whose second load is meant for an exit: the joint put-down
// stores the first load in its cell, then the mast brings platform 2 to the exit, where the
// second load is handed over, and the job ends.
TEST_F(ZephPlanTest, APairWhoseSecondLoadIsForAnExitStoresOneAndDeliversTheOther)
{
    m_pCrane->SetRackCellLength(1.1f);
    m_pCrane->SetTrackMode(1);
    CGLIOSection2* pOut = AttachOutSection();
    pOut->SetDirection(1);
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    pSecond->SetDestination("OUT");
    std::vector<CGLElement*> loads = {pFirst, pSecond};
    for (int i = 0; i < 20000; ++i)
    {
        if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
            loads.erase(loads.begin());
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        if (loads.empty() && m_pCrane->m_ActionList.empty() && m_pCrane->GetCraneMode() == 0 &&
            m_pCrane->GetCraneMode2() == 0 && m_pCrane->m_nCurrentAction == 0)
            break;
    }
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_EQ(std::pair(m_pCrane->GetCraneMode(), m_pCrane->GetCraneMode2()), std::pair(0, 0));
    EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), pFirst);
    EXPECT_EQ(pSecond->GetParentDevice(), pOut);
}

// Without forks the same: a storing pair whose loads turn out, as they are handed in, to be for
// a cell and for an exit (or both for the exit) ends its joint pick-up with both loads on the
// platforms; each load then goes where it is meant to, the joint put-down of neighbouring cells
// running the two carriages' own put-downs in turn when their loads go different ways.
TEST_F(ZephPlanTest, WithoutForksAPairWithALoadForAnExitStoresOneAndDeliversTheOther)
{
    m_pCrane->SetRackCellLength(1.1f);
    struct SCase
    {
        int nCarriageOrder; // 1: the cells stand side by side for this pair
        bool bFirstOut, bSecondOut;
        std::vector<int> actions;
    };
    const SCase cases[] = {{1, false, true, {1, 8, 1, 9, 0}},
                           {1, true, false, {1, 8, 1, 9, 0}},
                           {1, true, true, {1, 8, 1, 9, 0}},
                           {0, false, true, {1, 8, 1, 3, 4, 6, 0}}};
    int nCase = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.nCarriageOrder << " " << c.bFirstOut << " " << c.bSecondOut);
        m_pCrane->ResetForRun();
        m_pCrane->ClearRack();
        // An exit of its own for each case: one that took loads is busy with them.
        const std::string strOut = "OUT" + std::to_string(++nCase);
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = strOut;
        pOut->SetDocument(&m_doc);
        m_doc.AddElement(pOut, true);
        pOut->SetMode(1);
        pOut->SetCapacity(2);
        pOut->SetDirection(1);
        ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
        m_pCrane->m_nCarriageOrder = c.nCarriageOrder;
        m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
        CGLElement* pFirst = m_doc.CreatePallet();
        CGLElement* pSecond = m_doc.CreatePallet();
        if (c.bFirstOut)
            pFirst->SetDestination(strOut);
        if (c.bSecondOut)
            pSecond->SetDestination(strOut);
        std::vector<CGLElement*> loads = {pFirst, pSecond};
        EXPECT_EQ(StoreAndSeeTheActions(loads), c.actions);
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(m_pCrane->GetPlatformLoad(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_EQ(pFirst->GetParentDevice(),
                  c.bFirstOut ? pOut : static_cast<CGLElement*>(m_pCrane));
        EXPECT_EQ(pSecond->GetParentDevice(),
                  c.bSecondOut ? pOut : static_cast<CGLElement*>(m_pCrane));
        EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), c.bFirstOut ? nullptr : pFirst);
        EXPECT_EQ(m_pCrane->GetCell(1, 5, 3), c.bSecondOut ? nullptr : pSecond);
    }
}

// A storing pair waiting at its entry in the joint pick-up ends the waits when the entry is
// deleted, also after one load came (that one is stored), with forks also while both go out for
// the loads; the crane is then free for its next job.
TEST_F(ZephPlanTest, APairWaitingAtADeletedEntryEndsItsWaits)
{
    m_pCrane->SetRackCellLength(1.1f);
    struct SCase
    {
        int nTrackMode;
        bool bFirstIn; // the first load was handed in before the entry went
    };
    int nCase = 0;
    for (const SCase& c : {SCase{0, false}, SCase{0, true}, SCase{1, false}, SCase{2, false},
                           SCase{1, true}, SCase{2, true}})
    {
        SCOPED_TRACE(::testing::Message() << c.nTrackMode << " " << c.bFirstIn);
        m_pCrane->ResetForRun();
        m_pCrane->ClearRack();
        m_pCrane->SetTrackMode(c.nTrackMode);
        // An entry of its own for each case.
        const std::string strEntry = "IN" + std::to_string(++nCase);
        CGLIOSection2* pEntry = AddEntry(strEntry);
        // Neighbouring cells for this carriage order: the loads are taken together.
        m_pCrane->m_nCarriageOrder = 1;
        CMessage* pJob = PairStoring({1, 6, 3}, {1, 5, 3});
        pJob->SetStringParam("m_strDestinationElementName", strEntry);
        pJob->SetStringParam("m_strDestinationElementName2", strEntry);
        m_pCrane->ReceiveTransportInstruction(pJob);
        CGLElement* pFirst = m_doc.CreatePallet();
        bool bIn = false;
        for (int i = 0; i < 20000; ++i)
        {
            if (c.bFirstIn && !bIn && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pFirst))
                bIn = true;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            if (bIn == c.bFirstIn &&
                m_pCrane->m_nCurrentAction == CGLZephMultiCrane::ACTION_LOAD_BOTH &&
                m_pCrane->IsReadyForLoad())
                break;
        }
        ASSERT_TRUE(m_pCrane->IsReadyForLoad());
        // With forks the first load is on carriage 1's fork, out at the entry beside carriage
        // 2's empty one.
        if (c.bFirstIn && c.nTrackMode != 0)
        {
            ASSERT_EQ(m_pCrane->GetPlatformLoad1(), pFirst);
            ASSERT_NE(m_pCrane->GetForkState(), 0);
        }
        if (!c.bFirstIn && c.nTrackMode != 0)
        {
            // Offered a load, both forks go out for it.
            EXPECT_EQ(m_pCrane->AddLoad(pFirst), 0);
            for (int i = 0; i < 5; ++i)
                m_pCrane->TransferStep(0.05f, 0, nullptr);
            ASSERT_NE(m_pCrane->GetForkState(), 0);
        }
        m_doc.SelectElement(pEntry);
        m_doc.OnDelete();
        int nSteps = 0;
        for (; nSteps < 20000 && !(m_pCrane->m_ActionList.empty() && m_pCrane->AreCarriagesIdle());
             ++nSteps)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_LT(nSteps, 20000);
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_NEAR(m_pCrane->m_fForkPosition, 0.0, 1e-6);
        EXPECT_NEAR(m_pCrane->m_fForkPosition2, 0.0, 1e-6);
        EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), c.bFirstIn ? pFirst : nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, 5, 3), nullptr);
    }
}

// A storing pair whose first load is deleted while the second carriage still waits at the entry
// in the joint pick-up: the second carriage takes its load and stores it, with forks as without
// them (with forks, carriage 1's fork drawing back loaded beside carriage 2's out for its load).
TEST_F(ZephPlanTest, ThePairsSecondLoadIsStoredAfterTheFirstWasDeletedAtTheEntry)
{
    m_pCrane->SetRackCellLength(1.1f);
    for (const int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ResetForRun();
        m_pCrane->ClearRack();
        m_pCrane->SetTrackMode(nTrackMode);
        m_pCrane->m_nCarriageOrder = 1;
        m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
        CGLElement* pFirst = m_doc.CreatePallet();
        CGLElement* pSecond = m_doc.CreatePallet();
        bool bIn = false;
        for (int i = 0; i < 20000 && !(bIn && m_pCrane->IsReadyForLoad()); ++i)
        {
            if (!bIn && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pFirst))
                bIn = true;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        }
        ASSERT_EQ(m_pCrane->GetPlatformLoad1(), pFirst);
        ASSERT_EQ(m_pCrane->m_nCurrentAction, CGLZephMultiCrane::ACTION_LOAD_BOTH);
        m_doc.SelectElement(pFirst);
        m_doc.OnDelete();
        bIn = false;
        int nSteps = 0;
        for (; nSteps < 20000 &&
               !(bIn && m_pCrane->m_ActionList.empty() && m_pCrane->AreCarriagesIdle());
             ++nSteps)
        {
            if (!bIn && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pSecond))
                bIn = true;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        }
        EXPECT_LT(nSteps, 20000);
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, 5, 3), pSecond);
    }
}

// While both forks work as one (the joint pick-up and the joint put-down, at the rack, at the
// entry and at the exit), a pallet of the pair deleted leaves the other carriage to end its own
// job: a pair retrieval still hands the other pallet to the exit, a pair storing still stores
// the other load in its cell, and the crane is free for its next job. Neither fork stands out.
TEST_F(ZephPlanTest, APalletDeletedWhileBothForksWorkAsOneLeavesTheOtherJobToEnd)
{
    m_pCrane->SetRackCellLength(1.1f);
    struct SCase
    {
        bool bStoring;
        int nTrackMode;
        int nAction; // deleted in this action with both forks out
        int nStepsIn;
        int nGone; // the carriage whose pallet is deleted
    };
    const int LOAD = CGLZephMultiCrane::ACTION_LOAD_BOTH;
    const int UNLOAD = CGLZephMultiCrane::ACTION_UNLOAD_BOTH;
    const SCase cases[] = {
        {false, 1, LOAD, 1, 0},   {false, 1, LOAD, 1, 1},    {false, 2, LOAD, 5, 0},
        {false, 1, UNLOAD, 1, 0}, {false, 1, UNLOAD, 20, 1}, {false, 2, UNLOAD, 1, 0},
        {false, 2, UNLOAD, 1, 1}, {true, 1, LOAD, 1, 0},     {true, 1, LOAD, 1, 1},
        {true, 2, LOAD, 1, 1},    {true, 1, UNLOAD, 1, 0},   {true, 1, UNLOAD, 1, 1},
        {true, 2, UNLOAD, 1, 0},
    };
    int nCase = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.bStoring << " " << c.nTrackMode << " " << c.nAction
                                          << " " << c.nStepsIn << " " << c.nGone);
        const std::string strOut = "OUT" + std::to_string(++nCase);
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = strOut;
        pOut->SetDocument(&m_doc);
        m_doc.AddElement(pOut, true);
        pOut->SetMode(1);
        pOut->SetCapacity(2);
        ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
        m_pCrane->ResetForRun();
        m_pCrane->ClearRack();
        m_pCrane->SetTrackMode(c.nTrackMode);
        std::vector<CGLElement*> loads;
        if (c.bStoring)
        {
            m_pCrane->m_nCarriageOrder = 1;
            m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
            loads = {m_doc.CreatePallet(), m_doc.CreatePallet()};
        }
        else
        {
            loads = {Pallet(2, 5, 1, "P1"), Pallet(2, 4, 1, "P2")};
            auto* p = new CMessage;
            p->SetIntParam("m_nNyuSyukoMode", 7);
            p->SetIntParam("m_nMessageType", 3);
            p->SetIntParam("m_nMessageType2", 3);
            p->SetStringParam("m_strDestinationElementName", strOut);
            p->SetStringParam("m_strDestinationElementName2", strOut);
            for (const auto& [pszSuffix, nBay] : {std::pair{"", 5}, std::pair{"2", 4}})
            {
                const std::string s(pszSuffix);
                p->SetIntParam("m_nCraneBankDestination" + s, 2);
                p->SetIntParam("m_nCraneBayDestination" + s, nBay);
                p->SetIntParam("m_nCraneLevelDestination" + s, 1);
                p->SetStringParam("m_strIOSecitionName" + s, strOut);
            }
            m_pCrane->ReceiveTransportInstruction(p);
        }
        std::size_t nHanded = c.bStoring ? 0 : loads.size();
        auto out = [](int n) { return n != 0 && n != 1; };
        CGLElement* pGone = loads[static_cast<std::size_t>(c.nGone)];
        CGLElement* pKept = loads[static_cast<std::size_t>(1 - c.nGone)];
        bool bDeleted = false;
        int nSteps = 0, nIn = 0;
        for (; nSteps < 20000; ++nSteps)
        {
            if (nHanded < loads.size() && m_pCrane->IsReadyForLoad() &&
                m_pCrane->AddLoad(loads[nHanded]))
                ++nHanded;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            const bool bBoth = m_pCrane->GetCraneMode() != 0 && m_pCrane->GetCraneMode2() != 0 &&
                               (m_pCrane->GetPlatformLoad1() != nullptr) ==
                                   (m_pCrane->GetPlatformLoad2() != nullptr);
            if (m_pCrane->m_nCurrentAction == c.nAction && nHanded == loads.size() && bBoth &&
                out(m_pCrane->GetForkState()) && out(m_pCrane->m_nForkState2))
                ++nIn;
            if (!bDeleted && nIn >= c.nStepsIn)
            {
                m_doc.SelectElement(pGone);
                m_doc.OnDelete();
                bDeleted = true;
            }
            if (bDeleted && m_pCrane->m_ActionList.empty() && m_pCrane->AreCarriagesIdle())
                break;
        }
        ASSERT_TRUE(bDeleted);
        EXPECT_LT(nSteps, 20000);
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_EQ(m_pCrane->GetForkState(), 0);
        EXPECT_EQ(m_pCrane->m_nForkState2, 0);
        EXPECT_NEAR(m_pCrane->m_fForkPosition, 0.0, 1e-6);
        EXPECT_NEAR(m_pCrane->m_fForkPosition2, 0.0, 1e-6);
        if (c.bStoring)
            EXPECT_EQ(m_pCrane->GetCell(1, c.nGone == 0 ? 5 : 6, 3), pKept);
        else
            EXPECT_EQ(pKept->GetParentDevice(), pOut);
        // The exit goes with the case (with the pallet on it): the crane chooses among its exits.
        m_doc.SelectElement(pOut);
        m_doc.OnDelete();
    }
}

// The same pair saved while the second carriage has its turn (the first load stored): after
// reopening the crane goes on with that turn and ends the job.
TEST_F(ZephPlanTest, APairSavedDuringTheSecondCarriagesTurnEndsAfterAReopen)
{
    m_pCrane->SetRackCellLength(1.1f);
    m_pCrane->SetTrackMode(1);
    CGLIOSection2* pOut = AttachOutSection();
    pOut->SetDirection(1);
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
    CGLElement* pFirst = m_doc.CreatePallet();
    pFirst->m_strName = "FIRST";
    CGLElement* pSecond = m_doc.CreatePallet();
    pSecond->m_strName = "SECOND";
    pSecond->SetDestination("OUT");
    std::vector<CGLElement*> loads = {pFirst, pSecond};
    for (int i = 0; i < 20000 && !(m_pCrane->m_nJointPhase == 1 && m_pCrane->GetCraneMode() == 0);
         ++i)
    {
        if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
            loads.erase(loads.begin());
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    ASSERT_EQ(m_pCrane->m_nCurrentAction, CGLZephMultiCrane::ACTION_UNLOAD_BOTH);
    ASSERT_EQ(m_pCrane->GetCraneMode2(), 14);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLZephMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    for (int i = 0; i < 20000 && !(pRead->m_ActionList.empty() && pRead->GetCraneMode2() == 0 &&
                                   pRead->m_nCurrentAction == 0);
         ++i)
        pRead->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pRead->GetCraneMode2(), 0);
    EXPECT_TRUE(pRead->m_ActionList.empty());
    const CGLElement* pReadOut = doc.FindElementByName("OUT");
    const CGLElement* pReadSecond = doc.FindElementByName("SECOND");
    ASSERT_NE(pReadSecond, nullptr);
    EXPECT_EQ(pReadSecond->GetParentDevice(), pReadOut);
}

// A pair into neighbouring cells saved while both forks are out together for the joint put-down:
// after reopening both forks go on as one and both loads end in their cells.
TEST_F(ZephPlanTest, APairSavedDuringTheJointPutDownEndsTogetherAfterAReopen)
{
    m_pCrane->SetRackCellLength(1.1f);
    m_pCrane->SetTrackMode(1);
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 6, 3}, {1, 5, 3}));
    CGLElement* pFirst = m_doc.CreatePallet();
    pFirst->m_strName = "FIRST";
    CGLElement* pSecond = m_doc.CreatePallet();
    pSecond->m_strName = "SECOND";
    std::vector<CGLElement*> loads = {pFirst, pSecond};
    auto midStroke = [](const CGLZephMultiCrane& c)
    {
        return c.m_nCurrentAction == CGLZephMultiCrane::ACTION_UNLOAD_BOTH &&
               c.GetForkState() == 2 && c.m_fForkPosition != 0.0f;
    };
    for (int i = 0; i < 20000 && !midStroke(*m_pCrane); ++i)
    {
        if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
            loads.erase(loads.begin());
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    ASSERT_TRUE(midStroke(*m_pCrane));
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLZephMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    // The reopened crane goes on step by step as the one that was saved does.
    auto state = [](const CGLZephMultiCrane& c)
    {
        return std::make_tuple(c.m_nCurrentAction, c.GetCraneMode(), c.GetCraneMode2(),
                               c.GetForkState(), c.m_nForkState2, c.m_fForkPosition,
                               c.m_fForkPosition2, c.m_fForkLift, c.m_fTravelPosition);
    };
    int nApart = 0, nDiffering = 0;
    for (int i = 0; i < 20000 && !(pRead->m_ActionList.empty() && pRead->GetCraneMode() == 0 &&
                                   pRead->GetCraneMode2() == 0 && pRead->m_nCurrentAction == 0);
         ++i)
    {
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        pRead->TransferStep(0.05f, 0, nullptr);
        if (state(*pRead) != state(*m_pCrane))
            ++nDiffering;
        if (pRead->m_nCurrentAction == CGLZephMultiCrane::ACTION_UNLOAD_BOTH &&
            (pRead->m_fForkPosition2 != pRead->m_fForkPosition ||
             pRead->m_nForkState2 != pRead->GetForkState()))
            ++nApart;
    }
    EXPECT_EQ(nDiffering, 0);
    EXPECT_EQ(nApart, 0);
    EXPECT_TRUE(pRead->m_ActionList.empty());
    ASSERT_NE(doc.FindElementByName("FIRST"), nullptr);
    EXPECT_EQ(pRead->GetCell(1, 6, 3), doc.FindElementByName("FIRST"));
    EXPECT_EQ(pRead->GetCell(1, 5, 3), doc.FindElementByName("SECOND"));
}

TEST_F(ZephPlanTest, JobMessagesBuiltFromAnInstruction)
{
    using SCell = CGLMultiCrane::SCell;
    // No branch: a message without parameters (a chute transfer is no job of a crane without
    // chutes).
    for (int nType : {7, 8, 9, 10, 0})
    {
        CMessage s;
        if (nType != 0)
            s.SetIntParam("m_nMessageType", nType);
        std::unique_ptr<CMessage> a(m_pCrane->MakeSingleJobFromHalf1({1, 1, 1}, &s));
        std::unique_ptr<CMessage> b(m_pCrane->MakeFrontRelocationJob1({3, 1, 1}, &s));
        EXPECT_EQ(a->GetParamCount(), 0) << nType;
        EXPECT_EQ(b->GetParamCount(), 0) << nType;
    }
    // The destination kept from before the section's frame wins when it is not 0.
    for (auto [fOld, fExpected] : {std::pair{0.0f, 3.3f}, {1.1f, 1.1f}})
    {
        CMessage s;
        s.SetIntParam("m_nMessageType", 2);
        s.SetFloatParam("m_fXDestination", 3.3f);
        s.SetFloatParam("m_fXDestinationOld", fOld);
        s.SetIntParam("m_nPriority", 7);
        std::unique_ptr<CMessage> m(m_pCrane->MakeSingleJob({2, 3, 4}, &s));
        EXPECT_FLOAT_EQ(static_cast<float>(m->GetFloatParam("m_fXDestination")), fExpected);
        EXPECT_EQ(m->GetIntParam("m_nNyuSyukoMode"), 4);
        EXPECT_EQ(m->GetIntParam("m_nBay"), 3);
        EXPECT_EQ(m->FindParam("m_nPriority"), nullptr);
    }
    // A pair of a retrieval and a storing half is built as a storing pair.
    {
        CMessage s;
        s.SetIntParam("m_nMessageType", 3);
        s.SetIntParam("m_nMessageType2", 2);
        s.SetIntParam("m_nPriority", 7);
        s.SetStringParam("m_strPalletName2", "P2");
        std::unique_ptr<CMessage> m(m_pCrane->MakePairJob({1, 2, 3}, {2, 2, 3}, &s));
        EXPECT_EQ(m->GetIntParam("m_nNyuSyukoMode"), 8);
        EXPECT_EQ(m->GetIntParam("m_nBank2"), 2);
        EXPECT_EQ(m->GetStringParam("m_strPalletName2"), "P2");
        EXPECT_EQ(m->FindParam("m_nPriority"), nullptr);
    }
    // Exchanged carriages: carriage 1 takes cell 2 with half 2's job.
    {
        CMessage s;
        s.SetIntParam("m_nMessageType", 2);
        s.SetIntParam("m_nMessageType2", 2);
        s.SetStringParam("m_strPalletName", "ONE");
        s.SetStringParam("m_strPalletName2", "TWO");
        s.SetBoolParam("bChangeActionList", 1);
        std::unique_ptr<CMessage> m(m_pCrane->MakeSwappedPairJob({3, 4, 2}, {1, 5, 2}, &s));
        EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nBank"), m->GetIntParam("m_nBay"),
                                  m->GetIntParam("m_nLevel")),
                  std::make_tuple(1, 5, 2));
        EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nBank2"), m->GetIntParam("m_nBay2"),
                                  m->GetIntParam("m_nLevel2")),
                  std::make_tuple(3, 4, 2));
        EXPECT_EQ(m->GetStringParam("m_strPalletName"), "TWO");
        EXPECT_EQ(m->GetStringParam("m_strPalletName2"), "ONE");
        EXPECT_EQ(m->GetBoolParam("bChangeActionList"), 0);
        // Carriage 1's parameters first; the section type once, not exchanged.
        EXPECT_EQ(ParamNames(*m),
                  NamesWrittenInTurn(
                      "m_fXDestination m_fYDestination m_fZDestination PalletSize SectionType "
                      "m_strDestinationElementName m_strPalletName m_strWorkDestination "
                      "m_nMessageType m_nDepalltizeCount m_nBank m_nBay m_nLevel "
                      "m_fXDestination2 m_fYDestination2 m_fZDestination2 PalletSize2 "
                      "m_strDestinationElementName2 m_strPalletName2 m_strWorkDestination2 "
                      "m_nMessageType2 m_nDepalltizeCount2 m_nBank2 m_nBay2 m_nLevel2 "
                      "m_nNyuSyukoMode m_strWorkName2 m_strWorkName ZDisplacement m_nPurpose "
                      "SeqID BatchID m_strBunkiCode bBatchLast m_nPurpose2 SeqID2 BatchID2 "
                      "m_strBunkiCode2 bBatchLast2"));
    }
    // Storing behind a pallet: carriage 2 lifts the front pallet and sets it back.
    {
        m_pCrane->SetRackCellLength(1.1f);
        CMessage s;
        s.SetIntParam("m_nMessageType", 2);
        s.SetStringParam("m_strDestinationElementName", "IN");
        std::unique_ptr<CMessage> m(m_pCrane->MakeFrontRelocationJob1(SCell{3, 7, 2}, &s));
        EXPECT_EQ(m->GetIntParam("m_nNyuSyukoMode"), 5);
        EXPECT_EQ(m->GetIntParam("m_nMessageType2"), 9);
        EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nCraneBankOriginal2"),
                                  m->GetIntParam("m_nCraneBayOriginal2"),
                                  m->GetIntParam("m_nCraneLevelOriginal2")),
                  std::make_tuple(1, 7, 2));
        EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nCraneBankDestination2"),
                                  m->GetIntParam("m_nCraneBayDestination2"),
                                  m->GetIntParam("m_nCraneLevelDestination2")),
                  std::make_tuple(1, 7, 2));
        EXPECT_FLOAT_EQ(static_cast<float>(m->GetFloatParam("m_fXDestination2")), 7.7f);
        EXPECT_EQ(m->GetIntParam("m_nBank"), 3);
        EXPECT_EQ(m->GetStringParam("m_strDestinationElementName2"), "IN");
    }
}

// A deep retrieval by carriage 2 with a pallet in front: carriage 1 lifts the front pallet into
// the cell carriage 2 empties, at that cell's travel and lift positions; carriage 2 retrieves
// with the instruction's second half, its count and sorting code taken from the first half.
// A single job from the second half carries that half's job under carriage 1's names.
TEST_F(ZephPlanTest, JobMessagesFromTheInstructionsSecondHalf)
{
    m_pCrane->SetRackCellLength(1.5f);
    CMessage s;
    s.SetIntParam("m_nMessageType", 2);
    s.SetIntParam("m_nMessageType2", 6);
    for (const std::string strEnd : {"", "2"})
    {
        const std::string strTag = strEnd.empty() ? "ONE" : "TWO";
        s.SetStringParam("m_strIOSecitionName" + strEnd, "SEC_" + strTag);
        s.SetStringParam("m_strPalletName" + strEnd, "PAL_" + strTag);
        s.SetStringParam("m_strDestination" + strEnd, "DEST_" + strTag);
        s.SetStringParam("SeqID" + strEnd, "SEQ_" + strTag);
        s.SetStringParam("m_strBunkiCode" + strEnd, "BUNKI_" + strTag);
        s.SetFloatParam("m_fZDestination" + strEnd, strEnd.empty() ? 0.25f : 0.75f);
        s.SetIntParam("m_nPurpose" + strEnd, strEnd.empty() ? 1 : 2);
        s.SetIntParam("m_nDepalltizeCount" + strEnd, strEnd.empty() ? 3 : 4);
        s.SetBoolParam("bBatchLast" + strEnd, strEnd.empty() ? 0 : 1);
    }
    s.SetIntParam("m_nCraneExitNO", 5);
    s.SetStringParam("m_strWorkName", "W1");
    s.SetStringParam("m_strWorkName2", "W2");
    s.SetFloatParam("ZDisplacement", 0.5f);

    std::unique_ptr<CMessage> m(m_pCrane->MakeFrontRelocationJob2({3, 6, 4}, &s));
    EXPECT_EQ(m->GetIntParam("m_nNyuSyukoMode"), 5);
    // Carriage 1: the front pallet (1, 6, 4) into the deep cell (3, 6, 4).
    EXPECT_EQ(m->GetIntParam("m_nMessageType"), 9);
    EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nCraneBankOriginal"),
                              m->GetIntParam("m_nCraneBayOriginal"),
                              m->GetIntParam("m_nCraneLevelOriginal")),
              std::make_tuple(1, 6, 4));
    EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nCraneBankDestination"),
                              m->GetIntParam("m_nCraneBayDestination"),
                              m->GetIntParam("m_nCraneLevelDestination")),
              std::make_tuple(3, 6, 4));
    EXPECT_FLOAT_EQ(static_cast<float>(m->GetFloatParam("m_fXDestination")), 9.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m->GetFloatParam("m_fYDestination")),
                    m_pCrane->LevelPosition(4) - m_pCrane->GetCraneBaseHeight());
    EXPECT_FLOAT_EQ(static_cast<float>(m->GetFloatParam("m_fZDestination")), 0.75f);
    EXPECT_EQ(m->GetStringParam("m_strPalletName"), "PAL_TWO");
    // Carriage 2: the retrieval of the deep cell.
    EXPECT_EQ(m->GetIntParam("m_nMessageType2"), 6);
    EXPECT_EQ(std::make_tuple(m->GetIntParam("m_nCraneBankDestination2"),
                              m->GetIntParam("m_nCraneBayDestination2"),
                              m->GetIntParam("m_nCraneLevelDestination2")),
              std::make_tuple(3, 6, 4));
    EXPECT_EQ(m->GetStringParam("m_strIOSecitionName2"), "SEC_TWO");
    EXPECT_EQ(m->GetStringParam("m_strDestination2"), "DEST_TWO");
    EXPECT_EQ(m->GetStringParam("m_strPalletName2"), "PAL_TWO");
    EXPECT_EQ(m->GetIntParam("m_nCraneExitNO"), 5);
    EXPECT_EQ(m->GetIntParam("m_nDepalltizeCount2"), 3);
    EXPECT_EQ(m->GetStringParam("m_strBunkiCode2"), "BUNKI_ONE");
    for (const std::string strEnd : {"", "2"})
    {
        EXPECT_EQ(m->GetIntParam("m_nPurpose" + strEnd), 2) << strEnd;
        EXPECT_EQ(m->GetStringParam("SeqID" + strEnd), "SEQ_TWO") << strEnd;
        EXPECT_EQ(m->GetBoolParam("bBatchLast" + strEnd), 1) << strEnd;
    }
    EXPECT_EQ(m->GetStringParam("m_strWorkName2"), "W2");
    EXPECT_FLOAT_EQ(static_cast<float>(m->GetFloatParam("ZDisplacement")), 0.5f);

    std::unique_ptr<CMessage> single(m_pCrane->MakeSingleJobFromHalf2({2, 8, 1}, &s));
    EXPECT_EQ(single->GetIntParam("m_nNyuSyukoMode"), 3);
    EXPECT_EQ(single->GetIntParam("m_nMessageType"), 6);
    EXPECT_EQ(single->GetIntParam("m_nCraneBayDestination"), 8);
    EXPECT_EQ(single->GetStringParam("m_strIOSecitionName"), "SEC_TWO");
    EXPECT_EQ(single->GetStringParam("m_strPalletName"), "PAL_TWO");
    EXPECT_EQ(single->GetIntParam("m_nDepalltizeCount"), 4);
    EXPECT_EQ(single->GetStringParam("m_strBunkiCode"), "BUNKI_TWO");
    EXPECT_EQ(single->GetIntParam("m_nPurpose"), 2);
    EXPECT_EQ(single->GetStringParam("m_strWorkName"), "W1");
    EXPECT_EQ(single->FindParam("m_nMessageType2"), nullptr);
    EXPECT_EQ(single->FindParam("m_strPalletName2"), nullptr);
}

// A storing of the second half behind a front pallet: carriage 1 stores with that half's job at
// its destination as given, carriage 2 lifts the front pallet and sets it back into its cell (at
// the deep cell's travel and lift positions); carriage 2's batch data are the first half's.
TEST_F(ZephPlanTest, ASecondHalfsStoringBehindAPalletIsCarriageOnesWithCarriageTwoLifting)
{
    m_pCrane->SetRackCellLength(1.5f);
    CMessage s;
    for (const std::string strEnd : {"", "2"})
    {
        const bool b1 = strEnd.empty();
        s.SetIntParam("m_nMessageType" + strEnd, 2);
        s.SetFloatParam("m_fXDestination" + strEnd, b1 ? 14.0f : 15.0f);
        s.SetFloatParam("m_fXDestinationOld" + strEnd, b1 ? 20.0f : 21.0f);
        s.SetFloatParam("m_fYDestination" + strEnd, b1 ? 1.5f : 2.5f);
        s.SetFloatParam("m_fZDestination" + strEnd, b1 ? 5.0f : 6.0f);
        s.SetFloatParam("m_fZDestinationOld" + strEnd, b1 ? 7.0f : 8.0f);
        s.SetFloatParam("PalletSize" + strEnd, b1 ? 1.25f : 1.75f);
        s.SetStringParam("SectionType" + strEnd, b1 ? "S1" : "S2");
        s.SetStringParam("m_strDestinationElementName" + strEnd, b1 ? "E1" : "E2");
        s.SetStringParam("m_strPalletName" + strEnd, b1 ? "P1" : "P2");
        s.SetStringParam("m_strWorkDestination" + strEnd, b1 ? "WD1" : "WD2");
        s.SetIntParam("m_nDepalltizeCount" + strEnd, b1 ? 3 : 4);
        s.SetIntParam("m_nPurpose" + strEnd, b1 ? 5 : 6);
        s.SetStringParam("SeqID" + strEnd, b1 ? "Q1" : "Q2");
        s.SetStringParam("BatchID" + strEnd, b1 ? "B1" : "B2");
        s.SetStringParam("m_strBunkiCode" + strEnd, b1 ? "K1" : "K2");
        s.SetBoolParam("bBatchLast" + strEnd, b1 ? 0 : 1);
    }
    s.SetStringParam("m_strWorkName", "W1");
    s.SetStringParam("m_strWorkName2", "W2");
    s.SetFloatParam("ZDisplacement", 0.5f);
    s.SetIntParam("m_nPriority", 9);
    std::unique_ptr<CMessage> m(m_pCrane->MakeFrontRelocationJob2({3, 6, 4}, &s));
    CMessage e;
    e.SetFloatParam("m_fXDestination", 21.0f);
    e.SetFloatParam("m_fYDestination", 2.5f);
    e.SetFloatParam("m_fZDestination", 8.0f);
    e.SetFloatParam("PalletSize", 1.75f);
    e.SetStringParam("SectionType", "S2");
    e.SetStringParam("m_strDestinationElementName", "E2");
    e.SetStringParam("m_strPalletName", "P2");
    e.SetStringParam("m_strWorkDestination", "WD2");
    e.SetIntParam("m_nMessageType", 2);
    e.SetIntParam("m_nBank", 3);
    e.SetIntParam("m_nBay", 6);
    e.SetIntParam("m_nLevel", 4);
    e.SetIntParam("m_nCraneBankOriginal2", 1);
    e.SetIntParam("m_nCraneBayOriginal2", 6);
    e.SetIntParam("m_nCraneLevelOriginal2", 4);
    e.SetIntParam("m_nCraneBankDestination2", 1);
    e.SetIntParam("m_nCraneBayDestination2", 6);
    e.SetIntParam("m_nCraneLevelDestination2", 4);
    e.SetFloatParam("m_fXDestination2", 9.0f);
    e.SetFloatParam("m_fYDestination2",
                    m_pCrane->LevelPosition(4) - m_pCrane->GetCraneBaseHeight());
    e.SetFloatParam("m_fZDestination2", 6.0f);
    e.SetFloatParam("PalletSize2", 1.75f);
    e.SetStringParam("SectionType2", "S2");
    e.SetStringParam("m_strDestinationElementName2", "E2");
    e.SetStringParam("m_strPalletName2", "P2");
    e.SetStringParam("m_strWorkDestination2", "WD2");
    e.SetIntParam("m_nMessageType2", 9);
    e.SetIntParam("m_nNyuSyukoMode", 5);
    e.SetStringParam("m_strWorkName", "W1");
    e.SetStringParam("m_strWorkName2", "W2");
    e.SetFloatParam("ZDisplacement", 0.5f);
    e.SetIntParam("m_nPurpose", 6);
    e.SetStringParam("SeqID", "Q2");
    e.SetStringParam("BatchID", "B2");
    e.SetIntParam("m_nDepalltizeCount", 4);
    e.SetStringParam("m_strBunkiCode", "K2");
    e.SetBoolParam("bBatchLast", 1);
    e.SetIntParam("m_nPurpose2", 5);
    e.SetStringParam("SeqID2", "Q1");
    e.SetStringParam("BatchID2", "B1");
    e.SetIntParam("m_nDepalltizeCount2", 3);
    e.SetStringParam("m_strBunkiCode2", "K1");
    e.SetBoolParam("bBatchLast2", 0);
    EXPECT_EQ(ParamLines(*m), ParamLines(e));
}

// An instruction that needs no split and no escape is planned as one job that carries both
// halves' batch and sorting data and, for a section's destination, the place the instruction gave
// in the model's frame (the step converts it into the crane's frame once, when the job starts).
// Neither the priority nor, for a pair, the work names go with it.
TEST_F(ZephPlanTest, APlainPlannedJobCarriesTheInstructionsHalves)
{
    m_pCrane->SetPosition(12.0f, 0.0f, 3.0f);
    auto halves = [](CMessage* p, bool bPair)
    {
        for (const std::string strEnd : {"", "2"})
        {
            if (!bPair && !strEnd.empty())
                continue;
            const bool b1 = strEnd.empty();
            p->SetFloatParam("m_fXDestination" + strEnd, b1 ? 14.0f : 15.0f);
            p->SetFloatParam("m_fYDestination" + strEnd, b1 ? 1.5f : 2.5f);
            p->SetFloatParam("m_fZDestination" + strEnd, b1 ? 5.0f : 6.0f);
            p->SetFloatParam("PalletSize" + strEnd, b1 ? 1.25f : 1.75f);
            p->SetStringParam("SectionType" + strEnd, b1 ? "IOSection2" : "OTHER");
            p->SetStringParam("m_strPalletName" + strEnd, b1 ? "P1" : "P2");
            p->SetStringParam("m_strPalletDestination" + strEnd, b1 ? "PD1" : "PD2");
            p->SetIntParam("m_nDepalltizeCount" + strEnd, b1 ? 3 : 4);
            p->SetIntParam("m_nPurpose" + strEnd, b1 ? 5 : 6);
            p->SetStringParam("SeqID" + strEnd, b1 ? "Q1" : "Q2");
            p->SetStringParam("BatchID" + strEnd, b1 ? "B1" : "B2");
            p->SetStringParam("m_strBunkiCode" + strEnd, b1 ? "K1" : "K2");
            p->SetBoolParam("bBatchLast" + strEnd, b1 ? 0 : 1);
        }
        p->SetIntParam("m_nPriority", 9);
        p->SetStringParam("m_strWorkName", "W1");
        p->SetStringParam("m_strWorkName2", "W2");
        p->SetFloatParam("ZDisplacement", 0.5f);
        p->SetBoolParam("bChangeActionList", 1);
    };
    CMessage* pPair = PairStoring({1, 5, 3}, {1, 6, 3});
    halves(pPair, true);
    m_pCrane->ReceiveTransportInstruction(pPair);
    ASSERT_TRUE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 1u);
    {
        // Each half's destination as given (not the crane-frame values the plan worked with);
        // the section type once; the batch data of both halves, the depalletizing counts twice.
        CMessage e;
        e.SetFloatParam("m_fXDestination", 14.0f);
        e.SetFloatParam("m_fYDestination", 1.5f);
        e.SetFloatParam("m_fZDestination", 5.0f);
        e.SetFloatParam("PalletSize", 1.25f);
        e.SetStringParam("SectionType", "IOSection2");
        e.SetStringParam("m_strDestinationElementName", "IN");
        e.SetStringParam("m_strPalletName", "P1");
        e.SetStringParam("m_strWorkDestination", "");
        e.SetIntParam("m_nMessageType", 2);
        e.SetIntParam("m_nBank", 1);
        e.SetIntParam("m_nBay", 5);
        e.SetIntParam("m_nLevel", 3);
        e.SetIntParam("m_nDepalltizeCount", 3);
        e.SetFloatParam("m_fXDestination2", 15.0f);
        e.SetFloatParam("m_fYDestination2", 2.5f);
        e.SetFloatParam("m_fZDestination2", 6.0f);
        e.SetFloatParam("PalletSize2", 1.75f);
        e.SetStringParam("m_strDestinationElementName2", "IN");
        e.SetStringParam("m_strPalletName2", "P2");
        e.SetStringParam("m_strWorkDestination2", "");
        e.SetIntParam("m_nMessageType2", 2);
        e.SetIntParam("m_nBank2", 1);
        e.SetIntParam("m_nBay2", 6);
        e.SetIntParam("m_nLevel2", 3);
        e.SetIntParam("m_nDepalltizeCount2", 4);
        e.SetIntParam("m_nNyuSyukoMode", 8);
        e.SetBoolParam("bChangeActionList", 1);
        e.SetFloatParam("ZDisplacement", 0.5f);
        e.SetIntParam("m_nPurpose", 5);
        e.SetStringParam("SeqID", "Q1");
        e.SetStringParam("BatchID", "B1");
        e.SetStringParam("m_strBunkiCode", "K1");
        e.SetBoolParam("bBatchLast", 0);
        e.SetIntParam("m_nPurpose2", 6);
        e.SetStringParam("SeqID2", "Q2");
        e.SetStringParam("BatchID2", "B2");
        e.SetStringParam("m_strBunkiCode2", "K2");
        e.SetBoolParam("bBatchLast2", 1);
        EXPECT_EQ(ParamLines(*m_pCrane->m_RunQueue.front()), ParamLines(e));
    }
    delete m_pCrane->m_RunQueue.front();
    m_pCrane->m_RunQueue.clear();

    // A single retrieval: the first half's retrieval fields at its own cell, without work names;
    // its plan put the exit's place along the aisle into the instruction.
    const CGLIOSection2* pOut = AttachOutSection();
    Pallet(2, 4, 1, "P1");
    CMessage* pSingle = RetrievalToOut({2, 4, 1});
    halves(pSingle, false);
    pSingle->SetIntParam("m_nCraneExitNO", 2);
    m_pCrane->ReceiveTransportInstruction(pSingle);
    ASSERT_TRUE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 1u);
    CMessage e;
    e.SetIntParam("m_nCraneBankDestination", 2);
    e.SetIntParam("m_nCraneBayDestination", 4);
    e.SetIntParam("m_nCraneLevelDestination", 1);
    e.SetIntParam("m_nMessageType", 3);
    e.SetStringParam("m_strIOSecitionName", "OUT");
    e.SetStringParam("m_strBarcode", "");
    e.SetStringParam("m_strGroup", "");
    e.SetIntParam("m_nCraneExitNO", 2);
    e.SetStringParam("m_strDestination", "");
    e.SetStringParam("m_strPalletName", "P1");
    e.SetStringParam("m_strPalletDestination", "PD1");
    e.SetStringParam("m_strPalletReturnDestination", "");
    e.SetIntParam("m_nDepalltizeCount", 3);
    e.SetIntParam("m_nNyuSyukoMode", 3);
    e.SetFloatParam("ZDisplacement", pOut->m_fPositionY);
    e.SetIntParam("m_nPurpose", 5);
    e.SetStringParam("SeqID", "Q1");
    e.SetStringParam("BatchID", "B1");
    e.SetStringParam("m_strBunkiCode", "K1");
    e.SetBoolParam("bBatchLast", 0);
    EXPECT_EQ(ParamLines(*m_pCrane->m_RunQueue.front()), ParamLines(e));
}

TEST_F(ZephPlanTest, ALiftedPalletTakesItsCarriagesDepalletizingCount)
{
    for (auto [nCarriage, nMark] : {std::pair{1, -1}, {0, 4}})
    {
        CGLElement* p = Pallet(2, 3 + nCarriage, 1);
        auto* pWork = dynamic_cast<CBASEWork*>(p);
        ASSERT_NE(pWork, nullptr);
        pWork->SetDepalletizeCount(9);
        (nCarriage == 0 ? m_pCrane->m_nPalletMark1 : m_pCrane->m_nPalletMark2) = nMark;
        (nCarriage == 0 ? m_pCrane->m_pJobPallet : m_pCrane->m_pJobPallet2) = p;
        // The picks the single-carriage actions call, carriage 1's as well.
        ASSERT_TRUE(nCarriage == 0 ? m_pCrane->PickJobPallet1() : m_pCrane->PickJobPallet2());
        EXPECT_EQ(pWork->GetDepalletizeCount(), nMark);
        EXPECT_EQ(nCarriage == 0 ? m_pCrane->GetPlatformLoad1() : m_pCrane->GetPlatformLoad2(), p);
    }
}

TEST_F(ZephPlanTest, ARetrievalWithReturnWritesThePalletsTextsAndCount)
{
    CGLElement* p = Pallet(2, 4, 3, "RET");
    auto* m = new CMessage;
    m->SetIntParam("m_nMessageType2", 6);
    m->SetIntParam("m_nCraneBankDestination2", 2);
    m->SetIntParam("m_nCraneBayDestination2", 4);
    m->SetIntParam("m_nCraneLevelDestination2", 3);
    m->SetStringParam("m_strIOSecitionName2", "IN");
    m->SetStringParam("m_strDestination2", "PLAIN");
    m->SetStringParam("m_strPalletDestination2", "PALLET");
    m->SetStringParam("m_strShiwakeCode2", "S7");
    m->SetStringParam("BatchID2", "B2");
    m->SetIntParam("m_nDepalltizeCount2", 0);
    std::unique_ptr<CMessage> owned(m);
    ASSERT_EQ(m_pCrane->ReceiveCarriageJob(m, 1), 1);
    EXPECT_EQ(m_pCrane->GetCraneMode2(), 13);
    EXPECT_EQ(m_pCrane->m_pJobPallet2, p);
    EXPECT_EQ(p->m_strDestination, "PALLET");
    EXPECT_EQ(p->GetBatchID(), "B2");
    EXPECT_EQ(m_pCrane->m_nPalletMark2, 0);
    // Without its section the job does not start, but the pallet has its texts already.
    m_pCrane->ClearJob2();
    m->SetStringParam("m_strIOSecitionName2", "NO_SUCH_SECTION");
    m->SetStringParam("m_strPalletDestination2", "PALLET-2");
    m->SetStringParam("m_strShiwakeCode2", "S8");
    EXPECT_EQ(m_pCrane->ReceiveCarriageJob(m, 1), 0);
    EXPECT_EQ(p->m_strDestination, "PALLET-2");
    EXPECT_EQ(p->GetShiwakeCode(), "S8");
    m->SetStringParam("m_strIOSecitionName2", "IN");
    // A destination given as "UNKNOWN", with no pallet destination, leaves the pallet's.
    m_pCrane->ClearJob2();
    m->SetStringParam("m_strDestination2", "UNKNOWN");
    m->SetStringParam("m_strPalletDestination2", "");
    ASSERT_EQ(m_pCrane->ReceiveCarriageJob(m, 1), 1);
    EXPECT_EQ(p->m_strDestination, "PALLET-2");
    m_pCrane->ClearJob2();
    // A cell outside the rack, or one without a pallet, is refused with its text.
    CTestDocServices trace;
    m_pCrane->SetDocument(&trace);
    m->SetIntParam("m_nCraneBankDestination2", 7);
    EXPECT_EQ(m_pCrane->ReceiveCarriageJob(m, 1), 0);
    m->SetIntParam("m_nCraneBankDestination2", 1);
    EXPECT_EQ(m_pCrane->ReceiveCarriageJob(m, 1), 0);
    m_pCrane->SetDocument(&m_doc);
    std::vector<std::string> refusals;
    for (const CTestDocServices::STrace& t : trace.m_Trace)
        refusals.push_back(t.m_strText);
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "ZEPH_1 CRANE_ERROR at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY",
                            "ZEPH_1 No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT"}));
    // The job start leaves the pallet's depalletizing count as it is for a count of 0; the pick
    // then gives the pallet the job's 0.
    m_pCrane->ClearJob2();
    m->SetIntParam("m_nCraneBankDestination2", 2);
    auto* pWork = dynamic_cast<CBASEWork*>(p);
    ASSERT_NE(pWork, nullptr);
    pWork->SetDepalletizeCount(5);
    ASSERT_EQ(m_pCrane->ReceiveCarriageJob(m, 1), 1);
    EXPECT_EQ(pWork->GetDepalletizeCount(), 5);
    ASSERT_TRUE(m_pCrane->PickJobPallet2());
    EXPECT_EQ(pWork->GetDepalletizeCount(), 0);
    m_pCrane->ClearJob2();
    // A type without a job maker starts nothing and is no refusal.
    CMessage other;
    other.SetIntParam("m_nMessageType", 4);
    EXPECT_EQ(m_pCrane->ReceiveCarriageJob(&other, 0), 1);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    EXPECT_EQ(m_pCrane->m_pJobPallet, nullptr);
}

// A single carriage's fork strokes by its job type and platform load: the side of its job state
// or of the bank its fork serves, the plain reach at an IO section and the long one at a deep
// bank otherwise.
TEST_F(ZephPlanTest, TheForkStrokeFollowsTheJobTypeAndThePlatformLoad)
{
    CGLElement* pLoad = m_doc.CreatePallet();
    const float r = m_pCrane->m_fRackSeperation;
    const float rDeep = r + m_pCrane->m_fCraneBaseLength;
    // Job state 13 for bank 2 gives side 1; fork bank 3 gives side 0 (carriage 1). Carriage 2:
    // job bank 1 gives side 0; fork bank 4 gives side 1.
    m_pCrane->m_nCraneMode = m_pCrane->m_nCraneMode2 = 13;
    m_pCrane->m_nJobBank = 2;
    m_pCrane->m_nJobBank2 = 1;
    m_pCrane->m_nForkBank = 3;
    m_pCrane->m_nForkBank2 = 4;
    struct SCase
    {
        int nCarriage, bSlide, nType, bLoaded, nSide;
        float fReach;
    };
    const SCase cases[] = {
        {0, 0, 2, 0, 1, r},      {0, 0, 2, 1, 1, rDeep},  {0, 0, 3, 1, 1, r},
        {0, 0, 3, 0, 1, rDeep},  {0, 0, 9, 0, 1, rDeep},  {0, 0, 6, 1, 1, r},
        {0, 0, 6, 0, 0, rDeep},  {0, 0, 10, 0, 0, rDeep}, {0, 1, 6, 0, 1, rDeep},
        {0, 1, 9, 1, 1, rDeep},  {0, 1, 10, 1, 0, rDeep}, {1, 0, 9, 0, 0, rDeep},
        {1, 0, 10, 0, 1, rDeep}, {1, 0, 2, 0, 0, r},      {1, 1, 6, 0, 0, rDeep},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nCarriage << " slide " << c.bSlide << " type "
                                        << c.nType << " loaded " << c.bLoaded);
        const bool b2 = c.nCarriage == 1;
        (b2 ? m_pCrane->m_nJobMessageType2 : m_pCrane->m_nJobMessageType) = c.nType;
        (b2 ? m_pCrane->m_pHeldObject1 : m_pCrane->m_pHeldObject2) = c.bLoaded ? pLoad : nullptr;
        EXPECT_EQ(m_pCrane->CycleForkSide(c.nCarriage, c.bSlide), c.nSide);
        EXPECT_FLOAT_EQ(m_pCrane->ForkReach(c.nCarriage), c.fReach);
        (b2 ? m_pCrane->m_pHeldObject1 : m_pCrane->m_pHeldObject2) = nullptr;
    }
    // The lifting cycle extends to that side and reach.
    m_pCrane->SetTrackMode(1);
    m_pCrane->m_nJobMessageType = 10;
    m_pCrane->m_nForkState = 2;
    m_pCrane->m_bForkExtended = 1;
    for (int i = 0; i < 400 && m_pCrane->GetForkState() == 2; ++i)
    {
        float fDt = 0.05f;
        m_pCrane->RunForkCycleFor(0, fDt);
    }
    EXPECT_EQ(m_pCrane->GetForkState(), 10);
    EXPECT_FLOAT_EQ(m_pCrane->m_fForkPosition, -rDeep * 0.5f);
}

// In front of a section of two or more places a carriage that has just lifted its retrieval
// pallet in its own load action stands one platform length further on, to the side its order
// gives; any other case stands where the crane base puts it.
TEST_F(ZephPlanTest, ARetrievalPalletForASectionOfTwoPlacesShiftsTheTravelTarget)
{
    CGLElement* pLoad = m_doc.CreatePallet();
    const float L = m_pCrane->m_fCranePlatformLength;
    struct SCase
    {
        int nCarriage, nCapacity, nType, nAction, nMode, bLoaded, nOrder;
        float fShift;
    };
    const SCase cases[] = {
        {0, 2, 3, 2, 3, 1, 1, L},    {0, 2, 3, 2, 3, 1, 0, -L},   {1, 3, 3, 5, 7, 1, 0, -L},
        {0, 1, 3, 2, 3, 1, 1, 0.0f}, {0, 2, 6, 2, 3, 1, 1, 0.0f}, {0, 2, 3, 3, 3, 1, 1, 0.0f},
        {0, 2, 3, 2, 7, 1, 1, 0.0f}, {0, 2, 3, 2, 3, 0, 1, 0.0f}, {1, 2, 3, 2, 7, 1, 1, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        const bool b2 = c.nCarriage == 1;
        m_pEntry->SetCapacity(c.nCapacity);
        (b2 ? m_pCrane->m_pJobTarget2 : m_pCrane->m_pJobTarget) = m_pEntry;
        (b2 ? m_pCrane->m_nJobMessageType2 : m_pCrane->m_nJobMessageType) = c.nType;
        m_pCrane->m_nCurrentAction = c.nAction;
        m_pCrane->m_bEscapeOut = c.nMode;
        (b2 ? m_pCrane->m_pHeldObject1 : m_pCrane->m_pHeldObject2) = c.bLoaded ? pLoad : nullptr;
        m_pCrane->m_nCarriageOrder = c.nOrder;
        const float fPlain = m_pCrane->TravelPositionOfElement(m_pEntry, b2 ? 2 : 1, 1.0f);
        EXPECT_FLOAT_EQ(m_pCrane->SectionTravelTarget(c.nCarriage, m_pEntry, 1.0f),
                        fPlain + c.fShift);
        (b2 ? m_pCrane->m_pHeldObject1 : m_pCrane->m_pHeldObject2) = nullptr;
        (b2 ? m_pCrane->m_pJobTarget2 : m_pCrane->m_pJobTarget) = nullptr;
    }
}

// Two pallets side by side leave the rack on both forks at once and are handed to one output
// section together, with lifting forks and with sliding platforms; the second fork stands where
// the first does in every step of both joint actions.
TEST_F(ZephPlanTest, BothForksTakeTwoPalletsAndHandThemOverTogether)
{
    CGLIOSection2* pOut = AttachOutSection(2);
    CGLZephMultiCrane& c = *m_pCrane;
    for (int nTrackMode : {1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        c.ClearRack();
        c.ResetForRun();
        pOut->ResetForRun();
        c.SetTrackMode(nTrackMode);
        CGLElement* pFirst = Pallet(1, 6, 3);
        CGLElement* pSecond = Pallet(1, 5, 3);
        SetJointPickUp(pFirst, pSecond, pOut);
        int nApart = 0;
        auto runJoint = [&](bool bLoad)
        {
            c.m_bTravelArrived = c.m_bLiftArrived = 1;
            c.m_bActionDone = 0;
            int nSteps = 0;
            for (; nSteps < 2000 && !c.m_bActionDone; ++nSteps)
            {
                float fDt = 0.05f;
                if (bLoad)
                    c.LoadBoth(fDt);
                else
                    c.UnloadBoth(fDt);
                if (c.m_fForkPosition2 != c.m_fForkPosition || c.m_fForkLift2 != c.m_fForkLift ||
                    c.m_nForkState2 != c.GetForkState())
                    ++nApart;
            }
            return nSteps;
        };
        EXPECT_GT(runJoint(true), 2);
        EXPECT_EQ(c.GetCraneMode(), 14);
        EXPECT_EQ(c.GetCraneMode2(), 14);
        EXPECT_EQ(c.GetPlatformLoad1(), pFirst);
        EXPECT_EQ(c.GetPlatformLoad2(), pSecond);
        EXPECT_EQ(c.GetCell(1, 6, 3), nullptr);
        EXPECT_EQ(c.GetCell(1, 5, 3), nullptr);
        EXPECT_EQ(c.GetForkState(), 1);
        EXPECT_EQ(c.m_nJointPhase, 0);
        // Carriage 2's job names another section: both loads still go to carriage 1's.
        c.m_pJobTarget2 = m_pEntry;
        EXPECT_GT(runJoint(false), 2);
        // Both in carriage 1's section, carriage 2's load first (an output section puts each
        // load it takes in front of those it holds); both jobs cleared.
        EXPECT_EQ(pOut->m_WorkList, (std::vector<CGLElement*>{pFirst, pSecond}));
        EXPECT_TRUE(m_pEntry->m_WorkList.empty());
        EXPECT_EQ(c.GetCraneMode(), 0);
        EXPECT_EQ(c.GetCraneMode2(), 0);
        EXPECT_EQ(c.GetForkState(), 0);
        EXPECT_EQ(c.m_nForkState2, 0);
        EXPECT_EQ(c.m_nJointPhase, 0);
        EXPECT_EQ(nApart, 0);
    }
}

// Two pallets taken together for one section of two places: each platform heads for its own
// place (carriage 2 for place 2), the mast follows carriage 1's start, and each pallet takes the
// depalletizing count its carriage's job gave.
TEST_F(ZephPlanTest, AJointRetrievalHeadsEachPlatformForItsOwnPlace)
{
    CGLIOSection2* pOut = AttachOutSection(2);
    // Places 1 and 2 of a 1.8 m section stand 0.3 m before and after its middle.
    pOut->m_fLength = 1.8f;
    pOut->m_fRotationZ = 90.0f;
    pOut->m_fPositionY = -4.0f;
    CGLZephMultiCrane& c = *m_pCrane;
    c.m_fCranePlatformLength = 1.5f;
    c.SetTrackMode(1);
    // A pair retrieval (mode 7) for one shared section, carriage 1 at the higher bay.
    c.m_bEscapeOut = 7;
    c.m_bSameIOSection = 1;
    c.m_nCarriageOrder = 1;
    CGLElement* pFirst = Pallet(1, 6, 3);
    CGLElement* pSecond = Pallet(1, 5, 3);
    for (CGLElement* p : {pFirst, pSecond})
        dynamic_cast<CBASEWork&>(*p).SetDepalletizeCount(9);
    c.m_nPalletMark1 = 2;
    c.m_nPalletMark2 = -1;
    SetJointPickUp(pFirst, pSecond, pOut);
    c.m_bTravelArrived = c.m_bLiftArrived = 1;
    c.m_bActionDone = 0;
    for (int i = 0; i < 2000 && c.GetCraneMode() == 13; ++i)
    {
        float fDt = 0.05f;
        c.LoadBoth(fDt);
    }
    ASSERT_EQ(std::pair(c.GetCraneMode(), c.GetCraneMode2()), std::pair(14, 14));
    EXPECT_EQ(c.GetPlatformLoad1(), pFirst);
    EXPECT_EQ(c.GetPlatformLoad2(), pSecond);
    EXPECT_NEAR(c.GetTravelTarget(), 4.0f + 0.75f - 0.3f, 1e-5);
    EXPECT_NEAR(c.GetTravelTarget2(), 4.0f + 0.75f + 0.3f, 1e-5);
    EXPECT_NEAR(c.m_TravelMotion.m_dTarget, 4.0f + 0.75f - 0.3f, 1e-5);
    EXPECT_EQ(dynamic_cast<CBASEWork&>(*pFirst).GetDepalletizeCount(), 2);
    EXPECT_EQ(dynamic_cast<CBASEWork&>(*pSecond).GetDepalletizeCount(), -1);
}

// A joint delivery to a section without room for the loads waits: both stay on their platforms,
// the forks do not move, and the hand-over goes on once the section has room.
TEST_F(ZephPlanTest, AJointDeliveryWaitsForRoomAtTheSection)
{
    CGLIOSection2* pOut = AttachOutSection(2);
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetTrackMode(1);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pOut->AddBox(m_doc.CreatePallet()));
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    c.m_pHeldObject2 = pFirst; // platform 1
    c.m_pHeldObject1 = pSecond;
    c.m_nCraneMode = c.m_nCraneMode2 = 14;
    c.m_nJobMessageType = c.m_nJobMessageType2 = 3;
    c.m_pJobTarget = c.m_pJobTarget2 = pOut;
    c.m_nForkState = c.m_nForkState2 = 1;
    c.m_bTravelArrived = c.m_bLiftArrived = 1;
    c.m_bActionDone = 0;
    auto run = [&](int nSteps)
    {
        for (int i = 0; i < nSteps && !c.m_bActionDone; ++i)
        {
            float fDt = 0.05f;
            c.UnloadBoth(fDt);
        }
    };
    run(200);
    EXPECT_EQ(c.m_bActionDone, 0);
    EXPECT_EQ(c.GetPlatformLoad1(), pFirst);
    EXPECT_EQ(c.GetPlatformLoad2(), pSecond);
    EXPECT_EQ(std::pair(c.GetForkState(), c.m_nForkState2), std::pair(1, 1));
    EXPECT_FLOAT_EQ(c.m_fForkPosition, 0.0f);
    EXPECT_FLOAT_EQ(c.m_fForkLift, 0.0f);
    EXPECT_EQ(std::pair(c.GetCraneMode(), c.GetCraneMode2()), std::pair(14, 14));
    pOut->ResetForRun(); // the section passes its loads on
    run(2000);
    EXPECT_EQ(c.m_bActionDone, 1);
    EXPECT_EQ(pOut->m_WorkList, (std::vector<CGLElement*>{pFirst, pSecond})); // pSecond came first
    EXPECT_EQ(std::pair(c.GetCraneMode(), c.GetCraneMode2()), std::pair(0, 0));
}

// Two pallets side by side relocated together: both leave their cells on both forks at once for
// the carriages' job cells, their transfer marks are cleared and the mast heads for carriage 1's
// job bay.
TEST_F(ZephPlanTest, BothForksRelocateTwoPalletsTogether)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetTrackMode(1);
    CGLElement* pFirst = Pallet(1, 6, 3);
    CGLElement* pSecond = Pallet(1, 5, 3);
    for (CGLElement* p : {pFirst, pSecond})
        p->SetFlagWord(1, 1); // a transfer was requested for the pallet
    c.m_nCraneMode = c.m_nCraneMode2 = 12;
    c.m_pJobPallet = pFirst;
    c.m_pJobPallet2 = pSecond;
    c.m_nJobBank = c.m_nJobBank2 = 2;
    c.m_nJobBay = 8;
    c.m_nJobBay2 = 7;
    c.m_nJobLevel = 2;
    c.m_nJobLevel2 = 4;
    c.m_bTravelArrived = c.m_bLiftArrived = 1;
    c.m_bActionDone = 0;
    for (int i = 0; i < 2000 && !c.m_bActionDone; ++i)
    {
        float fDt = 0.05f;
        c.LoadBoth(fDt);
    }
    ASSERT_EQ(c.m_bActionDone, 1);
    EXPECT_EQ(c.GetCraneMode(), 6);
    EXPECT_EQ(c.GetCraneMode2(), 6);
    EXPECT_EQ(c.GetPlatformLoad1(), pFirst);
    EXPECT_EQ(c.GetPlatformLoad2(), pSecond);
    EXPECT_EQ(c.GetCell(1, 6, 3), nullptr);
    EXPECT_EQ(c.GetCell(1, 5, 3), nullptr);
    EXPECT_EQ(Cell(pFirst->m_nBank, pFirst->m_nBay, pFirst->m_nLevel), Cell(2, 8, 2));
    EXPECT_EQ(Cell(pSecond->m_nBank, pSecond->m_nBay, pSecond->m_nLevel), Cell(2, 7, 4));
    for (CGLElement* p : {pFirst, pSecond})
        EXPECT_EQ(p->GetFlagWord(1), 0u);
    EXPECT_FLOAT_EQ(c.GetTravelTarget(), c.GetTravelTarget2());
    EXPECT_FLOAT_EQ(c.GetLiftTarget(), c.LevelPosition(2) - c.GetCraneBaseHeight());
}

// Two front pallets moved aside together: both forks lift them out of their cells at once, each
// carriage heads for its own job bay and level, the jobs keep their escape and return states,
// and only a pair of two escapes marks the crane's escape move.
TEST_F(ZephPlanTest, BothForksLiftTwoFrontPalletsAsideTogether)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetRackCellLength(1.1f);
    c.SetTrackMode(1);
    for (auto [nMode2, nEscapeOut] : {std::pair{15, 1}, {16, 7}})
    {
        SCOPED_TRACE(nMode2);
        c.ClearRack();
        c.ResetForRun();
        CGLElement* pFirst = Pallet(1, 6, 3);
        CGLElement* pSecond = Pallet(1, 5, 3);
        c.m_nCraneMode = 15;
        c.m_nCraneMode2 = nMode2;
        c.m_pJobPallet = pFirst;
        c.m_pJobPallet2 = pSecond;
        c.m_nOriginBank = c.m_nOriginBank2 = 1;
        c.m_nJobBank = c.m_nJobBank2 = 2;
        c.m_nJobBay = 8;
        c.m_nJobBay2 = 9;
        c.m_nJobLevel = 2;
        c.m_nJobLevel2 = 4;
        c.m_bEscapeOut = 7;
        c.m_nPalletMark1 = 1;
        c.m_nPalletMark2 = 3;
        c.m_bTravelArrived = c.m_bLiftArrived = 1;
        c.m_bActionDone = 0;
        for (int i = 0; i < 2000 && !c.m_bActionDone; ++i)
        {
            float fDt = 0.05f;
            c.LoadBoth(fDt);
            ASSERT_FLOAT_EQ(c.m_fForkPosition2, c.m_fForkPosition);
        }
        // Each pallet lifted out of its cell takes its carriage's depalletizing count.
        EXPECT_EQ(dynamic_cast<CBASEWork&>(*pFirst).GetDepalletizeCount(), 1);
        EXPECT_EQ(dynamic_cast<CBASEWork&>(*pSecond).GetDepalletizeCount(), 3);
        ASSERT_EQ(c.m_bActionDone, 1);
        EXPECT_EQ(c.GetPlatformLoad1(), pFirst);
        EXPECT_EQ(c.GetPlatformLoad2(), pSecond);
        EXPECT_EQ(c.GetCell(1, 6, 3), nullptr);
        EXPECT_EQ(c.GetCell(1, 5, 3), nullptr);
        EXPECT_EQ(std::pair(c.GetCraneMode(), c.GetCraneMode2()), std::pair(15, nMode2));
        EXPECT_FLOAT_EQ(c.GetTravelTarget(), 8 * 1.1f);
        EXPECT_FLOAT_EQ(c.GetTravelTarget2(), 9 * 1.1f);
        EXPECT_FLOAT_EQ(c.GetLiftTarget(), c.LevelPosition(2) - c.GetCraneBaseHeight());
        EXPECT_FLOAT_EQ(c.GetLiftTarget2(), c.LevelPosition(4) - c.GetCraneBaseHeight());
        EXPECT_EQ(c.GetEscapeOut(), nEscapeOut);
        EXPECT_EQ(std::pair(c.GetForkState(), c.m_nForkState2), std::pair(1, 1));
        c.m_pHeldObject1 = c.m_pHeldObject2 = nullptr;
    }
}

// Without forks, two pallets moved back together from their cells (a return pair, whose joint
// load and unload need no section) leave with the mast aimed at carriage 1's bay for both
// carriages, and each reaches its own cell.
TEST_F(ZephPlanTest, WithoutForksAPairMovedTogetherTravelsByCarriageOnesBay)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetRackCellLength(1.1f);
    CGLElement* pFirst = Pallet(1, 7, 2);
    CGLElement* pSecond = Pallet(1, 6, 2);
    auto* m = new CMessage;
    m->SetIntParam("m_nNyuSyukoMode", 6);
    for (const char* h : {"", "2"})
    {
        const std::string s(h);
        const bool b2 = s == "2";
        m->SetIntParam("m_nMessageType" + s, 10);
        m->SetIntParam("m_nCraneBankOriginal" + s, 1);
        m->SetIntParam("m_nCraneBayOriginal" + s, b2 ? 6 : 7);
        m->SetIntParam("m_nCraneLevelOriginal" + s, 2);
        m->SetIntParam("m_nCraneBankDestination" + s, 3);
        m->SetIntParam("m_nCraneBayDestination" + s, b2 ? 3 : 9);
        m->SetIntParam("m_nCraneLevelDestination" + s, b2 ? 4 : 1);
    }
    c.m_RunQueue.push_back(m);
    std::vector<int> seen;
    bool bChecked = false;
    for (int i = 0; i < 20000; ++i)
    {
        c.TransferStep(0.05f, 0, nullptr);
        if (seen.empty() || seen.back() != c.m_nCurrentAction)
            seen.push_back(c.m_nCurrentAction);
        if (!bChecked && c.GetPlatformLoad1() == pFirst && c.GetPlatformLoad2() == pSecond)
        {
            bChecked = true;
            EXPECT_FLOAT_EQ(c.GetTravelTarget(), 9 * 1.1f);
            EXPECT_FLOAT_EQ(c.GetTravelTarget2(), 9 * 1.1f);
            EXPECT_FLOAT_EQ(c.GetLiftTarget(), c.LevelPosition(1) - c.GetCraneBaseHeight());
            EXPECT_FLOAT_EQ(c.GetLiftTarget2(), c.LevelPosition(4) - c.GetCraneBaseHeight());
        }
        if (seen.size() > 1 && c.m_ActionList.empty() && c.GetCraneMode() == 0 &&
            c.GetCraneMode2() == 0)
            break;
    }
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(seen, (std::vector<int>{1, 8, 1, 9, 0}));
    EXPECT_EQ(c.GetCell(3, 9, 1), pFirst);
    EXPECT_EQ(c.GetCell(3, 3, 4), pSecond);
}

// A joint put-down of a storing pair into the deep bank 3 strokes both sliding platforms to the
// side of bank 1, in front of it, as deep as the bank behind lies.
TEST_F(ZephPlanTest, AJointPutDownIntoTheDeepBankStrokesToItsFrontBanksSide)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetTrackMode(2);
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    pFirst->SetLocation(3, 6, 3);
    pSecond->SetLocation(3, 5, 3);
    SetJointPutDown(pFirst, pSecond, 3);
    float fMin = 0.0f, fMax = 0.0f;
    for (int i = 0; i < 2000 && !c.m_bActionDone; ++i)
    {
        float fDt = 0.05f;
        c.UnloadBoth(fDt);
        fMin = std::min(fMin, c.m_fForkPosition);
        fMax = std::max(fMax, c.m_fForkPosition);
        EXPECT_FLOAT_EQ(c.m_fForkPosition2, c.m_fForkPosition);
    }
    ASSERT_EQ(c.m_bActionDone, 1);
    EXPECT_EQ(c.GetCell(3, 6, 3), pFirst);
    EXPECT_EQ(c.GetCell(3, 5, 3), pSecond);
    EXPECT_FLOAT_EQ(fMin, -(c.m_fRackSeperation + c.m_fCraneBaseLength) * 0.5f);
    EXPECT_EQ(fMax, 0.0f);
}

// A joint put-down whose second cell the rack refuses stores the first load, and both forks
// still go back: the action ends with the refused load on its platform, never in the rack.
TEST_F(ZephPlanTest, AJointPutDownIntoATakenCellStoresTheOtherAndEndsTheAction)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetTrackMode(2);
    c.SetRelocateIfBlocked(0);
    CGLElement* pThere = m_doc.CreatePallet();
    pThere->SetLocation(3, 5, 3);
    ASSERT_TRUE(c.AddRackPalletN(pThere, 3));
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    pFirst->SetLocation(3, 6, 3);
    pSecond->SetLocation(3, 5, 3);
    SetJointPutDown(pFirst, pSecond, 3);
    for (int i = 0; i < 2000 && !c.m_bActionDone; ++i)
    {
        float fDt = 0.05f;
        c.UnloadBoth(fDt);
    }
    ASSERT_EQ(c.m_bActionDone, 1);
    EXPECT_EQ(c.GetCell(3, 6, 3), pFirst);
    EXPECT_EQ(c.GetCell(3, 5, 3), pThere);
    EXPECT_EQ(c.GetCraneMode(), 0);
    EXPECT_EQ(c.m_pHeldObject1, pSecond);
    EXPECT_EQ(c.GetWorkCount(), 2);
}

// A joint put-down where either load names a bank outside the rack stores neither: both stay on
// their platforms with their jobs, and the rack never holds a load that a platform still carries,
// however often the waiting action is run again.
TEST_F(ZephPlanTest, AJointPutDownWithABankOutsideTheRackStoresNeitherLoad)
{
    CGLZephMultiCrane& c = *m_pCrane;
    c.SetTrackMode(2);
    for (auto [nBank1, nBank2] : {std::pair{5, 2}, {2, 0}})
    {
        SCOPED_TRACE(testing::Message() << "banks " << nBank1 << ", " << nBank2);
        CGLElement* pFirst = m_doc.CreatePallet();
        CGLElement* pSecond = m_doc.CreatePallet();
        pFirst->SetLocation(nBank1, 6, 3);
        pSecond->SetLocation(nBank2, 5, 3);
        SetJointPutDown(pFirst, pSecond, 2);
        c.m_nJointPhase = 0;
        for (int i = 0; i < 400; ++i)
        {
            float fDt = 0.05f;
            c.UnloadBoth(fDt);
        }
        EXPECT_EQ(c.m_bActionDone, 0);
        EXPECT_EQ(c.GetWorkCount(), 0);
        EXPECT_EQ(c.m_pHeldObject2, pFirst);
        EXPECT_EQ(c.m_pHeldObject1, pSecond);
        EXPECT_EQ(c.GetCraneMode(), 6);
        EXPECT_EQ(c.GetCraneMode2(), 6);
        c.ClearJob1();
        c.ClearJob2();
    }
}

// An idle crane whose waiting job cannot be planned plans again only after a change: another
// instruction, a changed planning setting, a rack change; then the job runs.
TEST_F(ZephPlanTest, AWaitingJobIsPlannedAgainOnlyAfterAChange)
{
    m_pCrane->ReceiveTransportInstruction(Storing({1, 1, 1}));
    m_pEntry->m_strName = "ELSEWHERE"; // the job's section is not the crane's yet
    m_doc.OnElementRenamed(m_pEntry);
    auto idleSteps = [&](int n)
    {
        const int nBefore = m_pCrane->m_nSkippedScans;
        for (int i = 0; i < n; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        return m_pCrane->m_nSkippedScans - nBefore;
    };
    EXPECT_EQ(idleSteps(1), 0); // the first plan finds nothing
    EXPECT_EQ(idleSteps(20), 20);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"instruction",
         [&] {
             m_pCrane->ReceiveTransportInstruction(Storing({1, 3, 1}));
         }},
        {"pair checks", [&] { m_pCrane->m_bPairChecks = 1; }},
        {"carriage order", [&] { m_pCrane->m_nCarriageOrder = 0; }},
        {"mark", [&] { m_pCrane->SetCellMarks(2, 9, 5, 0); }},
    };
    for (const auto& [pszName, change] : changes)
    {
        SCOPED_TRACE(pszName);
        change();
        EXPECT_EQ(idleSteps(1), 0);
        EXPECT_EQ(idleSteps(5), 5);
    }
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
    // The section gets the job's name and a command tells the crane: the first job starts.
    m_pEntry->m_strName = "IN";
    m_doc.OnElementRenamed(m_pEntry);
    m_pCrane->SetCellMarks(2, 9, 5, 0);
    idleSteps(1);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_FALSE(m_pCrane->m_ActionList.empty());
}

// A retrieval with return names the section the pallet goes to; no name, or the round-robin
// word, lets the crane choose its exit. Each is planned and goes to the crane's output section.
TEST_F(ZephPlanTest, ARetrievalWithReturnWithoutASectionNameGoesToTheExitTheCraneChooses)
{
    for (const char* pszSection : {"OUT", "", "CMD:ROUND_ROBIN"})
    {
        SCOPED_TRACE(pszSection);
        AddCraneAndEntry(std::string("ZEPH_") + pszSection,
                         [](CGLZephMultiCrane& z) { z.SetDoubleFork(1); });
        CGLIOSection2* pOut = AttachOutSection();
        CGLElement* pPallet = Pallet(2, 4, 1, "A");
        CMessage* p = RetrievalToOut({2, 4, 1});
        p->SetIntParam("m_nMessageType", 6);
        p->SetStringParam("m_strIOSecitionName", pszSection);
        m_pCrane->ReceiveTransportInstruction(p);
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
        for (int i = 0; i < 4000 && pPallet->GetParentDevice() != pOut; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(pPallet->GetParentDevice(), pOut);
    }
}

// A retrieval with return that names no section takes the crane's free exits in turn, and the
// choice for carriage 2 leaves carriage 1 on the move it was given.
TEST_F(ZephPlanTest, ARetrievalWithReturnWithoutASectionNameTakesTheExitsInTurn)
{
    CGLIOSection2* pOut = AttachOutSection();
    auto* pOut2 = new CGLIOSection2;
    pOut2->m_strName = "OUT2";
    pOut2->SetDocument(&m_doc);
    m_doc.AddElement(pOut2, true);
    pOut2->SetMode(1);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut2));
    Pallet(1, 2, 1, "FRONT");
    Pallet(2, 4, 3, "RET");
    CMessage escape;
    escape.SetIntParam("m_nMessageType", 9);
    escape.SetIntParam("m_nCraneBankOriginal", 1);
    escape.SetIntParam("m_nCraneBayOriginal", 2);
    escape.SetIntParam("m_nCraneLevelOriginal", 1);
    CMessage m;
    m.SetIntParam("m_nMessageType2", 6);
    m.SetIntParam("m_nCraneBankDestination2", 2);
    m.SetIntParam("m_nCraneBayDestination2", 4);
    m.SetIntParam("m_nCraneLevelDestination2", 3);
    for (CGLIOSection2* pExpected : {pOut, static_cast<CGLIOSection2*>(pOut2), pOut})
    {
        SCOPED_TRACE(pExpected->m_strName);
        ASSERT_EQ(m_pCrane->ReceiveCarriageJob(&escape, 0), 1);
        ASSERT_EQ(m_pCrane->ReceiveCarriageJob(&m, 1), 1);
        EXPECT_EQ(m_pCrane->m_pJobTarget2, pExpected);
        EXPECT_EQ(m_pCrane->GetCraneMode(), 15);
        EXPECT_EQ(m_pCrane->GetCraneMode2(), 13);
        m_pCrane->SetRetrievalReserved(2, 4, 3, 0);
        m_pCrane->ClearJob1();
        m_pCrane->ClearJob2();
    }
}

// A full queue takes a new instruction in place of its oldest retrieval: the queue keeps its
// length, and the next step still plans the new one.
TEST_F(ZephPlanTest, AnInstructionTakingTheOldestsPlaceIsPlannedInTheNextStep)
{
    CMessage* pOldest = Retrieval();
    pOldest->SetStringParam("m_strDestinationElementName", "NOWHERE");
    m_pCrane->ReceiveTransportInstruction(pOldest);
    for (int i = 0; i < 200; ++i)
    {
        CMessage* p = Storing({1, 1, 1});
        p->SetStringParam("m_strDestinationElementName", "NOWHERE");
        m_pCrane->ReceiveTransportInstruction(p);
    }
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 201u);
    ASSERT_TRUE(m_pCrane->m_ActionList.empty());
    m_pCrane->ReceiveTransportInstruction(Storing({1, 3, 1}));
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 201u);
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 200u);
    EXPECT_FALSE(m_pCrane->m_ActionList.empty());
}

// A plan that takes an instruction and drops it (no job mode) is no fruitless plan: the next
// step plans the instruction behind it.
TEST_F(ZephPlanTest, AnInstructionBehindADroppedOneIsPlannedInTheNextStep)
{
    m_pCrane->ReceiveTransportInstruction(Storing({1, 1, 1}, 0));
    m_pCrane->ReceiveTransportInstruction(Storing({1, 3, 1}));
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_FALSE(m_pCrane->m_ActionList.empty());
    EXPECT_EQ(m_pCrane->m_nSkippedScans, 0);
}

// A pair retrieval instruction for two side-by-side pallets is planned, run and handed to one
// output section, whichever carriage serves the higher bay: both pallets leave the rack on both
// forks at once and reach the section, carriage 2's first.
TEST_F(ZephPlanTest, ARetrievalTakesTheCarriageOrderOfItsExitsPlaceAlongTheAisle)
{
    // The exit's place along the aisle goes with the job as its position Y, the value an IO
    // section's own request carries: an exit beyond half the rack (10 bays of 1.1 m, bound
    // -5.5) puts the carriages in order 1, one nearer in order 0.
    CGLIOSection2* pOut = AttachOutSection();
    for (auto [fPositionY, nOrder] : {std::pair{-9.0f, 1}, {-1.0f, 0}, {-5.6f, 1}})
    {
        SCOPED_TRACE(fPositionY);
        m_pCrane->ResetForRun();
        pOut->ResetForRun();
        pOut->SetPositionY(fPositionY);
        Pallet(2, 4, 1);
        CMessage* p = Retrieval();
        p->SetStringParam("m_strDestinationElementName", "OUT");
        p->SetIntParam("m_nCraneBankDestination", 2);
        p->SetIntParam("m_nCraneBayDestination", 4);
        p->SetIntParam("m_nCraneLevelDestination", 1);
        m_pCrane->ReceiveTransportInstruction(p);
        for (int i = 0; i < 10 && m_pCrane->m_bEscapeOut == 0; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_pCrane->m_bEscapeOut, 3);
        EXPECT_EQ(m_pCrane->GetCarriageOrder(), nOrder);
        // The job runs to its end before the next case.
        for (int i = 0;
             i < 20000 && !(m_pCrane->m_ActionList.empty() && m_pCrane->GetCraneMode() == 0); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        pOut->ResetForRun();
    }
}

TEST_F(ZephPlanTest, APlannedPairRetrievalHandsBothPalletsToOneSection)
{
    CGLIOSection2* pOut = AttachOutSection(2);
    struct SCase
    {
        int nBay1, nBay2;
        std::vector<int> actions;
    };
    // Carriage 1 at the higher bay picks both at once; the other way round one after the other.
    const SCase cases[] = {{5, 4, {1, 8, 1, 9, 0}}, {4, 5, {1, 2, 4, 5, 1, 9, 0}}};
    for (int nTrackMode : {0, 1, 2})
        for (const auto& [nBay1, nBay2, actions] : cases)
        {
            SCOPED_TRACE(nBay1 + 10 * nTrackMode);
            m_pCrane->SetTrackMode(nTrackMode);
            pOut->ResetForRun();
            CGLElement* pFirst = Pallet(2, nBay1, 1);
            CGLElement* pSecond = Pallet(2, nBay2, 1);
            auto* p = new CMessage;
            p->SetIntParam("m_nNyuSyukoMode", 7);
            p->SetIntParam("m_nMessageType", 3);
            p->SetIntParam("m_nMessageType2", 3);
            p->SetStringParam("m_strDestinationElementName", "OUT");
            for (const auto& [pszSuffix, nBay] : {std::pair{"", nBay1}, std::pair{"2", nBay2}})
            {
                const std::string s(pszSuffix);
                p->SetIntParam("m_nCraneBankDestination" + s, 2);
                p->SetIntParam("m_nCraneBayDestination" + s, nBay);
                p->SetIntParam("m_nCraneLevelDestination" + s, 1);
                p->SetStringParam("m_strIOSecitionName" + s, "OUT");
            }
            m_pCrane->ReceiveTransportInstruction(p);
            std::vector<int> seen;
            int i = 0;
            for (; i < 20000; ++i)
            {
                m_pCrane->TransferStep(0.05f, 0, nullptr);
                if (seen.empty() || seen.back() != m_pCrane->m_nCurrentAction)
                    seen.push_back(m_pCrane->m_nCurrentAction);
                if (pOut->m_WorkList.size() == 2 && m_pCrane->m_ActionList.empty() &&
                    m_pCrane->GetCraneMode() == 0 && m_pCrane->GetCraneMode2() == 0)
                    break;
            }
            EXPECT_LT(i, 20000);
            EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
            EXPECT_EQ(m_pCrane->GetCell(2, nBay1, 1), nullptr);
            EXPECT_EQ(m_pCrane->GetCell(2, nBay2, 1), nullptr);
            ASSERT_EQ(pOut->m_WorkList.size(), 2u);
            EXPECT_NE(std::find(pOut->m_WorkList.begin(), pOut->m_WorkList.end(), pFirst),
                      pOut->m_WorkList.end());
            EXPECT_NE(std::find(pOut->m_WorkList.begin(), pOut->m_WorkList.end(), pSecond),
                      pOut->m_WorkList.end());
            EXPECT_EQ(seen, actions);
        }
}

// Two pallets taken together for one section head for the section's top, where a load's base
// stands on it: for a lift section that is with its lift up, with the forks or without them.
TEST_F(ZephPlanTest, AJointRetrievalLiftsBothPlatformsToTheSectionsTop)
{
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    pOut->SetMode(1);
    pOut->SetCapacity(2);
    pOut->m_fPositionZ = 0.4f;
    pOut->m_fHeight = 0.6f;
    pOut->SetLiftUpMax(0.3f);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
    CGLZephMultiCrane& c = *m_pCrane;
    struct Case
    {
        int nTrackMode, nForm;
        float fTop; // the section's top above the floor
    };
    for (const Case& k : {Case{0, 0, 1.0f}, Case{0, 4, 1.3f}, Case{1, 4, 1.3f}})
    {
        SCOPED_TRACE(k.nTrackMode * 10 + k.nForm);
        c.ClearRack();
        c.ResetForRun();
        pOut->SetForm(k.nForm);
        pOut->UpdateKindFromForm();
        pOut->ResetForRun();
        c.SetTrackMode(k.nTrackMode);
        CGLElement* pFirst = Pallet(1, 6, 3);
        CGLElement* pSecond = Pallet(1, 5, 3);
        SetJointPickUp(pFirst, pSecond, pOut);
        c.m_bTravelArrived = c.m_bLiftArrived = 1;
        c.m_bActionDone = 0;
        for (int n = 0; n < 2000 && c.GetCraneMode() == 13; ++n)
        {
            float fDt = 0.05f;
            c.LoadBoth(fDt);
        }
        ASSERT_EQ(c.GetCraneMode(), 14);
        EXPECT_FLOAT_EQ(c.m_fLiftTarget, k.fTop - c.m_fCraneBaseHeight);
        EXPECT_FLOAT_EQ(c.m_fLiftTarget2, k.fTop - c.m_fCraneBaseHeight);
    }
}

// What the plan of one instruction found stays with it. A storing pair into the last bay whose
// other cell lies behind a pallet runs as the move out of the way and the pair job; the next
// pair, into middle bays, is still one pair job and not split into two single ones.
TEST_F(ZephPlanTest, ThePlanOfOnePairLeavesTheNextPairWhole)
{
    m_pCrane->m_bPairChecks = 1;
    m_pCrane->m_nRelocateIfBlocked = 0;
    CGLElement* pFront = Pallet(1, 5, 2, "FRONT");
    m_pCrane->SetCellMarks(2, 9, 5, CRANE_CELL_ESCAPE);
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 10, 2}, {3, 5, 2}));
    m_pCrane->ReceiveTransportInstruction(PairStoring({1, 3, 1}, {1, 4, 1}));
    std::vector<CGLElement*> loads;
    for (int i = 0; i < 4; ++i)
        loads.push_back(m_doc.CreatePallet());
    const std::vector<CGLElement*> stored = loads;
    std::vector<int> modes; // the mode of each job as it starts
    for (int i = 0; i < 40000; ++i)
    {
        if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
            loads.erase(loads.begin());
        const bool bIdle = m_pCrane->AreCarriagesIdle();
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        if (bIdle && !m_pCrane->AreCarriagesIdle())
            modes.push_back(m_pCrane->m_bEscapeOut);
        if (loads.empty() && m_pCrane->m_InstructionQueue.empty() && m_pCrane->m_RunQueue.empty() &&
            m_pCrane->AreCarriagesIdle())
            break;
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 8, 8}));
    EXPECT_EQ(m_pCrane->m_bEndBay1, 0);
    EXPECT_EQ(m_pCrane->m_bEndBay2, 0);
    EXPECT_EQ(m_pCrane->GetCell(4, 9, 5), pFront);
    EXPECT_EQ(m_pCrane->GetCell(1, 10, 2), stored[0]);
    EXPECT_EQ(m_pCrane->GetCell(3, 5, 2), stored[1]);
    EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), stored[2]);
    EXPECT_EQ(m_pCrane->GetCell(1, 4, 1), stored[3]);
}

// The work name of a pair job names the rack pallet its carriage serves, whatever cell the job
// gives; a pair job one of whose carriages cannot start shows string 470 and resets the crane.
TEST_F(ZephPlanTest, APairJobServesItsWorkNamesPalletOrStopsTheCrane)
{
    CGLIOSection2* pOut = AttachOutSection(2);
    auto pairRetrieval = [](Cell c1, Cell c2)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", 7);
        p->SetIntParam("m_nMessageType", 3);
        p->SetIntParam("m_nMessageType2", 3);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        for (const auto& [pszSuffix, c] : {std::pair{"", c1}, std::pair{"2", c2}})
        {
            const std::string s(pszSuffix);
            p->SetIntParam("m_nCraneBankDestination" + s, std::get<0>(c));
            p->SetIntParam("m_nCraneBayDestination" + s, std::get<1>(c));
            p->SetIntParam("m_nCraneLevelDestination" + s, std::get<2>(c));
            p->SetStringParam("m_strIOSecitionName" + s, "OUT");
        }
        return p;
    };
    CGLElement* pGiven = Pallet(2, 4, 1, "GIVEN");
    CGLElement* pSecond = Pallet(2, 5, 1, "SECOND");
    CGLElement* pWanted = Pallet(2, 8, 2, "WANTED");
    CMessage* pJob = pairRetrieval({2, 4, 1}, {2, 5, 1});
    pJob->SetStringParam("m_strWorkName", "WANTED");
    m_pCrane->m_RunQueue.push_back(pJob);
    for (int i = 0; i < 20000; ++i)
    {
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        if (pOut->m_WorkList.size() == 2 && m_pCrane->AreCarriagesIdle())
            break;
    }
    ASSERT_EQ(pOut->m_WorkList.size(), 2u);
    EXPECT_NE(std::find(pOut->m_WorkList.begin(), pOut->m_WorkList.end(), pWanted),
              pOut->m_WorkList.end());
    EXPECT_NE(std::find(pOut->m_WorkList.begin(), pOut->m_WorkList.end(), pSecond),
              pOut->m_WorkList.end());
    EXPECT_EQ(m_pCrane->GetCell(2, 4, 1), pGiven);
    EXPECT_EQ(m_pCrane->GetCell(2, 8, 2), nullptr);

    // Carriage 2's cell lies outside the rack: its job cannot start.
    pOut->ResetForRun();
    CScopedMessageRecorder recorder;
    m_pCrane->m_RunQueue.push_back(pairRetrieval({2, 4, 1}, {2, 99, 1}));
    EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 0);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_NE(recorder.GetMessages()[0].m_strText.find(LoadResourceString(470)), std::string::npos);
    EXPECT_EQ(LoadResourceString(470), "ERROR!!: 入出库指示有错误。");
    EXPECT_TRUE(m_pCrane->AreCarriagesIdle());
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    EXPECT_EQ(m_pCrane->GetCell(2, 4, 1), pGiven);
}

// Both carriages of a storing pair wait at the entry with their forks in: the first load the
// entry offers sends both forks out in the same call, and is taken once a fork is out.
TEST_F(ZephPlanTest, AnOfferedLoadSendsBothWaitingForksOut)
{
    ASSERT_NO_FATAL_FAILURE(WaitAtTheEntryWithAStoringPair());
    int i = 0;
    ASSERT_EQ(m_pCrane->GetForkState(), 0);
    ASSERT_EQ(m_pCrane->GetForkState2(), 0);
    CGLElement* pLoad = m_doc.CreatePallet();
    EXPECT_EQ(m_pCrane->AddLoad(pLoad), 0);
    EXPECT_EQ(m_pCrane->GetForkState(), 2);
    EXPECT_EQ(m_pCrane->GetForkState2(), 2);
    for (i = 0; i < 2000 && m_pCrane->GetPlatformLoad1() == nullptr; ++i)
    {
        m_pCrane->AddLoad(pLoad);
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_EQ(m_pCrane->GetPlatformLoad1(), pLoad);
}

// A retrieval instruction refused while it is planned (no pallet carries its bar code, or no
// usable pallet is left) ends the job of the carriage it was for at once: the carriage is idle,
// without the output section the choice had given it, and the instruction is gone.
TEST_F(ZephPlanTest, ARefusedRetrievalLeavesItsCarriageIdle)
{
    struct SCase
    {
        int nMode;
        const char *pszCode1, *pszCode2;
        bool bBlocked; // the pallets stand in blocked cells
    };
    for (const SCase& c :
         {SCase{3, "NONE-1", "", false}, SCase{3, "", "", true}, SCase{7, "", "NONE-2", false}})
    {
        SCOPED_TRACE(c.nMode * 10 + (c.bBlocked ? 1 : 0));
        AddCraneAndEntry("ZEPH_" + std::to_string(c.nMode) + (c.bBlocked ? "B" : ""),
                         [](CGLZephMultiCrane& z) { z.SetDoubleFork(1); });
        AttachOutSection();
        Pallet(2, 4, 1, "A");
        Pallet(2, 6, 1, "B");
        if (c.bBlocked)
        {
            m_pCrane->SetCellMarks(2, 4, 1, CRANE_CELL_DISABLED);
            m_pCrane->SetCellMarks(2, 6, 1, CRANE_CELL_DISABLED);
        }
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", c.nMode);
        p->SetIntParam("m_nMessageType", 3);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        p->SetStringParam("m_strBarcode", c.pszCode1);
        if (c.nMode == 7)
        {
            p->SetIntParam("m_nMessageType2", 3);
            p->SetStringParam("m_strBarcode2", c.pszCode2);
        }
        m_pCrane->ReceiveTransportInstruction(p);
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        const bool b2 = c.nMode == 7; // carriage 2's look-up refuses the pair
        EXPECT_EQ(b2 ? m_pCrane->GetCraneMode2() : m_pCrane->GetCraneMode(), 0);
        EXPECT_EQ(b2 ? m_pCrane->m_pJobTarget2 : m_pCrane->m_pJobTarget, nullptr);
        if (!b2)
        {
            EXPECT_TRUE(m_pCrane->AreCarriagesIdle());
        }
    }
}

// A pair retrieval that is refused because carriage 2's cell is blocked leaves no mark behind:
// carriage 1's pallet and the escape cells stay free for the jobs that follow.
TEST_F(ZephPlanTest, ARefusedPairRetrievalReleasesTheCellsItsCheckReserved)
{
    AttachOutSection(2);
    for (const auto& [b, y, l] : {Cell{3, 2, 1}, Cell{1, 2, 1}, Cell{4, 3, 1}, Cell{2, 3, 1}})
        Pallet(b, y, l);
    m_pCrane->SetCellMarks(1, 5, 1, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(4, 3, 1, CRANE_CELL_DISABLED);
    auto pair = [](Cell c1, Cell c2)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", 7);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        for (const auto& [pszSuffix, c] : {std::pair{"", c1}, std::pair{"2", c2}})
        {
            const std::string s(pszSuffix);
            p->SetIntParam("m_nMessageType" + s, 3);
            p->SetIntParam("m_nCraneBankDestination" + s, std::get<0>(c));
            p->SetIntParam("m_nCraneBayDestination" + s, std::get<1>(c));
            p->SetIntParam("m_nCraneLevelDestination" + s, std::get<2>(c));
            p->SetStringParam("m_strIOSecitionName" + s, "OUT");
        }
        return p;
    };
    m_pCrane->ReceiveTransportInstruction(pair({3, 2, 1}, {4, 3, 1}));
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 2, 1), 0);
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 5, 1), 0);
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 5, 1), CRANE_CELL_ESCAPE);
    // The same pallet is retrieved by the next instruction, its front pallet moved to the
    // escape cell first.
    CMessage* pSingle = RetrievalToOut({3, 2, 1});
    m_pCrane->ReceiveTransportInstruction(pSingle);
    for (int i = 0; i < 5 && !m_pCrane->m_InstructionQueue.empty(); ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_FALSE(m_pCrane->m_ActionList.empty() && m_pCrane->m_RunQueue.empty());
}

// A single-fork crane with no escape cell reports a deep retrieval behind a pallet each time it
// is asked for: the refused instruction does not keep the pallet reserved.
TEST_F(ZephPlanTest, ADeepRetrievalWithNowhereToMoveTheFrontPalletIsReportedEachTime)
{
    CScopedMessageRecorder recorder;
    m_pCrane->SetDoubleFork(0);
    AttachOutSection();
    Pallet(3, 5, 2, "DEEP");
    Pallet(1, 5, 2, "FRONT");
    for (std::size_t n = 1; n <= 2; ++n)
    {
        SCOPED_TRACE(n);
        CMessage* p = RetrievalToOut({3, 5, 2});
        m_pCrane->ReceiveTransportInstruction(p);
        for (int i = 0; i < 5 && !m_pCrane->m_InstructionQueue.empty(); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        ASSERT_EQ(recorder.GetCount(), n);
        EXPECT_NE(recorder.GetMessages()[n - 1].m_strText.find(LoadResourceString(12538) +
                                                               "Location-3-5-2"),
                  std::string::npos);
        EXPECT_EQ(m_pCrane->GetCellFlags(3, 5, 2), 0);
    }
}

// A retrieval whose instruction names no valid mode is dropped after its check: the pallet it
// asked for and the escape cell chosen for its front pallet stay free for the next instruction.
TEST_F(ZephPlanTest, ARetrievalDroppedForItsModeKeepsNoCellReserved)
{
    AttachOutSection();
    Pallet(3, 5, 2, "DEEP");
    Pallet(1, 5, 2, "FRONT");
    m_pCrane->SetCellMarks(2, 8, 3, CRANE_CELL_ESCAPE);
    for (int nMode : {0, 9})
    {
        SCOPED_TRACE(nMode);
        m_pCrane->ReceiveTransportInstruction(RetrievalToOut({3, 5, 2}, nMode));
        for (int i = 0; i < 5 && !m_pCrane->m_InstructionQueue.empty(); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        EXPECT_EQ(m_pCrane->GetCellFlags(3, 5, 2), 0);
        for (int nBank = 1; nBank <= 4; ++nBank)
            EXPECT_EQ(m_pCrane->GetCellFlags(nBank, 8, 3) & CRANE_CELL_STORING_RESERVED, 0)
                << nBank;
    }
    // A proper retrieval of the same pallet is planned, its front pallet moved aside first.
    m_pCrane->ReceiveTransportInstruction(RetrievalToOut({3, 5, 2}));
    for (int i = 0; i < 5 && !m_pCrane->m_InstructionQueue.empty(); ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_FALSE(m_pCrane->m_ActionList.empty() && m_pCrane->m_RunQueue.empty());
}

// A deep retrieval planned while the only escape cell is already taken by an earlier escape does
// not send its front pallet to that cell again: two pallets would be put into one cell.
TEST_F(ZephPlanTest, AFrontPalletIsNotSentToTheEscapeCellAnEarlierEscapeTook)
{
    AttachOutSection();
    Pallet(3, 5, 2, "DEEP1");
    Pallet(1, 5, 2, "FRONT1");
    Pallet(3, 6, 2, "DEEP2");
    Pallet(1, 6, 2, "FRONT2");
    m_pCrane->SetCellMarks(2, 8, 3, CRANE_CELL_ESCAPE);
    auto retrieval = [](int nBay)
    {
        CMessage* p = RetrievalToOut({3, nBay, 2}, 3);
        return p;
    };
    auto escapesInto = [&](int nBank, int nBay, int nLevel)
    {
        return std::count_if(m_pCrane->m_RunQueue.begin(), m_pCrane->m_RunQueue.end(),
                             [&](const CMessage* p)
                             {
                                 return p->GetIntParam("m_nMessageType") == 9 &&
                                        p->GetIntParam("m_nCraneBankDestination") == nBank &&
                                        p->GetIntParam("m_nCraneBayDestination") == nBay &&
                                        p->GetIntParam("m_nCraneLevelDestination") == nLevel;
                             });
    };
    m_pCrane->ReceiveTransportInstruction(retrieval(5));
    ASSERT_TRUE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(escapesInto(4, 8, 3), 1);
    // A pallet stored meanwhile beside the taken cell leaves no escape cell for the next one.
    Pallet(2, 8, 3, "STORED");
    m_pCrane->ReceiveTransportInstruction(retrieval(6));
    m_pCrane->PlanNextJobZ();
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_EQ(escapesInto(4, 8, 3), 1);
}

// With the pair checks on, a pair whose carriage 2 needs an escape move is planned with that
// move: the escape cell carriage 1 took for an earlier instruction, in the last bay, does not
// make the crane report a full rack and drop all its work.
TEST_F(ZephPlanTest, AnEarlierEscapeInTheLastBayDoesNotStopALaterPair)
{
    CScopedMessageRecorder recorder;
    AttachOutSection();
    m_pCrane->m_bPairChecks = 1;
    Pallet(3, 10, 2, "DEEP1");
    Pallet(1, 10, 2, "FRONT1");
    Pallet(3, 3, 2, "DEEP2");
    Pallet(4, 5, 2, "DEEP3");
    Pallet(2, 5, 2, "FRONT3");
    m_pCrane->SetCellMarks(2, 10, 4, CRANE_CELL_ESCAPE);
    auto retrieval = [](int nMode, Cell c1, Cell c2)
    {
        CMessage* p = Retrieval(nMode);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        for (const char* psz : {"", "2"})
        {
            const Cell& c = *psz == 0 ? c1 : c2;
            if (*psz != 0 && nMode != 7)
                continue;
            p->SetIntParam(std::string("m_nMessageType") + psz, 3);
            p->SetIntParam(std::string("m_nCraneBankDestination") + psz, std::get<0>(c));
            p->SetIntParam(std::string("m_nCraneBayDestination") + psz, std::get<1>(c));
            p->SetIntParam(std::string("m_nCraneLevelDestination") + psz, std::get<2>(c));
        }
        return p;
    };
    auto isEscape = [](const CMessage* p, Cell from, Cell to)
    {
        return p->GetIntParam("m_nMessageType") == 9 &&
               std::make_tuple(p->GetIntParam("m_nCraneBankOriginal"),
                               p->GetIntParam("m_nCraneBayOriginal"),
                               p->GetIntParam("m_nCraneLevelOriginal")) == from &&
               std::make_tuple(p->GetIntParam("m_nCraneBankDestination"),
                               p->GetIntParam("m_nCraneBayDestination"),
                               p->GetIntParam("m_nCraneLevelDestination")) == to;
    };
    m_pCrane->ReceiveTransportInstruction(retrieval(3, {3, 10, 2}, {}));
    ASSERT_TRUE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 2u);
    EXPECT_TRUE(isEscape(m_pCrane->m_RunQueue[0], {1, 10, 2}, {4, 10, 4}));
    m_pCrane->SetCellMarks(1, 6, 3, CRANE_CELL_ESCAPE);
    m_pCrane->ReceiveTransportInstruction(retrieval(7, {3, 3, 2}, {4, 5, 2}));
    EXPECT_TRUE(m_pCrane->PlanNextJobZ());
    EXPECT_EQ(recorder.GetCount(), 0u);
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 4u);
    EXPECT_TRUE(isEscape(m_pCrane->m_RunQueue[0], {2, 5, 2}, {3, 6, 3}));
    EXPECT_EQ(m_pCrane->m_RunQueue[1]->GetIntParam("m_nNyuSyukoMode"), 7);
}

// A pair retrieval from two deep cells where only one carriage finds an escape cell for its front
// pallet: no pallet is sent to a cell that does not exist, the other carriage sets the front
// pallet aside instead, and an escape cell that no job uses is free again for the next one.
TEST_F(ZephPlanTest, APairWithAFrontPalletAndNoEscapeCellSetsItAside)
{
    CGLIOSection2* pOut = AttachOutSection();
    auto pair = [](Cell c1, Cell c2)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", 7);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        for (const auto& [s, c] : {std::pair{std::string(), c1}, std::pair{std::string("2"), c2}})
        {
            p->SetIntParam("m_nMessageType" + s, 3);
            p->SetIntParam("m_nCraneBankDestination" + s, std::get<0>(c));
            p->SetIntParam("m_nCraneBayDestination" + s, std::get<1>(c));
            p->SetIntParam("m_nCraneLevelDestination" + s, std::get<2>(c));
        }
        return p;
    };
    auto cellOf = [](const CMessage* p, const std::string& s)
    {
        return std::make_tuple(p->GetIntParam("m_nCraneBankDestination" + s),
                               p->GetIntParam("m_nCraneBayDestination" + s),
                               p->GetIntParam("m_nCraneLevelDestination" + s));
    };
    // Carriage 1 behind a pallet with no escape cell at all, carriage 2 free to reach its pallet.
    Pallet(3, 5, 2, "DEEP1");
    Pallet(1, 5, 2, "FRONT1");
    Pallet(4, 7, 2, "DEEP2");
    m_pCrane->ReceiveTransportInstruction(pair({3, 5, 2}, {4, 7, 2}));
    m_pCrane->PlanNextJobZ();
    ASSERT_FALSE(m_pCrane->m_RunQueue.empty());
    for (const CMessage* p : m_pCrane->m_RunQueue)
        for (const char* s : {"", "2"})
            if (p->GetIntParam(std::string("m_nMessageType") + s) != 0)
            {
                EXPECT_NE(cellOf(p, s), std::make_tuple(0, 0, 0));
            }
    // Carriage 1 moves the front pallet into the cell carriage 2 empties.
    const CMessage* pFirst = m_pCrane->m_RunQueue.front();
    EXPECT_EQ(pFirst->GetIntParam("m_nMessageType"), 9);
    EXPECT_EQ(pFirst->GetIntParam("m_nCraneBankOriginal"), 1);
    EXPECT_EQ(cellOf(pFirst, ""), std::make_tuple(3, 5, 2));
    EXPECT_EQ(cellOf(pFirst, "2"), std::make_tuple(3, 5, 2));
    for (int i = 0; i < 20000 && pOut->m_WorkList.empty(); ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pOut->m_WorkList.size(), 1u);
    EXPECT_EQ(pOut->m_WorkList.front()->m_strName, "DEEP1");
    for (int i = 0; i < 20000 && !m_pCrane->AreCarriagesIdle(); ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_NE(m_pCrane->GetCell(3, 5, 2), nullptr);
    EXPECT_EQ(m_pCrane->GetCell(3, 5, 2)->m_strName, "FRONT1");

    // Both behind pallets and one escape cell between them: both front pallets are set aside by
    // the other carriage, and the escape cell carriage 1 had reserved is left free.
    m_pCrane->ResetForRun();
    m_pCrane->ClearRack();
    pOut->ResetForRun();
    Pallet(3, 2, 2, "DEEP1");
    Pallet(1, 2, 2, "FRONT1");
    Pallet(4, 3, 2, "DEEP2");
    Pallet(2, 3, 2, "FRONT2");
    Pallet(4, 9, 4, "BEHIND");
    m_pCrane->SetCellMarks(2, 9, 4, CRANE_CELL_ESCAPE);
    m_pCrane->ReceiveTransportInstruction(pair({3, 2, 2}, {4, 3, 2}));
    m_pCrane->PlanNextJobZ();
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 2u);
    for (const CMessage* p : m_pCrane->m_RunQueue)
        EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 5);
    EXPECT_EQ(m_pCrane->GetCellFlags(2, 9, 4), CRANE_CELL_ESCAPE);
}

// The same set-aside for a pair of retrievals with return to the section the crane chooses in
// turn: the choice for carriage 2 leaves carriage 1 on its move of the front pallet, which stays
// in the rack while the deep pallet goes out.
TEST_F(ZephPlanTest, ASetAsideBesideARetrievalWithReturnKeepsTheFrontPalletInTheRack)
{
    CGLIOSection2* pOut = AttachOutSection();
    auto* p = new CMessage;
    p->SetIntParam("m_nNyuSyukoMode", 7);
    for (const auto& [s, c] :
         {std::pair{std::string(), Cell{3, 5, 2}}, std::pair{std::string("2"), Cell{4, 7, 2}}})
    {
        p->SetIntParam("m_nMessageType" + s, 6);
        p->SetIntParam("m_nCraneBankDestination" + s, std::get<0>(c));
        p->SetIntParam("m_nCraneBayDestination" + s, std::get<1>(c));
        p->SetIntParam("m_nCraneLevelDestination" + s, std::get<2>(c));
        p->SetStringParam("m_strIOSecitionName" + s, "CMD:ROUND_ROBIN");
    }
    p->SetStringParam("m_strDestinationElementName", "OUT");
    Pallet(3, 5, 2, "DEEP1");
    Pallet(1, 5, 2, "FRONT1");
    Pallet(4, 7, 2, "DEEP2");
    m_pCrane->ReceiveTransportInstruction(p);
    for (int i = 0; i < 10 && m_pCrane->m_bEscapeOut == 0; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_bEscapeOut, 5);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 15);
    EXPECT_EQ(m_pCrane->GetCraneMode2(), 13);
    for (int i = 0; i < 20000 && pOut->m_WorkList.empty(); ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pOut->m_WorkList.size(), 1u);
    EXPECT_EQ(pOut->m_WorkList.front()->m_strName, "DEEP1");
    for (int i = 0; i < 20000 && m_pCrane->GetCell(3, 5, 2) == nullptr; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_NE(m_pCrane->GetCell(3, 5, 2), nullptr);
    EXPECT_EQ(m_pCrane->GetCell(3, 5, 2)->m_strName, "FRONT1");
}

// A transfer between a rack cell and a chute (types 7 and 8) is no instruction for a crane
// without chutes: it stays queued and no job is planned for it, while a retrieval of the same
// pallet behind it is planned and runs.
TEST_F(ZephPlanTest, AChuteTransferStaysQueuedOnACraneWithoutChutes)
{
    AttachOutSection();
    Pallet(2, 4, 1, "P1");
    for (int nType : {7, 8})
    {
        SCOPED_TRACE(nType);
        CMessage* p = RetrievalToOut({2, 4, 1});
        p->SetIntParam("m_nMessageType", nType);
        m_pCrane->ReceiveTransportInstruction(p);
    }
    for (int i = 0; i < 5; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
    EXPECT_EQ(m_pCrane->m_InstructionQueue[0]->GetIntParam("m_nMessageType"), 7);
    EXPECT_EQ(m_pCrane->m_InstructionQueue[1]->GetIntParam("m_nMessageType"), 8);
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    m_pCrane->ReceiveTransportInstruction(RetrievalToOut({2, 4, 1}));
    for (int i = 0; i < 5 && m_pCrane->m_InstructionQueue.size() > 2; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
    EXPECT_FALSE(m_pCrane->m_ActionList.empty() && m_pCrane->m_RunQueue.empty());
}

// With the pair checks on, a pair retrieval one of whose cells lies in the last bay is run with
// the carriages exchanged: carriage 1 takes carriage 2's cell with the second half of the
// instruction and carriage 2 the first, so each pallet still leaves with its own half's
// destination.
TEST_F(ZephPlanTest, APairRetrievalFromTheLastBayExchangesTheCarriages)
{
    CGLIOSection2* pOut = AttachOutSection(2);
    m_pCrane->m_bPairChecks = 1;
    struct SCase
    {
        Cell p1, p2;
    };
    for (const SCase& c : {SCase{{2, 10, 1}, {2, 5, 1}}, SCase{{2, 5, 1}, {2, 10, 1}}})
    {
        SCOPED_TRACE(std::get<1>(c.p1));
        m_pCrane->ResetForRun();
        pOut->ResetForRun();
        CGLElement* pFirst = Pallet(std::get<0>(c.p1), std::get<1>(c.p1), std::get<2>(c.p1));
        CGLElement* pSecond = Pallet(std::get<0>(c.p2), std::get<1>(c.p2), std::get<2>(c.p2));
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", 7);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        for (const auto& [pszSuffix, cell, pszDest] :
             {std::tuple{"", c.p1, "D1"}, std::tuple{"2", c.p2, "D2"}})
        {
            const std::string s(pszSuffix);
            p->SetIntParam("m_nMessageType" + s, 6);
            p->SetIntParam("m_nCraneBankDestination" + s, std::get<0>(cell));
            p->SetIntParam("m_nCraneBayDestination" + s, std::get<1>(cell));
            p->SetIntParam("m_nCraneLevelDestination" + s, std::get<2>(cell));
            p->SetStringParam("m_strIOSecitionName" + s, "OUT");
            p->SetStringParam("m_strPalletDestination" + s, pszDest);
        }
        m_pCrane->ReceiveTransportInstruction(p);
        EXPECT_FALSE(m_pCrane->PlanNextJobZ());
        ASSERT_EQ(m_pCrane->m_RunQueue.size(), 1u);
        const CMessage* pJob = m_pCrane->m_RunQueue.front();
        EXPECT_EQ(std::make_tuple(pJob->GetIntParam("m_nCraneBankDestination"),
                                  pJob->GetIntParam("m_nCraneBayDestination"),
                                  pJob->GetIntParam("m_nCraneLevelDestination")),
                  c.p2);
        EXPECT_EQ(pJob->GetStringParam("m_strPalletDestination"), "D2");
        EXPECT_EQ(std::make_tuple(pJob->GetIntParam("m_nCraneBankDestination2"),
                                  pJob->GetIntParam("m_nCraneBayDestination2"),
                                  pJob->GetIntParam("m_nCraneLevelDestination2")),
                  c.p1);
        EXPECT_EQ(pJob->GetStringParam("m_strPalletDestination2"), "D1");
        // Exactly the exchanged pair's parameters, written carriage 1's first: the job lists
        // them as a message written in that order does (a model saved now keeps that order).
        EXPECT_EQ(
            ParamNames(*pJob),
            NamesWrittenInTurn(
                "m_nCraneBankDestination m_nCraneBayDestination m_nCraneLevelDestination "
                "m_nMessageType m_strIOSecitionName m_strBarcode m_strGroup m_strDestination "
                "m_strPalletName m_strPalletDestination m_strPalletReturnDestination "
                "m_nDepalltizeCount m_nCraneExitNO m_nCraneBankDestination2 "
                "m_nCraneBayDestination2 m_nCraneLevelDestination2 m_nMessageType2 "
                "m_strIOSecitionName2 m_strBarcode2 m_strGroup2 m_strDestination2 "
                "m_strPalletName2 m_strPalletDestination2 m_strPalletReturnDestination2 "
                "m_nDepalltizeCount2 m_nNyuSyukoMode m_strWorkName2 m_strWorkName ZDisplacement "
                "m_nPurpose SeqID BatchID m_strBunkiCode bBatchLast m_nPurpose2 SeqID2 BatchID2 "
                "m_strBunkiCode2 bBatchLast2"));
        int i = 0;
        for (; i < 20000; ++i)
        {
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            if (pOut->m_WorkList.size() == 2 && m_pCrane->m_ActionList.empty() &&
                m_pCrane->GetCraneMode() == 0 && m_pCrane->GetCraneMode2() == 0)
                break;
        }
        EXPECT_LT(i, 20000);
        EXPECT_EQ(pFirst->GetDestination(), "D1");
        EXPECT_EQ(pSecond->GetDestination(), "D2");
    }
}

// A storing pair whose work name names a rack pallet gives carriage 1 that pallet's cell, whatever
// cell the job itself gave; carriage 2 keeps its own cell. (The named pallet still stands there,
// so the load is stored in another cell of that bank.)
TEST_F(ZephPlanTest, AStoringPairsWorkNameGivesCarriageOneThePalletsCell)
{
    CGLElement* pNamed = Pallet(3, 7, 2, "NAMED");
    CMessage* pJob = PairStoring({1, 5, 3}, {1, 6, 3});
    pJob->SetStringParam("m_strWorkName", "NAMED");
    m_pCrane->m_RunQueue.push_back(pJob);
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(std::tuple(m_pCrane->m_nTargetBank, m_pCrane->m_nTargetBay, m_pCrane->m_nTargetLevel),
              Cell(3, 7, 2));
    EXPECT_EQ(
        std::tuple(m_pCrane->m_nTargetBank2, m_pCrane->m_nTargetBay2, m_pCrane->m_nTargetLevel2),
        Cell(1, 6, 3));
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    std::vector<CGLElement*> loads = {pFirst, pSecond};
    for (int i = 0; i < 20000; ++i)
    {
        if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
            loads.erase(loads.begin());
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        if (loads.empty() && m_pCrane->m_ActionList.empty() && m_pCrane->GetCraneMode() == 0 &&
            m_pCrane->GetCraneMode2() == 0)
            break;
    }
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(m_pCrane->GetCell(3, 7, 2), pNamed);
    EXPECT_EQ(m_pCrane->GetCell(1, 5, 3), nullptr);
    EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), pSecond);
    EXPECT_EQ(pFirst->m_nBank, 3);
    EXPECT_EQ(m_pCrane->GetCell(pFirst->m_nBank, pFirst->m_nBay, pFirst->m_nLevel), pFirst);
}

// A job message of a mode outside 1 to 8 is dropped: the step answers 0 and the crane stays idle
// and untraced. A pair job that starts is traced once as the crane's start (severity 0, kind 8),
// runs its first action at once and keeps its mode and its action-list choice.
TEST_F(ZephPlanTest, AJobOfAnUnknownModeIsDroppedAndAStartedPairIsTraced)
{
    CTestDocServices trace;
    m_pCrane->SetDocument(&trace);
    for (const int nMode : {0, 9, -1})
    {
        SCOPED_TRACE(nMode);
        CMessage* pJob = PairStoring({1, 5, 3}, {1, 6, 3});
        pJob->SetIntParam("m_nNyuSyukoMode", nMode);
        m_pCrane->m_RunQueue.push_back(pJob);
        EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 0);
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        EXPECT_TRUE(m_pCrane->AreCarriagesIdle());
        EXPECT_TRUE(trace.m_Trace.empty());
    }
    CMessage* pJob = PairStoring({1, 5, 3}, {1, 6, 3});
    pJob->SetBoolParam("bChangeActionList", 1);
    m_pCrane->m_RunQueue.push_back(pJob);
    EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 1);
    ASSERT_EQ(trace.m_Trace.size(), 1u);
    EXPECT_EQ(trace.m_Trace[0].m_strText, " Crane Start.");
    EXPECT_EQ(std::pair(trace.m_Trace[0].m_nSeverity, trace.m_Trace[0].m_nKind), std::pair(0, 8));
    EXPECT_EQ(trace.m_Trace[0].m_pElement, m_pCrane);
    EXPECT_EQ(m_pCrane->m_bEscapeOut, 8);
    EXPECT_EQ(m_pCrane->m_bChangeActionList, 1);
    EXPECT_EQ(m_pCrane->m_bPairJob, 1);
    EXPECT_EQ(m_pCrane->m_nCurrentAction, 1);
    m_pCrane->SetDocument(&m_doc);
}

// Two pallets returned together into their cells: with forks the joint put-down marks the escape
// as over (the mark goes to 0); without forks nothing marks it, and the mark keeps the running
// job's mode until the next job starts.
TEST_F(ZephPlanTest, AJointReturnClearsTheEscapeMarkOnlyWithForks)
{
    for (const int nTrackMode : {0, 1})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(nTrackMode);
        CGLZephMultiCrane& c = *m_pCrane;
        CGLElement* pLoad1 = m_doc.CreatePallet();
        CGLElement* pLoad2 = m_doc.CreatePallet();
        c.m_pHeldObject2 = pLoad1;
        c.m_pHeldObject1 = pLoad2;
        c.m_nCraneMode = c.m_nCraneMode2 = 16;
        c.m_nJobBank = 1, c.m_nJobBay = 5, c.m_nJobLevel = 2;
        c.m_nJobBank2 = 1, c.m_nJobBay2 = 6, c.m_nJobLevel2 = 2;
        c.m_bTravelArrived = c.m_bLiftArrived = 1;
        c.m_bTravelArrived2 = c.m_bLiftArrived2 = 1;
        c.m_nForkState = c.m_nForkState2 = nTrackMode == 0 ? 0 : 1;
        c.m_bEscapeOut = 6; // the running pair job's mode
        c.m_ActionList = {CGLZephMultiCrane::ACTION_UNLOAD_BOTH};
        c.m_bActionDone = 1;
        for (int i = 0; i < 2000 && !(c.m_ActionList.empty() && c.m_bActionDone == 1); ++i)
            c.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(c.GetCell(1, 5, 2), pLoad1);
        ASSERT_EQ(c.GetCell(1, 6, 2), pLoad2);
        EXPECT_EQ(c.GetCraneMode(), 0);
        EXPECT_EQ(c.GetCraneMode2(), 0);
        EXPECT_EQ(c.GetEscapeOut(), nTrackMode == 0 ? 6 : 0);
        c.m_ActionList.clear();
        c.m_bActionDone = 0;
    }
}

// A storing instruction waits while a load on its entry is bound for one of the crane's exits
// that still holds a load; once the exit is clear the instruction is planned.
TEST_F(ZephPlanTest, AStoringInstructionWaitsWhileItsEntrysLoadIsBoundForATakenExit)
{
    CGLIOSection2* pOut = AttachOutSection();
    pOut->SetDirection(1);
    CGLElement* pWaiting = m_doc.CreatePallet();
    pWaiting->SetDestination("OUT");
    CGLElement* pStanding = m_doc.CreatePallet();
    m_pEntry->m_WorkList.push_back(pWaiting);
    pOut->m_WorkList.push_back(pStanding);
    m_pCrane->ReceiveTransportInstruction(Storing({1, 3, 1}));
    for (int i = 0; i < 3; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 3, 1) & CRANE_CELL_STORING_RESERVED, 0);
    pOut->m_WorkList.clear();
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_FALSE(m_pCrane->m_ActionList.empty());
    m_pEntry->m_WorkList.clear();
}

// With the pair checks on, a storing pair one of whose cells lies in the last bay is split into
// single jobs, each escape move just before the job it clears the way for; a pair the split
// leaves whole runs as one pair job after its escape move.
TEST_F(ZephPlanTest, AStoringPairIntoTheLastBayIsSplitAroundItsEscapeMoves)
{
    using Move =
        std::tuple<int, Cell, Cell>; // mode, escape source or (0, 0, 0), job or escape cell
    struct SCase
    {
        const char* pszName;
        Cell c1, c2;
        std::vector<Cell> fronts;
        std::vector<Move> queue; // escape targets are checked apart: (0, 0, 0) here
    };
    const Cell none{0, 0, 0};
    const std::vector<SCase> cases = {
        {"both blocked, carriage 2 in the last bay",
         {3, 5, 2},
         {4, 10, 2},
         {{1, 5, 2}, {2, 10, 2}},
         {{1, {1, 5, 2}, none},
          {4, none, {3, 5, 2}},
          {1, {2, 10, 2}, none},
          {4, none, {4, 10, 2}}}},
        {"carriage 1 blocked in the last bay",
         {3, 10, 2},
         {2, 4, 2},
         {{1, 10, 2}},
         {{1, {1, 10, 2}, none}, {4, none, {3, 10, 2}}, {4, none, {2, 4, 2}}}},
        {"carriage 1 blocked, carriage 2 in the last bay",
         {3, 5, 2},
         {2, 10, 2},
         {{1, 5, 2}},
         {{1, {1, 5, 2}, none}, {8, none, {3, 5, 2}}}},
        {"carriage 2 blocked in the last bay",
         {1, 4, 2},
         {4, 10, 2},
         {{2, 10, 2}},
         {{4, none, {1, 4, 2}}, {1, {2, 10, 2}, none}, {4, none, {4, 10, 2}}}},
        {"carriage 2 blocked, carriage 1 in the last bay",
         {1, 10, 2},
         {4, 5, 2},
         {{2, 5, 2}},
         {{1, {2, 5, 2}, none}, {8, none, {1, 10, 2}}}},
        {"nothing blocked, carriage 1 in the last bay",
         {1, 10, 2},
         {2, 4, 2},
         {},
         {{4, none, {1, 10, 2}}, {4, none, {2, 4, 2}}}},
    };
    m_pCrane->m_bPairChecks = 1;
    m_pCrane->m_nRelocateIfBlocked = 0; // the wished cells stay the cells
    CScopedMessageRecorder recorder;
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        m_pCrane->ResetForRun();
        m_pCrane->ClearRack();
        for (const Cell& e : {Cell{1, 2, 4}, Cell{2, 2, 4}, Cell{1, 3, 4}, Cell{2, 3, 4}})
            m_pCrane->SetCellMarks(std::get<0>(e), std::get<1>(e), std::get<2>(e),
                                   CRANE_CELL_ESCAPE);
        for (const Cell& f : k.fronts)
            Pallet(std::get<0>(f), std::get<1>(f), std::get<2>(f));
        m_pCrane->ReceiveTransportInstruction(PairStoring(k.c1, k.c2));
        m_pCrane->PlanNextJobZ();
        std::vector<Move> queue;
        for (const CMessage* p : m_pCrane->m_RunQueue)
        {
            const int nMode = p->GetIntParam("m_nNyuSyukoMode");
            if (nMode == 1)
            {
                queue.emplace_back(nMode,
                                   Cell{p->GetIntParam("m_nCraneBankOriginal"),
                                        p->GetIntParam("m_nCraneBayOriginal"),
                                        p->GetIntParam("m_nCraneLevelOriginal")},
                                   none);
                // The front pallet goes to an escape cell, never into the last bay.
                EXPECT_EQ(p->GetIntParam("m_nCraneLevelDestination"), 4);
                EXPECT_LT(p->GetIntParam("m_nCraneBayDestination"), 10);
            }
            else
                queue.emplace_back(nMode, none,
                                   Cell{p->GetIntParam("m_nBank"), p->GetIntParam("m_nBay"),
                                        p->GetIntParam("m_nLevel")});
        }
        EXPECT_EQ(queue, k.queue);
        EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
        EXPECT_EQ(std::pair(m_pCrane->m_bEndBay1, m_pCrane->m_bEndBay2), std::pair(0, 0));
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A retrieval pair into the last bay whose cell needs its front pallet moved stops the crane with
// string 472: the instruction is dropped and nothing is queued.
TEST_F(ZephPlanTest, ARetrievalPairBehindAFrontPalletInTheLastBayStopsTheCrane)
{
    CScopedMessageRecorder recorder;
    AttachOutSection();
    m_pCrane->m_bPairChecks = 1;
    m_pCrane->SetCellMarks(2, 3, 4, CRANE_CELL_ESCAPE);
    Pallet(3, 10, 2, "DEEP");
    Pallet(1, 10, 2, "FRONT");
    Pallet(2, 4, 2, "OTHER");
    CMessage* p = RetrievalToOut({3, 10, 2}, 7);
    p->SetIntParam("m_nMessageType2", 3);
    p->SetIntParam("m_nCraneBankDestination2", 2);
    p->SetIntParam("m_nCraneBayDestination2", 4);
    p->SetIntParam("m_nCraneLevelDestination2", 2);
    m_pCrane->ReceiveTransportInstruction(p);
    EXPECT_FALSE(m_pCrane->PlanNextJobZ());
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_NE(recorder.GetMessages()[0].m_strText.find(LoadResourceString(472)), std::string::npos);
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
}

// Of the escape cells the nearest is taken, counting a bank apart as 1, two banks apart as 2 and
// three as nothing; they are looked at from the end of the rack's cell order, so of two equally
// near ones the one earlier in that order wins, and one farther than a cell already looked at is
// passed over unless none was found yet.
TEST_F(ZephPlanTest, TheNearestEscapeCellIsTakenInTheRacksOrder)
{
    struct SCase
    {
        const char* pszName;
        Cell target;
        std::vector<Cell> escapes, pallets, reserved;
        Cell expected;
    };
    const std::vector<SCase> cases = {
        {"equally near: the earlier cell", {3, 5, 2}, {{4, 4, 2}, {3, 3, 2}}, {}, {}, {3, 3, 2}},
        {"a farther one is passed over", {3, 5, 2}, {{3, 6, 2}, {1, 9, 5}}, {}, {}, {3, 6, 2}},
        {"a farther one is taken when the near one gives none",
         {3, 5, 2},
         {{3, 6, 2}, {1, 9, 5}},
         {{3, 6, 2}, {1, 6, 2}},
         {},
         {3, 9, 5}},
        {"three banks apart costs nothing", {4, 5, 2}, {{1, 5, 2}, {2, 6, 2}}, {}, {}, {4, 6, 2}},
        {"a reserved deep cell gives its front cell",
         {3, 5, 2},
         {{1, 7, 2}},
         {},
         {{3, 7, 2}},
         {1, 7, 2}},
    };
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        m_pCrane->ResetForRun();
        m_pCrane->ClearRack();
        for (const Cell& e : k.escapes)
            m_pCrane->SetCellMarks(std::get<0>(e), std::get<1>(e), std::get<2>(e),
                                   CRANE_CELL_ESCAPE);
        for (const Cell& r : k.reserved)
            m_pCrane->SetStoringReserved(std::get<0>(r), std::get<1>(r), std::get<2>(r), 1);
        for (const Cell& c : k.pallets)
            Pallet(std::get<0>(c), std::get<1>(c), std::get<2>(c));
        std::tie(m_pCrane->m_nTargetBank, m_pCrane->m_nTargetBay, m_pCrane->m_nTargetLevel) =
            k.target;
        int b = 0, y = 0, l = 0;
        EXPECT_TRUE(m_pCrane->FindEscapeCell(&b, &y, &l, 0));
        EXPECT_EQ(std::tie(b, y, l), k.expected);
        for (const Cell& e : k.escapes)
            m_pCrane->SetCellMarks(std::get<0>(e), std::get<1>(e), std::get<2>(e), 0);
        for (const Cell& r : k.reserved)
            m_pCrane->SetStoringReserved(std::get<0>(r), std::get<1>(r), std::get<2>(r), 0);
    }
}

// A load handed in goes on platform 1 while carriage 1 waits at the entry, whatever platform 2
// holds, and on platform 2 only while a two-carriage job runs. Bound for one of the crane's exits
// it is carried there, its lift at the exit's top; else it goes to its carriage's target cell.
TEST_F(ZephPlanTest, AHandedInLoadGoesOnThePlatformOfTheWaitingCarriage)
{
    CGLIOSection2* pOut = AttachOutSection();
    pOut->SetDirection(1);
    pOut->m_fPositionZ = 0.6f;
    pOut->m_fHeight = 0.9f;
    CGLPallet held;
    struct SCase
    {
        const char* pszName;
        int nMode1, nMode2, nRunningMode;
        bool bPlatform1Held, bForExit;
        int nTaker; // 0 carriage 1, 1 carriage 2, -1 refused
    };
    const SCase cases[] = {
        {"carriage 1 waits, load for the rack", 5, 0, 4, false, false, 0},
        {"carriage 1 waits, load for the exit", 5, 0, 4, false, true, 0},
        {"carriage 1 busy", 6, 0, 4, false, false, -1},
        {"carriage 2 waits in a pair job", 0, 5, 8, true, false, 1},
        {"carriage 2 waits in a pair job, load for the exit", 0, 5, 5, true, true, 1},
        {"carriage 2 waits outside a pair job", 0, 5, 4, true, false, -1},
    };
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        m_pCrane->ResetForRun();
        m_pCrane->m_nCraneMode = k.nMode1;
        m_pCrane->m_nCraneMode2 = k.nMode2;
        m_pCrane->m_bEscapeOut = k.nRunningMode;
        std::tie(m_pCrane->m_nTargetBank, m_pCrane->m_nTargetBay, m_pCrane->m_nTargetLevel) =
            Cell{1, 4, 2};
        std::tie(m_pCrane->m_nTargetBank2, m_pCrane->m_nTargetBay2, m_pCrane->m_nTargetLevel2) =
            Cell{2, 6, 3};
        m_pCrane->m_pHeldObject2 = k.bPlatform1Held ? &held : nullptr;
        CGLElement* pLoad = m_doc.CreatePallet();
        if (k.bForExit)
            pLoad->SetDestination("OUT");
        const bool bTaken = m_pCrane->AddLoad(pLoad) != 0;
        EXPECT_EQ(bTaken, k.nTaker >= 0);
        const bool b2 = k.nTaker == 1;
        if (k.nTaker < 0)
        {
            EXPECT_EQ(m_pCrane->m_pHeldObject1, nullptr);
            EXPECT_EQ(m_pCrane->m_pHeldObject2, k.bPlatform1Held ? &held : nullptr);
        }
        else if (k.bForExit)
        {
            EXPECT_EQ(b2 ? m_pCrane->m_pHeldObject1 : m_pCrane->m_pHeldObject2, pLoad);
            EXPECT_EQ(b2 ? m_pCrane->GetCraneMode2() : m_pCrane->GetCraneMode(), 14);
            EXPECT_EQ(b2 ? m_pCrane->m_pJobTarget2 : m_pCrane->m_pJobTarget, pOut);
            EXPECT_FLOAT_EQ(b2 ? m_pCrane->m_fLiftTarget2 : m_pCrane->m_fLiftTarget,
                            0.6f + 0.9f - m_pCrane->GetCraneBaseHeight());
            EXPECT_EQ(pLoad->GetParentDevice(), m_pCrane);
        }
        else
        {
            EXPECT_EQ(b2 ? m_pCrane->m_pHeldObject1 : m_pCrane->m_pHeldObject2, pLoad);
            EXPECT_EQ(b2 ? m_pCrane->GetCraneMode2() : m_pCrane->GetCraneMode(), 6);
            const Cell target = b2 ? Cell{2, 6, 3} : Cell{1, 4, 2};
            EXPECT_EQ(Cell(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel), target);
            EXPECT_EQ(b2 ? Cell(m_pCrane->m_nJobBank2, m_pCrane->m_nJobBay2, m_pCrane->m_nJobLevel2)
                         : Cell(m_pCrane->m_nJobBank, m_pCrane->m_nJobBay, m_pCrane->m_nJobLevel),
                      target);
            EXPECT_FLOAT_EQ(b2 ? m_pCrane->m_fLiftTarget2 : m_pCrane->m_fLiftTarget,
                            m_pCrane->LevelPosition(std::get<2>(target)) -
                                m_pCrane->GetCraneBaseHeight());
        }
        m_pCrane->m_pHeldObject1 = m_pCrane->m_pHeldObject2 = nullptr;
        pLoad->SetParentDevice(nullptr);
    }
}

// Both waiting forks sent out by one offered load, saved while they reach toward the entry: after
// a reopen the crane takes both loads and stores each in its carriage's cell, as the unsaved one.
TEST_F(ZephPlanTest, BothForksSentOutBeforeASaveTakeTheirLoadsAfterAReopen)
{
    ASSERT_NO_FATAL_FAILURE(WaitAtTheEntryWithAStoringPair());
    int i = 0;
    CGLElement* pOffered = m_doc.CreatePallet();
    ASSERT_EQ(m_pCrane->AddLoad(pOffered), 0);
    ASSERT_EQ(std::pair(m_pCrane->GetForkState(), m_pCrane->GetForkState2()), std::pair(2, 2));
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLZephMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(std::pair(pRead->GetForkState(), pRead->GetForkState2()),
              std::pair(m_pCrane->GetForkState(), m_pCrane->GetForkState2()));
    for (auto [p, pDoc] : {std::pair{m_pCrane, &m_doc}, std::pair{pRead, &doc}})
    {
        SCOPED_TRACE(p == pRead ? "reopened" : "unsaved");
        std::vector<CGLElement*> loads = {pDoc->CreatePallet(), pDoc->CreatePallet()};
        const std::vector<CGLElement*> handed = loads;
        for (i = 0; i < 40000; ++i)
        {
            if (!loads.empty() && p->IsReadyForLoad() && p->AddLoad(loads.front()))
                loads.erase(loads.begin());
            p->TransferStep(0.05f, 0, nullptr);
            if (loads.empty() && p->m_ActionList.empty() && p->GetCraneMode() == 0 &&
                p->GetCraneMode2() == 0 && p->m_nCurrentAction == 0)
                break;
        }
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(p->GetCell(1, 5, 3), handed[0]);
        EXPECT_EQ(p->GetCell(1, 6, 3), handed[1]);
    }
}

// An instruction the crane cannot serve yet waits in the queue as it came. A storing pair whose
// second cell is taken keeps the cells it was given (carriage 1's "any cell" is not replaced by
// the cell found for it, nor is that cell left reserved); a pair retrieval waits while the rack
// holds only one pallet. Once the cell is free or the second pallet is in, the next step plans it.
TEST_F(ZephPlanTest, AnInstructionThatCannotBeServedYetWaitsAsItCame)
{
    AttachOutSection(2);
    m_pCrane->m_nRelocateIfBlocked = 0;
    CGLElement* pTaken = Pallet(1, 6, 2, "TAKEN");
    m_pCrane->ReceiveTransportInstruction(PairStoring({0, 0, 0}, {1, 6, 2}));
    auto reservedCells = [this]()
    {
        int n = 0;
        for (int b = 1; b <= 4; ++b)
            for (int y = 1; y <= 10; ++y)
                for (int l = 1; l <= 5; ++l)
                    n += (m_pCrane->GetCellFlags(b, y, l) & CRANE_CELL_STORING_RESERVED) != 0;
        return n;
    };
    for (int i = 0; i < 3; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    const CMessage* pWaiting = m_pCrane->m_InstructionQueue.front();
    EXPECT_EQ(std::make_tuple(pWaiting->GetIntParam("m_nBank"), pWaiting->GetIntParam("m_nBay"),
                              pWaiting->GetIntParam("m_nLevel")),
              std::make_tuple(0, 0, 0));
    EXPECT_EQ(std::make_tuple(pWaiting->GetIntParam("m_nBank2"), pWaiting->GetIntParam("m_nBay2"),
                              pWaiting->GetIntParam("m_nLevel2")),
              std::make_tuple(1, 6, 2));
    EXPECT_EQ(reservedCells(), 0);
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    // The taken cell is emptied: the pair is planned with it.
    ASSERT_TRUE(m_pCrane->TakeOutOfRack(pTaken));
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_EQ(m_pCrane->m_bEscapeOut, 8);
    m_pCrane->ResetForRun();

    // A pair retrieval with one pallet in the rack.
    Pallet(2, 4, 1);
    CMessage* pPair = RetrievalToOut({2, 4, 1}, 7);
    pPair->SetIntParam("m_nMessageType2", 3);
    pPair->SetIntParam("m_nCraneBankDestination2", 2);
    pPair->SetIntParam("m_nCraneBayDestination2", 5);
    pPair->SetIntParam("m_nCraneLevelDestination2", 1);
    pPair->SetStringParam("m_strIOSecitionName2", "OUT");
    m_pCrane->ReceiveTransportInstruction(pPair);
    for (int i = 0; i < 3; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    Pallet(2, 5, 1);
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_EQ(m_pCrane->m_bEscapeOut, 7);
}

// A pair retrieval with return names a section for each carriage; it waits while the second
// carriage's section still holds a load, and is planned once that section is clear.
TEST_F(ZephPlanTest, APairRetrievalWithReturnWaitsForTheSecondCarriagesSection)
{
    AttachOutSection(2);
    auto* pOut2 = new CGLIOSection2;
    pOut2->m_strName = "OUT2";
    pOut2->SetDocument(&m_doc);
    m_doc.AddElement(pOut2, true);
    pOut2->SetMode(1);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut2));
    Pallet(2, 4, 1);
    Pallet(2, 5, 1);
    CMessage* p = RetrievalToOut({2, 4, 1}, 7);
    p->SetIntParam("m_nMessageType", 6);
    p->SetIntParam("m_nMessageType2", 6);
    p->SetIntParam("m_nCraneBankDestination2", 2);
    p->SetIntParam("m_nCraneBayDestination2", 5);
    p->SetIntParam("m_nCraneLevelDestination2", 1);
    p->SetStringParam("m_strIOSecitionName2", "OUT2");
    m_pCrane->ReceiveTransportInstruction(p);
    CGLElement* pStanding = m_doc.CreatePallet();
    pOut2->m_WorkList.push_back(pStanding);
    for (int i = 0; i < 3; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
    pOut2->m_WorkList.clear();
    for (int i = 0; i < 3 && m_pCrane->m_bEscapeOut == 0; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_EQ(m_pCrane->m_bEscapeOut, 7);
}

// A single job whose carriage job cannot start (its cell lies outside the rack) only ends the
// step, with no message: the end action empties its list in the next step, the crane is idle
// again and the next job starts.
TEST_F(ZephPlanTest, ASingleJobThatCannotStartEndsItsListInTheNextStep)
{
    AttachOutSection(2);
    Pallet(2, 4, 1);
    CScopedMessageRecorder recorder;
    m_pCrane->m_RunQueue.push_back(RetrievalToOut({2, 99, 1}));
    EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 0);
    EXPECT_EQ(m_pCrane->m_ActionList.size(), 5u);
    EXPECT_FALSE(m_pCrane->AreCarriagesIdle());
    EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 1);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_TRUE(m_pCrane->AreCarriagesIdle());
    EXPECT_EQ(recorder.GetCount(), 0u);
    m_pCrane->m_RunQueue.push_back(RetrievalToOut({2, 4, 1}));
    EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 1);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 13);
    EXPECT_EQ(m_pCrane->m_nCurrentAction, 1);
}

// The second work name of a pair job names the rack pallet whose cell carriage 2 serves: a storing
// pair stores carriage 2's load there, a retrieval pair takes that pallet; the other pair modes
// keep the cells the job gave, and carriage 1 keeps its own in every mode.
TEST_F(ZephPlanTest, APairJobsSecondWorkNameGivesCarriageTwoThePalletsCell)
{
    AttachOutSection(2);
    CGLElement* pNamed = Pallet(3, 7, 2, "NAMED");
    CGLElement* pFirst = Pallet(2, 4, 1);
    CGLElement* pSecond = Pallet(2, 5, 1);
    using CellsAndPallets = std::tuple<Cell, Cell, CGLElement*, CGLElement*>;
    const struct
    {
        int nMode;
        CellsAndPallets expected; // both carriages' cells and job pallets
    } cases[] = {
        {8, {{1, 5, 3}, {3, 7, 2}, nullptr, nullptr}},
        {7, {{2, 4, 1}, {3, 7, 2}, pFirst, pNamed}},
        {6, {{2, 4, 1}, {2, 5, 1}, pFirst, pSecond}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        CMessage* pJob = nullptr;
        if (c.nMode == 8)
            pJob = PairStoring({1, 5, 3}, {1, 6, 3});
        else
        {
            pJob = RetrievalToOut({2, 4, 1}, c.nMode);
            pJob->SetIntParam("m_nMessageType2", 3);
            pJob->SetIntParam("m_nCraneBankDestination2", 2);
            pJob->SetIntParam("m_nCraneBayDestination2", 5);
            pJob->SetIntParam("m_nCraneLevelDestination2", 1);
            pJob->SetStringParam("m_strIOSecitionName2", "OUT");
        }
        pJob->SetStringParam("m_strWorkName2", "NAMED");
        m_pCrane->m_RunQueue.push_back(pJob);
        EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 1);
        const CGLZephMultiCrane& z = *m_pCrane;
        const CellsAndPallets got =
            c.nMode == 8 ? CellsAndPallets{{z.m_nTargetBank, z.m_nTargetBay, z.m_nTargetLevel},
                                           {z.m_nTargetBank2, z.m_nTargetBay2, z.m_nTargetLevel2},
                                           z.m_pJobPallet,
                                           z.m_pJobPallet2}
                         : CellsAndPallets{{z.m_nJobBank, z.m_nJobBay, z.m_nJobLevel},
                                           {z.m_nJobBank2, z.m_nJobBay2, z.m_nJobLevel2},
                                           z.m_pJobPallet,
                                           z.m_pJobPallet2};
        EXPECT_EQ(got, c.expected);
        m_pCrane->ResetForRun();
    }
}

// A storing pair into neighbouring cells whose loads come from two IO sections is put away one
// load after the other, with the forks or without them, each load into its own cell.
TEST_F(ZephPlanTest, APairFromTwoSectionsIntoNeighbouringCellsIsStoredOneAfterTheOther)
{
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->SetTrackMode(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        CMessage* pJob = PairStoring({1, 5, 3}, {1, 6, 3});
        pJob->SetStringParam("m_strIOSecitionName", "IN");
        pJob->SetStringParam("m_strIOSecitionName2", "IN2");
        m_pCrane->m_nCarriageOrder = 0;
        m_pCrane->m_RunQueue.push_back(pJob);
        CGLElement* pFirst = m_doc.CreatePallet();
        CGLElement* pSecond = m_doc.CreatePallet();
        std::vector<CGLElement*> loads = {pFirst, pSecond};
        const std::vector<int> seen = StoreAndSeeTheActions(loads);
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5, 1, 3, 4, 6, 0}));
        EXPECT_EQ(m_pCrane->GetCell(1, 5, 3), pFirst);
        EXPECT_EQ(m_pCrane->GetCell(1, 6, 3), pSecond);
    }
}

// The exit a retrieval carries its pallet to is deleted from the model on the way: the pallet goes
// back into the cell it came from and the crane is idle again, with a fork and without.
TEST_F(ZephPlanTest, APalletWhoseExitIsDeletedOnTheWayGoesBackIntoItsCell)
{
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        CGLIOSection2* pOut = AttachOutSection(2);
        m_pCrane->SetTrackMode(nTrackMode);
        CGLElement* pPallet = Pallet(1, 4, 2, "P");
        m_pCrane->ReceiveTransportInstruction(RetrievalToOut({1, 4, 2}));
        for (int i = 0; i < 20000 && !(m_pCrane->GetCraneMode() == 14 &&
                                       m_pCrane->m_nCurrentAction == CGLMultiCrane::ACTION_TRAVEL1);
             ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_pCrane->GetCraneMode(), 14);
        ASSERT_EQ(m_pCrane->GetPlatformLoad1(), pPallet);
        m_doc.SelectElement(pOut);
        m_doc.OnDelete();
        int i = 0;
        for (; i < 20000 && !m_pCrane->AreCarriagesIdle(); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_LT(i, 20000);
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, 4, 2), pPallet);
        EXPECT_EQ(pPallet->GetParentDevice(), m_pCrane);
        m_doc.SelectElement(pPallet);
        m_doc.OnDelete();
    }
}

// The same for a pair taken from neighbouring cells for one exit, which the forks pick up and hand
// over together: the exit deleted during the joint pick-up, on the way or during the joint
// hand-over, each pallet goes back into its own cell and the crane is free for its next job.
TEST_F(ZephPlanTest, APairWhoseExitIsDeletedGoesBackIntoItsCells)
{
    struct SCase
    {
        int nTrackMode;
        int nAction; // deleted in this action (1 the travel to the exit, 8 the pick-up, 9 the
                     // hand-over)
        int nStepsIn;
    };
    const SCase cases[] = {{0, 8, 1}, {0, 1, 1},  {1, 8, 1},  {1, 8, 20}, {1, 1, 1},
                           {1, 9, 1}, {1, 9, 20}, {2, 8, 20}, {2, 1, 1},  {2, 9, 20}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nTrackMode << " " << c.nAction << " " << c.nStepsIn);
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(c.nTrackMode);
        CGLIOSection2* pOut = AttachOutSection(2);
        CGLElement* pFirst = Pallet(2, 5, 1, "P1");
        CGLElement* pSecond = Pallet(2, 4, 1, "P2");
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", 7);
        p->SetIntParam("m_nMessageType", 3);
        p->SetIntParam("m_nMessageType2", 3);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        for (const auto& [pszSuffix, nBay] : {std::pair{"", 5}, std::pair{"2", 4}})
        {
            const std::string s(pszSuffix);
            p->SetIntParam("m_nCraneBankDestination" + s, 2);
            p->SetIntParam("m_nCraneBayDestination" + s, nBay);
            p->SetIntParam("m_nCraneLevelDestination" + s, 1);
            p->SetStringParam("m_strIOSecitionName" + s, "OUT");
        }
        m_pCrane->ReceiveTransportInstruction(p);
        bool bDeleted = false;
        int nSteps = 0, nIn = 0;
        for (; nSteps < 20000; ++nSteps)
        {
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            // The travel to the exit and the hand-over carry both pallets.
            const bool bBothOut = m_pCrane->GetCraneMode() == 14 && m_pCrane->GetCraneMode2() == 14;
            if (m_pCrane->m_nCurrentAction == c.nAction && (c.nAction == 8 || bBothOut))
                ++nIn;
            if (!bDeleted && nIn >= c.nStepsIn)
            {
                m_doc.SelectElement(pOut);
                m_doc.OnDelete();
                bDeleted = true;
            }
            if (bDeleted && m_pCrane->m_ActionList.empty() && m_pCrane->AreCarriagesIdle())
                break;
        }
        ASSERT_TRUE(bDeleted);
        EXPECT_LT(nSteps, 20000);
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(2, 5, 1), pFirst);
        EXPECT_EQ(m_pCrane->GetCell(2, 4, 1), pSecond);
        m_pCrane->ClearRack();
    }
}
