#pragma once

#include <QDialog>
#include <QEvent>

// A dialog for modeless use by a view: confirming or cancelling it does not end it but posts a
// notice to its owner, which closes the window. Without an owner it ends like any dialog.
class CViewModelessDialog : public QDialog
{
public:
    // The notice posted to the owner: the button's code, 1 for OK and 2 for Cancel.
    class CNotice : public QEvent
    {
    public:
        enum : int
        {
            OK = 1,
            CANCEL = 2,
        };
        explicit CNotice(int nCode) : QEvent(Type()), m_nCode(nCode) {}
        static QEvent::Type Type();
        int GetCode() const { return m_nCode; }

    private:
        int m_nCode;
    };

    explicit CViewModelessDialog(QObject* pOwner) : m_pOwner(pOwner) {}

    // The data exchange: the dialog has no fields of its own; true.
    virtual bool UpdateData(bool bSaveAndValidate);
    QObject* GetOwner() const { return m_pOwner; }

    // How an owner answers the notice: the window closes, for either code.
    static void CloseForNotice(CViewModelessDialog& dialog);

    void accept() override; // OK
    void reject() override; // Cancel

private:
    QObject* m_pOwner; // not owned; may be null
};
