// The shuttle storage system run headless: every box made goes through the input section, the
// lift, a level's transfer car and shuttle into a cell; the rack's planned retrievals bring
// them to the output sections and on to the sinks. The model reads back and writes
// byte-identical; a reloaded copy runs alike.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLWemb.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SShuttleRun
{
    int nMostStored = 0;
    int nSunk = 0;
    std::vector<std::string> trace;
};

CGLWemb* FindShuttleRack(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pRack = dynamic_cast<CGLWemb*>(p))
            return pRack;
    return nullptr;
}

int CountReservedCells(const CGLWemb& rack)
{
    int n = 0;
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nLevel = 1; nLevel <= rack.GetLevelCount(); ++nLevel)
            for (int nBay = 1; nBay <= rack.GetBayCount(); ++nBay)
                if (rack.GetCellFlags(nBank, nBay, nLevel) &
                    (CRANE_CELL_STORING_RESERVED | CRANE_CELL_RETRIEVAL_RESERVED))
                    ++n;
    return n;
}

SShuttleRun RunShuttleModel(CQoremuDoc& doc, int nSeconds)
{
    SShuttleRun run;
    CGLWemb* pRack = FindShuttleRack(doc);
    EXPECT_NE(pRack, nullptr);
    if (pRack == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    // The planners draw from the shared generator: both runs start from one seed.
    qrand::Seed(1);
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        run.nMostStored =
            std::max(run.nMostStored, pRack->CountRackPallets(1) + pRack->CountRackPallets(2));
        if (i % 100 == 0)
        {
            AppendLoadTrace(doc, i, run.trace);
            for (CGLElement* p : pRack->GetAttachedCars())
                run.trace.push_back(p->m_strName + "," + std::to_string(p->GetWorkCount()) + "," +
                                    std::to_string(p->GetLocalX()));
        }
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            run.nSunk += pSink->GetAcceptedCount();
    EXPECT_EQ(pRack->CountRackPallets(1) + pRack->CountRackPallets(2), 0);
    EXPECT_EQ(CountReservedCells(*pRack), 0);
    for (CGLElement* p : pRack->GetAttachedCars())
        EXPECT_EQ(p->GetWorkCount(), 0) << p->m_strName;
    return run;
}
} // namespace

TEST(ShuttleStorageModel, EveryBoxIsStoredAndRetrievedToTheSinks)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 1, 2, 10);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SShuttleRun run = RunShuttleModel(first, 400);
    EXPECT_EQ(run.nMostStored, 10);
    EXPECT_EQ(run.nSunk, 10);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunShuttleModel(second, 400).trace, run.trace);
}

TEST(ShuttleStorageModel, BothBanksOfTenLevelsPassEveryBoxThrough)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 2, 10, 20);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    const SShuttleRun run = RunShuttleModel(doc, 900);
    EXPECT_EQ(run.nMostStored, 40);
    EXPECT_EQ(run.nSunk, 40);
}

// A run reset while batches are under way: the lift, which has no home section, waits empty at
// half its length up its shaft with its arm in, until its input section calls it, and starts its
// level search at level 1 again, every transfer car stands empty at the lift end of its level
// with room for the next batch, and the next run passes every box through again.
TEST(ShuttleStorageModel, ARunResetMidwayStartsTheLiftAndCarsAfresh)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 1, 3, 10);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    CGLWemb* pRack = FindShuttleRack(doc);
    ASSERT_NE(pRack, nullptr);
    CGLWembReserver* pLift = pRack->GetBankLift(1);
    ASSERT_NE(pLift, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    // Run until the second batch is on its way up (the first went to level 1).
    bool bSecondUnderWay = false;
    for (int i = 0; i < 4000 && !bSecondUnderWay; ++i)
    {
        doc.SimulationStep();
        bSecondUnderWay = pLift->GetNextLevel() == 3 && !pLift->GetLoadsOnCar().empty();
    }
    ASSERT_TRUE(bSecondUnderWay);
    doc.OnSimulationStartStop(); // stop
    doc.OnSimulationReset();

    EXPECT_EQ(pLift->GetNextLevel(), 1);
    EXPECT_EQ(pLift->GetBatchSize(), 5); // kept from the last instruction
    EXPECT_EQ(pLift->GetArmState(), CGLWembReserver::ARM_IDLE);
    EXPECT_FLOAT_EQ(pLift->GetArmPosition(), 0.0f);
    EXPECT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_IDLE);
    EXPECT_TRUE(pLift->GetLoadsOnCar().empty());
    CGLElement* pInput = pLift->GetInputSection();
    ASSERT_NE(pInput, nullptr);
    EXPECT_NEAR(pLift->GetCarPosition(), pLift->GetTraverserLength() / 2.0f, 1e-5f);
    EXPECT_EQ(pLift->GetDestination(), "");
    EXPECT_EQ(pInput->GetWorkCount(), 0);
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
    {
        SCOPED_TRACE(nLevel);
        CGLWembReserverOutput* pCar = pRack->FindTransferCar(1, nLevel);
        ASSERT_NE(pCar, nullptr);
        EXPECT_TRUE(pCar->GetLoadsOnCar().empty());
        EXPECT_NEAR(pCar->GetCarPosition(), pCar->GetTraverserLength() / 2.0f, 1e-5f);
        pCar->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pCar->GetTraverserState(), CGLWembReserverOutput::STATE_IDLE);
        EXPECT_GT(pCar->GetFreeRoom(nullptr, nullptr), 0.0f);
    }
    const SShuttleRun run = RunShuttleModel(doc, 400);
    EXPECT_EQ(run.nMostStored, 10);
    EXPECT_EQ(run.nSunk, 10);
}

