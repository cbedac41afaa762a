// Taking loads and pieces off the temporary placement station: by location text, by
// destination and by product.
#include "data/KariokiRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
std::string TrimRight(std::string str)
{
    while (!str.empty() && str.back() == ' ')
        str.pop_back();
    return str;
}

CGLBoxOfCarton* AsCartonOf(CGLElement* p, const std::string& strProduct)
{
    if (p == nullptr || p->IsDummy() || !IsKindOfClassName(p, "CGLBoxOfCarton"))
        return nullptr;
    auto* pCarton = static_cast<CGLBoxOfCarton*>(p);
    return TrimRight(pCarton->GetProductCode()) == strProduct ? pCarton : nullptr;
}
} // namespace

CGLElement* CGLKarioki::FindLoadByLocationText(const std::string& strLocation, int nMask)
{
    const std::size_t nComma = strLocation.find(',');
    if (nComma == std::string::npos || strLocation.compare(0, nComma, m_strName) != 0)
        return nullptr;
    const std::string strCode = strLocation.substr(nComma + 1);
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strBarCode != strCode)
            continue;
        if (nMask == 0)
            return p;
        if ((p->GetLinkWord() & nMask) != 0)
            continue;
        p->SetLinkWord(p->GetLinkWord() | nMask);
        return p;
    }
    return nullptr;
}

int CGLKarioki::TakeLoadsByDestination(const std::string& strDestination,
                                       const std::string& strDestBarCode, CElementList& out)
{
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
    const std::string strWanted = TrimRight(strProduct);
    int nTotal = 0;
    for (const CElementList* pList : {&m_WorkList2, &m_WorkList})
        for (CGLElement* p : *pList)
            if (CGLBoxOfCarton* pCarton = AsCartonOf(p, strWanted))
                nTotal += std::max(0, pCarton->GetQuantity());
    // Short of n pieces: no carton is merged or removed.
    if (nTotal < n || n < 1)
        return nullptr;
    CGLBoxOfCarton* pResult = nullptr;
    for (CElementList* pList : {&m_WorkList2, &m_WorkList})
    {
        const CElementList entries = *pList;
        for (CGLElement* p : entries)
        {
            CGLBoxOfCarton* pCarton = AsCartonOf(p, strWanted);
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
    return pResult;
}

namespace
{
// A container's own full test: loose goods at their limit (or closed without one); a pallet
// and any other load by the element's test.
bool IsContainerFull(CGLElement* p)
{
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(p))
        return pBara->IsLoadComplete();
    return p->IsFull() != 0;
}
} // namespace

int CGLKarioki::GetContainerStateByName(const std::string& strName)
{
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strName != strName)
            continue;
        if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
            return pPallet->IsFull() != 0 ? 0 : 6;
        if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(p))
            return pBara->IsLoadComplete() ? 4 : 3;
        // Another load of that name is no container: the walk goes on.
    }
    return 7;
}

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
