#include "control/Denpyou.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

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