// The lift hands its batch to a level's transfer car in the order it holds it: the loads lie on
// the car's carriage, one lift slot pitch apart, the batch centred on the carriage.
TEST(ShuttleStorageModel, ABatchHandedToATransferCarLiesOnItsCarriage)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 1, 3, 10);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    CGLWemb* pRack = FindShuttleRack(doc);
    ASSERT_NE(pRack, nullptr);
    CGLWembReserverOutput* pCar = pRack->FindTransferCar(1, 1);
    ASSERT_NE(pCar, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 4000 && pCar->GetLoadsOnCar().size() < 5u; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pCar->GetLoadsOnCar().size(), 5u);

    // A lift of 2.68 m holds five slots 0.528 m apart, the first 1.056 m ahead of its middle;
    // on the 2.88 m carriage that first load lies 1.44 - 1.056 m from its start.
    const CElementList& loads = pCar->GetLoadsOnCar();
    for (std::size_t a = 0; a < loads.size(); ++a)
    {
        SCOPED_TRACE(a);
        const CGLElement* pLoad = loads[a];
        EXPECT_NEAR(pLoad->GetLocalX(), 0.384f + 0.528f * static_cast<float>(a), 1e-4f);
        EXPECT_GE(pLoad->GetLocalX() - pLoad->m_fLength / 2.0f, 0.0f);
        EXPECT_LE(pLoad->GetLocalX() + pLoad->m_fLength / 2.0f, pCar->GetTraverserLength());
    }
}

// The rack plans a retrieval every 50 s of the run. Saved before its first plan and between two
// plans, and opened again, the model plans when the unsaved one does: the boxes leave the rack
// and reach the sinks at the same steps, the first a few seconds after the plan of 100 s.
TEST(ShuttleStorageModel, ASavedCopyPlansItsRetrievalsWhenTheUnsavedModelDoes)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildShuttleStorageModel(built, 1, 2, 10);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    const auto stored = [](CQoremuDoc& d)
    {
        CGLWemb* pRack = FindShuttleRack(d);
        return pRack->CountRackPallets(1) + pRack->CountRackPallets(2);
    };
    const auto sunk = [](CQoremuDoc& d)
    {
        int n = 0;
        for (CGLElement* p : d.GetElements())
            if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
                n += pSink->GetAcceptedCount();
        return n;
    };
    for (const int nSaveAt : {210, 729}) // sub-steps of 0.1 s: before and after the plan of 50 s
    {
        SCOPED_TRACE(nSaveAt);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, bytes));
        ASSERT_NE(FindShuttleRack(doc), nullptr);
        StartFixedStepRun(doc, 0.1, 0.1);
        int i = 0;
        for (; i < nSaveAt; ++i)
        {
            qrand::Seed(static_cast<unsigned>(i + 1)); // the planners draw alike in both runs
            doc.SimulationStep();
        }
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
        ASSERT_NE(FindShuttleRack(copy), nullptr);
        StartFixedStepRun(copy, 0.1, 0.1);
        std::vector<std::string> trace, copied;
        int nMost = 0, nFirstOut = -1; // the sub-step at which the rack first held fewer boxes
        for (; i < 4000; ++i)          // 400 s: every box stored and retrieved
        {
            for (CQoremuDoc* pDoc : {&doc, &copy})
            {
                qrand::Seed(static_cast<unsigned>(i + 1));
                pDoc->SimulationStep();
            }
            AppendLoadTrace(doc, i, trace);
            AppendLoadTrace(copy, i, copied);
            ASSERT_EQ(stored(copy), stored(doc)) << "sub-step " << i;
            ASSERT_EQ(sunk(copy), sunk(doc)) << "sub-step " << i;
            nMost = std::max(nMost, stored(copy));
            if (nFirstOut < 0 && stored(copy) < nMost)
                nFirstOut = i;
        }
        EXPECT_EQ(copied, trace);
        EXPECT_EQ(sunk(copy), 10);
        EXPECT_GT(nFirstOut, 1000);
        EXPECT_LT(nFirstOut, 1100);
    }
}
