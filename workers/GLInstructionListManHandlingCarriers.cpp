// The worker's moves between carriers (by case destination, one item out of a station's case,
// picked pieces divided into new containers),
// its deliveries that insert loads beside a conveyor, and the arrivals that act on a device
// without taking a load.
#include "control/GLIOSection2.h"
#include "data/DataRecords.h"
#include "data/PackRules.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;
using namespace handling;

// A load that a receiver refused goes back where it was taken from: the hand, the end of the
// work list, or its container.
void PutBack(W& w, CGLElement* pSource, CGLElement* pLoad, bool bWasHeld)
{
    if (pSource != &w)
    {
        w.ReturnLoadTo(pSource, pLoad);
        return;
    }
    if (bWasHeld)
    {
        w.GiveLoad(pLoad, 1);
        return;
    }
    pLoad->SetParentDevice(&w);
    w.GetWorkList().push_back(pLoad);
}

// ---- Deliveries by case destination ----

int StartDeliverByCaseDestination(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(43, w.GetArgString(line, "PalletID", 0));
    w.SetStatusText(52, std::string());
    w.SetStatusText(53, std::string());
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), std::string(), std::string()});
    const bool bOutput = IsIOSectionInMode(pDevice, 1);
    w.StartMoveToDevice(0, &line, pDevice, bOutput ? "OUTPOS" : "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// Every load of the source bound for this device (and for the pallet text slot 43 names, when
// one is named) goes to the receiver. A refused load and those after it go back to the source
// and the worker waits for the receiver.
int ArriveDeliverByCaseDestination(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int nFrom = w.GetFromChildLevel(), nTo = w.GetToChildLevel();
    CGLElement* pSource = nFrom <= 0 ? &w : w.FindWork(nFrom, std::string(), 0, 0);
    CGLElement* pReceiver = nTo <= 0 ? pDevice : pDevice->FindWork(nTo, std::string(), 0, 0);
    if (pReceiver == nullptr && dynamic_cast<CGLIOSection2*>(pDevice) != nullptr)
        return W::STEP_END_TICK;
    if (pSource == nullptr || pReceiver == nullptr)
        return W::STEP_ERROR;
    const bool bWasHeld = pSource == &w && w.GetHeldLoad() != nullptr;
    CElementList loads;
    w.CollectChildrenByKeys(pSource, pDevice->GetName(), w.GetStatusText(43), loads);
    for (std::size_t i = 0; i < loads.size(); ++i)
    {
        if (pReceiver->AddBox(loads[i]) != 0)
            continue;
        for (std::size_t k = i; k < loads.size(); ++k)
            PutBack(w, pSource, loads[k], bWasHeld);
        if (pSource == &w)
            w.RestackWorkList();
        return W::STEP_END_TICK;
    }
    // Reset, and the loads the worker still carries stacked again from the floor up: a height
    // of 0 alone would put the next load inside them.
    w.SetStackHeight(0.0f);
    if (pSource == &w)
        w.RestackWorkList();
    return Leave(w, nDone);
}

// ---- Missing pieces by destination pallet ----

// Both forms keep the levels, CaseType -> 56 and the keys: the pick-up FromBarCode -> 52 and
// DestinationBarCode -> 51, the delivery DestinationBarCode -> 52. A pick-up goes to the output
// side (the input side of an IO section in mode 0), a delivery to the input side (the output
// side of an IO section in mode 1).
int StartMissingByDestination(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const bool bPickup = line.GetCommand().starts_with("PICKUP");
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    w.SetStatusText(56, w.GetArgString(line, "CaseType", 0));
    if (bPickup)
    {
        w.SetStatusText(52, w.GetArgString(line, "FromBarCode", 0));
        w.SetStatusText(51, w.GetArgString(line, "DestinationBarCode", 0));
    }
    else
        w.SetStatusText(52, w.GetArgString(line, "DestinationBarCode", 0));
    w.SetStatusText(53, std::string());
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, bPickup ? 1 : 2, bPickup ? 37 : 36,
                   {pDevice->GetName(), w.GetStatusText(52), std::string()});
    const char* pszSide = bPickup ? (IsIOSectionInMode(pDevice, 0) ? "INPOS" : "OUTPOS")
                                  : (IsIOSectionInMode(pDevice, 1) ? "OUTPOS" : "INPOS");
    w.StartMoveToDevice(0, &line, pDevice, pszSide, 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// Places one collected load into the receiver (the worker, its carrier or the device) by the
// packing rules of the case type, its pieces counted off the worker's missing list.
bool PlaceByCaseType(W& w, CGLElement* pReceiver, CGLElement* pLoad,
                     const CPickingPatternInfo::ColumnTable& columns)
{
    CMissingPackRule rule;
    rule.Init(DocumentOf(w.GetDocument()), &w);
    return rule.Run(w.GetStatusText(56), pReceiver, pLoad, columns) != 0;
}

// PICKUP_ and DELIVER_MISSING_BY_DESTINATION_BARCODE: every load of the source bound for the
// destination pallet is placed into the receiver by the case type. A load that cannot be
// placed, and those after it, go back to the source and the command fails; none is deleted, as
// deleting it would lose the user's load while the error stops the run anyway.
int MoveMissingByDestination(W& w, bool bPickup, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int nFrom = w.GetFromChildLevel(), nTo = w.GetToChildLevel();
    CGLElement* pSource = nullptr;
    CGLElement* pReceiver = nullptr;
    std::string strKey;
    if (bPickup)
    {
        strKey = w.GetStatusText(51);
        pSource = nFrom <= 0 ? pDevice : pDevice->FindWork(nFrom, w.GetStatusText(52), 0, 0);
        pReceiver = nTo <= 0 ? &w : w.FindWork(nTo, strKey, 0, 0);
    }
    else
    {
        strKey = w.GetStatusText(52);
        pSource = nFrom <= 0 ? &w : w.FindWork(nFrom, std::string(), 0, 0);
        pReceiver = nTo <= 0 ? pDevice : pDevice->FindWork(nTo, strKey, 0, 0);
        if (pReceiver == nullptr && dynamic_cast<CGLIOSection2*>(pDevice) != nullptr)
            return W::STEP_END_TICK;
    }
    if (pSource == nullptr || pReceiver == nullptr)
        return W::STEP_ERROR;
    const CPickingPatternInfo::ColumnTable columns = BuildPickingColumnMap(w.GetPickingPattern());
    const bool bWasHeld = pSource == &w && w.GetHeldLoad() != nullptr;
    CElementList loads;
    w.CollectChildrenByKeys(pSource, std::string(), strKey, loads);
    for (std::size_t i = 0; i < loads.size(); ++i)
    {
        if (PlaceByCaseType(w, pReceiver, loads[i], columns))
            continue;
        for (std::size_t k = i; k < loads.size(); ++k)
            PutBack(w, pSource, loads[k], bWasHeld);
        if (pSource == &w)
            w.RestackWorkList();
        return W::STEP_ERROR;
    }
    // Reset, and the loads the worker still carries stacked again from the floor up: a height
    // of 0 alone would put the next load inside them.
    w.SetStackHeight(0.0f);
    if (pSource == &w)
        w.RestackWorkList();
    return Leave(w, nDone);
}

// The pick-up and the delivery have their own handlers, so the step never reads the keyword's
// text.
int ArrivePickupMissingByDestination(W& w, float& /*fTime*/, int& nDone)
{
    return MoveMissingByDestination(w, true, nDone);
}

int ArriveDeliverMissingByDestination(W& w, float& /*fTime*/, int& nDone)
{
    return MoveMissingByDestination(w, false, nDone);
}

// ---- One item out of a case at a temporary placement station ----

// Barcode -> 52, FromBarcode -> 53, ToBarcode -> 54, the variable TakeBarcode names -> 55.
int StartPickupOneContents(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(52, w.GetArgString(line, "Barcode", 0));
    w.SetStatusText(53, w.GetArgString(line, "FromBarcode", 0));
    w.SetStatusText(54, w.GetArgString(line, "ToBarcode", 0));
    // A literal TakeBarcode names no variable: the slot is emptied rather than left naming the
    // variable of an earlier line, which the arrival would then overwrite.
    std::string strVariable;
    w.GetVariableArgName(line, "TakeBarcode", strVariable);
    w.SetStatusText(55, strVariable);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52), w.GetStatusText(53)});
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// The station's case (text slot 53) gives one item of text slot 52 to the worker's carrier of
// text slot 54; the item's barcode goes into the variable of text slot 55. A carrier that
// refuses the item leaves it in its case.
int ArrivePickupOneContents(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pReceiver = w.FindWork(1, w.GetStatusText(54), 0, 0);
    auto* pStation = dynamic_cast<CGLKarioki*>(w.GetTargetDevice());
    if (pReceiver == nullptr || pReceiver == &w || pStation == nullptr)
        return W::STEP_ERROR;
    // The station hands the item out of its pallet of loose goods, so that the requests of the
    // pair are served.
    CGLElement* pItem = nullptr;
    if (pStation->TakeItemFromPallet(&pItem, w.GetStatusText(52), w.GetStatusText(53)) == 0 ||
        pItem == nullptr)
        return W::STEP_ERROR;
    CGLElement* pCase = pStation->FindLoadByBarCode(w.GetStatusText(53), 0);
    pItem->SetParentLink(nullptr);
    if (pReceiver->AddBox(pItem) == 0)
    {
        w.ReturnLoadTo(pCase, pItem); // back into its case, else the worker keeps it
        return W::STEP_ERROR;
    }
    if (!w.GetStatusText(55).empty())
        w.GetVariables().SetValue(w.GetStatusText(55), pItem->GetBarCode(),
                                  CVarnameToTypeAndValue::TYPE_STRING);
    return Leave(w, nDone);
}

