// The document's commands on the selected service device: a new terminal for a passing switch.
#include "control/service/ServiceCommands.h"

#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/SharedFunctions.h"
#include "platform/Object.h"

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_ADD_PASSING_TERMINAL = 33904,
};
} // namespace

CGLPassingTerminal* AddPassingTerminal(CQoremuDoc& doc, CGLPassingSwitch* pSwitch)
{
    if (pSwitch == nullptr)
        return nullptr;
    std::string strName;
    const int nId = doc.NewElementName("PASSING_TERMIANL_", strName);
    // At the origin, as every element attached to the selected one: the user moves it to its
    // line.
    CGLElement* pNew = CreateElementByClassName(RUNTIME_CLASS(CGLPassingTerminal), 0.0f, 0.0f, 0.0f,
                                                strName, nId, &doc);
    auto* pTerminal = dynamic_cast<CGLPassingTerminal*>(pNew);
    if (pTerminal == nullptr)
    {
        DestroyElement(&doc, pNew);
        return nullptr;
    }
    pTerminal->SetPlacedDevice(0); // a part of the switch, never the selected element itself
    pTerminal->SetParentDevice(pSwitch);
    if (pSwitch->AddTerminal(pTerminal) == 0)
    {
        CGLElement* p = pTerminal;
        DestroyElement(&doc, p);
        return nullptr;
    }
    pTerminal->SetSize(2.0f * pSwitch->GetWidth(), 0.1f * pSwitch->GetWidth(),
                       0.1f * pSwitch->GetHeight());
    // Joins the model once its switch took it: the switch takes every terminal, so joining
    // before or after shows nowhere, and a refusal would leave nothing to take out again.
    doc.AddNewElement(pTerminal);
    doc.RecordCreate(pTerminal);
    doc.SetModifiedFlag(true);
    return pTerminal;
}

namespace
{
void AddTerminalToSelectedSwitch(CQoremuDoc& doc)
{
    if (AddPassingTerminal(doc, dynamic_cast<CGLPassingSwitch*>(doc.GetSelectedElement())))
        doc.RedrawAllViews();
}
} // namespace

void RegisterServiceCommands()
{
    RegisterSelectionCommand(ID_ADD_PASSING_TERMINAL, &AddTerminalToSelectedSwitch);
}
