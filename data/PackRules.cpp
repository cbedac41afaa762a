/*
 * Packs goods from a load in a worker's hands by two separate rules. The first counts the load's
 * pieces off the worker's list of missing rows, then passes the cartons or the whole carrier to a
 * receiver, and drops the list once it is empty. The second moves the pieces that picking records
 * name out of the open containers of the carried load into new ones, then puts the new and the
 * partly emptied containers on a target. Init comes before Run in both, since it stores the
 * document and the worker's pack rule interface that the steps work through.
 */
#include "data/PackRules.h"

#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
// Positions in the caller's column table, not in a row: the table's entry at this position gives
// the column of the row to read.
constexpr std::size_t PRODUCT_COLUMN = 8;
constexpr std::size_t QUANTITY_COLUMN = 25;

bool IsServedMode(const std::string& strMode)
{
    return strMode == "BARA" || strMode == "ORICON_AND_BARA" ||
           strMode == "ORICON_AND_BARA_INTO_ITEM_ORICON";
}

// The cell of a row, or none when the row is shorter (a damaged row is never served).
std::string* Cell(CStringArray& row, int nColumn)
{
    // A negative column answers null as well, so a table entry below 0 reads as a column the row
    // does not have.
    if (nColumn < 0 || static_cast<std::size_t>(nColumn) >= row.m_aTexts.size())
        return nullptr;
    return &row.m_aTexts[static_cast<std::size_t>(nColumn)];
}

// Takes a load off the pallet (of either kind) that holds it; a pallet keeps its layout.
void TakeOffHolder(CGLElement* pHolder, CGLElement* pLoad)
{
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pHolder))
    {
        pBara->TakeOffLoad(pLoad);
        return;
    }
    auto* pPallet = dynamic_cast<CGLPallet*>(pHolder);
    if (pPallet == nullptr)
        return;
    // The kind tells TakeChildAtFromList which list the index belongs to, 3 for the first work
    // list and 4 for the second, so an index must go with the kind of the list it was found in.
    for (int nKind : {3, 4})
    {
        const CElementList& list = nKind == 4 ? pPallet->GetWorkList2() : pPallet->GetWorkList();
        const auto it = std::find(list.begin(), list.end(), pLoad);
        if (it == list.end())
            continue;
        pPallet->TakeChildAtFromList(static_cast<int>(it - list.begin()), nKind);
        pLoad->SetParentLink(nullptr);
        return;
    }
}

// Removes the element from the document, or deletes it without one.
void Discard(CQoremuDoc* pDoc, CGLElement* p)
{
    if (pDoc != nullptr)
        pDoc->RemoveElement(p, 1);
    else
        delete p;
}
} // namespace

// ---- Missing pieces ----

void CMissingPackRule::Init(CQoremuDoc* pDoc, CGLElement* pWorker)
{
    m_pDoc = pDoc;
    m_pWorker = pWorker;
    // Stays null when the worker does not implement the interface; Run tests this and answers 0.
    m_pRules = dynamic_cast<CPackRuleWorker*>(pWorker);
}

// Works through the rows in list order. With 5 pieces and rows needing 3 and 4, the first row is
// removed, 2 pieces remain, the second row is rewritten to 2 and the answer is 1. With rows
// needing 3 and 1, both go, one piece remains and the answer is 0.
int CMissingPackRule::ConsumeMissing(const std::string& strMode, const std::string& strProduct,
                                     int nAvailable, CObList& missing,
                                     const CPickingPatternInfo::ColumnTable& columns)
{
    if (!IsServedMode(strMode))
        return 0;
    // An unlimited carton (-1) has more pieces than any row needs: it serves every row of the
    // product and pieces remain, rather than adding its -1 to what is missing.
    const bool bUnlimited = nAvailable == -1;
    // The loop has no step of its own: i moves on past a row that stays, while after a removal the
    // next row has slid into position i.
    for (std::size_t i = 0; i < missing.m_aObjects.size();)
    {
        auto* pRow = dynamic_cast<CStringArray*>(missing.m_aObjects[i]);
        std::string* pProduct = pRow != nullptr ? Cell(*pRow, columns[PRODUCT_COLUMN]) : nullptr;
        std::string* pQuantity = pRow != nullptr ? Cell(*pRow, columns[QUANTITY_COLUMN]) : nullptr;
        if (pProduct == nullptr || pQuantity == nullptr || *pProduct != strProduct)
        {
            ++i;
            continue;
        }
        const int nNeeded = LeadingInt(*pQuantity);
        if (!bUnlimited && nNeeded > nAvailable)
        {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "%d", nNeeded - nAvailable);
            *pQuantity = sz;
            return 1;
        }
        // The row leaves the list before it is deleted, so the list does not keep a pointer to a
        // deleted row. pProduct and pQuantity point into the row and must not be used after this.
        missing.RemoveAt(i);
        delete pRow;
        if (bUnlimited)
            continue;
        // An exact fit has to answer here. Otherwise 0 pieces would be carried on, and with no
        // further row of the product the end of the loop would report pieces remaining.
        if (nNeeded == nAvailable)
            return 1;
        nAvailable -= nNeeded;
    }
    return 0;
}

