/*
 * Checks that CDib loads BMP files and archive records byte for byte, and that a refused one
 * leaves it empty. The file tests describe an image in an SBmpShape, turn it into bytes with
 * MakeBmp, write those with the fixture's Write and construct a CDib from the path. A refused file
 * shows up as one recorded message, while a refused archive record throws CArchiveException. The
 * archive tests either send a loaded bitmap through Serialize and back, or build records field by
 * field to reach values that the BMP path would not store.
 */
#include "geometry/Dib.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Describes one BMP file for MakeBmp. The defaults give a loadable 4 x 4 image at 24 bits: rows of
// 12 bytes without padding, 102 bytes in all. The header fields are written as given, so a test
// can make them contradict the bytes that follow.
struct SBmpShape
{
    int nWidth = 4;
    int nHeight = 4;
    int nBits = 24;
    // Changes only the value stored in the header; MakeBmp still writes 40 bytes of it.
    std::uint32_t nHeaderSize = 40;
    // With 0, an image of 8 bits or fewer gets the full table of 2^nBits entries.
    std::uint32_t nClrUsed = 0;
    std::uint32_t nSizeImage = 0;
    std::size_t nTruncate = 0; // bytes cut from the end
    const char* pszMagic = "BM";
};

// Appends the low nBytes bytes of v, lowest first, as BMP stores its numbers: 0x1234 in 2 bytes
// becomes 34 12. nBytes must not exceed 4, since a shift by 32 is undefined for this type.
void Put(std::vector<std::uint8_t>& a, std::uint32_t v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        a.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Bytes in a row rounded up to a multiple of 4, as BMP requires. Two pixels at 24 bits are 48
// bits: (48 + 31) / 32 = 2 words, so 8 bytes, of which 6 are pixels.
std::uint32_t Stride(int nWidth, int nBits)
{
    return ((nWidth * nBits + 31) / 32) * 4;
}

// Pixel (x, y) of a 24-bit test image is B = x, G = y, R = 200; padding bytes are 0xEE.
std::vector<std::uint8_t> MakeBmp(const SBmpShape& s)
{
    std::vector<std::uint8_t> a;
    a.push_back(static_cast<std::uint8_t>(s.pszMagic[0]));
    a.push_back(static_cast<std::uint8_t>(s.pszMagic[1]));
    // A count given by the test is also the number of entries written, so a table of 300 colours
    // is really there and only its count is wrong.
    const std::uint32_t nColors = s.nBits <= 8 ? (s.nClrUsed ? s.nClrUsed : (1u << s.nBits)) : 0;
    const std::uint32_t nStride = Stride(s.nWidth, s.nBits);
    const std::uint32_t nImage = nStride * static_cast<std::uint32_t>(std::abs(s.nHeight));
    // The length field counts the whole file, even when nTruncate cuts the end off below.
    Put(a, 14 + 40 + 4 * nColors + nImage, 4);
    Put(a, 0, 4);
    // Offset of the pixels: 54 without a colour table, 54 + 1024 = 1078 with 256 entries.
    Put(a, 14 + 40 + 4 * nColors, 4);
    Put(a, s.nHeaderSize, 4);
    Put(a, static_cast<std::uint32_t>(s.nWidth), 4);
    Put(a, static_cast<std::uint32_t>(s.nHeight), 4);
    Put(a, 1, 2);
    Put(a, static_cast<std::uint32_t>(s.nBits), 2);
    Put(a, 0, 4);
    Put(a, s.nSizeImage, 4);
    Put(a, 2835, 4);
    Put(a, 2835, 4);
    Put(a, s.nClrUsed, 4);
    Put(a, 0, 4);
    // Entry i starts with the bytes 3i, 2i, i, so entry 7 is 21, 14, 7, 0. From i = 86 on, 3i no
    // longer fits its byte and carries into the next.
    for (std::uint32_t i = 0; i < nColors; ++i)
        Put(a, 0x00010203u * i, 4);
    for (int y = 0; y < std::abs(s.nHeight); ++y)
    {
        // Counts the bytes written in this row. At 24 bits the loop after the pixels adds only the
        // padding; at other depths no pixel is written here and that loop fills the whole row with
        // its own byte positions, so an 8-bit pixel x has the value x modulo 256.
        std::uint32_t nRow = 0;
        for (int x = 0; x < s.nWidth && s.nBits == 24; ++x, nRow += 3)
        {
            a.push_back(static_cast<std::uint8_t>(x));
            a.push_back(static_cast<std::uint8_t>(y));
            a.push_back(200);
        }
        for (; nRow < nStride; ++nRow)
            a.push_back(s.nBits == 24 ? 0xEE : static_cast<std::uint8_t>(nRow));
    }
    // The cut is limited to the size of the file, so an oversized nTruncate leaves it empty
    // instead of moving the iterator before its start.
    a.erase(a.end() - static_cast<std::ptrdiff_t>(std::min(s.nTruncate, a.size())), a.end());
    return a;
}

// Each test gets a new fixture, and with it a new folder and its own message recorder.
class DibFile : public ::testing::Test
{
protected:
    std::string Write(const std::vector<std::uint8_t>& aBytes)
    {
        // The counter gives every call a new name, so a test can write many files without
        // replacing an earlier one.
        const auto path = m_dir / ("t" + std::to_string(m_nFile++) + ".bmp");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the caller opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(aBytes.data()),
                   static_cast<std::streamsize>(aBytes.size()));
        return path.string();
    }
    void SetUp() override { m_dir = qpath::CreateTempFolder("qoremu_dib_"); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    CScopedMessageRecorder m_messages;
    std::filesystem::path m_dir;
    int m_nFile = 0;
};
} // namespace

