/*
 * Keeps, stores and answers questions on four groups of model records: order files with their
 * assort progress, product masters, ship schedules and throughput recordings. One Serialize method
 * serves both directions, so the order of its calls is the stored format and has to stay the same
 * for writing and reading. The containers own their objects through raw pointers. Other members,
 * such as the purpose lists and the default product, only point into them, so those are emptied
 * before the owners delete and are checked against the archive's claimed objects after loading. An
 * order file is registered first, which also builds its progress maps; orders reported later add
 * to those maps and are compared with the required amounts.
 */
#include "data/DataRecords.h"

#include "data/OrderRecords.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(COrderFileDB, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProductMaster, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProductAmountInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProductMasterDB, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTrackScheduleData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTrackInfoDB, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CInTrackScheduleInfo, CObject, 1)
IMPLEMENT_SERIAL(InTrackInfo, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutProductInfo, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutDeviceData, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutData, CObject, 1)
IMPLEMENT_SERIAL(CThroughPutRecorder, CObject, 1)

void RegisterDataRecordClasses(CRuntimeRegistry& reg)
{
    // Names the same classes as the IMPLEMENT_SERIAL list above, one for one, so a class added
    // there needs its line here too.
    reg.Add<COrderFileDB>();
    reg.Add<CProductMaster>();
    reg.Add<CProductAmountInfo>();
    reg.Add<CProductMasterDB>();
    reg.Add<CTrackScheduleData>();
    reg.Add<CTrackInfoDB>();
    reg.Add<CInTrackScheduleInfo>();
    reg.Add<InTrackInfo>();
    reg.Add<CThroughPutProductInfo>();
    reg.Add<CThroughPutDeviceData>();
    reg.Add<CThroughPutData>();
    reg.Add<CThroughPutRecorder>();
}

namespace
{
// Joins the two directions in one call, so a Serialize method can name an owned list once at its
// place in the field order. On reading, the list becomes the owner of what it receives.
template <class T> void OwnedList(CArchive& ar, std::vector<T*>& list)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(list);
        return;
    }
    ar.ReadOwnedObjectList(list);
}

// Deletes each distinct object once, even when the list names it several times: {a, null, a, b}
// deletes a and b. The set starts with null in it, so null entries fail the insert and are passed
// over.
template <class T> void DeleteList(std::vector<T*>& list)
{
    std::unordered_set<const T*> setDone{nullptr};
    for (T* p : list)
        if (setDone.insert(p).second)
            delete p;
    // Emptying the list leaves no pointers to the deleted objects behind, and a second call finds
    // nothing to do.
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
    // The purpose lists do not own their entries. They are emptied first, so that none of them
    // names a file the map has already deleted.
    NoteOrderListChange();
    for (CObList* pList :
         {&m_InitializeFiles, &m_ArrivalFiles, &m_ShipmentFiles, &m_InventoryFiles, &m_OptionFiles})
        pList->RemoveAll();
    // The index holds the progress trees and the file map the order files themselves; both are
    // owned here and go with everything below them.
    DeleteMapObjectTrees(m_Index);
    DeleteMapObjectTrees(m_Files);
}

void COrderFileDB::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderFileDB"); // never looked at
    // The lists are read partly before and partly after the map that owns the files, so their
    // entries can be checked only when the whole record is in.
    m_ArrivalFiles.Serialize(ar);
    SerializeOwnedMap(ar, m_Index);
    SerializeOwnedMap(ar, m_Files);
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
    if (ar.IsStoring())
        return;
    // From here on the method works on a loaded model only; storing has returned above.
    NoteOrderListChange();
    // The purpose lists name files of the map only: one that no record owns is gone after loading.
    for (CObList* pList : {&m_ArrivalFiles, &m_InitializeFiles, &m_OptionFiles, &m_ShipmentFiles})
        std::erase_if(pList->m_aObjects,
                      [&](const CObject* p) {
                          // The null test comes first because the class test calls through the
                          // pointer. What passes is an owned COrderInfo, so users of the lists can
                          // cast without a test.
                          return p == nullptr || !ar.IsClaimed(p) ||
                                 !p->IsKindOf(RUNTIME_CLASS(COrderInfo));
                      });
    // The look-ups below cast the map's values to COrderInfo unchecked. This loop makes that valid
    // for a loaded map: a null or an object of another class ends the loading with an exception
    // that names the key.
    for (const auto& [strKey, pInfo] : m_Files)
        if (pInfo == nullptr || !pInfo->IsKindOf(RUNTIME_CLASS(COrderInfo)))
            throw CArchiveException(CArchiveException::badClass,
                                    "the order file " + strKey + " is of another record.");
}

