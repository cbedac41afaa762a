/*
 * Picks cases off an in/out section for one order and reports how many cases and pieces were
 * taken. SelectCases fixes the source list and branches on the picking type: complete cases up to
 * a number, or cases smallest first until the loose pieces are covered. CCarrier lets the searches
 * treat the two carrier classes alike. The helpers read m_pSourceList, so they depend on
 * SelectCases having set it. Taken loads leave their place as they enter the result list, so each
 * new search sees only what is left.
 */
#include "control/CasePickingRule.h"

#include "control/GLIOSection2.h"
#include "data/PickingRecords.h"
#include "devices/loads/ContainerQueries.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"

#include "platform/Safeguards.h"

namespace
{
// A pallet or a carrier of loose goods standing on the section, with the case operations both
// offer under their own names.
struct CCarrier
{
    // At most one of the two pointers is set; both stay null for a load of neither class.
    CGLPallet* pPallet = nullptr;
    CGLPalletOfBara* pBara = nullptr;

    // A null element fails both casts and gives a value for which IsCarrier is false.
    static CCarrier Of(CGLElement* p)
    {
        CCarrier c;
        if ((c.pPallet = dynamic_cast<CGLPallet*>(p)) == nullptr)
            c.pBara = dynamic_cast<CGLPalletOfBara*>(p);
        return c;
    }
    bool IsCarrier() const { return pPallet != nullptr || pBara != nullptr; }
    CGLElement* Element() const
    {
        return pPallet != nullptr ? static_cast<CGLElement*>(pPallet) : pBara;
    }
    // This and the operations below go through pBara whenever pPallet is null, so they may be
    // called only after IsCarrier was true.
    int CountCompleteCases(const std::string& strProduct) const
    {
        return pPallet != nullptr ? pPallet->CountCompleteContainersWithProduct(strProduct)
                                  : pBara->CountCompleteOriconsWithProduct(strProduct);
    }
    void TakeCompleteCases(CElementList& out, const std::string& strProduct, int n, int& nCases,
                           int& nPieces) const
    {
        if (pPallet != nullptr)
            pPallet->TakeCompleteContainers(out, strProduct, n, nCases, nPieces);
        else
            pBara->TakeCompleteContainers(out, strProduct, n, nCases, nPieces);
    }
    // Answers the case's position, with its pieces in nCount; TakePieces reads a negative position
    // as no case found.
    int FindSmallestCase(const std::string& strProduct, int& nCount) const
    {
        return pPallet != nullptr ? pPallet->FindSmallestContainerWithProduct(strProduct, nCount)
                                  : pBara->FindSmallestContainerWithProduct(strProduct, nCount);
    }
    // A carton of n pieces of the product out of the case at the position.
    CGLElement* ExtractPieces(int nAt, const std::string& strProduct, int n) const
    {
        return pPallet != nullptr ? pPallet->PickFromContainerAt(nAt, strProduct, n)
                                  : pBara->PickFromContainerAt(nAt, strProduct, n);
    }
    // The pallet keeps a placeholder in the case's place; the carrier of loose goods drops it.
    CGLElement* TakeCaseAt(int nAt) const
    {
        return pPallet != nullptr ? pPallet->TakeChildAt(nAt) : pBara->TakeChildAt(nAt);
    }
};
} // namespace

// The document is used only when TakePieces splits a case, to create the new case that receives
// the pieces.
void CCasePickingRule::Init(CQoremuDoc* pDocument, CGLElement* pWorker)
{
    m_pDocument = pDocument;
    m_pWorker = pWorker;
}

// The load is only unlinked, not destroyed, and the loads behind it move down one position, which
// matters to a caller walking the list by index.
CGLElement* CCasePickingRule::TakeLoadAt(CGLElement* pDevice, int nPosition)
{
    CElementList* pList = pDevice != nullptr ? pDevice->GetPositionList() : nullptr;
    if (pList == nullptr || nPosition < 0 || nPosition >= static_cast<int>(pList->size()))
        return nullptr;
    const auto it = pList->begin() + nPosition;
    // Read before the erase, which invalidates the iterator.
    CGLElement* pLoad = *it;
    pList->erase(it);
    return pLoad;
}

