// Workers storing into and picking from a stock, built with the model builder, written, read
// back and run headless: the stock's storage requests send the workers with each box from the
// inbound conveyor to the cell the request names; its retrieval requests send them to take the
// boxes out again and on to the outbound conveyor and its sink.
#include "control/jobs/GLJobManager.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Names of the boxes in the stock's cells (on the cells' pallets), with their cells.
std::set<std::string> StoredBoxes(CGLStock& stock, std::vector<std::string>* pCells = nullptr)
{
    // A set, so boxes sharing a name count once, while pCells receives one entry per box and a
    // cell with two boxes appears there twice.
    std::set<std::string> names;
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nBay = 1; nBay <= 2; ++nBay)
            for (int nLevel = 1; nLevel <= 2; ++nLevel)
                if (const CElementList* pList = stock.FindCellList(nBank, nBay, nLevel))
                    for (CGLElement* pLoad : *pList)
                        for (CGLElement* pBox : pLoad->GetWorkList())
                        {
                            // Only what rests on a load in the cell is counted, not the load
                            // itself, so an empty pallet adds nothing. The address checks run at
                            // each call, hence before every step while a loop polls this function.
                            names.insert(pBox->GetName());
                            EXPECT_EQ(pBox->GetBank(), nBank);
                            EXPECT_EQ(pBox->GetBay(), nBay);
                            EXPECT_EQ(pBox->GetLevel(), nLevel);
                            // The address becomes three digits, for example "121" for bank 1, bay
                            // 2, level 1. It stays unambiguous because each part is 1 or 2.
                            if (pCells != nullptr)
                                pCells->push_back(std::to_string(nBank) + std::to_string(nBay) +
                                                  std::to_string(nLevel));
                        }
    return names;
}
} // namespace

TEST(StockWorkers, BoxesAreStoredInTheRequestedCellsAndRetrievedToTheSink)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildStockWorkersModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    // Compared before the run, since running moves the clock that the model file holds.
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    CGLElement* pIn = doc.FindElementByName("CONVEYOR_IN");
    CGLElement* pOut = doc.FindElementByName("CONVEYOR_OUT");
    auto* pStore = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_STORE"));
    auto* pRetrieve = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_RETRIEVE"));
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pIn, nullptr);
    ASSERT_NE(pOut, nullptr);
    ASSERT_NE(pStore, nullptr);
    ASSERT_NE(pRetrieve, nullptr);
    std::vector<CGLInstructionListMan*> workers;
    for (CGLElement* p : doc.GetElements())
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
            workers.push_back(pWorker);
    ASSERT_EQ(workers.size(), 4u);

    // The loops below take at most 6000 + 9000 + 300 steps of 0.1, which is 1530 in all, so they
    // stay well short of this end time.
    doc.SetEndTime(3000);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    doc.StartSimulation();
    std::set<std::string> made, onOut;
    // A conveyor's work list shows just the boxes on it at the moment, so the names are gathered
    // after each step. A box that came and went between two calls would be missed.
    auto watch = [&]
    {
        for (CGLElement* pLoad : pIn->GetWorkList())
            made.insert(pLoad->GetName());
        for (CGLElement* pLoad : pOut->GetWorkList())
            onOut.insert(pLoad->GetName());
    };
    std::vector<std::string> cells;
    // Eight is one box for each of the 2 x 2 x 2 cells. The polling passes no pCells, so the cells
    // list is filled once, by the call after the loop.
    for (int i = 0; i < 6000 && StoredBoxes(*pStock).size() < 8; ++i)
    {
        doc.SimulationStep();
        watch();
    }
    const std::set<std::string> stored = StoredBoxes(*pStock, &cells);
    EXPECT_EQ(made.size(), 8u);
    EXPECT_EQ(stored, made) << "every box went into a cell";
    // Two boxes in one cell would give the same address twice and leave fewer than eight distinct
    // ones.
    EXPECT_EQ(std::set<std::string>(cells.begin(), cells.end()).size(), 8u) << "one per cell";

    // Every cell is asked out again.
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nBay = 1; nBay <= 2; ++nBay)
            for (int nLevel = 1; nLevel <= 2; ++nLevel)
                pStock->RequestRetrievalJob(nullptr, nBank, nBay, nLevel, {}, {}, {});
    // All three conditions are needed: while a worker carries the last box, the cells and the
    // conveyor are both empty, and only the count of seven names in onOut keeps the loop going.
    for (int i = 0; i < 9000 && (!StoredBoxes(*pStock).empty() || !pOut->GetWorkList().empty() ||
                                 onOut.size() < 8);
         ++i)
    {
        doc.SimulationStep();
        watch();
    }
    // Thirty more seconds let the workers and the retrieval manager finish what follows the last
    // delivery, before they are expected to be empty-handed and free.
    for (int i = 0; i < 300; ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);

    EXPECT_TRUE(StoredBoxes(*pStock).empty());
    EXPECT_EQ(onOut, made) << "every box was delivered to the outbound conveyor";
    EXPECT_TRUE(pOut->GetWorkList().empty()) << "which passed it to the sink";
    for (CGLInstructionListMan* w : workers)
    {
        EXPECT_TRUE(w->GetWorkList().empty());
        EXPECT_EQ(w->GetHeldLoad(), nullptr);
    }
    EXPECT_TRUE(pRetrieve->GetJobQueue().empty());
    EXPECT_TRUE(pRetrieve->GetBusyWorkers().empty());
}

