/*
 * Reads sorter settings from two modal dialogs, converts them from the document's display units
 * and hands them to the selected compact sorter, which makes the trays or outlets.
 * RunSorterGeneratorCommand picks the dialog from the command and the selection. In both dialogs
 * Generate parses the fields, then checks their ranges and only after that calls the sorter, so a
 * refused input leaves it as it was. The dialogs hold plain references to the document and the
 * sorter, which must outlive them.
 */
#include "views/qt/SorterGeneratorDialogs.h"

#include "devices/conveyors/GLCompactSorter.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    IDS_INPUT_INCOMPLETE = 432,
    IDS_OUTLETS_FAILED = 433,
    IDS_STRAIGHT_SORTER_ONLY = 590,
    ID_GENERATE_TRAYS = 33222,
    ID_GENERATE_OUTLETS = 33225,
};

// Gives back the same pointer with its own type, so a control can be made, named and stored in one
// expression. The decimal name is the key GetControl searches for: IDC_PITCH gets the name "1459".
template <class T> T* Named(T* p, int nId)
{
    p->setObjectName(QString::number(nId));
    return p;
}

// QString::number writes six significant digits, so 0.33333333 is shown as 0.333333. Generate
// reads the shown text back, and the digits beyond the sixth are lost on the way.
QLineEdit* NumberEdit(int nId, double dValue)
{
    return Named(new QLineEdit(QString::number(dValue)), nId);
}

// A field read as the dialog's data exchange reads it: a text that is no number is refused with
// the standard message and the field gets the focus, before anything changes.
bool ReadNumber(QLineEdit* p, double& dValue)
{
    bool bOk = false;
    dValue = p->text().trimmed().toDouble(&bOk);
    if (bOk && std::isfinite(dValue))
        return true;
    ShowMessageBox("Please enter a number.", MB_OK | MB_ICONWARNING);
    p->setFocus();
    p->selectAll();
    return false;
}

bool ReadInteger(QLineEdit* p, int& nValue)
{
    bool bOk = false;
    // toInt refuses fractions, exponents and values beyond the range of int: "10" passes, "10.5"
    // and "1e3" do not.
    nValue = p->text().trimmed().toInt(&bOk);
    if (bOk)
        return true;
    ShowMessageBox("Please enter an integer.", MB_OK | MB_ICONWARNING);
    p->setFocus();
    p->selectAll();
    return false;
}

// A row of the dialog's grid: a caption, the control and, for lengths, the unit label.
void AddRow(QGridLayout* pGrid, const char* pszCaption, QWidget* pControl, QWidget* pUnit = nullptr)
{
    // The row count is taken once, before the first insertion. Adding the caption makes the grid
    // grow, so asking again for the control would give the next row.
    const int nRow = pGrid->rowCount();
    // The widgets are made without a parent. The grid belongs to the dialog and turns them into
    // its children, so the dialog deletes them and findChild can reach them.
    pGrid->addWidget(new QLabel(QString::fromUtf8(pszCaption)), nRow, 0);
    pGrid->addWidget(pControl, nRow, 1);
    if (pUnit)
        pGrid->addWidget(pUnit, nRow, 2);
}

// The generate, OK and Cancel buttons; OK and Cancel only close the dialog.
QPushButton* AddButtons(QDialog* pDialog, QGridLayout* pGrid)
{
    const int nRow = pGrid->rowCount();
    auto* pGenerate = Named(new QPushButton(QStringLiteral("生成")), 1151);
    auto* pOk = Named(new QPushButton(QStringLiteral("OK")), 1);
    auto* pCancel = Named(new QPushButton(QStringLiteral("取消")), 2);
    pGrid->addWidget(pGenerate, nRow, 0);
    pGrid->addWidget(pOk, nRow, 1);
    pGrid->addWidget(pCancel, nRow, 2);
    QObject::connect(pOk, &QPushButton::clicked, pDialog, &QDialog::accept);
    QObject::connect(pCancel, &QPushButton::clicked, pDialog, &QDialog::reject);
    // The generate button is returned unconnected, because each dialog ties it to its own
    // Generate. That click does not close the dialog, so the user can generate again with other
    // values.
    return pGenerate;
}
} // namespace

// ---- Trays ----

