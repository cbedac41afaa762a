/*
 * Draws the instruction-list worker in its Forms 1 to 9 through an OpenGL feedback capture and
 * compares the primitives with hand-written part lists. Small builders assemble the shared chassis
 * pieces, and per-Form tables add the rest along with the expected feet and load points. A test
 * makes the GL context current, sets up a worker, gives it a recording load and captures its Draw.
 * The captured primitives then go to the part, figure and skin checks, while the load's recorded
 * matrix shows where it was carried. Expected places are in the worker's unscaled frame, so the
 * capture undoes the worker's scale first.
 */
#include "tests/support/GlContext.h"
#include "tests/support/ModelPartCheck.h"
#include "workers/GLInstructionListMan.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Vec = PartVec;
using SPart = SModelPart;
using Prims = std::vector<SFeedbackPrim>;

// Fixed colours of the models, which do not follow the three colours set on the worker.
const Vec kGrey = {0.8, 0.8, 0.8}, kWheel = {0.5, 0.5, 0.5}, kSheet = {0.0, 0.24, 0.45};
// The three colours set on the worker. They are pure blue, red and green, so a part drawn in the
// wrong one of them cannot pass for the right one.
const Vec kC1 = {0.0, 0.0, 1.0}, kC2 = {1.0, 0.0, 0.0}, kC3 = {0.0, 1.0, 0.0};

// A load that records the frame it is drawn in.
class CRecordingLoad : public CGLElement
{
public:
    // Reads the modelview matrix at the moment the worker draws its load, which is the only time
    // it holds the load's frame.
    void Draw(CQoremuView*) const override
    {
        ++m_nDraws;
        glGetDoublev(GL_MODELVIEW_MATRIX, m_adAt.data());
    }
    // Mutable because Draw is const. The count tells a load drawn once from one left out or drawn
    // twice, which the matrix alone would not show.
    mutable int m_nDraws = 0;
    // OpenGL stores the matrix by columns: elements 12 to 14 are the load's origin, and elements 0
    // to 2 show where its own x axis, the length, points and how far it is scaled.
    mutable std::array<double, 16> m_adAt{};
};

void Append(std::vector<SPart>& a, const std::vector<SPart>& b)
{
    // The two lists must be different objects, since inserting a vector's own range into itself is
    // undefined.
    a.insert(a.end(), b.begin(), b.end());
}

// Whether anything is drawn in the figure's skin colour: a model without a figure has none.
bool ShowsSkin(const Prims& aPrims)
{
    // One matching vertex is enough. The 0.01 margin absorbs rounding yet keeps the other reds
    // apart: the second worker colour has green 0 and the hand truck's orange has green 0.39,
    // against 0.62 for skin.
    for (const auto& prim : aPrims)
        for (const auto& v : prim.m_aVertices)
            if (std::fabs(v.c[0] - 1.0) < 0.01 && std::fabs(v.c[1] - 0.62) < 0.01 &&
                std::fabs(v.c[2] - 0.62) < 0.01)
                return true;
    return false;
}

SPart Wheel(const char* pName, double x0, double x1, double yc, double zc)
{
    return PartWheel(pName, x0, x1, yc, zc, 0.1, kWheel);
}

// A third, shared by several z bounds: the stand-on body ends at -kT, where the Form 1 platform
// begins, and the side rails run forward to +kT.
const double kT = 1.0 / 3.0;

SPart Nose(double y0, double y1)
{
    // The outline is a list of x, z pairs. It narrows from 1.2 wide at z = -1, the back face of
    // the body, to 0.4 wide at z = -1.2, and stands between y0 and y1.
    return {SModelPart::prism,
            "rear nose",
            {0, y0, 0},
            {0, y1, 0},
            {0.6, -1, -0.6, -1, -0.2, -1.2, 0.2, -1.2},
            kC3};
}

// The rails, front wheels, body and nose of the stand-on trucks.
std::vector<SPart> StandOnChassis(const Vec& rails, double dWheel)
{
    std::vector<SPart> a = PartPair("side rail", 0.48, 0.6, 0.05, 0.1167, -1, kT, rails);
    a.push_back(Wheel("front wheel", -0.5723, -0.48, 0.05, 0.2));
    // The +x wheel is not the mirror image of the other, and its inner side differs by Form, so it
    // is passed in: 0.5077 gives 0.5077 to 0.6 for Form 1, 0.4801 gives 0.4801 to 0.5724 for Form
    // 4.
    a.push_back(Wheel("front wheel", dWheel, dWheel + 0.0923, 0.05, 0.2));
    a.push_back(PartBox("body", -0.6, 0.6, 0.1167, 0.7833, -1, -kT, kC3));
    a.push_back(Nose(0.1167, 0.7833));
    return a;
}

