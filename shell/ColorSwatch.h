#pragma once

#include <QColor>
#include <QFrame>

#include <array>
#include <functional>

// A colour field of a dialog: it shows its colour and, while enabled, a click on it opens the
// colour chooser and takes the chosen colour.
class CColorSwatch : public QFrame
{
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* pParent = nullptr);

    // Red, green and blue, each 0..1.
    void SetColour(const std::array<float, 3>& colour);
    const std::array<float, 3>& GetColour() const { return m_Colour; }
    // The colour as shown and offered to the chooser, in whole bytes.
    QColor GetRgb() const;
    void SetEnableFlag(bool bEnabled) { m_bEnabled = bEnabled; }
    bool GetEnableFlag() const { return m_bEnabled; }
    // Opens the chooser as a click would; true when a colour was taken.
    bool ChooseColour();

    // The chooser every swatch uses (the standard colour dialog unless replaced); it answers
    // false on Cancel.
    using Chooser = std::function<bool(QWidget* pParent, QColor& colour)>;
    static void SetChooser(Chooser chooser);

signals:
    void ColourChanged();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    std::array<float, 3> m_Colour{0.0f, 0.0f, 0.0f};
    bool m_bEnabled = false;
};
