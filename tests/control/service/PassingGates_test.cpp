#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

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

// A holder that reports itself as a conveyor, with the load at a set distance from its end.
class CTestHolder : public CGLElement
{
public:
    bool IsConveyor() override { return m_bConveyor; }
    float GetDistanceToEnd(CGLElement*) override { return m_fDistance; }
    float GetWorkMargin() override { return 0.1f; }
    bool m_bConveyor = true;
    float m_fDistance = 0.0f;
};

// Puts one group of rows into the first list of the rules and sets it in use; no rows make a
// group that always holds.
void SetRows(CBranchLogic& rules, const std::vector<Row>& rows)
{
    for (CDepalRule* p : rules.GetRules(1))
        delete p;
    rules.GetRules(1).clear();
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = 0; // AND
    for (const Row& row : rows)
        pGroup->AddRow(row);
    rules.GetRules(1).push_back(pGroup);
    rules.SetFirstInUse(true);
}

// A switch with three terminals that all end in one sink, active from its first step.
struct SSwitchFixture
{
    explicit SSwitchFixture(int nTerminals = 3)
    {
        for (int i = 0; i < nTerminals; ++i)
        {
            auto p = std::make_unique<CGLPassingTerminal>();
            p->m_pNextDevice = &sink;
            p->m_pParentDevice = &sw;
            p->SetPassCountLimit(2);
            sw.AddTerminal(p.get());
            terminals.push_back(std::move(p));
        }
        SetRows(sw.GetActivationRules(), {});
    }
    ~SSwitchFixture()
    {
        for (auto& p : terminals)
            p->m_pNextDevice = nullptr;
    }
    CGLPassingTerminal& T(int nNumber) { return *terminals[static_cast<std::size_t>(nNumber - 1)]; }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            sw.TransferStep(0.05f, 0, nullptr);
            for (auto& p : terminals)
                p->TransferStep(0.05f, 0, nullptr);
        }
    }
    // The numbers of the open terminals, as text.
    std::string Open()
    {
        std::string s;
        for (auto& p : terminals)
            if (p->IsOpen())
                s += std::to_string(p->GetTerminalNumber());
        return s;
    }
    void Pass(CGLPassingTerminal& t, int n)
    {
        for (int i = 0; i < n; ++i)
            t.AddBox(&load);
    }
    CGLPassingSwitch sw;
    CTestSink sink;
    CTestLoad load{"L"};
    std::vector<std::unique_ptr<CGLPassingTerminal>> terminals;
};

// The fields of a terminal record after the element base, of the given version.
void WriteTerminalRecord(CArchive& ar, int nVersion)
{
    CGLElement plain;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(4);
    ar << static_cast<std::uint32_t>(8) << static_cast<std::uint32_t>(0)
       << static_cast<std::uint32_t>(0);
    for (int i = 0; i < 3; ++i)
    {
        CBranchLogic rules;
        rules.Serialize(ar);
    }
    ar << static_cast<std::int32_t>(5) << static_cast<std::int32_t>(3)
       << static_cast<std::int32_t>(2) << static_cast<std::int32_t>(1);
    ar << 1.5f << 2.5f;
    CTimer running;
    running.SetLimit(1.5);
    running.Start();
    running.AddTime(0.5);
    for (int i = 0; i < nVersion + 1 && i < 4; ++i)
        running.Serialize(ar);
}
} // namespace

