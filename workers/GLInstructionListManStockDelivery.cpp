// The delivery of picked pieces into a stock cell: the delivery records of the line are turned
// into the pieces and cases to hand over (found again by the names the case packing gave them),
// and those are stored into the cell by the delivery type.
#include "control/DepalRule.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"
#include "workers/WorkerLocationTables.h"

#include <algorithm>
#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// What the first phase of DELIVER_STOCK_EX1 keeps (the slots of the stock commands).
constexpr int INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_RESULT_LIST = 7;
constexpr int INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_DELIVER_LIST = 10;
constexpr int INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_DELIVER_TYPE = 11;
constexpr int TEXT_ITEM_CASE = 52; // PalletID: the item container the cases travel in
constexpr int INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_FROM_CODE =
    53; // FromBarCode: the carried load the pieces come from
constexpr int INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_CASE_TYPE = 56;

bool IsLooseType(const std::string& strType)
{
    return strType == "BARA" || strType == "BARA_AND_DELETE_EMPTY_CASE";
}

// A case with no piece left: a folding container or pallet of loose goods by its pieces, a
// pallet by its loads.
bool IsEmptied(CGLElement* pCase)
{
    if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pCase))
        return pPallet->CountPackPieces(1) == 0;
    return pCase->GetWorkList().empty() && pCase->GetWorkList2().empty();
}

class CDeliveryPreparer
{
public:
    CDeliveryPreparer(W& w, CGLElement* pSource, CElementList& items)
        : m_w(w), m_pSource(pSource), m_items(items),
          m_bDeleteEmptyCase(
              w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_DELIVER_TYPE) ==
              "BARA_AND_DELETE_EMPTY_CASE")
    {
        CElementDocServices* pServices = w.GetDocument();
        m_pDoc = DocumentOf(pServices);
    }

    // The pieces of one record taken out into the items; false at the first piece or case
    // that cannot be found (the record is short).
    bool Prepare(const CDeliveryInfo& r)
    {
        const std::string& strType =
            m_w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_CASE_TYPE);
        const std::string& strName = r.m_astrTexts[0];
        const std::string& strProduct = r.m_strProductInfo;
        const int n = r.m_nShippingCount, c = r.m_nCount3;
        m_pHolder = m_pSource;
        if (strType == "ORICON_AND_BARA_INTO_ITEM_ORICON")
        {
            m_pHolder = m_pSource->FindWork(1, m_w.GetStatusText(TEXT_ITEM_CASE), 0, 0);
            if (m_pHolder == nullptr)
                return false;
        }
        if (strType == "ORICON_AND_BARA_INTO_PALLET")
        {
            CGLElement* pLoad = TakeLoad(strName);
            if (pLoad == nullptr)
                return false;
            m_items.push_back(pLoad);
            return true;
        }
        if (c <= 0)
        {
            if (n == 1)
                return TakePieces(strName, strProduct, 1);
            for (int i = 1; i <= n; ++i)
                if (!TakePieces(qtext::Format("%sB%d", strName.c_str(), i), strProduct, 1))
                    return false;
            return true;
        }
        if (c == 1)
            return TakeCase(strName, strProduct, n);
        const int nPerCase = n / c;
        for (int i = 1; i <= c; ++i)
            if (!TakeCase(qtext::Format("%sS%d", strName.c_str(), i), strProduct, nPerCase))
                return false;
        for (int i = 1; i <= n - nPerCase * c; ++i)
            if (!TakePieces(qtext::Format("%sB%d", strName.c_str(), i), strProduct, 1))
                return false;
        return true;
    }

