/*
 * Sums, counts, finds and takes product pieces across load lists in which containers stand among
 * other loads. Every function narrows an entry through one cast helper and passes over what is not
 * a container. The searches answer with positions in the list as it stood, so a position is good
 * only until that list changes. The two taking functions at the end draw cartons out of the
 * containers instead. Nothing is remembered between calls.
 */
#include "devices/loads/ContainerQueries.h"

#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "elements/ElementDocServices.h"

#include "platform/Safeguards.h"

namespace
{
// Gives null for a null entry as well as for a load of another type, so callers need test only the
// result.
CGLOricon* AsContainer(CGLElement* p)
{
    return dynamic_cast<CGLOricon*>(p);
}
} // namespace

int SumProductInContainers(const CElementList& list, const std::string& strProduct)
{
    int n = 0;
    for (CGLElement* p : list)
        if (CGLOricon* o = AsContainer(p))
            n += o->GetProductQuantity(strProduct);
    return n;
}

int CountContainersWithProduct(const CElementList& list, const std::string& strProduct,
                               bool bCompleteOnly)
{
    int n = 0;
    for (CGLElement* p : list)
        if (CGLOricon* o = AsContainer(p); o != nullptr && o->GetProductQuantity(strProduct) > 0 &&
                                           (!bCompleteOnly || o->IsComplete()))
            ++n;
    return n;
}

// The mark is tested here alone: the sums and counts above still include containers in use, so
// they can report stock while this search returns -1.
int FindSmallestContainerWithProduct(const CElementList& list, const std::string& strProduct,
                                     int& nCount)
{
    int nAt = -1;
    nCount = 0;
    // A container marked in use is passed over by every smallest-container search, this query
    // too: the composing worker has it, and a picker sent to it would find it gone.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (CGLOricon* o = AsContainer(list[i]); o != nullptr && o->GetInUseMark() == 0)
        {
            const int nHeld = o->GetProductQuantity(strProduct);
            // The strict comparison keeps the first of equals: quantities 5, 3, 3 give position 1
            // with nCount 3. While nAt is negative, nCount holds no candidate and is not compared.
            if (nHeld > 0 && (nAt < 0 || nHeld < nCount))
            {
                nAt = static_cast<int>(i);
                nCount = nHeld;
            }
        }
    return nAt;
}

// The product plays no part in the choice, so a valid position can come with nCount 0; test the
// position, not the count.
int FindLastCompleteContainer(const CElementList& list, const std::string& strProduct, int& nCount)
{
    nCount = 0;
    // The test runs before the decrement, so the unsigned index goes from size - 1 down to 0 and
    // an empty list is never entered.
    for (std::size_t i = list.size(); i-- > 0;)
        if (CGLOricon* o = AsContainer(list[i]); o != nullptr && o->IsComplete())
        {
            nCount = o->GetProductQuantity(strProduct);
            return static_cast<int>(i);
        }
    return -1;
}

std::vector<int> FindCompleteContainers(const CElementList& list, const std::string& strProduct,
                                        int n)
{
    std::vector<int> positions;
    // The limit is tested before each entry, so an n of 0 or less gives an empty result.
    for (std::size_t i = 0; i < list.size() && static_cast<int>(positions.size()) < n; ++i)
        if (CGLOricon* o = AsContainer(list[i]);
            o != nullptr && o->GetProductQuantity(strProduct) > 0 && o->IsComplete())
            positions.push_back(static_cast<int>(i));
    return positions;
}

CGLElement* PickFromContainer(CGLElement* pContainer, const std::string& strProduct, int n)
{
    CGLOricon* o = AsContainer(pContainer);
    int nTaken = 0;
    return o != nullptr ? o->TakeCartonOfProduct(strProduct, "", n, nTaken) : nullptr;
}

CGLElement* GatherFromContainers(const std::vector<const CElementList*>& lists,
                                 const std::string& strProduct, const std::string& strUnit, int n,
                                 int& nTotal, CElementDocServices* pDocument)
{
    nTotal = 0;
    CGLBoxOfCarton* pResult = nullptr;
    for (const CElementList* pList : lists)
    {
        const CElementList loads = *pList; // a container's emptied cartons leave during the walk
        for (CGLElement* p : loads)
        {
            CGLOricon* o = AsContainer(p);
            if (o == nullptr)
                continue;
            // Every container is asked; one without the named product reports that it lacks it.
            // With no product named every container gives from its first carton.
            int nTaken = 0;
            auto* c = dynamic_cast<CGLBoxOfCarton*>(
                o->TakeCartonOfProduct(strProduct, strUnit, n, nTaken));
            if (c == nullptr)
                continue;
            nTotal += nTaken;
            // The next container is asked only for the remainder: with n 10 and a first yield of
            // 4, it is asked for 6.
            n -= nTaken;
            if (pResult == nullptr)
                pResult = c;
            else
            {
                // The pieces move into the first carton before the later one is destroyed; c must
                // not be used after that.
                pResult->AddQuantity(c->GetQuantity());
                if (pDocument != nullptr)
                    pDocument->RemoveElement(c, 1);
                else
                    delete c;
            }
            if (n < 1)
                return pResult;
        }
    }
    // Reached when the lists run out before n is covered; the result is null if no container gave
    // a carton, and nTotal tells how much was found.
    return pResult;
}
