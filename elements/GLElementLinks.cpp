// Links of the element base: flow links to the next and previous devices, neighbour maps,
// targets and sources, named connections and link pairs.
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"

#include <algorithm>
#include <iterator>

#include "platform/Safeguards.h"

// Keeps the relations between elements: single-pointer flow links, name-to-element neighbour maps,
// target and source lists, and named connection records. The plain setters, adders and removers
// change this element alone, so the partner needs a call of its own; AttachAsNextDevice and
// AddLinkPair write both ends in one call. The Detach methods take this element out of its
// partners' containers and leave its own as they are. Adding a new connection record calls
// NoteConnectionChange and asks the document to report deletions to the element. Questions about
// whether a connection is possible get fixed base answers.
int CGLElement::IsInputOf(CGLElement* /*pElement*/)
{
    return 0;
}

// The base refuses no partner: the argument is not looked at, so even null gets 1, here and in
// CanConnectFrom.
int CGLElement::CanConnectTo(CGLElement* /*pTarget*/)
{
    return 1;
}

int CGLElement::CanConnectFrom(CGLElement* /*pSource*/)
{
    return 1;
}

int CGLElement::RemoveInletLink(CGLElement* /*pElement*/)
{
    return 0;
}

int CGLElement::RemoveInletLink2(CGLElement* /*pElement*/)
{
    return 0;
}

int CGLElement::IsConnectable(int /*nMode*/)
{
    return 1;
}

int CGLElement::IsConnectable2(int /*nMode*/)
{
    return 1;
}

void CGLElement::CollectControlledElements(CElementList& /*out*/)
{
}

// Either pointer may be null. A counter that is passed is set to 0 although the answer is false,
// so a caller that ignores the result still reads a defined number.
bool CGLElement::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return false;
}

bool CGLElement::GetConnectionCounts2(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return false;
}

CGLElement* CGLElement::GetControlConnectText(const std::string& /*strName*/)
{
    return nullptr;
}

int CGLElement::AttachOutputSection(CGLElement* /*pSection*/)
{
    return 0;
}

int CGLElement::AttachInputSection(CGLElement* /*pSection*/)
{
    return 0;
}

int CGLElement::AttachIOSection(CGLElement* /*pSection*/)
{
    return 0;
}

void CGLElement::SetLinkWord(int nValue)
{
    m_nLinkWord = nValue;
}

void CGLElement::SetNextDevice(CGLElement* pValue)
{
    m_pNextDevice = pValue;
}

// Sets one end only and does not tell the device that was linked before; ReleasePreviousDevice is
// the call that does.
void CGLElement::SetPreviousDevice(CGLElement* pValue)
{
    m_pPreviousDevice = pValue;
}

void CGLElement::SetPreviousDevice2(CGLElement* pValue)
{
    m_pPreviousDevice2 = pValue;
}

void CGLElement::SetPreviousDevice3(CGLElement* pValue)
{
    m_pPreviousDevice3 = pValue;
}

void CGLElement::SetPreviousDevice4(CGLElement* pValue)
{
    m_pPreviousDevice4 = pValue;
}

void CGLElement::SetBranchNextDevice(CGLElement* pValue)
{
    m_pBranchNextDevice = pValue;
}

void CGLElement::SetBranchNextDevice2(CGLElement* pValue)
{
    m_pBranchNextDevice2 = pValue;
}

void CGLElement::SetPreviousBranchDevice(CGLElement* pValue)
{
    m_pPreviousBranchDevice = pValue;
}

void CGLElement::SetPreviousBranchDevice2(CGLElement* pValue)
{
    m_pPreviousBranchDevice2 = pValue;
}

CGLElement* CGLElement::GetNextDevice()
{
    return m_pNextDevice;
}

int CGLElement::GetLinkWord()
{
    return m_nLinkWord;
}

CGLElement* CGLElement::GetPreviousDevice()
{
    return m_pPreviousDevice;
}

CGLElement* CGLElement::GetPreviousDevice2()
{
    return m_pPreviousDevice2;
}

CGLElement* CGLElement::GetPreviousDevice3()
{
    return m_pPreviousDevice3;
}

CGLElement* CGLElement::GetPreviousDevice4()
{
    return m_pPreviousDevice4;
}

