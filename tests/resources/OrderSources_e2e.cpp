// The order- and batch-driven sources' model run for one simulated hour with the headless
// runner's settings: pallets with their boxes, batch containers announced to a job manager and
// pallets of loose goods are made, named, handed over and absorbed; the model reads back
// byte-identical and a second run gives the same trace.
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// An order file of two records meant for the named source.
void AddOrderFile(CQoremuDoc& doc, const std::string& strSource)
{
    auto* pDB = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    ASSERT_NE(pDB, nullptr);
    auto* pInfo = new COrderInfo("J1", CDateTime(2026, 1, 5, 8, 0, 0), "Shipment", "S", "P");
    auto* pSection = new COrderSection;
    pSection->m_strOrderSubDevice = strSource;
    pSection->m_strOrderKubun = "01";
    auto* pLines = new CObList;
    for (const char* psz : {"O1", "O2"})
    {
        auto* pOrder = new COrderData;
        pOrder->m_strBarCode = psz;
        pLines->AddTail(pOrder);
    }
    pSection->AddOrderList("L1", pLines, new COrderListAttr);
    pInfo->GetSectionList(COrderInfo::Picking).AddTail(pSection);
    pInfo->m_strFilePath = "orders\\j1.xml";
    ASSERT_TRUE(pDB->RegisterOrderFile(pInfo));
}

struct SSourcesRun
{
    std::string strTrace; // each load as its conveyor first holds it: second, class, name, code
    std::map<std::string, int> absorbed;
    std::vector<std::string> jobLoads;
    int nPalletBoxes = -1; // the boxes on the first pallet absorbed
    std::size_t nOrderLines = 0;
    long long nMadePallets = 0;
};

SSourcesRun RunSourcesModel(const std::vector<std::uint8_t>& bytes)
{
    SSourcesRun run;
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    CGLPalletSource* pPallets = nullptr;
    CGLOriconSource* pContainers = nullptr;
    CGLPalletOfBaraSource* pLoose = nullptr;
    std::vector<CGLPartSink*> sinks;
    std::vector<CGLElement*> conveyors;
    for (CGLElement* e : doc.GetElements())
    {
        if (auto* p = dynamic_cast<CGLPalletSource*>(e))
            pPallets = p;
        else if (auto* p = dynamic_cast<CGLOriconSource*>(e))
            pContainers = p;
        else if (auto* p = dynamic_cast<CGLPalletOfBaraSource*>(e))
            pLoose = p;
        else if (auto* p = dynamic_cast<CGLPartSink*>(e))
            sinks.push_back(p);
        else if (dynamic_cast<CGLConveyer*>(e) != nullptr)
            conveyors.push_back(e);
    }
    if (pPallets == nullptr || pContainers == nullptr || pLoose == nullptr || sinks.size() != 3)
    {
        ADD_FAILURE() << "the model lacks a line";
        return run;
    }
    auto* pManager = new CTestJobManager;
    std::string strName;
    pManager->m_nId = doc.NewElementName("JOB_MANAGER_", strName);
    pManager->m_strName = strName;
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect1", pContainers, pManager);
    AddOrderFile(doc, pLoose->GetName());
    EXPECT_EQ(pLoose->GetBatchNo("orders\\j1.xml"), 1);
    doc.StartSimulation();

    std::set<std::string> seen;
    for (int nSecond = 1; nSecond <= 3600; ++nSecond)
    {
        doc.SimulationStep();
        for (CGLElement* pConveyor : conveyors)
            for (CGLElement* p : pConveyor->m_WorkList)
                if (seen.insert(p->GetName()).second)
                {
                    EXPECT_EQ(doc.FindElement(p->GetName()), p);
                    run.strTrace += std::to_string(nSecond) + " " +
                                    p->GetRuntimeClass()->m_lpszClassName + " " + p->GetName() +
                                    " " + p->GetBarCode() + "\n";
                    if (run.nPalletBoxes < 0 && dynamic_cast<CGLPallet*>(p) != nullptr)
                        run.nPalletBoxes = static_cast<int>(p->m_WorkList.size());
                }
    }
    EXPECT_TRUE(doc.IsRunning());
    for (CGLPartSink* pSink : sinks)
        run.absorbed[pSink->GetName()] = pSink->GetAcceptedCount();
    run.jobLoads = pManager->m_Loads;
    run.nOrderLines = pLoose->GetOrderLines().GetCount();
    run.nMadePallets = pPallets->GetCurrentGenerationCount();
    doc.CloseDocument();
    return run;
}
} // namespace

TEST(OrderSources, AnHourOfPalletsBatchContainersAndLooseGoodsPalletsRepeats)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildOrderSourcesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SSourcesRun first = RunSourcesModel(bytes);
    // A pallet every 10 s (elapsed must exceed the interval), each carrying three boxes.
    EXPECT_GE(first.nMadePallets, 320);
    EXPECT_EQ(first.nPalletBoxes, 3);
    // The four batch triples give four containers, each announced once by its name.
    ASSERT_EQ(first.jobLoads.size(), 4u);
    std::vector<std::string> containerCodes;
    for (std::size_t n = 0; (n = first.strTrace.find(" ORICON_", n)) != std::string::npos; ++n)
    {
        const std::size_t nName = n + 1, nCode = first.strTrace.find(' ', nName) + 1;
        containerCodes.push_back(
            first.strTrace.substr(nCode, first.strTrace.find('\n', nCode) - nCode));
        EXPECT_NE(std::find(first.jobLoads.begin(), first.jobLoads.end(),
                            first.strTrace.substr(nName, nCode - 1 - nName)),
                  first.jobLoads.end());
    }
    EXPECT_EQ(containerCodes, (std::vector<std::string>{"B1", "B2", "B3", "B4"}));
    EXPECT_NE(first.strTrace.find("CGLPalletOfBara PALLET_OF_BARA_"), std::string::npos);
    // With no order scheduler the lines stay queued and the source follows its interval.
    EXPECT_EQ(first.nOrderLines, 2u);
    for (const auto& [strSink, n] : first.absorbed)
        EXPECT_GT(n, 0) << strSink;

    const SSourcesRun second = RunSourcesModel(bytes);
    EXPECT_EQ(second.strTrace, first.strTrace);
    EXPECT_EQ(second.absorbed, first.absorbed);
}
