/*
 * Checks the variable table that workers and the document use: values are stored as texts and
 * converted when read, while object lists are stored beside them and owned by the table. The first
 * tests work on bare tables; later ones attach tables to a document, where a value whose name
 * starts with "%" goes to the document's shared table and one with "@" stays local. The round trip
 * writes the whole document model to bytes, reads it into a second document and compares both. The
 * last test drives real instruction lines through two workers and then resets first one worker,
 * then the document.
 */
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A record that counts its living copies, to see that every list level is freed.
class CCountedRecord : public CObject
{
public:
    CCountedRecord() { ++s_nAlive; }
    ~CCountedRecord() override { --s_nAlive; }
    // Shared by the whole process, so a test that counts has to set it to 0 before it creates its
    // first record.
    static inline int s_nAlive = 0;
};

// The record holds the table through a base pointer, hence the cast. The document must already
// have its table, since the result is not checked. The reference points into the document and must
// not outlive it.
CParametersOfILM& GlobalTable(CQoremuDoc& doc)
{
    return *dynamic_cast<CParametersOfILM*>(doc.GetRecord().m_pGlobalVariables.get());
}

// Returns a copy of the bytes, because the archive ends with this function.
std::vector<std::uint8_t> Write(CQoremuDoc& doc)
{
    CArchive out;
    doc.WriteModel(out);
    return out.GetBuffer();
}

// Runs one instruction line, written as in a job text, on the worker.
bool RunVariableLine(CGLInstructionListMan& worker, const std::vector<std::string>& words)
{
    CMessage line;
    line.SetCommand(words.front());
    // The signature maps the words after the command to named parameters. A command without a
    // signature still goes to the table, only with no parameters bound.
    if (const CCommandSignature* p = FindCommandSignature(words.front()))
        p->BindArgsToMessage(line, std::vector<std::string>(words.begin() + 1, words.end()));
    CInstructionCommandTable table(worker);
    return table.ExecuteLine(line);
}
} // namespace

// Each row asks one stored text for all four types. A number is read from the front of the text,
// so "12abc" gives 12 and "TRUE" gives 0. A bool is true for "TRUE" and "true" but not for "5". An
// absent name gives an empty text, 0 and false instead of an error.
TEST(ParametersOfILM, ValuesAreTextsReadByTheAskedType)
{
    CParametersOfILM table;
    table.SetInt("@n", 5);
    table.SetFloat("@f", 2.5f);
    table.SetBool("@b", true);
    table.SetString("@s", "12abc");
    table.SetString("@t", "true");
    struct SCase
    {
        const char* pszName;
        const char* pszText;
        int nInt;
        float fFloat;
        bool bBool;
    } cases[] = {
        {"@n", "5", 5, 5.0f, false},   {"@f", "2.500000", 2, 2.5f, false},
        {"@b", "TRUE", 0, 0.0f, true}, {"@s", "12abc", 12, 12.0f, false},
        {"@t", "true", 0, 0.0f, true}, {"@absent", "", 0, 0.0f, false},
        {"@N", "", 0, 0.0f, false}, // names are case-sensitive
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(table.GetString(c.pszName), c.pszText) << c.pszName;
        EXPECT_EQ(table.GetInt(c.pszName), c.nInt) << c.pszName;
        EXPECT_FLOAT_EQ(table.GetFloat(c.pszName), c.fFloat) << c.pszName;
        EXPECT_EQ(table.GetBool(c.pszName), c.bBool) << c.pszName;
    }
    // The old entry shows that GetNames replaces the content of the vector and does not append.
    // The names come back in the order in which they were set, not sorted.
    std::vector<std::string> names = {"stale"};
    table.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"@n", "@f", "@b", "@s", "@t"}));
    CParametersOfILM().GetNames(names);
    EXPECT_TRUE(names.empty());
}

TEST(ParametersOfILM, ListsAreOwnedAndFreedAtEveryLevel)
{
    CCountedRecord::s_nAlive = 0;
    {
        CParametersOfILM table;
        auto* pInner = new CObList;
        pInner->AddTail(new CCountedRecord);
        pInner->AddTail(new CCountedRecord);
        // Three records on two levels: two in the inner list and one directly in the outer list.
        // Freeing only the outer level would leave the counter above 0.
        auto* pOuter = new CObList;
        pOuter->AddTail(pInner);
        pOuter->AddTail(new CCountedRecord);
        table.SetList("@lists", pOuter);
        EXPECT_TRUE(table.IsList("@lists"));
        table.SetList("@lists", pOuter); // the same object: kept
        EXPECT_EQ(CCountedRecord::s_nAlive, 3);

        // Text and list are separate slots under one name. Setting the text makes IsList false,
        // yet the list stays reachable and owned.
        table.SetString("@lists", "text"); // a text keeps the list
        EXPECT_EQ(table.GetList("@lists"), pOuter);
        EXPECT_FALSE(table.IsList("@lists"));

        table.SetList("@one", new CCountedRecord);
        table.SetList("@one", new CCountedRecord); // replaced: the first one is deleted
        // The three records of "@lists" plus the one that remains under "@one".
        EXPECT_EQ(CCountedRecord::s_nAlive, 4);
        // Must also free the list that now stands behind a text, otherwise three records would
        // remain.
        table.RemoveAll();
        EXPECT_EQ(CCountedRecord::s_nAlive, 0);
        EXPECT_EQ(table.GetList("@lists"), nullptr);
    }
}

