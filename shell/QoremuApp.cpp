/*
 * Starts and ends the program, keeps the list of open documents and passes each document's view
 * requests on to its child windows. Every way of opening a model ends in AddDocument, which ties
 * the document to its hosts, lists it and makes its first window. The tick writes the timing bar
 * from the active document, steps all documents and refreshes the command states; a document
 * reaches its windows through its CDocumentViews. Documents hold plain pointers to hosts owned
 * beside them in the list, so those pointers are cleared before a document or the main frame goes.
 */
#include "shell/QoremuApp.h"

#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "shell/ColorScaleDialog.h"
#include "shell/DocumentShell.h"
#include "shell/EditableListCtrl.h"
#include "shell/MainFrame.h"
#include "shell/QtMessageHost.h"
#include "shell/SplashDialog.h"
#include "shell/TimingDialogBar.h"
#include "shell/ViewPointBar.h"
#include "views/qt/ModelGLWidget.h"
#include "views/qt/ParametersOfILMDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace
{
// Not owned. The constructor sets it, and the destructor clears it only while it still names the
// object being destroyed.
CQoremuApp* g_pApp = nullptr;
// Registered by address in InitInstance and withdrawn in ExitInstance, but only when the
// application installs its own message host.
CQtElementMenuHost g_MenuHost;
} // namespace

CQoremuApp* GetQoremuApp()
{
    return g_pApp;
}

// ---- Views of a document ----

std::vector<CChildFrame*> CDocumentViews::GetFrames() const
{
    // Built afresh from the main frame's children on every call, so no list has to be kept in step
    // as windows open and close. The order of the result is what gives the views their numbers.
    std::vector<CChildFrame*> frames;
    for (CChildFrame* pChild : m_pFrame->GetChildFrames())
        if (pChild->GetDocument() == m_pDoc)
            frames.push_back(pChild);
    return frames;
}

int CDocumentViews::GetViewCount() const
{
    return static_cast<int>(GetFrames().size());
}

void CDocumentViews::RenderAllViews()
{
    // A stopped document asks for a frame on every tick: then only a view with something new
    // to show draws one, so that an idle program does not redraw.
    const bool bIdleTick = m_pFrame->IsTickBusy() && !m_pDoc->IsRunning();
    for (CChildFrame* pChild : GetFrames())
    {
        CQoremuView& view = pChild->GetView()->GetView();
        // Outside a tick, or while the document runs, bIdleTick is false and the view draws
        // without being asked whether it needs to.
        if (!bIdleTick || view.NeedsFrame())
            view.RenderScene(1);
    }
}

void CDocumentViews::FocusActiveView()
{
    CChildFrame* pChild = m_pFrame->GetActiveChild();
    // The focus moves only when the active window shows this document, so a document in the
    // background cannot take it from another one.
    if (pChild != nullptr && pChild->GetDocument() == m_pDoc)
        pChild->GetView()->setFocus();
}

bool CDocumentViews::StartNamedConnection(const std::string& strName)
{
    CChildFrame* pChild = m_pFrame->GetActiveChild();
    // False covers three cases: no active window, an active window of another document, and a
    // refusal by the view itself. The order of the tests keeps the view from being asked in the
    // first two.
    return pChild != nullptr && pChild->GetDocument() == m_pDoc &&
           pChild->GetView()->GetView().StartNamedConnection(strName);
}

void CDocumentViews::OnRunStateChanged(bool bRunning)
{
    for (CChildFrame* pChild : GetFrames())
        pChild->GetView()->GetView().OnRunStateChanged(bRunning);
    // Comes after the loop, so the command states are taken when every view already knows the new
    // run state.
    m_pFrame->UpdateCommandUI();
}

void CDocumentViews::OnSimulationReset()
{
    for (CChildFrame* pChild : GetFrames())
        pChild->GetView()->GetView().OnSimulationReset();
}

void CDocumentViews::ForgetElement(CGLElement* pElement)
{
    for (CChildFrame* pChild : GetFrames())
        pChild->GetView()->GetView().ForgetElement(pElement);
}

