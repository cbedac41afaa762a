// The undo state of an element and the element operations that fill and apply it.
#include "elements/ElementUndoState.h"

#include "elements/ElementDocServices.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"

#include <algorithm>

namespace
{
// Null and repeated elements are dropped here, so CollectReferences can pass raw links without
// checking them. With a list {A}, adding A or null leaves {A}, and adding B gives {A, B}.
void AppendOnce(CElementList& list, CGLElement* p)
{
    if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
        list.push_back(p);
}

void EraseFirst(CElementList& list, const CGLElement* p)
{
    auto it = std::find(list.begin(), list.end(), p);
    if (it != list.end())
        list.erase(it);
}

// The lists own their records, so dropping an entry has to free its record too. Deleting inside
// the predicate works because erase_if asks once for each entry and does not follow a removed
// pointer afterwards.
void DeleteRecordsOf(CLinkInfoList& list, const CGLElement* p)
{
    std::erase_if(list,
                  [p](CLinkInfo* pRecord)
                  {
                      if (pRecord->m_pElement != p)
                          return false;
                      delete pRecord;
                      return true;
                  });
}
} // namespace

// The connection copies and the slot array belong to the state and go with it; the elements they
// point to are left alone.
CElementUndoState::~CElementUndoState()
{
    DeleteConnections();
    delete m_pSlotArray;
}

void CElementUndoState::DeleteConnections()
{
    for (CLinkInfo* p : m_Connections)
        delete p;
    for (CLinkInfo* p : m_IncomingConnections)
        delete p;
    // Emptied after the deletes because CopyFrom goes on using both lists: pointers left in them
    // would be freed a second time later.
    m_Connections.clear();
    m_IncomingConnections.clear();
}

void CElementUndoState::Clear()
{
    m_pNextDevice = m_pPreviousDevice = m_pPreviousDevice2 = nullptr;
    m_pPreviousDevice3 = m_pPreviousDevice4 = nullptr;
    m_pPreviousBranchDevice = m_pPreviousBranchDevice2 = nullptr;
    m_pBranchNextDevice = m_pBranchNextDevice2 = nullptr;
    m_pSlotArray = nullptr;
    m_pFollowingCamera = nullptr;
    m_nUnusedWord = 0;
    m_Flags.resize(2);
}

void CElementUndoState::SaveNeighbourMap2(const std::map<std::string, CGLElement*>& map)
{
    m_NeighbourMap2 = map;
}

void CElementUndoState::SaveNeighbourMap(const std::map<std::string, CGLElement*>& map)
{
    m_NeighbourMap = map;
}

// The old copies are freed before list is read, so list must not be this state's own
// m_Connections.
void CElementUndoState::SaveConnections(const CLinkInfoList& list)
{
    for (CLinkInfo* p : m_Connections)
        delete p;
    CopyConnectionList(list, m_Connections);
}

void CElementUndoState::SaveIncomingConnections(const CLinkInfoList& list)
{
    for (CLinkInfo* p : m_IncomingConnections)
        delete p;
    CopyConnectionList(list, m_IncomingConnections);
}

// Adds to what is already held instead of replacing it: saving {B} after {A} leaves {A, B}.
// CopyFrom therefore clears both lists before it calls this and SaveSources.
void CElementUndoState::SaveTargets(const CElementList& list)
{
    m_Targets.insert(m_Targets.end(), list.begin(), list.end());
}

void CElementUndoState::SaveSources(const CElementList& list)
{
    m_Sources.insert(m_Sources.end(), list.begin(), list.end());
}

void CElementUndoState::SaveLinks(const CGLElement& e)
{
    m_pNextDevice = e.m_pNextDevice;
    m_pPreviousDevice = e.m_pPreviousDevice;
    m_pPreviousDevice2 = e.m_pPreviousDevice2;
    m_pPreviousDevice3 = e.m_pPreviousDevice3;
    m_pPreviousDevice4 = e.m_pPreviousDevice4;
    m_pPreviousBranchDevice = e.m_pPreviousBranchDevice;
    m_pPreviousBranchDevice2 = e.m_pPreviousBranchDevice2;
    m_pBranchNextDevice = e.m_pBranchNextDevice;
    m_pBranchNextDevice2 = e.m_pBranchNextDevice2;
}

