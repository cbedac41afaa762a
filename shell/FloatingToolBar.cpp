/*
 * Swaps a floating QToolBar for a resizable tool window and back again. The bar's topLevelChanged
 * signal, or the mouse release that ends a drag, leads to Float, which builds buttons from the
 * bar's actions, borrows its control and hides the bar. From then on m_Layout decides the places:
 * Lay asks it for rows, Apply moves the widgets and sizes the window, and resizeEvent calls Lay
 * again when an edge is dragged. Dock undoes the swap. The layout's items, m_Actions and m_Widgets
 * run in parallel, so one index serves them all.
 */
#include "shell/FloatingToolBar.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

CFloatingToolBar::CFloatingToolBar(QMainWindow* pFrame, QToolBar* pBar, unsigned nControlId)
    : QWidget(pFrame, Qt::Tool), m_pFrame(pFrame), m_pBar(pBar), m_nControlId(nControlId)
{
    setObjectName(pBar->objectName() + "Floating");
    setWindowTitle(pBar->windowTitle());
    setFont(pBar->font());
    // Kept for Dock, which hands it to addToolBar; OnTopLevelChanged reads it again whenever the
    // bar lands on a dock.
    m_eArea = pFrame->toolBarArea(pBar);
    connect(pBar, &QToolBar::topLevelChanged, this, &CFloatingToolBar::OnTopLevelChanged);
    // The release that ends a drag is delivered to the bar, not to this window, so the bar's
    // events have to be watched.
    pBar->installEventFilter(this);
}

QWidget* CFloatingToolBar::GetShownBar() const
{
    return m_bFloating ? const_cast<CFloatingToolBar*>(this) : static_cast<QWidget*>(m_pBar);
}

void CFloatingToolBar::OnTopLevelChanged(bool bFloating)
{
    if (!bFloating)
    {
        m_eArea = m_pFrame->toolBarArea(m_pBar);
        return;
    }
    // While the user drags, Qt's bar follows the mouse and may still land on a dock; the
    // window takes over only once it is let go off the docks.
    if (QApplication::mouseButtons() != Qt::NoButton)
        m_bAwaitRelease = true;
    else
        QTimer::singleShot(0, this,
                           [this]
                           {
                               // The bar may have been docked again before the timer fires, so its
                               // state is asked afresh.
                               if (m_pBar->isFloating())
                                   Float(m_pBar->pos());
                           });
}

bool CFloatingToolBar::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pBar && m_bAwaitRelease && pEvent->type() == QEvent::MouseButtonRelease)
    {
        // Cleared at once, so that one drag leads to one take-over and later clicks on the bar
        // pass by.
        m_bAwaitRelease = false;
        // A filter runs before the bar itself handles the release. The zero timer puts the check
        // after that, when it is settled whether the bar landed on a dock.
        QTimer::singleShot(0, this,
                           [this]
                           {
                               if (m_pBar->isFloating() && !m_bFloating)
                                   Float(m_pBar->pos());
                           });
    }
    return QWidget::eventFilter(pObject, pEvent);
}

