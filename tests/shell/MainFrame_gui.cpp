#include "control/GLSensor.h"
#include "data/KlvServerWnd.h"
#include "devices/cameras/GLCamera.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "document/ViewStateRecord.h"
#include "elements/ElementMenu.h"
#include "elements/GL3DText.h"
#include "elements/GLGroup.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "shell/CameraSettingsDialog.h"
#include "shell/FloatingToolBar.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "shell/SplashDialog.h"
#include "shell/Text3DDialog.h"
#include "shell/TimingDialogBar.h"
#include "shell/ViewPointBar.h"
#include "tests/support/ServerFrame.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ModelGLWidget.h"
#include "views/qt/SorterGeneratorDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// Last: the X headers define short macro names that clash with Qt's.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace
{
// Counts the paint events a widget receives.
class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

// Starts the program with an empty document and shows its window; null when it does not start.
CMainFrame* ShowEmptyProgram(CQoremuApp& app)
{
    if (!app.InitInstance(false))
        return nullptr;
    CMainFrame* pFrame = app.GetMainFrame();
    return QTest::qWaitForWindowExposed(pFrame) ? pFrame : nullptr;
}

// The program started with an empty document, its window shown and every message box recorded.
class ShownEmptyProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(pFrame, nullptr); }

    const bool m_bApplication = (AppWithGlFormat(), true);
    CScopedMessageRecorder recorder;
    CQoremuApp app{CQoremuApp::missingModelOpensEmpty};
    CMainFrame* pFrame = ShowEmptyProgram(app);
};

// A client connected over loopback to the port; -1 when it does not connect.
int ConnectLoopback(int nPort)
{
    const int nClient = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(nPort));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(nClient, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
    {
        close(nClient);
        return -1;
    }
    return nClient;
}

// Sends the line from the client and lets the frame tick until the server's answer comes: empty
// when none comes or the server closed the connection.
std::string AskOnTicks(CMainFrame& frame, int nClient, const std::string& strLine)
{
    std::string strReply;
    if (send(nClient, strLine.data(), strLine.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(strLine.size()))
        return strReply;
    for (int i = 0; i < 200 && strReply.empty(); ++i)
    {
        frame.OnTickMessage();
        pollfd fd{nClient, POLLIN, 0};
        if (poll(&fd, 1, 5) > 0)
        {
            char buffer[1100];
            const ssize_t n = recv(nClient, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            strReply.assign(buffer, static_cast<std::size_t>(n));
        }
    }
    return strReply;
}

int CountColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}
} // namespace

TEST(CQoremuApp, CounterTextShowsFrameTimeOnlyWhenSeveralSubStepsTookLonger)
{
    struct
    {
        int a, b, n;
        const char* pszText;
    } const aCases[] = {
        {40, 40, 1, "40"}, {40, 14, 3, "40/14"},
        {1, 1, 2, "1"},    {40, 14, 1, "14"}, // one sub-step: b alone
        {10, 14, 3, "14"},                    // a not above b
        {0, 0, 0, "0"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(CQoremuApp::FormatCounterText(c.a, c.b, c.n), c.pszText);
    }
}

TEST(CMainFrame, UnchangedClockTextsAreNotWrittenAgain)
{
    AppWithGlFormat();
    CMainFrame frame;
    CTimingDialogBar* pBar = frame.GetTimingBar();
    const int nClockStart = pBar->GetWriteCount(1064);
    frame.SetClockText("10:00:00");
    frame.SetClockText("10:00:00");
    EXPECT_EQ(pBar->GetWriteCount(1064), nClockStart + 1);
    frame.SetClockText("10:00:01");
    EXPECT_EQ(pBar->GetWriteCount(1064), nClockStart + 2);
    EXPECT_EQ(pBar->GetControlText(1064), "10:00:01");

    // Each text keeps its own last value.
    frame.SetSimTimeText("01:02:03");
    frame.SetSimDateText("01:02:03");
    frame.SetSimTimeText("01:02:03");
    frame.SetRunTimeText("00:00:05");
    frame.SetRunTimeText("00:00:05");
    EXPECT_EQ(pBar->GetWriteCount(1067), 1);
    EXPECT_EQ(pBar->GetWriteCount(1069), 1);
    EXPECT_EQ(pBar->GetWriteCount(1068), 1);
    EXPECT_EQ(pBar->GetControlText(1069), "01:02:03");
}

// The counter text (1053) is written by every tick, changed or not; the wall clock only when it
// changed.
TEST(CQoremuApp, EveryTickWritesTheCounterText)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CTimingDialogBar* pBar = pFrame->GetTimingBar();
    app.OnTick();
    const std::string strCounter = pBar->GetControlText(1053);
    const int nCounter = pBar->GetWriteCount(1053), nClock = pBar->GetWriteCount(1064);
    app.OnTick();
    app.OnTick();
    EXPECT_EQ(pBar->GetControlText(1053), strCounter) << "a stopped run: the same text";
    EXPECT_EQ(pBar->GetWriteCount(1053), nCounter + 2);
    EXPECT_LE(pBar->GetWriteCount(1064), nClock + 1) << "at most one new second";
}

// One tick steps every open model, in the order they were opened, whichever window is active;
// the timing bar shows the active model's clocks. With no active window the three simulation
// texts are cleared and no model is stepped; the wall clock still goes on.
TEST(CQoremuApp, ATickStepsEveryModelAndShowsTheActiveOnesClocks)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CScopedTestClock clock(39115.5); // 12:00:00
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame));
    CQoremuDoc* pStopped = app.GetDocuments().at(0);
    CQoremuDoc* pRunning = app.OpenEmptyDocument("second.emu");
    ASSERT_NE(pRunning, nullptr);
    CChildFrame* pStoppedChild = app.FindViews(pStopped)->GetFrames().at(0);
    CChildFrame* pRunningChild = app.FindViews(pRunning)->GetFrames().at(0);
    QMdiArea* pArea = pStoppedChild->mdiArea();
    CTimingDialogBar* pBar = pFrame->GetTimingBar();

    pArea->setActiveSubWindow(pRunningChild);
    ASSERT_EQ(pFrame->GetActiveDocument(), pRunning);
    pFrame->OnCommand(32772); // start the second model only
    ASSERT_TRUE(pRunning->IsRunning());
    ASSERT_FALSE(pStopped->IsRunning());
    app.OnTick();

    // The stopped model is active: the running one is stepped all the same.
    pArea->setActiveSubWindow(pStoppedChild);
    ASSERT_EQ(pFrame->GetActiveDocument(), pStopped);
    const CDateTime before = pRunning->GetSimulationTime();
    clock.Advance(2.0);
    app.OnTick();
    EXPECT_TRUE(before < pRunning->GetSimulationTime()) << "stepped while not active";
    EXPECT_EQ(pBar->GetControlText(1067), pStopped->GetTimeText());
    EXPECT_EQ(pBar->GetControlText(1068), pStopped->GetRunTimeText());
    EXPECT_EQ(pBar->GetControlText(1069), pStopped->GetDateText());
    EXPECT_EQ(pBar->GetControlText(1064), "12:00:02");

    // The texts are written before the step: the running model's time of one tick earlier.
    pArea->setActiveSubWindow(pRunningChild);
    const std::string strShown = pRunning->GetTimeText();
    EXPECT_NE(strShown, pStopped->GetTimeText());
    clock.Advance(1.0);
    app.OnTick();
    EXPECT_EQ(pBar->GetControlText(1067), strShown);

    // No active window: the texts are emptied and nothing is stepped.
    pArea->setActiveSubWindow(nullptr);
    ASSERT_EQ(pFrame->GetActiveChild(), nullptr);
    const CDateTime held = pRunning->GetSimulationTime();
    clock.Advance(2.0);
    app.OnTick();
    EXPECT_EQ(pRunning->GetSimulationTime(), held);
    for (int nId : {1067, 1068, 1069})
        EXPECT_EQ(pBar->GetControlText(nId), "") << nId;
    EXPECT_EQ(pBar->GetControlText(1064), "12:00:05");
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(CMainFrame, TicksNeverNestAndTheTimerIsReArmed)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    int nNestedCalls = 0;
    int nTicksSeenInside = -1;
    QObject::connect(pFrame, &CMainFrame::tickRunning, pFrame,
                     [&]
                     {
                         // A tick message arriving while a tick runs (as from a message box's loop)
                         // is dropped.
                         ++nNestedCalls;
                         nTicksSeenInside = pFrame->GetTickCount();
                         pFrame->OnTickMessage();
                         pFrame->OnTickMessage();
                         EXPECT_EQ(pFrame->GetTickCount(), nTicksSeenInside);
                         EXPECT_TRUE(pFrame->IsTickBusy());
                     });
    const int nBefore = pFrame->GetTickCount();
    pFrame->OnTickMessage();
    EXPECT_EQ(pFrame->GetTickCount(), nBefore + 1);
    EXPECT_FALSE(pFrame->IsTickBusy());
    // The next tick still comes: the tick re-armed the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTickCount() > nBefore + 2; }, 3000));
    EXPECT_GE(nNestedCalls, 2);
}

// A step that fails shows its message while the tick still runs; the box stays open a while, as
// a user reads it, and the ticks go on once it is closed: the model keeps running and the clock
// keeps going.
TEST_F(ShownEmptyProgram, TicksGoOnAfterTheMessageOfAFailedStepIsClosed)
{
    // A conveyor whose first step fails with an error nothing in the step catches.
    struct CFailingOnceConveyer : CGLConveyer
    {
        using CGLConveyer::CGLConveyer;
        int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override
        {
            if (!m_bFailed)
            {
                m_bFailed = true;
                throw std::runtime_error("the conveyor's drive failed");
            }
            ++m_nSteps;
            return CGLConveyer::TransferStep(fDt, nFlag, pOrigin);
        }
        bool m_bFailed = false;
        int m_nSteps = 0;
    };
    // Boxes that the user closes after a fifth of a second: the program's events go on meanwhile,
    // as under a modal box.
    struct CSlowlyClosedBoxes : CScopedMessageRecorder
    {
        int MessageBox(const std::string& strText, const std::string& strCaption,
                       unsigned nType) override
        {
            const int nAnswer = CScopedMessageRecorder::MessageBox(strText, strCaption, nType);
            QTest::qWait(200);
            return nAnswer;
        }
    } boxes;
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    auto* pConveyer = new CFailingOnceConveyer(0.0f, 0.0f, 0.0f, "CONVEYER_00001", 1, pDoc);
    pDoc->AddElement(pConveyer, true);
    ASSERT_TRUE(pFrame->OnCommand(32772)); // start the run
    ASSERT_TRUE(QTest::qWaitFor([&] { return pConveyer->m_bFailed; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.GetCount() > 0; }, 3000));
    EXPECT_TRUE(boxes.Contains("the conveyor's drive failed"));
    const int nTicks = pFrame->GetTickCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTickCount() > nTicks + 2; }, 3000))
        << "no tick came after the box was closed";
    EXPECT_GT(pConveyer->m_nSteps, 0);
    EXPECT_EQ(boxes.GetCount(), 1u);
}

// A log asked for makes the program's log folder; the exit removes it again while it holds
// nothing, and keeps it with the logs written there.
TEST(CQoremuApp, ExitRemovesTheLogFolderItMadeOnlyWhenEmpty)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("qoremu_exitlog_" + std::to_string(::getpid()));
    qpath::SetLogFolder(log.string());
    for (const bool bWriteLog : {false, true})
    {
        SCOPED_TRACE(bWriteLog);
        CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
        ASSERT_TRUE(app.InitInstance(false));
        const std::string strFolder = GetLogFolder("");
        EXPECT_EQ(strFolder, log.string()) << "mode 0 after the start: the program's folder";
        ASSERT_TRUE(std::filesystem::is_directory(log));
        if (bWriteLog)
            std::ofstream(log / "line_1231.log") << "x";
        app.ExitInstance();
        EXPECT_EQ(std::filesystem::exists(log), bWriteLog);
    }
    qpath::SetLogFolder("");
    std::filesystem::remove_all(log);
}

// The About command shows its box modally: the caption names the product the box shows at its
// top, then the build line, the fixed date text (two blanks before the 9) and the legal notice;
// its default OK button closes it.
TEST(CQoremuApp, TheAboutCommandShowsTheProductBoxModally)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    QString strCaption;
    QStringList texts;
    bool bDefaultOk = false;
    auto* pTimer = new QTimer(pFrame);
    QObject::connect(pTimer, &QTimer::timeout, pFrame,
                     [&, pTimer]
                     {
                         auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                         if (pDialog == nullptr)
                             return;
                         pTimer->stop();
                         strCaption = pDialog->windowTitle();
                         for (const QLabel* p : pDialog->findChildren<QLabel*>())
                             texts << p->text();
                         for (QPushButton* p : pDialog->findChildren<QPushButton*>())
                             bDefaultOk = bDefaultOk || (p->isDefault() && p->text() == "OK");
                         pDialog->reject();
                     });
    pTimer->start(20);
    EXPECT_TRUE(pFrame->OnCommand(57664));
    ASSERT_EQ(texts.size(), 4) << "product name, build, date, legal notice";
    EXPECT_EQ(strCaption, "About " + texts[0]);
    EXPECT_TRUE(texts[1].startsWith("(Build ") && texts[1].endsWith(")")) << texts[1].toStdString();
    EXPECT_EQ(texts[2], "May  9 2005");
    EXPECT_TRUE(bDefaultOk);
    EXPECT_EQ(app.GetDocuments().size(), 1u);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(CQoremuApp, MissingBuiltInModelEndsTheStartWithItsMessage)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelEnds);
    EXPECT_FALSE(app.InitInstance(false));
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, "没有模型文件。");
    EXPECT_TRUE(app.GetDocuments().empty());
}

