#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "document/ViewStateRecord.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/DeviceParm.h"
#include "elements/ElementRecord.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "platform/AddressSet.h"
#include "platform/Archive.h"
#include "platform/LargeStack.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Prefetch.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_set>

#include "platform/Safeguards.h"

namespace
{
// Versions of the document record: each line names what it added (or dropped).
enum : int
{
    DOC_V1_OLDEST = 1,         // the fields read in every version
    DOC_V2_SELECTION = 2,      // + selection list
    DOC_V3_UNITS = 3,          // + unit settings
    DOC_V5_STEREO = 5,         // + stereo presets
    DOC_V6_DRAWINGS = 6,       // + drawing entries per floor
    DOC_V7_FIXED_STEP = 7,     // + fixed step
    DOC_V8_LAYERS = 8,         // + active layer mask (up to 30)
    DOC_V9_ANIMATION = 9,      // + animation and redraw switches
    DOC_V10_MAX_SUBSTEP = 10,  // + maximum sub-step
    DOC_V11_ANCHORS = 11,      // + anchor points
    DOC_V12_ENV_LENGTH = 12,   // + a length of the environment sheet
    DOC_V13_DATE_TEXT = 13,    // + date text
    DOC_V14_OLD_SETTINGS = 14, // + six old settings (up to 30)
    DOC_V15_START_DATE = 15,   // + start date-time
    DOC_V16_MODEL_TEXTS = 16,  // + model name, code, model code
    DOC_V17_OBJECT_LIST = 17,  // + a further object list
    DOC_V18_END_TIME = 18,     // + end time
    DOC_V19_FLOOR_ARRAYS = 19, // floor arrays in place of the old floor table; grid as double
    DOC_V20_TRANSLATIONS = 20, // + drawing translation lists
    DOC_V21_ENV_SETTINGS = 21, // + two environment settings
    DOC_V22_ENV_SETTING3 = 22, // + a third
    DOC_V23_ENV_FLOATS = 23,   // + an environment float array
    DOC_V24_UNDO_DEPTH = 24,   // + undo depth
    DOC_V25_DOC_SETTING = 25,  // + a document setting
    DOC_V26_LIBRARY = 26,      // + device-library folder
    DOC_V27_VARIABLES = 27,    // + global variable table
    DOC_V28_FLOOR_COUNT = 28,  // + floor count and rebuild flags
    DOC_V29_CAMERAS = 29,      // + camera array
    DOC_V30_DATABASE = 30,     // + database link and path
    DOC_V31_VIEW_STATES =
        31, // view states in place of the legacy view lists; layers and old settings dropped
    DOC_V32_DATABASES = 32,       // + order, product-master and ship-schedule records
    DOC_V33_PRODUCER = 33,        // + producer number and name, first in the record
    DOC_V34_UNDERLAYS = 34,       // + underlay arrays
    DOC_V35_DEFAULT_DEVICES = 35, // + default-device list ("TEVRA Project" only)
    DOC_V36_SETTINGS = 36,        // + a float and an int setting
    DOC_V37_NAMED_LISTS = 37,     // + named object lists
    DOC_V38_THROUGHPUT = 38,      // + throughput recorder
    DOC_V39_TEXTS = 39,           // + three texts
    DOC_V40_TEXT = 40,            // + a further text
    DOC_V41_STEP_PARITY = 41,     // + the sub-step parity, first in the record (odd ones only)
    DOC_VERSION = DOC_V41_STEP_PARITY,
};

constexpr const char* VERSION_HEADER = "Version Checker";
// The header's 16 bytes and the version after it.
constexpr std::size_t MODEL_START_BYTES = 16 + sizeof(std::int32_t);

// Version 1 is the oldest record there is: a smaller one (a file of zeros) is no model.
std::string UnreadableVersionText(std::int32_t nVer)
{
    return "The model file is of version " + std::to_string(nVer) +
           "; this program reads versions " + std::to_string(DOC_V1_OLDEST) + " to " +
           std::to_string(DOC_VERSION) + ".";
}
constexpr const char* DEFAULT_DEVICES_MODEL_CODE = "TEVRA Project";
constexpr std::size_t MODEL_STACK_BYTES = std::size_t(512) << 20; // 512 MiB of address space
constexpr int MODEL_MAX_DEPTH = 200000; // linked elements in one chain, with room to spare
constexpr int MAX_FLOORS = 10000;
// Fewer bytes than the smallest element record there is, version 1's.
constexpr std::size_t MIN_ELEMENT_BYTES = 64;
// How many elements ahead the registering after a read asks for an element and its entries.
constexpr std::size_t REGISTER_AHEAD = 8;
// How many elements ahead the purge after a read asks for an element's links.
constexpr std::size_t PURGE_AHEAD = 4;

const std::vector<unsigned char>* g_pBuiltInModel = nullptr;
PFN_FLOOR_DRAWING_EXCHANGE g_pfnFloorDrawingExchange = nullptr;

// The longest message the reader shows.
constexpr std::size_t MAX_MESSAGE_CHARS = 255;

std::string ElementsText(std::size_t nElements)
{
    return nElements == 0   ? "no element"
           : nElements == 1 ? "1 element"
                            : std::to_string(nElements) + " elements";
}

// What a damaged model opens with, said after the damage.
std::string KeptElementsText(std::size_t nKept)
{
    if (nKept == 0)
        return "The model opens with no element.";
    return "The model opens with the " + ElementsText(nKept) + " read before the damage.";
}

// A damaged element list: the damage the archive found, cut to leave room for what was kept.
std::string ElementListDamageText(const std::string& strDamage, std::size_t nKept)
{
    const std::string strKept = KeptElementsText(nKept);
    return strDamage.substr(0, MAX_MESSAGE_CHARS - strKept.size() - 1) + " " + strKept;
}

// A whole model with bytes after its last record.
std::string TrailingBytesText(std::size_t nCounted, std::size_t nBytes, std::size_t nKept)
{
    return "The model file is damaged: its element list counts " + ElementsText(nCounted) +
           ", but " + std::to_string(nBytes) + " bytes follow the end of the model. " +
           KeptElementsText(nKept);
}

void CheckFloorCount(long long nFloors)
{
    if (nFloors < 1 || nFloors > MAX_FLOORS)
        throw CArchiveException(CArchiveException::generic, "The model file is damaged: it holds " +
                                                                std::to_string(nFloors) +
                                                                " floors.");
}

// A text the document derives from its own state when it writes: the record keeps what it read.
void DerivedText(CArchive& ar, const std::string& strWritten, std::string& strRead)
{
    if (ar.IsStoring())
        ar << strWritten;
    else
        ar >> strRead;
}

// A record of a higher layer that the document stores in place, created by its class name.
CObject* EnsureRecord(std::unique_ptr<CObject>& pRecord, const char* pszClassName)
{
    if (pRecord == nullptr)
    {
        if (const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClassName))
            pRecord.reset(pClass->CreateObject());
    }
    if (pRecord == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The record class \"") + pszClassName +
                                    "\" is not known to this program.");
    return pRecord.get();
}

