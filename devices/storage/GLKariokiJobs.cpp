// The temporary placement station's job requests: the seven kinds raised for the loads held,
// their targets, reservations at target stations, worker requests, container returns, orders
// and check-out requests.
#include "data/JobRecords.h"
#include "data/KariokiRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLReservationAgent.h"
#include "elements/CachedCast.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "kernel/Message.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/Safeguards.h"

namespace
{
const std::string& ConnectName1()
{
    static const std::string s = "JobRequestConnect1";
    return s;
}
const std::string& ConnectName2()
{
    static const std::string s = "JobRequestConnect2";
    return s;
}
const std::string& ConnectName3()
{
    static const std::string s = "JobRequestConnect3";
    return s;
}

// The bit each kind records per load (kind 1 records 64 per item and container pair).
constexpr int kKindBits[CGLKarioki::KIND_COUNT] = {2, 64, 8, 16, 32, 64, 256};

bool IsPalletOfBara(CGLElement* p)
{
    return p != nullptr && IsKindOfClassName(p, "CGLPalletOfBara");
}

int PiecesOf(CGLElement* p)
{
    if (IsKindOfClassName(p, "CGLBoxOfCarton"))
        return static_cast<CGLBoxOfCarton*>(p)->GetQuantity();
    return std::max(1, p->CountPieces());
}

bool ListHasNumber(const std::vector<std::string>& list, int n)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "%d", n);
    return std::find(list.begin(), list.end(), sz) != list.end();
}
} // namespace

int CGLKarioki::IsJobRequestKindEnabled(int nKind) const
{
    return nKind >= 0 && nKind < KIND_COUNT ? m_bJobRequestKind[nKind] : 0;
}

// ---- Raised bits ----

int CGLKarioki::RaisedBits(CGLElement* pLoad)
{
    const std::uint64_t nAt = m_tableJobRequests.GetChangeCount();
    SRaised& raised = m_RaisedBits[pLoad];
    if (raised.IsFor(nAt, pLoad->m_strBarCode))
        return raised.m_nBits;
    // First sight of this load, the table changed since or the load has another bar code now:
    // its bits come from the table by its bar code.
    int nBits = 0;
    if (CObject* const* pp = m_tableJobRequests.m_TypeMap.Find(pLoad->m_strBarCode);
        pp != nullptr && *pp != nullptr)
        nBits = static_cast<const CJobRequestTypeInfo*>(*pp)->m_nMask;
    raised.m_nBits = nBits;
    raised.m_nAt = nAt;
    raised.m_strCode = pLoad->m_strBarCode;
    return nBits;
}

void CGLKarioki::AddRaisedBits(CGLElement* pLoad, int nBits)
{
    m_tableJobRequests.AddJobRequestType(pLoad->m_strBarCode, nBits);
    const int nNow = RaisedBits(pLoad);
    if (pLoad == m_pBitsLoad)
        m_nBitsOfLoad = nNow;
}

int CGLKarioki::RaisedPairBits(CGLElement* pItem, CGLElement* pContainer)
{
    const std::uint64_t nAt = m_tableJobRequests.GetChangeCount();
    SRaised& raised = m_RaisedPairBits[pItem];
    if (raised.IsFor(nAt, pItem->m_strBarCode, pContainer->m_strBarCode))
        return raised.m_nBits;
    const int nBits =
        m_tableJobRequests.HasPairType(pItem->m_strBarCode, pContainer->m_strBarCode, 64) ? 64 : 0;
    raised.m_nBits = nBits;
    raised.m_nAt = nAt;
    raised.m_strCode = pItem->m_strBarCode;
    raised.m_strContainerCode = pContainer->m_strBarCode;
    return nBits;
}

bool CGLKarioki::AreReturnsComplete(const CKariokiOriconReturnTable& table, ReturnReads& reads,
                                    CGLElement* pLoad)
{
    // Counts from 1 up, so that a fresh entry (read at 0) is never taken for an answer.
    const std::uint64_t nAt = table.GetChangeCount() + 1;
    SReturnsRead& read = reads[pLoad];
    if (read.m_nAt != nAt || read.m_strCode != pLoad->m_strBarCode)
    {
        read.m_nAt = nAt;
        read.m_bComplete = table.IsAllReturned(pLoad->m_strBarCode) != 0;
        read.m_strCode = pLoad->m_strBarCode;
    }
    return read.m_bComplete;
}