TEST(CQoremuApp, EmptyStartOpensOneDocumentWithMenusAndFloors)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    CMainFrame* pFrame = app.GetMainFrame();
    EXPECT_EQ(pFrame->GetActiveDocument(), app.GetDocuments()[0]);
    EXPECT_TRUE(app.GetBuiltInPathName().ends_with(".emu"));

    // Menu 129 (a document is open): its six menus.
    QStringList titles;
    for (QAction* pAction : pFrame->menuBar()->actions())
        titles << pAction->text();
    EXPECT_EQ(titles, QStringList({"文件(&F)", "表示(&V)", "模拟(&S)", "环境(&R)", "视点(&P)",
                                   "帮助(&H)"}));
    pFrame->UpdateCommandUI();
    EXPECT_FALSE(pFrame->FindAction(106)->isEnabled()); // no handler
    EXPECT_TRUE(pFrame->FindAction(32772)->isEnabled());
    EXPECT_EQ(pFrame->FindAction(32772)->shortcut(), QKeySequence(Qt::Key_F4));

    QComboBox* pCombo = pFrame->GetFloorCombo();
    pFrame->ClearFloorCombo();
    pFrame->FillFloorCombo(3, 1);
    ASSERT_EQ(pCombo->count(), 3);
    EXPECT_EQ(pCombo->itemText(0), "1F被使用");
    EXPECT_EQ(pCombo->itemText(2), "3F被使用");
    EXPECT_EQ(pCombo->currentIndex(), 1);
    pFrame->ClearFloorCombo();
    EXPECT_FALSE(pCombo->isEnabled());

    // Ctrl+N creates nothing.
    pFrame->OnCommand(57600);
    EXPECT_EQ(app.GetDocuments().size(), 1u);

    // The document's menu commands show their prompts in the status bar.
    struct
    {
        unsigned nId;
        const char* pszPrompt;
    } const aPrompts[] = {
        {33293, "进行层面环境以及其他网格的设置"},
        {33077, "设置单位"},
        {57600, "新建模型"},
        {57601, "打开已有的模型"},
    };
    for (const auto& c : aPrompts)
    {
        SCOPED_TRACE(c.nId);
        ASSERT_NE(pFrame->FindAction(c.nId), nullptr);
        EXPECT_EQ(pFrame->FindAction(c.nId)->statusTip().toStdString(), c.pszPrompt);
    }

    // 2213 to 2216 reach the document, which does nothing with them.
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const std::size_t nElements = pDoc->GetElements().size();
    const bool bModified = pDoc->IsModified();
    for (unsigned nId = 2213; nId <= 2216; ++nId)
    {
        SCOPED_TRACE(nId);
        EXPECT_TRUE(pFrame->IsCommandRouted(nId));
        EXPECT_TRUE(pFrame->GetCommandState(nId).m_bEnabled);
        pFrame->OnCommand(nId);
    }
    EXPECT_EQ(pDoc->GetElements().size(), nElements);
    EXPECT_EQ(pDoc->IsModified(), bModified);
}

TEST(CTimingDialogBar, EndTimeInfinityAndRefusedValuesKeepThePreviousOnes)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CTimingDialogBar bar;
    ASSERT_TRUE(bar.Create());
    auto* pEnd = qobject_cast<QLineEdit*>(bar.GetControl(1060));
    auto* pStep = qobject_cast<QLineEdit*>(bar.GetControl(1059));
    ASSERT_TRUE(pEnd && pStep);
    EXPECT_EQ(pStep->text(), "0.05");
    EXPECT_EQ(pEnd->text(), "3600");

    bar.ShowTimingData(0.05, 0);
    EXPECT_EQ(pEnd->text(), "∞");
    EXPECT_TRUE(bar.UpdateTimingData(true));
    EXPECT_EQ(bar.GetEndTime(), 0);

    // The step time is taken first; the first refused value ends the exchange with its message,
    // and a refused value is never taken.
    struct
    {
        const char* pszEnd;
        const char* pszStep;
        bool bOk;
        int nEnd;
        double dStep;
        const char* pszMessage;
    } const aCases[] = {
        {"8640000", "100", true, 8640000, 100.0, ""},
        {"8640001", "1", false, 8640000, 1.0, // one second too many: the step is taken
         "Please enter an integer between 0 and 8640000."},
        {"120", "100.5", false, 8640000, 1.0, "Please enter a number between 0 and 100."},
        {"120", "x", false, 8640000, 1.0, "Please enter a number."},
        {"abc", "2", false, 8640000, 2.0, "Please enter an integer."},
        {"00", "0.2", true, 0, 0.2, ""}, // "00" reads as 0, shows as "∞"
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszEnd) + " / " + c.pszStep);
        recorder.Clear();
        pEnd->setText(QString::fromUtf8(c.pszEnd));
        pStep->setText(c.pszStep);
        EXPECT_EQ(bar.UpdateTimingData(true), c.bOk);
        EXPECT_EQ(bar.GetEndTime(), c.nEnd);
        EXPECT_DOUBLE_EQ(bar.GetStepTime(), c.dStep);
        ASSERT_EQ(recorder.GetCount(), c.bOk ? 0u : 1u);
        if (!c.bOk)
        {
            EXPECT_EQ(recorder.GetMessages().front().m_strText, c.pszMessage);
        }
    }

    pEnd->setText("00");
    bar.OnKillFocusEndTime();
    EXPECT_EQ(pEnd->text(), "00"); // only the exact text "0" becomes "∞"
    pEnd->setText("0");
    bar.m_nEndTime = 55;
    bar.OnKillFocusEndTime();
    EXPECT_EQ(pEnd->text(), "∞");
    EXPECT_EQ(bar.m_nEndTime, 0);
}

// Requests made while an exchange shows its message are not lost: one made under the first
// exchange runs when it ends, and one made under that pending run is carried out at once.
TEST(CTimingDialogBar, RequestsMadeUnderAValidationMessageAreCarriedOut)
{
    AppWithGlFormat();
    CTimingDialogBar bar;
    ASSERT_TRUE(bar.Create());
    auto* pEnd = qobject_cast<QLineEdit*>(bar.GetControl(1060));
    auto* pStep = qobject_cast<QLineEdit*>(bar.GetControl(1059));
    ASSERT_TRUE(pEnd && pStep);

    // The first message (from the confirmation) asks for a confirmation again, as a second
    // button press would; the second message (from that pending run) comes with a push of the
    // document's values, as a view getting the focus does.
    struct CHost : CMessageRecorder
    {
        CTimingDialogBar* m_pBar = nullptr;
        std::vector<bool> m_aResults;
        int MessageBox(const std::string& strText, const std::string& strCaption,
                       unsigned nType) override
        {
            const int nAnswer = CMessageRecorder::MessageBox(strText, strCaption, nType);
            if (GetCount() == 1)
                m_aResults.push_back(m_pBar->UpdateTimingData(true));
            else if (GetCount() == 2)
                m_pBar->ShowTimingData(0.25, 120);
            return nAnswer;
        }
    } host;
    host.m_pBar = &bar;
    IMessageHost* pPrevious = SetMessageHost(&host);
    pStep->setText("x");
    EXPECT_FALSE(bar.UpdateTimingData(true));
    SetMessageHost(pPrevious);
    EXPECT_EQ(host.m_aResults, std::vector<bool>({false})) << "the second request waited";
    ASSERT_EQ(host.GetCount(), 2u) << "the waiting request ran once";
    EXPECT_EQ(pStep->text(), "0.25") << "the push made under the pending run was carried out";
    EXPECT_EQ(pEnd->text(), "120");

    // Nothing is left waiting: the next confirmation runs one exchange, with no message.
    CScopedMessageRecorder recorder;
    pStep->setText("0.5");
    EXPECT_TRUE(bar.UpdateTimingData(true));
    EXPECT_DOUBLE_EQ(bar.GetStepTime(), 0.5);
    EXPECT_EQ(pStep->text(), "0.5");
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The document pushing its values while a confirmation's message is open: the push is carried out
// when the confirmation ends, and the confirmation's caller gets the push's result.
TEST(CTimingDialogBar, APushUnderAConfirmationsMessageRunsAfterItAndGivesItsResult)
{
    AppWithGlFormat();
    CTimingDialogBar bar;
    ASSERT_TRUE(bar.Create());
    auto* pEnd = qobject_cast<QLineEdit*>(bar.GetControl(1060));
    auto* pStep = qobject_cast<QLineEdit*>(bar.GetControl(1059));
    ASSERT_TRUE(pEnd && pStep);
    struct CHost : CMessageRecorder
    {
        CTimingDialogBar* m_pBar = nullptr;
        std::string m_strStepDuringMessage;
        int MessageBox(const std::string& strText, const std::string& strCaption,
                       unsigned nType) override
        {
            const int nAnswer = CMessageRecorder::MessageBox(strText, strCaption, nType);
            m_pBar->ShowTimingData(0.25, 0); // a view of the document gets the focus
            m_strStepDuringMessage =
                m_pBar->GetControl(1059)->property("text").toString().toStdString();
            return nAnswer;
        }
    } host;
    host.m_pBar = &bar;
    IMessageHost* pPrevious = SetMessageHost(&host);
    pStep->setText("x");
    const bool bResult = bar.UpdateTimingData(true);
    SetMessageHost(pPrevious);
    ASSERT_EQ(host.GetCount(), 1u);
    EXPECT_EQ(host.m_strStepDuringMessage, "x") << "not while the message is open";
    EXPECT_TRUE(bResult) << "the push's result";
    EXPECT_EQ(pStep->text(), "0.25");
    EXPECT_EQ(pEnd->text(), "∞");
    EXPECT_DOUBLE_EQ(bar.GetStepTime(), 0.25);
    EXPECT_EQ(bar.GetEndTime(), 0);
}

// A model view that gets the keyboard focus shows its document's step and end time in the timing
// bar: an entry never applied goes, and a start takes the document's values.
TEST_F(ShownEmptyProgram, AViewGettingTheFocusShowsItsDocumentsTiming)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_TRUE(pDoc != nullptr && pView != nullptr);
    pDoc->SetFixedStep(0.25);
    pDoc->SetEndTime(120);
    auto* pStep = qobject_cast<QLineEdit*>(pFrame->GetTimingBar()->GetControl(1059));
    auto* pEnd = qobject_cast<QLineEdit*>(pFrame->GetTimingBar()->GetControl(1060));
    ASSERT_TRUE(pStep && pEnd);
    pStep->setText("7");
    pEnd->setText("30");
    // QEvent::FocusIn, by its number: the X headers of this file take the name.
    QFocusEvent focus(static_cast<QEvent::Type>(8), Qt::MouseFocusReason);
    QApplication::sendEvent(pView, &focus);
    EXPECT_EQ(pStep->text(), "0.25");
    EXPECT_EQ(pEnd->text(), "120");
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Typing "0" as the end time and leaving the field shows "∞" at once, and the bar's confirmation
// then gives the document a run with no end.
TEST_F(ShownEmptyProgram, AZeroEndTimeLeftByTheFocusShowsInfinityAndMeansNoEnd)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetEndTime(120);
    pDoc->PushTimingToBar();
    CTimingDialogBar* pBar = pFrame->GetTimingBar();
    auto* pEnd = qobject_cast<QLineEdit*>(pBar->GetControl(1060));
    ASSERT_NE(pEnd, nullptr);
    ASSERT_EQ(pEnd->text(), "120");
    pEnd->setText("0");
    // QEvent::FocusOut, by its number: the X headers of this file take the name.
    QFocusEvent leave(static_cast<QEvent::Type>(9), Qt::TabFocusReason);
    QApplication::sendEvent(pEnd, &leave);
    EXPECT_EQ(pEnd->text(), "∞");
    EXPECT_EQ(pBar->GetEndTime(), 0);
    pFrame->OnCommand(1072);
    EXPECT_EQ(pDoc->GetEndTime(), 0);
    EXPECT_EQ(pEnd->text(), "∞");
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST_F(ShownEmptyProgram, RealWindowRunsFiftyTicksAndDrawsTheView)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);

    const CDateTime start = pDoc->GetSimulationTime();
    pFrame->OnCommand(32772); // start
    ASSERT_TRUE(pDoc->IsRunning());
    pFrame->UpdateCommandUI();
    EXPECT_EQ(pFrame->GetTimingBar()->GetControlText(32772), "停止");
    // The menu's start command shows the same: checked, with the stop text, while running.
    QAction* pStartStop = pFrame->FindAction(32772);
    ASSERT_NE(pStartStop, nullptr);
    EXPECT_EQ(pStartStop->text().toStdString(), "停止");
    EXPECT_TRUE(pStartStop->isChecked());
    const int nTicks = pFrame->GetTickCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTickCount() >= nTicks + 50; }, 20000));
    EXPECT_TRUE(start < pDoc->GetSimulationTime());
    // The tick writes the clock before it steps, so the bar shows the time of one step earlier.
    EXPECT_EQ(pFrame->GetTimingBar()->GetControlText(1067).size(), 8u);
    EXPECT_EQ(recorder.GetCount(), 0u);

    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    const QImage image = pView->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(CountColours(image), 2); // background, grid lines of several greys
    pFrame->grab().save(QString::fromStdString(qpath::GetTempFolder()) + "/qoremu_window.png");
    pFrame->OnCommand(32772); // stop
    EXPECT_FALSE(pDoc->IsRunning());
    pFrame->UpdateCommandUI();
    EXPECT_EQ(pStartStop->text().toStdString(), "开始");
    EXPECT_FALSE(pStartStop->isChecked());
    EXPECT_EQ(pFrame->GetTimingBar()->GetControlText(32772), "开始");
}

