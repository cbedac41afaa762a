/*
 * Checks how a DXF colour number becomes red, green and blue, and how the number an entity is
 * drawn in is found. The first test calls the table lookup alone; the second fills a drawing with
 * layers and blocks, then resolves records inside and outside a block reference.
 */
#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFColours.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFTableRecords.h"

#include <gtest/gtest.h>

TEST(DXFColours, TableColours)
{
    struct SCase
    {
        int n;
        float r, g, b;
    };
    // From -16 down the colours repeat those of -n - 16: -28 gives the colour of 12, and -271 that
    // of 255.
    const SCase aCases[] = {{1, 1, 0, 0},
                            {7, 1, 1, 1},
                            {9, 1, 1, 1},
                            {10, 1, 0, 0},
                            {12, 0.9f, 0.1f, 0.1f},
                            {13, 0.95f, 0.55f, 0.55f},
                            {18, 0.6f, 0.4f, 0.4f},
                            {19, 0.8f, 0.7f, 0.7f},
                            {11, 1, 0.5f, 0.5f},
                            {50, 1, 1, 0},
                            {101, 0.5f, 1, 0.625f},
                            {170, 0, 0, 1},
                            {250, 1, 1, 1},
                            {253, 0.5f, 0.5f, 0.5f},
                            {255, 0.166667f, 0.166667f, 0.166667f},
                            {0, 1, 1, 1},
                            {-3, 0, 1, 0},
                            {-8, 0, 0, 0},
                            {-15, 0.5f, 0.5f, 0.5f},
                            {-16, 1, 1, 1},
                            {-17, 1, 0, 0},
                            {-28, 0.9f, 0.1f, 0.1f},
                            {-271, 0.166667f, 0.166667f, 0.166667f}};
    for (const SCase& c : aCases)
    {
        float f[3];
        EXPECT_TRUE(GetDXFTableColour(c.n, f)) << c.n;
        EXPECT_NEAR(f[0], c.r, 0.006f) << c.n;
        EXPECT_NEAR(f[1], c.g, 0.006f) << c.n;
        EXPECT_NEAR(f[2], c.b, 0.006f) << c.n;
    }
    float f[3];
    // The tolerance of 0.006 would also let a plain 0.9 pass, as 230/256 is 0.8984; this pins the
    // exact value.
    GetDXFTableColour(12, f);
    EXPECT_FLOAT_EQ(f[0], 230.0f / 256.0f); // the stored steps
    // 256 and -272 lie one step past the accepted 255 and -271.
    for (const int n : {256, 1000, -272})
        EXPECT_FALSE(GetDXFTableColour(n, f)) << n;
}

TEST(DXFColours, RecordColourFollowsLayerAndReference)
{
    CDXFDataEntry entry;
    // The cases below name layers by their place in this order: indexes 0 to 3 have the colours 7,
    // 3, -5 and 5.
    FillDXFTables(entry, {{0, "TABLE"},
                          {2, "LAYER"},
                          {0, "LAYER"},
                          {2, "0"},
                          {62, "7"},
                          {0, "LAYER"},
                          {2, "WALL"},
                          {62, "3"},
                          {0, "LAYER"},
                          {2, "OFF"},
                          {62, "-5"},
                          {0, "LAYER"},
                          {2, "BLK"},
                          {62, "5"},
                          {0, "ENDTAB"}});
    FillDXFBlocks(entry,
                  {{0, "BLOCK"},
                   {2, "ON0"},
                   {8, "0"},
                   {0, "ENDBLK"},
                   {0, "BLOCK"},
                   {2, "ONBLK"},
                   {8, "BLK"},
                   {0, "ENDBLK"}},
                  true);
    CInsertEntry onLayer0, onBlockLayer;
    onLayer0.m_Block.Set(static_cast<CBlockEntry*>(*entry.m_pBlockMap->Find("ON0")));
    onLayer0.m_nColour = 4;
    onLayer0.m_nLayerIndex = 1;
    onBlockLayer.m_Block.Set(static_cast<CBlockEntry*>(*entry.m_pBlockMap->Find("ONBLK")));
    CInsertEntry byLayer; // no block, colour by layer, on WALL
    byLayer.m_nLayerIndex = 1;

    constexpr int D = DXF_DEFAULT_COLOUR;
    struct SCase
    {
        int nColour;
        const CInsertEntry* pInsert;
        int nLayer;
        int nExpected;
    };
    // An entity's own number wins even inside a block: 6 stays 6. By layer, the record's layer
    // counts, except layer 0 inside a reference: with onLayer0, layer 1 gives 3 but layer 0 gives
    // the reference's 4. Number 0 passes over the record's layer, so in byLayer a record on layer
    // 2 gets WALL's 3; outside a block it gives the default.
    const SCase aCases[] = {
        {5, nullptr, 1, 5},       {0, nullptr, 1, D},        {-1, nullptr, 1, 3},
        {-1, nullptr, 2, D},      {-1, nullptr, -1, D},      {256, nullptr, 1, 3},
        {300, nullptr, 1, D},     {-272, nullptr, 1, 3},     {-1, &onLayer0, 1, 3},
        {-1, &onLayer0, 0, 4},    {0, &onLayer0, 0, 4},      {-1, &byLayer, 0, 3},
        {0, &onBlockLayer, 0, 5}, {-1, &onBlockLayer, 3, 5}, {0, &onBlockLayer, 1, 5},
        {0, &byLayer, 2, 3},      {6, &onBlockLayer, 0, 6}};
    for (const SCase& c : aCases)
        EXPECT_EQ(ResolveDXFEntityColour(c.nColour, c.pInsert, entry, c.nLayer), c.nExpected)
            << c.nColour << " on layer " << c.nLayer;
}
