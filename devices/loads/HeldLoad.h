#pragma once

#include "platform/Archive.h"

class CGLElement;

// The load a source has made and holds until the next device has room for it (the part source's
// box, the pallet source's pallet). The source owns it, never the model's list, until the next
// device takes it.

// Gives a held load's name and id back to pSource's document and deletes it (none: nothing).
// The source lets go of it first: DestroyHeldLoad(this, std::exchange(m_pHeld, nullptr)).
void DestroyHeldLoad(CGLElement* pSource, CGLElement* pLoad);

// Reads a held load of class pClass from the record (none where the record holds none) and
// makes it pSource's in place of pHeld, whose name and number the read load has now. A load the
// model's list names as well is damage, refused by the claim.
CGLElement* ReadHeldLoad(CArchive& ar, CGLElement* pSource, const CRuntimeClass* pClass,
                         CGLElement* pHeld);

// The held load in a saved model keeps its name and number: the copy hands the same load over
// when the way clears, and the loads after it are numbered as in the run that was saved.
template <class T> void HeldLoadField(CArchive& ar, CGLElement* pSource, T*& pHeld)
{
    if (ar.IsStoring())
        ar.WriteObject(pHeld);
    else
        pHeld = static_cast<T*>(ReadHeldLoad(ar, pSource, RUNTIME_CLASS(T), pHeld));
}
