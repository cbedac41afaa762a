// The shipping model run headless: the crane ships its six pallets at the generation file's
// times through its output section to the sink, and the shooter sends every carton to its
// chute's sink once its sorter orders are handed over. A reloaded copy runs alike.
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "data/DataRecords.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

void RegisterAllClasses();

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
