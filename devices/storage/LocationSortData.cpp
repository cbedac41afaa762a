// The crane's cell order by distance from a reference point.
#include "devices/storage/LocationSortData.h"

#include "platform/Archive.h"

#include <cstddef>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CLocationSortData, CObject, VERSIONABLE_SCHEMA | 1)

void CLocationSortData::Serialize(CArchive& ar)
{
    ar.Field(m_nFormat); // read and ignored
    m_nFormat = 1;
    ar.Field(m_fAlong);
    ar.Field(m_fHeight);
    ar.Field(m_strName);
    // The cell records have no record form: a list is written empty and a stored one with
    // records cannot be read back.
    if (ar.IsStoring())
        ar.WriteCount(0);
    else if (ar.ReadCount() != 0)
        throw CArchiveException(CArchiveException::badSchema, "location sort data with cells");
}

bool CLocationSortData::IsMadeFrom(float fAlong, float fHeight, int nBays, int nLevels,
                                   float fPitch, float fBaseHeight,
                                   const std::vector<float>& levelPositions) const
{
    return m_fAlong == fAlong && m_fHeight == fHeight && m_nBays == nBays && m_nLevels == nLevels &&
           m_fPitch == fPitch && m_fBaseHeight == fBaseHeight && m_LevelPositions == levelPositions;
}

void CLocationSortData::MakeSortedList(float fAlong, float fHeight, const std::string& strName,
                                       int nBays, int nLevels, float fPitch, float fBaseHeight,
                                       const std::vector<float>& levelPositions)
{
    m_fAlong = fAlong;
    m_fHeight = fHeight;
    m_strName = strName;
    m_nBays = nBays;
    m_nLevels = nLevels;
    m_fPitch = fPitch;
    m_fBaseHeight = fBaseHeight;
    m_LevelPositions = levelPositions;
    m_Cells.clear();
    if (nBays <= 0 || nLevels <= 0)
        return;

    // The bay nearest the reference and the side the walk takes first.
    int n = 0, nNext = 1;
    bool bUpperFirst = true;
    // In single precision, as the lengths are held: a reference at 3 x 1.1 m is then bay 3.
    const float r = fAlong;
    if (r > static_cast<float>(nBays) * fPitch)
    {
        n = nBays;
        nNext = 0;
        bUpperFirst = false;
    }
    else if (r >= 0.0f && fPitch > 0.0f)
    {
        const float q = r / fPitch;
        n = static_cast<int>(q);
        bUpperFirst = false;
        if (n >= nBays)
        {
            n = nBays;
            nNext = 0;
        }
        else
        {
            nNext = n + 1;
            bUpperFirst = q - static_cast<float>(n) > 0.5f;
        }
    }

    // One ordered bay list per level, then a merge by distance (the higher level on a tie).
    std::vector<std::vector<SCell>> levels(static_cast<std::size_t>(nLevels));
    for (int i = 1; i <= nLevels; ++i)
    {
        const std::size_t nAt = static_cast<std::size_t>(i - 1);
        const float fLevel = levelPositions.empty()
                                 ? 0.0f
                                 : levelPositions[std::min(nAt, levelPositions.size() - 1)];
        const double dh = static_cast<double>(fHeight) - (fLevel - fBaseHeight);
        std::vector<SCell>& list = levels[nAt];
        list.reserve(static_cast<std::size_t>(nBays));
        auto add = [&](int j)
        {
            if (j < 1 || j > nBays)
                return;
            const double da = static_cast<double>(r) - static_cast<double>(j) * fPitch;
            list.push_back({j, i, da * da + dh * dh});
        };
        if (n == 0)
            for (int j = 1; j <= nBays; ++j)
                add(j);
        else if (nNext == 0)
            for (int j = nBays; j >= 1; --j)
                add(j);
        else
        {
            // Alternating outward from the nearest pair; one side goes on alone once the other
            // is used up.
            int nUp = n + 1, nDown = n;
            bool bUpTurn = bUpperFirst;
            while (nUp <= nBays || nDown >= 1)
            {
                if ((bUpTurn && nUp <= nBays) || nDown < 1)
                    add(nUp++);
                else
                    add(nDown--);
                bUpTurn = !bUpTurn;
            }
        }
    }
    m_Cells.reserve(static_cast<std::size_t>(nBays) * static_cast<std::size_t>(nLevels));
    std::vector<std::size_t> heads(levels.size(), 0);
    for (;;)
    {
        int nBest = -1;
        for (int i = static_cast<int>(levels.size()) - 1; i >= 0; --i)
        {
            const std::size_t k = static_cast<std::size_t>(i);
            if (heads[k] >= levels[k].size())
                continue;
            if (nBest < 0 ||
                levels[k][heads[k]].dDistance2 <
                    levels[static_cast<std::size_t>(nBest)][heads[static_cast<std::size_t>(nBest)]]
                        .dDistance2)
                nBest = i;
        }
        if (nBest < 0)
            break;
        const std::size_t k = static_cast<std::size_t>(nBest);
        m_Cells.push_back(levels[k][heads[k]++]);
    }
}
