// Case sorting at the temporary placement station: whole folding containers or loose pieces of
// a product are taken from the station's own containers or from the pallets standing on it, and
// poured into the containers a worker is filling.
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
const char* const kFullCaseOnly = "FULL_CASE_ONLY";
const char* const kHasuuCase = "HASUU_CASE";
const char* const kHasuuCaseWithReturn = "HASUU_CASE_WITH_RETURN";
const char* const kBaraIntoCase = "BARA_INTO_CASE";

CGLOricon* AsContainer(CGLElement* p)
{
    return p != nullptr && !p->IsDummy() ? dynamic_cast<CGLOricon*>(p) : nullptr;
}

// A pallet or a carrier of loose goods standing on the station, seen through one face: both
// carry folding containers and answer the same questions about them. A folding container is a
// carrier of loose goods too, but one on the station holds cartons, never containers.
class CContainerHolder
{
public:
    explicit CContainerHolder(CGLElement* p)
    {
        if (p == nullptr || p->IsDummy() || dynamic_cast<CGLOricon*>(p) != nullptr)
            return;
        m_pPallet = dynamic_cast<CGLPallet*>(p);
        if (m_pPallet == nullptr)
            m_pBara = dynamic_cast<CGLPalletOfBara*>(p);
    }
    explicit operator bool() const { return m_pPallet != nullptr || m_pBara != nullptr; }
    CGLElement* Element() const
    {
        return m_pPallet != nullptr ? static_cast<CGLElement*>(m_pPallet) : m_pBara;
    }
    bool IsPallet() const { return m_pPallet != nullptr; }

    int CountComplete(const std::string& strProduct) const
    {
        return m_pPallet != nullptr ? m_pPallet->CountCompleteContainersWithProduct(strProduct)
                                    : m_pBara->CountCompleteOriconsWithProduct(strProduct);
    }
    int SumPieces(const std::string& strProduct) const
    {
        return m_pPallet != nullptr ? m_pPallet->SumProductInContainers(strProduct)
                                    : m_pBara->SumProductInContainers(strProduct);
    }
    int FindFewest(const std::string& strProduct, int& n) const
    {
        return m_pPallet != nullptr ? m_pPallet->FindSmallestContainerWithProduct(strProduct, n)
                                    : m_pBara->FindSmallestContainerWithProduct(strProduct, n);
    }
    int FindLastComplete(const std::string& strProduct, int& n) const
    {
        return m_pPallet != nullptr ? m_pPallet->FindLastCompleteContainer(strProduct, n)
                                    : m_pBara->FindLastCompleteContainer(strProduct, n);
    }
    CGLOricon* ContainerAt(int nAt) const
    {
        const CElementList& list = Element()->m_WorkList;
        return nAt >= 0 && nAt < static_cast<int>(list.size())
                   ? AsContainer(list[static_cast<std::size_t>(nAt)])
                   : nullptr;
    }
    // The whole container off its holder; it is held by nobody afterwards.
    CGLOricon* TakeAt(int nAt) const
    {
        CGLOricon* pContainer = ContainerAt(nAt);
        if (pContainer == nullptr)
            return nullptr;
        if (m_pPallet != nullptr)
            m_pPallet->TakeChildAt(nAt);
        else
            m_pBara->TakeChildAt(nAt);
        pContainer->SetParentLink(nullptr);
        return pContainer;
    }
    CGLElement* SplitAt(int nAt, const std::string& strProduct, int n) const
    {
        return m_pPallet != nullptr ? m_pPallet->PickFromContainerAt(nAt, strProduct, n)
                                    : m_pBara->PickFromContainerAt(nAt, strProduct, n);
    }
    void TakeComplete(CElementList& out, const std::string& strProduct, int n, int& nContainers,
                      int& nPieces) const
    {
        const std::size_t nFirst = out.size();
        if (m_pPallet != nullptr)
            m_pPallet->TakeCompleteContainers(out, strProduct, n, nContainers, nPieces);
        else
            m_pBara->TakeCompleteContainers(out, strProduct, n, nContainers, nPieces);
        for (std::size_t i = nFirst; i < out.size(); ++i)
            if (out[i] != nullptr)
                out[i]->SetParentLink(nullptr);
    }

private:
    CGLPallet* m_pPallet = nullptr;
    CGLPalletOfBara* m_pBara = nullptr;
};

