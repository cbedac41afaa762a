// Inventory records: the columns of a stock line and of a crane line, and location codes.
#include "devices/storage/StockPalletInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Gives a row of exactly nCount columns: a shorter list is padded with empty strings and a longer
// one is cut, so the column count a test names is the one SetFromList receives.
std::vector<std::string> Columns(std::initializer_list<const char*> first, std::size_t nCount)
{
    std::vector<std::string> v(first.begin(), first.end());
    v.resize(nCount);
    return v;
}
} // namespace

TEST(StockPalletInfo, StockLineFillsTheTextFieldsAndSplitsTheLocation)
{
    CGLStockPalletInfo info;
    info.SetFromList(
        Columns({"AA-BB-CC-DD", "P1", "2", "P", "Q", "R", "S", "T", "U", "10", "x", "y", "z"}, 13));
    EXPECT_EQ(info.GetLocation(), "AABBCCDD");
    EXPECT_EQ(info.GetAreaCode(), "AA");
    EXPECT_EQ(info.GetBankCode(), "BB");
    EXPECT_EQ(info.GetBayCode(), "CC");
    EXPECT_EQ(info.GetLevelCode(), "DD");
    // Columns 3 to 8 are joined without a separator: P, Q, R, S, T and U read back as PQRSTU.
    EXPECT_EQ(info.GetProductCode(), "PQRSTU");
    EXPECT_EQ(info.GetQuantityText(), "10");
    // The index of a text is its column in a stock line, so i = 10 expects "x", 11 "y" and 12 "z".
    for (int i = 10; i <= 12; ++i)
        EXPECT_EQ(info.GetText(i), std::string(1, static_cast<char>('x' + i - 10)));
    // Thirteen columns end at index 12, so text 13 was given nothing and stays empty.
    EXPECT_EQ(info.GetText(13), "");
}

TEST(StockPalletInfo, LocationCodesTable)
{
    // Only the first three dashes are dropped, so A-B-C-D-E keeps its last one as ABCD-E. The
    // result is split two characters each only when it is eight long: A-B-CC-D becomes ABCCD, five
    // characters, and gives an empty area and zeros. A part that is no number reads as 0, as the
    // level 0x does.
    struct
    {
        const char* pszIn;
        const char* pszNormal;
        const char* pszArea;
        int nBank, nBay, nLevel;
    } cases[] = {
        {"01-02-03-04", "01020304", "01", 2, 3, 4},
        {"01020304", "01020304", "01", 2, 3, 4},
        {"A-B-CC-D", "ABCCD", "", 0, 0, 0},
        {"1-2-3-4", "1234", "", 0, 0, 0},
        {"AB-C-D", "ABCD", "", 0, 0, 0},
        {"A-B-C-D-E", "ABCD-E", "", 0, 0, 0},
        {"", "", "", 0, 0, 0},
        {"A1-01-02-0x", "A101020x", "A1", 1, 2, 0},
    };
    for (const auto& c : cases)
    {
        CGLStockPalletInfo info;
        info.SetField(0, c.pszIn);
        EXPECT_EQ(info.GetLocation(), c.pszNormal) << c.pszIn;
        EXPECT_EQ(info.GetAreaCode(), c.pszArea) << c.pszIn;
        EXPECT_EQ(info.GetBank(), c.nBank) << c.pszIn;
        EXPECT_EQ(info.GetBay(), c.nBay) << c.pszIn;
        EXPECT_EQ(info.GetLevel(), c.nLevel) << c.pszIn;
    }
}

