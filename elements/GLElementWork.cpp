// Load hand-over, work lists and access points of the element base.
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"

#include <algorithm>

namespace
{
// Searches and collects the loads an element holds in its two work lists, often down through the
// loads those hold in turn, and clears pointers to elements that are deleted or left out of a set.
// It also rations access to named points: RequestAccess grants a place or queues the requester,
// and ReleaseAccess gives the place up or leaves the queue. Both work on one entry per key, owned
// by the access map, in which holders, waiters and their priorities are parallel lists.
// OnElementDeleted prunes the same entries, so all three must keep lists and counts in step.
bool RemoveFirst(CElementList& list, const CGLElement* p)
{
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
} // namespace

// ---- Step and power gate ----

void CGLElement::ForwardToNext(float fDt, int nFlag, CGLElement* pNext, CGLElement* pOrigin)
{
    // A null origin (the document's own call) forwards nothing, and a ring never steps forever.
    if (pNext == nullptr || pOrigin == nullptr || pNext == pOrigin)
        return;
    // A next device that is switched off or cannot take a transfer ends the step here.
    if (pNext->IsPowerOff() || !pNext->CanAcceptTransfer())
        return;
    // The origin is handed on unchanged, so that a later call of ForwardToNext can recognise the
    // element where the step began and stop the ring.
    pNext->TransferStep(fDt, nFlag, pOrigin);
}

// The mark takes the document's step parity, or 0 without a document. While the element's place is
// kept, the mark goes to the kept place instead of m_nStepMark.
int CGLElement::ResetStepMark()
{
    const int nMark = m_pDocument ? m_pDocument->GetStepParity() : 0;
    if (m_bPlaceKept)
        SetKeptStepMark(nMark);
    else
        m_nStepMark = static_cast<std::int16_t>(nMark);
    return nMark;
}

// ---- Work lists ----

int CGLElement::GetWorkCount() const
{
    // Null entries and dummies are left out, so the count can be smaller than the two list sizes
    // together.
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (p && !p->IsDummy())
            ++n;
    for (CGLElement* p : m_WorkList2)
        if (p && !p->IsDummy())
            ++n;
    return n;
}

// Kind 1 reads m_WorkList and kind 2 m_WorkList2; another kind gives false with out emptied. True
// says only that the kind was valid, as out may still be empty. Since out is cleared first, it
// must not be one of the element's own work lists.
bool CGLElement::CollectWorks(CElementList& out, int nKind)
{
    out.clear();
    if (nKind != 1 && nKind != 2)
        return false;
    for (CGLElement* p : nKind == 1 ? m_WorkList : m_WorkList2)
        if (p && !p->IsDummy())
            out.push_back(p);
    return true;
}

CGLElement* CGLElement::PopLastWork()
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* p = m_WorkList.back();
    m_WorkList.pop_back();
    return p;
}

// Each list is walked from its back, so among loads with the same number the one added last to the
// list wins. A match in m_WorkList goes before one in m_WorkList2.
CGLElement* CGLElement::FindWorkByNumber(int nNumber)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (auto it = pList->rbegin(); it != pList->rend(); ++it)
            if (*it && (*it)->GetId() == nNumber)
                return *it;
    return nullptr;
}

CGLElement* CGLElement::FindWorkByName(const std::string& strName)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (auto it = pList->rbegin(); it != pList->rend(); ++it)
            if (*it && (*it)->GetName() == strName)
                return *it;
    return nullptr;
}

// Unlike the searches by number and name, this one runs from the front of each list.
CGLElement* CGLElement::FindFlaggedWork()
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p && p->GetLinkWord() != 0)
                return p;
    return nullptr;
}

// A hit takes the load out of m_WorkList, even when ppOut is null; the second list is not
// searched. An empty code matches the first non-null load. On a miss *ppOut keeps the caller's
// value.
int CGLElement::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    for (auto it = m_WorkList.begin(); it != m_WorkList.end(); ++it)
    {
        CGLElement* p = *it;
        if (p && (strCode.empty() || p->GetBarCode() == strCode))
        {
            if (ppOut)
                *ppOut = p;
            // The erase invalidates the iterator, so the method must return straight after it.
            m_WorkList.erase(it);
            return 1;
        }
    }
    return 0;
}

