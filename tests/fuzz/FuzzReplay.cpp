// Feeds arbitrary bytes to the work recorder's replay reader: the input is a time log and a data
// file (a 32-bit little-endian length of the time log, the time log, then the data file). The
// recorder replays what it can into a running model and ends the replay at damage; never a
// crash, a hang or a leak.
#include "data/WorkRecorder.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
std::string g_strFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    g_strFolder = qpath::CreateTempFolder("qoremu_fuzz_replay_");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::uint32_t nLog = 0;
    if (nSize >= 4)
        std::memcpy(&nLog, pData, 4);
    const std::size_t nHead = std::min<std::size_t>(nSize, 4);
    const std::size_t nLogBytes = std::min<std::size_t>(nLog, nSize - nHead);

    CQoremuDoc doc;
    doc.SetPathName(g_strFolder + "/replay.emu");
    // Late in the day, so that every record's time has come.
    doc.SetStartDate(CDateTime(2026, 1, 5, 23, 59, 59));
    doc.ResetClock();
    auto* pRecorder = new CGLWorkRecorder;
    pRecorder->m_strName = "WORK_RECORDER_00001";
    pRecorder->SetDocument(&doc);
    doc.AddElement(pRecorder, true);
    auto* pSink = new CGLPartSink;
    pSink->m_strName = "PART_SINK_00001";
    pSink->SetDocument(&doc);
    doc.AddElement(pSink, true);
    pRecorder->SetNextDevice(pSink);
    pRecorder->UpdateFileNames();
    std::ofstream(pRecorder->GetTimeLogPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(pData + nHead),
               static_cast<std::streamsize>(nLogBytes));
    std::ofstream(pRecorder->GetDataFilePath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(pData + nHead + nLogBytes),
               static_cast<std::streamsize>(nSize - nHead - nLogBytes));
    if (pRecorder->SetMode(CGLWorkRecorder::MODE_REPLAY))
        for (int i = 0; i < 64 && pRecorder->GetMode() == CGLWorkRecorder::MODE_REPLAY; ++i)
            pRecorder->TransferStep(1.0f, 0, nullptr);
    if (pRecorder->GetMode() != CGLWorkRecorder::MODE_OFF &&
        pRecorder->GetMode() != CGLWorkRecorder::MODE_REPLAY)
        std::abort();
    return 0;
}
