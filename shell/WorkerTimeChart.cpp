/*
 * Draws the walking distances of a document's workers as rows of text and bars. The document is
 * asked for through m_DocumentSource at each use, and ForEachWorker walks its workers in the same
 * order for the scale, the height and the rows. A paint draws the whole chart on an off-screen
 * image and copies the part at the scroll offset to the window. User scrolling goes through
 * Scroll, which keeps the offset in pixels, bounds it and passes it back to the scroll bar, which
 * counts in rows.
 */
#include "shell/WorkerTimeChart.h"

#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GotoAction.h"

#include <QFont>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <utility>

#include "platform/Safeguards.h"

namespace
{
const QColor kGrey(192, 192, 192);

// Calls f for each worker in element order and skips other elements. Without a document f is not
// called, so callers keep their starting values.
template <class F> void ForEachWorker(CQoremuDoc* pDoc, F f)
{
    if (pDoc == nullptr)
        return;
    for (CGLElement* p : pDoc->GetElements())
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
            f(*pWorker);
}

int X(double dFraction, int w)
{
    return static_cast<int>(dFraction * w);
}
} // namespace

CWorkerTimeChartWnd::CWorkerTimeChartWnd(QWidget* pParent) : QWidget(pParent)
{
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setSingleStep(1);
    m_pScrollBar->setPageStep(2);
    // This signal comes from user actions and not from setValue, so UpdateScrollBar can set the
    // bar without calling Scroll again.
    connect(m_pScrollBar, &QScrollBar::actionTriggered, this,
            [this](int nAction)
            {
                switch (nAction)
                {
                case QAbstractSlider::SliderSingleStepAdd:
                    Scroll(SCROLL_LINE_DOWN, 0);
                    break;
                case QAbstractSlider::SliderSingleStepSub:
                    Scroll(SCROLL_LINE_UP, 0);
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    Scroll(SCROLL_PAGE_DOWN, 0);
                    break;
                case QAbstractSlider::SliderPageStepSub:
                    Scroll(SCROLL_PAGE_UP, 0);
                    break;
                case QAbstractSlider::SliderMove:
                    // While the signal is sent the slider position is already the new one but the
                    // bar's value is still the old one, so the position is read. It counts rows.
                    Scroll(SCROLL_THUMB_TRACK, m_pScrollBar->sliderPosition());
                    break;
                default:
                    break;
                }
            });
}

void CWorkerTimeChartWnd::SetDocument(CQoremuDoc* pDoc)
{
    // The pointer is captured as it is, so the document must outlive its use here or be replaced
    // by another source first.
    SetDocumentSource([pDoc] { return pDoc; });
}

void CWorkerTimeChartWnd::SetDocumentSource(std::function<CQoremuDoc*()> source)
{
    m_DocumentSource = std::move(source);
    m_nScrollOffset = 0;
    // The range depends on the new document's rows, so this follows the change of source.
    UpdateScrollBar();
    update();
}

// Gives 0 when there are no workers; DrawDistanceRows then draws no bars.
double CWorkerTimeChartWnd::GetLargestDistance() const
{
    double dLargest = 0.0;
    ForEachWorker(GetDocument(), [&dLargest](CGLInstructionListMan& w)
                  { dLargest = std::max(dLargest, w.GetMaxDistance()); });
    return dLargest;
}

int CWorkerTimeChartWnd::GetContentHeight() const
{
    int nRows = 0;
    // The count must match the entries that DrawDistanceRows loops over, or the scroll range and
    // the surface height no longer fit the rows drawn.
    ForEachWorker(GetDocument(),
                  [&nRows](CGLInstructionListMan& w) { nRows += w.GetDistanceCount(); });
    return kRowHeight * nRows;
}

int CWorkerTimeChartWnd::GetScrollRange() const
{
    // Counted in whole rows: 12 rows in a window 200 pixels high give 12 - 6 = 6. The lower bound
    // of 0 also keeps the limits given to std::clamp in order.
    return std::max(0, GetContentHeight() / kRowHeight - height() / kRowHeight);
}

void CWorkerTimeChartWnd::Scroll(int nCode, int nThumbPosition)
{
    switch (nCode)
    {
    case SCROLL_LINE_UP:
        m_nScrollOffset -= kRowHeight;
        break;
    case SCROLL_LINE_DOWN:
        m_nScrollOffset += kRowHeight;
        break;
    case SCROLL_PAGE_UP:
        m_nScrollOffset -= 2 * kRowHeight;
        break;
    case SCROLL_PAGE_DOWN:
        m_nScrollOffset += 2 * kRowHeight;
        break;
    case SCROLL_THUMB_POSITION:
    case SCROLL_THUMB_TRACK:
        // The thumb position counts rows, the offset pixels. The other codes ignore
        // nThumbPosition.
        m_nScrollOffset = nThumbPosition * kRowHeight;
        break;
    default:
        break;
    }
    // With a range of 6 the offset ends at 180, so a page down from 150 stops there and not at
    // 210.
    m_nScrollOffset = std::clamp(m_nScrollOffset, 0, GetScrollRange() * kRowHeight);
    UpdateScrollBar();
    update();
}