CGLElement* CGLElement::GetPreviousBranchDevice()
{
    return m_pPreviousBranchDevice;
}

CGLElement* CGLElement::GetPreviousBranchDevice2()
{
    return m_pPreviousBranchDevice2;
}

CGLElement* CGLElement::GetBranchNextDevice()
{
    return m_pBranchNextDevice;
}

CGLElement* CGLElement::GetBranchNextDevice2()
{
    return m_pBranchNextDevice2;
}

int CGLElement::InitializeDeviceLink()
{
    return 0;
}

void CGLElement::GetConnectionNames(std::vector<std::string>& /*names*/)
{
}

CGLElement* CGLElement::GetLinkedSection()
{
    return nullptr;
}

bool CGLElement::CanStartConnector()
{
    return true;
}

bool CGLElement::CanEndConnector()
{
    return true;
}

void CGLElement::SetConnectionIndex(int nIndex)
{
    m_nConnectionIndex = nIndex;
}

int CGLElement::GetConnectionIndex()
{
    return m_nConnectionIndex;
}

bool CGLElement::IsDrivenBy(CGLElement* /*pDriver*/)
{
    return false;
}

// Undoes the first previous link at both ends: the old source is asked to drop its next links to
// this element, then the own pointer is cleared. The previous links 2 to 4 and the branch links
// stay. With no previous device it changes nothing.
void CGLElement::ReleasePreviousDevice()
{
    if (m_pPreviousDevice)
        m_pPreviousDevice->ClearNextLinkTo(this);
    m_pPreviousDevice = nullptr;
}

// Makes pSource the previous device of this element and this element the next device of pSource. A
// source that already leads to another element is refused with 0 before anything has changed, so
// an existing link is never taken over here.
int CGLElement::AttachAsNextDevice(CGLElement* pSource)
{
    if (pSource == nullptr)
        return 0;
    CGLElement* pNext = pSource->GetNextDevice();
    // Already linked (a repeated call, as after reopening a model): the link stands, so a
    // caller that waits until the link is made does not wait for itself for ever.
    if (pNext == this)
        return 1;
    if (pNext != nullptr)
        return 0;
    // The old source has to let go first, or it would still name this element as its next device.
    // The call also nulls m_pPreviousDevice, so it must come before the new source is stored.
    ReleasePreviousDevice();
    SetPreviousDevice(pSource);
    pSource->SetNextDevice(this);
    return 1;
}

// Kind 0 is the main flow link, 1 and 2 are the two branch links. Another number is answered with
// false, not treated as an error.
bool CGLElement::HasNextLink(int nKind)
{
    switch (nKind)
    {
    case 0:
        return GetNextDevice() != nullptr;
    case 1:
        return GetBranchNextDevice() != nullptr;
    case 2:
        return GetBranchNextDevice2() != nullptr;
    default:
        return false;
    }
}

// Uses the same kinds as HasNextLink, but kind 0 covers four pointers: an element whose third
// previous device alone is set still answers true.
bool CGLElement::HasPreviousLink(int nKind)
{
    switch (nKind)
    {
    case 0:
        return m_pPreviousDevice || m_pPreviousDevice2 || m_pPreviousDevice3 || m_pPreviousDevice4;
    case 1:
        return m_pPreviousBranchDevice != nullptr;
    case 2:
        return m_pPreviousBranchDevice2 != nullptr;
    default:
        return false;
    }
}

// Replaces the contents of out with the non-null previous devices in the order 1 to 4. Gaps close
// up, so a position does not tell which link it came from: with the first and third set, the third
// device stands at index 1. A device set in two of the links appears twice.
bool CGLElement::GetPreviousDevices(CElementList& out)
{
    out.clear();
    for (CGLElement* p :
         {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3, m_pPreviousDevice4})
        if (p)
            out.push_back(p);
    return !out.empty();
}

// One element per name: adding under a name already in use replaces the earlier entry. The
// partner's map is not touched.
void CGLElement::AddNeighbour(const std::string& strName, CGLElement* pElement)
{
    NeighbourMap()[strName] = pElement;
}

