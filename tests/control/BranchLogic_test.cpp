#include "control/BranchLogic.h"
#include "elements/BASEWork.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Row = std::vector<std::string>;

std::string S(unsigned nId)
{
    return LoadResourceString(nId);
}

// A device on the owner's control connection with a fixed load count and sensor state.
class CTestDevice : public CGLElement
{
public:
    explicit CTestDevice(const std::string& strName) { m_strName = strName; }
    int GetWorkCount() const override { return m_nLoads; }
    int IsPowered() override { return m_bSensor; }
    int IsFull() override { return m_bFull; }
    int m_nLoads = 0;
    int m_bSensor = 0;
    int m_bFull = 0;
};

// An owner that answers its own rows and counts them.
class CTestOwner : public CGLElement
{
public:
    CTestOwner()
    {
        m_strName = "OWNER";
        m_strBarCode = "OWN";
    }
    bool MatchesLoadRule(CBranchLogic*, const std::vector<std::string>& row, int) override
    {
        ++m_nAsked;
        return row.size() > 2 && row[2] == "MINE";
    }
    int GetBerthState() override { return m_nStation; }
    int m_nAsked = 0;
    int m_nStation = -1;
};

struct SRulesFixture
{
    SRulesFixture()
    {
        rules.SetOwner(&owner);
        rules.SetFirstInUse(true);
        load.m_strBarCode = "BC_this_1";
        AddNamedConnectionPair("ControlConnect1", &owner, &device);
    }
    ~SRulesFixture() { RemoveNamedConnectionPair("ControlConnect1", &owner, &device); }
    // One group of the first list holding the rows; bOr: the group holds when any row does.
    CDepalRule& SetRows(const std::vector<Row>& rows, bool bOr = false)
    {
        for (CDepalRule* p : rules.GetRules(1))
            delete p;
        rules.GetRules(1).clear();
        auto* pGroup = new CDepalRule;
        pGroup->m_nMode = bOr ? 1 : 0;
        for (const Row& row : rows)
            pGroup->AddRow(row);
        rules.GetRules(1).push_back(pGroup);
        return *pGroup;
    }
    CTestOwner owner;
    CTestDevice device{"DEV"};
    CBASEWork load;
    CBranchLogic rules;
};
} // namespace

TEST(CBranchLogic, ListsAndGroupsCombineByTheirModes)
{
    SRulesFixture f;
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load)); // in use but empty
    f.SetRows({});
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load)); // an empty AND group holds
    EXPECT_EQ(f.rules.GetCurrentLoad(), &f.load);
    f.rules.SetFirstInUse(false);
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load)); // not in use
    f.rules.SetFirstInUse(true);
    f.SetRows({}, true);
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load)); // an empty OR group does not
    // Two groups: the list's OR bit decides between any and all.
    f.SetRows({{"R1", "", "MINE"}});
    auto* pFailing = new CDepalRule;
    pFailing->AddRow({"R1", "", "OTHER"});
    f.rules.GetRules(1).push_back(pFailing);
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    f.rules.SetModeFlags(4);
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load));
    EXPECT_FALSE(f.rules.EvaluateSecond(&f.load)); // second list empty and not in use
}

