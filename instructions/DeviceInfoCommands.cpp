// Commands that read and write the attributes of elements by name: sorting texts, form,
// transparency, size, maximum count, colours and 3-D texts; crane and block queries, handing a
// held load's contents to a sorter controller, and deleting an element.
#include "control/sorter/GLQUVSorterController.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/GL3DText.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <cstdlib>
#include <string>

#include "platform/Safeguards.h"

namespace
{
// Finds an element by name and insists on its class. The result is read right after the test, so
// FailCommand() must not return to its caller; the other handlers here rest on the same rule.
template <class T> T& NamedOfClassOrFail(CGLInstructionListMan& worker, const std::string& strName)
{
    // The cast goes through a pointer, since a failed cast of a reference would throw
    // std::bad_cast instead of giving the null tested below.
    auto* p = dynamic_cast<T*>(&NamedElementOrFail(worker, strName));
    if (p == nullptr)
        FailCommand();
    return *p;
}

// Destination and bar code are read from whatever element is named. The other three texts exist
// only on a load; for another element they are written as empty strings, so the job still gets a
// value for each.
void GetDeviceInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = NamedElementOrFail(worker, worker.GetArgString(line, "Name", 0));
    auto* pLoad = dynamic_cast<CBASEWork*>(&element);
    worker.SetStringVariable(line, "Dest", element.GetDestination());
    worker.SetStringVariable(line, "BarCode", element.GetBarCode());
    worker.SetStringVariable(line, "AssortCode", pLoad ? pLoad->GetAssortCode() : std::string());
    // TraceCode is the load's attribute text: read here with GetAttributesText() and written by
    // SetDeviceInfo with SetAttributeText().
    worker.SetStringVariable(line, "TraceCode", pLoad ? pLoad->GetAttributesText() : std::string());
    worker.SetStringVariable(line, "Route", pLoad ? pLoad->GetRoute() : std::string());
}

// Writes each attribute whose argument is given; the load texts only on a load.
void SetDeviceInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = NamedElementOrFail(worker, worker.GetArgString(line, "Name", 0));
    auto* pLoad = dynamic_cast<CBASEWork*>(&element);
    // An empty argument counts as not given, here and below: the old text stays, and so this
    // command cannot be used to blank one.
    if (std::string str = worker.GetArgString(line, "Dest", 0); !str.empty())
        element.SetDestination(str);
    if (std::string str = worker.GetArgString(line, "BarCode", 0); !str.empty())
        element.SetBarCode(str);
    // Load texts given for an element that is no load are passed over without failing; destination
    // and bar code have been written by then.
    if (pLoad == nullptr)
        return;
    if (std::string str = worker.GetArgString(line, "AssortCode", 0); !str.empty())
        pLoad->SetAssortCode(str);
    if (std::string str = worker.GetArgString(line, "TraceCode", 0); !str.empty())
        pLoad->SetAttributeText(str);
    if (std::string str = worker.GetArgString(line, "Route", 0); !str.empty())
        pLoad->SetRoute(str);
}

// Reads one property, chosen by Type in any letter case, into Value. A Type that is not listed
// writes nothing and lets the command succeed, while SetProperty fails on it.
void GetProperty(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = NamedElementOrFail(worker, worker.GetArgString(line, "Device", 0));
    const std::string strType = qtext::ToLower(worker.GetArgString(line, "Type", 0));
    if (strType == "form")
        worker.SetIntVariable(line, "Value", element.GetForm());
    else if (strType == "alpha")
        worker.SetFloatVariable(line, "Value", element.GetAlphaValue());
    else if (strType == "lwh")
    {
        // Length, width, height: the same order in which SetProperty reads Value, Value2 and
        // Value3, so a size read here can be handed back unchanged.
        worker.SetFloatVariable(line, "Value", element.GetLength());
        worker.SetFloatVariable(line, "Value2", element.GetWidth());
        worker.SetFloatVariable(line, "Value3", element.GetHeight());
    }
    else if (strType == "height")
        worker.SetFloatVariable(line, "Value", element.GetHeight());
    else if (strType == "width")
        worker.SetFloatVariable(line, "Value", element.GetWidth());
    else if (strType == "length")
        worker.SetFloatVariable(line, "Value", element.GetLength());
    else if (strType == "maxcount")
        worker.SetIntVariable(line, "Value", element.GetCarrierRef());
}

// A size of 0 or more, else the command fails.
float SizeOrFail(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    const float f = worker.GetArgFloat(line, pszName);
    // Written as a negated test so that NaN fails too: NaN >= 0 is false, whereas a plain f < 0
    // would let it through.
    if (!(f >= 0.0f))
        FailCommand();
    return f;
}

