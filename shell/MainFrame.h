#pragma once

#include "views/QoremuView.h"

#include <QMainWindow>
#include <QMdiSubWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFloatingToolBar;
class CKlvServerHost;
class CKlvServerWnd;
class CModelGLWidget;
class CQoremuDoc;
class CTimingDialogBar;
class CViewPointBar;
class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QTimer;
class QToolBar;

// A document window of the multiple-document area: hosts one model view.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    CChildFrame(CQoremuDoc* pDoc, QWidget* pParent = nullptr);
    CModelGLWidget* GetView() const { return m_pView; }
    CQoremuDoc* GetDocument() const;

private:
    CModelGLWidget* m_pView = nullptr;
};

// The program's main window: the document area, menus 128 (no document) and 129 (documents),
// the two tool bars with the floor selector, the status bar, the timing bar and the tick.
// Commands go to the frame, then the active view, its document and the application.
class CWorkerTimeChartWnd;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    bool OnCreate(); // builds the bars; false when one cannot be built
    void ShowFrame();
    CTimingDialogBar* GetTimingBar() const { return m_pTimingBar; }
    CViewPointBar* GetViewPointBar() const { return m_pViewPointBar; }
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    QComboBox* GetFloorCombo() const { return m_pFloorCombo; }
    QToolBar* GetToolBar(int nId) const { return nId == 128 ? m_pToolBar1 : m_pToolBar2; }
    CFloatingToolBar* GetFloatingBar(int nId) const
    {
        return nId == 128 ? m_pFloatingBar1 : m_pFloatingBar2;
    }

    // Documents and views
    CChildFrame* CreateChildFrame(CQoremuDoc* pDoc);
    CChildFrame* GetActiveChild() const;
    CModelGLWidget* GetActiveView() const;
    CQoremuDoc* GetActiveDocument() const;
    std::vector<CChildFrame*> GetChildFrames() const;
    // The model view of the frame's only or active child (null without documents).
    CModelGLWidget* GetModelWidget() const { return GetActiveView(); }

    // Commands: routed to the frame, the active view, its document, then the application.
    bool OnCommand(unsigned nId);
    // Whether a command reaches a handler of the frame, the active view, its document or the
    // application, answered without running it.
    bool IsCommandRouted(unsigned nId) const;
    SCommandState GetCommandState(unsigned nId) const;
    QAction* FindAction(unsigned nId) const;
    // A bar of the frame by its control-bar id; null when the frame has none of that id.
    QWidget* FindControlBar(unsigned nId) const;
    void UpdateCommandUI(); // menus, tool bars, timing-bar controls, lock panes

    // Tick
    void StartTickTimer();
    void OnTickMessage();
    bool IsTickBusy() const { return m_bTickBusy; }
    int GetTickCount() const { return m_nTicks; }

    // Timing-bar texts: written only when they differ from the last text each one wrote.
    void SetClockText(const std::string& strText);
    void SetSimTimeText(const std::string& strText);
    void SetSimDateText(const std::string& strText);
    void SetRunTimeText(const std::string& strText);

    // Floor selector
    void FillFloorCombo(int nCount, int nCurrent);
    void ClearFloorCombo();
    void SelectFloor(int nIndex);

    // Full screen
    void EnterFullScreen();
    void LeaveFullScreen();
    bool IsFullScreen() const { return m_bFullScreen; }

    void SyncProfileFile(bool bCreate);

    // The worker time chart of the active model, a tool window of the frame (made once). No menu
    // or toolbar command names the chart, so nothing in the frame's routing opens it yet.
    CWorkerTimeChartWnd* ShowWorkerTimeChart();

    // The TCP command server, started by 41047 and stopped by 41048; polled every tick.
    CKlvServerWnd& GetKlvServer() const { return *m_pKlvServer; }

signals:
    void tickRunning(); // inside every tick, before the documents step

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    // While full screen is on: ESC leaves it, and the key still goes on to its window.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateActions();
    void BuildMenus();
    void CreateToolBars();
    void CreateFloorCombo();
    // The bar in a dock without a title on the right, movable to the left.
    QDockWidget* DockBar(QWidget* pBar, const char* pszName);
    void OnFloorComboChange(int nIndex);
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    // A command's handler at one stage of the routing, empty when that stage has none: the
    // routing runs it, IsCommandRouted only asks for it.
    using CommandHandler = std::function<void()>;
    CommandHandler FindFrameCommand(unsigned nId);
    CommandHandler FindDocumentCommand(CQoremuDoc& doc, unsigned nId);
    bool RouteCommand(unsigned nId);
    void UpdateLockPanes();

    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_pToolBar1 = nullptr;             // resource 128
    QToolBar* m_pToolBar2 = nullptr;             // resource 167
    CFloatingToolBar* m_pFloatingBar1 = nullptr; // each bar's window while it floats
    CFloatingToolBar* m_pFloatingBar2 = nullptr;
    QComboBox* m_pFloorCombo = nullptr; // control 2431
    QDockWidget* m_pTimingDock = nullptr;
    CTimingDialogBar* m_pTimingBar = nullptr;
    QDockWidget* m_pViewPointDock = nullptr; // control bar 463
    CViewPointBar* m_pViewPointBar = nullptr;
    QTimer* m_pTickTimer = nullptr;
    std::vector<QLabel*> m_apLockPanes; // caps, num and scroll lock
    std::map<unsigned, QAction*> m_Actions;
    int m_nMenuSet = 0; // 128 or 129, the menu shown

    bool m_bTickBusy = false;
    int m_nTicks = 0;
    std::string m_strClock, m_strSimTime, m_strSimDate, m_strRunTime;

    // Visibility flags of the bars, restored when the frame is shown and after full screen
    bool m_bShowToolBar2 = true, m_bShowToolBar1 = true, m_bShowStatusBar = true;
    bool m_bShowTimingBar = true;
    bool m_bShowViewPointBar = false;
    CWorkerTimeChartWnd* m_pWorkerTimeChart = nullptr; // a child of the frame
    bool m_bFullScreen = false;
    bool m_bChildMaximized = false;
    QRect m_SavedGeometry;
    std::unique_ptr<CKlvServerHost> m_pKlvHost;
    std::unique_ptr<CKlvServerWnd> m_pKlvServer;
};
