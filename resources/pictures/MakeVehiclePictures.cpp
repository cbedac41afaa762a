// Writes the pictures that the textured vehicle models show on their plates: five 8-bit palette
// bitmaps (ids 356 to 360), each a coloured sign with a border and bars, into the folder given.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct SPicture
{
    int nId;
    int nWidth, nHeight;
    std::uint8_t aBack[3], aBars[3]; // red, green, blue
};

// Appends the low nBytes bytes of v, lowest first, as the BMP headers store their numbers. Put(a,
// 1078, 4) adds 0x36, 0x04, 0, 0.
void Put(std::vector<std::uint8_t>& a, std::uint32_t v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        a.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Palette: 0 black (the border), 1 the background, 2 the bars, 3 white, the rest grey steps.
std::vector<std::uint8_t> MakeBmp(const SPicture& p)
{
    // BMP rows are padded to a multiple of four bytes. Widths 64 and 32 stay as they are; a width
    // of 61 would give a stride of 64.
    const std::uint32_t nStride = (static_cast<std::uint32_t>(p.nWidth) + 3u) & ~3u;
    const std::uint32_t nImage = nStride * static_cast<std::uint32_t>(p.nHeight);
    // The pixels follow the file header, the info header and 256 palette entries of four bytes: 14
    // + 40 + 1024 = 1078.
    const std::uint32_t nOffset = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> a = {'B', 'M'};
    Put(a, nOffset + nImage, 4);
    Put(a, 0, 4);
    Put(a, nOffset, 4);
    Put(a, 40, 4);
    Put(a, static_cast<std::uint32_t>(p.nWidth), 4);
    // A positive height means that rows are stored from the bottom up, so y = 0 in the pixel loop
    // is the picture's lowest row.
    Put(a, static_cast<std::uint32_t>(p.nHeight), 4);
    Put(a, 1, 2);
    Put(a, 8, 2);
    Put(a, 0, 4); // no compression
    Put(a, nImage, 4);
    Put(a, 2835, 4);
    Put(a, 2835, 4);
    Put(a, 256, 4);
    Put(a, 0, 4);
    for (int i = 0; i < 256; ++i)
    {
        std::uint8_t r = static_cast<std::uint8_t>(i), g = r, b = r;
        if (i == 0)
            r = g = b = 0;
        else if (i == 1)
            r = p.aBack[0], g = p.aBack[1], b = p.aBack[2];
        else if (i == 2)
            r = p.aBars[0], g = p.aBars[1], b = p.aBars[2];
        else if (i == 3)
            r = g = b = 255;
        // Palette entries are stored as blue, green, red and a zero byte, the reverse of the order
        // in SPicture.
        a.insert(a.end(), {b, g, r, 0});
    }
    for (int y = 0; y < p.nHeight; ++y)
        for (std::uint32_t x = 0; x < nStride; ++x)
        {
            const int nx = static_cast<int>(x);
            // The first test that matches wins: border over bars, bars over the white line. At 64
            // by 16 the bars fill columns 4 to 7, 16 to 19 and so on in rows 5 to 11, and the
            // white line in row 8 shows just between them.
            std::uint8_t c = 1;
            if (nx >= p.nWidth)
                c = 0; // row padding
            else if (nx == 0 || y == 0 || nx == p.nWidth - 1 || y == p.nHeight - 1)
                c = 0;
            else if ((nx / 4) % 3 == 1 && y > p.nHeight / 4 && y < 3 * p.nHeight / 4)
                c = 2;
            else if (y == p.nHeight / 2)
                c = 3;
            a.push_back(c);
        }
    return a;
}
} // namespace

int main(int nArgc, char** ppArgv)
{
    if (nArgc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", ppArgv[0]);
        return 2;
    }
    const SPicture aPictures[] = {
        {356, 64, 16, {250, 200, 30}, {40, 40, 40}},
        {357, 64, 32, {30, 110, 220}, {255, 255, 255}},
        {358, 64, 16, {220, 40, 40}, {255, 255, 255}},
        {359, 64, 32, {20, 20, 20}, {60, 230, 80}},
        {360, 32, 64, {40, 160, 90}, {250, 250, 250}},
    };
    for (const SPicture& p : aPictures)
    {
        const std::string strPath =
            std::string(ppArgv[1]) + "/vehicle-picture-" + std::to_string(p.nId) + ".bmp";
        const std::vector<std::uint8_t> a = MakeBmp(p);
        // The folder must exist already, because opening a stream creates no directories.
        std::ofstream file(strPath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
        if (!file)
        {
            // The first failure ends the run with 1, and pictures written before it stay in the
            // folder.
            std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
            return 1;
        }
    }
    return 0;
}
