#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Resource data compiled into the program (the built-in model, meshes, bitmaps), found by id and
// type like the resources of the system's program file. The CMake function
// qoremu_add_resources (cmake/QoremuResources.cmake) embeds files into a target and generates a
// registration function for them; the program (or a test) calls that function once before the
// first look-up.
struct SResourceEntry
{
    unsigned m_nId;
    const char* m_pszType;       // "RCDATA", "BITMAP", ... compared without ASCII case
    const std::uint8_t* m_pData; // followed by one zero byte that is not counted
    std::size_t m_nSize;
};

// Adds a table of resources; adding the same table again does nothing. When two tables hold the
// same id and type, the one added first wins.
void RegisterResources(const SResourceEntry* pEntries, std::size_t nCount);

// The bytes of a resource, or an empty span when there is none of that id and type.
std::span<const std::uint8_t> FindResource(unsigned nId, std::string_view strType);
