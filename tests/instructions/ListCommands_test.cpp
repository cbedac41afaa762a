#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "tests/support/OpenedModel.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// Runs one line through the worker's general commands; false when its handler failed.
bool RunLine(CInstructionCommandTable& table, const std::string& strText)
{
    std::string strKeyword;
    Texts args;
    SplitCommandAndArgs(strText, ",", strKeyword, args);
    CMessage line;
    line.SetCommand(strKeyword);
    FindCommandSignature(strKeyword)->BindArgsToMessage(line, args);
    try
    {
        return table.Execute(strKeyword, line);
    }
    catch (const CResult&)
    {
        return false;
    }
}

struct SLists
{
    SLists() { worker.m_pDocument = &doc; }

    bool Run(const std::string& strText) { return RunLine(table, strText); }

    CParametersOfILM& Vars() { return worker.GetVariables(); }

    CQoremuDoc doc;
    CGLInstructionListMan worker;
    CInstructionCommandTable table{worker};
};

int g_nLinesDeleted = 0;

// An order line that counts its deletion.
struct SCountedLine : COrderData
{
    ~SCountedLine() override { ++g_nLinesDeleted; }
};

template <class TLine = COrderData> CObList* OrderLines(int nCount)
{
    auto* pList = new CObList;
    for (int i = 0; i < nCount; ++i)
    {
        auto* pLine = new TLine;
        pLine->SetData("G" + std::to_string(i), 0);
        pList->AddTail(pLine);
    }
    return pList;
}
} // namespace

TEST(ListCommands, StringListWalkByPositions)
{
    SLists s;
    ASSERT_TRUE(s.Run("NEW_STRINGLIST, @l.x"));
    for (const char* psz : {"b", "c"})
        ASSERT_TRUE(s.Run(std::string("ADD_LIST_TAIL, @l, ") + psz));
    ASSERT_TRUE(s.Run("ADD_LIST_HEAD, @l, a"));
    ASSERT_TRUE(s.Run("GET_LIST_HEAD_POSITION, @l, @pos"));
    Texts walked;
    std::vector<int> positions;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(s.Run("IS_POSITION_VALID, @pos"));
        ASSERT_TRUE(s.worker.GetConditionResult());
        ASSERT_TRUE(s.Run("GET_LIST_ELEMENT_NEXT, @l, @pos, @e"));
        walked.push_back(s.Vars().GetString("@e"));
        positions.push_back(s.Vars().GetInt("@pos"));
    }
    EXPECT_EQ(walked, (Texts{"a", "b", "c"}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, -1}));
    ASSERT_TRUE(s.Run("IS_POSITION_VALID, @pos"));
    EXPECT_FALSE(s.worker.GetConditionResult());
    s.Vars().SetString("@e", "kept");
    EXPECT_TRUE(s.Run("GET_LIST_ELEMENT_NEXT, @l, @pos, @e")); // no element: nothing written
    EXPECT_EQ(s.Vars().GetString("@e"), "kept");

    // Backwards from the head: the head is given and the position becomes -1.
    ASSERT_TRUE(s.Run("GET_LIST_HEAD_POSITION, @l, @back"));
    ASSERT_TRUE(s.Run("GET_LIST_ELEMENT_PREV, @l, @back, @e"));
    EXPECT_EQ(s.Vars().GetString("@e"), "a");
    EXPECT_EQ(s.Vars().GetInt("@back"), -1);
    ASSERT_TRUE(s.Run("IS_POSITION_VALID, @unnamed")); // a position no variable holds reads 0
    EXPECT_TRUE(s.worker.GetConditionResult());

    EXPECT_TRUE(s.Run("REMOVE_LIST_TAIL, @l, @e"));
    EXPECT_EQ(s.Vars().GetString("@e"), "c");
    EXPECT_FALSE(s.Run("CHECK_EMPTY_LIST, @l, @status")); // a string list fails
    EXPECT_FALSE(s.Run("NEW_LIST, plain"));
}

