#include "document/ElementSlotList.h"
#include "elements/GLElement.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// Random appends, inserts and removals, also under a walk guard, against a plain vector: order,
// membership, count and positions agree after every operation.
TEST(CElementSlotList, MembershipOrderAndPositionsFollowEveryChange)
{
    std::vector<std::unique_ptr<CGLElement>> elements(3000);
    for (auto& p : elements)
        p = std::make_unique<CGLElement>();
    for (const std::size_t nPool : {std::size_t{5}, std::size_t{200}, std::size_t{3000}})
    {
        SCOPED_TRACE(nPool);
        CElementSlotList list;
        std::vector<CGLElement*> reference;
        std::uint32_t nState = 12345;
        auto next = [&nState](std::uint32_t nRange)
        {
            nState = nState * 1664525u + 1013904223u;
            return (nState >> 8) % nRange;
        };
        for (int nOp = 0; nOp < 20000; ++nOp)
        {
            CGLElement* p = elements[next(static_cast<std::uint32_t>(nPool))].get();
            const bool bListed =
                std::find(reference.begin(), reference.end(), p) != reference.end();
            const std::uint32_t nKind = next(10);
            if (nKind < 5)
            {
                list.Append(p);
                if (!bListed)
                    reference.push_back(p);
            }
            else if (nKind < 6 && !bListed)
            {
                // The list squeezes its holes out first: the slot counts live entries.
                const std::size_t nSlot = next(static_cast<std::uint32_t>(list.SlotCount() + 1));
                const std::size_t nBefore = std::min(nSlot, reference.size());
                list.Insert(nSlot, p);
                reference.insert(reference.begin() + static_cast<long>(nBefore), p);
            }
            else
            {
                const std::size_t nWalkers = nKind == 9 ? 1 : 0;
                CElementSlotList::CWalkGuard* pGuard =
                    nWalkers ? new CElementSlotList::CWalkGuard(list) : nullptr;
                EXPECT_EQ(list.Remove(p), bListed);
                reference.erase(std::remove(reference.begin(), reference.end(), p),
                                reference.end());
                delete pGuard;
            }
            ASSERT_EQ(list.GetCount(), reference.size());
            ASSERT_EQ(list.Contains(p),
                      std::find(reference.begin(), reference.end(), p) != reference.end());
            if (nOp % 97 == 0)
            {
                ASSERT_EQ(list.ToVector(), reference);
                for (std::size_t i = 0; i < reference.size(); ++i)
                    ASSERT_EQ(list.IndexOf(reference[i]), static_cast<int>(i));
            }
        }
        for (CGLElement* p : reference)
            EXPECT_TRUE(list.Remove(p));
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.First(), nullptr);
        EXPECT_FALSE(list.Contains(elements.front().get()));
    }
}

// What the walks keep by slot beside the elements (the wake serial of a resting element, whether
// the element is fetched in stages) stays with its element through random appends, inserts and
// removals, also under a walk guard, which leave holes, and the squeezing of the holes after.
TEST(CElementSlotList, SlotStatesFollowTheirElements)
{
    std::vector<std::unique_ptr<CGLElement>> elements(400);
    for (auto& p : elements)
        p = std::make_unique<CGLElement>();
    // Element n of the pool is fetched in stages where n % 3 == 0 and rests in sub-step 0 where
    // n % 5 != 0.
    std::map<const CGLElement*, std::size_t> number;
    for (std::size_t n = 0; n < elements.size(); ++n)
        number[elements[n].get()] = n;
    CElementSlotList list;
    std::uint32_t nState = 777;
    auto next = [&nState](std::uint32_t nRange)
    {
        nState = nState * 1664525u + 1013904223u;
        return (nState >> 8) % nRange;
    };
    for (int nOp = 0; nOp < 20000; ++nOp)
    {
        CGLElement* p = elements[next(static_cast<std::uint32_t>(elements.size()))].get();
        const std::size_t n = number[p];
        const bool bListed = list.Contains(p);
        const std::uint32_t nKind = next(10);
        if (nKind < 6 && !bListed)
        {
            if (nKind < 5)
                EXPECT_TRUE(list.Append(p));
            else
                list.Insert(next(static_cast<std::uint32_t>(list.SlotCount() + 1)), p);
            const std::size_t nSlot = list.SlotOf(p);
            // A slot joins awake and fetched by its first line only.
            ASSERT_FALSE(list.Rests(nSlot, 0));
            ASSERT_FALSE(list.FetchesInStages(nSlot));
            list.SetFetchesInStages(nSlot, n % 3 == 0);
            list.SetWakeAt(nSlot, static_cast<std::uint32_t>(n % 5));
        }
        else if (nKind < 6)
            EXPECT_FALSE(list.Append(p));
        else
        {
            const auto pGuard =
                nKind == 9 ? std::make_unique<CElementSlotList::CWalkGuard>(list) : nullptr;
            EXPECT_EQ(list.Remove(p), bListed);
        }
        if (nOp % 89 == 0)
            for (std::size_t i = 0; i < list.SlotCount(); ++i)
            {
                const CGLElement* pIn = list.Slot(i);
                if (pIn == nullptr)
                {
                    ASSERT_FALSE(list.FetchesInStages(i)); // a hole asks for nothing
                    ASSERT_FALSE(list.Rests(i, 0));
                    continue;
                }
                SCOPED_TRACE(number[pIn]);
                ASSERT_EQ(list.FetchesInStages(i), number[pIn] % 3 == 0);
                // The walk asks no slot of a list that says none fetches in stages.
                ASSERT_TRUE(!list.FetchesInStages(i) || list.MayFetchInStages());
                ASSERT_EQ(list.Rests(i, 0), number[pIn] % 5 != 0);
            }
        // What the walk's fetches ahead read of a slot, up to the slots past the last it reads.
        if (nOp % 89 == 0 && list.MayFetchInStages())
            for (std::size_t i = 0; i + 1 < list.SlotCount() + CElementSlotList::SLOT_PAD; ++i)
            {
                const CGLElement* pIn = i < list.SlotCount() ? list.Slot(i) : nullptr;
                const auto nExpected = pIn == nullptr || list.Rests(i, 0)
                                           ? CElementSlotList::FETCH_NONE
                                       : number[pIn] % 3 == 0 ? CElementSlotList::FETCH_STAGES
                                                              : CElementSlotList::FETCH_LINES;
                ASSERT_EQ(list.FetchAhead(i, 0), nExpected) << "slot " << i;
            }
    }
}

