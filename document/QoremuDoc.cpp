#include "document/QoremuDoc.h"

#include "document/ConnectInfoSink.h"
#include "document/DocumentClients.h"
#include "document/UndoManager.h"
#include "document/ViewHost.h"
#include "document/ViewStateRecord.h"
#include "elements/CachedCast.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/GLGroup.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLFontCache.h"
#include "geometry/ObstacleMap.h"
#include "kernel/LogText.h"
#include "kernel/TimerManager.h"
#include "platform/AdoDataLink.h"
#include "platform/Prefetch.h"
#include "platform/ShortText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CQoremuDoc, CObject, 1)

void RegisterDocumentClasses(CRuntimeRegistry& reg)
{
    reg.Add<CQoremuDoc>();
    RegisterViewRecordClasses(reg);
}

namespace
{
// Each element of the list (but one already told) forgets an element that goes for good: a
// device in lists of its own first (it may look for it in the common ones), then the common
// pointers and lists of every element lose it.
void TellListOfDeletion(CElementSlotList& list, CGLElement* pGone, const CGLElement* pTold)
{
    const std::function<bool(const CGLElement*)> isKept = [pGone](const CGLElement* p)
    { return p != pGone; };
    CElementSlotList::CWalkGuard guard(list);
    for (std::size_t i = 0; i < list.SlotCount(); ++i)
        if (CGLElement* p = list.Slot(i); p && p != pGone)
        {
            if (p != pTold)
                p->OnElementDeleted(pGone);
            PurgeElementLinks(*p, isKept);
        }
}

// The elements that an element's own links, lists and connections name. Links are kept on both
// sides (a connection in the partner's incoming list, a next device's previous device, a held
// load's parent), so these and the elements that hear of every deletion are all that may keep a
// pointer to it.
void CollectLinkedElements(const CGLElement& e, CElementList& linked)
{
    auto add = [&e, &linked](CGLElement* p)
    {
        if (p != nullptr && p != &e)
            linked.push_back(p);
    };
    for (CGLElement* p :
         {e.m_pAttachedTo, e.m_pHeldObject1, e.m_pHeldObject2, e.m_pParentDevice,
          e.m_pBranchNextDevice, e.m_pNextDevice, e.m_pPreviousDevice, e.m_pPreviousDevice2,
          e.m_pPreviousDevice3, e.m_pPreviousDevice4, e.m_pPreviousBranchDevice,
          e.m_pBranchNextDevice2, e.m_pPreviousBranchDevice2})
        add(p);
    for (const CElementList* pList :
         {&e.m_WorkList, &e.m_WorkList2, &e.m_ChildList, &e.m_TargetList})
        for (CGLElement* p : *pList)
            add(p);
    if (e.m_pSlotArray != nullptr)
        for (CGLElement* p : *e.m_pSlotArray)
            add(p);
    for (const CLinkInfoList* pList : {&e.m_ConnectionList, &e.m_IncomingConnectionList})
        for (const CLinkInfo* p : *pList)
            if (p != nullptr)
                add(p->m_pElement);
    const SElementRarities* pRare = e.m_pRarities.get();
    if (pRare == nullptr) // what most elements never had
        return;
    for (CGLElement* p : pRare->sources)
        add(p);
    for (const auto* pMap : {&pRare->neighbours, &pRare->neighbours2})
        for (const auto& [strName, p] : *pMap)
            add(p);
    for (const auto& [strKey, pEntry] : pRare->access)
        if (pEntry != nullptr)
            for (const CElementList* pList : {&pEntry->m_Holders, &pEntry->m_Waiters})
                for (CGLElement* p : *pList)
                    add(p);
}

// Whether none of the element's links, neighbours, targets, sources and connection records
// names another element: its removal then has nothing to cut or to light. Asked of loads only,
// whose kinds keep the element's own handling of these (a device's kind may add to it).
bool LinksNoElement(const CGLElement& e)
{
    return e.m_pNextDevice == nullptr && e.m_pBranchNextDevice == nullptr &&
           e.m_pBranchNextDevice2 == nullptr && e.m_pPreviousDevice == nullptr &&
           e.m_pPreviousDevice2 == nullptr && e.m_pPreviousDevice3 == nullptr &&
           e.m_pPreviousDevice4 == nullptr && e.m_pPreviousBranchDevice == nullptr &&
           e.m_pPreviousBranchDevice2 == nullptr && e.m_TargetList.empty() &&
           (e.m_pRarities == nullptr ||
            (e.m_pRarities->sources.empty() && e.m_pRarities->neighbours.empty() &&
             e.m_pRarities->neighbours2.empty())) &&
           e.m_ConnectionList.empty() && e.m_IncomingConnectionList.empty();
}

// Whether one of the element's links names an element whose own links do not name it back (a
// file's record, a link made on one side): the other's deletion would not reach it.
bool HasOneSidedLink(const CGLElement& e)
{
    CElementList linked, back;
    CollectLinkedElements(e, linked);
    for (const CGLElement* p : linked)
    {
        back.clear();
        CollectLinkedElements(*p, back);
        if (std::find(back.begin(), back.end(), &e) == back.end())
            return true;
    }
    return false;
}

} // namespace

bool IsLoadElement(const CGLElement* p)
{
    return IsKindOfClassName(p, "CBASEWork") || IsKindOfClassName(p, "CTobrelPallet");
}

namespace
{
// What joining and leaving the model asks of an element's class, as bits: a load's class is asked
// for every load made and absorbed, and one look-up of the kept answers stands for the several
// questions (each a look-up of its own, a cross-cast two) that the answer holds.
enum : std::uint32_t
{
    CLASS_ANCHOR = 1u << 0,      // an anchor point
    CLASS_LISTED_KIND = 1u << 1, // a worker, a rectifying device or a camera
    CLASS_LOAD = 1u << 2,        // IsLoadElement
    CLASS_BASE_WORK = 1u << 3,   // a load of the common base, which adds no obstacles
    // A camera, a keeper of name maps or one told of its removal: what leaving asks of these.
    CLASS_TOLD_OF_LEAVING = 1u << 4,
};

std::uint32_t AskClassTraits(CGLElement* p)
{
    std::uint32_t n = 0;
    if (IsKindOfClassName(p, "CGLAnchorPoint"))
        n |= CLASS_ANCHOR;
    if (dynamic_cast<CInstructionWorkerClient*>(p) != nullptr ||
        dynamic_cast<CRectifyDeviceClient*>(p) != nullptr ||
        dynamic_cast<CCameraClient*>(p) != nullptr)
        n |= CLASS_LISTED_KIND;
    if (IsLoadElement(p))
        n |= CLASS_LOAD;
    if (IsKindOfClassName(p, "CBASEWork"))
        n |= CLASS_BASE_WORK;
    if (dynamic_cast<CCameraClient*>(p) != nullptr || dynamic_cast<CNameMapClient*>(p) != nullptr ||
        dynamic_cast<CRemovalClient*>(p) != nullptr)
        n |= CLASS_TOLD_OF_LEAVING;
    return n;
}

// The answers depend on the object's class alone, its type and the runtime class it names (which
// an element may name per object): they are kept per pair, per thread.
struct SClassKey
{
    const void* pType = nullptr;
    const CRuntimeClass* pClass = nullptr;
    bool operator==(const SClassKey&) const = default;
};

[[gnu::always_inline]] inline std::uint32_t ClassTraits(CGLElement* p)
{
    thread_local SAnswersSeen<SClassKey, std::uint32_t> s_seen;
    return s_seen.Ask(SClassKey{&typeid(*p), p->GetRuntimeClass()},
                      [p] { return AskClassTraits(p); });
}
} // namespace