namespace
{
// View numbers start at 1: with two frames, 1 gives frames[0], 2 gives frames[1], and 0 or 3 gives
// null. The pointer leads to the view inside the window, not into the vector, so callers may pass
// a temporary list and still use the result.
CQoremuView* NthView(const std::vector<CChildFrame*>& frames, int nView)
{
    if (nView < 1 || nView > static_cast<int>(frames.size()))
        return nullptr;
    return &frames[static_cast<std::size_t>(nView - 1)]->GetView()->GetView();
}
} // namespace

bool CDocumentViews::IsAutoViewPointControl(int nView)
{
    const CQoremuView* pView = NthView(GetFrames(), nView);
    // A number without a view counts as not automatic.
    return pView != nullptr && pView->IsAutoViewPoint();
}

void CDocumentViews::SwitchCameraView(int nView, CGLElement* pCamera, bool bCameraMode,
                                      int nPriority, double dSeconds)
{
    if (CQoremuView* pView = NthView(GetFrames(), nView))
        pView->SwitchCameraView(pCamera, bCameraMode, nPriority, dSeconds);
}

void CDocumentViews::SwitchToCamera(int nView, CGLElement* pCamera, int nPriority, double dSeconds)
{
    if (CQoremuView* pView = NthView(GetFrames(), nView))
        pView->SwitchToCamera(pCamera, nPriority, dSeconds);
}

bool CDocumentViews::MakeFirstViewCurrent()
{
    // Pairs with ReleaseFirstView. Each of the two looks up the first window for itself, so the
    // document's windows must keep their order between the calls for both to reach the same view.
    const std::vector<CChildFrame*> frames = GetFrames();
    return !frames.empty() && frames.front()->GetView()->MakeCurrent();
}

int CDocumentViews::GetActiveViewFloor() const
{
    CChildFrame* pChild = m_pFrame->GetActiveChild();
    // The answer is -1 also when a window is active but belongs to another document; its floor
    // says nothing about this one.
    if (pChild == nullptr || pChild->GetDocument() != m_pDoc)
        return -1;
    return pChild->GetView()->GetView().GetCurrentFloor();
}

bool CDocumentViews::GetMouseFloorPoint(double& x, double& y)
{
    // Cleared first, so the caller gets defined values even when the result is false.
    x = y = 0.0;
    CChildFrame* pChild = m_pFrame->GetActiveChild();
    return pChild != nullptr && pChild->GetDocument() == m_pDoc &&
           pChild->GetView()->GetView().GetMouseFloorPoint(x, y);
}

bool CDocumentViews::GetImportReference(double& x, double& z, double& y)
{
    x = z = y = 0.0;
    const std::vector<CChildFrame*> frames = GetFrames();
    if (frames.empty())
        return false;
    const CQoremuView& view = frames.front()->GetView()->GetView();
    // The axes change names here: the view's target Z goes out as y, and the floor height goes out
    // as z. A target X of 3, a floor height of 5 and a target Z of 7 give x = 3, z = 5, y = 7. The
    // first view is read, whether or not it is the active one.
    x = view.GetTargetX();
    z = view.GetFloorHeight();
    y = view.GetTargetZ();
    return true;
}

void CDocumentViews::ReleaseFirstView()
{
    const std::vector<CChildFrame*> frames = GetFrames();
    if (!frames.empty())
        frames.front()->GetView()->ReleaseCurrent();
}

void CDocumentViews::CloseView(int nView)
{
    const std::vector<CChildFrame*> frames = GetFrames();
    // Numbers outside the range are ignored. Once the window has left the frame's list, the views
    // behind it move up by one, so a number kept from before may name another view.
    if (nView >= 1 && nView <= static_cast<int>(frames.size()))
        frames[nView - 1]->close();
}

void CDocumentViews::OpenNewView()
{
    m_pFrame->CreateChildFrame(m_pDoc);
}

