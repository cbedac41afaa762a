// A library that answers the version query as a system library does: it fills the record it is
// given when the record's size is the one it knows, and refuses any other size.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t DllGetVersion(std::uint32_t* pInfo)
{
    if (pInfo == nullptr || pInfo[0] != 20)
        return -2147024809; // invalid argument
    pInfo[1] = 6;           // major
    pInfo[2] = 10;          // minor
    pInfo[3] = 3000;        // build
    pInfo[4] = 2;           // platform
    return 0;
}
