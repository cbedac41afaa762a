#pragma once

#include "views/QoremuView.h"

#include <QOpenGLWidget>

#include <functional>
#include <memory>

class CDeviceNameWnd;
class CQoremuDoc;
class CViewModelessDialog;

// Hosts a model view in a compatibility-profile OpenGL widget: forwards size, paint, mouse,
// wheel and keys to the view and gives the view its window services.
class CViewPointTimeDialog;

class CModelGLWidget : public QOpenGLWidget, public CViewWindow
{
    Q_OBJECT
public:
    explicit CModelGLWidget(CQoremuDoc* pDoc = nullptr, QWidget* pParent = nullptr);
    ~CModelGLWidget() override;

    CQoremuView& GetView() { return *m_pView; }
    CQoremuDoc* GetDocument() const { return m_pView->GetDocument(); }
    CDeviceNameWnd* GetNameWindow() const { return m_pNameWnd; }
    // The view counts in the pixels of its picture, the window system in device-independent
    // ones, and on a scaled screen one of those covers several of the picture's: a point of the
    // widget in the view's pixels, and one of the view's in the widget's.
    QPoint ToViewPoint(const QPointF& point) const;
    QPoint ToWidgetPoint(int x, int y) const;

    // The colour the view clears to, components 0..1.
    void SetBackground(float fRed, float fGreen, float fBlue);

    // The compatibility-profile format every model view asks for.
    static QSurfaceFormat DefaultFormat();

    // Hooks of the frame window (full screen, navigation dialog); unset hooks do nothing.
    std::function<void()> m_onEnterFullScreen;
    std::function<bool()> m_isFullScreen;
    std::function<int()> m_viewNumber; // the place among the document's windows, from 1
    std::function<bool(SNavigationParameters&, const std::string&)> m_onEditNavigation;

    // CViewWindow
    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    void RequestRedraw() override;
    void SetTitle(const std::string& strTitle) override;
    int GetViewNumber() const override { return m_viewNumber ? m_viewNumber() : 0; }
    void EnterFullScreen() override;
    bool IsFullScreen() const override;
    bool EditNavigation(SNavigationParameters& params, const std::string& strUnit) override;
    std::unique_ptr<CNameLabel> CreateNameLabel() override;
    // The placement of the sub-window that frames the view (none: nothing is read or set).
    void GetPlacement(std::int32_t anPlacement[10], int& nShow) const override;
    void SetPlacement(const std::int32_t anPlacement[10], int nShow) override;
    bool RunConnectWizard(CGLElement* pFirst, CGLElement* pSecond, SConnectChoice& choice) override;
    void ShowViewPointEditor(CViewPointTimeEditor& editor) override;
    CViewPointTimeDialog* GetViewPointDialog() const { return m_pTimeDialog; }
    // The view's one modeless dialog, made with the view and owned by it. It tells the view of
    // OK and Cancel by a posted notice; the view then closes its window (for either code) and
    // keeps the dialog. Nothing opens it yet.
    CViewModelessDialog& GetModelessDialog() const { return *m_pModelessDialog; }

signals:
    void titleChanged(const QString& strTitle);

protected:
    bool event(QEvent* pEvent) override;
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    // A view that gets the keyboard focus shows its document's step and end time in the bar.
    void focusInEvent(QFocusEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    std::unique_ptr<CQoremuView> m_pView;
    CDeviceNameWnd* m_pNameWnd = nullptr;          // a child, owned by Qt
    CViewPointTimeDialog* m_pTimeDialog = nullptr; // a child, owned by Qt
    std::unique_ptr<CViewModelessDialog> m_pModelessDialog;
};
