#include "elements/ElementMenu.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <iterator>

#include "platform/Safeguards.h"

// ---- The in-memory menu ----

unsigned int CMemoryMenu::GetItemId(int nPos) const
{
    if (nPos < 0 || nPos >= GetItemCount())
        return 0;
    const SItem& item = m_aItems[static_cast<size_t>(nPos)];
    return item.m_pSubMenu ? 0 : item.m_nId;
}

std::string CMemoryMenu::GetItemText(int nPos) const
{
    if (nPos < 0 || nPos >= GetItemCount())
        return {};
    return m_aItems[static_cast<size_t>(nPos)].m_strText;
}

void CMemoryMenu::SetItemText(int nPos, const std::string& strText)
{
    if (nPos >= 0 && nPos < GetItemCount())
        m_aItems[static_cast<size_t>(nPos)].m_strText = strText;
}

CMemoryMenu* CMemoryMenu::GetSubMenu(int nPos)
{
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    return m_aItems[static_cast<size_t>(nPos)].m_pSubMenu.get();
}

void CMemoryMenu::RemoveItem(int nPos)
{
    if (nPos >= 0 && nPos < GetItemCount())
        m_aItems.erase(m_aItems.begin() + nPos);
}

void CMemoryMenu::AppendItem(unsigned int nId, const std::string& strText)
{
    SItem item;
    item.m_nId = nId;
    item.m_strText = strText;
    m_aItems.push_back(std::move(item));
}

bool CMemoryMenu::SetItemTextById(unsigned int nId, const std::string& strText)
{
    for (SItem& item : m_aItems)
        if (!item.m_pSubMenu && item.m_nId == nId)
        {
            item.m_strText = strText;
            return true;
        }
    return false;
}

void CMemoryMenu::CheckItem(int nPos, bool bChecked)
{
    if (nPos >= 0 && nPos < GetItemCount())
        m_aItems[static_cast<size_t>(nPos)].m_bChecked = bChecked;
}

bool CMemoryMenu::IsItemChecked(int nPos) const
{
    return nPos >= 0 && nPos < GetItemCount() && m_aItems[static_cast<size_t>(nPos)].m_bChecked;
}

CMemoryMenu& CMemoryMenu::AppendSubMenu(const std::string& strText)
{
    SItem item;
    item.m_strText = strText;
    item.m_pSubMenu = std::make_unique<CMemoryMenu>();
    m_aItems.push_back(std::move(item));
    return *m_aItems.back().m_pSubMenu;
}

CMemoryMenu& CMemoryMenu::InsertSubMenu(int nPos, const std::string& strText)
{
    SItem item;
    item.m_strText = strText;
    item.m_pSubMenu = std::make_unique<CMemoryMenu>();
    const auto nAt =
        static_cast<std::ptrdiff_t>(std::clamp(nPos, 0, static_cast<int>(m_aItems.size())));
    return *m_aItems.insert(m_aItems.begin() + nAt, std::move(item))->m_pSubMenu;
}

std::unique_ptr<CMemoryMenu> CMemoryMenu::Clone() const
{
    auto pCopy = std::make_unique<CMemoryMenu>();
    for (const SItem& item : m_aItems)
    {
        SItem copy;
        copy.m_nId = item.m_nId;
        copy.m_strText = item.m_strText;
        copy.m_bChecked = item.m_bChecked;
        if (item.m_pSubMenu)
            copy.m_pSubMenu = item.m_pSubMenu->Clone();
        pCopy->m_aItems.push_back(std::move(copy));
    }
    pCopy->m_source = m_source;
    return pCopy;
}

// ---- Caption places ----

namespace
{
struct SCaptionKind
{
    int m_nKind;
    unsigned int m_nDefaultId; // string-table default when the text is empty, or 0
};
// Indexed by place.
const SCaptionKind g_aCaptionPlaces[] = {
    {1, 11448}, {2, 11450}, {3, 11449}, {10, 0}, {9, 0},  {15, 0}, {7, 0},
    {8, 0},     {11, 0},    {12, 0},    {13, 0}, {14, 0}, {16, 0},
};
constexpr int CAPTION_PLACES = static_cast<int>(std::size(g_aCaptionPlaces));

struct SCaptionCommand
{
    unsigned int m_nId;
    int m_nKind;
};
const SCaptionCommand g_aCaptionCommands[] = {
    {ID_CAPTION_KIND1, 1},   {ID_CAPTION_KIND2, 2},   {ID_CAPTION_KIND3, 3},
    {ID_CAPTION_KIND11, 11}, {ID_CAPTION_KIND12, 12}, {ID_CAPTION_KIND9, 9},
    {ID_CAPTION_KIND10, 10}, {ID_CAPTION_KIND7, 7},   {ID_CAPTION_KIND8, 8},
    {ID_CAPTION_KIND14, 14}, {ID_CAPTION_KIND13, 13}, {ID_CAPTION_KIND15, 15},
    {ID_CAPTION_KIND16, 16},
};

int CaptionKindOfCommand(unsigned int nId)
{
    for (const SCaptionCommand& c : g_aCaptionCommands)
        if (c.m_nId == nId)
            return c.m_nKind;
    // Only the caption commands name a record's texts: the dimension's value-kind items choose
    // a kind, and their texts ("... change") name no value.
    return 0;
}

unsigned int CaptionCommandOfKind(int nKind)
{
    for (const SCaptionCommand& c : g_aCaptionCommands)
        if (c.m_nKind == nKind)
            return c.m_nId;
    return 0;
}
} // namespace

