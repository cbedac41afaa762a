#pragma once

#include "elements/GLElement.h"

#include <algorithm>
#include <cstddef>

// Taking the outputs of a delivery choice in turn: the devices that name outputs in a list and
// remember the one to go on from keep the element, not its position, as the list is collected
// again at each question and may have changed in between.

// The position of the element in the list; -1 when it is not there (or null).
inline int PositionInList(const CElementList& list, const CGLElement* p)
{
    if (p == nullptr)
        return -1;
    const auto it = std::find(list.begin(), list.end(), p);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The first position from nStart on, wrapping after the last and taking each entry at most
// once, whose element (never null) the test accepts; -1 when none does.
template <class FTest> int FindInTurn(const CElementList& list, std::size_t nStart, FTest test)
{
    const std::size_t n = list.size();
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t i = (nStart + k) % n;
        if (list[i] != nullptr && test(list[i]))
            return static_cast<int>(i);
    }
    return -1;
}
