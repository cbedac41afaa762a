/*
 * Turns OK and Cancel into notices posted to an owner, which can then hide the window through
 * CloseForNotice; without an owner the dialog ends directly.
 */
#include "views/qt/ViewModelessDialog.h"

#include <QCoreApplication>

#include "platform/Safeguards.h"

// The type is registered once and kept, because a second registration would return a different
// number.
QEvent::Type CViewModelessDialog::CNotice::Type()
{
    // Event 1034, the view's own notice number, unless something else took it first.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(1034));
    return type;
}

bool CViewModelessDialog::UpdateData(bool /*bSaveAndValidate*/)
{
    return true;
}

void CViewModelessDialog::CloseForNotice(CViewModelessDialog& dialog)
{
    dialog.hide();
}

void CViewModelessDialog::accept()
{
    if (m_pOwner == nullptr)
    {
        if (UpdateData(true))
            QDialog::accept();
        return;
    }
    UpdateData(true);
    // The event queue takes ownership of the notice and deletes it after delivery, so it must come
    // from new.
    QCoreApplication::postEvent(m_pOwner, new CNotice(CNotice::OK));
}

void CViewModelessDialog::reject()
{
    if (m_pOwner == nullptr)
    {
        QDialog::reject();
        return;
    }
    QCoreApplication::postEvent(m_pOwner, new CNotice(CNotice::CANCEL));
}
