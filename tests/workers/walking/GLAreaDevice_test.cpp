/*
 * Tests one area device of the walking workers from five sides: which points its shape holds,
 * which workers its list admits, what its saved record keeps, which popup it shows and which
 * values its dimensions give. Each test builds its own areas and drives them without a document or
 * a running model. Shape and size are written straight into fields, while position, angle and
 * admission count go through setters. Where the area should answer like its base class, a plain
 * element supplies the expected value.
 */
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "workers/walking/GLAreaDevice.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

TEST(GLAreaDevice, ShapesHoldThePointsTheyCover)
{
    // For form 1 fLength acts as the radius: (3, 0) lies on the rim, while (2.2, 2.2) is about
    // 3.11 from the centre and so outside.
    struct SCase
    {
        int nForm;
        float fLength, fWidth, fTurn;
        float x, y; // relative to the position (10, 20)
        bool bInside;
    };
    const SCase aCases[] = {
        // a 4 x 2 rectangle turned a quarter: 1 m each side along world X, 2 m along Y
        {0, 4, 2, 90, 0.9f, 0, true},
        {0, 4, 2, 90, 1.1f, 0, false},
        {0, 4, 2, 90, 0, 1.9f, true},
        {0, 4, 2, 0, 1.9f, 0, true},
        {0, 4, 2, 0, 2.0f, 1.0f, true},  // a corner counts
        {0, 4, 2, 0, 0.5f, 0.25f, true}, // on the diagonal
        {1, 3, 0, 0, 3.0f, 0, true},     // a circle holds its rim
        {1, 3, 0, 0, 2.2f, 2.2f, false},
        {2, 4, 2, 0, 0, 0, true}, // the triangle's centroid is its position
        {2, 4, 2, 0, 2.6f, 0.6f, false},
        {3, 4, 2, 0, 0, 0, false}, // an unknown form holds nothing
        {-1, 4, 2, 0, 0, 0, false},
    };
    for (const SCase& c : aCases)
    {
        CGLAreaDevice area;
        area.m_nForm = c.nForm;
        area.m_fLength = c.fLength;
        area.m_fWidth = c.fWidth;
        area.SetPosition(10.0f, 0.0f, 20.0f);
        // The turn is written after SetPosition and nothing refreshes the corners here, so the
        // point test itself has to take the current field values into account.
        area.m_fRotationZ = c.fTurn;
        // The plane's second coordinate is the third argument of SetPosition; the middle one is
        // height. The first case therefore asks about (10.9, 20).
        EXPECT_EQ(area.IsPointInside(nullptr, 10.0f + c.x, 20.0f + c.y) != 0, c.bInside)
            << "form " << c.nForm << " turn " << c.fTurn << " at " << c.x << "," << c.y;
    }
    // The right angle of the default triangle is at corner 0; the corners follow a move.
    CGLAreaDevice tri;
    tri.m_nForm = 2;
    tri.UpdateCorners();
    // Both edges start at corner 0, so a dot product of zero means they meet there at a right
    // angle.
    const double ax = tri.GetCornerX(1) - tri.GetCornerX(0),
                 ay = tri.GetCornerY(1) - tri.GetCornerY(0);
    const double bx = tri.GetCornerX(2) - tri.GetCornerX(0),
                 by = tri.GetCornerY(2) - tri.GetCornerY(0);
    EXPECT_NEAR(ax * bx + ay * by, 0.0, 1e-6);
    EXPECT_TRUE(tri.IsPointInside(nullptr, 0.0f, 0.0f));
    tri.SetPosition(50.0f, 0.0f, 0.0f);
    // The old centre must now be outside; corners left over from before the move would still hold
    // it.
    EXPECT_FALSE(tri.IsPointInside(nullptr, 0.0f, 0.0f));
    EXPECT_TRUE(tri.IsPointInside(nullptr, 50.0f, 0.0f));
}

TEST(GLAreaDevice, AdmissionLetsInTheFirstWorkersOfItsList)
{
    CGLAreaDevice area;
    CGLElement a, b, c;
    EXPECT_TRUE(area.IsOutsideAdmission(nullptr));
    area.GetWorkList() = {&a, &b, &c};
    EXPECT_TRUE(area.IsOutsideAdmission(&a)); // admission count 0 admits nobody
    // With a count of 2, list places 0 and 1 get in and place 2 stays out.
    area.SetAdmissionCount(2);
    EXPECT_FALSE(area.IsOutsideAdmission(&a));
    EXPECT_FALSE(area.IsOutsideAdmission(&b));
    EXPECT_TRUE(area.IsOutsideAdmission(&c));
    area.ResetForRun();
    EXPECT_TRUE(area.GetWorkList().empty());
    // The reset emptied the list, so a worker admitted before is outside again.
    EXPECT_TRUE(area.IsOutsideAdmission(&a));
}

