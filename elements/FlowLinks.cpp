/*
 * Links between flow elements are stored twice, as an outlet field on the source and as a mirror
 * record on the target, and the functions here make, cut, check, highlight and follow those pairs.
 * ConnectElements clears the outlet it replaces, sets the new one and then records the source in a
 * previous place or through AddFeeder. Cutting runs either through the element's own methods,
 * which clear a partner's matching records, or through UnlinkElementFrom, which pairs each link
 * with one mirror. Relations kept outside the plain fields are reached through CFlowLinkHooks,
 * found by a cast.
 */
#include "elements/FlowLinks.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "kernel/OrderedStringMap.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Does nothing when the element yields no registry. ConnectElements and UnlinkElementFrom call it
// only after a link has really changed.
void MarkModified(CGLElement* pElement)
{
    if (CElementRegistryServices* pReg = RegistryOf(pElement))
    {
        pReg->SetModifiedFlag(true);
        pReg->NoteFlowLinkChange();
    }
}

// The first free previous place of pTo, 0 to 3, or -1 when all four are taken.
int FreePreviousPlace(CGLElement* pTo)
{
    if (pTo->GetPreviousDevice() == nullptr)
        return 0;
    if (pTo->GetPreviousDevice2() == nullptr)
        return 1;
    if (pTo->GetPreviousDevice3() == nullptr)
        return 2;
    if (pTo->GetPreviousDevice4() == nullptr)
        return 3;
    return -1;
}

// pFrom must not be null, since a null would match any empty place; ConnectElements rules that out
// at its start.
bool HoldsPreviousPlace(const CGLElement* pTo, const CGLElement* pFrom)
{
    return pTo->m_pPreviousDevice == pFrom || pTo->m_pPreviousDevice2 == pFrom ||
           pTo->m_pPreviousDevice3 == pFrom || pTo->m_pPreviousDevice4 == pFrom;
}

// A plain (next) link into the fourth place marks the target; a branch link does not.
void TakePreviousPlace(CGLElement* pTo, int nPlace, CGLElement* pFrom, bool bPlain)
{
    // nPlace must be 0 to 3. A -1 from FreePreviousPlace would land in the default case and be
    // written to the fourth place, so the caller has to make sure of a free place first.
    switch (nPlace)
    {
    case 0:
        pTo->SetPreviousDevice(pFrom);
        break;
    case 1:
        pTo->SetPreviousDevice2(pFrom);
        break;
    case 2:
        pTo->SetPreviousDevice3(pFrom);
        break;
    default:
        pTo->SetPreviousDevice4(pFrom);
        if (bPlain)
            pTo->SetSelected(1);
        break;
    }
}

// Clears the first previous place of pTo that holds pFrom: one link made into pTo took one place.
bool ForgetPreviousPlace(CGLElement* pTo, CGLElement* pFrom)
{
    // pFrom must not be null here either: an empty place would then count as a match and the
    // result would be true.
    for (CGLElement** pp : {&pTo->m_pPreviousDevice, &pTo->m_pPreviousDevice2,
                            &pTo->m_pPreviousDevice3, &pTo->m_pPreviousDevice4})
        if (*pp == pFrom)
        {
            *pp = nullptr;
            return true;
        }
    return false;
}

// Clears one downstream link field of pOwner that points to pElement (null: whatever it points
// to) and the partner's record of it.
void ClearDownstreamLink(CGLElement* pOwner, CGLElement*& pField, CGLElement* pElement)
{
    // The partner is copied first because pField is a reference to the owner's own field, and the
    // partner must still be reachable until its three kinds of record are cleared.
    CGLElement* pPartner = pField;
    if (pPartner == nullptr || (pElement != nullptr && pElement != pPartner))
        return;
    pPartner->ClearPreviousLinksTo(pOwner);
    pPartner->ClearPreviousBranchLinkTo(pOwner);
    pPartner->ClearPreviousBranch2LinkTo(pOwner);
    pPartner->SetHighlight(0);
    pField = nullptr;
}