// An nWhich of 2 picks the second position list, other values the first. The found position stays
// in its list, and an empty code accepts the first non-null one.
CGLElement* CGLElement::FindLocationByBarCode(const std::string& strCode, int nWhich)
{
    CElementList* pList = nWhich == 2 ? GetPositionList2() : GetPositionList();
    if (pList == nullptr)
        return nullptr;
    for (CGLElement* p : *pList)
        if (p && (strCode.empty() || p->GetBarCode() == strCode))
            return p;
    return nullptr;
}

// At depth 1 the loads of the list itself are compared; at a greater depth each load is asked
// through FindWork with the depth lowered by one. For depth 2 the match is thus a load held by one
// of the list's loads. The search goes branch by branch and ends at the first match.
CGLElement* CGLElement::FindWorkInList(CElementList& list, int nDepth, const std::string& strKey,
                                       int nRemove, int nKeyKind)
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        CGLElement* p = *it;
        if (p == nullptr)
            continue;
        if (nDepth == 1)
        {
            std::string strText;
            // Kinds 0, 1 and 2 choose the text to compare. For another kind the text stays empty,
            // so only an empty key matches.
            if (nKeyKind == 0)
                strText = p->GetBarCode();
            else if (nKeyKind == 1)
                strText = p->GetShiwakeCode();
            else if (nKeyKind == 2)
                strText = p->GetDestination();
            if (strKey.empty() || strText == strKey)
            {
                // Only the low byte of nRemove counts: 0x01 removes the load, while 0x100 merely
                // finds it. The removal happens in the list of the direct holder, as the recursion
                // compares at depth 1.
                if ((nRemove & 0xFF) != 0)
                    list.erase(it);
                return p;
            }
        }
        else if (CGLElement* pFound = p->FindWork(nDepth - 1, strKey, nRemove, nKeyKind))
        {
            return pFound;
        }
    }
    return nullptr;
}

// Depth 0 is the element itself and depth 1 the loads it holds. In CollectByKey the numbering is
// one lower: depth 0 there means the loads held directly.
CGLElement* CGLElement::FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind)
{
    if (nDepth == 0)
        return this;
    if (CGLElement* p = FindWorkInList(m_WorkList, nDepth, strKey, nRemove, nKeyKind))
        return p;
    return FindWorkInList(m_WorkList2, nDepth, strKey, nRemove, nKeyKind);
}

namespace
{
// Gathers what pThis holds directly, first held object 1 and then the two work lists. An empty key
// accepts each non-null element; bEmptyOnly drops those that hold something themselves.
void CollectLevel0(CGLElement* pThis, const std::string& strKey, CElementList& out, bool bEmptyOnly)
{
    auto take = [&](CGLElement* p)
    {
        if (p == nullptr)
            return;
        if (!strKey.empty() && p->GetBarCode() != strKey)
            return;
        if (bEmptyOnly && p->HoldsAnything())
            return;
        out.push_back(p);
    };
    take(pThis->GetHeldObject1());
    for (CGLElement* p : pThis->GetWorkList())
        take(p);
    for (CGLElement* p : pThis->GetWorkList2())
        take(p);
}
} // namespace

// Appends to out without clearing it, so the result is also true when out had entries before the
// call. At depth 1 the elements held directly are only passed through, and what they hold is
// compared with the key.
bool CGLElement::CollectByKey(int nDepth, const std::string& strKey, CElementList& out)
{
    if (nDepth <= 0)
    {
        CollectLevel0(this, strKey, out, false);
    }
    else
    {
        CElementList temp;
        // The key is empty on the way down: holders between this element and the last depth are
        // followed whatever their bar code.
        CollectLevel0(this, std::string(), temp, false);
        for (CGLElement* p : temp)
            p->CollectByKey(nDepth - 1, strKey, out);
    }
    return !out.empty();
}

