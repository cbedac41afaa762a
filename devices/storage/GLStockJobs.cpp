// The stock's job requests, its reports to workers, and storing through the stock.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
// Index 0 is a blank filler, so the number passed equals the digit at the end of the name:
// ConnectName(3) gives "JobRequestConnect3". n has to lie in 0 to 7, as the index goes straight
// into the array. The table is static, so the returned reference stays valid after the call.
const std::string& ConnectName(int n)
{
    static const std::string names[] = {"",
                                        "JobRequestConnect1",
                                        "JobRequestConnect2",
                                        "JobRequestConnect3",
                                        "JobRequestConnect4",
                                        "JobRequestConnect5",
                                        "JobRequestConnect6",
                                        "JobRequestConnect7"};
    return names[n];
}

// These commands share one m_MessageList, so a search of the list has to compare the command
// before it takes a message out.
const std::string kShipPallet = "SHIP_PALLET";
const std::string kReportStock = "REPORT_STOCK";
const std::string kReportRemoveEmptyPallet = "REPORT_REMOVE_EMPTY_PALLET";

// Passes a text parameter on through the given setter. An empty one leaves the load's present
// value alone, so an instruction can change a single field without wiping the others.
void SetIfGiven(const CMessage& m, const char* pszParam, CGLElement* pLoad,
                void (CGLElement::*set)(const std::string&))
{
    if (std::string str = m.GetStringParam(pszParam); !str.empty())
        (pLoad->*set)(str);
}

// What a SHIP_PALLET instruction tells of the load it ships.
void ApplyShipInstruction(CGLElement* pLoad, const CMessage& m)
{
    // Null when the load is not a CBASEWork. The fields that exist only there are then skipped,
    // while the CGLElement ones are still set.
    auto* pWork = dynamic_cast<CBASEWork*>(pLoad);
    SetIfGiven(m, "m_strBarcode", pLoad, &CGLElement::SetBarCode);
    if (std::string str = m.GetStringParam("m_strGroup"); !str.empty() && pWork != nullptr)
        pWork->m_strGroup = str;
    SetIfGiven(m, "m_strPalletDestination", pLoad, &CGLElement::SetDestination);
    SetIfGiven(m, "m_strShiwakeCode", pLoad, &CGLElement::SetShiwakeCode);
    if (const int nPurpose = m.GetIntParam("m_nPurpose"); nPurpose != 0)
    {
        if (pWork != nullptr)
            pWork->m_nPurpose = nPurpose;
        // 14 is binary 1110, so a purpose with bit 2, 4 or 8 passes: 6 does, 1 and 16 do not.
        // Within this branch the batch and sequence IDs are overwritten even by empty parameters,
        // unlike the fields above.
        if ((nPurpose & 14) != 0)
        {
            pLoad->SetBatchID(m.GetStringParam("BatchID"));
            if (pWork != nullptr)
                pWork->SetSeqID(m.GetStringParam("SeqID"));
        }
    }
    if (const int n = m.GetIntParam("m_nDepalltizeCount"); n != 0 && pWork != nullptr)
        pWork->SetDepalletizeCount(n);
    if (m.GetBoolParam("bBatchLast"))
        pLoad->SetLoadMark1(1); // the last load of its batch
}
} // namespace

// Gathers the codes by recursion: a carton adds its own code, a pallet is searched through both of
// its work lists, and anything else adds nothing. The caller's vector is added to and not cleared
// first.
void CGLStock::CollectProductCodes(CGLElement* pLoad, std::vector<std::string>& codes)
{
    if (pLoad == nullptr)
        return;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        // Each product once: its virtual stock update takes the cell's supply off what is
        // missing, and a second update would take it off again.
        if (std::find(codes.begin(), codes.end(), pCarton->GetProductCode()) == codes.end())
            codes.push_back(pCarton->GetProductCode());
        return;
    }
    if (!pLoad->IsPallet())
        return;
    // Only cartons and CGLPalletOfBara elements are followed down. Another kind of load on the
    // pallet is passed over, together with whatever it carries.
    for (CElementList* pList : {&pLoad->GetWorkList(), &pLoad->GetWorkList2()})
        for (CGLElement* p : *pList)
            if (dynamic_cast<CGLBoxOfCarton*>(p) != nullptr ||
                dynamic_cast<CGLPalletOfBara*>(p) != nullptr)
                CollectProductCodes(p, codes);
}

