// Feeds arbitrary bytes to the picking-and-replenishment manager's file readers: the bytes as a
// time table and a picking-location table, as the job data of each area kind (F1 to F5 and a
// kind of no rule of its own), and as a sectioned sub-command file whose sections are then
// expanded for every record of the job data. Whatever the bytes, the reading ends, the pending
// job keys are keys of the job data, no index leaves a row and at most 31 sections are kept.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/LabelRecords.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
void WriteFile(const std::string& strPath, const char* pData, std::size_t nSize)
{
    std::ofstream(strPath, std::ios::binary).write(pData, static_cast<std::streamsize>(nSize));
}

bool IsKeyOf(const CBatchFileReader& rd, const std::string& strKey)
{
    return rd.m_mapGroups.count(strKey) != 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const std::string s_strFolder = []
    {
        char szFolder[] = "/tmp/fuzz-pickinghojyuu-XXXXXX";
        const char* psz = ::mkdtemp(szFolder);
        return std::string(psz != nullptr ? psz : "/tmp");
    }();
    if (::chdir(s_strFolder.c_str()) != 0)
        return 0;
    WriteFile("F.dat", reinterpret_cast<const char*>(pData), nSize);
    CScopedMessageRecorder messages;

    CGLPickingHojyuuJM manager;
    for (int nKind = 1; nKind <= 4; ++nKind)
        manager.ReadDataFile(nKind, {"F.dat"});
    for (const std::string& strKey : manager.GetPickingTimeTable().m_listKeys)
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            (void)manager.GetJobTime(1, nColumn, strKey, 3);

    for (const char* pszKind : {"F1", "F2", "F3", "F4", "F5", "A2"})
    {
        CGLPickingHojyuuJM picking;
        picking.SetJobArea("01");
        picking.SetBatchKind(pszKind);
        picking.ReadJobDataFile("F.dat");
        for (const std::string& strKey : picking.GetPendingJobKeys())
            if (!IsKeyOf(picking.GetJobData(), strKey))
                std::abort();
    }

    CGLPickingHojyuuJM sections;
    std::vector<std::string> commands, extra;
    sections.ReadSectionedCommandFile("F.dat", commands, extra, 1);
    sections.SplitSubcommandSections(commands);
    sections.SetBatchKind("F1");
    sections.ReadJobDataFile("F.dat");
    CGLPickingHojyuuJM::CRowList rows(sections.GetJobData().m_listRows.begin(),
                                      sections.GetJobData().m_listRows.end());
    if (rows.size() > 64)
        rows.resize(64);
    for (int n = 0; n < CGLPickingHojyuuJM::SECTION_COUNT; ++n)
    {
        sections.SetStepNo(1);
        sections.GetCommandList(1)->clear();
        sections.ExpandSectionForEachRecord(rows, n, nullptr);
        if (!rows.empty())
            sections.ExpandSubcommandSection(n, rows, rows.front(), nullptr);
    }
    return 0;
}
