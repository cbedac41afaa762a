// DELIVER_CHILD2: a carried load handed to the first of the carriers at the target that takes
// it (a stock cell's carriers, or the device's), with carriers made at the target when none has
// room and the line allows it.
#include "control/GLIOSection2.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"
#include "workers/WorkerLocationTables.h"

#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;
using namespace handling;

constexpr int TEXT_GEN_REF_DEVICE = 39;
constexpr int TEXT_BARCODE = 52;
constexpr int TEXT_FROM_CODE = 53;
constexpr int TEXT_TO_CODE = 43;
// Work flag 64 goes with the carrier step (128): carriers may be made for the delivery.
constexpr unsigned WORK_FLAG_CARRIER_GENERATION = 64;

CGLElement* FindNamed(W& w, const std::string& strName)
{
    CElementDocServices* p = w.GetDocument();
    return p != nullptr && !strName.empty() ? p->FindElementByName(strName) : nullptr;
}

// The loads nLevel levels below the holder whose barcode is strKey ("" and "UNKNOWN" match
// every load), whatever the barcodes of the carriers between.
void CollectBelow(CGLElement* pHolder, int nLevel, const std::string& strKey, CElementList& out)
{
    if (pHolder == nullptr || nLevel < 1)
        return;
    for (CElementList* pList : {&pHolder->GetWorkList(), &pHolder->GetWorkList2()})
        for (CGLElement* p : *pList)
        {
            if (p == nullptr || p->IsDummy())
                continue;
            if (nLevel > 1)
                CollectBelow(p, nLevel - 1, strKey, out);
            else if (strKey.empty() || strKey == "UNKNOWN" || p->GetBarCode() == strKey)
                out.push_back(p);
        }
}

// A load the stock stores as loose goods (cartons, pallets of loose goods) goes in by kind 2.
int StoreKindOf(CGLElement* pLoad)
{
    return dynamic_cast<CGLBoxOfCarton*>(pLoad) != nullptr ||
                   dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr
               ? 2
               : 1;
}
} // namespace

