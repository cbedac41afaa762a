#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLDimlo.h"
#include "platform/Archive.h"
#include "platform/CommLogFile.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr int kTestPort = 41; // "COM41": a row the test puts in the port table

// A measuring conveyor on COM41 with a sink after it, logging into a fresh folder.
struct CDimloLine
{
    explicit CDimloLine(double dt = 0.05, const std::string& strName = "DIMLO_1") : model(dt)
    {
        strLogFolder = qpath::CreateTempFolder("dimlo");
        // The document names no log folder: the logs go to the current folder.
        pCurrent = std::make_unique<CScopedCurrentFolder>(strLogFolder);
        pDimlo = model.Add(new CGLDimlo(0.0f, 0.0f, 0.0f, strName, 0, &model.m_doc));
        pDimlo->m_fSpeed = 0.8f;
        pDimlo->SetPortNumber(kTestPort - 1);
        pSink = model.Add(new CTestSink);
        CConveyerModel::Link(pDimlo, pSink);
    }
    ~CDimloLine()
    {
        pCurrent.reset();
        std::error_code ec;
        fs::remove_all(strLogFolder, ec);
    }
    CTestLoad* Offer(float fX = -1.0f)
    {
        CTestLoad* pLoad = model.AddLoad("L" + std::to_string(++nLoads));
        pLoad->m_fWidth = 0.3f;
        pLoad->m_fHeight = 0.25f;
        EXPECT_EQ(pDimlo->AddBox(pLoad), 1);
        if (fX >= 0.0f)
            pLoad->SetLocalX(fX);
        return pLoad;
    }
    std::string LogText() const
    {
        std::string str;
        for (const auto& entry : fs::directory_iterator(strLogFolder))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            str.append(std::istreambuf_iterator<char>(in), {});
        }
        return str;
    }

    CScopedMessageRecorder messages;
    std::string strLogFolder;
    std::unique_ptr<CScopedCurrentFolder> pCurrent;
    CPtyHost host{kTestPort};
    CConveyerModel model;
    CGLDimlo* pDimlo = nullptr;
    CTestSink* pSink = nullptr;
    int nLoads = 0;
};

const std::string kReady = std::string{2, 'b', '3', '1', 3};
const std::string kAnnouncement = std::string{2, 'B', '1', '1', 3};
// The record of the first load measured in a run, 0.4 m long, 0.3 m wide and 0.25 m high.
const std::string kFirstRecord =
    "\x02"
    "A000100L 40.0cm00W 30.0cm00H 25.0cm00K  0.0kg00V0.030000m300A7\x03";

// The run goes on with the device ready: the first load measured goes to the host as the
// announcement and its record, and nothing has been reported.
void ExpectRunningAndMeasuring(CDimloLine& line)
{
    EXPECT_TRUE(line.model.m_doc.IsRunning());
    EXPECT_TRUE(line.pDimlo->IsDeviceReady());
    CTestLoad* pLoad = line.Offer(0.7f);
    pLoad->m_fLength = 0.4f;
    line.model.Step();
    EXPECT_EQ(line.host.Receive(), kAnnouncement + kFirstRecord);
    EXPECT_EQ(line.messages.GetCount(), 0u);
}
} // namespace

// Each load past the middle goes to the host as the announcement and its record: sizes in cm,
// weight 0 kg, volume in m3, each field right-aligned or cut to its width, then the checksum.
TEST(CGLDimlo, EachMeasuredLoadSendsTheAnnouncementAndItsRecord)
{
    CDimloLine line;
    line.host.Send(kReady);
    line.model.Step();
    ASSERT_TRUE(line.pDimlo->IsDeviceReady());
    struct
    {
        float fLength, fWidth, fHeight;
        const char* pszRecord; // between STX and ETX
    } const aCases[] = {
        {0.4f, 0.3f, 0.25f, "A000100L 40.0cm00W 30.0cm00H 25.0cm00K  0.0kg00V0.030000m300A7"},
        // A volume below 0.0000005 m3 is written as 0.
        {0.001f, 0.001f, 0.0004f, "A000200L  0.1cm00W  0.1cm00H  0.0cm00K  0.0kg00V0.000000m30069"},
        // 1234.5 cm and 12.345 m3 keep only as many characters as their fields hold.
        {12.345f, 1.0f, 1.0f, "A000300L1234.cm00W100.0cm00H100.0cm00K  0.0kg00V12.34500m300E3"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszRecord);
        CTestLoad* pLoad = line.Offer(0.7f);
        pLoad->m_fLength = c.fLength;
        pLoad->m_fWidth = c.fWidth;
        pLoad->m_fHeight = c.fHeight;
        line.model.Step();
        EXPECT_FALSE(CGLDimlo::IsMarked(pLoad));
        EXPECT_EQ(line.host.Receive(), kAnnouncement + '\x02' + c.pszRecord + '\x03');
    }
}

