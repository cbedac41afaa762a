#include "../../support/OpenedModel.h"
#include "control/GLIOSection2.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/EditLocation.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "tests/devices/cranes/MultiCraneFixture.h"
#include "tests/support/FindElements.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TraceTexts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Cell = std::tuple<int, int, int>;

// Names the crane "MC" of the document and its output section "OUT" (outward, mode 2), then
// attaches the section; prepare, if given, runs before the attaching.
void AttachTheExit(CTestDocServices& doc, CGLMultiCrane& crane, CGLIOSection2& out,
                   const std::function<void()>& prepare)
{
    out.m_strName = "OUT";
    out.SetDirection(1);
    out.SetMode(2);
    crane.m_strName = "MC";
    crane.SetDocument(&doc);
    if (prepare)
        prepare();
    crane.AttachIOSection(&out);
}

// A two-carriage crane "MC" in a test document and its output section "OUT" (outward, mode 2);
// prepare sets the crane up before the section is attached to it.
struct SCraneAndExit
{
    explicit SCraneAndExit(const std::function<void(CGLMultiCrane&)>& prepare = nullptr)
    {
        AttachTheExit(doc, crane, out,
                      [&]
                      {
                          if (prepare)
                              prepare(crane);
                      });
    }
    CTestDocServices doc;
    CGLIOSection2 out;
    CGLMultiCrane crane;
};

// A partner that keeps the messages the crane answers it with.
struct CAnswerKeeper : CGLElement
{
    void ExecuteCommand(CMessage* p) override { m_Answers.push_back(p); }
    std::vector<CMessage*> m_Answers;
};

// A planned job of both carriages in the given mode, each moving a pallet out of the front row into
// an escape cell: carriage 1's from (1, 6, 2) to (3, 2, 1), carriage 2's from (1, 5, 2) to
// (3, 1, 1).
CMessage* EscapePairJob(int nMode)
{
    auto* pJob = new CMessage;
    pJob->SetIntParam("m_nNyuSyukoMode", nMode);
    const std::tuple<const char*, Cell, Cell> halves[] = {{"", {1, 6, 2}, {3, 2, 1}},
                                                          {"2", {1, 5, 2}, {3, 1, 1}}};
    for (const auto& [s, from, to] : halves)
    {
        const std::string strEnd = s;
        pJob->SetIntParam("m_nMessageType" + strEnd, 9);
        pJob->SetIntParam("m_nCraneBankOriginal" + strEnd, std::get<0>(from));
        pJob->SetIntParam("m_nCraneBayOriginal" + strEnd, std::get<1>(from));
        pJob->SetIntParam("m_nCraneLevelOriginal" + strEnd, std::get<2>(from));
        pJob->SetIntParam("m_nCraneBankDestination" + strEnd, std::get<0>(to));
        pJob->SetIntParam("m_nCraneBayDestination" + strEnd, std::get<1>(to));
        pJob->SetIntParam("m_nCraneLevelDestination" + strEnd, std::get<2>(to));
    }
    return pJob;
}

// A retrieval of two pallets, carriage 1's from c1 and carriage 2's from c2.
CMessage* PairRetrieval(Cell c1, Cell c2)
{
    auto* p = new CMessage;
    p->SetIntParam("m_nMessageType", 3);
    p->SetIntParam("m_nMessageType2", 3);
    p->SetIntParam("m_nNyuSyukoMode", 7);
    p->SetIntParam("m_nCraneBankDestination", std::get<0>(c1));
    p->SetIntParam("m_nCraneBayDestination", std::get<1>(c1));
    p->SetIntParam("m_nCraneLevelDestination", std::get<2>(c1));
    p->SetIntParam("m_nCraneBankDestination2", std::get<0>(c2));
    p->SetIntParam("m_nCraneBayDestination2", std::get<1>(c2));
    p->SetIntParam("m_nCraneLevelDestination2", std::get<2>(c2));
    return p;
}

// A double-deep two-carriage crane of 4 x 10 x 5 cells in a document, with an entry "IN".
class MultiCraneTest : public CMultiCraneWithEntry<CGLMultiCrane>
{
protected:
    void SetUp() override { AddCraneAndEntry("MULTI_1"); }
    static CMessage* Storing(int nBank, int nBay, int nLevel)
    {
        auto* p = new CMessage;
        p->SetCommand("AddToWorkList");
        p->SetIntParam("m_nMessageType", 2);
        p->SetIntParam("m_nNyuSyukoMode", 4);
        p->SetIntParam("m_nBank", nBank);
        p->SetIntParam("m_nBay", nBay);
        p->SetIntParam("m_nLevel", nLevel);
        p->SetStringParam("m_strDestinationElementName", "IN");
        p->SetFloatParam("m_fYDestination", 1.0f);
        p->SetFloatParam("PalletSize", 1.0f);
        return p;
    }
    // Makes the storing a pair: the second load, handed in at the entry, goes to its own cell.
    static void AddSecondLoad(CMessage* p, int nBank, int nBay, int nLevel,
                              const std::string& strEntry = "IN")
    {
        p->SetIntParam("m_nNyuSyukoMode", 8);
        p->SetIntParam("m_nMessageType2", 2);
        p->SetIntParam("m_nBank2", nBank);
        p->SetIntParam("m_nBay2", nBay);
        p->SetIntParam("m_nLevel2", nLevel);
        p->SetStringParam("m_strDestinationElementName2", strEntry);
        p->SetFloatParam("m_fYDestination2", 1.0f);
    }
    // The output section "OUT" the crane delivers to, attached in the retrieval direction.
    CGLIOSection2* AddOutSection()
    {
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->SetDocument(&m_doc);
        m_doc.AddElement(pOut, true);
        pOut->SetDirection(1);
        pOut->SetMode(2);
        m_pCrane->AttachIOSection(pOut);
        return pOut;
    }
    // A single retrieval from the cell.
    static CMessage* Retrieval(int nBank, int nBay, int nLevel)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 3);
        p->SetIntParam("m_nNyuSyukoMode", 3);
        p->SetIntParam("m_nCraneBankDestination", nBank);
        p->SetIntParam("m_nCraneBayDestination", nBay);
        p->SetIntParam("m_nCraneLevelDestination", nLevel);
        return p;
    }
    // The run queue as (mode, source cell, target cell) per message.
    std::vector<std::tuple<int, Cell, Cell>> RunQueue() const
    {
        std::vector<std::tuple<int, Cell, Cell>> out;
        for (const CMessage* p : m_pCrane->m_RunQueue)
        {
            const int nMode = p->GetIntParam("m_nNyuSyukoMode");
            const Cell from{p->GetIntParam("m_nCraneBankOriginal"),
                            p->GetIntParam("m_nCraneBayOriginal"),
                            p->GetIntParam("m_nCraneLevelOriginal")};
            const Cell to = nMode == 4 ? Cell{p->GetIntParam("m_nBank"), p->GetIntParam("m_nBay"),
                                              p->GetIntParam("m_nLevel")}
                                       : Cell{p->GetIntParam("m_nCraneBankDestination"),
                                              p->GetIntParam("m_nCraneBayDestination"),
                                              p->GetIntParam("m_nCraneLevelDestination")};
            out.emplace_back(nMode, from, to);
        }
        return out;
    }
    // Steps until the crane is idle with nothing queued, handing the load in when it waits.
    bool Run(CGLElement* pLoad, int nMax = 20000)
    {
        for (int i = 0; i < nMax; ++i)
        {
            if (pLoad != nullptr && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pLoad))
                pLoad = nullptr;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            if (pLoad == nullptr && m_pCrane->GetCraneMode() == 0 &&
                m_pCrane->GetCraneMode2() == 0 && m_pCrane->m_ActionList.empty() &&
                m_pCrane->m_RunQueue.empty() && m_pCrane->m_InstructionQueue.empty() &&
                m_pCrane->GetForkState() == 0 && m_pCrane->m_nForkState2 == 0)
                return true;
        }
        return false;
    }
    // Hands the loads in one by one as the crane waits for them and steps (60000 sub-steps at
    // most) until it is done with them: nothing in its run queue or action list, both carriages
    // idle and no action ending. The loads handed in leave the list.
    void RunPair(std::vector<CGLElement*>& loads)
    {
        for (int i = 0; i < 60000; ++i)
        {
            if (!loads.empty() && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
                loads.erase(loads.begin());
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            if (loads.empty() && m_pCrane->m_RunQueue.empty() && m_pCrane->m_ActionList.empty() &&
                m_pCrane->GetCraneMode() == 0 && m_pCrane->GetCraneMode2() == 0 &&
                m_pCrane->m_bActionDone == 0)
                break;
        }
    }
};
} // namespace

TEST_F(MultiCraneTest, StoringBehindAPalletQueuesTheEscapeOutTheJobAndTheWayBack)
{
    struct Case
    {
        std::vector<Cell> taken; // pallets besides the blocking one at (1, 5, 2)
        std::vector<int> inUse;  // escape cells already in use, by index
        Cell escape;             // expected escape cell; (0, 0, 0) for none
    };
    const std::vector<Case> cases = {
        {{}, {}, {3, 1, 1}},
        {{{3, 1, 1}}, {}, {3, 2, 1}},
        {{{1, 1, 1}}, {}, {3, 2, 1}},
        {{}, {0}, {3, 2, 1}},
        {{{3, 1, 1}, {3, 2, 1}}, {}, {1, 1, 1}},
        {{{3, 1, 1}, {3, 2, 1}, {1, 1, 1}}, {3}, {0, 0, 0}},
        {{}, {0, 1, 2, 3}, {0, 0, 0}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE(k);
        TearDown();
        m_pCrane->ClearRack();
        std::fill(std::begin(m_pCrane->m_bEscapeCellInUse), std::end(m_pCrane->m_bEscapeCellInUse),
                  0);
        Pallet(1, 5, 2);
        // Escape cells are not taken by ordinary storing: these pallets are put there by a
        // carriage moving a pallet out.
        m_pCrane->m_nCraneMode = 15;
        for (const auto& [b, y, l] : cases[k].taken)
            Pallet(b, y, l);
        m_pCrane->m_nCraneMode = 0;
        for (int i : cases[k].inUse)
            m_pCrane->m_bEscapeCellInUse[i] = 1;
        m_pCrane->ReceiveTransportInstruction(Storing(3, 5, 2));
        ASSERT_TRUE(m_pCrane->PlanNextJob());
        std::vector<std::tuple<int, Cell, Cell>> expected;
        if (std::get<0>(cases[k].escape) != 0)
            expected = {{1, {1, 5, 2}, cases[k].escape},
                        {4, {0, 0, 0}, {3, 5, 2}},
                        {2, cases[k].escape, {1, 5, 2}}};
        else
            expected = {{4, {0, 0, 0}, {3, 5, 2}}};
        EXPECT_EQ(RunQueue(), expected);
        for (CMessage* p : m_pCrane->m_RunQueue)
            delete p;
        m_pCrane->m_RunQueue.clear();
        m_pCrane->ResetForRun();
    }
}

// A retrieval from a deep cell whose front cell holds a pallet moves that pallet out and back
// around the job; with the front cell empty the retrieval is queued alone. The crane names the
// exit it chose.
TEST_F(MultiCraneTest, RetrievingBehindAPalletQueuesTheEscapeOutTheJobAndTheWayBack)
{
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDirection(1);
    pOut->SetMode(2);
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    m_pCrane->AttachIOSection(pOut);
    for (bool bBlocked : {true, false})
    {
        SCOPED_TRACE(bBlocked);
        m_pCrane->ClearRack();
        std::fill(std::begin(m_pCrane->m_bEscapeCellInUse), std::end(m_pCrane->m_bEscapeCellInUse),
                  0);
        Pallet(3, 5, 2);
        if (bBlocked)
            Pallet(1, 5, 2);
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nNyuSyukoMode", 3);
        pJob->SetIntParam("m_nCraneBankDestination", 3);
        pJob->SetIntParam("m_nCraneBayDestination", 5);
        pJob->SetIntParam("m_nCraneLevelDestination", 2);
        m_pCrane->ReceiveTransportInstruction(pJob);
        ASSERT_TRUE(m_pCrane->PlanNextJob());
        std::vector<std::tuple<int, Cell, Cell>> expected = {{3, {0, 0, 0}, {3, 5, 2}}};
        if (bBlocked)
            expected = {
                {1, {1, 5, 2}, {3, 1, 1}}, {3, {0, 0, 0}, {3, 5, 2}}, {2, {3, 1, 1}, {1, 5, 2}}};
        EXPECT_EQ(RunQueue(), expected);
        for (const CMessage* p : m_pCrane->m_RunQueue)
            if (p->GetIntParam("m_nNyuSyukoMode") == 3)
            {
                EXPECT_EQ(p->GetStringParam("m_strIOSecitionName"), "OUT");
            }
        EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
        for (CMessage* p : m_pCrane->m_RunQueue)
            delete p;
        m_pCrane->m_RunQueue.clear();
        m_pCrane->ResetForRun();
    }
}

TEST_F(MultiCraneTest, TwoPalletsOfOneStackLeaveFrontFirstAndNeedNoEscape)
{
    for (auto [c1, c2, bChange] :
         {std::tuple{Cell{1, 4, 3}, Cell{3, 4, 3}, 0}, std::tuple{Cell{3, 4, 3}, Cell{1, 4, 3}, 1}})
    {
        auto* p = PairRetrieval(c1, c2);
        ASSERT_TRUE(m_pCrane->PrepareJob(p));
        EXPECT_EQ(p->GetBoolParam("bChangeActionList"), bChange);
        EXPECT_EQ(m_pCrane->m_bEscape1 + m_pCrane->m_bEscape2, 0);
        m_pCrane->BuildActionList(p);
        // The carriage at bank 1 loads first.
        const int nFirstLoad =
            std::get<0>(c1) == 1 ? CGLMultiCrane::ACTION_LOAD1 : CGLMultiCrane::ACTION_LOAD2;
        EXPECT_EQ(m_pCrane->m_ActionList[1], nFirstLoad);
        m_pCrane->m_ActionList.clear();
        delete p;
    }
    // One cell named twice is no job.
    EXPECT_FALSE(m_pCrane->PrepareJob(PairRetrieval({1, 2, 2}, {1, 2, 2})));
}

TEST_F(MultiCraneTest, ActionListsFollowTheModeAndTheOrderSwitch)
{
    struct Case
    {
        int nMode, bChange;
        std::vector<int> actions;
    };
    const std::vector<Case> cases = {
        {4, 0, {1, 2, 1, 3, 0}},
        {7, 0, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
        {7, 1, {4, 5, 1, 2, 1, 3, 4, 6, 0}},
        {8, 0, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
        {8, 1, {1, 2, 4, 5, 4, 6, 1, 3, 0}},
        {5, 1, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
        {6, 1, {1, 2, 4, 5, 1, 3, 4, 6, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMode * 10 + c.bChange);
        CMessage m;
        m.SetIntParam("m_nNyuSyukoMode", c.nMode);
        m.SetBoolParam("bChangeActionList", c.bChange);
        if (c.nMode < 5)
            m_pCrane->BuildSingleActionList();
        else
            m_pCrane->BuildActionList(&m);
        EXPECT_EQ(m_pCrane->m_ActionList, c.actions);
        m_pCrane->m_ActionList.clear();
    }
    // Switched off, the crane takes no job.
    m_pCrane->ReceiveTransportInstruction(Storing(1, 2, 2));
    m_pCrane->m_bPower = 0;
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    m_pCrane->m_bPower = 1;
    m_pCrane->ResetForRun();
    // A message of no known mode is dropped without an action list.
    for (int nMode : {0, 9})
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nNyuSyukoMode", nMode);
        m_pCrane->m_RunQueue.push_back(p);
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    }
}

// A run reset while a fork is out leaves both forks retracted and ready to go out: the next
// run's storing job makes as many strokes out as the crane's first one did (the take at the
// entry and the put-down into the rack), each as far.
TEST_F(MultiCraneTest, ARunResetWhileAForkIsOutStartsTheNextRunWithAFullStroke)
{
    // The strokes of one storing job: how far each went out (stopped once the first is out).
    auto storeAndWatch = [this](int nBay, bool bStopWhenOut)
    {
        m_pCrane->ReceiveTransportInstruction(Storing(1, nBay, 2));
        CGLElement* pLoad = m_doc.CreatePallet();
        std::vector<float> strokes;
        bool bOut = false;
        for (int i = 0; i < 20000; ++i)
        {
            if (pLoad != nullptr && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pLoad))
                pLoad = nullptr;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            const float f = std::fabs(m_pCrane->m_fForkPosition);
            if (f > 0.01f && !bOut)
                strokes.push_back(0.0f);
            bOut = f > 0.01f;
            if (bOut)
                strokes.back() = std::max(strokes.back(), f);
            if (bStopWhenOut && m_pCrane->m_bForkExtended == 0)
                break;
            if (pLoad == nullptr && m_pCrane->GetCraneMode() == 0 &&
                m_pCrane->GetForkState() == 0 && m_pCrane->m_ActionList.empty() &&
                m_pCrane->m_RunQueue.empty())
                break;
        }
        return strokes;
    };
    m_pCrane->SetTrackMode(1); // a crane with a fork
    const std::vector<float> first = storeAndWatch(3, false);
    ASSERT_GE(first.size(), 2u);
    storeAndWatch(5, true);
    ASSERT_EQ(m_pCrane->m_bForkExtended, 0) << "the fork is out";
    m_pCrane->ResetForRun();
    const std::vector<float> next = storeAndWatch(7, false);
    ASSERT_EQ(next.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_FLOAT_EQ(next[i], first[i]) << "stroke " << i;
}

TEST_F(MultiCraneTest, AStoringJobRunsItsActionsAndClearsTheMarkInFront)
{
    Pallet(1, 6, 2); // not in front of the target
    m_pCrane->ReceiveTransportInstruction(Storing(3, 5, 2));
    m_pCrane->SetRetrievalReserved(1, 5, 2, 1);
    CGLElement* pLoad = m_doc.CreatePallet();
    std::vector<int> seen;
    for (int i = 0; i < 20000 && (seen.empty() || seen.back() != 0 || seen.size() < 2); ++i)
    {
        if (pLoad != nullptr && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pLoad))
            pLoad = nullptr;
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        if (seen.empty() || seen.back() != m_pCrane->m_nCurrentAction)
            seen.push_back(m_pCrane->m_nCurrentAction);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 3, 0}));
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    EXPECT_EQ(m_pCrane->GetCraneMode2(), 0);
    ASSERT_EQ(m_pCrane->m_RackList3.size(), 1u);
    EXPECT_EQ(m_pCrane->GetCell(3, 5, 2), m_pCrane->m_RackList3.front());
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 5, 2) & CRANE_CELL_RETRIEVAL_RESERVED, 0);
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 5, 2) & CRANE_CELL_STORING_RESERVED, 0);
}

TEST_F(MultiCraneTest, TheEscapeExampleRunsToItsEndWithAForkAndWithout)
{
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(nTrackMode);
        CGLElement* pFront = Pallet(1, 5, 2, "FRONT");
        m_pCrane->ReceiveTransportInstruction(Storing(3, 5, 2));
        CGLElement* pLoad = m_doc.CreatePallet();
        int nEscapeOut = 0;
        for (int i = 0; i < 40000; ++i)
        {
            if (pLoad != nullptr && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pLoad))
                pLoad = nullptr;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            nEscapeOut = std::max(nEscapeOut, m_pCrane->GetEscapeOut());
            if (pLoad == nullptr && m_pCrane->m_RunQueue.empty() &&
                m_pCrane->m_ActionList.empty() && m_pCrane->GetForkState() == 0)
                break;
        }
        EXPECT_EQ(pLoad, nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, 5, 2), pFront);
        ASSERT_EQ(m_pCrane->m_RackList3.size(), 1u);
        EXPECT_EQ(m_pCrane->GetCell(3, 5, 2), m_pCrane->m_RackList3.front());
        EXPECT_EQ(m_pCrane->GetCell(3, 1, 1), nullptr);
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        for (int b : m_pCrane->m_bEscapeCellInUse)
            EXPECT_EQ(b, 0);
        // Only the fork's cycle says that a pallet is out.
        EXPECT_EQ(nEscapeOut, nTrackMode == 0 ? 0 : 1);
        EXPECT_EQ(m_pCrane->GetEscapeOut(), 0);
    }
}

TEST_F(MultiCraneTest, EachCarriagesEscapeLoadEndsWithItsForkHoldingThePallet)
{
    // Both carriages move a front pallet into an escape cell; the fork's load action ends with
    // the fork back holding the pallet and the escape-out mark of that carriage (1 or 5).
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(nTrackMode);
        CGLElement* pFirst = Pallet(1, 6, 2, "FIRST");
        CGLElement* pSecond = Pallet(1, 5, 2, "SECOND");
        m_pCrane->m_RunQueue.push_back(EscapePairJob(5));
        std::vector<std::tuple<int, int, int>> ends; // (action, its fork state, escape-out)
        for (int i = 0; i < 40000 && ends.size() < 9; ++i)
        {
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            const int nAction = m_pCrane->m_nCurrentAction;
            if (m_pCrane->m_bActionDone == 1 &&
                (nAction == CGLMultiCrane::ACTION_LOAD1 || nAction == CGLMultiCrane::ACTION_LOAD2))
            {
                const int nFork = nAction == CGLMultiCrane::ACTION_LOAD1 ? m_pCrane->GetForkState()
                                                                         : m_pCrane->m_nForkState2;
                if (ends.empty() || std::get<0>(ends.back()) != nAction)
                    ends.emplace_back(nAction, nFork, m_pCrane->GetEscapeOut());
            }
            if (m_pCrane->m_RunQueue.empty() && m_pCrane->m_ActionList.empty() &&
                m_pCrane->GetCraneMode() == 0 && m_pCrane->GetCraneMode2() == 0 &&
                m_pCrane->m_bActionDone == 0)
                break;
        }
        const int nFork = nTrackMode == 0 ? 0 : 1;
        const std::vector<std::tuple<int, int, int>> expected = {
            {CGLMultiCrane::ACTION_LOAD1, nFork, nTrackMode == 0 ? 0 : 1},
            {CGLMultiCrane::ACTION_LOAD2, nFork, nTrackMode == 0 ? 0 : 5}};
        EXPECT_EQ(ends, expected);
        EXPECT_EQ(m_pCrane->GetCell(3, 2, 1), pFirst);
        EXPECT_EQ(m_pCrane->GetCell(3, 1, 1), pSecond);
    }
}

// Carriage 2 at a rack cell in state 12 takes its job pallet and carries it to its job cell,
// with a fork as without one, as carriage 1 does.
TEST_F(MultiCraneTest, CarriageTwoCarriesAPalletFromOneCellToItsJobCell)
{
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(nTrackMode);
        CGLElement* pPallet = Pallet(1, 6, 2, "MOVED");
        CGLMultiCrane& c = *m_pCrane;
        c.m_nCraneMode2 = 12;
        c.m_pJobPallet2 = pPallet;
        c.m_nJobBank2 = 2;
        c.m_nJobBay2 = 4;
        c.m_nJobLevel2 = 3;
        c.m_bTravelArrived2 = c.m_bLiftArrived2 = 1;
        c.m_ActionList = {CGLMultiCrane::ACTION_LOAD2, CGLMultiCrane::ACTION_TRAVEL2,
                          CGLMultiCrane::ACTION_UNLOAD2, CGLMultiCrane::ACTION_END};
        c.m_bActionDone = 1;
        int nLoadEnd = -1; // carriage 2's state when its load action ended
        for (int i = 0; i < 40000; ++i)
        {
            c.TransferStep(0.05f, 0, nullptr);
            if (nLoadEnd < 0 && c.m_nCurrentAction == CGLMultiCrane::ACTION_LOAD2 &&
                c.m_bActionDone == 1)
            {
                nLoadEnd = c.GetCraneMode2();
                EXPECT_EQ(c.GetPlatformLoad2(), pPallet);
                EXPECT_EQ(c.GetCell(1, 6, 2), nullptr);
                EXPECT_FLOAT_EQ(c.m_fTravelTarget2, 4 * c.GetRackCellLength() -
                                                        c.GetRackCellLength() / 2 +
                                                        c.GetCranePlatformLength() / 2);
            }
            if (c.m_ActionList.empty() && c.m_bActionDone == 0 && c.GetCraneMode2() == 0 &&
                c.m_nForkState2 == 0)
                break;
        }
        EXPECT_EQ(nLoadEnd, 6);
        EXPECT_EQ(c.GetCell(2, 4, 3), pPallet);
        EXPECT_EQ(c.GetPlatformLoad2(), nullptr);
    }
}

