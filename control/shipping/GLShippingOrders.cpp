// The shipping controller's order-driven mode: order-file intake, shipment requests, stock
// checks and reservations, the order messages per device with twin orders, and the dispatch.
#include "control/GLOrderScheduler.h"
#include "control/shipping/GLShippingController.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/DocumentRecord.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "kernel/PathFinder.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// These words are the contract between the code that queues a request (GetBatchNo,
// RequestShipment) and RequestKind, which turns them back into an ERequest. A waiting message that
// carries another word is read as REQUEST_OTHER, and RequestStep deletes it without making an
// order.
const char* const CHECK_ZAIKO = "CHECK_ZAIKO";
const char* const SHIP_REQUEST = "SHIP_REQUEST";
const char* const SHIP_REQUEST_BARCODE = "SHIP_REQUEST_BARCODE";
// Seconds until the request's next attempt. While the order step runs, the current value lives in
// SCountdown, so the parameter on the message may lag behind until WriteCountdowns has run.
const char* const INTERVAL = "m_fCheakInterval";
// Attaches one order, which the message only points to: it stays with the order file and
// DeleteMessage leaves it alone. The list under OrderList is different, for it belongs to the
// message and is deleted with it.
const char* const ORDER_DATA = "OrderData";
const char* const ORDER_LIST = "OrderList";

// The requests the order step serves, by their command word.
enum ERequest
{
    REQUEST_CHECK,
    REQUEST_SHIP,
    REQUEST_BARCODE,
    REQUEST_OTHER
};

int RequestKind(const std::string& strCommand)
{
    if (strCommand == CHECK_ZAIKO)
        return REQUEST_CHECK;
    if (strCommand == SHIP_REQUEST)
        return REQUEST_SHIP;
    return strCommand == SHIP_REQUEST_BARCODE ? REQUEST_BARCODE : REQUEST_OTHER;
}

bool IsOneOf(const std::string& str, std::initializer_list<const char*> set)
{
    return std::any_of(set.begin(), set.end(), [&](const char* p) { return str == p; });
}
// The kind is a two-digit text and the tests below read it in two ways. A first digit of 1 means
// the order goes to an output section; the second digit says how the load is found: 1 by location,
// 2 by a stock check, 3 by bar code. So "13" is per order, by bar code and to an output.
// GetBatchNo passes over a section whose kind is none of the six.
bool IsPerOrder(const std::string& k)
{
    return IsOneOf(k, {"01", "03", "11", "13"});
}
bool IsStockCheck(const std::string& k)
{
    return IsOneOf(k, {"02", "12"});
}
bool IsToOutput(const std::string& k)
{
    return IsOneOf(k, {"11", "12", "13"});
}
bool IsByLocation(const std::string& k)
{
    return IsOneOf(k, {"01", "11"});
}
bool IsByBarcode(const std::string& k)
{
    return IsOneOf(k, {"03", "13"});
}

enum class EDevice
{
    none,
    crane,
    track,
    stock,
    station
};

// Asked by the dispatch in every step while a device's orders wait.
EDevice KindOf(const CGLElement* p)
{
    // The first test that matches decides, so the order counts for a type that could pass more
    // than one. Callers static_cast to the class that belongs to the returned value, so each value
    // must stay tied to its cast here. Dispatch also passes null for a key that no linked device
    // has, and counts on getting none back.
    if (CachedCast<const CGLCrane>(p) != nullptr)
        return EDevice::crane;
    if (CachedCast<const CGLLinearTrackSystem>(p) != nullptr)
        return EDevice::track;
    if (CachedCast<const CGLStock>(p) != nullptr)
        return EDevice::stock;
    if (CachedCast<const CGLKarioki>(p) != nullptr)
        return EDevice::station;
    return EDevice::none;
}

// The load at a location of a crane, linear track system, stock or temporary-placement station;
// a non-zero mask refuses a load that has any of its bits and sets them on the one found. A
// stock's location codes carry its JobArea, its cells answer to its LocationPrefix; a station
// answers its own code, "station name,bar code".
CGLElement* LocationLoadOf(CGLElement* p, const std::string& strName, int nBank, int nBay,
                           int nLevel, unsigned nMask)
{
    switch (KindOf(p))
    {
    case EDevice::crane:
    case EDevice::track:
    case EDevice::station:
        // The bank goes in as the location code states it. The bank counted from the device's
        // first one, which FindHolder works out, is meant for the order messages only.
        return p->FindCellObject(strName, nBank, nBay, nLevel, static_cast<int>(nMask));
    case EDevice::stock:
    {
        auto* pStock = static_cast<CGLStock*>(p);
        return strName == pStock->GetJobArea()
                   ? pStock->FindCellObject(pStock->GetLocationPrefix(), nBank, nBay, nLevel,
                                            static_cast<int>(nMask))
                   : nullptr;
    }
    default:
        return nullptr;
    }
}

// Stocks may share a JobArea; each holds the banks of its own racks. Asked of the racks' banks,
// not of the stock's rack-start test, which adds a rack's start bay and misses the banks of racks
// whose bays start after 1.
bool StockHasBank(CGLElement* pStock, int nBank)
{
    for (CGLElement* p : pStock->m_WorkList)
        if (p != nullptr && p->GetBank() == nBank && dynamic_cast<CGLRack*>(p) != nullptr)
            return true;
    return false;
}

// Zero stands for an option that names no purpose; MakeOrderMessage then leaves m_nPurpose off the
// message altogether.
int PurposeOf(const std::string& strOption)
{
    const std::string str = NormalizeWord(strOption);
    return str == "picking" ? 2 : str == "replenish" ? 4 : str == "depalletize" ? 8 : 0;
}

// The order list a stock check owns: the orders themselves stay the order file's.
class COrderRefList : public CObList
{
};
} // namespace

// ---- Queues ----

CGLShippingController::SPending* CGLShippingController::FindPending(const std::string& strKey)
{
    // The pointer leads into m_Pending, so it holds only until an entry is added or erased. That
    // is why RequestStep asks for it again after it has made orders.
    for (SPending& pending : m_Pending)
        if (pending.m_strKey == strKey)
            return &pending;
    return nullptr;
}

// Though const, this changes the messages: the countdown texts are brought up to date first, so
// that a reader of the parameters sees the current values. Null means that nothing has an entry
// under the key. The list is the live one inside m_Pending, so do not hold the pointer across a
// QueueMessage.
const std::vector<CMessage*>* CGLShippingController::FindQueue(const std::string& strKey) const
{
    for (const SPending& pending : m_Pending)
        if (pending.m_strKey == strKey)
        {
            WriteCountdowns(pending);
            return &pending.m_Messages;
        }
    return nullptr;
}

