#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

class CGLStock;
class COrderSection;

// The manager of the stocks of an initial inventory. Its stocks are the elements linked to it
// under "ControlConnect1", in link order; each answers to an area (its job area) and location
// codes "AREA-bank-bay-level" name a cell of the stock of that area. The location services
// here are what the instruction commands ask of it; the inventory itself (records, data file,
// drawing, archive) is built on this class.
class CGLStockPalletManager : public CGLElement
{
public:
    CGLStockPalletManager() = default;
    ~CGLStockPalletManager() override = default;

    // The first linked element of the area that holds the cell; null when none does.
    CGLElement* FindStorageWithCell(const std::string& strArea, int nBank, int nBay, int nLevel);
    // The first linked stock of the area (any area when strArea is empty) that finds and
    // reserves an empty cell (CGLStock::FindEmptyCellInRacks in mode nMode; non-zero bank, bay
    // and level restrict the search). The cell goes into the three numbers and, when strArea
    // was empty, the stock's area into strArea; null when no stock finds one.
    CGLStock* FindStockWithEmptyCell(std::string& strArea, int& nBank, int& nBay, int& nLevel,
                                     int nMode);
    // Releases the cell's reservation in the first linked stock of the area that holds one.
    bool CancelStockReservation(const std::string& strArea, int nBank, int nBay, int nLevel);
    // The location text of the first cell that holds nCount of the product (extension: its
    // kind), asked of the racks of the linked stocks in link order; false with an empty text
    // when none does.
    bool FindProductLocation(const std::string& strProduct, const std::string& strExtension,
                             int nCount, std::string& strLocation);

    // One inventory row per stored load of the stocks, racks and cranes linked as
    // ControlConnect1, in link order (fourteen texts: product, extension, quantity, the four
    // location parts, the device, bar code, destination, assort code, route, option, style).
    // False when none was added.
    bool CollectInventoryRows(std::vector<std::vector<std::string>>& rows);
    // The initial stock of an InitializeSection of a simulation definition: its order lists
    // (ListIDs and Lists) are placed into the linked stocks. Least declaration: the initial
    // inventory builds it; until then the section is taken and nothing is placed.
    virtual void ApplyInitializeSection(const COrderSection& section);

private:
    template <typename F> void ForEachTarget(F&& f);
};
