#include "data/WorkRecorder.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementMenu.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string ReadText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A running document whose model file is in a temporary folder, with a recorder and a next
// device of settable room.
struct SRecorderRig
{
    CQoremuDoc doc;
    fs::path folder = qpath::CreateTempFolder("qoremu_recorder_");
    CGLWorkRecorder* pRecorder = nullptr;
    CRoomElement* pNext = nullptr;

    SRecorderRig()
    {
        doc.SetPathName((folder / "line.emu").string());
        PrepareRun(doc, 1.0, 1.0);
        pRecorder = AddTo<CGLWorkRecorder>(doc, "WORK_RECORDER_");
        pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
        pRecorder->SetNextDevice(pNext);
    }
    ~SRecorderRig()
    {
        pRecorder->SetMode(0);
        fs::remove_all(folder);
    }
    CGLElement* NewBox(const std::string& strBarcode)
    {
        auto* p = AddTo<CGLBox>(doc, "ORICON_");
        p->SetBarCode(strBarcode);
        return p;
    }
    // Takes the pair just written as the pair a replay reads.
    void PromoteRecording()
    {
        const std::string strData = pRecorder->GetRecordingDataName();
        const std::string strLog = pRecorder->GetRecordingTimeLogName();
        pRecorder->SetMode(0);
        fs::copy_file(strData, pRecorder->GetDataFilePath(), fs::copy_options::overwrite_existing);
        fs::copy_file(strLog, pRecorder->GetTimeLogPath(), fs::copy_options::overwrite_existing);
    }
    void WriteReplayLog(const std::string& strText)
    {
        std::ofstream(pRecorder->GetTimeLogPath(), std::ios::binary) << strText;
    }
};
} // namespace

TEST(CGLWorkRecorder, RefusesLoadsUnlessPoweredAndRecording)
{
    SRecorderRig rig;
    CGLElement* pBox = rig.NewBox("b1");
    EXPECT_EQ(rig.pRecorder->AddBox(pBox), 0); // off
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    rig.pRecorder->SetPower(0);
    EXPECT_EQ(rig.pRecorder->AddBox(pBox), 0);
    EXPECT_TRUE(rig.pNext->m_WorkList.empty());
    EXPECT_EQ(rig.pRecorder->GetRecordCount(), 0);
    EXPECT_FALSE(rig.pRecorder->SetMode(3));
    EXPECT_EQ(rig.pRecorder->GetMode(), 1);
}

TEST(CGLWorkRecorder, RecordsLinesAndLoadsAndClosesWithEndMarks)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    const std::string strData = rig.pRecorder->GetRecordingDataName();
    const std::string strLog = rig.pRecorder->GetRecordingTimeLogName();
    // The pair sits beside the model: its name, "_", the recorder's name and the stamp.
    EXPECT_EQ(strData.rfind((rig.folder / "line.emu_WORK_RECORDER_00001_").string(), 0), 0u);
    // The stamp is the wall clock's day of month, hour and minute, two digits each; the time log
    // has the same name.
    const std::string strStamp = fs::path(strData).filename().string().substr(
        std::string("line.emu_WORK_RECORDER_00001_").size());
    EXPECT_TRUE(std::regex_match(strStamp, std::regex("(0[1-9]|[12][0-9]|3[01])([01][0-9]|2[0-3])"
                                                      "[0-5][0-9]\\.wrk")))
        << strStamp;
    EXPECT_EQ(strLog, strData.substr(0, strData.size() - 4) + ".dat");
    CGLElement* pFirst = rig.NewBox("b1");
    ASSERT_EQ(rig.pRecorder->AddBox(pFirst), 1);
    rig.doc.SimulationStep();
    rig.doc.SimulationStep();
    ASSERT_EQ(rig.pRecorder->AddBox(rig.NewBox("b2")), 1);
    EXPECT_TRUE(rig.pRecorder->RecordUpdate(pFirst));
    EXPECT_EQ(rig.pNext->m_WorkList.size(), 2u); // both passed on
    rig.pRecorder->SetMode(0);
    EXPECT_EQ(ReadText(strLog), "1,08:00:00," + pFirst->GetName() +
                                    ",ADD_BOX\n2,08:00:02,ORICON_00004,ADD_BOX\n3,08:00:02," +
                                    pFirst->GetName() + ",UPDATE_BOX\n-1\n");
    const std::string strBytes = ReadText(strData);
    ASSERT_GE(strBytes.size(), 8u);
    EXPECT_EQ(strBytes.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(strBytes.substr(strBytes.size() - 4), std::string("\xff\xff\xff\xff", 4));
    EXPECT_NE(strBytes.find("b1"), std::string::npos);
}