TEST(GLAreaDevice, RecordKeepsProcessPriorityAndAdmissionAndReadsVersionOne)
{
    CGLAreaDevice area;
    area.SetProcessName("PACKING");
    area.SetProcessPriority(3);
    area.SetAdmissionCount(2);
    area.SetAngle(60.0f);
    CArchive out;
    area.Serialize(out);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    CGLAreaDevice copy;
    CArchive in(bytes);
    copy.Serialize(in);
    EXPECT_EQ(copy.GetAreaName(), "PACKING");
    EXPECT_EQ(copy.GetProcessPriority(), 3);
    EXPECT_EQ(copy.GetAdmissionCount(), 2);
    EXPECT_FLOAT_EQ(copy.GetAngle(), 60.0f);
    EXPECT_EQ(copy.IsInstructionProcess(), 1);
    CArchive again;
    copy.Serialize(again);
    // Comparing whole buffers also covers stored fields that have no check of their own above.
    EXPECT_EQ(again.GetBuffer(), bytes);

    // The area's own part begins after the base record: version 1 ends after the priority.
    CArchive base;
    // The qualified call bypasses the area's override and writes the base part alone; its size
    // marks where the area's version number starts.
    static_cast<CGLElement&>(area).CGLElement::Serialize(base);
    const std::size_t nBase = base.GetBuffer().size();
    std::vector<std::uint8_t> v1(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nBase));
    CArchive tail;
    // The version 1 layout is the version, eight doubles, the name and the priority.
    tail << std::int32_t{1};
    for (int i = 0; i < 8; ++i)
        tail << 1.5;
    tail << std::string("OLD") << std::int32_t{7};
    v1.insert(v1.end(), tail.GetBuffer().begin(), tail.GetBuffer().end());
    CGLAreaDevice old;
    CArchive inOld(v1);
    old.Serialize(inOld);
    EXPECT_EQ(old.GetAreaName(), "OLD");
    EXPECT_EQ(old.GetProcessPriority(), 7);
    // Version 1 stores neither angle nor admission count, so they must come out as 90 and 0.
    EXPECT_FLOAT_EQ(old.GetAngle(), 90.0f);
    EXPECT_EQ(old.GetAdmissionCount(), 0);
    EXPECT_EQ(inOld.GetBytesLeft(), 0u);
}

TEST(GLAreaDevice, ContextMenuIsTheAreaPopupOfTheDeviceMenu)
{
    CScopedMenuRecorder menus;
    CGLAreaDevice area;
    area.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 455u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 2);
    EXPECT_FALSE(menus.GetTracked()[0].m_pMenu->GetSource().m_bAdapted);
}

// The dimension offsets of the sizes and of the triangle angle, and the angle a dimension reads
// and writes as kind 10; other kinds answer as any element.
TEST(GLAreaDevice, DimensionOffsetsAndTheTriangleAngleFollowTheirTable)
{
    CGLAreaDevice area;
    CGLElement plain;
    const struct
    {
        int nKind, nWhich;
        float fOffset;
    } cases[] = {{1, 0, 0.05f},  {2, 0, 0.05f},  {3, 0, 0.05f},  {10, 0, 0.05f},
                 {1, 1, 100.0f}, {2, 1, 100.0f}, {3, 1, 100.0f}, {10, 1, 179.9f},
                 {4, 0, -2.0f},  {4, 1, -2.0f},  {0, 1, -2.0f}};
    for (const auto& c : cases)
    {
        // An offset of -2 in the table is a marker for "same as a plain element", not an expected
        // value.
        const float fExpected =
            c.fOffset == -2.0f ? plain.GetDimensionOffset(c.nKind, c.nWhich) : c.fOffset;
        EXPECT_EQ(area.GetDimensionOffset(c.nKind, c.nWhich), fExpected)
            << c.nKind << " " << c.nWhich;
    }
    // A first argument of 0 reads the angle and 1 writes it; the write answers 0.
    EXPECT_EQ(area.GetDimensionOffset2(0, 10, 0.0f), 90.0f);
    EXPECT_EQ(area.GetDimensionOffset2(1, 10, 60.0f), 0.0f);
    EXPECT_EQ(area.GetAngle(), 60.0f);
    EXPECT_EQ(area.GetDimensionOffset2(0, 10, 0.0f), 60.0f);
    area.SetAngle(45.0f);
    EXPECT_EQ(area.GetDimensionOffset2(0, 10, 0.0f), 45.0f);
    // Writing kind 3 must not reach the angle, which stays 45 rather than becoming 7.
    EXPECT_EQ(area.GetDimensionOffset2(1, 3, 7.0f), plain.GetDimensionOffset2(1, 3, 7.0f));
    EXPECT_EQ(area.GetAngle(), 45.0f);
}
