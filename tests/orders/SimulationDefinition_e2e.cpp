// A built model reads a simulation definition naming a product master, an initialize file and an
// arrival file, runs with the definition's step and start, and writes back with its databases
// byte for byte.
#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Notes each target in call order and does nothing else, so the test sees which order files are
// handed out without any order being started.
class CRecordingScheduler : public CGLOrderScheduler
{
public:
    void AddOrder(const CDateTime& /*start*/, bool /*bNow*/, const std::string& /*strPath*/,
                  const std::string& strTarget, const std::string& /*strOrderId*/) override
    {
        m_aTargets.push_back(strTarget);
    }
    std::vector<std::string> m_aTargets;
};

// Notes the list IDs in place of the base class's handling, so no stock is set up from the
// section.
class CRecordingStockManager : public CGLStockPalletManager
{
public:
    void ApplyInitializeSection(const COrderSection& section, CProgressWindow*) override
    {
        m_aLists.insert(m_aLists.end(), section.m_ListIDs.begin(), section.m_ListIDs.end());
    }
    std::vector<std::string> m_aLists;
};

template <class T> T* AddNamed(CQoremuDoc& doc, const char* pszName)
{
    T* p = new T;
    p->m_strName = pszName;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}
} // namespace

TEST(SimulationDefinitionRun, BuiltModelLoadsItsDataRunsAndWritesBackWhole)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildRackLineModel(doc);
    // Both devices must be in the document before the definition is read, because order sections
    // are handed to the device whose name they give as master.
    auto* pScheduler = AddNamed<CRecordingScheduler>(doc, "SCHED");
    auto* pManager = AddNamed<CRecordingStockManager>(doc, "STOCKMGR");

    ASSERT_TRUE(doc.ReadSimulationDefinition(TestDataDir() + "/definition/run_definition.xml"));
    const auto* pProducts =
        dynamic_cast<const CProductMasterDB*>(doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pProducts, nullptr);
    EXPECT_EQ(pProducts->m_Products.GetCount(), 2u);
    // The lists come from the initialize file and arrive in file order.
    EXPECT_EQ(pManager->m_aLists, (std::vector<std::string>{"A-1-1-1", "A-1-2-1"}));
    // The arrival file's sections are offered kind by kind, so this order is part of what is
    // checked.
    EXPECT_EQ(pScheduler->m_aTargets, (std::vector<std::string>{"in", "option", "arrival", "quv"}));
    EXPECT_EQ(doc.GetModelName(), "Planner");
    EXPECT_EQ(doc.GetModelCode(), "WH-7");

    // The run starts at the definition's time and takes its step.
    EXPECT_TRUE(doc.IsFixedStepMode());
    EXPECT_DOUBLE_EQ(doc.GetFixedStep(), 0.5);
    EXPECT_EQ(doc.GetSimulationTime(), CDateTime(2026, 12, 14, 8, 0, 0));
    doc.SetEndTime(0);
    doc.SetMaxSubStep(0.1);
    doc.StartSimulation();
    // 20 steps of 0.5 seconds move the clock from 08:00:00 to 08:00:10.
    for (int i = 0; i < 20; ++i)
        doc.SimulationStep();
    EXPECT_EQ(doc.GetSimulationTime().Format("%H:%M:%S"), "08:00:10");
    doc.StopSimulation(1, 0);

    // The test's recording devices are not model classes: the model is written without them.
    doc.RemoveElement(pScheduler, 1);
    // Neither pointer is used after its removal; what they recorded was checked above.
    doc.RemoveElement(pManager, 1);
    // These bytes are the reference: the model is read from them into an empty document and
    // written again.
    const std::vector<std::uint8_t> bytes = MakeModelBytes(doc);
    CQoremuDoc back;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(back, bytes, &strError)) << strError;
    // Comparing the whole output also covers fields that have no check of their own; a value lost
    // or changed in reading would show up here.
    EXPECT_EQ(WriteModelBytes(back), bytes);
    const auto* pOrders = dynamic_cast<const COrderFileDB*>(back.GetRecord().m_pOrderFileDB.get());
    ASSERT_NE(pOrders, nullptr);
    // The order files are looked up by the IDs given inside them, which shows that the database
    // can still be searched after reading, not just copied.
    EXPECT_NE(pOrders->FindOrderInfoByID("INIT"), nullptr);
    EXPECT_NE(pOrders->FindOrderInfoByID("ARR"), nullptr);
    const auto* pBackProducts =
        dynamic_cast<const CProductMasterDB*>(back.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pBackProducts, nullptr);
    EXPECT_TRUE(pBackProducts->Contains("Crate"));
}