CFlowLinkHooks* HooksOf(CGLElement* p)
{
    // Gives null for an element whose class does not implement the hooks, and for a null element,
    // so each caller tests the result before using it.
    return dynamic_cast<CFlowLinkHooks*>(p);
}
} // namespace

// ---- Element operations ----

bool CGLElement::DisconnectNext(CGLElement* pElement)
{
    bool bMatched = false;
    // Matching uses this snapshot, not the live fields, so a link that validation sets to null
    // further down still counts as matched.
    CGLElement* const aStart[3] = {m_pNextDevice, m_pBranchNextDevice, m_pBranchNextDevice2};
    // A load leaving the model has no outlets: nothing to cut (every field matches no element).
    if (aStart[0] == nullptr && aStart[1] == nullptr && aStart[2] == nullptr)
        return pElement == nullptr;
    CGLElement** const aField[3] = {&m_pNextDevice, &m_pBranchNextDevice, &m_pBranchNextDevice2};
    static const char* const aName[3] = {"m_pNextDevice", "m_pBranchNextDevice",
                                         "m_pBranchNextDevice2"};
    for (int i = 0; i < 3; ++i)
    {
        if (pElement != nullptr && pElement != aStart[i])
            continue;
        bMatched = true;
        CGLElement*& pField = *aField[i];
        // A link to an element outside the document becomes null here, so the block below never
        // calls into it. The name in aName is only passed along for the check.
        ValidateElementLink(m_pDocument, aName[i], m_strName, pField);
        if (CGLElement* pPartner = pField)
        {
            pPartner->SetHighlight(0);
            pPartner->ClearPreviousLinksTo(this);
            pPartner->ClearPreviousBranchLinkTo(this);
            pPartner->ClearPreviousBranch2LinkTo(this);
        }
        pField = nullptr;
    }
    // Asking to cut everything (null) succeeds even when there was nothing to cut; asking for one
    // element succeeds only if some outlet held it.
    return bMatched || pElement == nullptr;
}

bool CGLElement::DisconnectPrevious(CGLElement* pElement)
{
    // A load leaving the model has no inlets: nothing to cut (every field matches no element).
    if (m_pPreviousDevice == nullptr && m_pPreviousDevice2 == nullptr &&
        m_pPreviousDevice3 == nullptr && m_pPreviousDevice4 == nullptr &&
        m_pPreviousBranchDevice == nullptr && m_pPreviousBranchDevice2 == nullptr)
        return pElement == nullptr;
    bool bMatched = false;
    CGLElement** const aField[6] = {&m_pPreviousDevice,       &m_pPreviousDevice2,
                                    &m_pPreviousDevice3,      &m_pPreviousDevice4,
                                    &m_pPreviousBranchDevice, &m_pPreviousBranchDevice2};
    // The snapshot matters because cutting one link can empty several fields: ClearNextLinkTo on
    // the partner calls back and clears every previous place here that holds it. With the same
    // partner in places 0 and 2, the pass for place 0 may empty both, and place 2 still matches by
    // its old value and finds a null field.
    CGLElement* aStart[6];
    for (int i = 0; i < 6; ++i)
        aStart[i] = *aField[i];
    static const char* const aName[6] = {"m_pPreviousDevice",       "m_pPreviousDevice2",
                                         "m_pPreviousDevice3",      "m_pPreviousDevice4",
                                         "m_pPreviousBranchDevice", "m_pPreviousBranchDevice2"};
    for (int i = 0; i < 6; ++i)
    {
        if (pElement != nullptr && pElement != aStart[i])
            continue;
        bMatched = true;
        CGLElement*& pField = *aField[i];
        ValidateElementLink(m_pDocument, aName[i], m_strName, pField);
        if (CGLElement* pPartner = pField)
        {
            pPartner->SetHighlight(0);
            // Only the partner's links that point here go: its other outlets stay.
            pPartner->ClearNextLinkTo(this);
            pPartner->ClearBranchNextLinkTo(this);
            pPartner->ClearBranchNext2LinkTo(this);
        }
        // Needed even after the partner's callback, because a partner with no outlet pointing here
        // does not call back and the field would keep its value.
        pField = nullptr;
    }
    return bMatched || pElement == nullptr;
}

