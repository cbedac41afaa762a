// Taking loads and pieces off the temporary placement station: by location text, by
// destination and by product.
#include "data/KariokiRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
std::string TrimRight(std::string str)
{
    while (!str.empty() && str.back() == ' ')
        str.pop_back();
    return str;
}

// A carton of the product: its code with trailing blanks removed equals the (trimmed) product,
// or, with bExact, its code equals the product as given.
CGLBoxOfCarton* AsCartonOf(CGLElement* p, const std::string& strProduct, bool bExact = false)
{
    if (p == nullptr || p->IsDummy() || !IsKindOfClassName(p, "CGLBoxOfCarton"))
        return nullptr;
    auto* pCarton = static_cast<CGLBoxOfCarton*>(p);
    const std::string& strCode = pCarton->GetProductCode();
    return (bExact ? strCode : TrimRight(strCode)) == strProduct ? pCarton : nullptr;
}
} // namespace

CGLElement* CGLKarioki::FindLoadByLocationText(const std::string& strLocation, int nMask)
{
    // A text without a comma names no load of the station: it is no "station,barcode" code.
    const std::size_t nComma = strLocation.find(',');
    if (nComma == std::string::npos || strLocation.compare(0, nComma, m_strName) != 0)
        return nullptr;
    const std::string strCode = strLocation.substr(nComma + 1);
    // A spot reserved for a load to come carries that load's barcode but is nothing to take.
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strBarCode != strCode)
            continue;
        if (nMask == 0)
            return p;
        // The claim goes into the mark word that workers, cranes and the other look-ups share.
        const auto nBits = static_cast<unsigned int>(nMask);
        if ((p->GetFlagWord(0) & nBits) != 0)
            continue;
        p->SetFlagWord(0, p->GetFlagWord(0) | nBits);
        return p;
    }
    return nullptr;
}

CGLElement* CGLKarioki::FindCellObject(const std::string& strLocation, int /*nBank*/, int /*nBay*/,
                                       int /*nLevel*/, int nMask)
{
    return FindLoadByLocationText(strLocation, nMask);
}

int CGLKarioki::TakeLoadsByDestination(const std::string& strDestination,
                                       const std::string& strDestBarCode, CElementList& out)
{
    // Dummy boxes are no loads to hand over: a spot kept or reserved stays on the station.
    CElementList chosen;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() &&
            (strDestination.empty() || p->m_strDestination == strDestination) &&
            (strDestBarCode.empty() ||
             (dynamic_cast<CBASEWork*>(p) != nullptr &&
              static_cast<CBASEWork*>(p)->GetDestBarCode() == strDestBarCode)))
            chosen.push_back(p);
    for (CGLElement* p : chosen)
    {
        RemoveLoad(p);
        m_fLoadVolume -= p->GetLength() * p->GetWidth() * p->GetHeight();
        ForgetLoadRequests(p);
        out.push_back(p);
    }
    // With Rearrange on every load taken has re-placed the others already; a take that found
    // nothing re-places nothing, so the spots reserved for loads on their way stay theirs.
    DropPlaceholdersIfAlone();
    return static_cast<int>(chosen.size());
}

CGLElement* CGLKarioki::TakeCartonPieces(const std::string& strProduct,
                                         const std::string& /*strIgnored*/, int n, int bSingle,
                                         int* pTaken)
{
    *pTaken = 0;
    const std::string strWanted = TrimRight(strProduct);
    // The pieces are counted before any carton is touched: when they do not reach n (and one
    // carton is not enough), nothing is taken at all.
    int nTotal = 0;
    bool bAny = false;
    for (CGLElement* p : m_WorkList)
        if (CGLBoxOfCarton* pCarton = AsCartonOf(p, strWanted))
        {
            bAny = true;
            nTotal += std::max(0, pCarton->GetQuantity());
        }
    // An ask for no pieces takes none: it would hand out an empty carton split off the first.
    if (!bAny || (bSingle == 0 && nTotal < n) || n <= 0)
        return nullptr;
    CGLBoxOfCarton* pResult = nullptr;
    CElementList entries = m_WorkList;
    for (CGLElement* p : entries)
    {
        CGLBoxOfCarton* pCarton = AsCartonOf(p, strWanted);
        if (pCarton == nullptr)
            continue;
        int e = pCarton->GetQuantity();
        if (n < e)
        {
            if (pResult != nullptr)
            {
                pResult->AddQuantity(n);
                pCarton->AddQuantity(-n);
            }
            else
            {
                CGLElement* pPart = pCarton->SplitOff(n);
                pResult = pPart != nullptr && IsKindOfClassName(pPart, "CGLBoxOfCarton")
                              ? static_cast<CGLBoxOfCarton*>(pPart)
                              : nullptr;
                if (pResult == nullptr)
                    return nullptr;
            }
            e = n;
        }
        else
        {
            TakeDown(pCarton);
            if (pResult != nullptr)
            {
                pResult->AddQuantity(e);
                if (m_pDocument != nullptr)
                    m_pDocument->RemoveElement(pCarton, 1);
            }
            else
                pResult = pCarton;
        }
        *pTaken += e;
        n -= e;
        if (n <= 0 || bSingle != 0)
            return pResult;
    }
    return pResult;
}

