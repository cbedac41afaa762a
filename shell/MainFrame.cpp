#include "shell/MainFrame.h"

#include "data/KlvServerWnd.h"
#include "document/CreationTable.h"
#include "document/QoremuDoc.h"
#include "elements/GL3DText.h"
#include "elements/TypeDefaults.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "shell/CameraSettingsDialog.h"
#include "shell/DocumentShell.h"
#include "shell/FloatingToolBar.h"
#include "shell/LockIndicators.h"
#include "shell/QoremuApp.h"
#include "shell/SplashDialog.h"
#include "shell/Text3DDialog.h"
#include "shell/TimingDialogBar.h"
#include "shell/ViewClipboardHelper.h"
#include "shell/ViewPointBar.h"
#include "shell/WorkerTimeChart.h"
#include "views/qt/ModelGLWidget.h"
#include "views/qt/SorterGeneratorDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cstdint>
#include <exception>
#include <span>

// Registers the tool-bar images compiled into the program (one SVG per button, by command id).
void RegisterToolBarImages();

namespace
{
// A command of the menus and tool bars: id, menu text (or tool-bar label), accelerator.
struct SCommandDef
{
    unsigned m_nId;
    const char* m_pszText;
    const char* m_pszShortcut;
};

const SCommandDef kCommands[] = {
    {106, "时间栏(&I)", ""},
    {32772, "开始(&R)", "F4"},
    {32779, "原点", ""},
    {32804, "Grid", ""},
    {32829, "选择的范围内放大", ""},
    {32875, "重置(&S)", ""},
    {32878, "垂直俯视", ""},
    {32886, "集中显示", ""},
    {32890, "移到下一个视点(&N)", ""},
    {32891, "回到上一个视点(&P)", ""},
    {32892, "记录轨迹", ""},
    {32893, "倒放", ""},
    {32894, "播放", ""},
    {32898, "动画(&A)", ""},
    {32899, "Hidden", ""},
    {32900, "使重画时间间隔有效", ""},
    {32901, "飞行模式", ""},
    {32903, "用摄像机观看", ""},
    {32908, "1", ""},
    {32909, "2", ""},
    {32910, "3", ""},
    {32911, "设定摄像要素", ""},
    {32913, "顺时针旋转视点", ""},
    {32914, "逆时针旋转视点", ""},
    {32915, "向X正半轴移动视点", ""},
    {32916, "向X负半轴移动视点", ""},
    {32919, "自动放大", ""},
    {32921, "自动缩小", ""},
    {32922, "向Y正半轴移动视点", ""},
    {32923, "向Y负半轴移动视点", ""},
    {32931, "移动视点", ""},
    {32936, "平滑处理", ""},
    {32985, "视图控制栏(&V)", ""},
    {32989, "Frames", ""},
    {33040, "online manual", ""},
    {33077, "单位指定(&U)", ""},
    {33254, "6", ""},
    {33255, "7", ""},
    {33256, "8", ""},
    {33257, "4", ""},
    {33258, "5", ""},
    {33269, "全屏显示    注）按[ESC]键从全屏返回原始画面", ""},
    {33270, "立体", "F5"},
    {33271, "编辑视点", ""},
    {33273, "视点自动控制", ""},
    {33293, "环境的设定(&O)", ""},
    {33294, "从前面表示(&F)", ""},
    {33295, "从后面表示(&K)", ""},
    {33296, "从上面表示(&A)", ""},
    {33298, "从下面表示(&B)", ""},
    {33299, "从右侧表示(&R)", ""},
    {33300, "从左侧表示(&L)", ""},
    {33632, "现实时间(&T)", ""},
    {33633, "固定时间间隔(&F)", ""},
    {33637, "更改最大时间间隔(&M)", ""},
    {33822, "可以用鼠标操作使用中的摄像机", ""},
    {33825, "切换摄像机", ""},
    {33840, "Qoremu Web", ""},
    {33942, "视点目录栏(&W)", ""},
    {57600, "New", "Ctrl+N"},
    {57601, "Open", "Ctrl+O"},
    {57643, "撤销(&U)", "Ctrl+Z"},
    {57644, "重做(&R)", "Ctrl+Y"},
    {57664, "关于Vemto Run 3.5(&A)...", ""},
    {57665, "退出(&X)", ""},
    {57670, "Help", ""},
    {59392, "工具栏(&T)", ""},
    {59393, "状态栏(&S)", ""},
    // The TCP command server: no menu item carries them; a command message sends them.
    {41047, "TCP Server启动", ""},
    {41048, "TCP Server停止", ""},
};

// Menus: a top-level text followed by its items; 0 is a separator.
struct SMenuDef
{
    const char* m_pszTitle;
    std::vector<unsigned> m_aItems;
};

const std::vector<SMenuDef>& FrameMenu() // 128
{
    static const std::vector<SMenuDef> menu = {
        {"文件(&F)", {57665}},
        {"表示(&V)", {59392, 59393, 106, 32985}},
        {"帮助(&H)", {57664, 33840}},
    };
    return menu;
}

const std::vector<SMenuDef>& DocumentMenu() // 129
{
    // The view's anti-aliasing (32936) and viewpoint time editor (33271) have no bar button or
    // key of their own, so these menus carry them, and stereo (33270, F5) beside anti-aliasing.
    static const std::vector<SMenuDef> menu = {
        {"文件(&F)", {57665}},
        {"表示(&V)", {59392, 59393, 106, 32985, 33942, 0, 32936, 33270}},
        {"模拟(&S)", {32772, 32875, 0, 33632, 33633, 0, 32898}},
        {"环境(&R)", {33293, 0, 33294, 33295, 33296, 33298, 33300, 33299, 0, 33077, 33637}},
        {"视点(&P)", {32890, 32891, 0, 33271}},
        {"帮助(&H)", {57664, 33840}},
    };
    return menu;
}

const unsigned kToolBar128[] = {32804, 0,     32898, 32900, 32908, 32909, 32910,
                                33257, 33258, 33254, 33255, 33256, 0};
const unsigned kToolBar167[] = {32911, 32913, 32914, 32915, 32916, 32923, 32922, 32919,
                                32921, 0,     32901, 0,     32893, 32894, 0,     32891,
                                32890, 32931, 33273, 0,     32878, 0,     32886, 0,
                                32989, 0,     32899, 0,     32903, 33825, 33822};

// The lock-key panes of the status bar after the message pane: the key and the text shown while
// it is on.
struct SLockPane
{
    unsigned m_nLock;
    const char* m_pszText;
    const char* m_pszName;
};
const SLockPane kLockPanes[] = {
    {LOCK_CAPS, "CAP", "CapsLockPane"},
    {LOCK_NUM, "NUM", "NumLockPane"},
    {LOCK_SCROLL, "SCRL", "ScrollLockPane"},
};

// A tool-bar button's image from its SVG resource, drawn at the sizes tool bars ask for; an
// empty icon (the button shows its text) when the program carries none or it cannot be read.
QIcon LoadToolBarIcon(unsigned nId)
{
    const std::span<const std::uint8_t> bytes = FindResource(nId, "SVG");
    if (bytes.empty())
        return {};
    QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int nSize : {16, 18, 24, 32, 48})
    {
        QPixmap pixmap(nSize, nSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// ---- Child frame ----

CChildFrame::CChildFrame(CQoremuDoc* pDoc, QWidget* pParent) : QMdiSubWindow(pParent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // No system menu, minimise, maximise or close box: the model's window stays while the
    // program runs (closing the program closes it), and nothing shows in the menu bar's corners.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSystemMenu(nullptr);
    m_pView = new CModelGLWidget(pDoc, this);
    setWidget(m_pView);
    connect(m_pView, &CModelGLWidget::titleChanged, this, &QWidget::setWindowTitle);
}

CQoremuDoc* CChildFrame::GetDocument() const
{
    return m_pView->GetDocument();
}

// ---- Main frame ----

namespace
{
// The command server's way to the document of the active view.
class CFrameServerHost : public CKlvServerHost
{
public:
    explicit CFrameServerHost(const CMainFrame& frame) : m_Frame(frame) {}
    CQoremuDoc* GetActiveDocument() override { return m_Frame.GetActiveDocument(); }
    void RunRemoteCommand(const std::string& strText, std::string& strReply) override
    {
        CKlvServerHost::RunRemoteCommand(strText, strReply);
        // The layout may have changed while the run stands still.
        if (CQoremuDoc* pDoc = GetActiveDocument())
            pDoc->RedrawAllViews();
    }

private:
    const CMainFrame& m_Frame;
};

constexpr int ID_START_TCP_SERVER = 41047;
constexpr int ID_STOP_TCP_SERVER = 41048;
} // namespace

CMainFrame::CMainFrame(QWidget* pParent)
    : QMainWindow(pParent), m_pKlvHost(std::make_unique<CFrameServerHost>(*this)),
      m_pKlvServer(std::make_unique<CKlvServerWnd>())
{
    setWindowTitle("Qoremu");
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    m_pTickTimer = new QTimer(this);
    m_pTickTimer->setSingleShot(true);
    m_pTickTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pTickTimer, &QTimer::timeout, this, &CMainFrame::OnTickMessage);
    resize(1024, 768);
    OnCreate();
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this); // set while full screen is on
    m_pTickTimer->stop();
    // No command may reach a document on its way out.
    m_pKlvServer->Stop();
    // The document windows go first, while the frame is whole: nothing they report on their
    // way out may reach a half-destroyed frame, nor may the area's activation of the next one.
    m_pMdiArea->disconnect(this);
    for (CChildFrame* pClosed : findChildren<CChildFrame*>()) // closed, not yet deleted
        pClosed->disconnect(this);
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList())
    {
        pWindow->disconnect(this);
        delete pWindow;
    }
}

