// The load a source holds until the next device takes it.
#include "devices/loads/HeldLoad.h"

#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"

#include "platform/Safeguards.h"

void DestroyHeldLoad(CGLElement* pSource, CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    pLoad->SetParentLink(nullptr);               // never registered: nobody holds it
    DestroyElement(pSource->m_pDocument, pLoad); // gives its name and id back and deletes it
}

CGLElement* ReadHeldLoad(CArchive& ar, CGLElement* pSource, const CRuntimeClass* pClass,
                         CGLElement* pHeld)
{
    auto* pLoad = static_cast<CGLElement*>(ar.ReadObject(pClass));
    if (pLoad == nullptr)
        return pHeld; // an older record, or none was waiting
    ar.ClaimAsReader(pLoad);
    if (pHeld != nullptr)
    {
        pHeld->SetParentLink(nullptr);
        delete pHeld; // its name and number are the read load's now
    }
    pLoad->SetDocument(ar.m_pElementDocument);
    pLoad->SetParentLink(pSource);
    return pLoad;
}
