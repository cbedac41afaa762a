// The recipe manager's colour scale window and the host that opens one per manager.
#include "shell/ColorScaleDialog.h"

#include "platform/Messages.h"
#include "shell/ColorSwatch.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>

namespace
{
// The hue band: column i of w runs hue 160 - i x 160 / w with luminance and saturation between
// the manager's ends (each term cut to a whole number), blue on the left, red on the right;
// five white marks at the sixths and a white frame.
class CBandWidget : public QWidget
{
public:
    explicit CBandWidget(const CGLRecipeManager& manager, QWidget* pParent)
        : QWidget(pParent), m_Manager(manager)
    {
        setMinimumSize(40, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect band = rect().adjusted(1, 1, -1, -1);
        const int w = std::max(1, band.width());
        const std::array<std::int32_t, 2>& L = m_Manager.GetLuminanceRange();
        const std::array<std::int32_t, 2>& S = m_Manager.GetSaturationRange();
        // The ends come from the model file, any 32-bit numbers: a term between two ends is
        // worked out in 64 bits, where it cannot overflow, and lies between them.
        auto between = [w](std::int64_t a, std::int64_t b, int i)
        { return static_cast<int>(a + i * (b - a) / w); };
        for (int i = 0; i <= w; ++i)
        {
            const std::array<int, 3> rgb =
                HlsToRgb(160 - i * 160 / w, between(L[0], L[1], i), between(S[0], S[1], i));
            painter.fillRect(band.left() + i, band.top(), 1, band.height(),
                             QColor(rgb[0], rgb[1], rgb[2]));
        }
        for (int k = 1; k <= 5; ++k)
            painter.fillRect(band.left() + w * k / 6, band.top(), 2, band.height(), Qt::white);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(band);
    }

private:
    const CGLRecipeManager& m_Manager;
};

// The up and down arrow keys in a value's edit step its spin button, as its buttons do.
class CArrowKeysToSpin : public QObject
{
public:
    CArrowKeysToSpin(QSpinBox* pSpin, QObject* pParent) : QObject(pParent), m_pSpin(pSpin) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress)
            return QObject::eventFilter(pWatched, pEvent);
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Up)
            m_pSpin->stepUp();
        else if (nKey == Qt::Key_Down)
            m_pSpin->stepDown();
        else
            return QObject::eventFilter(pWatched, pEvent);
        return true;
    }

private:
    QSpinBox* m_pSpin;
};

// A value's edit with its spin button beside it: the button (and the arrow keys in the edit)
// steps within 0..200 and writes the edit; what is typed into the edit is not limited.
QSpinBox* SpinFor(QLineEdit* pEdit, int nId, QWidget* pParent)
{
    auto* pSpin = new QSpinBox(pParent);
    pEdit->installEventFilter(new CArrowKeysToSpin(pSpin, pEdit));
    pSpin->setObjectName(QString::number(nId));
    pSpin->setRange(0, 200);
    pSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    pSpin->setFixedWidth(18);
    QObject::connect(pSpin, &QSpinBox::valueChanged, pEdit,
                     [pEdit](int n) { pEdit->setText(QString::number(n)); });
    QObject::connect(pEdit, &QLineEdit::textEdited, pSpin,
                     [pSpin](const QString& str)
                     {
                         bool bOk = false;
                         const int n = str.trimmed().toInt(&bOk);
                         if (!bOk)
                             return;
                         const QSignalBlocker block(pSpin);
                         pSpin->setValue(std::clamp(n, 0, 200));
                     });
    return pSpin;
}
} // namespace