void CGLElement::HighlightLinks(int bOn)
{
    // Downstream partners get code 2 and upstream partners code 3, or 0 for both when switching
    // off. A partner on both sides receives 3 last.
    CGLElement* const aDown[3] = {m_pBranchNextDevice, m_pBranchNextDevice2, m_pNextDevice};
    CGLElement* const aUp[6] = {m_pPreviousDevice,       m_pPreviousDevice2,
                                m_pPreviousDevice3,      m_pPreviousDevice4,
                                m_pPreviousBranchDevice, m_pPreviousBranchDevice2};
    for (CGLElement* p : aDown)
        if (p)
            p->SetHighlight(bOn ? 2 : 0);
    for (CGLElement* p : aUp)
        if (p)
            p->SetHighlight(bOn ? 3 : 0);
}

// Takes no record by default. ConnectElements calls it for a numbered inlet, in place of filling a
// previous place, with kind 0 for the next link and 1 or 2 for the branches.
void CGLElement::AddFeeder(CGLElement* /*pFeeder*/, int /*nKind*/, int /*nInlet*/)
{
}

// A null pElement cuts the next link whatever it points to; otherwise the link goes only if it
// points to pElement. The same holds for the two branch versions below.
void CGLElement::ClearNextLinkTo(CGLElement* pElement)
{
    ClearDownstreamLink(this, m_pNextDevice, pElement);
}

void CGLElement::ClearBranchNextLinkTo(CGLElement* pElement)
{
    ClearDownstreamLink(this, m_pBranchNextDevice, pElement);
}

void CGLElement::ClearBranchNext2LinkTo(CGLElement* pElement)
{
    ClearDownstreamLink(this, m_pBranchNextDevice2, pElement);
}

bool CGLElement::ClearPreviousLinksTo(CGLElement* pElement)
{
    bool bCleared = false;
    // Clears every matching place, not just the first, and tells the source nothing. The null test
    // keeps empty places from being reported as cleared when pElement is null.
    for (CGLElement** pp :
         {&m_pPreviousDevice, &m_pPreviousDevice2, &m_pPreviousDevice3, &m_pPreviousDevice4})
        if (*pp == pElement && *pp != nullptr)
        {
            *pp = nullptr;
            bCleared = true;
        }
    return bCleared;
}

// Unlike the downstream versions, a null pElement clears nothing here.
bool CGLElement::ClearPreviousBranchLinkTo(CGLElement* pElement)
{
    if (m_pPreviousBranchDevice == nullptr || m_pPreviousBranchDevice != pElement)
        return false;
    m_pPreviousBranchDevice = nullptr;
    return true;
}

bool CGLElement::ClearPreviousBranch2LinkTo(CGLElement* pElement)
{
    if (m_pPreviousBranchDevice2 == nullptr || m_pPreviousBranchDevice2 != pElement)
        return false;
    m_pPreviousBranchDevice2 = nullptr;
    return true;
}

// ---- Free functions ----