void CDocumentViews::ShowFloor(int nFloor)
{
    m_pFrame->SelectFloor(nFloor);
    if (CModelGLWidget* pView = m_pFrame->GetActiveView())
        pView->GetView().SetCurrentFloor(nFloor);
}

void CDocumentViews::FillFloorSelector(int nCount, int nFloor)
{
    // Emptied first, so the fill does not start from the entries of whichever document used the
    // selector before.
    m_pFrame->ClearFloorCombo();
    m_pFrame->FillFloorCombo(nCount, nFloor);
}

int CDocumentViews::GetActiveViewNumber() const
{
    const std::vector<CChildFrame*> frames = GetFrames();
    const auto it = std::find(frames.begin(), frames.end(), m_pFrame->GetActiveChild());
    // An active window at index 2 gives 3. When the active window belongs to another document, or
    // there is none, the answer falls back to 1, even if this document has no view at all; NthView
    // then gives null for it.
    return it != frames.end() ? static_cast<int>(it - frames.begin()) + 1 : 1;
}

void CDocumentViews::StoreViewState(int nView, CViewStateRecord& state)
{
    const std::vector<CChildFrame*> frames = GetFrames();
    // A non-null result proves that nView is in range, which the index into frames on the next
    // line relies on. The flag passed there tells whether this view is the active one.
    if (const CQoremuView* pView = NthView(frames, nView))
        pView->StoreViewState(state, frames[nView - 1] == m_pFrame->GetActiveChild());
}

void CDocumentViews::ApplyViewState(int nView, const CViewStateRecord& state)
{
    if (CQoremuView* pView = NthView(GetFrames(), nView))
        pView->ApplyViewState(state);
}

void CDocumentViews::AppendViewPointLists(int nView, const std::vector<CObject*>& points,
                                          const std::vector<CObject*>& track)
{
    if (CQoremuView* pView = NthView(GetFrames(), nView))
        pView->AppendViewPointLists(points, track);
}

void CDocumentViews::ApplyViewSetEntry(int nView, const CQoremuViewCatalogueValue& entry)
{
    if (CQoremuView* pView = NthView(GetFrames(), nView))
        pView->ApplyViewSetEntry(entry);
}

// ---- Application ----

CQoremuApp::CQoremuApp(EMissingModel missing) : m_missingModel(missing)
{
    // Set here rather than in InitInstance, so GetQoremuApp already answers while start-up builds
    // the frame and loads the model.
    g_pApp = this;
}

CQoremuApp::~CQoremuApp()
{
    // After an explicit ExitInstance this second run finds an empty document list and null
    // pointers, so nothing is closed twice.
    ExitInstance();
    if (g_pApp == this)
        g_pApp = nullptr;
}

std::string CQoremuApp::FormatCounterText(int nFrameTime, int nSubStepTime, int nSubSteps)
{
    // Times of 40 and 12 with 3 sub-steps give "40/12". With 1 sub-step, or with a frame time of
    // 10, the text is just "12".
    if (nSubSteps > 1 && nFrameTime > nSubStepTime)
        return std::to_string(nFrameTime) + "/" + std::to_string(nSubStepTime);
    return std::to_string(nSubStepTime);
}

std::string CQoremuApp::GetBuiltInPathName() const
{
    const QString strExe = QCoreApplication::applicationFilePath();
    // Only the last suffix is dropped: /opt/my.app.exe becomes /opt/my.app.emu. Without a known
    // program path the name "qoremu" is resolved against the current folder. The file itself need
    // not exist.
    const QFileInfo info(strExe.isEmpty() ? QString("qoremu") : strExe);
    return QDir(info.absolutePath()).filePath(info.completeBaseName()).toStdString() + ".emu";
}