TEST(ListCommands, ObjectListsHoldCopiesAndMoveOutOnRemove)
{
    SLists s;
    s.Vars().SetList("@orders", OrderLines(3));
    ASSERT_TRUE(s.Run("NEW_LIST, @target"));
    ASSERT_TRUE(s.Run("ADD_LIST_TAIL, @target, @orders"));
    auto* pTarget = dynamic_cast<CObList*>(s.Vars().GetList("@target"));
    auto* pSource = dynamic_cast<CObList*>(s.Vars().GetList("@orders"));
    ASSERT_EQ(pTarget->GetCount(), 3u);
    ASSERT_EQ(pSource->GetCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(pTarget->GetAt(i), pSource->GetAt(i));
        EXPECT_EQ(static_cast<COrderData*>(pTarget->GetAt(i))->GetData(0), "G" + std::to_string(i));
    }
    // Before the head, the copied lines keep their order too.
    s.Vars().SetList("@more", OrderLines(2));
    static_cast<COrderData*>(dynamic_cast<CObList*>(s.Vars().GetList("@more"))->GetAt(1))
        ->SetData("H1", 0);
    ASSERT_TRUE(s.Run("ADD_LIST_HEAD, @target, @more"));
    ASSERT_EQ(pTarget->GetCount(), 5u);
    std::string strOrder;
    for (const CObject* p : *pTarget)
        strOrder += static_cast<const COrderData*>(p)->GetData(0) + " ";
    EXPECT_EQ(strOrder, "G0 H1 G0 G1 G2 ");
    ASSERT_TRUE(s.Run("REMOVE_LIST_HEAD, @target, @line"));
    ASSERT_TRUE(s.Run("REMOVE_LIST_HEAD, @target, @line"));
    EXPECT_FALSE(s.Run("ADD_LIST_HEAD, @target, @nothing"));
    s.Vars().SetList("@odd", new CStringList); // not a copyable kind
    EXPECT_FALSE(s.Run("ADD_LIST_TAIL, @target, @odd"));
    EXPECT_EQ(pTarget->GetCount(), 3u);

    CObject* pHead = pTarget->GetAt(0);
    ASSERT_TRUE(s.Run("REMOVE_LIST_HEAD, @target, @line"));
    EXPECT_EQ(s.Vars().GetList("@line"), pHead); // moved, not copied
    ASSERT_TRUE(s.Run("GET_LIST_TAIL, @target, @copy"));
    EXPECT_NE(s.Vars().GetList("@copy"), pTarget->GetAt(1));

    ASSERT_TRUE(s.Run("NEW_LIST, @empty"));
    s.worker.SetConditionResult(false);
    ASSERT_TRUE(s.Run("CHECK_EMPTY_LIST, @empty, @status"));
    EXPECT_TRUE(s.Vars().GetBool("@status"));
    EXPECT_FALSE(s.worker.GetConditionResult()); // the condition is not touched
    ASSERT_TRUE(s.Run("GET_LIST_TAIL_POSITION, @empty, @pos"));
    EXPECT_EQ(s.Vars().GetInt("@pos"), -1);
    EXPECT_FALSE(s.Run("REMOVE_LIST_HEAD, @empty, @e"));
    s.worker.SetNotFlag(true);
    ASSERT_TRUE(s.Run("IS_EMPTY_LIST, @empty"));
    EXPECT_FALSE(s.worker.GetConditionResult());
    ASSERT_TRUE(s.Run("IS_NOT_EMPTY_LIST, @nolist"));
    EXPECT_FALSE(s.worker.GetConditionResult());
}

// A failed read sets the condition FALSE before the line stops; a literal Item names no variable,
// so nothing is written while the condition is still TRUE.
TEST(ListCommands, ItemFromPickingListText)
{
    struct SCase
    {
        const char* pszText;
        const char* pszIndex;
        const char* pszItemArg;
        bool bFound;
        const char* pszItem;
    } cases[] = {
        {"*A:X:*B:Y:", "0", "@item", true, "A"},   {"*A:X:*B:Y:", "1", "@item", true, "A"},
        {"*A:X:*B:Y:", "2", "@item.x", true, "B"}, {"*A:X:*B:Y:", "3", "@item", false, "old"},
        {"NULL", "1", "@item", false, "old"},      {"*A", "1", "@item", false, "old"},
        {"*A:X:", "1", "item", true, "old"}};
    for (const SCase& c : cases)
    {
        SLists s;
        s.Vars().SetString("@item", "old");
        s.Vars().SetString("item", "old");
        s.worker.SetConditionResult(!c.bFound);
        const std::string strLine = std::string("GET_ITEM_FROM_LIST, ") + c.pszText + ", " +
                                    c.pszIndex + ", " + c.pszItemArg;
        EXPECT_EQ(s.Run(strLine), c.bFound) << strLine;
        EXPECT_EQ(s.worker.GetConditionResult(), c.bFound) << strLine;
        EXPECT_EQ(s.Vars().GetString("@item"),
                  c.bFound && c.pszItemArg[0] == '@' ? c.pszItem : "old")
            << strLine;
        EXPECT_EQ(s.Vars().GetString("item"), "old") << strLine;
    }
}

