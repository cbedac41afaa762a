// The worker's commands that pick or deliver a quantity of one product (by product code) at a
// temporary placement station, an IO section or a stock cell, the queries that plan such a pick
// without walking, and the pick-up of a load by its name.
#include "control/CasePickingRule.h"
#include "control/GLIOSection2.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/CasePacking.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;
using namespace handling;

bool IsNamed(const std::string& s)
{
    return !s.empty() && s != "UNKNOWN";
}

bool NamesVariableText(const std::string& s)
{
    return s.size() > 1 && (s[0] == '@' || s[0] == '%');
}

void SetIntByText(W& w, const std::string& strVar, int n)
{
    if (NamesVariableText(strVar))
        w.GetVariables().SetInt(strVar, n);
}

// ---- Picking at a device ----

// The device's pick of the kept line (type, levels, product and counts) into picked; false for a
// device that cannot pick by product code.
bool PickAtDevice(W& w, CGLElement* pDevice, CElementList& picked, int& nOuter, int& nPieces,
                  CPickingReturnInfo& ret)
{
    nOuter = nPieces = 0;
    const std::string& strType = w.GetStatusText(W::TEXT_PICKING_TYPE);
    const std::string& strProduct = w.GetStatusText(W::TEXT_PRODUCT_CODE);
    if (auto* pStation = dynamic_cast<CGLKarioki*>(pDevice))
    {
        pStation->PickProducts(picked, nullptr, strType, w.GetFromChildLevel(), w.GetStatusText(43),
                               strProduct, w.GetOuterCount(), w.GetRequestCount(), &nOuter,
                               &nPieces, &ret);
        return true;
    }
    if (auto* pSection = dynamic_cast<CGLIOSection2*>(pDevice))
    {
        CCasePickingRule rule;
        CElementDocServices* pServices = w.GetDocument();
        rule.Init(DocumentOf(pServices), &w);
        rule.SelectCases(picked, pSection, strType, w.GetFromChildLevel(), strProduct,
                         w.GetOuterCount(), w.GetRequestCount(), nOuter, nPieces, &ret);
        return true;
    }
    return false;
}

// Whether the stock counts the product of the cell virtually (its take then goes by that count).
bool KeepsVirtualCount(CGLStock& stock, const int* c, const std::string& strProduct)
{
    if (stock.IsVirtualStockMode() == 0)
        return false;
    CGLRack* pRack = stock.FindRackOfBank(c[0], c[1]);
    int nCapacity = 0, nCount = 0, nReorder = 0, bRequested = 0;
    return pRack != nullptr && pRack->GetVirtualStockInfo(c[1], c[2], strProduct, &nCapacity,
                                                          &nCount, &nReorder, &bRequested) != 0;
}

// The pieces of the product out of the worker's cell of the stock, as one carton.
CGLElement* PickAtStockCell(W& w, CGLStock& stock, int nWanted, int& nPieces)
{
    nPieces = 0;
    CGLBoxOfCarton* pCarton = nullptr;
    CElementDocServices* pServices = w.GetDocument();
    const int* c = w.GetWorkCell();
    const std::string& strProduct = w.GetStatusText(W::TEXT_PRODUCT_CODE);
    // A cell that keeps a virtual count of the product gives by that count in one take, which
    // also records what the count lacks: asked again it would record the shortfall twice.
    const bool bVirtualCount = KeepsVirtualCount(stock, c, strProduct);
    bool bFromEveryLoad = false;
    while (nPieces < nWanted)
    {
        int nTaken = 0;
        CGLElement* pLoad = bFromEveryLoad
                                ? stock.PickQuantityFromCell(c[0], c[1], c[2], strProduct, {},
                                                             nWanted - nPieces, &nTaken, 0)
                                : stock.PickProductFromCell(c[0], c[1], c[2], strProduct, {},
                                                            nWanted - nPieces, &nTaken);
        auto* pGot = dynamic_cast<CGLBoxOfCarton*>(pLoad);
        if (pGot == nullptr || nTaken <= 0)
        {
            if (pLoad != nullptr && pGot == nullptr && pCarton == nullptr)
                return pLoad; // not a carton: handed on as it is
            // The cell's first load has no more of the product: the rest comes from the cell's
            // other loads, or the worker would come back to this cell for it for good. A cell
            // that keeps a virtual count of the product counts what its first load gives.
            if (pLoad == nullptr && !bFromEveryLoad && !bVirtualCount)
            {
                bFromEveryLoad = true;
                continue;
            }
            break;
        }
        nPieces += nTaken;
        if (pCarton == nullptr)
            pCarton = pGot;
        else
        {
            pCarton->AddQuantity(nTaken);
            if (pServices != nullptr)
                pServices->RemoveElementLater(pGot);
        }
        if (bVirtualCount)
            break;
    }
    return pCarton;
}

// A picked load made ready for its receiver: completion mark cleared, destination, destination
// pallet barcode, and for the CODE2 and CODE3 forms the case barcode.
void PreparePicked(W& w, CGLElement* pLoad, bool bCaseBarCode)
{
    if (auto* pOricon = dynamic_cast<CGLOricon*>(pLoad))
        pOricon->SetClosed(false);
    const std::string& strDest = w.GetStatusText(51);
    const std::string& strDestPallet = w.GetStatusText(52);
    if (IsNamed(strDest))
        pLoad->SetDestination(strDest);
    if (IsNamed(strDestPallet) && pLoad->IsPallet())
        if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
            pWork->SetDestBarCode(strDestPallet);
    if (bCaseBarCode)
        pLoad->SetBarCode(w.GetStatusText(W::TEXT_CASE_BARCODE));
}

// The worker, or with ToChildLevel above 0 its load at that level (any barcode).
CGLElement* ReceiverOf(W& w)
{
    return w.GetToChildLevel() > 0 ? w.FindWork(w.GetToChildLevel(), std::string(), 0, 0) : &w;
}

