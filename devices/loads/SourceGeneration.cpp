// When a source makes its next load: the settings, the distribution windows and the data files
// the part source and the pallet source share.
#include "devices/loads/SourceGeneration.h"

#include "devices/loads/SourceDataFiles.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/RunContext.h"
#include "kernel/TextFunctions.h"
#include "kernel/TimeFunctions.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Supplies a source with the rows of up to three data files and keeps the settings that pace its
// loads. A table is read when a row is first needed and marked as loaded; after that, cursors walk
// the distribution and generation rows, while barcode rows are searched. A file that cannot be
// read ends in StopRun, a bad distribution row in ReportRecordError, and the two share no path.
// The window read here fills the fields that the header's inline step methods compare with the
// clock. The archive methods store settings, loaded flags and rows in a fixed order, the same for
// writing and reading.
void SerializeRows(CArchive& ar, std::vector<std::string>& rows)
{
    if (ar.IsStoring())
        ar.WriteStringList(rows);
    else
    {
        rows.clear();
        ar.ReadStringList(rows);
    }
}

void CSourceGeneration::InitializeGeneration()
{
    m_fElapsed = 0.0f;
    m_fInterval = 1.0f;
    m_bRandomGeneration = 0;
    m_fRandomMaxTime = 2.0f;
    m_fRandomMinTime = 0.5f;
    m_bEndTimeFlag = m_bStartTimeFlag = 0;
    m_fEndTime = m_fStartTime = m_fReserved = 0.0f;
    m_nLimitCount = m_bLimitCountFlag = m_nCurrentGenerationCount = 0;
    m_bDistributionFile = m_bGenerationFile = m_bBarcodeFile = 0;
    m_strDistributionFileName = "Distribution.dat";
    m_strGenerationFileName = "Generation.dat";
    m_strBarcodeFileName = "Barcode.dat";
    m_bFormatBarcode = m_bFormatTime = m_bFormatDestination = 1;
    m_bFormatRGB = 0;
    m_nAddBoxInterval = 0;
    m_bRecordValid = m_bWindowValid = 0;
    m_strRecordBarcode = "b00001";
    m_fRecordTime = 0.0f;
    m_strRecordDestination = "UNKNOWN";
    m_fWindowStart = m_fWindowEnd = m_fWindowInterval = 0.0f;
    m_nGenerationRow = m_nDistributionRow = 0;
    // With these flags at 0, the next method that needs a row reads its file again, so they are
    // cleared together with the rows.
    m_bDistributionLoaded = m_bGenerationLoaded = m_bBarcodeLoaded = 0;
    m_DistributionRows.clear();
    m_GenerationRows.clear();
    m_BarcodeRows.clear();
}

void CSourceGeneration::ResetGenerationForRun()
{
    // The loaded flags and the rows stay, so a new run starts again from the first row without
    // reading the files a second time.
    m_bRecordValid = m_bWindowValid = 0;
    m_nGenerationRow = m_nDistributionRow = 0;
    m_nCurrentGenerationCount = 0;
    m_fElapsed = 0.0f;
}

// ---- Time ----

double CSourceGeneration::SecondsSinceStart(const CGLElement* pSource)
{
    const CElementDocServices* pDoc = pSource->m_pDocument;
    if (pDoc == nullptr)
        return 0.0;
    // The difference is in days, so 1.5 days give 129600. The cast drops the fraction: 12.7 s
    // reads as 12, while 59.999999 s is lifted past 60 and reads as 60.
    const double dDays = (pDoc->GetSimulationTime() - pDoc->GetStartDate()).GetTotalDays();
    // Whole seconds; the small addition keeps a clock that lands a hair below a second on it.
    return static_cast<double>(static_cast<long long>(dDays * 86400.0 + 5.787037037037037e-06));
}

// ---- Records ----

// A table the source cannot go on without: the user is told which source stopped the run and why
// (the text the reader traced or showed), and the run stops with result code 1.
void CSourceGeneration::StopRun(CGLElement* pSource, const std::string& strReason)
{
    // Without a document nothing is thrown and control comes back, which is why the callers still
    // return a failure of their own after this call. The "%s" keeps a percent sign in the reason
    // from being taken as a format.
    if (pSource->m_pDocument != nullptr)
        ReportDeviceMessage(pSource, 1, 0, "%s", strReason.c_str()); // throws: the step ends here
}

void CSourceGeneration::ReportRecordError(CGLElement* pSource, const std::string& strFile,
                                          const std::string& strRow)
{
    if (pSource->m_pDocument != nullptr)
        pSource->m_pDocument->TraceEvent(LogTextDataFormatError(strFile, strRow), 1, 6, pSource);
    ReportDeviceMessage(pSource, 1, 1, "%s", LoadResourceString(12106).c_str());
}