TEST_F(DibFile, TwentyFourBitImageLoadsRedFirst)
{
    SBmpShape s;
    s.nWidth = 256;
    s.nHeight = 128;
    CDib dib(Write(MakeBmp(s)));
    ASSERT_FALSE(dib.IsEmpty());
    EXPECT_EQ(m_messages.GetCount(), 0u);
    EXPECT_EQ(dib.GetWidth(), 256);
    EXPECT_EQ(dib.GetHeight(), 128);
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetColorCount(), 0u);
    EXPECT_EQ(dib.GetImageSize(), 256u * 128u * 3u);
    // The file stores pixel (x, y) as x, y, 200 in blue, green, red order, and loading turns it
    // round to 200, y, x. The blue of pixel (5, 0) is therefore at byte 3 * 5 + 2 = 17.
    const std::uint8_t* p = dib.GetPixels();
    EXPECT_EQ(p[0], 200); // red
    EXPECT_EQ(p[1], 0);   // green
    EXPECT_EQ(p[2], 0);   // blue
    EXPECT_EQ(p[3 * 5 + 2], 5) << "pixel (5, 0) keeps its blue";
}

// With 2 pixels a row has 6 colour bytes and 2 of padding. A swap that ran through the block in
// steps of 3 would be out of step from the second row on, which starts at byte 8 and not 6, and
// would move padding bytes into pixels.
TEST_F(DibFile, RowsOfANarrowImageSwapWithThePaddedStride)
{
    SBmpShape s;
    s.nWidth = 2;
    s.nHeight = 4;
    CDib dib(Write(MakeBmp(s)));
    ASSERT_FALSE(dib.IsEmpty());
    ASSERT_EQ(dib.GetRowStride(), 8u);
    EXPECT_EQ(dib.GetImageSize(), 32u);
    for (int y = 0; y < 4; ++y)
    {
        const std::uint8_t* pRow = dib.GetPixels() + 8 * y;
        for (int x = 0; x < 2; ++x)
        {
            EXPECT_EQ(pRow[3 * x], 200) << x << "," << y;
            EXPECT_EQ(pRow[3 * x + 1], y);
            EXPECT_EQ(pRow[3 * x + 2], x);
        }
        EXPECT_EQ(pRow[6], 0xEE) << "padding untouched";
        EXPECT_EQ(pRow[7], 0xEE);
    }
}