TEST(CGLWorkRecorder, ALoadRefusedOnwardStaysWithItsSenderAndIsRecordedOnce)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    const std::string strLog = rig.pRecorder->GetRecordingTimeLogName();
    CGLElement* pBox = rig.NewBox("b1");
    rig.pNext->m_bAccept = false;
    // The sender offers the load again while the next device refuses it.
    EXPECT_EQ(rig.pRecorder->AddBox(pBox), 0);
    EXPECT_EQ(rig.pRecorder->AddBox(pBox), 0);
    rig.pNext->m_bAccept = true;
    EXPECT_EQ(rig.pRecorder->AddBox(pBox), 1);
    ASSERT_EQ(rig.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(rig.pRecorder->AddBox(rig.NewBox("b2")), 1);
    rig.pRecorder->SetMode(0);
    EXPECT_EQ(ReadText(strLog), "1,08:00:00," + pBox->GetName() + ",ADD_BOX\n2,08:00:00," +
                                    rig.pNext->m_WorkList.back()->GetName() + ",ADD_BOX\n-1\n");
}

TEST(CGLWorkRecorder, EveryRunResetStartsANewPairEvenWithinAMinute)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    std::vector<std::string> names{rig.pRecorder->GetRecordingDataName()};
    for (int i = 0; i < 2; ++i)
    {
        rig.doc.OnSimulationReset();
        EXPECT_EQ(rig.pRecorder->GetMode(), 1);
        names.push_back(rig.pRecorder->GetRecordingDataName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // The closed pairs have their end marks.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        if (names[i] != rig.pRecorder->GetRecordingDataName())
        {
            EXPECT_EQ(ReadText(names[i]).size(), 4u);
        }
}

// The count runs on into the pair a run reset opens: its first record is number 2 in both files,
// and that pair replays on its own.
TEST(CGLWorkRecorder, TheRecordCountRunsOnIntoTheNextPair)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    ASSERT_EQ(rig.pRecorder->AddBox(rig.NewBox("before")), 1);
    rig.doc.OnSimulationReset();
    ASSERT_EQ(rig.pRecorder->GetMode(), 1);
    const std::string strLog = rig.pRecorder->GetRecordingTimeLogName();
    CGLElement* pAfter = rig.NewBox("after");
    ASSERT_EQ(rig.pRecorder->AddBox(pAfter), 1);
    EXPECT_EQ(rig.pRecorder->GetRecordCount(), 2);
    const std::string strData = rig.pRecorder->GetRecordingDataName();
    rig.PromoteRecording();
    EXPECT_EQ(ReadText(strLog), "2,08:00:00," + pAfter->GetName() + ",ADD_BOX\n-1\n");
    EXPECT_EQ(ReadText(strData).substr(0, 4), std::string("\x02\0\0\0", 4));

    rig.pNext->m_WorkList.clear();
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    rig.doc.SimulationStep();
    ASSERT_EQ(rig.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(rig.pNext->m_WorkList.front()->GetBarCode(), "after");
}

TEST(CGLWorkRecorder, ElementNameCannotLeaveTheModelFolder)
{
    SRecorderRig rig;
    rig.pRecorder->m_strName = "../../x/WORK_RECORDER_00001";
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    EXPECT_EQ(fs::path(rig.pRecorder->GetRecordingDataName()).parent_path(), rig.folder);
    EXPECT_EQ(fs::path(rig.pRecorder->GetDataFilePath()).parent_path(), rig.folder);
}

TEST(CGLWorkRecorder, ReplayDeliversAtTheRecordedTimesOnePerStep)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    for (const char* psz : {"b1", "b2", "b3"})
        rig.pRecorder->AddBox(rig.NewBox(psz));
    rig.PromoteRecording();
    // Record 2 is missing from the log and skipped; record 3 waits until 08:00:03; the log has
    // no end line and the replay ends at its end.
    rig.WriteReplayLog("1,08:00:00,ORICON_00003,ADD_BOX\n3,08:00:03,ORICON_00005\n");
    rig.pNext->m_WorkList.clear();
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    ASSERT_NE(rig.pRecorder->GetPendingLoad(), nullptr);
    EXPECT_EQ(rig.pRecorder->GetPendingLoad()->GetBarCode(), "b1");

    rig.pNext->m_bAccept = false; // undeliverable: the record waits
    rig.doc.SimulationStep();
    EXPECT_TRUE(rig.pNext->m_WorkList.empty());
    rig.pNext->m_bAccept = true;
    std::vector<std::string> arrivals;
    for (int i = 0; i < 6 && rig.pRecorder->GetMode() == 2; ++i)
    {
        const std::size_t nBefore = rig.pNext->m_WorkList.size();
        rig.doc.SimulationStep();
        ASSERT_LE(rig.pNext->m_WorkList.size(), nBefore + 1);
        if (rig.pNext->m_WorkList.size() > nBefore)
            arrivals.push_back(rig.doc.GetSimulationTime().Format("%H:%M:%S") + " " +
                               rig.pNext->m_WorkList.back()->GetBarCode());
    }
    EXPECT_EQ(arrivals, (std::vector<std::string>{"08:00:02 b1", "08:00:03 b3"}));
    EXPECT_EQ(rig.pRecorder->GetMode(), 0);
    // Replayed loads are in the model under new numbers.
    for (CGLElement* p : rig.pNext->m_WorkList)
        EXPECT_EQ(rig.doc.FindElement(p->GetName()), p);
}