CColorScaleDialog::CColorScaleDialog(CGLRecipeManager& manager, QWidget* pParent)
    : QDialog(pParent), m_Manager(manager)
{
    setObjectName("ColorScale");
    // The window has no caption of its own: it names the manager whose scale it sets.
    setWindowTitle(QString::fromStdString(manager.GetName()));
    setModal(false);
    setSizeGripEnabled(true);
    auto* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(6, 6, 6, 6);
    pGrid->setSizeConstraint(QLayout::SetNoConstraint);
    m_pSwatchB = new CColorSwatch(this);
    m_pSwatchB->setObjectName(QString::number(IDC_SWATCH_B));
    m_pSwatchA = new CColorSwatch(this);
    m_pSwatchA->setObjectName(QString::number(IDC_SWATCH_A));
    m_pBand = new CBandWidget(manager, this);
    m_pBand->setObjectName(QString::number(IDC_BAND));
    m_pLower = new QLineEdit(this);
    m_pLower->setObjectName(QString::number(IDC_LOWER));
    m_pUpper = new QLineEdit(this);
    m_pUpper->setObjectName(QString::number(IDC_UPPER));
    for (QLineEdit* p : {m_pLower, m_pUpper})
        p->setFixedWidth(40);
    m_pLowerSpin = SpinFor(m_pLower, IDC_LOWER_SPIN, this);
    m_pUpperSpin = SpinFor(m_pUpper, IDC_UPPER_SPIN, this);
    m_pApply = new QPushButton(QString::fromUtf8("应用"), this);
    m_pApply->setObjectName(QString::number(IDC_APPLY));
    m_pApply->setDefault(true);
    // The controls keep their distance to the bottom edge: a change of height moves them all
    // by that much (the room above takes it); a change of width stretches the band and moves
    // what stands right of it, and the apply button by half.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    pGrid->addWidget(m_pSwatchB, 1, 0);
    pGrid->addWidget(m_pLower, 1, 1);
    pGrid->addWidget(m_pLowerSpin, 1, 2);
    pGrid->addWidget(m_pBand, 1, 3);
    pGrid->addWidget(m_pUpper, 1, 4);
    pGrid->addWidget(m_pUpperSpin, 1, 5);
    pGrid->addWidget(m_pSwatchA, 1, 6);
    pGrid->addWidget(m_pApply, 2, 3, Qt::AlignHCenter);
    pGrid->setColumnStretch(3, 1);
    pGrid->setRowStretch(0, 1);
    connect(m_pApply, &QPushButton::clicked, this, &CColorScaleDialog::Apply);

    // Both swatches enabled, showing the manager's colours; the edits its values.
    m_pSwatchA->SetColour(manager.GetHighColour());
    m_pSwatchB->SetColour(manager.GetLowColour());
    m_pSwatchA->SetEnableFlag(true);
    m_pSwatchB->SetEnableFlag(true);
    {
        const QSignalBlocker blockLower(m_pLowerSpin), blockUpper(m_pUpperSpin);
        m_pLowerSpin->setValue(std::clamp(manager.GetLowLimit(), 0, 200));
        m_pUpperSpin->setValue(std::clamp(manager.GetHighLimit(), 0, 200));
    }
    m_pLower->setText(QString::number(manager.GetLowLimit()));
    m_pUpper->setText(QString::number(manager.GetHighLimit()));
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(kMaxWidth, kMaxHeight);
    // The window's own first place and size; the manager's rectangle is taken when it shows.
    resize(360, 100);
}

void CColorScaleDialog::Apply()
{
    // A text that is no whole number is refused with a message and its edit focused; the
    // manager takes nothing then, so the user can correct it.
    int anValues[2] = {};
    QLineEdit* const apEdits[2] = {m_pLower, m_pUpper};
    for (int i = 0; i < 2; ++i)
    {
        bool bOk = false;
        anValues[i] = apEdits[i]->text().trimmed().toInt(&bOk);
        if (!bOk)
        {
            ShowMessageBox("Please enter an integer.", MB_OK | MB_ICONWARNING);
            apEdits[i]->setFocus();
            apEdits[i]->selectAll();
            return;
        }
    }
    const std::array<float, 3> a = m_pSwatchA->GetColour();
    const std::array<float, 3> b = m_pSwatchB->GetColour();
    m_Manager.SetLimits(anValues[0], anValues[1]);
    m_Manager.SetHighColour(a[0], a[1], a[2]);
    m_Manager.SetLowColour(b[0], b[1], b[2]);
    m_pBand->update();
}

