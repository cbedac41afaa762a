// The whole installations drawn: the distribution centre and the production line run for an
// hour with a view that draws them after every step end as their headless runs do (the same
// loads at the same places, the same saved bytes), and the view then shows the hall with its
// loads, kept as a screenshot. Each half of the hour is drawn in a test of its own, the two
// together drawing every step of it; the view of the second half first draws a running hall.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/GlContext.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace installations
{
constexpr int kWidth = 320, kHeight = 240;

struct SInstallation
{
    const char* pszName;
    void (*pBuild)(CQoremuDoc&, const std::string&);
};

// An installation's hour with the steps from nFirstDrawn up to nEndDrawn drawn.
struct SViewedHour
{
    SInstallation installation;
    const char* pszHalf;
    int nFirstDrawn, nEndDrawn;
};

struct SViewedRun
{
    std::vector<std::string> trace;
    std::vector<std::uint8_t> saved;
    std::vector<std::uint8_t> before, after; // the hall drawn at the start and after the hour
};

std::string NameOf(const SViewedHour& hour)
{
    return std::string(hour.installation.pszName) + "_" + hour.pszHalf;
}

SViewedRun RunForAnHour(const SViewedHour& hour, bool bViewed)
{
    RegisterAllClasses();
    // Of its own: the halves of one installation run side by side, and so may two checkouts.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("qoremu_viewed_" + NameOf(hour) + "_" + std::to_string(::getpid()));
    const SInstallation& installation = hour.installation;
    std::filesystem::create_directories(folder);
    CScopedTestClock clock;
    SViewedRun run;
    CQoremuDoc built;
    installation.pBuild(built, folder.string());
    CQoremuDoc doc;
    EXPECT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    doc.ResetClock();
    CQoremuView view(&doc);
    view.InitializeContext();
    // The whole hall from above its middle; the run itself is drawn small.
    view.SetTargetCopy(0.0f, 0.0f, 0.0f);
    view.SetDistance(150.0f);
    view.OnSize(64, 64);
    const auto Shot = [&]
    {
        view.OnSize(kWidth, kHeight);
        view.PaintFrame();
        glFinish();
        std::vector<std::uint8_t> rgb = ReadBackBufferRgb(kWidth, kHeight);
        view.OnSize(64, 64);
        return rgb;
    };
    if (bViewed)
        run.before = Shot();
    StartFixedStepRun(doc, kShiftStep, 0.1);
    int i = 0;
    RunShift(clock, i, kShiftHour,
             [&](int n)
             {
                 StepShift(doc, n);
                 if (bViewed && n >= hour.nFirstDrawn && n < hour.nEndDrawn)
                     view.PaintFrame();
                 TraceLoads(doc, n, run.trace);
             });
    run.saved = WriteModelBytes(doc);
    if (bViewed)
        run.after = Shot();
    std::filesystem::remove_all(folder);
    return run;
}

constexpr SInstallation kDistributionCentre{"DistributionCentre", &BuildDistributionCentreModel};
constexpr SInstallation kProductionLine{"ProductionLine", &BuildProductionLineModel};
constexpr SViewedHour kHalves[] = {
    {kDistributionCentre, "FirstHalf", 0, kShiftHour / 2},
    {kDistributionCentre, "SecondHalf", kShiftHour / 2, kShiftHour},
    {kProductionLine, "FirstHalf", 0, kShiftHour / 2},
    {kProductionLine, "SecondHalf", kShiftHour / 2, kShiftHour},
};
} // namespace installations
} // namespace

// One test per half hour of each installation: drawing every step costs most of the time (the
// software GL behind the test's context takes each call of the drawing, the sanitizers every
// allocation it makes), and the four run side by side.
class InstallationsViewed : public ::testing::TestWithParam<installations::SViewedHour>
{
};

TEST_P(InstallationsViewed, HalfAnHourDrawnEveryStepEndsAsTheHeadlessRunAndShowsTheLoadsInTheHall)
{
    using namespace installations;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kWidth, kHeight));
    const SViewedHour& hour = GetParam();
    const SViewedRun headless = RunForAnHour(hour, false);
    const SViewedRun viewed = RunForAnHour(hour, true);
    ASSERT_FALSE(headless.trace.empty());
    EXPECT_EQ(viewed.trace, headless.trace);
    EXPECT_EQ(viewed.saved, headless.saved);

    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/" + NameOf(hour) + ".png", kWidth, kHeight, viewed.after));
    // The hall fills the view in many colours, and an hour's loads changed much of it.
    ASSERT_EQ(viewed.after.size(), viewed.before.size());
    const SShotChange shot = CompareShots(viewed.before, viewed.after);
    EXPECT_GT(shot.nColours, 20u);
    EXPECT_GT(shot.nChanged, static_cast<std::size_t>(kWidth * kHeight / 400));
}

INSTANTIATE_TEST_SUITE_P(Halls, InstallationsViewed, ::testing::ValuesIn(installations::kHalves),
                         [](const ::testing::TestParamInfo<installations::SViewedHour>& info)
                         { return installations::NameOf(info.param); });
