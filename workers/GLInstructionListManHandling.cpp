// The worker's pick-up and delivery commands at device sides: their first phases (resolve the
// device, keep what the arrival needs, arm the work timer, walk) and their arrival phases (take
// or hand over the loads), with the load-access operations they share.
#include "control/GLIOSection2.h"
#include "control/service/GLBarcodeInfoConverter.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "kernel/Constants.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "platform/Safeguards.h"

namespace handling
{
using W = CGLInstructionListMan;

bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

// The line's device (Device and Location): false when it does not resolve or a stairway walk
// was put ahead of the line.
bool ResolveLineDevice(W& w, CMessage& line, CGLElement*& pDevice)
{
    std::string strDevice, strLocation;
    pDevice = nullptr;
    if (!w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) || pDevice == nullptr)
        return false;
    return !w.TryInsertFloorMove(pDevice, &line);
}

// The time-log part of a _WITH_TIME_LOG form: no approach or leave motion, the work timer
// (kind 1 after the work for pick-ups, 2 before it for deliveries), the fields appended to the
// pending log texts, and with a LogNum the log line in text slot nSlot.
void ArmTimeLog(W& w, const CMessage& line, int nKind, int nSlot,
                std::initializer_list<std::string> fields)
{
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    w.StartWorkTimer(nKind, w.GetArgFloat(line, "Time"));
    w.AppendToPendingLogs(fields);
    w.SetTimeLogLine(nSlot, line, fields);
}

// The way the section works now (0 input, 1 output): an automatic section (Mode 2) turns
// between the two, so its Mode property does not tell the side.
bool IsIOSectionInMode(CGLElement* pDevice, int nMode)
{
    auto* pSection = dynamic_cast<CGLIOSection2*>(pDevice);
    return pSection != nullptr && pSection->GetDirection() == nMode;
}

int Started(int& nStarted)
{
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// The floor a lifter floor text names: "3F" is 3; false without the trailing "F" or a number
// before it. Any number is a floor, "0F" and "-1F" too: the lifter has no load there.
bool LifterFloorOf(const std::string& strFloor, int& nFloor)
{
    if (strFloor.size() < 2 || strFloor.back() != 'F')
        return false;
    return std::sscanf(strFloor.c_str(), "%d", &nFloor) == 1;
}

// The first load of an element whose BarCode is strCode (the first of all for ""), taken out.
CGLElement* TakeByBarCode(CGLElement* pFrom, const std::string& strCode)
{
    CGLElement* pLoad = nullptr;
    if (pFrom == nullptr || pFrom->FindWorkByBarCode(&pLoad, strCode) == 0)
        return nullptr;
    return pLoad;
}

// A load TakeByBarCode took and the worker refused goes back into its place in pFrom's list
// (nIndex, counted before it was taken), so that it is not held by no one; a station re-adds
// it through its own AddBox, which keeps its load volume.
void PutBackTaken(CGLElement* pFrom, CGLElement* pLoad, std::size_t nIndex)
{
    if (dynamic_cast<CGLKarioki*>(pFrom) != nullptr && pFrom->AddBox(pLoad) != 0)
        return;
    CElementList& list = pFrom->GetWorkList();
    if (std::find(list.begin(), list.end(), pLoad) == list.end())
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(nIndex, list.size())),
                    pLoad);
    if (pLoad->GetParentDevice() != pFrom)
        pLoad->SetParentLink(pFrom);
}

// Where TakeByBarCode(pFrom, strCode) takes its load from in pFrom's list.
std::size_t IndexOfBarCode(CGLElement* pFrom, const std::string& strCode)
{
    const CElementList& list = pFrom->GetWorkList();
    std::size_t i = 0;
    for (; i < list.size(); ++i)
        if (list[i] != nullptr && (strCode.empty() || list[i]->GetBarCode() == strCode))
            break;
    return i;
}

// The arrival is over: the worker leaves.
int Leave(W& w, int& nDone)
{
    w.SetState(W::ILM_STATE_LEAVE);
    nDone = 1;
    return W::STEP_CONTINUE;
}

SCarriedPlace PlaceOnWorker(W& w, CGLElement* pLoad)
{
    SCarriedPlace place;
    if (w.GetHeldLoad() == pLoad)
        return place;
    int nWhere = 1;
    for (CElementList* pList : {&w.GetWorkList(), &w.GetWorkList2()})
    {
        const auto it = std::find(pList->begin(), pList->end(), pLoad);
        if (it != pList->end())
        {
            place.nWhere = nWhere;
            place.nIndex = static_cast<std::size_t>(it - pList->begin());
            return place;
        }
        ++nWhere;
    }
    place.nWhere = 3;
    return place;
}

void PutBackOnWorker(W& w, CGLElement* pLoad, const SCarriedPlace& place)
{
    if (place.nWhere == 0 && w.GetHeldLoad() == nullptr)
    {
        w.GiveLoad(pLoad, 2);
        return;
    }
    if (place.nWhere == 3 && w.GetHeldLoad() != nullptr)
    {
        w.ReturnLoadTo(w.GetHeldLoad(), pLoad);
        return;
    }
    if (place.nWhere == 1 || place.nWhere == 2)
    {
        CElementList& list = place.nWhere == 1 ? w.GetWorkList() : w.GetWorkList2();
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(place.nIndex, list.size())),
                    pLoad);
        pLoad->SetParentDevice(&w);
        return;
    }
    w.KeepLoad(pLoad);
}

} // namespace handling

namespace
{
using namespace handling;

// ---- First phases of the pick-ups ----

int StartPickup(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const std::string& strKeyword = line.GetCommand();
    // The PICKUP and labelling forms keep a Barcode (PICKUP's only when given by name) and log
    // it after the device, an empty field when there is none; LOAD logs the device alone.
    const bool bPlainLoad = strKeyword == "LOAD" || strKeyword == "LOAD_WITH_TIME_LOG";
    if (!bPlainLoad)
        w.SetStatusText(52, w.GetArgString(line, "Barcode", 0));
    if (HasTimeLogSuffix(strKeyword))
    {
        if (!bPlainLoad)
            ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52)});
        else
            ArmTimeLog(w, line, 1, 37, {pDevice->GetName()});
    }
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// PICKUP_BY_BARCODE, LOAD_BY_BARCODE and the ..._TO_CHILD_... rows.
int StartPickupByBarcode(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const std::string& strKeyword = line.GetCommand();
    w.SetStatusText(52, w.GetArgString(line, "Barcode", 0));
    int nFields = 2;
    if (Contains(strKeyword, "_TO_CHILD_BY_BARCODE2"))
    {
        w.SetStatusText(53, w.GetArgString(line, "ParentBarcode", 0));
        nFields = 3;
    }
    if (HasTimeLogSuffix(strKeyword))
    {
        if (nFields == 3)
            ArmTimeLog(w, line, 1, 37,
                       {pDevice->GetName(), w.GetStatusText(52), w.GetStatusText(53)});
        else
            ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52)});
    }
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// PICKUP_CONTENTS_BY_BARCODE(2), LOAD_CONTENTS_BY_BARCODE, PICKUP_BARA_BY_BARCODE.
int StartPickupContents(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const std::string& strKeyword = line.GetCommand();
    const bool bTwo = Contains(strKeyword, "BARCODE2") || strKeyword.starts_with("LOAD_CONTENTS");
    if (bTwo)
    {
        w.SetStatusText(52, w.GetArgString(line, "Barcode", 0));
        w.SetStatusText(53, w.GetArgString(line, "ParentBarcode", 0));
    }
    else
    {
        w.SetStatusText(53, w.GetArgString(line, "Barcode", 0));
        w.SetStatusText(52, std::string());
    }
    if (HasTimeLogSuffix(strKeyword))
    {
        if (bTwo)
            ArmTimeLog(w, line, 1, 37,
                       {pDevice->GetName(), w.GetStatusText(52), w.GetStatusText(53)});
        else
            ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(53)});
    }
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

int StartPickupContentsByProduct(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(52, w.GetArgString(line, "Barcode", 0));
    w.SetStatusText(57, w.GetArgString(line, "SyouhinCode", 0));
    w.SetRequestCount(w.GetArgInt(line, "BaraCount"));
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52), std::string()});
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// PICKUP_BY_SYOUHIN_CODE and PICKUP_BY_SYOUHIN_CODE2: the picking data is kept for the arrival;
// an IO section working in mode 0 is served from its input side unless its Form is 5.
int StartPickupByProduct(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(60, w.GetArgString(line, "PickingType", 0));
    w.SetStatusText(43, w.GetArgString(line, "FromPalletID", 0));
    if (line.GetCommand().starts_with("PICKUP_BY_SYOUHIN_CODE2"))
        w.SetStatusText(54, w.GetArgString(line, "CaseBarCode", 0));
    w.SetStatusText(51, w.GetArgString(line, "DestDevice", 0));
    w.SetStatusText(52, w.GetArgString(line, "DestPalletBarCode", 0));
    w.SetStatusText(57, w.GetArgString(line, "SyouhinCode", 0));
    w.SetOuterCount(w.GetArgInt(line, "OuterCount"));
    w.SetRequestCount(w.GetArgInt(line, "BaraCount"));
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    // As written on the line: the arrival writes its results into these variables.
    w.SetStatusText(58, line.GetStringParam("PickedOuterCount"));
    w.SetStatusText(9, line.GetStringParam("PickedBaraCount"));
    w.SetStatusText(59, line.GetStringParam("ReturnInfo"));
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52), std::string()});
    const bool bInput = IsIOSectionInMode(pDevice, 0) && pDevice->GetForm() != 5;
    w.StartMoveToDevice(0, &line, pDevice, bInput ? "INPOS" : "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

int StartPickupFromLifter(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    if (dynamic_cast<CGLLifter*>(pDevice) == nullptr)
        return W::LINE_FAILED;
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), std::string(), std::string()});
    w.WalkToDeviceSideNamed(&line, pDevice, "OUTPOS", w.GetStatusText(W::TEXT_FLOOR));
    return Started(nStarted);
}

