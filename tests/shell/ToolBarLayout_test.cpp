#include "shell/ToolBarLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A bar written as letters: B a 23x22 button, D a 35x22 drop-down button, S a free separator
// (6 wide), C the floor combo over its separator (command 2431, 120 wide), h before a letter
// hides it.
std::vector<SToolBarItem> BarOf(const std::string& text)
{
    std::vector<SToolBarItem> items;
    bool bHidden = false;
    for (char c : text)
    {
        if (c == 'h')
        {
            bHidden = true;
            continue;
        }
        SToolBarItem item;
        item.m_nHeight = 22;
        switch (c)
        {
        case 'B':
            item.m_nWidth = 23;
            break;
        case 'D':
            item.m_eKind = SToolBarItem::DROP_DOWN;
            item.m_nWidth = 35;
            break;
        case 'S':
            item.m_eKind = SToolBarItem::SEPARATOR;
            item.m_nWidth = 6;
            break;
        case 'C':
            item.m_eKind = SToolBarItem::SEPARATOR;
            item.m_nWidth = 120;
            item.m_nCommand = 2431;
            break;
        default:
            ADD_FAILURE() << c;
        }
        item.m_bHidden = bHidden;
        bHidden = false;
        items.push_back(item);
    }
    return items;
}

// The wrap marks as a string of the items' indices, e.g. "2 5".
std::string Marks(const CToolBarLayout& layout)
{
    std::string text;
    for (size_t i = 0; i < layout.GetItems().size(); ++i)
    {
        if (layout.GetItems()[i].m_bWrap)
            text += (text.empty() ? "" : " ") + std::to_string(i);
    }
    return text;
}
} // namespace

TEST(CToolBarLayout, WrapsAtTheLastFreeSeparatorElseTheLastItemThatIsNoControl)
{
    const struct
    {
        const char* m_pszBar;
        int m_nWidth;
        int m_nRows;
        const char* m_pszMarks;
        SToolBarSize m_Size; // a library of 6.00: a wrapped separator is as high as it is wide
    } cases[] = {
        {"BBSBB", 32767, 1, "", {98, 22}},
        {"BBSBB", 50, 2, "2", {46, 50}}, // the overflowing separator itself ends the row
        {"BBSBB", 80, 2, "2", {46, 50}}, // the row ends at the separator, not at the width
        {"BBB", 50, 2, "1", {46, 44}},   // no separator: the last button before
        {"BCB", 150, 2, "0", {143, 44}}, // the combo's separator is passed over
        {"BBhSB", 50, 2, "1", {46, 44}}, // so is a hidden separator, and it takes no room
        {"BhBB", 50, 1, "", {46, 22}},   // a hidden button takes no room
        {"B", 10, 1, "", {23, 22}},      // nothing to wrap at: the row continues
        {"BSB", 0, 2, "1", {23, 50}},    // a new row looks back only within itself
        {"BBBBBB", 0, 6, "0 1 2 3 4", {23, 132}},
    };
    for (const auto& c : cases)
    {
        CToolBarLayout layout(BarOf(c.m_pszBar), 600);
        SCOPED_TRACE(std::string(c.m_pszBar) + " at " + std::to_string(c.m_nWidth));
        EXPECT_EQ(layout.WrapButtons(c.m_nWidth), c.m_nRows);
        EXPECT_EQ(Marks(layout), c.m_pszMarks);
        const SToolBarSize size = layout.CalcButtonsSize();
        EXPECT_EQ(size.m_cx, c.m_Size.m_cx);
        EXPECT_EQ(size.m_cy, c.m_Size.m_cy);
    }
}

TEST(CToolBarLayout, AWrappedSeparatorsHeightFollowsTheLibraryVersion)
{
    const struct
    {
        int m_nVersion;
        int m_nSeparatorHeight;
    } cases[] = {{0, 19}, {470, 19}, {471, 22}, {472, 6}, {600, 6}};
    for (const auto& c : cases)
    {
        CToolBarLayout layout(BarOf("BBSBB"), c.m_nVersion);
        SCOPED_TRACE(c.m_nVersion);
        ASSERT_EQ(layout.WrapButtons(50), 2);
        EXPECT_EQ(layout.GetButtonSize(2), (SToolBarSize{0, c.m_nSeparatorHeight}));
        // Two rows of buttons with the separator's height between them.
        EXPECT_EQ(layout.CalcButtonsSize().m_cy, 22 + c.m_nSeparatorHeight + 22);
        EXPECT_EQ(layout.Places()[3].m_y, 22 + c.m_nSeparatorHeight);
    }
    CToolBarLayout unwrapped(BarOf("BSB"), 600);
    EXPECT_EQ(unwrapped.GetButtonSize(1), (SToolBarSize{6, 22}));
}

TEST(CToolBarLayout, AWrappedDropDownCountsNoWidthOnlyWhenItsFlagIsOff)
{
    for (bool bWidth : {true, false})
    {
        CToolBarLayout layout(BarOf("DB"), 600, bWidth);
        ASSERT_EQ(layout.WrapButtons(40), 2);
        EXPECT_EQ(layout.GetButtonSize(0), (SToolBarSize{bWidth ? 35 : 0, 22}));
        EXPECT_EQ(layout.CalcButtonsSize().m_cx, bWidth ? 35 : 23);
    }
}

TEST(CToolBarLayout, SizingFindsTheNarrowestWidthWithTheSameRowsOrTheWantedHeight)
{
    // Across: dragged to 100, the bar keeps its two rows and narrows to the wider row.
    CToolBarLayout across(BarOf("BBSBBB"), 600);
    across.SizeButtons(100, false);
    EXPECT_EQ(Marks(across), "2");
    EXPECT_EQ(across.CalcButtonsSize(), (SToolBarSize{69, 50}));
    // One row's room keeps one row.
    across.SizeButtons(32767, false);
    EXPECT_EQ(Marks(across), "");

    const struct
    {
        int m_nHeight;
        SToolBarSize m_Size;
    } heights[] = {
        {44, {69, 44}},  // met exactly: two rows of three
        {30, {138, 22}}, // no width gives it: the wide end
        {132, {23, 132}},
        {500, {23, 132}},
    };
    for (const auto& c : heights)
    {
        CToolBarLayout down(BarOf("BBBBBB"), 600);
        SCOPED_TRACE(c.m_nHeight);
        down.SizeButtons(c.m_nHeight, true);
        EXPECT_EQ(down.CalcButtonsSize(), c.m_Size);
    }
}

TEST(CToolBarLayout, TheComboMovesWithItsSeparator)
{
    CToolBarLayout layout(BarOf("BBSBC"), 600);
    layout.WrapButtons(32767);
    EXPECT_EQ(layout.Places()[4].m_x, 23 * 3 + 6);
    EXPECT_EQ(layout.Places()[4].m_y, 0);
    layout.WrapButtons(150); // the row ends at the free separator; the combo goes along
    EXPECT_EQ(Marks(layout), "2");
    EXPECT_EQ(layout.Places()[4].m_x, 23);
    EXPECT_EQ(layout.Places()[4].m_y, 22 + 6);
    EXPECT_EQ(layout.Places()[4].m_cx, 120);
}
