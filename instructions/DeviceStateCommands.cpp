// Commands that switch and lock devices while a worker runs its job: power and run reset, the
// lamps and covers of stock cells, stoppers, a conveyor line's running direction, links, counts
// of the load in hand and the locks of devices, carrousel racks and lifters.
#include "control/GLIOSection2.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/cranes/GLLifter.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/FlowLinks.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <array>
#include <string>

#include "platform/Safeguards.h"

namespace
{
// Reads a text argument. The handlers below treat an empty result as "not given", which is how
// optional device names and colours are recognised.
std::string DeviceStateCommandsArg(CGLInstructionListMan& worker, const CMessage& line,
                                   const char* pszName)
{
    return worker.GetArgString(line, pszName, 0);
}

// POWER_ON, POWER_OFF: the element named, or the worker itself when no name is given.
void SetPower(CInstructionCommandTable& table, CMessage& line, bool bOn)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = DeviceStateCommandsArg(worker, line, "Device");
    // A name that is given must be found: a misspelt one fails the command and does not fall back
    // to the worker.
    CGLElement& element = strName.empty() ? worker : NamedElementOrFail(worker, strName);
    element.SetPower(bOn ? 1 : 0);
}

void ResetDevice(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The device name is not optional here: an empty one goes to the lookup like any other and
    // does not mean the worker, as it does for the power commands.
    NamedElementOrFail(worker, DeviceStateCommandsArg(worker, line, "Device")).ResetForRun();
}

// The lamp colour of a line: the three values as written when all are given, else the worker's
// light colour.
std::array<float, 3> ReadLightColor(CGLInstructionListMan& worker, const CMessage& line)
{
    // All or nothing: with ColorR and ColorG given but ColorB missing, the two given values are
    // dropped and the worker's colour is used whole. The values are neither scaled nor limited.
    if (!DeviceStateCommandsArg(worker, line, "ColorR").empty() &&
        !DeviceStateCommandsArg(worker, line, "ColorG").empty() &&
        !DeviceStateCommandsArg(worker, line, "ColorB").empty())
        return {static_cast<float>(line.GetFloatParam("ColorR")),
                static_cast<float>(line.GetFloatParam("ColorG")),
                static_cast<float>(line.GetFloatParam("ColorB"))};
    return {worker.GetColour4R(), worker.GetColour4G(), worker.GetColour4B()};
}

// What a cell command does to its cell. It lets the commands for one cell and those for a whole
// order list share ApplyToCell().
enum class ECellAction
{
    LIGHT_ON,
    LIGHT_OFF,
    COVER_OPEN,
    COVER_CLOSE,
};

// The single place where an action becomes a call on the stock. The caller must have resolved
// bank, bay and level for this very stock; the colour is used by LIGHT_ON alone.
void ApplyToCell(CGLStock& stock, int nBank, int nBay, int nLevel, ECellAction eAction,
                 const std::array<float, 3>& colour)
{
    switch (eAction)
    {
    case ECellAction::LIGHT_ON:
        stock.SetCellColorAt(nBank, nBay, nLevel, colour[0], colour[1], colour[2]);
        break;
    case ECellAction::LIGHT_OFF:
        stock.ResetCellColorAt(nBank, nBay, nLevel);
        break;
    case ECellAction::COVER_OPEN:
        stock.SetCellCoverState1(nBank, nBay, nLevel);
        break;
    case ECellAction::COVER_CLOSE:
        stock.SetCellCoverState2(nBank, nBay, nLevel);
        break;
    }
}

void OneCell(CInstructionCommandTable& table, CMessage& line, ECellAction eAction)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The stock is used below without a test, so ResolveStockCell() has to deliver one or end the
    // command itself.
    const SStockCell cell = ResolveStockCell(table, line);
    // The colour arguments are looked at for LIGHT_ON only; the other actions pass zeros that
    // ApplyToCell() ignores.
    const std::array<float, 3> colour =
        eAction == ECellAction::LIGHT_ON ? ReadLightColor(worker, line) : std::array<float, 3>{};
    ApplyToCell(*cell.pStock, cell.nBank, cell.nBay, cell.nLevel, eAction, colour);
}