namespace
{

[[gnu::noinline]] void EraseFromFilled(CElementList& list, const CGLElement* p)
{
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

// The lists are mostly empty for a load leaving the model: asked where it is asked, no call.
void EraseAll(CElementList& list, const CGLElement* p)
{
    if (!list.empty())
        EraseFromFilled(list, p);
}

bool Holds(const CElementList& list, const CGLElement* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

// The lists, large in a large model, that a listed element is marked in when it joins them
// (CNamedElementList::MarkInLists): a load leaving the model asks no list it never joined.
enum : std::uint32_t
{
    IN_STEP_LIST = 1u << 0,
    IN_OBSTACLE_LIST = 1u << 1,
    IN_DELETION_LISTENERS = 1u << 2,
    // Any of the small lists of kinds (post-step updates, workers, rectifying devices, load
    // watchers, instruction processes), which no load joins.
    IN_KIND_LISTS = 1u << 3,
};
} // namespace

CQoremuDoc::CQoremuDoc()
    : m_pUndoManager(std::make_unique<CUndoManager>(this)),
      m_pTimerManager(std::make_unique<CTimerManager>()),
      m_pFontCache(std::make_unique<CGLFontCache>()), m_pDataLink(std::make_unique<CAdoDataLink>())
{
    // The elements' rests write the step list's wake serials in place, wherever they rest from.
    m_pStepSlotWakes = &m_StepList.SharedWakes();
    ResetClock();
    // The databases a new document starts with name what they make through it, as read ones do.
    for (std::unique_ptr<CObject>* pRecord :
         {&m_Record.m_pProductMasterDB, &m_Record.m_pOrderFileDB, &m_Record.m_pTrackInfoDB,
          &m_Record.m_pThroughPutRecorder})
        if (auto* pOwned = dynamic_cast<CDocumentOwnedRecord*>(pRecord->get()))
            pOwned->SetDocument(this);
}

CQoremuDoc::~CQoremuDoc()
{
    if (!m_bClosing)
        CloseDocument();
}

// ---- Registration and removal ----

void CQoremuDoc::AddElement(CGLElement* pElement, bool bQuiet)
{
    if (pElement == nullptr)
        return;
    pElement->SetFloorField(m_nCurrentFloor);
    pElement->SetDocument(this);
    RegisterElement(pElement, false);
    if (!bQuiet && s_bTraceTexts)
        TraceText(3, 2, "DOCUMENT_CLASS", LogTextAddedToElementList(pElement->GetName()));
}

void CQoremuDoc::AddNewElement(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    for (int nBit = 0; nBit < 8; ++nBit)
        if (m_nActiveLayers & (1u << nBit))
        {
            pElement->SetLayer(1u << nBit);
            break;
        }
    AddElement(pElement, false);
    if (pElement->IsPlacedDevice() && (!IsRunning() || m_bAnimation == 0))
    {
        SetModifiedFlag(true);
        RedrawAllViews();
    }
}

void CQoremuDoc::RegisterElement(CGLElement* pElement, bool bSkipList)
{
    if (pElement == nullptr)
        return;
    if (m_bResettingRun)
        m_GoneInReset.erase(pElement); // made anew where one the reset destroyed was
    if (m_pTimerManager)
        m_pTimerManager->UnparkTimers(pElement);
    std::uint32_t nLists = 0;
    if (pElement->TakesSteps())
    {
        nLists |= IN_STEP_LIST;
        pElement->m_bStepsInRuns = true; // until it finds no run to lead
        if (m_StepList.Append(pElement))
            m_StepList.SetFetchesInStages(m_StepList.SlotCount() - 1,
                                          pElement->StepsFetchedInStages());
        // One that joins a quiet step may change what the elements resting in it rely on.
        if (m_bQuietStep && !pElement->StepsQuietly())
            EndQuietStep();
    }
    if (pElement->WantsPostStepUpdate())
    {
        m_PostStepList.Append(pElement);
        nLists |= IN_KIND_LISTS;
    }
    // Asked for every load made: the answers are kept per class, not looked up by name.
    const std::uint32_t nClass = ClassTraits(pElement);
    if (nClass & CLASS_ANCHOR)
        m_AnchorList.Append(pElement);
    // Whether the class is any of the kinds that join a list as what they are (workers,
    // rectifying devices, cameras) is asked first, once: a load is none of them.
    const bool bOfListedKind = (nClass & CLASS_LISTED_KIND) != 0;
    if (auto* pWorker = bOfListedKind ? CachedCast<CInstructionWorkerClient>(pElement) : nullptr;
        pWorker && !m_WorkerList.Contains(pElement))
    {
        m_WorkerList.Append(pElement);
        m_WorkerClients.push_back(pWorker);
        m_LegGrid.Drop();
    }
    if (bOfListedKind)
        nLists |= IN_KIND_LISTS; // a worker or rectifying device, listed here or before
    if (bOfListedKind && CachedCast<CRectifyDeviceClient>(pElement))
        m_RectifyList.Append(pElement);
    if (pElement->m_bKeepsLoadsItDoesNotHold)
    {
        m_LoadWatcherList.Append(pElement);
        nLists |= IN_KIND_LISTS;
    }
    // Connection records and access entries are not always named by the other side's lists,
    // nor is a link of a device that the other side does not keep (a load's links are its
    // holders', which name it).
    if (pElement->HearsOfEveryDeletion() || pElement->GetAccessEntryCount() > 0 ||
        !pElement->m_ConnectionList.empty() || !pElement->m_IncomingConnectionList.empty() ||
        (!(nClass & CLASS_LOAD) && HasOneSidedLink(*pElement)))
    {
        m_DeletionListeners.Append(pElement);
        nLists |= IN_DELETION_LISTENERS;
    }
    if (pElement->IsInstructionProcess())
    {
        InsertInstructionProcess(pElement);
        nLists |= IN_KIND_LISTS;
    }
    // Joins the obstacles once it is listed: their list keeps its places with the element's keys.
    const bool bObstacle = pElement->GetObstacleCount() > 0;
    if (bObstacle)
    {
        nLists |= IN_OBSTACLE_LIST;
        // A load adds no obstacles; anything else may, so the floor maps are built again.
        if (!(nClass & CLASS_BASE_WORK))
            m_bObstacleMapsDirty = true;
    }
    if (auto* pCamera = bOfListedKind ? CachedCast<CCameraClient>(pElement) : nullptr)
    {
        const int k = pCamera->GetCameraNumber();
        if (k > MAX_CAMERA_NUMBER)
        {
            // The place the stored array gives it, else the first free one.
            const auto it = std::find(m_CameraArray.begin(), m_CameraArray.end(), pElement);
            if (it != m_CameraArray.end())
                pCamera->SetCameraNumber(static_cast<int>(it - m_CameraArray.begin()) + 1);
            else
                RegisterCamera(pElement);
        }
        else if (k > 0)
        {
            if (m_CameraArray.size() < static_cast<std::size_t>(k))
                m_CameraArray.resize(static_cast<std::size_t>(k), nullptr);
            CGLElement*& pSlot = m_CameraArray[static_cast<std::size_t>(k - 1)];
            if (pSlot == nullptr || pSlot == pElement)
                pSlot = pElement;
            else
                RegisterCamera(pElement);
        }
        pCamera->OnRegistered(this);
    }
    if (!bSkipList)
    {
        if (bObstacle)
            m_ElementList.AppendWithSide(pElement, nLists);
        else
            m_ElementList.Append(pElement, nLists);
        m_pUndoManager->ReturnRemoved(pElement); // the model's again, not the history's
    }
    else
    {
        m_ElementList.MarkInLists(pElement, nLists);
        if (bObstacle)
            m_ElementList.AppendToSide(pElement);
    }
    // Every way in (a command, a device's own child, an undone deletion) shows in the window.
    if (CConnectInfoSink* pSink = GetConnectInfoSink(this))
        pSink->AddElement(pElement);
}

void CQoremuDoc::PrefetchListing(const void* p) const
{
    // A load is listed in the element list, whose index's entry for a new address lies anywhere
    // in it (the keys record, where its place among the obstacles is kept too, is the one freed
    // last).
    const auto* pElement = static_cast<const CGLElement*>(p);
    m_ElementList.PrefetchEntry(pElement);
    m_ElementList.PrefetchNextKeys();
}

void CQoremuDoc::DetachFromCategoryLists(CGLElement* pElement)
{
    DetachFromCategoryLists(pElement, m_ElementList.ListsOf(pElement));
}

void CQoremuDoc::DetachFromCategoryLists(CGLElement* pElement, std::uint32_t nLists)
{
    // Rests end before a stepped element leaves: it may rest, and its leaving may squeeze the
    // list under the slots the rests are kept in.
    if ((nLists & IN_STEP_LIST) && m_StepList.Contains(pElement))
    {
        if (!m_RestingElements.empty())
            EndQuietStep();
        m_StepList.Remove(pElement);
    }
    if (nLists & IN_KIND_LISTS)
    {
        m_PostStepList.Remove(pElement);
        if (m_WorkerList.Remove(pElement))
        {
            auto* pWorker = CachedCast<CInstructionWorkerClient>(pElement);
            m_WorkerClients.erase(
                std::remove(m_WorkerClients.begin(), m_WorkerClients.end(), pWorker),
                m_WorkerClients.end());
            m_LegGrid.Drop();
        }
        m_RectifyList.Remove(pElement);
        m_LoadWatcherList.Remove(pElement);
        m_ProcessList.Remove(pElement);
    }
    if (nLists & IN_DELETION_LISTENERS)
        m_DeletionListeners.Remove(pElement);
    if (nLists & IN_OBSTACLE_LIST)
        m_ElementList.RemoveFromSide(pElement);
    const auto itSource =
        std::find_if(m_aObstacleSources.begin(), m_aObstacleSources.end(),
                     [pElement](const SObstacleSource& s) { return s.pElement == pElement; });
    if (itSource != m_aObstacleSources.end())
    {
        m_aObstacleSources.erase(itSource);
        m_bObstacleMapsDirty = true;
    }
}

void CQoremuDoc::UnregisterElement(CGLElement* pElement)
{
    std::uint32_t nLists = 0;
    if (pElement != nullptr && m_ElementList.FindLists(pElement, nLists))
        UnregisterListed(pElement, nLists, (ClassTraits(pElement) & CLASS_TOLD_OF_LEAVING) != 0);
}

void CQoremuDoc::UnregisterListed(CGLElement* pElement, std::uint32_t nLists, bool bToldOfLeaving)
{
    // Its timers leave the walk with it; one brought back (an undone deletion) has them again.
    if (m_pTimerManager)
        m_pTimerManager->ParkTimers(pElement);
    if (!m_ElementCache.empty())
        m_ElementCache.erase(pElement);
    DetachFromCategoryLists(pElement, nLists);
    for (CInstructionWorkerClient* pWorker : m_WorkerClients)
        pWorker->OnElementRemoved(pElement);
    // A model file's own list of anchors may name an element of any kind.
    if (!m_AnchorList.IsEmpty())
        m_AnchorList.Remove(pElement);
    if (auto* pCamera = bToldOfLeaving ? CachedCast<CCameraClient>(pElement) : nullptr)
    {
        for (CGLElement*& pSlot : m_CameraArray)
            if (pSlot == pElement)
                pSlot = nullptr;
        pCamera->LeaveOwnerList();
    }
    NotifyViewsElementRemoved(pElement);
    if (!m_CameraArray.empty())
        NotifyCamerasElementRemoved(pElement);
    if (!m_FullNamePrefixes.empty())
        ForgetFullPrefixOf(pElement->GetName());
    m_ElementList.Remove(pElement);
    EraseAll(m_AuxElementList, pElement);
    // No list of the document may keep a pointer to an element that left it.
    EraseAll(m_FixupList, pElement);
    EraseAll(m_OrderList, pElement);
    EraseAll(m_ParkedSelection, pElement);
    if (m_pCurrentSorter == pElement)
        m_pCurrentSorter = nullptr;
}

void CQoremuDoc::UnregisterElementAt(CElementList& list, std::size_t nPosition)
{
    if (nPosition < list.size())
        UnregisterElement(list[nPosition]);
}

void CQoremuDoc::NotifyWorkersElementReturned(CGLElement* pElement)
{
    const auto* pSelf = dynamic_cast<CInstructionWorkerClient*>(pElement);
    for (CInstructionWorkerClient* pWorker : m_WorkerClients)
        if (pWorker != pSelf)
            pWorker->OnElementReturned(pElement);
}

void CQoremuDoc::RemoveFromQueue(CGLElement* pElement)
{
    m_RemovalQueue.Remove(pElement);
}

void CQoremuDoc::RemoveElement(CGLElement* pElement, int bQuiet)
{
    if (pElement == nullptr)
        return;
    // The connection window hears of a listed element as it leaves (RemoveListedElement): a
    // dummy or an element outside the model has no entry there to remove.
    if (pElement->IsDummy())
    {
        UnregisterElement(pElement);
        RemoveFromQueue(pElement);
        EraseAll(m_SelectionList, pElement);
        delete pElement;
        return;
    }
    std::uint32_t nLists = 0;
    if (!m_ElementList.FindLists(pElement, nLists))
    {
        auto it = std::find(m_SelectionList.begin(), m_SelectionList.end(), pElement);
        if (it != m_SelectionList.end())
            m_SelectionList.erase(it);
        if (!pElement->HasUndoRecords())
        {
            RemoveFromQueue(pElement);
            delete pElement;
        }
        return;
    }
    RemoveListedElement(pElement, bQuiet, nLists);
}

void CQoremuDoc::RemoveListedElement(CGLElement* pElement, int bQuiet, std::uint32_t nLists)
{
    // Who its links name, before they are cut: they hear of it when it goes for good.
    const std::uint32_t nClass = ClassTraits(pElement);
    const bool bLoad = (nClass & CLASS_LOAD) != 0;
    const bool bToldOfLeaving = (nClass & CLASS_TOLD_OF_LEAVING) != 0;
    CElementList linked;
    if (!bLoad)
        CollectLinkedElements(*pElement, linked);
    // Most loads that leave (a run absorbs them by the ten thousand) are linked to nothing: the
    // calls that cut links would each find nothing to cut, and the connection window, whose
    // names are those of linked elements, nothing to take away.
    const bool bLinks = !bLoad || !LinksNoElement(*pElement);
    if (bLinks)
    {
        if (CConnectInfoSink* pSink = GetConnectInfoSink(this))
            pSink->RemoveElement(pElement);
        pElement->HighlightNeighbours(0);
        pElement->DisconnectNext(nullptr);
        pElement->DisconnectPrevious(nullptr);
    }
    UnregisterListed(pElement, nLists, bToldOfLeaving);
    CGLElement* pToldParent = pElement->GetParentDevice();
    if (pToldParent)
    {
        pToldParent->OnElementDeleted(pElement);
        pElement->SetParentDevice(nullptr);
    }
    if (auto* pClient = bToldOfLeaving ? CachedCast<CRemovalClient>(pElement) : nullptr)
        pClient->OnRemovedFromDocument();
    // Loads and children that it held must not keep a pointer to it as their parent: their
    // own removal would otherwise tell a deleted parent. An element the undo history keeps
    // alive keeps its own unlisted parts (a movable stock's racks) as they are: they leave and
    // come back with it, and it still deletes them when it goes.
    const bool bKept = IsUndoEnabled() && pElement->HasUndoRecords() && !m_bClosing;
    std::vector<CGLElement*> aOwnParts;
    if (bKept)
        pElement->GetUnlistedParts(aOwnParts);
    // A run's device that takes out an element the history keeps: the loads on it leave the
    // model with it, as they do with an element that goes for good, instead of standing in the
    // model held by nothing until the history lets the element go.
    CElementList aLeaving;
    const bool bLoadsLeave = bKept && IsRunning();
    // Without own parts kept (mostly: no history keeps the element) each is dropped, unasked.
    auto dropParent = [pElement, &aOwnParts, &aLeaving, bLoadsLeave, this](CGLElement* p)
    {
        if (!aOwnParts.empty() &&
            std::find(aOwnParts.begin(), aOwnParts.end(), p) != aOwnParts.end())
            return;
        if (bLoadsLeave && p != nullptr && p != pElement && p->GetParentDevice() == pElement &&
            IsLoadElement(p) && m_ElementList.Contains(p) &&
            std::find(aLeaving.begin(), aLeaving.end(), p) == aLeaving.end())
            aLeaving.push_back(p);
        DropHolder(p, pElement);
    };
    for (CGLElement* p : pElement->GetWorkList())
        dropParent(p);
    for (CGLElement* p : pElement->GetWorkList2())
        dropParent(p);
    for (CGLElement* p : pElement->GetChildList())
        dropParent(p);
    dropParent(pElement->GetHeldObject1());
    dropParent(pElement->GetHeldObject2());
    if (pElement->m_pSlotArray)
        for (CGLElement* p : *pElement->m_pSlotArray)
            dropParent(p);
    EraseAll(m_SelectionList, pElement);
    RemoveFromQueue(pElement);
    if (auto* pMaps = bToldOfLeaving ? CachedCast<CNameMapClient>(pElement) : nullptr)
        pMaps->DropElementReferences();
    if (bLinks)
    {
        pElement->DetachFromNeighbours();
        pElement->DetachFromNeighbours2();
        pElement->DetachFromTargets();
        pElement->DetachFromSources();
        pElement->NotifyConnectionsDeleted();
        pElement->RemoveConnectionsNamed(std::string());
        pElement->RemoveIncomingConnectionsNamed(std::string());
    }
    if (pElement->GetFlagWord(0) & 0xE0000000u)
        NotifyStoppersElementRemoved(pElement);
    if (!bQuiet && s_bTraceTexts)
        TraceText(3, 3, "DOCUMENT_CLASS", LogTextDeletedFromElementList(pElement->GetName()));
    SetModifiedFlag(true);
    if (bKept)
    {
        // The undo history keeps it alive (and lets the model know when it goes).
        m_pUndoManager->KeepRemoved(pElement);
        for (CGLElement* p : aLeaving)
        {
            pElement->OnElementDeleted(p); // the kept element lists it no more
            RemoveElementLater(p);
        }
        return;
    }
    // A device may keep its own pointer to a device it works with (a target, a feeder, a
    // crane): the elements that keep pointers of their own and those its links named hear of
    // it. Loads are known to their holders, told above, and to the elements that say they keep
    // loads they do not hold.
    std::vector<SHolderNamer> namers;
    if (!bLoad)
    {
        NoteHolderNamers(pElement, namers);
        TellOfDeviceDeletion(pElement, pToldParent, linked);
    }
    else if (!m_LoadWatcherList.IsEmpty())
        TellListOfDeletion(m_LoadWatcherList, pElement, pToldParent);
    // An element whose destructor removes others (a sink its loads) has this set again after.
    const CGLElement* const pOuter = std::exchange(m_pDeletedUnlisted, pElement);
    delete pElement;
    m_pDeletedUnlisted = pOuter;
    if (!namers.empty()) // a load leaves no namers
        ForgetGoneHolders(namers);
}

void CQoremuDoc::DropHolder(CGLElement* p, const CGLElement* pHolder)
{
    if (p == nullptr || p == pHolder)
        return;
    if (p->GetParentDevice() == pHolder)
        p->SetParentDevice(nullptr);
    if (p->m_pAttachedTo == pHolder)
    {
        p->m_pAttachedTo = nullptr;
        p->m_bAttached = 0;
    }
}

void CQoremuDoc::NoteHolderNamers(const CGLElement* pGone, std::vector<SHolderNamer>& namers)
{
    NoteHolderNamers(std::vector<const CGLElement*>{pGone}, namers);
}

void CQoremuDoc::NoteHolderNamers(std::vector<const CGLElement*> gone,
                                  std::vector<SHolderNamer>& namers)
{
    // A device's lists name what it holds, but not everything that names it as its holder is
    // in them: a crane whose job ends with a load left on a platform forgets the load, which
    // stays in the model naming the crane, and a device keeps some parts in pointers of its own.
    // Loads, which leave by the thousand, hold only what their lists name. Those going together
    // are looked for in one walk of the model.
    std::sort(gone.begin(), gone.end());
    auto isGone = [&gone](const CGLElement* p)
    { return p != nullptr && std::binary_search(gone.begin(), gone.end(), p); };
    for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
    {
        CGLElement* p = m_ElementList.Slot(i);
        if (p == nullptr || isGone(p))
            continue;
        CGLElement* pParent = p->GetParentDevice();
        if (isGone(pParent))
        {
            // The holder hands a place it keeps back while it stands.
            if (p->IsPlaceKept())
                p->ReleaseKeptPlace();
            namers.push_back({p, reinterpret_cast<std::uintptr_t>(pParent)});
        }
        if (p->m_pAttachedTo != pParent && isGone(p->m_pAttachedTo))
            namers.push_back({p, reinterpret_cast<std::uintptr_t>(p->m_pAttachedTo)});
    }
}

void CQoremuDoc::ForgetGoneHolders(const std::vector<SHolderNamer>& namers)
{
    // Those the holder's deletion took along are gone; the others may name it still.
    for (const SHolderNamer& n : namers)
    {
        if (!m_ElementList.Contains(n.pNamer))
            continue;
        CGLElement* p = n.pNamer;
        if (reinterpret_cast<std::uintptr_t>(p->GetParentDevice()) == n.nGone)
            p->SetParentLink(nullptr);
        if (reinterpret_cast<std::uintptr_t>(p->m_pAttachedTo) == n.nGone)
        {
            p->m_pAttachedTo = nullptr;
            p->m_bAttached = 0;
        }
    }
}

void CQoremuDoc::TellOfDeviceDeletion(CGLElement* pGone, const CGLElement* pTold,
                                      CElementList& linked)
{
    // In the order of the element list, once each, as when every element was told: the linked
    // ones that do not hear of every deletion go between the listeners by their place.
    std::erase_if(
        linked, [this, pGone](const CGLElement* p)
        { return p == pGone || m_DeletionListeners.Contains(p) || !m_ElementList.Contains(p); });
    std::vector<std::pair<std::size_t, CGLElement*>> aLinked;
    aLinked.reserve(linked.size());
    for (CGLElement* p : linked)
        aLinked.emplace_back(m_ElementList.SlotOf(p), p);
    std::sort(aLinked.begin(), aLinked.end());
    aLinked.erase(std::unique(aLinked.begin(), aLinked.end()), aLinked.end());

    const std::function<bool(const CGLElement*)> isKept = [pGone](const CGLElement* p)
    { return p != pGone; };
    CElementSlotList::CWalkGuard guard(m_ElementList);
    CElementSlotList::CWalkGuard listenerGuard(m_DeletionListeners);
    auto tell = [&](CGLElement* p)
    {
        // One told may remove another from the model: that one is not told.
        if (p == pGone || !m_ElementList.Contains(p))
            return;
        if (p != pTold)
            p->OnElementDeleted(pGone);
        PurgeElementLinks(*p, isKept);
    };
    std::size_t nNext = 0;
    for (std::size_t i = 0; i < m_DeletionListeners.SlotCount(); ++i)
    {
        CGLElement* p = m_DeletionListeners.Slot(i);
        if (p == nullptr || !m_ElementList.Contains(p))
            continue;
        const std::size_t nSlot = m_ElementList.SlotOf(p);
        for (; nNext < aLinked.size() && aLinked[nNext].first < nSlot; ++nNext)
            tell(aLinked[nNext].second);
        tell(p);
    }
    for (; nNext < aLinked.size(); ++nNext)
        tell(aLinked[nNext].second);
}

void CQoremuDoc::HearOfEveryDeletion(CGLElement* pElement)
{
    if (m_ElementList.Contains(pElement))
    {
        m_DeletionListeners.Append(pElement);
        m_ElementList.MarkInLists(pElement, IN_DELETION_LISTENERS);
    }
}

void CQoremuDoc::TellElementsOfDeletion(CGLElement* pGone)
{
    if (!IsLoadElement(pGone))
    {
        CElementList linked;
        CollectLinkedElements(*pGone, linked);
        TellOfDeviceDeletion(pGone, nullptr, linked);
        return;
    }
    // A load is known to the holders it hangs in and to the elements that keep loads they do
    // not hold, as when it is deleted outside the history: dropping many loads must not walk the
    // model once for each.
    const std::function<bool(const CGLElement*)> isKept = [pGone](const CGLElement* p)
    { return p != pGone; };
    CGLElement* pHolder = pGone->GetParentDevice();
    for (int nGuard = 0; pHolder != nullptr && pHolder != pGone && nGuard < 100000; ++nGuard)
    {
        // One that keeps loads it does not hold hears of it below, once.
        if (!pHolder->m_bKeepsLoadsItDoesNotHold && m_ElementList.Contains(pHolder))
        {
            pHolder->OnElementDeleted(pGone);
            PurgeElementLinks(*pHolder, isKept);
        }
        pHolder = pHolder->GetParentDevice();
    }
    if (!m_LoadWatcherList.IsEmpty())
        TellListOfDeletion(m_LoadWatcherList, pGone, nullptr);
}

void CQoremuDoc::OnElementDestroyed(CGLElement* pElement)
{
    // Whatever way the element goes (the history, a device, a discarded part of a damaged
    // model), nothing the document steps or walks may keep it: its timers, its place in the
    // removal queue and in the lists it was registered in.
    if (m_pTimerManager)
        m_pTimerManager->DropParkedTimers(pElement);
    // The workers that set aside references to it for its return forget them.
    if (!m_WorkerClients.empty() && !m_bClosing && m_pUndoManager &&
        m_pUndoManager->IsKeptRemoved(pElement))
        for (CInstructionWorkerClient* pWorker : m_WorkerClients)
            pWorker->OnKeptElementDestroyed(pElement);
    if (m_bResettingRun)
        m_GoneInReset.insert(pElement);
    if (!m_UnheldHolderOf.empty())
        ForgetUnheldLoads(pElement);
    if (pElement == m_pDeletedUnlisted)
        return;
    if (m_ElementList.Contains(pElement))
        UnregisterElement(pElement);
    if (m_pTimerManager)
    {
        m_pTimerManager->RemoveTimer(pElement, -1);
        m_pTimerManager->DropParkedTimers(pElement);
    }
    m_RemovalQueue.Remove(pElement);
    EraseAll(m_SelectionList, pElement);
    // The drawing entries an element takes with it leave the translation lists, which a saved
    // model writes (a translater leaves them itself; a model file may list any element's).
    if (!m_DrawingSources.empty())
        std::erase(m_DrawingSources, pElement->m_pDXFFile);
    if (!m_DrawingTargets.empty())
        std::erase(m_DrawingTargets, pElement->m_pDXFData);
}

void CQoremuDoc::NoteUnheldLoad(CGLElement* pLoad, CGLElement* pHolder)
{
    if (pLoad == nullptr || pHolder == nullptr || pLoad == pHolder)
        return;
    if (const auto it = m_UnheldHolderOf.find(pLoad); it != m_UnheldHolderOf.end())
    {
        if (it->second == pHolder)
            return;
        CElementList& loads = m_UnheldLoads[it->second];
        EraseAll(loads, pLoad);
        if (loads.empty())
            m_UnheldLoads.erase(it->second);
    }
    m_UnheldHolderOf[pLoad] = pHolder;
    m_UnheldLoads[pHolder].push_back(pLoad);
}

void CQoremuDoc::CollectUnheldLoads(const CGLElement* pHolder, CElementList& out) const
{
    const auto it = m_UnheldLoads.find(pHolder);
    if (it == m_UnheldLoads.end())
        return;
    for (CGLElement* p : it->second)
        if (p->GetParentDevice() == pHolder)
            out.push_back(p);
}

void CQoremuDoc::ForgetUnheldLoads(CGLElement* pGone)
{
    if (const auto it = m_UnheldHolderOf.find(pGone); it != m_UnheldHolderOf.end())
    {
        const auto itLoads = m_UnheldLoads.find(it->second);
        if (itLoads != m_UnheldLoads.end())
        {
            EraseAll(itLoads->second, pGone);
            if (itLoads->second.empty())
                m_UnheldLoads.erase(itLoads);
        }
        m_UnheldHolderOf.erase(it);
    }
    const auto it = m_UnheldLoads.find(pGone);
    if (it == m_UnheldLoads.end())
        return;
    CElementList loads = std::move(it->second);
    m_UnheldLoads.erase(it);
    for (CGLElement* p : loads)
        m_UnheldHolderOf.erase(p);
    // Those still naming it leave the model with it, as the loads a load carries do; a load
    // that went on to another holder since stays. The holder is half destroyed here: the load
    // lets it go first, so its removal tells it nothing.
    for (CGLElement* p : loads)
    {
        if (p->GetParentDevice() != pGone)
            continue;
        p->SetParentLink(nullptr);
        if (!m_bClosing && m_ElementList.Contains(p))
            RemoveElement(p, 1);
    }
}

bool CRemovalQueue::Append(CGLElement* p)
{
    if (p->m_bQueuedForRemoval)
        return false;
    p->m_bQueuedForRemoval = true;
    m_aSlots.push_back(p);
    return true;
}

void CRemovalQueue::Remove(CGLElement* p)
{
    if (!p->m_bQueuedForRemoval)
        return;
    p->m_bQueuedForRemoval = false;
    if (m_nTaking < m_aSlots.size() && m_aSlots[m_nTaking] == p)
    {
        m_aSlots[m_nTaking] = nullptr;
        return;
    }
    // Leaving otherwise is rare (a delete by the user, a holder deleting what it holds): mostly
    // one of the elements queued last.
    const auto it = std::find(m_aSlots.rbegin(), m_aSlots.rend(), p);
    if (it != m_aSlots.rend())
        *it = nullptr;
}

bool CRemovalQueue::Contains(const CGLElement* p) const
{
    return p->m_bQueuedForRemoval &&
           std::find(m_aSlots.begin(), m_aSlots.end(), p) != m_aSlots.end();
}

std::vector<CGLElement*> CRemovalQueue::ToVector() const
{
    std::vector<CGLElement*> out;
    for (CGLElement* p : m_aSlots)
        if (p != nullptr)
            out.push_back(p);
    return out;
}

void CRemovalQueue::Clear()
{
    for (CGLElement* p : m_aSlots)
        if (p != nullptr)
            p->m_bQueuedForRemoval = false;
    m_aSlots.clear();
    m_nTaking = NOT_TAKING;
}

void CQoremuDoc::RemoveElementLater(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    if (pElement->IsDummy())
    {
        UnregisterElement(pElement);
        // A dummy box deleted by its holder before the drain must still leave the queue: its
        // destruction tells the document it names.
        if (pElement->m_pDocument == nullptr)
            pElement->SetDocument(this);
    }
    if (m_RemovalQueue.Append(pElement)) // false when queued already
        pElement->SetLock(0);
}

void CQoremuDoc::DrainRemovalQueue()
{
    // Elements queued while the queue drains are taken in the same walk. The elements queued
    // are mostly loads absorbed in this step, long untouched: their first line, and the entries
    // of the lists' indexes their leaving reads first (in a large model mostly out of the caches
    // too), are fetched eight ahead; the rest of the element (a call of its own) and its keys,
    // which its entry in the element list names, four ahead, and the buckets of its name and id,
    // which its keys name, two ahead. A load is in no step list: one that steps misses its entry
    // there once.
    constexpr std::size_t FIRST = 8, REST = 4, BUCKETS = 2;
    // The records of keys found for the elements REST ahead, by slot modulo REST: those of the
    // elements BUCKETS ahead, whose buckets are then fetched without a look-up.
    std::uint32_t aKeysAhead[REST];
    std::fill(std::begin(aKeysAhead), std::end(aKeysAhead), CNamedElementList::NO_KEYS);
    for (std::size_t i = 0; i < m_RemovalQueue.SlotCount(); ++i)
    {
        if (i + FIRST < m_RemovalQueue.SlotCount())
            if (const CGLElement* pAhead = m_RemovalQueue.Slot(i + FIRST))
            {
                qmem::PrefetchForWrite(pAhead);
                m_ElementList.PrefetchEntry(pAhead);
            }
        std::uint32_t& nKeysAhead = aKeysAhead[(i + REST) % REST];
        nKeysAhead = CNamedElementList::NO_KEYS;
        if (i + REST < m_RemovalQueue.SlotCount())
            if (const CGLElement* pAhead = m_RemovalQueue.Slot(i + REST))
            {
                pAhead->PrefetchRemoval();
                nKeysAhead = m_ElementList.PrefetchKeysOf(pAhead);
            }
        m_ElementList.PrefetchBucketsAt(aKeysAhead[(i + BUCKETS) % REST]);
        if (CGLElement* p = m_RemovalQueue.Slot(i))
        {
            // A load absorbed leaves the queue with the other lists it is in, here.
            m_RemovalQueue.SetTaking(i);
            std::uint32_t nLists = 0;
            if (!p->IsDummy() && m_ElementList.FindLists(p, nLists))
                RemoveListedElement(p, 0, nLists);
            else
            {
                m_RemovalQueue.Remove(p);
                RemoveElement(p, 0);
            }
        }
    }
    m_RemovalQueue.Clear();
    // Loads that only the history kept and that a device's reset let go of go with the step's
    // other removals.
    if (m_pUndoManager)
        m_pUndoManager->DestroyOrphans();
}

void CQoremuDoc::RunPostLoadFixups()
{
    CElementList aFixups;
    aFixups.swap(m_FixupList);
    for (CGLElement* p : aFixups)
        if (p)
            p->AfterLoad();
}

void CQoremuDoc::ClearOrderList()
{
    for (CGLElement* p : m_OrderList)
        if (p)
        {
            p->SetHighlight(0);
            HighlightElementLinks(p, 0);
        }
    m_OrderList.clear();
}

void CQoremuDoc::GetElementsOfClass(CElementList& list, const CRuntimeClass* pClass)
{
    for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        if (CGLElement* p = m_ElementList.Slot(i); p && pClass && p->IsKindOf(pClass))
            list.push_back(p);
}

void CQoremuDoc::ClearRegistry()
{
    m_RestingElements.clear();
    m_StepList.Clear();
    m_PostStepList.Clear();
    m_WorkerList.Clear();
    m_WorkerClients.clear();
    m_LegGrid.Drop();
    m_RectifyList.Clear();
    m_LoadWatcherList.Clear();
    m_DeletionListeners.Clear();
    m_ProcessList.Clear();
    m_ElementList.ClearSide();
    m_aObstacleSources.clear();
    m_AnchorList.Clear();
    m_ElementList.Clear();
    m_AuxElementList.clear();
    m_FullNamePrefixes.clear();
    m_UnheldLoads.clear();
    m_UnheldHolderOf.clear();
}

void CQoremuDoc::CloseDocument()
{
    m_bRunning = 0;
    m_bClosing = true;
    m_pDataLink->CloseAll();
    // Elements that only the history keeps alive go with it, while the model still stands.
    m_pUndoManager->Clear();
    RemoveAllCameras();
    for (CGLElement* p : m_ElementList.ToVector())
        p->OnDocumentClose();
    // Everything goes: no element may tell another, possibly deleted, one of its own deletion.
    // A holder that keeps its loads' places (a conveyor) hands them back first, while both
    // stand: the list's order is not the holders' (an undo puts an element back at its end), and
    // a holder going after its loads must not read them.
    for (CGLElement* p : m_ElementList.ToVector())
    {
        p->m_pAttachedTo = nullptr;
        p->SetParentLink(nullptr);
    }
    for (CGLElement* p : m_ElementList.ToVector())
    {
        RemoveFromQueue(p);
        DetachFromCategoryLists(p);
        m_ElementList.Remove(p);
        EraseAll(m_SelectionList, p);
        delete p;
    }
    ClearRegistry();
    m_CameraArray.clear();
    m_SelectionList.clear();
    m_ParkedSelection.clear();
    m_FixupList.clear();
    m_OrderList.clear();
    // Elements still queued were never in the model (or left it already).
    CElementList aQueue = m_RemovalQueue.ToVector();
    m_RemovalQueue.Clear();
    for (CGLElement* p : aQueue)
        delete p;
}

void CQoremuDoc::OnElementRenamed(CGLElement* pElement)
{
    // Found under its new name at once: keys left until the next start would find a renamed
    // element under a name it no longer has, and another element given that name would be missed.
    m_ElementList.Reindex(pElement);
}

void CQoremuDoc::OnElementNameChanged(const std::string& strOldName)
{
    for (CGLElement* p : m_ElementList.ToVector())
        if (auto* pMaps = dynamic_cast<CNameMapClient*>(p))
            if (IsKindOfClassName(p, "CGLIntelligentPoint") ||
                IsKindOfClassName(p, "CGLBatchDevice"))
                pMaps->RenameKeys(strOldName, p->GetName());
}

// ---- Look-up and names ----

CGLElement* CQoremuDoc::FindElement(const std::string& strName)
{
    return strName.empty() ? nullptr : m_ElementList.FindByName(strName);
}

CGLElement* CQoremuDoc::FindElementById(int nId)
{
    return m_ElementList.FindById(nId);
}

bool CQoremuDoc::IsNameOrIdUsed(int nId, const std::string& strName) const
{
    return m_ElementList.IsNameUsed(strName) || m_ElementList.IsIdUsed(nId);
}

bool CQoremuDoc::IsNameUsedByOther(const CGLElement* pElement) const
{
    return pElement != nullptr && m_ElementList.IsNameOrIdUsedByOther(pElement);
}

namespace
{
// The five digits of a number below 100,000, with leading zeros, by pairs: two divisions, where
// a digit at a time took five.
void WriteFiveDigits(unsigned n, char* pOut)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                     "25262728293031323334353637383940414243444546474849"
                                     "50515253545556575859606162636465666768697071727374"
                                     "75767778798081828384858687888990919293949596979899";
    const unsigned nLow = n % 10000;
    pOut[0] = static_cast<char>('0' + n / 10000);
    std::memcpy(pOut + 1, kPairs + 2 * (nLow / 100), 2);
    std::memcpy(pOut + 3, kPairs + 2 * (nLow % 100), 2);
}

// The digits of a number from 100,000 to 999,999,999 (six to nine, no leading zero) written at
// pOut; answers how many. In place, by pairs, as the five above: a run of an hour at five hundred
// lines names nearly two million loads past the five-digit range.
std::size_t WriteLongNumber(unsigned n, char* pOut)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                     "25262728293031323334353637383940414243444546474849"
                                     "50515253545556575859606162636465666768697071727374"
                                     "75767778798081828384858687888990919293949596979899";
    const std::size_t nCount = n < 1000000u ? 6 : n < 10000000u ? 7 : n < 100000000u ? 8 : 9;
    char* p = pOut + nCount;
    while (n >= 100)
    {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10)
        std::memcpy(p - 2, kPairs + 2 * n, 2);
    else
        p[-1] = static_cast<char>('0' + n);
    return nCount;
}

// The name of FormatElementName, written into a text that keeps its room: a source names every
// load it makes.
void WriteElementName(const std::string& strPrefix, int nId, std::string& strName)
{
    // The last five digits of the number plus 100,000: numbers that differ by a multiple of
    // 100,000 share their name, so the search for a free name passes over the one in use. A
    // number below zero may give fewer than five digits (or a sign): the name takes the text.
    const long long nShifted = static_cast<long long>(nId) + 100000;
    if (nShifted < 10000)
    {
        std::string strDigits = std::to_string(nShifted);
        if (strDigits.size() > 5)
            strDigits.erase(0, strDigits.size() - 5);
        strName = strPrefix + strDigits;
        return;
    }
    char aDigits[5];
    WriteFiveDigits(static_cast<unsigned>(nShifted % 100000), aDigits);
    strName.assign(strPrefix);
    strName.append(aDigits, sizeof aDigits);
}

// The name of a number past the five-digit range with all its digits, for a prefix whose every
// five-digit name is in use.
void WriteFullElementName(const std::string& strPrefix, int nId, std::string& strName)
{
    strName = strPrefix + std::to_string(nId);
}
} // namespace