// The prepare step links the worker behind the pallet and walks it there.
int StartPickupFromPallet(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    if (w.GetHeldLoad() == nullptr)
        return W::LINE_FAILED;
    // The pallet passes loads on until Count of them reached the worker.
    const int nCount = qtext::Atoi(line.GetStringParam("Count").c_str());
    w.SetRequestCount(nCount);
    w.SetExpectedCount(nCount);
    return Started(nStarted);
}

// ---- Arrivals of the pick-ups ----

// PICKUP, LOAD: the worker becomes the device's next device and waits for its loads; the
// worker's AddBox ends the command.
int ArrivePickup(W& w, float& /*fTime*/, int& /*nDone*/)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    if (w.AttachAsNextDevice(pDevice) == 0)
        return W::STEP_END_TICK;
    return W::STEP_CONTINUE_AFTER_ARRIVAL;
}

// The device's first load, labelled with text slot 52; bLoad: into the hand (LOAD_LABELING).
int TakeLabelled(W& w, bool bLoad, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    // A device gone from the model (removed while the worker waited there) gives no load ever:
    // the command cannot be carried out, rather than the worker waiting there for ever.
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    // An unpowered worker takes nothing: the load is not taken off to be refused; a full hand
    // waits: taking the load would drop the one in it.
    if ((!bLoad && w.GetPower() == 0) || (bLoad && w.GetHeldLoad() != nullptr))
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    const std::size_t nIndex = IndexOfBarCode(pDevice, std::string());
    CGLElement* pLoad = TakeByBarCode(pDevice, std::string());
    if (pLoad == nullptr)
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    const std::string strOldCode = pLoad->GetBarCode();
    pLoad->SetBarCode(w.GetStatusText(52));
    if (bLoad)
    {
        w.GiveLoad(pLoad, 1);
        w.ApplyLoadTakingSettings(pLoad);
    }
    else if (w.AddBox(pLoad) == 0)
    {
        // Refused (a full carrier in hand): the load goes back unlabelled and the worker waits.
        pLoad->SetBarCode(strOldCode);
        PutBackTaken(pDevice, pLoad, nIndex);
        nDone = 1;
        return W::STEP_END_TICK;
    }
    return Leave(w, nDone);
}

// The PICKUP and LOAD forms have their own handlers, so the step never reads the keyword's
// text.
int ArrivePickupLabeling(W& w, float& /*fTime*/, int& nDone)
{
    return TakeLabelled(w, false, nDone);
}

int ArriveLoadLabeling(W& w, float& /*fTime*/, int& nDone)
{
    return TakeLabelled(w, true, nDone);
}

// The device's load of the kept barcode; bLoad: into the hand (LOAD_BY_BARCODE).
int TakeBarcodeLoad(W& w, bool bLoad, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    // A full hand waits: taking the load would drop the one in it.
    if (bLoad && w.GetHeldLoad() != nullptr)
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    const std::size_t nIndex = IndexOfBarCode(pDevice, w.GetStatusText(52));
    // An unpowered worker takes nothing: a load there waits on its device with the worker.
    if (!bLoad && w.GetPower() == 0 && nIndex < pDevice->GetWorkList().size())
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    CGLElement* pLoad = TakeByBarCode(pDevice, w.GetStatusText(52));
    if (pLoad == nullptr)
    {
        if ((w.GetWorkFlags() & 2u) == 0)
            return W::STEP_ERROR;
        nDone = 1;
        return W::STEP_END_TICK;
    }
    if (bLoad)
    {
        w.GiveLoad(pLoad, 1);
        w.ApplyLoadTakingSettings(pLoad);
    }
    else if (w.AddBox(pLoad) == 0)
    {
        // Refused (a full carrier in hand): back in its place; the worker waits for room.
        PutBackTaken(pDevice, pLoad, nIndex);
        nDone = 1;
        return W::STEP_END_TICK;
    }
    return Leave(w, nDone);
}

int ArrivePickupByBarcode(W& w, float& /*fTime*/, int& nDone)
{
    return TakeBarcodeLoad(w, false, nDone);
}

int ArriveLoadByBarcode(W& w, float& /*fTime*/, int& nDone)
{
    return TakeBarcodeLoad(w, true, nDone);
}

// The container on the device whose BarCode is strCode, as the device's own list search finds
// it: an entry of its work list, the first one for "".
CGLElement* FindContainer(CGLElement* pDevice, const std::string& strCode)
{
    return pDevice != nullptr ? pDevice->FindLocationByBarCode(strCode, 1) : nullptr;
}

// The item out of its container on the device: among the carried loads, or (bHold) into the
// worker's hand.
int TakeContents(W& w, bool bHold, int& nDone)
{
    // A full hand waits, as the other loading forms do: the item stays in its container.
    if (bHold && w.GetHeldLoad() != nullptr)
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    // The device's own container query: its position list, then the loads it holds; an empty
    // barcode names the first of them.
    CGLElement* pContainer = w.FindLoadOnTargetDevice(w.GetStatusText(53));
    if (pContainer == nullptr)
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    CGLElement* pItem = TakeByBarCode(pContainer, w.GetStatusText(52));
    if (pItem == nullptr)
        return W::STEP_ERROR;
    if (bHold)
    {
        if (!w.TakeInHand(pItem))
        {
            w.ReturnLoadTo(pContainer, pItem);
            return W::STEP_ERROR;
        }
        pItem->SetLocalPosition(0.0f, 0.0f, 0.0f);
        w.ApplyLoadTakingSettings(pItem);
    }
    else if (w.AddBox(pItem) == 0)
    {
        w.ReturnLoadTo(pContainer, pItem);
        return W::STEP_ERROR;
    }
    return Leave(w, nDone);
}

int ArrivePickupContents(W& w, float& /*fTime*/, int& nDone)
{
    return TakeContents(w, false, nDone);
}

int ArriveLoadContents(W& w, float& /*fTime*/, int& nDone)
{
    return TakeContents(w, true, nDone);
}

int ArrivePickupBara(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pContainer = w.FindLoadOnTargetDevice(w.GetStatusText(53));
    if (pContainer == nullptr)
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    CGLElement* pItem = pContainer->PopLastWork();
    if (pItem == nullptr)
        return W::STEP_ERROR;
    if (w.AddBox(pItem) == 0)
    {
        w.ReturnLoadTo(pContainer, pItem);
        return W::STEP_ERROR;
    }
    return Leave(w, nDone);
}

int ArrivePickupContentsByProduct(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int nFrom = w.GetFromChildLevel();
    CGLElement* pSource =
        nFrom == 0 ? pDevice : pDevice->FindWork(nFrom, w.GetStatusText(52), 0, 0);
    CGLElement* pTarget = w.GetToChildLevel() == 0 ? &w : w.FindWork(w.GetToChildLevel(), "", 0, 0);
    if (pSource == nullptr || pTarget == nullptr)
        return W::STEP_ERROR;
    CGLElement* pItem = nullptr;
    if (nFrom == 0)
        pItem = TakeByBarCode(pSource, w.GetStatusText(52));
    else if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pSource))
        pItem = pBara->TakeCartonOfProduct(w.GetStatusText(57), w.GetRequestCount());
    else
        return W::STEP_ERROR;
    if (pItem == nullptr)
        return W::STEP_ERROR;
    if (pTarget->AddBox(pItem) == 0)
    {
        w.ReturnLoadTo(pSource, pItem); // refused: back where it came from
        return W::STEP_ERROR;
    }
    return Leave(w, nDone);
}

// PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE (and _WITH_TIME_LOG): every load of the device's
// container whose BarCode is text slot 52. Each keyword has its own handler, so the step never
// reads the keyword's text.
int ArrivePickupAllToChild(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pContainer = FindContainer(pDevice, w.GetStatusText(52));
    if (pContainer == nullptr)
        return W::STEP_ERROR;
    // A station hands out the contents of its own pallet of loose goods itself; what the
    // worker cannot take goes back onto the pallet.
    auto* pStation = dynamic_cast<CGLKarioki*>(pDevice);
    CElementList items;
    if (pStation != nullptr && pStation->TakeContentsOfPallet(w.GetStatusText(52), items))
    {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (w.AddBox(*it) == 0)
            {
                for (; it != items.end(); ++it)
                    w.ReturnLoadTo(pContainer, *it);
                return W::STEP_END_TICK;
            }
        return Leave(w, nDone);
    }
    while (CGLElement* pLoad = TakeByBarCode(pContainer, std::string()))
        if (w.AddBox(pLoad) == 0)
        {
            w.ReturnLoadTo(pContainer, pLoad);
            return W::STEP_END_TICK;
        }
    return Leave(w, nDone);
}

// PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2 (and _WITH_TIME_LOG): the contents of the load
// inside the entry of the parent barcode; the emptied load goes back to the device.
int ArrivePickupAllToChild2(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pContainer = FindContainer(pDevice, w.GetStatusText(53));
    if (pContainer == nullptr)
        return W::STEP_ERROR;
    const std::size_t nIndex = IndexOfBarCode(pContainer, w.GetStatusText(52));
    CGLElement* pChild = TakeByBarCode(pContainer, w.GetStatusText(52));
    if (pChild == nullptr)
        return W::STEP_ERROR;
    while (CGLElement* pLoad = TakeByBarCode(pChild, std::string()))
        if (w.AddBox(pLoad) == 0)
        {
            w.ReturnLoadTo(pChild, pLoad);
            break;
        }
    if (pDevice->AddBoxAt(pChild, std::string()) == 0)
    {
        // Back in its place in its container, where the next sub-step finds it again; the
        // worker stays for it though its intake, taking the contents, sent it on its way.
        PutBackTaken(pContainer, pChild, nIndex);
        w.SetState(W::ILM_STATE_ARRIVED);
        return W::STEP_END_TICK;
    }
    return Leave(w, nDone);
}

