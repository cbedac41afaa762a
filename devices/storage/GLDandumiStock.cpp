// The stacking stock: its racks, storage and replenishment requests, restacking on request or by
// timer, the "REPLENISH_SUPPLY" reports, record, type defaults and properties.
#include "devices/storage/GLDandumiStock.h"

#include "data/JobRecords.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

// The schema number stays at 1; changes of the record's layout are tracked by the class's own
// version number, which Serialize writes and checks.
IMPLEMENT_SERIAL(CGLDandumiStock, CGLStock, VERSIONABLE_SCHEMA | 1)

void RegisterStackingStockClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLDandumiStock>();
    reg.Add<CGLDandumiVirtualRack>();
}

namespace
{
// Record versions that changed the layout. Serialize compares the loaded version with them: below
// 5 a stack height is still in the record, below 4 two blocks of pairs are too, and the automatic
// request flag starts at 2, the delete flag and time at 3.
enum : int
{
    DSTOCK_V1 = 1,
    DSTOCK_V2_AUTO = 2,
    DSTOCK_V3_DELETE = 3,
    DSTOCK_V4_BLOCKS_GONE = 4,
    DSTOCK_V5_HEIGHTS_GONE = 5,
};
const char* const kReportStockCommand = "REPORT_STOCK";
const std::string kStorageConnection = "JobRequestConnect1";
const std::string kReplenishConnection = "JobRequestConnect4";
const std::string kShipConnection = "JobRequestConnect7";
// Serves both as the report state written by RequestReplenishSupply and as the one
// AnswerReplenishReport looks for, so the two cannot drift apart.
const char* const kReplenishSupply = "REPLENISH_SUPPLY";
} // namespace

CGLDandumiStock::CGLDandumiStock()
{
    // The qualified name fixes the call to this class's version: during construction a virtual
    // call could not reach a further derived class anyway.
    CGLDandumiStock::InitializeElement();
}

CGLDandumiStock::CGLDandumiStock(float x, float y, float z, const std::string& strName, int nNumber,
                                 CElementDocServices* pDocument)
    : CGLDandumiStock()
{
    SetLocalX(x);
    // The second argument is the height and goes to the Z position, while the third goes to Y.
    // Passing (3, 0.5, 7) gives local X 3, Z 0.5 and Y 7.
    m_fPositionZ = y;
    m_fPositionY = z;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
}

CGLDandumiStock::~CGLDandumiStock() = default;

void CGLDandumiStock::InitializeElement()
{
    m_nDandumiStockVersion = DANDUMI_STOCK_VERSION;
    m_nDefaultZaikoMin = 0;
    m_bFrontOfLocation = m_bPrevFrontOfLocation = 1;
    m_bAutoRequest = 0;
    m_bDeleteAfter = 0;
    m_fDeleteTime = 0.0f;
    m_fCycleClock = 0.0f;
    // Each virtual rack has one level.
    SetRackLevelCount(1);
    // Comes last, so that loaded type defaults replace the values set above instead of being
    // overwritten by them.
    LoadTypeDefaults(this);
}

void CGLDandumiStock::ValidateParameters()
{
    CGLStock::ValidateParameters();
    // A negative minimum becomes 0. Serialize and the profile reader both end with this check, so
    // loaded values pass through it.
    m_nDefaultZaikoMin = std::max(m_nDefaultZaikoMin, 0);
}

// Looks its manager up by name at each call, unlike the three cached managers. Without a manager
// on that connection the notice is simply dropped.
void CGLDandumiStock::NotifyArrangedStore(int nBank, int nBay, int nLevel)
{
    static const std::string kStoredConnection = "JobRequestConnect2";
    if (CGLElement* pManager = FindJobManagerOf(kStoredConnection))
        SendCellJob(pManager, nBank, nBay, nLevel);
}

bool CGLDandumiStock::CanReportStock(const std::string& strState)
{
    return strState == kReplenishSupply;
}