bool ConnectElements(CGLElement* pFrom, CGLElement* pTo, bool bBranch, int nInlet, int nBranchIndex,
                     bool bDisconnectFirst)
{
    if (pFrom == nullptr || pTo == nullptr)
        return false;
    bool bResult = false;
    int nInlets = 0, nOutlets = 0;
    // The counts are asked for only when an inlet number is given. A target that answers false is
    // linked through its four previous places, and the inlet number is then ignored.
    if (nInlet > 0 && pTo->GetConnectionCounts(&nInlets, &nOutlets))
    {
        if (nInlets <= 0)
            return false;
        if (bDisconnectFirst)
        {
            // Both sides are asked because either may hold a record the other lacks. Only links
            // between these two elements are cut, as neither argument is null.
            pFrom->DisconnectNext(pTo);
            pTo->DisconnectPrevious(pFrom);
        }
        // Another branch index only disconnects (a kind of 3 or more).
        if (bBranch && nBranchIndex != 0 && nBranchIndex != 1)
            return false;
        if (!bBranch)
        {
            // Null means the old next link goes whatever its target, and that target drops its
            // record of pFrom. Setting the new link alone would leave the old target still listing
            // pFrom as previous.
            pFrom->ClearNextLinkTo(nullptr);
            pFrom->SetNextDevice(pTo);
        }
        else if (nBranchIndex == 0)
        {
            pFrom->ClearBranchNextLinkTo(nullptr);
            pFrom->SetBranchNextDevice(pTo);
        }
        else
        {
            pFrom->ClearBranchNext2LinkTo(nullptr);
            pFrom->SetBranchNextDevice2(pTo);
        }
        // Turns the branch index back into a kind: index 0 gives 1, index 1 gives 2, and a plain
        // link gives 0.
        pTo->AddFeeder(pFrom, bBranch ? nBranchIndex + 1 : 0, nInlet);
        bResult = true;
    }
    else
    {
        if (bDisconnectFirst)
        {
            pFrom->DisconnectNext(pTo);
            pTo->DisconnectPrevious(pFrom);
        }
        // A source whose replaced link already holds a previous place of the target frees that
        // place itself; one fed into a numbered inlet holds none, and a full target stays full.
        CGLElement* const pReplaced = !bBranch            ? pFrom->GetNextDevice()
                                      : nBranchIndex == 0 ? pFrom->GetBranchNextDevice()
                                                          : pFrom->GetBranchNextDevice2();
        // Example without disconnecting first: all four places are taken, pFrom sits in place 2
        // and its next link already leads to pTo. No place is free, yet the link can be remade,
        // because clearing the old one empties place 2 and the later search returns 2.
        const bool bPlace =
            FreePreviousPlace(pTo) >= 0 || (pReplaced == pTo && HoldsPreviousPlace(pTo, pFrom));
        if (bPlace && (!bBranch || nBranchIndex == 0 || nBranchIndex == 1))
        {
            // The old link goes only once the new one is sure to be made: a refused connection
            // must not cost the source its existing next link.
            if (!bBranch)
            {
                pFrom->ClearNextLinkTo(nullptr);
                pFrom->SetNextDevice(pTo);
            }
            else if (nBranchIndex == 0)
            {
                pFrom->ClearBranchNextLinkTo(nullptr);
                pFrom->SetBranchNextDevice(pTo);
            }
            else
            {
                pFrom->ClearBranchNext2LinkTo(nullptr);
                pFrom->SetBranchNextDevice2(pTo);
            }
            // Clearing the source's old link may have freed a place of the same target.
            TakePreviousPlace(pTo, FreePreviousPlace(pTo), pFrom, !bBranch);
            bResult = true;
        }
    }
    if (bResult)
        MarkModified(pFrom);
    return bResult;
}

bool ConnectElementsSimple(CGLElement* pFrom, CGLElement* pTo, int nKind, int nInlet)
{
    // Kind 1 becomes branch index 0 and kind 2 index 1. Kind 3 becomes index 2, which
    // ConnectElements refuses after it has cut the existing links, so the answer is false. Zero or
    // a negative kind makes a plain link.
    return ConnectElements(pFrom, pTo, nKind > 0, nInlet, nKind > 0 ? nKind - 1 : 0, true);
}

