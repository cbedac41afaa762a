#pragma once

#include "document/ElementSlotList.h"
#include "elements/GLElement.h"

#include <cstddef>

// A large model's sub-step waits on memory more than it computes: while the element at slot i
// steps, the elements after it are fetched in stages, each stage reading only what the one before
// brought in: twelve ahead the element's first line (its class, length, speed and power, which
// every kind's step reads), eight ahead its own step fields and what the first lines point at,
// four ahead what the step fields hold (two ahead left too little time for a memory fetch). Only
// the kinds whose slots ask for it (CElementSlotList::FetchesInStages) have their second line (next
// element and work list) fetched with the first and the later stages asked, each a call of the
// element's (stage(p, n) makes it); of the others, whose steps read no more of the base, the line
// where their own fields begin (KIND_FIELDS_LINE) is fetched with the first: fetching lines that
// their steps do not read would double what a large model's walk keeps coming back to. Made in
// the step walk itself (a call of this per element cost about as much as its stages). An element
// resting in the sub-step nSubStep is not fetched. Only prefetches: no result depends on it.
template <class FStage>
[[gnu::always_inline]] inline void PrefetchStepsAhead(const CElementSlotList& list, std::size_t i,
                                                      std::uint32_t nSubStep, FStage&& stage)
{
    constexpr std::size_t SPACING = 4; // elements stepped between two stages of one element
    const std::size_t nSlots = list.SlotCount();
    if (i + 3 * SPACING < nSlots && !list.Rests(i + 3 * SPACING, nSubStep))
        if (const CGLElement* p = list.Slot(i + 3 * SPACING))
        {
            qmem::Prefetch(p);
            if (list.FetchesInStages(i + 3 * SPACING))
                qmem::Prefetch(reinterpret_cast<const char*>(p) + 64);
            else
                qmem::Prefetch(reinterpret_cast<const char*>(p) + KIND_FIELDS_LINE);
        }
    if (i + 2 * SPACING < nSlots && list.FetchesInStages(i + 2 * SPACING) &&
        !list.Rests(i + 2 * SPACING, nSubStep))
        if (CGLElement* p = list.Slot(i + 2 * SPACING))
            stage(p, 0);
    if (i + SPACING < nSlots && list.FetchesInStages(i + SPACING) &&
        !list.Rests(i + SPACING, nSubStep))
        if (CGLElement* p = list.Slot(i + SPACING))
            stage(p, 1);
}

// A small model stays in the caches: fetching ahead would only cost calls there.
inline bool IsWorthPrefetching(const CElementSlotList& list)
{
    constexpr std::size_t PREFETCH_FROM_ELEMENTS = 512;
    return list.SlotCount() >= PREFETCH_FROM_ELEMENTS;
}
