#include "control/BatchFileReader.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBatchFileReader, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    READER_V2_ROWS = 2, // + rows
    READER_V3_KEY = 3,  // + key column
    READER_VERSION = READER_V3_KEY,
};

// A batch file holds a day's order lines, a few MiB at most; a larger file is not one, and its
// rows would only fill the memory.
constexpr std::uint64_t kMaxBatchFileBytes = std::uint64_t{64} << 20;

// A line arrives in pieces of at most this many bytes, its newline included.
constexpr std::size_t LINE_PIECE = 1023;

// The fields of one line; one pair of enclosing double quotes leaves each field.
std::vector<std::string> SplitLine(const std::string& strLine)
{
    std::vector<std::string> fields;
    std::string strRest = strLine;
    std::string strField;
    bool bFirst = true;
    for (;;)
    {
        const bool bCut = GetNextField(strRest, strField, ",");
        if (!bCut && !bFirst)
            break;
        if (!strField.empty() && strField.front() == '"' && strField.back() == '"')
            strField =
                strField.size() < 2 ? std::string() : strField.substr(1, strField.size() - 2);
        fields.push_back(strField);
        if (!bCut)
            break;
        bFirst = false;
    }
    return fields;
}
} // namespace

bool GetNextField(std::string& strRest, std::string& strField, const char* pszSeparators)
{
    // Split at tabs alone, leading and trailing tabs still mark empty fields.
    if (std::string_view(pszSeparators) == "\t")
        qtext::Trim(strRest, " \n");
    else
        qtext::Trim(strRest);
    const std::size_t nAt = strRest.find_first_of(pszSeparators);
    if (nAt == std::string::npos)
    {
        // Whether a field was taken is judged before its own trim: between tabs, a lone carriage
        // return is still an (empty) field.
        const bool bTaken = !strRest.empty();
        strField = qtext::Trimmed(strRest);
        strRest.clear();
        return bTaken;
    }
    strField = qtext::Trimmed(std::string_view(strRest).substr(0, nAt));
    strRest.erase(0, nAt + 1);
    return true;
}

struct CBatchFileReader::SFilter
{
    bool m_bArea1, m_bArea2, m_bPattern;
    int m_nAreaColumn1, m_nAreaColumn2, m_nPatternColumn;
    const std::vector<std::string>* m_pAreas;
    const std::string* m_pPattern;
    int m_nMaxFields;

    bool Passes(const std::vector<std::string>& fields, CElementDocServices* pDocument) const
    {
        auto field = [&fields](int n)
        {
            return n >= 0 && n < static_cast<int>(fields.size())
                       ? fields[static_cast<std::size_t>(n)]
                       : std::string();
        };
        auto listed = [&](int nColumn)
        {
            std::string strArea;
            return GetArea(field(nColumn), pDocument, strArea) &&
                   std::find(m_pAreas->begin(), m_pAreas->end(), strArea) != m_pAreas->end();
        };
        if (m_bArea1 && !listed(m_nAreaColumn1))
            return false;
        if (m_bArea2 && !listed(m_nAreaColumn2))
            return false;
        return !m_bPattern || MatchName(field(m_nPatternColumn), *m_pPattern);
    }
};

CBatchFileReader::~CBatchFileReader()
{
    Clear();
}

void CBatchFileReader::Clear()
{
    for (CStringArray* p : m_listRows)
        delete p;
    m_listRows.clear();
    m_listKeys.clear();
    m_mapGroups.clear();
}

int CBatchFileReader::ReadFile(const std::string& strPath, int nKeyColumn,
                               CElementDocServices* pDocument)
{
    return Read(strPath, nKeyColumn, pDocument, nullptr);
}

int CBatchFileReader::ReadFileFiltered(const std::string& strPath, int nKeyColumn, bool bArea1,
                                       int nAreaColumn1, bool bArea2, int nAreaColumn2,
                                       const std::vector<std::string>& areas, bool bPattern,
                                       int nPatternColumn, const std::string& strPattern,
                                       CElementDocServices* pDocument, int nMaxFields)
{
    const SFilter filter{bArea1,         bArea2, bPattern,    nAreaColumn1, nAreaColumn2,
                         nPatternColumn, &areas, &strPattern, nMaxFields};
    return Read(strPath, nKeyColumn, pDocument, &filter);
}

