#include "geometry/Dib.h"

#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

IMPLEMENT_SERIAL(CDib, CObject, 1)

namespace
{
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kMaxHeaderSize = 1024; // far above every known header form
constexpr int kMaxSide = 1024;
// A bitmap of kMaxSide square at 32 bits a pixel is 4 MiB; a larger file is not one we can show.
constexpr std::uint64_t kMaxBitmapFileBytes = std::uint64_t{16} << 20;
constexpr char kNotABitmap[] = "Not a bitmap file";

void ShowDibMessage(const std::string& strText)
{
    ShowMessageBox(strText, MB_OK);
}

std::string DibText(unsigned nId)
{
    return LoadResourceString(nId);
}

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::uint8_t* p, std::uint16_t w)
{
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t dw)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(dw >> (8 * i));
}

CDib::CInfoHeader ReadHeader(const std::uint8_t* p)
{
    CDib::CInfoHeader h;
    h.biSize = Get32(p);
    h.biWidth = static_cast<std::int32_t>(Get32(p + 4));
    h.biHeight = static_cast<std::int32_t>(Get32(p + 8));
    h.biPlanes = Get16(p + 12);
    h.biBitCount = Get16(p + 14);
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(Get32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    return h;
}

bool IsPowerOfTwoSide(std::int32_t n)
{
    return n >= 2 && n <= kMaxSide && (n & (n - 1)) == 0;
}

// Padded row length of a bitmap of the given width and bit count (16-bit bitmaps are held as
// three bytes per pixel after loading).
std::uint32_t RowStride(std::int32_t nWidth, int nBits)
{
    if (nWidth <= 0)
        return 0;
    const std::uint64_t nBitsPerPixel = nBits == 16 ? 24u : static_cast<std::uint64_t>(nBits);
    return static_cast<std::uint32_t>(
        ((static_cast<std::uint64_t>(nWidth) * nBitsPerPixel + 31) / 32) * 4);
}
} // namespace

CDib::CDib() = default;

CDib::CDib(const std::string& strBmpPath)
{
    LoadBMPFile(strBmpPath);
}

CDib::CDib(int nResourceId)
{
    LoadBitmapResource(nResourceId);
}

void CDib::Clear()
{
    m_aBlock.clear();
    m_aBlock.shrink_to_fit();
    m_Header = CInfoHeader();
    m_nColorCount = 0;
    m_nColorTableOffset = 0;
    m_nPixelOffset = 0;
}

void CDib::StoreHeaderInBlock()
{
    if (m_aBlock.size() < kInfoHeaderSize)
        return;
    std::uint8_t* p = m_aBlock.data();
    Put32(p, m_Header.biSize);
    Put32(p + 4, static_cast<std::uint32_t>(m_Header.biWidth));
    Put32(p + 8, static_cast<std::uint32_t>(m_Header.biHeight));
    Put16(p + 12, m_Header.biPlanes);
    Put16(p + 14, m_Header.biBitCount);
    Put32(p + 16, m_Header.biCompression);
    Put32(p + 20, m_Header.biSizeImage);
    Put32(p + 24, static_cast<std::uint32_t>(m_Header.biXPelsPerMeter));
    Put32(p + 28, static_cast<std::uint32_t>(m_Header.biYPelsPerMeter));
    Put32(p + 32, m_Header.biClrUsed);
    Put32(p + 36, m_Header.biClrImportant);
}

int CDib::GetWidth() const
{
    return IsEmpty() ? 0 : m_Header.biWidth;
}

int CDib::GetHeight() const
{
    return IsEmpty() ? 0 : m_Header.biHeight;
}

int CDib::GetBitCount() const
{
    return IsEmpty() ? 0 : m_Header.biBitCount;
}

std::uint32_t CDib::GetRowStride() const
{
    return RowStride(m_Header.biWidth, m_Header.biBitCount);
}

std::uint32_t CDib::GetImageSize() const
{
    if (IsEmpty())
        return 0;
    if (m_Header.biSizeImage != 0)
        return m_Header.biSizeImage;
    if (m_Header.biHeight <= 0 || m_Header.biWidth <= 0)
        return 0;
    // Rows are padded to four bytes, so the computed size follows the padded stride.
    if (m_Header.biBitCount >= 8)
        return GetRowStride() * static_cast<std::uint32_t>(m_Header.biHeight);
    return static_cast<std::uint32_t>(m_Header.biWidth) *
           static_cast<std::uint32_t>(m_Header.biHeight);
}