// Fills the countdowns on demand, up to and including i, which must be a valid index into the
// messages. The reference points into a vector that grows here and is shortened when a request is
// finished, so it must not be kept past either.
CGLShippingController::SCountdown& CGLShippingController::CountdownAt(SPending& pending,
                                                                      std::size_t i)
{
    std::vector<SCountdown>& waits = pending.m_Countdowns;
    CMessage* pRequest = pending.m_Messages[i];
    if (i < waits.size() && waits[i].m_pRequest == pRequest)
        return waits[i];
    // Only the order step takes requests out and others are queued at the end, so the entries
    // match the list's first requests; should they not, those left are written and read again.
    for (std::size_t k = i; k < waits.size(); ++k)
        if (std::find(pending.m_Messages.begin(), pending.m_Messages.end(), waits[k].m_pRequest) !=
                pending.m_Messages.end() &&
            waits[k].m_bSet)
            waits[k].m_pRequest->SetFloatParam(INTERVAL, waits[k].m_fSet);
    // Entries before i are kept and the rest is read anew. With two entries and i = 4, nothing is
    // cut and the entries 2, 3 and 4 are read from their messages; with five entries and a
    // mismatch at i = 1, only entry 0 stays and entry 1 is read again.
    waits.resize(std::min(waits.size(), i));
    for (std::size_t k = waits.size(); k <= i; ++k)
    {
        CMessage* p = pending.m_Messages[k];
        // m_bSet starts out false, so WriteCountdowns leaves the message's own text untouched
        // until SetCountdown has given a new value.
        waits.push_back(SCountdown{p, RequestKind(p->GetCommand()),
                                   static_cast<float>(p->GetFloatParam(INTERVAL))});
    }
    return waits[i];
}

int CGLShippingController::LevelAt(SPending& pending, std::size_t i)
{
    // Orders wait here sub-step after sub-step while their level's track is busy; their level
    // does not change while the controller holds them. Orders are queued at the end and only the
    // dispatch takes them out; should the entries not match the list, those left are read again.
    auto& levels = pending.m_Levels;
    const std::vector<CMessage*>& list = pending.m_Messages;
    if (i < levels.size() && levels[i].first == list[i])
        return levels[i].second;
    // Refilled as in CountdownAt, but with nothing to write back first, since levels are only read
    // and never changed here.
    levels.resize(std::min(levels.size(), i));
    for (std::size_t k = levels.size(); k <= i; ++k)
        levels.emplace_back(list[k], list[k]->GetIntParam("Level"));
    return levels[i].second;
}

// Keeps both the value as set and the value as it would read after passing through the parameter's
// text. Counting on with the second makes a countdown held in memory run the same as one that was
// written to its message and read back, for instance across a save.
void CGLShippingController::SetCountdown(SCountdown& wait, float fSeconds)
{
    wait.m_fSet = fSeconds;
    wait.m_fLeft = CMessageParam::FloatAsRead(fSeconds);
    wait.m_bSet = true;
}

// Every m_pRequest must still be alive here. RequestStep keeps to this by erasing a request's
// countdown before it deletes the request.
void CGLShippingController::WriteCountdowns(const SPending& pending)
{
    for (const SCountdown& wait : pending.m_Countdowns)
        if (wait.m_bSet)
            wait.m_pRequest->SetFloatParam(INTERVAL, wait.m_fSet);
}

// Where two linked devices share a name, the first in the list is the one found, so the orders
// queued under that name all go to it.
CGLElement* CGLShippingController::FindLinked(const std::string& strName) const
{
    for (CGLElement* p : m_TargetList)
        if (p != nullptr && p->m_strName == strName)
            return p;
    return nullptr;
}

// The one way to get rid of a message that was not handed to a device: a plain delete would leak
// the order list of a stock check. The orders in that list are not touched.
void CGLShippingController::DeleteMessage(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    delete dynamic_cast<CObList*>(pMessage->LookupAttachedObject(ORDER_LIST));
    delete pMessage;
}

void CGLShippingController::DeletePendingMessages()
{
    for (SPending& pending : m_Pending)
        for (CMessage* p : pending.m_Messages)
            DeleteMessage(p);
    // Clearing the entries also drops the countdowns and levels, which still point at the messages
    // just deleted.
    m_Pending.clear();
}

// Requests waiting under the controller's own key count too, so a stock check that keeps failing
// holds the controller at work and its schedulers untold. With no entries at all the answer is
// true.
bool CGLShippingController::AllQueuesEmpty() const
{
    return std::all_of(m_Pending.begin(), m_Pending.end(),
                       [](const SPending& p) { return p.m_Messages.empty(); });
}

// Takes the message over. On return it may be queued, joined to the one before it and deleted, or
// deleted because the carriage mode is neither 1 nor 2, so a caller must set its parameters
// beforehand and not touch it afterwards without first checking that it is still in the queue.
void CGLShippingController::QueueMessage(const std::string& strKey, CMessage* pMessage)
{
    SPending* pPending = FindPending(strKey);
    if (pPending == nullptr)
    {
        // The device is looked up once, when its entry is made; Dispatch tries again if it was not
        // linked then. Adding an entry may move the others, so pointers into m_Pending taken
        // earlier are stale from here on.
        m_Pending.push_back(SPending{strKey, FindLinked(strKey), {}, {}, {}});
        pPending = &m_Pending.back();
    }
    std::vector<CMessage*>& list = pPending->m_Messages;
    // The first message of a queue goes in whatever the carriage mode is, since there is nothing
    // to join it to.
    if (m_nCarriageMode == 1 || list.empty())
    {
        list.push_back(pMessage);
        return;
    }
    if (m_nCarriageMode != 2)
    {
        // No carriage mode to queue it by: the message goes nowhere.
        DeleteMessage(pMessage);
        return;
    }
    CMessage* pA = list.back();
    CMessage* pB = pMessage;
    // From here on the mode is 2 and the new order may become the second half of the last one
    // queued. Only that last one is considered, so the order of the queue never changes.
    const int aA[3] = {pA->GetIntParam("m_nCraneBankDestination"),
                       pA->GetIntParam("m_nCraneBayDestination"),
                       pA->GetIntParam("m_nCraneLevelDestination")};
    const int aB[3] = {pB->GetIntParam("m_nCraneBankDestination"),
                       pB->GetIntParam("m_nCraneBayDestination"),
                       pB->GetIntParam("m_nCraneLevelDestination")};
    const bool bSameCell = aA[0] == aB[0] && aA[1] == aB[1] && aA[2] == aB[2];
    const bool bAnyZero = std::find(aA, aA + 3, 0) != aA + 3 || std::find(aB, aB + 3, 0) != aB + 3;
    // Queued on its own unless the last order is still a single one, which mode 3 marks. Two
    // orders for one and the same cell are joined only if its bank, bay and level are all
    // non-zero: (1,5,3) with (1,5,3) may join, (1,5,0) with (1,5,0) may not. Different cells, such
    // as (2,5,1) and (2,6,1), pass on to the mode test alone.
    if (pB == pA || (bSameCell && bAnyZero) || pA->GetIntParam("m_nNyuSyukoMode") != 3)
    {
        list.push_back(pMessage);
        return;
    }
    // Changing 3 to 7 also closes the pair: a third order finds 7, is queued on its own and can
    // take the fourth. Orders A, B, C, D, all in mode 3, so become A with B and C with D.
    pA->SetIntParam("m_nNyuSyukoMode", 7);
    pA->SetIntParam("m_nMessageType2", 6);
    pA->SetIntParam("m_nCraneBankDestination2", aB[0]);
    pA->SetIntParam("m_nCraneBayDestination2", aB[1]);
    pA->SetIntParam("m_nCraneLevelDestination2", aB[2]);
    // The second order lives on only in the parameters ending in 2, because pB is deleted at the
    // end. Whatever a device needs to know about the second order must be copied in this block.
    pA->SetStringParam("m_strIOSecitionName2", pB->GetStringParam("m_strIOSecitionName"));
    pA->SetStringParam("m_strDestination2", pB->GetStringParam("m_strDestination"));
    pA->SetStringParam("m_strWorkName2", pB->GetStringParam("m_strWorkName"));
    pA->SetIntParam("m_nDepalltizeCount2", pB->GetIntParam("m_nDepalltizeCount"));
    pA->SetStringParam("m_strBunkiCode2", pB->GetStringParam("m_strBunkiCode"));
    pA->SetIntParam("m_nPurpose2", pB->GetIntParam("m_nPurpose"));
    pA->SetStringParam("SeqID2", pB->GetStringParam("SeqID"));
    pA->SetStringParam("BatchID2", pB->GetStringParam("BatchID"));
    pA->SetBoolParam("bBatchLast2", pB->GetBoolParam("bBatchLast"));
    DeleteMessage(pB);
}

