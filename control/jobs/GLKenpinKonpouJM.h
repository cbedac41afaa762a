#pragma once

#include "control/BatchFileReader.h"
#include "control/jobs/GLJobManager.h"

#include <string>

// The job manager of inspection and packing stations: the base manager for requests and
// workers, plus a table of unpacking times that its workers ask (QUERY_JOB_TIME_FOR_UNPACK). The
// table comes with the model; the run reset leaves the manager as it is.
class CGLKenpinKonpouJM : public CGLJobManager
{
    DECLARE_SERIAL(CGLKenpinKonpouJM)
public:
    enum : int
    {
        KENPIN_KONPOU_VERSION = 2,
        // Columns of a table row.
        COLUMN_TYPE = 0,
        COLUMN_TIME = 3,
        COLUMN_PER_PIECE = 4,
    };

    CGLKenpinKonpouJM();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    int ResetForRun() override { return 1; } // queue and workers stay as they are
    // Back to the default file name, with an empty table.
    void LoadRunData() override;

    // Seconds of unpacking for the type: the first row of the type gives its time, per piece
    // (times the count) when its per-piece column is "0"; 0 for an unknown type or a short row.
    float GetUnpackTime(const std::string& strType, int nCount);

    CBatchFileReader& GetUnpackTimeTable() { return m_UnpackTimeTable; }
    const std::string& GetUnpackFileName() const { return m_strDataFileName; }
    void SetDataFileName(const std::string& s) { m_strDataFileName = s; }
    void SetKenpinRecordVersion(int n) { m_nKenpinRecordVersion = n; }

private:
    int m_nKenpinKonpouVersion = KENPIN_KONPOU_VERSION;
    CBatchFileReader m_UnpackTimeTable;
    std::string m_strDataFileName = "KenpinKonpou.dat";
    int m_nKenpinRecordVersion = KENPIN_KONPOU_VERSION; // not stored
};
