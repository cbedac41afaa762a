#include "data/DataRecords.h"

#include <unordered_set>

#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(COrderFileDB, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProductMaster, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProductMasterDB, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTrackScheduleData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTrackInfoDB, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CThroughPutProductInfo, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutDeviceData, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutData, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutRecorder, CObject, 1)

void RegisterDataRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<COrderFileDB>();
    reg.Add<CProductMaster>();
    reg.Add<CProductMasterDB>();
    reg.Add<CTrackScheduleData>();
    reg.Add<CTrackInfoDB>();
    reg.Add<CThroughPutProductInfo>();
    reg.Add<CThroughPutDeviceData>();
    reg.Add<CThroughPutData>();
    reg.Add<CThroughPutRecorder>();
}

namespace
{
// A map whose values its record owns, each a tree of containers or a record.
void OwnedMap(CArchive& ar, CMapStringToOb& map)
{
    map.Serialize(ar);
    if (ar.IsLoading())
        for (const auto& [strKey, pObject] : map)
            ClaimObjectTree(ar, pObject);
}

void DeleteMapValues(CMapStringToOb& map)
{
    std::unordered_set<const CObject*> setDone{nullptr};
    for (const auto& [strKey, pObject] : map)
        if (setDone.insert(pObject).second)
            DeleteObjectTree(pObject);
    map.RemoveAll();
}

template <class T>
void OwnedList(CArchive& ar, std::vector<T*>& list)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(list);
        return;
    }
    ar.ReadOwnedObjectList(list);
}

template <class T>
void DeleteList(std::vector<T*>& list)
{
    std::unordered_set<const T*> setDone{nullptr};
    for (T* p : list)
        if (setDone.insert(p).second)
            delete p;
    list.clear();
}
} // namespace

// ---- Order files --------------------------------------------------------------------------------

COrderFileDB::~COrderFileDB()
{
    Clear();
}

void COrderFileDB::Clear()
{
    for (CObList* pList : {&m_InitializeFiles, &m_ArrivalFiles, &m_ShipmentFiles, &m_InventoryFiles, &m_OptionFiles})
        pList->RemoveAll();
    DeleteMapValues(m_Index);
    DeleteMapValues(m_Files);
}

void COrderFileDB::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "COrderFileDB");
    m_ArrivalFiles.Serialize(ar);
    OwnedMap(ar, m_Index);
    OwnedMap(ar, m_Files);
    // The initialise list is stored twice. The second copy read is the same files again: it is
    // not kept, so a model read and written again stores the list twice, not four times.
    m_InitializeFiles.Serialize(ar);
    if (ar.IsStoring())
        m_InitializeFiles.Serialize(ar);
    else
    {
        CObList second;
        second.Serialize(ar);
    }
    m_OptionFiles.Serialize(ar);
    m_ShipmentFiles.Serialize(ar);
}

// ---- Product masters ----------------------------------------------------------------------------

namespace
{
enum : int
{
    PRODUCT_V1 = 1,                // sizes, times, colour, form and category per level
    PRODUCT_V2_FORM_PARAM = 2,     // + form parameter
    PRODUCT_V3_FORM_FILE = 3,      // + form file
    PRODUCT_V4_FORM_OFFSETS = 4,   // + form offsets
    PRODUCT_VERSION = PRODUCT_V4_FORM_OFFSETS,
};

enum : int
{
    PRODUCTDB_V1 = 1,              // loaded flag, products
    PRODUCTDB_V2_DEFAULT = 2,      // + the default product
};
} // namespace

void CProductMaster::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    int nVer = ar.SerializeVersion(m_nVersion, "CProductMaster");   // not kept
    if (bStoring)
        nVer = PRODUCT_VERSION;   // the word written is the record's own; the fields are always all of them
    for (CLevel& level : m_Levels)
    {
        for (float* pf : {&level.m_fLength, &level.m_fWidth, &level.m_fHeight, &level.m_fVolume, &level.m_fPickTime,
                          &level.m_fAssortTime, &level.m_fPenaltyTime, &level.m_fCheckTime})
            ar.Field(*pf);
        ar.Field(level.m_nPieces);
        ar.Field(level.m_fRed);
        ar.Field(level.m_fGreen);
        ar.Field(level.m_fBlue);
        ar.Field(level.m_nFormId);
        ar.Field(m_strCategory);   // every level carries it; the last one read stands
        ar.Field(nVer, PRODUCT_V2_FORM_PARAM, level.m_nFormParam);
        ar.Field(nVer, PRODUCT_V3_FORM_FILE, level.m_strFormFile);
        if (bStoring)
            ar.WriteValueArray(level.m_aFormOffsets);
        else if (nVer >= PRODUCT_V4_FORM_OFFSETS)
            ar.ReadValueArray(level.m_aFormOffsets);
    }
}