TEST(StockPalletInfo, CraneLineFillsNumbersAndMovesTheLaterTexts)
{
    CGLCranePalletInfo info;
    // Counted from 0, columns 9 to 11 are the outer sizes, 12 and 13 its pieces and kind, 14 to 16
    // the inner sizes, 17 and 18 its pieces and kind, 19 the loose kind, 20 the outer count and 21
    // the quantity.
    info.SetFromList(Columns({"01-01-01-01", "P9",  "1",   "a",  "b",   "c",   "d",   "e",   "f",
                              "0.5",         "0.4", "0.3", "12", "2",   "0.1", "0.2", "abc", "6",
                              "1",           "2",   "3",   "30", "t22", "t23", "t24"},
                             25));
    EXPECT_EQ(info.GetPalletID(), "P9");
    EXPECT_EQ(info.GetProductCode(), "abcdef");
    EXPECT_FLOAT_EQ(info.GetOuterLength(), 0.5f);
    EXPECT_FLOAT_EQ(info.GetOuterWidth(), 0.4f);
    EXPECT_FLOAT_EQ(info.GetOuterHeight(), 0.3f);
    EXPECT_EQ(info.GetPiecesPerOuter(), 12);
    EXPECT_EQ(info.GetOuterKind(), 2);
    EXPECT_FLOAT_EQ(info.GetInnerLength(), 0.1f);
    EXPECT_FLOAT_EQ(info.GetInnerWidth(), 0.2f);
    EXPECT_FLOAT_EQ(info.GetInnerHeight(), 0.0f); // letters in a float column
    EXPECT_EQ(info.GetPiecesPerInner(), 6);
    EXPECT_EQ(info.GetInnerKind(), 1);
    EXPECT_EQ(info.GetLooseKind(), 2);
    EXPECT_EQ(info.GetOuterCount(), 3);
    EXPECT_EQ(info.GetQuantityText(), "30"); // column 21 is the quantity
    // A crane line holds these texts twelve columns later than a stock line: column 22 is text 10
    // and column 24 is text 12.
    EXPECT_EQ(info.GetText(10), "t22");
    EXPECT_EQ(info.GetText(12), "t24");
    EXPECT_EQ(info.GetText(13), "");
    EXPECT_EQ(info.GetText(15), "");
}

TEST(StockPalletInfo, IntColumnsTakeTheLeadingNumberAndHugeValuesAreClamped)
{
    CGLCranePalletInfo info;
    info.SetField(12, "42abc");
    // Too large for an int, so the value stops at the largest one, 2147483647, instead of
    // wrapping.
    info.SetField(20, "99999999999999999999");
    info.SetField(9, "1e400");
    // No digit leads the text, so the width reads as 0.
    info.SetField(10, "x1");
    info.SetField(99, "ignored");
    info.SetField(-1, "ignored");
    EXPECT_EQ(info.GetPiecesPerOuter(), 42);
    EXPECT_EQ(info.GetOuterCount(), 2147483647);
    // Only a NaN differs from itself, so this check needs no particular value for 1e400.
    EXPECT_FALSE(info.GetOuterLength() != info.GetOuterLength()); // never NaN
    EXPECT_FLOAT_EQ(info.GetOuterWidth(), 0.0f);
}

// A crane line of 28 columns carries the stock line's last fields in columns 25 to 27: reorder
// point, present quantity and capacity; a 29th column is no field.
TEST(StockPalletInfo, LongCraneLineCarriesTheVirtualStockTextsAtTheEnd)
{
    // All columns start empty, so a text found below can only come from the column set here.
    std::vector<std::string> columns(29);
    columns[0] = "01-02-03-04";
    columns[21] = "30";
    columns[25] = "5";
    columns[26] = "12";
    columns[27] = "40";
    columns[28] = "beyond";
    CGLCranePalletInfo info;
    info.SetFromList(columns);
    EXPECT_EQ(info.GetQuantityText(), "30");
    EXPECT_EQ(info.GetReorderPointText(), "5");
    EXPECT_EQ(info.GetPresentQuantityText(), "12");
    EXPECT_EQ(info.GetCapacityText(), "40");
    for (int i = 0; i < CGLStockPalletInfo::TEXT_FIELD_COUNT; ++i)
    {
        EXPECT_NE(info.GetText(i), "beyond") << i;
    }
    // A stock line's columns 13 to 15 are the same three texts.
    CGLStockPalletInfo stock;
    // Seventeen columns: the three texts stand at 13 to 15, and "beyond" at 16 is one past the
    // last field.
    stock.SetFromList({"01-02-03-04", "", "", "", "", "", "", "", "", "30", "", "", "", "5", "12",
                       "40", "beyond"});
    EXPECT_EQ(std::vector<std::string>({stock.GetReorderPointText(), stock.GetPresentQuantityText(),
                                        stock.GetCapacityText()}),
              std::vector<std::string>({"5", "12", "40"}));
}
