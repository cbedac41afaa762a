// The worker's order-line commands at stock cells (device, cell, product and quantity from an
// order line held in a variable) and its deliveries out of a carried pallet: single cartons by
// shipping number, and the pallet's whole contents into a cell.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerLocationTables.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;
using namespace handling;

constexpr int TEXT_DEST_BARCODE = 51;

CGLElement* InstructionListManLocationsXmlFindNamed(W& w, const std::string& strName)
{
    CElementDocServices* pDoc = w.GetDocument();
    return pDoc != nullptr && !strName.empty() ? pDoc->FindElementByName(strName) : nullptr;
}

CProductMasterDB* ProductsOf(W& w)
{
    return DocumentRecordOf<CProductMasterDB>(&w, &CDocumentRecord::m_pProductMasterDB);
}

const COrderData* CurrentOrder(const W& w)
{
    return dynamic_cast<const COrderData*>(w.GetOrderRecord());
}

int InstructionListManLocationsXmlWait(int& nDone)
{
    nDone = 1;
    return W::STEP_END_TICK;
}

void InstructionListManLocationsXmlResetStack(W& w)
{
    if (w.GetWorkList().empty())
        w.SetStackHeight(0.0f);
    else
        w.RestackWorkList();
}

bool CellTakesLoad(CGLStock& stock, const int* c)
{
    const int nState = stock.GetRackCellState(c[0], c[1], c[2]);
    return stock.IsCellReadyToStore(c[0], c[1], c[2]) != 0 && nState != 0 && nState != 4;
}

// The pack-unit times of the product: outer x outer time + inner x inner time + loose x loose
// time for the order's quantity split into its units.
float SplitTime(const CProductMasterDB& products, const COrderData& order, int bAddPenalty)
{
    int nBara = 0, nInner = 0, nOuter = 0;
    products.SplitQuantity(order.m_strProductID, 2, order.m_nQuantity, nBara, nInner, nOuter);
    return static_cast<float>(nOuter) *
               products.GetUnitValue(order.m_strProductID, 2, 0, bAddPenalty) +
           static_cast<float>(nInner) *
               products.GetUnitValue(order.m_strProductID, 1, 0, bAddPenalty) +
           static_cast<float>(nBara) *
               products.GetUnitValue(order.m_strProductID, 0, 0, bAddPenalty);
}

// ---- Order-line commands: the common first phase ----

// DELIVER_LOCATION_XML, TRY_DELIVER_LOCATION_XML, PICKUP_LOCATION_XML, TRY_PICKUP_LOCATION_XML
// (and their _WITH_TIME_LOG forms).
int StartLocationXml(W& w, CMessage& line, int& nStarted)
{
    const auto* pHeld =
        dynamic_cast<const COrderData*>(w.GetVariables().GetList(line.GetStringParam("XMLData")));
    if (pHeld == nullptr)
        return W::LINE_FAILED;
    w.SetOrderRecord(std::make_unique<COrderData>(*pHeld));
    const COrderData& order = *CurrentOrder(w);
    const std::string& strKeyword = line.GetCommand();
    const bool bPickup = strKeyword.find("PICKUP") != std::string::npos;
    const bool bTry = strKeyword.starts_with("TRY_");
    line.SetStringParam("Device", order.m_strFrom);
    std::string strLocation = order.m_strLocation;
    const COrderSection* pSection = order.GetSection();
    if (bPickup && pSection != nullptr && pSection->m_strOrderKubun == "03")
    {
        // Pallets placed by a stock-pallet manager: the manager knows the pallet's cell.
        if (!FindStockPalletLocation(&w, order.m_strFrom, order.m_strBarCode, strLocation) ||
            strLocation.empty())
            return W::LINE_FAILED;
    }
    line.SetStringParam("Location", strLocation);
    CGLElement* pDevice = nullptr;
    std::string strDevice, strResolved;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strResolved, 0) || pDevice == nullptr ||
        w.TryInsertFloorMove(pDevice, &line))
        return W::LINE_FAILED;
    int nCount = bTry && bPickup ? order.m_nQuantity : w.GetArgInt(line, "Count");
    if (strKeyword.starts_with("PICKUP_LOCATION_XML") && nCount <= 0)
        return W::LINE_FAILED;
    w.SetRequestCount(nCount);
    if (bPickup)
    {
        w.SetStatusText(TEXT_DEST_BARCODE, w.GetArgString(line, "DestBarcode", 0));
        const int nLevel = w.GetArgInt(line, "Level");
        w.SetToChildLevel(nLevel < 2 ? 0 : nLevel);
    }
    else if (w.GetCurrentWork() == nullptr)
        return W::LINE_FAILED;
    float fTime = 0.0f;
    int nKind = 1;
    if (const CProductMasterDB* pProducts = ProductsOf(w))
    {
        if (bTry)
            fTime = SplitTime(*pProducts, order, w.GetUsePenaltyTime());
        else
        {
            fTime = pProducts->GetUnitValue(order.m_strProductID, order.m_nStyle, bPickup ? 0 : 3,
                                            w.GetUsePenaltyTime()) *
                    static_cast<float>(order.m_nQuantity);
            nKind = bPickup ? 1 : 2;
        }
    }
    w.StartWorkTimer(nKind, fTime);
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strResolved, nBank, nBay, nLevel);
    W::DefaultStockLocation(pDevice, nBank, nBay, nLevel);
    // The timer is the product master's, already armed: the time-logged forms add their log
    // line (LogNum, LogMes), traced once the handling time has passed, and log the location as
    // the line gives it, as every time-logged cell command does.
    if (HasTimeLogSuffix(strKeyword))
    {
        w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
        w.AppendToPendingLogs({pDevice->GetName(), strResolved});
        w.SetTimeLogLine(bPickup ? 37 : 36, line, {pDevice->GetName(), strResolved});
    }
    w.StartMoveToDevice(1, &line, pDevice, {}, bPickup ? 1 : 0, nullptr, nBank, nBay, nLevel);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// ---- Order-line deliveries ----