CGLElement* CGLStock::FindJobManagerOf(const std::string& strConnection) const
{
    return FindJobManager(this, strConnection);
}

// Makes a job for one cell, which the caller then owns and normally gives away through HandJob.
// Bank 3, bay 12, level 1 becomes "03-12-01"; a bay of 105 keeps its three digits, since %02d pads
// but does not cut. pLoad may be null for a job that concerns the cell and no particular load.
CJobInfo* CGLStock::NewCellJob(CGLElement* pLoad, int nBank, int nBay, int nLevel) const
{
    char sz[48];
    std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", nBank, nBay, nLevel);
    // Job kind 1 (the first command list), priority 0; the load (a shipped one) gives the job its
    // name and codes. Quantity, detail type and extra text stay empty unless the request fills
    // them: picks, replenishments and supplies tell themselves apart by the detail type.
    return new CJobInfo(const_cast<CGLStock*>(this), pLoad, sz, 1, 0, m_strJobRequestGrp);
}

// Ends the caller's ownership: the job goes to the receiver or is deleted here. Set every field
// before this call and do not touch the job after it.
void CGLStock::HandJob(CGLElement* pManager, CJobInfo* pJob)
{
    if (auto* pReceiver = CachedCast<CJobRequestReceiver>(pManager))
        pReceiver->RequestJob(pJob, false);
    else
        delete pJob;
}

// An empty state sends the worker back to idle; any other text is the state it resumes in. Without
// a document there is no way to look up the name, and nothing happens.
void CGLStock::ReleaseWorker(const std::string& strWorker, const std::string& strState)
{
    if (m_pDocument == nullptr)
        return;
    // Only an instruction-list worker is woken; any other element of that name is left alone.
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(m_pDocument->FindElementByName(strWorker));
    if (pWorker == nullptr)
        return;
    if (strState.empty())
        pWorker->ReturnToIdle();
    else
        pWorker->ResumeFromReport(strState);
}

// The stock owns the messages in its list, so they are deleted before the pointers are dropped.
void CGLStock::ClearMessages()
{
    for (CMessage* p : m_MessageList)
        delete p;
    m_MessageList.clear();
}

// Takes over the message and only queues it. TransferStep acts on it later, in order of arrival
// among messages of the same command.
void CGLStock::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_MessageList.push_back(pMessage);
}

// With this answer ReportStockState queues no message and lets the worker go on at once.
bool CGLStock::CanReportStock(const std::string& /*strState*/)
{
    return false;
}

// ---- The step ----

int CGLStock::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // The base step runs even with the power off. The stock's own part does not, so queued
    // instructions wait in the list until power returns.
    CGLElement::TransferStep(fDt, nFlag, pOrigin);
    if (m_bPower == 0)
        return 0;
    RequestStorageJobs(ConnectName(1));
    // HandleShipPallet takes at most one message per call, so three waiting shipments need three
    // steps.
    if (!m_MessageList.empty())
        HandleShipPallet(ConnectName(7));
    return 1;
}

void CGLStock::RequestStorageJobs(const std::string& strConnection)
{
    // Without a job manager no cell is asked to come into reach either.
    CGLElement* pManager = FindJobManagerOf(strConnection);
    if (pManager == nullptr)
        return;
    for (CGLElement* p : m_WorkList)
    {
        // Null entries, groups and elements that are not racks all end up as null here and are
        // skipped.
        CGLRack* pRack = p != nullptr && !p->IsGroup() ? CachedCast<CGLRack>(p) : nullptr;
        if (pRack == nullptr)
            continue;
        // A rack with its top level disabled offers one level less: of 4 levels, 1 to 3 are
        // visited.
        const int nLevels = pRack->GetLevelCount() - (pRack->GetDisableMaxLevel() ? 1 : 0);
        const int nBays = pRack->GetBayCount();
        const int nStart = pRack->GetStartBayNumber();
        // Bay numbers may have gaps. Start 1, step 2 and 3 bays give 1, 3 and 5; without the step
        // mode they are 1, 2 and 3.
        const int nStep = pRack->GetBayStepMode() ? pRack->GetBayStep() : 1;
        for (int nLevel = 1; nLevel <= nLevels; ++nLevel)
            for (int k = 0; k < nBays; ++k)
            {
                const int nBay = nStart + nStep * k;
                // The order of the tests matters: the flag is set only on a cell that is free, and
                // a job goes out only when SetCellFlag2 answers true. The flag is what keeps this
                // loop, run at each powered step, from depending on IsCellFree alone; CellEmptied
                // clears it so that the cell can be offered again.
                if (pRack->IsCellFree(nBay, nLevel) && pRack->SetCellFlag2(nBay, nLevel))
                    HandJob(pManager, NewCellJob(nullptr, pRack->GetBank(), nBay, nLevel));
                // Empty cells are brought into reach for the loads asked for; one that holds
                // loads is not (a carrousel would turn to it and hold its stratum there for a
                // store nobody asked for).
                const CElementList* pLoads = pRack->GetCellList(nBay, nLevel);
                // A missing list counts as empty. The answer is dropped, because the call is made
                // for its effect of bringing the cell into reach.
                if (pLoads == nullptr || pLoads->empty())
                    pRack->IsCellReadyToStore(nBay, nLevel);
            }
    }
}

