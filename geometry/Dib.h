#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

// One device-independent bitmap in memory: a 40-byte (or longer) info header, its colour table
// and its pixels in one block, as a BMP file holds them after its 14-byte file header. Pixels of
// 24- and 32-bit bitmaps are held red first, ready for glTexImage2D. Every size, count and
// offset read from a file or an archive is checked before use; a bitmap that fails to load is
// empty.
class CDib : public CObject
{
    DECLARE_SERIAL(CDib)
public:
    CDib();
    explicit CDib(const std::string& strBmpPath);
    explicit CDib(int nResourceId);

    // Loading into a freshly constructed bitmap; failures are shown in a message box.
    bool LoadBMPFile(const std::string& strPath);
    // A compiled-in bitmap resource: an 8-bit one keeps its colour indexes and table, others
    // become RGBA bytes; failure leaves the bitmap empty without a message.
    bool LoadBitmapResource(int nResourceId);

    bool IsEmpty() const { return m_aBlock.empty(); }
    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    std::uint32_t GetImageSize() const;
    std::uint32_t GetColorCount() const;
    bool IsPowerOfTwoSize() const;
    // Bytes of one pixel row including its padding to a multiple of four.
    std::uint32_t GetRowStride() const;

    const std::uint8_t* GetPixels() const;     // null when empty
    const std::uint8_t* GetColorTable() const; // null when empty; 4 bytes per entry (B, G, R, 0)
    std::uint32_t GetUsedColorCount() const { return m_Header.biClrUsed; }
    int GetVersion() const { return m_nVersion; }

    void Serialize(CArchive& ar) override;

    // The info header of the block, decoded.
    struct CInfoHeader
    {
        std::uint32_t biSize = 0;
        std::int32_t biWidth = 0;
        std::int32_t biHeight = 0;
        std::uint16_t biPlanes = 0;
        std::uint16_t biBitCount = 0;
        std::uint32_t biCompression = 0;
        std::uint32_t biSizeImage = 0;
        std::int32_t biXPelsPerMeter = 0;
        std::int32_t biYPelsPerMeter = 0;
        std::uint32_t biClrUsed = 0;
        std::uint32_t biClrImportant = 0;
    };
    const CInfoHeader& GetHeader() const { return m_Header; }

private:
    void Clear();
    void StoreHeaderInBlock();

    int m_nVersion = 1;
    std::uint32_t m_nColorCount = 0; // colour-table entries in use (0 for 24/32 bits)
    CInfoHeader m_Header;
    std::vector<std::uint8_t> m_aBlock; // header, colour table, pixels
    std::size_t m_nColorTableOffset = 0;
    std::size_t m_nPixelOffset = 0;
};