int CMissingPackRule::CountOff(const std::string& strMode, CGLElement* pLoad,
                               const CPickingPatternInfo::ColumnTable& columns)
{
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
    CObList* pMissing = m_pRules->MissingList();
    if (pCarton == nullptr || pMissing == nullptr)
        return 0;
    // m_pRules is used without a test in this helper, because Run has checked it before any
    // counting starts.
    return ConsumeMissing(strMode, pCarton->GetProductCode(), pCarton->GetQuantity(), *pMissing,
                          columns);
}

// Passes the cartons one at a time to m_pReceiver, which need not be the worker. Cartons already
// accepted stay with the receiver when a later one ends the loop with 0.
int CMissingPackRule::HandCartonsToWorker(const std::string& strMode, CGLPalletOfBara* pPallet,
                                          const CPickingPatternInfo::ColumnTable& columns)
{
    while (CGLElement* pCarton = pPallet->TakeFirstCarton())
    {
        if (CountOff(strMode, pCarton, columns) == 0)
        {
            // TakeFirstCarton has already removed the carton from the pallet, so it must be put
            // back before returning or no holder would have it.
            pPallet->AddCartonToStore(static_cast<CGLBoxOfCarton*>(pCarton));
            return 0;
        }
        pCarton->SetParentDevice(nullptr);
        // A carton the receiver refuses stays on the pallet rather than being lost.
        if (m_pReceiver->AddBox(pCarton) == 0)
        {
            pPallet->AddCartonToStore(static_cast<CGLBoxOfCarton*>(pCarton));
            return 0;
        }
    }
    // The pallet may still carry something other than cartons, so it goes only when it is empty.
    // The caller must not use the pallet after an answer of 1.
    if (pPallet->IsEmpty())
        Discard(m_pDoc, pPallet);
    return 1;
}

int CMissingPackRule::CountOffAndPutBack(const std::string& strMode, CGLPalletOfBara* pPallet,
                                         const CPickingPatternInfo::ColumnTable& columns)
{
    // The cartons wait here until the counting is over; put back at once, one could be handed out
    // again and counted twice.
    std::vector<CGLBoxOfCarton*> taken;
    int nResult = 1;
    while (CGLElement* pCarton = pPallet->TakeFirstCarton())
    {
        // Noted before it is counted, so the carton that ends the loop goes back to the store with
        // the others. A pallet without cartons answers 1.
        taken.push_back(static_cast<CGLBoxOfCarton*>(pCarton));
        if (CountOff(strMode, pCarton, columns) == 0)
        {
            nResult = 0;
            break;
        }
    }
    for (CGLBoxOfCarton* p : taken)
        pPallet->AddCartonToStore(p);
    return nResult;
}

// The worker takes a carrier in hand by the mode; any other receiver takes it as a load.
int CMissingPackRule::HandOverCarrier(CGLPalletOfBara* pPallet, int nMode)
{
    if (m_pReceiver == m_pWorker)
    {
        m_pRules->TakeCarrier(pPallet, nMode);
        return 1;
    }
    return m_pReceiver->AddBox(pPallet) != 0 ? 1 : 0;
}