// The flag has to be cleared before the request, or the cell just emptied would still count as
// asked for. The request covers all racks of the stock, not just this cell, and does not wait for
// the next step.
void CGLStock::CellEmptied(int nBank, int nBay, int nLevel)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->ClearCellFlag2(nBay, nLevel);
    RequestStorageJobs(ConnectName(1));
}

void CGLStock::HandleShipPallet(const std::string& strConnection)
{
    // Looked up before the queue is touched: with no manager connected the instruction stays in
    // the list and is tried again at a later step.
    CGLElement* pManager = FindJobManagerOf(strConnection);
    if (pManager == nullptr)
        return;
    // Finds the oldest shipment. Report messages waiting in the same list are passed over and keep
    // their place.
    auto it = std::find_if(m_MessageList.begin(), m_MessageList.end(),
                           [](CMessage* p) { return p->GetCommand() == kShipPallet; });
    if (it == m_MessageList.end())
        return;
    CMessage* pMessage = *it;
    // From here the message belongs to this function, which deletes it at the end. If the cell
    // turns out to be empty, the instruction is used up without a job.
    m_MessageList.erase(it);
    const int nBank = pMessage->GetIntParam("Bank");
    const int nBay = pMessage->GetIntParam("Bay");
    const int nLevel = pMessage->GetIntParam("Level");
    const CElementList* pList = FindCellList(nBank, nBay, nLevel);
    // Only the first load of the cell is shipped, even if the cell holds several.
    CGLElement* pLoad = pList != nullptr && !pList->empty() ? pList->front() : nullptr;
    if (pLoad != nullptr)
    {
        // Has to come before NewCellJob, which takes the job's name and codes from the load, and
        // before the batch ID is read: both must see the values the instruction brought.
        ApplyShipInstruction(pLoad, *pMessage);
        CJobInfo* pJob = NewCellJob(pLoad, nBank, nBay, nLevel);
        pJob->m_strBatchID = pLoad->GetBatchID();
        HandJob(pManager, pJob);
    }
    delete pMessage;
}

// ---- Empty pallets and reports ----

bool CGLStock::RequestEmptyPalletRemoval(int nBank, int nBay, int nLevel, int bWithReport,
                                         const std::string& strWorker)
{
    // A worker waiting for the report of a removal nobody is asked for would wait for good: it
    // goes on at once, as it does when the pallet is timed out in its cell.
    auto refuse = [&]()
    {
        if (bWithReport)
            ReleaseWorker(strWorker, {});
        // False means that no job was handed out and no report is pending, so the caller need not
        // wait.
        return false;
    };
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return refuse();
    // In this mode the rack removes the pallet itself after the set time, with no job manager
    // involved. The result is still false, although a removal has been scheduled, because there is
    // no report to wait for.
    if (m_bDirectEmptyPalletDelete)
    {
        pRack->ScheduleEmptyPalletRemoval(nBay, nLevel, m_fEmptyPalletDeleteTime);
        return refuse();
    }
    CGLElement* pManager = FindJobManagerOf(ConnectName(5));
    if (pManager == nullptr || !pRack->IsEmptyPalletInCell(nBay, nLevel))
        return refuse();
    HandJob(pManager, NewCellJob(nullptr, nBank, nBay, nLevel));
    if (bWithReport)
    {
        // A note the stock leaves for itself: it keeps the worker's name with the cell until
        // RemoveEmptyPallet finds it by command, bank, bay and level. The parameter names must
        // match those read there.
        auto* pMessage = new CMessage;
        pMessage->SetCommand(kReportRemoveEmptyPallet);
        pMessage->SetStringParam("MAN_NAME", strWorker);
        pMessage->SetIntParam("BANK", nBank);
        pMessage->SetIntParam("BAY", nBay);
        pMessage->SetIntParam("LEVEL", nLevel);
        m_MessageList.push_back(pMessage);
    }
    return true;
}

