#pragma once

#include <string>

class CQoremuDoc;

// The master tables of the model for an outside warehouse system, as the texts of their files.
// strNow is the one time stamp every line of a file carries ("hh:mm:ss yyyy/mm/dd").
// DeviceMaster.csv: cranes, linear track systems, sorter controllers, carrousels, movable stocks,
// lifts and traversers, shooters and the reservation agents, numbered in element-list order.
std::string ExportDeviceMaster(CQoremuDoc& doc, const std::string& strNow);
// locationMaster.csv (bCsv) or locationMaster.txt: every cell of the racks, cranes and linear
// track systems that each stock pallet manager reaches under "ControlConnect1".
std::string ExportLocationMaster(CQoremuDoc& doc, bool bCsv, const std::string& strNow);

// Registers the seven export commands (33761, 33766 to 33770, 33691).
void RegisterMasterDataExports();