int CGLDandumiStock::AddRack(CGLRack* pRack)
{
    // Takes virtual racks only. Null or any other kind of rack returns 0 and changes nothing here.
    if (dynamic_cast<CGLDandumiVirtualRack*>(pRack) == nullptr)
        return 0;
    // The bank number must be taken before the rack joins the list: with two racks present the new
    // one becomes bank 3. Banks therefore count from 1 in list order.
    pRack->SetBank(static_cast<int>(m_WorkList.size()) + 1);
    pRack->SetParentLink(this);
    m_WorkList.push_back(pRack);
    return 1;
}

void CGLDandumiStock::GetNextRackPosition(float* pX, float* pZ)
{
    *pX = 0.0f;
    *pZ = 0.0f;
}

CGLRack* CGLDandumiStock::MakeNewRack(float, float, float, const std::string& strName, int nNumber,
                                      CElementDocServices* pDocument)
{
    // Every virtual rack stands at the stock's origin on its surface (its Height: at its Width,
    // the lanes and their pallets would float metres above the floor); every other one turned.
    const bool bTurn = m_WorkList.size() % 2 == 0;
    // The position arguments are ignored. The turn was decided above from the list size before
    // this rack was built.
    auto* pRack =
        new CGLDandumiVirtualRack(0.0f, GetStockHeight(), 0.0f, strName, nNumber, pDocument, this);
    // Turns the racks built when the list holds 0, 2, 4 and so on, which become banks 1, 3, 5.
    // SetRotation takes its angles in the order X, Z, Y, so the half turn is added to the Z angle.
    if (bTurn)
        pRack->SetRotation(pRack->m_fRotationX, pRack->m_fRotationZ + 180.0f, pRack->m_fRotationY);
    return pRack;
}

// Gives null both when no rack covers the bank and bay and when the one found is not a virtual
// rack, so callers need a single null test.
CGLDandumiVirtualRack* CGLDandumiStock::FindVirtualRack(int nBank, int nBay) const
{
    return dynamic_cast<CGLDandumiVirtualRack*>(FindRackOfBank(nBank, nBay));
}

// ---- Requests ----

void CGLDandumiStock::SendCellJob(CGLElement* pManager, int nBank, int nBay, int nLevel)
{
    // Three ints of at most 11 characters, two dashes and the terminator need 36 bytes, so the
    // text always fits. Bank 2, bay 14, level 1 gives "02-14-01"; the width of two is a minimum,
    // so bay 120 prints in full.
    char sz[48];
    std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", nBank, nBay, nLevel);
    // Built as the stock builds its cell requests (kind 1, no quantity), but without the group.
    HandJob(pManager, new CJobInfo(this, nullptr, sz, 1, 0, std::string()));
}

// Looks up all three managers together and then notes the connection count they belong to. A
// connection without a manager is remembered as null, so it costs no new lookup until the
// connections change.
void CGLDandumiStock::ResolveJobManagers()
{
    m_pStorageManager = FindJobManagerOf(kStorageConnection);
    m_pReplenishManager = FindJobManagerOf(kReplenishConnection);
    m_pShipManager = FindJobManagerOf(kShipConnection);
    m_nResolvedConnections = GetConnectionChanges();
}

// Refreshes the cache only if the connection count differs from the noted one. The refresh covers
// all three managers, so the other two accessors find theirs up to date afterwards. May return
// null.
CGLElement* CGLDandumiStock::StorageManager()
{
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveJobManagers();
    return m_pStorageManager;
}

CGLElement* CGLDandumiStock::ReplenishManager()
{
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveJobManagers();
    return m_pReplenishManager;
}

CGLElement* CGLDandumiStock::ShipManager()
{
    if (m_nResolvedConnections != GetConnectionChanges())
        ResolveJobManagers();
    return m_pShipManager;
}

int CGLDandumiStock::ResetForRun()
{
    // This value stands for "not resolved": it differs from the real count, so the next accessor
    // call looks the managers up again.
    m_nResolvedConnections = static_cast<std::size_t>(-1);
    return CGLStock::ResetForRun();
}

void CGLDandumiStock::OnElementDeleted(CGLElement* pGone)
{
    // The null test matters because a cached manager may itself be null and would otherwise match
    // a null argument.
    if (pGone != nullptr &&
        (pGone == m_pStorageManager || pGone == m_pReplenishManager || pGone == m_pShipManager))
    {
        // Losing one manager drops all three, since they share one resolved count. The next
        // accessor call then finds the survivors again and no deleted pointer stays in the cache.
        m_pStorageManager = m_pReplenishManager = m_pShipManager = nullptr;
        m_nResolvedConnections = static_cast<std::size_t>(-1);
    }
    CGLStock::OnElementDeleted(pGone);
}

