/*
 * Lets the user edit the lines, alignment, direction, board and two colours of a 3D text through a
 * working copy. The constructor reads the text object once and keeps no reference to it. Radio
 * buttons and colour swatches update the copy as they are used, while the lines, the board flag
 * and the float colours are collected in accept(). Nothing reaches a text object until the caller
 * passes one to ApplyTo after OK.
 */
#include "shell/Text3DDialog.h"

#include "elements/GL3DText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

CText3DDialog::CText3DDialog(CGL3DText& text, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("输入3D文字"));
    m_Lines = text.GetLines();
    m_nAlignment = text.GetAlignment();
    m_bBoardVisible = text.IsBoardVisible();
    m_nForm = text.GetForm();
    m_nColor1 = ToColorValue(text.GetColor1R(), text.GetColor1G(), text.GetColor1B());
    m_nColor2 = ToColorValue(text.GetColor2R(), text.GetColor2G(), text.GetColor2B());

    auto* pLayout = new QGridLayout(this);
    m_pLines = new QPlainTextEdit(this);
    QStringList lines;
    for (const std::string& strLine : m_Lines)
        lines << QString::fromStdString(strLine);
    m_pLines->setPlainText(lines.join('\n'));
    m_pLines->moveCursor(QTextCursor::End);
    pLayout->addWidget(m_pLines, 0, 0, 1, 2);

    auto AddRadios = [&](const char* pszTitle,
                         std::initializer_list<std::pair<int, const char*>> items, int nChecked,
                         int nRow, int nColumn)
    {
        // Radio buttons exclude each other among those with the same parent, so a box of its own
        // for each set keeps alignment and direction independent.
        auto* pBox = new QGroupBox(QString::fromUtf8(pszTitle), this);
        auto* pBoxLayout = new QVBoxLayout(pBox);
        int nIndex = 0;
        for (const auto& [nId, pszText] : items)
        {
            auto* pRadio = new QRadioButton(QString::fromUtf8(pszText), pBox);
            // nChecked is a position in the list, not a control id. A value outside the list
            // checks nothing, and the member keeps that value until the user picks a button.
            pRadio->setChecked(nIndex++ == nChecked);
            pBoxLayout->addWidget(pRadio);
            m_Buttons[nId] = pRadio;
        }
        pLayout->addWidget(pBox, nRow, nColumn);
    };
    AddRadios("对齐", {{IDC_LEFT, "左"}, {IDC_CENTRE, "中"}, {IDC_RIGHT, "右"}}, m_nAlignment, 1,
              0);
    AddRadios("方向", {{IDC_FIXED, "固定"}, {IDC_FACING, "面向视点"}}, m_nForm, 1, 1);
    // Switching raises toggled for both the button going off and the one coming on; only the
    // latter may write. Choosing right stores 1006 - 1004 = 2, so the ids must stay consecutive
    // and in the order of the alignment values. Connecting after the initial setChecked keeps
    // set-up from writing at all.
    for (int nId : {IDC_LEFT, IDC_CENTRE, IDC_RIGHT})
        connect(m_Buttons[nId], &QAbstractButton::toggled, this,
                [this, nId](bool bOn) { m_nAlignment = bOn ? nId - IDC_LEFT : m_nAlignment; });
    for (int nId : {IDC_FIXED, IDC_FACING})
        connect(m_Buttons[nId], &QAbstractButton::toggled, this,
                [this, nId](bool bOn) { m_nForm = bOn ? nId - IDC_FIXED : m_nForm; });

    auto* pBoard = new QCheckBox(QString::fromUtf8("显示底板"), this);
    pBoard->setChecked(m_bBoardVisible != 0);
    m_Buttons[IDC_BOARD] = pBoard;
    pLayout->addWidget(pBoard, 2, 0, 1, 2);

    for (int nId : {IDC_COLOR1, IDC_COLOR2})
    {
        auto* pSwatch = new QPushButton(this);
        pSwatch->setFlat(true);
        pSwatch->setMinimumSize(48, 20);
        m_Buttons[nId] = pSwatch;
        // The reference names a member, not a loop variable, so the click handler can still write
        // through it long after the constructor has returned.
        std::uint32_t& nValue = nId == IDC_COLOR1 ? m_nColor1 : m_nColor2;
        ShowSwatch(pSwatch, nValue);
        connect(pSwatch, &QPushButton::clicked, this,
                [this, &nValue, pSwatch] { ChooseColor(nValue, pSwatch); });
        pLayout->addWidget(pSwatch, 3, nId - IDC_COLOR1);
    }

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CText3DDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CText3DDialog::reject);
    pLayout->addWidget(pButtons, 4, 0, 1, 2);
}