TEST_F(ShownEmptyProgram, TicksOfAStoppedRunDrawOnlyWhatChanged)
{
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    CPaintCounter counter(pView);
    const auto PaintsOverTicks = [&](int nTicks)
    {
        counter.m_nPaints = 0;
        const int nEnd = pFrame->GetTickCount() + nTicks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTickCount() >= nEnd; }, 20000));
        return counter.m_nPaints;
    };
    PaintsOverTicks(5); // the frames of the start
    EXPECT_EQ(PaintsOverTicks(25), 0);

    pFrame->OnCommand(32913); // the eye turns on every frame until told to stop
    EXPECT_GE(PaintsOverTicks(10), 5);
    pFrame->OnCommand(32913);
    PaintsOverTicks(2);
    EXPECT_EQ(PaintsOverTicks(10), 0);

    pFrame->OnCommand(32772); // a run draws its steps
    EXPECT_GE(PaintsOverTicks(10), 5);
    pFrame->OnCommand(32772);
    PaintsOverTicks(2);
    EXPECT_EQ(PaintsOverTicks(10), 0);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(CModelGLWidget, ViewClearsToBackgroundWithoutTheGrid)
{
    AppWithGlFormat();
    CModelGLWidget view;
    view.resize(200, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.GetView().OnCommand(32804); // grid off
    view.SetBackground(1.0f, 0.5f, 0.0f);
    const QImage image = view.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_NEAR(centre.green(), 128, 1);
    EXPECT_EQ(centre.blue(), 0);
}

TEST(CMainFrame, StatusBarShowsTheLockKeysThatAreOn)
{
    AppWithGlFormat();
    CMainFrame frame;
    frame.ShowFrame();
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(pX11 != nullptr && pX11->display() != nullptr);
    Display* pDisplay = pX11->display();
    const unsigned nNumLock = XkbKeysymToModifiers(pDisplay, XK_Num_Lock);
    const Atom scrollLock = XInternAtom(pDisplay, "Scroll Lock", False);
    const auto SetLocks = [&](bool bCaps, bool bNum, bool bScroll)
    {
        XkbLockModifiers(pDisplay, XkbUseCoreKbd, LockMask | nNumLock,
                         (bCaps ? LockMask : 0) | (bNum ? nNumLock : 0));
        XkbSetNamedIndicator(pDisplay, scrollLock, True, bScroll, False, nullptr);
        XSync(pDisplay, False);
    };
    struct
    {
        bool bCaps, bNum, bScroll;
        const char* apszTexts[3];
    } const aCases[] = {
        {true, false, false, {"CAP", "", ""}},
        {false, true, true, {"", "NUM", "SCRL"}},
        {true, true, true, {"CAP", "NUM", "SCRL"}},
        {false, false, false, {"", "", ""}},
    };
    const char* const apszPanes[3] = {"CapsLockPane", "NumLockPane", "ScrollLockPane"};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.apszTexts[0]) + c.apszTexts[1] + c.apszTexts[2]);
        SetLocks(c.bCaps, c.bNum, c.bScroll);
        frame.UpdateCommandUI();
        for (int i = 0; i < 3; ++i)
        {
            const auto* pPane = frame.statusBar()->findChild<QLabel*>(apszPanes[i]);
            ASSERT_NE(pPane, nullptr);
            EXPECT_EQ(pPane->text(), c.apszTexts[i]);
        }
    }
}

TEST(CMainFrame, BarCommandsWithoutTheirBarLeaveEveryBarAsItWas)
{
    AppWithGlFormat();
    CMainFrame frame;
    frame.ShowFrame();
    const auto Visibility = [&]
    {
        return std::vector<bool>{frame.GetToolBar(128)->isVisible(),
                                 frame.GetToolBar(167)->isVisible(), frame.statusBar()->isVisible(),
                                 frame.findChild<QDockWidget*>("TimingDock")->isVisible()};
    };
    const std::vector<bool> before = Visibility();
    EXPECT_EQ(before, std::vector<bool>({true, true, true, true}));
    EXPECT_TRUE(frame.OnCommand(33283));  // the frame's own toggle: no property bar to show
    EXPECT_FALSE(frame.OnCommand(33275)); // no handler at all
    EXPECT_EQ(Visibility(), before);

    // Without the bar the check is left to the next handlers; none takes it.
    for (unsigned nId : {33275u, 33283u})
    {
        const SCommandState state = frame.GetCommandState(nId);
        EXPECT_FALSE(state.m_bHandled);
        EXPECT_EQ(state.m_nCheck, 0);
    }
    // A bar the frame has: its visibility.
    EXPECT_EQ(frame.GetCommandState(59393).m_nCheck, 1);
    frame.OnCommand(59393);
    EXPECT_EQ(frame.GetCommandState(59393).m_nCheck, 0);
}

// The frame opens the profile file when it is made and makes it, readable and writable by its
// owner, when it closes; with no profile path, as this program runs, no file comes about.
TEST(CMainFrame, ClosingMakesTheProfileFileOnlyWhenThereIsAPath)
{
    AppWithGlFormat();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("frame_profile_" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(path);
    {
        CMainFrame frame; // no path: nothing to open or make
        frame.ShowFrame();
        EXPECT_TRUE(frame.close());
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    SetProfileFileName(path.string());
    {
        CMainFrame frame;
        frame.ShowFrame();
        EXPECT_FALSE(std::filesystem::exists(path)); // made only at the close
        EXPECT_TRUE(frame.close());
        EXPECT_TRUE(std::filesystem::exists(path));
        const auto perms = std::filesystem::status(path).permissions();
        EXPECT_EQ(perms & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::ofstream(path) << "[Conveyer]\nSpeed=30\n";
        EXPECT_TRUE(frame.close()); // an existing file is only opened: it keeps what it holds
    }
    std::ifstream in(path);
    std::string strLine;
    std::getline(in, strLine);
    EXPECT_EQ(strLine, "[Conveyer]");
    SetProfileFileName("");
    std::filesystem::remove(path);
}

// The web-page command is the model's: the menu hands it to the active document, whose shell
// opens the page.
TEST(CMainFrame, TheWebPageCommandGoesToTheActiveDocument)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    struct CPageShell : CServerFrame
    {
        int m_nOpened = 0;
        void OpenHomePage() override { ++m_nOpened; }
    } shell; // outlives the program, whose document is told of it
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    CMainFrame* pFrame = ShowEmptyProgram(app);
    ASSERT_NE(pFrame, nullptr);
    app.GetDocuments()[0]->SetShell(&shell);
    EXPECT_TRUE(pFrame->IsCommandRouted(33840));
    EXPECT_TRUE(pFrame->OnCommand(33840));
    EXPECT_EQ(shell.m_nOpened, 1);
}

// The option command of the model inverts its flag each time; the menu shows the flag as its
// check mark.
TEST(CMainFrame, TheOptionCommandTogglesItsCheckMark)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    CMainFrame* pFrame = ShowEmptyProgram(app);
    ASSERT_NE(pFrame, nullptr);
    const CQoremuDoc* pDoc = app.GetDocuments()[0];
    EXPECT_EQ(pFrame->GetCommandState(33699).m_nCheck, 0);
    for (int nExpected : {1, 0, 1})
    {
        EXPECT_TRUE(pFrame->OnCommand(33699));
        EXPECT_EQ(pDoc->GetOptionFlag(), nExpected);
        EXPECT_EQ(pFrame->GetCommandState(33699).m_nCheck, nExpected);
    }
}

TEST(CViewPointBar, ListsTheDocumentsViewSetsAndPickingOneBringsTheWindowsToItsCount)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuViewCatalogueValue first, second, alone;
    first.m_fDistance = 15.0f;
    second.m_fDistance = 25.0f;
    second.m_bActive = 1;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    CMainFrame* pFrame = ShowEmptyProgram(app);
    ASSERT_NE(pFrame, nullptr);
    CQoremuDoc* pDoc = app.GetDocuments()[0];
    pDoc->GetRecord().m_NamedLists.emplace_back("TWO", std::vector<CObject*>{&first, &second});
    pDoc->GetRecord().m_NamedLists.emplace_back("A SET", std::vector<CObject*>{&alone});

    // Hidden at first; 33942 shows it with its check mark.
    QDockWidget* pDock = pFrame->findChild<QDockWidget*>("ViewPointDock");
    ASSERT_NE(pDock, nullptr);
    EXPECT_FALSE(pDock->isVisible());
    EXPECT_EQ(pFrame->GetCommandState(33942).m_nCheck, 0);
    EXPECT_TRUE(pFrame->OnCommand(33942));
    EXPECT_TRUE(pDock->isVisible());
    EXPECT_EQ(pFrame->GetCommandState(33942).m_nCheck, 1);

    // The active document was shown before its sets were added: the same document again changes
    // nothing, another one fills the sorted list.
    CViewPointBar* pBar = pFrame->GetViewPointBar();
    EXPECT_EQ(pBar->GetDocument(), pDoc);
    pBar->SetDocument(pDoc);
    EXPECT_EQ(pBar->GetList()->count(), 0);
    pBar->SetDocument(nullptr);
    pBar->SetDocument(pDoc);
    ASSERT_EQ(pBar->GetList()->count(), 2);
    EXPECT_EQ(pBar->GetList()->item(0)->text(), "A SET");
    EXPECT_EQ(pBar->GetList()->item(1)->text(), "TWO");
    EXPECT_EQ(pBar->GetHorizontalExtent(),
              pBar->GetList()->fontMetrics().horizontalAdvance("A SET") + 5);

    // Three windows; picking the set of two closes the third, the active view takes the entry
    // marked active and the other view the rest.
    pFrame->CreateChildFrame(pDoc);
    pFrame->CreateChildFrame(pDoc);
    ASSERT_EQ(pFrame->GetChildFrames().size(), 3u);
    pBar->GetList()->setCurrentRow(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed window goes
    const std::vector<CChildFrame*> frames = pFrame->GetChildFrames();
    ASSERT_EQ(frames.size(), 2u);
    CModelGLWidget* pActive = pFrame->GetActiveView();
    ASSERT_NE(pActive, nullptr);
    for (CChildFrame* pChild : frames)
        EXPECT_FLOAT_EQ(pChild->GetView()->GetView().GetDistance(),
                        pChild->GetView() == pActive ? 25.0f : 15.0f);

    // A name the document no longer has is passed over.
    pDoc->GetRecord().m_NamedLists.clear();
    pBar->GetList()->setCurrentRow(0);
    QApplication::processEvents();
    EXPECT_EQ(pFrame->GetChildFrames().size(), 2u);
}

// A view set chosen in the bar fills the floor selector again with the model's floors, its
// active entry's floor selected, even when floors were added after the window became active.
TEST_F(ShownEmptyProgram, AChosenViewSetFillsTheFloorSelectorWithTheModelsFloors)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const int nBefore = pFrame->GetFloorCombo()->count();
    ASSERT_EQ(nBefore, pDoc->GetFloorCount());
    CQoremuViewCatalogueValue entry;
    entry.m_bActive = 1;
    entry.m_nFloor = nBefore + 1;
    pDoc->GetRecord().m_NamedLists.emplace_back("UPPER", std::vector<CObject*>{&entry});
    std::vector<double> elevations;
    for (int i = 0; i < nBefore + 2; ++i)
        elevations.push_back(3.0 * i);
    pDoc->SetFloorElevations(elevations);
    ASSERT_EQ(pFrame->GetFloorCombo()->count(), nBefore) << "the selector is not filled again";

    CViewPointBar* pBar = pFrame->GetViewPointBar();
    pBar->SetDocument(nullptr);
    pBar->SetDocument(pDoc);
    ASSERT_EQ(pBar->GetList()->count(), 1);
    pBar->GetList()->setCurrentRow(0);
    EXPECT_EQ(pFrame->GetFloorCombo()->count(), nBefore + 2);
    EXPECT_EQ(pFrame->GetFloorCombo()->currentIndex(), nBefore + 1);
    EXPECT_EQ(pFrame->GetFloorCombo()->itemText(nBefore + 1),
              QString::number(nBefore + 2) + QString::fromStdString(LoadResourceString(12324)));
    EXPECT_EQ(pFrame->GetActiveView()->GetView().GetCurrentFloor(), nBefore + 1);
    EXPECT_EQ(pDoc->GetCurrentFloor(), nBefore + 1);
    pDoc->GetRecord().m_NamedLists.clear(); // the entry is this test's
}