// Writes the pointers of e alone. The neighbours' links back to e stay as they are, so each
// neighbour needs a restore of its own for both ends to agree.
void CElementUndoState::RestoreLinks(CGLElement& e) const
{
    e.m_pNextDevice = m_pNextDevice;
    e.m_pPreviousDevice = m_pPreviousDevice;
    e.m_pPreviousDevice2 = m_pPreviousDevice2;
    e.m_pPreviousDevice3 = m_pPreviousDevice3;
    e.m_pPreviousDevice4 = m_pPreviousDevice4;
    e.m_pPreviousBranchDevice = m_pPreviousBranchDevice;
    e.m_pPreviousBranchDevice2 = m_pPreviousBranchDevice2;
    e.m_pBranchNextDevice = m_pBranchNextDevice;
    e.m_pBranchNextDevice2 = m_pBranchNextDevice2;
}

// The pointer p serves here only as an address to compare with and is not followed, so the element
// behind it may already be partly destroyed.
void CElementUndoState::OnElementDeleted(CGLElement* p)
{
    DeleteRecordsOf(m_Connections, p);
    DeleteRecordsOf(m_IncomingConnections, p);
    EraseFirst(m_Targets, p);
    EraseFirst(m_Sources, p);
    // Both neighbour maps forget it: a restore must never put a deleted element back.
    std::erase_if(m_NeighbourMap2, [p](const auto& pair) { return pair.second == p; });
    std::erase_if(m_NeighbourMap, [p](const auto& pair) { return pair.second == p; });
    for (CGLElement** pp :
         {&m_pParentDevice, &m_pNextDevice, &m_pPreviousDevice, &m_pPreviousDevice2,
          &m_pPreviousDevice3, &m_pPreviousDevice4, &m_pPreviousBranchDevice,
          &m_pPreviousBranchDevice2, &m_pBranchNextDevice, &m_pBranchNextDevice2,
          &m_pFollowingCamera, &m_pAttachedTo})
        if (*pp == p)
            *pp = nullptr;
    // A slot is emptied, not removed, because the position in the array is the slot's number: {A,
    // p, B} becomes {A, null, B}, and B keeps number 2.
    if (m_pSlotArray)
        std::replace(m_pSlotArray->begin(), m_pSlotArray->end(), p,
                     static_cast<CGLElement*>(nullptr));
}

// The list is added to and not emptied first, so the answer can also be true because of entries
// the caller had put in before.
bool CElementUndoState::CollectReferences(CElementList& list) const
{
    for (const CLinkInfo* p : m_Connections)
        AppendOnce(list, p->m_pElement);
    for (const CLinkInfo* p : m_IncomingConnections)
        AppendOnce(list, p->m_pElement);
    for (CGLElement* p : m_Targets)
        AppendOnce(list, p);
    for (CGLElement* p : m_Sources)
        AppendOnce(list, p);
    for (const auto& pair : m_NeighbourMap2)
        AppendOnce(list, pair.second);
    for (CGLElement* p : {m_pNextDevice, m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3,
                          m_pPreviousDevice4, m_pPreviousBranchDevice, m_pPreviousBranchDevice2,
                          m_pBranchNextDevice, m_pBranchNextDevice2})
        AppendOnce(list, p);
    if (m_pSlotArray)
        for (CGLElement* p : *m_pSlotArray)
            AppendOnce(list, p);
    return !list.empty();
}

void CElementUndoState::SaveSlotArray(const CElementList* pArray)
{
    // Null stands for an element without numbered slots and is kept apart from an empty array:
    // RestoreSlotArray then takes the element's array away instead of emptying it.
    if (pArray == nullptr)
    {
        delete m_pSlotArray;
        m_pSlotArray = nullptr;
        return;
    }
    // The array is filled by copying, so state and element do not share one, and either can change
    // or free its own.
    if (m_pSlotArray == nullptr)
        m_pSlotArray = new CElementList;
    *m_pSlotArray = *pArray;
}