private:
    // The holder's loads in search order: the one in hand (the worker's), its work list, then
    // its second work list.
    template <typename F> CGLElement* FirstLoad(F&& match)
    {
        if (m_pHolder == &m_w && m_w.GetHeldLoad() != nullptr && match(m_w.GetHeldLoad()))
            return m_w.GetHeldLoad();
        for (CElementList* pList : {&m_pHolder->GetWorkList(), &m_pHolder->GetWorkList2()})
            for (CGLElement* p : *pList)
                if (p != nullptr && match(p))
                    return p;
        return nullptr;
    }

    // The load leaves the holder that has it (the worker's hand or one of its lists).
    void Detach(CGLElement* pLoad)
    {
        if (pLoad == m_w.GetHeldLoad())
            m_w.TakeCurrentWork(); // the load in hand leaves the hand
        for (CElementList* pList : {&m_pHolder->GetWorkList(), &m_pHolder->GetWorkList2()})
            pList->erase(std::remove(pList->begin(), pList->end(), pLoad), pList->end());
        pLoad->SetParentLink(nullptr);
    }

    CGLElement* TakeLoad(const std::string& strCode)
    {
        CGLElement* pLoad = FirstLoad([&](CGLElement* p)
                                      { return !strCode.empty() && p->GetBarCode() == strCode; });
        if (pLoad != nullptr)
            Detach(pLoad);
        return pLoad;
    }

    void GivePieceSize(CGLElement* pLoad)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
        if (pCarton == nullptr)
            return;
        const float* s = m_w.GetBaraMeasures();
        // A line without a piece size leaves the carton its own: one of no size would take no
        // room in the cell and not be seen.
        if (s[0] > 0.0f && s[1] > 0.0f && s[2] > 0.0f)
        {
            pCarton->SetSize(s[0], s[1], s[2]);
            pCarton->SetBaraSize(s[0], s[1], s[2]);
        }
    }

    // n pieces of the product: the piece named strName where one is carried loose, else cut
    // from the folding containers in turn (the one in hand first).
    bool TakePieces(const std::string& strName, const std::string& strProduct, int n,
                    CElementList* pInto = nullptr)
    {
        CElementList& into = pInto != nullptr ? *pInto : m_items;
        if (CGLElement* pNamed = FirstLoad(
                [&](CGLElement* p)
                {
                    return dynamic_cast<CGLBoxOfCarton*>(p) != nullptr && !strName.empty() &&
                           p->GetBarCode() == strName;
                }))
        {
            Detach(pNamed);
            GivePieceSize(pNamed);
            into.push_back(pNamed);
            return true;
        }
        int nLeft = n;
        while (nLeft > 0)
        {
            auto* pCase = dynamic_cast<CGLOricon*>(FirstLoad(
                [&](CGLElement* p)
                {
                    auto* o = dynamic_cast<CGLOricon*>(p);
                    return o != nullptr && o->CountProduct(strProduct, "") > 0;
                }));
            if (pCase == nullptr)
                return false;
            int nTaken = 0;
            CGLElement* pPieces = pCase->SplitOffCarton(strProduct, "", 0, nLeft, nTaken);
            if (pPieces == nullptr || nTaken <= 0)
                return false;
            pPieces->SetParentLink(nullptr);
            GivePieceSize(pPieces);
            into.push_back(pPieces);
            nLeft -= nTaken;
        }
        return true;
    }

    // A case of n pieces: the pieces cut out of the carried case of that name (the case itself
    // when that empties it and emptied cases go along), or a new case made for pieces found
    // elsewhere.
    bool TakeCase(const std::string& strName, const std::string& strProduct, int n)
    {
        CGLElement* pCase = FirstLoad(
            [&](CGLElement* p)
            {
                return (dynamic_cast<CGLPalletOfBara*>(p) != nullptr || p->IsPallet()) &&
                       p->GetBarCode() == strName;
            });
        if (pCase != nullptr)
        {
            int nTaken = 0;
            CGLElement* pPieces = pCase->SplitOffCarton(strProduct, "", 0, n, nTaken);
            if (pPieces == nullptr || nTaken <= 0)
                return false;
            pPieces->SetParentLink(nullptr);
            GivePieceSize(pPieces);
            if (m_bDeleteEmptyCase && IsEmptied(pCase) && pCase->AddBox(pPieces) != 0)
            {
                Detach(pCase);
                m_items.push_back(pCase);
                return nTaken >= n;
            }
            m_items.push_back(pPieces);
            return nTaken >= n;
        }
        CElementList pieces;
        if (!TakePieces(std::string(), strProduct, n, &pieces))
        {
            m_items.insert(m_items.end(), pieces.begin(), pieces.end());
            return false;
        }
        CGLElement* pNew = m_pDoc != nullptr ? m_pDoc->CreateOricon() : nullptr;
        if (pNew == nullptr)
        {
            m_items.insert(m_items.end(), pieces.begin(), pieces.end());
            return true;
        }
        const float* s = m_w.GetCaseMeasures();
        if (s[0] > 0.0f && s[1] > 0.0f && s[2] > 0.0f) // as for the pieces: no size, its own
            pNew->SetSize(s[0], s[1], s[2]);
        pNew->SetBarCode(strName);
        for (CGLElement* p : pieces)
            if (pNew->AddBox(p) == 0)
                m_items.push_back(p); // refused: delivered loose, never lost
        m_items.push_back(pNew);
        return true;
    }

    W& m_w;
    CGLElement* m_pSource;
    CGLElement* m_pHolder = nullptr;
    CElementList& m_items;
    CQoremuDoc* m_pDoc = nullptr;
    bool m_bDeleteEmptyCase;
};
} // namespace

bool PrepareStockDelivery(CGLInstructionListMan& w, const CObList& records, CElementList& items,
                          CObList& results)
{
    CGLElement* pSource =
        w.GetFromChildLevel() > 0
            ? w.FindWork(w.GetFromChildLevel(),
                         w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_FROM_CODE), 0, 0)
            : &w;
    if (pSource == nullptr)
        return false;
    CDeliveryPreparer preparer(w, pSource, items);
    for (CObject* pObject : records)
    {
        const auto* pRecord = dynamic_cast<const CDeliveryInfo*>(pObject);
        if (pRecord == nullptr)
            continue;
        auto* pResult = new CDeliveryInfo(*pRecord);
        // A short record is marked in its count already there.
        pResult->m_nExistCount = preparer.Prepare(*pRecord) ? 0 : 1;
        results.AddTail(pResult);
    }
    return true;
}