// A new carton of the order's product and quantity with the order's data, in the model; none
// when the product master cannot make it.
CGLBoxOfCarton* MakeOrderLoad(W& w, const COrderData& order, int nQuantity, int nUnit)
{
    const CProductMasterDB* pProducts = ProductsOf(w);
    CElementDocServices* pDoc = w.GetDocument();
    if (pProducts == nullptr || pDoc == nullptr)
        return nullptr;
    auto* pCarton =
        dynamic_cast<CGLBoxOfCarton*>(pProducts->CreateBoxOfCarton(order.m_strProductID));
    if (pCarton == nullptr)
        return nullptr;
    pDoc->AddElement(pCarton);
    pCarton->SetPackUnitKind(nUnit);
    pCarton->SetQuantity(nQuantity);
    W::ApplyOrderToLoad(pCarton, order);
    return pCarton;
}

void RemoveLoad(W& w, CGLElement* pLoad)
{
    if (CElementDocServices* pDoc = w.GetDocument())
        pDoc->RemoveElement(pLoad, 1);
}

// What a stored order load leaves in the worker's log texts (the work texts, which the end-of-work
// log lines write) and the cell's stock record.
void RecordStored(W& w, CGLStock& stock, const int* c, const COrderData& order, CGLElement* pLoad)
{
    char sz[256];
    std::snprintf(sz, sizeof sz, "%d,%d,%d,%s,%s,%s", c[0], c[1], c[2], order.m_strFrom.c_str(),
                  order.m_strTo.c_str(), order.m_strProductID.c_str());
    w.SetStatusText(W::TEXT_WORK_COUNTS, sz);
    w.SetStatusText(W::TEXT_WORK_VALUES, pLoad->GetName());
    stock.SetFirstLoadTexts(c[0], c[1], c[2], order.m_strRoute, order.m_strDestination,
                            order.m_strBarCode, order.m_strAssortCode);
}