// PICKUP_FROM_LIFTER and PICKUP_FROM_PALLET_ON_LIFTER (bFromPallet): the load at the floor,
// or a load from the pallet there, onto the held carrier or the worker's stack.
int PickupFromLifter(W& w, bool bFromPallet, int& nDone)
{
    auto* pLifter = dynamic_cast<CGLLifter*>(w.GetTargetDevice());
    int nFloor = 0;
    if (pLifter == nullptr || !LifterFloorOf(w.GetStatusText(W::TEXT_FLOOR), nFloor))
        return W::STEP_ERROR;
    CGLElement* pLoad = bFromPallet ? pLifter->FindItemOnPlatformPallet(nFloor)
                                    : pLifter->TakeLoadFromPlatform(nFloor);
    if (pLoad == nullptr)
        return W::STEP_INTERRUPTED;
    if (CGLElement* pCarrier = w.GetHeldLoad())
    {
        if (pCarrier->AddBox(pLoad) == 0)
        {
            // Refused: back where it was, onto the platform's pallet or the platform (which
            // holds the pallet and would refuse the item); should that not take it, the worker
            // keeps it.
            if (bFromPallet)
                w.ReturnLoadTo(pLifter->GetHeldObject1(), pLoad);
            else if (pLifter->PutLoadOnPlatform(pLoad, nFloor, 0) == 0)
                w.KeepLoad(pLoad);
            return W::STEP_ERROR;
        }
    }
    else
    {
        const float fStack = w.GetCarriedStackHeight();
        pLoad->SetLocalPosition(0.0f, fStack, 0.0f);
        pLoad->SetLocalRotationZ(
            static_cast<float>(NormalizeAngle180(pLoad->GetLocalRotationZ() + 180.0)));
        w.SetStackHeight(fStack + pLoad->GetHeight());
        pLoad->SetParentDevice(&w);
        pLoad->SetPlacedDevice(0);
        w.GetWorkList().push_back(pLoad);
    }
    // A load the worker takes onto itself receives the next-pick-up values, as every pick-up.
    w.ApplyLoadTakingSettings(pLoad);
    return Leave(w, nDone);
}

int ArrivePickupFromLifter(W& w, float& /*fTime*/, int& nDone)
{
    return PickupFromLifter(w, false, nDone);
}

int ArrivePickupFromPalletOnLifter(W& w, float& /*fTime*/, int& nDone)
{
    return PickupFromLifter(w, true, nDone);
}

// ---- First phases of the deliveries ----

int StartDeliver(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    const std::string& strKeyword = line.GetCommand();
    if (strKeyword == "UNLOAD_WITH_TIME_LOG" && w.GetHeldLoad() == nullptr)
        return W::LINE_FAILED;
    const bool bBarcode = strKeyword != "DELIVER_CONTENTS_ALL_OF_CHILD" &&
                          strKeyword != "DELIVER_CONTENTS_ALL_OF_CHILD_WITH_TIME_LOG" &&
                          strKeyword != "DELIVER_INTO_CASE_ON_DEVICE" &&
                          !strKeyword.starts_with("DELIVER_BARA") && strKeyword != "DELIVER" &&
                          strKeyword != "DELIVER_WITH_TIME_LOG" && strKeyword != "UNLOAD" &&
                          strKeyword != "UNLOAD_WITH_TIME_LOG";
    if (bBarcode)
    {
        // The selection and barcode forms (DELIVER_CHECK_LAST_ONE also takes it as BarCode).
        // UNLOAD_BY_BARCODE and DELIVER_CONTENTS_BY_CONTENTS_BARCODE share this and so also keep
        // level 2 and an empty selection key: their arrivals read neither.
        const bool bCaseForm = strKeyword.starts_with("DELIVER_CHECK_LAST_ONE");
        std::string strCode = w.GetArgString(line, bCaseForm ? "BarCode" : "Barcode", 0);
        if (strCode.empty() && bCaseForm)
            strCode = w.GetArgString(line, "Barcode", 0);
        w.SetStatusText(52, strCode);
        w.SetStatusText(53, w.GetArgString(line, "SelectBarcode", 0));
        // Only DELIVER_SELECTION2 lists Level, but a line may give it to the others by name.
        const int nLevel = w.GetArgInt(line, "Level");
        w.SetFromChildLevel(nLevel < 1 ? 2 : nLevel);
    }
    if (strKeyword.starts_with("DELIVER_BARA"))
    {
        const int nUnit = w.GetArgInt(line, "BaraUnitCount");
        if (nUnit < 1)
            return W::LINE_FAILED;
        w.SetLooseUnitCount(nUnit);
        w.SetUnitCounter(1);
    }
    if (strKeyword.starts_with("UNLOAD_BY_BARCODE") ||
        strKeyword.starts_with("DELIVER_CONTENTS_BY_CONTENTS_BARCODE"))
    {
        if (strKeyword.starts_with("UNLOAD") && w.GetHeldLoad() == nullptr)
            return W::LINE_FAILED;
        if (HasTimeLogSuffix(strKeyword))
            ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), w.GetStatusText(52)});
        else
        {
            w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
            w.StartWorkTimer(2, w.GetArgFloat(line, "Time"));
        }
    }
    else if (strKeyword == "UNLOAD_WITH_TIME_LOG")
    {
        w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), w.GetHeldLoad()->GetName()});
        return Started(nStarted);
    }
    else if (HasTimeLogSuffix(strKeyword))
    {
        if (bBarcode || strKeyword.starts_with("DELIVER_BARA") ||
            strKeyword.starts_with("DELIVER_CONTENTS_ALL_OF_CHILD"))
            ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), w.GetStatusText(52)});
        else
            ArmTimeLog(w, line, 2, 36, {pDevice->GetName()});
    }
    w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// Asked of the load itself: a folding container whose own areas are all done has no station
// left, whatever its branch code still shows.
bool HasOpenMark(CGLElement* pLoad)
{
    return !pLoad->AreMarksComplete(0, 0);
}

// UNLOAD_SP_WITH_TIME_LOG: the load clears its station mark of the worker's job area and goes to
// the next marked station's conveyor, or to Device when no mark is left open.
int StartUnloadToStation(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    CGLElement* pLoad = w.GetHeldLoad();
    if (pLoad == nullptr)
        return W::LINE_FAILED;
    const int n = qtext::Atoi(w.GetJobArea().c_str()) - 1;
    pLoad->SetMark(n);
    CGLElement* pTarget = pDevice;
    if (HasOpenMark(pLoad))
    {
        // The next marked station after n (numbered from 1), wrapping to the first one before
        // it. A job area outside the marks names no station: there is no conveyor to go to.
        // Plain loads are asked by the same rule on their marks, so they are routed as
        // containers are rather than failing every line.
        auto* pContainer = dynamic_cast<CGLOricon*>(pLoad);
        const int k = pContainer != nullptr ? pContainer->GetNextBranch(n)
                                            : NextFlaggedBranch(pLoad->GetBranchCode(), n);
        if (k < 1)
            return W::LINE_FAILED;
        char szName[32];
        std::snprintf(szName, sizeof szName, "CONVEYER%02d", k);
        CElementDocServices* pDoc = w.GetDocument();
        pTarget = pDoc != nullptr ? pDoc->FindElementByName(szName) : nullptr;
        if (pTarget == nullptr)
            return W::LINE_FAILED;
        w.SetTargetDevice(pTarget);
        w.SetStatusText(W::TEXT_TARGET_DEVICE, pTarget->GetName());
    }
    w.StartMoveToDevice(0, &line, pTarget, "INPOS", 0, nullptr, 0, 0, 0);
    ArmTimeLog(w, line, 2, 36, {pTarget->GetName(), pLoad->GetName()});
    return Started(nStarted);
}

int StartDeliverContentsByBarcode(W& w, CMessage& line, int& nStarted)
{
    w.StartWorkTimer(2, w.GetArgFloat(line, "Time"));
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    CElementDocServices* pDoc = w.GetDocument();
    const std::string strDevice = w.GetArgString(line, "Device", 0);
    const std::string strDevice2 = w.GetArgString(line, "Device2", 0);
    if (pDoc == nullptr || strDevice.empty() || strDevice2.empty())
        return W::LINE_FAILED;
    CGLElement* pDevice = pDoc->FindElementByName(strDevice);
    CGLElement* pDevice2 = pDoc->FindElementByName(strDevice2);
    if (pDevice == nullptr || pDevice2 == nullptr)
        return W::LINE_FAILED;
    const std::string strBox = w.GetArgString(line, "BoxID", 0);
    CGLElement* pItem = nullptr;
    if (CGLElement* pHeld = w.GetHeldLoad())
    {
        if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pHeld))
            pItem = pBara->FindLoadByBarCode(strBox);
        else
            pItem = pHeld->FindLocationByBarCode(strBox, 0);
    }
    else if (!w.GetWorkList().empty())
        pItem = w.GetWorkList().front();
    if (pItem == nullptr)
        return W::LINE_FAILED;
    CGLElement* pTarget = HasOpenMark(pItem) ? pDevice : pDevice2;
    w.WalkToInputSide(pTarget, std::string());
    w.SetTargetDevice(pTarget);
    w.SetStatusText(W::TEXT_TARGET_DEVICE, pTarget->GetName());
    w.SetChosenElement(pItem);
    std::string strLog1 = w.GetStatusText(34), strLog2 = w.GetStatusText(35);
    AppendLogField(strLog1, strLog2, pTarget->GetName());
    w.SetStatusText(34, std::move(strLog1));
    w.SetStatusText(35, std::move(strLog2));
    w.SetTimeLogLine(36, line, {pTarget->GetName()});
    return Started(nStarted);
}