bool CGLElement::CollectEmptyByKey(int nDepth, const std::string& strKey, CElementList& out)
{
    if (nDepth <= 0)
    {
        CollectLevel0(this, strKey, out, true);
    }
    else
    {
        CElementList temp;
        // The holders on the way down hold something by nature: only what is collected at the
        // last depth has to be empty.
        CollectLevel0(this, std::string(), temp, false);
        for (CGLElement* p : temp)
            p->CollectEmptyByKey(nDepth - 1, strKey, out);
    }
    return !out.empty();
}

// Uses two keys: strKey2 selects the holders and strKey what they hold. At depth 1 the holders are
// the elements held directly; at depth 2 they lie one level further down. At depth 0 there is no
// holder level, so strKey2 is ignored.
bool CGLElement::SearchTree(int nDepth, const std::string& strKey, const std::string& strKey2,
                            CElementList& out)
{
    if (nDepth <= 0)
        return CollectByKey(0, strKey, out);
    CElementList temp;
    CollectByKey(nDepth - 1, strKey2, temp);
    for (CGLElement* p : temp)
        p->CollectByKey(0, strKey, out);
    return !out.empty();
}

// A carton box is collected without looking inside it, while any other load is searched in turn.
// If the class is not registered, the whole tree is walked and nothing is added.
bool CGLElement::CollectCartonBoxes(CElementList& out)
{
    const CRuntimeClass* pCartonBox = CRuntimeRegistry::Global().Find("CGLBoxOfCarton");
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
        {
            if (p == nullptr)
                continue;
            if (pCartonBox && p->IsKindOf(pCartonBox))
                out.push_back(p);
            else
                p->CollectCartonBoxes(out);
        }
    return !out.empty();
}

// Sizes alone count here, so a list with only a null entry still makes the element hold something.
bool CGLElement::HoldsAnything()
{
    return !m_WorkList.empty() || !m_WorkList2.empty() || m_pHeldObject1 != nullptr ||
           m_pHeldObject2 != nullptr;
}

// A load is hit when x lies within half its length of its position, both ends included. One of
// length 2 at position 5 is found for x from 4 to 6. The first hit in list order is returned.
CGLElement* CGLElement::FindWorkAtX(double x)
{
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr)
            continue;
        const double dPos = p->GetPositionX();
        const double dHalf = p->GetLength() / 2.0;
        if (x - dHalf <= dPos && dPos <= x + dHalf)
            return p;
    }
    return nullptr;
}

// The front of the list is the leading load, unless the order is reversed; then the back leads.
// GetTrailingWork mirrors this, so with a single load both return the same one.
CGLElement* CGLElement::GetLeadingWork(CGLElement* /*pAsker*/)
{
    if (m_WorkList.empty())
        return nullptr;
    return IsReverseOrder() ? m_WorkList.back() : m_WorkList.front();
}

CGLElement* CGLElement::GetTrailingWork(CGLElement* /*pAsker*/)
{
    if (m_WorkList.empty())
        return nullptr;
    return IsReverseOrder() ? m_WorkList.front() : m_WorkList.back();
}

// Without a load at the measured end *pOut is not written though the result is still true, so the
// caller should set a starting value.
bool CGLElement::GetEndGap(double* pOut, int bFront)
{
    // Flag 0 measures the exit-end load beyond the end, flag 1 the rear load behind the start;
    // each uses the load at the end it measures.
    if (bFront == 0)
    {
        // Positions refer to the middle of a load. On an element of length 10, a load of length 2
        // at 9.5 gives 9.5 + 1 - 10 = 0.5 beyond the end; at 8 it gives -1, still inside.
        if (CGLElement* p = GetLeadingWork(nullptr); p && pOut)
            *pOut = static_cast<double>(p->GetPositionX()) + p->GetLength() / 2.0 - GetLength();
    }
    else
    {
        // A load of length 2 at 0.4 gives 1 - 0.4 = 0.6 behind the start.
        if (CGLElement* p = GetTrailingWork(nullptr); p && pOut)
            *pOut = p->GetLength() / 2.0 - static_cast<double>(p->GetPositionX());
    }
    return true;
}

// ---- Clean-up ----

