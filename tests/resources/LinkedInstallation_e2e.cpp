// The linked installation run headless for a shift with every outside system it talks to run
// by the test on this machine: the planning system connects to the command server and starts,
// changes and stops the run, hears of the shipments over its web server, the measuring host on
// a pseudo-terminal gets a record of every box, and the model's SQLite file routes the boxes and
// holds where each went. No load is lost or made twice, every device works, and a model saved in
// the middle of the shift runs on with the same trace of loads.
#include "data/KlvServerWnd.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/InstallationModel.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/PlanningHost.h"
#include "tests/support/PtyHost.h"
#include "tests/support/ServerFrame.h"
#include "tests/support/TestEnvironment.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kLinkedPortIndex = 61;       // COM62, a row the test puts in the port table
constexpr double kLinkedStep = 0.5;        // s, the simulation definition's step
constexpr int kLinkedShipmentTarget = 200; // pieces, the definition's planned shipments
constexpr int kLinkedShipmentRatio = 5;    // %, a message for each 10 pieces
constexpr int kLinkedReturns = 4;          // cartons of 25 pieces on the returns lane
constexpr int kLinkedRecordSize = 69;      // announcement (5) and measurement record (64)

// The planning system's command connection: a command line goes out, the server's ticks run
// until its answer line has come back.
class CLinkedPlanner
{
public:
    explicit CLinkedPlanner(int nPort)
    {
        m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        EXPECT_EQ(connect(m_nSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    }
    ~CLinkedPlanner() { close(m_nSocket); }
    CLinkedPlanner(const CLinkedPlanner&) = delete;
    CLinkedPlanner& operator=(const CLinkedPlanner&) = delete;

    std::string Command(CKlvServerWnd& server, const std::string& strLine)
    {
        const std::string strOut = strLine + "\r\n";
        EXPECT_EQ(send(m_nSocket, strOut.data(), strOut.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(strOut.size()));
        for (int i = 0; i < 2000; ++i)
        {
            server.Poll();
            pollfd fd{m_nSocket, POLLIN, 0};
            if (poll(&fd, 1, 1) > 0)
            {
                char buffer[1024];
                const ssize_t n = recv(m_nSocket, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                m_strIn.append(buffer, static_cast<std::size_t>(n));
            }
            const std::size_t nEnd = m_strIn.find("\r\n");
            if (nEnd != std::string::npos)
            {
                const std::string strAnswer = m_strIn.substr(0, nEnd);
                m_strIn.erase(0, nEnd + 2);
                return strAnswer;
            }
        }
        return "(no answer)";
    }

private:
    int m_nSocket = -1;
    std::string m_strIn;
};

// The outside system's tables: the conveyor of each destination, and a row for each box that
// may come (bar codes LA1.. and LB1..) whose conveyor the model fills in.
void WriteLinkedTables(const std::string& strPath)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(strPath.c_str(), &pDb), SQLITE_OK);
    std::string strSql = "CREATE TABLE ROUTES(destination TEXT, conveyor TEXT);"
                         "INSERT INTO ROUTES VALUES('A', 'OUT_A_1');"
                         "INSERT INTO ROUTES VALUES('B', 'OUT_B_1');"
                         "INSERT INTO ROUTES VALUES('D', 'OUT_D_1');"
                         "INSERT INTO ROUTES VALUES('E', 'OUT_E_1');"
                         "INSERT INTO ROUTES VALUES('F', 'OUT_F_1');"
                         "INSERT INTO ROUTES VALUES('G', 'OUT_G_1');"
                         "CREATE TABLE LOADS(barcode TEXT, conveyor TEXT);BEGIN;";
    for (const char* pszDoor : {"LA", "LB"})
        for (int i = 1; i <= 1000; ++i)
            strSql +=
                std::string("INSERT INTO LOADS VALUES('") + pszDoor + std::to_string(i) + "', '');";
    for (int i = 1; i <= kLinkedReturns; ++i)
        strSql += "INSERT INTO LOADS VALUES('RC" + std::to_string(i) + "', '');";
    strSql += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pDb);
}

// The rows of LOADS whose conveyor the model wrote: bar code -> conveyor.
std::map<std::string, std::string> ReadLinkedResults(const std::string& strPath)
{
    std::map<std::string, std::string> results;
    sqlite3* pDb = nullptr;
    EXPECT_EQ(sqlite3_open(strPath.c_str(), &pDb), SQLITE_OK);
    sqlite3_stmt* pStatement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(pDb, "SELECT barcode, conveyor FROM LOADS WHERE conveyor <> ''",
                                 -1, &pStatement, nullptr),
              SQLITE_OK);
    while (sqlite3_step(pStatement) == SQLITE_ROW)
        results[reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 1));
    sqlite3_finalize(pStatement);
    sqlite3_close(pDb);
    return results;
}

