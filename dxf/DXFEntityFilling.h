#pragma once

#include "dxf/DXFDataEntry.h"

#include <vector>

// Builds records from the pairs of an ENTITIES section into a new entity group of the data
// entry (texts, multi-line texts, block references, dimensions and leaders into its own lists):
// lines, arcs, circles, ellipses, traces, 3-D faces, solids, polylines with their vertices,
// light-weight polylines, multilines, splines, texts, multi-line texts, block references with
// their attributes, dimensions and leaders. Other entities are skipped.
void FillDXFEntities(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs);
