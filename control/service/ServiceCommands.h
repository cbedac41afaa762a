#pragma once

class CQoremuDoc;
class CGLPassingSwitch;
class CGLPassingTerminal;

// A new terminal on the switch: named by the document, the switch its parent, numbered into
// the switch's list and sized by the switch; null without a switch.
CGLPassingTerminal* AddPassingTerminal(CQoremuDoc& doc, CGLPassingSwitch* pSwitch);
// Registers the document's commands on selected service devices.
void RegisterServiceCommands();
