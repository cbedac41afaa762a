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
struct SWorkers
{
    SWorkers()
    {
        a.m_pDocument = &doc;
        b.m_pDocument = &doc;
        a.m_strName = "ILM_A";
        b.m_strName = "ILM_B";
    }
    CQoremuDoc doc;
    CGLInstructionListMan a;
    CGLInstructionListMan b;
};

std::unique_ptr<CMessage> Line(std::initializer_list<std::pair<const char*, const char*>> args)
{
    auto pLine = std::make_unique<CMessage>();
    for (const auto& [pszName, pszValue] : args)
        pLine->SetStringParam(pszName, pszValue);
    return pLine;
}
} // namespace

TEST(InstructionListManArguments, LiteralsVariablesAndDottedParts)
{
    SWorkers w;
    w.a.GetVariables().SetString("@Count", "12");
    w.a.GetVariables().SetString("@B", "bee");
    w.a.GetVariables().SetString("%Total", "own");
    w.b.GetVariables().SetString("%Total", "global");
    const auto pLine = Line({{"Count", "@Count"},
                             {"Pair", "@A.@B"},
                             {"Word", "one.two"},
                             {"Total", "%Total"},
                             {"Number", "7x"}});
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
    std::string strOut = "unchanged";
    EXPECT_FALSE(w.a.GetVariableArgName(*pLine, "Word", strOut));
    EXPECT_EQ(strOut, "unchanged");
    EXPECT_TRUE(w.a.GetVariableArgName(*pLine, "Pair", strOut, 1));
    EXPECT_EQ(strOut, "@B");
}

TEST(InstructionListManArguments, SettersWriteTheVariableOfTheFirstPart)
{
    SWorkers w;
    const auto pLine =
        Line({{"Out", "@n.x"}, {"Float", "@f"}, {"Shared", "%x"}, {"Literal", "plain"}});
    w.a.SetIntVariable(*pLine, "Out", 5);
    w.a.SetFloatVariable(*pLine, "Float", 1.5f);
    w.a.SetStringVariable(*pLine, "Shared", "from A");
    w.a.SetStringVariable(*pLine, "Literal", "lost");
    w.a.SetBoolVariable(*pLine, "Missing", true);
    EXPECT_EQ(w.a.GetVariables().GetString("@n"), "5");
    EXPECT_EQ(w.a.GetVariables().GetString("@f"), "1.500000");
    EXPECT_EQ(w.b.GetArgString(*pLine, "Shared"), "from A");
    std::vector<std::string> names;
    w.a.GetVariables().GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"@n", "@f"}));
}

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
    EXPECT_FALSE(w.a.ReceiveText(&other, "intruder"));
    EXPECT_TRUE(w.a.ReceiveEntryLocation(&w.b, "01020304"));
    EXPECT_TRUE(w.a.ReceiveText(&w.b, "hello"));
    EXPECT_TRUE(w.a.ReceiveText(&w.b, "no name left: dropped"));
    CParametersOfILM& vars = w.a.GetVariables();
    EXPECT_EQ(vars.GetString("@code"), "01020304");
    EXPECT_EQ(vars.GetString("@device"), "STOCK01");
    EXPECT_EQ(vars.GetString("@location"), "02-03-04");
    EXPECT_EQ(vars.GetString("@text"), "hello");

    // A failed conversion drops the device and location names, so later names pair up.
    w.a.QueueAnswerNames("ILM_B", {"@code2", "@dev2", "@loc2", "@flag"});
    EXPECT_FALSE(w.a.ReceiveShippingLocation(&w.b, "00000000", true));
    EXPECT_EQ(vars.GetString("@dev2"), "");
    EXPECT_TRUE(vars.GetBool("@flag"));
}

TEST(InstructionListManAnswers, ListsArriveAsOwnedCopies)
{
    SWorkers w;
    CPickingInfo info;
    info.m_strProductCode = "P1";
    CObList infos;
    infos.AddTail(&info);
    w.a.QueueAnswerNames("ILM_B", {"@picks", "@count", "@product"});
    EXPECT_TRUE(w.a.ReceivePickingList(&w.b, infos, 3));
    auto* pCopies = dynamic_cast<CObList*>(w.a.GetVariables().GetList("@picks"));
    ASSERT_NE(pCopies, nullptr);
    ASSERT_EQ(pCopies->GetCount(), 1u);
    EXPECT_NE(pCopies->GetAt(0), &info);
    EXPECT_EQ(static_cast<CPickingInfo*>(pCopies->GetAt(0))->m_strProductCode, "P1");
    EXPECT_EQ(w.a.GetVariables().GetInt("@count"), 3);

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

// An exclusive access point is shared by persons and held alone by vehicles: the worker's answer
// to the element that grants the point follows its Form.
TEST(InstructionListManAccess, OnlyVehicleFormsNeedExclusiveAccess)
{
    SWorkers w;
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