TEST(CGLWorkRecorder, ARunResetKeepsReplayingAndTheNextStepStartsFromTheFirstRecord)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    for (const char* psz : {"b1", "b2"})
        rig.pRecorder->AddBox(rig.NewBox(psz));
    rig.PromoteRecording();
    rig.WriteReplayLog("1,08:00:00,ORICON_00003,ADD_BOX\n2,08:00:00,ORICON_00004,ADD_BOX\n-1\n");
    rig.pNext->m_WorkList.clear();
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    rig.doc.SimulationStep();
    ASSERT_EQ(rig.pNext->m_WorkList.size(), 1u);

    // Between the reset and the next step the recorder is still replaying: a model saved then
    // reads back replaying.
    rig.doc.OnSimulationReset();
    EXPECT_EQ(rig.pRecorder->GetMode(), 2);
    EXPECT_EQ(rig.pRecorder->GetPendingLoad(), nullptr);
    {
        std::unique_ptr<CGLWorkRecorder> pSaved(
            RoundTrip<CGLWorkRecorder>(rig.pRecorder, &rig.doc, true));
        EXPECT_EQ(pSaved->GetMode(), 2);
        pSaved->SetMode(0);
    }
    rig.pNext->m_WorkList.clear();
    std::vector<std::string> arrivals;
    for (int i = 0; i < 4 && rig.pRecorder->GetMode() == 2; ++i)
    {
        rig.doc.SimulationStep();
        for (CGLElement* p : rig.pNext->m_WorkList)
            if (std::find(arrivals.begin(), arrivals.end(), p->GetBarCode()) == arrivals.end())
                arrivals.push_back(p->GetBarCode());
    }
    EXPECT_EQ(arrivals, (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(rig.pRecorder->GetMode(), 0);
}

TEST(CGLWorkRecorder, TimesOfDayCompareWithoutTheDate)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    rig.pRecorder->AddBox(rig.NewBox("late"));
    rig.PromoteRecording();
    rig.WriteReplayLog("1,23:59:59,ORICON_00003,ADD_BOX\n-1\n");
    rig.pNext->m_WorkList.clear();
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    EXPECT_EQ(rig.pRecorder->GetPendingSecondOfDay(), 86399);
    for (int i = 0; i < 5; ++i)
        rig.doc.SimulationStep();
    EXPECT_TRUE(rig.pNext->m_WorkList.empty());
    EXPECT_EQ(rig.pRecorder->GetMode(), 2);
}

