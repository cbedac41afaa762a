#include "dxf/DXFDataEntry.h"

#include "devices/RegisterAllClasses.h"
#include "document/DocumentSettings.h"
#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDrawing.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFGraphics.h"
#include "dxf/DXFTableRecords.h"
#include "dxf/GLDXFTranslater.h"
#include "elements/DrawingDataServices.h"
#include "elements/GL3DSGraphic.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <unordered_set>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CDXFDataEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDXFFileEntry, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// A floor's underlay settings as its drawing data entry carries them: the file name, the loaded
// flag, the scale as the first factor and the two lengths as the x and z offsets.
void ExchangeFloorDrawing(CObject& entry, SFloorDrawing& drawing, bool bIntoEntry)
{
    auto* pData = dynamic_cast<CDXFDataEntry*>(&entry);
    if (pData == nullptr)
        return;
    if (bIntoEntry)
    {
        pData->m_strFileName = drawing.m_strFileName;
        pData->m_bActive = drawing.m_bLoaded;
        pData->m_fFactor1 = drawing.m_fScale;
        pData->m_fOffsetX = static_cast<float>(drawing.m_dLength1);
        pData->m_fOffsetZ = static_cast<float>(drawing.m_dLength2);
        return;
    }
    drawing.m_strFileName = pData->m_strFileName;
    drawing.m_bLoaded = pData->m_bActive;
    drawing.m_fScale = pData->m_fFactor1;
    drawing.m_dLength1 = pData->m_fOffsetX;
    drawing.m_dLength2 = pData->m_fOffsetZ;
}
} // namespace

void RegisterDXFClasses(CRuntimeRegistry& reg)
{
    SetFloorDrawingExchange(&ExchangeFloorDrawing);
    reg.Add<CDXFDataEntry>();
    reg.Add<CDXFFileEntry>();
    RegisterDXFTableClasses(reg);
    RegisterDXFEntityClasses(reg);
    RegisterDXFAnnotationClasses(reg);
    reg.Add<CGLDXFElement>();
    reg.Add<CGLDXFTranslater>();
    SetElementDXFLoader(&LoadElementDXFFile);
    SetElementDXFDropper(&DropUnusedElementDrawing);
    SetDrawingDataServices(&BuildElementDrawingList, &WidenDXFExtents,
                           [](const CDXFDataEntry& data) { return data.HoldsData(); });
}

namespace
{
enum : int
{
    // every version: active flag, factors, file name, entity groups
    DXFDATA_V2_TABLES = 2,    // + blocks, inserts, texts, styles, layers, dimensions
    DXFDATA_V3_PLACEMENT = 3, // + offsets, leaders, extents, dimension and multiline styles
    DXFDATA_V4_LTYPES = 4,    // + line types and the line-type scale
    DXFDATA_VERSION = DXFDATA_V4_LTYPES,
    DXFDATA_OLD_FORM = 10000, // 10000 and above: written by an old writer in the version-2 form
};

enum : int
{
    DXFFILE_V1_LISTS = 1, // six object lists nobody reads
    DXFFILE_VERSION = 2,  // the version word alone
};

void SerializeOwnedMap(CArchive& ar, CMapStringToOb*& pMap)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(pMap);
        return;
    }
    // The entry holds the map once the map and its records are claimed as a whole.
    CMapStringToOb* pRead = nullptr;
    ar >> pRead;
    ClaimObjectTree(ar, pRead);
    pMap = pRead;
}

void CollectList(const CObList& list, std::vector<CObject*>& aOwned)
{
    for (CObject* p : list)
        aOwned.push_back(p);
}

void CollectMap(CMapStringToOb* pMap, std::vector<CObject*>& aOwned)
{
    if (pMap == nullptr)
        return;
    for (const auto& [strKey, pObject] : *pMap)
        aOwned.push_back(pObject);
    aOwned.push_back(pMap);
}

// Deletes each object once, in order, never the owner itself.
void DeleteOnce(const std::vector<CObject*>& aOwned, const CObject* pOwner)
{
    std::unordered_set<const CObject*> setDone{pOwner, nullptr};
    for (CObject* p : aOwned)
    {
        if (setDone.insert(p).second)
            delete p;
    }
}
} // namespace

// ---- Data entry ---------------------------------------------------------------------------------

CDXFDataEntry::CDXFDataEntry()
{
    Reset();
}

CDXFDataEntry::~CDXFDataEntry()
{
    DeleteOwned();
}

