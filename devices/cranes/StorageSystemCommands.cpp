// The document commands of the tiered storage system: placing a system (its three first tiers
// come with it), adding a tier on top of the selected system and connecting a reserver to it.
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_PLACE_PLON_SYSTEM = 33864,
    ID_ADD_PLON_CRANE = 33865,
    ID_CONNECT_RESERVER = 33755,
};

void PlacePlonSystem(CQoremuDoc& doc)
{
    std::string strName;
    const int nId = doc.NewElementName("PLON_", strName);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    doc.GetPlacementPoint(x, h, y);
    auto* pSystem = new CGLPlonSystem;
    pSystem->SetPositionX(x);
    pSystem->SetPositionZ(h);
    pSystem->SetPositionY(y);
    pSystem->m_strName = strName;
    pSystem->m_nId = nId;
    pSystem->SetDocument(&doc);
    doc.AddNewElement(pSystem);
    doc.RecordCreate(pSystem);
    pSystem->OnPlaced();
}

// The one selected tiered system, or null.
CGLPlonSystem* SelectedSystem(CQoremuDoc& doc)
{
    if (doc.CountSelectedElements() != 1)
        return nullptr;
    return dynamic_cast<CGLPlonSystem*>(doc.GetSelectedElement());
}

void AddPlonCrane(CQoremuDoc& doc)
{
    if (CGLPlonSystem* pSystem = SelectedSystem(doc); pSystem && pSystem->CreateTier())
        doc.SetModifiedFlag(true);
}

void ConnectReserver(CQoremuDoc& doc)
{
    if (CGLPlonSystem* pSystem = SelectedSystem(doc); pSystem && pSystem->ConnectNewReserver())
        doc.SetModifiedFlag(true);
}
} // namespace

void RegisterStorageSystemCommands()
{
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_PLON_SYSTEM, &PlacePlonSystem);
    RegisterSelectionCommand(ID_ADD_PLON_CRANE, &AddPlonCrane);
    RegisterSelectionCommand(ID_CONNECT_RESERVER, &ConnectReserver);
}
