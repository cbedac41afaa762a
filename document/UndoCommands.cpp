// The undo commands: one change of one element each, gathered into steps.
#include "document/UndoCommands.h"

#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementUndoState.h"
#include "elements/GLGroup.h"
#include "elements/SharedFunctions.h"
#include "kernel/LogText.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// Records single changes of elements and plays them back in steps. A plain command such as a move,
// rename or resize keeps the earlier values and swaps them with the present ones when undone, so
// the same record serves again in the other direction; commands with a state record save and
// restore the element's own undo state. CUndoElements gathers commands into one step: it checks
// them, runs their hooks, then asks the elements to undo from the last command back or redo from
// the first on. Elements list the commands that name them, so a command leaves those lists before
// it is deleted. Dropping a step may also destroy elements that are no longer in the model.
IMPLEMENT_DYNAMIC(CUndoCommand, CObject)
IMPLEMENT_DYNAMIC(CUndoElements, CUndoCommand)
IMPLEMENT_DYNAMIC(CUndoElementMove, CUndoCommand)
IMPLEMENT_DYNAMIC(CUndoStateCommand, CUndoCommand)
IMPLEMENT_DYNAMIC(CUndoElementCreate, CUndoStateCommand)
IMPLEMENT_DYNAMIC(CUndoElementDelete, CUndoStateCommand)
IMPLEMENT_DYNAMIC(CUndoElementProperty, CUndoCommand)
IMPLEMENT_DYNAMIC(CUndoElementConnect, CUndoStateCommand)
IMPLEMENT_DYNAMIC(CUndoElementDisconnect, CUndoElementConnect)
IMPLEMENT_DYNAMIC(CUndoElementGroup, CUndoCommand)
IMPLEMENT_DYNAMIC(CUndoElementUngroup, CUndoElementGroup)
IMPLEMENT_DYNAMIC(CUndoElementSizeProperty, CUndoCommand)
IMPLEMENT_DYNAMIC(CUndoElementStatusProperty, CUndoCommand)

namespace
{
// Fills six floats in the order X, Z, Y, for the position and then the rotation.
// CUndoElementMove::Undo writes them back by index, so both must keep this order.
void ReadPlace(CGLElement& e, float* a)
{
    a[0] = e.GetPositionX();
    a[1] = e.GetPositionZ();
    a[2] = e.GetPositionY();
    a[3] = e.GetRotationX();
    a[4] = e.GetRotationZ();
    a[5] = e.GetRotationY();
}

bool IsLoad(const CGLElement* p)
{
    // Goes by class name; whatever is neither of these two counts as a device in this code.
    return IsKindOfClassName(p, "CBASEWork") || IsKindOfClassName(p, "CTobrelPallet");
}

// An element without a parent is its own top ancestor, and null gives null.
CGLElement* TopAncestor(CGLElement* p)
{
    // The guard ends the climb after 100000 steps, should the parent chain ever form a ring.
    for (int nGuard = 0; p && p->GetParentDevice() && nGuard < 100000; ++nGuard)
        p = p->GetParentDevice();
    return p;
}
} // namespace

// ---- CUndoCommand ----

CQoremuDoc* CUndoCommand::Document() const
{
    return DocumentOf(m_pElement);
}

void CUndoCommand::Unselect() const
{
    m_pElement->SetSelected(0);
    m_pElement->SetHighlight(0);
}

// ---- CUndoElements ----

CUndoElements::~CUndoElements()
{
    // Two passes: the commands go first and only collect the elements to drop, because releasing a
    // command still calls its element. The elements are destroyed once no command of this step is
    // left.
    CElementList doomed;
    ReleaseCommands(doomed);
    DestroyDropped(doomed);
}