// A picked load the receiver refused (a full carrier) goes back to the device, else the worker
// carries it: out of its cell it would be held by no one.
void KeepRefusedPick(W& w, CGLElement* pDevice, CGLElement* pLoad)
{
    if (pDevice != nullptr && pDevice->AddBox(pLoad) != 0)
        return;
    pLoad->SetParentDevice(&w);
    w.GetWorkList().push_back(pLoad);
}

// The picked loads into the receiver; false when it refused one, which and every later one
// KeepRefusedPick keeps.
bool GivePicked(W& w, CGLElement* pDevice, CGLElement* pReceiver, const CElementList& picked,
                bool bPrepare, bool bCaseBarCode)
{
    for (std::size_t i = 0; i < picked.size(); ++i)
    {
        if (bPrepare)
            PreparePicked(w, picked[i], bCaseBarCode);
        if (pReceiver->AddBox(picked[i]) == 0)
        {
            for (std::size_t j = i; j < picked.size(); ++j)
                KeepRefusedPick(w, pDevice, picked[j]);
            return false;
        }
    }
    return true;
}

void StoreReturnRecord(W& w, const CPickingReturnInfo& ret)
{
    const std::string& strVar = w.GetStatusText(59);
    if (!NamesVariableText(strVar))
        return;
    // Through Get and Set, which name the fields in the same order: the product leads the
    // record's texts but not the argument list.
    std::string strDevice, strLocation, strBarCode, strProduct;
    int nPieces = 0, nExcess = 0;
    ret.Get(strDevice, strLocation, strBarCode, strProduct, nPieces, nExcess);
    auto* pCopy = new CPickingReturnInfo;
    pCopy->Set(strDevice, strLocation, strBarCode, strProduct, nPieces, nExcess);
    pCopy->m_nVersion = ret.m_nVersion;
    w.SetListVariable(strVar, pCopy);
}

// PICKUP_BY_SYOUHIN_CODE, PICKUP_BY_SYOUHIN_CODE2: the device picks; only when a destination is
// named the picked loads go to the receiver. Without one they go back to the device: taken out
// of it they would belong to nobody.
int PickByProduct(W& w, bool bCode2, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    CElementList picked;
    int nOuter = 0, nPieces = 0;
    CPickingReturnInfo ret;
    // Only a temporary placement station and an IO section pick by product code.
    if (!PickAtDevice(w, pDevice, picked, nOuter, nPieces, ret))
        return W::STEP_ERROR;
    SetIntByText(w, w.GetStatusText(58), nOuter);
    SetIntByText(w, w.GetStatusText(9), nPieces);
    if (w.GetStatusText(W::TEXT_PICKING_TYPE) == "HASUU_CASE_WITH_RETURN")
        StoreReturnRecord(w, ret);
    if (picked.empty())
        return W::STEP_ERROR;
    CGLElement* pReceiver = ReceiverOf(w);
    const bool bNamed = IsNamed(w.GetStatusText(51)) || IsNamed(w.GetStatusText(52));
    if (pReceiver == nullptr || !bNamed)
    {
        for (CGLElement* p : picked)
            w.ReturnLoadTo(pDevice, p); // back to the device, else the worker keeps it
        return pReceiver == nullptr ? W::STEP_ERROR : Leave(w, nDone);
    }
    // A refusal stops the line with the command error, as a missing receiver does.
    if (!GivePicked(w, pDevice, pReceiver, picked, true, bCode2))
        return W::STEP_ERROR;
    return Leave(w, nDone);
}

int ArrivePickupByProduct(W& w, float& /*fTime*/, int& nDone)
{
    return PickByProduct(w, false, nDone);
}

// The CODE2 form also gives each picked load the line's case barcode.
int ArrivePickupByProduct2(W& w, float& /*fTime*/, int& nDone)
{
    return PickByProduct(w, true, nDone);
}

// ---- PICKUP_BY_SYOUHIN_CODE3 ----

