/*
 * Keeps, searches and uses the named links between elements. A link made by AddNamedConnectionPair
 * is held twice, as a record in the holder's outgoing list and one in the target's incoming list,
 * and the pair functions add or drop both. Walks start with FindConnection or
 * FindIncomingConnection and advance with GetNextConnection; the position is an index into the
 * live list, so code that calls elements able to change that list collects them first. Removing a
 * record here also deletes it. Power, job, flow and dimension signals travel over these same links
 * by name.
 */
#include "elements/NamedConnections.h"

#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/LinkInfo.h"
#include "elements/SharedFunctions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/Safeguards.h"

namespace
{
// The position keeps the address of the list itself, so it must not outlive the element that holds
// the list.
CConnectionPos FirstNamed(const CLinkInfoList& list, const std::string& strName)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->m_strName == strName)
            return {&list, i};
    return {};
}

// Deletes the matching records along with their list entries. Going on from the iterator that
// erase returns means that two matches in a row are both seen.
void EraseWhere(CLinkInfoList& list, auto pred)
{
    for (auto it = list.begin(); it != list.end();)
    {
        if (pred(*it))
        {
            delete *it;
            it = list.erase(it);
        }
        else
            ++it;
    }
}
} // namespace

// ---- Element operations ----

void CGLElement::RemoveConnectionsNamed(const std::string& strName)
{
    // Take each matching record out first: the partner's clean-up may not touch this list.
    for (std::size_t i = 0; i < m_ConnectionList.size();)
    {
        CLinkInfo* p = m_ConnectionList[i];
        // An empty name matches every record and so clears the whole list.
        if (!strName.empty() && p->m_strName != strName)
        {
            ++i;
            continue;
        }
        // The index stays where it is after an erase, because the next record has moved into this
        // slot; advancing would skip it.
        m_ConnectionList.erase(m_ConnectionList.begin() + static_cast<long>(i));
        NoteConnectionChange();
        // A connection an element holds to itself leaves its own incoming list too.
        if (p->m_pElement)
            p->m_pElement->RemoveIncomingConnectionsFrom(this);
        // Deleted last, because the partner is still read from the record after it has left the
        // list.
        delete p;
    }
}

void CGLElement::RemoveIncomingConnectionsNamed(const std::string& strName)
{
    for (std::size_t i = 0; i < m_IncomingConnectionList.size();)
    {
        CLinkInfo* p = m_IncomingConnectionList[i];
        if (!strName.empty() && p->m_strName != strName)
        {
            ++i;
            continue;
        }
        m_IncomingConnectionList.erase(m_IncomingConnectionList.begin() + static_cast<long>(i));
        NoteConnectionChange();
        if (p->m_pElement)
            p->m_pElement->RemoveConnectionsTo(this);
        delete p;
    }
}

// One-sided: drops this element's records to pElement whatever their name and leaves the partner's
// lists alone. RemoveIncomingConnectionsNamed can therefore call it on the partner without a call
// coming back.
void CGLElement::RemoveConnectionsTo(CGLElement* pElement)
{
    EraseWhere(m_ConnectionList, [pElement](CLinkInfo* p) { return p->m_pElement == pElement; });
    NoteConnectionChange();
}

void CGLElement::RemoveIncomingConnectionsFrom(CGLElement* pElement)
{
    EraseWhere(m_IncomingConnectionList,
               [pElement](CLinkInfo* p) { return p->m_pElement == pElement; });
    NoteConnectionChange();
}

// Offers the new value to every powered controller that holds this element on ControlConnect1 to
// ControlConnect8, and sets it directly only when there is none. With a running controller on
// channel 3, that controller gets the request with n = 3 and SetPowerValue is not called here.
void CGLElement::SetPower(int nValue)
{
    // The power controllers holding this element on one of their channels decide first.
    bool bHandled = false;
    for (int n = 1; n <= 8; ++n)
    {
        const std::string& strName = ControlConnectName(n);
        for (CConnectionPos pos = FindIncomingConnection(this, strName); pos;)
        {
            CGLElement* p = GetNextConnection(strName, pos);
            // A controller that is itself without power has no say. If all of them are off, the
            // element takes the value as though it had no controller.
            if (p == nullptr || !IsKindOfClassName(p, "CGLPowerControler") || !p->GetPower())
                continue;
            // A controller without the receiver interface is served through the document, which is
            // not told the channel.
            if (auto* pController = dynamic_cast<CPowerRequestReceiver*>(p))
                pController->RequestPower(this, nValue, n);
            else if (m_pDocument)
                m_pDocument->SendPowerRequest(p, this, nValue);
            bHandled = true;
        }
    }
    if (!bHandled)
        SetPowerValue(nValue);
}

