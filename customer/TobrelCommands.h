#pragma once

// The document's commands on a selected customer pallet (a box onto it) and rack (a barrier).
void RegisterTobrelCommands();
