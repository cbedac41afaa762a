#include "kernel/Constants.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

TEST(Constants, NormalizeAngle180KeepsTheDirection)
{
    struct
    {
        double dIn, dOut;
    } const aCases[] = {
        {190, -170}, {-190, 170}, {360, 0},     {540, 180},     {-540, -180},     {720, 0},
        {0, 0},      {180, 180},  {-180, -180}, {181, -179},    {-181, 179},      {-360, 0},
        {1e6, -80},  {-1e6, 80},  {0.5, 0.5},   {360.25, 0.25}, {-720.75, -0.75},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(NormalizeAngle180(c.dIn), c.dOut) << c.dIn;

    EXPECT_FALSE(std::signbit(NormalizeAngle180(-360.0)));
    // Angles too large to step by 360, and non-finite ones, return at once.
    const double dHuge = 1e300;
    const double d = NormalizeAngle180(dHuge);
    EXPECT_GE(d, -180.0);
    EXPECT_LE(d, 180.0);
    EXPECT_TRUE(std::isnan(NormalizeAngle180(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(NormalizeAngle180(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(NormalizeAngle180(-std::numeric_limits<double>::infinity()),
              -std::numeric_limits<double>::infinity());
}

TEST(Constants, ValuesAndTheMissingVersionQuery)
{
    EXPECT_EQ(GetPi(), 3.141592653589793);
    EXPECT_EQ(GetTwoPi(), 6.283185307179586);
    EXPECT_EQ(GetHalfPi(), 1.5707963267948966);
    EXPECT_EQ(GetFloatMax(), 3.4028234663852886e38f);
    EXPECT_EQ(GetFloatMin(), 1.1754943508222875e-38f);
    EXPECT_EQ(GetDoubleMax(), 1.7976931348623157e308);
    EXPECT_EQ(GetIntMax(), 2147483647);
    EXPECT_EQ(GetEpsilon(), 0.0001);

    DllVersionInfo info = {1, 2, 3, 4, 5};
    EXPECT_FALSE(GetDllVersion("comctl32.dll", &info));
    EXPECT_EQ(info.cbSize, 1u); // untouched
    EXPECT_EQ(info.dwMajorVersion, 2u);
}

TEST(Constants, VersionQueryLoadsTheLibraryAndAsksItsEntryPoint)
{
    // The test library lies beside the test program.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    const std::string strLibrary = (exe.parent_path() / "versioned_library.so").string();

    DllVersionInfo info = {1, 2, 3, 4, 5};
    ASSERT_TRUE(GetDllVersion(strLibrary.c_str(), &info));
    EXPECT_EQ(info.cbSize, 20u); // the library checks the size it is handed
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    EXPECT_EQ(info.dwBuildNumber, 3000u);
    EXPECT_EQ(info.dwPlatformID, 2u);
    // What the shell makes of it: major times 100 plus minor.
    EXPECT_EQ(info.dwMajorVersion * 100 + info.dwMinorVersion, 610u);

    // A library that loads but exports no version query: false, the record untouched.
    DllVersionInfo other = {1, 2, 3, 4, 5};
    EXPECT_FALSE(GetDllVersion("libc.so.6", &other));
    EXPECT_EQ(other.cbSize, 1u);
    EXPECT_EQ(other.dwMinorVersion, 3u);
    EXPECT_EQ(other.dwPlatformID, 5u);
}