bool CMainFrame::OnCreate()
{
    SyncProfileFile(false);
    CreateActions();
    CreateToolBars();
    statusBar()->showMessage(QString::fromUtf8("就绪"));
    for (const SLockPane& pane : kLockPanes)
    {
        auto* pLabel = new QLabel(statusBar());
        pLabel->setObjectName(pane.m_pszName);
        pLabel->setAlignment(Qt::AlignCenter);
        pLabel->setFixedWidth(pLabel->fontMetrics().horizontalAdvance(pane.m_pszText) + 12);
        statusBar()->addPermanentWidget(pLabel);
        m_apLockPanes.push_back(pLabel);
    }

    m_pTimingBar = new CTimingDialogBar(this);
    if (!m_pTimingBar->Create())
        return false;
    connect(m_pTimingBar, &CTimingDialogBar::command, this,
            [this](unsigned nId) { OnCommand(nId); });
    m_pTimingDock = DockBar(m_pTimingBar, "TimingDock");

    m_pViewPointBar = new CViewPointBar(this);
    if (!m_pViewPointBar->Create())
        return false;
    m_pViewPointDock = DockBar(m_pViewPointBar, "ViewPointDock");
    m_pViewPointDock->hide();

    BuildMenus();
    SetClockText(CDateTime(GetClock().GetLocalTime()).Format("%H:%M:%S"));
    return true;
}