// ---- Devices ----

CGLElement* CGLShippingController::FindHolder(const std::string& strName, int nBank,
                                              int& nConverted) const
{
    // A station is named in the code together with a load's bar code: "ST1,0042" gives "ST1".
    // Without a comma find returns npos and the whole name is kept.
    const std::string strStation = strName.substr(0, strName.find(','));
    for (CGLElement* p : m_TargetList)
    {
        switch (KindOf(p))
        {
        case EDevice::crane:
        {
            auto* pCrane = static_cast<CGLCrane*>(p);
            if (pCrane->GetJobArea() == strName && nBank >= pCrane->GetFirstBank() &&
                nBank < pCrane->GetFirstBank() + pCrane->GetBankCount())
            {
                // Turns the bank of the location code into one counted from 1 within this crane.
                // With first bank 5 and two banks, the crane serves 5 and 6, and bank 6 becomes 6
                // - 5 + 1 = 2. Cranes sharing a JobArea are told apart by these ranges.
                nConverted = nBank - pCrane->GetFirstBank() + 1;
                return p;
            }
            break;
        }
        case EDevice::track:
        {
            auto* pTrack = static_cast<CGLLinearTrackSystem*>(p);
            // A track system answers for exactly two banks, the first and the one after it, so the
            // converted bank is 1 or 2.
            if (pTrack->GetJobArea() == strName && nBank >= pTrack->GetFirstBank() &&
                nBank <= pTrack->GetFirstBank() + 1)
            {
                nConverted = nBank - pTrack->GetFirstBank() + 1;
                return p;
            }
            break;
        }
        case EDevice::stock:
            if (p->GetJobArea() == strName && StockHasBank(p, nBank))
            {
                // A stock's orders carry the bank unchanged, since StockHasBank compares it with
                // the racks' own numbers.
                nConverted = nBank;
                return p;
            }
            break;
        case EDevice::station:
            if (p->m_strName == strStation)
            {
                // A station has no banks. Its load is identified by the bar code after the comma,
                // so the bank asked for plays no part in the match.
                nConverted = 0;
                return p;
            }
            break;
        case EDevice::none:
            break;
        }
    }
    // nConverted is left as the caller set it. Callers that hold a reservation for the cell must
    // release it when they get null, because no order will carry the load away.
    return nullptr;
}

CGLElement* CGLShippingController::ReserveAt(const std::string& strName, int nBank, int nBay,
                                             int nLevel)
{
    // Stations too: the stock check counts their loads, and a load it counted that could never
    // be reserved would make the check fail for ever.
    for (CGLElement* p : m_TargetList)
    {
        // Finding and marking happen in one call: mask 1 passes over a load whose bit 0 is set and
        // sets that bit on the one returned. Asking twice for a cell therefore does not yield the
        // same load twice, unless ReleaseAt has cleared the bit in between.
        CGLElement* pLoad = LocationLoadOf(p, strName, nBank, nBay, nLevel, 1u);
        if (pLoad != nullptr)
            return pLoad;
    }
    return nullptr;
}

void CGLShippingController::ReleaseAt(const std::string& strName, int nBank, int nBay, int nLevel)
{
    for (CGLElement* p : m_TargetList)
    {
        // Mask 0 refuses nothing and marks nothing, which is needed here because the load looked
        // for is a reserved one.
        CGLElement* pLoad = LocationLoadOf(p, strName, nBank, nBay, nLevel, 0u);
        if (pLoad != nullptr)
        {
            // Clears bit 0 only and keeps the other flags: a flag word of 5 becomes 4.
            pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) & ~1u);
            return;
        }
    }
}

bool CGLShippingController::FindByBarcode(const std::string& strCode, std::string& strName,
                                          int& nBank, int& nBay, int& nLevel)
{
    for (CGLElement* p : m_TargetList)
    {
        // A hit comes back already reserved, so the caller must either make an order for it or
        // release it. Stations are not asked, so a bar code that only a station holds counts as
        // not found and the request goes on waiting.
        const EDevice kind = KindOf(p);
        if (kind == EDevice::crane && static_cast<CGLCrane*>(p)->FindPalletLocationByBarCode(
                                          strCode, strName, nBank, nBay, nLevel, 1))
            return true;
        if (kind == EDevice::track && static_cast<CGLLinearTrackSystem*>(p)->FindPalletByBarCode(
                                          strCode, &strName, &nBank, &nBay, &nLevel, 1))
            return true;
        if (kind == EDevice::stock && static_cast<CGLStock*>(p)->FindAndLockLoadByBarCode(
                                          strCode, &strName, &nBank, &nBay, &nLevel, 1))
        {
            strName = p->GetJobArea(); // the location codes name a stock by its JobArea
            return true;
        }
    }
    // On a miss the outputs are reset, whatever the devices asked may have left in them.
    strName.clear();
    nBank = nBay = nLevel = 0;
    return false;
}

int CGLShippingController::CountStock(const std::string& strProduct,
                                      const std::string& strDestination,
                                      const std::string& strRoute,
                                      std::vector<std::string>& locations)
{
    // The return value counts the pieces for this one product, while the codes are added to
    // whatever locations already holds. RequestStep uses this to gather the loads of all the
    // orders of a check in one list. Nothing is reserved here, so a count may be out of date once
    // other orders have been made.
    int nCount = 0;
    CElementList loads;
    for (CGLElement* p : m_TargetList)
        switch (KindOf(p))
        {
        case EDevice::crane:
            nCount += static_cast<CGLCrane*>(p)->CountProductInRacks(strProduct, strDestination,
                                                                     strRoute, locations);
            break;
        case EDevice::track:
            // Pallets keep the system's own bank (1, 2); the location code has the global one.
            nCount += static_cast<CGLLinearTrackSystem*>(p)->CountProduct(
                strProduct, strDestination, strRoute, locations);
            break;
        case EDevice::stock:
            // Coded under the stock's JobArea, which FindHolder looks for: the stock's own count
            // codes its loads under its location prefix.
            loads.clear();
            for (CGLElement* pRack : p->m_WorkList)
                if (auto* pStockRack = dynamic_cast<CGLRack*>(pRack))
                    pStockRack->CollectLoadsByBarCode(0, 0, std::string(), loads, false);
            nCount += CountProductInPalletList(loads, strProduct, strDestination, strRoute,
                                               p->GetJobArea(), 0, locations);
            break;
        case EDevice::station:
            // Each load on its own: its code is the station's name and its bar code. A name or
            // bar code with a minus sign could not be read back from the code: not counted.
            if (p->m_strName.find('-') != std::string::npos)
                break;
            for (CGLElement* pLoad : p->m_WorkList)
            {
                if (pLoad == nullptr || pLoad->IsDummy() ||
                    pLoad->m_strBarCode.find_first_of("-,") != std::string::npos)
                    continue;
                loads.assign(1, pLoad);
                // The helper is used for its count only. The codes it produces go into this
                // scratch list and are dropped, since a station's loads are listed under the code
                // built below.
                std::vector<std::string> found;
                const int n = CountProductInPalletList(loads, strProduct, strDestination, strRoute,
                                                       std::string(), 0, found);
                if (n <= 0)
                    continue;
                // A load "0042" at station "ST1" becomes "ST1,0042-00-00-00". The name part, comma
                // included, is what FindHolder and the station's own look-up expect; bank, bay and
                // level are zero because they have no meaning there.
                std::string strCode = p->m_strName + "," + pLoad->m_strBarCode + "-00-00-00";
                // The list is shared by the orders of one check, so the code may be there already
                // from an earlier order for the same load. Its pieces are still added to this
                // order's count.
                if (std::find(locations.begin(), locations.end(), strCode) == locations.end())
                    locations.push_back(std::move(strCode));
                nCount += n;
            }
            break;
        default:
            break;
        }
    return nCount;
}

