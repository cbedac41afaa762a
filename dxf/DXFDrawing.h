#pragma once

#include <cstdint>

class CDXFDataEntry;
class CGLElement;
class CGLFontCache;
class CLTypeEntry;

// Block references nest at most this deep; a block that refers back to one being expanded is
// not drawn again.
constexpr int DXF_MAX_BLOCK_DEPTH = 16;
// One block reference of the drawing, or one dimension, expands into at most this many block
// copies, its row-by-column grid and the references nested in it included; a drawing with many
// references draws every one of them.
constexpr std::int64_t DXF_MAX_BLOCK_COPIES = 100000;

// Compiles the drawing into one display list, whose name goes to the entry (any list the entry
// had is deleted first). DXF (x, y, z) is sent as GL (x, z, -y), in drawing units. With an
// element every colour goes through the element and z is kept; without one (a floor underlay)
// lines, polylines, faces and traces lie flat and colours go straight to GL. The entry's draw
// colour is the colour of records that resolve to none. Line-type numbers resolved through
// layers and references are stored back into their records. Texts are drawn only with the
// outline fonts of a view (pFonts), whose glyphs are built before the list is compiled.
void BuildDXFDisplayList(CDXFDataEntry& data, const CGLElement* pElement,
                         CGLFontCache* pFonts = nullptr);

// The element base's compiler (its selection colour already in afColour): stores the colour as
// the drawing's own and answers the new list's name. Texts are drawn with the view's fonts.
unsigned BuildElementDrawingList(CDXFDataEntry& data, const CGLElement* pElement,
                                 const float afColour[3], CGLFontCache* pFonts);

// Widens the lowest and highest (x, y, z) by every vertex of the drawing's entities.
void WidenDXFExtents(const CDXFDataEntry& data, double afLow[3], double afHigh[3]);

// The 16-bit line stipple of a table line type: the pattern spread over sixteen bits, a dot
// taking one bit of its own.
std::uint16_t DXFLineTypeStipple(const CLTypeEntry& ltype);