TEST(CBranchLogic, RowsTestTheLoadDevicesAndTheOwner)
{
    const std::string strInfo = S(877), strCount = S(824);
    struct
    {
        const char* pszCase;
        Row row;
        int nDeviceLoads;
        bool bHolds;
        int nOwnerAsked;
    } const aCases[] = {
        {"count > 3 at 4", {"R", "DEV", strCount, ">", "3"}, 4, true, 0},
        {"count > 3 at 3", {"R", "DEV", strCount, " > ", "3"}, 3, false, 0},
        {"count <> never", {"R", "DEV", strCount, "<>", "3"}, 4, false, 0},
        {"count != 3", {"R", "DEV", strCount, "!=", "3"}, 4, true, 0},
        {"sensor on", {"R", "DEV", S(864), S(863)}, 0, true, 0},
        {"sensor off", {"R", "DEV", S(864), S(862)}, 0, false, 0},
        {"full off", {"R", "DEV", S(861), S(859)}, 0, true, 0},
        {"power other word", {"R", "DEV", S(875), "?"}, 0, false, 0},
        {"device elsewhere", {"R", "FAR", strCount, ">", "0"}, 4, false, 1},
        {"owner's own row", {"R", "FAR", "MINE"}, 0, true, 1},
        {"bar code", {"R", "", strInfo, S(12076), "BC_this_1"}, 0, true, 0},
        {"bar code this", {"R", "", strInfo, S(12076), "this"}, 0, false, 0},
        {"bar code pattern", {"R", "", strInfo, S(12076), "this", "true"}, 0, true, 0},
        {"pattern anchored", {"R", "", strInfo, S(12076), "^this", "true"}, 0, false, 0},
        {"bad pattern", {"R", "", strInfo, S(12076), "(", "true"}, 0, false, 0},
        {"unknown item", {"R", "", strInfo, "?", "BC_this_1"}, 0, false, 0},
        {"bank >= 2", {"R", "", S(870), ">=", "2"}, 0, true, 0},
        {"level == 1", {"R", "", S(868), "==", "1"}, 0, false, 0},
        {"device row without device", {"R", "", strCount, ">", "0"}, 0, false, 1},
        {"short row", {"R"}, 0, false, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SRulesFixture f;
        f.device.m_nLoads = c.nDeviceLoads;
        f.device.m_bSensor = 1;
        f.load.SetBank(2);
        f.SetRows({c.row});
        EXPECT_EQ(f.rules.EvaluateFirst(&f.load), c.bHolds);
        EXPECT_EQ(f.owner.m_nAsked, c.nOwnerAsked);
    }
    SRulesFixture f; // "this" takes the owner's bar code
    f.load.m_strBarCode = "OWN";
    f.SetRows({{"R", "", strInfo, S(12076), "this"}});
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    EXPECT_FALSE(f.rules.EvaluateFirst(nullptr)); // no load: load rows fail

    // With no owner "this" stands for nothing and is compared as written.
    f.SetRows({{"R", "", strInfo, S(12076), "this"}});
    f.rules.SetOwner(nullptr);
    f.load.m_strBarCode = "this";
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    f.load.m_strBarCode = "";
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load));
}

