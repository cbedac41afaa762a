// Element popup menus, caption records and message boxes.
#include "elements/ElementMenu.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestElements.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Marks the menu it is asked to adapt.
class CCustomizingElement : public CGLElement
{
public:
    // The item goes to the end, so the last text of a tracked menu tells whether this hook ran on
    // it.
    void CustomizeContextMenu(CPopupMenu& menu) override { menu.AppendItem(40001, "Own item"); }
};

// Lists the texts of one menu level in item order. An item that opens a submenu gives its own
// caption, and the submenu is not entered.
std::vector<std::string> Texts(CPopupMenu& menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        texts.push_back(menu.GetItemText(i));
    return texts;
}
} // namespace

TEST(ElementMessage, BatchRunSuppressesBoxesAndAnswersZero)
{
    CScopedMessageRecorder messages;
    CScopedMenuRecorder menus;
    CTestDocServices doc;
    doc.m_bBatch = true;
    EXPECT_EQ(ShowElementMessage(&doc, "stop"), 0);
    EXPECT_EQ(messages.GetCount(), 0u);

    // Without a document the active one decides.
    menus.SetActiveDocument(&doc);
    EXPECT_EQ(ShowElementMessage(nullptr, "stop"), 0);
    EXPECT_EQ(messages.GetCount(), 0u);

    // The flag is read at each call: clearing it here is enough for the next two calls, the first
    // of which still passes no document.
    doc.m_bBatch = false;
    EXPECT_EQ(ShowElementMessage(nullptr, "shown"), IDOK);
    EXPECT_EQ(ShowElementMessageId(&doc, 11450), IDOK);
    // Fatal check, because the lines below index entries 0 and 1. The suppressed calls left no
    // entry, so "shown" comes first.
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "shown");
    EXPECT_EQ(messages.GetMessages()[0].m_nType, static_cast<unsigned>(MB_OK));
    EXPECT_EQ(messages.GetMessages()[1].m_strText, "宽度");
    EXPECT_EQ(LoadResString(999999), "");
}

TEST(ElementCaptionRecord, TextsByKindWithDefaultsForTheThreeSizes)
{
    // With no entries at all, kinds 1 to 3 fall back on built-in texts. Kinds 9 and 16 have a
    // place but no default, 4, 0 and -1 have no place, and all five answer with an empty text.
    const CCaptionRecord empty;
    struct
    {
        int nKind;
        const char* pszText;
    } const aCases[] = {
        {1, "长度"}, {2, "宽度"}, {3, "高度"}, {9, ""}, {16, ""}, {4, ""}, {0, ""}, {-1, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nKind);
        EXPECT_EQ(GetRecordText(empty, c.nKind), c.pszText);
    }

    CCaptionRecord record;
    SetRecordText(record, 16, "Last");
    // Kind 16 belongs at index 12, so writing it to an empty record grows the record to 13
    // entries.
    ASSERT_EQ(record.size(), 13u);
    EXPECT_EQ(record[12], "Last");
    SetRecordText(record, 2, "Breite");
    SetRecordText(record, 5, "ignored"); // no place for kind 5
    EXPECT_EQ(record.size(), 13u);
    EXPECT_EQ(GetRecordText(record, 2), "Breite");
    EXPECT_EQ(GetRecordText(record, 16), "Last");
    // An empty text stored at a place counts as no text, so kind 2 goes back to its default
    // instead of answering with an empty string.
    SetRecordText(record, 2, "");
    EXPECT_EQ(GetRecordText(record, 2), "宽度");
}

TEST(ElementCaptionRecord, MenuTextsFillTheRecordByCommand)
{
    CCaptionRecord record;
    EXPECT_TRUE(ReadMenuTextsIntoRecord396(3, record));
    // The length is set by the highest place filled. Popup 3 has an item for place 12, hence 13
    // entries; the cube's popup in menu 436 stops at place 2 and yields three.
    ASSERT_EQ(record.size(), 13u);
    EXPECT_EQ(record[0], "长度");
    EXPECT_EQ(record[1], "宽度");
    EXPECT_EQ(record[2], "高度");
    for (const std::string& s : record)
        EXPECT_FALSE(s.empty());

    CCaptionRecord none;
    EXPECT_FALSE(ReadMenuTextsIntoRecord(0, none, 431)); // no caption commands there
    EXPECT_FALSE(ReadMenuTextsIntoRecord(0, none, 777)); // no such menu
    EXPECT_FALSE(ReadMenuTextsIntoRecord130(99, none));  // no such popup
    // None of the three failed reads may leave entries behind, so a caller can keep using the
    // record it passed in.
    EXPECT_TRUE(none.empty());
}

