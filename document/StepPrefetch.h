#pragma once

#include "document/ElementSlotList.h"
#include "elements/GLElement.h"

#include <algorithm>
#include <cstddef>

// How far ahead of the walk the elements of a list with no kind fetched in stages are asked for:
// such steps take a few nanoseconds, and twelve of them were over well before a memory fetch of a
// machine whose caches others share; 64 are about 300 ns of the cheapest steps.
constexpr std::size_t UNSTAGED_AHEAD = 64;

// The lines of an element of a kind that is not fetched in stages, whose step reads no more of
// the base than its first line: that one and the one its own fields begin in (KIND_FIELDS_LINE).
// Fetching lines that their steps do not read would double what a large model's walk keeps
// coming back to.
[[gnu::always_inline]] inline void PrefetchUnstagedStep(const CGLElement* p)
{
    qmem::Prefetch(p);
    qmem::Prefetch(reinterpret_cast<const char*>(p) + KIND_FIELDS_LINE);
}

// A large model's sub-step waits on memory more than it computes: while the element at slot i
// steps, the elements after it are fetched ahead. Where the list holds kinds whose slots ask for
// it (CElementSlotList::FetchesInStages), those are fetched in stages, each stage reading only
// what the one before brought in: 24 slots ahead the element's first two lines (its class,
// length, speed and power, which every kind's step reads, and its next element and work list),
// 16 ahead its own step fields and what the first lines point at, eight ahead what the step
// fields hold, the later stages each a call of the element's (stage(p, n) makes it); the other
// kinds there are fetched 24 ahead too, where the long steps of the staged kinds leave time
// enough. The distances are slots, not elements that step: in a quiet sub-step of a large line
// model about one conveyor in ten steps (the one whose head goes), mostly beside the ones it
// hands over to and wakes, so that four slots were the next but one to step, too near for the
// stage before to have come in and for the head load's lines. In a list of none but the others,
// the cheap steps need UNSTAGED_AHEAD. Made in the step walk itself (a call of this per element
// cost about as much as its stages). An element resting in the sub-step nSubStep is not fetched.
// Only prefetches: no result depends on it. Slot i is one of the list's, not past its end.
constexpr std::size_t STAGE_SPACING = 8; // slots between two stages of one element
template <class FStage>
[[gnu::always_inline]] inline void PrefetchStepsAhead(const CElementSlotList& list, std::size_t i,
                                                      std::uint32_t nSubStep, FStage&& stage)
{
    constexpr std::size_t SPACING = STAGE_SPACING;
    if (!list.MayFetchInStages())
    {
        if (i + UNSTAGED_AHEAD < list.SlotCount() && !list.Rests(i + UNSTAGED_AHEAD, nSubStep))
            if (const CGLElement* p = list.Slot(i + UNSTAGED_AHEAD))
                PrefetchUnstagedStep(p);
        return;
    }
    // The slots read past the last are padding, which asks for nothing.
    static_assert(3 * SPACING < CElementSlotList::SLOT_PAD);
    if (const auto nFetch = list.FetchAhead(i + 3 * SPACING, nSubStep);
        nFetch != CElementSlotList::FETCH_NONE)
    {
        const auto* p = reinterpret_cast<const char*>(list.Slot(i + 3 * SPACING));
        qmem::Prefetch(p);
        qmem::Prefetch(p + (nFetch == CElementSlotList::FETCH_STAGES ? 64 : KIND_FIELDS_LINE));
    }
    if (list.FetchAhead(i + 2 * SPACING, nSubStep) == CElementSlotList::FETCH_STAGES)
        stage(list.Slot(i + 2 * SPACING), 0);
    if (list.FetchAhead(i + SPACING, nSubStep) == CElementSlotList::FETCH_STAGES)
        stage(list.Slot(i + SPACING), 1);
}

// The walk's first elements have none before them to be fetched ahead of: in a list with no kind
// fetched in stages, the first UNSTAGED_AHEAD are asked for as the walk starts.
inline void PrefetchWalkHead(const CElementSlotList& list, std::uint32_t nSubStep)
{
    if (list.MayFetchInStages())
        return;
    const std::size_t n = std::min(list.SlotCount(), UNSTAGED_AHEAD);
    for (std::size_t i = 0; i < n; ++i)
        if (!list.Rests(i, nSubStep))
            if (const CGLElement* p = list.Slot(i))
                PrefetchUnstagedStep(p);
}

// A small model stays in the caches: fetching ahead would only cost calls there.
inline bool IsWorthPrefetching(const CElementSlotList& list)
{
    constexpr std::size_t PREFETCH_FROM_ELEMENTS = 512;
    return list.SlotCount() >= PREFETCH_FROM_ELEMENTS;
}