// The pieces of a product a target container may still take before it holds the required
// quantity. A target that does not hold the product yet takes the unit the source packs it in.
int RoomFor(CGLOricon* pTarget, const std::string& strProduct, CGLOricon* pSource)
{
    if (pTarget == nullptr)
        return 0;
    int nRequired = pTarget->GetRequiredQuantity(strProduct);
    if (nRequired <= 0 && pSource != nullptr)
        nRequired = pSource->GetRequiredQuantity(strProduct);
    const int nHeld = pTarget->GetProductQuantity(strProduct);
    if (nHeld < 0)
        return 0;
    return std::max(0, nRequired - nHeld);
}

// n pieces of a product move from one container into another as a carton (merged there with a
// carton of the same product).
void MovePieces(CGLOricon* pFrom, CGLOricon* pTo, const std::string& strProduct, int n)
{
    if (pFrom == nullptr || pTo == nullptr || n <= 0)
        return;
    int nTaken = 0;
    CGLElement* pCarton = pFrom->TakeCartonOfProduct(strProduct, "", n, nTaken);
    if (pCarton != nullptr)
        pTo->AddBox(pCarton);
}
} // namespace

// ---- Position operations ----

CGLElement* CGLKarioki::TakeLoadAt(int nPosition)
{
    if (nPosition < 0 || nPosition >= static_cast<int>(m_WorkList.size()))
        return nullptr;
    CGLElement* pLoad = m_WorkList[static_cast<std::size_t>(nPosition)];
    if (pLoad == nullptr || pLoad->IsDummy())
        return nullptr;
    TakeDown(pLoad);
    pLoad->SetParentLink(nullptr);
    return pLoad;
}

CGLElement* CGLKarioki::TakePiecesFromContainerAt(int nPosition, const std::string& strProduct,
                                                  int n, int* pTaken)
{
    if (pTaken != nullptr)
        *pTaken = 0;
    if (nPosition < 0 || nPosition >= static_cast<int>(m_WorkList.size()))
        return nullptr;
    CGLOricon* pContainer = AsContainer(m_WorkList[static_cast<std::size_t>(nPosition)]);
    if (pContainer == nullptr)
        return nullptr;
    int nTaken = 0;
    CGLElement* pCarton = pContainer->TakeCartonOfProduct(strProduct, "", n, nTaken);
    if (pTaken != nullptr)
        *pTaken = nTaken;
    return pCarton;
}

int CGLKarioki::FindLastCompleteContainer(const std::string& strProduct, int* pPieces)
{
    *pPieces = 0;
    for (std::size_t i = m_WorkList.size(); i-- > 0;)
        if (CGLOricon* pContainer = AsContainer(m_WorkList[i]);
            pContainer != nullptr && pContainer->IsComplete() != 0)
        {
            *pPieces = pContainer->GetProductQuantity(strProduct);
            return static_cast<int>(i);
        }
    return -1;
}

// ---- Searches and counts ----

CGLOricon* CGLKarioki::FindContainerWithFewest(const std::string& strProduct, int* pPieces)
{
    *pPieces = 0;
    CGLOricon* pChosen = nullptr;
    for (CGLElement* p : m_WorkList)
        if (CGLOricon* pContainer = AsContainer(p))
        {
            const int n = pContainer->GetProductQuantity(strProduct);
            if (n > 0 && (pChosen == nullptr || n < *pPieces))
            {
                pChosen = pContainer;
                *pPieces = n;
            }
        }
    return pChosen;
}

CGLElement* CGLKarioki::FindSourceWithFewest(int nSource, const std::string& strProduct,
                                             int* pPieces)
{
    if (nSource < 1)
        return FindContainerWithFewest(strProduct, pPieces);
    *pPieces = 0;
    CGLElement* pChosen = nullptr;
    for (CGLElement* p : m_WorkList)
    {
        const CContainerHolder holder(p);
        if (!holder)
            continue;
        int n = 0;
        if (holder.FindFewest(strProduct, n) >= 0 && n > 0 && (pChosen == nullptr || n < *pPieces))
        {
            pChosen = p;
            *pPieces = n;
        }
    }
    return pChosen;
}

