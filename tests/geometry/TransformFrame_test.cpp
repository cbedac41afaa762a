/*
 * Checks that points go from a frame's local space to world space and back, that rotation steps
 * build the matrix a placement builds, and that angles can be read out of such a matrix. A frame
 * takes one placement plus a stack of steps, and the conversions write their result into the point
 * passed in, so the tests convert one point there and back. The later tests leave the frame and
 * work on step lists: a list is built into a matrix, the matrix gives two angle triples, and a
 * chooser picks one.
 */
#include "geometry/TransformFrame.h"
#include "tests/support/VectExpect.h"

#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

TEST(CTransformFrame, PlacementConvertsBothWays)
{
    CTransformFrame frame;
    CVect3f p(4, -5, 6);
    frame.LocalToWorld(p);
    EXPECT_TRUE(p.IsEqual(CVect3f(4, -5, 6))); // a new frame changes nothing
    frame.WorldToLocal(p);
    EXPECT_TRUE(p.IsEqual(CVect3f(4, -5, 6)));

    // (1, 0, 0) turned 90 degrees about Z is (0, 1, 0), and moved by (1, 2, 3) it becomes (1, 3,
    // 3). The return value 1 means the placement was taken.
    ASSERT_EQ(frame.SetPlacement(CVect3f(1, 2, 3), CVect3f(0, 0, 90)), 1);
    CVect3f q(1, 0, 0);
    ExpectVectNear(frame.LocalToWorld(q), 1, 3, 3);
    ExpectVectNear(frame.WorldToLocal(q), 1, 0, 0);

    EXPECT_EQ(frame.SetPlacement(CVect3f(9, 9, 9), CVect3f(45, 0, 0)), 0);
    CVect3f r(1, 0, 0);
    ExpectVectNear(frame.LocalToWorld(r), 1, 3, 3); // unchanged by the refused placement
    // Reset unsets the frame and drops its steps: points convert to themselves again, and the
    // next placement is taken.
    frame.AddTranslationStep(0, 0, 7);
    frame.AddRotationStepX(30);
    frame.Reset();
    EXPECT_FALSE(frame.IsSet());
    for (const bool bToWorld : {true, false})
    {
        CVect3f s(4, -5, 6);
        ExpectVectNear(bToWorld ? frame.LocalToWorld(s) : frame.WorldToLocal(s), 4, -5, 6);
    }
    EXPECT_EQ(frame.SetPlacement(CVect3f(9, 9, 9), CVect3f(0, 0, 0)), 1);
    CVect3f t(1, 0, 0);
    ExpectVectNear(frame.LocalToWorld(t), 10, 9, 9);
}

TEST(CTransformFrame, StepsApplyFromTheLastAddedAndUndoExactly)
{
    CTransformFrame frame;
    // The other order would give (0, 2, 0): (1, 0, 0) moved to (2, 0, 0), then turned.
    frame.AddTranslationStep(1, 0, 0);
    frame.AddRotationStepZ(90);
    CVect3f p(1, 0, 0);
    ExpectVectNear(frame.LocalToWorld(p), 1, 1, 0); // turned first, then moved
    ExpectVectNear(frame.WorldToLocal(p), 1, 0, 0);

    CTransformFrame mixed;
    mixed.SetPlacement(CVect3f(-3, 0.5, 2), CVect3f(10, -20, 30));
    mixed.AddRotationStep(33, 0.6, 0, 0.8); // a unit axis: a longer one scales too
    mixed.AddTranslationStep(0.1, 0.2, 0.3);
    mixed.AddRotationStepX(-71);
    CVect3f q(0.7, -1.1, 2.5);
    mixed.LocalToWorld(q);
    ExpectVectNear(mixed.WorldToLocal(q), 0.7, -1.1, 2.5, 1e-12);

    CTransformStep idle;
    // A step of kind 2 changes nothing in either direction, even with a vector set: adding (5, 5,
    // 5) would have given (6, 7, 8).
    idle.m_nKind = 2;
    idle.m_vVector = CVect3f(5, 5, 5);
    EXPECT_TRUE(ApplyTransformStep(idle, CVect3f(1, 2, 3)).IsEqual(CVect3f(1, 2, 3)));
    EXPECT_TRUE(ApplyInverseTransformStep(idle, CVect3f(1, 2, 3)).IsEqual(CVect3f(1, 2, 3)));
}

TEST(CTransformFrame, StepListsComposeToTheFramesRotation)
{
    CRotationStepList list;
    EXPECT_TRUE(BuildRotationFromSteps(list).IsEqual(CMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1)));
    list.emplace_back(CVect3f(0, 0, 1), 90.0);
    // Under the rows-times-columns rule this matrix sends (1, 0, 0) to (0, -1, 0), so a raw +90
    // step turns by the negated angle.
    EXPECT_TRUE(BuildRotationFromSteps(list).IsEqual(CMatrix3f(0, 1, 0, -1, 0, 0, 0, 0, 1)));
    ClearTransformSteps(list);

    // XYZ steps compose to the rotation SetPlacement builds.
    AppendRotationStepsXYZ(list, 20, -35, 50);
    const CMatrix3f composed = BuildRotationFromSteps(list);
    CTransformFrame frame;
    frame.SetPlacement(CVect3f(), CVect3f(20, -35, 50));
    const CMatrix3f& placed = frame.GetLocalToWorld();
    for (const auto& [a, b] : {std::pair(composed.GetRow0(), placed.GetRow0()),
                               std::pair(composed.GetRow1(), placed.GetRow1()),
                               std::pair(composed.GetRow2(), placed.GetRow2())})
        ExpectVectNear(a, b.x, b.y, b.z);
}

