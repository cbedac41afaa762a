#pragma once

class CObstacleMap;
class CQoremuDoc;

// The walking obstacles of a document's floors: one map per floor index (0-based), made when
// first asked for and dropped with the document. Walking elements plan their paths on the map
// of their own floor.
inline constexpr int MAX_OBSTACLE_FLOORS = 64;
// Null for a floor index outside 0 .. MAX_OBSTACLE_FLOORS - 1.
CObstacleMap* GetObstacleMap(CQoremuDoc& doc, int nFloor);
// Empties every floor's map, then lets each element of the document's obstacle list add the
// outlines walkers must avoid.
void RebuildObstacleMaps(CQoremuDoc& doc);
void DropObstacleMaps(const CQoremuDoc& doc);
