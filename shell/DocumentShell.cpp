#include "shell/DocumentShell.h"

#include "data/KlvServerWnd.h"
#include "document/QoremuDoc.h"
#include "elements/ElementUnits.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "shell/AutoWareHouseDialog.h"
#include "shell/ConnectInfoDialog.h"
#include "shell/FloorListDialog.h"
#include "shell/MainFrame.h"
#include "shell/SplashDialog.h"
#include "views/qt/ModelGLWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
enum : unsigned
{
    IDS_ENVIRONMENT_TITLE = 748,
};

// Columns of the floor table.
enum EFloorColumn
{
    COL_SIZE_X,
    COL_SIZE_Z,
    COL_ELEVATION,
    COL_OFFSET_X,
    COL_OFFSET_Z,
    COL_PLATE,
    COL_PLATE_R,
    COL_PLATE_G,
    COL_PLATE_B,
    COL_UNDERLAY,
    COL_LAYERS,
    COL_VALUE,
    COL_FILE,
    COL_SCALE,
    COL_LENGTH1,
    COL_LENGTH2,
    COL_COUNT,
};

const char* const kFloorHeaders[COL_COUNT] = {
    "Size X",  "Size Z",   "Elevation", "Offset X", "Offset Z",     "Plate", "Plate R",  "Plate G",
    "Plate B", "Underlay", "Layers",    "Value",    "Drawing file", "Scale", "Length 1", "Length 2",
};

constexpr int kMaxFloors = 99;

QDoubleSpinBox* MakeSpin(double dMin, double dMax, int nDecimals, QWidget* pParent)
{
    auto* pSpin = new QDoubleSpinBox(pParent);
    pSpin->setRange(dMin, dMax);
    pSpin->setDecimals(nDecimals);
    return pSpin;
}

QSpinBox* MakeIntSpin(QWidget* pParent)
{
    auto* pSpin = new QSpinBox(pParent);
    pSpin->setRange(-2147483647, 2147483647);
    return pSpin;
}

QString Number(double d)
{
    return QString::number(d, 'g', 10);
}

// The number in the cell, or the fallback when the cell is missing or holds no number.
double CellNumber(const QTableWidget* pTable, int nRow, int nColumn, double dFallback)
{
    const QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
    if (pItem == nullptr)
        return dFallback;
    bool bOk = false;
    const double d = pItem->text().trimmed().toDouble(&bOk);
    return bOk && std::isfinite(d) ? d : dFallback;
}

int CellInt(const QTableWidget* pTable, int nRow, int nColumn, int nFallback)
{
    const QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
    if (pItem == nullptr)
        return nFallback;
    bool bOk = false;
    const int n = pItem->text().trimmed().toInt(&bOk);
    return bOk ? n : nFallback;
}

void FillUnitCombo(QComboBox* pCombo, int nCount, std::string (*pfnName)(int))
{
    for (int i = 0; i < nCount; ++i)
        pCombo->addItem(QString::fromStdString(pfnName(i)));
}

void SelectIndex(QComboBox* pCombo, int nIndex)
{
    if (nIndex >= 0 && nIndex < pCombo->count())
        pCombo->setCurrentIndex(nIndex);
}
} // namespace

const char* GetHomePageUrl()
{
    return "https://qoremu.example.org/";
}

std::string ConvertFileFilter(const std::string& strFilter)
{
    std::vector<std::string> aParts;
    std::string strPart;
    for (const char c : strFilter)
    {
        if (c == '|')
        {
            aParts.push_back(strPart);
            strPart.clear();
        }
        else
            strPart += c;
    }
    if (!strPart.empty())
        aParts.push_back(strPart);
    std::string strOut;
    // Pairs of a text and its pattern; the text already names the pattern.
    for (std::size_t i = 0; i + 1 < aParts.size(); i += 2)
    {
        if (aParts[i].empty())
            break;
        if (!strOut.empty())
            strOut += ";;";
        strOut += aParts[i];
    }
    return strOut;
}

// ---- Environment settings sheet ----