TEST_F(DibFile, EightBitImageGetsItsColourCountAndPixelsAfterTheTable)
{
    SBmpShape s;
    s.nBits = 8;
    s.nWidth = 16;
    s.nHeight = 8;
    CDib dib(Write(MakeBmp(s)));
    ASSERT_FALSE(dib.IsEmpty());
    EXPECT_EQ(dib.GetColorCount(), 256u);
    EXPECT_EQ(dib.GetUsedColorCount(), 256u);
    // The pixels follow the table directly: 256 entries of 4 bytes.
    EXPECT_EQ(dib.GetPixels() - dib.GetColorTable(), 1024);
    // The first byte of entry 7 is still the 21 that MakeBmp wrote, so the table keeps the byte
    // order of the file; the red-first swap applies to 24-bit pixels.
    EXPECT_EQ(dib.GetColorTable()[4 * 7], 7 * 3);
    EXPECT_EQ(dib.GetPixels()[5], 5);
}

TEST_F(DibFile, RefusalsShowTheirTextAndLeaveTheBitmapEmpty)
{
    struct SCase
    {
        const char* pszName;
        SBmpShape shape;
        const char* pszText;
    };
    // Starts from the loadable default and changes only the fields of the case, so that a refusal
    // can be traced to them.
    auto Shaped = [](auto fn)
    {
        SBmpShape s;
        fn(s);
        return s;
    };
    // The cases keep pointers into these two strings, so both must outlive the table. They are
    // checked for text first, because a missing resource would otherwise be compared as if it were
    // a valid message.
    const std::string str12150 = LoadResourceString(12150), str12151 = LoadResourceString(12151);
    ASSERT_FALSE(str12150.empty());
    ASSERT_FALSE(str12151.empty());
    const SCase aCases[] = {
        {"300 x 256",
         Shaped(
             [](SBmpShape& s)
             {
                 // 300 is within the accepted range but is not a power of two.
                 s.nWidth = 300;
                 s.nHeight = 256;
             }),
         str12151.c_str()},
        {"1 x 1",
         Shaped(
             [](SBmpShape& s)
             {
                 // 1 is a power of two, yet it is refused; a side of 2 loads in the narrow image
                 // test above.
                 s.nWidth = 1;
                 s.nHeight = 1;
             }),
         str12151.c_str()},
        {"2048 wide",
         Shaped(
             [](SBmpShape& s)
             {
                 // The next power of two after 1024, which is still accepted.
                 s.nWidth = 2048;
                 s.nHeight = 2;
             }),
         str12151.c_str()},
        {"4-bit", Shaped([](SBmpShape& s) { s.nBits = 4; }), str12150.c_str()},
        {"32-bit", Shaped([](SBmpShape& s) { s.nBits = 32; }), str12150.c_str()},
        {"not BM", Shaped([](SBmpShape& s) { s.pszMagic = "MB"; }), "Not a bitmap file"},
        // sizes and counts from the file that would place pointers outside it
        {"truncated pixels", Shaped([](SBmpShape& s) { s.nTruncate = 5; }), "Not a bitmap file"},
        {"header size beyond file", Shaped([](SBmpShape& s) { s.nHeaderSize = 100000; }),
         "Not a bitmap file"},
        {"header size below 40", Shaped([](SBmpShape& s) { s.nHeaderSize = 12; }),
         "Not a bitmap file"},
        {"300 used colours",
         Shaped(
             [](SBmpShape& s)
             {
                 // An 8-bit pixel can select 256 colours at most, so a count of 300 is refused
                 // although the file holds all 300 entries.
                 s.nBits = 8;
                 s.nClrUsed = 300;
             }),
         "Not a bitmap file"},
        {"image size beyond file", Shaped([](SBmpShape& s) { s.nSizeImage = 1u << 30; }),
         "Not a bitmap file"},
        {"image size too small", Shaped([](SBmpShape& s) { s.nSizeImage = 10; }),
         "Not a bitmap file"},
        {"header only", Shaped([](SBmpShape& s) { s.nTruncate = 4 * 4 * 3 + 30; }),
         "Not a bitmap file"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // Drops the message of the case before, so that the count of one below belongs to this
        // file.
        m_messages.Clear();
        CDib dib(Write(MakeBmp(c.shape)));
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(dib.GetWidth(), 0);
        EXPECT_EQ(dib.GetColorCount(), 0u);
        EXPECT_EQ(dib.GetPixels(), nullptr);
        // Stops the test here if no message came, because the next line reads the first one.
        ASSERT_EQ(m_messages.GetCount(), 1u);
        EXPECT_EQ(m_messages.GetMessages()[0].m_strText, c.pszText);
    }

    m_messages.Clear();
    const std::string strAbsent = (m_dir / "absent.bmp").string();
    CDib missing(strAbsent);
    EXPECT_TRUE(missing.IsEmpty());
    ASSERT_EQ(m_messages.GetCount(), 1u);
    // The file's failure text: the path and why it cannot be read.
    EXPECT_EQ(m_messages.GetMessages()[0].m_strText,
              "Cannot read the file " + strAbsent + ": " + std::strerror(ENOENT) + ".");

    // A long text is cut at 255 bytes, and never inside a character of the path.
    std::string strLong = m_dir.string();
    // Each round adds a slash and five characters of three bytes, 16 bytes in UTF-8, so the path
    // alone exceeds the limit and the cut falls among multi-byte characters.
    while (strLong.size() < 300)
        strLong += "/テクスチャ";
    m_messages.Clear();
    CDib far(strLong + "/a.bmp");
    ASSERT_EQ(m_messages.GetCount(), 1u);
    const std::string& strShown = m_messages.GetMessages()[0].m_strText;
    EXPECT_LE(strShown.size(), 255u);
    // Moving back to the start of a three-byte character gives up two bytes at most, so a text cut
    // at 255 keeps at least 253.
    EXPECT_GT(strShown.size(), 252u);
    EXPECT_EQ(("Cannot read the file " + strLong).compare(0, strShown.size(), strShown), 0);
    // The words before the path take 21 bytes, so this index is the first path byte that was left
    // out. UTF-8 continuation bytes have the form 10xxxxxx; if the first dropped byte were one,
    // the cut would have split a character.
    EXPECT_NE(static_cast<unsigned char>(strLong[strShown.size() - 21]) & 0xC0, 0x80u);
}

TEST_F(DibFile, TheLargestSideIsAccepted)
{
    SBmpShape s;
    s.nWidth = 1024;
    s.nHeight = 1024;
    s.nBits = 8;
    CDib dib(Write(MakeBmp(s)));
    EXPECT_FALSE(dib.IsEmpty());
    EXPECT_TRUE(dib.IsPowerOfTwoSize());
    EXPECT_EQ(m_messages.GetCount(), 0u);
}

TEST_F(DibFile, ArchiveRoundTripKeepsHeaderPixelsAndColourTable)
{
    for (int nBits : {8, 24})
    {
        SCOPED_TRACE(nBits);
        SBmpShape s;
        s.nBits = nBits;
        s.nWidth = 8;
        s.nHeight = 2;
        CDib dib(Write(MakeBmp(s)));
        ASSERT_FALSE(dib.IsEmpty());
        CArchive out;
        dib.Serialize(out);
        // Version word, 40 header bytes, pixels, colour table and a closing word. For the 8-bit
        // image that is 4 + 40 + 16 + 1024 + 4 = 1088 bytes.
        EXPECT_EQ(out.GetBuffer().size(),
                  4u + 40u + dib.GetImageSize() + 4u * dib.GetUsedColorCount() + 4u);

        CArchive in(out.GetBuffer());
        CDib back;
        back.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(back.GetVersion(), 1);
        EXPECT_EQ(back.GetWidth(), 8);
        EXPECT_EQ(back.GetHeight(), 2);
        EXPECT_EQ(back.GetBitCount(), nBits);
        EXPECT_EQ(back.GetColorCount(), dib.GetColorCount());
        // The sizes must agree before the pixels are compared, since std::equal reads as many
        // bytes from the second bitmap as the first one has.
        ASSERT_EQ(back.GetImageSize(), dib.GetImageSize());
        EXPECT_TRUE(
            std::equal(dib.GetPixels(), dib.GetPixels() + dib.GetImageSize(), back.GetPixels()));
        EXPECT_TRUE(std::equal(dib.GetColorTable(),
                               dib.GetColorTable() + 4 * dib.GetUsedColorCount(),
                               back.GetColorTable()));

        // The version word is read and ignored: another word reads the same bitmap, version 1.
        std::vector<std::uint8_t> aOther(out.GetBuffer().begin(), out.GetBuffer().end());
        // Changes the low byte of the leading version word from 1 to 5 and leaves the rest of the
        // record alone.
        aOther[0] = 5;
        CArchive otherIn(aOther);
        CDib other;
        EXPECT_NO_THROW(other.Serialize(otherIn));
        EXPECT_EQ(other.GetVersion(), 1);
        EXPECT_EQ(other.GetWidth(), 8);
        ASSERT_EQ(other.GetImageSize(), dib.GetImageSize());
        EXPECT_TRUE(
            std::equal(dib.GetPixels(), dib.GetPixels() + dib.GetImageSize(), other.GetPixels()));
    }
}

TEST_F(DibFile, ABitmapWhoseFileHoldsMoreThanItsRowsReadsBackFromTheModel)
{
    // Some writers give an image size beyond the pixel rows and put the bytes after them; the
    // bitmap loads, and a model that stores it must open again.
    SBmpShape s;
    s.nWidth = 4;
    s.nHeight = 4;
    // The rows take 4 x 12 = 48 bytes. The 6000 bytes appended below back up the larger size,
    // unlike the refused case whose size runs past the end of the file.
    s.nSizeImage = 48 + 6000;
    std::vector<std::uint8_t> aFile = MakeBmp(s);
    aFile.insert(aFile.end(), 6000, 0x5A);
    CDib dib(Write(aFile));
    ASSERT_FALSE(dib.IsEmpty());
    EXPECT_EQ(m_messages.GetCount(), 0u);

    CArchive out;
    dib.Serialize(out);
    CArchive in(out.GetBuffer());
    CDib back;
    EXPECT_NO_THROW(back.Serialize(in));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back.GetWidth(), 4);
    ASSERT_EQ(back.GetImageSize(), dib.GetImageSize());
    EXPECT_TRUE(
        std::equal(dib.GetPixels(), dib.GetPixels() + dib.GetImageSize(), back.GetPixels()));
    // The swap belongs to loading a file and must not be repeated when reading an archive: a
    // second one would put the blue of pixel (0, 0), which is 0, in this place.
    EXPECT_EQ(back.GetPixels()[0], 200); // still red first
}

