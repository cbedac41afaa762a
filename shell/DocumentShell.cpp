/*
 * Answers the document's requests for windows, file names and messages with Qt dialogs that belong
 * to the main frame. The modal questions share one pattern: the dialog runs with exec and the
 * caller's variables are written only after OK, so false means that nothing changed. The light,
 * connection and environment windows stay open beside the model and are held in guarded pointers,
 * which turn null when Qt deletes the window, so a shell reuses an existing one before it makes
 * another. Light values pass from edits and sliders through one record to the document, and
 * ApplyLightToActiveView puts a record on the view.
 */
#include "shell/DocumentShell.h"

#include "data/KlvServerWnd.h"
#include "document/QoremuDoc.h"
#include "elements/ElementUnits.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "shell/AutoWareHouseDialog.h"
#include "shell/ConnectInfoDialog.h"
#include "shell/FloorListDialog.h"
#include "shell/FloorPropertySheet.h"
#include "shell/MainFrame.h"
#include "shell/SplashDialog.h"
#include "views/qt/ModelGLWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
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
QString Number(double d)
{
    return QString::number(d, 'g', 10);
}

} // namespace

const char* GetHomePageUrl()
{
    return "https://qoremu.example.org/";
}

std::string ConvertFileFilter(const std::string& strFilter)
{
    // Cuts the text at each bar. "txt file (*.txt)|*.txt|All Files (*.*)|*.*||" gives four parts
    // and an empty fifth; the pairs at 0 and 2 are used and the result is "txt file (*.txt);;All
    // Files (*.*)", the form QFileDialog expects.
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
    // A filter without a closing bar still keeps its last part.
    if (!strPart.empty())
        aParts.push_back(strPart);
    std::string strOut;
    // Pairs of a text and its pattern; the text already names the pattern.
    for (std::size_t i = 0; i + 1 < aParts.size(); i += 2)
    {
        // An empty text marks the end of the list, as the doubled bar does.
        if (aParts[i].empty())
            break;
        if (!strOut.empty())
            strOut += ";;";
        strOut += aParts[i];
    }
    return strOut;
}

// ---- Units dialog ----

namespace
{
// The position of an entry is the unit's number that the dialog hands back, so entries must not be
// reordered. The control id becomes the object name, by which a list can be found.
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
    // Like every dialog of the program it takes the desktop's dialog font, not a fixed face.
    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QString::fromUtf8("单位系列"), this);
    auto* pForm = new QFormLayout(pGroup);
    pLayout->addWidget(pGroup);
    m_pLength = MakeUnitList(this, IDC_LENGTH, {"mm", "cm", "m", "inch", "feet"});
    m_pTime =
        MakeUnitList(this, IDC_TIME,
                     {LoadResourceString(380), LoadResourceString(386), LoadResourceString(387)});
    // Only metres per minute is offered; a document's other speed setting stays unless this
    // entry is chosen.
    m_pSpeed = MakeUnitList(this, IDC_SPEED, {LoadResourceString(119)});
    // The lists only display the three settings; the members keep them. A speed of 2 has no entry
    // in the one-line speed list, which then shows no choice, while m_nSpeed stays 2.
    m_pLength->setCurrentIndex(nLength);
    m_pTime->setCurrentIndex(nTime);
    m_pSpeed->setCurrentIndex(nSpeed);
    pForm->addRow(QString::fromUtf8("长度"), m_pLength);
    pForm->addRow(QString::fromUtf8("时间:"), m_pTime);
    pForm->addRow(QString::fromUtf8("速度:"), m_pSpeed);
    // activated comes from a choice by the user, not from setCurrentIndex, so a member changes
    // only when an entry is really picked. With currentIndexChanged, filling or presetting a list
    // in code could overwrite a setting.
    connect(m_pLength, &QComboBox::activated, this, [this](int n) { m_nLength = n; });
    connect(m_pTime, &QComboBox::activated, this, [this](int n) { m_nTime = n; });
    connect(m_pSpeed, &QComboBox::activated, this, [this](int n) { m_nSpeed = n; });
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