void CDXFDataEntry::DeleteOwned()
{
    std::vector<CObject*> aOwned;
    CollectList(m_listEntityGroups, aOwned);
    CollectList(m_listInserts, aOwned);
    CollectList(m_listTexts, aOwned);
    CollectList(m_listMTexts, aOwned);
    CollectList(m_listDimensions, aOwned);
    CollectList(m_listLeaders, aOwned);
    CollectMap(m_pBlockMap, aOwned);
    CollectMap(m_pLayerMap, aOwned);
    CollectMap(m_pStyleMap, aOwned);
    CollectMap(m_pDimStyleMap, aOwned);
    CollectMap(m_pMLineStyleMap, aOwned);
    CollectMap(m_pLTypeMap, aOwned);
    for (CObArray* pArray : {&m_arrLayers, &m_arrStyles, &m_arrLTypes})
        aOwned.insert(aOwned.end(), pArray->m_aObjects.begin(), pArray->m_aObjects.end());
    m_listEntityGroups.RemoveAll();
    m_listInserts.RemoveAll();
    m_listTexts.RemoveAll();
    m_listMTexts.RemoveAll();
    m_listDimensions.RemoveAll();
    m_listLeaders.RemoveAll();
    m_pBlockMap = m_pLayerMap = m_pStyleMap = m_pDimStyleMap = m_pMLineStyleMap = m_pLTypeMap =
        nullptr;
    m_arrLayers.m_aObjects.clear();
    m_arrStyles.m_aObjects.clear();
    m_arrLTypes.m_aObjects.clear();
    DeleteOnce(aOwned, this);
}

void CDXFDataEntry::Reset()
{
    m_nVersion = DXFDATA_VERSION;
    m_strFileName.clear();
    m_bActive = 0;
    m_fFactor1 = m_fFactor2 = m_fFactor3 = m_fFactor4 = 1.0f;
    m_fOffsetX = m_fOffsetY = m_fOffsetZ = 0.0f;
    m_fExtMinX = m_fExtMinY = m_fExtMaxX = m_fExtMaxY = 0.0f;
    m_pBlockMap = m_pLayerMap = m_pStyleMap = m_pDimStyleMap = m_pMLineStyleMap = m_pLTypeMap =
        nullptr;
    m_listEntityGroups.RemoveAll();
    m_listInserts.RemoveAll();
    m_nDisplayList = 0;
    m_bCompiling = 0;
    m_fLTScale = 1.0f;
}

namespace
{
void DeleteMapObjects(CMapStringToOb*& pMap, CObArray& array, int& nCount, int nFirst)
{
    // A table record is in the map, the array or both (a replaced or unnamed record is in the
    // array only); each is deleted once.
    std::vector<CObject*> aOwned(array.m_aObjects.begin(), array.m_aObjects.end());
    if (pMap != nullptr)
    {
        for (const auto& [strKey, pObject] : *pMap)
            aOwned.push_back(pObject);
        pMap->RemoveAll();
    }
    DeleteOnce(aOwned, nullptr);
    for (CObject*& p : array.m_aObjects)
        p = nullptr;
    nCount = nFirst;
}

// Reads a table array: its records are of the table's class and belong to the entry, which
// claims those its map did not. A read that fails leaves in the array only what the entry owns
// (the map's records); the rest stays with the archive, so nothing is deleted twice.
void ReadTableArray(CArchive& ar, CObArray& array, const CMapStringToOb* pMap,
                    const CRuntimeClass* pClass)
{
    const auto InMap = [pMap](const CObject* p)
    {
        if (pMap != nullptr)
            for (const auto& [strKey, pObject] : *pMap)
                if (pObject == p)
                    return true;
        return false;
    };
    std::unordered_set<const CObject*> setClaimed;
    try
    {
        array.Serialize(ar);
        for (const CObject* p : array.m_aObjects)
        {
            if (p == nullptr)
                continue;
            if (!p->IsKindOf(pClass))
                throw CArchiveException(
                    CArchiveException::badClass,
                    std::string("a drawing's table holds a record of another class than ") +
                        pClass->m_lpszClassName + ".");
            if (!ar.IsClaimed(p))
            {
                ar.ClaimOwnership(p);
                setClaimed.insert(p);
            }
            else if (!InMap(p))
                throw CArchiveException(CArchiveException::badIndex,
                                        "a drawing's table record is held elsewhere too.");
        }
    }
    catch (...)
    {
        for (CObject*& p : array.m_aObjects)
            if (p != nullptr && !InMap(p))
            {
                if (setClaimed.count(p) != 0)
                    ar.ReleaseOwnership(p);
                p = nullptr;
            }
        throw;
    }
}
} // namespace

void CDXFDataEntry::ClearLayers()
{
    DeleteMapObjects(m_pLayerMap, m_arrLayers, m_nLayerCount, 0);
}