CGLElement* CGLShippingController::FindOutputSection(CGLElement* pDevice,
                                                     const std::string& strOutput) const
{
    if (auto* pCrane = dynamic_cast<CGLCrane*>(pDevice))
    {
        // The section named by the order comes first; the fallback lets an order ship even when
        // the crane has no section of that name.
        if (CGLElement* p = pCrane->FindIOSection(strOutput, 2))
            return p;
        return pCrane->FindIOSectionOfKind(1);
    }
    if (auto* pTrack = dynamic_cast<CGLLinearTrackSystem*>(pDevice))
    {
        // The named port is used only if the track system has it and the document can supply the
        // element. If either fails, the port the system offers itself is taken.
        if (!strOutput.empty() && pTrack->HasReserverPort(strOutput, 1) && m_pDocument != nullptr)
            if (CGLElement* p = m_pDocument->FindElementByName(strOutput))
                return p;
        return pTrack->FindReserverPort(1);
    }
    // Stocks and stations have no output section here, so orders of the kinds "11", "12" and "13"
    // that resolve to one of them end with message 802 in the callers.
    return nullptr;
}

// Tells the merge conveyors between the output section and the element on ControlConnect1 that
// this load is coming, by adding it to their waiting queues in route order. Nothing is reported
// back: if the target or the route is missing, the order is queued all the same, just without the
// announcement.
void CGLShippingController::AnnounceOnRoute(CGLElement* pSection, CGLElement* pLoad)
{
    if (pSection == nullptr || pLoad == nullptr)
        return;
    CConnectionPos pos;
    CGLElement* pTarget = FindFirstConnection(this, "ControlConnect1", pos);
    if (pTarget == nullptr)
    {
        ShowMessageBox("ERROR");
        return;
    }
    CPathFinder finder;
    CRouteList route;
    double dDistance = 0.0;
    if (!finder.FindRoute(pSection, pTarget, false, dDistance, route))
        return;
    for (CRouteNodeOwner* pOwner : route)
    {
        auto* pElement = dynamic_cast<CGLElement*>(pOwner);
        if (pElement == nullptr)
            continue;
        // The shape kind is a cheap first filter; the casts below decide which elements really
        // keep a waiting queue.
        const int nKind = pElement->GetShapeKind();
        if (nKind < 10 || nKind > 13)
            continue;
        if (auto* pMerge = dynamic_cast<CGLMergeConveyer*>(pElement))
            pMerge->AppendToWaitingQueue(pLoad);
        else if (auto* pMerge2 = dynamic_cast<CGLLRMergeConveyer2*>(pElement))
            pMerge2->AppendToWaitingQueue(pLoad);
    }
}

// ---- Order messages ----

bool CGLShippingController::MakeOrderMessage(COrderData& order, const std::string& strName,
                                             int nBank, int nBay, int nLevel,
                                             const std::string& strGroup,
                                             const std::string& strBatch, const std::string& strSeq,
                                             const std::string& strKind)
{
    // Turns a load that is already reserved into a message on its device's queue. False comes back
    // only when an order to the output finds no section, and then the reservation is gone again,
    // so the caller may try later from the start. True means the order is finished with, which
    // includes the case that no device holds the cell.
    int nConverted = 0;
    CGLElement* pDevice = FindHolder(strName, nBank, nConverted);
    if (pDevice == nullptr)
    {
        // Reserved, but no linked device serves the cell: the mark goes, the order counts done.
        ShowMessageBox(503);
        ReleaseAt(strName, nBank, nBay, nLevel);
        return true;
    }
    const EDevice kind = KindOf(pDevice);
    CGLElement* pSection = nullptr;
    if (IsToOutput(strKind))
    {
        pSection = FindOutputSection(pDevice, order.m_strOutput);
        if (pSection == nullptr)
        {
            ShowMessageBox(802);
            ReleaseAt(strName, nBank, nBay, nLevel); // not shipped: the load is free again
            return false;
        }
    }
    auto* pMessage = new CMessage;
    // The message takes the form its receiver reads: a crane gets a message type and the crane
    // destination parameters, a track system or stock gets the command SHIP_PALLET with Bank, Bay
    // and Level. A station gets neither, here as in MakeRequestOrder.
    if (kind == EDevice::crane)
    {
        pMessage->SetIntParam("m_nMessageType", 6);
        pMessage->SetIntParam("m_nPriority", order.m_nPriority);
    }
    else if (kind != EDevice::station)
        pMessage->SetCommand("SHIP_PALLET");
    pMessage->SetStringParam("BatchID", strBatch);
    pMessage->SetStringParam("SeqID", strSeq);
    if (kind == EDevice::crane)
    {
        pMessage->SetIntParam("m_nCraneBankDestination", nConverted);
        pMessage->SetIntParam("m_nCraneBayDestination", nBay);
        pMessage->SetIntParam("m_nCraneLevelDestination", nLevel);
    }
    else if (kind != EDevice::station)
    {
        pMessage->SetIntParam("Bank", nConverted);
        pMessage->SetIntParam("Bay", nBay);
        pMessage->SetIntParam("Level", nLevel);
    }
    // For an order to the output this is the section really found, which may be the fallback and
    // not the one the order names. For the other kinds the order's own text is passed on
    // unchecked.
    pMessage->SetStringParam("m_strIOSecitionName",
                             pSection != nullptr ? pSection->m_strName : order.m_strOutput);
    pMessage->SetStringParam("m_strBarcode", order.m_strBarCode);
    pMessage->SetStringParam("m_strPalletDestination", order.m_strDestination);
    pMessage->SetStringParam("m_strShiwakeCode", order.m_strAssortCode);
    pMessage->SetIntParam("m_nDepalltizeCount", order.m_nQuantity);
    pMessage->SetStringParam("m_strBunkiCode", order.m_strBranchBit);
    pMessage->SetStringParam("m_strGroup", strGroup);
    // Must be set before QueueMessage, which joins a new order only to one whose mode is 3.
    pMessage->SetIntParam("m_nNyuSyukoMode", 3);
    // Any linked double-carriage crane that holds a load at the cell names it, not only the
    // first one linked: the order may be for a later one.
    if (IsByBarcode(strKind))
        for (CGLElement* p : m_TargetList)
            if (auto* pZeph = dynamic_cast<CGLZephMultiCrane*>(p))
                if (CGLElement* pLoad = pZeph->FindPalletAtCell(nBank, nBay, nLevel))
                {
                    pMessage->SetStringParam("m_strWorkName", pLoad->m_strName);
                    break;
                }
    if (const int nPurpose = PurposeOf(order.m_strOption); nPurpose != 0)
        pMessage->SetIntParam("m_nPurpose", nPurpose);
    if (float fTimer = 0.0f; order.GetTimerCount(fTimer))
        pMessage->SetFloatParam("m_fPowerOffTimer", fTimer);
    if (pSection != nullptr)
    {
        // The load already carries this order's reservation, so it is looked up with mask 0; mask
        // 1 would refuse it and nothing would be announced.
        AnnounceOnRoute(pSection, LocationLoadOf(pDevice, strName, nBank, nBay, nLevel, 0u));
    }
    // Last step on purpose: in carriage mode 2 the message may be joined to the one before it and
    // deleted inside this call.
    QueueMessage(pDevice->m_strName, pMessage);
    return true;
}

