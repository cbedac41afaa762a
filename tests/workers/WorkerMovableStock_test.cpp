// Workers whose instruction lines lead into, along and out of movable stocks: a stock opens its
// aisle at the bank a worker asks for, the worker waits at the aisle's end until the racks
// stand, walks in to the cell and releases the stock when it walks out again.
#include "devices/loads/Box.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

// Two movable stocks of six back-to-back racks, "MS_A" at x 0 and "MS_B" at x 14 (banks 1 to 6;
// 2 and 3, 4 and 5 share an aisle), and workers of form 0 in front of them. A sub-step steps the
// stocks, then the workers.
struct SMovable
{
    SMovable()
    {
        doc.SetBatchRun(1);
        int n = 300;
        for (const auto& [pszName, x] : {std::pair{"MS_A", 0.0f}, std::pair{"MS_B", 14.0f}})
        {
            auto* pStock = new CGLMovableStock(x, 0.0f, 0.0f, pszName, ++n, &doc);
            doc.AddElement(pStock, true);
            pStock->SetRackCount(6.0f);
            pStock->SetSpeed(1.0f);
            pStock->Revalidate();
            stocks.push_back(pStock);
        }
    }
    W* Worker(const std::string& strName, float x)
    {
        W* p = AddPlainWorker(doc, strName);
        p->SetPosition(x, 0.0f, -3.0f);
        workers.push_back(p);
        return p;
    }
    void Line(W* pWorker, const std::string& strText)
    {
        std::unique_ptr<CMessage> pLine = InstructionLine(strText);
        ASSERT_NE(FindCommandSignature(pLine->GetCommand()), nullptr);
        pWorker->ReceiveTransportInstruction(std::move(pLine));
    }
    CGLElement* Box(int nStock, int nBank, int nBay)
    {
        const int n = ++nBoxes;
        auto* pBox = new CGLBox(0, 0, 0, "BOX_" + std::to_string(n), "B", 900 + n, 0.3f, 0.2f, 0.3f,
                                1, 0, 0, nullptr);
        pBox->SetDocument(&doc);
        doc.AddElement(pBox, true);
        CGLRack* pRack = stocks[static_cast<std::size_t>(nStock)]->FindRackOfBank(nBank, nBay);
        EXPECT_NE(pRack, nullptr);
        if (pRack != nullptr)
        {
            EXPECT_EQ(pRack->AddBoxToCell(pBox, nBay, 1, nullptr), 1);
        }
        return pBox;
    }
    // The point beside the cell in its aisle, where the worker stands to work at it.
    void Mark(int nStock, int nBank, int nBay)
    {
        float x = 0, y = 0;
        stocks[static_cast<std::size_t>(nStock)]->GetCellAislePoint(nBank, nBay, 1.5f, &x, &y);
        marks.emplace_back(x, y);
        closest.push_back(1e9);
    }
    bool Done() const
    {
        return std::all_of(workers.begin(), workers.end(),
                           [](W* p) {
                               return p->GetState() == W::ILM_STATE_IDLE &&
                                      p->GetPendingLines().empty();
                           });
    }
    // Sub-steps of 0.1 s until the condition holds (at most nMax), noting every change of the
    // bank a stock holds open for a worker ("ILM_1:A3": MS_A opened bank 3 for ILM_1, "ILM_1:A-"
    // it holds none any more) and how close the workers came to the marks.
    bool Run(const std::function<bool()>& until, int nMax = 3000)
    {
        for (int i = 0; i < nMax; ++i)
        {
            if (i > 0 && until())
                return true;
            for (CGLMovableStock* p : stocks)
                p->TransferStep(0.1f, 0, nullptr);
            for (W* p : workers)
                p->TransferStep(0.1f, 0, nullptr);
            for (W* p : workers)
                for (std::size_t s = 0; s < stocks.size(); ++s)
                {
                    const int nBank = stocks[s]->GetOpenBank(p);
                    int& nLast = openBanks[p->GetName() + std::to_string(s)];
                    if (nBank != nLast)
                        events.push_back(p->GetName() + ":" + static_cast<char>('A' + s) +
                                         (nBank != 0 ? std::to_string(nBank) : "-"));
                    nLast = nBank;
                }
            for (W* p : workers)
                for (std::size_t j = 0; j < marks.size(); ++j)
                    closest[j] = std::min(closest[j], static_cast<double>(std::hypot(
                                                          p->GetPositionX() - marks[j].first,
                                                          p->GetPositionY() - marks[j].second)));
        }
        return until();
    }
    bool Run()
    {
        return Run([this] { return Done(); });
    }
    void Forget(W* pWorker)
    {
        std::erase(workers, pWorker);
        doc.RemoveElement(pWorker, 1);
    }