// Each caption command's item text lands under its own measure kind, at that kind's place.
TEST(ElementCaptionRecord, EachCaptionCommandFillsItsKindsPlace)
{
    // Owns the whole tree: sizes below refers into it, so it has to outlive both the reference and
    // the lambda.
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(396);
    CPopupMenu& sizes = *pMenu->GetSubMenu(3)->GetSubMenu(0);
    const auto textOf = [&sizes](unsigned nId)
    {
        for (int i = 0; i < sizes.GetItemCount(); ++i)
            if (sizes.GetItemId(i) == nId)
                return sizes.GetItemText(i);
        // Spelled as std::string since both returns of the lambda must deduce one type. The marker
        // text makes a missing command fail the comparisons visibly.
        return std::string("(no item)");
    };
    CCaptionRecord record;
    ASSERT_TRUE(ReadMenuTextsIntoRecord396(3, record));
    // Kind and place are different numbers and neither follows the command order: 33746 carries
    // kind 10 and lands at index 3, while 33745 carries kind 9 and lands at index 4.
    const struct
    {
        unsigned nId;
        int nKind;
        std::size_t nPlace;
    } aCases[] = {
        {33740, 1, 0},   {33741, 2, 1},   {33742, 3, 2},   {33746, 10, 3}, {33745, 9, 4},
        {33813, 15, 5},  {33751, 7, 6},   {33752, 8, 7},   {33743, 11, 8}, {33744, 12, 9},
        {33812, 13, 10}, {33811, 14, 11}, {33817, 16, 12},
    };
    ASSERT_EQ(record.size(), 13u);
    std::vector<std::string> seen;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        const std::string strText = textOf(c.nId);
        // Two items sharing a text would hide a swap of their places, so each text must be new
        // among those seen so far.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), strText), 0) << "texts tell items apart";
        seen.push_back(strText);
        EXPECT_EQ(record[c.nPlace], strText);
        EXPECT_EQ(GetRecordText(record, c.nKind), strText);
    }
}

TEST(ElementMenu, TracksAtTheCursorAfterTheElementAdaptedIt)
{
    CScopedMenuRecorder menus;
    CCustomizingElement element;
    // Has to come before SetCursorPos: this call covers the position used while no cursor position
    // is known, (50, 50).
    EXPECT_EQ(TrackElementMenu(0, 462, &element), 1);
    menus.SetCursorPos(300, 200);
    EXPECT_EQ(ShowPopupMenu396(14, nullptr), 1);
    EXPECT_EQ(ShowPopupMenu130(2, &element), 1);
    EXPECT_EQ(TrackElementMenu(0, 128, &element), 0); // not an element menu
    EXPECT_EQ(ShowPopupMenu396(18, &element), 0);     // no such popup

    const auto& tracked = menus.GetTracked();
    // Five calls, three entries: the two that returned 0 showed nothing. Since tracked is a
    // reference into the recorder, it also sees the entry added further down.
    ASSERT_EQ(tracked.size(), 3u);
    EXPECT_EQ(tracked[0].m_nX, 50); // cursor unknown
    EXPECT_EQ(tracked[0].m_nY, 50);
    EXPECT_EQ(Texts(*tracked[0].m_pMenu).back(), "Own item");
    EXPECT_EQ(tracked[1].m_nX, 300);
    EXPECT_EQ(tracked[1].m_nY, 200);
    EXPECT_NE(Texts(*tracked[1].m_pMenu).back(), "Own item");
    EXPECT_EQ(Texts(*tracked[2].m_pMenu).back(), "Own item");

    // The base context menu is menu 462's first popup, not adapted by the element.
    CCustomizingElement other;
    other.ShowContextMenu();
    ASSERT_EQ(tracked.size(), 4u);
    EXPECT_NE(Texts(*tracked[3].m_pMenu).back(), "Own item");
    EXPECT_EQ(Texts(*tracked[3].m_pMenu), Texts(*LoadElementMenu(462)->GetSubMenu(0)));
}