void CWorkerTimeChartWnd::UpdateScrollBar()
{
    const int nRange = GetScrollRange();
    // The range is set before the value, because the bar limits a value to the range it has at
    // that moment.
    m_pScrollBar->setRange(0, nRange);
    m_pScrollBar->setValue(m_nScrollOffset / kRowHeight);
    m_pScrollBar->show(); // shown with nothing to scroll too
}

std::string CWorkerTimeChartWnd::FormatDistance(double dValue)
{
    if (!std::isfinite(dValue))
        return "0";
    // Seven significant digits and where the decimal point falls among them.
    const bool bNegative = dValue < 0.0;
    const double dMagnitude = std::fabs(dValue);
    std::string strDigits;
    int nPoint = 0;
    if (dMagnitude == 0.0)
    {
        strDigits = "0000000";
        nPoint = 0;
    }
    else
    {
        char sz[32];
        // Rounding happens here, and a carry moves the exponent with it: 9.9999999 becomes
        // 1.000000e+01 and ends as 10.00000.
        std::snprintf(sz, sizeof sz, "%.6e", dMagnitude);
        // d.dddddde±x: the digits, and the point after 1 + x of them.
        strDigits = std::string(1, sz[0]) + std::string(sz + 2, 6);
        // The exponent's sign stands at index 9, after the digit, the point, six decimals and the
        // e. For 12.5 the digits are 1250000 and the point falls after 2 of them.
        nPoint = std::atoi(sz + 9) + 1;
    }
    std::string strText;
    if (nPoint > 0)
    {
        // 12.5 gives 12.50000. From seven whole digits on the text ends in the point: 1234567
        // gives "1234567." and 1.5e8 is filled with zeros to "150000000."
        strText = strDigits.substr(0, static_cast<std::size_t>(std::min<int>(nPoint, 7)));
        if (nPoint > 7)
            strText.append(static_cast<std::size_t>(nPoint - 7), '0');
        strText += "." + (nPoint < 7 ? strDigits.substr(static_cast<std::size_t>(nPoint)) : "");
    }
    else if (nPoint == 0)
        strText = "0." + strDigits;
    else if (nPoint == -1)
    {
        strText = "0.0" + strDigits;
        strText.erase(8, 1); // the ninth character goes
    }
    else
    {
        // Further below one the zeros come first and the text keeps nine characters.
        strText = "0." + std::string(static_cast<std::size_t>(-nPoint), '0') + strDigits;
        // Digits beyond the ninth character are cut, not rounded: 0.005 gives 0.0050000. The minus
        // sign is added later and is not counted.
        strText.resize(9);
    }
    return bNegative ? "-" + strText : strText;
}

std::string CWorkerTimeChartWnd::ChartFontFamily()
{
    const std::string strFace = LoadResourceString(669);
    // The face from the string table stays the answer whenever a fontconfig step fails.
    std::string strFamily = strFace;
    FcPattern* pPattern = FcPatternCreate();
    if (pPattern == nullptr)
        return strFamily;
    FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(strFace.c_str()));
    FcPatternAddString(pPattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Both substitutions must be done before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result))
    {
        FcChar8* pName = nullptr;
        // The name belongs to the matched pattern, so it is copied into the string before that
        // pattern is destroyed.
        if (FcPatternGetString(pMatch, FC_FAMILY, 0, &pName) == FcResultMatch && pName != nullptr)
            strFamily = reinterpret_cast<const char*>(pName);
        FcPatternDestroy(pMatch);
    }
    FcPatternDestroy(pPattern);
    return strFamily;
}