bool CQoremuApp::InitInstance(bool bShowSplash)
{
    // No sockets, OLE or COM to start here: nothing of that can fail on this platform.
    qpath::SetLogFolderSettings({}); // mode 0: logs go to the program's log folder
    // These services are put in place before the main frame and the first document exist, so
    // whatever is created later finds them set.
    CQoremuView::InstallElementViewServices();
    CParametersOfILMDlg::Install();
    // Holding Ctrl while an element is created is read from the window system.
    SetCtrlKeyStateProvider(
        [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; });
    // The type-defaults profile path stays empty: this program reads and writes no profile file.

    m_pMainFrame = std::make_unique<CMainFrame>();
    // Real dialogs, unless whoever runs the application installed its own host (tests).
    if (&GetMessageHost() == &GetDefaultMessageRecorder())
    {
        // A non-null m_pMessageHost also records that the hosts are the application's own;
        // ExitInstance takes them back only in that case.
        m_pMessageHost = std::make_unique<CQtMessageHost>(m_pMainFrame.get());
        SetMessageHost(m_pMessageHost.get());
        SetElementMenuHost(&g_MenuHost);
        CLocationInputDialog::Install();
    }
    m_pIndicatorHost = std::make_unique<CQtRecipeIndicatorHost>(m_pMainFrame.get());
    SetRecipeIndicatorHost(m_pIndicatorHost.get());

    // Shown without waiting for it to close, so the model loads while the splash is up.
    if (bShowSplash)
        (new CSplashDialog(m_pMainFrame.get()))->show();

    // Help file beside the program.
    const QString strFolder = QCoreApplication::applicationDirPath();
    m_strHelpPath = QDir(strFolder).filePath("HELP/QOREMU_HELP.HLP").toStdString();

    m_pMainFrame->SyncProfileFile(false);
    m_pMainFrame->ShowFrame();

    // Fails only when the model is missing and missingModelEnds was chosen. A model that the
    // document refuses still counts as success, and the program then runs without a document,
    // which OnTick allows for.
    if (!LoadBuiltInModel())
        return false;
    // The menus and bars take the model's command states at once (there is no idle update).
    m_pMainFrame->UpdateCommandUI();
    // Started last, so the first tick finds the model loaded and the command states set.
    m_pMainFrame->StartTickTimer();
    return true;
}

int CQoremuApp::ExitInstance()
{
    for (SDocument& doc : m_Documents)
    {
        // The documents outlive the main frame below, and their hosts work through that frame.
        // Clearing the pointers first keeps a document from calling into a window that is already
        // gone.
        doc.m_pDoc->SetViewHost(nullptr);
        doc.m_pDoc->SetTimingBarHost(nullptr);
        doc.m_pDoc->SetShell(nullptr);
    }
    // Withdrawn before the object is destroyed, so no pointer to a dead host stays registered.
    SetRecipeIndicatorHost(nullptr);
    m_pIndicatorHost.reset();
    SetCtrlKeyStateProvider({});
    // The windows go before the documents, as when one document closes: a view reads its
    // document on its way out (the floor drawings the two share).
    m_pMainFrame.reset();
    m_Documents.clear();
    if (m_pMessageHost)
    {
        // Someone may have installed another host since start-up; that one stays in place.
        if (&GetMessageHost() == m_pMessageHost.get())
            SetMessageHost(nullptr);
        m_pMessageHost.reset();
        SetElementMenuHost(nullptr);
    }
    // The log folder the program made goes again, when nothing was written into it.
    if (const std::string strLog = qpath::GetMadeLogFolder(); !strLog.empty())
        QDir().rmdir(QString::fromStdString(strLog));
    return 0;
}

bool CQoremuApp::LoadBuiltInModel()
{
    const std::span<const std::uint8_t> bytes = FindResource(1000, "RCDATA");
    if (bytes.empty())
    {
        // An empty resource is treated like a missing one.
        if (m_missingModel == missingModelEnds)
        {
            ShowMessageBox(12322, MB_OK);
            return false;
        }
        OpenEmptyDocument(GetBuiltInPathName());
        return true;
    }
    // The document's open reads the held bytes whatever the path: no temporary file is made.
    const std::vector<unsigned char> aModel(bytes.begin(), bytes.end());
    // The document class is given the address of a local vector, so it has to be taken back before
    // this function returns.
    CQoremuDoc::SetBuiltInModelBytes(&aModel);
    OpenThroughDocument(GetBuiltInPathName(), GetBuiltInPathName());
    // Also lets later opens read the file at their path again instead of these bytes.
    CQoremuDoc::SetBuiltInModelBytes(nullptr);
    return true;
}

