// Product quantities of the cells, picking, expected products, virtual stock, the location master
// lines and the stock rows of the stored loads.
#include "customer/TobrelDummy.h"
#include "data/DataRecords.h"
#include "data/KariokiRecords.h"
#include "data/LabelRecords.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "devices/storage/StockRows.h"
#include "devices/storage/VirtualZaikoInfo.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementUnits.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "geometry/ObstacleMap.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/Safeguards.h"

namespace
{
// Reads "a-b-c" of three whole numbers from the front of the text.
bool ReadLocationNumbers(std::string_view str, int (&aNumbers)[3])
{
    // The text must start with a digit or a minus sign: from_chars skips no leading blanks and
    // takes no plus sign. Text after the third number is ignored, so "01-02-03" and "01-02-03x"
    // both give 1, 2 and 3. On a false answer the array may already be partly filled, so callers
    // may use the numbers only after true.
    const char* p = str.data();
    const char* pEnd = p + str.size();
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            if (p == pEnd || *p != '-')
                return false;
            ++p;
        }
        const auto [pNext, ec] = std::from_chars(p, pEnd, aNumbers[i]);
        if (ec != std::errc())
            return false;
        p = pNext;
    }
    return true;
}

// Tells the loads that carry others in m_WorkList and m_WorkList2 from those that carry none. The
// pointer is used at once, so the callers here test for null first.
bool HoldsLoads(CGLElement* p)
{
    return p->IsPallet() || CachedCast<const CGLPalletOfBara>(p) != nullptr;
}

// Pieces of a product in a load: a carton's own, a pallet's the sum of its children; -1 for an
// unlimited carton.
int ProductQuantity(CGLElement* pLoad, const std::string& strProduct, const std::string& strKind)
{
    // A cast of a null pointer gives null, so an empty load passes this test and is answered with
    // 0 by the next one.
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return pCarton->CountProduct(strProduct, strKind);
    if (pLoad == nullptr || !HoldsLoads(pLoad))
        return 0;
    int nSum = 0;
    // Both child lists are walked, and pallets standing on pallets are followed through the
    // recursion.
    for (CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
        for (CGLElement* p : *pList)
        {
            const int n = ProductQuantity(p, strProduct, strKind);
            // The -1 has to end the sum and travel up unchanged. Added in as a number it would
            // cost a piece: children of 12 and -1 would look like 11 pieces instead of unlimited
            // stock.
            if (n == -1)
                return -1;
            nSum += n;
        }
    return nSum;
}

// Gives out up to nWant pieces of the product from a load: a carton of its own (the carton
// itself, taken off its holder, when it gives all it has), and the pieces got.
CGLElement* TakeQuantity(CGLElement* pLoad, const std::string& strProduct,
                         const std::string& strKind, int nWant, int& nGot)
{
    // Set before any return, so a caller that gets null also reads 0 pieces.
    nGot = 0;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        const int nHeld = pCarton->CountProduct(strProduct, strKind);
        // An unlimited carton answers -1, not 0, and therefore passes this test.
        if (nHeld == 0 || nWant <= 0)
            return nullptr;
        // A carton never gives more than it has: with 6 held and 10 wanted the take is 6. An
        // unlimited one gives the full amount asked for.
        nGot = nHeld == -1 ? nWant : std::min(nHeld, nWant);
        CGLElement* pOut = nHeld == -1 ? nullptr : pCarton->SplitOff(nGot);
        if (nHeld == -1)
        {
            // An unlimited carton is not split. A copy carrying the wanted quantity goes out
            // instead, and the source carton stays where it is with its own quantity unchanged,
            // ready for the next take.
            CGLBoxOfCarton* pCopy = pCarton->Create();
            if (pCopy != nullptr)
            {
                pCarton->CopyCarton(pCopy);
                pCopy->SetQuantity(nGot);
                if (CElementDocServices* pDoc = pCarton->GetDocument())
                    pDoc->AddElement(pCopy);
            }
            pOut = pCopy;
        }
        // Only a carton lying on a pallet is unhooked here. One lying directly in a rack cell has
        // the rack as parent, which HoldsLoads does not accept, and it is left to the caller to
        // take it out of the cell's list.
        if (pOut == pCarton && pCarton->GetParentDevice() != nullptr &&
            HoldsLoads(pCarton->GetParentDevice()))
        {
            CGLElement* pHolder = pCarton->GetParentDevice();
            // The parent does not tell which of its two lists holds the carton, so both are
            // searched.
            for (CElementList* pList : {&pHolder->m_WorkList, &pHolder->m_WorkList2})
                if (auto it = std::find(pList->begin(), pList->end(), pCarton); it != pList->end())
                    pList->erase(it);
            pCarton->SetParentLink(nullptr);
        }
        // Keeps the count and the result in step: without a carton to hand out, no pieces may be
        // reported as taken.
        if (pOut == nullptr)
            nGot = 0;
        return pOut;
    }
    if (pLoad == nullptr || !HoldsLoads(pLoad))
        return nullptr;
    // A pallet is never handed out itself. What comes back is the first carton gathered from it,
    // which then stands for the pieces of the later ones too.
    CGLElement* pFirst = nullptr;
    // Gathers carton by carton until the amount is reached. With 10 wanted and cartons of 4 and 8,
    // the first leaves whole with 4, the second gives a split of 6, and the first ends up with 10
    // while 2 stay on the pallet.
    for (CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
        for (std::size_t i = 0; i < pList->size() && nGot < nWant;)
        {
            CGLElement* pChild = (*pList)[i];
            int n = 0;
            // Asks only for what is still missing, so the total cannot pass nWant.
            CGLElement* pOut = TakeQuantity(pChild, strProduct, strKind, nWant - nGot, n);
            if (pOut != nullptr)
            {
                nGot += n;
                if (pFirst == nullptr)
                    pFirst = pOut;
                else if (auto* pInto = dynamic_cast<CGLBoxOfCarton*>(pFirst))
                {
                    pInto->AddQuantity(n);
                    // Its pieces now count in the first carton, so the emptied partner has to
                    // leave the document, or the same goods would exist twice.
                    if (CElementDocServices* pDoc = pOut->GetDocument())
                        pDoc->RemoveElement(pOut, 1);
                }
            }
            // A child that gave all it had has removed itself from this list, and the next child
            // has moved up to index i. Stepping on in that case would skip that child.
            if (i < pList->size() && (*pList)[i] == pChild)
                ++i;
        }
    return pFirst;
}

// Deletes every record list of the cells, keeping the array's size.
template <class T> void DeleteCellRecords(std::vector<std::vector<T*>*>& lists)
{
    // The loop variable is a reference to the pointer in the array, so setting it to null below
    // reaches the array itself. That allows a second call without deleting anything twice.
    for (std::vector<T*>*& pList : lists)
        if (pList != nullptr)
        {
            for (T* p : *pList)
                delete p;
            delete pList;
            pList = nullptr;
        }
}

// The pack kind a picking text names: "bara" loose pieces, "inner" inner packs, else outer cases.
int PackKindOf(const std::string& strPack)
{
    // Upper and lower case do not matter: "Bara" and "BARA" both give 0. An empty or unknown text
    // gives 2.
    const std::string strLower = qtext::ToLower(strPack);
    return strLower == "bara" ? 0 : strLower == "inner" ? 1 : 2;
}

// A load known to a document is removed through it, and one without a document is deleted
// directly. Either way the caller must not use the pointer afterwards.
void RemoveFromDocument(CGLElement* p)
{
    if (CElementDocServices* pDoc = p->GetDocument())
        pDoc->RemoveElement(p, 1);
    else
        delete p;
}
} // namespace

