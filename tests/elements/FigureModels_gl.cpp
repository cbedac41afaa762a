#include "elements/CarModels.h"
#include "elements/GLElement.h"
#include "elements/HandTruckModels.h"
#include "elements/ModelParts.h"
#include "elements/RackModels.h"
#include "elements/TexturedVehicleModels.h"
#include "elements/TruckModels.h"
#include "elements/WorkerFigure.h"
#include "geometry/Dib.h"
#include "geometry/FigureGeometry.h"
#include "geometry/GLSolids.h"
#include "geometry/ProgressIndicators.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
using Matrix = std::array<double, 16>;
using Prims = std::vector<SFeedbackPrim>;

// A load: records where it was drawn and draws a small cube there.
class CTestLoad : public CGLElement
{
public:
    explicit CTestLoad(float fLength = 0.0f) { m_fLength = fLength; }
    void Draw(CQoremuView*) const override
    {
        ++m_nDraws;
        m_atDraw = CurrentModelView();
        DrawBox(0.1, 0.1, 0.1, 1);
    }
    mutable int m_nDraws = 0;
    mutable Matrix m_atDraw{};
};

// The element a model takes its colours from.
class CModelElement : public CGLElement
{
public:
    CModelElement()
    {
        m_fColor1R = 0.0f, m_fColor1G = 0.0f, m_fColor1B = 1.0f;
        m_fColor2R = 1.0f, m_fColor2G = 0.0f, m_fColor2B = 0.0f;
        m_fColor3R = 0.0f, m_fColor3G = 1.0f, m_fColor3B = 0.0f;
    }
};

struct SFigureExtent
{
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    void Add(const SFeedbackPrim& prim)
    {
        for (const auto& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], v.p[k]), hi[k] = std::max(hi[k], v.p[k]);
    }
};

bool SameShifted(const SFeedbackPrim& a, const SFeedbackPrim& b, const std::array<double, 3>& d)
{
    if (a.m_aVertices.size() != b.m_aVertices.size())
        return false;
    for (size_t i = 0; i < a.m_aVertices.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(a.m_aVertices[i].p[k] + d[k] - b.m_aVertices[i].p[k]) > 1e-5)
                return false;
    return true;
}

// Two drawings of a model, primitive by primitive: each either stays, moves as a whole by d,
// or (counted as changed) does neither.
struct SComparison
{
    size_t nSame = 0, nMoved = 0, nChanged = 0;
    SFigureExtent moved, changed; // in the second drawing
};

SComparison Compare(const Prims& a, const Prims& b, const std::array<double, 3>& d)
{
    SComparison c;
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (SameShifted(a[i], b[i], {0, 0, 0}))
            ++c.nSame;
        else if (SameShifted(a[i], b[i], d))
            ++c.nMoved, c.moved.Add(b[i]);
        else
            ++c.nChanged, c.changed.Add(b[i]);
    }
    return c;
}

class FigureModels : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent()); }
    void TearDown() override
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    CModelElement m_element;
};

// A lift-truck model as the tests call it: loads and model flags, then R, L, H, T, S, F.
using TruckDraw =
    std::function<void(CGLElement*, int, int, float, float, float, float, float, unsigned char)>;
struct STruck
{
    const char* pName;
    TruckDraw draw;
};

const STruck kTrucks[] = {
    {"Form 1", [](CGLElement* p, int bL, int bM, float R, float L, float H, float, float,
                  unsigned char) { DrawForm1Truck(p, nullptr, 0, 1, bL, bM, R, L, H, 0, 1); }},
    {"Form 2", [](CGLElement* p, int bL, int bM, float R, float L, float H, float, float,
                  unsigned char) { DrawForm2Truck(p, nullptr, 0, 1, bL, bM, R, L, H); }},
    {"Form 3", [](CGLElement* p, int bL, int bM, float R, float L, float H, float T, float S,
                  unsigned char F) { DrawForm3Truck(p, nullptr, 0, 1, bL, bM, R, L, H, T, S, F); }},
    {"Form 4", [](CGLElement* p, int bL, int bM, float R, float L, float H, float, float,
                  unsigned char) { DrawForm4Truck(p, nullptr, 0, 1, bL, bM, R, L, H, 0); }},
    {"Form 7", [](CGLElement* p, int bL, int bM, float R, float L, float H, float T, float S,
                  unsigned char F) { DrawForm7Truck(p, nullptr, 0, 1, bL, bM, R, L, H, T, S, F); }},
    {"Form 8", [](CGLElement* p, int bL, int bM, float R, float L, float H, float, float,
                  unsigned char) { DrawForm8Truck(p, nullptr, 0, 1, bL, bM, R, L, H, 0); }},
};
} // namespace

TEST_F(FigureModels, PoseBitsPutOneArmIntoTheCarryingPoseAndTheDeviceFollowsTheMinusXArm)
{
    auto figure = [&](float A, float B, unsigned char bPose, const CGLElement* pDevice)
    {
        return CGlFeedback::Capture(
            [&] { DrawWorkerFigure(&m_element, nullptr, 0, 1, A, B, pDevice, bPose); });
    };
    const Prims aUp = figure(0, 0, 0, nullptr);
    const Prims aCarrying = figure(130, -50, 0, nullptr);
    struct
    {
        unsigned char bPose;
        double dMinusX, dPlusX; // sign of x of what changes against both arms up / both carrying
    } const aCases[] = {{0x20, -1, 1}, {0x10, 1, -1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(static_cast<int>(c.bPose));
        const Prims aPosed = figure(0, 0, c.bPose, nullptr);
        const SComparison up = Compare(aUp, aPosed, {0, 0, 0});
        const SComparison carrying = Compare(aCarrying, aPosed, {0, 0, 0});
        ASSERT_GT(up.nChanged, 0u);
        ASSERT_EQ(up.nChanged, carrying.nChanged) << "one arm each";
        // only the posed arm differs from the figure with both arms up, only the other one from
        // the figure with both arms carrying
        EXPECT_GT(up.changed.lo[0] * c.dMinusX, 0.2);
        EXPECT_GT(up.changed.hi[0] * c.dMinusX, 0.2);
        EXPECT_GT(carrying.changed.lo[0] * c.dPlusX, 0.2);
        EXPECT_GT(carrying.changed.hi[0] * c.dPlusX, 0.2);
    }

    // The device stands against the -x hand, its base 0.1 below the thumb's base (the hand
    // point less 0.06 forward), whatever arm the pose bits bend.
    const CTestLoad device;
    struct
    {
        float A, B;
        unsigned char bPose;
        float fArmA, fArmB; // the -x arm's angles
    } const aDevice[] = {{0, 0, 0x20, 130, -50}, {0, 0, 0x10, 0, 0}, {130, -50, 0, 130, -50}};
    for (const auto& c : aDevice)
    {
        SCOPED_TRACE(static_cast<int>(c.bPose));
        const Prims aWith = figure(c.A, c.B, c.bPose, &device);
        const Prims aWithout = figure(c.A, c.B, c.bPose, nullptr);
        ASSERT_GT(aWith.size(), aWithout.size());
        const size_t nExtra = aWith.size() - aWithout.size();
        ASSERT_EQ(nExtra % 2, 0u) << "two boxes";
        SFigureExtent box;
        for (size_t i = aWithout.size(); i < aWithout.size() + nExtra / 2; ++i)
            box.Add(aWith[i]);
        double x = 0, y = 0, z = 0;
        GetWorkerHandPosition(&x, &y, &z, c.fArmA, c.fArmB);
        EXPECT_NEAR(box.lo[0], -0.27, 1e-4);
        EXPECT_NEAR(box.hi[0], -0.17, 1e-4);
        EXPECT_NEAR(box.lo[1], y - 0.1, 1e-4);
        EXPECT_NEAR(box.hi[1] - box.lo[1], 0.4, 1e-4) << "upright";
        EXPECT_NEAR((box.lo[2] + box.hi[2]) / 2.0, z - 0.06, 1e-4);
    }
    EXPECT_EQ(CurrentModelView(), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

// The whole figure stands on its soles and faces +z: the cap's crown tops it at 1.821 + 0.06,
// the arms reach 0.28 + 0.05 to either side, the back of the head lies 0.15 behind. Straight
// up, the hands reach 1.5 + 0.28 + 0.27 + 0.18 and the visor is foremost; carrying, the hands
// lie ahead at 0.28 sin 130 + 0.27 sin 80 + 0.18 sin 80 + 0.045 cos 80.
TEST_F(FigureModels, TheFigureStandsOnItsSolesFacingPlusZWithinItsStatedReach)
{
    struct
    {
        float A, B;
        std::array<double, 3> lo, hi;
    } const aCases[] = {
        {0, 0, {-0.33, 0.0, -0.15}, {0.33, 2.23, 0.205}},
        {130, -50, {-0.33, 0.0, -0.15}, {0.33, 1.881, 0.66547}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.A);
        SFigureExtent extent;
        for (const auto& prim : CGlFeedback::Capture(
                 [&] { DrawWorkerFigure(&m_element, nullptr, 0, 1, c.A, c.B, nullptr, 0); }))
            extent.Add(prim);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(extent.lo[k], c.lo[k], 1e-4) << k;
            EXPECT_NEAR(extent.hi[k], c.hi[k], 1e-4) << k;
        }
    }
}

TEST_F(FigureModels, WithoutTheSolidFlagTheFigureIsOutlinesAndTheHeadAWireSphereOf20By8)
{
    // Primitives on the head's sphere (radius 0.15 about (0, 1.73, 0)).
    auto onHead = [](const Prims& aPrims, SFeedbackPrim::Kind kind)
    {
        size_t n = 0;
        for (const auto& prim : aPrims)
        {
            bool bOn = prim.m_kind == kind;
            for (const auto& v : prim.m_aVertices)
                bOn = bOn && std::fabs(std::hypot(v.p[0], v.p[1] - 1.73, v.p[2]) - 0.15) < 1e-4;
            n += bOn;
        }
        return n;
    };
    for (unsigned char bPose : {0, 0x30})
    {
        const Prims aOutline = CGlFeedback::Capture(
            [&] { DrawWorkerFigure(&m_element, nullptr, 0, 0, 40, 20, &m_element, bPose); });
        for (const auto& prim : aOutline)
            ASSERT_EQ(prim.m_kind, SFeedbackPrim::line);
        // 20 slices about the axis and 8 stacks: 7 rings of 20 pieces and 20 meridians of 8
        EXPECT_EQ(onHead(aOutline, SFeedbackPrim::line), 7u * 20 + 20u * 8);
        const Prims aSolid = CGlFeedback::Capture(
            [&] { DrawWorkerFigure(&m_element, nullptr, 0, 1, 40, 20, &m_element, bPose); });
        // filled: a fan of 20 triangles at each pole, 6 bands of 20 quadrilaterals between
        EXPECT_EQ(onHead(aSolid, SFeedbackPrim::polygon), 2u * 20 + 6u * 20 * 2);
    }
}

// The corners the drawing has at a few heights (x, z, each pair once): the legs' top rings lean
// inwards to 0.02 off the middle under the hips, the torso widens from the hips to the shoulders
// with the neck standing on it (the arms, held straight up, have no corner at these heights).
TEST_F(FigureModels, TheLegsLeanInwardsAndTheTorsoWidensToItsShoulders)
{
    const Prims aFigure = CGlFeedback::Capture(
        [&] { DrawWorkerFigure(&m_element, nullptr, 0, 1, 0, 0, nullptr, 0); });
    using Corners = std::set<std::pair<long, long>>; // in tenths of a millimetre
    const auto cornersAt = [&](double y)
    {
        Corners corners;
        for (const auto& prim : aFigure)
            for (const auto& v : prim.m_aVertices)
                if (std::fabs(v.p[1] - y) < 1e-4)
                    corners.insert({std::lround(v.p[0] * 1e4), std::lround(v.p[2] * 1e4)});
        return corners;
    };
    // the four corners (±x, ±z) of a ring centred on the figure's axis
    const auto ring = [](Corners& corners, double x0, double x1, double z)
    {
        for (double x : {x0, x1})
            for (double s : {-1.0, 1.0})
                corners.insert({std::lround(x * 1e4), std::lround(s * z * 1e4)});
    };
    struct
    {
        const char* pWhat;
        double y;
        std::vector<std::array<double, 3>> aRings; // x from, x to, half depth; mirrored in x
    } const aCases[] = {
        {"legs' tops", 0.79, {{-0.21, -0.02, 0.12}}},
        {"hips' top, torso's foot", 0.95, {{-0.21, 0.21, 0.12}, {-0.2, 0.2, 0.11}}},
        {"torso's top, neck's foot", 1.55, {{-0.25, 0.25, 0.13}, {-0.06, 0.06, 0.06}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        Corners expected;
        for (const auto& r : c.aRings)
        {
            ring(expected, r[0], r[1], r[2]);
            ring(expected, -r[0], -r[1], r[2]);
        }
        EXPECT_EQ(cornersAt(c.y), expected);
    }
}

TEST_F(FigureModels, FigurePartsShowTheElementColoursAndDrawingLeavesThemAlone)
{
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, 0, 2, -10, 10); // seen from the front, 32 pixels to the metre
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CModelElement element;
    element.m_bLighten = false;
    DrawWorkerFigure(&element, nullptr, 0, 1, 0, 0, nullptr, 0);
    glDisable(GL_DEPTH_TEST);
    auto pixel = [](double x, double y)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 1.0) * 32.0), static_cast<int>(y * 32.0),
                                  ab);
        return std::array<int, 3>{ab[0], ab[1], ab[2]};
    };
    EXPECT_EQ(pixel(0.0, 1.25), (std::array<int, 3>{0, 0, 255}));     // shirt: Color1
    EXPECT_EQ(pixel(-0.15, 0.4), (std::array<int, 3>{0, 255, 0}));    // trousers: Color3
    EXPECT_EQ(pixel(-0.15, 0.03), (std::array<int, 3>{204, 153, 0})); // shoes, blue clamped
    EXPECT_EQ(pixel(0.0, 1.7), (std::array<int, 3>{255, 158, 158}));  // face
    EXPECT_EQ(element.m_fColor1B, 1.0f);
    EXPECT_EQ(element.m_fColor3G, 1.0f);
}