TEST(ParametersOfILM, PercentNamesLiveInTheDocumentsGlobalTable)
{
    CQoremuDoc doc;
    CParametersOfILM worker1;
    CParametersOfILM worker2;
    worker1.SetDocument(&doc);
    worker2.SetDocument(&doc);
    // Both tables need the document set before this, as the "%" name is looked up through it. The
    // second worker sees the value without ever having written it.
    worker1.SetString("%x", "shared");
    worker1.SetString("@x", "own");
    EXPECT_EQ(worker2.GetString("%x"), "shared");
    EXPECT_EQ(worker2.GetString("@x"), "");
    EXPECT_EQ(GlobalTable(doc).GetString("%x"), "shared");
    // Lists never route: a "%" list lives in the worker's own table.
    worker1.SetList("%list", new CObList);
    EXPECT_TRUE(worker1.IsList("%list"));
    EXPECT_FALSE(GlobalTable(doc).IsList("%list"));
}

TEST(ParametersOfILM, GlobalTableRoundTripsWithListsOfLists)
{
    CQoremuDoc doc;
    CParametersOfILM& global = GlobalTable(doc);
    global.SetInt("%count", 7);
    auto* pInner = new CObList;
    auto* pTexts = new CStringList;
    pTexts->m_aTexts = {"a", "b"};
    pInner->AddTail(pTexts);
    auto* pOuter = new CObList;
    pOuter->AddTail(pInner);
    // An empty inner list has to survive as an element of its own, so the outer list must come
    // back with two entries.
    pOuter->AddTail(new CObList);
    global.SetList("%lists", pOuter);
    const std::vector<std::uint8_t> bytes = Write(doc);

    CQoremuDoc read;
    CArchive in(bytes);
    std::string strError;
    ASSERT_TRUE(read.ReadModel(in, &strError)) << strError;
    CParametersOfILM& readGlobal = GlobalTable(read);
    EXPECT_EQ(readGlobal.GetInt("%count"), 7);
    EXPECT_TRUE(readGlobal.IsList("%lists"));
    auto* pReadOuter = dynamic_cast<CObList*>(readGlobal.GetList("%lists"));
    ASSERT_NE(pReadOuter, nullptr);
    ASSERT_EQ(pReadOuter->GetCount(), 2u);
    auto* pReadInner = dynamic_cast<CObList*>(pReadOuter->GetAt(0));
    ASSERT_NE(pReadInner, nullptr);
    auto* pReadTexts = dynamic_cast<CStringList*>(pReadInner->GetAt(0));
    ASSERT_NE(pReadTexts, nullptr);
    EXPECT_EQ(pReadTexts->m_aTexts, (std::vector<std::string>{"a", "b"}));
    const std::vector<std::uint8_t> again = Write(read);
    // The form with four iterators also copes with different lengths. Both iterators must reach
    // their ends, so a file that is merely a prefix of the other still counts as a difference.
    const auto diff = std::mismatch(again.begin(), again.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(diff.first == again.end() && diff.second == bytes.end())
        << "first difference at byte " << (diff.first - again.begin()) << " of " << bytes.size();
}

// Two workers of a model share what their lines write to "%" variables; each keeps its "@" ones.
// A worker's run reset empties only its own table; the document's reset empties the global one.
TEST(ParametersOfILM, WorkersShareGlobalVariablesUntilTheResetEmptiesThem)
{
    CQoremuDoc doc;
    auto* pFirst = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN1", 1, &doc);
    auto* pSecond = new CGLInstructionListMan(1.0f, 0.0f, 0.0f, "MAN2", 2, &doc);
    doc.AddElement(pFirst, true);
    doc.AddElement(pSecond, true);
    ASSERT_TRUE(RunVariableLine(*pFirst, {"SET_INT_VALUE", "%count", "5"}));
    ASSERT_TRUE(RunVariableLine(*pFirst, {"SET_VALUE", "@own", "mine"}));
    // The value is itself a variable name, so the worker stores what "%count" holds, "5", and not
    // the name. The float command turns the same text into "5.000000". "@own" belongs to the first
    // worker, so here it reads as empty.
    ASSERT_TRUE(RunVariableLine(*pSecond, {"SET_VALUE", "@copy", "%count"}));
    ASSERT_TRUE(RunVariableLine(*pSecond, {"SET_FLOAT_VALUE", "@asFloat", "%count"}));
    ASSERT_TRUE(RunVariableLine(*pSecond, {"SET_VALUE", "@other", "@own"}));
    CParametersOfILM& second = pSecond->GetVariables();
    EXPECT_EQ(second.GetString("@copy"), "5");
    EXPECT_EQ(second.GetString("@asFloat"), "5.000000");
    EXPECT_EQ(second.GetString("@other"), "");
    EXPECT_EQ(GlobalTable(doc).GetString("%count"), "5");
    std::vector<std::string> names;
    pFirst->GetVariables().GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"@own"})) << "a % name is not the worker's own";

    // "%count" is still readable through this worker afterwards, since it never lay in the
    // worker's own table.
    pFirst->ResetForRun();
    EXPECT_EQ(pFirst->GetVariables().GetString("@own"), "");
    EXPECT_EQ(pFirst->GetVariables().GetString("%count"), "5");
    // Reaches further than the shared table: the second worker's own "@copy" is empty afterwards
    // too.
    doc.OnSimulationReset();
    EXPECT_EQ(second.GetString("%count"), "");
    EXPECT_EQ(second.GetString("@copy"), "");
    GlobalTable(doc).GetNames(names);
    EXPECT_TRUE(names.empty());
}