int StartDeliverToLifter(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    if (dynamic_cast<CGLLifter*>(pDevice) == nullptr)
        return W::LINE_FAILED;
    const std::string strMode = w.GetArgString(line, "Mode", 0);
    w.SetFromChildLevel(strMode == "WITH_CART" ? 1 : 0);
    w.SetToChildLevel(0);
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName()});
    w.WalkToDeviceSideNamed(&line, pDevice, "INPOS", w.GetStatusText(W::TEXT_FLOOR));
    return Started(nStarted);
}

// DELIVER_CHILD and DELIVER_CHILDREN: the levels and barcodes of the child to move.
int StartDeliverChild(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.SetStatusText(53, w.GetArgString(line, "FromBarCode", 0));
    w.SetStatusText(52, w.GetArgString(line, "BarCode", 0));
    w.SetStatusText(43, w.GetArgString(line, "ToBarCode", 0));
    w.SetFromChildLevel(w.GetArgInt(line, "FromChildLevel"));
    w.SetToChildLevel(w.GetArgInt(line, "ToChildLevel"));
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 2, 36, {pDevice->GetName(), w.GetStatusText(52), w.GetStatusText(53)});
    const bool bOutput = IsIOSectionInMode(pDevice, 1);
    w.StartMoveToDevice(0, &line, pDevice, bOutput ? "OUTPOS" : "INPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

// ---- Arrivals of the deliveries ----

// Whether the receiver has room for the load: its length strictly below the room, or not above
// it where bOrEqual.
bool Fits(W& w, CGLElement* pReceiver, CGLElement* pLoad, bool bOrEqual = false)
{
    const float fRoom = pReceiver->GetFreeRoom(&w, pLoad);
    return bOrEqual ? pLoad->GetLength() <= fRoom : pLoad->GetLength() < fRoom;
}

// n pieces split off a carton as a new carton of the document, named as a new carton is; the
// carton itself when it holds no more than n.
CGLBoxOfCarton* SplitPieces(W& w, CGLBoxOfCarton* pCarton, int n)
{
    CElementDocServices* pDoc = w.GetDocument();
    if (pDoc == nullptr)
        return nullptr;
    auto* pPiece = dynamic_cast<CGLBoxOfCarton*>(pCarton->SplitOff(n));
    if (pPiece == nullptr || pPiece == pCarton)
        return pPiece;
    int nNumber = 0;
    pPiece->m_strName = pDoc->NewElementName("BOX_OF_CARTON_", &nNumber);
    pPiece->m_nId = nNumber;
    pDoc->AddElement(pPiece);
    return pPiece;
}

// A split piece that was not taken goes back into its carton and leaves the document.
void MergeBack(W& w, CGLBoxOfCarton* pCarton, CGLBoxOfCarton* pPiece)
{
    pCarton->AddQuantity(pPiece->GetQuantity());
    if (CElementDocServices* pDoc = w.GetDocument())
        pDoc->RemoveElement(pPiece, 1);
}

// A carried load leaves the worker: the parent link goes with it.
void Detach(CGLElement* pLoad)
{
    pLoad->SetParentLink(nullptr);
}

int ArriveDeliver(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return Leave(w, nDone);
    if (CGLElement* pHeld = w.GetHeldLoad())
    {
        if (Fits(w, pDevice, pHeld))
        {
            w.GiveLoad(nullptr, 0);
            Detach(pHeld);
            if (pDevice->AddBox(pHeld) != 0)
            {
                w.TraceArrival();
                return Leave(w, nDone);
            }
            w.GiveLoad(pHeld, 1); // refused: back in hand
        }
        nDone = 1;
        return W::STEP_END_TICK;
    }
    CElementList& carried = w.GetWorkList();
    if (carried.empty())
        return Leave(w, nDone);
    CGLElement* pLoad = carried.front();
    if (Fits(w, pDevice, pLoad))
    {
        const float x = pLoad->GetLocalX(), y = pLoad->GetLocalY();
        const float fHeight = pLoad->GetPositionZ();
        pLoad->SetLocalPosition(x, 0.0f, y); // put down at the floor of the device
        carried.erase(carried.begin());
        Detach(pLoad);
        if (pDevice->AddBox(pLoad) != 0)
        {
            if (carried.empty())
            {
                w.SetStackHeight(0.0f);
                return Leave(w, nDone);
            }
        }
        else
        {
            pLoad->SetParentDevice(&w);
            pLoad->SetLocalPosition(x, fHeight, y);
            carried.insert(carried.begin(), pLoad);
        }
    }
    nDone = 1;
    return W::STEP_END_TICK;
}

// The unload forms with a time log: only the load in hand; a refusal is a process error.
int ArriveUnloadTimed(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    CGLElement* pHeld = w.GetHeldLoad();
    if (pHeld == nullptr)
        return Leave(w, nDone);
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    if (!Fits(w, pDevice, pHeld))
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    w.GiveLoad(nullptr, 0);
    Detach(pHeld);
    if (pDevice->AddBox(pHeld) == 0)
    {
        w.GiveLoad(pHeld, 1);
        return W::STEP_ERROR;
    }
    return Leave(w, nDone);
}

int ArriveUnloadByBarcode(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CGLElement* pHeld = w.GetHeldLoad();
    if (pHeld == nullptr)
        return Leave(w, nDone);
    w.GiveLoad(nullptr, 0);
    Detach(pHeld);
    if (pDevice->AddBoxAt(pHeld, w.GetStatusText(52)) == 0)
    {
        w.GiveLoad(pHeld, 1);
        nDone = 1;
        return W::STEP_END_TICK;
    }
    return Leave(w, nDone);
}

int ArriveDeliverContentsByContentsBarcode(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    CElementList& carried = w.GetWorkList();
    if (pDevice == nullptr || carried.empty())
        return W::STEP_ERROR;
    CGLElement* pLoad = carried.front();
    carried.erase(carried.begin());
    Detach(pLoad);
    if (pDevice->AddBoxAt(pLoad, w.GetStatusText(52)) == 0)
    {
        pLoad->SetParentDevice(&w);
        carried.insert(carried.begin(), pLoad);
        nDone = 1;
        return W::STEP_END_TICK;
    }
    if (carried.empty())
        w.SetStackHeight(0.0f);
    return Leave(w, nDone);
}

int ArriveDeliverByBarcode(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const std::string& strCode = w.GetStatusText(52);
    if (CGLElement* pHeld = w.GetHeldLoad())
    {
        w.GiveLoad(nullptr, 0);
        Detach(pHeld);
        if (pDevice->AddBoxAt(pHeld, strCode) == 0)
        {
            w.GiveLoad(pHeld, 1);
            return W::STEP_END_TICK;
        }
        return Leave(w, nDone);
    }
    CElementList& carried = w.GetWorkList();
    for (std::size_t n = carried.size(); n > 0 && !carried.empty(); --n)
    {
        CGLElement* pLoad = carried.front();
        carried.erase(carried.begin());
        Detach(pLoad);
        if (pDevice->AddBoxAt(pLoad, strCode) == 0)
        {
            pLoad->SetParentDevice(&w);
            carried.push_back(pLoad);
            break;
        }
    }
    if (!carried.empty())
        return W::STEP_END_TICK;
    w.SetStackHeight(0.0f);
    return Leave(w, nDone);
}

// The states in which a temporary placement station's case takes no loads.
bool IsFullStationCase(int nState)
{
    return nState == 0 || nState == 4;
}

// DELIVER_CHECK_LAST_ONE: the carried loads go into the case this worker fills at the
// temporary placement station: the one it remembers there, else the case named by the kept
// barcode, else one the station offers. A load marked as the last one closes the case for the
// next delivery; it still goes into this one. A full case is forgotten: the next tick chooses.
int ArriveDeliverIntoStationCase(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStation = dynamic_cast<CGLKarioki*>(w.GetTargetDevice());
    if (pStation == nullptr)
        return W::STEP_ERROR;
    CTextMap& memory = w.GetStationCases();
    const std::string& strStation = pStation->m_strName;
    const std::string* pRemembered = memory.Find(strStation);
    if (pRemembered == nullptr)
    {
        CGLElement* pCase = nullptr;
        // A full case of that barcode is passed over like a remembered one.
        if (const std::string& strCode = w.GetStatusText(52);
            !strCode.empty() && !IsFullStationCase(pStation->GetContainerStateByName(strCode)))
            pCase = pStation->FindContainerForDelivery(1, strCode);
        if (pCase == nullptr)
            pCase = pStation->FindContainerForDelivery(2, {});
        if (pCase == nullptr)
            return W::STEP_END_TICK;
        memory.SetAt(strStation, pCase->m_strName);
        pRemembered = memory.Find(strStation);
    }
    // The memory entry may go during the pass; this pass still fills the case it named.
    const std::string strCase = *pRemembered;
    CElementList& carried = w.GetWorkList();
    for (std::size_t i = 0; i < carried.size();)
    {
        CGLElement* pLoad = carried[i];
        if (pLoad->IsLoadMark2() != 0)
            memory.RemoveKey(strStation);
        const int nState = pStation->GetContainerStateByName(strCase);
        if (IsFullStationCase(nState))
        {
            // Forgotten like a case that left, or the worker would wait on it for ever.
            memory.RemoveKey(strStation);
            return W::STEP_END_TICK;
        }
        CGLElement* pCase = pStation->FindContainerForDelivery(1, strCase);
        if (pCase == nullptr)
        {
            memory.RemoveKey(strStation);
            return W::STEP_END_TICK;
        }
        carried.erase(carried.begin() + static_cast<std::ptrdiff_t>(i));
        Detach(pLoad);
        if (pCase->AddBox(pLoad) == 0)
        {
            pLoad->SetParentDevice(&w);
            carried.insert(carried.begin() + static_cast<std::ptrdiff_t>(i), pLoad);
            break;
        }
    }
    if (!carried.empty())
        return W::STEP_END_TICK;
    w.TraceArrival();
    w.SetStackHeight(0.0f);
    w.AddDeliveredCount(1);
    return Leave(w, nDone);
}

// Takes a load out of wherever the worker carries it: its hand, a held carrier, a work list.
bool RemoveFromWorker(W& w, CGLElement* pLoad)
{
    if (w.GetHeldLoad() == pLoad)
    {
        w.GiveLoad(nullptr, 0);
        return true;
    }
    for (CElementList* pList : {&w.GetWorkList(), &w.GetWorkList2()})
        for (auto it = pList->begin(); it != pList->end(); ++it)
            if (*it == pLoad)
            {
                pList->erase(it);
                return true;
            }
    if (CGLElement* pHeld = w.GetHeldLoad())
    {
        CGLElement* pFound = nullptr;
        if (pHeld->FindWorkByBarCode(&pFound, pLoad->GetBarCode()) != 0)
        {
            if (pFound == pLoad)
                return true;
            w.ReturnLoadTo(pHeld, pFound); // another load of that barcode: it goes back
        }
    }
    return false;
}

// DELIVER_SELECTION (bByLevel false) and DELIVER_SELECTION2 (true): the carried load of the
// selection key, handed over and taken out of the worker.
int DeliverSelection(W& w, bool bByLevel, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const std::string& strKey = w.GetStatusText(53);
    // Level 2 (the loads inside the held carrier, then the work lists) for the plain form and
    // for a level below 1, as the work log's take-out counts it: the load found and the load
    // taken out are one. Only the second form goes by the line's Level.
    int nLevel = bByLevel ? w.GetFromChildLevel() : 2;
    if (nLevel < 1)
        nLevel = 2;
    CGLElement* pLoad = w.FindWorkByKey(strKey, nLevel);
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    const std::string& strCode = w.GetStatusText(52);
    if (strCode.empty() && !Fits(w, pDevice, pLoad, true))
        return W::STEP_END_TICK;
    // Offered where the worker carries it: a refusal leaves it there, in its carrier or in the
    // hand, and the worker waits.
    CGLElement* pHolder = pLoad->GetParentDevice();
    Detach(pLoad);
    const int nAccepted =
        strCode.empty() ? pDevice->AddBox(pLoad) : pDevice->AddBoxAt(pLoad, strCode);
    if (nAccepted == 0)
    {
        pLoad->SetParentLink(pHolder);
        w.SetState(W::ILM_STATE_ARRIVED);
        return W::STEP_END_TICK;
    }
    // Accepted: taken out the way the work log describes it, so that texts 17 and 18 and the
    // handled count tell of the delivered load (the hand letting go leaves it with the receiver).
    CGLElement* pTaken = w.FindWorkForLog(strKey, nLevel);
    if (pTaken != pLoad)
    {
        // The same search over the same loads finds the same load; should it ever not, the
        // other load goes back and the delivered one still leaves the worker.
        if (pTaken != nullptr && w.AddBox(pTaken) == 0)
        {
            pTaken->SetParentDevice(&w); // a full carrier refused it: the worker still carries it
            w.GetWorkList().push_back(pTaken);
        }
        RemoveFromWorker(w, pLoad);
    }
    w.RestackWorkList();
    return Leave(w, nDone);
}

int ArriveDeliverSelection(W& w, float& /*fTime*/, int& nDone)
{
    return DeliverSelection(w, false, nDone);
}

int ArriveDeliverSelection2(W& w, float& /*fTime*/, int& nDone)
{
    return DeliverSelection(w, true, nDone);
}

// DELIVER_BARA: the current carton goes in units of the unit count; split-off units are named
// after the carton with "_D" and a running number, the whole carton as the first unit keeps
// its BarCode.
int ArriveDeliverBara(W& w, float& fTime, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    // The handling time of the line is spent again before each further unit.
    if (!w.RunRearmedBeforeWorkTimer(fTime))
    {
        nDone = 1;
        return W::STEP_END_TICK;
    }
    // Where the carton came from, so that a carton not delivered goes back there.
    const bool bHeld = w.GetHeldLoad() != nullptr;
    const bool bSecond = !bHeld && w.GetWorkList().empty();
    const float fStack = w.GetCarriedStackHeight();
    CGLElement* pLoad = w.TakeCurrentWork();
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    w.SetStackHeight(w.GetCurrentWork() != nullptr ? fStack - pLoad->GetHeight() : 0.0f);
    auto putBack = [&w, pLoad, bHeld, bSecond, fStack]
    {
        if (bHeld)
            w.GiveLoad(pLoad, 1);
        else
        {
            CElementList& list = bSecond ? w.GetWorkList2() : w.GetWorkList();
            list.insert(list.begin(), pLoad);
            pLoad->SetParentDevice(&w);
        }
        w.SetStackHeight(fStack);
    };
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
    if (pCarton == nullptr)
    {
        putBack();
        return W::STEP_ERROR;
    }
    if (!Fits(w, pDevice, pCarton, true))
    {
        putBack();
        nDone = 1;
        return W::STEP_END_TICK;
    }
    const int nCounter = w.GetUnitCounter();
    CGLBoxOfCarton* pPart = SplitPieces(w, pCarton, w.GetLooseUnitCount());
    if (pPart == nullptr)
    {
        putBack();
        return W::STEP_ERROR;
    }
    const bool bWhole = pPart == pCarton;
    const std::string strBase = pCarton->GetBarCode();
    if (!bWhole || nCounter >= 2)
    {
        char szSuffix[24];
        std::snprintf(szSuffix, sizeof szSuffix, "_D%d", nCounter);
        pPart->SetBarCode(strBase + szSuffix);
    }
    Detach(pPart);
    if (pDevice->AddBox(pPart) == 0)
    {
        if (bWhole)
            pCarton->SetBarCode(strBase);
        else
            MergeBack(w, pCarton, pPart);
        putBack();
        nDone = 1;
        return W::STEP_END_TICK;
    }
    if (bWhole)
        return Leave(w, nDone);
    putBack();
    w.SetUnitCounter(nCounter + 1);
    w.RearmBeforeWorkTimer();
    nDone = 1;
    return W::STEP_END_TICK;
}

// The first product that pPallet still holds pieces of (n of them), among the cartons on
// pHolder and inside the carriers and containers standing on it: the pallet keeps no product
// map of its own, its cartons in their order stand for it, and those in a container count as
// the pallet's own pieces do.
bool FirstProductOn(CGLElement* pHolder, CGLPallet* pPallet, std::string& strProduct, int& n)
{
    for (const CElementList* pList : {&pHolder->GetWorkList(), &pHolder->GetWorkList2()})
        for (CGLElement* pLoad : *pList)
        {
            if (pLoad == nullptr)
                continue;
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
            {
                n = pPallet->CountProduct(pCarton->GetProductCode(), std::string());
                if (n != 0)
                {
                    strProduct = pCarton->GetProductCode();
                    return true;
                }
            }
            else if (FirstProductOn(pLoad, pPallet, strProduct, n))
                return true;
        }
    return false;
}

// A pallet's products piece by piece: each piece (made by the product master) is named after
// itself and handed over while the device has room; a piece not taken goes back into a carton
// of its product on the pallet, or onto the pallet when none is left. A product whose pieces
// cannot be counted (a child answering -1) would never run out: a process error.
int DeliverPalletProducts(W& w, CGLElement* pDevice, CGLPallet* pPallet, int& nDone)
{
    auto putBack = [&w, pPallet](CGLElement* pPiece, const std::string& strProduct)
    {
        auto* pBack = dynamic_cast<CGLBoxOfCarton*>(pPiece);
        for (const CElementList* pList : {&pPallet->GetWorkList(), &pPallet->GetWorkList2()})
            for (CGLElement* pLoad : *pList)
            {
                auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
                if (pBack != nullptr && pCarton != nullptr && pCarton != pBack &&
                    pCarton->GetProductCode() == strProduct)
                {
                    MergeBack(w, pCarton, pBack);
                    return;
                }
            }
        w.ReturnLoadTo(pPallet, pPiece);
    };
    for (;;)
    {
        std::string strProduct;
        int n = 0;
        if (!FirstProductOn(pPallet, pPallet, strProduct, n))
            break;
        if (n < 0)
            return W::STEP_ERROR;
        for (; n > 0; --n)
        {
            int nTaken = 0;
            CGLElement* pPiece = pPallet->SplitOffCarton(strProduct, std::string(), 0, 1, nTaken);
            if (pPiece == nullptr || nTaken < 1)
                return W::STEP_ERROR;
            pPiece->SetBarCode(pPiece->GetName());
            if (!Fits(w, pDevice, pPiece, true))
            {
                putBack(pPiece, strProduct);
                return W::STEP_END_TICK;
            }
            Detach(pPiece);
            if (pDevice->AddBox(pPiece) == 0)
            {
                putBack(pPiece, strProduct);
                return W::STEP_ERROR;
            }
        }
    }
    w.RestackWorkList(); // the loads still carried stand again from the floor up
    return Leave(w, nDone);
}

// The next load off a pallet of loose goods that is being emptied: the cartons of its store
// first, whatever their barcodes, then the loads on its deck. Asked by an empty barcode alone
// the pallet gives only the cartons that have none, so a carton with a barcode (a new carton's
// "UnKnown" too) would stay on it while the worker left as if the pallet were empty.
CGLElement* TakeNextOffPallet(CGLPalletOfBara* pPallet)
{
    const CElementList& store = pPallet->GetWorkList2();
    if (!store.empty() && dynamic_cast<CGLBoxOfCarton*>(store.front()) != nullptr)
        return TakeByBarCode(pPallet, store.front()->GetBarCode());
    return TakeByBarCode(pPallet, std::string());
}

// DELIVER_CONTENTS_ALL_OF_CHILD: the pallet of loose goods the worker handles is emptied onto
// the device piece by piece, each piece named after the pallet and its running number counted
// down from the pieces on it.
int ArriveDeliverAllOfChild(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    if (auto* pProducts = dynamic_cast<CGLPallet*>(w.GetCurrentWork()))
        return DeliverPalletProducts(w, pDevice, pProducts, nDone);
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(w.GetCurrentWork());
    if (pPallet == nullptr)
        return W::STEP_ERROR;
    int h = 0;
    for (const CElementList* pList : {&pPallet->GetWorkList(), &pPallet->GetWorkList2()})
        for (CGLElement* pLoad : *pList)
        {
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
            h += pCarton != nullptr ? pCarton->GetQuantity() : 1;
        }
    const std::string strBase = pPallet->GetBarCode();
    char szSuffix[24];
    while (CGLElement* pLoad = TakeNextOffPallet(pPallet))
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
        if (pCarton == nullptr)
        {
            if (!Fits(w, pDevice, pLoad, true))
            {
                w.ReturnLoadTo(pPallet, pLoad);
                return W::STEP_END_TICK;
            }
            Detach(pLoad);
            if (pDevice->AddBox(pLoad) == 0)
            {
                w.ReturnLoadTo(pPallet, pLoad);
                return W::STEP_ERROR;
            }
            continue;
        }
        int q = pCarton->GetQuantity();
        while (q > 1)
        {
            if (!Fits(w, pDevice, pCarton, true))
            {
                pCarton->SetQuantity(q);
                w.ReturnLoadTo(pPallet, pCarton);
                return W::STEP_END_TICK;
            }
            CGLBoxOfCarton* pPiece = SplitPieces(w, pCarton, 1);
            if (pPiece == nullptr || pPiece == pCarton)
            {
                pCarton->SetQuantity(q);
                w.ReturnLoadTo(pPallet, pCarton);
                return W::STEP_ERROR;
            }
            pPiece->SetQuantity(1);
            std::snprintf(szSuffix, sizeof szSuffix, "_%d", h);
            pPiece->SetBarCode(strBase + szSuffix);
            if (pDevice->AddBox(pPiece) == 0)
            {
                MergeBack(w, pCarton, pPiece);
                w.ReturnLoadTo(pPallet, pCarton);
                return W::STEP_ERROR;
            }
            --q;
            --h;
        }
        pCarton->SetQuantity(1);
        std::snprintf(szSuffix, sizeof szSuffix, "_%d", h);
        const std::string strOld = pCarton->GetBarCode();
        pCarton->SetBarCode(strBase + szSuffix);
        if (!Fits(w, pDevice, pCarton, true))
        {
            w.ReturnLoadTo(pPallet, pCarton);
            return W::STEP_END_TICK;
        }
        Detach(pCarton);
        if (pDevice->AddBox(pCarton) == 0)
        {
            pCarton->SetBarCode(strOld);
            w.ReturnLoadTo(pPallet, pCarton);
            return W::STEP_ERROR;
        }
        --h;
    }
    w.RestackWorkList(); // the loads still carried stand again from the floor up
    return Leave(w, nDone);
}