// Cuts each relation this element holds to pElement except shadow entries, and tells whether there
// was one. It works on this element's side only; the partner's maps and lists stay as they are.
bool CGLElement::RemoveNeighbourEverywhere(CGLElement* pElement)
{
    if (pElement == nullptr)
        return false;
    bool bRemoved = false;
    // The neighbour maps and the source list live in m_pRarities, which may be null; there is then
    // nothing to cut in them.
    if (m_pRarities)
        for (auto* pMap : {&m_pRarities->neighbours, &m_pRarities->neighbours2})
            bRemoved |= std::erase_if(*pMap, [pElement](const auto& e)
                                      { return e.second == pElement; }) > 0;
    bRemoved |= std::erase(m_TargetList, pElement) > 0;
    if (m_pRarities)
        bRemoved |= std::erase(m_pRarities->sources, pElement) > 0;
    // Shadow entries (link pairs among them) are kept: both partners hold them, so neither side
    // is left half-linked.
    for (CLinkInfoList* pList : {&m_ConnectionList, &m_IncomingConnectionList})
        EraseWhere(*pList,
                   [pElement, &bRemoved](CLinkInfo* p)
                   {
                       // The match is noted inside the predicate because EraseWhere does not
                       // report whether it removed anything.
                       const bool bMatch = p->m_pElement == pElement && !IsShadowEntry(p);
                       bRemoved |= bMatch;
                       return bMatch;
                   });
    // The highlight goes with a relation cut, as a cut flow link clears its partner's; an
    // element that was no neighbour keeps the highlight another selection gave it.
    if (bRemoved)
    {
        NoteConnectionChange();
        pElement->SetHighlight(0);
    }
    return bRemoved;
}

void CGLElement::HighlightNeighbours(int bOn)
{
    // Asked of every load that leaves the model, which mostly has no neighbours at all.
    if ((!m_pRarities || (m_pRarities->neighbours.empty() && m_pRarities->neighbours2.empty())) &&
        m_TargetList.empty() && (!m_pRarities || m_pRarities->sources.empty()) &&
        m_ConnectionList.empty() && m_IncomingConnectionList.empty())
        return;
    if (m_pDocument && m_pDocument->IsClosing())
        return;
    const int nCode = bOn ? 4 : 0;
    auto highlight = [this, nCode](CGLElement* p)
    {
        // An element linked to itself keeps its own highlight. One that is reached through several
        // lists just gets the same code again.
        if (p && p != this)
            p->SetHighlight(nCode);
    };
    for (const auto* pMap : {&GetNeighbourMap(), &GetNeighbourMap2()})
        for (const auto& [strName, p] : *pMap)
            highlight(p);
    for (const CElementList* pList : {&std::as_const(m_TargetList), &GetSourceList()})
        for (CGLElement* p : *pList)
            highlight(p);
    for (const CLinkInfoList* pList : {&m_ConnectionList, &m_IncomingConnectionList})
        for (const CLinkInfo* p : *pList)
            if (!IsShadowEntry(p))
                highlight(p->m_pElement);
}

void CGLElement::NotifyConnectionsDeleted()
{
    if (m_ConnectionList.empty() && m_IncomingConnectionList.empty())
        return;
    // Collected first: an element told may change this element's lists.
    CElementList told;
    // Each partner is told once, however many records lead to it: two outgoing links and one
    // incoming link to the same element give one call. Links to itself are left out, while shadow
    // entries count here.
    for (const CLinkInfoList* pList : {&m_ConnectionList, &m_IncomingConnectionList})
        for (const CLinkInfo* p : *pList)
            if (p->m_pElement && p->m_pElement != this &&
                std::find(told.begin(), told.end(), p->m_pElement) == told.end())
                told.push_back(p->m_pElement);
    for (CGLElement* p : told)
        p->OnElementDeleted(this);
}

int CGLElement::AddControlConnection(int /*bConnect*/)
{
    // The document's control-connection test holds for no element of a model: the answer is no,
    // also when asked to connect.
    return 0;
}