// The position and the element are checked before anything is read: a line missing either, or
// naming no list, fails and writes nothing.
TEST(ListCommands, PositionLinesMissingTheirArgumentsFail)
{
    SLists s;
    ASSERT_TRUE(s.Run("NEW_STRINGLIST, @l"));
    ASSERT_TRUE(s.Run("ADD_LIST_TAIL, @l, a"));
    s.Vars().SetInt("@pos", 0);
    for (const char* pszLine :
         {"GET_LIST_ELEMENT_NEXT, @l, , @e", "GET_LIST_ELEMENT_NEXT, @l, @pos, ",
          "GET_LIST_ELEMENT_PREV, @nolist, @pos, @e", "GET_LIST_HEAD_POSITION, @l, ",
          "GET_LIST_TAIL_POSITION, @nolist, @pos"})
    {
        EXPECT_FALSE(s.Run(pszLine)) << pszLine;
        EXPECT_EQ(s.Vars().GetInt("@pos"), 0) << pszLine;
        EXPECT_EQ(s.Vars().GetString("@e"), "") << pszLine;
    }
    ASSERT_TRUE(s.Run("GET_LIST_TAIL_POSITION, @l, @pos"));
    EXPECT_EQ(s.Vars().GetInt("@pos"), 0);
}

// A list variable given a new list deletes the old one with every line in it; taking out the
// last element leaves an empty list, and a list with nothing left to take fails.
TEST(ListCommands, ANewListDeletesTheOldOneAndAnEmptyListGivesNothing)
{
    SLists s;
    g_nLinesDeleted = 0;
    s.Vars().SetList("@orders", OrderLines<SCountedLine>(3));
    ASSERT_TRUE(s.Run("NEW_LIST, @orders"));
    EXPECT_EQ(g_nLinesDeleted, 3);
    ASSERT_NE(dynamic_cast<CObList*>(s.Vars().GetList("@orders")), nullptr);

    s.Vars().SetList("@one", OrderLines(1));
    ASSERT_TRUE(s.Run("REMOVE_LIST_HEAD, @one, @line"));
    ASSERT_TRUE(s.Run("IS_EMPTY_LIST, @one"));
    EXPECT_TRUE(s.worker.GetConditionResult());
    EXPECT_FALSE(s.Run("REMOVE_LIST_HEAD, @one, @line"));
    EXPECT_NE(dynamic_cast<COrderData*>(s.Vars().GetList("@line")), nullptr)
        << "the failed line wrote nothing";

    // NOT_IF turns the next test's answer: a list with an element is then "empty"; a variable
    // without a list is neither empty nor not.
    ASSERT_TRUE(s.Run("ADD_LIST_TAIL, @orders, @line"));
    s.worker.SetNotFlag(true);
    ASSERT_TRUE(s.Run("IS_EMPTY_LIST, @orders"));
    EXPECT_TRUE(s.worker.GetConditionResult());
    for (const char* pszLine : {"IS_EMPTY_LIST, @nolist", "IS_NOT_EMPTY_LIST, @nolist"})
    {
        s.worker.SetConditionResult(true);
        ASSERT_TRUE(s.Run(pszLine));
        EXPECT_FALSE(s.worker.GetConditionResult()) << pszLine;
    }
}

// An element that is not of a kind the commands can copy stops a read that would hand it out:
// the variable receiving it and the position keep what they held.
TEST(ListCommands, AnElementThatCannotBeCopiedIsNotHandedOut)
{
    SLists s;
    auto* pMixed = new CObList;
    pMixed->AddTail(new CStringList);
    s.Vars().SetList("@mixed", pMixed);
    s.Vars().SetList("@copy", new COrderData);
    CObject* pHeld = s.Vars().GetList("@copy");
    s.Vars().SetInt("@pos", 0);
    for (const char* pszLine : {"GET_LIST_HEAD, @mixed, @copy", "GET_LIST_TAIL, @mixed, @copy",
                                "GET_LIST_ELEMENT_NEXT, @mixed, @pos, @copy"})
    {
        EXPECT_FALSE(s.Run(pszLine)) << pszLine;
        EXPECT_EQ(s.Vars().GetList("@copy"), pHeld) << pszLine;
        EXPECT_EQ(s.Vars().GetInt("@pos"), 0) << pszLine;
        EXPECT_EQ(pMixed->GetCount(), 1u) << pszLine;
    }
}

