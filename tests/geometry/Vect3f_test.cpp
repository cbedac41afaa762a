#include "geometry/Matrix3f.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "tests/support/VectExpect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

TEST(CVect3f, AngleToCoversZeroParallelOppositeAndRightAngles)
{
    const double pi = std::numbers::pi;
    struct
    {
        CVect3f a, b;
        double dAngle;
    } const aCases[] = {
        {{1, 2, 3}, {0, 0, 0}, 0.0}, {{0, 0, 0}, {0, 0, 0}, 0.0},    {{1, 1, 0}, {3, 3, 0}, 0.0},
        {{1, 0, 0}, {-2, 0, 0}, pi}, {{1, 0, 0}, {0, 1, 0}, pi / 2},
    };
    for (const auto& c : aCases)
        EXPECT_NEAR(c.a.AngleTo(c.b), c.dAngle, 1e-12);
}

TEST(CVect3f, NormalizedZeroVectorStaysZero)
{
    const CVect3f v = CVect3f().Normalized();
    EXPECT_TRUE(v.IsEqual(CVect3f(0, 0, 0)));
    ExpectVectNear(CVect3f(3, 0, 4).Normalized(), 0.6, 0, 0.8);
}

TEST(CVect3f, ArithmeticFollowsItsDefinitions)
{
    EXPECT_FALSE(CVect3f(0.1 + 0.2, 0, 0).IsEqual(CVect3f(0.3, 0, 0))); // no tolerance
    EXPECT_TRUE(CVect3f::Min(CVect3f(1, 5, 3), CVect3f(2, 4, 3)).IsEqual(CVect3f(1, 4, 3)));
    EXPECT_TRUE(CVect3f::Max(CVect3f(1, 5, 3), CVect3f(2, 4, 3)).IsEqual(CVect3f(2, 5, 3)));
    EXPECT_TRUE(CVect3f(1, 0, 0).Cross(CVect3f(0, 1, 0)).IsEqual(CVect3f(0, 0, 1)));
    EXPECT_TRUE(CVect3f(1, 2, 3).DivideInt(2).IsEqual(CVect3f(0.5, 1, 1.5)));
    EXPECT_EQ(CVect3f(1, 2, 3).Dot(CVect3f(4, -5, 6)), 12.0);
}

TEST(CVect3f, GlobalAxesTurnVectorsByTheNegatedAngle)
{
    SetGlobalAxesFromAxisAngle(90, CVect3f(0, 0, 1));
    ExpectVectNear(GlobalAxisX, 0, 1, 0);
    ExpectVectNear(GlobalAxisY, -1, 0, 0);
    CVect3f v(1, 0, 0);
    v.ToGlobalAxes();
    ExpectVectNear(v, 0, -1, 0);

    // The new x must not feed the new y.
    SetGlobalAxisX(0, 1, 0);
    SetGlobalAxisY(1, 0, 0);
    SetGlobalAxisZ(0, 0, 1);
    CVect3f w(1, 2, 3);
    w.ToGlobalAxes();
    EXPECT_TRUE(w.IsEqual(CVect3f(2, 1, 3)));

    SetGlobalAxesFromAxisAngle(0, CVect3f(3, 4, 5));
    EXPECT_TRUE(GlobalAxisX.IsEqual(CVect3f(1, 0, 0)));
    EXPECT_TRUE(GlobalAxisZ.IsEqual(CVect3f(0, 0, 1)));
    ResetGlobalAxes();
    EXPECT_TRUE(GlobalAxisY.IsEqual(CVect3f(0, 1, 0)));
}

