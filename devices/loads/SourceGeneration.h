#pragma once

#include "devices/loads/GenerationFile.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"

#include <string>
#include <vector>

class CArchive;
class CGLElement;

// When a source makes its next load, and the settings and data files that say so: a fixed or
// random interval, a start and an end time, a count limit, the windows of a distribution file,
// the timed rows of a generation file, a barcode file of sizes and colours, and whether the
// count pauses while the way is blocked. The part source and the pallet source derive from it
// beside CGLElement, so its accessors are theirs (and their properties' and type defaults');
// what differs between the two stays in each source: where its fields stand in its record, the
// columns of its generation file and what it takes from a row, what the count limit counts and
// how much room the next device must have for a load.
class CSourceGeneration
{
public:
    // The kinds of data file (ReadDataFile's nKind).
    enum : int
    {
        FILE_DISTRIBUTION = 101,
        FILE_GENERATION = 102,
        FILE_BARCODE = 103,
    };

    // ---- Settings ----
    float GetInterval() { return m_fInterval; }
    void SetInterval(float f) { m_fInterval = f; }
    int GetRandomGeneration() { return m_bRandomGeneration; }
    void SetRandomGeneration(int b) { m_bRandomGeneration = b != 0 ? 1 : 0; }
    int GetCurrentGenerationCount() { return m_nCurrentGenerationCount; }
    void SetCurrentGenerationCount(int n) { m_nCurrentGenerationCount = n; }
    float GetRandomGenerationMinTime() { return m_fRandomMinTime; }
    void SetRandomGenerationMinTime(float f) { m_fRandomMinTime = f; }
    float GetRandomGenerationMaxTime() { return m_fRandomMaxTime; }
    void SetRandomGenerationMaxTime(float f) { m_fRandomMaxTime = f; }
    int GetGenerationStartTimeFlag() { return m_bStartTimeFlag; }
    void SetGenerationStartTimeFlag(int b) { m_bStartTimeFlag = b != 0 ? 1 : 0; }
    float GetGenerationStartTime() { return m_fStartTime; }
    void SetGenerationStartTime(float f) { m_fStartTime = f; }
    int GetGenerationEndTimeFlag() { return m_bEndTimeFlag; }
    void SetGenerationEndTimeFlag(int b) { m_bEndTimeFlag = b != 0 ? 1 : 0; }
    float GetGenerationEndTime() { return m_fEndTime; }
    void SetGenerationEndTime(float f) { m_fEndTime = f; }
    int GetGenerationLimitCountFlag() { return m_bLimitCountFlag; }
    void SetGenerationLimitCountFlag(int b) { m_bLimitCountFlag = b != 0 ? 1 : 0; }
    int GetGenerationLimitCount() { return m_nLimitCount; }
    void SetGenerationLimitCount(int n) { m_nLimitCount = n; }
    int GetDistributionFile() { return m_bDistributionFile; }
    void SetDistributionFile(int b) { m_bDistributionFile = b != 0 ? 1 : 0; }
    std::string GetDistributionFileName() { return m_strDistributionFileName; }
    void SetDistributionFileName(const std::string& s) { m_strDistributionFileName = s; }
    int GetGenerationFile() { return m_bGenerationFile; }
    void SetGenerationFile(int b) { m_bGenerationFile = b != 0 ? 1 : 0; }
    std::string GetGenerationFileName() { return m_strGenerationFileName; }
    void SetGenerationFileName(const std::string& s) { m_strGenerationFileName = s; }
    int GetBarcodeFile() { return m_bBarcodeFile; }
    void SetBarcodeFile(int b) { m_bBarcodeFile = b != 0 ? 1 : 0; }
    std::string GetBarcodeFileName() { return m_strBarcodeFileName; }
    void SetBarcodeFileName(const std::string& s) { m_strBarcodeFileName = s; }
    int GetGenerationFormatBarcode() { return m_bFormatBarcode; }
    void SetGenerationFormatBarcode(int b) { m_bFormatBarcode = b != 0 ? 1 : 0; }
    int GetGenerationFormatGenerationTime() { return m_bFormatTime; }
    void SetGenerationFormatGenerationTime(int b) { m_bFormatTime = b != 0 ? 1 : 0; }
    int GetGenerationFormatDestination() { return m_bFormatDestination; }
    void SetGenerationFormatDestination(int b) { m_bFormatDestination = b != 0 ? 1 : 0; }
    int GetBarcodeFormatRGB() { return m_bFormatRGB; }
    void SetBarcodeFormatRGB(int b) { m_bFormatRGB = b != 0 ? 1 : 0; }
    int GetAddBoxInterval() { return m_nAddBoxInterval; }
    void SetAddBoxInterval(int n) { m_nAddBoxInterval = n; }