// ---- Counts ----

int CGLRack::ProductQuantityOf(CGLElement* pLoad, const std::string& strProduct,
                               const std::string& strKind)
{
    return ProductQuantity(pLoad, strProduct, strKind);
}

CGLElement* CGLRack::TakeQuantityFrom(CGLElement* pLoad, const std::string& strProduct,
                                      const std::string& strKind, int nWant, int& nGot)
{
    return TakeQuantity(pLoad, strProduct, strKind, nWant, nGot);
}

// Searches depth first and answers with the first code found, or an empty text for null and for
// loads without cartons. On a mixed pallet the answer therefore depends on the order of the
// children.
std::string CGLRack::FirstProductCodeOf(CGLElement* pLoad)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return pCarton->GetProductCode();
    if (dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr)
    {
        // For a pallet of loose goods the first carton of m_WorkList2 decides, even when its code
        // is empty. The general search further down instead passes over empty codes and looks on.
        for (CGLElement* p : pLoad->m_WorkList2)
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                return pCarton->GetProductCode();
        return {};
    }
    if (pLoad == nullptr || !HoldsLoads(pLoad))
        return {};
    for (CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
        for (CGLElement* p : *pList)
            if (std::string strCode = FirstProductCodeOf(p); !strCode.empty())
                return strCode;
    return {};
}

void CGLRack::RemoveLoadFromDocument(CGLElement* pLoad)
{
    RemoveFromDocument(pLoad);
}

// Counts units of whatever product, one level deep. A carton answers with its quantity, but a
// pallet with the number of its children: three cartons of 12 on a pallet make 3, not 36.
int CGLRack::LoadUnitCount(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // Asked for every load of every cell in the rack's step.
    if (auto* pCarton = CachedCast<CGLBoxOfCarton>(pLoad))
        return pCarton->GetQuantity();
    if (HoldsLoads(pLoad))
        return static_cast<int>(std::count_if(pLoad->m_WorkList.begin(), pLoad->m_WorkList.end(),
                                              [](CGLElement* p)
                                              { return p != nullptr && !p->IsDummy(); }) +
                                pLoad->m_WorkList2.size());
    // A box is one unit.
    return pLoad->GetObstacleCount() == 1 ? 1 : pLoad->GetUnitCount();
}

// Adds up the product over the loads of one cell. A cell without a list gives 0, and one unlimited
// carton makes the whole answer -1, so callers have to test for -1 before they compare the result
// with a need.
int CGLRack::CountProductInCell(int nBay, int nLevel, const std::string& strProduct,
                                const std::string& strKind)
{
    const CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr)
        return 0;
    int nSum = 0;
    for (CGLElement* p : *pList)
    {
        const int n = ProductQuantity(p, strProduct, strKind);
        if (n == -1)
            return -1;
        nSum += n;
    }
    return nSum;
}

int CGLRack::HasProductQuantity(int nBay, int nLevel, const std::string& strProduct,
                                const std::string& strKind, int nNeed)
{
    // A rack with infinite supply has the product whatever its cells hold, so this comes before
    // the look at the cell.
    if (m_bInfiniteSupply)
        return 1;
    const CElementList* pList = GetCellList(nBay, nLevel);
    // An empty cell answers 0 even for a need of 0, since there is no load to take from.
    if (pList == nullptr || pList->empty())
        return 0;
    const int nSum = CountProductInCell(nBay, nLevel, strProduct, strKind);
    // The -1 is tested on its own because as a number it would fall short of any need from 0
    // upwards.
    return nSum == -1 || nSum >= nNeed ? 1 : 0;
}

int CGLRack::HasUnits(int nBay, int nLevel, int nNeed, int* pCount)
{
    *pCount = 0;
    // No product is asked for here: the units of different products in the cell are added
    // together. For a cell without a list the count stays 0, which still satisfies a need of 0.
    if (const CElementList* pList = GetCellList(nBay, nLevel))
        for (CGLElement* p : *pList)
            *pCount += LoadUnitCount(p);
    return *pCount >= nNeed ? 1 : 0;
}

// ---- Picking ----

CGLElement* CGLRack::TakeLoadWithProduct(int nBay, int nLevel, const std::string& strProduct,
                                         int nMinimum)
{
    // Told before the cell is looked at or changed, as in the other methods here that take loads
    // out of a cell or put one in. A new method that changes the cell lists has to keep to this
    // order.
    NoteCellsChanging();
    CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr)
        return nullptr;
    // Looks for the tightest fit, the smallest load that still has enough. For a minimum of 10 and
    // loads of 30, 12 and 5 pieces, the one with 12 is chosen. Between equal loads the earlier one
    // stays, because the comparison is strict.
    CGLElement* pBest = nullptr;
    int nBest = 0;
    for (CGLElement* p : *pList)
    {
        const int nQuantity = ProductQuantity(p, strProduct, {});
        if (nQuantity >= nMinimum && (pBest == nullptr || nQuantity < nBest))
        {
            pBest = p;
            nBest = nQuantity;
        }
    }
    if (pBest == nullptr)
        return nullptr;
    // The load leaves whole, including any other products on it. It is listed twice, in its cell
    // and in the rack's m_WorkList, and has to go from both, or the rack would go on counting a
    // load that has left.
    pList->erase(std::find(pList->begin(), pList->end(), pBest));
    RemoveFromWorkList(pBest);
    ClearTakeFlags(nBay, nLevel);
    return pBest;
}