// The same for a record that learns its document.
void OwnedRecord(CArchive& ar, std::unique_ptr<CObject>& pRecord, const char* pszClassName,
                 CQoremuDoc* pDocument)
{
    EnsureRecord(pRecord, pszClassName)->Serialize(ar);
    if (auto* pOwned = dynamic_cast<CDocumentOwnedRecord*>(pRecord.get()))
        pOwned->SetDocument(pDocument);
}

CObject* CreateRecord(const char* pszClassName)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClassName);
    CObject* p = pClass != nullptr ? pClass->CreateObject() : nullptr;
    if (p == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The record class \"") + pszClassName +
                                    "\" is not known to this program.");
    return p;
}

// Drawing entries of one class, stored in place after their count. Reading replaces the entries,
// each created empty first.
void DrawingEntries(CArchive& ar, std::vector<CObject*>& aEntries, const char* pszClassName)
{
    std::uint32_t nCount = static_cast<std::uint32_t>(aEntries.size());
    ar.Field(nCount);
    if (ar.IsLoading())
    {
        ar.CheckCount(nCount, 4);
        for (CObject* p : aEntries)
            delete p;
        aEntries.clear();
    }
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        if (ar.IsLoading())
            aEntries.push_back(
                CreateRecord(pszClassName)); // owned from here, also if its record fails
        aEntries[i]->Serialize(ar);
    }
}

// A drawing translation list: object references to drawing entries of the named class. The
// entries are their elements' (a translater's own file and data entry, whose records refer back
// to them), so reading claims none: an entry no element takes is kept with the record.
template <class TEntry>
void TranslationList(CArchive& ar, std::vector<TEntry*>& aEntries, const char* pszClassName)
{
    if (ar.IsStoring())
    {
        std::vector<CObject*> aObjects;
        aObjects.reserve(aEntries.size());
        for (TEntry* p : aEntries)
            aObjects.push_back(AsObject(p));
        ar.WriteObjectList(aObjects);
        return;
    }
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClassName);
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CObject* p = ar.ReadObject(pClass != nullptr ? pClass : RUNTIME_CLASS(CObject));
        // Only an object the archive made as an entry of the list's class is listed as one.
        if (p != nullptr && pClass != nullptr)
            aEntries.push_back(reinterpret_cast<TEntry*>(p));
    }
}

// Anchor points: an element list; reading adds what it names to the anchors.
void AnchorList(CArchive& ar, CElementSlotList& anchors)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(anchors.ToVector());
        return;
    }
    CElementList aRead;
    ar.ReadObjectList(aRead);
    for (CGLElement* p : aRead)
        if (p != nullptr)
            anchors.Append(p);
}

void DatabasePath(CArchive& ar, std::string& strPath)
{
    if (ar.IsStoring())
        WritePathToArchive(ar, strPath);
    else
        strPath = ReadPathFromArchive(ar);
}

// The stored view states: count, then each state. Without views (headless) the states read with
// the model are written back.
void ViewStates(CArchive& ar, CDocumentRecord& r)
{
    std::uint32_t nViews = static_cast<std::uint32_t>(r.m_ViewStates.size());
    ar.Field(nViews);
    if (ar.IsLoading())
    {
        ar.CheckCount(nViews, 24);
        r.DeleteViewStates();
        for (std::uint32_t i = 0; i < nViews; ++i)
            r.m_ViewStates.push_back(new CViewStateRecord);
    }
    for (CViewStateRecord* pState : r.m_ViewStates)
        pState->Serialize(ar, r.m_nShownFloor);
}

// The default-device list: one object reference, null when there is no list. The record owns it.
void DefaultDevices(CArchive& ar, CDocumentRecord& r)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(r.m_pDefaultDevices);
        return;
    }
    delete r.m_pDefaultDevices;
    r.m_pDefaultDevices = nullptr;
    ar >> r.m_pDefaultDevices;
    ar.ClaimOwnership(r.m_pDefaultDevices);
}

// Named lists (of elements, or the entries of a saved view set): count, then name and list.
// Reading lets a later equal name replace the earlier list.
void NamedLists(CArchive& ar, std::vector<std::pair<std::string, std::vector<CObject*>>>& lists)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::uint32_t>(lists.size());
        for (auto& [strName, list] : lists)
        {
            ar << strName;
            ar.WriteObjectList(list);
        }
        return;
    }
    std::uint32_t nLists;
    ar >> nLists;
    ar.CheckCount(nLists, 3);
    for (std::uint32_t i = 0; i < nLists; ++i)
    {
        std::string strName;
        std::vector<CObject*> list;
        ar >> strName;
        ar.ReadObjectList(list);
        auto it = std::find_if(lists.begin(), lists.end(),
                               [&](const auto& entry) { return entry.first == strName; });
        if (it != lists.end())
            it->second = std::move(list);
        else
            lists.emplace_back(strName, std::move(list));
    }
}

void PurgeList(CElementList& list, const std::function<bool(const CGLElement*)>& isLive)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](CGLElement* p) { return p != nullptr && !isLive(p); }),
               list.end());
}

void PurgeViewPoints(CObList& list, const std::function<bool(const CGLElement*)>& isLive)
{
    for (CObject* p : list)
    {
        auto* pPoint = static_cast<CViewPoint*>(p);
        if (pPoint->m_pCamera != nullptr && !isLive(pPoint->m_pCamera))
            pPoint->m_pCamera = nullptr;
    }
}
} // namespace

