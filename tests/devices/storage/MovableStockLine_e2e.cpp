// The movable stock built with the model builder, written, read back and run headless.
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/MovableCellPositionCalculator.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using W = CGLInstructionListMan;

std::vector<float> RackXs(CGLMovableStock& stock)
{
    std::vector<float> a;
    for (CGLElement* p : stock.GetWorkList())
        a.push_back(p->GetLocalX());
    return a;
}

// The built model read back: its stock and its two workers, ILM_1 for bank 3, ILM_2 for bank 1.
struct SModel
{
    bool Find()
    {
        pStock = FindOfClass<CGLMovableStock>(doc, "MOVABLE_STOCK_");
        for (int i = 0; i < 2; ++i)
            apWorkers[i] = dynamic_cast<W*>(doc.FindElement(i == 0 ? "ILM_1" : "ILM_2"));
        return pStock != nullptr && apWorkers[0] != nullptr && apWorkers[1] != nullptr;
    }
    bool Done() const
    {
        for (W* p : apWorkers)
            if (p->GetState() != W::ILM_STATE_IDLE || !p->GetPendingLines().empty())
                return false;
        return true;
    }
    // Steps of 0.1 s until both workers are done (at most nMax), checking in every step that
    // the second worker waits while the first holds the aisle.
    bool RunToEnd(int nMax)
    {
        for (int i = 0; i < nMax && !Done(); ++i)
        {
            doc.SimulationStep();
            if (pStock->HasOpenAisle(apWorkers[1]))
            {
                EXPECT_FALSE(pStock->HasOpenAisle(apWorkers[0])) << "step " << i;
                bSecondServed = true;
            }
        }
        return Done();
    }
    CQoremuDoc doc;
    CGLMovableStock* pStock = nullptr;
    W* apWorkers[2] = {};
    bool bSecondServed = false;
};
} // namespace

// Two workers' lines go to cells of different aisles of one movable stock: the nearer is served
// first (the racks open its aisle, it walks in and takes the box), the other waits at the end of
// its aisle until the first has left; both finish with their boxes. A model saved while the
// second waits reads back, writes the same and runs on alike.
TEST(MovableStockLine, TheSecondWorkerWaitsForTheAisleUntilTheFirstHasLeft)
{
    SModel m;
    ReadBuiltModel(m.doc, BuildMovableStockModel);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m.Find());
    ASSERT_EQ(m.pStock->GetWorkList().size(), 4u);
    PrepareRun(m.doc, 0.1, 0.1);
    W* pFirst = m.apWorkers[0];
    W* pSecond = m.apWorkers[1];

    // Until the first stands in its open aisle and the second waits for its own.
    int nSteps = 0;
    for (; nSteps < 400; ++nSteps)
    {
        if (m.pStock->HasOpenAisle(pFirst) && pSecond->GetState() == W::ILM_STATE_HALT)
            break;
        m.doc.SimulationStep();
    }
    ASSERT_LT(nSteps, 400) << "the first is not served while the second waits";
    std::vector<float> aTargets;
    m.pStock->GetCalculator()->GetOpenRackPositions(3, 0, aTargets);
    const std::vector<float> aPlaces = RackXs(*m.pStock);
    ASSERT_EQ(aPlaces.size(), aTargets.size());
    for (std::size_t i = 0; i < aPlaces.size(); ++i)
        EXPECT_NEAR(aPlaces[i], aTargets[i], 1e-4) << i;
    ASSERT_EQ(m.pStock->GetRequestQueue().size(), 1u);
    EXPECT_EQ(m.pStock->GetRequestQueue().front()->GetStringParam("MAN_NAME"), "ILM_2");
    EXPECT_EQ(m.pStock->GetRequestQueue().front()->GetIntParam("BANK"), 1);
    EXPECT_EQ(pSecond->GetPassageElementName(), m.pStock->GetName());

    // Saved mid-wait, the model writes back the same.
    const std::vector<std::uint8_t> bytes = MakeModelBytes(m.doc);
    SModel again;
    ASSERT_TRUE(ReadModelBytes(again.doc, bytes, nullptr));
    EXPECT_EQ(MakeModelBytes(again.doc), bytes);
    ASSERT_TRUE(again.Find());
    EXPECT_EQ(again.apWorkers[1]->GetState(), W::ILM_STATE_HALT);
    EXPECT_EQ(again.pStock->GetRequestQueue().size(), 1u);
    PrepareRun(again.doc, 0.1, 0.1);

    for (SModel* p : {&m, &again})
    {
        SCOPED_TRACE(p == &m ? "run on" : "read back");
        ASSERT_TRUE(p->RunToEnd(2000));
        EXPECT_TRUE(p->bSecondServed);
        for (W* pWorker : p->apWorkers)
        {
            ASSERT_EQ(pWorker->GetWorkList().size(), 1u) << pWorker->GetName();
            EXPECT_EQ(pWorker->GetPassageCount(), 0);
            EXPECT_NEAR(pWorker->GetPositionY(), -2.0f, 1e-3) << "walked back out";
        }
        // Released on leaving: the stock serves no one and its racks stand for bank 1.
        EXPECT_TRUE(p->pStock->GetOpenRequests().empty());
        EXPECT_TRUE(p->pStock->GetRequestQueue().empty());
        p->pStock->GetCalculator()->GetOpenRackPositions(1, 0, aTargets);
        const std::vector<float> aEnd = RackXs(*p->pStock);
        for (std::size_t i = 0; i < aEnd.size(); ++i)
            EXPECT_NEAR(aEnd[i], aTargets[i], 1e-4) << i;
    }
}