CTrayGeneratorDialog::CTrayGeneratorDialog(CQoremuDoc& doc, CGLCompactSorter& sorter,
                                           QWidget* pParent)
    : QDialog(pParent), m_Doc(doc), m_Sorter(sorter)
{
    setWindowTitle(QStringLiteral("自动生成货盘"));
    auto* pGrid = new QGridLayout(this);
    const QString strUnit = QString::fromStdString(doc.GetUnitName());
    m_pSizeChoice = Named(new QComboBox, IDC_SIZE_CHOICE);
    m_pSizeChoice->addItems(
        {QStringLiteral("A4 Size (W332xL192) [mm]"), QStringLiteral("A3 Size (W432xL292) [mm]")});
    // The zeros for width and length do not last: ShowSize(0) below replaces them before the
    // dialog is shown.
    m_pWidth = NumberEdit(IDC_TRAY_WIDTH, 0.0);
    m_pLength = NumberEdit(IDC_TRAY_LENGTH, 0.0);
    m_pPitchChoice = Named(new QComboBox, IDC_PITCH_CHOICE);
    m_pPitchChoice->setEditable(true);
    m_pPitchChoice->setInsertPolicy(QComboBox::NoInsert); // a typed pitch joins no list
    for (int nMillimetres : {320, 420, 640, 750})
        m_pPitchChoice->addItem(QString::number(nMillimetres) + QStringLiteral(" [mm]"),
                                nMillimetres);
    m_pPitch = NumberEdit(IDC_PITCH, 0.0);
    // Both speeds start from the sorter's present values, so generating without touching them
    // hands back the same speeds, apart from the rounding of the shown text.
    m_pPuttingSpeed = NumberEdit(IDC_PUTTING_SPEED, doc.ToDisplaySpeed(sorter.GetPuttingSpeed()));
    m_pConveyerSpeed =
        NumberEdit(IDC_CONVEYER_SPEED, doc.ToDisplaySpeed(sorter.GetConveyerSpeed()));
    m_pHeight = NumberEdit(IDC_TRAY_HEIGHT, doc.ToDisplayUnits(0.1));
    AddRow(pGrid, "货盘尺寸", m_pSizeChoice);
    AddRow(pGrid, "宽度", m_pWidth, Named(new QLabel(strUnit), IDC_SIZE_UNIT));
    AddRow(pGrid, "长度", m_pLength);
    AddRow(pGrid, "高度", m_pHeight);
    AddRow(pGrid, "间距", m_pPitchChoice);
    AddRow(pGrid, "", m_pPitch, Named(new QLabel(strUnit), IDC_PITCH_UNIT));
    AddRow(pGrid, "放置速度", m_pPuttingSpeed,
           new QLabel(QString::fromStdString(doc.GetSpeedUnitName())));
    AddRow(pGrid, "搬送速度", m_pConveyerSpeed);
    static const char* const kSides[4] = {"0", "1", "2", "不变"};
    // The radio buttons get this widget as their common parent, and Qt keeps buttons with one
    // parent mutually exclusive. The index in the array is also the side number given to the
    // sorter, with 3 for the last button.
    auto* pSides = new QWidget;
    auto* pSideRow = new QHBoxLayout(pSides);
    for (int i = 0; i < 4; ++i)
    {
        m_apSide[i] = Named(new QRadioButton(QString::fromUtf8(kSides[i])), IDC_SIDE + i);
        pSideRow->addWidget(m_apSide[i]);
    }
    m_apSide[1]->setChecked(true);
    AddRow(pGrid, "货盘的位置", pSides);
    // Called by hand because the list selected its first entry while it was being filled, before
    // its signal was connected.
    ShowSize(0);
    connect(m_pSizeChoice, &QComboBox::currentIndexChanged, this, &CTrayGeneratorDialog::ShowSize);
    connect(m_pPitchChoice, &QComboBox::editTextChanged, this,
            &CTrayGeneratorDialog::ShowPitchOfChoice);
    connect(AddButtons(this, pGrid), &QPushButton::clicked, this, [this] { Generate(); });
}

QWidget* CTrayGeneratorDialog::GetControl(int nId) const
{
    // The search goes through nested children too, so it finds the side buttons inside their own
    // row widget. An id that no control bears gives null.
    return findChild<QWidget*>(QString::number(nId));
}