// Closes a removal that was asked for with a report. One call takes out one message, the oldest
// for that cell, and wakes its worker; two workers waiting on the same cell need two calls. False
// means that nobody was waiting for it.
bool CGLStock::RemoveEmptyPallet(int nBank, int nBay, int nLevel)
{
    auto it = std::find_if(m_MessageList.begin(), m_MessageList.end(),
                           [&](CMessage* p)
                           {
                               return p->GetCommand() == kReportRemoveEmptyPallet &&
                                      p->GetIntParam("BANK") == nBank &&
                                      p->GetIntParam("BAY") == nBay &&
                                      p->GetIntParam("LEVEL") == nLevel;
                           });
    if (it == m_MessageList.end())
        return false;
    CMessage* pMessage = *it;
    // Off the list before the worker wakes, so that anything the worker sets off in the stock
    // cannot find the same message again.
    m_MessageList.erase(it);
    ReleaseWorker(pMessage->GetStringParam("MAN_NAME"), {});
    delete pMessage;
    return true;
}

// True means that a report is queued and the worker keeps waiting; false means that it has already
// been released into strState.
bool CGLStock::ReportStockState(int nBank, int nBay, int nLevel, const std::string& strState,
                                const std::string& strWorker)
{
    int nUnits = 0;
    // CanReportStock is asked only if the cell holds at least one unit. The count in nUnits is not
    // used further.
    if (HasUnits(nBank, nBay, nLevel, 1, &nUnits) && CanReportStock(strState))
    {
        auto* pMessage = new CMessage;
        pMessage->SetCommand(kReportStock);
        pMessage->SetStringParam("MAN_NAME", strWorker);
        pMessage->SetStringParam("REPORT_STATE", strState);
        pMessage->SetIntParam("BANK", nBank);
        pMessage->SetIntParam("BAY", nBay);
        pMessage->SetIntParam("LEVEL", nLevel);
        m_MessageList.push_back(pMessage);
        return true;
    }
    ReleaseWorker(strWorker, strState);
    return false;
}

// ---- Retrieval, replenishment, picking and supply ----

void CGLStock::RequestRetrievalJob(CGLElement* pLoad, int nBank, int nBay, int nLevel,
                                   const std::string& strBarCode, const std::string& strDestination,
                                   const std::string& strJobText)
{
    // The loads and the cell flag are updated before the manager is looked for, so they change
    // even when nobody is connected to take the job. A bank without a rack skips that part but
    // still gets its job.
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack != nullptr)
    {
        if (const CElementList* pList = pRack->GetCellList(nBay, nLevel))
            for (CGLElement* p : *pList)
            {
                if (p == nullptr)
                    continue;
                // The bar code and destination go to every load in the cell; an empty text leaves
                // the loads as they are.
                if (!strBarCode.empty())
                    p->SetBarCode(strBarCode);
                if (!strDestination.empty())
                    p->SetDestination(strDestination);
            }
        pRack->SetCellFlag(RACK_CELL_RETRIEVAL, nBay, nLevel);
    }
    CGLElement* pManager = FindJobManagerOf(ConnectName(3));
    if (pManager == nullptr)
        return;
    CJobInfo* pJob = NewCellJob(nullptr, nBank, nBay, nLevel);
    // The job text wins, then the batch ID of the load, then nothing. The load serves only as this
    // fallback here, as the job itself is made without one.
    pJob->m_strBatchID = !strJobText.empty() ? strJobText
                         : pLoad != nullptr  ? pLoad->GetBatchID()
                                             : std::string();
    HandJob(pManager, pJob);
    // The answer is not used: the job has already gone out, whether or not the cell is ready.
    if (pRack != nullptr)
        pRack->IsCellReadyToRetrieve(nBay, nLevel);
}