void CUndoElements::ReleaseCommands(CElementList& doomed)
{
    // Out of the list first: the history's removal of a doomed element's commands below also
    // reaches this step when it is the pending one, and would delete them under this loop.
    std::vector<CUndoCommand*> commands;
    commands.swap(m_Commands);
    for (CUndoCommand* p : commands)
    {
        if (CGLElement* e = p->GetElement())
        {
            // Taken off the element's lists before HasUndoRecords is asked below; otherwise this
            // very command would count as a record that still names the element.
            e->RemoveUndoCommand(p);
            e->RemoveRedoCommand(p);
            CQoremuDoc* pDoc = DocumentOf(e);
            CUndoManager* pHistory = pDoc ? pDoc->GetUndoManager() : nullptr;
            // An element with no document counts as out of the model too.
            const bool bOutOfModel = !(pDoc && pDoc->IsInElementList(e));
            // An element that only this command kept alive goes with it; so does one taken out
            // of the model while records named it, with the last of them.
            if (bOutOfModel && (p->OwnsElement() ||
                                (pHistory && pHistory->IsKeptRemoved(e) && !e->HasUndoRecords())))
            {
                // Commands of other steps that name this element go as well, since they would
                // point to a deleted element afterwards.
                if (pDoc && pDoc->GetUndoManager())
                    pDoc->GetUndoManager()->RemoveElementCommands(e);
                doomed.push_back(e); // DestroyDropped takes each once
            }
        }
        // Deleted last, because OwnsElement is still asked of it above.
        delete p;
    }
}

void CUndoElements::DestroyDropped(CElementList& doomed)
{
    if (doomed.empty())
        return;
    // Each once, in the order they were dropped.
    std::unordered_set<const CGLElement*> setDoomed;
    // The insert fails for an element already seen, which marks the repeat for removal: A, B, A
    // becomes A, B. The set is captured by reference, so copies of the predicate share it.
    doomed.erase(std::remove_if(doomed.begin(), doomed.end(),
                                [&setDoomed](CGLElement* p)
                                { return !setDoomed.insert(p).second; }),
                 doomed.end());
    // True for an element that survives this call. It reads the finished set, so it is of use only
    // after the repeats are gone and all doomed elements are in it.
    const auto isKept = [&setDoomed](const CGLElement* p) { return setDoomed.count(p) == 0; };
    for (CGLElement* e : doomed)
    {
        // The holder it hangs on lets it go while both are still whole.
        if (CGLElement* pHolder = e->GetAttachedTo())
        {
            pHolder->OnElementDeleted(e);
            e->m_pAttachedTo = nullptr;
        }
    }
    // Pointers among the doomed, in the element's own lists and in a device's lists of its own.
    // A device (or an element that keeps loads it does not hold) may keep one to any of them and
    // hears of each; a load keeps pointers to the loads it holds or hangs in and to devices, and
    // hears of those only, so that many loads dropped together do not each hear of all the others.
    CElementList devices;
    std::unordered_set<const CGLElement*> setDevices;
    std::unordered_map<const CGLElement*, CElementList> heldBy;
    // (One listed and hanging in its holder is noted twice: hearing twice of a deletion is
    // harmless, a search of the list for each would not be with a pallet of many cartons.)
    const auto noteHeld = [&heldBy](const CGLElement* pHolder, CGLElement* pHeld)
    { heldBy[pHolder].push_back(pHeld); };
    for (CGLElement* e : doomed)
    {
        // A load that keeps loads it does not hold is treated like a device here, as its pointers
        // cannot be found through the lists searched below.
        if (!IsLoad(e) || e->m_bKeepsLoadsItDoesNotHold)
        {
            devices.push_back(e);
            setDevices.insert(e);
            continue;
        }
        // A load and the doomed load it hangs in hear of each other.
        if (CGLElement* pParent = e->GetParentDevice(); pParent != nullptr && !isKept(pParent))
        {
            // Noted both ways, so that holder and held each hear of the other whichever is handled
            // first.
            noteHeld(pParent, e);
            noteHeld(e, pParent);
        }
        const auto noteOwn = [&](CGLElement* p)
        {
            // Null, the load itself and elements that survive need no notice.
            if (p != nullptr && p != e && !isKept(p))
                noteHeld(e, p);
        };
        for (const CElementList* pList : {&e->m_WorkList, &e->m_WorkList2, &e->m_ChildList})
            for (CGLElement* p : *pList)
                noteOwn(p);
        noteOwn(e->m_pHeldObject1);
        noteOwn(e->m_pHeldObject2);
        if (e->m_pSlotArray != nullptr)
            for (CGLElement* p : *e->m_pSlotArray)
                noteOwn(p);
    }
    // All notices are given while every doomed element still exists; the deletions come in a loop
    // of their own below. With 2 devices and 100 loads, a device hears of 101 others, a load of
    // the 2 devices and of what was noted for it.
    for (CGLElement* e : doomed)
    {
        if (setDevices.count(e) != 0)
        {
            for (CGLElement* pGone : doomed)
                if (pGone != e)
                    e->OnElementDeleted(pGone);
        }
        else
        {
            if (const auto it = heldBy.find(e); it != heldBy.end())
                for (CGLElement* pGone : it->second)
                    e->OnElementDeleted(pGone);
            for (CGLElement* pGone : devices)
                e->OnElementDeleted(pGone);
        }
        PurgeElementLinks(*e, isKept);
    }
    // The model's elements hear of them as of deleted ones (their removal unlinked what the
    // document knows of; a device's own pointers to one may still name it).
    CQoremuDoc* pDoc = DocumentOf(doomed.front());
    // Filled before the deletion, while the gone devices can still be examined, and handed to
    // ForgetGoneHolders after it. The document is likewise looked up before its elements go.
    std::vector<CQoremuDoc::SHolderNamer> namers;
    if (pDoc != nullptr)
    {
        std::vector<const CGLElement*> goneDevices;
        for (CGLElement* pGone : doomed)
        {
            pDoc->TellElementsOfDeletion(pGone);
            // Only the class counts here, so a load that was put among the devices above for its
            // extra pointers is not listed.
            if (!IsLoad(pGone))
                goneDevices.push_back(pGone);
        }
        if (!goneDevices.empty())
            pDoc->NoteHolderNamers(std::move(goneDevices), namers);
    }
    // Swapped out first, so that the caller's list is empty on return and holds no pointers to
    // deleted elements.
    CElementList aDelete;
    aDelete.swap(doomed);
    for (CGLElement* e : aDelete)
        delete e;
    if (pDoc != nullptr)
        pDoc->ForgetGoneHolders(namers);
}

