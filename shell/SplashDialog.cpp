/*
 * Provides three start-up and run-time windows: a splash picture, a progress window and a dialog
 * for the simulated start time. The splash runs itself: showing it places it and starts a timer,
 * and the timer, a key or a left click all end in Finish, which closes and thereby deletes it. The
 * progress window is built first and appears only when Create is called, after which its owner
 * feeds it text and progress. The start time dialog is filled by SetInitial, and its result is
 * fixed when OK is pressed.
 */
#include "shell/SplashDialog.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace
{
// The splash picture (bitmap 185): painted here, the program carries no bitmap for it.
QPixmap SplashPicture()
{
    QPixmap pixmap(414, 341);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, pixmap.height());
    gradient.setColorAt(0.0, QColor(20, 40, 110));
    gradient.setColorAt(1.0, QColor(10, 15, 40));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QColor(230, 230, 230));
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "Qoremu");
    return pixmap;
}
} // namespace

// ---- Splash ----

CSplashDialog::CSplashDialog(QWidget* pMainWindow)
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_pMainWindow(pMainWindow)
{
    // Closing deletes the object, so a splash must be created with new and its pointer not used
    // after it closes. The main window is only a reference for placement, not the Qt parent.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pPicture = new QLabel(this);
    m_pPicture->setPixmap(SplashPicture());
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pPicture);
}

// Works in whole pixels, dropping any half. A 414 x 341 picture in a 1000 x 700 rectangle at (100,
// 50) gets x = 100 + 586 / 2 = 393 and y = 50 + 359 / 2 = 229.
QPoint CSplashDialog::CenteredOrigin(const QRect& reference, const QSize& picture)
{
    return QPoint(reference.left() + (reference.width() - picture.width()) / 2,
                  reference.top() + (reference.height() - picture.height()) / 2);
}

void CSplashDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    const QSize picture = m_pPicture->pixmap().size();
    // Without a main window the rectangle is empty, hence smaller than the picture, and the screen
    // takes over. With no screen either, the reference equals the picture and the origin becomes
    // (0, 0).
    QRect reference = m_pMainWindow ? m_pMainWindow->frameGeometry() : QRect();
    if (reference.height() < picture.height() || reference.width() < picture.width())
    {
        QScreen* pScreen = QGuiApplication::primaryScreen();
        reference = pScreen ? pScreen->geometry() : QRect(QPoint(0, 0), picture);
    }
    move(CenteredOrigin(reference, picture));
    // A show event can come more than once; the test keeps a second one from starting another
    // timer whose id would replace the first.
    if (m_nTimer == 0)
        m_nTimer = startTimer(3000);
}

void CSplashDialog::Finish()
{
    if (m_nTimer != 0)
        killTimer(m_nTimer);
    // Zero means no timer is running, so a second call before the deletion takes effect does not
    // kill the timer again.
    m_nTimer = 0;
    close();
}

void CSplashDialog::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_nTimer)
        Finish();
    else
        QDialog::timerEvent(pEvent);
}

// The base handler is not called, so Escape and Enter close the splash by the same path as any
// other key.
void CSplashDialog::keyPressEvent(QKeyEvent* /*pEvent*/)
{
    Finish();
}

void CSplashDialog::mousePressEvent(QMouseEvent* pEvent)
{
    // A left click closes the splash; the other buttons leave it to its timer.
    if (pEvent->button() == Qt::LeftButton)
        Finish();
    else
        QDialog::mousePressEvent(pEvent);
}

// ---- Progress ----

CProgressDialog::CProgressDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("对话框"));
    auto* pLayout = new QVBoxLayout(this);
    m_pText = new QLabel(QString::fromUtf8("未定义"), this);
    m_pText->setAlignment(Qt::AlignCenter);
    m_pProgress = new QProgressBar(this);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pProgress);
    setModal(false);
}

bool CProgressDialog::Create(QWidget* /*pParent*/)
{
    // Changing window flags hides a window that is already visible, so this has to come before
    // show().
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The size must be settled before the move, because rect().center() is half of it and is
    // subtracted from the screen's centre.
    adjustSize();
    if (QScreen* pScreen = QGuiApplication::primaryScreen())
        move(pScreen->geometry().center() - rect().center());
    show();
    return true;
}

void CProgressDialog::SetText(const QString& strText)
{
    // This only schedules a repaint; the new text appears once events are processed, which matters
    // to a caller busy in a long loop.
    m_pText->setText(strText);
}

// ---- Start date ----

CStartTimeDialog::CStartTimeDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("设定初始时间"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pDateGroup = new QGroupBox(QString::fromUtf8("模拟开始预定日期"), this);
    auto* pDateLayout = new QVBoxLayout(pDateGroup);
    m_pCalendar = new QCalendarWidget(pDateGroup);
    pDateLayout->addWidget(m_pCalendar);
    auto* pTimeGroup = new QGroupBox(QString::fromUtf8("模拟开始预定时间"), this);
    auto* pTimeLayout = new QVBoxLayout(pTimeGroup);
    m_pTime = new QTimeEdit(pTimeGroup);
    m_pTime->setDisplayFormat("HH:mm:ss");
    pTimeLayout->addWidget(m_pTime);
    auto* pButtons = new QDialogButtonBox(this);
    pButtons->addButton(QDialogButtonBox::Ok);
    // The reject role is what makes this custom button raise rejected(), as a standard Cancel
    // button would.
    pButtons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CStartTimeDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CStartTimeDialog::reject);
    pLayout->addWidget(pDateGroup);
    pLayout->addWidget(pTimeGroup);
    pLayout->addWidget(pButtons);
}

void CStartTimeDialog::SetInitial(const CDateTime& initial)
{
    m_Initial = initial;
    // For an invalid date-time the controls keep Qt's own defaults, today's date and midnight.
    if (initial.GetStatus() == CDateTime::valid)
    {
        m_pCalendar->setSelectedDate(
            QDate(initial.GetYear(), initial.GetMonth(), initial.GetDay()));
        m_pTime->setTime(QTime(initial.GetHour(), initial.GetMinute(), initial.GetSecond()));
    }
}

void CStartTimeDialog::accept()
{
    const QDate date = m_pCalendar->selectedDate();
    const QTime time = m_pTime->time();
    CDateTime result;
    // SetDateTime reports success as 0. The validity tests run first, so it is not given parts of
    // an invalid date or time.
    if (!date.isValid() || !time.isValid() ||
        result.SetDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                           time.second()) != 0)
    {
        // Not a valid date-time: the current date and time stand in, read from the clock the
        // timing bar shows, to the whole second.
        const CDateTime now = CDateTime::GetCurrentTime();
        result.SetDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                           now.GetMinute(), now.GetSecond());
    }
    // Stored before the base call, so the result is ready when the dialog reports acceptance.
    // Cancel never comes here and leaves m_Result as it was.
    m_Result = result;
    QDialog::accept();
}
