/*
 * Builds a PNG in memory without a compression library and writes it in one go, and supplies the
 * pictures for it from OpenGL along with a pixel comparison. Pixels become scanlines, these a zlib
 * stream, and that the single IDAT chunk between IHDR and IEND. All pictures here are tightly
 * packed RGB bytes, three to a pixel with no row padding, so the output of ReadBackBufferRgb can
 * go straight to WritePngRgb or CompareShots.
 */
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace
{
// Table-driven CRC-32, the table built on the first call. The value is inverted on entry and on
// return, so an earlier result passed as crc continues the sum over further bytes.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0)
{
    static const std::array<std::uint32_t, 256> aTable = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
        crc = aTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG wants its numbers: 640 is written as 00 00 02 80.
void PutBe32(std::vector<std::uint8_t>& a, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        a.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Chunk(std::vector<std::uint8_t>& out, const char* pszType,
           const std::vector<std::uint8_t>& aData)
{
    PutBe32(out, static_cast<std::uint32_t>(aData.size()));
    // The CRC covers the type and the data but not the length, hence the two are joined first.
    std::vector<std::uint8_t> aBody(pszType, pszType + 4);
    aBody.insert(aBody.end(), aData.begin(), aData.end());
    out.insert(out.end(), aBody.begin(), aBody.end());
    PutBe32(out, Crc32(aBody.data(), aBody.size()));
}
} // namespace

bool WritePngRgb(const std::string& strPath, int nWidth, int nHeight,
                 const std::vector<std::uint8_t>& aRgb)
{
    // The cast makes the product a size_t, so large sizes do not overflow int. Surplus bytes in
    // aRgb are ignored.
    if (nWidth <= 0 || nHeight <= 0 || aRgb.size() < static_cast<std::size_t>(nWidth) * nHeight * 3)
        return false;
    // Raw scanlines, each preceded by filter type 0.
    std::vector<std::uint8_t> aRaw;
    const std::size_t nRow = static_cast<std::size_t>(nWidth) * 3;
    for (int y = 0; y < nHeight; ++y)
    {
        aRaw.push_back(0);
        aRaw.insert(aRaw.end(), aRgb.begin() + y * nRow, aRgb.begin() + (y + 1) * nRow);
    }
    // zlib stream of stored blocks (at most 65535 bytes each) and the Adler-32 check.
    std::vector<std::uint8_t> aZ = {0x78, 0x01};
    std::size_t nPos = 0;
    do
    {
        // A picture of 640 x 480 gives 480 rows of 1921 bytes, 922080 in all: 14 full blocks and a
        // last one of 4590.
        const std::size_t nLen = std::min<std::size_t>(65535, aRaw.size() - nPos);
        const bool bLast = nPos + nLen == aRaw.size();
        // Block header: the final-block flag with type bits 0 (stored), then the length and its
        // complement, both low byte first.
        aZ.push_back(bLast ? 1 : 0);
        aZ.push_back(static_cast<std::uint8_t>(nLen));
        aZ.push_back(static_cast<std::uint8_t>(nLen >> 8));
        aZ.push_back(static_cast<std::uint8_t>(~nLen));
        aZ.push_back(static_cast<std::uint8_t>(~nLen >> 8));
        aZ.insert(aZ.end(), aRaw.begin() + nPos, aRaw.begin() + nPos + nLen);
        nPos += nLen;
    } while (nPos < aRaw.size());
    std::uint32_t a = 1, b = 0;
    // Adler-32 runs over the scanlines, not over the block headers. Reducing at each step keeps
    // both sums within 16 bits for the packing below.
    for (std::uint8_t c : aRaw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(aZ, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> aHeader;
    PutBe32(aHeader, static_cast<std::uint32_t>(nWidth));
    PutBe32(aHeader, static_cast<std::uint32_t>(nHeight));
    aHeader.insert(aHeader.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    Chunk(out, "IHDR", aHeader);
    Chunk(out, "IDAT", aZ);
    Chunk(out, "IEND", {});

    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    const bool bOk = std::fwrite(out.data(), 1, out.size(), pFile) == out.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // can itself fail when flushing the last bytes.
    return std::fclose(pFile) == 0 && bOk;
}

std::vector<std::uint8_t> ReadBackBufferRgb(int nWidth, int nHeight)
{
    std::vector<std::uint8_t> aBottomUp(static_cast<std::size_t>(nWidth) * nHeight * 3);
    // The default alignment of 4 would pad rows: at width 3 a row of 9 bytes would take 12 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, nWidth, nHeight, GL_RGB, GL_UNSIGNED_BYTE, aBottomUp.data());
    std::vector<std::uint8_t> aTopDown(aBottomUp.size());
    const std::size_t nRow = static_cast<std::size_t>(nWidth) * 3;
    // OpenGL delivers the bottom row first: at height 480, output row 0 comes from row 479.
    for (int y = 0; y < nHeight; ++y)
        std::copy(aBottomUp.begin() + (nHeight - 1 - y) * nRow,
                  aBottomUp.begin() + (nHeight - y) * nRow, aTopDown.begin() + y * nRow);
    return aTopDown;
}

// The loop goes by the size of after, so before must be at least as long.
SShotChange CompareShots(const std::vector<std::uint8_t>& before,
                         const std::vector<std::uint8_t>& after)
{
    SShotChange change;
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < after.size(); i += 3)
    {
        colours.insert((std::uint32_t{after[i]} << 16) | (std::uint32_t{after[i + 1]} << 8) |
                       after[i + 2]);
        // The comparison adds 0 or 1, so a pixel counts once however many of its channels differ.
        change.nChanged +=
            after[i] != before[i] || after[i + 1] != before[i + 1] || after[i + 2] != before[i + 2];
    }
    change.nColours = colours.size();
    return change;
}