namespace
{
// Positions in the array that RegisterOrderFile fills for a file. The order there must agree with
// these numbers, and since the index is stored with the model, changed numbers would also misread
// models already saved.
enum : int
{
    PROGRESS_PICKING_BY_DESTINATION = 0,
    PROGRESS_ASSORT_BY_DESTINATION = 1,
    PROGRESS_ASSORT_BY_ROUTE = 2,
    PROGRESS_MAPS = 3,
};

// Typed look-up that answers null for a null map, an unknown key, a null value or an object of
// another class. Because a null map is accepted, calls can be nested without a test between them,
// as FindProgressEntry does.
template <class T> T* FindAs(const CMapStringToOb* pMap, const std::string& strKey)
{
    if (pMap == nullptr)
        return nullptr;
    CObject* const* pp = pMap->Find(strKey);
    return pp != nullptr && *pp != nullptr && (*pp)->IsKindOf(RUNTIME_CLASS(T))
               ? static_cast<T*>(*pp)
               : nullptr;
}

// Progress map nMap of a file (key -> product -> [required, done]), or null.
CMapStringToOb* FindProgressMap(const CMapStringToOb& index, const std::string& strID, int nMap)
{
    // Index entries can come from an archive, so the length is tested before the access: map 2
    // needs an array of at least three. A null slot is normal, as BuildProgressMap gives null for
    // a file without such sections.
    const CObArray* pMaps = FindAs<CObArray>(&index, strID);
    if (pMaps == nullptr || pMaps->m_aObjects.size() <= static_cast<std::size_t>(nMap))
        return nullptr;
    CObject* p = pMaps->m_aObjects[static_cast<std::size_t>(nMap)];
    return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CMapStringToOb))
               ? static_cast<CMapStringToOb*>(p)
               : nullptr;
}

// Goes through both levels, key and then product. An array with fewer than two values counts as
// missing, so callers may use [0] (required) and [1] (done) without a test.
CDWordArray* FindProgressEntry(const CMapStringToOb* pMap, const std::string& strKey,
                               const std::string& strProduct)
{
    CDWordArray* pEntry = FindAs<CDWordArray>(FindAs<CMapStringToOb>(pMap, strKey), strProduct);
    return pEntry != nullptr && pEntry->m_aValues.size() >= 2 ? pEntry : nullptr;
}

// Answers 0 as soon as one product of the key has less done than required: 9 of 10 gives 0, while
// 10 or 12 of 10 does not. A missing map, an unknown key or a key without products has nothing
// outstanding and answers 1.
int IsKeyComplete(const CMapStringToOb* pMap, const std::string& strKey)
{
    if (const CMapStringToOb* pProducts = FindAs<CMapStringToOb>(pMap, strKey))
        for (const auto& [strProduct, pObject] : *pProducts)
            if (const CDWordArray* pEntry = FindProgressEntry(pMap, strKey, strProduct))
                if (pEntry->m_aValues[1] < pEntry->m_aValues[0])
                    return 0;
    return 1;
}

// The required quantities of the lines of a section list by key (destination or route) and
// product; null for a list without sections.
CMapStringToOb* BuildProgressMap(const CObList& sections, bool bByRoute)
{
    if (sections.IsEmpty())
        return nullptr;
    // The new map and all it holds pass to the caller, who puts them into the index, where they
    // are deleted as one tree.
    auto* pMap = new CMapStringToOb;
    for (const CObject* pObject : sections)
    {
        if (pObject == nullptr)
            continue;
        const auto& section = *static_cast<const COrderSection*>(pObject);
        for (const std::string& strListID : section.m_ListIDs)
        {
            const CObList* pLines = section.FindOrderList(strListID);
            // A section may name a list it does not hold; such an ID adds nothing.
            if (pLines == nullptr)
                continue;
            for (const CObject* p : *pLines)
            {
                const auto& line = *static_cast<const COrderData*>(p);
                // The same lines can be grouped in two ways, and this choice of key is the sole
                // difference between them.
                const std::string& strKey = bByRoute ? line.m_strRoute : line.m_strDestination;
                auto* pProducts = FindAs<CMapStringToOb>(pMap, strKey);
                if (pProducts == nullptr)
                {
                    pProducts = new CMapStringToOb;
                    pMap->SetAt(strKey, pProducts);
                }
                auto* pEntry = FindAs<CDWordArray>(pProducts, line.m_strProductID);
                // The first line of a product under a key starts the pair at {0, 0}; later lines
                // find it and add to it. Two lines of 5 and 7 for one destination and product end
                // as {12, 0}.
                if (pEntry == nullptr)
                {
                    pEntry = new CDWordArray;
                    pEntry->m_aValues = {0u, 0u};
                    pProducts->SetAt(line.m_strProductID, pEntry);
                }
                pEntry->m_aValues[0] += static_cast<std::uint32_t>(line.m_nQuantity);
            }
        }
    }
    return pMap;
}

// The purpose is compared in lower case, so "Arrival" and "ARRIVAL" pass too. Both CSV exports
// choose their files with this test.
bool IsArrivalOrShipment(const COrderInfo& info)
{
    const std::string strPurpose = qtext::ToLower(info.m_strPurpose);
    return strPurpose == "arrival" || strPurpose == "shipment";
}
} // namespace