// Overwrites whatever was typed for width and length. Index 1 takes the second size, and any other
// index the first.
void CTrayGeneratorDialog::ShowSize(int nIndex)
{
    const bool bA3 = nIndex == 1;
    m_pWidth->setText(QString::number(m_Doc.ToDisplayUnits(bA3 ? 0.432 : 0.332)));
    m_pLength->setText(QString::number(m_Doc.ToDisplayUnits(bA3 ? 0.292 : 0.192)));
}

void CTrayGeneratorDialog::ShowPitchOfChoice()
{
    const int nIndex = m_pPitchChoice->currentIndex();
    if (nIndex < 0)
        return; // a typed text is read when generating
    // The item data holds whole millimetres: 420 becomes 0.42 metres and is then shown in the
    // document's unit.
    const double dMetres = m_pPitchChoice->itemData(nIndex).toInt() * 0.001;
    m_pPitch->setText(QString::number(m_Doc.ToDisplayUnits(dMetres)));
}

int CTrayGeneratorDialog::Generate()
{
    double dPitchShown = 0.0, dWidthShown = 0.0, dLengthShown = 0.0, dPutting = 0.0,
           dConveyer = 0.0, dHeightShown = 0.0;
    // The pitch field counts only while the pitch list's text is empty.
    const QString strChoice = m_pPitchChoice->currentText().trimmed();
    // The chain stops at the first field that cannot be read, so the user sees one message and the
    // focus lands on that field. The order here is therefore the order in which the fields are
    // complained about.
    if (!ReadNumber(m_pWidth, dWidthShown) || !ReadNumber(m_pLength, dLengthShown) ||
        (strChoice.isEmpty() && !ReadNumber(m_pPitch, dPitchShown)) ||
        !ReadNumber(m_pPuttingSpeed, dPutting) || !ReadNumber(m_pConveyerSpeed, dConveyer) ||
        !ReadNumber(m_pHeight, dHeightShown))
        return 0;
    // A pitch text such as "750 [mm]" gives its leading number in millimetres; a text without
    // the bracket gives 0.
    // The pitch stays in the display unit as computed, not as its shown text: the tray count is
    // worked out from it.
    if (!strChoice.isEmpty())
    {
        // The leading number as the C library reads it: "600 mm [typed]" is 600.
        const double dMetres = strChoice.contains(QLatin1Char('['))
                                   ? qtext::Atof(strChoice.toStdString()) * 0.001
                                   : 0.0;
        dPitchShown = m_Doc.ToDisplayUnits(dMetres);
        m_pPitch->setText(QString::number(dPitchShown));
    }
    const double dWidth = m_Doc.FromDisplayUnits(dWidthShown);
    const double dLength = m_Doc.FromDisplayUnits(dLengthShown);
    // The negated comparisons refuse a NaN as well as zero and negative values. A pitch text
    // without a bracket arrives here as 0 and is refused, and the division below relies on a pitch
    // above 0.
    if (!(dPitchShown > 0.0) || !(dWidth > 0.0) || !(dLength > 0.0))
    {
        ShowMessageBox(IDS_INPUT_INCOMPLETE);
        return 0;
    }
    // As many trays as whole pitches fit the chain, both lengths in the display unit. A chain
    // of exactly n pitches may divide to an ulp under n: the slack, far below the six digits
    // the lengths are shown with, counts it as n.
    const double dChainShown = m_Doc.ToDisplayUnits(m_Sorter.GetChainLength());
    const double dPitches = dChainShown / dPitchShown;
    // The cast drops the fraction: a chain of 10000 with a pitch of 750 gives 13.33 and so 13
    // trays. A quotient of 15.999999999999998 is lifted by about 0.000000016 and counts as 16.
    const int nTrays = static_cast<int>(dPitches + dPitches * 1e-9);
    // A pitch longer than the chain leaves no even spacing: refused as incomplete, and like any
    // refusal it changes nothing.
    if (nTrays <= 0)
    {
        ShowMessageBox(IDS_INPUT_INCOMPLETE);
        return 0;
    }
    // At most one button is checked, so the loop ends with its index. The starting value of 1
    // matches the button the constructor checks and holds if none is.
    int nSide = 1;
    for (int i = 0; i < 4; ++i)
        if (m_apSide[i]->isChecked())
            nSide = i;
    // The sorter is first changed here, after the last refusal has had its chance to return.
    m_Sorter.SetPuttingSpeed(static_cast<float>(m_Doc.FromDisplaySpeed(dPutting)));
    m_Sorter.SetSpeed(static_cast<float>(m_Doc.FromDisplaySpeed(dConveyer)));
    const int nMade = m_Sorter.FillChainWithTrays(nTrays, dWidth, dLength,
                                                  m_Doc.FromDisplayUnits(dHeightShown), nSide);
    // With 10000 for the chain and 13 trays the field changes from 750 to 769.231. When no tray
    // was made it keeps the requested pitch. While the pitch list has a text, the next Generate
    // works from that text again and not from this result.
    if (nMade > 0)
        m_pPitch->setText(QString::number(dChainShown / nTrays)); // the pitch that divides evenly
    return nMade;
}

