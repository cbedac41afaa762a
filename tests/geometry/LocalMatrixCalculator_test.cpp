/*
 * Checks the conversion of points between a reference frame and a local frame, and the byte layout
 * in which both frames are archived. The tests that capture matrices start both stacks from the
 * same rotation and translation and add further operations to the local one, so the expected
 * points depend on those operations alone. Capturing comes first; then points are converted or the
 * calculator is serialized. One Serialize method does both jobs: it writes into an empty archive
 * and reads from one built on existing bytes.
 */
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/MatrixStack.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// A camera-like reference matrix: a rotation and a translation.
CMatrixStack ReferenceStack()
{
    // This shared part cancels out. With R as the reference matrix and R * T as the local one, the
    // transform between them is inverse(R) * R * T = T, so no expected point contains these
    // numbers.
    CMatrixStack stack;
    stack.Translate(0.5, -1, -12);
    stack.Rotate(30, 1, 0, 0);
    stack.Rotate(-45, 0, 1, 0);
    return stack;
}

void ExpectPoint(double x, double y, double z, double ex, double ey, double ez)
{
    // Leaves room for the rounding of sines, cosines and products in double precision. Results
    // returned as floats are compared with 1e-6 instead.
    EXPECT_NEAR(x, ex, 1e-12);
    EXPECT_NEAR(y, ey, 1e-12);
    EXPECT_NEAR(z, ez, 1e-12);
}
} // namespace

TEST(CLocalMatrixCalculator, NeverCapturedGivesTheOrigin)
{
    CLocalMatrixCalculator calc;
    // The start value 9 shows that the outputs are really written: before a capture both
    // directions give (0, 0, 0), neither the input point nor the caller's old values.
    double x = 9, y = 9, z = 9;
    calc.LocalToReference(nullptr, 1, 2, 3, x, y, z);
    ExpectPoint(x, y, z, 0, 0, 0);
    calc.ReferenceToLocal(nullptr, 1, 2, 3, x, y, z);
    ExpectPoint(x, y, z, 0, 0, 0);
}

TEST(CLocalMatrixCalculator, ConvertsBothWaysThroughTheStacksFrames)
{
    struct
    {
        const char* pszName;
        double dTx, dTy, dTz, dAngle, dScale;
        double aLocal[3], aReference[3]; // the same point in both frames
    } const aCases[] = {
        {"no transform of its own", 0, 0, 0, 0, 1, {1, 2, 3}, {1, 2, 3}},
        {"translated", 1, 2, 3, 0, 1, {0, 0, 0}, {1, 2, 3}},
        {"turned about y", 0, 0, 0, 90, 1, {1, 0, 0}, {0, 0, -1}},
        {"scaled by 2", 0, 0, 0, 0, 2, {1, 2, 3}, {2, 4, 6}},
        {"moved, turned and scaled", 1, 0, 0, 90, 0.5, {2, 0, 4}, {3, 0, -1}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const CMatrixStack reference = ReferenceStack();
        CMatrixStack local = ReferenceStack();
        // A point goes through these operations in reverse: scale, turn, move. In the last case
        // (2, 0, 4) is scaled to (1, 0, 2), turned 90 degrees about y to (2, 0, -1) and moved to
        // (3, 0, -1).
        local.Translate(c.dTx, c.dTy, c.dTz);
        local.Rotate(c.dAngle, 0, 1, 0);
        local.Scale(c.dScale, c.dScale, c.dScale);
        CLocalMatrixCalculator calc;
        calc.CaptureMatrices(reference.GetMatrix(), local);

        double x, y, z;
        calc.LocalToReference(nullptr, c.aLocal[0], c.aLocal[1], c.aLocal[2], x, y, z);
        ExpectPoint(x, y, z, c.aReference[0], c.aReference[1], c.aReference[2]);
        calc.ReferenceToLocal(nullptr, c.aReference[0], c.aReference[1], c.aReference[2], x, y, z);
        ExpectPoint(x, y, z, c.aLocal[0], c.aLocal[1], c.aLocal[2]);
        float fx, fy, fz;
        calc.ReferenceToLocalF(nullptr, c.aReference[0], c.aReference[1], c.aReference[2], fx, fy,
                               fz);
        EXPECT_NEAR(fx, c.aLocal[0], 1e-6);
        EXPECT_NEAR(fy, c.aLocal[1], 1e-6);
        EXPECT_NEAR(fz, c.aLocal[2], 1e-6);
        calc.LocalToReferenceF(nullptr, c.aLocal[0], c.aLocal[1], c.aLocal[2], fx, fy, fz);
        EXPECT_NEAR(fx, c.aReference[0], 1e-6);
        EXPECT_NEAR(fy, c.aReference[1], 1e-6);
        EXPECT_NEAR(fz, c.aReference[2], 1e-6);
    }
}

TEST(CLocalMatrixCalculator, ArchiveIs404BytesAndRestoresTheMatrices)
{
    const CMatrixStack reference = ReferenceStack();
    CMatrixStack local = ReferenceStack();
    local.Translate(1, 2, 3);
    local.Scale(2, 2, 2);
    CLocalMatrixCalculator calc;
    calc.CaptureMatrices(reference.GetMatrix(), local);
    CArchive out;
    calc.Serialize(out);
    // A version word of 4 bytes, then 16 + 9 doubles for each of the two frames: 4 + 2 * 25 * 8 =
    // 404.
    ASSERT_EQ(out.GetBuffer().size(), 404u);

    CArchive in(out.GetBuffer());
    CLocalMatrixCalculator read;
    read.Serialize(in);
    double x, y, z, ex, ey, ez;
    read.ReferenceToLocal(nullptr, 4, 5, 6, x, y, z);
    calc.ReferenceToLocal(nullptr, 4, 5, 6, ex, ey, ez);
    // Exact comparison works because the doubles pass through the archive bit for bit, so both
    // calculators compute from the same operands.
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    EXPECT_EQ(z, ez);
    // The other direction reads the reference blocks: (1, 1, 1) in the frame moved by (1, 2, 3)
    // and scaled by 2.
    read.LocalToReference(nullptr, 1, 1, 1, x, y, z);
    ExpectPoint(x, y, z, 3, 4, 5);

    // The version word is read and ignored: a calculator stored with another word reads alike.
    for (const std::uint8_t nWord : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{77}})
    {
        std::vector<std::uint8_t> aOther(out.GetBuffer().begin(), out.GetBuffer().end());
        // Changes the lowest byte alone. The other three are zero, so the word becomes 0, 2 or 77.
        aOther[0] = nWord;
        CArchive otherIn(aOther);
        CLocalMatrixCalculator other;
        EXPECT_NO_THROW(other.Serialize(otherIn)) << int(nWord);
        other.ReferenceToLocal(nullptr, 4, 5, 6, x, y, z);
        EXPECT_EQ(x, ex);
        EXPECT_EQ(y, ey);
        EXPECT_EQ(z, ez);
        // Its version stays as constructed: stored again, it writes 1.
        CArchive again;
        other.Serialize(again);
        ASSERT_EQ(again.GetBuffer().size(), 404u);
        EXPECT_EQ(again.GetBuffer()[0], 1) << int(nWord);
    }

    // A short archive leaves the calculator as it was.
    std::vector<std::uint8_t> aShort(out.GetBuffer().begin(), out.GetBuffer().begin() + 200);
    CArchive shortIn(aShort);
    CLocalMatrixCalculator untouched;
    // The 200 bytes end inside the local inverse rotation (bytes 132 to 203), so a complete local
    // matrix is there to be read before the data runs out. Even so, none of it may show
    // afterwards.
    EXPECT_ANY_THROW(untouched.Serialize(shortIn));
    untouched.ReferenceToLocal(nullptr, 4, 5, 6, x, y, z);
    ExpectPoint(x, y, z, 0, 0, 0);
}