// A return job's put-down with a fork ends the escape: the escape-out mark is cleared only when
// the other carriage is idle, whichever carriage returns the pallet.
TEST_F(MultiCraneTest, AReturnedPalletClearsTheEscapeMarkOnlyWhenTheOtherCarriageIsIdle)
{
    for (int nCarriage : {0, 1})
        for (int nOther : {0, 13})
        {
            SCOPED_TRACE(::testing::Message() << nCarriage << " " << nOther);
            m_pCrane->ClearRack();
            m_pCrane->ResetForRun();
            m_pCrane->SetTrackMode(1);
            CGLMultiCrane& c = *m_pCrane;
            CGLElement* pPallet = m_doc.CreatePallet();
            const int nMark = nCarriage == 0 ? 1 : 5;
            c.m_bEscapeOut = nMark;
            if (nCarriage == 0)
            {
                c.m_pHeldObject2 = pPallet;
                c.m_nCraneMode = 16;
                c.m_nJobBank = 3, c.m_nJobBay = 4, c.m_nJobLevel = 2;
                c.m_bTravelArrived = c.m_bLiftArrived = 1;
                c.m_nForkState = 1;
                c.m_nCraneMode2 = nOther;
            }
            else
            {
                c.m_pHeldObject1 = pPallet;
                c.m_nCraneMode2 = 16;
                c.m_nJobBank2 = 3, c.m_nJobBay2 = 4, c.m_nJobLevel2 = 2;
                c.m_bTravelArrived2 = c.m_bLiftArrived2 = 1;
                c.m_nForkState2 = 1;
                c.m_nCraneMode = nOther;
            }
            c.m_ActionList = {nCarriage == 0 ? CGLMultiCrane::ACTION_UNLOAD1
                                             : CGLMultiCrane::ACTION_UNLOAD2};
            c.m_bActionDone = 1;
            for (int i = 0; i < 2000 && c.GetCell(3, 4, 2) != pPallet; ++i)
                c.TransferStep(0.05f, 0, nullptr);
            ASSERT_EQ(c.GetCell(3, 4, 2), pPallet);
            EXPECT_EQ(c.m_bEscapeOut, nOther == 0 ? 0 : nMark);
            c.m_ActionList.clear();
            c.SetCraneMode(0);
            c.m_nCraneMode2 = 0;
        }
}

TEST_F(MultiCraneTest, TwoLoadsHandedInGoToPlatformOneThenTwo)
{
    auto* p = Storing(1, 3, 1);
    p->SetIntParam("m_nMessageType2", 2);
    p->SetIntParam("m_nNyuSyukoMode", 8);
    p->SetIntParam("m_nBank2", 2);
    p->SetIntParam("m_nBay2", 3);
    p->SetIntParam("m_nLevel2", 1);
    p->SetStringParam("m_strDestinationElementName2", "IN");
    p->SetFloatParam("m_fYDestination2", 1.5f);
    m_pCrane->ReceiveTransportInstruction(p);
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    std::vector<CGLElement*> loads = {pFirst, pSecond};
    for (int i = 0; i < 20000 && !loads.empty(); ++i)
    {
        if (m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads.front()))
        {
            loads.erase(loads.begin());
            if (loads.size() == 1)
            {
                EXPECT_EQ(m_pCrane->GetPlatformLoad1(), pFirst);
                EXPECT_EQ(m_pCrane->GetCraneMode(), 6);
                EXPECT_EQ(m_pCrane->GetCraneMode2(), 5);
                // Carriage 2's lift target comes from its own destination.
                EXPECT_FLOAT_EQ(m_pCrane->m_fLiftTarget2, 1.5f - m_pCrane->GetCraneBaseHeight());
            }
        }
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_EQ(m_pCrane->GetPlatformLoad2(), pSecond);
    ASSERT_TRUE(Run(nullptr));
    EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), pFirst);
    EXPECT_EQ(m_pCrane->GetCell(2, 3, 1), pSecond);
}

// A two-pallet storing job with forks waits at its entry. Saved and opened again there, the
// entry offers the load at every step: both carriages' forks go out toward the entry's side
// (carriage 1's first, then carriage 2's).
TEST_F(MultiCraneTest, ForksWaitingAtTheirEntryReachTowardItAfterAReopen)
{
    m_pCrane->SetTrackMode(1);
    auto* p = Storing(1, 3, 1);
    p->SetIntParam("m_nMessageType2", 2);
    p->SetIntParam("m_nNyuSyukoMode", 8);
    p->SetIntParam("m_nBank2", 2);
    p->SetIntParam("m_nBay2", 3);
    p->SetIntParam("m_nLevel2", 1);
    p->SetStringParam("m_strDestinationElementName2", "IN");
    p->SetFloatParam("m_fYDestination2", 1.0f);
    m_pCrane->ReceiveTransportInstruction(p);
    for (int i = 0; i < 20000 && m_pCrane->IsReadyForLoad() == 0; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->IsReadyForLoad(), 1);
    ASSERT_EQ(std::pair(m_pCrane->GetCraneMode(), m_pCrane->GetCraneMode2()), std::pair(5, 5));
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    std::vector<CGLElement*> loads = {doc.CreatePallet(), doc.CreatePallet()};
    const std::vector<CGLElement*> offered = loads;
    float fReach1 = 0.0f, fReach2 = 0.0f;
    for (int i = 0; i < 2000 && !loads.empty(); ++i)
    {
        if (pRead->AddLoad(loads.front()))
            loads.erase(loads.begin());
        pRead->TransferStep(0.05f, 0, nullptr);
        if (fReach1 == 0.0f)
            fReach1 = pRead->m_fForkPosition;
        if (fReach2 == 0.0f)
            fReach2 = pRead->m_fForkPosition2;
    }
    ASSERT_TRUE(loads.empty());
    EXPECT_EQ(pRead->GetPlatformLoad1(), offered[0]);
    EXPECT_EQ(pRead->GetPlatformLoad2(), offered[1]);
    EXPECT_GT(fReach1, 0.0f); // the entry stands on the positive side
    EXPECT_GT(fReach2, 0.0f);
}

// An escape or return move saved while its carriages still travel to the pallets reaches, after
// reopening, toward the cells the pallets stand in, with the stroke of each cell's bank, as it
// would have without the reopen.
TEST_F(MultiCraneTest, MovesSavedBeforeTheirPicksReachTheSourceCellsAfterAReopen)
{
    m_pCrane->SetTrackMode(1);
    struct SHalf
    {
        int nType; // 0: no move of this carriage
        Cell from, to;
    };
    struct SCase
    {
        int nMode;
        SHalf halves[2];
        float fReach[2]; // each fork's full stroke toward its source cell
    };
    const float fPlain = m_pCrane->m_fRackSeperation * 0.5f;
    const float fDeep = (m_pCrane->m_fRackSeperation + m_pCrane->m_fCraneBaseLength) * 0.5f;
    const SCase cases[] = {
        {1, {{9, {1, 5, 2}, {3, 1, 1}}, {}}, {-fPlain, 0.0f}},
        {2, {{10, {3, 1, 1}, {1, 5, 2}}, {}}, {-fDeep, 0.0f}},
        {6, {{10, {3, 1, 1}, {1, 5, 2}}, {10, {4, 2, 1}, {2, 4, 3}}}, {-fDeep, fDeep}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nNyuSyukoMode", c.nMode);
        for (int k = 0; k < 2; ++k)
        {
            const SHalf& h = c.halves[k];
            if (h.nType == 0)
                continue;
            Pallet(std::get<0>(h.from), std::get<1>(h.from), std::get<2>(h.from));
            const std::string strEnd = k == 0 ? "" : "2";
            pJob->SetIntParam("m_nMessageType" + strEnd, h.nType);
            pJob->SetIntParam("m_nCraneBankOriginal" + strEnd, std::get<0>(h.from));
            pJob->SetIntParam("m_nCraneBayOriginal" + strEnd, std::get<1>(h.from));
            pJob->SetIntParam("m_nCraneLevelOriginal" + strEnd, std::get<2>(h.from));
            pJob->SetIntParam("m_nCraneBankDestination" + strEnd, std::get<0>(h.to));
            pJob->SetIntParam("m_nCraneBayDestination" + strEnd, std::get<1>(h.to));
            pJob->SetIntParam("m_nCraneLevelDestination" + strEnd, std::get<2>(h.to));
        }
        m_pCrane->m_RunQueue.push_back(pJob);
        m_pCrane->TransferStep(0.05f, 0, nullptr); // the job starts, the travel begins
        ASSERT_EQ(m_pCrane->GetCraneMode(), 16 - (c.halves[0].nType == 9 ? 1 : 0));
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
        auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        float fMost[2] = {0.0f, 0.0f};
        for (int i = 0; i < 20000 && pRead->m_nCurrentAction != CGLMultiCrane::ACTION_UNLOAD1; ++i)
        {
            pRead->TransferStep(0.05f, 0, nullptr);
            for (int k = 0; k < 2; ++k)
            {
                const float f = k == 0 ? pRead->m_fForkPosition : pRead->m_fForkPosition2;
                if (std::fabs(f) > std::fabs(fMost[k]))
                    fMost[k] = f;
            }
        }
        EXPECT_EQ(pRead->m_nCurrentAction, CGLMultiCrane::ACTION_UNLOAD1);
        EXPECT_NEAR(fMost[0], c.fReach[0], 1e-4);
        EXPECT_NEAR(fMost[1], c.fReach[1], 1e-4);
    }
}

// A crane saved while it waits at its entry takes the load there after reopening with the plain
// stroke, whatever deep bank its fork served before.
TEST_F(MultiCraneTest, AStoringJobSavedAtTheEntryTakesItsLoadWithThePlainStroke)
{
    m_pCrane->SetTrackMode(1);
    m_pCrane->ReceiveTransportInstruction(Storing(3, 4, 2));
    for (int i = 0; i < 20000 && m_pCrane->IsReadyForLoad() == 0; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->GetCraneMode(), 5);
    m_pCrane->m_nForkBank = 3; // as a pallet taken from a deep cell before leaves it
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    CGLElement* pLoad = doc.CreatePallet();
    float fMost = 0.0f;
    bool bTaken = false;
    for (int i = 0; i < 2000; ++i)
    {
        if (!bTaken)
            bTaken = pRead->AddLoad(pLoad) != 0;
        pRead->TransferStep(0.05f, 0, nullptr);
        fMost = std::max(fMost, pRead->m_fForkPosition);
        if (bTaken && pRead->GetForkState() == 1)
            break;
    }
    ASSERT_TRUE(bTaken);
    EXPECT_NEAR(fMost, pRead->m_fRackSeperation * 0.5f, 1e-4); // the entry's side is positive
}

// A retrieval from a deep cell saved on its way to the exit hands its pallet over there after
// reopening with the plain stroke, not with the deep cell's.
TEST_F(MultiCraneTest, ARetrievalSavedOnItsWayToTheExitHandsOverWithThePlainStroke)
{
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
    pOut->SetDirection(1);
    pOut->SetMode(2);
    m_pCrane->SetTrackMode(1);
    Pallet(3, 4, 2, "DEEP");
    auto* pJob = PairRetrieval({3, 4, 2}, {0, 0, 0});
    pJob->SetIntParam("m_nMessageType2", 0);
    pJob->SetIntParam("m_nNyuSyukoMode", 3);
    m_pCrane->ReceiveTransportInstruction(pJob);
    for (int i = 0; i < 20000 && !(m_pCrane->GetCraneMode() == 14 &&
                                   m_pCrane->m_nCurrentAction == CGLMultiCrane::ACTION_TRAVEL1);
         ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->GetCraneMode(), 14);
    ASSERT_EQ(m_pCrane->m_nCurrentAction, CGLMultiCrane::ACTION_TRAVEL1);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    float fMost = 0.0f;
    for (int i = 0; i < 20000 && pRead->GetPlatformLoad1() != nullptr; ++i)
    {
        pRead->TransferStep(0.05f, 0, nullptr);
        if (pRead->m_nCurrentAction == CGLMultiCrane::ACTION_UNLOAD1)
            fMost = std::max(fMost, std::fabs(pRead->m_fForkPosition));
    }
    EXPECT_EQ(pRead->GetPlatformLoad1(), nullptr);
    EXPECT_NEAR(fMost, pRead->m_fRackSeperation * 0.5f, 1e-4);
}

TEST_F(MultiCraneTest, CarriageTwoTravelsToItsPlatformPlaceAndTheForkReachesDeepBanks)
{
    m_pCrane->SetRackCellLength(1.2f);
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_fTravelTarget2 = 4 * 1.2f;
    m_pCrane->m_fLiftTarget2 = 2.0f;
    m_pCrane->StartTravel2();
    float fDt = 0.05f;
    for (int i = 0; i < 2000 && !m_pCrane->IsTravelDone(1); ++i)
    {
        fDt = 0.05f;
        m_pCrane->StepTravel2(fDt);
    }
    EXPECT_NEAR(m_pCrane->GetTravelPosition(), 3.3f, 1e-4);
    EXPECT_NEAR(m_pCrane->GetLiftPosition(), 2.0f, 1e-4);

    m_pCrane->m_fRackSeperation = 2.3f;
    m_pCrane->m_fCraneBaseLength = 1.7f;
    m_pCrane->m_nForkBank = 3;
    m_pCrane->m_nJobMessageType = 9;
    EXPECT_FLOAT_EQ(m_pCrane->ForkReach(0), 4.0f);
    m_pCrane->m_nJobMessageType = 2;
    m_pCrane->m_nCurrentAction = CGLMultiCrane::ACTION_LOAD1;
    EXPECT_FLOAT_EQ(m_pCrane->ForkReach(0), 2.3f); // at the entry
    m_pCrane->m_nForkBank2 = 4;
    m_pCrane->m_nJobMessageType2 = 10;
    EXPECT_FLOAT_EQ(m_pCrane->ForkReach(1), 4.0f);
    // The stroke goes out half the reach, toward side 0 negated: the deep bank's fork of
    // carriage 2 stops at (2.3 + 1.7) / 2, carriage 1's at the entry at 2.3 / 2; retracted at 0.
    struct Stroke
    {
        int nCarriage, nSide;
        float fEnd;
    };
    for (const Stroke& c : {Stroke{1, 1, 2.0f}, Stroke{0, 0, -1.15f}})
    {
        SCOPED_TRACE(c.nCarriage);
        for (const int bExtend : {1, 0})
        {
            bool bReached = false;
            for (int i = 0; i < 2000 && !bReached; ++i)
            {
                fDt = 0.05f;
                bReached = c.nCarriage == 1 ? m_pCrane->MoveFork2(bExtend, c.nSide, fDt)
                                            : m_pCrane->MoveForkFor(0, bExtend, c.nSide, fDt);
            }
            EXPECT_TRUE(bReached);
            EXPECT_FLOAT_EQ(c.nCarriage == 1 ? m_pCrane->m_fForkPosition2
                                             : m_pCrane->m_fForkPosition,
                            bExtend ? c.fEnd : 0.0f);
        }
    }
}

// Carriage 2's place at its job bay: the bay's middle, moved by half a platform, on the track
// modes that have bays; none on any other.
TEST_F(MultiCraneTest, CarriageTwosBayPlaceFollowsTheTrackMode)
{
    m_pCrane->SetRackCellLength(1.2f);
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_nJobBay2 = 4;
    m_pCrane->m_nJobBay = 7; // carriage 1's bay plays no part
    for (const auto& [nTrackMode, fPlace] :
         {std::pair{0, 4.95f}, {1, 4.95f}, {2, 4.95f}, {3, 0.0f}, {-1, 0.0f}})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->SetTrackMode(nTrackMode);
        EXPECT_NEAR(m_pCrane->TravelPositionOfBay2(), fPlace, 1e-5);
    }
}

// The deep banks lengthen the stroke by the base length, except in the transfers with an IO
// section: a storing job's load action and a retrieval's unload action of that carriage.
TEST_F(MultiCraneTest, OnlyTheTransfersWithASectionKeepThePlainStrokeAtADeepBank)
{
    m_pCrane->m_fRackSeperation = 2.3f;
    m_pCrane->m_fCraneBaseLength = 1.7f;
    using M = CGLMultiCrane;
    struct Case
    {
        int nCarriage, nType, nAction, nBank;
        float fReach;
    };
    const Case cases[] = {
        {0, 2, M::ACTION_LOAD1, 3, 2.3f},   {0, 2, M::ACTION_UNLOAD1, 3, 4.0f},
        {0, 3, M::ACTION_UNLOAD1, 4, 2.3f}, {0, 6, M::ACTION_UNLOAD1, 3, 2.3f},
        {0, 3, M::ACTION_LOAD1, 3, 4.0f},   {0, 2, M::ACTION_LOAD2, 3, 4.0f},
        {0, 9, M::ACTION_LOAD1, 1, 2.3f},   {1, 2, M::ACTION_LOAD2, 4, 2.3f},
        {1, 2, M::ACTION_LOAD1, 4, 4.0f},   {1, 2, M::ACTION_UNLOAD2, 3, 4.0f},
        {1, 3, M::ACTION_UNLOAD2, 3, 2.3f}, {1, 6, M::ACTION_UNLOAD2, 4, 2.3f},
        {1, 6, M::ACTION_UNLOAD1, 4, 4.0f}, {1, 10, M::ACTION_LOAD2, 2, 2.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.nCarriage << " " << c.nType << " " << c.nAction << " " << c.nBank);
        m_pCrane->m_fForkPosition = m_pCrane->m_fForkPosition2 = 0.0f;
        (c.nCarriage == 1 ? m_pCrane->m_nJobMessageType2 : m_pCrane->m_nJobMessageType) = c.nType;
        (c.nCarriage == 1 ? m_pCrane->m_nForkBank2 : m_pCrane->m_nForkBank) = c.nBank;
        // The other carriage's job says nothing about this one's stroke.
        (c.nCarriage == 1 ? m_pCrane->m_nJobMessageType : m_pCrane->m_nJobMessageType2) = 2;
        (c.nCarriage == 1 ? m_pCrane->m_nForkBank : m_pCrane->m_nForkBank2) = 1;
        m_pCrane->m_nCurrentAction = c.nAction;
        float fDt = 100.0f;
        EXPECT_TRUE(c.nCarriage == 1 ? m_pCrane->MoveFork2(1, 1, fDt)
                                     : m_pCrane->MoveForkFor(0, 1, 1, fDt));
        EXPECT_FLOAT_EQ(c.nCarriage == 1 ? m_pCrane->m_fForkPosition2 : m_pCrane->m_fForkPosition,
                        c.fReach / 2);
    }
}

// A retrieval instruction refused in the crane's step (no pallet carries its bar code, or the
// rack is empty of usable pallets) ends that carriage's job: it is idle again, without the
// output section its choice had given it, and the instruction is gone.
TEST(CGLMultiCraneJobs, ARefusedRetrievalLeavesItsCarriageIdle)
{
    for (const char* pszCode : {"NONE-1", ""})
    {
        SCOPED_TRACE(pszCode);
        CGLPallet pallet;
        SCraneAndExit c([](CGLMultiCrane& m) { m.SetTrackMode(0); });
        CTestDocServices& doc = c.doc;
        CGLMultiCrane& crane = c.crane;
        pallet.SetLocation(1, 2, 1);
        ASSERT_TRUE(crane.AddRackPalletN(&pallet, 1));
        // With no code the only pallet stands in a blocked cell and no other is left.
        if (*pszCode == 0)
            crane.SetCellMarks(1, 2, 1, CRANE_CELL_DISABLED);
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nNyuSyukoMode", 3);
        pJob->SetStringParam("m_strBarcode", pszCode);
        crane.ReceiveTransportInstruction(pJob);
        crane.TransferStep(0.1f, 0, nullptr);
        ASSERT_FALSE(doc.m_Trace.empty());
        EXPECT_NE(doc.m_Trace.back().m_strText.find("No Shipping Pallet"), std::string::npos);
        EXPECT_EQ(crane.GetCraneMode(), 0);
        EXPECT_EQ(crane.m_pJobTarget, nullptr);
        EXPECT_TRUE(crane.m_InstructionQueue.empty());
        // The list built before the refusal goes in the next step: the crane is idle again.
        crane.TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(crane.m_ActionList.empty());
        EXPECT_EQ(crane.m_nCurrentAction, 0);
        EXPECT_EQ(crane.m_bActionDone, 0);
        EXPECT_EQ(crane.m_bPairJob, 0);
    }
}