// Clears every pointer of an element to another element that is not live, and deletes the
// named-connection records that name one. The element's own records stay.
void PurgeElementLinks(CGLElement& e, const std::function<bool(const CGLElement*)>& isLive)
{
    auto purge = [&](CGLElement*& p)
    {
        if (p != nullptr && !isLive(p))
            p = nullptr;
    };
    for (CGLElement** pp :
         {&e.m_pAttachedTo, &e.m_pHeldObject1, &e.m_pHeldObject2, &e.m_pParentDevice,
          &e.m_pBranchNextDevice, &e.m_pNextDevice, &e.m_pPreviousDevice, &e.m_pPreviousDevice2,
          &e.m_pPreviousDevice3, &e.m_pPreviousDevice4, &e.m_pPreviousBranchDevice,
          &e.m_pBranchNextDevice2, &e.m_pPreviousBranchDevice2})
        purge(*pp);
    auto purgeList = [&](CElementList& list)
    {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](CGLElement* p) { return p == nullptr || !isLive(p); }),
                   list.end());
    };
    for (CElementList* pList : {&e.m_WorkList, &e.m_WorkList2, &e.m_ChildList, &e.m_TargetList})
        purgeList(*pList);
    if (e.m_pRarities != nullptr)
        purgeList(e.m_pRarities->sources);
    if (e.m_pSlotArray != nullptr)
        for (CGLElement*& p : *e.m_pSlotArray)
            purge(p); // slots keep their numbers
    for (CLinkInfoList* pList : {&e.m_ConnectionList, &e.m_IncomingConnectionList})
    {
        for (auto it = pList->begin(); it != pList->end();)
        {
            // A list cut short by a damaged record can hold empty entries.
            if (*it == nullptr || ((*it)->m_pElement != nullptr && !isLive((*it)->m_pElement)))
            {
                delete *it;
                it = pList->erase(it);
            }
            else
                ++it;
        }
    }
    e.NoteConnectionChange();
    for (const auto& [strKey, pEntry] : e.GetAccessMap())
    {
        if (pEntry == nullptr)
            continue;
        for (std::size_t i = pEntry->m_Holders.size(); i-- > 0;)
        {
            if (pEntry->m_Holders[i] == nullptr || !isLive(pEntry->m_Holders[i]))
            {
                pEntry->m_Holders.erase(pEntry->m_Holders.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < pEntry->m_HolderPriorities.size())
                    pEntry->m_HolderPriorities.erase(pEntry->m_HolderPriorities.begin() +
                                                     static_cast<std::ptrdiff_t>(i));
            }
        }
        for (std::size_t i = pEntry->m_Waiters.size(); i-- > 0;)
        {
            if (pEntry->m_Waiters[i] == nullptr || !isLive(pEntry->m_Waiters[i]))
            {
                pEntry->m_Waiters.erase(pEntry->m_Waiters.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < pEntry->m_WaiterPriorities.size())
                    pEntry->m_WaiterPriorities.erase(pEntry->m_WaiterPriorities.begin() +
                                                     static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    if (e.m_pRarities == nullptr)
        return;
    for (auto* pMap : {&e.m_pRarities->neighbours, &e.m_pRarities->neighbours2})
        for (auto it = pMap->begin(); it != pMap->end();)
            it = (it->second != nullptr && !isLive(it->second)) ? pMap->erase(it) : std::next(it);
}

namespace
{
// Asks the memory for the lines of an element that PurgeElementLinks reads: the purge after a
// read passes over every element of the model once more, long after its record was read.
void PrefetchElementLinks(const CGLElement& e)
{
    for (const void* pField : std::initializer_list<const void*>{
             &e.m_pAttachedTo, &e.m_pHeldObject1, &e.m_pParentDevice, &e.m_pNextDevice,
             &e.m_pPreviousDevice, &e.m_pPreviousDevice4, &e.m_pPreviousBranchDevice2,
             &e.m_WorkList, &e.m_WorkList2, &e.m_ChildList, &e.m_TargetList, &e.m_pSlotArray,
             &e.m_ConnectionList, &e.m_IncomingConnectionList, &e.m_pRarities})
        qmem::Prefetch(pField);
}

// Whether the element's holder is a load that holds it in none of its lists: a container put on
// an order box, which takes no loads, names the box as its holder all the same.
bool NamesUnholdingLoad(const CGLElement& e, CGLElement& holder)
{
    if (!AnswerForClass(holder.GetRuntimeClass(), [&holder] { return IsLoadElement(&holder); }))
        return false;
    const auto lists = [&e](const CElementList& list)
    { return std::find(list.begin(), list.end(), &e) != list.end(); };
    return !lists(holder.m_WorkList) && !lists(holder.m_WorkList2) && holder.m_pHeldObject1 != &e &&
           holder.m_pHeldObject2 != &e &&
           (holder.m_pSlotArray == nullptr || !lists(*holder.m_pSlotArray));
}

// The same for the lines of an element that registering it after a read reads first (its holder,
// its kind's answers, its connections and access entries), which lie far apart in it.
void PrefetchRegisteredFields(const CGLElement& e)
{
    for (const void* pField :
         std::initializer_list<const void*>{&e, &e.m_pParentDevice, &e.m_bKeepsLoadsItDoesNotHold,
                                            &e.m_ConnectionList, &e.m_pRarities})
        qmem::Prefetch(pField);
}
} // namespace

// ---- Record parts -------------------------------------------------------------------------------

CDocumentRecord::CDocumentRecord()
{
    // This system's folder separator ends the folder; the text is only carried in the record.
    m_strDeviceLibraryFolder = qpath::GetProgramFolder() + "/" + LoadResourceString(458) + "/";
    for (int i = 0; i < 4; ++i)
    {
        if (const CRuntimeClass* pData = CRuntimeRegistry::Global().Find("CDXFDataEntry"))
            m_aDrawingData.push_back(pData->CreateObject());
        if (const CRuntimeClass* pFile = CRuntimeRegistry::Global().Find("CDXFFileEntry"))
            m_aDrawingFiles.push_back(pFile->CreateObject());
    }
    for (auto [ppRecord, pszClass] : {std::pair{&m_pGlobalVariables, "CParametersOfILM"},
                                      std::pair{&m_pOrderFileDB, "COrderFileDB"},
                                      std::pair{&m_pProductMasterDB, "CProductMasterDB"},
                                      std::pair{&m_pTrackInfoDB, "CTrackInfoDB"},
                                      std::pair{&m_pThroughPutRecorder, "CThroughPutRecorder"}})
    {
        if (const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClass))
            ppRecord->reset(pClass->CreateObject());
    }
}

CDocumentRecord::~CDocumentRecord()
{
    DeleteDrawingEntries();
    DeleteViewStates();
    delete m_pDefaultDevices;
    for (CObject* p : m_LegacyViewList1)
        delete p;
    for (CObject* p : m_LegacyViewList2)
        delete p;
}

void CDocumentRecord::DeleteDrawingEntries()
{
    for (CObject* p : m_aDrawingData)
        delete p;
    for (CObject* p : m_aDrawingFiles)
        delete p;
    m_aDrawingData.clear();
    m_aDrawingFiles.clear();
}

void CDocumentRecord::AddDrawingEntries(std::size_t nFloors)
{
    const CRuntimeClass* pData = CRuntimeRegistry::Global().Find("CDXFDataEntry");
    const CRuntimeClass* pFile = CRuntimeRegistry::Global().Find("CDXFFileEntry");
    if (pData == nullptr || pFile == nullptr)
        return;
    while (m_aDrawingData.size() < nFloors)
        m_aDrawingData.push_back(pData->CreateObject());
    while (m_aDrawingFiles.size() < nFloors)
        m_aDrawingFiles.push_back(pFile->CreateObject());
}

void CDocumentRecord::DeleteViewStates()
{
    for (CViewStateRecord* p : m_ViewStates)
        delete p;
    m_ViewStates.clear();
}

// ---- Open, save, path ---------------------------------------------------------------------------

void SetFloorDrawingExchange(PFN_FLOOR_DRAWING_EXCHANGE pfn)
{
    g_pfnFloorDrawingExchange = pfn;
}

// A floor's underlay (its drawing file, loaded flag, scale and centre) is stored in the floor's
// drawing data entry: read with the model it is the floor's setting, and the setting is what is
// written.
void CQoremuDoc::ExchangeFloorDrawings(bool bIntoEntries)
{
    if (g_pfnFloorDrawingExchange == nullptr)
        return;
    const std::size_t nFloors = std::min(m_Record.m_aDrawingData.size(), m_aFloors.size());
    for (std::size_t i = 0; i < nFloors; ++i)
        if (CObject* pEntry = m_Record.m_aDrawingData[i])
            g_pfnFloorDrawingExchange(*pEntry, m_aFloors[i].m_Drawing, bIntoEntries);
}

void CQoremuDoc::SetBuiltInModelBytes(const std::vector<unsigned char>* pBytes)
{
    g_pBuiltInModel = pBytes;
}

void CQoremuDoc::SetPathName(const std::string&, bool)
{
    // The player always names its model after the program, never adding it to recent files.
    m_strPathName = qpath::GetProgramFolder() + "/" + qpath::GetProgramName() + ".emu";
}

bool CQoremuDoc::ReadModelFile(const std::string& strPath, std::vector<std::uint8_t>& aBytes,
                               std::string* pError)
{
    // The optional header and the version come first: a file that is no model is told so from
    // them, before the whole of it is read.
    std::vector<std::uint8_t> aStart;
    if (!qpath::ReadFileStart(strPath, MODEL_START_BYTES, aStart, pError))
        return false;
    CArchive ar(std::move(aStart));
    ar.ReadHeader(VERSION_HEADER);
    if (ar.GetBytesLeft() >= sizeof(std::int32_t))
    {
        std::int32_t nVer = 0;
        ar >> nVer;
        if (nVer < DOC_V1_OLDEST || nVer > DOC_VERSION)
        {
            if (pError != nullptr)
                *pError = UnreadableVersionText(nVer);
            return false;
        }
    }
    return qpath::ReadWholeFile(strPath, aBytes, pError);
}

bool CQoremuDoc::OnOpenDocument(const std::string& strPath)
{
    std::string strError;
    try
    {
        if (g_pBuiltInModel != nullptr)
        {
            CArchive ar(
                std::vector<std::uint8_t>(g_pBuiltInModel->begin(), g_pBuiltInModel->end()));
            ar.SetFilePath(strPath);
            if (ReadModel(ar, &strError))
                return true;
        }
        else
        {
            std::vector<std::uint8_t> aBytes;
            if (ReadModelFile(strPath, aBytes, &strError))
            {
                CArchive ar(std::move(aBytes));
                ar.SetFilePath(strPath);
                if (ReadModel(ar, &strError))
                    return true;
            }
        }
    }
    catch (const CArchiveException& e)
    {
        strError = e.what();
    }
    ShowMessageBox(strError.substr(0, 255), MB_OK | MB_ICONERROR);
    return false;
}

bool CQoremuDoc::OnSaveDocument(const std::string&)
{
    // The player offers no saving; a caller that reaches it is told so rather than
    // told that the model was written.
    ShowMessageBox("Saving a model is not supported in this edition.", MB_OK | MB_ICONINFORMATION);
    return false;
}

bool CQoremuDoc::ReadModel(CArchive& ar, std::string* pError)
{
    ar.m_pElementDocument = this;
    ar.SetMaxDepth(MODEL_MAX_DEPTH);
    ar.SetReaderOwnedClass(RUNTIME_CLASS(CGLElement)); // elements belong to the document alone
    // An element is listed once the records it refers to are read: its index entry, at a place
    // in a table as large as the model that no order predicts, is asked for when it is made.
    ar.SetReaderOwnedObjectMade(
        [](const void* pDocument, const CObject* pElement)
        { static_cast<const CQoremuDoc*>(pDocument)->PrefetchListing(pElement); },
        this);
    struct CMadeNoteEnd // the archive may outlive the read; it tells the document no more
    {
        CArchive& ar;
        CQoremuDoc& doc;
        ~CMadeNoteEnd()
        {
            ar.SetReaderOwnedObjectMade(nullptr, nullptr);
            doc.m_bReadingModel = false;
            doc.m_ListBackLinks.clear(); // a refused model's links go with its elements
        }
    } noteEnd{ar, *this};
    m_ListBackLinks.clear();
    m_bReadingModel = true;
    try
    {
        RunOnLargeStack(MODEL_STACK_BYTES, [&] { Serialize(ar); });
        return true;
    }
    catch (const CArchiveException& e)
    {
        if (pError != nullptr)
            *pError = e.what();
    }
    RunOnLargeStack(MODEL_STACK_BYTES, [&] { DiscardLoadedObjects(ar); });
    return false;
}

bool CQoremuDoc::ListBackAfterRead(CGLElement* pListing, CGLElement* pListed)
{
    if (!m_bReadingModel)
        return false;
    m_ListBackLinks.emplace_back(pListing, pListed);
    return true;
}

void CQoremuDoc::WriteModel(CArchive& ar)
{
    ar.m_pElementDocument = this;
    ar.SetMaxDepth(MODEL_MAX_DEPTH);
    RunOnLargeStack(MODEL_STACK_BYTES, [&] { Serialize(ar); });
}

// A refused model leaves nothing behind: every object the archive made is taken out of the
// document and deleted once (owned records go with their owners).
void CQoremuDoc::DiscardLoadedObjects(CArchive& ar)
{
    {
        std::vector<CObject*> aElements, aRecords;
        ar.GetLoadedObjects(RUNTIME_CLASS(CGLElement), aElements, aRecords);
        KeepUnownedRecords(ar, aRecords);
    }
    const std::vector<CObject*> aLoaded = ar.GetLoadedObjects();
    std::unordered_set<const CObject*> setLoaded(aLoaded.begin(), aLoaded.end());
    std::vector<CGLElement*> aDelete;
    for (CObject* p : aLoaded)
    {
        if (!ar.IsClaimed(p) && p->IsKindOf(RUNTIME_CLASS(CGLElement)))
            aDelete.push_back(static_cast<CGLElement*>(p));
    }
    const auto isKept = [&](const CGLElement* p) { return setLoaded.count(p) == 0; };
    for (CGLElement* p : m_ElementList.ToVector())
    {
        if (!isKept(p))
        {
            DetachFromCategoryLists(p);
            m_ElementList.Remove(p);
        }
    }
    PurgeList(m_SelectionList, isKept);
    PurgeList(m_AuxElementList, isKept);
    PurgeList(m_FixupList, isKept);
    PurgeList(m_CameraArray, isKept);
    for (CGLElement* p : m_AnchorList.ToVector())
        if (!isKept(p))
            m_AnchorList.Remove(p);
    m_Record.m_NamedLists.clear();
    std::erase_if(m_DrawingSources,
                  [&](CDXFFileEntry* p) { return setLoaded.count(AsObject(p)) != 0; });
    std::erase_if(m_DrawingTargets,
                  [&](CDXFDataEntry* p) { return setLoaded.count(AsObject(p)) != 0; });
    for (CViewStateRecord* pState : m_Record.m_ViewStates)
    {
        PurgeViewPoints(pState->m_ViewPoints, isKept);
        PurgeViewPoints(pState->m_Track, isKept);
    }
    if (m_Record.m_pDefaultDevices != nullptr && setLoaded.count(m_Record.m_pDefaultDevices) != 0)
    {
        delete m_Record.m_pDefaultDevices;
        m_Record.m_pDefaultDevices = nullptr;
    }
    // The elements the archive made are deleted; what they own goes with them, and other
    // records the archive made belong to an owner (a record left without one is not deleted,
    // so nothing can be deleted twice). Elements first lose every pointer to one another, so no
    // destructor follows a pointer to an element deleted before it.
    for (CGLElement* p : aDelete)
    {
        PurgeElementLinks(*p, [](const CGLElement*) { return false; });
        OnElementDestroyed(p); // the timers its record registered go with it
        p->m_pDocument = nullptr;
    }
    for (CGLElement* p : aDelete)
        delete p;
}

void CQoremuDoc::KeepUnownedRecords(CArchive& ar, const std::vector<CObject*>& aRecords)
{
    for (CObject* p : aRecords)
    {
        // A document read as an object of the archive is among what it loaded: it never owns
        // itself.
        if (p == this || ar.IsClaimed(p))
            continue;
        ar.ClaimAsReader(p);
        m_Record.m_UnownedRecords.emplace_back(p);
    }
}

// ---- The record ---------------------------------------------------------------------------------

void CQoremuDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Written, the model carries the header, and the records that only such models hold
        // (the shipping controller's) are written with it, or the file would not read back.
        ar.WriteHeader(VERSION_HEADER);
        m_Record.m_bHeaderPresent = true;
    }
    else
        m_Record.m_bHeaderPresent = ar.ReadHeader(VERSION_HEADER);
    // A model saved between two sub-steps of odd parity keeps it: the loads made after it is
    // opened again count as moved or not in their first sub-step as in the model saved. Every
    // other model is written in the version before, byte for byte as it was.
    std::int32_t nVer = ar.IsStoring() && m_nStepParity == 0 ? DOC_V40_TEXT : DOC_VERSION;
    ar.Field(nVer);
    if (nVer < DOC_V1_OLDEST || nVer > DOC_VERSION)
        throw CArchiveException(CArchiveException::badIndex, UnreadableVersionText(nVer));
    SerializeRecordBody(ar, nVer);

    // The element list closes the record. Writing ends there; reading keeps what a damaged list
    // gave up to the damage (with a warning), then sorts out what the archive made.
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_ElementList.ToVector());
        RunPostLoadFixups();
        return;
    }
    m_Record.m_nVersionField = nVer;
    m_nLoadedVersion = nVer;
    bool bComplete = true;
    bool bDamaged = false;
    try
    {
        const std::uint32_t nCounted = ReadElementList(ar, nVer);
        // The element list closes the record (a record of version 30 or older ends with the two
        // legacy view lists after it), so bytes after it are elements its count lost, or data
        // that is no model at all. Every record read is whole: the model opens with them, its
        // fix-ups run, and the user is told the file is damaged. Nothing of what follows is read.
        // Told at once, not after the views open: a model read without views is told too.
        if (ar.GetBytesLeft() > 0)
        {
            ShowMessageBox(TrailingBytesText(nCounted, ar.GetBytesLeft(), m_ElementList.GetCount()),
                           MB_OK | MB_ICONWARNING);
            bDamaged = true;
        }
    }
    catch (const CArchiveException& e)
    {
        ShowMessageBox(ElementListDamageText(e.what(), m_ElementList.GetCount()),
                       MB_OK | MB_ICONWARNING);
        bComplete = false;
        bDamaged = true;
    }
    m_Record.m_nVersionField = DOC_VERSION;
    m_bPartlyRead = bDamaged;
    FinishLoad(ar, bComplete);
}

