#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class CGLElement;

// A drawing as the rest of the system uses it: table records, blocks and entity records, with
// the file it came from, its placement and its extents. Every element, load and floor owns one.
class CDXFDataEntry : public CObject
{
    DECLARE_SERIAL(CDXFDataEntry)
public:
    CDXFDataEntry();
    ~CDXFDataEntry() override;
    CDXFDataEntry(const CDXFDataEntry&) = delete;
    CDXFDataEntry& operator=(const CDXFDataEntry&) = delete;

    void Serialize(CArchive& ar) override;

    // Back to an empty entry without deleting anything (the constructor runs it).
    void Reset();
    // Deletes the drawing's records and tables; the dimension-style and multiline-style maps stay.
    void Clear();
    void ClearLayers();
    void ClearStyles();
    void ClearLTypes();

    bool HoldsData() const { return m_bActive != 0; }
    // Whether any entity, block or table record is held, in use or not.
    bool HoldsRecords() const;

    // The line-type index and the colour number of the layer at an index; 0 for an index
    // outside the table or an empty slot.
    int GetLayerLType(int nIndex) const;
    int GetLayerColour(int nIndex) const;
    // With an element, it sets its drawing colour from m_fDrawColour; without one, that colour
    // becomes the current GL colour.
    void SetDrawColour(const CGLElement* pElement) const;

    std::string m_strFileName;
    std::int32_t m_bActive = 0;
    float m_fFactor1 = 1.0f, m_fFactor2 = 1.0f, m_fFactor3 = 1.0f, m_fFactor4 = 1.0f;
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f, m_fOffsetZ = 0.0f;                    // m
    float m_fExtMinX = 0.0f, m_fExtMinY = 0.0f, m_fExtMaxX = 0.0f, m_fExtMaxY = 0.0f; // m
    CObList m_listEntityGroups;
    CObList m_listInserts;
    CObList m_listTexts;
    CObList m_listMTexts;
    CObList m_listDimensions;
    CObList m_listLeaders;
    CMapStringToOb* m_pBlockMap = nullptr;
    CMapStringToOb* m_pLayerMap = nullptr;
    CMapStringToOb* m_pStyleMap = nullptr;
    CMapStringToOb* m_pDimStyleMap = nullptr;
    CMapStringToOb* m_pMLineStyleMap = nullptr;
    CMapStringToOb* m_pLTypeMap = nullptr;
    CObArray m_arrLayers; // the layer map's objects by index (not owned here)
    CObArray m_arrStyles;
    CObArray m_arrLTypes; // indexes 0..5: the built-in line types, always empty
    int m_nLayerCount = 0, m_nStyleCount = 0, m_nLTypeCount = 6; // next free index, not stored
    mutable unsigned int m_nDisplayList = 0;     // render cache: compiled drawing, 0 when none
    int m_bCompiling = 0;                        // not stored
    float m_fDrawColour[3] = {0.0f, 0.0f, 0.0f}; // not stored
    float m_fLTScale = 1.0f;
    std::int32_t m_nVersion = 4;

private:
    void DeleteOwned();
};

// One group code and its value line.
struct CDXFGroupPair
{
    std::uint16_t m_nCode = 0;
    std::string m_strValue;
};

// The raw group-code/value pairs of a drawing file, section by section, while the reader turns
// them into a data entry. Only its version word is stored.
class CDXFFileEntry : public CObject
{
    DECLARE_SERIAL(CDXFFileEntry)
public:
    CDXFFileEntry() = default;
    ~CDXFFileEntry() override;
    CDXFFileEntry(const CDXFFileEntry&) = delete;
    CDXFFileEntry& operator=(const CDXFFileEntry&) = delete;

    void Serialize(CArchive& ar) override;
    void Clear();

    std::vector<CDXFGroupPair> m_listHeaderPairs;
    std::vector<CDXFGroupPair> m_listClassPairs; // never filled
    std::vector<CDXFGroupPair> m_listTablePairs;
    std::vector<CDXFGroupPair> m_listBlockPairs;
    std::vector<CDXFGroupPair> m_listEntityPairs;
    std::vector<CDXFGroupPair> m_listObjectPairs;
    // The file held these sections, however few pairs they had; not stored.
    bool m_bTablesRead = false, m_bBlocksRead = false, m_bObjectsRead = false;
    CObList m_listLegacy1, m_listLegacy2, m_listLegacy3; // only from old records; owned
    CObList m_listLegacy4, m_listLegacy5, m_listLegacy6;
    std::int32_t m_nVersion = 2;
};

// Empties both entries of a drawing: the drawing is dropped. Either may be missing.
void ClearDXFEntries(CDXFDataEntry* pData, CDXFFileEntry* pFile);
