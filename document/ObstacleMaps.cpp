/*
 * Maps sit in one table keyed by document address; a rebuild empties them in place, so a pointer
 * handed out lasts until its document's entry is dropped.
 */
#include "document/ObstacleMaps.h"

#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "geometry/ObstacleMap.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
using CFloorMaps = std::vector<std::unique_ptr<CObstacleMap>>;

// The maps of each living document, kept beside it so that its record stays as it is.
std::map<const CQoremuDoc*, CFloorMaps>& DocumentMaps()
{
    static std::map<const CQoremuDoc*, CFloorMaps> maps;
    return maps;
}
} // namespace

CObstacleMap* GetObstacleMap(CQoremuDoc& doc, int nFloor)
{
    if (nFloor < 0 || nFloor >= MAX_OBSTACLE_FLOORS)
        return nullptr;
    CFloorMaps& floors = DocumentMaps()[&doc];
    // Asking for floor 3 first makes four slots, the lower three null; growing moves only the
    // owning pointers, so maps handed out stay put.
    if (static_cast<std::size_t>(nFloor) >= floors.size())
        floors.resize(static_cast<std::size_t>(nFloor) + 1);
    std::unique_ptr<CObstacleMap>& pMap = floors[static_cast<std::size_t>(nFloor)];
    if (!pMap)
        pMap = std::make_unique<CObstacleMap>();
    return pMap.get();
}

void RebuildObstacleMaps(CQoremuDoc& doc)
{
    // Looked up with find, since indexing would add an entry for a document without maps.
    if (auto it = DocumentMaps().find(&doc); it != DocumentMaps().end())
        for (std::unique_ptr<CObstacleMap>& pMap : it->second)
            if (pMap)
                pMap->DeleteAllObstacles();
    for (CGLElement* p : doc.GetElements())
        if (p != nullptr && doc.IsInObstacleList(p))
            p->AddObstacles();
}

void DropObstacleMaps(const CQoremuDoc& doc)
{
    // Erased by address: a later document allocated there would otherwise inherit these maps.
    DocumentMaps().erase(&doc);
}