TEST(DibArchive, DamagedRecordsAreRefusedBeforeAnythingIsAllocated)
{
    // Writes the fields in the order Serialize reads them, with the version 1 and the height 2
    // fixed, then nPayload zero bytes in place of pixels, colour table and closing word.
    auto Record = [](std::uint32_t nHeader, std::int32_t nWidth, std::uint32_t nUsed,
                     std::uint32_t nImage, std::uint16_t nBits, std::size_t nPayload)
    {
        CArchive ar;
        ar << std::int32_t(1) << nHeader << nWidth << std::int32_t(2) << nUsed << nImage << nBits
           << std::uint32_t(0) << std::uint32_t(0) << std::uint16_t(1) << std::int32_t(0)
           << std::int32_t(0);
        std::vector<std::uint8_t> aPayload(nPayload, 0);
        ar.Write(aPayload.data(), aPayload.size());
        return ar.GetBuffer();
    };
    struct SCase
    {
        const char* pszName;
        std::vector<std::uint8_t> aBytes;
    };
    // At width 4 and 24 bits the two rows need 2 x 12 = 24 bytes, so a size of 8 is too small and
    // a payload of 10 too short. The 4-bit record is consistent in itself, with 8 bytes of rows,
    // 16 colours and ample payload, which leaves its bit count as the reason to refuse it.
    const SCase aCases[] = {
        {"huge image size", Record(40, 4, 0, 0xFFFFFFF0u, 24, 64)},
        {"header size 0x7fffffff", Record(0x7FFFFFFF, 4, 0, 24, 24, 64)},
        {"300 used colours", Record(40, 4, 300, 16, 8, 64)},
        {"image smaller than the rows", Record(40, 4, 0, 8, 24, 64)},
        {"bit count 4", Record(40, 4, 16, 8, 4, 256)},
        {"image beyond the archive", Record(40, 4, 0, 24, 24, 10)},
        {"width 5000", Record(40, 5000, 0, 30000, 24, 64)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CArchive in(c.aBytes);
        CDib dib;
        EXPECT_THROW(dib.Serialize(in), CArchiveException);
        EXPECT_TRUE(dib.IsEmpty());
    }
}

// A narrow bitmap whose stored image size leaves out the rows' padding (2 x 2 at 24 bits: 12
// bytes where the padded rows take 16), as a writer that multiplies width, height and 3 stores
// it: the model opens, the bitmap's rows lie within its block, and it is written back unchanged.
// One byte less than even that is refused.
TEST(DibArchive, ANarrowBitmapStoredWithoutRowPaddingOpensAndIsWrittenBackAsRead)
{
    // Numbers the pixel bytes from 1, so that a stored byte can be told from the zeros that fill
    // the rows' end.
    auto Record = [](std::uint32_t nImage)
    {
        CArchive ar;
        ar << std::int32_t(1) << std::uint32_t(40) << std::int32_t(2) << std::int32_t(2)
           << std::uint32_t(0) << nImage << std::uint16_t(24) << std::uint32_t(0)
           << std::uint32_t(0) << std::uint16_t(1) << std::int32_t(2835) << std::int32_t(2835);
        for (std::uint32_t i = 0; i < nImage; ++i)
            ar << static_cast<std::uint8_t>(i + 1);
        ar << std::uint32_t(0);
        return ar.GetBuffer();
    };
    const std::vector<std::uint8_t> aStored = Record(12);
    CArchive in(aStored);
    CDib dib;
    ASSERT_NO_THROW(dib.Serialize(in));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_FALSE(dib.IsEmpty());
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetImageSize(), 12u);
    ASSERT_EQ(dib.GetRowStride(), 8u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dib.GetPixels()[i], i + 1) << i;
    // These bytes lie beyond GetImageSize but within the two rows of 8 bytes, so the block must be
    // allocated for the padded rows and cleared past what the archive supplied.
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(dib.GetPixels()[i], 0) << "the rows' missing tail reads as zero";

    CArchive out;
    dib.Serialize(out);
    // The record keeps its 12 image bytes; writing the padded 16 would change the stored model.
    EXPECT_EQ(out.GetBuffer(), aStored);

    // 2 x 2 x 3 = 12 is the least that holds the pixels, so 11 cannot be completed by padding.
    CArchive shortIn(Record(11));
    CDib shortDib;
    EXPECT_THROW(shortDib.Serialize(shortIn), CArchiveException);
    EXPECT_TRUE(shortDib.IsEmpty());
}