// Takes the file over when it answers true. It answers false, changing nothing and leaving the
// file with the caller, when its path or its ID is already registered. The purpose lists are not
// touched here; ClassifyByPurpose fills them.
bool COrderFileDB::RegisterOrderFile(COrderInfo* pInfo)
{
    if (m_Files.Find(pInfo->m_strFilePath) != nullptr ||
        FindOrderInfoByID(pInfo->m_strID) != nullptr)
        return false;
    NoteOrderListChange();
    m_Files.SetAt(pInfo->m_strFilePath, pInfo);
    auto* pMaps = new CObArray;
    // The order follows the PROGRESS_ numbers. The assort sections are summed twice, by
    // destination and by route, so that either question can be answered without adding up the
    // other.
    pMaps->m_aObjects = {BuildProgressMap(pInfo->GetSectionList(COrderInfo::Picking), false),
                         BuildProgressMap(pInfo->GetSectionList(COrderInfo::Assort), false),
                         BuildProgressMap(pInfo->GetSectionList(COrderInfo::Assort), true)};
    // An index entry can exist without a file of its ID, since loading does not match the two
    // maps. Its tree is deleted before the new array takes the key.
    if (CObject* const* ppOld = m_Index.Find(pInfo->m_strID))
        DeleteObjectTree(*ppOld);
    m_Index.SetAt(pInfo->m_strID, pMaps);
    return true;
}

// The key is the file path under which the file was registered. An unknown path changes nothing.
void COrderFileDB::RemoveOrderFile(const std::string& strKey)
{
    COrderInfo* pInfo = FindOrderInfo(strKey);
    if (pInfo == nullptr)
        return;
    NoteOrderListChange();
    // ClassifyByPurpose appends without looking for duplicates, so a file can stand in a list more
    // than once. RemoveFirst is repeated until the list no longer has it, or a pointer to the
    // deleted file would remain.
    for (CObList* pList :
         {&m_InitializeFiles, &m_ArrivalFiles, &m_ShipmentFiles, &m_InventoryFiles, &m_OptionFiles})
        while (pList->RemoveFirst(pInfo))
        {
        }
    // The file leaves the map before the search by ID, so that the search can find only another
    // file with this ID. Registering refuses such a twin but loading does not, and the progress
    // maps must stay while one still uses them.
    m_Files.RemoveKey(strKey);
    if (FindOrderInfoByID(pInfo->m_strID) == nullptr)
        if (CObject* const* ppMaps = m_Index.Find(pInfo->m_strID))
        {
            DeleteObjectTree(*ppMaps);
            m_Index.RemoveKey(pInfo->m_strID);
        }
    // Comes last because the ID is read from the object up to this point.
    delete pInfo;
}

// Adds each file to the list of its purpose, compared in lower case. The lists are appended to and
// not emptied first, so a second call enters the same files again.
void COrderFileDB::ClassifyByPurpose()
{
    for (const auto& [strKey, pObject] : m_Files)
    {
        auto* pInfo = static_cast<COrderInfo*>(pObject);
        const std::string strPurpose = qtext::ToLower(pInfo->m_strPurpose);
        CObList* pList = strPurpose == "initialize"  ? &m_InitializeFiles
                         : strPurpose == "arrival"   ? &m_ArrivalFiles
                         : strPurpose == "shipment"  ? &m_ShipmentFiles
                         : strPurpose == "inventory" ? &m_InventoryFiles
                         : strPurpose == "option"    ? &m_OptionFiles
                                                     : nullptr;
        // A file of unknown purpose stays registered and can still be found by path or ID; it
        // merely joins no list, and the message shows the purpose as it was written in the file.
        if (pList != nullptr)
            pList->AddTail(pInfo);
        else
            ShowMessageBox(
                qtext::Format(LoadResourceString(596).c_str(), pInfo->m_strPurpose.c_str()));
    }
}

COrderInfo* COrderFileDB::FindOrderInfo(const std::string& strKey) const
{
    CObject* const* pp = m_Files.Find(strKey);
    return pp != nullptr ? static_cast<COrderInfo*>(*pp) : nullptr;
}

// Files are keyed by path, so an ID is found by going through them; the first match in the map's
// order is the answer. The result still belongs to the map.
COrderInfo* COrderFileDB::FindOrderInfoByID(const std::string& strID) const
{
    for (const auto& [strKey, pObject] : m_Files)
        if (static_cast<COrderInfo*>(pObject)->m_strID == strID)
            return static_cast<COrderInfo*>(pObject);
    return nullptr;
}

bool COrderFileDB::GetProcessCode(const std::string& strID, std::string& strCode) const
{
    // An empty ID is refused before the search, which would otherwise match a file whose own ID is
    // empty.
    const COrderInfo* pInfo = strID.empty() ? nullptr : FindOrderInfoByID(strID);
    // The output is set in either case, so a caller's old text does not survive a failed look-up.
    strCode = pInfo != nullptr ? pInfo->m_strProcessCode : std::string();
    return pInfo != nullptr;
}