TEST(CMainFrame, TcpServerCommandsStartAndStopTheServerAndTheTickAnswersAPeer)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_klvframe_");
    std::ofstream(strFolder + "/klvserver.cfg") << "port=0\n";
    pFrame->GetKlvServer().SetSettingsPath(strFolder + "/klvserver.cfg");

    pFrame->UpdateCommandUI();
    QAction* pStart = pFrame->FindAction(41047);
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(pStart->text(), QString::fromUtf8("セッション開始"));
    EXPECT_TRUE(pStart->isEnabled());
    EXPECT_FALSE(pStart->isChecked());
    EXPECT_FALSE(pFrame->FindAction(41048)->isEnabled());

    EXPECT_TRUE(pFrame->OnCommand(41047));
    pFrame->UpdateCommandUI();
    EXPECT_EQ(pStart->text(), QString::fromUtf8("通信中"));
    EXPECT_FALSE(pStart->isEnabled());
    EXPECT_TRUE(pStart->isChecked());
    EXPECT_TRUE(pFrame->FindAction(41048)->isEnabled());

    // A peer's command reaches the active document on a tick.
    const int nPort = pFrame->GetKlvServer().GetListeningPort();
    ASSERT_GT(nPort, 0);
    const int nClient = ConnectLoopback(nPort);
    ASSERT_GE(nClient, 0);
    const std::string strReply = AskOnTicks(*pFrame, nClient, "CREATE,CONVEYER,1,2,0");
    EXPECT_EQ(strReply.rfind("Vemto :STRAIGHT_CONVEYER_", 0), 0u) << strReply;
    EXPECT_EQ(pFrame->GetActiveDocument()->GetElementCount(), 1u);
    close(nClient);

    // A peer that resets its connection is logged and closed by the tick: no box stops it.
    CKlvServerWnd& server = pFrame->GetKlvServer();
    for (int i = 0; i < 200 && server.GetClientCount() > 0; ++i)
        pFrame->OnTickMessage();
    const int nResetting = ConnectLoopback(nPort);
    ASSERT_GE(nResetting, 0);
    for (int i = 0; i < 200 && server.GetClientCount() == 0; ++i)
        pFrame->OnTickMessage();
    ASSERT_EQ(server.GetClientCount(), 1u);
    send(nResetting, "STA", 3, MSG_NOSIGNAL);
    const linger reset{1, 0};
    setsockopt(nResetting, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(nResetting);
    for (int i = 0; i < 200 && server.GetClientCount() > 0; ++i)
        pFrame->OnTickMessage();
    EXPECT_EQ(server.GetClientCount(), 0u);
    ASSERT_FALSE(server.GetLog().empty());
    EXPECT_NE(server.GetLog().back().find("was reset"), std::string::npos);
    EXPECT_EQ(recorder.GetCount(), 0u);

    EXPECT_TRUE(pFrame->OnCommand(41048));
    pFrame->UpdateCommandUI();
    EXPECT_EQ(pStart->text(), QString::fromUtf8("セッション開始"));
    EXPECT_TRUE(pStart->isEnabled());
    EXPECT_FALSE(pStart->isChecked());
    EXPECT_FALSE(pFrame->FindAction(41048)->isEnabled());
    EXPECT_EQ(recorder.GetCount(), 0u);
    std::filesystem::remove_all(strFolder);
}

// With two models running and the planning system's server on, the model that reaches its
// shipping target ends its own run with the end message, whichever window is active: the model
// in the active window runs on.
TEST(CMainFrame, TheEndMessageStopsTheModelThatReachedItsTargetNotTheActiveOne)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CScopedTestClock clock;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_klvend_");
    // Port 1 of the loopback refuses at once: the posts fail quietly in the log.
    std::ofstream(strFolder + "/klvserver.cfg") << "port=0\nhost=127.0.0.1:1\n";
    pFrame->GetKlvServer().SetSettingsPath(strFolder + "/klvserver.cfg");
    CQoremuDoc* pActive = app.GetDocuments().at(0);
    CQoremuDoc* pFinishing = app.OpenEmptyDocument("second.emu");
    ASSERT_NE(pFinishing, nullptr);
    QMdiArea* pArea = pFrame->GetMdiArea();
    for (CQoremuDoc* pDoc : {pFinishing, pActive})
    {
        pArea->setActiveSubWindow(app.FindViews(pDoc)->GetFrames().at(0));
        ASSERT_EQ(pFrame->GetActiveDocument(), pDoc);
        ASSERT_TRUE(pFrame->OnCommand(32772));
        ASSERT_TRUE(pDoc->IsRunning());
    }
    ASSERT_TRUE(pFrame->OnCommand(41047));

    // The second model's shipments reach its one target, as its workers report them.
    pFinishing->SetProgressChannel(1, 10, 50);
    pFinishing->AddProgress(1, 10);
    EXPECT_FALSE(pFinishing->IsRunning()) << "the model that reached its target runs on";
    EXPECT_TRUE(pActive->IsRunning()) << "the model in the active window was stopped";
    clock.Advance(1.0);
    pFrame->OnTickMessage();
    EXPECT_TRUE(pActive->IsRunning());

    ASSERT_TRUE(pFrame->OnCommand(41048));
    EXPECT_EQ(recorder.GetCount(), 0u);
    std::filesystem::remove_all(strFolder);
}

// The start command is greyed out while the server runs: sent all the same, in the middle of a
// run, it neither drops the peer that is connected nor moves the server to another port, and the
// run goes on.
TEST(CMainFrame, TcpServerStartSentWhileTheServerRunsKeepsItsPeerAndPort)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_klvagain_");
    std::ofstream(strFolder + "/klvserver.cfg") << "port=0\n";
    CKlvServerWnd& server = pFrame->GetKlvServer();
    server.SetSettingsPath(strFolder + "/klvserver.cfg");
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(pFrame->OnCommand(32772));
    ASSERT_TRUE(pDoc->IsRunning());

    ASSERT_TRUE(pFrame->OnCommand(41047));
    const int nPort = server.GetListeningPort();
    ASSERT_GT(nPort, 0);
    const int nClient = ConnectLoopback(nPort);
    ASSERT_GE(nClient, 0);
    ASSERT_EQ(AskOnTicks(*pFrame, nClient, "NEW"), "Vemto :New document");

    EXPECT_TRUE(pFrame->OnCommand(41047));
    EXPECT_TRUE(server.IsRunning());
    EXPECT_EQ(server.GetListeningPort(), nPort);
    EXPECT_EQ(AskOnTicks(*pFrame, nClient, "NEW"), "Vemto :New document");
    EXPECT_TRUE(pDoc->IsRunning());
    EXPECT_EQ(recorder.GetCount(), 0u);

    close(nClient);
    EXPECT_TRUE(pFrame->OnCommand(41048));
    EXPECT_FALSE(server.IsRunning());
    ASSERT_TRUE(pFrame->OnCommand(32772));
    std::filesystem::remove_all(strFolder);
}

// The sorter generator commands through the frame: one selected section opens its dialog, a
// curve gets message 590 in place of the outlet dialog, and any other selection does nothing.
TEST(CMainFrame, SorterGeneratorCommandsActOnExactlyOneSelectedSection)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    const auto Add = [pDoc](CGLCompactSorter* p, const char* pszName)
    {
        p->m_strName = pszName;
        p->SetDocument(pDoc);
        pDoc->AddElement(p, true);
        return p;
    };
    CGLCompactSorter* pStraight = Add(new CGLCompactSorter, "SORTER_A");
    pStraight->SetLength(4.0f);
    CGLCompactSorter* pCurve = Add(new CGLLeftCurveCompactSorter, "SORTER_B");
    enum Dialog
    {
        NONE,
        TRAYS,
        OUTLETS
    };
    struct SCase
    {
        unsigned nCommand;
        std::vector<CGLElement*> selection;
        Dialog dialog;
        bool bMessage590;
    };
    for (const SCase& c :
         {SCase{33225, {}, NONE, false}, SCase{33222, {}, NONE, false},
          SCase{33225, {pCurve}, NONE, true}, SCase{33222, {pStraight, pCurve}, NONE, false},
          SCase{33225, {pStraight, pCurve}, NONE, false}, SCase{33222, {pStraight}, TRAYS, false},
          SCase{33225, {pStraight}, OUTLETS, false}, SCase{33222, {pCurve}, TRAYS, false}})
    {
        SCOPED_TRACE(testing::Message() << c.nCommand << " with " << c.selection.size());
        pDoc->ClearSelection();
        for (CGLElement* p : c.selection)
            pDoc->SelectElement(p);
        recorder.Clear();
        Dialog opened = NONE;
        QTimer::singleShot(0, pFrame,
                           [&opened]
                           {
                               QWidget* p = QApplication::activeModalWidget();
                               if (qobject_cast<CTrayGeneratorDialog*>(p))
                                   opened = TRAYS;
                               else if (qobject_cast<COutletGeneratorDialog*>(p))
                                   opened = OUTLETS;
                               if (auto* pDialog = qobject_cast<QDialog*>(p))
                                   pDialog->reject();
                           });
        EXPECT_TRUE(pFrame->OnCommand(c.nCommand));
        QApplication::processEvents();
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(recorder.Contains(LoadResourceString(590)), c.bMessage590);
    }
}