int CMissingPackRule::Run(const std::string& strMode, CGLElement* pReceiver, CGLElement* pLoad,
                          const CPickingPatternInfo::ColumnTable& columns)
{
    if (m_pRules == nullptr || m_pRules->MissingList() == nullptr || pLoad == nullptr ||
        pReceiver == nullptr || !IsServedMode(strMode))
        return 0;
    m_pReceiver = pReceiver;
    int nDone = 0;
    if (dynamic_cast<CGLBoxOfCarton*>(pLoad) != nullptr)
    {
        nDone = CountOff(strMode, pLoad, columns);
        if (nDone != 0)
        {
            pLoad->SetParentDevice(nullptr);
            // A refused carton is answered as not placed, so that the caller puts it back.
            if (m_pReceiver->AddBox(pLoad) == 0)
                nDone = 0;
        }
    }
    else if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pLoad))
    {
        // In this mode the cartons change hands one by one, while the other two modes count the
        // pieces and then pass the carrier on with its contents.
        if (strMode == "BARA")
            nDone = HandCartonsToWorker(strMode, pPallet, columns);
        else if (strMode == "ORICON_AND_BARA")
        {
            nDone = CountOffAndPutBack(strMode, pPallet, columns);
            if (nDone != 0)
                nDone = HandOverCarrier(pPallet, 1);
        }
        else
        {
            // Starting from 1 lets a pallet without containers or cartons on its deck be handed
            // over uncounted; a child of another type leaves the result as it is.
            nDone = 1;
            // The containers stand on the deck; the pallet keeps its loose cartons in its store.
            CElementList children = pPallet->GetWorkList();
            children.insert(children.end(), pPallet->GetWorkList2().begin(),
                            pPallet->GetWorkList2().end());
            for (CGLElement* pChild : children)
            {
                if (auto* pContainer = dynamic_cast<CGLOricon*>(pChild))
                    nDone = CountOffAndPutBack(strMode, pContainer, columns);
                else if (dynamic_cast<CGLBoxOfCarton*>(pChild) != nullptr)
                    nDone = CountOff(strMode, pChild, columns);
                if (nDone == 0)
                    break;
            }
            if (nDone != 0)
                nDone = HandOverCarrier(pPallet, 2);
        }
    }
    if (nDone == 0)
        return 0;
    // Taken by reference, so that setting it to null below clears the worker's own pointer;
    // through a copy the worker would keep a pointer to the deleted list.
    CObList*& pMissing = m_pRules->MissingList();
    if (pMissing != nullptr && pMissing->IsEmpty())
    {
        DeleteObListObjects(*pMissing);
        delete pMissing;
        pMissing = nullptr;
        m_pRules->SetCompletedState(1);
        m_pRules->SetWaitingState(0);
    }
    return 1;
}

// ---- Repacking ----

void CKowakePackRule::Init(CQoremuDoc* pDoc, CGLElement* pWorker)
{
    m_pDoc = pDoc;
    m_pWorker = pWorker;
    m_pRules = dynamic_cast<CPackRuleWorker*>(pWorker);
}

// Of the two results at least one is 0. Required 10 with 4 available gives 0 left and 6 still
// required; required 4 with 10 available gives 6 left and 0 required. An exact fit gives 0 and 0,
// so the source counts as used up.
void CKowakePackRule::SplitQuantity(int nRequired, int nAvailable, int& nLeft, int& nStillRequired)
{
    if (nAvailable < nRequired)
    {
        nLeft = 0;
        nStillRequired = nRequired - nAvailable;
    }
    else
    {
        nLeft = nAvailable - nRequired;
        nStillRequired = 0;
    }
}

CGLOricon* CKowakePackRule::NewContainer(const CRequest& request)
{
    auto* p = dynamic_cast<CGLOricon*>(m_pDoc->CreateOricon());
    if (p != nullptr)
        p->SetSize(request.fLength, request.fWidth, request.fHeight);
    return p;
}

