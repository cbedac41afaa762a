// Feeds arbitrary bytes to the job manager's file readers: the bytes split at their first zero
// byte into two command files (A.dat, then B.dat), read as command list 1 with their includes,
// directives and comments; then the whole bytes as a job data file. Whatever the bytes, the
// reading ends, the parameter tables keep their sizes and a job data file queues nothing in the
// base manager. A bypass picking manager of area D8 reads the same bytes as its job data: one
// job per picking list, and each list's instruction lines and picking-list text are written.
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLJobManager.h"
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const std::string s_strFolder = []
    {
        char szFolder[] = "/tmp/fuzz-jobfiles-XXXXXX";
        const char* psz = ::mkdtemp(szFolder);
        return std::string(psz != nullptr ? psz : "/tmp");
    }();
    if (::chdir(s_strFolder.c_str()) != 0)
        return 0;
    const auto* pText = reinterpret_cast<const char*>(pData);
    std::size_t nSplit = 0;
    while (nSplit < nSize && pData[nSplit] != 0)
        ++nSplit;
    WriteFile("A.dat", pText, nSplit);
    WriteFile("B.dat", pText + std::min(nSize, nSplit + 1), nSize - std::min(nSize, nSplit + 1));
    WriteFile("D.csv", pText, nSize);
    CScopedMessageRecorder messages;
    CGLJobManager manager;
    manager.SetJobFileName1("A.dat");
    manager.ReadCommandFileInto(1);
    if (manager.GetParameterRows().size() != CGLJobManager::LARGE_PARAMETER_ROWS ||
        manager.GetListParameterRows().size() != CGLJobManager::SMALL_PARAMETER_ROWS)
        std::abort();
    if (manager.ReadJobDataFile("D.csv") || !manager.GetJobQueue().empty())
        std::abort();
    CGLBypassPickingJM picking;
    picking.SetBatchKind("D8");
    if (!picking.ReadJobDataFile("D.csv"))
        return 0;
    if (picking.GetJobQueue().size() != picking.GetJobData().m_listKeys.size())
        std::abort();
    CGLElement worker;
    for (const std::string& strKey : picking.GetJobData().m_listKeys)
    {
        CGLBypassPickingJM::CRowList rows;
        const auto& group = picking.GetJobData().m_mapGroups[strKey];
        if (!group.empty() && group.front()->m_aTexts.size() > CGLBypassPickingJM::COLUMN_LOCATION)
            picking.SetJobArea(
                group.front()->m_aTexts[CGLBypassPickingJM::COLUMN_LOCATION].substr(0, 2));
        if (!picking.GetJobRows(rows, strKey))
            std::abort();
        picking.GetCommandList(1)->clear();
        picking.BuildAreaJobText(&worker, rows, strKey);
        picking.BuildPickingListText(strKey);
    }
    return 0;
}
