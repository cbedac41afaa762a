// Camera commands of the instruction language.
#include "devices/cameras/GLCamera.h"
#include "devices/cameras/GLCameraGate.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// The element of "Device", the worker itself when the argument is empty.
CGLElement* DeviceOrWorker(CInstructionCommandTable& table, const CMessage& line)
{
    if (table.GetWorker().GetArgString(line, "Device", 0).empty())
        return &table.GetWorker();
    return table.GetDeviceArgument(line);
}

// The camera the element carries at that place (1 to its capacity); 0 asks for the first it
// carries, a negative number for none.
CGLCamera* LocalCamera(CGLElement& carrier, int nPlace)
{
    if (nPlace < 0)
        return nullptr;
    if (nPlace > 0)
        return nPlace <= carrier.GetSlotCapacity()
                   ? dynamic_cast<CGLCamera*>(carrier.GetSlotObject(nPlace))
                   : nullptr;
    for (int i = 1; i <= carrier.GetSlotCapacity(); ++i)
        if (auto* pCamera = dynamic_cast<CGLCamera*>(carrier.GetSlotObject(i)))
            return pCamera;
    return nullptr;
}

void HasCamera(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = DeviceOrWorker(table, line);
    if (pElement == nullptr)
        FailCommand();
    worker.SetConditionResult(LocalCamera(*pElement, worker.GetArgInt(line, "LocalCameraNo")) !=
                              nullptr);
    worker.SetIntVariable(line, "Status", worker.GetConditionResult() ? 1 : 0);
}

// Points the element's camera at the target, at the offset given in whole metres of the
// target's own frame.
void SetCameraTarget(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = DeviceOrWorker(table, line);
    CGLElement* pTarget = FindElementNamed(worker, worker.GetArgString(line, "TargetName", 0));
    if (pElement == nullptr || pTarget == nullptr)
        FailCommand();
    CGLCamera* pCamera = LocalCamera(*pElement, worker.GetArgInt(line, "LocalCameraNo"));
    worker.SetConditionResult(pCamera != nullptr);
    if (pCamera != nullptr)
    {
        pCamera->SetTarget(pTarget);
        pTarget->SetFlag20(); // marked as a camera's target
        pCamera->KeepTargetFrame();
        pCamera->SetTargetOffset(static_cast<float>(worker.GetArgInt(line, "LocalX")),
                                 static_cast<float>(worker.GetArgInt(line, "LocalZ")),
                                 static_cast<float>(worker.GetArgInt(line, "LocalY")));
    }
    worker.SetIntVariable(line, "Status", worker.GetConditionResult() ? 1 : 0);
}

// PASS_BY_CAMERA_GATE: the gate named "CameraGateDevice" reacts to the element of "Device" (the
// worker itself when empty) as to a passing load; its answer is the condition and "Status".
void PassByCameraGate(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = DeviceOrWorker(table, line);
    auto* pGate = dynamic_cast<CGLCameraGate*>(
        FindElementNamed(worker, worker.GetArgString(line, "CameraGateDevice", 0)));
    if (pElement == nullptr || pGate == nullptr)
        FailCommand();
    worker.SetConditionResult(pGate->OnLoadPassing(pElement) != 0);
    // The flag as it stands after a pending NOT_IF, like the other camera commands.
    worker.SetIntVariable(line, "Status", worker.GetConditionResult() ? 1 : 0);
}
} // namespace

void RegisterCameraCommands(CCommandHandlerMap& map)
{
    map.emplace("PASS_BY_CAMERA_GATE", &PassByCameraGate);
    map.emplace("HAS_CAMERA", &HasCamera);
    map.emplace("SET_CAMERA_TARGET", &SetCameraTarget);
}