// The fields of the record in file order, one line per field with the version that brought it;
// storing walks it with the current version. Where reading converts an old form or derives a
// value from what it read, the line says so.
void CQoremuDoc::SerializeRecordBody(CArchive& ar, int v)
{
    CDocumentRecord& r = m_Record;
    const bool bLoading = ar.IsLoading();
    r.m_nVersionField = DOC_VERSION;
    // Before any element's record: each reads its step mark against it.
    ar.Field<std::int32_t>(v, DOC_V41_STEP_PARITY, m_nStepParity, 0);
    if (bLoading)
        m_nStepParity &= 1;
    ar.Field(v, DOC_V33_PRODUCER, m_nProducerNumber);
    ar.Field(v, DOC_V33_PRODUCER, m_strProducer);
    // The stored counter adds to the numbers the selection's elements took while being read.
    std::uint32_t nSavedCounter = static_cast<std::uint32_t>(m_nIdCounter);
    ar.Field(nSavedCounter);
    ar.Field(m_SimClock);
    DerivedText(ar, m_SimClock.Format("%H:%M:%S"), r.m_strTimeText);
    ar.Field(m_RunTime);
    DerivedText(ar, m_RunTime.Format("%H:%M:%S"), r.m_strRunTimeText);
    ar.Field(m_bFixedStepMode);
    ar.Field(m_bRealTimeMode);
    ar.Field(m_Grid.m_fColorR);
    ar.Field(m_Grid.m_fColorG);
    ar.Field(m_Grid.m_fColorB);
    ar.FieldIn<float>(v, DOC_V1_OLDEST, DOC_V19_FLOOR_ARRAYS, m_Grid.m_dSpacing);
    ar.Field(v, DOC_V19_FLOOR_ARRAYS, m_Grid.m_dSpacing);
    for (int& n : m_Grid.m_nSwitch)
        ar.Field(n);
    ar.Field(m_nCurrentFloor);
    if (bLoading)
        r.m_nShownFloor = m_nCurrentFloor; // the views show the floor the model was saved on
    if (v < DOC_V19_FLOOR_ARRAYS)
        ReadOldFloorTable(ar);
    ar.Field(v, DOC_V3_UNITS, m_nLengthUnit);
    ar.Field(v, DOC_V3_UNITS, m_nSpeedUnit);
    ar.Field(v, DOC_V3_UNITS, m_nTimeUnit);
    for (auto& aRow : m_aStereoPresets)
        for (float& f : aRow)
            ar.Field(v, DOC_V5_STEREO, f);
    if (v >= DOC_V2_SELECTION)
    {
        r.m_nVersionField = v; // the selection's element records read in the file's version
        ar.ObjectList(m_SelectionList);
        r.m_nVersionField = DOC_VERSION;
    }
    if (bLoading)
        m_nIdCounter += static_cast<int>(nSavedCounter);
    for (int i = 0; i < 4; ++i)
        ar.Dropped<std::uint32_t>(v, DOC_V6_DRAWINGS, DOC_V19_FLOOR_ARRAYS);
    if (v >= DOC_V6_DRAWINGS)
    {
        if (!bLoading)
            ExchangeFloorDrawings(true);
        DrawingEntries(ar, r.m_aDrawingData, "CDXFDataEntry");
        DrawingEntries(ar, r.m_aDrawingFiles, "CDXFFileEntry");
    }
    ar.Field(v, DOC_V7_FIXED_STEP, m_dFixedStep);
    ar.FieldIn<std::int32_t>(v, DOC_V8_LAYERS, DOC_V31_VIEW_STATES, m_nActiveLayers);
    ar.Field(v, DOC_V9_ANIMATION, m_bAnimation);
    ar.Field(v, DOC_V9_ANIMATION, m_bRedrawInterval);
    ar.Field(v, DOC_V9_ANIMATION, m_nSheetSetting);
    ar.Field(v, DOC_V10_MAX_SUBSTEP, m_dMaxSubStep);
    if (v >= DOC_V11_ANCHORS)
        AnchorList(ar, m_AnchorList);
    ar.Field<float>(v, DOC_V12_ENV_LENGTH, m_dFurtherLength);
    if (v >= DOC_V13_DATE_TEXT)
        DerivedText(ar, m_SimClock.Format("%m/%d/%Y"), r.m_strDateText);
    else
        r.m_strDateText = "01/01/1998";
    for (float& f : r.m_fOldSettings)
        ar.FieldIn(v, DOC_V14_OLD_SETTINGS, DOC_V31_VIEW_STATES, f);
    ar.Field(v, DOC_V15_START_DATE, m_StartDate, CDateTime(1998, 1, 1, 0, 0, 0));
    ar.Field(v, DOC_V16_MODEL_TEXTS, m_strModelName);
    ar.Field(v, DOC_V16_MODEL_TEXTS, m_strCode);
    ar.Field(v, DOC_V16_MODEL_TEXTS, m_strModelCode);
    if (v >= DOC_V17_OBJECT_LIST)
        ar.ObjectList(m_AuxElementList);
    ar.Field(v, DOC_V18_END_TIME, m_nEndTime);
    if (v >= DOC_V19_FLOOR_ARRAYS)
        FloorArrays(ar);
    if (v >= DOC_V20_TRANSLATIONS)
    {
        TranslationList(ar, m_DrawingSources, "CDXFFileEntry");
        TranslationList(ar, m_DrawingTargets, "CDXFDataEntry");
    }
    ar.Field(v, DOC_V21_ENV_SETTINGS, m_nFurtherInt[0]);
    ar.Field(v, DOC_V21_ENV_SETTINGS, m_nFurtherInt[1]);
    ar.Field(v, DOC_V22_ENV_SETTING3, m_nFurtherInt[2]);
    if (v >= DOC_V23_ENV_FLOATS)
        ar.ValueArray(r.m_aEnvFloats);
    ar.Field(v, DOC_V24_UNDO_DEPTH, m_nUndoDepth);
    ar.Field(v, DOC_V25_DOC_SETTING, r.m_nDocSetting);
    ar.Field(v, DOC_V26_LIBRARY, r.m_strDeviceLibraryFolder);
    if (v >= DOC_V27_VARIABLES)
        EnsureRecord(r.m_pGlobalVariables, "CParametersOfILM")->Serialize(ar);
    if (v >= DOC_V28_FLOOR_COUNT)
    {
        FloorCount(ar);
        ar.ValueArray(m_aUnderlayRebuildFlags);
    }
    if (v >= DOC_V29_CAMERAS)
    {
        if (bLoading)
            m_CameraArray.clear(); // the file's cameras replace the default ones
        ar.ObjectList(m_CameraArray);
    }
    ar.Field(v, DOC_V30_DATABASE, m_bDatabase);
    if (v >= DOC_V30_DATABASE)
        DatabasePath(ar, m_strDatabasePath);
    if (v >= DOC_V31_VIEW_STATES)
    {
        if (ar.IsStoring())
            CollectViewStates();
        ViewStates(ar, r);
    }
    if (v >= DOC_V32_DATABASES)
    {
        OwnedRecord(ar, r.m_pOrderFileDB, "COrderFileDB", this);
        OwnedRecord(ar, r.m_pProductMasterDB, "CProductMasterDB", this);
        OwnedRecord(ar, r.m_pTrackInfoDB, "CTrackInfoDB", this);
    }
    Underlays(ar, v);
    // Only this model code holds the list. Its reference is written even when there is none: a
    // reader of this code always reads one, and would take what follows for it.
    if (v >= DOC_V35_DEFAULT_DEVICES && m_strModelCode == DEFAULT_DEVICES_MODEL_CODE)
        DefaultDevices(ar, r);
    ar.Field(v, DOC_V36_SETTINGS, r.m_fSetting74);
    ar.Field(v, DOC_V36_SETTINGS, r.m_nSetting75);
    if (v >= DOC_V37_NAMED_LISTS)
        NamedLists(ar, r.m_NamedLists);
    if (v >= DOC_V38_THROUGHPUT)
        OwnedRecord(ar, r.m_pThroughPutRecorder, "CThroughPutRecorder", this);
    for (int i = 0; i < 3; ++i)
        ar.Field(v, DOC_V39_TEXTS, r.m_strTexts[i]);
    ar.Field(v, DOC_V40_TEXT, r.m_strTexts[3]);

    if (bLoading)
    {
        // Values the document derives from what it read.
        SetStartDate(m_StartDate); // and its date-only copy
        SetEndTime(m_nEndTime);
        ExchangeFloorDrawings(false); // the floors are known now

        // Every underlay is rebuilt when it is first drawn, whatever the file said.
        m_aUnderlayRebuildFlags.assign(
            std::max(m_aUnderlayRebuildFlags.size(), m_aFloorElevation.size()), 1);
    }
}