// ---- Dividing picked pieces into new folding containers ----

// The names of the variables are kept as written (picking list 6, return list 13, remainder
// flag 14) so that the arrival reads the lists as they are then.
int StartKowake(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(60, w.GetArgString(line, "KowakeType", 0));
    w.SetStatusText(51, w.GetArgString(line, "DestDevice", 0));
    w.SetStatusText(12, w.GetArgString(line, "AmariDest", 0));
    w.SetStatusText(52, w.GetArgString(line, "DestBarcode", 0));
    w.SetStatusText(53, std::string());
    w.SetFromChildLevel(w.GetArgInt(line, "ChildLevel"));
    w.SetStatusText(6, line.GetStringParam("PickingInfoList"));
    w.SetStatusText(13, line.GetStringParam("ReturnInfoList"));
    w.SetStatusText(14, line.GetStringParam("AmariFlag"));
    float* pfCase = w.GetCaseMeasures();
    pfCase[0] = w.GetArgFloat(line, "CaseLength");
    pfCase[1] = w.GetArgFloat(line, "CaseWidth");
    pfCase[2] = w.GetArgFloat(line, "CaseHeight");
    const unsigned nFlags = w.GetWorkFlags() & ~8u;
    w.SetWorkFlags(w.GetArgBool(line, "ReturnFlag") ? nFlags | 8u : nFlags);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52), std::string()});
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// The pieces the picking records name go from the load the worker handles into new folding
// containers, which go to the receiver (the worker, or its carrier at the child level); the
// variable of text slot 14 tells whether a source with pieces left went with them.
int ArriveKowake(W& w, float& /*fTime*/, int& nDone)
{
    const int nLevel = w.GetFromChildLevel();
    CGLElement* pReceiver = nLevel > 0 ? w.FindWork(nLevel, std::string(), 0, 0) : &w;
    if (pReceiver == nullptr)
        return W::STEP_ERROR;
    const bool bReturn = (w.GetWorkFlags() & 8u) != 0;
    const CObList* pReturns = nullptr;
    if (bReturn && !w.GetStatusText(13).empty())
        pReturns = dynamic_cast<const CObList*>(w.GetVariables().GetList(w.GetStatusText(13)));
    const auto* pPickings =
        w.GetStatusText(6).empty()
            ? nullptr
            : dynamic_cast<const CObList*>(w.GetVariables().GetList(w.GetStatusText(6)));
    if (pPickings == nullptr)
        return W::STEP_ERROR;
    CKowakePackRule::CRequest request;
    request.strMode = w.GetStatusText(60);
    request.strCode = w.GetStatusText(52);
    request.strDestination = w.GetStatusText(51);
    request.strSecondDestination = w.GetStatusText(12);
    request.pPickings = pPickings;
    const float* pfCase = w.GetCaseMeasures();
    request.fLength = pfCase[0];
    request.fWidth = pfCase[1];
    request.fHeight = pfCase[2];
    request.bReturn = bReturn;
    request.pReturns = pReturns;
    CKowakePackRule rule;
    rule.Init(DocumentOf(&w), &w);
    int bLeftOver = 0;
    if (rule.Run(pReceiver, request, bLeftOver) == 0)
        return W::STEP_ERROR;
    if (!w.GetStatusText(14).empty())
        w.GetVariables().SetBool(w.GetStatusText(14), bLeftOver != 0);
    // Reset, and what the worker carries (the new containers among it) stacked again from the
    // floor up: a height of 0 alone would put the next load inside them.
    w.SetStackHeight(0.0f);
    if (pReceiver == &w)
        w.RestackWorkList();
    return Leave(w, nDone);
}

