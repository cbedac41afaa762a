#include "shell/ViewClipboardHelper.h"

#include "shell/TimingDialogBar.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{
enum : unsigned
{
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
};

constexpr const char* kViewFormat = "application/x-emulater_clip";

// The edit operations of the control kinds a dialog bar holds. A text editor's undo history is
// emptied first, so that an undo cannot bring back what the clipboard replaced; a line edit
// offers no such call and keeps its own.
template <class Op> bool ApplyToControl(QWidget* pControl, Op op)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(pControl))
    {
        op(*pLine);
        return true;
    }
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pControl))
    {
        pPlain->document()->clearUndoRedoStacks();
        op(*pPlain);
        return true;
    }
    if (auto* pText = qobject_cast<QTextEdit*>(pControl))
    {
        pText->document()->clearUndoRedoStacks();
        op(*pText);
        return true;
    }
    return false;
}

const QMimeData* ClipboardData()
{
    const QClipboard* pClipboard = QGuiApplication::clipboard();
    return pClipboard != nullptr ? pClipboard->mimeData() : nullptr;
}
} // namespace

CViewClipboardHelper::CViewClipboardHelper(QWidget* pFocus)
    : m_pControl(FindFocusedBarControl(pFocus != nullptr ? pFocus : QApplication::focusWidget()))
{
}

QWidget* CViewClipboardHelper::FindFocusedBarControl(QWidget* pFocus)
{
    for (QWidget* p = pFocus; p != nullptr; p = p->parentWidget())
    {
        // The bar itself is no control to copy from: it takes no focus and holds no text.
        if (qobject_cast<CInitDialogBar*>(p) != nullptr)
            return p == pFocus ? nullptr : pFocus;
        if (qobject_cast<CModelGLWidget*>(p) != nullptr || qobject_cast<QMainWindow*>(p) != nullptr)
            return nullptr;
    }
    return nullptr;
}

bool CViewClipboardHelper::Copy()
{
    return ApplyToControl(m_pControl, [](auto& control) { control.copy(); });
}

bool CViewClipboardHelper::Cut()
{
    return ApplyToControl(m_pControl, [](auto& control) { control.cut(); });
}

bool CViewClipboardHelper::Paste()
{
    return CanPaste() && ApplyToControl(m_pControl, [](auto& control) { control.paste(); });
}

bool CViewClipboardHelper::CanPaste()
{
    const QMimeData* pData = ClipboardData();
    return pData != nullptr && pData->hasText();
}

bool CViewClipboardHelper::HasViewFormat()
{
    const QMimeData* pData = ClipboardData();
    return pData != nullptr && pData->hasFormat(kViewFormat);
}

bool CViewClipboardHelper::IsEnabled(unsigned nId) const
{
    switch (nId)
    {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        return IsDialogBarControlFocused();
    case ID_EDIT_PASTE:
        return HasViewFormat() || (CanPaste() && IsDialogBarControlFocused());
    default:
        return false;
    }
}

bool CViewClipboardHelper::IsClipboardCommand(unsigned nId)
{
    return nId == ID_EDIT_COPY || nId == ID_EDIT_CUT || nId == ID_EDIT_PASTE;
}

bool CViewClipboardHelper::Run(unsigned nId)
{
    switch (nId)
    {
    case ID_EDIT_COPY:
        Copy();
        return true;
    case ID_EDIT_CUT:
        Cut();
        return true;
    case ID_EDIT_PASTE:
        Paste();
        return true;
    default:
        return false;
    }
}
