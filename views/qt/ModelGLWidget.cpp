/*
 * Hosts a stereo view inside a Qt OpenGL widget and translates between the two. Qt's paint, mouse
 * and key events are turned into the view's pixels, flags and key codes and passed on, with
 * painting and input run through Guarded. In the other direction the view uses this widget as its
 * window, for the context, redraws, the title, full screen and dialogs. The view counts in device
 * pixels and Qt in logical ones, so points pass through ToViewPoint or ToWidgetPoint. The
 * placement methods at the end store and restore the surrounding MDI frame.
 */
#include "views/qt/ModelGLWidget.h"

#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "views/QoremuStereoView.h"
#include "views/qt/ConnectWizardDialog.h"
#include "views/qt/DeviceNameWnd.h"
#include "views/qt/ViewModelessDialog.h"
#include "views/qt/ViewPointTimeDialog.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace
{
// buttons() gives the state after the event, so a press includes its own button and a release no
// longer does.
unsigned MouseFlags(const QMouseEvent* pEvent)
{
    unsigned nFlags = 0;
    const Qt::MouseButtons buttons = pEvent->buttons();
    if (buttons & Qt::LeftButton)
        nFlags |= VIEW_LBUTTON;
    if (buttons & Qt::RightButton)
        nFlags |= VIEW_RBUTTON;
    if (buttons & Qt::MiddleButton)
        nFlags |= VIEW_MBUTTON;
    if (pEvent->modifiers() & Qt::ShiftModifier)
        nFlags |= VIEW_SHIFT;
    if (pEvent->modifiers() & Qt::ControlModifier)
        nFlags |= VIEW_CONTROL;
    return nFlags;
}

EViewKey ViewKey(int nKey, bool bKeypad)
{
    // Keypad digits map by offset, 5 to VIEW_KEY_PAD0 + 5, which needs the ten pad codes to be
    // consecutive. Digits of the main row fall through to VIEW_KEY_OTHER.
    if (bKeypad && nKey >= Qt::Key_0 && nKey <= Qt::Key_9)
        return static_cast<EViewKey>(VIEW_KEY_PAD0 + (nKey - Qt::Key_0));
    switch (nKey)
    {
    case Qt::Key_Up:
        return VIEW_KEY_UP;
    case Qt::Key_Down:
        return VIEW_KEY_DOWN;
    case Qt::Key_Left:
        return VIEW_KEY_LEFT;
    case Qt::Key_Right:
        return VIEW_KEY_RIGHT;
    case Qt::Key_Escape:
        return VIEW_KEY_ESCAPE;
    case Qt::Key_F2:
        return VIEW_KEY_F2;
    case Qt::Key_F3:
        return VIEW_KEY_F3;
    case Qt::Key_F4:
        return VIEW_KEY_F4;
    case Qt::Key_F5:
        return VIEW_KEY_F5;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VIEW_KEY_RETURN;
    case Qt::Key_Space:
        return VIEW_KEY_SPACE;
    case Qt::Key_Q:
        return VIEW_KEY_Q;
    case Qt::Key_Plus:
        return bKeypad ? VIEW_KEY_ADD : VIEW_KEY_OTHER; // the keypad's plus only
    case Qt::Key_Delete:
        return VIEW_KEY_DELETE;
    case Qt::Key_Period:
        return VIEW_KEY_DECIMAL;
    default:
        return VIEW_KEY_OTHER;
    }
}
// Runs an input handler of the view; what it throws is shown, never passed to the event loop.
template <class F> void Guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        ShowMessageBox(e.what(), MB_OK | MB_ICONERROR);
    }
    catch (...)
    {
        ShowMessageBox("Unknown error", MB_OK | MB_ICONERROR);
    }
}
} // namespace

CModelGLWidget::CModelGLWidget(CQoremuDoc* pDoc, QWidget* pParent)
    : QOpenGLWidget(pParent), m_pView(std::make_unique<CQoremuStereoView>(pDoc))
{
    // Must be set before the widget is first shown, since Qt creates the context with the format
    // found then.
    setFormat(DefaultFormat());
    setFocusPolicy(Qt::StrongFocus);
    // Moves with no button held reach the view too: the name label goes when the mouse leaves
    // the press point.
    setMouseTracking(true);
    // The view gets plain pointers to this widget and to the label; the destructor takes both
    // back.
    m_pView->SetWindow(this);
    m_pNameWnd = new CDeviceNameWnd(this);
    m_pView->SetNameLabel(m_pNameWnd);
    // Runs after the window and the label are set, so the view has both during its first update.
    m_pView->OnUpdate();
    // A top-level window of its own (no Qt parent): the view deletes it with itself.
    m_pModelessDialog = std::make_unique<CViewModelessDialog>(this);
}

