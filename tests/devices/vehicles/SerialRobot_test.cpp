#include "RobotTestKit.h"
#include "devices/loads/PalletizingStation2.h"
#include "devices/vehicles/SerialRobot.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/ElementMenu.h"
#include "platform/Clock.h"
#include "platform/CommLogFile.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using namespace robotlink;

namespace
{
constexpr int kTestPort = 43; // "COM43": a row the test puts in the port table

std::string Framed(const std::string& strBody)
{
    return std::string(1, STX) + strBody + std::string(1, CR);
}

// A position record: job type at byte 8, the axis fields from byte 18 in millimetres.
std::string PositionRecord(char chJobType, double dX, double dY, double dZ, double dRz)
{
    std::string s(90, ' ');
    s[0] = STX;
    s[3] = 'C';
    s[8] = chJobType;
    const double ad[6] = {dX, dY, dZ, 0.0, 0.0, dRz};
    for (int i = 0; i < 6; ++i)
    {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%+9.1f", ad[i]);
        s.replace(18 + 9 * i, 9, sz);
    }
    s.back() = CR;
    return s;
}

const std::string kAck = Framed("=3D");

// A serial robot at the origin on COM43, fed from (1, 0), placing onto a 1.2 x 1.0 sink at
// (0, 1); logging into a fresh folder.
struct CSerialCell
{
    CSerialCell()
    {
        strLogFolder = qpath::CreateTempFolder("commrobot");
        pCurrent = std::make_unique<CScopedCurrentFolder>(strLogFolder); // where the logs go
        robot.m_strName = "COMM_ROBOT_00001";
        robot.m_pDocument = &doc;
        robot.m_pNextDevice = &sink;
        robot.SetCycleTime(2.0f);
        robot.SetPortIndex(kTestPort - 1);
        sink.m_fLength = 1.2f;
        sink.m_fWidth = 1.0f;
    }
    ~CSerialCell()
    {
        robot.m_pDocument = nullptr;
        pCurrent.reset();
        std::error_code ec;
        fs::remove_all(strLogFolder, ec);
    }
    // Sends the bytes and runs one sub-step; answers what the robot sent back.
    std::string Exchange(const std::string& strBytes)
    {
        host.Send(strBytes);
        robot.TransferStep(0.1f, 0, nullptr);
        return host.Receive();
    }
    // A load that keeps the batch-last mark.
    CBASEWork* Load(const std::string& strName)
    {
        loads.push_back(std::make_unique<CBASEWork>());
        loads.back()->m_strName = strName;
        loads.back()->m_fLength = 0.4f;
        return loads.back().get();
    }
    // Offers the load to the robot and steps until it has placed it.
    void PickAndPlace(CBASEWork* pLoad)
    {
        robot.GetFreeRoom(&feeder, pLoad);
        ASSERT_LT(
            StepUntil(
                robot, 0.1f, [&] { return robot.GetState() == CGLRobot2::STATE_AT_PICK; }, 200),
            200);
        ASSERT_EQ(robot.AddBox(pLoad), 1);
        ASSERT_LT(StepUntil(
                      robot, 0.1f, [&] { return pLoad->GetParentDevice() == &sink; }, 200),
                  200);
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
    CTestDocServices doc;
    CGLCommRobot robot;
    CTestFeeder feeder{1.0f, 0.0f};
    CPlacedSink sink{"PALLET", 0.0f, 1.0f};
    std::vector<std::unique_ptr<CBASEWork>> loads;
};
} // namespace

TEST(SerialRobotLink, RecordsAreCutAtCrAndReadingResumesAtTheNextStx)
{
    struct Case
    {
        std::string strIn;
        std::vector<std::string> records;
        std::size_t nDropped;
        std::string strLeft;
    };
    const Case aCases[] = {
        {Framed("00#") + Framed("00%"), {Framed("00#"), Framed("00%")}, 0, ""},
        {"xy" + Framed("00#") + "z", {Framed("00#")}, 3, ""},
        {Framed("00#") + "\x02" + "00",
         {Framed("00#")},
         0,
         "\x02"
         "00"},
        {"\r\r", {}, 2, ""},
        // A record cut off by a new STX: the cut part (here the STX alone) is dropped.
        {"\x02\x02"
         "00D\r",
         {"\x02"
          "00D\r"},
         1,
         ""},
        {"\x02"
         "00C2\x02"
         "00(\r",
         {"\x02"
          "00(\r"},
         5,
         ""},
    };
    for (const Case& c : aCases)
    {
        std::string strBuffer = c.strIn, strRecord;
        std::size_t nDropped = 0;
        std::vector<std::string> records;
        while (TakeRecord(strBuffer, strRecord, nDropped) == ETake::Record)
            records.push_back(strRecord);
        EXPECT_EQ(records, c.records) << c.strIn;
        EXPECT_EQ(nDropped, c.nDropped) << c.strIn;
        EXPECT_EQ(strBuffer, c.strLeft) << c.strIn;
    }
}

TEST(SerialRobotLink, RepliesCarryTheirChecksumAndPositionFieldsReadAsNumbers)
{
    std::string s;
    BuildAcknowledge(s);
    EXPECT_EQ(s, kAck);
    BuildStatus(s, '1');
    EXPECT_EQ(s, Framed("=119F")); // 0x3D + 0x31 + 0x31
    BuildValue(s, 2, -123456);
    ASSERT_EQ(s.size(), 17u);
    EXPECT_EQ(s.substr(1, 13), "=+00002-99999");

    const SPositionRecord p = ReadPositionRecord(PositionRecord('2', 1000.0, -2000.5, 30.0, 45.0));
    EXPECT_EQ(p.m_chJobType, '2');
    EXPECT_DOUBLE_EQ(p.m_adAxis[AXIS_X], 1000.0);
    EXPECT_DOUBLE_EQ(p.m_adAxis[AXIS_Y], -2000.5);
    EXPECT_DOUBLE_EQ(p.m_adAxis[AXIS_Z], 30.0);
    EXPECT_DOUBLE_EQ(p.m_adAxis[AXIS_RZ], 45.0);
    // A short record: the fields past its end and a field without a number read as 0.
    const SPositionRecord q = ReadPositionRecord(Framed("00C0x2") + std::string(12, 'x') + "  +7");
    EXPECT_EQ(q.m_chJobType, 'x');
    EXPECT_DOUBLE_EQ(q.m_adAxis[AXIS_X], 0.0);
    EXPECT_EQ(ReadPositionRecord("\x02").m_chJobType, '\0');
}

TEST(CGLCommRobot, AnswersEachCommandOverThePseudoTerminal)
{
    CSerialCell cell;
    std::string strStatus, strValue;
    BuildStatus(strStatus, '4');
    BuildValue(strValue, 2, 2);
    EXPECT_EQ(cell.Exchange(Framed("00%")), strStatus);
    EXPECT_EQ(cell.Exchange(Framed("00'")), strValue);
    EXPECT_EQ(cell.Exchange(Framed("00(")), kAck);
    EXPECT_EQ(cell.Exchange(Framed("00?")), "");
    // A position record of another job type is acknowledged and stores nothing.
    EXPECT_EQ(cell.Exchange(PositionRecord('1', 0, 0, 0, 0)), kAck);
    EXPECT_EQ(cell.robot.GetPositionCount(), 0u);
    // Two records in one read are both handled; the robot waits with its position.
    EXPECT_EQ(cell.Exchange(Framed("00#") + PositionRecord('2', 1000, 2000, 0, 0)), kAck + kAck);
    EXPECT_EQ(cell.robot.GetPositionCount(), 1u);
    EXPECT_EQ(cell.robot.GetProtocolState(), '1');
    EXPECT_EQ(cell.Exchange(Framed("00D")), kAck);
    EXPECT_EQ(cell.robot.GetProtocolState(), '0');
    EXPECT_EQ(cell.messages.GetCount(), 0u);

    // Bytes outside a record are reported once per damaged stretch; the next record is read.
    EXPECT_EQ(cell.Exchange("junk" + Framed("00(")), kAck);
    EXPECT_EQ(cell.messages.GetCount(), 1u);
    EXPECT_TRUE(cell.messages.Contains(LoadResourceString(12398)));
    // A record in two reads.
    EXPECT_EQ(cell.Exchange("\x02"
                            "00"),
              "");
    EXPECT_EQ(cell.Exchange("(\r"), kAck);

    // The dated log in the log folder holds every line received and sent.
    const std::string strLog = cell.LogText();
    const std::string strDate = CDateTime(GetClock().GetLocalTime()).Format("_%m%d");
    EXPECT_TRUE(fs::exists(fs::path(cell.strLogFolder) / ("COMM_ROBOT_00001" + strDate + ".log")));
    EXPECT_NE(strLog.find("R "), std::string::npos);
    EXPECT_NE(strLog.find("S "), std::string::npos);
    EXPECT_NE(strLog.find(Framed("00D")), std::string::npos);
}

// Bad data from the controller spoils no good record after it: a position with an axis that is
// no number a place can have ("nan", "inf", a number beyond any size) is acknowledged as read but
// stored nowhere, so no load is set down at no place; a record the controller cut off and then
// sent again whole is not read together with it. Either is reported as bad data, and the load
// goes where the whole record after it says.
TEST(CGLCommRobot, BadDataFromTheControllerIsReportedAndTheNextWholeRecordIsTheOneUsed)
{
    struct SCase
    {
        std::string strBad;
        std::string strReply; // the answer to the bad data
        bool bReportedAtOnce; // a cut record is known to be cut only when the next one comes
    };
    std::vector<SCase> cases;
    for (const char* pszAxis : {"      nan", "     -inf", "   +1e300"})
        for (std::size_t nField : {18u, 27u, 36u, 63u}) // X, Y, Z and the turn
        {
            std::string strBad = PositionRecord('2', 500, 100, 0, 0);
            strBad.replace(nField, 9, pszAxis);
            cases.push_back({Framed("00#") + strBad, kAck + kAck, true});
        }
    cases.push_back({PositionRecord('2', 200, 300, 0, 0).substr(0, 30), "", false});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.strBad);
        CSerialCell cell;
        cell.robot.SetFrame(0.0f, 0.0f, 0.0f, 0.0f);
        cell.robot.SetCorner(2);
        EXPECT_EQ(cell.Exchange(c.strBad), c.strReply);
        EXPECT_EQ(cell.robot.GetPositionCount(), 0u);
        EXPECT_EQ(cell.messages.Contains(LoadResourceString(12398)), c.bReportedAtOnce);
        EXPECT_EQ(cell.Exchange(Framed("00#") + PositionRecord('2', 500, 100, 0, 0)), kAck + kAck);
        EXPECT_TRUE(cell.messages.Contains(LoadResourceString(12398)));
        ASSERT_EQ(cell.robot.GetPositionCount(), 1u);
        cell.messages.Clear();
        CBASEWork* a = cell.Load("A");
        cell.PickAndPlace(a);
        EXPECT_FLOAT_EQ(a->GetLocalX(), 0.1f);
        EXPECT_FLOAT_EQ(a->m_fPositionY, -0.4f);
        EXPECT_EQ(cell.messages.GetCount(), 0u);
    }
}