QDockWidget* CMainFrame::DockBar(QWidget* pBar, const char* pszName)
{
    auto* pDock = new QDockWidget(this);
    pDock->setObjectName(pszName);
    // A bar taller than the screen's room scrolls instead of holding the frame's height up.
    auto* pScroll = new QScrollArea(pDock);
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setWidget(pBar);
    pScroll->setWidgetResizable(true);
    pScroll->setMinimumWidth(pBar->sizeHint().width() +
                             pScroll->verticalScrollBar()->sizeHint().width());
    pDock->setWidget(pScroll);
    pDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    pDock->setFeatures(QDockWidget::DockWidgetMovable);
    pDock->setTitleBarWidget(new QWidget(pDock));
    addDockWidget(Qt::RightDockWidgetArea, pDock);
    return pDock;
}

void CMainFrame::CreateActions()
{
    for (const SCommandDef& def : kCommands)
    {
        auto* pAction = new QAction(QString::fromUtf8(def.m_pszText), this);
        std::string strTip = LoadResourceString(def.m_nId);
        if (strTip.empty() && *CreationLabel(def.m_nId) != '\0')
            strTip = std::string(CreationLabel(def.m_nId)) + "\n" + CreationLabel(def.m_nId);
        if (!strTip.empty())
        {
            const auto nBreak = strTip.find('\n');
            pAction->setStatusTip(QString::fromStdString(strTip.substr(0, nBreak)));
            if (nBreak != std::string::npos)
                pAction->setToolTip(QString::fromStdString(strTip.substr(nBreak + 1)));
        }
        if (*def.m_pszShortcut != '\0')
        {
            pAction->setShortcut(QKeySequence(QString::fromLatin1(def.m_pszShortcut)));
            pAction->setShortcutContext(Qt::WindowShortcut);
        }
        pAction->setData(def.m_nId);
        const unsigned nId = def.m_nId;
        connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        addAction(pAction); // shortcuts work while the menu is detached in full screen
        m_Actions[nId] = pAction;
    }
    if (auto it = m_Actions.find(57643); it != m_Actions.end())
        it->second->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Z")),
                                  QKeySequence(QStringLiteral("Alt+Backspace"))});
}

