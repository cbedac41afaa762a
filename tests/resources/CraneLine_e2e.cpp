// The stacker crane line run headless: each box reaching the input section queues a storing
// job, the crane fetches the box there through its fork cycle and stores it in the cell its
// storing rule chooses; a subscriber hears of every stored box. A reloaded copy runs alike.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/StoringWatcher.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Cells = std::vector<std::tuple<int, int, int>>;

struct SCraneRun
{
    Cells stored;   // the rack's loads in list order
    Cells reported; // the subscriber's reports in order
    int nSteps = 0; // sub-steps until the crane was idle after the last box
    std::vector<std::string> trace;
};

SCraneRun RunCraneModel(CQoremuDoc& doc, int nSeconds)
{
    SCraneRun run;
    CGLCrane* pCrane = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLCrane*>(p))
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
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    for (const CGLElement* p : pCrane->m_WorkList)
        run.stored.emplace_back(p->m_nBank, p->m_nBay, p->m_nLevel);
    run.reported = watcher.m_Stored;
    EXPECT_TRUE(pCrane->IsIdle());
    EXPECT_FALSE(pCrane->HasQueuedJobs());
    EXPECT_EQ(pCrane->GetPlatformLoad(), nullptr);
    pCrane->AddNeighbour("WATCH", nullptr);
    return run;
}

// The first n cells storing rule 0 gives on an empty crane of the same size.
Cells RuleOrder(int n)
{
    CGLCrane crane;
    CGLElement marker;
    Cells cells;
    for (int i = 0; i < n; ++i)
    {
        int b = 0, y = 0, l = 0;
        if (!crane.FindFreeCell(&b, &y, &l))
            break;
        crane.SetCell(b, y, l, &marker);
        cells.emplace_back(b, y, l);
    }
    for (const auto& [b, y, l] : cells)
        crane.ClearCell(b, y, l);
    return cells;
}
} // namespace

TEST(CraneLineModel, EveryBoxIsStoredInRuleOrderAndReported)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCraneLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes); // reads back byte-identical
    // A box every 60 s for 20 minutes, and time for the last one to be stored: the input
    // section hands it over 2 s after the crane stands ready, and the crane is back idle at
    // 1261 s, before it fetches the box made at 1260 s.
    const SCraneRun run = RunCraneModel(first, 1262);
    ASSERT_EQ(run.stored.size(), 20u); // every box made (from 60 s on) is in the rack
    EXPECT_EQ(run.stored, RuleOrder(static_cast<int>(run.stored.size())));
    EXPECT_EQ(run.reported, run.stored); // one report per stored box, filled from it
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunCraneModel(second, 1262).trace, run.trace);
}