CQoremuDoc* CQoremuApp::AddDocument(std::unique_ptr<CQoremuDoc> pDoc,
                                    const std::string& strPathName)
{
    CQoremuDoc* pRaw = pDoc.get();
    pRaw->SetPathName(strPathName, false); // whatever file it came from: the program's name
    SDocument entry;
    entry.m_pDoc = std::move(pDoc);
    entry.m_pViews = std::make_unique<CDocumentViews>(pRaw, m_pMainFrame.get());
    entry.m_pShell = std::make_unique<CQtDocumentShell>(m_pMainFrame.get());
    // Moving the entry into the list, or moving entries when the list grows, moves only the owning
    // pointers. The document, views and shell stay where they are, so the addresses handed out
    // here remain valid.
    pRaw->SetViewHost(entry.m_pViews.get());
    pRaw->SetTimingBarHost(m_pMainFrame->GetTimingBar());
    pRaw->SetShell(entry.m_pShell.get());
    // Listed before its window is made, so FindViews, FindShell and GetDocuments already know the
    // document when the window's code runs.
    m_Documents.push_back(std::move(entry));
    m_pMainFrame->CreateChildFrame(pRaw);
    // Needs the host and the first window in place: ApplyViewState does nothing for a view number
    // that has no window.
    pRaw->RestoreStoredViews();
    pRaw->ClearSelection();
    pRaw->ClearOrderList();
    return pRaw;
}

CQoremuDoc* CQoremuApp::OpenEmptyDocument(const std::string& strPathName)
{
    return AddDocument(std::make_unique<CQoremuDoc>(), strPathName);
}

CQoremuDoc* CQoremuApp::OpenDocumentFromBytes(std::span<const std::uint8_t> bytes,
                                              const std::string& strPathName)
{
    // Copies the caller's bytes; the temporary vector then selects the overload that takes its
    // argument over.
    return OpenDocumentFromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                 strPathName);
}

// The archive takes the bytes over: a large model is held once while it is read.
CQoremuDoc* CQoremuApp::OpenDocumentFromBytes(std::vector<std::uint8_t>&& bytes,
                                              const std::string& strPathName)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    std::string strError;
    bool bRead = false;
    // A false result and a thrown exception lead to the same message below. In both cases the
    // half-read document is dropped with pDoc and never reaches the list.
    try
    {
        // The document's reader: a large stack for deep chains of linked elements, and a
        // refused file leaves nothing behind.
        CArchive ar(std::move(bytes));
        bRead = pDoc->ReadModel(ar, &strError);
    }
    catch (const std::exception& e)
    {
        strError = e.what();
    }
    if (!bRead)
    {
        ShowMessageBox(std::string("The model could not be read: ") + strError,
                       MB_OK | MB_ICONERROR);
        return nullptr;
    }
    return AddDocument(std::move(pDoc), strPathName);
}

CQoremuDoc* CQoremuApp::OpenDocumentFile(const std::string& strPath)
{
    return OpenThroughDocument(strPath, strPath);
}

// The document's own open reads the file and tells the user why one is refused.
CQoremuDoc* CQoremuApp::OpenThroughDocument(const std::string& strPath,
                                            const std::string& strPathName)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    // A refused document is destroyed here, before it has a host, a window or a place in the list.
    if (!pDoc->OnOpenDocument(strPath))
        return nullptr;
    return AddDocument(std::move(pDoc), strPathName);
}