TEST(CBranchLogic, APatternIsComparedWholeOnlyWhenItHoldsADoubleByteCharacter)
{
    // Half-width katakana are one byte in the model's code page: such a pattern is an
    // expression like any other, found anywhere in the bar code.
    const std::string strHalfWidth = "\xEF\xBD\xB1\xEF\xBD\xB2"; // two half-width katakana
    const std::string strWide = "\xE6\x9D\xA1\xE5\xBD\xA2";      // two double-byte characters
    struct
    {
        const char* pszCase;
        std::string strBarCode;
        std::string strPattern;
        bool bHolds;
    } const aCases[] = {
        {"half-width found inside", "A" + strHalfWidth + "01", strHalfWidth, true},
        {"half-width anchored", "A" + strHalfWidth + "01", "^" + strHalfWidth, false},
        {"half-width with an operator", strHalfWidth + "7", strHalfWidth + "[0-9]$", true},
        {"double-byte equal", strWide, strWide, true},
        {"double-byte inside", strWide + "01", strWide, false},
        {"empty match first", "A7", "[0-9]*", true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SRulesFixture f;
        f.load.m_strBarCode = c.strBarCode;
        f.SetRows({{"R", "", S(877), S(12076), c.strPattern, "true"}});
        EXPECT_EQ(f.rules.EvaluateFirst(&f.load), c.bHolds);
    }
}

TEST(CBranchLogic, StationRowsRangesAndApplying)
{
    SRulesFixture f;
    f.load.SetBranchCode("00100");
    const Row done = {"R", "", S(867), S(866), "3-5"};
    const Row notDone = {"R", "", S(867), S(865), "3-5"};
    f.SetRows({done});
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load));
    f.SetRows({notDone});
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    EXPECT_EQ(f.rules.GetRangeFrom(), 3);
    f.SetRows({{"R", "", S(867), S(865), ""}}); // an empty range keeps the stored one
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    EXPECT_EQ(f.rules.GetRangeTo(), 5);
    f.SetRows({{"R", "", S(867), S(865), "5-3"}});
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    EXPECT_EQ(f.rules.GetRangeFrom(), 0);
    EXPECT_EQ(f.rules.GetRangeTo(), 0);

    // Station 2 pending, station 4 not: the AND group's station rows; the owner is station 2.
    f.owner.m_nStation = 2;
    f.SetRows({{"R1", "", S(877), S(873), "this"}});
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
    f.SetRows({{"R1", "", S(877), S(873), "this", "true"}}); // a pattern: "this" is position 0
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load));
    f.SetRows({{"R1", "", S(877), S(873), "this"}, {"R2", "", S(877), S(12076), "x"}});
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load)); // the bar code differs
    std::vector<CDepalRule*>& first = f.rules.GetRules(1);
    EXPECT_TRUE(f.rules.MatchRules(first, 1, &f.load)); // but counts as holding when matching
    EXPECT_TRUE(f.rules.ApplyRules(first, 1, &f.load));
    EXPECT_EQ(f.load.GetBranchCode(), "00000");
    EXPECT_FALSE(f.rules.ApplyRules(first, 1, &f.load));
    EXPECT_FALSE(f.rules.ApplyRules(first, 1, nullptr));

    // The list handed in is the one matched and applied, under the OR bit and the in-use flag
    // of the kind named with it: station 2 of the second list, asked as kind 1.
    f.load.SetBranchCode("00100");
    f.SetRows({{"R1", "", S(877), S(873), "4"}});
    std::vector<CDepalRule*>& second = f.rules.GetRules(2);
    second.push_back(new CDepalRule);
    second.back()->m_nMode = 0;
    second.back()->AddRow({"R1", "", S(877), S(873), "2"});
    EXPECT_FALSE(f.rules.MatchRules(second, 2, &f.load)); // the second list is not in use
    EXPECT_TRUE(f.rules.MatchRules(second, 1, &f.load));
    EXPECT_FALSE(f.rules.MatchRules(first, 1, &f.load)); // its station 4 is not pending
    EXPECT_TRUE(f.rules.ApplyRules(second, 1, &f.load));
    EXPECT_EQ(f.load.GetBranchCode(), "00000");
}

TEST(CBranchLogic, CellSixNegatesOnlyInTheNegatableEvaluation)
{
    SRulesFixture f;
    f.SetRows({{"R", "", S(877), S(12076), "OTHER", "false", "false"}});
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load));
    EXPECT_TRUE(f.rules.EvaluateFirstNegatable(&f.load));
    f.SetRows({{"R", "", S(877), S(12076), "BC_this_1", "false", "false"}});
    EXPECT_FALSE(f.rules.EvaluateFirstNegatable(&f.load));
    f.SetRows({{"R", "", S(877), S(12076), "BC_this_1", "false", "true"}});
    EXPECT_TRUE(f.rules.EvaluateFirstNegatable(&f.load));
}

TEST(CBranchLogic, ChangedRowsAreCompiledAnew)
{
    SRulesFixture f;
    CDepalRule& group = f.SetRows({{"R", "", S(877), S(12076), "X"}});
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load));
    group.GetRowTexts(0)[4] = "BC_this_1";
    EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
}

namespace
{
// The body of a rule set of the given version, with one group in the first list.
std::vector<std::uint8_t> OldRuleSet(int nVersion, CDepalRule& group)
{
    CArchive out;
    out << static_cast<std::int32_t>(nVersion);
    out.WriteObjectList(std::vector<CDepalRule*>{&group});
    out.WriteObjectList(std::vector<CDepalRule*>{});
    out << std::int32_t{1} << std::int32_t{0} << std::int32_t{5};
    if (nVersion >= 3)
        out << std::int32_t{3} << std::int32_t{5};
    if (nVersion == 3)
        out.WriteObject(static_cast<CObject*>(nullptr));
    return out.GetBuffer();
}
} // namespace