// An order line of process code "03" names a stock pallet: the worker finds the pallet's cell
// through the stock-pallet manager's records; other codes go to the line's own location.
TEST(StockWorkers, AnOrderOfAStockPalletIsPickedFromThePalletsCell)
{
    RegisterAllClasses();
    // In the first case the line's location holds the wrong product and the pick still succeeds,
    // so the location was not used. The third case sends code "01" to that same cell and gets
    // nothing.
    struct SCase
    {
        const char* pszCode;
        const char* pszLocation;
        bool bPicked;
    };
    // Pallet PA0002 on A1-01-02-02 holds 20 pieces of ABCDEG; A1-01-01-01 holds another product.
    for (const SCase& c : {SCase{"03", "A1-01-01-01", true}, SCase{"01", "A1-01-02-02", true},
                           SCase{"01", "A1-01-01-01", false}})
    {
        // A new document for each case, so pieces picked in one do not reduce the stock of the
        // next.
        CQoremuDoc doc;
        BuildStockedInventoryModel(doc);
        auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
        ASSERT_NE(pStock, nullptr);
        auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, -3.0f, "PICKER", 900, &doc);
        doc.AddElement(pWorker, true);
        pWorker->SetForm(0);
        pWorker->SetSpeed(1.0f);
        pWorker->ResetForRun();
        COrderSection section;
        section.m_strOrderKubun = c.pszCode;
        auto* pOrder = new COrderData;
        // The manager and pallet are named in all three cases, so only the code and the location
        // can make the outcomes differ.
        pOrder->m_strFrom = "STOCK_PALLET_MGR";
        pOrder->m_strBarCode = "PA0002";
        pOrder->m_strLocation = c.pszLocation;
        pOrder->m_strProductID = "ABCDEG";
        pOrder->m_nQuantity = 5;
        // The process code is held by the section, not by the line, so the line reaches it only
        // through this link.
        pOrder->SetLinks(nullptr, &section, nullptr);
        // The instruction's XMLData carries this key rather than the order itself, so the variable
        // is set before the instruction is handed over and both names must match.
        pWorker->GetVariables().SetList("@ORDER", pOrder);
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("PICKUP_LOCATION_XML");
        pLine->SetStringParam("XMLData", "@ORDER");
        pLine->SetStringParam("Count", "5");
        pWorker->ReceiveTransportInstruction(std::move(pLine));
        // The test on i forces at least one step, as a worker still idle at the start would
        // otherwise end the loop at once and look finished. The worker is stepped directly for up
        // to 60 seconds; the document itself is not run.
        for (int i = 0;
             i < 600 && !(i > 0 && pWorker->GetState() == CGLInstructionListMan::ILM_STATE_IDLE);
             ++i)
            pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pWorker->GetState() == CGLInstructionListMan::ILM_STATE_IDLE, c.bPicked)
            << c.pszCode << " " << c.pszLocation << ": done, or waiting at an empty cell";
        // Pieces are summed over the cartons held, so the check does not depend on how many
        // cartons they come in. Other loads are passed over.
        int nPicked = 0;
        for (CGLElement* pLoad : pWorker->GetWorkList())
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                nPicked += pCarton->GetQuantity();
        EXPECT_EQ(nPicked, c.bPicked ? 5 : 0) << c.pszCode << " " << c.pszLocation;
    }
}
