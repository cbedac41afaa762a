#pragma once

#include "devices/loads/Oricon.h"
#include "elements/GLElement.h"

#include <string>
#include <vector>

class CElementDocServices;

// Product queries over the folding containers of a load list, shared by the pallet and the
// carrier of loose goods. Other entries of the list are passed over; a container's quantity is
// its GetProductQuantity of the product.

int SumProductInContainers(const CElementList& list, const std::string& strProduct);
// Containers holding the product; with bCompleteOnly only those that are complete.
int CountContainersWithProduct(const CElementList& list, const std::string& strProduct,
                               bool bCompleteOnly);
// Position of the container not in use with the smallest quantity above 0 (the first of
// equals), or -1; its quantity through nCount (0 when none).
int FindSmallestContainerWithProduct(const CElementList& list, const std::string& strProduct,
                                     int& nCount);
// Position of the last complete container, or -1; its quantity through nCount.
int FindLastCompleteContainer(const CElementList& list, const std::string& strProduct, int& nCount);
// Positions of the first n complete containers holding the product.
std::vector<int> FindCompleteContainers(const CElementList& list, const std::string& strProduct,
                                        int n);
// A carton of up to n pieces of the product from the container (none for another load).
CGLElement* PickFromContainer(CGLElement* pContainer, const std::string& strProduct, int n);
// Pieces of the product gathered from the containers of the lists, in order, into one carton:
// the first carton given is the answer, later ones add their pieces to it and leave the
// document. The answer holds what there was when the containers held fewer than n.
CGLElement* GatherFromContainers(const std::vector<const CElementList*>& lists,
                                 const std::string& strProduct, const std::string& strUnit, int n,
                                 int& nTotal, CElementDocServices* pDocument);

// Takes the smallest container (FindSmallestContainerWithProduct) through takeAt(position);
// held is its quantity, split against the request into what is left in it and what is still
// needed.
template <class TakeAt>
CGLOricon* TakeSmallestContainer(const CElementList& list, const std::string& strProduct, int n,
                                 int& nHeld, int& nLeft, int& nNeeded, TakeAt takeAt)
{
    nLeft = 0;
    nNeeded = n;
    const int nAt = FindSmallestContainerWithProduct(list, strProduct, nHeld);
    if (nAt < 0)
        return nullptr;
    auto* pContainer = dynamic_cast<CGLOricon*>(takeAt(nAt));
    nNeeded = nHeld < n ? n - nHeld : 0;
    nLeft = nHeld < n ? 0 : nHeld - n;
    return pContainer;
}

// Takes containers, smallest first, until n pieces are covered: the used-up ones go to the out
// list; one with pieces left over comes back through pLast with the count still to take from it.
template <class TakeAt>
void TakeProductFromContainers(const CElementList& list, CElementList& out, CGLOricon*& pLast,
                               const std::string& strProduct, int n, int& nPieces, int& nLeft,
                               int& nNeeded, int& nToTake, TakeAt takeAt)
{
    pLast = nullptr;
    nPieces = nLeft = nToTake = 0;
    nNeeded = n;
    while (n > 0)
    {
        int nHeld = 0;
        CGLOricon* pContainer =
            TakeSmallestContainer(list, strProduct, n, nHeld, nLeft, nNeeded, takeAt);
        if (pContainer == nullptr)
            break;
        if (nLeft == 0)
        {
            out.push_back(pContainer);
            nPieces += nHeld;
        }
        if (nNeeded == 0)
        {
            if (nLeft > 0)
            {
                pLast = pContainer;
                nToTake = n;
            }
            break;
        }
        n -= nHeld;
    }
}