// With an ID, only that file is searched, and an unknown ID gives null. With an empty ID, the
// files are tried in the map's order and the first section holding the list is the answer.
COrderSection* COrderFileDB::FindOrderSection(const std::string& strID,
                                              const std::string& strListID) const
{
    if (!strID.empty())
    {
        const COrderInfo* pInfo = FindOrderInfoByID(strID);
        return pInfo != nullptr ? pInfo->FindSectionWithList(strListID) : nullptr;
    }
    for (const auto& [strKey, pObject] : m_Files)
        if (COrderSection* pSection =
                static_cast<COrderInfo*>(pObject)->FindSectionWithList(strListID))
            return pSection;
    return nullptr;
}

// The list stays with its section. A caller that wants lines of its own uses CopyOrderList.
CObList* COrderFileDB::FindOrderList(const std::string& strID, const std::string& strListID) const
{
    const COrderSection* pSection = FindOrderSection(strID, strListID);
    return pSection != nullptr ? pSection->FindOrderList(strListID) : nullptr;
}

// False for an unknown file ID, in which case the output list is left as it was.
bool COrderFileDB::CollectOpenLists(const std::string& strID, const std::string& strKind,
                                    const std::string& strMaster, const std::string& strSub,
                                    const std::string& strKubun,
                                    std::vector<std::string>& aListIDs) const
{
    const COrderInfo* pInfo = FindOrderInfoByID(strID);
    return pInfo != nullptr &&
           pInfo->CollectOpenLists(strKind, strMaster, strSub, strKubun, aListIDs);
}

// The return value tells whether the picking section exists, and nOpen tells whether it has open
// orders. When the answer is false, nOpen keeps the caller's value.
bool COrderFileDB::HasOpenPickingOrders(const std::string& strID, const std::string& strSub,
                                        const std::string& strKind, int& nOpen) const
{
    const COrderInfo* pInfo = FindOrderInfoByID(strID);
    const COrderSection* pSection =
        pInfo != nullptr ? pInfo->FindPickingSection(strKind, strSub) : nullptr;
    if (pSection == nullptr)
        return false;
    // A flag and not a count: three lists with open orders still give 1.
    nOpen = 0;
    for (const std::string& strListID : pSection->m_ListIDs)
        if (pSection->HasOpenOrders(strListID))
            nOpen = 1;
    return true;
}

// Gives the caller a new list of copied lines, so changes to them do not reach the order file.
// Null means the list was not found; an empty list means that it was found but no line qualified.
CObList* COrderFileDB::CopyOrderList(const std::string& strID, const std::string& strListID,
                                     bool bIncludeDone) const
{
    const CObList* pLines = FindOrderList(strID, strListID);
    if (pLines == nullptr)
        return nullptr;
    auto* pCopy = new CObList;
    for (const CObject* p : *pLines)
    {
        const auto* pLine = static_cast<const COrderData*>(p);
        // Bit 0 of the status marks a line as done. Status 2 is therefore copied and status 3 is
        // left out, unless done lines are wanted.
        if (bIncludeDone || (pLine->m_nStatus & 1) == 0)
            pCopy->AddTail(new COrderData(*pLine));
    }
    return pCopy;
}

// Sets or clears the done bit of the lines whose field has the given value; an empty field name
// takes every line. The return value tells whether the list exists, nAny whether a line matched,
// even if its bit already had the wanted state.
bool COrderFileDB::SetOrderStatusByField(const std::string& strID, const std::string& strListID,
                                         bool bSet, const std::string& strField,
                                         const std::string& strValue, int& nAny)
{
    nAny = 0;
    const CObList* pLines = FindOrderList(strID, strListID);
    if (pLines == nullptr)
        return false;
    for (CObject* p : *pLines)
    {
        auto* pLine = static_cast<COrderData*>(p);
        if (!strField.empty() && !pLine->FieldEquals(strField, strValue))
            continue;
        // Only bit 0 changes: setting turns 6 into 7, and clearing turns 7 back into 6.
        pLine->m_nStatus = bSet ? (pLine->m_nStatus | 1) : (pLine->m_nStatus & ~1);
        nAny = 1;
    }
    return true;
}

void COrderFileDB::ReportOrderProgress(const COrderData& line, int& nDestinationComplete,
                                       int& nRouteComplete)
{
    const COrderInfo* pInfo = line.GetOrderInfo();
    const std::string strID = pInfo != nullptr ? pInfo->m_strID : std::string();
    // The quantity is recorded before the two questions are asked, so the line that finishes a
    // destination or route is itself counted in the answers. A line without an order file is
    // looked up under an empty ID; with no progress map under it, nothing is added and both
    // answers are 1.
    RecordProgress(strID, line.m_strDestination, line.m_strRoute, line.m_strProductID,
                   line.m_nQuantity);
    nDestinationComplete = IsDestinationComplete(strID, line.m_strDestination);
    nRouteComplete = IsRouteComplete(strID, line.m_strRoute);
}

