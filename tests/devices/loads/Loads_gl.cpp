// Boxes and pallets drawn into a real GL context (run under Xvfb).
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSourceBlender.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "devices/loads/PickingCart.h"
#include "devices/loads/SpecialPartSource.h"
#include "devices/loads/StockProductSource.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "geometry/LoadModels.h"
#include "platform/ObList.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"
#include "tests/support/RecordingViewServices.h"
#include "tests/support/TestEnvironment.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class LoadDrawing : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64)); }

    // An orthographic view from the front and a little above, looking at the origin.
    static void BeginView(int nW, int nH, double dHalf)
    {
        glViewport(0, 0, nW, nH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-dHalf * nW / nH, dHalf * nW / nH, -dHalf, dHalf, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(20, 1, 0, 0);
        glRotated(-30, 0, 1, 0);
    }

    static int CountLit(int nW, int nH)
    {
        const auto a = ReadBackBufferRgb(nW, nH);
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            if (a[i] + a[i + 1] + a[i + 2] > 30)
                ++n;
        return n;
    }

    // Pixels of a 64 x 64 view whose channel c is bright and the other two dark.
    static int CountOf(int c)
    {
        const auto a = ReadBackBufferRgb(64, 64);
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            if (a[i + c] > 120 && a[i + (c + 1) % 3] < 60 && a[i + (c + 2) % 3] < 60)
                ++n;
        return n;
    }
};
} // namespace

TEST_F(LoadDrawing, BoxDrawsItsColourWhereItStands)
{
    CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 0.6f, 0.6f, 0.6f, 1.0f, 0.0f, 0.0f, nullptr);
    BeginView(64, 64, 1.0);
    box.Draw(nullptr);
    glFinish();
    unsigned char aMid[3], aCorner[3];
    CTestGlContext::ReadPixel(32, 38, aMid);
    CTestGlContext::ReadPixel(2, 62, aCorner);
    EXPECT_GT(aMid[0], 150);
    EXPECT_LT(aMid[1], 60);
    EXPECT_EQ(aCorner[0] + aCorner[1] + aCorner[2], 0);

    // A form the box does not know draws nothing; the cylinders draw.
    for (int nForm : {1, 2, 3, 4, 17})
    {
        SCOPED_TRACE(nForm);
        box.SetForm(nForm);
        BeginView(64, 64, 1.0);
        box.Draw(nullptr);
        glFinish();
        if (nForm == 17)
        {
            EXPECT_EQ(CountLit(64, 64), 0);
        }
        else
        {
            EXPECT_GT(CountLit(64, 64), 100);
        }
    }
}

namespace
{
struct SBoxFormBounds
{
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
};

// The bounds of every polygon vertex a box draws, and how many distinct vertices of its base
// lie on the circle of radius dRadius about the vertical axis (the rim of an upright tube).
SBoxFormBounds BoxFormBounds(const CGLBox& box, double dRadius = -1.0, int* pnRim = nullptr)
{
    SBoxFormBounds b;
    std::vector<std::array<double, 3>> rim;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { box.Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            for (int i = 0; i < 3; ++i)
            {
                b.lo[i] = std::min(b.lo[i], v.p[i]);
                b.hi[i] = std::max(b.hi[i], v.p[i]);
            }
            if (std::fabs(v.p[1]) < 1e-4 &&
                std::fabs(std::hypot(v.p[0], v.p[2]) - dRadius) < 1e-4 &&
                std::none_of(rim.begin(), rim.end(),
                             [&](const auto& q)
                             { return std::hypot(q[0] - v.p[0], q[2] - v.p[2]) < 1e-4; }))
                rim.push_back(v.p);
        }
    if (pnRim != nullptr)
        *pnRim = static_cast<int>(rim.size());
    return b;
}
} // namespace

// A box 0.6 long, 0.4 high and 0.8 wide stands on its base, centred on its place, in every form:
// the upright cylinder has the length as its diameter and the height as its length; the lying
// one lies across the box, as long as the box is wide, its diameter the length; the second solid
// turned on its side keeps the box's footprint and height.
TEST_F(LoadDrawing, EachBoxFormStandsOnTheBoxsBase)
{
    CGLBox box(0, 0, 0, "BOX_00002", "b", 2, 0.6f, 0.4f, 0.8f, 1.0f, 0.0f, 0.0f, nullptr);
    const struct
    {
        int nForm;
        std::array<double, 3> lo, hi; // x, height, y
    } aCases[] = {
        {0, {-0.3, 0.0, -0.4}, {0.3, 0.4, 0.4}}, {1, {-0.3, 0.0, -0.3}, {0.3, 0.4, 0.3}},
        {2, {-0.3, 0.0, -0.4}, {0.3, 0.6, 0.4}}, {3, {-0.3, 0.0, -0.4}, {0.3, 0.4, 0.4}},
        {4, {-0.3, 0.0, -0.4}, {0.3, 0.4, 0.4}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        box.SetForm(c.nForm);
        const SBoxFormBounds b = BoxFormBounds(box);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(b.lo[i], c.lo[i], 1e-4) << i;
            EXPECT_NEAR(b.hi[i], c.hi[i], 1e-4) << i;
        }
    }

    // A cylinder has as many sides as the segment count holds; a count below 3 is drawn as it
    // stands until the settings are applied, which raise it to 3.
    box.SetForm(1);
    int nRim = 0;
    box.SetSegmentCount(7);
    BoxFormBounds(box, 0.3, &nRim);
    EXPECT_EQ(nRim, 7);
    box.SetSegmentCount(2);
    BoxFormBounds(box, 0.3, &nRim);
    EXPECT_EQ(nRim, 2);
    box.InitializeDeviceLink();
    BoxFormBounds(box, 0.3, &nRim);
    EXPECT_EQ(nRim, 3);
}

TEST_F(LoadDrawing, CartonDrawsEachFormInTheColourOfItsPackUnit)
{
    CGLBoxOfCarton carton(0, 0, 0, "BOX_OF_CARTON_00001", "b", 1, 0.6f, 0.6f, 0.6f, 1.0f, 0.0f,
                          0.0f, nullptr);
    carton.SetColor2(0.0f, 1.0f, 0.0f);
    carton.SetColor3(0.0f, 0.0f, 1.0f);
    for (int nUnit = 0; nUnit < 3; ++nUnit)
    {
        carton.SetInnerSize(0.6f, 0.6f, 0.6f);
        carton.SetOuterSize(0.6f, 0.6f, 0.6f);
        for (int nForm = 0; nForm <= 6; ++nForm)
        {
            SCOPED_TRACE(::testing::Message() << "unit " << nUnit << " form " << nForm);
            carton.SetUnitForm(nUnit, nForm, 12);
            carton.SetPackUnitKind(nUnit);
            BeginView(64, 64, 1.0);
            carton.Draw(nullptr);
            glFinish();
            if (nForm == 6)
            {
                EXPECT_EQ(CountLit(64, 64), 0); // a form the carton does not know
            }
            else
            {
                EXPECT_GT(CountOf(nForm == 1 ? 0 : nUnit), 100); // the board form is Color1
            }
        }
    }
}

// A pack unit whose entry gives no division (the product master's 0, as a carton handed out of a
// pallet of loose goods takes it) still shows the cylinder forms with the carton's own facets.
TEST_F(LoadDrawing, ACartonsCylinderShowsWhenItsPackUnitGivesNoDivision)
{
    CGLBoxOfCarton carton(0, 0, 0, "BOX_OF_CARTON_00001", "b", 1, 0.6f, 0.6f, 0.6f, 1.0f, 0.0f,
                          0.0f, nullptr);
    carton.SetInnerSize(0.6f, 0.6f, 0.6f);
    carton.SetColor2(0.0f, 1.0f, 0.0f);
    for (const int nForm : {2, 3})
    {
        SCOPED_TRACE(nForm);
        carton.SetUnitForm(1, nForm, 0);
        carton.SetPackUnit("INNER");
        BeginView(64, 64, 1.0);
        carton.Draw(nullptr);
        glFinish();
        EXPECT_GT(CountOf(1), 100);
    }
}