// Expects components from 0 to 1 and truncates: 0.5 gives 127.5, stored as 127. The mask keeps the
// low byte and does not clamp.
std::uint32_t CText3DDialog::ToColorValue(float r, float g, float b)
{
    auto Byte = [](float f)
    { return static_cast<std::uint32_t>(static_cast<int>(f * 255.0f)) & 0xFFu; };
    return Byte(r) | Byte(g) << 8 | Byte(b) << 16;
}

// Undoes the packing, not the truncation: 127 comes back as about 0.498, so a colour can shift
// slightly on OK even if it was not edited.
void CText3DDialog::FromColorValue(std::uint32_t nValue, float& r, float& g, float& b)
{
    constexpr float kStep = 0.003921569f; // 1 / 255
    r = static_cast<float>(nValue & 0xFF) * kStep;
    g = static_cast<float>((nValue >> 8) & 0xFF) * kStep;
    b = static_cast<float>((nValue >> 16) & 0xFF) * kStep;
}

QAbstractButton* CText3DDialog::GetButton(int nId) const
{
    const auto it = m_Buttons.find(nId);
    // find() is used because operator[] would insert a null entry for an unknown id. The line edit
    // is not in this map, so IDC_LINES gives null too.
    return it == m_Buttons.end() ? nullptr : it->second;
}

void CText3DDialog::ShowSwatch(QAbstractButton* pSwatch, std::uint32_t nValue)
{
    // Red sits in the low byte, while the style sheet wants red first: 0x00FF8000 has red 0, green
    // 128 and blue 255 and becomes #0080ff.
    const QColor colour(static_cast<int>(nValue & 0xFF), static_cast<int>((nValue >> 8) & 0xFF),
                        static_cast<int>((nValue >> 16) & 0xFF));
    pSwatch->setStyleSheet(
        QString("background-color: %1; border: 1px solid gray;").arg(colour.name()));
}

void CText3DDialog::ChooseColor(std::uint32_t& nValue, QAbstractButton* pSwatch)
{
    const QColor start(static_cast<int>(nValue & 0xFF), static_cast<int>((nValue >> 8) & 0xFF),
                       static_cast<int>((nValue >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, this);
    // Cancelling the colour dialog yields an invalid colour; value and swatch then stay as they
    // were.
    if (!chosen.isValid())
        return;
    nValue = static_cast<std::uint32_t>(chosen.red()) |
             static_cast<std::uint32_t>(chosen.green()) << 8 |
             static_cast<std::uint32_t>(chosen.blue()) << 16;
    ShowSwatch(pSwatch, nValue);
}

void CText3DDialog::accept()
{
    // Every line comes back whole (cutting it at 260 characters would lose what was typed); an
    // empty edit gives no line at all.
    m_Lines.clear();
    const QString strText = m_pLines->toPlainText();
    // Splitting an empty string would give one empty line, hence the test. A trailing line break
    // does count: "a" followed by a break gives "a" and an empty line.
    if (!strText.isEmpty())
        for (const QString& strLine : strText.split('\n'))
            m_Lines.push_back(strLine.toStdString());
    FromColorValue(m_nColor1, m_afColor1[0], m_afColor1[1], m_afColor1[2]);
    FromColorValue(m_nColor2, m_afColor2[0], m_afColor2[1], m_afColor2[2]);
    m_bBoardVisible = m_Buttons[IDC_BOARD]->isChecked() ? 1 : 0;
    QDialog::accept();
}

// Call this only after OK: the float colours start at zero and are filled in accept(), so an
// earlier call would set both colours to black.
void CText3DDialog::ApplyTo(CGL3DText& text) const
{
    text.SetForm(m_nForm);
    text.SetBoardVisible(m_bBoardVisible);
    text.SetLines(m_Lines, m_nAlignment);
    text.SetColor1R(m_afColor1[0]);
    text.SetColor1G(m_afColor1[1]);
    text.SetColor1B(m_afColor1[2]);
    text.SetColor2R(m_afColor2[0]);
    text.SetColor2G(m_afColor2[1]);
    text.SetColor2B(m_afColor2[2]);
}
