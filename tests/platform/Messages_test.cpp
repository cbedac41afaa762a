/*
 * Checks the recorder that stands in for message boxes and prompts, and the table of resource
 * strings. ShowMessageBox reaches the host in force, which notes the call and answers it at once.
 * Scoped recorders nest, and the default recorder takes over again when the outermost ends.
 */
#include "platform/Messages.h"

#include <gtest/gtest.h>

TEST(CMessageRecorder, RecordsEveryBoxAndAnswersQueuedThenDefault)
{
    CScopedMessageRecorder rec;
    EXPECT_EQ(ShowMessageBox("first", MB_OK | MB_ICONERROR, "ERROR"), IDOK);
    EXPECT_EQ(ShowMessageBox("delete?", MB_YESNO), IDYES); // the first button by default
    // A queued answer serves one box; the default set below applies once the queue is empty.
    rec.QueueAnswer(IDCANCEL);
    EXPECT_EQ(ShowMessageBox("go on?", MB_OKCANCEL), IDCANCEL);
    rec.SetDefaultAnswer(IDNO);
    EXPECT_EQ(ShowMessageBox("again?", MB_YESNO), IDNO);

    ASSERT_EQ(rec.GetCount(), 4u);
    // The type packs buttons and icon into one number, so each mask picks out its own part.
    const SRecordedMessage& m = rec.GetMessages()[0];
    EXPECT_EQ(m.m_strText, "first");
    EXPECT_EQ(m.m_strCaption, "ERROR");
    EXPECT_EQ(m.m_nType & MB_BUTTONMASK, MB_OK);
    EXPECT_EQ(m.m_nType & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(rec.GetMessages()[2].m_nAnswer, IDCANCEL);
    // Part of the text is enough for a match: the box said "go on?".
    EXPECT_TRUE(rec.Contains("go on"));
    EXPECT_FALSE(rec.Contains("missing"));
}

TEST(CMessageRecorder, PromptsAnswerWithTheProposedTextOrTheQueuedAnswer)
{
    CScopedMessageRecorder rec;
    std::string strValue = "proposed";
    EXPECT_TRUE(GetMessageHost().Prompt("Name?", "", strValue));
    EXPECT_EQ(strValue, "proposed");
    rec.QueuePromptAnswer(true, "typed");
    EXPECT_TRUE(GetMessageHost().Prompt("Name?", "", strValue));
    EXPECT_EQ(strValue, "typed");
    // A refused prompt must leave the caller's string alone, so "typed" stays and the queued text
    // is dropped.
    rec.QueuePromptAnswer(false, "ignored");
    EXPECT_FALSE(GetMessageHost().Prompt("Name?", "", strValue));
    EXPECT_EQ(strValue, "typed");
    ASSERT_EQ(rec.GetCount(), 3u);
    EXPECT_EQ(rec.GetMessages()[2].m_kind, SRecordedMessage::prompt);
    EXPECT_EQ(rec.GetMessages()[2].m_nAnswer, IDCANCEL);
}

TEST(CMessageRecorder, ScopedRecordersNestAndRestoreTheDefault)
{
    CMessageRecorder& def = GetDefaultMessageRecorder();
    // The default recorder outlives this test, so it is emptied here for the count of 1 to hold,
    // and again at the end.
    def.Clear();
    {
        CScopedMessageRecorder outer;
        {
            CScopedMessageRecorder inner;
            ShowMessageBox("inner");
            EXPECT_EQ(inner.GetCount(), 1u);
        }
        ShowMessageBox("outer");
        EXPECT_EQ(outer.GetCount(), 1u);
    }
    EXPECT_EQ(&GetMessageHost(), &def);
    ShowMessageBox("default");
    EXPECT_EQ(def.GetCount(), 1u);
    def.Clear();
}

TEST(ResourceStrings, TableIsSortedAndLookupFindsExactIds)
{
    const SResourceStringTable table = GetResourceStringTable();
    ASSERT_GT(table.m_nCount, 0u);
    // Strictly ascending also rules out duplicates, so each id below has just one text to find.
    for (std::size_t i = 1; i < table.m_nCount; ++i)
        EXPECT_LT(table.m_pEntries[i - 1].m_nId, table.m_pEntries[i].m_nId)
            << "string table ids must be ascending and unique at entry " << i;
    for (std::size_t i = 0; i < table.m_nCount; ++i)
        EXPECT_EQ(LoadResourceString(table.m_pEntries[i].m_nId), table.m_pEntries[i].m_pszText);

    EXPECT_EQ(LoadResourceString(12322), "没有模型文件。");
    EXPECT_EQ(LoadResourceString(104), "不能删除与OPC主机相连接着的设备");
    // Ids without an entry give an empty text: zero, the gap just below 12322, and a number too
    // large for a signed 32-bit integer.
    EXPECT_EQ(LoadResourceString(0), "");
    EXPECT_EQ(LoadResourceString(12321), "");
    EXPECT_EQ(LoadResourceString(4000000000u), "");

    CScopedMessageRecorder rec;
    // Passing an unsigned id instead of a text makes the box show the string loaded for it.
    ShowMessageBox(12322u);
    EXPECT_EQ(rec.GetMessages().at(0).m_strText, "没有模型文件。");
}