// Every order line of the list: its "from" device and location, or with Which "to" (lamps on
// and covers open only) its "to" device and second location.
void EveryOrderLine(CInstructionCommandTable& table, CMessage& line, ECellAction eAction)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Read once before the loop, so all cells of the list light up in the same colour.
    const std::array<float, 3> colour =
        eAction == ECellAction::LIGHT_ON ? ReadLightColor(worker, line) : std::array<float, 3>{};
    // XMLList names a variable of the worker that holds the list. A missing variable or one of
    // another class ends up as null and fails; an empty list is fine and does nothing.
    auto* pList =
        dynamic_cast<CObList*>(worker.GetVariables().GetList(line.GetStringParam("XMLList")));
    if (pList == nullptr)
        FailCommand();
    // Lamps off and covers closed keep this "from" whatever Which says, because the argument is
    // not read for them.
    std::string strWhich = "from";
    if (eAction == ECellAction::LIGHT_ON || eAction == ECellAction::COVER_OPEN)
        strWhich = qtext::ToLower(DeviceStateCommandsArg(worker, line, "Which"));
    for (CObject* pObject : *pList)
    {
        // Lines are carried out one after the other, so when one fails, the cells of the lines
        // before it have already been switched.
        auto* pLine = dynamic_cast<COrderData*>(pObject);
        if (pLine == nullptr)
            FailCommand();
        std::string strDevice, strLocation;
        // No Which means "from". A word other than "from" or "to" leaves both texts empty, and the
        // lookup below then runs with an empty device name.
        if (strWhich == "from" || strWhich.empty())
            strDevice = pLine->m_strFrom, strLocation = pLine->m_strLocation;
        else if (strWhich == "to")
            strDevice = pLine->m_strTo, strLocation = pLine->m_strLocation2;
        // The order names a pallet manager, not a stock. The manager is then asked which of its
        // storages has the cell, so one device name can stand for several stocks.
        auto* pManager = dynamic_cast<CGLStockPalletManager*>(FindElementNamed(worker, strDevice));
        if (pManager == nullptr)
            FailCommand();
        std::string strPrefix;
        int nBank = 0, nBay = 0, nLevel = 0;
        // Splits the location text into the prefix and the three cell numbers. The prefix is
        // needed only to find the storage; the cell itself is addressed by the numbers.
        ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
        auto* pStock =
            dynamic_cast<CGLStock*>(pManager->FindStorageWithCell(strPrefix, nBank, nBay, nLevel));
        if (pStock == nullptr)
            FailCommand();
        ApplyToCell(*pStock, nBank, nBay, nLevel, eAction, colour);
    }
}

void StopperUp(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = DeviceStateCommandsArg(worker, line, "Device");
    // With no name the worker itself is tried, and the cast decides whether it counts as a
    // stopper. An unknown name and a device of another class fail alike.
    CGLElement* pElement = strName.empty() ? &worker : FindElementNamed(worker, strName);
    auto* pStopper = dynamic_cast<CGLStopperDevice*>(pElement);
    if (pStopper == nullptr)
        FailCommand();
    pStopper->SetStopperUp(worker.GetArgBool(line, "Value") ? 1 : 0);
}

// True only for a chain with at least one element, all of them conveyors. The empty case must give
// false: it is how SetReverseSwitch notices that no path joins the two devices. Its later
// static_casts rest on this check too.
bool AllConveyors(const CElementList& chain)
{
    for (CGLElement* p : chain)
        if (dynamic_cast<CGLConveyer*>(p) == nullptr)
            return false;
    return !chain.empty();
}

