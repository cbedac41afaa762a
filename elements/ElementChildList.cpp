/*
 * Builds and serves the reduced relations an element writes when it is copied with a set of
 * others. Fill filters the links and lists against the set and stores the mask in the element
 * itself, while KeepCopied does the same for one class list at a time. ListToWrite then picks the
 * filtered or the live list by that mask.
 */
#include "elements/ElementChildList.h"

#include "elements/ElementRecord.h"
#include "elements/LinkInfo.h"

#include <algorithm>

namespace
{
void DeleteRecords(CLinkInfoList& list)
{
    for (CLinkInfo* p : list)
        delete p;
    // Emptied after the deletes, so that a later Fill, Clear or destructor does not delete the
    // same records again.
    list.clear();
}

void KeepLinks(const CLinkInfoList& source, const CElementList& copied, CLinkInfoList& out)
{
    DeleteRecords(out);
    for (const CLinkInfo* p : source)
        if (p != nullptr && IsInCopiedSet(copied, p->m_pElement))
            out.push_back(new CLinkInfo(p->m_strName, p->m_pElement, p->m_nKind));
}

// Order and duplicates of source survive. The two lists must be distinct, because out is emptied
// before source is read.
void KeepElements(const CElementList& source, const CElementList& copied, CElementList& out)
{
    out.clear();
    for (CGLElement* p : source)
        if (IsInCopiedSet(copied, p))
            out.push_back(p);
}
} // namespace

bool IsInCopiedSet(const CElementList& copied, const CGLElement* p)
{
    return p != nullptr && std::find(copied.begin(), copied.end(), p) != copied.end();
}

CElementChildList::~CElementChildList()
{
    Clear();
}

void CElementChildList::Fill(CGLElement& e, const CElementList& copied)
{
    KeepLinks(e.m_ConnectionList, copied, m_Connections);
    KeepLinks(e.m_IncomingConnectionList, copied, m_IncomingConnections);
    KeepElements(e.m_TargetList, copied, m_Targets);
    KeepElements(e.GetSourceList(), copied, m_Sources);
    m_nCount = static_cast<int>(copied.size());
    m_pCopiedObject = nullptr;
    struct SLink
    {
        CGLElement* m_pLink;
        unsigned int m_nBit;
    };
    const SLink aLinks[] = {
        {e.m_pNextDevice, WRITE_MASK_NEXT},
        {e.m_pPreviousDevice, WRITE_MASK_PREVIOUS},
        {e.m_pPreviousDevice2, WRITE_MASK_PREVIOUS << 1},
        {e.m_pPreviousDevice3, WRITE_MASK_PREVIOUS << 2},
        {e.m_pPreviousDevice4, WRITE_MASK_PREVIOUS << 3},
        {e.m_pPreviousBranchDevice, WRITE_MASK_PREVIOUS_BRANCH},
        {e.m_pPreviousBranchDevice2, WRITE_MASK_PREVIOUS_BRANCH2},
        {e.m_pBranchNextDevice, WRITE_MASK_BRANCH_NEXT},
        {e.m_pBranchNextDevice2, WRITE_MASK_BRANCH_NEXT2},
        {e.m_pParentDevice, WRITE_MASK_PARENT},
    };
    // Starts from the substitute bit, so the record becomes active even when no link is masked.
    // With A and B copied, A's next device B and A's parent outside the set, the mask is the
    // substitute bit plus WRITE_MASK_PARENT; null links add nothing.
    unsigned int nMask = WRITE_MASK_SUBSTITUTE_LISTS;
    for (const SLink& link : aLinks)
        if (link.m_pLink != nullptr && !IsInCopiedSet(copied, link.m_pLink))
            nMask |= link.m_nBit;
    e.m_nWriteMask = nMask;
}

void CElementChildList::Clear()
{
    DeleteRecords(m_Connections);
    DeleteRecords(m_IncomingConnections);
    m_Targets.clear();
    m_Sources.clear();
    m_ClassLists.clear();
    m_pCopiedObject = nullptr;
    m_nCount = 0;
}

void CElementChildList::KeepCopied(std::size_t k, const CElementList& list,
                                   const CElementList& copied)
{
    // Filling list 2 first grows the vector to three lists, leaving 0 and 1 empty. Growth can move
    // the lists, so a reference from an earlier ClassList call may no longer hold.
    if (m_ClassLists.size() <= k)
        m_ClassLists.resize(k + 1);
    KeepElements(list, copied, m_ClassLists[k]);
}

CElementList& CElementChildList::ClassList(std::size_t k)
{
    if (m_ClassLists.size() <= k)
        m_ClassLists.resize(k + 1);
    return m_ClassLists[k];
}

CElementChildList* GetActiveChildList(const CGLElement& element)
{
    return (element.m_nWriteMask & WRITE_MASK_SUBSTITUTE_LISTS) != 0 ? element.m_pUndoSubstitute
                                                                     : nullptr;
}

CElementList& ListToWrite(CGLElement& element, std::size_t k, CElementList& live)
{
    // Also null when the bit is set but the element has no record; the live list is written then.
    CElementChildList* pCopy = GetActiveChildList(element);
    return pCopy != nullptr ? pCopy->ClassList(k) : live;
}
