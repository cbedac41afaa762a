// The recording line and the replay line built with the model builder, written, read back and
// run headless: the replay line's sink receives the recorded loads at the recorded times.
#include "data/WorkRecorder.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The first element of a class in the model.
template <class T> T* FindFirst(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<T*>(p))
            return pFound;
    return nullptr;
}

void ReadBuilt(CQoremuDoc& doc, const std::function<void(CQoremuDoc&)>& build,
               const fs::path& modelPath)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        build(built);
        bytes = MakeModelBytes(built);
    }
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetPathName(modelPath.string());
}

// Arrivals at the sink as "hh:mm:ss barcode", one per load, by running nSteps steps of 0.25 s.
std::vector<std::string> RunToSink(CQoremuDoc& doc, int nSteps)
{
    auto* pSink = FindFirst<CGLPartSink>(doc);
    EXPECT_NE(pSink, nullptr);
    std::vector<std::string> arrivals;
    if (pSink == nullptr)
        return arrivals;
    pSink->SetInterval(1000.0f); // the sink keeps what it receives
    for (int i = 0; i < nSteps; ++i)
    {
        const std::size_t nBefore = pSink->m_WorkList.size();
        doc.SimulationStep();
        for (std::size_t n = nBefore; n < pSink->m_WorkList.size(); ++n)
            arrivals.push_back(doc.GetSimulationTime().Format("%H:%M:%S") + " " +
                               pSink->m_WorkList[n]->GetBarCode());
    }
    return arrivals;
}

// The pair a recording line's recorder wrote while its source's three loads (BC-1 to BC-3 in
// the folder's "partsource.dat") ran to its sink, and their arrivals there.
struct SRecording
{
    std::vector<std::string> arrivals;
    std::string strData, strLog;
};

void RecordTheLine(const fs::path& dir, SRecording& rec)
{
    CQoremuDoc a;
    ReadBuilt(
        a, [&](CQoremuDoc& d) { BuildRecordingLineModel(d, (dir / "partsource.dat").string()); },
        dir / "A.emu");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    PrepareRun(a, 0.25, 0.25);
    auto* pRecA = FindFirst<CGLWorkRecorder>(a);
    ASSERT_NE(pRecA, nullptr);
    ASSERT_TRUE(pRecA->SetMode(1));
    rec.arrivals = RunToSink(a, 200); // 50 s
    ASSERT_EQ(rec.arrivals.size(), 3u);
    EXPECT_EQ(pRecA->GetRecordCount(), 3);
    rec.strData = pRecA->GetRecordingDataName();
    rec.strLog = pRecA->GetRecordingTimeLogName();
    pRecA->SetMode(0);
}
} // namespace

TEST(RecorderLinesRun, ReplayLineReceivesTheRecordedLoadsAtTheRecordedTimes)
{
    CTempFolder folder;
    const fs::path dir = fs::path(folder.Write("partsource.dat", "BC-1\nBC-2\nBC-3")).parent_path();
    SRecording rec;
    RecordTheLine(dir, rec);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string>& recorded = rec.arrivals;
    const std::string& strData = rec.strData;
    const std::string& strLog = rec.strLog;

    CQoremuDoc b;
    ReadBuilt(b, BuildReplayLineModel, dir / "B.emu");
    ASSERT_FALSE(HasFatalFailure());
    PrepareRun(b, 0.25, 0.25);
    auto* pRecB = FindFirst<CGLWorkRecorder>(b);
    ASSERT_NE(pRecB, nullptr);
    pRecB->UpdateFileNames();
    fs::copy_file(strData, pRecB->GetDataFilePath());
    fs::copy_file(strLog, pRecB->GetTimeLogPath());
    ASSERT_TRUE(pRecB->SetMode(2));

    // The recorded times of day, from the time log.
    std::vector<std::string> expected;
    {
        std::ifstream in(strLog);
        std::string strLine;
        while (std::getline(in, strLine) && strLine != "-1")
        {
            const std::size_t n1 = strLine.find(','), n2 = strLine.find(',', n1 + 1);
            expected.push_back(strLine.substr(n1 + 1, n2 - n1 - 1));
        }
    }
    ASSERT_EQ(expected.size(), 3u);
    const std::vector<std::string> replayed = RunToSink(b, 200);
    ASSERT_EQ(replayed.size(), 3u);
    // Each load enters the replay line at its recorded time of day (whole seconds) and reaches
    // the sink after the same 3 m of conveyor as in the recording line.
    auto seconds = [](const std::string& s)
    {
        return std::stoi(s.substr(0, 2)) * 3600 + std::stoi(s.substr(3, 2)) * 60 +
               std::stoi(s.substr(6, 2));
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(replayed[i].substr(9), "BC-" + std::to_string(i + 1));
        EXPECT_EQ(recorded[i].substr(9), "BC-" + std::to_string(i + 1));
        EXPECT_GE(seconds(replayed[i]), seconds(expected[i]));
        EXPECT_LE(std::abs(seconds(replayed[i]) - seconds(recorded[i])), 1) << replayed[i];
    }
    EXPECT_EQ(pRecB->GetMode(), 0); // the replay ended with its files
}

// The replay line's model file, stored while its recorder was replaying, opens replaying: the
// opened model feeds its sink with the loads of the recording in their order.
TEST(RecorderLinesRun, AReplayLineOpenedFromItsFileReplaysTheRecording)
{
    CTempFolder folder;
    const fs::path dir = fs::path(folder.Write("partsource.dat", "BC-1\nBC-2\nBC-3")).parent_path();
    SRecording rec;
    RecordTheLine(dir, rec);
    ASSERT_FALSE(HasFatalFailure());

    const fs::path modelPath = dir / "B.emu";
    {
        CQoremuDoc built;
        BuildReplayLineModel(built);
        built.SetPathName(modelPath.string());
        auto* pRec = FindFirst<CGLWorkRecorder>(built);
        ASSERT_NE(pRec, nullptr);
        pRec->UpdateFileNames();
        fs::copy_file(rec.strData, pRec->GetDataFilePath());
        fs::copy_file(rec.strLog, pRec->GetTimeLogPath());
        ASSERT_TRUE(pRec->SetMode(2));
        built.OnSimulationReset(); // nothing replayed yet, still replaying
        ASSERT_EQ(pRec->GetMode(), 2);
        WriteModelFile(WriteModelBytes(built, modelPath.string()), modelPath.string());
        pRec->SetMode(0);
    }
    CQoremuDoc b;
    ASSERT_TRUE(b.OnOpenDocument(modelPath.string()));
    auto* pRecB = FindFirst<CGLWorkRecorder>(b);
    ASSERT_NE(pRecB, nullptr);
    EXPECT_EQ(pRecB->GetMode(), 2);
    PrepareRun(b, 0.25, 0.25);
    const std::vector<std::string> replayed = RunToSink(b, 200);
    ASSERT_EQ(replayed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(replayed[i].substr(9), "BC-" + std::to_string(i + 1));
    EXPECT_EQ(pRecB->GetMode(), 0);
}