// Deletes commands but never their elements, unlike ReleaseCommands. The callers take the commands
// out of m_Commands first, so the step keeps no dangling pointer.
void CUndoElements::DeleteCommands(const std::vector<CUndoCommand*>& commands)
{
    for (CUndoCommand* p : commands)
    {
        if (CGLElement* e = p->GetElement())
        {
            e->RemoveUndoCommand(p);
            e->RemoveRedoCommand(p);
        }
        delete p;
    }
}

void CUndoElements::SetEnabled(int bEnabled)
{
    // The step's own flag and those of its commands are set together.
    CUndoCommand::SetEnabled(bEnabled);
    for (CUndoCommand* p : m_Commands)
        p->SetEnabled(bEnabled);
}

void CUndoElements::OnDropRedo()
{
    // Last command first, the order in which Undo walks the step.
    for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
        (*it)->DroppedFromRedo(1);
}

void CUndoElements::OnDropUndo()
{
    for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
        (*it)->DroppedFromUndo(1);
}

// Hands the last command over to the caller, who owns it from then on. It is not deleted here, and
// its element still lists it. An empty step gives null.
CUndoCommand* CUndoElements::RemoveLast()
{
    if (m_Commands.empty())
        return nullptr;
    CUndoCommand* p = m_Commands.back();
    m_Commands.pop_back();
    return p;
}

// Both element and kind must match; with several matches the earliest in the step is returned.
CUndoCommand* CUndoElements::FindCommand(CGLElement* pElement, int nKind)
{
    for (CUndoCommand* p : m_Commands)
        if (p->GetElement() == pElement && p->GetKind() == nKind)
            return p;
    return nullptr;
}

bool CUndoElements::ContainsCommand(CGLElement* pElement, int nKind)
{
    return FindCommand(pElement, nKind) != nullptr;
}

