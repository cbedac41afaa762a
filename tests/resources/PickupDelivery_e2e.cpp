// The pick-up and delivery line built with the model builder, written, read back and run
// headless: every box that reaches conveyor A is fetched by one of the job manager's two workers
// and delivered to conveyor B, which takes it on to the sink.
#include "control/jobs/GLJobManager.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Runs two models of job-managed workers in fixed steps and judges them by the worklists seen
// after each step. Each model is first turned into bytes, and the copy read back is the one that
// runs, so the run also depends on what reading restores. The first test compares the names seen
// at A, on the workers and on B; the second asks a stock for cartons and compares the units on the
// outgoing conveyor with a fixed table. Loads are noted while stepping, since the conveyors are
// empty by the end.
TEST(PickupDeliveryLine, EveryBoxIsCarriedFromAToBAndReachesTheSink)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildPickupDeliveryModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_1"));
    CGLElement* pFrom = doc.FindElementByName("CONVEYOR_A");
    CGLElement* pTo = doc.FindElementByName("CONVEYOR_B");
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pFrom, nullptr);
    ASSERT_NE(pTo, nullptr);
    CGLElement* pSource = nullptr;
    CGLElement* pSink = nullptr;
    std::vector<CGLInstructionListMan*> workers;
    for (CGLElement* p : doc.GetElements())
    {
        // A match of rfind at position 0 means the name starts with the prefix, whatever number
        // follows it. Were there several matches, the last would win.
        if (p->GetName().rfind("PART_SOURCE_", 0) == 0)
            pSource = p;
        if (p->GetName().rfind("PART_SINK_", 0) == 0)
            pSink = p;
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
            workers.push_back(pWorker);
    }
    ASSERT_NE(pSource, nullptr);
    ASSERT_NE(pSink, nullptr);
    ASSERT_EQ(workers.size(), 2u);

    doc.SetEndTime(900);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    doc.StartSimulation();
    // Every load seen carried by a worker, and every load seen on B.
    std::set<std::string> carried, onB, made; // by name: sunk loads are deleted
    std::set<CGLInstructionListMan*> carriers;
    // Called after each step, and the sets take a name once however many steps a box stays. A box
    // that came and went within a single step would be missed.
    auto watch = [&]
    {
        for (CGLInstructionListMan* w : workers)
            for (CGLElement* pLoad : w->GetWorkList())
            {
                carried.insert(pLoad->GetName());
                carriers.insert(w);
            }
        for (CGLElement* pLoad : pTo->GetWorkList())
            onB.insert(pLoad->GetName());
        for (CGLElement* pLoad : pFrom->GetWorkList())
            made.insert(pLoad->GetName());
    };
    for (int i = 0; i < 400; ++i) // 40 s of boxes
    {
        doc.SimulationStep();
        watch();
    }
    // With the source's power at 0 while the run goes on for 1200 steps of 0.1 s, the line can run
    // empty, which the checks of empty worklists below need.
    pSource->SetPowerValue(0);
    for (int i = 0; i < 1200; ++i) // time to carry every box
    {
        doc.SimulationStep();
        watch();
    }
    doc.StopSimulation(1, 0);

    EXPECT_GE(made.size(), 8u);
    // Equal sets fail both ways: on a box left behind at A, and on one carried that was never seen
    // there.
    EXPECT_EQ(carried, made) << "every box on A was carried by a worker";
    EXPECT_EQ(onB, made) << "and delivered to B";
    EXPECT_TRUE(pFrom->GetWorkList().empty());
    EXPECT_TRUE(pTo->GetWorkList().empty()) << "B passed everything to the sink";
    EXPECT_EQ(carriers.size(), 2u) << "both workers carried";
    for (CGLInstructionListMan* w : workers)
    {
        EXPECT_TRUE(w->GetWorkList().empty());
        EXPECT_EQ(w->GetHeldLoad(), nullptr);
    }
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_TRUE(pManager->GetBusyWorkers().empty());
}

TEST(PickupDeliveryLine, CartonsDeliveredInUnitsReachTheSinkAsSplitUnits)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildLooseDeliveryModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_LOOSE"));
    CGLElement* pOut = doc.FindElementByName("CONVEYOR_OUT");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pOut, nullptr);
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pIsSink = dynamic_cast<CGLPartSink*>(p))
            pSink = pIsSink;
    ASSERT_NE(pSink, nullptr);

    doc.SetEndTime(3000);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    // The manager gathers its worker as a reset would; a reset of the whole model would empty
    // the stock's cells.
    pManager->ResetForRun();
    doc.StartSimulation();
    // Three requests, for bay/level 1/1, 2/1 and 1/2; the cartons expected from them are C11, C21
    // and C12.
    for (const auto& [nBay, nLevel] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}})
        pStock->RequestRetrievalJob(nullptr, 1, nBay, nLevel, {}, {}, {});
    std::map<std::string, int> units; // bar code -> pieces, as seen on the conveyor
    // The count of 7 alone is not enough to stop on, as a worker may still be busy then. The limit
    // of 20000 steps, 2000 s, ends a run that stalls, and the checks below then report it.
    for (int i = 0;
         i < 20000 && (pSink->GetAcceptedCount() < 7 || !pManager->GetBusyWorkers().empty() ||
                       !pOut->GetWorkList().empty());
         ++i)
    {
        doc.SimulationStep();
        // Keyed by bar code, a unit seen over many steps stays one entry with the pieces last
        // seen; two units sharing a code would show up only in the sink's count.
        for (CGLElement* pLoad : pOut->GetWorkList())
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                units[pCarton->GetBarCode()] = pCarton->GetQuantity();
    }
    doc.StopSimulation(1, 0);

    // C11 and C21 arrive as 4 + 4 + 2 = 10 pieces each, with _D1 to _D3 added to the code; C12
    // with its 3 pieces stays whole and keeps its plain code. That makes 3 + 3 + 1 = 7 units.
    EXPECT_EQ(units, (std::map<std::string, int>{{"C11_D1", 4},
                                                 {"C11_D2", 4},
                                                 {"C11_D3", 2},
                                                 {"C21_D1", 4},
                                                 {"C21_D2", 4},
                                                 {"C21_D3", 2},
                                                 {"C12", 3}}));
    EXPECT_EQ(pSink->GetAcceptedCount(), 7) << "the sink counts every unit";
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    for (CGLElement* p : doc.GetElements())
        if (auto* w = dynamic_cast<CGLInstructionListMan*>(p))
        {
            EXPECT_TRUE(w->GetWorkList().empty());
            EXPECT_EQ(w->GetHeldLoad(), nullptr);
        }
}