// Compartment, guard, posts and wheels of the trucks with a stand-up compartment.
std::vector<SPart> Compartment(bool bTurret)
{
    // Without a turret some panels sit 0.01 off: the -x side and the guard posts higher, the floor
    // and the guard lower. The floor then spans 0.04 to 0.0733 instead of 0.05 to 0.0833.
    const double d = bTurret ? 0.0 : 0.01;
    std::vector<SPart> a =
        PartPair("outrigger rail", 0.48, 0.6, 0.05, 0.1167, -1.2, bTurret ? 0.1333 : 0.26, kC3);
    a.push_back(PartBox("front block", -0.48, 0.48, 0.05, 1.175, -0.9167, -0.5833, kC3));
    // The sides differ in width, 0.42 here and 0.12 at -x, which leaves an opening from -0.36 to
    // 0.06. Its middle, x = -0.15, is where the cases expect the operator's feet.
    a.push_back(PartBox("side at +x", 0.06, 0.48, 0.05, 1.175, -1.25, -0.9167, kC3));
    a.push_back(PartBox("side at -x", -0.48, -0.36, 0.05 + d, 1.175 + d, -1.25, -0.9167, kC3));
    a.push_back(PartBox("floor", -0.48, 0.48, 0.05 - d, 0.0833 - d, -1.25, -0.5833, kC3));
    a.push_back(PartBox("guard", -0.52, 0.48, 2.05 - d, 2.1 - d, -1.0278, -0.5833, kC3));
    a.push_back(PartBox("guard post", 0.44, 0.48, 0.05 + d, 2.05 + d, -0.6233, -0.5833, kC3));
    a.push_back(PartBox("guard post", -0.52, -0.48, 0.05 + d, 2.05 + d, -0.6233, -0.5833, kC3));
    for (double zc : {0.0, -1.0})
    {
        // The wheels are listed singly because the two sides are no mirror images: the +x ones lie
        // 0.01 lower and are offset by 0.0077 outwards.
        a.push_back(Wheel("wheel", -0.5823, -0.49, 0.05, zc));
        a.push_back(Wheel("wheel", 0.4977, 0.59, 0.04, zc));
    }
    return a;
}

// One truck setup with what it should draw. The expectations are functions because the lift is
// known only once the worker has raised its forks. They leave out the reach of a truck that moves
// as a whole; the test adds that to z afterwards.
struct STruckCase
{
    const char* pName;
    int nForm;
    float R, S, T; // reach, head shift, head turn
    int nState;    // run state
    bool bTurned;  // turned-state flag
    float fScale;  // the worker's three scales
    // the parts for lift L and mast height H, the operator's feet (none: y < -1) and the load
    std::function<std::vector<SPart>(double L, double H)> parts;
    // Points in the worker's frame, at the height the lift gives them. The load point is where the
    // origin of a load of zero length belongs.
    std::function<Vec(double L)> feet, load;
};
} // namespace