// Each branch reads and checks its values before it touches the element, so a command that fails
// on a bad number leaves the element as it was. "maxcount" goes to the same carrier reference that
// GetProperty returns under that name.
void SetProperty(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = NamedElementOrFail(worker, worker.GetArgString(line, "Device", 0));
    const std::string strType = qtext::ToLower(worker.GetArgString(line, "Type", 0));
    if (strType == "form")
        element.SetForm(std::atoi(worker.GetArgString(line, "Value", 0).c_str()));
    else if (strType == "alpha")
    {
        const float fAlpha = worker.GetArgFloat(line, "Value");
        // Both ends are allowed, and NaN fails since it meets neither comparison.
        if (!(fAlpha >= 0.0f && fAlpha <= 1.0f))
            FailCommand();
        // Only a value below 1 switches translucency on: 0.4 calls SetTranslucency(1, 0.4), and
        // 1.0 calls SetTranslucency(0, 1.0).
        element.SetTranslucency(fAlpha < 1.0f ? 1 : 0, fAlpha);
    }
    else if (strType == "lwh")
    {
        // All three sizes are read before SetSize(), so a negative Value3 fails the command with
        // length and width still unchanged.
        const float fLength = SizeOrFail(worker, line, "Value");
        const float fWidth = SizeOrFail(worker, line, "Value2");
        const float fHeight = SizeOrFail(worker, line, "Value3");
        element.SetSize(fLength, fWidth, fHeight);
    }
    else if (strType == "height")
        element.SetHeight(SizeOrFail(worker, line, "Value"));
    else if (strType == "width")
        element.SetWidth(SizeOrFail(worker, line, "Value"));
    else if (strType == "length")
        element.SetLength(SizeOrFail(worker, line, "Value"));
    else if (strType == "maxcount")
    {
        const int nCount = worker.GetArgInt(line, "Value");
        if (nCount < 0)
            FailCommand();
        // A load needs the mark as well as the number; SET_MAX_COUNT makes the same pair of calls.
        // For other elements only the number is stored.
        element.SetCarrierRef(nCount);
        if (auto* pLoad = dynamic_cast<CBASEWork*>(&element))
            pLoad->MarkMaxCountSet();
    }
    else
        FailCommand();
}

// Colour index 0 and 1 the first colour, 2 the second, 3 the third.
int ColourIndexOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    const int nIndex = worker.GetArgInt(line, "index");
    if (nIndex < 0 || nIndex > 3)
        FailCommand();
    // Folding 0 into 1 leaves callers just 1, 2 and 3 to tell apart, which is why the last branch
    // in GetColor and SetColor can stand for the third colour without a further test.
    return nIndex <= 1 ? 1 : nIndex;
}

void GetColor(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // A device that is not found comes back as null here and has to be tested, unlike with
    // NamedElementOrFail(), whose result is used at once.
    CGLElement* pElement = table.GetDeviceArgument(line);
    if (pElement == nullptr)
        FailCommand();
    float r = 0.0f, g = 0.0f, b = 0.0f;
    switch (ColourIndexOrFail(worker, line))
    {
    case 1:
        r = pElement->GetColor1R(), g = pElement->GetColor1G(), b = pElement->GetColor1B();
        break;
    case 2:
        r = pElement->GetColor2R(), g = pElement->GetColor2G(), b = pElement->GetColor2B();
        break;
    default:
        r = pElement->GetColor3R(), g = pElement->GetColor3G(), b = pElement->GetColor3B();
        break;
    }
    // Components are scaled from 0..1 to 0..255 and the cast drops the fraction: 0.5 becomes 127.5
    // and is written as 127.
    worker.SetIntVariable(line, "Red", static_cast<int>(r * 255.0f));
    worker.SetIntVariable(line, "Green", static_cast<int>(g * 255.0f));
    worker.SetIntVariable(line, "Blue", static_cast<int>(b * 255.0f));
}

void SetColor(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pElement = table.GetDeviceArgument(line);
    if (pElement == nullptr)
        FailCommand();
    // The index is checked before a component is read, so a wrong index fails with the colours
    // untouched.
    const int nIndex = ColourIndexOrFail(worker, line);
    // The remainder keeps the value's sign: -1 stays -1/255.
    const auto component = [&](const char* pszName)
    { return static_cast<float>(worker.GetArgInt(line, pszName) % 256) / 255.0f; };
    // Values wrap at 256 instead of being limited: 255 gives 1.0, 256 gives 0, and 300 gives 44 /
    // 255, about 0.17.
    const float r = component("Red"), g = component("Green"), b = component("Blue");
    if (nIndex == 1)
        pElement->SetColor1(r, g, b);
    else if (nIndex == 2)
        pElement->SetColor2(r, g, b);
    else
        pElement->SetColor3(r, g, b);
}