// DELIVER_LOCATION_XML: once the cell takes a load, a load made for the order goes into it.
int ArriveDeliverLocationXml(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    const COrderData* pOrder = CurrentOrder(w);
    if (pStock == nullptr || pOrder == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    if (!CellTakesLoad(*pStock, c))
        return InstructionListManLocationsXmlWait(nDone);
    CGLBoxOfCarton* pLoad = MakeOrderLoad(w, *pOrder, pOrder->m_nQuantity, pOrder->m_nStyle);
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    if (!pStock->AddBoxToCellAuto(pLoad, c[0], c[1], c[2], 1))
    {
        RemoveLoad(w, pLoad);
        return InstructionListManLocationsXmlWait(nDone);
    }
    w.AddDeliveredCount(pOrder->m_nQuantity);
    RecordStored(w, *pStock, c, *pOrder, pLoad);
    w.TraceArrival();
    InstructionListManLocationsXmlResetStack(w);
    return Leave(w, nDone);
}

// TRY_DELIVER_LOCATION_XML: the order's quantity as outer, inner and loose loads, stored only
// when the carried loads hold enough and the cell takes them all; the condition flag says
// whether they went in.
int ArriveTryDeliverLocationXml(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
    const COrderData* pOrder = CurrentOrder(w);
    const CProductMasterDB* pProducts = ProductsOf(w);
    if (pStock == nullptr || pOrder == nullptr)
        return W::STEP_ERROR;
    w.SetConditionResult(false);
    const int* c = w.GetWorkCell();
    // A cell that takes no load ends the line with its handling time: only a store that fails
    // gives the time back.
    if (!CellTakesLoad(*pStock, c))
        return Leave(w, nDone);
    if (pProducts == nullptr)
    {
        w.StartWorkTimer(1, 0.0f);
        return Leave(w, nDone);
    }
    int nBara = 0, nInner = 0, nOuter = 0;
    pProducts->SplitQuantity(pOrder->m_strProductID, 2, pOrder->m_nQuantity, nBara, nInner, nOuter);
    const int nHeld = w.CountItems(pOrder->m_strProductID, {});
    if (nHeld != -1 && nHeld < pOrder->m_nQuantity)
    {
        ReportDeviceMessage(&w, 1, 1, "%s", LoadResourceString(616).c_str());
        w.StartWorkTimer(1, 0.0f);
        return Leave(w, nDone);
    }
    CElementList made;
    const int anCounts[3] = {nOuter, nInner, nBara};
    for (int nUnit = 2, i = 0; nUnit >= 0; --nUnit, ++i)
        for (int n = 0; n < anCounts[i]; ++n)
            if (CGLBoxOfCarton* pLoad = MakeOrderLoad(
                    w, *pOrder, pProducts->GetUnitCount(pOrder->m_strProductID, nUnit), nUnit))
                made.push_back(pLoad);
    if (made.empty() || pStock->CanSupplyFromCell(&made, c[0], c[1], c[2]) == 0)
    {
        for (CGLElement* pLoad : made)
            RemoveLoad(w, pLoad);
        w.StartWorkTimer(1, 0.0f);
        return Leave(w, nDone);
    }
    for (CGLElement* pLoad : made)
        if (!pStock->AddBoxToCellAuto(pLoad, c[0], c[1], c[2], 1))
            RemoveLoad(w, pLoad); // the cell said it takes them all; one it turns away is not kept
    // The log names one more load made for the order's rest, which is not kept: it takes the
    // next element number, as the loads made after it show.
    if (CGLBoxOfCarton* pRest = MakeOrderLoad(w, *pOrder, pOrder->m_nQuantity, pOrder->m_nStyle))
    {
        RecordStored(w, *pStock, c, *pOrder, pRest);
        RemoveLoad(w, pRest);
    }
    else
        RecordStored(w, *pStock, c, *pOrder, made.back());
    w.AddDeliveredCount(pOrder->m_nQuantity);
    w.TraceArrival();
    w.SetConditionResult(true);
    InstructionListManLocationsXmlResetStack(w);
    return Leave(w, nDone);
}

// ---- Order-line pick-ups ----

// The device's take-product operation at the cell in work: a stock's cell, else the device's
// own loads (a storage-system crane).
CGLElement* TakeProduct(CGLElement* pDevice, const int* c, const std::string& strProduct,
                        const std::string& strExt, int nUnit, int nCount, int& nTaken)
{
    nTaken = 0;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        CGLElement* pLoad =
            pStock->PickQuantityFromCell(c[0], c[1], c[2], strProduct, {}, nCount, &nTaken, 0);
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
            pCarton->SetPackUnitKind(nUnit);
        return pLoad;
    }
    return pDevice->SplitOffCarton(strProduct, strExt, nUnit, nCount, nTaken);
}

