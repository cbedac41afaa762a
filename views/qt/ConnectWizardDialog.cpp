#include "views/qt/ConnectWizardDialog.h"

#include "elements/GLElement.h"
#include "platform/Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Safeguards.h"

namespace
{
QString Text(unsigned nId)
{
    return QString::fromStdString(LoadResourceString(nId));
}

constexpr unsigned kKindTexts[3] = {12417, 12418, 12419};
} // namespace

CConnectWizardDialog::CConnectWizardDialog(CGLElement* pFirst, CGLElement* pSecond,
                                           QWidget* pParent)
    : QDialog(pParent), m_pFirst(pFirst), m_pSecond(pSecond)
{
    setFixedSize(430, 345);
    m_Choice.m_nFirstKind = pFirst->GetShapeKind();
    m_Choice.m_nSecondKind = pSecond->GetShapeKind();

    auto* pFrame = new QLabel(this);
    pFrame->setFrameShape(QFrame::Box);
    pFrame->setGeometry(20, 20, 215, 40);
    m_Controls[IDC_KIND_FRAME] = pFrame;
    AddRadio(IDC_STRAIGHT, 30, 38, 45, QStringLiteral("直线"))->setChecked(true);
    AddRadio(IDC_TURN, 100, 38, 50, QStringLiteral("转向"));
    AddRadio(IDC_CURVE, 170, 38, 55, QStringLiteral("曲线"));
    AddPicture(IDC_KIND_PICTURE, 50, 70, 312, 192);
    auto* pKindText = new QLabel(Text(kKindTexts[0]), this);
    pKindText->setGeometry(60, 270, 300, 13);
    m_Controls[IDC_KIND_TEXT] = pKindText;

    auto* pFirstLabel = new QLabel(QString::fromStdString(pFirst->GetName()), this);
    pFirstLabel->setGeometry(22, 20, 93, 12);
    m_Controls[IDC_FIRST_LABEL] = pFirstLabel;
    auto* pSecondLabel = new QLabel(QString::fromStdString(pSecond->GetName()), this);
    pSecondLabel->setGeometry(225, 20, 95, 12);
    m_Controls[IDC_SECOND_LABEL] = pSecondLabel;
    AddPicture(IDC_FIRST_PICTURE, 20, 40, 184, 184);
    AddPicture(IDC_SECOND_PICTURE, 220, 40, 184, 184);
    // Line buttons: main, then one branch or branches 1 and 2.
    const auto LineTexts = [](int nLines)
    {
        return nLines == 3 ? QStringList{Text(12420), Text(12422), Text(12423)}
                           : QStringList{Text(12420), Text(12421), Text(12423)};
    };
    const QStringList first = LineTexts(FirstLineCount(m_Choice.m_nFirstKind));
    const QStringList second = LineTexts(SecondLineCount(m_Choice.m_nSecondKind));
    for (int i = 0; i < 3; ++i)
    {
        const int y = 235 + 20 * i, w = i == 2 ? 48 : 45;
        AddRadio(IDC_FIRST_LINE + i, 50, y, w, first[i])->setChecked(i == 0);
        AddRadio(IDC_SECOND_LINE + i, 265, y, w, second[i])->setChecked(i == 0);
    }

    auto* pNext = new QPushButton(Text(660), this);
    pNext->setGeometry(300, 310, 80, 23);
    pNext->setDefault(true);
    m_Controls[IDC_NEXT] = pNext;
    auto* pBack = new QPushButton(QStringLiteral("上一步"), this);
    pBack->setGeometry(180, 310, 80, 23);
    m_Controls[IDC_BACK] = pBack;
    auto* pCancel = new QPushButton(QStringLiteral("取消"), this);
    pCancel->setGeometry(50, 310, 80, 23);
    m_Controls[IDCANCEL] = pCancel;
    connect(pNext, &QPushButton::clicked, this, &CConnectWizardDialog::OnNext);
    connect(pBack, &QPushButton::clicked, this, &CConnectWizardDialog::OnBack);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    const int aKindIds[3] = {IDC_STRAIGHT, IDC_TURN, IDC_CURVE};
    for (int i = 0; i < 3; ++i)
    {
        connect(static_cast<QRadioButton*>(m_Controls[aKindIds[i]]), &QRadioButton::clicked, this,
                [this, i] { OnKind(i + 1); });
        connect(static_cast<QRadioButton*>(m_Controls[IDC_FIRST_LINE + i]), &QRadioButton::clicked,
                this, [this, i] { OnLine(true, i + 1); });
        connect(static_cast<QRadioButton*>(m_Controls[IDC_SECOND_LINE + i]), &QRadioButton::clicked,
                this, [this, i] { OnLine(false, i + 1); });
    }
    ShowPage(1);
}

QWidget* CConnectWizardDialog::GetControl(int nId) const
{
    const auto it = m_Controls.find(nId);
    return it != m_Controls.end() ? it->second : nullptr;
}

