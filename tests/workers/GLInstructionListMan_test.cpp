/*
 * Exercises how an instruction worker turns a line's arguments into values and how answers from
 * another element land in its variables. The argument tests build a message by hand, read or write
 * through the worker and check the variables behind it. The answer tests first queue a sender's
 * name with a list of variable names; a later Receive call from that sender then uses up names
 * from the front, so the order of the queue decides which value goes where. The last test checks
 * which Form values make the worker ask for exclusive access.
 */
#include "control/DepalRule.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Two workers on one document. They have to share it because "%" names are routed to the document,
// so what one worker writes there the other can read.
struct SWorkers
{
    SWorkers()
    {
        a.m_pDocument = &doc;
        b.m_pDocument = &doc;
        // The names matter for the answers: a queue made for "ILM_B" accepts an answer when the
        // sending element carries that name.
        a.m_strName = "ILM_A";
        b.m_strName = "ILM_B";
    }
    // Declared before the workers, so it is built first and destroyed last; both keep a raw
    // pointer to it.
    CQoremuDoc doc;
    CGLInstructionListMan a;
    CGLInstructionListMan b;
};

// Builds a message whose string parameters are the given name and value pairs. The caller owns it
// and must keep it alive while the worker reads from it.
std::unique_ptr<CMessage> Line(std::initializer_list<std::pair<const char*, const char*>> args)
{
    auto pLine = std::make_unique<CMessage>();
    for (const auto& [pszName, pszValue] : args)
        pLine->SetStringParam(pszName, pszValue);
    return pLine;
}
} // namespace

// A value starting with "@" or "%" is looked up as a variable, and its dots separate parts counted
// from 0; a literal is taken whole.
TEST(InstructionListManArguments, LiteralsVariablesAndDottedParts)
{
    SWorkers w;
    w.a.GetVariables().SetString("@Count", "12");
    w.a.GetVariables().SetString("@B", "bee");
    w.a.m_pDocument = nullptr; // a "%" name the worker's own table holds (no document to route to)
    w.a.GetVariables().SetString("%Total", "own");
    // The document is back before the other worker writes, so "%Total" now exists twice: "own" in
    // this worker's table and "global" in the document. The read below must give "global".
    w.a.m_pDocument = &w.doc;
    w.b.GetVariables().SetString("%Total", "global");
    const auto pLine = Line({{"Count", "@Count"},
                             {"Pair", "@A.@B"},
                             {"Word", "one.two"},
                             {"Total", "%Total"},
                             {"Number", "7x"}});
    // For "@A.@B", part 1 is "@B" and reads "bee", while part 2 does not exist and reads as empty
    // text and 0. "one.two" stays whole even when part 1 is asked for. As an integer, "7x" gives
    // its leading digits, 7.
    struct SCase
    {
        const char* pszName;
        int nPart;
        const char* pszText;
        int nInt;
    } cases[] = {
        {"Count", -1, "12", 12},   {"Pair", 1, "bee", 0},     {"Pair", 2, "", 0},
        {"Word", 1, "one.two", 0}, {"Total", 0, "global", 0}, {"Missing", 0, "", 0},
        {"Number", 0, "7x", 7},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(w.a.GetArgString(*pLine, c.pszName, c.nPart), c.pszText) << c.pszName;
        EXPECT_EQ(w.a.GetArgInt(*pLine, c.pszName, c.nPart), c.nInt) << c.pszName;
    }
    // The preset text shows that a failed call leaves the output as it was; a literal has no
    // variable name to give.
    std::string strOut = "unchanged";
    EXPECT_FALSE(w.a.GetVariableArgName(*pLine, "Word", strOut));
    EXPECT_EQ(strOut, "unchanged");
    // The result is the name held in part 1, not that variable's value "bee".
    EXPECT_TRUE(w.a.GetVariableArgName(*pLine, "Pair", strOut, 1));
    EXPECT_EQ(strOut, "@B");
}

