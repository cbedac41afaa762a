#include "shell/FloorListDialog.h"

#include "platform/Text.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace
{
const char* const kSeparator = "  ";
} // namespace

CFloorListDialog::CFloorListDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("各地面值一览表"));
    setModal(false);
    auto* pGrid = new QGridLayout(this);
    const char* const aszHeads[6] = {"地面", "长度", "宽度", "高度", "X轴中心", "Z轴中心"};
    for (int i = 0; i < 6; ++i)
        pGrid->addWidget(new QLabel(QString::fromUtf8(aszHeads[i]), this), 0, i);
    m_pList = new QPlainTextEdit(this);
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setReadOnly(true);
    m_pList->setLineWrapMode(QPlainTextEdit::NoWrap);
    pGrid->addWidget(m_pList, 1, 0, 1, 6);
    // Each paint of the lines shows the floors of the model active then.
    m_pList->viewport()->installEventFilter(this);
    resize(520, 240);
}

std::string CFloorListDialog::FormatValue(double dValue)
{
    if (!std::isfinite(dValue))
        return "0.0000";
    // Decimals so that five digits count from the first that is not zero, taken after rounding
    // to five digits (9.99996 is 10.000, not 10.0000).
    char szText[400];
    std::snprintf(szText, sizeof szText, "%.4e", dValue);
    const char* pszExponent = std::strchr(szText, 'e');
    const int nExponent = pszExponent != nullptr ? std::atoi(pszExponent + 1) : 0;
    if (dValue != 0.0 && nExponent > 4 && nExponent < 300)
    {
        // No decimals left: the five digits, then zeros up to the units (123456 is 123460).
        std::string strText = szText[0] == '-' ? "-" : "";
        for (const char* p = szText; p != pszExponent; ++p)
            if (*p >= '0' && *p <= '9')
                strText += *p;
        return strText + std::string(static_cast<std::size_t>(nExponent - 4), '0');
    }
    int nDecimals = dValue == 0.0 ? 4 : 4 - nExponent;
    nDecimals = nDecimals < 0 ? 0 : (nDecimals > 20 ? 20 : nDecimals);
    return qtext::Format("%.*f", nDecimals, dValue); // a decimal point whatever the user's locale
}

std::string CFloorListDialog::FloorLines(const std::vector<CEnvironmentSettings::SFloor>& floors)
{
    std::string strLines;
    for (std::size_t i = 0; i < floors.size(); ++i)
    {
        const CEnvironmentSettings::SFloor& f = floors[i];
        strLines += std::to_string(i + 1) + "F";
        for (double d : {f.m_dSizeX, f.m_dSizeZ, f.m_dElevation, f.m_dOffsetX, f.m_dOffsetZ})
            strLines += kSeparator + FormatValue(d);
        strLines += "\r\n";
    }
    return strLines;
}

void CFloorListDialog::SetFloors(const std::vector<CEnvironmentSettings::SFloor>& floors)
{
    m_Floors = floors;
    Refill();
}

void CFloorListDialog::SetSource(FloorSource source)
{
    m_Source = std::move(source);
    Refill();
}

void CFloorListDialog::Refill()
{
    // Set only when it changed: a text set before a paint paints once more, and then no longer.
    const QString strText = QString::fromStdString(FloorLines(m_Source ? m_Source() : m_Floors));
    if (m_pList->toPlainText() != strText)
        m_pList->setPlainText(strText);
}

void CFloorListDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    Refill();
}

bool CFloorListDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList->viewport() && pEvent->type() == QEvent::Paint)
        Refill();
    return QDialog::eventFilter(pWatched, pEvent);
}