// A device: a top-level element that carries loads (not a load, a worker or a manager); the
// parts it is made of (the merges' inlets and outlets) count as it.
bool IsLinkedDevice(CGLElement* p)
{
    return IsDevice(p);
}

struct SLinkedShift
{
    std::set<const CGLElement*> busy; // the elements that held a load, or held what held one
    std::vector<std::string> trace;
    CGLElement* pPastGauge = nullptr; // the conveyor behind the measuring conveyor
    std::set<std::string> pastGauge;  // the loads seen on it
};

void LinkedStep(CQoremuDoc& doc, int i, SLinkedShift& shift, bool bTrace)
{
    StepShift(doc, i);
    if (bTrace)
        TraceLoads(doc, i, shift.trace);
    if (shift.pPastGauge == nullptr)
        shift.pPastGauge = doc.FindElementByName("INFEED_2");
    for (CGLElement* p : shift.pPastGauge->GetWorkList())
        shift.pastGauge.insert(p->GetName());
    for (CGLElement* p : doc.GetElements())
        NoteBusy(p, shift.busy);
}

// Every load made, and every carton there at the start, is still an element of the model:
// shipped (held by a sink) or on its way. Answers the loads shipped.
long long ExpectLinkedLoadsKept(CQoremuDoc& doc, const char* pszWhen)
{
    return ExpectNothingLostOrDuplicated(doc, kLinkedReturns + CountMade(doc), pszWhen);
}

// The measuring host's side: the records it was sent, each announced, numbered 1, 2, ... and
// carrying a box's sizes with a right check sum.
std::size_t ExpectLinkedMeasurements(const std::string& strSent, const char* pszWho)
{
    EXPECT_EQ(strSent.size() % kLinkedRecordSize, 0u) << pszWho;
    const std::size_t nRecords = strSent.size() / kLinkedRecordSize;
    for (std::size_t i = 0; i < nRecords; ++i)
    {
        const std::string s = strSent.substr(i * kLinkedRecordSize, kLinkedRecordSize);
        char szNumber[8];
        std::snprintf(szNumber, sizeof szNumber, "%04zu", (i + 1) % 10000);
        EXPECT_EQ(s.substr(0, 5), "\x02"
                                  "B11\x03")
            << pszWho << " " << i;
        EXPECT_EQ(s.substr(5, 8), std::string("\x02") + "A" + szNumber + "00") << pszWho;
        EXPECT_EQ(s.substr(13, 8), "L 40.0cm") << pszWho << " " << i;
        EXPECT_EQ(s.substr(23, 8), "W 30.0cm") << pszWho << " " << i;
        EXPECT_EQ(s.substr(33, 8), "H 25.0cm") << pszWho << " " << i;
        unsigned nSum = 0;
        for (std::size_t k = 6; k <= 65; ++k)
            nSum += static_cast<unsigned char>(s[k]);
        char szSum[4];
        std::snprintf(szSum, sizeof szSum, "%02X", nSum % 256);
        EXPECT_EQ(s.substr(66, 2), szSum) << pszWho << " " << i;
        EXPECT_EQ(s[68], '\x03') << pszWho;
    }
    return nRecords;
}

// The hall with its outside systems: the model read from its file, its database, the measuring
// host, and the frame with its command server, whose messages go to strHost; the user has opened
// the simulation definition, which sets the step, keeps the hall as it stands (a reset would take
// the returned cartons off their lane) and asks for a message at every 5 % of the planned
// shipments.
struct SLinkedHall
{
    bool bRegistered = (RegisterAllClasses(), true);
    CScopedMessageRecorder messages; // no box may hold up the shift
    std::string strFolder = qpath::CreateTempFolder("qoremu_linked_");
    std::string strDatabase = strFolder + "/Linked.db";
    CPtyHost measuring{kLinkedPortIndex + 1};
    CScopedTestClock clock;
    CQoremuDoc doc;
    CKlvServerWnd server;
    std::unique_ptr<CScopedCurrentFolder> pLogs;
    CServerFrame frame;

