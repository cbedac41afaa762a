// Picks at a stock cell driven by picking records held in the worker's variables: one record into
// the hand, or each record of a list into the carried pallet or folding container with a result
// record per pick.
#include "data/PickingRecords.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "elements/CachedCast.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerLocationTables.h"

#include <vector>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// The text slots the start leaves for the arrival: the record list and the result list (the
// pallet and container forms), the single record (the hand form).
constexpr int PICKING_INFO_TEXT_LIST = 6;
constexpr int PICKING_INFO_TEXT_RESULTS = 7;
constexpr int PICKING_INFO_TEXT_RECORD = 8;

int PickingInfoLeave(W& w, int& nDone)
{
    w.TraceArrival();
    w.SetState(W::ILM_STATE_LEAVE);
    nDone = 1;
    return W::STEP_CONTINUE;
}

// PICKUP_LOCATION_WITH_PICKING_INFO: the record's picking count of its product out of the cell
// in work into the hand; the worker waits while the cell gives nothing.
int ArrivePickupWithPickingInfo(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    const auto* pInfo = dynamic_cast<const CPickingInfo*>(
        w.GetVariables().GetList(w.GetStatusText(PICKING_INFO_TEXT_RECORD)));
    if (pStock == nullptr || pInfo == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    int nTaken = 0;
    CGLElement* pLoad = pStock->PickQuantityFromCell(c[0], c[1], c[2], pInfo->m_strProductCode, {},
                                                     pInfo->m_nPickingCount, &nTaken, 0);
    if (pLoad == nullptr)
        return W::STEP_END_TICK;
    pLoad->SetParentLink(nullptr);
    if (!w.TakeInHand(pLoad))
    {
        // The hand filled meanwhile: the load is carried instead, never lost.
        w.GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(&w);
    }
    w.ApplyLoadTakingSettings(pLoad);
    w.AddDeliveredCount(nTaken);
    return PickingInfoLeave(w, nDone);
}

// PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET (every record of the list) and _TO_ORICON (the one
// record): the picks go onto the carried pallet or container, each noted in the result list.
int PickupProductsByPickingInfo(W& w, bool bPallet, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    CGLElement* pWork = w.GetCurrentWork();
    CGLPalletOfBara* pContainer =
        bPallet ? dynamic_cast<CGLPalletOfBara*>(pWork) : dynamic_cast<CGLOricon*>(pWork);
    if (pStock == nullptr || pContainer == nullptr)
        return W::STEP_ERROR;
    CObject* pRecords = w.GetVariables().GetList(w.GetStatusText(PICKING_INFO_TEXT_LIST));
    std::vector<const CPickingInfo*> records;
    if (!bPallet)
    {
        if (const auto* pInfo = dynamic_cast<const CPickingInfo*>(pRecords))
            records.push_back(pInfo);
    }
    else if (const auto* pList = dynamic_cast<const CObList*>(pRecords))
        for (const CObject* p : *pList)
            if (const auto* pInfo = dynamic_cast<const CPickingInfo*>(p))
                records.push_back(pInfo);
    auto* pResults = dynamic_cast<CObList*>(
        w.GetVariables().GetList(w.GetStatusText(PICKING_INFO_TEXT_RESULTS)));
    const int* c = w.GetWorkCell();
    for (const CPickingInfo* pInfo : records)
    {
        int nGiven = 0;
        CGLElement* pLoad = pStock->PickQuantityFromCell(c[0], c[1], c[2], pInfo->m_strProductCode,
                                                         {}, pInfo->m_nPickingCount, &nGiven, 0);
        if (pResults != nullptr)
        {
            auto* pResult = new CPickingResultInfo;
            pResult->m_strText1 = pInfo->m_strLocation;
            pResult->m_strText2 = pInfo->m_strProductCode;
            pResult->m_nValue1 = nGiven;
            pResult->m_nValue2 = pInfo->m_nStockCount - nGiven;
            pResults->AddTail(pResult);
        }
        if (pLoad == nullptr)
            continue;
        pLoad->SetParentLink(nullptr);
        if (pContainer->AddBox(pLoad) == 0)
        {
            // A pick the container refuses is carried beside it, never lost.
            w.GetWorkList().push_back(pLoad);
            pLoad->SetParentDevice(&w);
        }
        w.AddDeliveredCount(nGiven);
    }
    return PickingInfoLeave(w, nDone);
}

int ArrivePickupProductsToPallet(W& w, float& /*fTime*/, int& nDone)
{
    return PickupProductsByPickingInfo(w, true, nDone);
}

int ArrivePickupProductsToOricon(W& w, float& /*fTime*/, int& nDone)
{
    return PickupProductsByPickingInfo(w, false, nDone);
}
} // namespace

bool CGLInstructionListMan::StartPickupByPickingInfo(const std::string& strKeyword, CMessage& line)
{
    const std::string strDevice = GetArgString(line, "Device", 0);
    CGLElement* pDevice = strDevice.empty() ? nullptr : FindElementNamed(*this, strDevice);
    if (pDevice == nullptr || TryInsertFloorMove(pDevice, &line))
        return false;
    const bool bHand = strKeyword == "PICKUP_LOCATION_WITH_PICKING_INFO";
    if (bHand && m_pHeldObject1 != nullptr)
        return false;
    m_aStatusTexts[TEXT_TARGET_DEVICE] = pDevice->GetName();
    SetTargetDevice(pDevice);
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(GetArgString(line, "Location", 0), nBank, nBay, nLevel);
    // The records are named by the arguments as written: they are variable names.
    if (bHand)
        m_aStatusTexts[PICKING_INFO_TEXT_RECORD] = line.GetStringParam("PickingInfo");
    else
    {
        m_aStatusTexts[PICKING_INFO_TEXT_LIST] = line.GetStringParam("PickingInfoList");
        m_aStatusTexts[PICKING_INFO_TEXT_RESULTS] = line.GetStringParam("ResultList");
    }
    if (strKeyword == "PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET")
        SetListVariable(m_aStatusTexts[PICKING_INFO_TEXT_RESULTS], new CObList);
    StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return true;
}

// The arrivals are looked up by keyword like every other, so a model saved while the worker walks
// to the cell picks there once reopened.
void AddPickingInfoArrivalRows(CWorkerArrivalTable& t)
{
    t["PICKUP_LOCATION_WITH_PICKING_INFO"] = &ArrivePickupWithPickingInfo;
    t["PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON"] = &ArrivePickupProductsToOricon;
    t["PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET"] = &ArrivePickupProductsToPallet;
}
