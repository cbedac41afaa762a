/*
 * Lets the user pick a kind of connection and then a line for each of two elements, and gathers
 * the answers in m_Choice. The constructor builds the controls of both pages once, keyed by id in
 * m_Controls, and ShowPage only hides, shows and relabels them. A click on a radio button goes to
 * OnKind or OnLine, which write the choice, set the group's check marks and end in UpdatePictures.
 * That turns the choice into picture ids and has ShowPicture render each SVG that is not shown
 * yet. The dialog is accepted only when the connector's check passes on page 2.
 */
#include "views/qt/ConnectWizardDialog.h"

#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>

#include <cstdint>
#include <span>

#include "platform/Safeguards.h"

namespace
{
QString Text(unsigned nId)
{
    return QString::fromStdString(LoadResourceString(nId));
}

// String ids indexed by kind of connection minus 1, so a kind must be 1 to 3 before it is looked
// up here.
constexpr unsigned kKindTexts[3] = {12417, 12418, 12419};

// The bitmaps of each element kind 1..15: as the first element by line 1..3, and as the second.
struct SWizardPictures
{
    // Column 0 is the main line; a 0 in a later column means that the element has no such line.
    int anFirst[3];
    int anSecond[3];
};
// Row nKind - 1 belongs to element kind nKind. The count of non-zero columns matches
// FirstLineCount and SecondLineCount where those offer buttons: kind 9 has three pictures as the
// first element and one as the second. A change to either side needs the same change in the other.
constexpr SWizardPictures kWizardPictures[15] = {
    {{396, 0, 0}, {395, 0, 0}},     {{400, 0, 0}, {399, 0, 0}},     {{398, 0, 0}, {397, 0, 0}},
    {{364, 0, 0}, {408, 0, 0}},     {{362, 0, 0}, {361, 0, 0}},     {{422, 405, 0}, {372, 0, 0}},
    {{367, 368, 0}, {407, 0, 0}},   {{370, 371, 0}, {369, 0, 0}},   {{403, 402, 401}, {404, 0, 0}},
    {{389, 0, 0}, {388, 390, 0}},   {{383, 0, 0}, {382, 384, 0}},   {{386, 0, 0}, {385, 387, 0}},
    {{392, 0, 0}, {391, 393, 394}}, {{411, 412, 0}, {409, 410, 0}}, {{415, 416, 0}, {413, 414, 0}},
};
} // namespace

// Registers the wizard's pictures compiled into the program (one SVG per bitmap id).
void RegisterConnectWizardImages();

CConnectWizardDialog::CConnectWizardDialog(CGLElement* pFirst, CGLElement* pSecond,
                                           QWidget* pParent)
    : QDialog(pParent), m_pFirst(pFirst), m_pSecond(pSecond)
{
    RegisterConnectWizardImages(); // once per program; again does nothing
    setFixedSize(430, 345);
    // The kinds are read once here; the line buttons and the pictures work from these copies
    // afterwards.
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
        // The second button's text depends on whether there is one branch or two. The third text
        // is needed even for two lines, since three buttons are built in any case and ShowPage
        // hides the surplus.
        return nLines == 3 ? QStringList{Text(12420), Text(12422), Text(12423)}
                           : QStringList{Text(12420), Text(12421), Text(12423)};
    };
    const QStringList first = LineTexts(FirstLineCount(m_Choice.m_nFirstKind));
    const QStringList second = LineTexts(SecondLineCount(m_Choice.m_nSecondKind));
    for (int i = 0; i < 3; ++i)
    {
        const int y = 235 + 20 * i, w = i == 2 ? 48 : 45;
        // The ids of a group must be consecutive, because the handlers and ShowPage also reach the
        // buttons as base + i: 2082, 2083 and 2084 for the first element.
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
    // The ids of the three kinds have a gap (2076, 2078, 2079), so they are listed rather than
    // counted up from a base.
    const int aKindIds[3] = {IDC_STRAIGHT, IDC_TURN, IDC_CURVE};
    for (int i = 0; i < 3; ++i)
    {
        // Connected to clicked and not to toggled: setChecked in the handlers does not emit
        // clicked, so they never call themselves again.
        connect(static_cast<QRadioButton*>(m_Controls[aKindIds[i]]), &QRadioButton::clicked, this,
                [this, i] { OnKind(i + 1); });
        connect(static_cast<QRadioButton*>(m_Controls[IDC_FIRST_LINE + i]), &QRadioButton::clicked,
                this, [this, i] { OnLine(true, i + 1); });
        connect(static_cast<QRadioButton*>(m_Controls[IDC_SECOND_LINE + i]), &QRadioButton::clicked,
                this, [this, i] { OnLine(false, i + 1); });
    }
    // Comes last, as ShowPage uses the controls of both pages without a null check. It also draws
    // the first pictures, so m_Choice must hold a kind of 1 to 3 by now.
    ShowPage(1);
}

QWidget* CConnectWizardDialog::GetControl(int nId) const
{
    // Looks up with find, since operator[] would add a null entry for an unknown id.
    const auto it = m_Controls.find(nId);
    return it != m_Controls.end() ? it->second : nullptr;
}

