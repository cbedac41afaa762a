#include "../support/LoadedObjects.h"
#include "control/GLSensor.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/BatchDeviceSchedule.h"
#include "control/batch/GLBatchDevice.h"
#include "customer/FelgramFork.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "elements/ElementMenu.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// An element whose named values live in a map; counts reads and resets.
class CValueElement : public CGLElement
{
public:
    explicit CValueElement(const std::string& strName) { m_strName = strName; }
    int GetValue(const std::string& strName, CMessageParam& param) override
    {
        const auto it = m_Values.find(strName);
        if (it == m_Values.end())
            return 0;
        ++m_nReads[strName];
        param.SetString(it->second);
        return 1;
    }
    int SetValue(const std::string& strName, CMessageParam& param) override
    {
        if (!m_Values.contains(strName))
            return 0;
        m_Values[strName] = param.GetString();
        return 1;
    }
    int ResetForRun() override
    {
        ++m_nResets;
        return 1;
    }
    std::map<std::string, std::string> m_Values;
    std::map<std::string, int> m_nReads;
    int m_nResets = 0;
};

// A next device with a fixed room and a work list of a given length.
class CRoomSink : public CGLElement
{
public:
    CRoomSink(const std::string& strName, float fRoom = 10.0f)
    {
        m_strName = strName;
        m_fRoom = fRoom;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        ++m_nAsked;
        return m_fRoom;
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (m_fRoom <= 0.001f)
            return 0;
        m_Taken.push_back(pLoad);
        return 1;
    }
    float m_fRoom;
    int m_nAsked = 0;
    CElementList m_Taken;
};

CBatchDeviceExprTerm* Term(CGLElement* pElement, const std::string& strValue,
                           const std::string& strType, const std::string& strOp,
                           const std::string& strLiteral, int nConnector = 0)
{
    auto* p = new CBatchDeviceExprTerm;
    p->m_bValid = 1;
    p->m_pElement = pElement;
    p->m_strValueName = strValue;
    p->m_strType = strType;
    p->m_strOperator = strOp;
    p->m_bLiteral = 1;
    p->m_strLiteral = strLiteral;
    p->m_nConnector = nConnector;
    return p;
}

std::string Program(const CBatchDeviceExpr& e)
{
    std::string s;
    for (const CBatchDeviceExprObj* p : e.m_listProgram)
    {
        if (!s.empty())
            s += ' ';
        s += std::to_string(p->m_nOp);
        if (p->m_nOp == 0)
            s += "(" + std::to_string(p->m_nOperand) + ")";
    }
    return s;
}

// The device written as a record and read back as a new object; null when it does not read.
std::unique_ptr<CGLBatchDevice> ReadBack(CGLBatchDevice& dev)
{
    CArchive out;
    out.WriteObject(&dev);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLBatchDevice)));
    if (dynamic_cast<CGLBatchDevice*>(pRead.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<CGLBatchDevice>(static_cast<CGLBatchDevice*>(pRead.release()));
}
} // namespace

TEST(CBatchDeviceExpr, CompilesConnectorsBracketsAndNegationsAndReportsErrorsByTermNumber)
{
    CValueElement e("E");
    struct STermSpec
    {
        int nNot, nOpen, nClose, nConnector, bValid;
    };
    struct
    {
        std::vector<STermSpec> terms;
        const char* pszProgram;
        int nResult;
        const char* pszMessage;
    } const aCases[] = {
        {{{0, 0, 0, 2, 1}, {0, 0, 0, 3, 1}, {0, 0, 0, 0, 1}}, "0(1) 3 0(2) 4 5 0(3) 6", 0, ""},
        {{{0, 1, 0, 3, 1}, {0, 0, 1, 2, 1}, {0, 0, 0, 0, 1}}, "0(1) 5 0(2) 6 3 0(3) 4", 0, ""},
        {{{1, 1, 0, 3, 1}, {0, 0, 1, 0, 1}}, "1 0(1) 5 0(2) 6 2", 0, ""},
        {{{0, 0, 0, 2, 1}, {0, 0, 0, 2, 0}, {0, 0, 0, 0, 1}}, "0(1) 3 0(3) 4", 0, ""},
        {{{0, 0, 0, 2, 1}, {0, 0, 1, 0, 1}}, "", 2, BATCH_MSG_NO_OPEN_BRACKET},
        {{{0, 1, 0, 2, 1}, {0, 0, 0, 0, 1}}, "", 2, BATCH_MSG_NO_CLOSE_BRACKET},
        {{{0, 0, 0, 2, 1}, {0, 0, 0, 2, 1}, {0, 0, 0, 2, 0}},
         "",
         3,
         BATCH_MSG_BRACKET_OR_CONNECTOR},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszProgram);
        CBatchDeviceExpr expr;
        for (const STermSpec& s : c.terms)
        {
            CBatchDeviceExprTerm* p = Term(&e, "A", "BOOL", "==", "TRUE", s.nConnector);
            p->m_bNot = s.nNot;
            p->m_nOpenBrackets = s.nOpen;
            p->m_nCloseBrackets = s.nClose;
            p->m_bValid = s.bValid;
            expr.m_listCondition.push_back(p);
        }
        std::string strMessage;
        EXPECT_EQ(expr.Compile(strMessage), c.nResult);
        EXPECT_EQ(Program(expr), c.pszProgram);
        EXPECT_EQ(strMessage, c.pszMessage);
        EXPECT_EQ(expr.HasCondition(), c.nResult == 0);
    }

    // More marks than the compiler holds fail at the term that overflows them.
    CBatchDeviceExpr deep;
    CBatchDeviceExprTerm* p = Term(&e, "A", "BOOL", "==", "TRUE", 0);
    p->m_nOpenBrackets = 400;
    p->m_nCloseBrackets = 400;
    deep.m_listCondition.push_back(p);
    std::string strMessage;
    EXPECT_EQ(deep.Compile(strMessage), 1);
    EXPECT_EQ(strMessage, BATCH_MSG_BRACKET_OR_CONNECTOR);
    EXPECT_FALSE(deep.HasCondition());
}

TEST(CBatchDeviceExpr, EvaluatesLeftToRightAndSkipsWhatCannotChangeTheResult)
{
    CValueElement a("A"), b("B"), c("C");
    a.m_Values["V"] = "FALSE";
    b.m_Values["V"] = "TRUE";
    c.m_Values["V"] = "TRUE";
    CBatchDeviceExpr expr;
    expr.m_listCondition = {Term(&a, "V", "BOOL", "==", "1", 2),
                            Term(&b, "V", "BOOL", "==", "1", 3),
                            Term(&c, "V", "BOOL", "==", "1", 0)};
    std::string strMessage;
    ASSERT_EQ(expr.Compile(strMessage), 0);
    EXPECT_TRUE(expr.EvaluateCondition()); // (A AND B) OR C
    EXPECT_EQ(b.m_nReads["V"], 0);         // A false: B is never read
    c.m_Values["V"] = "0";
    EXPECT_FALSE(expr.EvaluateCondition());

    // NOT (A OR B) with A true is false; with both false it holds.
    CBatchDeviceExpr neg;
    neg.m_listCondition = {Term(&a, "V", "BOOL", "==", "TRUE", 3),
                           Term(&b, "V", "BOOL", "==", "TRUE", 0)};
    neg.m_listCondition[0]->m_bNot = 1;
    neg.m_listCondition[0]->m_nOpenBrackets = 1;
    neg.m_listCondition[1]->m_nCloseBrackets = 1;
    ASSERT_EQ(neg.Compile(strMessage), 0);
    a.m_Values["V"] = "TRUE";
    EXPECT_FALSE(neg.EvaluateCondition());
    a.m_Values["V"] = " 0 ";
    b.m_Values["V"] = "FALSE";
    EXPECT_TRUE(neg.EvaluateCondition());

    // A stored program is run as stored; its terms are found moving forward only, so one that
    // names an earlier term than the last looked up reads false: 2 OR 1 is false with 1 true.
    CBatchDeviceExpr stored;
    stored.m_listCondition = {Term(&a, "V", "BOOL", "==", "TRUE", 3),
                              Term(&b, "V", "BOOL", "==", "TRUE", 0)};
    a.m_Values["V"] = "TRUE";
    stored.AddOp(CBatchDeviceExprObj::OP_TERM, 2);
    stored.AddOp(CBatchDeviceExprObj::OP_OR, 0);
    stored.AddOp(CBatchDeviceExprObj::OP_TERM, 1);
    stored.AddOp(CBatchDeviceExprObj::OP_OR_END, 0);
    EXPECT_FALSE(stored.EvaluateCondition());

    // Deleting the element of a condition term recompiles without it.
    EXPECT_TRUE(neg.ForgetElement(&a));
    EXPECT_EQ(Program(neg), "");
    EXPECT_FALSE(neg.HasCondition()); // the bracket was opened by the forgotten term
    EXPECT_TRUE(expr.ForgetElement(&b));
    EXPECT_EQ(Program(expr), "0(1) 3 0(3) 4");
    EXPECT_FALSE(expr.ForgetElement(&b)); // already forgotten
}