TEST(ElementMenu, ItemsAppendedWithTheirCommands)
{
    CScopedMenuRecorder menus;
    // Commands and texts pair up by position, 501 with "First" and 502 with "Second", and follow
    // the popup's own items; hence the checks count back from the end.
    EXPECT_EQ(TrackMenuWithItems(1, {501, 502}, {"First", "Second"}, 0), 1); // menu 130
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    CMemoryMenu& menu = *menus.GetTracked()[0].m_pMenu;
    const int n = menu.GetItemCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(menu.GetItemId(n - 2), 501u);
    EXPECT_EQ(menu.GetItemText(n - 2), "First");
    EXPECT_EQ(menu.GetItemId(n - 1), 502u);
    EXPECT_EQ(FindMenuItemByText(menu, "Second"), n - 1);
    EXPECT_EQ(FindMenuItemByText(menu, "second"), -1);
}

TEST(ElementMenu, ConnectionNamesCarryTheCommandsOfTheirConnectionItems)
{
    CScopedMenuRecorder menus;
    CPlainElement element;
    // The base shows menu 130's popup 4 with the names; a name without a connection item (a
    // worker's link) could run nothing and is left out.
    element.ShowConnectionMenu(
        {"ControlConnect2", "WorkerLink", "TargetDeviceConnect3", "与下一个设备相连"});
    EXPECT_EQ(TrackStringMenu(10, {"ControlConnect1"}, 130), 0); // no such popup
    EXPECT_EQ(TrackStringMenu(0, {"ControlConnect1"}, 777), 0);  // no such menu
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    CMemoryMenu& shown = *menus.GetTracked()[0].m_pMenu;
    // The names take the place of the popup's items, keep the order given and close up over the
    // dropped name, so "TargetDeviceConnect3" is item 1, not 2.
    EXPECT_EQ(Texts(shown), (std::vector<std::string>{"ControlConnect2", "TargetDeviceConnect3",
                                                      "与下一个设备相连"}));
    // The command comes from the name, not from the position. 33193 is also the command of the
    // item renamed in the next test through the attribute "TargetDeviceConnect3".
    EXPECT_EQ(shown.GetItemId(0), 33137u);
    EXPECT_EQ(shown.GetItemId(1), 33193u);
    EXPECT_EQ(shown.GetItemId(2), 33102u);
}

TEST(ElementMenu, ConnectionItemsShowTheJobManagersCaptions)
{
    CScopedMenuRecorder menus;
    CPlainElement manager;
    manager.SetAttribute("TargetDeviceConnect3", "Line C");
    EXPECT_EQ(TrackConnectionMenu(431, 0, &manager), 1);
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    CMemoryMenu& shown = *menus.GetTracked()[0].m_pMenu;
    std::unique_ptr<CMemoryMenu> pPlain = LoadElementMenu(431);
    CPopupMenu& plain = *pPlain->GetSubMenu(0);
    ASSERT_EQ(shown.GetItemCount(), plain.GetItemCount());
    for (int i = 0; i < shown.GetItemCount(); ++i)
    {
        SCOPED_TRACE(i);
        if (shown.GetItemId(i) == 33193)
        {
            EXPECT_EQ(shown.GetItemText(i), "Line Cに接続");
        }
        else
        {
            EXPECT_EQ(shown.GetItemText(i), plain.GetItemText(i));
        }
    }
}