// A load no receiver takes goes back where it came from; the worker waits with the message.
void PutBackIntoDevice(W& w, CGLElement* pDevice, const int* c, CGLElement* pLoad)
{
    pLoad->SetParentLink(nullptr);
    bool bBack = false;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        int bMerged = 0;
        bBack = pStock->AddBoxToLocation(pLoad, c[0], c[1], c[2], &bMerged);
        if (bBack && bMerged != 0)
            RemoveLoad(w, pLoad);
    }
    else
        bBack = pDevice->AddBox(pLoad) != 0;
    if (!bBack)
        w.KeepLoad(pLoad); // kept by the worker rather than lost
}

// A picked load set up from the worker's settings and the order and handed to the receiver
// (the worker's load of the kept barcode at the kept level); false, with the device message
// and the load back in the device, when there is no receiver or it refuses.
bool HandPicked(W& w, CGLElement* pDevice, const int* c, CGLElement* pLoad, const COrderData& order)
{
    w.ApplyPrePickingSettings(pLoad);
    const std::string& strAttribute = w.GetStatusText(W::TEXT_PREPICK_MEMO_KEY);
    if (!strAttribute.empty())
    {
        std::string strValue = w.GetStatusText(W::TEXT_PREPICK_MEMO_VALUE);
        pLoad->GetAttributeValue(1, strAttribute, strValue);
    }
    W::ApplyOrderToLoad(pLoad, order);
    w.StorePickupInformation(pLoad);
    w.ApplyPickupSettings(pLoad);
    CGLElement* pReceiver =
        w.FindWork(w.GetToChildLevel(), w.GetStatusText(TEXT_DEST_BARCODE), 0, 0);
    if (pReceiver == nullptr)
    {
        ReportDeviceMessage(&w, 1, 1, "%s", LoadResourceString(614).c_str());
        PutBackIntoDevice(w, pDevice, c, pLoad);
        return false;
    }
    pLoad->SetParentLink(nullptr);
    if (pReceiver->AddBox(pLoad) == 0)
    {
        ReportDeviceMessage(&w, 1, 1, "%s", LoadResourceString(616).c_str());
        PutBackIntoDevice(w, pDevice, c, pLoad);
        return false;
    }
    return true;
}

// More is to come at the cell: a worker that took a load itself (and so was sent on its way by
// its intake) stays at the cell for the next sub-step.
int StayForTheRest(W& w, int& nDone)
{
    w.SetState(W::ILM_STATE_ARRIVED);
    return InstructionListManLocationsXmlWait(nDone);
}

bool IsPickDevice(CGLElement* pDevice)
{
    return dynamic_cast<CGLStock*>(pDevice) != nullptr ||
           dynamic_cast<CGLGyrdCrane*>(pDevice) != nullptr;
}

