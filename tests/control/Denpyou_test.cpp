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
    const CWordArray& b = *static_cast<CWordArray*>(*slip.m_Items.Find("B"));
    EXPECT_EQ(b.m_aValues[1], 2);

    CArchive out;
    out.WriteObject(&slip);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CDenpyou)));
    EXPECT_TRUE(static_cast<CDenpyou*>(pCopy.get())->IsComplete(1));
    EXPECT_TRUE(CDenpyou().IsComplete(1));
}