QRadioButton* CConnectWizardDialog::AddRadio(int nId, int x, int y, int w, const QString& strText)
{
    auto* p = new QRadioButton(strText, this);
    // Each button keeps its own state: the handlers clear the others of its group.
    p->setAutoExclusive(false);
    // Laid out 12 high, plus 6: the style's round indicator is taller and would be cut off.
    p->setGeometry(x, y, w, 12 + 6);
    m_Controls[nId] = p;
    return p;
}

QLabel* CConnectWizardDialog::AddPicture(int nId, int x, int y, int w, int h)
{
    auto* p = new QLabel(this);
    p->setFrameShape(QFrame::Box);
    p->setAlignment(Qt::AlignCenter);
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

// Counts inlets, which differ from the exits counted above: kind 13 offers three lines as the
// second element and none as the first.
int CConnectWizardDialog::SecondLineCount(int nKind)
{
    if (nKind == 13)
        return 3;
    return nKind > 9 ? 2 : 0;
}

// Takes a kind of 1 to 3. With auto-exclusion off, a click on the checked button would uncheck it,
// so the loop sets all three and thereby checks the chosen one again.
void CConnectWizardDialog::OnKind(int nKind)
{
    m_Choice.m_nKind = nKind;
    const int aIds[3] = {IDC_STRAIGHT, IDC_TURN, IDC_CURVE};
    for (int i = 0; i < 3; ++i)
        static_cast<QRadioButton*>(m_Controls[aIds[i]])->setChecked(i + 1 == nKind);
    auto* pText = static_cast<QLabel*>(m_Controls[IDC_KIND_TEXT]);
    pText->setText(Text(kKindTexts[nKind - 1]));
    // The text of kind 2 gets a taller label than the one-line height of the others.
    pText->resize(300, nKind == 2 ? 40 : 13);
    UpdatePictures();
}

void CConnectWizardDialog::OnLine(bool bFirst, int nLine)
{
    (bFirst ? m_Choice.m_nFirstLine : m_Choice.m_nSecondLine) = nLine;
    // Picks the group to update; the other element's buttons and line stay as they are.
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
    // Page 1 moves on without a check; only here is the whole choice tested. On a refusal the
    // dialog stays on page 2 with the choice kept.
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
    // A button shows only when its index is below the line count: a first element of kind 7 shows
    // two, one of kind 4 none.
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

int CConnectWizardDialog::KindPictureId(int nKind)
{
    switch (nKind)
    {
    case 1:
        return 380;
    case 2:
        return 381;
    case 3:
        return 379;
    default:
        return 0;
    }
}

int CConnectWizardDialog::ElementPictureId(bool bFirst, int nKind, int nLine)
{
    if (nKind < 1 || nKind > 15 || nLine < 1 || nLine > 3)
        return 0;
    const SWizardPictures& pictures = kWizardPictures[nKind - 1];
    const int* pnIds = bFirst ? pictures.anFirst : pictures.anSecond;
    // A line the element does not have shows its main line.
    return pnIds[nLine - 1] != 0 ? pnIds[nLine - 1] : pnIds[0];
}

int CConnectWizardDialog::GetPictureId(int nBox) const
{
    const auto it = m_PictureIds.find(nBox);
    return it != m_PictureIds.end() ? it->second : 0;
}

void CConnectWizardDialog::ShowPicture(int nBox, int nPictureId)
{
    auto* pBox = static_cast<QLabel*>(m_Controls[nBox]);
    // Skips rendering when the box already shows this picture. A box asked for the first time gets
    // the id 0 from operator[], so a request for 0 returns at once and leaves it empty.
    if (m_PictureIds[nBox] == nPictureId && (nPictureId == 0 || !pBox->pixmap().isNull()))
        return;
    m_PictureIds[nBox] = nPictureId;
    const std::span<const std::uint8_t> bytes =
        nPictureId != 0 ? FindResource(static_cast<unsigned>(nPictureId), "SVG")
                        : std::span<const std::uint8_t>();
    // fromRawData does not copy, so the resource bytes must stay valid while the renderer lives,
    // which is until this method returns.
    QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));
    if (bytes.empty() || !renderer.isValid())
    {
        pBox->clear(); // a kind without a picture shows an empty frame
        // Recording 0 rather than the failed id makes the next request for that id try again.
        m_PictureIds[nBox] = 0;
        return;
    }
    // Drawn to fill the box inside its frame.
    const QRect inner = pBox->contentsRect();
    QPixmap pixmap(inner.size());
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pBox->setPixmap(pixmap);
}

void CConnectWizardDialog::UpdatePictures()
{
    auto* pKindBox = static_cast<QLabel*>(m_Controls[IDC_KIND_PICTURE]);
    // The tool tip takes just the first line of the kind's text, which may have several.
    pKindBox->setToolTip(Text(kKindTexts[m_Choice.m_nKind - 1]).section('\n', 0, 0));
    ShowPicture(IDC_KIND_PICTURE, KindPictureId(m_Choice.m_nKind));
    ShowPicture(IDC_FIRST_PICTURE,
                ElementPictureId(true, m_Choice.m_nFirstKind, m_Choice.m_nFirstLine));
    ShowPicture(IDC_SECOND_PICTURE,
                ElementPictureId(false, m_Choice.m_nSecondKind, m_Choice.m_nSecondLine));
}