TEST(CGLDimlo, ReadyReplyInTwoPartsThenEachLoadIsMeasuredOnceAtTheMiddle)
{
    CDimloLine line;
    line.host.Send(kReady.substr(0, 3));
    line.model.Step();
    EXPECT_FALSE(line.pDimlo->IsDeviceReady());
    line.host.Send(kReady.substr(3));
    line.model.Step();
    EXPECT_TRUE(line.pDimlo->IsDeviceReady());

    CTestLoad* pLoad = line.Offer(0.5f);
    line.model.Step(); // 0.04 on: at 0.54, short of the middle
    EXPECT_EQ(line.host.Receive(), "");
    EXPECT_TRUE(CGLDimlo::IsMarked(pLoad));
    line.model.Step(2); // past 0.6
    EXPECT_FALSE(CGLDimlo::IsMarked(pLoad));
    const std::string strSent = line.host.Receive();
    ASSERT_EQ(strSent.size(), 5u + 64u);
    EXPECT_EQ(strSent.substr(0, 5), kAnnouncement);
    EXPECT_EQ(strSent.substr(5), kFirstRecord);
    line.model.Step(40);
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.host.Receive(), "");
    EXPECT_EQ(line.pDimlo->GetRecordSequenceNo(), 2);

    // A later ready reply changes nothing, and the sequence wraps after 9999.
    line.host.Send(std::string(2000, 'x'));
    line.pDimlo->SetRecordSequenceNo(9999);
    line.Offer(0.7f);
    line.Offer(0.0f);
    line.model.Step(60);
    const std::string strMore = line.host.Receive();
    ASSERT_EQ(strMore.size(), 2u * 69u);
    EXPECT_EQ(strMore.substr(7, 4), "9999");
    EXPECT_EQ(strMore.substr(69 + 7, 4), "0001");
    EXPECT_EQ(line.pSink->m_Arrived.size(), 3u);

    const std::string strLog = line.LogText();
    for (const char* psz : {"R ", "S "})
        EXPECT_NE(strLog.find(psz), std::string::npos) << psz;
}

TEST(CGLDimlo, LoadReachingTheHandOverInTheSubStepItCrossesTheMiddleIsMeasuredFirst)
{
    CDimloLine line(0.85); // 0.68 m per sub-step: from 0.55 past the end at 1.2
    line.host.Send(kReady);
    line.model.Step();
    ASSERT_TRUE(line.pDimlo->IsDeviceReady());
    line.Offer(0.55f);
    line.model.Step();
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.host.Receive(), kAnnouncement + kFirstRecord);
}

TEST(CGLDimlo, SilentHostGetsNoRecordAndTheMarksAreCleared)
{
    CDimloLine line;
    CTestLoad* pLoad = line.Offer(0.3f);
    line.model.Step(60);
    EXPECT_FALSE(CGLDimlo::IsMarked(pLoad));
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.host.Receive(), "");
    EXPECT_EQ(line.pDimlo->GetRecordSequenceNo(), 1);
}

TEST(CGLDimlo, LinkFailuresStopTheRunWithTheirMessage)
{
    {
        CDimloLine line;
        line.host.Send("\x01"
                       "b31\x03");
        line.model.Step();
        EXPECT_FALSE(line.model.m_doc.IsRunning());
        EXPECT_TRUE(line.messages.Contains(LoadResourceString(12398)));
        EXPECT_TRUE(line.messages.Contains("DEVICE ERROR:DIMLO_1"));
    }
    {
        CDimloLine line;
        line.pDimlo->SetPortNumber(kTestPort); // COM42: no row of the table
        line.model.Step();
        EXPECT_FALSE(line.model.m_doc.IsRunning());
        EXPECT_TRUE(line.messages.Contains("COM42的开启失败了"));
        EXPECT_NE(line.LogText().find("E "), std::string::npos);
    }
}

