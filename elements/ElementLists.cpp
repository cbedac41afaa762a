/*
 * Deletes elements singly, by list or as the document's selection, and searches, sorts and
 * measures element lists. SelectForDeletion puts an element into the selection and then has it
 * deal with what it holds; DeleteSelection weeds out the protected entries and removes the rest
 * from the end. Removal goes through the registry interface that Registry gets from the document.
 * Removing an element can change the very list being walked, so the loops work on a copy, restart
 * at the end or empty the list first.
 */
#include "elements/ElementLists.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FlowLinks.h"
#include "elements/MessageValues.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
CElementRegistryServices* Registry(CElementDocServices* pDocument)
{
    // Gives null for a null document and for one that does not offer the registry interface, so
    // callers test the result.
    return dynamic_cast<CElementRegistryServices*>(pDocument);
}

bool IsUserSelected(const std::vector<CGLElement*>& users, CGLElement* p)
{
    return std::find(users.begin(), users.end(), p) != users.end();
}

// An element that deletion leaves alone: it hangs on a group shown expanded, or on a locked
// attachment.
bool IsKeptAttached(CElementRegistryServices* pReg, CGLElement* p)
{
    // The element's own lock does not count here, unlike in the first loop of DeleteSelection.
    return (p->IsAttached() && pReg->IsGroupMembersMode()) ||
           (p->IsAttached() && p->HasLockedAncestor());
}
} // namespace

// ---- Removal ----

void SelectForDeletion(CElementDocServices* pDocument, CGLElement* pElement)
{
    // One already selected joins no second time, so holders that hold one another in a damaged
    // model are walked once.
    if (pDocument == nullptr || pElement == nullptr || pElement->IsSelected())
        return;
    pElement->SetSelected(1);
    // Listed before what it holds: the selection is deleted from its end, so held loads leave
    // first and their undo records still name their holder.
    pDocument->AddToSelection(pElement);
    pElement->DeleteHeldObjects();
}

void SelectListForDeletion(CElementDocServices* pDocument, const CElementList& list)
{
    // Walks a copy, so the caller's list may change, or be the selection itself, while entries are
    // being selected.
    for (CGLElement* p : CElementList(list))
        SelectForDeletion(pDocument, p);
}

// Works in stages: drop protected entries, add what the others hold, drop locked loads whose
// holder was not chosen, then remove. Without a registry nothing happens.
void DeleteSelection(CElementDocServices* pDocument)
{
    CElementRegistryServices* pReg = Registry(pDocument);
    if (pReg == nullptr)
        return;
    pReg->BeginUndoGroup();
    CElementList& selection = pReg->GetSelectionList();

    // Remembers what was chosen before held objects join the selection; the later stages tell the
    // two apart by it.
    std::vector<CGLElement*> users;
    // Runs backwards, so erasing entry i does not shift the entries still to be visited.
    for (std::size_t i = selection.size(); i-- > 0;)
    {
        CGLElement* p = selection[i];
        const bool bProtected = p->GetLock() || (pReg->IsGroupMembersMode() && p->IsAttached()) ||
                                (p->IsAttached() && p->HasLockedAncestor());
        if (bProtected)
        {
            p->SetSelected(0);
            HighlightElementLinks(p, 0);
            selection.erase(selection.begin() + static_cast<long>(i));
        }
        else
            users.push_back(p);
    }

    // Called directly, because SelectForDeletion turns away elements that are already selected.
    // The copy keeps the loop valid when held objects are appended to the selection.
    for (CGLElement* p : CElementList(selection))
        p->DeleteHeldObjects();

    // Held objects stand behind the chosen ones, so the scan from the end stops at the first
    // chosen entry. With A and B chosen and a1, b1 added, it checks b1 and a1 and stops at B.
    for (std::size_t i = selection.size(); i-- > 0;)
    {
        CGLElement* p = selection[i];
        if (IsUserSelected(users, p))
            break;
        if (!(p->IsAttached() && p->GetLock()))
            continue;
        bool bHolderChosen = false;
        int nGuard = 0;
        // Climbs through all holders, not just the nearest: a locked load stays selected if any of
        // them was chosen. The step limit ends the climb when parents form a cycle.
        for (CGLElement* pParent = p->GetParentDevice(); pParent && nGuard < 100000;
             pParent = pParent->GetParentDevice(), ++nGuard)
            if (IsUserSelected(users, pParent))
            {
                bHolderChosen = true;
                break;
            }
        if (!bHolderChosen)
        {
            p->SetSelected(0);
            selection.erase(selection.begin() + static_cast<long>(i));
        }
    }

    if (pReg->IsRunning())
    {
        // During a run elements are only handed over for later removal. Kept ones are passed over
        // and stay in the selection.
        for (CGLElement* p : CElementList(selection))
            if (!IsKeptAttached(pReg, p))
            {
                pReg->RecordElementCommand(p, 4);
                pReg->RemoveElementLater(p);
            }
        return;
    }

    CElementList kept;
    while (!selection.empty())
    {
        CGLElement* p = selection.back();
        if (IsKeptAttached(pReg, p))
        {
            // Set aside so that the loop can reach the entries before it; the loop ends only when
            // the selection is empty.
            selection.pop_back();
            kept.push_back(p);
            continue;
        }
        pReg->RecordElementCommand(p, 4);
        // RemoveElement may itself take the element out of the selection. The size and last entry
        // show whether it did; without the pop below, an entry left in place would be met again
        // forever.
        const std::size_t nBefore = selection.size();
        pReg->RemoveElement(p, 0);
        if (selection.size() == nBefore && !selection.empty() && selection.back() == p)
            selection.pop_back(); // an element outside the model leaves the selection too
    }
    // Kept entries were collected from the end, so K1, K2 arrive as K2, K1 and are turned back to
    // their old order.
    std::reverse(kept.begin(), kept.end());
    selection.insert(selection.begin(), kept.begin(), kept.end());
    pReg->CommitUndoGroup();
}

