/*
 * Works out which colour number a drawing record takes, and turns colour numbers into red, green
 * and blue. The resolver walks from the record's own number through layer, block and block
 * reference until one gives 1 to 255. The lookup reads a 256-slot table, built on its first call,
 * or sixteen fixed basic colours. DXF_DEFAULT_COLOUR lies outside the lookup's ranges, so callers
 * must handle it before asking for a table colour.
 */
#include "dxf/DXFColours.h"

#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFTableRecords.h"

#include <array>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
using RGB = std::array<float, 3>;

constexpr int DXF_BYLAYER_NUMBER = 256;

// A table value: the exact ends, anything between kept at the tables' 1/256 steps (a half step
// rounds up).
float Stored(double d)
{
    // Without this test 1.0 would come out as 255/256.
    if (d <= 0.0 || d >= 1.0)
        return static_cast<float>(d);
    // Scaling by 255 but dividing by 256 turns 0.75 into 191/256; the 1e-9 keeps a half step such
    // as 0.1 * 255 = 25.5 from rounding down through floating-point error.
    return static_cast<float>(std::floor(d * 255.0 + 0.5 + 1e-9) / 256.0);
}

std::array<RGB, 256> MakeDrawingColours()
{
    std::array<RGB, 256> a{};
    const RGB aBasic[10] = {{1, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (int n = 0; n < 10; ++n)
        a[static_cast<std::size_t>(n)] = aBasic[n];
    // 24 hues round the circle in quarter steps of a primary, each in five shades of a
    // saturated colour and its pastel.
    const RGB aCorners[7] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                             {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    // Four hues lie between neighbouring corners; the seventh corner repeats red so that hues 20
    // to 23 have an end to blend towards.
    for (int h = 0; h < 24; ++h)
    {
        const RGB& from = aCorners[h / 4];
        const RGB& to = aCorners[h / 4 + 1];
        const double t = static_cast<double>(h % 4) * 0.25;
        double saturated[3], pastel[3];
        for (std::size_t c = 0; c < 3; ++c)
        {
            saturated[c] = from[c] + (to[c] - from[c]) * t;
            pastel[c] = 0.5 + saturated[c] * 0.5;
        }
        for (int k = 0; k < 5; ++k)
        {
            const double dShade = 0.2 * static_cast<double>(k);
            // Even slots take the saturated shades and odd ones the pastels; the last pair, h = 23
            // and k = 4, fills 248 and 249, just below the greys.
            RGB& even = a[static_cast<std::size_t>(10 + 10 * h + 2 * k)];
            RGB& odd = a[static_cast<std::size_t>(11 + 10 * h + 2 * k)];
            for (std::size_t c = 0; c < 3; ++c)
            {
                // Shades fade towards mid grey, pastels towards 0.75: slot 12 has red 1 - 0.5 *
                // 0.2 = 0.9, stored as 230/256.
                even[c] = Stored(saturated[c] + (0.5 - saturated[c]) * dShade);
                odd[c] = Stored(pastel[c] + (0.75 - pastel[c]) * dShade);
            }
        }
    }
    const float aGreys[6] = {1.0f, 0.833333f, 0.666667f, 0.5f, 0.333333f, 0.166667f};
    for (int n = 0; n < 6; ++n)
        a[static_cast<std::size_t>(250 + n)] = {aGreys[n], aGreys[n], aGreys[n]};
    return a;
}

// Indexed by the negated colour number; slots 9 to 15 are slots 1 to 7 at half brightness.
const RGB BASIC_COLOURS[16] = {{1, 1, 1},     {1, 0, 0},   {1, 1, 0},     {0, 1, 0},
                               {0, 1, 1},     {0, 0, 1},   {1, 0, 1},     {1, 1, 1},
                               {0, 0, 0},     {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0},
                               {0, 0.5, 0.5}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0.5}};

// A layer's colour number when a table holds it and it is above 0, else 0.
int LayerColour(const CDXFDataEntry& entry, int nLayer)
{
    const int n = entry.GetLayerColour(nLayer);
    return n > 0 && n <= 255 ? n : 0;
}
} // namespace

bool GetDXFTableColour(int n, float fRGB[3])
{
    static const std::array<RGB, 256> DRAWING_COLOURS = MakeDrawingColours();
    // Stays null outside the ranges; -7 picks basic slot 7, -16 drawing slot 0 and -271 slot 255.
    const RGB* pColour = nullptr;
    if (n >= 1 && n <= 255)
        pColour = &DRAWING_COLOURS[static_cast<std::size_t>(n)];
    else if (n <= 0 && n > -16)
        pColour = &BASIC_COLOURS[-n];
    else if (n <= -16 && n >= -271)
        pColour = &DRAWING_COLOURS[static_cast<std::size_t>(-n - 16)];
    const RGB white = {1, 1, 1};
    const RGB& colour = pColour != nullptr ? *pColour : white;
    for (std::size_t c = 0; c < 3; ++c)
        fRGB[c] = colour[c];
    return pColour != nullptr;
}

int ResolveDXFEntityColour(int nColour, const CInsertEntry* pInsert, const CDXFDataEntry& entry,
                           int nLayer)
{
    // Numbers above the tables' have no colour of their own; any number below 0 defers.
    if (nColour == DXF_BYLAYER_NUMBER)
        nColour = -1;
    else if (nColour > 255)
        return DXF_DEFAULT_COLOUR;
    if (nColour > 0)
        return nColour;
    if (pInsert == nullptr)
    {
        // Only a negative number asks the layer; 0 goes straight to the default here.
        if (nLayer >= 0 && nColour < 0 && LayerColour(entry, nLayer) > 0)
            return LayerColour(entry, nLayer);
        return DXF_DEFAULT_COLOUR;
    }
    // Inside a block, layer slot 0 is passed over, so its records take their colour from the
    // reference's chain below.
    if (nColour < 0 && nLayer > 0 && LayerColour(entry, nLayer) > 0)
        return LayerColour(entry, nLayer);
    const CBlockEntry* pBlock = pInsert->m_Block.Get();
    if (pBlock != nullptr && pBlock->m_nLayerIndex > 0 &&
        LayerColour(entry, pBlock->m_nLayerIndex) > 0)
        return LayerColour(entry, pBlock->m_nLayerIndex);
    if (pInsert->m_nColour > 0 && pInsert->m_nColour <= 255)
        return pInsert->m_nColour;
    if (pInsert->m_nLayerIndex >= 0 && LayerColour(entry, pInsert->m_nLayerIndex) > 0)
        return LayerColour(entry, pInsert->m_nLayerIndex);
    return DXF_DEFAULT_COLOUR;
}
