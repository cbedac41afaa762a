#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Where an offered command was found, for the messages of the sweep.
using CommandSources = std::map<unsigned, std::set<std::string>>;

void AddAction(CommandSources& sources, const QAction* pAction, const std::string& strWhere)
{
    bool bOk = false;
    const unsigned nId = pAction->data().toUInt(&bOk);
    if (bOk && nId != 0)
        sources[nId].insert(strWhere);
}

void AddMenu(CommandSources& sources, const QMenu& menu, const std::string& strWhere)
{
    for (const QAction* pItem : menu.actions())
    {
        if (const QMenu* pSub = pItem->menu())
            AddMenu(sources, *pSub, strWhere + "/" + pItem->text().toStdString());
        else if (!pItem->isSeparator())
            AddAction(sources, pItem, strWhere);
    }
}

void AddMenuBar(CommandSources& sources, const CMainFrame& frame, const std::string& strWhere)
{
    for (const QAction* pTop : frame.menuBar()->actions())
        if (const QMenu* pMenu = pTop->menu())
            AddMenu(sources, *pMenu, strWhere + " " + pTop->text().toStdString());
}

void AddBarsAndAccelerators(CommandSources& sources, const CMainFrame& frame)
{
    for (int nBar : {128, 167})
        for (const QAction* pAction : frame.GetToolBar(nBar)->actions())
            AddAction(sources, pAction, "tool bar " + std::to_string(nBar));
    for (const QAction* pAction : frame.actions())
        if (!pAction->shortcuts().isEmpty())
            AddAction(sources, pAction,
                      "accelerator " + pAction->shortcut().toString().toStdString());
}

void AddPopup(CommandSources& sources, CPopupMenu& menu, const std::string& strWhere)
{
    for (int i = 0; i < menu.GetItemCount(); ++i)
    {
        if (CPopupMenu* pSub = menu.GetSubMenu(i))
            AddPopup(sources, *pSub, strWhere + "/" + std::to_string(i));
        else if (const unsigned nId = menu.GetItemId(i); nId != 0)
            sources[nId].insert(strWhere);
    }
}

// Every element menu resource the program carries: the loader answers null for an id it has
// no menu of, so the sweep asks every id a menu resource can have.
int AddElementMenus(CommandSources& sources)
{
    int nMenus = 0;
    for (unsigned nMenu = 1; nMenu < 1000; ++nMenu)
        if (std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenu))
        {
            ++nMenus;
            AddPopup(sources, *pMenu, "element menu " + std::to_string(nMenu));
        }
    return nMenus;
}

std::string Describe(unsigned nId, const CommandSources& sources)
{
    const std::set<std::string>& where = sources.at(nId);
    std::string str = std::to_string(nId) + " (" + *where.begin();
    if (where.size() > 1)
        str += " and " + std::to_string(where.size() - 1) + " more";
    return str + ")";
}
} // namespace

// The offered commands that no stage of the program handles, each with why.
struct SUnhandledCommand
{
    unsigned m_nId;
    const char* m_pszReason;
};
const SUnhandledCommand kUnhandledCommands[] = {
    {106, "the time bar's menu item has no handler in this program; it is shown disabled"},
};

const SUnhandledCommand* FindUnhandled(unsigned nId)
{
    for (const SUnhandledCommand& c : kUnhandledCommands)
        if (c.m_nId == nId)
            return &c;
    return nullptr;
}

