#pragma once

#include <memory>
#include <string>
#include <vector>

class CElementDocServices;

// A popup menu as the element layer sees it. The shell shows real menus built from it; tests
// read the in-memory form (CMemoryMenu) directly.
class CPopupMenu
{
public:
    virtual ~CPopupMenu() = default;

    virtual int GetItemCount() const = 0;
    virtual unsigned int GetItemId(int nPos) const = 0; // 0 for a submenu or separator
    virtual std::string GetItemText(int nPos) const = 0;
    virtual void SetItemText(int nPos, const std::string& strText) = 0;
    virtual CPopupMenu* GetSubMenu(int nPos) = 0; // null when the item is no submenu
    virtual void RemoveItem(int nPos) = 0;
    virtual void AppendItem(unsigned int nId, const std::string& strText) = 0;
    // Renames the item with the command id; false when the menu has no such item.
    virtual bool SetItemTextById(unsigned int nId, const std::string& strText) = 0;
    // The check mark shown beside an item (by position); out of range does nothing or answers
    // false.
    virtual void CheckItem(int nPos, bool bChecked) = 0;
    virtual bool IsItemChecked(int nPos) const = 0;
};

// A menu held in memory: items with a command id, a text and optionally a submenu.
class CMemoryMenu : public CPopupMenu
{
public:
    struct SItem
    {
        unsigned int m_nId = 0;
        std::string m_strText;
        std::unique_ptr<CMemoryMenu> m_pSubMenu;
        bool m_bChecked = false;
    };

    int GetItemCount() const override { return static_cast<int>(m_aItems.size()); }
    unsigned int GetItemId(int nPos) const override;
    std::string GetItemText(int nPos) const override;
    void SetItemText(int nPos, const std::string& strText) override;
    CMemoryMenu* GetSubMenu(int nPos) override;
    void RemoveItem(int nPos) override;
    void AppendItem(unsigned int nId, const std::string& strText) override;
    bool SetItemTextById(unsigned int nId, const std::string& strText) override;
    void CheckItem(int nPos, bool bChecked) override;
    bool IsItemChecked(int nPos) const override;

    // Appends a submenu item and answers the new submenu.
    CMemoryMenu& AppendSubMenu(const std::string& strText);
    // The same at position nPos (at the end when the menu has fewer items).
    CMemoryMenu& InsertSubMenu(int nPos, const std::string& strText);
    std::unique_ptr<CMemoryMenu> Clone() const;

    // The menu resource and submenu position a tracked menu came from (0 and -1: none), and
    // whether its element adapted it before it was shown.
    struct SSource
    {
        unsigned int m_nMenuId = 0;
        int m_nPosition = -1;
        bool m_bAdapted = false;
    };
    void SetSource(const SSource& source) { m_source = source; }
    const SSource& GetSource() const { return m_source; }

private:
    std::vector<SItem> m_aItems;
    SSource m_source;
};

// The menu resources that elements show (130, 396, 431, 433, 436, 439, 442, 455, 458 to 461 and
// 462); null for any other id.
std::unique_ptr<CMemoryMenu> LoadElementMenu(unsigned int nMenuId);

// Where element menus are shown. The shell implements it (a real popup over the active MDI
// child whose chosen command goes to the frame's command routing); the default host records
// the menus it is given, for tests and headless runs.
class IElementMenuHost
{
public:
    virtual ~IElementMenuHost() = default;

    // The cursor position in screen coordinates; false when it cannot be read.
    virtual bool GetCursorPos(int& x, int& y) = 0;
    // Shows the popup at (x, y) with the left button tracking it and routes the chosen command.
    virtual void TrackPopupMenu(CPopupMenu& menu, int x, int y) = 0;
    // The document of the active view of the active MDI child, or null.
    virtual CElementDocServices* GetActiveDocument() = 0;
};

// Records every tracked menu (a copy of its items) and where it was shown.
class CMenuRecorder : public IElementMenuHost
{
public:
    struct STracked
    {
        std::unique_ptr<CMemoryMenu> m_pMenu; // with its source
        int m_nX = 0;
        int m_nY = 0;
    };

    bool GetCursorPos(int& x, int& y) override;
    void TrackPopupMenu(CPopupMenu& menu, int x, int y) override;
    CElementDocServices* GetActiveDocument() override { return m_pActiveDocument; }

    void SetCursorPos(int x, int y)
    {
        m_bHasCursor = true;
        m_nCursorX = x;
        m_nCursorY = y;
    }
    void SetActiveDocument(CElementDocServices* pDoc) { m_pActiveDocument = pDoc; }
    const std::vector<STracked>& GetTracked() const { return m_aTracked; }

private:
    std::vector<STracked> m_aTracked;
    CElementDocServices* m_pActiveDocument = nullptr;
    bool m_bHasCursor = false;
    int m_nCursorX = 0;
    int m_nCursorY = 0;
};