void CColorScaleDialog::accept()
{
    Apply();
}

void CColorScaleDialog::reject()
{
    // A window only hidden would leave its manager's indicator marked as shown, and the next
    // show/hide would seem to do nothing.
    close();
}

void CColorScaleDialog::closeEvent(QCloseEvent* pEvent)
{
    // Closing the window closes the manager's indicator (which lets this window go).
    pEvent->ignore();
    if (m_Manager.IsIndicatorShown())
        m_Manager.ToggleIndicator();
}

void CColorScaleDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (m_InitialRect.isNull())
    {
        // The rectangle a left or top drag puts back is the window's own first one, not the
        // place the manager kept: that one is taken only after it.
        m_InitialRect = geometry();
        const std::array<std::int32_t, 4>& r = m_Manager.GetIndicatorRect();
        // The rectangle comes from the model file: its sizes are taken in 64 bits, and one too
        // wide for a window is not restored.
        const std::int64_t nWidth = std::int64_t{r[2]} - r[0], nHeight = std::int64_t{r[3]} - r[1];
        if (nWidth > 0 && nHeight > 0 && nWidth <= INT32_MAX && nHeight <= INT32_MAX)
        {
            m_bRestoring = true;
            setGeometry(r[0], r[1], static_cast<int>(nWidth), static_cast<int>(nHeight));
            m_bRestoring = false;
        }
    }
    m_LastGeometry = geometry();
}

void CColorScaleDialog::StoreRect()
{
    const QRect r = geometry();
    m_Manager.SetIndicatorRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    m_LastGeometry = r;
}

void CColorScaleDialog::moveEvent(QMoveEvent* pEvent)
{
    QDialog::moveEvent(pEvent);
    if (!m_bRestoring && isVisible() && geometry().size() == m_LastGeometry.size())
        StoreRect();
}

void CColorScaleDialog::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    if (m_bRestoring || !isVisible() || m_LastGeometry.isNull())
        return;
    // Only the right and bottom edges size the window: a change that also moved the left or
    // top edge puts the window back to where it first stood.
    const QRect r = geometry();
    if (r.left() != m_LastGeometry.left() || r.top() != m_LastGeometry.top())
    {
        m_bRestoring = true;
        setGeometry(m_InitialRect);
        m_bRestoring = false;
    }
    StoreRect();
    update();
}

// ---- Host ----

CQtRecipeIndicatorHost::~CQtRecipeIndicatorHost()
{
    for (auto& [pManager, pWindow] : m_Windows)
        delete pWindow.data();
}

void CQtRecipeIndicatorHost::OpenIndicator(CGLRecipeManager& manager)
{
    QPointer<CColorScaleDialog>& pWindow = m_Windows[&manager];
    // Owned by the main window, the owner a window made without a parent gets: it stays over
    // the program's window and goes with it.
    if (pWindow == nullptr)
        pWindow = new CColorScaleDialog(manager, m_pParent);
    pWindow->show();
    pWindow->raise();
}

void CQtRecipeIndicatorHost::CloseIndicator(CGLRecipeManager& manager)
{
    auto it = m_Windows.find(&manager);
    if (it == m_Windows.end())
        return;
    // Destroyed and forgotten: the manager keeps the place its moves and sizes stored.
    if (CColorScaleDialog* p = it->second)
    {
        p->hide();
        p->deleteLater();
    }
    m_Windows.erase(it);
}

bool CQtRecipeIndicatorHost::GetWorkArea(std::array<std::int32_t, 4>& area)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return false;
    const QRect r = pScreen->availableGeometry();
    area = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return true;
}

CColorScaleDialog* CQtRecipeIndicatorHost::FindIndicator(const CGLRecipeManager& manager) const
{
    auto it = m_Windows.find(&manager);
    return it == m_Windows.end() ? nullptr : it->second.data();
}