void CQoremuDoc::ForgetFullPrefixOf(const std::string& strName)
{
    // A five-digit name given back frees its prefix's wrapped names again.
    const auto IsFiveDigitNameOf = [&strName](const std::string& strPrefix)
    {
        if (strName.size() != strPrefix.size() + 5 ||
            strName.compare(0, strPrefix.size(), strPrefix) != 0)
            return false;
        return std::all_of(strName.begin() + static_cast<std::ptrdiff_t>(strPrefix.size()),
                           strName.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    m_FullNamePrefixes.erase(
        std::remove_if(m_FullNamePrefixes.begin(), m_FullNamePrefixes.end(), IsFiveDigitNameOf),
        m_FullNamePrefixes.end());
}

std::string CQoremuDoc::FormatElementName(const std::string& strPrefix, int nId)
{
    std::string strName;
    WriteElementName(strPrefix, nId, strName);
    return strName;
}

// Flattened: every load made is named here, with the writing of its digits and the look-up of
// the name and id in place.
[[gnu::flatten]] int CQoremuDoc::NewElementName(const std::string& strPrefix, std::string& strName)
{
    // A source names every load it makes: the names of five digits are hashed from the
    // prefix's hash and the number, not read again. The prefix's own hash is kept for the prefix
    // asked last (a source asks with one prefix for every load): its text is compared, not
    // hashed again.
    // The prefix kept is followed by the room for a number of up to nine digits: a name is the
    // kept text with its digits written in place, copied in one piece.
    constexpr std::size_t KEPT_PREFIX = qtext::SHORT_TEXT;
    struct SPrefixSeen
    {
        char aText[KEPT_PREFIX + 9] = {};
        std::size_t nSize = SIZE_MAX; // none seen yet
        std::uint64_t nHash = 0;
        bool bNumbered = false;
    };
    thread_local SPrefixSeen s_prefix;
    const std::size_t nPrefix = strPrefix.size();
    // A prefix is a few bytes, where the library's compare is a call; one too long to keep is
    // never the one seen.
    const bool bSeen = nPrefix == s_prefix.nSize &&
                       qtext::SameShortBytes(strPrefix.data(), s_prefix.aText, nPrefix);
    if (!bSeen)
    {
        std::uint64_t nHash = 0;
        const bool bPrefixNumbered = CNamedElementList::PrefixHash(strPrefix, nHash);
        // A prefix too long to keep is hashed for every name.
        s_prefix.nSize = nPrefix <= KEPT_PREFIX ? nPrefix : SIZE_MAX;
        if (s_prefix.nSize == nPrefix)
            std::memcpy(s_prefix.aText, strPrefix.data(), nPrefix);
        s_prefix.nHash = nHash;
        s_prefix.bNumbered = bPrefixNumbered;
    }
    const std::uint64_t nPrefixHash = s_prefix.nHash;
    const bool bNumbered = s_prefix.bNumbered;
    const bool bKept = s_prefix.nSize == nPrefix;
    // A prefix whose every five-digit name has been found in use names its numbers past that
    // range with all their digits: the search would otherwise go round for ever.
    bool bFull = !m_FullNamePrefixes.empty() &&
                 std::find(m_FullNamePrefixes.begin(), m_FullNamePrefixes.end(), strPrefix) !=
                     m_FullNamePrefixes.end();
    const int nStart = m_nIdCounter;
    // Five-digit names found in use, one after the other, from the start of this search: a try
    // that fails on its number alone shows a five-digit name still free, which the search reaches
    // again with another number.
    int nTaken = 0;
    bool bAllTaken = !bFull;
    for (;;)
    {
        ++m_nIdCounter;
        const bool bAllDigits = bFull && m_nIdCounter > 99999;
        // The number the name shows: the last five digits of the counter, or all of them. The
        // index hashes a trailing number of up to nine digits from the text before it, so such a
        // name is hashed from the prefix's hash, its text not read again.
        const int nShown = m_nIdCounter < 0 ? -1
                           : bAllDigits     ? m_nIdCounter
                                            : m_nIdCounter % 100000;
        const bool bNineDigits = nShown >= 0 && nShown <= 999999999;
        if (bKept && nShown >= 0 && !bAllDigits)
        {
            WriteFiveDigits(static_cast<unsigned>(nShown), s_prefix.aText + nPrefix);
            strName.assign(s_prefix.aText, nPrefix + 5);
        }
        else if (bKept && bAllDigits && bNineDigits)
        {
            const std::size_t nDigits =
                WriteLongNumber(static_cast<unsigned>(nShown), s_prefix.aText + nPrefix);
            strName.assign(s_prefix.aText, nPrefix + nDigits);
        }
        else if (bAllDigits)
            WriteFullElementName(strPrefix, m_nIdCounter, strName);
        else
            WriteElementName(strPrefix, m_nIdCounter, strName);
        const bool bFree = bNumbered && bNineDigits
                               ? m_ElementList.IsNameAndIdFree(
                                     strName, m_nIdCounter,
                                     CNamedElementList::NumberedNameHash(nPrefixHash, nShown))
                               : m_ElementList.IsNameAndIdFree(strName, m_nIdCounter);
        if (bFree)
            return m_nIdCounter;
        if (!bAllTaken)
            continue;
        if (!m_ElementList.IsNameUsed(strName))
            bAllTaken = false;
        else if (++nTaken >= 100000)
        {
            // Every five-digit name went round once in use: the search starts again where it
            // began, past that range with all the digits.
            m_FullNamePrefixes.push_back(strPrefix);
            bFull = true;
            bAllTaken = false;
            m_nIdCounter = nStart;
        }
    }
}

std::string CQoremuDoc::NewElementName(const std::string& strPrefix, int* pNumber)
{
    std::string strName;
    const int n = NewElementName(strPrefix, strName);
    if (pNumber)
        *pNumber = n;
    return strName;
}

void CQoremuDoc::ReleaseElementName(int nId, const std::string& strName)
{
    if (nId == m_nIdCounter && !IsNameOrIdUsed(m_nIdCounter, strName))
        --m_nIdCounter;
}

// ---- Factories ----

CGLElement* CQoremuDoc::CreateLoadOfClass(const char* pszClass, const std::string& strPrefix)
{
    // A class once registered keeps its name: the class asked last is kept (the names are a
    // few bytes, compared, not hashed), and whether its objects are elements is asked once per
    // class.
    thread_local const CRuntimeClass* s_pLastClass = nullptr;
    const CRuntimeClass* pClass = s_pLastClass;
    // The makers pass the class's name as a literal, mostly the registry's own text: the same
    // text is not compared again.
    if (pClass == nullptr || (pClass->m_lpszClassName != pszClass &&
                              std::strcmp(pClass->m_lpszClassName, pszClass) != 0))
    {
        pClass = CRuntimeRegistry::Global().Find(pszClass);
        if (pClass == nullptr)
            return nullptr;
        s_pLastClass = pClass;
    }
    CObject* pObject = pClass->CreateObject();
    auto* pElement = pObject != nullptr ? CachedCast<CGLElement>(pObject) : nullptr;
    if (pElement == nullptr)
    {
        delete pObject;
        return nullptr;
    }
    // The name is written into the element's own text, which keeps its room.
    const int nId = NewElementName(strPrefix, pElement->m_strName);
    pElement->m_nId = nId;
    pElement->SetPosition(0.0f, 0.0f, 0.0f);
    return pElement;
}

CGLElement* CQoremuDoc::MakeBox()
{
    // Kept texts: a box is made for every load a message or a device asks for.
    static const std::string s_strPrefix = "BOX_", s_strBarCode = "barcode001";
    CGLElement* pBox = CreateLoadOfClass("CGLBox", s_strPrefix);
    if (pBox == nullptr)
        return nullptr;
    pBox->SetBarCode(s_strBarCode);
    pBox->SetSize(0.3f, 0.3f, 0.2f); // length, width, height
    pBox->SetColor1R(0.7f);
    pBox->SetColor1G(0.8f);
    pBox->SetPlacedDevice(0);
    pBox->SetDocument(this);
    return pBox;
}

CGLElement* CQoremuDoc::MakePallet(const char* pszBarCode)
{
    static const std::string s_strPrefix = "PALLET_";
    // Made as the pallet's run-time constructor makes it: without the type defaults that a
    // pallet placed by the user takes.
    CGLElement* pPallet = nullptr;
    {
        const CNoTypeDefaults noDefaults;
        pPallet = CreateLoadOfClass("CGLPallet", s_strPrefix);
    }
    if (pPallet == nullptr)
        return nullptr;
    pPallet->SetBarCode(pszBarCode);
    pPallet->SetPlacedDevice(0);
    pPallet->SetDocument(this);
    return pPallet;
}

// Flattened: the devices and messages that make boxes through the document make one for every load
// they ask for, and the making, naming and listing run here in one piece.
[[gnu::flatten]] CGLElement* CQoremuDoc::CreateBox()
{
    CGLElement* pBox = MakeBox();
    if (pBox == nullptr)
        return nullptr;
    AddElement(pBox, false);
    SetModifiedFlag(true);
    return pBox;
}

CGLElement* CQoremuDoc::CreatePallet()
{
    CGLElement* pPallet = MakePallet("barcode001");
    if (pPallet == nullptr)
        return nullptr;
    AddElement(pPallet, false);
    SetModifiedFlag(true);
    return pPallet;
}

CGLElement* CQoremuDoc::CreateOricon()
{
    CGLElement* p = CreateLoadOfClass("CGLOricon", "ORICON_BOX_");
    if (p == nullptr)
        return nullptr;
    p->SetPlacedDevice(0);
    p->SetDocument(this);
    p->SetColor1R(0.7f);
    p->SetColor1G(0.4f);
    p->SetColor1B(0.0f);
    AddNewElement(p);
    return p;
}

CGLElement* CQoremuDoc::CreateBoxOfCarton()
{
    CGLElement* p = CreateLoadOfClass("CGLBoxOfCarton", "BOX_OF_CARTON_");
    if (p == nullptr)
        return nullptr;
    // InitializeElement gives the base defaults back: the name and id just issued stay.
    const std::string strName = p->m_strName;
    const int nId = p->m_nId;
    p->InitializeElement();
    p->m_strName = strName;
    p->m_nId = nId;
    p->m_strBarCode.clear(); // made with empty texts: no bar code until its maker gives one
    p->SetColor1(0.7f, 0.8f, 0.1f);
    p->SetSize(0.2f, 0.2f, 0.2f);
    p->SetDocument(this);
    p->SetPlacedDevice(0);
    AddNewElement(p);
    return p;
}

CGLElement* CQoremuDoc::CreateLifterIOPoint()
{
    CGLElement* p = CreateLoadOfClass("CGLLifterIOPoint", "LIFTER_IO_POINT_");
    if (p == nullptr)
        return nullptr;
    p->SetDocument(this);
    p->SetPlacedDevice(0);
    AddElement(p, false);
    return p;
}

// ---- Selection ----

void CQoremuDoc::SelectElement(CGLElement* pElement)
{
    if (pElement == nullptr || Holds(m_SelectionList, pElement))
        return;
    pElement->SetSelected(1);
    m_SelectionList.push_back(pElement);
    if (pElement->IsAttached() && !IsGroupMembersMode())
        return;
    if (m_SelectionList.size() == 1)
        HighlightElementLinks(pElement, 1);
    else if (m_SelectionList.size() == 2)
        for (CGLElement* p : m_SelectionList)
            HighlightElementLinks(p, 0);
}

namespace
{
// The leader a group names (none for an element that is no group).
CGLElement* LeaderOfGroup(CGLElement* p)
{
    auto* pGroup = dynamic_cast<CGLGroup*>(p);
    return pGroup != nullptr ? pGroup->GetLeader() : nullptr;
}
} // namespace

CGLElement* CQoremuDoc::GetSelectedElement()
{
    if (m_SelectionList.empty())
        return nullptr;
    CGLElement* pFirst = m_SelectionList.front();
    if (!IsGroupMembersMode())
    {
        if (CGLElement* pLeader = LeaderOfGroup(pFirst); pLeader && pLeader != pFirst)
            return pLeader;
        if (pFirst->IsAttached())
            if (CGLElement* pLeader = LeaderOfGroup(pFirst->GetAttachedTo());
                pLeader && pLeader != pFirst)
                return pLeader;
    }
    for (CGLElement* p : m_SelectionList)
        if (!p->IsGroup() && p->IsPlacedDevice())
            return p;
    return pFirst;
}

void CQoremuDoc::ClearSelection()
{
    for (CGLElement* p : m_SelectionList)
    {
        p->SetSelected(0);
        HighlightElementLinks(p, 0);
    }
    m_SelectionList.clear();
}

int CQoremuDoc::CountSelectedElements() const
{
    if (IsGroupMembersMode())
        return GetSelectionCount();
    // A group stands for its leader: it and its members count only as that leader, so a
    // group selected without a leader counts as nothing.
    int n = 0;
    for (CGLElement* p : m_SelectionList)
    {
        if (p->IsGroup())
            n += LeaderOfGroup(p) == p ? 1 : 0;
        else if (p->IsAttached() && p->GetAttachedTo() != nullptr && p->GetAttachedTo()->IsGroup())
            n += LeaderOfGroup(p->GetAttachedTo()) == p ? 1 : 0;
        else
            ++n; // also one that a model file marks attached to no group: it is in none
    }
    return n;
}

void CQoremuDoc::SelectAllElements()
{
    for (CGLElement* p : m_ElementList.ToVector())
    {
        SelectElement(p);
        if (p->IsAttached())
            p->SelectWithGroup(1, nullptr); // its group is selected, no leader named
    }
    if (!IsRunning() || m_bAnimation == 0)
        RedrawAllViews();
}

void CQoremuDoc::ReplaceByCopy(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    CGLElement* pCopy = pElement->Create();
    if (pCopy == nullptr)
        return;
    pElement->Copy(pCopy);
    pCopy->MoveBy(0.0f, 0.0f, 0.0f);
    AddElement(pCopy, false);
    SelectElement(pCopy);
    pElement->SetSelected(0);
    EraseAll(m_SelectionList, pElement);
    SetModifiedFlag(true);
}

void CQoremuDoc::SetCapacityRecord(int nIndex, const SCapacityRecord& record)
{
    // The dialog's table has a row per crane: a sane cap keeps a wild index from eating memory.
    constexpr int kMaxCapacityRows = 4096;
    if (nIndex < 0 || nIndex >= kMaxCapacityRows)
        return;
    const auto n = static_cast<std::size_t>(nIndex);
    if (n >= m_CapacityRecords.size())
        m_CapacityRecords.resize(n + 1);
    m_CapacityRecords[n] = record;
}

bool CQoremuDoc::GetCapacityRecord(int nIndex, SCapacityRecord& record) const
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_CapacityRecords.size())
        return false;
    record = m_CapacityRecords[static_cast<std::size_t>(nIndex)];
    return true;
}