// PICKUP_LOCATION_XML: the order's product for the remaining count; a part leaves the rest for
// the next sub-step.
int ArrivePickupLocationXml(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    const COrderData* pOrder = CurrentOrder(w);
    if (!IsPickDevice(pDevice) || pOrder == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    int nTaken = 0;
    CGLElement* pLoad = TakeProduct(pDevice, c, pOrder->m_strProductID, pOrder->m_strProductIDExt,
                                    pOrder->m_nStyle, w.GetRequestCount(), nTaken);
    if (pLoad == nullptr)
        return InstructionListManLocationsXmlWait(nDone);
    if (!HandPicked(w, pDevice, c, pLoad, *pOrder))
        return InstructionListManLocationsXmlWait(nDone);
    w.AddDeliveredCount(nTaken);
    if (nTaken >= w.GetRequestCount())
    {
        w.TraceArrival();
        return Leave(w, nDone);
    }
    w.SetRequestCount(w.GetRequestCount() - nTaken);
    return StayForTheRest(w, nDone);
}

// TRY_PICKUP_LOCATION_XML: when the device can supply the order's quantity, its outer, inner and
// loose units one after another; else the command ends with the condition flag false.
int ArriveTryPickupLocationXml(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    const COrderData* pOrder = CurrentOrder(w);
    const CProductMasterDB* pProducts = ProductsOf(w);
    if (!IsPickDevice(pDevice) || pOrder == nullptr)
        return W::STEP_ERROR;
    const int* c = w.GetWorkCell();
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock != nullptr && pStock->IsCellReadyToRetrieve(c[0], c[1], c[2]) == 0)
        return InstructionListManLocationsXmlWait(nDone);
    const std::string& strProduct = pOrder->m_strProductID;
    const bool bSupply =
        pProducts != nullptr &&
        (pStock != nullptr
             ? pStock->HasProductQuantity(c[0], c[1], c[2], strProduct, {}, w.GetRequestCount()) !=
                   0
             : pDevice->CountItems(strProduct, pOrder->m_strProductIDExt) >= w.GetRequestCount());
    if (!bSupply)
    {
        w.SetConditionResult(false);
        w.StartWorkTimer(1, 0.0f);
        return Leave(w, nDone);
    }
    int nBara = 0, nInner = 0, nOuter = 0;
    pProducts->SplitQuantity(strProduct, 2, w.GetRequestCount(), nBara, nInner, nOuter);
    const int anCounts[3] = {nOuter, nInner, nBara};
    for (int nUnit = 2, i = 0; nUnit >= 0; --nUnit, ++i)
        for (int n = 0; n < anCounts[i]; ++n)
        {
            int nTaken = 0;
            CGLElement* pLoad =
                TakeProduct(pDevice, c, strProduct, pOrder->m_strProductIDExt, nUnit,
                            pProducts->GetUnitCount(strProduct, nUnit), nTaken);
            if (pLoad == nullptr || !HandPicked(w, pDevice, c, pLoad, *pOrder))
                return StayForTheRest(w, nDone);
            w.SetRequestCount(w.GetRequestCount() - nTaken);
            w.AddDeliveredCount(nTaken);
        }
    if (w.GetRequestCount() > 0)
        return StayForTheRest(w, nDone);
    if (COrderData* pSource = pOrder->FindOriginalOrder())
        pSource->m_nStatus |= 1;
    w.SetConditionResult(true);
    w.TraceArrival();
    return Leave(w, nDone);
}

// ---- Deliveries out of a carried pallet ----

// DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET: a carton of the shipping count comes off the
// carried pallet of loose goods with the shipping number; toward a conveyor a DELIVER line does
// the walk, any other device takes it at the cell.
int StartDeliverShippingNo(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    std::string strLocation, strDevice;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) || pDevice == nullptr)
        return W::LINE_FAILED;
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(w.GetCurrentWork());
    if (pPallet == nullptr)
        return W::LINE_FAILED;
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pDevice->GetName());
    line.SetStringParam("Device", pDevice->GetName());
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    // No stock has a cell 00-00-00: the carton would be refused and retried there for ever.
    ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
    int nTaken = 0;
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pPallet->TakeCartonOfProduct(
        w.GetArgString(line, "ProductInfo", 0), w.GetArgString(line, "CartonType", 0),
        w.GetArgInt(line, "ShippingCount"), nTaken));
    if (pCarton == nullptr)
        return W::LINE_FAILED;
    pCarton->SetBarCode(w.GetArgString(line, "ShippingNo", 0));
    // The arrival stores the carton at its own cell: without the line's cell it would offer the
    // carton to whatever cell it last had, and retry there for ever.
    pCarton->SetLocation(nBank, nBay, nLevel);
    pCarton->SetParentLink(nullptr);
    CElementList& carried = w.GetWorkList();
    if (dynamic_cast<CGLConveyer*>(pDevice) != nullptr)
    {
        // DELIVER hands over the load in hand alone, else every carried load: the carton goes
        // into the hand so that the pallet it came off stays with the worker, not on the belt.
        if (CGLElement* pHeld = w.GetHeldLoad())
        {
            w.GiveLoad(nullptr, 0);
            carried.insert(carried.begin(), pHeld);
            pHeld->SetParentDevice(&w);
            w.RestackWorkList();
        }
        w.GiveLoad(pCarton, 1);
        auto pDeliver = std::make_unique<CMessage>();
        pDeliver->SetCommand("DELIVER");
        pDeliver->SetStringParam("Device", pDevice->GetName());
        w.GetPendingLines().emplace_front(std::move(pDeliver));
        w.SetState(W::ILM_STATE_IDLE);
        nStarted = 0; // the DELIVER line runs on the next sub-step
        return W::LINE_ACCEPTED;
    }
    carried.insert(carried.begin(), pCarton);
    pCarton->SetParentDevice(&w);
    w.StartMoveToDevice(1, &line, pDevice, {}, 0, pPallet, nBank, nBay, nLevel);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// The carton goes back to the pallet and the same delivery is tried again as the next line.
