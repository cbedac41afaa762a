/*
 * Declares the records a drawing keeps for its annotations; the drawing's data entry holds texts,
 * multi-line texts, block references, dimensions and leaders in separate lists and archives them
 * with itself. The records name layers, styles and line types by index, and reach blocks and
 * dimension styles through links that own nothing. Attributes hang below their block reference and
 * vertices below their leader, and those two holders own what they carry.
 */
#pragma once

#include "platform/CheckedLink.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>

class CBlockEntry;
class CDimensionStyleEntry;

// Texts, multi-line texts, attributes, block references, dimensions and leaders of a drawing.

class CTextEntry : public CObject
{
    DECLARE_SERIAL(CTextEntry)
public:
    // What the text was given itself (the rest comes from its style when it is filed).
    enum Given
    {
        // Each value is a single bit, so m_nGiven can hold several at once: height and oblique
        // together make 1 + 4 = 5.
        GIVEN_HEIGHT = 1,
        GIVEN_WIDTH_FACTOR = 2,
        GIVEN_OBLIQUE = 4,
        GIVEN_GENERATION = 8,
    };

    void Serialize(CArchive& ar) override;

    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;                // 10, 20, 30
    float m_fHeight = 0.0f;                                     // 40
    float m_fRotation = 0.0f;                                   // 50
    std::string m_strText;                                      // 1
    std::int32_t m_nGenerationFlags = 0;                        // 71
    // -1 lies before the first slot of a table, so it names no style.
    std::int32_t m_nStyleIndex = -1;                            // 7
    float m_fOblique = 0.0f;                                    // 51
    std::int32_t m_nHJustify = 0, m_nVJustify = 0;              // 72, 73
    float m_fAlignX = 0.0f, m_fAlignY = 0.0f, m_fAlignZ = 0.0f; // 11, 21, 31
    // A negative number defers to the layer's colour in ResolveDXFEntityColour; 1 to 255 is used
    // as it stands.
    std::int16_t m_nColour = -1;                                // 62
    std::int32_t m_nLTypeIndex = 0;                             // 6
    float m_fWidthFactor = 1.0f;                                // 41
    float m_fScale1 = 0.0f, m_fScale2 = 0.0f;                   // kept by the drawing
    std::int32_t m_bVertical = 0;
    std::int32_t m_nLayerIndex = 0; // 8
    std::int32_t m_nGiven = 0;      // not stored
    std::int32_t m_nVersion = 1;
};

class CAttribEntry : public CTextEntry
{
    DECLARE_SERIAL(CAttribEntry)
public:
    void Serialize(CArchive& ar) override;

    // Kept beside the inherited m_nVersion; the separate name leaves both reachable in one record.
    std::int32_t m_nAttribVersion = 1;
};

class CMTextEntry : public CObject
{
    DECLARE_SERIAL(CMTextEntry)
public:
    void Serialize(CArchive& ar) override;

    float m_fPoint[3] = {}, m_fDirection[3] = {};
    float m_fHeight = 1.0f, m_fRefWidth = 1.0f;
    std::string m_strText;
    std::int32_t m_nStyleIndex = -1;
    std::int32_t m_nAttachment = 0, m_nDrawingDirection = 0;
    float m_fRotation = 0.0f;
    std::int16_t m_nColour = -1;
    std::int32_t m_nLineSpacingStyle = 0;
    float m_fLineSpacingFactor = 0.0f;
    std::int32_t m_nLayerIndex = 0;
    std::int32_t m_nGiven = 0; // not stored
    std::int32_t m_nVersion = 1;
};

class CInsertEntry : public CObject
{
    DECLARE_SERIAL(CInsertEntry)
public:
    CInsertEntry() = default;
    ~CInsertEntry() override;
    // A copy would hold the same m_pAttributes pointer, leaving two records owning one list.
    CInsertEntry(const CInsertEntry&) = delete;
    CInsertEntry& operator=(const CInsertEntry&) = delete;
    void Serialize(CArchive& ar) override;

    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
    float m_fScaleX = 1.0f, m_fScaleY = 1.0f, m_fScaleZ = 1.0f;
    float m_fRotation = 0.0f;
    std::int16_t m_nColour = -1;
    std::int32_t m_nLTypeIndex = 0, m_nLayerIndex = 0;
    std::string m_strBlockName;
    CCheckedLink<CBlockEntry> m_Block; // the data entry's
    std::int32_t m_bAttributesFollow = 0;
    // Test the pointer before walking the list, since a reference without attributes can leave it
    // null.
    CObList* m_pAttributes = nullptr; // owned CAttribEntry, made on first use
    std::int32_t m_nRows = 0, m_nColumns = 0;
    float m_fRowSpacing = 0.0f, m_fColumnSpacing = 0.0f;
    std::int32_t m_nVersion = 1;
};

class CDimensionEntry : public CObject
{
    DECLARE_SERIAL(CDimensionEntry)
public:
    void Serialize(CArchive& ar) override;

    float m_fPoints[5][3] = {};
    float m_fRotation = 0.0f;
    std::int32_t m_nType = 0;
    // -1 is outside the layer table, so GetLayerColour answers 0 for it; texts and block
    // references start at slot 0 instead.
    std::int32_t m_nLayerIndex = -1;
    CCheckedLink<CBlockEntry> m_Block;
    float m_fUnused[3] = {};
    std::int32_t m_nVersion = 1;
};

class CLeaderEntry : public CObject
{
    DECLARE_SERIAL(CLeaderEntry)
public:
    CLeaderEntry() = default;
    // Emptying a CObList deletes nothing, so the vertices must be deleted here; the dimension
    // style is only linked and stays.
    ~CLeaderEntry() override { DeleteObListObjects(m_Vertices); }
    CLeaderEntry(const CLeaderEntry&) = delete;
    CLeaderEntry& operator=(const CLeaderEntry&) = delete;
    void Serialize(CArchive& ar) override;

    CObList m_Vertices; // owned CVertex
    std::int16_t m_nColour = -1;
    std::int32_t m_bArrowhead = 1, m_nPathType = 0, m_bHookLine = 0, m_nHookDirection = 1;
    std::int32_t m_nLayerIndex = -1;
    float m_fTextHeight = 0.0f;
    CCheckedLink<CDimensionStyleEntry> m_DimStyle;
    std::int32_t m_nVersion = 1;
};

void RegisterDXFAnnotationClasses(CRuntimeRegistry& reg);