CEnvironmentSheet::CEnvironmentSheet(CQoremuDoc& doc, QWidget* pParent)
    : QDialog(pParent), m_Doc(doc)
{
    setWindowTitle(QString::fromStdString(LoadResourceString(IDS_ENVIRONMENT_TITLE)));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* pLayout = new QVBoxLayout(this);
    auto* pTabs = new QTabWidget(this);
    pLayout->addWidget(pTabs);

    // Grid, units and further settings
    auto* pGeneral = new QWidget(pTabs);
    auto* pForm = new QFormLayout(pGeneral);
    auto* pColor = new QWidget(pGeneral);
    auto* pColorRow = new QHBoxLayout(pColor);
    pColorRow->setContentsMargins(0, 0, 0, 0);
    for (auto*& pSpin : m_apGridColor)
    {
        pSpin = MakeSpin(0.0, 1.0, 3, pColor);
        pSpin->setSingleStep(0.05);
        pColorRow->addWidget(pSpin);
    }
    pForm->addRow("Grid colour (R, G, B)", pColor);
    auto* pSwitches = new QWidget(pGeneral);
    auto* pSwitchRow = new QHBoxLayout(pSwitches);
    pSwitchRow->setContentsMargins(0, 0, 0, 0);
    for (auto*& pSpin : m_apGridSwitch)
    {
        pSpin = MakeIntSpin(pSwitches);
        pSwitchRow->addWidget(pSpin);
    }
    pForm->addRow("Grid switches", pSwitches);
    m_pGridSpacing = MakeSpin(0.000001, 1e9, 6, pGeneral);
    pForm->addRow("Grid spacing", m_pGridSpacing);
    m_pLengthUnit = new QComboBox(pGeneral);
    FillUnitCombo(m_pLengthUnit, 5, &GetLengthUnitName);
    pForm->addRow("Length unit", m_pLengthUnit);
    m_pFurtherLength = MakeSpin(-1e9, 1e9, 6, pGeneral);
    pForm->addRow("Further length", m_pFurtherLength);
    auto* pInts = new QWidget(pGeneral);
    auto* pIntRow = new QHBoxLayout(pInts);
    pIntRow->setContentsMargins(0, 0, 0, 0);
    for (auto*& pSpin : m_apFurtherInt)
    {
        pSpin = MakeIntSpin(pInts);
        pIntRow->addWidget(pSpin);
    }
    pForm->addRow("Further values", pInts);
    m_pRedrawInterval = MakeSpin(0.0, 1e9, 3, pGeneral);
    pForm->addRow("Redraw interval", m_pRedrawInterval);
    m_pNameDisplayTime = MakeSpin(0.0, 1e9, 3, pGeneral);
    pForm->addRow("指定显示时间", m_pNameDisplayTime);
    m_pLabelsStay = new QCheckBox("直到用鼠标点击为止不消失", pGeneral);
    pForm->addRow(m_pLabelsStay);
    m_pDatabase = new QCheckBox("Database", pGeneral);
    m_pDatabasePath = new QLineEdit(pGeneral);
    pForm->addRow(m_pDatabase, m_pDatabasePath);
    pTabs->addTab(pGeneral, "Grid and units");

    // Floors
    auto* pFloorPage = new QWidget(pTabs);
    auto* pFloorLayout = new QVBoxLayout(pFloorPage);
    auto* pCountForm = new QFormLayout;
    m_pFloorCount = new QSpinBox(pFloorPage);
    m_pFloorCount->setRange(1, kMaxFloors);
    pCountForm->addRow("Floor count", m_pFloorCount);
    m_pCurrentFloor = new QSpinBox(pFloorPage);
    m_pCurrentFloor->setRange(0, kMaxFloors - 1);
    m_pCurrentFloor->setEnabled(false); // shown; the floor selector changes it
    pCountForm->addRow("Current floor", m_pCurrentFloor);
    pFloorLayout->addLayout(pCountForm);
    m_pFloors = new QTableWidget(0, COL_COUNT, pFloorPage);
    QStringList headers;
    for (const char* psz : kFloorHeaders)
        headers << psz;
    m_pFloors->setHorizontalHeaderLabels(headers);
    pFloorLayout->addWidget(m_pFloors);
    // The floor value list (1836): the floors as the sheet now shows them, in a window of its
    // own made once.
    auto* pShowList = new QPushButton(QString::fromUtf8("显示一览表"), pFloorPage);
    pShowList->setObjectName(QString::number(IDC_SHOW_FLOOR_LIST));
    connect(pShowList, &QPushButton::clicked, this, &CEnvironmentSheet::ShowFloorList);
    pFloorLayout->addWidget(pShowList, 0, Qt::AlignLeft);
    pTabs->addTab(pFloorPage, "Floors");
    connect(m_pFloorCount, &QSpinBox::valueChanged, this, &CEnvironmentSheet::OnFloorCountChanged);

    auto* pButtons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this,
            [this]
            {
                Apply();
                accept();
            });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pButtons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &CEnvironmentSheet::Apply);
    pLayout->addWidget(pButtons);
    resize(900, 420);
}

