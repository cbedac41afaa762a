// The worker's commands to a hoist crane: where it picks a load up for a device and where it
// lowers it, its home position, the three commands it waits for, and the test of its state.
#include "devices/cranes/GLHoistCrane.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cctype>

#include "platform/Safeguards.h"

namespace
{
CGLElement* FindNamed(CGLInstructionListMan& worker, const CMessage& line, const char* pszArg)
{
    const std::string strName = worker.GetArgString(line, pszArg, 0);
    return worker.m_pDocument != nullptr && !strName.empty()
               ? worker.m_pDocument->FindElementByName(strName)
               : nullptr;
}

CGLHoistCrane& CraneOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    auto* pCrane = dynamic_cast<CGLHoistCrane*>(FindNamed(worker, line, "Device"));
    if (pCrane == nullptr)
        FailCommand();
    return *pCrane;
}

// "Device1" must name an element; "Device2" the device served, else the worker itself.
CGLElement& PositionTarget(CGLInstructionListMan& worker, const CMessage& line,
                           CGLElement*& pServed)
{
    CGLElement* pTarget = FindNamed(worker, line, "Device1");
    if (pTarget == nullptr)
        FailCommand();
    pServed = FindNamed(worker, line, "Device2");
    if (pServed == nullptr)
        pServed = &worker;
    return *pTarget;
}

// Only a hoist crane acts on these two; every other element ignores them.
void SetDeliverPosition(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pServed = nullptr;
    CGLElement& target = PositionTarget(worker, line, pServed);
    CGLElement* pLoad = FindNamed(worker, line, "Work");
    if (pLoad == nullptr)
        FailCommand();
    std::string strOption = worker.GetArgString(line, "Option", 0);
    std::transform(strOption.begin(), strOption.end(), strOption.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    target.MoveToPoint(pServed, pLoad, worker.GetArgFloat(line, "XPos"),
                       worker.GetArgFloat(line, "ZPos"), worker.GetArgFloat(line, "YPos"),
                       strOption == "offset" ? 1 : 0);
}

void SetPickupPosition(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pServed = nullptr;
    CGLElement& target = PositionTarget(worker, line, pServed);
    target.MoveToPoint2(pServed, worker.GetArgFloat(line, "XPos"), worker.GetArgFloat(line, "ZPos"),
                        worker.GetArgFloat(line, "YPos"));
}

void SetHomePosition(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CraneOrFail(worker, line)
        .SetHomePosition(worker.GetArgFloat(line, "XPos"), worker.GetArgFloat(line, "YPos"),
                         worker.GetArgFloat(line, "ZPos"));
}

// The crane owns the command from then on and acts on it in its step.
void QueueHoistCraneCommand(CInstructionCommandTable& table, const std::string& strKeyword,
                            CMessage& line)
{
    CGLHoistCrane& crane = CraneOrFail(table.GetWorker(), line);
    auto* pCommand = new CMessage;
    pCommand->SetCommand(strKeyword);
    crane.AddCommand(pCommand);
}

// The condition flag is FALSE when the crane is in the named state; an unknown name fails.
void IsHoistCraneStatus(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const CGLHoistCrane& crane = CraneOrFail(worker, line);
    worker.SetConditionResult(!crane.IsInState(worker.GetArgString(line, "StatusType", 0)));
}
} // namespace

void RegisterHoistCraneCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_DELIVER_POSITION", &SetDeliverPosition);
    map.emplace("SET_PICKUP_POSITION", &SetPickupPosition);
    map.emplace("SET_HOIST_CRANE_HOME_POS", &SetHomePosition);
    for (const char* psz :
         {"SEND_STARTING_COMMAND", "SEND_CONVEYANCE_COMMAND", "SEND_COMPLETION_COMMAND"})
        map.emplace(psz, &QueueHoistCraneCommand);
    map.emplace("IS_HOIST_CRANE_STATUS", &IsHoistCraneStatus);
}
