// The task-master line built with the model builder, written, read back and run headless: the
// order scheduler releases an order file at its start time, the task master makes one job per
// order list, its worker walks each list to the list's destination conveyor, and the scheduler
// is told once that the order is done.
#include "control/GLOrderScheduler.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/OpenedModel.h"
#include "workers/GLInstructionListMan.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class COrderRunDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        if (nKind == 14 && pElement != nullptr && pElement->GetName() == "TM_1")
            ++m_nReports;
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    int m_nReports = 0;
};

// The order as the order-file reader registers it: a man-out section of kind 01 with three
// lists, each to the conveyor, of two lines each.
void RegisterOrder(CQoremuDoc& doc, const std::string& strPath)
{
    if (!doc.GetRecord().m_pOrderFileDB)
        doc.GetRecord().m_pOrderFileDB.reset(new COrderFileDB);
    auto* pDB = static_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    auto* pInfo = new COrderInfo("ORDER_1", doc.GetStartDate(), "Picking", "", "PC1");
    pInfo->m_strFilePath = strPath;
    auto* pSection = new COrderSection;
    pSection->m_strOrderKubun = "01";
    for (const char* pszKey : {"L1", "L2", "L3"})
    {
        auto* pList = new CObList;
        for (int n = 1; n <= 2; ++n)
        {
            auto* pLine = new COrderData;
            pLine->m_nLineNo = n;
            pLine->m_strProductID = std::string("P") + pszKey;
            pLine->m_strLocation = "D401-01-0" + std::to_string(n);
            pLine->m_nQuantity = n;
            pLine->SetLinks(pInfo, pSection, nullptr);
            pList->AddTail(pLine);
        }
        auto* pAttr = new COrderListAttr;
        pAttr->m_strID = pszKey;
        pAttr->m_strTo = "CV_OUT";
        pSection->AddOrderList(pszKey, pList, pAttr);
    }
    pInfo->GetSectionList(COrderInfo::ManOutOrder).AddTail(pSection);
    ASSERT_TRUE(pDB->RegisterOrderFile(pInfo));
}
} // namespace

TEST(TaskMasterLine, AScheduledOrderBecomesOneJobPerListAndIsReportedOnce)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTaskMasterLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    COrderRunDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pMaster = dynamic_cast<CGLTaskMaster*>(doc.FindElementByName("TM_1"));
    auto* pScheduler = dynamic_cast<CGLOrderScheduler*>(doc.FindElementByName("SCHED_1"));
    ASSERT_NE(pMaster, nullptr);
    ASSERT_NE(pScheduler, nullptr);

    doc.SetEndTime(600);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    // What the simulation definition does at the start: the order file and its schedule.
    RegisterOrder(doc, "orders\\o1.xml");
    pScheduler->AddOrder(doc.GetStartDate(), false, "orders\\o1.xml", "TM_1", "ORDER_1");
    doc.StartSimulation();
    int nEndReports = 0;
    std::vector<std::string> lists, destinations;
    for (int i = 0; i < 1500; ++i)
    {
        const int nBefore = pMaster->IsBatchEndReported();
        doc.SimulationStep();
        if (pMaster->IsBatchEndReported() != 0 && nBefore == 0)
            ++nEndReports;
        // The list of the job last handed out, and where it sent the worker.
        const auto& vars = pMaster->GetSystemVariables();
        const auto it = vars.find("@@CollectLabelNo");
        if (it != vars.end() && !it->second.empty() &&
            (lists.empty() || lists.back() != it->second))
        {
            lists.push_back(it->second);
            destinations.push_back(vars.at("@@Destination"));
        }
    }
    doc.StopSimulation(1, 0);

    EXPECT_EQ(lists, (std::vector<std::string>{"L1", "L2", "L3"})) << "each list once, in order";
    EXPECT_EQ(destinations, (std::vector<std::string>(3, "CV_OUT")));
    EXPECT_EQ(doc.m_nReports, 3) << "the worker came back after every list";
    EXPECT_TRUE(pMaster->GetJobQueue().empty());
    EXPECT_EQ(nEndReports, 1);
    const auto* pEntries = pScheduler->GetEntries("TM_1");
    ASSERT_NE(pEntries, nullptr);
    ASSERT_EQ(pEntries->size(), 1u);
    EXPECT_EQ(pEntries->front()->m_nNumber, 2) << "the scheduler holds the order done";
}

