// The double-carriage crane model run headless: the pair storing job takes both boxes up at the
// input section together and puts them away into their side-by-side cells together; a subscriber
// hears "FinishStoring" twice. A reloaded copy runs alike.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane2.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/StoringWatcher.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Cell = std::tuple<int, int, int>;

struct SDoubleCarriageRun
{
    std::vector<Cell> cells; // those of the pallets in the racks, sorted
    std::vector<Cell> reported;
    std::vector<int> actions; // the actions in the order they ran
    std::vector<std::string> trace;
    int nForksStartedTogether = 0; // steps in which both resting forks went out at once
    int nForksApart = 0;           // steps of the joint actions in which the forks stood apart
    int nJointLoadSteps = 0;       // steps of the joint load at the entry
};

// The cells of the pallets in the crane's racks, sorted.
std::vector<Cell> SortedRackCells(const CGLZephMultiCrane& crane)
{
    std::vector<Cell> cells;
    for (int nBank = 1; nBank <= 4; ++nBank)
        for (const CGLElement* p : crane.RackList(nBank))
            cells.emplace_back(p->m_nBank, p->m_nBay, p->m_nLevel);
    std::sort(cells.begin(), cells.end());
    return cells;
}

SDoubleCarriageRun RunDoubleCarriageModel(CQoremuDoc& doc, int nSeconds)
{
    SDoubleCarriageRun run;
    CGLZephMultiCrane* pCrane = FirstElementOf<CGLZephMultiCrane>(doc);
    EXPECT_NE(pCrane, nullptr);
    if (pCrane == nullptr)
        return run;
    CStoringWatcher watcher;
    StartFixedStepRun(doc, 0.1, 0.1);
    watcher.Watch(*pCrane);
    bool bForksWereOut = false;
    int nForksBefore = 0;
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        const int nAction = pCrane->m_nCurrentAction;
        if ((nAction == 8 || nAction == 9) &&
            (pCrane->GetForkPosition() != pCrane->GetForkPosition2() ||
             pCrane->m_fForkLift != pCrane->GetForkLift2()))
            ++run.nForksApart;
        if (nAction == 8)
            ++run.nJointLoadSteps;
        if (run.actions.empty() || run.actions.back() != pCrane->m_nCurrentAction)
            run.actions.push_back(pCrane->m_nCurrentAction);
        // Both forks work together: the platforms fill and empty in the same step.
        EXPECT_EQ(pCrane->GetPlatformLoad1() != nullptr || pCrane->GetCraneMode() == 5,
                  pCrane->GetPlatformLoad2() != nullptr || pCrane->GetCraneMode2() == 5)
            << i;
        if (i % 300 == 0)
            AppendLoadTrace(doc, i, run.trace);
        const bool bForksOut = pCrane->GetForkState() != 0 && pCrane->GetForkState2() != 0;
        if (bForksOut && !bForksWereOut && nForksBefore == 0)
            ++run.nForksStartedTogether;
        bForksWereOut = bForksOut;
        nForksBefore = pCrane->GetForkState() + pCrane->GetForkState2();
    }
    run.cells = SortedRackCells(*pCrane);
    run.reported = watcher.m_Stored;
    EXPECT_EQ(pCrane->GetCraneMode(), 0);
    EXPECT_EQ(pCrane->GetCraneMode2(), 0);
    EXPECT_TRUE(pCrane->m_RunQueue.empty());
    EXPECT_TRUE(pCrane->m_InstructionQueue.empty()) << pCrane->m_InstructionQueue.size();
    EXPECT_TRUE(pCrane->m_ActionList.empty());
    EXPECT_EQ(pCrane->GetPlatformLoad1(), nullptr);
    EXPECT_EQ(pCrane->GetPlatformLoad2(), nullptr);
    pCrane->AddNeighbour("WATCH", nullptr);
    return run;
}
} // namespace

