#pragma once

#include <QWidget>

#include <string>
#include <vector>

class CThroughPutRecorder;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPainter;
class QPaintDevice;

// A simple line graph: a banded plot area, two axes with ticks, axis labels from the string
// table, the largest x and y values as numbers, and value series as polylines. It lays itself
// out in the whole of a paint device (a widget or an image).
class CGraphDraw
{
public:
    explicit CGraphDraw(const QPaintDevice* pDevice);

    void SetMargins(double dTop, double dBottom, double dLeft, double dRight);
    void UpdateLayout(); // from the device's current size
    // x count (1 when not positive) and y value (the top is the value + 1, or 1 when negative).
    void SetScale(int nXCount, int nYValue);
    void SetLabels(unsigned nXLabel, int nXdx, int nXdy, unsigned nYLabel, int nYdx, int nYdy);
    void Draw(QPainter& painter) const; // background, x axis, y axis
    void DrawBackground(QPainter& painter) const;
    void DrawXAxis(QPainter& painter) const;
    void DrawYAxis(QPainter& painter) const;
    // The first min(n, x count) values joined by a black line; fewer than two draw nothing.
    void DrawSeries(QPainter& painter, const std::vector<double>& aValues) const;

    // Layout and scale, for the page and tests.
    int GetLeftX() const { return m_nLeftX; }
    int GetRightX() const { return m_nRightX; }
    int GetTopY() const { return m_nTopY; }
    int GetBottomY() const { return m_nBottomY; }
    int GetXCount() const { return m_nXCount; }
    double GetYMaximum() const { return m_dYMaximum; }
    const std::string& GetXLabel() const { return m_strXLabel; }
    const std::string& GetYLabel() const { return m_strYLabel; }
    // Ticks of an axis of nPixels for a count: the count falls by tenths until the ticks are at
    // least two pixels apart; answers the number of ticks and their spacing.
    static int TickLayout(double dPixels, double dCount, double& dSpacing);

private:
    QFont MakeFont() const;

    const QPaintDevice* m_pDevice;
    double m_dTop = 0.0, m_dBottom = 0.0, m_dLeft = 0.0, m_dRight = 0.0; // margins, pixels
    double m_dPlotWidth = 0.0, m_dPlotHeight = 0.0;
    int m_nLeftX = 0, m_nBottomY = 0, m_nRightX = 0, m_nTopY = 0;
    int m_nXCount = 1;
    double m_dXStep = 0.0;
    double m_dYMaximum = 1.0;
    double m_dYUnit = 0.0;
    std::string m_strXLabel, m_strYLabel;
    int m_nXLabelDx = 0, m_nXLabelDy = 0, m_nYLabelDx = 0, m_nYLabelDy = 0;
    int m_nTickLength = 4;
};

// One throughput figure of the selected devices over the records of the document's throughput
// recorder: a device list (several selectable) and a figure combo beside the graph.
class CThroughputGraphPage : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_DEVICES = 2340,
        IDC_FIGURE = 2345,
    };

    explicit CThroughputGraphPage(const CThroughPutRecorder* pRecorder, QWidget* pParent = nullptr);

    int GetFigureKind() const { return m_nFigureKind; }
    const std::vector<std::string>& GetSelectedNames() const { return m_SelectedNames; }
    QListWidget* GetDeviceList() const { return m_pDevices; }
    QComboBox* GetFigureCombo() const { return m_pFigure; }
    // The y label of the figure kind: 822 for counts (kinds 1 to 3), else 823.
    static unsigned YLabelFor(int nKind) { return nKind >= 1 && nKind <= 3 ? 822u : 823u; }
    // Paints the graph as the page shows it into any paint device of the page's size.
    void PaintGraph(QPaintDevice& device) const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void OnDevicesChanged();
    void OnFigureChanged(int nIndex);

    const CThroughPutRecorder* m_pRecorder;
    QListWidget* m_pDevices = nullptr;
    QComboBox* m_pFigure = nullptr;
    std::vector<std::string> m_SelectedNames;
    int m_nFigureKind = 1;
};

// A small page with one number from 0 to 10.
class CThroughputDlg : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_VALUE = 1390,
    };
    explicit CThroughputDlg(QWidget* pParent = nullptr);
    // Takes the edit's text: false (value unchanged) unless it is a whole number 0 to 10.
    bool ExchangeData();
    unsigned GetValue() const { return m_nValue; }
    QLineEdit* GetEdit() const { return m_pEdit; }

private:
    QLineEdit* m_pEdit = nullptr;
    unsigned m_nValue = 0;
};
