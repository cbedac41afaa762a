// The customer's batch-picking line built with the model builder, written, read back and run
// headless.
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShippingController2.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "control/controllers/TobrelFamily.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelStock.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
namespace fs = std::filesystem;

fs::path g_folder;

void Build(CQoremuDoc& doc)
{
    BuildTobrelLineModel(doc, g_folder.string());
}

void Write(const std::string& strName, const std::string& strText)
{
    std::ofstream(g_folder / strName, std::ios::binary) << strText;
}

struct SRun
{
    std::vector<std::string> starts; // "area:batch" as each batch becomes active
    std::vector<std::string> chute;  // the chute controller's batch as each area-1 batch starts
    int nCagesReported = 0;          // cages the chute's station reported finished
    int nSunk = 0;
    int nGrey = 0;
};

SRun RunFor(CQoremuDoc& doc, int nSteps)
{
    SRun run;
    CElementList list;
    doc.GetElementsOfClass(list, RUNTIME_CLASS(CTobrelBatchController));
    std::vector<CTobrelBatchController*> areas;
    for (CGLElement* p : list)
        areas.push_back(static_cast<CTobrelBatchController*>(p));
    EXPECT_EQ(areas.size(), 2u);
    CElementList sinks;
    doc.GetElementsOfClass(sinks, RUNTIME_CLASS(CGLPartSink));
    EXPECT_EQ(sinks.size(), 1u);
    CElementList chutes, cages;
    doc.GetElementsOfClass(chutes, RUNTIME_CLASS(CGLShootShiwake));
    doc.GetElementsOfClass(cages, RUNTIME_CLASS(CGLCageStation));
    EXPECT_EQ(chutes.size(), 1u);
    EXPECT_EQ(cages.size(), 1u);
    if (areas.size() != 2 || sinks.size() != 1 || chutes.size() != 1 || cages.size() != 1)
        return run;
    auto* pChute = static_cast<CGLShootShiwake*>(chutes[0]);
    auto* pCage = static_cast<CGLCageStation*>(cages[0]);
    std::vector<std::string> active(areas.size());
    PrepareRun(doc, 1.0, 0.5);
    for (int i = 0; i < nSteps; ++i)
    {
        doc.SimulationStep();
        for (std::size_t a = 0; a < areas.size(); ++a)
        {
            CTobrelBatchController* p = areas[a];
            if (p->GetActiveBatch() != active[a] && !p->GetActiveBatch().empty())
            {
                run.starts.push_back(std::to_string(p->GetArea()) + ":" + p->GetActiveBatch());
                if (p->GetArea() == 1)
                    run.chute.push_back(pChute->GetCurrentBatch());
            }
            active[a] = p->GetActiveBatch();
            // The area's devices take 3 s for a batch. Area 1 hears it from its chute: the
            // chute's cage station ends the batch's cage, which reports it to the chute.
            if (p->GetState() != 3 || p->GetElapsed() < 0.0f || i % 3 != 2)
                continue;
            if (p->GetArea() != 1)
                p->SetDone(1);
            else if (pCage->GetSortingStation() == pChute)
            {
                auto* pMessage = new CMessage;
                pMessage->SetCommand("FINISH_BATCH");
                pMessage->SetIntParam("COUNT", 0);
                pCage->ReceiveTransportInstruction(pMessage);
                ++run.nCagesReported;
            }
        }
    }
    for (CTobrelBatchController* p : areas)
        run.nGrey += p->GetState() == 4 && p->m_fColor1R == 0.25f ? 1 : 0;
    run.nSunk = static_cast<CGLPartSink*>(sinks[0])->GetAcceptedCount();
    return run;
}
} // namespace