// ---- Look-ups ----

CConnectionPos FindConnection(const CGLElement* pElement, const std::string& strName)
{
    return pElement ? FirstNamed(pElement->m_ConnectionList, strName) : CConnectionPos{};
}

CConnectionPos FindIncomingConnection(const CGLElement* pElement, const std::string& strName)
{
    return pElement ? FirstNamed(pElement->m_IncomingConnectionList, strName) : CConnectionPos{};
}

// Returns the current element and looks ahead to the next match before the caller acts on it. With
// records named A, B, A and a walk for A, the first call returns record 0 and moves to 2; the
// second returns record 2 and clears the position. Loops must test the position and not the
// result, since a record may hold a null element with more matches behind it.
CGLElement* GetNextConnection(const std::string& strName, CConnectionPos& pos)
{
    if (pos.IsNull())
        return nullptr;
    const CLinkInfoList& list = *pos.m_pList;
    std::size_t i = pos.m_nIndex;
    // Moves on when the position stands on a record of another name, as it can when the walk was
    // begun with a different one.
    while (i < list.size() && list[i]->m_strName != strName)
        ++i;
    if (i >= list.size())
    {
        pos = {};
        return nullptr;
    }
    CGLElement* pResult = list[i]->m_pElement;
    for (std::size_t j = i + 1; j < list.size(); ++j)
        if (list[j]->m_strName == strName)
        {
            pos.m_nIndex = j;
            return pResult;
        }
    pos = {};
    return pResult;
}

int CountConnections(const CGLElement* pElement, const std::string& strName)
{
    int n = 0;
    if (pElement)
        for (const CLinkInfo* p : pElement->m_ConnectionList)
            if (p->m_strName == strName)
                ++n;
    return n;
}

bool HasNoConnectionNamed(const CGLElement* pElement, const std::string& strName)
{
    // A null element has no connections, so the answer for it is true.
    return FindConnection(pElement, strName).IsNull();
}

bool IsJobManagerOrRouter(const CGLElement* pElement)
{
    return IsKindOfClassName(pElement, "CGLJobManager") ||
           IsKindOfClassName(pElement, "CGLJobRequestRouter");
}

// The first match in list order wins, whether it is a manager or a router.
CGLElement* FindJobManager(const CGLElement* pElement, const std::string& strName)
{
    for (CConnectionPos pos = FindConnection(pElement, strName); pos;)
        if (CGLElement* p = GetNextConnection(strName, pos); IsJobManagerOrRouter(p))
            return p;
    return nullptr;
}

CGLElement* CGLElement::FindJobManagerForGroup(const std::string& strConnection,
                                               const std::string& strGroup)
{
    for (CConnectionPos pos = FindConnection(this, strConnection); pos;)
    {
        CGLElement* p = GetNextConnection(strConnection, pos);
        // A router is taken whatever group is asked for, so one that stands earlier in the list
        // wins over a manager whose group fits exactly.
        if (IsKindOfClassName(p, "CGLJobRequestRouter"))
            return p;
        if (!IsKindOfClassName(p, "CGLJobManager"))
            continue;
        const std::string strOwn = p->GetJobRequestGroup();
        // An empty group on either side fits anything. Asked for "B", a manager of group "A" is
        // passed over unless MatchName accepts the pair, and a later manager without a group is
        // taken.
        if (strOwn.empty() || strGroup.empty() || strOwn == strGroup || MatchName(strGroup, strOwn))
            return p;
    }
    return nullptr;
}

// ---- Free functions ----

CGLElement* FindFirstConnection(const CGLElement* pElement, const std::string& strName,
                                CConnectionPos& pos)
{
    // The position is left on the second match, so the caller can carry on with GetNextConnection
    // for the rest.
    pos = FindConnection(pElement, strName);
    return GetNextConnection(strName, pos);
}

// Appends one entry per record without clearing the list first. Duplicates and null targets come
// through as they are, so callers have to test for null.
void CollectConnectionTargets(const CGLElement* pElement, const std::string& strName,
                              CElementList& list)
{
    for (CConnectionPos pos = FindConnection(pElement, strName); pos;)
        list.push_back(GetNextConnection(strName, pos));
}

