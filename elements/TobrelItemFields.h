#pragma once

#include <cstdint>
#include <string>

// What identifies the customer's item and its entry: the product's code and name, the entry's
// batch, area, truck, store and slip number, the product's three counts (pack count, spare
// count, pieces per box) and a quantity. Boxes, dummy boxes and pallets of the customer's line
// carry it; it sits this low so that the load and the pallet folders can both hold it.
struct CTobrelItemFields
{
    std::string m_strCode, m_strName, m_strBatch, m_strArea, m_strTruck, m_strStore, m_strSlipNo;
    std::int32_t m_aCounts[3] = {};
    std::int32_t m_nQuantity = 0;
};