// Drops moves and size changes that ended where they began, such as an element dragged away and
// put back at exactly the same values. Other kinds stay, and the step may end up empty.
void CUndoElements::DropUnchanged()
{
    std::vector<CUndoCommand*> unchanged;
    // The predicate only collects; the commands are deleted after the erase, when the list no
    // longer names them.
    std::erase_if(m_Commands,
                  [&unchanged](CUndoCommand* p)
                  {
                      bool bSame = false;
                      if (auto* pMove = dynamic_cast<CUndoElementMove*>(p))
                          bSame = !pMove->HasChanged();
                      else if (auto* pSize = dynamic_cast<CUndoElementSizeProperty*>(p))
                          bSame = !pSize->HasChanged();
                      if (bSame)
                          unchanged.push_back(p);
                      return bSame;
                  });
    DeleteCommands(unchanged);
}

// Returns 0 and leaves the command alone when it is not in this step. After a return of 1 the
// command is deleted and the caller's pointer must not be used.
int CUndoElements::RemoveCommand(CUndoCommand* pCommand)
{
    auto it = std::find(m_Commands.begin(), m_Commands.end(), pCommand);
    if (it == m_Commands.end())
        return 0;
    m_Commands.erase(it);
    DeleteCommands({pCommand});
    return 1;
}

void CUndoElements::RemoveElementCommands(CGLElement* pElement)
{
    std::vector<CUndoCommand*> taken;
    std::erase_if(m_Commands,
                  [&taken, pElement](CUndoCommand* p)
                  {
                      if (p->GetElement() != pElement)
                          return false;
                      taken.push_back(p);
                      return true;
                  });
    if (taken.empty())
        return;
    // The element is given the whole batch at once and must drop the pointers before the commands
    // are deleted.
    pElement->RemoveUndoCommands(taken);
    pElement->RemoveRedoCommands(taken);
    for (CUndoCommand* p : taken)
        delete p;
}

// Removes the commands of loads that sit on the given element, either directly or somewhere below
// it when it is the top ancestor. For a load on C, C in B and B in A, both C and A match, but B
// does not.
void CUndoElements::RemoveLoadCommandsOf(CGLElement* pElement, CElementList* pTaken)
{
    CElementList loads;
    for (CUndoCommand* p : m_Commands)
    {
        CGLElement* pLoad = p->GetElement();
        if (pLoad == nullptr || !IsLoad(pLoad))
            continue;
        // A load that has no parent now, for instance because it was taken off, is judged by the
        // parent saved in the command's state.
        CGLElement* pHolder = pLoad->GetParentDevice();
        if (pHolder == nullptr)
            pHolder = p->GetSavedParent();
        if (pHolder && (pHolder == pElement || TopAncestor(pHolder) == pElement) &&
            std::find(loads.begin(), loads.end(), pLoad) == loads.end())
            loads.push_back(pLoad);
    }
    // Done after the search, because RemoveElementCommands changes the list that the loop above
    // walks.
    for (CGLElement* pLoad : loads)
        RemoveElementCommands(pLoad);
    // Appended to what the caller's list already holds; null means the caller does not want them.
    if (pTaken != nullptr)
        pTaken->insert(pTaken->end(), loads.begin(), loads.end());
}

// Tells whether a command may run without giving two elements the same name. Without a document
// there are no other names to meet, so it may.
bool CUndoElements::Check(CUndoCommand* p, bool bRedo)
{
    CQoremuDoc* pDoc = DocumentOf(p->GetElement());
    if (pDoc == nullptr)
        return true;
    // A rename swaps names in both directions, so the saved name is tested for undo and redo
    // alike.
    if (auto* pProperty = dynamic_cast<CUndoElementProperty*>(p))
        return !pProperty->SavedNameCollides();
    // Only commands that bring an element back into the model need the test: undoing a delete and
    // redoing a create. A delete that saved state only never took its element out.
    if (!bRedo)
    {
        if (auto* pDelete = dynamic_cast<CUndoElementDelete*>(p))
            return pDelete->IsStateOnly() || !pDoc->IsNameUsedByOther(p->GetElement());
    }
    else if (p->GetKind() == UNDO_CREATE)
        return !pDoc->IsNameUsedByOther(p->GetElement());
    return true;
}