CGLElement* CGLKarioki::TakeCartonsOfProduct(const std::string& strProduct,
                                             const std::string& /*strIgnored*/, int n, int* pTaken)
{
    *pTaken = 0;
    // The cartons of the product (its code as given, blanks and all) are merged into the first
    // as they are walked; short of n pieces nothing is handed out, and the merged carton stays
    // where it stands.
    CGLBoxOfCarton* pResult = nullptr;
    for (CElementList* pList : {&m_WorkList2, &m_WorkList})
    {
        const CElementList entries = *pList;
        for (CGLElement* p : entries)
        {
            CGLBoxOfCarton* pCarton = AsCartonOf(p, strProduct, true);
            if (pCarton == nullptr)
                continue;
            const int e = pCarton->GetQuantity();
            if (pResult == nullptr)
                pResult = pCarton;
            else
            {
                pResult->AddQuantity(e);
                if (std::find(m_WorkList.begin(), m_WorkList.end(), pCarton) != m_WorkList.end())
                    TakeDown(pCarton);
                else
                    pList->erase(std::find(pList->begin(), pList->end(), pCarton));
                if (m_pDocument != nullptr)
                    m_pDocument->RemoveElement(pCarton, 1);
            }
            *pTaken += e;
            n -= e;
            if (n < 1)
                return pResult;
        }
    }
    *pTaken = 0;
    return nullptr;
}

// A container's own full test: loose goods at their limit (or closed without one); a pallet
// closed (by its count, its area or its volume) with no reservation open; any other load by
// the element's test.
bool CGLKarioki::IsContainerFull(CGLElement* p)
{
    if (auto* pBara = CachedCast<CGLPalletOfBara>(p))
        return pBara->IsLoadComplete();
    return p->IsComplete() != 0;
}

int CGLKarioki::GetContainerStateByName(const std::string& strName)
{
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strName != strName)
            continue;
        if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
            return IsContainerFull(pPallet) ? 0 : 6;
        if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(p))
            return pBara->IsLoadComplete() ? 4 : 3;
        // Another load of that name is no container: the walk goes on.
    }
    return 7;
}

// Dummy boxes, the spots reserved for loads to come among them, are no containers: nothing is
// delivered into one.
CGLElement* CGLKarioki::FindContainerForDelivery(int nMode, const std::string& strName)
{
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy())
            continue;
        if ((nMode == 0 && p->GetWorkCount() == 0) || (nMode == 1 && p->m_strName == strName) ||
            (nMode == 2 && !IsContainerFull(p) && p->GetWorkCount() > 0))
            return p;
    }
    if (nMode == 2)
        for (CGLElement* p : m_WorkList)
            if (p != nullptr && !p->IsDummy() && p->GetWorkCount() == 0)
                return p;
    return nullptr;
}

// ---- Contents of held pallets of loose goods ----

int CGLKarioki::TakeItemFromPallet(CGLElement** ppItem, const std::string& strItem,
                                   const std::string& strPallet)
{
    *ppItem = nullptr;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strBarCode != strPallet ||
            dynamic_cast<CGLPalletOfBara*>(p) == nullptr)
            continue;
        CGLElement* pItem = nullptr;
        if (p->FindWorkByBarCode(&pItem, strItem) == 0 || pItem == nullptr)
            continue;
        // The pair's requests are served: the item left its pallet.
        m_tableJobRequests.RemovePair(strItem, strPallet);
        m_RaisedPairBits.erase(pItem);
        *ppItem = pItem;
        TransferStep(0.0f, 0, nullptr);
        return 1;
    }
    return 0;
}

int CGLKarioki::TakeContentsOfPallet(const std::string& strPallet, CElementList& out)
{
    CGLElement* pPallet = FindLoadByBarCode(strPallet, 0);
    if (dynamic_cast<CGLPalletOfBara*>(pPallet) == nullptr)
        return 0;
    CGLElement* pItem = nullptr;
    while (pPallet->FindWorkByBarCode(&pItem, std::string()) != 0 && pItem != nullptr)
    {
        m_RaisedPairBits.erase(pItem);
        out.push_back(pItem);
        pItem = nullptr;
    }
    TransferStep(0.0f, 0, nullptr);
    return 1;
}

