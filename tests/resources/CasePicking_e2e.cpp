// A worker picking by product code, built with the model builder, written, read back and run
// headless: one request sends it to the stock cell holding P, where it picks 25 pieces into a
// picking cart its job manager makes for it, packed into named cases and a loose piece, which
// it then hands to the outbound conveyor and its sink.
#include "control/jobs/GLJobManager.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// The pieces a load holds: a carton its own, a pallet of loose goods (or folding container)
// those of its cartons.
int PiecesOf(CGLElement* pLoad)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return pCarton->CountPackPieces(1);
    if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pLoad))
        return pPallet->CountPackPieces(1);
    return 0;
}

int PiecesOfCell(CGLStock& stock, int nBank, int nBay, int nLevel)
{
    int n = 0;
    if (const CElementList* pList = stock.FindCellList(nBank, nBay, nLevel))
        for (CGLElement* pLoad : *pList)
            n += PiecesOf(pLoad);
    return n;
}
// The run's settings of the case-picking tests; the manager gathers its worker as a reset would
// (a reset of the whole model would empty the stock's cells).
void PrepareCasePickingRun(CQoremuDoc& doc, CGLJobManager& manager)
{
    doc.SetEndTime(3000);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    manager.ResetForRun();
}
} // namespace

TEST(CasePicking, TwentyFivePiecesReachTheSinkInTheirNamedCases)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCasePickingModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    CGLElement* pOut = doc.FindElementByName("CONVEYOR_OUT");
    auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_PICK"));
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pOut, nullptr);
    ASSERT_NE(pManager, nullptr);
    ASSERT_EQ(PiecesOfCell(*pStock, 1, 1, 1), 40);
    auto* pSink = dynamic_cast<CGLPartSink*>(pOut->GetNextDevice());
    ASSERT_NE(pSink, nullptr);

    PrepareCasePickingRun(doc, *pManager);
    doc.StartSimulation();
    std::map<std::string, int> delivered; // barcode -> pieces, as they reach the conveyor
    for (int i = 0; i < 6000 && delivered.size() < 4; ++i)
    {
        doc.SimulationStep();
        for (CGLElement* pLoad : pOut->GetWorkList())
            delivered.emplace(pLoad->GetBarCode(), PiecesOf(pLoad));
    }
    for (int i = 0; i < 600 && !pOut->GetWorkList().empty(); ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);

    const std::map<std::string, int> expected = {
        {"C1S1", 8}, {"C1S2", 8}, {"C1S3", 8}, {"C1B1", 1}};
    EXPECT_EQ(delivered, expected) << "25 / 3 = 8 pieces a case, one loose";
    EXPECT_TRUE(pOut->GetWorkList().empty());
    EXPECT_EQ(pSink->GetAcceptedCount(), 4) << "the sink took every case";
    EXPECT_EQ(PiecesOfCell(*pStock, 1, 1, 1), 15) << "the cell is down by 25";
    EXPECT_TRUE(pManager->GetJobQueue().empty());
}

// The user stops the picking run while cases stand on the outbound conveyor, deletes the conveyor
// and undoes it, and the planning system's START runs on with the history kept. The cases given
// back are the history's: the sink takes them with the cartons they hold, and the model ends as
// the run left alone does, with no carton standing in it held by nothing.
TEST(CasePicking, CasesGivenBackByTheUndoLeaveWithTheirCartonsInARunThatKeepsTheHistory)
{
    RegisterAllClasses();
    std::map<std::string, std::vector<std::string>> loadsLeft; // by the delete undone or not
    for (const bool bDeleteUndone : {false, true})
    {
        SCOPED_TRACE(bDeleteUndone ? "conveyor deleted and undone" : "left alone");
        CQoremuDoc built;
        BuildCasePickingModel(built);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_PICK"));
        CGLElement* pOut = doc.FindElementByName("CONVEYOR_OUT");
        ASSERT_NE(pManager, nullptr);
        ASSERT_NE(pOut, nullptr);
        auto* pSink = dynamic_cast<CGLPartSink*>(pOut->GetNextDevice());
        ASSERT_NE(pSink, nullptr);
        PrepareCasePickingRun(doc, *pManager);
        doc.OnSimulationStartStop();
        for (int i = 0; i < 401; ++i)
            doc.SimulationStep();
        doc.OnSimulationStartStop();
        ASSERT_FALSE(doc.IsRunning());
        ASSERT_EQ(pOut->GetWorkList().size(), 2u) << "two cases on the conveyor";
        if (bDeleteUndone)
        {
            doc.ClearSelection();
            doc.SelectElement(pOut);
            doc.OnDelete();
            ASSERT_EQ(doc.FindElementByName("CONVEYOR_OUT"), nullptr);
            ASSERT_TRUE(doc.Undo());
            ASSERT_EQ(pOut->GetWorkList().size(), 2u);
        }
        std::string strReply;
        doc.ExecuteRemoteCommand("START", strReply);
        ASSERT_EQ(strReply, "START Simulation");
        for (int i = 0; i < 6000 && pSink->GetAcceptedCount() < 4; ++i)
            doc.SimulationStep();
        EXPECT_EQ(pSink->GetAcceptedCount(), 4);
        doc.SimulationStep(); // the sink's removals of the last step
        std::vector<std::string>& left = loadsLeft[bDeleteUndone ? "undone" : "alone"];
        for (CGLElement* p : doc.GetElements())
            if (IsLoadElement(p))
            {
                EXPECT_NE(p->GetParentDevice(), nullptr) << p->GetName() << " is held by nothing";
                left.push_back(p->GetName());
            }
        doc.OnSimulationStartStop();
    }
    EXPECT_EQ(loadsLeft["undone"], loadsLeft["alone"]);
}
