#pragma once

#include "elements/GLElement.h"

#include <map>
#include <string>

class CElementDocServices;
class COrderedStringMap;

// Class-specific parts of the flow-link functions. Intelligent points, batch devices and the
// merge, cross and section conveyors implement it; every other element answers through the
// neutral defaults.
class CFlowLinkHooks
{
public:
    virtual ~CFlowLinkHooks() = default;
    // This element drops its own record of pOther (as the holder of the relation).
    virtual bool ReleaseHeldLink(CGLElement* /*pOther*/) { return false; }
    // This element (a conveyor with numbered inlets) forgets pFeeder as one of its inlets.
    virtual bool ReleaseFeeder(CGLElement* /*pFeeder*/) { return false; }
    // Extra highlighting of the class's own relations when the element is (de)selected.
    virtual void HighlightOwnLinks(int /*bOn*/) {}
    // An intelligent point follows its single next element instead of its next link: answers
    // true and sets pNext (null when the point has other than exactly one next element).
    virtual bool GetSingleNext(CGLElement*& /*pNext*/) { return false; }
};

// Links pFrom to pTo. bBranch picks a branch outlet (nBranchIndex 0 or 1), nInlet a numbered
// inlet of classes that have them. Tests for a free previous place before the old next link is
// cleared, so a refused connection keeps what the source had.
bool ConnectElements(CGLElement* pFrom, CGLElement* pTo, bool bBranch, int nInlet, int nBranchIndex,
                     bool bDisconnectFirst);
// Kind 0 next link, 1 branch, 2 second branch; 3 or more only disconnects.
bool ConnectElementsSimple(CGLElement* pFrom, CGLElement* pTo, int nKind, int nInlet);
bool UnlinkElementFrom(CGLElement* pA, CGLElement* pB);
bool DisconnectElements(CGLElement* pA, CGLElement* pB);
void HighlightElementLinks(CGLElement* pElement, int bOn);
// A null link is valid; a link to an element outside the document is set to null (false).
bool ValidateElementLink(CElementDocServices* pDocument, const char* pszLinkName,
                         const std::string& strElementName, CGLElement*& pLink);
void ClearPreviousLinksInMap(CGLElement* pElement, const std::map<std::string, CGLElement*>& map);
void ClearNextLinksInMap(CGLElement* pElement, const std::map<std::string, CGLElement*>& map);
// A device that keeps its next (bNext) or previous devices in a map tells each of them, or only
// pElement when one is given, to drop its links to it; the map keeps its entries (the walk goes
// over a copy of the order: a partner's answer may remove one). True when one was told.
bool DropLinksOfMapPartners(CGLElement* pSelf, const COrderedStringMap& map, CGLElement* pElement,
                            bool bNext);
void SetHighlightInMap(int bOn, const std::map<std::string, CGLElement*>& map, int nCode);
// The chain from pFrom to pTo along the next links; empty when the walk does not reach pTo.
void TraceFlowPath(CGLElement* pFrom, CGLElement* pTo, CElementList& list);
