#include "views/qt/DeviceNameWnd.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace
{
// The pop-up stands off the requested point by half a cursor each way.
constexpr int kCursorSize = 32;

// A display time longer than a timer counts is held at the longest; one not above zero closes
// at once.
int CloseDelayMs(float fSeconds)
{
    const double dMs = static_cast<double>(fSeconds) * 1000.0;
    if (!(dMs > 0.0))
        return 0;
    return static_cast<int>(std::min(dMs, static_cast<double>(std::numeric_limits<int>::max())));
}
} // namespace

CDeviceNameWnd::CDeviceNameWnd(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    hide();
    QFont font;
    font.setFamilies({"SimSun", "Noto Sans CJK SC", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    // One font measures and paints: a text measured in another face might not fit its box.
    setFont(font);
    m_ShowTimer.setSingleShot(true);
    m_CloseTimer.setSingleShot(true);
    connect(&m_ShowTimer, &QTimer::timeout, this, [this] { OnShowTimer(); });
    connect(&m_CloseTimer, &QTimer::timeout, this, [this] { Close(); });
}

bool CDeviceNameWnd::Show(int x, int y, const std::string& strText)
{
    if (strText.empty())
        return false;
    Hide(); // a new request replaces the one under way: one pop-up per view
    m_strText = QString::fromStdString(strText);
    const QFontMetrics metrics = fontMetrics();
    const int nWidth = metrics.horizontalAdvance(m_strText) + metrics.averageCharWidth();
    const int nHeight = metrics.height() + metrics.height() / 4;
    // The point is in the view's pixels, which a scaled screen makes smaller than the widget's.
    const qreal dRatio = parentWidget() != nullptr ? parentWidget()->devicePixelRatioF() : 1.0;
    const QPoint at = (QPointF(x, y) / dRatio).toPoint();
    setGeometry(at.x() + kCursorSize / 2, at.y() + kCursorSize / 2, nWidth, nHeight);
    m_ShowTimer.start(kShowDelayMs);
    m_bPending = true;
    m_bActive = true;
    return true;
}

void CDeviceNameWnd::OnShowTimer()
{
    if (!m_bPending)
        return;
    m_bPending = false;
    if (!m_bStay)
        m_CloseTimer.start(CloseDelayMs(m_fCloseDelay));
    m_bVisible = true;
    raise();
    show();
    update();
}

void CDeviceNameWnd::Close()
{
    if (!m_bVisible)
        return;
    m_bVisible = false;
    m_bActive = false;
    hide();
    RepaintParent();
}

bool CDeviceNameWnd::Hide()
{
    if (!m_bActive)
        return true;
    m_bActive = false;
    m_ShowTimer.stop();
    m_CloseTimer.stop();
    m_bPending = false;
    m_bVisible = false;
    hide();
    RepaintParent();
    return true;
}

void CDeviceNameWnd::RepaintParent()
{
    // At once, not queued: the view is drawn again without the pop-up before the caller goes on.
    if (parentWidget() != nullptr)
        parentWidget()->repaint();
}

void CDeviceNameWnd::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    const QColor background = m_nColorMode == 1 ? QColor(225, 225, 238) : QColor(238, 205, 119);
    painter.fillRect(rect(), background);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The text stands in the area inside the border.
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignHCenter | Qt::AlignTop, m_strText);
}