int ArriveDeliverContentsByBarcode(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pTarget = w.GetTargetDevice();
    if (pTarget == nullptr)
        return W::STEP_ERROR;
    CGLElement* pHeld = w.GetHeldLoad();
    CGLElement* pChosen = w.GetChosenElement();
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pHeld))
    {
        if (pChosen == nullptr)
            return W::STEP_ERROR;
        if (pChosen->GetLength() > pTarget->GetFreeRoom(&w, pChosen))
            return W::STEP_END_TICK;
        CGLElement* pBox = pBara->TakeLoadByBarCode(pChosen->GetBarCode());
        if (pBox == nullptr)
            return W::STEP_ERROR;
        if (pTarget->AddBox(pBox) == 0)
        {
            w.ReturnLoadTo(pBara, pBox);
            return W::STEP_ERROR;
        }
    }
    else if (pHeld != nullptr)
    {
        if (pChosen == nullptr)
            return W::STEP_ERROR;
        if (pHeld->GetLength() >= pTarget->GetFreeRoom(&w, pHeld))
            return W::STEP_END_TICK;
        CGLElement* pItem = TakeByBarCode(pHeld, pChosen->GetBarCode());
        if (pItem == nullptr)
            return W::STEP_ERROR;
        if (pTarget->AddBox(pItem) == 0)
        {
            w.ReturnLoadTo(pHeld, pItem);
            return W::STEP_ERROR;
        }
    }
    else
    {
        CElementList& carried = w.GetWorkList();
        if (carried.empty())
            return Leave(w, nDone); // nothing left to deliver: the command is over
        CGLElement* pLoad = carried.front();
        carried.erase(carried.begin());
        Detach(pLoad);
        if (!(pLoad->GetLength() < pTarget->GetFreeRoom(&w, pLoad) && pTarget->AddBox(pLoad)))
        {
            pLoad->SetParentDevice(&w);
            carried.insert(carried.begin(), pLoad);
            return W::STEP_END_TICK;
        }
    }
    w.RestackWorkList(); // the loads still carried stand again from the floor up
    w.SetState(W::ILM_STATE_LEAVE);
    return W::STEP_CONTINUE;
}