bool CGLShippingController::TryShip(COrderData& order, const std::string& strGroup,
                                    const std::string& strBatch, const std::string& strSeq,
                                    const std::string& strKind)
{
    // Reserves the order's load, then makes the message. False leaves no reservation behind,
    // whether the load was not to be had or the output section was missing, so the same order can
    // simply be tried again. A kind "01" or "11" uses the location of the order, "03" or "13" its
    // shipping bar code.
    std::string strName;
    int nBank = 0, nBay = 0, nLevel = 0;
    if (IsByLocation(strKind))
    {
        ParseLocationCode(order.m_strLocation, strName, nBank, nBay, nLevel);
        if (ReserveAt(strName, nBank, nBay, nLevel) == nullptr)
            return false;
    }
    else if (IsByBarcode(strKind))
    {
        if (!FindByBarcode(order.m_strShippingBarCode, strName, nBank, nBay, nLevel))
            return false;
    }
    return MakeOrderMessage(order, strName, nBank, nBay, nLevel, strGroup, strBatch, strSeq,
                            strKind);
}

void CGLShippingController::MakeRequestOrder(
    int nType, const std::string& strName, int nBank, int nBay, int nLevel, int nPurpose,
    const std::string& strOutput, const std::string& strBatch, const std::string& strDestination,
    const std::string& strShipBarcode, const std::string& strAssort, const std::string& strBranch,
    int nDepalletize, int nPriority)
{
    // The counterpart of MakeOrderMessage for a single shipment request, with its values passed
    // one by one because there is no COrderData behind it. The output is passed on as given: no
    // section is looked up and nothing is announced on a route.
    int nConverted = 0;
    CGLElement* pDevice = FindHolder(strName, nBank, nConverted);
    if (pDevice == nullptr)
    {
        ShowMessageBox(503);
        // Only a request by bar code comes here with a reservation, made by FindByBarcode. A
        // request by location has reserved nothing, and releasing its cell could take away the
        // mark that another order holds on the load.
        if (nType == 1)
            ReleaseAt(strName, nBank, nBay, nLevel);
        return;
    }
    const EDevice kind = KindOf(pDevice);
    auto* pMessage = new CMessage;
    if (kind == EDevice::crane)
    {
        pMessage->SetIntParam("m_nMessageType", 6);
        pMessage->SetIntParam("m_nPriority", nPriority);
    }
    else if (kind != EDevice::station)
        pMessage->SetCommand("SHIP_PALLET");
    pMessage->SetStringParam("BatchID", strBatch);
    if (kind == EDevice::crane)
    {
        pMessage->SetIntParam("m_nCraneBankDestination", nConverted);
        pMessage->SetIntParam("m_nCraneBayDestination", nBay);
        pMessage->SetIntParam("m_nCraneLevelDestination", nLevel);
    }
    else if (kind != EDevice::station)
    {
        pMessage->SetIntParam("Bank", nConverted);
        pMessage->SetIntParam("Bay", nBay);
        pMessage->SetIntParam("Level", nLevel);
    }
    pMessage->SetStringParam("m_strIOSecitionName", strOutput);
    pMessage->SetStringParam("m_strBarcode", strShipBarcode);
    pMessage->SetStringParam("m_strPalletDestination", strDestination);
    pMessage->SetStringParam("m_strShiwakeCode", strAssort);
    pMessage->SetIntParam("m_nDepalltizeCount", nDepalletize);
    pMessage->SetStringParam("m_strBunkiCode", strBranch);
    pMessage->SetIntParam("m_nNyuSyukoMode", 3);
    if (nType == 1) // any linked double-carriage crane's load at the cell, as for an order
        for (CGLElement* p : m_TargetList)
            if (auto* pZeph = dynamic_cast<CGLZephMultiCrane*>(p))
                if (CGLElement* pLoad = pZeph->FindPalletAtCell(nBank, nBay, nLevel))
                {
                    pMessage->SetStringParam("m_strWorkName", pLoad->m_strName);
                    break;
                }
    pMessage->SetIntParam("m_nPurpose", nPurpose);
    QueueMessage(pDevice->m_strName, pMessage);
}