bool IsConnectedAs(const CGLElement* pElement, const CGLElement* pTarget,
                   const std::string& strName)
{
    if (pElement == nullptr || pTarget == nullptr)
        return false;
    for (CConnectionPos pos = FindConnection(pElement, strName); pos;)
        if (GetNextConnection(strName, pos) == pTarget)
            return true;
    return false;
}

bool HasIncomingConnectionFromClass(const CGLElement* pElement, const CRuntimeClass* pClass,
                                    const std::string& strName, CConnectionPos& pos)
{
    // On true the position stands after the match, or is null if that was the last one; on false
    // it is null. A new call starts again from the front, so further matches have to be sought
    // with GetNextConnection.
    for (pos = FindIncomingConnection(pElement, strName); pos;)
    {
        const CGLElement* p = GetNextConnection(strName, pos);
        if (p && pClass && p->IsKindOf(pClass))
            return true;
    }
    return false;
}

void AddNamedConnectionPair(const std::string& strName, CGLElement* pHolder, CGLElement* pTarget)
{
    // Both ends are tested before either list is touched, so a null never leaves half a link
    // behind.
    if (pHolder == nullptr || pTarget == nullptr)
        return;
    pHolder->AddConnection(strName, pTarget);
    pTarget->AddIncomingConnection(strName, pHolder);
}

// Takes out every record that matches both element and name, duplicates included. It sees only a
// bare list, so the caller must call NoteConnectionChange on the owner. strName must not be a
// reference to the name inside one of these records, because it is still compared after that
// record has been deleted.
void RemoveLinkRecords(CLinkInfoList& list, const CGLElement* pElement, const std::string& strName)
{
    if (pElement == nullptr)
        return;
    EraseWhere(list,
               [&](CLinkInfo* p) { return p->m_pElement == pElement && p->m_strName == strName; });
}

void RemoveNamedConnectionPair(const std::string& strName, CGLElement* pHolder, CGLElement* pTarget)
{
    if (pHolder == nullptr || pTarget == nullptr)
        return;
    RemoveLinkRecords(pHolder->m_ConnectionList, pTarget, strName);
    pHolder->NoteConnectionChange();
    RemoveLinkRecords(pTarget->m_IncomingConnectionList, pHolder, strName);
    pTarget->NoteConnectionChange();
}

void RemoveShadowLinkPair(CGLElement* pHolder, CGLElement* pTarget)
{
    RemoveNamedConnectionPair("ShadowLink", pHolder, pTarget);
}

// Either mark is enough, the name or the kind; a null record is no shadow entry.
bool IsShadowEntry(const CLinkInfo* pRecord)
{
    return pRecord && (pRecord->m_strName == "ShadowLink" || pRecord->m_nKind == 1);
}

void DetachConnectionsNamed(CGLElement* pElement, const std::string& strName)
{
    if (pElement == nullptr)
        return;
    // The targets are copied out first, so no position is in use while the lists change.
    CElementList targets;
    CollectConnectionTargets(pElement, strName, targets);
    for (CGLElement* p : targets)
        if (p)
            p->RemoveIncomingNamedLocal(strName);
    pElement->RemoveConnectionsNamedLocal(strName);
}

// Makes new records, so the two lists never share one that both would delete. Only the name and
// the element are passed on. The lists must be different ones, as the clearing would otherwise
// empty the source before it is read.
void CopyConnectionList(const CLinkInfoList& source, CLinkInfoList& destination)
{
    destination.clear(); // the destination's records are not deleted here
    for (const CLinkInfo* p : source)
        destination.push_back(new CLinkInfo(p->m_strName, p->m_pElement));
}

namespace
{
// One maker for the whole program; setting another replaces it, and null stops the sending of
// requests.
PFN_NEW_JOB_REQUEST g_pfnNewJobRequest = nullptr;
} // namespace

void SetJobRequestMaker(PFN_NEW_JOB_REQUEST pfnMake)
{
    g_pfnNewJobRequest = pfnMake;
}

