#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLTurnTable.h"
#include "devices/loads/PartStore.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/MessageTable.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Random.h"
#include "tests/support/TestDocServices.h"
#include "workers/intelligent/GLIntelligentPoint.h"
#include "workers/intelligent/IntellPointRule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using T = CGLIntellPointRuleTerm;
using R = CGLIntellPointRule;

// A next element with a set room that takes a load while its room is more than nothing.
class CSink : public CGLElement
{
public:
    explicit CSink(const std::string& strName, float fRoom = 10.0f) : m_fRoom(fRoom)
    {
        m_strName = strName;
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
        m_WorkList.push_back(pLoad);
        return 1;
    }
    float m_fRoom;
    int m_nAsked = 0;
};

// A previous element with room for loads going back, which takes every one.
class CGoingBackSink : public CSink
{
public:
    using CSink::CSink;
    float GetFreeRoomForCar2(CGLElement*, CGLElement*) override { return 4.0f; }
    int AddBoxToPrevious(CGLElement* pLoad) override
    {
        m_WorkList.push_back(pLoad);
        return 1;
    }
};

// An element with named text values; counts writes.
class CValues : public CGLElement
{
public:
    explicit CValues(const std::string& strName) { m_strName = strName; }
    int GetValue(const std::string& strName, CMessageParam& param) override
    {
        const auto it = m_Values.find(strName);
        if (it == m_Values.end())
            return 0;
        param.SetString(it->second);
        return 1;
    }
    int SetValue(const std::string& strName, CMessageParam& param) override
    {
        m_Values[strName] = param.GetString();
        ++m_nWrites;
        return 1;
    }
    std::map<std::string, std::string> m_Values;
    int m_nWrites = 0;
};

// A controller that keeps what it is sent (it owns the messages).
class CReceiver : public CGLElement
{
public:
    explicit CReceiver(const std::string& strName) { m_strName = strName; }
    void ExecuteCommand(CMessage* pMessage) override { m_Got.emplace_back(pMessage); }
    std::vector<std::unique_ptr<CMessage>> m_Got;
};

CGLElement* MakeLoad(const std::string& strName, const std::string& strCode = "123",
                     float fLength = 0.3f)
{
    auto* p = new CGLElement;
    p->m_strName = strName;
    p->m_strBarCode = strCode;
    p->m_strDestination = "D1";
    p->m_fLength = fLength;
    return p;
}

// A point with three next elements A, B and C and a requester SRC.
struct SPointLine
{
    SPointLine()
    {
        point.m_strName = "IP";
        point.m_pDocument = &doc;
        for (CGLElement* p : {static_cast<CGLElement*>(&a), static_cast<CGLElement*>(&b),
                              static_cast<CGLElement*>(&c)})
            point.SetNextDevice(p);
        point.SetPreviousDevice(&src);
    }
    // A rule of one destination term in its true-list.
    R* AddRule(const std::string& strName, const std::string& strSource,
               const std::string& strDevice, const std::string& strPolicy = {})
    {
        auto* p = new R;
        p->m_strSourceName = strSource;
        p->m_strEventName = "ArrivedBox";
        p->m_bUsePolicy = strPolicy.empty() ? 0 : 1;
        p->m_strPolicy = strPolicy;
        p->AddDestination(p->m_TrueActions, strDevice, "AddBox");
        point.SetRule(strName, p);
        return p;
    }
    CTestDocServices doc;
    CGLIntelligentPoint point;
    CSink a{"A"}, b{"B"}, c{"C"};
    CGLElement src;
    std::unique_ptr<CGLElement> load{MakeLoad("L1")};
};

} // namespace

