// The document commands of the tiered storage system: adding a tier on top of the selected system
// and connecting a reserver to it; and adding an input or output section to the selected crane or
// reserver. A system is placed by its creation row, as any element is, and makes its three first
// tiers itself.
#include "control/GLIOSection3.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/SharedFunctions.h"

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_ADD_PLON_CRANE = 33865,
    ID_CONNECT_RESERVER = 33755,
    ID_ADD_INPUT_IO_SECTION = 33332,
    ID_ADD_OUTPUT_IO_SECTION = 33590,
    ID_ADD_LINEAR_TRACK = 33017,
};

// The selected element when it is a tiered system, or null; other selected elements do not
// matter.
CGLPlonSystem* SelectedSystem(CQoremuDoc& doc)
{
    return dynamic_cast<CGLPlonSystem*>(doc.GetSelectedElement());
}

// A new tier on the selected tiered system, with what it makes for itself: one undo step.
void AddPlonCrane(CQoremuDoc& doc)
{
    const CElementList before = doc.GetElements();
    if (CGLPlonSystem* pSystem = SelectedSystem(doc); pSystem && pSystem->CreateTier())
    {
        doc.RecordCreatedSince(before);
        doc.SetModifiedFlag(true);
    }
}

// A tiered system's reserver and the sections that link it to the tiers: one undo step.
void ConnectReserver(CQoremuDoc& doc)
{
    if (CGLPlonSystem* pSystem = SelectedSystem(doc))
    {
        // The bottom tier's sections that lead to no reserver leave before the list is taken: a
        // new section can take a deleted one's place in memory and would not count as new.
        pSystem->PruneUnconnectedSections(0);
        const CElementList before = doc.GetElements();
        if (pSystem->ConnectNewReserver())
        {
            doc.RecordCreatedSince(before);
            doc.SetModifiedFlag(true);
        }
    }
    // A linear track system gets a reserver behind every point that has none (the system
    // records them as one undo step). The document's selected element is the system, whatever
    // else is selected with it.
    if (auto* pTracks = dynamic_cast<CGLLinearTrackSystem*>(doc.GetSelectedElement());
        pTracks && pTracks->ConnectNewReservers() > 0)
        doc.SetModifiedFlag(true);
}
// The section class a parent takes for a new section of the type (0 input, 1 output), or null
// when it takes none now: a tier crane takes only tiered sections, every crane at most 256, a
// request-queue traverser any number, a reserver one per free level of the side that the type
// uses.
const char* SectionClassFor(CGLElement* pParent, int nType)
{
    if (auto* pTier = dynamic_cast<CGLPlonCrane*>(pParent))
        return pTier->CanAddIOSection() ? "CGLIOSection3" : nullptr;
    if (auto* pCrane = dynamic_cast<CGLCrane*>(pParent))
        return pCrane->CanAddIOSection() ? "CGLIOSection2" : nullptr;
    if (dynamic_cast<CGLTraverser2*>(pParent) != nullptr)
        return "CGLIOSection2";
    if (auto* pTracks = dynamic_cast<CGLLinearTrackSystem*>(pParent))
        return pTracks->HasFreePointLevel(nType == 0 ? CGLLinearTrackSystem::POINT_STORING
                                                     : CGLLinearTrackSystem::POINT_SHIPPING)
                   ? "CGLIOSection3"
                   : nullptr;
    if (auto* pReserver = dynamic_cast<CGLReserver*>(pParent))
    {
        int nLevel = 0;
        return pReserver->FindFreeLevel(nType == 0 ? 1 : 2, &nLevel) ? "CGLIOSection2" : nullptr;
    }
    return nullptr;
}

// A new "IOSECTION_" section of the type on the selected element. The section classes are made
// by class name: while none is registered, and for any other parent (a lift gets its floor
// stations from the plain in/out section command), nothing is made and no name is used up. A
// section the parent refuses leaves the model again rather than stand unattached in it.
void AddIOSection(CQoremuDoc& doc, int nType)
{
    CGLElement* pParent = doc.GetSelectedElement();
    if (pParent == nullptr)
        return;
    const char* pszClass = SectionClassFor(pParent, nType);
    const CRuntimeClass* pClass =
        pszClass != nullptr ? CRuntimeRegistry::Global().Find(pszClass) : nullptr;
    if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("IOSECTION_", strName);
    CGLElement* pNew = CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, &doc);
    auto* pSection = dynamic_cast<CGLIOSection2*>(pNew);
    if (pSection == nullptr)
    {
        delete pNew;
        return;
    }
    pSection->SetMode(nType);
    pSection->SetDirection(nType);
    const int nTaken = pParent->AttachIOSection(pSection);
    doc.AddNewElement(pSection);
    if (nTaken != 0)
    {
        doc.RecordCreate(pSection);
        doc.SetModifiedFlag(true);
    }
    else
        doc.RemoveElement(pSection, 1);
}

// A new shuttle on the first free level of the selected linear track system. Any selected
// element is offered one: only a system with a free level takes it, and for any other no
// element stays (its name is used up, as for every child a parent refuses).
void AddLinearTrack(CQoremuDoc& doc)
{
    CGLElement* pParent = doc.GetSelectedElement();
    if (pParent == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("Linear_Track_", strName);
    auto* pTrack = new CGLLinearTrack(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    pTrack->SetParentDevice(pParent);
    // Carried by the system from the start: it joins the model as a child, not as a device
    // placed on its own (which would mark the model changed and redraw for a track refused).
    pTrack->SetPlacedDevice(0);
    doc.AddNewElement(pTrack);
    auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(pParent);
    if (pSystem != nullptr && pSystem->AttachTrack(pTrack) != 0)
    {
        doc.RecordCreate(pTrack);
        doc.SetModifiedFlag(true);
    }
    else
        doc.RemoveElement(pTrack, 1);
}

void AddInputSection(CQoremuDoc& doc)
{
    AddIOSection(doc, 0);
}

void AddOutputSection(CQoremuDoc& doc)
{
    AddIOSection(doc, 1);
}
} // namespace

void RegisterStorageSystemCommands()
{
    RegisterSelectionCommand(ID_ADD_PLON_CRANE, &AddPlonCrane);
    RegisterSelectionCommand(ID_CONNECT_RESERVER, &ConnectReserver);
    RegisterSelectionCommand(ID_ADD_INPUT_IO_SECTION, &AddInputSection);
    RegisterSelectionCommand(ID_ADD_OUTPUT_IO_SECTION, &AddOutputSection);
    RegisterSelectionCommand(ID_ADD_LINEAR_TRACK, &AddLinearTrack);
}