// Runs at each step that the base step lets through. It walks each rack's cells and sends one
// storage job per cell in state 1, using the cell's second flag as the mark that a job is already
// out.
void CGLDandumiStock::RequestLaneStorageJobs()
{
    CGLElement* pManager = nullptr;
    for (CGLElement* p : m_WorkList)
    {
        auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p);
        if (pRack == nullptr)
            continue;
        for (int nLevel = 1; nLevel <= pRack->GetLevelCount(); ++nLevel)
            for (int i = 0; i < pRack->GetBayCount(); ++i)
            {
                // Cell calls take the rack's own bay numbers, which need not start at 1: with a
                // start number of 13, i = 0 is bay 13.
                const int nBay = pRack->GetStartBayNumber() + i;
                if (pRack->GetCellState(nBay, nLevel) != 1)
                    continue;
                // The manager is fetched at the first cell that needs it and reused for the rest.
                // It must be known before the cell is marked; a cell marked without a job sent
                // would be passed over in later steps. With no manager no other cell can be served
                // either, so the walk ends.
                if (pManager == nullptr && (pManager = StorageManager()) == nullptr)
                    return;
                // The result of setting the mark decides whether a job goes out, which keeps a
                // waiting cell from being requested again at every step.
                if (pRack->SetCellFlag2(nBay, nLevel))
                    SendCellJob(pManager, pRack->GetBank(), nBay, nLevel);
            }
    }
}

// The automatic counterpart of RequestReplenishSupply, run by the step when automatic requests are
// on. Lanes that ran low either start a restack timer or get a job for the replenishment manager,
// depending on the delete setting.
void CGLDandumiStock::RequestReplenishJobs()
{
    CGLElement* pManager = nullptr;
    for (CGLElement* p : m_WorkList)
    {
        auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p);
        if (pRack == nullptr)
            continue;
        for (int nLevel = 1; nLevel <= pRack->GetLevelCount(); ++nLevel)
            for (int i = 0; i < pRack->GetBayCount(); ++i)
            {
                const int nBay = pRack->GetStartBayNumber() + i;
                // Restacking moves the last pallet's goods onto the pallet before it, so a lane
                // with one pallet or none has nothing to restack and is left out however low it
                // is.
                if (!pRack->NeedsReplenishment(nBay) || pRack->CountPalletsInBay(nBay) <= 1)
                    continue;
                if (m_bDeleteAfter)
                {
                    // In this mode the stock restacks by timer itself, so neither a manager nor a
                    // cell mark is needed. The call repeats at each step for as long as the lane
                    // qualifies.
                    StartReplenishTimer(pRack->GetBank(), nBay, m_fDeleteTime);
                    continue;
                }
                // As for storage jobs, the manager is settled before the mark is set, so that no
                // lane ends up marked without a job.
                if (pManager == nullptr && (pManager = ReplenishManager()) == nullptr)
                    return;
                if (pRack->SetCellFlag2(nBay, nLevel))
                    SendCellJob(pManager, pRack->GetBank(), nBay, nLevel);
            }
    }
}