void CGLElement::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    RemoveFirst(m_WorkList, pGone);
    RemoveFirst(m_WorkList2, pGone);
    // The parent hears of the removal only if the document asks for such reports and the parent
    // still holds something.
    if (m_pDocument && m_pDocument->ReportsRemovalsToParents() && m_pParentDevice &&
        m_pParentDevice->HoldsAnything())
        m_pParentDevice->ForgetHeldObject(pGone);
    if (m_pAttachedTo == pGone)
    {
        m_pAttachedTo = nullptr;
        m_bAttached = 0;
    }
    // Access points: a deleted element leaves both the holders and the waiters, so no entry
    // keeps a pointer to it.
    if (!m_pRarities)
        return;
    auto& access = m_pRarities->access;
    for (auto it = access.begin(); it != access.end();)
    {
        CAccessEntry* pEntry = it->second;
        for (size_t i = 0; i < pEntry->m_Holders.size();)
        {
            // After an erase the next holder has moved to index i, so i advances only when nothing
            // was removed. Holder and priority must go at the same index, or later priorities
            // would belong to the wrong holders.
            if (pEntry->m_Holders[i] == pGone)
            {
                pEntry->m_Holders.erase(pEntry->m_Holders.begin() + static_cast<long>(i));
                pEntry->m_HolderPriorities.erase(pEntry->m_HolderPriorities.begin() +
                                                 static_cast<long>(i));
                --pEntry->m_nHolders;
                // This call needs pGone to be a live object still, so the notice has to come
                // before its memory is freed.
                if (pGone->NeedsExclusiveAccess() && pEntry->m_nExclusiveHolders > 0)
                    --pEntry->m_nExclusiveHolders;
            }
            else
                ++i;
        }
        for (size_t i = 0; i < pEntry->m_Waiters.size();)
        {
            if (pEntry->m_Waiters[i] == pGone)
            {
                pEntry->m_Waiters.erase(pEntry->m_Waiters.begin() + static_cast<long>(i));
                pEntry->m_WaiterPriorities.erase(pEntry->m_WaiterPriorities.begin() +
                                                 static_cast<long>(i));
            }
            else
                ++i;
        }
        // An entry with neither holder nor waiter is freed, and the iterator returned by erase
        // carries the loop on.
        if (pEntry->m_Holders.empty() && pEntry->m_Waiters.empty())
        {
            delete pEntry;
            it = access.erase(it);
        }
        else
            ++it;
    }
}

void CGLElement::SelectHeldForDeletion(CGLElement* p)
{
    SelectForDeletion(m_pDocument, p);
}

void CGLElement::SelectPlacedDevicesForDeletion()
{
    if (m_pDocument == nullptr)
        return;
    CElementList placed;
    m_pDocument->CollectPlacedDevices(this, placed);
    for (CGLElement* p : placed)
        SelectHeldForDeletion(p);
}

void CGLElement::DeleteHeldObjects()
{
    if (m_pDocument == nullptr)
        return;
    auto select = [this](CGLElement* p) { SelectHeldForDeletion(p); };
    // The loops run over copies, so a selection that changes the element's own lists cannot upset
    // them. The slot array below is copied for the same reason.
    const CElementList aWork = m_WorkList, aWork2 = m_WorkList2;
    for (CGLElement* p : aWork)
        select(p);
    for (CGLElement* p : aWork2)
        select(p);
    select(m_pHeldObject1);
    select(m_pHeldObject2);
    if (m_pSlotArray)
        for (CGLElement* p : CElementList(*m_pSlotArray))
            select(p);
    // Loads that name this element as their holder though it does not hold them go with it.
    CElementList aUnheld;
    m_pDocument->CollectUnheldLoads(this, aUnheld);
    for (CGLElement* p : aUnheld)
        select(p);
}