void CGLElement::AddNeighbour2(const std::string& strName, CGLElement* pElement)
{
    NeighbourMap2()[strName] = pElement;
}

void CGLElement::RemoveNeighbour(const std::string& strName)
{
    NeighbourMap().erase(strName);
}

void CGLElement::RemoveNeighbour2(const std::string& strName)
{
    NeighbourMap2().erase(strName);
}

namespace
{
// Drops every entry that points to p, whatever its name. The iterator has to continue from what
// erase returns, since the erased one is no longer valid.
void EraseValue(std::map<std::string, CGLElement*>& map, const CGLElement* p)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second == p ? map.erase(it) : std::next(it);
}
// remove moves the kept entries to the front in their old order, and erase cuts off the rest. A
// list without p stays as it is.
void EraseAll(CElementList& list, const CGLElement* p)
{
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}
} // namespace

// By element, not by telling each its name: an entry kept under a name the element has since
// left goes too, and no partner's own name removal (which may drop more) runs on a reset.
void CGLElement::DetachFromNeighbours()
{
    // Only the partners' maps change; the own map keeps its entries for the caller to deal with. A
    // partner whose m_pRarities is null has no neighbour entries to erase, and an entry pointing
    // back to this element is skipped.
    for (auto& [strName, p] : std::map<std::string, CGLElement*>(GetNeighbourMap()))
        if (p && p != this && p->m_pRarities)
            EraseValue(p->m_pRarities->neighbours, this);
}

void CGLElement::DetachFromNeighbours2()
{
    for (auto& [strName, p] : std::map<std::string, CGLElement*>(GetNeighbourMap2()))
        if (p && p != this && p->m_pRarities)
            EraseValue(p->m_pRarities->neighbours2, this);
}

// Erasing before appending keeps an element in the list at most once and moves a repeated one to
// the end: A, B, C with A added again becomes B, C, A.
void CGLElement::AddTarget(CGLElement* pElement)
{
    EraseAll(m_TargetList, pElement);
    m_TargetList.push_back(pElement);
}

void CGLElement::AddSource(CGLElement* pElement)
{
    CElementList& sources = SourceList();
    EraseAll(sources, pElement);
    sources.push_back(pElement);
}

void CGLElement::RemoveTarget(CGLElement* pElement)
{
    EraseAll(m_TargetList, pElement);
}

// Reads m_pRarities directly: where it is null there are no sources, and removing one has nothing
// to do.
void CGLElement::RemoveSource(CGLElement* pElement)
{
    if (m_pRarities)
        EraseAll(m_pRarities->sources, pElement);
}

// Takes this element out of the source list of each of its targets. m_TargetList itself keeps its
// entries, and null entries are passed over.
void CGLElement::DetachFromTargets()
{
    for (CGLElement* p : CElementList(m_TargetList))
        if (p)
            p->RemoveSource(this);
}

// The mirror of DetachFromTargets: each source drops this element as a target, while the own
// source list stays filled.
void CGLElement::DetachFromSources()
{
    for (CGLElement* p : CElementList(GetSourceList()))
        if (p)
            p->RemoveTarget(this);
}

void CGLElement::HearOfDeletionsAsConnected()
{
    // Connection records are not always kept on both sides (a one-sided link, a record of a
    // file, a pair entry given another partner): the lists of a deleted element may not name an
    // element that has records, so that one hears of every deletion.
    if (m_pDocument != nullptr)
        m_pDocument->HearOfEveryDeletion(this);
}

// Adds an outgoing record unless one with the same name and the same element is there. One name
// may therefore lead to several elements, but the same pair is not recorded twice, and a repeated
// call sends no change notice.
void CGLElement::AddConnection(const std::string& strName, CGLElement* pElement)
{
    for (CLinkInfo* p : m_ConnectionList)
        if (p->m_strName == strName && p->m_pElement == pElement)
            return;
    m_ConnectionList.push_back(new CLinkInfo(strName, pElement));
    NoteConnectionChange();
    HearOfDeletionsAsConnected();
}

