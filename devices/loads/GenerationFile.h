#pragma once

#include <array>
#include <string>
#include <vector>

class CGLElement;
class CRunContext;

// How a source's generation file lays out a line: which of up to eight comma columns a line
// holds (1: present, 0: left out of the line altogether), which of them is the due time, and
// what a due time that is not a time of day means for the line.
struct SGenerationLayout
{
    std::array<int, 8> anColumns{};
    int nTimeColumn = -1; // -1: the line has no due time
    // True: a bad due time makes the line malformed, so the file is refused when it is read and
    // the row is reported when it is taken. False: the file is read as it stands and such a row
    // is passed over quietly when it is taken.
    bool bBadTimeIsFormatError = true;
};

// What taking the next row of a generation table gave.
enum class EGenerationRow
{
    NotLoaded,   // the file could not be read: the run cannot go on
    End,         // every row was used
    Taken,       // the fields (and the due time) hold the row
    FormatError, // a column is missing, or the due time is bad where that is malformed
    Skipped,     // a bad due time where that only passes the row over
};

// A source's generation file: the rows it read, whether it read them, and the row to take next.
// The rows and the flag stay the source's own (they are saved with it); this reads into them.
class CGenerationFile
{
public:
    CGenerationFile(int& bLoaded, std::vector<std::string>& rows, int& nNextRow)
        : m_bLoaded(bLoaded), m_Rows(rows), m_nNextRow(nNextRow)
    {
    }

    // True when the line holds the layout's columns (and, where a bad time is malformed, a time).
    static bool IsValidLine(const std::string& strLine, const SGenerationLayout& layout,
                            const CRunContext* pContext);

    // Reads the file into the rows, each line checked against the layout; on any failure the
    // rows and the flag stay as they were and the answer is false (pstrReason, when given, says
    // why).
    bool Read(CGLElement* pSource, const std::string& strPath, const SGenerationLayout& layout,
              std::string* pstrReason = nullptr);

    // Takes the next row into aFields (and its due time into fTime), reading the file first
    // when it was not read. Only a Taken row is the record: fTime is kept otherwise. A file that
    // cannot be read gives NotLoaded, and pstrReason, when given, says why.
    EGenerationRow TakeNext(CGLElement* pSource, const std::string& strPath,
                            const SGenerationLayout& layout, std::array<std::string, 8>& aFields,
                            float& fTime, std::string* pstrReason = nullptr);

private:
    int& m_bLoaded;
    std::vector<std::string>& m_Rows;
    int& m_nNextRow;
};
