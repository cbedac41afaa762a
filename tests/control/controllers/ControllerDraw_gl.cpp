// The controllers' markers and a cage station holding a cage, drawn under Xvfb.
#include "control/CageSections.h"
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelController.h"
#include "geometry/GLSolids.h"
#include "tests/support/GlContext.h"
#include "tests/support/TestDocServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 100;

// Draws from the front (x right, height up), the view showing -w..w across and 0..2w up, and
// reads back the colour at a point of that view.
class ControllerDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize)); }
    void Render(CGLElement& element, double w)
    {
        m_dHalf = w;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-w, w, 0.0, 2.0 * w, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        element.Draw(nullptr);
        glFinish();
    }
    void ExpectColour(double x, double y, const float* rgbExpected) const
    {
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + m_dHalf) / (2.0 * m_dHalf) * kSize),
                                  static_cast<int>(y / (2.0 * m_dHalf) * kSize), rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], rgbExpected[i] * 255.0f, 3.0f) << x << "," << y << " [" << i << "]";
    }
    double m_dHalf = 0.5;
};

// A cage of its own colour.
class CRedCage : public CGLElement
{
public:
    void Draw(CQoremuView*) const override
    {
        glColor3f(1.0f, 0.0f, 0.0f);
        DrawBoxOnBase(0.4, 0.5, 0.4, 1);
    }
};

const float kYellow[3] = {0.8f, 0.8f, 0.0f};
const float kGreen[3] = {0.6f, 0.8f, 0.2f};
const float kBlack[3] = {0.0f, 0.0f, 0.0f};
} // namespace

// A box, a half box on it and a full box again; the sorting station stops after the half box.
TEST_F(ControllerDraw, MarkersAreStackedBoxes)
{
    CTobrelController c;
    Render(c, 0.5);
    ExpectColour(0.0, 0.15, kYellow); // the bottom box, 0.6 wide
    ExpectColour(0.25, 0.35, kBlack); // beside the half box
    ExpectColour(0.0, 0.35, kYellow); // the half box
    ExpectColour(0.25, 0.6, kYellow); // the top box, full width again
    ExpectColour(0.0, 0.85, kBlack);

    CGLShootShiwake s;
    Render(s, 0.5);
    ExpectColour(0.0, 0.1, kGreen);
    ExpectColour(0.0, 0.25, kGreen);
    ExpectColour(0.15, 0.25, kBlack);
    ExpectColour(0.0, 0.4, kBlack);
}

// The body, both sections at its ends in their colours and the cage standing on it.
TEST_F(ControllerDraw, CageStationShowsItsSectionsAndItsCage)
{
    CTestDocServices doc;
    CGLCageStation station;
    station.m_pDocument = &doc;
    std::vector<std::string> names;
    station.GetCreatedNames(names);
    station.m_fHeight = 0.1f;
    CRedCage cage;
    ASSERT_EQ(station.AddBox(&cage), 1);
    Render(station, 1.0);
    const float kBody[3] = {0.8f, 0.8f, 0.1f};
    const float kInput[3] = {0.8f, 0.1f, 0.8f};
    const float kOutput[3] = {0.1f, 0.8f, 0.8f};
    const float kRed[3] = {1.0f, 0.0f, 0.0f};
    ExpectColour(0.3, 0.03, kBody);
    ExpectColour(-0.5, 0.03, kInput);
    ExpectColour(0.5, 0.03, kOutput);
    ExpectColour(0.0, 0.4, kRed);
    ExpectColour(0.0, 0.8, kBlack);
    ExpectColour(-0.9, 0.03, kBlack);
    // A section made invisible is not drawn with its station (the view shows no hidden ones).
    station.GetInputSection()->SetVisible(0);
    Render(station, 1.0);
    unsigned char rgb[3];
    CTestGlContext::ReadPixel(kSize / 4, static_cast<int>(0.03 / 2.0 * kSize), rgb);
    EXPECT_FALSE(rgb[0] > 190 && rgb[1] < 60 && rgb[2] > 190) << "the input section is drawn";
    ExpectColour(0.5, 0.03, kOutput);
    station.SetHeldObject1(nullptr);
    cage.SetParentLink(nullptr);
    delete station.GetInputSection();
    delete station.GetOutputSection();
}