TEST(CLocalMatrixCalculator, ArchiveHoldsTheBlocksInTheirStoredOrder)
{
    // Files written earlier hold the local matrix first, then its inverse rotation, then the
    // reference matrix and its inverse rotation; a swapped block would load another frame.
    const CMatrixStack reference = ReferenceStack();
    CMatrixStack local = ReferenceStack();
    local.Translate(1, 2, 3);
    // The turn makes the two inverse rotations differ, so exchanging their blocks would change the
    // bytes compared below.
    local.Rotate(90, 0, 0, 1);
    CLocalMatrixCalculator calc;
    calc.CaptureMatrices(reference.GetMatrix(), local);
    CArchive out;
    calc.Serialize(out);
    const std::vector<std::uint8_t>& aBytes = out.GetBuffer();
    ASSERT_EQ(aBytes.size(), 404u);
    // Copies the bytes out because the blocks follow a 4-byte word: their offsets are not
    // multiples of 8, and reading through a double pointer could be misaligned.
    auto at = [&aBytes](std::size_t nOffset)
    {
        double d;
        std::memcpy(&d, aBytes.data() + nOffset, sizeof d);
        return d;
    };
    EXPECT_EQ(aBytes[0], 1);
    EXPECT_EQ(aBytes[1] | aBytes[2] | aBytes[3], 0);
    double adLocalInverse[9], adReferenceInverse[9];
    InverseRotation3x3(calc.GetLocalMatrix(), adLocalInverse);
    InverseRotation3x3(calc.GetReferenceMatrix(), adReferenceInverse);
    for (int i = 0; i < 16; ++i)
    {
        // Byte ranges: local matrix 4 to 131, its inverse rotation 132 to 203, reference matrix
        // 204 to 331, its inverse rotation 332 to 403.
        EXPECT_EQ(at(4 + 8 * i), calc.GetLocalMatrix()[i]) << "local " << i;
        EXPECT_EQ(at(204 + 8 * i), calc.GetReferenceMatrix()[i]) << "reference " << i;
    }
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(at(132 + 8 * i), adLocalInverse[i]) << "local inverse " << i;
        EXPECT_EQ(at(332 + 8 * i), adReferenceInverse[i]) << "reference inverse " << i;
    }
    // The frame captured is the one moved by (1, 2, 3): its origin lies there.
    double x, y, z;
    calc.LocalToReference(nullptr, 0, 0, 0, x, y, z);
    ExpectPoint(x, y, z, 1, 2, 3);
}