CGLElement* CGLKarioki::FindSourceForProduct(const std::string& strKind,
                                             const std::string& strProduct, int nSource)
{
    if (strKind != kFullCaseOnly)
        return nullptr;
    if (nSource < 1)
    {
        for (CGLElement* p : m_WorkList)
            if (CGLOricon* pContainer = AsContainer(p); pContainer && pContainer->IsComplete())
                return pContainer;
        return nullptr;
    }
    CGLElement* pChosen = nullptr;
    int nFewest = 0;
    for (CGLElement* p : m_WorkList)
    {
        const CContainerHolder holder(p);
        if (!holder)
            continue;
        const int n = holder.CountComplete(strProduct);
        if (n > 0 && (pChosen == nullptr || n < nFewest))
        {
            pChosen = p;
            nFewest = n;
        }
    }
    return pChosen;
}

int CGLKarioki::CountCompleteContainersWithProduct(const std::string& strProduct)
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (CGLOricon* pContainer = AsContainer(p);
            pContainer != nullptr && pContainer->GetProductQuantity(strProduct) > 0 &&
            pContainer->IsComplete() != 0)
            ++n;
    return n;
}

int CGLKarioki::CountProductInContainers(const std::string& strProduct)
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (CGLOricon* pContainer = AsContainer(p))
            n += std::max(0, pContainer->GetProductQuantity(strProduct));
    return n;
}

void CGLKarioki::CountProductSupply(const std::string& strKind, int nSource,
                                    const std::string& strProduct, int nMaxContainers,
                                    int nMaxPieces, int* pContainers, int* pPieces)
{
    *pContainers = 0;
    *pPieces = 0;
    const bool bFullCases = strKind == kFullCaseOnly;
    if (nSource == 1)
    {
        for (CGLElement* p : m_WorkList)
        {
            const CContainerHolder holder(p);
            if (!holder)
                continue;
            if (bFullCases)
            {
                *pContainers =
                    std::min(nMaxContainers, *pContainers + holder.CountComplete(strProduct));
                if (*pContainers >= nMaxContainers)
                    return;
            }
            else
            {
                *pPieces = std::min(nMaxPieces, *pPieces + holder.SumPieces(strProduct));
                if (*pPieces >= nMaxPieces)
                    return;
            }
        }
    }
    else if (nSource == 0)
    {
        if (bFullCases)
            *pContainers = std::min(CountCompleteContainersWithProduct(strProduct), nMaxContainers);
        else
            *pPieces = std::min(CountProductInContainers(strProduct), nMaxPieces);
    }
}

// ---- Taking ----

CGLOricon* CGLKarioki::NewContainerLike(CGLElement* pModel)
{
    auto* pDoc = DocumentOf(this);
    CGLOricon* pNew = pDoc != nullptr ? AsContainer(pDoc->CreateOricon()) : nullptr;
    if (pNew == nullptr || pModel == nullptr)
        return pNew;
    // The container's own size: its footprint on the station changes with the way it stands.
    pNew->SetSize(pModel->m_fLength, pModel->m_fWidth, pModel->m_fHeight);
    pNew->SetColor1(pModel->GetColor1R(), pModel->GetColor1G(), pModel->GetColor1B());
    return pNew;
}

// A carton of pieces cut off a container goes to the target when it has room for all of them;
// otherwise the target is filled up to its room and a new container like the source takes the
// rest. Answers the new container (or the carton itself when no container could be made), or
// null when the target took everything.
CGLElement* CGLKarioki::ShareCarton(CGLElement* pCarton, CGLOricon* pTarget, CGLOricon* pSource,
                                    const std::string& strProduct, int n)
{
    if (pCarton == nullptr)
        return nullptr;
    if (pTarget != nullptr)
    {
        const int nRoom = RoomFor(pTarget, strProduct, pSource);
        if (nRoom >= n)
        {
            pTarget->AddBox(pCarton);
            return nullptr;
        }
        if (nRoom > 0)
            if (auto* pCartonOfPieces = dynamic_cast<CGLBoxOfCarton*>(pCarton))
                if (CGLElement* pPart = pCartonOfPieces->SplitOff(nRoom);
                    pPart != nullptr && pPart != pCarton)
                    pTarget->AddBox(pPart);
    }
    CGLOricon* pNew = NewContainerLike(pSource);
    if (pNew == nullptr)
        return pCarton;
    pNew->AddBox(pCarton);
    return pNew;
}