TEST_F(FigureModels, CarriedLoadsUndoTheScaleAndStandAtTheOrigin)
{
    for (bool bInPlace : {false, true})
    {
        SCOPED_TRACE(bInPlace);
        CModelElement element;
        element.m_fXScale = 2.0f, element.m_fYScale = 4.0f, element.m_fZScale = 5.0f;
        CTestLoad held(0.8f), first(0.4f), second(1.2f);
        element.m_pHeldObject1 = &held;
        element.GetWorkList() = {&first, nullptr, &second};
        glLoadIdentity();
        if (bInPlace)
            DrawCarriedLoadsInPlace(&element, nullptr, 0, 1);
        else
            DrawCarriedLoads(&element, nullptr, 0, 1);
        const Matrix scale = {0.25, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
        for (const CTestLoad* pLoad : {&held, &first, &second})
        {
            EXPECT_EQ(pLoad->m_nDraws, 1);
            Matrix expected = scale;
            expected[12] = bInPlace ? 0.0 : 0.25 * pLoad->m_fLength / 2.0;
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(pLoad->m_atDraw[i], expected[i], 1e-6) << i;
        }
        // with neither a held load nor a work list only the scale is applied
        CModelElement empty;
        empty.m_fXScale = 2.0f, empty.m_fYScale = 4.0f, empty.m_fZScale = 5.0f;
        glLoadIdentity();
        EXPECT_TRUE(CGlFeedback::Capture([&] { DrawCarriedLoads(&empty, nullptr, 0, 1); }).empty());
        DrawCarriedLoads(&empty, nullptr, 0, 1);
        const Matrix after = CurrentModelView();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(after[i], scale[i], 1e-6) << i;
        element.m_pHeldObject1 = nullptr;
    }
}

TEST_F(FigureModels, LoadsWithoutTheModelSitWhereTheHoldPositionSays)
{
    using Draw = std::function<void(CGLElement*, int, int)>;
    using Hold = std::function<void(double*, double*, double*)>;
    const float R = 0.9f, L = 0.5f, S = 0.6f;
    struct
    {
        const char* pName;
        Draw draw;
        Hold hold;
    } const aCases[] = {
        {"Form 1",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm1Truck(p, nullptr, 0, 1, bL, bM, R, L, 2, 0, 1); },
         [&](double* x, double* y, double* z) { GetForm1HoldPosition(x, y, z, R, L, 2); }},
        {"Form 2",
         [&](CGLElement* p, int bL, int bM) { DrawForm2Truck(p, nullptr, 0, 1, bL, bM, R, L, 2); },
         [&](double* x, double* y, double* z) { GetForm2HoldPosition(x, y, z, R, L, 2); }},
        {"Form 3",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm3Truck(p, nullptr, 0, 1, bL, bM, R, L, 2, 0, S, 1); },
         [&](double* x, double* y, double* z) { GetForm3HoldPosition(x, y, z, R, L, 2, 0, S, 1); }},
        {"Form 3 turned",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm3Truck(p, nullptr, 0, 1, bL, bM, R, L, 2, -90, S, 0); },
         [&](double* x, double* y, double* z)
         { GetForm3HoldPosition(x, y, z, R, L, 2, -90, S, 0); }},
        {"Form 4",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm4Truck(p, nullptr, 0, 1, bL, bM, R, L, 2, 0); },
         [&](double* x, double* y, double* z) { GetForm4HoldPosition(x, y, z, R, L, 2); }},
        // the turret head's hold point is that of the lowered head
        {"Form 7",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm7Truck(p, nullptr, 0, 1, bL, bM, R, 0, 2, 0, S, 1); },
         [&](double* x, double* y, double* z) { GetForm7HoldPosition(x, y, z, R, L, 2, 0, S, 1); }},
        {"Form 7 turned",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm7Truck(p, nullptr, 0, 1, bL, bM, R, 0, 2, -90, S, 1); },
         [&](double* x, double* y, double* z)
         { GetForm7HoldPosition(x, y, z, R, L, 2, -90, S, 1); }},
        {"Form 8",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm8Truck(p, nullptr, 0, 1, bL, bM, R, L, 2, 0); },
         [&](double* x, double* y, double* z) { GetForm8HoldPosition(x, y, z, R, L, 2); }},
        {"Form 100",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm100Vehicle(p, nullptr, 0, 1, bL, bM, R, L, 2, {}); },
         [&](double* x, double* y, double* z) { GetForm100HoldPosition(x, y, z, R, L, 2); }},
        {"Form 102",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm102Vehicle(p, nullptr, 0, 1, bL, bM, R, L, 2, {}, {}); },
         [&](double* x, double* y, double* z) { GetForm102HoldPosition(x, y, z, R, L, 2); }},
        {"Form 104",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm104Vehicle(p, nullptr, 0, 1, bL, bM, R, L, 2, {}, {}); },
         [&](double* x, double* y, double* z) { GetForm104HoldPosition(x, y, z, R, L, 2); }},
        {"Form 103",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm103Vehicle(p, nullptr, 0, 1, bL, bM, R, L, 2, {}, {}); },
         [&](double* x, double* y, double* z) { GetForm103HoldPosition(x, y, z, R, L, 2); }},
        {"animated",
         [&](CGLElement* p, int bL, int bM) { DrawAnimatedWorkerTruck(p, nullptr, 0, 1, bL, bM); },
         [&](double* x, double* y, double* z) { GetAnimatedTruckHoldPosition(x, y, z); }},
        {"Form 5",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm5HandTruck(p, nullptr, 0, 1, bL, bM, 1.2f, 0.7f, 0.6f); },
         [&](double* x, double* y, double* z) { GetForm5HoldPosition(x, y, z, 1.2f, 0.7f, 0.6f); }},
        {"Form 6",
         [&](CGLElement* p, int bL, int bM)
         { DrawForm6HandTruck(p, nullptr, 0, 1, bL, bM, 1.2f, 0.5f, 0.6f); },
         [&](double* x, double* y, double* z) { GetForm6HoldPosition(x, y, z, 1.2f, 0.5f, 0.6f); }},
        {"Form 9",
         [&](CGLElement* p, int bL, int bM) { DrawForm9Wagon(p, nullptr, 0, 1, bL, bM, 3, 2, 1); },
         [&](double* x, double* y, double* z) { GetForm9HoldPosition(x, y, z, 3, 2, 1); }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CModelElement element;
        CTestLoad load; // of no length: no half-length shift
        element.m_pHeldObject1 = &load;
        const Prims aLoads = CGlFeedback::Capture([&] { c.draw(&element, 1, 0); });
        EXPECT_EQ(GroupFaces(aLoads).size(), 6u) << "only the load's box";
        double x = 0, y = 0, z = 0;
        c.hold(&x, &y, &z);
        EXPECT_NEAR(load.m_atDraw[12], x, 1e-4);
        EXPECT_NEAR(load.m_atDraw[13], y, 1e-4);
        EXPECT_NEAR(load.m_atDraw[14], z, 1e-4);
        EXPECT_TRUE(CGlFeedback::Capture([&] { c.draw(&element, 0, 0); }).empty());
        EXPECT_GT(CGlFeedback::Capture([&] { c.draw(&element, 0, 1); }).size(), 100u);
        element.m_pHeldObject1 = nullptr;
    }
}

