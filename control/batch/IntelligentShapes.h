#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class CDXFDataEntry;
class CGL3DSGraphic;
class CGLElement;

// Shapes an intelligent device gives the containers it packs, chosen by form numbers at or above
// its shape indexes. A 3DS record holds a mesh loaded from a file with the file's name and the
// size the mesh was made for; a DXF record holds a drawing with its extents, offsets and turns.
// Each record owns what it holds; a container receives its own copy.
class CIntelligentShape3DS : public CObject
{
    DECLARE_SERIAL(CIntelligentShape3DS)
public:
    static constexpr int RECORD_VERSION = 1;
    CIntelligentShape3DS() = default;
    ~CIntelligentShape3DS() override;
    CIntelligentShape3DS(const CIntelligentShape3DS&) = delete;
    CIntelligentShape3DS& operator=(const CIntelligentShape3DS&) = delete;

    void Serialize(CArchive& ar) override;
    // Reads the 3DS file and keeps its bytes and name: 0 when its mesh was read, 1 when the file
    // cannot be read (the record stays as it was) or does not parse (a shape without data).
    int LoadFile(const std::string& strPath);
    // The bytes of a 3DS file become the record's shape; 0 when they parse, else 1 (the record
    // then has a shape without data). No bytes leave the record without a shape.
    int SetFileBytes(std::vector<std::uint8_t> aBytes);
    CGL3DSGraphic* GetShape() const { return m_pShape; }
    bool HasShape() const { return m_pShape != nullptr; }
    bool HoldsData() const;
    // The container's scale follows its size on each axis where the record's size differs; then
    // the container takes a copy of the mesh. Nothing happens without a mesh.
    void ApplyTo(CGLElement& container) const;

    std::string m_strFileName;
    float m_fLength = 1.0f, m_fHeight = 1.0f, m_fWidth = 1.0f;

private:
    // The file's bytes are what the record keeps: the mesh element is made from them, since a
    // model's elements belong to the document alone.
    std::vector<std::uint8_t> m_aFileBytes;
    CGL3DSGraphic* m_pShape = nullptr;
};

class CIntelligentShapeDXF : public CObject
{
    DECLARE_SERIAL(CIntelligentShapeDXF)
public:
    static constexpr int RECORD_VERSION = 1;
    CIntelligentShapeDXF() = default;
    ~CIntelligentShapeDXF() override;
    CIntelligentShapeDXF(const CIntelligentShapeDXF&) = delete;
    CIntelligentShapeDXF& operator=(const CIntelligentShapeDXF&) = delete;

    void Serialize(CArchive& ar) override;
    void SetDrawing(CDXFDataEntry* pData); // owned from now on
    CDXFDataEntry* GetDrawing() const { return m_pData; }
    // The container shows a copy of the drawing with the record's extents, offsets and turns.
    // Nothing happens without a drawing.
    void ApplyTo(CGLElement& container) const;

    float m_aPosition[3] = {0.0f, 0.0f, 0.0f}; // the drawing's extents: X, Y, Z
    float m_aOffset[3] = {0.0f, 0.0f, 0.0f};
    float m_aRotation[3] = {0.0f, 0.0f, 0.0f};

private:
    CDXFDataEntry* m_pData = nullptr;
};

void RegisterIntelligentShapeClasses(CRuntimeRegistry& reg);
