#include "kernel/BitField.h"

#include <gtest/gtest.h>
#include <string>

TEST(CBitField, TextAndBitsByWidth)
{
    CBitField bits(5);
    EXPECT_EQ(bits.ToBitText(), std::string(29, '0') + "101");
    EXPECT_EQ(bits.GetBit(2), 1);
    EXPECT_EQ(bits.GetBit(32), 0);
    EXPECT_EQ(bits.GetBit(-1), 0);
    bits.SetWidthCode(1);
    EXPECT_EQ(bits.ToBitText(), "00000101");
    EXPECT_EQ(bits.GetBit(8), 0);
    bits.SetWidthCode(5);
    EXPECT_EQ(bits.ToBitText(), "");
    EXPECT_EQ(bits.GetBit(0), 0);
    bits.Reset();
    EXPECT_EQ(bits.GetBitCount(), 0);
}

TEST(BitFunctions, SetClearAndTestOneBit)
{
    struct
    {
        int nValue, nBit, nSet, nCleared, nTest;
    } const aCases[] = {
        {4, 2, 4, 0, 1},
        {4, 0, 5, 4, 0},
        {5, 2, 5, 1, 1},
        {1, 0, 1, 0, 1},
        {5, 32, 5, 5, 0},
        {5, -1, 5, 5, 0},
        {0, 31, static_cast<int>(0x80000000u), 0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nBit);
        EXPECT_EQ(SetBit(c.nValue, c.nBit), c.nSet);
        EXPECT_EQ(ClearBit(c.nValue, c.nBit), c.nCleared);
        EXPECT_EQ(TestBit(c.nValue, c.nBit), c.nTest);
    }
}
