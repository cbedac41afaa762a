/*
 * Builds a form of eight number fields from one table and carries their texts to and from a set of
 * navigation parameters. The constructor makes one edit per table row, SetValues fills the edits,
 * and Exchange parses them back in the same row order. OK goes through Exchange and closes the
 * dialog only when that succeeds; Cancel leaves the stored values as they were.
 */
#include "shell/CameraSettingsDialog.h"

#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace
{
struct SField
{
    int m_nId;
    const char* m_pszLabel;
    // Ties the row to its parameter, so the same loop can read or write it in whichever
    // SNavigationParameters object it is given.
    float SNavigationParameters::*m_pValue;
    bool m_bRange;
    // Both bounds are themselves accepted; they are read only when m_bRange is set, so the rows
    // without a range hold 0 here.
    float m_fMin, m_fMax;
    bool m_bLength; // shown with the unit name
};

const SField kFields[] = {
    {1185, "X轴方向整体移动率", &SNavigationParameters::m_fStepX, true, 0.0f, 100.0f, false},
    {1186, "Y轴方向整体移动率", &SNavigationParameters::m_fStepZ, true, 0.0f, 100.0f, false},
    {1187, "旋转率", &SNavigationParameters::m_fAngleStep, true, 0.0f, 100.0f, false},
    {1188, "伸缩率", &SNavigationParameters::m_fZoomFactor, true, 0.1f, 0.99f, false},
    {2153, "视线的最小值\n(焦点距离最小值)", &SNavigationParameters::m_fMinDistance, false, 0, 0,
     true},
    {2152, "近侧切面直径\n最小值", &SNavigationParameters::m_fMinNearClip, false, 0, 0, true},
    {2149, "近侧切面直径 = ×", &SNavigationParameters::m_fNearFactor, false, 0, 0, false},
    {2150, "＋", &SNavigationParameters::m_fNearOffset, false, 0, 0, true},
};
} // namespace

CCameraSettingsDialog::CCameraSettingsDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("摄像设置"));
    auto* pGrid = new QGridLayout(this);
    int nRow = 0;
    for (const SField& field : kFields)
    {
        pGrid->addWidget(new QLabel(QString::fromUtf8(field.m_pszLabel), this), nRow, 0);
        auto* pEdit = new QLineEdit(this);
        m_Edits[field.m_nId] = pEdit;
        pGrid->addWidget(pEdit, nRow, 1);
        if (field.m_bLength)
        {
            auto* pUnit = new QLabel("m", this);
            pUnit->setObjectName("unit");
            pGrid->addWidget(pUnit, nRow, 2);
        }
        ++nRow;
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CCameraSettingsDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CCameraSettingsDialog::reject);
    pGrid->addWidget(pButtons, nRow, 0, 1, 3);
}

QLineEdit* CCameraSettingsDialog::GetEdit(int nId) const
{
    const auto it = m_Edits.find(nId);
    return it == m_Edits.end() ? nullptr : it->second;
}

// Only the unit labels change with strUnit: the numbers are shown as passed, so lengths must
// already be in that unit.
void CCameraSettingsDialog::SetValues(const SNavigationParameters& values,
                                      const std::string& strUnit)
{
    m_Values = values;
    // Six significant digits are shown, so 1234.567 appears as 1234.57, and that text is what
    // Exchange reads back.
    for (const SField& field : kFields)
        m_Edits[field.m_nId]->setText(QString::number(values.*field.m_pValue, 'g', 6));
    for (QLabel* pUnit : findChildren<QLabel*>("unit"))
        pUnit->setText(QString::fromStdString(strUnit));
}

bool CCameraSettingsDialog::Exchange()
{
    // The edits go into a copy, so a failure in a later row leaves m_Values untouched by the rows
    // before it.
    SNavigationParameters values = m_Values;
    for (const SField& field : kFields)
    {
        QLineEdit* pEdit = m_Edits[field.m_nId];
        bool bOk = false;
        const float f = pEdit->text().trimmed().toFloat(&bOk);
        // toFloat accepts "nan" and "inf" as numbers; a NaN would also pass the range test below,
        // as both its comparisons are false.
        if (!bOk || !std::isfinite(f))
        {
            ShowMessageBox("Please enter a number.", MB_OK | MB_ICONWARNING);
            pEdit->setFocus();
            return false;
        }
        if (field.m_bRange && (f < field.m_fMin || f > field.m_fMax))
        {
            ShowMessageBox("Please enter a number between " +
                               QString::number(field.m_fMin).toStdString() + " and " +
                               QString::number(field.m_fMax).toStdString() + ".",
                           MB_OK | MB_ICONWARNING);
            pEdit->setFocus();
            return false;
        }
        values.*field.m_pValue = f;
    }
    m_Values = values;
    return true;
}

void CCameraSettingsDialog::accept()
{
    if (Exchange())
        QDialog::accept();
}
