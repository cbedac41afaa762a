#include "elements/CarModels.h"
#include "elements/GLElement.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Matrix = std::array<double, 16>;

class CRecordingLoad : public CGLElement
{
public:
    explicit CRecordingLoad(float fLength) { m_fLength = fLength; }
    void Draw(CQoremuView*) const override
    {
        ++m_nDraws;
        glGetDoublev(GL_MODELVIEW_MATRIX, m_atDraw.data());
    }
    mutable int m_nDraws = 0;
    mutable Matrix m_atDraw{};
};

class CarModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent());
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { glLoadIdentity(); }

    // The colour at model point (x, y) of the front view (two units across 64 pixels).
    static std::array<int, 3> Pixel(double x, double y)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 1.0) * 32.0),
                                  static_cast<int>((y + 1.0) * 32.0), ab);
        return {ab[0], ab[1], ab[2]};
    }
};
} // namespace

TEST_F(CarModels, CameraAxesShowTheLastSegmentOfTheSplitShaftInTheFirstColour)
{
    const float aFirst[3] = {1, 0, 0}, aSecond[3] = {0, 1, 0};
    const std::array<int, 3> kFirst = {255, 0, 0}, kSecond = {0, 255, 0}, kBlack = {0, 0, 0};
    struct Case
    {
        float fSplit;
        std::array<int, 3> atTail, atLastSegment, atHead, behindStart;
    };
    const Case aCases[] = {
        {1, kFirst, kFirst, kFirst, kBlack},
        {4, kSecond, kFirst, kFirst, kBlack},
        {0, kFirst, kFirst, kFirst, kBlack},
        // a split of 0.5 makes the one segment twice the shaft: it reaches 1.2 behind the start
        {0.5f, kFirst, kFirst, kFirst, kFirst}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fSplit);
        CGLElement camera;
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glTranslated(-0.9, 0.0, 0.0);
        // shaft 1.2 (head 0.4): with split 4 its last 0.3 and the head in the first colour
        DrawCameraAxes(&camera, nullptr, 1.6f, 0.05f, 1, "X", 0, "", 0, "", c.fSplit, aFirst,
                       aSecond, 1);
        EXPECT_EQ(Pixel(-0.9 + 0.4, 0.0), c.atTail);
        EXPECT_EQ(Pixel(-0.9 + 1.05, 0.0), c.atLastSegment);
        EXPECT_EQ(Pixel(-0.9 + 1.3, 0.0), c.atHead);
        EXPECT_EQ(Pixel(-0.9 - 0.05, 0.0), c.behindStart);
        EXPECT_EQ(Pixel(-0.9, 0.5), (std::array<int, 3>{0, 0, 0})) << "no height arrow";
    }
}

TEST_F(CarModels, SelectedCameraAxesShowTheStateColourBehindTheFirstSegment)
{
    // The first segment and the head keep the first colour; the rest of a split shaft and the
    // other arrows take the element's state colour (the selection's grey) over theirs.
    const float aFirst[3] = {1, 0, 0}, aSecond[3] = {0, 1, 0};
    const std::array<int, 3> kFirst = {255, 0, 0}, kGrey = {204, 204, 204};
    CGLElement camera;
    camera.m_bSelected = true;
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glTranslated(-0.9, -0.9, 0.0);
    DrawCameraAxes(&camera, nullptr, 1.6f, 0.05f, 1, "", 1, "", 0, "", 4, aFirst, aSecond, 1);
    EXPECT_EQ(Pixel(-0.9 + 0.4, -0.9), kGrey);
    EXPECT_EQ(Pixel(-0.9 + 1.05, -0.9), kFirst);
    EXPECT_EQ(Pixel(-0.9 + 1.3, -0.9), kFirst);
    EXPECT_EQ(Pixel(-0.9, -0.9 + 0.6), kGrey) << "the height arrow";
}