const unsigned int g_aTargetConnectCommands[8] = {33143, 33144, 33193, 33194,
                                                  33597, 33598, 33599, 33600};

int DimensionValueKindOfCommand(unsigned int nId)
{
    // The commands follow the caption places: the n-th command chooses the n-th place's kind.
    if (nId < ID_DIMENSION_KIND_FIRST || nId >= ID_DIMENSION_KIND_FIRST + CAPTION_PLACES)
        return 0;
    return g_aCaptionPlaces[nId - ID_DIMENSION_KIND_FIRST].m_nKind;
}

int GetRecordPlace(int nKind)
{
    for (int i = 0; i < CAPTION_PLACES; ++i)
        if (g_aCaptionPlaces[i].m_nKind == nKind)
            return i;
    return -1;
}

std::string GetRecordText(const CCaptionRecord& record, int nKind)
{
    const int nPlace = GetRecordPlace(nKind);
    if (nPlace < 0)
        return {};
    std::string strText;
    if (nPlace < static_cast<int>(record.size()))
        strText = record[static_cast<size_t>(nPlace)];
    if (strText.empty() && g_aCaptionPlaces[nPlace].m_nDefaultId != 0)
        strText = LoadResourceString(g_aCaptionPlaces[nPlace].m_nDefaultId);
    return strText;
}

void SetRecordText(CCaptionRecord& record, int nKind, const std::string& strText)
{
    const int nPlace = GetRecordPlace(nKind);
    if (nPlace < 0)
        return;
    if (static_cast<int>(record.size()) <= nPlace)
        record.resize(static_cast<size_t>(nPlace) + 1);
    record[static_cast<size_t>(nPlace)] = strText;
}

// ---- The menu resources of elements ----
//
// 130, 396 and 433 hold the element popups of several classes, 431 the edit-location boxes and
// arrows, 436 the solids, the text board and a few devices, 446 the stocks, 455 the compact
// sorter's sections, 458 the sources of pallets of loose goods and of folding containers, the
// cage station and its input section, 443 the cage output section, 459 the input and output
// sections, 460 the part and pallet sources, the container blender and the customer's
// controllers, 461 the pallets, 462 the base context menu. Most popups offer the measure
// captions of their element (item 0, a submenu with one item per caption place); 396's first popup
// is the 3-D dimension's, whose item 12 lists its value kinds; 431's arrow popups offer the eight
// job-manager connection items.