// ---- Outlets ----

COutletGeneratorDialog::COutletGeneratorDialog(CQoremuDoc& doc, CGLCompactSorter& sorter,
                                               QWidget* pParent)
    : QDialog(pParent), m_Doc(doc), m_Sorter(sorter)
{
    setWindowTitle(QStringLiteral("自动生成输出部件"));
    auto* pGrid = new QGridLayout(this);
    const QString strUnit = QString::fromStdString(doc.GetUnitName());
    m_pLeft = Named(new QCheckBox(QStringLiteral("左侧")), IDC_LEFT);
    m_pRight = Named(new QCheckBox(QStringLiteral("右侧")), IDC_RIGHT);
    m_pGrouped = Named(new QCheckBox(QStringLiteral("分组")), IDC_GROUPED);
    m_pFirstOffset = NumberEdit(IDC_FIRST_OFFSET, 0.0);
    m_pGroupGap = NumberEdit(IDC_GROUP_GAP, 0.0);
    // Width and length start at 0, which Generate refuses, so they have to be filled in before
    // outlets can be made.
    m_pWidth = NumberEdit(IDC_STATION_WIDTH, 0.0);
    m_pLength = NumberEdit(IDC_STATION_LENGTH, 0.0);
    m_pTilt = NumberEdit(IDC_TILT, 0.0);
    m_pPerGroup = NumberEdit(IDC_PER_GROUP, 0.0);
    // The number 10.0 is written as "10", without a decimal point, so ReadInteger accepts the
    // untouched field.
    m_pCapacity = NumberEdit(IDC_CAPACITY, 10.0);
    // The first row has no unit, so its third column carries the second check box.
    AddRow(pGrid, "", m_pLeft, m_pRight);
    AddRow(pGrid, "起始位置", m_pFirstOffset, Named(new QLabel(strUnit), IDC_UNIT1));
    AddRow(pGrid, "组间隔", m_pGroupGap, Named(new QLabel(strUnit), IDC_UNIT1 + 1));
    AddRow(pGrid, "宽度", m_pWidth, Named(new QLabel(strUnit), IDC_UNIT1 + 2));
    AddRow(pGrid, "长度", m_pLength);
    AddRow(pGrid, "倾斜角度", m_pTilt, new QLabel(QStringLiteral("度")));
    AddRow(pGrid, "", m_pGrouped);
    AddRow(pGrid, "每组的数量", m_pPerGroup);
    AddRow(pGrid, "容量", m_pCapacity);
    // A box emits clicked when the user presses it but not when code calls setChecked. The
    // starting state therefore needs the direct call at the end of the constructor.
    for (QCheckBox* p : {m_pLeft, m_pRight, m_pGrouped})
        connect(p, &QCheckBox::clicked, this, &COutletGeneratorDialog::UpdateEnabling);
    connect(AddButtons(this, pGrid), &QPushButton::clicked, this, [this] { Generate(); });
    UpdateEnabling();
}

QWidget* COutletGeneratorDialog::GetControl(int nId) const
{
    return findChild<QWidget*>(QString::number(nId));
}

void COutletGeneratorDialog::UpdateEnabling()
{
    // Without a side the fields are greyed out, in line with Generate, which refuses when both
    // boxes are clear. Disabling keeps the texts, so they are back when a side is checked again.
    const bool bSide = m_pLeft->isChecked() || m_pRight->isChecked();
    for (QWidget* p : {static_cast<QWidget*>(m_pTilt), static_cast<QWidget*>(m_pCapacity),
                       static_cast<QWidget*>(m_pWidth), static_cast<QWidget*>(m_pLength),
                       static_cast<QWidget*>(m_pGroupGap), static_cast<QWidget*>(m_pFirstOffset),
                       static_cast<QWidget*>(m_pGrouped)})
        p->setEnabled(bSide);
    m_pPerGroup->setEnabled(m_pGrouped->isChecked());
}

