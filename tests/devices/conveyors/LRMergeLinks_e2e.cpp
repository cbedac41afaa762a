// Linking feeders to the inlets of the left/right merges as the editor's connector does: a feeder
// linked to inlet 1 feeds the branch inlet, one linked to the main inlet the main inlet.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

TEST(LRMergeLinks, AFeederLinkedToInletOneFeedsTheBranchInlet)
{
    RegisterAllClasses();
    for (const char* pszClass : {"CGLLRMergeConveyer", "CGLLRMergeConveyer2"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        auto* pMerge = b.CreateAs<CGLLRMergeConveyer>(pszClass, "LR_", 5.0f, 5.0f);
        CGLElement* pMain = AddStraightConveyor(b, 1.0f, 5.0f, 2.0);
        CGLElement* pBranch = AddStraightConveyor(b, 9.0f, 5.0f, 2.0, 180.0);
        b.Connect(pMain, pMerge);
        b.Connect(pBranch, pMerge, 1);
        int nInlets = -1, nOutlets = -1;
        EXPECT_TRUE(pMerge->GetConnectionCounts(&nInlets, &nOutlets));
        EXPECT_EQ(nInlets, 1);
        EXPECT_EQ(nOutlets, 0);
        EXPECT_EQ(pBranch->GetNextDevice(), pMerge);
        EXPECT_EQ(pMerge->IsInputOf(pBranch), 1);
        EXPECT_EQ(pMerge->IsInputOf(pMain), 0);

        // A load each feeder hands over lands on that feeder's inlet.
        CGLElement* pFromBranch = doc.CreateBox();
        CGLElement* pFromMain = doc.CreateBox();
        ASSERT_NE(pFromBranch, nullptr);
        ASSERT_NE(pFromMain, nullptr);
        pFromBranch->SetSize(0.3f, 0.3f, 0.3f);
        pFromMain->SetSize(0.3f, 0.3f, 0.3f);
        pFromBranch->SetParentDevice(pBranch);
        pFromMain->SetParentDevice(pMain);
        ASSERT_EQ(pMerge->AddBox(pFromBranch), 1);
        ASSERT_EQ(pMerge->AddBox(pFromMain), 1);
        EXPECT_EQ(pMerge->InletList(1), CElementList{pFromBranch});
        EXPECT_EQ(pMerge->InletList(0), CElementList{pFromMain});
    }
}

// Deleting a conveyor that feeds a merge's branch inlet and undoing it gives the merge its
// feeder back: the conveyor's loads ride the branch inlet again, not the main inlet.
TEST(MergeLinks, UndoingTheDeletionOfABranchFeederFeedsTheBranchInletAgain)
{
    RegisterAllClasses();
    for (const char* pszClass : {"CGLMergeConveyer", "CGLLRMergeConveyer", "CGLLRMergeConveyer2"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        auto* pMerge = b.CreateAs<CGLElement>(pszClass, "M_", 5.0f, 5.0f);
        pMerge->SetRightLeft(1);
        CGLElement* pMain = AddStraightConveyor(b, 1.0f, 5.0f, 2.0);
        CGLElement* pBranch = AddStraightConveyor(b, 9.0f, 5.0f, 2.0, 180.0);
        b.Connect(pMain, pMerge);
        b.Connect(pBranch, pMerge, 1);
        ASSERT_EQ(pMerge->IsInputOf(pBranch), 1);

        doc.ClearSelection();
        doc.SelectElement(pBranch);
        doc.OnDelete();
        EXPECT_EQ(pMerge->IsInputOf(pBranch), 0);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(pBranch->GetNextDevice(), pMerge);
        EXPECT_EQ(pMerge->IsInputOf(pBranch), 1);

        CGLElement* pLoad = doc.CreateBox();
        ASSERT_NE(pLoad, nullptr);
        pLoad->SetSize(0.3f, 0.3f, 0.3f);
        pLoad->SetParentDevice(pBranch);
        ASSERT_EQ(pMerge->AddBox(pLoad), 1);
        const CElementList* pBranchInlet = nullptr;
        if (auto* p = dynamic_cast<CGLMergeConveyer*>(pMerge))
            pBranchInlet = &p->InletList(1);
        else if (auto* q = dynamic_cast<CGLLRMergeConveyer*>(pMerge))
            pBranchInlet = &q->InletList(1);
        ASSERT_NE(pBranchInlet, nullptr);
        EXPECT_EQ(*pBranchInlet, CElementList{pLoad});
        // And a redo takes it away again.
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(pMerge->IsInputOf(pBranch), 0);
    }
}

// A model file may list a feeder of a branch inlet whose own link no longer leads there. When
// that feeder is deleted for good (at once, or kept by the history that is then let go), the
// left/right merges and the cross conveyor forget it, and selecting them afterwards highlights
// only the feeders that are left.
TEST(MergeLinks, AListedFeederWhoseLinkLeadsElsewhereIsForgottenWhenItGoes)
{
    RegisterAllClasses();
    const auto listed = [](CGLElement* pMerge, const CGLElement* pFeeder)
    {
        CElementList feeders;
        if (auto* pLR = dynamic_cast<CGLLRMergeConveyer*>(pMerge))
            for (const CElementList& list : pLR->m_BranchFeeders)
                feeders.insert(feeders.end(), list.begin(), list.end());
        else if (auto* pCross = dynamic_cast<CGLCrossConveyer*>(pMerge))
            feeders = pCross->GetBranchFeeders();
        int n = 0;
        for (CGLElement* p : feeders)
            n += p == pFeeder ? 1 : 0;
        return n;
    };
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_listed_feeder_" + std::to_string(::getpid()) + ".emu"))
                                    .string();
    for (const char* pszClass : {"CGLLRMergeConveyer", "CGLLRMergeConveyer2", "CGLCrossConveyer"})
        for (const bool bKept : {false, true})
        {
            SCOPED_TRACE(std::string(pszClass) + (bKept ? " kept by the history" : " at once"));
            std::string strStale, strLive;
            {
                CQoremuDoc doc;
                CModelBuilder b(doc, 20.0, 20.0);
                CGLElement* pMerge = b.CreateAs<CGLElement>(pszClass, "M_", 5.0f, 5.0f);
                CGLElement* pStale = AddStraightConveyor(b, 9.0f, 5.0f, 2.0, 180.0);
                CGLElement* pLive = AddStraightConveyor(b, 5.0f, 9.0f, 2.0, 270.0);
                strStale = pStale->GetName();
                strLive = pLive->GetName();
                b.Connect(pStale, pMerge, 1);
                b.Connect(pLive, pMerge, 1);
                pStale->m_pNextDevice = nullptr; // as the file will hold it
                CArchive out;
                out.SetFilePath(qpath::GetProgramFolder() + "/qoremu.emu");
                doc.WriteModel(out);
                std::ofstream file(strFile, std::ios::binary | std::ios::trunc);
                file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                           static_cast<std::streamsize>(out.GetBuffer().size()));
                ASSERT_TRUE(file.good());
            }
            auto pDoc = std::make_unique<CQoremuDoc>();
            ASSERT_TRUE(pDoc->OnOpenDocument(strFile));
            CGLElement* pMerge = nullptr;
            for (CGLElement* p : pDoc->GetElements())
                if (p->GetRuntimeClass()->m_lpszClassName == std::string(pszClass))
                    pMerge = p;
            ASSERT_NE(pMerge, nullptr);
            CGLElement* pStale = pDoc->FindElement(strStale);
            CGLElement* pLive = pDoc->FindElement(strLive);
            ASSERT_NE(pStale, nullptr);
            ASSERT_NE(pLive, nullptr);
            ASSERT_EQ(listed(pMerge, pStale), 1);

            pDoc->SetUndoDepth(bKept ? 100 : 0);
            pDoc->ClearSelection();
            pDoc->SelectElement(pStale);
            pDoc->OnDelete();
            if (bKept)
                pDoc->GetUndoManager()->Clear();
            ASSERT_EQ(pDoc->FindElement(strStale), nullptr);
            EXPECT_EQ(listed(pMerge, pStale), 0);
            EXPECT_EQ(listed(pMerge, pLive), 1);
            pDoc->ClearSelection();
            pDoc->SelectElement(pMerge);
            EXPECT_EQ(pLive->GetHighlight(), 3);
            pDoc->ClearSelection();
        }
    std::filesystem::remove(strFile);
}

// A conveyor with side inlets keeps only its last side feeder in its own link fields; deleting it
// with the delete command must still leave none of its side feeders linked to it, so that their
// loads stay on them in a run, and undoing the deletion links them all again.
TEST(MergeLinks, DeletingAConveyorWithTwoSideFeedersLeavesNeitherLinkedToIt)
{
    RegisterAllClasses();
    for (const char* pszClass : {"CGLMergeConveyer", "CGLLRMergeConveyer", "CGLLRMergeConveyer2",
                                 "CGLCrossConveyer", "CGLSectionConveyer"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        CGLElement* pMerge = b.CreateAs<CGLElement>(pszClass, "M_", 5.0f, 5.0f);
        CGLElement* pFirst = AddStraightConveyor(b, 9.0f, 5.0f, 2.0, 180.0);
        CGLElement* pSecond = AddStraightConveyor(b, 5.0f, 9.0f, 2.0, 270.0);
        b.Connect(pFirst, pMerge, 1);
        b.Connect(pSecond, pMerge, 1);
        ASSERT_EQ(pFirst->GetNextDevice(), pMerge);
        ASSERT_EQ(pSecond->GetNextDevice(), pMerge);

        doc.ClearSelection();
        doc.SelectElement(pMerge);
        doc.OnDelete();
        ASSERT_EQ(doc.FindElement(pMerge->GetName()), nullptr);
        EXPECT_EQ(pFirst->GetNextDevice(), nullptr);
        EXPECT_EQ(pSecond->GetNextDevice(), nullptr);

        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(pFirst->GetNextDevice(), pMerge);
        EXPECT_EQ(pSecond->GetNextDevice(), pMerge);

        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(pFirst->GetNextDevice(), nullptr);
        EXPECT_EQ(pSecond->GetNextDevice(), nullptr);

        CGLElement* aBoxes[2] = {doc.CreateBox(), doc.CreateBox()};
        CGLElement* aFeeders[2] = {pFirst, pSecond};
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_NE(aBoxes[i], nullptr);
            aBoxes[i]->SetSize(0.3f, 0.3f, 0.3f);
            ASSERT_EQ(aFeeders[i]->AddBox(aBoxes[i]), 1);
        }
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.25);
        doc.SetMaxSubStep(0.05);
        doc.SetEndTime(0);
        doc.StartSimulation();
        for (int i = 0; i < 40; ++i) // 10 s: each box reaches its feeder's end and stays there
            doc.SimulationStep();
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(aBoxes[i]->GetParentDevice(), aFeeders[i]);
            EXPECT_EQ(aFeeders[i]->GetWorkCount(), 1);
        }
    }
}
