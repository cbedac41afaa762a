#pragma once

#include <vector>

class CArchive;
class CObject;

// A record read outside a document leaves what its archive made along the way (the loads an
// element holds, the neighbours its links name, records it refers to) with no owner: in a model
// the document takes all of them. Hands every object the archive made that no record claimed,
// except those the test takes itself, to the running test: they live while it runs, as a
// document's live until it closes, and are deleted when it ends. Call it before the archive goes.
void LeaveLoadedToTest(const CArchive& ar, const std::vector<const CObject*>& aTaken = {});
