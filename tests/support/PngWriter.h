#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit RGB PNG (stored, uncompressed deflate blocks) so that test screenshots can be
// looked at. aRgb holds nHeight rows of nWidth RGB triples, top row first. Returns false when
// the file cannot be written.
bool WritePngRgb(const std::string& strPath, int nWidth, int nHeight,
                 const std::vector<std::uint8_t>& aRgb);

// What a picture shows against an earlier one of the same size (both RGB rows): the colours it
// holds and the pixels that changed.
struct SShotChange
{
    std::size_t nColours = 0;
    std::size_t nChanged = 0;
};
SShotChange CompareShots(const std::vector<std::uint8_t>& before,
                         const std::vector<std::uint8_t>& after);

// Reads the whole back buffer of the current GL context (viewport size) as top-first RGB rows.
std::vector<std::uint8_t> ReadBackBufferRgb(int nWidth, int nHeight);