bool CModelGLWidget::event(QEvent* pEvent)
{
    if (pEvent->type() != CViewModelessDialog::CNotice::Type())
        return QOpenGLWidget::event(pEvent);
    // OK and Cancel alike: the window closes, the dialog stays the view's.
    CViewModelessDialog::CloseForNotice(*m_pModelessDialog);
    // True marks the notice as handled, so it does not go on to the base class.
    return true;
}

CModelGLWidget::~CModelGLWidget()
{
    // This body runs before the members are destroyed and before Qt deletes the child widgets.
    // Clearing both pointers keeps the view, which goes next, from calling into a half-destroyed
    // widget.
    m_pView->SetWindow(nullptr);
    m_pView->SetNameLabel(nullptr);
}

std::unique_ptr<CNameLabel> CModelGLWidget::CreateNameLabel()
{
    // The caller owns the label although it is also a Qt child of this widget. Deleting it takes
    // it off the child list, so that must happen before the widget itself goes; otherwise both
    // would delete it.
    return std::make_unique<CDeviceNameWnd>(this);
}

bool CModelGLWidget::RunConnectWizard(CGLElement* pFirst, CGLElement* pSecond,
                                      SConnectChoice& choice)
{
    CConnectWizardDialog dialog(pFirst, pSecond, this);
    // Blocks until the wizard closes; on a cancel, choice is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.GetChoice();
    return true;
}

void CModelGLWidget::ShowViewPointEditor(CViewPointTimeEditor& editor)
{
    // The dialog is made on the first call and bound to that call's editor. Later calls only
    // refresh and raise it, so they are expected to bring the same editor.
    if (m_pTimeDialog == nullptr)
        m_pTimeDialog = new CViewPointTimeDialog(editor, this);
    m_pTimeDialog->ShowPage();
    m_pTimeDialog->show();
    m_pTimeDialog->raise();
}

QSurfaceFormat CModelGLWidget::DefaultFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    // The windowing layer picks the pixel format from this; it has no palette depth to warn
    // about and reports a context it cannot make itself.
    // Qt takes these sizes as minimums; 24 depth bits are more than the 16 the views need.
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8); // the stereo view marks the rows of one eye
    return format;
}

void CModelGLWidget::SetBackground(float fRed, float fGreen, float fBlue)
{
    m_pView->SetBackground(fRed, fGreen, fBlue);
    update();
}

// ---- CViewWindow ----

bool CModelGLWidget::MakeCurrent()
{
    // makeCurrent has no effect until Qt has created the context. The null test reports that case,
    // and after a false the caller must not issue GL calls.
    makeCurrent();
    return context() != nullptr;
}

void CModelGLWidget::ReleaseCurrent()
{
    doneCurrent();
}

void CModelGLWidget::RequestRedraw()
{
    // Queues a paint instead of drawing at once; several requests before the next paint merge into
    // one frame.
    update();
}

void CModelGLWidget::SetTitle(const std::string& strTitle)
{
    emit titleChanged(QString::fromStdString(strTitle));
}

void CModelGLWidget::EnterFullScreen()
{
    // The full-screen and navigation callbacks may be unset: entering then does nothing, and the
    // two queries below answer false.
    if (m_onEnterFullScreen)
        m_onEnterFullScreen();
}

bool CModelGLWidget::IsFullScreen() const
{
    return m_isFullScreen && m_isFullScreen();
}

bool CModelGLWidget::EditNavigation(SNavigationParameters& params, const std::string& strUnit)
{
    return m_onEditNavigation && m_onEditNavigation(params, strUnit);
}

// ---- Qt events ----

void CModelGLWidget::initializeGL()
{
    // Qt calls this with the context current, before the first resizeGL and paintGL, and again if
    // it has to make a new context, for example when the widget moves to another top-level window.
    m_pView->InitializeContext();
}

void CModelGLWidget::resizeGL(int nWidth, int nHeight)
{
    // Qt passes logical sizes. At a ratio of 1.5 a widget of 400 x 300 gives the view 600 x 450;
    // fractions are cut off.
    const qreal dRatio = devicePixelRatioF();
    m_pView->OnSize(static_cast<int>(nWidth * dRatio), static_cast<int>(nHeight * dRatio));
}