// Saved while the order is being worked off and opened again, the model goes on as the unsaved
// copy does: the lists not yet handed out follow with their order lines as @@PickingList, and
// the scheduler is told once that the order is done.
TEST(TaskMasterLine, AModelSavedMidOrderGoesOnAsTheUnsavedCopy)
{
    RegisterAllClasses();
    // Per list handed out, the list and its @@PickingList; then the reports and the entry state.
    std::vector<std::string> aRuns[2];
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen);
        CQoremuDoc built;
        BuildTaskMasterLineModel(built);
        COrderRunDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        doc.SetEndTime(600);
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.1);
        doc.SetMaxSubStep(0.1);
        doc.OnSimulationReset();
        RegisterOrder(doc, "orders\\o1.xml");
        auto* pScheduler = dynamic_cast<CGLOrderScheduler*>(doc.FindElementByName("SCHED_1"));
        ASSERT_NE(pScheduler, nullptr);
        pScheduler->AddOrder(doc.GetStartDate(), false, "orders\\o1.xml", "TM_1", "ORDER_1");
        doc.StartSimulation();
        std::vector<std::string>& aRun = aRuns[bReopen ? 1 : 0];
        int nEndReports = 0;
        std::string strLast;
        auto step = [&](CQoremuDoc& d)
        {
            auto* pMaster = dynamic_cast<CGLTaskMaster*>(d.FindElementByName("TM_1"));
            ASSERT_NE(pMaster, nullptr);
            const int nBefore = pMaster->IsBatchEndReported();
            d.SimulationStep();
            if (pMaster->IsBatchEndReported() != 0 && nBefore == 0)
                ++nEndReports;
            const auto& vars = pMaster->GetSystemVariables();
            const auto it = vars.find("@@CollectLabelNo");
            if (it != vars.end() && !it->second.empty() && it->second != strLast)
            {
                strLast = it->second;
                aRun.push_back(strLast + " " + pMaster->GetPickingListValue());
            }
        };
        // Up to the step that hands out the first list.
        for (int i = 0; i < 1500 && aRun.empty(); ++i)
            step(doc);
        ASSERT_EQ(aRun.size(), 1u);
        doc.StopSimulation(1, 0);

        COrderRunDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        pRun->SetFixedStepMode(true);
        pRun->SetFixedStep(0.1);
        pRun->SetMaxSubStep(0.1);
        pRun->StartSimulation();
        for (int i = 0; i < 1500; ++i)
            step(*pRun);
        pRun->StopSimulation(1, 0);
        aRun.push_back("reports " + std::to_string(nEndReports));
        const auto* pEntries = dynamic_cast<CGLOrderScheduler*>(pRun->FindElementByName("SCHED_1"))
                                   ->GetEntries("TM_1");
        ASSERT_NE(pEntries, nullptr);
        ASSERT_EQ(pEntries->size(), 1u);
        aRun.push_back("entry " + std::to_string(pEntries->front()->m_nNumber));
    }
    // Each row: the list, no From, its To, an empty column, the line's From and To (none), the
    // product, no extension, the location, the quantity, style 0 by name, then empty group,
    // two empty columns, no trace code and the sixteenth column.
    auto rows = [](const std::string& k)
    {
        std::string s = k + " ";
        for (int n = 1; n <= 2; ++n)
            s += "*" + k + "::CV_OUT::::P" + k + "::D401-01-0" + std::to_string(n) + ":" +
                 std::to_string(n) + ":Bara::::::";
        return s;
    };
    const std::vector<std::string> expected = {rows("L1"), rows("L2"), rows("L3"), "reports 1",
                                               "entry 2"};
    EXPECT_EQ(aRuns[0], expected);
    EXPECT_EQ(aRuns[1], aRuns[0]);
}

