#pragma once

#include "platform/Object.h"

#include <string>
#include <vector>

// The cells (bay, level) of a crane's rack ordered by their distance from a reference point in
// the rack face, nearest first. Built once per reference point; it does not depend on which
// cells are occupied.
class CLocationSortData : public CObject
{
    DECLARE_SERIAL(CLocationSortData)
public:
    struct SCell
    {
        int nBay = 0;
        int nLevel = 0;
        double dDistance2 = 0.0; // squared, m^2
    };

    void Serialize(CArchive& ar) override;

    // levelPositions[i - 1] is the height of level i; fBaseHeight is subtracted from it.
    void MakeSortedList(float fAlong, float fHeight, const std::string& strName, int nBays,
                        int nLevels, float fPitch, float fBaseHeight,
                        const std::vector<float>& levelPositions);

    // Whether the list was made for this reference point on this rack: a list made for another
    // rack shape or level table orders the cells otherwise. The name plays no part.
    bool IsMadeFrom(float fAlong, float fHeight, int nBays, int nLevels, float fPitch,
                    float fBaseHeight, const std::vector<float>& levelPositions) const;

    float GetAlong() const { return m_fAlong; }
    float GetHeight() const { return m_fHeight; }
    const std::string& GetName() const { return m_strName; }
    const std::vector<SCell>& GetCells() const { return m_Cells; }

private:
    float m_fAlong = 0.0f;
    float m_fHeight = 0.0f;
    std::string m_strName;
    std::vector<SCell> m_Cells;
    int m_nFormat = 1;
    // The rack the list was made for (not recorded).
    int m_nBays = 0;
    int m_nLevels = 0;
    float m_fPitch = 0.0f;
    float m_fBaseHeight = 0.0f;
    std::vector<float> m_LevelPositions;
};
