// The carrousel line built with the model builder, written, read back and run headless.
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/StratumStatus.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CarrouselLineRun, EachBoxWaitsForItsBinAndIsStoredInArrivalOrder)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildCarrouselLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStock = FindOfClass<CGLStock>(doc, "STOCK_");
    auto* pCar = FindOfClass<CGLCarrousel>(doc, "ROTATE_RACK_");
    auto* pConveyor = FindOfClass<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pCar, nullptr);
    ASSERT_NE(pConveyor, nullptr);
    EXPECT_EQ(pCar->GetParentDevice(), pStock);
    EXPECT_EQ(pCar->GetBayCount(), 6);
    EXPECT_EQ(pCar->GetLevelCount(), 2);
    ASSERT_NE(pCar->GetInArrow(1), nullptr);
    EXPECT_EQ(pCar->GetInArrow(1)->GetParentDevice(), pCar);
    EXPECT_TRUE(doc.IsInElementList(pCar->GetOutArrow(1)));
    const float fInPoint = pCar->GetInPoint(1);
    PrepareRun(doc, 0.5, 0.1);

    std::vector<CGLElement*> arrivals; // boxes in the order they reach the conveyor's end
    int nWaitSteps = 0;
    bool bHeldWhileTurning = true;
    for (int i = 0; i < 600 && pCar->GetWorkList().size() < 6; ++i)
    {
        const int nState = pCar->GetStratumState(1)->m_nState;
        const bool bTurning = nState == 1 || nState == 2;
        CGLElement* pHead =
            pConveyor->GetWorkList().empty() ? nullptr : pConveyor->GetWorkList().front();
        const float fHead = pHead ? pHead->GetPositionX() : 0.0f;
        const std::size_t nStored = pCar->GetWorkList().size();
        doc.SimulationStep();
        if (bTurning && pHead != nullptr && !pConveyor->GetWorkList().empty() &&
            pConveyor->GetWorkList().front() == pHead)
        {
            ++nWaitSteps;
            if (pHead->GetPositionX() != fHead || pCar->GetWorkList().size() != nStored)
                bHeldWhileTurning = false;
        }
        if (pCar->GetWorkList().size() > nStored)
            arrivals.push_back(pCar->GetWorkList().back());
    }
    ASSERT_EQ(pCar->GetWorkList().size(), 6u);
    EXPECT_GT(nWaitSteps, 0);
    EXPECT_TRUE(bHeldWhileTurning);
    // Bin after bin of level 1, then level 2, each bin stored while it stood at the in point.
    for (std::size_t i = 0; i < arrivals.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrivals[i]->GetLevel(), static_cast<int>(i) / 6 + 1);
        EXPECT_EQ(arrivals[i]->GetBay(), static_cast<int>(i) % 6 + 1);
    }
    // The last bin stored stands at the in point.
    const int nLastBay = arrivals.back()->GetBay();
    EXPECT_NEAR(pCar->GetBinPosition(pCar->GetBinOfBay(nLastBay), 1), fInPoint, 0.01f);
}

// A model saved while the carrousel turns a bin to its in point, with loads in its cells, opens
// and runs on as the unsaved one: the same turn, the same stores, step by step.
TEST(CarrouselLineRun, AModelSavedWhileABinTurnsRunsOnAsTheUnsavedOne)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildCarrouselLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pCar = FindOfClass<CGLCarrousel>(doc, "ROTATE_RACK_");
    ASSERT_NE(pCar, nullptr);
    PrepareRun(doc, 0.5, 0.1);
    const auto turning = [](const CGLCarrousel* p)
    {
        const int n = p->GetStratumState(1)->m_nState;
        return n == 1 || n == 2;
    };
    for (int i = 0; i < 600 && !(turning(pCar) && pCar->GetWorkList().size() >= 2); ++i)
        doc.SimulationStep();
    ASSERT_TRUE(turning(pCar));
    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(again, MakeModelBytes(doc), &strError)) << strError;
    auto* pRead = FindOfClass<CGLCarrousel>(again, "ROTATE_RACK_");
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetInArrow(1), nullptr);
    EXPECT_TRUE(again.IsInElementList(pRead->GetInArrow(1)));
    EXPECT_NEAR(pRead->GetInPoint(1), pCar->GetInPoint(1), 1e-5);
    PrepareRun(again, 0.5, 0.1);
    for (int k = 0; k < 40; ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_EQ(pRead->GetStratumState(1)->m_nState, pCar->GetStratumState(1)->m_nState);
        ASSERT_NEAR(pRead->GetBinPosition(1, 1), pCar->GetBinPosition(1, 1), 1e-4);
        ASSERT_EQ(pRead->GetWorkList().size(), pCar->GetWorkList().size());
        doc.SimulationStep();
        again.SimulationStep();
    }
    EXPECT_GT(pCar->GetWorkList().size(), 3u);
}