IElementMenuHost& GetElementMenuHost();
// Installs a host (null restores the default recorder) and answers the one it replaces.
IElementMenuHost* SetElementMenuHost(IElementMenuHost* pHost);

// Installs a fresh recorder for the lifetime of the object (tests).
class CScopedMenuRecorder : public CMenuRecorder
{
public:
    CScopedMenuRecorder() : m_pPrevious(SetElementMenuHost(this)) {}
    ~CScopedMenuRecorder() override { SetElementMenuHost(m_pPrevious); }
    CScopedMenuRecorder(const CScopedMenuRecorder&) = delete;
    CScopedMenuRecorder& operator=(const CScopedMenuRecorder&) = delete;

private:
    IElementMenuHost* m_pPrevious;
};

class CGLElement;

// ---- Element popup menus ----
// Command ids of the measure captions and of the job managers' connection items.
enum : unsigned int
{
    ID_CAPTION_KIND1 = 33740, // length
    ID_CAPTION_KIND2 = 33741, // width
    ID_CAPTION_KIND3 = 33742, // height
    ID_CAPTION_KIND11 = 33743,
    ID_CAPTION_KIND12 = 33744,
    ID_CAPTION_KIND9 = 33745,
    ID_CAPTION_KIND10 = 33746,
    ID_CAPTION_KIND7 = 33751,
    ID_CAPTION_KIND8 = 33752,
    ID_CAPTION_KIND14 = 33811,
    ID_CAPTION_KIND13 = 33812,
    ID_CAPTION_KIND15 = 33813,
    ID_CAPTION_KIND16 = 33817,
};
// The command ids of the items "TargetDeviceConnect1" .. "TargetDeviceConnect8".
extern const unsigned int g_aTargetConnectCommands[8];
// The views' value-kind commands of the 3-D dimension: ID_DIMENSION_KIND_FIRST and the 12 after
// it choose the kinds 1, 2, 3, 10, 9, 15, 7, 8, 11, 12, 13, 14, 16; any other id gives 0.
enum : unsigned int
{
    ID_DIMENSION_KIND_FIRST = 33846,
};
int DimensionValueKindOfCommand(unsigned int nId);

// Shows submenu nPosition of menu nMenuId at the cursor, after pElement (may be null) adapted
// it; answers 1, or 0 when the menu does not exist.
int TrackElementMenu(int nPosition, unsigned int nMenuId, CGLElement* pElement);
int ShowPopupMenu130(int nPosition, CGLElement* pElement);
int ShowPopupMenu396(int nPosition, CGLElement* pElement);
// Appends one item per text (the i-th text with the i-th id) before tracking; menu 130 for id 0.
int TrackMenuWithItems(int nPosition, const std::vector<unsigned int>& ids,
                       const std::vector<std::string>& texts, unsigned int nMenuId);
// Appends one item per connection name, with the command of the item of that name in the
// connection menus (442), and tracks the submenu; a name that no item carries is left out, as
// choosing it could run nothing.
int TrackStringMenu(int nPosition, const std::vector<std::string>& names, unsigned int nMenuId);
// Names the connection items after the job manager's "TargetDeviceConnect<n>" captions.
int TrackConnectionMenu(unsigned int nMenuId, int nPosition, CGLElement* pJobManager);
// Menu 396: renames item nItemPosition of the submenu and fills that item's own submenu with
// the captions (null: keeps only its first four items).
int TrackMenuWithCaptions(int nPosition, int nItemPosition, const std::string& strItemText,
                          const std::vector<std::string>* pCaptions);

// ---- Caption records: texts by measure kind ----
using CCaptionRecord = std::vector<std::string>;
bool ReadMenuTextsIntoRecord(int nPosition, CCaptionRecord& record, unsigned int nMenuId);
bool ReadMenuTextsIntoRecord130(int nPosition, CCaptionRecord& record);
bool ReadMenuTextsIntoRecord396(int nPosition, CCaptionRecord& record);
std::string GetRecordText(const CCaptionRecord& record, int nKind);
void SetRecordText(CCaptionRecord& record, int nKind, const std::string& strText);
// The place of a measure kind in a caption record, or -1 for kinds the record does not hold.
int GetRecordPlace(int nKind);

int FindMenuItemByText(CPopupMenu& menu, const std::string& strText);

// ---- Messages and look-ups ----
// Shows an OK box unless the document (the active one when null) runs a batch of models
// without dialogs; then nothing is shown and the answer is 0.
int ShowElementMessage(CElementDocServices* pDoc, const std::string& strText);
int ShowElementMessageId(CElementDocServices* pDoc, unsigned int nIdString);
std::string LoadResString(unsigned int nId);
CElementDocServices* GetActiveDocument();