TEST_F(FigureModels, LiftMovesOnlyForksCarriageLoadsAndThePickingPlatform)
{
    struct
    {
        size_t nTruck;
        double dZLo, dZHi, dYHi; // extent of what moves, its top at L = 0.5
    } const aCases[] = {
        {0, 0.2, 1.0, 1.0167},     // Form 1: tines and uprights
        {1, -0.48, 0.31, 0.8833},  // Form 2: carriage and tines
        {2, -0.3, 1.15, 1.1167},   // Form 3: carriage, head arm, head
        {3, -0.5257, 0.9, 2.6833}, // Form 4: forks, platform, operator (hands towards -z)
        {4, -0.3, 1.42, 1.4167},   // Form 7: carriage, column, arm, head
        {5, 0.2, 1.25, 1.4167},    // Form 8: tines, uprights, carriage plates
    };
    for (const auto& c : aCases)
    {
        const STruck& truck = kTrucks[c.nTruck];
        SCOPED_TRACE(truck.pName);
        CModelElement element;
        CTestLoad load;
        element.m_pHeldObject1 = &load;
        auto draw = [&](float L)
        { return CGlFeedback::Capture([&] { truck.draw(&element, 1, 1, 0, L, 2, 0, 0, 1); }); };
        const Prims aLow = draw(0.0f);
        const SComparison cmp = Compare(aLow, draw(0.5f), {0, 0.5, 0});
        EXPECT_EQ(cmp.nChanged, 0u);
        EXPECT_GT(cmp.nSame, 0u);
        EXPECT_NEAR(cmp.moved.lo[2], c.dZLo, 1e-4);
        EXPECT_NEAR(cmp.moved.hi[2], c.dZHi, 1e-4);
        EXPECT_NEAR(cmp.moved.hi[1], c.dYHi, 1e-4);
        element.m_pHeldObject1 = nullptr;
        if (c.nTruck == 0 || c.nTruck == 5)
        {
            // without a load the lowest part that moves is the tines, on the rails at L = 0
            const SComparison forks = Compare(draw(0.0f), draw(0.5f), {0, 0.5, 0});
            EXPECT_NEAR(forks.moved.lo[1], 0.5 + 0.05 + 1.0 / 15.0, 1e-4);
        }
    }
}

TEST_F(FigureModels, MastHeightChangesOnlyMastPostsAndBars)
{
    struct
    {
        size_t nTruck;
        double dZLo, dZHi;
        double dCrossbar; // base of the crossbar at H = 2.6 when it keeps to two thirds of H
    } const aCases[] = {
        {0, 0.0667, 0.1667, 0.0},   {1, -0.5733, -0.4733, 0.0},    {2, -0.3333, -0.2333, 1.85},
        {3, -0.3333, -0.2333, 0.0}, {4, -0.3333, -0.2333, 1.7833}, {5, 0.0967, 0.1967, 0.0},
    };
    for (const auto& c : aCases)
    {
        const STruck& truck = kTrucks[c.nTruck];
        SCOPED_TRACE(truck.pName);
        auto draw = [&](float H) {
            return CGlFeedback::Capture([&] { truck.draw(&m_element, 1, 1, 0, 0.3f, H, 0, 0, 0); });
        };
        const Prims aLow = draw(2.0f), aHigh = draw(2.6f);
        const SComparison top = Compare(aLow, aHigh, {0, 0.6, 0});
        const SComparison cross = Compare(aLow, aHigh, {0, 0.4, 0});
        EXPECT_GE(top.nMoved, 6u) << "the top bar";
        if (c.dCrossbar == 0.0)
        {
            EXPECT_EQ(cross.nMoved, 0u);
        }
        else
        {
            EXPECT_NEAR(cross.moved.lo[1], c.dCrossbar, 1e-4);
        }
        EXPECT_GT(top.nChanged, 0u) << "the posts";
        for (const SFigureExtent* p : {&top.moved, &top.changed, &cross.moved})
        {
            if (p->lo[2] > p->hi[2])
                continue; // nothing in this group
            EXPECT_GT(p->lo[2], c.dZLo - 1e-3);
            EXPECT_LT(p->hi[2], c.dZHi + 1e-3);
        }
    }
}

TEST_F(FigureModels, ReachShiftsWholeTrucksOrOnlyTheMastOrNothingWithoutTheFlag)
{
    struct
    {
        size_t nTruck;
        unsigned char bReach;
        const char* pMoves; // "all", "mast" or "none"
    } const aCases[] = {{0, 0, "all"},  {3, 0, "all"},  {5, 0, "all"}, {1, 0, "mast"},
                        {2, 0, "none"}, {4, 0, "none"}, {2, 1, "all"}, {4, 1, "all"}};
    for (const auto& c : aCases)
    {
        const STruck& truck = kTrucks[c.nTruck];
        SCOPED_TRACE(std::string(truck.pName) + (c.bReach ? " reaching" : ""));
        CModelElement element;
        CTestLoad load;
        element.m_pHeldObject1 = &load;
        auto draw = [&](float R)
        {
            return CGlFeedback::Capture(
                [&] { truck.draw(&element, 1, 1, R, 0.3f, 2, 90, 0.6f, c.bReach); });
        };
        const Prims aNear = draw(0.0f);
        const SComparison cmp = Compare(aNear, draw(0.7f), {0, 0, 0.7});
        EXPECT_EQ(cmp.nChanged, 0u);
        const std::string strMoves = c.pMoves;
        if (strMoves == "all")
        {
            EXPECT_EQ(cmp.nMoved, aNear.size());
        }
        else if (strMoves == "none")
        {
            EXPECT_EQ(cmp.nSame, aNear.size());
        }
        else
        {
            EXPECT_GT(cmp.nSame, 0u);
            EXPECT_NEAR(cmp.moved.lo[2], -0.5733 + 0.7, 1e-4); // the mast's back
            EXPECT_NEAR(cmp.moved.hi[2], 0.31 + 0.7, 1e-4);    // the tine tips
        }
        element.m_pHeldObject1 = nullptr;
    }
}

// A quarter turn swings the turret trucks' fork head about its own upright, off the truck's
// middle by the head shift, from +z towards +x; the rest of the truck stays where it was.
TEST_F(FigureModels, TurretHeadsTurnAboutTheirOwnUprightTowardsPlusX)
{
    const float S = 0.3f;
    struct
    {
        const char* pName;
        std::function<void(CGLElement*, float)> draw; // with the head turned by T
        double xLo, xHi, zLo, zHi;                    // the turned head at T = 90
    } const aCases[] = {
        // the head turns about (-0.12 - S, 0.4): tines 0.75 long ahead, the plate 0.96 across
        {"Form 3",
         [S](CGLElement* p, float T)
         { DrawForm3Truck(p, nullptr, 0, 1, 0, 1, 0, 0.3f, 2, T, S, 1); },
         -0.42, 0.33, -0.2, 0.76},
        // about (-S, 0.4333): plate and links from 0.0667 ahead of it, tines to 0.9867
        {"Form 7",
         [S](CGLElement* p, float T)
         { DrawForm7Truck(p, nullptr, 0, 1, 0, 1, 0, 0.3f, 2, T, S, 1); },
         -0.2333, 0.6867, 0.0833, 0.7833},
        // about (-S, 0.4145): the plate 0.0375 ahead of it, tines to 0.9505, 1.05 across
        {"Form 101",
         [S](CGLElement* p, float T)
         { DrawForm101Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0.3f, 2, T, S, 1, {}, {}); },
         -0.2625, 0.6505, -0.1105, 0.9395},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        auto draw = [&](float T) { return CGlFeedback::Capture([&] { c.draw(&m_element, T); }); };
        const SComparison cmp = Compare(draw(0.0f), draw(90.0f), {0, 0, 0});
        EXPECT_GT(cmp.nSame, 0u) << "compartment, mast and carriage stay";
        ASSERT_GT(cmp.nChanged, 0u);
        EXPECT_NEAR(cmp.changed.lo[0], c.xLo, 1e-4);
        EXPECT_NEAR(cmp.changed.hi[0], c.xHi, 1e-4);
        EXPECT_NEAR(cmp.changed.lo[2], c.zLo, 1e-4);
        EXPECT_NEAR(cmp.changed.hi[2], c.zHi, 1e-4);
    }
}