// A section's own context menu is where the user finds the two generators: the item chosen
// goes to the frame, as the menu host sends it, and opens that dialog for the selected section.
TEST(CMainFrame, TheSorterSectionsMenuOpensItsGenerators)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    auto* pSection = new CGLCompactSorter;
    pSection->m_strName = "SORTER_A";
    pSection->SetDocument(pDoc);
    pDoc->AddElement(pSection, true);
    pSection->SetLength(4.0f);
    pDoc->SelectElement(pSection);
    CScopedMenuRecorder menus;
    pSection->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu& menu = *menus.GetTracked()[0].m_pMenu;
    struct SCase
    {
        const char* pszItem;
        const char* pszDialog;
    };
    for (const SCase& c : {SCase{"自动生成货盘", "CTrayGeneratorDialog"},
                           SCase{"自动生成输出部件", "COutletGeneratorDialog"}})
    {
        SCOPED_TRACE(c.pszItem);
        unsigned nId = 0;
        for (int i = 0; i < menu.GetItemCount(); ++i)
            if (menu.GetItemText(i) == c.pszItem)
                nId = menu.GetItemId(i);
        ASSERT_NE(nId, 0u);
        std::string strOpened;
        QTimer::singleShot(0, pFrame,
                           [&strOpened]
                           {
                               if (auto* p =
                                       qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                               {
                                   strOpened = p->metaObject()->className();
                                   p->reject();
                               }
                           });
        EXPECT_TRUE(pFrame->OnCommand(nId));
        QApplication::processEvents();
        EXPECT_EQ(strOpened, c.pszDialog);
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(CMainFrame, TextBoardCommandOpensTheDialogOnTheSelectedBoardAndOkWritesItBack)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    auto* pText = new CGL3DText;
    pText->m_strName = "TEXT_00001";
    pText->SetDocument(pDoc);
    pDoc->AddElement(pText, true);

    // Nothing selected: no dialog (a dialog left open would hang the test).
    EXPECT_TRUE(pFrame->OnCommand(33937));
    pDoc->SelectElement(pText);
    int nDialogs = 0;
    const auto typeAndOk = [&]
    {
        auto* pDialog = qobject_cast<CText3DDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        ++nDialogs;
        pDialog->GetLinesEdit()->setPlainText("Gate 7\nEast");
        pDialog->GetButton(CText3DDialog::IDC_RIGHT)->click();
        pDialog->GetButton(CText3DDialog::IDC_FIXED)->click();
        pDialog->GetButton(CText3DDialog::IDC_BOARD)->click();
        pDialog->accept();
    };
    const int nBoardBefore = pText->IsBoardVisible();
    pText->SetColor1(0.5f, 0.0f, 1.0f);
    pDoc->SetModifiedFlag(false);
    QTimer::singleShot(0, pFrame, typeAndOk);
    EXPECT_TRUE(pFrame->OnCommand(33937));
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(pText->GetLines(), (std::vector<std::string>{"Gate 7", "East"}));
    EXPECT_EQ(pText->GetAlignment(), 2);
    EXPECT_EQ(pText->GetForm(), 0);
    EXPECT_EQ(pText->IsBoardVisible(), nBoardBefore != 0 ? 0 : 1);
    // The colours go through the dialog's byte values: 0.5 was shown as 127 and comes back so.
    EXPECT_FLOAT_EQ(pText->GetColor1R(), 127 * 0.003921569f);
    EXPECT_FLOAT_EQ(pText->GetColor1B(), 1.0f);
    // The edit marks the model changed.
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_TRUE(pFrame->GetCommandState(33937).m_bEnabled);

    // Cancel leaves the board, and the model's changed mark, as they were.
    pDoc->SetModifiedFlag(false);
    QTimer::singleShot(0, pFrame,
                       []
                       {
                           if (auto* pDialog =
                                   qobject_cast<CText3DDialog*>(QApplication::activeModalWidget()))
                           {
                               pDialog->GetLinesEdit()->setPlainText("changed");
                               pDialog->reject();
                           }
                       });
    EXPECT_TRUE(pFrame->OnCommand(33937));
    EXPECT_EQ(pText->GetLines(), (std::vector<std::string>{"Gate 7", "East"}));
    EXPECT_FALSE(pDoc->IsModified());

    // An emptied edit leaves the board without a line, and the board still draws.
    QTimer::singleShot(0, pFrame,
                       []
                       {
                           if (auto* pDialog =
                                   qobject_cast<CText3DDialog*>(QApplication::activeModalWidget()))
                           {
                               pDialog->GetLinesEdit()->clear();
                               pDialog->accept();
                           }
                       });
    EXPECT_TRUE(pFrame->OnCommand(33937));
    EXPECT_TRUE(pText->GetLines().empty());
    EXPECT_FALSE(pFrame->GetActiveView()->grabFramebuffer().isNull());
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The view's camera settings (32911 through the frame): the rates are held to their ranges, so a
// zoom rate of 1.0 or a move rate above 100 keeps the dialog open with the range message; the
// rates within range reach the view. The lengths show the display unit and have no range here.
TEST(CMainFrame, CameraSettingsHoldTheRatesToTheirRanges)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    struct SStep
    {
        int nId;
        const char* pszText;
        bool bAccepted;
        const char* pszMessage;
    };
    const SStep steps[] = {
        {1188, "1.0", false, "between 0.1 and 0.99"},
        {1185, "100.5", false, "between 0 and 100"},
        {1185, "100", false, "between 0.1 and 0.99"}, // the zoom rate is still 1.0
        {1188, "0.5", true, nullptr},
    };
    int nDialogs = 0;
    QStringList units;
    const auto typeAndOk = [&]
    {
        auto* pDialog = qobject_cast<CCameraSettingsDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        ++nDialogs;
        for (QLabel* pUnit : pDialog->findChildren<QLabel*>("unit"))
            units << pUnit->text();
        for (const SStep& step : steps)
        {
            recorder.Clear();
            pDialog->GetEdit(step.nId)->setText(QString::fromLatin1(step.pszText));
            pDialog->accept();
            EXPECT_EQ(pDialog->isVisible(), !step.bAccepted) << step.nId << " " << step.pszText;
            if (step.pszMessage != nullptr)
            {
                EXPECT_TRUE(recorder.Contains(step.pszMessage)) << step.pszText;
            }
        }
        if (pDialog->isVisible())
            pDialog->reject();
    };
    QTimer::singleShot(0, pFrame, typeAndOk);
    EXPECT_TRUE(pFrame->OnCommand(32911));
    EXPECT_EQ(nDialogs, 1);
    const QString strUnit = QString::fromStdString(pFrame->GetActiveDocument()->GetUnitName());
    EXPECT_EQ(units, (QStringList{strUnit, strUnit, strUnit}));
    const SNavigationParameters& nav = pView->GetView().GetNavigation();
    EXPECT_FLOAT_EQ(nav.m_fZoomFactor, 0.5f);
    EXPECT_FLOAT_EQ(nav.m_fStepX, 100.0f);
}

// The document's own commands for the selected element reach it through the frame's routing: a
// box, a pallet, a sensor and a stopper, each once; without a selection nothing is made.
TEST(CMainFrame, AddCommandsGiveTheSelectedElementABoxAPalletASensorAndAStopper)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    auto* pConveyer = new CGLConveyer(0.0f, 0.0f, 0.0f, "CONVEYER_00001", 1, pDoc);
    pConveyer->SetLength(3.0f);
    pDoc->AddElement(pConveyer, true);

    const unsigned aCommands[] = {32782, 32852, 33844, 33922};
    for (unsigned nId : aCommands)
    {
        EXPECT_TRUE(pFrame->GetCommandState(nId).m_bEnabled) << nId;
        EXPECT_TRUE(pFrame->OnCommand(nId)) << nId;
    }
    EXPECT_EQ(pDoc->GetElementCount(), 1u) << "nothing selected: nothing made";

    const struct
    {
        unsigned nId;
        const char* pszPrefix;
    } aCases[] = {{32782, "BOX_"}, {32852, "PALLET_"}, {33844, "SENSOR_"}, {33922, "STOPPER_"}};
    int nConveyer = 1;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        // Each on an empty conveyor of its own, which has room for it.
        if (nConveyer > 1)
        {
            pConveyer =
                new CGLConveyer(0.0f, 0.0f, 4.0f * static_cast<float>(nConveyer),
                                "CONVEYER_0000" + std::to_string(nConveyer), nConveyer, pDoc);
            pConveyer->SetLength(3.0f);
            pDoc->AddElement(pConveyer, true);
        }
        ++nConveyer;
        pDoc->ClearSelection();
        pDoc->SelectElement(pConveyer);
        const std::size_t nBefore = pDoc->GetElementCount();
        EXPECT_TRUE(pFrame->OnCommand(c.nId));
        ASSERT_EQ(pDoc->GetElementCount(), nBefore + 1);
        CGLElement* pNew = pDoc->GetElements().back();
        EXPECT_EQ(pNew->GetName().rfind(c.pszPrefix, 0), 0u) << pNew->GetName();
        if (c.nId == 33844 || c.nId == 33922)
            EXPECT_EQ(pNew->GetParentDevice(), pConveyer);
        else
            EXPECT_EQ(pNew->m_pParentDevice, pConveyer) << "the conveyor holds the load";
        // Each addition is one undo step: undone and redone through the edit menu's commands.
        EXPECT_TRUE(pFrame->OnCommand(57643));
        EXPECT_EQ(pDoc->GetElementCount(), nBefore);
        EXPECT_TRUE(pFrame->OnCommand(57644));
        ASSERT_EQ(pDoc->GetElementCount(), nBefore + 1);
    }
    const CElementList elements = pDoc->GetElements();
    EXPECT_NE(dynamic_cast<CGLSensor*>(elements[elements.size() - 3]), nullptr);
    EXPECT_NE(dynamic_cast<CGLStopperDevice*>(elements.back()), nullptr);
    // Both stand halfway along their conveyor and as wide as it; the sensor on top of it by its
    // own height, the stopper at the conveyor's height.
    for (std::size_t nChild : {elements.size() - 3, elements.size() - 1})
    {
        CGLElement* pChild = elements[nChild];
        SCOPED_TRACE(pChild->GetName());
        const CGLElement* pHolder = pChild->GetParentDevice();
        ASSERT_NE(pHolder, nullptr);
        EXPECT_FLOAT_EQ(pChild->GetPositionX(), 1.5f);
        EXPECT_FLOAT_EQ(pChild->GetWidth(), pHolder->GetWidth());
        const bool bSensor = dynamic_cast<CGLSensor*>(pChild) != nullptr;
        EXPECT_FLOAT_EQ(pChild->GetPositionZ(),
                        pHolder->GetHeight() + (bSensor ? pChild->GetHeight() : 0.0f));
        EXPECT_EQ(pChild->IsPlacedDevice(), 0);
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Grouping through the frame: one device alone makes no group; two make one group holding both,
// and the selection is emptied. Ungrouping leaves a group alone while it is a member of another
// group or locked, and takes a free one apart.
TEST(CMainFrame, GroupAndUngroupCommandsGroupTwoOrMoreAndFreeOnlyOutermostGroups)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    std::vector<CGLConveyer*> belts;
    for (int i = 1; i <= 3; ++i)
    {
        belts.push_back(new CGLConveyer(2.0f * static_cast<float>(i), 0.0f, 0.0f,
                                        "CONVEYER_0000" + std::to_string(i), i, pDoc));
        pDoc->AddElement(belts.back(), true);
    }
    const auto groupOf = [](CGLElement* p) { return dynamic_cast<CGLGroup*>(p->GetAttachedTo()); };

    pDoc->SelectElement(belts[0]);
    EXPECT_TRUE(pFrame->OnCommand(32870));
    EXPECT_EQ(pDoc->GetElementCount(), 3u);
    EXPECT_EQ(belts[0]->IsAttached(), 0);

    pDoc->SelectElement(belts[1]);
    EXPECT_TRUE(pFrame->OnCommand(32870));
    ASSERT_EQ(pDoc->GetElementCount(), 4u);
    CGLGroup* pInner = groupOf(belts[0]);
    ASSERT_NE(pInner, nullptr);
    EXPECT_EQ(pInner->GetName().rfind("GROUP_", 0), 0u) << pInner->GetName();
    EXPECT_EQ(pInner->GetWorkList(), (CElementList{belts[0], belts[1]}));
    EXPECT_TRUE(pDoc->GetSelectionList().empty());

    pDoc->SelectElement(pInner);
    pDoc->SelectElement(belts[2]);
    EXPECT_TRUE(pFrame->OnCommand(32870));
    ASSERT_EQ(pDoc->GetElementCount(), 5u);
    CGLGroup* pOuter = groupOf(pInner);
    ASSERT_NE(pOuter, nullptr);
    EXPECT_EQ(groupOf(belts[2]), pOuter);

    // The inner group is attached to the outer one: it stays as it is.
    pDoc->ClearSelection();
    pDoc->GetSelectionList().push_back(pInner);
    EXPECT_TRUE(pFrame->OnCommand(32871));
    EXPECT_TRUE(pDoc->IsInElementList(pInner));
    EXPECT_EQ(groupOf(pInner), pOuter);
    EXPECT_EQ(groupOf(belts[0]), pInner);

    pOuter->SetLock(1);
    pDoc->ClearSelection();
    pDoc->GetSelectionList().push_back(pOuter);
    EXPECT_TRUE(pFrame->OnCommand(32871));
    EXPECT_TRUE(pDoc->IsInElementList(pOuter));
    EXPECT_EQ(groupOf(belts[2]), pOuter);

    pOuter->SetLock(0);
    pDoc->GetSelectionList().push_back(pOuter);
    EXPECT_TRUE(pFrame->OnCommand(32871));
    EXPECT_FALSE(pDoc->IsInElementList(pOuter));
    EXPECT_EQ(pInner->IsAttached(), 0);
    EXPECT_EQ(belts[2]->IsAttached(), 0);
    EXPECT_EQ(groupOf(belts[0]), pInner);
    EXPECT_TRUE(pDoc->GetSelectionList().empty());
    // Ungrouping is one step: the undo puts the outer group back around both.
    EXPECT_TRUE(pFrame->OnCommand(57643));
    EXPECT_TRUE(pDoc->IsInElementList(pOuter));
    EXPECT_EQ(groupOf(belts[2]), pOuter);
    EXPECT_EQ(groupOf(pInner), pOuter);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The view's editing commands without a handler of their own until now, through the frame.
TEST(CMainFrame, GroupDirectSelectionDrawAllAndTheObsoleteCommandsReachTheView)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);

    // Group direct selection: the document's group-members mode, without a check mark.
    EXPECT_EQ(pFrame->GetCommandState(33714).m_nCheck, 0);
    EXPECT_TRUE(pFrame->OnCommand(33714));
    EXPECT_EQ(pFrame->GetCommandState(33714).m_nCheck, 0);
    EXPECT_TRUE(pDoc->IsGroupMembersMode());
    EXPECT_TRUE(pFrame->OnCommand(33714));
    EXPECT_EQ(pFrame->GetCommandState(33714).m_nCheck, 0);
    EXPECT_FALSE(pDoc->IsGroupMembersMode());

    // Draw all: only its check mark changes.
    EXPECT_TRUE(pFrame->OnCommand(32932));
    EXPECT_EQ(pFrame->GetCommandState(32932).m_nCheck, 1);
    EXPECT_TRUE(pFrame->OnCommand(32932));
    EXPECT_EQ(pFrame->GetCommandState(32932).m_nCheck, 0);
    // Its neighbour 32934 does nothing and shows unchecked and disabled.
    EXPECT_FALSE(pFrame->GetCommandState(32934).m_bEnabled);
    EXPECT_EQ(pFrame->GetCommandState(32934).m_nCheck, 0);
    EXPECT_TRUE(pFrame->OnCommand(32934));
    EXPECT_FALSE(pFrame->GetCommandState(32934).m_bEnabled);
    EXPECT_EQ(pFrame->GetCommandState(32932).m_nCheck, 0);

    // The truck dispatch of old: a message, nothing else.
    EXPECT_TRUE(pFrame->GetCommandState(33213).m_bEnabled);
    EXPECT_TRUE(pFrame->OnCommand(33213));
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, "Obsolute func");

    // The selected element's database, start and pallet commands ask the one selected element
    // its own operation (no element of a model has one: a plain text changes nothing), then
    // redraw; with two elements selected they ask none.
    struct CHookedText : CGL3DText
    {
        std::vector<unsigned> asked;
        void OnAccessDatabaseCommand() override { asked.push_back(32938u); }
        void OnSelectedElementCommand() override { asked.push_back(32940u); }
        void OnAddPalletCommand() override { asked.push_back(32982u); }
        void OnDeletePalletCommand() override { asked.push_back(32983u); }
    };
    auto* pText = new CHookedText;
    pText->m_strName = "TEXT_00001";
    pText->SetDocument(pDoc);
    pDoc->AddElement(pText, true);
    pDoc->SelectElement(pText);
    for (unsigned nId : {32938u, 32940u, 32980u, 32982u, 32983u})
    {
        SCOPED_TRACE(nId);
        EXPECT_TRUE(pFrame->GetCommandState(nId).m_bEnabled);
        EXPECT_TRUE(pFrame->OnCommand(nId));
        EXPECT_EQ(pDoc->GetElementCount(), 1u);
    }
    EXPECT_EQ(pText->asked, (std::vector<unsigned>{32938u, 32940u, 32982u, 32983u}));
    auto* pOther = new CGL3DText;
    pOther->m_strName = "TEXT_00002";
    pOther->SetDocument(pDoc);
    pDoc->AddElement(pOther, true);
    pDoc->SelectElement(pOther);
    pText->asked.clear();
    for (unsigned nId : {32938u, 32940u, 32982u, 32983u})
        EXPECT_TRUE(pFrame->OnCommand(nId));
    EXPECT_TRUE(pText->asked.empty());
    EXPECT_EQ(pDoc->GetElementCount(), 2u);
    EXPECT_EQ(recorder.GetCount(), 1u);
}