// Each lift-truck Form of the instruction-list worker, drawn by the worker as a view draws it,
// with its reach, lift, mast height, head turn and shift and its run state: every part at its
// place and in its colour, the operator standing where the truck carries it at 0.8 of its size
// whatever the worker's scale, and the load on the forks.
TEST(WorkerTrucks, EachTruckFormDrawsItsPartsOperatorAndLoadWhereTheyBelong)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // A y of -9 lies below the -1 limit that the test takes as "no figure expected".
    const Vec kNoOperator = {0, -9, 0};
    auto form1 = [](double L, double H)
    {
        // Fork parts follow L and the mast top follows H, while the crossbar and platform stay
        // put. With H = 2.6 the posts end at 2.7167 and the top bar lies from there to 2.8167.
        std::vector<SPart> a = StandOnChassis(kGrey, 0.5077);
        Append(a, PartPair("fork tine", 0.36, 0.48, 0.1167 + L, 0.1667 + L, 0.2, 1, kC2));
        Append(a, PartPair("fork upright", 0.36, 0.48, 0.1167 + L, 0.5167 + L, 0.2, 0.25, kC2));
        Append(a, PartPair("mast post", 0.48, 0.6, 0.1167, 0.1167 + H, 0.0667, 0.1667, kGrey));
        a.push_back(PartBox("mast crossbar", -0.6, 0.6, 1.1167, 1.1967, 0.0667, 0.1467, kGrey));
        a.push_back(
            PartBox("mast top bar", -0.6, 0.6, 0.1167 + H, 0.2167 + H, 0.0667, 0.1667, kGrey));
        a.push_back(PartBox("platform", -0.48, 0.48, 0.2167, 0.2833, -kT, 0.1667, kGrey));
        return a;
    };
    auto form2 = [](double R)
    {
        // R is captured by value because the returned function outlives this call. The reach moves
        // the mast and forks but not the compartment, so it is applied here and not to the whole
        // truck: tines from -0.44 to 0.31 come to lie from -0.04 to 0.71.
        return [R](double L, double H)
        {
            std::vector<SPart> a = Compartment(false);
            std::vector<SPart> mast =
                PartPair("mast post", 0.48, 0.6, 0.1167, 0.1167 + H, -0.5733, -0.4733, kC2);
            mast.push_back(PartBox("mast crossbar", -0.6, 0.6, 1.45, 1.53, -0.5733, -0.4933, kC2));
            mast.push_back(
                PartBox("mast top bar", -0.6, 0.6, 0.1167 + H, 0.2167 + H, -0.5733, -0.4733, kC2));
            mast.push_back(
                PartBox("fork carriage", -0.6, 0.6, 0.1167 + L, 0.3833 + L, -0.48, -0.38, kC2));
            Append(mast,
                   PartPair("fork tine", 0.48, 0.6, 0.1167 + L, 0.1667 + L, -0.44, 0.31, kC2));
            Append(a, PartsShifted(mast, R));
            return a;
        };
    };
    // Form 3: the head (back plate and tines) turned a quarter about (-0.12 - S, 0.4) or not
    auto form3 = [](double S, bool bQuarter)
    {
        return [S, bQuarter](double L, double H)
        {
            std::vector<SPart> a = Compartment(true);
            Append(a, PartPair("mast post", 0.48, 0.6, 0.1167, 0.1167 + H, -kT, -0.2333, kC3));
            // Unlike the fixed crossbars of Forms 1, 2 and 4, this one sits at two thirds of the
            // mast height: 0.1167 + 1.7333 = 1.85 for H = 2.6.
            a.push_back(PartBox("mast crossbar", -0.6, 0.6, 0.1167 + 2 * H / 3, 0.1967 + 2 * H / 3,
                                -kT, -0.2533, kC3));
            a.push_back(
                PartBox("mast top bar", -0.6, 0.6, 0.1167 + H, 0.2167 + H, -kT, -0.2333, kC3));
            a.push_back(
                PartBox("fork carriage", -0.6, 0.6, 0.1167 + L, 0.6167 + L, -0.3, -0.2, kC2));
            // The arm slides sideways with the head but does not turn with it, so it stays out of
            // the head list. The carriage behind it does neither.
            a.push_back(
                PartBox("head arm", -0.06 - S, 0.06 - S, 0.1167 + L, 0.5167 + L, -0.3, 0.4, kC2));
            std::vector<SPart> head = {
                PartBox("back plate", -0.48 - S, 0.48 - S, 0.1167 + L, 0.3167 + L, 0.4, 0.5, kC2),
                PartBox("tine", 0.36 - S, 0.48 - S, 0.1167 + L, 0.1667 + L, 0.4, 1.15, kC2),
                PartBox("tine", -0.48 - S, -0.36 - S, 0.1167 + L, 0.1667 + L, 0.4, 1.15, kC2)};
            // The turn takes an offset (dx, dz) from the pivot to (dz, -dx), so tines that pointed
            // ahead point towards +x.
            for (SPart& part : head)
                a.push_back(bQuarter ? PartQuarterTurned(part, -0.12 - S, 0.4) : part);
            return a;
        };
    };
    auto form4 = [](double L, double H)
    {
        // The platform, its posts and the guard roof rise with the forks, which is why this Form's
        // expected feet depend on the lift as well.
        std::vector<SPart> a = StandOnChassis(kC3, 0.4801);
        Append(a, PartPair("mast post", 0.48, 0.6, 0.1167, 0.1167 + H, -kT, -0.2333, kC3));
        a.push_back(PartBox("mast crossbar", -0.6, 0.6, 1.1167, 1.1967, -kT, -0.2533, kC3));
        a.push_back(PartBox("mast top bar", -0.6, 0.6, 0.1167 + H, 0.2167 + H, -kT, -0.2333, kC3));
        Append(a, PartPair("fork tine", 0.36, 0.48, 0.1167 + L, 0.1667 + L, 0.3, 0.9, kC2));
        a.push_back(
            PartBox("fork cross-piece", -0.48, 0.48, 0.1167 + L, 0.1667 + L, 0.3, 0.42, kC2));
        a.push_back(PartBox("platform", -0.48, 0.48, 0.1167 + L, 0.1667 + L, -0.22, 0.3425, kC2));
        a.push_back(PartBox("guard roof", -0.48, 0.48, 2.1167 + L, 2.1833 + L, -0.22, 0.3425, kC2));
        Append(a, PartPair("platform post", 0.36, 0.48, 0.1167 + L, 2.1167 + L, -0.22, -0.12, kC2));
        return a;
    };
    auto form7 = [](double S, bool bQuarter)
    {
        return [S, bQuarter](double L, double H)
        {
            std::vector<SPart> a = Compartment(true);
            Append(a, PartPair("mast post", 0.36, 0.48, 0.05, 0.85 + H, -kT, -0.2333, kC3));
            a.push_back(
                PartBox("mast top bar", -0.48, 0.48, 0.85 + H, 0.95 + H, -kT, -0.2333, kC3));
            a.push_back(PartBox("mast foot bar", -0.48, 0.48, 0.05, 0.25, -kT, -0.2333, kC3));
            a.push_back(PartBox("mast crossbar", -0.48, 0.48, 0.05 + 2 * H / 3, 0.13 + 2 * H / 3,
                                -kT, -0.2533, kC3));
            a.push_back(PartBox("carriage", -0.6, 0.6, 0.3167 + L, 0.9167 + L, -0.3, -0.2, kC2));
            // The column is centred on x = -S, z = 0.4333, the point the head turns about, so it
            // is expected in the same place whether the head is turned or not.
            a.push_back({SModelPart::column,
                         "turntable column",
                         {-0.0667 - S, 0.3167 + L, 0.3667},
                         {0.0667 - S, 0.9167 + L, 0.5},
                         {},
                         kC2});
            a.push_back(PartBox("head arm", -0.0667 - S, 0.0667 - S, 0.3167 + L, 0.9167 + L, -0.25,
                                0.4, kC2));
            std::vector<SPart> head = {
                PartBox("plate", -0.35 - S, 0.35 - S, 0.2167 + L, 0.55 + L, 0.5, 0.58, kC2)};
            // The two tines are 0.12 wide and lie evenly about x = -S, from 0.18 to 0.3 on either
            // side. Each hangs from the plate by its own link and upright, and the whole group
            // turns together.
            for (double x0 : {0.18 - S, -0.3 - S})
            {
                head.push_back(
                    PartBox("tine", x0, x0 + 0.12, 0.1167 + L, 0.1367 + L, 0.58, 1.42, kC2));
                head.push_back(
                    PartBox("tine upright", x0, x0 + 0.12, 0.1367 + L, 0.57 + L, 0.58, 0.6, kC2));
                head.push_back(
                    PartBox("top link", x0, x0 + 0.12, 0.55 + L, 0.57 + L, 0.5, 0.58, kC2));
            }
            for (SPart& part : head)
                a.push_back(bQuarter ? PartQuarterTurned(part, -S, 0.4333) : part);
            return a;
        };
    };
    auto form8 = [](double L, double H)
    {
        std::vector<SPart> a = PartPair("side rail", 0.48, 0.6, 0.05, 0.1167, -1, kT, kGrey);
        for (double zc : {0.25, -0.95})
        {
            a.push_back(Wheel("wheel", -0.5862, -0.4938, 0.05, zc));
            a.push_back(Wheel("wheel", 0.4938, 0.5862, 0.05, zc));
        }
        Append(a, PartPair("fork tine", 0.24, 0.36, 0.1167 + L, 0.1367 + L, 0.25, 1.25, kC2));
        Append(a, PartPair("fork upright", 0.24, 0.36, 0.1167 + L, 0.5167 + L, 0.25, 0.27, kC2));
        a.push_back(PartBox("upper plate", -0.54, 0.54, 0.5167 + L, 0.9167 + L, 0.2, 0.25, kGrey));
        a.push_back(PartBox("lower plate", -0.42, 0.42, 0.2167 + L, 0.5167 + L, 0.2, 0.25, kGrey));
        a.push_back(PartBox("body", -0.6, 0.6, 0.1167, 1.2067, -1, -kT, kC3));
        a.push_back(PartBox("top sheet", -0.6, 0.6, 1.2067, 1.2167, -1, -kT, kSheet));
        a.push_back(Nose(0.1167, 1.0167));
        // The sheet over the nose slopes from 1.2167 at the body down to 1.0167 at the tip, so it
        // is checked by its corners and not as a box.
        for (const Vec& p : {Vec{0.2, 1.0167, -1.2}, Vec{-0.2, 1.0167, -1.2}, Vec{0.6, 1.2167, -1},
                             Vec{-0.6, 1.2167, -1}, Vec{0.2, 1.2167, -1}, Vec{-0.2, 1.2167, -1}})
            a.push_back(PartCorner("nose top", p, kSheet));
        // H is the top of the whole mast here, not the length of its posts: for H = 2.6 the posts
        // end at 2.5 and the bar fills the last 0.1.
        Append(a, PartPair("mast post", 0.36, 0.48, 0.0833, H - 0.1, 0.0967, 0.1967, kC1));
        a.push_back(PartBox("mast top bar", -0.48, 0.48, H - 0.1, H, 0.0967, 0.1967, kC1));
        a.push_back(PartBox("cover plate", -0.42, 0.42, 0.1667, 0.2333, -kT, 0.0967, kC1));
        return a;
    };
    const float S = 0.6f;
    const STruckCase aCases[] = {
        {"Form 1", 1, 0.4f, 0, 0, 0, false, 1.0f, form1,
         [](double) {
             return Vec{0, 0.2833, -0.2667};
         },
         [](double L) {
             return Vec{0, 0.1667 + L, 0.3};
         }},
        {"Form 2", 2, 0.4f, 0, 0, 0, false, 1.0f, form2(0.4),
         [](double) {
             return Vec{-0.15, 0.1233, -1.1667};
         },
         [](double L) {
             // The 0.4 is this truck's reach, written into the point because the test adds none
             // for Form 2.
             return Vec{0, 0.1667 + L, -0.3 + 0.4};
         }},
        {"Form 3 reaching", 3, 0.4f, S, 90, 4, false, 1.0f, form3(S, false),
         [](double) {
             return Vec{-0.15, 0.1233, -1.1667};
         },
         [=](double L) {
             // A head turn of 90 without the turned flag leaves the head of Form 3 straight. Run
             // state 4 counts as reaching, so the test adds 0.4 and expects the load at z = 0.9.
             return Vec{-S, 0.1667 + L, 0.5};
         }},
        {"Form 3 out of its approach", 3, 0.4f, S, 0, 0, false, 1.0f, form3(S, false),
         [](double) {
             return Vec{-0.15, 0.1233, -1.1667};
         },
         [=](double L) {
             // Run state 0 is below 3, so the same reach of 0.4 is not added and the load stays at
             // z = 0.5.
             return Vec{-S, 0.1667 + L, 0.5};
         }},
        {"Form 3 turned", 3, 0.4f, S, 90, 4, true, 1.0f, form3(S, true),
         [](double) {
             return Vec{-0.15, 0.1233, -1.1667};
         },
         [=](double L) {
             // The straight load point (-S, 0.5) lies (0.12, 0.1) from the pivot (-0.12 - S, 0.4);
             // a quarter turn makes that (0.1, -0.12). With S = 0.6 the load is expected at x =
             // -0.62, z = 0.28.
             return Vec{-0.12 - S + 0.1, 0.1667 + L, 0.4 - 0.12};
         }},
        {"Form 4", 4, 0.4f, 0, 0, 0, false, 1.0f, form4,
         [](double L) {
             return Vec{0, 0.1833 + L, 0.0067};
         },
         [](double L) {
             return Vec{0, 0.1667 + L, 0.255};
         }},
        {"Form 7", 7, 0.4f, -S, 0, 5, false, 1.0f, form7(-S, false),
         [](double) {
             return Vec{-0.15, 0.0567, -1.1667};
         },
         [=](double L) {
             // The shift is set to -S in this row, so the head moves towards +x. That covers the
             // opposite sign to the other turret rows.
             return Vec{S, 0.1367 + L, 0.6};
         }},
        // the high turret shows its head turn whatever the turned-state flag says
        {"Form 7 turned", 7, 0.4f, S, 90, 3, false, 1.0f, form7(S, true),
         [](double) {
             return Vec{-0.15, 0.0567, -1.1667};
         },
         [=](double L) {
             // The straight point lies 0.1667 ahead of the pivot, and the quarter turn puts that
             // distance along +x. State 3 without the flag still reaches, so 0.4 is added to z.
             return Vec{-S + 0.1667, 0.1367 + L, 0.4333};
         }},
        {"Form 8", 8, 0.4f, 0, 0, 0, false, 1.0f, form8, [=](double) { return kNoOperator; },
         [](double L) {
             return Vec{0, 0.1367 + L, 0.3};
         }},
        // a scaled worker scales its truck, not its operator
        {"Form 1 scaled", 1, 0.0f, 0, 0, 0, false, 2.0f, form1,
         [](double) {
             return Vec{0, 0.2833, -0.2667};
         },
         [](double L) {
             return Vec{0, 0.1667 + L, 0.3};
         }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CGLInstructionListMan w;
        w.SetForm(c.nForm);
        w.SetColor1(kC1[0], kC1[1], kC1[2]);
        w.SetColor2(kC2[0], kC2[1], kC2[2]);
        w.SetColor3(kC3[0], kC3[1], kC3[2]);
        w.SetForkHeight(2.6f);
        w.SetForkTransfer(c.R);
        w.SetForkOffset(c.S);
        w.SetForkAngle(c.T);
        w.SetWorkState(c.nState);
        if (c.bTurned)
            w.SetStepFlags(0x4);
        // the forks rise to the face point
        w.SetFacePoint(0.0f, 0.7f, 0.0f);
        float fTime = 100.0f;
        ASSERT_TRUE(w.MoveHandHeight(true, fTime));
        // The lift is read back from the worker, so the expected parts follow the height it really
        // reached. H repeats the fork height set above and must be changed with it.
        const double L = w.GetHandHeight(), H = 2.6;
        // Guards the comparison itself: at a lift near zero, parts that fail to rise would still
        // match.
        ASSERT_GT(L, 0.5);
        // the turret trucks move with the reach only while reaching out of their approach
        const bool bReach = c.nForm == 1 || c.nForm == 4 || c.nForm == 8 ||
                            ((c.nForm == 3 || c.nForm == 7) && c.nState >= 3 && !c.bTurned);
        // Zero for Form 2, whose part list and load point already hold the reach; adding it here
        // would count it twice.
        const double dReach = bReach ? c.R : 0.0;
        CRecordingLoad load;
        load.m_fLength = 0.0f; // no shift by half its length
        w.GiveLoad(&load, 1);
        w.m_fXScale = w.m_fYScale = w.m_fZScale = c.fScale;
        // seen in the worker's own frame, its scale taken out again
        const Prims aPrims = CGlFeedback::Capture(
            [&]
            {
                // Applied before the worker's own scale, this cancels it: 0.5 times 2 is 1, so one
                // part list serves both scales. What the worker draws at a fixed size appears
                // shrunk instead, the operator at 0.8 / 2 = 0.4.
                glScaled(1.0 / c.fScale, 1.0 / c.fScale, 1.0 / c.fScale);
                w.Draw(nullptr);
            },
            true);
        // Reports a failure per missing part and goes on, so one run lists them together.
        for (const auto& str : MissingParts(aPrims, PartsShifted(c.parts(L, H), dReach)))
            ADD_FAILURE() << str;
        const Vec feet = c.feet(L);
        if (feet[1] > -1.0)
        {
            // at 0.8 of its size in the model: in the worker's frame 0.8 / its scale
            EXPECT_GT(
                FigureHeadPoints(aPrims, {feet[0], feet[1], feet[2] + dReach}, 0.8 / c.fScale),
                100u);
            EXPECT_TRUE(ShowsSkin(aPrims));
        }
        else
        {
            EXPECT_FALSE(ShowsSkin(aPrims)) << "no operator";
        }
        const Vec at = c.load(L);
        // Must come before the matrix is read: a load that was not drawn would leave it at zeros,
        // and a second draw would have overwritten it.
        ASSERT_EQ(load.m_nDraws, 1);
        // The expected coordinates are written to four decimals, so the margin has to be wider
        // than their rounding.
        EXPECT_NEAR(load.m_adAt[12], at[0], 2e-4);
        EXPECT_NEAR(load.m_adAt[13], at[1], 2e-4);
        EXPECT_NEAR(load.m_adAt[14], at[2] + dReach, 2e-4);
        // its length along the tines: ahead, or towards +x on a quarter-turned head
        const bool bHeadTurned = c.T != 0.0f && (c.nForm == 7 || c.bTurned);
        // Elements 0 and 2 are the x and z parts of the load's length axis. Their size is 1 /
        // scale, since the load keeps its own size while the capture shrinks the view.
        EXPECT_NEAR(load.m_adAt[0], bHeadTurned ? 1.0 / c.fScale : 0.0, 1e-4);
        EXPECT_NEAR(load.m_adAt[2], bHeadTurned ? 0.0 : 1.0 / c.fScale, 1e-4);
        // The load is declared after the worker and so is destroyed first; the worker is told
        // while the pointer is still valid.
        w.OnElementDeleted(&load);
    }
}