void COrderFileDB::RecordProgress(const std::string& strID, const std::string& strDestination,
                                  const std::string& strRoute, const std::string& strProduct,
                                  int nQuantity)
{
    // One assorted quantity counts in two maps, each under its own key. The picking map is not
    // changed here.
    const std::pair<int, const std::string*> aMaps[] = {
        {PROGRESS_ASSORT_BY_DESTINATION, &strDestination}, {PROGRESS_ASSORT_BY_ROUTE, &strRoute}};
    // A product or key that the order file never required has no entry; it is passed over and none
    // is created.
    for (const auto& [nMap, pKey] : aMaps)
        if (CDWordArray* pEntry =
                FindProgressEntry(FindProgressMap(m_Index, strID, nMap), *pKey, strProduct))
            pEntry->m_aValues[1] += static_cast<std::uint32_t>(nQuantity);
}

int COrderFileDB::IsDestinationComplete(const std::string& strID,
                                        const std::string& strDestination) const
{
    return IsKeyComplete(FindProgressMap(m_Index, strID, PROGRESS_ASSORT_BY_DESTINATION),
                         strDestination);
}

int COrderFileDB::IsRouteComplete(const std::string& strID, const std::string& strRoute) const
{
    return IsKeyComplete(FindProgressMap(m_Index, strID, PROGRESS_ASSORT_BY_ROUTE), strRoute);
}

// Joins the summaries of the arrival and shipment files in the map's order. Files of other
// purposes are left out.
std::string COrderFileDB::ExportSummaryCsv() const
{
    std::string strOut;
    for (const auto& [strKey, pObject] : m_Files)
        if (IsArrivalOrShipment(*static_cast<const COrderInfo*>(pObject)))
            static_cast<const COrderInfo*>(pObject)->WriteSummary(strOut);
    return strOut;
}

std::string COrderFileDB::ExportDestMasterCsv(const std::string& strUserName,
                                              const std::string& strNow) const
{
    std::string strOut = "USR_IDX,NTK_COD,NTK_MEI,NTK_ADR,NTK002_ADR,NTKADR_COD,NTK_KBN,NTK_ZIP,"
                         "NTK_TEL,TRK_DAT,KSN_DAT\n";
    // Destinations are gathered from the chosen files first and freed of duplicates afterwards, so
    // one that several files share gets a single row, at the place where it was first met.
    std::vector<std::string> aDestinations;
    for (const auto& [strKey, pObject] : m_Files)
        if (IsArrivalOrShipment(*static_cast<const COrderInfo*>(pObject)))
            static_cast<const COrderInfo*>(pObject)->CollectDestinations(aDestinations);
    std::unordered_set<std::string> setWritten;
    // A row must match the eleven headings: user, destination as code and again as name, six empty
    // columns, then the time twice. The seven commas in a row lead from column 3 to column 10.
    // strNow is written as it stands, without CsvField, so it must not contain a comma or a quote.
    for (const std::string& strDestination : aDestinations)
        if (setWritten.insert(strDestination).second)
            strOut += CsvField(strUserName) + "," + CsvField(strDestination) + "," +
                      CsvField(strDestination) + ",,,,,,," + strNow + "," + strNow + "\n";
    return strOut;
}

// ---- Product masters ----------------------------------------------------------------------------

namespace
{
// Each number adds a field at the end of a level. The fields are stored level by level, so a
// reader has to know the version before it reads the first one.
enum : int
{
    PRODUCT_V1 = 1,              // sizes, times, colour, form and category per level
    PRODUCT_V2_FORM_PARAM = 2,   // + form parameter
    PRODUCT_V3_FORM_FILE = 3,    // + form file
    PRODUCT_V4_FORM_OFFSETS = 4, // + form offsets
    PRODUCT_VERSION = PRODUCT_V4_FORM_OFFSETS,
};

enum : int
{
    PRODUCTDB_V1 = 1,         // loaded flag, products
    PRODUCTDB_V2_DEFAULT = 2, // + the default product
};
} // namespace

void CProductAmountInfo::Serialize(CArchive&)
{
    // Nothing is stored: the amounts belong to the run that made them.
}

void CProductMaster::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    // Not kept. A newer record is refused: what it adds to each level cannot be skipped.
    int nVer = ar.SerializeVersion(m_nVersion, "CProductMaster");
    if (bStoring)
        nVer = PRODUCT_VERSION; // the word written is the record's own; the fields are always all
                                // of them
    for (CLevel& level : m_Levels)
    {
        // The order of this list is the stored order of the eight values.
        for (float* pf :
             {&level.m_fLength, &level.m_fWidth, &level.m_fHeight, &level.m_fVolume,
              &level.m_fPickTime, &level.m_fAssortTime, &level.m_fPenaltyTime, &level.m_fCheckTime})
            ar.Field(*pf);
        ar.Field(level.m_nPieces);
        ar.Field(level.m_fRed);
        ar.Field(level.m_fGreen);
        ar.Field(level.m_fBlue);
        ar.Field(level.m_nFormId);
        ar.Field(m_strCategory); // every level carries it; the last one read stands
        // The version decides what is read: a version 3 record supplies the parameter and the file
        // name but no offsets. What an older record lacks keeps the value the level already had.
        ar.Field(nVer, PRODUCT_V2_FORM_PARAM, level.m_nFormParam);
        ar.Field(nVer, PRODUCT_V3_FORM_FILE, level.m_strFormFile);
        // The array has separate calls for writing and reading, so the version test is written out
        // here instead of being left to Field.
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
    // The default is one of the products deleted in the next step, so the pointer is dropped
    // first.
    m_pDefault = nullptr;
    DeleteMapObjectTrees(m_Products);
    m_bLoaded = 0;
}

