/*
 * Draws recorded throughput figures as line graphs and holds a small page for entering a number. A
 * graph object turns a device's size, margins and scale into a pixel rectangle with units per
 * record and per value, then paints the background, axes and curves from those. The graph page
 * keeps the selected device names and figure kind; a change to either requests a repaint, which
 * builds a fresh graph object and reads the recorder again. The recorder is held by plain pointer
 * and must outlive the page.
 */
#include "shell/ThroughputGraph.h"

#include "data/DataRecords.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintDevice>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
QString ToQ(const std::string& s)
{
    return QString::fromStdString(s);
}
} // namespace

// ---- Graph ----

CGraphDraw::CGraphDraw(const QPaintDevice* pDevice) : m_pDevice(pDevice)
{
    UpdateLayout();
}

void CGraphDraw::SetMargins(double dTop, double dBottom, double dLeft, double dRight)
{
    m_dTop = dTop;
    m_dBottom = dBottom;
    m_dLeft = dLeft;
    m_dRight = dRight;
    UpdateLayout();
}

// Derives all pixel positions from the device size and the margins. A 1000 x 600 device with
// margins 30, 30, 30 and 300 has a plot of 670 x 540, with left 30, right 700, top 30 and bottom
// 570. The size is read only here, so a graph object does not follow a later resize. The two
// divisions rely on SetScale keeping both divisors at 1 or more.
void CGraphDraw::UpdateLayout()
{
    const double dWidth = m_pDevice != nullptr ? m_pDevice->width() : 0.0;
    const double dHeight = m_pDevice != nullptr ? m_pDevice->height() : 0.0;
    m_dPlotWidth = dWidth - m_dLeft - m_dRight;
    m_dPlotHeight = dHeight - m_dTop - m_dBottom;
    m_nLeftX = static_cast<int>(m_dLeft);
    m_nBottomY = static_cast<int>(m_dTop + m_dPlotHeight);
    m_nRightX = static_cast<int>(m_dLeft + m_dPlotWidth);
    m_nTopY = m_nBottomY - static_cast<int>(m_dPlotHeight);
    m_dXStep = m_dPlotWidth / m_nXCount;
    m_dYUnit = m_dPlotHeight / m_dYMaximum;
}

void CGraphDraw::SetScale(int nXCount, int nYValue)
{
    // No records still count as one, which keeps the step division valid.
    m_nXCount = nXCount > 0 ? nXCount : 1;
    // The top of the axis is one above the given value, so a maximum of 9 gives 10 and a maximum
    // of 0 still gives a usable scale. Converting before adding avoids integer overflow.
    m_dYMaximum = nYValue < 0 ? 1.0 : static_cast<double>(nYValue) + 1.0;
    m_dXStep = m_dPlotWidth / m_nXCount;
    m_dYUnit = m_dPlotHeight / m_dYMaximum;
}

// The X label's offsets count from the bottom right corner of the plot, the Y label's from the top
// left corner; positive values go right and down.
void CGraphDraw::SetLabels(unsigned nXLabel, int nXdx, int nXdy, unsigned nYLabel, int nYdx,
                           int nYdy)
{
    m_strXLabel = LoadResourceString(nXLabel);
    m_strYLabel = LoadResourceString(nYLabel);
    m_nXLabelDx = nXdx;
    m_nXLabelDy = nXdy;
    m_nYLabelDx = nYdx;
    m_nYLabelDy = nYdy;
}

// Thins the ticks by tens until they stand at least 2 pixels apart. For 600 pixels and a count of
// 1000, the first spacing would be 0.6, so the count drops to 100, the spacing becomes 6 and 101
// ticks are returned. The extra one is the tick at the origin.
int CGraphDraw::TickLayout(double dPixels, double dCount, double& dSpacing)
{
    dSpacing = 0.0;
    // Written as negated comparisons so that NaN is refused as well. A device smaller than its
    // margins gives a negative length: 300 pixels less 330 of margin is -30, and no tick is drawn.
    if (!(dPixels > 0.0) || !(dCount > 0.0))
        return 0; // no plot: the count would never fall far enough
    double c = dCount;
    while (dPixels / c < 2.0)
        c *= 0.1;
    dSpacing = dPixels / c;
    return static_cast<int>(c + 1.0);
}