TEST(CGLWorkRecorder, NameMismatchIsWarnedAndStillReplayed)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    rig.pRecorder->AddBox(rig.NewBox("b1"));
    rig.PromoteRecording();
    rig.WriteReplayLog("1,08:00:00,SOMETHING_ELSE,ADD_BOX\n-1\n");
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    EXPECT_NE(rig.pRecorder->GetLastWarning().find("inconsistent??"), std::string::npos);
    EXPECT_EQ(rig.pRecorder->GetLastWarning().rfind("[CGLWorkRecorder:WORK_RECORDER_00001]", 0),
              0u);
    ASSERT_NE(rig.pRecorder->GetPendingLoad(), nullptr);
}

TEST(CGLWorkRecorder, DamagedDataFilesEndTheReplayQuietly)
{
    struct Case
    {
        const char* pszName;
        std::string strData;
    };
    // A record of class CGLBox cut short, a record naming an unknown class, bytes of nothing.
    CGLBox box(0, 0, 0, "ORICON_00001", "bc", 1, 0.1f, 0.1f, 0.1f, 1, 1, 1, nullptr);
    CArchive ar;
    ar << std::int32_t(1);
    ar.WriteObject(&box);
    const std::string strWhole(ar.GetBuffer().begin(), ar.GetBuffer().end());
    for (const Case& c :
         {Case{"cut", strWhole.substr(0, strWhole.size() / 2)},
          Case{"unknown class", std::string("\x01\0\0\0\xff\xff\0\0\x05\0CNope", 15)},
          Case{"empty", ""}, Case{"only the end mark", "\xff\xff\xff\xff"}})
    {
        SCOPED_TRACE(c.pszName);
        SRecorderRig rig;
        rig.pRecorder->UpdateFileNames();
        std::ofstream(rig.pRecorder->GetDataFilePath(), std::ios::binary) << c.strData;
        rig.WriteReplayLog("1,08:00:00,ORICON_00001,ADD_BOX\n-1\n");
        const std::size_t nElements = rig.doc.GetElementCount();
        EXPECT_FALSE(rig.pRecorder->SetMode(2));
        EXPECT_EQ(rig.pRecorder->GetMode(), 0);
        EXPECT_EQ(rig.doc.GetElementCount(), nElements);
    }
}