QAction* CMainFrame::FindAction(unsigned nId) const
{
    const auto it = m_Actions.find(nId);
    return it == m_Actions.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenus()
{
    const int nSet = m_pMdiArea->subWindowList().isEmpty() ? 128 : 129;
    if (nSet == m_nMenuSet)
        return;
    m_nMenuSet = nSet;
    QMenuBar* pBar = menuBar();
    pBar->clear();
    // The two menus name the second tool bar's toggle differently.
    if (QAction* pViewBar = FindAction(32985))
        pViewBar->setText(QString::fromUtf8(nSet == 128 ? "视图栏(&V)" : "视图控制栏(&V)"));
    for (const SMenuDef& def : nSet == 128 ? FrameMenu() : DocumentMenu())
    {
        QMenu* pMenu = pBar->addMenu(QString::fromUtf8(def.m_pszTitle));
        for (unsigned nId : def.m_aItems)
        {
            if (nId == 0)
                pMenu->addSeparator();
            else if (QAction* pAction = FindAction(nId))
                pMenu->addAction(pAction);
        }
        connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
}

void CMainFrame::CreateToolBars()
{
    RegisterToolBarImages();
    const auto AddButtons = [this](QToolBar* pBar, std::span<const unsigned> ids)
    {
        for (unsigned nId : ids)
        {
            if (nId == 0)
            {
                pBar->addSeparator();
                continue;
            }
            QAction* pAction = FindAction(nId);
            pAction->setIcon(LoadToolBarIcon(nId)); // its text shows as the tool tip
            pBar->addAction(pAction);
        }
    };
    m_pToolBar1 = new QToolBar(this);
    m_pToolBar1->setObjectName("ToolBar128");
    AddButtons(m_pToolBar1, kToolBar128);
    CreateFloorCombo();
    addToolBar(Qt::TopToolBarArea, m_pToolBar1);

    m_pToolBar2 = new QToolBar(this);
    m_pToolBar2->setObjectName("ToolBar167");
    AddButtons(m_pToolBar2, kToolBar167);
    addToolBar(Qt::LeftToolBarArea, m_pToolBar2);
    QFont barFont(QStringLiteral("MS Sans Serif"));
    barFont.setPointSize(8);
    for (QToolBar* pBar : {m_pToolBar1, m_pToolBar2})
    {
        pBar->setIconSize(QSize(18, 18));
        pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pBar->setFont(barFont); // the floor combo keeps its own
    }
    m_pFloatingBar1 = new CFloatingToolBar(this, m_pToolBar1, 2431);
    m_pFloatingBar2 = new CFloatingToolBar(this, m_pToolBar2);
}

void CMainFrame::CreateFloorCombo()
{
    m_pFloorCombo = new QComboBox(m_pToolBar1);
    m_pFloorCombo->setObjectName("FloorCombo");
    m_pFloorCombo->setMinimumWidth(120);
    QFont font(QString::fromStdString(LoadResourceString(669)));
    font.setPixelSize(14);
    m_pFloorCombo->setFont(font);
    m_pFloorCombo->setEnabled(false);
    m_pToolBar1->addWidget(m_pFloorCombo);
    connect(m_pFloorCombo, &QComboBox::activated, this, &CMainFrame::OnFloorComboChange);
}

void CMainFrame::ShowFrame()
{
    m_pViewPointDock->setVisible(m_bShowViewPointBar);
    m_pFloatingBar2->GetShownBar()->setVisible(m_bShowToolBar2);
    m_pFloatingBar1->GetShownBar()->setVisible(m_bShowToolBar1);
    statusBar()->setVisible(m_bShowStatusBar);
    m_pTimingDock->setVisible(m_bShowTimingBar);
    show();
    // The first size fits the screen's free room, caption and borders included.
    if (QScreen* pScreen = screen())
    {
        const QRect room = pScreen->availableGeometry();
        const QSize borders = frameGeometry().size() - geometry().size();
        const QSize fit = size().boundedTo(room.size() - borders);
        if (fit != size())
        {
            resize(fit);
            move(room.topLeft());
        }
    }
}

// ---- Documents and views ----

CChildFrame* CMainFrame::CreateChildFrame(CQoremuDoc* pDoc)
{
    auto* pChild = new CChildFrame(pDoc, m_pMdiArea);
    CModelGLWidget* pView = pChild->GetView();
    pView->m_onEnterFullScreen = [this] { EnterFullScreen(); };
    pView->m_isFullScreen = [this] { return m_bFullScreen; };
    pView->m_viewNumber = [this, pChild, pDoc]
    {
        int nPlace = 0;
        for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList())
        {
            auto* pOther = qobject_cast<CChildFrame*>(pWindow);
            if (pOther == nullptr || pOther->GetDocument() != pDoc)
                continue;
            ++nPlace;
            if (pOther == pChild)
                return nPlace;
        }
        return 0;
    };
    pView->m_onEditNavigation = [this](SNavigationParameters& params, const std::string& strUnit)
    {
        CCameraSettingsDialog dialog(this);
        dialog.SetValues(params, strUnit);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        params = dialog.GetValues();
        return true;
    };
    const int nViews = pDoc ? pDoc->GetViewCount() : 0;
    pView->GetView().SetViewNumber(nViews + 1);
    m_pMdiArea->addSubWindow(pChild);
    pChild->showMaximized();
    BuildMenus();
    connect(pChild, &QObject::destroyed, this,
            [this, pDoc]
            {
                BuildMenus();
                CQoremuApp* pApp = GetQoremuApp();
                if (pApp == nullptr || pDoc == nullptr)
                    return;
                CDocumentViews* pViews = pApp->FindViews(pDoc);
                if (pViews != nullptr && pViews->GetFrames().empty())
                    QTimer::singleShot(0, pApp, [pApp, pDoc] { pApp->CloseDocument(pDoc); });
            });
    return pChild;
}

CChildFrame* CMainFrame::GetActiveChild() const
{
    QMdiSubWindow* pWindow = m_pMdiArea->activeSubWindow();
    if (pWindow == nullptr && m_pMdiArea->subWindowList().size() == 1)
        pWindow = m_pMdiArea->subWindowList().front();
    return qobject_cast<CChildFrame*>(pWindow);
}

CModelGLWidget* CMainFrame::GetActiveView() const
{
    CChildFrame* pChild = GetActiveChild();
    return pChild ? pChild->GetView() : nullptr;
}

CQoremuDoc* CMainFrame::GetActiveDocument() const
{
    CChildFrame* pChild = GetActiveChild();
    return pChild ? pChild->GetDocument() : nullptr;
}

std::vector<CChildFrame*> CMainFrame::GetChildFrames() const
{
    std::vector<CChildFrame*> frames;
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList())
        if (auto* pChild = qobject_cast<CChildFrame*>(pWindow))
            frames.push_back(pChild);
    return frames;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pWindow)
{
    auto* pChild = qobject_cast<CChildFrame*>(pWindow);
    if (pChild == nullptr || pChild->GetDocument() == nullptr)
        return;
    CQoremuDoc* pDoc = pChild->GetDocument();
    m_pViewPointBar->SetDocument(pDoc);
    if (m_pWorkerTimeChart != nullptr)
        m_pWorkerTimeChart->update(); // it shows the active model
    pDoc->PushTimingToBar();          // the bar shows, and keeps, the active document's values
    ClearFloorCombo();
    FillFloorCombo(pDoc->GetFloorCount(), pChild->GetView()->GetView().GetCurrentFloor());
}

// ---- Commands ----

bool CMainFrame::OnCommand(unsigned nId)
{
    // No exception reaches the event loop: a failing command is reported and the program goes on.
    try
    {
        const bool bDone = RouteCommand(nId);
        // A command may change what the views of the document show while its run stands still.
        if (CQoremuDoc* pDoc = GetActiveDocument())
            pDoc->RedrawAllViews();
        UpdateCommandUI();
        return bDone;
    }
    catch (const std::exception& e)
    {
        ShowMessageBox(e.what(), MB_OK | MB_ICONERROR);
    }
    catch (...)
    {
        ShowMessageBox("Unknown error", MB_OK | MB_ICONERROR);
    }
    return true;
}