    CQoremuDoc doc;
    std::vector<CGLMovableStock*> stocks;
    std::vector<W*> workers;
    int nBoxes = 0;
    Texts events;
    std::map<std::string, int> openBanks;
    std::vector<std::pair<float, float>> marks;
    std::vector<double> closest;
};

TEST(WorkerMovableStock, WalksInAlongAndOutOfTheAislesTheStocksOpenForIt)
{
    struct SCase
    {
        const char* pszName;
        Texts lines; // before the walk back to where the worker started (a walk's end that the
                     // next line walks on from within the sub-step is marked by a wait)
        std::vector<std::array<int, 3>> at; // the cells it stands at: stock, bank, bay
        Texts events;
    };
    for (const SCase& c : {
             SCase{"one cell",
                   {"PICKUP_LOCATION, MS_A, 03-01-01, 1"},
                   {{0, 3, 1}},
                   {"ILM_1:A3", "ILM_1:A-"}},
             // Banks 2 and 3 face the same aisle: the worker walks along it.
             SCase{"the same aisle",
                   {"GO_TO_LOCATION, MS_A, 03-04-01", "WAIT, 1",
                    "PICKUP_LOCATION, MS_A, 02-01-01, 1"},
                   {{0, 3, 4}, {0, 2, 1}},
                   {"ILM_1:A3", "ILM_1:A-"}},
             // Out to the aisle's end, where its own request moves the aisle to bank 5.
             SCase{"another aisle",
                   {"GO_TO_LOCATION, MS_A, 03-04-01", "WAIT, 1",
                    "PICKUP_LOCATION, MS_A, 05-01-01, 1"},
                   {{0, 3, 4}, {0, 5, 1}},
                   {"ILM_1:A3", "ILM_1:A-", "ILM_1:A5", "ILM_1:A-"}},
             // Out of the first stock, released there, then into the other one.
             SCase{"another stock",
                   {"GO_TO_LOCATION, MS_A, 03-04-01", "WAIT, 1",
                    "PICKUP_LOCATION, MS_B, 01-01-01, 1"},
                   {{0, 3, 4}, {1, 1, 1}},
                   {"ILM_1:A3", "ILM_1:A-", "ILM_1:B1", "ILM_1:B-"}},
         })
    {
        SCOPED_TRACE(c.pszName);
        SMovable e;
        W* pWorker = e.Worker("ILM_1", 3.0f);
        const auto& last = c.at.back();
        CGLElement* pBox = e.Box(last[0], last[1], last[2]);
        for (const std::string& s : c.lines)
            e.Line(pWorker, s);
        e.Line(pWorker, "GOTO_POS, 3, 0, -3");
        for (const auto& cell : c.at)
            e.Mark(cell[0], cell[1], cell[2]);
        ASSERT_TRUE(e.Run());
        EXPECT_EQ(e.events, c.events);
        for (std::size_t j = 0; j < e.closest.size(); ++j)
            EXPECT_LT(e.closest[j], 1e-2) << "cell " << j;
        ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
        EXPECT_EQ(pWorker->GetWorkList().front(), pBox);
        EXPECT_NEAR(pWorker->GetPositionX(), 3.0f, 1e-3);
        EXPECT_NEAR(pWorker->GetPositionY(), -3.0f, 1e-3);
        EXPECT_EQ(pWorker->GetPassageCount(), 0);
        for (CGLMovableStock* p : e.stocks)
        {
            EXPECT_TRUE(p->GetOpenRequests().empty());
            EXPECT_TRUE(p->GetRequestQueue().empty());
        }
    }
}