// Works from the fields of pA only; DisconnectElements calls it a second time with the elements
// swapped. True when any link, hook or neighbour record was removed.
bool UnlinkElementFrom(CGLElement* pA, CGLElement* pB)
{
    if (pA == nullptr || pB == nullptr)
        return false;
    bool bResult = false;
    // Each link of pA to pB goes together with exactly its own mirror on pB: a branch link made
    // by ConnectElements is mirrored in a previous place, and pB's links to other elements stay.
    auto unlink = [pB, &bResult](CGLElement*& pField)
    {
        pField = nullptr;
        pB->SetHighlight(0);
        bResult = true;
    };
    if (pA->m_pBranchNextDevice == pB)
    {
        // The branch field of pB is tried first, then one previous place. If pA reaches pB by both
        // its next and branch links, held in places 0 and 1, this step empties place 0 and the
        // next-link step empties place 1.
        if (!pB->ClearPreviousBranchLinkTo(pA))
            ForgetPreviousPlace(pB, pA);
        unlink(pA->m_pBranchNextDevice);
    }
    if (pA->m_pBranchNextDevice2 == pB)
    {
        if (!pB->ClearPreviousBranch2LinkTo(pA))
            ForgetPreviousPlace(pB, pA);
        unlink(pA->m_pBranchNextDevice2);
    }
    if (pA->m_pNextDevice == pB)
    {
        ForgetPreviousPlace(pB, pA);
        unlink(pA->m_pNextDevice);
    }
    // Each place of pA uses up one outlet of pB, in the order next, branch, second branch. If pB's
    // next and first branch links both lead here, the first matching place removes the next link
    // and the second removes the branch.
    for (CGLElement** pp : {&pA->m_pPreviousDevice, &pA->m_pPreviousDevice2,
                            &pA->m_pPreviousDevice3, &pA->m_pPreviousDevice4})
        if (*pp == pB)
        {
            if (pB->m_pNextDevice == pA)
                pB->m_pNextDevice = nullptr;
            else if (pB->m_pBranchNextDevice == pA)
                pB->m_pBranchNextDevice = nullptr;
            else if (pB->m_pBranchNextDevice2 == pA)
                pB->m_pBranchNextDevice2 = nullptr;
            unlink(*pp);
        }
    if (pA->m_pPreviousBranchDevice == pB)
    {
        // The outlet may already be null from the loop above or lead to another element, so it is
        // cleared only while it still points to pA.
        if (pB->m_pBranchNextDevice == pA)
            pB->m_pBranchNextDevice = nullptr;
        unlink(pA->m_pPreviousBranchDevice);
    }
    if (pA->m_pPreviousBranchDevice2 == pB)
    {
        if (pB->m_pBranchNextDevice2 == pA)
            pB->m_pBranchNextDevice2 = nullptr;
        unlink(pA->m_pPreviousBranchDevice2);
    }
    // The roles differ: pA gives up a relation it holds to pB, while pB forgets pA as an inlet.
    // The opposite pair is handled when the call is repeated with the elements swapped.
    if (CFlowLinkHooks* pHooks = HooksOf(pA))
        if (pHooks->ReleaseHeldLink(pB))
            bResult = true;
    if (CFlowLinkHooks* pHooks = HooksOf(pB))
        if (pHooks->ReleaseFeeder(pA))
            bResult = true;
    if (pA->RemoveNeighbourEverywhere(pB))
        bResult = true;
    if (pB->RemoveNeighbourEverywhere(pA))
        bResult = true;
    if (bResult)
        MarkModified(pA);
    return bResult;
}

bool DisconnectElements(CGLElement* pA, CGLElement* pB)
{
    // Both results are stored before they are combined; joining the calls directly with || would
    // skip the second whenever the first succeeded.
    const bool b1 = UnlinkElementFrom(pA, pB);
    const bool b2 = UnlinkElementFrom(pB, pA);
    return b1 || b2;
}

void HighlightElementLinks(CGLElement* pElement, int bOn)
{
    if (pElement == nullptr)
        return;
    // Three sources are covered in turn: the plain link fields, the relations of classes with
    // hooks, and the neighbours.
    pElement->HighlightLinks(bOn);
    if (CFlowLinkHooks* pHooks = HooksOf(pElement))
        pHooks->HighlightOwnLinks(bOn);
    pElement->HighlightNeighbours(bOn);
}

bool ValidateElementLink(CElementDocServices* pDocument, const char* /*pszLinkName*/,
                         const std::string& /*strElementName*/, CGLElement*& pLink)
{
    if (pLink == nullptr)
        return true;
    // With no document, or one that offers no registry, membership cannot be checked and the link
    // is kept as valid.
    auto* pReg = dynamic_cast<CElementRegistryServices*>(pDocument);
    if (pReg == nullptr || pReg->IsInElementList(pLink))
        return true;
    // pLink refers to the caller's own field, so the stale link is removed there and not just
    // reported.
    pLink = nullptr;
    return false;
}