TEST(DoubleCarriageCraneModel, ThePairIsStoredInLockStepAndBothStoresAreReported)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildDoubleCarriageCraneModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SDoubleCarriageRun run = RunDoubleCarriageModel(first, 600);
    EXPECT_EQ(run.cells, (std::vector<Cell>{{1, 2, 1}, {1, 5, 3}, {1, 6, 3}}));
    // Carriage 2's load is put away first, in the same step as carriage 1's.
    EXPECT_EQ(run.reported, (std::vector<Cell>{{1, 5, 3}, {1, 6, 3}}));
    EXPECT_EQ(run.actions, (std::vector<int>{1, 8, 1, 9, 0}));
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunDoubleCarriageModel(second, 600).trace, run.trace);
}

TEST(DoubleCarriageCraneModel, TheStorageSystemVariantStoresABoxIntoTheChuteItNames)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildStorageSystemDoubleCarriageModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    CGLGyrdCrane2* pCrane = FirstElementOf<CGLGyrdCrane2>(doc);
    ASSERT_NE(pCrane, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    auto* pChute = dynamic_cast<CGLShootConveyer*>(pCrane->GetCell(1, 2, 1));
    ASSERT_NE(pChute, nullptr);
    for (int i = 0; i < 3000 && pChute->GetWorkList().empty(); ++i)
        doc.SimulationStep();
    ASSERT_EQ(pChute->GetWorkList().size(), 1u);
    EXPECT_EQ(pChute->GetWorkList().front()->m_strBarCode, "bar-01-02-01");
    EXPECT_EQ(pCrane->GetPlatformLoad1(), nullptr);
}

// With forks the pair at the shared entry is taken in one joint fork cycle: both forks go out
// together, carriage 1's fork holds its box until carriage 2's has the second one, and both lift
// and come back in lock-step; the two boxes are put away together in the same way.
TEST(DoubleCarriageCraneModel, WithForksThePairIsTakenAndStoredInOneJointForkCycle)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildDoubleCarriageCraneModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    for (int nTrackMode : {1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, bytes));
        for (CGLElement* p : doc.GetElements())
            if (auto* pCrane = dynamic_cast<CGLZephMultiCrane*>(p))
                pCrane->SetTrackMode(nTrackMode);
        const SDoubleCarriageRun run = RunDoubleCarriageModel(doc, 600);
        EXPECT_EQ(run.cells, (std::vector<Cell>{{1, 2, 1}, {1, 5, 3}, {1, 6, 3}}));
        EXPECT_EQ(run.reported, (std::vector<Cell>{{1, 5, 3}, {1, 6, 3}}));
        EXPECT_EQ(run.actions, (std::vector<int>{1, 8, 1, 9, 0}));
        // At the entry both resting forks go out for the loads in the same step.
        EXPECT_EQ(run.nForksStartedTogether, 1);
        EXPECT_EQ(run.nForksApart, 0);
        EXPECT_GT(run.nJointLoadSteps, 0);
    }
}

// A model saved while carriage 1's fork holds its box and carriage 2's waits for the second one
// runs on from there once reopened: both boxes are stored as they are in the run that went on.
TEST(DoubleCarriageCraneModel, APairSavedHalfwayThroughTheJointTakeIsStoredOnceReopened)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildDoubleCarriageCraneModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    CGLZephMultiCrane* pCrane = FirstElementOf<CGLZephMultiCrane>(doc);
    ASSERT_NE(pCrane, nullptr);
    pCrane->SetTrackMode(1);
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 6000 && !(pCrane->GetCraneMode() == 6 && pCrane->GetCraneMode2() == 5); ++i)
        doc.SimulationStep();
    ASSERT_EQ(pCrane->GetCraneMode2(), 5);
    ASSERT_NE(pCrane->GetPlatformLoad1(), nullptr);
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    CGLZephMultiCrane* pCopy = FirstElementOf<CGLZephMultiCrane>(copy);
    ASSERT_NE(pCopy, nullptr);
    StartFixedStepRun(copy, 0.1, 0.1);
    for (int i = 0; i < 6000; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    for (const CGLZephMultiCrane* p : {pCrane, pCopy})
    {
        EXPECT_EQ(SortedRackCells(*p), (std::vector<Cell>{{1, 2, 1}, {1, 5, 3}, {1, 6, 3}}));
        EXPECT_EQ(p->GetPlatformLoad1(), nullptr);
        EXPECT_EQ(p->GetPlatformLoad2(), nullptr);
    }
}