void CGLKarioki::TakeCompleteContainersWithProduct(CElementList& list,
                                                   const std::string& strProduct, int n,
                                                   int* pContainers, int* pPieces)
{
    *pContainers = 0;
    *pPieces = 0;
    const CElementList entries = m_WorkList;
    for (CGLElement* p : entries)
    {
        if (n <= 0)
            break;
        CGLOricon* pContainer = AsContainer(p);
        if (pContainer == nullptr)
            continue;
        const int nHeld = pContainer->GetProductQuantity(strProduct);
        if (nHeld <= 0 || pContainer->IsComplete() == 0)
            continue;
        TakeDown(pContainer);
        pContainer->SetParentLink(nullptr);
        list.push_back(pContainer);
        --n;
        ++*pContainers;
        *pPieces += nHeld;
    }
    // Also after a pass that took nothing: the placeholders of loads taken earlier keep no
    // load's place once nothing else is left. A spot reserved for a load on its way is more
    // than a placeholder: while one stands, the kept places and the spot stay where they are.
    if (m_bRearrange != 0 || static_cast<int>(m_WorkList.size()) == CountReservingDummies())
        RearrangeLoads(1);
}

CGLElement* CGLKarioki::TakeProductFromContainers(const std::string& strKind, CGLOricon* pTarget,
                                                  const std::string& strProduct, int nWanted,
                                                  int* pFound)
{
    CGLOricon* pChosen = FindContainerWithFewest(strProduct, pFound);
    if (pChosen == nullptr)
        return nullptr;
    const bool bLoose = strKind == kBaraIntoCase;
    if (bLoose && nWanted < *pFound)
    {
        *pFound = nWanted;
        int nTaken = 0;
        CGLElement* pCarton = pChosen->TakeCartonOfProduct(strProduct, "", nWanted, nTaken);
        return ShareCarton(pCarton, pTarget, pChosen, strProduct, nWanted);
    }
    TakeDown(pChosen);
    pChosen->SetParentLink(nullptr);
    if (!bLoose || pTarget == nullptr)
        return pChosen;
    return PourInto(pChosen, pTarget, strProduct, *pFound);
}

// All n pieces of a product in a container taken off its holder go into the target as far as
// its room goes: a container with pieces left is answered; an emptied one leaves the document.
CGLElement* CGLKarioki::PourInto(CGLOricon* pContainer, CGLOricon* pTarget,
                                 const std::string& strProduct, int n)
{
    const int nRoom = RoomFor(pTarget, strProduct, pContainer);
    if (n > nRoom)
    {
        MovePieces(pContainer, pTarget, strProduct, nRoom);
        return pContainer;
    }
    MovePieces(pContainer, pTarget, strProduct, n);
    // A container that still holds other products is not thrown away with them.
    if (pContainer->HoldsAnything())
        return pContainer;
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pContainer);
    return nullptr;
}

CGLElement* CGLKarioki::TakeProductForContainer(const std::string& strKind, CGLOricon* pTarget,
                                                int nSource, const std::string& strProduct,
                                                int nWanted, int* pTaken,
                                                std::string& strSourceText)
{
    *pTaken = 0;
    strSourceText.clear();
    if (nSource < 1)
        return TakeProductFromContainers(strKind, pTarget, strProduct, nWanted, pTaken);
    int n = 0;
    CGLElement* pSourceLoad = FindSourceWithFewest(nSource, strProduct, &n);
    const CContainerHolder holder(pSourceLoad);
    if (!holder)
        return nullptr;
    const int nAt = holder.FindFewest(strProduct, n);
    CGLOricon* pContainer = holder.ContainerAt(nAt);
    if (pContainer == nullptr || n <= 0)
        return nullptr;
    *pTaken = n;
    strSourceText = pSourceLoad->GetBarCode();
    if (strKind != kBaraIntoCase)
        return holder.TakeAt(nAt);
    if (nWanted < n)
    {
        *pTaken = nWanted;
        CGLElement* pCarton = holder.SplitAt(nAt, strProduct, nWanted);
        return ShareCarton(pCarton, pTarget, pContainer, strProduct, nWanted);
    }
    holder.TakeAt(nAt);
    if (pTarget == nullptr)
        return pContainer;
    return PourInto(pContainer, pTarget, strProduct, n);
}