// The order as a user gives it: a simulation definition naming an order file whose manual-out
// section is addressed to the task master through its scheduler. Each list is handed out once,
// to the list's To, with its order lines as read from the file in @@PickingList, and the
// scheduler is told once that the order is done.
TEST(TaskMasterLine, AnOrderFileReadByTheSimulationDefinitionIsWorkedOffListByList)
{
    RegisterAllClasses();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qoremu_tm_order_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "definition.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimulationMasterInfo>\n"
           "  <initialize time=\"12/14/2026 08:00:00\"/>\n"
           "  <file type=\"order\" path=\"order.xml\"/>\n</SimulationMasterInfo>\n";
    std::ofstream(dir / "order.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VemtoMind-DataFile>\n"
           "  <GeneralInfo Version=\"1.0\"/>\n"
           "  <OrderFileInfo ID=\"ORDER_X\" Time=\"12/14/2026 08:00:00\" Purpose=\"Shipment\"/>\n"
           "  <Man-OutOrderSection>\n"
           "    <OrderInfo OrderMasterDevice=\"SCHED_1\" OrderSubDevice=\"TM_1\" "
           "OrderKubun=\"01\"/>\n"
           "    <OrderList ID=\"L1\" To=\"CV_OUT\" From=\"DOCK\">\n"
           "      <Order ProductID=\"P1\" ProductIDExt=\"X1\" Quantity=\"3\" Style=\"Outer\" "
           "Location=\"D401-01-01\" From=\"A\" To=\"B\" Grp=\"G1\" TraceCode=\"T1\"/>\n"
           "      <Order ProductID=\"P2\" Quantity=\"2\" Style=\"Inner\" "
           "Location=\"D401-01-02\"/>\n"
           "    </OrderList>\n"
           "    <OrderList ID=\"L2\" TO=\"CV_OUT\"><Order ProductID=\"P3\" Quantity=\"1\"/>"
           "</OrderList>\n"
           "  </Man-OutOrderSection>\n</VemtoMind-DataFile>\n";

    CQoremuDoc built;
    BuildTaskMasterLineModel(built);
    COrderRunDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    doc.SetEndTime(600);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    ASSERT_TRUE(doc.ReadSimulationDefinition((dir / "definition.xml").string()));
    auto* pMaster = dynamic_cast<CGLTaskMaster*>(doc.FindElementByName("TM_1"));
    auto* pScheduler = dynamic_cast<CGLOrderScheduler*>(doc.FindElementByName("SCHED_1"));
    ASSERT_NE(pMaster, nullptr);
    ASSERT_NE(pScheduler, nullptr);
    doc.StartSimulation();
    std::vector<std::string> given; // per list handed out: the list, its To and @@PickingList
    int nEndReports = 0;
    std::string strLast;
    for (int i = 0; i < 1500; ++i)
    {
        const int nBefore = pMaster->IsBatchEndReported();
        doc.SimulationStep();
        if (pMaster->IsBatchEndReported() != 0 && nBefore == 0)
            ++nEndReports;
        const auto& vars = pMaster->GetSystemVariables();
        const auto it = vars.find("@@CollectLabelNo");
        if (it != vars.end() && !it->second.empty() && it->second != strLast)
        {
            strLast = it->second;
            given.push_back(strLast + " " + vars.at("@@Destination") + " " +
                            pMaster->GetPickingListValue());
        }
    }
    doc.StopSimulation(1, 0);
    std::filesystem::remove_all(dir);

    EXPECT_EQ(given, (std::vector<std::string>{
                         "L1 CV_OUT *L1:DOCK:CV_OUT::A:B:P1:X1:D401-01-01:3:Outer:G1:::T1::"
                         "*L1:DOCK:CV_OUT::::P2::D401-01-02:2:Inner::::::",
                         "L2 CV_OUT *L2::CV_OUT::::P3:::1:Bara::::::"}));
    EXPECT_EQ(doc.m_nReports, 2) << "the worker came back after each list";
    EXPECT_EQ(nEndReports, 1);
    const auto* pEntries = pScheduler->GetEntries("TM_1");
    ASSERT_NE(pEntries, nullptr);
    ASSERT_EQ(pEntries->size(), 1u);
    EXPECT_EQ(pEntries->front()->m_nNumber, CGLOrderScheduler::ORDER_DONE);
}
