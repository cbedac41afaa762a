#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

// The PLC signal points of one device: parallel arrays of id, value, kind (1 an output the
// device acts on, 0 an input it reports), display name and tag, in registration order. The
// device registers its points right after creating the table; an archive read into it later
// restores only what a user may change (kinds, names, tags, values), matched by id.
class CPLCDeviceInterface : public CObject
{
    DECLARE_SERIAL(CPLCDeviceInterface)
public:
    CPLCDeviceInterface();

    void Serialize(CArchive& ar) override;
    void Reset(); // no points, version 3

    // A second point with an id already present is refused with a message box.
    void AddPLCPoint(std::uint32_t nId, std::uint32_t nKind, const std::string& strName,
                     const std::string& strTag, std::uint32_t nValue);
    // Appends every point (nId 0) or the points with that id to the caller's arrays; answers
    // the size of the caller's id array afterwards.
    int GetPLCPoints(std::uint32_t nId, std::vector<std::uint32_t>& ids,
                     std::vector<std::uint32_t>& kinds, std::vector<std::string>& names,
                     std::vector<std::string>& tags, std::vector<std::uint32_t>& values) const;
    void SetPLCPoint(std::uint32_t nId, const std::string& strTag, const std::string& strName,
                     std::uint32_t nValue);
    std::uint32_t GetPLCValue(std::uint32_t nId) const; // 0 when absent
    // Every point as the text "id,kind,name,tag,value"; answers the count.
    int GetPointTexts(std::vector<std::string>& points) const;
    // Sets a point from the text "id,name,tag" (a missing name or tag is empty).
    void SetPointFromText(const std::string& strPoint, std::uint32_t nValue);

    int GetCount() const { return static_cast<int>(m_PointIds.size()); }

    std::vector<std::uint32_t> m_PointIds;
    std::vector<std::uint32_t> m_PointValues;
    std::vector<std::uint32_t> m_PointKinds;
    std::vector<std::string> m_PointNames;
    std::vector<std::string> m_PointTags;
};