// Starts one restacking on a worker's request and returns true only if a job was sent or a timer
// started. With bWithReport it also leaves a report carrying the worker's name, by which
// AnswerReplenishReport later releases that worker.
bool CGLDandumiStock::RequestReplenishSupply(int nBank, int nBay, int nLevel, int bWithReport,
                                             const std::string& strWorker)
{
    CGLElement* pManager = ReplenishManager();
    // With automatic requests on, the step already asks for these lanes, so a worker's request is
    // turned down.
    if (m_bAutoRequest)
        return false;
    int nUnits = 0;
    // The cell must hold at least one unit. A replenishment manager is required here even when the
    // delete setting means that a timer does the work.
    if (!HasUnits(nBank, nBay, nLevel, 1, &nUnits) || pManager == nullptr)
        return false;
    if (CountPalletsInBay(nBank, nBay) <= 1)
        return false;
    if (m_bDeleteAfter)
    {
        // A timer that cannot start ends the request before a report is queued, so no worker waits
        // for a restacking that will not come.
        if (!StartReplenishTimer(nBank, nBay, m_fDeleteTime))
            return false;
    }
    else
        SendCellJob(pManager, nBank, nBay, nLevel);
    if (bWithReport)
    {
        // The list holds the message until AnswerReplenishReport erases and deletes it. Bank, bay
        // and level must all match there, and both callers in this class ask for level 1.
        auto* pMessage = new CMessage;
        pMessage->SetCommand(kReportStockCommand);
        pMessage->SetStringParam("REPORT_STATE", kReplenishSupply);
        pMessage->SetStringParam("MAN_NAME", strWorker);
        pMessage->SetIntParam("BANK", nBank);
        pMessage->SetIntParam("BAY", nBay);
        pMessage->SetIntParam("LEVEL", nLevel);
        m_MessageList.push_back(pMessage);
    }
    return true;
}

// Restacks the lane at once, outside any timer. On success the waiting report is answered and the
// cell's mark cleared, in that order. *ppPallet receives the freed pallet, if there is one.
bool CGLDandumiStock::ReplenishNow(int nBank, int nBay, CGLElement** ppPallet)
{
    *ppPallet = nullptr;
    CGLDandumiVirtualRack* pRack = FindVirtualRack(nBank, nBay);
    if (pRack == nullptr)
        return false;
    const int bDone = pRack->RestackLastPallet(nBay, ppPallet);
    if (bDone)
    {
        AnswerReplenishReport(nBank, nBay, 1);
        // Without this the lane would keep its mark and RequestReplenishJobs would send no further
        // job for it.
        pRack->ClearCellFlag2(nBay, 1);
    }
    // The emptied pallet is removed from the document instead of being handed out. A caller can
    // therefore get true together with a null pallet and must test the pointer on its own.
    if (m_bDeleteAfter && *ppPallet != nullptr)
    {
        (*ppPallet)->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(*ppPallet, 1);
        *ppPallet = nullptr;
    }
    return bDone != 0;
}

// Finds the first report for this cell, removes it and releases the worker named in it. One call
// answers one report: if two wait for the same cell, the earlier in the list goes first. False
// means that none was waiting.
bool CGLDandumiStock::AnswerReplenishReport(int nBank, int nBay, int nLevel)
{
    for (auto it = m_MessageList.begin(); it != m_MessageList.end(); ++it)
    {
        CMessage* p = *it;
        // The command and state are tested as well as the cell, because the message list may carry
        // other messages that must stay.
        if (p->GetCommand() != kReportStockCommand ||
            p->GetStringParam("REPORT_STATE") != kReplenishSupply ||
            p->GetIntParam("BANK") != nBank || p->GetIntParam("BAY") != nBay ||
            p->GetIntParam("LEVEL") != nLevel)
            continue;
        // The name is copied out before the message is deleted, since it is still needed to
        // release the worker. The erase also invalidates the iterator, so the method returns
        // without going on with the loop.
        const std::string strWorker = p->GetStringParam("MAN_NAME");
        m_MessageList.erase(it);
        delete p;
        // Only an instruction-list worker of that name is released.
        ReleaseWorker(strWorker, {});
        return true;
    }
    return false;
}

bool CGLDandumiStock::StartReplenishTimer(int nBank, int nBay, float fDelay)
{
    CGLDandumiVirtualRack* pRack = FindVirtualRack(nBank, nBay);
    // False covers both a lane without a virtual rack and a rack that declines to start the timer.
    return pRack != nullptr && pRack->StartRestackTimer(nBay, fDelay) != 0;
}

// Advances the restack timer of each lane that holds pallets by fDt seconds of the step. The step
// calls it only with the delete setting on.
void CGLDandumiStock::StepReplenishTimers(float fDt)
{
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p))
            for (int i = 0; i < pRack->GetBayCount(); ++i)
            {
                const int nBay = pRack->GetStartBayNumber() + i;
                // An empty lane has no timer to run; its mark is the storage request's, which
                // the rack would drop, and the lane would be requested again at every step.
                if (const CElementList* pLane = pRack->GetCellList(nBay, 1);
                    pLane == nullptr || pLane->empty())
                    continue;
                // A nonzero result closes the lane's report and frees its worker, as ReplenishNow
                // does for a restacking done at once.
                if (pRack->StepRestackTimer(fDt, nBay))
                    AnswerReplenishReport(pRack->GetBank(), nBay, 1);
            }
}