TEST(CGLPassingTerminal, TheRoomItOffersByModeOpeningAndWhereTheLoadStands)
{
    struct
    {
        const char* pszCase;
        int nMode;
        bool bOpen;
        float fDistance; // to the holder's end; the waiting point is 0.1 + 0.2
        bool bConveyor;
        float fNextRoom;
        float fRoom;
    } const aCases[] = {
        {"free, at the waiting point", 1, false, 0.3f, true, 5.0f, 5.0f},
        {"switched and closed, at the waiting point", 2, false, 0.3f, true, 5.0f, 0.0f},
        {"switched and closed, next one negative", 2, false, 0.3f, true, -1.0f, -1.0f},
        {"switched and open", 2, true, 0.3f, true, 5.0f, 5.0f},
        {"closed, past the waiting point", 2, false, 0.1f, true, 5.0f, 5.0f},
        {"closed, past it and no room ahead", 2, false, 0.1f, true, 0.0f, 0.0f},
        {"free, still on its way", 1, false, 1.0f, true, 5.0f, 0.0f},
        {"on its way, next one negative", 1, false, 1.0f, true, -1.0f, -1.0f},
        {"closed, held by no conveyor", 2, false, 9.0f, false, 5.0f, 0.0f},
        {"other mode", 3, true, 0.3f, true, 5.0f, 0.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLPassingTerminal t;
        CTestSink sink("SINK", c.fNextRoom);
        CTestHolder holder;
        holder.m_bConveyor = c.bConveyor;
        holder.m_fDistance = c.fDistance;
        CTestLoad load("L"); // 0.4 long
        load.m_pParentDevice = &holder;
        t.m_pNextDevice = &sink;
        t.SetPassMode(c.nMode);
        if (c.bOpen)
            t.OpenTerminal(0.0f);
        SetRows(t.GetSwitchedPassRules(), {{"R", "", "NOTHING"}}); // ignored when closed
        t.GetSwitchedPassRules().SetFirstInUse(false);
        EXPECT_FLOAT_EQ(t.GetFreeRoom(&holder, &load), c.fRoom);
        t.m_pNextDevice = nullptr;
    }
    // Free rules in use decide for a free terminal; no next element, load or holder: no room.
    CGLPassingTerminal t;
    CTestSink sink;
    CTestHolder holder;
    holder.m_fDistance = 0.3f;
    CTestLoad load("L");
    EXPECT_EQ(t.GetFreeRoom(&holder, &load), 0.0f);
    t.m_pNextDevice = &sink;
    EXPECT_EQ(t.GetFreeRoom(&holder, &load), 0.0f); // no holder
    load.m_pParentDevice = &holder;
    EXPECT_EQ(t.GetFreeRoom(&holder, nullptr), 0.0f);
    SetRows(t.GetFreePassRules(), {{"R", "", S(858), S(854)}});
    t.SetPassCountLimit(1);
    EXPECT_EQ(t.GetFreeRoom(&holder, &load), 0.0f);
    t.SetPassCountLimit(0);
    EXPECT_EQ(t.GetFreeRoom(&holder, &load), 100.0f);
    t.m_pNextDevice = nullptr;
}

TEST(CGLPassingTerminal, PassingCountsEveryAttemptRestartsTheIdleTimerAndTellsTheSwitch)
{
    SSwitchFixture f(1);
    CGLPassingTerminal& t = f.T(1);
    f.sw.SetSwitchInterval(3.0f);
    t.SetIdleTimeLimit(4.0f);
    CGLElement before;
    f.load.m_pParentDevice = &before;
    f.sink.m_bAccept = false;
    t.OpenTerminal(0.0f);
    t.TransferStep(0.5f, 0, nullptr);
    ASSERT_DOUBLE_EQ(t.GetIdleTimer().GetElapsed(), 0.5);
    EXPECT_EQ(t.AddBox(&f.load), 0);
    EXPECT_EQ(f.load.m_pParentDevice, &before);
    EXPECT_EQ(t.GetPassCount(), 1);
    EXPECT_TRUE(t.GetIdleTimer().IsRunning());
    EXPECT_DOUBLE_EQ(t.GetIdleTimer().GetElapsed(), 0.0); // restarted from 0
    EXPECT_DOUBLE_EQ(t.GetIdleTimer().GetLimit(), 4.0);
    EXPECT_FALSE(f.sw.GetSwitchTimer().IsRunning()); // refused: the switch is not told
    f.sink.m_bAccept = true;
    EXPECT_EQ(t.AddBox(&f.load), 1);
    EXPECT_EQ(f.load.m_pParentDevice, &f.sink);
    EXPECT_EQ(t.GetPassCount(), 2);
    EXPECT_TRUE(f.sw.GetSwitchTimer().IsRunning());
    EXPECT_DOUBLE_EQ(f.sw.GetSwitchTimer().GetLimit(), 3.0);
    // A load standing at the gate stops the idle timer; no next element refuses.
    CTestHolder holder;
    holder.m_fDistance = 0.3f;
    f.load.m_pParentDevice = &holder;
    t.GetFreeRoom(&holder, &f.load);
    EXPECT_FALSE(t.GetIdleTimer().IsRunning());
    t.m_pNextDevice = nullptr;
    EXPECT_EQ(t.AddBox(&f.load), 0);
    EXPECT_EQ(f.load.m_pParentDevice, &holder);
    EXPECT_EQ(t.GetPassCount(), 2);
    EXPECT_EQ(t.AddBox(nullptr), 0);
}

TEST(CGLPassingTerminal, OpeningAfterADelayTimersAndTheirRows)
{
    CGLPassingTerminal t;
    t.SetPassMode(CGLPassingTerminal::MODE_SWITCHED);
    t.OpenTerminal(0.0f);
    EXPECT_TRUE(t.IsPassCountReached()); // limit 0 is reached at the opening
    EXPECT_TRUE(t.IsSwitchTimeOver());   // so are the timers of limit 0
    t.CloseTerminal();
    t.SetPassCountLimit(3);
    t.SetSwitchTimeLimit(0.5f);
    CTestSink sink;
    CTestLoad load("L");
    t.m_pNextDevice = &sink;
    t.AddBox(&load);
    t.OpenTerminal(1.5f);
    EXPECT_EQ(t.GetPassCount(), 0); // reset at the call
    t.AddBox(&load);
    int nSteps = 0;
    while (!t.IsOpen() && nSteps < 100)
    {
        t.TransferStep(0.05f, 0, nullptr);
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 31);          // 30 steps of 0.05 s fill the delay; the next one opens
    EXPECT_EQ(t.GetPassCount(), 0); // and reset at the opening
    EXPECT_FALSE(t.GetDelayTimer().IsRunning());

    struct
    {
        Row row;
        bool bHolds;
    } const aRows[] = {
        {{"R", "", S(857), S(11751)}, false},  {{"R", "", S(857), S(855)}, true},
        {{"R", "", S(858), S(853)}, true},     {{"R", "", S(858), S(854)}, false},
        {{"R", "", S(856), S(11751)}, true},   {{"R", "", S(858), "?"}, false},
        {{"R", "DEV", S(858), S(853)}, false}, {{"R", "", S(12499), S(852)}, false},
    };
    for (const auto& c : aRows)
    {
        SCOPED_TRACE(c.row[2] + c.row[3]);
        EXPECT_EQ(t.MatchesLoadRule(nullptr, c.row, 0), c.bHolds);
    }
    t.TransferStep(0.5f, 0, nullptr);
    EXPECT_TRUE(t.MatchesLoadRule(nullptr, {"R", "", S(857), S(11751)}, 0));
    std::vector<std::string> texts;
    EXPECT_EQ(t.GetLoadRuleTexts(0, texts), 1);
    EXPECT_EQ(texts, (Row{"", "", S(858), S(854), "", "false", ""}));
    t.GetLoadRuleTexts(1, texts);
    EXPECT_EQ(texts, Row(7));
    // The limit timer runs only under option 8; power off stops every timer.
    t.SetFreeRuleOptions(8);
    t.SetPowerValue(0);
    EXPECT_EQ(t.TransferStep(0.5f, 0, nullptr), 0);
    EXPECT_NEAR(t.GetSwitchTimeTimer().GetElapsed(), 0.55, 1e-6); // opened in a step of 0.05 s
    t.ResetForRun();
    EXPECT_EQ(t.GetPassMode(), CGLPassingTerminal::MODE_FREE);
    EXPECT_EQ(t.IsOpen(), 0);
    EXPECT_FALSE(t.GetSwitchTimeTimer().IsRunning());
    t.m_pNextDevice = nullptr;
}

TEST(CGLPassingTerminal, RecordsOfEveryVersion)
{
    CGLPassingTerminal t;
    t.SetTerminalNumber(3);
    t.SetPassCountLimit(2);
    t.SetIdleTimeLimit(1.25f);
    SetRows(t.GetFreePassRules(), {{"R", "", S(858), S(854)}});
    t.OpenTerminal(2.0f);
    CArchive out;
    t.Serialize(out);
    CGLPassingTerminal copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetTerminalNumber(), 3);
    EXPECT_EQ(copy.GetPassCountLimit(), 2);
    EXPECT_FLOAT_EQ(copy.GetIdleTimeLimit(), 1.25f);
    EXPECT_TRUE(copy.GetFreePassRules().IsFirstInUse());
    EXPECT_TRUE(copy.GetDelayTimer().IsRunning());
    EXPECT_DOUBLE_EQ(copy.GetDelayTimer().GetLimit(), 2.0);

    for (int nVersion : {1, 2, 3, 4})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        WriteTerminalRecord(ar, nVersion);
        CGLPassingTerminal old;
        CArchive read(ar.GetBuffer());
        if (nVersion == 4)
        {
            EXPECT_THROW(old.Serialize(read), CArchiveException);
            continue;
        }
        old.Serialize(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(old.GetTerminalNumber(), 4);
        EXPECT_EQ(old.GetFreeRuleOptions(), 8u);
        EXPECT_EQ(old.GetPassCountLimit(), 5);
        EXPECT_EQ(old.GetPassCount(), 3);
        EXPECT_EQ(old.GetPassMode(), 2);
        EXPECT_EQ(old.IsOpen(), 1);
        EXPECT_FLOAT_EQ(old.GetSwitchTimeLimit(), 1.5f);
        EXPECT_DOUBLE_EQ(old.GetIdleTimer().GetElapsed(), 0.5);
        EXPECT_EQ(old.GetDelayTimer().IsRunning(), nVersion >= 2 ? 1 : 0);
        EXPECT_EQ(old.GetLimitTimer().IsRunning(), nVersion >= 3 ? 1 : 0);
    }
    CArchive damaged;
    CGLElement plain;
    plain.Serialize(damaged);
    damaged << static_cast<std::int32_t>(3) << static_cast<std::int32_t>(1);
    CGLPassingTerminal cut;
    CArchive readCut(damaged.GetBuffer());
    EXPECT_THROW(cut.Serialize(readCut), CArchiveException);
}