// Only the first load of the cell is asked. Loads behind it are not touched even when the first
// gives too little, so fewer pieces than nQuantity can come back, and *pTaken tells how many.
CGLElement* CGLRack::PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                         const std::string& strPack, int nQuantity, int* pTaken)
{
    NoteCellsChanging();
    *pTaken = 0;
    // With infinite supply nothing leaves the cells: a new carton is made for the order, and the
    // pack text then decides its pack kind.
    if (m_bInfiniteSupply)
        return MakeCartonFromMaster(strProduct, PackKindOf(strPack), nQuantity, pTaken);
    CElementList* pList = GetCellList(nBay, nLevel);
    CGLElement* pFirst = GetFirstLoad(pList);
    if (pFirst == nullptr)
        return nullptr;
    // Stays null when the first load has nothing to give. The result is then null too, and the
    // cell keeps its load.
    CGLElement* pOut = nullptr;
    auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(pFirst);
    if (pCarrier != nullptr)
    {
        // A carrier of loose goods gives out by its own take, in the pack the text names (an
        // inner or outer pack at most) and reopened; for no product its first carton's pieces,
        // since gathered over all its cartons other products' pieces would join that carton.
        pOut = pCarrier->TakeCartonOfProduct(strProduct, strPack, nQuantity, *pTaken);
    }
    // Any extension of the product is taken: the pack text names a pack kind, not an extension.
    else if (!strProduct.empty())
        pOut = TakeQuantity(pFirst, strProduct, {}, nQuantity, *pTaken);
    else if (auto* pPallet = dynamic_cast<CGLPallet*>(pFirst))
    {
        // A pallet gives the load its own bar-code take gives for no bar code, whole: it counts no
        // pieces taken.
        if (pPallet->FindWorkByBarCode(&pOut, std::string()) == 0)
            pOut = nullptr;
        else if (pOut != nullptr)
            pOut->SetParentLink(nullptr);
    }
    // The result is the stored load itself only when a carton lying directly in the cell gave
    // everything. Pieces split off, or a load taken from a pallet, leave the first load in its
    // place.
    if (pOut == pFirst)
    {
        // Relies on the first load being the front entry of the list.
        pList->erase(pList->begin());
        RemoveFromWorkList(pFirst);
        ClearTakeFlags(nBay, nLevel);
    }
    return pOut;
}

int CGLRack::PackKindOfText(const std::string& strPack)
{
    return PackKindOf(strPack);
}

// Makes new goods instead of moving stock, so the full quantity asked for is reported as taken.
// When no carton can be made *pTaken is left alone, which is why both callers set it to 0
// beforehand.
CGLElement* CGLRack::MakeCartonFromMaster(const std::string& strProduct, int nPackKind,
                                          int nQuantity, int* pTaken)
{
    // The product master makes the carton with the product's sizes and piece counts; a product
    // it does not know gives nothing.
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    // Without a document, or with a product master of another type, pMaster is null and the method
    // ends without a carton.
    const auto* pMaster =
        pDoc != nullptr
            ? dynamic_cast<const CProductMasterDB*>(pDoc->GetRecord().m_pProductMasterDB.get())
            : nullptr;
    auto* pCarton = pMaster != nullptr
                        ? dynamic_cast<CGLBoxOfCarton*>(pMaster->CreateBoxOfCarton(strProduct))
                        : nullptr;
    if (pCarton == nullptr)
        return nullptr;
    pCarton->SetPackUnitKind(nPackKind);
    pCarton->SetQuantity(nQuantity);
    // A carton keeps a source number, not a source element: the rack it came from is its
    // location.
    pCarton->SetCurrentLocationFrom(this);
    // m_pDocument is known to be set here, since a carton can only come from the master of a
    // document.
    m_pDocument->AddElement(pCarton);
    *pTaken = nQuantity;
    return pCarton;
}

// Unlike PickProductFromCell this goes through the loads of the cell until the need is met, and
// joins what they give into one carton. The answer can still be short of nNeed; *pTaken holds the
// real number.
CGLElement* CGLRack::PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                          const std::string& strKind, int nNeed, int* pTaken, int)
{
    NoteCellsChanging();
    *pTaken = 0;
    if (m_bInfiniteSupply)
        return MakeCartonFromMaster(strProduct, PackKindOf(strKind), nNeed, pTaken);
    CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr || pList->empty())
        return nullptr;
    int nRemaining = nNeed, nTotal = 0;
    // Remembers whether a stored load itself went out, as opposed to pieces split from one.
    bool bLoadLeft = false;
    CElementList got;
    // With a need of 20 and cartons of 12 and 15 in the cell, the first goes out whole with 12 and
    // 8 remain to be taken. The second gives a split of 8 and stays behind with 7.
    for (std::size_t i = 0; i < pList->size() && nTotal < nNeed;)
    {
        CGLElement* pLoad = (*pList)[i];
        int n = 0;
        CGLElement* pOut = TakeQuantity(pLoad, strProduct, strKind, nRemaining, n);
        if (pOut == pLoad)
        {
            // The whole load leaves the cell.
            pList->erase(pList->begin() + static_cast<std::ptrdiff_t>(i));
            RemoveFromWorkList(pLoad);
            bLoadLeft = true;
        }
        else
            ++i;
        if (pOut != nullptr)
        {
            nTotal += n;
            got.push_back(pOut);
        }
        nRemaining -= n;
    }
    // The first thing taken becomes the result and stands for the rest.
    CGLElement* pResult = got.empty() ? nullptr : got.front();
    if (pResult != nullptr)
    {
        // The first carton gets the joined total, 20 in the case of 12 and 8. The others are then
        // removed from the document, so that their pieces are not counted a second time.
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pResult))
            pCarton->SetQuantity(nTotal);
        for (std::size_t i = 1; i < got.size(); ++i)
            RemoveFromDocument(got[i]);
        // Only a load taken out of the cell clears its take marks; pieces taken leave them.
        if (bLoadLeft)
            ClearTakeFlags(nBay, nLevel);
        // The stock is asked for replenishment once the cell holds no units of any product. A bare
        // pallet left in the cell counts as 0 units and does not hold the request back. An empty
        // list passes the test as well.
        CGLStock* pStock = GetStock();
        if (pStock != nullptr &&
            std::none_of(pList->begin(), pList->end(),
                         [](CGLElement* p) { return p != nullptr && LoadUnitCount(p) != 0; }))
            pStock->RequestReplenishment(m_nBank, nBay, nLevel, strProduct);
    }
    *pTaken = nTotal;
    return pResult;
}

// ---- Expected products ----

void CGLRack::ClearMissingProductLists()
{
    DeleteCellRecords(m_MissingProductLists);
}

void CGLRack::ResetMissingProductLists()
{
    // The old records have to be deleted before assign overwrites the pointers to them, and the
    // new array gets one empty slot per cell. The array has to be sized like this before records
    // can be set: until then the index tests in the methods below reject every cell.
    ClearMissingProductLists();
    m_MissingProductLists.assign(GetCellCount(), nullptr);
}

