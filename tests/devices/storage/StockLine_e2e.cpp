// The stock line built with the model builder, written, read back and run headless.
#include "data/JobRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const CRuntimeClass kJobManagerClass = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};

class CStockJobManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kJobManagerClass; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Locations.push_back(pJob->m_strLocation);
        delete pJob;
    }
    std::vector<std::string> m_Locations;
};

} // namespace

TEST(StockLineRun, BoxesGoToTheCellsTheStockChoosesThenTheConveyorHolds)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildStockLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStock = FindOfClass<CGLStock>(doc, "STOCK_");
    auto* pConveyor = FindOfClass<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pConveyor, nullptr);
    ASSERT_EQ(pStock->GetWorkList().size(), 3u);
    ASSERT_EQ(pStock->GetTotalBayCount(), 6);
    PrepareRun(doc, 0.5, 0.1);
    std::vector<std::string> stored; // the cell of each box as it is stored
    auto count = [&]
    {
        std::size_t n = 0;
        for (CGLElement* p : pStock->GetWorkList())
            n += p->GetWorkList().size();
        return n;
    };
    for (int i = 0; i < 200 && count() < 12; ++i) // up to 100 s
    {
        const std::size_t nBefore = count();
        doc.SimulationStep();
        if (count() > nBefore)
            for (CGLElement* pRack : pStock->GetWorkList())
                for (CGLElement* pLoad : pRack->GetWorkList())
                {
                    const std::string str = std::to_string(pLoad->GetBank()) + "-" +
                                            std::to_string(pLoad->GetBay()) + "-" +
                                            std::to_string(pLoad->GetLevel());
                    if (std::find(stored.begin(), stored.end(), str) == stored.end())
                        stored.push_back(str);
                }
    }
    EXPECT_EQ(stored,
              (std::vector<std::string>{"1-1-1", "1-2-1", "1-1-2", "1-2-2", "2-1-1", "2-2-1",
                                        "2-1-2", "2-2-2", "3-1-1", "3-2-1", "3-1-2", "3-2-2"}));
    for (int i = 0; i < 40; ++i) // 20 s more
        doc.SimulationStep();
    EXPECT_EQ(count(), 12u);
    ASSERT_GE(pConveyor->GetWorkCount(), 1);
    const float fHead = pConveyor->GetWorkList().front()->GetPositionX();
    doc.SimulationStep();
    EXPECT_FLOAT_EQ(pConveyor->GetWorkList().front()->GetPositionX(), fHead);

    // A job manager for storage requests hears of no full cell, then of the one emptied.
    CStockJobManager manager;
    manager.m_strName = "JM";
    AddNamedConnectionPair("JobRequestConnect1", pStock, &manager);
    doc.SimulationStep();
    EXPECT_TRUE(manager.m_Locations.empty());
    CGLElement* pTaken = pStock->TakeLoadFromCell(2, 1, 2);
    ASSERT_NE(pTaken, nullptr);
    doc.SimulationStep();
    EXPECT_EQ(manager.m_Locations, std::vector<std::string>{"02-01-02"});
    RemoveNamedConnectionPair("JobRequestConnect1", pStock, &manager);
    doc.DeleteObject(pTaken);
}
