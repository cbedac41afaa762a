#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// A bitmap file of 4 x 4 pixels, all of one colour (r, g, b): 8 bits per pixel with that colour
// at palette index 5 (every other entry black), or 24 bits per pixel. Returns its path.
std::string WriteOneColourBmp(const std::filesystem::path& path, int nBits, std::uint8_t r,
                              std::uint8_t g, std::uint8_t b);

// The first texel of the image the current GL context holds, read without the colour mapping
// (which is left as it was).
std::array<int, 3> CurrentTexel();
