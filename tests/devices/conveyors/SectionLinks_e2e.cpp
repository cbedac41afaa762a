// Links of a section conveyor's side inlets as the editor makes them: deleting the section cuts
// every feeder's link to it.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>

TEST(SectionLinks, DeletingASectionCutsTheLinkOfEverySideFeeder)
{
    RegisterAllClasses();
    for (int nUndoDepth : {0, 20})
    {
        SCOPED_TRACE(nUndoDepth);
        CQoremuDoc doc;
        doc.SetUndoDepth(nUndoDepth);
        CModelBuilder b(doc, 20.0, 20.0);
        auto* pSection =
            b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", 5.0f, 5.0f);
        CGLElement* pBack = AddStraightConveyor(b, 3.0f, 5.0f, 2.0);
        CGLElement* pSide1 = AddStraightConveyor(b, 5.0f, 8.0f, 2.0, 90.0);
        CGLElement* pSide2 = AddStraightConveyor(b, 5.5f, 8.0f, 2.0, 90.0);
        b.Connect(pBack, pSection);
        b.Connect(pSide1, pSection, 1);
        b.Connect(pSide2, pSection, 1);
        ASSERT_EQ(pSection->IsInputOf(pSide1), 1);
        ASSERT_EQ(pSection->IsInputOf(pSide2), 1);
        ASSERT_EQ(pSection->GetSideInlets(1).size(), 2u);
        doc.ClearSelection();
        doc.SelectElement(pSection);
        doc.OnDelete();
        EXPECT_EQ(pBack->GetNextDevice(), nullptr);
        EXPECT_EQ(pSide1->GetNextDevice(), nullptr);
        EXPECT_EQ(pSide2->GetNextDevice(), nullptr);
        if (nUndoDepth == 0)
            continue;
        // The undo gives the section its feeders back, on their side inlet; a redo cuts them again.
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(pSide1->GetNextDevice(), pSection);
        EXPECT_EQ(pSide2->GetNextDevice(), pSection);
        EXPECT_EQ(pSection->IsInputOf(pSide1), 1);
        EXPECT_EQ(pSection->IsInputOf(pSide2), 1);
        EXPECT_EQ(pSection->GetPreviousDevice(), pBack);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(pSide1->GetNextDevice(), nullptr);
        EXPECT_EQ(pSide2->GetNextDevice(), nullptr);
    }
}