namespace
{
enum : unsigned int
{
    ID_EDIT_LOCATION_UNMARK = 33594, // the selected box's edit flag with 1
    ID_EDIT_LOCATION_MARK = 33595,   // ... with 0
    ID_ZEPH_LOCATION_STATE1 = 33732,
    ID_ZEPH_LOCATION_STATE0 = 33733,
    ID_ZEPH_LOCATION_STATE8 = 33734,
    ID_EDIT_3D_TEXT = 33937,
    ID_SHOW_NAMES = 33641,
    ID_SHOW_CONNECTION_NAMES = 33643,
    ID_SHOW_AXES = 33690,
    ID_CONNECTION_MENU = 33709,
    ID_REFERENCE_CONNECT = 32906, // the view's link mode for a referenced device
    ID_ADD_TRAY = 33218,
    ID_GENERATE_TRAYS = 33222,
    ID_GENERATE_OUTLETS = 33225,
    ID_CYCLE_PALDEPAL_MODE = 33727,
    ID_ADD_RACK = 33171,
    ID_ADD_FLOW_RACK = 33287,
    ID_ADD_CART_RACK = 33877,
    ID_CAMERA_EYE_LINE = 33820,
    ID_CAMERA_FRUSTUM = 33821,
    ID_CAMERA_TARGET_MARK = 33824,
    ID_ADD_INPUT_IO_SECTION = 33332,
    ID_ADD_OUTPUT_IO_SECTION = 33590,
    ID_CONNECT_TIER_RESERVER = 33755,
    ID_ADD_TIER_CRANE = 33865,
    ID_ADD_LINEAR_TRACK = 33017,
    ID_LINK_ALL_BERTHS = 33900,
    ID_ADD_PASSING_TERMINAL = 33904,
    ID_TOGGLE_RECIPE_INDICATOR = 33876,
    ID_ROBOT_CORNER0 = 33980, // to 33983: the serial robot's placement corner 0 to 3
    ID_TOGGLE_CORNER_MARKER = 33984,
    ID_CRANE_EDIT_LOCATIONS = 33593, // the selected crane's location boxes shown or hidden
    ID_CRANE_CLEAR_PALLETS = 33242,
    ID_CRANE_RESET = 32837,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
};

void AddCaptionItem(CMemoryMenu& popup)
{
    CMemoryMenu& sizes = popup.AppendSubMenu("尺寸");
    for (int i = 0; i < CAPTION_PLACES; ++i)
    {
        const SCaptionKind& place = g_aCaptionPlaces[i];
        const std::string strText = place.m_nDefaultId != 0 ? LoadResourceString(place.m_nDefaultId)
                                                            : qtext::Format("数值%d", i + 1);
        sizes.AppendItem(CaptionCommandOfKind(place.m_nKind), strText);
    }
}

void AddConnectionItems(CMemoryMenu& popup)
{
    for (int n = 0; n < 8; ++n)
        popup.AppendItem(g_aTargetConnectCommands[n], qtext::Format("接続先%d", n + 1));
}

// The view's display switches that the element popups of 396 and 436 offer.
void AddDisplayItems(CMemoryMenu& popup)
{
    popup.AppendItem(ID_SHOW_AXES, "坐标轴的显示/不显示");
    popup.AppendItem(ID_SHOW_NAMES, "设备名的显示/不显示");
    popup.AppendItem(ID_SHOW_CONNECTION_NAMES, "连接名的显示/不显示");
}

// The line-signal devices are wired by named connections: their popups offer the connection
// menu (the view's 33709) before the display switches.
void AddConnectionMenuItem(CMemoryMenu& popup)
{
    popup.AppendItem(ID_CONNECTION_MENU, "各种连接");
    popup.AppendItem(0, "");
}

std::unique_ptr<CMemoryMenu> BuildCaptionMenu(int nPopups)
{
    auto pMenu = std::make_unique<CMemoryMenu>();
    for (int i = 0; i < nPopups; ++i)
        AddCaptionItem(pMenu->AppendSubMenu(qtext::Format("Popup%d", i)));
    return pMenu;
}

// 396: the dimension's popup first, then caption popups; popups 1 and 2 are the tiered storage
// system's and its tier crane's; popup 3, the sensor's, adds the connection menu and the display
// switches, popup 6, the measuring conveyor's, the switches. The dimension's item 12 carries the
// value-kind commands in the order of the caption places; its text is replaced by the current kind
// when shown.
std::unique_ptr<CMemoryMenu> BuildValueKindMenu()
{
    auto pMenu = BuildCaptionMenu(18);
    CMemoryMenu& sensor = *pMenu->GetSubMenu(3);
    sensor.AppendItem(0, "");
    AddConnectionMenuItem(sensor);
    AddDisplayItems(sensor);
    // Popup 1, the tiered storage system's: a tier on top, a reserver linked to the tiers.
    // Popup 2, its tier crane's: a new input or output section on the crane's column.
    CMemoryMenu& tiers = *pMenu->GetSubMenu(1);
    tiers.AppendItem(0, "");
    tiers.AppendItem(ID_ADD_TIER_CRANE, "添加堆垛机层");
    tiers.AppendItem(ID_CONNECT_TIER_RESERVER, "配置保留器 与PLO相连");
    tiers.AppendItem(0, "");
    AddDisplayItems(tiers);
    CMemoryMenu& tierCrane = *pMenu->GetSubMenu(2);
    tierCrane.AppendItem(0, "");
    tierCrane.AppendItem(ID_ADD_INPUT_IO_SECTION, "添加IO部件(输入)");
    tierCrane.AppendItem(ID_ADD_OUTPUT_IO_SECTION, "添加IO部件(输出)");
    tierCrane.AppendItem(0, "");
    AddDisplayItems(tierCrane);
    CMemoryMenu& measuring = *pMenu->GetSubMenu(6);
    measuring.AppendItem(0, "");
    AddDisplayItems(measuring);
    // Popup 14, the truck berth controller's: relinking every berth, its connections.
    CMemoryMenu& berths = *pMenu->GetSubMenu(14);
    berths.AppendItem(0, "");
    berths.AppendItem(ID_LINK_ALL_BERTHS, "连接所有的卡车泊位");
    AddConnectionMenuItem(berths);
    AddDisplayItems(berths);
    // Popup 8, the recipe manager's: item 3 opens or closes its indicator (its text follows the
    // indicator's state when shown). Popup 16, the passing switch's: a new terminal on it; popup
    // 17, the passing terminal's. Both are wired by named connections.
    CMemoryMenu& recipes = *pMenu->GetSubMenu(8);
    recipes.AppendItem(0, "");                                              // 1
    recipes.AppendItem(ID_CONNECTION_MENU, "各种连接");                     // 2
    recipes.AppendItem(ID_TOGGLE_RECIPE_INDICATOR, "インジケータ表示(&S)"); // 3
    recipes.AppendItem(0, "");
    AddDisplayItems(recipes);
    CMemoryMenu& passingSwitch = *pMenu->GetSubMenu(16);
    passingSwitch.AppendItem(0, "");
    passingSwitch.AppendItem(ID_ADD_PASSING_TERMINAL, "添加通过终端");
    AddConnectionMenuItem(passingSwitch);
    AddDisplayItems(passingSwitch);
    CMemoryMenu& passingTerminal = *pMenu->GetSubMenu(17);
    passingTerminal.AppendItem(0, "");
    AddConnectionMenuItem(passingTerminal);
    AddDisplayItems(passingTerminal);
    // Popup 7, the serial robot's: item 10 chooses the placement corner (its text gets the
    // current corner's when shown), item 11 switches the corner mark on the pallet.
    CMemoryMenu& serialRobot = *pMenu->GetSubMenu(7);
    serialRobot.AppendItem(0, ""); // 1
    AddDisplayItems(serialRobot);  // 2 to 4
    serialRobot.AppendItem(0, ""); // 5
    serialRobot.AppendItem(ID_CONNECTION_MENU, "各种连接");
    serialRobot.AppendItem(0, ""); // 7
    serialRobot.AppendItem(ID_EDIT_COPY, "复制");
    serialRobot.AppendItem(0, ""); // 9
    CMemoryMenu& corners = serialRobot.AppendSubMenu("放置角");
    // Listed 0, 2, 1, 3: around the pallet.
    for (int nCorner : {0, 2, 1, 3})
        corners.AppendItem(ID_ROBOT_CORNER0 + static_cast<unsigned>(nCorner),
                           qtext::Format("角%d", nCorner + 1));
    serialRobot.AppendItem(ID_TOGGLE_CORNER_MARKER, "角标记的显示/不显示"); // 11
    CMemoryMenu& dimension = *pMenu->GetSubMenu(0);
    // A dimension's own values are its three sizes and its angle: what another dimension that
    // measures it offers.
    CMemoryMenu& ownValues = *dimension.GetSubMenu(0);
    while (ownValues.GetItemCount() > 3)
        ownValues.RemoveItem(3);
    ownValues.AppendItem(CaptionCommandOfKind(10), LoadResourceString(11470));
    dimension.AppendItem(0, ""); // 1
    AddDisplayItems(dimension);  // 2 to 4
    dimension.AppendItem(0, ""); // 5
    dimension.AppendItem(ID_CONNECTION_MENU, "各种连接");
    dimension.AppendItem(0, ""); // 7
    dimension.AppendItem(ID_EDIT_COPY, "复制");
    dimension.AppendItem(ID_EDIT_CUT, "剪切");
    dimension.AppendItem(ID_EDIT_PASTE, "粘贴");
    dimension.AppendItem(0, ""); // 11
    CMemoryMenu& kinds = dimension.AppendSubMenu(LoadResourceString(12370));
    static const char* const s_aNames[] = {"长度的改变", "宽度的改变", "高度的改变", "角度的改变"};
    for (int i = 0; i < CAPTION_PLACES; ++i)
        kinds.AppendItem(ID_DIMENSION_KIND_FIRST + static_cast<unsigned>(i),
                         i < 4 ? std::string(s_aNames[i]) : qtext::Format("数值%d的改变", i + 1));
    return pMenu;
}

// 431: the arrows' popups 0 to 2 (by arrow kind), 3 for the location boxes of the other crane
// kind, 4 for the stacker crane's location boxes.
std::unique_ptr<CMemoryMenu> BuildEditLocationMenu()
{
    auto pMenu = std::make_unique<CMemoryMenu>();
    for (int i = 0; i < 3; ++i)
        AddConnectionItems(pMenu->AppendSubMenu(qtext::Format("Arrow%d", i)));
    CMemoryMenu& zeph = pMenu->AppendSubMenu("ZephBox");
    zeph.AppendItem(ID_ZEPH_LOCATION_STATE1, "解除位置的标记");
    zeph.AppendItem(ID_ZEPH_LOCATION_STATE0, "禁止使用位置");
    zeph.AppendItem(ID_ZEPH_LOCATION_STATE8, "设为避让位置");
    CMemoryMenu& box = pMenu->AppendSubMenu("Box");
    box.AppendItem(ID_EDIT_LOCATION_UNMARK, "解除位置的标记");
    box.AppendItem(ID_EDIT_LOCATION_MARK, "标记位置");
    return pMenu;
}

// 436: 0 to 2 and 7 to 9 devices (7 the power controller, with the connection menu), 3 the text
// board, 4 the prism and the pyramid, 5 the sphere, 6 the cube (its caption submenu names the
// cube's value kinds).
std::unique_ptr<CMemoryMenu> BuildSolidsMenu()
{
    auto pMenu = std::make_unique<CMemoryMenu>();
    for (int i = 0; i < 10; ++i)
    {
        CMemoryMenu& popup = pMenu->AppendSubMenu(qtext::Format("Popup%d", i));
        if (i == 3)
        {
            popup.AppendItem(ID_EDIT_3D_TEXT, "3D文字的编辑...");
            popup.AppendItem(0, "");
        }
        else if (i == 6)
        {
            CMemoryMenu& sizes = popup.AppendSubMenu("尺寸");
            for (int nKind = 1; nKind <= 3; ++nKind)
                sizes.AppendItem(
                    CaptionCommandOfKind(nKind),
                    LoadResourceString(g_aCaptionPlaces[GetRecordPlace(nKind)].m_nDefaultId));
            popup.AppendItem(0, "");
        }
        else if (i == 7)
            AddConnectionMenuItem(popup);
        AddDisplayItems(popup);
    }
    return pMenu;
}

// 446, 455 and 459: the devices' popups, each with the caption submenu, the display switches and
// the clipboard. 446's popup 5 is the stock's and adds racks to it (33171, 33287, 33877); 455's
// popup 5 is the flow controller's and opens the connection menu; popup 6 is the compact sorter's
// and adds a tray to it (33218) or opens its tray and outlet generators (33222, 33225); 459's
// popups 4 and 5 are the input and output sections'.
std::unique_ptr<CMemoryMenu> BuildDeviceMenu(unsigned int nMenuId)
{
    auto pMenu = BuildCaptionMenu(10);
    for (int i = 0; i < 10; ++i)
    {
        CMemoryMenu& popup = *pMenu->GetSubMenu(i);
        if (nMenuId == 455 && i == 6)
        {
            popup.AppendItem(ID_ADD_TRAY, "添加平托盘");
            popup.AppendItem(ID_GENERATE_TRAYS, "自动生成货盘");
            popup.AppendItem(ID_GENERATE_OUTLETS, "自动生成输出部件");
        }
        if (nMenuId == 446 && i == 5)
        {
            popup.AppendItem(ID_ADD_RACK, "添加货箱");
            popup.AppendItem(ID_ADD_FLOW_RACK, "添加流动式货架");
            popup.AppendItem(ID_ADD_CART_RACK, "添加智能车的对应货架");
        }
        popup.AppendItem(0, "");
        if (nMenuId == 455 && i == 5)
            AddConnectionMenuItem(popup);
        AddDisplayItems(popup);
        popup.AppendItem(0, "");
        popup.AppendItem(ID_EDIT_COPY, "复制");
        popup.AppendItem(ID_EDIT_CUT, "剪切");
    }
    return pMenu;
}

// 433: caption popups; 7 and 8, the palletizing and depalletizing sections' (by form), also
// cycle the section's mode.
std::unique_ptr<CMemoryMenu> BuildSectionMenu()
{
    auto pMenu = BuildCaptionMenu(10);
    for (int i : {7, 8})
    {
        CMemoryMenu& popup = *pMenu->GetSubMenu(i);
        popup.AppendItem(0, "");
        popup.AppendItem(ID_CYCLE_PALDEPAL_MODE, "切换装货/卸货模式");
    }
    return pMenu;
}

// 432: popup 1 is the camera gate's (captions and the display switches); popup 2 the camera's:
// its captions, its eye line, frustum and target marker on the selected camera, the display
// switches and the clipboard; popups 8 and 9 the double-carriage crane's. The camera's captions
// name what its values by index answer: its three sizes, RotationY (10) and RotationZ (16).
std::unique_ptr<CMemoryMenu> BuildCameraMenu()
{
    auto pMenu = std::make_unique<CMemoryMenu>();
    for (int i = 0; i < 10; ++i)
    {
        CMemoryMenu& popup = pMenu->AppendSubMenu(qtext::Format("Popup%d", i));
        if (i != 2)
        {
            AddCaptionItem(popup);
            continue;
        }
        CMemoryMenu& sizes = popup.AppendSubMenu("尺寸");
        for (int nKind = 1; nKind <= 3; ++nKind)
            sizes.AppendItem(
                CaptionCommandOfKind(nKind),
                LoadResourceString(g_aCaptionPlaces[GetRecordPlace(nKind)].m_nDefaultId));
        sizes.AppendItem(CaptionCommandOfKind(10), "俯仰角");
        sizes.AppendItem(CaptionCommandOfKind(16), "方位角");
    }
    CMemoryMenu& gate = *pMenu->GetSubMenu(1);
    gate.AppendItem(0, "");
    AddDisplayItems(gate);
    CMemoryMenu& camera = *pMenu->GetSubMenu(2);
    camera.AppendItem(0, "");
    camera.AppendItem(ID_CAMERA_EYE_LINE, "视线的显示/不显示");
    camera.AppendItem(ID_CAMERA_FRUSTUM, "视野的显示/不显示");
    camera.AppendItem(ID_CAMERA_TARGET_MARK, "目标标记的显示/不显示");
    camera.AppendItem(0, "");
    AddDisplayItems(camera);
    camera.AppendItem(0, "");
    camera.AppendItem(ID_EDIT_COPY, "复制");
    camera.AppendItem(ID_EDIT_CUT, "剪切");
    // Popups 8 and 9, the double-carriage crane's with and without the double-deep racks: the
    // crane's editing commands on the selected crane. Only the double-deep racks have escape
    // cells, so only popup 8 offers their location boxes.
    for (int i : {8, 9})
    {
        CMemoryMenu& crane = *pMenu->GetSubMenu(i);
        crane.AppendItem(0, "");
        if (i == 8)
            crane.AppendItem(ID_CRANE_EDIT_LOCATIONS, "避让货位的编辑");
        crane.AppendItem(ID_CRANE_CLEAR_PALLETS, "清除货架上的托盘");
        crane.AppendItem(ID_CRANE_RESET, "复位");
        crane.AppendItem(0, "");
        crane.AppendItem(ID_ADD_INPUT_IO_SECTION, "添加IO部件(输入)");
        crane.AppendItem(ID_ADD_OUTPUT_IO_SECTION, "添加IO部件(输出)");
        crane.AppendItem(0, "");
        AddDisplayItems(crane);
        crane.AppendItem(0, "");
        crane.AppendItem(ID_EDIT_COPY, "复制");
        crane.AppendItem(ID_EDIT_CUT, "剪切");
    }
    return pMenu;
}

// 442: the connection menus of the elements; a view's command 33709 shows the submenu its
// element's tool category names. 0 the links, 1 control, 2 job requests, 3 target devices,
// 4 the other named connections.
std::unique_ptr<CMemoryMenu> BuildConnectionMenu()
{
    struct SItem
    {
        unsigned int m_nId;
        const char* m_pszText;
    };
    static constexpr SItem kLinks[] = {
        {33102, "与下一个设备相连"},
        {32824, "分流输出口的连接"},
        {32994, "第二分流输出口的连接"},
        {32948, "添加到设备"},
        {33000, "取消连接"},
        {32861, "与消息设备相连"},
        {32906, "与参照/更新设备相连"},
        {32970, "输出/输入列表的连接"},
        {33235, "通过传送带连接"},
        {33227, "通过高速分类装置相连"},
    };
    static constexpr SItem kControl[] = {
        {33136, "ControlConnect1"}, {33137, "ControlConnect2"}, {33159, "ControlConnect3"},
        {33160, "ControlConnect4"}, {33161, "ControlConnect5"}, {33162, "ControlConnect6"},
        {33646, "ControlConnect7"}, {33601, "ControlConnect8"},
    };
    static constexpr SItem kJobRequests[] = {
        {33118, "JobRequestConnect1"}, {33119, "JobRequestConnect2"}, {33120, "JobRequestConnect3"},
        {33289, "JobRequestConnect4"}, {33290, "JobRequestConnect5"}, {33625, "JobRequestConnect6"},
        {33759, "JobRequestConnect7"},
    };
    static constexpr SItem kOthers[] = {
        {33132, "IDManagerConnect"},
        {33134, "DeliveryDeviceConnect1"},
        {33145, "CommunicationManagerConnect"},
        {33736, "HelpConnect"},
        {33322, "BatchScheduleControl"},
        {33618, "RecorderTargetDeviceConnect"},
        {33648, "TakeJobConnect"},
        {33845, "DimensionConnect"},
        {33901, "ConnectWayIn"},
        {33902, "ConnectWayOut"},
        {33264, "ReserveTargetConnect1"},
        {33140, "SocketDeviceConnect"},
    };
    auto pMenu = std::make_unique<CMemoryMenu>();
    const auto Add = [&pMenu](const char* pszName, const auto& items)
    {
        CMemoryMenu& popup = pMenu->AppendSubMenu(pszName);
        for (const SItem& item : items)
            popup.AppendItem(item.m_nId, item.m_pszText);
    };
    Add("Links", kLinks);
    Add("Control", kControl);
    // The job managers' menu: their controllers, then the target devices they hand jobs to
    // (captioned by the manager when shown).
    CMemoryMenu& control = *pMenu->GetSubMenu(1);
    control.AppendItem(0, "");
    for (int n = 0; n < 8; ++n)
        control.AppendItem(g_aTargetConnectCommands[n],
                           qtext::Format("TargetDeviceConnect%d", n + 1));
    Add("JobRequest", kJobRequests);
    CMemoryMenu& targets = pMenu->AppendSubMenu("TargetDevice");
    for (int n = 0; n < 8; ++n)
        targets.AppendItem(g_aTargetConnectCommands[n],
                           qtext::Format("TargetDeviceConnect%d", n + 1));
    Add("Others", kOthers);
    return pMenu;
}
} // namespace

