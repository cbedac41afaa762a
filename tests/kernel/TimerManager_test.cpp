/*
 * Exercises timers alone and under a manager that keeps a list of them per element, hands out ids,
 * advances them by time steps and tells the element when one expires. A probe element stores those
 * notifications, so a test can set up a timer, step the manager and then compare calls and elapsed
 * time. Expiry and firing are separate matters: a timer stays expired while it runs past its
 * limit, but a fired flag keeps it from being reported twice. The last tests write timers to an
 * archive and read them back, which works only in the order of writing.
 */
#include "elements/GLElement.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// An element that records what its expired manager timers tell it.
class CTimerProbe : public CGLElement
{
public:
    // Receives the id of the expired timer and the time it gained in that step, and keeps both for
    // later checks.
    void OnTimerExpired(int nTimerID, double dGained) override
    {
        m_aCalls.push_back({nTimerID, dGained});
    }
    struct Call
    {
        int nTimerID;
        double dGained;
    };
    std::vector<Call> m_aCalls;
};

CTimer* FindTimer(CTimerManager& mgr, CGLElement* pElement, int nID)
{
    // The 0 asks for a plain lookup, which yields null for an element without an entry. Passing 1
    // creates an empty list instead, and that would disturb tests that check for its absence.
    CObList* pList = mgr.FindTimerList(pElement, 0);
    if (!pList)
        return nullptr;
    // The cast is unchecked and relies on the manager's lists holding nothing but CTimer objects.
    for (CObject* p : pList->m_aObjects)
        if (static_cast<CTimer*>(p)->GetTimerID() == nID)
            return static_cast<CTimer*>(p);
    return nullptr;
}
} // namespace

TEST(CTimer, LimitAndFireRules)
{
    CTimer timer(1.0);
    EXPECT_EQ(timer.IsExpired(), 0); // not running
    timer.Start();
    timer.AddTime(1.0);
    // The limit is inclusive: 1.0 elapsed against a limit of 1.0 is expired, with an overrun of 0.
    EXPECT_EQ(timer.IsExpired(), 1);
    EXPECT_DOUBLE_EQ(timer.GetOverrun(), 0.0);
    EXPECT_TRUE(timer.CheckFire());
    EXPECT_FALSE(timer.CheckFire()); // reported once
    timer.Start();                   // Start keeps the fired flag
    timer.AddTime(2.0);
    EXPECT_FALSE(timer.CheckFire());
    // Start put the elapsed time back to 0, so the overrun is 2.0 - 1.0 = 1.0; had the first
    // second been kept, it would be 2.0.
    EXPECT_DOUBLE_EQ(timer.GetOverrun(), 1.0);
    // Unlike Start, Rearm clears the fired flag, so the next time the limit is passed it is
    // reported again.
    timer.Rearm();
    EXPECT_EQ(timer.IsRunning(), 1);
    timer.AddTime(1.5);
    EXPECT_TRUE(timer.CheckFire());

    CTimer noLimit;
    noLimit.SetNoLimit();
    noLimit.Start();
    noLimit.AddTime(1.0e8);
    EXPECT_EQ(noLimit.IsExpired(), 0);
    EXPECT_FALSE(noLimit.CheckFire());

    CTimer stopped(1.0);
    // AddTime answers the time actually gained, which is 0 here although 5.0 was offered.
    EXPECT_DOUBLE_EQ(stopped.AddTime(5.0), 0.0); // a stopped timer does not move
}

TEST(CTimerManager, LowestFreeIdIsGivenAgain)
{
    CTimerManager mgr;
    CGLElement a, b;
    EXPECT_EQ(mgr.AddTimer(&a, 0), 1);
    EXPECT_EQ(mgr.AddTimer(&a, 0), 2);
    EXPECT_EQ(mgr.AddTimer(&a, 0), 3);
    EXPECT_EQ(mgr.AddTimer(&b, 0), 1); // ids are per element
    // Freeing 2 leaves 1 and 3 in use. The next timer fills the gap, and the one after it gets 4,
    // so an id kept after removal may later name a different timer.
    mgr.RemoveTimer(&a, 2);
    EXPECT_EQ(mgr.AddTimer(&a, 0), 2);
    EXPECT_EQ(mgr.AddTimer(&a, 0), 4);

    // Removing the last timer removes the element's entry.
    mgr.RemoveTimer(&b, -1);
    EXPECT_EQ(mgr.FindTimerList(&b, 0), nullptr);
    EXPECT_EQ(mgr.GetElementCount(), 1u);
}