TEST_F(LoadDrawing, PalletFormsZeroToNineDrawAndScreenshot)
{
    const int nW = 320, nH = 128;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    std::vector<std::unique_ptr<CGLPallet>> aPallets;
    std::vector<std::unique_ptr<CGLBox>> aBoxes;
    for (int nForm = 0; nForm <= 9; ++nForm)
    {
        auto p = std::make_unique<CGLPallet>(
            0.0f, 0.0f, 0.0f, "PALLET_0000" + std::to_string(nForm), nForm + 1, nullptr, nullptr);
        p->SetForm(nForm);
        p->SetColor2(0.3f, 0.3f, 0.9f);
        for (int i = 0; i < 3; ++i)
        {
            aBoxes.push_back(std::make_unique<CGLBox>(0, 0, 0, "BOX", "b", 100 + i, 0.3f, 0.2f,
                                                      0.3f, 0.9f, 0.7f, 0.1f, nullptr));
            p->PlaceChild(aBoxes.back().get(), 1);
        }
        // Each form alone draws something.
        BeginView(64, 64, 1.2);
        p->Draw(nullptr);
        glFinish();
        EXPECT_GT(CountLit(64, 64), 50) << "form " << nForm;
        aPallets.push_back(std::move(p));
    }

    // All ten side by side, with a box, for looking at.
    glViewport(0, 0, nW, nH);
    glClearColor(0.15f, 0.15f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.8, 13.0, -1.5, 3.5, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    for (int nForm = 0; nForm <= 9; ++nForm)
    {
        glLoadIdentity();
        glTranslated(nForm * 1.2, nForm % 2 == 0 ? 0.0 : 1.6, 0);
        glRotated(20, 1, 0, 0);
        glRotated(-30, 0, 1, 0);
        aPallets[static_cast<size_t>(nForm)]->Draw(nullptr);
    }
    glLoadIdentity();
    glTranslated(12.3, 0.5, 0);
    CGLBox box(0, 0, 0, "BOX_00009", "b", 9, 0.5f, 0.5f, 0.5f, 0.9f, 0.1f, 0.1f, nullptr);
    box.Draw(nullptr);
    glFinish();
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/pallet_forms.png", nW, nH, ReadBackBufferRgb(nW, nH)));
    for (auto& p : aPallets)
        p->m_WorkList.clear(); // the boxes belong to the test
}

// A pallet-ID manager draws its box; switched invisible it draws nothing at all, also while it
// is highlighted (whose axes every other element draws).
TEST_F(LoadDrawing, AHiddenPalletIDManagerDrawsNothing)
{
    CGLPalletIDManager manager;
    manager.SetSize(1.0f, 1.0f, 1.0f);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { manager.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 1u);
    EXPECT_NEAR(aBoxes[0].hi[1] - aBoxes[0].lo[1], 1.0, 1e-4);
    manager.SetFlag20();
    EXPECT_FALSE(CGlFeedback::Capture([&] { manager.Draw(nullptr); }).empty());
    manager.SetVisible(0);
    EXPECT_TRUE(CGlFeedback::Capture([&] { manager.Draw(nullptr); }).empty());
}

// The flat pallet's deck: a top plate 2/7 of the deck height thick on two runners 5/7 high and
// 0.05 Width thick, from 10 and from 90 per cent of the width.
TEST_F(LoadDrawing, APalletDeckStandsOnTwoRunnersNearItsEdges)
{
    CGLPallet pallet(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
    pallet.SetSize(1.2f, 1.0f, 1.0f); // deck height 0.07
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { pallet.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 3u);
    const double aRunnerFrom[2] = {-0.4, 0.4}; // 0.1 and 0.9 of the width from its near edge
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[2], aRunnerFrom[i], 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2] - aBoxes[i].lo[2], 0.05, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], 0.05, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0] - aBoxes[i].lo[0], 1.2, 1e-4);
    }
    EXPECT_NEAR(aBoxes[2].lo[1], 0.05, 1e-4);
    EXPECT_NEAR(aBoxes[2].hi[1], 0.07, 1e-4);
}

// A sack trolley fills its picture by the number of sacks on it: two tiers from a threshold that
// depends on the fill style, one tier below it, none when empty or with no style of picture; a
// trolley that had two tiers and falls below the threshold shows one lower tier.
TEST_F(LoadDrawing, SackTrolleyFillsOneOrTwoTiersByItsStyleAndCount)
{
    std::vector<std::unique_ptr<CGLBox>> aSacks;
    const auto Trolley = [&](int nStyle, int nSacks)
    {
        auto p = std::make_unique<CGLPallet>(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
        p->SetForm(4);
        p->SetFillStyle(nStyle);
        for (int i = 0; i < nSacks; ++i)
        {
            aSacks.push_back(std::make_unique<CGLBox>(0, 0, 0, "BOX_" + std::to_string(i), "b",
                                                      i + 2, 0.1f, 0.1f, 0.1f, 0.9f, 0.1f, 0.1f,
                                                      nullptr));
            p->m_WorkList.push_back(aSacks.back().get());
        }
        return p;
    };
    // The fill tiers: the blocks 0.8 of the length and of the width, lowest first.
    const auto Tiers = [](CGLPallet& pallet)
    {
        std::vector<SBoxBounds> aTiers;
        for (const SBoxBounds& b :
             GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { pallet.Draw(nullptr); }))))
            if (std::fabs(b.hi[0] - b.lo[0] - 0.8) < 1e-4 &&
                std::fabs(b.hi[2] - b.lo[2] - 0.8) < 1e-4)
                aTiers.push_back(b);
        std::sort(aTiers.begin(), aTiers.end(),
                  [](const SBoxBounds& a, const SBoxBounds& b) { return a.lo[1] < b.lo[1]; });
        return aTiers;
    };
    const struct
    {
        int nStyle, nSacks;
        std::size_t nTiers;
    } aCases[] = {{1, 27, 1}, {1, 28, 2}, {2, 18, 1}, {2, 19, 2}, {3, 33, 1}, {3, 34, 2},
                  {4, 17, 1}, {4, 18, 2}, {1, 0, 0},  {4, 0, 0},  {0, 40, 0}, {5, 40, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.nStyle << ", " << c.nSacks << " sacks");
        std::unique_ptr<CGLPallet> p = Trolley(c.nStyle, c.nSacks);
        EXPECT_EQ(Tiers(*p).size(), c.nTiers);
        p->m_WorkList.clear(); // the sacks belong to the test
    }

    std::unique_ptr<CGLPallet> pFresh = Trolley(2, 10);
    const std::vector<SBoxBounds> aOne = Tiers(*pFresh);
    std::unique_ptr<CGLPallet> pEmptied = Trolley(2, 19);
    ASSERT_EQ(Tiers(*pEmptied).size(), 2u);
    pEmptied->m_WorkList.resize(10);
    const std::vector<SBoxBounds> aAfter = Tiers(*pEmptied);
    ASSERT_EQ(aOne.size(), 1u);
    ASSERT_EQ(aAfter.size(), 1u);
    EXPECT_LT(aAfter[0].hi[1], aOne[0].hi[1]); // 13 wedges high where a fresh one has 23
    pFresh->m_WorkList.clear();
    pEmptied->m_WorkList.clear();
}

