// The timed table of what a source makes, read and taken row by row.
#include "devices/loads/GenerationFile.h"

#include "devices/loads/SourceDataFiles.h"
#include "kernel/TextFunctions.h"
#include "kernel/TimeFunctions.h"

#include "platform/Safeguards.h"

namespace
{
// Splits the line and reads its due time; false when a column is missing. bTimeOk tells
// whether the due time (when the layout has one) is a time of day.
bool SplitGenerationLine(const std::string& strLine, const SGenerationLayout& layout,
                         const CRunContext* pContext, std::array<std::string, 8>& aFields,
                         float& fTime, bool& bTimeOk)
{
    // Stays true for a layout without a due time, so such a line passes the time check of both
    // callers and fTime keeps the value it came with.
    bTimeOk = true;
    if (!SplitCsvFields(strLine, layout.anColumns, aFields))
        return false;
    const int nTime = layout.nTimeColumn;
    // The due time is read only when its index lies in 0 to 7 and the layout marks that column as
    // present. With nTimeColumn = -1 the text is never looked at.
    if (nTime >= 0 && nTime < 8 && layout.anColumns[static_cast<std::size_t>(nTime)] == 1)
        bTimeOk = TimeTextToSeconds(aFields[static_cast<std::size_t>(nTime)], fTime, pContext);
    return true;
}
} // namespace

bool CGenerationFile::IsValidLine(const std::string& strLine, const SGenerationLayout& layout,
                                  const CRunContext* pContext)
{
    std::array<std::string, 8> aFields;
    float fTime = 0.0f;
    bool bTimeOk = true;
    if (!SplitGenerationLine(strLine, layout, pContext, aFields, fTime, bTimeOk))
        return false;
    return bTimeOk || !layout.bBadTimeIsFormatError;
}

bool CGenerationFile::Read(CGLElement* pSource, const std::string& strPath,
                           const SGenerationLayout& layout, std::string* pstrReason)
{
    const CRunContext* pContext = SourceRunContext(pSource);
    auto fnValid = [&](const std::string& strLine)
    { return IsValidLine(strLine, layout, pContext); };
    if (!ReadSourceRows(pSource, strPath, fnValid, m_Rows, pstrReason))
        return false; // the rows read before stay
    // The next-row index is left alone here, so reading a file does not by itself start again at
    // its first row.
    m_bLoaded = 1;
    return true;
}

EGenerationRow CGenerationFile::TakeNext(CGLElement* pSource, const std::string& strPath,
                                         const SGenerationLayout& layout,
                                         std::array<std::string, 8>& aFields, float& fTime,
                                         std::string* pstrReason)
{
    // The file is read on first use. A failed read leaves the flag at zero, so the next call tries
    // the file again.
    if (!m_bLoaded)
        Read(pSource, strPath, layout, pstrReason);
    if (!m_bLoaded)
        return EGenerationRow::NotLoaded;
    if (m_nNextRow < 0 || m_nNextRow >= static_cast<int>(m_Rows.size()))
        return EGenerationRow::End;
    // The index moves on before the line is split. A malformed or skipped row is therefore used up
    // too, and the next call goes on with the row after it.
    const std::string& strLine = m_Rows[static_cast<std::size_t>(m_nNextRow++)];
    // The time is read into a copy, so the caller's fTime changes only for a Taken row. aFields
    // has no such copy and may be overwritten by a row that is not Taken.
    float fRowTime = fTime;
    bool bTimeOk = true;
    if (!SplitGenerationLine(strLine, layout, SourceRunContext(pSource), aFields, fRowTime,
                             bTimeOk))
        return EGenerationRow::FormatError;
    if (!bTimeOk)
        return layout.bBadTimeIsFormatError ? EGenerationRow::FormatError : EGenerationRow::Skipped;
    fTime = fRowTime;
    return EGenerationRow::Taken;
}
