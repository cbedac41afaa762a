// Links of a section conveyor's side inlets as the editor makes them: deleting the section cuts
// every feeder's link to it.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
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

// The document's refresh validates each section by its form: an exit code the form has no exit
// for becomes its main exit (code 1; code 2, the +Z side, in form 1), the form 5 option above 2
// goes back to 0 outside form 5, and a second branch exit is cut where the form has none.
TEST(SectionLinks, ARefreshKeepsOnlyTheExitsAndBranchLinksTheFormHas)
{
    RegisterAllClasses();
    struct SCase
    {
        int nForm, nExitBefore, nExitAfter;
        bool bSecondBranchKept;
    };
    const SCase aCases[] = {
        {0, 2, 1, false}, {0, 3, 3, false}, {1, 1, 2, false}, {1, 3, 3, false}, {3, 3, 1, false},
        {4, 3, 1, false}, {5, 2, 1, false}, {6, 2, 1, true},  {8, 3, 3, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        SCOPED_TRACE(c.nExitBefore);
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        auto* pSection =
            b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", 5.0f, 5.0f);
        pSection->SetForm(c.nForm);
        CGLElement* pSecond = AddStraightConveyor(b, 5.0f, 8.0f, 2.0, 90.0);
        ASSERT_TRUE(ConnectElementsSimple(pSection, pSecond, 2, 0));
        ASSERT_EQ(pSection->GetBranchNextDevice2(), pSecond);
        pSection->m_nDefaultExit = c.nExitBefore;
        pSection->m_nForm5Option = 3;
        doc.RefreshAllElements();
        EXPECT_EQ(pSection->m_nDefaultExit, c.nExitAfter);
        EXPECT_EQ(pSection->m_nForm5Option, c.nForm == 5 ? 3 : 0);
        EXPECT_EQ(pSection->GetBranchNextDevice2(), c.bSecondBranchKept ? pSecond : nullptr);
    }
}