int RetryShippingNo(W& w, CGLBoxOfCarton* pCarton, int& nDone)
{
    CMessage& retry = *w.GetPendingLines()
                           .emplace(w.GetPendingLines().begin(), std::make_unique<CMessage>())
                           ->get();
    retry.SetCommand("DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET");
    retry.SetStringParam("Device", w.GetStatusText(W::TEXT_TARGET_DEVICE));
    char sz[48];
    std::snprintf(sz, sizeof sz, "%d-%d-%d", pCarton->GetBank(), pCarton->GetBay(),
                  pCarton->GetLevel());
    retry.SetStringParam("Location", sz);
    retry.SetStringParam("ShippingNo", pCarton->GetBarCode());
    retry.SetStringParam("CartonType", pCarton->GetPackUnit());
    retry.SetStringParam("ProductInfo", pCarton->GetProductCode());
    retry.SetIntParam("ShippingCount", pCarton->GetQuantity());
    // The pallet stays the worker's current work, so the retry line finds it again.
    CGLElement* pPallet = w.GetCurrentWork();
    if (pPallet == nullptr || pPallet->AddBox(pCarton) == 0)
    {
        CElementList& carried = w.GetWorkList();
        carried.insert(carried.begin(), pCarton);
        pCarton->SetParentDevice(&w);
    }
    return Leave(w, nDone);
}

int ArriveDeliverShippingNo(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice =
        InstructionListManLocationsXmlFindNamed(w, w.GetStatusText(W::TEXT_TARGET_DEVICE));
    CElementList& carried = w.GetWorkList();
    auto* pCarton = !carried.empty() ? dynamic_cast<CGLBoxOfCarton*>(carried.front()) : nullptr;
    if (pDevice == nullptr || pCarton == nullptr)
        return W::STEP_ERROR;
    carried.erase(carried.begin());
    pCarton->SetParentLink(nullptr);
    if (dynamic_cast<CGLConveyer*>(pDevice) != nullptr)
    {
        if (pCarton->GetLength() <= pDevice->GetFreeRoom(&w, pCarton) &&
            pDevice->AddBox(pCarton) != 0)
            return Leave(w, nDone);
        // A conveyor that refuses after all: the carton is not left with neither.
        return RetryShippingNo(w, pCarton, nDone);
    }
    // The pallet the carton came off stays carried: the stack is built again from the floor
    // up rather than set to 0, which would put the next load inside the pallet.
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice);
        pStock != nullptr && pStock->AddBoxToCellAuto(pCarton, pCarton->GetBank(),
                                                      pCarton->GetBay(), pCarton->GetLevel(), 2))
    {
        w.TraceArrival();
        InstructionListManLocationsXmlResetStack(w);
        return Leave(w, nDone);
    }
    if (auto* pRack = dynamic_cast<CGLRack*>(pDevice);
        pRack != nullptr && pRack->GetBank() == pCarton->GetBank() &&
        pRack->AddBoxToCellAuto(pCarton, pCarton->GetBay(), pCarton->GetLevel(), 2) != 0)
    {
        w.TraceArrival();
        InstructionListManLocationsXmlResetStack(w);
        return Leave(w, nDone);
    }
    return RetryShippingNo(w, pCarton, nDone);
}