void CDXFDataEntry::ClearStyles()
{
    DeleteMapObjects(m_pStyleMap, m_arrStyles, m_nStyleCount, 0);
}

void CDXFDataEntry::ClearLTypes()
{
    // Line types 0..5 are built in and never held here, so the next free index is 6 again.
    DeleteMapObjects(m_pLTypeMap, m_arrLTypes, m_nLTypeCount, 6);
}

bool CDXFDataEntry::HoldsRecords() const
{
    for (const CObList* pList : {&m_listEntityGroups, &m_listInserts, &m_listTexts, &m_listMTexts,
                                 &m_listDimensions, &m_listLeaders})
        if (!pList->IsEmpty())
            return true;
    for (const CMapStringToOb* pMap : {m_pBlockMap, m_pLayerMap, m_pStyleMap, m_pLTypeMap})
        if (pMap != nullptr && !pMap->IsEmpty())
            return true;
    return !m_arrLayers.m_aObjects.empty() || !m_arrStyles.m_aObjects.empty();
}

void CDXFDataEntry::Clear()
{
    // The compiled display list belongs to the GL context of the drawing code, which drops a
    // list whose entry no longer names it.
    m_nDisplayList = 0;
    m_strFileName.clear();
    m_fFactor1 = m_fFactor2 = m_fFactor3 = m_fFactor4 = 1.0f;
    std::vector<CObject*> aOwned;
    for (CObList* pList : {&m_listEntityGroups, &m_listInserts, &m_listTexts, &m_listMTexts,
                           &m_listDimensions, &m_listLeaders})
    {
        CollectList(*pList, aOwned);
        pList->RemoveAll();
    }
    CollectMap(m_pBlockMap, aOwned);
    m_pBlockMap = nullptr;
    DeleteOnce(aOwned, this);
    m_bActive = 0;
    ClearLayers();
    ClearStyles();
    ClearLTypes();
}

void CDXFDataEntry::Serialize(CArchive& ar)
{
    std::int32_t nVer = m_nVersion;
    if (ar.IsStoring())
    {
        ar << m_nVersion;
        nVer = DXFDATA_VERSION; // the word written is the entry's own; the fields are always all of
                                // them
    }
    else
    {
        ar >> nVer; // the entry keeps its own version in memory whatever was stored
        // A version this program does not know yet is refused rather than read as version 4:
        // fields it cannot know would be taken for the entity groups.
        if (nVer < DXFDATA_OLD_FORM)
            CArchive::CheckVersion(nVer, m_nVersion, "CDXFDataEntry");
    }
    // Every version holds these, whatever its number, so the rest of the record stays in step.
    ar.Field(m_bActive);
    ar.Field(m_fFactor1);
    ar.Field(m_fFactor2);
    ar.Field(m_fFactor3);
    ar.Field(m_fFactor4);
    ar.Field(m_strFileName);
    const bool bStoring = ar.IsStoring();
    if (bStoring || nVer >= DXFDATA_V2_TABLES)
    {
        SerializeOwnedMap(ar, m_pBlockMap);
        SerializeOwnedObList(ar, m_listInserts, RUNTIME_CLASS(CInsertEntry));
        SerializeOwnedObList(ar, m_listTexts, RUNTIME_CLASS(CTextEntry));
        SerializeOwnedMap(ar, m_pStyleMap);
        SerializeOwnedMap(ar, m_pLayerMap);
        SerializeOwnedObList(ar, m_listMTexts, RUNTIME_CLASS(CMTextEntry));
        if (bStoring)
        {
            m_arrLayers.Serialize(ar);
            m_arrStyles.Serialize(ar);
        }
        else
        {
            ReadTableArray(ar, m_arrLayers, m_pLayerMap, RUNTIME_CLASS(CLayerEntry));
            ReadTableArray(ar, m_arrStyles, m_pStyleMap, RUNTIME_CLASS(CStyleEntry));
        }
        SerializeOwnedObList(ar, m_listDimensions, RUNTIME_CLASS(CDimensionEntry));
    }
    const bool bNewForm = nVer < DXFDATA_OLD_FORM;
    if (bStoring || (nVer >= DXFDATA_V3_PLACEMENT && bNewForm))
    {
        if (bStoring)
            ar << m_fOffsetX << m_fOffsetY << m_fOffsetZ;
        else
            ar >> m_fOffsetX >> m_fOffsetY >> m_fOffsetZ;
        SerializeOwnedObList(ar, m_listLeaders, RUNTIME_CLASS(CLeaderEntry));
        if (bStoring)
            ar << m_fExtMinX << m_fExtMinY << m_fExtMaxX << m_fExtMaxY;
        else
            ar >> m_fExtMinX >> m_fExtMinY >> m_fExtMaxX >> m_fExtMaxY;
        SerializeOwnedMap(ar, m_pDimStyleMap);
        SerializeOwnedMap(ar, m_pMLineStyleMap);
    }
    if (bStoring || (nVer >= DXFDATA_V4_LTYPES && bNewForm))
    {
        SerializeOwnedMap(ar, m_pLTypeMap);
        if (bStoring)
            m_arrLTypes.Serialize(ar);
        else
            ReadTableArray(ar, m_arrLTypes, m_pLTypeMap, RUNTIME_CLASS(CLTypeEntry));
        if (bStoring)
            ar << m_fLTScale;
        else
            ar >> m_fLTScale;
    }
    SerializeOwnedObList(ar, m_listEntityGroups, RUNTIME_CLASS(CPolygonListEntry));
    if (!bStoring)
    {
        // The next free index of each table follows the objects read.
        m_nLayerCount = static_cast<int>(m_arrLayers.m_aObjects.size());
        m_nStyleCount = static_cast<int>(m_arrStyles.m_aObjects.size());
        m_nLTypeCount = std::max(6, static_cast<int>(m_arrLTypes.m_aObjects.size()));
        // A layer keeps its name and slot as the map key and the array index, not in its record.
        if (m_pLayerMap != nullptr)
            for (const auto& [strName, pLayer] : *m_pLayerMap)
                if (pLayer != nullptr && pLayer->IsKindOf(RUNTIME_CLASS(CLayerEntry)))
                    static_cast<CLayerEntry*>(pLayer)->m_strName = strName;
        for (std::size_t i = 0; i < m_arrLayers.m_aObjects.size(); ++i)
            if (CObject* pLayer = m_arrLayers.m_aObjects[i])
                static_cast<CLayerEntry*>(pLayer)->m_nLayerIndex = static_cast<std::int32_t>(i);
    }
}