TEST(CGLIntellPointRuleTerm, ValueOperatorsCompareAndAssignByTheirTexts)
{
    EXPECT_TRUE(CompareIntValues(">=", 3, 3));
    EXPECT_FALSE(CompareIntValues("=>", 3, 3));
    EXPECT_TRUE(CompareFloatValues("==", std::numeric_limits<float>::quiet_NaN(),
                                   1.0f)); // not a number holds for ==, <, <=
    EXPECT_FALSE(CompareFloatValues(">", std::numeric_limits<float>::quiet_NaN(), 1.0f));
    EXPECT_TRUE(CompareTextValues("<", "abc", "abd"));
    EXPECT_TRUE(CompareTextValues(">", "\xC3\xA9", "z")); // bytes compare unsigned
    EXPECT_TRUE(CompareBoolValues("!=", true, false));
    EXPECT_FALSE(CompareBoolValues(">", true, false));
    int n = 7;
    EXPECT_FALSE(AssignIntValue("/=", n, 0)); // a division by 0 leaves the value
    EXPECT_FALSE(AssignIntValue("%=", n, 0));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(AssignIntValue("%=", n, 4));
    EXPECT_EQ(n, 3);
    float f = 7.5f;
    EXPECT_TRUE(AssignFloatValue("%=", f, 2.0f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    std::string s = "AB";
    EXPECT_TRUE(AssignTextValue("+=", s, "C"));
    EXPECT_FALSE(AssignTextValue("-=", s, "C"));
    EXPECT_EQ(s, "ABC");
}

TEST(CGLIntellPointRuleTerm, CounterNamesReadTheTwoCharactersAfterTheSeventh)
{
    const struct
    {
        const char* pszName;
        int nCounter;
    } cases[] = {{"Counter05", 5}, {"Counter5", 5},   {"Counter123", 12}, {"Counter", 0},
                 {"Cnt", 0},       {"Counter32", 32}, {"Counter33", -1},  {"Counter-1", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(T::CounterNumber(c.pszName), c.nCounter) << c.pszName;
}

TEST(CGLIntelligentPoint, ConditionsHoldByKindOperatorAndType)
{
    SPointLine line;
    CValues values("V");
    values.m_Values = {{"Flag", "TRUE"}, {"Count", "4"}, {"Name", "abc"}, {"Ratio", "0.5"}};
    line.point.AddNeighbour("V", &values);
    line.point.SetCounter(5, 3);
    const struct
    {
        int nKind;
        const char* pszName;
        const char* pszOp;
        const char* pszValue;
        int nType;
        const char* pszCode;
        bool bHolds;
    } cases[] = {
        {1, "BARCODE", "RegularExpression", "^12", 0, "123", true},
        {1, "BARCODE", "RegularExpression", "^12", 0, "0123", false},
        {1, "BARCODE", "RegularExpression", "12", 0, "0123", true}, // a current pattern searches
        {1, "BARCODE", "==", "123", 0, "123", true},
        {1, "BARCODE", "!=", "999", 0, "123", false}, // only == and patterns for texts
        {1, "DEST", "==", "D1", 0, "123", true},
        {1, "DEST", "<=", "D1", 0, "123", false},
        {1, "Counter05", "==", "3", 0, "123", true},
        {1, "Counter5", ">", "2", 0, "123", true},
        {1, "Counter99", "==", "0", 0, "123", false}, // outside the counters: false
        {1, "childcount", "==", "0", 0, "123", true},
        {3, "Flag", "!=", "FALSE", 5, "", true},
        {3, "Flag", "==", "YES", 5, "", false},
        {3, "Flag", ">", "FALSE", 5, "", false},
        {3, "Count", ">=", "4", 1, "", true},
        {3, "Name", "<", "abd", 2, "", true},
        {3, "Ratio", "<", "0.75", 3, "", true},
        {3, "Ratio", "==", "0.5", 4, "", true},
    };
    for (const auto& c : cases)
    {
        R rule;
        rule.AddTerm(rule.m_Conditions, c.nKind, c.pszName, c.pszOp, c.pszValue, c.nType, "V");
        std::unique_ptr<CGLElement> pLoad(MakeLoad("L", c.pszCode));
        rule.AddDestination(rule.m_TrueActions, "A", "AddBox");
        rule.m_strSourceName = "ANY";
        rule.m_strEventName = "ArrivedBox";
        auto* pRule = new R;
        pRule->CopyFrom(rule);
        line.point.SetRule("R", pRule);
        const float fRoom = line.point.GetFreeRoom(&line.src, pLoad.get());
        EXPECT_EQ(fRoom > 0.0f, c.bHolds) << c.pszName << " " << c.pszOp << " " << c.pszValue;
    }
    // An element the point does not relate to makes its condition false, even one that would
    // hold for an empty value, and its assignment writes nothing.
    {
        R rule;
        rule.AddTerm(rule.m_Conditions, 3, "Flag", "!=", "TRUE", 5, "ELSEWHERE");
        rule.AddDestination(rule.m_TrueActions, "A", "AddBox");
        rule.AddDestination(rule.m_FalseActions, "B", "AddBox");
        rule.AddTerm(rule.m_FalseActions, 4, "Name", "=", "x", 2, "ELSEWHERE");
        rule.m_strSourceName = "ANY";
        rule.m_strEventName = "ArrivedBox";
        auto* pRule = new R;
        pRule->CopyFrom(rule);
        line.point.SetRule("R", pRule);
        std::unique_ptr<CGLElement> pLoad(MakeLoad("L"));
        ASSERT_GT(line.point.GetFreeRoom(&line.src, pLoad.get()), 0.0f);
        EXPECT_EQ(line.point.GetNextTarget(), &line.b);
        const int nWrites = values.m_nWrites;
        ASSERT_EQ(line.point.AddBox(pLoad.get()), 1);
        EXPECT_EQ(values.m_nWrites, nWrites);
        EXPECT_EQ(values.m_Values["Name"], "abc");
        line.b.m_WorkList.clear();
    }
    // Without conditions the true-list decides.
    line.point.SetRule("R", nullptr);
    line.AddRule("R", "ANY", "B");
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), &line.b);
}

TEST(CGLIntelligentPoint, AssignmentsChangeCountersLoadsAndElementValues)
{
    SPointLine line;
    CValues values("V");
    values.m_Values = {{"Name", "ab"}, {"Count", "9"}, {"Flag", "FALSE"}};
    line.point.AddNeighbour("V", &values);
    R* pRule = line.AddRule("R", "ANY", "A");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "2");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter2", "/=", "0");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter40", "=", "5"); // nothing outside
    pRule->AddTerm(pRule->m_TrueActions, 2, "BARCODE", "=", "NEW");
    pRule->AddTerm(pRule->m_TrueActions, 4, "Name", "+=", "c", 2, "V");
    pRule->AddTerm(pRule->m_TrueActions, 4, "Count", "%=", "0", 1, "V");
    pRule->AddTerm(pRule->m_TrueActions, 4, "Flag", "=", "TRUE", 5, "V");
    line.point.SetCounter(2, 8);
    // While the chosen element is asked the load carries the new barcode; then the old again.
    EXPECT_GT(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
    EXPECT_EQ(line.load->m_strBarCode, "123");
    EXPECT_EQ(line.point.GetCounter(1), 0); // counters change at the hand-over
    ASSERT_EQ(line.point.AddBox(line.load.get()), 1);
    EXPECT_EQ(line.load->m_strBarCode, "NEW");
    EXPECT_EQ(line.point.GetCounter(1), 2);
    EXPECT_EQ(line.point.GetCounter(2), 8);
    EXPECT_EQ(values.m_Values["Name"], "abc");
    EXPECT_EQ(values.m_Values["Count"], "9");
    EXPECT_EQ(values.m_Values["Flag"], "TRUE");
    ASSERT_EQ(line.a.m_WorkList.size(), 1u);
    EXPECT_EQ(line.point.GetLastNextDeviceName(), "A");

    // STRING "-=" keeps the text and still writes it back.
    R* pMinus = line.AddRule("R", "ANY", "A");
    pMinus->AddTerm(pMinus->m_TrueActions, 4, "Name", "-=", "c", 2, "V");
    const int nWrites = values.m_nWrites;
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    line.point.GetFreeRoom(&line.src, pLoad2.get());
    line.point.AddBox(pLoad2.get());
    EXPECT_EQ(values.m_Values["Name"], "abc");
    EXPECT_EQ(values.m_nWrites, nWrites + 1);
}

// Each assignment of the list, at the hand-over, combines an element's value or a counter with
// the constant by the term's type and operator, and writes the element's value back also when
// the operator leaves it as it was.
TEST(CGLIntelligentPoint, AssignmentsCombineByTypeAndOperator)
{
    const struct
    {
        int nType;
        const char* pszOp;
        const char* pszBefore;
        const char* pszConstant;
        const char* pszAfter;
    } cases[] = {
        {1, "=", "9", "4", "4"},
        {1, "-=", "9", "4", "5"},
        {1, "*=", "9", "4", "36"},
        {1, "/=", "9", "4", "2"},
        {1, "%=", "9", "4", "1"},
        {1, "/=", "9", "0", "9"}, // a division by 0 leaves the value
        {1, "==", "9", "4", "9"}, // not an assignment: kept, still written
        {3, "%=", "7.5", "2", "1.500000"},
        {3, "/=", "3", "2", "1.500000"},
        {4, "-=", "1.25", "0.5", "0.7500000000"},
        {4, "%=", "-7.5", "2", "-1.5000000000"},
        {2, "=", "ab", "xy", "xy"},
        {5, "=", "TRUE", "YES", "FALSE"}, // any constant but TRUE sets FALSE
    };
    for (const auto& c : cases)
    {
        SPointLine line;
        CValues values("V");
        values.m_Values = {{"X", c.pszBefore}};
        line.point.AddNeighbour("V", &values);
        R* pRule = line.AddRule("R", "ANY", "A");
        pRule->AddTerm(pRule->m_TrueActions, 4, "X", c.pszOp, c.pszConstant, c.nType, "V");
        ASSERT_GT(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
        ASSERT_EQ(line.point.AddBox(line.load.get()), 1);
        EXPECT_EQ(values.m_Values["X"], c.pszAfter) << c.nType << " " << c.pszOp;
        EXPECT_EQ(values.m_nWrites, 1) << c.nType << " " << c.pszOp;
    }
    // Counters combine as integers; an operator that assigns nothing leaves them.
    const struct
    {
        const char* pszOp;
        const char* pszConstant;
        int nAfter;
    } counters[] = {{"=", "5", 5},  {"+=", "5", 17}, {"-=", "5", 7},  {"*=", "2", 24},
                    {"/=", "5", 2}, {"%=", "5", 2},  {"%=", "0", 12}, {"<", "5", 12}};
    for (const auto& c : counters)
    {
        SPointLine line;
        R* pRule = line.AddRule("R", "ANY", "A");
        pRule->AddTerm(pRule->m_TrueActions, 2, "Counter07", c.pszOp, c.pszConstant);
        line.point.SetCounter(7, 12);
        line.point.GetFreeRoom(&line.src, line.load.get());
        ASSERT_EQ(line.point.AddBox(line.load.get()), 1);
        EXPECT_EQ(line.point.GetCounter(7), c.nAfter) << c.pszOp << " " << c.pszConstant;
    }
}

// A random counter value is drawn from the generator seeded with the square of the wall clock's
// second: it follows the wall clock, not the simulated one, repeats within one second and stays
// within min:max, the largest draw included.
TEST(CGLIntelligentPoint, RandomValuesFollowTheWallClockSecondAndStayInRange)
{
    SPointLine line;
    R* pRule = line.AddRule("R", "ANY", "NO_DEVICE");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter3", "=", "1:6", 6);
    CScopedTestClock clock;
    const auto SetSecond = [&clock](long long nUnixSeconds)
    {
        clock.SetSystemFileTime(static_cast<std::uint64_t>(nUnixSeconds + 11644473600ll) *
                                10000000ull);
    };
    const auto Draw = [&line]
    {
        line.point.GetFreeRoom(&line.src, line.load.get());
        return line.point.GetCounter(3);
    };
    line.doc.m_SimulationTime = CDateTime(45000.0);
    std::vector<int> seen(8, 0);
    const long long nBase = 1798761600; // 1 January 2027
    for (long long nSecond = 0; nSecond < 600; ++nSecond)
    {
        SetSecond(nBase + nSecond);
        const int n = Draw();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        ++seen[static_cast<std::size_t>(n)];
        line.doc.m_SimulationTime = CDateTime(45000.0 + (nSecond + 1) / 86400.0);
        EXPECT_EQ(Draw(), n) << "the same wall-clock second draws the same value";
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_GT(seen[static_cast<std::size_t>(i)], 0) << i;

    // At this second the generator's first number is its largest, 32767: still 6.
    SetSecond(1798798263);
    qrand::Seed(static_cast<unsigned>(1798798263ull * 1798798263ull));
    ASSERT_EQ(qrand::Next(), 32767);
    EXPECT_EQ(Draw(), 6);
    // Below zero, the largest draw cut toward zero would be 0, above the range: it gives -1.
    pRule->m_TrueActions.back()->m_strValue = "-6:-1";
    pRule->Prepare();
    EXPECT_EQ(Draw(), -1);
}

TEST(CGLIntelligentPoint, PoliciesChooseAmongTheNextElements)
{
    const struct
    {
        const char* pszPolicy;
        const char* pszLast;
        float fRoomA, fRoomB, fRoomC;
        const char* pszChosen; // "" for none
    } cases[] = {
        {"CYCLIC_STRICT", "B", 10, 10, 10, "C"},
        {"CYCLIC_STRICT", "B", 10, 10, 0, ""}, // waits for C even though A is free
        {"CYCLIC_STRICT", "C", 10, 10, 10, "A"},
        {"CYCLIC_STRICT", "", 10, 10, 10, "A"},
        {"CYCLIC_NEXT_FREE", "B", 10, 10, 0, "A"},
        {"CYCLIC_NEXT_FREE", "B", 0, 10, 0, "B"},
        {"CYCLIC_NEXT_FREE", "B", 0, 0, 0, ""},
        {"CYCLIC_NEXT_FREE", "A", 10, 0, 10, "C"},
        {"CYCLIC_FIRST_FREE", "C", 0, 10, 10, "B"},
        {"OTHER", "", 10, 10, 10, ""}, // an unknown policy gives nothing
    };
    for (const auto& c : cases)
    {
        SPointLine line;
        line.a.m_fRoom = c.fRoomA;
        line.b.m_fRoom = c.fRoomB;
        line.c.m_fRoom = c.fRoomC;
        line.AddRule("R", "ANY", "SELECT_DEVICE", c.pszPolicy);
        line.point.SetLastNextDeviceName(c.pszLast);
        line.point.GetFreeRoom(&line.src, line.load.get());
        CGLElement* p = line.point.GetNextTarget();
        EXPECT_EQ(p != nullptr ? p->m_strName : "", c.pszChosen)
            << c.pszPolicy << " after " << c.pszLast;
    }
    // The fewest loads; of equal counts the later element.
    SPointLine line;
    CGLElement x, y, z;
    line.a.m_WorkList = {&x, &y};
    line.b.m_WorkList = {&z};
    line.c.m_WorkList = {&x};
    line.c.m_fRoom = 0.0f; // without the fit test
    line.AddRule("R", "ANY", "SELECT_DEVICE", "LESSER_WORK_COUNT");
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), &line.c);
}

// The strict turn knows the element that last took a load by its name: unlinked and linked
// again (it goes to the end), the turn goes on after it, to an element linked after it.
TEST(CGLIntelligentPoint, AStrictTurnGoesOnAfterAnElementLinkedAgain)
{
    CSink d{"D"}; // outlives the point
    SPointLine line;
    line.AddRule("R", "ANY", "SELECT_DEVICE", "CYCLIC_STRICT");
    line.point.GetFreeRoom(&line.src, line.load.get());
    ASSERT_EQ(line.point.AddBox(line.load.get()), 1);
    ASSERT_EQ(line.a.m_WorkList.size(), 1u);
    ASSERT_EQ(line.point.GetLastNextDeviceName(), "A");
    line.point.ClearNextLinkTo(&line.a);
    EXPECT_EQ(line.point.GetLastNextDeviceName(), "A");
    line.point.SetNextDevice(&line.a);
    line.point.SetNextDevice(&d); // B, C, A, D
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    line.point.GetFreeRoom(&line.src, pLoad2.get());
    EXPECT_EQ(line.point.GetNextTarget(), &d);
}

TEST(CGLIntelligentPoint, AnyTakesTheOnlyNextElementWithoutAskingWhetherTheLoadFits)
{
    CTestDocServices doc;
    CGLIntelligentPoint point;
    point.m_pDocument = &doc;
    CSink only("ONLY", 0.1f);
    CGLElement src;
    point.SetNextDevice(&only);
    auto* pRule = new R;
    pRule->m_strSourceName = "ANY";
    pRule->m_strEventName = "ArrivedBox";
    pRule->AddDestination(pRule->m_TrueActions, "ANY", "AddBox");
    point.SetRule("R", pRule);
    std::unique_ptr<CGLElement> pLoad(MakeLoad("L"));
    EXPECT_FLOAT_EQ(point.GetFreeRoom(&src, pLoad.get()), 0.1f);
    EXPECT_EQ(point.GetNextTarget(), &only);
    EXPECT_EQ(only.m_nAsked, 1);
}

TEST(CGLIntelligentPoint, RulesApplyBySourceInMapOrderAndEmptyListsPassTheDecisionOn)
{
    SPointLine line;
    line.src.m_strName = "SRC";
    CGLElement other;
    other.m_strName = "OTHER";
    line.AddRule("FROM_OTHER", "OTHER", "A");
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), nullptr);
    line.point.GetFreeRoom(&other, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), &line.a);
    line.point.SetRule("FROM_OTHER", nullptr);

    // "R2" is created after "R1" but comes first in the table's order when its bucket is lower.
    std::string strFirst = "R1", strSecond = "R2";
    if (CMessageTable<int>::BucketOf(strFirst) > CMessageTable<int>::BucketOf(strSecond))
        std::swap(strFirst, strSecond);
    line.AddRule(strSecond, "ANY", "C");
    line.AddRule(strFirst, "ANY", "B");
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), &line.b);
    // A false condition with an empty false-list lets the next rule decide.
    R* pRule = line.point.GetRule(strFirst);
    pRule->AddTerm(pRule->m_Conditions, 1, "BARCODE", "==", "nothing");
    pRule->Prepare();
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), &line.c);
}

TEST(CGLIntelligentPoint, KeepsDeletesOrHoldsLoadsByItsOwnOperations)
{
    SPointLine line;
    R* pRule = line.AddRule("R", "ANY", "NO_DEVICE");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
    EXPECT_EQ(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
    EXPECT_EQ(line.point.GetCounter(1), 1); // the point's own AddBox applied the actions
    EXPECT_TRUE(line.point.m_WorkList.empty());

    line.point.SetRule("R", nullptr);
    line.AddRule("R", "ANY", "THIS");
    EXPECT_FLOAT_EQ(line.point.GetFreeRoom(&line.src, line.load.get()), 10.3f);
    EXPECT_EQ(line.point.AddBox(line.load.get()), 1);
    ASSERT_EQ(line.point.m_WorkList.size(), 1u);
    EXPECT_EQ(line.load->GetParentDevice(), &line.point);

    auto* pDelete = line.AddRule("R", "ANY", "THIS");
    pDelete->m_TrueActions[0]->m_strCommand = "DeleteBox";
    pDelete->Prepare();
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    line.point.GetFreeRoom(&line.src, pLoad2.get());
    EXPECT_EQ(line.point.AddBox(pLoad2.get()), 1);
    ASSERT_EQ(line.doc.m_RemovedLater.size(), 1u);
    EXPECT_EQ(line.doc.m_RemovedLater[0], pLoad2.get());
    // The deletion goes to the trace with severity 3 and kind 3, when a trace writer listens.
    ASSERT_FALSE(line.doc.m_Trace.empty());
    EXPECT_EQ(line.doc.m_Trace.back().m_strText, "L2 deleted from element list.");
    EXPECT_EQ(line.doc.m_Trace.back().m_nSeverity, 3);
    EXPECT_EQ(line.doc.m_Trace.back().m_nKind, 3);
    EXPECT_EQ(line.doc.m_Trace.back().m_pElement, &line.point);
    line.doc.m_bTraceListening = false;
    line.doc.m_Trace.clear();
    std::unique_ptr<CGLElement> pLoad3(MakeLoad("L3"));
    line.point.GetFreeRoom(&line.src, pLoad3.get());
    EXPECT_EQ(line.point.AddBox(pLoad3.get()), 1);
    EXPECT_EQ(line.doc.m_RemovedLater.size(), 2u);
    EXPECT_TRUE(line.doc.m_Trace.empty());
}

TEST(CGLIntelligentPoint, ARefusedLoadStaysWithItsHolderAndItsActionsApplyAtEachAttempt)
{
    SPointLine line;
    CGLElement holder;
    line.load->SetParentLink(&holder);
    R* pRule = line.AddRule("R", "ANY", "A");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
    line.point.GetFreeRoom(&line.src, line.load.get());
    line.a.m_fRoom = 0.0f; // full by the time the load comes
    EXPECT_EQ(line.point.AddBox(line.load.get()), 0);
    EXPECT_EQ(line.load->GetParentDevice(), &holder);
    EXPECT_TRUE(line.point.GetPendingLoads().empty()); // the holder keeps it: one owner
    line.a.m_fRoom = 10.0f;
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.AddBox(line.load.get()), 1);
    EXPECT_EQ(line.point.GetCounter(1), 2);
}

