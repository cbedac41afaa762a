// The pallet's queries over the folding containers and cartons among its children.
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/ContainerQueries.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "elements/ElementDocServices.h"

#include "platform/Safeguards.h"

int CGLPallet::FindLastCompleteContainer(const std::string& strProduct, int& nCount)
{
    return ::FindLastCompleteContainer(m_WorkList, strProduct, nCount);
}

CGLElement* CGLPallet::PickFromContainerAt(int nPosition, const std::string& strProduct, int n)
{
    if (nPosition < 0 || nPosition >= static_cast<int>(m_WorkList.size()))
        return nullptr;
    // The carton is answered, as the carrier of loose goods does: kept back, the pieces taken
    // out of the container would belong to no load.
    return PickFromContainer(m_WorkList[static_cast<std::size_t>(nPosition)], strProduct, n);
}

CGLOricon* CGLPallet::TakeSmallestContainer(const std::string& strProduct, int n, int& nHeld,
                                            int& nLeft, int& nNeeded)
{
    return ::TakeSmallestContainer(m_WorkList, strProduct, n, nHeld, nLeft, nNeeded,
                                   [this](int nAt) { return TakeChildAt(nAt); });
}

void CGLPallet::TakeProductFromContainers(CElementList& out, CGLOricon*& pLast,
                                          const std::string& strProduct, int n, int& nPieces,
                                          int& nLeft, int& nNeeded, int& nToTake)
{
    ::TakeProductFromContainers(m_WorkList, out, pLast, strProduct, n, nPieces, nLeft, nNeeded,
                                nToTake, [this](int nAt) { return TakeChildAt(nAt); });
}

int CGLPallet::SumProductInContainers(const std::string& strProduct)
{
    return ::SumProductInContainers(m_WorkList, strProduct);
}

int CGLPallet::FindSmallestContainerWithProduct(const std::string& strProduct, int& nCount)
{
    return ::FindSmallestContainerWithProduct(m_WorkList, strProduct, nCount);
}

void CGLPallet::TakeCompleteContainers(CElementList& out, const std::string& strProduct, int n,
                                       int& nContainers, int& nPieces)
{
    const std::vector<int> positions = FindCompleteContainers(m_WorkList, strProduct, n);
    nContainers = static_cast<int>(positions.size());
    nPieces = 0;
    // A taken child leaves a placeholder, so the positions stay valid.
    for (int nAt : positions)
    {
        auto* o = dynamic_cast<CGLOricon*>(TakeChildAt(nAt));
        nPieces += o->GetProductQuantity(strProduct);
        out.push_back(o);
    }
    // Arranged as after taking children by destination: with compact removal on, or once only
    // placeholders are left, whether or not a container was taken.
    if (m_bCompactOnRemoval || AllChildrenArePlaceholders())
        ArrangeChildren(1);
}

int CGLPallet::CountCompleteContainersWithProduct(const std::string& strProduct)
{
    return ::CountContainersWithProduct(m_WorkList, strProduct, true);
}

int CGLPallet::CountContainersWithProduct(const std::string& strProduct)
{
    return ::CountContainersWithProduct(m_WorkList, strProduct, false);
}

CGLElement* CGLPallet::FindContainersWithProduct(const std::string& strProduct,
                                                 const std::string& strUnit, int n, int& nTotal)
{
    // A request the containers cannot meet answers what they gave up, as the carrier of loose
    // goods does: dropping it would lose the pieces already taken out of the containers.
    return GatherFromContainers({&m_WorkList2, &m_WorkList}, strProduct, strUnit, n, nTotal,
                                m_pDocument);
}

void CGLPallet::MergeIdenticalCartons(const std::string& strUnit)
{
    MergeCartonsOfList(m_WorkList, strUnit, this);
    ArrangeChildren(1);
}

void MergeCartonsOfList(CElementList& list, const std::string& strUnit, CGLElement* pHolder)
{
    std::vector<CGLBoxOfCarton*> cartons;
    for (auto it = list.begin(); it != list.end();)
    {
        if (auto* pPallet = dynamic_cast<CGLPallet*>(*it))
            pPallet->MergeIdenticalCartons(strUnit);
        if (auto* c = dynamic_cast<CGLBoxOfCarton*>(*it))
        {
            cartons.push_back(c);
            it = list.erase(it);
        }
        else
            ++it;
    }
    const auto discard = [](CGLBoxOfCarton* c)
    {
        c->SetParentLink(nullptr);
        if (CElementDocServices* pDoc = c->GetDocument())
            pDoc->RemoveElement(c, 1);
        else
            delete c;
    };
    std::vector<CGLBoxOfCarton*> collected;
    for (CGLBoxOfCarton* c : cartons)
    {
        auto it = std::find_if(collected.begin(), collected.end(),
                               [c](CGLBoxOfCarton* k) { return k->IsSameCarton(c); });
        if (it == collected.end())
        {
            collected.push_back(c);
            continue;
        }
        // -1 means unlimited, not a count: merged with an unlimited carton, the carton is
        // unlimited.
        if (c->GetQuantity() == -1)
            (*it)->SetQuantity(-1);
        else if ((*it)->GetQuantity() != -1)
            (*it)->AddQuantity(c->GetQuantity());
        discard(c);
    }
    for (CGLBoxOfCarton* c : collected)
    {
        std::vector<CGLElement*> units;
        c->RepackByUnit(strUnit, units);
        if (units.empty())
        {
            list.push_back(c); // nothing to re-pack it into: it stays as it is
            continue;
        }
        for (CGLElement* p : units)
        {
            p->SetParentLink(pHolder);
            list.push_back(p);
        }
        discard(c);
    }
}