TEST(CGLPassingTerminal, ASaveDuringADelayedOpeningOpensOnTime)
{
    // Opened with a delay of 1.5 s and saved 0.5 s later: the reopened terminal, still closed,
    // opens in the first step after 1.5 s, counts its passes from 0 and runs its idle timer of
    // 1 s from the opening.
    CGLPassingTerminal t;
    t.SetPassMode(CGLPassingTerminal::MODE_SWITCHED);
    t.SetPassCountLimit(2);
    t.SetIdleTimeLimit(1.0f);
    t.SetSwitchTimeLimit(2.0f);
    CTestSink sink;
    CTestLoad load("L");
    t.m_pNextDevice = &sink;
    t.AddBox(&load);
    t.OpenTerminal(1.5f);
    for (int i = 0; i < 10; ++i)
        t.TransferStep(0.05f, 0, nullptr);
    // Written without its next device: the record would carry a copy of the sink that nothing
    // owns once read.
    t.m_pNextDevice = nullptr;
    CArchive out;
    t.Serialize(out);
    CGLPassingTerminal copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    copy.m_pNextDevice = &sink;
    EXPECT_EQ(copy.GetPassMode(), CGLPassingTerminal::MODE_SWITCHED);
    CTestHolder holder;
    holder.m_fDistance = 0.3f; // at its waiting point
    load.m_pParentDevice = &holder;
    EXPECT_EQ(copy.GetFreeRoom(&holder, &load), 0.0f); // closed until the delay is over
    int nSteps = 0;
    while (!copy.IsOpen() && nSteps < 100)
    {
        copy.TransferStep(0.05f, 0, nullptr);
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 21); // 1 s more fills the delay; the next step opens
    EXPECT_EQ(copy.GetPassCount(), 0);
    EXPECT_FALSE(copy.IsPassCountReached());
    for (int i = 0; i < 18; ++i)
        copy.TransferStep(0.05f, 0, nullptr);
    EXPECT_FALSE(copy.IsIdleTimeOver()); // 0.95 s since the opening
    copy.TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(copy.IsIdleTimeOver());
    EXPECT_FALSE(copy.IsSwitchTimeOver());
    // Open now; a load standing at the gate stops the idle timer.
    EXPECT_EQ(copy.GetFreeRoom(&holder, &load), 100.0f);
    EXPECT_FALSE(copy.GetIdleTimer().IsRunning());
    copy.AddBox(&load);
    copy.AddBox(&load);
    EXPECT_TRUE(copy.IsPassCountReached());
    copy.m_pNextDevice = nullptr;
}