const std::string& CSourceGeneration::TakenGenerationRow() const
{
    static const std::string s_strNone;
    // The cursor names the row to take next, so the one taken last stands just before it: cursor 3
    // gives index 2, cursor 0 gives -1 and the empty text. The upper check covers a table that is
    // now shorter than the cursor.
    const int n = m_nGenerationRow - 1;
    return n >= 0 && n < static_cast<int>(m_GenerationRows.size())
               ? m_GenerationRows[static_cast<std::size_t>(n)]
               : s_strNone;
}

void CSourceGeneration::ReadNextDistributionRecord(CGLElement* pSource)
{
    // Cleared first, so every early return below leaves no current window; the flag is the
    // method's only answer to IsInWindow.
    m_bWindowValid = 0;
    if (!m_bDistributionLoaded)
    {
        std::string strReason;
        if (!ReadTableFile(pSource, FILE_DISTRIBUTION, m_strDistributionFileName, {}, &strReason))
        {
            StopRun(pSource, strReason);
            return;
        }
    }
    // After the last row this returns quietly with no window: the end of the table is not an
    // error, and the source simply makes no more loads by this rule.
    if (m_nDistributionRow < 0 || m_nDistributionRow >= static_cast<int>(m_DistributionRows.size()))
        return;
    // The cursor moves on before the row is parsed, so a bad row is reported once and the next
    // call takes the one after it.
    const std::string& strLine = m_DistributionRows[static_cast<std::size_t>(m_nDistributionRow++)];
    CRunContext* pContext = SourceRunContext(pSource);
    std::string strStart, strEnd;
    int nCount = 0;
    float fStart = 0.0f, fEnd = 0.0f;
    if (!ParseTimeRangeLine(strLine, strStart, strEnd, nCount, pContext) ||
        !TimeTextToSeconds(strStart, fStart, pContext) ||
        !TimeTextToSeconds(strEnd, fEnd, pContext))
    {
        ReportRecordError(pSource, m_strDistributionFileName, strLine);
        return;
    }
    // Set only when the whole row has been understood; a bad row never leaves a half-changed
    // window marked as valid.
    m_fWindowStart = fStart;
    m_fWindowEnd = fEnd;
    m_bWindowValid = 1;
    // A count of 0 gives an infinite interval: no load in that window. A count below 0 asks for
    // none as well; as written its interval would be below 0, and a load due every sub-step.
    m_fWindowInterval = (fEnd - fStart) / static_cast<float>(std::max(nCount, 0));
    // A window from 3600 to 7200 with 6 loads has an interval of 600 and starts the count at 300,
    // so the first load is due once a little over 300 s more are counted. With an infinite
    // interval the count is infinite too, and the strict comparison in CountAndIsDue stays false.
    m_fElapsed = m_fWindowInterval * 0.5f; // the first load half an interval after the opening
}

EGenerationRow CSourceGeneration::TakeGenerationRow(CGLElement* pSource,
                                                    const SGenerationLayout& layout,
                                                    std::array<std::string, 8>& aFields)
{
    m_bRecordValid = 0;
    std::string strReason;
    const EGenerationRow row = GenerationFile().TakeNext(pSource, m_strGenerationFileName, layout,
                                                         aFields, m_fRecordTime, &strReason);
    // Only an unread file is handled here; any other outcome goes back to the source, which
    // decides what to do with the row.
    if (row == EGenerationRow::NotLoaded)
        StopRun(pSource, strReason);
    return row;
}

bool CSourceGeneration::LookUpBarcode(CGLElement* pSource, const std::string& strBarcode,
                                      float& fLength, float& fHeight, float& fWidth, float& r,
                                      float& g, float& b)
{
    // The first lookup pays for reading the file; later ones search the rows held.
    if (!m_bBarcodeLoaded)
    {
        std::string strReason;
        if (!ReadTableFile(pSource, FILE_BARCODE, m_strBarcodeFileName, {}, &strReason))
        {
            StopRun(pSource, strReason);
            return false;
        }
    }
    return LookUpBarcodeRow(pSource, m_BarcodeRows, m_strBarcodeFileName, strBarcode, m_bFormatRGB,
                            fLength, fHeight, fWidth, r, g, b);
}

// ---- Files ----

bool CSourceGeneration::IsTableLoaded(int nKind) const
{
    // An unknown kind counts as not loaded, whereas TableFileName and GetTable fall through to the
    // barcode file.
    return nKind == FILE_DISTRIBUTION ? m_bDistributionLoaded != 0
           : nKind == FILE_GENERATION ? m_bGenerationLoaded != 0
           : nKind == FILE_BARCODE    ? m_bBarcodeLoaded != 0
                                      : false;
}

const std::vector<std::string>& CSourceGeneration::GetTable(int nKind) const
{
    return nKind == FILE_DISTRIBUTION ? m_DistributionRows
           : nKind == FILE_GENERATION ? m_GenerationRows
                                      : m_BarcodeRows;
}