int CGLRack::GetMissingProduct(int nBay, int nLevel, const std::string& strProduct, int* pQuantity)
{
    const int n = CellIndex(nBay, nLevel);
    // Three cases end here with 0: an address the rack does not hold, an array not sized yet, and
    // a cell where nothing is expected. *pQuantity is not written then, so the caller has to look
    // at the answer first.
    if (n < 0 || n >= static_cast<int>(m_MissingProductLists.size()) ||
        m_MissingProductLists[n] == nullptr)
        return 0;
    for (CMissingProductInfo* p : *m_MissingProductLists[n])
        if (p->m_strProductCode == strProduct)
        {
            *pQuantity = p->m_nQuantity;
            return 1;
        }
    return 0;
}

// Replaces the expected quantity, where AddMissingProduct changes it by a difference. A quantity
// of 0 set here stays as a record, while AddMissingProduct drops a record that reaches 0.
int CGLRack::SetMissingProduct(int nBay, int nLevel, const std::string& strProduct, int nQuantity)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0 || n >= static_cast<int>(m_MissingProductLists.size()))
        return 0;
    // A reference to the slot in the array, so that a list made below is stored in the array and
    // not just in a local pointer.
    auto*& pList = m_MissingProductLists[n];
    if (pList == nullptr)
        pList = new std::vector<CMissingProductInfo*>;
    for (CMissingProductInfo* p : *pList)
        if (p->m_strProductCode == strProduct)
        {
            p->m_nQuantity = nQuantity;
            return 1;
        }
    auto* pInfo = new CMissingProductInfo;
    pInfo->Set(strProduct, nQuantity);
    pList->push_back(pInfo);
    return 1;
}

// A positive difference raises what the cell expects, a negative one consumes it. The answer is 0
// only for an address without a slot; consuming a product that was not expected changes nothing
// and still gives 1.
int CGLRack::AddMissingProduct(int nBay, int nLevel, const std::string& strProduct, int nDelta, int)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0 || n >= static_cast<int>(m_MissingProductLists.size()))
        return 0;
    auto*& pList = m_MissingProductLists[n];
    if (pList == nullptr)
    {
        if (nDelta <= 0)
            return 1; // nothing was expected, so nothing is consumed
        pList = new std::vector<CMissingProductInfo*>;
    }
    auto it = std::find_if(pList->begin(), pList->end(),
                           [&strProduct](CMissingProductInfo* p)
                           { return p->m_strProductCode == strProduct; });
    int nConsumed = 0;
    if (it != pList->end())
    {
        const int q = (*it)->m_nQuantity;
        // No more is consumed than was expected. With 10 expected, a difference of -4 consumes 4
        // and leaves 6, while -15 consumes 10 and the surplus of 5 is dropped.
        if (nDelta < 0)
            nConsumed = q + nDelta < 0 ? q : -nDelta;
        if (q + nDelta <= 0)
        {
            delete *it;
            pList->erase(it);
            // A cell that expects nothing more goes back to a null slot, the state it had after
            // the reset.
            if (pList->empty())
            {
                delete pList;
                pList = nullptr;
            }
        }
        else
            (*it)->m_nQuantity = q + nDelta;
    }
    else if (nDelta > 0)
    {
        auto* pInfo = new CMissingProductInfo;
        pInfo->Set(strProduct, nDelta);
        pList->push_back(pInfo);
    }
    // Asks the stock for the consumed part, not for the whole difference: 10 and not 15 in the
    // case above. It comes last, when the records of the cell are already up to date, and a
    // delivery that met no expectation asks for nothing.
    if (CGLStock* pStock = GetStock(); pStock != nullptr && nDelta < 0 && nConsumed > 0)
        pStock->RequestSupplyJob(strProduct, nConsumed, m_nBank, nBay, nLevel);
    return 1;
}

// Books a stored load against the expectation of its cell. Each carton found is consumed
// separately, so a pallet with two cartons of one product can lead to two supply requests.
void CGLRack::ReduceExpectedProducts(CGLElement* pLoad, int nBay, int nLevel)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        // The sign is turned because storing goods lowers what is still expected.
        AddMissingProduct(nBay, nLevel, pCarton->GetProductCode(), -pCarton->GetQuantity(), 0);
        return;
    }
    if (pLoad == nullptr || !HoldsLoads(pLoad))
        return;
    // Below the stored load only cartons and pallets of loose goods count.
    for (CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
        for (CGLElement* p : *pList)
            if (dynamic_cast<CGLBoxOfCarton*>(p) != nullptr ||
                dynamic_cast<CGLPalletOfBara*>(p) != nullptr)
                ReduceExpectedProducts(p, nBay, nLevel);
}

// ---- Virtual stock ----

void CGLRack::ClearVirtualStockLists()
{
    DeleteCellRecords(m_VirtualStockLists);
}

void CGLRack::ResetVirtualStockLists()
{
    // Same order as for the expected products: delete the records first, then size the array anew,
    // or the old lists would be lost without being freed.
    ClearVirtualStockLists();
    m_VirtualStockLists.assign(GetCellCount(), nullptr);
}

// An empty name means the first record of the cell, whatever it is called. If the cell has no
// record yet, one with an empty name is added.
int CGLRack::SetVirtualStockInfo(int nBay, int nLevel, const std::string& strName, int a, int b,
                                 int c, int d)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0 || n >= static_cast<int>(m_VirtualStockLists.size()))
        return 0;
    auto*& pList = m_VirtualStockLists[n];
    if (pList == nullptr)
        pList = new std::vector<CVirtualZaikoInfo*>;
    for (CVirtualZaikoInfo* p : *pList)
        if (strName.empty() || p->GetName() == strName)
        {
            // With an empty name the record's own name is passed back in, so the update changes
            // the four values and keeps the name.
            p->SetInfo(strName.empty() ? p->GetName() : strName, a, b, c, d);
            return 1;
        }
    auto* pInfo = new CVirtualZaikoInfo;
    pInfo->SetInfo(strName, a, b, c, d);
    pList->push_back(pInfo);
    return 1;
}

int CGLRack::GetVirtualStockInfo(int nBay, int nLevel, const std::string& strName, int* pA, int* pB,
                                 int* pC, int* pD)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0 || n >= static_cast<int>(m_VirtualStockLists.size()) ||
        m_VirtualStockLists[n] == nullptr)
        return 0;
    std::string strOwn;
    // Unless names must match exactly, an empty name takes the cell's first record.
    const bool bEmptyTakesFirst =
        strName.empty() && (m_pDocument == nullptr || m_pDocument->GetExactNameOption() != 1);
    for (CVirtualZaikoInfo* p : *m_VirtualStockLists[n])
        if (p->GetName() == strName || bEmptyTakesFirst)
        {
            // GetInfo also gives out the record's name. It is received in strOwn and not passed
            // on.
            p->GetInfo(strOwn, pA, pB, pC, pD);
            return 1;
        }
    return 0;
}