    // ---- State (tests, benchmarks) ----
    bool IsTableLoaded(int nKind) const;
    const std::vector<std::string>& GetTable(int nKind) const; // the barcode rows for another
    float GetDistributionInterval() const { return m_fWindowInterval; }
    float GetWindowStart() const { return m_fWindowStart; }
    bool IsWindowCurrent() const { return m_bWindowValid != 0; }

protected:
    // What paces the loads. A generation file with due times paces them itself, else a
    // distribution file's windows, else the interval.
    enum class ERule
    {
        Interval,
        Distribution,
        TimedFile
    };
    ERule GetRule() const
    {
        if (m_bGenerationFile && m_bFormatTime)
            return ERule::TimedFile;
        if (m_bDistributionFile)
            return ERule::Distribution;
        return ERule::Interval;
    }

    // The settings' defaults, the tables empty.
    void InitializeGeneration();
    // A new run: the first rows and windows again, no load counted.
    void ResetGenerationForRun();

    // ---- The step ----
    // Whole seconds of simulated time since the document's start date (0 without a document).
    static double SecondsSinceStart(const CGLElement* pSource);
    bool IsAtCountLimit() const
    {
        return m_bLimitCountFlag && !(m_nCurrentGenerationCount < m_nLimitCount);
    }
    // True when the interval's own limits hold the next load back: the count limit is reached,
    // or the clock is before the start or at or after the end time. A file's rule has neither.
    bool IsHeldBack(const CGLElement* pSource, ERule rule) const
    {
        if (rule != ERule::Interval)
            return false;
        if (IsAtCountLimit())
            return true;
        // Not "flag or flag": an end time of 0 leaves the window alone unless the start applies.
        if (m_bStartTimeFlag || m_fEndTime != 0.0f)
        {
            const double t = SecondsSinceStart(pSource);
            if (m_bStartTimeFlag && t < m_fStartTime)
                return true;
            if (m_bEndTimeFlag && t >= m_fEndTime)
                return true;
        }
        return false;
    }
    // With the distribution rule: true while the clock is inside the current window. A window
    // that has closed gives way to the next row, whose window is looked at a sub-step later.
    bool IsInWindow(CGLElement* pSource)
    {
        if (!m_bWindowValid)
            ReadNextDistributionRecord(pSource);
        if (!m_bWindowValid)
            return false;
        const double t = SecondsSinceStart(pSource);
        if (t < m_fWindowStart)
            return false;
        if (t >= m_fWindowEnd)
        {
            ReadNextDistributionRecord(pSource);
            return false;
        }
        return true;
    }
    // True when nothing but the count of the interval decides the next load: no file, no
    // start or end time to read and no count limit reached.
    bool IsPacedByCountAlone() const
    {
        return GetRule() == ERule::Interval && m_bGenerationFile == 0 && m_bStartTimeFlag == 0 &&
               m_fEndTime == 0.0f && !IsAtCountLimit();
    }
    // Counts the sub-step towards the next load; true when that load is due. A timed row that
    // passed its gate is due at once.
    bool CountAndIsDue(float fDt, ERule rule)
    {
        m_fElapsed += fDt;
        // Not >=: exactly one interval waits one more sub-step.
        if (rule == ERule::Interval)
            return m_fElapsed > m_fInterval;
        if (rule == ERule::Distribution)
            return m_fElapsed > m_fWindowInterval;
        return true;
    }
    // The next device has no room for the due load.
    void OnBlocked(float fDt)
    {
        if (m_nAddBoxInterval == 1)
            m_fElapsed -= fDt; // the count pauses while the way is blocked
    }
    // After a load was offered: the count starts towards the next one, and a random interval is
    // drawn again.
    void StartNextCount(ERule rule)
    {
        if (rule == ERule::Interval)
        {
            if (m_fElapsed > m_fInterval)
                m_fElapsed -= m_fInterval;
        }
        else if (rule == ERule::Distribution)
        {
            if (m_fElapsed > m_fWindowInterval)
                m_fElapsed -= m_fWindowInterval;
        }
        if (m_bRandomGeneration)
            m_fInterval = RandomBetween(m_fRandomMaxTime, m_fRandomMinTime);
    }

