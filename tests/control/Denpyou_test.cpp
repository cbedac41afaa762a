#include "control/Denpyou.h"
#include "control/DepalRule.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <gtest/gtest.h>

TEST(Denpyou, PlannedAndDoneCountsAndCompletion)
{
    CScopedMessageRecorder messages;
    CDenpyou slip;
    slip.AddCount("A", 2);
    slip.AddCount("A", 1);
    slip.AddCount("B", 1);
    bool bComplete = false;
    EXPECT_FALSE(slip.CountDone("NONE", 1, bComplete));
    EXPECT_EQ(messages.GetCount(), 1); // no such item
    EXPECT_TRUE(messages.Contains("没有预约商品(NONE)。"));
    EXPECT_FALSE(slip.CountDone("A", 2, bComplete));
    EXPECT_FALSE(bComplete);
    EXPECT_FALSE(slip.CountDone("A", 1, bComplete)); // A reaches its plan, B does not
    EXPECT_TRUE(bComplete);
    EXPECT_FALSE(slip.IsComplete(1));
    bComplete = false;
    EXPECT_TRUE(slip.CountDone("B", 1, bComplete));
    EXPECT_TRUE(slip.IsComplete(1));
    EXPECT_TRUE(slip.CountDone("B", 1, bComplete)); // past the plan: reported, and stored
    EXPECT_EQ(messages.GetCount(), 2);
    EXPECT_TRUE(messages.Contains("有可能数据不整合。"));
    const CWordArray& b = *static_cast<CWordArray*>(*slip.m_Items.Find("B"));
    EXPECT_EQ(b.m_aValues[1], 2);

    CArchive out;
    out.WriteObject(&slip);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CDenpyou)));
    EXPECT_TRUE(static_cast<CDenpyou*>(pCopy.get())->IsComplete(1));
    EXPECT_TRUE(CDenpyou().IsComplete(1));

    // The leading version word is skipped: a slip that says 7 reads alike.
    slip.SetKey("SLIP_1");
    CArchive fields;
    slip.Serialize(fields);
    std::vector<std::uint8_t> bytes(fields.GetBuffer().begin(), fields.GetBuffer().end());
    ASSERT_GE(bytes.size(), 4u);
    bytes[0] = 7;
    CArchive later(bytes);
    CDenpyou read;
    read.Serialize(later);
    EXPECT_EQ(later.GetBytesLeft(), 0u);
    EXPECT_EQ(read.GetKey(), "SLIP_1");
    EXPECT_TRUE(read.IsComplete(1));
}

// A pallet counts against its slip with its sorting code and the pieces of all it carries, a
// carton with its item code and its own pieces; any other load counts nothing.
TEST(Denpyou, LoadsCountWithTheirCodesAndPieces)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CDenpyou slip;
    slip.AddCount("SORT", 5);
    slip.AddCount("ITEM", 4);
    auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
    pPallet->SetSize(3.0f, 3.0f, 1.0f);
    pPallet->SetShiwakeCode("SORT");
    for (int nPieces : {2, 3})
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        ASSERT_NE(pCarton, nullptr);
        pCarton->SetProductCode("OTHER");
        pCarton->SetQuantity(nPieces);
        pCarton->SetSize(0.2f, 0.2f, 0.2f);
        ASSERT_TRUE(pPallet->AddBox(pCarton));
    }
    bool bComplete = false;
    EXPECT_FALSE(slip.AddLoad(pPallet, bComplete)); // ITEM is not done yet
    EXPECT_TRUE(bComplete);
    EXPECT_EQ(static_cast<CWordArray*>(*slip.m_Items.Find("SORT"))->m_aValues[1], 5);

    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
    ASSERT_NE(pCarton, nullptr);
    pCarton->SetProductCode("PRD"); // a carton counts by its group, not its product
    pCarton->SetLoadText2("ITEM");
    pCarton->SetQuantity(4);
    bComplete = false;
    EXPECT_TRUE(slip.AddLoad(pCarton, bComplete));
    EXPECT_TRUE(bComplete);

    CGLElement other;
    other.SetShiwakeCode("SORT");
    EXPECT_FALSE(slip.AddLoad(&other, bComplete));
    EXPECT_FALSE(slip.AddLoad(nullptr, bComplete));
    EXPECT_EQ(static_cast<CWordArray*>(*slip.m_Items.Find("SORT"))->m_aValues[1], 5);
    EXPECT_EQ(messages.GetCount(), 0u);

    // A new rule group: setting 1, any row holds, the pattern column false.
    const CDepalRule group;
    EXPECT_EQ(group.m_strName, "");
    EXPECT_EQ(group.m_nSetting, 1);
    EXPECT_TRUE(group.IsOrGroup());
    EXPECT_EQ(group.m_bDefaultLastColumn, 0);
    EXPECT_EQ(group.GetRowCount(), 0);
}
