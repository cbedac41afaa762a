// Feeds arbitrary bytes to the linear track system's stock-file reader. Whatever the bytes, it
// neither crashes nor hangs, and a stock the system cannot make leaves its racks empty.
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrackSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CGLLinearTrackSystem system;
    system.ReadStockText(std::string(reinterpret_cast<const char*>(pData), nSize));
    if (!system.GetRackList(1).empty() || !system.GetRackList(2).empty())
        std::abort();
    return 0;
}