TEST(CBranchLogic, OldRecordsReadInThePresentSense)
{
    CDepalRule group;
    group.AddRow({"R1", "DEV", S(824), ">", "3"});
    group.AddRow({"R2", "DEV", S(864), S(863), ""});
    group.AddRow({"R3", "DEV", S(875), S(872), ""});
    for (int nVersion : {1, 3})
    {
        SCOPED_TRACE(nVersion);
        CArchive in(OldRuleSet(nVersion, group));
        CBranchLogic rules;
        rules.Serialize(in);
        ASSERT_EQ(rules.GetRules(1).size(), 1u);
        CDepalRule& read = *rules.GetRules(1)[0];
        EXPECT_EQ(read.GetRowTexts(0)[3], nVersion == 1 ? "<=" : ">");
        EXPECT_EQ(read.GetRowTexts(1)[3], nVersion == 1 ? S(862) : S(863));
        EXPECT_EQ(read.GetRowTexts(2)[3], S(872));
        EXPECT_EQ(rules.GetRangeTo(), nVersion == 1 ? 0 : 5);
        EXPECT_TRUE(rules.IsFirstInUse());
    }
    // Written at the newest version and read back.
    CBranchLogic rules;
    rules.GetRules(1).push_back(new CDepalRule);
    rules.GetRules(1)[0]->AddRow({"R", "", S(877)});
    CArchive out;
    rules.Serialize(out);
    CArchive in(out.GetBuffer());
    CBranchLogic copy;
    copy.Serialize(in);
    ASSERT_EQ(copy.GetFirstRuleCount(), 1);
    EXPECT_EQ(copy.GetRules(1)[0]->GetRowTexts(0)[2], S(877));
    // A newer record is refused.
    CArchive newer;
    newer << std::int32_t{5};
    CArchive inNewer(newer.GetBuffer());
    EXPECT_THROW(CBranchLogic().Serialize(inNewer), CArchiveException);
}

// An owner's copy of the first switch follows the switch when it is set and when it is read.
TEST(CBranchLogic, AKeptCopyOfTheFirstSwitchFollowsIt)
{
    CBranchLogic rules;
    std::uint8_t nCopy = 7;
    rules.KeepFirstInUseCopy(&nCopy);
    EXPECT_EQ(nCopy, 0);
    rules.SetFirstInUse(true);
    EXPECT_EQ(nCopy, 1);
    CBranchLogic stored; // its first list not in use
    CArchive out;
    stored.Serialize(out);
    CArchive in(out.GetBuffer());
    rules.Serialize(in);
    EXPECT_EQ(nCopy, 0);
}

TEST(CDepalRule, AVersionOneGroupGetsItsPatternColumn)
{
    for (int bDefault : {0, 1})
    {
        CArchive out;
        out << std::int32_t{1};
        out << std::string("Set1_1") << std::int32_t{1} << std::int32_t{0};
        CStringArray row;
        row.m_aTexts = {"Rule1", "", "X"};
        out.WriteObjectList(std::vector<CStringArray*>{&row});
        out << static_cast<std::int32_t>(bDefault);
        CArchive in(out.GetBuffer());
        CDepalRule group;
        group.Serialize(in);
        EXPECT_EQ(group.m_strName, "Set1_1");
        ASSERT_EQ(group.GetRowCount(), 1);
        EXPECT_EQ(group.GetRowTexts(0), (Row{"Rule1", "", "X", bDefault ? "true" : "false"}));
    }
}

