#pragma once

class CObList;

// Deletes every non-null object of the list in list order (through its virtual destructor),
// then empties the list. For owners of the objects of a list.
void DeleteObListObjects(CObList& list);
