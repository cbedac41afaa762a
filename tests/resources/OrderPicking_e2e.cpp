// Order lines picked from a stock and routed by the model's database, built with the model
// builder, written, read back and run headless: one job of the order manager's worker reads the
// five open lines of the order file, picks each line's quantity out of its cell, marks the line
// picked, asks a real SQLite file for the line's conveyor and delivers the carton there.
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "platform/AdoDataLink.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{
// The routing table of the model's database: P1, P3 and P5 to CONVEYOR_1, P2 and P4 to
// CONVEYOR_2.
void WriteRoutes(const std::string& strPath)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(strPath.c_str(), &pDb), SQLITE_OK);
    const char* pszSql = "CREATE TABLE ROUTES(product TEXT, conveyor TEXT);"
                         "INSERT INTO ROUTES VALUES('P1', 'CONVEYOR_1');"
                         "INSERT INTO ROUTES VALUES('P2', 'CONVEYOR_2');"
                         "INSERT INTO ROUTES VALUES('P3', 'CONVEYOR_1');"
                         "INSERT INTO ROUTES VALUES('P4', 'CONVEYOR_2');"
                         "INSERT INTO ROUTES VALUES('P5', 'CONVEYOR_1');";
    EXPECT_EQ(sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pDb);
}

} // namespace

TEST(OrderPicking, EveryLineIsPickedFromItsCellAndItsCartonReachesTheConveyorTheDatabaseNames)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_orderpicking_");
    const std::string strDatabase = strFolder + "/routes.db";
    WriteRoutes(strDatabase);
    CQoremuDoc built;
    BuildOrderPickingModel(built, strDatabase);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    ASSERT_EQ(doc.GetUseDatabase(), 1) << "the model carries its database setting";
    doc.SetDatabase(1, strDatabase); // the file of this run, whatever the model's folder

    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_ORDER"));
    CGLElement* apConveyors[2] = {doc.FindElementByName("CONVEYOR_1"),
                                  doc.FindElementByName("CONVEYOR_2")};
    auto* pOrders = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(apConveyors[0], nullptr);
    ASSERT_NE(apConveyors[1], nullptr);
    ASSERT_NE(pOrders, nullptr);
    std::vector<CGLPartSink*> sinks;
    CGLInstructionListMan* pWorker = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            sinks.push_back(pSink);
        if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(p))
            pWorker = pMan;
    }
    ASSERT_EQ(sinks.size(), 2u);
    ASSERT_NE(pWorker, nullptr);
    const std::map<std::string, int> before = CountLineStockPieces(doc);
    EXPECT_EQ(before, (std::map<std::string, int>{
                          {"P1", 20}, {"P2", 20}, {"P3", 20}, {"P4", 20}, {"P5", 20}}));

    doc.SetEndTime(3000);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    // The run's reset keeps the order file the model carries (as a run definition's reset keeps
    // the data it loaded) and empties the stock's cells, which the run then fills again.
    doc.SetKeepDatabases(1);
    doc.OnSimulationReset();
    doc.SetKeepDatabases(0);
    EXPECT_TRUE(CountLineStockPieces(doc).empty()) << "the reset emptied the cells";
    StockOrderPickingCells(doc);
    ASSERT_EQ(CountLineStockPieces(doc), before);
    doc.OpenDatabaseForRun();
    ASSERT_TRUE(doc.GetDataLink().IsOpen());
    doc.StartSimulation();
    auto* pJob = new CJobInfo;
    pJob->m_strRequesterName = "ORDER1";
    pJob->m_nJobKind = 1;
    pManager->RequestJob(pJob, false);

    // Each carton seen on a conveyor: its product and pieces, by conveyor.
    std::map<std::string, std::string> seenOn[2]; // carton name -> product:pieces
    auto watch = [&]
    {
        for (int i = 0; i < 2; ++i)
            for (CGLElement* pLoad : apConveyors[i]->GetWorkList())
                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                    seenOn[i][pCarton->GetName()] =
                        pCarton->GetProductCode() + ":" + std::to_string(pCarton->GetQuantity());
    };
    auto sunk = [&] { return sinks[0]->GetAcceptedCount() + sinks[1]->GetAcceptedCount(); };
    for (int i = 0; i < 20000 && (sunk() < 5 || !pManager->GetBusyWorkers().empty()); ++i)
    {
        doc.SimulationStep();
        watch();
    }
    doc.StopSimulation(1, 0);

    auto products = [](const std::map<std::string, std::string>& seen)
    {
        std::multiset<std::string> out;
        for (const auto& [strName, strProduct] : seen)
            out.insert(strProduct);
        return out;
    };
    EXPECT_EQ(products(seenOn[0]), (std::multiset<std::string>{"P1:3", "P3:2", "P5:6"}));
    EXPECT_EQ(products(seenOn[1]), (std::multiset<std::string>{"P2:5", "P4:4"}));
    EXPECT_EQ(sunk(), 5) << "every carton reached its conveyor's sink";
    EXPECT_TRUE(apConveyors[0]->GetWorkList().empty());
    EXPECT_TRUE(apConveyors[1]->GetWorkList().empty());
    EXPECT_EQ(
        CountLineStockPieces(doc),
        (std::map<std::string, int>{{"P1", 17}, {"P2", 15}, {"P3", 18}, {"P4", 16}, {"P5", 14}}))
        << "each line's quantity left its cell";
    const CObList* pLines = pOrders->FindOrderList("ORDER1", "L1");
    ASSERT_NE(pLines, nullptr);
    int nLines = 0;
    for (const CObject* p : *pLines)
    {
        ++nLines;
        const auto* pLine = static_cast<const COrderData*>(p);
        EXPECT_EQ(pLine->m_nStatus & 1, 1) << pLine->m_strProductID << " picked";
    }
    EXPECT_EQ(nLines, 5);
    EXPECT_TRUE(pWorker->GetWorkList().empty());
    EXPECT_EQ(pWorker->GetHeldLoad(), nullptr);
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    std::filesystem::remove_all(strFolder);
}