// Turns the conveyor line from From to To round, or back. Only the in/out sections that fed the
// line or took from it are linked again, at the line's other ends.
void SetReverseSwitch(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pFrom = dynamic_cast<CGLConveyer*>(
        FindElementNamed(worker, DeviceStateCommandsArg(worker, line, "FromDevice")));
    if (pFrom == nullptr)
        FailCommand();
    const std::string strTo = DeviceStateCommandsArg(worker, line, "ToDevice");
    // Without ToDevice the line is the one conveyor FromDevice.
    auto* pTo = strTo.empty() ? pFrom : dynamic_cast<CGLConveyer*>(FindElementNamed(worker, strTo));
    if (pTo == nullptr)
        FailCommand();
    // Compared exactly, so "on" in small letters fails.
    const std::string strOnOff = DeviceStateCommandsArg(worker, line, "OnOff");
    if (strOnOff != "ON" && strOnOff != "OFF")
        FailCommand();
    const int bReverse = strOnOff == "ON" ? 1 : 0;
    // Nothing to do when the line already runs that way; only the From conveyor is asked, and it
    // speaks for the whole line. Without this return a second ON would turn the links round again.
    if ((pFrom->IsReverseOrder() != 0) == (bReverse != 0))
        return;
    CElementList chain;
    // The chain must follow the links as they are now. After ON for A to C the links run C, B, A,
    // so OFF with the same names finds no path from A to C; the second trace, from C to A, does.
    // Swapping the ends then keeps pFrom at chain.front() and pTo at chain.back(), as the code
    // below expects.
    TraceFlowPath(pFrom, pTo, chain);
    if (chain.empty())
    {
        TraceFlowPath(pTo, pFrom, chain);
        std::swap(pFrom, pTo);
    }
    // The last check that can fail the command here, made before any link is cut, so a refused
    // command leaves the line as it was.
    if (!AllConveyors(chain))
        FailCommand();

    // The neighbours at both ends are noted before the cuts, since afterwards the conveyors could
    // no longer name them. A conveyor can have up to four feeding devices, and unused places are
    // null.
    const std::array<CGLElement*, 4> previous = {
        pFrom->GetPreviousDevice(), pFrom->GetPreviousDevice2(), pFrom->GetPreviousDevice3(),
        pFrom->GetPreviousDevice4()};
    CGLElement* pNextOfTo = pTo->GetNextDevice();
    // Every old link, outer and inner, is cut before the first new one is made, so no pair of
    // conveyors is linked in both directions at once.
    for (CGLElement* p : previous)
        if (p != nullptr)
            DisconnectElements(p, pFrom);
    if (pNextOfTo != nullptr)
        DisconnectElements(pTo, pNextOfTo);
    for (std::size_t i = 1; i < chain.size(); ++i)
        DisconnectElements(chain[i - 1], chain[i]);

    // The first conveyor is switched on its own because the loop runs over links, one fewer than
    // conveyors. For a line of one conveyor the loop does nothing and this call does all the
    // switching.
    static_cast<CGLConveyer*>(chain.front())->SetReverseSwitch(bReverse);
    for (std::size_t i = 1; i < chain.size(); ++i)
    {
        // Each conveyor now feeds the one before it: chain A, B, C gets the links B to A and then
        // C to B.
        ConnectElementsSimple(chain[i], chain[i - 1], 0, 0);
        static_cast<CGLConveyer*>(chain[i])->SetReverseSwitch(bReverse);
    }
    // Former feeders now take from pFrom, which has become the outlet. With sections S1 and S2 at
    // the ends, S1-A-B-C-S2 becomes S2-C-B-A-S1. Neighbours of other classes stay unlinked; the
    // cast also drops the null places.
    for (CGLElement* p : previous)
        if (dynamic_cast<CGLIOSection2*>(p) != nullptr)
            ConnectElementsSimple(pFrom, p, 0, 0);
    // The section that took from the line now feeds it at pTo, hence the swapped order of the
    // arguments.
    if (dynamic_cast<CGLIOSection2*>(pNextOfTo) != nullptr)
        ConnectElementsSimple(pNextOfTo, pTo, 0, 0);
}

