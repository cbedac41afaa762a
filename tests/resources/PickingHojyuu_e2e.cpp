// Picking jobs built from a manager's sub-command sections, with the model builder, written, read
// back and run headless: a batch file of area F1 with two job keys of three records starts at
// the manager, two requests each take the next key, and the worker picks each record's pieces
// from its cell and delivers the carton to the conveyor's sink. Then the picking router hands
// the units of a second batch to the two managers whose areas they lie in.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

std::string WriteBatch(const std::string& strFolder, const std::string& strName,
                       const std::vector<Texts>& rows)
{
    const std::string strPath = strFolder + "/" + strName;
    std::ofstream out(strPath, std::ios::binary);
    for (const Texts& row : rows)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            out << (i != 0 ? "," : "") << row[i];
        out << "\r\n";
    }
    return strPath;
}

CJobInfo* NewJob(const std::string& strRequester, const std::string& strLoad)
{
    auto* pJob = new CJobInfo;
    pJob->m_strRequesterName = strRequester;
    pJob->m_strLoadName = strLoad;
    pJob->m_nJobKind = 1;
    return pJob;
}

// The containers on a cart: bar code / sorting code.
std::multiset<std::string> Containers(CGLElement& cart)
{
    std::multiset<std::string> out;
    for (const CElementList* pList : {&cart.GetWorkList(), &cart.GetWorkList2()})
        for (CGLElement* p : *pList)
            if (auto* pOricon = dynamic_cast<CGLOricon*>(p))
                out.insert(pOricon->GetBarCode() + "/" + pOricon->GetShiwakeCode());
    return out;
}
} // namespace

TEST(PickingHojyuu, EachRecordOfTheBatchIsPickedOnceAndTheRouterHandsUnitsOutByArea)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_pickinghojyuu_");
    CQoremuDoc built;
    BuildPickingHojyuuModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);

    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    auto* pManager = dynamic_cast<CGLPickingHojyuuJM*>(doc.FindElementByName("JM_PICK"));
    auto* pRouter =
        dynamic_cast<CGLPickingJobRequestRouter*>(doc.FindElementByName("PICKING_ROUTER"));
    CGLElement* pConveyor = doc.FindElementByName("CONVEYOR_1");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pRouter, nullptr);
    ASSERT_NE(pConveyor, nullptr);
    CGLPartSink* pSink = nullptr;
    CGLInstructionListMan* pWorker = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pS = dynamic_cast<CGLPartSink*>(p))
            pSink = pS;
        if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(p))
            pWorker = pMan;
    }
    ASSERT_NE(pSink, nullptr);
    ASSERT_NE(pWorker, nullptr);
    // The sections travel with the model.
    EXPECT_EQ(pManager->GetSection(1).size(), 4u);
    EXPECT_EQ(pManager->GetSection(3).size(), 2u);

    doc.SetEndTime(3000);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    StockPickingHojyuuCells(doc);
    ASSERT_EQ(CountLineStockPieces(doc),
              (std::map<std::string, int>{{"P1", 20}, {"P2", 20}, {"P3", 20}}));
    doc.StartSimulation();

    // Container, -, sorting, cell, job key, -, time, -, product, pieces, outer pieces.
    const std::string strBatch =
        WriteBatch(strFolder, "E001F1P1T1.csv",
                   {{"C1", "", "S1", "01-01-01", "K1", "", "0", "", "P1", "3", "0"},
                    {"C2", "", "S2", "02-01-01", "K2", "", "0", "", "P3", "2", "0"},
                    {"C1", "", "S1", "01-02-01", "K1", "", "0", "", "P2", "5", "0"}});
    ASSERT_EQ(pManager->StartBatch("001", strBatch, "F1", ""), 1);
    EXPECT_EQ(pManager->GetPendingJobKeys(), (Texts{"K1", "K2"}));
    pManager->RequestJob(NewJob("JM_PICK", ""), false);
    pManager->RequestJob(NewJob("JM_PICK", ""), false);

    std::map<std::string, std::string> seen; // carton name -> product:pieces
    for (int i = 0;
         i < 30000 && (pSink->GetAcceptedCount() < 3 || !pManager->GetBusyWorkers().empty() ||
                       !pManager->GetJobQueue().empty());
         ++i)
    {
        doc.SimulationStep();
        for (CGLElement* pLoad : pConveyor->GetWorkList())
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                seen[pCarton->GetName()] =
                    pCarton->GetProductCode() + ":" + std::to_string(pCarton->GetQuantity());
    }
    std::multiset<std::string> products;
    for (const auto& [strName, strProduct] : seen)
        products.insert(strProduct);
    EXPECT_EQ(products, (std::multiset<std::string>{"P1:3", "P2:5", "P3:2"}))
        << "every record picked once, with its pieces";
    EXPECT_EQ(pSink->GetAcceptedCount(), 3);
    EXPECT_EQ(CountLineStockPieces(doc),
              (std::map<std::string, int>{{"P1", 17}, {"P2", 15}, {"P3", 18}}));
    EXPECT_TRUE(pManager->GetPendingJobKeys().empty());
    EXPECT_TRUE(pManager->GetJobQueue().empty());
    EXPECT_TRUE(pWorker->GetWorkList().empty());
    EXPECT_EQ(pWorker->GetHeldLoad(), nullptr);

    // The second batch: unit U1 lies in area 01, U2 in area 02. Two carts ask the router for
    // work; each manager is handed the unit of its own area on a cart stamped with it.
    const std::string strSecond = WriteBatch(strFolder, "E002F1P1T1.csv",
                                             {{"C11", "", "S1", "01-01-01", "U1"},
                                              {"C21", "", "S3", "02-01-01", "U2"},
                                              {"C12", "", "S2", "01-02-01", "U1"}});
    ASSERT_EQ(pRouter->StartBatch("002", strSecond, "P1", "T1"), 1);
    pRouter->RequestJob(NewJob("PICKING_ROUTER", "CART_1"), false);
    pRouter->RequestJob(NewJob("PICKING_ROUTER", "CART_2"), false);
    for (int i = 0; i < 100 && pRouter->GetQueueLength() > 0; ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);
    EXPECT_EQ(pRouter->GetQueueLength(), 0u);
    EXPECT_EQ(pRouter->GetDeliveryState("U1"), "DELIVER");
    EXPECT_EQ(pRouter->GetDeliveryState("U2"), "DELIVER");
    const struct
    {
        const char* pszManager;
        const char* pszUnit;
        std::multiset<std::string> containers;
    } aExpected[] = {{"JM_AREA1", "U1", {"C11/S1", "C12/S2"}}, {"JM_AREA2", "U2", {"C21/S3"}}};
    std::set<std::string> carts;
    for (const auto& e : aExpected)
    {
        SCOPED_TRACE(e.pszManager);
        auto* pArea = dynamic_cast<CGLJobManager*>(doc.FindElementByName(e.pszManager));
        ASSERT_NE(pArea, nullptr);
        ASSERT_EQ(pArea->GetJobQueue().size(), 1u);
        const std::string& strCart = pArea->GetJobQueue().front()->m_strLoadName;
        carts.insert(strCart);
        CGLElement* pCart = doc.FindElementByName(strCart);
        ASSERT_NE(pCart, nullptr) << strCart;
        EXPECT_EQ(pCart->GetBarCode(), e.pszUnit);
        EXPECT_EQ(Containers(*pCart), e.containers);
    }
    EXPECT_EQ(carts, (std::set<std::string>{"CART_1", "CART_2"}));
    std::filesystem::remove_all(strFolder);
}