// ---- Job managers, location master lines and stock rows ----

void CGLRack::GetJobManagerNames(std::vector<std::string>& names)
{
    // The caller's list is emptied first and then holds each name once, in the order found:
    // managers connected to the rack come before those connected to its stock.
    names.clear();
    auto collect = [&names](CGLElement* pFrom)
    {
        const std::string strConnection = "ControlConnect8";
        for (CConnectionPos pos = FindConnection(pFrom, strConnection); pos;)
        {
            CGLElement* p = GetNextConnection(strConnection, pos);
            // A manager connected to both the rack and the stock would otherwise appear twice and
            // give double rows in WriteLocationLines.
            if (IsKindOfClassName(p, "CGLJobManager") &&
                std::find(names.begin(), names.end(), p->m_strName) == names.end())
                names.push_back(p->m_strName);
        }
    };
    collect(this);
    if (CGLElement* pStock = GetStock())
        collect(pStock);
}

void CGLRack::WriteLocationLines(const std::string& strText, const std::string& strPrefix,
                                 const std::function<void(const std::string&)>& write, int nMode,
                                 const std::string& strWarehouseCode, const std::string& strStamp)
{
    // Taken once before the loops, so that the rows of one run carry the same time stamp.
    const std::string strNow = strStamp.empty() ? FormatNowText() : strStamp;
    std::vector<std::string> managers;
    GetJobManagerNames(managers);
    int b[5];
    // Spreads the lowest five bits of the flags over five columns, lowest bit first: a value of 5
    // gives 1, 0, 1, 0, 0.
    for (int i = 0; i < 5; ++i)
        b[i] = (m_nCsvFlags >> i) & 1;
    // One buffer serves all lines. Once it has grown for a long line it keeps that size for the
    // next ones.
    std::vector<char> line(256);
    // One line: the plain form "prefix-bank-bay-level, text", or a master file row with an
    // empty or a named job manager column.
    auto put =
        [&](const std::string& strManager, int nBay, int nLevel, bool bManager, bool bPlain = false)
    {
        for (;;)
        {
            // With prefix A, bank 1, bay 2, level 3 and the text x, the plain form reads
            // "A-01-02-03, x". In the other form the manager column stays in place but empty when
            // there is no manager, so the later columns do not shift.
            const int n =
                bPlain ? std::snprintf(line.data(), line.size(), "%s-%02d-%02d-%02d, %s\n",
                                       strPrefix.c_str(), m_nBank, nBay, nLevel, strText.c_str())
                       : std::snprintf(line.data(), line.size(),
                                       "%s,%s-%02d-%02d-%02d,%s,%s%s%02d,%d,%d,%d,%d,%d,%s,%s\n",
                                       strWarehouseCode.c_str(), strPrefix.c_str(), m_nBank, nBay,
                                       nLevel, strText.c_str(), bManager ? strManager.c_str() : "",
                                       ",", m_nCsvCode, b[0], b[1], b[2], b[3], b[4],
                                       strNow.c_str(), strNow.c_str());
            // The result of snprintf is the length the full line needs, without the closing zero.
            // If it does not fit, the buffer grows to that length plus one and the second pass
            // writes the whole line.
            if (n >= 0 && static_cast<std::size_t>(n) < line.size())
                break;
            line.resize(static_cast<std::size_t>(n) + 1);
        }
        write(line.data());
    };
    for (int i = 0; i < m_nBayCount; ++i)
        for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
        {
            const int nBay = GetBayNumber(i);
            // Any mode but 1 writes one plain line per cell. Mode 1 writes one row per job
            // manager, so three managers give three rows for the same cell.
            if (nMode != 1)
                put({}, nBay, nLevel, false, true);
            else if (managers.empty())
                put({}, nBay, nLevel, false);
            else
                for (const std::string& strManager : managers)
                    put(strManager, nBay, nLevel, true);
        }
}

// New rows are added behind those already in the list. The answer tells whether a load of this
// rack gave records, not whether the list has rows.
bool CGLRack::CollectLoadRecords(std::vector<std::vector<std::string>>& rows)
{
    bool bAny = false;
    const std::string strPrefix = GetLocationPrefix();
    for (int i = 0; i < m_nBayCount; ++i)
        for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
        {
            // An address the rack does not hold (the disabled top level) is passed over, so the
            // later bays keep their rows.
            const int nBay = GetBayNumber(i);
            const CElementList* pList = GetCellList(nBay, nLevel);
            if (pList == nullptr)
                continue;
            for (CGLElement* pLoad : *pList)
            {
                auto* pWork = dynamic_cast<CBASEWork*>(pLoad);
                // A fresh list for each load, so that records of one load cannot be written again
                // under the address of the next.
                std::vector<std::vector<std::string>> made;
                if (pWork == nullptr || !pWork->CollectStockRecords(made))
                    continue;
                bAny = true;
                AppendStockRows(made, strPrefix, m_nBank, nBay, nLevel, pLoad, rows);
            }
        }
    return bAny;
}

// ---- Look-ups for the stock and the workers ----

bool CGLRack::GetLocationName(const std::string& strProduct, const std::string& strKind, int nNeed,
                              std::string& strOut)
{
    char sz[64];
    // Goes through the cells in index order and stops at the first that can meet the need alone.
    // The sum starts anew for each cell: with 20 needed, two cells of 12 and 15 are both passed
    // over.
    for (const CElementList* pList : m_CellLoads)
    {
        if (pList == nullptr)
            continue;
        int nSum = 0;
        for (CGLElement* p : *pList)
        {
            const int n = ProductQuantity(p, strProduct, strKind);
            // An unlimited load adds nothing to the sum, but the next test accepts it at once.
            nSum += n == -1 ? 0 : n;
            if (n == -1 || nSum >= nNeed)
            {
                // The address is read from the load that met the need, not worked out from the
                // cell index, so it depends on the loads carrying the address they are stored at.
                std::snprintf(sz, sizeof sz, "-%02d-%02d-%02d", p->GetBank(), p->GetBay(),
                              p->GetLevel());
                strOut = GetLocationPrefix() + sz;
                return true;
            }
        }
    }
    strOut.clear();
    return false;
}

// Counts over m_WorkList, the loads of the whole rack, and not over a single cell. Without a stock
// the location prefix passed on is empty.
int CGLRack::CountProductInWorkList(const std::string& strProduct, const std::string& strKind,
                                    const std::string& strArg, std::vector<std::string>& list)
{
    const CGLStock* pStock = GetStock();
    return CountProductInPalletList(m_WorkList, strProduct, strKind, strArg,
                                    pStock != nullptr ? pStock->GetLocationPrefix() : std::string(),
                                    -1, list);
}