TEST(CGLPassingSwitch, NewTerminalsFillTheLowestFreeNumber)
{
    SSwitchFixture f;
    EXPECT_EQ(f.T(1).GetTerminalNumber(), 1);
    EXPECT_EQ(f.T(3).GetTerminalNumber(), 3);
    f.sw.OnElementDeleted(&f.T(2));
    CGLPassingTerminal extra;
    EXPECT_EQ(f.sw.AddTerminal(&extra), 1);
    EXPECT_EQ(extra.GetTerminalNumber(), 2);
    ASSERT_EQ(f.sw.GetTerminalCount(), 3);
    EXPECT_EQ(f.sw.GetTerminal(1), &extra);
    EXPECT_EQ(f.sw.GetTerminal(2), &f.T(3));
    CGLPassingTerminal last;
    f.sw.AddTerminal(&last);
    EXPECT_EQ(last.GetTerminalNumber(), 4);
    EXPECT_EQ(f.sw.GetTerminal(5), nullptr);
}

TEST(CGLPassingSwitch, TakesTurnsByPassCountAndWaitsForTheInterval)
{
    SSwitchFixture f;
    SetRows(f.sw.GetSwitchingRules(), {{"R", "", S(858), S(854)}});
    f.Step();
    EXPECT_EQ(f.sw.IsActive(), 1);
    EXPECT_EQ(f.T(2).GetPassMode(), CGLPassingTerminal::MODE_SWITCHED);
    std::string strTurns = f.Open();
    for (int i = 0; i < 3; ++i)
    {
        f.Pass(*f.sw.GetCurrentTerminal(), 2);
        f.Step();
        strTurns += "," + f.Open();
    }
    EXPECT_EQ(strTurns, "1,2,3,1");
    EXPECT_EQ(f.sw.GetCurrentNumber(), 1);

    // With an interval of 3 s and the last pass 1 s before the move, the next opens 2 s later.
    f.sw.SetSwitchInterval(3.0f);
    f.T(1).SetPassCountLimit(3);
    f.Pass(f.T(1), 2);
    f.Step(19);
    f.T(1).SetPassCountLimit(2);
    f.Step();
    EXPECT_EQ(f.Open(), "");
    EXPECT_NEAR(f.T(2).GetDelayTimer().GetLimit(), 2.0, 1e-4);
    f.Step(39);
    EXPECT_EQ(f.Open(), "");
    f.Step();
    EXPECT_EQ(f.Open(), "2");

    // Inactive again: every terminal is free and closed.
    f.sw.GetActivationRules().SetFirstInUse(false);
    f.Step();
    EXPECT_EQ(f.sw.IsActive(), 0);
    EXPECT_EQ(f.Open(), "");
    EXPECT_EQ(f.T(2).GetPassMode(), CGLPassingTerminal::MODE_FREE);
    EXPECT_EQ(f.sw.GetCurrentNumber(), 0);
}