// A pallet given a mesh file draws the mesh in place of its deck, and its children stand
// Height/15 up on it instead of on the deck height (0.07 Height).
TEST_F(LoadDrawing, PalletWithAMeshDrawsTheMeshAndSetsItsChildrenOnIt)
{
    CGLPallet pallet(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
    CGLBox box(0, 0, 0, "BOX_00002", "b", 2, 0.3f, 0.2f, 0.3f, 0.9f, 0.1f, 0.1f, nullptr);
    pallet.PlaceChild(&box, 1);
    const auto Boxes = [&]
    { return GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { pallet.Draw(nullptr); }))); };

    const std::vector<SBoxBounds> aPlain = Boxes();
    ASSERT_GT(aPlain.size(), 1u); // the child and the deck's parts
    EXPECT_NEAR(aPlain[0].lo[1], 0.07, 1e-4);

    ASSERT_EQ(pallet.ReadDataFile(1, {TestDataDir() + "/fuzz/3ds/cube.3ds"}), 0);
    const std::vector<SBoxBounds> aMeshed = Boxes();
    ASSERT_FALSE(aMeshed.empty());
    EXPECT_NEAR(aMeshed[0].lo[1], 1.0 / 15.0, 1e-4);
    EXPECT_NEAR(aMeshed[0].hi[1] - aMeshed[0].lo[1], 0.2, 1e-4);
    const std::size_t nWithMesh = CGlFeedback::Capture([&] { pallet.Draw(nullptr); }).size();

    pallet.SetVisible(0); // hidden: the child only, no deck and no mesh
    const std::size_t nChild = CGlFeedback::Capture([&] { pallet.Draw(nullptr); }).size();
    EXPECT_GT(nChild, 0u);
    EXPECT_EQ(nWithMesh, nChild + 12u); // the cube's twelve triangles and nothing of the deck
    pallet.m_WorkList.clear();          // the box belongs to the test
}

TEST_F(LoadDrawing, CarrierOfLooseGoodsDrawsABlockOrANumber)
{
    CGLPalletOfBara pallet(0, 0, 0, "PALLET_00001", 1, nullptr, nullptr);
    pallet.SetSize(1.2f, 1.0f, 0.8f);
    pallet.SetAutoColor(0);
    pallet.SetColor1(1.0f, 0.0f, 0.0f);
    pallet.SetColor3(0.0f, 0.0f, 1.0f);
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->SetProductCode("A");
    pCarton->SetQuantity(30);
    pCarton->SetDestination("");
    pallet.AddBox(pCarton);
    BeginView(64, 64, 1.0);
    pallet.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(0), 400); // the goods as one block in Color1
    EXPECT_EQ(CountOf(2), 0);
    pallet.SetForm(1);
    BeginView(64, 64, 1.0);
    pallet.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(2), 100); // the count figure in Color3
    EXPECT_GT(CountOf(0), 20);  // the frame in Color1
}

// A carrier of loose goods draws the loads on its deck only while it shows its contents; hidden,
// they leave its frame alone. A folding container always draws them: hidden, as a count figure
// in the contents' green (0.4, 0.8, 0.3), not in the container's Color1.
TEST_F(LoadDrawing, HiddenContentsAreCountedInTheContentsColour)
{
    const auto CountGreenAndRed = [](int& nGreen, int& nRed)
    {
        const auto a = ReadBackBufferRgb(64, 64);
        nGreen = nRed = 0;
        for (size_t i = 0; i < a.size(); i += 3)
        {
            if (a[i] > 80 && a[i] < 130 && a[i + 1] > 180 && a[i + 2] > 50 && a[i + 2] < 100)
                ++nGreen;
            if (a[i] > 200 && a[i + 1] < 40 && a[i + 2] < 40)
                ++nRed;
        }
    };
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 50; ++i)
        boxes.push_back(new CGLBox(0, 0, 0, "BOX", "b", 10 + i, 0.01f, 0.01f, 0.01f, 0.0f, 0.0f,
                                   1.0f, nullptr));
    int nGreen = 0, nRed = 0;
    {
        SCOPED_TRACE("a carrier of loose goods");
        CGLPalletOfBara pallet(0, 0, 0, "PALLET_00001", 1, nullptr, nullptr);
        pallet.SetSize(1.2f, 1.0f, 0.8f);
        pallet.SetAutoColor(0);
        pallet.SetColor1(1.0f, 0.0f, 0.0f);
        for (CGLBox* p : boxes)
            pallet.m_WorkList.push_back(p); // drawn only: the boxes belong to the test
        BeginView(64, 64, 1.0);
        pallet.Draw(nullptr);
        glFinish();
        CountGreenAndRed(nGreen, nRed);
        EXPECT_EQ(nGreen, 0); // hidden contents: no figure of them
        EXPECT_GT(nRed, 20);  // the frame in Color1
        const auto Prims = [&]
        { return CGlFeedback::Capture([&] { pallet.Draw(nullptr); }).size(); };
        const std::size_t nHidden = Prims();
        pallet.SetShowContents(1);
        EXPECT_GT(Prims(), nHidden); // shown, every box draws itself
        pallet.m_WorkList.clear();
        pallet.SetShowContents(0);
        EXPECT_EQ(Prims(), nHidden); // hidden, the boxes added nothing
    }
    {
        SCOPED_TRACE("a folding container");
        CGLOricon container(0, 0, 0, "ORICON_00001", 1, nullptr, nullptr);
        container.SetSize(1.2f, 1.0f, 0.8f);
        container.SetAutoColor(0);
        container.SetColor1(1.0f, 0.0f, 0.0f);
        container.SetColor2(1.0f, 1.0f, 1.0f);
        container.SetForm(2); // the open crate
        for (CGLBox* p : boxes)
            container.m_WorkList.push_back(p);
        BeginView(64, 64, 1.0);
        container.Draw(nullptr);
        glFinish();
        CountGreenAndRed(nGreen, nRed);
        EXPECT_GT(nGreen, 200); // two layers of 25 on its floor
        EXPECT_GT(nRed, 20);    // its slats and boards in Color1
        container.m_WorkList.clear();
    }
    for (CGLBox* p : boxes)
        delete p;
}

// The count figure of loose goods stands centred on its load in layers of 25 a tenth of the
// load's height each, above it one row of five more: the carrier's number in form 1, a folding
// container's hidden contents, and the entries of a bin pallet (form 7).
TEST_F(LoadDrawing, CountFiguresStandCentredInLayersOfATenthOfTheHeight)
{
    // The boxes of the drawing that span the whole footprint L x W.
    auto Layers = [](const std::vector<SBoxBounds>& aBoxes, double L, double W)
    {
        std::vector<SBoxBounds> out;
        for (const SBoxBounds& b : aBoxes)
            if (std::fabs(b.lo[0] + L / 2.0) < 1e-4 && std::fabs(b.hi[0] - L / 2.0) < 1e-4 &&
                std::fabs(b.lo[2] + W / 2.0) < 1e-4 && std::fabs(b.hi[2] - W / 2.0) < 1e-4 &&
                b.hi[1] - b.lo[1] > 0.06) // not the deck, 0.04 thick
                out.push_back(b);
        return out;
    };
    CGLPalletOfBara pallet(0, 0, 0, "PALLET_00001", 1, nullptr, nullptr);
    pallet.SetSize(1.2f, 1.0f, 0.8f);
    pallet.SetAutoColor(0);
    pallet.SetForm(1);
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->SetProductCode("A");
    pCarton->SetQuantity(30);
    pCarton->SetDestination("");
    ASSERT_EQ(pallet.AddBox(pCarton), 1);
    {
        SCOPED_TRACE("the carrier's number");
        const auto aLayers = Layers(
            GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { pallet.Draw(nullptr); }))), 1.2, 1.0);
        ASSERT_EQ(aLayers.size(), 1u); // 25 of the 30 pieces
        EXPECT_NEAR(aLayers[0].lo[1], 0.08 * 0.8, 1e-4);
        EXPECT_NEAR(aLayers[0].hi[1] - aLayers[0].lo[1], 0.08, 1e-4);
    }

    CGLBoxOfCarton* pStored = nullptr;
    ASSERT_EQ(
        pallet.FindWorkByBarCode(reinterpret_cast<CGLElement**>(&pStored), pCarton->GetBarCode()),
        1);
    delete pStored;
    std::vector<CGLBox*> boxes;
    CGLOricon container(0, 0, 0, "ORICON_00001", 1, nullptr, nullptr);
    container.SetSize(1.2f, 1.0f, 0.8f);
    container.SetForm(2); // the open crate
    for (int i = 0; i < 25; ++i)
    {
        boxes.push_back(new CGLBox(0, 0, 0, "BOX", "b", 10 + i, 0.01f, 0.01f, 0.01f, 0.9f, 0.1f,
                                   0.1f, nullptr));
        container.m_WorkList.push_back(boxes.back()); // counted only: the contents are hidden
    }
    {
        SCOPED_TRACE("a folding container's hidden contents");
        const auto aLayers =
            Layers(GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { container.Draw(nullptr); }))),
                   1.2, 1.0);
        ASSERT_EQ(aLayers.size(), 1u);
        EXPECT_NEAR(aLayers[0].lo[1], 0.1 * 0.8 + 0.08 * 0.8, 1e-4); // on its raised floor
        EXPECT_NEAR(aLayers[0].hi[1] - aLayers[0].lo[1], 0.08, 1e-4);
    }
    container.m_WorkList.clear();

    CGLPallet bin(0.0f, 0.0f, 0.0f, "PALLET_00002", 2, nullptr, nullptr);
    bin.SetSize(1.2f, 1.0f, 0.8f);
    bin.SetForm(7);
    for (int i = 0; i < 30; ++i)
        bin.m_WorkList2.push_back(boxes[static_cast<std::size_t>(i % 25)]);
    {
        SCOPED_TRACE("a bin pallet's entries");
        const auto aLayers = Layers(
            GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { bin.Draw(nullptr); }))), 1.2, 1.0);
        ASSERT_EQ(aLayers.size(), 1u);
        EXPECT_NEAR(aLayers[0].lo[1], 0.08 * 0.8, 1e-4);
        EXPECT_NEAR(aLayers[0].hi[1] - aLayers[0].lo[1], 0.08, 1e-4);
    }
    bin.m_WorkList2.clear();
    for (CGLBox* p : boxes)
        delete p;
}