int CGLRack::CountProductInCellPallets(int nBay, int nLevel, const std::string& strProduct,
                                       int* pCount)
{
    // A pallet of loose goods that names the product among its cartons adds its quantity of it,
    // -1 when one of them is unlimited: the count then cannot tell what the cell holds.
    // An unlimited one is not added to the others' pieces: their sum would pass for a count.
    *pCount = 0;
    if (const CElementList* pList = GetCellList(nBay, nLevel))
        for (CGLElement* p : *pList)
            if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(p);
                pPallet != nullptr &&
                std::any_of(pPallet->GetWorkList2().begin(), pPallet->GetWorkList2().end(),
                            [&strProduct](CGLElement* pUnit)
                            {
                                auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pUnit);
                                return pCarton != nullptr &&
                                       pCarton->GetProductCode() == strProduct;
                            }))
            {
                const int n = pPallet->GetProductQuantity(strProduct);
                if (n == -1)
                    return *pCount = -1;
                *pCount += n;
            }
    return *pCount;
}

// Bay 0 together with level 0 means the whole rack, and an empty code matches any bar code. Loads
// are added behind what the list already holds.
void CGLRack::CollectLoadsByBarCode(int nBay, int nLevel, const std::string& strCode,
                                    CElementList& list, bool bFreeOnly)
{
    auto collect = [&](const CElementList* pList)
    {
        if (pList == nullptr)
            return;
        for (CGLElement* p : *pList)
            if ((strCode.empty() || p->m_strBarCode == strCode) &&
                (!bFreeOnly || !p->HoldsAnything()))
                list.push_back(p);
    };
    if (nBay == 0 && nLevel == 0)
        for (const CElementList* pList : m_CellLoads)
            collect(pList);
    else
        collect(GetCellList(nBay, nLevel));
}

void CGLRack::CollectFreeLoadsByBarCode(int nBay, int nLevel, const std::string& strCode,
                                        CElementList& list)
{
    CollectLoadsByBarCode(nBay, nLevel, strCode, list, true);
}

int CGLRack::ReleaseReservationOf(const int* pBay, const int* pLevel)
{
    return ReleaseCellReservation(*pBay, *pLevel);
}

// ---- The rack's group in its stock ----

int CGLRack::CollectStockEntriesByGroup(CElementList& list)
{
    CGLStock* pStock = GetStock();
    return pStock != nullptr && pStock->CollectRacksOfGroup(GetGroupName(), list) ? 1 : 0;
}

void CGLRack::TellGroupEntries(int nActive, int nValue)
{
    CGLStock* pStock = GetStock();
    CElementList attached;
    if (pStock == nullptr || !pStock->CollectAttachedElementsOfGroup(GetGroupName(), attached))
        return;
    // The group's barrier blocks take the state of the entry: busy while active or valued. Only a
    // barrier block has that operation; other attached elements (aisle strips) are passed over.
    for (CGLElement* p : attached)
        if (auto* pBarrier = dynamic_cast<CTobrelDummy*>(p))
            pBarrier->SetActive(nActive, nValue);
}

int CGLRack::AppendAttachedElement(CElementList& list)
{
    if (m_pAttachedElement == nullptr)
        return 0;
    list.push_back(m_pAttachedElement);
    return 1;
}

// Works in two ways: for a given address it tells whether that cell has room, and for bay 0 and
// level 0 it looks for the first cell that has. The two output values are written only when the
// answer is 1.
int CGLRack::FindCellWithRoom(int nLimit, int nBay, int nLevel, int* pOutBay, int* pOutLevel)
{
    if (nBay != 0 || nLevel != 0)
    {
        const int n = CellIndex(nBay, nLevel);
        // For a given address a limit of 0 means no limit, so any cell the rack holds is accepted.
        // With a limit of 2, a cell with one load passes and one with two does not.
        if (n < 0 || (nLimit != 0 && m_CellLoads[n] != nullptr &&
                      static_cast<int>(m_CellLoads[n]->size()) >= nLimit))
            return 0;
        *pOutBay = nBay;
        *pOutLevel = nLevel;
        return 1;
    }
    // In the search a limit of 0 accepts only cells without loads, while a limit of 2 also accepts
    // one that holds a single load. The lowest cell index wins.
    for (std::size_t n = 0; n < m_CellLoads.size(); ++n)
    {
        const CElementList* pList = m_CellLoads[n];
        // A cell emptied by a take keeps its empty list: it has room as one never used has.
        if (pList == nullptr || pList->empty() ||
            (nLimit != 0 && static_cast<int>(pList->size()) < nLimit))
        {
            // Only a cell the rack holds is offered: the disabled top level (and a cell whose
            // bay and level name another) would be a place no load can be stored in.
            int nRow = 0, nFoundBay = 0, nFoundLevel = 0;
            // The index is turned into bay and level and back again. Only when it returns to the
            // same index does the address really belong to this cell.
            IndexToCell(static_cast<int>(n), &nRow, &nFoundBay, &nFoundLevel);
            if (CellIndex(nFoundBay, nFoundLevel) != static_cast<int>(n))
                continue;
            *pOutBay = nFoundBay;
            *pOutLevel = nFoundLevel;
            return 1;
        }
    }
    return 0;
}

// An empty text leaves that field of the loads as it is, so one of the two can be set without
// touching the other. It also means that a text cannot be cleared this way.
void CGLRack::SetLoadTextsInCell(int nBay, int nLevel, const std::string& strBarCode,
                                 const std::string& strDestination)
{
    if (const CElementList* pList = GetCellList(nBay, nLevel))
        for (CGLElement* p : *pList)
        {
            if (!strBarCode.empty())
                p->SetBarCode(strBarCode);
            if (!strDestination.empty())
                p->SetDestination(strDestination);
        }
}

// Works on the first load alone, where SetLoadTextsInCell writes to every load of the cell. Empty
// texts change nothing, and a cell without a load gives 0.
int CGLRack::SetFirstLoadTexts(int nBay, int nLevel, const std::string& strRoute,
                               const std::string& strDestination, const std::string& strBarCode,
                               const std::string& strSortCode)
{
    CGLElement* p = GetFirstLoadInCell(nBay, nLevel, nullptr);
    if (p == nullptr)
        return 0;
    if (!strRoute.empty())
        p->SetRoute(strRoute);
    if (!strDestination.empty())
        p->SetDestination(strDestination);
    if (!strBarCode.empty())
        p->SetBarCode(strBarCode);
    if (!strSortCode.empty())
        p->SetShiwakeCode(strSortCode);
    return 1;
}

