#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLMovableStock.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <functional>
#include <gtest/gtest.h>

namespace
{
constexpr int kTrayViewSize = 128;

// Pixels of the last frame that are pure red, bright or dimmed to a third or less, and the
// green ones.
struct STrayPixels
{
    int nBright = 0, nDim = 0, nGreen = 0;
};

STrayPixels CountTrayPixels()
{
    const auto aRgb = ReadBackBufferRgb(kTrayViewSize, kTrayViewSize);
    STrayPixels c;
    for (std::size_t i = 0; i + 2 < aRgb.size(); i += 3)
    {
        if (aRgb[i + 1] > 100 && aRgb[i] < 60 && aRgb[i + 2] < 60)
            ++c.nGreen;
        if (aRgb[i + 1] > 20 || aRgb[i + 2] > 20)
            continue;
        if (aRgb[i] > 150)
            ++c.nBright;
        else if (aRgb[i] > 25 && aRgb[i] < 110)
            ++c.nDim;
    }
    return c;
}
} // namespace

// A tray conveyor made translucent shows its trays through as it shows itself: dimmed over the
// black background, not as solid plates; the load riding on a tray stays in sight.
TEST(TrayConveyorViewed, ATranslucentTrayConveyorShowsItsTraysTranslucentAndItsLoadsInSight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTrayViewSize, kTrayViewSize));
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    auto* pTrays =
        dynamic_cast<CGLConveyer2*>(doc.PlaceElementOfClass("CGLConveyer2", "CONVEYER2_"));
    ASSERT_NE(pTrays, nullptr);
    ASSERT_FALSE(pTrays->GetTrays().empty());
    pTrays->SetShowMark1(0);
    pTrays->SetColor1(0.0f, 0.0f, 0.0f);
    pTrays->SetColor2(0.0f, 0.0f, 0.0f);
    for (CGLConveyerBlock* p : pTrays->GetTrays())
        p->SetColor1(1.0f, 0.0f, 0.0f);
    auto* pBox = new CGLBox(0.0f, 0.0f, 0.0f, "BOX_00001", "b", 200, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f,
                            0.0f, nullptr);
    doc.AddElement(pBox, true);
    ASSERT_EQ(pTrays->GetTrays()[5]->AddBox(pBox), 1);
    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnUpdate();
    view.OnSize(kTrayViewSize, kTrayViewSize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.OnCommand(33296); // from above
    view.SetDistance(30.0f);
    const auto Frame = [&view]
    {
        view.PaintFrame();
        view.PaintFrame();
        glFinish();
        return CountTrayPixels();
    };
    const STrayPixels opaque = Frame();
    EXPECT_GT(opaque.nBright, 50);
    EXPECT_GT(opaque.nGreen, 50);

    pTrays->SetTranslucency(1, 0.3f);
    const STrayPixels translucent = Frame();
    EXPECT_EQ(translucent.nBright, 0);
    EXPECT_GT(translucent.nDim, 50);
    EXPECT_GT(translucent.nGreen, 50);
}

namespace
{
// An element of the class placed as the user places it, its colours pure red, seen from above on
// black solid and then translucent; setUp prepares it after its colours.
struct SSeenFromAbove
{
    bool bPlaced = false;
    STrayPixels opaque, translucent;
};

SSeenFromAbove SeeFromAboveSolidThenTranslucent(const char* pszClass, const char* pszPrefix,
                                                const std::function<void(CGLElement&)>& setUp = {})
{
    SSeenFromAbove seen;
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    CGLElement* pElement = doc.PlaceElementOfClass(pszClass, pszPrefix);
    if (pElement == nullptr)
        return seen;
    seen.bPlaced = true;
    pElement->SetShowMark1(0);
    pElement->SetColor1(1.0f, 0.0f, 0.0f);
    pElement->SetColor2(1.0f, 0.0f, 0.0f);
    pElement->SetColor3(1.0f, 0.0f, 0.0f);
    if (setUp)
        setUp(*pElement);
    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnUpdate();
    view.OnSize(kTrayViewSize, kTrayViewSize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.OnCommand(33296); // from above
    view.SetDistance(8.0f);
    const auto Frame = [&view]
    {
        view.PaintFrame();
        view.PaintFrame();
        glFinish();
        return CountTrayPixels();
    };
    seen.opaque = Frame();
    pElement->SetTranslucency(1, 0.3f);
    seen.translucent = Frame();
    return seen;
}

// Dimmed over the black background, not solid: only where its parts lie over each other does the
// red build up.
void ExpectShownTranslucent(const SSeenFromAbove& seen)
{
    ASSERT_TRUE(seen.bPlaced);
    EXPECT_GT(seen.opaque.nBright, 50);
    EXPECT_LT(seen.translucent.nBright, seen.opaque.nBright / 10) << "only where parts overlap";
    EXPECT_GT(seen.translucent.nDim, seen.opaque.nBright / 2);
}
} // namespace

// A cross conveyor of either form made translucent shows its lane surfaces and frames dimmed over
// the black background, not as solid plates; only where its parts lie over each other does the
// red build up.
TEST(TranslucentCrossViewed, ATranslucentCrossConveyorShowsItsLanesAndFramesTranslucent)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTrayViewSize, kTrayViewSize));
    for (const char* pszClass : {"CGLCrossConveyer", "CGLCrossConveyer2"})
    {
        SCOPED_TRACE(pszClass);
        ExpectShownTranslucent(SeeFromAboveSolidThenTranslucent(
            pszClass, "CROSS_",
            [](CGLElement& element)
            {
                auto* pCross = dynamic_cast<CGLCrossConveyer*>(&element);
                ASSERT_NE(pCross, nullptr);
                for (float* p : {pCross->m_Color4, pCross->m_Color5})
                    p[0] = 1.0f, p[1] = 0.0f, p[2] = 0.0f;
            }));
    }
}