// A document that makes the boxes and pallets the point's commands ask for.
class CLoadMakingDoc : public CTestDocServices
{
public:
    CGLElement* CreateBox() override { return Make("BOX"); }
    CGLElement* CreatePallet() override { return Make("PALLET"); }
    CGLElement* Make(const std::string& strPrefix)
    {
        m_Made.emplace_back(MakeLoad(strPrefix + std::to_string(m_Made.size() + 1)));
        return m_Made.back().get();
    }
    std::vector<std::unique_ptr<CGLElement>> m_Made;
};

TEST(CGLIntelligentPoint, CommandsMakeLoadsThatTheRulesRouteAndAPalletIsAlwaysPassedOn)
{
    CLoadMakingDoc doc;
    CSink a{"A"}, s{"S"}; // outlive the point, which lets go of its links when it goes
    doc.m_Elements.push_back(&a);
    doc.m_Elements.push_back(&s);
    CGLIntelligentPoint point;
    point.m_strName = "IP";
    point.m_pDocument = &doc;
    auto send = [&](const std::string& strCommand, const char* pszParam = nullptr,
                    const std::string& strValue = {})
    {
        auto* p = new CMessage;
        p->SetCommand(strCommand);
        if (pszParam != nullptr)
            p->SetStringParam(pszParam, strValue);
        point.ExecuteCommand(p);
    };
    send("SetNextDevice", "NextDeviceName", "A");
    ASSERT_EQ(point.GetNextDeviceMap().GetCount(), 1u);
    send("SetNextDevice", "NextDeviceName", "NOWHERE"); // nothing to link: nothing changes
    EXPECT_EQ(point.GetNextDeviceMap().GetCount(), 1u);
    EXPECT_EQ(a.GetPreviousDevice(), &point);
    // A previous element is linked both ways too, and becomes the one loads go back to.
    send("SetPreviousDevice", "PreviousDeviceName", "S");
    EXPECT_EQ(point.GetPreviousDeviceMap().Lookup("S"), &s);
    EXPECT_EQ(point.GetPreviousTarget(), &s);
    EXPECT_EQ(s.GetNextDevice(), &point);
    // An update subscription to any event but an arrival is not kept.
    auto* pOther = new CMessage;
    pOther->SetCommand("SetUpdateEvent");
    pOther->SetText6("AddBoxToNextDevice");
    point.ExecuteCommand(pOther);
    EXPECT_TRUE(point.GetUpdateEvents().empty());

    // The rule sends loads to A but names an operation that does not pass them on.
    auto* pRule = new R;
    pRule->m_strSourceName = "ANY";
    pRule->m_strEventName = "ArrivedBox";
    pRule->AddDestination(pRule->m_TrueActions, "A", "Hold");
    point.SetRule("R", pRule);

    send("AddBox", "BarCode", "777");
    ASSERT_EQ(doc.m_Made.size(), 1u);
    EXPECT_EQ(doc.m_Made[0]->m_bPlacedDevice, 0);
    EXPECT_EQ(doc.m_Made[0]->m_strBarCode, "777"); // the message's values are on the box
    EXPECT_EQ(point.GetOperation(), "Hold");
    EXPECT_TRUE(a.m_WorkList.empty());

    send("AddPallet");
    ASSERT_EQ(doc.m_Made.size(), 2u);
    EXPECT_EQ(point.GetOperation(), "AddBox");
    ASSERT_EQ(a.m_WorkList.size(), 1u);
    EXPECT_EQ(a.m_WorkList[0], doc.m_Made[1].get());
}

// "AddPartStore" makes a part store in the model under a new PART_STORE_ name, not placed, with
// the message's values, and the rules send it on as they send a box.
TEST(CGLIntelligentPoint, APartStoreItIsToldToMakeIsNamedInTheModelAndRoutedAsABox)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    auto* pA = new CSink("A");
    auto* pPoint = new CGLIntelligentPoint;
    pA->m_nId = 1;
    pPoint->m_strName = "IP";
    pPoint->m_nId = 2;
    doc.AddElement(pA, true);
    doc.AddElement(pPoint, true);
    pPoint->SetNextDevice(pA);
    auto* pRule = new R;
    pRule->m_strSourceName = "IP"; // the point itself asks for the loads it makes
    pRule->m_strEventName = "ArrivedBox";
    pRule->AddDestination(pRule->m_TrueActions, "A", "AddBox");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
    pPoint->SetRule("R", pRule);
    auto* pMake = new CMessage;
    pMake->SetCommand("AddPartStore");
    pMake->SetStringParam("BarCode", "P7");
    pPoint->ExecuteCommand(pMake);
    ASSERT_EQ(pA->m_WorkList.size(), 1u);
    auto* pStore = dynamic_cast<CGLPartStore*>(pA->m_WorkList[0]);
    ASSERT_NE(pStore, nullptr);
    EXPECT_EQ(pStore->m_strName.rfind("PART_STORE_", 0), 0u) << pStore->m_strName;
    EXPECT_EQ(doc.FindElementByName(pStore->m_strName), pStore);
    EXPECT_EQ(pStore->m_bPlacedDevice, 0);
    EXPECT_EQ(pStore->m_strBarCode, "P7");
    EXPECT_EQ(pPoint->GetCounter(1), 1);
    EXPECT_TRUE(pPoint->GetPendingLoads().empty());
    pA->m_WorkList.clear(); // the store is the model's
}

// A box the point makes waits in the point when the next element chosen for it refuses it or
// when the rules find none for it; a box the rules keep where it is is not taken up again by the
// point's step.
TEST(CGLIntelligentPoint, AMadeBoxWaitsWhenRefusedOrGivenNoNextElementButNotWhenKeptWhereItIs)
{
    struct SCase
    {
        const char* pszDevice; // the rule's destination
        float fRoom;           // A's room when the box is made
        std::size_t nWaiting;  // boxes held back after the command
        int nCounter;          // counter 1 after two powered steps with A free again
        std::size_t nAtA;      // boxes A holds then
        std::size_t nLeft;     // boxes still held back then
    };
    const SCase cases[] = {
        {"NO_DEVICE", 10.0f, 0, 2, 0, 0}, // applied by the room query and by the hand-over
        {"NOWHERE", 10.0f, 1, 0, 0, 1},   // no such next element: it waits for one
        {"A", 0.0f, 1, 2, 1, 0},          // refused, then retried by the next powered step
        {"A", 10.0f, 0, 1, 1, 0},
    };
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(std::string(k.pszDevice) + " room " + std::to_string(k.fRoom));
        CLoadMakingDoc doc;
        CSink a{"A", k.fRoom};
        doc.m_Elements.push_back(&a);
        CGLIntelligentPoint point;
        point.m_strName = "IP";
        point.m_pDocument = &doc;
        point.SetNextDevice(&a);
        auto* pRule = new R;
        pRule->m_strSourceName = "ANY";
        pRule->m_strEventName = "ArrivedBox";
        pRule->AddDestination(pRule->m_TrueActions, k.pszDevice, "AddBox");
        pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
        point.SetRule("R", pRule);
        auto* pMessage = new CMessage;
        pMessage->SetCommand("AddBox");
        point.ExecuteCommand(pMessage);
        ASSERT_EQ(doc.m_Made.size(), 1u);
        EXPECT_EQ(point.GetPendingLoads().size(), k.nWaiting);
        a.m_fRoom = 10.0f;
        point.TransferStep(0.1f, 0, nullptr);
        point.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(point.GetPendingLoads().size(), k.nLeft);
        EXPECT_EQ(point.GetCounter(1), k.nCounter);
        EXPECT_EQ(a.m_WorkList.size(), k.nAtA);
    }
}

// A box the point made waits in it while no next element can take it, also while the rules
// find none for it at all, and goes on once one can.
TEST(CGLIntelligentPoint, AMadeBoxKeepsWaitingWhileNoNextElementCanTakeIt)
{
    // A next element that answers its room but takes a load only when it is let.
    class CGate : public CSink
    {
    public:
        using CSink::CSink;
        int AddBox(CGLElement* pLoad) override { return m_bOpen ? CSink::AddBox(pLoad) : 0; }
        bool m_bOpen = false;
    };
    CLoadMakingDoc doc;
    CGate a{"A"};
    CSink b{"B", 0.0f};
    doc.m_Elements.push_back(&a);
    doc.m_Elements.push_back(&b);
    CGLIntelligentPoint point;
    point.m_strName = "IP";
    point.m_pDocument = &doc;
    point.SetNextDevice(&a);
    point.SetNextDevice(&b);
    auto* pRule = new R;
    pRule->m_strSourceName = "ANY";
    pRule->m_strEventName = "ArrivedBox";
    pRule->AddDestination(pRule->m_TrueActions, "ANY", "AddBox"); // the first that has room
    point.SetRule("R", pRule);
    auto* pMessage = new CMessage;
    pMessage->SetCommand("AddBox");
    point.ExecuteCommand(pMessage);
    ASSERT_EQ(doc.m_Made.size(), 1u);
    ASSERT_EQ(point.GetPendingLoads().size(), 1u); // A answered room, then refused it
    a.m_fRoom = 0.0f;                              // now no next element has room
    point.TransferStep(0.1f, 0, nullptr);
    point.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(point.GetPendingLoads().size(), 1u);
    a.m_fRoom = 10.0f;
    a.m_bOpen = true;
    point.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(point.GetPendingLoads().empty());
    ASSERT_EQ(a.m_WorkList.size(), 1u);
    EXPECT_EQ(a.m_WorkList.front(), doc.m_Made.front().get());
    point.RemoveFromDeviceMaps(&a);
    point.RemoveFromDeviceMaps(&b);
}

// A box the point makes while none of its next elements has room for it is not let go: it waits
// in the point and goes to the first that has room once one has, its actions applied then.
TEST(CGLIntelligentPoint, ABoxMadeWhileEveryNextElementIsFullWaitsForRoom)
{
    CLoadMakingDoc doc;
    CSink a{"A", 0.0f}, b{"B", 0.0f};
    doc.m_Elements.push_back(&a);
    doc.m_Elements.push_back(&b);
    CGLIntelligentPoint point;
    point.m_strName = "IP";
    point.m_pDocument = &doc;
    point.SetNextDevice(&a);
    point.SetNextDevice(&b);
    auto* pRule = new R;
    pRule->m_strSourceName = "ANY";
    pRule->m_strEventName = "ArrivedBox";
    pRule->m_bUsePolicy = 1;
    pRule->m_strPolicy = "CYCLIC_FIRST_FREE";
    pRule->AddDestination(pRule->m_TrueActions, "SELECT_DEVICE", "AddBox");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
    point.SetRule("R", pRule);
    auto* pMessage = new CMessage;
    pMessage->SetCommand("AddBox");
    point.ExecuteCommand(pMessage);
    ASSERT_EQ(doc.m_Made.size(), 1u);
    EXPECT_EQ(point.GetPendingLoads().size(), 1u);
    point.TransferStep(0.1f, 0, nullptr); // still full
    EXPECT_EQ(point.GetPendingLoads().size(), 1u);
    EXPECT_EQ(point.GetCounter(1), 0);
    b.m_fRoom = 10.0f;
    point.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(point.GetPendingLoads().empty());
    EXPECT_TRUE(a.m_WorkList.empty());
    ASSERT_EQ(b.m_WorkList.size(), 1u);
    EXPECT_EQ(b.m_WorkList.front(), doc.m_Made.front().get());
    EXPECT_EQ(point.GetCounter(1), 1);
    point.RemoveFromDeviceMaps(&a);
    point.RemoveFromDeviceMaps(&b);
}