std::uint32_t CQoremuDoc::ReadElementList(CArchive& ar, int v)
{
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    // The list is made room for once, not grown and re-indexed as it fills. An element's record
    // takes far more bytes than this: a damaged count reserves no more than the file could hold.
    m_ElementList.Reserve(std::min<std::size_t>(nCount, ar.GetBytesLeft() / MIN_ELEMENT_BYTES));
    // A list cut short keeps the elements read before the damage: they are registered like
    // those of a whole list (the run steps them), and the damage is reported after that.
    std::exception_ptr pDamage;
    try
    {
        for (std::uint32_t i = 0; i < nCount; ++i)
        {
            CGLElement* p;
            ar >> p;
            if (p == nullptr)
                continue;        // an element that was not created leaves no entry
            ar.ClaimAsReader(p); // the document owns it; an element listed twice is damage
            p->SetDocument(this);
            m_ElementList.Append(p);
        }
    }
    catch (const CArchiveException&)
    {
        pDamage = std::current_exception();
    }

    // Post-load processing, in list order. Registering asks the lists' indexes about each element,
    // at places no order predicts: the element some way ahead and its entries are asked for
    // early, so that the memory fetches several at once.
    CElementList aObsolete;
    const std::vector<CGLElement*> aRead = m_ElementList.ToVector();
    // Most elements of a model take steps and hear of deletions (they have connections): those
    // lists are made room for once.
    m_DeletionListeners.Reserve(aRead.size());
    m_StepList.Reserve(aRead.size());
    for (std::size_t i = 0; i < aRead.size(); ++i)
    {
        if (i + REGISTER_AHEAD < aRead.size())
        {
            const CGLElement* pAhead = aRead[i + REGISTER_AHEAD];
            PrefetchRegisteredFields(*pAhead);
            m_ElementList.PrefetchEntry(pAhead);
            m_StepList.PrefetchEntry(pAhead);
            m_DeletionListeners.PrefetchEntry(pAhead);
        }
        CGLElement* p = aRead[i];
        CGLElement* pParent = p->m_pParentDevice;
        if (pParent != nullptr && !IsKindOfClassName(pParent, "CGLMovableRack") &&
            !IsKindOfClassName(pParent, "CGLConveyerBlock") && !m_ElementList.Contains(pParent))
        {
            // An orphan: its holder is not in the model. It goes without a word.
            p->m_pParentDevice = nullptr;
            p->m_bLock = 0;
            UnregisterElement(p);
            ar.ReleaseOwnership(p); // no longer the document's: deleted with the unreachable
            continue;
        }
        if (p->IsObsolete())
        {
            aObsolete.push_back(p);
            continue;
        }
        const bool bAnchorKnown = m_AnchorList.Contains(p);
        // A camera the stored array already holds keeps its slot; one of a file older than the
        // array (or missing from it) takes its number's slot here, else no number finds it.
        RegisterElement(p, true);
        if (pParent != nullptr && NamesUnholdingLoad(*p, *pParent))
            NoteUnheldLoad(p, pParent);
        if (!bAnchorKnown && IsKindOfClassName(p, "CGLAnchorPoint"))
            m_AnchorList.Remove(p); // anchor points come from their own list in the file
    }
    if (!aObsolete.empty())
    {
        ShowMessageBox("Obsolute Device is found!\nDelete Device", MB_OK);
        for (CGLElement* p : aObsolete)
        {
            ar.ForgetLoadedObject(
                p); // removal deletes it; the cleanup after loading must not see it
            RemoveElement(p, 0);
        }
    }
    if (pDamage)
        std::rethrow_exception(pDamage);
    if (v <= DOC_V30_DATABASE)
    {
        CObList list1, list2;
        list1.Serialize(ar);
        list2.Serialize(ar);
        for (CObject* p : list1.m_aObjects)
            ar.ClaimOwnership(p);
        for (CObject* p : list2.m_aObjects)
            ar.ClaimOwnership(p);
        // The views take the second list and then the first; with no views they stay here.
        m_Record.m_LegacyViewList1 = list1.m_aObjects;
        m_Record.m_LegacyViewList2 = list2.m_aObjects;
    }
    return nCount;
}