// ---- Deliveries inserted beside a conveyor ----

// The walk in insert mode fixes the point along the conveyor where the load goes in.
int StartDeliverInsert(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName()});
    w.StartMoveToDevice(2, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// Inserts a load at the worker's insert point; false when the conveyor has no room there or
// does not take it (the load is then still loose and the caller puts it back).
bool InsertAt(W& w, CGLConveyer* pConveyor, CGLElement* pLoad, bool bOrEqual)
{
    const float x = static_cast<float>(w.GetInsertDistance());
    const float fRoom = pConveyor->GetRoomAt(&w, pLoad, x);
    const float fWidth = pLoad->GetWidth();
    if (bOrEqual ? fWidth > fRoom : fWidth >= fRoom)
        return false;
    pLoad->SetParentLink(nullptr);
    // The conveyor's side loading places the load, turns it across and takes it in as an
    // arrival (trace, reports, job request, counts).
    return pConveyor->AddBoxAtPosition(pLoad, x) != 0;
}

// The load in hand, else the head of the work list, one per sub-step; a device that is not a
// conveyor cannot take an inserted load.
int ArriveDeliverInsert(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return Leave(w, nDone);
    CElementList& carried = w.GetWorkList();
    CGLElement* pHeld = w.GetHeldLoad();
    if (pHeld == nullptr && carried.empty())
        return Leave(w, nDone);
    auto* pConveyor = dynamic_cast<CGLConveyer*>(pDevice);
    if (pConveyor == nullptr || pConveyor->IsConveyorElement() == 0)
        return W::STEP_ERROR;
    if (pHeld != nullptr)
    {
        w.GiveLoad(nullptr, 0);
        if (!InsertAt(w, pConveyor, pHeld, true))
        {
            w.GiveLoad(pHeld, 1);
            nDone = 1;
            return W::STEP_END_TICK;
        }
        w.TraceArrival();
        return Leave(w, nDone);
    }
    CGLElement* pLoad = carried.front();
    const float x = pLoad->GetLocalX(), y = pLoad->GetLocalY(), fHeight = pLoad->GetPositionZ();
    carried.erase(carried.begin());
    if (!InsertAt(w, pConveyor, pLoad, false))
    {
        pLoad->SetParentDevice(&w);
        pLoad->SetLocalPosition(x, fHeight, y);
        carried.insert(carried.begin(), pLoad);
        nDone = 1;
        return W::STEP_END_TICK;
    }
    if (!carried.empty())
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    w.SetStackHeight(0.0f);
    return Leave(w, nDone);
}

// ---- Loads stored into a stock cell ----

// The load handled is taken in hand and stored into the cell in work of the stock text slot 44
// names (loose goods as such); the worker stays with it in hand while the cell takes none.
int ArriveDeliverContentsLocation(W& w, float& /*fTime*/, int& nDone)
{
    // The stock the line resolved (text slot 44 holds its name): the arrival repeats every
    // sub-step while the cell takes nothing, so the name is not looked up again.
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    CGLElement* pLoad = w.TakeCurrentWork();
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    w.GiveLoad(pLoad, 1);
    const int nKind = dynamic_cast<CGLBoxOfCarton*>(pLoad) != nullptr ||
                              dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr
                          ? 2
                          : 1;
    const int nBank = w.GetWorkCellBank(), nBay = w.GetWorkCellBay(), nLevel = w.GetWorkCellLevel();
    nDone = 1;
    if (pStock->GetRackCellState(nBank, nBay, nLevel) == 4)
        return W::STEP_CONTINUE;
    w.GiveLoad(nullptr, 0);
    pLoad->SetParentLink(nullptr);
    if (!pStock->AddBoxToCellAuto(pLoad, nBank, nBay, nLevel, nKind))
    {
        w.GiveLoad(pLoad, 1);
        return W::STEP_CONTINUE;
    }
    w.TraceArrival();
    w.SetState(W::ILM_STATE_LEAVE);
    w.SetStackHeight(0.0f);
    w.CountDelivered();
    return W::STEP_CONTINUE;
}

// The carrier handled is taken in hand and emptied into the stock cell its own location
// names: a pallet of loose goods one carton per sub-step, a pallet every entry the cell takes.
// Whatever the cell refuses stays on the carrier; the command is over once it is empty, and a
// cell that keeps refusing keeps the worker waiting at it.
int ArriveDeliverAndLoadContents(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    if (pStock == nullptr)
        return W::STEP_ERROR;
    CGLElement* pCarrier = w.TakeCurrentWork();
    if (pCarrier == nullptr)
        return W::STEP_ERROR;
    w.GiveLoad(pCarrier, 1);
    int nBank = 0, nBay = 0, nLevel = 0;
    pCarrier->GetLocation(&nBank, &nBay, &nLevel);
    bool bEmpty = false;
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pCarrier))
    {
        // The pallet hands out its first carton whole, as loose pieces (kind "BARA").
        int nTaken = 0;
        CGLElement* pTaken = pBara->TakeCartonOfProduct(std::string(), "BARA", -1, nTaken);
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pTaken))
        {
            // A carton of unlimited pieces stays on the pallet, which would never be emptied:
            // the command cannot be carried out rather than fill the cell for ever.
            if (nTaken < 0)
            {
                pBara->AddCartonToStore(pCarton);
                return W::STEP_ERROR;
            }
            if (!pStock->AddBoxToCellAuto(pCarton, nBank, nBay, nLevel, 2))
                pBara->AddCartonToStore(pCarton);
        }
        else if (!pBara->IsEmpty())
            return W::STEP_ERROR; // what is left is not a carton
        bEmpty = pBara->IsEmpty();
    }
    else if (auto* pPallet = dynamic_cast<CGLPallet*>(pCarrier))
    {
        // The stock takes each entry as it stands on the pallet; the pallet then leaves a
        // placeholder in its place (and may rearrange), so the search starts over each time.
        for (;;)
        {
            const CElementList& entries = pPallet->GetWorkList();
            std::size_t i = 0;
            while (i < entries.size() &&
                   (entries[i] == nullptr || entries[i]->IsDummy() ||
                    CGLPallet::IsPlaceholder(entries[i]) || CGLPallet::IsReservation(entries[i])))
                ++i;
            if (i == entries.size())
            {
                bEmpty = true;
                break;
            }
            if (!pStock->AddBoxToCellAuto(entries[i], nBank, nBay, nLevel, 2))
                break;
            pPallet->TakeChildAtFromList(static_cast<int>(i), W::CHILD_IN_WORK_LIST);
        }
    }
    else
        return W::STEP_ERROR;
    nDone = 1;
    if (!bEmpty)
        return W::STEP_END_TICK;
    w.RestackWorkList(); // the loads still carried stand again from the floor up
    w.TraceArrival();
    w.SetState(W::ILM_STATE_LEAVE);
    return W::STEP_CONTINUE;
}