namespace
{
// One part of a lift truck: its extents at R = 0 and T = 0, and its colour. A box shows its top and
// bottom faces over its x and z extents; a wheel, an eight-sided plate with its axle along x, shows
// its two ends over its y and z extents (its sides overlap a little, so they reach a quarter of a
// millimetre beyond the flats).
struct STruckPart
{
    const char* pName;
    std::array<double, 2> x, y, z;
    std::array<double, 3> colour;
    bool bMirrored = false; // the same part again at -x
    bool bWheel = false;
};

// The faces of a drawing that lie where coordinate nAxis is dAt, face nSign along that axis and
// stay within lo..hi on the other two axes: they must cover lo..hi and all show the colour
// (read from the unlit drawing aFlat, primitive by primitive). Empty when they do.
std::string TruckFaceMismatch(const Prims& aLit, const Prims& aFlat, int nAxis, double dAt,
                              int nSign, const std::array<double, 3>& lo,
                              const std::array<double, 3>& hi, const std::array<double, 3>& colour,
                              double dTol)
{
    SFigureExtent covered;
    std::string strColours;
    for (size_t i = 0; i < aLit.size() && i < aFlat.size(); ++i)
    {
        const SFeedbackPrim& prim = aLit[i];
        if (prim.m_kind != SFeedbackPrim::polygon || prim.m_aVertices.empty() ||
            prim.m_aVertices[0].n[nAxis] * nSign < 0.9)
            continue;
        bool bInside = true;
        for (const SFeedbackVertex& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
                bInside = bInside && (k == nAxis ? std::fabs(v.p[k] - dAt) < 2e-4
                                                 : v.p[k] > lo[k] - dTol && v.p[k] < hi[k] + dTol);
        if (!bInside)
            continue;
        covered.Add(prim);
        const auto& c = aFlat[i].m_aVertices[0].c;
        if (std::fabs(c[0] - colour[0]) > 0.01 || std::fabs(c[1] - colour[1]) > 0.01 ||
            std::fabs(c[2] - colour[2]) > 0.01)
            strColours += " colour (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
                          std::to_string(c[2]) + ")";
    }
    for (int k = 0; k < 3; ++k)
        if (k != nAxis &&
            (std::fabs(covered.lo[k] - lo[k]) > dTol || std::fabs(covered.hi[k] - hi[k]) > dTol))
            return "covered " + std::to_string(covered.lo[k]) + ".." +
                   std::to_string(covered.hi[k]) + " on axis " + std::to_string(k) + strColours;
    return strColours;
}
} // namespace

// Every part of the six lift trucks and of the animated worker's truck stands where its model
// puts it and shows its colour: grey, wheel grey, the element's three colours and the driverless
// truck's blue top sheet. Lift L = 0.5, mast H = 2.5, head shift S = 0.2.
TEST_F(FigureModels, EveryTruckPartStandsInItsPlaceInItsColour)
{
    constexpr double L = 0.5, H = 2.5, S = 0.2;
    const std::array<double, 3> grey = {0.8, 0.8, 0.8}, wheel = {0.5, 0.5, 0.5}, c1 = {0, 0, 1},
                                c2 = {1, 0, 0}, c3 = {0, 1, 0}, sheet = {0, 0.24, 0.45};
    auto standOn = [&](const std::array<double, 3>& rails, double dWheelX0)
    {
        return std::vector<STruckPart>{
            {"side rails", {0.48, 0.6}, {0.05, 0.1167}, {-1, 0.3333}, rails, true},
            {"front wheel -x", {-0.5723, -0.48}, {0, 0.1}, {0.15, 0.25}, wheel, false, true},
            {"front wheel +x",
             {dWheelX0, dWheelX0 + 0.0923},
             {0, 0.1},
             {0.15, 0.25},
             wheel,
             false,
             true},
            {"body", {-0.6, 0.6}, {0.1167, 0.7833}, {-1, -0.3333}, c3},
            {"rear nose", {-0.6, 0.6}, {0.1167, 0.7833}, {-1.2, -1}, c3},
        };
    };
    // Forms 2, 3 and 7; the turret trucks' compartment stands 0.01 higher.
    auto compartment = [&](bool bTurret)
    {
        const double d = bTurret ? 0.0 : 0.01;
        return std::vector<STruckPart>{
            {"outrigger rails",
             {0.48, 0.6},
             {0.05, 0.1167},
             {-1.2, bTurret ? 0.1333 : 0.26},
             c3,
             true},
            {"front block", {-0.48, 0.48}, {0.05, 1.175}, {-0.9167, -0.5833}, c3},
            {"side at +x", {0.06, 0.48}, {0.05, 1.175}, {-1.25, -0.9167}, c3},
            {"side at -x", {-0.48, -0.36}, {0.05 + d, 1.175 + d}, {-1.25, -0.9167}, c3},
            {"floor", {-0.48, 0.48}, {0.05 - d, 0.0833 - d}, {-1.25, -0.5833}, c3},
            {"overhead guard", {-0.52, 0.48}, {2.05 - d, 2.1 - d}, {-1.0278, -0.5833}, c3},
            {"guard post +x", {0.44, 0.48}, {0.05 + d, 2.05 + d}, {-0.6233, -0.5833}, c3},
            {"guard post -x", {-0.52, -0.48}, {0.05 + d, 2.05 + d}, {-0.6233, -0.5833}, c3},
            {"wheel -x front", {-0.5823, -0.49}, {0, 0.1}, {-0.05, 0.05}, wheel, false, true},
            {"wheel -x rear", {-0.5823, -0.49}, {0, 0.1}, {-1.05, -0.95}, wheel, false, true},
            {"wheel +x front", {0.4977, 0.59}, {-0.01, 0.09}, {-0.05, 0.05}, wheel, false, true},
            {"wheel +x rear", {0.4977, 0.59}, {-0.01, 0.09}, {-1.05, -0.95}, wheel, false, true},
        };
    };
    auto join = [](std::vector<STruckPart> a, const std::vector<STruckPart>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct
    {
        const char* pName;
        std::function<void(CGLElement*)> draw;
        std::vector<STruckPart> aParts;
    } aCases[] = {
        {"Form 1", [&](CGLElement* p) { DrawForm1Truck(p, nullptr, 0, 1, 0, 1, 0, L, H, 0, 1); },
         join(standOn(grey, 0.5077),
              {
                  {"fork tines", {0.36, 0.48}, {0.1167 + L, 0.1667 + L}, {0.2, 1}, c2, true},
                  {"fork uprights", {0.36, 0.48}, {0.1167 + L, 0.5167 + L}, {0.2, 0.25}, c2, true},
                  {"mast posts", {0.48, 0.6}, {0.1167, 0.1167 + H}, {0.0667, 0.1667}, grey, true},
                  {"mast crossbar", {-0.6, 0.6}, {1.1167, 1.1967}, {0.0667, 0.1467}, grey},
                  {"mast top bar", {-0.6, 0.6}, {0.1167 + H, 0.2167 + H}, {0.0667, 0.1667}, grey},
                  {"operator platform", {-0.48, 0.48}, {0.2167, 0.2833}, {-0.3333, 0.1667}, grey},
              })},
        {"Form 2", [&](CGLElement* p) { DrawForm2Truck(p, nullptr, 0, 1, 0, 1, 0, L, H); },
         join(compartment(false),
              {
                  {"mast posts", {0.48, 0.6}, {0.1167, 0.1167 + H}, {-0.5733, -0.4733}, c2, true},
                  {"mast crossbar", {-0.6, 0.6}, {1.45, 1.53}, {-0.5733, -0.4933}, c2},
                  {"mast top bar", {-0.6, 0.6}, {0.1167 + H, 0.2167 + H}, {-0.5733, -0.4733}, c2},
                  {"fork carriage", {-0.6, 0.6}, {0.1167 + L, 0.3833 + L}, {-0.48, -0.38}, c2},
                  {"fork tines", {0.48, 0.6}, {0.1167 + L, 0.1667 + L}, {-0.44, 0.31}, c2, true},
              })},
        {"Form 3", [&](CGLElement* p) { DrawForm3Truck(p, nullptr, 0, 1, 0, 1, 0, L, H, 0, S, 1); },
         join(compartment(true),
              {
                  {"mast posts", {0.48, 0.6}, {0.1167, 0.1167 + H}, {-0.3333, -0.2333}, c3, true},
                  {"mast crossbar",
                   {-0.6, 0.6},
                   {0.1167 + 2 * H / 3, 0.1967 + 2 * H / 3},
                   {-0.3333, -0.2533},
                   c3},
                  {"mast top bar", {-0.6, 0.6}, {0.1167 + H, 0.2167 + H}, {-0.3333, -0.2333}, c3},
                  {"fork carriage", {-0.6, 0.6}, {0.1167 + L, 0.6167 + L}, {-0.3, -0.2}, c2},
                  {"head arm", {-0.06 - S, 0.06 - S}, {0.1167 + L, 0.5167 + L}, {-0.3, 0.4}, c2},
                  {"back plate", {-0.48 - S, 0.48 - S}, {0.1167 + L, 0.3167 + L}, {0.4, 0.5}, c2},
                  {"tine +x", {0.36 - S, 0.48 - S}, {0.1167 + L, 0.1667 + L}, {0.4, 1.15}, c2},
                  {"tine -x", {-0.48 - S, -0.36 - S}, {0.1167 + L, 0.1667 + L}, {0.4, 1.15}, c2},
              })},
        {"Form 4", [&](CGLElement* p) { DrawForm4Truck(p, nullptr, 0, 1, 0, 1, 0, L, H, 0); },
         join(standOn(c3, 0.4801),
              {
                  {"mast posts", {0.48, 0.6}, {0.1167, 0.1167 + H}, {-0.3333, -0.2333}, c3, true},
                  {"mast crossbar", {-0.6, 0.6}, {1.1167, 1.1967}, {-0.3333, -0.2533}, c3},
                  {"mast top bar", {-0.6, 0.6}, {0.1167 + H, 0.2167 + H}, {-0.3333, -0.2333}, c3},
                  {"fork tines", {0.36, 0.48}, {0.1167 + L, 0.1667 + L}, {0.3, 0.9}, c2, true},
                  {"fork cross-piece", {-0.48, 0.48}, {0.1167 + L, 0.1667 + L}, {0.3, 0.42}, c2},
                  {"operator platform",
                   {-0.48, 0.48},
                   {0.1167 + L, 0.1667 + L},
                   {-0.22, 0.3425},
                   c2},
                  {"guard roof", {-0.48, 0.48}, {2.1167 + L, 2.1833 + L}, {-0.22, 0.3425}, c2},
                  {"platform posts",
                   {0.36, 0.48},
                   {0.1167 + L, 2.1167 + L},
                   {-0.22, -0.12},
                   c2,
                   true},
              })},
        {"Form 7", [&](CGLElement* p) { DrawForm7Truck(p, nullptr, 0, 1, 0, 1, 0, L, H, 0, S, 1); },
         join(compartment(true),
              {
                  {"mast posts", {0.36, 0.48}, {0.05, 0.85 + H}, {-0.3333, -0.2333}, c3, true},
                  {"mast top bar", {-0.48, 0.48}, {0.85 + H, 0.95 + H}, {-0.3333, -0.2333}, c3},
                  {"mast foot bar", {-0.48, 0.48}, {0.05, 0.25}, {-0.3333, -0.2333}, c3},
                  {"mast crossbar",
                   {-0.48, 0.48},
                   {0.05 + 2 * H / 3, 0.13 + 2 * H / 3},
                   {-0.3333, -0.2533},
                   c3},
                  {"carriage", {-0.6, 0.6}, {0.3167 + L, 0.9167 + L}, {-0.3, -0.2}, c2},
                  {"turntable column",
                   {-0.0667 - S, 0.0667 - S},
                   {0.3167 + L, 0.9167 + L},
                   {0.3667, 0.5},
                   c2},
                  {"head arm",
                   {-0.0667 - S, 0.0667 - S},
                   {0.3167 + L, 0.9167 + L},
                   {-0.25, 0.4},
                   c2},
                  {"head plate", {-0.35 - S, 0.35 - S}, {0.2167 + L, 0.55 + L}, {0.5, 0.58}, c2},
                  {"tine +x", {0.18 - S, 0.3 - S}, {0.1167 + L, 0.1367 + L}, {0.58, 1.42}, c2},
                  {"tine -x", {-0.3 - S, -0.18 - S}, {0.1167 + L, 0.1367 + L}, {0.58, 1.42}, c2},
                  {"upright +x", {0.18 - S, 0.3 - S}, {0.1367 + L, 0.57 + L}, {0.58, 0.6}, c2},
                  {"upright -x", {-0.3 - S, -0.18 - S}, {0.1367 + L, 0.57 + L}, {0.58, 0.6}, c2},
                  {"top link +x", {0.18 - S, 0.3 - S}, {0.55 + L, 0.57 + L}, {0.5, 0.58}, c2},
                  {"top link -x", {-0.3 - S, -0.18 - S}, {0.55 + L, 0.57 + L}, {0.5, 0.58}, c2},
              })},
        {"Form 8",
         [&](CGLElement* p) { DrawForm8Truck(p, nullptr, 0, 1, 0, 1, 0, L, H, 0); },
         {
             {"side rails", {0.48, 0.6}, {0.05, 0.1167}, {-1, 0.3333}, grey, true},
             {"front wheels", {0.4938, 0.5862}, {0, 0.1}, {0.2, 0.3}, wheel, true, true},
             {"rear wheels", {0.4938, 0.5862}, {0, 0.1}, {-1, -0.9}, wheel, true, true},
             {"fork tines", {0.24, 0.36}, {0.1167 + L, 0.1367 + L}, {0.25, 1.25}, c2, true},
             {"fork uprights", {0.24, 0.36}, {0.1167 + L, 0.5167 + L}, {0.25, 0.27}, c2, true},
             {"upper carriage plate", {-0.54, 0.54}, {0.5167 + L, 0.9167 + L}, {0.2, 0.25}, grey},
             {"lower carriage plate", {-0.42, 0.42}, {0.2167 + L, 0.5167 + L}, {0.2, 0.25}, grey},
             {"body", {-0.6, 0.6}, {0.1167, 1.2067}, {-1, -0.3333}, c3},
             {"body top sheet", {-0.6, 0.6}, {1.2067, 1.2167}, {-1, -0.3333}, sheet},
             {"rear nose", {-0.6, 0.6}, {0.1167, 1.0167}, {-1.2, -1}, c3},
             {"mast posts", {0.36, 0.48}, {0.0833, H - 0.1}, {0.0967, 0.1967}, c1, true},
             {"mast top bar", {-0.48, 0.48}, {H - 0.1, H}, {0.0967, 0.1967}, c1},
             {"cover plate", {-0.42, 0.42}, {0.1667, 0.2333}, {-0.3333, 0.0967}, c1},
         }},
        {"animated worker's truck",
         [&](CGLElement* p) { DrawAnimatedWorkerTruck(p, nullptr, 0, 1, 0, 1); },
         {
             {"side rails", {0.48, 0.6}, {0, 0.0667}, {-1, 0.3333}, grey, true},
             {"front wheel -x", {-0.5723, -0.48}, {-0.05, 0.05}, {0.15, 0.25}, wheel, false, true},
             {"front wheel +x", {0.5077, 0.6}, {-0.05, 0.05}, {0.15, 0.25}, wheel, false, true},
             {"long tines", {0.36, 0.48}, {0.0667, 0.1167}, {-1, 1}, c2, true},
             {"low body", {-0.6, 0.6}, {0.0667, 0.1333}, {-1, -0.3333}, c3},
             {"rear nose", {-0.6, 0.6}, {0.0667, 0.1333}, {-1.2, -1}, c3},
             {"mast posts", {0.48, 0.6}, {0.0667, 2.0667}, {-0.3333, -0.2333}, grey, true},
             {"mast crossbar", {-0.6, 0.6}, {1.0667, 1.1467}, {-0.3333, -0.2533}, grey},
             {"mast top bar", {-0.6, 0.6}, {2.0667, 2.1667}, {-0.3333, -0.2333}, grey},
             {"platform", {-0.48, 0.48}, {0.0667, 0.1333}, {-0.3333, 0.1667}, grey},
         }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const Prims aLit = CGlFeedback::Capture([&] { c.draw(&m_element); });
        const Prims aFlat = CGlFeedback::Capture([&] { c.draw(&m_element); }, true);
        ASSERT_EQ(aLit.size(), aFlat.size());
        for (const STruckPart& part : c.aParts)
            for (const double dSide : part.bMirrored ? std::vector{1.0, -1.0} : std::vector{1.0})
            {
                SCOPED_TRACE(std::string(part.pName) + (dSide < 0 ? " (mirrored)" : ""));
                const double x0 = dSide > 0 ? part.x[0] : -part.x[1];
                const double x1 = dSide > 0 ? part.x[1] : -part.x[0];
                const std::array<double, 3> lo = {x0, part.y[0], part.z[0]};
                const std::array<double, 3> hi = {x1, part.y[1], part.z[1]};
                // a box's bottom and top faces, a wheel's two ends
                const int nAxis = part.bWheel ? 0 : 1;
                const double dTol = part.bWheel ? 3e-4 : 1e-4;
                EXPECT_EQ(
                    TruckFaceMismatch(aLit, aFlat, nAxis, lo[nAxis], -1, lo, hi, part.colour, dTol),
                    "");
                EXPECT_EQ(
                    TruckFaceMismatch(aLit, aFlat, nAxis, hi[nAxis], 1, lo, hi, part.colour, dTol),
                    "");
            }
    }
}

TEST_F(FigureModels, HandTruckForksAndTheWagonOfFixedSize)
{
    // A longer fork lengthens the tines and moves the load wheels, nothing else.
    auto form5 = [&](float A, float C)
    {
        return CGlFeedback::Capture(
            [&] { DrawForm5HandTruck(&m_element, nullptr, 0, 1, 0, 1, A, 0.7f, C); });
    };
    const Prims aShort = form5(1.2f, 0.6f);
    const SComparison longer = Compare(aShort, form5(1.6f, 0.6f), {0, 0, 0.4});
    EXPECT_GT(longer.nMoved, 0u);
    EXPECT_GT(longer.nChanged, 0u);
    for (const SFigureExtent* p : {&longer.moved, &longer.changed})
    {
        EXPECT_GT(p->lo[0], -0.3 - 1e-4);
        EXPECT_LT(p->hi[0], 0.3 + 1e-4);
        EXPECT_LT(p->hi[1], 0.15 + 1e-4);
        EXPECT_GT(p->lo[2], 0.55 - 1e-4);
    }
    EXPECT_NEAR(longer.changed.hi[2], 0.55 + 1.6, 1e-4);
    // the span moves tines and load wheels sideways, symmetrically
    const SComparison wider = Compare(aShort, form5(1.2f, 0.8f), {0, 0, 0});
    EXPECT_NEAR(wider.changed.lo[0], -0.4, 1e-4);
    EXPECT_NEAR(wider.changed.hi[0], 0.4, 1e-4);
    EXPECT_GT(wider.changed.lo[2], 0.55 - 1e-4);

    // The hand pallet truck ignores its second value; its span moves tines and load wheels
    // sideways and widens the three-sided pump body across the forks (C wide, from 0.2 up).
    auto form6 = [&](float B, float C)
    {
        return CGlFeedback::Capture(
            [&] { DrawForm6HandTruck(&m_element, nullptr, 0, 1, 0, 1, 1.2f, B, C); });
    };
    const Prims aPallet = form6(0.5f, 0.6f);
    EXPECT_EQ(Compare(aPallet, form6(0.9f, 0.6f), {0, 0, 0}).nSame, aPallet.size());
    const SComparison span = Compare(aPallet, form6(0.5f, 0.8f), {0, 0, 0});
    EXPECT_NEAR(span.changed.lo[0], -0.4, 1e-4);
    EXPECT_NEAR(span.changed.hi[0], 0.4, 1e-4);
    EXPECT_NEAR(span.changed.lo[2], 0.36, 1e-4);
    EXPECT_NEAR(span.changed.hi[1], 0.2 + 0.8 * std::sqrt(3.0) / 2.0, 1e-4) << "the pump's top";

    // The wagon is the same whatever the element's size and the sizes passed.
    CModelElement large;
    large.m_fLength = 5.0f, large.m_fWidth = 3.0f, large.m_fHeight = 2.0f;
    const Prims aWagon =
        CGlFeedback::Capture([&] { DrawForm9Wagon(&m_element, nullptr, 0, 1, 0, 1, 1, 1, 1); });
    const SComparison same = Compare(
        aWagon, CGlFeedback::Capture([&] { DrawForm9Wagon(&large, nullptr, 0, 1, 0, 1, 5, 2, 3); }),
        {0, 0, 0});
    EXPECT_EQ(same.nSame, aWagon.size());
    // It rides 0.05 up: wheels from 0.05, the deck plate's top at 0.75.
    SFigureExtent wagon;
    for (const SFeedbackPrim& prim : aWagon)
        wagon.Add(prim);
    EXPECT_NEAR(wagon.lo[1], 0.05, 1e-3);
    EXPECT_NEAR(wagon.hi[1], 0.75, 1e-3);
    EXPECT_NEAR(wagon.lo[2], -1.2, 1e-3);
    EXPECT_NEAR(wagon.hi[2], 0.8, 1e-3);

    // Both flags clear: nothing at all.
    EXPECT_TRUE(CGlFeedback::Capture(
                    [&]
                    {
                        DrawForm5HandTruck(&m_element, nullptr, 0, 1, 0, 0, 1.2f, 0.7f, 0.6f);
                        DrawForm6HandTruck(&m_element, nullptr, 0, 1, 0, 0, 1.2f, 0.5f, 0.6f);
                        DrawForm9Wagon(&m_element, nullptr, 0, 1, 0, 0, 1, 1, 1);
                    })
                    .empty());
}

namespace
{
// Every model once, in a grid seen from above; each entry names a point of its model (x, z in
// the model's frame) where the view from above shows the given colour.
struct SShowcase
{
    const char* pName;
    std::function<void(CGLElement*)> draw;
    double x, z;
    std::array<int, 3> colour;
};

const std::array<int, 3> kColour1 = {0, 0, 255}, kColour2 = {255, 0, 0}, kColour3 = {0, 255, 0};

std::vector<SShowcase> Showcase()
{
    static const std::vector<float> s_aBays = {1.0f, 1.0f}, s_aLevels = {0.6f, 1.2f};
    static const float s_aFirst[3] = {0, 0, 1}, s_aSecond[3] = {1, 0, 0};
    static const double s_aUpper[3] = {1, 1, 0}, s_aLower[3] = {0, 0, 1};
    auto rack = [](CGLElement* p, int nForm)
    {
        p->m_nForm = nForm;
        p->m_fLength = 2.0f, p->m_fWidth = 1.0f, p->m_fHeight = 1.5f;
    };
    return {
        {"worker", [](CGLElement* p) { DrawWorkerFigure(p, nullptr, 0, 1, 20, 30, p, 0x20); }, 0, 0,
         kColour1},
        {"Form 1", [](CGLElement* p) { DrawForm1Truck(p, nullptr, 0, 1, 1, 1, 0, 0.4f, 2, 0, 1); },
         0, -0.8, kColour3},
        {"Form 2", [](CGLElement* p) { DrawForm2Truck(p, nullptr, 0, 1, 1, 1, 0.3f, 0.4f, 2); }, 0,
         -0.8, kColour3},
        {"Form 3",
         [](CGLElement* p) { DrawForm3Truck(p, nullptr, 0, 1, 1, 1, 0, 0.4f, 2, 90, 0.3f, 0); }, 0,
         -0.8, kColour3},
        {"Form 4", [](CGLElement* p) { DrawForm4Truck(p, nullptr, 0, 1, 1, 1, 0, 0.6f, 2.5f, 0); },
         0, -0.8, kColour3},
        {"Form 7",
         [](CGLElement* p) { DrawForm7Truck(p, nullptr, 0, 1, 1, 1, 0, 0.4f, 2, -90, 0, 0); }, 0,
         -0.8, kColour3},
        {"Form 8",
         [](CGLElement* p) { DrawForm8Truck(p, nullptr, 0, 1, 1, 1, 0, 0.2f, 2, 0); },
         0,
         -0.8,
         {0, 61, 115}},
        {"animated truck", [](CGLElement* p) { DrawAnimatedWorkerTruck(p, nullptr, 0, 1, 1, 1); },
         0.4, -0.6, kColour3},
        {"Form 100",
         [](CGLElement* p) { DrawForm100Vehicle(p, nullptr, 0, 1, 1, 1, 0, 0.3f, 2, {}); }, 0.3,
         -1.2, kColour3},
        {"Form 102",
         [](CGLElement* p) { DrawForm102Vehicle(p, nullptr, 0, 1, 1, 1, 0, 0.5f, 2, {}, {}); }, 0,
         -0.8, kColour3},
        {"Form 104",
         [](CGLElement* p) { DrawForm104Vehicle(p, nullptr, 0, 1, 1, 1, 0, 0.5f, 2, {}, {}); }, 0,
         -1.45, kColour3},
        {"Form 101",
         [](CGLElement* p)
         { DrawForm101Vehicle(p, nullptr, 0, 1, 1, 1, 0, 0.5f, 2, 90, 0.3f, 1, {}, {}); },
         0, -1.0, kColour3},
        {"Form 103",
         [](CGLElement* p) { DrawForm103Vehicle(p, nullptr, 0, 1, 1, 1, 0, 0.5f, 2, {}, {}); }, 0,
         -1.0, kColour1},
        {"Form 5",
         [](CGLElement* p) { DrawForm5HandTruck(p, nullptr, 0, 1, 1, 1, 1.2f, 0.7f, 0.6f); },
         0.3,
         0.2,
         {249, 243, 178}},
        {"Form 6",
         [](CGLElement* p) { DrawForm6HandTruck(p, nullptr, 0, 1, 1, 1, 1.2f, 0.5f, 0.6f); },
         0.25,
         1.0,
         {0, 109, 217}},
        {"Form 9",
         [](CGLElement* p) { DrawForm9Wagon(p, nullptr, 0, 1, 1, 1, 0, 0, 0); },
         0,
         0,
         {217, 217, 163}},
        {"car body", [](CGLElement* p) { DrawCarBody(p, nullptr, 1, 2.0, 1.0, 1.0); }, 0, 0,
         kColour3},
        {"truck", [](CGLElement* p) { DrawTruckModel(p, nullptr, 1, 3.0, 1.5, 1.5); }, 0.9, 0,
         kColour1},
        {"car lift truck",
         [](CGLElement* p) { DrawLiftTruckModel(p, nullptr, 0, 1, 1, 1, 0.3f, 2.0f); }, -0.8, 0.3,
         kColour3},
        {"camera axes",
         [](CGLElement* p) {
             DrawCameraAxes(p, nullptr, 2.0f, 0.15f, 1, "X", 1, "Y", 1, "Z", 4, s_aFirst, s_aSecond,
                            1);
         },
         1.0, 0, kColour1},
        {"progress cone",
         [](CGLElement*) { DrawProgressCone(0.6, 1.2, 24, 0.5, s_aUpper, s_aLower, 1); },
         0,
         0,
         {255, 255, 0}},
        {"progress sphere",
         [](CGLElement*) { DrawProgressSphere(0.6, 8, 10, 0.3, s_aUpper, s_aLower, 1); },
         0,
         0,
         {255, 255, 0}},
        {"rack",
         [=](CGLElement* p)
         {
             rack(p, 0);
             DrawRackModel(p, nullptr, 1, 0.08, s_aBays, s_aLevels);
         },
         0.5, 1.0, kColour1},
        {"flow rack",
         [=](CGLElement* p)
         {
             rack(p, 0);
             DrawFlowRackModel(p, nullptr, 1, 0.06, 1.5, 1.2, 0.3, 1, 6, 1.2, s_aBays, s_aLevels);
         },
         0.6, 1.0, kColour1},
        {"movable rack",
         [=](CGLElement* p)
         {
             rack(p, 1);
             DrawMovableRackModel(p, nullptr, 1, 3, 0.06, 1.5, 0.8, 2, 2, 0.45, 2.0, 0.7, s_aBays,
                                  s_aLevels);
         },
         0.4, 1.0, kColour1},
        {"crane rack",
         [=](CGLElement* p)
         {
             rack(p, 0);
             SetModelColour2(p);
             DrawCraneRackFrameBraced(p, 1, nullptr, 1, 0.3, s_aBays, s_aLevels);
         },
         0.5, -1.0, kColour2},
    };
}
} // namespace

TEST_F(FigureModels, ScreenshotOfEveryModel)
{
    const int nW = 512, nH = 384; // within the test window
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    const auto aModels = Showcase();
    const double dSpacing = 4.0;
    auto place = [&](size_t i) { // six to a row
        return std::array<double, 2>{(i % 6) * dSpacing - 10.0, (i / 6) * dSpacing - 6.0};
    };
    auto drawAll = [&]
    {
        for (size_t i = 0; i < aModels.size(); ++i)
        {
            CModelElement element;
            glPushMatrix();
            glTranslated(place(i)[0], 0.0, place(i)[1]);
            aModels[i].draw(&element);
            glPopMatrix();
        }
    };
    std::filesystem::create_directories("screenshots");

    // For people to look at: lit, from above at an angle.
    glClearColor(0.15f, 0.15f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.375, 0.375, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat aLight[4] = {0.3f, 1.0f, 0.6f, 0.0f}, aWhite[4] = {1, 1, 1, 1},
                  aAmbient[4] = {0.3f, 0.3f, 0.3f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, aLight);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, aWhite);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, aAmbient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_NORMALIZE);
    glTranslated(0, -1.0, -30.0);
    glRotated(40, 1, 0, 0);
    glRotated(-20, 0, 1, 0);
    drawAll();
    glFinish();
    const auto aLit = ReadBackBufferRgb(nW, nH);
    EXPECT_TRUE(WritePngRgb("screenshots/figure_models.png", nW, nH, aLit));
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);

    // For the pixel check: flat colours, straight from above, 16 pixels to the metre.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-16, 16, -12, 12, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(90, 1, 0, 0); // looking down: +z of the scene points down the picture
    drawAll();
    glFinish();
    glDisable(GL_DEPTH_TEST);
    EXPECT_TRUE(
        WritePngRgb("screenshots/figure_models_top.png", nW, nH, ReadBackBufferRgb(nW, nH)));
    for (size_t i = 0; i < aModels.size(); ++i)
    {
        SCOPED_TRACE(aModels[i].pName);
        const double x = place(i)[0] + aModels[i].x, z = place(i)[1] + aModels[i].z;
        unsigned char ab[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 16.0) * 16.0),
                                  static_cast<int>((12.0 - z) * 16.0), ab);
        EXPECT_EQ((std::array<int, 3>{ab[0], ab[1], ab[2]}), aModels[i].colour);
    }
    glLoadIdentity();
}

