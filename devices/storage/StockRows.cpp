/*
 * Completes each row in place with the load's position and codes, then moves it to the end of
 * rows; made keeps its length, but its rows' contents must not be relied on afterwards.
 */
#include "devices/storage/StockRows.h"

#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"

#include <cstdio>

#include "platform/Safeguards.h"

void AppendStockRows(std::vector<std::vector<std::string>>& made, const std::string& strArea,
                     int nBank, int nBay, int nLevel, CGLElement* pLoad,
                     std::vector<std::vector<std::string>>& rows)
{
    char sz[16];
    for (std::vector<std::string>& row : made)
    {
        // Shorter rows grow so that the columns written below exist; longer ones keep their extra
        // columns.
        if (row.size() < 14)
            row.resize(14);
        row[3] = strArea;
        // Two digits are a minimum: 7 gives 07, 123 stays 123.
        std::snprintf(sz, sizeof sz, "%02d", nBank);
        row[4] = sz;
        std::snprintf(sz, sizeof sz, "%02d", nBay);
        row[5] = sz;
        std::snprintf(sz, sizeof sz, "%02d", nLevel);
        row[6] = sz;
        row[8] = pLoad->m_strBarCode;
        row[9] = pLoad->m_strDestination;
        row[10] = pLoad->GetShiwakeCode();
        row[11] = pLoad->GetRoute();
        if (IsKindOfClassName(pLoad, "CGLPalletOfBara"))
            row[12] = "0";
        else if (pLoad->IsPallet())
            row[12] = "2";
        rows.push_back(std::move(row));
    }
}