void RemoveElementsOfList(CElementDocServices* pDocument, CElementList& list, bool bNow)
{
    CElementRegistryServices* pReg = Registry(pDocument);
    if (pReg)
    {
        std::size_t i = list.size();
        while (i > 0)
        {
            --i;
            // The list may have shrunk by more than one entry. If i is 3 and only 2 entries
            // remain, the walk resumes at index 1.
            if (i >= list.size())
            {
                i = list.size();
                continue;
            }
            CGLElement* p = list[i];
            if (p == nullptr)
                continue;
            const std::size_t nCount = list.size();
            if (bNow)
            {
                p->SetLock(0);
                pReg->RemoveElement(p, 0);
                if (list.size() != nCount)
                    i = list.size(); // the removal changed the list: restart at its end
            }
            else
            {
                p->SetParentDevice(nullptr);
                p->SetLock(0);
                pReg->RemoveElementLater(p);
            }
        }
    }
    // Runs without a registry too; the entries are then dropped from the list but not removed.
    list.clear();
}

// Resets and unlocks the element before removing it, then clears the caller's pointer, so the
// reference does not outlive the removal.
void ReleaseElement(CElementDocServices* pDocument, CGLElement*& pReference)
{
    if (pReference == nullptr)
        return;
    pReference->ResetForRun();
    pReference->SetLock(0);
    if (CElementRegistryServices* pReg = Registry(pDocument))
        pReg->RemoveElement(pReference, 0);
    pReference = nullptr;
}

// True only when the element was missing from the registry's list and has been handed over for
// later removal. Null, the two excluded kinds and a missing registry all give false.
bool CheckElementInDocument(CElementDocServices* pDocument, CGLElement* pElement)
{
    if (pElement == nullptr || IsKindOfClassName(pElement, "CGLMovableRack") ||
        IsKindOfClassName(pElement, "CGLConveyerBlock"))
        return false;
    CElementRegistryServices* pReg = Registry(pDocument);
    if (pReg == nullptr || pReg->IsInElementList(pElement))
        return false;
    ShowMessageBox(
        qtext::Format("DEBUG: デバイス %s が m_GLElementList に接続されていません。削除します。",
                      pElement->GetName().c_str()),
        MB_OK);
    pReg->RemoveElementLater(pElement);
    return true;
}

void RemoveDummyBoxes(CElementList& list, CElementDocServices* pDocument)
{
    CElementRegistryServices* pReg = Registry(pDocument);
    for (auto it = list.begin(); it != list.end();)
    {
        CGLElement* p = *it;
        if (p && p->IsDummy())
        {
            it = list.erase(it);
            // Unregistered before the delete, so the registry's list does not keep a pointer to
            // freed memory.
            if (pReg && pReg->IsInElementList(p))
                pReg->UnregisterElement(p);
            delete p;
        }
        else
            ++it;
    }
}

// Takes out the first dummy whose x equals the given value exactly, with no tolerance. It is not
// deleted; the caller receives it.
CGLElement* TakeDummyBoxAt(CElementList& list, float x)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (CGLElement* p = *it; p && p->IsDummy() && p->GetPositionX() == x)
        {
            list.erase(it);
            return p;
        }
    return nullptr;
}

int CountRealLoads(const CElementList& list)
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](CGLElement* p) { return p && !p->IsDummy(); }));
}

// The list owns its messages: each is traced while it still exists, then freed.
void DeleteMessages(CGLElement* pElement, std::vector<CMessage*>& list, bool bTrace)
{
    for (CMessage* p : list)
    {
        if (bTrace && pElement && pElement->m_pDocument && p)
            pElement->m_pDocument->TraceEvent(CommandTextOfMessage(*p), 3, 11, pElement);
        delete p;
    }
    list.clear();
}

void RecordElementsCommand(CElementDocServices* pDocument, const CElementList& list, int nKind)
{
    if (CElementRegistryServices* pReg = Registry(pDocument))
        for (CGLElement* p : list)
            pReg->RecordElementCommand(p, nKind);
}

// ---- List functions ----