std::uint32_t CDib::GetColorCount() const
{
    if (IsEmpty())
        return 0;
    if (m_Header.biClrUsed != 0)
        return m_Header.biClrUsed;
    if (m_Header.biBitCount <= 8)
        return 1u << m_Header.biBitCount;
    return 0;
}

bool CDib::IsPowerOfTwoSize() const
{
    return IsPowerOfTwoSide(m_Header.biWidth) && IsPowerOfTwoSide(m_Header.biHeight);
}

const std::uint8_t* CDib::GetPixels() const
{
    return IsEmpty() ? nullptr : m_aBlock.data() + m_nPixelOffset;
}

const std::uint8_t* CDib::GetColorTable() const
{
    return IsEmpty() ? nullptr : m_aBlock.data() + m_nColorTableOffset;
}

bool CDib::LoadBMPFile(const std::string& strPath)
{
    Clear();
    std::vector<std::uint8_t> aFile;
    std::string strText;
    if (!qpath::ReadWholeFile(strPath, aFile, &strText, kMaxBitmapFileBytes))
    {
        // The file's own failure text, naming the path and the cause.
        if (strText.size() > 255)
        {
            // At most 255 bytes, never ending inside a character of the path.
            std::size_t n = 255;
            while (n > 0 && (static_cast<unsigned char>(strText[n]) & 0xC0) == 0x80)
                --n;
            strText.resize(n);
        }
        ShowDibMessage(strText);
        return false;
    }
    if (aFile.size() < 14 || Get16(aFile.data()) != 0x4D42)
    {
        ShowDibMessage(kNotABitmap);
        return false;
    }
    m_aBlock.assign(aFile.begin() + 14, aFile.end());

    // The header must be present and its size field must leave it inside the block.
    if (m_aBlock.size() < kInfoHeaderSize)
    {
        Clear();
        ShowDibMessage(kNotABitmap);
        return false;
    }
    m_Header = ReadHeader(m_aBlock.data());
    if (m_Header.biSize < kInfoHeaderSize || m_Header.biSize > m_aBlock.size())
    {
        Clear();
        ShowDibMessage(kNotABitmap);
        return false;
    }
    m_nColorTableOffset = m_Header.biSize;
    m_nColorCount = GetColorCount();

    if (m_Header.biBitCount != 8 && m_Header.biBitCount != 24)
    {
        Clear();
        ShowDibMessage(DibText(12150));
        return false;
    }
    m_Header.biSizeImage = GetImageSize();
    if (!IsPowerOfTwoSize())
    {
        Clear();
        ShowDibMessage(DibText(12151));
        return false;
    }
    if (m_Header.biClrUsed == 0)
        m_Header.biClrUsed = m_nColorCount;

    // The colour table and every padded pixel row must lie inside what the file holds.
    const std::uint64_t nNeeded = static_cast<std::uint64_t>(GetRowStride()) * m_Header.biHeight;
    const std::uint64_t nPixelOffset = m_nColorTableOffset + 4ull * m_nColorCount;
    if (m_nColorCount > 256 || m_Header.biCompression != 0 || m_Header.biSizeImage < nNeeded ||
        nPixelOffset + m_Header.biSizeImage > m_aBlock.size())
    {
        Clear();
        ShowDibMessage(kNotABitmap);
        return false;
    }
    m_nPixelOffset = static_cast<std::size_t>(nPixelOffset);
    StoreHeaderInBlock();

    // BMP rows hold blue first; swap to red first row by row, leaving the row padding alone.
    if (m_Header.biBitCount == 24)
    {
        const std::uint32_t nStride = GetRowStride();
        std::uint8_t* pRow = m_aBlock.data() + m_nPixelOffset;
        for (std::int32_t y = 0; y < m_Header.biHeight; ++y, pRow += nStride)
            for (std::int32_t x = 0; x < m_Header.biWidth; ++x)
                std::swap(pRow[3 * x], pRow[3 * x + 2]);
    }
    return true;
}

