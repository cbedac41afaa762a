#pragma once

#include <QDialog>

#include <array>

class CViewPointTimeEditor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The viewpoint time editor (modeless): six rows of a view's viewpoint schedule with their
// times or seconds, paging, add, insert, delete and go-to buttons. It shows the editor's page
// and hands the typed texts back before every action; refusals are shown in a message box and
// the page stays as typed.
class CViewPointTimeDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_REPEAT = 1868,
        IDC_MODE = 1867,
        IDC_PAGE = 1523,
        IDC_FIRST_CAPTION = 1869,
        IDC_SECOND_CAPTION = 1870,
        IDC_ADD = 1529,
        IDC_PREVIOUS = 101,
        IDC_NEXT = 102,
    };
    static constexpr int kRowNumber[6] = {1517, 1521, 1392, 1393, 1394, 1395};
    static constexpr int kFirst[6] = {1396, 1398, 1400, 1402, 1404, 1406};
    static constexpr int kSecond[6] = {1397, 1399, 1401, 1403, 1405, 1407};
    static constexpr int kCamera[6] = {2114, 2115, 1408, 1409, 1410, 1411};
    static constexpr int kGoTo[6] = {1507, 1508, 1509, 1510, 1511, 1512};
    static constexpr int kDelete[6] = {1513, 1514, 1515, 1516, 1518, 1519};
    static constexpr int kInsert[6] = {1520, 1524, 1525, 1526, 1527, 1528};

    CViewPointTimeDialog(CViewPointTimeEditor& editor, QWidget* pParent = nullptr);

    // Shows the editor's current page (after it was filled again).
    void ShowPage();
    QWidget* GetControl(int nId) const;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

public slots:
    void reject() override;

private:
    void TakeTexts();
    // Runs an action of the editor on the typed page; a refusal is shown.
    template <class F> void Run(F&& action);
    void OnOk();
    // Closing: true when the list is unchanged or the user lets it go; asks otherwise.
    bool MayClose();

    CViewPointTimeEditor& m_Editor;
    QCheckBox* m_pRepeat = nullptr;
    QLabel* m_pPage = nullptr;
    QLabel* m_pFirstCaption = nullptr;
    QLabel* m_pSecondCaption = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    struct SRowControls
    {
        QLineEdit* m_pNumber;
        QLineEdit* m_pFirst;
        QLineEdit* m_pSecond;
        QLineEdit* m_pCamera;
        QPushButton* m_pGoTo;
        QPushButton* m_pDelete;
        QPushButton* m_pInsert;
    };
    std::array<SRowControls, 6> m_aRows{};
};
