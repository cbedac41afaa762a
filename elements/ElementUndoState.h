#pragma once

#include "elements/GLElement.h"
#include "platform/Object.h"

#include <map>
#include <string>
#include <vector>

// All relations of one element to other elements at one moment: named connections both ways,
// targets and sources, both neighbour maps, flow links, parent and place in it, numbered slots,
// lock, state words and the camera following it. Restoring it swaps the element's relations with
// the record's, so one operation serves undo and redo. Classes with relations of their own derive
// their record and override Clear, OnElementDeleted and CollectReferences.
class CElementUndoState : public CObject
{
public:
    CElementUndoState() = default;
    ~CElementUndoState() override;
    CElementUndoState(const CElementUndoState&) = delete;
    CElementUndoState& operator=(const CElementUndoState&) = delete;

    virtual void Clear();
    virtual void SaveNeighbourMap2(const std::map<std::string, CGLElement*>& map);
    virtual void SaveNeighbourMap(const std::map<std::string, CGLElement*>& map);
    virtual void SaveConnections(const CLinkInfoList& list);
    virtual void SaveIncomingConnections(const CLinkInfoList& list);
    virtual void SaveTargets(const CElementList& list);
    virtual void SaveSources(const CElementList& list);
    virtual void SaveLinks(const CGLElement& element);
    virtual void RestoreLinks(CGLElement& element) const;
    // Forgets every reference to an element that is being destroyed.
    virtual void OnElementDeleted(CGLElement* pElement);
    // Appends, once each, the elements the record refers to; true when the list is not empty.
    virtual bool CollectReferences(CElementList& list) const;
    virtual void SaveSlotArray(const CElementList* pArray);
    virtual void RestoreSlotArray(CGLElement& element) const;
    virtual void SaveFlags(const CGLElement& element);
    virtual void RestoreFlags(CGLElement& element) const;

    void CopyFrom(const CElementUndoState& source);

    int m_bLock = 0;
    CLinkInfoList m_Connections; // owned copies
    CLinkInfoList m_IncomingConnections;
    CElementList m_Targets;
    CElementList m_Sources;
    CGLElement* m_pParentDevice = nullptr;
    // What the element hangs on (a group it is a member of): not a reference of its own, the
    // element goes with what it hangs on, not the other way round.
    CGLElement* m_pAttachedTo = nullptr;
    int m_bAttached = 0;
    std::map<std::string, CGLElement*> m_NeighbourMap2;
    std::map<std::string, CGLElement*> m_NeighbourMap;
    CGLElement* m_pNextDevice = nullptr;
    CGLElement* m_pPreviousDevice = nullptr;
    CGLElement* m_pPreviousDevice2 = nullptr;
    CGLElement* m_pPreviousDevice3 = nullptr;
    CGLElement* m_pPreviousDevice4 = nullptr;
    CGLElement* m_pPreviousBranchDevice = nullptr;
    CGLElement* m_pPreviousBranchDevice2 = nullptr;
    CGLElement* m_pBranchNextDevice = nullptr;
    CGLElement* m_pBranchNextDevice2 = nullptr;
    CElementList* m_pSlotArray = nullptr; // owned array, entries not owned
    // Where the parent holds the element: 0 work list, 1 second work list, 2 and 3 the holder
    // places, 4 child list, 5 numbered slot; status -1 when the parent does not hold it.
    int m_nPlaceKind = 0;
    int m_nPlaceIndex = 0;
    int m_nPlaceWord = 0;
    int m_nPlaceStatus = 0;
    int m_nUnusedWord = 0;
    int m_nPlaceWord2 = 0;
    int m_nPlaceWord3 = 0;
    float m_fPlaceReal = 0.0f; // with m_nPlaceWord: the holder's state that goes with the child
    int m_nListOrder = -1;     // the order the parent keeps it in beside its place (-1: none)
    int m_nPlaceOrder = -1;
    std::vector<unsigned int> m_Flags = std::vector<unsigned int>(2, 0u);
    CGLElement* m_pFollowingCamera = nullptr;

private:
    void DeleteConnections();
};