TEST(CGLDimlo, LinkOffOpensNoPortAndItsEmptyLogGoesWithTheElement)
{
    CDimloLine line(0.05, "../up/DIM\x01");
    line.pDimlo->SetSerialOff(1);
    CTestLoad* pLoad = line.Offer(0.3f);
    line.model.Step(60);
    EXPECT_FALSE(line.pDimlo->GetSerialPort().IsOpen());
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_FALSE(CGLDimlo::IsMarked(pLoad)); // the hand-over clears it, as when measuring
    ASSERT_NE(line.pDimlo->GetCommLog(), nullptr);
    // The name is made a safe file name inside the log folder.
    const fs::path log = line.pDimlo->GetCommLog()->GetPath();
    EXPECT_EQ(fs::weakly_canonical(log).parent_path(), fs::weakly_canonical(line.strLogFolder));
    EXPECT_EQ(log.filename().string().substr(0, 11), "___up_DIM__");
    EXPECT_TRUE(fs::exists(log));
    line.model.m_doc.RemoveElement(line.pDimlo, 1);
    EXPECT_FALSE(fs::exists(log));
}

// The log is made at the first step, powered or not, named after the element and the day
// ("_MMDD"), and stays the same log for the element's life: a run reset on a later day makes no
// new one.
TEST(CGLDimlo, TheLogIsNamedForTheDayOfTheFirstStepAndOutlivesRunResets)
{
    CDimloLine line;
    line.model.m_clock.SetLocalTime(46458.5); // 12 March 2027, noon
    line.pDimlo->SetPower(0);
    line.model.Step();
    ASSERT_NE(line.pDimlo->GetCommLog(), nullptr);
    const CCommLogFile* pLog = line.pDimlo->GetCommLog();
    EXPECT_EQ(fs::path(pLog->GetPath()).filename().string(), "DIMLO_1_0312.log");
    EXPECT_FALSE(line.pDimlo->GetSerialPort().IsOpen()); // unpowered: no port either

    line.model.m_clock.SetLocalTime(46459.5); // the next day
    line.pDimlo->ResetForRun();
    line.pDimlo->SetPower(1);
    line.host.Send(kReady);
    line.model.Step();
    EXPECT_TRUE(line.pDimlo->IsDeviceReady());
    EXPECT_EQ(line.pDimlo->GetCommLog(), pLog);
    EXPECT_FALSE(fs::exists(fs::path(line.strLogFolder) / "DIMLO_1_0313.log"));
    EXPECT_NE(line.LogText().find("R "), std::string::npos);
}

TEST(CGLDimlo, RecordsRoundTripAndVersionOneKeepsTheReadyColour)
{
    CGLDimlo dimlo;
    dimlo.SetPortNumber(3);
    dimlo.SetSerialOff(1);
    const std::vector<std::uint8_t> aBytes = StoreRecord(dimlo);
    CGLDimlo copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetPortIndex(), 3);
    EXPECT_EQ(copy.GetSerialPort().GetPortName(), "COM4");
    EXPECT_EQ(StoreRecord(copy), aBytes);

    CArchive ar;
    CGLConveyer plain;
    plain.Serialize(ar);
    ar << std::int32_t{1} << 0.1f << 0.2f << 0.3f << std::int32_t{1} << std::int32_t{0};
    CGLDimlo old;
    EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
    EXPECT_EQ(old.GetSerialPort().GetPortName(), "COM2");
    CGLDimlo fresh;
    // Written again at version 2 with the default ready colour.
    std::vector<std::uint8_t> aOld = StoreRecord(old);
    std::vector<std::uint8_t> aFresh = StoreRecord(fresh);
    ASSERT_EQ(aOld.size(), aFresh.size());
    EXPECT_TRUE(std::equal(aOld.end() - 12, aOld.end(), aFresh.end() - 12));

    CArchive newer;
    plain.Serialize(newer);
    newer << std::int32_t{3};
    CGLDimlo refused;
    EXPECT_THROW(LoadRecord(refused, newer.GetBuffer()), CArchiveException);
}