void CUndoElements::Trace(CUndoCommand* p, int nLevel, bool bRedo, int bDone)
{
    CGLElement* e = p->GetElement();
    // Nobody listening means the text is not even built.
    if (e == nullptr || DocumentOf(e) == nullptr || !DocumentOf(e)->IsTraceListening())
        return;
    DocumentOf(e)->TraceText(nLevel, 12, "DOCUMENT_CLASS",
                             bRedo ? LogTextRedoElement(e->GetName(), p->GetName(), bDone)
                                   : LogTextUndoElement(e->GetName(), p->GetName(), bDone));
}

// The checks run before the relation-swapping hooks: a step that fails leaves every partner's
// relations as they were.
int CUndoElements::Undo()
{
    for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
        if (!Check(*it, false))
        {
            Trace(*it, 3, false, 0);
            return 0;
        }
    // All hooks run before the first element is undone, so the states are saved or restored while
    // the step's elements are still as the user left them in the model.
    for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
        (*it)->BeforeUndo();
    int nResult = 0;
    for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
    {
        // The command is reached through its element, which undoes its own latest record. The walk
        // from the back keeps the step in line with the elements' own order.
        CGLElement* e = (*it)->GetElement();
        const int n = e ? e->UndoLast() : 0;
        Trace(*it, 0, false, n);
        // One success is enough for the step to count as done; a command that returns 0 does not
        // stop the rest. An empty step returns 0.
        if (n)
            nResult = 1;
    }
    return nResult;
}

int CUndoElements::Redo()
{
    // Forward, so that an element created in this step is back before later commands change it.
    for (CUndoCommand* p : m_Commands)
        if (!Check(p, true))
        {
            Trace(p, 3, true, 0);
            return 0;
        }
    for (CUndoCommand* p : m_Commands)
        p->BeforeRedo();
    int nResult = 0;
    for (CUndoCommand* p : m_Commands)
    {
        CGLElement* e = p->GetElement();
        const int n = e ? e->RedoLast() : 0;
        Trace(p, 0, true, n);
        if (n)
            nResult = 1;
    }
    return nResult;
}

// ---- Move ----

CUndoElementMove::CUndoElementMove(CGLElement* pElement) : CUndoCommand(pElement)
{
    ReadPlace(*pElement, m_aValues);
}

int CUndoElementMove::Undo()
{
    float aNow[6];
    // The present place is read whole before anything is set, then becomes the record. With X
    // saved as 2 and now 5, the element goes to 2 and the record holds 5, so a second run leads
    // back to 5.
    ReadPlace(*m_pElement, aNow);
    m_pElement->SetPositionX(m_aValues[0]);
    m_pElement->SetPositionZ(m_aValues[1]);
    m_pElement->SetPositionY(m_aValues[2]);
    m_pElement->SetRotationX(m_aValues[3]);
    m_pElement->SetRotationZ(m_aValues[4]);
    m_pElement->SetRotationY(m_aValues[5]);
    std::copy(aNow, aNow + 6, m_aValues);
    m_pElement->SetChanged(true);
    Unselect();
    return 1;
}

bool CUndoElementMove::HasChanged()
{
    // Compared exactly, with no tolerance: the smallest difference in one of the six values keeps
    // the command.
    float aNow[6];
    ReadPlace(*m_pElement, aNow);
    return !std::equal(aNow, aNow + 6, m_aValues);
}

// ---- Commands with an undo state record ----

CUndoStateCommand::CUndoStateCommand(CGLElement* pElement)
    : CUndoCommand(pElement), m_pState(pElement->CreateUndoState())
{
    // The element makes the record itself, so the record's type fits its class, and fills it at
    // once with the state at the time of the command. The command owns it and deletes it in the
    // destructor.
    pElement->SaveUndoState(*m_pState);
}

CUndoStateCommand::~CUndoStateCommand()
{
    delete m_pState;
}

CGLElement* CUndoStateCommand::GetSavedParent()
{
    // Lets RemoveLoadCommandsOf find the holder of a load that hangs on nothing at present.
    return m_pState->m_pParentDevice;
}

