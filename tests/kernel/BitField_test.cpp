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

// Each width code counts its bits: the text of 5 is that many characters, and bit 0 reads as set
// only while a width counts it.
TEST(CBitField, EveryWidthCodeCountsItsBits)
{
    struct
    {
        int nCode, nCount;
    } const aCases[] = {{0, 0}, {1, 8}, {2, 16}, {3, 32}, {4, 32}, {5, 0}, {-1, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCode);
        CBitField bits(5);
        bits.SetWidthCode(c.nCode);
        EXPECT_EQ(bits.GetBitCount(), c.nCount);
        const std::string strText = bits.ToBitText();
        EXPECT_EQ(strText, c.nCount == 0 ? "" : std::string(c.nCount - 3, '0') + "101");
        EXPECT_EQ(bits.GetBit(0), c.nCount == 0 ? 0 : 1);
        EXPECT_EQ(bits.GetBit(c.nCount), 0);
    }
}