TEST(CGLWorkRecorder, RecordKeepsNamesAndAppliesTheModeOnReading)
{
    SRecorderRig rig;
    rig.pRecorder->UpdateFileNames();
    std::unique_ptr<CGLWorkRecorder> pCopy(
        RoundTrip<CGLWorkRecorder>(rig.pRecorder, &rig.doc, true));
    EXPECT_EQ(pCopy->GetDataFilePath(), rig.pRecorder->GetDataFilePath());
    EXPECT_EQ(pCopy->GetTimeLogPath(), rig.pRecorder->GetTimeLogPath());
    EXPECT_EQ(pCopy->GetMode(), 0);
    EXPECT_FLOAT_EQ(pCopy->GetLength(), 0.9f);
    // Stored in replay mode without its files: read as off.
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    rig.pRecorder->m_strName = pCopy->m_strName;
    std::unique_ptr<CGLWorkRecorder> pRecording(
        RoundTrip<CGLWorkRecorder>(rig.pRecorder, &rig.doc, true));
    EXPECT_EQ(pRecording->GetMode(), 1);
    pRecording->SetMode(0);

    // The record is of schema 1; a record of another schema is refused, not misread.
    CArchive out;
    out.WriteObject(rig.pRecorder);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), 1);
    bytes[2] = 2;
    CArchive in(bytes);
    in.m_pElementDocument = &rig.doc;
    try
    {
        delete in.ReadObject(RUNTIME_CLASS(CGLWorkRecorder));
        ADD_FAILURE() << "a record of schema 2 was read";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_NE(std::string(e.what()).find("\"CGLWorkRecorder\" in schema 2"), std::string::npos)
            << e.what();
    }
}

TEST(CGLWorkRecorder, ReplaySeedsRunToTheirEndWithoutHarm)
{
    // Each seed: a 32-bit length of the time log, the time log, then the data file.
    int nSeeds = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TestDataDir()) / "fuzz" / "replay"))
    {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string strSeed = ReadText(entry.path().string());
        std::uint32_t nLog = 0;
        if (strSeed.size() >= 4)
            std::memcpy(&nLog, strSeed.data(), 4);
        const std::size_t nHead = std::min<std::size_t>(strSeed.size(), 4);
        const std::size_t nLogBytes = std::min<std::size_t>(nLog, strSeed.size() - nHead);
        SRecorderRig rig;
        rig.pRecorder->UpdateFileNames();
        rig.WriteReplayLog(strSeed.substr(nHead, nLogBytes));
        std::ofstream(rig.pRecorder->GetDataFilePath(), std::ios::binary)
            << strSeed.substr(nHead + nLogBytes);
        if (rig.pRecorder->SetMode(2))
            for (int i = 0; i < 64 && rig.pRecorder->GetMode() == 2; ++i)
                rig.doc.SimulationStep();
        // Every replayed load the next device took is a listed element of the model.
        for (CGLElement* p : rig.pNext->m_WorkList)
            EXPECT_TRUE(rig.doc.IsInElementList(p));
        ++nSeeds;
    }
    EXPECT_GE(nSeeds, 5);
}

TEST(CGLWorkRecorder, ALoadFromTheLineGoesToTheTargetAReportedOneStays)
{
    SRecorderRig rig;
    auto* pTarget = AddTo<CRoomElement>(rig.doc, "TARGET_", 4.0f);
    auto* pFeed = AddTo<CRoomElement>(rig.doc, "FEED_", -2.0f);
    pFeed->SetNextDevice(rig.pRecorder);
    AddNamedConnectionPair("RecorderTargetDeviceConnect", rig.pRecorder, pTarget);
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    // Along the line: recorded and handed to the target, not to the next device.
    CGLElement* pLine = rig.NewBox("line");
    pLine->SetParentDevice(pFeed);
    EXPECT_EQ(rig.pRecorder->AddBox(pLine), 1);
    EXPECT_EQ(pTarget->m_WorkList, CElementList{pLine});
    // Reported by the target while it places the load: recorded only.
    CGLElement* pReported = rig.NewBox("reported");
    EXPECT_EQ(rig.pRecorder->AddBox(pReported), 1);
    EXPECT_EQ(pTarget->m_WorkList.size(), 1u);
    EXPECT_TRUE(rig.pNext->m_WorkList.empty());
    EXPECT_EQ(rig.pRecorder->GetRecordCount(), 2);
}