CProductMasterDB::~CProductMasterDB()
{
    Clear();
}

void CProductMasterDB::Clear()
{
    m_pDefault = nullptr;
    DeleteMapValues(m_Products);
    m_bLoaded = 0;
}

void CProductMasterDB::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CProductMasterDB");
    ar.Field(m_bLoaded);
    if (ar.IsStoring())
        ar.WriteObject(m_pDefault);
    else if (nVer >= PRODUCTDB_V2_DEFAULT)
        ar >> m_pDefault;
    if (ar.IsStoring())
    {
        m_Products.Serialize(ar);
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 3);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        CProductMaster* pProduct;
        ar >> strName >> pProduct;
        ar.ClaimOwnership(pProduct);
        if (CObject* const* ppOld = m_Products.Find(strName))
        {
            if (*ppOld == m_pDefault)
                m_pDefault = nullptr;
            delete *ppOld;
        }
        m_Products.SetAt(strName, pProduct);
    }
    // The default product is one of the products, or none.
    if (m_pDefault != nullptr && !ar.IsClaimed(m_pDefault))
        m_pDefault = nullptr;
}

// ---- Ship schedules -----------------------------------------------------------------------------

CTrackScheduleData::~CTrackScheduleData()
{
    DeleteMapValues(m_Slips);
}

void CTrackScheduleData::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CTrackScheduleData");
    ar.Field(m_strRoute);
    ar.Field(m_strId);
    ar.Field(m_strBerth);
    ar.Field(m_nFlags);
    ar.Field(m_ShipTime);
    if (ar.IsStoring())
        ar.WriteStringList(m_OrderFileIds);
    else
        ar.ReadStringList(m_OrderFileIds);
    OwnedMap(ar, m_Slips);
}

CTrackInfoDB::~CTrackInfoDB()
{
    ClearSchedules();
}

void CTrackInfoDB::ClearSchedules()
{
    DeleteList(m_Schedules);
}

void CTrackInfoDB::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CTrackInfoDB");
    OwnedList(ar, m_Schedules);
}

// ---- Throughput ---------------------------------------------------------------------------------

void CThroughPutProductInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CThroughPutProductInfo");
    ar.Field(m_nCount);
}

CThroughPutDeviceData::~CThroughPutDeviceData()
{
    DeleteMapValues(m_Products);
}

void CThroughPutDeviceData::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CThroughPutDeviceData");
    if (ar.IsStoring())
    {
        ar.WriteValueArray(m_aReals);
        ar.WriteCount(static_cast<std::uint32_t>(m_aCounters.size()));
        for (std::uint32_t n : m_aCounters)
            ar << n;
    }
    else
    {
        ar.ReadValueArray(m_aReals);
        const std::uint32_t nCount = ar.ReadCount();
        ar.CheckCount(nCount, 4);
        m_aCounters.resize(nCount);
        for (std::uint32_t& n : m_aCounters)
            ar >> n;
    }
    OwnedMap(ar, m_Products);
}

CThroughPutData::~CThroughPutData()
{
    DeleteMapValues(m_Devices);
}

void CThroughPutData::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CThroughPutData");
    if (ar.IsStoring())
        ar.WriteObject(m_pOwner);
    else
        m_pOwner = ar.ReadObject(RUNTIME_CLASS(CObject));   // not owned, never used
    ar.Field(m_Time);
    OwnedMap(ar, m_Devices);
}

CThroughPutRecorder::CThroughPutRecorder() = default;

CThroughPutRecorder::~CThroughPutRecorder()
{
    Reset();
}

void CThroughPutRecorder::Reset()
{
    delete m_pCurrent;
    m_pCurrent = nullptr;
    DeleteList(m_Records);
}

void CThroughPutRecorder::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CThroughPutRecorder");
    ar.Field(m_nFlag);
    if (ar.IsStoring())
        ar.WriteObject(m_pCurrent);
    else
    {
        delete m_pCurrent;
        m_pCurrent = nullptr;
        ar >> m_pCurrent;
        ar.ClaimOwnership(m_pCurrent);
    }
    m_Timer.Serialize(ar);
    if (ar.IsStoring())
        ar.WriteStringList(m_DeviceNames);
    else
        ar.ReadStringList(m_DeviceNames);
    OwnedList(ar, m_Records);
}