    void Open(const std::string& strHost)
    {
        pLogs = std::make_unique<CScopedCurrentFolder>(strFolder); // the devices' logs
        WriteLinkedTables(strDatabase);
        CQoremuDoc built;
        BuildLinkedInstallationModel(built, strFolder, kLinkedPortIndex);
        ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, doc));

        // The planning system holds its one connection through the shift, quiet for hours at a
        // time: this installation closes no connection for being quiet.
        const std::string strSettings = strFolder + "/klvserver.cfg";
        std::ofstream(strSettings) << "port=0\nidle=0\nhost=" << strHost << "\n";
        std::ofstream(strFolder + "/Definition.xml")
            << "<?xml version=\"1.0\"?><SimulationMasterInfo>"
               "<initialize steptime=\"0.5\" reset=\"none\" user_name=\"HALL1\" "
               "sim_code=\"SHIFT1\" "
               "model_code=\"LINKED\"/>"
               "<report type=\"shipment\" count=\""
            << kLinkedShipmentTarget << "\" ratio=\"" << kLinkedShipmentRatio
            << "\"/>"
               "<file type=\"none\" path=\"none.xml\"/></SimulationMasterInfo>";
        server.SetSettingsPath(strSettings);
        frame.m_pDoc = &doc;
        frame.m_pServer = &server;
        frame.m_strOpenFile = strFolder + "/Definition.xml"; // the user picks the definition
        doc.SetShell(&frame);
        ASSERT_TRUE(server.Start(&frame, 0));
        doc.OnReadSimulationDefinition();
        doc.SetEndTime(0);
        ASSERT_EQ(doc.GetModelName(), "HALL1");
        measuring.Send(std::string{2, 'b', '3', '1', 3}); // the measuring host is ready
    }
    // The boxes shown so far, one per line.
    std::string Messages() const
    {
        std::string str;
        for (const SRecordedMessage& message : messages.GetMessages())
            str += message.m_strText + "\n";
        return str;
    }
    ~SLinkedHall()
    {
        doc.SetShell(nullptr);
        server.Stop();
        doc.CloseDocument();
        pLogs.reset();
        std::filesystem::remove_all(strFolder);
    }
};
} // namespace