TEST(CGLPassingSwitch, SkipsTerminalsTheRulesHoldForAndFollowsDeletions)
{
    SSwitchFixture f;
    SetRows(f.sw.GetSwitchingRules(), {}); // holds for every terminal
    f.Step();
    EXPECT_EQ(f.sw.GetCurrentNumber(), 0);
    EXPECT_EQ(f.sw.GetCurrentTerminal(), &f.T(3));
    EXPECT_EQ(f.Open(), "");
    f.sw.GetSwitchingRules().SetFirstInUse(false);
    f.Step();
    EXPECT_EQ(f.Open(), "1");

    // The current terminal deleted: the next higher one becomes current and opens.
    f.Pass(f.T(1), 2);
    SetRows(f.sw.GetSwitchingRules(), {{"R", "", S(858), S(854)}});
    f.Step();
    EXPECT_EQ(f.Open(), "2");
    f.sw.OnElementDeleted(&f.T(2));
    EXPECT_EQ(f.sw.GetCurrentTerminal(), nullptr);
    EXPECT_FALSE(f.sw.MatchesLoadRule(nullptr, {"R", "", S(858), S(853)}, 0)); // nobody to ask
    f.T(2).CloseTerminal();
    f.Step();
    EXPECT_EQ(f.sw.GetCurrentTerminal(), &f.T(3));
    EXPECT_EQ(f.Open(), "3");
    // None higher: the head becomes current without opening.
    f.sw.OnElementDeleted(&f.T(3));
    f.T(3).CloseTerminal();
    f.Step();
    EXPECT_EQ(f.sw.GetCurrentTerminal(), &f.T(1));
    EXPECT_EQ(f.Open(), "");

    // The switch's own rows ask the current terminal, the switch condition included.
    SetRows(f.T(1).GetSwitchConditionRules(), {});
    EXPECT_TRUE(f.sw.MatchesLoadRule(nullptr, {"R", "", S(12499), S(852)}, 0));
    EXPECT_FALSE(f.sw.MatchesLoadRule(nullptr, {"R", "", S(12499), S(851)}, 0));
    EXPECT_FALSE(f.sw.MatchesLoadRule(nullptr, {"R", "", S(12499), S(854)}, 0));
    std::vector<std::string> texts;
    f.sw.GetLoadRuleTexts(0, texts);
    EXPECT_EQ(texts, Row(7)); // both template keys 0: empty

    // Activation rules not in use: never active, terminals free.
    SSwitchFixture idle;
    idle.sw.GetActivationRules().SetFirstInUse(false);
    idle.Step(5);
    EXPECT_EQ(idle.sw.IsActive(), 0);
    EXPECT_EQ(idle.T(1).GetPassMode(), CGLPassingTerminal::MODE_FREE);
    EXPECT_EQ(idle.Open(), "");
}