// A box the point made and holds back is not let go when another load arrives while the point
// answers a room query (a load a rule keeps where it is): it goes on once its next element can
// take it.
TEST(CGLIntelligentPoint, AMadeBoxStillWaitsAfterAnotherLoadIsKeptWhereItIs)
{
    class CGate : public CSink
    {
    public:
        using CSink::CSink;
        int AddBox(CGLElement* pLoad) override { return m_bOpen ? CSink::AddBox(pLoad) : 0; }
        bool m_bOpen = false;
    };
    CLoadMakingDoc doc;
    CGate a{"A"};
    doc.m_Elements.push_back(&a);
    CGLElement feeder;
    feeder.m_strName = "SRC";
    CGLIntelligentPoint point;
    point.m_strName = "IP";
    point.m_pDocument = &doc;
    point.SetNextDevice(&a);
    // The boxes the point makes go to A; the feeder's loads stay where they are.
    auto* pMade = new R;
    pMade->m_strSourceName = "IP";
    pMade->m_strEventName = "ArrivedBox";
    pMade->AddDestination(pMade->m_TrueActions, "A", "AddBox");
    point.SetRule("MADE", pMade);
    auto* pKept = new R;
    pKept->m_strSourceName = "SRC";
    pKept->m_strEventName = "ArrivedBox";
    pKept->AddDestination(pKept->m_TrueActions, "NO_DEVICE", "AddBox");
    point.SetRule("KEPT", pKept);
    auto* pMessage = new CMessage;
    pMessage->SetCommand("AddBox");
    point.ExecuteCommand(pMessage);
    ASSERT_EQ(doc.m_Made.size(), 1u);
    ASSERT_EQ(point.GetPendingLoads().size(), 1u); // A answered room, then refused it
    std::unique_ptr<CGLElement> pLoad(MakeLoad("L1"));
    EXPECT_EQ(point.GetFreeRoom(&feeder, pLoad.get()), 0.0f);
    EXPECT_EQ(point.GetPendingLoads().size(), 1u);
    a.m_bOpen = true;
    point.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(point.GetPendingLoads().empty());
    ASSERT_EQ(a.m_WorkList.size(), 1u);
    EXPECT_EQ(a.m_WorkList.front(), doc.m_Made.front().get());
    point.RemoveFromDeviceMaps(&a);
}

// A box the point made that waits for a refusing next element, and that the rules then send to
// the point itself, is kept in the point or deleted as the rule says, as when it was made: it is
// not let go from the retry into no element at all.
TEST(CGLIntelligentPoint, AWaitingMadeBoxTheRulesThenKeepInThePointIsKeptOrDeleted)
{
    for (const std::string strOperation : {"AddBox", "DeleteBox"})
    {
        SCOPED_TRACE(strOperation);
        // A next element that answers its room, then refuses the load.
        class CRefuser : public CSink
        {
        public:
            using CSink::CSink;
            int AddBox(CGLElement* /*pLoad*/) override { return 0; }
        };
        CLoadMakingDoc doc;
        CRefuser a{"A"};
        doc.m_Elements.push_back(&a);
        CGLIntelligentPoint point;
        point.m_strName = "IP";
        point.m_pDocument = &doc;
        point.SetNextDevice(&a);
        // While counter 1 is 0 the box goes to A, afterwards it stays in the point.
        auto* pRule = new R;
        pRule->m_strSourceName = "ANY";
        pRule->m_strEventName = "ArrivedBox";
        pRule->AddTerm(pRule->m_Conditions, 1, "Counter1", "==", "0");
        pRule->AddDestination(pRule->m_TrueActions, "A", "AddBox");
        pRule->AddDestination(pRule->m_FalseActions, "THIS", strOperation);
        point.SetRule("R", pRule);
        auto* pMessage = new CMessage;
        pMessage->SetCommand("AddBox");
        point.ExecuteCommand(pMessage);
        ASSERT_EQ(doc.m_Made.size(), 1u);
        CGLElement* pBox = doc.m_Made.front().get();
        ASSERT_EQ(point.GetPendingLoads().size(), 1u);
        point.SetCounter(1, 1);
        point.TransferStep(0.1f, 0, nullptr);
        point.TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(a.m_WorkList.empty());
        EXPECT_TRUE(point.GetPendingLoads().empty());
        if (strOperation == "AddBox")
        {
            ASSERT_EQ(point.m_WorkList.size(), 1u);
            EXPECT_EQ(point.m_WorkList.front(), pBox);
            EXPECT_EQ(pBox->GetParentDevice(), &point);
        }
        else
        {
            EXPECT_TRUE(point.m_WorkList.empty());
            EXPECT_EQ(doc.m_RemovedLater, (std::vector<CGLElement*>{pBox}));
        }
        point.m_WorkList.clear();
        point.RemoveFromDeviceMaps(&a);
    }
}

// A pallet the point made is always passed on or kept, whatever operation the rules choose, also
// when it waited for a refusing next element: a retry whose rules delete it keeps it in the
// point, and one whose rules name a next element with another operation hands it over.
TEST(CGLIntelligentPoint, AWaitingMadePalletIsPassedOnWhateverTheRulesDo)
{
    for (const bool bToNext : {false, true})
    {
        SCOPED_TRACE(bToNext);
        class CGate : public CSink
        {
        public:
            using CSink::CSink;
            int AddBox(CGLElement* pLoad) override { return m_bOpen ? CSink::AddBox(pLoad) : 0; }
            bool m_bOpen = false;
        };
        CLoadMakingDoc doc;
        CGate a{"A"};
        CSink b{"B"};
        doc.m_Elements.push_back(&a);
        doc.m_Elements.push_back(&b);
        CGLIntelligentPoint point;
        point.m_strName = "IP";
        point.m_pDocument = &doc;
        point.SetNextDevice(&a);
        point.SetNextDevice(&b);
        // While counter 1 is 0 the pallet goes to A; afterwards the rules delete it in the point
        // or send it to B with an operation that is not AddBox.
        auto* pRule = new R;
        pRule->m_strSourceName = "ANY";
        pRule->m_strEventName = "ArrivedBox";
        pRule->AddTerm(pRule->m_Conditions, 1, "Counter1", "==", "0");
        pRule->AddDestination(pRule->m_TrueActions, "A", "AddBox");
        pRule->AddDestination(pRule->m_FalseActions, bToNext ? "B" : "THIS", "DeleteBox");
        point.SetRule("R", pRule);
        auto* pMessage = new CMessage;
        pMessage->SetCommand("AddPallet");
        point.ExecuteCommand(pMessage);
        ASSERT_EQ(doc.m_Made.size(), 1u);
        CGLElement* pPallet = doc.m_Made.front().get();
        ASSERT_EQ(point.GetPendingLoads().size(), 1u);
        point.SetCounter(1, 1);
        point.TransferStep(0.1f, 0, nullptr);
        point.TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(point.GetPendingLoads().empty());
        EXPECT_TRUE(doc.m_RemovedLater.empty());
        EXPECT_TRUE(a.m_WorkList.empty());
        if (bToNext)
            EXPECT_EQ(b.m_WorkList, (CElementList{pPallet}));
        else
            EXPECT_EQ(point.m_WorkList, (CElementList{pPallet}));
        point.m_WorkList.clear();
        point.RemoveFromDeviceMaps(&a);
        point.RemoveFromDeviceMaps(&b);
    }
}

TEST(CGLIntelligentPoint, ADecisionGoesWithTheRuleThatTookIt)
{
    SPointLine line;
    R* pRule = line.AddRule("R", "ANY", "A");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
    ASSERT_GT(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
    line.AddRule("R", "ANY", "B"); // replaced before the load comes
    EXPECT_EQ(line.point.GetOperation(), "");
    EXPECT_EQ(line.point.AddBox(line.load.get()), 0);
    EXPECT_TRUE(line.a.m_WorkList.empty());
    EXPECT_EQ(line.point.GetCounter(1), 0);
    // Asked again, the new rule decides.
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.AddBox(line.load.get()), 1);
    EXPECT_EQ(line.b.m_WorkList.size(), 1u);
}

// Going back, the point asks and hands to its previous target, the previous element linked last,
// without its rules: their actions are not applied, and the element that took the load is the
// last one used.
TEST(CGLIntelligentPoint, ALoadGoingBackGoesToThePreviousTargetWithoutTheRules)
{
    class CBack : public CGLElement
    {
    public:
        explicit CBack(const std::string& strName) { m_strName = strName; }
        float GetFreeRoomForCar2(CGLElement*, CGLElement*) override { return m_fRoom; }
        int AddBoxToPrevious(CGLElement* pLoad) override
        {
            if (m_fRoom <= 0.0f)
                return 0;
            m_WorkList.push_back(pLoad);
            return 1;
        }
        float m_fRoom = 4.0f;
    };
    SPointLine line;
    CBack p1("P1"), p2("P2");
    line.point.SetPreviousDevice(&p1);
    line.point.SetPreviousDevice(&p2);
    R* pRule = line.AddRule("R", "ANY", "A");
    pRule->AddTerm(pRule->m_TrueActions, 2, "Counter1", "+=", "1");
    CGLElement holder;
    line.load->SetParentLink(&holder);
    EXPECT_FLOAT_EQ(line.point.GetFreeRoomForCar2(&line.a, line.load.get()), 4.0f);
    EXPECT_EQ(line.point.GetCounter(1), 0);
    EXPECT_EQ(line.point.AddBoxToPrevious(line.load.get()), 1);
    ASSERT_EQ(p2.m_WorkList.size(), 1u);
    EXPECT_TRUE(p1.m_WorkList.empty());
    EXPECT_TRUE(line.a.m_WorkList.empty());
    EXPECT_EQ(line.point.GetCounter(1), 0);
    EXPECT_EQ(line.point.GetLastNextDeviceName(), "P2");

    // Refused: the load stays with its holder.
    p2.m_fRoom = 0.0f;
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    pLoad2->SetParentLink(&holder);
    EXPECT_EQ(line.point.GetFreeRoomForCar2(&line.a, pLoad2.get()), 0.0f);
    EXPECT_EQ(line.point.AddBoxToPrevious(pLoad2.get()), 0);
    EXPECT_EQ(pLoad2->GetParentDevice(), &holder);
    EXPECT_TRUE(line.point.GetPendingLoads().empty());
    line.point.RemoveFromDeviceMaps(&p1);
    line.point.RemoveFromDeviceMaps(&p2);
}

TEST(CGLIntelligentPoint, PointsAskingEachOtherBackAnswerNoRoom)
{
    CTestDocServices doc;
    CGLIntelligentPoint p1, p2;
    p1.m_strName = "P1";
    p2.m_strName = "P2";
    p1.SetNextDevice(&p2);
    p2.SetNextDevice(&p1);
    for (CGLIntelligentPoint* p : {&p1, &p2})
    {
        auto* pRule = new R;
        pRule->m_strSourceName = "ANY";
        pRule->m_strEventName = "ArrivedBox";
        pRule->AddDestination(pRule->m_TrueActions, "ANY", "AddBox");
        p->SetRule("R", pRule);
    }
    CGLElement src;
    std::unique_ptr<CGLElement> pLoad(MakeLoad("L"));
    EXPECT_EQ(p1.GetFreeRoom(&src, pLoad.get()), 0.0f);
    EXPECT_EQ(p1.GetFreeRoomForCar2(&src, pLoad.get()), 0.0f);
}