// An unknown picking type, and BARA_INTO_CASE with the cases directly on the section, choose
// nothing. Picks by loose pieces report through nOutPieces alone; nOutCases stays 0 for them. The
// two HASUU_CASE types run alike, so whether a surplus is recorded depends on the caller passing
// pReturn.
void CCasePickingRule::SelectCases(CElementList& result, CGLElement* pSection,
                                   const std::string& strPickingType, int nFromChildLevel,
                                   const std::string& strProduct, int nOuterCount, int nLooseCount,
                                   int& nOutCases, int& nOutPieces, CPickingReturnInfo* pReturn)
{
    // Zeroed ahead of the early returns, so a device that is no in/out section also answers 0 and
    // 0.
    nOutCases = nOutPieces = 0;
    m_pSourceList = pSection != nullptr ? pSection->GetPositionList() : nullptr;
    if (m_pSourceList == nullptr || dynamic_cast<CGLIOSection2*>(pSection) == nullptr)
        return;
    const bool bFromCarriers = nFromChildLevel > 0;
    if (strPickingType == "FULL_CASE_ONLY")
    {
        if (bFromCarriers)
            TakeFullCasesFromCarriers(result, strProduct, nOuterCount, nOutCases, nOutPieces);
        else
            TakeFullCasesFromSection(result, pSection, strProduct, nOuterCount, nOutCases,
                                     nOutPieces);
    }
    else if (strPickingType == "HASUU_CASE" || strPickingType == "HASUU_CASE_WITH_RETURN" ||
             (strPickingType == "BARA_INTO_CASE" && bFromCarriers))
        TakePieces(result, pSection, bFromCarriers, strPickingType == "BARA_INTO_CASE", strProduct,
                   nLooseCount, nOutPieces, pReturn);
}

// Empties the carrier with the fewest complete cases first. With carriers holding 5 and 2 and an
// order of 4, the second gives its 2, then the first gives the other 2. When the carriers run out,
// nOutCases stays below the order.
void CCasePickingRule::TakeFullCasesFromCarriers(CElementList& result,
                                                 const std::string& strProduct, int nOuterCount,
                                                 int& nOutCases, int& nOutPieces)
{
    while (nOutCases < nOuterCount)
    {
        CCarrier best;
        int nBest = 0;
        for (CGLElement* p : *m_pSourceList)
            if (const CCarrier c = CCarrier::Of(p); c.IsCarrier())
                if (const int n = c.CountCompleteCases(strProduct);
                    n >= 1 && (nBest == 0 || n < nBest))
                {
                    best = c;
                    nBest = n;
                }
        if (nBest == 0)
            return;
        int nCases = 0, nPieces = 0;
        best.TakeCompleteCases(result, strProduct, nOuterCount - nOutCases, nCases, nPieces);
        // Without this exit a carrier that counts cases but hands none over would be chosen again
        // forever.
        if (nCases == 0)
            return;
        nOutCases += nCases;
        nOutPieces += nPieces;
    }
}

void CCasePickingRule::TakeFullCasesFromSection(CElementList& result, CGLElement* pSection,
                                                const std::string& strProduct, int nOuterCount,
                                                int& nOutCases, int& nOutPieces)
{
    // The index advances only past a load that stays. After a take the next load has moved to
    // position i, and stepping on would skip it; the size is read afresh for the same reason.
    for (int i = 0; nOutCases < nOuterCount && i < static_cast<int>(m_pSourceList->size());)
    {
        auto* o = dynamic_cast<CGLOricon*>((*m_pSourceList)[static_cast<std::size_t>(i)]);
        const int nHeld = o != nullptr ? o->GetProductQuantity(strProduct) : 0;
        // A load that is no CGLOricon has nHeld 0, so the first test ends the condition before o
        // is used.
        if (nHeld <= 0 || !o->IsComplete())
        {
            ++i;
            continue;
        }
        result.push_back(TakeLoadAt(pSection, i));
        ++nOutCases;
        nOutPieces += nHeld;
    }
}