int CBatchFileReader::Read(const std::string& strPath, int nKeyColumn,
                           CElementDocServices* pDocument, const SFilter* pFilter)
{
    // Only a regular file within the limit is read: a pipe, a device or a larger file cannot be
    // opened as a batch file, and the trace says which file and why, as the message does not.
    std::string strReason;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        strPath.empty()
            ? nullptr
            : qpath::OpenRegularFile(qpath::ToNativePath(strPath), kMaxBatchFileBytes, &strReason),
        &std::fclose);
    if (file == nullptr)
    {
        if (pDocument != nullptr && !strPath.empty())
            pDocument->TraceEvent(strReason, 1, 5, nullptr);
        ShowMessageBox(430);
        Clear();
        return 0;
    }
    CFileLineReader reader(file.get());
    std::size_t nExpected = 0;
    int nLine = 0;
    std::string strLine;
    bool bNewline = false;
    for (bool bFirst = true;; bFirst = false)
    {
        if (!reader.Read(strLine, &bNewline))
        {
            // A file that fails part way is not a batch: answering with the rows read so far
            // would start it incomplete as if it had been read whole.
            if (reader.Failed())
            {
                if (pDocument != nullptr)
                    pDocument->TraceEvent(
                        qtext::Format("%s file read error occurred.", strPath.c_str()), 1, 7,
                        nullptr);
                Clear();
                return 0;
            }
            break;
        }
        // A byte-order mark in front of the text is no part of the first row's first field.
        if (bFirst)
            DropByteOrderMark(strLine);
        // Text as the fixed line buffer hands it over: pieces of LINE_PIECE bytes, the newline
        // counted in the last one.
        const std::size_t nBytes = strLine.size() + (bNewline ? 1 : 0);
        for (std::size_t nAt = 0; nAt < std::max<std::size_t>(nBytes, 1); nAt += LINE_PIECE)
        {
            ++nLine;
            const std::string strPiece = strLine.substr(std::min(nAt, strLine.size()), LINE_PIECE);
            if (strPiece.empty())
                continue;
            const std::vector<std::string> fields = SplitLine(strPiece);
            if (nExpected != 0 && fields.size() != nExpected)
            {
                if (pFilter != nullptr)
                    ShowMessageBox(qtext::Format(LoadResourceString(602).c_str(), nLine));
                else
                    ShowMessageBox(431);
                Clear();
                return 0;
            }
            nExpected = fields.size();
            if (pFilter != nullptr && pFilter->m_nMaxFields > 0 &&
                static_cast<int>(fields.size()) > pFilter->m_nMaxFields)
            {
                ShowMessageBox(
                    qtext::Format(LoadResourceString(601).c_str(), nLine, pFilter->m_nMaxFields));
                Clear();
                return 0;
            }
            if (pFilter == nullptr || pFilter->Passes(fields, pDocument))
                AddRow(fields);
        }
    }
    GroupRows(nKeyColumn);
    m_nKeyColumn = nKeyColumn;
    return 1;
}

std::size_t CBatchFileReader::AddRow(const std::vector<std::string>& fields)
{
    auto* pRow = new CStringArray;
    pRow->m_aTexts = fields;
    m_listRows.push_back(pRow);
    return m_listRows.size() - 1;
}

void CBatchFileReader::GroupRows(int nKeyColumn)
{
    for (CStringArray* pRow : m_listRows)
        AddRowToGroup(pRow, nKeyColumn);
}

int CBatchFileReader::AddRowToGroup(CStringArray* pRow, int nKeyColumn)
{
    if (nKeyColumn < 0 || static_cast<int>(pRow->m_aTexts.size()) < nKeyColumn + 1)
        return nKeyColumn;
    const std::string& strKey = pRow->m_aTexts[static_cast<std::size_t>(nKeyColumn)];
    auto [it, bNew] = m_mapGroups.try_emplace(strKey);
    if (bNew)
        m_listKeys.push_back(strKey);
    it->second.push_back(pRow);
    return nKeyColumn;
}

int CBatchFileReader::RemoveRow(CStringArray* pRow)
{
    const auto it = std::find(m_listRows.begin(), m_listRows.end(), pRow);
    if (it == m_listRows.end())
        return 0;
    m_listRows.erase(it);
    return 1;
}

bool CBatchFileReader::RemoveGroup(const std::string& strKey)
{
    m_mapGroups.erase(strKey);
    return true;
}

void CBatchFileReader::SortGroupsByColumn(int nColumn)
{
    std::vector<std::pair<std::string, std::string>> keyed; // (value, key), in key order
    for (const std::string& strKey : m_listKeys)
    {
        const auto it = m_mapGroups.find(strKey);
        if (it == m_mapGroups.end() || it->second.empty() || nColumn < 0 ||
            static_cast<int>(it->second.front()->m_aTexts.size()) < nColumn + 1)
            continue;
        keyed.emplace_back(it->second.front()->m_aTexts[static_cast<std::size_t>(nColumn)], strKey);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_listKeys.clear();
    for (auto& [strValue, strKey] : keyed)
        m_listKeys.push_back(std::move(strKey));
}

int CBatchFileReader::SetRows(const std::vector<CStringArray*>& rows, int nKeyColumn)
{
    for (const CStringArray* pRow : rows)
        if (pRow != nullptr)
            AddRow(pRow->m_aTexts);
    GroupRows(nKeyColumn);
    return 1;
}

bool CBatchFileReader::GetArea(const std::string& strText, CElementDocServices* pDocument,
                               std::string& strArea)
{
    // Eleven bytes of the code page: an area of one double-byte character fills the first two.
    const std::string strBytes = strText.size() >= 11 ? CodePageBytes(strText) : std::string();
    if (strBytes.size() == 11 && strBytes[2] == '-' && strBytes[5] == '-' && strBytes[8] == '-')
    {
        strArea = CodePageLeft(strText, 2);
        return true;
    }
    CGLElement* pElement = pDocument ? pDocument->FindElementByName(strText) : nullptr;
    if (pElement == nullptr)
        return false;
    strArea = pElement->GetWorkArea();
    return true;
}

void CBatchFileReader::Serialize(CArchive& ar)
{
    // A newer record is refused: the reader sits inside its owner's record, and fields a newer
    // version adds after the key column would be read as the owner's next ones.
    const int nVer = ar.SerializeVersion(READER_VERSION, "CBatchFileReader");
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_listRows);
        ar << static_cast<std::int32_t>(m_nKeyColumn);
        return;
    }
    Clear();
    if (nVer >= READER_V2_ROWS)
        ar.ReadOwnedObjectList(m_listRows);
    ar.Field(nVer, READER_V3_KEY, m_nKeyColumn);
    for (const CStringArray* pRow : m_listRows)
        if (pRow == nullptr)
            throw CArchiveException(CArchiveException::generic,
                                    "The model file is damaged: a data file row is missing.");
    GroupRows(m_nKeyColumn);
}