int CUndoElementCreate::Undo()
{
    // Cleared only after BeforeUndo has saved the state; BeforeRedo sets the lock again from the
    // record.
    m_pElement->SetLock(0);
    if (CQoremuDoc* pDoc = Document())
        pDoc->RemoveElement(m_pElement, 0);
    return 1;
}

int CUndoElementCreate::Redo()
{
    Unselect();
    CQoremuDoc* pDoc = Document();
    // Check asked this before the step began; it is asked again here because earlier commands of
    // the same step have run since.
    if (pDoc && pDoc->IsNameUsedByOther(m_pElement))
        return 0;
    if (pDoc)
    {
        pDoc->RegisterElement(m_pElement, false);
        pDoc->NotifyWorkersElementReturned(m_pElement);
    }
    return 1;
}

void CUndoElementCreate::BeforeUndo()
{
    // Saved anew, since the element may have changed after it was created; redo must bring back
    // the state it had just before the undo.
    m_pElement->SaveUndoState(*m_pState);
}

void CUndoElementCreate::BeforeRedo()
{
    m_pElement->SetLock(m_pState->m_bLock);
    m_pElement->RestoreUndoState(*m_pState);
}

int CUndoElementDelete::Undo()
{
    // The element never left the model, and BeforeUndo has already restored its state, so nothing
    // remains to do.
    if (m_bStateOnly)
        return 1;
    CQoremuDoc* pDoc = Document();
    if (pDoc && pDoc->IsNameUsedByOther(m_pElement))
        return 0;
    if (pDoc)
    {
        pDoc->RegisterElement(m_pElement, false);
        pDoc->NotifyWorkersElementReturned(m_pElement);
    }
    Unselect();
    return 1;
}

int CUndoElementDelete::Redo()
{
    if (!m_bStateOnly)
        if (CQoremuDoc* pDoc = Document())
            pDoc->RemoveElement(m_pElement, 0);
    return 1;
}

// The mirror of a create: the state is restored before the undo brings the element back and saved
// afresh before the redo removes it.
void CUndoElementDelete::BeforeUndo()
{
    m_pElement->RestoreUndoState(*m_pState);
}

void CUndoElementDelete::BeforeRedo()
{
    m_pElement->SaveUndoState(*m_pState);
}

bool CUndoElementDelete::CollectReferences(CElementList& list) const
{
    return m_pState->CollectReferences(list);
}

int CUndoElementConnect::Undo()
{
    // Restores in the undo itself and not in a hook, as the element stays in the model throughout.
    m_pElement->RestoreUndoState(*m_pState);
    Unselect();
    return 1;
}

// ---- Property ----

CUndoElementProperty::CUndoElementProperty(CGLElement* pElement)
    : CUndoCommand(pElement), m_strName(pElement->GetName()),
      m_strPreviousName(pElement->GetPreviousName()), m_nLock(pElement->GetLock())
{
}

int CUndoElementProperty::Undo()
{
    const std::string strName = m_pElement->GetName();
    const std::string strPrevious = m_pElement->GetPreviousName();
    // The previous name is set after the rename, so that the saved one stands whatever Rename
    // leaves there.
    m_pElement->Rename(m_strName, 0);
    m_pElement->SetPreviousName(m_strPreviousName);
    // The document is told the name the element had until now, and only when the name really
    // differs; a pure lock change sends no notice.
    if (strName != m_strName)
        if (CQoremuDoc* pDoc = Document())
            pDoc->OnElementNameChanged(strName);
    m_strName = strName;
    m_strPreviousName = strPrevious;
    const int nLock = m_pElement->GetLock();
    m_pElement->SetLock(m_nLock);
    m_nLock = nLock;
    Unselect();
    return 1;
}

// Describes the command by what differs between element and record. A new name and a lock now set
// give "RENAME,LOCK"; after the undo has swapped the values, the same command reads
// "RENAME,UNLOCK". With no difference the text is empty.
std::string CUndoElementProperty::GetName()
{
    std::string strText;
    if (m_pElement->GetName() != m_strName)
        strText = "RENAME";
    const int nLock = m_pElement->GetLock();
    if (nLock != m_nLock)
    {
        if (!strText.empty())
            strText += ",";
        // The word names the lock the element has now: a command that locked reads "LOCK" on
        // the undo side and "UNLOCK" on the redo side.
        strText += nLock != 0 ? "LOCK" : "UNLOCK";
    }
    return strText;
}

