/*
 * Exercises a dimension element that measures a length or an angle, either its own or that of a
 * target joined to it under the "DimensionConnect" name. The value kind chosen on the dimension
 * decides which number is taken from the target, how the label reads and how the dimension is
 * turned. Values arrive when the pair is joined, when the kind is set, when the target is changed
 * through the value-kind operations and when the link is initialised again; between those moments
 * the dimension holds its own copy. The remaining tests cover the archive record, the context menu
 * and the value ranges.
 */
#include "elements/ElementMenu.h"
#include "elements/GL3DDimension.h"
#include "elements/NamedConnections.h"
#include "elements/PrimitiveSolids.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/TestDocServices.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(GL3DDimension, LabelsFollowTheDocumentsLengthUnit)
{
    // The dimension is left at its initial Length of 1 metre, so each label is that metre in
    // another unit: in feet 1 / 0.305 = 3.2787, shown as 3.279, where a foot of 0.3048 would give
    // 3.281.
    CTestDocServices doc;
    CGL3DDimension dim;
    dim.SetDocument(&doc);
    struct SCase
    {
        int nUnit;
        const char* pszLabel;
    };
    // Millimetres no decimals, centimetres 1, metres 3, inches 2, feet (of 30.5 cm) 3.
    for (const SCase& c : {SCase{0, "1000"}, SCase{1, "100.0"}, SCase{2, "1.000"},
                           SCase{3, "39.37"}, SCase{4, "3.279"}})
    {
        doc.m_nLengthUnit = c.nUnit;
        EXPECT_EQ(dim.GetLabelText(), c.pszLabel) << "unit " << c.nUnit;
    }
    // The document is still set to feet here, so this also shows that the length unit does not
    // convert an angle.
    dim.SetValueKind(10);
    EXPECT_EQ(dim.GetLabelText(), "45.0");
}

TEST(GL3DDimension, FollowsItsTargetsValue)
{
    CGLElement target;
    target.SetLength(2.5f);
    target.SetHeight(0.7f);
    CGL3DDimension dim;
    // A new dimension starts at kind 1, the length, so joining the pair copies 2.5 and not the
    // height of 0.7.
    AddNamedConnectionPair("DimensionConnect", &dim, &target);
    EXPECT_FLOAT_EQ(dim.GetLength(), 2.5f) << "copied when connected";

    GetSetShapeValue(1, 1, 4.0f, &target);
    EXPECT_FLOAT_EQ(dim.GetLength(), 4.0f) << "told when the target's length is set";

    dim.GetDimensionOffset2(1, 1, 9.0f);
    EXPECT_FLOAT_EQ(dim.GetLength(), 4.0f) << "with a target it keeps the target's value";

    // A length set past the value-kind operations reaches the dimension when it is rebuilt.
    target.SetLength(5.0f);
    EXPECT_FLOAT_EQ(dim.GetLength(), 4.0f) << "kept until it is told";
    // Initialising the link reads the target again, which picks up a change made by a plain
    // setter.
    EXPECT_EQ(dim.InitializeDeviceLink(), 1);
    EXPECT_FLOAT_EQ(dim.GetLength(), 5.0f) << "rebuilt from its target";

    // Kind 3 takes the height and stands the dimension upright by the quarter turn about Y.
    dim.SetValueKind(3);
    EXPECT_FLOAT_EQ(dim.GetLength(), 0.7f);
    EXPECT_FLOAT_EQ(dim.GetRotationY(), 90.0f);
    EXPECT_EQ(dim.GetTextAnchor(), 1);
    EXPECT_EQ(dim.GetForm(), 0);

    dim.SetValueKind(10);
    EXPECT_FLOAT_EQ(dim.GetRotationY(), 0.0f);
    EXPECT_EQ(dim.GetForm(), 1);
    EXPECT_EQ(dim.GetTextAnchor(), 1) << "the anchor stays";
    EXPECT_FLOAT_EQ(dim.GetAngle(), 0.0f) << "a plain element's angle";
    EXPECT_EQ(dim.GetValueKindName(), "角度");
}