// Works like AddConnection on the incoming list. Neither call writes the partner's record, so a
// two-sided connection takes one call on each element.
void CGLElement::AddIncomingConnection(const std::string& strName, CGLElement* pElement)
{
    for (CLinkInfo* p : m_IncomingConnectionList)
        if (p->m_strName == strName && p->m_pElement == pElement)
            return;
    m_IncomingConnectionList.push_back(new CLinkInfo(strName, pElement));
    NoteConnectionChange();
    HearOfDeletionsAsConnected();
}

namespace
{
// The list owns its CLinkInfo records, so each one is deleted before its pointer leaves the list.
// The elements named in the records are not deleted.
void RemoveNamed(CLinkInfoList& list, const std::string& strName)
{
    for (auto it = list.begin(); it != list.end();)
    {
        if ((*it)->m_strName == strName)
        {
            delete *it;
            it = list.erase(it);
        }
        else
            ++it;
    }
}
} // namespace

// Removes the records on this side only, and sends the change notice even when no record had the
// name.
void CGLElement::RemoveConnectionsNamedLocal(const std::string& strName)
{
    RemoveNamed(m_ConnectionList, strName);
    NoteConnectionChange();
}

void CGLElement::RemoveIncomingNamedLocal(const std::string& strName)
{
    RemoveNamed(m_IncomingConnectionList, strName);
    NoteConnectionChange();
}

// Keeps one connection per key, recorded on both sides under the same name. A null pOther ends the
// pair; another partner takes over the existing record.
void CGLElement::AddLinkPair(const std::string& strKey, CGLElement* pOther)
{
    // The owner's name makes the key distinct at the partner: an element named CV1 with key A uses
    // CV1:A in both lists, so another owner may use key A as well.
    const std::string strName = m_strName + ":" + strKey;
    if (pOther == nullptr)
    {
        // The partner is found through the own record, so this lookup has to come before the own
        // records are removed below.
        if (CGLElement* pLinked = RemoveLinkPair(strKey))
            pLinked->RemoveIncomingNamedLocal(strName);
        RemoveConnectionsNamedLocal(strName);
        return;
    }
    CLinkInfo* pOwn = nullptr;
    for (CLinkInfo* p : m_ConnectionList)
        if (p->m_strName == strName)
        {
            pOwn = p;
            break;
        }
    if (pOwn)
    {
        // A former partner must lose its incoming record before the pointer is overwritten,
        // because afterwards nothing here leads to it any more.
        if (pOwn->m_pElement && pOwn->m_pElement != pOther)
            pOwn->m_pElement->RemoveIncomingNamedLocal(strName);
        pOwn->m_pElement = pOther;
        pOwn->m_nKind = 1;
    }
    else
        m_ConnectionList.push_back(new CLinkInfo(strName, pOther, 1));
    // Both ends hold a record from here on, so each of them has to hear of deletions; otherwise a
    // record could keep a pointer to a deleted element.
    NoteConnectionChange();
    HearOfDeletionsAsConnected();
    pOther->HearOfDeletionsAsConnected();
    // An incoming record that already has the name is pointed at this element and reused, so
    // repeating the call adds no second one.
    for (CLinkInfo* p : pOther->m_IncomingConnectionList)
        if (p->m_strName == strName)
        {
            p->m_pElement = this;
            p->m_nKind = 1;
            return;
        }
    pOther->m_IncomingConnectionList.push_back(new CLinkInfo(strName, this, 1));
    pOther->NoteConnectionChange();
}

// Returns the partner in the first outgoing record for the key, or null when there is no such
// record or it names no element. The own record stays in m_ConnectionList; AddLinkPair with a null
// partner removes it afterwards.
CGLElement* CGLElement::RemoveLinkPair(const std::string& strKey)
{
    const std::string strName = m_strName + ":" + strKey;
    for (CLinkInfo* p : m_ConnectionList)
    {
        if (p->m_strName != strName)
            continue;
        CGLElement* pLinked = p->m_pElement;
        if (pLinked)
        {
            CLinkInfoList& in = pLinked->m_IncomingConnectionList;
            for (auto it = in.begin(); it != in.end();)
            {
                if ((*it)->m_strName == strName && (*it)->m_pElement != this)
                {
                    delete *it;
                    it = in.erase(it);
                    pLinked->NoteConnectionChange();
                }
                else
                    ++it;
            }
        }
        return pLinked;
    }
    return nullptr;
}