TEST(CTransformFrame, InverseStepsUndoEveryOrder)
{
    for (int nOrder = 0; nOrder <= 4; ++nOrder)
    {
        SCOPED_TRACE(nOrder);
        CRotationStepList forward, inverse;
        AppendRotationStepsInOrder(forward, nOrder, 25, 40, -65);
        AppendInverseRotationStepsInOrder(inverse, nOrder, 25, 40, -65);
        // A rotation and its inverse give the identity from either side, so the order of this
        // product does not matter; the order of the steps inside each list does.
        const CMatrix3f product =
            BuildRotationFromSteps(forward).Multiply(BuildRotationFromSteps(inverse));
        ExpectVectNear(product.GetRow0(), 1, 0, 0);
        ExpectVectNear(product.GetRow1(), 0, 1, 0);
        ExpectVectNear(product.GetRow2(), 0, 0, 1);
    }
}

TEST(CTransformFrame, EulerAnglesComeBackFromTheMatrix)
{
    struct
    {
        const char* pszName;
        CMatrix3f m;
        // The first triple, then the second. Y comes from the sine in m02, and the second Y is 180
        // minus the first: 0 gives 180, while 90 gives 90 again. At Y = 90, X and Z turn about one
        // axis, so X is reported as 0 and Z carries the whole 90.
        double a[6];
    } const aCases[] = {
        {"identity", CMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), {0, 0, 0, 180, 180, 180}},
        {"m02 exactly 1", CMatrix3f(0, 0, 1, 1, 0, 0, 0, 1, 0), {0, 90, 90, 0, 90, 90}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        double a[6];
        MatrixToEulerAngles(c.m, a[0], a[1], a[2], a[3], a[4], a[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(a[i], c.a[i], 1e-12) << i;
    }

    double x1, y1, z1, x2, y2, z2, x, y, z;
    MatrixToEulerAngles(CMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), x1, y1, z1, x2, y2, z2);
    ChooseEulerSolution(x1, y1, z1, x2, y2, z2, x, y, z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);

    // Turns that add up to a right angle about Y leave m02 a rounding step above 1 (8 and 82
    // degrees do): the angles still come back as that right angle, not as no number at all.
    for (const auto& [dFirst, dSecond, dY] :
         {std::tuple(8.0, 82.0, 90.0), std::tuple(-82.0, -8.0, -90.0)})
    {
        SCOPED_TRACE(dFirst);
        CRotationStepList turns;
        AppendRotationStepsXYZ(turns, 0, dFirst, 0);
        AppendRotationStepsXYZ(turns, 0, dSecond, 0);
        const CMatrix3f m = BuildRotationFromSteps(turns);
        ASSERT_GT(std::fabs(m.GetRow0().z), 1.0); // the case at hand
        MatrixToEulerAngles(m, x1, y1, z1, x2, y2, z2);
        ChooseEulerSolution(x1, y1, z1, x2, y2, z2, x, y, z);
        EXPECT_NEAR(x, 0, 1e-9);
        // Looser than for X and Z because the sine is flat near 90 degrees: a sine 1e-16 short of
        // 1 already means about 8e-7 degrees.
        EXPECT_NEAR(y, dY, 1e-6);
        EXPECT_NEAR(z, 0, 1e-9);
    }

    // An element's rotation read back as X-Y-Z angles.
    CRotationStepList list;
    AppendRotationStepsXYZ(list, 12, -34, 56);
    MatrixToEulerAngles(BuildRotationFromSteps(list), x1, y1, z1, x2, y2, z2);
    // The other triple has its X 180 degrees away, at least 168 in size, so the smaller |x| picks
    // 12.
    ChooseEulerSolution(x1, y1, z1, x2, y2, z2, x, y, z);
    EXPECT_NEAR(x, 12, 1e-9);
    EXPECT_NEAR(y, -34, 1e-9);
    EXPECT_NEAR(z, 56, 1e-9);
}

TEST(CTransformFrame, ChoiceOfSolutionPrefersTwoTinyComponents)
{
    // An exact zero is not counted and the sign is ignored, so (0, 1e-7, -1e-7) has two.
    EXPECT_EQ(CountTinyComponents(0, 1e-7, -1e-7), 2);
    EXPECT_EQ(CountTinyComponents(0, 0, 0), 0);
    EXPECT_EQ(CountTinyComponents(1e-5, 1e-6, 5), 1); // 1e-5 is not below the bound

    double x, y, z;
    ChooseEulerSolution(170, 1e-7, 1e-8, 10, 20, 30, x, y, z); // A has two tiny components
    EXPECT_EQ(x, 170);
    ChooseEulerSolution(170, 20, 30, -10, 1e-7, 1e-8, x, y, z); // B has
    EXPECT_EQ(x, -10);
    ChooseEulerSolution(-50, 1, 2, 40, 3, 4, x, y, z); // the smaller |x|
    EXPECT_EQ(x, 40);
    ChooseEulerSolution(-40, 1, 2, 40, 3, 4, x, y, z); // a tie keeps A
    EXPECT_EQ(x, -40);
}