TEST(CBatchDeviceExprTerm, ComparesAndAssignsByType)
{
    CValueElement e("E"), r("R");
    struct
    {
        const char *pszType, *pszOp, *pszValue, *pszLiteral;
        bool bResult;
    } const aCompare[] = {
        {"BOOL", "==", "TRUE", "1", true},
        {"BOOL", "!=", "FALSE", "0", false},
        {"BOOL", "==", "true", "TRUE", false},
        {"STRING", "REGEXP", "BOXES", "^BOX", true},
        {"STRING", "REGEXP", "A_BOX", "^BOX", false},
        {"STRING", "<", "ABC", "ABD", true},
        {"INTEGER", ">=", "12abc", "12", true},
        {"FLOAT", "==", "0.1", "0.10", true},
        {"DOUBLE", "<", "1e3", "1001", true},
        {"INTEGER", "<>", "1", "2", false},
        {"DATE", "==", "1", "1", false},
    };
    for (const auto& c : aCompare)
    {
        SCOPED_TRACE(std::string(c.pszType) + c.pszOp + c.pszValue);
        e.m_Values["V"] = c.pszValue;
        std::unique_ptr<CBatchDeviceExprTerm> p(Term(&e, "V", c.pszType, c.pszOp, c.pszLiteral));
        EXPECT_EQ(CBatchDeviceExprTerm::Evaluate(p.get()), c.bResult);
    }
    // A right operand read from another element; a missing value is false.
    e.m_Values["V"] = "5";
    r.m_Values["W"] = "5";
    CBatchDeviceExprTerm right;
    right.CopyFrom(*std::unique_ptr<CBatchDeviceExprTerm>(Term(&e, "V", "INTEGER", "==", "")));
    right.m_bLiteral = 0;
    right.m_pRightElement = &r;
    right.m_strRightValueName = "W";
    EXPECT_TRUE(CBatchDeviceExprTerm::Evaluate(&right));
    right.m_strRightValueName = "X";
    EXPECT_FALSE(CBatchDeviceExprTerm::Evaluate(&right));
    EXPECT_FALSE(CBatchDeviceExprTerm::Evaluate(nullptr));

    struct
    {
        const char *pszType, *pszOp, *pszBefore, *pszLiteral;
        int nDone;
        const char* pszAfter;
    } const aAssign[] = {
        {"INTEGER", "+=", "7", "5", 1, "12"},
        {"INTEGER", "%=", "7", "4", 1, "3"},
        {"INTEGER", "/=", "7", "0", 0, "7"}, // division by zero: nothing written
        {"INTEGER", "%=", "7", "0", 0, "7"},
        {"FLOAT", "%=", "7.5", "2", 1, "1.500000"},
        {"FLOAT", "%=", "7.5", "0", 0, "7.5"},
        {"FLOAT", "/=", "1", "0", 1, "inf"},
        {"DOUBLE", "*=", "1.5", "2", 1, "3.0000000000"},
        {"STRING", "=", "X", "ABC", 1, "ABC"},
        {"STRING", "-=", "X", "ABC", 0, "X"},
        {"BOOL", "=", "TRUE", "0", 1, "FALSE"},
        {"BOOL", "P", "FALSE", "FALSE", 1, "TRUE"},
        {"BOOL", "+=", "FALSE", "1", 0, "FALSE"},
        {"TEXT", "=", "A", "B", 0, "A"},
    };
    for (const auto& c : aAssign)
    {
        SCOPED_TRACE(std::string(c.pszType) + c.pszOp + c.pszLiteral);
        e.m_Values["V"] = c.pszBefore;
        std::unique_ptr<CBatchDeviceExprTerm> p(Term(&e, "V", c.pszType, c.pszOp, c.pszLiteral));
        EXPECT_EQ(CBatchDeviceExprTerm::Execute(p.get()), c.nDone);
        EXPECT_EQ(e.m_Values["V"], c.pszAfter);
        EXPECT_EQ(p->m_bPending, std::string(c.pszOp) == "P" ? 1 : 0);
    }
    // "MID" takes letters 3 to 5 of the literal.
    e.m_Values["V"] = "X";
    std::unique_ptr<CBatchDeviceExprTerm> mid(Term(&e, "V", "STRING", "+=", "ABCDEFG"));
    mid->m_strFunction = "MID";
    mid->m_nMidStart = 2;
    mid->m_nMidCount = 3;
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(mid.get()), 1);
    EXPECT_EQ(e.m_Values["V"], "XCDE");
    mid->m_nMidStart = 40;
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(mid.get()), 1);
    EXPECT_EQ(e.m_Values["V"], "XCDE");

    // Commands: "RESET" resets the element, any other name does nothing.
    std::unique_ptr<CBatchDeviceExprTerm> cmd(Term(&e, "RESET", "COMMAND", "", ""));
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(cmd.get()), 1);
    cmd->m_strValueName = "START";
    cmd->Unbind(); // an edited term reads its texts again
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(cmd.get()), 0);
    EXPECT_EQ(e.m_nResets, 1);
    // Switch terms on an element without switches: false, nothing done. An invalid term does
    // nothing.
    std::unique_ptr<CBatchDeviceExprTerm> sw(Term(&e, "NextSwitch", "INTEGER", "IS_HEAD", ""));
    EXPECT_FALSE(CBatchDeviceExprTerm::Evaluate(sw.get()));
    sw->m_strOperator = "HEAD";
    sw->Unbind();
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(sw.get()), 0);
    cmd->m_strValueName = "RESET";
    cmd->Unbind();
    cmd->m_bValid = 0;
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(cmd.get()), 0);
    EXPECT_EQ(e.m_nResets, 1);
}

// The device's own variables pass as typed texts, as every value does: a float as its
// six-decimal text, a flag as TRUE or FALSE (which no number type reads as anything but 0), and a
// text variable still compares as text. The step gives these values without making the texts.
TEST(CBatchDeviceExprTerm, DeviceVariablesPassAsTheirTypedTexts)
{
    CGLBatchDevice dev;
    dev.SetFloat(0, 0.1234567f);
    dev.SetFlag(0, 1);
    dev.SetCounter(2, 42);
    dev.SetStr(0, "BOX");
    struct
    {
        const char *pszValue, *pszItem, *pszType, *pszOp, *pszLiteral;
        bool bResult;
    } const aCompare[] = {
        {"Float1", "", "FLOAT", "==", "0.1234567", false}, // read as 0.123457
        {"Float1", "", "FLOAT", "==", "0.123457", true},
        {"Float1", "", "DOUBLE", ">", "0.123456", true},
        {"Float1", "", "DOUBLE", "==", "0.123457", true},
        {"Float1", "", "INTEGER", "==", "0", true},
        {"Float1", "", "BOOL", "==", "FALSE", true}, // "0.123457" is no truth word
        {"Flag1", "", "INTEGER", "==", "1", false},  // "TRUE" read as a number is 0
        {"Flag1", "", "INTEGER", "==", "0", true},
        {"Flag1", "", "BOOL", "==", "TRUE", true},
        {"Flag2", "", "BOOL", "!=", "1", true},
        {"Flag1", "", "BOOL", ">", "0", false},
        {"TimerCounter3", "Counter", "INTEGER", ">=", "42", true},
        {"TimerCounter3", "Counter", "BOOL", "==", "FALSE", true}, // only "1" is a true number
        {"TimerCounter3", "CountUpEnabled", "BOOL", "==", "FALSE", true},
        {"Str1", "", "STRING", "==", "BOX", true},
        {"Str1", "", "INTEGER", "==", "0", true},  // a text read as a number
        {"Float32", "", "FLOAT", "==", "0", true}, // the last entry
        // A name that is none of the entries' names names nothing, as an unknown name.
        {"Float40", "", "FLOAT", "==", "0", false},
        {"Float33", "", "FLOAT", "!=", "1", false},
        {"Float0", "", "FLOAT", "==", "0", false},
        {"Float01", "", "FLOAT", "==", "0.123457", false},
        {"Float1x", "", "FLOAT", "==", "0.123457", false},
        {"TimerCounter33", "Counter", "INTEGER", "==", "0", false},
        {"NoSuchValue", "", "FLOAT", "==", "0", false},
    };
    for (const auto& c : aCompare)
    {
        SCOPED_TRACE(std::string(c.pszValue) + c.pszItem + c.pszType + c.pszOp + c.pszLiteral);
        std::unique_ptr<CBatchDeviceExprTerm> p(
            Term(&dev, c.pszValue, c.pszType, c.pszOp, c.pszLiteral));
        p->m_strItemName = c.pszItem;
        EXPECT_EQ(CBatchDeviceExprTerm::Evaluate(p.get()), c.bResult);
    }

    // A float counted up by tenths is written as its six-decimal text each time: ten steps make
    // exactly 1. A tenth of a millionth is lost to that text.
    std::unique_ptr<CBatchDeviceExprTerm> add(Term(&dev, "Float2", "FLOAT", "+=", "0.1"));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CBatchDeviceExprTerm::Execute(add.get()), 1);
    EXPECT_EQ(dev.GetFloat(1), 1.0f);
    std::unique_ptr<CBatchDeviceExprTerm> one(Term(&dev, "Float2", "FLOAT", "==", "1"));
    EXPECT_TRUE(CBatchDeviceExprTerm::Evaluate(one.get()));
    std::unique_ptr<CBatchDeviceExprTerm> tiny(Term(&dev, "Float5", "FLOAT", "+=", "0.0000001"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CBatchDeviceExprTerm::Execute(tiny.get()), 1);
    EXPECT_EQ(dev.GetFloat(4), 0.0f);
    // Whatever the float, the term sees what its six-decimal text reads back as (ties of the
    // decimal go to the even digit, as the text does).
    std::mt19937 random(155);
    std::uniform_real_distribution<float> spread(-5000.0f, 5000.0f);
    std::vector<float> values = {0.0078125f, -0.0078125f, 0.0234375f, 2.5e-7f, 5e-7f, 1e9f};
    for (int i = 0; i < 2000; ++i)
        values.push_back(spread(random) / static_cast<float>(1 + i % 7));
    for (float v : values)
    {
        dev.SetFloat(5, v);
        const std::string strText = qtext::Format("%f", static_cast<double>(v));
        SCOPED_TRACE(strText);
        std::unique_ptr<CBatchDeviceExprTerm> same(Term(&dev, "Float6", "DOUBLE", "==", strText));
        EXPECT_TRUE(CBatchDeviceExprTerm::Evaluate(same.get()));
    }
    dev.SetFlag(2, 1);
    struct
    {
        const char *pszValue, *pszItem, *pszType, *pszOp, *pszLiteral;
        int nDone;
    } const aAssign[] = {
        {"Flag3", "", "INTEGER", "=", "5", 1}, // "5" is not TRUE: the flag goes off
        {"TimerCounter5", "Counter", "FLOAT", "=", "7.9", 1},
        {"TimerCounter5", "Counter", "INTEGER", "/=", "0", 0},
        {"TimerCounter6", "Counter", "FLOAT", "=", "2.9999999", 1}, // its text is 3.000000
        {"Float3", "", "BOOL", "P", "", 1},
        {"Str2", "", "STRING", "=", "X", 1},
    };
    for (const auto& c : aAssign)
    {
        SCOPED_TRACE(std::string(c.pszValue) + c.pszItem + c.pszType + c.pszOp + c.pszLiteral);
        std::unique_ptr<CBatchDeviceExprTerm> p(
            Term(&dev, c.pszValue, c.pszType, c.pszOp, c.pszLiteral));
        p->m_strItemName = c.pszItem;
        EXPECT_EQ(CBatchDeviceExprTerm::Execute(p.get()), c.nDone);
        if (std::string(c.pszOp) == "P")
        {
            EXPECT_TRUE(p->IsPulse());
            EXPECT_TRUE(p->WriteFalse());
        }
    }
    EXPECT_EQ(dev.GetFlag(2), 0);
    EXPECT_EQ(dev.GetCounter(4), 7);
    EXPECT_EQ(dev.GetCounter(5), 3);
    EXPECT_EQ(dev.GetFloat(2), 0.0f); // "TRUE" is 0 to a float; the pulse's end writes 0 too
    EXPECT_EQ(dev.GetStr(1), "X");

    // An edited term reads its texts again once told.
    std::unique_ptr<CBatchDeviceExprTerm> edited(Term(&dev, "Float1", "INTEGER", "==", "0"));
    EXPECT_TRUE(CBatchDeviceExprTerm::Evaluate(edited.get()));
    edited->m_strLiteral = "1";
    edited->Unbind();
    EXPECT_FALSE(CBatchDeviceExprTerm::Evaluate(edited.get()));
}