void CGLKarioki::ForgetReturnReads(const CGLElement* pLoad)
{
    m_ReturnReads.erase(pLoad);
    m_ReturnReads2.erase(pLoad);
}

void CGLKarioki::ForgetLoadRequests(CGLElement* pLoad)
{
    ForgetLoadRequests(pLoad, pLoad->m_strBarCode);
}

void CGLKarioki::ForgetLoadRequests(CGLElement* pLoad, const std::string& strCode)
{
    m_tableJobRequests.RemoveGroup(strCode);
    m_tableJobRequests.RemoveName(strCode);
    if (m_bJobRequestKind[5] != 0)
        m_tableOriconReturn.RemoveOwner(strCode);
    m_tableOriconReturn2.RemoveOwner(strCode);
    m_RaisedBits.erase(pLoad);
    ForgetReturnReads(pLoad);
    for (CGLElement* p : pLoad->GetWorkList())
        m_RaisedPairBits.erase(p);
    for (CGLElement* p : pLoad->GetWorkList2())
        m_RaisedPairBits.erase(p);
}

// ---- Targets ----

void CGLKarioki::CollectJobRequestTargets(int nKind, CElementList& out)
{
    out.clear();
    if (nKind < 0 || nKind >= KIND_COUNT)
        return;
    int n = 0;
    for (CConnectionPos pos = FindConnection(this, ConnectName1()); pos;)
    {
        CGLElement* p = GetNextConnection(ConnectName1(), pos);
        if (p == nullptr)
            continue;
        const bool bRouter = IsKindOfClassName(p, "CGLJobRequestRouter");
        const bool bManager = IsKindOfClassName(p, "CGLJobManager");
        if (!bRouter && !bManager)
            continue;
        const int nNumber = n++;
        if (!ListHasNumber(m_listJobRequestTargets[nKind], nNumber))
            continue;
        if (bRouter)
        {
            out.push_back(p);
            continue;
        }
        // A job manager's group is a name pattern; one that does not compile matches nothing.
        const std::string strGroup = p->GetJobRequestGroup();
        if (m_strJobRequestGrp.empty() || strGroup.empty() || strGroup == m_strJobRequestGrp ||
            MatchName(m_strJobRequestGrp, strGroup))
            out.push_back(p);
    }
}

void CGLKarioki::ResolveTargets()
{
    for (int k = 0; k < KIND_COUNT; ++k)
        CollectJobRequestTargets(k, m_KindTargets[k]);
    m_pWorkerTarget = FindJobManager(this, ConnectName3());
    m_pCheckoutTarget = FindJobManager(this, ConnectName2());
    m_nResolvedConnections = GetConnectionChanges();
}

CGLElement* CGLKarioki::FindKindJobManager(int nKind)
{
    if (nKind < 0 || nKind >= KIND_COUNT)
        return nullptr;
    int n = 0;
    for (CConnectionPos pos = FindConnection(this, ConnectName1()); pos;)
    {
        CGLElement* p = GetNextConnection(ConnectName1(), pos);
        if (p == nullptr || !IsKindOfClassName(p, "CGLJobManager"))
            continue;
        if (ListHasNumber(m_listJobRequestTargets[nKind], n++))
            return p;
    }
    return nullptr;
}

CGLKarioki* CGLKarioki::FindReserveTarget(int nKind)
{
    static const std::string kName = "ReserveTargetConnect1";
    if (nKind < 0 || nKind >= KIND_COUNT)
        return nullptr;
    int n = 0;
    for (CConnectionPos pos = FindConnection(this, kName); pos;)
    {
        CGLElement* p = GetNextConnection(kName, pos);
        if (p == nullptr || !p->IsKindOf(RUNTIME_CLASS(CGLKarioki)))
            continue;
        if (n++ == m_nReserveTargetIndex[nKind])
            return static_cast<CGLKarioki*>(p);
    }
    return nullptr;
}