TEST(CGLCommRobot, PlacementFromTheFrameAndTheCorner)
{
    CGLCommRobot robot;
    robot.SetFrame(1.0f, 1.0f, 0.0f, 90.0f);
    SPositionRecord record;
    record.m_adAxis[AXIS_X] = 1000.0;
    record.m_adAxis[AXIS_Y] = 2000.0;
    record.m_adAxis[AXIS_Z] = 500.0;
    record.m_adAxis[AXIS_RZ] = 30.0;
    robot.TakePlacement(record);
    EXPECT_NEAR(robot.GetPlacement()[0], 1.0f, 1e-6f);
    EXPECT_NEAR(robot.GetPlacement()[1], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(robot.GetPlacement()[2], 0.5f);
    EXPECT_FLOAT_EQ(robot.GetPlacement()[3], -60.0f);

    struct Case
    {
        int nCorner;
        float x, y;
    };
    for (const Case& c :
         {Case{0, -0.4f, 0.2f}, Case{1, 0.4f, 0.2f}, Case{2, 0.4f, -0.2f}, Case{3, -0.4f, -0.2f}})
    {
        float x = 0.0f, y = 0.0f;
        CGLCommRobot::CornerTransform(c.nCorner, 1.2f, 1.0f, 0.2f, 0.3f, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << c.nCorner;
        EXPECT_FLOAT_EQ(y, c.y) << c.nCorner;
    }
}

TEST(CGLCommRobot, PlacesEachLoadAtItsRecordAndMarksTheLastOfTheBatch)
{
    CSerialCell cell;
    cell.robot.SetFrame(0.0f, 0.0f, 0.0f, 0.0f);
    cell.robot.SetCorner(2);
    // Without '#' the robot does not move.
    CBASEWork* a = cell.Load("A");
    cell.robot.GetFreeRoom(&cell.feeder, a);
    cell.Exchange(PositionRecord('2', 200, 300, 100, 15));
    for (int i = 0; i < 50; ++i)
        cell.robot.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_IDLE);

    cell.Exchange(Framed("00#") + PositionRecord('2', 500, 100, 0, 0));
    ASSERT_LT(StepUntil(
                  cell.robot, 0.1f,
                  [&] { return cell.robot.GetState() == CGLRobot2::STATE_AT_PICK; }, 200),
              200);
    ASSERT_EQ(cell.robot.AddBox(a), 1);
    ASSERT_LT(StepUntil(
                  cell.robot, 0.1f, [&] { return a->GetParentDevice() == &cell.sink; }, 200),
              200);
    EXPECT_FLOAT_EQ(a->GetLocalX(), 0.4f);
    EXPECT_FLOAT_EQ(a->m_fPositionY, -0.2f);
    EXPECT_FLOAT_EQ(a->m_fPositionZ, 0.1f);
    EXPECT_FLOAT_EQ(a->m_fRotationZ, 15.0f);
    EXPECT_TRUE(a->HasBit(0x800000u));
    EXPECT_FALSE(a->IsLoadMark1()); // a further position was waiting

    CBASEWork* b = cell.Load("B");
    cell.PickAndPlace(b);
    EXPECT_FLOAT_EQ(b->GetLocalX(), 0.1f);
    EXPECT_TRUE(b->IsLoadMark1()); // no position left: the last of its batch
    // Idle with no positions left: stopped again.
    StepUntil(cell.robot, 0.1f, [&] { return cell.robot.GetState() == CGLRobot2::STATE_IDLE; });
    cell.robot.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(cell.robot.GetProtocolState(), '4');
}

// A position record sent over the line in the controller's frame lands where the frame and the
// corner put it on the 1.2 x 1.0 sink: a frame turned 90 degrees about (1, 1) takes the record
// (1000, 2000) to (1.0, 0.0) and its turn to R - 90; a frame shifted by (1, 1, 0.2) takes
// (1500, 1250, 700) to (0.5, 0.25, 0.5).
TEST(CGLCommRobot, ARecordsPositionLandsByTheControllersFrameAndTheCorner)
{
    struct Case
    {
        float afFrame[4]; // origin x, y, z, angle
        int nCorner;
        double adRecord[4]; // X, Y, Z (mm), RZ
        float afPlaced[4];  // x, y, z, RotationZ on the sink
    };
    for (const Case& c : {
             Case{{1.0f, 1.0f, 0.0f, 90.0f}, 0, {1000, 2000, 500, 30}, {0.4f, 0.5f, 0.5f, -60.0f}},
             Case{{1.0f, 1.0f, 0.2f, 0.0f}, 3, {1500, 1250, 700, 10}, {-0.1f, -0.25f, 0.5f, 10.0f}},
         })
    {
        SCOPED_TRACE(c.nCorner);
        CSerialCell cell;
        cell.robot.SetFrame(c.afFrame[0], c.afFrame[1], c.afFrame[2], c.afFrame[3]);
        cell.robot.SetCorner(c.nCorner);
        EXPECT_EQ(cell.Exchange(Framed("00#") + PositionRecord('2', c.adRecord[0], c.adRecord[1],
                                                               c.adRecord[2], c.adRecord[3])),
                  kAck + kAck);
        CBASEWork* pLoad = cell.Load("A");
        cell.PickAndPlace(pLoad);
        EXPECT_NEAR(pLoad->GetLocalX(), c.afPlaced[0], 1e-5f);
        EXPECT_NEAR(pLoad->m_fPositionY, c.afPlaced[1], 1e-5f);
        EXPECT_NEAR(pLoad->m_fPositionZ, c.afPlaced[2], 1e-5f);
        EXPECT_NEAR(pLoad->m_fRotationZ, c.afPlaced[3], 1e-4f);
        EXPECT_TRUE(pLoad->IsLoadMark1()); // the only position: the last of its batch
    }
}

// The robot moves only while the controller has it working: after 'D' it stands where it is, mid
// move, until a '#' starts it again.
TEST(CGLCommRobot, StandsStillAfterTheStopCommandUntilStartedAgain)
{
    CSerialCell cell;
    cell.robot.GetFreeRoom(&cell.feeder, cell.Load("A"));
    cell.Exchange(Framed("00#") + PositionRecord('2', 200, 300, 100, 15));
    for (int i = 0; i < 3; ++i)
        cell.robot.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(cell.robot.GetState(), CGLRobot2::STATE_TURNING_TO_PICK);
    EXPECT_EQ(cell.Exchange(Framed("00D")), kAck);
    const float fElapsed = cell.robot.GetElapsed();
    for (int i = 0; i < 30; ++i)
        cell.robot.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(cell.robot.GetState(), CGLRobot2::STATE_TURNING_TO_PICK);
    EXPECT_FLOAT_EQ(cell.robot.GetElapsed(), fElapsed);
    EXPECT_EQ(cell.robot.GetProtocolState(), '0');
    EXPECT_EQ(cell.Exchange(Framed("00#")), kAck);
    EXPECT_GT(cell.robot.GetElapsed(), fElapsed);
    EXPECT_LT(StepUntil(
                  cell.robot, 0.1f,
                  [&] { return cell.robot.GetState() == CGLRobot2::STATE_AT_PICK; }, 50),
              50);
}

TEST(CGLCommRobot, LinkModeOneNeverOpensThePortAndPlacesPlainly)
{
    CScopedMessageRecorder messages;
    CTestDocServices doc;
    CGLCommRobot robot;
    robot.m_pDocument = &doc;
    robot.SetPortIndex(kTestPort + 10); // no row of the port table
    robot.SetLinkMode(1);
    CTestFeeder feeder{1.0f, 0.0f};
    CPlacedSink sink{"SINK", 0.0f, 1.0f};
    robot.m_pNextDevice = &sink;
    CBASEWork load;
    load.m_strName = "A";
    load.m_fLength = 0.4f;
    load.SetLocalX(0.7f);
    robot.GetFreeRoom(&feeder, &load);
    StepUntil(robot, 0.1f, [&] { return robot.GetState() == CGLRobot2::STATE_AT_PICK; });
    ASSERT_EQ(robot.AddBox(&load), 1);
    CBASEWork second;
    second.m_fLength = 0.4f;
    robot.GetFreeRoom(&feeder, &second);
    StepUntil(robot, 0.1f, [&] { return !sink.m_Arrived.empty(); });
    ASSERT_EQ(sink.m_Arrived.size(), 1u);
    EXPECT_FALSE(robot.GetSerialPort().IsOpen());
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_FALSE(load.IsLoadMark1());
    EXPECT_TRUE(load.HasBit(0x800000u));
    EXPECT_FLOAT_EQ(load.GetLocalX(), 0.0f); // as the robot held it
    // With no position record waiting the robot does not turn straight to the waiting pick: it
    // goes home or stays first, and takes the pick from rest.
    EXPECT_NE(robot.GetState(), CGLRobot2::STATE_TURNING_TO_PICK);
    EXPECT_LT(StepUntil(
                  robot, 0.1f, [&] { return robot.GetState() == CGLRobot2::STATE_IDLE; }, 200),
              200);
    EXPECT_LT(StepUntil(
                  robot, 0.1f, [&] { return robot.GetState() == CGLRobot2::STATE_AT_PICK; }, 200),
              200);
    robot.m_pDocument = nullptr;
}

// A link mode other than 0 and 1 steps the robot without the line, but only link mode 1 picks
// without a position record: with none coming, the robot stays at rest.
TEST(CGLCommRobot, ALinkModeAboveOneNeverPicksWithoutAPosition)
{
    CTestDocServices doc;
    CGLCommRobot robot;
    robot.m_pDocument = &doc;
    robot.SetPortIndex(kTestPort + 10);
    robot.SetLinkMode(2);
    CTestFeeder feeder{1.0f, 0.0f};
    CPlacedSink sink{"SINK", 0.0f, 1.0f};
    robot.m_pNextDevice = &sink;
    CBASEWork load;
    load.m_strName = "A";
    load.m_fLength = 0.4f;
    robot.GetFreeRoom(&feeder, &load);
    EXPECT_EQ(StepUntil(
                  robot, 0.1f, [&] { return robot.GetState() != CGLRobot2::STATE_IDLE; }, 100),
              100);
    EXPECT_FALSE(robot.GetSerialPort().IsOpen());
    robot.m_pDocument = nullptr;
}

TEST(CGLCommRobot, APortThatCannotOpenIsReportedAtEveryStepAndRetried)
{
    CSerialCell cell;
    cell.robot.SetPortIndex(kTestPort + 10);
    for (int i = 0; i < 5; ++i)
        cell.robot.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(cell.messages.GetCount(), 5u);
    EXPECT_FALSE(cell.robot.GetSerialPort().IsOpen());
    cell.robot.SetPortIndex(kTestPort - 1);
    cell.robot.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(cell.robot.GetSerialPort().IsOpen());
    EXPECT_NE(cell.LogText().find("E "), std::string::npos);
}

// A reply the port cannot write is shown with the port's error, then logged as an error line;
// the reply is logged as sent all the same, and the command still takes effect.
TEST(CGLCommRobot, AReplyThatCannotBeWrittenIsShownLoggedAndStillLoggedAsSent)
{
    CSerialCell cell;
    cell.host.HoldOutput(true);
    cell.host.Send(Framed("00D"));
    cell.robot.TransferStep(0.1f, 0, nullptr);
    const std::string strWriteError = "向COM43的写入失败了";
    ASSERT_EQ(cell.messages.GetCount(), 1u);
    EXPECT_TRUE(cell.messages.Contains(strWriteError));
    EXPECT_EQ(cell.robot.GetProtocolState(), '0');
    const std::string strLog = cell.LogText();
    const std::size_t nReceived = strLog.find("R ");
    const std::size_t nError = strLog.find("E ", nReceived);
    const std::size_t nSent = strLog.find("S ", nError);
    ASSERT_NE(nSent, std::string::npos) << strLog;
    EXPECT_NE(strLog.find(strWriteError, nError), std::string::npos);
    EXPECT_EQ(strLog.compare(nSent + 11, kAck.size(), kAck), 0) << strLog;
    cell.host.HoldOutput(false);
}

// A log that cannot be opened is said once; the robot goes on answering its controller, without
// log lines and without asking again at every step.
TEST(CGLCommRobot, ALogThatCannotOpenIsSaidOnceAndTheLinkGoesOn)
{
    CSerialCell cell;
    const std::string strBase =
        "COMM_ROBOT_00001" + CDateTime(GetClock().GetLocalTime()).Format("_%m%d") + ".log";
    const fs::path blocked = fs::path(cell.strLogFolder) / strBase;
    fs::create_directory(blocked); // a folder where the log file would be
    EXPECT_EQ(cell.Exchange(Framed("00#")), kAck);
    ASSERT_EQ(cell.messages.GetCount(), 1u);
    std::string strText = LoadResourceString(12109);
    strText = strText.substr(0, strText.find("%s"));
    EXPECT_EQ(cell.messages.GetMessages()[0].m_strText.rfind(strText, 0), 0u);
    EXPECT_NE(cell.messages.GetMessages()[0].m_strText.find(strBase), std::string::npos);
    EXPECT_EQ(cell.Exchange(Framed("00(")), kAck);
    EXPECT_EQ(cell.messages.GetCount(), 1u);
    EXPECT_TRUE(fs::is_empty(blocked));
}

TEST(CGLCommRobot, ALogNameStaysInsideTheLogFolder)
{
    CSerialCell cell;
    cell.robot.m_strName = "../../escape/ROBOT";
    cell.Exchange(Framed("00("));
    ASSERT_NE(cell.robot.GetCommLog(), nullptr);
    EXPECT_EQ(fs::weakly_canonical(cell.robot.GetCommLog()->GetPath()).parent_path(),
              fs::weakly_canonical(cell.strLogFolder));
}

TEST(CGLCommRobot, RecordKeepsTheLinkFrameCornerAndState)
{
    CSerialCell cell;
    cell.robot.SetPortIndex(4);
    cell.robot.SetLinkMode(1);
    cell.robot.SetFrame(0.5f, 0.25f, 0.1f, 90.0f);
    cell.robot.SetCorner(3);
    cell.Exchange(Framed("00#"));
    const std::vector<std::uint8_t> aBytes = StoreRecord(cell.robot);
    CGLCommRobot copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_EQ(copy.GetSerialPort().GetPortName(), "COM5");
    EXPECT_EQ(copy.GetLinkMode(), 1);
    EXPECT_EQ(copy.GetCorner(), 3);
    EXPECT_EQ(copy.GetProtocolState(), '4'); // link mode 1 reads nothing from the line
    EXPECT_EQ(StoreRecord(copy), aBytes);
    // The frame angle is used in radians after reading.
    SPositionRecord record;
    record.m_adAxis[AXIS_X] = 500.0;
    record.m_adAxis[AXIS_Y] = 1250.0;
    copy.TakePlacement(record);
    EXPECT_NEAR(copy.GetPlacement()[0], 1.0f, 1e-6f);
    EXPECT_NEAR(copy.GetPlacement()[1], 0.0f, 1e-6f);
}

// The controller sends each position once: a robot saved with position records waiting keeps
// them and the placement in use (version 4); saved at rest it writes version 3 as before. A
// damaged count of records is refused with a message.
TEST(CGLCommRobot, RecordKeepsThePositionsStillToUse)
{
    CSerialCell cell;
    CArchive head;
    cell.robot.CGLRobot2::Serialize(head);
    const std::size_t nVersion = head.GetBuffer().size();
    EXPECT_EQ(StoreRecord(cell.robot)[nVersion], 3);

    cell.Exchange(Framed("00#") + PositionRecord('2', 200, 300, 100, 15) +
                  PositionRecord('2', 500, 100, 0, -30));
    ASSERT_EQ(cell.robot.GetPositionCount(), 2u);
    const std::vector<std::uint8_t> aBytes = StoreRecord(cell.robot);
    ASSERT_EQ(aBytes[nVersion], 4);
    CGLCommRobot copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_EQ(copy.GetPositionCount(), 2u);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // The count is the word after the protocol state and the three placement numbers.
    std::vector<std::uint8_t> aDamaged = aBytes;
    const std::size_t nCount = aBytes.size() - 2 * (4 + 8 * AXIS_COUNT) - 2;
    ASSERT_EQ(aDamaged[nCount], 2);
    aDamaged[nCount] = 0xF0;
    CGLCommRobot damaged;
    CArchive in(aDamaged);
    EXPECT_ANY_THROW(damaged.Serialize(in));
    LeaveLoadedToTest(in); // the partners read before the damage
}

TEST(CGLCommRobot, FirstSchemaRecordsReadTheirFieldsAfterAPlainElementRecord)
{
    // Schema 1 wrote the plain element record, not the pick-queue robot's, before these fields.
    struct
    {
        int nVersion;
        int nCorner;
        char chState;
    } const aCases[] = {{1, 0, '4'}, {2, 2, '4'}, {3, 2, '1'}};
    for (const auto& c : aCases)
    {
        CFixtureWriter w;
        w.BeginObject("CGLCommRobot", 1);
        CGLCommRobot plain;
        plain.m_strName = "ROBOT_OLD";
        plain.CGLElement::Serialize(w.m_ar);
        w.Int(c.nVersion);
        w.Int(2); // port index
        w.Int(1); // link mode
        if (c.nVersion >= 2)
        {
            for (float f : {0.5f, 0.25f, 0.0f})
                w.Float(f); // origin
            w.Float(90.0f); // frame angle
            w.Float(0.0f);  // placed turn
            w.Int(2);       // corner
            w.Float(0.0f);  // reserved
        }
        if (c.nVersion >= 3)
            w.Int('1');
        CArchive in(w.Bytes());
        std::unique_ptr<CObject> pObject(in.ReadObject(RUNTIME_CLASS(CGLCommRobot)));
        auto* p = dynamic_cast<CGLCommRobot*>(pObject.get());
        ASSERT_NE(p, nullptr) << c.nVersion;
        EXPECT_EQ(in.GetBytesLeft(), 0u) << c.nVersion;
        EXPECT_EQ(p->m_strName, "ROBOT_OLD");
        EXPECT_EQ(p->GetPortIndex(), 2) << c.nVersion;
        EXPECT_EQ(p->GetLinkMode(), 1) << c.nVersion;
        EXPECT_EQ(p->GetCorner(), c.nCorner) << c.nVersion;
        EXPECT_EQ(p->GetProtocolState(), c.chState) << c.nVersion;
    }
}

TEST(CGLCommRobot, ItsMenuNamesTheCornerAndChecksTheMarkerItem)
{
    CMemoryMenu menu;
    for (int i = 0; i < 10; ++i)
        menu.AppendItem(static_cast<unsigned>(100 + i), "ITEM");
    CMemoryMenu& corners = menu.AppendSubMenu("Corner");
    for (const char* psz : {"A", "B", "C", "D"})
        corners.AppendItem(200, psz);
    menu.AppendItem(300, "Marker");
    CGLCommRobot robot;
    robot.SetCorner(1);
    robot.SetCornerMarkerFlag(1);
    std::unique_ptr<CMemoryMenu> pShown = menu.Clone();
    robot.CustomizeContextMenu(*pShown);
    EXPECT_EQ(pShown->GetItemText(10), "Corner C");
    EXPECT_TRUE(pShown->IsItemChecked(11));
    EXPECT_FALSE(pShown->IsItemChecked(9));
    EXPECT_TRUE(pShown->Clone()->IsItemChecked(11)); // a copy keeps the mark
    robot.SetCornerMarkerFlag(0);
    robot.CustomizeContextMenu(*pShown);
    EXPECT_FALSE(pShown->IsItemChecked(11));
    EXPECT_FALSE(pShown->IsItemChecked(40)); // out of range
}

TEST(CGLCommRobot, HandsItsCornerToThePalletizingStationAfterItAndItsMenuSetsIt)
{
    CQoremuDoc doc;
    auto* pStation = AddTo<CGLPalletizingStation2>(doc, "PALLETIZING_STATION_");
    std::vector<std::string> names;
    pStation->GetCreatedNames(names); // makes the station's arrow
    CGLElement* pArrow = pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    auto* pRobot = AddTo<CGLCommRobot>(doc, "ROBOT_");
    pRobot->SetCorner(2);
    EXPECT_EQ(pStation->GetSideMarkMode(), -1) << "not linked yet";
    pRobot->SetNextDevice(pArrow);
    EXPECT_EQ(pStation->GetSideMarkMode(), 2) << "linking hands the corner over";

    // Popup 7 of the element menu: item 10 picks the corner, item 11 switches the mark.
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(396);
    std::unique_ptr<CMemoryMenu> pPopup = pMenu->GetSubMenu(7)->Clone();
    CPopupMenu* pCorners = pPopup->GetSubMenu(10);
    ASSERT_NE(pCorners, nullptr);
    ASSERT_EQ(pCorners->GetItemCount(), 4);
    doc.SelectElement(pRobot);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(doc.OnCreationCommand(pCorners->GetItemId(i)));
        const int nCorner = pRobot->GetCorner();
        EXPECT_EQ(pStation->GetSideMarkMode(), nCorner);
        std::unique_ptr<CMemoryMenu> pShown = pPopup->Clone();
        pRobot->CustomizeContextMenu(*pShown);
        EXPECT_EQ(pShown->GetItemText(10), pPopup->GetItemText(10) + " " + pCorners->GetItemText(i))
            << "the text names the corner chosen";
    }
    EXPECT_EQ(pRobot->GetCorner(), 3) << "listed 0, 2, 1, 3";
    ASSERT_TRUE(doc.OnCreationCommand(pPopup->GetItemId(11)));
    EXPECT_EQ(pRobot->GetCornerMarkerFlag(), 1);
    std::unique_ptr<CMemoryMenu> pShown = pPopup->Clone();
    pRobot->CustomizeContextMenu(*pShown);
    EXPECT_TRUE(pShown->IsItemChecked(11));
}