int StartPickupByProduct3(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const std::string strType = w.GetArgString(line, "PickingType", 0);
    w.SetStatusText(W::TEXT_PICKING_TYPE, strType);
    w.SetStatusText(43, w.GetArgString(line, "FromPalletID", 0));
    w.SetStatusText(W::TEXT_CASE_BARCODE, w.GetArgString(line, "CaseBarCode", 0));
    w.SetStatusText(51, w.GetArgString(line, "DestDevice", 0));
    w.SetStatusText(52, w.GetArgString(line, "DestPalletBarCode", 0));
    w.SetStatusText(W::TEXT_CARRIER_BARCODE, w.GetArgString(line, "HansoukiguBarcode", 0));
    w.SetStatusText(W::TEXT_PRODUCT_CODE, w.GetArgString(line, "SyouhinCode", 0));
    w.SetStatusText(W::TEXT_CASE_TYPE, w.GetArgString(line, "CaseType", 0));
    w.SetStatusText(W::TEXT_CASE_SELECTION, w.GetArgString(line, "CaseSelectionType", 0));
    w.SetStatusText(W::TEXT_MISSING_TYPE, w.GetArgString(line, "MissingType", 0));
    w.SetStatusText(W::TEXT_CASE_REF_DEVICE, w.GetArgString(line, "GenCaseRefDeviceName", 0));
    w.SetStatusText(58, line.GetStringParam("PickedOuterCount"));
    w.SetStatusText(9, line.GetStringParam("PickedBaraCount"));
    w.SetStatusText(59, line.GetStringParam("ReturnInfo"));
    w.SetOuterCount(w.GetArgInt(line, "OuterCount"));
    w.SetRequestCount(w.GetArgInt(line, "BaraCount"));
    w.SetDoneCount(0);
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    w.SetCaseMaxCount(w.GetArgInt(line, "GenCaseMaxCount"));
    w.SetCaseMaxVolume(w.GetArgFloat(line, "GenCaseMaxVolume"));
    w.SetCaseVolumeRatio(w.GetArgFloat(line, "CaseVolumeRatio"));
    w.SetCaseGenerationTime(w.GetArgFloat(line, "CaseGenTime"));
    w.SetFloatSetting(6, w.GetArgFloat(line, "BaraLength"));
    w.SetFloatSetting(7, w.GetArgFloat(line, "BaraWidth"));
    w.SetFloatSetting(8, w.GetArgFloat(line, "BaraHeight"));
    int nOptions = 0;
    if (w.GetStatusText(W::TEXT_CASE_SELECTION) == "VOLUME")
        nOptions |= W::CASE_OPTION_VOLUME;
    if (w.GetArgBool(line, "BaraSizeFlag"))
        nOptions |= W::CASE_OPTION_PIECE_SIZE;
    w.SetCaseOptions(nOptions);
    int nCarriers = 0;
    if (strType != "BARA" && CarrierFormOf(strType, nCarriers) < 0)
        w.SetWorkFlags(w.GetWorkFlags() | W::WORK_FLAG_CASE_STEP);
    w.SetStatusText(
        W::TEXT_CASE_GEN_LOG,
        w.GetArgString(line, "CaseGenLogNum", 0) + "," + w.GetArgString(line, "CaseGenLogMes", 0) +
            "," + w.GetManagerName() + "," + pDevice->GetName() + "," + w.GetStatusText(52) + "," +
            w.GetStatusText(W::TEXT_PRODUCT_CODE) + "," + std::to_string(w.GetRequestCount()));
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37,
                   {w.GetStatusText(52), w.GetStatusText(W::TEXT_PRODUCT_CODE),
                    std::to_string(w.GetRequestCount())});
    w.SetExplicitCell(0, 0, 0);
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        W::ParseProductLineCell(line.GetCommand(), w.GetArgString(line, "Location", 0), nBank, nBay,
                                nLevel);
        w.SetExplicitCell(nBank, nBay, nLevel);
        if (nBank == 0 && nBay == 0 && nLevel == 0)
        {
            // The pick-location search takes no count: any cell holding the product will do.
            if (pStock->FindPickLoad(0, 0, 0, strType, w.GetStatusText(43), std::string(),
                                     w.GetFromChildLevel(), w.GetStatusText(W::TEXT_PRODUCT_CODE),
                                     &nBank, &nBay, &nLevel) == nullptr)
            {
                if (w.GetStatusText(W::TEXT_MISSING_TYPE) != "AUTO_GEN" ||
                    pStock->FindEmptyCell(&nBank, &nBay, &nLevel) == 0)
                    return W::LINE_FAILED;
                // The pending time-log texts are not copied aside for the generated cases: they
                // stay in place for the handling time, and the cases trace their own log text.
            }
        }
        // The walk goes to the cell (the pick side), as every walk to a stock cell does.
        w.StartMoveToDevice(1, &line, pDevice, {}, 1, nullptr, nBank, nBay, nLevel);
        return Started(nStarted);
    }
    const bool bInput = IsIOSectionInMode(pDevice, 0);
    w.StartMoveToDevice(0, &line, pDevice, bInput ? "INPOS" : "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// The picked pieces of a BARA or carrier-form pick packed by the case type, or put into the
// worker's carrier.
int PackPicked(W& w, CElementList& picked, int nPicked, int& nDone)
{
    CGLElement* pReceiver = w.FindWork(w.GetToChildLevel(), std::string(), 0, 0);
    int nCarriers = 0;
    const int nMode = CarrierFormOf(w.GetStatusText(W::TEXT_PICKING_TYPE), nCarriers);
    if (pReceiver == nullptr && nMode >= 0)
    {
        w.AskManagerForCarriers(nMode, nCarriers);
        pReceiver = w.FindWork(w.GetToChildLevel(), std::string(), 0, 0);
        if (pReceiver != nullptr && !w.GetStatusText(W::TEXT_CARRIER_BARCODE).empty())
            pReceiver->SetBarCode(w.GetStatusText(W::TEXT_CARRIER_BARCODE));
    }
    if (pReceiver == nullptr)
    {
        for (CGLElement* p : picked)
            w.ReturnLoadTo(w.GetTargetDevice(), p); // back to the device, else the worker keeps it
        return W::STEP_ERROR;
    }
    const std::string& strCaseType = w.GetStatusText(W::TEXT_CASE_TYPE);
    if (strCaseType == "BARA_INTO_ORICON" || strCaseType == "ORICON_AND_BARA" ||
        strCaseType == "ORICON_AND_BARA_INTO_ITEM_ORICON" ||
        strCaseType == "ORICON_AND_BARA_INTO_PALLET")
    {
        CObList results;
        auto* r = new CPickingResultInfo;
        r->m_strText1 = w.GetStatusText(W::TEXT_PRODUCT_CODE);
        r->m_nValue1 = w.GetRequestCount();
        r->m_nValue2 = nPicked;
        r->m_nValue4 = w.GetOuterCount();
        r->m_strText3 = w.GetStatusText(W::TEXT_CASE_BARCODE);
        results.AddTail(r);
        std::vector<CGLBoxOfCarton*> cartons;
        for (CGLElement* p : picked)
            if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
            {
                c->SetParentLink(nullptr); // out of the cell: its holder is the packing's to give
                cartons.push_back(c);
            }
            else if (pReceiver->AddBox(p) == 0)
                KeepRefusedPick(w, w.GetTargetDevice(), p); // not dropped between the cartons
        SCasePacking packing;
        packing.nReceiverLevel = w.GetToChildLevel();
        packing.strReceiverKey = w.GetStatusText(52);
        packing.strCaseType = strCaseType;
        packing.strItemCaseBarCode = w.GetStatusText(W::TEXT_CARRIER_BARCODE);
        for (int i = 0; i < 3; ++i)
            packing.afPieceSize[i] = w.GetFloatSetting(6 + i);
        packing.bPieceSize = w.UsesPieceSize();
        packing.strCaseRefDevice = w.GetStatusText(W::TEXT_CASE_REF_DEVICE);
        packing.bCasesFromRefDevice = true;
        PackPickedCartons(w, packing, cartons, results);
        DeleteObListObjects(results);
        // Cartons a stopped packing left unpacked go to the receiver as picked: taken out of
        // the cell they would belong to nobody.
        for (CGLBoxOfCarton* pCarton : cartons)
            if (pCarton->GetParentDevice() == nullptr && pReceiver->AddBox(pCarton) == 0 &&
                w.AddBox(pCarton) == 0)
                w.KeepLoad(pCarton);
        return Leave(w, nDone);
    }
    // The pieces go into the worker's cases at the case level, each by its room; what no case
    // takes goes to the receiver as picked. A picked load that is no carton goes whole: its
    // pieces cannot be split off it.
    CElementList rest;
    for (CGLElement* p : picked)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
        if (pCarton == nullptr || pCarton->GetQuantity() <= 0)
        {
            rest.push_back(p);
            continue;
        }
        if (w.PutPiecesIntoCases(p) > 0)
            rest.push_back(p);
        else if (pCarton->GetQuantity() == 0 && w.GetDocument() != nullptr)
            w.GetDocument()->RemoveElementLater(p); // its pieces went as new cartons
    }
    // A refusal stops the line with the command error, as a missing receiver does.
    if (!GivePicked(w, w.GetTargetDevice(), pReceiver, rest, false, false))
        return W::STEP_ERROR;
    return Leave(w, nDone);
}

