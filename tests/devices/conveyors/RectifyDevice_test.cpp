#include "CurveTestKit.h"
#include "devices/conveyors/GLRectifyDevice.h"

#include <gtest/gtest.h>

TEST(CGLRectifyDevice, OnlyAStepAcrossTheLineBetweenItsEndsCrosses)
{
    // A 2 m line from (1, 1) along its heading of 90 degrees: towards -Y, to (1, -1).
    CGLRectifyDevice guide;
    guide.SetPosition(1.0f, 0.0f, 1.0f);
    guide.m_fRotationZ = 90.0f;
    struct Case
    {
        double x1, y1, x2, y2;
        bool bCrosses;
    };
    for (const Case& c : {Case{0.5, 0.0, 1.5, 0.0, true}, Case{0.2, 0.0, 0.8, 0.5, false},
                          Case{0.5, 1.5, 1.5, 1.5, false}, Case{0.5, -1.5, 1.5, -1.5, false}})
        EXPECT_EQ(guide.CrossesZone(c.x1, c.y1, c.x2, c.y2), c.bCrosses)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    // The line follows the element at once when it moves.
    guide.SetPosition(5.0f, 0.0f, 1.0f);
    EXPECT_FALSE(guide.CrossesZone(0.5, 0.0, 1.5, 0.0));
    EXPECT_TRUE(guide.CrossesZone(4.5, 0.0, 5.5, 0.0));
}

TEST(CGLRectifyDevice, RecordKeepsTheDirectionMode)
{
    CGLRectifyDevice guide;
    guide.SetDirectionMode(1);
    const std::vector<std::uint8_t> aBytes = StoreRecord(guide);
    CGLRectifyDevice copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetDirectionMode(), 1);
    EXPECT_EQ(StoreRecord(copy), aBytes);
}