// The hand trucks of Forms 5 and 6 with their fixed sizes (fork length 1.2, block 0.7 or none,
// span 0.6) and the wagon of Form 9, drawn by the worker: every part at its place and in its
// colour, the worker walking behind at its full size whatever its scale, and the load where
// the model carries it (the wagon's in place, without the shift by half its length).
TEST(WorkerTrucks, EachHandTruckAndTheWagonDrawTheirPartsWorkerAndLoad)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // The hand trucks use fixed colours throughout. Of the worker's three colours only the first
    // shows in these models, on the wagon's side rails.
    const Vec kDark = {0.35, 0.35, 0.35}, kCream = {0.977, 0.953, 0.7}, kOrange = {1, 0.39, 0.1};
    const Vec kBlack = {0.14, 0.14, 0.14}, kBlue = {0, 0.426, 0.852}, kBed = {0.85, 0.85, 0.64};
    const Vec kBumper = {0.2, 0.2, 0.2};
    // The root of three serves the three-sided pump parts of Form 6.
    const double A = 1.2, C = 0.6, kRoot3 = std::sqrt(3.0);
    std::vector<SPart> aForm5 = {
        PartWheel("drive wheel", -0.1, 0.1, 0.1, 0, 0.2, kDark),
        PartBox("body", -0.4, 0.4, 0.2, 0.8, -0.1, 0.3, kCream),
        {SModelPart::column,
         "tiller column",
         {-0.035, 0.8, -0.035},
         {0.035, 1.26, 0.035},
         {},
         kOrange},
        {SModelPart::column, "tiller head", {-0.06, 1.24, -0.06}, {0.06, 1.44, 0.06}, {}, kOrange},
        PartWheel("handle bar", -0.15, 0.15, 1.35, 0, 0.02, kOrange),
        PartBox("front base", -0.4, 0.4, 0.1, 0.25, 0.3, 0.55, kOrange),
        PartBox("front plate", -0.4, 0.4, 0.25, 0.85, 0.3, 0.35, kOrange),
        PartBox("block", -0.4, 0.4, 0.25, 0.25 + 0.7, 0.35, 0.55, kBlack),
        PartWheel("load wheel", C / 2 - 0.1, C / 2, 0.05, 0.45 + A, 0.1, kDark),
        PartWheel("load wheel", -C / 2, -C / 2 + 0.1, 0.05, 0.45 + A, 0.1, kDark),
        PartBox("fork tine", C / 2 - 0.1, C / 2, 0.1, 0.15, 0.55, 0.55 + A, kOrange),
        PartBox("fork tine", -C / 2, -C / 2 + 0.1, 0.1, 0.15, 0.55, 0.55 + A, kOrange)};
    // The load wheels follow the fork length: their axle is at 0.36 + 1.2 = 1.56, which is 0.1
    // short of the tine tips at 1.66. Form 5 keeps the same distance, 1.65 against 1.75.
    std::vector<SPart> aForm6 = {
        PartBox("fork tine", C / 2 - 0.1, C / 2, 0.15, 0.2, 0.36, 0.46 + A, kBlue),
        PartBox("fork tine", -C / 2, -C / 2 + 0.1, 0.15, 0.2, 0.36, 0.46 + A, kBlue),
        PartWheel("load wheel", C / 2 - 0.1, C / 2, 0.075, 0.36 + A, 0.15, kDark),
        PartWheel("load wheel", -C / 2, -C / 2 + 0.1, 0.075, 0.36 + A, 0.15, kDark),
        PartWheel("drive wheel", -0.1, 0.1, 0.1, -0.04, 0.2, kDark),
        {SModelPart::column, "pump column", {-0.06, 0.26, -0.1}, {0.06, 0.66, 0.02}, {}, kBlue},
        PartWheel("handle hinge", -0.05, 0.05, 0.64, -0.14, 0.1, kDark),
        {SModelPart::column, "handle", {-0.035, 0.6, -0.175}, {0.035, 1.2, -0.105}, {}, kDark}};
    // An equilateral triangle at either end: with an edge of 0.6 its height is 0.5196, so the
    // ridge lies at y = 0.7196.
    for (double z : {0.46, 0.36})
    {
        // the pump body: three-sided, its lower edge C wide on the tines, its ridge above
        for (const Vec& p :
             {Vec{-C / 2, 0.2, z}, Vec{C / 2, 0.2, z}, Vec{0, 0.2 + C * kRoot3 / 2, z}})
            aForm6.push_back(PartCorner("pump body", p, kBlue));
    }
    // Also equilateral, seen from above: the corners lie 0.3 from the centre at z = 0.21, which
    // gives z = -0.09 for the tip and x = 0.2598 either way for the edge at 0.36.
    for (double y : {0.26, 0.2})
        for (const Vec& p :
             {Vec{0, y, -0.09}, Vec{-0.15 * kRoot3, y, 0.36}, Vec{0.15 * kRoot3, y, 0.36}})
            aForm6.push_back(PartCorner("pump base", p, kBlue));
    // Four points of a circle of radius 0.15 about y = 1.3, taken at both ends of the grip.
    for (double z : {-0.09, -0.19})
        for (const Vec& p :
             {Vec{0, 1.45, z}, Vec{0, 1.15, z}, Vec{0.15, 1.3, z}, Vec{-0.15, 1.3, z}})
            aForm6.push_back(PartCorner("grip", p, kDark));
    // The wagon rides 0.05 up.
    std::vector<SPart> aForm9 = PartPair("side rail", 0.48, 0.6, 0.1, 0.3, -1, 0.6, kC1);
    for (double z0 : {0.3443, -0.8557})
    {
        // The axles come to z = 0.3943 and -0.8057, and the height of 0.1 already includes the
        // 0.05 by which the wagon is raised.
        aForm9.push_back(PartWheel("wheel", -0.5862, -0.4938, 0.1, z0 + 0.05, 0.1, kWheel));
        aForm9.push_back(PartWheel("wheel", 0.4938, 0.5862, 0.1, z0 + 0.05, 0.1, kWheel));
    }
    aForm9.push_back(PartBox("bed", -0.6, 0.6, 0.3, 0.7, -1, 0.6, kBed));
    aForm9.push_back(PartBox("deck plate", -0.4, 0.4, 0.71, 0.75, -0.8, 0.4, kBed));
    aForm9.push_back({SModelPart::prism,
                      "rear bumper",
                      {0, 0.1, 0},
                      {0, 0.3, 0},
                      {0.6, -1, -0.6, -1, -0.45, -1.2, 0.45, -1.2},
                      kBumper});
    aForm9.push_back({SModelPart::prism,
                      "front bumper",
                      {0, 0.1, 0},
                      {0, 0.3, 0},
                      {-0.6, 0.6, 0.6, 0.6, 0.45, 0.8, -0.45, 0.8},
                      kBumper});
    struct
    {
        int nForm;
        float fScale;
        // A reference, so the part lists must outlive the table; they are locals declared before
        // it.
        const std::vector<SPart>& aParts;
        Vec feet, load;
        bool bInPlace;
    } const aCases[] = {
        {5, 1.0f, aForm5, {0, 0, -0.6}, {0, 0.15, 0.72}, false},
        {6, 2.0f, aForm6, {0, 0, -0.74}, {0, 0.2, 0.6933}, false},
        // the load where the wagon's hold point says, not lifted with the wagon
        {9, 2.0f, aForm9, {0, -9, 0}, {0, 0.7, -0.2}, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        CGLInstructionListMan w;
        w.SetForm(c.nForm);
        w.SetColor1(kC1[0], kC1[1], kC1[2]);
        w.SetColor2(kC2[0], kC2[1], kC2[2]);
        w.SetColor3(kC3[0], kC3[1], kC3[2]);
        // its own sizes change none of these models
        w.m_fLength = 5.0f, w.m_fWidth = 3.0f, w.m_fHeight = 2.5f;
        w.m_fXScale = w.m_fYScale = w.m_fZScale = c.fScale;
        CRecordingLoad load;
        // A length other than zero makes the shift by half of it visible, here 0.4.
        load.m_fLength = 0.8f;
        w.GiveLoad(&load, 1);
        const Prims aPrims = CGlFeedback::Capture(
            [&]
            {
                glScaled(1.0 / c.fScale, 1.0 / c.fScale, 1.0 / c.fScale);
                w.Draw(nullptr);
            },
            true);
        for (const auto& str : MissingParts(aPrims, c.aParts))
            ADD_FAILURE() << str;
        if (c.feet[1] > -1.0)
        {
            // The figure keeps its full size whatever the worker's scale, so at scale 2 it appears
            // at half size in this view.
            EXPECT_GT(FigureHeadPoints(aPrims, c.feet, 1.0 / c.fScale), 100u);
            EXPECT_TRUE(ShowsSkin(aPrims));
        }
        else
        {
            EXPECT_FALSE(ShowsSkin(aPrims)) << "no figure";
        }
        ASSERT_EQ(load.m_nDraws, 1);
        // Half the load's length, seen in the worker's frame: Form 5 expects z = 0.72 + 0.4 =
        // 1.12, Form 6 at scale 2 expects 0.6933 + 0.2 = 0.8933, and the wagon's load stays at
        // -0.2, the middle of its bed.
        const double dAhead = c.bInPlace ? 0.0 : 0.4 / c.fScale;
        EXPECT_NEAR(load.m_adAt[12], c.load[0], 2e-4);
        EXPECT_NEAR(load.m_adAt[13], c.load[1], 2e-4);
        EXPECT_NEAR(load.m_adAt[14], c.load[2] + dAhead, 2e-4);
        EXPECT_NEAR(load.m_adAt[2], 1.0 / c.fScale, 1e-4) << "its length along +z";
        w.OnElementDeleted(&load);
    }
}
