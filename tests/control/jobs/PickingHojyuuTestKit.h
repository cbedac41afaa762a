#pragma once

#include "JobManagerTestKit.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"

#include <string>
#include <vector>

// A picking-and-replenishment manager of the document with its defaults.
inline CGLPickingHojyuuJM* AddHojyuu(CQoremuDoc& doc, const std::string& strName = "PH")
{
    RegisterPickingHojyuuClasses(CRuntimeRegistry::Global());
    auto* p = AddNamedElement<CGLPickingHojyuuJM>(doc, strName);
    p->CGLJobManager::InitializeElement(); // @@ThisDeviceName takes the name
    p->CGLPickingHojyuuJM::InitializeElement();
    return p;
}

// A record row of 28 fields with the given fields set (field number, text).
inline std::vector<std::string> Record(std::initializer_list<std::pair<int, std::string>> fields)
{
    std::vector<std::string> row(28);
    for (const auto& [n, s] : fields)
        row[static_cast<std::size_t>(n)] = s;
    return row;
}

// Replaces the manager's job data with the rows, grouped by the key column.
inline void SetJobData(CGLPickingHojyuuJM& m, const std::vector<std::vector<std::string>>& rows,
                       int nKeyColumn)
{
    CBatchFileReader& data = m.GetJobData();
    data.Clear();
    for (const auto& row : rows)
        data.AddRow(row);
    data.GroupRows(nKeyColumn);
}

// The texts of one column of each row of a list.
inline std::vector<std::string> ColumnOfRows(const CGLPickingHojyuuJM::CRowList& rows, int nColumn)
{
    std::vector<std::string> out;
    for (const CStringArray* p : rows)
        out.push_back(CGLPickingHojyuuJM::Column(*p, nColumn));
    return out;
}