CGLElement* CGLKarioki::ReserveAtTarget(int nKind, CGLElement* pLoad)
{
    CGLKarioki* pTarget = FindReserveTarget(nKind);
    if (pTarget == nullptr)
        return nullptr;
    // A reservation agent chooses the station (and makes the reservation there) itself.
    if (pTarget->IsKindOf(RUNTIME_CLASS(CGLReservationAgent)))
        return static_cast<CGLReservationAgent*>(pTarget)->ReserveTarget(nKind, pLoad, this);
    return PlaceLoadOnShelf(nKind, pLoad, pTarget) != 0 ? pTarget : nullptr;
}

int CGLKarioki::PlaceLoadOnShelf(int nKind, CGLElement* pLoad, CGLKarioki* pTarget)
{
    if (pTarget == nullptr || pLoad == nullptr || nKind < 0 || nKind >= KIND_COUNT)
        return 0;
    if (m_bReserveContents[nKind] != 0)
        return pTarget->ReserveSpotsForContents(pLoad, m_nReserveUseLoadSize[nKind],
                                                m_nReserveNameByLoad[nKind]);
    return pTarget->ReserveSpot(pLoad, m_nReserveUseLoadSize[nKind], m_nReserveNameByLoad[nKind],
                                pLoad->GetLength(), pLoad->GetWidth(), pLoad->GetHeight());
}

// ---- Sending ----

CJobInfo* CGLKarioki::MakeJob(CGLElement* pLoad, const std::string& strGroup)
{
    // The station names itself as the requester; its requests carry no location (a stock's
    // carry the cell).
    auto* pJob = new CJobInfo(this, pLoad, std::string(), 1, 0, strGroup);
    if (pLoad != nullptr)
        pJob->m_strLoadName = pLoad->GetName();
    return pJob;
}

int CGLKarioki::SendJobRequest(CGLElement* pTarget, CGLElement* pLoad, CGLElement* pReserved)
{
    auto* pReceiver = CachedCast<CJobRequestReceiver>(pTarget);
    if (pReceiver == nullptr)
        return 0;
    CJobInfo* pJob = MakeJob(pLoad, m_strJobRequestGrp);
    if (pReserved != nullptr)
        pJob->m_strReserveDeviceName = pReserved->GetName();
    if (pLoad != nullptr)
        pJob->m_strBatchID = pLoad->GetBatchID();
    // A receiver's RequestJob answers nothing: 1 says the record was handed over.
    pReceiver->RequestJob(pJob, false);
    return 1;
}

void CGLKarioki::SendJobRequests(const CElementList& targets, CGLElement* pLoad,
                                 CGLElement* pReserved)
{
    for (CGLElement* p : targets)
        SendJobRequest(p, pLoad, pReserved);
}

// ---- The kinds ----

void CGLKarioki::RaiseJobRequestEvents(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad->IsDummy())
        return;
    if (m_bEnableBatchID != 0 && (m_listBatchIDs.empty() || !HasBatchID(pLoad->GetBatchID())))
        return;
    // One look-up per load: a kind whose bit the load has is passed over without more work.
    const int nBits = RaisedBits(pLoad);
    m_pBitsLoad = pLoad;
    m_nBitsOfLoad = nBits;
    for (int k = 0; k < KIND_COUNT; ++k)
    {
        if (m_bJobRequestKind[k] == 0)
            continue;
        if (k != 1)
        {
            if ((nBits & kKindBits[k]) == 0)
                RaiseJobRequestEvent(k, pLoad);
            continue;
        }
        for (std::size_t i = 0; i < pLoad->GetWorkList().size(); ++i)
            RaiseContentJobRequestEvent(1, pLoad->GetWorkList()[i], pLoad);
        // Most loads hold nothing on a second list; only those that do need the class test.
        if (!pLoad->GetWorkList2().empty() && IsPalletOfBara(pLoad))
            for (std::size_t i = 0; i < pLoad->GetWorkList2().size(); ++i)
                RaiseContentJobRequestEvent(1, pLoad->GetWorkList2()[i], pLoad);
    }
    m_pBitsLoad = nullptr;
}

void CGLKarioki::RaiseJobRequestEvent(int nKind, CGLElement* pLoad)
{
    if (m_bSkipMissingLoads != 0 && pLoad->HasMissingItems())
        return;
    if (nKind == 1 || nKind < 0 || nKind >= KIND_COUNT)
        return;
    HandleKind(nKind, pLoad, kKindBits[nKind]);
}