TEST(CVect3f, AxisAngleTurnsByTheNegatedAngleAndScalesByANonUnitAxis)
{
    struct
    {
        double dAngle;
        CVect3f vAxis, v, vTurned;
    } const aCases[] = {
        {-90, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // the negated angle turns by +angle
        {90, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // right-hand rule about X
        {90, {0, 0, 2}, {1, 0, 0}, {0, -2, 0}},   // the axis is not normalized: twice as long
        {180, {0, 1, 0}, {1, 0, 1}, {-1, 0, -1}}, // half a turn about Y
    };
    for (const auto& c : aCases)
    {
        SetGlobalAxesFromAxisAngle(c.dAngle, c.vAxis);
        CVect3f v(c.v);
        v.ToGlobalAxes();
        ExpectVectNear(v, c.vTurned.x, c.vTurned.y, c.vTurned.z);
    }
    ResetGlobalAxes();
}

TEST(CVect3f, ArchiveHoldsThreeDoublesBitForBit)
{
    CVect3f v(0.1, -1e300, std::nextafter(1.0, 2.0));
    CArchive out;
    v.Serialize(out);
    ASSERT_EQ(out.GetBuffer().size(), 24u);
    double dFirst;
    std::memcpy(&dFirst, out.GetBuffer().data(), 8);
    EXPECT_EQ(dFirst, 0.1); // little-endian, x first
    CArchive in(out.GetBuffer());
    CVect3f w;
    w.Serialize(in);
    EXPECT_TRUE(w.IsEqual(v));

    // Stored as an object, the class tag comes first and the same 24 bytes follow it.
    CArchive objectOut;
    objectOut.WriteObject(&v);
    const auto& bytes = objectOut.GetBuffer();
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_TRUE(std::equal(out.GetBuffer().begin(), out.GetBuffer().end(), bytes.end() - 24));
    CArchive objectIn(bytes);
    std::unique_ptr<CVect3f> pRead(
        static_cast<CVect3f*>(objectIn.ReadObject(RUNTIME_CLASS(CVect3f))));
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(pRead->IsEqual(v));
}

TEST(CMatrix3f, ProductsFollowTheRowsTimesColumnsRule)
{
    CMatrix3f identity;
    EXPECT_EQ(identity.Determinant(), 0.0); // the default is the zero matrix
    identity.SetScalar(1);
    EXPECT_EQ(identity.Determinant(), 1.0);

    const CMatrix3f rx(1, 0, 0, 0, 0, -1, 0, 1, 0); // 90 degrees about X
    const CMatrix3f rz(0, -1, 0, 1, 0, 0, 0, 0, 1); // 90 degrees about Z
    const CMatrix3f xz = rx.Multiply(rz);
    const CMatrix3f zx = rz.Multiply(rx);
    EXPECT_FALSE(xz.IsEqual(zx));
    EXPECT_TRUE(xz.IsEqual(CMatrix3f(0, -1, 0, 0, 0, -1, 1, 0, 0)));
    // A × B applied to v turns v by B first.
    const CVect3f v = xz.Transform(CVect3f(1, 0, 0));
    EXPECT_TRUE(v.IsEqual(rx.Transform(rz.Transform(CVect3f(1, 0, 0)))));
    EXPECT_TRUE(rx.Multiply(rx).IsEqual(CMatrix3f(1, 0, 0, 0, -1, 0, 0, 0, -1)));

    CMatrix3f m(1.5, 2, 3, 4, 5, 6, 7, 8, 9.25);
    const CMatrix3f original(m);
    m.Transpose();
    EXPECT_TRUE(m.GetRow0().IsEqual(CVect3f(1.5, 4, 7)));
    m.Transpose();
    EXPECT_TRUE(m.IsEqual(original));
    m.GetRow0().x = 0; // the row is the matrix's own
    EXPECT_FALSE(m.IsEqual(original));
}

// Every element has its own place in the cofactor expansion, the transpose and the comparison: a
// wrong sign, a swapped pair or a row left out shows in one of these.
TEST(CMatrix3f, DeterminantTransposeAndComparisonReachEveryElement)
{
    struct SDeterminant
    {
        const char* pszName;
        CMatrix3f m;
        double dDeterminant;
    };
    for (const SDeterminant& k :
         {SDeterminant{"zero", CMatrix3f(), 0.0},
          SDeterminant{"rows 0 and 1 swapped", CMatrix3f(0, 1, 0, 1, 0, 0, 0, 0, 1), -1.0},
          SDeterminant{"rows 0 and 2 swapped", CMatrix3f(0, 0, 1, 0, 1, 0, 1, 0, 0), -1.0},
          SDeterminant{"90 degrees about X", CMatrix3f(1, 0, 0, 0, 0, -1, 0, 1, 0), 1.0},
          SDeterminant{"full", CMatrix3f(1.5, 2, 3, 4, 5, 6, 7, 8, 9.25), -1.625}})
        EXPECT_EQ(k.m.Determinant(), k.dDeterminant) << k.pszName;

    CMatrix3f m(1.5, 2, 3, 4, 5, 6, 7, 8, 9.25);
    EXPECT_TRUE(m.Transpose().IsEqual(CMatrix3f(1.5, 4, 7, 2, 5, 8, 3, 6, 9.25)));

    const CMatrix3f original(1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        CMatrix3f changed(original);
        CVect3f& row =
            nRow == 0 ? changed.GetRow0() : (nRow == 1 ? changed.GetRow1() : changed.GetRow2());
        row.z += 1.0;
        EXPECT_FALSE(changed.IsEqual(original)) << "row " << nRow;
        EXPECT_FALSE(original.IsEqual(changed)) << "row " << nRow;
    }

    // The scalar matrix clears what was there before it sets the diagonal.
    CMatrix3f scalar(original);
    EXPECT_TRUE(scalar.SetScalar(2).IsEqual(CMatrix3f(2, 0, 0, 0, 2, 0, 0, 0, 2)));
}

TEST(CMatrix3f, LoadedIntoTheGlobalAxesItTurnsVectorsAsItsTransformDoes)
{
    const CMatrix3f m(0, -1, 0, 0, 0, -1, 1, 0, 0);
    SetGlobalAxesFromMatrix(m);
    CVect3f v(1, 2, 3);
    v.ToGlobalAxes();
    ResetGlobalAxes();
    EXPECT_TRUE(v.IsEqual(CVect3f(-2, -3, 1)));
    EXPECT_TRUE(v.IsEqual(m.Transform(CVect3f(1, 2, 3))));
}
