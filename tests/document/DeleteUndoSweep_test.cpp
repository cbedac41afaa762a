// An undone delete gives the model back as it was: for every element class placed by the user
// and deleted with its selection, an undo brings back every element the placement made, each
// with the record it had, and so does an undo after a redo.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "tests/support/ElementClasses.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
void ExpectSweptModelBack(CQoremuDoc& doc, const ElementRecords& before)
{
    const ElementRecords after = RecordsOfElements(doc);
    for (const auto& [strName, bytes] : before)
    {
        const auto it = after.find(strName);
        if (it == after.end())
            ADD_FAILURE() << strName << " is not back";
        else
            EXPECT_TRUE(it->second == bytes) << strName << " came back otherwise";
    }
    EXPECT_EQ(after.size(), before.size());
}
} // namespace

TEST(DeleteUndoSweep, EveryPlacedClassComesBackFromAnUndoneDeleteAsItWas)
{
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        if (strClass == "CDummyBox")
            continue; // a holder's placeholder is freed at once when deleted: nothing to undo
        CQoremuDoc doc;
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "ELEMENT_");
        if (pElement == nullptr)
            continue;
        doc.ClearSelection();
        const std::string strName = pElement->GetName();
        const ElementRecords before = RecordsOfElements(doc);
        doc.SelectElement(pElement);
        doc.OnDelete();
        doc.ClearSelection();
        if (doc.FindElement(strName) != nullptr)
            continue; // it refuses to be deleted
        if (!doc.Undo())
        {
            ADD_FAILURE() << "the delete cannot be undone";
            doc.CloseDocument();
            continue;
        }
        doc.ClearSelection();
        ExpectSweptModelBack(doc, before);
        EXPECT_TRUE(doc.Redo());
        EXPECT_TRUE(doc.Undo());
        doc.ClearSelection();
        ExpectSweptModelBack(doc, before);
        doc.CloseDocument();
    }
}