// Copy, cut and paste reach the view as editing commands: they end a parameter edit's waiting
// state, so the next left press is an ordinary press again (it clears the selection) instead of
// only closing the edit's undo group. They are enabled with a field of the timing bar focused
// (paste with text on the clipboard); disabled, they do nothing at all and the edit waits on.
TEST_F(ShownEmptyProgram, ClipboardCommandsEndTheViewsWaitingEditState)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_TRUE(pDoc != nullptr && pView != nullptr);
    auto* pText = new CGL3DText;
    pText->m_strName = "TEXT_00001";
    pText->SetDocument(pDoc);
    pDoc->AddElement(pText, true);
    constexpr unsigned kEditStates = CQoremuView::EDIT_WAITING | CQoremuView::EDIT_PARAMETERS;
    pFrame->OnCommand(33633); // fixed steps: the step field is enabled
    auto* pStep = qobject_cast<QLineEdit*>(pFrame->GetTimingBar()->GetControl(1059));
    ASSERT_NE(pStep, nullptr);
    pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame));
    QGuiApplication::clipboard()->setText("0.25");
    for (const bool bFocused : {false, true})
        for (unsigned nId : {57634u, 57635u, 57637u})
        {
            SCOPED_TRACE(::testing::Message() << nId << (bFocused ? " enabled" : " disabled"));
            if (bFocused)
            {
                pStep->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return pStep->hasFocus(); }, 2000));
            }
            else
                pView->setFocus();
            pDoc->ClearSelection();
            pDoc->SelectElement(pText);
            EXPECT_TRUE(pFrame->OnCommand(33740)); // a parameter edit of the selected element
            EXPECT_EQ(pView->GetView().GetEditMode() & kEditStates, kEditStates);
            EXPECT_EQ(pFrame->GetCommandState(nId).m_bEnabled, bFocused);
            EXPECT_TRUE(pFrame->OnCommand(nId));
            EXPECT_EQ(pView->GetView().GetEditMode() & kEditStates, bFocused ? 0u : kEditStates);
            if (!bFocused)
            {
                pView->GetView().ResetPick();
                continue;
            }
            pView->GetView().OnLButtonDown(5, 5, 0);
            pView->GetView().OnLButtonUp(5, 5, 0);
            EXPECT_EQ(pDoc->GetSelectionCount(), 0);
        }
    QGuiApplication::clipboard()->clear();
}

// With the timing bar's step field focused, the frame's paste puts the clipboard's text into the
// field; the model's elements on the clipboard are not pasted into the model.
TEST_F(ShownEmptyProgram, PasteIntoTheFocusedStepFieldPastesTextNotElements)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_TRUE(pDoc != nullptr && pView != nullptr);
    auto* pText = new CGL3DText;
    pText->m_strName = "TEXT_00001";
    pText->SetDocument(pDoc);
    pDoc->AddElement(pText, true);
    pDoc->SelectElement(pText);
    pView->setFocus();
    ASSERT_TRUE(pFrame->OnCommand(57634)); // the element copied in the view's own format
    pFrame->OnCommand(33633);              // fixed steps: the step field is enabled
    auto* pStep = qobject_cast<QLineEdit*>(pFrame->GetTimingBar()->GetControl(1059));
    ASSERT_NE(pStep, nullptr);
    pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame));
    pStep->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pStep->hasFocus(); }, 2000));
    const QString strStep = pStep->text();

    // Only the view's format on the clipboard: nothing to paste into the field.
    pStep->selectAll();
    pFrame->OnCommand(57637);
    EXPECT_EQ(pStep->text(), strStep);
    EXPECT_EQ(pDoc->GetElementCount(), 1u);

    QGuiApplication::clipboard()->setText("0.25");
    pStep->selectAll();
    EXPECT_TRUE(pFrame->GetCommandState(57637).m_bEnabled);
    pFrame->OnCommand(57637);
    EXPECT_EQ(pStep->text(), "0.25");
    EXPECT_EQ(pDoc->GetElementCount(), 1u);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Run control as the user has it: the start command clears the history, Ctrl+Z and redo are
// refused while the run goes on (an edit made meanwhile included), and the stop leaves the
// history empty.
TEST_F(ShownEmptyProgram, StartingTheRunClearsTheHistoryAndUndoWaitsForTheStop)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    for (int i = 1; i <= 3; ++i)
    {
        auto* pConveyer = new CGLConveyer(0.0f, 0.0f, 4.0f * static_cast<float>(i),
                                          "CONVEYER_0000" + std::to_string(i), i, pDoc);
        pConveyer->SetLength(3.0f);
        pDoc->AddElement(pConveyer, true);
    }
    const auto Names = [&]
    {
        std::set<std::string> names;
        for (CGLElement* p : pDoc->GetElements())
            names.insert(p->GetName());
        return names;
    };
    const auto DeleteThroughTheFrame = [&](const std::string& strName)
    {
        pDoc->ClearSelection();
        pDoc->SelectElement(pDoc->FindElement(strName));
        EXPECT_TRUE(pFrame->GetCommandState(32777).m_bEnabled);
        EXPECT_TRUE(pFrame->OnCommand(32777));
    };
    const auto UndoOffered = [&](unsigned nId)
    {
        const bool bState = pFrame->GetCommandState(nId).m_bEnabled;
        EXPECT_EQ(pFrame->FindAction(nId)->isEnabled(), bState) << "the action follows the state";
        return bState;
    };
    const auto WaitTicks = [&](int nTicks)
    {
        const int nEnd = pFrame->GetTickCount() + nTicks;
        return QTest::qWaitFor([&] { return pFrame->GetTickCount() >= nEnd; }, 20000);
    };

    // An undoable edit before the run.
    DeleteThroughTheFrame("CONVEYER_00001");
    ASSERT_EQ(pDoc->FindElement("CONVEYER_00001"), nullptr);
    EXPECT_TRUE(UndoOffered(57643));

    ASSERT_TRUE(pFrame->OnCommand(32772)); // start
    ASSERT_TRUE(pDoc->IsRunning());
    EXPECT_TRUE(pDoc->GetUndoManager()->GetUndoList().empty());
    EXPECT_FALSE(UndoOffered(57643));
    EXPECT_FALSE(UndoOffered(57644));
    ASSERT_TRUE(WaitTicks(5));

    // An edit during the run: the frame takes it, the element leaves at the end of its step,
    // and nothing is recorded.
    DeleteThroughTheFrame("CONVEYER_00002");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pDoc->FindElement("CONVEYER_00002") == nullptr; }, 20000));
    const std::set<std::string> during = Names();
    EXPECT_EQ(during, std::set<std::string>({"CONVEYER_00003"}));
    EXPECT_FALSE(UndoOffered(57643));
    EXPECT_FALSE(UndoOffered(57644));

    // Ctrl+Z and redo through the frame: refused, the model as it was, the run goes on.
    const CDateTime before = pDoc->GetSimulationTime();
    EXPECT_TRUE(pFrame->OnCommand(57643));
    EXPECT_EQ(Names(), during);
    EXPECT_TRUE(pFrame->OnCommand(57644));
    EXPECT_EQ(Names(), during);
    EXPECT_TRUE(pDoc->IsRunning());
    EXPECT_FALSE(UndoOffered(57643));
    EXPECT_FALSE(UndoOffered(57644));
    ASSERT_TRUE(WaitTicks(10));
    EXPECT_TRUE(before < pDoc->GetSimulationTime()) << "the run's own ticks step it on";
    EXPECT_EQ(Names(), during);

    ASSERT_TRUE(pFrame->OnCommand(32772)); // stop
    EXPECT_FALSE(pDoc->IsRunning());
    EXPECT_TRUE(pDoc->GetUndoManager()->GetUndoList().empty());
    EXPECT_TRUE(pDoc->GetUndoManager()->GetRedoList().empty());
    EXPECT_FALSE(UndoOffered(57643));
    EXPECT_FALSE(UndoOffered(57644));
    EXPECT_TRUE(pFrame->OnCommand(57643));
    EXPECT_EQ(Names(), during) << "no step of before the run comes back";
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Looking through a camera the eye is the camera's: the tool-bar buttons that would move the
// orbit eye are disabled and, when sent all the same, change nothing.
TEST_F(ShownEmptyProgram, ThroughACameraTheOrbitEyeCommandsAreDisabledAndIgnored)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    auto* pCamera = new CGLCamera;
    pDoc->AddElement(pCamera, true);
    CQoremuView& view = pFrame->GetActiveView()->GetView();

    // Recorded before: a track to play.
    ASSERT_TRUE(pFrame->OnCommand(32892));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetTrackSize() > 0; }, 20000));
    ASSERT_TRUE(pFrame->OnCommand(32892));
    ASSERT_GT(view.GetTrackSize(), 0u);
    const unsigned aDisabled[] = {32878, 32886, 32901, 32913, 32914, 32915, 32916,
                                  32922, 32923, 32919, 32921, 32893, 32894};
    pFrame->UpdateCommandUI();
    for (unsigned nId : aDisabled)
        EXPECT_TRUE(pFrame->FindAction(nId)->isEnabled()) << nId;

    ASSERT_TRUE(pFrame->OnCommand(32903));
    ASSERT_EQ(view.GetLookCamera(), pCamera);
    pFrame->UpdateCommandUI();
    for (unsigned nId : aDisabled)
    {
        SCOPED_TRACE(nId);
        EXPECT_FALSE(pFrame->GetCommandState(nId).m_bEnabled);
        EXPECT_FALSE(pFrame->FindAction(nId)->isEnabled());
    }
    // Ignored when sent: smooth move and recording too (those two stay enabled).
    const float fDistance = view.GetDistance();
    for (unsigned nId : {32878u, 32886u, 32901u, 32931u, 32892u, 32919u, 32894u})
        EXPECT_TRUE(pFrame->OnCommand(nId)) << nId;
    EXPECT_FALSE(view.IsOrthographic());
    EXPECT_FALSE(view.IsRecordingTrack());
    EXPECT_EQ(pFrame->GetCommandState(32901).m_nCheck, 0);
    EXPECT_EQ(pFrame->GetCommandState(32931).m_nCheck, 0);
    EXPECT_EQ(pFrame->GetCommandState(32919).m_nCheck, 0);
    EXPECT_EQ(pFrame->GetCommandState(32894).m_nCheck, 0);
    EXPECT_EQ(view.GetLookCamera(), pCamera) << "still looking through the camera";
    EXPECT_FLOAT_EQ(view.GetDistance(), fDistance);
    EXPECT_EQ(pFrame->GetCommandState(32903).m_nCheck, 1);

    // Out of camera view the commands are offered again.
    ASSERT_TRUE(pFrame->OnCommand(32903));
    EXPECT_EQ(view.GetLookCamera(), nullptr);
    pFrame->UpdateCommandUI();
    for (unsigned nId : aDisabled)
        EXPECT_TRUE(pFrame->FindAction(nId)->isEnabled()) << nId;
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Smoothing is greyed out while the model runs, and sent all the same it changes nothing: with
// the animation off no frame of the run would have turned it off again, so the model stopped
// afterwards would show smoothed though the user never chose it.
TEST_F(ShownEmptyProgram, SmoothingSentDuringARunIsIgnored)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    CQoremuView& view = pFrame->GetActiveView()->GetView();
    ASSERT_FALSE(view.IsAntiAliasing());
    ASSERT_TRUE(pFrame->OnCommand(32898)); // animation off
    ASSERT_EQ(pDoc->GetAnimation(), 0);
    ASSERT_TRUE(pFrame->OnCommand(32772)); // start
    ASSERT_TRUE(pDoc->IsRunning());
    pFrame->UpdateCommandUI();
    EXPECT_FALSE(pFrame->GetCommandState(32936).m_bEnabled);
    EXPECT_FALSE(pFrame->FindAction(32936)->isEnabled());
    EXPECT_TRUE(pFrame->OnCommand(32936));
    EXPECT_FALSE(view.IsAntiAliasing());
    ASSERT_TRUE(pFrame->OnCommand(32772)); // stop
    QApplication::processEvents();
    EXPECT_FALSE(view.IsAntiAliasing());
    EXPECT_EQ(pFrame->GetCommandState(32936).m_nCheck, 0);

    // Stopped, the command is offered and acts.
    EXPECT_TRUE(pFrame->GetCommandState(32936).m_bEnabled);
    EXPECT_TRUE(pFrame->OnCommand(32936));
    EXPECT_TRUE(view.IsAntiAliasing());
    EXPECT_EQ(pFrame->GetCommandState(32936).m_nCheck, 1);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The model's window has no system menu and no minimise, maximise or close box: nothing in the
// menu bar's corners closes it, nor do the keys that close a document window elsewhere.
TEST_F(ShownEmptyProgram, EachModelWindowIsTitledWithItsPlaceCameraAndProjection)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const QString strModel = QString::fromStdString(qpath::GetProgramName() + ".emu");
    const auto TitleBecomes = [](CChildFrame* pChild, const QString& strTitle)
    {
        pChild->GetView()->update();
        return QTest::qWaitFor([&] { return pChild->windowTitle() == strTitle; }, 5000);
    };
    CChildFrame* pFirst = pFrame->GetChildFrames().front();
    EXPECT_TRUE(TitleBecomes(pFirst, strModel + " : VIEW[1] : CAMERA[0] : ISOMETRIC PROJECTION"))
        << pFirst->windowTitle().toStdString();

    // A second window of the model is its second view; the orthographic plan view says so.
    CChildFrame* pSecond = pFrame->CreateChildFrame(pDoc);
    ASSERT_TRUE(pFrame->OnCommand(32878));
    EXPECT_TRUE(TitleBecomes(pSecond, strModel + " : VIEW[2] : CAMERA[0] : PLAN PROJECTION"))
        << pSecond->windowTitle().toStdString();

    // A camera whose pose the orbit only takes is not named; the one looked through is.
    auto* pCamera = new CGLCamera;
    pDoc->AddElement(pCamera, true);
    ASSERT_TRUE(pFrame->OnCommand(32878));
    ASSERT_TRUE(pFrame->OnCommand(33825));
    EXPECT_TRUE(TitleBecomes(pSecond, strModel + " : VIEW[2] : CAMERA[0] : ISOMETRIC PROJECTION"))
        << pSecond->windowTitle().toStdString();
    ASSERT_TRUE(pFrame->OnCommand(32903));
    ASSERT_EQ(pSecond->GetView()->GetView().GetLookCamera(), pCamera);
    const QString strCamera = QString("CAMERA[%1]").arg(pCamera->GetCameraNo());
    EXPECT_TRUE(
        TitleBecomes(pSecond, strModel + " : VIEW[2] : " + strCamera + " : ISOMETRIC PROJECTION"))
        << pSecond->windowTitle().toStdString();

    // With the first window gone the second is the model's first view.
    app.FindViews(pDoc)->CloseView(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(pFrame->GetChildFrames().size(), 1u);
    EXPECT_TRUE(
        TitleBecomes(pSecond, strModel + " : VIEW[1] : " + strCamera + " : ISOMETRIC PROJECTION"))
        << pSecond->windowTitle().toStdString();
}

