// The shipping-control classes, registered for creation by class name.
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "control/shipping/HomeNo.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "platform/Object.h"

#include "platform/Safeguards.h"

namespace
{
// Registers the shipping classes and binds two command numbers to methods of the selected shooter.
// The method is a template argument, so each command becomes a plain function taking just the
// document.
template <void (CGLShooter::*Command)()> void OnSelectedShooter(CQoremuDoc& doc)
{
    // With nothing selected, or another kind of element, the cast gives null and the document
    // stays unmodified.
    if (auto* pShooter = dynamic_cast<CGLShooter*>(doc.GetSelectedElement()))
    {
        (pShooter->*Command)();
        pShooter->SetChanged(true);
        doc.SetModifiedFlag(true);
        doc.RedrawAllViews();
    }
}
} // namespace

void RegisterShippingClasses(CRuntimeRegistry& reg)
{
    reg.Add<CHomeNo>();
    reg.Add<CHomeNoInfo>();
    reg.Add<CGLShooter>();
    reg.Add<CGLShippingController>();
    RegisterSelectionCommand(33764, &OnSelectedShooter<&CGLShooter::NumberDecisionPoints>);
    RegisterSelectionCommand(33765, &OnSelectedShooter<&CGLShooter::RemoveControlConnections>);
}