// A straight conveyor made translucent shows its carrying surface and frame dimmed over the black
// background, as the conveyors built on it do, not as a solid plate.
TEST(TranslucentConveyorViewed, ATranslucentStraightConveyorShowsItsSurfaceAndFrameTranslucent)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTrayViewSize, kTrayViewSize));
    ExpectShownTranslucent(SeeFromAboveSolidThenTranslucent("CGLConveyer", "CONVEYER_"));
}

namespace
{
// Pixels of the solid frame, how many of them the translucency changed and their light before
// and after.
struct SPixelsSeen
{
    int nCount = 0, nChanged = 0;
    long nSolidLight = 0, nTranslucentLight = 0;
};

// What an element of the class shows, placed as the user places it with its three colours pure
// red and seen from above on black, first solid and then translucent: over all the pixels it
// shows and over those it shows in bright red.
struct STranslucentSight
{
    bool bPlaced = false;
    SPixelsSeen shown, red;
};

// setUp prepares the element after its colours; nViewCommand turns the view (from above unless
// given).
STranslucentSight SeeSolidThenTranslucent(const char* pszClass, const char* pszPrefix,
                                          float fDistance,
                                          const std::function<void(CGLElement&)>& setUp = {},
                                          unsigned nViewCommand = 33296)
{
    STranslucentSight seen;
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    CGLElement* pElement = doc.PlaceElementOfClass(pszClass, pszPrefix);
    if (pElement == nullptr)
        return seen;
    seen.bPlaced = true;
    pElement->SetShowMark1(0);
    pElement->SetColor1(1.0f, 0.0f, 0.0f);
    pElement->SetColor2(1.0f, 0.0f, 0.0f);
    pElement->SetColor3(1.0f, 0.0f, 0.0f);
    if (setUp)
        setUp(*pElement);
    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnUpdate();
    view.OnSize(kTrayViewSize, kTrayViewSize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.OnCommand(nViewCommand);
    view.SetDistance(fDistance);
    const auto Frame = [&view]
    {
        view.PaintFrame();
        view.PaintFrame();
        glFinish();
        return ReadBackBufferRgb(kTrayViewSize, kTrayViewSize);
    };
    const auto aSolid = Frame();
    pElement->SetTranslucency(1, 0.3f);
    const auto aTranslucent = Frame();
    for (std::size_t i = 0; i + 2 < aSolid.size(); i += 3)
    {
        const auto Count = [&](SPixelsSeen& pixels)
        {
            ++pixels.nCount;
            pixels.nChanged += aSolid[i] != aTranslucent[i] ||
                                       aSolid[i + 1] != aTranslucent[i + 1] ||
                                       aSolid[i + 2] != aTranslucent[i + 2]
                                   ? 1
                                   : 0;
            pixels.nSolidLight += aSolid[i] + aSolid[i + 1] + aSolid[i + 2];
            pixels.nTranslucentLight += aTranslucent[i] + aTranslucent[i + 1] + aTranslucent[i + 2];
        };
        if (aSolid[i] != 0 || aSolid[i + 1] != 0 || aSolid[i + 2] != 0)
            Count(seen.shown);
        if (aSolid[i] > 150 && aSolid[i + 1] <= 20 && aSolid[i + 2] <= 20)
            Count(seen.red);
    }
    return seen;
}
} // namespace

// Elements that colour their own parts show all of them dimmed once made translucent, not some
// of them solid: nearly every pixel they showed in their red changes and grows darker (less so
// where parts lie over each other and the red builds up again). Elements that show mostly in
// colours of their own beyond the three (the rack of a shuttle rack, the posts of a cart rack, a
// gate's body) count every pixel they show.
TEST(TranslucentElementsViewed, EachElementMadeTranslucentShowsItsPartsDimmed)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTrayViewSize, kTrayViewSize));
    struct SCase
    {
        const char* pszClass;
        const char* pszPrefix;
        float fDistance;
        bool bShownInOtherColours;
    };
    const SCase aCases[] = {
        {"CGLMergeConveyer", "MERGE_", 8.0f, false},
        {"CGLLRMergeConveyer", "LRMERGE_", 8.0f, false},
        {"CGLLRMergeConveyer2", "LRMERGE2_", 8.0f, false},
        {"CGLDecisionPointConveyer", "DP_", 8.0f, false},
        {"CGLCrane", "CRANE_", 30.0f, false},
        {"CGLMultiCrane", "MULTI_CRANE_", 30.0f, false},
        {"CGLZephMultiCrane", "ZEPH_CRANE_", 30.0f, false},
        {"CGLStock", "STOCK_", 30.0f, false},
        {"CGLDanDumi", "DANDUMI_", 15.0f, false},
        {"CGLIntelligentCartRack", "CART_RACK_", 8.0f, true},
        {"CGLWemb", "WEMB_", 30.0f, true},
        {"CGLWembDory", "DORY_", 8.0f, false},
        {"CGLWembReserver", "RESERVER_", 8.0f, false},
        {"CGLWembReserverOutput", "CAR_", 8.0f, false},
        {"CGLRightTurnConveyer", "TURN_", 8.0f, false},
        {"CGLLeftTurnConveyer", "LEFT_TURN_", 8.0f, false},
        {"CGLTurnCurveConveyer", "CURVE_CONVEYER_", 25.0f, false},
        {"CGLAccumCurveConveyer", "ACCUM_CURVE_CONVEYER_", 25.0f, false},
        {"CGLSectionConveyer", "SECTION_CONVEYER_", 8.0f, false},
        {"CGLWembDoryOutput", "DORY_OUTPUT_", 8.0f, false},
        {"CGLWembReserverInput", "RESERVER_INPUT_", 8.0f, false},
        {"CGLShootConveyer", "SHOOT_", 8.0f, false},
        {"CGLDimlo", "DIMLO_", 8.0f, true},
        {"CGLReserver", "RESERVER_", 15.0f, false},
        {"CGLSpecialPartSource", "SPECIAL_SOURCE_", 8.0f, false},
        {"CGLStockProductSource", "PRODUCT_SOURCE_", 8.0f, false},
        {"CGLFromFilePartSource", "FILE_SOURCE_", 8.0f, false},
        {"CGLNykaTrack", "TRUCK_", 20.0f, false},
        {"CGLNizumiDevice", "LOADING_", 8.0f, false},
        {"CGLCageStation2", "CAGE_STATION2_", 8.0f, false},
        {"CGLInsertSectionForConveyer", "INSERT_", 8.0f, false},
        {"CGLCageStation", "CAGE_STATION_", 8.0f, false},
        {"CGLCageInput", "CAGE_INPUT_", 8.0f, false},
        {"CGLCageOutput", "CAGE_OUTPUT_", 8.0f, false},
        {"CTobrelDummy", "BARRIER_", 8.0f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        const STranslucentSight seen =
            SeeSolidThenTranslucent(c.pszClass, c.pszPrefix, c.fDistance);
        ASSERT_TRUE(seen.bPlaced);
        const SPixelsSeen& pixels = c.bShownInOtherColours ? seen.shown : seen.red;
        EXPECT_GT(pixels.nCount, 50);
        EXPECT_GT(pixels.nChanged, pixels.nCount * 9 / 10);
        EXPECT_LT(pixels.nTranslucentLight, pixels.nSolidLight * 3 / 4);
    }
}

// A movable stock's walls are its own parts: made translucent, the stock shows them dimmed, seen
// from the front, as it shows its racks.
TEST(TranslucentElementsViewed, AMovableStockMadeTranslucentShowsItsWallsDimmed)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTrayViewSize, kTrayViewSize));
    const auto Walls = [](CGLElement& element)
    {
        auto* pStock = dynamic_cast<CGLMovableStock*>(&element);
        ASSERT_NE(pStock, nullptr);
        pStock->SetFrontWall(1);
        pStock->SetBackWall(1);
    };
    const STranslucentSight seen =
        SeeSolidThenTranslucent("CGLMovableStock", "MOVABLE_STOCK_", 20.0f, Walls, 33294);
    ASSERT_TRUE(seen.bPlaced);
    EXPECT_GT(seen.red.nCount, 50);
    EXPECT_GT(seen.red.nChanged, seen.red.nCount * 9 / 10);
    EXPECT_LT(seen.red.nTranslucentLight, seen.red.nSolidLight * 3 / 4);
}