QFont CGraphDraw::MakeFont() const
{
    // The face of the string table where it is installed, else an installed CJK face.
    QFont font;
    font.setFamilies(
        {ToQ(LoadResourceString(669)), "Noto Sans CJK SC", "Noto Serif CJK SC", "DejaVu Sans"});
    // A size in pixels keeps the text in proportion to the pixel offsets of the labels, whatever
    // the device's resolution.
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void CGraphDraw::Draw(QPainter& painter) const
{
    DrawBackground(painter);
    DrawXAxis(painter);
    DrawYAxis(painter);
}

void CGraphDraw::DrawBackground(QPainter& painter) const
{
    painter.setPen(QPen(Qt::white, 1));
    const double dBand = m_dPlotHeight / 4.0;
    for (int i = 0; i < 4; ++i)
    {
        // From the bottom: bands 1 and 3 darker, 2 and 4 lighter.
        const QColor colour = i % 2 == 0 ? QColor(220, 220, 220) : QColor(245, 245, 245);
        // Both edges are truncated from the same formula, so the top of one band is exactly the
        // bottom of the next and rounding leaves no gap. With a plot height of 540 and its bottom
        // at 570, the first band fills rows 435 to 569.
        const int nBottom = m_nBottomY - static_cast<int>(dBand * i);
        const int nTop = m_nBottomY - static_cast<int>(dBand * (i + 1));
        // A band is outlined by the white pen: its outermost pixels white, its inside the colour.
        painter.fillRect(QRect(QPoint(m_nLeftX, nTop), QPoint(m_nRightX, nBottom - 1)), Qt::white);
        painter.fillRect(QRect(QPoint(m_nLeftX + 1, nTop + 1), QPoint(m_nRightX - 1, nBottom - 2)),
                         colour);
    }
    painter.setPen(QPen(Qt::black, 1));
    // Only the top and right edges are drawn here; the axis methods draw the other two over the
    // finished bands.
    painter.drawLine(m_nLeftX, m_nTopY, m_nRightX, m_nTopY);
    painter.drawLine(m_nRightX, m_nTopY, m_nRightX, m_nBottomY);
}

void CGraphDraw::DrawXAxis(QPainter& painter) const
{
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(m_nLeftX, m_nBottomY, m_nRightX, m_nBottomY);
    double dSpacing = 0.0;
    const int nTicks = TickLayout(m_dPlotWidth, m_nXCount, dSpacing);
    for (int i = 0; i < nTicks; ++i)
    {
        // The spacing stays fractional and each position is truncated from the origin, so rounding
        // errors do not add up along the axis.
        const int x = m_nLeftX + static_cast<int>(i * dSpacing);
        painter.drawLine(x, m_nBottomY, x, m_nBottomY + m_nTickLength);
    }
    painter.setFont(MakeFont());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    // Only the corner of this rectangle positions the text. Its generous size keeps long labels
    // from being clipped.
    const QRect far(0, 0, 1000, 100);
    painter.drawText(far.translated(m_nRightX + m_nXLabelDx, m_nBottomY + m_nXLabelDy),
                     Qt::AlignLeft | Qt::AlignTop, ToQ(m_strXLabel));
    painter.drawText(far.translated(m_nRightX, static_cast<int>(m_nBottomY + m_dBottom * 0.5)),
                     Qt::AlignLeft | Qt::AlignTop, QString::number(m_nXCount));
    // The opaque mode gives the labels a white ground; it is switched back so that later text on
    // this painter is not affected.
    painter.setBackgroundMode(Qt::TransparentMode);
}

void CGraphDraw::DrawYAxis(QPainter& painter) const
{
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(m_nLeftX, m_nBottomY, m_nLeftX, m_nTopY);
    double dSpacing = 0.0;
    const int nTicks = TickLayout(m_dPlotHeight, m_dYMaximum, dSpacing);
    for (int i = 0; i < nTicks; ++i)
    {
        const int y = m_nBottomY - static_cast<int>(i * dSpacing);
        painter.drawLine(m_nLeftX, y, m_nLeftX - m_nTickLength, y);
    }
    painter.setFont(MakeFont());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const QRect far(0, 0, 1000, 100);
    painter.drawText(far.translated(m_nLeftX + m_nYLabelDx, m_nTopY + m_nYLabelDy),
                     Qt::AlignLeft | Qt::AlignTop, ToQ(m_strYLabel));
    // The number is the top of the scale, one above the truncated maximum, and stands halfway into
    // the left margin.
    painter.drawText(far.translated(static_cast<int>(m_nLeftX - m_dLeft * 0.5), m_nTopY),
                     Qt::AlignLeft | Qt::AlignTop,
                     QString::number(static_cast<long long>(m_dYMaximum)));
    painter.setBackgroundMode(Qt::TransparentMode);
}

void CGraphDraw::DrawSeries(QPainter& painter, const std::vector<double>& aValues) const
{
    // Values beyond the scale's record count are dropped, so the curve cannot run past the right
    // edge of the plot.
    const std::size_t n = std::min(aValues.size(), static_cast<std::size_t>(m_nXCount));
    // A line needs two points, so a single record leaves the plot empty.
    if (n < 2)
        return;
    painter.setPen(QPen(Qt::black, 1));
    QPoint previous;
    for (std::size_t k = 0; k < n; ++k)
    {
        // The first value lies one step right of the axis and the last possible one on the right
        // edge. With 10 records over 670 pixels the step is 67, so from a left edge of 30 the
        // points run from x = 97 to 700.
        const QPoint point(m_nLeftX + static_cast<int>((k + 1) * m_dXStep),
                           m_nBottomY - static_cast<int>(aValues[k] * m_dYUnit));
        if (k > 0)
            painter.drawLine(previous, point);
        previous = point;
    }
}

// ---- Throughput graph page ----

CThroughputGraphPage::CThroughputGraphPage(const CThroughPutRecorder* pRecorder, QWidget* pParent)
    : QWidget(pParent), m_pRecorder(pRecorder)
{
    m_pDevices = new QListWidget(this);
    m_pDevices->setObjectName(QString::number(IDC_DEVICES));
    m_pDevices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The names are read once, so devices added to the recorder later do not appear in this list.
    if (m_pRecorder != nullptr)
        for (const std::string& strName : m_pRecorder->m_DeviceNames)
            m_pDevices->addItem(ToQ(strName));
    m_pFigure = new QComboBox(this);
    m_pFigure->setObjectName(QString::number(IDC_FIGURE));
    // The five figure kinds in their order, named as the export's header names them.
    for (const char* psz : {"货物数", "实效货物数", "散货数", "货物配送效率", "实效货物配送效率"})
        m_pFigure->addItem(QString::fromUtf8(psz));
    auto* pSide = new QVBoxLayout;
    pSide->addWidget(m_pFigure);
    pSide->addWidget(m_pDevices);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addStretch(1);
    auto* pSideWidget = new QWidget(this);
    pSideWidget->setLayout(pSide);
    pSideWidget->setFixedWidth(280); // inside the graph's right margin
    pLayout->addWidget(pSideWidget);
    // Connected after both lists are filled: the first item added to a combo box becomes current
    // and would otherwise already call OnFigureChanged.
    connect(m_pDevices, &QListWidget::itemSelectionChanged, this,
            &CThroughputGraphPage::OnDevicesChanged);
    connect(m_pFigure, &QComboBox::currentIndexChanged, this,
            &CThroughputGraphPage::OnFigureChanged);
}

void CThroughputGraphPage::OnDevicesChanged()
{
    // Rebuilt by walking the rows, so curves are drawn in list order whatever order the user
    // clicked in.
    m_SelectedNames.clear();
    for (int i = 0; i < m_pDevices->count(); ++i)
        if (m_pDevices->item(i)->isSelected())
            m_SelectedNames.push_back(m_pDevices->item(i)->text().toStdString());
    update();
}

void CThroughputGraphPage::OnFigureChanged(int nIndex)
{
    // Figure kinds count from 1, combo rows from 0: the first row is kind 1 and the fifth is kind
    // 5.
    m_nFigureKind = nIndex + 1;
    update();
}

// Takes any paint device, so the same graph can go to the widget or elsewhere. For the widget
// itself it must run inside paintEvent, where Qt allows painting. Without a recorder nothing is
// drawn; without a selection the background and axes appear but no curve.
void CThroughputGraphPage::PaintGraph(QPaintDevice& device) const
{
    if (m_pRecorder == nullptr)
        return;
    CGraphDraw graph(&device);
    graph.SetMargins(30, 30, 30, 300);
    const double dY = m_pRecorder->GetMaxForDevices(m_nFigureKind, m_SelectedNames);
    // The cast drops the fraction and SetScale adds one, so the top stays above the real maximum:
    // 9.7 becomes 9 and then 10.
    graph.SetScale(m_pRecorder->GetRecordCount(), static_cast<int>(dY));
    graph.SetLabels(821, -60, 5, YLabelFor(m_nFigureKind), -10, -20);
    QPainter painter(&device);
    graph.Draw(painter);
    std::vector<double> aValues;
    for (const std::string& strName : m_SelectedNames)
    {
        m_pRecorder->GetSeries(m_nFigureKind, strName, aValues);
        graph.DrawSeries(painter, aValues);
    }
}

void CThroughputGraphPage::paintEvent(QPaintEvent* /*pEvent*/)
{
    PaintGraph(*this);
}

// ---- Number page ----

CThroughputDlg::CThroughputDlg(QWidget* pParent) : QWidget(pParent)
{
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_VALUE));
    m_pEdit->setText("0");
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addWidget(m_pEdit);
}

// Accepts whole numbers from 0 to 10 inclusive. Empty text, a minus sign or other characters fail
// the conversion. On failure m_nValue keeps its previous value, so a caller must check the result
// before using it.
bool CThroughputDlg::ExchangeData()
{
    bool bOk = false;
    const unsigned nValue = m_pEdit->text().trimmed().toUInt(&bOk);
    if (!bOk || nValue > 10)
    {
        ShowMessageBox("Please enter an integer between 0 and 10.", MB_OK | MB_ICONWARNING);
        // Done after the message box has closed, so the focus returns to the field and the next
        // key replaces the rejected text.
        m_pEdit->setFocus();
        m_pEdit->selectAll();
        return false;
    }
    m_nValue = nValue;
    return true;
}