TEST(TobrelLineRun, AreasRunTheScheduleInOrderAndTheModelWritesBackUnchanged)
{
    g_folder = fs::temp_directory_path() / "qoremu_tobrel_line";
    fs::create_directories(g_folder);
    // The master and the areas find every file of the list in the list's folder.
    Write("list.txt",
          "// schedule, plans, quantities, routes\nsched.txt;\np2\np3\np4\nq.txt\nr.txt\n");
    Write("sched.txt", "001\t0:00:02\n002\t0:00:10\n003\t0:00:20\n");
    Write("held.txt", "");
    Write("data.txt", "");
    Write("q.txt", "6\t1\t1\t1\n");
    Write("r.txt", "");
    for (const char* pszPlan : {"p2", "p3", "p4"}) // the chute's plans: nothing planned
        Write(pszPlan, "");
    CTobrelController::ResetSharedSettings();

    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        Build(built);
        bytes = MakeModelBytes(built);
    }
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    // Every class of the family is in the model, and it writes back byte for byte.
    for (const char* pszClass : {"CTobrelBatchController",
                                 "CGLShippingController2",
                                 "CGLShootShiwake",
                                 "CGLCageStation",
                                 "CTobrelAutoWHController",
                                 "CTobrelControllerBase",
                                 "CTobrelFactoryController",
                                 "CTobrelFloorController",
                                 "CTobrelHiraokiController",
                                 "CTobrelPickingController",
                                 "CTobrelPickingController2",
                                 "CTobrelStockController",
                                 "CTobrelTrackController",
                                 "CTobrelTrackController2",
                                 "CTobrelMan",
                                 "CTobrelDummy",
                                 "CTobrelStock",
                                 "CTobrelMovableStock",
                                 "CTobrelPallet",
                                 "CTobrelPartSource"})
    {
        SCOPED_TRACE(pszClass);
        CElementList list;
        doc.GetElementsOfClass(list, CRuntimeRegistry::Global().Find(pszClass));
        EXPECT_FALSE(list.empty());
    }
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    // The built sorting station was saved with the element's own second colour and cycle time
    // under its own colour and size, none of its family's.
    CElementList stations;
    doc.GetElementsOfClass(stations, RUNTIME_CLASS(CGLShootShiwake));
    ASSERT_EQ(stations.size(), 1u);
    const CGLElement& station = *stations[0];
    EXPECT_EQ((std::vector<float>{station.m_fColor1R, station.m_fColor1G, station.m_fColor1B,
                                  station.m_fColor2R, station.m_fColor2G, station.m_fColor2B,
                                  station.m_fLength, station.m_fWidth, station.m_fHeight,
                                  station.m_fCycleTime}),
              (std::vector<float>{0.6f, 0.8f, 0.2f, 1.0f, 1.0f, 1.0f, 0.4f, 0.4f, 0.2f, 0.0f}));
    // The three-sided double-sided row read back: a two-sided stock at 0 and a one-sided one
    // two side depths (1.1 each) further on, both laid out by the row.
    CElementList rows;
    doc.GetElementsOfClass(rows, RUNTIME_CLASS(CTobrelMovableStock));
    ASSERT_EQ(rows.size(), 1u);
    auto* pRow = static_cast<CTobrelMovableStock*>(rows[0]);
    EXPECT_EQ(pRow->GetChildCount(), 2);
    EXPECT_EQ(pRow->GetState(), 3);
    EXPECT_FLOAT_EQ(pRow->GetSpan(), 3 * 1.1f + 2.5f);
    const std::vector<CTobrelStock*> children = pRow->Children();
    ASSERT_EQ(children.size(), 2u);
    for (const auto& [i, fSides, fX] : {std::tuple{0, 2.0f, 0.0f}, std::tuple{1, 1.0f, 2.2f}})
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(children[i]->GetSideCount(), fSides);
        EXPECT_FLOAT_EQ(children[i]->GetLocalX(), fX);
        EXPECT_EQ(children[i]->GetLayoutObject(), pRow->GetLayoutObject());
        EXPECT_EQ(pRow->GetChildOffset(children[i]), i == 0 ? 0 : 2);
    }
    CElementList pallets;
    doc.GetElementsOfClass(pallets, RUNTIME_CLASS(CTobrelPallet));
    ASSERT_EQ(pallets.size(), 1u);
    EXPECT_EQ(static_cast<CTobrelPallet*>(pallets[0])->GetItemCount(), 2);

    const SRun run = RunFor(doc, 120);
    // Both areas run the schedule's batches, each in the order of the schedule.
    std::vector<std::string> area1, area2;
    for (const std::string& str : run.starts)
        (str[0] == '1' ? area1 : area2).push_back(str.substr(2));
    EXPECT_EQ(area1, (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_EQ(area2, (std::vector<std::string>{"001", "002", "003"}));
    // The chute followed area 1's batches and its station's reports ended them.
    EXPECT_EQ(run.chute, (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_GE(run.nCagesReported, 3);
    EXPECT_EQ(run.nGrey, 2); // the last report finished them all
    EXPECT_GT(run.nSunk, 10);
    CElementList shipping;
    doc.GetElementsOfClass(shipping, RUNTIME_CLASS(CGLShippingController2));
    ASSERT_EQ(shipping.size(), 1u);
    auto* pShipping = static_cast<CGLShippingController2*>(shipping[0]);
    EXPECT_EQ(pShipping->GetActiveBatch(), "003");
    EXPECT_EQ(pShipping->GetQuantity(1, 1, 1), 6);
    // Each area's picking controller was told the last batch as its batch text.
    CElementList picking;
    doc.GetElementsOfClass(picking, CRuntimeRegistry::Global().Find("CTobrelPickingController2"));
    ASSERT_EQ(picking.size(), 2u);
    for (CGLElement* p : picking)
        EXPECT_EQ(p->GetLoadInfo4(), "003") << p->GetName();

    // A reloaded copy runs the same way, and so does the line reset after its run: the chute
    // awaits no cage of the last run.
    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, bytes, &strError)) << strError;
    EXPECT_EQ(RunFor(again, 120).starts, run.starts);
    doc.OnSimulationReset();
    const SRun second = RunFor(doc, 120);
    EXPECT_EQ(second.starts, run.starts);
    EXPECT_EQ(second.chute, run.chute);
    EXPECT_EQ(second.nGrey, 2);
    CTobrelController::ResetSharedSettings();
    fs::remove_all(g_folder);
}

// The user opens the line and resets it before any run: its chute sorting controller is told to
// finish its batch by force, as at every later reset, though no run has linked it yet.
TEST(TobrelLineRun, AResetOfALineJustOpenedTellsItsChuteToFinishByForce)
{
    g_folder = fs::temp_directory_path() / "qoremu_tobrel_line_reset";
    fs::create_directories(g_folder);
    CTobrelController::ResetSharedSettings();
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        Build(built);
        bytes = MakeModelBytes(built);
    }
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CElementList chutes;
    doc.GetElementsOfClass(chutes, RUNTIME_CLASS(CGLShootShiwake));
    ASSERT_EQ(chutes.size(), 1u);
    auto* pChute = static_cast<CGLShootShiwake*>(chutes[0]);
    ASSERT_EQ(pChute->GetQueuedCount(), 0u);
    doc.OnSimulationReset();
    EXPECT_EQ(pChute->GetQueuedCount(), 1u);
    CTobrelController::ResetSharedSettings();
    fs::remove_all(g_folder);
}