// A carrier of loose goods with a deck style stands in the drawing library's cage of its full
// size, Length along its length: closed for style 1, open at the ends (fewer parts) for style 2.
TEST_F(LoadDrawing, CarrierOfLooseGoodsStandsInItsCage)
{
    CGLPalletOfBara pallet(0, 0, 0, "PALLET_00001", 1, nullptr, nullptr);
    pallet.SetSize(1.2f, 1.0f, 0.8f);
    std::vector<std::size_t> counts;
    for (int nStyle : {0, 1, 2})
    {
        SCOPED_TRACE(nStyle);
        pallet.SetDeckStyle(nStyle);
        const std::vector<SFeedbackPrim> aPrims =
            CGlFeedback::Capture([&] { pallet.Draw(nullptr); });
        double dTop = -1.0, dLow = 1e9, dHigh = -1e9;
        for (const SFeedbackPrim& prim : aPrims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                dTop = std::max(dTop, v.p[1]);
                dLow = std::min(dLow, v.p[0]);
                dHigh = std::max(dHigh, v.p[0]);
            }
        counts.push_back(aPrims.size());
        if (nStyle == 0)
        {
            EXPECT_NEAR(dTop, 0.07 * 0.8, 0.002); // the frame only: deck on its bars
        }
        else
        {
            EXPECT_NEAR(dTop, 0.81, 0.02);
            EXPECT_NEAR(dHigh - dLow, 1.2, 0.05); // Length along x
        }
    }
    EXPECT_GT(counts[1], counts[2]);
}

TEST_F(LoadDrawing, FoldingContainerDrawsByFormAndTintsPendingWork)
{
    CGLOricon container(0, 0, 0, "ORICON_00001", 1, nullptr, nullptr);
    container.SetSize(1.0f, 0.7f, 0.6f);
    container.SetColor1(1.0f, 0.0f, 0.0f);
    container.SetColor2(0.0f, 1.0f, 0.0f);
    struct Row
    {
        int nForm, nColour;
    };
    for (const Row& r : {Row{0, 0}, Row{2, 1}, Row{3, 0}, Row{4, 1}, Row{4, 0}, Row{7, 0}})
    {
        SCOPED_TRACE(::testing::Message() << "form " << r.nForm << " colour " << r.nColour);
        container.SetForm(r.nForm);
        BeginView(64, 64, 1.0);
        container.Draw(nullptr);
        glFinish();
        EXPECT_GT(CountOf(r.nColour), 30);
    }
    // Both tints on and both kinds of work pending: the pending state's blue wins.
    container.SetForm(0);
    container.SetColor2(1.0f, 0.0f, 1.0f);
    container.SetShowPendingItems(1);
    container.SetShowPendingState(1);
    container.SetOrderIndex(1);
    container.SetPendingItems(new std::vector<CObject*>{new CStringArray});
    BeginView(64, 64, 1.0);
    container.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(2), 200);
    EXPECT_EQ(CountOf(0), 0);
}

// The box form is tinted only while the flagged kind of work is pending: pending items in
// Color2's red alone, a pending state in Color2's blue alone. A flag without its work, or work
// without its flag, leaves the box in Color1 (green here).
TEST_F(LoadDrawing, FoldingContainerBoxIsTintedOnlyForTheFlaggedPendingWork)
{
    struct Row
    {
        const char* pszCase;
        int bShowItems, bItems, bShowState, nState;
        float afColor2[3];
        int nColour; // 0 red, 1 green, 2 blue
    } const rows[] = {
        {"items shown and pending", 1, 1, 0, 0, {1.0f, 0.0f, 0.0f}, 0},
        {"state shown and pending", 0, 1, 1, 2, {0.0f, 0.0f, 1.0f}, 2},
        {"both shown, nothing pending", 1, 0, 1, 0, {1.0f, 0.0f, 1.0f}, 1},
        {"both pending, neither shown", 0, 1, 0, 1, {1.0f, 0.0f, 1.0f}, 1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszCase);
        CGLOricon container(0, 0, 0, "ORICON_00001", 1, nullptr, nullptr);
        container.SetSize(1.0f, 0.7f, 0.6f);
        container.SetForm(0);
        container.SetColor1(0.0f, 1.0f, 0.0f);
        container.SetColor2(r.afColor2[0], r.afColor2[1], r.afColor2[2]);
        container.SetShowPendingItems(r.bShowItems);
        container.SetShowPendingState(r.bShowState);
        container.SetOrderIndex(r.nState);
        if (r.bItems)
            container.SetPendingItems(new std::vector<CObject*>{new CStringArray});
        BeginView(64, 64, 1.0);
        container.Draw(nullptr);
        glFinish();
        EXPECT_GT(CountOf(r.nColour), 200);
        for (int c = 0; c < 3; ++c)
        {
            if (c != r.nColour)
            {
                EXPECT_EQ(CountOf(c), 0) << "colour " << c;
            }
        }
    }
}

// A folding container draws its mesh in place of its form; a drawing record that holds nothing
// leaves the form drawn.
TEST_F(LoadDrawing, FoldingContainerDrawsItsMeshAndItsFormUnderAnEmptyDrawing)
{
    CGLOricon container(0, 0, 0, "ORICON_00001", 1, nullptr, nullptr);
    container.SetSize(1.0f, 0.7f, 0.6f);
    container.SetForm(7); // the solid box
    const auto Prims = [&]
    { return CGlFeedback::Capture([&] { container.Draw(nullptr); }).size(); };
    const std::size_t nForm = Prims();
    ASSERT_GT(nForm, 0u);
    container.m_pDXFData = new CDXFDataEntry; // read from nothing
    EXPECT_EQ(Prims(), nForm);
    ASSERT_EQ(container.ReadDataFile(1, {TestDataDir() + "/fuzz/3ds/cube.3ds"}), 0);
    EXPECT_EQ(Prims(), 12u); // the cube's triangles only
    container.SetVisible(0);
    EXPECT_EQ(Prims(), 0u);
}

TEST_F(LoadDrawing, PickingCartDrawsItsFrameShelvesAndLoads)
{
    CGLPickingCart cart(0, 0, 0, "PICKING_CART_00001", 1, nullptr, nullptr);
    cart.SetColor1(1.0f, 0.0f, 0.0f);
    cart.SetColor2(0.0f, 1.0f, 0.0f);
    auto* pBox =
        new CGLBox(0, 0, 0, "BOX_00001", "b", 2, 0.4f, 0.3f, 0.3f, 0.0f, 0.0f, 1.0f, nullptr);
    ASSERT_EQ(cart.AddBox(pBox), 1);
    BeginView(64, 64, 1.5);
    cart.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(1), 30); // frame
    EXPECT_GT(CountOf(0), 30); // shelves
    EXPECT_GT(CountOf(2), 10); // the box on the lower shelf
}