// A loose-into-case pick short of pieces: the case the device gave gets the missing pieces, or
// a new carton of the product holds them all when it gave none.
void FillCaseWithMissingPieces(W& w, CElementList& picked, int nMissing)
{
    CQoremuDoc* pDoc = DocumentOf(w.GetDocument());
    auto newCarton = [&](int n) -> CGLBoxOfCarton*
    {
        auto* p =
            pDoc != nullptr ? dynamic_cast<CGLBoxOfCarton*>(pDoc->CreateBoxOfCarton()) : nullptr;
        if (p != nullptr)
        {
            p->SetProductCode(w.GetStatusText(W::TEXT_PRODUCT_CODE));
            p->SetQuantity(n);
        }
        return p;
    };
    if (picked.empty())
    {
        if (CGLBoxOfCarton* p = newCarton(w.GetRequestCount()))
            picked.push_back(p);
        return;
    }
    CGLElement* pCase = picked.back();
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pCase))
        pCarton->AddQuantity(nMissing);
    else if (CGLBoxOfCarton* p = newCarton(nMissing); p != nullptr && pCase->AddBox(p) == 0)
        picked.push_back(p); // a case that takes no more: the pieces travel beside it
}

// The picking types a stock picks by case kind (the others take loose pieces off the cell).
bool IsStockCaseKind(const std::string& strType)
{
    return strType == "FULL_CASE_ONLY" || strType == "HASUU_CASE" ||
           strType == "HASUU_CASE_WITH_RETURN";
}

int ArrivePickupByProduct3(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const std::string& strType = w.GetStatusText(W::TEXT_PICKING_TYPE);
    bool bAutoGen = w.GetStatusText(W::TEXT_MISSING_TYPE) == "AUTO_GEN";
    CElementList picked;
    int nOuter = 0, nPieces = 0;
    CPickingReturnInfo ret;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        const int nWanted = w.GetRequestCount() - w.GetDoneCount();
        if (IsStockCaseKind(strType))
        {
            // Whole cases or pallets of loose goods out of the cell by the picking type; the
            // surplus of the last one is the return record.
            const int* c = w.GetWorkCell();
            pStock->CollectPickLocations(c[0], c[1], c[2], strType, w.GetStatusText(43),
                                         std::string(), w.GetStatusText(W::TEXT_PRODUCT_CODE),
                                         nWanted, picked, &nOuter, &nPieces, &ret);
        }
        else if (CGLElement* pLoad = PickAtStockCell(w, *pStock, nWanted, nPieces))
            picked.push_back(pLoad);
        // As at a station every type but loose-into-case leaves its return record: a loose pick
        // returns nothing, and the variable gets a fresh record, not one an earlier line left.
        if (strType != "BARA_INTO_CASE")
            StoreReturnRecord(w, ret);
        w.SetDoneCount(w.GetDoneCount() + nPieces);
        nPieces = w.GetDoneCount();
        // Missing pieces are made only when no other cell holds the product: the finish step
        // walks on to that cell.
        int b = 0, y = 0, l = 0;
        if (bAutoGen && nPieces < w.GetRequestCount() && w.FindNextCell(b, y, l))
            bAutoGen = false;
    }
    else if (!PickAtDevice(w, pDevice, picked, nOuter, nPieces, ret))
        return W::STEP_ERROR;
    else if (strType != "BARA_INTO_CASE")
        StoreReturnRecord(w, ret);
    const bool bStock = dynamic_cast<CGLStock*>(pDevice) != nullptr;
    if (bAutoGen && nPieces < w.GetRequestCount() && !bStock && strType == "BARA_INTO_CASE")
    {
        FillCaseWithMissingPieces(w, picked, w.GetRequestCount() - nPieces);
        nPieces = w.GetRequestCount();
        w.SetDoneCount(nPieces);
    }
    else if (bAutoGen && nPieces < w.GetRequestCount())
    {
        // Only the pieces the new cases hold count: without a reference device none are made.
        const std::size_t nBefore = picked.size();
        w.GenerateMissingPieces(picked, w.GetRequestCount() - nPieces);
        for (std::size_t i = nBefore; i < picked.size(); ++i)
            nPieces += picked[i]->CountPieces();
        w.SetDoneCount(nPieces);
    }
    SetIntByText(w, w.GetStatusText(58), nOuter);
    SetIntByText(w, w.GetStatusText(9), nPieces);
    int nCarriers = 0;
    if (strType != "BARA" && CarrierFormOf(strType, nCarriers) < 0)
    {
        if (picked.empty())
            return W::STEP_ERROR;
        if (w.UsesPieceSize())
        {
            // A piece takes the piece size as its size and as its piece dimensions.
            const float l = w.GetFloatSetting(6), wd = w.GetFloatSetting(7),
                        h = w.GetFloatSetting(8);
            auto give = [&](CGLElement* q)
            {
                q->SetSize(l, wd, h);
                if (auto* c = dynamic_cast<CGLBoxOfCarton*>(q))
                    c->SetBaraSize(l, wd, h);
            };
            for (CGLElement* p : picked)
            {
                // The case a loose-into-case pick made is a carton of pieces itself.
                if (strType == "BARA_INTO_CASE" && dynamic_cast<CGLBoxOfCarton*>(p) != nullptr)
                    give(p);
                for (CGLElement* q : p->GetWorkList())
                    give(q);
            }
        }
        CGLElement* pReceiver = ReceiverOf(w);
        if (pReceiver == nullptr)
        {
            for (CGLElement* p : picked)
                w.ReturnLoadTo(pDevice, p); // back to the device, else the worker keeps it
            return W::STEP_ERROR;
        }
        // A refusal stops the line with the command error, as a missing receiver does.
        if (!GivePicked(w, pDevice, pReceiver, picked, true, true))
            return W::STEP_ERROR;
        return Leave(w, nDone);
    }
    return PackPicked(w, picked, nPieces, nDone);
}

