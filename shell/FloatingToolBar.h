#pragma once

#include "shell/ToolBarLayout.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class QWidgetAction;

// A tool bar of the main frame while it floats. Qt's own floating bar keeps one line and
// cannot be resized, so once the user drags the bar off its dock and lets go, this tool window
// takes its place: it shows the bar's actions wrapped into rows at the width the user drags it
// to, remembers that width for the next time, and carries a control that stands in the bar (the
// floor combo) along with its place. A double-click on its frame or its free room docks the bar
// back where it was.
class CFloatingToolBar : public QWidget
{
    Q_OBJECT
public:
    // nControlId is the command id under which the bar's control (if any) is laid out.
    CFloatingToolBar(QMainWindow* pFrame, QToolBar* pBar, unsigned nControlId = 0);

    void Float(const QPoint& pos); // takes the docked bar's place at pos (screen)
    void Dock();                   // puts the bar back on the dock it came from
    bool IsFloating() const { return m_bFloating; }
    // The bar's window while shown: this one while floating, else the docked bar.
    QWidget* GetShownBar() const;

    const CToolBarLayout& GetLayout() const { return m_Layout; }
    int GetBarWidth() const { return m_nBarWidth; }
    QAction* GetAction(int nIndex) const { return m_Actions[nIndex]; }

    enum : int
    {
        MARGIN = 2, // the inside margin around the rows, pixels
    };

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void OnTopLevelChanged(bool bFloating);
    void Build();
    void Lay(int nLength, bool bVertical);
    void Apply(bool bRepaint);

    QMainWindow* m_pFrame;
    QToolBar* m_pBar;
    unsigned m_nControlId;
    Qt::ToolBarArea m_eArea = Qt::TopToolBarArea;
    bool m_bFloating = false;
    bool m_bAwaitRelease = false;
    int m_nBarWidth = 32767; // the width last laid out while floating
    CToolBarLayout m_Layout{{}};
    std::vector<QAction*> m_Actions;          // the bar's actions, item by item
    std::vector<QPointer<QWidget>> m_Widgets; // each item's button or control, null for a separator
    QWidgetAction* m_pControlAction = nullptr;
    int m_nControlIndex = -1;
};
