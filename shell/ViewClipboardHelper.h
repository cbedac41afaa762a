#pragma once

class QWidget;

// The views' copy (57634), cut (57635) and paste (57637) act on the edit control of a dialog
// bar that has the keyboard focus; without one they do nothing. The views' own clipboard format
// ("emulater_clip") only enables paste.
class CViewClipboardHelper
{
public:
    // pFocus: the window with the keyboard focus (the application's by default).
    explicit CViewClipboardHelper(QWidget* pFocus = nullptr);

    // The focused window when a dialog bar is reached walking up its parents before a view or a
    // frame window; else null.
    static QWidget* FindFocusedBarControl(QWidget* pFocus);
    bool HasBarControl() const { return m_pControl != nullptr; }

    bool Copy();
    bool Cut();
    bool Paste(); // only with text on the clipboard
    static bool CanPaste();
    static bool HasViewFormat();
    bool IsDialogBarControlFocused() const { return HasBarControl(); }

    // A view command's state: copy and cut need a focused bar control; paste the views' format,
    // or text and a focused bar control.
    bool IsEnabled(unsigned nId) const;
    // Runs a view clipboard command; false for any other id.
    bool Run(unsigned nId);
    // Copy, cut and paste: the commands Run takes.
    static bool IsClipboardCommand(unsigned nId);

private:
    QWidget* m_pControl = nullptr;
};
