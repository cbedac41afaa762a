#pragma once

#include <map>
#include <string>
#include <string_view>

namespace destinations
{
// Reads a sorting table from the bytes of its file (CP932 or UTF-8 text, decoded by the
// platform): each line is "code,destination[,ignored...]"; blanks belong to the texts; a later
// line replaces an earlier code. The first line without a comma (an empty one too) ends the
// reading: its number (from 1) is the answer, 0 when the whole text was read. Entries read
// before it stay in the table, which is not emptied first.
int ReadTable(std::string_view bytes, std::map<std::string, std::string>& table);
} // namespace destinations
