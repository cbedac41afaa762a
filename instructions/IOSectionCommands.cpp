// The worker's command that turns an in/out section of a crane into an input or an output.
#include "control/GLIOSection2.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// "Device" names the section, "Mode" is "INPUT" or "OUTPUT"; a line without a device fails,
// any other mode or an element that is no section changes nothing. The section changes only
// with its power on and a crane serving it.
void SetIOSectionMode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = worker.GetArgString(line, "Device", 0);
    if (strName.empty())
        FailCommand();
    auto* pSection = dynamic_cast<CGLIOSection2*>(
        worker.m_pDocument != nullptr ? worker.m_pDocument->FindElementByName(strName) : nullptr);
    if (pSection == nullptr)
        return;
    const std::string strMode = worker.GetArgString(line, "Mode", 0);
    if (strMode == "OUTPUT" || strMode == "INPUT")
        pSection->SetDirectionIfCraneServed(strMode == "OUTPUT" ? 1 : 0);
}
} // namespace

void RegisterIOSectionCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_IOSECTION_MODE", &SetIOSectionMode);
}