// After reading (complete or not): links to elements outside the model are cleared, what the
// archive made and nothing keeps is deleted, and the queued fix-ups run.
void CQoremuDoc::FinishLoad(CArchive& ar, bool bComplete)
{
    // What the archive made, elements and other records apart, told by the classes they were made
    // of: the objects themselves are not read again for that.
    std::vector<CObject*> aLoadedElements, aLoadedRecords;
    ar.GetLoadedObjects(RUNTIME_CLASS(CGLElement), aLoadedElements, aLoadedRecords);
    KeepUnownedRecords(ar, aLoadedRecords);
    // Every link of every element is checked: a set that keeps neighbours in memory together
    // answers those of an element for its neighbours too, where the list's index reads a line
    // anywhere for each. One walk of the list fills it and finds what lives with the model
    // unlisted: a tray conveyor's trays are its own, not the model's (a tray that carries a load
    // of the model lives while its conveyor does); so are a movable stock's racks. Each element's
    // holder and child list are asked for some elements ahead: a large model's elements are long
    // out of the caches by now.
    std::unordered_set<const CGLElement*> setTrays;
    std::vector<CGLElement*> aParts;
    CAddressSet setLive;
    const std::size_t nSlots = m_ElementList.SlotCount();
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        if (i + PURGE_AHEAD < nSlots)
            if (const CGLElement* pAhead = m_ElementList.Slot(i + PURGE_AHEAD))
            {
                qmem::Prefetch(&pAhead->m_pParentDevice);
                qmem::Prefetch(&pAhead->m_WorkList);
            }
        CGLElement* p = m_ElementList.Slot(i);
        if (p == nullptr)
            continue;
        setLive.Insert(p);
        CGLElement* pTray = p->m_pParentDevice;
        if (pTray != nullptr && !m_ElementList.Contains(pTray) &&
            IsKindOfClassName(pTray, "CGLConveyerBlock") &&
            m_ElementList.Contains(pTray->m_pParentDevice))
            setTrays.insert(pTray);
        // What an element owns unlisted (a movable stock's racks, a tray conveyor's trays, also
        // those that carry nothing) lives with it: a damaged model's part may link an element the
        // read lets go.
        aParts.clear();
        p->GetUnlistedParts(aParts);
        for (CGLElement* pPart : aParts)
            if (pPart != nullptr && !m_ElementList.Contains(pPart))
                setTrays.insert(pPart);
    }
    for (const CGLElement* p : setTrays)
        setLive.Insert(p);
    const auto isLive = [&](const CGLElement* p) { return setLive.Contains(p); };
    for (const auto& [pListing, pListed] : m_ListBackLinks)
        if (isLive(pListing) && isLive(pListed))
            ListBack(pListing->NeighbourMap2(), pListed);
    m_ListBackLinks.clear();
    m_bReadingModel = false; // what the fix-ups read is no model's record
    // Elements the archive made that are neither in the model nor owned by one of its records,
    // found before anything is purged (purging deletes connection records the table lists).
    std::vector<CGLElement*> aUnreachable;
    for (CObject* p : aLoadedElements)
    {
        // Claimed first: an owner may have deleted what it claimed when its record failed.
        if (ar.IsClaimed(p))
            continue;
        auto* pElement = static_cast<CGLElement*>(p);
        if (!isLive(pElement))
            aUnreachable.push_back(pElement);
    }

    // Purging takes no element out of the list: its slots are walked as they are.
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        if (i + PURGE_AHEAD < nSlots)
            if (const CGLElement* pAhead = m_ElementList.Slot(i + PURGE_AHEAD))
                PrefetchElementLinks(*pAhead);
        if (CGLElement* p = m_ElementList.Slot(i))
            PurgeElementLinks(*p, isLive);
    }
    for (const CGLElement* p : setTrays)
        PurgeElementLinks(*const_cast<CGLElement*>(p), isLive);
    PurgeList(m_SelectionList, isLive);
    PurgeList(m_AuxElementList, isLive);
    // An element that asked to be fixed up after the read may be among the unreachable ones.
    PurgeList(m_FixupList, isLive);
    // A camera's place is its number: one that is not in the model leaves its place empty.
    for (CGLElement*& pCamera : m_CameraArray)
        if (pCamera != nullptr && !isLive(pCamera))
            pCamera = nullptr;
    for (CGLElement* p : m_AnchorList.ToVector())
        if (!isLive(p))
            m_AnchorList.Remove(p);
    for (auto& [strName, list] : m_Record.m_NamedLists)
        std::erase_if(list,
                      [&](CObject* p)
                      {
                          return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CGLElement)) &&
                                 !isLive(static_cast<CGLElement*>(p));
                      });
    for (CViewStateRecord* pState : m_Record.m_ViewStates)
    {
        PurgeViewPoints(pState->m_ViewPoints, isLive);
        PurgeViewPoints(pState->m_Track, isLive);
    }
    for (std::vector<CObject*>* pList : {&m_Record.m_LegacyViewList1, &m_Record.m_LegacyViewList2})
        for (CObject* p : *pList)
            if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CViewPoint)))
            {
                auto* pPoint = static_cast<CViewPoint*>(p);
                if (pPoint->m_pCamera != nullptr && !isLive(pPoint->m_pCamera))
                    pPoint->m_pCamera = nullptr;
            }

    // Elements keep lists of their own beyond the ones purged above (a crane's rack banks, a
    // movable stock's rack cells): each hears of the unreachable elements as of deleted ones.
    // Only a damaged model has any.
    if (!aUnreachable.empty())
    {
        for (CGLElement* p : m_ElementList.ToVector())
            for (CGLElement* pGone : aUnreachable)
                p->OnElementDeleted(pGone);
        for (const CGLElement* p : setTrays)
            for (CGLElement* pGone : aUnreachable)
                const_cast<CGLElement*>(p)->OnElementDeleted(pGone);
    }
    // The unreachable elements lose every pointer to one another first, so no destructor
    // follows a pointer to an element deleted before it.
    for (CGLElement* p : aUnreachable)
    {
        PurgeElementLinks(*p, [](const CGLElement*) { return false; });
        // Its record may have registered timers, and an owner that refused it may have queued
        // it for removal during the read.
        OnElementDestroyed(p);
        p->m_pDocument = nullptr;
    }
    for (CGLElement* p : aUnreachable)
        delete p;
    // A file written before the holders of stoppers and sensors kept them in their attached list
    // names a part's holder only in the part: the holder takes it back, to draw it and delete it
    // with itself again.
    for (std::size_t i = 0; i < nSlots; ++i)
        if (CGLElement* p = m_ElementList.Slot(i);
            p != nullptr && p->m_pParentDevice != nullptr && p->m_pParentDevice != p)
            p->m_pParentDevice->TakeBackReadPart(p);
    if (!bComplete)
        return;
    RunPostLoadFixups();
}