// The map and its entries stay; only the elements' own records of pElement are cleared. Null
// entries are skipped.
void ClearPreviousLinksInMap(CGLElement* pElement, const std::map<std::string, CGLElement*>& map)
{
    for (const auto& entry : map)
        if (CGLElement* p = entry.second)
        {
            p->ClearPreviousLinksTo(pElement);
            p->ClearPreviousBranchLinkTo(pElement);
            p->ClearPreviousBranch2LinkTo(pElement);
        }
}

// pElement should not be null unless every downstream link of every element in the map is to be
// cut, since null matches any target in these calls.
void ClearNextLinksInMap(CGLElement* pElement, const std::map<std::string, CGLElement*>& map)
{
    for (const auto& entry : map)
        if (CGLElement* p = entry.second)
        {
            p->ClearNextLinkTo(pElement);
            p->ClearBranchNextLinkTo(pElement);
            p->ClearBranchNext2LinkTo(pElement);
        }
}

bool DropLinksOfMapPartners(CGLElement* pSelf, const COrderedStringMap& map, CGLElement* pElement,
                            bool bNext)
{
    bool bFound = false;
    const std::vector<CGLElement*> order = map.GetOrder();
    for (CGLElement* p : order)
    {
        if (p == nullptr || (pElement != nullptr && p != pElement))
            continue;
        if (bNext)
        {
            // Checks the plain next link of pSelf, not the map entry p, and sets it to null if its
            // element is outside the document.
            ValidateElementLink(pSelf->m_pDocument, "NextDevice", pSelf->m_strName,
                                pSelf->m_pNextDevice);
            p->SetHighlight(0);
            p->ClearPreviousLinksTo(pSelf);
            p->ClearPreviousBranchLinkTo(pSelf);
            p->ClearPreviousBranch2LinkTo(pSelf);
        }
        else
        {
            ValidateElementLink(pSelf->m_pDocument, "PreviousDevice", pSelf->m_strName,
                                pSelf->m_pPreviousDevice);
            p->SetHighlight(0);
            // Each of these, when it finds a link, also calls back to pSelf, clearing its previous
            // records of p and its highlight.
            p->ClearNextLinkTo(pSelf);
            p->ClearBranchNextLinkTo(pSelf);
            p->ClearBranchNext2LinkTo(pSelf);
        }
        bFound = true;
    }
    // False for an empty map even when pElement is null, unlike DisconnectNext, which answers true
    // to a null request with nothing to cut.
    return bFound;
}

void SetHighlightInMap(int bOn, const std::map<std::string, CGLElement*>& map, int nCode)
{
    for (const auto& entry : map)
        if (entry.second)
            entry.second->SetHighlight(bOn ? nCode : 0);
}

// Expects an empty list: entries already in it would count as visited, and a failed walk clears
// them too. When pFrom equals pTo the result is that one element.
void TraceFlowPath(CGLElement* pFrom, CGLElement* pTo, CElementList& list)
{
    if (pFrom == nullptr || pTo == nullptr)
        return;
    list.push_back(pFrom);
    if (pFrom == pTo)
        return;
    CGLElement* pAt = pFrom;
    for (;;)
    {
        CGLElement* pNext = nullptr;
        CFlowLinkHooks* pHooks = HooksOf(pAt);
        // A hook that answers true decides the step even with a null pNext, which ends the walk;
        // the next link is used only when there is no hook or it answers false.
        if (pHooks == nullptr || !pHooks->GetSingleNext(pNext))
            pNext = pAt->GetNextDevice();
        // The search stops loops. For A to B to C and back to B, with a target elsewhere, the step
        // from C finds B already listed and the list is emptied.
        if (pNext == nullptr || std::find(list.begin(), list.end(), pNext) != list.end())
        {
            list.clear();
            return;
        }
        list.push_back(pNext);
        if (pNext == pTo)
            return;
        pAt = pNext;
    }
}
