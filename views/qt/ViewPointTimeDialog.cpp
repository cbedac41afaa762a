/*
 * Shows an editor's list of view points six rows at a time and passes button presses on to it. The
 * editor keeps the list, the page and the mode, while the dialog holds the controls. An action
 * that alters the list or the page takes the typed texts first, then calls the editor and then
 * redraws, because ShowPage overwrites the boxes. If the editor reports an error, its message is
 * shown and the boxes stay as typed. Cancel, Esc and the close box all pass through MayClose,
 * which asks about unsaved changes.
 */
#include "views/qt/ViewPointTimeDialog.h"

#include "platform/Messages.h"
#include "views/ViewPointTimeEditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Safeguards.h"

namespace
{
QString Text(const std::string& str)
{
    return QString::fromStdString(str);
}

QString ResourceText(unsigned nId)
{
    return QString::fromStdString(LoadResourceString(nId));
}
} // namespace

CViewPointTimeDialog::CViewPointTimeDialog(CViewPointTimeEditor& editor, QWidget* pParent)
    : QDialog(pParent), m_Editor(editor)
{
    setWindowTitle(QStringLiteral("视点时间设定"));
    setModal(false);
    auto* pGrid = new QGridLayout(this);
    // The result is a plain QWidget pointer, hence the casts at the calls. They hold because each
    // call gets back the very object it has just made.
    const auto Named = [](QWidget* p, int nId)
    {
        p->setObjectName(QString::number(nId));
        return p;
    };
    pGrid->addWidget(new QLabel(QStringLiteral("No.")), 0, 0);
    m_pFirstCaption = static_cast<QLabel*>(Named(new QLabel, IDC_FIRST_CAPTION));
    m_pSecondCaption = static_cast<QLabel*>(Named(new QLabel, IDC_SECOND_CAPTION));
    pGrid->addWidget(m_pFirstCaption, 0, 1);
    pGrid->addWidget(m_pSecondCaption, 0, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("カメラ番号")), 0, 3);
    for (int i = 0; i < 6; ++i)
    {
        SRowControls& row = m_aRows[static_cast<std::size_t>(i)];
        const auto Edit = [&](int nId, bool bReadOnly)
        {
            auto* p = new QLineEdit;
            p->setReadOnly(bReadOnly);
            Named(p, nId);
            return p;
        };
        const auto Button = [&](int nId, const char* pszText)
        {
            auto* p = new QPushButton(QString::fromUtf8(pszText));
            Named(p, nId);
            return p;
        };
        // Number and camera are read-only: ShowPage fills them, and TakeTexts does not read them
        // back.
        row.m_pNumber = Edit(kRowNumber[i], true);
        row.m_pFirst = Edit(kFirst[i], false);
        row.m_pSecond = Edit(kSecond[i], false);
        row.m_pCamera = Edit(kCamera[i], true);
        row.m_pGoTo = Button(kGoTo[i], "视点移动");
        row.m_pDelete = Button(kDelete[i], "删除");
        row.m_pInsert = Button(kInsert[i], "插入");
        // The array order is the column order. Grid row 0 holds the captions, so list row i goes
        // to grid row i + 1.
        QWidget* aControls[] = {row.m_pNumber, row.m_pFirst,  row.m_pSecond, row.m_pCamera,
                                row.m_pGoTo,   row.m_pDelete, row.m_pInsert};
        for (int c = 0; c < 7; ++c)
            pGrid->addWidget(aControls[c], i + 1, c);
        // The row index is captured by value, since the loop is long over when a button is
        // clicked. Going to a view point neither takes the typed texts nor redraws the page.
        connect(row.m_pGoTo, &QPushButton::clicked, this, [this, i] { m_Editor.GoTo(i); });
        connect(row.m_pDelete, &QPushButton::clicked, this,
                [this, i]
                {
                    // Delete reports no error and so does not go through Run, but it keeps the
                    // same order. Without TakeTexts first, the redraw would discard what was typed
                    // in the other rows.
                    TakeTexts();
                    m_Editor.Delete(i);
                    ShowPage();
                });
        connect(row.m_pInsert, &QPushButton::clicked, this,
                [this, i] { Run([this, i](std::string& e) { return m_Editor.Insert(i, e); }); });
    }
    m_pRepeat = static_cast<QCheckBox*>(Named(new QCheckBox(QStringLiteral("反复")), IDC_REPEAT));
    auto* pMode = Named(new QPushButton(QStringLiteral("改变时间/时间差模式")), IDC_MODE);
    m_pPage = static_cast<QLabel*>(Named(new QLabel(QStringLiteral("1/1")), IDC_PAGE));
    m_pPrevious =
        static_cast<QPushButton*>(Named(new QPushButton(QStringLiteral("<<")), IDC_PREVIOUS));
    m_pNext = static_cast<QPushButton*>(Named(new QPushButton(QStringLiteral(">>")), IDC_NEXT));
    auto* pAdd = Named(new QPushButton(QStringLiteral("添加")), IDC_ADD);
    auto* pOk = Named(new QPushButton(QStringLiteral("OK")), 1);
    auto* pCancel = Named(new QPushButton(QStringLiteral("取消")), 2);
    QWidget* aBottom[] = {m_pRepeat, pMode, m_pPrevious, m_pPage, m_pNext, pAdd, pOk, pCancel};
    // The eight controls fill two rows of four below the list: index 5, the add button, lands in
    // row 8, column 1.
    for (int c = 0; c < 8; ++c)
        pGrid->addWidget(aBottom[c], 7 + c / 4, c % 4);
    connect(m_pRepeat, &QCheckBox::toggled, this, [this](bool b) { m_Editor.SetRepeat(b); });
    connect(static_cast<QPushButton*>(pMode), &QPushButton::clicked, this,
            [this] { Run([this](std::string& e) { return m_Editor.ToggleMode(e); }); });
    connect(m_pPrevious, &QPushButton::clicked, this,
            [this] { Run([this](std::string& e) { return m_Editor.PreviousPage(e); }); });
    connect(m_pNext, &QPushButton::clicked, this,
            [this] { Run([this](std::string& e) { return m_Editor.NextPage(e); }); });
    connect(static_cast<QPushButton*>(pAdd), &QPushButton::clicked, this,
            [this] { Run([this](std::string& e) { return m_Editor.Add(e); }); });
    connect(static_cast<QPushButton*>(pOk), &QPushButton::clicked, this, [this] { OnOk(); });
    // Enter confirms the list as OK does, unless a button has the focus.
    static_cast<QPushButton*>(pOk)->setDefault(true);
    connect(static_cast<QPushButton*>(pCancel), &QPushButton::clicked, this, [this] { reject(); });
    ShowPage();
}