bool CGLKarioki::KindCondition(int nKind, CGLElement* pLoad, int nBits)
{
    switch (nKind)
    {
    case 0:
        return true;
    // The load's own test: a pallet holding only reservations for loads to come holds nothing.
    case 2:
        return !pLoad->HoldsAnything();
    case 3:
        return pLoad->HoldsAnything();
    case 4:
        return IsContainerFull(pLoad) || pLoad->IsFull() != 0;
    case 5:
        return !m_tableOriconReturn.m_ReturnMap.IsEmpty() &&
               AreReturnsComplete(m_tableOriconReturn, m_ReturnReads, pLoad);
    case 6:
        return (nBits & 128) != 0;
    default:
        return false;
    }
}

void CGLKarioki::HandleKind(int nKind, CGLElement* pLoad, int nBit)
{
    if (m_bJobRequestKind[nKind] == 0)
        return;
    // The bit comes first: a load whose request went out costs no more than this look-up.
    const int nBits = pLoad == m_pBitsLoad ? m_nBitsOfLoad : RaisedBits(pLoad);
    if ((nBits & nBit) != 0 || !KindCondition(nKind, pLoad, nBits))
        return;
    const CElementList& targets = m_KindTargets[nKind];
    if (targets.empty())
        return;
    CGLElement* pReserved = nullptr;
    if (m_bReserveAtTarget[nKind] != 0)
    {
        pReserved = ReserveAtTarget(nKind, pLoad);
        if (pReserved == nullptr)
            return;
    }
    if (nKind == 0)
        RegisterReturnTargets(pLoad);
    SendJobRequests(targets, pLoad, pReserved);
    AddRaisedBits(pLoad, nBit);
}

int CGLKarioki::RaiseContentJobRequestEvent(int nKind, CGLElement* pItem, CGLElement* pContainer)
{
    if (nKind != 1)
        return nKind - 1;
    if (pItem == nullptr || pContainer == nullptr || m_bJobRequestKind[1] == 0)
        return 0;
    if (RaisedPairBits(pItem, pContainer) & 64)
        return 0;
    const CElementList& targets = m_KindTargets[1];
    if (targets.empty())
        return 0;
    CGLElement* pReserved = nullptr;
    if (m_bReserveAtTarget[1] != 0)
    {
        pReserved = ReserveAtTarget(1, pItem);
        if (pReserved == nullptr)
            return 0;
    }
    SendJobRequests(targets, pItem, pReserved);
    m_tableJobRequests.AddPairType(pItem->m_strBarCode, pContainer->m_strBarCode, 64, 1);
    return 0;
}

// ---- Workers ----

void CGLKarioki::RequestWorkers()
{
    if (m_nMaxCount <= 0 || m_nRequestedWorkers >= m_nMaxCount)
        return;
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveTargets();
    auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(m_pWorkerTarget);
    if (pReceiver == nullptr)
        return;
    for (int i = m_nRequestedWorkers; i < m_nMaxCount; ++i)
        pReceiver->RequestJob(MakeJob(nullptr, std::string()), false);
    m_nRequestedWorkers = m_nMaxCount;
}

// ---- Container returns ----

void CGLKarioki::RegisterContainerReturns(CGLElement* pLoad)
{
    if (m_bJobRequestKind[5] == 0 || pLoad == nullptr)
        return;
    for (CGLElement* p : pLoad->GetWorkList())
        if (p != nullptr)
            m_tableOriconReturn.AddReturn(pLoad->m_strBarCode, p->m_strBarCode, PiecesOf(p));
    if (IsPalletOfBara(pLoad))
        for (CGLElement* p : pLoad->GetWorkList2())
            if (p != nullptr)
                m_tableOriconReturn.AddReturn(pLoad->m_strBarCode, p->m_strBarCode, PiecesOf(p));
}

void CGLKarioki::RegisterReturnTargets(CGLElement* pLoad)
{
    if (m_bReturnRequest[0] == 0 || m_bJobRequestKind[0] == 0)
        return;
    CElementList targets;
    CollectJobRequestTargets(0, targets);
    for (CGLElement* p : targets)
        m_tableOriconReturn2.AddReturn(pLoad->m_strBarCode, p->GetName(), 1);
}

void CGLKarioki::RegisterReturn(const std::string& strKey, const std::string& strName)
{
    // Only an entry made when the request went out is counted; none is made here.
    m_tableOriconReturn2.SubtractReturn(strKey, strName, 1);
}