namespace
{
// Serials about any sub-step's: the same, one before and after, far after, and those where the
// unsigned serials would read as negative numbers.
std::uint32_t WakeNear(std::uint32_t nSubStep, std::uint32_t nPick)
{
    const std::uint32_t aOffsets[] = {0u,          1u,          2u,          9u,
                                      0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu};
    return nPick == 8 ? 0u : nSubStep + aOffsets[nPick % 8];
}
} // namespace

// The first awake slot from any start, of lists of every length about the eight serials the scan
// compares at a time, with holes, with serials on both sides of half the range, and for sub-steps
// at the start, in the middle and at the end of the serials: the slot a scan one by one finds.
TEST(CElementSlotList, NextAwakeIsTheFirstSlotThatDoesNotRest)
{
    std::vector<std::unique_ptr<CGLElement>> elements(70);
    for (auto& p : elements)
        p = std::make_unique<CGLElement>();
    std::uint32_t nState = 4242;
    auto next = [&nState](std::uint32_t nRange)
    {
        nState = nState * 1664525u + 1013904223u;
        return (nState >> 8) % nRange;
    };
    for (const std::size_t nSlots : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 64u, 70u})
        for (const std::uint32_t nSubStep : {0u, 1u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu})
            for (int nRound = 0; nRound < 6; ++nRound)
            {
                SCOPED_TRACE(testing::Message()
                             << nSlots << " slots, sub-step " << nSubStep << ", round " << nRound);
                CElementSlotList list;
                for (std::size_t i = 0; i < nSlots; ++i)
                    list.Append(elements[i].get());
                {
                    // Mostly resting, as in a large quiet model; in some rounds all of them.
                    const CElementSlotList::CWalkGuard guard(list); // holes stay holes
                    for (std::size_t i = 0; i < nSlots; ++i)
                    {
                        const std::uint32_t nPick = next(nRound == 0 ? 8 : 12);
                        if (nPick == 11)
                            list.Remove(elements[i].get());
                        else
                            list.SetWakeAt(i, WakeNear(nSubStep, nRound % 3 == 0 ? 1 : nPick));
                    }
                    for (std::size_t i = 0; i <= nSlots; ++i)
                    {
                        std::size_t nFirst = i;
                        while (nFirst < nSlots && list.Rests(nFirst, nSubStep))
                            ++nFirst;
                        ASSERT_EQ(list.NextAwake(i, nSubStep), nFirst) << "from " << i;
                    }
                }
            }
}