bool CDib::LoadBitmapResource(int nResourceId)
{
    Clear();
    if (nResourceId < 0)
        return false;
    // A bitmap resource holds a BMP file's info header, colour table and pixels. An 8-bit one
    // keeps its colour indexes; a 24- or 32-bit one becomes RGBA bytes, rows padded as before.
    const std::span<const std::uint8_t> aRes =
        FindResource(static_cast<unsigned>(nResourceId), "BITMAP");
    std::size_t nSkip = aRes.size() >= 2 && Get16(aRes.data()) == 0x4D42 ? 14 : 0;
    if (aRes.size() < nSkip + kInfoHeaderSize)
        return false;
    const std::uint8_t* pBlock = aRes.data() + nSkip;
    const std::size_t nBlock = aRes.size() - nSkip;
    const CInfoHeader h = ReadHeader(pBlock);
    if (h.biSize < kInfoHeaderSize || h.biSize > nBlock || h.biCompression != 0 ||
        (h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth < 1 ||
        h.biWidth > kMaxSide || h.biHeight < 1 || h.biHeight > kMaxSide)
        return false;
    const std::uint32_t nColors = h.biBitCount == 8 ? (h.biClrUsed != 0 ? h.biClrUsed : 256u) : 0u;
    const std::uint32_t nSrcStride = RowStride(h.biWidth, h.biBitCount);
    const std::uint64_t nPixelOffset = h.biSize + 4ull * nColors;
    if (nColors > 256 ||
        nPixelOffset + static_cast<std::uint64_t>(nSrcStride) * h.biHeight > nBlock)
        return false;

    const std::uint8_t* pTable = pBlock + h.biSize;
    if (h.biBitCount == 8)
    {
        // Colour indexes and their table are kept as stored: every display then draws them
        // through the same colour maps.
        m_Header = CInfoHeader();
        m_Header.biSize = kInfoHeaderSize;
        m_Header.biWidth = h.biWidth;
        m_Header.biHeight = h.biHeight;
        m_Header.biPlanes = 1;
        m_Header.biBitCount = 8;
        m_Header.biSizeImage = nSrcStride * static_cast<std::uint32_t>(h.biHeight);
        m_Header.biClrUsed = nColors;
        m_nColorCount = nColors;
        m_nColorTableOffset = kInfoHeaderSize;
        m_nPixelOffset = kInfoHeaderSize + 4u * nColors;
        m_aBlock.assign(m_nPixelOffset + m_Header.biSizeImage, 0);
        std::copy(pTable, pTable + 4u * nColors, m_aBlock.data() + m_nColorTableOffset);
        std::copy(pBlock + nPixelOffset, pBlock + nPixelOffset + m_Header.biSizeImage,
                  m_aBlock.data() + m_nPixelOffset);
        StoreHeaderInBlock();
        return true;
    }

    const std::uint32_t nStride = RowStride(h.biWidth, 32);
    m_Header = CInfoHeader();
    m_Header.biSize = kInfoHeaderSize;
    m_Header.biWidth = h.biWidth;
    m_Header.biHeight = h.biHeight;
    m_Header.biPlanes = 1;
    m_Header.biBitCount = 32;
    m_Header.biSizeImage = nStride * static_cast<std::uint32_t>(h.biHeight);
    m_aBlock.assign(kInfoHeaderSize + 4 + m_Header.biSizeImage, 0);
    m_nColorTableOffset = kInfoHeaderSize;
    m_nPixelOffset = kInfoHeaderSize + 4;
    m_nColorCount = 0;
    for (std::int32_t y = 0; y < h.biHeight; ++y)
    {
        const std::uint8_t* pSrc = pBlock + nPixelOffset + static_cast<std::size_t>(y) * nSrcStride;
        std::uint8_t* pDst =
            m_aBlock.data() + m_nPixelOffset + static_cast<std::size_t>(y) * nStride;
        for (std::int32_t x = 0; x < h.biWidth; ++x, pDst += 4)
        {
            const std::uint8_t* pBgr = pSrc + x * (h.biBitCount / 8);
            pDst[0] = pBgr[2];
            pDst[1] = pBgr[1];
            pDst[2] = pBgr[0];
            pDst[3] = 255; // opaque: a zero reserved byte would hide a blended face
        }
    }
    StoreHeaderInBlock();
    return true;
}

void CDib::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        const std::uint32_t nImage = IsEmpty() ? 0 : m_Header.biSizeImage;
        const std::uint32_t nUsed = IsEmpty() ? 0 : m_Header.biClrUsed;
        ar << static_cast<std::int32_t>(m_nVersion);
        ar << m_Header.biSize << m_Header.biWidth << m_Header.biHeight << m_Header.biClrUsed
           << m_Header.biSizeImage << m_Header.biBitCount << m_Header.biClrImportant
           << m_Header.biCompression << m_Header.biPlanes << m_Header.biXPelsPerMeter
           << m_Header.biYPelsPerMeter;
        if (!IsEmpty())
        {
            ar.Write(GetPixels(), nImage);
            ar.Write(GetColorTable(), 4u * nUsed);
        }
        ar << m_nColorCount;
        return;
    }

    // The word is read without a meaning (the layout never changed): every stored version reads
    // alike and the constructed version stands.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CDib");
    CInfoHeader h;
    ar >> h.biSize >> h.biWidth >> h.biHeight >> h.biClrUsed >> h.biSizeImage >> h.biBitCount >>
        h.biClrImportant >> h.biCompression >> h.biPlanes >> h.biXPelsPerMeter >> h.biYPelsPerMeter;
    Clear();
    if (h.biSize == 0 && h.biSizeImage == 0 && h.biClrUsed == 0)
    {
        ar >> m_nColorCount; // an empty bitmap was stored
        m_nColorCount = 0;
        return;
    }
    // Sizes from the archive place every pointer of the block: check them all first.
    const bool bBits =
        h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24 || h.biBitCount == 32;
    const bool bSides =
        h.biWidth >= 2 && h.biWidth <= kMaxSide && h.biHeight >= 2 && h.biHeight <= kMaxSide;
    const std::uint64_t nNeeded =
        bBits && bSides
            ? static_cast<std::uint64_t>(RowStride(h.biWidth, h.biBitCount)) * h.biHeight
            : 0;
    // Writers that compute the image size without the rows' padding (width x height x 3 from 24
    // bits on, else width x height) store less than the padded rows of a narrow bitmap: such a
    // model opens, its missing bytes are zero and it is written back as it was read.
    const std::uint64_t nUnpadded = static_cast<std::uint64_t>(std::max(h.biWidth, 0)) *
                                    static_cast<std::uint64_t>(std::max(h.biHeight, 0)) *
                                    (h.biBitCount >= 24 ? 3u : 1u);
    // An image size beyond the rows is what a loaded file may have said: the archive must hold
    // those bytes, which bounds the block, and a model that stored such a bitmap opens again.
    if (h.biSize < kInfoHeaderSize || h.biSize > kMaxHeaderSize || h.biClrUsed > 256 || !bBits ||
        !bSides || h.biSizeImage < nUnpadded)
        throw CArchiveException(CArchiveException::generic,
                                "The bitmap stored in the model is damaged.");
    ar.CheckCount(static_cast<std::uint64_t>(h.biSizeImage) + 4ull * h.biClrUsed + 4u, 1);

    m_Header = h;
    m_aBlock.assign(h.biSize + 4ull * h.biClrUsed + std::max<std::uint64_t>(h.biSizeImage, nNeeded),
                    0);
    m_nColorTableOffset = h.biSize;
    m_nPixelOffset = m_nColorTableOffset + 4ull * h.biClrUsed;
    ar.ReadExact(m_aBlock.data() + m_nPixelOffset, h.biSizeImage);
    ar.ReadExact(m_aBlock.data() + m_nColorTableOffset, 4ull * h.biClrUsed);
    std::uint32_t nColorCount = 0;
    ar >> nColorCount;
    // Never more entries than the stored table holds: users index the table by this count.
    m_nColorCount = std::min<std::uint32_t>(nColorCount, h.biClrUsed);
    StoreHeaderInBlock();
}