bool CMainFrame::RouteCommand(unsigned nId)
{
    // A command its update state disables does nothing, as its greyed menu item or button cannot
    // be chosen; a key or a program that sends it all the same has it taken and dropped.
    if (const SCommandState state = GetCommandState(nId); state.m_bHandled && !state.m_bEnabled)
        return true;
    if (const CommandHandler run = FindFrameCommand(nId))
    {
        run();
        return true;
    }
    CModelGLWidget* pView = GetActiveView();
    if (pView != nullptr && CViewClipboardHelper::IsClipboardCommand(nId))
    {
        // Like the view's other editing commands these end its pending pick and edit state.
        pView->GetView().ResetPick();
        return CViewClipboardHelper().Run(nId);
    }
    if (pView != nullptr && pView->GetView().OnCommand(nId))
        return true;
    if (CQoremuDoc* pDoc = GetActiveDocument())
    {
        if (const CommandHandler run = FindDocumentCommand(*pDoc, nId))
        {
            run();
            return true;
        }
    }
    CQoremuApp* pApp = GetQoremuApp();
    return pApp != nullptr && pApp->OnCommand(nId);
}

bool CMainFrame::IsCommandRouted(unsigned nId) const
{
    // The frame's, the document's and the application's stages answer from the switches that run
    // the commands, the view from its state query, which knows each command it takes; the
    // handlers found here are only looked at, never run, so nothing is changed.
    auto& frame = const_cast<CMainFrame&>(*this);
    if (frame.FindFrameCommand(nId))
        return true;
    if (CModelGLWidget* pView = GetActiveView())
    {
        if (CViewClipboardHelper::IsClipboardCommand(nId) ||
            pView->GetView().GetCommandState(nId).m_bHandled)
            return true;
    }
    if (CQoremuDoc* pDoc = GetActiveDocument())
    {
        if (frame.FindDocumentCommand(*pDoc, nId))
            return true;
    }
    const CQoremuApp* pApp = GetQoremuApp();
    return pApp != nullptr && pApp->GetCommandState(nId).m_bHandled;
}

CMainFrame::CommandHandler CMainFrame::FindDocumentCommand(CQoremuDoc& doc, unsigned nId)
{
    CQoremuDoc* pDoc = &doc;
    // The document's command states: a disabled command does nothing.
    if (!CQoremuDoc::IsCommandEnabled(static_cast<int>(nId)))
        return [] {};
    switch (nId)
    {
    case 33937: // the selected text board in the 3-D text dialog; OK writes it back
        return [this, pDoc]
        {
            if (auto* pText = dynamic_cast<CGL3DText*>(pDoc->GetSelectedElement()))
            {
                CText3DDialog dialog(*pText, this);
                // Marked changed, as the other edits of an element mark it.
                if (dialog.exec() == QDialog::Accepted)
                {
                    dialog.ApplyTo(*pText);
                    pDoc->SetModifiedFlag(true);
                }
            }
        };
    case 32772:
        return [pDoc] { pDoc->OnSimulationStartStop(); };
    case 32875:
        return [pDoc] { pDoc->OnSimulationReset(); };
    case 33632:
        return [pDoc] { pDoc->OnRealTimeMode(); };
    case 33633:
        return [pDoc] { pDoc->OnFixedStepMode(); };
    case 32898:
        return [pDoc] { pDoc->OnToggleAnimation(); };
    case 32900:
        return [pDoc] { pDoc->OnToggleRedrawInterval(); };
    case 33699:
        return [pDoc] { pDoc->OnToggleOption(); };
    // The bar keeps its previous value when an entry is refused, so the document takes a
    // valid value or keeps the one it had.
    case 1071:
        return [pDoc] { pDoc->OnApplyStep(); };
    case 1072:
        return [pDoc] { pDoc->OnApplyEndTime(); };
    case 33663:
        return [pDoc] { pDoc->OnSetStartDate(); };
    case 33647:
        return [pDoc] { pDoc->OnReadSimulationDefinition(); };
    case 33841:
        return [pDoc] { pDoc->OnSaveInitializeFile(); };
    case 33302:
        return [pDoc] { pDoc->OnSaveElementProperties(); };
    case 2344:
        return [pDoc] { pDoc->OnExportThroughput(); };
    case 33827:
        return [pDoc] { pDoc->OnCheckModel(); };
    case 33804:
        return [pDoc] { pDoc->OnSaveDeviceParameters(); };
    case 33805:
        return [pDoc] { pDoc->OnLoadDeviceParameters(); };
    case 33637:
        return [pDoc] { pDoc->OnChangeMaxSubStep(); };
    case 33774: // light settings of the active view
        return [pDoc] { pDoc->OnLightSettings(); };
    case 33906: // the job managers' connections
        return [pDoc] { pDoc->OnJobManagerConnections(); };
    case 33077:
        return [pDoc] { pDoc->OnSetUnits(); };
    case 33293:
        return [pDoc] { pDoc->OnOptions(); };
    case 33594:
        return [pDoc] { pDoc->OnSetLocationEditFlag(1); };
    case 33595:
        return [pDoc] { pDoc->OnSetLocationEditFlag(0); };
    case 57643:
        return [pDoc] { pDoc->Undo(); };
    case 57644:
        return [pDoc] { pDoc->Redo(); };
    case 32777:
        return [pDoc] { pDoc->OnDelete(); };
    // A load or a child for the selected element.
    case 32782:
        return [pDoc] { pDoc->OnAddBox(); };
    case 32852:
        return [pDoc] { pDoc->OnAddPallet(); };
    case 33844:
        return [pDoc] { pDoc->OnAddSensor(); };
    case 33922:
        return [pDoc] { pDoc->OnAddStopper(); };
    case 32870:
        return [pDoc] { pDoc->OnGroup(); };
    case 32871:
        return [pDoc] { pDoc->OnUngroup(); };
    // The document takes these four and does nothing with them.
    case 2213:
    case 2214:
    case 2215:
    case 2216:
        return [] {};
    default:
        break;
    }
    if (IsSorterGeneratorCommand(nId))
        return [this, pDoc, nId] { RunSorterGeneratorCommand(*pDoc, nId, this); };
    if (CQoremuDoc::IsCreationCommand(nId))
        return [pDoc, nId] { pDoc->OnCreationCommand(nId); };
    // The context menus' dynamic ids: the state query answers for every id the document takes.
    if (pDoc->OnCmdMsg(nId, -1, nullptr, nullptr))
        return [pDoc, nId] { pDoc->OnCmdMsg(nId, 0, nullptr, nullptr); };
    return {};
}