// Goes through the open containers until the need is met. If 10 are required and two containers
// hold 4 and 8, the first is used up and leaves 6 to find; the second covers them with 2 left over
// and joins the sources.
void CKowakePackRule::TakeInto(CGLOricon* pNew, const std::string& strProduct, int nRequired,
                               std::vector<CGLElement*>& sources)
{
    // The carried load: a container, a pallet of loose goods or a pallet.
    CGLElement* pFrom = m_pRules->GetCarriedLoad();
    // A cast of null gives null, so having no carried load ends here too. A CGLOricon passes the
    // first test, being a CGLPalletOfBara as well.
    if (dynamic_cast<CGLPalletOfBara*>(pFrom) == nullptr &&
        dynamic_cast<CGLPallet*>(pFrom) == nullptr)
        return;
    // The carried container itself while it is not complete, else the open ones on it. A
    // container a repack marked complete counts as complete, so that a later repack from the same
    // load never breaks up what an earlier one packed.
    const auto isOpen = [](CGLOricon* o) { return !o->IsClosed() && o->IsComplete() == 0; };
    // Gathered before any container is moved, because taking one off the carried load changes the
    // list this search walks.
    std::vector<CGLOricon*> open;
    if (auto* pSelf = dynamic_cast<CGLOricon*>(pFrom); pSelf != nullptr && isOpen(pSelf))
        open.push_back(pSelf);
    else
        for (CGLElement* p : pFrom->GetWorkList())
            if (auto* o = dynamic_cast<CGLOricon*>(p); o != nullptr && isOpen(o))
                open.push_back(o);
    for (CGLOricon* pSource : open)
    {
        if (nRequired <= 0)
            break;
        const int nHeld = pSource->GetProductQuantity(strProduct);
        if (nHeld == 0)
            continue;
        int nLeft = 0, nStill = 0;
        // An unlimited container (-1) is counted as INT_MAX, so an ordinary need leaves a
        // remainder and the container survives. Compared as -1 it would look short of pieces and
        // be emptied and removed.
        SplitQuantity(nRequired, nHeld == -1 ? INT_MAX : nHeld, nLeft, nStill);
        // The source leaves the carried load (or the worker's hands).
        if (pSource == pFrom)
            m_pRules->ReleaseCarriedLoad(pSource);
        else
            TakeOffHolder(pFrom, pSource);
        if (nLeft == 0)
        {
            // Used up: everything it holds moves over and the empty container goes.
            for (CElementList* pList : {&pSource->GetWorkList(), &pSource->GetWorkList2()})
            {
                // A copy, since TakeOffLoad changes the list that the loop would otherwise be
                // walking.
                const CElementList loads = *pList;
                for (CGLElement* p : loads)
                {
                    pSource->TakeOffLoad(p);
                    // By now the load is off its old container, so one that the new container
                    // refuses has no holder and is removed.
                    if (pNew->AddBox(p) == 0)
                        Discard(m_pDoc, p);
                }
            }
            Discard(m_pDoc, pSource);
        }
        else
        {
            int nTaken = 0;
            if (CGLElement* pCarton =
                    pSource->TakeCartonOfProduct(strProduct, "", nRequired, nTaken))
                if (pNew->AddBox(pCarton) == 0)
                    Discard(m_pDoc, pCarton);
            // Run still has to give this container its destination and place it on the target, as
            // it has left the carried load.
            sources.push_back(pSource);
        }
        nRequired = nStill;
    }
}

int CKowakePackRule::Run(CGLElement* pTarget, const CRequest& request, int& bLeftOver)
{
    bLeftOver = 0;
    if (m_pDoc == nullptr || m_pRules == nullptr || pTarget == nullptr ||
        request.pPickings == nullptr)
        return 0;
    std::vector<CGLElement*> made, sources;
    CGLOricon* pAll = request.strMode == "ALL_IN_ONE" ? NewContainer(request) : nullptr;
    if (pAll != nullptr)
        made.push_back(pAll);
    for (CObject* pObject : *request.pPickings)
    {
        auto* pPicking = dynamic_cast<CPickingInfo*>(pObject);
        if (pPicking == nullptr)
            continue;
        // pAll is null in the other modes and also when the single container could not be made;
        // either way the record then gets a container of its own.
        CGLOricon* pNew = pAll != nullptr ? pAll : NewContainer(request);
        if (pNew == nullptr)
            continue;
        if (pAll == nullptr)
            made.push_back(pNew);
        std::string strLocation, strProduct, strCaseID;
        int nPicking = 0, nStock = 0, nOuter = 0;
        pPicking->GetBasic(strLocation, strProduct, nPicking, nStock, nOuter, strCaseID);
        TakeInto(pNew, strProduct, nPicking, sources);
        pNew->SetClosed(true);
    }
    for (CGLElement* p : made)
    {
        p->SetDestination(request.strDestination);
        static_cast<CGLOricon*>(p)->SetKubun(1, request.strCode);
    }
    for (CGLElement* p : sources)
    {
        auto* o = static_cast<CGLOricon*>(p);
        if (!request.bReturn)
        {
            o->SetDestination(request.strSecondDestination);
            o->SetKubun(1, "");
            continue;
        }
        if (request.pReturns == nullptr)
            continue; // returns asked for but none listed: no record names this source
        // Matches on a product the container still holds. The search does not stop at a hit, so
        // with several matching records the last one sets the destination and code.
        for (CObject* pObject : *request.pReturns)
            if (auto* pReturn = dynamic_cast<CPickingReturnInfo*>(pObject);
                pReturn != nullptr && o->GetProductQuantity(pReturn->m_strText1) > 0)
            {
                o->SetDestination(pReturn->m_strText2);
                o->SetKubun(1, pReturn->m_strText4);
            }
    }
    bLeftOver = sources.empty() ? 0 : 1;
    // Placing comes last, after destinations and codes are set, so the target receives containers
    // that already carry them.
    for (std::vector<CGLElement*>* pList : {&made, &sources})
        for (CGLElement* p : *pList)
            pTarget->AddBox(p);
    return 1;
}