void CGLElement::RemoveFromLists(CGLElement* pElement)
{
    // A null argument must stop here: the erasures below would otherwise take out null entries.
    if (pElement == nullptr || pElement == this)
        return;
    for (CGLElement** pp :
         {&m_pNextDevice, &m_pBranchNextDevice, &m_pBranchNextDevice2, &m_pPreviousDevice,
          &m_pPreviousDevice2, &m_pPreviousDevice3, &m_pPreviousDevice4, &m_pPreviousBranchDevice,
          &m_pPreviousBranchDevice2, &m_pHeldObject1, &m_pHeldObject2, &m_pParentDevice})
        if (*pp == pElement)
            *pp = nullptr;
    if (m_pAttachedTo == pElement)
    {
        m_pAttachedTo = nullptr;
        m_bAttached = 0;
    }
    // Unlike OnElementDeleted, which takes out one occurrence per work list, this removes each
    // occurrence.
    for (CElementList* pList : {&m_WorkList, &m_WorkList2, &m_ChildList, &m_TargetList})
        pList->erase(std::remove(pList->begin(), pList->end(), pElement), pList->end());
    if (m_pRarities)
        std::erase(m_pRarities->sources, pElement);
    // A slot is set to null rather than erased, so the slots after it keep their index.
    if (m_pSlotArray)
        std::replace(m_pSlotArray->begin(), m_pSlotArray->end(), pElement,
                     static_cast<CGLElement*>(nullptr));
    if (m_pRarities)
        for (auto* pMap : {&m_pRarities->neighbours, &m_pRarities->neighbours2})
            std::erase_if(*pMap,
                          [pElement](const auto& entry) { return entry.second == pElement; });
    RemoveConnectionsTo(pElement);
    RemoveIncomingConnectionsFrom(pElement);
}

void CGLElement::RebuildNameMaps(const CElementList& elements,
                                 const std::map<std::string, CGLElement*>& substitutes,
                                 CElementList& dropped)
{
    // True means that p is set and not among the elements to keep. The test also notes p in
    // dropped, once however many lists name it. Null counts as inside, so null entries stay.
    auto outside = [&elements, &dropped](CGLElement* p)
    {
        if (p == nullptr || std::find(elements.begin(), elements.end(), p) != elements.end())
            return false;
        if (std::find(dropped.begin(), dropped.end(), p) == dropped.end())
            dropped.push_back(p);
        return true;
    };
    for (CElementList* pList : {&m_WorkList, &m_WorkList2, &m_TargetList})
        std::erase_if(*pList, outside);
    if (m_pRarities)
        std::erase_if(m_pRarities->sources, outside);
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2, &m_pParentDevice})
        if (outside(*pp))
            *pp = nullptr;
    // A neighbour that another element now stands for is replaced, under its current name.
    if (m_pRarities)
        for (auto* pMap : {&m_pRarities->neighbours, &m_pRarities->neighbours2})
            RemapMap(*pMap, elements, substitutes, dropped);
    // The link record is freed inside the test, which works because erase_if applies it exactly
    // once to each entry. Only the pointer is left to remove.
    for (CLinkInfoList* pList : {&m_ConnectionList, &m_IncomingConnectionList})
        std::erase_if(*pList,
                      [&outside](CLinkInfo* p)
                      {
                          if (!outside(p->m_pElement))
                              return false;
                          delete p;
                          return true;
                      });
    NoteConnectionChange();
}

// ---- Access points ----

int CGLElement::GetAccessLimit(const std::string& strKey, CGLElement* /*pRequester*/)
{
    // Keys that start with one of these prefixes admit one holder whatever m_nMaxOfAccess says.
    // The comparison is anchored at position 0, so the word further inside a key has no effect.
    if (strKey.rfind("OUTPUT|", 0) == 0 || strKey.rfind("INPUT|", 0) == 0)
        return 1;
    return m_nMaxOfAccess;
}

// Looks only: a key without an entry gives null and creates none.
const CAccessEntry* CGLElement::FindAccessEntry(const std::string& strKey) const
{
    const auto& access = GetAccessMap();
    auto it = access.find(strKey);
    return it == access.end() ? nullptr : it->second;
}

namespace
{
// Two rules fill a point: the holder count has reached a positive limit, or an exclusive point has
// an exclusive holder. With limit 2 the second holder fills it; a limit of 0 never does.
bool IsPointFull(const CAccessEntry& e, int nLimit, bool bExclusivePoint)
{
    return (nLimit > 0 && e.m_nHolders >= nLimit) || (bExclusivePoint && e.m_nExclusiveHolders > 0);
}
} // namespace