// Every command the menus, the tool bars, the accelerators and the element menus offer reaches a
// handler through the frame's routing (with the program's empty document, and the menu of no
// documents in a frame without one), and the state query the menus are updated from knows it; or
// it is listed above. A listed command that gains a handler fails too, so the list cannot outlive
// its reason.
TEST(CMainFrame, EveryOfferedCommandReachesAHandlerOrIsListedWithItsReason)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame));
    ASSERT_NE(pFrame->GetActiveDocument(), nullptr);

    CommandSources offered;
    AddMenuBar(offered, *pFrame, "menu 129");
    AddBarsAndAccelerators(offered, *pFrame);
    EXPECT_GT(AddElementMenus(offered), 10);

    const auto Check = [](const CMainFrame& frame, unsigned nId, const CommandSources& sources,
                          const char* pszState)
    {
        const bool bRouted = frame.IsCommandRouted(nId);
        if (const SUnhandledCommand* pListed = FindUnhandled(nId))
        {
            EXPECT_FALSE(bRouted) << pszState << ": listed as unhandled (" << pListed->m_pszReason
                                  << ") but routed: " << Describe(nId, sources);
            // What the user sees of it: the item is disabled.
            EXPECT_FALSE(frame.GetCommandState(nId).m_bEnabled) << pszState << ": " << nId;
        }
        else
        {
            EXPECT_TRUE(bRouted) << pszState << ": routed nowhere: " << Describe(nId, sources);
            // The menus ask the state query: a command it does not know is shown disabled.
            EXPECT_TRUE(frame.GetCommandState(nId).m_bHandled)
                << pszState
                << ": routed but unknown to the state query: " << Describe(nId, sources);
        }
        return bRouted;
    };

    // The menu of no documents, in a frame that has none.
    CommandSources offeredAlone;
    {
        CMainFrame alone;
        AddMenuBar(offeredAlone, alone, "menu 128");
        ASSERT_FALSE(offeredAlone.empty());
        for (const auto& [nId, where] : offeredAlone)
        {
            Check(alone, nId, offeredAlone, "without documents");
            offered[nId].insert(where.begin(), where.end());
        }
    }

    int nRouted = 0;
    for (const auto& [nId, where] : offered)
        if (Check(*pFrame, nId, offered, "with a document"))
            ++nRouted;
    for (const SUnhandledCommand& c : kUnhandledCommands)
        EXPECT_TRUE(offered.count(c.m_nId) != 0) << c.m_nId << " is listed but no longer offered";
    pFrame->UpdateCommandUI();
    for (const SUnhandledCommand& c : kUnhandledCommands)
    {
        if (const QAction* pAction = pFrame->FindAction(c.m_nId))
        {
            EXPECT_FALSE(pAction->isEnabled()) << c.m_nId;
        }
    }

    std::printf("commands offered %zu, routed %d, listed without handler %zu\n", offered.size(),
                nRouted, std::size(kUnhandledCommands));
    EXPECT_EQ(static_cast<std::size_t>(nRouted) + std::size(kUnhandledCommands), offered.size());
    EXPECT_EQ(recorder.GetCount(), 0u);
}

namespace
{
// The offered commands that change the run by their Part (start and stop, reset) or leave the
// program for another one (exit, the help, manual and web-page openers).
bool ChangesTheRunOrLeaves(unsigned nId)
{
    for (unsigned n : {32772u, 32875u, 57665u, 57670u, 33040u, 33840u})
        if (n == nId)
            return true;
    return false;
}

// Answers every modal dialog OK, as a user who changes nothing; one that stays open (it wants
// an acknowledgement first) is cancelled. File dialogs are cancelled.
class CDialogAnswerer
{
public:
    explicit CDialogAnswerer(QObject* pParent) : m_Timer(pParent)
    {
        QObject::connect(&m_Timer, &QTimer::timeout, pParent,
                         [this]
                         {
                             auto* pDialog =
                                 qobject_cast<QDialog*>(QApplication::activeModalWidget());
                             if (pDialog == nullptr)
                                 return;
                             if (qobject_cast<QFileDialog*>(pDialog) || ++m_Tries[pDialog] > 3)
                                 pDialog->reject();
                             else
                                 pDialog->accept();
                         });
        m_Timer.start(5);
    }

private:
    QTimer m_Timer;
    std::map<QDialog*, int> m_Tries;
};

// The program with its menus read and no model open.
struct SProgram
{
    bool Start()
    {
        if (!app.InitInstance(false))
            return false;
        pFrame = app.GetMainFrame();
        if (!QTest::qWaitForWindowExposed(pFrame))
            return false;
        AddMenuBar(offered, *pFrame, "menu 129");
        AddBarsAndAccelerators(offered, *pFrame);
        return CloseModels();
    }
    bool CloseModels()
    {
        for (CChildFrame* pChild : pFrame->GetChildFrames())
            pChild->close();
        return QTest::qWaitFor([&] { return app.GetDocuments().empty(); }, 5000);
    }

