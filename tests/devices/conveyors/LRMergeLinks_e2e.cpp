// Linking feeders to the inlets of the left/right merges as the editor's connector does: a feeder
// linked to inlet 1 feeds the branch inlet, one linked to the main inlet the main inlet.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>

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