void CEnvironmentSheet::ShowFloorList()
{
    if (m_pFloorList == nullptr)
        m_pFloorList = new CFloorListDialog(this);
    m_pFloorList->SetFloors(GetValues().m_aFloors);
    m_pFloorList->show();
    m_pFloorList->raise();
}

void CEnvironmentSheet::FillFloorRow(int nRow, const CEnvironmentSettings::SFloor& f)
{
    const QString aTexts[COL_COUNT] = {
        Number(f.m_dSizeX),
        Number(f.m_dSizeZ),
        Number(f.m_dElevation),
        Number(f.m_dOffsetX),
        Number(f.m_dOffsetZ),
        QString::number(f.m_bPlate),
        Number(f.m_fPlateR),
        Number(f.m_fPlateG),
        Number(f.m_fPlateB),
        QString::number(f.m_bUnderlay),
        QString::number(f.m_nUnderlayLayers),
        Number(f.m_fValue),
        QString::fromStdString(f.m_Drawing.m_strFileName),
        Number(f.m_Drawing.m_fScale),
        Number(f.m_Drawing.m_dLength1),
        Number(f.m_Drawing.m_dLength2),
    };
    for (int nColumn = 0; nColumn < COL_COUNT; ++nColumn)
        m_pFloors->setItem(nRow, nColumn, new QTableWidgetItem(aTexts[nColumn]));
}

void CEnvironmentSheet::SetValues(const CEnvironmentSettings& s)
{
    m_Settings = s;
    const float afGrid[3] = {s.m_fGridR, s.m_fGridG, s.m_fGridB};
    for (int i = 0; i < 3; ++i)
    {
        m_apGridColor[i]->setValue(afGrid[i]);
        m_apGridSwitch[i]->setValue(s.m_nGridSwitch[i]);
        m_apFurtherInt[i]->setValue(s.m_nFurtherInt[i]);
    }
    m_pGridSpacing->setValue(s.m_dGridSpacing);
    SelectIndex(m_pLengthUnit, s.m_nLengthUnit);
    m_pFurtherLength->setValue(s.m_dFurtherLength);
    m_pRedrawInterval->setValue(s.m_dRedrawInterval);
    m_pNameDisplayTime->setValue(s.m_dNameDisplayTime);
    m_pLabelsStay->setChecked(s.m_nLabelMode == 1);
    m_pDatabase->setChecked(s.m_bDatabase != 0);
    m_pDatabasePath->setText(QString::fromStdString(s.m_strDatabasePath));
    m_pCurrentFloor->setValue(s.m_nCurrentFloor);

    const int nFloors = static_cast<int>(s.m_aFloors.size());
    QSignalBlocker block(m_pFloorCount);
    m_pFloorCount->setValue(std::max(1, std::min(nFloors, kMaxFloors)));
    m_pFloors->setRowCount(m_pFloorCount->value());
    for (int i = 0; i < m_pFloors->rowCount(); ++i)
        FillFloorRow(i, i < nFloors ? s.m_aFloors[static_cast<std::size_t>(i)]
                                    : CEnvironmentSettings::SFloor());
}

void CEnvironmentSheet::OnFloorCountChanged(int nCount)
{
    const int nOld = m_pFloors->rowCount();
    m_pFloors->setRowCount(nCount);
    for (int i = nOld; i < nCount; ++i)
    {
        CEnvironmentSettings::SFloor floor;
        floor.m_dElevation = 3.0 * i; // in metres; shown as the document would show it
        floor.m_dElevation = m_Doc.ToDisplayUnits(floor.m_dElevation);
        floor.m_dSizeX = m_Doc.ToDisplayUnits(floor.m_dSizeX);
        floor.m_dSizeZ = m_Doc.ToDisplayUnits(floor.m_dSizeZ);
        FillFloorRow(i, floor);
    }
}