std::unique_ptr<CMemoryMenu> LoadElementMenu(unsigned int nMenuId)
{
    switch (nMenuId)
    {
    case 130: // popup 4 takes the connection names of the elements without a menu of their own
    {
        auto pMenu = BuildCaptionMenu(4);
        pMenu->AppendSubMenu("Connections");
        return pMenu;
    }
    case 396:
        return BuildValueKindMenu();
    case 431:
        return BuildEditLocationMenu();
    case 432:
        return BuildCameraMenu();
    case 433: // the branching conveyors: 4 and 9 the decision points, 6 the cross conveyors
        return BuildSectionMenu();
    case 434: // the car tracks: popup 0 the curves, 1 the left and right decision points, 2 and
              // 3 the decision points (3 the three-way one), 4 the straight track
        return BuildCaptionMenu(5);
    case 436:
        return BuildSolidsMenu();
    case 439: // popup 0 for the right merging conveyor
        return BuildCaptionMenu(4);
    case 435: // popup 6 the batch device manager's
    case 438: // the crane-side in/out sections: popup 0 an output served by a crane or buffer
    case 446:
    case 448: // popup 1 the request-queue transfer car and its lift
    case 455:
    case 459:
    // popup 6 the palletizing station's, popup 7 the depalletizing station's
    case 440:
        return BuildDeviceMenu(nMenuId);
    case 458: // popup 2 for the sources of pallets of loose goods and of folding containers
    {
        // Popup 4, the cage station's, and popup 3, its input section's, add the display
        // switches.
        auto pMenu = BuildCaptionMenu(9);
        // Popup 8, the linear track system's: a shuttle, sections on its points, reservers
        // behind them.
        CMemoryMenu& tracks = *pMenu->GetSubMenu(8);
        tracks.AppendItem(0, "");
        tracks.AppendItem(ID_ADD_LINEAR_TRACK, " Linear Track System 的增加");
        tracks.AppendItem(ID_ADD_INPUT_IO_SECTION, "添加IO部件(输入)");
        tracks.AppendItem(ID_ADD_OUTPUT_IO_SECTION, "添加IO部件(输出)");
        tracks.AppendItem(ID_CONNECT_TIER_RESERVER, "配置保留器 与PLO相连");
        tracks.AppendItem(0, "");
        AddDisplayItems(tracks);
        for (int nPopup : {3, 4})
        {
            CMemoryMenu& cage = *pMenu->GetSubMenu(nPopup);
            cage.AppendItem(0, "");
            AddDisplayItems(cage);
        }
        // Popup 0, the instruction-list worker's, adds its variables window (33943).
        CMemoryMenu& worker = *pMenu->GetSubMenu(0);
        worker.AppendItem(0, "");
        worker.AppendItem(33943, "变量一览");
        return pMenu;
    }
    case 460: // popup 0 for the part and pallet sources, popup 3 for the container blender
    {
        // Popup 2, the customer's controllers': linking the referenced devices (what a double
        // click starts too), then the display switches.
        auto pMenu = BuildCaptionMenu(4);
        CMemoryMenu& controllers = *pMenu->GetSubMenu(2);
        controllers.AppendItem(0, "");
        controllers.AppendItem(ID_REFERENCE_CONNECT, "与参照/更新设备相连");
        controllers.AppendItem(0, "");
        AddDisplayItems(controllers);
        return pMenu;
    }
    case 443: // popup 9 the cage output section's: the display switches
    {
        auto pMenu = BuildCaptionMenu(10);
        CMemoryMenu& output = *pMenu->GetSubMenu(9);
        output.AppendItem(0, "");
        AddDisplayItems(output);
        return pMenu;
    }
    case 461: // the pallets: popup 0 on a crane, popup 2 for a carrier of loose goods, popups 3
              // and 4 for a customer pallet on its own and on a device
        return BuildCaptionMenu(5);
    case 462:
        return BuildCaptionMenu(1);
    case 441: // popup 3 the slip manager's: it is wired by named connections
    {
        auto pMenu = BuildCaptionMenu(4);
        CMemoryMenu& slips = *pMenu->GetSubMenu(3);
        slips.AppendItem(0, "");
        AddConnectionMenuItem(slips);
        AddDisplayItems(slips);
        return pMenu;
    }
    case 442:
        return BuildConnectionMenu();
    default:
        return nullptr;
    }
}