void CUnitsDialog::GetUnits(int& nLength, int& nSpeed, int& nTime) const
{
    nLength = m_nLength;
    nSpeed = m_nSpeed;
    nTime = m_nTime;
}

// Gives nullptr for an id that is none of the three lists, so callers with other ids must test the
// result.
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
    auto* pWarningGroup = new QGroupBox(QString::fromUtf8("警告"), this);
    auto* pWarning = new QLabel(
        QString::fromUtf8("   更改此参数，会影响到模拟作业的精确度。特别是当设定的值较大时，"
                          "模拟作业的精确度有可能大宽度度下降。"),
        pWarningGroup);
    pWarning->setWordWrap(true);
    (new QVBoxLayout(pWarningGroup))->addWidget(pWarning);
    pLayout->addWidget(pWarningGroup);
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
    // Only fills in 0.1; the dialog stays open and OK must still confirm it.
    connect(m_pDefault, &QPushButton::clicked, this, [this] { SetValue(0.1); });
    pLayout->addWidget(pButtons);
    // The box starts unchecked, and toggled is not sent for that first state, so the controls are
    // disabled by this direct call.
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
    // The value and its text are set together, so Cancel or an untouched OK starts from the same
    // number. It also works while the edit is disabled, as setText does not need an enabled field.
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
    // A text that is no number stays open for correction: closing would report OK for a
    // value the user never entered.
    if (!bOk || !std::isfinite(dValue))
    {
        ShowMessageBox("Please enter a number.", MB_OK | MB_ICONWARNING);
        m_pEdit->setFocus();
        return;
    }
    // On refusal dValue is shown as the check has left it, and OK must be pressed again before it
    // counts.
    if (!CheckMaxSubStep(dValue))
    {
        ShowMessageBox("Please enter a number between 0.001 and 100.", MB_OK | MB_ICONWARNING);
        SetValue(dValue);
        m_pEdit->setFocus();
        return; // stays open, showing the limit
    }
    // Stored only after all the checks, just before the dialog reports success.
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
    // Nine controls of each kind share one index, group times 3 plus row: the blue of the second
    // group is 1 * 3 + 2 = 5. Value(i) undoes this with i / 3 and i % 3, so the order of the
    // groups and the order of the colours there must agree.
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
            // The index is captured by value, because i is gone when the signal arrives.
            // sliderReleased fires at the end of a drag, so the edits are not rewritten at each
            // step of the movement.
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
        // Both buttons have the same parent, and Qt lets only one radio button of a parent be
        // checked, so choosing one clears the other.
        m_apShade[i] = new QRadioButton(QString::fromLatin1(aszShades[i]), pShading);
        m_apShade[i]->setObjectName(QString::number(anShadeIds[i]));
        pShadingRow->addWidget(m_apShade[i]);
    }
    pLayout->addWidget(pShading);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    m_pApply = pButtons->addButton(QString::fromUtf8("通用(&A)"), QDialogButtonBox::ApplyRole);
    m_pApply->setObjectName(QString::number(IDC_APPLY));
    // A button with the apply role does not trigger accepted, so it needs its own connection and
    // the dialog stays open.
    connect(m_pApply, &QPushButton::clicked, this, &CLightSettingsDialog::Apply);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CLightSettingsDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

float& CLightSettingsDialog::Value(int i)
{
    // Returns a reference into m_Light, so an assignment to Value(i) changes the record itself.
    // Index 5 gives apColors[1][2], the third component of the diffuse colour. i must be within
    // 0..8, as nothing checks it here.
    float* const apColors[3] = {m_Light.m_fAmbient, m_Light.m_fDiffuse, m_Light.m_fSpecular};
    return apColors[i / 3][i % 3];
}

float CLightSettingsDialog::Value(int i) const
{
    // Shares the lookup of the other overload. Casting const away does no harm, because the
    // element is only read and returned as a copy.
    return const_cast<CLightSettingsDialog*>(this)->Value(i);
}

