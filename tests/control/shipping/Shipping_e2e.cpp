// The shipping model run headless: the crane ships its six pallets at the generation file's
// times through its output section to the sink, and the shooter sends every carton to its
// chute's sink once its sorter orders are handed over. A reloaded copy runs alike.
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SRun
{
    std::map<std::string, int> sunk; // sink name -> loads absorbed
    std::vector<std::string> trace;
};

SRun RunModel(CQoremuDoc& doc, const std::string& strFolder)
{
    SRun run;
    CGLShooter* pShooter = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLShooter*>(p))
            pShooter = pFound;
    EXPECT_NE(pShooter, nullptr);
    if (pShooter == nullptr)
        return run;
    StartFixedStepRun(doc, 0.5, 0.1);
    // The scheduler's part: the sorter orders go to the shooter once the run has begun.
    auto pOrders = std::make_unique<COrderFileDB>();
    EXPECT_TRUE(pOrders->ReadOrderFile(strFolder + "/ShooterOrders.xml"));
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    EXPECT_EQ(pShooter->GetBatchNo(strFolder + "/ShooterOrders.xml"), -1);
    for (int i = 0; i < 3600; ++i) // 30 simulated minutes
    {
        doc.SimulationStep();
        if (i % 300 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            run.sunk[pSink->GetName()] = pSink->GetAcceptedCount();
    return run;
}
} // namespace

TEST(ShippingModel, BothLinesDeliverEveryLoadToItsSink)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("shippingmodel");
    CQoremuDoc built;
    BuildShippingModel(built, strFolder);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SRun run = RunModel(first, strFolder);
    // Crane line sink, the two chute sinks, the sink past both decision points.
    std::vector<int> counts;
    for (const auto& [strName, n] : run.sunk)
        counts.push_back(n);
    EXPECT_EQ(counts, (std::vector<int>{6, 10, 7, 0})) << ::testing::PrintToString(run.sunk);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunModel(second, strFolder).trace, run.trace);
    std::filesystem::remove_all(strFolder);
}

TEST(ShippingModel, APendingStockCheckKeepsItsOrdersThroughTheModelFile)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("shippingcheck");
    CQoremuDoc doc;
    BuildShippingModel(doc, strFolder);
    CGLShippingController* pController = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLShippingController*>(p); pFound && !pController)
            pController = pFound;
    ASSERT_NE(pController, nullptr);
    const std::string strName = pController->GetName();
    StartFixedStepRun(doc, 0.5, 0.1);
    // Two stock orders of one route and destination, of a product nobody holds: one stock
    // check that waits.
    const std::string strPath = strFolder + "/StockOrders.xml";
    std::ofstream(strPath)
        << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
           "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/><Device-OutOrderSection>"
           "<OrderInfo OrderMasterDevice=\"M\" OrderSubDevice=\""
        << strName
        << "\" OrderKubun=\"02\"/><OrderList ID=\"L1\" Group=\"G\">"
           "<Order ProductID=\"NONE\" Quantity=\"5\" Route=\"R\" Destination=\"D\"/>"
           "<Order ProductID=\"NONE2\" Quantity=\"1\" Route=\"R\" Destination=\"D\"/>"
           "</OrderList></Device-OutOrderSection></VemtoMind-DataFile>";
    auto pOrders = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pOrders->ReadOrderFile(strPath));
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
    pController->SetPolling(0);
    ASSERT_EQ(pController->GetBatchNo("F"), 1);
    for (int i = 0; i < 4; ++i)
        doc.SimulationStep();
    const auto* pQueue = pController->FindQueue(strName);
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    ASSERT_EQ(pQueue->front()->GetCommand(), "CHECK_ZAIKO");

    // Saved while the check waits, read back and run on: the check keeps its two orders, which
    // are the read order file's own, and goes on waiting.
    const std::vector<std::uint8_t> bytes = WriteModelBytes(doc);
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, bytes, &strError)) << strError;
    auto* pRead = dynamic_cast<CGLShippingController*>(copy.FindElementByName(strName));
    ASSERT_NE(pRead, nullptr);
    const CObList* pFileOrders =
        copy.GetRecord().m_pOrderFileDB != nullptr
            ? static_cast<COrderFileDB*>(copy.GetRecord().m_pOrderFileDB.get())
                  ->FindOrderList("F", "L1")
            : nullptr;
    ASSERT_NE(pFileOrders, nullptr);
    ASSERT_EQ(pFileOrders->GetCount(), 2u);
    const auto CheckOrders = [&]() -> const CObList*
    {
        const auto* pList = pRead->FindQueue(strName);
        if (pList == nullptr || pList->size() != 1u)
            return nullptr;
        return dynamic_cast<const CObList*>(pList->front()->LookupAttachedObject("OrderList"));
    };
    const CObList* pChecked = CheckOrders();
    ASSERT_NE(pChecked, nullptr);
    ASSERT_EQ(pChecked->GetCount(), 2u);
    EXPECT_EQ(pChecked->GetAt(0), pFileOrders->GetAt(0));
    EXPECT_EQ(pChecked->GetAt(1), pFileOrders->GetAt(1));
    copy.StartSimulation();
    for (int i = 0; i < 20; ++i)
        copy.SimulationStep();
    ASSERT_NE(CheckOrders(), nullptr) << "the check still waits";
    copy.StopSimulation(1, 0);
    copy.CloseDocument();
    std::filesystem::remove_all(strFolder);
}