TEST(CDeliveryInfo, VersionThreeKeepsTwelveValuesVersionOneLeavesTheLaterTextsEmpty)
{
    CDeliveryInfo info;
    info.Set("t2", "t3", "home", "product", 1, 2, 3, "t1", "t4", "t5", "t6", "t7");
    CArchive out;
    out.WriteObject(&info);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CDeliveryInfo)));
    const CDeliveryInfo copy(*static_cast<CDeliveryInfo*>(pRead.get()));
    std::string a[9];
    int n[3] = {};
    copy.Get(a[2], a[3], a[0], a[8], n[0], n[1], n[2], a[1], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(
        (std::vector<std::string>(a, a + 9)),
        (std::vector<std::string>{"home", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "product"}));
    EXPECT_EQ(n[0] * 100 + n[1] * 10 + n[2], 123);

    CArchive old;
    old << std::int32_t{1} << std::string("home") << std::string("product") << std::int32_t{1}
        << std::int32_t{2} << std::int32_t{3} << std::string("t1") << std::string("t2")
        << std::string("t3");
    CArchive inOld(old.GetBuffer());
    CDeliveryInfo fromOld(info);
    fromOld.Serialize(inOld);
    EXPECT_EQ(fromOld.m_astrTexts[2], "t3");
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_TRUE(fromOld.m_astrTexts[i].empty());

    // The eleven-value forms leave text 7 out: setting keeps it, getting does not ask for it.
    info.Set("u2", "u3", "home2", "product2", 4, 5, 6, "u1", "u4", "u5", "u6");
    std::string b[9];
    info.Get(b[2], b[3], b[0], b[8], n[0], n[1], n[2], b[1], b[4], b[5], b[6]);
    EXPECT_EQ((std::vector<std::string>(b, b + 7)),
              (std::vector<std::string>{"home2", "u1", "u2", "u3", "u4", "u5", "u6"}));
    EXPECT_EQ(b[8], "product2");
    EXPECT_EQ(n[0] * 100 + n[1] * 10 + n[2], 456);
    EXPECT_EQ(info.m_astrTexts[6], "t7");
}

TEST(CBranchLogic, AListNotInUseNeverHoldsInEitherMode)
{
    // One group that holds, in both lists; each list switched off holds for no load, whether its
    // groups combine by AND or by OR.
    for (int nMode : {0, 5})
    {
        SCOPED_TRACE(nMode);
        SRulesFixture f;
        f.SetRows({{"R", "", "MINE"}});
        auto* pSecond = new CDepalRule;
        pSecond->AddRow({"R", "", "MINE"});
        f.rules.GetRules(2).push_back(pSecond);
        f.rules.SetModeFlags(nMode);
        f.rules.SetSecondInUse(true);
        EXPECT_TRUE(f.rules.EvaluateFirst(&f.load));
        EXPECT_TRUE(f.rules.EvaluateSecond(&f.load));
        f.rules.SetFirstInUse(false);
        f.rules.SetSecondInUse(false);
        for (CGLElement* pLoad :
             {static_cast<CGLElement*>(&f.load), static_cast<CGLElement*>(nullptr)})
        {
            EXPECT_FALSE(f.rules.EvaluateFirst(pLoad));
            EXPECT_FALSE(f.rules.EvaluateSecond(pLoad));
            EXPECT_FALSE(f.rules.EvaluateFirstNegatable(pLoad));
        }
        EXPECT_EQ(f.owner.m_nAsked, 2); // only while the lists were in use
    }
}

TEST(CBranchLogic, ReleasingALoadForgetsOnlyTheCurrentOne)
{
    SRulesFixture f;
    CBASEWork other;
    EXPECT_EQ(f.rules.ReleaseLoad(&other), nullptr);
    f.rules.EvaluateSecond(&f.load);
    EXPECT_EQ(f.rules.ReleaseLoad(&other), &f.load); // another load: nothing changes
    EXPECT_EQ(f.rules.GetCurrentLoad(), &f.load);
    EXPECT_EQ(f.rules.ReleaseLoad(&f.load), &f.load);
    EXPECT_EQ(f.rules.GetCurrentLoad(), nullptr);
    f.rules.EvaluateFirstNegatable(&other);
    f.rules.ClearLoad();
    EXPECT_EQ(f.rules.GetCurrentLoad(), nullptr);
}