CMainFrame::CommandHandler CMainFrame::FindFrameCommand(unsigned nId)
{
    switch (nId)
    {
    case 57665:
        return [this] { close(); };
    case 59392:
        return [this]
        {
            m_bShowToolBar1 = !m_pFloatingBar1->GetShownBar()->isVisible();
            m_pFloatingBar1->GetShownBar()->setVisible(m_bShowToolBar1);
        };
    case 59393:
        return [this]
        {
            m_bShowStatusBar = !statusBar()->isVisible();
            statusBar()->setVisible(m_bShowStatusBar);
        };
    case 32985:
        return [this]
        {
            m_bShowToolBar2 = !m_pFloatingBar2->GetShownBar()->isVisible();
            m_pFloatingBar2->GetShownBar()->setVisible(m_bShowToolBar2);
        };
    case 33942:
        return [this]
        {
            m_bShowViewPointBar = !m_pViewPointDock->isVisible();
            m_pViewPointDock->setVisible(m_bShowViewPointBar);
        };
    case 33283:
        return [this, nId]
        {
            if (QWidget* pBar = FindControlBar(nId))
                pBar->setVisible(!pBar->isVisible());
        };
    case 33269:
        return [this]
        {
            if (m_bFullScreen)
                LeaveFullScreen();
            else
                EnterFullScreen();
        };
    case ID_START_TCP_SERVER:
        // Greyed out while the server runs (a failed start too leaves it marked running, for the
        // stop command to close): sent all the same, a second start would drop the connected
        // peer and listen anew.
        return [this]
        {
            if (!m_pKlvServer->IsRunning())
                m_pKlvServer->Start(m_pKlvHost.get(), CKlvServerWnd::DEFAULT_PORT);
        };
    case ID_STOP_TCP_SERVER:
        return [this] { m_pKlvServer->Stop(); };
    case 33840:
        // The model's command; the menu without a model opens the same fixed address by the
        // desktop's URL handler (no command line is built).
        return [this]
        {
            if (CQoremuDoc* pDoc = GetActiveDocument())
                pDoc->OnOpenHomePage();
            else
                QDesktopServices::openUrl(QUrl(QString::fromLatin1(GetHomePageUrl())));
        };
    default:
        return {};
    }
}

SCommandState CMainFrame::GetCommandState(unsigned nId) const
{
    SCommandState state;
    state.m_bHandled = true;
    switch (nId)
    {
    case 57665:
    case 33840:
        return state;
    case 32985:
        state.m_nCheck = m_pFloatingBar2->GetShownBar()->isVisible();
        return state;
    case 33942:
        state.m_nCheck = m_pViewPointDock->isVisible();
        return state;
    case 33269:
        state.m_nCheck = m_bFullScreen;
        return state;
    case ID_START_TCP_SERVER:
        state.m_nCheck = m_pKlvServer->IsRunning() ? 1 : 0;
        state.m_bEnabled = !m_pKlvServer->IsRunning();
        return state;
    case ID_STOP_TCP_SERVER:
        state.m_bEnabled = m_pKlvServer->IsRunning();
        return state;
    case 59392:
    case 59393:
    case 33275:
    case 33283:
        // The bar's visibility; without such a bar the command is left to the next handler.
        if (const QWidget* pBar = FindControlBar(nId))
        {
            state.m_nCheck = pBar->isVisible();
            return state;
        }
        break;
    default:
        break;
    }
    if (CModelGLWidget* pView = GetActiveView())
    {
        if (nId == 57634 || nId == 57635 || nId == 57637)
        {
            state.m_bEnabled = CViewClipboardHelper().IsEnabled(nId);
            return state;
        }
        state = pView->GetView().GetCommandState(nId);
        if (state.m_bHandled)
            return state;
    }
    if (CQoremuDoc* pDoc = GetActiveDocument())
    {
        state = SCommandState();
        state.m_bHandled = true;
        // The context menus' dynamic ids answer their state themselves.
        if (bool bEnabled = false; pDoc->OnCmdMsg(nId, -1, &bEnabled, nullptr))
        {
            state.m_bEnabled = bEnabled;
            return state;
        }
        if (!CQoremuDoc::IsCommandEnabled(static_cast<int>(nId)))
        {
            state.m_bEnabled = false;
            return state;
        }
        switch (nId)
        {
        case 57643:
            state.m_bEnabled = pDoc->CanUndo();
            return state;
        case 57644:
            state.m_bEnabled = pDoc->CanRedo();
            return state;
        case 32772:
            state.m_nCheck = pDoc->IsRunning() ? 1 : 0;
            return state;
        case 33632:
            state.m_nCheck = pDoc->IsRealTimeMode();
            return state;
        case 33633:
            state.m_nCheck = pDoc->IsFixedStepMode();
            return state;
        case 32898:
            state.m_nCheck = pDoc->GetAnimation() != 0;
            return state;
        case 32900:
            state.m_nCheck = pDoc->GetRedrawIntervalSwitch() != 0;
            return state;
        case 33699:
            state.m_nCheck = pDoc->GetOptionFlag() != 0;
            return state;
        default:
            // Any other command the document takes is enabled; the handler is only looked for.
            if (const_cast<CMainFrame*>(this)->FindDocumentCommand(*pDoc, nId))
                return state;
            break;
        }
    }
    if (const CQoremuApp* pApp = GetQoremuApp())
        state = pApp->GetCommandState(nId);
    else
        state = SCommandState();
    // A command nobody handles is shown disabled.
    if (!state.m_bHandled)
        state.m_bEnabled = false;
    return state;
}