    // ---- Records of the data files ----
    // Takes the next window of the distribution file, reading the file first when it was not
    // read: its first load half an interval after it opens.
    void ReadNextDistributionRecord(CGLElement* pSource);
    // Takes the next generation row into aFields (its due time into the record), reading the
    // file in the source's layout first when it was not read; a file that cannot be read stops
    // the run. The record is none until the source has taken the row's fields.
    EGenerationRow TakeGenerationRow(CGLElement* pSource, const SGenerationLayout& layout,
                                     std::array<std::string, 8>& aFields);
    // Length, height, width and (with BarcodeFormatRGB) colour of the first barcode-file row
    // whose trimmed first column equals the trimmed barcode; outputs untouched on failure.
    bool LookUpBarcode(CGLElement* pSource, const std::string& strBarcode, float& fLength,
                       float& fHeight, float& fWidth, float& r, float& g, float& b);
    static void StopRun(CGLElement* pSource, const std::string& strReason);
    // A row of strFile that does not hold what the source needs: traced with the file and the
    // row, then shown as a device error; the row is passed over.
    static void ReportRecordError(CGLElement* pSource, const std::string& strFile,
                                  const std::string& strRow);
    // The generation row taken last (empty before the first).
    const std::string& TakenGenerationRow() const;

    // ---- Files ----
    static bool IsTableKind(int nKind)
    {
        return nKind == FILE_DISTRIBUTION || nKind == FILE_GENERATION || nKind == FILE_BARCODE;
    }
    const std::string& TableFileName(int nKind) const;
    // Reads the file of that kind (the generation file in the source's layout) into its table;
    // on failure the rows read before stay, and pstrReason, when given, says why.
    bool ReadTableFile(CGLElement* pSource, int nKind, const std::string& strPath,
                       const SGenerationLayout& layout, std::string* pstrReason = nullptr);

    // ---- Archive ----
    // How a source stores and reads a file name of a record from before names were paths.
    using FPlainNameField = void (*)(CArchive& ar, std::string& str);
    // The random interval, the end time, the count limit and the start time, in both records
    // since version nSince.
    void GenerationFields(CArchive& ar, int nVer, int nSince);
    // The distribution and generation file switches and names, the barcode file's name and the
    // formats both sources have, in that order.
    void FileFields(CArchive& ar, bool bAsPath, FPlainNameField fnPlainName);
    // Whether each file was read, then its rows: distribution, generation, barcode.
    void TableFields(CArchive& ar);

    float m_fElapsed = 0.0f;  // s towards the next load
    float m_fInterval = 1.0f; // s; redrawn after every load when random
    int m_bRandomGeneration = 0;
    float m_fRandomMaxTime = 2.0f, m_fRandomMinTime = 0.5f; // s
    int m_bEndTimeFlag = 0;
    float m_fEndTime = 0.0f; // s since the start date
    int m_bStartTimeFlag = 0;
    float m_fStartTime = 0.0f; // s since the start date
    float m_fReserved = 0.0f;
    int m_nLimitCount = 0, m_bLimitCountFlag = 0;
    int m_nCurrentGenerationCount = 0;
    int m_bDistributionFile = 0;
    std::string m_strDistributionFileName = "Distribution.dat";
    int m_bGenerationFile = 0;
    std::string m_strGenerationFileName = "Generation.dat";
    int m_bBarcodeFile = 0;
    std::string m_strBarcodeFileName = "Barcode.dat";
    int m_bFormatBarcode = 1, m_bFormatTime = 1, m_bFormatDestination = 1;
    int m_bFormatRGB = 0;
    int m_nAddBoxInterval = 0; // 1: the count pauses while the way is blocked

    // The generation row taken for the next load, kept until a load is accepted with it.
    int m_bRecordValid = 0;
    std::string m_strRecordBarcode = "b00001";
    float m_fRecordTime = 0.0f; // s since the start date
    std::string m_strRecordDestination = "UNKNOWN";
    // The distribution file's current window.
    int m_bWindowValid = 0;
    float m_fWindowStart = 0.0f, m_fWindowEnd = 0.0f; // s since the start date
    float m_fWindowInterval = 0.0f;                   // s between the window's loads
    int m_nGenerationRow = 0, m_nDistributionRow = 0; // the rows to take next