// ---- File entry ---------------------------------------------------------------------------------

CDXFFileEntry::~CDXFFileEntry()
{
    Clear();
}

void CDXFFileEntry::Clear()
{
    for (auto* pList : {&m_listHeaderPairs, &m_listClassPairs, &m_listTablePairs, &m_listBlockPairs,
                        &m_listEntityPairs, &m_listObjectPairs})
        pList->clear();
    m_bTablesRead = m_bBlocksRead = m_bObjectsRead = false;
    std::vector<CObject*> aOwned;
    for (CObList* pList : {&m_listLegacy1, &m_listLegacy2, &m_listLegacy3, &m_listLegacy4,
                           &m_listLegacy5, &m_listLegacy6})
    {
        CollectList(*pList, aOwned);
        pList->RemoveAll();
    }
    DeleteOnce(aOwned, this);
}

void CDXFFileEntry::Serialize(CArchive& ar)
{
    // From version 2 on the record is its version word alone, so any later word reads alike.
    std::int32_t nVer = m_nVersion;
    if (ar.IsStoring())
    {
        ar << nVer;
        return;
    }
    ar >> nVer;
    if (nVer <= DXFFILE_V1_LISTS)
    {
        for (CObList* pList : {&m_listLegacy4, &m_listLegacy2, &m_listLegacy5, &m_listLegacy1,
                               &m_listLegacy6, &m_listLegacy3})
            SerializeOwnedObList(ar, *pList);
    }
}

void ClearDXFEntries(CDXFDataEntry* pData, CDXFFileEntry* pFile)
{
    if (pData != nullptr)
        pData->Clear();
    if (pFile != nullptr)
        pFile->Clear();
}

namespace
{
const CLayerEntry* LayerAt(const CObArray& layers, int nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= layers.m_aObjects.size())
        return nullptr;
    const CObject* p = layers.m_aObjects[static_cast<std::size_t>(nIndex)];
    return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CLayerEntry))
               ? static_cast<const CLayerEntry*>(p)
               : nullptr;
}
} // namespace

int CDXFDataEntry::GetLayerLType(int nIndex) const
{
    const CLayerEntry* pLayer = LayerAt(m_arrLayers, nIndex);
    return pLayer != nullptr ? pLayer->m_nLTypeIndex : 0;
}

int CDXFDataEntry::GetLayerColour(int nIndex) const
{
    const CLayerEntry* pLayer = LayerAt(m_arrLayers, nIndex);
    return pLayer != nullptr ? pLayer->m_nColour : 0;
}

void CDXFDataEntry::SetDrawColour(const CGLElement* pElement) const
{
    if (pElement)
        pElement->SetGLColorV(m_fDrawColour);
    else
        glColor3fv(m_fDrawColour);
}
