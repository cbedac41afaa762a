#pragma once

#include "elements/NameLabel.h"

#include <QTimer>
#include <QWidget>

#include <string>

// The name pop-up of a model view: a borderless child of the view's widget. It measures and
// paints its text in one font, so that the text always fits.
class CDeviceNameWnd : public QWidget, public CNameLabel
{
public:
    explicit CDeviceNameWnd(QWidget* pParent);

    bool Show(int x, int y, const std::string& strText) override;
    bool Hide() override;
    bool IsActive() const override { return m_bActive; }
    void SetDisplay(bool bStay, float fSeconds) override
    {
        m_bStay = bStay;
        m_fCloseDelay = fSeconds;
    }

    bool IsPending() const { return m_bPending; }
    bool IsShown() const { return m_bVisible; }
    void SetColorMode(int nMode) { m_nColorMode = nMode == 1 ? 1 : 0; }
    const QString& GetText() const { return m_strText; }

    static constexpr int kShowDelayMs = 1000;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void OnShowTimer();
    void Close();
    void RepaintParent();

    bool m_bActive = false;
    bool m_bPending = false;
    bool m_bVisible = false;
    int m_nColorMode = 0;
    float m_fCloseDelay = 5.0f; // s
    bool m_bStay = false;
    QString m_strText;
    QTimer m_ShowTimer, m_CloseTimer;
};
