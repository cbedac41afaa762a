/*
 * Keeps registered tables by pointer, without copying, and searches them one after another in
 * order of registration. The entries and their data must therefore stay alive as long as look-ups
 * or returned spans use them.
 */
#include "platform/Resources.h"

#include "platform/Text.h"

#include <vector>

#include "platform/Safeguards.h"

namespace
{
struct STable
{
    const SResourceEntry* m_pEntries;
    std::size_t m_nCount;
};

std::vector<STable>& Tables()
{
    // Built on first use, so a registration during static initialisation finds it ready.
    static std::vector<STable> aTables;
    return aTables;
}
} // namespace

void RegisterResources(const SResourceEntry* pEntries, std::size_t nCount)
{
    if (pEntries == nullptr || nCount == 0)
        return;
    for (const STable& table : Tables())
        if (table.m_pEntries == pEntries)
            return;
    Tables().push_back({pEntries, nCount});
}

std::span<const std::uint8_t> FindResource(unsigned nId, std::string_view strType)
{
    for (const STable& table : Tables())
        for (std::size_t i = 0; i < table.m_nCount; ++i)
        {
            const SResourceEntry& entry = table.m_pEntries[i];
            if (entry.m_nId == nId && entry.m_pszType != nullptr &&
                qtext::EqualsNoCase(entry.m_pszType, strType))
                return {entry.m_pData, entry.m_nSize};
        }
    return {};
}