TEST(ElementMenu, CaptionsRenameKeepOrRemoveTheSizeItems)
{
    CScopedMenuRecorder menus;
    std::unique_ptr<CMemoryMenu> pPlain = LoadElementMenu(396);
    const std::vector<std::string> plain = Texts(*pPlain->GetSubMenu(2)->GetSubMenu(0));
    ASSERT_EQ(plain.size(), 13u);

    // Empty captions keep items 0-2 and remove later items; removals shift what follows.
    const std::vector<std::string> captions{"L", "", "", "", "", "F", ""};
    EXPECT_EQ(TrackMenuWithCaptions(2, 0, "Sizes", &captions), 1);
    EXPECT_EQ(TrackMenuWithCaptions(2, 0, "All", nullptr), 1);
    ASSERT_EQ(menus.GetTracked().size(), 2u);

    CMemoryMenu& first = *menus.GetTracked()[0].m_pMenu;
    EXPECT_EQ(first.GetItemText(0), "Sizes");
    // Seven captions cover items 0 to 6: "L" renames 0, items 1 and 2 keep their texts, 3, 4 and 6
    // go, and "F" renames what was item 5. Items 7 to 12 follow, ten entries in all.
    std::vector<std::string> expected{"L", plain[1], plain[2], "F"};
    expected.insert(expected.end(), plain.begin() + 7, plain.end()); // beyond the captions
    EXPECT_EQ(Texts(*first.GetSubMenu(0)), expected);

    CMemoryMenu& second = *menus.GetTracked()[1].m_pMenu;
    EXPECT_EQ(Texts(*second.GetSubMenu(0)),
              std::vector<std::string>(plain.begin(), plain.begin() + 4));
}

TEST(ElementMenu, AuthoredMenusCarryTheCommandsTheirElementsAndViewsUse)
{
    // 396: the dimension's item 12 lists the value kinds in the order of the caption places.
    std::unique_ptr<CMemoryMenu> p396 = LoadElementMenu(396);
    CPopupMenu* pKinds = p396->GetSubMenu(0)->GetSubMenu(12);
    ASSERT_NE(pKinds, nullptr);
    ASSERT_EQ(pKinds->GetItemCount(), 13);
    const int aKinds[13] = {1, 2, 3, 10, 9, 15, 7, 8, 11, 12, 13, 14, 16};
    for (int i = 0; i < 13; ++i)
    {
        // The 13 commands run without a gap from 33846 to 33858, so the kind follows from the
        // offset: 33849 is offset 3, kind 10. The numbers just outside the range answer 0 below.
        EXPECT_EQ(pKinds->GetItemId(i), 33846u + static_cast<unsigned>(i));
        EXPECT_EQ(DimensionValueKindOfCommand(33846u + static_cast<unsigned>(i)), aKinds[i]);
    }
    EXPECT_EQ(DimensionValueKindOfCommand(33845), 0);
    EXPECT_EQ(DimensionValueKindOfCommand(33859), 0);
    // Its record holds the captions of its own values; the value-kind commands add none.
    CCaptionRecord record;
    EXPECT_TRUE(ReadMenuTextsIntoRecord396(0, record));
    EXPECT_EQ(GetRecordText(record, 1), "长度");
    EXPECT_EQ(GetRecordText(record, 10), "角度");
    EXPECT_EQ(GetRecordText(record, 9), "");

    // 436: the text board's popup opens its dialog; the cube's names its three sizes.
    std::unique_ptr<CMemoryMenu> p436 = LoadElementMenu(436);
    ASSERT_EQ(p436->GetItemCount(), 10);
    EXPECT_EQ(p436->GetSubMenu(3)->GetItemId(0), 33937u);
    CCaptionRecord cube;
    EXPECT_TRUE(ReadMenuTextsIntoRecord(6, cube, 436));
    EXPECT_EQ(cube, (CCaptionRecord{"长度", "宽度", "高度"}));
    for (int i : {4, 5})
        EXPECT_FALSE(ReadMenuTextsIntoRecord(i, record, 436)); // no value names there

    // 431: the location box's popup marks and unmarks its place.
    std::unique_ptr<CMemoryMenu> p431 = LoadElementMenu(431);
    ASSERT_EQ(p431->GetItemCount(), 5);
    EXPECT_EQ(p431->GetSubMenu(4)->GetItemId(0), 33594u);
    EXPECT_EQ(p431->GetSubMenu(4)->GetItemId(1), 33595u);
}
