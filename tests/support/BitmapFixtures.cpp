/*
 * Writes small one-colour bitmap files byte by byte and reads back the first texel of the bound 2D
 * texture, so that a test can compare the colour loaded with the colour written.
 */
#include "BitmapFixtures.h"

#include <GL/gl.h>
#include <algorithm>
#include <fstream>
#include <vector>

std::string WriteOneColourBmp(const std::filesystem::path& path, int nBits, std::uint8_t r,
                              std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> a = {'B', 'M'};
    // Appends the low nBytes of v, lowest byte first, whatever the host's byte order.
    auto put = [&](std::uint32_t v, int nBytes)
    {
        for (int i = 0; i < nBytes; ++i)
            a.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t nColours = nBits == 8 ? 256 : 0;
    // Rows are 4 or 12 bytes long, already the multiple of four the format asks for, so no padding
    // is written.
    const std::uint32_t nImage = 4 * 4 * static_cast<std::uint32_t>(nBits / 8);
    put(14 + 40 + 4 * nColours + nImage, 4);
    put(0, 4);
    // Where the pixels start: 54 without a palette, 1078 with its 256 entries.
    put(14 + 40 + 4 * nColours, 4);
    for (std::uint32_t v : {40u, 4u, 4u})
        put(v, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(nBits), 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (std::uint32_t i = 0; i < nColours; ++i)
        put(i == 5 ? (std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b) : 0u, 4);
    for (int i = 0; i < 16; ++i)
    {
        if (nBits == 8)
            a.push_back(5);
        else
            a.insert(a.end(), {b, g, r});
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
    return path.string();
}

std::array<int, 3> CurrentTexel()
{
    GLboolean bMapped = GL_FALSE;
    glGetBooleanv(GL_MAP_COLOR, &bMapped);
    glPixelTransferi(GL_MAP_COLOR, 0);
    GLint nWidth = 0, nHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &nHeight);
    // Room for at least one texel: without an image the result is {0, 0, 0}.
    std::vector<std::uint8_t> a(static_cast<std::size_t>(std::max(nWidth * nHeight, 1)) * 3);
    // Rows without padding, or a width such as 5 would write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (nWidth > 0 && nHeight > 0)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, a.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelTransferi(GL_MAP_COLOR, bMapped ? 1 : 0);
    return {a[0], a[1], a[2]};
}
