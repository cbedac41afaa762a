#pragma once

#include "elements/GLElement.h"

#include <algorithm>

// Whether an element list holds the element.
inline bool ListContains(const CElementList& list, const CGLElement* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

// Takes the element's first entry out of the list; false when the list does not hold it.
inline bool ListErase(CElementList& list, const CGLElement* p)
{
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