// The floor table of records before version 19: four records of six floats (the second with an
// extra word after them), two more floats and the plate switch. Read only; the floors it gives
// are written in the array form.
void CQoremuDoc::ReadOldFloorTable(CArchive& ar)
{
    SetFloorElevations(std::vector<double>(4, 0.0));
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t dwSkipped;
        float f[8];
        std::int32_t nPlate;
        ar >> dwSkipped;
        for (int k = 0; k < 6; ++k)
            ar >> f[k];
        if (i == 1)
            ar >> dwSkipped;
        ar >> f[6] >> f[7] >> nPlate;
        SFloorRecord& floor = m_aFloors[static_cast<std::size_t>(i)];
        floor.m_dSizeX = f[0];
        floor.m_dSizeZ = f[1];
        m_aFloorElevation[static_cast<std::size_t>(i)] = f[2];
        floor.m_fPlateR = f[3];
        floor.m_fPlateG = f[4];
        floor.m_fPlateB = f[5];
        floor.m_dOffsetX = f[6];
        floor.m_dOffsetZ = f[7];
        floor.m_bPlate = nPlate;
    }
}

// Floor arrays: one value array per floor setting, in this order: x size, z size, elevation,
// x offset, z offset, plate switch, plate red, green, blue. The floors are gathered into the
// arrays before writing and set from them after reading.
void CQoremuDoc::FloorArrays(CArchive& ar)
{
    std::vector<double> aSizeX, aSizeZ, aElevation = m_aFloorElevation, aOffsetX, aOffsetZ;
    std::vector<std::int32_t> aPlate;
    std::vector<float> aRed, aGreen, aBlue;
    if (ar.IsStoring())
        for (const SFloorRecord& f : m_aFloors)
        {
            aSizeX.push_back(f.m_dSizeX);
            aSizeZ.push_back(f.m_dSizeZ);
            aOffsetX.push_back(f.m_dOffsetX);
            aOffsetZ.push_back(f.m_dOffsetZ);
            aPlate.push_back(f.m_bPlate);
            aRed.push_back(f.m_fPlateR);
            aGreen.push_back(f.m_fPlateG);
            aBlue.push_back(f.m_fPlateB);
        }
    ar.ValueArray(aSizeX);
    ar.ValueArray(aSizeZ);
    ar.ValueArray(aElevation);
    ar.ValueArray(aOffsetX);
    ar.ValueArray(aOffsetZ);
    ar.ValueArray(aPlate);
    ar.ValueArray(aRed);
    ar.ValueArray(aGreen);
    ar.ValueArray(aBlue);
    if (ar.IsStoring())
        return;
    CheckFloorCount(static_cast<long long>(aElevation.size()));
    SetFloorElevations(aElevation);
    // A shorter array than the elevations leaves its floors at their defaults.
    for (std::size_t i = 0; i < m_aFloors.size(); ++i)
    {
        SFloorRecord& f = m_aFloors[i];
        if (i < aSizeX.size())
            f.m_dSizeX = aSizeX[i];
        if (i < aSizeZ.size())
            f.m_dSizeZ = aSizeZ[i];
        if (i < aOffsetX.size())
            f.m_dOffsetX = aOffsetX[i];
        if (i < aOffsetZ.size())
            f.m_dOffsetZ = aOffsetZ[i];
        if (i < aPlate.size())
            f.m_bPlate = aPlate[i];
        if (i < aRed.size())
            f.m_fPlateR = aRed[i];
        if (i < aGreen.size())
            f.m_fPlateG = aGreen[i];
        if (i < aBlue.size())
            f.m_fPlateB = aBlue[i];
    }
}