// Must run while the control's action is still in the bar, because m_nControlIndex is its place
// among the bar's actions.
void CFloatingToolBar::Build()
{
    // Deletes the buttons of the last build. The control is spared, since it belongs to its action
    // and is used again.
    for (QPointer<QWidget>& pWidget : m_Widgets)
    {
        if (pWidget != nullptr && pWidget->parent() == this &&
            (m_pControlAction == nullptr || pWidget != m_pControlAction->defaultWidget()))
            delete pWidget.data();
    }
    m_Actions.clear();
    m_Widgets.clear();
    m_pControlAction = nullptr;
    m_nControlIndex = -1;
    std::vector<SToolBarItem> items;
    const QSize icon = m_pBar->iconSize();
    int nButtonHeight = 0;
    for (QAction* pAction : m_pBar->actions())
    {
        SToolBarItem item;
        QWidget* pWidget = nullptr;
        auto* pWidgetAction = qobject_cast<QWidgetAction*>(pAction);
        if (pAction->isSeparator())
        {
            item.m_eKind = SToolBarItem::SEPARATOR;
            item.m_nWidth =
                style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, m_pBar);
        }
        else if (pWidgetAction != nullptr && pWidgetAction->defaultWidget() != nullptr)
        {
            // The control lies over a separator of its own, which carries its command id.
            item.m_eKind = SToolBarItem::SEPARATOR;
            item.m_nCommand = m_nControlId;
            pWidget = pWidgetAction->defaultWidget();
            // The larger value in each direction: a hint of 80x20 with a minimum of 100x10 gives
            // 100x20.
            const QSize hint = pWidget->sizeHint().expandedTo(pWidget->minimumSize());
            item.m_nWidth = hint.width();
            item.m_nHeight = hint.height();
            m_pControlAction = pWidgetAction;
            m_nControlIndex = static_cast<int>(items.size());
        }
        else
        {
            auto* pButton = new QToolButton(this);
            pButton->setAutoRaise(true);
            pButton->setIconSize(icon);
            pButton->setToolButtonStyle(m_pBar->toolButtonStyle());
            pButton->setDefaultAction(pAction);
            const int nIndex = static_cast<int>(items.size());
            // The button is the context of the connection, so deleting it in the next Build also
            // ends the connection and its stale nIndex.
            connect(pAction, &QAction::visibleChanged, pButton,
                    [this, pAction, nIndex]
                    {
                        m_Layout.SetHidden(nIndex, !pAction->isVisible());
                        if (m_bFloating)
                            Lay(m_nBarWidth, false);
                    });
            const QSize hint = pButton->sizeHint();
            item.m_nWidth = hint.width();
            item.m_nHeight = hint.height();
            nButtonHeight = std::max(nButtonHeight, hint.height());
            pWidget = pButton;
        }
        item.m_bHidden = !pAction->isVisible();
        items.push_back(item);
        m_Actions.push_back(pAction);
        m_Widgets.emplace_back(pWidget);
    }
    // A second pass, as the tallest button is known only at the end of the first. With buttons 22
    // and 24 high, a separator gets 24 and a control of 20 gets 24 too, while a control of 30
    // keeps 30.
    for (SToolBarItem& item : items)
    {
        if (item.m_eKind == SToolBarItem::SEPARATOR)
            item.m_nHeight = std::max(item.m_nHeight, nButtonHeight);
    }
    m_Layout = CToolBarLayout(std::move(items), GetComCtlVersion());
}

void CFloatingToolBar::Float(const QPoint& pos)
{
    if (m_bFloating)
        return;
    Build();
    if (m_pControlAction != nullptr)
    {
        // The docked bar lets its control go (hidden, without a parent); it comes here.
        m_pBar->removeAction(m_pControlAction);
        QWidget* pControl = m_pControlAction->defaultWidget();
        pControl->setParent(this);
        pControl->show();
    }
    m_pBar->hide();
    m_bFloating = true;
    // The first float asks for 32767 pixels; Lay stores the width the rows really take, and the
    // next float asks for that.
    Lay(m_nBarWidth, false);
    move(pos);
    show();
}

void CFloatingToolBar::Dock()
{
    if (!m_bFloating)
        return;
    // Cleared first, so that resizeEvent and the buttons' visibility handlers no longer lay out a
    // window that is going away.
    m_bFloating = false;
    hide();
    if (m_pControlAction != nullptr)
    {
        QWidget* pControl = m_pControlAction->defaultWidget();
        pControl->hide();
        pControl->setParent(nullptr);
        // The action that followed the control when Build ran. For a control that came last this
        // is null, which makes insertAction append.
        QAction* pBefore = m_nControlIndex + 1 < static_cast<int>(m_Actions.size())
                               ? m_Actions[m_nControlIndex + 1]
                               : nullptr;
        m_pBar->insertAction(pBefore, m_pControlAction); // the bar takes its control back
    }
    m_pFrame->addToolBar(m_eArea, m_pBar);
    m_pBar->show();
}

