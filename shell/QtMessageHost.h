#pragma once

#include "elements/ElementMenu.h"
#include "platform/Messages.h"

class QWidget;

// Message boxes and prompts as real dialogs over the main window.
class CQtMessageHost : public IMessageHost
{
public:
    explicit CQtMessageHost(QWidget* pOwner = nullptr) : m_pOwner(pOwner) {}
    int MessageBox(const std::string& strText, const std::string& strCaption,
                   unsigned nType) override;
    bool Prompt(const std::string& strText, const std::string& strCaption,
                std::string& strValue) override;

private:
    QWidget* m_pOwner;
};

// Element popup menus as real menus at the cursor; the chosen command goes to the frame.
class CQtElementMenuHost : public IElementMenuHost
{
public:
    bool GetCursorPos(int& x, int& y) override;
    void TrackPopupMenu(CPopupMenu& menu, int x, int y) override;
    CElementDocServices* GetActiveDocument() override;
};