// A cart 1 m each way, drawn shifted 0.5 m back and raised by a tenth of its height: in Color2
// its two posts beside the handle end, its base plate 1.3 of its length, the handle block and
// the bar at the top; in Color1 the two shelf boards 0.8 of its length along; a load of each
// shelf stands on its board from the board's start.
TEST_F(LoadDrawing, PickingCartPartsStandWhereTheirSizesPutThem)
{
    CGLPickingCart cart(0, 0, 0, "PICKING_CART_00001", 1, nullptr, nullptr);
    cart.SetColor1(1.0f, 0.0f, 0.0f);
    cart.SetColor2(0.0f, 1.0f, 0.0f);
    // 0.9 long and wide: it fills the lower shelf, and the next load goes up.
    CGLBox lower(0, 0, 0, "BOX_00001", "b", 2, 0.9f, 0.3f, 0.9f, 0.0f, 0.0f, 1.0f, nullptr);
    CGLBox upper(0, 0, 0, "BOX_00002", "b", 3, 0.4f, 0.3f, 0.3f, 1.0f, 0.0f, 1.0f, nullptr);
    ASSERT_EQ(cart.AddBox(&lower), 1);
    ASSERT_EQ(cart.AddBox(&upper), 1);
    ASSERT_EQ(cart.GetWorkList2(), (CElementList{&upper}));
    using V3 = std::array<double, 3>;
    const V3 green{0, 1, 0}, red{1, 0, 0}, blue{0, 0, 1}, magenta{1, 0, 1};
    // Along the length, height, across.
    ExpectBoxCornersDrawn(CGlFeedback::Capture([&] { cart.Draw(nullptr); }, true),
                          {
                              {"post", green, {-0.3, 0.1, -0.5}, {-0.2, 1.1, -0.45}},
                              {"other post", green, {-0.3, 0.1, 0.45}, {-0.2, 1.1, 0.5}},
                              {"base plate", green, {-0.5, 0.1, -0.5}, {0.8, 0.15, 0.5}},
                              {"handle block", green, {-0.4, 0.1, -0.4}, {-0.2, 0.6, 0.4}},
                              {"bar", green, {-0.475, 1.1, -0.5}, {-0.225, 1.3, 0.5}},
                              {"lower board", red, {-0.2, 0.125, -0.5}, {0.8, 0.175, 0.5}},
                              {"upper board", red, {-0.2, 1.075, -0.5}, {0.8, 1.125, 0.5}},
                              {"lower load", blue, {-0.2, 0.175, -0.5}, {0.7, 0.475, 0.4}},
                              {"upper load", magenta, {-0.2, 1.125, -0.5}, {0.2, 1.425, -0.2}},
                          });
    // The loads are the test's own.
    cart.GetWorkList().clear();
    cart.GetWorkList2().clear();
    lower.SetParentLink(nullptr);
    upper.SetParentLink(nullptr);
}