QWidget* CMainFrame::FindControlBar(unsigned nId) const
{
    // Both tool bars carry the id 59392: the first is found first. The layer bar (33275) and the
    // property bar (33283) are not built by this program.
    switch (nId)
    {
    case 59392:
        return m_pFloatingBar1->GetShownBar();
    case 59393:
        return statusBar();
    case 106:
        return m_pTimingDock;
    case 463:
        return m_pViewPointDock;
    default:
        return nullptr;
    }
}

void CMainFrame::UpdateLockPanes()
{
    const unsigned nLocks = ReadLockIndicators();
    for (std::size_t i = 0; i < m_apLockPanes.size(); ++i)
    {
        const QString strText = (nLocks & kLockPanes[i].m_nLock) != 0
                                    ? QString::fromLatin1(kLockPanes[i].m_pszText)
                                    : QString();
        if (m_apLockPanes[i]->text() != strText)
            m_apLockPanes[i]->setText(strText);
    }
}

void CMainFrame::UpdateCommandUI()
{
    UpdateLockPanes();
    for (const auto& [nId, pAction] : m_Actions)
    {
        const SCommandState state = GetCommandState(nId);
        if (pAction->isEnabled() != state.m_bEnabled)
            pAction->setEnabled(state.m_bEnabled);
        const bool bCheckable = state.m_nCheck != 0 || pAction->isCheckable();
        if (bCheckable)
        {
            pAction->setCheckable(true);
            if (pAction->isChecked() != (state.m_nCheck != 0))
                pAction->setChecked(state.m_nCheck != 0);
        }
    }
    if (QAction* pServer = FindAction(ID_START_TCP_SERVER))
    {
        const QString strText =
            QString::fromUtf8(m_pKlvServer->IsRunning() ? "通信中" : "セッション開始");
        if (pServer->text() != strText)
            pServer->setText(strText);
    }
    // The start and stop command takes its text from the active document: stop while it runs.
    const CQoremuDoc* pDoc = GetActiveDocument();
    std::string strStartStop = "开始";
    if (pDoc != nullptr)
    {
        bool bRunning = false;
        strStartStop = pDoc->OnSimulationStartStopUpdate(bRunning);
        QAction* pStartStop = FindAction(32772);
        const QString strText = QString::fromStdString(strStartStop);
        if (pStartStop != nullptr && !strText.isEmpty() && pStartStop->text() != strText)
            pStartStop->setText(strText);
    }
    // The timing bar's buttons follow the active document.
    for (int nId : {33663, 32875, 1072, 1071, 32772, 33632, 33633})
    {
        const SCommandState state = GetCommandState(nId);
        m_pTimingBar->SetButtonState(nId, state.m_bEnabled, state.m_nCheck,
                                     nId == 32772 ? strStartStop : std::string());
    }
    if (QWidget* pStep = m_pTimingBar->GetControl(1059))
    {
        const bool bFixed = pDoc != nullptr && pDoc->IsStepFieldEnabled();
        if (pStep->isEnabled() != bFixed)
            pStep->setEnabled(bFixed);
    }
}

// ---- Tick ----

void CMainFrame::StartTickTimer()
{
    m_pTickTimer->start(20);
}

void CMainFrame::OnTickMessage()
{
    if (m_bTickBusy)
        return; // dropped: the running tick re-arms the timer when it ends
    m_bTickBusy = true;
    ++m_nTicks;
    bool bFailed = false;
    std::string strError = "Unknown error";
    try
    {
        emit tickRunning();
        // Commands of the planning system run between two steps.
        m_pKlvServer->Poll();
        if (CQoremuApp* pApp = GetQoremuApp())
            pApp->OnTick();
        else
            StartTickTimer();
    }
    catch (const std::exception& e)
    {
        bFailed = true;
        strError = e.what();
    }
    catch (...)
    {
        bFailed = true;
    }
    if (bFailed)
    {
        // Re-armed once the box is closed: a tick that came while it was open would be dropped
        // as a nested one, and with it the only pending timer.
        ShowMessageBox(strError, MB_OK | MB_ICONERROR);
        StartTickTimer();
    }
    m_bTickBusy = false;
}

// Each frame keeps its own last texts, so a frame made later still writes its first ones.
void CMainFrame::SetClockText(const std::string& strText)
{
    if (strText == m_strClock)
        return;
    m_strClock = strText;
    m_pTimingBar->SetControlText(1064, strText);
}