// A job that starts is traced once as " Crane Start." (kind 8). Switched off in the middle of its
// travel, the crane answers 0 and nothing moves or goes on to the next action; switched on again,
// the job runs to its end. A pair whose second carriage is refused is not traced as started: the
// step answers 0 and the next step's end action clears carriage 1's job too, while the marks of
// its cells are gone already.
TEST(CGLMultiCraneJobs, AStartedJobIsTracedOncePowerOffHoldsItAndARefusedPairLeavesNothing)
{
    auto starts = [](const CTestDocServices& doc, const CGLElement* pCrane)
    {
        int n = 0;
        for (const CTestDocServices::STrace& t : doc.m_Trace)
            if (t.m_strText == " Crane Start.")
            {
                EXPECT_EQ(t.m_nKind, 8);
                EXPECT_EQ(t.m_nSeverity, 0);
                EXPECT_EQ(t.m_pElement, pCrane);
                ++n;
            }
        return n;
    };
    {
        CGLPallet pallet;
        SCraneAndExit c([](CGLMultiCrane& m) { m.SetTrackMode(0); });
        CGLMultiCrane& crane = c.crane;
        pallet.SetLocation(1, 6, 3);
        ASSERT_TRUE(crane.AddRackPalletN(&pallet, 1));
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nNyuSyukoMode", 3);
        pJob->SetIntParam("m_nCraneBankDestination", 1);
        pJob->SetIntParam("m_nCraneBayDestination", 6);
        pJob->SetIntParam("m_nCraneLevelDestination", 3);
        crane.ReceiveTransportInstruction(pJob);
        EXPECT_EQ(crane.TransferStep(0.05f, 0, nullptr), 1);
        EXPECT_EQ(starts(c.doc, &crane), 1);
        EXPECT_EQ(crane.m_nCurrentAction, 1);
        for (int i = 0; i < 5; ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(crane.m_nCurrentAction, 1);
        const float fTravel = crane.GetTravelPosition();
        const float fLift = crane.GetLiftPosition();
        ASSERT_GT(fTravel + fLift, 0.0f); // on its way
        const std::vector<int> left = crane.m_ActionList;
        crane.m_bPower = 0;
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(crane.TransferStep(0.05f, 0, nullptr), 0);
        EXPECT_EQ(crane.GetTravelPosition(), fTravel);
        EXPECT_EQ(crane.GetLiftPosition(), fLift);
        EXPECT_EQ(crane.m_nCurrentAction, 1);
        EXPECT_EQ(crane.m_ActionList, left);
        crane.m_bPower = 1;
        for (int i = 0; i < 20000 && c.out.m_WorkList.empty(); ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(c.out.m_WorkList, (std::vector<CGLElement*>{&pallet}));
        for (int i = 0; i < 2000 && !crane.m_ActionList.empty(); ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(crane.m_ActionList.empty());
        EXPECT_EQ(crane.GetCraneMode(), 0);
        EXPECT_EQ(starts(c.doc, &crane), 1);
        pallet.SetParentLink(nullptr);
        c.out.m_WorkList.clear();
    }
    {
        CGLPallet pallet;
        SCraneAndExit c([](CGLMultiCrane& m) { m.SetTrackMode(0); });
        CGLMultiCrane& crane = c.crane;
        pallet.SetLocation(1, 6, 3);
        ASSERT_TRUE(crane.AddRackPalletN(&pallet, 1));
        crane.SetRetrievalReserved(1, 6, 3, 1);
        CMessage* pJob = PairRetrieval({1, 6, 3}, {0, 0, 0});
        pJob->SetStringParam("m_strBarcode2", "NONE-2");
        crane.m_RunQueue.push_back(pJob);
        EXPECT_EQ(crane.TransferStep(0.05f, 0, nullptr), 0);
        EXPECT_EQ(starts(c.doc, &crane), 0);
        EXPECT_TRUE(crane.m_RunQueue.empty());
        EXPECT_EQ(crane.GetCellFlags(1, 6, 3) & CRANE_CELL_RETRIEVAL_RESERVED, 0);
        EXPECT_EQ(crane.m_ActionList.size(), 9u); // built before the refusal
        EXPECT_EQ(crane.GetCraneMode(), 13);      // carriage 1's job was made
        EXPECT_EQ(crane.TransferStep(0.05f, 0, nullptr), 1);
        EXPECT_TRUE(crane.m_ActionList.empty());
        EXPECT_EQ(crane.m_nCurrentAction, 0);
        EXPECT_EQ(crane.m_bActionDone, 0);
        EXPECT_EQ(crane.GetCraneMode(), 0);
        EXPECT_EQ(crane.GetCraneMode2(), 0);
        EXPECT_EQ(crane.m_pJobTarget, nullptr);
        EXPECT_EQ(crane.GetCell(1, 6, 3), &pallet);
        EXPECT_EQ(starts(c.doc, &crane), 0);
    }
}

TEST(CGLMultiCraneJobs, RetrievalPalletsAreFoundOrRefusedWithTheirText)
{
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    SCraneAndExit c;
    CTestDocServices& doc = c.doc;
    CGLIOSection2& out = c.out;
    CGLMultiCrane& crane = c.crane;
    auto stored = [&](int nBank, int nBay, int nLevel)
    {
        pallets.push_back(std::make_unique<CGLPallet>());
        CGLElement* p = pallets.back().get();
        p->SetLocation(nBank, nBay, nLevel);
        EXPECT_TRUE(crane.AddRackPalletN(p, nBank));
        return p;
    };
    for (int y = 1; y <= 3; ++y)
        stored(2, y, 1);
    stored(1, 1, 1);
    // No cell and "UNKOWN": a pallet of the fuller bank 2, and the exit chosen.
    CMessage m;
    m.SetStringParam("m_strBarcode", "UNKOWN");
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(crane.FindRetrievalPallet(0, &b, &y, &l, &m, 0));
    EXPECT_EQ(b, 2);
    EXPECT_EQ(crane.GetCraneMode(), 13);
    EXPECT_EQ(crane.m_pJobTarget, &out);
    // "UNKNOWN" is a code like any other: the first pallet that carries it (all of these do, as
    // none was given a code), bank 1 before bank 2.
    m.SetStringParam("m_strBarcode", "UNKNOWN");
    b = y = l = 0;
    ASSERT_TRUE(crane.FindRetrievalPallet(0, &b, &y, &l, &m, 0));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(1, 1, 1));
    // A barcode no pallet carries is refused with its text.
    doc.m_Trace.clear();
    m.SetStringParam("m_strBarcode", "NONE-1");
    b = y = l = 0;
    EXPECT_FALSE(crane.FindRetrievalPallet(0, &b, &y, &l, &m, 0));
    ASSERT_FALSE(doc.m_Trace.empty());
    EXPECT_EQ(doc.m_Trace.back().m_strText,
              "MC No Shipping Pallet  -barcode-NONE-1at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY");
    // An escape job of carriage 2 starts from its source cell.
    CMessage escape;
    escape.SetIntParam("m_nMessageType2", 9);
    escape.SetIntParam("m_nCraneBankOriginal2", 2);
    escape.SetIntParam("m_nCraneBayOriginal2", 2);
    escape.SetIntParam("m_nCraneLevelOriginal2", 1);
    escape.SetIntParam("m_nCraneBankDestination2", 2);
    escape.SetIntParam("m_nCraneBayDestination2", 9);
    escape.SetIntParam("m_nCraneLevelDestination2", 1);
    ASSERT_TRUE(crane.ReceiveJobMessage2(&escape));
    EXPECT_EQ(crane.GetCraneMode2(), 15);
    EXPECT_EQ(crane.m_pJobPallet2, crane.GetCell(2, 2, 1));
    EXPECT_FLOAT_EQ(crane.m_fTravelTarget2, 2 * crane.GetRackCellLength());
    EXPECT_FLOAT_EQ(crane.m_fLiftTarget2, crane.LevelPosition(1) - crane.GetCraneBaseHeight());
    // A carriage-2 storing job takes its travel target from the entry's place 2.
    CMessage storing;
    storing.SetIntParam("m_nMessageType2", 2);
    storing.SetStringParam("SectionType", "IOSection2");
    storing.SetFloatParam("m_fZDestination2", -0.5f);
    storing.SetFloatParam("m_fYDestination2", 1.2f);
    ASSERT_TRUE(crane.ReceiveJobMessage2(&storing));
    EXPECT_EQ(crane.GetCraneMode2(), 5);
    EXPECT_FLOAT_EQ(crane.m_fTravelTarget2, crane.GetCranePlatformLength() / 2 + 0.5f);
    EXPECT_FLOAT_EQ(crane.m_fLiftTarget2, 1.2f - crane.GetCraneBaseHeight());
    // A queued retrieval refused while it is reserved is traced once and leaves the queue.
    crane.ClearJob2();
    crane.m_nCraneMode = 0;
    doc.m_Trace.clear();
    auto* pBad = new CMessage;
    pBad->SetIntParam("m_nMessageType", 3);
    pBad->SetIntParam("m_nNyuSyukoMode", 3);
    pBad->SetStringParam("m_strBarcode", "NONE-2");
    crane.ReceiveTransportInstruction(pBad);
    EXPECT_FALSE(crane.PlanNextJob());
    EXPECT_TRUE(crane.m_InstructionQueue.empty());
    EXPECT_EQ(doc.m_Trace.size(), 1u);
    crane.ClearRack();
}

// A retrieval that names no cell and whose drawn pallet stands in a blocked cell takes the first
// usable pallet of the fullest bank list, deep banks included, but never carriage 1's job cell;
// with none usable left it is refused.
TEST(CGLMultiCraneJobs, ARetrievalPastABlockedPalletTakesTheFullestListsFirstUsablePallet)
{
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    SCraneAndExit c([](CGLMultiCrane& m) { m.SetDoubleRack(1); });
    CTestDocServices& doc = c.doc;
    CGLMultiCrane& crane = c.crane;
    for (const Cell& c : {Cell{1, 5, 1}, Cell{3, 4, 1}, Cell{3, 5, 1}, Cell{3, 6, 1}})
    {
        pallets.push_back(std::make_unique<CGLPallet>());
        pallets.back()->SetLocation(std::get<0>(c), std::get<1>(c), std::get<2>(c));
        ASSERT_TRUE(crane.AddRackPalletN(pallets.back().get(), std::get<0>(c)));
    }
    // Bank 1's only pallet is the one drawn (bank 2 is empty), and its cell is closed.
    crane.SetCellMarks(1, 5, 1, CRANE_CELL_DISABLED);
    struct Case
    {
        Cell blocked, jobCell;
        bool bFound;
        Cell expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}, true, {3, 4, 1}}, {{3, 4, 1}, {0, 0, 0}, true, {3, 5, 1}},
        {{0, 0, 0}, {3, 5, 1}, true, {3, 6, 1}}, // carriage 1's job cell is passed over
        {{3, 5, 1}, {0, 0, 0}, true, {3, 6, 1}}, {{3, 6, 1}, {0, 0, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::get<0>(c.expected) * 100 + std::get<1>(c.expected) * 10 +
                     std::get<2>(c.expected));
        if (std::get<0>(c.blocked) != 0)
            crane.SetCellMarks(std::get<0>(c.blocked), std::get<1>(c.blocked),
                               std::get<2>(c.blocked), CRANE_CELL_DISABLED);
        crane.ClearJob1();
        crane.m_nJobBank = std::get<0>(c.jobCell);
        crane.m_nJobBay = std::get<1>(c.jobCell);
        crane.m_nJobLevel = std::get<2>(c.jobCell);
        doc.m_Trace.clear();
        CMessage m;
        m.SetStringParam("m_strBarcode", "UNKOWN");
        int b = 0, y = 0, l = 0;
        EXPECT_EQ(crane.FindRetrievalPallet(0, &b, &y, &l, &m, 0), c.bFound);
        if (c.bFound)
        {
            EXPECT_EQ(Cell(b, y, l), c.expected);
        }
        else
        {
            ASSERT_FALSE(doc.m_Trace.empty());
            EXPECT_EQ(doc.m_Trace.back().m_strText,
                      "MC No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY");
        }
    }
    crane.ClearRack();
}

// Each carriage's retrieval reads its pallet name and destination as not given only when
// "UNKNOWN" or empty: "UNKOWN" is a name to look for and a destination to give.
TEST(CGLMultiCraneJobs, RetrievalNamesAndDestinationsAreMissingOnlyAsUnknownOrEmpty)
{
    CGLPallet pallet; // outlives the crane, which lets go of it first
    SCraneAndExit c;
    CTestDocServices& doc = c.doc;
    CGLIOSection2& out = c.out;
    CGLMultiCrane& crane = c.crane;
    pallet.m_strName = "A";
    pallet.SetLocation(2, 4, 1);
    ASSERT_TRUE(crane.AddRackPalletN(&pallet, 2));
    struct Case
    {
        std::string strName, strDestination;
        int bAccepted;
        std::string strPalletDestination;
    };
    for (int nCarriage : {0, 1})
        for (const Case& c : {Case{"UNKNOWN", "UNKNOWN", 1, "OLD"}, Case{"", "UNKOWN", 1, "UNKOWN"},
                              Case{"A", "D1", 1, "D1"}, Case{"UNKOWN", "D2", 0, "OLD"}})
        {
            SCOPED_TRACE(std::to_string(nCarriage) + " " + c.strName + "/" + c.strDestination);
            const std::string s = nCarriage == 1 ? "2" : "";
            pallet.SetDestination("OLD");
            crane.ClearJob1();
            crane.ClearJob2();
            out.m_WorkList.clear();
            doc.m_Trace.clear();
            CMessage m;
            m.SetIntParam("m_nMessageType" + s, 3);
            m.SetIntParam("m_nCraneBankDestination" + s, 2);
            m.SetIntParam("m_nCraneBayDestination" + s, 4);
            m.SetIntParam("m_nCraneLevelDestination" + s, 1);
            m.SetStringParam("m_strPalletName" + s, c.strName);
            m.SetStringParam("m_strDestination" + s, c.strDestination);
            EXPECT_EQ(nCarriage == 1 ? crane.ReceiveJobMessage2(&m)
                                     : crane.ReceiveJobMessage(&m, 0.05f, 0, nullptr),
                      c.bAccepted);
            EXPECT_EQ(nCarriage == 1 ? crane.m_pJobPallet2 : crane.m_pJobPallet,
                      c.bAccepted ? &pallet : nullptr);
            EXPECT_EQ(pallet.GetDestination(), c.strPalletDestination);
            if (!c.bAccepted)
            {
                ASSERT_EQ(doc.m_Trace.size(), 1u);
                EXPECT_EQ(doc.m_Trace.back().m_strText,
                          "MC No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY" + s);
            }
            crane.SetRetrievalReserved(2, 4, 1, 0);
        }
    crane.ClearRack();
}

// A pallet put into an escape cell or a closed one: taken while both carriages are idle, and while
// an escape job of carriage 1, or of carriage 2 with carriage 1 idle, runs; refused in every
// other state of either carriage.
TEST_F(MultiCraneTest, AClosedOrEscapeCellTakesAPalletOnlyWhileIdleOrAnEscapeRuns)
{
    m_pCrane->SetRelocateIfBlocked(0);
    m_pCrane->SetCellMarks(2, 6, 3, CRANE_CELL_DISABLED);
    struct Case
    {
        int nMode1, nMode2;
        bool bTaken;
    };
    const Case cases[] = {
        {0, 0, true},  {15, 0, true},  {15, 5, true},  {0, 15, true},  {5, 15, false},
        {0, 5, false}, {0, 16, false}, {16, 0, false}, {13, 0, false},
    };
    for (const Cell& cell : {Cell{1, 2, 1}, Cell{2, 6, 3}})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message()
                         << std::get<0>(cell) << " " << c.nMode1 << " " << c.nMode2);
            m_pCrane->m_nCraneMode = c.nMode1;
            m_pCrane->m_nCraneMode2 = c.nMode2;
            CGLElement* p = m_doc.CreatePallet();
            p->SetLocation(std::get<0>(cell), std::get<1>(cell), std::get<2>(cell));
            EXPECT_EQ(m_pCrane->AddRackPalletN(p, std::get<0>(cell)), c.bTaken);
            EXPECT_EQ(m_pCrane->GetCell(std::get<0>(cell), std::get<1>(cell), std::get<2>(cell)),
                      c.bTaken ? p : nullptr);
            m_pCrane->m_nCraneMode = m_pCrane->m_nCraneMode2 = 0;
            m_pCrane->ClearRack();
        }
}

// The closed cells kept over a change of the rack's counts: a closed cell keeps only its closed
// mark, a reserved one comes back open, and an escape cell comes back as a closed cell.
TEST_F(MultiCraneTest, CellsKeptOverACountChangeComeBackClosedEscapeCellsIncluded)
{
    m_pCrane->SetCellMarks(2, 5, 2, CRANE_CELL_DISABLED | CRANE_CELL_STORING_RESERVED);
    m_pCrane->SetCellMarks(4, 6, 1, CRANE_CELL_RETRIEVAL_RESERVED);
    ASSERT_EQ(m_pCrane->GetCellFlags(1, 1, 1), CRANE_CELL_ESCAPE);
    m_pCrane->CollectDisabledCells();
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 1, 1), CRANE_CELL_ESCAPE); // the crane itself unchanged
    m_pCrane->RestoreDisabledCells();
    for (const auto& [cell, nFlags] :
         {std::pair{Cell{2, 5, 2}, 1}, std::pair{Cell{4, 6, 1}, 0}, std::pair{Cell{3, 2, 1}, 1},
          std::pair{Cell{1, 1, 1}, 1}, std::pair{Cell{1, 3, 1}, 0}})
        EXPECT_EQ(m_pCrane->GetCellFlags(std::get<0>(cell), std::get<1>(cell), std::get<2>(cell)),
                  nFlags)
            << std::get<0>(cell) << std::get<1>(cell) << std::get<2>(cell);
}

TEST_F(MultiCraneTest, BanksEscapeCellsAndValues)
{
    EXPECT_EQ(m_pCrane->GetBankCount(), 4);
    // A storing search tries bank 3 before bank 1, and never an escape cell.
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(m_pCrane->FindFreeCell(&b, &y, &l));
    EXPECT_EQ(std::tuple(b, y, l), std::tuple(3, 3, 1));
    EXPECT_NE(m_pCrane->GetCellFlags(3, 1, 1) & CRANE_CELL_ESCAPE, 0);
    // An escape cell takes a pallet while both carriages are idle or one moves a pallet out.
    CGLElement* p = m_doc.CreatePallet();
    p->SetLocation(1, 1, 1);
    m_pCrane->SetRelocateIfBlocked(0);
    EXPECT_TRUE(m_pCrane->AddRackPalletN(p, 1));
    EXPECT_EQ(m_pCrane->GetCell(1, 1, 1), p);
    m_pCrane->ClearRack();
    m_pCrane->m_nCraneMode = 5;
    CGLElement* pRefused = m_doc.CreatePallet();
    pRefused->SetLocation(1, 1, 1);
    EXPECT_FALSE(m_pCrane->AddRackPalletN(pRefused, 1));
    m_pCrane->SetRelocateIfBlocked(1);
    EXPECT_TRUE(m_pCrane->AddRackPalletN(pRefused, 1));
    EXPECT_NE(pRefused->m_nBay * 10 + pRefused->m_nLevel, 11); // relocated
    m_pCrane->m_nCraneMode = 15;
    CGLElement* pOut = m_doc.CreatePallet();
    pOut->SetLocation(1, 1, 1);
    EXPECT_TRUE(m_pCrane->AddRackPalletN(pOut, 1));
    m_pCrane->m_nCraneMode = 0;

    // A bank-3 pallet is in the third list of GetValue and in its group's locations.
    CGLElement* pDeep = Pallet(3, 7, 4, "DEEP");
    pDeep->SetLoadText2("G1");
    std::vector<std::string> where;
    m_pCrane->ListGroupLocations("G1", where);
    EXPECT_EQ(where, (std::vector<std::string>{"03-07-04"}));
    EXPECT_EQ(m_pCrane->GetWorkCount(), 3);
    CAnswerKeeper keeper;
    std::vector<CMessage*>& answers = keeper.m_Answers;
    m_pCrane->AddNeighbour("PARTNER", &keeper);
    auto* pAsk = new CMessage;
    pAsk->SetCommand("GetValue");
    pAsk->SetOriginName("PARTNER");
    pAsk->SetVariableParam("PalletRack3List");
    pAsk->SetVariableParam("BankCount");
    m_pCrane->ExecuteCommand(pAsk);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->GetIntParam("BankCount"), 4);
    const CMessageParam* pList = answers[0]->FindParam("PalletRack3List");
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetListCount(), 2); // the relocated pallet went deep as well
    for (CMessage* p : answers)
        delete p;
    m_pCrane->AddNeighbour("PARTNER", nullptr);

    // Switched off, the rack has two banks again and marks no escape cell.
    CGLMultiCrane plain;
    EXPECT_EQ(plain.GetBankCount(), 2);
    plain.ValidateDimensions();
    EXPECT_EQ(plain.GetBankCount(), 2);
    // Read back from a model file it stays so.
    CArchive out;
    out.WriteObject(&plain);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(nullptr));
    auto* pPlainRead = dynamic_cast<CGLMultiCrane*>(pRead.get());
    ASSERT_NE(pPlainRead, nullptr);
    EXPECT_EQ(pPlainRead->GetBankCount(), 2);
    for (const CGLMultiCrane* pPlain :
         {static_cast<const CGLMultiCrane*>(&plain), static_cast<const CGLMultiCrane*>(pPlainRead)})
        for (int i = 0; i < pPlain->GetCellCount(); ++i)
        {
            int cb = 0, cy = 0, cl = 0;
            pPlain->CellLocation(i, &cb, &cy, &cl);
            EXPECT_EQ(pPlain->GetCellFlags(cb, cy, cl) & CRANE_CELL_ESCAPE, 0);
        }
    // The double-deep crane switched off checks its dimensions to two banks.
    m_pCrane->SetDoubleRack(0);
    m_pCrane->ValidateDimensions();
    EXPECT_EQ(m_pCrane->GetBankCount(), 2);
    EXPECT_EQ(m_pCrane->GetCellCount(), 2 * 10 * 5);
}

// A storing instruction without a cell takes the first free one of the crane's storing rule,
// deep banks first; a rule value the crane does not know searches as rule 0 does.
TEST_F(MultiCraneTest, AStoringInstructionWithoutACellGoesDeepFirstByItsRule)
{
    // Escape cells (1/3, bay 1 and 2, level 1) are never chosen.
    for (const auto& [nRule, cell] :
         {std::pair{0, Cell{3, 3, 1}}, std::pair{6, Cell{3, 3, 1}}, std::pair{-1, Cell{3, 3, 1}},
          std::pair{2, Cell{3, 1, 2}}, std::pair{1, Cell{4, 1, 1}}, std::pair{3, Cell{4, 1, 1}}})
    {
        SCOPED_TRACE(nRule);
        m_pCrane->SetStoreSearchRule(nRule);
        m_pCrane->ReceiveTransportInstruction(Storing(0, 0, 0));
        ASSERT_TRUE(m_pCrane->PlanNextJob());
        EXPECT_EQ(RunQueue(), (std::vector<std::tuple<int, Cell, Cell>>{{4, {0, 0, 0}, cell}}));
        for (CMessage* p : m_pCrane->m_RunQueue)
            delete p;
        m_pCrane->m_RunQueue.clear();
        m_pCrane->ResetForRun();
    }
}

// A peer's GetValue: the two-carriage crane answers its counts, mode and power but names no
// input or output section (the single crane does); such a parameter comes back as sent.
TEST_F(MultiCraneTest, GetValueNamesNoSectionOfTheCrane)
{
    CGLCrane single;
    single.m_strName = "SC1";
    single.SetDocument(&m_doc);
    for (CGLCrane* pCrane : {static_cast<CGLCrane*>(m_pCrane), &single})
    {
        const bool bMulti = pCrane == m_pCrane;
        SCOPED_TRACE(bMulti);
        CAnswerKeeper keeper;
        std::vector<CMessage*>& answers = keeper.m_Answers;
        pCrane->AddNeighbour("PARTNER", &keeper);
        auto* pAsk = new CMessage;
        pAsk->SetCommand("GetValue");
        pAsk->SetOriginName("PARTNER");
        pAsk->SetIntParam("BayCount", -1);
        pAsk->SetIntParam("CraneMode", -1);
        for (const char* psz :
             {"OututSection1Name", "OutputSection2Name", "InputSection1Name", "InputSection2Name"})
            pAsk->SetStringParam(psz, "asked");
        pCrane->ExecuteCommand(pAsk);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->GetCommand(), "Return(GetValue)");
        EXPECT_EQ(answers[0]->GetIntParam("BayCount"), pCrane->GetBayCount());
        EXPECT_EQ(answers[0]->GetIntParam("CraneMode"), 0);
        for (const char* psz :
             {"OututSection1Name", "OutputSection2Name", "InputSection1Name", "InputSection2Name"})
            EXPECT_EQ(answers[0]->GetStringParam(psz), bMulti ? "asked" : "") << psz;
        for (CMessage* p : answers)
            delete p;
        pCrane->AddNeighbour("PARTNER", nullptr);
    }
}

// The crane's dimension check, as a rebuild of its aisle runs it: a double-deep rack keeps four
// banks and the pallets of its deep banks (with two banks they fell out of the model).
TEST_F(MultiCraneTest, AnAisleRebuildKeepsTheDeepBanksAndTheirPallets)
{
    CGLElement* pDeep = Pallet(3, 7, 4, "DEEP");
    CGLElement* pFar = Pallet(4, 2, 3, "FAR");
    m_pCrane->RebuildForAisle();
    EXPECT_EQ(m_pCrane->GetBankCount(), 4);
    EXPECT_EQ(m_pCrane->GetWorkCount(), 2);
    EXPECT_EQ(m_pCrane->GetCell(3, 7, 4), pDeep);
    EXPECT_EQ(m_pCrane->GetCell(4, 2, 3), pFar);

    // Without the double rack the same rebuild gives two banks.
    m_pCrane->SetDoubleRack(0);
    m_pCrane->RebuildForAisle();
    EXPECT_EQ(m_pCrane->GetBankCount(), 2);
}

// A pallet put into a named cell through the crane interface, as a model builder puts its stock:
// a double-deep crane takes it into the bank it names (banks 3 and 4 went to bank 1 and 2).
TEST_F(MultiCraneTest, APalletAddedAtACellGoesIntoTheBankItNames)
{
    CGLCrane* pCrane = m_pCrane;
    struct SCase
    {
        int nBank, nBay, nLevel;
        bool bTaken;
    };
    for (const SCase& c :
         {SCase{3, 4, 2, true}, SCase{4, 6, 1, true}, SCase{2, 5, 3, true}, SCase{5, 1, 1, false}})
    {
        CGLElement* p = m_doc.CreatePallet();
        EXPECT_EQ(pCrane->AddRackPallet(p, c.nBank, c.nBay, c.nLevel), c.bTaken) << c.nBank;
        if (!c.bTaken)
            continue;
        EXPECT_EQ(p->m_nBank, c.nBank);
        EXPECT_EQ(m_pCrane->GetCell(c.nBank, c.nBay, c.nLevel), p);
        EXPECT_EQ(m_pCrane->RackList(c.nBank).back(), p);
    }
    EXPECT_EQ(m_pCrane->GetWorkCount(), 3);
}

// The rack cleared by the crane's command and the clearing undone: every pallet of the four banks
// is back in its bank and in the cell its location names, and the cells it took are no longer
// free for storing.
TEST_F(MultiCraneTest, PalletsOfEveryBankComeBackIntoTheirCellsWithTheUndoOfAClearedRack)
{
    const Cell cells[] = {{1, 4, 2}, {2, 5, 3}, {3, 6, 4}, {4, 7, 5}, {3, 8, 1}};
    std::vector<CGLElement*> pallets;
    for (const Cell& c : cells)
        pallets.push_back(Pallet(std::get<0>(c), std::get<1>(c), std::get<2>(c)));
    ASSERT_EQ(m_pCrane->GetWorkCount(), 5);
    const int nFree = m_pCrane->CountCellsInRange(0, 0, 0, 0);
    auto* pClear = new CMessage;
    pClear->SetCommand("ClearPalletFromRack");
    m_pCrane->ExecuteCommand(pClear);
    ASSERT_EQ(m_pCrane->GetWorkCount(), 0);
    ASSERT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 1), 0);
    ASSERT_TRUE(m_doc.CanUndo());
    m_doc.Undo();
    EXPECT_EQ(m_pCrane->GetWorkCount(), 5);
    for (std::size_t i = 0; i < pallets.size(); ++i)
    {
        const auto [nBank, nBay, nLevel] = cells[i];
        SCOPED_TRACE(::testing::Message() << nBank << "-" << nBay << "-" << nLevel);
        EXPECT_TRUE(m_doc.IsInElementList(pallets[i]));
        EXPECT_EQ(m_pCrane->GetCell(nBank, nBay, nLevel), pallets[i]);
        const CElementList& list = m_pCrane->RackList(nBank);
        EXPECT_NE(std::find(list.begin(), list.end(), pallets[i]), list.end());
    }
    EXPECT_EQ(m_pCrane->RackList(3).size(), 2u);
    EXPECT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 0), nFree);
}

TEST_F(MultiCraneTest, DeletingPlatformTwosLoadEndsOnlyCarriageTwosJob)
{
    CGLElement* p1 = m_doc.CreatePallet();
    CGLElement* p2 = m_doc.CreatePallet();
    m_pCrane->m_pHeldObject2 = p1;
    m_pCrane->m_pHeldObject1 = p2;
    m_pCrane->m_nCraneMode = 6;
    m_pCrane->m_nCraneMode2 = 6;
    m_pCrane->OnElementDeleted(p2);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 6);
    EXPECT_EQ(m_pCrane->GetCraneMode2(), 0);
    EXPECT_EQ(m_pCrane->GetPlatformLoad1(), p1);
    EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
    m_pCrane->m_pHeldObject2 = nullptr;
}

TEST_F(MultiCraneTest, TheQueueHoldsAtMost201AndPairingWaitsForItsTimer)
{
    for (int i = 0; i < 201; ++i)
    {
        auto* p = new CMessage;
        p->SetIntParam("n", i);
        m_pCrane->ReceiveTransportInstruction(p);
    }
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 201u);
    auto* pLast = new CMessage;
    pLast->SetIntParam("n", 201);
    m_pCrane->ReceiveTransportInstruction(pLast);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 201u);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.front()->GetIntParam("n"), 1);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.back(), pLast);
    m_pCrane->ResetForRun();
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());

    // Pairing with only a storing job: the round completes when the timer reaches 30 s.
    m_pCrane->m_bPairingMode = 1;
    m_pCrane->ReceiveTransportInstruction(Storing(1, 4, 2));
    float t = 0.0f;
    bool bReady = false;
    for (int i = 0; i < 1000 && !bReady; ++i)
    {
        bReady = m_pCrane->CollectPairRound(0.5f);
        if (!bReady && m_pCrane->m_bPairHasStoring)
            t += 0.5f;
    }
    EXPECT_TRUE(bReady);
    EXPECT_NEAR(t, 30.0f, 0.6f);
    EXPECT_EQ(m_pCrane->m_PairCandidates.size(), 1u);
}

