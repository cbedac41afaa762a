// The recipe manager's colour indicator window and the host that opens one per manager.
#include "shell/ColorIndicatorDialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Paints the scale: the low colour, the hues from low to high limit, the high colour.
class CScaleWidget : public QWidget
{
public:
    // Keeps a reference, not a copy: the manager must outlive the widget, and a plain update() is
    // enough to show its changed values.
    explicit CScaleWidget(const CGLRecipeManager& manager, QWidget* pParent)
        : QWidget(pParent), m_Manager(manager)
    {
        setMinimumSize(240, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Each end block takes a twelfth of the width but at least one pixel: 240 pixels give two
        // blocks of 20 and a span of 200 for the hues.
        const int w = width(), h = height(), nEnd = std::max(1, w / 12);
        auto colour = [](const std::array<float, 3>& c)
        { return QColor::fromRgbF(c[0], c[1], c[2]); };
        painter.fillRect(0, 0, nEnd, h, colour(m_Manager.GetLowColour()));
        painter.fillRect(w - nEnd, 0, nEnd, h, colour(m_Manager.GetHighColour()));
        const int nSpan = std::max(1, w - 2 * nEnd);
        const double dLow = m_Manager.GetLowLimit(), dHigh = m_Manager.GetHighLimit();
        for (int x = 0; x < nSpan; ++x)
        {
            // The first column falls on the low limit and the last on the high one: with limits 0
            // and 100 and 200 columns, x = 199 gives 100. The max keeps a span of one column from
            // dividing by zero.
            const double v = dLow + (dHigh - dLow) * x / std::max(1, nSpan - 1);
            painter.fillRect(nEnd + x, 0, 1, h, colour(m_Manager.ColourOfValue(v)));
        }
    }

private:
    const CGLRecipeManager& m_Manager;
};

// Range and decimals are set before the value, because setValue clamps and rounds to whatever is
// in force at that moment; the box's default of two decimals would turn 0.125 into a two-digit
// number.
QDoubleSpinBox* ColourPartBox(float f, QWidget* pParent)
{
    auto* p = new QDoubleSpinBox(pParent);
    p->setRange(0.0, 1.0);
    p->setDecimals(3);
    p->setSingleStep(0.05);
    p->setValue(f);
    return p;
}
} // namespace

CColorIndicatorDialog::CColorIndicatorDialog(CGLRecipeManager& manager, QWidget* pParent)
    : QDialog(pParent), m_Manager(manager)
{
    setObjectName("ColorIndicator");
    setWindowTitle(QString::fromStdString(manager.GetName()));
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    m_pScale = new CScaleWidget(manager, this);
    pLayout->addWidget(m_pScale);
    auto* pForm = new QFormLayout;
    m_pLow = new QSpinBox(this);
    m_pHigh = new QSpinBox(this);
    // Must come before the setValue calls: a new spin box only reaches from 0 to 99 and would cut
    // the manager's limits to that.
    for (QSpinBox* p : {m_pLow, m_pHigh})
        p->setRange(-1000000, 1000000);
    m_pLow->setValue(manager.GetLowLimit());
    m_pHigh->setValue(manager.GetHighLimit());
    pForm->addRow("Low", m_pLow);
    pForm->addRow("High", m_pHigh);
    const std::array<float, 3>& hi = manager.GetHighColour();
    const std::array<float, 3>& lo = manager.GetLowColour();
    for (int i = 0; i < 3; ++i)
    {
        m_aColour[static_cast<std::size_t>(i)] =
            ColourPartBox(hi[static_cast<std::size_t>(i)], this);
        m_aColour[static_cast<std::size_t>(i + 3)] =
            ColourPartBox(lo[static_cast<std::size_t>(i)], this);
    }
    for (int nRow = 0; nRow < 2; ++nRow)
    {
        auto* pRow = new QHBoxLayout;
        for (int i = 0; i < 3; ++i)
            pRow->addWidget(m_aColour[static_cast<std::size_t>(nRow * 3 + i)]);
        pForm->addRow(nRow == 0 ? "Above" : "Below", pRow);
    }
    pLayout->addLayout(pForm);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CColorIndicatorDialog::accept);
    pLayout->addWidget(pButtons);
    // Right and bottom are exclusive: {100, 50, 460, 150} gives a 360 x 100 window at (100, 50).
    // An empty or inverted rectangle is skipped and the window gets its default place.
    const std::array<std::int32_t, 4>& r = manager.GetIndicatorRect();
    if (r[2] > r[0] && r[3] > r[1])
        setGeometry(r[0], r[1], r[2] - r[0], r[3] - r[1]);
}