void CGLRack::CollectLocationsOfLooseGoods(int nMode, const std::string& strText,
                                           std::vector<std::string>& list)
{
    // Adds one entry per matching carrier, so two in the same cell give the same address twice.
    // The address is written without a location prefix.
    for (const CElementList* pList : m_CellLoads)
        if (pList != nullptr)
            for (CGLElement* p : *pList)
                // Mode 0 matches the carrier's item code, the text a slip's item is keyed by.
                if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(p);
                    pPallet != nullptr &&
                    (nMode == 1 ? pPallet->GetBatchID() : pPallet->GetLoadText2()) == strText)
                {
                    char sz[48];
                    std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", pPallet->GetBank(),
                                  pPallet->GetBay(), pPallet->GetLevel());
                    list.emplace_back(sz);
                }
}

int CGLRack::IsGroupName(const std::string& strName)
{
    // A rack without children in m_WorkList2 answers to no name, not even its own.
    if (m_WorkList2.empty())
        return 0;
    // The rack's own name counts only while it has no group name. Once a group is set, asking by
    // the rack's name gives 0.
    return strName == m_strGroupName || (m_strGroupName.empty() && strName == m_strName) ? 1 : 0;
}

int CGLRack::GetAccessLimit(const std::string& strKey, CGLElement* pRequester)
{
    // The location may follow a prefix: "A-01-02-03".
    int aNumbers[3] = {};
    // "A-01-02-03" fails on the first reading because of the letter and is read again from behind
    // the first dash, giving 1, 2 and 3. "01-02-03" succeeds at once. The prefix itself may not
    // contain a dash, or the second reading fails too.
    const std::size_t nDash = strKey.find('-');
    const bool bRead = ReadLocationNumbers(strKey, aNumbers) ||
                       (nDash != std::string::npos &&
                        ReadLocationNumbers(std::string_view(strKey).substr(nDash + 1), aNumbers));
    // The second and third numbers are the bay and the level. A key that is no location gives -1
    // here and goes on to the general answer of an element.
    const int n = bRead ? CellIndex(aNumbers[1], aNumbers[2]) : -1;
    // The first load in the cell may set the limit. Its 0 counts as no answer and leads on to the
    // element's own rule.
    if (n >= 0 && m_CellLoads[n] != nullptr && !m_CellLoads[n]->empty())
        if (CGLElement* pFirst = m_CellLoads[n]->front())
            if (const int nLimit = pFirst->GetAccessLimit(strKey, pRequester))
                return nLimit;
    // As any element answers: the in/out keys keep their one-at-a-time limit on a rack too.
    return CGLElement::GetAccessLimit(strKey, pRequester);
}

int CGLRack::CollectChildren(CElementList& list)
{
    list.insert(list.end(), m_WorkList2.begin(), m_WorkList2.end());
    return list.empty() ? 0 : 1;
}

int CGLRack::AddBoxToCellArranged(CGLElement* pLoad, int nBay, int nLevel)
{
    NoteCellsChanging();
    // Has to come before the list is touched: a negative answer refuses the load, and the cell
    // stays as it was.
    const int n = PrepareCellFor(pLoad, nBay, nLevel);
    if (n < 0)
        return 0;
    CElementList*& pList = m_CellLoads[n];
    if (pList == nullptr)
    {
        // The first load of a cell has no neighbours to be arranged with, so it is entered
        // directly in the cell and in the rack's m_WorkList, with the rack as its parent.
        pList = new CElementList{pLoad};
        pLoad->SetParentDevice(this);
        m_WorkList.push_back(pLoad);
        return 1;
    }
    // The new load joins the list before the arranging, so that it gets its place in the same pass
    // as the others.
    pList->push_back(pLoad);
    CKariokiArrange arrange;
    CElementList placed;
    // The level's own clear height: with individual level heights a level can be lower than
    // Height, and loads stacked to Height would stand in the level above.
    arrange.SetArea(this, &placed, m_fCellWidth, m_fCellLength, GetLevelClearHeight(nLevel), 0.0f,
                    0.0f, 0.0f, 0, 0.01f, 0.01f, 0);
    // The loads of the cell are placed anew in list order, starting from an empty area. Loads
    // already stored may therefore move when another one is added.
    for (CGLElement* p : *pList)
    {
        // A pallet or carrier without units is placed with a tenth of its height: one of 1.5 takes
        // up 0.15 in the stack.
        const bool bEmptyPallet = HoldsLoads(p) && LoadUnitCount(p) == 0;
        arrange.PlaceLoad(p, bEmptyPallet ? p->GetHeight() / 10.0f : p->GetHeight());
    }
    return RegisterLoad(pLoad, nullptr, nBay, nLevel);
}