// A pairing round whose only candidate is dropped when it is expanded (a pair naming one cell
// twice) ends with it: the next round collects the job queued after it, which then starts.
TEST_F(MultiCraneTest, APairingRoundWhoseOnlyCandidateIsDroppedLetsTheNextRoundStart)
{
    AddOutSection();
    Pallet(1, 4, 3);
    Pallet(2, 4, 3);
    m_pCrane->m_bPairingMode = 1;
    m_pCrane->ReceiveTransportInstruction(PairRetrieval({1, 4, 3}, {1, 4, 3}));
    for (int i = 0; i < 100; ++i)
        m_pCrane->TransferStep(0.5f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_TRUE(m_pCrane->m_PairCandidates.empty());
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    m_pCrane->ReceiveTransportInstruction(Storing(1, 2, 2));
    int nSteps = 0;
    while (nSteps < 200 && m_pCrane->GetCraneMode() == 0)
    {
        m_pCrane->TransferStep(0.5f, 0, nullptr);
        ++nSteps;
    }
    EXPECT_EQ(m_pCrane->GetCraneMode(), 5); // waiting at the entry for its load
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_NEAR(nSteps * 0.5f, 30.0f, 1.1f); // the new round waited its time for a partner
}

namespace
{
// The crane's part of a record of version v after the base crane's record.
std::vector<std::uint8_t> OldRecord(int v, std::uint32_t nActions)
{
    CGLMultiCrane source;
    CArchive ar;
    source.CGLCrane::Serialize(ar);
    ar << static_cast<std::int32_t>(v);
    for (int i = 0; i < 5; ++i)
        ar << static_cast<std::int32_t>(0);
    if (v < 8)
        ar << static_cast<std::int32_t>(0);
    if (v < 10)
        ar << static_cast<std::int32_t>(0);
    if (v > 1)
    {
        ar << static_cast<std::int32_t>(0);
        ar.WriteObject(nullptr);
        ar << static_cast<std::int32_t>(0);
    }
    if (v > 2)
        ar << static_cast<std::int32_t>(0);
    if (v > 3)
    {
        ar.WriteObjectList(std::vector<CGLElement*>{});
        ar.WriteObjectList(std::vector<CGLElement*>{});
        ar.WriteObject(nullptr);
    }
    if (v > 4)
    {
        if (v == 5)
            ar << static_cast<std::int32_t>(77);
        ar << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(2) << 0.25f
           << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(0) << 0.0f;
    }
    CTimer kept;
    kept.Serialize(ar);
    ar.WriteCount(nActions);
    for (std::uint32_t i = 0; i < nActions; ++i)
    {
        CMessage m;
        m.SetIntParam("m_nAction", 1);
        ar.WriteTransientObject(m);
    }
    return ar.GetBuffer();
}
} // namespace

TEST_F(MultiCraneTest, RecordsReadBackAndOldOnesKeepTheirFields)
{
    m_pCrane->OnElementDeleted(m_pEntry); // the test section is not a class of the model file
    Pallet(3, 2, 2, "DEEP3");
    Pallet(4, 3, 3, "DEEP4");
    m_pCrane->m_nCraneMode2 = 6;
    m_pCrane->m_nJobBay2 = 7;
    m_pCrane->m_fTravelTarget2 = 2.5f;
    m_pCrane->m_strDestinationName2 = "IN";
    m_pCrane->m_bRetrievalFirst = 1;
    m_pCrane->m_nForkSide2 = 0;
    m_pCrane->ReceiveTransportInstruction(Storing(1, 2, 3));
    m_pCrane->m_RunQueue.push_back(Storing(2, 2, 3));
    m_pCrane->m_ActionList = {1, 2, 1, 3, 0};
    CArchive out;
    out.WriteObject(m_pCrane);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CGLMultiCrane*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(p->m_nCraneMode2, 6);
    EXPECT_EQ(p->m_nJobBay2, 7);
    EXPECT_FLOAT_EQ(p->m_fTravelTarget2, 2.5f);
    EXPECT_EQ(p->m_strDestinationName2, "IN");
    EXPECT_EQ(p->m_bRetrievalFirst, 1);
    EXPECT_EQ(p->m_nForkSide2, 0);
    EXPECT_EQ(p->m_ActionList, (std::vector<int>{1, 2, 1, 3, 0}));
    ASSERT_EQ(p->m_InstructionQueue.size(), 1u);
    EXPECT_EQ(p->m_InstructionQueue.front()->GetIntParam("m_nLevel"), 3);
    ASSERT_EQ(p->m_RunQueue.size(), 1u);
    EXPECT_EQ(p->GetBankCount(), 4);
    ASSERT_EQ(p->m_RackList3.size(), 1u);
    EXPECT_EQ(p->m_RackList3.front()->m_strName, "DEEP3");
    EXPECT_EQ(p->GetCell(4, 3, 3)->m_strName, "DEEP4");
    // The pallets read belong to the model, not to the copy.
    std::vector<std::unique_ptr<CGLElement>> read;
    for (CElementList* pList : {&p->m_WorkList, &p->m_WorkList2, &p->m_RackList3, &p->m_RackList4})
    {
        for (CGLElement* pPallet : *pList)
            read.emplace_back(pPallet);
        pList->clear();
    }
    pCopy.reset();

    // A version-5 record has one more word before the pairing mode.
    {
        CArchive v5(OldRecord(5, 0));
        CGLMultiCrane r;
        r.Serialize(v5);
        EXPECT_EQ(v5.GetBytesLeft(), 0u);
        EXPECT_EQ(r.m_bPairingMode, 1);
        EXPECT_FLOAT_EQ(r.m_fForkPosition2, 0.25f);
    }
    {
        CArchive v1(OldRecord(1, 2));
        CGLMultiCrane r;
        r.Serialize(v1);
        EXPECT_EQ(v1.GetBytesLeft(), 0u);
        EXPECT_EQ(r.m_ActionList, (std::vector<int>{1, 1}));
    }
    // A newer version and an impossible action count are archive errors.
    for (auto [v, n] : {std::pair{14, 0u}, {0, 0u}, {5, 65u}})
    {
        SCOPED_TRACE(v);
        CArchive bad(OldRecord(v, n));
        CGLMultiCrane r;
        EXPECT_THROW(r.Serialize(bad), CArchiveException);
    }
}

namespace
{
// The crane's part of a record of version v after the base crane's record, every plain field
// with a value of its own (numbered from 101), so a field read from another's place or under
// another version shows in what the crane keeps. The carriage 2 mode, fork state and platform
// count get values the reading accepts; the racks stay single-deep, every reference is none, the
// pair queue holds one message and the action list two actions.
std::vector<std::uint8_t> NumberedMultiCraneRecord(int v)
{
    CGLMultiCrane source;
    CNumberedFields w;
    CArchive& ar = w.Archive();
    source.CGLCrane::Serialize(ar);
    w.Value(v);
    w.Ints(5);
    if (v < 8)
        w.Ints(); // dropped
    if (v < 10)
        w.Ints(); // dropped
    if (v >= 2)
    {
        w.Ints();
        w.None(1);
        w.Value(17); // carriage 2 mode
    }
    if (v >= 3)
        w.Value(0); // double rack
    if (v >= 4)
    {
        ar.WriteObjectList(CElementList{});
        ar.WriteObjectList(CElementList{});
        w.None(1);
    }
    if (v == 5)
        w.Ints(); // dropped
    if (v >= 5)
    {
        w.Ints();
        w.Value(1); // platform count
        w.Floats();
        w.Ints(2);
        w.Floats();
    }
    if (v >= 6)
    {
        w.Floats();
        w.Value(9); // carriage 2 fork state
    }
    if (v >= 7)
        w.Floats();
    if (v >= 8)
    {
        CTimer timer;
        timer.SetLimit(static_cast<double>(w.Next()) * 0.25);
        timer.Serialize(ar);
        for (int k = 0; k < 5; ++k)
        {
            std::vector<CMessage*> list;
            CMessage message;
            message.SetIntParam("m_nBay", w.Next());
            if (k == 3)
                list.push_back(&message);
            SerializeMessageList(ar, list, CGLMultiCrane::MAX_LIST, "test");
        }
    }
    if (v >= 11)
        w.Ints();
    if (v >= 12)
        w.Ints(2);
    if (v >= 13)
    {
        w.Ints(10);
        w.Floats(2);
        ar << std::string("DEST2");
        w.Ints(4);
    }
    CTimer kept;
    kept.Serialize(ar);
    ar.WriteCount(2);
    for (int nAction : {4, 6})
    {
        CMessage m;
        m.SetIntParam("m_nAction", nAction);
        ar.WriteTransientObject(m);
    }
    return ar.GetBuffer();
}
} // namespace

// Every version the crane reads, each field with a value of its own: what the crane keeps of it
// is pinned by the fingerprint of the record it writes again, and a record of its own version
// is written back byte for byte.
TEST(CGLMultiCraneRecord, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    // By version, from 1, three to a line.
    const std::uint64_t aDigests[] = {
        15181930534508902024ull, 6817932498611693487ull,  6817932498611693487ull,
        6817932498611693487ull,  14564950882467015617ull, 2676003338234958305ull,
        7286307324191161935ull,  10389856930368818205ull, 10389856930368818205ull,
        12047132135235287052ull, 4476483804082823300ull,  3125083681403176741ull,
        7749676258167757592ull,
    };
    static_assert(std::size(aDigests) == 13);
    const auto read = [](const std::vector<std::uint8_t>& bytes, CGLMultiCrane& crane)
    {
        CArchive in(bytes);
        crane.Serialize(in);
        for (CObject* o : in.GetLoadedObjects())
            if (!in.IsClaimed(o))
                delete o;
        return in.GetBytesLeft();
    };
    // The fields by the numbers the current version's record gave them: a field read into its
    // neighbour's place is written back there as well, which the fingerprints alone would not
    // tell.
    {
        CGLMultiCrane crane;
        ASSERT_EQ(read(NumberedMultiCraneRecord(13), crane), 0u);
        EXPECT_EQ(std::tuple(crane.m_nForkBank, crane.m_bEscapeOut, crane.m_bActionDone,
                             crane.m_nCurrentAction, crane.m_bTravelStarted, crane.m_nForkBank2),
                  std::tuple(101, 102, 103, 104, 105, 106));
        EXPECT_EQ(std::tuple(crane.m_nCraneMode2, crane.m_bPairingMode, crane.m_nForkState2),
                  std::tuple(17, 107, 9));
        EXPECT_FLOAT_EQ(crane.m_fForkPosition2, 108 * 0.125f);
        EXPECT_EQ(std::tuple(crane.m_bTravelArrived2, crane.m_bLiftArrived2), std::tuple(109, 110));
        EXPECT_FLOAT_EQ(crane.m_fForkLift2, 111 * 0.125f);
        EXPECT_FLOAT_EQ(crane.m_fReserveTime, 112 * 0.125f);
        EXPECT_FLOAT_EQ(crane.m_fPairWaitTime, 113 * 0.125f);
        ASSERT_EQ(crane.m_PairQueue.size(), 1u);
        EXPECT_EQ(crane.m_PairQueue.front()->GetIntParam("m_nBay"), 118);
        EXPECT_EQ(std::tuple(crane.m_bRetrievalFirst, crane.m_nForkSide2, crane.m_bForkExtended2),
                  std::tuple(120, 121, 122));
        EXPECT_EQ(std::tuple(crane.m_nTargetBank, crane.m_nTargetLevel2, crane.m_nJobBank2,
                             crane.m_nJobMessageType2),
                  std::tuple(123, 128, 129, 132));
        EXPECT_FLOAT_EQ(crane.m_fTravelTarget2, 133 * 0.125f);
        EXPECT_FLOAT_EQ(crane.m_fLiftTarget2, 134 * 0.125f);
        EXPECT_EQ(crane.m_strDestinationName2, "DEST2");
        EXPECT_EQ(std::tuple(crane.m_bPairReady, crane.m_bPairJob), std::tuple(135, 138));
        EXPECT_EQ(crane.m_ActionList, (std::vector<int>{4, 6}));
    }
    for (int v = 1; v <= 13; ++v)
    {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = NumberedMultiCraneRecord(v);
        CGLMultiCrane crane;
        EXPECT_EQ(read(bytes, crane), 0u);
        CArchive out;
        crane.Serialize(out);
        if (v == 13)
        {
            EXPECT_EQ(out.GetBuffer(), bytes);
        }
        EXPECT_EQ(RecordDigest(out.GetBuffer()), aDigests[v - 1]);
    }
}

// The platform count is a drawing word (2 draws one platform twice as long): a model whose
// record holds another count opens with it, it is not refused as damaged.
TEST(CGLMultiCraneRecord, AnyPlatformCountReadsBackAsStored)
{
    for (int nCount : {0, 3, -1})
    {
        SCOPED_TRACE(nCount);
        CGLMultiCrane source;
        source.m_nPlatformLengthWord = nCount;
        CArchive out;
        out.WriteObject(&source);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pCopy;
        ASSERT_NO_THROW(pCopy.reset(in.ReadObject(nullptr)));
        auto* p = dynamic_cast<CGLMultiCrane*>(pCopy.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->m_nPlatformLengthWord, nCount);
    }
}

TEST(CGLMultiCraneLife, DeletingTheCraneRemovesEveryPalletOnceClosingTouchesNone)
{
    CQoremuDoc doc;
    auto* pCrane = new CGLMultiCrane;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetDoubleRack(1);
    std::vector<CGLElement*> pallets;
    for (int b = 1; b <= 4; ++b)
    {
        CGLElement* p = doc.CreatePallet();
        p->SetLocation(b, 6, 2);
        ASSERT_TRUE(pCrane->AddRackPalletN(p, b));
        pallets.push_back(p);
    }
    CGLElement* pOn1 = doc.CreatePallet();
    CGLElement* pOn2 = doc.CreatePallet();
    pCrane->m_pHeldObject2 = pOn1;
    pCrane->m_pHeldObject1 = pOn2;
    const std::size_t nBefore = doc.GetElements().size();
    doc.RemoveElement(pCrane, 1);
    EXPECT_EQ(doc.GetElements().size(), nBefore - 7);
}

// Deleted by the user while its location-edit boxes are shown, a crane (two-carriage or single)
// takes the boxes with it; the undo gives them back with the crane, the redo takes them again.
TEST(CGLMultiCraneLife, DeletingACraneTakesItsShownEditBoxesAndTheUndoGivesThemBack)
{
    for (const bool bMulti : {true, false})
    {
        SCOPED_TRACE(bMulti);
        CQoremuDoc doc;
        CGLCrane* pCrane = bMulti ? new CGLMultiCrane : new CGLCrane;
        pCrane->m_strName = "CRANE_1";
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        if (bMulti)
            static_cast<CGLMultiCrane*>(pCrane)->SetDoubleRack(1);
        pCrane->CreateEditLocationBoxes(1);
        auto boxes = [&doc]
        {
            int n = 0;
            for (CGLElement* p : doc.GetElements())
                n += dynamic_cast<CGLEditLocationBox*>(p) != nullptr ? 1 : 0;
            return n;
        };
        const int nCells = bMulti ? 4 * 10 * 5 : 2 * 10 * 5;
        ASSERT_EQ(boxes(), nCells);
        doc.SelectElement(pCrane);
        doc.OnDelete();
        EXPECT_FALSE(doc.IsInElementList(pCrane));
        EXPECT_EQ(boxes(), 0);
        doc.Undo();
        EXPECT_TRUE(doc.IsInElementList(pCrane));
        EXPECT_EQ(boxes(), nCells);
        EXPECT_EQ(static_cast<int>(pCrane->GetChildList().size()), nCells);
        doc.Redo();
        EXPECT_EQ(boxes(), 0);
        doc.Undo();
        pCrane->CreateEditLocationBoxes(0);
        EXPECT_EQ(boxes(), 0);
    }
}

namespace
{
// A document that keeps the element-free trace lines of one category.
class CCellTraceDoc : public CQoremuDoc
{
public:
    void TraceText(int nSeverity, int nKind, const std::string& strCategory,
                   const std::string& strText) override
    {
        if (strCategory == m_strCategory)
            m_Lines.push_back(std::to_string(nSeverity) + " " + std::to_string(nKind) + " " +
                              strText);
    }
    // The element's trace events, kept apart.
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        if (pElement != nullptr && pElement->m_strName == m_strCategory)
            m_Events.push_back(std::to_string(nSeverity) + " " + std::to_string(nKind) + " " +
                               strText);
    }
    std::string m_strCategory;
    std::vector<std::string> m_Lines, m_Events;
};

// A double-deep two-carriage crane of the name in the document, whose traces the document keeps.
CGLMultiCrane* AddTracedCrane(CCellTraceDoc& doc, const std::string& strName)
{
    doc.m_strCategory = strName;
    auto* pCrane = new CGLMultiCrane;
    pCrane->m_strName = strName;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetDoubleRack(1);
    return pCrane;
}
} // namespace

// Every take from a cell is traced (kind 3, code 30) with the pallet taken or as an empty cell,
// a location outside the rack as well; only a cell past the end of a table not yet sized to
// the counts is passed over without a trace.
TEST(CGLMultiCraneCells, EveryTakeFromACellIsTracedAnOutsideLocationAsAnEmptyCell)
{
    CScopedTraceTexts traceTexts;
    {
        CCellTraceDoc doc;
        CGLMultiCrane* pCrane = AddTracedCrane(doc, "MULTI_T");
        CGLElement* pDeep = doc.CreatePallet();
        pDeep->m_strName = "DEEP";
        pDeep->SetLocation(3, 5, 2);
        ASSERT_TRUE(pCrane->AddRackPalletN(pDeep, 3));
        struct SCase
        {
            int nBank, nBay, nLevel;
            CGLElement* pTaken;
            const char* pszTrace; // nullptr: nothing traced
        };
        const SCase cases[] = {
            {3, 5, 2, pDeep, "3 30 DEEP,Location 03-05-02."},
            {3, 5, 2, nullptr, "3 30 Not Element,Location 03-05-02."},
            {0, 1, 1, nullptr, "3 30 Not Element,Location 00-01-01."},
            {5, 1, 1, nullptr, "3 30 Not Element,Location 05-01-01."},
            {2, 11, 1, nullptr, "3 30 Not Element,Location 02-11-01."},
            {1, 3, 6, nullptr, "3 30 Not Element,Location 01-03-06."},
        };
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.nBank << "-" << c.nBay << "-" << c.nLevel);
            doc.m_Lines.clear();
            EXPECT_EQ(pCrane->TakePalletOut(c.nBank, c.nBay, c.nLevel), c.pTaken);
            EXPECT_EQ(doc.m_Lines, std::vector<std::string>{c.pszTrace});
        }
        // Counts raised but the cells not yet rebuilt: the last bank's new level lies past the
        // table's end.
        pCrane->SetLevelCount(6);
        doc.m_Lines.clear();
        EXPECT_EQ(pCrane->TakePalletOut(4, 1, 6), nullptr);
        EXPECT_TRUE(doc.m_Lines.empty());
        pCrane->SetLevelCount(5);
    }
}

// A rebuilt rack that has no cell left for a pallet drops it from the model with the location
// check's trace: the pallets of banks 3 and 4 when the double rack is switched off, those of the
// bays an aisle rebuild no longer has.
TEST(CGLMultiCraneCells, APalletARebuiltRackHasNoCellForLeavesTheModelWithItsTrace)
{
    CScopedTraceTexts traceTexts;
    {
        CCellTraceDoc doc;
        CGLMultiCrane* pCrane = AddTracedCrane(doc, "MULTI_R");
        std::vector<CGLElement*> pallets;
        for (auto [pszName, nBank, nBay] : {std::tuple{"DEEP", 3, 5}, std::tuple{"FAR", 4, 9},
                                            std::tuple{"FRONT", 1, 9}, std::tuple{"NEAR", 2, 2}})
        {
            CGLElement* p = doc.CreatePallet();
            p->m_strName = pszName;
            p->SetLocation(nBank, nBay, 2);
            ASSERT_TRUE(pCrane->AddRackPalletN(p, nBank));
            pallets.push_back(p);
        }
        doc.m_Events.clear();
        pCrane->SetDoubleRack(0);
        EXPECT_EQ(doc.m_Events, (std::vector<std::string>{"1 2 DEEP Not Add Element. ",
                                                          "1 2 FAR Not Add Element. "}));
        EXPECT_EQ(pCrane->GetWorkCount(), 2);
        EXPECT_FALSE(doc.IsInElementList(pallets[0]));
        EXPECT_FALSE(doc.IsInElementList(pallets[1]));

        doc.m_Events.clear();
        pCrane->SetBayCount(8);
        pCrane->RebuildForAisle();
        EXPECT_EQ(doc.m_Events, std::vector<std::string>{"1 2 FRONT Not Add Element. "});
        EXPECT_EQ(pCrane->GetWorkCount(), 1);
        EXPECT_EQ(pCrane->GetCell(2, 2, 2), pallets[3]);
    }
}

