#pragma once

// The document's commands on the selected element that need the element's own class: adding a
// child of a kind the parent carries (pallets in crane racks, sections, turnover boxes, the
// customer pallet) and changing a device setting (in/out forms and marks, run data, type
// defaults). Each acts only on a selected element of its kind and does nothing otherwise.
void RegisterSelectedElementCommands();
