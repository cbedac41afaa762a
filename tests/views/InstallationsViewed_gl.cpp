// The whole installations drawn: the distribution centre and the production line run for an
// hour with a view that draws them after every step end as their headless runs do (the same
// loads at the same places, the same saved bytes), and the view then shows the hall with its
// loads, kept as a screenshot.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/GlContext.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace installations
{
constexpr int kWidth = 320, kHeight = 240;
constexpr int kHour = 7200; // steps of 0.5 s

struct SInstallation
{
    const char* pszName;
    void (*pBuild)(CQoremuDoc&, const std::string&);
};

struct SViewedRun
{
    std::vector<std::string> trace;
    std::vector<std::uint8_t> saved;
    std::vector<std::uint8_t> before, after; // the hall drawn at the start and after the hour
};

SViewedRun RunForAnHour(const SInstallation& installation, bool bViewed)
{
    RegisterAllClasses();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (std::string("qoremu_viewed_") + installation.pszName);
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
    StartFixedStepRun(doc, 0.5, 0.1);
    for (int i = 0; i < kHour; ++i)
    {
        clock.Advance(0.5);
        qrand::Seed(static_cast<unsigned int>(i + 1));
        doc.SimulationStep();
        if (bViewed)
            view.PaintFrame();
        if (i % 120 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    run.saved = WriteModelBytes(doc);
    if (bViewed)
        run.after = Shot();
    std::filesystem::remove_all(folder);
    return run;
}
} // namespace installations
} // namespace

TEST(InstallationsViewed, AnHourDrawnEveryStepEndsAsTheHeadlessRunAndShowsTheLoadsInTheHall)
{
    using namespace installations;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kWidth, kHeight));
    const SInstallation aInstallations[] = {
        {"DistributionCentre", &BuildDistributionCentreModel},
        {"ProductionLine", &BuildProductionLineModel},
    };
    for (const SInstallation& installation : aInstallations)
    {
        SCOPED_TRACE(installation.pszName);
        const SViewedRun headless = RunForAnHour(installation, false);
        const SViewedRun viewed = RunForAnHour(installation, true);
        ASSERT_FALSE(headless.trace.empty());
        EXPECT_EQ(viewed.trace, headless.trace);
        EXPECT_EQ(viewed.saved, headless.saved);

        std::filesystem::create_directories("screenshots");
        EXPECT_TRUE(WritePngRgb(std::string("screenshots/") + installation.pszName + ".png", kWidth,
                                kHeight, viewed.after));
        // The hall fills the view in many colours, and an hour's loads changed much of it.
        ASSERT_EQ(viewed.after.size(), viewed.before.size());
        std::set<unsigned> colours;
        int nChanged = 0;
        for (std::size_t i = 0; i + 2 < viewed.after.size(); i += 3)
        {
            colours.insert(static_cast<unsigned>(viewed.after[i]) << 16 |
                           static_cast<unsigned>(viewed.after[i + 1]) << 8 | viewed.after[i + 2]);
            nChanged += viewed.after[i] != viewed.before[i] ||
                                viewed.after[i + 1] != viewed.before[i + 1] ||
                                viewed.after[i + 2] != viewed.before[i + 2]
                            ? 1
                            : 0;
        }
        EXPECT_GT(colours.size(), 20u);
        EXPECT_GT(nChanged, kWidth * kHeight / 400);
    }
}