// A worker saved halfway through walking its lists goes on in the reopened model where the
// running one goes on: the lists, their elements and the positions are the worker's own.
TEST(ListCommands, AWalkSavedHalfwayGoesOnInTheReopenedModel)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "ILM_1";
    pWorker->SetDocument(&doc);
    doc.AddElement(pWorker, true);
    CInstructionCommandTable table{*pWorker};
    pWorker->GetVariables().SetList("@orders", OrderLines(3));
    for (const char* pszLine :
         {"NEW_STRINGLIST, @texts", "ADD_LIST_TAIL, @texts, a", "ADD_LIST_TAIL, @texts, b",
          "ADD_LIST_TAIL, @texts, c", "GET_LIST_HEAD_POSITION, @texts, @pos",
          "GET_LIST_ELEMENT_NEXT, @texts, @pos, @text", "GET_LIST_TAIL_POSITION, @orders, @back",
          "GET_LIST_ELEMENT_PREV, @orders, @back, @line"})
        ASSERT_TRUE(RunLine(table, pszLine)) << pszLine;

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pReopened = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName("ILM_1"));
    ASSERT_NE(pReopened, nullptr);
    CInstructionCommandTable reopenedTable{*pReopened};
    for (auto [pTable, pszWhich] :
         {std::pair{&table, "running"}, std::pair{&reopenedTable, "reopened"}})
    {
        CGLInstructionListMan& w = pTable->GetWorker();
        EXPECT_EQ(w.GetVariables().GetString("@text"), "a") << pszWhich;
        ASSERT_TRUE(RunLine(*pTable, "GET_LIST_ELEMENT_NEXT, @texts, @pos, @text")) << pszWhich;
        EXPECT_EQ(w.GetVariables().GetString("@text"), "b") << pszWhich;
        EXPECT_EQ(w.GetVariables().GetInt("@pos"), 2) << pszWhich;
        ASSERT_TRUE(RunLine(*pTable, "GET_LIST_ELEMENT_PREV, @orders, @back, @line")) << pszWhich;
        const auto* pLine = dynamic_cast<const COrderData*>(w.GetVariables().GetList("@line"));
        ASSERT_NE(pLine, nullptr) << pszWhich;
        EXPECT_EQ(pLine->GetData(0), "G1") << pszWhich;
        EXPECT_EQ(w.GetVariables().GetInt("@back"), 0) << pszWhich;
        ASSERT_TRUE(RunLine(*pTable, "REMOVE_LIST_TAIL, @texts, @text")) << pszWhich;
        EXPECT_EQ(w.GetVariables().GetString("@text"), "c") << pszWhich;
    }
}

// A list named with "%" is still the worker's own: another worker of the model does not see it.
// A position named with "%" is the model's shared variable: the other worker reads it.
TEST(ListCommands, APercentListStaysWithItsWorkerWhileAPercentPositionIsShared)
{
    CQoremuDoc doc;
    auto* pFirst = new CGLInstructionListMan;
    auto* pSecond = new CGLInstructionListMan;
    for (auto [pWorker, pszName] : {std::pair{pFirst, "ILM_1"}, std::pair{pSecond, "ILM_2"}})
    {
        pWorker->m_strName = pszName;
        pWorker->SetDocument(&doc);
        doc.AddElement(pWorker, true);
    }
    CInstructionCommandTable first{*pFirst};
    CInstructionCommandTable second{*pSecond};
    for (const char* pszLine :
         {"NEW_STRINGLIST, %shared", "ADD_LIST_TAIL, %shared, a", "IS_NOT_EMPTY_LIST, %shared"})
        ASSERT_TRUE(RunLine(first, pszLine)) << pszLine;
    EXPECT_TRUE(pFirst->GetConditionResult());
    pSecond->SetConditionResult(true);
    ASSERT_TRUE(RunLine(second, "IS_NOT_EMPTY_LIST, %shared"));
    EXPECT_FALSE(pSecond->GetConditionResult()) << "the list is the first worker's own";
    EXPECT_FALSE(RunLine(second, "REMOVE_LIST_HEAD, %shared, @e"));

    ASSERT_TRUE(RunLine(first, "REMOVE_LIST_HEAD, %shared, @e"));
    ASSERT_TRUE(RunLine(first, "GET_LIST_TAIL_POSITION, %shared, %pos")); // empty: -1
    ASSERT_TRUE(RunLine(second, "IS_POSITION_VALID, %pos"));
    EXPECT_FALSE(pSecond->GetConditionResult()) << "the position -1 is read by every worker";
}