TEST(CTimerManager, IdsStopAtTheBound)
{
    CTimerManager mgr;
    CGLElement a;
    // Ids run from 1 up to and including MAX_TIMER_ID, which leaves 0 free to mean that no timer
    // was added.
    for (int i = 1; i <= CTimerManager::MAX_TIMER_ID; ++i)
        ASSERT_EQ(mgr.AddTimer(&a, 0), i);
    EXPECT_EQ(mgr.AddTimer(&a, 0), 0); // refused: no timer is made
    EXPECT_EQ(mgr.FindTimerList(&a, 0)->m_aObjects.size(),
              static_cast<std::size_t>(CTimerManager::MAX_TIMER_ID));
}

TEST(CTimerManager, CyclicTimerFiresInFourthSubStepAndRestartsAtZero)
{
    CTimerManager mgr;
    CTimerProbe el;
    const int nID = mgr.AddTimer(&el, CTimer::FLAG_CYCLIC);
    mgr.SetTimerLimit(&el, nID, 1.0);
    mgr.StartTimer(&el, nID, 0.0, 0);
    // Three steps reach 0.9, still under the limit of 1.0; the fourth reaches 1.2 and fires.
    for (int i = 0; i < 3; ++i)
        mgr.Step(0.3);
    EXPECT_TRUE(el.m_aCalls.empty());
    mgr.Step(0.3);
    ASSERT_EQ(el.m_aCalls.size(), 1u);
    EXPECT_EQ(el.m_aCalls[0].nTimerID, nID);
    // The value passed on is the whole step of 0.3, not the 0.2 by which the limit was exceeded.
    // That 0.2 is not carried into the next cycle either, so the period depends on the step size:
    // here 1.2 instead of 1.0.
    EXPECT_NEAR(el.m_aCalls[0].dGained, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(FindTimer(mgr, &el, nID)->GetElapsed(), 0.0); // excess dropped
    EXPECT_EQ(mgr.IsTimerExpired(&el, nID), 0);
}

TEST(CTimerManager, OneShotTimerFiresOnceAndKeepsCounting)
{
    CTimerManager mgr;
    CTimerProbe el;
    const int nID = mgr.AddTimer(&el, 0);
    mgr.SetTimerLimit(&el, nID, 1.0);
    mgr.StartTimer(&el, nID, 0.0, 0);
    // The limit is passed in the fourth step, but the timer goes on counting to 6 * 0.3 = 1.8. The
    // two later steps report nothing because the fired flag is set.
    for (int i = 0; i < 6; ++i)
        mgr.Step(0.3);
    EXPECT_EQ(el.m_aCalls.size(), 1u);
    EXPECT_NEAR(FindTimer(mgr, &el, nID)->GetElapsed(), 1.8, 1e-12);
    EXPECT_EQ(mgr.IsTimerExpired(&el, nID), 1);
    // Progress is elapsed time divided by the limit and is not capped at 1: 1.8 / 1.0 = 1.8.
    EXPECT_NEAR(mgr.GetTimerProgress(&el, nID), 1.8, 1e-12);

    // Reset clears the fired flag: the timer fires again after a new start.
    mgr.ResetTimer(&el, nID);
    mgr.StartTimer(&el, nID, 0.0, 0);
    mgr.Step(1.0);
    EXPECT_EQ(el.m_aCalls.size(), 2u);
}

TEST(CTimerManager, PowerFlagsHoldTimers)
{
    struct
    {
        int nFlags;
        int bOwnPower;
        int nParent; // 0 none, 1 powered, 2 unpowered
        bool bCounts;
    } const aCases[] = {
        {CTimer::FLAG_OWNER_POWER, 0, 0, false},
        {CTimer::FLAG_OWNER_POWER, 1, 0, true},
        {CTimer::FLAG_PARENT_POWER, 1, 2, false},
        {CTimer::FLAG_PARENT_POWER, 0, 1, true}, // own power does not matter for flag 4
        {CTimer::FLAG_PARENT_POWER, 1, 0, true}, // no parent holds nothing back
        {CTimer::FLAG_SUSPENDED, 1, 0, false},
        {0, 0, 2, true},
    };
    for (const auto& c : aCases)
    {
        // Packs the case into one number for the failure text: flags in the hundreds, own power in
        // the tens, parent in the last digit.
        SCOPED_TRACE(c.nFlags * 100 + c.bOwnPower * 10 + c.nParent);
        CTimerManager mgr;
        CTimerProbe el, parent;
        el.m_bPower = c.bOwnPower;
        parent.m_bPower = c.nParent == 1 ? 1 : 0;
        el.m_pParentDevice = c.nParent ? &parent : nullptr;
        const int nID = mgr.AddTimer(&el, c.nFlags);
        mgr.SetTimerLimit(&el, nID, 0.5);
        mgr.StartTimer(&el, nID, 0.0, 0);
        mgr.Step(1.0);
        EXPECT_EQ(FindTimer(mgr, &el, nID)->GetElapsed(), c.bCounts ? 1.0 : 0.0);
        EXPECT_EQ(el.m_aCalls.size(), c.bCounts ? 1u : 0u);
        // The parent is declared after el and so is destroyed first; clearing the pointer keeps el
        // from holding a dangling one during its own destruction.
        el.m_pParentDevice = nullptr;
    }
}

TEST(CTimerManager, StartAndStopKeepOrClearElapsed)
{
    CTimerManager mgr;
    CGLElement el;
    const int nID = mgr.AddTimer(&el, 0);
    mgr.SetTimerLimit(&el, nID, 1.0);
    mgr.StartTimer(&el, nID, 0.0, 0);
    mgr.Step(3.0);
    // With 0 as the last argument the given time replaces the elapsed 3.0. With 1, as used further
    // down, it is added: 0.25 + 2.75 + 0.25 = 3.25.
    mgr.StartTimer(&el, nID, 0.25, 0);
    EXPECT_DOUBLE_EQ(FindTimer(mgr, &el, nID)->GetElapsed(), 0.25);
    mgr.Step(2.75);
    mgr.StartTimer(&el, nID, 0.25, 1);
    EXPECT_DOUBLE_EQ(FindTimer(mgr, &el, nID)->GetElapsed(), 3.25);

    // The last argument of StopTimer decides about the elapsed time: 1 keeps it, 0 clears it. Both
    // leave the timer stopped.
    mgr.StopTimer(&el, nID, 1);
    EXPECT_DOUBLE_EQ(FindTimer(mgr, &el, nID)->GetElapsed(), 3.25);
    EXPECT_EQ(FindTimer(mgr, &el, nID)->IsRunning(), 0);
    mgr.StopTimer(&el, nID, 0);
    EXPECT_DOUBLE_EQ(FindTimer(mgr, &el, nID)->GetElapsed(), 0.0);
    EXPECT_TRUE(FindTimer(mgr, &el, nID)->IsFired()); // stopping leaves the fired flag
}

TEST(CTimerManager, QueriesWithMinusOneAndZeroLimit)
{
    CTimerManager mgr;
    CGLElement el;
    const int n1 = mgr.AddTimer(&el, 0);
    const int n2 = mgr.AddTimer(&el, 0);
    mgr.SetTimerLimit(&el, n1, 1.0);
    // Starting at 2.0 puts the timer past its limit of 1.0 at once, so it counts as expired
    // without any step.
    mgr.StartTimer(&el, n1, 2.0, 0);
    EXPECT_EQ(mgr.IsTimerExpired(&el, -1), 1); // the first timer answers
    // Unlike the expiry query, progress does not take -1 as the first timer, which would give 2.0;
    // it treats it as an unknown id and answers 0.
    EXPECT_DOUBLE_EQ(mgr.GetTimerProgress(&el, -1), 0.0);
    EXPECT_EQ(mgr.IsTimerExpired(&el, 77), 0);

    // A zero limit gives no division: reached while running, nothing while stopped.
    EXPECT_DOUBLE_EQ(mgr.GetTimerProgress(&el, n2), 0.0);
    mgr.StartTimer(&el, n2, 0.0, 0);
    // Elapsed time is still 0 here: with a zero limit, running alone is enough for full progress.
    EXPECT_DOUBLE_EQ(mgr.GetTimerProgress(&el, n2), 1.0);

    CGLElement other;
    EXPECT_EQ(mgr.IsTimerExpired(&other, -1), 0);
    EXPECT_DOUBLE_EQ(mgr.GetTimerProgress(&other, 1), 0.0);
    mgr.RemoveTimer(&other, -1); // no list: nothing happens
    EXPECT_EQ(mgr.FindTimerList(&other, 0), nullptr);
}

TEST(CTimer, ArchiveRoundTripAndVersionOneFloats)
{
    CTimer timer(3, 5);
    timer.SetLimit(2.5);
    timer.Start();
    timer.AddTime(3.0);
    timer.CheckFire();
    CArchive out;
    out.WriteObject(&timer);
    CArchive in(out.GetBuffer());
    // The object read is created on the heap and belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CTimer)));
    auto* p = static_cast<CTimer*>(pRead.get());
    EXPECT_EQ(p->GetTimerID(), 3);
    EXPECT_EQ(p->GetFlags(), 5);
    EXPECT_DOUBLE_EQ(p->GetLimit(), 2.5);
    EXPECT_DOUBLE_EQ(p->GetElapsed(), 3.0);
    EXPECT_TRUE(p->IsFired());
    EXPECT_EQ(p->IsRunning(), 1);

    // A version-1 record: version, limit set, running, elapsed and limit as floats.
    CArchive old;
    old << std::int32_t(1) << std::int32_t(1) << std::int32_t(1) << 0.1f << 0.7f;
    CArchive oldIn(old.GetBuffer());
    CTimer t1(9, 2);
    t1.Serialize(oldIn);
    // Widening 0.1f to double gives about 0.1000000015, which is not equal to 0.1. The exact
    // comparison thus shows that the reader recovers the short decimal value, which a plain cast
    // would not.
    EXPECT_EQ(t1.GetElapsed(), 0.1); // exactly the double 0.1
    EXPECT_EQ(t1.GetLimit(), 0.7);
    EXPECT_EQ(t1.GetTimerID(), 9); // not in the record: kept
    EXPECT_EQ(t1.GetFlags(), 2);
}

TEST(CTimer, AnyVersionWordFromTwoReadsTheCurrentLayout)
{
    // The word only tells the old float layout apart: a later word reads as version 2 does.
    for (const std::int32_t nWord : {2, 3, 9})
    {
        SCOPED_TRACE(nWord);
        CTimer timer(4, 1);
        timer.SetLimit(1.5);
        timer.Start();
        timer.AddTime(0.25);
        CArchive out;
        timer.Serialize(out);
        std::vector<std::uint8_t> aBytes = out.GetBuffer();
        // Overwrites the version word, the first four bytes of the record, with the lowest byte
        // first: 9 becomes 09 00 00 00. The rest of the record stays as it was written.
        for (int i = 0; i < 4; ++i)
            aBytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nWord >> (8 * i));
        CArchive in(aBytes);
        CTimer read;
        ASSERT_NO_THROW(read.Serialize(in));
        EXPECT_EQ(read.GetTimerID(), 4);
        EXPECT_EQ(read.GetFlags(), 1);
        EXPECT_DOUBLE_EQ(read.GetLimit(), 1.5);
        EXPECT_DOUBLE_EQ(read.GetElapsed(), 0.25);
        EXPECT_EQ(read.IsRunning(), 1);
        // Nothing left over proves that the reader consumed the full current layout and not the
        // shorter float one.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

TEST(CTimerManager, ElementTimersWriteBackAsRead)
{
    // A list with timers, an empty list and no list: each reads back into the same entry and
    // writes back the bytes it was read from.
    CTimerManager mgr;
    CGLElement full, empty, none;
    mgr.SetTimerLimit(&full, mgr.AddTimer(&full, 2), 3.5);
    // The 1 creates the entry, so this element has a list with no timers in it, a state that must
    // stay distinct from having no list at all.
    ASSERT_NE(mgr.FindTimerList(&empty, 1), nullptr);
    CArchive out;
    // The caller names the element for each record, so the reading loop must go through the same
    // elements in the same order.
    for (CGLElement* p : {&full, &empty, &none})
        mgr.SerializeElementTimers(out, p);

    CTimerManager read;
    CArchive in(out.GetBuffer());
    for (CGLElement* p : {&full, &empty, &none})
        read.SerializeElementTimers(in, p);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_NE(read.FindTimerList(&full, 0), nullptr);
    EXPECT_NE(read.FindTimerList(&empty, 0), nullptr);
    EXPECT_EQ(read.FindTimerList(&none, 0), nullptr);

    CArchive again;
    for (CGLElement* p : {&full, &empty, &none})
        read.SerializeElementTimers(again, p);
    // Equal bytes also cover the difference between the empty list and the absent one, which a
    // comparison of timers alone would miss.
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST(CTimerManager, ElementTimersRoundTrip)
{
    CTimerManager mgr;
    CGLElement el, none;
    mgr.AddTimer(&el, 1);
    const int n2 = mgr.AddTimer(&el, 4);
    mgr.SetTimerLimit(&el, n2, 7.0);
    CArchive out;
    // The manager's own record comes first and the elements' timers follow separately; the reading
    // side below repeats this sequence exactly.
    mgr.Serialize(out);
    mgr.SerializeElementTimers(out, &el);
    mgr.SerializeElementTimers(out, &none);

    CTimerManager read;
    CArchive in(out.GetBuffer());
    read.Serialize(in);
    read.SerializeElementTimers(in, &el);
    read.SerializeElementTimers(in, &none);
    ASSERT_NE(read.FindTimerList(&el, 0), nullptr);
    EXPECT_EQ(read.FindTimerList(&none, 0), nullptr);
    EXPECT_EQ(FindTimer(read, &el, 2)->GetFlags(), 4);
    EXPECT_DOUBLE_EQ(FindTimer(read, &el, 2)->GetLimit(), 7.0);
    // Ids 1 and 2 came back with their timers, so the next free one is 3; the id search works on
    // restored lists as it does on new ones.
    EXPECT_EQ(read.AddTimer(&el, 0), 3);
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // The manager's own record is its version word, which a reader takes whatever it says.
    CArchive other;
    other << std::int32_t(7);
    CArchive otherIn(other.GetBuffer());
    CTimerManager any;
    EXPECT_NO_THROW(any.Serialize(otherIn));
    EXPECT_EQ(otherIn.GetBytesLeft(), 0u);
}