QWidget* CViewPointTimeDialog::GetControl(int nId) const
{
    return findChild<QWidget*>(QString::number(nId));
}

void CViewPointTimeDialog::ShowPage()
{
    const bool bDifference = m_Editor.GetMode() == CViewPointTimeEditor::MODE_DIFFERENCE;
    // The captions are strings built into the program, so there is no missing one to report.
    m_pFirstCaption->setText(ResourceText(bDifference ? 12263 : 686));
    m_pSecondCaption->setText(ResourceText(bDifference ? 688 : 687));
    // Repeating can be switched only in difference mode, but the box shows the editor's setting in
    // either mode.
    m_pRepeat->setEnabled(bDifference);
    {
        // Without the blocker, a changed check mark would emit toggled and call SetRepeat as if
        // the user had clicked the box.
        const QSignalBlocker block(m_pRepeat);
        m_pRepeat->setChecked(m_Editor.GetRepeat());
    }
    m_pPage->setText(QStringLiteral("%1/%2").arg(m_Editor.GetPage()).arg(m_Editor.GetPageCount()));
    // On page 1 of 1 both buttons are off; on page 2 of 3 both are on.
    m_pPrevious->setEnabled(m_Editor.GetPage() > 1);
    m_pNext->setEnabled(m_Editor.GetPage() < m_Editor.GetPageCount());
    for (int i = 0; i < 6; ++i)
    {
        // An unused row shows no number or camera and has all its controls disabled. Its two text
        // boxes still show the strings the editor gives for it.
        const CViewPointTimeEditor::SRow& row = m_Editor.GetRow(i);
        SRowControls& controls = m_aRows[static_cast<std::size_t>(i)];
        controls.m_pNumber->setText(row.m_bUsed ? QString::number(row.m_nNumber) : QString());
        controls.m_pCamera->setText(row.m_bUsed ? QString::number(row.m_nCamera) : QString());
        controls.m_pFirst->setText(Text(row.m_strFirst));
        controls.m_pSecond->setText(Text(row.m_strSecond));
        for (QWidget* p :
             {static_cast<QWidget*>(controls.m_pNumber), static_cast<QWidget*>(controls.m_pFirst),
              static_cast<QWidget*>(controls.m_pSecond), static_cast<QWidget*>(controls.m_pCamera),
              static_cast<QWidget*>(controls.m_pGoTo), static_cast<QWidget*>(controls.m_pDelete),
              static_cast<QWidget*>(controls.m_pInsert)})
            p->setEnabled(row.m_bUsed);
    }
}

