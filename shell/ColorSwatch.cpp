/*
 * Shows a colour held as three floats from 0 to 1 and lets a click replace it. A click and a
 * direct call both run through ChooseColour, which offers the colour in whole bytes to one chooser
 * shared by all swatches and stores an accepted answer. Only that path emits ColourChanged;
 * SetColour by itself just repaints.
 */
#include "shell/ColorSwatch.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{
CColorSwatch::Chooser& TheChooser()
{
    // Built on first use and then kept for the whole run.
    static CColorSwatch::Chooser chooser = [](QWidget* pParent, QColor& colour)
    {
        const QColor chosen = QColorDialog::getColor(colour, pParent);
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };
    return chooser;
}
} // namespace

QColor CColorSwatch::GetRgb() const
{
    // Each component times 255 cut to a whole byte (0.3 is 76, not the rounded 77).
    return QColor(static_cast<int>(m_Colour[0] * 255.0f), static_cast<int>(m_Colour[1] * 255.0f),
                  static_cast<int>(m_Colour[2] * 255.0f));
}

CColorSwatch::CColorSwatch(QWidget* pParent) : QFrame(pParent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumSize(16, 16);
}

void CColorSwatch::SetChooser(Chooser chooser)
{
    TheChooser() = std::move(chooser);
}

void CColorSwatch::SetColour(const std::array<float, 3>& colour)
{
    // The limit keeps GetRgb within 0..255, the range QColor takes.
    for (std::size_t i = 0; i < 3; ++i)
        m_Colour[i] = std::clamp(colour[i], 0.0f, 1.0f);
    update();
}

bool CColorSwatch::ChooseColour()
{
    if (!m_bEnabled)
        return false;
    QColor colour = GetRgb();
    if (!TheChooser()(this, colour) || !colour.isValid())
        return false;
    // Each byte of the chosen colour / 255.
    SetColour({colour.red() / 255.0f, colour.green() / 255.0f, colour.blue() / 255.0f});
    emit ColourChanged();
    return true;
}

void CColorSwatch::paintEvent(QPaintEvent* pEvent)
{
    {
        // This painter must end before QFrame::paintEvent starts its own: a widget takes one
        // painter at a time.
        QPainter painter(this);
        painter.fillRect(contentsRect(), GetRgb());
    }
    QFrame::paintEvent(pEvent);
}

void CColorSwatch::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Letting go outside the swatch cancels the click.
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        ChooseColour();
    QFrame::mouseReleaseEvent(pEvent);
}