TEST_F(ShownEmptyProgram, TheModelWindowCannotBeClosedOnItsOwn)
{
    ASSERT_EQ(pFrame->GetChildFrames().size(), 1u);
    CChildFrame* pChild = pFrame->GetChildFrames().front();
    EXPECT_TRUE(pChild->isMaximized());
    EXPECT_EQ(pChild->systemMenu(), nullptr);
    for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_FALSE(pChild->windowFlags().testFlag(hint)) << hint;
    for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner})
    {
        QWidget* pCorner = pFrame->menuBar()->cornerWidget(corner);
        EXPECT_TRUE(pCorner == nullptr || !pCorner->isVisible()) << corner;
    }
    pFrame->activateWindow();
    pChild->setFocus();
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)})
    {
        QTest::keySequence(pChild, keys);
        QTest::keySequence(pFrame, keys);
        QApplication::processEvents();
    }
    QTest::qWait(50);
    EXPECT_EQ(pFrame->GetChildFrames().size(), 1u);
    EXPECT_EQ(app.GetDocuments().size(), 1u);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Closing the program with a changed model asks nothing and writes nothing: the window closes.
TEST_F(ShownEmptyProgram, ClosingWithAChangedModelAsksNothingAndSavesNothing)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetModifiedFlag(true);
    const std::string strPath = pDoc->GetPathName();
    const bool bExisted = !strPath.empty() && std::filesystem::exists(strPath);
    EXPECT_TRUE(pFrame->close());
    QApplication::processEvents();
    EXPECT_FALSE(pFrame->isVisible());
    EXPECT_EQ(recorder.GetCount(), 0u);
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(!strPath.empty() && std::filesystem::exists(strPath), bExisted) << strPath;
}

// F2 in the view enters full screen and hides every bar and the menu; ESC leaves it, brings back
// exactly the bars that were shown, and still reaches the view, which clears its selection.
TEST_F(ShownEmptyProgram, EscapeLeavesFullScreenRestoresTheBarsAndStillReachesTheView)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_TRUE(pDoc != nullptr && pView != nullptr);
    auto* pConveyer = new CGLConveyer(0.0f, 0.0f, 0.0f, "CONVEYER_00001", 1, pDoc);
    pDoc->AddElement(pConveyer, true);
    ASSERT_TRUE(pFrame->OnCommand(33942)); // viewpoint bar on
    ASSERT_TRUE(pFrame->OnCommand(59393)); // status bar off
    QWidget* pTimingDock = pFrame->findChild<QDockWidget*>("TimingDock");
    QWidget* pViewPointDock = pFrame->findChild<QDockWidget*>("ViewPointDock");
    const auto Bars = [&]
    {
        return std::vector<bool>{
            pFrame->GetToolBar(128)->isVisible(), pFrame->GetToolBar(167)->isVisible(),
            pFrame->statusBar()->isVisible(),     pTimingDock->isVisible(),
            pViewPointDock->isVisible(),          pFrame->menuBar()->isVisible()};
    };
    const std::vector<bool> before = Bars();
    ASSERT_EQ(before, std::vector<bool>({true, true, false, true, true, true}));

    QTest::keyClick(pView, Qt::Key_Escape); // not full screen: only the view's own use
    EXPECT_FALSE(pFrame->IsFullScreen());
    EXPECT_EQ(Bars(), before);

    pDoc->SelectElement(pConveyer);
    QTest::keyClick(pView, Qt::Key_F2);
    ASSERT_TRUE(pFrame->IsFullScreen());
    EXPECT_EQ(Bars(), std::vector<bool>(6, false));
    EXPECT_EQ(pFrame->GetCommandState(33269).m_nCheck, 1);
    QTest::keyClick(pView, Qt::Key_Escape);
    EXPECT_FALSE(pFrame->IsFullScreen());
    EXPECT_EQ(Bars(), before);
    EXPECT_EQ(pDoc->GetSelectionCount(), 0) << "the view received ESC too";

    ASSERT_TRUE(pFrame->OnCommand(33269));
    EXPECT_TRUE(pFrame->IsFullScreen());
    ASSERT_TRUE(pFrame->OnCommand(33269));
    EXPECT_FALSE(pFrame->IsFullScreen());
    EXPECT_EQ(pFrame->GetCommandState(33269).m_nCheck, 0);
    EXPECT_EQ(Bars(), before);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Picking a floor in the tool bar's floor list makes it the model's current floor, marks the
// model changed, and the view shows that floor.
TEST_F(ShownEmptyProgram, PickingAFloorInTheToolBarShowsThatFloor)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetFloorCount(3);
    pDoc->SetModifiedFlag(false);
    pFrame->ClearFloorCombo();
    pFrame->FillFloorCombo(pDoc->GetFloorCount(), 0);
    QComboBox* pCombo = pFrame->GetFloorCombo();
    ASSERT_EQ(pCombo->count(), 3);
    EXPECT_EQ(pCombo->font().pixelSize(), 14) << "the combo keeps its own font in the bar";
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Down);
    QTest::keyClick(pCombo, Qt::Key_Down);
    EXPECT_EQ(pCombo->currentIndex(), 2);
    EXPECT_EQ(pDoc->GetCurrentFloor(), 2);
    EXPECT_TRUE(pDoc->IsModified());
    ASSERT_FALSE(pFrame->GetActiveView()->grabFramebuffer().isNull()); // a frame drawn
    EXPECT_EQ(pFrame->GetActiveView()->GetView().GetCurrentFloor(), 2);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The frame's own menu (no model open) names the second tool bar's toggle 视图栏, the model
// window's menu 视图控制栏.
TEST(CMainFrame, TheTwoMenusNameTheViewBarToggleEachItsOwnWay)
{
    AppWithGlFormat();
    const auto ViewMenuTexts = [](CMainFrame& frame)
    {
        QStringList texts;
        const QList<QAction*> menus = frame.menuBar()->actions();
        if (menus.size() > 1 && menus[1]->menu() != nullptr)
            for (const QAction* pItem : menus[1]->menu()->actions())
                if (!pItem->isSeparator())
                    texts << pItem->text();
        return texts;
    };
    CMainFrame frame;
    EXPECT_EQ(ViewMenuTexts(frame).mid(0, 4),
              QStringList({"工具栏(&T)", "状态栏(&S)", "时间栏(&I)", "视图栏(&V)"}));

    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    EXPECT_EQ(ViewMenuTexts(*app.GetMainFrame()).mid(0, 5),
              QStringList(
                  {"工具栏(&T)", "状态栏(&S)", "时间栏(&I)", "视图控制栏(&V)", "视点目录栏(&W)"}));
}

// The splash stands centred on a main window that holds its picture, on the screen otherwise; a
// right click leaves it, a key press closes it at once and it goes with its window.
TEST(CSplashDialog, CentresOnTheScreenBesideASmallWindowAndAKeyClosesIt)
{
    AppWithGlFormat();
    QWidget small;
    small.setGeometry(10, 10, 200, 150);
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    QPointer<CSplashDialog> pSplash = new CSplashDialog(&small);
    pSplash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSplash.data()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize picture = pSplash->findChild<QLabel*>()->pixmap().size();
    EXPECT_EQ(pSplash->pos(), CSplashDialog::CenteredOrigin(screen, picture));
    QTest::mouseClick(pSplash.data(), Qt::RightButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(pSplash.isNull());
    EXPECT_TRUE(pSplash->isVisible());
    QTest::keyClick(pSplash.data(), Qt::Key_A);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pSplash.isNull());
}

// On a main window that holds its picture the splash stands centred on that window; it is still
// there just before its three seconds are up and gone after them.
TEST(CSplashDialog, CentresOnALargeWindowAndGoesAfterThreeSeconds)
{
    AppWithGlFormat();
    QWidget large;
    large.setGeometry(30, 40, 900, 700);
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    QPointer<CSplashDialog> pSplash = new CSplashDialog(&large);
    pSplash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSplash.data()));
    const QRect window = large.frameGeometry();
    const QSize picture = pSplash->findChild<QLabel*>()->pixmap().size();
    EXPECT_EQ(pSplash->pos(), QPoint(window.left() + (window.width() - picture.width()) / 2,
                                     window.top() + (window.height() - picture.height()) / 2));
    QTest::qWait(2700);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(pSplash.isNull()) << "still shown before three seconds";
    EXPECT_TRUE(pSplash->isVisible());
    QTest::qWait(600);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pSplash.isNull()) << "gone after three seconds";
}

