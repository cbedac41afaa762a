// Feeds arbitrary bytes, as a file, to the controllers' text readers: the master's schedule list
// and schedule, the sorting station's batch, shooter, sorter and timetable plans, and the batch
// data table, the batch controller's batch list and shipping controller 2's quantity and route
// files. Whatever the bytes, the readers end; a list name stays in the list's folder; a schedule
// entry's start lies within a day of two-digit clock parts, and a table record's index look-ups
// stay inside its group.
#include "control/controllers/ControllerFiles.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShippingController2.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "data/BatchDataFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    char szPath[] = "/tmp/fuzz-controller-XXXXXX";
    const int fd = ::mkstemp(szPath);
    if (fd < 0)
        return 0;
    const bool bWritten = ::write(fd, pData, nSize) == static_cast<ssize_t>(nSize);
    ::close(fd);
    if (bWritten)
    {
        CBatchDataFile& table = SharedBatchData();
        table.Clear();
        table.ReadFile(szPath);
        for (int i = 0; i < table.GetGroupCount() && i < 4; ++i)
            if (const CBatchDataRecord* p = table.GetRecord("", i))
                table.SumValue(p->m_strKey, p->m_strCol2, p->m_strCol4);

        CGLMasterBatchController master;
        master.SetBatchData(szPath);
        std::vector<std::string> paths;
        master.ReadScheduleList(paths);
        master.ReadSchedule(szPath);
        for (const CScheduleEntry& e : master.GetSchedule())
            if (e.m_nStartSecond < 0 || e.m_nStartSecond > 99 * 3600 + 99 * 60 + 99)
                std::abort();

        std::vector<std::string> names;
        ReadBatchFileList(szPath, names);
        for (const std::string& str : names)
            if (!str.empty() && str.rfind("/tmp/", 0) != 0)
                std::abort();
        CTobrelBatchController batch;
        batch.SetBatchData(szPath);
        batch.ReadBatchList(names);
        CGLShippingController2 shipping;
        shipping.ReadQuantityFile(szPath);
        shipping.ReadRouteFile(szPath);
        shipping.GetQuantity(0, 0, 0);
        shipping.FindShippingRoute(0, 0, 0, "", "", "");

        CGLShootShiwake station;
        station.ReadBatchPlan(szPath);
        station.ReadShooterPlan(szPath);
        station.ReadSorterPlan(szPath);
        station.ReadTimetable(szPath);
        station.TracePlanReport();
        table.Clear();
    }
    ::unlink(szPath);
    return 0;
}