// A model that lists pallets of a two-carriage crane under another bank than the one their
// location names (cranes kept a pallet in the list it was added to, wherever the storing search
// put it) reopens with each pallet in its cell and its bank's list, for both double-deep
// cranes. They left the model without a word.
TEST(CGLMultiCraneReopened, APalletListedUnderAnotherBankStandsInTheCellItsLocationNames)
{
    struct SPlaced
    {
        const char* pszName;
        int nBank, nBay, nLevel;
        int nListedUnder;
    };
    const SPlaced aPallets[] = {
        {"P3", 3, 5, 2, 1}, {"P1", 1, 4, 3, 3}, {"P4", 4, 2, 1, 2}, {"P2", 2, 6, 4, 4}};
    const std::function<CGLMultiCrane*()> makers[] = {[] { return new CGLMultiCrane; },
                                                      [] { return new CGLZephMultiCrane; }};
    for (const auto& make : makers)
    {
        CArchive out;
        {
            CQoremuDoc built;
            CGLMultiCrane* pCrane = make();
            SCOPED_TRACE(pCrane->GetRuntimeClass()->m_lpszClassName);
            pCrane->m_strName = "MC1";
            pCrane->SetDocument(&built);
            built.AddElement(pCrane, true);
            pCrane->SetDoubleRack(1);
            std::vector<CGLElement*> pallets;
            for (const SPlaced& c : aPallets)
            {
                CGLElement* p = built.CreatePallet();
                p->m_strName = c.pszName;
                p->SetLocation(c.nBank, c.nBay, c.nLevel);
                ASSERT_TRUE(pCrane->AddRackPalletN(p, c.nBank));
                pallets.push_back(p);
            }
            // Listed as such a crane kept them.
            for (int b = 1; b <= 4; ++b)
                pCrane->RackList(b).clear();
            for (std::size_t i = 0; i < pallets.size(); ++i)
                pCrane->RackList(aPallets[i].nListedUnder).push_back(pallets[i]);
            built.WriteModel(out);
        }
        CQoremuDoc doc;
        CArchive in(out.GetBuffer());
        std::string strError;
        ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
        auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        SCOPED_TRACE(pRead->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(pRead->GetWorkCount(), 4);
        for (const SPlaced& c : aPallets)
        {
            SCOPED_TRACE(c.pszName);
            CGLElement* p = doc.FindElementByName(c.pszName);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(doc.IsInElementList(p));
            EXPECT_EQ(pRead->GetCell(c.nBank, c.nBay, c.nLevel), p);
            ASSERT_EQ(pRead->RackList(c.nBank).size(), 1u);
            EXPECT_EQ(pRead->RackList(c.nBank).front(), p);
            EXPECT_EQ(std::vector<int>({p->m_nBank, p->m_nBay, p->m_nLevel}),
                      std::vector<int>({c.nBank, c.nBay, c.nLevel}));
        }
    }
}

namespace
{
// An exit that keeps what it is handed and always has room.
class CKeepingSection : public CGLIOSection2
{
public:
    int AddBox(CGLElement* pLoad) override
    {
        m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
};

// A two-carriage crane "MC" in a test document with a keeping exit "OUT" (outward, mode 2) and
// the pallets put into its rack; prepare sets the crane and the exit up before the exit is
// attached. The exit lets go of what it was handed before the pallets go.
template <class TExit = CKeepingSection> struct SCraneAndKeepingExit
{
    explicit SCraneAndKeepingExit(
        const std::function<void(CGLMultiCrane&, TExit&)>& prepare = nullptr)
    {
        AttachTheExit(doc, crane, out,
                      [&]
                      {
                          if (prepare)
                              prepare(crane, out);
                      });
    }
    ~SCraneAndKeepingExit()
    {
        for (CGLElement* pOut : out.m_WorkList)
            pOut->SetParentLink(nullptr);
        out.m_WorkList.clear();
    }
    // A new pallet at the cell, not yet in the rack.
    CGLElement* NewPallet(int nBank, int nBay, int nLevel)
    {
        pallets.push_back(std::make_unique<CGLPallet>());
        CGLElement* p = pallets.back().get();
        p->SetLocation(nBank, nBay, nLevel);
        return p;
    }
    CTestDocServices doc;
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    TExit out;
    CGLMultiCrane crane;
};
} // namespace

TEST(CGLMultiCranePairing, ARoundStoresFirstThenRetrievesAndLeavesNothingQueued)
{
    CTestDocServices doc;
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    CGLIOSection2 in;
    in.m_strName = "IN";
    CKeepingSection out;
    out.m_strName = "OUT";
    out.SetDirection(1);
    out.SetMode(2);
    CGLMultiCrane crane;
    crane.m_strName = "MC";
    crane.SetDocument(&doc);
    crane.SetTrackMode(0);
    crane.AttachIOSection(&in);
    crane.AttachIOSection(&out);
    crane.m_bPairingMode = 1;
    pallets.push_back(std::make_unique<CGLPallet>());
    CGLElement* pStored = pallets.back().get();
    pStored->SetLocation(2, 4, 2);
    ASSERT_TRUE(crane.AddRackPalletN(pStored, 2));
    pallets.push_back(std::make_unique<CGLPallet>());
    CGLElement* pLoad = pallets.back().get();

    auto* pStoring = new CMessage;
    pStoring->SetIntParam("m_nMessageType", 2);
    pStoring->SetIntParam("m_nNyuSyukoMode", 4);
    pStoring->SetIntParam("m_nBank", 1);
    pStoring->SetIntParam("m_nBay", 3);
    pStoring->SetIntParam("m_nLevel", 1);
    pStoring->SetStringParam("m_strDestinationElementName", "IN");
    pStoring->SetFloatParam("m_fYDestination", 1.0f);
    crane.ReceiveTransportInstruction(pStoring);
    auto* pRetrieval = new CMessage;
    pRetrieval->SetIntParam("m_nMessageType", 3);
    pRetrieval->SetIntParam("m_nNyuSyukoMode", 3);
    pRetrieval->SetIntParam("m_nCraneBankDestination", 2);
    pRetrieval->SetIntParam("m_nCraneBayDestination", 4);
    pRetrieval->SetIntParam("m_nCraneLevelDestination", 2);
    crane.ReceiveTransportInstruction(pRetrieval);

    std::vector<int> modes; // job states of carriage 1 as they start
    bool bHanded = false;
    for (int i = 0; i < 40000; ++i)
    {
        if (!bHanded && crane.IsReadyForLoad() && crane.AddLoad(pLoad))
        {
            bHanded = true;
            modes.push_back(crane.GetCraneMode());
        }
        crane.TransferStep(0.05f, 0, nullptr);
        if (crane.GetCraneMode() != 0 && (modes.empty() || modes.back() != crane.GetCraneMode()))
            modes.push_back(crane.GetCraneMode());
        if (bHanded && out.m_WorkList.size() == 1 && crane.GetCraneMode() == 0 &&
            crane.m_ActionList.empty())
            break;
    }
    EXPECT_TRUE(bHanded);
    EXPECT_EQ(crane.GetCell(1, 3, 1), pLoad);
    ASSERT_EQ(out.m_WorkList.size(), 1u);
    EXPECT_EQ(out.m_WorkList.front(), pStored);
    // Reserving the retrieval chooses its exit, which shows state 13 until the end action of
    // that step clears it; then the storing job runs before the retrieval.
    EXPECT_EQ(modes, (std::vector<int>{13, 5, 6, 13, 14}));
    EXPECT_TRUE(crane.m_PairQueue.empty());
    EXPECT_TRUE(crane.m_PairCandidates.empty());
    EXPECT_TRUE(crane.m_InstructionQueue.empty());
    crane.ClearRack();
    out.m_WorkList.clear();
    pStored->SetParentLink(nullptr);
}

// With a fork each carriage hands a retrieved pallet over as the single crane does: its lift
// stands 5 % of the exit's height above the exit's top, a lift section's top with the lift up.
TEST(CGLMultiCranePairJobs, ForksHandRetrievedPalletsOverAboveTheExitsTop)
{
    struct SLiftAtHandOver : CKeepingSection
    {
        int AddBox(CGLElement* pLoad) override
        {
            lifts.push_back(pCrane->GetLiftPosition());
            return CKeepingSection::AddBox(pLoad);
        }
        const CGLCrane* pCrane = nullptr;
        std::vector<float> lifts;
    };
    for (const auto& [nTrackMode, nForm] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{1, 4}})
    {
        SCOPED_TRACE(testing::Message() << nTrackMode << " " << nForm);
        SCraneAndKeepingExit<SLiftAtHandOver> k(
            [&](CGLMultiCrane& crane, SLiftAtHandOver& out)
            {
                out.m_fPositionZ = 0.4f;
                out.m_fHeight = 0.6f;
                out.m_nForm = nForm; // 4: a lift section
                out.UpdateKindFromForm();
                out.SetLiftUpMax(0.2f);
                crane.SetTrackMode(nTrackMode);
                crane.SetDoubleRack(1);
            });
        CGLMultiCrane& crane = k.crane;
        SLiftAtHandOver& out = k.out;
        out.pCrane = &crane;
        for (int nBank : {1, 3})
        {
            CGLElement* p = k.NewPallet(nBank, 4, 3);
            ASSERT_TRUE(crane.AddRackPalletN(p, nBank));
        }
        crane.ReceiveTransportInstruction(PairRetrieval({1, 4, 3}, {3, 4, 3}));
        for (int i = 0; i < 40000 && out.m_WorkList.size() < 2; ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        const float h = nForm == 4 ? 0.6f + 0.2f : 0.6f;
        const float fLift = 0.4f + h + h * 0.1f * 0.5f - crane.GetCraneBaseHeight();
        ASSERT_EQ(out.lifts.size(), 2u);
        EXPECT_NEAR(out.lifts[0], fLift, 1e-4);
        EXPECT_NEAR(out.lifts[1], fLift, 1e-4);
    }
}

// Either carriage may be given the front cell: the one that has it loads first, and carriage 1
// still hands over first.
TEST(CGLMultiCranePairJobs, TwoPalletsOfOneStackAreRetrievedFrontFirstToOneExit)
{
    struct Case
    {
        int nTrackMode;
        bool bFrontToCarriage2;
        std::vector<int> actions;
    };
    const std::vector<Case> cases = {
        {0, false, {1, 2, 4, 5, 1, 3, 4, 6}},
        {1, false, {1, 2, 4, 5, 1, 3, 4, 6}},
        {0, true, {4, 5, 1, 2, 1, 3, 4, 6}},
        {1, true, {4, 5, 1, 2, 1, 3, 4, 6}},
    };
    for (const Case& c : cases)
    {
        const int nTrackMode = c.nTrackMode;
        SCOPED_TRACE(::testing::Message() << nTrackMode << " " << c.bFrontToCarriage2);
        SCraneAndKeepingExit<> k(
            [&](CGLMultiCrane& crane, CKeepingSection&)
            {
                crane.SetTrackMode(nTrackMode);
                crane.SetDoubleRack(1);
            });
        CGLMultiCrane& crane = k.crane;
        CKeepingSection& out = k.out;
        std::vector<CGLElement*> stored;
        for (int nBank : {1, 3})
        {
            CGLElement* p = k.NewPallet(nBank, 4, 3);
            ASSERT_TRUE(crane.AddRackPalletN(p, nBank));
            stored.push_back(p);
        }
        crane.ReceiveTransportInstruction(c.bFrontToCarriage2
                                              ? PairRetrieval({3, 4, 3}, {1, 4, 3})
                                              : PairRetrieval({1, 4, 3}, {3, 4, 3}));
        std::vector<int> actions;
        for (int i = 0; i < 40000 && out.m_WorkList.size() < 2; ++i)
        {
            crane.TransferStep(0.05f, 0, nullptr);
            if (crane.m_nCurrentAction != 0 &&
                (actions.empty() || actions.back() != crane.m_nCurrentAction))
                actions.push_back(crane.m_nCurrentAction);
        }
        for (int i = 0; i < 2000 && !crane.m_ActionList.empty(); ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(actions, c.actions);
        // Carriage 1 hands over first, whichever cell it had.
        const std::vector<CGLElement*> handedOver =
            c.bFrontToCarriage2 ? std::vector<CGLElement*>{stored[1], stored[0]} : stored;
        EXPECT_EQ(out.m_WorkList, handedOver);
        EXPECT_EQ(crane.GetWorkCount(), 0);
        EXPECT_EQ(crane.GetCraneMode(), 0);
        EXPECT_EQ(crane.GetCraneMode2(), 0);
        EXPECT_EQ(crane.GetCellFlags(1, 4, 3) & CRANE_CELL_RETRIEVAL_RESERVED, 0);
    }
}

// A storing job for an occupied cell waits. While nothing changes the crane does not look at it
// again; each kind of change wakes the scan, and once the cell is free the job runs.
TEST_F(MultiCraneTest, AWaitingJobIsScannedAgainOnlyWhenSomethingChanged)
{
    m_pCrane->SetRelocateIfBlocked(0);
    CGLElement* pHolder = Pallet(2, 3, 1, "HOLDER");
    m_pCrane->ReceiveTransportInstruction(Storing(2, 3, 1));
    auto idleSteps = [&](int n)
    {
        const int nBefore = m_pCrane->m_nSkippedScans;
        for (int i = 0; i < n; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        return m_pCrane->m_nSkippedScans - nBefore;
    };
    CGLElement* pOnSection = m_doc.CreatePallet();
    EXPECT_EQ(idleSteps(1), 0);    // the first look finds nothing
    EXPECT_EQ(idleSteps(50), 100); // the storing and the retrieval scan, each step
    // Changes the crane hears of: another instruction, a cell mark, a rack pallet, a load on
    // one of its IO sections.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"instruction", [&] { m_pCrane->ReceiveTransportInstruction(Storing(2, 3, 1)); }},
        {"mark", [&] { m_pCrane->SetCellMarks(1, 9, 5, 0); }},
        {"pallet", [&] { Pallet(1, 9, 5); }},
        {"section load", [&] { m_pEntry->m_WorkList.push_back(pOnSection); }},
        {"section empty", [&] { m_pEntry->m_WorkList.clear(); }},
    };
    for (const auto& [pszName, change] : changes)
    {
        SCOPED_TRACE(pszName);
        change();
        EXPECT_EQ(idleSteps(1), 0);
        EXPECT_EQ(idleSteps(5), 10);
    }
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
    // The holder leaves the rack: the first job runs, the second waits for the cell again.
    ASSERT_EQ(m_pCrane->TakePalletOut(2, 3, 1), pHolder);
    CGLElement* pLoad = m_doc.CreatePallet();
    for (int i = 0; i < 20000 && (pLoad != nullptr || m_pCrane->GetCell(2, 3, 1) == nullptr ||
                                  !m_pCrane->m_ActionList.empty());
         ++i)
    {
        if (pLoad != nullptr && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pLoad))
            pLoad = nullptr;
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_EQ(pLoad, nullptr);
    EXPECT_NE(m_pCrane->GetCell(2, 3, 1), nullptr);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    idleSteps(1);
    EXPECT_EQ(idleSteps(5), 10);
}

// Carriage makers write the job cell and targets through the accessors a derived crane may
// redirect.
TEST(CGLMultiCraneMakers, RetrievalAndEscapeMakersWriteThroughTheAccessors)
{
    class CRedirected : public CGLMultiCrane
    {
    public:
        void SetJobBay2(int n) override { nBay2 = n; }
        void SetJobLevel2(int n) override { nLevel2 = n; }
        void SetTravelTarget2(float f) override { fTravel2 = f; }
        void SetLiftTarget2(float f) override { fLift2 = f; }
        int GetJobBay2() const override { return nBay2; }
        int GetJobLevel2() const override { return nLevel2; }
        int nBay2 = -1, nLevel2 = -1;
        float fTravel2 = -1.0f, fLift2 = -1.0f;
    };
    CQoremuDoc doc;
    auto* pCrane = new CRedirected;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetDoubleRack(1);
    CGLElement* pPallet = doc.CreatePallet();
    pPallet->SetLocation(1, 4, 3);
    ASSERT_TRUE(pCrane->AddRackPalletN(pPallet, 1));
    CMessage escape;
    escape.SetIntParam("m_nCraneBankOriginal2", 1);
    escape.SetIntParam("m_nCraneBayOriginal2", 4);
    escape.SetIntParam("m_nCraneLevelOriginal2", 3);
    escape.SetIntParam("m_nCraneBankDestination2", 3);
    escape.SetIntParam("m_nCraneBayDestination2", 2);
    escape.SetIntParam("m_nCraneLevelDestination2", 1);
    ASSERT_EQ(pCrane->MakeEscapeJob2(&escape), 1);
    EXPECT_EQ(pCrane->nBay2, 2);
    EXPECT_EQ(pCrane->nLevel2, 1);
    EXPECT_FLOAT_EQ(pCrane->fTravel2, 4.0f * pCrane->m_fRackCellLength);
    EXPECT_FLOAT_EQ(pCrane->fLift2, pCrane->LevelPosition(3) - pCrane->m_fCraneBaseHeight);
    EXPECT_EQ(pCrane->m_pJobPallet2, pPallet);
    EXPECT_FLOAT_EQ(pCrane->m_fTravelTarget2, 0.0f); // the crane's own fields stay untouched
    EXPECT_EQ(pCrane->m_nJobBay2, 0);
    EXPECT_EQ(pCrane->GetCraneMode2(), 15);
}

// The edit boxes cover all four banks; a disabled cell and an escape cell show closed, and
// opening a box writes the cell's marks back as the box shows them.
TEST_F(MultiCraneTest, EditBoxesCoverFourBanksAndShowEscapeCellsClosed)
{
    m_pCrane->SetCellMarks(4, 6, 2, CRANE_CELL_DISABLED);
    m_pCrane->CreateEditLocationBoxes(1);
    std::vector<CGLEditLocationBox*> boxes;
    for (CGLElement* p : m_pCrane->m_ChildList)
        if (auto* pBox = dynamic_cast<CGLEditLocationBox*>(p))
            boxes.push_back(pBox);
    ASSERT_EQ(boxes.size(), 200u);
    EXPECT_EQ(boxes.back()->m_nBank * 10000 + boxes.back()->m_nBay * 100 + boxes.back()->m_nLevel,
              41005);
    CGLEditLocationBox* pEscape = nullptr;
    for (CGLEditLocationBox* p : boxes)
    {
        const bool bClosed =
            (p->m_nBank == 4 && p->m_nBay == 6 && p->m_nLevel == 2) ||
            ((p->m_nBank == 1 || p->m_nBank == 3) && p->m_nBay <= 2 && p->m_nLevel == 1);
        EXPECT_EQ(p->GetEditFlags() & 1, bClosed ? 1 : 0)
            << p->m_nBank << "-" << p->m_nBay << "-" << p->m_nLevel;
        if (p->m_nBank == 3 && p->m_nBay == 1 && p->m_nLevel == 1)
            pEscape = p;
    }
    ASSERT_NE(pEscape, nullptr);
    pEscape->SetEditFlag(1);
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 1, 1), 0);
    pEscape->SetEditFlag(0);
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 1, 1), CRANE_CELL_DISABLED);
    m_pCrane->CreateEditLocationBoxes(0);
    EXPECT_TRUE(m_pCrane->m_ChildList.empty());
}

// A retrieval that found no exit at one look looks again at the next step: its look at the
// exits goes on from where the last one ended, so it may find one then with nothing else changed.
TEST(CGLMultiCraneJobs, ARetrievalLooksAgainFromWhereItsLastLookAtTheExitsEnded)
{
    CTestDocServices doc;
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    CKeepingSection exits[3];
    CGLPallet standing;
    CGLMultiCrane crane;
    crane.m_strName = "MC";
    crane.SetDocument(&doc);
    crane.SetTrackMode(0);
    for (int i = 0; i < 3; ++i)
    {
        exits[i].m_strName = "OUT" + std::to_string(i + 1);
        exits[i].SetDirection(1);
        exits[i].SetMode(2);
        crane.AttachIOSection(&exits[i]);
    }
    exits[2].m_WorkList.push_back(&standing); // the third exit is taken
    pallets.push_back(std::make_unique<CGLPallet>());
    CGLElement* pPallet = pallets.back().get();
    pPallet->SetLocation(1, 4, 3);
    ASSERT_TRUE(crane.AddRackPalletN(pPallet, 1));
    // The first look starts at the second exit and ends past the third without a free exit for
    // the job; the next one starts over at the first.
    crane.m_nNextOutputNo = 1;
    auto* p = new CMessage;
    p->SetIntParam("m_nMessageType", 3);
    p->SetIntParam("m_nNyuSyukoMode", 3);
    p->SetIntParam("m_nCraneBankDestination", 1);
    p->SetIntParam("m_nCraneBayDestination", 4);
    p->SetIntParam("m_nCraneLevelDestination", 3);
    crane.ReceiveTransportInstruction(p);
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.m_InstructionQueue.size(), 1u);
    for (int i = 0; i < 10 && !crane.m_InstructionQueue.empty(); ++i)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(crane.m_InstructionQueue.empty());
    for (int i = 0; i < 20000 && exits[0].m_WorkList.empty() && exits[1].m_WorkList.empty(); ++i)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetWorkCount(), 0);
    // Handed to one of the free exits.
    EXPECT_EQ(exits[0].m_WorkList.size() + exits[1].m_WorkList.size(), 1u);
    EXPECT_EQ(exits[2].m_WorkList.size(), 1u);
    for (CKeepingSection& exit : exits)
    {
        for (CGLElement* pOn : exit.m_WorkList)
            pOn->SetParentLink(nullptr);
        exit.m_WorkList.clear();
    }
}

// A pair retrieval that names one cell for both carriages is no job: it leaves the queue, and the
// pallet in that cell stays free for the next retrieval that takes any pallet.
TEST(CGLMultiCranePairJobs, APairNamingOneCellTwiceLeavesThatCellUnreserved)
{
    SCraneAndKeepingExit<> k([](CGLMultiCrane& crane, CKeepingSection&)
                             { crane.SetDoubleRack(1); });
    CGLMultiCrane& crane = k.crane;
    for (int nBank : {1, 2})
        ASSERT_TRUE(crane.AddRackPalletN(k.NewPallet(nBank, 4, 3), nBank));
    crane.ReceiveTransportInstruction(PairRetrieval({1, 4, 3}, {1, 4, 3}));
    for (int i = 0; i < 20 && !crane.m_InstructionQueue.empty(); ++i)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(crane.m_InstructionQueue.empty());
    EXPECT_TRUE(crane.m_RunQueue.empty());
    EXPECT_EQ(crane.GetCellFlags(1, 4, 3) & CRANE_CELL_RETRIEVAL_RESERVED, 0);
}

// A load handed in for storing whose destination names an output section of the crane is not
// stored: carriage 1 carries it to that section and hands it over there.
TEST_F(MultiCraneTest, ALoadForAnOutputSectionIsCarriedThereInsteadOfStored)
{
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
    pOut->SetDirection(1);
    m_pCrane->ReceiveTransportInstruction(Storing(1, 3, 1));
    CGLElement* pLoad = m_doc.CreatePallet();
    pLoad->SetDestination("OUT");
    bool bCarried = false;
    for (int i = 0; i < 20000 && pLoad->GetParentDevice() != pOut; ++i)
    {
        if (!bCarried && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pLoad))
        {
            bCarried = true;
            EXPECT_EQ(m_pCrane->GetCraneMode(), 14);
        }
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    ASSERT_TRUE(bCarried);
    EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), nullptr);
    EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
    EXPECT_EQ(pLoad->GetParentDevice(), pOut);
    EXPECT_TRUE(Run(nullptr));
}

// A two-pallet storing job into the deep banks 3 and 4: the first load handed in rides on
// platform 1, the second on platform 2, and each lands in its own cell, with either fork and
// without one, in either unload order. A fork reaches across the aisle and the front cell at the
// deep bank, but only across the aisle at the entry.
TEST_F(MultiCraneTest, APairStoredIntoTheDeepBanksReachesThemAndTheEntryEachByItsStroke)
{
    m_pCrane->m_fRackSeperation = 2.3f;
    m_pCrane->m_fCraneBaseLength = 1.7f;
    for (int nTrackMode : {0, 1, 2})
        for (int bChange : {0, 1})
        {
            SCOPED_TRACE(testing::Message()
                         << "TrackMode " << nTrackMode << ", change " << bChange);
            m_pCrane->ResetForRun();
            m_pCrane->SetTrackMode(nTrackMode);
            auto* p = Storing(3, 5, 2);
            p->SetIntParam("m_nMessageType2", 2);
            p->SetIntParam("m_nNyuSyukoMode", 8);
            p->SetBoolParam("bChangeActionList", bChange);
            p->SetIntParam("m_nBank2", 4);
            p->SetIntParam("m_nBay2", 6);
            p->SetIntParam("m_nLevel2", 3);
            p->SetStringParam("m_strDestinationElementName2", "IN");
            p->SetFloatParam("m_fYDestination2", 1.0f);
            m_pCrane->ReceiveTransportInstruction(p);
            CGLElement* pFirst = m_doc.CreatePallet();
            CGLElement* pSecond = m_doc.CreatePallet();
            std::vector<CGLElement*> loads = {pFirst, pSecond};
            // The farthest stroke of each fork while it loads (at the entry) and unloads.
            float aLoad[2] = {}, aUnload[2] = {};
            // The pallets in the order their cells take them.
            std::vector<CGLElement*> order;
            bool bDone = false;
            for (int i = 0; i < 40000 && !bDone; ++i)
            {
                if (!loads.empty() && m_pCrane->IsReadyForLoad() &&
                    m_pCrane->AddLoad(loads.front()))
                    loads.erase(loads.begin());
                m_pCrane->TransferStep(0.05f, 0, nullptr);
                for (CGLElement* pCell : {m_pCrane->GetCell(3, 5, 2), m_pCrane->GetCell(4, 6, 3)})
                    if (pCell != nullptr &&
                        std::find(order.begin(), order.end(), pCell) == order.end())
                        order.push_back(pCell);
                const int nAction = m_pCrane->m_nCurrentAction;
                for (int c : {0, 1})
                {
                    const float f =
                        std::abs(c == 0 ? m_pCrane->m_fForkPosition : m_pCrane->m_fForkPosition2);
                    if (nAction ==
                        (c == 0 ? CGLMultiCrane::ACTION_LOAD1 : CGLMultiCrane::ACTION_LOAD2))
                        aLoad[c] = std::max(aLoad[c], f);
                    if (nAction ==
                        (c == 0 ? CGLMultiCrane::ACTION_UNLOAD1 : CGLMultiCrane::ACTION_UNLOAD2))
                        aUnload[c] = std::max(aUnload[c], f);
                }
                bDone = loads.empty() && m_pCrane->GetCraneMode() == 0 &&
                        m_pCrane->GetCraneMode2() == 0 && m_pCrane->m_ActionList.empty() &&
                        m_pCrane->GetForkState() == 0 && m_pCrane->m_nForkState2 == 0;
            }
            ASSERT_TRUE(bDone);
            EXPECT_EQ(m_pCrane->GetCell(3, 5, 2), pFirst);
            EXPECT_EQ(m_pCrane->GetCell(4, 6, 3), pSecond);
            EXPECT_EQ(m_pCrane->GetWorkCount(), 2);
            const std::vector<CGLElement*> expected =
                bChange ? std::vector<CGLElement*>{pSecond, pFirst}
                        : std::vector<CGLElement*>{pFirst, pSecond};
            EXPECT_EQ(order, expected);
            for (int c : {0, 1})
            {
                EXPECT_NEAR(aLoad[c], nTrackMode == 0 ? 0.0f : 2.3f / 2, 1e-4) << c;
                EXPECT_NEAR(aUnload[c], nTrackMode == 0 ? 0.0f : (2.3f + 1.7f) / 2, 1e-4) << c;
            }
            m_pCrane->ClearRack();
        }
}

