#pragma once

#include "platform/DateTime.h"

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QProgressBar;
class QTimeEdit;

// The start-up picture: centred on the main window (on the screen when the window is smaller
// than the picture), closed after three seconds, by a key or by a click; deletes itself.
class CSplashDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CSplashDialog(QWidget* pMainWindow = nullptr);
    // The top-left corner that centres a picture of the given size in the reference rectangle.
    static QPoint CenteredOrigin(const QRect& reference, const QSize& picture);

protected:
    void showEvent(QShowEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void Finish();

    QWidget* m_pMainWindow = nullptr;
    QLabel* m_pPicture = nullptr; // control 1221
    int m_nTimer = 0;
};

// The modeless progress window that long operations open and feed.
class CProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CProgressDialog(QWidget* pParent = nullptr);
    bool Create(QWidget* pParent);
    QProgressBar* GetProgress() const { return m_pProgress; } // control 1902
    void SetText(const QString& strText);                     // control 1839

private:
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pText = nullptr;
};

// The simulated start date and time.
class CStartTimeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CStartTimeDialog(QWidget* pParent = nullptr);

    void SetInitial(const CDateTime& initial);
    CDateTime GetResult() const { return m_Result; }
    void accept() override;

    QCalendarWidget* GetCalendar() const { return m_pCalendar; } // control 1904
    QTimeEdit* GetTimePicker() const { return m_pTime; }         // control 1906

private:
    QCalendarWidget* m_pCalendar = nullptr;
    QTimeEdit* m_pTime = nullptr;
    CDateTime m_Result;
    CDateTime m_Initial;
};
