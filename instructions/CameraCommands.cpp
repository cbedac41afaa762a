// Camera commands of the instruction language.
#include "devices/cameras/GLCameraGate.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// PASS_BY_CAMERA_GATE: the gate named "CameraGateDevice" reacts to the element of "Device" (the
// worker itself when empty) as to a passing load; its answer is the condition and "Status".
void PassByCameraGate(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strDevice = line.GetStringParam("Device");
    CGLElement* pElement = &worker;
    if (!strDevice.empty())
        pElement = table.GetDeviceArgument(line);
    CGLElement* pNamed =
        worker.m_pDocument != nullptr
            ? worker.m_pDocument->FindElementByName(line.GetStringParam("CameraGateDevice"))
            : nullptr;
    auto* pGate = dynamic_cast<CGLCameraGate*>(pNamed);
    if (pElement == nullptr || pGate == nullptr)
        FailCommand();
    const bool bSwitched = pGate->OnLoadPassing(pElement) != 0;
    worker.SetConditionResult(bSwitched);
    worker.SetIntVariable(line, "Status", bSwitched ? 1 : 0);
}
} // namespace

void RegisterCameraCommands(CCommandHandlerMap& map)
{
    map.emplace("PASS_BY_CAMERA_GATE", &PassByCameraGate);
}