// After the walk of a sub-step the list knows the earliest sub-step any of its slots wakes in: the
// walks of the sub-steps before it pass the whole list at once. It answers so only where every
// slot rests, after the serials set, the slots added and the holes left since.
TEST(CElementSlotList, AllRestWhereEverySlotRestsUpToTheEarliestWake)
{
    std::vector<std::unique_ptr<CGLElement>> elements(200);
    for (auto& p : elements)
        p = std::make_unique<CGLElement>();
    constexpr std::uint32_t S = 500; // the sub-step walked
    struct SCase
    {
        const char* szWhat;
        std::size_t nSlots;
        std::size_t nSoon;     // the slot that wakes at nSoonAt, the others at S + 6
        std::uint32_t nSoonAt; // S + 6 where it does as the others
        std::uint32_t nPassed; // sub-steps after S that every slot rests in
    };
    const SCase aCases[] = {
        {"all alike", 200, 0, S + 6, 5},
        {"one earlier", 200, 117, S + 3, 2},
        {"one in the next sub-step, at the start", 200, 0, S + 1, 0},
        {"one in the next sub-step, after a search's first check", 200, 70, S + 1, 0},
        {"one in the next sub-step, among the last few", 200, 198, S + 1, 0},
        {"one awake", 200, 150, 0, 0},
        {"one awake in a short list", 5, 4, S, 0},
        {"a short list", 5, 0, S + 6, 5},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CElementSlotList list;
        for (std::size_t i = 0; i < c.nSlots; ++i)
            list.Append(elements[i].get());
        EXPECT_FALSE(list.AllRest(S + 1)); // nothing is known before a search
        for (std::size_t i = 0; i < c.nSlots; ++i)
            list.SetWakeAt(i, i == c.nSoon ? c.nSoonAt : S + 6);
        list.FindEarliestWake(S);
        for (std::uint32_t n = S + 1; n <= S + 7; ++n)
        {
            bool bEveryRests = true;
            for (std::size_t i = 0; i < c.nSlots; ++i)
                bEveryRests = bEveryRests && list.Rests(i, n);
            ASSERT_EQ(bEveryRests, n <= S + c.nPassed) << "sub-step " << n;
            EXPECT_EQ(list.AllRest(n), n <= S + c.nPassed) << "sub-step " << n;
        }
    }

    // Whatever may wake a slot earlier after the search: the list no longer passes as a whole.
    const std::function<void(CElementSlotList&)> aChanges[] = {
        [](CElementSlotList& list) { list.SetWakeAt(33, S + 2); },
        [](CElementSlotList& list) { list.SetWakeAt(198, 0); },
        [&](CElementSlotList& list) { list.Append(elements[199].get()); },
        [&](CElementSlotList& list) { list.Insert(12, elements[199].get()); },
        [&](CElementSlotList& list) { list.Remove(elements[40].get()); },
    };
    for (const auto& change : aChanges)
    {
        CElementSlotList list;
        for (std::size_t i = 0; i < 199; ++i)
            list.Append(elements[i].get());
        for (std::size_t i = 0; i < 199; ++i)
            list.SetWakeAt(i, S + 6);
        list.FindEarliestWake(S);
        ASSERT_TRUE(list.AllRest(S + 2));
        change(list);
        EXPECT_FALSE(list.AllRest(S + 2));
        // A search finds the slot that wakes, or that the list passes on as before.
        list.FindEarliestWake(S + 1);
        bool bEveryRests = true;
        for (std::size_t i = 0; i < list.SlotCount(); ++i)
            bEveryRests = bEveryRests && list.Rests(i, S + 2);
        EXPECT_EQ(list.AllRest(S + 2), bEveryRests);
    }
}

// A large list emptied to a few and filled again: the squeezing of its holes renumbers the slots
// of the many and of the few alike, and every element keeps its place in list order.
TEST(CElementSlotList, PositionsHoldWhileALargeListShrinksToAFewAndGrowsAgain)
{
    std::vector<std::unique_ptr<CGLElement>> elements(6000);
    for (auto& p : elements)
        p = std::make_unique<CGLElement>();
    CElementSlotList list;
    std::vector<CGLElement*> reference;
    auto check = [&]
    {
        ASSERT_EQ(list.ToVector(), reference);
        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            ASSERT_EQ(list.IndexOf(reference[i]), static_cast<int>(i));
            ASSERT_EQ(list.Slot(list.SlotOf(reference[i])), reference[i]);
        }
    };
    for (std::size_t i = 0; i < 5000; ++i)
    {
        list.Append(elements[i].get());
        reference.push_back(elements[i].get());
    }
    // From the back and the front by turns, keeping every fiftieth.
    for (std::size_t n = 0; n < 2500; ++n)
        for (const std::size_t i : {n, 4999 - n})
            if (i % 50 != 0)
            {
                ASSERT_TRUE(list.Remove(elements[i].get()));
            }
    std::erase_if(reference, [&](const CGLElement* p) { return !list.Contains(p); });
    ASSERT_EQ(reference.size(), 100u);
    check();
    for (std::size_t i = 5000; i < 6000; ++i)
    {
        list.Append(elements[i].get());
        reference.push_back(elements[i].get());
        if (i % 3 == 0)
        {
            EXPECT_TRUE(list.Remove(reference[reference.size() / 2]));
            reference.erase(reference.begin() + static_cast<long>(reference.size() / 2));
        }
    }
    check();
}