void CQoremuDoc::FloorCount(CArchive& ar)
{
    std::int32_t nFloors = GetFloorCount();
    ar.Field(nFloors);
    if (ar.IsLoading())
    {
        CheckFloorCount(nFloors);
        // The obstacle maps need no re-making here: each floor's is made empty when first asked.
        SetFloorCount(nFloors);
    }
}

// The underlay arrays and one value per floor, from version 34; older records give every floor
// the defaults.
void CQoremuDoc::Underlays(CArchive& ar, int v)
{
    if (v < DOC_V34_UNDERLAYS)
    {
        const std::size_t nFloors = m_aFloorElevation.size();
        m_aUnderlaySwitches.assign(nFloors, 0);
        m_aUnderlayLayerMasks.assign(nFloors, 255);
        for (SFloorRecord& floor : m_aFloors)
            floor.m_fValue = 0.0f;
        return;
    }
    ar.ValueArray(m_aUnderlaySwitches);
    ar.ValueArray(m_aUnderlayLayerMasks);
    std::vector<float> aFloorValues;
    if (ar.IsStoring())
        for (const SFloorRecord& floor : m_aFloors)
            aFloorValues.push_back(floor.m_fValue);
    ar.ValueArray(aFloorValues);
    if (ar.IsLoading())
        for (std::size_t i = 0; i < m_aFloors.size(); ++i)
            m_aFloors[i].m_fValue = i < aFloorValues.size() ? aFloorValues[i] : 0.0f;
}