// The loads of a picking-cart pallet (Form 9) stand on its trays at one place, whether the
// cart's own body is drawn now, held back for the translucent pass or switched invisible.
TEST_F(LoadDrawing, PickingCartPalletKeepsItsLoadsInPlaceWhenItsBodyIsNotDrawn)
{
    class CSpotBox : public CGLBox
    {
    public:
        CSpotBox() : CGLBox(0, 0, 0, "BOX_00001", "b", 2, 0.4f, 0.3f, 0.3f, 0, 0, 1, nullptr) {}
        void Draw(CQoremuView* pView) const override
        {
            glGetDoublev(GL_MODELVIEW_MATRIX, m_adAt.data());
            CGLBox::Draw(pView);
        }
        mutable std::array<double, 16> m_adAt{};
    };
    CGLPallet cart(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
    cart.SetForm(9);
    CSpotBox box;
    ASSERT_EQ(cart.PlaceChild(&box, 1), 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    cart.Draw(nullptr);
    const std::array<double, 16> shown = box.m_adAt;
    struct
    {
        const char* pszCase;
        bool bTranslucent, bVisible;
    } const aCases[] = {{"translucent", true, true}, {"invisible", false, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        cart.SetTranslucent(c.bTranslucent);
        cart.SetVisible(c.bVisible ? 1 : 0);
        box.m_adAt = {};
        glLoadIdentity();
        cart.Draw(nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(box.m_adAt[static_cast<size_t>(i)], shown[static_cast<size_t>(i)], 1e-6)
                << "element " << i;
    }
    cart.m_WorkList.clear(); // the box belongs to the test
}

// A shelf-cart pallet (Form 8) made translucent shows only its loads in the normal pass and
// its body in the translucent pass; switched invisible it shows its loads alone.
TEST_F(LoadDrawing, ShelfCartPalletHonoursItsTranslucencyAndVisibility)
{
    CGLPallet cart(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
    cart.SetForm(8);
    CGLBox box(0, 0, 0, "BOX_00001", "b", 2, 0.4f, 0.3f, 0.3f, 0, 0, 1, nullptr);
    ASSERT_EQ(cart.PlaceChild(&box, 1), 1);
    const auto count = [&]
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return GroupFaces(CGlFeedback::Capture([&] { cart.Draw(nullptr); })).size();
    };
    const std::size_t nBox = GroupFaces(CGlFeedback::Capture([&] { box.Draw(nullptr); })).size();
    const std::size_t nWhole = count();
    ASSERT_GT(nWhole, nBox);

    cart.SetTranslucent(true);
    EXPECT_EQ(count(), nBox) << "held back: the loads alone";
    CRecordingViewServices view;
    view.m_bTranslucent = true;
    SetElementViewServicesResolver(&ResolveRecordingView);
    glLoadIdentity();
    const std::size_t nBody =
        GroupFaces(CGlFeedback::Capture([&] { cart.Draw(view.AsView()); })).size();
    SetElementViewServicesResolver(nullptr);
    EXPECT_EQ(nBody, nWhole - nBox) << "the translucent pass: the body alone";
    cart.SetTranslucent(false);
    cart.SetVisible(0);
    EXPECT_EQ(count(), nBox) << "invisible: the loads alone";
    cart.SetVisible(1);
    EXPECT_EQ(count(), nWhole);
    cart.m_WorkList.clear(); // the box belongs to the test
}

// Seen from the side, the wheels of a cart 1 m each way stand 0.4 m either side of its position,
// shifted by the cart's 0.5 m towards its front, under the base plate's height.
TEST_F(LoadDrawing, PickingCartWheelsStandUnderTheCartAtTheirPlaces)
{
    CGLPickingCart cart(0, 0, 0, "PICKING_CART_00001", 1, nullptr, nullptr);
    cart.SetColor1(1.0f, 0.0f, 0.0f);
    cart.SetColor2(0.0f, 1.0f, 0.0f);
    const struct
    {
        float fAlong;
        bool bWheel;
    } cases[] = {{-0.9f, true}, {-0.1f, true}, {-0.25f, false}, {0.55f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fAlong);
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A window 0.2 m along the length from the floor to just under the base plate.
        glOrtho(c.fAlong - 0.1, c.fAlong + 0.1, -0.05, 0.095, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        cart.Draw(nullptr);
        glFinish();
        if (c.bWheel)
        {
            EXPECT_GT(CountOf(1), 400);
        }
        else
        {
            EXPECT_EQ(CountOf(1), 0);
        }
    }
}

// A box, a sink or a part source whose element drawing holds data is drawn by it, scaled to
// its size, in place of its own shape (the box's form, the sink's plate and post, the source's
// slabs); without one it shows its shape in its colour.
TEST_F(LoadDrawing, BoxSinkAndSourceDrawTheirDrawingInPlaceOfTheirShape)
{
    CGLPartSink sink; // 1 x 1; the drawing's extents are the same
    CGLPartSource source;
    source.SetSourceLength(1.0f);
    source.SetSourceWidth(1.0f);
    CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, nullptr);
    const char* const apszNames[] = {"sink", "source", "box"};
    int nCase = 0;
    for (CGLElement* pElement : std::initializer_list<CGLElement*>{&sink, &source, &box})
    {
        SCOPED_TRACE(apszNames[nCase++]);
        pElement->SetColor1(0.0f, 0.0f, 1.0f);
        pElement->SetDXFPositionX(1.0f);
        pElement->SetDXFPositionY(1.0f);
        const auto CountColours = [&]
        {
            glViewport(0, 0, 64, 64);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_LIGHTING);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-2.0, 2.0, -2.0, 2.0, -10, 10); // 16 pixels a metre
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glRotated(90, 1, 0, 0); // from above: length to the right, width up the screen
            pElement->Draw(nullptr);
            glFinish();
            return std::pair(CountOf(0), CountOf(2));
        };
        const auto [nRedBare, nBlueBare] = CountColours();
        EXPECT_EQ(nRedBare, 0);
        EXPECT_NEAR(nBlueBare, 16 * 16, 40) << "the shape of 1 m by 1 m";

        pElement->m_pDXFFile = new CDXFFileEntry;
        pElement->m_pDXFData = new CDXFDataEntry;
        bool bFlat = true;
        // a red right triangle with sides of 1000 drawing units: 1 m on a 1 m element
        ASSERT_TRUE(ReadDXFPairs("0\nSECTION\n2\nENTITIES\n"
                                 "0\nSOLID\n62\n1\n10\n0\n20\n0\n11\n1000\n21\n0\n12\n0\n22\n"
                                 "1000\n13\n0\n23\n1000\n0\nENDSEC\n0\nEOF\n",
                                 *pElement->m_pDXFFile, bFlat));
        BuildDXFDrawing(*pElement->m_pDXFData, *pElement->m_pDXFFile, bFlat);
        pElement->m_pDXFData->m_bActive = 1;
        pElement->m_fLength = 2.0f; // twice the drawing's length: twice as wide
        const auto [nRed, nBlue] = CountColours();
        EXPECT_NEAR(nRed, 16 * 16, 40) << "the triangle of 2 m by 1 m";
        EXPECT_EQ(nBlue, 0) << "nothing of the shape under the drawing";
    }
}

// The second box solid stands upright (form 3) or lies on its side (form 4) over the same
// footprint as the plain box (form 0): seen from the front all three fill the same rectangle,
// Length wide and Height high on the floor.
TEST_F(LoadDrawing, BoxFormsThreeAndFourCoverThePlainBoxsOutline)
{
    CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 1.0f, 0.5f, 0.4f, 1.0f, 0.0f, 0.0f, nullptr);
    // The lit rectangle: left, right, bottom and top pixel columns and rows.
    const auto Outline = [&](int nForm)
    {
        box.SetForm(nForm);
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -1.0, 1.0, -10, 10); // 32 pixels a metre, the origin in the middle
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        box.Draw(nullptr);
        glFinish();
        const auto a = ReadBackBufferRgb(64, 64);
        std::array<int, 4> r = {64, -1, 64, -1};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (a[static_cast<std::size_t>((y * 64 + x) * 3)] > 120)
                {
                    r[0] = std::min(r[0], x);
                    r[1] = std::max(r[1], x);
                    r[2] = std::min(r[2], y);
                    r[3] = std::max(r[3], y);
                }
        return r;
    };
    const std::array<int, 4> plain = Outline(0);
    EXPECT_NEAR(plain[0], 16, 1); // from -0.5 m
    EXPECT_NEAR(plain[1], 47, 1); // to 0.5 m
    EXPECT_NEAR(plain[2], 16, 1); // rows from the top: 0.5 m high
    EXPECT_NEAR(plain[3], 31, 1); // down to the floor
    for (int nForm : {3, 4})
    {
        SCOPED_TRACE(nForm);
        const std::array<int, 4> r = Outline(nForm);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r[i], plain[i], 2) << i;
    }
}
// The cages, crates and bins of the folding container and the pallet stand centred on the load,
// Length along x and Width across, whatever corner the drawing library draws them from.
TEST_F(LoadDrawing, CagesCratesAndBinsStandCentredOnTheirLoad)
{
    CGLOricon container(0, 0, 0, "ORICON_00001", 1, nullptr, nullptr);
    CGLPallet pallet(0, 0, 0, "PALLET_00001", 1, nullptr, nullptr);
    struct SCase
    {
        CGLElement* pLoad;
        int nForm;
    };
    for (const SCase& c : {SCase{&container, 0}, SCase{&container, 2}, SCase{&container, 4},
                           SCase{&pallet, 3}, SCase{&pallet, 7}})
    {
        SCOPED_TRACE(::testing::Message() << c.pLoad->GetName() << " form " << c.nForm);
        c.pLoad->SetSize(1.2f, 1.0f, 0.8f);
        c.pLoad->SetForm(c.nForm);
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { c.pLoad->Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], v.p[k]);
                    hi[k] = std::max(hi[k], v.p[k]);
                }
        EXPECT_NEAR(lo[0], -0.6, 0.1);
        EXPECT_NEAR(hi[0], 0.6, 0.1);
        EXPECT_NEAR(lo[2], -0.5, 0.1);
        EXPECT_NEAR(hi[2], 0.5, 0.1);
    }
}

// A pallet source and a source of pallets of loose goods stand on four pallet bases, the lowest a
// tenth of the height up and each next a third of the height higher: a deck of 0.02 of the height
// on two runners 0.05 high and a thirtieth of the width deep, at 10 and 90 per cent of the width.
TEST_F(LoadDrawing, PalletSourcesStandOnFourPalletBases)
{
    CGLPalletSource palletSource;
    palletSource.SetSourceLength(1.5f);
    palletSource.SetSourceHeight(3.0f);
    palletSource.SetSourceWidth(1.2f);
    CGLPalletOfBaraSource looseSource;
    looseSource.SetSourceLength(1.5f);
    looseSource.SetSourceHeight(3.0f);
    looseSource.SetSourceWidth(1.2f);
    const CGLElement* const apSources[] = {&palletSource, &looseSource};
    for (const CGLElement* pSource : apSources)
    {
        SCOPED_TRACE(pSource == &palletSource ? "pallets" : "pallets of loose goods");
        const std::vector<SBoxBounds> aBoxes =
            GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { pSource->Draw(nullptr); })));
        ASSERT_EQ(aBoxes.size(), 12u);
        for (int nLevel = 0; nLevel < 4; ++nLevel)
        {
            SCOPED_TRACE(nLevel);
            const double dBase = 0.3 + nLevel * 1.0;
            for (int i = 0; i < 2; ++i)
            {
                const SBoxBounds& runner = aBoxes[3 * nLevel + i];
                EXPECT_NEAR(runner.lo[1], dBase, 1e-4);
                EXPECT_NEAR(runner.hi[1], dBase + 0.15, 1e-4);
                EXPECT_NEAR(runner.lo[2], i == 0 ? 0.12 : 1.08, 1e-4);
                EXPECT_NEAR(runner.hi[2] - runner.lo[2], 0.04, 1e-4);
                EXPECT_NEAR(runner.lo[0], 0.0, 1e-4);
                EXPECT_NEAR(runner.hi[0], 1.5, 1e-4);
            }
            const SBoxBounds& deck = aBoxes[3 * nLevel + 2];
            EXPECT_NEAR(deck.lo[1], dBase + 0.15, 1e-4);
            EXPECT_NEAR(deck.hi[1], dBase + 0.21, 1e-4);
            EXPECT_NEAR(deck.lo[2], 0.0, 1e-4);
            EXPECT_NEAR(deck.hi[2], 1.2, 1e-4);
        }
    }
}