TEST(CBatchDeviceExpr, RecordsRoundTripAndOldRecordsAnchorPatternFilters)
{
    CValueElement e("E");
    CBatchDeviceExpr expr;
    expr.m_strName = "RULE";
    expr.m_bEvent = 1;
    expr.m_strEventName = "ArrivedBox";
    expr.m_bBarCodeFilter = 1;
    expr.m_bBarCodePattern = 1;
    expr.m_strBarCodeFilter = "BOX";
    expr.m_TrueBranch.m_bEnabled = 1;
    expr.m_TrueBranch.m_strTarget = "SELECT_DEVICE";
    expr.m_TrueBranch.m_strPolicy = "CYCLIC_STRICT";
    expr.m_TrueBranch.m_fGreen = 0.5f;
    expr.m_listCondition = {Term(nullptr, "V", "INTEGER", ">", "3", 0)};
    expr.m_listTrueActions = {Term(nullptr, "Flag1", "BOOL", "P", "")};
    std::string strMessage;
    ASSERT_EQ(expr.Compile(strMessage), 0);

    for (int nVersion : {2, 1, 3})
    {
        SCOPED_TRACE(nVersion);
        expr.m_nVersion = nVersion;
        CArchive out;
        expr.Serialize(out);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        bytes[0] = static_cast<std::uint8_t>(nVersion); // the version word leads the record
        CArchive in(bytes);
        CBatchDeviceExpr copy;
        if (nVersion == 3)
        {
            EXPECT_THROW(copy.Serialize(in), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        copy.Serialize(in);
        LeaveLoadedToTest(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(copy.m_strName, "RULE");
        EXPECT_EQ(copy.m_strBarCodeFilter, nVersion == 1 ? "^BOX$" : "BOX");
        EXPECT_EQ(copy.m_TrueBranch.m_strPolicy, "CYCLIC_STRICT");
        EXPECT_EQ(copy.m_TrueBranch.m_fGreen, 0.5f);
        ASSERT_EQ(copy.m_listCondition.size(), 1u);
        EXPECT_EQ(copy.m_listCondition[0]->m_strLiteral, "3");
        EXPECT_EQ(copy.m_listTrueActions[0]->m_strOperator, "P");
        EXPECT_EQ(Program(copy), "0(1)");
        EXPECT_EQ(copy.m_nVersion, 2);
    }
    // A damaged record (cut short) is refused as an archive error.
    CArchive out;
    expr.m_nVersion = 2;
    expr.Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    bytes.resize(bytes.size() - 3);
    CArchive in(bytes);
    CBatchDeviceExpr copy;
    EXPECT_THROW(copy.Serialize(in), CArchiveException);
    LeaveLoadedToTest(in);

    // A copy is deep.
    CBatchDeviceExpr deep;
    deep.CopyFrom(expr);
    ASSERT_EQ(deep.m_listCondition.size(), 1u);
    EXPECT_NE(deep.m_listCondition[0], expr.m_listCondition[0]);
    EXPECT_EQ(Program(deep), "0(1)");
}

namespace
{
// A batch device with next devices A, B and C and one event expression routing every load.
struct SBatchLine
{
    SBatchLine()
    {
        dev.m_pDocument = &doc;
        dev.m_strName = "IP2_00001";
        for (CRoomSink* p : {&a, &b, &c})
            dev.SetNextDevice(p);
        dev.SetPreviousDevice(&feeder);
        load.m_strName = "LOAD";
        load.m_strBarCode = "BOX1";
    }
    CBatchDeviceExpr* AddRule(const std::string& strTarget, const std::string& strPolicy,
                              const std::string& strAction = "AddBox")
    {
        auto* p = new CBatchDeviceExpr;
        p->m_strName = "RULE" + std::to_string(dev.GetExpressions().size() + 1);
        p->m_bEvent = 1;
        p->m_strEventName = "ArrivedBox";
        p->m_TrueBranch.m_bEnabled = 1;
        p->m_TrueBranch.m_strTarget = strTarget;
        p->m_TrueBranch.m_strPolicy = strPolicy;
        p->m_TrueBranch.m_strAction = strAction;
        dev.GetExpressions().push_back(p);
        return p;
    }
    // Offers the load as the feeder does: a room query, then the load.
    CGLElement* Offer()
    {
        if (dev.GetFreeRoom(&feeder, &load) <= 0.001f)
            return nullptr;
        if (!dev.AddBoxFromPrevious(&load))
            return nullptr;
        return dev.GetLastDevice();
    }
    CTestDocServices doc;
    CGLBatchDevice dev;
    CRoomSink a{"A"}, b{"B"}, c{"C"};
    CGLElement feeder;
    CGLElement load;
};
} // namespace

TEST(CGLBatchDevice, RoutesLoadsByPolicy)
{
    {
        SBatchLine line; // no event expression: every load refused
        EXPECT_EQ(line.dev.GetFreeRoom(&line.feeder, &line.load), 0.0f);
        EXPECT_EQ(line.dev.AddBoxFromPrevious(&line.load), 0);
    }
    for (const char* pszPolicy : {"CYCLIC_STRICT", "CYCLIC_NEXT_FREE"})
    {
        SCOPED_TRACE(pszPolicy);
        SBatchLine line;
        line.AddRule("SELECT_DEVICE", pszPolicy);
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += line.Offer()->m_strName;
        EXPECT_EQ(s, "ABCA");
        line.c.m_fRoom = 0.0f; // after B comes C: the load waits for C while it is full
        EXPECT_EQ(line.Offer()->m_strName, "B");
        EXPECT_EQ(line.Offer(), nullptr);
        EXPECT_EQ(line.Offer(), nullptr);
        line.c.m_fRoom = 5.0f;
        EXPECT_EQ(line.Offer()->m_strName, "C");
        EXPECT_EQ(line.load.GetParentDevice(), &line.dev);
    }
    {
        SBatchLine line;
        line.AddRule("SELECT_DEVICE", "LESSER_WORK_COUNT");
        CGLElement w1, w2, w3;
        line.a.GetWorkList() = {&w1};
        line.b.GetWorkList() = {&w2};
        line.c.GetWorkList() = {&w1, &w3};
        EXPECT_EQ(line.Offer()->m_strName, "B"); // the tie goes to the later device
    }
    {
        SBatchLine line;
        line.AddRule("SELECT_DEVICE", "CYCLIC_FIRST_FREE");
        EXPECT_EQ(line.Offer()->m_strName, "A");
        EXPECT_EQ(line.Offer()->m_strName, "A");
        line.a.m_fRoom = 0.0f;
        EXPECT_EQ(line.Offer(), nullptr); // full or not, always the first
    }
    {
        SBatchLine line; // a rule bound to a source ignores other askers
        CBatchDeviceExpr* p = line.AddRule("ANY", "");
        CGLElement other;
        p->m_pSourceElement = &other;
        EXPECT_EQ(line.Offer(), nullptr);
        p->m_pSourceElement = &line.feeder;
        EXPECT_EQ(line.Offer()->m_strName, "A");
    }
    {
        SBatchLine line; // a load offered with no room query before is refused
        line.AddRule("ANY", "");
        EXPECT_EQ(line.dev.AddBoxFromPrevious(&line.load), 0);
        EXPECT_TRUE(line.a.m_Taken.empty());
    }
    {
        SBatchLine line; // the BarCode filter picks the true or the false branch
        CBatchDeviceExpr* p = line.AddRule("ANY", "");
        p->m_bBarCodeFilter = 1;
        p->m_bBarCodePattern = 1;
        p->m_strBarCodeFilter = "^BOX";
        p->m_FalseBranch.m_bEnabled = 1;
        p->m_FalseBranch.m_strTarget = "C";
        p->m_FalseBranch.m_pTarget = &line.c;
        p->m_FalseBranch.m_strAction = "AddBox";
        p->m_FalseBranch.m_bSetDestination = 1;
        p->m_FalseBranch.m_strDestination = "REJECT";
        EXPECT_EQ(line.Offer()->m_strName, "A");
        line.load.m_strBarCode = "XBOX";
        EXPECT_EQ(line.Offer()->m_strName, "C");
        EXPECT_EQ(line.load.m_strDestination, "REJECT");
    }
    {
        // Every hand-over is traced, taken or refused, for the trace writer of the model.
        struct CRefusing : CRoomSink
        {
            using CRoomSink::CRoomSink;
            int AddBox(CGLElement*) override { return 0; } // answers room, takes nothing
        } refusing("R");
        SBatchLine line;
        line.AddRule("ANY", "");
        EXPECT_EQ(line.Offer()->m_strName, "A");
        line.dev.GetExpressions()[0]->m_TrueBranch.m_pTarget = &refusing;
        line.load.SetParentDevice(&line.feeder);
        EXPECT_EQ(line.Offer(), nullptr);
        ASSERT_EQ(line.doc.m_Trace.size(), 2u);
        for (const auto& t : line.doc.m_Trace)
        {
            EXPECT_EQ(t.m_strText, "LOAD arrived at here.");
            EXPECT_EQ(t.m_nSeverity, 0);
            EXPECT_EQ(t.m_nKind, 1);
        }
        EXPECT_EQ(line.load.GetParentDevice(), &line.feeder); // set back after the refusal
    }
    {
        SBatchLine line; // a deleting branch still needs room above 0.001
        line.AddRule("ANY", "", "DeleteBox");
        line.a.m_fRoom = 0.001f;
        EXPECT_EQ(line.Offer(), nullptr);
        EXPECT_TRUE(line.doc.m_RemovedLater.empty());
        line.a.m_fRoom = 0.002f;
        EXPECT_EQ(line.dev.GetFreeRoom(&line.feeder, &line.load), 0.002f);
        EXPECT_EQ(line.dev.AddBoxFromPrevious(&line.load), 1);
        ASSERT_EQ(line.doc.m_RemovedLater.size(), 1u);
        EXPECT_TRUE(line.a.m_Taken.empty());
        // The deletion is traced as a system event of kind DELETE_ELEMENT with the deletion
        // text of a load.
        ASSERT_EQ(line.doc.m_Trace.size(), 1u);
        EXPECT_EQ(line.doc.m_Trace[0].m_strText, " Deleted by IP2_00001.");
        EXPECT_EQ(line.doc.m_Trace[0].m_nSeverity, 3);
        EXPECT_EQ(line.doc.m_Trace[0].m_nKind, 3);
    }
}

// The rules are visited in their order: a rule that does not apply leaves the load to the next
// one (here the second rule, which sends it to B). A branch to NO_DEVICE ends the visit: it is
// applied to the load and the load is refused.
TEST(CGLBatchDevice, TheFirstRuleThatAppliesRoutesTheLoad)
{
    struct SCase
    {
        const char* pszWhat;
        void (*edit)(CBatchDeviceExpr& first);
        const char* pszTaker; // "" refused
        const char* pszBarCode;
    };
    const SCase cases[] = {
        {"the first rule applies", [](CBatchDeviceExpr&) {}, "A", "BOX1"},
        {"a state rule", [](CBatchDeviceExpr& e) { e.m_bEvent = 0; }, "B", "BOX1"},
        {"another event", [](CBatchDeviceExpr& e) { e.m_strEventName = "ArrivedBox2"; }, "B",
         "BOX1"},
        {"a named source that is not bound",
         [](CBatchDeviceExpr& e) { e.m_strSourceName = "FEEDER"; }, "B", "BOX1"},
        {"a disabled branch", [](CBatchDeviceExpr& e) { e.m_TrueBranch.m_bEnabled = 0; }, "B",
         "BOX1"},
        {"a device named without its element",
         [](CBatchDeviceExpr& e) { e.m_TrueBranch.m_strTarget = "A"; }, "B", "BOX1"},
        {"failed filters and no false branch",
         [](CBatchDeviceExpr& e)
         {
             e.m_bBarCodeFilter = 1;
             e.m_strBarCodeFilter = "BOX";
         },
         "B", "BOX1"},
        {"NO_DEVICE",
         [](CBatchDeviceExpr& e)
         {
             e.m_TrueBranch.m_strTarget = "NO_DEVICE";
             e.m_TrueBranch.m_bSetBarCode = 1;
             e.m_TrueBranch.m_strBarCode = "HELD";
         },
         "", "HELD"},
        {"an action other than AddBox or DeleteBox",
         [](CBatchDeviceExpr& e) { e.m_TrueBranch.m_strAction = "MoveBox"; }, "", "BOX1"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        SBatchLine line;
        c.edit(*line.AddRule("ANY", ""));
        line.AddRule("B", "")->m_TrueBranch.m_pTarget = &line.b;
        CGLElement* pTaker = line.Offer();
        EXPECT_EQ(pTaker != nullptr ? pTaker->m_strName : "", c.pszTaker);
        EXPECT_EQ(line.load.m_strBarCode, c.pszBarCode);
        if (*c.pszTaker == '\0')
        {
            EXPECT_TRUE(line.a.m_Taken.empty() && line.b.m_Taken.empty());
        }
        if (std::string(c.pszWhat) == "NO_DEVICE")
        {
            EXPECT_EQ(line.dev.GetFreeRoom(&line.feeder, &line.load), 0.0f);
            EXPECT_EQ(line.b.m_nAsked, 0); // the second rule is never reached
        }
    }
}

// A load that a loop of batch devices would route back into the first one meets the device
// still answering its own room query: the room is 0.0 and the load waits. The devices are free
// again afterwards.
TEST(CGLBatchDevice, ARoomQueryThatComesBackAnswersNoRoom)
{
    SBatchLine line;
    line.AddRule("ANY", "");
    CGLBatchDevice second;
    second.m_pDocument = &line.doc;
    second.m_strName = "IP2_00002";
    auto* pBack = new CBatchDeviceExpr;
    pBack->m_bEvent = 1;
    pBack->m_strEventName = "ArrivedBox";
    pBack->m_TrueBranch.m_bEnabled = 1;
    pBack->m_TrueBranch.m_strAction = "AddBox";
    second.GetExpressions().push_back(pBack);
    second.SetNextDevice(&line.dev);
    line.dev.ReleaseDevice(&line.a);
    line.dev.ReleaseDevice(&line.b);
    line.dev.ReleaseDevice(&line.c);
    line.dev.SetNextDevice(&second);
    EXPECT_EQ(line.dev.GetFreeRoom(&line.feeder, &line.load), 0.0f);
    EXPECT_EQ(line.Offer(), nullptr);
    second.ReleaseDevice(&line.dev);
    second.SetNextDevice(&line.a);
    EXPECT_GT(line.dev.GetFreeRoom(&line.feeder, &line.load), 0.001f);
    EXPECT_EQ(line.dev.AddBoxFromPrevious(&line.load), 1);
    EXPECT_EQ(line.dev.GetLastDevice(), &second);
    EXPECT_EQ(line.a.m_Taken, CElementList{&line.load});
}

// Backward room queries and returned loads go to the first previous device the map part yields
// (by name), not to the first connected.
TEST(CGLBatchDevice, BackwardQueriesGoToTheFirstPreviousDeviceOfTheMap)
{
    class CPrevious : public CGLElement
    {
    public:
        explicit CPrevious(const std::string& strName) { m_strName = strName; }
        float GetFreeRoomForCar2(CGLElement*, CGLElement*) override { return m_fRoom; }
        int AddBoxToPrevious(CGLElement* pLoad) override
        {
            m_Taken.push_back(pLoad);
            return 1;
        }
        float m_fRoom = 0.0f;
        CElementList m_Taken;
    };
    CTestDocServices doc;
    CGLBatchDevice dev;
    dev.m_pDocument = &doc;
    CPrevious z("Z"), b("B");
    z.m_fRoom = 1.0f;
    b.m_fRoom = 2.0f;
    dev.SetPreviousDevice(&z);
    dev.SetPreviousDevice(&b);
    CGLElement load;
    EXPECT_EQ(dev.GetFreeRoomForCar2(&z, &load), 2.0f);
    EXPECT_EQ(dev.AddBoxToPrevious(&load), 1);
    EXPECT_TRUE(z.m_Taken.empty());
    EXPECT_EQ(b.m_Taken.size(), 1u);
}

// Two batch devices that are each other's previous device: a load handed back or a backward
// query goes round the ring once and is refused, and the devices are free again afterwards.
TEST(CGLBatchDevice, ARingOfPreviousDevicesRefusesALoadHandedBack)
{
    CTestDocServices doc;
    CGLBatchDevice first, second;
    first.m_strName = "IP2_00001";
    second.m_strName = "IP2_00002";
    for (CGLBatchDevice* p : {&first, &second})
        p->m_pDocument = &doc;
    first.SetPreviousDevice(&second);
    second.SetPreviousDevice(&first);
    CGLElement load;
    EXPECT_EQ(first.AddBoxToPrevious(&load), 0);
    EXPECT_EQ(second.AddBoxToPrevious(&load), 0);
    EXPECT_EQ(first.GetFreeRoomForCar2(&second, &load), 0.0f);
    // Not left guarded: a load offered after a room query is still routed.
    CRoomSink sink("A");
    first.SetNextDevice(&sink);
    auto* pRule = new CBatchDeviceExpr;
    pRule->m_bEvent = 1;
    pRule->m_strEventName = "ArrivedBox";
    pRule->m_TrueBranch.m_bEnabled = 1;
    pRule->m_TrueBranch.m_strTarget = "ANY";
    pRule->m_TrueBranch.m_strAction = "AddBox";
    first.GetExpressions().push_back(pRule);
    EXPECT_GT(first.GetFreeRoom(&second, &load), 0.001f);
    EXPECT_EQ(first.AddBoxFromPrevious(&load), 1);
    EXPECT_EQ(sink.m_Taken.size(), 1u);
}

TEST(CGLBatchDevice, StepsCountersPulsesAndTheStartOfRun)
{
    SBatchLine line;
    CGLBatchDevice& dev = line.dev;
    // Counter 7 counts on: 7 after 0.5 s, 8 after 1.0 s.
    CBatchDeviceExpr* pState = new CBatchDeviceExpr;
    dev.GetExpressions().push_back(pState);
    pState->m_TrueBranch.m_bEnabled = 1;
    pState->m_listTrueActions = {Term(&dev, "TimerCounter4", "INTEGER", "=", "7"),
                                 Term(&dev, "TimerCounter4", "BOOL", "=", "TRUE")};
    pState->m_listTrueActions[0]->m_strItemName = "Counter";
    pState->m_listTrueActions[1]->m_strItemName = "CountUpEnabled";
    dev.EvaluateStateExpressions(0.0f);
    dev.GetExpressions().pop_back(); // set once; from now on the counter counts
    delete pState;
    EXPECT_EQ(dev.GetCounter(3), 7);
    EXPECT_EQ(dev.GetCountUpEnabled(3), 1);
    dev.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(dev.GetCounter(3), 7);
    dev.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(dev.GetCounter(3), 8);

    // A pulse set in one step is FALSE after the next; StartOnlyFlag is 1 only at the start.
    CBatchDeviceExpr* pPulse = new CBatchDeviceExpr;
    dev.GetExpressions().push_back(pPulse);
    pPulse->m_listCondition = {Term(&dev, "StartOnlyFlag", "BOOL", "==", "TRUE")};
    std::string strMessage;
    ASSERT_EQ(pPulse->Compile(strMessage), 0);
    pPulse->m_TrueBranch.m_bEnabled = 1;
    pPulse->m_listTrueActions = {Term(&dev, "Flag2", "BOOL", "P", ""),
                                 Term(&dev, "Float1", "FLOAT", "+=", "1.5")};
    dev.OnSimulationStart();
    EXPECT_EQ(dev.GetStartOnlyFlag(), 0);
    EXPECT_EQ(dev.GetFlag(1), 1);
    EXPECT_EQ(dev.GetFloat(0), 1.5f);
    dev.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(dev.GetFlag(1), 0);
    EXPECT_EQ(dev.GetFloat(0), 1.5f); // the start-only rule acted once

    // Names past the arrays' entries name nothing: a condition on them is false and an action
    // on them does nothing.
    for (const char* psz : {"Float33", "Float0"})
    {
        SCOPED_TRACE(psz);
        std::unique_ptr<CBatchDeviceExprTerm> p(Term(&dev, psz, "FLOAT", "==", "0"));
        EXPECT_FALSE(CBatchDeviceExprTerm::Evaluate(p.get()));
        std::unique_ptr<CBatchDeviceExprTerm> w(Term(&dev, psz, "FLOAT", "=", "2"));
        EXPECT_EQ(CBatchDeviceExprTerm::Execute(w.get()), 0);
    }
    std::unique_ptr<CBatchDeviceExprTerm> w(Term(&dev, "Str33", "STRING", "=", "X"));
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(w.get()), 0);
    EXPECT_EQ(dev.GetStr(32), "");
    EXPECT_EQ(dev.GetFloat(0), 1.5f);

    // The run reset clears the variables and the last taker.
    dev.SetStr(0, "S");
    dev.ResetForRun();
    EXPECT_EQ(dev.GetCounter(3), 0);
    EXPECT_EQ(dev.GetStr(0), "");
    // Without power the step does nothing.
    dev.SetCountUpEnabled(0, 1);
    dev.m_bPower = 0;
    EXPECT_EQ(dev.TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_EQ(dev.GetCounter(0), 0);
}

// A timer counter counts whole seconds whatever sub-step the run takes: written as 7 by a rule,
// it reads 7 after half a second of steps and 8 after a second, and the record keeps it.
TEST(CGLBatchDevice, TimerCountersCountWholeSecondsAtEverySubStep)
{
    for (const int nSteps : {2, 5, 10, 50, 60, 100, 1000})
    {
        SCOPED_TRACE(nSteps);
        const float fDt = static_cast<float>(1.0 / nSteps);
        CTestDocServices doc;
        CGLBatchDevice dev;
        dev.m_pDocument = &doc;
        std::unique_ptr<CBatchDeviceExprTerm> pSet(
            Term(&dev, "TimerCounter1", "INTEGER", "=", "7"));
        pSet->m_strItemName = "Counter";
        std::unique_ptr<CBatchDeviceExprTerm> pOn(Term(&dev, "TimerCounter1", "BOOL", "=", "TRUE"));
        pOn->m_strItemName = "CountUpEnabled";
        ASSERT_EQ(CBatchDeviceExprTerm::Execute(pSet.get()), 1);
        ASSERT_EQ(CBatchDeviceExprTerm::Execute(pOn.get()), 1);
        for (int i = 0; i < nSteps / 2; ++i)
            dev.TransferStep(fDt, 0, nullptr);
        EXPECT_EQ(dev.GetCounter(0), 7);
        for (int i = nSteps / 2; i < nSteps; ++i)
            dev.TransferStep(fDt, 0, nullptr);
        EXPECT_EQ(dev.GetCounter(0), 8);
        for (int i = 0; i < 9 * nSteps; ++i)
            dev.TransferStep(fDt, 0, nullptr);
        EXPECT_EQ(dev.GetCounter(0), 17);

        const std::unique_ptr<CGLBatchDevice> pRead = ReadBack(dev);
        CGLBatchDevice* pCopy = pRead.get();
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetCounter(0), 17);
    }
}

// A pulse raised by a rule in one step and saved before the device's next step is still due in
// the opened copy: its next step lowers it, as the unsaved device's does.
TEST(CGLBatchDevice, APulseSavedBeforeItsResetFallsAtTheNextStepOfTheOpenedCopy)
{
    CTestDocServices doc;
    CGLBatchDevice dev;
    dev.m_pDocument = &doc;
    auto* pOnce = new CBatchDeviceExpr; // raises the pulse while Flag1 is FALSE, then sets Flag1
    dev.GetExpressions().push_back(pOnce);
    pOnce->m_listCondition = {Term(&dev, "Flag1", "BOOL", "==", "FALSE")};
    std::string strMessage;
    ASSERT_EQ(pOnce->Compile(strMessage), 0);
    pOnce->m_TrueBranch.m_bEnabled = 1;
    pOnce->m_listTrueActions = {Term(&dev, "Flag3", "BOOL", "P", ""),
                                Term(&dev, "Flag1", "BOOL", "=", "TRUE")};
    dev.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(dev.GetFlag(2), 1);
    const std::unique_ptr<CGLBatchDevice> pRead = ReadBack(dev);
    CGLBatchDevice* pCopy = pRead.get();
    ASSERT_NE(pCopy, nullptr);
    pCopy->m_pDocument = &doc;
    EXPECT_EQ(pCopy->GetFlag(2), 1);
    for (CGLBatchDevice* p : {&dev, pCopy})
    {
        p->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(p->GetFlag(2), 0);
        EXPECT_EQ(p->GetExpressions()[0]->m_listTrueActions[0]->m_bPending, 0);
    }
}

// A write asks the element's own value interface first and goes to the typed property of that
// name when the interface does not take the name, whatever the interface answers to reads.
TEST(CGLBatchDevice, ActionsWriteThePropertyWhenTheValueInterfaceRefusesTheName)
{
    SBatchLine line;
    CGLBatchDevice& dev = line.dev;
    CGLSensor sensor; // reads Busy by its value interface, takes it only as a property
    sensor.m_strName = "S1";
    CFelgramFork fork; // reads every property by its value interface, takes a few
    fork.m_strName = "F1";
    const float fHeight = fork.GetForkHeight();
    auto* pRule = new CBatchDeviceExpr;
    dev.GetExpressions().push_back(pRule);
    pRule->m_TrueBranch.m_bEnabled = 1;
    pRule->m_listTrueActions = {Term(&sensor, "Busy", "BOOL", "P", ""),
                                Term(&fork, "ForkHeight", "FLOAT", "+=", "1.5"),
                                Term(&fork, "Speed", "FLOAT", "=", "0.75")};
    for (int nStep = 1; nStep <= 2; ++nStep)
    {
        SCOPED_TRACE(nStep);
        dev.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pRule->m_listTrueActions[0]->m_bPending, 1);
        EXPECT_NEAR(fork.GetForkHeight(), fHeight + 1.5f * static_cast<float>(nStep), 1e-4f);
        std::unique_ptr<CBatchDeviceExprTerm> speed(Term(&fork, "Speed", "FLOAT", "==", "0.75"));
        EXPECT_TRUE(CBatchDeviceExprTerm::Evaluate(speed.get()));
    }
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(pRule->m_listTrueActions[0]), 1);
    dev.GetExpressions().clear();
    delete pRule;
}

TEST(CGLBatchDevice, ForgetsDeletedDevicesAndKeepsMapOrderOnRenames)
{
    SBatchLine line;
    CBatchDeviceExpr* p = line.AddRule("B", "");
    p->m_TrueBranch.m_pTarget = &line.b;
    EXPECT_EQ(line.Offer()->m_strName, "B");
    line.dev.OnElementDeleted(&line.b);
    ASSERT_FALSE(line.doc.m_Trace.empty());
    EXPECT_EQ(line.doc.m_Trace.back().m_strText, "RULE1 からデバイス B が削除されました");
    EXPECT_EQ(line.doc.m_Trace.back().m_nKind, 12);
    EXPECT_EQ(p->m_TrueBranch.m_bEnabled, 0);
    EXPECT_EQ(line.dev.GetLastDevice(), nullptr);
    EXPECT_EQ(line.dev.GetNextDeviceMap().GetCount(), 2u);

    line.a.m_strName = "A2";
    line.dev.RekeyDeviceMaps("A");
    EXPECT_EQ(line.dev.GetNextDeviceMap().Lookup("A2"), &line.a);
    EXPECT_EQ(line.dev.GetNextDeviceMap().GetOrder().front(), &line.a);
    EXPECT_EQ(line.dev.ReleaseDevice(&line.c), true);
    EXPECT_EQ(line.dev.ReleaseDevice(&line.c), false);

    // Removing a name from the named neighbour map forgets its element: a rule that took loads
    // to it stops.
    CBatchDeviceExpr* pToA = line.AddRule("A", "");
    pToA->m_TrueBranch.m_pTarget = &line.a;
    line.dev.AddNeighbour("A2", &line.a);
    line.dev.RemoveNeighbour2("A2");
    EXPECT_EQ(line.dev.GetNeighbourMap().count("A2"), 0u);
    EXPECT_EQ(pToA->m_TrueBranch.m_pTarget, nullptr);
    EXPECT_EQ(pToA->m_TrueBranch.m_bEnabled, 0);
    EXPECT_EQ(line.doc.m_Trace.back().m_strText, "RULE2 からデバイス A2 が削除されました");

    // Rebuilt for a set without B: B leaves the device list, is reported as dropped once, and
    // the rule that sent loads to it forgets it.
    SBatchLine kept;
    CBatchDeviceExpr* pToB = kept.AddRule("B", "");
    pToB->m_TrueBranch.m_pTarget = &kept.b;
    CElementList dropped;
    kept.dev.RebuildNameMaps(CElementList{&kept.dev, &kept.a, &kept.c, &kept.feeder}, {}, dropped);
    EXPECT_EQ(dropped, CElementList{&kept.b});
    EXPECT_EQ(kept.dev.GetNextDeviceMap().GetOrder(), (CElementList{&kept.a, &kept.c}));
    EXPECT_EQ(pToB->m_TrueBranch.m_pTarget, nullptr);
    EXPECT_EQ(kept.doc.m_Trace.back().m_strText, "RULE1 からデバイス B が削除されました");
}

// A deleted element is reported for each rule that lost something by it: the source of an event
// rule (which then is an event rule no more), an enabled branch's target, or the element of an
// action, which then does nothing. A branch already disabled loses its target silently.
TEST(CGLBatchDevice, ADeletedElementIsReportedOnlyForTheRulesItChanged)
{
    SBatchLine line;
    line.feeder.m_strName = "FEEDER";
    CBatchDeviceExpr* pFromFeeder = line.AddRule("A", "");
    pFromFeeder->m_strSourceName = "FEEDER";
    pFromFeeder->m_pSourceElement = &line.feeder;
    CBatchDeviceExpr* pDisabled = line.AddRule("A", "");
    pDisabled->m_FalseBranch.m_strTarget = "C";
    pDisabled->m_FalseBranch.m_pTarget = &line.c;
    CValueElement lamp("LAMP");
    lamp.m_Values["Power"] = "FALSE";
    CBatchDeviceExpr* pAction = line.AddRule("A", "");
    pAction->m_listTrueActions.push_back(Term(&lamp, "Power", "BOOL", "=", "TRUE"));

    struct
    {
        CGLElement* pDeleted;
        const char* pszTrace; // null: nothing traced
    } const aCases[] = {
        {&line.feeder, "RULE1 からデバイス FEEDER が削除されました"},
        {&line.c, nullptr},
        {&lamp, "RULE3 からデバイス LAMP が削除されました"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pDeleted->m_strName);
        line.doc.m_Trace.clear();
        line.dev.OnElementDeleted(c.pDeleted);
        std::vector<std::string> traced;
        for (const auto& t : line.doc.m_Trace)
            if (t.m_nKind == 12)
                traced.push_back(t.m_strText);
        EXPECT_EQ(traced, c.pszTrace != nullptr ? std::vector<std::string>{c.pszTrace}
                                                : std::vector<std::string>{});
    }
    EXPECT_EQ(pFromFeeder->m_bEvent, 0);
    EXPECT_EQ(pFromFeeder->m_pSourceElement, nullptr);
    EXPECT_EQ(pDisabled->m_FalseBranch.m_pTarget, nullptr);
    EXPECT_EQ(pDisabled->m_FalseBranch.m_bEnabled, 0);
    CBatchDeviceExprTerm* pTerm = pAction->m_listTrueActions.front();
    EXPECT_EQ(pTerm->m_bValid, 0);
    EXPECT_EQ(CBatchDeviceExprTerm::Execute(pTerm), 0);
    EXPECT_EQ(lamp.m_Values["Power"], "FALSE");
}

// A device the batch device hands loads to is renamed in the property sheet (one undo step); the
// undo and the redo of that step take the batch device's device lists along: after the redo the
// next and previous devices are found under their new names, in the order they were linked.
TEST(CGLBatchDevice, UndoneAndRedoneRenamesCarryTheDeviceListsAlong)
{
    CQoremuDoc doc;
    auto add = [&doc](CGLElement* p, const char* pszName, int nId)
    {
        p->m_strName = pszName;
        p->m_nId = nId;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    };
    auto* pDevice = static_cast<CGLBatchDevice*>(add(new CGLBatchDevice, "BATCH", 1));
    CGLElement* pFirst = add(new CGLConveyer, "FIRST", 2);
    CGLElement* pSecond = add(new CGLConveyer, "SECOND", 3);
    CGLElement* pFeeder = add(new CGLConveyer, "FEEDER", 4);
    pDevice->SetNextDevice(pFirst);
    pDevice->SetNextDevice(pSecond);
    pDevice->SetPreviousDevice(pFeeder);

    doc.BeginUndoGroup();
    doc.RecordUndoCommand(pFirst, UNDO_PROPERTY);
    doc.RecordUndoCommand(pFeeder, UNDO_PROPERTY);
    pFirst->Rename("FIRST2", 1);
    pFeeder->Rename("FEEDER2", 1);
    doc.CommitUndoGroup();
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(pFirst->GetName(), "FIRST");
    EXPECT_EQ(pDevice->GetNextDeviceMap().Lookup("FIRST"), pFirst);
    EXPECT_EQ(pDevice->GetPreviousDeviceMap().Lookup("FEEDER"), pFeeder);
    ASSERT_TRUE(doc.Redo());
    ASSERT_EQ(pFirst->GetName(), "FIRST2");
    EXPECT_EQ(pDevice->GetNextDeviceMap().Lookup("FIRST2"), pFirst);
    EXPECT_EQ(pDevice->GetNextDeviceMap().Lookup("FIRST"), nullptr);
    EXPECT_EQ(pDevice->GetNextDeviceMap().GetOrder(), (CElementList{pFirst, pSecond}));
    EXPECT_EQ(pDevice->GetPreviousDeviceMap().Lookup("FEEDER2"), pFeeder);
    EXPECT_EQ(pDevice->GetPreviousDeviceMap().Lookup("FEEDER"), nullptr);
}

TEST(CGLBatchDevice, RecordsRoundTripAndVersionOneStopsAfterDivision)
{
    SBatchLine line;
    line.dev.SetDivision(12);
    line.dev.SetFloat(4, 2.5f);
    line.dev.SetStr(31, "LAST");
    CBatchDeviceExpr* p = line.AddRule("ANY", "");
    p->m_listTrueActions = {Term(&line.dev, "Flag1", "BOOL", "=", "TRUE")};
    const std::unique_ptr<CGLBatchDevice> pRead = ReadBack(line.dev);
    CGLBatchDevice* pCopy = pRead.get();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetDivision(), 12);
    EXPECT_EQ(pCopy->GetFloat(4), 2.5f);
    EXPECT_EQ(pCopy->GetStr(31), "LAST");
    ASSERT_EQ(pCopy->GetExpressions().size(), 1u);
    EXPECT_EQ(pCopy->GetExpressions()[0]->m_listTrueActions[0]->m_pElement, pCopy);
    EXPECT_EQ(pCopy->GetNextDeviceMap().GetCount(), 3u);
    std::string s;
    for (CGLElement* pNext : pCopy->GetNextDeviceMap())
        s += pNext->m_strName;
    EXPECT_EQ(s, "ABC");
    for (CGLElement* pNext : pCopy->GetNextDeviceMap())
        delete pNext;
    for (CGLElement* pPrevious : pCopy->GetPreviousDeviceMap())
        delete pPrevious;

    // Version 1 holds Division alone.
    CArchive old;
    CGLElement base;
    base.Serialize(old);
    old << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(6);
    CArchive oldIn(old.GetBuffer());
    CGLBatchDevice v1;
    v1.Serialize(oldIn);
    EXPECT_EQ(oldIn.GetBytesLeft(), 0u);
    EXPECT_EQ(v1.GetDivision(), 6);

    CArchive newer;
    base.Serialize(newer);
    newer << static_cast<std::int32_t>(4) << static_cast<std::int32_t>(6);
    CArchive newerIn(newer.GetBuffer());
    CGLBatchDevice v4;
    EXPECT_THROW(v4.Serialize(newerIn), CArchiveException);
}