int StartDeliverChild2(CGLInstructionListMan& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(TEXT_FROM_CODE, w.GetArgString(line, "FromBarCode", 0));
    w.SetStatusText(TEXT_BARCODE, w.GetArgString(line, "BarCode", 0));
    const std::string strTo = w.GetArgString(line, "ToBarCode", 0);
    w.SetStatusText(TEXT_TO_CODE, strTo);
    // The carrier step finds and makes the carriers by this barcode.
    w.SetStatusText(W::TEXT_CARRIER_BARCODE, strTo);
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    w.SetCarriersPerCell(w.GetArgInt(line, "LocHansoukiguMax"));
    w.SetCarrierMaxCount(w.GetArgInt(line, "GenHansouKiguMaxCount"));
    const std::string strRef = w.GetArgString(line, "GenHansoukiguRefDeviceName", 0);
    w.SetStatusText(TEXT_GEN_REF_DEVICE, strRef);
    w.SetStatusText(W::TEXT_CARRIER_REF_DEVICE, strRef);
    // One load to deliver: the finish step walks on to another cell until it is done.
    w.SetRequestCount(1);
    w.SetDoneCount(0);
    w.SetLooseUnitCount(0); // carriers made for this line so far
    unsigned nFlags =
        w.GetWorkFlags() & ~(WORK_FLAG_CARRIER_GENERATION | W::WORK_FLAG_CARRIER_STEP);
    if (w.GetToChildLevel() >= 1 && w.GetArgString(line, "GenHansoukiguFlag", 0) == "TRUE")
        nFlags |= WORK_FLAG_CARRIER_GENERATION | W::WORK_FLAG_CARRIER_STEP;
    w.SetWorkFlags(nFlags);
    w.SetCarrierGenerationTime(w.GetArgFloat(line, "HansouKiguGenTime"));
    // The generation log goes where the carrier generation it shares with the product-code
    // deliveries reads it (text 29); text 20 is those commands' case reference device.
    w.SetStatusText(W::TEXT_CARRIER_GEN_LOG, w.GetArgString(line, "HansouKiguGenLogNum", 0) + "," +
                                                 w.GetArgString(line, "HansoukiguGenLogMes", 0) +
                                                 "," + w.GetManagerName() + "," +
                                                 pDevice->GetName() + "," + w.GetStatusText(54) +
                                                 "," + w.GetStatusText(TEXT_FROM_CODE));
    // The log shows the location as the line gives it; no location is no cell.
    const std::string strLineLocation = w.GetArgString(line, "Location", 0);
    const std::string strLocation = strLineLocation.empty() ? "00-00-00" : strLineLocation;
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36,
                   {pDevice->GetName(), strLineLocation, w.GetStatusText(TEXT_BARCODE),
                    w.GetStatusText(TEXT_FROM_CODE)});
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    if (pStock == nullptr)
    {
        const bool bOutput = IsIOSectionInMode(pDevice, 1);
        w.StartMoveToDevice(0, &line, pDevice, bOutput ? "OUTPOS" : "INPOS", 0, nullptr, 0, 0, 0);
        return Started(nStarted);
    }
    int nBank = 0, nBay = 0, nLevel = 0;
    W::ParseProductLineCell(line.GetCommand(), strLocation, nBank, nBay, nLevel);
    w.SetExplicitCell(nBank, nBay, nLevel);
    if (nBank == 0 && nBay == 0 && nLevel == 0)
    {
        const bool bFound =
            w.GetToChildLevel() == 0
                ? pStock->FindCellWithRoom(w.GetCarriersPerCell(), 0, 0, 0, &nBank, &nBay,
                                           &nLevel) != 0
                : pStock->FindStorePlace(
                      0, 0, 0, "COUNT", std::string(), w.GetStatusText(TEXT_FROM_CODE), 1.0f, 0.0f,
                      w.GetCarriersPerCell(), w.GetToChildLevel(), &nBank, &nBay, &nLevel);
        if (!bFound || (nBank == 0 && nBay == 0 && nLevel == 0))
            return W::LINE_FAILED;
        // The log texts are not copied aside: texts 25 and 29 hold this line's carrier
        // reference device and generation log, and nothing would read the copies.
    }
    w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
    return Started(nStarted);
}

