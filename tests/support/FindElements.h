#pragma once

#include "document/QoremuDoc.h"
#include "elements/GLElement.h"

// The first element of the document that is a T, or null.
template <class T> T* FirstElementOf(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<T*>(p))
            return pFound;
    return nullptr;
}

// The first element of the document whose runtime class is T's or derives from it, or null.
template <class T> T* FirstElementOfClass(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(T)))
            return static_cast<T*>(p);
    return nullptr;
}
