#pragma once

#include <vector>

class CPathFinder;
class CPathFinderNode;
class CRouteNodeOwner;

using CPathFinderNodeList = std::vector<CPathFinderNode*>; // owned by the finder
using CRouteList = std::vector<CRouteNodeOwner*>;          // elements from start to goal

// What the route search needs of an element of the model. The kernel cannot see the element
// classes, so the element base implements this face of itself (CGLElement derives from it).
class CRouteNodeOwner
{
public:
    enum Link
    {
        nextDevice,
        branchNextDevice,
        branchNextDevice2,
        previousDevice,
        previousDevice2,
        previousDevice3,
        previousDevice4,
    };

    // Makes one route node of the element (nKind 1 start, 2 goal) at dDistance from the
    // element's start, adds it to the finder's list of pElement and hands it out; false when
    // the element takes no part in route searches.
    virtual bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement,
                               double dDistance, int nTag, CPathFinderNode*& pNode) = 0;
    // Appends the element's standing route nodes to its empty node list and answers true;
    // false makes the element a dead end.
    virtual bool CanRouteThrough(CPathFinderNodeList& list) = 0;
    // The element's flow links (null when unset).
    virtual CRouteNodeOwner* GetRouteLink(Link link) = 0;
    virtual float GetLength() const = 0;
    // True for elements that a reported route leaves out (the intelligent points).
    virtual bool IsLeftOutOfRoutes() = 0;

protected:
    ~CRouteNodeOwner() = default;
};