void CQoremuDoc::SetCapacityTexts(const std::string& strText1, const std::string& strText2,
                                  int nValue1, int nValue2)
{
    m_CapacityTexts = {strText1, strText2, nValue1, nValue2};
}

void CQoremuDoc::GetCapacityTexts(std::string& strText1, std::string& strText2, int& nValue1,
                                  int& nValue2) const
{
    strText1 = m_CapacityTexts.m_strText1;
    strText2 = m_CapacityTexts.m_strText2;
    nValue1 = m_CapacityTexts.m_nValue1;
    nValue2 = m_CapacityTexts.m_nValue2;
}

void CQoremuDoc::ParkSelection()
{
    // The links of a parked element stay lit until the parked selection is cleared.
    for (CGLElement* p : m_SelectionList)
    {
        p->SetSelected(0);
        p->SetHighlight(5);
        // Once in the list: a source parked twice would be linked to each target twice.
        if (!Holds(m_ParkedSelection, p))
            m_ParkedSelection.push_back(p);
    }
    m_SelectionList.clear();
}

void CQoremuDoc::RestoreParkedSelection()
{
    // Selected again, not left lit as parked: no later clearing of the selection would reset
    // the parked highlight of an element that is no longer parked.
    CElementList parked;
    parked.swap(m_ParkedSelection);
    for (CGLElement* p : parked)
    {
        p->SetHighlight(0);
        SelectElement(p);
    }
}

void CQoremuDoc::ClearParkedSelection()
{
    for (CGLElement* p : m_ParkedSelection)
    {
        p->SetHighlight(0);
        HighlightElementLinks(p, 0);
    }
    m_ParkedSelection.clear();
}

// ---- Trace: the texts are built and dropped; no log file is written ----

bool CQoremuDoc::s_bTraceTexts = false;

void CQoremuDoc::TraceEvent(int nLevel, int nKind, const CGLElement* pElement,
                            const std::string& strText)
{
    if (!s_bTraceTexts)
        return; // nothing writes the trace: not even the element's name is copied
    WriteTrace(nLevel, nKind, pElement ? pElement->GetName() : std::string(), strText, m_dSubStep);
}

void CQoremuDoc::TraceText(int nSeverity, int nKind, const std::string& strCategory,
                           const std::string& strText)
{
    WriteTrace(nSeverity, nKind, strCategory, strText, m_dSubStep);
}