// Expects the loads already reserved, with loads[i] standing at locations[i]. When it stops early,
// the orders made so far stay queued and only the rest is released: with five locations and a
// failure at index 2, orders 0 and 1 go out and the loads 2, 3 and 4 are free again.
void CGLShippingController::MakeLocationOrders(const std::vector<std::string>& locations,
                                               const std::vector<CGLElement*>& loads,
                                               const std::string& strShipLevel,
                                               const std::string& strKind)
{
    // The loads of the locations not ordered are free again: kept reserved, no later stock
    // check could count or ship them.
    const auto releaseFrom = [&loads](std::size_t nFirst)
    {
        for (std::size_t k = nFirst; k < loads.size(); ++k)
            if (loads[k] != nullptr)
                loads[k]->SetFlagWord(0, loads[k]->GetFlagWord(0) & ~1u);
    };
    for (std::size_t i = 0; i < locations.size(); ++i)
    {
        std::string strName;
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseLocationCode(locations[i], strName, nBank, nBay, nLevel);
        int nConverted = 0;
        CGLElement* pDevice = FindHolder(strName, nBank, nConverted);
        if (pDevice == nullptr)
        {
            ShowMessageBox(501);
            releaseFrom(i);
            return;
        }
        const EDevice kind = KindOf(pDevice);
        auto* pMessage = new CMessage;
        if (kind == EDevice::crane)
        {
            pMessage->SetIntParam("m_nMessageType", 6);
            pMessage->SetIntParam("m_nPriority", 0);
            pMessage->SetIntParam("m_nCraneBankDestination", nConverted);
            pMessage->SetIntParam("m_nCraneBayDestination", nBay);
            pMessage->SetIntParam("m_nCraneLevelDestination", nLevel);
        }
        else if (kind == EDevice::station)
        {
            pMessage->SetCommand("CHECKOUT_PALLET");
            // The reverse of the code built in CountStock: "ST1,0042" yields the bar code "0042",
            // which is how the station is told which load to give out.
            const auto nComma = strName.find(',');
            pMessage->SetStringParam("Barcode",
                                     nComma == std::string::npos ? "" : strName.substr(nComma + 1));
            if (strShipLevel == "shiplevel1")
                pMessage->SetIntParam("m_nShipLevel", 0);
            else if (strShipLevel == "shiplevel2")
                pMessage->SetIntParam("m_nShipLevel", 1);
        }
        else
        {
            pMessage->SetCommand("SHIP_PALLET");
            pMessage->SetIntParam("Bank", nConverted);
            pMessage->SetIntParam("Bay", nBay);
            pMessage->SetIntParam("Level", nLevel);
        }
        if (IsToOutput(strKind))
        {
            CGLElement* pLoad = i < loads.size() ? loads[i] : nullptr;
            CGLElement* pSection = nullptr;
            // No output name is passed in for these orders, so the device's own choice of section
            // is taken, not one by name as in FindOutputSection.
            if (kind == EDevice::crane)
                pSection = static_cast<CGLCrane*>(pDevice)->FindIOSectionOfKind(1);
            else if (kind == EDevice::track)
                pSection = static_cast<CGLLinearTrackSystem*>(pDevice)->FindReserverPort(1);
            if (pSection == nullptr)
            {
                ShowMessageBox(802);
                // The message is not in any queue yet, so nothing else would delete it.
                DeleteMessage(pMessage);
                releaseFrom(i);
                return;
            }
            pMessage->SetStringParam("m_strIOSecitionName", pSection->m_strName);
            AnnounceOnRoute(pSection, pLoad);
            // Marks only the load of the last location, so with three loads it is the one at index
            // 2. If an earlier location fails, the method has returned by then and no load gets
            // the mark.
            if (pLoad != nullptr && i + 1 == loads.size())
                pLoad->SetLoadMark2(1);
        }
        // Queued first, its carriage mode set after: it may join the order queued before it, and
        // then the message is gone.
        const std::vector<CMessage*>* pBefore = FindQueue(pDevice->m_strName);
        // The size is copied before queueing, because QueueMessage changes the list and, by adding
        // an entry, may move it, after which pBefore must not be used.
        const std::size_t nBefore = pBefore != nullptr ? pBefore->size() : 0;
        QueueMessage(pDevice->m_strName, pMessage);
        const std::vector<CMessage*>* pQueue = FindQueue(pDevice->m_strName);
        // A queue that has not grown means that the message was joined or dropped and no longer
        // exists. The pointer is then neither compared nor followed; only a message found at the
        // end of a grown queue gets its mode.
        if (pQueue != nullptr && pQueue->size() > nBefore && pQueue->back() == pMessage)
            pMessage->SetIntParam("m_nNyuSyukoMode", m_nCarriageMode == 1 ? 3 : 7);
    }
}

// ---- Intake ----

int CGLShippingController::GetBatchNo(const std::string& strOrderFileID)
{
    // Works through an order file: orders that can ship now are queued per device, those that
    // cannot become requests that RequestStep retries. The name is tried first, then the ID. The
    // result is 0 if the file is not loaded or an order to the output could not be made, otherwise
    // 1, even if every order is still waiting.
    auto* pDB = DocumentRecordOf<COrderFileDB>(this, &CDocumentRecord::m_pOrderFileDB);
    COrderInfo* pInfo = pDB != nullptr ? pDB->FindOrderInfo(strOrderFileID) : nullptr;
    if (pInfo == nullptr && pDB != nullptr)
        pInfo = pDB->FindOrderInfoByID(strOrderFileID);
    if (pInfo == nullptr)
    {
        Trace(qtext::Format("order file %s is not loaded", strOrderFileID.c_str()), 7);
        return 0;
    }
    const std::string strBatch = pInfo->m_strID;
    // The schedulers hear when what this file queued has gone out, also when the file stops
    // early: the orders queued before the failing one still go out.
    m_bSchedulersTold = false;
    for (int nKind = 0; nKind < COrderInfo::SectionKindCount; ++nKind)
        for (CObject* pObject : pInfo->GetSectionList(nKind))
        {
            auto* pSection = dynamic_cast<COrderSection*>(pObject);
            // A file may hold sections for several controllers; each one picks those that carry
            // its own name.
            if (pSection == nullptr || pSection->m_strOrderSubDevice != m_strName)
                continue;
            const std::string strKind = pSection->m_strOrderKubun;
            if (IsPerOrder(strKind))
            {
                for (const std::string& strList : pSection->m_ListIDs)
                {
                    const COrderListAttr* pAttr = pSection->FindListAttr(strList);
                    const std::string strGroup = pAttr != nullptr ? pAttr->m_strGroup : "";
                    const CObList* pLines = pSection->FindOrderList(strList);
                    if (pLines == nullptr)
                        continue;
                    for (CObject* pLine : *pLines)
                    {
                        auto* pOrder = dynamic_cast<COrderData*>(pLine);
                        if (pOrder == nullptr ||
                            TryShip(*pOrder, strGroup, strBatch, strList, strKind))
                            continue;
                        // An order to the output is not kept for a retry: the intake stops here,
                        // and the rest of the file is neither tried nor queued. What was queued
                        // before stays.
                        if (IsToOutput(strKind))
                            return 0;
                        auto* pRequest = new CMessage;
                        pRequest->SetCommand(SHIP_REQUEST);
                        // Zero makes the request due at the next RequestStep. The recheck interval
                        // applies only from the first failure there.
                        pRequest->SetFloatParam(INTERVAL, 0.0f);
                        // A plain pointer into the loaded order file, so the file's orders must
                        // outlive the waiting request.
                        pRequest->SetAttachedObject(ORDER_DATA, pOrder);
                        pRequest->SetStringParam("Group", strGroup);
                        pRequest->SetStringParam("batchID", strBatch);
                        pRequest->SetStringParam("SeqID", strList);
                        pRequest->SetStringParam("Kubun", strKind);
                        QueueMessage(m_strName, pRequest);
                    }
                }
            }
            else if (IsStockCheck(strKind))
            {
                // One stock check per route and destination, in the order they first appear.
                std::vector<std::pair<std::string, COrderRefList*>> groups;
                for (const std::string& strList : pSection->m_ListIDs)
                {
                    const CObList* pLines = pSection->FindOrderList(strList);
                    if (pLines == nullptr)
                        continue;
                    for (CObject* pLine : *pLines)
                    {
                        auto* pOrder = dynamic_cast<COrderData*>(pLine);
                        if (pOrder == nullptr)
                            continue;
                        // The line break keeps the two parts apart. Joined directly, route "A"
                        // with destination "BC" and route "AB" with destination "C" would fall
                        // into one group.
                        const std::string strKey =
                            pOrder->m_strRoute + '\n' + pOrder->m_strDestination;
                        auto it = std::find_if(groups.begin(), groups.end(),
                                               [&](const auto& g) { return g.first == strKey; });
                        if (it == groups.end())
                        {
                            // The list is created here but owned by the request it is attached to
                            // below; DeleteMessage frees it once the check is over.
                            groups.emplace_back(strKey, new COrderRefList);
                            it = groups.end() - 1;
                        }
                        it->second->AddTail(pOrder);
                    }
                }
                for (auto& [strKey, pList] : groups)
                {
                    auto* pRequest = new CMessage;
                    pRequest->SetCommand(CHECK_ZAIKO);
                    pRequest->SetFloatParam(INTERVAL, 0.0f);
                    pRequest->SetAttachedObject(ORDER_LIST, pList);
                    QueueMessage(m_strName, pRequest);
                }
            }
        }
    // Marks the last message of every queue that is not empty, the waiting requests included. This
    // must follow the whole intake, as only then is it known which message is the last one.
    for (SPending& pending : m_Pending)
        if (!pending.m_Messages.empty())
            pending.m_Messages.back()->SetBoolParam("bBatchLast", 1);
    return 1;
}