void ConnectDevice(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& from =
        NamedElementOrFail(worker, DeviceStateCommandsArg(worker, line, "FromDevice"));
    CGLElement& to = NamedElementOrFail(worker, DeviceStateCommandsArg(worker, line, "ToDevice"));
    // NEXT is the only kind of link accepted, written in capitals; the test comes before linking,
    // so another kind changes nothing.
    if (DeviceStateCommandsArg(worker, line, "ConnectType") != "NEXT")
        FailCommand();
    // The first element feeds the second, through the given output and input branches. The two
    // argument names end differently, in No and NO, and changing either changes what is read from
    // the line.
    ConnectElementsSimple(&from, &to, worker.GetArgInt(line, "FromOutputBranchNo"),
                          worker.GetArgInt(line, "ToInputBranchNO"));
}

void DisconnectDevice(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& first = NamedElementOrFail(worker, DeviceStateCommandsArg(worker, line, "Device1"));
    CGLElement& second =
        NamedElementOrFail(worker, DeviceStateCommandsArg(worker, line, "Device2"));
    DisconnectElements(&first, &second);
}

// SET_DEPALETIZE_COUNT, SET_MAX_COUNT on the load the worker handles; none: nothing happens.
void SetLoadCount(CInstructionCommandTable& table, CMessage& line, bool bMaxCount)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Checked before the load is looked for, so a negative count fails even when the worker has no
    // load. Zero is allowed.
    const int nCount = worker.GetArgInt(line, "Count");
    if (nCount < 0)
        FailCommand();
    auto* pLoad = dynamic_cast<CBASEWork*>(worker.GetCurrentWork());
    if (pLoad == nullptr)
        return;
    if (bMaxCount)
    {
        // The same two calls as SET_PROPERTY with "maxcount", so a load ends up in the same state
        // by either way.
        pLoad->SetCarrierRef(nCount);
        pLoad->MarkMaxCountSet();
    }
    else
        pLoad->SetDepalletizeCount(nCount);
}

// A worker's lock of a device or a carrousel rack is bit 0 of the element's flag word, a run
// state that the run reset clears; the Lock property, the edit lock saved with the model, stays.
constexpr unsigned int WORKER_LOCK_BIT = 0x1u;

// Takes the element's lock: the condition says it was locked already.
void TakeLock(CGLInstructionListMan& worker, CGLElement& element)
{
    // The old state is read before the bit is set: the first worker gets false and has the lock, a
    // second one gets true and must not go on as if it had. The bit records neither owner nor
    // count, so one unlock by any worker frees the element.
    const bool bLocked = element.HasBit(WORKER_LOCK_BIT);
    if (!bLocked)
        element.SetBit(WORKER_LOCK_BIT, true);
    worker.SetConditionResult(bLocked);
}

void LockDevice(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element =
        NamedElementOrFail(worker, DeviceStateCommandsArg(worker, line, "Device"));
    // One handler for both keywords: whatever is not LOCK_DEVICE unlocks. Unlocking leaves the
    // worker's condition as it was.
    if (strKeyword == "LOCK_DEVICE")
        TakeLock(worker, element);
    else
        element.SetBit(WORKER_LOCK_BIT, false);
}

void LockCarrousel(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const SStockCell cell = ResolveStockCellOnFloor(worker, line);
    // The lock belongs to the rack found by bank and bay. The level plays no part, so cells above
    // each other in one rack share a lock.
    CGLRack* pRack = cell.pStock->FindRackOfBank(cell.nBank, cell.nBay);
    // A cell without a rack is no failure; nothing is locked and the condition keeps its earlier
    // value.
    if (pRack == nullptr)
        return;
    if (strKeyword == "LOCK_CARROUSEL")
        TakeLock(worker, *pRack);
    else
        pRack->SetBit(WORKER_LOCK_BIT, false);
}

