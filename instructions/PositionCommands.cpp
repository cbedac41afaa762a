// Commands that move and turn elements, read their positions and access points, and create a
// barrier block.
#include "customer/TobrelDummy.h"
#include "document/QoremuDoc.h"
#include "elements/SharedFunctions.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Object.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
CGLElement& DeviceOrFail(CInstructionCommandTable& table, const CMessage& line)
{
    CGLElement* pElement = table.GetDeviceArgument(line);
    if (pElement == nullptr)
        FailCommand();
    return *pElement;
}

// The element of that name, or the worker itself when none has it.
CGLElement& NamedOrWorker(CGLInstructionListMan& worker, const std::string& strName)
{
    CGLElement* pElement = FindElementNamed(worker, strName);
    return pElement != nullptr ? *pElement : worker;
}

// X and Y lie on the floor, Z is the height: the element keeps them as X, height, Y.
void WritePoint(CGLInstructionListMan& worker, const CMessage& line, float x, float fHeight,
                float y)
{
    worker.SetFloatVariable(line, "XPos", x);
    worker.SetFloatVariable(line, "YPos", y);
    worker.SetFloatVariable(line, "ZPos", fHeight);
}

void SetPosition(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = DeviceOrFail(table, line);
    element.SetPosition(worker.GetArgFloat(line, "XPos"), worker.GetArgFloat(line, "ZPos"),
                        worker.GetArgFloat(line, "YPos"));
}

// The world position, through the elements that carry it.
void GetPosition(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLElement& element = DeviceOrFail(table, line);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    element.GetPlacedPosition(&x, &h, &y);
    WritePoint(table.GetWorker(), line, x, h, y);
}

void SetAngle(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = DeviceOrFail(table, line);
    element.SetRotation(worker.GetArgFloat(line, "XAngle"), worker.GetArgFloat(line, "ZAngle"),
                        worker.GetArgFloat(line, "YAngle"));
}

void GetAngle(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = DeviceOrFail(table, line);
    worker.SetFloatVariable(line, "XAngle", element.GetRotationX());
    worker.SetFloatVariable(line, "YAngle", element.GetRotationY());
    worker.SetFloatVariable(line, "ZAngle", element.GetRotationZ());
}

// InOut 1 the input point, 2 the output point, else the reference point; a worker answers its
// own position for all three.
void GetDevicePosition(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = NamedOrWorker(worker, worker.GetArgString(line, "Device", 0));
    float x = 0.0f, h = 0.0f, y = 0.0f;
    const int nInOut = worker.GetArgInt(line, "InOut");
    if (dynamic_cast<CGLInstructionListMan*>(&element) != nullptr)
        element.GetPlacedPosition(&x, &h, &y);
    else if (nInOut == 1)
        element.GetBoxMin(&x, &h, &y);
    else if (nInOut == 2)
        element.GetBoxMax(&x, &h, &y);
    else
        element.GetLabelPosition(&x, &h, &y);
    WritePoint(worker, line, x, h, y);
}

// A grey block named "BARRIER_" and a number, standing where the job says.
void CreateBarrier(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto* pDoc = DocumentOf(&worker);
    if (pDoc == nullptr)
        FailCommand();
    const float fLength = worker.GetArgFloat(line, "Length");
    const float fWidth = worker.GetArgFloat(line, "Width");
    const float fHeight = worker.GetArgFloat(line, "Height");
    std::string strName;
    const int nNumber = pDoc->NewElementName("BARRIER_", strName);
    CGLElement* pBarrier = CreateElementByClassName(
        RUNTIME_CLASS(CTobrelDummy), worker.GetArgFloat(line, "XPos"),
        worker.GetArgFloat(line, "ZPos"), worker.GetArgFloat(line, "YPos"), strName, nNumber, pDoc);
    if (pBarrier == nullptr)
        FailCommand();
    pBarrier->SetColor1(0.4f, 0.4f, 0.4f);
    pBarrier->SetSize(fLength, fWidth, fHeight);
    pDoc->AddNewElement(pBarrier);
    worker.SetStringVariable(line, "Name", pBarrier->GetName());
}
} // namespace

void RegisterPositionCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_POSITION", &SetPosition);
    map.emplace("GET_POSITION", &GetPosition);
    map.emplace("SET_ANGLE", &SetAngle);
    map.emplace("GET_ANGLE", &GetAngle);
    map.emplace("GET_DEVICE_POSITION", &GetDevicePosition);
    map.emplace("CREATE_BARRIER", &CreateBarrier);
}