// ---- PICKUP_BY_NAME, LOAD_BY_NAME ----

int StartPickupByName(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    const std::string strName = w.GetArgString(line, "CaseName", 0);
    w.SetStatusText(52, strName);
    CElementDocServices* pServices = w.GetDocument();
    CGLElement* pLoad = pServices != nullptr ? pServices->FindElementByName(strName) : nullptr;
    if (pLoad == nullptr)
        return W::LINE_FAILED;
    w.SetChosenElement(pLoad);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), strName, std::string()});
    if (dynamic_cast<CGLStock*>(pDevice) != nullptr)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        const std::string strLocation = w.GetArgString(line, "Location", 0);
        if (!strLocation.empty() && strLocation != "00-00-00")
            ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        else
        {
            nBank = pLoad->GetBank();
            nBay = pLoad->GetBay();
            nLevel = pLoad->GetLevel();
        }
        if (nBank == 0 && nBay == 0 && nLevel == 0)
            return W::LINE_FAILED;
        // The walk goes to the cell, on the side a load is taken from; the load keeps its cell.
        w.StartMoveToDevice(1, &line, pDevice, std::string(), 1, nullptr, nBank, nBay, nLevel);
        return Started(nStarted);
    }
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// The load leaves the holder it was taken from: the holder's lists and hand, and for a rack the
// cell that listed it (an emptied cell of the stock is reported as emptied).
void LeaveHolder(W& w, CGLElement* pLoad, CGLElement* pHolder)
{
    if (pHolder == nullptr)
        return;
    if (auto* pRack = dynamic_cast<CGLRack*>(pHolder))
    {
        const int nBay = pLoad->GetBay(), nLevel = pLoad->GetLevel();
        pRack->RemoveLoadFromCell(pLoad);
        pRack->RemoveFromWorkList(pLoad);
        const CElementList* pCell = pRack->GetCellList(nBay, nLevel);
        if (auto* pStock = CachedCast<CGLStock>(w.GetTargetDevice());
            pStock != nullptr && (pCell == nullptr || pCell->empty()))
            pStock->CellEmptied(pRack->GetBank(), nBay, nLevel);
    }
    for (CElementList* pList : {&pHolder->GetWorkList(), &pHolder->GetWorkList2()})
        if (const auto it = std::find(pList->begin(), pList->end(), pLoad); it != pList->end())
        {
            pList->erase(it);
            break;
        }
    pHolder->ForgetHeldObject(pLoad);
}

// The load named on the line goes to the receiver at the line's level, else into the worker's
// carried loads (bHold: into its hand). It is offered while its holder still keeps it, so that
// a refused load stays where it was, in its place, and the handler runs again on the next
// sub-step; a taken one then leaves its holder.
int TakeLoadByName(W& w, bool bHold, int& nDone)
{
    CGLElement* pLoad = w.GetChosenElement();
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    CGLElement* pReceiver = &w;
    if (w.GetToChildLevel() > 0)
    {
        pReceiver = w.FindWork(w.GetToChildLevel(), std::string(), 0, 0);
        if (pReceiver == nullptr || pReceiver == &w)
        {
            w.SetChosenElement(nullptr);
            return W::STEP_ERROR;
        }
    }
    CGLElement* pHolder = pLoad->GetParentDevice();
    if (pHolder == pReceiver)
        return Leave(w, nDone); // it is there already
    // A full hand refuses: the load in it would be dropped.
    const bool bTaken = pReceiver != &w ? pReceiver->AddBox(pLoad) != 0
                        : bHold         ? w.GetHeldLoad() == nullptr && w.GiveLoad(pLoad, 1) != 0
                                        : w.AddBox(pLoad) != 0;
    if (!bTaken)
    {
        if (pLoad->GetParentDevice() != pHolder)
            pLoad->SetParentLink(pHolder);
        return W::STEP_END_TICK;
    }
    // Held as every load taken into the hand is: the pick-up values apply to it (the intake
    // applied them to a carried one).
    if (bHold && pReceiver == &w)
        w.ApplyLoadTakingSettings(pLoad);
    LeaveHolder(w, pLoad, pHolder);
    return Leave(w, nDone);
}

