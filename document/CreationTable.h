#pragma once

#include <span>

// One creation command: the class it creates at the next click and the name prefix it gives.
struct SCreationRow
{
    unsigned m_nCommand;
    const char* m_pszClass;
    const char* m_pszPrefix;
    const char* m_pszLabel; // its tool tip; empty for commands that have none
};

// Every creation command, by rising command id.
std::span<const SCreationRow> GetCreationTable();
// The row of a command, or null.
const SCreationRow* FindCreationRow(unsigned nCommand);
// The tool tip of a creation command: its row's label, empty for other commands.
const char* CreationLabel(unsigned nCommand);