TEST(CGLPassingSwitch, RecordsOfEveryVersion)
{
    SSwitchFixture f(2);
    f.sw.SetSwitchInterval(1.5f);
    f.Step();
    f.Pass(f.T(1), 2);
    SetRows(f.sw.GetSwitchingRules(), {{"R", "", S(858), S(854)}});
    f.Step();
    ASSERT_EQ(f.sw.GetCurrentTerminal(), &f.T(2));
    for (auto& p : f.terminals) // only the switch and its terminals go into the record
    {
        p->m_pParentDevice = nullptr;
        p->m_pNextDevice = nullptr;
    }
    CArchive out;
    f.sw.Serialize(out);
    CGLPassingSwitch copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.IsActive(), 1);
    EXPECT_EQ(copy.GetCurrentNumber(), 2);
    EXPECT_FLOAT_EQ(copy.GetSwitchInterval(), 1.5f);
    ASSERT_EQ(copy.GetTerminalCount(), 2);
    EXPECT_EQ(copy.GetCurrentTerminal(), copy.GetTerminal(1));
    EXPECT_TRUE(copy.GetSwitchingRules().IsFirstInUse());
    std::unique_ptr<CGLElement> pFirst(copy.GetTerminal(0)), pSecond(copy.GetTerminal(1));

    for (int nVersion : {1, 2, 3, 4, 5})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::uint32_t>(1)
           << static_cast<std::uint32_t>(2);
        for (int i = 0; i < 2; ++i)
        {
            CBranchLogic rules;
            rules.Serialize(ar);
        }
        ar << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(3);
        if (nVersion >= 2)
            ar << 2.5f;
        CTimer timer;
        timer.Start();
        if (nVersion >= 3)
            timer.Serialize(ar);
        if (nVersion >= 4)
            ar.WriteObject(nullptr);
        CGLPassingSwitch old;
        CArchive read(ar.GetBuffer());
        if (nVersion == 5)
        {
            EXPECT_THROW(old.Serialize(read), CArchiveException);
            continue;
        }
        old.Serialize(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(old.IsActive(), 1);
        EXPECT_EQ(old.GetCurrentNumber(), 3);
        EXPECT_FLOAT_EQ(old.GetSwitchInterval(), nVersion >= 2 ? 2.5f : 0.0f);
        EXPECT_EQ(old.GetSwitchTimer().IsRunning(), nVersion >= 3 ? 1 : 0);
        EXPECT_EQ(old.GetCurrentTerminal(), nullptr);
    }
}