void CGLKarioki::RegisterReturnBySender(CGLElement* pElement, CMessage* pMessage)
{
    if (pElement == nullptr || pMessage == nullptr || m_pDocument == nullptr)
        return;
    CGLElement* pSender = m_pDocument->FindElementByName(pMessage->GetSenderName());
    if (pSender == nullptr)
        return;
    RegisterReturn(pSender->GetBarCode(), pElement->GetName());
}

void CGLKarioki::CountDownJobLoad(CGLElement* pManager, CJobInfo* pJob)
{
    if (pManager == nullptr || pJob == nullptr)
        return;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() && p->GetName() == pJob->m_strLoadName)
        {
            if (IsKnownBarCode(p->m_strBarCode))
                RegisterReturn(p->m_strBarCode, pManager->GetName());
            return;
        }
}

bool CGLKarioki::IsKnownBarCode(const std::string& strCode)
{
    return !strCode.empty() && strCode != "UNKNOWN";
}

namespace
{
// The summary counts of one load: its loose pieces (pack unit "BARA"), its inner packs (pack
// unit "INNER") and its units (a pallet of loose goods, or a pallet not of case form, is one).
struct SSummaryCounts
{
    int nBara = 0, nInner = 0, nUnits = 0;
};

// Loose pieces of a load and of what it carries; an unlimited carton (-1) adds none.
int LoosePieces(CGLElement* pLoad, int nDepth = 0)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return std::max(0, pCarton->CountPackPieces(0));
    int n = 0;
    if (pLoad != nullptr && nDepth < 64 &&
        (dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr ||
         dynamic_cast<CGLPallet*>(pLoad) != nullptr))
        for (const CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
            for (CGLElement* p : *pList)
                n += LoosePieces(p, nDepth + 1);
    return n;
}

// Inner packs and units of a load, as the load counts them.
void AddPackCounts(CGLElement* pLoad, SSummaryCounts& counts, int nDepth = 0)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        counts.nInner += pCarton->CountInnerPacks();
    else if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pLoad))
    {
        counts.nInner += pBara->CountInnerPacks();
        counts.nUnits += pBara->IsNotCaseForm();
    }
    else if (auto* pPallet = dynamic_cast<CGLPallet*>(pLoad); pPallet != nullptr && nDepth < 64)
    {
        // A pallet sums its loads; of case form (Form 2) it is an inner pack, otherwise a unit.
        for (CGLElement* p : pPallet->m_WorkList)
            AddPackCounts(p, counts, nDepth + 1);
        const bool bCase = pPallet->GetForm() == 2;
        counts.nInner += bCase ? 1 : 0;
        counts.nUnits += bCase ? 0 : 1;
    }
}

// Each key of a map followed by ";" (an empty map gives an empty text).
template <class TMap> std::string JoinKeys(const TMap& map)
{
    std::string str;
    for (const auto& entry : map)
        str += entry.first + ";";
    return str;
}
} // namespace

std::string CGLKarioki::CheckoutReturnContainers(std::string& strOut,
                                                 const std::string& /*strOrder*/,
                                                 const std::string& /*strBarCode*/,
                                                 const std::string& /*strDestination*/,
                                                 const std::string& /*strSortingCode*/)
{
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveTargets();
    SSummaryCounts counts;
    CTextCountMap products, texts;
    CInsertionOrderedMap<std::string> named;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy())
            continue;
        if (m_bJobRequestKind[5] == 0 || m_KindTargets[5].empty() || (RaisedBits(p) & 64) != 0)
            break;
        CGLElement* pReserved = nullptr;
        if (m_bReserveAtTarget[5] != 0 && (pReserved = ReserveAtTarget(5, p)) == nullptr)
            break;
        SendJobRequests(m_KindTargets[5], p, pReserved);
        counts.nBara += LoosePieces(p);
        AddPackCounts(p, counts);
        // Product entries "code:extension" of the products the product master knows, and the
        // load's named values.
        p->FillDataMaps(products, texts, 0);
        p->CopyAttributesFrom(named);
        AddRaisedBits(p, 64);
    }
    strOut = qtext::Format("%d,%d,%d,%s,%s", counts.nBara, counts.nInner, counts.nUnits,
                           JoinKeys(named).c_str(), JoinKeys(products).c_str());
    return strOut;
}

