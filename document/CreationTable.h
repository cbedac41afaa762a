#pragma once

#include <span>

// One creation command: the class it creates at the next click and the name prefix it gives.
struct SCreationRow
{
    unsigned m_nCommand;
    const char* m_pszClass;
    const char* m_pszPrefix;
};

// Every creation command, by rising command id.
std::span<const SCreationRow> GetCreationTable();
// The row of a command, or null.
const SCreationRow* FindCreationRow(unsigned nCommand);