CEnvironmentSettings CEnvironmentSheet::GetValues() const
{
    CEnvironmentSettings s = m_Settings;
    s.m_fGridR = static_cast<float>(m_apGridColor[0]->value());
    s.m_fGridG = static_cast<float>(m_apGridColor[1]->value());
    s.m_fGridB = static_cast<float>(m_apGridColor[2]->value());
    for (int i = 0; i < 3; ++i)
    {
        s.m_nGridSwitch[i] = m_apGridSwitch[i]->value();
        s.m_nFurtherInt[i] = m_apFurtherInt[i]->value();
    }
    s.m_dGridSpacing = m_pGridSpacing->value();
    s.m_nLengthUnit = m_pLengthUnit->currentIndex();
    s.m_strLengthUnitName = GetLengthUnitName(s.m_nLengthUnit);
    s.m_dFurtherLength = m_pFurtherLength->value();
    s.m_dRedrawInterval = m_pRedrawInterval->value();
    s.m_dNameDisplayTime = m_pNameDisplayTime->value();
    s.m_nLabelMode = m_pLabelsStay->isChecked() ? 1 : 0;
    s.m_bDatabase = m_pDatabase->isChecked() ? 1 : 0;
    s.m_strDatabasePath = m_pDatabasePath->text().toStdString();

    const int nRows = m_pFloors->rowCount();
    s.m_aFloors.resize(static_cast<std::size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
    {
        CEnvironmentSettings::SFloor& f = s.m_aFloors[static_cast<std::size_t>(i)];
        f.m_dSizeX = CellNumber(m_pFloors, i, COL_SIZE_X, f.m_dSizeX);
        f.m_dSizeZ = CellNumber(m_pFloors, i, COL_SIZE_Z, f.m_dSizeZ);
        f.m_dElevation = CellNumber(m_pFloors, i, COL_ELEVATION, f.m_dElevation);
        f.m_dOffsetX = CellNumber(m_pFloors, i, COL_OFFSET_X, f.m_dOffsetX);
        f.m_dOffsetZ = CellNumber(m_pFloors, i, COL_OFFSET_Z, f.m_dOffsetZ);
        f.m_bPlate = CellInt(m_pFloors, i, COL_PLATE, f.m_bPlate);
        f.m_fPlateR = static_cast<float>(CellNumber(m_pFloors, i, COL_PLATE_R, f.m_fPlateR));
        f.m_fPlateG = static_cast<float>(CellNumber(m_pFloors, i, COL_PLATE_G, f.m_fPlateG));
        f.m_fPlateB = static_cast<float>(CellNumber(m_pFloors, i, COL_PLATE_B, f.m_fPlateB));
        f.m_bUnderlay = CellInt(m_pFloors, i, COL_UNDERLAY, f.m_bUnderlay);
        f.m_nUnderlayLayers = CellInt(m_pFloors, i, COL_LAYERS, f.m_nUnderlayLayers);
        f.m_fValue = static_cast<float>(CellNumber(m_pFloors, i, COL_VALUE, f.m_fValue));
        if (const QTableWidgetItem* pFile = m_pFloors->item(i, COL_FILE))
            f.m_Drawing.m_strFileName = pFile->text().toStdString();
        f.m_Drawing.m_fScale =
            static_cast<float>(CellNumber(m_pFloors, i, COL_SCALE, f.m_Drawing.m_fScale));
        f.m_Drawing.m_dLength1 = CellNumber(m_pFloors, i, COL_LENGTH1, f.m_Drawing.m_dLength1);
        f.m_Drawing.m_dLength2 = CellNumber(m_pFloors, i, COL_LENGTH2, f.m_Drawing.m_dLength2);
    }
    return s;
}

void CEnvironmentSheet::Apply()
{
    const CEnvironmentSettings s = GetValues();
    m_Doc.ApplyOptions(s);
    // The sheet now shows what the document holds, in the unit it took over.
    CEnvironmentSettings now;
    m_Doc.FillEnvironmentSettings(now);
    SetValues(now);
}

// ---- Units dialog ----

namespace
{
QComboBox* MakeUnitList(QWidget* pParent, int nId, const std::vector<std::string>& entries)
{
    auto* pList = new QComboBox(pParent);
    pList->setObjectName(QString::number(nId));
    for (const std::string& str : entries)
        pList->addItem(QString::fromStdString(str));
    return pList;
}
} // namespace

CUnitsDialog::CUnitsDialog(int nLength, int nSpeed, int nTime, QWidget* pParent)
    : QDialog(pParent), m_nLength(nLength), m_nSpeed(nSpeed), m_nTime(nTime)
{
    setWindowTitle(QString::fromUtf8("设定单位系列"));
    auto* pForm = new QFormLayout(this);
    m_pLength = MakeUnitList(this, IDC_LENGTH, {"mm", "cm", "m", "inch", "feet"});
    m_pTime =
        MakeUnitList(this, IDC_TIME,
                     {LoadResourceString(380), LoadResourceString(386), LoadResourceString(387)});
    // Only metres per minute is offered; a document's other speed setting stays unless this
    // entry is chosen.
    m_pSpeed = MakeUnitList(this, IDC_SPEED, {LoadResourceString(119)});
    m_pLength->setCurrentIndex(nLength);
    m_pTime->setCurrentIndex(nTime);
    m_pSpeed->setCurrentIndex(nSpeed);
    pForm->addRow(QString::fromUtf8("长度"), m_pLength);
    pForm->addRow(QString::fromUtf8("时间:"), m_pTime);
    pForm->addRow(QString::fromUtf8("速度:"), m_pSpeed);
    connect(m_pLength, &QComboBox::activated, this, [this](int n) { m_nLength = n; });
    connect(m_pTime, &QComboBox::activated, this, [this](int n) { m_nTime = n; });
    connect(m_pSpeed, &QComboBox::activated, this, [this](int n) { m_nSpeed = n; });
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pForm->addRow(pButtons);
}

void CUnitsDialog::GetUnits(int& nLength, int& nSpeed, int& nTime) const
{
    nLength = m_nLength;
    nSpeed = m_nSpeed;
    nTime = m_nTime;
}

QComboBox* CUnitsDialog::GetList(int nId) const
{
    switch (nId)
    {
    case IDC_LENGTH:
        return m_pLength;
    case IDC_TIME:
        return m_pTime;
    case IDC_SPEED:
        return m_pSpeed;
    default:
        return nullptr;
    }
}

// ---- Maximum time step dialog ----

CMaxTimeStepDialog::CMaxTimeStepDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("更改模拟时间间隔"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pWarning = new QLabel(
        QString::fromUtf8("警告\n   更改此参数，会影响到模拟作业的精确度。特别是当设定的值较大时，"
                          "模拟作业的精确度有可能大宽度度下降。"),
        this);
    pWarning->setWordWrap(true);
    pLayout->addWidget(pWarning);
    m_pAcknowledged = new QCheckBox(QString::fromUtf8("我已领会上述事项"), this);
    m_pAcknowledged->setObjectName(QString::number(IDC_ACKNOWLEDGED));
    pLayout->addWidget(m_pAcknowledged);
    auto* pForm = new QFormLayout;
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_VALUE));
    pForm->addRow(QString::fromUtf8("模拟作业最大时间间隔"), m_pEdit);
    pForm->addRow(QString(), new QLabel(QString::fromUtf8("0.001 ～ 100.0"), this));
    pLayout->addLayout(pForm);
    m_pDefault = new QPushButton(QString::fromUtf8("返回默认值"), this);
    m_pDefault->setObjectName(QString::number(IDC_DEFAULT));
    pLayout->addWidget(m_pDefault);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = pButtons->button(QDialogButtonBox::Ok);
    pButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CMaxTimeStepDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pAcknowledged, &QCheckBox::toggled, this, &CMaxTimeStepDialog::OnAcknowledged);
    connect(m_pDefault, &QPushButton::clicked, this, [this] { SetValue(0.1); });
    pLayout->addWidget(pButtons);
    OnAcknowledged();
}