TEST(CBranchLogic, ApplyingClearsOnlyPendingStationsAndThenNoLongerMatches)
{
    SRulesFixture f;
    f.load.SetBranchCode("0010");
    // Any group: of its two station rows only station 2 is pending; it is cleared, the other
    // left as it is, and the group counts as applied.
    CDepalRule& any =
        f.SetRows({{"R1", "", S(877), S(873), "2"}, {"R2", "", S(877), S(873), "3"}}, true);
    std::vector<CDepalRule*>& first = f.rules.GetRules(1);
    EXPECT_TRUE(f.rules.ApplyRules(first, 1, &f.load));
    EXPECT_EQ(f.load.GetBranchCode(), "0000");
    // A station outside the load's text is not pending and is not changed.
    f.load.SetBranchCode("001");
    any.GetRowTexts(1)[4] = "7";
    EXPECT_TRUE(f.rules.ApplyRules(first, 1, &f.load));
    EXPECT_EQ(f.load.GetBranchCode(), "000");
    // All group whose only station row is no longer pending: the second call fails at matching.
    f.load.SetBranchCode("0010");
    f.SetRows({{"R1", "", S(877), S(873), "2"}});
    EXPECT_TRUE(f.rules.ApplyRules(first, 1, &f.load));
    EXPECT_FALSE(f.rules.MatchRules(first, 1, &f.load));
    EXPECT_FALSE(f.rules.ApplyRules(first, 1, &f.load));
}

TEST(CBranchLogic, EveryRecordVersionEndsWhereItsFieldsEnd)
{
    // The word after the record is read as it was written: version 3 holds one element
    // reference after the range, versions 1 and 2 no range, version 4 no reference.
    CDepalRule group;
    group.AddRow({"R1", "", S(867), S(865), ""});
    for (int nVersion : {1, 2, 3, 4})
    {
        SCOPED_TRACE(nVersion);
        std::vector<std::uint8_t> bytes = OldRuleSet(nVersion, group);
        CArchive tail;
        tail << std::int32_t{0x5EED};
        const std::vector<std::uint8_t>& extra = tail.GetBuffer();
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        CArchive in(bytes);
        CBranchLogic rules;
        rules.Serialize(in);
        std::int32_t nNext = 0;
        in >> nNext;
        EXPECT_EQ(nNext, 0x5EED);
        EXPECT_EQ(rules.GetRangeFrom(), nVersion >= 3 ? 3 : 0);
        EXPECT_EQ(rules.GetRangeTo(), nVersion >= 3 ? 5 : 0);
        EXPECT_EQ(rules.GetCurrentLoad(), nullptr);
    }
}

TEST(CBranchLogic, TheStoredRangeOutlivesASaveAndReopen)
{
    // A range row sets the range; a copy saved then and reopened tests a row with no range of
    // its own over stations 3 to 5, as the unsaved rules do.
    SRulesFixture f;
    f.SetRows({{"R", "", S(867), S(865), "3-5"}});
    f.load.SetBranchCode("110000");
    EXPECT_FALSE(f.rules.EvaluateFirst(&f.load)); // stations 3 to 5 are done
    f.SetRows({{"R", "", S(867), S(865), ""}});
    CArchive out;
    f.rules.Serialize(out);
    CArchive in(out.GetBuffer());
    CBranchLogic copy;
    copy.Serialize(in);
    copy.SetOwner(&f.owner);
    EXPECT_EQ(copy.GetCurrentLoad(), nullptr); // the load under test is not kept
    for (CBranchLogic* pRules : {&f.rules, &copy})
    {
        EXPECT_FALSE(pRules->EvaluateFirst(&f.load)); // still 3-5, not the whole text
        f.load.SetBranchCode("110100");
        EXPECT_TRUE(pRules->EvaluateFirst(&f.load));
        f.load.SetBranchCode("110000");
    }
}