std::string CGLKarioki::PickLocationText() const
{
    return m_strWorkArea.empty() ? std::string()
                                 : qtext::Format("%s-00-00-00", m_strWorkArea.c_str());
}

void CGLKarioki::TakeProductIntoContainers(CElementList& list, CGLOricon* pTarget,
                                           const std::string& strKind, int nSource,
                                           const std::string& strProduct, int nWanted,
                                           int* /*pContainers*/, int* pPieces,
                                           CPickingReturnInfo* pReturn)
{
    *pPieces = 0;
    int nRemaining = nWanted;
    while (nRemaining > 0)
    {
        int nTaken = 0;
        std::string strSourceText;
        CGLElement* pResult = TakeProductForContainer(strKind, pTarget, nSource, strProduct,
                                                      nRemaining, &nTaken, strSourceText);
        *pPieces += nTaken;
        if (nTaken == 0)
        {
            // Nothing counted, yet a carton may have come back: it stays with the caller.
            if (pResult != nullptr)
                list.push_back(pResult);
            return;
        }
        if (pResult != nullptr)
            list.push_back(pResult);
        if (nTaken > nRemaining)
        {
            if (strKind != kBaraIntoCase && pReturn != nullptr)
                pReturn->Set(m_strName, PickLocationText(), strSourceText, strProduct, nTaken,
                             nTaken - nRemaining);
            return;
        }
        if (nTaken == nRemaining)
            return;
        // A container emptied of the product into the target (kept for its other products)
        // does not take the target's place.
        if (CGLOricon* pContainer = AsContainer(pResult);
            pContainer != nullptr && pContainer->IsComplete() == 0 &&
            pContainer->GetProductQuantity(strProduct) > 0)
            pTarget = pContainer;
        nRemaining -= nTaken;
    }
}

void CGLKarioki::PickProducts(CElementList& list, CGLOricon* pTarget, const std::string& strKind,
                              int nSource, const std::string& /*strReserved*/,
                              const std::string& strProduct, int nWantedContainers,
                              int nWantedPieces, int* pContainers, int* pPieces,
                              CPickingReturnInfo* pReturn)
{
    *pContainers = 0;
    *pPieces = 0;
    if (strKind == kFullCaseOnly)
    {
        // The first pass is made whatever the count: a pass that takes nothing still tidies
        // the places the station kept for loads taken earlier.
        do
        {
            int nContainers = 0, nPieces = 0;
            if (nSource > 0)
            {
                const CContainerHolder holder(FindSourceForProduct(strKind, strProduct, 1));
                if (!holder)
                    return;
                holder.TakeComplete(list, strProduct, nWantedContainers - *pContainers, nContainers,
                                    nPieces);
            }
            else
                TakeCompleteContainersWithProduct(
                    list, strProduct, nWantedContainers - *pContainers, &nContainers, &nPieces);
            if (nContainers == 0)
                return;
            *pContainers += nContainers;
            *pPieces += nPieces;
        } while (*pContainers < nWantedContainers);
        return;
    }
    if (strKind == kHasuuCase || strKind == kHasuuCaseWithReturn)
    {
        TakeProductIntoContainers(list, nullptr, strKind, nSource, strProduct, nWantedPieces,
                                  pContainers, pPieces, pReturn);
        if (nSource > 0)
            return;
        while (*pPieces < nWantedPieces)
        {
            int nContainers = 0, nPieces = 0;
            TakeCompleteContainersWithProduct(list, strProduct, 1, &nContainers, &nPieces);
            if (nPieces == 0)
                return;
            *pContainers += nContainers;
            *pPieces += nPieces;
            if (*pPieces > nWantedPieces)
            {
                if (pReturn != nullptr)
                    pReturn->Set(m_strName, PickLocationText(), std::string(), strProduct, nPieces,
                                 *pPieces - nWantedPieces);
                return;
            }
        }
        return;
    }
    if (strKind == kBaraIntoCase)
    {
        TakeProductIntoContainers(list, pTarget, strKind, nSource, strProduct, nWantedPieces,
                                  pContainers, pPieces, pReturn);
        if (*pPieces < nWantedPieces)
            MovePiecesIntoCases(list, pTarget, strKind, nWantedPieces, pPieces, nSource,
                                strProduct);
    }
}