// A two-pallet retrieval from the deep banks 3 and 4 with either fork: each fork reaches across
// the aisle and the front cell at its pallet's cell, and only across the aisle at the exit.
TEST(CGLMultiCranePairJobs, RetrievedDeepPalletsAreTakenWithTheLongStrokeAndHandedOverWithThePlain)
{
    for (int nTrackMode : {1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        SCraneAndKeepingExit<> k(
            [&](CGLMultiCrane& crane, CKeepingSection& out)
            {
                out.m_fPositionZ = 0.4f;
                out.m_fHeight = 0.6f;
                crane.SetTrackMode(nTrackMode);
                crane.SetDoubleRack(1);
                crane.m_fRackSeperation = 2.3f;
                crane.m_fCraneBaseLength = 1.7f;
            });
        CGLMultiCrane& crane = k.crane;
        const CKeepingSection& out = k.out;
        for (auto [nBank, nBay] : {std::pair{3, 4}, std::pair{4, 6}})
            ASSERT_TRUE(crane.AddRackPalletN(k.NewPallet(nBank, nBay, 3), nBank));
        crane.ReceiveTransportInstruction(PairRetrieval({3, 4, 3}, {4, 6, 3}));
        // The farthest stroke of each fork while it loads (at the cell) and unloads.
        float aLoad[2] = {}, aUnload[2] = {};
        for (int i = 0; i < 40000 && out.m_WorkList.size() < 2; ++i)
        {
            crane.TransferStep(0.05f, 0, nullptr);
            const int nAction = crane.m_nCurrentAction;
            for (int c : {0, 1})
            {
                const float f = std::abs(c == 0 ? crane.m_fForkPosition : crane.m_fForkPosition2);
                if (nAction == (c == 0 ? CGLMultiCrane::ACTION_LOAD1 : CGLMultiCrane::ACTION_LOAD2))
                    aLoad[c] = std::max(aLoad[c], f);
                if (nAction ==
                    (c == 0 ? CGLMultiCrane::ACTION_UNLOAD1 : CGLMultiCrane::ACTION_UNLOAD2))
                    aUnload[c] = std::max(aUnload[c], f);
            }
        }
        ASSERT_EQ(out.m_WorkList.size(), 2u);
        for (int c : {0, 1})
        {
            EXPECT_NEAR(aLoad[c], (2.3f + 1.7f) / 2, 1e-4) << c;
            EXPECT_NEAR(aUnload[c], 2.3f / 2, 1e-4) << c;
        }
    }
}

namespace
{
// A document that keeps the crane's traced events with their kinds.
class CEventTraceDoc : public CQoremuDoc
{
public:
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        if (pElement != nullptr && pElement->m_strName == "MULTI_R")
            m_Events.emplace_back(nKind, strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    // The element-free cell traces, as "severity code text".
    void TraceText(int nSeverity, int nKind, const std::string& strCategory,
                   const std::string& strText) override
    {
        if (strCategory == "MULTI_R")
            m_Events.emplace_back(-1, std::to_string(nSeverity) + " " + std::to_string(nKind) +
                                          " " + strText);
    }
    std::vector<std::pair<int, std::string>> m_Events; // kind -1: a cell trace
};
} // namespace

// The document's run reset ends both carriages' jobs, empties every queue and the action list
// and frees the reserved cells, traces carriage 1's (cleared) job cell once, and puts the mast
// home at 1.0; closed and escape cells, the output cursor and the travel mode stay as they were.
TEST(CGLMultiCraneLife, ARunResetEndsBothJobsAndKeepsClosedCellsCursorAndTravelMode)
{
    CEventTraceDoc doc;
    auto* pCrane = new CGLMultiCrane;
    pCrane->m_strName = "MULTI_R";
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetDoubleRack(1);
    pCrane->SetTrackMode(0);
    CGLMultiCrane& c = *pCrane;
    c.m_nCraneMode = 13;
    c.m_nCraneMode2 = 6;
    c.m_nForkState = 3;
    c.m_nForkState2 = 4;
    c.m_fForkPosition = c.m_fForkPosition2 = 0.5f;
    c.m_fForkLift = c.m_fForkLift2 = 0.04f;
    c.m_nJobBank = 1, c.m_nJobBay = 2, c.m_nJobLevel = 3;
    c.m_nJobBank2 = 2, c.m_nJobBay2 = 3, c.m_nJobLevel2 = 4;
    c.m_bTravelStarted = c.m_bActionDone = 1;
    c.m_nCurrentAction = CGLMultiCrane::ACTION_UNLOAD1;
    c.m_ActionList = {1, 3, 0};
    for (std::vector<CMessage*>* pList :
         {&c.m_ReportList, &c.m_UpdateList, &c.m_InstructionQueue, &c.m_RunQueue,
          &c.m_PairCandidates, &c.m_PairPool, &c.m_PairQueue})
        pList->push_back(new CMessage);
    c.SetStoringReserved(1, 2, 3, 1);
    c.SetRetrievalReserved(2, 3, 4, 1);
    c.SetCellMarks(2, 5, 5, CRANE_CELL_DISABLED | CRANE_CELL_RETRIEVAL_RESERVED);
    c.m_bTravelForward = c.m_bLiftUp = 1;
    c.m_nOutputNo = 1;
    c.m_nNextOutputNo = 1;
    c.SetTravelModeBits(2);
    c.SetPositions(5.0f, 2.0f);
    c.m_bPairHasStoring = c.m_bPairHasRetrieval = c.m_bPairReady = 1;
    c.m_nJobMessageType = 3;
    c.m_nJobMessageType2 = 6;
    c.m_bEscapeOut = 5;
    c.m_bEscape1 = c.m_bEscape2 = 1;

    doc.OnSimulationReset();

    EXPECT_EQ(std::pair(c.GetCraneMode(), c.GetCraneMode2()), std::pair(0, 0));
    EXPECT_EQ(std::pair(c.GetForkState(), c.m_nForkState2), std::pair(0, 0));
    EXPECT_EQ(c.m_fForkPosition, 0.0f);
    EXPECT_EQ(c.m_fForkPosition2, 0.0f);
    EXPECT_EQ(c.m_fForkLift, 0.0f);
    EXPECT_EQ(c.m_fForkLift2, 0.0f);
    EXPECT_EQ(std::tie(c.m_nJobBank, c.m_nJobBay, c.m_nJobLevel), std::make_tuple(0, 0, 0));
    EXPECT_EQ(std::tie(c.m_nJobBank2, c.m_nJobBay2, c.m_nJobLevel2), std::make_tuple(0, 0, 0));
    EXPECT_EQ(std::tie(c.m_bTravelStarted, c.m_bActionDone, c.m_nCurrentAction),
              std::make_tuple(0, 0, 0));
    EXPECT_TRUE(c.m_ActionList.empty());
    for (const std::vector<CMessage*>* pList :
         {&c.m_ReportList, &c.m_UpdateList, &c.m_InstructionQueue, &c.m_RunQueue,
          &c.m_PairCandidates, &c.m_PairPool, &c.m_PairQueue})
        EXPECT_TRUE(pList->empty());
    EXPECT_EQ(c.GetCellFlags(1, 2, 3), 0);
    EXPECT_EQ(c.GetCellFlags(2, 3, 4), 0);
    EXPECT_EQ(c.GetCellFlags(2, 5, 5), CRANE_CELL_DISABLED);
    for (const Cell& e : {Cell{1, 1, 1}, Cell{1, 2, 1}, Cell{3, 1, 1}, Cell{3, 2, 1}})
        EXPECT_EQ(c.GetCellFlags(std::get<0>(e), std::get<1>(e), std::get<2>(e)),
                  CRANE_CELL_ESCAPE);
    EXPECT_EQ(doc.m_Events,
              (std::vector<std::pair<int, std::string>>{
                  {14, " CraneBankDestination 0 CraneBayDestination 0 CraneLevekDestination 0 "
                       "Reset "}}));
    EXPECT_EQ(std::pair(c.m_bTravelForward, c.m_bLiftUp), std::pair(0, 0));
    EXPECT_EQ(c.m_nOutputNo, 0);
    EXPECT_EQ(c.m_nNextOutputNo, 1);
    EXPECT_EQ(c.GetTravelModeBits(), 2);
    EXPECT_FLOAT_EQ(c.GetTravelPosition(), 1.0f);
    EXPECT_FLOAT_EQ(c.GetLiftPosition(), 1.0f);
    EXPECT_EQ(std::tie(c.m_bPairHasStoring, c.m_bPairHasRetrieval, c.m_bPairReady),
              std::make_tuple(0, 0, 0));
    EXPECT_EQ(std::pair(c.m_nJobMessageType, c.m_nJobMessageType2), std::pair(0, 0));
    EXPECT_EQ(std::tie(c.m_bEscapeOut, c.m_bEscape1, c.m_bEscape2), std::make_tuple(0, 0, 0));
}

// Carriage 2's travel takes its bands by the distance to its own target, not to the place the
// mast stops at one platform length before it; with one band every move takes band 0.
TEST_F(MultiCraneTest, CarriageTwosTravelTakesItsBandsByTheDistanceToItsTarget)
{
    m_pCrane->m_fCranePlatformLength = 1.5f;
    struct Case
    {
        int nBands;
        float fTravelTarget2, fLiftTarget2;
        int nTravelBand, nLiftBand;
    };
    // From 1.0 and 1.0, limits 0, 2, 100: to 4.0 is 3.0 away (band 1), though the mast stops
    // 1.5 away; to 2.8 is 1.8 away (band 0).
    const Case cases[] = {
        {2, 4.0f, 4.5f, 1, 1},
        {2, 2.8f, 2.5f, 0, 0},
        {1, 4.0f, 4.5f, 0, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.fTravelTarget2 * 10 + k.nBands);
        m_pCrane->SetMotionBandCount(k.nBands, 1);
        m_pCrane->SetProfileCount(k.nBands);
        m_pCrane->SetBandLimits(k.nBands == 2 ? std::vector<float>{0.0f, 2.0f, 100.0f}
                                              : std::vector<float>{0.0f, 100.0f});
        m_pCrane->SetPositions(1.0f, 1.0f);
        m_pCrane->m_TravelMotion.m_dPosition = m_pCrane->m_LiftMotion.m_dPosition = 1.0;
        m_pCrane->m_fTravelTarget2 = k.fTravelTarget2;
        m_pCrane->m_fLiftTarget2 = k.fLiftTarget2;
        m_pCrane->StartTravel2();
        EXPECT_EQ(m_pCrane->m_TravelMotion.m_nProfile, k.nTravelBand);
        EXPECT_EQ(m_pCrane->m_LiftMotion.m_nProfile, k.nLiftBand);
        EXPECT_DOUBLE_EQ(m_pCrane->m_TravelMotion.m_dTarget, k.fTravelTarget2 - 1.5f);
    }
}

// A retrieval to a named IO section (type 6) takes the pallet in its cell for either carriage,
// gives it the message's destination, bar code and group where they are given and carries it to
// that section; an empty cell is traced and refused, a cell outside the rack refused, and an IO
// section of no such name fails without a text, after the pallet took the message's values.
TEST(CGLMultiCraneJobs, ARetrievalToANamedSectionTakesThePalletOfItsCellForEitherCarriage)
{
    struct Case
    {
        int nBay;
        std::string strSection, strDestination, strBarcode, strGroup;
        int bAccepted;
        std::vector<std::pair<int, std::string>> events; // %s: the carriage's text ending
        std::string strPalletDestination, strPalletCode, strPalletGroup;
    };
    const Case cases[] = {
        {4, "OUT", "D1", "B1", "G1", 1, {}, "D1", "B1", "G1"},
        {4, "OUT", "UNKNOWN", "", "", 1, {}, "OLD", "OLDCODE", "OLDGROUP"},
        {4, "NO_SUCH", "D2", "B2", "G2", 0, {}, "D2", "B2", "G2"},
        {5,
         "OUT",
         "D3",
         "B3",
         "G3",
         0,
         {{-1, "1 32 Not Element,Location 02-05-01."},
          {12, "MULTI_R No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT"}},
         "OLD",
         "OLDCODE",
         "OLDGROUP"},
        {11,
         "OUT",
         "D4",
         "B4",
         "G4",
         0,
         {{12, "MULTI_R CRANE_ERROR at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY"}},
         "OLD",
         "OLDCODE",
         "OLDGROUP"},
    };
    for (int nCarriage : {0, 1})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(nCarriage) + " " + c.strSection + " bay " +
                         std::to_string(c.nBay));
            CEventTraceDoc doc;
            auto* pCrane = new CGLMultiCrane;
            pCrane->m_strName = "MULTI_R";
            pCrane->SetDocument(&doc);
            doc.AddElement(pCrane, true);
            pCrane->SetTrackMode(0);
            auto* pOut = new CGLIOSection2;
            pOut->m_strName = "OUT";
            pOut->SetDocument(&doc);
            doc.AddElement(pOut, true);
            pOut->SetDirection(1);
            pOut->SetMode(2);
            pCrane->AttachIOSection(pOut);
            CGLElement* pPallet = doc.CreatePallet();
            pPallet->SetLocation(2, 4, 1);
            ASSERT_TRUE(pCrane->AddRackPalletN(pPallet, 2));
            pPallet->SetDestination("OLD");
            pPallet->SetBarCode("OLDCODE");
            pPallet->SetLoadText2("OLDGROUP");
            doc.m_Events.clear();
            const std::string s = nCarriage == 1 ? "2" : "";
            CMessage m;
            m.SetIntParam("m_nMessageType" + s, 6);
            m.SetIntParam("m_nCraneBankDestination" + s, 2);
            m.SetIntParam("m_nCraneBayDestination" + s, c.nBay);
            m.SetIntParam("m_nCraneLevelDestination" + s, 1);
            m.SetStringParam("m_strIOSecitionName" + s, c.strSection);
            m.SetStringParam("m_strDestination" + s, c.strDestination);
            m.SetStringParam("m_strBarcode" + s, c.strBarcode);
            m.SetStringParam("m_strGroup" + s, c.strGroup);
            const int nAccepted = nCarriage == 1 ? pCrane->ReceiveJobMessage2(&m)
                                                 : pCrane->ReceiveJobMessage(&m, 0.05f, 0, nullptr);
            EXPECT_EQ(nAccepted, c.bAccepted);
            EXPECT_EQ(doc.m_Events, c.events);
            EXPECT_EQ(pPallet->GetDestination(), c.strPalletDestination);
            EXPECT_EQ(pPallet->GetBarCode(), c.strPalletCode);
            EXPECT_EQ(pPallet->GetLoadText2(), c.strPalletGroup);
            const int nMode = nCarriage == 1 ? pCrane->GetCraneMode2() : pCrane->GetCraneMode();
            EXPECT_EQ(nMode, c.bAccepted ? 13 : 0);
            const int nMarks = pCrane->GetCellFlags(2, 4, 1) & CRANE_CELL_RETRIEVAL_RESERVED;
            EXPECT_EQ(nMarks, c.bAccepted ? CRANE_CELL_RETRIEVAL_RESERVED : 0);
            if (c.bAccepted)
            {
                EXPECT_EQ(nCarriage == 1 ? pCrane->m_pJobPallet2 : pCrane->m_pJobPallet, pPallet);
                EXPECT_EQ(nCarriage == 1 ? pCrane->m_pJobTarget2 : pCrane->m_pJobTarget, pOut);
                const float fTravel =
                    nCarriage == 1 ? pCrane->m_fTravelTarget2 : pCrane->GetTravelTarget();
                const float fLift =
                    nCarriage == 1 ? pCrane->m_fLiftTarget2 : pCrane->GetLiftTarget();
                EXPECT_FLOAT_EQ(fTravel, 4 * pCrane->GetRackCellLength());
                EXPECT_FLOAT_EQ(fLift, pCrane->LevelPosition(1) - pCrane->GetCraneBaseHeight());
            }
        }
}

// A storing instruction carrying a power-off time switches the crane off when the scan meets it:
// neither it nor the job behind it starts while the time runs; then the crane is on again and
// serves that instruction first.
TEST_F(MultiCraneTest, APowerOffInstructionHoldsTheCraneForItsTimeThenItsJobRunsFirst)
{
    CMessage* pOff = Storing(1, 2, 2);
    pOff->SetFloatParam("m_fPowerOffTimer", 30.0f);
    m_pCrane->ReceiveTransportInstruction(pOff);
    m_pCrane->ReceiveTransportInstruction(Storing(1, 3, 2));
    EXPECT_EQ(m_pCrane->TransferStep(0.5f, 0, nullptr), 0);
    EXPECT_EQ(m_pCrane->m_bPower, 0);
    for (int i = 0; i < 59; ++i)
    {
        ASSERT_EQ(m_pCrane->TransferStep(0.5f, 0, nullptr), 0) << i;
    }
    EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
    EXPECT_TRUE(m_pCrane->m_ActionList.empty());
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    CGLElement* loads[] = {m_doc.CreatePallet(), m_doc.CreatePallet()};
    std::vector<Cell> stored;
    std::size_t nNext = 0;
    for (int i = 0; i < 40000 && stored.size() < 2; ++i)
    {
        if (nNext < 2 && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(loads[nNext]))
            ++nNext;
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        for (const Cell& c : {Cell{1, 2, 2}, Cell{1, 3, 2}})
            if (m_pCrane->GetCell(std::get<0>(c), std::get<1>(c), std::get<2>(c)) != nullptr &&
                std::find(stored.begin(), stored.end(), c) == stored.end())
                stored.push_back(c);
    }
    EXPECT_EQ(m_pCrane->m_bPower, 1);
    EXPECT_EQ(stored, (std::vector<Cell>{Cell{1, 2, 2}, Cell{1, 3, 2}}));
}

// A run reset while a power-off time still runs ends it with the run: the crane is on again.
TEST_F(MultiCraneTest, ARunResetDuringAPowerOffTimeSwitchesTheCraneBackOn)
{
    CMessage* pOff = Storing(1, 2, 2);
    pOff->SetFloatParam("m_fPowerOffTimer", 30.0f);
    m_pCrane->ReceiveTransportInstruction(pOff);
    EXPECT_EQ(m_pCrane->TransferStep(0.5f, 0, nullptr), 0);
    ASSERT_EQ(m_pCrane->m_bPower, 0);
    m_pCrane->ResetForRun();
    EXPECT_EQ(m_pCrane->m_bPower, 1);
    EXPECT_FALSE(m_pCrane->m_Timer.IsRunning());
}

// The next job is looked for among storing jobs first, or with m_bRetrievalFirst among
// retrievals first, whatever their order in the queue.
TEST_F(MultiCraneTest, RetrievalFirstDecidesWhichKindOfWaitingJobStarts)
{
    AddOutSection();
    Pallet(2, 4, 1);
    for (const int bRetrievalFirst : {0, 1})
    {
        SCOPED_TRACE(bRetrievalFirst);
        m_pCrane->ResetForRun();
        m_pCrane->m_bRetrievalFirst = bRetrievalFirst;
        CMessage* pRetrieval = Retrieval(2, 4, 1);
        // The retrieval waits ahead of the storing job in the queue.
        m_pCrane->ReceiveTransportInstruction(pRetrieval);
        m_pCrane->ReceiveTransportInstruction(Storing(1, 2, 2));
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_pCrane->GetCraneMode(), bRetrievalFirst ? 13 : 5);
        ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
        EXPECT_EQ(m_pCrane->m_InstructionQueue.front()->GetIntParam("m_nMessageType"),
                  bRetrievalFirst ? 2 : 3);
    }
}

// A power-off request on the first waiting job of the kind looked for first holds the crane for
// its time: the job of the other kind waiting behind it does not start as the crane switches off,
// and once the time is over the job that carried the request starts first.
TEST_F(MultiCraneTest, APowerOffRequestStartsNoJobOfTheOtherKindWhileItHolds)
{
    AddOutSection();
    Pallet(2, 4, 1);
    for (const int bRetrievalFirst : {0, 1})
    {
        SCOPED_TRACE(bRetrievalFirst);
        m_pCrane->ResetForRun();
        m_pCrane->m_bRetrievalFirst = bRetrievalFirst;
        CMessage* pRetrieval = Retrieval(2, 4, 1);
        CMessage* pStoring = Storing(1, 2, 2);
        (bRetrievalFirst ? pRetrieval : pStoring)->SetFloatParam("m_fPowerOffTimer", 30.0f);
        m_pCrane->ReceiveTransportInstruction(pStoring);
        m_pCrane->ReceiveTransportInstruction(pRetrieval);
        for (int i = 0; i < 60; ++i)
        {
            ASSERT_EQ(m_pCrane->TransferStep(0.5f, 0, nullptr), 0) << i;
        }
        EXPECT_EQ(m_pCrane->m_bPower, 0);
        EXPECT_EQ(m_pCrane->m_InstructionQueue.size(), 2u);
        EXPECT_TRUE(m_pCrane->m_ActionList.empty());
        EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
        m_pCrane->TransferStep(0.5f, 0, nullptr);
        EXPECT_EQ(m_pCrane->m_bPower, 1);
        EXPECT_EQ(m_pCrane->GetCraneMode(), bRetrievalFirst ? 13 : 5);
        ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
        EXPECT_EQ(m_pCrane->m_InstructionQueue.front()->GetIntParam("m_nMessageType"),
                  bRetrievalFirst ? 2 : 3);
    }
}

// A two-pallet storing job into deep cells moves the front pallets that block them: both are
// moved out and back together; one blocking only carriage 1's or only carriage 2's cell is
// moved out and back as a single move; with both front cells empty the pair runs alone.
TEST_F(MultiCraneTest, AStoringPairMovesTheFrontPalletsThatBlockItsCellsOutAndBack)
{
    using Move = std::tuple<int, Cell, Cell, Cell, Cell>; // mode, from 1, to 1, from 2, to 2
    const Cell none{0, 0, 0}, t1{3, 5, 2}, t2{4, 6, 2}, f1{1, 5, 2}, f2{2, 6, 2};
    const Cell e1{3, 1, 1}, e2{3, 2, 1};
    struct Case
    {
        bool bBlock1, bBlock2;
        std::vector<Move> queue;
    };
    const Case cases[] = {
        {true, true, {{5, f1, e1, f2, e2}, {8, none, t1, none, t2}, {6, e1, f1, e2, f2}}},
        {true, false, {{1, f1, e1, none, none}, {8, none, t1, none, t2}, {2, e1, f1, none, none}}},
        {false, true, {{1, f2, e1, none, none}, {8, none, t1, none, t2}, {2, e1, f2, none, none}}},
        {false, false, {{8, none, t1, none, t2}}},
    };
    auto cell = [](const CMessage* p, const std::string& a, const std::string& b,
                   const std::string& c) {
        return Cell{p->GetIntParam(a), p->GetIntParam(b), p->GetIntParam(c)};
    };
    for (int nTrackMode : {0, 1})
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::to_string(nTrackMode) + std::to_string(k.bBlock1) +
                         std::to_string(k.bBlock2));
            m_pCrane->SetTrackMode(nTrackMode);
            m_pCrane->ClearRack();
            std::fill(std::begin(m_pCrane->m_bEscapeCellInUse),
                      std::end(m_pCrane->m_bEscapeCellInUse), 0);
            if (k.bBlock1)
                Pallet(1, 5, 2);
            if (k.bBlock2)
                Pallet(2, 6, 2);
            CMessage* pJob = Storing(3, 5, 2);
            pJob->SetIntParam("m_nMessageType2", 2);
            pJob->SetIntParam("m_nNyuSyukoMode", 8);
            pJob->SetIntParam("m_nBank2", 4);
            pJob->SetIntParam("m_nBay2", 6);
            pJob->SetIntParam("m_nLevel2", 2);
            pJob->SetStringParam("m_strDestinationElementName2", "IN");
            m_pCrane->ReceiveTransportInstruction(pJob);
            ASSERT_TRUE(m_pCrane->PlanNextJob());
            std::vector<Move> queue;
            for (const CMessage* p : m_pCrane->m_RunQueue)
            {
                const int nMode = p->GetIntParam("m_nNyuSyukoMode");
                if (nMode == 8)
                    queue.emplace_back(nMode, none, cell(p, "m_nBank", "m_nBay", "m_nLevel"), none,
                                       cell(p, "m_nBank2", "m_nBay2", "m_nLevel2"));
                else
                    queue.emplace_back(nMode,
                                       cell(p, "m_nCraneBankOriginal", "m_nCraneBayOriginal",
                                            "m_nCraneLevelOriginal"),
                                       cell(p, "m_nCraneBankDestination", "m_nCraneBayDestination",
                                            "m_nCraneLevelDestination"),
                                       cell(p, "m_nCraneBankOriginal2", "m_nCraneBayOriginal2",
                                            "m_nCraneLevelOriginal2"),
                                       cell(p, "m_nCraneBankDestination2",
                                            "m_nCraneBayDestination2",
                                            "m_nCraneLevelDestination2"));
                const int nType = p->GetIntParam("m_nMessageType");
                EXPECT_EQ(nType, nMode == 1 || nMode == 5 ? 9 : nMode == 2 || nMode == 6 ? 10 : 2);
            }
            EXPECT_EQ(queue, k.queue);
            EXPECT_EQ(std::pair(m_pCrane->m_bEscape1, m_pCrane->m_bEscape2), std::pair(0, 0));
            // Run: the two loads go into the deep cells, the front pallets are back in front.
            CGLElement* const pFront1 = m_pCrane->GetCell(1, 5, 2);
            CGLElement* const pFront2 = m_pCrane->GetCell(2, 6, 2);
            std::vector<CGLElement*> loads = {m_doc.CreatePallet(), m_doc.CreatePallet()};
            const std::vector<CGLElement*> handed = loads;
            RunPair(loads);
            EXPECT_TRUE(loads.empty());
            EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
            EXPECT_EQ(m_pCrane->GetCell(3, 5, 2), handed[0]);
            EXPECT_EQ(m_pCrane->GetCell(4, 6, 2), handed[1]);
            EXPECT_EQ(m_pCrane->GetCell(1, 5, 2), pFront1);
            EXPECT_EQ(m_pCrane->GetCell(2, 6, 2), pFront2);
            EXPECT_EQ(m_pCrane->GetCell(3, 1, 1), nullptr);
            EXPECT_EQ(m_pCrane->GetCell(3, 2, 1), nullptr);
            m_pCrane->ResetForRun();
        }
}