TEST(CGLIntelligentPoint, UpdateEventsHoldLoadsUntilTheSubscriberAnswers)
{
    SPointLine line;
    CReceiver ctrl("CTRL");
    line.point.AddNeighbour2("CTRL", &ctrl);
    line.AddRule("R", "ANY", "A");
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetUpdateEvent");
    pSubscribe->SetOriginName("CTRL");
    pSubscribe->SetText6("ArrivedBox");
    pSubscribe->SetStringParam("PreviousDeviceName", "ANY");
    pSubscribe->SetStringParam("BarCode", "");
    line.point.ExecuteCommand(pSubscribe);
    ASSERT_EQ(line.point.GetUpdateEvents().size(), 1u);

    EXPECT_EQ(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
    ASSERT_EQ(ctrl.m_Got.size(), 1u);
    EXPECT_EQ(ctrl.m_Got[0]->GetCommand(), "ReportUpdateEvent");
    EXPECT_EQ(ctrl.m_Got[0]->GetStringParam("ArrivedElementName"), "L1");
    EXPECT_EQ(ctrl.m_Got[0]->GetSenderName(), "IP");
    EXPECT_TRUE(line.point.IsAwaitingAnswer("L1"));
    EXPECT_EQ(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
    EXPECT_EQ(ctrl.m_Got.size(), 1u); // asked once

    auto answer = [](const std::string& strOrigin, const std::string& strNext)
    {
        auto* p = new CMessage;
        p->SetCommand("ExecUpdateEvent");
        p->SetOriginName(strOrigin);
        p->SetStringParam("ArrivedElementName", "L1");
        p->SetStringParam("NextDeviceName", strNext);
        p->SetStringParam("ExecCommandName", "AddBox");
        return p;
    };
    line.point.ExecuteCommand(answer("STRANGER", "B")); // only the subscriber answers
    EXPECT_FALSE(line.point.HasAnswer("L1"));
    line.point.ExecuteCommand(answer("CTRL", "this"));
    EXPECT_FALSE(line.point.IsAwaitingAnswer("L1"));
    EXPECT_FLOAT_EQ(line.point.GetFreeRoom(&line.src, line.load.get()), 10.3f);
    EXPECT_EQ(line.point.AddBox(line.load.get()), 1);
    EXPECT_EQ(line.point.m_WorkList.size(), 1u);

    // An answer naming a next element passes the load there and is used up.
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    line.point.GetFreeRoom(&line.src, pLoad2.get());
    auto* pAnswer = answer("CTRL", "B");
    pAnswer->SetStringParam("ArrivedElementName", "L2");
    line.point.ExecuteCommand(pAnswer);
    EXPECT_EQ(line.point.AddBox(pLoad2.get()), 1);
    EXPECT_EQ(line.b.m_WorkList.size(), 1u);
    EXPECT_FALSE(line.point.HasAnswer("L2"));

    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    line.point.ExecuteCommand(pReset);
    EXPECT_TRUE(line.point.GetUpdateEvents().empty());
}

// A box the point made that waits while its controller's answer is out keeps waiting, whatever
// next element the point chose last for other reasons, and goes where the answer says once it
// comes.
TEST(CGLIntelligentPoint, AMadeBoxWaitingForItsAnswerGoesWhereTheAnswerSays)
{
    CLoadMakingDoc doc;
    CSink a{"A"}, b{"B", 0.0f};
    doc.m_Elements.push_back(&a);
    doc.m_Elements.push_back(&b);
    CReceiver ctrl("CTRL");
    CGLIntelligentPoint point;
    point.m_strName = "IP";
    point.m_pDocument = &doc;
    point.SetNextDevice(&a);
    point.SetNextDevice(&b); // linked last: the point's next target
    point.AddNeighbour2("CTRL", &ctrl);
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetUpdateEvent");
    pSubscribe->SetOriginName("CTRL");
    pSubscribe->SetText6("ArrivedBox");
    pSubscribe->SetStringParam("PreviousDeviceName", "ANY");
    point.ExecuteCommand(pSubscribe);
    auto* pMake = new CMessage;
    pMake->SetCommand("AddBox");
    point.ExecuteCommand(pMake);
    ASSERT_EQ(doc.m_Made.size(), 1u);
    const std::string strBox = doc.m_Made[0]->m_strName;
    ASSERT_EQ(ctrl.m_Got.size(), 1u);
    EXPECT_EQ(ctrl.m_Got[0]->GetStringParam("ArrivedElementName"), strBox);
    ASSERT_EQ(point.GetPendingLoads().size(), 1u); // it waits for the answer
    b.m_fRoom = 10.0f;
    point.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(point.GetPendingLoads().size(), 1u); // no answer yet
    EXPECT_TRUE(b.m_WorkList.empty());
    auto* pAnswer = new CMessage;
    pAnswer->SetCommand("ExecUpdateEvent");
    pAnswer->SetOriginName("CTRL");
    pAnswer->SetStringParam("ArrivedElementName", strBox);
    pAnswer->SetStringParam("NextDeviceName", "A");
    pAnswer->SetStringParam("ExecCommandName", "AddBox");
    point.ExecuteCommand(pAnswer);
    point.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(point.GetPendingLoads().empty());
    ASSERT_EQ(a.m_WorkList.size(), 1u);
    EXPECT_EQ(a.m_WorkList.front(), doc.m_Made.front().get());
    EXPECT_TRUE(b.m_WorkList.empty());
    EXPECT_FALSE(point.HasAnswer(strBox));
    point.RemoveFromDeviceMaps(&a);
    point.RemoveFromDeviceMaps(&b);
}

// While a controller decides every load, a box the point is told to make waits for the answer
// naming it, also when the next element linked last has room for it; the answer then sends it.
TEST(CGLIntelligentPoint, AMadeBoxWaitsForItsAnswerWhileTheNextElementLinkedLastHasRoom)
{
    for (const bool bAnswerFirst : {false, true})
    {
        SCOPED_TRACE(bAnswerFirst ? "answered inside the question" : "answered later");
        // A controller that keeps the questions and may answer one at once.
        class CController : public CReceiver
        {
        public:
            using CReceiver::CReceiver;
            void ExecuteCommand(CMessage* pMessage) override
            {
                const std::string strLoad = pMessage->GetStringParam("ArrivedElementName");
                CReceiver::ExecuteCommand(pMessage);
                if (m_pPoint != nullptr)
                    m_pPoint->ExecuteCommand(Answer(strLoad));
            }
            CMessage* Answer(const std::string& strLoad) const
            {
                auto* p = new CMessage;
                p->SetCommand("ExecUpdateEvent");
                p->SetOriginName("CTRL");
                p->SetStringParam("ArrivedElementName", strLoad);
                p->SetStringParam("NextDeviceName", "A");
                p->SetStringParam("ExecCommandName", "AddBox");
                return p;
            }
            CGLElement* m_pPoint = nullptr;
        };
        CLoadMakingDoc doc;
        CSink a{"A"}, b{"B"};
        doc.m_Elements.push_back(&a);
        doc.m_Elements.push_back(&b);
        CController ctrl("CTRL");
        CGLIntelligentPoint point;
        point.m_strName = "IP";
        point.m_pDocument = &doc;
        point.SetNextDevice(&a);
        point.SetNextDevice(&b); // linked last, with room
        point.AddNeighbour2("CTRL", &ctrl);
        if (bAnswerFirst)
            ctrl.m_pPoint = &point;
        auto* pSubscribe = new CMessage;
        pSubscribe->SetCommand("SetUpdateEvent");
        pSubscribe->SetOriginName("CTRL");
        pSubscribe->SetText6("ArrivedBox");
        pSubscribe->SetStringParam("PreviousDeviceName", "ANY");
        point.ExecuteCommand(pSubscribe);
        auto* pMake = new CMessage;
        pMake->SetCommand("AddBox");
        point.ExecuteCommand(pMake);
        ASSERT_EQ(doc.m_Made.size(), 1u);
        CGLElement* pBox = doc.m_Made[0].get();
        ASSERT_EQ(ctrl.m_Got.size(), 1u);
        EXPECT_TRUE(b.m_WorkList.empty());
        EXPECT_EQ(point.GetNextTarget(), &b); // the question leaves the decision as it was
        if (!bAnswerFirst)
        {
            EXPECT_EQ(point.GetPendingLoads().size(), 1u);
            EXPECT_TRUE(a.m_WorkList.empty());
            point.TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(point.GetPendingLoads().size(), 1u); // still no answer
            EXPECT_TRUE(b.m_WorkList.empty());
            point.ExecuteCommand(ctrl.Answer(pBox->m_strName));
            point.TransferStep(0.1f, 0, nullptr);
        }
        EXPECT_TRUE(point.GetPendingLoads().empty());
        ASSERT_EQ(a.m_WorkList.size(), 1u);
        EXPECT_EQ(a.m_WorkList.front(), pBox);
        EXPECT_TRUE(b.m_WorkList.empty());
        EXPECT_FALSE(point.HasAnswer(pBox->m_strName));
        point.RemoveFromDeviceMaps(&a);
        point.RemoveFromDeviceMaps(&b);
    }
}

TEST(CGLIntelligentPoint, ReportEventsReachTheirSubscribers)
{
    SPointLine line;
    CReceiver ctrl("CTRL");
    line.point.AddNeighbour2("CTRL", &ctrl);
    line.AddRule("R", "ANY", "A");
    for (const char* pszEvent : {"ArrivedBox", "AddBoxToNextDevice", "ConditionChange", "Other"})
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetOriginName("CTRL");
        p->SetEventName(pszEvent);
        if (std::string(pszEvent) == "ConditionChange")
            p->SetIntParam("Counter1", 0);
        line.point.ExecuteCommand(p);
    }
    EXPECT_EQ(line.point.GetReportEvents().size(), 3u); // "Other" is not kept
    line.point.GetFreeRoom(&line.src, line.load.get());
    line.point.AddBox(line.load.get());
    ASSERT_EQ(ctrl.m_Got.size(), 2u);
    EXPECT_EQ(ctrl.m_Got[0]->GetEventName(), "ArrivedBox");
    EXPECT_EQ(ctrl.m_Got[0]->GetStringParam("ArrivedElementName"), "L1");
    EXPECT_EQ(ctrl.m_Got[1]->GetEventName(), "AddBoxToNextDevice");
    EXPECT_EQ(ctrl.m_Got[1]->GetStringParam("AddElementName"), "L1");
    line.point.SetCounter(1, 4);
    line.point.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ctrl.m_Got.size(), 3u);
    EXPECT_EQ(ctrl.m_Got[2]->GetCommand(), "ReportEvent");
    EXPECT_EQ(ctrl.m_Got[2]->GetIntParam("Counter1"), 4);
}

// "ConditionTrueChange" reports when the point's conditions turn true, "ConditionFalseChange" when
// they turn false; a pass fires "PassReturn" only for a load of its destination, with the floor
// from the point's name and the load as carrier and part, and "FinishBranch" otherwise.
TEST(CGLIntelligentPoint, ConditionKindsAndBranchEndsReportAsTheirSubscriptionsAsk)
{
    SPointLine line;
    line.point.m_strName = "3IP";
    CReceiver ctrl("CTRL");
    line.point.AddNeighbour2("CTRL", &ctrl);
    line.AddRule("R", "ANY", "A");
    auto subscribe = [&](const char* pszEvent)
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetOriginName("CTRL");
        p->SetEventName(pszEvent);
        return p;
    };
    for (const char* pszEvent : {"ConditionTrueChange", "ConditionFalseChange"})
    {
        CMessage* p = subscribe(pszEvent);
        p->SetIntParam("Counter2", 0);
        p->AddIntReportCondition("Counter2", ">=", 5);
        line.point.ExecuteCommand(p);
    }
    auto kinds = [&]
    {
        std::vector<std::string> v;
        for (const auto& p : ctrl.m_Got)
            v.push_back(p->GetEventName());
        ctrl.m_Got.clear();
        return v;
    };
    line.point.TransferStep(0.1f, 0, nullptr); // first evaluation: false
    EXPECT_EQ(kinds(), std::vector<std::string>{"ConditionFalseChange"});
    line.point.TransferStep(0.1f, 0, nullptr); // no change: nothing
    EXPECT_TRUE(kinds().empty());
    line.point.SetCounter(2, 5);
    line.point.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(kinds(), std::vector<std::string>{"ConditionTrueChange"});
    line.point.SetCounter(2, 1);
    line.point.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(kinds(), std::vector<std::string>{"ConditionFalseChange"});

    CMessage* pReturn = subscribe("PassReturn");
    pReturn->SetStringParam("Destination", "D9");
    pReturn->SetIntParam("FloorID", 0);
    pReturn->SetStringParam("CarrierID", "");
    pReturn->SetStringParam("PartType", "KEEP");
    line.point.ExecuteCommand(pReturn);
    line.point.ExecuteCommand(subscribe("FinishBranch"));
    // Destination D1: the PassReturn subscription ends the search without a report.
    line.point.GetFreeRoom(&line.src, line.load.get());
    ASSERT_EQ(line.point.AddBox(line.load.get()), 1);
    EXPECT_TRUE(kinds().empty());
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    pLoad2->m_strDestination = "D9";
    line.point.GetFreeRoom(&line.src, pLoad2.get());
    ASSERT_EQ(line.point.AddBox(pLoad2.get()), 1);
    ASSERT_EQ(ctrl.m_Got.size(), 1u);
    const CMessage& report = *ctrl.m_Got[0];
    EXPECT_EQ(report.GetEventName(), "PassReturn");
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetSenderName(), "3IP");
    EXPECT_EQ(report.GetIntParam("FloorID"), 3);
    EXPECT_EQ(report.GetStringParam("CarrierID"), "L2");
    EXPECT_EQ(report.GetStringParam("PartType"), "KEEP");
    EXPECT_EQ(report.FindParam("PartID"), nullptr); // only the parameters the message has
    ctrl.m_Got.clear();
    // Without the PassReturn subscription the branch end is reported.
    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    line.point.ExecuteCommand(pReset);
    CMessage* pFinish = subscribe("FinishBranch");
    pFinish->SetStringParam("PartID", "");
    line.point.ExecuteCommand(pFinish);
    std::unique_ptr<CGLElement> pLoad3(MakeLoad("L3"));
    line.point.GetFreeRoom(&line.src, pLoad3.get());
    ASSERT_EQ(line.point.AddBox(pLoad3.get()), 1);
    ASSERT_EQ(ctrl.m_Got.size(), 1u);
    EXPECT_EQ(ctrl.m_Got[0]->GetEventName(), "FinishBranch");
    EXPECT_EQ(ctrl.m_Got[0]->GetStringParam("PartID"), "L3");
}