void CModelGLWidget::paintGL()
{
    Guarded(
        [&]
        {
            m_pView->PaintFrame();
            // A cross while a creation command waits for its click, the arrow otherwise.
            const CQoremuDoc* pDoc = GetDocument();
            // The cursor is checked only while painting, so a change of the placing state shows
            // with the next redraw.
            const Qt::CursorShape shape =
                pDoc != nullptr && pDoc->IsPlacing() ? Qt::CrossCursor : Qt::ArrowCursor;
            // Compared first so that the cursor is not set again on every frame.
            if (cursor().shape() != shape)
                setCursor(shape);
            if (m_pView->IsRubberBandShown())
            {
                // Drawn over the finished frame; a painter that cannot start skips the band this
                // time.
                QPainter painter(this);
                if (painter.isActive())
                {
                    int x1, y1, x2, y2;
                    // The band comes in view pixels while QPainter works in logical ones, so both
                    // corners are converted. normalized() handles a drag to the left or upwards,
                    // where the second corner lies before the first.
                    m_pView->GetRubberBand(x1, y1, x2, y2);
                    painter.setPen(QPen(QColor(255, 0, 0), 1));
                    painter.drawRect(
                        QRect(ToWidgetPoint(x1, y1), ToWidgetPoint(x2, y2)).normalized());
                }
            }
        });
}

QPoint CModelGLWidget::ToViewPoint(const QPointF& point) const
{
    // Rounds to the nearest pixel: at a ratio of 1.5 the point (100, 41) becomes (150, 62).
    return (point * devicePixelRatioF()).toPoint();
}

QPoint CModelGLWidget::ToWidgetPoint(int x, int y) const
{
    // The inverse up to rounding: (150, 62) at 1.5 goes back to (100, 41).
    return (QPointF(x, y) / devicePixelRatioF()).toPoint();
}

void CModelGLWidget::focusInEvent(QFocusEvent* pEvent)
{
    QOpenGLWidget::focusInEvent(pEvent);
    // Each view that gains the focus pushes its own document's timing to the bar; a view without a
    // document leaves the bar alone.
    if (CQoremuDoc* pDoc = GetDocument())
        pDoc->PushTimingToBar();
}

void CModelGLWidget::mousePressEvent(QMouseEvent* pEvent)
{
    Guarded(
        [&]
        {
            const QPoint pt = ToViewPoint(pEvent->position());
            // button() names the one button that caused the event, while the flags carry all that
            // are held, so a second button pressed during a drag reaches its own handler.
            switch (pEvent->button())
            {
            case Qt::LeftButton:
                m_pView->OnLButtonDown(pt.x(), pt.y(), MouseFlags(pEvent));
                break;
            case Qt::MiddleButton:
                m_pView->OnMButtonDown(pt.x(), pt.y(), MouseFlags(pEvent));
                break;
            case Qt::RightButton:
                m_pView->OnRButtonDown(pt.x(), pt.y(), MouseFlags(pEvent));
                break;
            default:
                break;
            }
        });
}

void CModelGLWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    Guarded(
        [&]
        {
            const QPoint pt = ToViewPoint(pEvent->position());
            switch (pEvent->button())
            {
            case Qt::LeftButton:
                m_pView->OnLButtonUp(pt.x(), pt.y(), MouseFlags(pEvent));
                break;
            case Qt::MiddleButton:
                m_pView->OnMButtonUp(pt.x(), pt.y(), MouseFlags(pEvent));
                break;
            case Qt::RightButton:
                m_pView->OnRButtonUp(pt.x(), pt.y(), MouseFlags(pEvent));
                break;
            default:
                break;
            }
        });
}

void CModelGLWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // Qt delivers press, release, double click, release, so the matching button-up handler still
    // runs after this one. The middle button's detour through mousePressEvent has its own guard
    // inside this one, which does no harm.
    Guarded(
        [&]
        {
            const QPoint pt = ToViewPoint(pEvent->position());
            // The second press of a left or right double click is the double click alone: as a
            // press it would first drop the selection the double click acts on. A middle double
            // click has no handler and presses again.
            if (pEvent->button() == Qt::RightButton)
                m_pView->OnRButtonDblClk(pt.x(), pt.y(), MouseFlags(pEvent));
            else if (pEvent->button() == Qt::LeftButton)
                m_pView->OnLButtonDblClk(pt.x(), pt.y(), MouseFlags(pEvent));
            else
                mousePressEvent(pEvent);
        });
}

void CModelGLWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    Guarded(
        [&]
        {
            const QPoint pt = ToViewPoint(pEvent->position());
            m_pView->OnMouseMove(pt.x(), pt.y(), MouseFlags(pEvent));
        });
}

void CModelGLWidget::wheelEvent(QWheelEvent* pEvent)
{
    Guarded(
        [&]
        {
            // angleDelta counts eighths of a degree, so a usual wheel notch arrives as 120 or
            // -120, and finer devices send smaller steps.
            m_pView->OnMouseWheel(pEvent->angleDelta().y(), 0);
            pEvent->accept();
        });
}

void CModelGLWidget::keyPressEvent(QKeyEvent* pEvent)
{
    Guarded(
        [&]
        {
            const EViewKey key =
                ViewKey(pEvent->key(), (pEvent->modifiers() & Qt::KeypadModifier) != 0);
            // Keys the view does not know go to the base class, which ignores them so that a
            // parent widget can handle them. A known key stops here, even if the view does nothing
            // with it.
            if (key == VIEW_KEY_OTHER)
            {
                QOpenGLWidget::keyPressEvent(pEvent);
                return;
            }
            // Only Shift is passed on with a key; Control is not, unlike with the mouse.
            unsigned nFlags = 0;
            if (pEvent->modifiers() & Qt::ShiftModifier)
                nFlags |= VIEW_SHIFT;
            m_pView->OnKeyDown(key, nFlags);
        });
}

namespace
{
// The show commands a placement stores.
enum : int
{
    // These numbers are written into stored placements, so changing them would change how existing
    // ones are read.
    SHOW_NORMAL = 1,
    SHOW_MINIMIZED = 2,
    SHOW_MAXIMIZED = 3,
};
constexpr std::int32_t kPlacementLength = 44; // the bytes of a stored placement

QMdiSubWindow* FrameOf(const QWidget* pWidget)
{
    // Starts at the parent and climbs, since other widgets may lie between the view and its frame.
    // Gives nullptr when the widget is not inside an MDI window.
    for (QWidget* p = pWidget->parentWidget(); p != nullptr; p = p->parentWidget())
        if (auto* pFrame = qobject_cast<QMdiSubWindow*>(p))
            return pFrame;
    return nullptr;
}
} // namespace

void CModelGLWidget::GetPlacement(std::int32_t anPlacement[10], int& nShow) const
{
    const QMdiSubWindow* pFrame = FrameOf(this);
    // Without a frame neither output is written, so the caller must set both beforehand.
    if (pFrame == nullptr)
        return;
    // The normal geometry is the one to return to from maximized or minimized, so a maximized
    // frame does not store its enlarged size.
    const QRect rect =
        pFrame->normalGeometry().isValid() ? pFrame->normalGeometry() : pFrame->geometry();
    // Entry 1 holds the length and entries 6 to 9 left, top, right and bottom. QRect's right() and
    // bottom() are the last pixel inside, hence the + 1: left 10 and width 300 give right() 309,
    // stored as 310, and SetPlacement gets 310 - 10 = 300 back.
    const std::int32_t an[10] = {0,
                                 kPlacementLength,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 rect.left(),
                                 rect.top(),
                                 rect.right() + 1,
                                 rect.bottom() + 1};
    std::copy(an, an + 10, anPlacement);
    nShow = pFrame->isMaximized()   ? SHOW_MAXIMIZED
            : pFrame->isMinimized() ? SHOW_MINIMIZED
                                    : SHOW_NORMAL;
}

void CModelGLWidget::SetPlacement(const std::int32_t anPlacement[10], int nShow)
{
    QMdiSubWindow* pFrame = FrameOf(this);
    const int nWidth = anPlacement[8] - anPlacement[6], nHeight = anPlacement[9] - anPlacement[7];
    // A length of 0 is treated as no placement, and an empty or reversed rectangle is refused too;
    // the frame then stays as it is.
    if (pFrame == nullptr || anPlacement[1] == 0 || nWidth <= 0 || nHeight <= 0)
        return;
    // The geometry is set before the show state, so a maximized or minimized frame has the stored
    // rectangle to return to. Any other show value counts as normal.
    pFrame->setGeometry(anPlacement[6], anPlacement[7], nWidth, nHeight);
    if (nShow == SHOW_MAXIMIZED)
        pFrame->showMaximized();
    else if (nShow == SHOW_MINIMIZED)
        pFrame->showMinimized();
    else
        pFrame->showNormal();
}