void CLightSettingsDialog::SetValues(const SLightRecord& light)
{
    // The sliders come first because SetSliderFromValue also limits the stored value; the edits
    // then show the limited numbers. A component of 1.5 is stored and shown as 1.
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
        // Numbers are taken over here without a limit. Callers must run SetSliderFromValue before
        // the record is used, which brings them into 0..1.
        bool bOk = false;
        const double d = m_apEdit[i]->text().trimmed().toDouble(&bOk);
        if (bOk && std::isfinite(d))
            Value(i) = static_cast<float>(d);
    }
    // 0 stands for FLAT and 1 for SMOOTH, the same order as the buttons in m_apShade. If neither
    // is checked, the result is 1.
    m_nShadeModel = m_apShade[0]->isChecked() ? 0 : 1;
}

void CLightSettingsDialog::ShowEdits()
{
    for (int i = 0; i < 9; ++i)
    {
        // Six digits hide the rounding of a float: 0.3f reads "0.3", where ten digits would show
        // 0.3000000119.
        const QString strText = QString::number(static_cast<double>(Value(i)), 'g', 6);
        // setText moves the cursor to the end and clears the undo history, so an edit that is
        // already right is left alone.
        if (m_apEdit[i]->text() != strText)
            m_apEdit[i]->setText(strText);
    }
}

void CLightSettingsDialog::SetSliderFromValue(int i)
{
    // The reference makes the limit permanent in m_Light, not just in the slider position; Apply
    // and accept depend on this side effect.
    float& f = Value(i);
    f = std::clamp(f, 0.0f, 1.0f);
    QSlider* pSlider = m_apSlider[i];
    // The slider still moves and redraws; only its signals are held back, so that setting it from
    // a value cannot be taken for an action of the user.
    const QSignalBlocker block(pSlider);
    // The position is cut to a whole step, so 0.456 puts the slider at 45. The stored value stays
    // 0.456 unless the slider itself is dragged.
    pSlider->setValue(
        static_cast<int>(f * static_cast<float>(pSlider->maximum() - pSlider->minimum())));
}

void CLightSettingsDialog::OnSliderReleased(int i)
{
    QSlider* pSlider = m_apSlider[i];
    // At least 1, so that a slider with an empty range cannot cause a division by zero. With
    // 0..100 a slider at 45 stores 0.45.
    const int nRange = std::max(1, pSlider->maximum() - pSlider->minimum());
    Value(i) =
        std::clamp(static_cast<float>(pSlider->value()) / static_cast<float>(nRange), 0.0f, 1.0f);
    ShowEdits();
}

void CLightSettingsDialog::OnEditLeft(int i)
{
    // All edits are read, but only the one just left needs its slider moved. ShowEdits then
    // replaces a text that was not a number with the value still stored: after "abc" the old
    // number returns, after "1.7" the edit shows 1.
    ReadEdits();
    SetSliderFromValue(i);
    ShowEdits();
}

void CLightSettingsDialog::SetShadeModel(int nModel)
{
    // Any number but 0 counts as SMOOTH, which also keeps the index into the two buttons valid.
    m_nShadeModel = nModel != 0 ? 1 : 0;
    m_apShade[m_nShadeModel]->setChecked(true);
}

void CLightSettingsDialog::ApplyToView()
{
    // The record carries the shading model with the colours: the document keeps both and
    // gives them to the active view, and a view opened later starts with them.
    m_Light.m_dValue = m_nShadeModel;
    // The shading number has to be in the record before this call, since the record is all the
    // document receives.
    m_Doc.ApplyLightSettings(m_Light);
}

void CLightSettingsDialog::Apply()
{
    // The order matters: texts become values, the sliders limit the values, the edits show the
    // result, and only then does the record go out.
    ReadEdits();
    for (int i = 0; i < 9; ++i)
        SetSliderFromValue(i);
    ShowEdits(); // the edits show the limited values that are applied, not what was typed
    ApplyToView();
}

void CLightSettingsDialog::accept()
{
    ReadEdits();
    // Limited to 0..1 as Apply does: OK by the Return key leaves no edit first to limit them.
    for (int i = 0; i < 9; ++i)
        SetSliderFromValue(i);
    // The edits are not refreshed as in Apply, because the dialog closes now and OpenLightDialog
    // fills it again before it is shown.
    ApplyToView();
    QDialog::accept();
}

