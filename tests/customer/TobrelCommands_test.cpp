/*
 * Sends creation commands by number to a document and checks which elements appear and how they
 * are linked. Some commands make an element that stands in the model once ExecutePlacement has
 * run, while others act at once on the selected element, so the selection has to be set before
 * such a command is sent. A message recorder takes the place of the user: it keeps the questions
 * asked and gives the answers queued beforehand.
 */
#include "customer/TobrelDummy.h"
#include "customer/TobrelPallet.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Null stands for none as well as for two or more, so a non-null result proves that exactly one T
// is among the document's elements.
template <class T> T* Only(CQoremuDoc& doc)
{
    T* pFound = nullptr;
    int n = 0;
    for (CGLElement* p : doc.GetElements())
        if (auto* pT = dynamic_cast<T*>(p))
        {
            pFound = pT;
            ++n;
        }
    return n == 1 ? pFound : nullptr;
}
} // namespace

TEST(TobrelCommands, PalletAndBarrierArePlacedByTheirCreationCommands)
{
    CScopedMessageRecorder messages;
    for (unsigned nCommand : {33064u, 33070u})
    {
        SCOPED_TRACE(nCommand);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        CGLElement* p = doc.GetElements().front();
        EXPECT_EQ(p->GetName().rfind(nCommand == 33064u ? "PALLET2_" : "BARRIER_", 0), 0u);
        EXPECT_NE(nCommand == 33064u ? dynamic_cast<CTobrelPallet*>(p) : nullptr,
                  nCommand == 33064u ? nullptr : p);
    }
}

TEST(TobrelCommands, SelectedPalletAndRackTakeTheirItems)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    // 33065: a pallet handed to the selected element.
    ASSERT_TRUE(doc.OnCreationCommand(32771));
    doc.ExecutePlacement();
    CGLElement* pHolder = doc.GetElements().front();
    doc.SelectElement(pHolder);
    ASSERT_TRUE(doc.OnCreationCommand(33065));
    auto* pPallet = Only<CTobrelPallet>(doc);
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(pPallet->GetParentDevice(), pHolder);

    // 33066: boxes while the loadable height is above 0.3 m.
    doc.ClearSelection();
    doc.SelectElement(pPallet);
    pPallet->SetLimit(1);
    int nAdded = 0;
    // The command reports success even when no box is added, so the boxes are counted by the
    // change in the pallet's item count.
    for (int i = 0; i < 60; ++i)
    {
        const int nBefore = pPallet->GetItemCount();
        ASSERT_TRUE(doc.OnCreationCommand(33066));
        nAdded += pPallet->GetItemCount() - nBefore;
    }
    // Sixty tries are more than the pallet has room for, so the adding has to stop by itself on
    // the way.
    EXPECT_GT(nAdded, 9);
    EXPECT_LT(nAdded, 60);
    EXPECT_FALSE(pPallet->GetLoadableHeight() > 0.3f);
    ASSERT_GT(pPallet->GetItemCount(), 0);
    EXPECT_EQ(pPallet->GetItems()[0]->m_strName.rfind("BOX2_0", 0), 0u) << "a numbered name";
    EXPECT_EQ(doc.FindElementByName(pPallet->GetItems()[0]->m_strName), nullptr)
        << "the pallet's own, not the model's";

    // 33728: a barrier along the selected rack; a second one only when the user agrees.
    CGLRack* pRack = new CGLRack;
    std::string strName;
    pRack->m_nId = doc.NewElementName("RACK_", strName);
    pRack->m_strName = strName;
    pRack->SetDocument(&doc);
    doc.AddElement(pRack, true);
    doc.ClearSelection();
    doc.SelectElement(pRack);
    ASSERT_TRUE(doc.OnCreationCommand(33728));
    auto* pFirst = dynamic_cast<CTobrelDummy*>(pRack->GetAttachedElement());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetParentDevice(), pRack);
    EXPECT_FLOAT_EQ(pFirst->m_fColor1G, 1.0f);
    EXPECT_EQ(pFirst->IsPlacedDevice(), 0); // a part of the rack, not a selectable device
    // Earlier messages are dropped so that the count of 1 below is this question alone. The answer
    // is queued first because the question comes up while the command runs.
    messages.Clear();
    messages.QueueAnswer(IDCANCEL);
    ASSERT_TRUE(doc.OnCreationCommand(33728));
    EXPECT_EQ(pRack->GetAttachedElement(), pFirst);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "障碍物已存在。\n您要重做码？");
    messages.QueueAnswer(IDOK);
    ASSERT_TRUE(doc.OnCreationCommand(33728));
    EXPECT_NE(pRack->GetAttachedElement(), nullptr);
    EXPECT_NE(pRack->GetAttachedElement(), pFirst);
    EXPECT_NE(Only<CTobrelDummy>(doc), nullptr); // never two
}