int ArriveDeliverChild2(CGLInstructionListMan& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    auto* pStock = dynamic_cast<CGLStock*>(pDevice);
    const int nFrom = w.GetFromChildLevel(), nTo = w.GetToChildLevel();
    const int* c = w.GetWorkCell();
    CElementList receivers;
    if (nTo > 0 && pStock != nullptr)
        pStock->CollectLoadsInCellTree(c[0], c[1], c[2], nTo - 1, w.GetStatusText(TEXT_TO_CODE),
                                       std::string(), receivers);
    else if (nTo > 0) // as at a stock cell: only the receivers themselves bear ToBarCode
        CollectBelow(pDevice, nTo, w.GetStatusText(TEXT_TO_CODE), receivers);
    else
        receivers.push_back(pDevice);
    if (receivers.empty() && dynamic_cast<CGLIOSection2*>(pDevice) != nullptr)
        return W::STEP_END_TICK;
    CGLElement* pSource =
        nFrom == 0 ? &w : w.FindWork(nFrom, w.GetStatusText(TEXT_FROM_CODE), 0, 0);
    const std::string& strCode = w.GetStatusText(TEXT_BARCODE);
    CGLElement* pLoad = pSource != nullptr ? pSource->FindWork(1, strCode, 0, 0) : nullptr;
    if (pLoad == nullptr || pLoad->GetBarCode() != strCode)
        return W::STEP_ERROR;
    for (CGLElement* pReceiver : receivers)
    {
        const bool bIntoCell = nTo == 0 && pStock != nullptr;
        if (bIntoCell)
        {
            int b = 0, y = 0, l = 0;
            if (pStock->FindCellWithRoom(w.GetCarriersPerCell(), c[0], c[1], c[2], &b, &y, &l) == 0)
            {
                // No room in the kept cell: somewhere else in the stock there may be.
                if (pStock->FindCellWithRoom(w.GetCarriersPerCell(), 0, 0, 0, &b, &y, &l) != 0)
                    return Leave(w, nDone);
                return W::STEP_ERROR;
            }
        }
        // Every receiver, the stock taking it into the cell too, must have room for the load.
        if (pLoad->GetLength() >= pReceiver->GetFreeRoom(&w, pLoad))
            continue;
        const SCarriedPlace place = pSource == &w ? PlaceOnWorker(w, pLoad) : SCarriedPlace{};
        CGLElement* pTaken = pSource->FindWork(1, strCode, 1, 0);
        if (pTaken == nullptr)
            return W::STEP_ERROR;
        pTaken->SetParentLink(nullptr);
        const bool bAccepted =
            bIntoCell ? pStock->AddBoxToCellAuto(pTaken, c[0], c[1], c[2], StoreKindOf(pTaken))
                      : pReceiver->AddBox(pTaken) != 0;
        if (bAccepted)
        {
            w.SetDoneCount(1);
            w.RestackWorkList(); // the loads still carried stand again from the floor up
            return Leave(w, nDone);
        }
        // Refused: back to where it came from, and the next carrier is asked.
        if (pSource == &w)
            PutBackOnWorker(w, pTaken, place);
        else
            w.ReturnLoadTo(pSource, pTaken);
    }
    // Carriers are made on the device or in the cell, where only a delivery into the carriers
    // at the target itself (ToChildLevel 1) can find them: for a deeper level a made carrier
    // would stand there for nothing.
    if ((w.GetWorkFlags() & WORK_FLAG_CARRIER_GENERATION) == 0 || nTo != 1)
        return W::STEP_ERROR;
    // One carrier is made per line: when the one made does not take the load either, the
    // delivery fails rather than making carriers without end.
    if (w.GetLooseUnitCount() > 0)
        return W::STEP_ERROR;
    auto waitForCarrier = [&w]
    {
        w.SetLooseUnitCount(1);
        w.SetCarriersToGenerate(1);
        w.SetWorkFlags(w.GetWorkFlags() | W::WORK_FLAG_CARRIER_STEP);
        // The generation time counts from here: time left from a generation a reset cut short
        // is not this one's.
        w.SetGenerationElapsed(0.0f);
        w.SetState(W::ILM_STATE_ITEM_STEP1);
        return W::STEP_CONTINUE;
    };
    if (pStock != nullptr)
    {
        int b = 0, y = 0, l = 0;
        if (pStock->FindCellWithRoom(w.GetCarriersPerCell(), c[0], c[1], c[2], &b, &y, &l) != 0)
            return waitForCarrier();
        if (pStock->FindCellWithRoom(w.GetCarriersPerCell(), 0, 0, 0, &b, &y, &l) != 0)
            return Leave(w, nDone);
        return W::STEP_ERROR;
    }
    CGLElement* pRef = FindNamed(w, w.GetStatusText(TEXT_GEN_REF_DEVICE));
    CGLElement* pTrial = pRef != nullptr ? pRef->CreatePallet() : nullptr;
    if (pTrial == nullptr)
    {
        ShowMessageBox(452u);
        return W::STEP_ERROR;
    }
    const bool bFits = pTrial->GetLength() < pDevice->GetFreeRoom(&w, pTrial);
    if (CElementDocServices* pServices = w.GetDocument())
        pServices->RemoveElement(pTrial, 1);
    return bFits ? waitForCarrier() : W::STEP_ERROR;
}