// Out of the aisle to a cell of a stock without aisles: the worker leaves by the aisle's end,
// which releases the movable stock, and walks on to the cell.
TEST(WorkerMovableStock, OutOfTheAisleToACellOfAStockWithoutAisles)
{
    SMovable e;
    auto* pPlain = new CGLStock(-10.0f, 0.0f, 0.0f, "ST", 400, &e.doc);
    pPlain->SetRackBayCount(4);
    pPlain->SetRackLevelCount(3);
    pPlain->SetRackSpanCount(1);
    pPlain->SetRackSpanCellCount(4);
    e.doc.AddElement(pPlain, true);
    CGLRack* pRack = AddRackToStock(pPlain);
    ASSERT_NE(pRack, nullptr);
    auto* pBox = new CGLBox(0, 0, 0, "PLAIN_BOX", "B", 990, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&e.doc);
    e.doc.AddElement(pBox, true);
    ASSERT_EQ(pRack->AddBoxToCell(pBox, 1, 1, nullptr), 1);
    W* pWorker = e.Worker("ILM_1", 3.0f);
    for (const char* p : {"GO_TO_LOCATION, MS_A, 03-04-01", "WAIT, 1",
                          "PICKUP_LOCATION, ST, 01-01-01, 1", "GOTO_POS, 3, 0, -3"})
        e.Line(pWorker, p);
    // It works at the cell from the rack's point for the bay.
    float x = 0, y = 0;
    pPlain->GetCellInputPoint2(0, 0, 1, 1, &x, &y);
    e.marks.emplace_back(x, y);
    e.closest.push_back(1e9);
    ASSERT_TRUE(e.Run());
    EXPECT_LT(e.closest[0], 1e-2);
    EXPECT_EQ(e.events, (Texts{"ILM_1:A3", "ILM_1:A-"}));
    ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(pWorker->GetWorkList().front(), pBox);
    EXPECT_EQ(pWorker->GetPassageCount(), 0);
    EXPECT_NEAR(pWorker->GetPositionX(), 3.0f, 1e-3);
    EXPECT_NEAR(pWorker->GetPositionY(), -3.0f, 1e-3);
    EXPECT_TRUE(e.stocks[0]->GetOpenRequests().empty());
    EXPECT_TRUE(e.stocks[0]->GetRequestQueue().empty());
}

// A worker that holds an aisle, or waits for one, and leaves the model gives its turn up: the
// next waiting worker is served and finishes.
TEST(WorkerMovableStock, AWorkerThatLeavesTheModelLetsTheNextOneIn)
{
    SMovable e;
    CGLMovableStock* pStock = e.stocks[0];
    W* pHolder = e.Worker("ILM_1", 3.0f);
    W* pQueued = e.Worker("ILM_2", -4.0f);
    W* pLast = e.Worker("ILM_3", -12.0f);
    e.Box(0, 1, 1);
    CGLElement* pBox = e.Box(0, 5, 1);
    e.Line(pHolder, "GO_TO_LOCATION, MS_A, 03-01-01");
    e.Line(pQueued, "PICKUP_LOCATION, MS_A, 01-01-01, 1");
    e.Line(pLast, "PICKUP_LOCATION, MS_A, 05-01-01, 1");
    e.Line(pLast, "GOTO_POS, -12, 0, -3");
    ASSERT_TRUE(e.Run(
        [&]
        {
            return pHolder->GetState() == W::ILM_STATE_IDLE && pStock->HasOpenAisle(pHolder) &&
                   pQueued->GetState() == W::ILM_STATE_HALT &&
                   pLast->GetState() == W::ILM_STATE_HALT;
        }));
    ASSERT_EQ(pStock->GetRequestQueue().size(), 2u);
    EXPECT_EQ(pStock->GetRequestQueue().front()->GetStringParam("MAN_NAME"), "ILM_2");

    e.Forget(pQueued);
    EXPECT_EQ(pStock->GetRequestQueue().size(), 1u);
    e.Run([] { return false; }, 50);
    EXPECT_EQ(pLast->GetState(), W::ILM_STATE_HALT) << "the aisle is still held";
    e.Forget(pHolder);
    ASSERT_TRUE(e.Run());
    ASSERT_EQ(pLast->GetWorkList().size(), 1u);
    EXPECT_EQ(pLast->GetWorkList().front(), pBox);
    EXPECT_TRUE(pStock->GetOpenRequests().empty());
    EXPECT_TRUE(pStock->GetRequestQueue().empty());
}
} // namespace