// QDialog::accept is not called, since it would hide the window. The repaint is requested last and
// reads the values back from the manager.
void CColorIndicatorDialog::accept()
{
    // The indicator stays open: OK takes the values into the manager and repaints the scale.
    m_Manager.SetLimits(m_pLow->value(), m_pHigh->value());
    auto part = [this](int n)
    { return static_cast<float>(m_aColour[static_cast<std::size_t>(n)]->value()); };
    m_Manager.SetHighColour(part(0), part(1), part(2));
    m_Manager.SetLowColour(part(3), part(4), part(5));
    m_pScale->update();
}

// The event is refused so that Qt does not hide the window by itself; the manager's toggle
// decides, and its shown state stays in step with the window. When the indicator is not marked as
// shown, nothing is toggled.
void CColorIndicatorDialog::closeEvent(QCloseEvent* pEvent)
{
    // Closing the window closes the manager's indicator (which lets this window go).
    pEvent->ignore();
    if (m_Manager.IsIndicatorShown())
        m_Manager.ToggleIndicator();
}

// ---- Host ----

CQtRecipeIndicatorHost::~CQtRecipeIndicatorHost()
{
    // A window already destroyed, for instance along with its parent, has left a null QPointer
    // behind, and deleting null does nothing.
    for (auto& [pManager, pWindow] : m_Windows)
        delete pWindow.data();
}

void CQtRecipeIndicatorHost::OpenIndicator(CGLRecipeManager& manager)
{
    // The first call for a manager inserts a null entry. The entry also turns null when its window
    // is destroyed elsewhere, so both cases build a new window, while a living one is just shown
    // and raised.
    QPointer<CColorIndicatorDialog>& pWindow = m_Windows[&manager];
    if (pWindow == nullptr)
        pWindow = new CColorIndicatorDialog(manager, m_pParent);
    pWindow->show();
    pWindow->raise();
}

void CQtRecipeIndicatorHost::CloseIndicator(CGLRecipeManager& manager)
{
    auto it = m_Windows.find(&manager);
    if (it == m_Windows.end())
        return;
    // Null when the window is already gone; then just the map entry is removed.
    if (CColorIndicatorDialog* p = it->second)
    {
        // Its place is kept with the manager for the next opening.
        const QRect r = p->geometry();
        // QRect::right() is left + width - 1, so adding 1 restores the exclusive edge the
        // constructor expects: left 100 and width 360 store 460.
        manager.SetIndicatorRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        p->hide();
        // Deletion waits for the event loop, so a handler of this window that led here can still
        // return into a living object. The entry is erased at once, and a reopening before then
        // gets a new window.
        p->deleteLater();
    }
    m_Windows.erase(it);
}

// Gives the primary screen's area without taskbars and the like, with exclusive right and bottom
// edges; without a screen, area is left unchanged.
bool CQtRecipeIndicatorHost::GetWorkArea(std::array<std::int32_t, 4>& area)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return false;
    const QRect r = pScreen->availableGeometry();
    area = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return true;
}

// Uses find rather than operator[], so asking adds no entry; null means no entry or a window
// already destroyed.
CColorIndicatorDialog* CQtRecipeIndicatorHost::FindIndicator(const CGLRecipeManager& manager) const
{
    auto it = m_Windows.find(&manager);
    return it == m_Windows.end() ? nullptr : it->second.data();
}
