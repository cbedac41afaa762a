// The worker's command that turns an in/out section of a crane into an input or an output.
#include "control/GLIOSection2.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// "Device" names the section, "Mode" is "INPUT" or "OUTPUT"; anything else fails the command.
// The section changes only with its power on and a crane serving it.
void SetIOSectionMode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = worker.GetArgString(line, "Device", 0);
    CGLElement* pElement = worker.m_pDocument != nullptr && !strName.empty()
                               ? worker.m_pDocument->FindElementByName(strName)
                               : nullptr;
    auto* pSection = dynamic_cast<CGLIOSection2*>(pElement);
    const std::string strMode = worker.GetArgString(line, "Mode", 0);
    if (pSection == nullptr || (strMode != "INPUT" && strMode != "OUTPUT"))
        FailCommand();
    pSection->SetDirectionIfCraneServed(strMode == "OUTPUT" ? 1 : 0);
}
} // namespace

void RegisterIOSectionCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_IOSECTION_MODE", &SetIOSectionMode);
}