void CElementUndoState::RestoreSlotArray(CGLElement& e) const
{
    if (m_pSlotArray == nullptr)
    {
        if (e.m_pSlotArray)
            e.SetSlotArray(nullptr);
        return;
    }
    // The element gets a new array, not the state's, which the state still owns and deletes in its
    // destructor. An array the element already has is overwritten in place.
    if (e.m_pSlotArray == nullptr)
        e.SetSlotArray(new CElementList);
    *e.m_pSlotArray = *m_pSlotArray;
}

// The camera following the element is found through the document (the element layer has no
// view of its own), and only when the element's state says a camera may follow it.
void CElementUndoState::SaveFlags(const CGLElement& e)
{
    m_Flags.assign({e.m_Flags[0], e.m_Flags[1]});
    CElementDocServices* pDoc = e.GetDocument();
    // Each save writes the camera anew, null included, so a state that is used twice cannot bring
    // back the camera of an earlier save.
    m_pFollowingCamera = (e.m_Flags[0] & ELEMENT_FLAG_12) != 0 && pDoc != nullptr
                             ? pDoc->FindCameraOfTarget(&e)
                             : nullptr;
}

void CElementUndoState::RestoreFlags(CGLElement& e) const
{
    // A word the saved vector lacks is restored as 0. Both words go in before the camera test
    // below, which reads ELEMENT_FLAG_12 from the element: it has to judge by the restored state,
    // not by the one being replaced.
    e.m_Flags[0] = m_Flags.size() > 0 ? m_Flags[0] : 0u;
    e.m_Flags[1] = m_Flags.size() > 1 ? m_Flags[1] : 0u;
    if (m_pFollowingCamera != nullptr && (e.m_Flags[0] & ELEMENT_FLAG_12) != 0 &&
        e.GetDocument() != nullptr)
        e.GetDocument()->FollowWithCamera(m_pFollowingCamera, &e);
}

// The source must be another state: the records and lists held here are dropped before anything of
// s is copied.
void CElementUndoState::CopyFrom(const CElementUndoState& s)
{
    DeleteConnections();
    m_pNextDevice = s.m_pNextDevice;
    m_pPreviousDevice = s.m_pPreviousDevice;
    m_pPreviousDevice2 = s.m_pPreviousDevice2;
    m_pPreviousDevice3 = s.m_pPreviousDevice3;
    m_pPreviousDevice4 = s.m_pPreviousDevice4;
    m_pPreviousBranchDevice = s.m_pPreviousBranchDevice;
    m_pPreviousBranchDevice2 = s.m_pPreviousBranchDevice2;
    m_pBranchNextDevice = s.m_pBranchNextDevice;
    m_pBranchNextDevice2 = s.m_pBranchNextDevice2;
    m_pParentDevice = s.m_pParentDevice;
    m_pAttachedTo = s.m_pAttachedTo;
    m_bAttached = s.m_bAttached;
    m_Targets.clear();
    m_Sources.clear();
    CopyConnectionList(s.m_Connections, m_Connections);
    CopyConnectionList(s.m_IncomingConnections, m_IncomingConnections);
    SaveTargets(s.m_Targets);
    SaveSources(s.m_Sources);
    m_NeighbourMap2 = s.m_NeighbourMap2;
    m_NeighbourMap = s.m_NeighbourMap;
    m_nPlaceKind = s.m_nPlaceKind;
    m_nPlaceIndex = s.m_nPlaceIndex;
    m_nPlaceWord = s.m_nPlaceWord;
    m_nPlaceStatus = s.m_nPlaceStatus;
    m_nPlaceWord2 = s.m_nPlaceWord2;
    m_nPlaceWord3 = s.m_nPlaceWord3;
    m_fPlaceReal = s.m_fPlaceReal;
    m_nListOrder = s.m_nListOrder;
    m_nPlaceOrder = s.m_nPlaceOrder;
    m_bLock = s.m_bLock;
    // Goes through SaveSlotArray so that this state gets an array of its own. Copying the pointer,
    // as is done for the links, would make two states delete the same array.
    SaveSlotArray(s.m_pSlotArray);
    m_Flags = s.m_Flags;
    m_pFollowingCamera = s.m_pFollowingCamera;
}