TEST(LinkedInstallation, OutsideSystemsDriveAShiftAndSeeEveryTelegramAndASavedCopyRunsOnAlike)
{
    CFormServer web;
    SLinkedHall hall;
    hall.Open(web.GetHost());
    if (HasFatalFailure())
        return;
    CQoremuDoc& doc = hall.doc;
    CKlvServerWnd& server = hall.server;
    CScopedTestClock& clock = hall.clock;
    CPtyHost& measuring = hall.measuring;
    const std::string& strFolder = hall.strFolder;
    const std::string& strDatabase = hall.strDatabase;
    std::string strError;

    // The planning system starts the run, changes the hall while it runs, stops it for a while
    // and starts it again; an unknown command and an unknown element are answered as such.
    CLinkedPlanner planner(server.GetListeningPort());
    EXPECT_EQ(planner.Command(server, "START"), "Vemto :START Simulation");
    ASSERT_TRUE(doc.IsRunning());
    SLinkedShift shift;
    std::string strMeasured;
    std::string strCreated;
    int i = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    auto runTo = [&](int nEnd)
    {
        RunShift(
            clock, i, nEnd,
            [&](int n)
            {
                LinkedStep(doc, n, shift, n >= 4 * kShiftHour);
                server.Poll(); // the frame's tick between two steps
                strMeasured += measuring.Receive();
            },
            kLinkedStep);
    };
    runTo(kShiftHour);
    strCreated = planner.Command(server, "CREATE,CONVEYER,20,-12,0");
    ASSERT_EQ(strCreated.rfind("Vemto :STRAIGHT_CONVEYER_", 0), 0u) << strCreated;
    strCreated = strCreated.substr(7);
    CGLElement* pCreated = doc.FindElementByName(strCreated);
    ASSERT_NE(pCreated, nullptr);
    const float fCreatedX = pCreated->GetPositionX();
    EXPECT_EQ(planner.Command(server, "MOVE," + strCreated + ",2,0,1"), "Vemto :MOVE");
    EXPECT_FLOAT_EQ(pCreated->GetPositionX(), fCreatedX + 2.0f);
    const float fCreatedTurn = pCreated->GetRotationZ();
    EXPECT_EQ(planner.Command(server, "ROTATE," + strCreated + ",0,0,90"), "Vemto :ROTATE");
    EXPECT_FLOAT_EQ(pCreated->GetRotationZ(), fCreatedTurn + 90.0f);
    EXPECT_EQ(planner.Command(server, "NO_SUCH_COMMAND"), "Vemto :");
    EXPECT_EQ(planner.Command(server, "DELETE,NO_SUCH_ELEMENT"), "Vemto :Parse Error");
    runTo(2 * kShiftHour);
    EXPECT_EQ(planner.Command(server, "DELETE," + strCreated), "Vemto :" + strCreated);
    runTo(2 * kShiftHour + 1); // a running model lets it go at the end of the step
    EXPECT_EQ(doc.FindElementByName(strCreated), nullptr);

    // Stopped, the hall stands still however long the frame ticks; started again, it goes on
    // with its database, which the stop closed.
    EXPECT_EQ(planner.Command(server, "STOP"), "Vemto :STOP Simulation");
    EXPECT_FALSE(doc.IsRunning());
    const CDateTime stopped = doc.GetSimulationTime();
    const std::size_t nResultsStopped = ReadLinkedResults(strDatabase).size();
    for (int k = 0; k < 600; ++k)
    {
        clock.Advance(kLinkedStep);
        doc.SimulationStep();
        server.Poll();
    }
    EXPECT_TRUE(doc.GetSimulationTime() == stopped);
    EXPECT_EQ(planner.Command(server, "START"), "Vemto :START Simulation");
    runTo(4 * kShiftHour);
    const long long nShippedHalf = ExpectLinkedLoadsKept(doc, "after 4 h");
    EXPECT_GT(ReadLinkedResults(strDatabase).size(), nResultsStopped + 100)
        << "the restarted run goes on asking and writing the database";

    // Saved in the middle of the shift and opened again (with its own measuring host and a copy
    // of the database), the copy runs on as the original does.
    const std::vector<std::uint8_t> saved = WriteModelBytes(doc);
    const std::string strCopyDatabase = strFolder + "/Copy.db";
    std::filesystem::copy_file(strDatabase, strCopyDatabase);
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, saved, &strError)) << strError;
    copy.SetDatabase(1, strCopyDatabase);
    std::string strCopyMeasured;
    SLinkedShift copyShift;
    {
        CPtyHost copyMeasuring(kLinkedPortIndex + 1); // the port's row now names this line
        copyMeasuring.Send(std::string{2, 'b', '3', '1', 3});
        StartFixedStepRun(copy, kLinkedStep, 0.1);
        RunShift(
            clock, i, 8 * kShiftHour,
            [&](int n)
            {
                LinkedStep(doc, n, shift, true);
                server.Poll();
                strMeasured += measuring.Receive();
                LinkedStep(copy, n, copyShift, true);
                strCopyMeasured += copyMeasuring.Receive();
            },
            kLinkedStep);
    }
    const double dWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::size_t nElements = 0, nLoads = 0;
    for (CGLElement* p : doc.GetElements())
        (IsLoad(p) ? nLoads : nElements) += 1;
    std::printf("linked installation: %zu elements and %zu loads; 8 h simulated (the last 4 h "
                "with the copy beside it) in %.1f s: %.0f simulated s per wall s\n",
                nElements, nLoads, dWall, 8.0 * 3600.0 / dWall);
    const long long nShipped = ExpectLinkedLoadsKept(doc, "after 8 h");
    EXPECT_EQ(ExpectLinkedLoadsKept(copy, "the copy after 8 h"), nShipped);
    EXPECT_GT(nShipped, nShippedHalf);
    ASSERT_FALSE(shift.trace.empty());
    EXPECT_EQ(copyShift.trace, shift.trace);

    // Every device carried loads and every worker handled boxes.
    // A hall of this size: well over a hundred devices and ten workers, every one of them busy.
    EXPECT_GE(nElements, 150u);
    const int nWorkers = ExpectEveryWorkerBusy(doc, shift.busy);
    EXPECT_EQ(nWorkers, 11);
    EXPECT_GE(nWorkers, 10);
    const SIdleDevices idle = FindIdleDevices(doc, IsLinkedDevice, shift.busy);
    EXPECT_GT(idle.nDevices, 25);
    EXPECT_TRUE(idle.names.empty()) << idle.Text();

    // The measuring host got one record of every box that passed the middle of the measuring
    // conveyor: those seen behind it, and those on it no longer waiting to be measured; the
    // copy's host one of every box its copy measured after the save.
    const auto Measured = [](CQoremuDoc& d, const SLinkedShift& s)
    {
        std::size_t n = s.pastGauge.size();
        for (CGLElement* p : d.FindElementByName("DIMLO")->GetWorkList())
            n += CGLDimlo::IsMarked(p) ? 0 : 1;
        return n;
    };
    ASSERT_NE(doc.FindElementByName("DIMLO"), nullptr);
    EXPECT_EQ(ExpectLinkedMeasurements(strMeasured, "the host"), Measured(doc, shift));
    EXPECT_GT(ExpectLinkedMeasurements(strCopyMeasured, "the copy's host"), 100u);

    // The database holds where each box the workers carried went: A to line A, B to line B, and
    // the sinks of the lines hold them.
    const std::map<std::string, std::string> results = ReadLinkedResults(strDatabase);
    std::map<std::string, std::string> carried;
    std::size_t nSorted = 0; // boxes for C, which the decision point sent past the workers
    for (CGLElement* p : doc.GetElements())
    {
        if (!IsLoad(p) || p->GetParentDevice() == nullptr ||
            dynamic_cast<CGLPartSink*>(p->GetParentDevice()) == nullptr)
            continue;
        if (p->GetDestination() == "C")
        {
            ++nSorted;
            EXPECT_EQ(results.count(p->GetBarCode()), 0u) << p->GetBarCode();
        }
        else
            carried[p->GetBarCode()] = "OUT_" + p->GetDestination() + "_1";
    }
    EXPECT_GT(nSorted, 200u);
    for (const auto& [strCode, strConveyor] : carried)
    {
        const auto it = results.find(strCode);
        ASSERT_NE(it, results.end()) << strCode << " was shipped but not written";
        EXPECT_EQ(it->second, strConveyor) << strCode;
    }
    EXPECT_GT(carried.size(), 300u);

    // The planning system heard of every whole step of the planned shipments.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.GetQueuedMessages() > 0 && std::chrono::steady_clock::now() < end)
    {
        server.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The pieces shipped are the returned cartons' (a box counts none): a message for every
    // whole 5 % of the planned pieces.
    const std::vector<std::string> bodies = web.GetBodies();
    for (int n = 1; n <= kLinkedReturns; ++n)
        EXPECT_EQ(results.count("RC" + std::to_string(n)), 1u) << "RC" << n;
    EXPECT_EQ(bodies.size(),
              static_cast<std::size_t>(kLinkedReturns * 25 * 100 /
                                       (kLinkedShipmentTarget * kLinkedShipmentRatio)));
    for (const std::string& strBody : bodies)
    {
        const std::vector<std::string> values = FormValues(strBody);
        ASSERT_GE(values.size(), 5u) << strBody;
        EXPECT_EQ(values[0] + "/" + values[1] + "/" + values[2] + "/" + values[3] + "/" + values[4],
                  "HALL1/SHIFT1/LINKED/MSG01/shipment");
    }
    EXPECT_TRUE(server.GetLog().empty()) << server.GetLog().front();
    EXPECT_EQ(hall.messages.GetCount(), 0u) << hall.Messages();
    copy.CloseDocument();
}