int ArriveDeliverToLifter(W& w, float& /*fTime*/, int& nDone)
{
    auto* pLifter = dynamic_cast<CGLLifter*>(w.GetTargetDevice());
    int nFloor = 0;
    if (pLifter == nullptr || !LifterFloorOf(w.GetStatusText(W::TEXT_FLOOR), nFloor))
        return W::STEP_ERROR;
    CGLElement* pHeld = w.GetHeldLoad();
    if (pHeld != nullptr && w.GetFromChildLevel() == 0)
    {
        w.GiveLoad(nullptr, 0);
        Detach(pHeld);
        if (pLifter->PutLoadOnPlatform(pHeld, nFloor, 0) == 0)
        {
            w.GiveLoad(pHeld, 1);
            return W::STEP_INTERRUPTED;
        }
        w.TraceArrival();
        // The loads still carried stand again from the floor up: a height of 0 alone would put
        // the next load inside them.
        w.RestackWorkList();
        return Leave(w, nDone);
    }
    if (pHeld != nullptr)
    {
        if (pLifter->PutLoadOnPlatform(nullptr, nFloor, 1) == 0)
            return W::STEP_INTERRUPTED;
        CGLElement* pItem = TakeByBarCode(pHeld, std::string());
        if (pItem == nullptr)
            return Leave(w, nDone); // an empty cart: nothing to hand over
        if (pLifter->PutLoadOnPlatform(pItem, nFloor, 0) == 0)
        {
            w.ReturnLoadTo(pHeld, pItem); // back on the cart
            return W::STEP_INTERRUPTED;
        }
        return Leave(w, nDone);
    }
    CElementList& carried = w.GetWorkList();
    if (carried.empty())
        return W::STEP_ERROR;
    CGLElement* pLoad = carried.back();
    carried.pop_back();
    Detach(pLoad);
    if (pLifter->PutLoadOnPlatform(pLoad, nFloor, 0) == 0)
    {
        pLoad->SetParentDevice(&w);
        carried.push_back(pLoad);
        return W::STEP_INTERRUPTED;
    }
    w.RestackWorkList(); // the loads below the one delivered stay carried
    return Leave(w, nDone);
}

// The source and receiver of a child delivery: the worker side by the from-child level, the
// device side by the to-child level.
int DeliverChild(W& w, bool bAll, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    const int nFrom = w.GetFromChildLevel(), nTo = w.GetToChildLevel();
    CGLElement* pSource = nFrom == 0 ? &w : w.FindWork(nFrom, w.GetStatusText(53), 0, 0);
    CGLElement* pReceiver = nTo == 0 ? pDevice : pDevice->FindWork(nTo, w.GetStatusText(43), 0, 0);
    if (pReceiver == nullptr && dynamic_cast<CGLIOSection2*>(pDevice) != nullptr)
        return W::STEP_END_TICK;
    if (pSource == nullptr || pReceiver == nullptr)
        return W::STEP_ERROR;
    const std::string& strCode = w.GetStatusText(52);
    for (;;)
    {
        CGLElement* pLoad = nullptr;
        SCarriedPlace place;
        if (pSource == &w)
        {
            pLoad = w.FindWork(1, strCode, 0, 0);
            if (pLoad == nullptr || pLoad->GetBarCode() != strCode)
                break;
            if (!Fits(w, pReceiver, pLoad))
                return W::STEP_END_TICK;
            place = PlaceOnWorker(w, pLoad);
            RemoveFromWorker(w, pLoad);
        }
        else
        {
            pLoad = TakeByBarCode(pSource, strCode);
            if (pLoad == nullptr)
                break;
            if (pLoad->GetBarCode() != strCode || !Fits(w, pReceiver, pLoad))
            {
                w.ReturnLoadTo(pSource, pLoad);
                if (pLoad->GetBarCode() != strCode)
                    break;
                return W::STEP_END_TICK;
            }
        }
        Detach(pLoad);
        if (pReceiver->AddBox(pLoad) == 0)
        {
            // Refused: it goes back where it was. The single child waits for the receiver; the
            // children go while the receiver takes them, so a refusal ends the command.
            if (pSource == &w)
                PutBackOnWorker(w, pLoad, place);
            else
                w.ReturnLoadTo(pSource, pLoad);
            if (bAll)
                break;
            w.SetState(W::ILM_STATE_ARRIVED);
            return W::STEP_END_TICK;
        }
        if (!bAll)
            break;
    }
    w.RestackWorkList(); // the loads still carried stand again from the floor up
    return Leave(w, nDone);
}

// DELIVER_CHILD moves one child, DELIVER_CHILDREN every child of the barcode (own handlers, so
// the step never reads the keyword's text).
int ArriveDeliverChild(W& w, float& /*fTime*/, int& nDone)
{
    return DeliverChild(w, false, nDone);
}

int ArriveDeliverChildren(W& w, float& /*fTime*/, int& nDone)
{
    return DeliverChild(w, true, nDone);
}

// ---- Shipment, request and destination commands ----