int COutletGeneratorDialog::Generate()
{
    double dOffsetShown = 0.0, dGapShown = 0.0, dWidthShown = 0.0, dLengthShown = 0.0, dTilt = 0.0;
    int nPerGroup = 0, nCapacity = 0;
    // As in the tray dialog, the first unreadable field ends the attempt with its own message. The
    // capacity must be a whole number, while the lengths and the tilt may have fractions.
    if (!ReadNumber(m_pFirstOffset, dOffsetShown) || !ReadNumber(m_pGroupGap, dGapShown) ||
        !ReadNumber(m_pWidth, dWidthShown) || !ReadNumber(m_pLength, dLengthShown) ||
        !ReadNumber(m_pTilt, dTilt) || !ReadInteger(m_pCapacity, nCapacity))
        return 0;
    // Without grouping the count per group is ignored, so its (disabled) field is not checked.
    if (!m_pGrouped->isChecked())
        nPerGroup = m_pPerGroup->text().trimmed().toInt();
    else if (!ReadInteger(m_pPerGroup, nPerGroup))
        return 0;
    const int bLeft = m_pLeft->isChecked() ? 1 : 0;
    const int bRight = m_pRight->isChecked() ? 1 : 0;
    const double dGap = m_Doc.FromDisplayUnits(dGapShown);
    const double dWidth = m_Doc.FromDisplayUnits(dWidthShown);
    const double dLength = m_Doc.FromDisplayUnits(dLengthShown);
    // A gap of 0 is allowed, but length, width and capacity must be above 0 and at least one side
    // must be chosen. The negated comparisons would also refuse a NaN.
    if (!(dGap >= 0.0) || !(dLength > 0.0) || !(dWidth > 0.0) || nCapacity <= 0 ||
        (bLeft == 0 && bRight == 0))
    {
        ShowMessageBox(IDS_INPUT_INCOMPLETE);
        return 0;
    }
    // The lengths go over converted, while the tilt is passed in degrees as typed. A result of 0
    // means that no outlets were made and brings up the second message.
    const int nDone = m_Sorter.CreateOutlets(bLeft, bRight, m_Doc.FromDisplayUnits(dOffsetShown),
                                             dGap, dWidth, dLength, dTilt,
                                             m_pGrouped->isChecked() ? 1 : 0, nCapacity, nPerGroup);
    if (nDone == 0)
        ShowMessageBox(IDS_OUTLETS_FAILED);
    return nDone;
}

bool IsSorterGeneratorCommand(unsigned nCommand)
{
    return nCommand == ID_GENERATE_TRAYS || nCommand == ID_GENERATE_OUTLETS;
}

bool RunSorterGeneratorCommand(CQoremuDoc& doc, unsigned nCommand, QWidget* pParent)
{
    // The result tells whether the command belongs here, not whether anything was generated. A
    // caller can pass on a command that gets false.
    if (!IsSorterGeneratorCommand(nCommand))
        return false;
    // The count is tested first, so front() is reached only when there is an element to return.
    // The cast gives null for an element of another type.
    auto* pSorter = doc.CountSelectedElements() == 1
                        ? dynamic_cast<CGLCompactSorter*>(doc.GetSelectionList().front())
                        : nullptr;
    // An unsuitable selection is passed over silently, yet the command still counts as handled.
    if (pSorter == nullptr)
        return true;
    if (nCommand == ID_GENERATE_TRAYS)
    {
        // exec() returns only when the dialog is closed, so the temporary dialog and its
        // references last exactly as long as they are needed.
        CTrayGeneratorDialog(doc, *pSorter, pParent).exec();
        return true;
    }
    // Kind 0 is the straight section, the one the outlet dialog accepts. The tray dialog above has
    // no such limit.
    if (pSorter->GetSectionKind() != 0)
        ShowMessageBox(IDS_STRAIGHT_SORTER_ONLY);
    else
        COutletGeneratorDialog(doc, *pSorter, pParent).exec();
    return true;
}