// A record whose variable arrays hold fewer entries than 32 reads as stored: the device still
// names 32 of each, and an entry past the stored ones reads 0 and takes no write.
TEST(CGLBatchDevice, ShortVariableArraysOfARecordReadZeroPastTheirEnd)
{
    struct CShortArrays : CGLBatchDevice
    {
        CShortArrays()
        {
            m_aFloat.resize(4);
            m_aFlag.resize(4);
            m_aStr.resize(4);
            m_aCountUpEnabled.resize(4);
            m_aCounter.resize(4);
        }
    } shortDevice;
    shortDevice.SetFloat(3, 1.25f);
    const std::unique_ptr<CGLBatchDevice> pRead = ReadBack(shortDevice);
    CGLBatchDevice* pDev = pRead.get();
    ASSERT_NE(pDev, nullptr);
    EXPECT_EQ(pDev->GetVariableCount(), 32);
    EXPECT_EQ(pDev->GetFloat(3), 1.25f);
    const struct
    {
        const char* pszName;
        const char* pszType;
        const char* pszItem;
        const char* pszValue;
    } aCases[] = {{"Float4", "FLOAT", "", "1.25"},
                  {"Float5", "FLOAT", "", "0"},
                  {"Float32", "FLOAT", "", "0"},
                  {"Flag9", "BOOL", "", "FALSE"},
                  {"Str20", "STRING", "", ""},
                  {"TimerCounter6", "INTEGER", "Counter", "0"},
                  {"TimerCounter6", "BOOL", "CountUpEnabled", "FALSE"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszName) + c.pszItem);
        std::unique_ptr<CBatchDeviceExprTerm> pRead2(
            Term(pDev, c.pszName, c.pszType, "==", c.pszValue));
        pRead2->m_strItemName = c.pszItem;
        EXPECT_TRUE(CBatchDeviceExprTerm::Evaluate(pRead2.get()));
        std::unique_ptr<CBatchDeviceExprTerm> pWrite(
            Term(pDev, c.pszName, c.pszType, "=", std::string(c.pszType) == "BOOL" ? "TRUE" : "7"));
        pWrite->m_strItemName = c.pszItem;
        CBatchDeviceExprTerm::Execute(pWrite.get());
    }
    for (int i : {-1, 4, 31, 32})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pDev->GetFloat(i), 0.0f);
        EXPECT_EQ(pDev->GetFlag(i), 0);
        EXPECT_EQ(pDev->GetStr(i), "");
        EXPECT_EQ(pDev->GetCounter(i), 0);
        EXPECT_EQ(pDev->GetCountUpEnabled(i), 0);
    }
    EXPECT_EQ(pDev->GetFloat(3), 7.0f); // the stored entry took the write
}