// Gives an element the colour and size of one level of a product. The levels run from 0 to 2. An
// empty ID, a null element, a level outside the range or an unknown product answers false and
// leaves the element unchanged.
bool CProductMasterDB::ApplyUnitLook(const std::string& strProductID, int nLevel,
                                     CGLElement* pElement) const
{
    if (strProductID.empty() || pElement == nullptr || nLevel < 0 || nLevel > 2)
        return false;
    const CProductMaster* pProduct = FindProductMaster(strProductID);
    if (pProduct == nullptr)
        return false;
    const CProductMaster::CLevel& unit = pProduct->m_Levels[nLevel];
    pElement->SetColor1(unit.m_fRed, unit.m_fGreen, unit.m_fBlue);
    pElement->SetSize(unit.m_fLength, unit.m_fWidth, unit.m_fHeight);
    return true;
}

void CProductMasterDB::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CProductMasterDB");
    ar.Field(m_bLoaded);
    // The default product is stored before the products. Version 1 records do not have it, and
    // reading one would take it from the bytes of the product count.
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
    // The entries are read one by one and not through SerializeOwnedMap, because a repeated name
    // may replace the very product that m_pDefault points to.
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        CProductMaster* pProduct;
        ar >> strName >> pProduct;
        ar.ClaimOwnership(pProduct);
        if (CObject* const* ppOld = m_Products.Find(strName))
        {
            // When a name comes twice, the later product stands and the earlier one is deleted. If
            // that was the default, the pointer is cleared before the delete, so that it does not
            // outlive its object.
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
    // The schedule owns its slips; the order files it knows by ID only, so there is nothing of
    // theirs to delete.
    DeleteMapObjectTrees(m_Slips);
}

void CTrackScheduleData::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CTrackScheduleData"); // never looked at
    ar.Field(m_strRoute);
    ar.Field(m_strId);
    ar.Field(m_strBerth);
    ar.Field(m_nFlags);
    ar.Field(m_ShipTime);
    if (ar.IsStoring())
        ar.WriteStringList(m_OrderFileIds);
    else
        ar.ReadStringList(m_OrderFileIds);
    SerializeOwnedMap(ar, m_Slips);
}

CTrackInfoDB::~CTrackInfoDB()
{
    ClearSchedules();
}

void CTrackInfoDB::ClearSchedules()
{
    DeleteList(m_Schedules);
    // The position refers to the list just emptied, so it goes back to the start with it.
    m_nFirstOpen = 0;
}

void CTrackInfoDB::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CTrackInfoDB"); // never looked at
    OwnedList(ar, m_Schedules);
    // The first open schedule is not part of the stored record and has to be found again once the
    // list is in.
    if (ar.IsLoading())
        FindFirstOpen();
}

namespace
{
// Each version adds one field after the earlier ones. A further field needs its own number, and
// INTRACK_VERSION has to move to it.
enum : int
{
    INTRACK_V1 = 1,         // number, file name, folder, time text
    INTRACK_V2_DATE = 2,    // + date text
    INTRACK_V3_ARRIVAL = 3, // + arrival date-time
    INTRACK_V4_KEY = 4,     // + key
    INTRACK_VERSION = INTRACK_V4_KEY,
};
} // namespace

void CInTrackScheduleInfo::Serialize(CArchive& ar)
{
    // The stored version only says which fields follow; the entry stays of the current one.
    const int nVer = ar.SerializeVersion(INTRACK_VERSION, "CInTrackScheduleInfo");
    // A version 2 record supplies the date text but neither arrival nor key, which keep the values
    // they had. Storing writes all the fields under the current number.
    m_nVersion = INTRACK_VERSION;
    ar.Field(m_nNumber);
    ar.Field(m_strFileName);
    ar.Field(m_strFolder);
    ar.Field(m_strTimeText);
    ar.Field(nVer, INTRACK_V2_DATE, m_strDateText);
    ar.Field(nVer, INTRACK_V3_ARRIVAL, m_Arrival);
    ar.Field(nVer, INTRACK_V4_KEY, m_strKey);
}

// This record has no version word of its own, so a reader cannot tell an added or moved field from
// the old ones; the four fields and their order are fixed by the data already stored.
void InTrackInfo::Serialize(CArchive& ar)
{
    ar.Field(m_nFirst);
    ar.Field(m_nSecond);
    ar.Field(m_strText);
    ar.Field(m_nThird);
}

// ---- Throughput ---------------------------------------------------------------------------------

void CThroughPutProductInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CThroughPutProductInfo"); // never looked at
    ar.Field(m_nCount);
}

CThroughPutDeviceData::~CThroughPutDeviceData()
{
    DeleteMapObjectTrees(m_Products);
}