void CGLStock::RequestRetrievalForCells(int nBank, int nBay, int nLevel,
                                        const std::string& strBarCode,
                                        const std::string& strDestination,
                                        const std::string& strJobText)
{
    // Runs over a copy of the work list, so the loop stays valid if a request changes the stock's
    // own list. With no rack matching the bank and bay nothing is requested, whereas a direct call
    // of RequestRetrievalJob would still hand out a job.
    for (CGLElement* p : CElementList(m_WorkList))
        if (auto* pRack = dynamic_cast<CGLRack*>(p);
            pRack != nullptr && !p->IsGroup() && pRack->HasBank(nBank, nBay))
            RequestRetrievalJob(nullptr, nBank, nBay, nLevel, strBarCode, strDestination,
                                strJobText);
}

// The short form: the product travels in the extra text, and the job has neither a record row nor
// a detail type. False means only that no manager is connected.
bool CGLStock::RequestReplenishment(int nBank, int nBay, int nLevel, const std::string& strProduct)
{
    CGLElement* pManager = FindJobManagerOf(ConnectName(4));
    if (pManager == nullptr)
        return false;
    CJobInfo* pJob = NewCellJob(nullptr, nBank, nBay, nLevel);
    pJob->m_strExtraText = strProduct;
    HandJob(pManager, pJob);
    return true;
}

// The same request with a record row added, for a manager that reads its columns by picking
// pattern.
bool CGLStock::RequestReplenishmentRecord(int nBank, int nBay, int nLevel,
                                          const std::string& strProduct)
{
    CGLElement* pManager = FindJobManagerOf(ConnectName(4));
    if (pManager == nullptr)
        return false;
    CJobInfo* pJob = NewCellJob(nullptr, nBank, nBay, nLevel);
    pJob->m_strExtraText = strProduct;
    // The columns come from the job manager's picking pattern; without one they are in order.
    const CPickingPatternInfo* pPattern = nullptr;
    // A manager of another kind has no pattern, and pPattern stays null.
    if (auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(pManager))
        pPattern = pPicking->GetPickingPattern();
    // A pattern a damaged model gives columns beyond every record row would make the row grow
    // without bound: it is passed over, as the manager refuses such a pattern when it is set.
    if (std::string strReason; pPattern != nullptr && !IsPickingPatternUsable(*pPattern, strReason))
    {
        pPattern = nullptr;
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(m_strName + ": the picking pattern of " + pManager->m_strName +
                                        " is not used: " + strReason,
                                    1, 6, this);
    }
    const CPickingPatternInfo::ColumnTable anColumns = BuildPickingColumnMap(pPattern);
    auto* pRow = new CStringArray;
    // Entry 23 of the map sets the length of the row: a value of 23 gives 24 texts. With -1 the
    // row is empty, and both writes below are stopped by their range test.
    pRow->m_aTexts.resize(static_cast<std::size_t>(std::max(anColumns[23] + 1, 0)));
    // The product goes to the column in entry 8 and the location to the one in entry 3. A column
    // that is negative or past the end of the row is left out.
    for (const auto& [nColumn, strText] :
         {std::pair{anColumns[8], strProduct}, std::pair{anColumns[3], pJob->m_strLocation}})
        if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < pRow->m_aTexts.size())
            pRow->m_aTexts[static_cast<std::size_t>(nColumn)] = strText;
    pJob->SetRecordData(pRow);
    pJob->m_nDetailType = 2;
    HandJob(pManager, pJob);
    return true;
}

// Takes over pRow in every case: it goes into the job, or is deleted when no manager is connected,
// so the caller must not delete or reuse it. The pattern is copied and stays the caller's.
bool CGLStock::RequestPickJob(int nBank, int nBay, int nLevel, const std::string& strText,
                              int nQuantity, CStringArray* pRow,
                              const CPickingPatternInfo* pPattern)
{
    CGLElement* pManager = FindJobManagerOf(ConnectName(6));
    if (pManager == nullptr)
    {
        delete pRow;
        return false;
    }
    CJobInfo* pJob = NewCellJob(nullptr, nBank, nBay, nLevel);
    pJob->m_strExtraText = strText;
    pJob->m_nQuantity = nQuantity;
    pJob->SetRecordData(pRow);
    pJob->m_nDetailType = 1;
    if (pPattern != nullptr)
        pJob->m_pPickingPattern = new CPickingPatternInfo(*pPattern);
    HandJob(pManager, pJob);
    return true;
}

