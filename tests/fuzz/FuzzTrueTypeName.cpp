// Feeds arbitrary bytes to the TrueType family-name reader that resolves the font files named by
// drawing text styles. Whatever the bytes, it reads nothing past them and answers.
#include "dxf/DXFTexts.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string strName =
        ReadTrueTypeFamilyName({reinterpret_cast<const char*>(pData), nSize});
    // a name is cut from the bytes, so it is never longer than they are
    if (strName.size() > nSize)
        __builtin_trap();
    return 0;
}