// The frame starts at 1024 x 768 where the screen has the room, inside the screen's free room
// otherwise, and the bars docked at its right scroll rather than hold its height up: it still
// fits a 1366 x 768 screen at 150 % (512 logical pixels high, less a task bar) with the
// viewpoint bar shown.
TEST_F(ShownEmptyProgram, TheFrameFitsTheScreenAndItsBarsDoNotHoldItsHeightUp)
{
    const QRect room = pFrame->screen()->availableGeometry();
    EXPECT_EQ(pFrame->size(), QSize(1024, 768).boundedTo(room.size()));
    EXPECT_TRUE(room.contains(pFrame->frameGeometry()));
    ASSERT_TRUE(pFrame->OnCommand(33942));
    ASSERT_TRUE(pFrame->GetViewPointBar()->isVisible());
    EXPECT_LE(pFrame->minimumSizeHint().height(), 460);
    pFrame->resize(1024, 460);
    QTest::qWait(50);
    EXPECT_EQ(pFrame->height(), 460);
    EXPECT_TRUE(pFrame->GetTimingBar()->isVisible());
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Starting and stopping the run forget the viewpoint applied last, not the place in the view's
// own list: the next viewpoint command goes on from where it was.
TEST_F(ShownEmptyProgram, StartAndStopKeepThePlaceInTheViewsViewpointList)
{
    CQoremuView& view = pFrame->GetActiveView()->GetView();
    for (float fDistance : {10.0f, 20.0f, 30.0f}) // the last added is the newest
    {
        CViewPoint point;
        point.m_fDistance = fDistance;
        view.AddViewPoint(point);
    }
    ASSERT_TRUE(pFrame->OnCommand(32890)); // the oldest
    EXPECT_FLOAT_EQ(view.GetDistance(), 10.0f);
    ASSERT_TRUE(pFrame->OnCommand(32772)); // start
    ASSERT_TRUE(pFrame->OnCommand(32772)); // stop
    ASSERT_TRUE(pFrame->OnCommand(32890));
    EXPECT_FLOAT_EQ(view.GetDistance(), 20.0f) << "on from the oldest, not back to it";
    ASSERT_TRUE(pFrame->OnCommand(32875)); // reset
    ASSERT_TRUE(pFrame->OnCommand(32890));
    EXPECT_FLOAT_EQ(view.GetDistance(), 30.0f);
}

// The first tool bar dragged off its dock floats in a window of its own; dragged narrower, it
// wraps its buttons into rows that fit, the floor combo staying over its separator, and keeps
// that width the next time it floats; a double-click docks it back as one row, as it was.
TEST_F(ShownEmptyProgram, AFloatingToolBarWrapsToTheWidthItIsDraggedTo)
{
    QToolBar* pBar = pFrame->GetToolBar(128);
    CFloatingToolBar* pFloating = pFrame->GetFloatingBar(128);
    QComboBox* pCombo = pFrame->GetFloorCombo();
    ASSERT_TRUE(pBar->isVisible());
    const QRect dockedBar = pBar->geometry();
    const QRect dockedCombo = pCombo->geometry();
    QWindow* pWindow = pFrame->windowHandle();
    const auto DragOff = [&]
    {
        const QPoint handle = pBar->mapTo(pFrame, QPoint(8, pBar->height() / 2));
        QTest::mousePress(pWindow, Qt::LeftButton, {}, handle);
        QTest::mouseMove(pWindow, handle + QPoint(30, 30));
        const QPoint away(pFrame->width() / 2, pFrame->height() / 2); // off every dock
        QTest::mouseMove(pWindow, away);
        QTest::mouseRelease(pWindow, Qt::LeftButton, {}, away);
        return QTest::qWaitFor([&] { return pFloating->IsFloating() && pFloating->isVisible(); });
    };
    // Rows of the window's buttons and combo by their tops; each must lie inside the window.
    const auto Rows = [&]
    {
        std::set<int> tops;
        for (QWidget* pChild : pFloating->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        {
            if (!pChild->isVisible() || pChild == pCombo)
                continue;
            tops.insert(pChild->y());
            EXPECT_LE(pChild->geometry().right(), pFloating->width()) << pChild->y();
        }
        return static_cast<int>(tops.size());
    };
    const auto ComboOverItsSeparator = [&]
    {
        const std::vector<CToolBarLayout::SPlace> places = pFloating->GetLayout().Places();
        const std::vector<SToolBarItem>& items = pFloating->GetLayout().GetItems();
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (items[i].m_nCommand != 2431)
                continue;
            const QRect place(places[i].m_x + CFloatingToolBar::MARGIN,
                              places[i].m_y + CFloatingToolBar::MARGIN, places[i].m_cx,
                              places[i].m_cy);
            return pCombo->parentWidget() == pFloating && pCombo->isVisible() &&
                   place.contains(pCombo->geometry());
        }
        return false;
    };

    ASSERT_TRUE(DragOff());
    EXPECT_FALSE(pBar->isVisible());
    EXPECT_EQ(Rows(), 1) << "a bar floating for the first time lies in one row";
    EXPECT_TRUE(ComboOverItsSeparator());
    const int nOneRow = pFloating->width(), nOneRowHeight = pFloating->height();
    EXPECT_GT(nOneRow, pFloating->height() * 4);

    const int nDragged = nOneRow / 3;
    pFloating->resize(nDragged, pFloating->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFloating->width() <= nDragged; }));
    QTest::qWait(50);
    const int nRows = Rows();
    EXPECT_GE(nRows, 3);
    EXPECT_GT(pFloating->height(), (nRows - 1) * 22) << "the window holds its rows";
    EXPECT_EQ(pFloating->GetBarWidth() + 2 * CFloatingToolBar::MARGIN, pFloating->width());
    EXPECT_TRUE(ComboOverItsSeparator());
    // The combo shares no room with a button.
    for (QWidget* pChild : pFloating->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        if (pChild != pCombo && pChild->isVisible())
        {
            EXPECT_FALSE(pChild->geometry().intersects(pCombo->geometry())) << pChild->y();
        }
    }
    // A hidden button leaves its room to the others and comes back in its place.
    QAction* pFirst = pFloating->GetAction(0);
    const auto FirstButton = [&]
    {
        for (QToolButton* pButton : pFloating->findChildren<QToolButton*>())
        {
            if (pButton->defaultAction() == pFirst)
                return pButton;
        }
        return static_cast<QToolButton*>(nullptr);
    };
    ASSERT_NE(FirstButton(), nullptr);
    const QRect firstPlace = FirstButton()->geometry();
    pFirst->setVisible(false);
    EXPECT_FALSE(FirstButton()->isVisible());
    EXPECT_TRUE(ComboOverItsSeparator());
    Rows();
    pFirst->setVisible(true);
    EXPECT_TRUE(FirstButton()->isVisible());
    EXPECT_EQ(FirstButton()->geometry(), firstPlace);
    EXPECT_EQ(Rows(), nRows);
    // Toggling the bar from the menu hides and shows the floating window.
    ASSERT_TRUE(pFrame->OnCommand(59392));
    EXPECT_FALSE(pFloating->isVisible());
    ASSERT_TRUE(pFrame->OnCommand(59392));
    EXPECT_TRUE(pFloating->isVisible());

    QTest::mouseDClick(pFloating, Qt::LeftButton, {}, QPoint(1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->isVisible(); }));
    EXPECT_FALSE(pFloating->IsFloating());
    EXPECT_FALSE(pFloating->isVisible());
    EXPECT_FALSE(pBar->isFloating());
    EXPECT_EQ(pFrame->toolBarArea(pBar), Qt::TopToolBarArea);
    QTest::qWait(50);
    EXPECT_EQ(pBar->height(), dockedBar.height()) << "docked, the bar is one row again";
    EXPECT_EQ(pCombo->parentWidget(), pBar);
    EXPECT_TRUE(pCombo->isVisible());
    EXPECT_EQ(pCombo->geometry(), dockedCombo);

    ASSERT_TRUE(DragOff());
    EXPECT_EQ(Rows(), nRows) << "floating again, the bar keeps the width it was dragged to";
    EXPECT_LE(pFloating->width(), nDragged);
    // Dragged to one row's height alone, it finds the width that gives it.
    pFloating->resize(pFloating->width(), nOneRowHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFloating->width() == nOneRow; }));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(pFloating->height(), nOneRowHeight);
    EXPECT_TRUE(ComboOverItsSeparator());
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Docked on the left, the first tool bar stands as one column and the floor combo stays over its
// separator at the bar's end, below the last button; docked back on top it is where it was.
TEST_F(ShownEmptyProgram, TheFloorComboStaysOverItsSeparatorWhenTheFirstToolBarDocksLeft)
{
    QToolBar* pBar = pFrame->GetToolBar(128);
    QComboBox* pCombo = pFrame->GetFloorCombo();
    ASSERT_TRUE(pBar->isVisible());
    const QRect dockedCombo = pCombo->geometry();
    const QList<QAction*> actions = pBar->actions();
    ASSERT_EQ(actions.size(), 14);
    QAction* pLastButton = actions[11]; // 33256, then a free separator and the combo's
    ASSERT_FALSE(pLastButton->isSeparator());

    // Its own column, beside the second tool bar that stands there already.
    pFrame->addToolBarBreak(Qt::LeftToolBarArea);
    pFrame->addToolBar(Qt::LeftToolBarArea, pBar);
    pBar->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->orientation() == Qt::Vertical; }));
    QTest::qWait(50);
    EXPECT_EQ(pFrame->toolBarArea(pBar), Qt::LeftToolBarArea);
    EXPECT_EQ(pCombo->parentWidget(), pBar);
    EXPECT_TRUE(pCombo->isVisible());
    EXPECT_TRUE(pBar->rect().contains(pCombo->geometry())) << "the combo lies in the bar";
    const QWidget* pButton = pBar->widgetForAction(pLastButton);
    ASSERT_NE(pButton, nullptr);
    EXPECT_TRUE(pButton->isVisible());
    EXPECT_LE(pButton->geometry().bottom(), pCombo->geometry().top())
        << "the combo stands at its separator's place, behind the last button";
    EXPECT_FALSE(pButton->geometry().intersects(pCombo->geometry()));

    pFrame->addToolBar(Qt::TopToolBarArea, pBar);
    pBar->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->orientation() == Qt::Horizontal; }));
    QTest::qWait(50);
    EXPECT_EQ(pCombo->parentWidget(), pBar);
    EXPECT_TRUE(pCombo->isVisible());
    EXPECT_EQ(pCombo->geometry(), dockedCombo);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

namespace
{
// A command's status-bar text and the tip of its button.
struct SPromptCase
{
    unsigned m_nId;
    const char* m_pszStatus;
    const char* m_pszTip;
};

void ExpectPromptsAndTips(CMainFrame& frame, std::initializer_list<SPromptCase> cases)
{
    for (const SPromptCase& c : cases)
    {
        SCOPED_TRACE(c.m_nId);
        QAction* pAction = frame.FindAction(c.m_nId);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->statusTip().toStdString(), c.m_pszStatus);
        EXPECT_EQ(pAction->toolTip().toStdString(), c.m_pszTip);
    }
}
} // namespace

// The view's camera and viewpoint buttons and the animation switches carry their tips: the
// status-bar text before the line break, the button's tip after it.
TEST(CMainFrame, CameraAndViewpointButtonsShowTheirTips)
{
    AppWithGlFormat();
    CMainFrame frame;
    ExpectPromptsAndTips(
        frame, {
                   {33822, "可以用鼠标操作使用中的摄像机", "可以用鼠标操作使用中的摄像机"},
                   {33825, "切换摄像机", "切换摄像机"},
                   {33273, "视点自动控制", "视点自动控制"},
                   {32898, "动画开关", "动画开关"},
                   {32900, "使重画时间间隔有效", "使重画时间间隔有效"},
               });
    EXPECT_EQ(LoadResourceString(32889), "临时保存模型当前视点\n保存当前视点");
}

// The grid, hidden-element, frames-only and layer buttons tell what they switch: the status-bar
// text before the line break, the button's tip after it (its own text when the prompt has none).
TEST(CMainFrame, GridDisplayAndLayerButtonsShowTheirPrompts)
{
    AppWithGlFormat();
    CMainFrame frame;
    ExpectPromptsAndTips(frame, {
                                    {32804, "显示网格", "网格"},
                                    {32899, "设备的显示/不显示", "Hidden"},
                                    {32989, "只显示设备的框架", "Frames"},
                                    {32908, "在图层1设定的设备的显示/不显示", "1"},
                                    {33257, "在图层4设定的设备的显示/不显示", "4"},
                                    {33256, "在图层8设定的设备的显示/不显示", "8"},
                                });
}

// The two time modes of the simulation menu tell what they choose in the status bar.
TEST(CMainFrame, TimeModeItemsShowTheirPrompts)
{
    AppWithGlFormat();
    CMainFrame frame;
    for (const auto& [nId, pszStatus] :
         {std::pair<unsigned, const char*>{33632, "现实时间 "}, {33633, "固定时间间隔"}})
    {
        SCOPED_TRACE(nId);
        QAction* pAction = frame.FindAction(nId);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->statusTip().toStdString(), pszStatus);
    }
}

// Stereo through the menu command and the window's own key: the two eyes look at the grid from
// places apart, so with stereo on the grid's lines along the rows break up into every other row,
// and a row then differs more from its neighbour (the other eye) than from the row below that.
TEST_F(ShownEmptyProgram, TheStereoCommandShowsEachEyeOnItsOwnRowsAndF5TurnsItOff)
{
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    QAction* pStereo = pFrame->FindAction(33270);
    ASSERT_NE(pStereo, nullptr);
    // Pixels that differ between each row and the next one, and the one after that.
    const auto RowDifferences = [](const QImage& image)
    {
        std::pair<int, int> counts{0, 0};
        for (int y = 0; y + 2 < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                counts.first += image.pixel(x, y) != image.pixel(x, y + 1) ? 1 : 0;
                counts.second += image.pixel(x, y) != image.pixel(x, y + 2) ? 1 : 0;
            }
        return counts;
    };

    const auto mono = RowDifferences(pView->grabFramebuffer());
    ASSERT_GT(mono.second, 0) << "the grid is drawn";
    EXPECT_LT(mono.first, 5 * mono.second / 4) << "mono: neighbouring rows show one picture";

    EXPECT_TRUE(pFrame->OnCommand(33270));
    EXPECT_TRUE(pStereo->isChecked());
    const auto stereo = RowDifferences(pView->grabFramebuffer());
    EXPECT_GT(stereo.first, 3 * stereo.second / 2) << "stereo: the rows alternate between eyes";

    QTest::keyClick(pView, Qt::Key_F5);
    pFrame->UpdateCommandUI();
    EXPECT_FALSE(pStereo->isChecked());
    const auto again = RowDifferences(pView->grabFramebuffer());
    EXPECT_LT(again.first, 5 * again.second / 4);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A command its state disables does nothing when it is sent through the frame all the same (by a
// key, or by a program), as its greyed menu item or button cannot be chosen: undo and redo with
// nothing to give back keep the selection, the server's stop while it stands and its start while
// it runs leave it as it is, the smoothing switch in a running model stays as the user left it.
TEST_F(ShownEmptyProgram, ACommandItsStateDisablesDoesNothingThroughTheFrame)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    auto* pConveyer = new CGLConveyer(0.0f, 0.0f, 0.0f, "C1", 1, pDoc);
    pDoc->AddElement(pConveyer, true);
    const std::string strFolder = qpath::CreateTempFolder("qoremu_disabled_");
    std::ofstream(strFolder + "/klvserver.cfg") << "port=0\n";
    CKlvServerWnd& server = pFrame->GetKlvServer();
    server.SetSettingsPath(strFolder + "/klvserver.cfg");

    struct SCase
    {
        unsigned nId;
        const char* pszState;
        std::function<void()> putInState;
        std::function<std::string()> observe;
        std::function<void()> restore;
    };
    const auto selection = [pDoc] { return std::to_string(pDoc->GetSelectionCount()); };
    const auto serving = [&server] {
        return std::to_string(server.IsRunning()) + " " + std::to_string(server.GetListeningPort());
    };
    const std::vector<SCase> aCases = {
        {57643, "no step to undo", [pDoc, pConveyer] { pDoc->SelectElement(pConveyer); }, selection,
         [pDoc] { pDoc->ClearSelection(); }},
        {57644, "no step to redo", [pDoc, pConveyer] { pDoc->SelectElement(pConveyer); }, selection,
         [pDoc] { pDoc->ClearSelection(); }},
        {41048, "the server stands", [] {}, serving, [] {}},
        {41047, "the server runs", [this] { ASSERT_TRUE(pFrame->OnCommand(41047)); }, serving,
         [this] { pFrame->OnCommand(41048); }},
        {32936, "the model runs", [this] { ASSERT_TRUE(pFrame->OnCommand(32772)); },
         [pView] { return std::to_string(pView->GetView().IsAntiAliasing()); },
         [this] { pFrame->OnCommand(32772); }},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.nId << " " << c.pszState);
        c.putInState();
        ASSERT_FALSE(pFrame->GetCommandState(c.nId).m_bEnabled);
        const std::string strBefore = c.observe();
        EXPECT_TRUE(pFrame->OnCommand(c.nId));
        EXPECT_EQ(c.observe(), strBefore);
        c.restore();
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
    std::filesystem::remove_all(strFolder);
}