TEST_F(CarModels, LiftTruckLoadsSitOnTheForksAndTheHeldOneTurnedHalfATurn)
{
    for (float fLift : {0.0f, 0.7f})
    {
        SCOPED_TRACE(fLift);
        CGLElement car;
        car.m_fXScale = 2.0f;
        CRecordingLoad held(0.8f), listed(0.4f);
        held.m_bPlacedDevice = 0; // carried, not placed on its own
        car.m_pHeldObject1 = &held;
        car.GetWorkList().push_back(&listed);
        glLoadIdentity();
        DrawLiftTruckModel(&car, nullptr, 0, 1, 1, 0, fLift, 2.0f);
        ASSERT_EQ(held.m_nDraws, 1);
        ASSERT_EQ(listed.m_nDraws, 1);
        // the fork place (0.3, lift + 0.1, 0) of the car's frame, each load moved by half its
        // length; the held load turned about y with the car's x scale undone along its z
        EXPECT_NEAR(held.m_atDraw[12], 0.3 + 0.4, 1e-6);
        EXPECT_NEAR(held.m_atDraw[13], fLift + 0.1, 1e-6);
        EXPECT_NEAR(held.m_atDraw[14], 0.0, 1e-6);
        EXPECT_NEAR(held.m_atDraw[0], -1.0, 1e-6);
        EXPECT_NEAR(held.m_atDraw[10], -0.5, 1e-6);
        EXPECT_NEAR(listed.m_atDraw[12], 0.3 + 0.2, 1e-6);
        EXPECT_NEAR(listed.m_atDraw[0], 1.0, 1e-6);

        held.m_bPlacedDevice = 1; // a load placed on its own is not the truck's to draw
        DrawLiftTruckModel(&car, nullptr, 0, 1, 1, 0, fLift, 2.0f);
        EXPECT_EQ(held.m_nDraws, 1);
        EXPECT_TRUE(CGlFeedback::Capture(
                        [&] { DrawLiftTruckModel(&car, nullptr, 0, 1, 0, 0, fLift, 2.0f); })
                        .empty());
        car.m_pHeldObject1 = nullptr;
    }
}

TEST_F(CarModels, BevelledFacesAreLitAlongTheirDiagonals)
{
    // The lift truck's counterweight and the truck's nose: their slanted sides carry the normals
    // (-1, 0, -1) and (-1, 0, 1) of their bevel, the face between them (-1, 0, 0).
    CGLElement car;
    struct Case
    {
        const char* pszModel;
        std::function<void()> fnDraw;
        double dFaceX; // the x of the square face
    };
    const Case aCases[] = {
        {"lift truck", [&] { DrawLiftTruckModel(&car, nullptr, 0, 1, 0, 1, 0.0f, 2.0f); }, -1.2},
        // turned half a turn: the nose stands ahead of the cab at +x
        {"truck", [&] { DrawTruckModel(&car, nullptr, 1, 4.0, 2.0, 2.0); }, 0.6 * 4.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszModel);
        const std::vector<SFace> aFaces = GroupFaces(CGlFeedback::Capture(c.fnDraw));
        int nSlanted = 0, nSquare = 0;
        for (const SFace& face : aFaces)
        {
            bool bAtFace = !face.aCorners.empty();
            for (const auto& p : face.aCorners)
                bAtFace = bAtFace && std::abs(p[0] - c.dFaceX) < 1e-4;
            if (std::abs(face.n[1]) > 1e-3)
                continue;
            if (std::abs(std::abs(face.n[0]) - 1.0) < 1e-3 &&
                std::abs(std::abs(face.n[2]) - 1.0) < 1e-3)
                ++nSlanted;
            else if (bAtFace && std::abs(std::abs(face.n[0]) - 1.0) < 1e-3 &&
                     std::abs(face.n[2]) < 1e-3)
                ++nSquare;
        }
        EXPECT_GE(nSlanted, 2);
        EXPECT_GE(nSquare, 1);
    }
}
