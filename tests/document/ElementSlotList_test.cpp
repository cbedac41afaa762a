#include "document/ElementSlotList.h"
#include "elements/GLElement.h"

#include <algorithm>
#include <cstdint>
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