// ---- The menu host ----

bool CMenuRecorder::GetCursorPos(int& x, int& y)
{
    if (!m_bHasCursor)
        return false;
    x = m_nCursorX;
    y = m_nCursorY;
    return true;
}

void CMenuRecorder::TrackPopupMenu(CPopupMenu& menu, int x, int y)
{
    STracked tracked;
    auto pCopy = std::make_unique<CMemoryMenu>();
    if (auto* pMemory = dynamic_cast<CMemoryMenu*>(&menu))
        pCopy = pMemory->Clone();
    else
        for (int i = 0; i < menu.GetItemCount(); ++i)
            pCopy->AppendItem(menu.GetItemId(i), menu.GetItemText(i));
    tracked.m_pMenu = std::move(pCopy);
    tracked.m_nX = x;
    tracked.m_nY = y;
    m_aTracked.push_back(std::move(tracked));
}

namespace
{
CMenuRecorder& DefaultMenuRecorder()
{
    static CMenuRecorder recorder;
    return recorder;
}
IElementMenuHost* g_pMenuHost = nullptr;

void TrackAtCursor(CPopupMenu& popup)
{
    IElementMenuHost& host = GetElementMenuHost();
    int x = 0, y = 0;
    if (!host.GetCursorPos(x, y))
    {
        x = 50;
        y = 50;
    }
    host.TrackPopupMenu(popup, x, y);
}
} // namespace