// ---- Device actions ----

// The stopper goes up; with the work check (work flag 4) only while the terminal holds work.
int ArriveRaiseStopper(W& w, float& /*fTime*/, int& nDone)
{
    if (auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(w.GetTargetDevice()))
        pTerminal->RaiseStopper((w.GetWorkFlags() & 4u) != 0 ? 1 : 0);
    return Leave(w, nDone);
}

int ArriveResetChuteFull(W& w, float& /*fTime*/, int& nDone)
{
    if (auto* pTerminal = dynamic_cast<CGLQUVTerminal*>(w.GetTargetDevice()))
        pTerminal->Reset();
    return Leave(w, nDone);
}

// A stacking stock hands the worker the supply load of the cell's column; any other stock is
// told to replenish the cell with the product of text slot 57.
int ArriveReplenishSupply(W& w, float& /*fTime*/, int& nDone)
{
    const int nBank = w.GetWorkCellBank(), nBay = w.GetWorkCellBay();
    CGLElement* pDevice = w.GetTargetDevice();
    if (auto* pStacking = dynamic_cast<CGLDandumiStock*>(pDevice))
    {
        CGLElement* pSupply = nullptr;
        // Out of the stock already: one a full carrier in hand refuses stays with the worker.
        if (pStacking->ReplenishNow(nBank, nBay, &pSupply) && pSupply != nullptr &&
            w.AddBox(pSupply) == 0)
            w.KeepLoad(pSupply);
    }
    else if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        pStock->RequestReplenishment(nBank, nBay, w.GetWorkCellLevel(), w.GetStatusText(57));
    return Leave(w, nDone);
}
// CHECK_INVENTORY at the output section of a depalletizing station: once the station holds a
// pallet, the product master's handling time of that pallet for the product of text slot 57 is
// spent after the check. At any other device there is nothing to check.
int ArriveCheckInventory(W& w, float& /*fTime*/, int& nDone)
{
    auto* pSection = dynamic_cast<CGLOutputSection*>(w.GetTargetDevice());
    auto* pStation = pSection != nullptr
                         ? dynamic_cast<CGLDePalletizingStation*>(pSection->GetParentDevice())
                         : nullptr;
    if (pStation == nullptr)
        return Leave(w, nDone);
    CGLElement* pPallet = pStation->GetHeldLoad();
    if (pPallet == nullptr)
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    const auto* pMaster =
        DocumentRecordOf<CProductMasterDB>(&w, &CDocumentRecord::m_pProductMasterDB);
    const float fTime = pMaster != nullptr ? pMaster->GetLoadCheckTime(pPallet, w.GetStatusText(57),
                                                                       w.GetUsePenaltyTime())
                                           : 0.0f;
    w.StartWorkTimer(1, fTime);
    return Leave(w, nDone);
}
} // namespace

