#pragma once

#include "elements/GLElement.h"

#include <cstddef>
#include <vector>

// The copy record an element keeps while it is written together with a set of other elements
// (a copied selection). It holds the element's relations restricted to that set: its named
// connections both ways, its targets and sources, and as many lists of the element's own class
// as the class fills; links to elements outside the set are masked in the element's write mask.
// While it is active (write-mask bit 9) the element's record writes these lists in place of the
// live ones, so a copy never drags in an element that is not copied with it.
class CElementChildList
{
public:
    CElementChildList() = default;
    virtual ~CElementChildList();
    CElementChildList(const CElementChildList&) = delete;
    CElementChildList& operator=(const CElementChildList&) = delete;

    // Fills the four relation lists of the element and its write mask for the copied set.
    void Fill(CGLElement& element, const CElementList& copied);
    void Clear();
    // Keeps in class list k (grown as needed) the members of list that are in the copied set.
    void KeepCopied(std::size_t k, const CElementList& list, const CElementList& copied);
    // Class list k, empty when it was never filled.
    CElementList& ClassList(std::size_t k);

    CLinkInfoList m_Connections; // owned copies
    CLinkInfoList m_IncomingConnections;
    CElementList m_Targets;
    CElementList m_Sources;
    CGLElement* m_pCopiedObject = nullptr; // one related element a class keeps when it is copied
    int m_nCount = 0;                      // the number of copied elements

private:
    std::vector<CElementList> m_ClassLists;
};

// True when list holds p.
bool IsInCopiedSet(const CElementList& copied, const CGLElement* p);
// The element's copy record while it is written as part of a copy, else null.
CElementChildList* GetActiveChildList(const CGLElement& element);
// The list to write for class list k: the copy record's while the element is written as part
// of a copy, else the live list.
CElementList& ListToWrite(CGLElement& element, std::size_t k, CElementList& live);
