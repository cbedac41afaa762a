// The two-floor warehouse in a view: a run drawn after every step ends as the headless run (its
// folding containers and cartons draw themselves without writing their world points), and after
// a simulated hour the view shows the installation with its loads on both floors.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/GlContext.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

void RegisterViewTestResources();

namespace
{
constexpr int kDrawnSteps = 2400; // 20 min of steps of 0.5 s, drawn after each

struct SWarehouseRun
{
    std::vector<std::string> trace;
    std::vector<std::uint8_t> saved;
    std::vector<std::uint8_t> before, after; // the frame at the start and after the hour
};

constexpr int kShotWidth = 480, kShotHeight = 360;

// The whole installation in a frame of the shot's size; the view draws on at its small size.
std::vector<std::uint8_t> ShootWarehouse(CQoremuView& view)
{
    CTestGlContext::MakeCurrent(kShotWidth, kShotHeight);
    view.OnSize(kShotWidth, kShotHeight);
    view.FitAll();
    // The eye glides to the fitted place over some frames; the wheel steps back to the hall.
    for (int i = 0; i < 4; ++i)
        view.ZoomStep(-120, 1.0f);
    for (int i = 0; i < 60; ++i)
        view.PaintFrame();
    std::vector<std::uint8_t> rgb = ReadBackBufferRgb(kShotWidth, kShotHeight);
    CTestGlContext::MakeCurrent(64, 64);
    view.OnSize(64, 64);
    return rgb;
}

SWarehouseRun RunWarehouse(const std::vector<std::uint8_t>& bytes, bool bViewed)
{
    CScopedTestClock clock;
    SWarehouseRun run;
    CQoremuDoc doc;
    EXPECT_TRUE(ReadModelBytes(doc, bytes));
    doc.ResetClock();
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    if (bViewed)
        run.before = ShootWarehouse(view);
    StartFixedStepRun(doc, kShiftStep, 0.1);
    int i = 0;
    RunShift(clock, i, kDrawnSteps,
             [&](int n)
             {
                 StepShift(doc, n);
                 if (bViewed)
                     view.PaintFrame();
                 TraceLoads(doc, n, run.trace, 60);
             });
    run.saved = WriteModelBytes(doc);
    if (!bViewed)
        return run;
    // On to the end of the hour without drawing, then the picture.
    RunShift(clock, i, kShiftHour, [&](int n) { StepShift(doc, n); });
    run.after = ShootWarehouse(view);
    return run;
}
} // namespace

TEST(TwoFloorWarehouseView, ARunDrawnEveryStepEndsAsTheHeadlessRunAndShowsItsLoads)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    RegisterAllClasses();
    RegisterViewTestResources();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("qoremu_two_floor_warehouse_view_" + std::to_string(::getpid()));
    CQoremuDoc built;
    BuildTwoFloorWarehouseModel(built, folder.string());
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);

    const SWarehouseRun headless = RunWarehouse(bytes, false);
    const SWarehouseRun viewed = RunWarehouse(bytes, true);
    ASSERT_FALSE(headless.trace.empty());
    EXPECT_EQ(viewed.trace, headless.trace);
    EXPECT_EQ(viewed.saved, headless.saved);

    // Kept for people to look at; the hour's loads change a good part of the picture.
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(
        WritePngRgb("screenshots/two_floor_warehouse.png", kShotWidth, kShotHeight, viewed.after));
    ASSERT_EQ(viewed.after.size(), viewed.before.size());
    const SShotChange shot = CompareShots(viewed.before, viewed.after);
    EXPECT_GT(shot.nColours, 20u);
    EXPECT_GT(shot.nChanged, 100u);
    std::filesystem::remove_all(folder);
}