    // The files' rows as read; saved with the source.
    int m_bDistributionLoaded = 0, m_bGenerationLoaded = 0, m_bBarcodeLoaded = 0;
    std::vector<std::string> m_DistributionRows, m_GenerationRows, m_BarcodeRows;

private:
    CGenerationFile GenerationFile()
    {
        return CGenerationFile(m_bGenerationLoaded, m_GenerationRows, m_nGenerationRow);
    }
};

// A list of file rows in a record: the count, then the rows. Reading replaces the rows held.
void SerializeRows(CArchive& ar, std::vector<std::string>& rows);

// An accessor of the generation settings bound as an operation of the source class S. A property
// bound to it finds its element as an S, without the search a cast to this side base would take.
template <class S, class R, class... A>
auto SourceAccessor(R (CSourceGeneration::*pfn)(A...))
    -> PropertyBinding::SSideBaseOperation<S, CSourceGeneration, R(A...)>
{
    return {pfn};
}

// The generation settings' rows that stand in both sources' lists in this order: the random
// interval, the start and end time, the count limit, the data files and the generation formats
// up to the destination.
template <class S> void AddGenerationProperties(CPropertyList& list)
{
    using G = CSourceGeneration;
    auto a = [](auto pfn) { return SourceAccessor<S>(pfn); };
    AddTimeProperty(list, "RandomGenerationMinTime", a(&G::GetRandomGenerationMinTime),
                    a(&G::SetRandomGenerationMinTime));
    AddTimeProperty(list, "RandomGenerationMaxTime", a(&G::GetRandomGenerationMaxTime),
                    a(&G::SetRandomGenerationMaxTime));
    AddBoolProperty(list, "GenerationStartTimeFlag", a(&G::GetGenerationStartTimeFlag),
                    a(&G::SetGenerationStartTimeFlag));
    AddTimeProperty(list, "GenerationStartTime", a(&G::GetGenerationStartTime),
                    a(&G::SetGenerationStartTime));
    AddBoolProperty(list, "GenerationEndTimeFlag", a(&G::GetGenerationEndTimeFlag),
                    a(&G::SetGenerationEndTimeFlag));
    AddTimeProperty(list, "GenerationEndTime", a(&G::GetGenerationEndTime),
                    a(&G::SetGenerationEndTime));
    AddBoolProperty(list, "GenerationLimitCountFlag", a(&G::GetGenerationLimitCountFlag),
                    a(&G::SetGenerationLimitCountFlag));
    AddIntProperty(list, "GenerationLimitCount", a(&G::GetGenerationLimitCount),
                   a(&G::SetGenerationLimitCount));
    AddBoolProperty(list, "DistributionFile", a(&G::GetDistributionFile),
                    a(&G::SetDistributionFile));
    AddStringProperty(list, "DistributionFileName", a(&G::GetDistributionFileName),
                      a(&G::SetDistributionFileName));
    AddBoolProperty(list, "GenerationFile", a(&G::GetGenerationFile), a(&G::SetGenerationFile));
    AddStringProperty(list, "GenerationFileName", a(&G::GetGenerationFileName),
                      a(&G::SetGenerationFileName));
    AddBoolProperty(list, "BarcodeFile", a(&G::GetBarcodeFile), a(&G::SetBarcodeFile));
    AddStringProperty(list, "BarcodeFileName", a(&G::GetBarcodeFileName),
                      a(&G::SetBarcodeFileName));
    AddBoolProperty(list, "GenerationFormatBarcode", a(&G::GetGenerationFormatBarcode),
                    a(&G::SetGenerationFormatBarcode));
    AddBoolProperty(list, "GenerationFormatGenerationTime",
                    a(&G::GetGenerationFormatGenerationTime),
                    a(&G::SetGenerationFormatGenerationTime));
    AddBoolProperty(list, "GenerationFormatDestination", a(&G::GetGenerationFormatDestination),
                    a(&G::SetGenerationFormatDestination));
}

// The rows that follow a source's own generation formats: the barcode file's colour format and
// the pause while blocked.
template <class S> void AddBarcodeFormatProperties(CPropertyList& list)
{
    using G = CSourceGeneration;
    AddBoolProperty(list, "BarcodeFormatRGB", SourceAccessor<S>(&G::GetBarcodeFormatRGB),
                    SourceAccessor<S>(&G::SetBarcodeFormatRGB));
    AddIntProperty(list, "AddBoxInterval", SourceAccessor<S>(&G::GetAddBoxInterval),
                   SourceAccessor<S>(&G::SetAddBoxInterval));
}
