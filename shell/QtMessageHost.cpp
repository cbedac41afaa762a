/*
 * Puts message boxes, text prompts and element popup menus on screen through Qt and turns the
 * user's answers into the codes and commands the rest of the program works with. A box or prompt
 * hands its answer straight back to the caller. A menu instead sends the chosen command to the
 * main frame, reached through the application object, and reports nothing to its caller. Every
 * dialog and menu here blocks until the user has answered or dismissed it.
 */
#include "shell/QtMessageHost.h"

#include "document/QoremuDoc.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

int CQtMessageHost::MessageBox(const std::string& strText, const std::string& strCaption,
                               unsigned nType)
{
    QMessageBox box(m_pOwner);
    box.setWindowTitle(QString::fromStdString(strCaption.empty() ? "Qoremu" : strCaption));
    box.setText(QString::fromStdString(strText));
    // Icon and buttons are separate bit fields of nType, so each is masked out before it is
    // compared. An unknown icon value leaves the box without one, an unknown button value gives a
    // lone OK.
    switch (nType & MB_ICONMASK)
    {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (nType & MB_BUTTONMASK)
    {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec())
    {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Cancel lands here. A yes/no box has no cancel answer for its caller to handle, so there any
    // other outcome counts as No.
    default:
        return (nType & MB_BUTTONMASK) == MB_YESNO ? IDNO : IDCANCEL;
    }
}

// strValue is both the suggested text and the result. Cancelling leaves it untouched and returns
// false; confirming an empty field returns true with an empty string.
bool CQtMessageHost::Prompt(const std::string& strText, const std::string& strCaption,
                            std::string& strValue)
{
    bool bOk = false;
    const QString strAnswer = QInputDialog::getText(
        m_pOwner, QString::fromStdString(strCaption.empty() ? "Qoremu" : strCaption),
        QString::fromStdString(strText), QLineEdit::Normal, QString::fromStdString(strValue), &bOk);
    if (bOk)
        strValue = strAnswer.toStdString();
    return bOk;
}

bool CQtElementMenuHost::GetCursorPos(int& x, int& y)
{
    // These are global screen coordinates, the same system QMenu::exec expects in TrackPopupMenu.
    const QPoint pt = QCursor::pos();
    x = pt.x();
    y = pt.y();
    return true;
}

namespace
{
void FillMenu(QMenu& qmenu, CPopupMenu& menu)
{
    for (int i = 0; i < menu.GetItemCount(); ++i)
    {
        // Submenus are handled before the id is read, so the zero test below applies to plain
        // items only. The Qt submenu belongs to its parent menu and is destroyed with it.
        if (CPopupMenu* pSub = menu.GetSubMenu(i))
        {
            QMenu* pQSub = qmenu.addMenu(QString::fromStdString(menu.GetItemText(i)));
            FillMenu(*pQSub, *pSub);
            continue;
        }
        const unsigned nId = menu.GetItemId(i);
        // Id 0 marks a separator, so no command can use it.
        if (nId == 0)
        {
            qmenu.addSeparator();
            continue;
        }
        QAction* pAction = qmenu.addAction(QString::fromStdString(menu.GetItemText(i)));
        pAction->setData(nId);
        if (menu.IsItemChecked(i))
        {
            pAction->setCheckable(true);
            pAction->setChecked(true);
        }
    }
}
} // namespace

void CQtElementMenuHost::TrackPopupMenu(CPopupMenu& menu, int x, int y)
{
    QMenu qmenu;
    FillMenu(qmenu, menu);
    // Returns null when the menu is dismissed. The chosen action, even one from a submenu, is
    // owned by qmenu's tree, so its id must be read while qmenu still exists.
    QAction* pChosen = qmenu.exec(QPoint(x, y));
    CQoremuApp* pApp = GetQoremuApp();
    if (pChosen != nullptr && pApp != nullptr && pApp->GetMainFrame() != nullptr)
        pApp->GetMainFrame()->OnCommand(pChosen->data().toUInt());
}

CElementDocServices* CQtElementMenuHost::GetActiveDocument()
{
    CQoremuApp* pApp = GetQoremuApp();
    if (pApp == nullptr || pApp->GetMainFrame() == nullptr)
        return nullptr;
    return pApp->GetMainFrame()->GetActiveDocument();
}