// A variable's boolean is its text in any case; a literal is TRUE only as written "TRUE". The
// typed getters always take a dotted part, a negative index reading the first.
TEST(InstructionListManArguments, TypedGettersReadVariablesAndLiteralsAlike)
{
    SWorkers w;
    w.a.GetVariables().SetString("@On", "true");
    w.a.GetVariables().SetString("@F", "2.5");
    w.a.GetVariables().SetString("@@Device", "7");
    const auto pLine = Line({{"Var", "@On.@F"},
                             {"Lower", "true"},
                             {"Upper", "TRUE"},
                             {"Real", "1.25"},
                             {"System", "@@Device"},
                             {"NoVar", "@Absent"}});
    // For "@On.@F", index -1 reads "@On": TRUE as a boolean but 0 as a number. Part 1 reads "@F",
    // so 2.5 as a float is cut to 2 as an integer. A missing part, variable or argument gives
    // false and 0.
    const struct
    {
        const char* pszName;
        int nPart;
        bool bBool;
        float fFloat;
        int nInt;
    } cases[] = {
        {"Var", -1, true, 0.0f, 0},    {"Var", 1, false, 2.5f, 2},   {"Var", 2, false, 0.0f, 0},
        {"Lower", 0, false, 0.0f, 0},  {"Upper", 0, true, 0.0f, 0},  {"Real", 0, false, 1.25f, 1},
        {"System", 0, false, 7.0f, 7}, {"NoVar", 0, false, 0.0f, 0}, {"Missing", 0, false, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(w.a.GetArgBool(*pLine, c.pszName, c.nPart), c.bBool) << c.pszName << c.nPart;
        EXPECT_FLOAT_EQ(w.a.GetArgFloat(*pLine, c.pszName, c.nPart), c.fFloat) << c.pszName;
        EXPECT_EQ(w.a.GetArgInt(*pLine, c.pszName, c.nPart), c.nInt) << c.pszName << c.nPart;
    }
    EXPECT_EQ(w.a.GetArgString(*pLine, "System"), "7") << "a system name left over is a variable";

    // Starts non-empty so that resolving an empty text is seen to overwrite the output, unlike a
    // failed GetVariableArgName, which leaves it alone.
    std::string strOut = "old";
    w.a.ResolveValueText("", strOut);
    EXPECT_EQ(strOut, "");
    w.a.ResolveValueText("@F", strOut);
    EXPECT_EQ(strOut, "2.5");
    w.a.ResolveValueText("plain.text", strOut);
    EXPECT_EQ(strOut, "plain.text");
}

// Setters store text under the variable the argument names, so "@n.x" writes "@n" and the float
// 1.5 is kept with six decimals.
TEST(InstructionListManArguments, SettersWriteTheVariableOfTheFirstPart)
{
    SWorkers w;
    const auto pLine =
        Line({{"Out", "@n.x"}, {"Float", "@f"}, {"Shared", "%x"}, {"Literal", "plain"}});
    w.a.SetIntVariable(*pLine, "Out", 5);
    w.a.SetFloatVariable(*pLine, "Float", 1.5f);
    w.a.SetStringVariable(*pLine, "Shared", "from A");
    // Neither a literal nor an argument missing from the line names a variable, so this value and
    // the next are dropped without creating an entry.
    w.a.SetStringVariable(*pLine, "Literal", "lost");
    w.a.SetBoolVariable(*pLine, "Missing", true);
    EXPECT_EQ(w.a.GetVariables().GetString("@n"), "5");
    EXPECT_EQ(w.a.GetVariables().GetString("@f"), "1.500000");
    EXPECT_EQ(w.b.GetArgString(*pLine, "Shared"), "from A");
    std::vector<std::string> names;
    w.a.GetVariables().GetNames(names);
    // The exact list proves that the dropped writes left nothing behind and that "%x" went to the
    // document instead of this worker's own table.
    EXPECT_EQ(names, (std::vector<std::string>{"@n", "@f"}));
}

// The inversion happens when a result is stored, and that store uses up the flag. Reading twice
// gives false both times, so reading changes nothing; the second store of true is kept as true.
TEST(InstructionListManArguments, NotFlagInvertsExactlyTheNextTest)
{
    CGLInstructionListMan worker;
    worker.SetNotFlag(true);
    worker.SetConditionResult(true);
    EXPECT_FALSE(worker.GetConditionResult());
    EXPECT_FALSE(worker.GetConditionResult());
    worker.SetConditionResult(true);
    EXPECT_TRUE(worker.GetConditionResult());
}

TEST(InstructionListManAnswers, OnlyTheQueriedElementFillsQueuedNames)
{
    SWorkers w;
    CGLInstructionListMan other;
    other.m_strName = "STRANGER";
    w.a.QueueAnswerNames("ILM_B", {"@code", "@device", "@location", "@text"});
    // A refused sender must not use up a name: "@code" is still first in the queue for the
    // location answer that follows.
    EXPECT_FALSE(w.a.ReceiveText(&other, "intruder"));
    // One location answer takes three names. "01020304" is split into pairs: 01 gives the device
    // STOCK01, and the other three give the location 02-03-04. The next text therefore goes to
    // "@text".
    EXPECT_TRUE(w.a.ReceiveEntryLocation(&w.b, "01020304"));
    EXPECT_TRUE(w.a.ReceiveText(&w.b, "hello"));
    // True means the answer was accepted from the right sender, not that a value was stored.
    EXPECT_TRUE(w.a.ReceiveText(&w.b, "no name left: dropped"));
    CParametersOfILM& vars = w.a.GetVariables();
    EXPECT_EQ(vars.GetString("@code"), "01020304");
    EXPECT_EQ(vars.GetString("@device"), "STOCK01");
    EXPECT_EQ(vars.GetString("@location"), "02-03-04");
    EXPECT_EQ(vars.GetString("@text"), "hello");

    // A failed conversion drops the device and location names, so later names pair up.
    w.a.QueueAnswerNames("ILM_B", {"@code2", "@dev2", "@loc2", "@flag"});
    // The return value reports the conversion alone. Although it is false here, the flag passed as
    // true still has to reach "@flag".
    EXPECT_FALSE(w.a.ReceiveShippingLocation(&w.b, "00000000", true));
    EXPECT_EQ(vars.GetString("@dev2"), "");
    EXPECT_TRUE(vars.GetBool("@flag"));
}

// The source records are locals declared after the workers, so they are destroyed first; a
// variable holding their addresses would be left dangling.
TEST(InstructionListManAnswers, ListsArriveAsOwnedCopies)
{
    SWorkers w;
    CPickingInfo info;
    info.m_strProductCode = "P1";
    CObList infos;
    infos.AddTail(&info);
    // The picking list answer uses the first two names, for the list and the number 3. "@product"
    // stays queued for the label answer further down.
    w.a.QueueAnswerNames("ILM_B", {"@picks", "@count", "@product"});
    EXPECT_TRUE(w.a.ReceivePickingList(&w.b, infos, 3));
    auto* pCopies = dynamic_cast<CObList*>(w.a.GetVariables().GetList("@picks"));
    ASSERT_NE(pCopies, nullptr);
    ASSERT_EQ(pCopies->GetCount(), 1u);
    EXPECT_NE(pCopies->GetAt(0), &info);
    EXPECT_EQ(static_cast<CPickingInfo*>(pCopies->GetAt(0))->m_strProductCode, "P1");
    EXPECT_EQ(w.a.GetVariables().GetInt("@count"), 3);

    // The label answer must add to the object already held by "@product" and not replace it, which
    // is why the test keeps this pointer and looks into its m_Labels afterwards.
    auto* pProduct = new CLabelInfoOfOneProduct;
    w.a.GetVariables().SetList("@product", pProduct);
    CLabelInfoOfOneLabel label;
    label.m_strText1 = "L1";
    CObList labels;
    labels.AddTail(&label);
    EXPECT_TRUE(w.a.ReceiveLabelList(&w.b, labels));
    ASSERT_EQ(pProduct->m_Labels.GetCount(), 1u);
    EXPECT_EQ(static_cast<CLabelInfoOfOneLabel*>(pProduct->m_Labels.GetAt(0))->m_strText1, "L1");
    // Nothing queued any more: the list is dropped, not leaked.
    EXPECT_TRUE(w.a.ReceivePickingList2(&w.b, infos));
}

// A text with its picking list fills the text, an owned copy of the list and TRUE; a delivery
// list fills its copy and the answer's flag; both leave the worker idle.
TEST(InstructionListManAnswers, TextAndDeliveryAnswersFillTheirNamesInOrder)
{
    SWorkers w;
    CPickingInfo info;
    info.m_strProductCode = "P2";
    CObList infos;
    infos.AddTail(&info);
    // Starting from HALT makes the later IDLE check meaningful, as the answer itself has to change
    // the state.
    w.a.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
    w.a.QueueAnswerNames("ILM_B", {"@text", "@picks", "@done"});
    EXPECT_TRUE(w.a.ReceiveTextAndPickingList(&w.b, "order 9", infos));
    CParametersOfILM& vars = w.a.GetVariables();
    EXPECT_EQ(vars.GetString("@text"), "order 9");
    auto* pPicks = dynamic_cast<CObList*>(vars.GetList("@picks"));
    ASSERT_NE(pPicks, nullptr);
    ASSERT_EQ(pPicks->GetCount(), 1u);
    EXPECT_NE(pPicks->GetAt(0), &info);
    // No flag is passed to this call; the worker supplies TRUE itself.
    EXPECT_EQ(vars.GetString("@done"), "TRUE");
    EXPECT_EQ(w.a.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);

    CDeliveryInfo delivery;
    CObList deliveries;
    deliveries.AddTail(&delivery);
    w.a.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
    w.a.QueueAnswerNames("ILM_B", {"@deliveries", "@last"});
    EXPECT_TRUE(w.a.ReceiveDeliveryList(&w.b, deliveries, false));
    auto* pDeliveries = dynamic_cast<CObList*>(vars.GetList("@deliveries"));
    ASSERT_NE(pDeliveries, nullptr);
    ASSERT_EQ(pDeliveries->GetCount(), 1u);
    // The cast shows that the copy kept its record type and is not just some list element.
    EXPECT_NE(dynamic_cast<CDeliveryInfo*>(pDeliveries->GetAt(0)), nullptr);
    EXPECT_NE(pDeliveries->GetAt(0), &delivery);
    EXPECT_EQ(vars.GetString("@last"), "FALSE");
    EXPECT_EQ(w.a.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
    EXPECT_TRUE(w.a.GetAnswerNames().empty());
}

// A picking location answer fills, in order, the code, the device and location it names, a copy
// of the picking record and the flag, and the worker is idle again; a code that names no cell
// skips the device and location names only, so the record and flag still reach their own.
TEST(InstructionListManAnswers, APickingLocationFillsItsFiveNamesInOrder)
{
    SWorkers w;
    CPickingInfo info;
    info.m_strProductCode = "P7";
    const struct
    {
        const char* pszCode;
        bool bConverted;
        const char* pszDevice;
        const char* pszLocation;
    } cases[] = {{"01020304", true, "STOCK01", "02-03-04"}, {"00000000", false, "", ""}};
    for (const auto& c : cases)
    {
        CParametersOfILM& vars = w.a.GetVariables();
        // Clears the previous pass. Otherwise "STOCK01" from the first code would still be in
        // "@device" when the second one, which converts to nothing, expects it empty.
        vars.RemoveAll();
        w.a.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
        w.a.QueueAnswerNames("ILM_B", {"@code", "@device", "@location", "@record", "@flag"});
        EXPECT_EQ(w.a.ReceivePickingLocation(&w.b, c.pszCode, info, true), c.bConverted);
        EXPECT_EQ(vars.GetString("@code"), c.pszCode);
        EXPECT_EQ(vars.GetString("@device"), c.pszDevice);
        EXPECT_EQ(vars.GetString("@location"), c.pszLocation);
        auto* pCopy = dynamic_cast<CPickingInfo*>(vars.GetList("@record"));
        ASSERT_NE(pCopy, nullptr) << c.pszCode;
        EXPECT_NE(pCopy, &info);
        EXPECT_EQ(pCopy->m_strProductCode, "P7");
        EXPECT_EQ(vars.GetString("@flag"), "TRUE");
        EXPECT_EQ(w.a.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
        EXPECT_TRUE(w.a.GetAnswerNames().empty());
    }
}

// The picking location with a list fills the code, the device and location it names, an owned
// copy of the list and the flag; the second entry location answer fills as the first, by the
// entry kind (the empty cell code names the round-robin entry). A code naming no cell skips the
// device and location names only.
TEST(InstructionListManAnswers, ALocationWithAListAndTheSecondEntryAnswerFillTheirNames)
{
    SWorkers w;
    CPickingInfo info;
    info.m_strProductCode = "P8";
    CObList infos;
    infos.AddTail(&info);
    // Named because both loops below build their cases from it; the same code can expect different
    // results in the two.
    struct SCase
    {
        const char* pszCode;
        bool bConverted;
        const char* pszDevice;
        const char* pszLocation;
    };
    CParametersOfILM& vars = w.a.GetVariables();
    for (const SCase& c :
         {SCase{"01020304", true, "STOCK01", "02-03-04"}, SCase{"00000000", false, "", ""}})
    {
        SCOPED_TRACE(c.pszCode);
        vars.RemoveAll();
        w.a.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
        w.a.QueueAnswerNames("ILM_B", {"@code", "@device", "@location", "@picks", "@flag"});
        // The flag is false here, so "FALSE" in "@flag" shows that the passed value is stored and
        // not a constant.
        EXPECT_EQ(w.a.ReceivePickingLocationList(&w.b, c.pszCode, infos, false), c.bConverted);
        EXPECT_EQ(vars.GetString("@code"), c.pszCode);
        EXPECT_EQ(vars.GetString("@device"), c.pszDevice);
        EXPECT_EQ(vars.GetString("@location"), c.pszLocation);
        auto* pPicks = dynamic_cast<CObList*>(vars.GetList("@picks"));
        ASSERT_NE(pPicks, nullptr);
        ASSERT_EQ(pPicks->GetCount(), 1u);
        EXPECT_NE(pPicks->GetAt(0), &info);
        EXPECT_EQ(static_cast<CPickingInfo*>(pPicks->GetAt(0))->m_strProductCode, "P8");
        EXPECT_EQ(vars.GetString("@flag"), "FALSE");
        EXPECT_EQ(w.a.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
        EXPECT_TRUE(w.a.GetAnswerNames().empty());
    }
    // "00000000" fails as a picking location above but converts as an entry, to ROUND_ROBIN_01 at
    // 0-0-0. The failing case here is "0102", which is too short to name a cell.
    for (const SCase& c :
         {SCase{"01020304", true, "STOCK01", "02-03-04"},
          SCase{"00000000", true, "ROUND_ROBIN_01", "0-0-0"}, SCase{"0102", false, "", ""}})
    {
        SCOPED_TRACE(c.pszCode);
        vars.RemoveAll();
        w.a.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
        w.a.QueueAnswerNames("ILM_B", {"@code", "@device", "@location", "@text"});
        EXPECT_EQ(w.a.ReceiveEntryLocation2(&w.b, c.pszCode), c.bConverted);
        EXPECT_EQ(w.a.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
        // Sent after the state check, so IDLE is due to the entry answer alone. That "next"
        // arrives in "@text" proves the device and location names were removed from the queue even
        // when the code did not convert.
        EXPECT_TRUE(w.a.ReceiveText(&w.b, "next"));
        EXPECT_EQ(vars.GetString("@code"), c.pszCode);
        EXPECT_EQ(vars.GetString("@device"), c.pszDevice);
        EXPECT_EQ(vars.GetString("@location"), c.pszLocation);
        EXPECT_EQ(vars.GetString("@text"), "next");
    }
}

// An exclusive access point is shared by persons and held alone by vehicles: the worker's answer
// to the element that grants the point follows its Form.
TEST(InstructionListManAccess, OnlyVehicleFormsNeedExclusiveAccess)
{
    SWorkers w;
    // Forms 20 and 21 share the point although they lie between 9 and 100, which need it alone, so
    // a single threshold on the Form cannot replace the test for particular values.
    const struct
    {
        int nForm;
        int nExclusive;
    } cases[] = {{0, 0}, {20, 0}, {21, 0}, {1, 1}, {5, 1}, {9, 1}, {100, 1}, {104, 1}};
    for (const auto& c : cases)
    {
        w.a.SetForm(c.nForm);
        EXPECT_EQ(w.a.NeedsExclusiveAccess(), c.nExclusive) << "Form " << c.nForm;
    }
}