void AddCarrierStartRows(CWorkerStartTable& t)
{
    t["KOWAKE"] = &StartKowake;
    t["KOWAKE_WITH_TIME_LOG"] = &StartKowake;
    t["PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE"] = &StartPickupOneContents;
    t["PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE_WITH_TIME_LOG"] = &StartPickupOneContents;
    t["DELIVER_BY_CASE_DESTINATION"] = &StartDeliverByCaseDestination;
    t["DELIVER_BY_CASE_DESTINATION_WITH_TIME_LOG"] = &StartDeliverByCaseDestination;
    for (const char* psz : {"PICKUP_MISSING_BY_DESTINATION_BARCODE",
                            "PICKUP_MISSING_BY_DESTINATION_BARCODE_WITH_TIME_LOG",
                            "DELIVER_MISSING_BY_DESTINATION_BARCODE",
                            "DELIVER_MISSING_BY_DESTINATION_BARCODE_WITH_TIME_LOG"})
        t[psz] = &StartMissingByDestination;
    for (const char* psz : {"UNLOAD_INSERT", "DELIVER_INSERT", "UNLOAD_INSERT_WITH_TIME_LOG",
                            "DELIVER_INSERT_WITH_TIME_LOG"})
        t[psz] = &StartDeliverInsert;
}