void CMainFrame::SetSimTimeText(const std::string& strText)
{
    if (strText == m_strSimTime)
        return;
    m_strSimTime = strText;
    m_pTimingBar->SetControlText(1067, strText);
}

void CMainFrame::SetSimDateText(const std::string& strText)
{
    if (strText == m_strSimDate)
        return;
    m_strSimDate = strText;
    m_pTimingBar->SetControlText(1069, strText);
}

void CMainFrame::SetRunTimeText(const std::string& strText)
{
    if (strText == m_strRunTime)
        return;
    m_strRunTime = strText;
    m_pTimingBar->SetControlText(1068, strText);
}

// ---- Floor selector ----

void CMainFrame::FillFloorCombo(int nCount, int nCurrent)
{
    m_pFloorCombo->setEnabled(true);
    const QString strSuffix = QString::fromStdString(LoadResourceString(12324));
    for (int i = 0; i < nCount; ++i)
        m_pFloorCombo->insertItem(i, QString::number(i + 1) + strSuffix);
    m_pFloorCombo->setCurrentIndex(nCurrent);
}

void CMainFrame::ClearFloorCombo()
{
    m_pFloorCombo->clear();
    m_pFloorCombo->setEnabled(false);
}

void CMainFrame::SelectFloor(int nIndex)
{
    m_pFloorCombo->setCurrentIndex(nIndex);
}

void CMainFrame::OnFloorComboChange(int nIndex)
{
    CQoremuDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return;
    pDoc->SetModifiedFlag(true);
    pDoc->SetCurrentFloor(nIndex);
    pDoc->RedrawAllViews();
}

// ---- Full screen ----

void CMainFrame::EnterFullScreen()
{
    CChildFrame* pChild = GetActiveChild();
    if (m_bFullScreen || pChild == nullptr)
        return;
    m_bChildMaximized = pChild->isMaximized();
    m_bShowToolBar2 = m_pFloatingBar2->GetShownBar()->isVisible();
    m_bShowToolBar1 = m_pFloatingBar1->GetShownBar()->isVisible();
    m_bShowStatusBar = statusBar()->isVisible();
    m_bShowTimingBar = m_pTimingDock->isVisible();
    // Only its toggle shows or hides the viewpoint bar, so this is its toggle's state.
    m_bShowViewPointBar = m_pViewPointDock->isVisible();
    m_SavedGeometry = geometry();
    m_pFloatingBar2->GetShownBar()->hide();
    m_pFloatingBar1->GetShownBar()->hide();
    statusBar()->hide();
    m_pTimingDock->hide();
    m_pViewPointDock->hide();
    menuBar()->hide();
    pChild->showMaximized();
    showFullScreen();
    m_bFullScreen = true;
    qApp->installEventFilter(this);
}

void CMainFrame::LeaveFullScreen()
{
    if (!m_bFullScreen)
        return;
    m_pFloatingBar2->GetShownBar()->setVisible(m_bShowToolBar2);
    m_pFloatingBar1->GetShownBar()->setVisible(m_bShowToolBar1);
    statusBar()->setVisible(m_bShowStatusBar);
    m_pTimingDock->setVisible(m_bShowTimingBar);
    m_pViewPointDock->setVisible(m_bShowViewPointBar);
    menuBar()->show();
    showNormal();
    setGeometry(m_SavedGeometry);
    if (CChildFrame* pChild = GetActiveChild())
    {
        if (m_bChildMaximized)
            pChild->showMaximized();
        else
            pChild->showNormal();
    }
    m_bFullScreen = false;
    qApp->removeEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Looked at before the window it is for: the view still takes ESC for its own use (it
    // clears the selection), which a shortcut would have swallowed.
    // QEvent::KeyPress by its number: the X headers that share this unit take the name.
    if (m_bFullScreen && pEvent->type() == static_cast<QEvent::Type>(6) &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape)
    {
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        if (pWidget != nullptr && pWidget->window() == this)
            LeaveFullScreen();
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

CWorkerTimeChartWnd* CMainFrame::ShowWorkerTimeChart()
{
    if (m_pWorkerTimeChart == nullptr)
    {
        m_pWorkerTimeChart = new CWorkerTimeChartWnd(this);
        m_pWorkerTimeChart->setWindowFlags(Qt::Tool);
        m_pWorkerTimeChart->resize(640, 300);
    }
    m_pWorkerTimeChart->SetDocumentSource([this] { return GetActiveDocument(); });
    m_pWorkerTimeChart->show();
    m_pWorkerTimeChart->raise();
    return m_pWorkerTimeChart;
}

void CMainFrame::SyncProfileFile(bool bCreate)
{
    // No bar state is kept in the file: it is only opened, or made when asked, and closed. The
    // program itself sets no profile path, so this does nothing unless one was set.
    const std::string& strFile = GetProfileFileName();
    if (!strFile.empty())
        OpenProfileFile(strFile, bCreate);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // Each changed model is asked whether the program may close it (it never asks the user and
    // never saves, so a changed model does not hold the program open).
    if (CQoremuApp* pApp = GetQoremuApp())
        for (CQoremuDoc* pDoc : pApp->GetDocuments())
            if (pDoc != nullptr && pDoc->IsModified() && !pDoc->SaveModified())
            {
                pEvent->ignore();
                return;
            }
    SyncProfileFile(true);
    m_pTickTimer->stop();
    QMainWindow::closeEvent(pEvent);
}