IElementMenuHost& GetElementMenuHost()
{
    return g_pMenuHost ? *g_pMenuHost : DefaultMenuRecorder();
}

IElementMenuHost* SetElementMenuHost(IElementMenuHost* pHost)
{
    IElementMenuHost* pPrevious = g_pMenuHost ? g_pMenuHost : &DefaultMenuRecorder();
    g_pMenuHost = pHost == &DefaultMenuRecorder() ? nullptr : pHost;
    return pPrevious;
}

// ---- Tracking ----

int TrackElementMenu(int nPosition, unsigned int nMenuId, CGLElement* pElement)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenuId);
    if (!pMenu)
        return 0;
    CMemoryMenu* pPopup = pMenu->GetSubMenu(nPosition);
    if (pPopup == nullptr)
        return 0;
    if (pElement)
        pElement->CustomizeContextMenu(*pPopup);
    pPopup->SetSource({nMenuId, nPosition, pElement != nullptr});
    TrackAtCursor(*pPopup);
    return 1;
}

int ShowPopupMenu130(int nPosition, CGLElement* pElement)
{
    return TrackElementMenu(nPosition, 130, pElement);
}

int ShowPopupMenu396(int nPosition, CGLElement* pElement)
{
    return TrackElementMenu(nPosition, 396, pElement);
}

