#pragma once

#include "document/DocumentSettings.h"
#include "shell/ConnectInfoDialog.h"
#include "shell/FloorPropertySheet.h"

#include <QDialog>
#include <QPointer>

#include <string>

class CMainFrame;
class CFloorListDialog;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableWidget;

// The program's home page, opened by the home-page commands.
const char* GetHomePageUrl();

// Turns a file filter of the form "text|pattern|text|pattern||" into Qt's "text;;text".
std::string ConvertFileFilter(const std::string& strFilter);

// The units dialog (template 192): the units lengths, times and speeds are shown and typed in.
// The three indexes are passed in (length, speed, time) and read back after OK; a change in a
// list is kept at once, so Cancel leaves the caller's values untouched.
class CUnitsDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_LENGTH = 1295,
        IDC_TIME = 1296,
        IDC_SPEED = 1297,
    };
    CUnitsDialog(int nLength, int nSpeed, int nTime, QWidget* pParent = nullptr);
    void GetUnits(int& nLength, int& nSpeed, int& nTime) const;
    QComboBox* GetList(int nId) const;

private:
    QComboBox* m_pLength = nullptr;
    QComboBox* m_pTime = nullptr;
    QComboBox* m_pSpeed = nullptr;
    int m_nLength = 0, m_nSpeed = 0, m_nTime = 0;
};

// The maximum time step dialog (template 289): the value can be edited only after the warning
// is acknowledged (check box 117). OK with a value outside 0.001..100 shows the nearer limit
// and keeps the dialog open; a value inside closes it.
class CMaxTimeStepDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_ACKNOWLEDGED = 117,
        IDC_VALUE = 1390,
        IDC_DEFAULT = 1151,
    };
    explicit CMaxTimeStepDialog(QWidget* pParent = nullptr);
    void SetValue(double dValue);
    double GetValue() const { return m_dValue; }
    void accept() override;
    QLineEdit* GetEdit() const { return m_pEdit; }
    QCheckBox* GetAcknowledged() const { return m_pAcknowledged; }
    QPushButton* GetDefaultButton() const { return m_pDefault; }
    QPushButton* GetOkButton() const { return m_pOk; }

private:
    void OnAcknowledged();

    QCheckBox* m_pAcknowledged = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pDefault = nullptr;
    QPushButton* m_pOk = nullptr;
    double m_dValue = 0.1;
};

// The light settings dialog (template 361, modeless): the red, green and blue parts (0..1) of
// the active view's ambient, diffuse and specular light, each as an edit and a slider. Apply
// hands them to the document and stays open; OK hands them over and closes; Cancel closes.
class CLightSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_APPLY = 12321,
        IDC_FLAT = 1004,
        IDC_SMOOTH = 1005,
    };
    // Edit and slider ids, ambient, diffuse, specular, each red, green, blue.
    static constexpr int kEditIds[9] = {2084, 2085, 2086, 1393, 1394, 1395, 1396, 1397, 1398};
    static constexpr int kSliderIds[9] = {2087, 2089, 2090, 2091, 2092, 2093, 2094, 2095, 2096};

    CLightSettingsDialog(CQoremuDoc& doc, QWidget* pParent = nullptr);
    void SetValues(const SLightRecord& light);
    SLightRecord GetValues() const;
    QLineEdit* GetEdit(int i) const { return m_apEdit[i]; }
    QSlider* GetSlider(int i) const { return m_apSlider[i]; }
    QPushButton* GetApplyButton() const { return m_pApply; }
    QRadioButton* GetShadeButton(int nModel) const { return m_apShade[nModel != 0 ? 1 : 0]; }
    // The shading model (0 flat, 1 smooth) the dialog shows and applies to the active view.
    void SetShadeModel(int nModel);
    int GetShadeModel() const { return m_nShadeModel; }
    void Apply();
    void accept() override;

private:
    float& Value(int i);
    float Value(int i) const;
    void ReadEdits();
    void ShowEdits();
    void SetSliderFromValue(int i);
    void OnSliderReleased(int i);
    void OnEditLeft(int i);
    void ApplyToView();

    CQoremuDoc& m_Doc;
    SLightRecord m_Light;
    QLineEdit* m_apEdit[9] = {};
    QSlider* m_apSlider[9] = {};
    QRadioButton* m_apShade[2] = {}; // flat, smooth
    int m_nShadeModel = 1;
    QPushButton* m_pApply = nullptr;
};

// What a document asks of the application: its dialogs, windows and outside services. One
// per document; its modeless windows go with it.
class CQtDocumentShell : public CDocumentShell
{
public:
    explicit CQtDocumentShell(CMainFrame* pFrame) : m_pFrame(pFrame) {}
    ~CQtDocumentShell() override;

    void OpenEnvironmentSheet(CQoremuDoc& doc, const CEnvironmentSettings& settings) override;
    bool ActivateEnvironmentSheet() override;
    bool ChooseUnits(int& nLength, int& nSpeed, int& nTime) override;
    bool EditMaxSubStep(double& dMaxSubStep) override;
    bool EditStartDate(CDateTime& start) override;
    bool EditCraneAisleParameters(SCraneAisleParameters& values) override;
    bool ChooseOpenFile(const std::string& strDefaultExt, const std::string& strFileName,
                        const std::string& strFilter, std::string& strPath) override;
    std::unique_ptr<CProgressWindow> OpenProgress(const std::string& strTitle,
                                                  const std::string& strText, int nRange) override;
    bool ChooseSaveFile(const std::string& strDefaultExt, const std::string& strFileName,
                        const std::string& strFilter, std::string& strPath) override;
    void OpenLightDialog(CQoremuDoc& doc) override;
    void ApplyLightToActiveView(const SLightRecord& light) override;
    void OpenHomePage() override;
    // The frame's command server posts them to the planning system it was last started for.
    bool SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                             const std::string& strModelCode, int nKind) override;
    bool SendEndMessage(CQoremuDoc& doc, const std::string& strUser, const std::string& strSimCode,
                        const std::string& strModelCode) override;

    CFLoorPropertySheet* GetEnvironmentSheet() const { return m_pSheet; }
    CLightSettingsDialog* GetLightDialog() const { return m_pLight; }
    // The connection-information window (33906): made once, brought back while it exists.
    void OpenJobManagerConnections(CQoremuDoc& doc) override;
    CConnectInfoDialog* GetConnectInfoDialog() const { return m_pConnectInfo; }

private:
    CMainFrame* m_pFrame;
    QPointer<CFLoorPropertySheet> m_pSheet;
    QPointer<CLightSettingsDialog> m_pLight;
    QPointer<CConnectInfoDialog> m_pConnectInfo;
};
