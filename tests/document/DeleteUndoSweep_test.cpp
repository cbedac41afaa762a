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

// A delete takes the loads an element holds along with it, and its undo gives them back to it:
// for every element class placed by the user and given a load, no load is left behind held by
// an element that is gone, and the undo brings the load back held where it was.
TEST(DeleteUndoSweep, EveryPlacedClassHoldingALoadHoldsItAgainAfterAnUndoneDelete)
{
    int nHolding = 0;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        if (strClass == "CDummyBox")
            continue;
        CQoremuDoc doc;
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "ELEMENT_");
        if (pElement == nullptr)
            continue;
        CGLElement* pLoad = doc.CreateBox();
        ASSERT_NE(pLoad, nullptr);
        int nKind = -1, nIndex = -1;
        if (pElement->AddBox(pLoad) != 1 || pLoad->GetParentDevice() == nullptr ||
            pLoad->GetParentDevice()->FindChildPlace(pLoad, &nKind, &nIndex) != 1)
        {
            doc.CloseDocument();
            continue;
        }
        ++nHolding;
        doc.ClearSelection();
        const std::string strName = pElement->GetName(), strLoad = pLoad->GetName();
        const std::string strHolder = pLoad->GetParentDevice()->GetName();
        const std::size_t nElements = RecordsOfElements(doc).size();
        doc.SelectElement(pElement);
        doc.OnDelete();
        doc.ClearSelection();
        if (doc.FindElement(strName) != nullptr)
        {
            doc.CloseDocument();
            continue; // it refuses to be deleted
        }
        if (CGLElement* pLeft = doc.FindElement(strLoad))
        {
            CGLElement* pParent = pLeft->GetParentDevice();
            EXPECT_TRUE(pParent == nullptr || doc.FindElement(pParent->GetName()) == pParent)
                << "the load is left held by an element that is gone";
        }
        ASSERT_TRUE(doc.Undo());
        doc.ClearSelection();
        EXPECT_EQ(RecordsOfElements(doc).size(), nElements);
        CGLElement* pBack = doc.FindElement(strLoad);
        ASSERT_NE(pBack, nullptr) << "the load is not back";
        CGLElement* pParent = pBack->GetParentDevice();
        ASSERT_NE(pParent, nullptr) << "the load is back held by nothing";
        EXPECT_EQ(pParent->GetName(), strHolder) << "the load is back held elsewhere";
        int nKindBack = -1, nIndexBack = -1;
        EXPECT_EQ(pParent->FindChildPlace(pBack, &nKindBack, &nIndexBack), 1)
            << "its holder does not hold it again";
        EXPECT_EQ(nKindBack, nKind);
        EXPECT_EQ(nIndexBack, nIndex);
        doc.CloseDocument();
    }
    EXPECT_GT(nHolding, 50);
}