int StartSetLogType(W& w, CMessage& line, int& nStarted)
{
    const std::string strType = w.GetArgString(line, "TYPE", 0);
    int nType = -1;
    if (strType == "PICKUP")
        nType = 1;
    else if (strType == "DELIVER")
        nType = 2;
    else if (strType == "DEFAULT")
        nType = 0;
    if (nType < 0)
        return W::LINE_FAILED;
    w.SetTimerKindSetting(nType);
    nStarted = 1;
    return W::LINE_DONE;
}

CGLElement* InstructionListManHandlingFindNamed(W& w, const std::string& strName)
{
    CElementDocServices* pDoc = w.GetDocument();
    return pDoc != nullptr && !strName.empty() ? pDoc->FindElementByName(strName) : nullptr;
}

int StartSetDestination(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pElement =
        InstructionListManHandlingFindNamed(w, w.GetArgString(line, "Device", 0));
    if (pElement == nullptr)
        return W::LINE_FAILED;
    pElement->SetDestination(w.GetArgString(line, "Destination", 0));
    nStarted = 1;
    return W::LINE_DONE;
}

int StartGetDestination(W& w, CMessage& line, int& nStarted)
{
    std::string strVar;
    if (!w.GetVariableArgName(line, "Destination", strVar))
        return W::LINE_FAILED;
    CGLElement* pElement =
        InstructionListManHandlingFindNamed(w, w.GetArgString(line, "Device", 0));
    if (pElement == nullptr)
        return W::LINE_FAILED;
    w.SetStringVariable(line, "Destination", pElement->GetDestination());
    nStarted = 1;
    return W::LINE_DONE;
}

int StartConvertCode(W& w, CMessage& line, int& nStarted)
{
    std::string strVar;
    if (!w.GetVariableArgName(line, "UpdateCode", strVar) ||
        !w.GetVariableArgName(line, "Status", strVar))
        return W::LINE_FAILED;
    auto* pConverter = dynamic_cast<CGLBarcodeInfoConverter*>(
        InstructionListManHandlingFindNamed(w, w.GetArgString(line, "Device", 0)));
    if (pConverter == nullptr)
        return W::LINE_FAILED;
    std::string strValue;
    const bool bFound = pConverter->LookupCode(w.GetArgString(line, "RefCode", 0), strValue);
    w.SetStringVariable(line, "UpdateCode", strValue);
    w.SetBoolVariable(line, "Status", bFound);
    nStarted = 1;
    return W::LINE_DONE;
}

// The area's temporary placement station, else its conveyor, else "".
int StartDeviceByArea(W& w, CMessage& line, int& nStarted)
{
    std::string strVar;
    if (!w.GetVariableArgName(line, "Device", strVar))
        return W::LINE_FAILED;
    const std::string strArea = w.GetArgString(line, "Area", 0);
    auto* pDoc = DocumentOf(&w);
    CGLElement* pFound = nullptr;
    if (pDoc != nullptr)
    {
        pFound = pDoc->FindElementOfClassByWorkArea(strArea, RUNTIME_CLASS(CGLKarioki));
        if (pFound == nullptr)
            pFound = pDoc->FindElementOfClassByWorkArea(strArea, RUNTIME_CLASS(CGLConveyer));
    }
    w.SetStringVariable(line, "Device", pFound != nullptr ? pFound->GetName() : std::string());
    nStarted = 1;
    return W::LINE_DONE;
}

// The host exchange is not connected: the results and look-ups complete without effect.
// SET_INFO_INTO_PALLET: the pallet of loose goods handled takes a copy of the string list held
// by the variable the argument names as written; any other variable leaves it as it is.
int StartSetInfoIntoPallet(W& w, CMessage& line, int& nStarted)
{
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(w.GetCurrentWork());
    if (pPallet == nullptr)
        return W::LINE_FAILED;
    const auto* pList = dynamic_cast<const CStringList*>(
        w.GetVariables().GetList(line.GetStringParam("StorePalletInfo")));
    if (pList != nullptr)
        pPallet->SetTextList(pList->m_aTexts);
    nStarted = 1;
    return W::LINE_DONE;
}

int StartNoEffect(W& /*w*/, CMessage& /*line*/, int& nStarted)
{
    nStarted = 1;
    return W::LINE_DONE;
}

// The requests to a warehouse host: nothing to send, the line is taken as started and the next
// one follows in the same sub-step.
int StartHostRequest(W& /*w*/, CMessage& /*line*/, int& nStarted)
{
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartProductsFromPallet(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    if (dynamic_cast<CGLPalletOfBara*>(pDevice) == nullptr)
        return W::LINE_FAILED;
    w.SetStatusText(57, w.GetArgString(line, "ProductsCode", 0));
    w.SetRequestCount(w.GetArgInt(line, "NumberOfPicking"));
    w.SetStatusText(51, w.GetArgString(line, "HomeNumber", 0));
    if (HasTimeLogSuffix(line.GetCommand()))
        ArmTimeLog(w, line, 1, 37, {pDevice->GetName(), w.GetStatusText(52), w.GetStatusText(53)});
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    return Started(nStarted);
}

int ArriveProductsFromPallet(W& w, float& /*fTime*/, int& nDone)
{
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(w.GetTargetDevice());
    if (pPallet == nullptr)
        return W::STEP_ERROR;
    int nTaken = 0;
    CGLElement* pLoad =
        pPallet->TakeCartonOfProduct(w.GetStatusText(57), "", w.GetRequestCount(), nTaken);
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    std::string strOwnCode = pLoad->GetBarCode();
    pLoad->SetBarCode(w.GetStatusText(51));
    if (w.AddBox(pLoad) == 0)
    {
        // The worker cannot take the pieces (its carrier is full): they go back onto the
        // pallet, not lost, and the line stops with the command error.
        pLoad->SetBarCode(std::move(strOwnCode));
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
            pPallet->AddCartonToStore(pCarton);
        else
            w.ReturnLoadTo(pPallet, pLoad);
        return W::STEP_ERROR;
    }
    return Leave(w, nDone);
}

int ArriveProductsFromDevice(W& w, float& /*fTime*/, int& nDone)
{
    auto* pStation = dynamic_cast<CGLKarioki*>(w.GetTargetDevice());
    if (pStation == nullptr)
        return W::STEP_ERROR;
    int nTaken = 0;
    CGLElement* pLoad =
        pStation->TakeCartonPieces(w.GetStatusText(57), "", w.GetRequestCount(), 0, &nTaken);
    if (pLoad == nullptr)
        return W::STEP_ERROR;
    if (w.AddBox(pLoad) == 0)
    {
        // Pieces the worker cannot take go back to the station (else the worker keeps them).
        w.ReturnLoadTo(pStation, pLoad);
        return W::STEP_ERROR;
    }
    return Leave(w, nDone);
}

// CHECK_PRODUCT_BY_BARCODE has nothing to check without a host: it is over at arrival.
int ArriveNoEffect(W& w, float& /*fTime*/, int& nDone)
{
    return Leave(w, nDone);
}
} // namespace

