// The crane job maker: retrievals with return made for other elements, by product or by bar
// code. The pallet queries are those of the pallet and of the pallet of loose goods, both of
// which hold their folding containers in their first load list.
#include "devices/cranes/GLCrane.h"
#include "devices/loads/ContainerQueries.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/ElementListFind.h"
#include "kernel/Message.h"

#include <string>

#include "platform/Safeguards.h"

namespace
{
bool HoldsContainers(const CGLElement* p)
{
    return dynamic_cast<const CGLPallet*>(p) != nullptr ||
           dynamic_cast<const CGLPalletOfBara*>(p) != nullptr;
}

// The pallet of a rack side with the smallest positive measure (the first of equals).
template <class M> CGLElement* SmallestOf(const CElementList& pallets, M measure, int& nBest)
{
    CGLElement* pBest = nullptr;
    nBest = 0;
    for (CGLElement* p : pallets)
    {
        if (p == nullptr || !HoldsContainers(p))
            continue;
        const int n = measure(*p);
        if (n > 0 && (pBest == nullptr || n < nBest))
        {
            pBest = p;
            nBest = n;
        }
    }
    return pBest;
}
} // namespace

int CGLCrane::MakeJobForBarcode(const std::string& strSection, const std::string& strCode)
{
    return CCraneJobMaker(*this).MakeFromBarcode(strSection, strCode);
}

int CGLCrane::MakeJobForProduct(const std::string& strSection, const std::string& strCountKind,
                                const std::string& strProduct, int nContainers, int nPieces,
                                int& nReserved, int& nPiecesOnPallet, int& nContainersMissing,
                                int& nPiecesMissing, std::string& strBarCode)
{
    return CCraneJobMaker(*this).MakeFromProduct(strSection, strCountKind, strProduct, nContainers,
                                                 nPieces, nReserved, nPiecesOnPallet,
                                                 nContainersMissing, nPiecesMissing, strBarCode);
}

int CCraneJobMaker::MakeFromProduct(const std::string& strSection, const std::string& strCountKind,
                                    const std::string& strProduct, int nContainers, int nPieces,
                                    int& nReserved, int& nPiecesOnPallet, int& nContainersMissing,
                                    int& nPiecesMissing, std::string& strBarCode)
{
    nReserved = nPiecesOnPallet = nContainersMissing = nPiecesMissing = 0;
    const CElementList& side1 = m_Crane.m_WorkList;
    const CElementList& side2 = m_Crane.m_WorkList2;
    CGLElement* pChosen = nullptr;
    if (strCountKind == "OUTER_COUNT")
    {
        auto containers = [&strProduct](CGLElement& p)
        { return CountContainersWithProduct(p.m_WorkList, strProduct, false); };
        int k1 = 0, k2 = 0;
        CGLElement* p1 = SmallestOf(side1, containers, k1);
        CGLElement* p2 = SmallestOf(side2, containers, k2);
        if (p1 == nullptr && p2 == nullptr)
            return 0;
        const bool bSide2 = p2 != nullptr &&
                            (p1 == nullptr || k1 > k2 || (k1 == k2 && side1.size() > side2.size()));
        pChosen = bSide2 ? p2 : p1;
        const int k = bSide2 ? k2 : k1;
        nContainersMissing = nContainers - k > 0 ? nContainers - k : 0;
    }
    else
    {
        auto smallest = [&strProduct](CGLElement& p)
        {
            int n = 0;
            FindSmallestContainerWithProduct(p.m_WorkList, strProduct, n);
            return n;
        };
        int c1 = 0, c2 = 0;
        CGLElement* p1 = SmallestOf(side1, smallest, c1);
        CGLElement* p2 = SmallestOf(side2, smallest, c2);
        if (p1 == nullptr && p2 == nullptr)
        {
            auto complete = [&strProduct](CGLElement& p)
            { return CountContainersWithProduct(p.m_WorkList, strProduct, true); };
            p1 = SmallestOf(side1, complete, c1);
            p2 = SmallestOf(side2, complete, c2);
        }
        if (p1 == nullptr && p2 == nullptr)
            return 0;
        pChosen = (c1 <= c2 && c1 > 0) || c2 == 0 ? p1 : p2;
        nPiecesOnPallet = SumProductInContainers(pChosen->m_WorkList, strProduct);
        nPiecesMissing = nPieces - nPiecesOnPallet > 0 ? nPieces - nPiecesOnPallet : 0;
    }
    strBarCode = pChosen->m_strBarCode;
    return QueueFor(*pChosen, strSection);
}

int CCraneJobMaker::MakeFromBarcode(const std::string& strSection, const std::string& strCode)
{
    // Rack side 1, then side 2, as for a product: the deep banks of a two-carriage crane are
    // not searched. The crane's own look-up passes over what it must not retrieve (the chutes
    // of a storage-system crane and the pallets already ordered to them).
    const CGLElement* p = m_Crane.FindRackPalletByBarCode(strCode);
    if (p == nullptr ||
        !(ListContains(m_Crane.m_WorkList, p) || ListContains(m_Crane.m_WorkList2, p)))
        return 0;
    return QueueFor(*p, strSection);
}

int CCraneJobMaker::QueueFor(const CGLElement& pallet, const std::string& strSection)
{
    auto* pMessage = new CMessage;
    pMessage->SetIntParam("m_nCraneBankDestination", pallet.m_nBank);
    pMessage->SetIntParam("m_nCraneBayDestination", pallet.m_nBay);
    pMessage->SetIntParam("m_nCraneLevelDestination", pallet.m_nLevel);
    pMessage->SetIntParam("m_nMessageType", 6);
    pMessage->SetStringParam("m_strIOSecitionName", strSection);
    pMessage->SetIntParam("m_nPriority", 0);
    m_Crane.ReceiveTransportInstruction(pMessage); // the crane owns it from here on
    return 1;
}
