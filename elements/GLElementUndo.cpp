// Undo state and copy records of the element base.
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

// An element's undo state holds its connection lists, neighbour maps, targets, sources, slots,
// lock, parent and place; these wait for the undo-state class CElementUndoState.
CElementUndoState* CGLElement::CreateUndoState()
{
    return nullptr;
}

void CGLElement::SaveUndoState(CElementUndoState& /*state*/)
{
}

void CGLElement::RestoreUndoState(const CElementUndoState& /*state*/)
{
}

// The substitute lists that write an element together with a set of others wait for the
// undo-substitute class CElementChildList.
CElementChildList* CGLElement::CreateChildList()
{
    return nullptr;
}

void CGLElement::UpdateChildList(const CElementList& /*elements*/)
{
}

void CGLElement::DeleteChildList()
{
}