TEST(LinkedInstallation, APlanningHostThatNeverAnswersHoldsUpNoStep)
{
    // Each message to a host that never answers would wait its whole time out inside the step
    // that reported the shipment.
    CSilentHost dead;
    ASSERT_TRUE(dead.IsBound());
    SLinkedHall hall;
    hall.Open(dead.GetHost());
    if (HasFatalFailure())
    {
        dead.Close();
        return;
    }
    CLinkedPlanner planner(hall.server.GetListeningPort());
    EXPECT_EQ(planner.Command(hall.server, "START"), "Vemto :START Simulation");
    SLinkedShift shift;
    double dLongestTick = 0.0, dLongestPoll = 0.0;
    int i = 0;
    RunShift(
        hall.clock, i, 2 * kShiftHour,
        [&](int n)
        {
            const auto start = std::chrono::steady_clock::now();
            LinkedStep(hall.doc, n, shift, false);
            const auto poll = std::chrono::steady_clock::now();
            hall.server.Poll();
            dLongestPoll = std::max(
                dLongestPoll,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - poll).count());
            hall.measuring.Receive();
            dLongestTick = std::max(
                dLongestTick,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        },
        kLinkedStep);
    std::printf("longest tick with a silent planning host: %.1f ms, of it the server's poll "
                "%.1f ms\n",
                dLongestTick * 1000.0, dLongestPoll * 1000.0);
    // The shift went on shipping and reporting; the messages wait for the host.
    EXPECT_TRUE(hall.doc.IsRunning());
    EXPECT_GT(ReadLinkedResults(hall.strDatabase).size(), 150u);
    EXPECT_GT(hall.server.GetQueuedMessages(), 0u);
    ExpectLinkedLoadsKept(hall.doc, "after 2 h");
    EXPECT_EQ(hall.messages.GetCount(), 0u) << hall.Messages();
    dead.Close();
}
