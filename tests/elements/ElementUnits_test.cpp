// Units, random draws and the numeric helpers of the element model.
#include "elements/ElementUnits.h"
#include "elements/GLElement.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "tests/support/TestElements.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(ElementUnits, LengthSpeedAndTimeConversions)
{
    struct
    {
        const char* pszName;
        double (*pfnTo)(int, double);   // to model units
        double (*pfnFrom)(int, double); // from model units
        int nUnit;
        double dValue, dModel;
    } const aCases[] = {
        {"mm", ConvertLengthToMeters, ConvertMetersToLength, 0, 1500.0, 1.5},
        {"cm", ConvertLengthToMeters, ConvertMetersToLength, 1, 150.0, 1.5},
        {"m", ConvertLengthToMeters, ConvertMetersToLength, 2, 1.5, 1.5},
        {"inch", ConvertLengthToMeters, ConvertMetersToLength, 3, 1.0, 0.0254},
        {"feet", ConvertLengthToMeters, ConvertMetersToLength, 4, 1.0, 0.305}, // 30.5 cm
        {"length 9", ConvertLengthToMeters, ConvertMetersToLength, 9, 2.0, 2.0},
        {"m/min", ConvertSpeedToMetersPerSecond, ConvertMetersPerSecondToSpeed, 0, 60.0, 1.0},
        {"cm/min", ConvertSpeedToMetersPerSecond, ConvertMetersPerSecondToSpeed, 1, 6000.0, 1.0},
        {"mm/min", ConvertSpeedToMetersPerSecond, ConvertMetersPerSecondToSpeed, 2, 600000.0, 1.0},
        {"speed 3", ConvertSpeedToMetersPerSecond, ConvertMetersPerSecondToSpeed, 3, 2.0, 2.0},
        {"s", ConvertTimeToSeconds, ConvertSecondsToTime, 0, 5.0, 5.0},
        {"min", ConvertTimeToSeconds, ConvertSecondsToTime, 1, 2.0, 120.0},
        {"h", ConvertTimeToSeconds, ConvertSecondsToTime, 2, 1.5, 5400.0},
        {"time -1", ConvertTimeToSeconds, ConvertSecondsToTime, -1, 2.0, 2.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_NEAR(c.pfnTo(c.nUnit, c.dValue), c.dModel, 1e-12 * c.dValue);
        EXPECT_NEAR(c.pfnFrom(c.nUnit, c.dModel), c.dValue, 1e-9 * c.dValue);
    }
    EXPECT_NEAR(ConvertMetersToLength(4, 0.305), 1.0, 1e-12);
    EXPECT_NEAR(ConvertMetersToLength(4, 0.3048), 0.99934426, 1e-8) << "not the international foot";
}

TEST(ElementUnits, NamesAndIndexesOfTheUnitTables)
{
    const char* const aLength[] = {"mm", "cm", "m", "inch", "feet"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(GetLengthUnitName(i), aLength[i]);
        EXPECT_EQ(GetLengthUnitIndex(aLength[i]), i);
    }
    EXPECT_EQ(GetLengthUnitName(5), "");
    EXPECT_EQ(GetLengthUnitIndex("M"), 5); // compared exactly

    // The three speed units the settings offer all go by the name of metres per minute, and
    // that name reads back as unit 0; names given to units 1 and 2 before still read as them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetSpeedUnitName(i), "m/分");
    EXPECT_EQ(GetSpeedUnitIndex("m/分"), 0);
    EXPECT_EQ(GetSpeedUnitIndex("cm/分"), 1);
    EXPECT_EQ(GetSpeedUnitIndex("0.1mm/分"), 2);
    EXPECT_EQ(GetSpeedUnitIndex("mm/分"), 2);
    EXPECT_DOUBLE_EQ(ConvertMetersPerSecondToSpeed(2, 0.001 / 60.0), 10.0);
    EXPECT_EQ(GetSpeedUnitName(3), "");
    EXPECT_EQ(GetSpeedUnitName(-1), "");
    EXPECT_EQ(GetSpeedUnitIndex(""), 3);
    EXPECT_EQ(GetSpeedUnitIndex("km/h"), 3);

    const char* const aTime[] = {"秒", "分", "时间"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(GetTimeUnitName(i), aTime[i]);
        EXPECT_EQ(GetTimeUnitIndex(aTime[i]), i);
    }
    EXPECT_EQ(GetTimeUnitName(7), " ");
    EXPECT_EQ(GetTimeUnitIndex(" "), 3);

    // A value written in a unit's name is read back in the same unit.
    EXPECT_DOUBLE_EQ(SpeedTextToMetersPerSecond(GetSpeedUnitName(2), 60.0), 1.0);
    EXPECT_DOUBLE_EQ(LengthTextToMeters("cm", 250.0), 2.5);
    EXPECT_DOUBLE_EQ(LengthTextToMeters("yard", 2.5), 2.5);
    EXPECT_DOUBLE_EQ(TimeTextToSeconds("分", 3.0), 180.0);
}

TEST(ElementRandom, DrawsStayInRangeAndRepeatForAFixedClock)
{
    CScopedTestClock clock;
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomInt(3, 7), 3);
    EXPECT_FLOAT_EQ(RandomFloat(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(RandomIndex(1, 0), 0);
    EXPECT_EQ(RandomIndex(0, 0), 0);

    for (int i = 0; i < 500; ++i)
    {
        clock.Advance(1.0);
        const int n = RandomInt(3, 1);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
        const float f = RandomFloat(2.0f, 1.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
        const float b = RandomBetween(3.0f, 1.0f);
        EXPECT_GE(b, 1.0f);
        EXPECT_LT(b, 3.0f);
        const int k = RandomIndex(7, 0);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 7);
    }

    // The same clock reading and generator state give the same draws.
    qrand::Seed(11);
    const float f1 = RandomFloat(10.0f, 0.0f);
    const int n1 = RandomInt(100, 0);
    qrand::Seed(11);
    EXPECT_FLOAT_EQ(RandomFloat(10.0f, 0.0f), f1);
    EXPECT_EQ(RandomInt(100, 0), n1);
    EXPECT_EQ(RandomIndex(1000, 42), RandomIndex(1000, 42));
    qrand::Seed(42);
    const int r = qrand::Next();
    EXPECT_EQ(RandomIndex(1000, 42), r % 1000);
}

TEST(ElementRandom, WeightedChoices)
{
    int first = 7, second = 7;
    EXPECT_FALSE(ChooseByWeight3(0, 0, 0, &first, &second));
    EXPECT_EQ(first, 7);
    EXPECT_FALSE(ChooseByWeight2(0, 0));
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_TRUE(ChooseByWeight3(0, 0, 1, &first, &second));
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        EXPECT_TRUE(ChooseByWeight3(0, 1, 0, &first, &second));
        EXPECT_EQ(first, 1);
        EXPECT_TRUE(ChooseByWeight2(0, 1));
    }
    // The share decides against the next draw, without reseeding.
    qrand::Seed(5);
    const int r = qrand::Next();
    qrand::Seed(5);
    EXPECT_EQ(ChooseByWeight2(1, 1), 16383 >= r);
}

// At a fixed clock each draw is the one its seeding gives: the time squared for a value in 100
// steps, the time times the next draw for a float, the time for a container's looks (length,
// width, then red, blue and green).
TEST(ElementRandom, DrawsFollowTheirSeedingAtAFixedClock)
{
    CScopedTestClock clock;
    const auto t = static_cast<unsigned int>(NowSeconds());

    qrand::Seed(t * t);
    const int rBetween = qrand::Next();
    EXPECT_FLOAT_EQ(RandomBetween(3.0f, 1.0f), 1.0f + static_cast<float>(rBetween % 100) * 0.02f);

    qrand::Seed(7);
    qrand::Seed(t * static_cast<unsigned int>(qrand::Next()));
    const int rFloat = qrand::Next();
    qrand::Seed(7);
    EXPECT_FLOAT_EQ(RandomFloat(10.0f, 0.0f), static_cast<float>(rFloat) * 10.0f / 32767.0f);

    qrand::Seed(t);
    float aDraws[5];
    for (float& f : aDraws)
        f = static_cast<float>(qrand::Next()) * 0.0000125f;
    CPlainElement oricon;
    RandomizeOricon(&oricon);
    EXPECT_FLOAT_EQ(oricon.GetLength(), aDraws[0] + 0.2f);
    EXPECT_FLOAT_EQ(oricon.GetWidth(), aDraws[1] + 0.1f);
    EXPECT_FLOAT_EQ(oricon.GetColor1R(), aDraws[2] + 0.2f);
    EXPECT_FLOAT_EQ(oricon.GetColor1B(), aDraws[3] + 0.2f);
    EXPECT_FLOAT_EQ(oricon.GetColor1G(), aDraws[4] + 0.2f);
}

TEST(ElementRandom, RandomizedBoxesKeepTheirRanges)
{
    CScopedTestClock clock;
    CPlainElement box;
    RandomizeBox(&box, 2.0f, 1.0f, 0.5f, 0.4f, 0.3f, 0.3f);
    EXPECT_GE(box.GetLength(), 1.0f);
    EXPECT_LE(box.GetLength(), 2.0f);
    EXPECT_GE(box.GetWidth(), 0.4f);
    EXPECT_LE(box.GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(box.GetHeight(), 0.3f); // high <= low gives high
    for (float c : {box.GetColor1R(), box.GetColor1G(), box.GetColor1B()})
    {
        EXPECT_GE(c, 0.2f);
        EXPECT_LE(c, 0.8f);
    }
    CPlainElement oricon;
    RandomizeOricon(&oricon);
    EXPECT_FLOAT_EQ(oricon.GetHeight(), 0.3f);
    EXPECT_GE(oricon.GetLength(), 0.2f);
    EXPECT_LE(oricon.GetLength(), 0.2f + 32767 * 0.0000125f + 1e-6f);
    EXPECT_GE(oricon.GetWidth(), 0.1f);
}

TEST(ElementNumbers, ClampsFlagsAndFlagTexts)
{
    EXPECT_EQ(ClampDivision(2), 3);
    EXPECT_EQ(ClampDivision(30), 24);
    EXPECT_EQ(ClampDivision(12), 12);
    EXPECT_DOUBLE_EQ(RoundFloatText(1.23456789), 1.23457);
    EXPECT_DOUBLE_EQ(RoundFloatText(1234567.0), 1.23457e6);

    unsigned int nWord = 0;
    SetFlagBits(true, nWord, 0x12);
    EXPECT_EQ(nWord, 0x12u);
    EXPECT_TRUE(TestFlagBits(nWord, 0x02));
    SetFlagBits(false, nWord, 0x02);
    EXPECT_FALSE(TestFlagBits(nWord, 0x03));
    int b[5] = {7, 7, 7, 7, 7};
    UnpackFlags5(0x35, &b[0], &b[1], &b[2], &b[3], &b[4]);
    EXPECT_EQ(std::vector<int>(b, b + 5), (std::vector<int>{1, 0, 1, 0, 1}));

    struct
    {
        const char* pszFlags;
        int nFrom, nTo;
        bool bNone;
    } const aRanges[] = {
        {"0010", 1, 2, true},  {"0010", 1, 3, false}, {"0010", 0, 2, false}, // whole text
        {"0010", 3, 9, false}, {"0010", 5, 9, true},  {"0010", 4, 2, false},
        {"", 1, 1, true},      {"1", -1, -1, false},
    };
    for (const auto& c : aRanges)
    {
        SCOPED_TRACE(std::string(c.pszFlags) + " " + std::to_string(c.nFrom) + ".." +
                     std::to_string(c.nTo));
        EXPECT_EQ(NoFlagInRange(c.pszFlags, c.nFrom, c.nTo), c.bNone);
    }
    std::string strFlags = "0110";
    EXPECT_TRUE(IsFlagSetAt(strFlags, 1));
    EXPECT_FALSE(IsFlagSetAt(strFlags, 4));
    EXPECT_FALSE(IsFlagSetAt(strFlags, -1));
    EXPECT_TRUE(ClearFlagAt(strFlags, 1));
    EXPECT_FALSE(ClearFlagAt(strFlags, 4));
    EXPECT_EQ(strFlags, "0010");
}

TEST(ElementNumbers, NowTextShowsTimeThenDate)
{
    // 2007-02-03 04:05:06
    CScopedTestClock clock(39116.0 + (4 * 3600 + 5 * 60 + 6) / 86400.0);
    EXPECT_EQ(FormatNowText(), "04:05:06 2007/02/03");
}

TEST(ElementGeometry, TrianglesCirclesAndRectangles)
{
    EXPECT_TRUE(IsPointInTriangle(0.2, 0.2, 0, 0, 1, 0, 0, 1));
    EXPECT_TRUE(IsPointInTriangle(0.5, 0.5, 0, 0, 1, 0, 0, 1)); // on the edge
    EXPECT_FALSE(IsPointInTriangle(0.6, 0.6, 0, 0, 1, 0, 0, 1));
    EXPECT_FALSE(IsPointInTriangle(0.0, 0.0, 0, 0, 1, 1, 2, 2)); // degenerate

    EXPECT_TRUE(CirclesMayOverlap(0, 0, 1, 2, 0, 1));
    EXPECT_FALSE(CirclesMayOverlap(0, 0, 1, 3, 0, 1));

    struct
    {
        const char* pszName;
        double x2, y2, a1, a2;
        bool bOverlap;
    } const aCases[] = {
        {"far apart", 10.0, 0.0, 0.0, 0.0, false},
        {"same place", 0.0, 0.0, 0.0, 45.0, true},
        {"side by side, touching", 2.0, 0.0, 0.0, 0.0, true},
        {"corner gap", 2.05, 0.3, 0.0, 0.0, false},
        {"turned into each other", 1.3, 0.0, 0.0, 45.0, true},
        {"turned, clear of the end", 1.9, 0.0, 0.0, 45.0, false},
        {"beside a long one", 0.0, 0.75, 0.0, 0.0, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // First rectangle 2 x 0.4, second 2 x 0.4 (half sizes 1 and 0.2).
        EXPECT_EQ(RectanglesOverlap(0, 0, 1, 0.2, c.a1, c.x2, c.y2, 1, 0.2, c.a2), c.bOverlap);
    }
}

// A small rectangle that lies wholly inside a long one, away from its middle (no corner of the
// long one inside the small one, no edge crossing it), overlaps it whichever is asked first.
TEST(ElementGeometry, ARectangleInsideAnotherOverlapsItWhicheverIsFirst)
{
    for (double dAngle : {0.0, 30.0})
    {
        SCOPED_TRACE(dAngle);
        const double c = std::cos(dAngle * M_PI / 180.0), s = std::sin(dAngle * M_PI / 180.0);
        // The long one 10 x 1 at the origin, the small one 0.2 x 0.2 at 3 along its length.
        const double x = 3.0 * c, y = 3.0 * s;
        EXPECT_TRUE(RectanglesOverlap(0, 0, 5, 0.5, dAngle, x, y, 0.1, 0.1, 0.0));
        EXPECT_TRUE(RectanglesOverlap(x, y, 0.1, 0.1, 0.0, 0, 0, 5, 0.5, dAngle));
        // Moved off to the side, clear of the long one, it overlaps neither way.
        EXPECT_FALSE(
            RectanglesOverlap(x - 0.8 * s, y + 0.8 * c, 0.1, 0.1, 0.0, 0, 0, 5, 0.5, dAngle));
        EXPECT_FALSE(
            RectanglesOverlap(0, 0, 5, 0.5, dAngle, x - 0.8 * s, y + 0.8 * c, 0.1, 0.1, 0.0));
    }
}

// A thin rectangle and a square of another size that lie apart are not taken for overlapping
// because the circles inside them come near: a gap of 0.3 stays a gap, in either order.
TEST(ElementGeometry, RectanglesOfDifferentSizesWithAGapDoNotOverlap)
{
    // 10 x 0.2 at the origin; a 2 x 2 square whose lower edge lies at 0.4 (gap 0.3), then at 0.05.
    EXPECT_FALSE(RectanglesOverlap(0, 0, 5, 0.1, 0.0, 0, 1.4, 1, 1, 0.0));
    EXPECT_FALSE(RectanglesOverlap(0, 1.4, 1, 1, 0.0, 0, 0, 5, 0.1, 0.0));
    EXPECT_TRUE(RectanglesOverlap(0, 0, 5, 0.1, 0.0, 0, 1.05, 1, 1, 0.0));
    EXPECT_TRUE(RectanglesOverlap(0, 1.05, 1, 1, 0.0, 0, 0, 5, 0.1, 0.0));
}

TEST(ElementGeometry, FootprintExtentsFollowTheRotation)
{
    CPlainElement e;
    e.SetSize(4.0f, 1.0f, 1.0f); // length, width, height
    e.SetRotationZ(90.0f);
    EXPECT_FLOAT_EQ(FootprintExtentX(&e), 4.0f); // a placed device keeps its own axes
    e.SetPlacedDevice(0);
    EXPECT_NEAR(FootprintExtentX(&e), 1.0f, 1e-5);
    EXPECT_NEAR(FootprintExtentY(&e), 4.0f, 1e-5);
    EXPECT_NEAR(FootprintExtentAt(&e, -90.0f), 4.0f, 1e-5);
    e.SetRotationZ(0.0f);
    EXPECT_FLOAT_EQ(FootprintExtentX(&e), 4.0f);
    EXPECT_FLOAT_EQ(FootprintExtentY(&e), 1.0f);
    // Turned into any quarter, the rectangle covers the same extent as its mirror image: 4 x 1
    // at 45 and at 135 degrees both span 5 / sqrt(2) along either axis.
    for (float fTurn : {45.0f, 135.0f, -45.0f, 225.0f})
    {
        SCOPED_TRACE(fTurn);
        e.SetRotationZ(fTurn);
        EXPECT_NEAR(FootprintExtentX(&e), 5.0 / std::sqrt(2.0), 1e-5);
        EXPECT_NEAR(FootprintExtentY(&e), 5.0 / std::sqrt(2.0), 1e-5);
        e.SetRotationZ(0.0f);
        EXPECT_NEAR(FootprintExtentAt(&e, fTurn), 5.0 / std::sqrt(2.0), 1e-5);
    }
}

TEST(ElementHelpers, CameraTransparencyAndLevels)
{
    CPlainElement host, camera;
    EXPECT_TRUE(SetCameraView(&host, &camera, 1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f, 0));
    EXPECT_EQ(host.GetSlotObject(1), &camera);
    EXPECT_FLOAT_EQ(camera.GetPositionZ(), 2.0f);
    EXPECT_FLOAT_EQ(camera.GetRotationY(), 30.0f);
    EXPECT_FALSE(SetCameraView(&host, &camera, 0, 0, 0, 0, 0, 0, 99)); // beyond the places

    SetTransparency(&host, 0.4f);
    EXPECT_TRUE(host.IsTranslucent());
    EXPECT_FLOAT_EQ(host.GetAlphaValue(), 0.4f);
    SetTransparency(&host, 1.5f);
    EXPECT_FALSE(host.IsTranslucent());
    EXPECT_FLOAT_EQ(host.GetAlphaValue(), 1.0f);

    CPlainElement crane;
    std::vector<float> levels{9.0f};
    ComputeLevelPositions(&crane, levels, 3, 0.5f, 1.0f, 0.25f);
    EXPECT_EQ(levels, (std::vector<float>{0.5f, 1.75f, 3.0f}));
    EXPECT_FLOAT_EQ(crane.GetHeight(), 3.0f);
    ComputeLevelPositions(&crane, levels, 0, 0.5f, 1.0f, 0.25f);
    EXPECT_TRUE(levels.empty());
}