void CThroughPutDeviceData::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CThroughPutDeviceData"); // never looked at
    if (ar.IsStoring())
    {
        ar.WriteValueArray(m_aReals);
        // The counters are written as a count and then the single values, and the reading branch
        // below must take them in just that form.
        ar.WriteCount(static_cast<std::uint32_t>(m_aCounters.size()));
        for (std::uint32_t n : m_aCounters)
            ar << n;
    }
    else
    {
        ar.ReadValueArray(m_aReals);
        const std::uint32_t nCount = ar.ReadCount();
        // The count comes from the archive, so it is checked before the array is sized by it.
        ar.CheckCount(nCount, 4);
        m_aCounters.resize(nCount);
        for (std::uint32_t& n : m_aCounters)
            ar >> n;
    }
    SerializeOwnedMap(ar, m_Products);
}

CThroughPutData::~CThroughPutData()
{
    DeleteMapObjectTrees(m_Devices);
}

void CThroughPutData::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CThroughPutData"); // never looked at
    // The reference has no use after loading, yet it must still be read: the time and the devices
    // follow it in the archive. As it is not owned, the destructor leaves it alone.
    if (ar.IsStoring())
        ar.WriteObject(m_pOwner);
    else
        m_pOwner = ar.ReadObject(RUNTIME_CLASS(CObject)); // not owned, never used
    ar.Field(m_Time);
    SerializeOwnedMap(ar, m_Devices);
}

// Translates a figure number into a place in one of the two arrays: kinds 1 to 3 are counters 0 to
// 2, and kinds 4 and 5 are reals 2 and 3. Kind 2 thus reads m_aCounters[1]. Other numbers give 0.
double CThroughPutDeviceData::GetFigure(int nKind) const
{
    // A read record may carry shorter arrays than a new one: what it lacks reads 0.
    auto counter = [this](std::size_t n)
    { return n < m_aCounters.size() ? static_cast<double>(m_aCounters[n]) : 0.0; };
    auto real = [this](std::size_t n) { return n < m_aReals.size() ? m_aReals[n] : 0.0; };
    switch (nKind)
    {
    case 1:
    case 2:
    case 3:
        return counter(static_cast<std::size_t>(nKind - 1));
    case 4:
        return real(2);
    case 5:
        return real(3);
    default:
        return 0.0;
    }
}

// A product the device never handled and an entry of another class both count as 0.
std::int32_t CThroughPutDeviceData::GetProductCount(const std::string& strProduct) const
{
    CObject* const* pp = m_Products.Find(strProduct);
    const auto* pInfo = pp != nullptr ? dynamic_cast<const CThroughPutProductInfo*>(*pp) : nullptr;
    return pInfo != nullptr ? pInfo->m_nCount : 0;
}

namespace
{
// Null for a null pointer as well as for an object of another class, so one test at the caller
// covers both.
const CThroughPutDeviceData* AsDeviceData(const CObject* p)
{
    return dynamic_cast<const CThroughPutDeviceData*>(p);
}
} // namespace

double CThroughPutData::GetValue(int nKind, const std::string& strDevice) const
{
    if (!strDevice.empty())
    {
        CObject* const* pp = m_Devices.Find(strDevice);
        const CThroughPutDeviceData* pData = pp != nullptr ? AsDeviceData(*pp) : nullptr;
        return pData != nullptr ? pData->GetFigure(nKind) : 0.0;
    }
    // The start value stands for "no device": a record without devices answers -1, which differs
    // from devices whose figures are 0.
    int nMax = -1;
    for (const auto& [strName, pObject] : m_Devices)
        if (const CThroughPutDeviceData* pData = AsDeviceData(pObject))
            nMax = std::max(nMax, static_cast<int>(pData->GetFigure(nKind)));
    return nMax;
}

CThroughPutRecorder::CThroughPutRecorder() = default;

CThroughPutRecorder::~CThroughPutRecorder()
{
    Clear();
}

// Restarts the timer and drops the recorded data, so that a new run does not continue the old
// series.
void CThroughPutRecorder::Reset()
{
    m_Timer.Rearm();
    m_Timer.Start();
    Clear();
}

void CThroughPutRecorder::Clear()
{
    m_DeviceNames.clear();
    // The current record is owned separately from the list. A record must not be in both at once,
    // or it would be deleted here and again with the list.
    delete m_pCurrent;
    m_pCurrent = nullptr;
    DeleteList(m_Records);
}

// The largest value over the records. A named device must be among the recorded names, otherwise
// the answer is 0; an empty name skips that test and lets GetValue compare the devices of each
// record.
double CThroughPutRecorder::GetMaxForDevice(int nKind, const std::string& strDevice) const
{
    if (!strDevice.empty() &&
        std::find(m_DeviceNames.begin(), m_DeviceNames.end(), strDevice) == m_DeviceNames.end())
        return 0.0;
    // Starting from 0 hides the -1 that a record without devices answers, so the result is never
    // negative.
    double dMax = 0.0;
    for (const CThroughPutData* pRecord : m_Records)
        if (pRecord != nullptr)
            dMax = std::max(dMax, pRecord->GetValue(nKind, strDevice));
    return dMax;
}

