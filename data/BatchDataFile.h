#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGLElement;

// One line of a batch data file: the group name (column 1), five texts (columns 2 to 6), the
// count of column 7 and a mark that the plan readers set.
struct CBatchDataRecord
{
    std::string m_strKey, m_strCol2, m_strCol3, m_strCol4, m_strCol5, m_strCol6;
    std::int32_t m_nValue = 0;
    std::int32_t m_nMark = 0;
};

// Consecutive lines of one group name, in file order.
struct CBatchDataGroup
{
    std::string m_strName;
    std::string m_strSpare;
    std::int32_t m_nDistinctCount = 0; // different column-2 texts among the records
    std::vector<std::unique_ptr<CBatchDataRecord>> m_Records;
};

// A tab-separated table of batch records read into groups, with the look-ups the batch
// controllers and the sorting stations make on it. All comparisons are exact.
class CBatchDataFile
{
public:
    CBatchDataFile() = default;
    CBatchDataFile(const CBatchDataFile&) = delete;
    CBatchDataFile& operator=(const CBatchDataFile&) = delete;
    virtual ~CBatchDataFile();

    // Appends the file's records; 1 when the whole file was read, 0 for an empty name, a file
    // that cannot be opened or a failed read (what was read before stays). A failed read is
    // traced on the owner's document. The texts are kept as the other files of the batch
    // controllers are: CP932 (or UTF-8 after a byte-order mark) read into UTF-8.
    virtual int ReadFile(const std::string& strPath, CGLElement* pOwner = nullptr);
    // Null for an unknown group or an index outside the group.
    virtual const CBatchDataRecord* GetRecord(const std::string& strGroup, int nIndex) const;
    virtual int GetDistinctCount(const std::string& strGroup) const;
    // Called for each line read with the name of the group it joined: the last group of that
    // name counts the text when it now holds it once; earlier groups of the name are left alone.
    virtual void CountDistinct(const std::string& strGroup, const std::string& strCol2);
    // The sum of the matching records' counts, exact for any number of 32-bit counts.
    virtual std::int64_t SumValue(const std::string& strGroup, const std::string& strCol2,
                                  const std::string& strCol4) const;
    virtual std::int64_t SumGroup(const std::string& strGroup) const;
    // Marks the first matching record and answers its column 3; empty when none matches.
    virtual std::string FindAndMark(const std::string& strGroup, const std::string& strCol2,
                                    const std::string& strCol4, int nMark);
    virtual int GetMarkOf(const std::string& strCol3) const;
    virtual void Clear();

    int GetGroupCount() const { return static_cast<int>(m_Groups.size()); }
    int GetRecordCount() const;

private:
    void AddLine(const std::string& strLine, std::string& strPrevKey);

    std::vector<std::unique_ptr<CBatchDataGroup>> m_Groups;
};