TEST(CGLIntelligentPoint, CountersAreItsValuesAndTheRunResetClearsThem)
{
    CGLIntelligentPoint point;
    std::vector<std::string> list;
    point.GetValueList(list);
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list[0], "Counter1,INTEGER,");
    EXPECT_EQ(list[31], "Counter32,INTEGER,");
    CMessageParam param;
    param.SetInt(7);
    EXPECT_EQ(point.SetValue("Counter32", param), 1);
    EXPECT_EQ(point.SetValue("Counter33", param), 0);
    EXPECT_EQ(point.SetValue("Count1", param), 0);
    EXPECT_EQ(point.SetValue("Counter0", param), 0);
    CMessageParam out;
    EXPECT_EQ(point.GetValue("Counter32", out), 1);
    EXPECT_EQ(out.GetInt(), 7);
    point.SetCounter(0, 5);
    point.ResetForRun();
    EXPECT_EQ(point.GetCounter(32), 0);
    EXPECT_EQ(point.GetCounter(0), 5); // the stored value stays
}

TEST(CGLIntelligentPoint, LinksKeepTheirOrderAndRenamesReachTheRules)
{
    SPointLine line;
    line.point.SetNextDevice(&line.a); // again: A goes to the end
    std::string s;
    for (CGLElement* p : line.point.GetNextDeviceMap())
        s += p->m_strName;
    EXPECT_EQ(s, "BCA");
    R* pRule = line.AddRule("R", "ANY", "B");
    line.b.m_strName = "B2";
    line.point.RenameKeys("B", "B2");
    EXPECT_EQ(pRule->m_TrueActions[0]->m_strDeviceName, "B2");
    line.point.GetFreeRoom(&line.src, line.load.get());
    EXPECT_EQ(line.point.GetNextTarget(), &line.b);
    line.point.ClearNextLinkTo(&line.c);
    EXPECT_EQ(line.point.GetNextDeviceMap().GetCount(), 2u);
    EXPECT_EQ(line.point.GetNextTarget(), nullptr);
    EXPECT_TRUE(line.point.RemoveFromDeviceMaps(&line.src));
    EXPECT_FALSE(line.point.RemoveFromDeviceMaps(&line.src));
}

// Renaming a next element and undoing and redoing the change: the point's rules follow the
// element's name, so the loads they send there still go there.
TEST(CGLIntelligentPoint, RulesFollowANextElementRenamedByUndoAndRedo)
{
    CQoremuDoc doc;
    auto* pA = new CSink("A");
    auto* pB = new CSink("B");
    auto* pPoint = new CGLIntelligentPoint;
    pA->m_nId = 1;
    pB->m_nId = 2;
    pPoint->m_strName = "IP";
    pPoint->m_nId = 3;
    for (CGLElement* p : {static_cast<CGLElement*>(pA), static_cast<CGLElement*>(pB),
                          static_cast<CGLElement*>(pPoint)})
        doc.AddElement(p, true);
    pPoint->SetNextDevice(pA);
    pPoint->SetNextDevice(pB);
    auto* pRule = new R;
    pRule->m_strSourceName = "ANY";
    pRule->m_strEventName = "ArrivedBox";
    pRule->AddDestination(pRule->m_TrueActions, "B", "AddBox");
    pPoint->SetRule("R", pRule);

    doc.BeginUndoGroup();
    doc.RecordUndoCommand(pB, UNDO_PROPERTY);
    pB->Rename("B2", 1);
    doc.CommitUndoGroup();
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(pB->m_strName, "B");
    ASSERT_TRUE(doc.Redo());
    ASSERT_EQ(pB->m_strName, "B2");

    EXPECT_EQ(pPoint->GetNextDeviceMap().Lookup("B2"), pB);
    EXPECT_EQ(pRule->m_TrueActions[0]->m_strDeviceName, "B2");
    CGLElement src;
    src.m_strName = "SRC";
    std::unique_ptr<CGLElement> pLoad(MakeLoad("L1"));
    EXPECT_GT(pPoint->GetFreeRoom(&src, pLoad.get()), 0.0f);
    EXPECT_EQ(pPoint->GetNextTarget(), pB);
    EXPECT_EQ(pPoint->AddBox(pLoad.get()), 1);
    EXPECT_EQ(pB->m_WorkList.size(), 1u);
    pB->m_WorkList.clear(); // the load is the test's
}

// The requester a rule handles and the elements whose values its terms test and assign are
// renamed by undo and redo too: the rule names them by their new names, so it still handles the
// requester's loads, still tests the value and still writes it.
TEST(CGLIntelligentPoint, RulesFollowTheirRequesterAndValueElementsRenamedByUndoAndRedo)
{
    CQoremuDoc doc;
    auto* pA = new CSink("A");
    auto* pB = new CSink("B");
    auto* pSrc = new CSink("SRC");
    auto* pValues = new CValues("V");
    auto* pPoint = new CGLIntelligentPoint;
    pPoint->m_strName = "IP";
    int nId = 1;
    for (CGLElement* p : {static_cast<CGLElement*>(pA), static_cast<CGLElement*>(pB),
                          static_cast<CGLElement*>(pSrc), static_cast<CGLElement*>(pValues),
                          static_cast<CGLElement*>(pPoint)})
    {
        p->m_nId = nId++;
        doc.AddElement(p, true);
    }
    pValues->m_Values = {{"Flag", "TRUE"}, {"Name", "ab"}};
    pPoint->SetNextDevice(pA);
    pPoint->SetNextDevice(pB);
    pPoint->SetPreviousDevice(pSrc);
    pPoint->AddNeighbour("V", pValues);
    auto* pRule = new R;
    pRule->m_strSourceName = "SRC";
    pRule->m_strEventName = "ArrivedBox";
    pRule->AddTerm(pRule->m_Conditions, T::KIND_ELEMENT_CONDITION, "Flag", "==", "TRUE",
                   T::TYPE_BOOL, "V");
    pRule->AddDestination(pRule->m_TrueActions, "B", "AddBox");
    pRule->AddTerm(pRule->m_TrueActions, T::KIND_ELEMENT_ASSIGNMENT, "Name", "+=", "c",
                   T::TYPE_STRING, "V");
    pRule->AddDestination(pRule->m_FalseActions, "A", "AddBox");
    pPoint->SetRule("R", pRule);

    for (auto [pElement, pszNew] : {std::pair<CGLElement*, const char*>{pSrc, "SRC2"},
                                    std::pair<CGLElement*, const char*>{pValues, "V2"}})
    {
        const std::string strOld = pElement->m_strName;
        doc.BeginUndoGroup();
        doc.RecordUndoCommand(pElement, UNDO_PROPERTY);
        pElement->Rename(pszNew, 1);
        doc.CommitUndoGroup();
        ASSERT_TRUE(doc.Undo());
        ASSERT_EQ(pElement->m_strName, strOld);
        ASSERT_TRUE(doc.Redo());
        ASSERT_EQ(pElement->m_strName, pszNew);
    }
    EXPECT_EQ(pRule->m_strSourceName, "SRC2");
    EXPECT_EQ(pRule->m_Conditions[0]->GetConditionElement(), "V2");
    EXPECT_EQ(pRule->m_TrueActions[1]->GetAssignElement(), "V2");

    std::unique_ptr<CGLElement> pLoad(MakeLoad("L1"));
    EXPECT_GT(pPoint->GetFreeRoom(pSrc, pLoad.get()), 0.0f);
    EXPECT_EQ(pPoint->GetNextTarget(), pB);
    EXPECT_EQ(pPoint->AddBox(pLoad.get()), 1);
    EXPECT_EQ(pB->m_WorkList.size(), 1u);
    EXPECT_EQ(pValues->m_Values["Name"], "abc");
    pB->m_WorkList.clear(); // the load is the test's
}

namespace
{
// A point "IP" in the document with the element "C" that loads going back are handed to and the
// next element "N", none of them linked yet.
struct SBackPointAndNext
{
    CGoingBackSink* pBack;
    CSink* pNext;
    CGLIntelligentPoint* pPoint;
};
SBackPointAndNext AddBackPointAndNext(CQoremuDoc& doc)
{
    auto* pBack = new CGoingBackSink("C");
    auto* pNext = new CSink("N");
    auto* pPoint = new CGLIntelligentPoint;
    pBack->m_nId = 1;
    pNext->m_nId = 2;
    pPoint->m_strName = "IP";
    pPoint->m_nId = 3;
    for (CGLElement* p : {static_cast<CGLElement*>(pBack), static_cast<CGLElement*>(pNext),
                          static_cast<CGLElement*>(pPoint)})
        doc.AddElement(p, true);
    return {pBack, pNext, pPoint};
}
} // namespace

// Undoing a link takes the linked element back out of the point's flow, also as the element a
// load going back is handed to; redoing it gives it back.
TEST(CGLIntelligentPoint, UndoingALinkTakesBackTheTargetItMadeAndRedoingItGivesItBack)
{
    CQoremuDoc doc;
    auto [pBack, pNext, pPoint] = AddBackPointAndNext(doc);
    CGLElement src;
    src.m_strName = "SRC";
    // Linked as the view links two elements: both recorded, then joined.
    const auto link = [&](CGLElement* pFrom, CGLElement* pTo)
    {
        doc.BeginUndoGroup();
        doc.RecordUndoCommand(pFrom, UNDO_CONNECT);
        doc.RecordUndoCommand(pTo, UNDO_CONNECT);
        ASSERT_TRUE(ConnectElements(pFrom, pTo, false, 0, 0, true));
        doc.CommitUndoGroup();
    };
    link(pBack, pPoint);
    link(pPoint, pNext);
    ASSERT_EQ(pPoint->GetPreviousTarget(), pBack);
    ASSERT_EQ(pPoint->GetNextTarget(), pNext);

    ASSERT_TRUE(doc.Undo()); // the link to N
    EXPECT_EQ(pPoint->GetNextDeviceMap().GetCount(), 0u);
    EXPECT_EQ(pPoint->GetNextTarget(), nullptr);
    ASSERT_TRUE(doc.Undo()); // the link from C
    EXPECT_EQ(pPoint->GetPreviousDeviceMap().GetCount(), 0u);
    EXPECT_EQ(pPoint->GetPreviousTarget(), nullptr);
    std::unique_ptr<CGLElement> pLoad(MakeLoad("L1"));
    EXPECT_EQ(pPoint->GetFreeRoomForCar2(&src, pLoad.get()), 0.0f);
    EXPECT_EQ(pPoint->AddBoxToPrevious(pLoad.get()), 0);
    EXPECT_TRUE(pBack->m_WorkList.empty());

    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(pPoint->GetPreviousTarget(), pBack);
    EXPECT_EQ(pPoint->GetNextTarget(), pNext);
    EXPECT_FLOAT_EQ(pPoint->GetFreeRoomForCar2(&src, pLoad.get()), 4.0f);
    EXPECT_EQ(pPoint->AddBoxToPrevious(pLoad.get()), 1);
    ASSERT_EQ(pBack->m_WorkList.size(), 1u);
    pBack->m_WorkList.clear(); // the load is the test's
}