int CGLShippingController::RequestShipment(
    int nType, const std::string& strRequest, int nPurpose, const std::string& strOutput,
    const std::string& strBatch, const std::string& strDestination,
    const std::string& strShipBarcode, const std::string& strAssort, const std::string& strBranch,
    int nDepalletize, int nPriority)
{
    // Type 1 reserves its load by bar code at once or leaves a request behind; type 0 goes
    // straight to an order without a reservation. The result 1 means the request was accepted, not
    // that a load was found.
    std::string strName;
    int nBank = 0, nBay = 0, nLevel = 0;
    if (nType == 1)
    {
        if (!FindByBarcode(strRequest, strName, nBank, nBay, nLevel))
        {
            // Every argument is stored on the message, since the retry in RequestStep has nothing
            // else to go by. The parameter names must match those read there.
            auto* pRequest = new CMessage;
            pRequest->SetCommand(SHIP_REQUEST_BARCODE);
            // The search has just failed, so the first retry waits a full recheck interval.
            pRequest->SetFloatParam(INTERVAL, m_fRecheckInterval);
            pRequest->SetIntParam("type", nType);
            pRequest->SetStringParam("strReq", strRequest);
            pRequest->SetIntParam("purpose", nPurpose);
            pRequest->SetStringParam("output", strOutput);
            pRequest->SetStringParam("batchID", strBatch);
            pRequest->SetStringParam("dest", strDestination);
            pRequest->SetStringParam("shipbar", strShipBarcode);
            pRequest->SetStringParam("assort", strAssort);
            pRequest->SetStringParam("branch", strBranch);
            pRequest->SetIntParam("depall", nDepalletize);
            pRequest->SetIntParam("priority", nPriority);
            QueueMessage(m_strName, pRequest);
            // Queued work reopens the round: the schedulers are told once more when all queues
            // have run empty.
            m_bSchedulersTold = false;
            return 1;
        }
    }
    else if (nType == 0)
        ParseLocationCode(strRequest, strName, nBank, nBay, nLevel);
    else
        return 0;
    MakeRequestOrder(nType, strName, nBank, nBay, nLevel, nPurpose, strOutput, strBatch,
                     strDestination, strShipBarcode, strAssort, strBranch, nDepalletize, nPriority);
    m_bSchedulersTold = false;
    return 1;
}

// ---- The order step ----

void CGLShippingController::RequestStep(float fDt)
{
    // Stock checks go first and the other requests second, so a check gets at the stock before the
    // single shipments do. Each pass touches the countdowns of its own requests only, so fDt is
    // taken off a waiting request once per step, not twice.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        SPending* pPending = FindPending(m_strName);
        if (pPending == nullptr)
            return;
        for (std::size_t i = 0; i < pPending->m_Messages.size();)
        {
            CMessage* pRequest = pPending->m_Messages[i];
            SCountdown& wait = CountdownAt(*pPending, i);
            const int nKind = wait.m_nKind;
            const bool bCheck = nKind == REQUEST_CHECK;
            if (bCheck != (nPass == 0))
            {
                ++i;
                continue;
            }
            const float t = wait.m_fLeft;
            if (t > 0.0f)
            {
                // With 0.5 s left and steps of 0.2 s the countdown goes 0.3, 0.1, -0.1, and the
                // request is tried in the step after that. The part below zero is not lost, as the
                // retry adds the interval to it.
                SetCountdown(wait, t - fDt);
                ++i;
                continue;
            }
            bool bDone = false;
            bool bRetry = false; // waits another recheck interval
            if (bCheck)
            {
                auto* pList = CachedCast<CObList>(pRequest->LookupAttachedObject(ORDER_LIST));
                if (pList == nullptr)
                    bDone = true; // a check without its order list (a damaged file) checks nothing
                else
                {
                    std::vector<std::string> locations;
                    bool bShort = false;
                    std::string strKind;
                    for (CObject* pObject : *pList)
                    {
                        auto* pOrder = CachedCast<COrderData>(pObject);
                        if (pOrder == nullptr)
                            continue;
                        // The last order with a section sets the kind for the whole check. That is
                        // enough, because GetBatchNo builds each list from the orders of a single
                        // section.
                        if (pOrder->GetSection() != nullptr)
                            strKind = pOrder->GetSection()->m_strOrderKubun;
                        const int nHave =
                            CountStock(pOrder->m_strProductID, pOrder->m_strDestination,
                                       pOrder->m_strRoute, locations);
                        if (nHave < pOrder->m_nQuantity)
                        {
                            // One short order holds back the whole group. Nothing has been
                            // reserved up to this point, so there is nothing to undo.
                            bShort = true;
                            break;
                        }
                    }
                    if (!bShort)
                    {
                        // A load counted for two orders is reserved and shipped once.
                        std::vector<std::string> unique;
                        // Besides shipping once, this keeps the check from blocking itself: the
                        // second ReserveAt for the same code would be refused because of the
                        // first, and the check would fail each time it came round. The order in
                        // which the codes first appear is kept.
                        for (const std::string& str : locations)
                            if (std::find(unique.begin(), unique.end(), str) == unique.end())
                                unique.push_back(str);
                        std::vector<CGLElement*> loads;
                        std::size_t nReserved = 0;
                        for (; nReserved < unique.size(); ++nReserved)
                        {
                            std::string strName;
                            int b = 0, y = 0, l = 0;
                            ParseLocationCode(unique[nReserved], strName, b, y, l);
                            // The load the device reserved, a linear track system's too: the
                            // last one of an order to the output gets the line-complete mark.
                            CGLElement* pLoad = ReserveAt(strName, b, y, l);
                            if (pLoad == nullptr)
                                break;
                            loads.push_back(pLoad);
                        }
                        // All or nothing. Of four loads with the third refused, nReserved is 2, so
                        // the loads 0 and 1 are released and the check waits. An empty list counts
                        // as fully reserved: no orders are made and the check is done.
                        if (nReserved == unique.size())
                        {
                            MakeLocationOrders(unique, loads, std::string(), strKind);
                            bDone = true;
                        }
                        else
                        {
                            // Not every load could be had: the marks go and the check waits;
                            // dropped, its orders would never ship.
                            for (std::size_t k = 0; k < nReserved; ++k)
                            {
                                std::string strName;
                                int b = 0, y = 0, l = 0;
                                ParseLocationCode(unique[k], strName, b, y, l);
                                ReleaseAt(strName, b, y, l);
                            }
                            bShort = true;
                        }
                    }
                    bRetry = bShort;
                }
            }
            else if (nKind == REQUEST_SHIP)
            {
                // The strings stored by GetBatchNo bring back the context the order itself does
                // not hold: group, batch, list and kind.
                auto* pOrder = CachedCast<COrderData>(pRequest->LookupAttachedObject(ORDER_DATA));
                if (pOrder == nullptr)
                    bDone = true;
                else if (TryShip(*pOrder, pRequest->GetStringParam("Group"),
                                 pRequest->GetStringParam("batchID"),
                                 pRequest->GetStringParam("SeqID"),
                                 pRequest->GetStringParam("Kubun")))
                    bDone = true;
                else
                    bRetry = true;
            }
            else if (nKind == REQUEST_BARCODE)
            {
                std::string strName;
                int b = 0, y = 0, l = 0;
                if (FindByBarcode(pRequest->GetStringParam("strReq"), strName, b, y, l))
                {
                    MakeRequestOrder(
                        pRequest->GetIntParam("type"), strName, b, y, l,
                        pRequest->GetIntParam("purpose"), pRequest->GetStringParam("output"),
                        pRequest->GetStringParam("batchID"), pRequest->GetStringParam("dest"),
                        pRequest->GetStringParam("shipbar"), pRequest->GetStringParam("assort"),
                        pRequest->GetStringParam("branch"), pRequest->GetIntParam("depall"),
                        pRequest->GetIntParam("priority"));
                    bDone = true;
                }
                else
                    bRetry = true;
            }
            else
                bDone = true; // no request of this controller's
            // Making orders may have queued under this key: find the list again.
            pPending = FindPending(m_strName);
            // The entry still exists, because the request being served is in its list until now.
            // It is removed from the messages and from the countdowns at the same index, which
            // keeps the two lists in step, and deleted only after that. i stays put, as the next
            // request has moved into its place.
            if (bDone)
            {
                auto& list = pPending->m_Messages;
                const auto it = std::find(list.begin(), list.end(), pRequest);
                if (it != list.end())
                {
                    const auto nAt = it - list.begin();
                    auto& waits = pPending->m_Countdowns;
                    if (nAt < static_cast<std::ptrdiff_t>(waits.size()))
                        waits.erase(waits.begin() + nAt);
                    list.erase(it);
                }
                DeleteMessage(pRequest);
            }
            else
            {
                // The countdown is looked up again, since making orders may have moved the entry
                // that wait refers to. The interval is added to t and not set afresh: with t =
                // -0.1 and 30 s the next wait is 29.9 s, so the rhythm does not drift by the
                // length of a step.
                if (bRetry)
                    SetCountdown(CountdownAt(*pPending, i), t + m_fRecheckInterval);
                ++i;
            }
        }
        // The pointer's distance from the start of m_Pending is the entry's index. If the first
        // pass empties the list, the second finds no entry and returns.
        if (pPending->m_Messages.empty())
            m_Pending.erase(m_Pending.begin() + (pPending - m_Pending.data()));
    }
}

