// An undone placement takes away all that the placement made: for every creation command (those
// of the creation table and those that place through a callback of their own), the element
// placed with its click and what it makes with it (the sections, cages, cameras and points it
// owns) leave the model with one undo, and the redo gives every one of them back with the record
// it had.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"

#include <gtest/gtest.h>
#include <string>

// Left out: each mesh import stands a step further from the last one, program-wide, and the
// import's own tests count those steps from the first.
constexpr unsigned kImportMesh = 33019;

TEST(PlaceUndoSweep, EveryCreationCommandsPlacementIsUndoneWholeAndRedoneAsItWas)
{
    CScopedMessageRecorder messages;
    int nPlaced = 0, nWithParts = 0;
    for (unsigned nCommand = 32768; nCommand < 34100; ++nCommand)
    {
        SCOPED_TRACE(nCommand);
        if (nCommand == kImportMesh)
            continue;
        CQoremuDoc doc;
        if (!doc.OnCreationCommand(nCommand))
            continue;
        doc.ExecutePlacement();
        if (doc.GetElements().empty())
            continue; // it places nothing by itself, or its class is not part of this program
        ++nPlaced;
        nWithParts += doc.GetElements().size() > 1 ? 1 : 0;
        doc.ClearSelection();
        const ElementRecords placed = RecordsOfElements(doc);
        ASSERT_TRUE(doc.Undo());
        std::string strLeft;
        for (CGLElement* p : doc.GetElements())
            strLeft += p->GetName() + " ";
        EXPECT_EQ(strLeft, "") << "left behind by the undone placement";
        ASSERT_TRUE(doc.Redo());
        doc.ClearSelection();
        EXPECT_TRUE(RecordsOfElements(doc) == placed) << "the redo gives back another model";
        doc.CloseDocument();
    }
    EXPECT_GT(nPlaced, 70);
    EXPECT_GE(nWithParts, 10);
}