bool CUndoElementProperty::SavedNameCollides()
{
    CQoremuDoc* pDoc = Document();
    if (pDoc == nullptr)
        return false;
    const std::string strNow = m_pElement->m_strName;
    // The saved name is put straight into the field just for the question, without Rename and
    // without telling the document, and must be put back before returning.
    m_pElement->m_strName = m_strName;
    const bool bUsed = pDoc->IsNameUsedByOther(m_pElement);
    m_pElement->m_strName = strNow;
    return bUsed;
}

// ---- Group and ungroup ----

int CUndoElementGroup::TakeApart()
{
    auto* pGroup = dynamic_cast<CGLGroup*>(m_pElement);
    if (pGroup == nullptr)
        return 0;
    // Read before the group is dissolved and removed, and kept for PutTogether.
    m_pParent = pGroup->GetParentDevice();
    pGroup->Dissolve();
    if (CQoremuDoc* pDoc = Document())
        pDoc->RemoveElement(pGroup, 0);
    return 1;
}

int CUndoElementGroup::PutTogether()
{
    auto* pGroup = dynamic_cast<CGLGroup*>(m_pElement);
    if (pGroup == nullptr)
        return 0;
    // Uses the parent noted by TakeApart; the group takes its members back before it is registered
    // with the model again.
    pGroup->SetParentDevice(m_pParent);
    pGroup->Regroup(nullptr);
    CQoremuDoc* pDoc = Document();
    if (pDoc && pDoc->IsNameUsedByOther(pGroup))
        return 0;
    if (pDoc)
        pDoc->RegisterElement(pGroup, false);
    return 1;
}

// ---- Size and status ----

CUndoElementSizeProperty::CUndoElementSizeProperty(CGLElement* pElement) : CUndoCommand(pElement)
{
    // Shape values are numbered from 1 and the array from 0, so value 18 is in m_aValues[17]. A
    // first argument of 0 reads, 1 sets.
    for (int n = 1; n <= 18; ++n)
        m_aValues[n - 1] = GetSetShapeValue(0, n, 0.0f, pElement);
}

int CUndoElementSizeProperty::Undo()
{
    // Every present value is read before any is set: setting one may move others (a length
    // puts the branch of a decision point in the middle), and the record must redo what was.
    float aNow[18];
    for (int n = 1; n <= 18; ++n)
        aNow[n - 1] = GetSetShapeValue(0, n, 0.0f, m_pElement);
    // In rising order, so a value moved by setting a lower number gets its own saved value when
    // its turn comes.
    for (int n = 1; n <= 18; ++n)
    {
        GetSetShapeValue(1, n, m_aValues[n - 1], m_pElement);
        m_aValues[n - 1] = aNow[n - 1];
    }
    Unselect();
    return 1;
}

bool CUndoElementSizeProperty::HasChanged()
{
    for (int n = 1; n <= 18; ++n)
        if (GetSetShapeValue(0, n, 0.0f, m_pElement) != m_aValues[n - 1])
            return true;
    return false;
}

CUndoElementStatusProperty::CUndoElementStatusProperty(CGLElement* pElement)
    : CUndoCommand(pElement)
{
    // An element without a section status leaves m_nStatus untouched; Undo then only unselects it
    // and still returns 1.
    if (auto* pStatus = dynamic_cast<CSectionStatusClient*>(pElement))
        m_nStatus = pStatus->GetSectionStatus();
}

int CUndoElementStatusProperty::Undo()
{
    if (auto* pStatus = dynamic_cast<CSectionStatusClient*>(m_pElement))
    {
        // Swapped like the other plain records, so the next run brings the present status back.
        const int nNow = pStatus->GetSectionStatus();
        pStatus->SetSectionStatus(m_nStatus);
        m_nStatus = nNow;
    }
    Unselect();
    return 1;
}
