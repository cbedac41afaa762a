#include "kernel/Message.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The worked example: origin A, sender B, one INTEGER parameter Count = 3, no conditions.
const std::string kExample = "     1A"
                             "     1B"
                             "     0     0     0     0"
                             "    26"
                             "     1"
                             "     5Count"
                             "     3 23"
                             "     6"
                             "     0";
} // namespace

TEST(CMessageText, WorkedExampleBothWays)
{
    CMessage msg;
    msg.SetOriginName("A");
    msg.SetSenderName("B");
    msg.SetIntParam("Count", 3);
    EXPECT_EQ(msg.ToText(), kExample);

    CMessage read;
    EXPECT_EQ(read.FromText(kExample), 1);
    EXPECT_EQ(read.GetOriginName(), "A");
    EXPECT_EQ(read.GetSenderName(), "B");
    EXPECT_EQ(read.GetCommand(), "");
    ASSERT_NE(read.FindParam("Count"), nullptr);
    EXPECT_EQ(read.FindParam("Count")->GetType(), "INTEGER");
    EXPECT_EQ(read.GetStringParam("Count"), "3");
    EXPECT_EQ(read.ToText(), kExample);
}

// Lengths count the bytes the texts have in the model files' code page, where a kana or kanji
// takes two bytes and a half-width kana one, so a text form written or read by another program
// of the format has the same pieces.
TEST(CMessageText, LengthsCountCodePageBytes)
{
    const std::string strForm = "     8コンベヤ"
                                "     1B"
                                "     0     0     0     0"
                                "    26"
                                "     1"
                                "     4行先"
                                "     4 5ｱｲ"
                                "     6"
                                "     0";
    CMessage msg;
    msg.SetOriginName("コンベヤ");
    msg.SetSenderName("B");
    msg.SetStringParam("行先", "ｱｲ");
    EXPECT_EQ(msg.ToText(), strForm);

    // Carried as a sub-message, and read back from that text.
    CMessage outer;
    ASSERT_TRUE(outer.SetSubMessageParam("ControlMessage", &msg));
    EXPECT_EQ(outer.FindParam("ControlMessage")->GetString(), strForm);
    std::unique_ptr<CMessage> pRead = outer.GetSubMessageParam("ControlMessage");
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->GetOriginName(), "コンベヤ");
    EXPECT_EQ(pRead->GetSenderName(), "B");
    EXPECT_EQ(pRead->GetStringParam("行先"), "ｱｲ");

    // A list item and a condition count the same way, inside and out.
    CMessage nested;
    nested.SetCommand("出庫");
    auto* pItem = new CMessageParam;
    pItem->SetString("棚");
    nested.AddListParamItem("一覧", "品目", pItem);
    nested.AddStringReportCondition("状態", "==", "満");
    EXPECT_EQ(nested.ToText(), "     0     0     0     4出庫     0     0"
                               "    50     1     4一覧    28 7     1     4品目     4 5棚"
                               "    31     1    19  4状態  2==  4 5満");
    CMessage again;
    EXPECT_EQ(again.FromText(nested.ToText()), 1);
    EXPECT_EQ(again.ToText(), nested.ToText());

    // A text the code page cannot hold keeps its own bytes and still reads back whole.
    CMessage wide;
    wide.SetOriginName("简体");
    wide.SetSenderName("コンベヤ");
    wide.SetStringParam("行先", "ｱｲ");
    const std::string strWide = wide.ToText();
    CMessage wideRead;
    EXPECT_EQ(wideRead.FromText(strWide), 1);
    EXPECT_EQ(wideRead.GetOriginName(), "简体");
    EXPECT_EQ(wideRead.GetSenderName(), "コンベヤ");
    EXPECT_EQ(wideRead.GetStringParam("行先"), "ｱｲ");
    EXPECT_EQ(wideRead.ToText(), strWide);
}

TEST(CMessageText, TruncatedTextKeepsWhatWasRead)
{
    // Stops after the parameter block: names and parameters applied, answer FALSE.
    const std::size_t nNoConditions = kExample.size() - 12;
    CMessage a;
    EXPECT_EQ(a.FromText(kExample.substr(0, nNoConditions)), 0);
    EXPECT_EQ(a.GetSenderName(), "B");
    EXPECT_EQ(a.GetIntParam("Count"), 3);

    // Every shorter text answers FALSE and never reads past its end.
    for (std::size_t n = 0; n < kExample.size(); ++n)
    {
        CMessage m;
        EXPECT_EQ(m.FromText(kExample.substr(0, n)), 0) << n;
    }
}