TEST(CGLBatchDevice, OneUndoRecordUndoesAndRedoesAndCopiesKeepOnlyWhatWasCopied)
{
    SBatchLine line;
    line.AddRule("ANY", "");
    std::unique_ptr<CElementUndoState> pState(line.dev.CreateUndoState());
    line.dev.SaveUndoState(*pState);
    line.AddRule("SELECT_DEVICE", "CYCLIC_STRICT");
    line.dev.ReleaseDevice(&line.b);
    const auto shape = [&line]
    {
        std::string s = std::to_string(line.dev.GetExpressions().size()) + ":";
        for (CGLElement* p : line.dev.GetNextDeviceMap())
            s += p->m_strName;
        return s;
    };
    EXPECT_EQ(shape(), "2:AC");
    line.dev.RestoreUndoState(*pState);
    EXPECT_EQ(shape(), "1:ABC");
    line.dev.RestoreUndoState(*pState);
    EXPECT_EQ(shape(), "2:AC");
    pState->OnElementDeleted(&line.a); // the record drops a deleted element
    line.dev.RestoreUndoState(*pState);
    EXPECT_EQ(shape(), "1:BC");

    // A copy of the device with A: the rule naming C and the links to B and C stay behind.
    SBatchLine copied;
    CBatchDeviceExpr* pKept = copied.AddRule("ANY", "");
    pKept->m_TrueBranch.m_pTarget = &copied.a;
    copied.AddRule("C", "")->m_TrueBranch.m_pTarget = &copied.c;
    copied.dev.UpdateChildList({&copied.dev, &copied.a});
    CArchive out;
    out.WriteObject(&copied.dev);
    copied.dev.DeleteChildList();
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLBatchDevice)));
    auto* pCopy = dynamic_cast<CGLBatchDevice*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetExpressions().size(), 1u);
    EXPECT_EQ(pCopy->GetExpressions()[0]->m_strName, "RULE1");
    ASSERT_EQ(pCopy->GetNextDeviceMap().GetCount(), 1u);
    EXPECT_EQ(pCopy->GetPreviousDeviceMap().GetCount(), 0u);
    CGLElement* pA = pCopy->GetNextDeviceMap().GetOrder().front();
    EXPECT_EQ(pA->m_strName, "A");
    EXPECT_EQ(pCopy->GetExpressions()[0]->m_TrueBranch.m_pTarget, pA);
    delete pA;
}

