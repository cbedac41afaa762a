// The document's commands that put the customer's items in place: a box onto the selected
// pallet and a barrier into the selected rack.
#include "customer/TobrelCommands.h"

#include "customer/TobrelDummy.h"
#include "customer/TobrelPallet.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/SharedFunctions.h"
#include "platform/Messages.h"

#include <memory>
#include <string>

#include "platform/Safeguards.h"

namespace
{
// 33066: a dummy box of 0.3 x 0.2 x 0.3 m onto the selected pallet while its loadable height is
// above 0.3 m. The box is the pallet's own, not an element of the model; the views are redrawn
// whether or not the pallet took it.
void AddBoxToPallet(CQoremuDoc& doc)
{
    auto* pPallet = dynamic_cast<CTobrelPallet*>(doc.GetSelectedElement());
    if (pPallet == nullptr)
        return;
    if (pPallet->GetLoadableHeight() > 0.3f)
    {
        std::string strName;
        doc.NewElementName("BOX2_", strName); // numbered, as the document names what it makes
        auto pBox = std::make_unique<CTobrelDummyBox>(0.0f, 0.0f, 0.0f, strName, 0.3f, 0.2f, 0.3f,
                                                      0.5f, 0.5f, 0.5f);
        // A box the pallet refuses is deleted here rather than left to nobody.
        if (pPallet->AddItem(pBox.get()))
        {
            pBox.release();
            pPallet->SetChanged(true);
        }
        doc.SetModifiedFlag(true);
    }
    if (!doc.IsRunning() || doc.GetAnimation() == 0)
        doc.RedrawAllViews();
}

// 33728: a barrier along the selected rack, replacing the one it holds when the user agrees.
void AddBarrierToRack(CQoremuDoc& doc)
{
    auto* pRack = dynamic_cast<CGLRack*>(doc.GetSelectedElement());
    if (pRack == nullptr)
        return;
    if (dynamic_cast<CTobrelDummy*>(pRack->GetAttachedElement()) != nullptr &&
        ShowMessageBox(11870, MB_OKCANCEL) != IDOK)
        return;
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CTobrelDummy");
    if (pClass == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("BARRIER_", strName);
    CGLElement* pBarrier = CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, &doc);
    if (pBarrier == nullptr)
        return;
    pBarrier->SetPlacedDevice(0); // a part of the rack, never the selected element itself
    pBarrier->SetLength(1.0f);
    pBarrier->SetWidth(0.5f);
    pBarrier->SetHeight(0.2f);
    pBarrier->SetColor1(0.5f, 1.0f, 0.5f);
    pBarrier->SetParentDevice(pRack);
    pRack->AttachElement(pBarrier);
    doc.AddNewElement(pBarrier);
    doc.RecordCreate(pBarrier);
    doc.SetModifiedFlag(true);
}
} // namespace

void RegisterTobrelCommands()
{
    RegisterSelectionCommand(33066, &AddBoxToPallet);
    RegisterSelectionCommand(33728, &AddBarrierToRack);
}