int CGLDandumiStock::ClearCellRequestMark(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    // Works on any rack kind, so it asks FindRackOfBank directly. With no rack there it returns 0.
    return pRack != nullptr ? pRack->ClearCellFlag2(nBay, nLevel) : 0;
}

bool CGLDandumiStock::NeedsReplenishment(int nBank, int nBay)
{
    CGLDandumiVirtualRack* pRack = FindVirtualRack(nBank, nBay);
    // A bank and bay without a virtual rack also answer true, so true does not prove that the lane
    // exists.
    return pRack == nullptr || pRack->NeedsReplenishment(nBay) != 0;
}

bool CGLDandumiStock::IsCellMarkedAt(const std::string& strLocation)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    // Text that does not parse as a location counts as not marked, the same answer as for a
    // location without a virtual rack.
    if (!ParseLocation(strLocation, &nBank, &nBay, &nLevel))
        return false;
    CGLDandumiVirtualRack* pRack = FindVirtualRack(nBank, nBay);
    return pRack != nullptr && pRack->IsCellMarked(nBay, nLevel) != 0;
}

void CGLDandumiStock::ReloadVirtualRackMinimums()
{
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p))
            pRack->ReloadBayMinimums();
}

void CGLDandumiStock::TrimAllRacks()
{
    // Group entries are skipped here, unlike in the two reload and reset walks, which take every
    // virtual rack in the list.
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p); pRack && !p->IsGroup())
            pRack->TrimOverfullCells();
}

void CGLDandumiStock::ResetAllBayStackHeights()
{
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p))
            pRack->ResetBayStackHeights();
}

void CGLDandumiStock::ReloadAllBayMinimums()
{
    // Both names do the same work; overriding ReloadVirtualRackMinimums in a derived class changes
    // this one too.
    ReloadVirtualRackMinimums();
}

// ---- The step ----

int CGLDandumiStock::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // Calls the element's step directly and so bypasses any step of CGLStock. If it returns 0, no
    // requests are made, no timers run and the cycle clock stands still.
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // Requests come before the timers, so a timer started by RequestReplenishJobs already receives
    // this step's fDt below.
    RequestLaneStorageJobs();
    if (m_bAutoRequest)
        RequestReplenishJobs();
    if (m_bDeleteAfter)
        StepReplenishTimers(fDt);
    // Reports wait in the message list until their cell is done; without a shipping manager
    // there is nothing to hand on, so the list is not searched.
    if (!m_MessageList.empty() && ShipManager() != nullptr)
        HandleShipPallet(kShipConnection);
    // Returns 1 once per cycle. The clock restarts at 0 and drops the overshoot: with a cycle of
    // 1.0 and steps of 0.3, the fourth step reaches 1.2, returns 1, and the extra 0.2 is not
    // carried over.
    m_fCycleClock += fDt;
    if (m_fCycleClock >= m_fCycleTime)
    {
        m_fCycleClock = 0.0f;
        return 1;
    }
    return 0;
}

// ---- Archive ----