namespace
{
// Every load of both lists of the holder, out of them.
CElementList TakeAllLoads(CGLElement* pHolder)
{
    CElementList out;
    for (CElementList* pList : {&pHolder->GetWorkList(), &pHolder->GetWorkList2()})
    {
        out.insert(out.end(), pList->begin(), pList->end());
        pList->clear();
    }
    for (CGLElement* p : out)
        p->SetParentLink(nullptr);
    return out;
}
} // namespace

bool StoreIntoStockCell(CGLInstructionListMan& w, CGLStock& stock, int nBank, int nBay, int nLevel,
                        const std::string& strType, CElementList& items)
{
    CElementDocServices* pServices = w.GetDocument();
    auto removeLater = [pServices](CGLElement* p)
    {
        if (pServices != nullptr)
            pServices->RemoveElementLater(p);
    };
    bool bAll = true;
    // A load the cell refuses goes back to the worker: the delivery failed, the load stays.
    auto put = [&](CGLElement* pLoad, int nKind)
    {
        pLoad->SetParentLink(nullptr);
        if (stock.AddBoxToCellAuto(pLoad, nBank, nBay, nLevel, nKind))
            return;
        bAll = false;
        if (w.AddBox(pLoad) == 0)
            w.KeepLoad(pLoad);
    };
    if (IsLooseType(strType))
    {
        CElementList loose;
        for (CGLElement* pItem : items)
        {
            if (pItem->IsPallet() && dynamic_cast<CGLPalletOfBara*>(pItem) == nullptr)
            {
                for (CGLElement* p : TakeAllLoads(pItem))
                    loose.push_back(p);
                removeLater(pItem);
            }
            else
                loose.push_back(pItem);
        }
        for (CGLElement* pItem : loose)
        {
            if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pItem))
            {
                for (CGLElement* p : TakeAllLoads(pPallet))
                {
                    // A carton whose pieces were all taken is nothing to store.
                    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
                    if (pCarton != nullptr && pCarton->GetQuantity() == 0)
                        removeLater(p);
                    else
                        put(p, 2);
                }
                removeLater(pPallet);
            }
            else
                put(pItem, 2);
        }
        return bAll;
    }
    if (strType == "ORICON_AND_BARA")
    {
        for (CGLElement* pItem : items)
            put(pItem, 1);
        return bAll;
    }
    return true;
}

// DELIVER_STOCK_EX1 (and _WITH_TIME_LOG): the delivery records of the list become the pieces and
// cases to hand over, recorded in a new result list, and go into the kept cell by the delivery
// type. Other delivery types deliver nothing.
int ArriveDeliverStockEx1(CGLInstructionListMan& w, float& /*fTime*/, int& nDone)
{
    const std::string strType =
        w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_DELIVER_TYPE);
    if (!IsLooseType(strType))
        return handling::Leave(w, nDone);
    CElementDocServices* pServices = w.GetDocument();
    const std::string& strDevice = w.GetStatusText(W::TEXT_TARGET_DEVICE);
    auto* pStock = dynamic_cast<CGLStock*>(pServices != nullptr && !strDevice.empty()
                                               ? pServices->FindElementByName(strDevice)
                                               : nullptr);
    const auto* pRecords = dynamic_cast<const CObList*>(w.GetVariables().GetList(
        w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_DELIVER_LIST)));
    if (pStock == nullptr || pRecords == nullptr)
        return W::STEP_ERROR;
    auto* pResults = new CObList;
    CElementList items;
    const bool bSource = PrepareStockDelivery(w, *pRecords, items, *pResults);
    if (!w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_RESULT_LIST).empty())
        w.SetListVariable(w.GetStatusText(INSTRUCTION_LIST_MAN_STOCK_DELIVERY_TEXT_RESULT_LIST),
                          pResults);
    else
        CParametersOfILM::DeleteListObject(pResults);
    if (!bSource)
        return W::STEP_ERROR;
    // Reset once the hand and the first list are empty, whatever the second list holds: the
    // stack height is the first list's, and a stale one would stack the next load in the air.
    if (w.GetWorkList().empty() && w.GetHeldLoad() == nullptr)
        w.SetStackHeight(0.0f);
    const int* c = w.GetWorkCell();
    if (!StoreIntoStockCell(w, *pStock, c[0], c[1], c[2], strType, items))
        return W::STEP_ERROR;
    w.TraceArrival();
    return handling::Leave(w, nDone);
}
