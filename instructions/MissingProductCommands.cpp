// Missing-product marks of a carrier's loads, and whether a device, a stock cell or a stacking
// column holds enough of a product.
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLStock.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Safeguards.h"

namespace
{
CGLElement& CarrierOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    CGLElement* pCarrier = CarrierAtLevel(worker, line);
    if (pCarrier == nullptr)
        FailCommand();
    return *pCarrier;
}

// No load keeps a list of missing products yet, so every load answers unmarked until one does.
void CheckIsMissing(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    bool bMissing = false;
    VisitCarriedLoads(CarrierOrFail(worker, line), false,
                      [&](CGLElement& load) { bMissing = bMissing || load.HasMissingItems(); });
    worker.SetBoolVariable(line, "Status", bMissing);
}

// A new string list of a text of each visited load that passes, in visit order, into the
// variable the list argument names; a literal list argument fails before anything is searched.
void CollectBarCodeList(CInstructionCommandTable& table, const std::string& strKeyword,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const bool bMissingOnly = strKeyword == "GET_MISSING_BARCODE_LIST";
    std::string strVar;
    if (!worker.GetVariableArgName(
            line, bMissingOnly ? "MissingBarCodeList" : "DestinationBarCodeList", strVar))
        FailCommand();
    CGLElement& carrier = CarrierOrFail(worker, line);
    auto pList = std::make_unique<CStringList>();
    VisitCarriedLoads(carrier, false,
                      [&](CGLElement& load)
                      {
                          if (!bMissingOnly)
                              pList->m_aTexts.push_back(load.GetLoadText1());
                          else if (load.HasMissingItems())
                              pList->m_aTexts.push_back(load.GetBarCode());
                      });
    worker.SetListVariable(strVar, pList.release());
}

// Replenishment missing marks are kept by no load yet; every load answers unmarked.
bool IsMissingForReplenish(CGLElement& /*load*/)
{
    return false;
}

void CheckChildElementOfMissing(CInstructionCommandTable& table, const std::string& strKeyword,
                                CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = worker.GetArgString(line, "Device", 0);
    CGLElement* pSubject = strName.empty() ? &worker : FindElementNamed(worker, strName);
    if (pSubject == nullptr)
        FailCommand();
    const std::string strCode = worker.GetArgString(line, "Barcode", 0);
    const bool bReplenish = strKeyword == "CHECK_CHILD_ELEMENT_OF_MISSING_HOJYUU";
    const auto matches = [&](CGLElement* pLoad)
    { return pLoad != nullptr && (strCode.empty() || pLoad->GetBarCode() == strCode); };
    const auto marked = [&](CGLElement* pLoad)
    { return bReplenish ? IsMissingForReplenish(*pLoad) : pLoad->HasMissingItems(); };
    bool bResult = false;
    CElementList loads;
    for (int nKind : {1, 2})
    {
        pSubject->CollectWorks(loads, nKind);
        for (CGLElement* pLoad : loads)
            if (matches(pLoad))
            {
                bResult = marked(pLoad);
                break;
            }
        if (bResult)
            break;
    }
    for (CGLElement* pHeld : {pSubject->GetHeldObject2(), pSubject->GetHeldObject1()})
        if (!bResult && matches(pHeld) && marked(pHeld))
            bResult = true;
    worker.GetVariables().SetBool(line.GetStringParam("Status"), bResult);
}

void CheckInventoryLevel(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pStock = dynamic_cast<CGLDandumiStock*>(
        FindElementNamed(worker, worker.GetArgString(line, "Device", 0)));
    if (pStock == nullptr)
        FailCommand();
    int nBank = 0, nBay = 0, nLevel = 0;
    // A location that does not begin with two numbers names no column.
    const bool bColumn = std::sscanf(worker.GetArgString(line, "Location", 0).c_str(), "%d-%d-%d",
                                     &nBank, &nBay, &nLevel) >= 2;
    // The column counts as full by the stacking rack's own test (its bay's minimum reached, also
    // TRUE when no rack holds the bank), the test the stock asks before it sends a replenish job.
    const bool bFull = bColumn && pStock->NeedsReplenishment(nBank, nBay) &&
                       pStock->CountPalletsInBay(nBank, nBay) > 1;
    worker.GetVariables().SetBool(line.GetStringParam("Status"), bFull);
}

bool IsEnough(int nPieces, int nWanted)
{
    return nPieces == -1 || nPieces >= nWanted;
}

void IsThereWork(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strProduct = worker.GetArgString(line, "Product", 0);
    const std::string strExt = worker.GetArgString(line, "Ext", 0);
    const int nWanted = worker.GetArgInt(line, "Count");
    CGLElement* pDevice = table.GetDeviceArgument(line);
    if (pDevice == nullptr)
        FailCommand();
    worker.SetConditionResult(IsEnough(pDevice->CountItems(strProduct, strExt), nWanted));
}

void IsThereWorkLocation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strProduct = worker.GetArgString(line, "Product", 0);
    const std::string strExt = worker.GetArgString(line, "Ext", 0);
    const int nWanted = worker.GetArgInt(line, "Count");
    CGLElement* pDevice = nullptr;
    std::string strDevice, strLocation;
    if (!worker.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0))
        FailCommand();
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
    int nPieces = 0;
    if (auto* pStock = dynamic_cast<CGLStock*>(pDevice))
        nPieces = pStock->CountProductInCell(nBank, nBay, nLevel, strProduct, strExt);
    worker.SetConditionResult(IsEnough(nPieces, nWanted));
}
} // namespace

void RegisterMissingProductCommands(CCommandHandlerMap& map)
{
    map.emplace("CHECK_IS_MISSING", &CheckIsMissing);
    map.emplace("GET_MISSING_BARCODE_LIST", &CollectBarCodeList);
    map.emplace("GET_DESTINATION_BARCODE_LIST", &CollectBarCodeList);
    map.emplace("CHECK_CHILD_ELEMENT_OF_MISSING", &CheckChildElementOfMissing);
    map.emplace("CHECK_CHILD_ELEMENT_OF_MISSING_HOJYUU", &CheckChildElementOfMissing);
    map.emplace("CHECK_INVENTORY_LEVEL", &CheckInventoryLevel);
    map.emplace("IS_THERE_WORK", &IsThereWork);
    map.emplace("IS_THERE_WORK_LOCATION", &IsThereWorkLocation);
}
