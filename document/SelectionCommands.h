#pragma once

class CQoremuDoc;

// A command that acts at once on the document's selection, built by the device layer where it
// needs the selected element's own class (adding a child of a kind the document cannot make, or
// clearing what a device holds). The document carries it out as one of its creation commands.
using SelectionCommand = void (*)(CQoremuDoc& doc);
void RegisterSelectionCommand(unsigned nCommand, SelectionCommand pfn);
