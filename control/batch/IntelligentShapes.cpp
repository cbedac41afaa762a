// The shape records of the intelligent device: their records and how a container takes them.
#include "control/batch/IntelligentShapes.h"

#include "dxf/DXFDataEntry.h"
#include "elements/BASEWork.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CIntelligentShape3DS, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CIntelligentShapeDXF, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// A copy made through the object's own record, so it holds everything the original holds.
template <class T> T* CopyOf(const T* pObject)
{
    CArchive out;
    out.WriteObject(pObject);
    CArchive in(out.GetBuffer());
    return static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T)));
}

template <class T> void OwnedField(CArchive& ar, T*& pObject)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(pObject);
        return;
    }
    delete pObject;
    pObject = nullptr;
    pObject = static_cast<T*>(ar.ReadObject(RUNTIME_CLASS(T)));
    ar.ClaimOwnership(pObject);
}
} // namespace

void RegisterIntelligentShapeClasses(CRuntimeRegistry& reg)
{
    reg.Add<CIntelligentShape3DS>();
    reg.Add<CIntelligentShapeDXF>();
}

// ---- 3DS records ----

CIntelligentShape3DS::~CIntelligentShape3DS()
{
    delete m_pShape;
}

int CIntelligentShape3DS::LoadFile(const std::string& strPath)
{
    std::vector<std::uint8_t> aBytes;
    if (!qpath::ReadWholeFile(strPath, aBytes, nullptr, MAX_3DS_FILE_BYTES))
        return 1;
    m_strFileName = strPath;
    return SetFileBytes(std::move(aBytes));
}

int CIntelligentShape3DS::SetFileBytes(std::vector<std::uint8_t> aBytes)
{
    delete m_pShape;
    m_pShape = nullptr;
    m_aFileBytes = std::move(aBytes);
    if (m_aFileBytes.empty())
        return 1;
    m_pShape = new CGL3DSGraphic;
    return m_pShape->LoadFromBytes(m_aFileBytes);
}

bool CIntelligentShape3DS::HoldsData() const
{
    return m_pShape != nullptr && m_pShape->HasMesh();
}

void CIntelligentShape3DS::Serialize(CArchive& ar)
{
    ar.SerializeVersion(RECORD_VERSION, "CIntelligentShape3DS");
    ar.Field(m_strFileName);
    ar.Field(m_fLength);
    ar.Field(m_fHeight);
    ar.Field(m_fWidth);
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_aFileBytes.size());
        ar.Write(m_aFileBytes.data(), m_aFileBytes.size());
        return;
    }
    std::int32_t nBytes = 0;
    ar >> nBytes;
    if (nBytes < 0)
        throw CArchiveException(CArchiveException::generic,
                                "3DS shape record: a negative file size (the record is damaged)");
    ar.CheckCount(static_cast<std::uint64_t>(nBytes), 1);
    std::vector<std::uint8_t> aBytes(static_cast<std::size_t>(nBytes));
    ar.Read(aBytes.data(), aBytes.size());
    // Bytes that do not parse leave a shape without data, which the device removes and reports.
    SetFileBytes(std::move(aBytes));
}

void CIntelligentShape3DS::ApplyTo(CGLElement& container) const
{
    auto* pLoad = dynamic_cast<CBASEWork*>(&container);
    if (m_pShape == nullptr || pLoad == nullptr)
        return;
    // Only the axes whose size differs are scaled; a record without a size scales nothing.
    const auto scale = [](float fSize, float fRecord, float& fScale)
    {
        if (fSize != fRecord && fRecord > 0.0f)
            fScale = fSize / fRecord;
    };
    scale(container.GetLength(), m_fLength, container.m_fXScale);
    scale(container.GetHeight(), m_fHeight, container.m_fYScale);
    scale(container.GetWidth(), m_fWidth, container.m_fZScale);
    CGL3DSGraphic* pCopy = CopyOf(m_pShape);
    pCopy->m_pParentDevice = &container;
    pCopy->SetDocument(container.m_pDocument);
    delete pLoad->GetShape();
    pLoad->Set3DSGraphic(pCopy);
}

// ---- DXF records ----

CIntelligentShapeDXF::~CIntelligentShapeDXF()
{
    delete m_pData;
}

void CIntelligentShapeDXF::SetDrawing(CDXFDataEntry* pData)
{
    if (pData != m_pData)
        delete m_pData;
    m_pData = pData;
}

void CIntelligentShapeDXF::Serialize(CArchive& ar)
{
    ar.SerializeVersion(RECORD_VERSION, "CIntelligentShapeDXF");
    for (float* a : {m_aPosition, m_aOffset, m_aRotation})
        for (int i = 0; i < 3; ++i)
            ar.Field(a[i]);
    OwnedField(ar, m_pData);
}

void CIntelligentShapeDXF::ApplyTo(CGLElement& container) const
{
    if (m_pData == nullptr)
        return;
    // A drawing the container borrowed goes back first: only its own entry is replaced.
    container.RestoreDrawingData();
    delete container.m_pDXFData;
    container.m_pDXFData = CopyOf(m_pData);
    // The container shows the drawing, whatever in-use flag the record's copy was saved with.
    if (container.m_pDXFData != nullptr)
        container.m_pDXFData->m_bActive = 1;
    container.SetDisplayListDirty(1);
    container.SetDXFPositionX(m_aPosition[0]);
    container.SetDXFPositionY(m_aPosition[1]);
    container.SetDXFPositionZ(m_aPosition[2]);
    container.SetDXFOffsetX(m_aOffset[0]);
    container.SetDXFOffsetY(m_aOffset[1]);
    container.SetDXFOffsetZ(m_aOffset[2]);
    container.SetDXFRotationX(m_aRotation[0]);
    container.SetDXFRotationY(m_aRotation[1]);
    container.SetDXFRotationZ(m_aRotation[2]);
}