void CGLDandumiStock::Serialize(CArchive& ar)
{
    // The base part comes first in the record. The old stack height read further down is applied
    // to the racks in the list, so they have to be there by then.
    CGLStock::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(DANDUMI_STOCK_VERSION, "CGLDandumiStock");
    if (!bStore && nVer < DSTOCK_V1)
        throw CArchiveException(CArchiveException::generic,
                                "CGLDandumiStock " + m_strName + ": record version " +
                                    std::to_string(nVer) + " is not one this program wrote");
    // Versions 1 to 4 kept one stack height for the whole stock. It has to be read at this place
    // to stay aligned with the record, and is passed on to each virtual rack, where the height now
    // lives.
    if (!bStore && nVer < DSTOCK_V5_HEIGHTS_GONE)
    {
        std::int32_t nHeight = 0;
        ar >> nHeight;
        if (nHeight < 0 || nHeight > CGLRack::MAX_COUNT)
            throw CArchiveException(CArchiveException::generic,
                                    "CGLDandumiStock " + m_strName +
                                        ": its stack height is beyond any lane (the record is " +
                                        "damaged)");
        for (CGLElement* p : m_WorkList)
            if (auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(p))
            {
                // The rack's height is set before its bay heights are reset, so the reset sees the
                // loaded value.
                pRack->SetLaneStackHeight(nHeight);
                pRack->ResetBayStackHeights();
            }
    }
    ar.Field(m_nDefaultZaikoMin);
    // Versions 1 to 3 hold two blocks of number pairs here. The values are no longer used, but
    // they must be read past or the fields after them would be taken from the wrong place.
    if (!bStore && nVer < DSTOCK_V4_BLOCKS_GONE)
        for (int nBlock = 0; nBlock < 2; ++nBlock)
        {
            // Each block counts its pairs in a plain 32-bit word.
            std::int32_t nPairs = 0;
            ar >> nPairs;
            if (nPairs < 0)
                throw CArchiveException(CArchiveException::generic,
                                        "CGLDandumiStock " + m_strName +
                                            ": a negative count of old pairs (the record is " +
                                            "damaged)");
            const auto n = static_cast<std::uint32_t>(nPairs);
            // A pair is two 32-bit words, hence 8 bytes each. The count is checked before the
            // loop, so a damaged record cannot set off a huge run of reads.
            ar.CheckCount(n, 8);
            // A count of 3 reads 6 words. The largest count, 2147483647, doubles to 4294967294,
            // which still fits the unsigned 32-bit type.
            for (std::uint32_t i = 0; i < 2 * n; ++i)
            {
                std::int32_t nDropped = 0;
                ar >> nDropped;
            }
        }
    ar.Field(m_bFrontOfLocation);
    // The order of these fields is the record format. Each is tagged with the version that
    // introduced it, so a version 2 record supplies the request flag but neither the delete flag
    // nor the delete time.
    ar.Field(nVer, DSTOCK_V2_AUTO, m_bAutoRequest);
    ar.Field(nVer, DSTOCK_V3_DELETE, m_bDeleteAfter);
    ar.Field(nVer, DSTOCK_V3_DELETE, m_fDeleteTime);
    if (bStore)
        return;
    m_nDandumiStockVersion = DANDUMI_STOCK_VERSION;
    // The previous value follows the loaded one, so loading by itself leaves no difference between
    // the two.
    m_bPrevFrontOfLocation = m_bFrontOfLocation;
    // An infinite or NaN time from the record would make the restack delay meaningless, so it is
    // replaced by 0.
    if (!std::isfinite(m_fDeleteTime))
        m_fDeleteTime = 0.0f;
    ValidateParameters();
}

// ---- Type defaults ----

void CGLDandumiStock::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLStock;
    using D = CGLDandumiStock;
    // Passes two functions for one section, the first writing the current values and the second
    // reading them back. The keys must agree between the two, including spellings such as
    // "RackSeperation" and "FrontofLocation", since a corrected key would no longer find values
    // already saved.
    ExchangeProfileSection(
        bWrite, "DandumiStock",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "StockCellWidth", GetStockWidth());
            WriteProfileFloat(s, f, "StockCellLength", GetStockLength());
            WriteProfileFloat(s, f, "RackCellLength", GetRackLength());
            WriteProfileFloat(s, f, "RackCellHeight", GetRackHeight());
            WriteProfileFloat(s, f, "RackCellWidth", GetRackWidth());
            WriteProfileFloat(s, f, "RackSeperation", GetRackSeparation());
            WriteProfileFloat(s, f, "RackBarDiameter", GetRackBarDiameter());
            WriteProfileWhole(s, f, "PalletDeleteTime", m_fDeleteTime);
            WriteProfileColor1(s, f, this);
            WriteProfileBool(s, f, "FrontofLocation", m_bFrontOfLocation != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            // The accessors passed below are members of CGLStock, so the object is given as that
            // type as well.
            C* pStock = this;
            SyncProfileFloat(s, f, "StockCellWidth", pStock, &C::GetStockWidth, &C::SetStockWidth);
            SyncProfileFloat(s, f, "StockCellLength", pStock, &C::GetStockLength,
                             &C::SetStockLength);
            SyncProfileFloat(s, f, "RackCellLength", pStock, &C::GetRackLength, &C::SetRackLength);
            SyncProfileFloat(s, f, "RackCellHeight", pStock, &C::GetRackHeight, &C::SetRackHeight);
            SyncProfileFloat(s, f, "RackCellWidth", pStock, &C::GetRackWidth, &C::SetRackWidth);
            SyncProfileFloat(s, f, "RackSeperation", pStock, &C::GetRackSeparation,
                             &C::SetRackSeparation);
            SyncProfileFloat(s, f, "RackBarDiameter", pStock, &C::GetRackBarDiameter,
                             &C::SetRackBarDiameter);
            // The delete time uses the whole-number form both here and in the writer; the two have
            // to stay paired.
            SyncProfileFloatWhole(s, f, "PalletDeleteTime", this,
                                  &D::GetEmptyPalletDeleteAfterReplenishmentTime,
                                  &D::SetEmptyPalletDeleteAfterReplenishmentTime);
            SyncProfileColor1(s, f, this);
            SyncProfileBool(s, f, "FrontofLocation", this, &D::SetFrontOfLocation, true);
            // Runs after the last value is read, so that the set as a whole is brought into range.
            ValidateParameters();
        });
}