void CQoremuApp::CloseDocument(CQoremuDoc* pDoc)
{
    auto it = std::find_if(m_Documents.begin(), m_Documents.end(),
                           [pDoc](const SDocument& d) { return d.m_pDoc.get() == pDoc; });
    // Does nothing while a window of the document is left, so only the call after its last window
    // has gone closes it. An unknown pointer is merely compared, not followed, so a repeated call
    // for a document already closed ends here too.
    if (it == m_Documents.end() || !it->m_pViews->GetFrames().empty())
        return;
    // The queued call starts again from the top: if the document has gone or gained a window by
    // then, it returns without closing anything.
    if (m_pMainFrame && m_pMainFrame->IsTickBusy())
    {
        // Never inside a tick: the tick walks the documents.
        QMetaObject::invokeMethod(
            this, [this, pDoc] { CloseDocument(pDoc); }, Qt::QueuedConnection);
        return;
    }
    // The bar refers to the document on its own account, apart from the hosts, so it must let go
    // before the document is destroyed.
    if (m_pMainFrame && m_pMainFrame->GetViewPointBar()->GetDocument() == pDoc)
        m_pMainFrame->GetViewPointBar()->SetDocument(nullptr);
    // Cleared before CloseDocument and the erase, so nothing the document does while closing
    // reaches views or a shell that go with the same entry.
    it->m_pDoc->SetViewHost(nullptr);
    it->m_pDoc->SetTimingBarHost(nullptr);
    it->m_pDoc->SetShell(nullptr);
    it->m_pDoc->CloseDocument();
    m_Documents.erase(it);
    // If another document is now active, the selector holds that one's floors and is left alone.
    if (m_pMainFrame && m_pMainFrame->GetActiveDocument() == nullptr)
        m_pMainFrame->ClearFloorCombo();
}

CQtDocumentShell* CQoremuApp::FindShell(const CQoremuDoc* pDoc) const
{
    for (const SDocument& d : m_Documents)
        if (d.m_pDoc.get() == pDoc)
            return d.m_pShell.get();
    return nullptr;
}

std::vector<CQoremuDoc*> CQoremuApp::GetDocuments() const
{
    // A copy of the pointers, so a caller's loop does not depend on the list staying unchanged.
    // The documents remain owned by the application.
    std::vector<CQoremuDoc*> docs;
    for (const SDocument& d : m_Documents)
        docs.push_back(d.m_pDoc.get());
    return docs;
}

CDocumentViews* CQoremuApp::FindViews(const CQoremuDoc* pDoc) const
{
    for (const SDocument& d : m_Documents)
        if (d.m_pDoc.get() == pDoc)
            return d.m_pViews.get();
    return nullptr;
}

void CQoremuApp::OnTick()
{
    CMainFrame* pFrame = m_pMainFrame.get();
    if (pFrame == nullptr)
        return;
    // Written before any early return, so the clock keeps going without a document.
    pFrame->SetClockText(CDateTime(GetClock().GetLocalTime()).Format("%H:%M:%S"));
    CChildFrame* pChild = pFrame->GetActiveChild();
    if (pChild == nullptr)
    {
        // Clears what the last active document left in the bar.
        pFrame->SetSimTimeText("");
        pFrame->SetRunTimeText("");
        pFrame->SetSimDateText("");
        pFrame->StartTickTimer();
        return;
    }
    CQoremuDoc* pDoc = pChild->GetDocument();
    if (pDoc == nullptr)
    {
        pFrame->StartTickTimer();
        return;
    }
    CTimingDialogBar* pBar = pFrame->GetTimingBar();
    // The counter and the texts below are read before the documents step, so they show the state
    // that the previous tick left.
    pBar->SetControlText(1053, FormatCounterText(pDoc->GetStepTimeMs(), pDoc->GetSubStepTimeMs(),
                                                 pDoc->GetLastSubStepCount()));
    pFrame->SetSimTimeText(pDoc->GetTimeText());
    pFrame->SetSimDateText(pDoc->GetDateText());
    pFrame->SetRunTimeText(pDoc->GetRunTimeText());
    // Every open document advances, not only the active one shown in the bar. Stepping over a
    // copied list means a document opened during a step does not disturb the loop, and
    // CloseDocument puts off closing while the tick is busy, so the pointers hold.
    for (CQoremuDoc* pEach : GetDocuments())
        pEach->SimulationStep(0.01);
    // The menus and bars follow the run as the framework's idle update would (there is none).
    pFrame->UpdateCommandUI();
    // Every path past the frame check ends by starting the timer again; a new early return has to
    // do the same.
    pFrame->StartTickTimer();
}

