#pragma once

#include <map>
#include <string>
#include <string_view>

class CGLElement;

namespace destinations
{
// Reads a sorting table from the bytes of its file (CP932 or UTF-8 text, decoded by the
// platform): each line is "code,destination[,ignored...]"; blanks belong to the texts; a later
// line replaces an earlier code. The first line without a comma (an empty one too) ends the
// reading: its number (from 1) is the answer, 0 when the whole text was read. Entries read
// before it stay in the table, which is not emptied first.
int ReadTable(std::string_view bytes, std::map<std::string, std::string>& table);
// Reads the table file into the table (ReadTable), for the element that keeps it: a file that
// cannot be opened shows box 440 and answers 0; a file that cannot be read, or is larger than
// any table, is traced as a read error and answers 0; the line that ended the reading is
// traced as an illegal format. Reading never changes what the file name does.
int ReadTableFile(CGLElement* pOwner, const std::string& strPath,
                  std::map<std::string, std::string>& table);
} // namespace destinations