void CGLShippingController::Dispatch()
{
    for (std::size_t k = 0; k < m_Pending.size();)
    {
        SPending& pending = m_Pending[k];
        // The controller's own key holds requests, not device orders; they are RequestStep's
        // business and must not reach a device.
        if (pending.m_strKey == m_strName)
        {
            ++k;
            continue;
        }
        if (pending.m_pDevice == nullptr)
            pending.m_pDevice = FindLinked(pending.m_strKey);
        CGLElement* pDevice = pending.m_pDevice;
        std::vector<CMessage*>& list = pending.m_Messages;
        switch (KindOf(pDevice))
        {
        case EDevice::crane:
        {
            auto* pCrane = static_cast<CGLCrane*>(pDevice);
            std::size_t n = 0;
            // The crane is asked before each message, since taking one may change its mode. Those
            // not handed over keep their place for the next step. The ones that were are only
            // dropped from the list, not deleted, as they are the crane's from then on.
            while (n < list.size() && pCrane->IsCraneModeNot7())
                pCrane->ReceiveTransportInstruction(list[n++]);
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
            break;
        }
        case EDevice::stock:
        case EDevice::station:
            // These devices are not asked whether they are ready: the whole queue is handed over
            // in one step.
            for (CMessage* p : list)
                pDevice->ReceiveTransportInstruction(p);
            list.clear();
            break;
        case EDevice::track:
        {
            auto* pTrack = static_cast<CGLLinearTrackSystem*>(pDevice);
            // May be shorter than the message list, as levels are read only as far as the dispatch
            // has asked. This is why the erase in hand checks the index first.
            auto& levels = pending.m_Levels;
            // Handed over: out of the list, and out of the levels read when it was among them.
            auto hand = [&](std::size_t i)
            {
                pTrack->ReceiveTransportInstruction(list[i]);
                if (i < levels.size())
                    levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(i));
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            };
            if (pTrack->GetShipInOrder() == 1)
            {
                // In this mode the front order alone is looked at and at most one leaves per step.
                // If its level is busy, the orders behind it wait even if theirs is free.
                if (!list.empty() && pTrack->IsLevelTrackIdle(LevelAt(pending, 0)))
                    hand(0);
            }
            else
                for (std::size_t i = 0; i < list.size();)
                {
                    // Here an order may overtake: with levels 1, 1, 2 waiting and level 1 busy,
                    // the third goes out and the first two stay in order. The level is asked anew
                    // for each order, so one just handed over can hold back the next one for the
                    // same level.
                    if (pTrack->IsLevelTrackIdle(LevelAt(pending, i)))
                        hand(i);
                    else
                        ++i;
                }
            break;
        }
        case EDevice::none:
            // No linked device answers to the key, or it is of a type that cannot ship. Nobody
            // will take these messages over, so they are deleted here.
            ShowMessageBox(446);
            for (CMessage* p : list)
                DeleteMessage(p);
            list.clear();
            break;
        }
        // An emptied list leaves the map: the next order for the device starts a new one.
        if (list.empty())
            m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(k));
        else
            ++k;
    }
}

void CGLShippingController::TellSchedulers()
{
    // The list may change while a scheduler hands over its next file: walk a copy.
    CElementList schedulers;
    // Only schedulers that come in on ControlConnect1 count; other elements on the same connection
    // are passed over.
    for (const CLinkInfo* p : m_IncomingConnectionList)
        if (p != nullptr && p->m_strName == "ControlConnect1" &&
            dynamic_cast<CGLOrderScheduler*>(p->m_pElement) != nullptr)
            schedulers.push_back(p->m_pElement);
    for (CGLElement* p : schedulers)
        static_cast<CGLOrderScheduler*>(p)->AdvanceSchedule(this);
}

void CGLShippingController::OrderStep(float fDt)
{
    if (AllQueuesEmpty())
    {
        m_bWorking = 0;
        // An order file that queued nothing is done too: told nothing, its scheduler would wait.
        if (!m_bSchedulersTold)
        {
            // Set before the call, not after: a scheduler may hand over its next file inside
            // TellSchedulers, and GetBatchNo then sets the flag to false. Setting it afterwards
            // would wipe that out, and the end of the new file would never be told.
            m_bSchedulersTold = true;
            TellSchedulers();
        }
        return;
    }
    m_bWorking = 1;
    // Requests come before the dispatch, so an order made from a waiting request can reach its
    // device in the same step.
    RequestStep(fDt);
    Dispatch();
    // Checked again after the dispatch, so the schedulers hear in the very step in which the last
    // order leaves. m_bWorking stays 1 until a step begins with empty queues.
    if (AllQueuesEmpty() && !m_bSchedulersTold)
    {
        m_bSchedulersTold = true;
        TellSchedulers();
    }
}