// A terminal alone between two conveyors: a load on the feeding conveyor goes through while the
// gate lets it, and otherwise waits with its front edge the load gap short of the conveyor's end,
// until the gate opens.
TEST(CGLPassingTerminal, BetweenTwoConveyorsALoadWaitsAtItsWaitingPointUntilTheGateLetsIt)
{
    struct
    {
        const char* pszCase;
        int nMode;
        bool bFreeRuleHolds; // the free rules in use, with a pass-count row that holds or not
        bool bFreeRules;
        bool bPasses;
        float fStartX = 0.0f;
    } const aCases[] = {
        {"free, no rules", CGLPassingTerminal::MODE_FREE, false, false, true},
        {"free, its rule holds", CGLPassingTerminal::MODE_FREE, true, true, true},
        {"free, its rule fails", CGLPassingTerminal::MODE_FREE, false, true, false},
        {"switched and closed, no rules", CGLPassingTerminal::MODE_SWITCHED, false, false, false},
        // 0.15 to the end, less than the gap and half the load: on its way through, untested.
        {"switched and closed, past its waiting point", CGLPassingTerminal::MODE_SWITCHED, false,
         false, true, 1.85f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CConveyerModel model(0.05);
        CGLConveyer* pFeed = model.AddConveyer("FEED");
        auto* pGate = model.Add(new CGLPassingTerminal);
        pGate->m_strName = "GATE";
        CGLConveyer* pOut = model.AddConveyer("OUT", 4.0f);
        CConveyerModel::Link(pFeed, pGate);
        CConveyerModel::Link(pGate, pOut);
        if (c.bFreeRules)
        {
            // "Passed" holds once the pass count reaches its limit: at once for a limit of 0.
            SetRows(pGate->GetFreePassRules(), {{"R", "", S(858), S(854)}});
            pGate->SetPassCountLimit(c.bFreeRuleHolds ? 0 : 1);
        }
        CTestLoad* pLoad = model.AddLoad("L");
        ASSERT_TRUE(pFeed->AddBox(pLoad));
        pLoad->SetLocalX(c.fStartX);
        model.Start();
        pGate->SetPassMode(c.nMode); // after the run's reset, which frees the gate
        model.Step(100);
        ASSERT_EQ(pOut->GetWorkCount(), c.bPasses ? 1 : 0);
        if (c.bPasses)
        {
            EXPECT_EQ(pLoad->m_pParentDevice, pOut);
            EXPECT_EQ(pGate->GetPassCount(), 1);
            continue;
        }
        // Front edge at 2 - 0.03: the load stands at its waiting point, not past it.
        EXPECT_NEAR(pLoad->GetLocalX(), 2.0f - 0.03f - 0.2f, 1e-4f);
        EXPECT_EQ(pGate->GetPassCount(), 0);
        if (c.nMode == CGLPassingTerminal::MODE_SWITCHED)
            pGate->OpenTerminal(0.0f);
        else
            pGate->SetPassCountLimit(0);
        model.Step(20);
        EXPECT_EQ(pOut->GetWorkCount(), 1);
        EXPECT_EQ(pGate->GetPassCount(), 1);
    }
}