// Unlinking an element from the point (the view's disconnect command, a worker's
// DISCONNECT_DEVICE) also takes it back as the point's target: a load going back is no longer
// handed to the element unlinked.
TEST(CGLIntelligentPoint, AnElementUnlinkedFromThePointIsNoLongerItsTarget)
{
    CQoremuDoc doc;
    auto [pBack, pNext, pPoint] = AddBackPointAndNext(doc);
    ASSERT_TRUE(ConnectElements(pBack, pPoint, false, 0, 0, true));
    ASSERT_TRUE(ConnectElements(pPoint, pNext, false, 0, 0, true));
    ASSERT_EQ(pPoint->GetPreviousTarget(), pBack);
    ASSERT_EQ(pPoint->GetNextTarget(), pNext);

    // Unlinked as the view unlinks two elements: both recorded, then parted.
    const auto unlink = [&](CGLElement* pFrom, CGLElement* pTo)
    {
        doc.BeginUndoGroup();
        doc.RecordUndoCommand(pFrom, UNDO_DISCONNECT);
        doc.RecordUndoCommand(pTo, UNDO_DISCONNECT);
        ASSERT_TRUE(DisconnectElements(pFrom, pTo));
        doc.CommitUndoGroup();
    };
    unlink(pBack, pPoint);
    EXPECT_EQ(pPoint->GetPreviousDeviceMap().GetCount(), 0u);
    EXPECT_EQ(pPoint->GetPreviousTarget(), nullptr);
    CGLElement src;
    src.m_strName = "SRC";
    std::unique_ptr<CGLElement> pLoad(MakeLoad("L1"));
    EXPECT_EQ(pPoint->GetFreeRoomForCar2(&src, pLoad.get()), 0.0f);
    EXPECT_EQ(pPoint->AddBoxToPrevious(pLoad.get()), 0);
    EXPECT_TRUE(pBack->m_WorkList.empty());

    unlink(pNext, pPoint); // either side may be named first
    EXPECT_EQ(pPoint->GetNextDeviceMap().GetCount(), 0u);
    EXPECT_EQ(pPoint->GetNextTarget(), nullptr);

    // Undone, both links and both targets come back.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(pPoint->GetNextTarget(), pNext);
    EXPECT_EQ(pPoint->GetPreviousTarget(), pBack);
    EXPECT_FLOAT_EQ(pPoint->GetFreeRoomForCar2(&src, pLoad.get()), 4.0f);
    EXPECT_EQ(pPoint->AddBoxToPrevious(pLoad.get()), 1);
    ASSERT_EQ(pBack->m_WorkList.size(), 1u);
    pBack->m_WorkList.clear(); // the load is the test's
}

TEST(CGLIntelligentPoint, RecordsRoundTripOldVersionsReadAndNewerOnesAreRefused)
{
    SPointLine line;
    line.point.SetCounter(7, 70);
    line.point.SetCounter(0, 9);
    line.point.GetStoredTexts() = {"one", "two"};
    R* pRule = line.AddRule("R", "ANY", "SELECT_DEVICE", "CYCLIC_STRICT");
    pRule->AddTerm(pRule->m_Conditions, 1, "BARCODE", "RegularExpression", "^1");
    line.AddRule("S", "SRC", "B");
    line.point.SetNextDevice(&line.c); // the next target
    const auto writtenVersion = [&line]
    {
        CArchive plain;
        line.point.Serialize(plain);
        CArchive plainIn(plain.GetBuffer());
        CGLElement base;
        base.CGLElement::Serialize(plainIn);
        std::int32_t nWritten = 0;
        plainIn >> nWritten;
        return nWritten;
    };
    // While no next element took a load the record is written in version 2, which ends after
    // the two target names; once one took a load, in version 3, which names it.
    EXPECT_EQ(writtenVersion(), 2);
    line.point.SetLastNextDeviceName("B"); // B took the last load
    ASSERT_EQ(line.point.GetLastNextDeviceName(), "B");
    EXPECT_EQ(writtenVersion(), 3);
    CArchive out;
    out.WriteObject(&line.point);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLIntelligentPoint)));
    auto* pCopy = dynamic_cast<CGLIntelligentPoint*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetCounter(7), 70);
    EXPECT_EQ(pCopy->GetCounter(0), 9);
    EXPECT_EQ(pCopy->GetStoredTexts().size(), 2u);
    ASSERT_EQ(pCopy->GetRules().GetCount(), 2u);
    EXPECT_EQ(pCopy->GetRules().At(0).strName, line.point.GetRules().At(0).strName);
    R* pReadRule = pCopy->GetRule("R");
    ASSERT_NE(pReadRule, nullptr);
    EXPECT_EQ(pReadRule->m_strPolicy, "CYCLIC_STRICT");
    ASSERT_EQ(pReadRule->m_Conditions.size(), 1u);
    EXPECT_EQ(pReadRule->m_Conditions[0]->m_strValue, "^1");
    ASSERT_NE(pCopy->GetNextTarget(), nullptr);
    EXPECT_EQ(pCopy->GetNextTarget()->m_strName, "C");
    EXPECT_EQ(pCopy->GetPreviousTarget()->m_strName, line.src.m_strName);
    EXPECT_EQ(pCopy->GetLastNextDeviceName(), "B"); // the turn goes on after B
    std::vector<CGLElement*> owned(pCopy->GetNextDeviceMap().begin(),
                                   pCopy->GetNextDeviceMap().end());
    owned.insert(owned.end(), pCopy->GetPreviousDeviceMap().begin(),
                 pCopy->GetPreviousDeviceMap().end());
    pRead.reset();
    for (CGLElement* p : owned)
        delete p;

    // Version 1 ends where version 2 adds the targets, version 2 where version 3 (written once a
    // next element took a load) adds the last taker, version 3 where version 4 (written while loads
    // wait in the point) adds the waiting loads and the pallets among them; a newer one is refused.
    const auto record = [](CArchive& ar, int nVersion, bool bTargets)
    {
        CGLElement base;
        base.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(1);
        for (int i = 0; i < 32; ++i)
            ar << static_cast<std::int32_t>(i);
        // Every list and map counts with a full 32-bit number.
        ar << static_cast<std::int32_t>(0); // texts
        ar << static_cast<std::int32_t>(0); // rules
        COrderedStringMap empty;
        empty.Serialize(ar);
        empty.Serialize(ar);
        ar << static_cast<std::int32_t>(0); // related elements
        ar << static_cast<std::int32_t>(0); // report subscriptions
        ar << static_cast<std::int32_t>(0); // update subscriptions
        ar << static_cast<std::int32_t>(0); // questions out
        ar << static_cast<std::int32_t>(0); // answers in
        if (bTargets)
            ar << std::string("X") << std::string("Y");
    };
    CArchive v1;
    record(v1, 1, false);
    CArchive v1In(v1.GetBuffer());
    CGLIntelligentPoint p1;
    p1.Serialize(v1In);
    EXPECT_EQ(v1In.GetBytesLeft(), 0u);
    EXPECT_EQ(p1.GetCounter(32), 31);
    EXPECT_EQ(p1.GetNextTarget(), nullptr);
    CArchive v2;
    record(v2, 2, true);
    CArchive v2In(v2.GetBuffer());
    CGLIntelligentPoint p2;
    p2.Serialize(v2In);
    EXPECT_EQ(v2In.GetBytesLeft(), 0u);
    EXPECT_EQ(p2.GetLastNextDeviceName(), "");
    CArchive v3;
    record(v3, 3, true);
    v3 << std::string("B");
    CArchive v3In(v3.GetBuffer());
    CGLIntelligentPoint p3;
    p3.Serialize(v3In);
    EXPECT_EQ(v3In.GetBytesLeft(), 0u);
    CArchive v4;
    record(v4, 4, true);
    v4 << std::string() << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(0);
    CArchive v4In(v4.GetBuffer());
    CGLIntelligentPoint p4;
    p4.Serialize(v4In);
    EXPECT_EQ(v4In.GetBytesLeft(), 0u);
    EXPECT_TRUE(p4.GetPendingLoads().empty());
    CArchive v5;
    record(v5, 5, true);
    CArchive v5In(v5.GetBuffer());
    CGLIntelligentPoint p5;
    EXPECT_THROW(p5.Serialize(v5In), CArchiveException);
}

// Saved while a question is out for one load and an answer is in for another, the point read
// back still waits for the first without asking again and sends the second where its answer says.
TEST(CGLIntelligentPoint, QuestionsOutAndAnswersInAreKeptInTheRecord)
{
    SPointLine line;
    CReceiver ctrl("CTRL");
    line.point.AddNeighbour2("CTRL", &ctrl);
    line.AddRule("R", "ANY", "A");
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetUpdateEvent");
    pSubscribe->SetOriginName("CTRL");
    pSubscribe->SetText6("ArrivedBox");
    pSubscribe->SetStringParam("PreviousDeviceName", "ANY");
    line.point.ExecuteCommand(pSubscribe);
    auto* pReport = new CMessage;
    pReport->SetCommand("SetReportEvent");
    pReport->SetOriginName("CTRL");
    pReport->SetEventName("ArrivedBox");
    line.point.ExecuteCommand(pReport);
    std::unique_ptr<CGLElement> pLoad2(MakeLoad("L2"));
    EXPECT_EQ(line.point.GetFreeRoom(&line.src, line.load.get()), 0.0f);
    EXPECT_EQ(line.point.GetFreeRoom(&line.src, pLoad2.get()), 0.0f);
    ASSERT_EQ(ctrl.m_Got.size(), 2u);
    auto* pAnswer = new CMessage;
    pAnswer->SetCommand("ExecUpdateEvent");
    pAnswer->SetOriginName("CTRL");
    pAnswer->SetStringParam("ArrivedElementName", "L2");
    pAnswer->SetStringParam("NextDeviceName", "this");
    pAnswer->SetStringParam("ExecCommandName", "AddBox");
    line.point.ExecuteCommand(pAnswer);

    CArchive out;
    out.WriteObject(&line.point);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLIntelligentPoint)));
    auto* pCopy = dynamic_cast<CGLIntelligentPoint*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetUpdateEvents().size(), 1u);
    EXPECT_EQ(pCopy->GetReportEvents().size(), 1u);
    EXPECT_TRUE(pCopy->IsAwaitingAnswer("L1"));
    EXPECT_FALSE(pCopy->IsAwaitingAnswer("L2"));
    EXPECT_TRUE(pCopy->HasAnswer("L2"));
    CReceiver again("CTRL");
    pCopy->AddNeighbour2("CTRL", &again);
    pCopy->m_pDocument = &line.doc;
    EXPECT_EQ(pCopy->GetFreeRoom(&line.src, line.load.get()), 0.0f);
    EXPECT_TRUE(again.m_Got.empty()); // asked once, before the save
    EXPECT_FLOAT_EQ(pCopy->GetFreeRoom(&line.src, pLoad2.get()), 10.3f);
    EXPECT_EQ(pCopy->AddBox(pLoad2.get()), 1);
    ASSERT_EQ(pCopy->m_WorkList.size(), 1u);
    EXPECT_EQ(pCopy->m_WorkList.front(), pLoad2.get());
    ASSERT_EQ(again.m_Got.size(), 1u);
    EXPECT_EQ(again.m_Got[0]->GetStringParam("ArrivedElementName"), "L2");
    std::vector<CGLElement*> owned(pCopy->GetNextDeviceMap().begin(),
                                   pCopy->GetNextDeviceMap().end());
    owned.insert(owned.end(), pCopy->GetPreviousDeviceMap().begin(),
                 pCopy->GetPreviousDeviceMap().end());
    pCopy->m_pDocument = nullptr;
    pRead.reset();
    for (CGLElement* p : owned)
        delete p;
}

// Two rules of one bucket, stored in the order FIRST, SECOND, both routing every load: the point
// opened from the record lets SECOND decide, and saving and opening it again keeps SECOND first.
TEST(CGLIntelligentPoint, ARuleStoredLaterInItsBucketDecidesFirstAndKeepsDecidingAfterASave)
{
    std::string strFirst = "R0", strSecond;
    for (int i = 1; i < 200 && strSecond.empty(); ++i)
        if (const std::string s = "R" + std::to_string(i);
            CMessageTable<int>::BucketOf(s) == CMessageTable<int>::BucketOf(strFirst))
            strSecond = s;
    ASSERT_FALSE(strSecond.empty());
    const auto rule = [](const std::string& strDevice)
    {
        auto* p = new R;
        p->m_strSourceName = "ANY";
        p->m_strEventName = "ArrivedBox";
        p->AddDestination(p->m_TrueActions, strDevice, "AddBox");
        return std::unique_ptr<R>(p);
    };
    CArchive ar;
    {
        CGLElement base;
        base.Serialize(ar);
        ar << static_cast<std::int32_t>(2) << static_cast<std::int32_t>(1);
        for (int i = 0; i < 32; ++i)
            ar << static_cast<std::int32_t>(0);
        ar << static_cast<std::int32_t>(0); // texts
        ar << static_cast<std::int32_t>(2); // rules
        const std::unique_ptr<R> pFirst = rule("A"), pSecond = rule("B");
        ar << strFirst;
        ar.WriteObject(pFirst.get());
        ar << strSecond;
        ar.WriteObject(pSecond.get());
        COrderedStringMap empty;
        empty.Serialize(ar);
        empty.Serialize(ar);
        for (int i = 0; i < 5; ++i)
            ar << static_cast<std::int32_t>(0); // related, subscriptions, questions, answers
        ar << std::string() << std::string();
    }
    CArchive in(ar.GetBuffer());
    CGLIntelligentPoint opened;
    opened.Serialize(in);
    ASSERT_EQ(in.GetBytesLeft(), 0u);
    CArchive saved;
    opened.Serialize(saved);
    CArchive savedIn(saved.GetBuffer());
    CGLIntelligentPoint reopened;
    reopened.Serialize(savedIn);
    for (CGLIntelligentPoint* pPoint : {&opened, &reopened})
    {
        CTestDocServices doc;
        CSink a{"A"}, b{"B"};
        CGLElement src;
        src.m_strName = "SRC";
        pPoint->m_pDocument = &doc;
        pPoint->SetNextDevice(&a);
        pPoint->SetNextDevice(&b);
        const std::unique_ptr<CGLElement> load(MakeLoad("L1"));
        pPoint->GetFreeRoom(&src, load.get());
        EXPECT_EQ(pPoint->GetNextTarget(), &b);
        pPoint->RemoveFromDeviceMaps(&a);
        pPoint->RemoveFromDeviceMaps(&b);
        pPoint->m_pDocument = nullptr;
    }
}