void CWorkerTimeChartWnd::DrawDistanceRows(QPainter& painter, int& nRowTop,
                                           const std::string& strName, double dScale, int w,
                                           const CGotoAction& walk)
{
    // The room for the longest bar. At w = 501 it is 157 pixels, and a distance half as long as
    // the largest gets 78.
    const int nBarRoom = static_cast<int>(0.994 * w - 0.68 * w);
    const std::string strScale = FormatDistance(dScale);
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText takes the baseline; adding the ascent lets the callers give the top of the text.
    auto text = [&painter, &metrics](int x, int y, const std::string& s)
    { painter.drawText(x, y + metrics.ascent(), QString::fromStdString(s)); };
    // Texts are drawn on a light grey box, over the bar too; the painter's background is given
    // back afterwards.
    const Qt::BGMode oldMode = painter.backgroundMode();
    const QBrush oldBackground = painter.background();
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kGrey);
    for (const auto& entry : walk.GetDistances())
    {
        const int y = nRowTop;
        painter.setPen(Qt::black);
        text(X(0.02, w), y, strName);
        painter.fillRect(QRect(X(0.4, w), y, 589 - X(0.4, w), kRowHeight), kGrey);
        text(X(0.4, w), y, entry.strName);
        painter.fillRect(QRect(X(0.68, w), y, 589 - X(0.68, w), kRowHeight), kGrey);
        const std::string strValue = FormatDistance(entry.value);
        int nLength = 0;
        // Keeps the division away from a zero scale; a distance of zero or less gets no bar.
        if (dScale > 0.0 && entry.value > 0.0)
            nLength = static_cast<int>(nBarRoom * entry.value / dScale);
        // The texts are compared, not the numbers, so every distance that reads the same as the
        // largest gets the darker bar.
        const QColor bar = strValue == strScale ? QColor(150, 0, 0) : QColor(220, 0, 0);
        painter.fillRect(QRect(X(0.68, w), y, nLength, 20), bar);
        painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
        // The dotted line lies in the gap above the row. For the first row, with its top at 2, it
        // falls at -3, outside the surface.
        painter.drawLine(X(0.01, w), y - 5, X(0.994, w), y - 5);
        painter.setPen(Qt::white);
        text(X(0.7, w), y, strValue);
        nRowTop += kRowHeight;
    }
    painter.setBackgroundMode(oldMode);
    painter.setBackground(oldBackground);
}

int CWorkerTimeChartWnd::RenderContent(QPainter& painter, int w) const
{
    QFont font(QString::fromStdString(ChartFontFamily()));
    // The text grows with the window: a height of 400 gives 21 pixels. The lower bound keeps the
    // size valid in a very low window. The font must be set before the rows are drawn, because
    // they take their metrics from the painter.
    font.setPixelSize(std::max(1, height() / 19));
    painter.setFont(font);
    int nRowTop = 2;
    // One scale for all workers, so that their bars can be compared with each other.
    const double dScale = GetLargestDistance();
    ForEachWorker(GetDocument(),
                  [&](CGLInstructionListMan& worker) {
                      DrawDistanceRows(painter, nRowTop, worker.GetName(), dScale, w,
                                       worker.GetGotoAction());
                  });
    painter.setPen(QPen(QColor(100, 100, 100), 1));
    // Three rows leave nRowTop at 92 and the bottom line at 82, just under the last bar, which
    // starts at 62 and is 20 high. The frame is drawn after the rows so that their grey boxes do
    // not cover it.
    const int yEnd = nRowTop - 10;
    painter.drawLine(X(0.68, w), 0, X(0.68, w), yEnd);
    painter.drawLine(X(0.992, w), 0, X(0.992, w), yEnd);
    painter.drawLine(X(0.01, w), yEnd, X(0.992, w), yEnd);
    painter.drawLine(X(0.01, w), 0, X(0.992, w), 0);
    painter.drawLine(X(0.01, w), 0, X(0.01, w), yEnd);
    return nRowTop;
}

void CWorkerTimeChartWnd::paintEvent(QPaintEvent* /*pEvent*/)
{
    // At least one pixel, since an image without width cannot be painted on.
    const int w = std::max(1, width() - m_pScrollBar->width());
    // At least the window's height: the copy below never reads beyond the surface, and what the
    // rows leave free shows the light grey.
    const int nContent = std::max(GetContentHeight(), height());
    QImage surface(w, std::max(1, nContent), QImage::Format_RGB32);
    surface.fill(kGrey);
    {
        // The inner block ends this painter before the surface is copied to the window.
        QPainter content(&surface);
        RenderContent(content, w);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), surface, QRect(0, m_nScrollOffset, w, height()));
}

void CWorkerTimeChartWnd::resizeEvent(QResizeEvent* /*pEvent*/)
{
    const int nBar = m_pScrollBar->sizeHint().width();
    m_pScrollBar->setGeometry(width() - nBar, 0, nBar, height());
    // A taller window shows more rows and shortens the range: with 12 rows, growing from 200 to
    // 300 pixels pulls an offset of 180 back to 60.
    m_nScrollOffset = std::clamp(m_nScrollOffset, 0, GetScrollRange() * kRowHeight);
    UpdateScrollBar();
}

void CWorkerTimeChartWnd::wheelEvent(QWheelEvent* pEvent)
{
    // The host's wheel moves one row, as the line codes do; the scroll rules stay the chart's.
    Scroll(pEvent->angleDelta().y() > 0 ? SCROLL_LINE_UP : SCROLL_LINE_DOWN, 0);
}