int TrackMenuWithItems(int nPosition, const std::vector<unsigned int>& ids,
                       const std::vector<std::string>& texts, unsigned int nMenuId)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenuId == 0 ? 130 : nMenuId);
    if (!pMenu)
        return 0;
    CPopupMenu* pPopup = pMenu->GetSubMenu(nPosition);
    if (pPopup == nullptr)
        return 0;
    // A text without its command id is not added: it could not be told apart when chosen.
    for (size_t i = 0; i < texts.size() && i < ids.size(); ++i)
        pPopup->AppendItem(ids[i], texts[i]);
    TrackAtCursor(*pPopup);
    return 1;
}

int TrackStringMenu(int nPosition, const std::vector<std::string>& names, unsigned int nMenuId)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenuId);
    if (!pMenu)
        return 0;
    CPopupMenu* pPopup = pMenu->GetSubMenu(nPosition);
    if (pPopup == nullptr)
        return 0;
    const std::unique_ptr<CMemoryMenu> pConnections = BuildConnectionMenu();
    for (const std::string& strName : names)
        for (int i = 0; i < pConnections->GetItemCount(); ++i)
        {
            CPopupMenu& group = *pConnections->GetSubMenu(i);
            const int nAt = FindMenuItemByText(group, strName);
            if (nAt < 0)
                continue;
            pPopup->AppendItem(group.GetItemId(nAt), strName);
            break;
        }
    TrackAtCursor(*pPopup);
    return 1;
}