void CMaxTimeStepDialog::OnAcknowledged()
{
    const bool bOn = m_pAcknowledged->isChecked();
    m_pEdit->setEnabled(bOn);
    m_pDefault->setEnabled(bOn);
    m_pOk->setEnabled(bOn);
}

void CMaxTimeStepDialog::SetValue(double dValue)
{
    m_dValue = dValue;
    m_pEdit->setText(Number(dValue));
}

void CMaxTimeStepDialog::accept()
{
    // Without the acknowledgement nothing may be stored (OK is disabled then; a key press or a
    // direct call must not get round it).
    if (!m_pAcknowledged->isChecked())
        return;
    bool bOk = false;
    double dValue = m_pEdit->text().trimmed().toDouble(&bOk);
    if (!bOk)
        dValue = std::nan(""); // the check answers with the lower limit
    if (!CheckMaxSubStep(dValue))
    {
        SetValue(dValue);
        return; // stays open, showing the limit
    }
    m_dValue = dValue;
    QDialog::accept();
}

// ---- Light settings dialog ----

CLightSettingsDialog::CLightSettingsDialog(CQoremuDoc& doc, QWidget* pParent)
    : QDialog(pParent), m_Doc(doc)
{
    setWindowTitle(QString::fromUtf8("光源设置"));
    auto* pLayout = new QVBoxLayout(this);
    const char* const aszGroups[3] = {"环境光", "漫射光", "镜面光"};
    const char* const aszRows[3] = {"R(0-1)", "G(0-1)", "B(0-1)"};
    for (int g = 0; g < 3; ++g)
    {
        auto* pGroup = new QGroupBox(QString::fromUtf8(aszGroups[g]), this);
        auto* pGrid = new QGridLayout(pGroup);
        for (int r = 0; r < 3; ++r)
        {
            const int i = g * 3 + r;
            m_apSlider[i] = new QSlider(Qt::Horizontal, pGroup);
            m_apSlider[i]->setRange(0, 100);
            m_apSlider[i]->setObjectName(QString::number(kSliderIds[i]));
            m_apEdit[i] = new QLineEdit(pGroup);
            m_apEdit[i]->setObjectName(QString::number(kEditIds[i]));
            pGrid->addWidget(new QLabel(aszRows[r], pGroup), r, 0);
            pGrid->addWidget(m_apSlider[i], r, 1);
            pGrid->addWidget(m_apEdit[i], r, 2);
            connect(m_apSlider[i], &QSlider::sliderReleased, this,
                    [this, i] { OnSliderReleased(i); });
            connect(m_apEdit[i], &QLineEdit::editingFinished, this, [this, i] { OnEditLeft(i); });
        }
        pLayout->addWidget(pGroup);
    }
    auto* pShading = new QGroupBox(QStringLiteral("ShadingModel"), this);
    auto* pShadingRow = new QHBoxLayout(pShading);
    const int anShadeIds[2] = {IDC_FLAT, IDC_SMOOTH};
    const char* const aszShades[2] = {"FLAT", "SMOOTH"};
    for (int i = 0; i < 2; ++i)
    {
        m_apShade[i] = new QRadioButton(QString::fromLatin1(aszShades[i]), pShading);
        m_apShade[i]->setObjectName(QString::number(anShadeIds[i]));
        pShadingRow->addWidget(m_apShade[i]);
    }
    pLayout->addWidget(pShading);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    m_pApply = pButtons->addButton(QString::fromUtf8("通用(&A)"), QDialogButtonBox::ApplyRole);
    m_pApply->setObjectName(QString::number(IDC_APPLY));
    connect(m_pApply, &QPushButton::clicked, this, &CLightSettingsDialog::Apply);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CLightSettingsDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

float& CLightSettingsDialog::Value(int i)
{
    float* const apColors[3] = {m_Light.m_fAmbient, m_Light.m_fDiffuse, m_Light.m_fSpecular};
    return apColors[i / 3][i % 3];
}

float CLightSettingsDialog::Value(int i) const
{
    return const_cast<CLightSettingsDialog*>(this)->Value(i);
}

void CLightSettingsDialog::SetValues(const SLightRecord& light)
{
    m_Light = light;
    for (int i = 0; i < 9; ++i)
        SetSliderFromValue(i);
    ShowEdits();
}

SLightRecord CLightSettingsDialog::GetValues() const
{
    return m_Light;
}

void CLightSettingsDialog::ReadEdits()
{
    // A text that is no number keeps the value it had.
    for (int i = 0; i < 9; ++i)
    {
        bool bOk = false;
        const double d = m_apEdit[i]->text().trimmed().toDouble(&bOk);
        if (bOk && std::isfinite(d))
            Value(i) = static_cast<float>(d);
    }
    m_nShadeModel = m_apShade[0]->isChecked() ? 0 : 1;
}

void CLightSettingsDialog::ShowEdits()
{
    for (int i = 0; i < 9; ++i)
    {
        const QString strText = QString::number(static_cast<double>(Value(i)), 'g', 6);
        if (m_apEdit[i]->text() != strText)
            m_apEdit[i]->setText(strText);
    }
}

void CLightSettingsDialog::SetSliderFromValue(int i)
{
    float& f = Value(i);
    f = std::clamp(f, 0.0f, 1.0f);
    QSlider* pSlider = m_apSlider[i];
    const QSignalBlocker block(pSlider);
    pSlider->setValue(
        static_cast<int>(f * static_cast<float>(pSlider->maximum() - pSlider->minimum())));
}

void CLightSettingsDialog::OnSliderReleased(int i)
{
    QSlider* pSlider = m_apSlider[i];
    const int nRange = std::max(1, pSlider->maximum() - pSlider->minimum());
    Value(i) =
        std::clamp(static_cast<float>(pSlider->value()) / static_cast<float>(nRange), 0.0f, 1.0f);
    ShowEdits();
}

void CLightSettingsDialog::OnEditLeft(int i)
{
    ReadEdits();
    SetSliderFromValue(i);
    ShowEdits();
}

void CLightSettingsDialog::SetShadeModel(int nModel)
{
    m_nShadeModel = nModel != 0 ? 1 : 0;
    m_apShade[m_nShadeModel]->setChecked(true);
}

void CLightSettingsDialog::ApplyToView()
{
    // The shading model belongs to the view alone; the document's light application then
    // draws the view with both.
    auto* pFrame = qobject_cast<CMainFrame*>(parentWidget());
    if (CModelGLWidget* pView = pFrame != nullptr ? pFrame->GetActiveView() : nullptr)
        pView->GetView().SetShadeModel(m_nShadeModel);
    m_Doc.ApplyLightSettings(m_Light);
}

void CLightSettingsDialog::Apply()
{
    ReadEdits();
    for (int i = 0; i < 9; ++i)
        SetSliderFromValue(i);
    ShowEdits();
    ApplyToView();
}

void CLightSettingsDialog::accept()
{
    ReadEdits();
    for (int i = 0; i < 9; ++i)
        SetSliderFromValue(i);
    ApplyToView();
    QDialog::accept();
}

// ---- The document's shell ----

CQtDocumentShell::~CQtDocumentShell()
{
    delete m_pSheet.data();
    delete m_pLight.data();
    delete m_pConnectInfo.data();
}

void CQtDocumentShell::OpenConnectInfoDialog(CQoremuDoc& doc)
{
    if (!m_pConnectInfo)
    {
        m_pConnectInfo = new CConnectInfoDialog(doc, m_pFrame);
        // Closed, the window goes and the document's link to it with it.
        m_pConnectInfo->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_pConnectInfo->show();
    m_pConnectInfo->raise();
    m_pConnectInfo->activateWindow();
}

void CQtDocumentShell::OpenEnvironmentSheet(CQoremuDoc& doc, const CEnvironmentSettings& settings)
{
    if (m_pSheet)
    {
        m_pSheet->raise();
        m_pSheet->activateWindow();
        return;
    }
    m_pSheet = new CEnvironmentSheet(doc, m_pFrame);
    m_pSheet->SetValues(settings);
    m_pSheet->show();
}

bool CQtDocumentShell::ChooseUnits(int& nLength, int& nSpeed, int& nTime)
{
    CUnitsDialog dialog(nLength, nSpeed, nTime, m_pFrame);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetUnits(nLength, nSpeed, nTime);
    return true;
}

bool CQtDocumentShell::EditMaxSubStep(double& dMaxSubStep)
{
    CMaxTimeStepDialog dialog(m_pFrame);
    dialog.SetValue(dMaxSubStep);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dMaxSubStep = dialog.GetValue();
    return true;
}

bool CQtDocumentShell::EditStartDate(CDateTime& start)
{
    CStartTimeDialog dialog(m_pFrame);
    dialog.SetInitial(start);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    start = dialog.GetResult();
    return true;
}

bool CQtDocumentShell::EditCraneAisleParameters(SCraneAisleParameters& values)
{
    CAutoWareHouseDialog dialog(values, m_pFrame);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.GetValues();
    return true;
}

bool CQtDocumentShell::ChooseSaveFile(const std::string& strDefaultExt,
                                      const std::string& strFileName, const std::string& strFilter,
                                      std::string& strPath)
{
    QString strChosen =
        QFileDialog::getSaveFileName(m_pFrame, QString(), QString::fromStdString(strFileName),
                                     QString::fromStdString(ConvertFileFilter(strFilter)));
    if (strChosen.isEmpty())
        return false;
    if (!strDefaultExt.empty() && QFileInfo(strChosen).suffix().isEmpty())
        strChosen += "." + QString::fromStdString(strDefaultExt);
    strPath = strChosen.toStdString();
    return true;
}

namespace
{
// The progress dialog of a long operation on the user-interface thread: the bar is repainted
// at each step, since no event loop runs until the operation ends.
class CQtProgressWindow : public CProgressWindow
{
public:
    CQtProgressWindow(QWidget* pParent, const std::string& strTitle, const std::string& strText,
                      int nRange)
        : m_pDialog(new CProgressDialog)
    {
        m_pDialog->GetProgress()->setRange(0, nRange);
        m_pDialog->setWindowTitle(QString::fromStdString(strTitle));
        m_pDialog->SetText(QString::fromStdString(strText));
        m_pDialog->Create(pParent);
        m_pDialog->repaint();
    }
    ~CQtProgressWindow() override { delete m_pDialog; }
    CQtProgressWindow(const CQtProgressWindow&) = delete;
    CQtProgressWindow& operator=(const CQtProgressWindow&) = delete;

    void Step(int nSteps) override
    {
        QProgressBar* pBar = m_pDialog->GetProgress();
        pBar->setValue(std::min(pBar->maximum(), pBar->value() + nSteps));
        pBar->repaint();
    }

private:
    CProgressDialog* m_pDialog;
};
} // namespace

std::unique_ptr<CProgressWindow>
CQtDocumentShell::OpenProgress(const std::string& strTitle, const std::string& strText, int nRange)
{
    return std::make_unique<CQtProgressWindow>(m_pFrame, strTitle, strText, nRange);
}

bool CQtDocumentShell::ChooseOpenFile(const std::string& /*strDefaultExt*/,
                                      const std::string& strFilter, std::string& strPath)
{
    const QString strChosen = QFileDialog::getOpenFileName(
        m_pFrame, QString(), QString(), QString::fromStdString(ConvertFileFilter(strFilter)));
    if (strChosen.isEmpty())
        return false;
    strPath = strChosen.toStdString();
    return true;
}

void CQtDocumentShell::OpenLightDialog(CQoremuDoc& doc)
{
    if (!m_pLight)
        m_pLight = new CLightSettingsDialog(doc, m_pFrame);
    SLightRecord light = doc.GetLightRecord();
    int nShadeModel = 1;
    if (CModelGLWidget* pView = m_pFrame != nullptr ? m_pFrame->GetActiveView() : nullptr)
    {
        pView->GetView().GetLights(light);
        nShadeModel = pView->GetView().GetShadeModel();
    }
    m_pLight->SetValues(light);
    m_pLight->SetShadeModel(nShadeModel);
    m_pLight->show();
    m_pLight->raise();
}

void CQtDocumentShell::ApplyLightToActiveView(const SLightRecord& light)
{
    CModelGLWidget* pView = m_pFrame != nullptr ? m_pFrame->GetActiveView() : nullptr;
    if (pView == nullptr)
        return;
    pView->GetView().SetLights(light);
    pView->GetView().RenderScene(1);
}

void CQtDocumentShell::OpenHomePage()
{
    // A fixed address handed to the desktop's URL handler: no command line is built.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(GetHomePageUrl())));
}

bool CQtDocumentShell::SendProgressMessage(const std::string& strUser,
                                           const std::string& strSimCode,
                                           const std::string& strModelCode, int nKind)
{
    if (m_pFrame == nullptr)
        return false;
    m_pFrame->GetKlvServer().SendProgressMessage(strUser, strSimCode, strModelCode, nKind);
    return true;
}

bool CQtDocumentShell::SendEndMessage(const std::string& strUser, const std::string& strSimCode,
                                      const std::string& strModelCode)
{
    if (m_pFrame == nullptr)
        return false;
    m_pFrame->GetKlvServer().SendEndMessage(strUser, strSimCode, strModelCode);
    return true;
}