// A part source without a drawing is four slabs over its length and width, a fifth of its height
// thick, the first a tenth of its height up and each next one 0.4 of its height higher.
TEST_F(LoadDrawing, APartSourceIsFourSlabsOverItsFootprint)
{
    CGLPartSource source;
    source.SetSourceLength(1.5f);
    source.SetSourceHeight(1.0f);
    source.SetSourceWidth(1.2f);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { source.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SBoxBounds& slab = aBoxes[static_cast<std::size_t>(i)];
        EXPECT_NEAR(slab.lo[1], 0.1 + 0.4 * i, 1e-4);
        EXPECT_NEAR(slab.hi[1], 0.3 + 0.4 * i, 1e-4);
        EXPECT_NEAR(slab.lo[0], 0.0, 1e-4);
        EXPECT_NEAR(slab.hi[0], 1.5, 1e-4);
        EXPECT_NEAR(slab.lo[2], 0.0, 1e-4);
        EXPECT_NEAR(slab.hi[2], 1.2, 1e-4);
    }
}

// Box form 3 and carton form 4 draw the library's sack: its ends at +-Length/2 narrow to the
// rings from 0.2 to 0.8 of the height and +-0.4 of the width.
TEST_F(LoadDrawing, TheSackFormsDrawTheLibrarysSack)
{
    CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 0.6f, 0.6f, 0.6f, 1.0f, 0.0f, 0.0f, nullptr);
    box.SetForm(3);
    CGLBoxOfCarton carton(0, 0, 0, "BOX_OF_CARTON_00001", "b", 1, 0.6f, 0.6f, 0.6f, 1.0f, 0.0f,
                          0.0f, nullptr);
    carton.SetInnerSize(0.6f, 0.6f, 0.6f);
    carton.SetOuterSize(0.6f, 0.6f, 0.6f);
    carton.SetUnitForm(0, 4, 12);
    carton.SetPackUnitKind(0);
    for (CGLElement* pLoad : std::initializer_list<CGLElement*>{&box, &carton})
    {
        SCOPED_TRACE(pLoad->GetName());
        const auto aPrims = CGlFeedback::Capture([&] { pLoad->Draw(nullptr); });
        int nAtEnd = 0;
        for (const SFeedbackPrim& prim : aPrims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                if (std::abs(std::abs(v.p[0]) - 0.3) < 1e-4)
                {
                    ++nAtEnd;
                    EXPECT_GE(v.p[1], 0.12 - 1e-4);
                    EXPECT_LE(v.p[1], 0.48 + 1e-4);
                    EXPECT_NEAR(std::abs(v.p[2]), 0.24, 1e-4);
                }
        EXPECT_GT(nAtEnd, 0);
    }
}

// The stock product source stands as four slabs of a fifth of its height, each 0.4 of its height
// above the last, centred where it stands and drawn in the colour of its current batch.
TEST_F(LoadDrawing, StockProductSourceDrawsFourSlabsInItsBatchColour)
{
    CGLStockProductSource source; // 0.5 long, 0.5 wide, 0.7 high
    source.SetPositionX(2.0f);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { source.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[1], 0.28 * i, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], 0.28 * i + 0.14, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[0], 1.75, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0], 2.25, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2] - aBoxes[i].lo[2], 0.5, 1e-4);
    }

    // Batch 1 blue, batch 7 the seventh colour (red), "0" the element's own Color1 (green here).
    source.SetPositionX(0.0f);
    source.SetColor1(0.0f, 1.0f, 0.0f);
    const struct
    {
        const char* pszBatch;
        int nChannel;
    } aCases[] = {{"1", 2}, {"7", 0}, {"0", 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszBatch);
        source.SetBatchText(c.pszBatch);
        BeginView(64, 64, 1.0);
        source.Draw(nullptr);
        glFinish();
        EXPECT_GT(CountOf(c.nChannel), 100);
        EXPECT_EQ(CountOf((c.nChannel + 1) % 3) + CountOf((c.nChannel + 2) % 3), 0);
    }
}

// The special part source stands as four boxes of its length and width and a fifth of its
// height, the first centred on its position and each next 0.4 of its height higher, in Color1.
TEST_F(LoadDrawing, SpecialPartSourceDrawsFourBoxesCentredOnItsPosition)
{
    CGLSpecialPartSource source; // 0.5 long, 0.5 wide, 0.7 high
    source.SetPositionX(2.0f);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { source.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[1], 0.28 * i - 0.07, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], 0.28 * i + 0.07, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[0], 1.75, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0], 2.25, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[2], -0.25, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2], 0.25, 1e-4);
    }
    source.SetPositionX(0.0f);
    source.SetColor1(0.0f, 0.0f, 1.0f);
    BeginView(64, 64, 1.0);
    source.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(2), 100);
    EXPECT_EQ(CountOf(0) + CountOf(1), 0);
}

// The loading device's frame: a floor plate and a roof plate of a tenth of its height, the roof
// plate lifted by the full height, and four corner posts a twentieth of its length and width.
TEST_F(LoadDrawing, LoadingDeviceDrawsTwoPlatesOnFourCornerPosts)
{
    CGLNizumiDevice device; // 0.8 long, 1.0 wide, 0.6 high
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { device.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 6u);
    const double aPlateFloor[2] = {0.0, 0.6};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[1], aPlateFloor[i], 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], aPlateFloor[i] + 0.06, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0] - aBoxes[i].lo[0], 0.8, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2] - aBoxes[i].lo[2], 1.0, 1e-4);
    }
    for (int i = 2; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[1], 0.0, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], 0.6, 1e-4);
        EXPECT_NEAR(std::abs(aBoxes[i].lo[0] + aBoxes[i].hi[0]) / 2.0, 0.4 - 0.02, 1e-4);
        EXPECT_NEAR(std::abs(aBoxes[i].lo[2] + aBoxes[i].hi[2]) / 2.0, 0.5 - 0.025, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0] - aBoxes[i].lo[0], 0.04, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2] - aBoxes[i].lo[2], 0.05, 1e-4);
    }
}

// The part source stands as four slabs of its length and width and a fifth of its height, lifted
// by a tenth of its height, each 0.4 of its height above the last, in its Color1 and over the
// ground from its base point along its length and width.
TEST_F(LoadDrawing, PartSourceDrawsFourSlabsLiftedByATenthOfItsHeight)
{
    CGLPartSource source;
    source.SetSourceLength(1.2f);
    source.SetSourceWidth(0.8f);
    source.SetSourceHeight(1.0f);
    source.SetPositionX(2.0f);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { source.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[1], 0.1 + 0.4 * i, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], 0.3 + 0.4 * i, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[0], 2.0, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0], 3.2, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[2], 0.0, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2], 0.8, 1e-4);
    }
    // Drawn in the source's Color1 (its element colour; the boxes' colour follows it too).
    source.SetPositionX(-0.6f);
    source.SetColor1(0.0f, 0.0f, 1.0f);
    BeginView(64, 64, 1.5);
    source.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(2), 100);
    EXPECT_EQ(CountOf(0) + CountOf(1), 0);
}

// The container blender stands as four slabs twice its length and width and 0.6 of its height,
// centred on its position, the first lifted by 0.3 of its height and each next 1.2 of its height
// above the last, in its Color1.
TEST_F(LoadDrawing, ContainerBlenderDrawsFourSlabsTwiceItsFootprint)
{
    CGLOriconSourceBlender blender;
    blender.SetLength(0.4f);
    blender.SetWidth(0.25f);
    blender.SetHeight(0.5f);
    blender.SetPositionX(2.0f);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { blender.Draw(nullptr); })));
    ASSERT_EQ(aBoxes.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[i].lo[1], 0.6 * i, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[1], 0.3 + 0.6 * i, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[0], 1.6, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[0], 2.4, 1e-4);
        EXPECT_NEAR(aBoxes[i].lo[2], -0.25, 1e-4);
        EXPECT_NEAR(aBoxes[i].hi[2], 0.25, 1e-4);
    }
    blender.SetPositionX(0.0f);
    blender.SetHeight(0.2f);
    blender.SetColor1(0.0f, 1.0f, 0.0f);
    BeginView(64, 64, 1.0);
    blender.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(1), 100);
    EXPECT_EQ(CountOf(0) + CountOf(2), 0);
}

