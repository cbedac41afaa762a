#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <string>
#include <unordered_map>
#include <vector>

class CElementDocServices;

// Cuts the next field off a separated text: the rest is trimmed at both ends first (with a
// single tab as the separator, of blanks and line feeds only, so that edge tabs keep their empty
// fields); with a separator in it the field is the trimmed text before the first one and the rest
// what follows; without, the field is the whole rest and the rest becomes empty. False when no
// separator was found and the field is empty.
bool GetNextField(std::string& strRest, std::string& strField, const char* pszSeparators);

// Reads a comma-separated data file into rows of fields and groups the rows by the text of one
// key column. Devices that read data files hold one each and keep it in their record.
class CBatchFileReader : public CObject
{
    DECLARE_SERIAL(CBatchFileReader)
public:
    CBatchFileReader() = default;
    ~CBatchFileReader() override;
    CBatchFileReader(const CBatchFileReader&) = delete;
    CBatchFileReader& operator=(const CBatchFileReader&) = delete;

    void Serialize(CArchive& ar) override;

    // Empties rows, keys and groups; the key column stays.
    void Clear();
    // 1 with the file's rows grouped by the key column; 0 after a reported failure (the reader
    // is then empty). The document, when given, records in its trace why the file could not be
    // opened, or that it failed while it was read.
    int ReadFile(const std::string& strPath, int nKeyColumn,
                 CElementDocServices* pDocument = nullptr);
    // As ReadFile, keeping only rows whose area columns name listed areas and whose pattern
    // column matches the pattern, each test when it is on; nMaxFields > 0 refuses wider rows.
    int ReadFileFiltered(const std::string& strPath, int nKeyColumn, bool bArea1, int nAreaColumn1,
                         bool bArea2, int nAreaColumn2, const std::vector<std::string>& areas,
                         bool bPattern, int nPatternColumn, const std::string& strPattern,
                         CElementDocServices* pDocument, int nMaxFields);
    std::size_t AddRow(const std::vector<std::string>& fields);
    void GroupRows(int nKeyColumn);
    int AddRowToGroup(CStringArray* pRow, int nKeyColumn);
    // Unlinks the row from the row list only; the caller takes it out of its group and deletes it.
    int RemoveRow(CStringArray* pRow);
    bool RemoveGroup(const std::string& strKey); // the key stays in the key list
    // Orders the keys, stably, by the text in the column of each group's first row; keys
    // without such a text leave the key list.
    void SortGroupsByColumn(int nColumn);
    // Appends copies of the rows and groups all rows by the key column.
    int SetRows(const std::vector<CStringArray*>& rows, int nKeyColumn);

    // The area of a location code (its first two characters) or of a named element (its work
    // area); false when neither.
    static bool GetArea(const std::string& strText, CElementDocServices* pDocument,
                        std::string& strArea);

    std::vector<CStringArray*> m_listRows; // owned, in file order
    std::vector<std::string> m_listKeys;
    std::unordered_map<std::string, std::vector<CStringArray*>> m_mapGroups; // rows not owned
    int m_nKeyColumn = 0;

private:
    struct SFilter;
    int Read(const std::string& strPath, int nKeyColumn, CElementDocServices* pDocument,
             const SFilter* pFilter);
};