void AddHandlingStartRows(CWorkerStartTable& t)
{
    for (const char* psz :
         {"PICKUP", "PICKUP_WITH_TIME_LOG", "LOAD", "LOAD_WITH_TIME_LOG", "PICKUP_LABELING",
          "PICKUP_LABELING_WITH_TIME_LOG", "LOAD_LABELING", "LOAD_LABELING_WITH_TIME_LOG"})
        t[psz] = &StartPickup;
    for (const char* psz :
         {"PICKUP_BY_BARCODE", "PICKUP_BY_BARCODE_WITH_TIME_LOG", "LOAD_BY_BARCODE",
          "LOAD_BY_BARCODE_WITH_TIME_LOG", "PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE",
          "PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE_WITH_TIME_LOG",
          "PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2",
          "PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2_WITH_TIME_LOG"})
        t[psz] = &StartPickupByBarcode;
    for (const char* psz :
         {"PICKUP_CONTENTS_BY_BARCODE", "PICKUP_CONTENTS_BY_BARCODE_WITH_TIME_LOG",
          "PICKUP_CONTENTS_BY_BARCODE2", "PICKUP_CONTENTS_BY_BARCODE2_WITH_TIME_LOG",
          "LOAD_CONTENTS_BY_BARCODE", "LOAD_CONTENTS_BY_BARCODE_WITH_TIME_LOG",
          "PICKUP_BARA_BY_BARCODE", "PICKUP_BARA_BY_BARCODE_WITH_TIME_LOG"})
        t[psz] = &StartPickupContents;
    t["PICKUP_CONTENTS_BY_SYOUHIN_CODE"] = &StartPickupContentsByProduct;
    t["PICKUP_CONTENTS_BY_SYOUHIN_CODE_WITH_TIME_LOG"] = &StartPickupContentsByProduct;
    for (const char* psz : {"PICKUP_BY_SYOUHIN_CODE", "PICKUP_BY_SYOUHIN_CODE_WITH_TIME_LOG",
                            "PICKUP_BY_SYOUHIN_CODE2", "PICKUP_BY_SYOUHIN_CODE2_WITH_TIME_LOG"})
        t[psz] = &StartPickupByProduct;
    for (const char* psz :
         {"PICKUP_FROM_LIFTER", "PICKUP_FROM_LIFTER_WITH_TIME_LOG", "PICKUP_FROM_PALLET_ON_LIFTER",
          "PICKUP_FROM_PALLET_ON_LIFTER_WITH_TIME_LOG"})
        t[psz] = &StartPickupFromLifter;
    t["PICKUP_FROM_PALLET"] = &StartPickupFromPallet;

    for (const char* psz : {"DELIVER",
                            "DELIVER_WITH_TIME_LOG",
                            "UNLOAD",
                            "UNLOAD_WITH_TIME_LOG",
                            "UNLOAD_BY_BARCODE",
                            "UNLOAD_BY_BARCODE_WITH_TIME_LOG",
                            "DELIVER_CONTENTS_BY_CONTENTS_BARCODE",
                            "DELIVER_CONTENTS_BY_CONTENTS_BARCODE_WITH_TIME_LOG",
                            "DELIVER_BY_BARCODE",
                            "DELIVER_BY_BARCODE_WITH_TIME_LOG",
                            "DELIVER_SELECTION",
                            "DELIVER_SELECTION_WITH_TIME_LOG",
                            "DELIVER_SELECTION2",
                            "DELIVER_SELECTION2_WITH_TIME_LOG",
                            "DELIVER_BARA",
                            "DELIVER_BARA_WITH_TIME_LOG",
                            "DELIVER_CONTENTS_ALL_OF_CHILD",
                            "DELIVER_CONTENTS_ALL_OF_CHILD_WITH_TIME_LOG",
                            "DELIVER_INTO_CASE_ON_DEVICE",
                            "DELIVER_CHECK_LAST_ONE",
                            "DELIVER_CHECK_LAST_ONE_WITH_TIME_LOG"})
        t[psz] = &StartDeliver;
    t["UNLOAD_SP_WITH_TIME_LOG"] = &StartUnloadToStation;
    t["DELIVER_CONTENTS_BY_BARCODE"] = &StartDeliverContentsByBarcode;
    t["DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG"] = &StartDeliverContentsByBarcode;
    t["DELIVER_TO_LIFTER"] = &StartDeliverToLifter;
    t["DELIVER_TO_LIFTER_WITH_TIME_LOG"] = &StartDeliverToLifter;
    for (const char* psz : {"DELIVER_CHILD", "DELIVER_CHILD_WITH_TIME_LOG", "DELIVER_CHILDREN",
                            "DELIVER_CHILDREN_WITH_TIME_LOG"})
        t[psz] = &StartDeliverChild;

    t["SET_LOG_TYPE"] = &StartSetLogType;
    t["SET_DESTINATION"] = &StartSetDestination;
    t["GET_DESTINATION"] = &StartGetDestination;
    t["GET_CODE_BY_CODE_CONVERTOR"] = &StartConvertCode;
    t["GET_DEVICE_BY_AREA"] = &StartDeviceByArea;
    t["GET_NEXT_BUNKI_AREA"] = &StartDeviceByArea;
    t["SET_INFO_INTO_PALLET"] = &StartSetInfoIntoPallet;
    t["PICKUP_THE_PRODUCTS_FROM_PALLET"] = &StartProductsFromPallet;
    // The time-logged pick has its own first phase too: the shared one writes its time log.
    t["PICKUP_THE_PRODUCTS_FROM_PALLET_WITH_TIME_LOG"] = &StartProductsFromPallet;
    for (const char* psz : {"RESULT_STORE", "RESULT_PICKING", "RESULT_SHIPMENT",
                            "GET_SHIPPING_LABEL_INFO", "GET_NIAWASE_LIST_NO", "GET_SHIPMENT_INFO"})
        t[psz] = &StartNoEffect;
    for (const char* psz : {"REQUEST_STORE", "REQUEST_PICKING", "REQUEST_SHPLABEL",
                            "REQUEST_SHIPMENT", "CHECK_PRODUCT_BY_BARCODE"})
        t[psz] = &StartHostRequest;
    AddCarrierStartRows(t);
}

void AddHandlingArrivalRows(CWorkerArrivalTable& t)
{
    for (const char* psz : {"PICKUP", "PICKUP_WITH_TIME_LOG", "LOAD", "LOAD_WITH_TIME_LOG"})
        t[psz] = &ArrivePickup;
    t["PICKUP_LABELING"] = &ArrivePickupLabeling;
    t["PICKUP_LABELING_WITH_TIME_LOG"] = &ArrivePickupLabeling;
    t["LOAD_LABELING"] = &ArriveLoadLabeling;
    t["LOAD_LABELING_WITH_TIME_LOG"] = &ArriveLoadLabeling;
    t["PICKUP_BY_BARCODE"] = &ArrivePickupByBarcode;
    t["PICKUP_BY_BARCODE_WITH_TIME_LOG"] = &ArrivePickupByBarcode;
    t["LOAD_BY_BARCODE"] = &ArriveLoadByBarcode;
    t["LOAD_BY_BARCODE_WITH_TIME_LOG"] = &ArriveLoadByBarcode;
    t["PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE"] = &ArrivePickupAllToChild;
    t["PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE_WITH_TIME_LOG"] = &ArrivePickupAllToChild;
    t["PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2"] = &ArrivePickupAllToChild2;
    t["PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2_WITH_TIME_LOG"] = &ArrivePickupAllToChild2;
    for (const char* psz :
         {"PICKUP_CONTENTS_BY_BARCODE", "PICKUP_CONTENTS_BY_BARCODE_WITH_TIME_LOG",
          "PICKUP_CONTENTS_BY_BARCODE2", "PICKUP_CONTENTS_BY_BARCODE2_WITH_TIME_LOG"})
        t[psz] = &ArrivePickupContents;
    t["LOAD_CONTENTS_BY_BARCODE"] = &ArriveLoadContents;
    t["LOAD_CONTENTS_BY_BARCODE_WITH_TIME_LOG"] = &ArriveLoadContents;
    t["PICKUP_BARA_BY_BARCODE"] = &ArrivePickupBara;
    t["PICKUP_BARA_BY_BARCODE_WITH_TIME_LOG"] = &ArrivePickupBara;
    t["PICKUP_CONTENTS_BY_SYOUHIN_CODE"] = &ArrivePickupContentsByProduct;
    t["PICKUP_CONTENTS_BY_SYOUHIN_CODE_WITH_TIME_LOG"] = &ArrivePickupContentsByProduct;
    t["PICKUP_FROM_LIFTER"] = &ArrivePickupFromLifter;
    t["PICKUP_FROM_LIFTER_WITH_TIME_LOG"] = &ArrivePickupFromLifter;
    t["PICKUP_FROM_PALLET_ON_LIFTER"] = &ArrivePickupFromPalletOnLifter;
    t["PICKUP_FROM_PALLET_ON_LIFTER_WITH_TIME_LOG"] = &ArrivePickupFromPalletOnLifter;

    // DELIVER_TRACK's entry is kept for the table's sake: the general table refuses the keyword
    // before a worker could start it.
    for (const char* psz : {"DELIVER", "DELIVER_WITH_TIME_LOG", "UNLOAD", "DELIVER_TRACK"})
        t[psz] = &ArriveDeliver;
    // The timed unloads have their own arrival (registered after DELIVER's, so it wins).
    t["UNLOAD_WITH_TIME_LOG"] = &ArriveUnloadTimed;
    t["UNLOAD_SP_WITH_TIME_LOG"] = &ArriveUnloadTimed;
    t["UNLOAD_BY_BARCODE"] = &ArriveUnloadByBarcode;
    t["UNLOAD_BY_BARCODE_WITH_TIME_LOG"] = &ArriveUnloadByBarcode;
    t["DELIVER_CONTENTS_BY_CONTENTS_BARCODE"] = &ArriveDeliverContentsByContentsBarcode;
    t["DELIVER_CONTENTS_BY_CONTENTS_BARCODE_WITH_TIME_LOG"] =
        &ArriveDeliverContentsByContentsBarcode;
    t["DELIVER_BY_BARCODE"] = &ArriveDeliverByBarcode;
    t["DELIVER_BY_BARCODE_WITH_TIME_LOG"] = &ArriveDeliverByBarcode;
    t["DELIVER_SELECTION"] = &ArriveDeliverSelection;
    t["DELIVER_SELECTION_WITH_TIME_LOG"] = &ArriveDeliverSelection;
    t["DELIVER_SELECTION2"] = &ArriveDeliverSelection2;
    t["DELIVER_SELECTION2_WITH_TIME_LOG"] = &ArriveDeliverSelection2;
    t["DELIVER_CHECK_LAST_ONE"] = &ArriveDeliverIntoStationCase;
    t["DELIVER_CHECK_LAST_ONE_WITH_TIME_LOG"] = &ArriveDeliverIntoStationCase;
    t["DELIVER_BARA"] = &ArriveDeliverBara;
    t["DELIVER_BARA_WITH_TIME_LOG"] = &ArriveDeliverBara;
    t["DELIVER_CONTENTS_ALL_OF_CHILD"] = &ArriveDeliverAllOfChild;
    t["DELIVER_CONTENTS_ALL_OF_CHILD_WITH_TIME_LOG"] = &ArriveDeliverAllOfChild;
    t["DELIVER_CONTENTS_BY_BARCODE"] = &ArriveDeliverContentsByBarcode;
    t["DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG"] = &ArriveDeliverContentsByBarcode;
    t["DELIVER_TO_LIFTER"] = &ArriveDeliverToLifter;
    t["DELIVER_TO_LIFTER_WITH_TIME_LOG"] = &ArriveDeliverToLifter;
    t["DELIVER_CHILD"] = &ArriveDeliverChild;
    t["DELIVER_CHILD_WITH_TIME_LOG"] = &ArriveDeliverChild;
    t["DELIVER_CHILDREN"] = &ArriveDeliverChildren;
    t["DELIVER_CHILDREN_WITH_TIME_LOG"] = &ArriveDeliverChildren;

    t["PICKUP_THE_PRODUCTS_FROM_PALLET"] = &ArriveProductsFromPallet;
    t["PICKUP_THE_PRODUCTS_FROM_PALLET_WITH_TIME_LOG"] = &ArriveProductsFromPallet;
    t["PICKUP_THE_PRODUCTS_FROM_DEVICE"] = &ArriveProductsFromDevice;
    t["PICKUP_THE_PRODUCTS_FROM_DEVICE_WITH_TIME_LOG"] = &ArriveProductsFromDevice;
    t["CHECK_PRODUCT_BY_BARCODE"] = &ArriveNoEffect;
    AddCarrierArrivalRows(t);
}