// Two cells of one bay and level on different sides of the aisle, or both deep, are no stack:
// a pallet in front of either deep cell goes out and back around the pair as for cells of
// different bays. Only a deep cell and the cell in front of it are one stack, which needs no
// escape.
TEST_F(MultiCraneTest, APairAtOneBayAndLevelButNotOneStackStillMovesItsBlockingPalletsOut)
{
    using Move = std::tuple<int, Cell, Cell, Cell, Cell>; // mode, from 1, to 1, from 2, to 2
    const Cell none{0, 0, 0}, e1{3, 1, 1}, e2{3, 2, 1};
    struct Case
    {
        const char* pszName;
        int nMode; // 8 storing, 7 retrieval
        Cell t1, t2;
        std::vector<Cell> fronts; // pallets standing in front
        std::vector<Move> queue;
    };
    const Case cases[] = {
        {"storing, both deep",
         8,
         {3, 5, 2},
         {4, 5, 2},
         {{1, 5, 2}, {2, 5, 2}},
         {{5, {1, 5, 2}, e1, {2, 5, 2}, e2},
          {8, none, {3, 5, 2}, none, {4, 5, 2}},
          {6, e1, {1, 5, 2}, e2, {2, 5, 2}}}},
        {"storing, front of one side and deep of the other",
         8,
         {2, 5, 2},
         {3, 5, 2},
         {{1, 5, 2}},
         {{1, {1, 5, 2}, e1, none, none},
          {8, none, {2, 5, 2}, none, {3, 5, 2}},
          {2, e1, {1, 5, 2}, none, none}}},
        {"retrieval, both deep",
         7,
         {4, 5, 2},
         {3, 5, 2},
         {{1, 5, 2}, {2, 5, 2}},
         {{5, {2, 5, 2}, e1, {1, 5, 2}, e2},
          {7, none, {4, 5, 2}, none, {3, 5, 2}},
          {6, e1, {2, 5, 2}, e2, {1, 5, 2}}}},
        {"retrieval, one stack",
         7,
         {3, 5, 2},
         {1, 5, 2},
         {},
         {{7, none, {3, 5, 2}, none, {1, 5, 2}}}},
    };
    auto cell = [](const CMessage* p, const std::string& a, const std::string& b,
                   const std::string& c) {
        return Cell{p->GetIntParam(a), p->GetIntParam(b), p->GetIntParam(c)};
    };
    AddOutSection();
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        m_pCrane->ClearRack();
        std::fill(std::begin(m_pCrane->m_bEscapeCellInUse), std::end(m_pCrane->m_bEscapeCellInUse),
                  0);
        for (const auto& [b, y, l] : k.fronts)
            Pallet(b, y, l);
        CMessage* pJob = nullptr;
        if (k.nMode == 8)
        {
            pJob = Storing(std::get<0>(k.t1), std::get<1>(k.t1), std::get<2>(k.t1));
            pJob->SetIntParam("m_nMessageType2", 2);
            pJob->SetIntParam("m_nNyuSyukoMode", 8);
            pJob->SetIntParam("m_nBank2", std::get<0>(k.t2));
            pJob->SetIntParam("m_nBay2", std::get<1>(k.t2));
            pJob->SetIntParam("m_nLevel2", std::get<2>(k.t2));
            pJob->SetStringParam("m_strDestinationElementName2", "IN");
        }
        else
        {
            for (const Cell& c : {k.t1, k.t2})
                if (m_pCrane->GetCell(std::get<0>(c), std::get<1>(c), std::get<2>(c)) == nullptr)
                    Pallet(std::get<0>(c), std::get<1>(c), std::get<2>(c));
            pJob = PairRetrieval(k.t1, k.t2);
        }
        m_pCrane->ReceiveTransportInstruction(pJob);
        ASSERT_TRUE(m_pCrane->PlanNextJob());
        std::vector<Move> queue;
        for (const CMessage* p : m_pCrane->m_RunQueue)
        {
            const int nMode = p->GetIntParam("m_nNyuSyukoMode");
            if (nMode == 8)
                queue.emplace_back(nMode, none, cell(p, "m_nBank", "m_nBay", "m_nLevel"), none,
                                   cell(p, "m_nBank2", "m_nBay2", "m_nLevel2"));
            else if (nMode == 7)
                queue.emplace_back(nMode, none,
                                   cell(p, "m_nCraneBankDestination", "m_nCraneBayDestination",
                                        "m_nCraneLevelDestination"),
                                   none,
                                   cell(p, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                                        "m_nCraneLevelDestination2"));
            else
                queue.emplace_back(
                    nMode,
                    cell(p, "m_nCraneBankOriginal", "m_nCraneBayOriginal", "m_nCraneLevelOriginal"),
                    cell(p, "m_nCraneBankDestination", "m_nCraneBayDestination",
                         "m_nCraneLevelDestination"),
                    cell(p, "m_nCraneBankOriginal2", "m_nCraneBayOriginal2",
                         "m_nCraneLevelOriginal2"),
                    cell(p, "m_nCraneBankDestination2", "m_nCraneBayDestination2",
                         "m_nCraneLevelDestination2"));
        }
        EXPECT_EQ(queue, k.queue);
        if (k.nMode == 8)
        {
            // Run: the loads go into their cells, the pallets in front are back in theirs.
            std::vector<CGLElement*> fronts;
            for (const auto& [b, y, l] : k.fronts)
                fronts.push_back(m_pCrane->GetCell(b, y, l));
            std::vector<CGLElement*> loads = {m_doc.CreatePallet(), m_doc.CreatePallet()};
            const std::vector<CGLElement*> handed = loads;
            RunPair(loads);
            EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
            EXPECT_EQ(m_pCrane->GetCell(std::get<0>(k.t1), std::get<1>(k.t1), std::get<2>(k.t1)),
                      handed[0]);
            EXPECT_EQ(m_pCrane->GetCell(std::get<0>(k.t2), std::get<1>(k.t2), std::get<2>(k.t2)),
                      handed[1]);
            for (std::size_t i = 0; i < fronts.size(); ++i)
            {
                const auto& [b, y, l] = k.fronts[i];
                EXPECT_EQ(m_pCrane->GetCell(b, y, l), fronts[i]);
            }
            EXPECT_EQ(m_pCrane->GetCell(3, 1, 1), nullptr);
            EXPECT_EQ(m_pCrane->GetCell(3, 2, 1), nullptr);
        }
        for (CMessage* p : m_pCrane->m_RunQueue)
            delete p;
        m_pCrane->m_RunQueue.clear();
        m_pCrane->ResetForRun();
    }
}

// A planned retrieval whose exit holds a load when the job starts is not refused: the carriage's
// job is cleared and the instruction goes back to the end of the queue, behind the one waiting
// there; the next step leaves no action of it behind.
TEST(CGLMultiCraneJobs, ARetrievalWhoseExitIsTakenWhenItStartsGoesBackToTheQueuesEnd)
{
    CTestDocServices doc;
    CKeepingSection out;
    CGLPallet standing, stored;
    CGLMultiCrane crane;
    crane.m_strName = "MC";
    crane.SetDocument(&doc);
    crane.SetTrackMode(0);
    out.m_strName = "OUT";
    out.SetDirection(1);
    out.SetMode(2);
    crane.AttachIOSection(&out);
    out.m_WorkList.push_back(&standing);
    stored.SetLocation(1, 4, 3);
    ASSERT_TRUE(crane.AddRackPalletN(&stored, 1));
    auto* pWaiting = new CMessage;
    pWaiting->SetIntParam("m_nMessageType", 3);
    pWaiting->SetIntParam("m_nNyuSyukoMode", 3);
    crane.ReceiveTransportInstruction(pWaiting);
    auto* pJob = new CMessage;
    pJob->SetIntParam("m_nMessageType", 3);
    pJob->SetIntParam("m_nNyuSyukoMode", 3);
    pJob->SetIntParam("m_nCraneBankDestination", 1);
    pJob->SetIntParam("m_nCraneBayDestination", 4);
    pJob->SetIntParam("m_nCraneLevelDestination", 3);
    crane.m_RunQueue.push_back(pJob);
    doc.m_Trace.clear();
    EXPECT_EQ(crane.TransferStep(0.05f, 0, nullptr), 0);
    EXPECT_TRUE(doc.m_Trace.empty());
    EXPECT_TRUE(crane.m_RunQueue.empty());
    ASSERT_EQ(crane.m_InstructionQueue.size(), 2u);
    EXPECT_EQ(crane.m_InstructionQueue.front(), pWaiting);
    const CMessage* pBack = crane.m_InstructionQueue.back();
    EXPECT_EQ(pBack->GetIntParam("m_nNyuSyukoMode"), 3);
    EXPECT_EQ(std::make_tuple(pBack->GetIntParam("m_nCraneBankDestination"),
                              pBack->GetIntParam("m_nCraneBayDestination"),
                              pBack->GetIntParam("m_nCraneLevelDestination")),
              std::make_tuple(1, 4, 3));
    EXPECT_EQ(crane.GetCraneMode(), 0);
    EXPECT_EQ(crane.m_pJobTarget, nullptr);
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(crane.m_ActionList.empty());
    EXPECT_EQ(crane.m_bActionDone, 0);
    EXPECT_EQ(crane.GetCell(1, 4, 3), &stored);
    out.m_WorkList.clear();
    crane.ClearRack();
}

// In pairing mode the step collects its candidates from the queue: a pair retrieval met while the
// crane holds fewer than two pallets is dropped and ends that look, so the single retrieval behind
// it is collected only in the next step; a storing candidate behind a front pallet marks that
// pallet's cell for retrieval and leaves no escape pending.
TEST_F(MultiCraneTest, PairingCandidatesDropAPairTheRackCannotServeAndMarkTheFrontCell)
{
    AddOutSection();
    m_pCrane->m_bPairingMode = 1;
    Pallet(2, 4, 1);
    m_pCrane->ReceiveTransportInstruction(PairRetrieval({2, 4, 1}, {2, 5, 1}));
    auto* pSingle = new CMessage;
    pSingle->SetIntParam("m_nMessageType", 3);
    pSingle->SetIntParam("m_nNyuSyukoMode", 3);
    pSingle->SetIntParam("m_nCraneBankDestination", 2);
    pSingle->SetIntParam("m_nCraneBayDestination", 4);
    pSingle->SetIntParam("m_nCraneLevelDestination", 1);
    m_pCrane->ReceiveTransportInstruction(pSingle);
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
    EXPECT_EQ(m_pCrane->m_InstructionQueue.front(), pSingle);
    EXPECT_TRUE(m_pCrane->m_PairCandidates.empty());
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    ASSERT_EQ(m_pCrane->m_PairCandidates.size(), 1u);
    EXPECT_EQ(m_pCrane->m_PairCandidates.front(), pSingle);
    EXPECT_EQ(m_pCrane->m_bPairHasRetrieval, 1);

    m_pCrane->ResetForRun();
    m_pCrane->ClearRack();
    std::fill(std::begin(m_pCrane->m_bEscapeCellInUse), std::end(m_pCrane->m_bEscapeCellInUse), 0);
    Pallet(1, 5, 2);
    m_pCrane->ReceiveTransportInstruction(Storing(3, 5, 2));
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_PairCandidates.size(), 1u);
    EXPECT_EQ(m_pCrane->m_bPairHasStoring, 1);
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 5, 2) & CRANE_CELL_RETRIEVAL_RESERVED,
              CRANE_CELL_RETRIEVAL_RESERVED);
    EXPECT_EQ(m_pCrane->GetCellFlags(3, 5, 2) & CRANE_CELL_STORING_RESERVED,
              CRANE_CELL_STORING_RESERVED);
    EXPECT_EQ(std::pair(m_pCrane->m_bEscape1, m_pCrane->m_bEscape2), std::pair(0, 0));
}

// A two-pallet storing job puts platform 1's load away first; with bChangeActionList platform 2's
// goes first. Either way each load ends in the cell of its own half of the job.
TEST_F(MultiCraneTest, ATwoPalletStoringJobUnloadsPlatformOneFirstUnlessTheOrderIsSwitched)
{
    for (const int nTrackMode : {0, 1})
        for (const int bChange : {0, 1})
        {
            SCOPED_TRACE(::testing::Message() << nTrackMode << " " << bChange);
            m_pCrane->ClearRack();
            m_pCrane->ResetForRun();
            m_pCrane->SetTrackMode(nTrackMode);
            auto* p = Storing(1, 3, 1);
            p->SetIntParam("m_nMessageType2", 2);
            p->SetIntParam("m_nNyuSyukoMode", 8);
            p->SetBoolParam("bChangeActionList", bChange);
            p->SetIntParam("m_nBank2", 2);
            p->SetIntParam("m_nBay2", 7);
            p->SetIntParam("m_nLevel2", 2);
            p->SetStringParam("m_strDestinationElementName2", "IN");
            p->SetFloatParam("m_fYDestination2", 1.0f);
            m_pCrane->ReceiveTransportInstruction(p);
            CGLElement* pFirst = m_doc.CreatePallet();
            CGLElement* pSecond = m_doc.CreatePallet();
            std::vector<CGLElement*> loads = {pFirst, pSecond};
            std::vector<CGLElement*> stored;
            for (int i = 0; i < 40000; ++i)
            {
                if (!loads.empty() && m_pCrane->IsReadyForLoad() &&
                    m_pCrane->AddLoad(loads.front()))
                    loads.erase(loads.begin());
                m_pCrane->TransferStep(0.05f, 0, nullptr);
                for (CGLElement* pCell : {m_pCrane->GetCell(1, 3, 1), m_pCrane->GetCell(2, 7, 2)})
                    if (pCell != nullptr &&
                        std::find(stored.begin(), stored.end(), pCell) == stored.end())
                        stored.push_back(pCell);
                if (stored.size() == 2 && m_pCrane->m_ActionList.empty() &&
                    m_pCrane->GetCraneMode() == 0 && m_pCrane->GetCraneMode2() == 0)
                    break;
            }
            EXPECT_TRUE(loads.empty());
            EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), pFirst);
            EXPECT_EQ(m_pCrane->GetCell(2, 7, 2), pSecond);
            const std::vector<CGLElement*> order = bChange
                                                       ? std::vector<CGLElement*>{pSecond, pFirst}
                                                       : std::vector<CGLElement*>{pFirst, pSecond};
            EXPECT_EQ(stored, order);
        }
}

// A storing job saved after the load is on platform 1 and before its travel action has started
// the move: opened again, carriage 1 travels to the cell's bay and stores the load there, as the
// unsaved crane does.
TEST_F(MultiCraneTest, ALoadTakenBeforeTheModelIsSavedIsCarriedToItsCellAfterAReopen)
{
    m_pCrane->ReceiveTransportInstruction(Storing(1, 7, 2));
    CGLElement* pLoad = m_doc.CreatePallet();
    for (int i = 0; i < 20000 && m_pCrane->GetPlatformLoad1() == nullptr; ++i)
    {
        if (m_pCrane->IsReadyForLoad())
            m_pCrane->AddLoad(pLoad);
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    }
    ASSERT_EQ(m_pCrane->GetPlatformLoad1(), pLoad);
    ASSERT_EQ(m_pCrane->GetCraneMode(), 6);
    const float fCell = m_pCrane->GetTravelTarget();
    ASSERT_GT(std::fabs(fCell - m_pCrane->GetTravelPosition()), 1.0f);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    for (CGLMultiCrane* p : {m_pCrane, pRead})
    {
        for (int i = 0; i < 20000 && !(p->GetCraneMode() == 0 && p->m_ActionList.empty()); ++i)
            p->TransferStep(0.05f, 0, nullptr);
        ASSERT_NE(p->GetCell(1, 7, 2), nullptr);
        EXPECT_EQ(p->GetCell(1, 7, 2)->m_strName, pLoad->m_strName);
        EXPECT_NEAR(p->GetTravelPosition(), fCell, 1e-3);
    }
}

// The moves around a job behind a front pallet carry the escape cell's place on the crane's axes
// (its bay along the rack, its level less the crane's base height) and the job's own load fields;
// the job itself comes back with the destination its instruction gave in the model's frame.
TEST_F(MultiCraneTest, EscapeMovesCarryTheEscapeCellsPlaceAndTheJobItsOwnDestination)
{
    m_pCrane->SetPosition(12.0f, 0.0f, 3.0f);
    m_pCrane->SetRackCellLength(1.25f);
    Pallet(1, 5, 2, "FRONT");
    CMessage* pJob = Storing(3, 5, 2);
    pJob->SetStringParam("SectionType", "IOSection2");
    pJob->SetFloatParam("m_fXDestination", 14.0f);
    pJob->SetFloatParam("m_fYDestination", 1.5f);
    pJob->SetFloatParam("m_fZDestination", 5.0f);
    pJob->SetFloatParam("PalletSize", 1.5f);
    pJob->SetStringParam("m_strPalletName", "LOAD");
    pJob->SetStringParam("m_strWorkDestination", "W1");
    m_pCrane->ReceiveTransportInstruction(pJob);
    ASSERT_TRUE(m_pCrane->PlanNextJob());
    ASSERT_EQ(m_pCrane->m_RunQueue.size(), 3u);
    CVect3f local(14.0f, 1.5f, 5.0f);
    m_pCrane->WorldToLocal(local);
    ASSERT_NE(local.z, 5.0f); // the crane's place shows in the frame
    struct Expected
    {
        int nType, nMode;
        Cell from, to;
        float fX, fY, fZ;
    };
    const float fBase = m_pCrane->GetCraneBaseHeight();
    const Expected expected[] = {
        {9,
         1,
         {1, 5, 2},
         {3, 1, 1},
         1.25f,
         m_pCrane->LevelPosition(1) - fBase,
         static_cast<float>(local.z)},
        {2, 4, {0, 0, 0}, {3, 5, 2}, 14.0f, 1.5f, 5.0f},
        {10,
         2,
         {3, 1, 1},
         {1, 5, 2},
         5 * 1.25f,
         m_pCrane->LevelPosition(2) - fBase,
         static_cast<float>(local.z)},
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const CMessage* p = m_pCrane->m_RunQueue[i];
        const Expected& e = expected[i];
        EXPECT_EQ(p->GetIntParam("m_nMessageType"), e.nType);
        EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), e.nMode);
        EXPECT_EQ(std::get<1>(RunQueue()[i]), e.from);
        EXPECT_EQ(std::get<2>(RunQueue()[i]), e.to);
        EXPECT_FLOAT_EQ(static_cast<float>(p->GetFloatParam("m_fXDestination")), e.fX);
        EXPECT_FLOAT_EQ(static_cast<float>(p->GetFloatParam("m_fYDestination")), e.fY);
        EXPECT_FLOAT_EQ(static_cast<float>(p->GetFloatParam("m_fZDestination")), e.fZ);
        EXPECT_FLOAT_EQ(static_cast<float>(p->GetFloatParam("PalletSize")), 1.5f);
        EXPECT_EQ(p->GetStringParam("SectionType"), "IOSection2");
        EXPECT_EQ(p->GetStringParam("m_strDestinationElementName"), "IN");
        EXPECT_EQ(p->GetStringParam("m_strPalletName"), "LOAD");
        EXPECT_EQ(p->GetStringParam("m_strWorkDestination"), "W1");
        // Each is converted afresh when it starts: none keeps the values of an earlier one.
        EXPECT_EQ(p->FindParam("m_fXDestinationOld"), nullptr);
        EXPECT_EQ(p->FindParam("m_fZDestinationOld"), nullptr);
    }
}

// An instruction the rack cannot serve yet stays queued as it came and leaves no cell marked,
// except the retrieval whose named section holds a load: its cell stays marked while it waits.
TEST_F(MultiCraneTest, AnInstructionTheRackCannotServeWaitsAsItCame)
{
    // The retrieval looks at the exits twice, the second look a section further on: both find
    // an empty one, and the section the message names holds a load.
    CGLIOSection2* exits[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        exits[i] = new CGLIOSection2;
        exits[i]->m_strName = i == 0 ? "OUT" : i == 1 ? "OUTB" : "OUT2";
        exits[i]->SetDocument(&m_doc);
        m_doc.AddElement(exits[i], true);
        exits[i]->SetDirection(1);
        exits[i]->SetMode(2);
        m_pCrane->AttachIOSection(exits[i]);
    }
    CGLPallet standing;
    exits[2]->m_WorkList.push_back(&standing);
    Pallet(2, 6, 3, "TAKEN");
    CGLElement* pStored = Pallet(2, 4, 1, "STORED");
    auto cellOf = [](const CMessage* p, const char* a, const char* b, const char* c) {
        return Cell{p->GetIntParam(a), p->GetIntParam(b), p->GetIntParam(c)};
    };
    struct Case
    {
        const char* pszName;
        int nRelocate;
        std::function<CMessage*()> make;
        bool bPlanned;
        Cell kept;   // the storing cell the waiting message keeps
        Cell marked; // the cell left marked for retrieval, (0, 0, 0) for none
    };
    const std::vector<Case> cases = {
        {"pair, carriage 2's cell taken",
         0,
         []
         {
             CMessage* p = Storing(0, 0, 0);
             p->SetIntParam("m_nMessageType2", 2);
             p->SetIntParam("m_nNyuSyukoMode", 8);
             p->SetIntParam("m_nBank2", 2);
             p->SetIntParam("m_nBay2", 6);
             p->SetIntParam("m_nLevel2", 3);
             return p;
         },
         false,
         {0, 0, 0},
         {0, 0, 0}},
        {"single, cell taken, no relocation",
         0,
         [] { return Storing(2, 6, 3); },
         false,
         {2, 6, 3},
         {0, 0, 0}},
        {"single, cell taken, relocation", 1, [] { return Storing(2, 6, 3); }, true, {}, {}},
        {"retrieval with return to a section holding a load",
         1,
         []
         {
             auto* p = new CMessage;
             p->SetIntParam("m_nMessageType", 6);
             p->SetIntParam("m_nNyuSyukoMode", 3);
             p->SetIntParam("m_nCraneBankDestination", 2);
             p->SetIntParam("m_nCraneBayDestination", 4);
             p->SetIntParam("m_nCraneLevelDestination", 1);
             p->SetStringParam("m_strIOSecitionName", "OUT2");
             return p;
         },
         false,
         {0, 0, 0},
         {2, 4, 1}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        m_pCrane->ResetForRun();
        m_pCrane->m_nRelocateIfBlocked = k.nRelocate;
        m_pCrane->ReceiveTransportInstruction(k.make());
        ASSERT_EQ(m_pCrane->PlanNextJob(), k.bPlanned);
        if (k.bPlanned)
        {
            // Relocated: another free cell of the rack.
            ASSERT_EQ(m_pCrane->m_RunQueue.size(), 1u);
            const Cell c = std::get<2>(RunQueue().front());
            EXPECT_NE(c, (Cell{2, 6, 3}));
            EXPECT_NE(std::get<0>(c), 0);
            EXPECT_EQ(m_pCrane->GetCell(std::get<0>(c), std::get<1>(c), std::get<2>(c)), nullptr);
            continue;
        }
        ASSERT_EQ(m_pCrane->m_InstructionQueue.size(), 1u);
        const CMessage* p = m_pCrane->m_InstructionQueue.front();
        if (std::get<0>(k.marked) == 0)
        {
            EXPECT_EQ(cellOf(p, "m_nBank", "m_nBay", "m_nLevel"), k.kept);
        }
        std::vector<Cell> marked;
        for (int b = 1; b <= 4; ++b)
            for (int y = 1; y <= 10; ++y)
                for (int l = 1; l <= 5; ++l)
                {
                    const int nFlags = m_pCrane->GetCellFlags(b, y, l);
                    EXPECT_EQ(nFlags & CRANE_CELL_STORING_RESERVED, 0);
                    if (nFlags & CRANE_CELL_RETRIEVAL_RESERVED)
                        marked.emplace_back(b, y, l);
                }
        EXPECT_EQ(marked,
                  std::get<0>(k.marked) == 0 ? std::vector<Cell>{} : std::vector<Cell>{k.marked});
    }
    exits[2]->m_WorkList.clear();
    EXPECT_EQ(m_pCrane->GetCell(2, 4, 1), pStored);
}

// A pairing round saved while it waits for its partner job goes on after a reopen: its timer
// keeps the time already waited, so the storing job starts 30 s after the round began, as in the
// unsaved crane.
TEST_F(MultiCraneTest, APairingRoundSavedWhileItWaitsEndsAtItsTimeAfterAReopen)
{
    m_pCrane->m_bPairingMode = 1;
    m_pCrane->ReceiveTransportInstruction(Storing(1, 4, 2));
    for (int i = 0; i < 21; ++i)
        m_pCrane->TransferStep(0.5f, 0, nullptr);
    ASSERT_EQ(m_pCrane->m_PairCandidates.size(), 1u);
    ASSERT_EQ(m_pCrane->GetCraneMode(), 0);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLMultiCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    for (CGLMultiCrane* p : {m_pCrane, pRead})
    {
        SCOPED_TRACE(p == pRead ? "reopened" : "unsaved");
        // 20 of the 60 half seconds are waited: the job starts in the 40th step from here.
        int nStarted = 0;
        for (int i = 1; i <= 80 && nStarted == 0; ++i)
        {
            p->TransferStep(0.5f, 0, nullptr);
            if (p->GetCraneMode() != 0)
                nStarted = i;
        }
        EXPECT_EQ(nStarted, 40);
        EXPECT_EQ(p->GetCraneMode(), 5);
        EXPECT_TRUE(p->m_PairCandidates.empty());
        EXPECT_EQ(p->m_bPairHasStoring, 0);
    }
}

// A fork that comes back empty stops the crane's move and says so, except carriage 1's in a job
// of both carriages: there carriage 2's stop is the one traced.
TEST(CGLMultiCraneForks, OnlyCarriageTwosEmptyForkIsTracedAsTheStopOfAPairJob)
{
    CScopedTraceTexts traceTexts;
    for (int nTrackMode : {1, 2})
        for (int nMode : {5, 1})
        {
            SCOPED_TRACE(::testing::Message() << "track mode " << nTrackMode << ", mode " << nMode);
            CCellTraceDoc doc;
            CGLMultiCrane* pCrane = AddTracedCrane(doc, "MULTI_S");
            pCrane->SetTrackMode(nTrackMode);
            auto pallet = [&](int nBay, const char* pszName)
            {
                CGLElement* p = doc.CreatePallet();
                p->m_strName = pszName;
                p->SetLocation(1, nBay, 2);
                EXPECT_TRUE(pCrane->AddRackPalletN(p, 1));
                return p;
            };
            CGLElement* pFirst = pallet(6, "FIRST");
            CGLElement* pSecond = pallet(5, "SECOND");
            pCrane->m_RunQueue.push_back(EscapePairJob(nMode));
            for (int i = 0; i < 40000; ++i)
            {
                pCrane->TransferStep(0.05f, 0, nullptr);
                if (pCrane->m_RunQueue.empty() && pCrane->m_ActionList.empty() &&
                    pCrane->GetCraneMode() == 0 && pCrane->GetCraneMode2() == 0 &&
                    pCrane->m_bActionDone == 0)
                    break;
            }
            // The stop is traced once, when the fork of the job's last put comes back empty.
            if (doc.m_Events.size() < 2)
            {
                ADD_FAILURE() << "too few traces";
                continue;
            }
            const std::vector<std::string> ends(doc.m_Events.end() - 2, doc.m_Events.end());
            EXPECT_EQ(std::count(doc.m_Events.begin(), doc.m_Events.end(), "0 9  Crane Stop."), 1);
            EXPECT_EQ(ends, (std::vector<std::string>{nMode == 5 ? "0 17  Put down SECOND"
                                                                 : "0 17  Put down FIRST",
                                                      "0 9  Crane Stop."}));
            EXPECT_EQ(pCrane->GetCell(3, 2, 1), pFirst);
            EXPECT_EQ(pCrane->GetCell(3, 1, 1), nMode == 5 ? pSecond : nullptr);
        }
}

// A job that starts frees the marks its cells carried while it waited: storing marks for a
// storing, retrieval marks for a retrieval, both carriages' cells for a pair, and the retrieval
// mark of the front cell before each deep cell (bank 1 in front of 3, bank 2 in front of 4). An
// escape pair frees nothing, and no other mark goes. (A retrieval that runs marks its own cell
// again while it takes the pallet out.)
TEST_F(MultiCraneTest, AStartedJobFreesTheMarksOfItsCellsAndOfTheFrontCellsOfDeepOnes)
{
    const int S = CRANE_CELL_STORING_RESERVED, R = CRANE_CELL_RETRIEVAL_RESERVED;
    struct Case
    {
        const char* pszName;
        std::vector<Cell> pallets;
        std::function<CMessage*()> job;
        std::vector<std::pair<Cell, int>> marks; // (cell, marks before) ...
        std::vector<int> after;                  // ... and the marks after the start, in order
    };
    const std::vector<Case> cases = {
        {"storing pair",
         {},
         []
         {
             CMessage* p = Storing(3, 5, 2);
             p->SetIntParam("m_nMessageType2", 2);
             p->SetIntParam("m_nNyuSyukoMode", 8);
             p->SetIntParam("m_nBank2", 4);
             p->SetIntParam("m_nBay2", 7);
             p->SetIntParam("m_nLevel2", 1);
             p->SetStringParam("m_strDestinationElementName2", "IN");
             p->SetFloatParam("m_fYDestination2", 1.0f);
             return p;
         },
         {{{3, 5, 2}, S}, {{4, 7, 1}, S}, {{1, 5, 2}, S | R}, {{2, 7, 1}, R}, {{1, 7, 1}, R}},
         {0, 0, S, 0, R}},
        {"retrieval pair",
         {{3, 4, 3}, {4, 6, 2}},
         [] {
             return PairRetrieval({3, 4, 3}, {4, 6, 2});
         },
         {{{3, 4, 3}, R}, {{4, 6, 2}, R}, {{1, 4, 3}, R}, {{2, 6, 2}, S | R}, {{2, 4, 3}, R}},
         {R, R, 0, S, R}},
        {"single retrieval",
         {{4, 2, 5}},
         [] { return Retrieval(4, 2, 5); },
         {{{4, 2, 5}, R}, {{2, 2, 5}, R}, {{1, 2, 5}, R}},
         {R, 0, R}},
        {"escape pair",
         {{1, 6, 2}, {1, 5, 2}},
         [] { return EscapePairJob(5); },
         {{{3, 2, 1}, S}, {{3, 1, 1}, S}, {{1, 6, 2}, R}, {{1, 5, 2}, R}},
         {S, S, R, R}},
    };
    AddOutSection();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        for (const auto& [b, y, l] : c.pallets)
            Pallet(b, y, l);
        CMessage* pJob = c.job();
        for (const auto& [cell, nMarks] : c.marks)
        {
            const auto [b, y, l] = cell;
            m_pCrane->SetStoringReserved(b, y, l, (nMarks & S) != 0 ? 1 : 0);
            m_pCrane->SetRetrievalReserved(b, y, l, (nMarks & R) != 0 ? 1 : 0);
        }
        m_pCrane->m_RunQueue.push_back(pJob);
        EXPECT_EQ(m_pCrane->TransferStep(0.05f, 0, nullptr), 1);
        EXPECT_TRUE(m_pCrane->m_RunQueue.empty());
        EXPECT_FALSE(m_pCrane->m_ActionList.empty()); // the job runs
        std::vector<int> after;
        for (const auto& [cell, nMarks] : c.marks)
        {
            const auto [b, y, l] = cell;
            after.push_back(m_pCrane->GetCellFlags(b, y, l) & (S | R));
        }
        EXPECT_EQ(after, c.after);
    }
}