TEST(CMessageText, ParameterBlockShortfalls)
{
    struct
    {
        const char* pszBlock;
        int bAnswer;
        int nParams;
    } const aCases[] = {
        {"     2     1X     3 27", 0, 1}, // announces 2, holds 1
        {"     1     1X     9 27", 0, 0}, // value longer than the block: not applied
        {"     1     1X     2 9", 1, 1},  // unknown code: entered, empty type
        {"     0", 1, 0},
        {"    -3", 1, 0},
        {"   ", 0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszBlock);
        CMessage msg;
        EXPECT_EQ(msg.ParamsFromText(c.pszBlock), c.bAnswer);
        EXPECT_EQ(msg.GetParamCount(), c.nParams);
    }
    CMessage msg;
    msg.ParamsFromText("     1     1X     2 9");
    EXPECT_EQ(msg.FindParam("X")->GetType(), "");
    EXPECT_EQ(msg.FindParam("X")->GetString(), "");
}

TEST(CMessageText, ListsSubMessagesAndAwkwardNamesRoundTrip)
{
    CMessage inner;
    inner.SetCommand("Answer(GetValue)");
    inner.SetStringParam("Value", "  12 ");

    CMessage msg;
    msg.SetCommand("");
    msg.SetText3("0 leading digits");
    msg.SetEventName(" ");
    auto* x = new CMessageParam;
    x->SetDouble(0.25);
    auto* y = new CMessageParam;
    y->SetSubMessage(&inner);
    msg.AddListParamItem("L", "X", x);
    msg.AddListParamItem("L", "Y", y);
    msg.SetStringParam("12 name", "");
    msg.SetVariableParam("V");
    msg.AddStringReportCondition("Dest", "==", "  A1");
    msg.AddFloatReportCondition("Speed", "<", 0.5f);

    const std::string strText = msg.ToText();
    CMessage read;
    ASSERT_EQ(read.FromText(strText), 1);
    EXPECT_EQ(read.ToText(), strText);
    EXPECT_EQ(read.GetText3(), "0 leading digits");
    EXPECT_EQ(read.GetEventName(), " ");
    const CMessageParam* pList = read.FindParam("L");
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetListCount(), 2);
    MessagePos pos = pList->GetFirstItemPosition();
    const CMessageParam* rx = pList->GetNextItem(pos);
    const CMessageParam* ry = pList->GetNextItem(pos);
    EXPECT_EQ(rx->GetItemName(), "X");
    EXPECT_DOUBLE_EQ(rx->GetDouble(), 0.25);
    EXPECT_EQ(ry->GetItemName(), "Y");
    auto pInner = ry->GetSubMessage();
    ASSERT_TRUE(pInner);
    EXPECT_EQ(pInner->GetCommand(), "Answer(GetValue)");
    EXPECT_EQ(pInner->GetStringParam("Value"), "  12 ");
    EXPECT_EQ(read.FindParam("V")->GetType(), "VARIABLE");
    EXPECT_EQ(read.GetConditionCount(), 2);
    // Conditions read from text watch a value typed like their comparison value.
    EXPECT_EQ(read.FindWatched("Speed")->GetType(), "FLOAT");
    EXPECT_EQ(read.FindWatched("Dest")->GetType(), "STRING");
}

TEST(CMessageText, ConditionBlockShorterThanItsCount)
{
    CMessage msg;
    EXPECT_EQ(msg.ConditionsFromText("     2    15  1A  2==  3 21"), 0);
    EXPECT_EQ(msg.GetConditionCount(), 1);
    EXPECT_EQ(msg.ConditionsFromText("     1     4  1B"), 1); // incomplete text: still added
    EXPECT_EQ(msg.GetConditionCount(), 2);
}