// nLength is a width, or a height when bVertical is set. Either way the width kept is the one the
// layout settles on, not the one asked for.
void CFloatingToolBar::Lay(int nLength, bool bVertical)
{
    const auto Marks = [this]
    {
        std::vector<bool> marks;
        for (const SToolBarItem& item : m_Layout.GetItems())
            marks.push_back(item.m_bWrap);
        return marks;
    };
    const std::vector<bool> before = Marks();
    m_Layout.SizeButtons(nLength, bVertical);
    m_nBarWidth = m_Layout.CalcButtonsSize().m_cx;
    Apply(Marks() != before); // the same rows again repaint nothing
}

void CFloatingToolBar::Apply(bool bRepaint)
{
    const std::vector<CToolBarLayout::SPlace> places = m_Layout.Places();
    for (size_t i = 0; i < places.size(); ++i)
    {
        QWidget* pWidget = m_Widgets[i];
        if (pWidget == nullptr)
            continue;
        const CToolBarLayout::SPlace& place = places[i];
        pWidget->setVisible(!m_Layout.GetItems()[i].m_bHidden);
        int nHeight = place.m_cy;
        // With a row 24 high and a control whose hint is 20, the control gets 20 and starts 2
        // pixels below the top of the row.
        if (static_cast<int>(i) == m_nControlIndex)
            nHeight = std::min(nHeight, pWidget->sizeHint().height());
        // A control keeps its own height, centred on its separator's row.
        pWidget->setGeometry(MARGIN + place.m_x, MARGIN + place.m_y + (place.m_cy - nHeight) / 2,
                             place.m_cx, nHeight);
    }
    const SToolBarSize size = m_Layout.CalcButtonsSize();
    const QSize wanted(size.m_cx + 2 * MARGIN, size.m_cy + 2 * MARGIN);
    // A resize comes back through resizeEvent, which stops once the inside size equals the
    // layout's; that ends the circle between Lay and Apply.
    if (this->size() != wanted)
        resize(wanted);
    if (bRepaint)
        update();
}

void CFloatingToolBar::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (!m_bFloating)
        return;
    const SToolBarSize size = m_Layout.CalcButtonsSize();
    const int nWidth = width() - 2 * MARGIN, nHeight = height() - 2 * MARGIN;
    // A new width wraps the buttons to it; a new height alone looks for a width giving it.
    if (nWidth != size.m_cx)
        Lay(std::max(nWidth, 0), false);
    else if (nHeight != size.m_cy)
        Lay(std::max(nHeight, 0), true);
}

void CFloatingToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const std::vector<CToolBarLayout::SPlace> places = m_Layout.Places();
    for (size_t i = 0; i < places.size(); ++i)
    {
        const SToolBarItem& item = m_Layout.GetItems()[i];
        // Buttons paint themselves, and a separator with a command id lies under the control, so
        // just the plain visible ones are drawn.
        if (item.m_bHidden || item.m_eKind != SToolBarItem::SEPARATOR || item.m_nCommand != 0)
            continue;
        QStyleOption option;
        option.initFrom(this);
        const CToolBarLayout::SPlace& place = places[i];
        // A separator that ends a row becomes a line between two rows over the whole inside width.
        // Without State_Horizontal the style draws it lying down.
        if (item.m_bWrap)
            option.rect = QRect(MARGIN, MARGIN + place.m_y, width() - 2 * MARGIN, place.m_cy);
        else
        {
            option.rect = QRect(MARGIN + place.m_x, MARGIN + place.m_y, place.m_cx, place.m_cy);
            option.state |= QStyle::State_Horizontal; // a line across a row of buttons
        }
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }
}

bool CFloatingToolBar::event(QEvent* pEvent)
{
    // A double-click on the title bar arrives as a non-client event, not in mouseDoubleClickEvent.
    // Returning true keeps it from the default handling.
    if (pEvent->type() == QEvent::NonClientAreaMouseButtonDblClick)
    {
        Dock();
        return true;
    }
    return QWidget::event(pEvent);
}

void CFloatingToolBar::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        Dock();
}
