// The batch data table: reading the file into groups and the look-ups on it.
#include "data/BatchDataFile.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// The shipping data of a day's batches: some hundred thousand short lines at most.
constexpr std::uint64_t kMaxBatchDataBytes = std::uint64_t{64} << 20;
} // namespace

CBatchDataFile::~CBatchDataFile()
{
    Clear();
}

void CBatchDataFile::Clear()
{
    m_Groups.clear();
}

int CBatchDataFile::GetRecordCount() const
{
    int n = 0;
    for (const auto& pGroup : m_Groups)
        n += static_cast<int>(pGroup->m_Records.size());
    return n;
}

int CBatchDataFile::ReadFile(const std::string& strPath, CGLElement* pOwner)
{
    if (strPath.empty())
        return 0;
    // Only a regular file is opened: a missing one, a folder, a pipe, a device or one that may not
    // be read answers 0 untraced. Files here take no share lock, so a writer is not kept out.
    const std::string strNative = qpath::ToNativePath(strPath);
    std::FILE* pFile = qpath::OpenRegularFile(strNative, std::numeric_limits<std::uint64_t>::max());
    if (pFile == nullptr)
        return 0;
    // A read that fails (or runs past the limit) ends the reading: the lines read whole before it
    // stay, the one it cut is dropped, and the failure is traced on the owner's document.
    std::string strBytes;
    bool bFailed = false;
    std::vector<char> aBuffer(std::size_t{1} << 16);
    for (;;)
    {
        const std::size_t nRead = std::fread(aBuffer.data(), 1, aBuffer.size(), pFile);
        strBytes.append(aBuffer.data(), nRead);
        if (strBytes.size() > kMaxBatchDataBytes)
        {
            bFailed = true;
            break;
        }
        if (nRead < aBuffer.size())
        {
            bFailed = std::ferror(pFile) != 0;
            break;
        }
    }
    std::fclose(pFile);
    if (bFailed)
    {
        const std::size_t nLineEnd = strBytes.rfind('\n');
        strBytes.resize(nLineEnd == std::string::npos ? 0 : nLineEnd + 1);
    }
    // Decoded as the schedules and plans are, so that batch, area and store names compare equal
    // across the files whatever characters they hold.
    std::istringstream file(DecodeFileText(strBytes));
    std::string strLine;
    // Each reading starts its own first group: a first line only joins the last group when
    // its name is empty, as the previous name of a reading starts empty.
    std::string strPrevKey;
    while (GetTextLine(file, strLine))
    {
        if (strLine.compare(0, 2, "//") == 0)
            continue;
        AddLine(strLine, strPrevKey);
    }
    if (bFailed)
    {
        if (pOwner != nullptr && pOwner->m_pDocument != nullptr)
            pOwner->m_pDocument->TraceEvent(strPath + " file read error occurred.", 1, 7, pOwner);
        return 0;
    }
    return 1;
}

void CBatchDataFile::AddLine(const std::string& strLine, std::string& strPrevKey)
{
    const std::vector<std::string> fields = qtext::Split(strLine, '\t');
    auto field = [&fields](std::size_t i) -> const std::string&
    {
        static const std::string strEmpty;
        return i < fields.size() ? fields[i] : strEmpty;
    };
    auto pRecord = std::make_unique<CBatchDataRecord>();
    pRecord->m_strKey = field(0);
    pRecord->m_strCol2 = field(1);
    pRecord->m_strCol3 = field(2);
    pRecord->m_strCol4 = field(3);
    pRecord->m_strCol5 = field(4);
    pRecord->m_strCol6 = field(5);
    pRecord->m_nValue = qtext::Atoi(field(6));
    // A first line with an empty name and no group to join starts a group of that (empty) name
    // rather than being lost.
    if (m_Groups.empty() || pRecord->m_strKey != strPrevKey)
    {
        auto pGroup = std::make_unique<CBatchDataGroup>();
        pGroup->m_strName = pRecord->m_strKey;
        m_Groups.push_back(std::move(pGroup));
    }
    strPrevKey = pRecord->m_strKey;
    const std::string strCol2 = pRecord->m_strCol2;
    CBatchDataGroup& group = *m_Groups.back();
    group.m_Records.push_back(std::move(pRecord));
    // Counted under the name of the group it joined, which a nameless first line of a later
    // reading does not share.
    CountDistinct(group.m_strName, strCol2);
}

const CBatchDataRecord* CBatchDataFile::GetRecord(const std::string& strGroup, int nIndex) const
{
    for (const auto& pGroup : m_Groups)
    {
        if (pGroup->m_strName != strGroup)
            continue;
        if (nIndex < 0 || nIndex >= static_cast<int>(pGroup->m_Records.size()))
            return nullptr;
        return pGroup->m_Records[static_cast<std::size_t>(nIndex)].get();
    }
    return nullptr;
}

int CBatchDataFile::GetDistinctCount(const std::string& strGroup) const
{
    for (const auto& pGroup : m_Groups)
        if (pGroup->m_strName == strGroup)
            return pGroup->m_nDistinctCount;
    return 0;
}

void CBatchDataFile::CountDistinct(const std::string& strGroup, const std::string& strCol2)
{
    // Only the group a line joins, the last of its name, counts it: an earlier group of the
    // same name does not hold the line, and counting it there too would give that group more
    // different texts than its records have.
    for (auto it = m_Groups.rbegin(); it != m_Groups.rend(); ++it)
    {
        CBatchDataGroup& group = **it;
        if (group.m_strName != strGroup)
            continue;
        int nSame = 0;
        for (const auto& pRecord : group.m_Records)
            if (pRecord->m_strCol2 == strCol2)
                ++nSame;
        if (nSame == 1)
            ++group.m_nDistinctCount;
        return;
    }
}

std::int64_t CBatchDataFile::SumValue(const std::string& strGroup, const std::string& strCol2,
                                      const std::string& strCol4) const
{
    std::int64_t nSum = 0;
    for (const auto& pGroup : m_Groups)
        if (pGroup->m_strName == strGroup)
            for (const auto& pRecord : pGroup->m_Records)
                if (pRecord->m_strCol2 == strCol2 && pRecord->m_strCol4 == strCol4)
                    nSum += pRecord->m_nValue;
    return nSum;
}

std::int64_t CBatchDataFile::SumGroup(const std::string& strGroup) const
{
    std::int64_t nSum = 0;
    for (const auto& pGroup : m_Groups)
        if (pGroup->m_strName == strGroup)
            for (const auto& pRecord : pGroup->m_Records)
                nSum += pRecord->m_nValue;
    return nSum;
}

std::string CBatchDataFile::FindAndMark(const std::string& strGroup, const std::string& strCol2,
                                        const std::string& strCol4, int nMark)
{
    for (auto& pGroup : m_Groups)
        if (pGroup->m_strName == strGroup)
            for (auto& pRecord : pGroup->m_Records)
                if (pRecord->m_strCol2 == strCol2 && pRecord->m_strCol4 == strCol4)
                {
                    pRecord->m_nMark = nMark;
                    return pRecord->m_strCol3;
                }
    return {};
}

int CBatchDataFile::GetMarkOf(const std::string& strCol3) const
{
    for (const auto& pGroup : m_Groups)
        for (const auto& pRecord : pGroup->m_Records)
            if (pRecord->m_strCol3 == strCol3)
                return pRecord->m_nMark;
    return 0;
}