int ArrivePickupByName(W& w, float& /*fTime*/, int& nDone)
{
    return TakeLoadByName(w, false, nDone);
}

int ArriveLoadByName(W& w, float& /*fTime*/, int& nDone)
{
    return TakeLoadByName(w, true, nDone);
}

// ---- DELIVER_BY_SYOUHIN_CODE ----

int StartDeliverByProduct(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const std::string strProduct = w.GetArgString(line, "SyouhinCode", 0);
    w.SetStatusText(W::TEXT_PRODUCT_CODE, strProduct);
    w.SetStatusText(W::TEXT_CARRIER_BARCODE, w.GetArgString(line, "HansoukiguBarcode", 0));
    w.SetRequestCount(w.GetArgInt(line, "BaraCount"));
    w.SetDoneCount(0);
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    w.SetCarrierMaxCount(w.GetArgInt(line, "GenHansouKiguMaxCount"));
    w.SetCarriersPerCell(w.GetArgInt(line, "GenHansoukiguCountOfLoc"));
    w.SetCarrierGenerationTime(w.GetArgFloat(line, "HansouKiguGenTime"));
    // The case values the command's written form has no place for come from the line when it
    // names them, else they stay as the worker keeps them.
    for (const auto& [pszArg, nSlot] :
         {std::pair{"CaseBarCode", int(W::TEXT_CASE_BARCODE)},
          std::pair{"CaseSelectionType", int(W::TEXT_CASE_SELECTION)},
          std::pair{"GenCaseRefDeviceName", int(W::TEXT_CASE_REF_DEVICE)},
          std::pair{"GenHansoukiguRefDeviceName", int(W::TEXT_CARRIER_REF_DEVICE)}})
        if (line.FindParam(pszArg) != nullptr)
            w.SetStatusText(nSlot, w.GetArgString(line, pszArg, 0));
    if (line.FindParam("GenCaseMaxCount") != nullptr)
        w.SetCaseMaxCount(w.GetArgInt(line, "GenCaseMaxCount"));
    if (line.FindParam("GenCaseMaxVolume") != nullptr)
        w.SetCaseMaxVolume(w.GetArgFloat(line, "GenCaseMaxVolume"));
    if (line.FindParam("CaseVolumeRatio") != nullptr)
        w.SetCaseVolumeRatio(w.GetArgFloat(line, "CaseVolumeRatio"));
    if (line.FindParam("CaseGenTime") != nullptr)
        w.SetCaseGenerationTime(w.GetArgFloat(line, "CaseGenTime"));
    const bool bPieceSize = w.GetArgBool(line, "BaraSizeFlag");
    // The selection type decides between the volume and the count rules, as for the pick.
    w.SetCaseOptions(
        (w.GetStatusText(W::TEXT_CASE_SELECTION) == "VOLUME" ? W::CASE_OPTION_VOLUME : 0) |
        (bPieceSize ? W::CASE_OPTION_PIECE_SIZE : 0));
    if (bPieceSize)
    {
        w.SetFloatSetting(6, w.GetArgFloat(line, "BaraLength"));
        w.SetFloatSetting(7, w.GetArgFloat(line, "BaraWidth"));
        w.SetFloatSetting(8, w.GetArgFloat(line, "BaraHeight"));
    }
    else
        w.GetPieceSizeFromCarriedCase(w.GetFromChildLevel(), strProduct);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36,
                   {pDevice->GetName(), strProduct, std::to_string(w.GetRequestCount())});
    w.SetWorkFlags(w.GetWorkFlags() | W::WORK_FLAG_CASE_STEP | W::WORK_FLAG_CARRIER_STEP);
    w.SetExplicitCell(0, 0, 0);
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        W::ParseProductLineCell(line.GetCommand(), w.GetArgString(line, "Location", 0), nBank, nBay,
                                nLevel);
        w.SetExplicitCell(nBank, nBay, nLevel);
        if (nBank == 0 && nBay == 0 && nLevel == 0 &&
            !pStock->FindStorePlace(
                0, 0, 0, w.GetStatusText(W::TEXT_CASE_SELECTION),
                w.GetStatusText(W::TEXT_CASE_BARCODE), w.GetStatusText(W::TEXT_CARRIER_BARCODE),
                static_cast<float>(w.GetCaseVolumeRatio()),
                static_cast<float>(w.PieceVolumeOf(nullptr)), w.GetCarriersPerCell(),
                w.GetToChildLevel(), &nBank, &nBay, &nLevel))
            return W::LINE_FAILED;
        // The walk goes to the cell, from the side a load is brought in.
        w.StartMoveToDevice(1, &line, pDevice, std::string(), 0, nullptr, nBank, nBay, nLevel);
        return Started(nStarted);
    }
    w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// The pieces that fit at the target are taken from the carried cases and put into the target's
// cases.
int ArriveDeliverByProduct(W& w, float& /*fTime*/, int& nDone)
{
    if (w.GetTargetDevice() == nullptr)
        return W::STEP_ERROR;
    const int n = w.CountDeliverablePieces();
    CGLElement* pTaken = nullptr;
    if (n <= 0 || !w.TakePiecesFromCarriers(w.GetFromChildLevel(),
                                            w.GetStatusText(W::TEXT_PRODUCT_CODE), n, pTaken))
        return W::STEP_ERROR;
    const int nPieces = pTaken->CountPieces();
    // Counted where the line's request is: the walk on to a next cell compares the two.
    w.SetDoneCount(w.GetDoneCount() + nPieces);
    // Pieces no case took go back to the worker; refused by a full carrier in hand, the worker
    // still carries them. A load a case took may have been merged into a carton of the case:
    // held by no one then, it is not the worker's again.
    if (w.PutPiecesIntoCases(pTaken) > 0)
    {
        if (pTaken->GetParentDevice() == nullptr && w.AddBox(pTaken) == 0)
            KeepRefusedPick(w, nullptr, pTaken);
    }
    else if (pTaken->CountPieces() == 0 && pTaken->GetParentDevice() == nullptr &&
             w.GetDocument() != nullptr)
        w.GetDocument()->RemoveElementLater(pTaken); // its pieces went as new cartons
    w.SetStackHeight(0.0f);
    return Leave(w, nDone);
}

