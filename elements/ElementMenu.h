#pragma once

#include <string>

// A popup menu as the element layer sees it. The shell builds real menus from the menu
// resources; tests use the in-memory form of MenuResources.h.
class CPopupMenu
{
public:
    virtual ~CPopupMenu() = default;

    virtual int  GetItemCount() const = 0;
    virtual unsigned int GetItemId(int nPos) const = 0;          // 0 for a submenu or separator
    virtual std::string GetItemText(int nPos) const = 0;
    virtual void SetItemText(int nPos, const std::string& strText) = 0;
    virtual CPopupMenu* GetSubMenu(int nPos) = 0;                 // null when the item is no submenu
    virtual void RemoveItem(int nPos) = 0;
    virtual void AppendItem(unsigned int nId, const std::string& strText) = 0;
    // Renames the item with the command id; false when the menu has no such item.
    virtual bool SetItemTextById(unsigned int nId, const std::string& strText) = 0;
};
