#include "shell/TimingDialogBar.h"

#include "platform/Messages.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace
{
const char* const kInfinity = "∞"; // string 12278

QString FormatDouble(double d)
{
    return QString::number(d, 'g', 15);
}
} // namespace

bool CInitDialogBar::Create()
{
    CreateControls();
    return OnInitDialogBar();
}

CTimingDialogBar::CTimingDialogBar(QWidget* pParent) : CInitDialogBar(pParent)
{
    setObjectName("TimingBar");
}

void CTimingDialogBar::CreateControls()
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->setSpacing(3);
    auto AddLabel = [this, pLayout](int nId, const char* pszText, QLayout* pInto = nullptr)
    {
        auto* pLabel = new QLabel(QString::fromUtf8(pszText), this);
        pLabel->setAlignment(Qt::AlignCenter);
        (pInto ? pInto : pLayout)->addWidget(pLabel);
        if (nId != 0)
            m_Controls[nId] = pLabel;
        return pLabel;
    };
    auto AddButton = [this](int nId, const char* pszText, QLayout* pInto, bool bFlat)
    {
        auto* pButton = new QPushButton(QString::fromUtf8(pszText), this);
        pButton->setFlat(bFlat);
        pInto->addWidget(pButton);
        m_Controls[nId] = pButton;
        connect(pButton, &QPushButton::clicked, this, [this, nId] { emit command(nId); });
        return pButton;
    };
    auto AddEdit = [this](int nId, QLayout* pInto)
    {
        auto* pEdit = new QLineEdit(this);
        pEdit->setAlignment(Qt::AlignCenter);
        pInto->addWidget(pEdit);
        m_Controls[nId] = pEdit;
        return pEdit;
    };

    AddLabel(1213, "现在时间");
    AddLabel(1064, "00:00:00");
    AddLabel(1214, "执行时间");
    AddLabel(1068, "00:00:00");

    auto* pSimGroup = new QGroupBox(QString::fromUtf8("模拟时间"), this);
    auto* pSim = new QVBoxLayout(pSimGroup);
    AddLabel(1069, "1998/01/01", pSim);
    AddLabel(1067, "00:00:00", pSim);
    AddButton(33663, "设定初始值", pSim, true);
    AddButton(32875, "重置", pSim, true);
    pLayout->addWidget(pSimGroup);

    AddLabel(1218, "模拟的长度");
    QLineEdit* pEnd = AddEdit(1060, pLayout);
    pEnd->installEventFilter(this);
    AddButton(1072, "设定", pLayout, false);

    auto* pModeGroup = new QGroupBox(QString::fromUtf8("时间模式"), this);
    m_Controls[1216] = pModeGroup;
    auto* pMode = new QVBoxLayout(pModeGroup);
    for (const auto& [nId, pszText] :
         {std::pair{33632, "现实时间"}, std::pair{33633, "固定时间间隔"}})
    {
        auto* pRadio = new QRadioButton(QString::fromUtf8(pszText), pModeGroup);
        pMode->addWidget(pRadio);
        m_Controls[nId] = pRadio;
        const int nCommand = nId;
        connect(pRadio, &QRadioButton::clicked, this, [this, nCommand] { emit command(nCommand); });
    }
    AddEdit(1059, pMode);
    AddButton(1071, "设定", pMode, false);
    pLayout->addWidget(pModeGroup);

    auto* pRunGroup = new QGroupBox(this);
    auto* pRun = new QVBoxLayout(pRunGroup);
    AddButton(32772, "开始", pRun, true);
    AddLabel(1217, "1Frame 时间", pRun);
    AddLabel(1053, "0", pRun);
    pLayout->addWidget(pRunGroup);
    pLayout->addStretch(1);

    // The texts that change while the program runs keep one size, so that writing one repaints
    // that text alone and never lays out the main window again.
    for (int nId : {1064, 1068, 1069, 1067, 1053})
    {
        QWidget* pLabel = m_Controls[nId];
        pLabel->setFixedSize(pLabel->fontMetrics().horizontalAdvance("00000/00000"),
                             pLabel->sizeHint().height());
        pLabel->parentWidget()->layout()->setAlignment(pLabel, Qt::AlignHCenter);
    }
}

bool CTimingDialogBar::OnInitDialogBar()
{
    return UpdateTimingData(false) || true;
}

QWidget* CTimingDialogBar::GetControl(int nId) const
{
    const auto it = m_Controls.find(nId);
    return it == m_Controls.end() ? nullptr : it->second;
}

static QString ControlText(QWidget* pControl)
{
    if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        return pLabel->text();
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        return pEdit->text();
    if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        return pButton->text();
    return QString();
}

std::string CTimingDialogBar::GetControlText(int nId) const
{
    return ControlText(GetControl(nId)).toStdString();
}