void Get3DText(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto& text = NamedOfClassOrFail<CGL3DText>(worker, worker.GetArgString(line, "Device", 0));
    worker.SetStringVariable(line, "Text", text.GetText());
}

void Set3DText(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    auto& text = NamedOfClassOrFail<CGL3DText>(worker, worker.GetArgString(line, "Device", 0));
    // The text is passed on as it is, so an empty Text argument empties the 3-D text;
    // SetDeviceInfo, by contrast, takes an empty argument as "leave alone".
    text.SetText(worker.GetArgString(line, "Text", 0));
}

// Answers for cranes only. The result goes into the worker's condition, not into a variable, for a
// later step of the job to test.
void IsDeviceFree(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    // A null device stays null through the cast, so the one test below covers both an unknown
    // device and one that is no crane.
    auto* pCrane = dynamic_cast<CGLCrane*>(table.GetDeviceArgument(line));
    if (pCrane == nullptr)
        FailCommand();
    table.GetWorker().SetConditionResult(pCrane->IsIdle() != 0);
}

// The block of the document that holds the element's floor point: the first process area, in
// the document's order, on the element's floor that contains the point; its ID is the area's
// process name, the name the workers' block properties are filed under. The process areas are
// asked directly, with the point as it is: the document's four-integer process test is answered
// by no element.
void GetBlockId(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = worker.GetArgString(line, "Device", 0);
    // Without a name the worker asks about its own place. Both branches yield a reference to an
    // existing element; nothing is copied.
    CGLElement& element = strName.empty() ? worker : NamedElementOrFail(worker, strName);
    auto* pDoc = DocumentOf(&worker);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    // The height comes back as the middle value. Only x and y go into the search; the level is
    // settled by the element's own floor, not the worker's.
    element.GetPlacedPosition(&x, &h, &y);
    // Emptied before the search, so a job that finds no block does not go on with the BlockID of
    // an earlier call. The condition tells the two outcomes apart.
    worker.SetStringVariable(line, "BlockID", "");
    // Having no document counts as finding no block and does not fail the command.
    CGLElement* pBlock =
        pDoc != nullptr ? pDoc->FindProcessAreaAt(&worker, x, y, element.GetFloorField()) : nullptr;
    worker.SetConditionResult(pBlock != nullptr);
    if (pBlock != nullptr)
        worker.SetStringVariable(line, "BlockID", pBlock->GetAreaName());
}

void SetQuvData(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The device is checked first, so a wrong name or class fails the command even when the worker
    // holds nothing.
    auto& controller =
        NamedOfClassOrFail<CGLQUVSorterController>(worker, worker.GetArgString(line, "Device", 0));
    // The controller gets the loads listed on the held load, not the held load itself. With empty
    // hands, or a held load without a position list, nothing is routed and the command still
    // succeeds.
    if (CGLElement* pHeld = worker.GetHeldLoad())
        if (const CElementList* pLoads = pHeld->GetPositionList())
            controller.RouteHeldLoads(*pLoads);
}

void DeleteByName(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement& element = NamedElementOrFail(worker, worker.GetArgString(line, "Device", 0));
    // The handler does not delete the element itself but leaves that to the document, so the
    // reference is not freed under the code running here.
    worker.m_pDocument->RemoveElementLater(&element);
}
} // namespace

// Ties each keyword of a job line to its handler. The handlers share one signature so that they
// fit the map; those above leave the keyword parameter unnamed because each serves a single
// keyword.
void RegisterDeviceInfoCommands(CCommandHandlerMap& map)
{
    map.emplace("GET_DEVICE_INFO_BY_NAME", &GetDeviceInfo);
    map.emplace("SET_DEVICE_INFO_BY_NAME", &SetDeviceInfo);
    map.emplace("GET_PROPERTY", &GetProperty);
    map.emplace("SET_PROPERTY", &SetProperty);
    map.emplace("GET_COLOR", &GetColor);
    map.emplace("SET_COLOR", &SetColor);
    map.emplace("GET_3D_TEXT", &Get3DText);
    map.emplace("SET_3D_TEXT", &Set3DText);
    map.emplace("IS_DEVICE_FREE", &IsDeviceFree);
    map.emplace("GET_BLOCK_ID", &GetBlockId);
    map.emplace("SET_QUV_DATA", &SetQuvData);
    map.emplace("DELETE_BY_NAME", &DeleteByName);
}
