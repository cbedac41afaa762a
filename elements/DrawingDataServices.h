#pragma once

class CDXFDataEntry;
class CGLElement;
class CGLFontCache;

// The drawing layer's services for an element's drawing data, installed with the DXF classes:
// compiling a drawing into a display list for the element (afColour the colour of records that
// have none; the answer is the list's name), and widening lowest and highest (x, y, z) by every
// vertex of its entities. Texts are drawn with pFonts, the drawing view's outline fonts (none
// without them).
using PFN_DRAWING_LIST_BUILDER = unsigned (*)(CDXFDataEntry& data, const CGLElement* pElement,
                                              const float afColour[3], CGLFontCache* pFonts);
using PFN_DRAWING_EXTENTS = void (*)(const CDXFDataEntry& data, double afLow[3], double afHigh[3]);
// Whether the entry holds a drawing at all.
using PFN_DRAWING_HOLDS_DATA = bool (*)(const CDXFDataEntry& data);
void SetDrawingDataServices(PFN_DRAWING_LIST_BUILDER pfnBuild, PFN_DRAWING_EXTENTS pfnExtents,
                            PFN_DRAWING_HOLDS_DATA pfnHoldsData);
