#pragma once

class CDXFDataEntry;
class CInsertEntry;

// The colour a record draws in when it resolves to no colour number of its own: the drawing's
// default (its stored draw colour).
constexpr int DXF_DEFAULT_COLOUR = -1000;

// The colour number a record of colour number nColour on layer nLayer draws in, inside the block
// reference pInsert (none outside a block), or DXF_DEFAULT_COLOUR. 0 and negative numbers defer
// to the layer, then to the reference's block layer, own colour and layer; 256 counts as "by
// layer"; a number above 255 takes the default colour.
int ResolveDXFEntityColour(int nColour, const CInsertEntry* pInsert, const CDXFDataEntry& entry,
                           int nLayer);

// The table colour (red, green, blue in 0..1) of colour number n: 1..255 the drawing colours,
// 0 down to -15 the sixteen basic colours, -16 down to -271 the drawing colours from 0 on. False
// (and white) for a number outside those.
bool GetDXFTableColour(int n, float fRGB[3]);