void AddCarrierArrivalRows(CWorkerArrivalTable& t)
{
    t["KOWAKE"] = &ArriveKowake;
    t["KOWAKE_WITH_TIME_LOG"] = &ArriveKowake;
    t["PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE"] = &ArrivePickupOneContents;
    t["PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE_WITH_TIME_LOG"] = &ArrivePickupOneContents;
    t["DELIVER_BY_CASE_DESTINATION"] = &ArriveDeliverByCaseDestination;
    t["DELIVER_BY_CASE_DESTINATION_WITH_TIME_LOG"] = &ArriveDeliverByCaseDestination;
    t["PICKUP_MISSING_BY_DESTINATION_BARCODE"] = &ArrivePickupMissingByDestination;
    t["PICKUP_MISSING_BY_DESTINATION_BARCODE_WITH_TIME_LOG"] = &ArrivePickupMissingByDestination;
    t["DELIVER_MISSING_BY_DESTINATION_BARCODE"] = &ArriveDeliverMissingByDestination;
    t["DELIVER_MISSING_BY_DESTINATION_BARCODE_WITH_TIME_LOG"] = &ArriveDeliverMissingByDestination;
    for (const char* psz : {"UNLOAD_INSERT", "UNLOAD_INSERT_WITH_TIME_LOG", "DELIVER_INSERT",
                            "DELIVER_INSERT_WITH_TIME_LOG"})
        t[psz] = &ArriveDeliverInsert;
    t["DELIVER_CONTENTS_LOCATION"] = &ArriveDeliverContentsLocation;
    t["DELIVER_CONTENTS_LOCATION_WITH_TIME_LOG"] = &ArriveDeliverContentsLocation;
    t["DELIVER_AND_LOAD_CONTENTS_OF_PALLET"] = &ArriveDeliverAndLoadContents;
    t["RAISE_STOPPER"] = &ArriveRaiseStopper;
    t["RAISE_STOPPER_WITH_TIME_LOG"] = &ArriveRaiseStopper;
    t["RESET_CHUTE_FULL"] = &ArriveResetChuteFull;
    t["RESET_CHUTE_FULL_WITH_TIME_LOG"] = &ArriveResetChuteFull;
    t["REPLENISH_SUPPLY"] = &ArriveReplenishSupply;
    t["REPLENISH_SUPPLY_WITH_TIME_LOG"] = &ArriveReplenishSupply;
    t["CHECK_INVENTORY"] = &ArriveCheckInventory;
}