    CScopedMessageRecorder recorder;
    CQoremuApp app{CQoremuApp::missingModelOpensEmpty};
    CMainFrame* pFrame = nullptr;
    CommandSources offered;
};

// A model opened in the program's frame and again as its twin, which nothing touches; both run
// in fixed steps on one clock. The frame's own ticks step the twin too, with the same draws, so
// that a tick that comes while a dialog is open keeps the two alike; the twin takes the layers
// the model's elements made from then on get, which the layer switches of the view set.
class CFramedAndTwin
{
public:
    CFramedAndTwin(SProgram& program, const std::string& strPath) : m_Program(program)
    {
        pTwin = OpenModelForSteps(strPath);
        pDoc = program.app.OpenDocumentFile(strPath);
        if (pTwin == nullptr || pDoc == nullptr ||
            !QTest::qWaitFor([&] { return program.pFrame->GetActiveDocument() == pDoc; }, 5000))
            return;
        m_Tick = QObject::connect(program.pFrame, &CMainFrame::tickRunning, program.pFrame,
                                  [this]
                                  {
                                      m_Clock.Advance(kShiftStep);
                                      pTwin->SetActiveLayers(pDoc->GetActiveLayers());
                                      StepShift(*pTwin, m_nStep);
                                      qrand::Seed(static_cast<unsigned int>(m_nStep + 1));
                                      ++m_nStep;
                                  });
        StartFixedStepRun(*pTwin, kShiftStep, 0.1);
        StartFixedStepRun(*pDoc, kShiftStep, 0.1);
        m_bOpen = true;
    }
    ~CFramedAndTwin()
    {
        QObject::disconnect(m_Tick);
        if (pTwin != nullptr)
            pTwin->CloseDocument();
        pTwin.reset(); // while the test clock stands
        if (pDoc != nullptr)
            pDoc->SetModifiedFlag(false);
        m_Program.CloseModels();
    }
    CFramedAndTwin(const CFramedAndTwin&) = delete;
    CFramedAndTwin& operator=(const CFramedAndTwin&) = delete;

    bool IsOpen() const { return m_bOpen; }
    // The clock moves by a step each time: in real time (33632 switches to it) the model advances
    // as far as in a fixed step.
    void StepBoth()
    {
        m_Clock.Advance(kShiftStep);
        StepShift(*pTwin, m_nStep);
        StepShift(*pDoc, m_nStep);
        ++m_nStep;
    }
    // Routes every offered command that neither changes the run nor leaves through the frame;
    // a window a command opened beside the frame (the environment settings, the viewpoint
    // times) is closed with OK as well. fnAfter is called after each command.
    void SendTheCommandsThatOnlyLook(const std::function<void(unsigned)>& fnAfter = {})
    {
        for (const auto& [nId, where] : m_Program.offered)
            if (!ChangesTheRunOrLeaves(nId))
            {
                const QWidgetList before = QApplication::topLevelWidgets();
                m_Program.pFrame->OnCommand(nId);
                QApplication::processEvents();
                for (QWidget* pWindow : QApplication::topLevelWidgets())
                    if (auto* pDialog = qobject_cast<QDialog*>(pWindow);
                        pDialog != nullptr && !before.contains(pWindow) && pDialog->isVisible())
                        pDialog->accept();
                QApplication::processEvents();
                pTwin->SetActiveLayers(pDoc->GetActiveLayers());
                if (fnAfter)
                    fnAfter(nId);
            }
    }
    // Runs both on for 60 steps: the loads on the conveyors every fourth step, of each.
    void RunOnAndTrace(std::vector<std::string>& docTrace, std::vector<std::string>& twinTrace)
    {
        for (int i = 0; i < 60; ++i)
        {
            StepBoth();
            if (i % 4 == 0)
            {
                AppendLoadTrace(*pDoc, m_nStep, docTrace);
                AppendLoadTrace(*pTwin, m_nStep, twinTrace);
            }
        }
    }

    std::unique_ptr<CQoremuDoc> pTwin;
    CQoremuDoc* pDoc = nullptr;

private:
    SProgram& m_Program;
    CScopedTestClock m_Clock;
    QMetaObject::Connection m_Tick;
    int m_nStep = 0;
    bool m_bOpen = false;
};
} // namespace

