// The stock line built with the model builder, written, read back and run headless.
#include "data/JobRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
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

// Racks of a model written before racks were carried by their stock (each a placed device of its
// own) and a rack added to it by the remote add-rack command stand in the stock's frame alike:
// their cells follow the stock when it is moved and turned.
TEST(StockLineRun, RacksOfAnOlderModelAndAnAddedRackFollowTheirStock)
{
    std::unique_ptr<CQoremuDoc> pDoc =
        OpenModelForSteps(TestDataDir() + "/fuzz/model/StockLine.emu");
    ASSERT_NE(pDoc, nullptr);
    auto* pStock = FindOfClass<CGLStock>(*pDoc, "STOCK_");
    ASSERT_NE(pStock, nullptr);
    ASSERT_EQ(pStock->GetWorkList().size(), 3u);
    for (CGLElement* p : pStock->GetWorkList())
        ASSERT_EQ(p->IsPlacedDevice(), 1) << "the model file is an older one";
    std::string strReply;
    pDoc->ExecuteRemoteCommand("ADD_RACK," + pStock->GetName(), strReply);
    CGLElement* pAdded = pDoc->FindElement(strReply);
    ASSERT_NE(pAdded, nullptr) << strReply;
    EXPECT_EQ(pAdded->IsPlacedDevice(), 0);
    EXPECT_EQ(pAdded->GetBank(), 4);
    ASSERT_EQ(pStock->GetWorkList().size(), 4u);

    struct SCell
    {
        float x, h, z;
    };
    auto cells = [&]
    {
        std::vector<SCell> v;
        for (int nBank = 1; nBank <= 4; ++nBank)
            for (int nBay = 1; nBay <= 2; ++nBay)
            {
                SCell c{};
                EXPECT_TRUE(pStock->GetCellWorldPosition(nBank, nBay, 2, &c.x, &c.h, &c.z));
                v.push_back(c);
            }
        return v;
    };
    const std::vector<SCell> before = cells();
    const float sx = pStock->GetPositionX(), sz = pStock->GetPositionY();
    pDoc->ExecuteRemoteCommand("MOVE," + pStock->GetName() + ",3,4,0", strReply);
    pDoc->ExecuteRemoteCommand("ROTATE," + pStock->GetName() + ",0,0,90", strReply);
    const std::vector<SCell> after = cells();
    ASSERT_EQ(after.size(), before.size());
    // Moved by (3, 4) on the plan and turned by 90 degrees about the height axis (the remote
    // commands give the plan offsets first and the height last).
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(after[i].x, sx + 3.0f + (before[i].z - sz), 1e-3);
        EXPECT_NEAR(after[i].h, before[i].h, 1e-4);
        EXPECT_NEAR(after[i].z, sz + 4.0f - (before[i].x - sx), 1e-3);
    }
}

// A walker heads for an in/out point of a rack by the point's world position: on a rack of an
// older model (placed on its own) as on one the stock carries, the point stands by the rack's
// cells wherever the stock has been moved and turned to.
TEST(StockLineRun, InOutPointsOfTheRacksOfAnOlderModelStandByTheirCells)
{
    std::unique_ptr<CQoremuDoc> pDoc =
        OpenModelForSteps(TestDataDir() + "/fuzz/model/StockLine.emu");
    ASSERT_NE(pDoc, nullptr);
    auto* pStock = FindOfClass<CGLStock>(*pDoc, "STOCK_");
    ASSERT_NE(pStock, nullptr);
    std::string strReply;
    pDoc->ExecuteRemoteCommand("ADD_RACK," + pStock->GetName(), strReply);
    CGLElement* pAdded = pDoc->FindElement(strReply);
    ASSERT_NE(pAdded, nullptr) << strReply;
    CGLElement* pOlder = pStock->GetWorkList().front();
    ASSERT_EQ(pOlder->IsPlacedDevice(), 1) << "the model file is an older one";
    pDoc->ExecuteRemoteCommand("MOVE," + pStock->GetName() + ",3,4,0", strReply);
    pDoc->ExecuteRemoteCommand("ROTATE," + pStock->GetName() + ",0,0,90", strReply);
    for (CGLElement* pRack : {pOlder, pAdded})
    {
        SCOPED_TRACE(pRack->GetName());
        // Command 33724 puts an in/out point on the selected rack.
        pDoc->ClearSelection();
        pDoc->SelectElement(pRack);
        ASSERT_TRUE(pDoc->OnCreationCommand(33724));
        ASSERT_FALSE(pRack->GetWorkList2().empty());
        auto* pPoint = dynamic_cast<CGLStockIOpoint*>(pRack->GetWorkList2().back());
        ASSERT_NE(pPoint, nullptr);
        // The point's offset from the cell of bay 1, level 1 in the rack's frame (x across, height,
        // along the bays) is its distance from that cell in the world.
        float x = 0, h = 0, z = 0;
        ASSERT_TRUE(pRack->GetCellPosition(1, 1, 1, &x, &h, &z));
        const double dAlong = std::hypot(pPoint->GetLocalX() - x, pPoint->GetPositionY() - z);
        float cx = 0, ch = 0, cz = 0;
        ASSERT_TRUE(pStock->GetCellWorldPosition(pRack->GetBank(), 1, 1, &cx, &ch, &cz));
        float px = 0, ph = 0, pz = 0;
        pPoint->GetCentre(&px, &ph, &pz);
        EXPECT_NEAR(std::hypot(px - cx, pz - cz), dAlong, 1e-3);
        EXPECT_NEAR(ph - ch, pPoint->GetPositionZ() - h, 1e-4);
        // Its two ends lie half its width to either side of it.
        for (auto end : {&CGLStockIOpoint::GetFrontEnd, &CGLStockIOpoint::GetBackEnd})
        {
            float ex = 0, eh = 0, ez = 0;
            (pPoint->*end)(&ex, &eh, &ez);
            EXPECT_NEAR(std::hypot(ex - px, ez - pz), pPoint->GetWidth() / 2.0f, 1e-4);
        }
    }
}

// The stock of the workers' store deleted by the user while the run stands still, storage
// requests sent for its empty cells, and given back by the undo: every record is as the model
// left alone has it, then and after a long run. Before, its racks came back with the marks of
// those requests cleared: the saved file differed, and the two models went on apart.
TEST(StockLineRun, AnUndoneDeleteOfAStockKeepsTheRequestsSentForItsCells)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("StockWorkers.emu"));
    models.Run(100);
    CGLElement* pStock = models.pEdited->FindElement("STOCK01");
    ASSERT_NE(pStock, nullptr);
    ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pStock));
    EXPECT_EQ(DifferingRecords(*models.pEdited, *models.pAlone), "");
    models.Run(1500);
    EXPECT_EQ(DifferingRecords(*models.pEdited, *models.pAlone), "");
    EXPECT_EQ(CountMade(*models.pEdited), CountMade(*models.pAlone));
}