void CGLKarioki::MovePiecesIntoCases(CElementList& list, CGLOricon* pTarget,
                                     const std::string& strKind, int nWanted, int* pPieces,
                                     int nSource, const std::string& strProduct)
{
    int nNeed = nWanted - *pPieces;
    if (pTarget != nullptr && pTarget->IsComplete() != 0)
        pTarget = nullptr;
    CContainerHolder holder(nullptr);
    if (nSource > 0)
    {
        holder = CContainerHolder(FindSourceForProduct(strKind, strProduct, 1));
        if (!holder)
            return;
    }
    if (pTarget == nullptr && (nSource <= 0 || holder.IsPallet()) && !list.empty())
        if (CGLOricon* pLast = AsContainer(list.back()); pLast && pLast->IsComplete() == 0)
            pTarget = pLast;
    while (nNeed > 0)
    {
        int n = 0;
        const int nAt = holder ? holder.FindLastComplete(strProduct, n)
                               : FindLastCompleteContainer(strProduct, &n);
        // A last complete container without the product has nothing to give: taking it would
        // only carry other products away.
        if (nAt < 0 || n <= 0)
            return;
        CGLOricon* pContainer = holder ? holder.ContainerAt(nAt)
                                       : AsContainer(m_WorkList[static_cast<std::size_t>(nAt)]);
        if (nNeed >= n)
        {
            if (holder)
                holder.TakeAt(nAt);
            else
                TakeLoadAt(nAt);
            // Without a target the container itself is the case it fills, and the next ones
            // pour into it; it never drops out of every list.
            const bool bAllPoured =
                pTarget != nullptr && RoomFor(pTarget, strProduct, pContainer) >= n;
            CGLElement* pLeft =
                pTarget != nullptr ? PourInto(pContainer, pTarget, strProduct, n) : pContainer;
            if (pLeft != nullptr)
                list.push_back(pLeft);
            // A container kept only for its other products does not take the target's place.
            if (pLeft != nullptr && !bAllPoured)
                pTarget = pContainer;
            nNeed -= n;
            *pPieces += n;
            continue;
        }
        CGLElement* pCarton = holder ? holder.SplitAt(nAt, strProduct, nNeed)
                                     : TakePiecesFromContainerAt(nAt, strProduct, nNeed, nullptr);
        if (pCarton == nullptr)
            return;
        *pPieces += nNeed;
        if (CGLElement* pNew = ShareCarton(pCarton, pTarget, pContainer, strProduct, nNeed))
            list.push_back(pNew);
        return;
    }
}

// ---- Sorting-code reservation ----

int CGLKarioki::ReserveContainerForSortingCode(const std::string& strCode, int bSetLabel,
                                               int bUseSize, const std::string& strLabel,
                                               float fLength, float fWidth, float fHeight,
                                               std::string& strBarCode, int* pFound)
{
    *pFound = 0;
    std::string strDestination;
    if (!LookupDestination(strCode, strDestination))
        return 0;
    for (CGLElement* p : m_WorkList)
    {
        // A dummy box is a place reserved for a load to come, no container to reserve on.
        if (p == nullptr || p->IsDummy() || p->m_strDestination != strDestination ||
            IsContainerFull(p) || p->IsFull() != 0)
            continue;
        auto* pPallet = dynamic_cast<CGLPallet*>(p);
        if (pPallet != nullptr && pPallet->AddReservation(bSetLabel != 0, bUseSize != 0, strLabel,
                                                          fLength, fWidth, fHeight) == 0)
            continue;
        strBarCode = p->m_strBarCode;
        *pFound = 1;
        break;
    }
    return 1;
}