TEST(CGLDimlo, OnlyAMalformedReplyStopsTheRun)
{
    struct
    {
        const char* pszName;
        std::string strReply;
        bool bStops;
    } const aCases[] = {
        {"first byte not STX", std::string{1, 'b', '3', '1', 3}, true},
        {"ETX not fifth", std::string{2, 'b', '3', '1', 'x', 3}, true},
        {"second byte not b", std::string{2, 'c', '3', '1', 3}, false},
        {"not the ready code", std::string{2, 'b', '1', '2', 3}, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CDimloLine line;
        line.host.Send(c.strReply);
        line.model.Step();
        EXPECT_EQ(line.model.m_doc.IsRunning(), !c.bStops);
        EXPECT_EQ(line.messages.Contains(LoadResourceString(12398)), c.bStops);
        EXPECT_FALSE(line.pDimlo->IsDeviceReady());
    }
}

// A malformed reply is reported once and dropped: when the user starts the run again, the host's
// ready reply that follows is read, and the loads are measured from then on.
TEST(CGLDimlo, AfterAMalformedReplyTheRestartedRunReadsTheHostsReadyReply)
{
    for (const std::string& strBad : {std::string("xyz12"), std::string{2, 'b', '3', '1', 'x', 3}})
    {
        CDimloLine line;
        line.host.Send(strBad);
        line.model.Step();
        ASSERT_FALSE(line.model.m_doc.IsRunning());
        ASSERT_EQ(line.messages.GetCount(), 1u);
        line.messages.Clear();
        line.model.m_doc.OnSimulationStartStop();
        ASSERT_TRUE(line.model.m_doc.IsRunning());
        line.host.Send(kReady);
        line.model.Step();
        ExpectRunningAndMeasuring(line);
    }
}

// A host cut off in the middle of its ready reply says it again whole: the cut part stops the
// run as a malformed reply, and the whole reply behind it is read, so that once the user starts
// the run again the loads are measured.
TEST(CGLDimlo, AReadyReplyCutOffByTheHostSpoilsNotTheWholeOneThatFollows)
{
    CDimloLine line;
    line.host.Send(kReady.substr(0, 3) + kReady);
    line.model.Step();
    ASSERT_FALSE(line.model.m_doc.IsRunning());
    EXPECT_TRUE(line.messages.Contains(LoadResourceString(12398)));
    line.messages.Clear();
    line.model.m_doc.OnSimulationStartStop();
    line.model.Step();
    ExpectRunningAndMeasuring(line);
}

// A whole reply other than the ready one (the host not ready yet, a reply of another kind) is
// taken and passed over: the ready reply the host sends after it is read, and the loads are
// measured from then on.
TEST(CGLDimlo, TheReadyReplyAfterAnotherReplyIsRead)
{
    for (const std::string& strOther :
         {std::string{2, 'b', '3', '9', 3}, std::string{2, 'b', '1', '2', 3},
          std::string{2, 'c', '1', '2', 3}, std::string{2, 'c', '1', '2', 3, '\r', '\n'}})
    {
        SCOPED_TRACE(strOther);
        CDimloLine line;
        line.host.Send(strOther);
        line.model.Step();
        EXPECT_FALSE(line.pDimlo->IsDeviceReady());
        line.host.Send(kReady);
        line.model.Step();
        ExpectRunningAndMeasuring(line);
    }
}

// Placed by its command, a measuring conveyor gets its own name, size, colours and port.
TEST(CGLDimlo, ANewMeasuringConveyorTakesItsOwnSizeColoursAndPort)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33866));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pDimlo = dynamic_cast<CGLDimlo*>(doc.GetElements().front());
    ASSERT_NE(pDimlo, nullptr);
    EXPECT_EQ(pDimlo->GetName().substr(0, 6), "DIMLO_");
    EXPECT_FLOAT_EQ(pDimlo->GetLength(), 1.2f);
    EXPECT_FLOAT_EQ(pDimlo->GetWidth(), 0.9f);
    EXPECT_FLOAT_EQ(pDimlo->GetColor3R(), 0.4f);
    EXPECT_FLOAT_EQ(pDimlo->GetColor3G(), 0.1f);
    EXPECT_FLOAT_EQ(pDimlo->GetColor3B(), 0.2f);
    EXPECT_EQ(pDimlo->GetSerialPort().GetPortName(), "COM1");
    // The record ends with gate colour, port index, link switch and ready colour.
    const std::vector<std::uint8_t> aBytes = StoreRecord(*pDimlo);
    ASSERT_GE(aBytes.size(), 32u);
    CArchive in(std::vector<std::uint8_t>(aBytes.end() - 32, aBytes.end()));
    float afGate[3], afReady[3];
    std::int32_t nPort = -1, nOff = -1;
    in >> afGate[0] >> afGate[1] >> afGate[2] >> nPort >> nOff >> afReady[0] >> afReady[1] >>
        afReady[2];
    EXPECT_EQ(std::vector<float>(afGate, afGate + 3), (std::vector<float>{0.8f, 0.8f, 0.6f}));
    EXPECT_EQ(nPort, 0);
    EXPECT_EQ(nOff, 0);
    EXPECT_EQ(std::vector<float>(afReady, afReady + 3), (std::vector<float>{0.1f, 0.8f, 0.2f}));
}