namespace
{
// A partner of the two-carriage crane that subscribes to its finish events and keeps their
// names.
struct CMultiCraneFinishListener : CGLElement
{
    explicit CMultiCraneFinishListener(CGLElement& crane)
    {
        m_strName = "LISTENER";
        crane.AddNeighbour("LISTENER", this);
        for (const char* pszEvent : {"FinishStoring", "FinishShippingToIOSection"})
        {
            auto* pSubscribe = new CMessage;
            pSubscribe->SetCommand("SetReportEvent");
            pSubscribe->SetOriginName("LISTENER");
            pSubscribe->SetEventName(pszEvent);
            crane.ExecuteCommand(pSubscribe);
        }
    }
    void ExecuteCommand(CMessage* p) override
    {
        m_Events.push_back(p->GetEventName());
        delete p;
    }
    std::vector<std::string> m_Events;
};
} // namespace

// A retrieved pallet handed to the exit, with a fork or without: a subscriber hears
// "FinishShippingToIOSection" once, the pallet turns by -90 degrees, it was last at the crane,
// and its put-down is traced as kind 17.
TEST(CGLMultiCraneJobs, AHandOverIsReportedAndThePalletTurnsAndNamesTheCrane)
{
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        CGLPallet pallet; // outlives the exit that holds it
        SCraneAndExit c([nTrackMode](CGLMultiCrane& crane) { crane.SetTrackMode(nTrackMode); });
        c.out.m_fRoomLength = 5.0f;
        CMultiCraneFinishListener listener(c.crane);
        pallet.m_strName = "R";
        pallet.SetLocalRotationZ(10.0f);
        pallet.SetLocation(2, 3, 2);
        ASSERT_TRUE(c.crane.AddRackPalletN(&pallet, 2));
        c.doc.m_Trace.clear(); // its put-down into the cell
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nNyuSyukoMode", 3);
        pJob->SetIntParam("m_nCraneBankDestination", 2);
        pJob->SetIntParam("m_nCraneBayDestination", 3);
        pJob->SetIntParam("m_nCraneLevelDestination", 2);
        c.crane.ReceiveTransportInstruction(pJob);
        for (int i = 0; i < 40000 && pallet.GetParentDevice() != &c.out; ++i)
            c.crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pallet.GetParentDevice(), &c.out);
        EXPECT_EQ(listener.m_Events, std::vector<std::string>{"FinishShippingToIOSection"});
        EXPECT_FLOAT_EQ(pallet.GetLocalRotationZ(), -80.0f);
        EXPECT_EQ(pallet.GetPreviousLocation(), "MC");
        int nPutDowns = 0;
        for (const auto& t : c.doc.m_Trace)
            if (t.m_strText == " Put down R")
            {
                ++nPutDowns;
                EXPECT_EQ(t.m_nKind, 17);
            }
        EXPECT_EQ(nPutDowns, 1);
        for (CGLElement* pOn : c.out.m_WorkList)
            pOn->SetParentLink(nullptr);
        c.out.m_WorkList.clear();
    }
}

// Storing behind a front pallet puts three pallets into cells: the front one into the escape
// cell, the load into its deep cell, the front one back. Each is heard as "FinishStoring".
TEST_F(MultiCraneTest, EachPutIntoACellOfAnEscapedStoringIsReportedAsFinishStoring)
{
    for (int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun(); // ends the subscriptions of the run before
        m_pCrane->SetTrackMode(nTrackMode);
        CMultiCraneFinishListener listener(*m_pCrane);
        CGLElement* pFront = Pallet(1, 5, 2, "FRONT");
        m_pCrane->ReceiveTransportInstruction(Storing(3, 5, 2));
        CGLElement* pLoad = m_doc.CreatePallet();
        ASSERT_TRUE(Run(pLoad, 40000));
        EXPECT_EQ(m_pCrane->GetCell(1, 5, 2), pFront);
        EXPECT_EQ(m_pCrane->GetCell(3, 5, 2), pLoad);
        EXPECT_EQ(listener.m_Events, std::vector<std::string>(3, "FinishStoring"));
        m_pCrane->AddNeighbour("LISTENER", nullptr);
    }
}

// The exit a retrieval carries its pallet to is deleted from the model on the way or while the
// carriage stands at it (a fork out at it draws back with the pallet first): the pallet goes back
// into the cell it came from and the crane is idle again, for one carriage's job and for a pair.
TEST_F(MultiCraneTest, APalletWhoseExitIsDeletedOnTheWayGoesBackIntoItsCell)
{
    struct SCase
    {
        int nTrackMode;
        int nAction;    // the action running when the exit goes
        int nForkState; // carriage 1's fork state then
        bool bPair;
    };
    using M = CGLMultiCrane;
    for (const SCase& c :
         {SCase{0, M::ACTION_TRAVEL1, 0, false}, SCase{0, M::ACTION_UNLOAD1, 0, false},
          SCase{1, M::ACTION_TRAVEL1, 1, false}, SCase{1, M::ACTION_UNLOAD1, 2, false},
          SCase{1, M::ACTION_UNLOAD1, 5, false}, SCase{2, M::ACTION_UNLOAD1, 2, false},
          SCase{0, M::ACTION_TRAVEL1, 0, true}, SCase{1, M::ACTION_TRAVEL1, 1, true}})
    {
        SCOPED_TRACE(testing::Message() << "track mode " << c.nTrackMode << ", action " << c.nAction
                                        << ", fork " << c.nForkState << (c.bPair ? ", pair" : ""));
        CQoremuDoc doc;
        auto* pCrane = new CGLMultiCrane;
        pCrane->m_strName = "MULTI_2";
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        pCrane->SetDoubleRack(1);
        pCrane->SetTrackMode(c.nTrackMode);
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->SetDocument(&doc);
        doc.AddElement(pOut, true);
        pOut->SetDirection(1);
        pOut->SetMode(2);
        pCrane->AttachIOSection(pOut);
        // Without room at the exit a fixed carriage waits there instead of handing over.
        if (c.nTrackMode == 0 && c.nAction == M::ACTION_UNLOAD1)
            pOut->SetLength(0.5f);
        CGLElement* apPallet[2] = {doc.CreatePallet(), doc.CreatePallet()};
        const Cell cells[2] = {{1, 4, 2}, {2, 6, 3}};
        for (int i = 0; i < (c.bPair ? 2 : 1); ++i)
        {
            apPallet[i]->SetLocation(std::get<0>(cells[i]), std::get<1>(cells[i]),
                                     std::get<2>(cells[i]));
            ASSERT_TRUE(pCrane->AddRackPalletN(apPallet[i], std::get<0>(cells[i])));
        }
        pCrane->ReceiveTransportInstruction(c.bPair ? PairRetrieval(cells[0], cells[1])
                                                    : Retrieval(1, 4, 2));
        for (int i = 0;
             i < 20000 && !(pCrane->GetCraneMode() == 14 && pCrane->m_nCurrentAction == c.nAction &&
                            pCrane->GetForkState() == c.nForkState &&
                            (!c.bPair || pCrane->GetPlatformLoad2() != nullptr));
             ++i)
            pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pCrane->GetCraneMode(), 14);
        ASSERT_EQ(pCrane->m_nCurrentAction, c.nAction);
        ASSERT_EQ(pCrane->GetForkState(), c.nForkState);
        ASSERT_EQ(pCrane->GetPlatformLoad1(), apPallet[0]);
        doc.SelectElement(pOut);
        doc.OnDelete();

        int nSteps = 0;
        for (; nSteps < 20000 && !(pCrane->GetCraneMode() == 0 && pCrane->GetCraneMode2() == 0 &&
                                   pCrane->m_ActionList.empty());
             ++nSteps)
            pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_LT(nSteps, 20000);
        EXPECT_EQ(pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_EQ(pCrane->GetForkState(), 0);
        for (int i = 0; i < (c.bPair ? 2 : 1); ++i)
        {
            EXPECT_EQ(pCrane->GetCell(std::get<0>(cells[i]), std::get<1>(cells[i]),
                                      std::get<2>(cells[i])),
                      apPallet[i])
                << i;
            EXPECT_EQ(apPallet[i]->GetParentDevice(), pCrane) << i;
        }
        if (!c.bPair)
            doc.RemoveElement(apPallet[1], 1);
    }
}

// A carriage waiting at its entry for a load that can no longer come, as the entry was deleted,
// ends its storing job, with a fork as without one, also with the fork already out for a load
// that was offered; the carriage of a pair that took its load first still stores it, and the
// crane is free for its next job.
TEST_F(MultiCraneTest, AStoringJobWhoseEntryIsDeletedEndsAndTheNextJobRuns)
{
    struct SCase
    {
        int nTrackMode;
        bool bPair;    // two-pallet storing: carriage 1 has its load when the entry goes
        bool bOffered; // a load was offered once: the waiting fork goes out for it
    };
    const SCase cases[] = {{0, false, false}, {1, false, false}, {1, false, true}, {2, false, true},
                           {0, true, false},  {1, true, true},   {2, true, false}};
    int nCase = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nTrackMode << " " << c.bPair << " " << c.bOffered);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(c.nTrackMode);
        // An entry of its own for each case.
        const std::string strEntry = "IN" + std::to_string(++nCase);
        CGLIOSection2* pEntry = AddEntry(strEntry);
        CMessage* pJob = Storing(1, 3, 1);
        pJob->SetStringParam("m_strDestinationElementName", strEntry);
        if (c.bPair)
        {
            AddSecondLoad(pJob, 2, 7, 2, strEntry);
        }
        m_pCrane->ReceiveTransportInstruction(pJob);
        CGLElement* pFirst = m_doc.CreatePallet();
        CGLElement* pLate = m_doc.CreatePallet();
        bool bFirstIn = !c.bPair;
        for (int i = 0; i < 20000; ++i)
        {
            if (!bFirstIn && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pFirst))
                bFirstIn = true;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            const int nWaiting = c.bPair ? m_pCrane->GetCraneMode2() : m_pCrane->GetCraneMode();
            if (bFirstIn && nWaiting == 5 && m_pCrane->IsReadyForLoad())
                break;
        }
        ASSERT_TRUE(m_pCrane->IsReadyForLoad());
        if (c.bOffered)
        {
            EXPECT_EQ(m_pCrane->AddLoad(pLate), 0);
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            ASSERT_NE(c.bPair ? m_pCrane->m_nForkState2 : m_pCrane->GetForkState(), 0);
        }
        m_doc.SelectElement(pEntry);
        m_doc.OnDelete();
        EXPECT_TRUE(Run(nullptr));
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_NEAR(m_pCrane->m_fForkPosition, 0.0, 1e-6);
        EXPECT_NEAR(m_pCrane->m_fForkPosition2, 0.0, 1e-6);
        EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), c.bPair ? pFirst : nullptr);
        EXPECT_EQ(m_pCrane->GetCell(2, 7, 2), nullptr);
        // The crane takes its next job.
        m_pCrane->ReceiveTransportInstruction(Retrieval(1, 3, 1));
        CGLIOSection2* pOut = nullptr;
        if (c.bPair)
        {
            pOut = AddOutSection();
            EXPECT_TRUE(Run(nullptr));
            EXPECT_EQ(pFirst->GetParentDevice(), pOut);
            m_doc.SelectElement(pOut);
            m_doc.OnDelete();
        }
        m_doc.SelectElement(pFirst);
        m_doc.OnDelete();
        m_doc.SelectElement(pLate);
        m_doc.OnDelete();
        m_pCrane->ResetForRun();
    }
}

// A load deleted from its platform on the way to its cell ends that carriage's job: the crane
// goes on with the rest of the list and is free for its next job, with a fork as without one.
// With two loads the other carriage still stores its own.
TEST_F(MultiCraneTest, ALoadDeletedOnTheWayEndsItsCarriagesJobAndTheCraneGoesOn)
{
    for (const bool bPair : {false, true})
        for (const int nTrackMode : {0, 1, 2})
        {
            SCOPED_TRACE(::testing::Message() << bPair << " " << nTrackMode);
            m_pCrane->ClearRack();
            m_pCrane->ResetForRun();
            m_pCrane->SetTrackMode(nTrackMode);
            CMessage* pJob = Storing(1, 3, 1);
            if (bPair)
            {
                AddSecondLoad(pJob, 2, 7, 2);
            }
            m_pCrane->ReceiveTransportInstruction(pJob);
            CGLElement* pFirst = m_doc.CreatePallet();
            CGLElement* pSecond = m_doc.CreatePallet();
            std::vector<CGLElement*> loads = {pFirst};
            if (bPair)
                loads.push_back(pSecond);
            for (int i = 0; i < 20000; ++i)
            {
                if (!loads.empty() && m_pCrane->IsReadyForLoad() &&
                    m_pCrane->AddLoad(loads.front()))
                    loads.erase(loads.begin());
                m_pCrane->TransferStep(0.05f, 0, nullptr);
                // On the way to carriage 1's cell.
                if (loads.empty() && m_pCrane->m_nCurrentAction == CGLMultiCrane::ACTION_TRAVEL1 &&
                    m_pCrane->GetCraneMode() == 6)
                    break;
            }
            ASSERT_TRUE(loads.empty());
            CGLElement* pGone = bPair ? pSecond : pFirst;
            m_doc.SelectElement(pGone);
            m_doc.OnDelete();
            EXPECT_TRUE(Run(nullptr));
            EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
            EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
            EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), bPair ? pFirst : nullptr);
            EXPECT_EQ(m_pCrane->GetCell(2, 7, 2), nullptr);
            if (bPair)
            {
                m_doc.SelectElement(pFirst);
                m_doc.OnDelete();
            }
        }
}

// A retrieval whose pallet is deleted from its cell before the carriage picks it ends there: the
// crane, with a fork as without one, goes on and carries the next pallet out.
TEST_F(MultiCraneTest, ARetrievalWhosePalletIsDeletedBeforeThePickEndsAndTheNextRuns)
{
    CGLIOSection2* pOut = AddOutSection();
    for (const int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        pOut->ResetForRun();
        m_pCrane->SetTrackMode(nTrackMode);
        CGLElement* pGone = Pallet(1, 4, 2, "GONE");
        CGLElement* pNext = Pallet(2, 6, 3, "NEXT");
        m_pCrane->ReceiveTransportInstruction(Retrieval(1, 4, 2));
        for (int i = 0; i < 20000 && m_pCrane->m_nCurrentAction != CGLMultiCrane::ACTION_TRAVEL1;
             ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_pCrane->GetCraneMode(), 13);
        m_doc.SelectElement(pGone);
        m_doc.OnDelete();
        EXPECT_TRUE(Run(nullptr));
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        m_pCrane->ReceiveTransportInstruction(Retrieval(2, 6, 3));
        for (int i = 0; i < 20000 && pNext->GetParentDevice() != pOut; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(pNext->GetParentDevice(), pOut);
        EXPECT_TRUE(Run(nullptr));
        m_doc.SelectElement(pNext);
        m_doc.OnDelete();
    }
}

// A pair storing whose first load is deleted while the second carriage waits at the entry: the
// second carriage still takes its load and stores it, with a fork as without one. Taking loads
// only after the first carriage's, it would wait at the entry for good.
TEST_F(MultiCraneTest, TheSecondCarriageTakesItsLoadAfterTheFirstLoadWasDeleted)
{
    for (const int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->ClearRack();
        m_pCrane->ResetForRun();
        m_pCrane->SetTrackMode(nTrackMode);
        CMessage* pJob = Storing(1, 3, 1);
        AddSecondLoad(pJob, 2, 7, 2);
        m_pCrane->ReceiveTransportInstruction(pJob);
        CGLElement* pFirst = m_doc.CreatePallet();
        CGLElement* pSecond = m_doc.CreatePallet();
        bool bFirstIn = false;
        for (int i = 0; i < 20000 && !(bFirstIn && m_pCrane->GetCraneMode2() == 5 &&
                                       m_pCrane->m_bTravelArrived2);
             ++i)
        {
            if (!bFirstIn && m_pCrane->IsReadyForLoad() && m_pCrane->AddLoad(pFirst))
                bFirstIn = true;
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        }
        ASSERT_EQ(m_pCrane->GetPlatformLoad1(), pFirst);
        ASSERT_EQ(m_pCrane->GetCraneMode2(), 5);
        m_doc.SelectElement(pFirst);
        m_doc.OnDelete();
        EXPECT_TRUE(Run(pSecond));
        EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(m_pCrane->GetPlatformLoad2(), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, 3, 1), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(2, 7, 2), pSecond);
    }
}

// The exit a retrieval of both carriages brings its pallets to, deleted by the user while the
// second carriage is on its way with it as its target and given back by the undo: the second
// carriage goes on to the exit as the crane left alone does. Before, it had forgotten its target
// for good and came back idle.
TEST(CGLMultiCraneJobs, AnExitWhoseDeleteIsUndoneIsTheSecondCarriagesTargetAgain)
{
    CQoremuDoc docs[2];
    CGLMultiCrane* cranes[2] = {};
    CGLIOSection2* exits[2] = {};
    for (int n = 0; n < 2; ++n)
    {
        CQoremuDoc& doc = docs[n];
        auto* pCrane = cranes[n] = new CGLMultiCrane;
        pCrane->m_strName = "MULTI_1";
        pCrane->m_nId = 90001; // the undo gives an element back only under an id of its own
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        pCrane->SetDoubleRack(1);
        pCrane->SetTrackMode(0);
        auto* pOut = exits[n] = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->m_nId = 90002;
        pOut->SetDocument(&doc);
        doc.AddElement(pOut, true);
        pOut->SetDirection(1);
        pOut->SetMode(2);
        ASSERT_TRUE(pCrane->AttachIOSection(pOut));
        for (const auto& [strName, nBank] : {std::pair<std::string, int>{"P1", 1}, {"P2", 3}})
        {
            CGLElement* pPallet = doc.CreatePallet();
            pPallet->m_strName = strName;
            pPallet->SetLocation(nBank, 4, 3);
            ASSERT_TRUE(pCrane->AddRackPalletN(pPallet, nBank));
        }
        pCrane->ReceiveTransportInstruction(PairRetrieval({1, 4, 3}, {3, 4, 3}));
    }
    const auto step = [&cranes](int nSteps)
    {
        for (int i = 0; i < nSteps; ++i)
            for (CGLMultiCrane* p : cranes)
                p->TransferStep(0.05f, 0, nullptr);
    };
    for (int i = 0; i < 20000 && cranes[0]->m_pJobTarget2 != exits[0]; ++i)
        step(1);
    ASSERT_EQ(cranes[0]->m_pJobTarget2, exits[0]);
    ASSERT_TRUE(DeleteAndUndo(docs[0], exits[0]));
    ASSERT_TRUE(docs[0].IsInElementList(exits[0]));
    EXPECT_EQ(cranes[0]->m_pJobTarget2, exits[0]);
    step(3000);
    for (int n = 0; n < 2; ++n)
    {
        SCOPED_TRACE(n == 0 ? "edited" : "left alone");
        EXPECT_EQ(cranes[n]->m_nCraneMode2, cranes[1]->m_nCraneMode2);
        EXPECT_EQ(cranes[n]->m_pJobTarget2, exits[n]);
        EXPECT_EQ(cranes[n]->GetTravelPosition(), cranes[1]->GetTravelPosition());
    }
}