// ---- Commands ----

bool CQoremuApp::OnCommand(unsigned nId)
{
    // An empty function means the command is not the application's. A handler that does nothing
    // still counts as handled.
    const std::function<void()> run = FindCommand(nId);
    if (!run)
        return false;
    run();
    return true;
}

std::function<void()> CQoremuApp::FindCommand(unsigned nId) const
{
    // The handlers change the application; only the state query looks at them without running.
    auto* pThis = const_cast<CQoremuApp*>(this);
    switch (nId)
    {
    // The handler is deliberately not empty: returning {} as in the default case would report the
    // command as unhandled.
    case 57600:
        // The document refuses new documents: nothing is created.
        return [] {};
    case 57601:
        return [pThis]
        {
            const QString strPath =
                QFileDialog::getOpenFileName(pThis->m_pMainFrame.get(), QString(), QString(),
                                             "Qoremu model (*.emu);;All files (*)");
            // Cancelling the file dialog gives an empty path, and nothing is opened.
            if (!strPath.isEmpty())
                pThis->OpenDocumentFile(strPath.toStdString());
        };
    case 57664:
        return [pThis] { pThis->OnAbout(); };
    case 57670:
        return [pThis] { pThis->OpenHelpPath(pThis->m_strHelpPath); };
    case 33040:
        return [pThis]
        {
            // The manual is found from the help file's folder: /opt/HELP/QOREMU_HELP.HLP leads to
            // /opt/HELP/online-manual/vemto_manual_top.htm.
            pThis->OpenHelpPath(
                QDir(QFileInfo(QString::fromStdString(pThis->m_strHelpPath)).absolutePath())
                    .filePath("online-manual/vemto_manual_top.htm")
                    .toStdString());
        };
    default:
        return {};
    }
}

SCommandState CQoremuApp::GetCommandState(unsigned nId) const
{
    SCommandState state;
    // Tests only whether a handler exists, without running it; the other fields keep their
    // defaults.
    state.m_bHandled = static_cast<bool>(FindCommand(nId));
    return state;
}

void CQoremuApp::OpenHelpPath(const std::string& strPath)
{
    // A fixed path handed to the desktop's opener as a URL: no command line is built.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(strPath)));
}

void CQoremuApp::OnAbout()
{
    // Lives on the stack and is the parent of every widget below, so they are destroyed with it
    // when the function returns. The exec call at the end waits until the box is closed.
    QDialog dialog(m_pMainFrame.get());
    // The program carries no version resource: its own name and version stand in for the
    // product name and version read from it; the legal notice stays empty. It carries no icon
    // resource either, so the box shows none.
    const QString strProduct = "Qoremu";
    dialog.setWindowTitle("About " + strProduct);
    auto* pLayout = new QVBoxLayout(&dialog);
    pLayout->addWidget(new QLabel(strProduct, &dialog)); // 2405
    pLayout->addWidget(
        new QLabel("(Build " + QCoreApplication::applicationVersion() + ")", &dialog)); // 2404
    pLayout->addWidget(new QLabel("May  9 2005", &dialog));                             // 2406
    pLayout->addWidget(new QLabel(QString(), &dialog));                                 // 2407
    auto* pOk = new QPushButton("OK", &dialog);
    pOk->setDefault(true);
    QObject::connect(pOk, &QPushButton::clicked, &dialog, &QDialog::accept);
    pLayout->addWidget(pOk);
    dialog.exec();
}