// A condition text is read piece by piece as far as it holds: the watched name, the operator as
// far as the text reaches, and the comparison value only when its length field is kept. Every
// condition joins the message, and one watched value per name serves all its conditions.
TEST(CMessageText, ConditionTextsReadAsFarAsTheirPiecesReach)
{
    const auto field = [](std::size_t n, std::size_t nWidth)
    {
        std::string str = std::to_string(n);
        return std::string(nWidth - str.size(), ' ') + str;
    };
    struct
    {
        const char* pszText;
        const char* pszName;
        const char* pszOperator;
        const char* pszValueType; // of the comparison value and of the new watched value
        const char* pszValue;
    } const aCases[] = {
        {"  1A  2>=  3 21", "A", ">=", "INTEGER", "1"},
        {"  4 7 X  2!=  6 5 ab ", " 7 X", "!=", "STRING", " ab "},
        {"  1A  5==", "A", "==", "", ""},       // the operator as far as the text reaches
        {"  1A  2==  9 21", "A", "==", "", ""}, // the value promises more than there is
        {"  1A  2==  3 91", "A", "==", "", ""}, // a type code not in the table
        {"  1B", "B", "", "", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        const std::string strText = c.pszText;
        CMessage msg;
        EXPECT_EQ(msg.ConditionsFromText(field(1, 6) + field(strText.size(), 6) + strText), 1);
        ASSERT_EQ(msg.GetConditionCount(), 1);
        MessagePos pos = msg.GetFirstConditionPosition();
        std::string_view strName;
        CMessageReportCondition* pCondition = nullptr;
        msg.GetNextCondition(pos, strName, pCondition);
        ASSERT_NE(pCondition, nullptr);
        EXPECT_EQ(strName, c.pszName);
        EXPECT_EQ(pCondition->GetOperator(), c.pszOperator);
        EXPECT_EQ(pCondition->GetValue().GetType(), c.pszValueType);
        EXPECT_EQ(pCondition->GetValueType(), c.pszValueType);
        EXPECT_EQ(pCondition->GetValue().GetString(), c.pszValue);
        ASSERT_NE(msg.FindWatched(c.pszName), nullptr);
        EXPECT_EQ(pCondition->GetWatchedValue(), msg.FindWatched(c.pszName));
        EXPECT_EQ(msg.FindWatched(c.pszName)->GetType(), c.pszValueType);
    }

    // A second condition on a name watches the value the first one entered, typed as the first.
    const std::string strInt = "  5Count  1>  3 27";
    const std::string strFloat = "  5Count  1< 10 30.500000";
    CMessage msg;
    EXPECT_EQ(msg.ConditionsFromText(field(2, 6) + field(strInt.size(), 6) + strInt +
                                     field(strFloat.size(), 6) + strFloat),
              1);
    EXPECT_EQ(msg.GetConditionCount(), 2);
    ASSERT_NE(msg.FindWatched("Count"), nullptr);
    EXPECT_EQ(msg.FindWatched("Count")->GetType(), "INTEGER");
    MessagePos pos = msg.GetFirstConditionPosition();
    std::vector<std::string> aOperators;
    while (pos != 0)
    {
        std::string_view strName;
        CMessageReportCondition* pCondition = nullptr;
        msg.GetNextCondition(pos, strName, pCondition);
        ASSERT_NE(pCondition, nullptr);
        EXPECT_EQ(pCondition->GetWatchedValue(), msg.FindWatched("Count"));
        aOperators.push_back(pCondition->GetOperator());
    }
    EXPECT_EQ(aOperators, (std::vector<std::string>{">", "<"}));
    // Written again, the conditions come out as they were read.
    std::string strBlock;
    ASSERT_TRUE(msg.ConditionsToText(strBlock));
    EXPECT_EQ(strBlock, field(2, 6) + field(strInt.size(), 6) + strInt + field(strFloat.size(), 6) +
                            strFloat);
}

TEST(CMessageText, PiecesTooLongForTheirFieldsGiveNoText)
{
    CMessage msg;
    msg.SetStringParam("Big", std::string(999998, 'x')); // value text of 1,000,000 bytes
    std::string strText = "not empty";
    EXPECT_FALSE(msg.ToText(strText));
    EXPECT_EQ(strText, "");

    CMessage justFits;
    justFits.SetStringParam("Big", std::string(999997, 'x'));
    std::string strFits;
    // The value fits, but the parameter block around it does not.
    EXPECT_FALSE(justFits.ToText(strFits));

    CMessage fits;
    fits.SetStringParam("S", std::string(900000, 'y'));
    ASSERT_TRUE(fits.ToText(strFits));
    CMessage read;
    EXPECT_EQ(read.FromText(strFits), 1);
    EXPECT_EQ(read.GetStringParam("S").size(), 900000u);

    CMessage cond;
    cond.AddStringReportCondition("Name", "==", std::string(1000, 'z'));
    EXPECT_EQ(cond.ToText(), "");
    CMessageParam sub;
    EXPECT_FALSE(sub.SetSubMessage(&msg));
    EXPECT_EQ(sub.GetString(), "");
}
