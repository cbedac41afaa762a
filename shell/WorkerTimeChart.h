#pragma once

#include <QWidget>

#include <functional>
#include <string>

class CGotoAction;
class CQoremuDoc;
class QPainter;
class QScrollBar;

// How far each worker of a model has walked for each purpose of its work: one row per worker and
// purpose key, a bar scaled to the largest distance of all workers. The rows scroll vertically
// one row at a time.
class CWorkerTimeChartWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;
    // The scroll codes the chart understands (the classic scroll-bar request codes).
    enum : int
    {
        SCROLL_LINE_UP = 0,
        SCROLL_LINE_DOWN = 1,
        SCROLL_PAGE_UP = 2,
        SCROLL_PAGE_DOWN = 3,
        SCROLL_THUMB_POSITION = 4,
        SCROLL_THUMB_TRACK = 5,
    };

    explicit CWorkerTimeChartWnd(QWidget* pParent = nullptr);

    // The model shown; none shows the frame lines only.
    void SetDocument(CQoremuDoc* pDoc);
    // Where the model comes from each time the chart is drawn or scrolled: the frame gives its
    // active document, so a closed model is never read and a newly active one is shown.
    void SetDocumentSource(std::function<CQoremuDoc*()> source);
    CQoremuDoc* GetDocument() const { return m_DocumentSource ? m_DocumentSource() : nullptr; }

    double GetLargestDistance() const;
    int GetContentHeight() const;
    // The last row the view can start at: content rows less the rows the window shows.
    int GetScrollRange() const;
    int GetScrollOffset() const { return m_nScrollOffset; }
    void Scroll(int nCode, int nThumbPosition);

    // The whole chart, w pixels wide and as high as its content, as the window draws it from the
    // scroll offset; the rows end at the returned row top.
    int RenderContent(QPainter& painter, int w) const;
    // The rows of one worker's distance record from row top (advanced by one row per key).
    // Drawn here for the walking action: the walking layer holds no painter of the window system.
    static void DrawDistanceRows(QPainter& painter, int& nRowTop, const std::string& strName,
                                 double dScale, int w, const CGotoAction& walk);
    // A distance as the rows write it: seven significant digits around the decimal point.
    static std::string FormatDistance(double dValue);
    // The face the rows are written in: the string table's face, or the installed face that
    // fontconfig gives for it with Chinese text.
    static std::string ChartFontFamily();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void UpdateScrollBar();

    std::function<CQoremuDoc*()> m_DocumentSource;
    QScrollBar* m_pScrollBar = nullptr;
    int m_nScrollOffset = 0;
};