// Commands that only look (views, eyes, bars, show and hide, smoothing, viewpoints, and the units
// and settings dialogs closed with OK unchanged) leave a running model as it was: every command the
// menus, the tool bars and the accelerators offer, routed through the frame in the middle of a run
// with nothing selected and then with everything selected, and the model runs on as an untouched
// twin of it does: its loads at the same places at the same times and every element's record the
// same.
TEST(CMainFrame, CommandsThatOnlyLookLeaveARunningModelAsItsUntouchedTwin)
{
    AppWithGlFormat();
    SProgram program;
    ASSERT_TRUE(program.Start());
    std::size_t nTraced = 0; // the ticks that come decide where the loads are when traced
    for (const char* pszModel : {"ConveyorLines_1.emu", "CarTrack.emu", "CraneLine.emu",
                                 "ElevatorLine.emu", "CompactSorter.emu"})
    {
        SCOPED_TRACE(pszModel);
        CFramedAndTwin models(program, TestDataDir() + "/fuzz/model/" + pszModel);
        ASSERT_TRUE(models.IsOpen());
        for (int i = 0; i < 20; ++i)
            models.StepBoth();
        for (bool bAll : {false, true})
        {
            if (bAll)
            {
                models.pDoc->SelectAllElements();
                models.pTwin->SelectAllElements();
            }
            CDialogAnswerer answerer(program.pFrame);
            models.SendTheCommandsThatOnlyLook();
            ASSERT_TRUE(models.pDoc->IsRunning());
            models.pDoc->ClearSelection();
            models.pTwin->ClearSelection();
        }
        std::vector<std::string> docTrace, twinTrace;
        models.RunOnAndTrace(docTrace, twinTrace);
        nTraced += twinTrace.size();
        EXPECT_EQ(docTrace, twinTrace);
        EXPECT_EQ(DifferingRecords(*models.pDoc, *models.pTwin), "");
    }
    EXPECT_GT(nTraced, 0u) << "loads move on conveyors in the models";
}

// The same commands with one element of each class of a model selected in turn (the selected
// element is what many commands act on): the model runs on as its untouched twin, the twin taking
// only what the commands are meant to do to a run. The undo clears the selection even when it has
// nothing to undo, so the selection is made again in both after it.
TEST(CMainFrame, CommandsThatOnlyLookLeaveARunningModelAsItsTwinWithEachClassSelected)
{
    AppWithGlFormat();
    SProgram program;
    ASSERT_TRUE(program.Start());
    CFramedAndTwin models(program, TestDataDir() + "/fuzz/model/ConveyorLines_1.emu");
    ASSERT_TRUE(models.IsOpen());
    CQoremuDoc* pDoc = models.pDoc;
    CQoremuDoc* pTwin = models.pTwin.get();
    for (int i = 0; i < 20; ++i)
        models.StepBoth();

    // The first element of each class, by name.
    std::vector<std::string> selections;
    std::set<std::string> classes;
    for (CGLElement* p : pDoc->GetElements())
        if (classes.insert(p->GetRuntimeClass()->m_lpszClassName).second)
            selections.push_back(p->GetName());
    EXPECT_GE(selections.size(), 3u);
    CDialogAnswerer answerer(program.pFrame);
    for (const std::string& strSelected : selections)
    {
        SCOPED_TRACE(strSelected);
        const auto Select = [&]
        {
            for (CQoremuDoc* p : {pDoc, pTwin})
            {
                p->ClearSelection();
                if (CGLElement* pSelected = p->FindElement(strSelected))
                    p->SelectElement(pSelected);
            }
        };
        Select();
        models.SendTheCommandsThatOnlyLook(
            [&](unsigned nId)
            {
                if (nId == 57643 || nId == 57644)
                    Select(); // the undo and the redo cleared it in the model
            });
        ASSERT_TRUE(pDoc->IsRunning());
        ASSERT_EQ(DifferingRecords(*pDoc, *pTwin), "");
    }
    pDoc->ClearSelection();
    pTwin->ClearSelection();
    std::vector<std::string> docTrace, twinTrace;
    models.RunOnAndTrace(docTrace, twinTrace);
    EXPECT_EQ(docTrace, twinTrace);
    EXPECT_EQ(DifferingRecords(*pDoc, *pTwin), "");
}