// A term's version word outside 1 and 2 is read as the first version, and a rule's version word
// is not looked at: the fields are the same in every version.
TEST(CGLIntellPointRuleTerm, FirstVersionPatternsAreAnchoredAndUnknownVersionsReadAsTheFirst)
{
    const auto term = [](CArchive& ar, int nVersion, const std::string& strPattern)
    {
        ar << static_cast<std::int32_t>(nVersion) << std::string() << std::string();
        ar << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(0)
           << static_cast<std::int32_t>(0);
        ar << std::string("RegularExpression") << std::string("BARCODE") << strPattern
           << std::string() << std::string();
    };
    const struct
    {
        int nVersion;
        const char* pszStored;
        const char* pszRead;
    } cases[] = {{1, "12", "^12$"}, {1, "^12", "^12$"}, {0, "12$", "^12$"},
                 {2, "12", "12"},   {3, "12", "^12$"},  {-4, "12", "^12$"}};
    for (const auto& c : cases)
    {
        CArchive out;
        term(out, c.nVersion, c.pszStored);
        CArchive in(out.GetBuffer());
        T t;
        t.Serialize(in);
        EXPECT_EQ(t.m_strValue, c.pszRead) << c.nVersion << " " << c.pszStored;
        EXPECT_EQ(t.m_nTermVersion, 2);
    }
    // Routing by the pattern 12 read from each form: a first-version term fits the whole
    // barcode only, a current one fits it anywhere.
    const struct
    {
        int nVersion;
        const char* pszCode;
        bool bHolds;
    } routes[] = {{1, "12", true}, {1, "123", false}, {1, "0123", false},
                  {2, "12", true}, {2, "123", true},  {2, "0123", true}};
    for (const auto& c : routes)
    {
        SCOPED_TRACE(std::to_string(c.nVersion) + " " + c.pszCode);
        CArchive out;
        term(out, c.nVersion, "12");
        CArchive in(out.GetBuffer());
        auto* pCondition = new T;
        pCondition->Serialize(in);
        SPointLine line;
        R* pRule = line.AddRule("R", "ANY", "A");
        pRule->AddDestination(pRule->m_FalseActions, "B", "AddBox");
        pRule->m_Conditions.push_back(pCondition);
        line.point.SetRule("R", pRule);
        const std::unique_ptr<CGLElement> pLoad(MakeLoad("L", c.pszCode));
        ASSERT_GT(line.point.GetFreeRoom(&line.src, pLoad.get()), 0.0f);
        EXPECT_EQ(line.point.GetNextTarget(), c.bHolds ? &line.a : &line.b);
    }
    for (const int nRuleVersion : {1, 3, 7})
    {
        CArchive out;
        out << static_cast<std::int32_t>(nRuleVersion) << static_cast<std::int32_t>(1)
            << std::string("CYCLIC_STRICT") << std::string("ANY") << std::string("ArrivedBox");
        for (int nList = 0; nList < 3; ++nList)
            out << static_cast<std::int32_t>(0); // empty term lists, each a 32-bit count
        CArchive in(out.GetBuffer());
        R rule;
        rule.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nRuleVersion;
        EXPECT_EQ(rule.m_strPolicy, "CYCLIC_STRICT") << nRuleVersion;
        EXPECT_EQ(rule.m_strEventName, "ArrivedBox") << nRuleVersion;
        // The word read is not kept: written again, the rule says version 1.
        EXPECT_EQ(rule.m_nRuleVersion, 1) << nRuleVersion;
        CArchive again, one;
        rule.Serialize(again);
        one << static_cast<std::int32_t>(1);
        ASSERT_GE(again.GetBuffer().size(), one.GetBuffer().size());
        EXPECT_TRUE(
            std::equal(one.GetBuffer().begin(), one.GetBuffer().end(), again.GetBuffer().begin()))
            << nRuleVersion;
    }
    // Terms follow their list's 32-bit count; a rule written so reads them into their lists.
    {
        T condition;
        condition.m_nKind = 1;
        condition.m_strValueName = "DEST";
        condition.m_strOperator = "==";
        condition.m_strValue = "A";
        T destination;
        destination.m_strDeviceName = "B";
        destination.m_strCommand = "AddBox";
        CArchive out;
        out << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(0) << std::string()
            << std::string("ANY") << std::string("ArrivedBox");
        out << static_cast<std::int32_t>(1);
        out.WriteObject(&condition);
        out << static_cast<std::int32_t>(1);
        out.WriteObject(&destination);
        out << static_cast<std::int32_t>(0);
        CArchive in(out.GetBuffer());
        R rule;
        rule.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        ASSERT_EQ(rule.m_Conditions.size(), 1u);
        EXPECT_EQ(rule.m_Conditions[0]->m_strValue, "A");
        ASSERT_EQ(rule.m_TrueActions.size(), 1u);
        EXPECT_EQ(rule.m_TrueActions[0]->m_strDeviceName, "B");
        EXPECT_TRUE(rule.m_FalseActions.empty());
        CArchive again;
        rule.Serialize(again);
        EXPECT_EQ(again.GetBuffer(), out.GetBuffer()) << "written as read";
    }
}

// A term is stored in schema 2 only: a term object in another schema is refused by its class
// name instead of being read as if it were one.
TEST(CGLIntellPointRuleTerm, ATermObjectInAnotherSchemaIsRefused)
{
    T term;
    term.m_strDeviceName = "B";
    term.m_strCommand = "AddBox";
    CArchive out;
    out.WriteObject(&term);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    ASSERT_GE(bytes.size(), 4u);
    ASSERT_EQ(bytes[0], 0xFF); // a new class: its tag, then its schema
    ASSERT_EQ(bytes[1], 0xFF);
    ASSERT_EQ(bytes[2], 2);
    for (const std::uint8_t nSchema : {1, 2, 3})
    {
        SCOPED_TRACE(static_cast<int>(nSchema));
        std::vector<std::uint8_t> record = bytes;
        record[2] = nSchema;
        CArchive in(record);
        try
        {
            std::unique_ptr<CObject> p(in.ReadObject(RUNTIME_CLASS(T)));
            EXPECT_EQ(nSchema, 2);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(static_cast<T*>(p.get())->m_strDeviceName, "B");
        }
        catch (const CArchiveException& e)
        {
            EXPECT_NE(nSchema, 2);
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
            EXPECT_NE(std::string(e.what()).find("CGLIntellPointRuleTerm"), std::string::npos);
            for (const CObject* pLoaded : in.GetLoadedObjects())
                delete pLoaded;
        }
    }
}

TEST(CGLIntelligentPoint, ContextMenuIsPopupThreeOfMenu459AsTheResourceHoldsIt)
{
    CScopedMenuRecorder menus;
    CGLIntelligentPoint point;
    point.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
    EXPECT_EQ(source.m_nMenuId, 459u);
    EXPECT_EQ(source.m_nPosition, 3);
    EXPECT_FALSE(source.m_bAdapted);
}

TEST(CGLIntelligentPoint, RoutesPassThroughThePointWithoutListingItAndItListsItsNextElements)
{
    // A -> point -> B, linked as the link commands link them.
    CGLTurnTable a, b;
    a.m_strName = "TURNTABLE_00001";
    b.m_strName = "TURNTABLE_00002";
    a.SetLength(1.0f);
    b.SetLength(2.0f);
    CGLIntelligentPoint point;
    point.m_strName = "POINT";
    point.SetPreviousDevice(&a);
    point.SetNextDevice(&b);
    a.SetNextDevice(&point);
    b.SetPreviousDevice(&point);
    CPathFinder finder;
    double dDistance = -1.0;
    CRouteList route;
    ASSERT_TRUE(finder.FindRoute(&a, &b, false, dDistance, route));
    EXPECT_NEAR(dDistance, 0.5 + 1.0, 1e-6); // the point adds no way of its own
    EXPECT_EQ(route, (CRouteList{&a, &b}));
    // Its next elements are appended to what a list already holds.
    CElementList next{&a};
    point.CollectControlledElements(next);
    EXPECT_EQ(next, (CElementList{&a, &b}));
    a.SetNextDevice(nullptr);
    b.SetPreviousDevice(nullptr);
}

// A flow path through a point follows the point's one next element, not its next link: with
// a second next element the point no longer leads anywhere, and the path is empty.
TEST(CGLIntelligentPoint, AFlowPathPassesThePointOnlyWhileItHasOneNextElement)
{
    CQoremuDoc doc;
    CGLElement* aPart[4] = {new CGLElement, new CGLIntelligentPoint, new CGLElement,
                            new CGLElement};
    const char* const aName[4] = {"SRC", "IP", "A", "B"};
    for (int i = 0; i < 4; ++i)
    {
        aPart[i]->m_strName = aName[i];
        aPart[i]->m_nId = i + 1;
        doc.AddElement(aPart[i], true);
    }
    CGLElement *pSrc = aPart[0], *pPoint = aPart[1], *pA = aPart[2], *pB = aPart[3];
    ASSERT_TRUE(ConnectElementsSimple(pSrc, pPoint, 0, 0));
    ASSERT_TRUE(ConnectElementsSimple(pPoint, pA, 0, 0));
    CElementList path;
    TraceFlowPath(pSrc, pA, path);
    EXPECT_EQ(path, (CElementList{pSrc, pPoint, pA}));

    ASSERT_TRUE(ConnectElementsSimple(pPoint, pB, 0, 0));
    ASSERT_EQ(static_cast<CGLIntelligentPoint*>(pPoint)->GetNextDeviceMap().GetCount(), 2u);
    for (CGLElement* pTo : {pA, pB})
    {
        SCOPED_TRACE(pTo->m_strName);
        path.clear();
        TraceFlowPath(pSrc, pTo, path);
        EXPECT_TRUE(path.empty());
    }
}

TEST(CGLIntelligentPoint, StandardPropertiesLeaveOutTheSizeGroupAndTheUnusedOnes)
{
    CGLIntelligentPoint point;
    CPropertyList list;
    point.GetStandardProperties(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    for (const char* psz : {"Dimention", "Length", "Width", "Height", "Power", "Speed", "BarCode",
                            "Form", "Color2", "Color3"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    for (const char* psz : {"Position", "Color1"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 1) << psz;
}

// A new point writes its colour into the profile file it finds missing, as whole steps of 255,
// and a later point takes the colour the file holds, unless Ctrl is held.
TEST(CGLIntelligentPoint, TypeDefaultsKeepColourOneInTheProfile)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_point_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    {
        CGLIntelligentPoint point;
        EXPECT_FLOAT_EQ(point.GetLength(), 0.2f);
        EXPECT_FLOAT_EQ(point.GetWidth(), 0.2f);
        EXPECT_FLOAT_EQ(point.GetHeight(), 0.3f);
    }
    auto key = [&](const char* pszKey)
    { return GetProfileString(strFile, "IntelligentPoint", pszKey, "-"); };
    EXPECT_EQ(key("Color_1_Red"), "178");
    EXPECT_EQ(key("Color_1_Green"), "153");
    EXPECT_EQ(key("Color_1_Blue"), "127");
    WriteProfileString(strFile, "IntelligentPoint", "Color_1_Red", "51");
    EXPECT_NEAR(CGLIntelligentPoint().m_fColor1R, 0.2f, 1e-6f);
    SetCtrlKeyStateProvider([] { return true; });
    EXPECT_FLOAT_EQ(CGLIntelligentPoint().m_fColor1R, 0.7f);
    SetCtrlKeyStateProvider({});
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}