// Returns 1 when access is granted and 0 when the requester has been queued and must ask again.
// Holders are kept from highest to lowest priority, and newcomers join behind their equals.
int CGLElement::RequestAccess(CGLElement* pRequester, const std::string& strKey, int* pFull,
                              int* pBusy, int nPriority)
{
    int nDummyFull = 0, nDummyBusy = 0;
    int& full = pFull ? *pFull : nDummyFull;
    int& busy = pBusy ? *pBusy : nDummyBusy;
    const int nLimit = GetAccessLimit(strKey, pRequester);
    const bool bExclusiveRequester = pRequester && pRequester->NeedsExclusiveAccess();
    const bool bExclusivePoint = IsExclusiveAccessPoint() != 0;
    full = 0;
    busy = 0;
    // A point with neither limit nor exclusivity keeps no entry at all. ReleaseAccess makes the
    // same test, so the two must change together.
    if (nLimit < 1 && !bExclusivePoint)
        return 1;
    if (bExclusivePoint)
        busy = 1;

    // The element's record of rarities is made with its first entry, as the entry is.
    const auto& known = GetAccessMap();
    auto found = known.find(strKey);
    if (found == known.end())
    {
        auto* pEntry = new CAccessEntry;
        pEntry->m_nHolders = 1;
        pEntry->m_nExclusiveHolders = bExclusiveRequester ? 1 : 0;
        pEntry->m_Holders.push_back(pRequester);
        pEntry->m_HolderPriorities.push_back(nPriority);
        // The holders do not name the point among their links: it hears of their deletion.
        if (known.empty() && m_pDocument != nullptr)
            m_pDocument->HearOfEveryDeletion(this);
        AccessMap().emplace(strKey, pEntry);
        // The first holder may already fill the point, as with limit 1: access is granted and full
        // is reported in the same call.
        if (IsPointFull(*pEntry, nLimit, bExclusivePoint))
            full = busy = 1;
        return 1;
    }
    CAccessEntry& e = *found->second;
    if (!e.m_Waiters.empty() && e.m_Waiters.front() != pRequester)
    {
        full = busy = 1;
        // Refused requesters ask again every sub-step: one already queued keeps its place, so
        // the queue neither grows without end nor keeps a stale copy that blocks the point.
        if (std::find(e.m_Waiters.begin(), e.m_Waiters.end(), pRequester) != e.m_Waiters.end())
            return 0;
        // Behind every waiter of equal or higher priority: equal waiters are served in order.
        size_t i = 0;
        // With waiting priorities 5, 3, 3 a request of 3 goes to index 3 and one of 4 to index 1.
        while (i < e.m_Waiters.size() && e.m_WaiterPriorities[i] >= nPriority)
            ++i;
        e.m_Waiters.insert(e.m_Waiters.begin() + static_cast<long>(i), pRequester);
        e.m_WaiterPriorities.insert(e.m_WaiterPriorities.begin() + static_cast<long>(i), nPriority);
        return 0;
    }
    // Here the requester heads the queue. It is taken off before its claim is tested and goes back
    // to the front if refused.
    if (!e.m_Waiters.empty())
    {
        e.m_Waiters.erase(e.m_Waiters.begin());
        e.m_WaiterPriorities.erase(e.m_WaiterPriorities.begin());
    }
    // Inserts holder and priority at the same index and raises the counts, then reports whether
    // the point is now full.
    auto grant = [&](size_t nAt)
    {
        e.m_Holders.insert(e.m_Holders.begin() + static_cast<long>(nAt), pRequester);
        e.m_HolderPriorities.insert(e.m_HolderPriorities.begin() + static_cast<long>(nAt),
                                    nPriority);
        ++e.m_nHolders;
        if (bExclusiveRequester)
            ++e.m_nExclusiveHolders;
        if (IsPointFull(e, nLimit, bExclusivePoint))
            full = busy = 1;
        return 1;
    };
    int nCountDown = nLimit;
    bool bConflict = false;
    size_t i = 0;
    while (i < e.m_Holders.size() && (nLimit < 1 || nCountDown > 0) && !bConflict)
    {
        // A requester that outranks a holder is let in ahead of it without waiting, even past the
        // limit: with limit 1 and a holder of priority 1, a request of priority 2 brings the count
        // to 2.
        if (e.m_HolderPriorities[i] < nPriority)
            return grant(i);
        CGLElement* pHolder = e.m_Holders[i];
        // On an exclusive point an exclusive requester clashes with the holder it meets, and an
        // exclusive holder with whoever asks. Two that are not exclusive can share.
        if (bExclusivePoint &&
            (bExclusiveRequester || (pHolder && pHolder->NeedsExclusiveAccess())))
            bConflict = true;
        --nCountDown;
        ++i;
    }
    // The countdown falls by one for each holder of equal or higher priority. With limit 2,
    // holders 5 and 5 and a request of 3 it reaches 0 and the request is refused.
    if ((nLimit > 0 && nCountDown <= 0) || bConflict)
    {
        full = 1;
        // The front is the right place: the queue was empty or this requester was its head.
        e.m_Waiters.insert(e.m_Waiters.begin(), pRequester);
        e.m_WaiterPriorities.insert(e.m_WaiterPriorities.begin(), nPriority);
        return 0;
    }
    return grant(e.m_Holders.size());
}