TEST(CGLBatchDevice, ScheduleWindowsOpenAndCloseByTimeAndByHand)
{
    CTestDocServices doc;
    const CDateTime start(2004, 1, 15, 0, 0, 0);
    const auto at = [&](double dSeconds) { return CDateTime(start.m_dt + dSeconds / 86400.0); };
    struct
    {
        const char* pszTime;
        double dNow; // seconds after the start
        bool bReached;
    } const aTimes[] = {
        {"01/15/2004 08:00:00", 8 * 3600 + 1.0, false},
        {"01/15/2004 08:00:00", 8 * 3600 + 1.1, true},
        {"08:30", 8.5 * 3600 + 0.5, false},
        {"08:30", 8.5 * 3600 + 1.1, true},
        {"not a time", 1e7, false},
    };
    // A time of day counts from the document's start; the test document starts at the zero date.
    for (const auto& c : aTimes)
    {
        SCOPED_TRACE(std::string(c.pszTime) + " " + std::to_string(c.dNow));
        const bool bDate = std::string(c.pszTime).find('/') != std::string::npos;
        doc.m_SimulationTime = bDate ? at(c.dNow) : CDateTime(c.dNow / 86400.0);
        EXPECT_EQ(IsScheduleTimeReached(c.pszTime, &doc), c.bReached);
    }

    // Two rows for the device (and one for another): A open, B planned; in one step A closes and
    // B opens, and the flag stays up.
    CGLBatchDevice dev;
    dev.m_pDocument = &doc;
    dev.m_strName = "IP2_1";
    dev.LoadSchedule({{"B1", "IP2_1", "x", "01/15/2004 08:00:00", "01/15/2004 09:00:00"},
                      {"B2", "IP2_1", "x", "01/15/2004 09:00:00", "01/15/2004 10:00:00"},
                      {"B3", "OTHER", "x", "01/15/2004 08:00:00", "01/15/2004 10:00:00"},
                      {"B4", "IP2_1", "x"}});
    ASSERT_EQ(dev.GetScheduleList().size(), 3u);
    EXPECT_EQ(dev.GetScheduleList()[2]->m_nState, 0);
    doc.m_SimulationTime = at(8 * 3600 + 5);
    dev.ProcessSchedule(0.1f);
    EXPECT_EQ(dev.GetStartStopFlag(), 1);
    EXPECT_EQ(dev.GetScheduleList()[0]->m_strActualStart, "01/15/2004 08:00");
    doc.m_SimulationTime = at(9 * 3600 + 5);
    dev.ProcessSchedule(0.1f);
    EXPECT_EQ(dev.GetScheduleList()[0]->m_nState, 3);
    EXPECT_EQ(dev.GetScheduleList()[1]->m_nState, 2);
    EXPECT_EQ(dev.GetStartStopFlag(), 1);
    EXPECT_EQ(dev.GetStartStopCounter(), 1);

    // By hand: the earliest planned start in byte order (01/15/2004 before 12/01/2003); writing 1
    // twice starts one record; 0 with no open record still counts a window.
    CGLBatchDevice manual;
    manual.m_pDocument = &doc;
    manual.m_strName = "M";
    manual.LoadSchedule({{"B1", "M", "", "12/01/2003 08:00:00", "12/01/2003 09:00:00"},
                         {"B2", "M", "", "01/15/2004 08:00:00", "01/15/2004 09:00:00"}});
    manual.SetStartStopFlag(1);
    manual.SetStartStopFlag(1);
    EXPECT_EQ(manual.GetScheduleList()[0]->m_nState, 1);
    EXPECT_EQ(manual.GetScheduleList()[1]->m_nState, 2);
    manual.SetStartStopFlag(0);
    EXPECT_EQ(manual.GetScheduleList()[1]->m_nState, 3);
    EXPECT_EQ(manual.GetStartStopCounter(), 1);
    manual.SetStartStopFlag(0); // already closed: nothing
    EXPECT_EQ(manual.GetStartStopCounter(), 1);
    manual.LoadSchedule({});
    manual.SetStartStopFlag(1);
    manual.SetStartStopFlag(0);
    EXPECT_EQ(manual.GetStartStopCounter(), 2);

    // A rule writing StartStopFlag opens and closes a window as the hand does.
    CGLBatchDevice ruled;
    ruled.m_pDocument = &doc;
    ruled.m_strName = "R";
    ruled.LoadSchedule({{"B1", "R", "", "12/01/2003 08:00:00", "12/01/2003 09:00:00"}});
    for (const char* pszValue : {"TRUE", "FALSE"})
    {
        SCOPED_TRACE(pszValue);
        std::unique_ptr<CBatchDeviceExprTerm> pWrite(
            Term(&ruled, "StartStopFlag", "BOOL", "=", pszValue));
        EXPECT_EQ(CBatchDeviceExprTerm::Execute(pWrite.get()), 1);
    }
    EXPECT_EQ(ruled.GetScheduleList()[0]->m_nState, 3);
    EXPECT_EQ(ruled.GetStartStopFlag(), 0);
    EXPECT_EQ(ruled.GetStartStopCounter(), 1);

    // The records round trip inside the device's record.
    const std::unique_ptr<CGLBatchDevice> pRead = ReadBack(dev);
    CGLBatchDevice* pCopy = pRead.get();
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetScheduleList().size(), 3u);
    EXPECT_EQ(pCopy->GetScheduleList()[1]->m_nState, 2);
    ASSERT_NE(pCopy->GetScheduleList()[1]->m_pRow, nullptr);
    EXPECT_EQ(pCopy->GetScheduleList()[1]->m_pRow->m_aTexts[0], "B2");
    EXPECT_EQ(pCopy->GetScheduleList()[0]->m_strActualEnd, "01/15/2004 09:00");

    // A record's leading version word is skipped whatever it holds: its fields read the same.
    for (std::int32_t nWord : {0, 1, 2, 7})
    {
        SCOPED_TRACE(nWord);
        CArchive one;
        one.WriteObject(dev.GetScheduleList()[1]);
        std::vector<std::uint8_t> aBytes = one.GetBuffer();
        // The version word follows the class tag's name.
        const std::string strTag = "CBatchDeviceSchedInfo";
        auto it = std::search(aBytes.begin(), aBytes.end(), strTag.begin(), strTag.end());
        ASSERT_NE(it, aBytes.end());
        const std::size_t nAt = static_cast<std::size_t>(it - aBytes.begin()) + strTag.size();
        ASSERT_EQ(aBytes[nAt], 1u);
        std::memcpy(&aBytes[nAt], &nWord, sizeof nWord);
        CArchive read(aBytes);
        std::unique_ptr<CObject> pRecord(read.ReadObject(RUNTIME_CLASS(CBatchDeviceSchedInfo)));
        auto* pInfo = dynamic_cast<CBatchDeviceSchedInfo*>(pRecord.get());
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(pInfo->m_nState, 2);
        EXPECT_EQ(pInfo->m_strPlannedEnd, "01/15/2004 10:00:00");
        ASSERT_NE(pInfo->m_pRow, nullptr);
        EXPECT_EQ(pInfo->m_pRow->m_aTexts[0], "B2");
    }
}