// ---- Properties ----

void CGLDandumiStock::AddClassProperties(CPropertyList& list)
{
    using D = CGLDandumiStock;
    CGLStock::AddClassProperties(list);
    AddBoolProperty(list, "FrontOfLocation", &D::GetFrontOfLocation, &D::SetFrontOfLocation);
    AddIntProperty(list, "DefaultZaikoMin", &D::GetDefaultZaikoMin, &D::SetDefaultZaikoMin);
    AddBoolProperty(list, "AutoTsumikaeHojyuuRequest", &D::GetAutoTsumikaeHojyuuRequest,
                    &D::SetAutoTsumikaeHojyuuRequest);
    AddBoolProperty(list, "EmptyPalletDeleteAfterReplenishment",
                    &D::GetEmptyPalletDeleteAfterReplenishment,
                    &D::SetEmptyPalletDeleteAfterReplenishment);
    AddTimeProperty(list, "EmptyPalletDeleteAfterReplenishmentTime",
                    &D::GetEmptyPalletDeleteAfterReplenishmentTime,
                    &D::SetEmptyPalletDeleteAfterReplenishmentTime);
    // The removals follow the base call because they act on entries that it added to the list.
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
}

void CGLDandumiStock::GetStandardProperties(CPropertyList& list)
{
    using C = CGLStock;
    using D = CGLDandumiStock;
    BuildStandardProperties(list);
    // The standard entries go before the stock's own are added. In the other order this loop would
    // also take out the new "Dimention" group built just below.
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Color2", "Color3", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Width", &C::GetStockWidth, &C::SetStockWidth);
    AddLengthProperty(dim, "Length", &C::GetStockLength, &C::SetStockLength);
    CPropertyList& rack = AddPropertyGroup(dim, "Dimention-Rack")->GetChildren();
    AddFloatProperty(rack, "Count", &C::GetRackCount, &C::SetRackCount);
    AddLengthProperty(rack, "Length", &C::GetRackLength, &C::SetRackLength);
    AddLengthProperty(rack, "Height", &C::GetRackHeight, &C::SetRackHeight);
    AddLengthProperty(rack, "Width", &C::GetRackWidth, &C::SetRackWidth);
    AddLengthProperty(rack, "Separation", &C::GetRackSeparation, &C::SetRackSeparation);
    AddLengthProperty(rack, "BarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    // Edits the same value that AddClassProperties lists under its longer name.
    AddTimeProperty(list, "DeleteTime", &D::GetEmptyPalletDeleteAfterReplenishmentTime,
                    &D::SetEmptyPalletDeleteAfterReplenishmentTime);
    AddBoolProperty(list, "FrontOfLocation", &D::GetFrontOfLocation, &D::SetFrontOfLocation);
}

void CGLDandumiStock::ShowContextMenu()
{
    TrackElementMenu(3, 448, this);
}