double CThroughPutRecorder::GetMaxForDevices(int nKind, const std::vector<std::string>& names) const
{
    // -1 is left only when the list of names is empty; one name is enough to raise it to at least
    // 0.
    double dMax = -1.0;
    for (const std::string& strName : names)
        dMax = std::max(dMax, GetMaxForDevice(nKind, strName));
    return dMax;
}

// Gives one value per record, in record order. A null record adds 0 and is not skipped, so
// position i in the output is record i. With an empty device name, a record without devices
// contributes -1.
void CThroughPutRecorder::GetSeries(int nKind, const std::string& strDevice,
                                    std::vector<double>& aValues) const
{
    aValues.clear();
    aValues.reserve(m_Records.size());
    for (const CThroughPutData* pRecord : m_Records)
        aValues.push_back(pRecord != nullptr ? pRecord->GetValue(nKind, strDevice) : 0.0);
}

std::string CThroughPutRecorder::ExportCsv() const
{
    if (m_DeviceNames.empty())
        return {};
    // Product columns: every product of every device of every record, once, as first met.
    std::vector<std::string> aProducts;
    // The set tells whether a product was met before, while the vector keeps the order in which
    // the columns appear.
    std::unordered_set<std::string> setProducts;
    for (const CThroughPutData* pRecord : m_Records)
    {
        if (pRecord == nullptr)
            continue;
        for (const auto& [strDevice, pObject] : pRecord->m_Devices)
            if (const CThroughPutDeviceData* pData = AsDeviceData(pObject))
                for (const auto& [strProduct, pInfo] : pData->m_Products)
                    if (setProducts.insert(strProduct).second)
                        aProducts.push_back(strProduct);
    }
    // The resource text has to head the eight fixed columns of a row: device, date, time, three
    // counters and two figures. The product names are appended straight after it.
    std::string strHeader = LoadResourceString(829);
    for (const std::string& strProduct : aProducts)
        strHeader += "," + CsvField(strProduct);
    strHeader += "\n";

    std::string strOut;
    for (const std::string& strDevice : m_DeviceNames)
    {
        // Each device gets a block of its own that starts with the headings, even if no record has
        // data for it.
        strOut += strHeader;
        for (const CThroughPutData* pRecord : m_Records)
        {
            if (pRecord == nullptr)
                continue;
            // A record that lacks the device gives no row, so the blocks can differ in length.
            CObject* const* pp = pRecord->m_Devices.Find(strDevice);
            const CThroughPutDeviceData* pData = pp != nullptr ? AsDeviceData(*pp) : nullptr;
            if (pData == nullptr)
                continue;
            strOut += CsvField(strDevice) + "," + pRecord->m_Time.Format("%m/%d/%Y") + "," +
                      pRecord->m_Time.Format("%H:%M:%S");
            // The counters are unsigned: a count past 2^31 prints as itself, never negative.
            for (std::size_t n = 0; n < 3; ++n)
                strOut += "," + std::to_string(n < pData->m_aCounters.size() ? pData->m_aCounters[n]
                                                                             : 0u);
            // Written with six decimals, so 12.5 becomes 12.500000.
            for (int nKind = 4; nKind <= 5; ++nKind)
                strOut += qtext::Format(",%f", pData->GetFigure(nKind));
            // The products are taken in heading order, and one that this device does not have
            // prints 0, which keeps the columns in line.
            for (const std::string& strProduct : aProducts)
                strOut += "," + std::to_string(pData->GetProductCount(strProduct));
            strOut += "\n";
        }
    }
    return strOut;
}

bool CThroughPutRecorder::WriteCsvExport(const std::string& strPath)
{
    // Binary mode keeps the encoded bytes and line ends as they are. An existing file is emptied
    // by this call.
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr)
        return false;
    // Code page 932 as the other exports; the headings (and any name) it cannot hold make the
    // file UTF-8 after a byte-order mark, so readers of either form see the texts right.
    const std::string strText = EncodeFileText(ExportCsv());
    const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), pFile) == strText.size();
    // The close comes first in the test, so the file is closed even after a short write. Buffered
    // data may be written only now, so a failing close also counts as a failed export.
    return std::fclose(pFile) == 0 && bWritten;
}

void CThroughPutRecorder::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CThroughPutRecorder"); // never looked at
    ar.Field(m_nFlag);
    if (ar.IsStoring())
        ar.WriteObject(m_pCurrent);
    else
    {
        // The old record is deleted and the pointer cleared before reading. If reading throws, the
        // destructor then finds null and not a record that is already deleted.
        delete m_pCurrent;
        m_pCurrent = nullptr;
        ar >> m_pCurrent;
        // The recorder owns what it has read, as Clear deletes it.
        ar.ClaimOwnership(m_pCurrent);
    }
    m_Timer.Serialize(ar);
    if (ar.IsStoring())
        ar.WriteStringList(m_DeviceNames);
    else
        ar.ReadStringList(m_DeviceNames);
    OwnedList(ar, m_Records);
}