const std::string& CSourceGeneration::TableFileName(int nKind) const
{
    return nKind == FILE_DISTRIBUTION ? m_strDistributionFileName
           : nKind == FILE_GENERATION ? m_strGenerationFileName
                                      : m_strBarcodeFileName;
}

bool CSourceGeneration::ReadTableFile(CGLElement* pSource, int nKind, const std::string& strPath,
                                      const SGenerationLayout& layout, std::string* pstrReason)
{
    // Only generation rows depend on the source's own columns; for the other two kinds the layout
    // is ignored, so callers pass an empty one.
    if (nKind == FILE_GENERATION)
        return GenerationFile().Read(pSource, strPath, layout, pstrReason);
    CRunContext* pContext = SourceRunContext(pSource);
    auto fnValid = [&](const std::string& strLine)
    {
        if (nKind == FILE_DISTRIBUTION)
        {
            // The parsed parts are thrown away, as only success counts here. The two times are not
            // turned into seconds yet, so a row accepted now can still be reported by
            // ReadNextDistributionRecord.
            std::string s1, s2;
            int n = 0;
            return ParseTimeRangeLine(strLine, s1, s2, n, pContext);
        }
        // Checked against the colour setting at the time of reading. Turning colour on later does
        // not check the rows again; a row lacking the columns then shows up in the lookup.
        return !strLine.empty() && CheckCsvFieldCount(strLine, m_bFormatRGB);
    };
    const bool bDistribution = nKind == FILE_DISTRIBUTION;
    // The loaded flag is set only after success: a failed first read is tried again by the next
    // taker, and a failed later read leaves the old rows in use.
    if (!ReadSourceRows(pSource, strPath, fnValid,
                        bDistribution ? m_DistributionRows : m_BarcodeRows, pstrReason))
        return false; // the rows read before stay
    (bDistribution ? m_bDistributionLoaded : m_bBarcodeLoaded) = 1;
    // The distribution cursor is not moved here; only InitializeGeneration and
    // ResetGenerationForRun take it back to the first row.
    return true;
}

// ---- Archive ----

void CSourceGeneration::GenerationFields(CArchive& ar, int nVer, int nSince)
{
    // The order of these calls is the stored format, so a field moved or inserted shifts
    // everything after it. The explicit 32-bit type fixes the stored width of the int members.
    ar.Field<std::int32_t>(nVer, nSince, m_bRandomGeneration);
    ar.Field(nVer, nSince, m_fRandomMaxTime);
    ar.Field(nVer, nSince, m_fRandomMinTime);
    ar.Field<std::int32_t>(nVer, nSince, m_bEndTimeFlag);
    ar.Field(nVer, nSince, m_fEndTime);
    ar.Field<std::int32_t>(nVer, nSince, m_nLimitCount);
    ar.Field<std::int32_t>(nVer, nSince, m_bLimitCountFlag);
    ar.Field<std::int32_t>(nVer, nSince, m_nCurrentGenerationCount);
    ar.Field<std::int32_t>(nVer, nSince, m_bStartTimeFlag);
    ar.Field(nVer, nSince, m_fStartTime);
    ar.Field(nVer, nSince, m_fReserved);
}

void CSourceGeneration::FileFields(CArchive& ar, bool bAsPath, FPlainNameField fnPlainName)
{
    // Paths need separate calls for writing and reading, while fnPlainName is handed the archive
    // and serves both directions.
    auto name = [&](std::string& str)
    {
        if (!bAsPath)
            fnPlainName(ar, str);
        else if (ar.IsStoring())
            WritePathToArchive(ar, str);
        else
            str = ReadPathFromArchive(ar);
    };
    ar.Field<std::int32_t>(m_bDistributionFile);
    name(m_strDistributionFileName);
    ar.Field<std::int32_t>(m_bGenerationFile);
    name(m_strGenerationFileName);
    // No switch goes before this name, unlike the two above: m_bBarcodeFile is not part of this
    // block.
    name(m_strBarcodeFileName);
    ar.Field<std::int32_t>(m_bFormatBarcode);
    ar.Field<std::int32_t>(m_bFormatRGB);
    ar.Field<std::int32_t>(m_bFormatBarcode); // stored twice; the second one is kept
    ar.Field<std::int32_t>(m_bFormatTime);
    ar.Field<std::int32_t>(m_bFormatDestination);
}

void CSourceGeneration::TableFields(CArchive& ar)
{
    // The flags travel with the rows, so a source read back with its tables marked as loaded runs
    // on the stored rows without opening the files.
    ar.Field<std::int32_t>(m_bDistributionLoaded);
    ar.Field<std::int32_t>(m_bGenerationLoaded);
    ar.Field<std::int32_t>(m_bBarcodeLoaded);
    SerializeRows(ar, m_DistributionRows);
    SerializeRows(ar, m_GenerationRows);
    SerializeRows(ar, m_BarcodeRows);
}