void CTimingDialogBar::SetControlText(int nId, const std::string& strText)
{
    // Written whenever asked (the frame's clock texts compare before they ask); only an edit
    // field keeps an unchanged text, so that its caret stays where the user put it.
    QWidget* pControl = GetControl(nId);
    const QString str = QString::fromStdString(strText);
    if (pControl == nullptr ||
        (qobject_cast<QLineEdit*>(pControl) != nullptr && ControlText(pControl) == str))
        return;
    ++m_WriteCounts[nId];
    if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        pLabel->setText(str);
    else if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        pEdit->setText(str);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        pButton->setText(str);
}

int CTimingDialogBar::GetWriteCount(int nId) const
{
    const auto it = m_WriteCounts.find(nId);
    return it == m_WriteCounts.end() ? 0 : it->second;
}

void CTimingDialogBar::SetButtonState(int nId, bool bEnabled, int nCheck,
                                      const std::string& strText)
{
    QWidget* pControl = GetControl(nId);
    if (pControl == nullptr)
        return;
    if (pControl->isEnabled() != bEnabled)
        pControl->setEnabled(bEnabled);
    if (auto* pRadio = qobject_cast<QRadioButton*>(pControl))
    {
        if (pRadio->isChecked() != (nCheck != 0))
            pRadio->setChecked(nCheck != 0);
    }
    if (!strText.empty())
        SetControlText(nId, strText);
}

bool CTimingDialogBar::ExchangeOnce(bool bSaveAndValidate)
{
    auto* pEnd = qobject_cast<QLineEdit*>(GetControl(1060));
    auto* pStep = qobject_cast<QLineEdit*>(GetControl(1059));
    if (pEnd == nullptr || pStep == nullptr)
        return false;
    bool bResult = true;
    if (bSaveAndValidate)
    {
        if (pEnd->text() == QString::fromUtf8(kInfinity))
            pEnd->setText("0");
        // In the dialog's order, step time first: each valid value is taken, and the first
        // refused one ends the exchange with its message. A value outside its range is refused
        // rather than taken, so the document never runs with it.
        bool bOk = false;
        const double dStep = pStep->text().trimmed().toDouble(&bOk);
        if (!bOk || !std::isfinite(dStep) || dStep < 0.0 || dStep > 100.0)
        {
            ShowMessageBox(bOk ? "Please enter a number between 0 and 100."
                               : "Please enter a number.",
                           MB_OK | MB_ICONWARNING);
            pStep->setFocus();
            pStep->selectAll();
            bResult = false;
        }
        else
        {
            m_dStepTime = dStep;
            const int nEnd = pEnd->text().trimmed().toInt(&bOk);
            if (!bOk || nEnd < 0 || nEnd > 8640000)
            {
                ShowMessageBox(bOk ? "Please enter an integer between 0 and 8640000."
                                   : "Please enter an integer.",
                               MB_OK | MB_ICONWARNING);
                pEnd->setFocus();
                pEnd->selectAll();
                bResult = false;
            }
            else
                m_nEndTime = nEnd;
        }
    }
    else
    {
        pStep->setText(FormatDouble(m_dStepTime));
        pEnd->setText(QString::number(m_nEndTime));
    }
    if (pEnd->text() == "0")
        pEnd->setText(QString::fromUtf8(kInfinity));
    return bResult;
}

bool CTimingDialogBar::UpdateTimingData(bool bSaveAndValidate)
{
    if (m_bBusy)
    {
        // A request made inside a running exchange (from a message loop under a message box)
        // runs once when that exchange ends; the last direction counts.
        m_bPending = true;
        m_bPendingDirection = bSaveAndValidate;
        return false;
    }
    m_bBusy = true;
    bool bResult = ExchangeOnce(bSaveAndValidate);
    m_bBusy = false;
    if (!m_bPending)
        return bResult;
    // The pending request runs with the busy flag clear, so that one made while it runs is
    // carried out at once instead of waiting for an exchange that may never come.
    bResult = ExchangeOnce(m_bPendingDirection);
    m_bPending = false;
    return bResult;
}

void CTimingDialogBar::ShowTimingData(double dStep, int nEndTime)
{
    m_dStepTime = dStep;
    m_nEndTime = nEndTime;
    UpdateTimingData(false);
}

void CTimingDialogBar::OnKillFocusEndTime()
{
    auto* pEnd = qobject_cast<QLineEdit*>(GetControl(1060));
    if (pEnd != nullptr && pEnd->text() == "0")
    {
        pEnd->setText(QString::fromUtf8(kInfinity));
        m_nEndTime = 0;
    }
}

bool CTimingDialogBar::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusOut && pObject == GetControl(1060))
        OnKillFocusEndTime();
    return CInitDialogBar::eventFilter(pObject, pEvent);
}