// ---- Replacing and counting held loads ----

CGLElement* CGLKarioki::FindLoadByName(const std::string& strName)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() && p->m_strName == strName)
            return p;
    return nullptr;
}

int CGLKarioki::ReplaceLoad(const std::string& strName, CGLElement* pNew)
{
    const auto it = std::find_if(
        m_WorkList.begin(), m_WorkList.end(),
        [&](CGLElement* p) { return p != nullptr && !p->IsDummy() && p->m_strName == strName; });
    if (it == m_WorkList.end() || pNew == nullptr)
        return 0;
    CGLElement* pOld = *it;
    *it = pNew;
    pNew->SetPosition(pOld->GetPositionX(), pOld->GetPositionZ(), pOld->GetPositionY());
    pNew->SetParentDevice(this);
    m_fLoadVolume += pNew->GetLength() * pNew->GetWidth() * pNew->GetHeight() -
                     pOld->GetLength() * pOld->GetWidth() * pOld->GetHeight();
    ForgetLoadRequests(pOld);
    pOld->SetParentLink(nullptr);
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pOld);
    return 1;
}

int CGLKarioki::CountProductAtDestination(const std::string& strProduct,
                                          const std::string& strDestination,
                                          const std::string& strRoute,
                                          std::vector<std::string>& list)
{
    int nTotal = 0;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || (p->GetFlagWord(0) & 1u) != 0 || p->GetRoute() != strRoute ||
            (!strDestination.empty() && p->m_strDestination != strDestination))
            continue;
        const int n = p->CountItems(strProduct, std::string());
        if (n <= 0)
            continue;
        const std::string strLocation = m_strName + "," + p->m_strBarCode + "-00-00-00";
        if (std::find(list.begin(), list.end(), strLocation) == list.end())
            list.push_back(strLocation);
        nTotal += n;
    }
    return nTotal;
}

// ---- Pieces out of folding containers ----

CGLElement* CGLKarioki::TakePiecesFromContainers(int nKey, const std::string& strSecondKey,
                                                 const std::string& strProduct, int nWanted,
                                                 int* pCount, int* pGot)
{
    *pCount = 0;
    *pGot = 0;
    CElementList candidates;
    if (nKey == 0)
        CollectByKey(0, std::string(), candidates);
    else if (nKey > 0)
        SearchTree(nKey, std::string(), strSecondKey, candidates);
    std::vector<CGLOricon*> incomplete, complete;
    for (CGLElement* p : candidates)
        if (auto* pContainer = dynamic_cast<CGLOricon*>(p);
            pContainer != nullptr && pContainer->CountProduct(strProduct, std::string()) > 0)
            (pContainer->IsComplete() != 0 ? complete : incomplete).push_back(pContainer);
    CGLBoxOfCarton* pResult = nullptr;
    auto split = [&](CGLOricon* pContainer)
    {
        int nTaken = 0;
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(
            pContainer->TakeCartonOfProduct(strProduct, std::string(), nWanted - *pGot, nTaken));
        if (pCarton == nullptr)
            return;
        *pGot += nTaken;
        if (pResult == nullptr)
        {
            pResult = pCarton;
            return;
        }
        pResult->SetQuantity(pResult->GetQuantity() + nTaken);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pCarton);
    };
    // The incomplete containers first, the one holding the fewest pieces each time.
    while (*pGot < nWanted && !incomplete.empty())
    {
        auto it = std::min_element(incomplete.begin(), incomplete.end(),
                                   [&](CGLOricon* a, CGLOricon* b)
                                   {
                                       return a->CountProduct(strProduct, std::string()) <
                                              b->CountProduct(strProduct, std::string());
                                   });
        CGLOricon* pContainer = *it;
        incomplete.erase(it);
        split(pContainer);
    }
    // Then complete ones: one standing on the station itself, else one whose holder holds the
    // fewest loads.
    while (*pGot < nWanted && !complete.empty())
    {
        auto it = std::find_if(complete.begin(), complete.end(),
                               [this](CGLOricon* p) { return p->m_pParentDevice == this; });
        if (it == complete.end())
            it = std::min_element(complete.begin(), complete.end(),
                                  [](CGLOricon* a, CGLOricon* b)
                                  {
                                      auto holds = [](CGLOricon* p) {
                                          return p->m_pParentDevice != nullptr
                                                     ? p->m_pParentDevice->GetWorkCount()
                                                     : 0;
                                      };
                                      return holds(a) < holds(b);
                                  });
        CGLOricon* pContainer = *it;
        complete.erase(it);
        split(pContainer);
    }
    return pResult;
}