// DELIVER_AND_LOAD_CONTENTS_OF_PALLET: the carried pallet goes to a cell of a stock. In model
// mode 1 the stock can come from an 11-character location code and a cell of 00-00-00 is drawn
// at random from the stock's racks.
int StartDeliverAndLoadContents(W& w, CMessage& line, int& nStarted)
{
    CElementDocServices* pServices = w.GetDocument();
    CQoremuDoc* pDoc = DocumentOf(pServices);
    if (pDoc == nullptr || pDoc->GetModelMode() != 1)
    {
        CGLElement* pDevice = nullptr;
        std::string strLocation, strDevice;
        if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) ||
            pDevice == nullptr || w.TryInsertFloorMove(pDevice, &line))
            return W::LINE_FAILED;
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        // As every location delivery: no stock has a cell 00-00-00, so the worker would wait there
        // for ever.
        ChooseFreeStockCell(pDevice, nBank, nBay, nLevel);
        w.StartMoveToDevice(1, &line, pDevice, {}, 0, w.GetCurrentWork(), nBank, nBay, nLevel);
        nStarted = 1;
        return W::LINE_ACCEPTED;
    }
    const std::string strLocation = w.GetArgString(line, "Location", 0);
    std::string strDevice = w.GetArgString(line, "Device", 0);
    int nBank = 0, nBay = 0, nLevel = 0;
    if (CodePageLength(strLocation) == 11) // a double-byte area is two of the eleven
    {
        std::string strPrefix;
        ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
        const std::string strHead = strLocation.substr(0, strLocation.find('-'));
        if (strHead != "00")
            strDevice = "STOCK" + strHead;
    }
    else
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    auto* pStock = dynamic_cast<CGLStock*>(InstructionListManLocationsXmlFindNamed(w, strDevice));
    if (pStock == nullptr || w.TryInsertFloorMove(pStock, &line) || w.GetCurrentWork() == nullptr)
        return W::LINE_FAILED;
    w.SetStatusText(W::TEXT_TARGET_DEVICE, strDevice);
    line.SetStringParam("Device", strDevice);
    if (nBank == 0 && nBay == 0 && nLevel == 0)
    {
        std::vector<CGLRack*> racks;
        for (CGLElement* p : pStock->GetWorkList())
            if (auto* pRack = dynamic_cast<CGLRack*>(p);
                pRack != nullptr && pRack->GetBayCount() > 0 && pRack->GetLevelCount() > 0)
                racks.push_back(pRack);
        // A stock without racks has no cell to draw.
        if (racks.empty())
            return W::LINE_FAILED;
        CGLRack* pRack = racks[static_cast<std::size_t>(qrand::Next()) % racks.size()];
        nBank = pRack->GetBank();
        nBay = pRack->GetStartBayNumber() + qrand::Next() % pRack->GetBayCount();
        nLevel = 1 + qrand::Next() % pRack->GetLevelCount();
        // Taken as drawn, free or not: a cell that refuses the contents keeps the worker waiting.
    }
    w.SetTargetDevice(pStock);
    w.StartMoveToDevice(1, &line, pStock, {}, 0, w.GetCurrentWork(), nBank, nBay, nLevel);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}
} // namespace

void AddLocationXmlStartRows(CWorkerStartTable& t)
{
    for (const char* psz : {"DELIVER_LOCATION_XML", "DELIVER_LOCATION_XML_WITH_TIME_LOG",
                            "TRY_DELIVER_LOCATION_XML", "TRY_DELIVER_LOCATION_XML_WITH_TIME_LOG",
                            "PICKUP_LOCATION_XML", "PICKUP_LOCATION_XML_WITH_TIME_LOG",
                            "TRY_PICKUP_LOCATION_XML", "TRY_PICKUP_LOCATION_XML_WITH_TIME_LOG"})
        t[psz] = &StartLocationXml;
    t["DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET"] = &StartDeliverShippingNo;
    t["DELIVER_AND_LOAD_CONTENTS_OF_PALLET"] = &StartDeliverAndLoadContents;
}

void AddLocationXmlArrivalRows(CWorkerArrivalTable& t)
{
    t["DELIVER_LOCATION_XML"] = &ArriveDeliverLocationXml;
    t["DELIVER_LOCATION_XML_WITH_TIME_LOG"] = &ArriveDeliverLocationXml;
    t["TRY_DELIVER_LOCATION_XML"] = &ArriveTryDeliverLocationXml;
    t["TRY_DELIVER_LOCATION_XML_WITH_TIME_LOG"] = &ArriveTryDeliverLocationXml;
    t["PICKUP_LOCATION_XML"] = &ArrivePickupLocationXml;
    t["PICKUP_LOCATION_XML_WITH_TIME_LOG"] = &ArrivePickupLocationXml;
    t["TRY_PICKUP_LOCATION_XML"] = &ArriveTryPickupLocationXml;
    t["TRY_PICKUP_LOCATION_XML_WITH_TIME_LOG"] = &ArriveTryPickupLocationXml;
    t["DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET"] = &ArriveDeliverShippingNo;
}