TEST(CGLWorkRecorder, UpdateRecordReplacesTheLoadTheReplayPlacedInAStation)
{
    SRecorderRig rig;
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    CGLElement* pBox = rig.NewBox("first");
    rig.pRecorder->AddBox(pBox);
    pBox->SetBarCode("changed");
    rig.pRecorder->RecordUpdate(pBox);
    pBox->SetBarCode("again");
    rig.pRecorder->RecordUpdate(pBox);
    rig.PromoteRecording();

    std::string strName;
    const int nId = rig.doc.NewElementName("KARIOKI_", strName);
    auto* pStation = new CGLKarioki(3.0f, 0.0f, 0.0f, strName, nId, &rig.doc);
    rig.doc.AddElement(pStation, true);
    rig.pRecorder->SetNextDevice(pStation);
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    rig.doc.SimulationStep(); // the first record: the load is placed
    ASSERT_EQ(pStation->m_WorkList.size(), 1u);
    CGLElement* pPlaced = pStation->m_WorkList.front();
    EXPECT_EQ(pPlaced->GetBarCode(), "first");
    EXPECT_NE(pPlaced->GetName(), pBox->GetName()); // renumbered for this model
    EXPECT_EQ(rig.pRecorder->GetReplayedName(pBox->GetName()), pPlaced->GetName());
    const std::string strPlaced = pPlaced->GetName();
    rig.doc.SimulationStep(); // the update replaces it
    ASSERT_EQ(pStation->m_WorkList.size(), 1u);
    EXPECT_EQ(pStation->m_WorkList.front()->GetBarCode(), "changed");
    const std::string strChanged = pStation->m_WorkList.front()->GetName();
    // The second update finds the load the first update put there, under its new name.
    rig.doc.SimulationStep();
    ASSERT_EQ(pStation->m_WorkList.size(), 1u);
    EXPECT_EQ(pStation->m_WorkList.front()->GetBarCode(), "again");
    rig.doc.SimulationStep();
    EXPECT_EQ(rig.doc.FindElement(strPlaced), nullptr); // the old ones left the model
    EXPECT_EQ(rig.doc.FindElement(strChanged), nullptr);
    EXPECT_EQ(rig.pRecorder->GetMode(), 0);
}

// A station with a recorder aimed at it reports, in its next step, the loads whose changes were
// registered with it: its own held load by name first, else an element of the model by name;
// a name that finds nothing is passed over, and each registration is reported once. Replayed
// into the station, the update record puts the changed load in place of the first.
TEST(CGLKarioki, ReportsRegisteredChangesToItsRecorderInItsNextStep)
{
    SRecorderRig rig;
    std::string strName;
    const int nId = rig.doc.NewElementName("KARIOKI_", strName);
    auto* pStation = new CGLKarioki(3.0f, 0.0f, 0.0f, strName, nId, &rig.doc);
    rig.doc.AddElement(pStation, true);
    rig.pRecorder->SetNextDevice(nullptr);
    AddNamedConnectionPair("RecorderTargetDeviceConnect", rig.pRecorder, pStation);
    ASSERT_TRUE(rig.pRecorder->SetMode(1));
    const std::string strLog = rig.pRecorder->GetRecordingTimeLogName();

    CGLElement* pHeld = rig.NewBox("held");
    ASSERT_EQ(pStation->AddBox(pHeld), 1); // the arrival is recorded by the station's recorder
    CGLElement* pElsewhere = rig.NewBox("elsewhere");
    CGLElement* pRenamed = rig.NewBox("renamed");
    pHeld->SetBarCode("held, changed");
    for (CGLElement* p : {pHeld, pElsewhere, pRenamed, pHeld})
        pStation->RegisterForRecording(p);
    pRenamed->m_strName = "NO_SUCH_LOAD";
    EXPECT_EQ(rig.pRecorder->GetRecordCount(), 1) << "registering records nothing yet";

    rig.doc.SimulationStep();
    EXPECT_EQ(rig.pRecorder->GetRecordCount(), 3);
    rig.doc.SimulationStep();
    EXPECT_EQ(rig.pRecorder->GetRecordCount(), 3) << "each registration is reported once";
    EXPECT_EQ(pStation->m_WorkList, CElementList{pHeld}) << "an update leaves the load in place";
    rig.PromoteRecording();
    EXPECT_EQ(ReadText(strLog), "1,08:00:00," + pHeld->GetName() + ",ADD_BOX\n2,08:00:01," +
                                    pHeld->GetName() + ",UPDATE_BOX\n3,08:00:01," +
                                    pElsewhere->GetName() + ",UPDATE_BOX\n-1\n");

    // The replay places the recorded load on the station, then swaps in the changed one.
    rig.doc.OnSimulationReset();
    ASSERT_TRUE(pStation->m_WorkList.empty());
    rig.WriteReplayLog(ReadText(strLog).substr(0, ReadText(strLog).find("\n3,") + 1) + "-1\n");
    ASSERT_TRUE(rig.pRecorder->SetMode(2));
    std::vector<std::string> barcodes;
    for (int i = 0; i < 4; ++i)
    {
        rig.doc.SimulationStep();
        for (CGLElement* p : pStation->m_WorkList)
            if (p != nullptr && !p->IsDummy())
                barcodes.push_back(p->GetBarCode());
    }
    ASSERT_FALSE(barcodes.empty());
    EXPECT_EQ(barcodes.front(), "held");
    EXPECT_EQ(barcodes.back(), "held, changed");
    EXPECT_EQ(pStation->m_WorkList.size(), 1u);
}