namespace
{
// A bitmap file of 4 x 4 pixels of nBits (8 or 4) per pixel, every pixel colour index 5; with
// bQuarters (8 bits) only the lower left quarter is 5, the lower right 6 and the upper half 7.
std::string WriteIndexedBmp(const std::filesystem::path& dir, int nBits, bool bQuarters = false)
{
    std::vector<std::uint8_t> a = {'B', 'M'};
    auto put = [&](std::uint32_t v, int nBytes)
    {
        for (int i = 0; i < nBytes; ++i)
            a.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t nColours = 1u << nBits, nImage = 4 * 4;
    put(14 + 40 + 4 * nColours + nImage, 4);
    put(0, 4);
    put(14 + 40 + 4 * nColours, 4);
    for (std::uint32_t v : {40u, 4u, 4u})
        put(v, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(nBits), 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (std::uint32_t i = 0; i < nColours; ++i)
        put(0x00808080u, 4);
    for (std::uint32_t i = 0; i < nImage; ++i) // rows from the bottom up
        a.push_back(nBits != 8 ? 0x55 : !bQuarters ? 5 : i >= 8 ? 7 : i % 4 < 2 ? 5 : 6);
    const auto path = dir / ("indexed" + std::to_string(nBits) + (bQuarters ? "q" : "") + ".bmp");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
    return path.string();
}

std::array<int, 3> PixelAt(int x, int y)
{
    unsigned char ab[3];
    CTestGlContext::ReadPixel(x, y, ab);
    return {ab[0], ab[1], ab[2]};
}

// Flat colours, the texture state the view sets, an orthographic view of the box given.
void SetUpFlatView(double x0, double x1, double y0, double y1)
{
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
} // namespace

TEST_F(FigureModels, PicturePanelsShowTheirImageThroughTheColourMapsOrAreDrawnPlain)
{
    const auto dir = std::filesystem::temp_directory_path() / "qoremu_panels";
    std::filesystem::create_directories(dir);
    const CDib indexed(WriteIndexedBmp(dir, 8)), fourBits(WriteIndexedBmp(dir, 4)), empty;
    ASSERT_EQ(indexed.GetBitCount(), 8);
    float aRed[256] = {}, aGreen[256] = {}, aBlue[256] = {};
    aRed[5] = 1.0f, aGreen[5] = 0.5f;
    const std::array<int, 3> kMapped = {255, 128, 0}, kPlain = {0, 255, 0};
    static const double s_aQuad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    static const double s_aFront[3] = {0, 0, 1};
    struct
    {
        const char* pName;
        SPanelPicture picture;
        std::array<int, 3> shown;
    } const aCases[] = {
        {"8 bits through the maps", {&indexed, aRed, aGreen, aBlue}, kMapped},
        {"empty bitmap", {&empty, aRed, aGreen, aBlue}, kPlain},
        {"no bitmap", {}, kPlain},
        {"a depth that is not sent", {&fourBits, aRed, aGreen, aBlue}, kPlain},
        {"8 bits without maps", {&indexed, nullptr, nullptr, nullptr}, kPlain},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SetUpFlatView(-2, 2, -2, 2);
        // an image defined before must not show through a plate that has none
        DrawPicturePanel(s_aQuad, s_aFront, aCases[0].picture, false, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(0, 1, 0);
        DrawPicturePanel(s_aQuad, s_aFront, c.picture, false, 1);
        EXPECT_EQ(PixelAt(32, 32), c.shown);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
    glDisable(GL_DEPTH_TEST);
    std::filesystem::remove_all(dir);

    // The plate on the other side mirrors s, so that the picture reads the right way from there.
    static const double s_aSign[4][3] = {{-0.38, 1.886, -0.656},
                                         {-0.38, 1.886, -0.536},
                                         {-0.38, 1.955, -0.536},
                                         {-0.38, 1.955, -0.656}};
    static const double s_aOut[3] = {-1, 0, 0};
    for (bool bOtherSide : {false, true})
    {
        SCOPED_TRACE(bOtherSide);
        const auto aPrims = CGlFeedback::Capture(
            [&] { DrawPicturePanel(s_aSign, s_aOut, {}, bOtherSide, 1); }, true);
        size_t nCorners = 0;
        for (const auto& prim : aPrims)
            for (const auto& v : prim.m_aVertices)
            {
                EXPECT_NEAR(v.p[0], bOtherSide ? 0.38 : -0.38, 1e-4);
                const double s = std::fabs(v.p[2] + 0.656) < 1e-4 ? 0.0 : 1.0;
                const double t = std::fabs(v.p[1] - 1.886) < 1e-4 ? 0.0 : 1.0;
                EXPECT_NEAR(v.n[0], bOtherSide ? 1.0 - s : s, 1e-6);
                EXPECT_NEAR(v.n[1], t, 1e-6);
                ++nCorners;
            }
        EXPECT_GE(nCorners, 4u);
    }
}

// Every picture is seen from outside the vehicle on the side its plate faces, the right way
// round: looked at straight on, the picture's lower left quarter shows on the left, its lower
// right quarter on the right and its upper half above them; nothing of the vehicle covers it,
// with the cabins and carriages down and raised.
TEST_F(FigureModels, EveryPictureIsSeenTheRightWayRoundFromOutside)
{
    const auto dir = std::filesystem::temp_directory_path() / "qoremu_plates";
    std::filesystem::create_directories(dir);
    const CDib quarters(WriteIndexedBmp(dir, 8, true));
    ASSERT_EQ(quarters.GetBitCount(), 8);
    float aRed[256] = {}, aGreen[256] = {}, aBlue[256] = {};
    aRed[5] = 1.0f, aGreen[5] = 0.5f;      // lower left: orange
    aRed[6] = 0.5f, aBlue[6] = 1.0f;       // lower right: purple
    aRed[7] = aGreen[7] = aBlue[7] = 1.0f; // upper half: white
    const SPanelPicture pic{&quarters, aRed, aGreen, aBlue};
    using Draw = std::function<void(CGLElement*, float)>; // with the lift L
    const Draw a100 = [&](CGLElement* p, float L)
    { DrawForm100Vehicle(p, nullptr, 0, 1, 1, 1, 0, L, 2, pic); };
    const Draw a101 = [&](CGLElement* p, float L)
    { DrawForm101Vehicle(p, nullptr, 0, 1, 1, 1, 0, L, 2, 0, 0, 1, pic, pic); };
    const Draw a102 = [&](CGLElement* p, float L)
    { DrawForm102Vehicle(p, nullptr, 0, 1, 1, 1, 0, L, 2, pic, pic); };
    const Draw a103 = [&](CGLElement* p, float L)
    { DrawForm103Vehicle(p, nullptr, 0, 1, 1, 1, 0, L, 2, pic, pic); };
    const Draw a104 = [&](CGLElement* p, float L)
    { DrawForm104Vehicle(p, nullptr, 0, 1, 1, 1, 0, L, 2, pic, pic); };
    enum EFacing
    {
        minusX,
        plusX,
        minusZ,
        plusZ
    };
    struct
    {
        const char* pName;
        const Draw* pDraw;
        EFacing facing;
        double a0, a1, y0, y1; // the plate across (z for the sides, x for the ends) and up
        bool bRises;           // the plate rises with L
    } const aCases[] = {
        {"Form 100 sign, -x", &a100, minusX, -0.656, -0.536, 1.886, 1.955, false},
        {"Form 100 sign, +x", &a100, plusX, -0.656, -0.536, 1.886, 1.955, false},
        {"Form 101 cab back", &a101, minusZ, 0.075, 0.525, 1.187, 1.279, false},
        {"Form 101 mast, -x", &a101, minusX, -0.464, -0.232, 1.518, 1.978, false},
        {"Form 101 mast, +x", &a101, plusX, -0.464, -0.232, 1.518, 1.978, false},
        {"Form 102 side, -x", &a102, minusX, -0.517, -0.363, 1.034, 1.364, false},
        {"Form 102 side, +x", &a102, plusX, -0.517, -0.363, 1.034, 1.364, false},
        {"Form 102 display", &a102, plusZ, 0.1595, 0.3795, 0.946, 1.012, true},
        {"Form 103 back", &a103, minusZ, -0.22, 0.22, 0.962, 1.066, false},
        {"Form 103 side, -x", &a103, minusX, -0.611, -0.429, 1.222, 1.612, false},
        {"Form 103 side, +x", &a103, plusX, -0.611, -0.429, 1.222, 1.612, false},
        {"Form 104 counterweight", &a104, minusZ, -0.22, 0.22, 1.023, 1.107, false},
        {"Form 104 mast, -x", &a104, minusX, 0.174, 0.29, 1.848, 1.911, false},
        {"Form 104 mast, +x", &a104, plusX, 0.174, 0.29, 1.848, 1.911, false},
    };
    for (const auto& c : aCases)
        for (float L : {0.0f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << c.pName << ", L " << L);
            // The view looks at the plate straight on, its window just the plate: the screen's
            // x runs along +z seen from -x, along -z from +x, along -x from behind, along +x
            // from the front.
            const bool bAlongZ = c.facing == minusX || c.facing == plusX;
            const bool bReversed = c.facing == plusX || c.facing == minusZ;
            const double u0 = bReversed ? -c.a1 : c.a0, u1 = bReversed ? -c.a0 : c.a1;
            const double dRise = c.bRises ? L : 0.0;
            SetUpFlatView(u0, u1, c.y0 + dRise, c.y1 + dRise);
            if (bAlongZ)
                glRotated(c.facing == minusX ? 90.0 : -90.0, 0, 1, 0);
            else if (c.facing == minusZ)
                glRotated(180.0, 0, 1, 0);
            (*c.pDraw)(&m_element, L);
            EXPECT_EQ(PixelAt(16, 16), (std::array<int, 3>{255, 128, 0}));
            EXPECT_EQ(PixelAt(48, 16), (std::array<int, 3>{128, 0, 255}));
            EXPECT_EQ(PixelAt(16, 48), (std::array<int, 3>{255, 255, 255}));
            EXPECT_EQ(PixelAt(48, 48), (std::array<int, 3>{255, 255, 255}));
        }
    glDisable(GL_DEPTH_TEST);
    std::filesystem::remove_all(dir);
}

// The standing operators stand where their vehicle's platform or cabin has them, facing its way,
// at 0.8 of the figure's size whatever the element's scale: the head (radius 0.12) 1.384 above
// the standing point, the cap's visor ahead of it.
TEST_F(FigureModels, StandingOperatorsStandAtTheirPlacesAtFourFifthsWhateverTheScale)
{
    const float L = 0.3f;
    struct
    {
        const char* pName;
        std::function<void(CGLElement*)> draw;
        double x, y, z; // the standing point
        double dAhead;  // +1 facing +z, -1 facing -z
    } const aCases[] = {
        {"Form 100",
         [L](CGLElement* p) { DrawForm100Vehicle(p, nullptr, 0, 1, 0, 1, 0, L, 2, {}); }, -0.2475,
         0.345, -1.306, 1},
        {"Form 101",
         [L](CGLElement* p)
         { DrawForm101Vehicle(p, nullptr, 0, 1, 0, 1, 0, L, 2, 0, 0, 1, {}, {}); },
         -0.2625, 0.3818, -1.392, 1},
        {"Form 102",
         [L](CGLElement* p) { DrawForm102Vehicle(p, nullptr, 0, 1, 0, 1, 0, L, 2, {}, {}); }, 0,
         0.187 + L, -0.132, 1},
        {"Form 103",
         [L](CGLElement* p) { DrawForm103Vehicle(p, nullptr, 0, 1, 0, 1, 0, L, 2, {}, {}); }, 0,
         0.221 + L, 0.104, -1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CModelElement element;
        // the worker draws its figure under its scale: x, its Z scale upwards, its Y scale along z
        element.m_fXScale = 2.0f, element.m_fZScale = 3.0f, element.m_fYScale = 4.0f;
        const Prims aPrims = CGlFeedback::Capture(
            [&]
            {
                glScaled(2.0, 3.0, 4.0);
                c.draw(&element);
            });
        const double hx = 2.0 * c.x, hy = 3.0 * c.y + 0.8 * 1.73, hz = 4.0 * c.z;
        size_t nOnHead = 0;
        SFigureExtent visor; // the top of the visor, 0.8 x 1.824 above the standing point
        for (const auto& prim : aPrims)
            for (const auto& v : prim.m_aVertices)
            {
                nOnHead +=
                    std::fabs(std::hypot(v.p[0] - hx, v.p[1] - hy, v.p[2] - hz) - 0.12) < 1e-4;
                if (std::fabs(v.p[1] - (3.0 * c.y + 0.8 * 1.824)) < 2e-4 &&
                    std::fabs(v.p[0] - hx) < 0.1 && std::fabs(v.p[2] - hz) < 0.2)
                    visor.lo[2] = std::min(visor.lo[2], v.p[2]),
                    visor.hi[2] = std::max(visor.hi[2], v.p[2]);
            }
        EXPECT_GT(nOnHead, 100u);
        // 0.8 x (0.15 -+ 0.055) ahead of the head's centre
        EXPECT_NEAR(c.dAhead > 0 ? visor.lo[2] : -visor.hi[2], c.dAhead * hz + 0.076, 1e-4);
        EXPECT_NEAR(c.dAhead > 0 ? visor.hi[2] : -visor.lo[2], c.dAhead * hz + 0.164, 1e-4);
    }
}

TEST_F(FigureModels, Form100OperatorWearsLightBlueAndTheVehicleKeepsItsColour1)
{
    CModelElement element; // Color1 blue
    // from above: the operator's cap between the guard's cross bars
    SetUpFlatView(-1, 1, -0.5, 1.5);
    glRotated(90, 1, 0, 0);
    DrawForm100Vehicle(&element, nullptr, 0, 1, 1, 1, 0, 0.3f, 2, {});
    EXPECT_EQ(PixelAt(static_cast<int>((-0.2475 + 1) * 32), static_cast<int>((1.25 + 0.5) * 32)),
              (std::array<int, 3>{128, 230, 255}));
    // from the -x side: the side wall, drawn after the operator, in the vehicle's Color1
    SetUpFlatView(-2, 2, 0, 4);
    glRotated(90, 0, 1, 0);
    DrawForm100Vehicle(&element, nullptr, 0, 1, 1, 1, 0, 0.3f, 2, {});
    EXPECT_EQ(PixelAt(static_cast<int>((-1.2 + 2) * 16), static_cast<int>(0.8 * 16)),
              (std::array<int, 3>{0, 0, 255}));
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(element.m_fColor1R, 0.0f);
    EXPECT_EQ(element.m_fColor1G, 0.0f);
    EXPECT_EQ(element.m_fColor1B, 1.0f);
}

void RegisterVehiclePictures(); // generated by qoremu_add_resources

TEST_F(FigureModels, VehiclePicturesLoadFromTheResourcesWithTheirEightBits)
{
    RegisterVehiclePictures();
    struct
    {
        int nId, nWidth, nHeight;
    } const aCases[] = {{356, 64, 16}, {357, 64, 32}, {358, 64, 16}, {359, 64, 32}, {360, 32, 64}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        const CDib dib(c.nId);
        EXPECT_EQ(dib.GetBitCount(), 8);
        EXPECT_EQ(dib.GetWidth(), c.nWidth);
        EXPECT_EQ(dib.GetHeight(), c.nHeight);
        EXPECT_TRUE(dib.IsPowerOfTwoSize());
    }
    // Through the maps built from its palette, the sign shows its background colour inside
    // its black border.
    const CDib sign(357);
    float aRed[256], aGreen[256], aBlue[256];
    BuildPictureColourMaps(sign, aRed, aGreen, aBlue);
    static const double s_aQuad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    static const double s_aFront[3] = {0, 0, 1};
    SetUpFlatView(-1, 1, -1, 1);
    DrawPicturePanel(s_aQuad, s_aFront, {&sign, aRed, aGreen, aBlue}, false, 1);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(PixelAt(5, 5), (std::array<int, 3>{30, 110, 220}));
    EXPECT_EQ(PixelAt(0, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(FigureModels, Form102CabinAndItsDisplayRiseWithTheLiftAndNothingElse)
{
    auto draw = [&](float L)
    {
        return CGlFeedback::Capture(
            [&] { DrawForm102Vehicle(&m_element, nullptr, 0, 1, 0, 1, 0, L, 2, {}, {}); });
    };
    const Prims aLow = draw(0.0f), aHigh = draw(0.5f);
    const SComparison cmp = Compare(aLow, aHigh, {0, 0.5, 0});
    EXPECT_EQ(cmp.nChanged, 0u);
    EXPECT_GT(cmp.nSame, 0u) << "body, mast, wheels and the side pictures stay";
    EXPECT_NEAR(cmp.moved.lo[1], 0.522, 1e-4);  // the tines at 0.022 + L
    EXPECT_NEAR(cmp.moved.lo[2], -0.352, 1e-4); // the cabin's back, in front of the mast
    EXPECT_NEAR(cmp.moved.hi[1], 2.612, 1e-4);  // the overhead frame
    // the display: the one plate at z 0.2706
    auto display = [](const Prims& aPrims)
    {
        SFigureExtent e;
        for (const auto& prim : aPrims)
        {
            bool bOn = !prim.m_aVertices.empty();
            for (const auto& v : prim.m_aVertices)
                bOn = bOn && std::fabs(v.p[2] - 0.2706) < 1e-4;
            if (bOn)
                e.Add(prim);
        }
        return e;
    };
    EXPECT_NEAR(display(aLow).lo[1], 0.946, 1e-4);
    EXPECT_NEAR(display(aHigh).lo[1], 1.446, 1e-4);
    EXPECT_NEAR(display(aHigh).hi[1], 1.512, 1e-4);
}

TEST_F(FigureModels, Form104SeatsItsDriverInTheVehiclesOwnColour1)
{
    CModelElement element; // Color1 blue
    const auto aPrims = CGlFeedback::Capture(
        [&] { DrawForm104Vehicle(&element, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {}); });
    // the head (radius 0.8 x 0.15) above the seat: its centre at 1.102 + 0.8 x (1.73 - 0.78)
    size_t nOnHead = 0;
    for (const auto& prim : aPrims)
        for (const auto& v : prim.m_aVertices)
            nOnHead += std::fabs(std::hypot(v.p[0], v.p[1] - 1.862, v.p[2] + 0.6525) - 0.12) < 1e-4;
    EXPECT_GT(nOnHead, 100u);
    // seen from the front, flat: the shirt in Color1, not the operators' light blue
    SetUpFlatView(-1, 1, 0.5, 2.5);
    DrawForm104Vehicle(&element, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {});
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(PixelAt(32, static_cast<int>((1.55 - 0.5) * 32)), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(FigureModels, Form101MovesWithTheReachOnlyWhileItsFlagIsSet)
{
    for (unsigned char bReach : {0, 1})
    {
        SCOPED_TRACE(static_cast<int>(bReach));
        CModelElement element;
        CTestLoad load;
        element.m_pHeldObject1 = &load;
        auto draw = [&](float R)
        {
            return CGlFeedback::Capture(
                [&] {
                    DrawForm101Vehicle(&element, nullptr, 0, 1, 1, 1, R, 0.4f, 2, 90, 0.3f, bReach,
                                       {}, {});
                });
        };
        const Prims aNear = draw(0.0f);
        const SComparison cmp = Compare(aNear, draw(0.7f), {0, 0, 0.7});
        EXPECT_EQ(cmp.nChanged, 0u);
        EXPECT_EQ(bReach ? cmp.nMoved : cmp.nSame, aNear.size());
        element.m_pHeldObject1 = nullptr;
    }
}

// The models' overall extents at rest: the turret truck 1.5 wide from the cab's back to the
// forks' ends and 3.47 high with its mast; the order pickers 1.1 wide, the longer one 2.652
// high with its mast, its rear picture just behind its body's back at -1.508.
TEST_F(FigureModels, VehiclesKeepTheirOverallExtents)
{
    constexpr double kAny = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* pName;
        std::function<void(CGLElement*)> draw;
        std::array<double, 3> lo, hi;
    } const aCases[] = {
        {"Form 101",
         [](CGLElement* p)
         { DrawForm101Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0, 2, 0, 0, 1, {}, {}); },
         {-0.75, 0, -1.595},
         {0.75, 3.47, 1.365}},
        // its "2.612 high" is not reached by the parts given at rest: not checked
        {"Form 102",
         [](CGLElement* p) { DrawForm102Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {}); },
         {-0.55, 0, -1.144},
         {0.55, kAny, 1.144}},
        {"Form 103",
         [](CGLElement* p) { DrawForm103Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {}); },
         {-0.55, 0, -1.511},
         {0.55, 2.652, 1.196}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SFigureExtent e;
        for (const auto& prim : CGlFeedback::Capture([&] { c.draw(&m_element); }))
            e.Add(prim);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(e.lo[k], c.lo[k], 1e-3) << k; // the wheels' corners dip a little
            if (!std::isnan(c.hi[k]))
            {
                EXPECT_NEAR(e.hi[k], c.hi[k], 1e-4) << k;
            }
        }
    }
}

// The rear bodies of the order pickers and the seated truck's counterweight are bevelled at their
// back corners, and the order pickers' front wheels sit in wedge-shaped housings.
TEST_F(FigureModels, OrderPickersAndTheSeatedTruckShowBevelsAndWedgeHousings)
{
    struct
    {
        const char* pName;
        std::function<void(CGLElement*)> draw;
        double zBack;    // the rear end of the body
        double dHousing; // the front wheels' diameter, 0 without housings
    } const aCases[] = {
        {"Form 102",
         [](CGLElement* p) { DrawForm102Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {}); }, -1.144,
         0.088},
        {"Form 103",
         [](CGLElement* p) { DrawForm103Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {}); }, -1.508,
         0.104},
        {"Form 104",
         [](CGLElement* p) { DrawForm104Vehicle(p, nullptr, 0, 1, 0, 1, 0, 0, 2, {}, {}); }, -1.583,
         0.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CModelElement element;
        const Prims aPrims = CGlFeedback::Capture([&] { c.draw(&element); });
        int aBevels[2] = {}, aHousings[2] = {}; // faces at -x and at +x
        for (const auto& prim : aPrims)
        {
            const auto& v = prim.m_aVertices;
            if (prim.m_kind != SFeedbackPrim::polygon || v.size() < 3)
                continue;
            const double a[3] = {v[1].p[0] - v[0].p[0], v[1].p[1] - v[0].p[1],
                                 v[1].p[2] - v[0].p[2]};
            const double b[3] = {v[2].p[0] - v[0].p[0], v[2].p[1] - v[0].p[1],
                                 v[2].p[2] - v[0].p[2]};
            double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                           a[0] * b[1] - a[1] * b[0]};
            const double dLen = std::hypot(n[0], n[1], n[2]);
            if (dLen < 1e-9)
                continue;
            for (double& k : n)
                k = std::fabs(k / dLen);
            bool bRear = true, bPlusX = true, bMinusX = true, bOverWheel = true;
            for (const auto& w : v)
            {
                bRear = bRear && w.p[2] < c.zBack + 0.11;
                bPlusX = bPlusX && w.p[0] > 1e-6;
                bMinusX = bMinusX && w.p[0] < -1e-6;
                bOverWheel = bOverWheel && std::fabs(w.p[0]) > 0.286 - 1e-4 &&
                             std::fabs(w.p[0]) < 0.44 + 1e-4 && w.p[1] > -1e-4;
            }
            const int nSide = bPlusX ? 1 : 0;
            if (!bPlusX && !bMinusX)
                continue;
            // an upright face cut across a corner of the body, half way between x and z (to
            // the float precision of the corners fed back)
            if (bRear && n[1] < 1e-6 && std::fabs(n[0] - n[2]) < 1e-5)
                ++aBevels[nSide];
            // a face sloping down towards the fork tips: neither level, upright nor at the
            // eighth turns of the eight-sided wheels
            if (bOverWheel && n[0] < 1e-6 && n[1] > 0.1 && n[2] > 0.1 &&
                std::fabs(n[1] - n[2]) > 0.1)
                ++aHousings[nSide];
        }
        EXPECT_GT(aBevels[0], 0);
        EXPECT_GT(aBevels[1], 0);
        if (c.dHousing > 0.0)
        {
            EXPECT_GT(aHousings[0], 0);
            EXPECT_GT(aHousings[1], 0);
        }
    }
}