int TrackConnectionMenu(unsigned int nMenuId, int nPosition, CGLElement* pJobManager)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenuId);
    if (!pMenu)
        return 0;
    CPopupMenu* pPopup = pMenu->GetSubMenu(nPosition);
    if (pPopup == nullptr)
        return 0;
    if (pJobManager)
        for (int n = 1; n <= 8; ++n)
        {
            std::string strCaption;
            if (pJobManager->GetAttribute(qtext::Format("TargetDeviceConnect%d", n), strCaption))
                pPopup->SetItemTextById(g_aTargetConnectCommands[n - 1],
                                        qtext::Format("%sに接続", strCaption.c_str()));
        }
    TrackAtCursor(*pPopup);
    return 1;
}

int TrackMenuWithCaptions(int nPosition, int nItemPosition, const std::string& strItemText,
                          const std::vector<std::string>* pCaptions)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(396);
    if (!pMenu)
        return 0;
    CPopupMenu* pPopup = pMenu->GetSubMenu(nPosition);
    if (pPopup == nullptr)
        return 0;
    pPopup->SetItemText(nItemPosition, strItemText);
    if (CPopupMenu* pItems = pPopup->GetSubMenu(nItemPosition))
    {
        if (pCaptions)
        {
            // Removals shift the later items: count them so every caption meets its own item.
            int nRemoved = 0;
            for (int i = 0; i < static_cast<int>(pCaptions->size()); ++i)
            {
                const int nAt = i - nRemoved;
                if (nAt >= pItems->GetItemCount())
                    break;
                const std::string& strCaption = (*pCaptions)[static_cast<size_t>(i)];
                if (!strCaption.empty())
                    pItems->SetItemText(nAt, strCaption);
                else if (i >= 3)
                {
                    pItems->RemoveItem(nAt);
                    ++nRemoved;
                }
            }
        }
        else
            while (pItems->GetItemCount() > 4)
                pItems->RemoveItem(4);
    }
    TrackAtCursor(*pPopup);
    return 1;
}

// ---- Caption records from menus ----

bool ReadMenuTextsIntoRecord(int nPosition, CCaptionRecord& record, unsigned int nMenuId)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenuId);
    if (!pMenu)
        return false;
    CPopupMenu* pPopup = pMenu->GetSubMenu(nPosition);
    if (pPopup == nullptr)
        return false;
    bool bStored = false;
    for (int i = 0; i < pPopup->GetItemCount(); ++i)
    {
        CPopupMenu* pSub = pPopup->GetSubMenu(i);
        if (pSub == nullptr)
            continue;
        for (int j = 0; j < pSub->GetItemCount(); ++j)
        {
            const int nKind = CaptionKindOfCommand(pSub->GetItemId(j));
            if (nKind == 0)
                continue;
            SetRecordText(record, nKind, pSub->GetItemText(j));
            bStored = true;
        }
    }
    return bStored;
}

bool ReadMenuTextsIntoRecord130(int nPosition, CCaptionRecord& record)
{
    return ReadMenuTextsIntoRecord(nPosition, record, 130);
}

bool ReadMenuTextsIntoRecord396(int nPosition, CCaptionRecord& record)
{
    return ReadMenuTextsIntoRecord(nPosition, record, 396);
}

int FindMenuItemByText(CPopupMenu& menu, const std::string& strText)
{
    for (int i = 0; i < menu.GetItemCount(); ++i)
        if (menu.GetItemText(i) == strText)
            return i;
    return -1;
}

// ---- Messages and look-ups ----

int ShowElementMessage(CElementDocServices* pDoc, const std::string& strText)
{
    if (pDoc == nullptr)
        pDoc = GetActiveDocument();
    if (pDoc && pDoc->IsBatchRun())
        return 0;
    return ShowMessageBox(strText, MB_OK);
}

int ShowElementMessageId(CElementDocServices* pDoc, unsigned int nIdString)
{
    return ShowElementMessage(pDoc, LoadResString(nIdString));
}

std::string LoadResString(unsigned int nId)
{
    return LoadResourceString(nId);
}

CElementDocServices* GetActiveDocument()
{
    return GetElementMenuHost().GetActiveDocument();
}