// The first recorder made with no profile file starts the file's "Work Recorder" section with
// its own size and colours; a later recorder takes what the user changed there.
TEST(CGLWorkRecorder, ANewRecorderStartsItsProfileSectionAndLaterOnesReadIt)
{
    const std::string strFile =
        (fs::temp_directory_path() / ("qoremu_recorder_" + std::to_string(::getpid()) + ".ini"))
            .string();
    fs::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    {
        CGLWorkRecorder first;
    }
    const struct
    {
        const char* pszKey;
        const char* pszValue;
    } aKeys[] = {
        {"Length", "0.900000"}, {"Height", "0.200000"},   {"Width", "0.600000"},
        {"Color_1_Red", "76"},  {"Color_1_Green", "178"}, {"Color_1_Blue", "76"},
        {"Color_2_Red", "102"}, {"Color_2_Green", "102"}, {"Color_2_Blue", "178"},
        {"Color_3_Red", "25"},  {"Color_3_Green", "25"},  {"Color_3_Blue", "25"},
    };
    for (const auto& k : aKeys)
        EXPECT_EQ(GetProfileString(strFile, "Work Recorder", k.pszKey, "(none)"), k.pszValue)
            << k.pszKey;
    WriteProfileString(strFile, "Work Recorder", "Length", "1.500000");
    WriteProfileString(strFile, "Work Recorder", "Color_2_Red", "255");
    {
        CGLWorkRecorder later;
        EXPECT_FLOAT_EQ(later.GetLength(), 1.5f);
        EXPECT_FLOAT_EQ(later.GetWidth(), 0.6f);
        EXPECT_NEAR(later.GetColor2R(), 1.0f, 1e-6f);
        EXPECT_NEAR(later.GetColor1G(), 0.7f, 1.0f / 255.0f);
    }
    SetProfileFileName(strOld);
    fs::remove(strFile);
}

// A right click on a recorder shows popup 9 of the stocks' menu at the cursor.
TEST(CGLWorkRecorder, ARightClickShowsItsPopupAtTheCursor)
{
    SRecorderRig rig;
    CScopedMenuRecorder menus;
    menus.SetCursorPos(7, 8);
    rig.pRecorder->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMenuRecorder::STracked& shown = menus.GetTracked().back();
    EXPECT_EQ(shown.m_pMenu->GetSource().m_nMenuId, 446u);
    EXPECT_EQ(shown.m_pMenu->GetSource().m_nPosition, 9);
    EXPECT_EQ(shown.m_nX, 7);
    EXPECT_EQ(shown.m_nY, 8);
}