CGLElement* RemoveHeadObject(CElementList& list)
{
    if (list.empty())
        return nullptr;
    CGLElement* p = list.front();
    list.erase(list.begin());
    return p;
}

CGLElement* FindElementByName(const CElementList& list, const std::string& strName)
{
    for (CGLElement* p : list)
        if (p && p->GetName() == strName)
            return p;
    return nullptr;
}

bool IndexOfObject(const CElementList& list, const CGLElement* pObject, int& nIndex)
{
    auto it = std::find(list.begin(), list.end(), pObject);
    nIndex = it == list.end() ? -1 : static_cast<int>(it - list.begin());
    return nIndex >= 0;
}

// Out-of-range positions are clamped: in a list of 3, position -2 inserts at the front and 7
// appends.
void InsertObjectAt(CElementList& list, CGLElement* pObject, int n)
{
    if (n < 0)
        n = 0;
    if (static_cast<std::size_t>(n) >= list.size())
        list.push_back(pObject);
    else
        list.insert(list.begin() + n, pObject);
}

void CopyPtrListToObList(const CElementList& source, CElementList& destination)
{
    destination = source;
}

void AppendUnique(CElementList& list, const CElementList& source)
{
    // Checks against the growing list, so an element that occurs twice in the source is added
    // once.
    for (CGLElement* p : source)
        if (std::find(list.begin(), list.end(), p) == list.end())
            list.push_back(p);
}

// Keeps the first occurrence of each pointer in its old order; several null entries shrink to one.
void RemoveDuplicates(CElementList& list)
{
    std::unordered_set<const CGLElement*> seen;
    CElementList kept;
    kept.reserve(list.size());
    for (CGLElement* p : list)
        if (seen.insert(p).second)
            kept.push_back(p);
    list.swap(kept);
}

// An unknown key number gives every entry an empty key and leaves the order unchanged.
void SortByTextKey(CElementList& list, int nKey)
{
    auto key = [nKey](CGLElement* p) -> std::string
    {
        switch (nKey)
        {
        case 1:
            return p->GetDestination();
        case 2:
            return p->GetShiwakeCode();
        case 3:
            return p->GetBarCode();
        case 4:
            return p->GetRoute();
        case 8:
            return p->GetName();
        default:
            return {};
        }
    };
    // An exchange sort: each position is exchanged with every later element whose key is
    // smaller, so loads of equal keys come out in the order a worker then meets them.
    std::vector<std::pair<std::string, CGLElement*>> keyed;
    // Keys are read once per element and compared as code page bytes.
    keyed.reserve(list.size());
    for (CGLElement* p : list)
        keyed.emplace_back(CodePageBytes(key(p)), p);
    // Equal keys may change places: b1, b2, a becomes a, b2, b1. A stable sort would give a, b1,
    // b2.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        for (std::size_t j = i + 1; j < keyed.size(); ++j)
            if (keyed[j].first < keyed[i].first)
                std::swap(keyed[i], keyed[j]);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list[i] = keyed[i].second;
}

void SortByPositionKey(CElementList& list, int nAxis)
{
    auto key = [nAxis](CGLElement* p) -> float
    {
        switch (nAxis)
        {
        case 5:
            return p->GetPositionX();
        case 6:
            return p->GetPositionZ();
        case 7:
            return p->GetPositionY();
        default:
            return 0.0f;
        }
    };
    // Stable, so elements at equal positions keep their order, as does the whole list for an
    // unknown axis number.
    std::stable_sort(list.begin(), list.end(),
                     [&](CGLElement* a, CGLElement* b) { return key(a) < key(b); });
}

void SortStringList(std::vector<std::string>& list)
{
    std::stable_sort(list.begin(), list.end(), CodePageLess);
}

// The gap is added after the last element too: lengths 1 and 2 with gap 0.5 give 4. A given list
// takes precedence, and the element may then be null.
float GetTotalWorkLength(CGLElement* pElement, float fGap, const CElementList* pList)
{
    if (pList == nullptr)
    {
        if (pElement == nullptr)
            return 0.0f;
        pList = &pElement->GetWorkList();
    }
    float fSum = 0.0f;
    for (CGLElement* p : *pList)
        if (p)
            fSum += p->GetLength() + fGap;
    return fSum;
}

void RemoveLoadsOfLists(CGLElement* pOwner, std::initializer_list<CElementList*> lists,
                        bool bCutLoose)
{
    CElementRegistryServices* pRegistry = RegistryOf(pOwner);
    for (CElementList* pList : lists)
    {
        CElementList loads;
        // Empties the owner's list before any removal, so code that runs during removal finds it
        // empty and cannot disturb this loop.
        loads.swap(*pList);
        for (CGLElement* p : loads)
        {
            if (p == nullptr)
                continue;
            // Only loads whose parent is this owner are cut loose; one that already hangs on
            // another holder keeps its link.
            if (bCutLoose && p->GetParentDevice() == pOwner)
                p->SetParentLink(nullptr);
            if (pRegistry)
                pRegistry->RemoveElement(p, 1);
        }
    }
}