// Serves a holder that leaves as well as a waiter that gives up; for anyone else the lists stay
// unchanged. No waiter is called from here: the head of the queue gets its place when it asks
// again.
void CGLElement::ReleaseAccess(CGLElement* pRequester, const std::string& strKey, int* pFull,
                               int* pBusy)
{
    int nDummyFull = 0, nDummyBusy = 0;
    int& full = pFull ? *pFull : nDummyFull;
    int& busy = pBusy ? *pBusy : nDummyBusy;
    full = 0;
    busy = 0;
    const int nLimit = GetAccessLimit(strKey, pRequester);
    const bool bExclusivePoint = IsExclusiveAccessPoint() != 0;
    if ((nLimit < 1 && !bExclusivePoint) || !m_pRarities)
        return;
    auto& access = m_pRarities->access;
    auto it = access.find(strKey);
    if (it == access.end())
        return;
    CAccessEntry& e = *it->second;
    auto h = std::find(e.m_Holders.begin(), e.m_Holders.end(), pRequester);
    if (h != e.m_Holders.end())
    {
        // The index is taken before the erase, which invalidates h, because the priority sits at
        // the same index.
        const long n = h - e.m_Holders.begin();
        e.m_Holders.erase(h);
        e.m_HolderPriorities.erase(e.m_HolderPriorities.begin() + n);
        --e.m_nHolders;
        if (pRequester && pRequester->NeedsExclusiveAccess() && e.m_nExclusiveHolders > 0)
            --e.m_nExclusiveHolders;
        // An entry with waiters but no holder is kept, so that the queue's order still holds for
        // the next request.
        if (e.m_Holders.empty() && e.m_Waiters.empty())
        {
            delete it->second;
            access.erase(it);
            return;
        }
        // Full is judged after the departure. With limit 1 and two holders, one let in by
        // priority, the point is still full when one leaves.
        if (IsPointFull(e, nLimit, bExclusivePoint))
            full = 1;
        if (!e.m_Holders.empty() && (nLimit > 0 || bExclusivePoint))
            busy = 1;
        return;
    }
    if (IsPointFull(e, nLimit, bExclusivePoint))
        full = 1;
    auto w = std::find(e.m_Waiters.begin(), e.m_Waiters.end(), pRequester);
    if (w != e.m_Waiters.end())
    {
        const long n = w - e.m_Waiters.begin();
        e.m_Waiters.erase(w);
        e.m_WaiterPriorities.erase(e.m_WaiterPriorities.begin() + n);
    }
    // An entry lives while it has a holder or a waiter.
    if (e.m_Holders.empty() && e.m_Waiters.empty())
    {
        delete it->second;
        access.erase(it);
    }
}

void CGLElement::ResetAttributes()
{
    if (!m_pRarities)
        return;
    // The map owns its entries, so they are freed before the pointers are cleared; holders and
    // waiters are forgotten with them.
    for (auto& [strKey, pEntry] : m_pRarities->access)
        delete pEntry;
    m_pRarities->access.clear();
}