// ---- Queries that plan a pick ----

// The device of GET_REQUIRED_CASE_COUNT and FIND_EMPTY_CASE_LIST: "Device"; with neither Device
// nor Location the worker; a location name-bank-bay-level names the element "STOCK<name>".
CGLElement* QueryDevice(W& w, const CMessage& line, int& nBank, int& nBay, int& nLevel)
{
    nBank = nBay = nLevel = 0;
    const std::string strDevice = w.GetArgString(line, "Device", 0);
    const std::string strLocation = w.GetArgString(line, "Location", 0);
    CElementDocServices* pServices = w.GetDocument();
    if (strDevice.empty() && strLocation.empty())
        return &w;
    CGLElement* pDevice = pServices != nullptr && !strDevice.empty()
                              ? pServices->FindElementByName(strDevice)
                              : nullptr;
    if (!strLocation.empty())
    {
        std::string strPrefix;
        if (W::CountLocationDashes(strLocation) == 3)
        {
            ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
            if (pServices != nullptr)
                if (CGLElement* pStock = pServices->FindElementByName("STOCK" + strPrefix))
                    pDevice = pStock;
        }
        else
            ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    }
    return pDevice;
}

void CollectQueryCases(CGLElement* pDevice, int nBank, int nBay, int nLevel, int nChildLevel,
                       const std::string& strCode, const std::string& strCarrier, CElementList& out)
{
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
    {
        pStock->CollectLoadsInCellTree(nBank, nBay, nLevel, nChildLevel, strCode, strCarrier, out);
        return;
    }
    // As at a stock cell, the carriers just above the cases are those of the carrier barcode.
    const int nCaseLevel = std::max(nChildLevel, 1);
    auto isHolderOfCases = [&](int d, CGLElement* p)
    { return d != nCaseLevel - 1 || strCarrier.empty() || p->GetBarCode() == strCarrier; };
    std::vector<CGLElement*> level = {pDevice};
    for (int d = 1; d <= nCaseLevel; ++d)
    {
        std::vector<CGLElement*> next;
        for (CGLElement* pHolder : level)
        {
            if (auto* pWorker = dynamic_cast<W*>(pHolder))
                if (CGLElement* pHeld = pWorker->GetHeldLoad();
                    pHeld != nullptr && isHolderOfCases(d, pHeld))
                    next.push_back(pHeld);
            for (CElementList* pList : {&pHolder->GetWorkList(), &pHolder->GetWorkList2()})
                for (CGLElement* p : *pList)
                    if (p != nullptr && !p->IsDummy() && isHolderOfCases(d, p))
                        next.push_back(p);
        }
        level.swap(next);
    }
    for (CGLElement* p : level)
        if (strCode.empty() || p->GetBarCode() == strCode)
            out.push_back(p);
}

// The first named of the arguments on the line (this command is known under two spellings).
std::string FirstNamedArg(const CMessage& line, std::initializer_list<const char*> names)
{
    for (const char* psz : names)
    {
        const std::string s = line.GetStringParam(psz);
        if (!s.empty())
            return s;
    }
    return std::string();
}

int StartRequiredCaseCount(W& w, CMessage& line, int& /*nStarted*/)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    CGLElement* pDevice = QueryDevice(w, line, nBank, nBay, nLevel);
    if (pDevice == nullptr)
        return W::LINE_FAILED;
    CElementList cases;
    CollectQueryCases(pDevice, nBank, nBay, nLevel, w.GetArgInt(line, "ChildLevel"),
                      w.GetArgString(line, "BarCode", 0),
                      w.GetArgString(line, "HansoukiguBarcode", 0), cases);
    std::string strVariable = FirstNamedArg(line, {"RequiredCaseCount", "RequiredCount"});
    if (strVariable.size() < 2 || (strVariable[0] != '@' && strVariable[0] != '%'))
        return W::LINE_FAILED;
    std::string strType;
    w.ResolveValueText(FirstNamedArg(line, {"CountOrVolumeType", "CalcType"}), strType);
    int nLeft = w.GetArgInt(line, "InputCount");
    const double dCaseSize = w.GetArgFloat(line, "CaseMaxCountOrMaxVolume");
    int nRequired = 0;
    if (strType == "COUNT")
    {
        for (CGLElement* p : cases)
        {
            auto* c = dynamic_cast<CGLPalletOfBara*>(p);
            if (c == nullptr || c->IsCaseReserved())
                continue;
            if (c->GetMaxCount() == 0)
            {
                nLeft = 0;
                break;
            }
            nLeft -= std::max(c->GetMaxCount() - c->GetWorkCount(), 0);
            if (nLeft <= 0)
            {
                nLeft = 0;
                break;
            }
        }
        const int nPerCase = static_cast<int>(dCaseSize);
        // A case size of 0 cannot be divided by: one case is asked for.
        nRequired = nLeft <= 0 ? 0 : nPerCase > 0 ? (nLeft + nPerCase - 1) / nPerCase : 1;
    }
    else if (strType == "VOLUME")
    {
        double dUnit = static_cast<double>(w.GetArgFloat(line, "BaraLength")) *
                       w.GetArgFloat(line, "BaraWidth") * w.GetArgFloat(line, "BaraHeight");
        if (dUnit <= 0.0)
            dUnit = w.GetArgFloat(line, "UnitVolume");
        const double dRatio = w.GetArgFloat(line, "VolumeRatio");
        for (CGLElement* p : cases)
        {
            auto* c = dynamic_cast<CGLPalletOfBara*>(p);
            if (c == nullptr || c->IsCaseReserved() || dUnit <= 0.0)
                continue;
            const int nFree =
                std::max(0, static_cast<int>(std::trunc(
                                (c->GetVolume() * dRatio - c->GetLoadVolume()) / dUnit)));
            nLeft -= nFree;
            if (nLeft <= 0)
            {
                nLeft = 0;
                break;
            }
        }
        const int nPerCase =
            dUnit > 0.0 ? static_cast<int>(std::trunc(dRatio * dCaseSize / dUnit)) : 0;
        nRequired = nLeft <= 0 ? 0 : nPerCase > 0 ? (nLeft + nPerCase - 1) / nPerCase : 1;
    }
    else
        return W::LINE_FAILED;
    w.GetVariables().SetInt(strVariable, nRequired);
    w.SetConditionResult(nRequired >= 1);
    return W::LINE_DONE;
}