// Hands over all six rows, used or not. The editor takes them by row index, so this must run
// before a page change gives the indices other entries.
void CViewPointTimeDialog::TakeTexts()
{
    for (int i = 0; i < 6; ++i)
    {
        const SRowControls& controls = m_aRows[static_cast<std::size_t>(i)];
        m_Editor.SetRowTexts(i, controls.m_pFirst->text().toStdString(),
                             controls.m_pSecond->text().toStdString());
    }
}

// The action returns false with a message when the editor refuses. The page is then not redrawn,
// so the user can correct the text that caused it.
template <class F> void CViewPointTimeDialog::Run(F&& action)
{
    TakeTexts();
    std::string strError;
    if (!action(strError))
    {
        ShowMessageBox(strError, MB_OK);
        return;
    }
    ShowPage();
}

void CViewPointTimeDialog::OnOk()
{
    TakeTexts();
    std::string strError;
    // On refusal the dialog stays open with the typed texts; only a successful Ok ends it.
    if (!m_Editor.Ok(strError))
    {
        ShowMessageBox(strError, MB_OK);
        return;
    }
    accept();
}

void CViewPointTimeDialog::closeEvent(QCloseEvent* pEvent)
{
    // The base class handler is not called, because it would go through reject() and ask the
    // question a second time.
    if (MayClose())
        pEvent->accept();
    else
        pEvent->ignore();
}

void CViewPointTimeDialog::reject()
{
    // Esc and Cancel close the window as its close box does: a changed list is asked about.
    if (MayClose())
        QDialog::reject();
}

bool CViewPointTimeDialog::MayClose()
{
    // Texts still being typed count as changes, so they go to the editor before the comparison.
    TakeTexts();
    std::string strError;
    if (!m_Editor.HasChanges(strError))
        return true;
    // A message here means that the question of saving cannot be put yet: it is shown and the
    // window stays open.
    if (!strError.empty())
    {
        ShowMessageBox(strError, MB_OK);
        return false;
    }
    switch (ShowMessageBox(12277, MB_YESNOCANCEL))
    {
    // The answer is false even when the list was accepted. accept() has already ended the dialog
    // then, and true would make the caller close it once more.
    case IDYES:
        OnOk(); // hides the window, or the order check refused and it stays
        return false;
    // The window closes without the editor's Ok being called.
    case IDNO:
        return true;
    default:
        return false;
    }
}
