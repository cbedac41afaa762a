// The two-carriage crane model run headless: the box for the deep cell behind a stored pallet is
// stored after that pallet moved to an escape cell, and the pallet comes back; the second box
// goes to its plain cell. A subscriber hears "FinishStoring" of every move. A reloaded copy
// runs alike.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLMultiCrane.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/StoringWatcher.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Cell = std::tuple<int, int, int>;

struct STwoCarriageRun
{
    std::vector<std::pair<std::string, Cell>> rack; // name and cell of each stored load
    std::vector<Cell> reported;
    int nMaxEscapeOut = 0;
    std::vector<std::string> trace;
};

STwoCarriageRun RunTwoCarriageModel(CQoremuDoc& doc, int nSeconds)
{
    STwoCarriageRun run;
    CGLMultiCrane* pCrane = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLMultiCrane*>(p))
            pCrane = pFound;
    EXPECT_NE(pCrane, nullptr);
    if (pCrane == nullptr)
        return run;
    CStoringWatcher watcher;
    StartFixedStepRun(doc, 0.1, 0.1);
    watcher.Watch(*pCrane);
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        run.nMaxEscapeOut = std::max(run.nMaxEscapeOut, pCrane->GetEscapeOut());
        if (i % 300 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    for (int nBank = 1; nBank <= 4; ++nBank)
        for (const CGLElement* p : pCrane->RackList(nBank))
            run.rack.emplace_back(p->m_strName, Cell{p->m_nBank, p->m_nBay, p->m_nLevel});
    run.reported = watcher.m_Stored;
    EXPECT_EQ(pCrane->GetCraneMode(), 0);
    EXPECT_EQ(pCrane->GetCraneMode2(), 0);
    EXPECT_TRUE(pCrane->m_RunQueue.empty());
    EXPECT_TRUE(pCrane->m_ActionList.empty());
    EXPECT_EQ(pCrane->GetPlatformLoad1(), nullptr);
    EXPECT_EQ(pCrane->GetEscapeOut(), 0);
    for (int b : pCrane->m_bEscapeCellInUse)
        EXPECT_EQ(b, 0);
    // Only storing messages of an input section kind that names no job mode may be left.
    for (const CMessage* p : pCrane->m_InstructionQueue)
        EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 0);
    pCrane->AddNeighbour("WATCH", nullptr);
    return run;
}
} // namespace

TEST(TwoCarriageCraneModel, TheEscapeExampleRunsToItsEndAndEveryMoveIsReported)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTwoCarriageCraneModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const STwoCarriageRun run = RunTwoCarriageModel(first, 600);
    ASSERT_EQ(run.rack.size(), 3u);
    // The front pallet is back in its cell, the boxes in theirs.
    EXPECT_EQ(run.rack[0].second, (Cell{1, 5, 2}));
    EXPECT_EQ(run.rack[1].second, (Cell{2, 3, 1}));
    EXPECT_EQ(run.rack[2].second, (Cell{3, 5, 2}));
    // Escape out, the stored box, escape back, the second box.
    EXPECT_EQ(run.reported, (std::vector<Cell>{{3, 1, 1}, {3, 5, 2}, {1, 5, 2}, {2, 3, 1}}));
    EXPECT_EQ(run.nMaxEscapeOut, 1); // the lifting fork took the pallet out
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunTwoCarriageModel(second, 600).trace, run.trace);
}

// Boxes arriving at the crane's own input section are stored by the section's requests alone
// (they name the job mode): every box reaches a free cell that is no escape cell and is reported
// once.
TEST(TwoCarriageCraneModel, TheInputSectionsOwnRequestsStoreEveryBox)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTwoCarriageCraneSectionModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const STwoCarriageRun run = RunTwoCarriageModel(first, 400);
    ASSERT_EQ(run.rack.size(), 3u);
    // The deep bank first, past the two escape cells of level 1, in the order of arrival.
    const std::vector<Cell> cells{{3, 3, 1}, {3, 4, 1}, {3, 5, 1}};
    for (std::size_t i = 0; i < run.rack.size(); ++i)
        EXPECT_EQ(run.rack[i].second, cells[i]);
    EXPECT_EQ(run.reported, cells);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunTwoCarriageModel(second, 400).trace, run.trace);
}