int StartFindEmptyCaseList(W& w, CMessage& line, int& /*nStarted*/)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    CGLElement* pDevice = QueryDevice(w, line, nBank, nBay, nLevel);
    if (pDevice == nullptr)
        return W::LINE_FAILED;
    std::string strVariable;
    if (!w.GetVariableArgName(line, "CaseNameList", strVariable))
        return W::LINE_FAILED;
    CElementList cases;
    CollectQueryCases(pDevice, nBank, nBay, nLevel, w.GetArgInt(line, "ChildLevel"),
                      w.GetArgString(line, "BarCode", 0), std::string(), cases);
    auto* pList = new CStringList;
    for (CGLElement* p : cases)
        if (!p->IsCaseReserved())
            pList->m_aTexts.push_back(p->GetName());
    w.SetListVariable(strVariable, pList);
    return W::LINE_DONE;
}

int StartVirtualPickup(W& w, CMessage& line, int& /*nStarted*/)
{
    std::string strList, strRemain;
    if (!w.GetVariableArgName(line, "ReturnInfoList", strList) ||
        !w.GetVariableArgName(line, "RemainCount", strRemain))
        return W::LINE_FAILED;
    auto* pList = dynamic_cast<CObList*>(w.GetVariables().GetList(strList));
    if (pList == nullptr)
        return W::LINE_FAILED;
    const std::string strProduct = w.GetArgString(line, "SyouhinCode", 0);
    int nLeft = w.GetArgInt(line, "RequestCount");
    for (CObject* pObject : *pList)
    {
        auto* r = dynamic_cast<CPickingReturnInfo*>(pObject);
        if (r == nullptr || r->m_strText1 != strProduct)
            continue;
        if (r->m_nValue2 < nLeft)
        {
            nLeft -= r->m_nValue2;
            r->m_nValue2 = 0;
        }
        else
        {
            r->m_nValue2 -= nLeft;
            nLeft = 0;
            break;
        }
    }
    w.GetVariables().SetInt(strRemain, nLeft);
    return W::LINE_DONE;
}
} // namespace

void AddProductCodeStartRows(CWorkerStartTable& t)
{
    t["GET_REQUIRED_CASE_COUNT"] = &StartRequiredCaseCount;
    t["PICKUP_BY_SYOUHIN_CODE3"] = &StartPickupByProduct3;
    t["PICKUP_BY_SYOUHIN_CODE3_WITH_TIME_LOG"] = &StartPickupByProduct3;
    t["FIND_EMPTY_CASE_LIST"] = &StartFindEmptyCaseList;
    for (const char* psz : {"PICKUP_BY_NAME", "PICKUP_BY_NAME_WITH_TIME_LOG", "LOAD_BY_NAME",
                            "LOAD_BY_NAME_WITH_TIME_LOG"})
        t[psz] = &StartPickupByName;
    t["DELIVER_BY_SYOUHIN_CODE"] = &StartDeliverByProduct;
    t["DELIVER_BY_SYOUHIN_CODE_WITH_TIME_LOG"] = &StartDeliverByProduct;
    t["VIRTUAL_PICKUP_BY_SYOUHIN_CODE"] = &StartVirtualPickup;
}

void AddProductCodeArrivalRows(CWorkerArrivalTable& t)
{
    t["PICKUP_BY_SYOUHIN_CODE"] = &ArrivePickupByProduct;
    t["PICKUP_BY_SYOUHIN_CODE_WITH_TIME_LOG"] = &ArrivePickupByProduct;
    t["PICKUP_BY_SYOUHIN_CODE2"] = &ArrivePickupByProduct2;
    t["PICKUP_BY_SYOUHIN_CODE2_WITH_TIME_LOG"] = &ArrivePickupByProduct2;
    t["PICKUP_BY_SYOUHIN_CODE3"] = &ArrivePickupByProduct3;
    t["PICKUP_BY_SYOUHIN_CODE3_WITH_TIME_LOG"] = &ArrivePickupByProduct3;
    t["PICKUP_BY_NAME"] = &ArrivePickupByName;
    t["PICKUP_BY_NAME_WITH_TIME_LOG"] = &ArrivePickupByName;
    t["LOAD_BY_NAME"] = &ArriveLoadByName;
    t["LOAD_BY_NAME_WITH_TIME_LOG"] = &ArriveLoadByName;
    t["DELIVER_BY_SYOUHIN_CODE"] = &ArriveDeliverByProduct;
    t["DELIVER_BY_SYOUHIN_CODE_WITH_TIME_LOG"] = &ArriveDeliverByProduct;
}
