#pragma once

#include <string>
#include <vector>

class CGLElement;

// Fills the place and load columns of the stock rows a stored load gave: location area, bank,
// bay and level ("%02d"), BarCode, Destination, ShiwakeCode, Route and the pallet kind ("0" for
// a pallet of loose goods, "2" for another pallet, unchanged for other loads); appends them.
void AppendStockRows(std::vector<std::vector<std::string>>& made, const std::string& strArea,
                     int nBank, int nBay, int nLevel, CGLElement* pLoad,
                     std::vector<std::vector<std::string>>& rows);