void SendJobRequest(const std::string& strName, CGLElement* pRequester, CGLElement* pLoad,
                    int nNumber, const std::string& strJobText, bool bToAll)
{
    if (g_pfnNewJobRequest == nullptr)
        return;
    for (CConnectionPos pos = FindConnection(pRequester, strName); pos;)
    {
        CGLElement* pTarget = GetNextConnection(strName, pos);
        auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(pTarget);
        // Tested before the request is made: the receiver owns the request, so one made without a
        // receiver would have no owner.
        if (pReceiver == nullptr || !IsJobManagerOrRouter(pTarget))
            continue;
        // Each receiver gets a request of its own, because each one takes ownership of what it is
        // given.
        pReceiver->RequestJob(g_pfnNewJobRequest(pRequester, pLoad, nNumber, strJobText), false);
        // Without bToAll the first suitable receiver ends the walk, not the first record: with
        // links to a conveyor, a manager and a router, only the manager is asked.
        if (!bToAll)
            return;
    }
}

namespace
{
void SignalIncoming(CGLElement* pElement, const std::string& strName, int nDelta)
{
    // Asked for every load a conveyor or sink takes or hands on: no name is made into a text or
    // looked up, and a few holders are kept without a list being made.
    if (pElement == nullptr || pElement->m_IncomingConnectionList.empty())
        return;
    constexpr std::size_t kKept = 8;
    // All holders are gathered before the first is signalled, so the walk is over if a signal
    // changes the links. With ten holders, eight go into the array and two into the list, and they
    // are signalled in their list order.
    std::array<CGLElement*, kKept> kept{};
    std::size_t nKept = 0;
    CElementList more;
    for (CConnectionPos pos = FindIncomingConnection(pElement, strName); pos;)
    {
        CGLElement* p = GetNextConnection(strName, pos);
        if (nKept < kKept)
            kept[nKept++] = p;
        else
            more.push_back(p);
    }
    // Only flow controllers count the flow; every other receiver's count does nothing.
    auto signal = [nDelta](CGLElement* p)
    {
        if (auto* pReceiver = CachedCast<CConnectionSignalReceiver>(p))
            pReceiver->AddFlow(nDelta);
    };
    for (std::size_t i = 0; i < nKept; ++i)
        signal(kept[i]);
    for (CGLElement* p : more)
        signal(p);
}
} // namespace

const std::string& ControlConnectName(int n)
{
    static const std::string aNames[8] = {"ControlConnect1", "ControlConnect2", "ControlConnect3",
                                          "ControlConnect4", "ControlConnect5", "ControlConnect6",
                                          "ControlConnect7", "ControlConnect8"};
    // A number outside 1..8 falls back to the first name, so 0 and 9 both give "ControlConnect1".
    // The strings are static, so callers may keep the reference.
    return aNames[(n >= 1 && n <= 8 ? n : 1) - 1];
}

// Counts one down at the holders on channel 1; SignalFlowControllers2 counts one up on channel 2.
// A controller holding the element on both channels is back at its old count after one call of
// each.
void SignalFlowControllers1(CGLElement* pElement)
{
    SignalIncoming(pElement, ControlConnectName(1), -1);
}

void SignalFlowControllers2(CGLElement* pElement)
{
    SignalIncoming(pElement, ControlConnectName(2), +1);
}

void UpdateDimensionLines(CGLElement* pElement)
{
    // Gathered first, so that an UpdateFor that changes the links cannot upset the walk.
    CElementList holders;
    for (CConnectionPos pos = FindIncomingConnection(pElement, "DimensionConnect"); pos;)
        holders.push_back(GetNextConnection("DimensionConnect", pos));
    for (CGLElement* p : holders)
        if (auto* pReceiver = dynamic_cast<CConnectionSignalReceiver*>(p))
            pReceiver->UpdateFor(pElement);
}

// Turns a variable name into the name of the connection that leads to the device:
// "@@TargetDeviceName3" gives "TargetDeviceConnect3". On false strConnection is left as it was.
bool MapTargetDeviceVariable(const std::string& strVariable, std::string& strConnection)
{
    static const std::string strPrefix = "@@TargetDeviceName";
    if (strVariable == "@@JobRequestDeviceName")
    {
        strConnection = "JobRequestConnect";
        return true;
    }
    // Exactly one character may follow the prefix, so the bare prefix and a two-digit number such
    // as 12 are both refused; the digit must then lie in 1..8.
    if (strVariable.size() == strPrefix.size() + 1 &&
        strVariable.compare(0, strPrefix.size(), strPrefix) == 0)
    {
        const char c = strVariable.back();
        if (c >= '1' && c <= '8')
        {
            strConnection = std::string("TargetDeviceConnect") + c;
            return true;
        }
    }
    return false;
}
