#include "elements/FlowLinks.h"

#include <algorithm>

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "platform/Safeguards.h"

namespace
{
void MarkModified(CGLElement* pElement)
{
    if (CElementRegistryServices* pReg = RegistryOf(pElement))
        pReg->SetModifiedFlag(true);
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

void TakePreviousPlace(CGLElement* pTo, int nPlace, CGLElement* pFrom)
{
    switch (nPlace)
    {
    case 0: pTo->SetPreviousDevice(pFrom); break;
    case 1: pTo->SetPreviousDevice2(pFrom); break;
    case 2: pTo->SetPreviousDevice3(pFrom); break;
    default:
        pTo->SetPreviousDevice4(pFrom);
        pTo->SetSelected(1);   // the fourth place taken marks the target, as the views expect
        break;
    }
}

// Clears one downstream link field of pOwner, telling its partner (the full "clear next link
// to anyone" of the link model, independent of how a class overrides the per-field clears).
void ClearDownstream(CGLElement* pOwner, CGLElement*& pField)
{
    CGLElement* pPartner = pField;
    if (pPartner == nullptr)
        return;
    pPartner->ClearPreviousLinksTo(pOwner);
    pPartner->ClearPreviousBranchLinkTo(pOwner);
    pPartner->ClearPreviousBranch2LinkTo(pOwner);
    pPartner->SetHighlight(0);
    pField = nullptr;
}

CFlowLinkHooks* HooksOf(CGLElement* p)
{
    return dynamic_cast<CFlowLinkHooks*>(p);
}
}  // namespace

// ---- Element operations ----

bool CGLElement::DisconnectNext(CGLElement* pElement)
{
    bool bMatched = false;
    CGLElement* const aStart[3] = {m_pNextDevice, m_pBranchNextDevice, m_pBranchNextDevice2};
    CGLElement** const aField[3] = {&m_pNextDevice, &m_pBranchNextDevice, &m_pBranchNextDevice2};
    static const char* const aName[3] = {"m_pNextDevice", "m_pBranchNextDevice",
                                         "m_pBranchNextDevice2"};
    for (int i = 0; i < 3; ++i)
    {
        if (pElement != nullptr && pElement != aStart[i])
            continue;
        bMatched = true;
        CGLElement*& pField = *aField[i];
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
    return bMatched || pElement == nullptr;
}

bool CGLElement::DisconnectPrevious(CGLElement* pElement)
{
    bool bMatched = false;
    CGLElement** const aField[6] = {&m_pPreviousDevice, &m_pPreviousDevice2, &m_pPreviousDevice3,
                                    &m_pPreviousDevice4, &m_pPreviousBranchDevice,
                                    &m_pPreviousBranchDevice2};
    CGLElement* aStart[6];
    for (int i = 0; i < 6; ++i)
        aStart[i] = *aField[i];
    static const char* const aName[6] = {"m_pPreviousDevice", "m_pPreviousDevice2",
                                         "m_pPreviousDevice3", "m_pPreviousDevice4",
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
        pField = nullptr;
    }
    return bMatched || pElement == nullptr;
}

void CGLElement::HighlightLinks(int bOn)
{
    CGLElement* const aDown[3] = {m_pBranchNextDevice, m_pBranchNextDevice2, m_pNextDevice};
    CGLElement* const aUp[6] = {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3,
                                m_pPreviousDevice4, m_pPreviousBranchDevice,
                                m_pPreviousBranchDevice2};
    for (CGLElement* p : aDown)
        if (p)
            p->SetHighlight(bOn ? 2 : 0);
    for (CGLElement* p : aUp)
        if (p)
            p->SetHighlight(bOn ? 3 : 0);
}

// ---- Free functions ----

bool ConnectElements(CGLElement* pFrom, CGLElement* pTo, bool bBranch, int nInlet,
                     int nBranchIndex, bool bDisconnectFirst)
{
    if (pFrom == nullptr || pTo == nullptr)
        return false;
    bool bResult = false;
    int nInlets = 0, nOutlets = 0;
    if (nInlet > 0 && pTo->GetConnectionCounts(&nInlets, &nOutlets))
    {
        if (nInlets <= 0)
            return false;
        if (bBranch && nBranchIndex != 0 && nBranchIndex != 1)
            return false;
        if (bDisconnectFirst)
        {
            pFrom->DisconnectNext(pTo);
            pTo->DisconnectPrevious(pFrom);
        }
        if (!bBranch)
        {
            ClearDownstream(pFrom, pFrom->m_pNextDevice);
            pFrom->SetNextDevice(pTo);
        }
        else if (nBranchIndex == 0)
        {
            ClearDownstream(pFrom, pFrom->m_pBranchNextDevice);
            pFrom->SetBranchNextDevice(pTo);
        }
        else
        {
            ClearDownstream(pFrom, pFrom->m_pBranchNextDevice2);
            pFrom->SetBranchNextDevice2(pTo);
        }
        pTo->AddFeeder(pFrom);
        bResult = true;
    }
    else
    {
        if (bDisconnectFirst)
        {
            pFrom->DisconnectNext(pTo);
            pTo->DisconnectPrevious(pFrom);
        }
        const int nPlace = FreePreviousPlace(pTo);
        if (nPlace >= 0 && (!bBranch || nBranchIndex == 0 || nBranchIndex == 1))
        {
            // The old link goes only once the new one is sure to be made: a refused connection
            // must not cost the source its existing next link.
            if (!bBranch)
            {
                ClearDownstream(pFrom, pFrom->m_pNextDevice);
                pFrom->SetNextDevice(pTo);
            }
            else if (nBranchIndex == 0)
            {
                ClearDownstream(pFrom, pFrom->m_pBranchNextDevice);
                pFrom->SetBranchNextDevice(pTo);
            }
            else
            {
                ClearDownstream(pFrom, pFrom->m_pBranchNextDevice2);
                pFrom->SetBranchNextDevice2(pTo);
            }
            // Clearing the source's old link may have freed a place of the same target.
            TakePreviousPlace(pTo, FreePreviousPlace(pTo), pFrom);
            bResult = true;
        }
    }
    if (bResult)
        MarkModified(pFrom);
    return bResult;
}

bool ConnectElementsSimple(CGLElement* pFrom, CGLElement* pTo, int nKind, int nInlet)
{
    return ConnectElements(pFrom, pTo, nKind > 0, nInlet, nKind > 0 ? nKind - 1 : 0, true);
}

bool UnlinkElementFrom(CGLElement* pA, CGLElement* pB)
{
    if (pA == nullptr || pB == nullptr)
        return false;
    bool bResult = false;
    if (pA->m_pBranchNextDevice == pB)
    {
        pA->m_pBranchNextDevice = nullptr;
        pB->m_pPreviousBranchDevice = nullptr;
        pB->SetHighlight(0);
        bResult = true;
    }
    if (pA->m_pBranchNextDevice2 == pB)
    {
        pA->m_pBranchNextDevice2 = nullptr;
        pB->m_pPreviousBranchDevice2 = nullptr;
        pB->SetHighlight(0);
        bResult = true;
    }
    if (pA->m_pNextDevice == pB)
    {
        pA->m_pNextDevice = nullptr;
        for (CGLElement** pp : {&pB->m_pPreviousDevice, &pB->m_pPreviousDevice2,
                                &pB->m_pPreviousDevice3, &pB->m_pPreviousDevice4})
            if (*pp == pA)
            {
                *pp = nullptr;
                break;
            }
        pB->SetHighlight(0);
        bResult = true;
    }
    for (CGLElement** pp : {&pA->m_pPreviousDevice, &pA->m_pPreviousDevice2,
                            &pA->m_pPreviousDevice3, &pA->m_pPreviousDevice4})
        if (*pp == pB)
        {
            *pp = nullptr;
            pB->m_pNextDevice = nullptr;
            pB->SetHighlight(0);
            bResult = true;
        }
    if (pA->m_pPreviousBranchDevice == pB)
    {
        pA->m_pPreviousBranchDevice = nullptr;
        pB->m_pBranchNextDevice = nullptr;
        pB->SetHighlight(0);
        bResult = true;
    }
    if (pA->m_pPreviousBranchDevice2 == pB)
    {
        pA->m_pPreviousBranchDevice2 = nullptr;
        pB->m_pBranchNextDevice2 = nullptr;
        pB->SetHighlight(0);
        bResult = true;
    }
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
    const bool b1 = UnlinkElementFrom(pA, pB);
    const bool b2 = UnlinkElementFrom(pB, pA);
    return b1 || b2;
}

void HighlightElementLinks(CGLElement* pElement, int bOn)
{
    if (pElement == nullptr)
        return;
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
    auto* pReg = dynamic_cast<CElementRegistryServices*>(pDocument);
    if (pReg == nullptr || pReg->IsInElementList(pLink))
        return true;
    pLink = nullptr;
    return false;
}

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

void SetHighlightInMap(int bOn, const std::map<std::string, CGLElement*>& map, int nCode)
{
    for (const auto& entry : map)
        if (entry.second)
            entry.second->SetHighlight(bOn ? nCode : 0);
}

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
        if (pHooks == nullptr || !pHooks->GetSingleNext(pNext))
            pNext = pAt->GetNextDevice();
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