// ---- The document's shell ----

CQtDocumentShell::~CQtDocumentShell()
{
    // These windows were created with the document and must not outlive this shell. Each pointer
    // is already null if Qt has deleted the window with its parent, and deleting null does
    // nothing.
    delete m_pSheet.data();
    delete m_pLight.data();
    delete m_pConnectInfo.data();
}

void CQtDocumentShell::OpenJobManagerConnections(CQoremuDoc& doc)
{
    // The pointer is null at the first request and again after the window was closed, since
    // closing deletes it. In both cases a new dialog is built, which reads the model afresh.
    if (!m_pConnectInfo)
    {
        m_pConnectInfo = new CConnectInfoDialog(doc, m_pFrame);
        // Closed, the window goes and the document's link to it with it.
        m_pConnectInfo->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Asked for again while minimized, the window comes back at its size.
    if (m_pConnectInfo->isMinimized())
        m_pConnectInfo->showNormal();
    m_pConnectInfo->show();
    m_pConnectInfo->raise();
    m_pConnectInfo->activateWindow();
}

bool CQtDocumentShell::ActivateEnvironmentSheet()
{
    // False tells the caller that no sheet exists, and OpenEnvironmentSheet then makes one.
    if (!m_pSheet)
        return false;
    m_pSheet->raise();
    m_pSheet->activateWindow();
    return true;
}

void CQtDocumentShell::OpenEnvironmentSheet(CQoremuDoc& doc, const CEnvironmentSettings& settings)
{
    // An open sheet is only brought to the front. The given settings are not loaded into it, so
    // what the user has entered there stays.
    if (ActivateEnvironmentSheet())
        return;
    m_pSheet = new CFLoorPropertySheet(doc, m_pFrame);
    m_pSheet->SetValues(settings);
    m_pSheet->show();
}

bool CQtDocumentShell::ChooseUnits(int& nLength, int& nSpeed, int& nTime)
{
    // The dialog works on copies of the three numbers, so Cancel leaves the caller's units as they
    // were.
    CUnitsDialog dialog(nLength, nSpeed, nTime, m_pFrame);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetUnits(nLength, nSpeed, nTime);
    return true;
}

bool CQtDocumentShell::EditMaxSubStep(double& dMaxSubStep)
{
    CMaxTimeStepDialog dialog(m_pFrame);
    // The present step is visible from the start, but it can be edited only after the
    // acknowledgement.
    dialog.SetValue(dMaxSubStep);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dMaxSubStep = dialog.GetValue();
    return true;
}

bool CQtDocumentShell::EditStartDate(CDateTime& start)
{
    CStartTimeDialog dialog(m_pFrame);
    // The given date is the starting point and is replaced only by an accepted result.
    dialog.SetInitial(start);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    start = dialog.GetResult();
    return true;
}

bool CQtDocumentShell::EditCraneAisleParameters(SCraneAisleParameters& values)
{
    // The dialog opens with its own defaults each time; a layout to reuse is kept in its file.
    CAutoWareHouseDialog dialog(SCraneAisleParameters(), m_pFrame);
    // values is output only: what the caller passes in is not shown in the dialog, and it stays
    // unchanged on Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.GetValues();
    return true;
}

bool CQtDocumentShell::ChooseSaveFile(const std::string& strDefaultExt,
                                      const std::string& strFileName, const std::string& strFilter,
                                      std::string& strPath)
{
    // The dialog adds the default extension itself, so that the name it completes is the one
    // it asks about before replacing an existing file.
    QFileDialog dialog(m_pFrame, QString(), QString::fromStdString(strFileName),
                       QString::fromStdString(ConvertFileFilter(strFilter)));
    // Save mode makes the dialog ask before replacing a file, and AnyFile lets the user type a
    // name that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!strDefaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(strDefaultExt));
    // The second test protects front(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString strChosen = dialog.selectedFiles().front();
    if (strChosen.isEmpty())
        return false;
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
        // With a range of 0 Qt shows a busy bar without a percentage.
        m_pDialog->GetProgress()->setRange(0, nRange);
        // The bar starts empty at 0; unset it would stand one below, and each step would show one
        // short.
        m_pDialog->GetProgress()->setValue(0);
        m_pDialog->setWindowTitle(QString::fromStdString(strTitle));
        m_pDialog->SetText(QString::fromStdString(strText));
        m_pDialog->Create(pParent);
        // Paints at once instead of waiting for an event, so the window is not blank while the
        // operation keeps the thread busy.
        m_pDialog->repaint();
    }
    // The dialog lives as long as this object. Whoever holds the pointer from OpenProgress closes
    // the window by letting that pointer go.
    ~CQtProgressWindow() override { delete m_pDialog; }
    CQtProgressWindow(const CQtProgressWindow&) = delete;
    CQtProgressWindow& operator=(const CQtProgressWindow&) = delete;

    void Step(int nSteps) override
    {
        QProgressBar* pBar = m_pDialog->GetProgress();
        // QProgressBar ignores a value above its maximum, so an overshoot would leave the bar
        // where it was. With a range of 10 and the bar at 8, Step(5) sets 10.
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

bool CQtDocumentShell::ChooseOpenFile(const std::string& strDefaultExt,
                                      const std::string& strFileName, const std::string& strFilter,
                                      std::string& strPath)
{
    // A name typed without extension is completed with the default one, so that "definition"
    // opens "definition.xml".
    QFileDialog dialog(m_pFrame, QString(), QString::fromStdString(strFileName),
                       QString::fromStdString(ConvertFileFilter(strFilter)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Unlike the save dialog, this one accepts only the name of a file that exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!strDefaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(strDefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString strChosen = dialog.selectedFiles().front();
    if (strChosen.isEmpty())
        return false;
    strPath = strChosen.toStdString();
    return true;
}

void CQtDocumentShell::OpenLightDialog(CQoremuDoc& doc)
{
    // Both the frame and an active view may be absent. Without a view the frame becomes the owner,
    // and without a frame the dialog has no parent.
    CModelGLWidget* pView = m_pFrame != nullptr ? m_pFrame->GetActiveView() : nullptr;
    // Owned by the view it was opened for: closing that view closes it.
    if (!m_pLight)
        m_pLight = new CLightSettingsDialog(
            doc, pView != nullptr ? static_cast<QWidget*>(pView) : static_cast<QWidget*>(m_pFrame));
    // The document's record and smooth shading are the starting values; an active view is then
    // asked for its own settings. This runs at each request, so a dialog that is already open is
    // reloaded as well and loses changes not yet applied.
    SLightRecord light = doc.GetLightRecord();
    int nShadeModel = 1;
    if (pView != nullptr)
    {
        pView->GetView().GetLights(light);
        nShadeModel = pView->GetView().GetShadeModel();
    }
    m_pLight->SetValues(light);
    // Set apart from SetValues, which does not read the shading from the record.
    m_pLight->SetShadeModel(nShadeModel);
    m_pLight->show();
    m_pLight->raise();
}

void CQtDocumentShell::ApplyLightToActiveView(const SLightRecord& light)
{
    CModelGLWidget* pView = m_pFrame != nullptr ? m_pFrame->GetActiveView() : nullptr;
    if (pView == nullptr)
        return;
    // The lights are set before the scene is drawn, so the change shows at once. Without an active
    // view the method has already returned and nothing is drawn.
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
    // The server belongs to the main frame, so without a frame there is no way to send. True says
    // only that the call was passed on, not that a message arrived.
    if (m_pFrame == nullptr)
        return false;
    m_pFrame->GetKlvServer().SendProgressMessage(strUser, strSimCode, strModelCode, nKind);
    return true;
}

bool CQtDocumentShell::SendEndMessage(CQoremuDoc& doc, const std::string& strUser,
                                      const std::string& strSimCode,
                                      const std::string& strModelCode)
{
    // Follows the same rule as SendProgressMessage: false means that no frame was there, and the
    // outcome of the sending is not reported.
    if (m_pFrame == nullptr)
        return false;
    m_pFrame->GetKlvServer().SendEndMessage(doc, strUser, strSimCode, strModelCode);
    return true;
}
