#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGLElement;

// A plan, a batch list or a walking script is a few thousand short lines; a larger file is not
// one of them, and reading it whole would only cost memory.
inline constexpr std::uint64_t kMaxControllerFileBytes = std::uint64_t{16} << 20;

// Reading the text files of the controllers: whole lines (line ends removed), decoded to UTF-8.
enum class EControllerFile
{
    READ,       // read to its end
    NOT_OPENED, // no name, or no regular file there (missing, a folder, a pipe, a device)
    READ_ERROR, // a regular file larger than kMaxControllerFileBytes, or failing part way; no
                // lines are given
};
EControllerFile ReadControllerFile(const std::string& strPath, std::vector<std::string>& lines);

// A comment line of the controllers' files begins with "//".
inline bool IsCommentLine(const std::string& strLine)
{
    return strLine.compare(0, 2, "//") == 0;
}

// A clock time "hh:mm:ss" as seconds after midnight; "h:mm:ss" reads as "0h:mm:ss". A missing or
// non-numeric part counts 0.
int ParseClockTime(const std::string& strTime);

// The traces of a file problem on the element's document (nothing without a document).
void TraceFileNotOpened(CGLElement* pElement, const std::string& strPath);
void TraceFileReadError(CGLElement* pElement, const std::string& strPath);

// The names of a batch list, one per line that is not a comment: the text before the first ";",
// put in the list file's folder (its path up to the last "\" or "/"). A name that would leave
// that folder (rooted, with a drive, or with a ".." part) keeps its place in the list as an empty
// name, which no reader opens.
EControllerFile ReadBatchFileList(const std::string& strList, std::vector<std::string>& paths);
