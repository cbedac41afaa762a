#pragma once

#include "dxf/DXFDataEntry.h"

#include <vector>

class CBlockEntry;
class CPolygonListEntry;

// Builds records from entity pairs [pFirst, pEnd) into a new entity group (returned, owned by the
// caller): lines, arcs, circles, ellipses, traces, 3-D faces, solids, polylines with their
// vertices, light-weight polylines, multilines, splines, texts, multi-line texts, block references
// with their attributes, dimensions and leaders. Other entities are skipped. References, texts and
// multi-line texts go into the block's lists inside a block, else into the entry's; dimensions and
// leaders always into the entry's. bFlat: the drawing has no z outside block references, so points
// are complete without their z.
CPolygonListEntry* ParseDXFEntities(CDXFDataEntry& entry, const CDXFGroupPair* pFirst,
                                    const CDXFGroupPair* pEnd, bool bFlat, CBlockEntry* pBlock);

// The pairs of an ENTITIES section, cut into runs that each end after a SEQEND; each run becomes
// one entity group of the entry.
void FillDXFEntities(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs, bool bFlat);