// A sink stands as a base plate of its length and width, a twentieth of its height thick, and a
// post of 0.1 by 0.1 of its full height; the loads it holds are piled on the plate, each with its
// near corner at the sink's origin. Its direction mark is a flat arrow 0.2 above the plate,
// pointing along the length from the plate's centre for mark 0 and moved to the side each
// other mark names: the near end, the near side, the far end, the far side.
TEST_F(LoadDrawing, PartSinkPilesItsLoadsOnItsPlateAndPointsItsMark)
{
    CGLPartSink sink;
    sink.SetPositionX(2.0f);
    sink.SetLength(1.2f);
    sink.SetWidth(0.8f);
    sink.SetHeight(1.6f);
    CGLBox first(0, 0, 0, "BOX_00001", "b", 1, 0.3f, 0.25f, 0.4f, 1.0f, 0.0f, 0.0f, nullptr);
    CGLBox second(0, 0, 0, "BOX_00002", "b", 2, 0.3f, 0.25f, 0.4f, 1.0f, 0.0f, 0.0f, nullptr);
    ASSERT_EQ(sink.AddBox(&first), 1);
    ASSERT_EQ(sink.AddBox(&second), 1);
    const std::vector<SBoxBounds> aBoxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&] { sink.Draw(nullptr); })));
    using Bounds = std::array<double, 6>;
    const Bounds aExpected[] = {
        {2, 0.08, 0, 2.3, 0.33, 0.4}, // the first load, on the plate
        {2, 0.33, 0, 2.3, 0.58, 0.4}, // the second on the first
        {2, 0, 0, 3.2, 0.08, 0.8},    // the plate
        {2, 0, 0, 2.1, 1.6, 0.1},     // the post
    };
    ASSERT_EQ(aBoxes.size(), std::size(aExpected));
    for (size_t i = 0; i < aBoxes.size(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(aBoxes[i].lo[k], aExpected[i][k], 1e-4) << i << " " << k;
            EXPECT_NEAR(aBoxes[i].hi[k], aExpected[i][k + 3], 1e-4) << i << " " << k;
        }

    // Each mark's arrow corners (along the length, across it), sorted.
    using Corners = std::array<std::array<double, 2>, 3>;
    const Corners aArrows[] = {
        {{{2.4846, 0.2}, {2.4846, 0.6}, {2.8308, 0.4}}},
        {{{1.8846, 0.2}, {1.8846, 0.6}, {2.2308, 0.4}}},
        {{{2.4, -0.3154}, {2.6, 0.0308}, {2.8, -0.3154}}},
        {{{2.9692, 0.4}, {3.3154, 0.2}, {3.3154, 0.6}}},
        {{{2.4, 1.1154}, {2.6, 0.7692}, {2.8, 1.1154}}},
    };
    sink.SetIOMarkVisible(1);
    for (int nMark = 0; nMark < 5; ++nMark)
    {
        SCOPED_TRACE(nMark);
        std::vector<Corners> aFound;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { sink.Draw(nullptr); }))
        {
            const auto& v = prim.m_aVertices;
            if (v.size() != 3 || std::fabs(v[0].p[1] - 0.2) > 1e-4 ||
                std::fabs(v[1].p[1] - 0.2) > 1e-4 || std::fabs(v[2].p[1] - 0.2) > 1e-4)
                continue;
            Corners c{};
            for (int k = 0; k < 3; ++k)
                c[k] = {v[k].p[0], v[k].p[2]};
            std::sort(c.begin(), c.end());
            aFound.push_back(c);
        }
        ASSERT_EQ(aFound.size(), 2u) << "one arrow, drawn with both windings";
        for (const Corners& c : aFound)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(c[k][0], aArrows[nMark][k][0], 1e-4) << k;
                EXPECT_NEAR(c[k][1], aArrows[nMark][k][1], 1e-4) << k;
            }
        sink.CycleDirectionMark();
    }
    sink.m_WorkList.clear(); // the boxes are the test's own
}

// The roll cage (form 3) is drawn in Color2, in Color2's red alone while items are pending and
// their highlight is on, in Color2's blue alone while a pending state is set and its highlight is
// on; with both, blue. A highlight without its work, or work without its highlight, leaves the
// cage in Color2 (magenta here). The deck stays in Color1 (green).
TEST_F(LoadDrawing, RollCageIsTintedOnlyForTheHighlightedPendingWork)
{
    struct Row
    {
        const char* pszCase;
        int bItems, nState, bItemsLit, bStateLit;
        bool bRed, bBlue;
    } const rows[] = {
        {"items pending and lit", 1, 0, 1, 0, true, false},
        {"state pending and lit", 0, 1, 0, 1, false, true},
        {"both pending and lit", 1, 2, 1, 1, false, true},
        {"both lit, nothing pending", 0, 0, 1, 1, false, false},
        {"both pending, neither lit", 1, 1, 0, 0, false, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszCase);
        CGLPallet pallet(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
        pallet.SetForm(3);
        pallet.SetSize(1.0f, 0.8f, 1.0f);
        pallet.SetColor1(0.0f, 1.0f, 0.0f);
        pallet.SetColor2(1.0f, 0.0f, 1.0f);
        pallet.SetPendingHighlight(r.bItemsLit);
        pallet.SetDoneHighlight(r.bStateLit);
        pallet.SetOrderIndex(r.nState);
        if (r.bItems)
            pallet.AddPendingItems(new std::vector<CObject*>{new CStringArray});
        BeginView(64, 64, 1.0);
        pallet.Draw(nullptr);
        glFinish();
        EXPECT_GT(CountOf(1), 0); // the deck
        EXPECT_EQ(CountOf(0) > 0, r.bRed);
        EXPECT_EQ(CountOf(2) > 0, r.bBlue);
    }
}

// The direction arrow lies on top of the pallet (at its Height) once its mark is shown: at the
// centre pointing along the length for mark 0; moved back by half the Length for every other
// mark, turned -90, -180 and -270 degrees for marks 2, 3 and 4 (half the Length across too).
TEST_F(LoadDrawing, PalletDirectionArrowLiesOnTopWhereItsMarkTurnsIt)
{
    CGLPallet pallet(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
    pallet.SetSize(1.2f, 0.8f, 1.0f);
    // Each mark's arrow corners (along the length, across it), sorted.
    using Corners = std::array<std::array<double, 2>, 3>;
    const Corners aArrows[] = {
        {{{-0.1154, -0.2}, {-0.1154, 0.2}, {0.2308, 0.0}}},
        {{{-0.7154, -0.2}, {-0.7154, 0.2}, {-0.3692, 0.0}}},
        {{{-0.2, -0.7154}, {0.0, -0.3692}, {0.2, -0.7154}}},
        {{{0.3692, 0.0}, {0.7154, -0.2}, {0.7154, 0.2}}},
        {{{-0.2, 0.7154}, {0.0, 0.3692}, {0.2, 0.7154}}},
    };
    const auto ArrowsOnTop = [&]
    {
        std::vector<Corners> aFound;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { pallet.Draw(nullptr); }))
        {
            const auto& v = prim.m_aVertices;
            if (v.size() != 3 || std::any_of(v.begin(), v.end(),
                                             [](const SFeedbackVertex& x)
                                             { return std::fabs(x.p[1] - 1.0) > 1e-4; }))
                continue;
            Corners c{};
            for (int k = 0; k < 3; ++k)
                c[k] = {v[k].p[0], v[k].p[2]};
            std::sort(c.begin(), c.end());
            aFound.push_back(c);
        }
        return aFound;
    };
    EXPECT_TRUE(ArrowsOnTop().empty()) << "no arrow while the mark is hidden";
    pallet.SetIOMarkVisible(1);
    for (int nMark = 0; nMark < 5; ++nMark)
    {
        SCOPED_TRACE(nMark);
        const std::vector<Corners> aFound = ArrowsOnTop();
        ASSERT_EQ(aFound.size(), 2u) << "one arrow, drawn with both windings";
        for (const Corners& c : aFound)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(c[k][0], aArrows[nMark][k][0], 1e-4) << k;
                EXPECT_NEAR(c[k][1], aArrows[nMark][k][1], 1e-4) << k;
            }
        pallet.CycleDirectionMark();
    }
}