// Shares connection 6 with the picks, so the detail type, 3 here and 1 there, is what tells the
// two apart. No record row is attached.
bool CGLStock::RequestSupplyJob(const std::string& strText, int nQuantity, int nBank, int nBay,
                                int nLevel)
{
    CGLElement* pManager = FindJobManagerOf(ConnectName(6));
    if (pManager == nullptr)
        return false;
    CJobInfo* pJob = NewCellJob(nullptr, nBank, nBay, nLevel);
    pJob->m_strExtraText = strText;
    pJob->m_nQuantity = nQuantity;
    pJob->m_nDetailType = 3;
    HandJob(pManager, pJob);
    return true;
}

// ---- Storing through the stock ----

void CGLStock::NotifyStored(int nBank, int nBay, int nLevel, const std::string& strJobText)
{
    // Tells the manager on connection 2 that a cell was filled; without one nothing is sent. The
    // job text travels in the batch ID field.
    if (CGLElement* pManager = FindJobManagerOf(ConnectName(2)))
    {
        CJobInfo* pJob = NewCellJob(nullptr, nBank, nBay, nLevel);
        pJob->m_strBatchID = strJobText;
        HandJob(pManager, pJob);
    }
}

void CGLStock::NotifyArrangedStore(int nBank, int nBay, int nLevel)
{
    NotifyStored(nBank, nBay, nLevel, {});
}

// Puts a load into a cell, then reports it, updates the virtual stock and may ask for a retrieval.
// On false none of these follow-ups has run and *pMerged is unchanged.
bool CGLStock::AddBoxToLocation(CGLElement* pLoad, int nBank, int nBay, int nLevel, int* pMerged)
{
    if (m_bPower == 0 || pLoad == nullptr)
        return false;
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return false;
    // Gathered before the load goes into the cell, while its contents are still as they arrived.
    // Outside the virtual stock mode the list stays empty and the update loop below does nothing.
    std::vector<std::string> codes;
    if (m_bVirtualStockMode)
        CollectProductCodes(pLoad, codes);
    int bMerged = 0;
    if (!pRack->AddBoxToCell(pLoad, nBay, nLevel, &bMerged))
        return false;
    if (pMerged)
        *pMerged = bMerged;
    NotifyStored(nBank, nBay, nLevel, pLoad->GetBatchID());
    // Runs after the store because the update recounts the cell, and the new load has to be in
    // that count.
    for (const std::string& strCode : codes)
        UpdateVirtualStock(nBank, nBay, nLevel, strCode);
    if (bMerged)
    {
        // Read after the virtual stock update. The retrieval request passes empty texts, so the
        // bar codes and destinations in the cell stay unchanged and the job takes its batch ID
        // from pLoad.
        const int nState = GetRackCellState(nBank, nBay, nLevel);
        // A slip manager that controls the stock asks for the retrievals itself.
        if ((nState == 0 || nState == 4) && !IsControlledBySlipManager(this))
            RequestRetrievalJob(pLoad, nBank, nBay, nLevel, {}, {}, {});
    }
    return true;
}

// Brings the record of one product in line with what the cell really holds. The quantity is
// counted afresh and not added up, and a product without a record in that cell is left alone.
void CGLStock::UpdateVirtualStock(int nBank, int nBay, int nLevel, const std::string& strProduct)
{
    if (!m_bVirtualStockMode)
        return;
    int nCapacity = 0, nQuantity = 0, nReorder = 0, bRequested = 0;
    if (!GetVirtualStockInfo(nBank, nBay, nLevel, strProduct, &nCapacity, &nQuantity, &nReorder,
                             &bRequested))
        return;
    int n = 0;
    CountProductInCellPallets(nBank, nBay, nLevel, strProduct, &n);
    // Held to the capacity: with a capacity of 20, a count of 25 gives 20 and a count of 12 gives
    // 12. A negative count is taken as full.
    nQuantity = n >= nCapacity || n < 0 ? nCapacity : n;
    // Capacity and reorder level go back as they were read, but the last argument resets the
    // requested mark to 0 whatever it was.
    SetVirtualStockInfo(nBank, nBay, nLevel, strProduct, nCapacity, nQuantity, nReorder, 0);
    if (m_bMissingProductMode)
    {
        int nMissing = 0;
        GetMissingProduct(nBank, nBay, nLevel, strProduct, &nMissing);
        // Takes off no more than is missing: 5 missing with 3 in the cell adds -3 and leaves 2,
        // while 2 missing with 12 in the cell adds -2 and leaves none.
        AddMissingProduct(nBank, nBay, nLevel, strProduct, -std::min(nMissing, nQuantity), 1);
    }
}
