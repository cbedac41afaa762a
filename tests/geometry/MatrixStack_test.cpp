/*
 * Checks the order in which a matrix stack applies its operations and how it saves and restores
 * frames. Each new operation is multiplied onto the top matrix from the right, so it reaches a
 * point before the earlier ones. Transformed points and, once, a matrix element serve to observe
 * the top level.
 */
#include "geometry/MatrixStack.h"

#include <gtest/gtest.h>

TEST(CMatrixStack, LastOperationIsAppliedFirstInDoublePrecision)
{
    struct
    {
        const char* pszName;
        void (*pfnBuild)(CMatrixStack&);
        double aIn[3], aOut[3];
    } const aCases[] = {
        {"translate, then turn",
         [](CMatrixStack& s)
         {
             // The point (1, 0, 0) is turned to (0, 1, 0) first and then moved to (1, 3, 3). In
             // the next case it is moved to (2, 2, 3) first and then turned to (-2, 2, 3).
             s.Translate(1, 2, 3);
             s.Rotate(90, 0, 0, 1);
         },
         {1, 0, 0},
         {1, 3, 3}},
        {"turn, then translate",
         [](CMatrixStack& s)
         {
             s.Rotate(90, 0, 0, 1);
             s.Translate(1, 2, 3);
         },
         {1, 0, 0},
         {-2, 2, 3}},
        {"scale inside a translation",
         [](CMatrixStack& s)
         {
             s.Translate(0, 0, -5);
             s.Scale(2, 3, 4);
         },
         {1, 1, 1},
         {2, 3, -1}},
        {"zero axis leaves the matrix",
         [](CMatrixStack& s) { s.Rotate(45, 0, 0, 0); },
         {1, 2, 3},
         {1, 2, 3}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // A new stack holds the identity: the zero-axis case gets its input point back.
        CMatrixStack stack;
        c.pfnBuild(stack);
        double x, y, z;
        stack.TransformPoint(c.aIn[0], c.aIn[1], c.aIn[2], x, y, z);
        EXPECT_NEAR(x, c.aOut[0], 1e-12);
        EXPECT_NEAR(y, c.aOut[1], 1e-12);
        EXPECT_NEAR(z, c.aOut[2], 1e-12);
    }
}

TEST(CMatrixStack, PushAndPopRestoreTheFrame)
{
    CMatrixStack stack;
    stack.Translate(1, 0, 0);
    stack.Push();
    stack.Rotate(90, 0, 1, 0);
    stack.Translate(0, 0, 7);
    EXPECT_EQ(stack.GetDepth(), 2);
    ASSERT_TRUE(stack.Pop());
    double x, y, z;
    stack.TransformPoint(0, 0, 0, x, y, z);
    // Exact, because Pop brings back the saved matrix instead of undoing the turn and the move by
    // calculation.
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(z, 0.0);
    EXPECT_FALSE(stack.Pop());
    stack.TransformPoint(0, 0, 0, x, y, z);
    EXPECT_EQ(x, 1.0);
}

// Deeper than the room reserved up front: every level keeps its own frame, a copy of the one
// below it when pushed, and a copied stack keeps its levels apart from the original's.
TEST(CMatrixStack, EveryLevelOfADeepStackComesBackOnPop)
{
    constexpr int kLevels = 40;
    CMatrixStack stack;
    for (int i = 1; i <= kLevels; ++i)
    {
        // Moving before pushing leaves level i with an x offset of i; the top level, 41, is a copy
        // of level 40.
        stack.Translate(1, 0, 0);
        stack.Push();
    }
    EXPECT_EQ(stack.GetDepth(), kLevels + 1);
    const CMatrixStack copy = stack;
    for (int i = kLevels; i >= 1; --i)
    {
        ASSERT_TRUE(stack.Pop());
        double x, y, z;
        stack.TransformPoint(0, 0, 0, x, y, z);
        EXPECT_EQ(x, static_cast<double>(i)) << "level " << i;
    }
    EXPECT_FALSE(stack.Pop());
    EXPECT_EQ(copy.GetDepth(), kLevels + 1);
    // Element 12 is the x translation, as the matrix is stored by columns.
    EXPECT_EQ(copy.GetMatrix()[12], static_cast<double>(kLevels));
}
