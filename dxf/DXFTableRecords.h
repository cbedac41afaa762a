#pragma once

#include "dxf/DXFDataEntry.h"
#include "platform/CheckedLink.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

// The table records a drawing keeps (layers, text styles, line types, dimension and multiline
// styles) and its block definitions. The data entry owns them through its maps and arrays;
// entities name layers, styles and line types by index, blocks and styles by reference.

class CPolygonListEntry;

class CLayerEntry : public CObject
{
    DECLARE_SERIAL(CLayerEntry)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strName;          // the map key, not stored
    std::int32_t m_nLTypeIndex = 0; // group 6
    std::int32_t m_nLayerIndex = 0; // slot in the layer array, not stored
    std::int16_t m_nColour = 0;     // group 62
    std::int32_t m_nVersion = 1;
};

class CStyleEntry : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(CStyleEntry)
public:
    void Serialize(CArchive& ar) override;
    void SetExtendedValue(std::int32_t nValue); // group 1071, with its four bytes

    std::string m_strName, m_strFontFile, m_strBigFontFile;
    std::int32_t m_nStyleIndex = 0;
    std::int32_t m_nFlags = 0; // bit value 4: vertical text
    std::int32_t m_nExtendedValue = 0;
    std::int32_t m_nExtendedBytes[4] = {}; // highest byte first, not stored
    float m_fFixedHeight = 0.0f, m_fWidthFactor = 0.0f, m_fObliqueAngle = 0.0f;
    std::int32_t m_nGenerationFlags = 0;
    std::int32_t m_nVersion = 1;
};

class CLTypeEntry : public CObject
{
    DECLARE_SERIAL(CLTypeEntry)
public:
    void Serialize(CArchive& ar) override;

    float m_fPatternLength = 0.0f;
    std::int32_t m_nUnused = 0;
    std::vector<float> m_aDashes;       // group 49
    std::vector<std::int32_t> m_aTypes; // group 74
    std::string m_strName;
    std::int32_t m_nElements = 0; // group 73
    std::int32_t m_nDashesRead = 0;
    std::int32_t m_nLTypeIndex = 0;
    std::int32_t m_nVersion = 1;
};

class CDimensionStyleEntry : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(CDimensionStyleEntry)
public:
    void Serialize(CArchive& ar) override;

    float m_fArrowSize = 0.18f;    // group 41
    float m_fScale = 0.0f;         // group 40
    float m_fTextPlacement = 0.0f; // group 77
    std::string m_strName;
    std::int32_t m_nVersion = 1;
};

class CMLineStyleEntry : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(CMLineStyleEntry)
public:
    void Serialize(CArchive& ar) override;

    std::vector<double> m_aOffsets; // group 49
    std::int32_t m_nFlags = 0;      // group 70
    std::string m_strName;
    std::int32_t m_nOffsetsRead = 0;
    std::vector<std::uint16_t> m_aColours; // group 62 after the first offset
    std::vector<std::int32_t> m_aLTypes;   // group 6
    std::int16_t m_nFillColour = 0;        // group 62 before any offset
    std::int32_t m_nUnused = 0;
    std::int32_t m_nVersion = 1;
};

class CBlockEntry : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(CBlockEntry)
public:
    CBlockEntry() = default;
    ~CBlockEntry() override;
    CBlockEntry(const CBlockEntry&) = delete;
    CBlockEntry& operator=(const CBlockEntry&) = delete;

    void Serialize(CArchive& ar) override;

    float m_fBaseX = 0.0f, m_fBaseY = 0.0f, m_fBaseZ = 0.0f;
    std::int32_t m_nLayerIndex = -1;
    CPolygonListEntry* m_pEntities = nullptr; // owned
    std::string m_strName;
    CObList* m_pInserts = nullptr; // owned lists, made on first use
    CObList* m_pTexts = nullptr;
    CObList* m_pMTexts = nullptr;
    std::int32_t m_nVersion = 1;
};

// The layer's index for a name (trimmed), or -1.
int FindDXFLayerIndex(const CDXFDataEntry* pEntry, const std::string& strName);
// The line-type number entities and layers store for a name: 1 continuous, -1 by block,
// -2 by layer, the drawing's own line types from 6 on, the built-in ones 2 to 5, else 1.
int FindDXFLineTypeIndex(const std::string& strName, const CDXFDataEntry* pEntry);

// Fills the data entry's tables from the pairs of a TABLES section (layers, text styles,
// dimension styles, line types; other tables are skipped).
void FillDXFTables(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs);
// Fills the multiline styles from the pairs of an OBJECTS section.
void FillDXFObjects(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs);
// Enters the blocks of a BLOCKS section in the block map with their names, layers, base points
// and entities (bFlat as for the drawing's entities); model-space and paper-space blocks are
// skipped.
void FillDXFBlocks(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs, bool bFlat);

void RegisterDXFTableClasses(CRuntimeRegistry& reg);