TEST(CGLDimlo, SavedWithAMarkedLoadTheReopenedLinkWaitsForTheHostAgainAndThenMeasuresIt)
{
    CDimloLine line;
    line.host.Send(kReady);
    line.model.Step();
    ASSERT_TRUE(line.pDimlo->IsDeviceReady());
    CTestLoad* pLoad = line.Offer(0.5f);
    line.model.Step(); // at 0.54, short of the middle
    ASSERT_TRUE(CGLDimlo::IsMarked(pLoad));

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(line.model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    auto* pBack = dynamic_cast<CGLDimlo*>(again.FindElementByName("DIMLO_1"));
    ASSERT_NE(pBack, nullptr);
    CGLElement* pBackLoad = again.FindElementByName(pLoad->m_strName);
    ASSERT_NE(pBackLoad, nullptr);
    EXPECT_FLOAT_EQ(pBackLoad->GetLocalX(), pLoad->GetLocalX());
    // The mark goes with the load; the link does not: it starts closed and not ready.
    EXPECT_TRUE(CGLDimlo::IsMarked(pBackLoad));
    EXPECT_FALSE(pBack->IsDeviceReady());
    EXPECT_FALSE(pBack->GetSerialPort().IsOpen());
    EXPECT_EQ(pBack->GetRecordSequenceNo(), 1);
    EXPECT_EQ(pBack->GetSerialPort().GetPortName(), line.pDimlo->GetSerialPort().GetPortName());

    // Once the host answers again, the load is measured as it crosses the middle, record 1.
    // One port has one user: the saved model lets it go, as when it is closed.
    line.pDimlo->ResetForRun();
    again.SimulationStep();
    ASSERT_TRUE(pBack->GetSerialPort().IsOpen()) << pBack->GetSerialPort().GetErrorText();
    line.host.Send(kReady);
    again.SimulationStep();
    ASSERT_TRUE(pBack->IsDeviceReady());
    for (int i = 0; i < 5 && pBackLoad->GetLocalX() < 0.6f; ++i)
    {
        EXPECT_TRUE(CGLDimlo::IsMarked(pBackLoad));
        again.SimulationStep();
    }
    ASSERT_GE(pBackLoad->GetLocalX(), 0.6f);
    EXPECT_FALSE(CGLDimlo::IsMarked(pBackLoad));
    EXPECT_EQ(line.host.Receive(), kAnnouncement + kFirstRecord);
}

TEST(CGLDimlo, TheNextRunOpensThePortAgainAndWaitsForANewReadyReply)
{
    CDimloLine line;
    line.host.Send(kReady);
    line.model.Step();
    ASSERT_TRUE(line.pDimlo->IsDeviceReady());
    line.pDimlo->SetRecordSequenceNo(17);
    line.pDimlo->ResetForRun();
    EXPECT_FALSE(line.pDimlo->GetSerialPort().IsOpen());
    EXPECT_FALSE(line.pDimlo->IsDeviceReady());
    EXPECT_EQ(line.pDimlo->GetRecordSequenceNo(), 1);

    line.model.Step();
    EXPECT_TRUE(line.model.m_doc.IsRunning());
    EXPECT_TRUE(line.pDimlo->GetSerialPort().IsOpen())
        << line.pDimlo->GetSerialPort().GetErrorText();
    EXPECT_FALSE(line.pDimlo->IsDeviceReady()); // the old reply went with the reset
    line.host.Send(kReady);
    line.model.Step();
    EXPECT_TRUE(line.pDimlo->IsDeviceReady());
}