// The active model's display mode picks the section of the type defaults: "BatchDevice" in the
// detailed mode and without an active model, "IntelligentPoint2" in the simplified one.
TEST(CGLBatchDevice, TheDisplayModeChoosesTheTypeDefaultSection)
{
    struct CModeDoc : CTestDocServices
    {
        int GetDisplayMode() const override { return m_nMode; }
        int m_nMode = 0;
    } doc;
    CScopedMenuRecorder menus;
    const std::filesystem::path folder = qpath::CreateTempFolder("batchprofile");
    const std::string strFile = (folder / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    const auto length = [&](const char* pszSection)
    { return qtext::Atof(GetProfileString(strFile, pszSection, "Length", "0")); };
    CGLBatchDevice dev;
    dev.SetLength(0.7f);
    dev.ExchangeProfileDefaults(1); // no active model
    EXPECT_FLOAT_EQ(static_cast<float>(length("BatchDevice")), 0.7f);
    menus.SetActiveDocument(&doc);
    dev.SetLength(0.4f);
    dev.ExchangeProfileDefaults(1);
    EXPECT_FLOAT_EQ(static_cast<float>(length("IntelligentPoint2")), 0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(length("BatchDevice")), 0.7f);
    {
        // A new device, not yet in any model, takes the simplified mode's defaults.
        CGLBatchDevice fresh;
        EXPECT_FLOAT_EQ(fresh.GetLength(), 0.4f);
    }
    doc.m_nMode = 1;
    dev.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(dev.GetLength(), 0.7f);
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(folder);
}

// Selecting the device lights every device of its maps; disconnecting one of them (the view's
// disconnect, a worker's DISCONNECT_DEVICE line) drops it from the maps, so no rule sends to it.
TEST(CGLBatchDevice, SelectionLightsItsMapsAndADisconnectedDeviceLeavesThem)
{
    SBatchLine line;
    HighlightElementLinks(&line.dev, 1);
    for (CRoomSink* p : {&line.a, &line.b, &line.c})
        EXPECT_EQ(p->GetHighlight(), 2) << p->m_strName;
    EXPECT_EQ(line.feeder.GetHighlight(), 3);
    HighlightElementLinks(&line.dev, 0);
    EXPECT_EQ(line.c.GetHighlight(), 0);

    EXPECT_TRUE(DisconnectElements(&line.dev, &line.c));
    EXPECT_EQ(line.dev.GetNextDeviceMap().GetCount(), 2u);
    EXPECT_EQ(line.dev.GetNextDeviceMap().Lookup("C"), nullptr);
    EXPECT_FALSE(DisconnectElements(&line.dev, &line.c)); // nothing is left to cut
    EXPECT_TRUE(DisconnectElements(&line.feeder, &line.dev));
    EXPECT_EQ(line.dev.GetPreviousDeviceMap().GetCount(), 0u);
}

// A time of day alone counts from the document's start date-time, not from midnight: a run that
// starts at 06:00 opens the 08:30 window in the first step that ends more than 8 h 30 min 1 s
// after the start, and closes it more than a second past its 09:00.
TEST(CGLBatchDevice, AScheduleTimeOfDayCountsFromTheRunsStartInARun)
{
    CQoremuDoc doc;
    doc.SetStartDate(CDateTime(2004, 1, 15, 6, 0, 0));
    doc.ResetClock(); // as the start-date command does
    auto* pDevice = new CGLBatchDevice;
    pDevice->m_strName = "IP2_9";
    doc.AddElement(pDevice, true);
    pDevice->LoadSchedule({{"B1", "IP2_9", "x", "08:30", "09:00"}});
    StartFixedStepRun(doc, 0.5, 0.5);
    double dOpened = -1.0, dClosed = -1.0;
    for (int i = 1; i <= 2 * 32410 && dClosed < 0.0; ++i)
    {
        doc.SimulationStep();
        const double dNow = 0.5 * i;
        if (dOpened < 0.0 && pDevice->GetStartStopFlag() != 0)
            dOpened = dNow;
        if (dOpened >= 0.0 && pDevice->GetStartStopFlag() == 0)
            dClosed = dNow;
    }
    EXPECT_DOUBLE_EQ(dOpened, 8.5 * 3600 + 1.5);
    EXPECT_DOUBLE_EQ(dClosed, 9.0 * 3600 + 1.5);
    EXPECT_EQ(pDevice->GetStartStopCounter(), 1);
    EXPECT_EQ(pDevice->GetScheduleList()[0]->m_strActualStart, "01/15/2004 14:30");
}
