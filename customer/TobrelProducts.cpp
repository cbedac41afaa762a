#include "customer/TobrelProducts.h"

#include <map>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
std::map<std::string, CTobrelProduct>& ProductTable()
{
    static std::map<std::string, CTobrelProduct> s_Table;
    return s_Table;
}
} // namespace

const CTobrelProduct* TrackProductTable(const std::string& strCode)
{
    const auto it = ProductTable().find(strCode);
    return it == ProductTable().end() ? nullptr : &it->second;
}

void AddTobrelProduct(const CTobrelProduct& product)
{
    ProductTable()[product.m_strCode] = product;
}

void ClearTobrelProducts()
{
    ProductTable().clear();
}