void CGLRack::GetAislePoint(float x, float z, int nRow, int nBay, float* pX, float* pZ)
{
    int nLocal = GetLocalBay(nBay);
    // Counts the bays from the other end when the cells run in reverse: of 10 bays, the third
    // becomes the eighth.
    if (m_bReverseCellOrder)
        nLocal = m_nBayCount - nLocal + 1;
    // For a bay that gives no local number from 1 upwards, the method ends and leaves *pX and *pZ
    // as the caller set them.
    if (nLocal < 1)
        return;
    // With cells 1.0 wide and a separation of 0.4, row 1 gives 1.2 and each further row adds
    // another 1.2. The product is formed in floating point before the halving, so even rows are
    // not rounded down.
    const float fAisle = (2.0f * m_fCellWidth + m_fRackSeparation) * (nRow - 1) / 2.0f +
                         m_fCellWidth + m_fRackSeparation / 2.0f;
    // Judged in whole degrees, as the forklift stock judges: a fraction of a degree (0.5, 360.5)
    // is no half turn that sends the walker to the rack's far end.
    const bool bTurned = IsRotationReversed(*this) != 0;
    // Chooses between the rack's end, when the bay has to be reached around it, and the middle of
    // the bay. For local bay 3 and a cell length of 1.2 the middle lies at 2 * 1.2 + 0.6 = 3.0.
    const float fAlong = (bTurned && x > fAisle) || (!bTurned && x < fAisle)
                             ? GetEndPositionAlong(z)
                             : (nLocal - 1) * m_fCellLength + m_fCellLength / 2.0f;
    double X = 0, Y = 0, Z = 0;
    // Up to here the point is in the rack's own coordinates. The conversion puts in the rack's
    // position and rotation.
    RackToWorld(fAisle, 0.0, fAlong, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pZ = static_cast<float>(Z);
}

void CGLRack::GetAislePointTowards(float x, float z, float* pX, float* pZ, int nBay)
{
    double lx = 0, ly = 0, lz = 0;
    // The walker's place is needed in rack coordinates, because the across part is kept and just
    // the part along the rack is chosen anew.
    WorldToRack(x, 0.0, z, &lx, &ly, &lz);
    int nLocal = GetLocalBay(nBay);
    if (m_bReverseCellOrder)
        nLocal = m_nBayCount - nLocal + 1;
    const bool bTurned = IsRotationReversed(*this) != 0; // whole degrees, as GetAislePoint
    const float fAcross = static_cast<float>(lx);
    // *pX is input as well as output: its old value decides which way is taken, so the caller has
    // to set it before the call, and it may be overwritten only after this test.
    const float fAlong = (bTurned && *pX > m_fCellWidth) || (!bTurned && *pX < m_fCellWidth)
                             ? GetEndPositionAlong(static_cast<float>(lz))
                             : (nLocal - 1) * m_fCellLength + m_fCellLength / 2.0f;
    double X = 0, Y = 0, Z = 0;
    RackToWorld(fAcross, 0.0, fAlong, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pZ = static_cast<float>(Z);
}

namespace
{
// The test is passed in as a member function, so one loop serves both entry and exit points. The
// answer tells whether this call added a point, whatever the list held before.
bool CollectPoints(const CElementList& children, bool (CGLStockIOpoint::*test)() const,
                   CElementList& list)
{
    const std::size_t nBefore = list.size();
    for (CGLElement* p : children)
        if (auto* pPoint = dynamic_cast<CGLStockIOpoint*>(p); pPoint && (pPoint->*test)())
            list.push_back(p);
    return list.size() > nBefore;
}
} // namespace

namespace
{
// Same test as CollectPoints but without a list, and it stops at the first match.
bool HasPoint(const CElementList& children, bool (CGLStockIOpoint::*test)() const)
{
    for (CGLElement* p : children)
        if (auto* pPoint = dynamic_cast<CGLStockIOpoint*>(p); pPoint && (pPoint->*test)())
            return true;
    return false;
}
} // namespace

// Uses the same exit point test as CollectInOutPoints, so this is true exactly when that method
// would add something. A change to one has to be made in the other as well.
bool CGLRack::HasInOutPoint() const
{
    return HasPoint(m_WorkList2, &CGLStockIOpoint::IsExitPoint);
}

// The counterpart for entry points, paired in the same way with CollectChildrenOfMode01.
bool CGLRack::HasChildOfMode01() const
{
    return HasPoint(m_WorkList2, &CGLStockIOpoint::IsEntryPoint);
}

CGLStockIOpoint* CGLRack::GetStockEntryByGroup()
{
    const CGLStock* pStock = GetStock();
    return pStock != nullptr ? pStock->FindFirstEntryPointOfGroup(GetGroupName()) : nullptr;
}

bool CGLRack::CollectInOutPoints(CElementList& list)
{
    return CollectPoints(m_WorkList2, &CGLStockIOpoint::IsExitPoint, list);
}

bool CGLRack::CollectChildrenOfMode01(CElementList& list)
{
    return CollectPoints(m_WorkList2, &CGLStockIOpoint::IsEntryPoint, list);
}

// The rack's own flag wins. Without it the stock's setting applies, and a rack that does not stand
// directly in a stock gives 0.
int CGLRack::IsExclusiveAccessPoint()
{
    if (m_bForkAccessLimit)
        return 1;
    const CGLStock* pStock = CachedCast<CGLStock>(m_pParentDevice); // asked while a worker waits
    return pStock != nullptr ? pStock->GetForcAccessLimit() : 0;
}

int CGLRack::GetInOutAnswer()
{
    // A value other than 0 set on the rack overrides the stock. 0 means not set, so a rack cannot
    // use it to override an answer of the stock.
    if (m_nFixedAnswer != 0)
        return m_nFixedAnswer;
    const CGLStock* pStock = GetStock();
    return pStock != nullptr ? pStock->GetInOutAnswer() : 0;
}

void CGLRack::HighlightNeighbours(int bOn)
{
    // Nothing of the group is touched while the document is closing. Without a document the group
    // is lit as usual.
    if (CGLStock* pStock = GetStock();
        pStock != nullptr && (m_pDocument == nullptr || !m_pDocument->IsClosing()))
    {
        const std::string strGroup = GetGroupName();
        for (CGLElement* p : pStock->GetWorkList())
        {
            auto* pRack = dynamic_cast<CGLRack*>(p);
            // Every rack of the group, also one without children (its strip is lit too).
            if (pRack == nullptr || p->IsGroup() || pRack->GetGroupName() != strGroup)
                continue;
            // While lit, the children and strip of the rack itself get 4 and those of the other
            // racks in its group get 6. Switching off gives 0 to both.
            const int nCode = bOn ? (pRack == this ? 4 : 6) : 0;
            for (CGLElement* pChild : pRack->m_WorkList2)
                if (pChild != nullptr)
                    pChild->SetHighlight(nCode);
            if (pRack->m_pAttachedElement != nullptr)
                pRack->m_pAttachedElement->SetHighlight(nCode);
            // The rack itself is left out here, and its own highlighting is left to the base class
            // call at the end.
            if (pRack != this)
                pRack->SetHighlight(bOn ? 6 : 0);
        }
    }
    CGLElement::HighlightNeighbours(bOn);
}

void CGLRack::AddCellRoutePoint(float /*x*/, float /*y*/, int nRow, int nBay, CPoint2DList& list)
{
    // For a bay outside the rack no point is added, so the list may be as long after the call as
    // before it.
    if (!IsBayInRange(nBay))
        return;
    float X = 0, Z = 0;
    GetCellInputPoint(nRow, nBay, &X, &Z);
    list.push_back(CPoint2D{X, Z});
}

// An attached strip is walked on and has no outline of its own: the footprint is the answer.
CObstacleRect* CGLRack::GetBarrierShape(CObstacleRect* pGroup)
{
    // Only a rack marked as a barrier, asked with a group to join, gives a shape.
    if (!m_bBarrier || pGroup == nullptr)
        return nullptr;
    CPoint2D corners[4];
    // The two arrays are read in pairs and lead round the footprint: (0, 0), (width, 0), (width,
    // length), (0, length). This order has to stay, or the edges would cross.
    const double aAcross[4] = {0.0, m_fWidth, m_fWidth, 0.0};
    const double aAlong[4] = {0.0, 0.0, m_fLength, m_fLength};
    for (int i = 0; i < 4; ++i)
    {
        double X = 0, Y = 0, Z = 0;
        // Each corner is converted separately, so a rotated rack gives a rotated outline. The
        // height is dropped, and X and Z are the two floor coordinates.
        RackToWorld(aAcross[i], 0.0, aAlong[i], &X, &Y, &Z);
        corners[i] = CPoint2D{X, Z};
    }
    return AddGroupMember(pGroup, m_strName, corners[0], corners[1], corners[2], corners[3]);
}