void CCasePickingRule::TakePieces(CElementList& result, CGLElement* pSection, bool bFromCarriers,
                                  bool bSplit, const std::string& strProduct, int nLooseCount,
                                  int& nOutPieces, CPickingReturnInfo* pReturn)
{
    int nRemainder = nLooseCount;
    // One case per round, searched anew because a take can shift the positions. With 10 pieces
    // ordered and cases of 4 and 8, the 4 goes first and leaves 6, then the 8 covers the rest with
    // 2 over.
    while (nRemainder > 0)
    {
        CGLElement* pCase = nullptr;
        CCarrier carrier;
        int nHeld = 0;
        if (bFromCarriers)
        {
            int nAt = -1;
            for (CGLElement* p : *m_pSourceList)
                if (const CCarrier c = CCarrier::Of(p); c.IsCarrier())
                {
                    int n = 0;
                    const int nCaseAt = c.FindSmallestCase(strProduct, n);
                    // nHeld counts only once nAt is set, so the first case found is accepted
                    // whatever its size.
                    if (nCaseAt >= 0 && (nAt < 0 || n < nHeld))
                    {
                        carrier = c;
                        nAt = nCaseAt;
                        nHeld = n;
                    }
                }
            if (nAt < 0)
                return;
            // Only the last case can be larger than the remainder. With 5 pieces missing and a
            // case of 12, a new case with 5 is handed out and the old one stays on its carrier.
            if (bSplit && nHeld > nRemainder)
            {
                CGLElement* pSplit =
                    carrier.Element()->GetWorkList()[static_cast<std::size_t>(nAt)];
                CGLElement* pCarton = carrier.ExtractPieces(nAt, strProduct, nRemainder);
                pCase = pCarton != nullptr && m_pDocument != nullptr ? m_pDocument->CreateOricon()
                                                                     : nullptr;
                if (pCase == nullptr)
                    return; // no carton to repack: the counts so far stand
                // The case's own size: its footprint on the carrier changes with its turn.
                pCase->SetSize(pSplit->m_fLength, pSplit->m_fWidth, pSplit->m_fHeight);
                pCase->SetColor1R(pSplit->GetColor1R());
                pCase->SetColor1G(pSplit->GetColor1G());
                pCase->SetColor1B(pSplit->GetColor1B());
                pCase->AddBox(pCarton);
                // Counting just the missing pieces brings the remainder to 0 and keeps the surplus
                // branch below from recording a return.
                nHeld = nRemainder;
            }
            else
                pCase = carrier.TakeCaseAt(nAt);
        }
        else
        {
            // A case marked in use (another worker is filling it) is passed over here too, as by
            // the carriers' smallest-case search: taking it would pull it from under that worker.
            const int nAt = FindSmallestContainerWithProduct(*m_pSourceList, strProduct, nHeld);
            if (nAt < 0)
                return;
            pCase = TakeLoadAt(pSection, nAt);
        }
        // The whole case is counted, surplus included: in the example of 10 ordered, nOutPieces
        // ends at 12.
        nOutPieces += nHeld;
        result.push_back(pCase);
        if (nHeld > nRemainder)
        {
            if (pReturn != nullptr)
                pReturn->Set(pSection->m_strName, "",
                             bFromCarriers ? carrier.Element()->GetBarCode() : std::string(),
                             strProduct, nHeld, nHeld - nRemainder);
            return;
        }
        nRemainder -= nHeld;
    }
}
