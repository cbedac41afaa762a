// Feeds arbitrary bytes to the crane-aisle layout file reader and builds what it accepts. The
// reader never crashes, hangs or leaks; an accepted layout has lists of exactly its counts and
// counts in range, so the generator never reads past a list.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/CraneAisleGenerator.h"
#include "document/CraneAisleParameters.h"
#include "document/QoremuDoc.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CAutoWareHouseReader reader("");
    if (!reader.ReadBytes(std::string_view(reinterpret_cast<const char*>(pData), nSize)))
        return 0;
    const SCraneAisleParameters& v = reader.m_Values;
    if (v.m_CraneNo.size() != static_cast<std::size_t>(v.m_nCraneNum) ||
        v.m_BankStart.size() != static_cast<std::size_t>(v.m_nCraneNum) ||
        v.m_Heights.size() != static_cast<std::size_t>(v.m_nIOSectionNum) || v.m_nBranchNum < 1)
        std::abort();
    // Building is kept small: a few cranes, levels and branches are enough to reach every piece.
    if (v.m_nCraneNum > 4 || v.m_nIOSectionNum > 3 || v.m_nBranchNum > 4 || v.m_nBayCount > 50 ||
        v.m_nLevelCount > 20)
        return 0;
    CQoremuDoc doc;
    const CCraneAisleGenerator generator(0.0f, 0.0f, 0.0f, doc, v);
    return 0;
}