QRadioButton* CConnectWizardDialog::AddRadio(int nId, int x, int y, int w, const QString& strText)
{
    auto* p = new QRadioButton(strText, this);
    // Each button keeps its own state: the handlers clear the others of its group.
    p->setAutoExclusive(false);
    p->setGeometry(x, y, w, 12 + 6);
    m_Controls[nId] = p;
    return p;
}

QLabel* CConnectWizardDialog::AddPicture(int nId, int x, int y, int w, int h)
{
    // The pictures of the choices are not among the program's resources: each box is a frame
    // labelled with what it stands for.
    auto* p = new QLabel(this);
    p->setFrameShape(QFrame::Box);
    p->setAlignment(Qt::AlignCenter);
    p->setWordWrap(true);
    p->setGeometry(x, y, w, h);
    m_Controls[nId] = p;
    return p;
}

int CConnectWizardDialog::FirstLineCount(int nKind)
{
    switch (nKind)
    {
    case 6:
    case 7:
    case 8:
    case 14:
    case 15:
        return 2;
    case 9:
        return 3;
    default:
        return 0;
    }
}

int CConnectWizardDialog::SecondLineCount(int nKind)
{
    if (nKind == 13)
        return 3;
    return nKind > 9 ? 2 : 0;
}

void CConnectWizardDialog::OnKind(int nKind)
{
    m_Choice.m_nKind = nKind;
    const int aIds[3] = {IDC_STRAIGHT, IDC_TURN, IDC_CURVE};
    for (int i = 0; i < 3; ++i)
        static_cast<QRadioButton*>(m_Controls[aIds[i]])->setChecked(i + 1 == nKind);
    auto* pText = static_cast<QLabel*>(m_Controls[IDC_KIND_TEXT]);
    pText->setText(Text(kKindTexts[nKind - 1]));
    pText->resize(300, nKind == 2 ? 40 : 13);
    UpdatePictures();
}

void CConnectWizardDialog::OnLine(bool bFirst, int nLine)
{
    (bFirst ? m_Choice.m_nFirstLine : m_Choice.m_nSecondLine) = nLine;
    const int nBase = bFirst ? IDC_FIRST_LINE : IDC_SECOND_LINE;
    for (int i = 0; i < 3; ++i)
        static_cast<QRadioButton*>(m_Controls[nBase + i])->setChecked(i + 1 == nLine);
    UpdatePictures();
}

void CConnectWizardDialog::OnNext()
{
    if (m_nPage == 1)
    {
        ShowPage(2);
        return;
    }
    if (CConveyerConnector(m_pFirst, m_pSecond).Check(m_Choice))
        accept();
}

void CConnectWizardDialog::OnBack()
{
    if (m_nPage == 2)
        ShowPage(1);
}

void CConnectWizardDialog::ShowPage(int nPage)
{
    m_nPage = nPage;
    const bool bFirstPage = nPage == 1;
    for (int nId :
         {IDC_KIND_FRAME, IDC_STRAIGHT, IDC_TURN, IDC_CURVE, IDC_KIND_PICTURE, IDC_KIND_TEXT})
        m_Controls[nId]->setVisible(bFirstPage);
    for (int nId : {IDC_FIRST_PICTURE, IDC_SECOND_PICTURE, IDC_FIRST_LABEL, IDC_SECOND_LABEL})
        m_Controls[nId]->setVisible(!bFirstPage);
    const int nFirst = FirstLineCount(m_Choice.m_nFirstKind);
    const int nSecond = SecondLineCount(m_Choice.m_nSecondKind);
    for (int i = 0; i < 3; ++i)
    {
        m_Controls[IDC_FIRST_LINE + i]->setVisible(!bFirstPage && i < nFirst);
        m_Controls[IDC_SECOND_LINE + i]->setVisible(!bFirstPage && i < nSecond);
    }
    static_cast<QPushButton*>(m_Controls[IDC_NEXT])
        ->setText(bFirstPage ? Text(660) : QStringLiteral("完了"));
    m_Controls[IDC_BACK]->setEnabled(!bFirstPage);
    UpdatePictures();
}

void CConnectWizardDialog::UpdatePictures()
{
    static_cast<QLabel*>(m_Controls[IDC_KIND_PICTURE])
        ->setText(Text(kKindTexts[m_Choice.m_nKind - 1]).section('\n', 0, 0));
    const auto Describe = [](CGLElement* p, int nLines, int nLine, QLabel* pBox)
    {
        QString str = QString::fromStdString(p->GetName());
        if (nLines > 0)
            str += '\n' + Text(nLine == 1 ? 12420 : nLines == 3 ? 12420 + nLine : 12421);
        pBox->setText(str);
    };
    Describe(m_pFirst, FirstLineCount(m_Choice.m_nFirstKind), m_Choice.m_nFirstLine,
             static_cast<QLabel*>(m_Controls[IDC_FIRST_PICTURE]));
    Describe(m_pSecond, SecondLineCount(m_Choice.m_nSecondKind), m_Choice.m_nSecondLine,
             static_cast<QLabel*>(m_Controls[IDC_SECOND_PICTURE]));
}