// Stores in the worker how wide its locks reach: 0 for a location, 1 for a rack, 2 for a street
// group. The words must match exactly; another one fails and the earlier mode stays.
void SetLockMode(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strMode = DeviceStateCommandsArg(worker, line, "LockMode");
    if (strMode == "LOCATION")
        worker.SetLockMode(0);
    else if (strMode == "RACK")
        worker.SetLockMode(1);
    else if (strMode == "STREET_GROUP")
        worker.SetLockMode(2);
    else
        FailCommand();
}

// A lifter is locked through its own Lock() and Unlock(), not through the flag bit that
// LOCK_DEVICE uses, and the outcome goes into the Status variable instead of the condition.
void LockLifter(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pLifter = dynamic_cast<CGLLifter*>(
        FindElementNamed(worker, DeviceStateCommandsArg(worker, line, "Device")));
    if (pLifter == nullptr)
        FailCommand();
    // Status becomes true when the call returned something other than 0, for locking and unlocking
    // alike.
    const int bChanged = strKeyword == "LOCK_LIFTER" ? pLifter->Lock() : pLifter->Unlock();
    worker.SetBoolVariable(line, "Status", bChanged != 0);
}
} // namespace

// Functions that need an action or a flag are wrapped in small lambdas, which fix that value for
// the keyword. The rest are entered directly because they already have the map's signature.
void RegisterDeviceStateCommands(CCommandHandlerMap& map)
{
    map.emplace("POWER_ON", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { SetPower(t, line, true); });
    map.emplace("POWER_OFF", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { SetPower(t, line, false); });
    map.emplace("RESET", &ResetDevice);
    map.emplace("LIGHT_ON", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { OneCell(t, line, ECellAction::LIGHT_ON); });
    map.emplace("LIGHT_OFF", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { OneCell(t, line, ECellAction::LIGHT_OFF); });
    map.emplace("COVER_OPEN", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { OneCell(t, line, ECellAction::COVER_OPEN); });
    map.emplace("COVER_CLOSE", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { OneCell(t, line, ECellAction::COVER_CLOSE); });
    map.emplace("LIGHT_ON_ALL", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { EveryOrderLine(t, line, ECellAction::LIGHT_ON); });
    map.emplace("LIGHT_OFF_ALL", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { EveryOrderLine(t, line, ECellAction::LIGHT_OFF); });
    map.emplace("COVER_OPEN_ALL",
                [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { EveryOrderLine(t, line, ECellAction::COVER_OPEN); });
    map.emplace("COVER_CLOSE_ALL",
                [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { EveryOrderLine(t, line, ECellAction::COVER_CLOSE); });
    map.emplace("STOPPER_UP", &StopperUp);
    map.emplace("SET_REVERSE_SWITCH", &SetReverseSwitch);
    map.emplace("CONNECT_DEVICE", &ConnectDevice);
    map.emplace("DISCONNECT_DEVICE", &DisconnectDevice);
    map.emplace("SET_DEPALETIZE_COUNT", [](CInstructionCommandTable& t, const std::string&,
                                           CMessage& line) { SetLoadCount(t, line, false); });
    map.emplace("SET_MAX_COUNT", [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { SetLoadCount(t, line, true); });
    // Lock and unlock share a handler that tells them apart by the keyword text. Renaming a LOCK_
    // keyword here without changing the comparison in its handler would turn that command into an
    // unlock.
    map.emplace("LOCK_DEVICE", &LockDevice);
    map.emplace("UNLOCK_DEVICE", &LockDevice);
    map.emplace("LOCK_CARROUSEL", &LockCarrousel);
    map.emplace("UNLOCK_CARROUSEL", &LockCarrousel);
    map.emplace("SET_LOCK_MODE", &SetLockMode);
    map.emplace("LOCK_LIFTER", &LockLifter);
    map.emplace("UNLOCK_LIFTER", &LockLifter);
}