TEST(GL3DDimension, WithoutATargetItKeepsItsOwnValues)
{
    CGL3DDimension dim;
    EXPECT_FLOAT_EQ(dim.GetLength(), 1.0f);
    // The first argument selects writing (1) or reading (0) and the second is the value kind. A
    // write answers 0 and a kind the element does not handle answers -1, so only a read returns
    // the value.
    EXPECT_EQ(dim.GetDimensionOffset2(1, 1, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(dim.GetDimensionOffset2(0, 1, 0.0f), 3.0f);
    dim.GetDimensionOffset2(1, 10, 30.0f);
    EXPECT_FLOAT_EQ(dim.GetAngle(), 30.0f);
    EXPECT_EQ(dim.GetDimensionOffset2(1, 5, 1.0f), -1.0f) << "other kinds go to the base";
    EXPECT_EQ(dim.GetValueKindName(), "长度");
    EXPECT_FLOAT_EQ(dim.GetDimensionOffset(10, 1), 360.0f);
    EXPECT_FLOAT_EQ(dim.GetDimensionOffset(2, 0), 0.1f);
}

TEST(GL3DDimension, RecordReadsBackAndNeverChangesTheClassVersion)
{
    CGL3DDimension source;
    source.SetStyle(CGL3DDimension::STYLE_LEADER);
    source.SetValueKind(10);
    source.SetAngle(33.0f);
    CArchive out;
    source.Serialize(out);
    // Works on a copy, so that the untouched buffer can be compared with the second writing below.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    // The class version is the first of the record's 11 words, after the base record.
    const std::size_t nVersionAt = bytes.size() - 11 * 4;
    // Confirms that 44 bytes from the end really is the low byte of the version before it is
    // overwritten; a record of another length would stop the test here.
    ASSERT_EQ(bytes[nVersionAt], 1);
    bytes[nVersionAt] = 7;

    CArchive in(bytes);
    CGL3DDimension copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // The 7 is read past but not adopted. Otherwise the second writing would carry it and differ
    // from the first buffer.
    EXPECT_EQ(copy.GetClassVersion(), 1);
    EXPECT_FLOAT_EQ(copy.GetAngle(), 33.0f);
    EXPECT_EQ(copy.GetValueKind(), 10);

    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST(GL3DDimension, ContextMenuNamesTheKindAndTheTargetsValues)
{
    // The recorder has to exist before a menu is shown, as the checks read the menus back from it
    // in the order they were shown.
    CScopedMenuRecorder menus;
    CGL3DDimension dim;
    dim.SetValueKind(10);
    dim.ShowContextMenu(); // no target: the first four kinds
    CGLCube cube;
    AddNamedConnectionPair("DimensionConnect", &dim, &cube);
    dim.SetValueKind(1);
    dim.ShowContextMenu(); // a cube names its three sizes; its other kinds are left out
    const auto& tracked = menus.GetTracked();
    ASSERT_EQ(tracked.size(), 2u);
    const std::string strCaption = LoadResourceString(12370);
    EXPECT_EQ(tracked[0].m_pMenu->GetItemText(12), strCaption + "角度");
    ASSERT_NE(tracked[0].m_pMenu->GetSubMenu(12), nullptr);
    EXPECT_EQ(tracked[0].m_pMenu->GetSubMenu(12)->GetItemCount(), 4);
    CPopupMenu* pNamed = tracked[1].m_pMenu->GetSubMenu(12);
    ASSERT_NE(pNamed, nullptr);
    ASSERT_EQ(pNamed->GetItemCount(), 3);
    EXPECT_EQ(pNamed->GetItemText(1), "宽度");
    // Command ids run on from 33846 by row, so the third row, the height, has 33846 + 2 = 33848.
    EXPECT_EQ(pNamed->GetItemId(2), 33848u);
}

TEST(GL3DDimension, ADimensionMeasuringADimensionOffersItsSizesAndAngle)
{
    CScopedMenuRecorder menus;
    CGL3DDimension measured;
    CGL3DDimension dim;
    AddNamedConnectionPair("DimensionConnect", &dim, &measured);
    dim.SetValueKind(10);
    EXPECT_EQ(dim.GetValueKindName(), "角度");
    dim.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    CMemoryMenu& menu = *menus.GetTracked()[0].m_pMenu;
    EXPECT_EQ(menu.GetItemText(12), LoadResourceString(12370) + "角度");
    CPopupMenu* pKinds = menu.GetSubMenu(12);
    ASSERT_NE(pKinds, nullptr);
    ASSERT_EQ(pKinds->GetItemCount(), 4);
    // Rows are not kind numbers: the angle is the fourth row, with id 33849, yet its kind is 10.
    const char* const aNames[4] = {"长度", "宽度", "高度", "角度"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pKinds->GetItemText(i), aNames[i]) << i;
        EXPECT_EQ(pKinds->GetItemId(i), 33846u + static_cast<unsigned>(i)) << i;
    }
}

// A target that names no values gives only its sizes and its angle: the other kinds leave the
// dimension's own Length and angle as they were, and have no name.
TEST(GL3DDimension, ATargetWithoutValueNamesGivesOnlyItsSizesAndItsAngle)
{
    CGLElement target;
    target.SetLength(2.5f);
    target.SetWidth(0.6f);
    target.SetHeight(0.7f);
    struct SCase
    {
        int nKind;
        float fLength, fAngle;
        const char* pszName;
    };
    for (const SCase& c :
         {SCase{1, 2.5f, 45.0f, "长度"}, SCase{2, 0.6f, 45.0f, "宽度"},
          SCase{3, 0.7f, 45.0f, "高度"}, SCase{10, 1.0f, 0.0f, "角度"}, SCase{4, 1.0f, 45.0f, ""},
          SCase{7, 1.0f, 45.0f, ""}, SCase{9, 1.0f, 45.0f, ""}, SCase{14, 1.0f, 45.0f, ""},
          SCase{16, 1.0f, 45.0f, ""}})
    {
        CGL3DDimension dim;
        AddNamedConnectionPair("DimensionConnect", &dim, &target);
        // These must follow the joining, which has already copied the target's length of 2.5. Kind
        // 1 then shows that setting the kind already in force copies again, from 1.0 back to 2.5,
        // while kind 4 leaves both 1.0 and 45.
        dim.SetLength(1.0f); // its own values, copied over only by the kinds the target gives
        dim.SetAngle(45.0f);
        dim.SetValueKind(c.nKind);
        EXPECT_FLOAT_EQ(dim.GetLength(), c.fLength) << "kind " << c.nKind;
        EXPECT_FLOAT_EQ(dim.GetAngle(), c.fAngle) << "kind " << c.nKind;
        EXPECT_EQ(dim.GetValueKindName(), c.pszName) << "kind " << c.nKind;
        // The target is shared by the cases, so each dimension is unhooked before it goes out of
        // scope.
        RemoveNamedConnectionPair("DimensionConnect", &dim, &target);
    }
}

// The value ranges it gives: Length and Width 0.1 to 100, the angle 1 to 360 degrees, every
// other kind the element's (0 and -1: no range).
TEST(GL3DDimension, ValueRangesOfItsLengthWidthAndAngle)
{
    CGL3DDimension dim;
    struct SCase
    {
        int nKind;
        float fLower, fUpper;
    };
    for (const SCase& c : {SCase{1, 0.1f, 100.0f}, SCase{2, 0.1f, 100.0f}, SCase{10, 1.0f, 360.0f},
                           SCase{3, 0.0f, -1.0f}, SCase{9, 0.0f, -1.0f}})
    {
        // The second argument picks the bound, 0 for the lower and 1 for the upper. An upper bound
        // below the lower one marks a kind without a range, so a value must not be clamped to such
        // a pair.
        EXPECT_FLOAT_EQ(dim.GetDimensionOffset(c.nKind, 0), c.fLower) << "kind " << c.nKind;
        EXPECT_FLOAT_EQ(dim.GetDimensionOffset(c.nKind, 1), c.fUpper) << "kind " << c.nKind;
    }
}