// ---- Orders ----

int CGLKarioki::AcceptOrder(const std::string& strBatchID, const std::string& strOrderPath)
{
    // The file name: after the folder's last separator, a backslash or (in a path made native)
    // a slash; the whole text when there is none. Its title (an extension is no part of it) is
    // "E", a group of 1 to 3 characters, then three groups of 2 characters, as the order queue
    // reads the batch of the same file.
    std::string strFolder, strName, strGroup, strA, strB, strC;
    SplitDirAndFileName(strOrderPath, strFolder, strName);
    if (SplitEFileTitle(strName, strGroup, strA, strB, strC) == 0)
        return 0;
    if (!(m_strWorkArea.empty() || strA == m_strWorkArea || strA == "nn"))
        return 0;
    if (!(m_strWorkType.empty() || strB == m_strWorkType))
        return 0;
    if (!(m_strOrderKey.empty() || strC == m_strOrderKey))
        return 0;
    if (m_strCurrentOrder.empty())
    {
        m_strCurrentOrder = strOrderPath;
        if (!HasBatchID(strBatchID))
            m_listBatchIDs.push_back(strBatchID);
        return 1;
    }
    m_listPendingOrders.push_back(strOrderPath);
    return 0;
}

// ---- Check-out ----

void CGLKarioki::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_listTransportInstructions.push_back(pMessage);
}

void CGLKarioki::SyncCheckouts()
{
    const std::vector<CMessage*>& list = m_listTransportInstructions;
    if (m_Checkouts.size() == list.size() &&
        std::equal(list.begin(), list.end(), m_Checkouts.begin(),
                   [](const CMessage* p, const SCheckout& c) { return p == c.m_pMessage; }))
        return;
    // Read once when the message comes: a check-out waiting for its load costs no parameter
    // look-up in the steps it waits.
    m_Checkouts.clear();
    m_Checkouts.reserve(list.size());
    for (CMessage* p : list)
    {
        SCheckout c;
        c.m_pMessage = p;
        if (p != nullptr && p->GetCommand() == "CHECKOUT_PALLET")
        {
            c.m_bCheckout = true;
            c.m_bContents = p->GetIntParam("m_nShipLevel") == 1;
            c.m_strCode = p->GetStringParam("Barcode");
        }
        m_Checkouts.push_back(std::move(c));
    }
}

void CGLKarioki::ProcessCheckoutInstructions()
{
    if (m_listTransportInstructions.empty())
        return;
    SyncCheckouts();
    for (std::size_t i = 0; i < m_Checkouts.size(); ++i)
    {
        const SCheckout& c = m_Checkouts[i];
        if (!c.m_bCheckout)
            continue;
        const bool bDone =
            c.m_bContents ? CheckoutContents(c.m_strCode) : CheckoutLoad(c.m_strCode);
        if (bDone)
        {
            CMessage* pMessage = c.m_pMessage;
            m_listTransportInstructions.erase(m_listTransportInstructions.begin() +
                                              static_cast<std::ptrdiff_t>(i));
            m_Checkouts.erase(m_Checkouts.begin() + static_cast<std::ptrdiff_t>(i));
            delete pMessage;
            return;
        }
    }
}

bool CGLKarioki::CheckoutLoad(const std::string& strCode)
{
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveTargets();
    bool bFound = false;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strBarCode != strCode)
            continue;
        bFound = true;
        if (auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(m_pCheckoutTarget))
            pReceiver->RequestJob(MakeJob(p, std::string()), false);
    }
    return bFound;
}

bool CGLKarioki::CheckoutContents(const std::string& strCode)
{
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveTargets();
    bool bFound = false;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || p->m_strBarCode != strCode)
            continue;
        bFound = true;
        auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(m_pCheckoutTarget);
        if (pReceiver == nullptr)
            continue;
        for (CGLElement* pItem : p->GetWorkList())
            if (pItem != nullptr)
                pReceiver->RequestJob(MakeJob(pItem, std::string()), false);
        if (IsKindOfClassName(p, "CGLPickingCart"))
            for (CGLElement* pItem : p->GetWorkList2())
                if (pItem != nullptr)
                    pReceiver->RequestJob(MakeJob(pItem, std::string()), false);
    }
    return bFound;
}
