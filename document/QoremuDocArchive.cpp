#include "document/QoremuDoc.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "document/ViewHost.h"
#include "document/ViewStateRecord.h"
#include "elements/ArchiveFunctions.h"
#include "elements/DeviceParm.h"
#include "elements/ElementRecord.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "platform/Archive.h"
#include "platform/LargeStack.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include "platform/Safeguards.h"

namespace
{
// Versions of the document record: each line names what it added (or dropped).
enum : int
{
    DOC_V1_OLDEST = 1,             // the fields read in every version
    DOC_V2_SELECTION = 2,          // + selection list
    DOC_V3_UNITS = 3,              // + unit settings
    DOC_V5_STEREO = 5,             // + stereo presets
    DOC_V6_DRAWINGS = 6,           // + drawing entries per floor
    DOC_V7_FIXED_STEP = 7,         // + fixed step
    DOC_V8_LAYERS = 8,             // + active layer mask (up to 30)
    DOC_V9_ANIMATION = 9,          // + animation and redraw switches
    DOC_V10_MAX_SUBSTEP = 10,      // + maximum sub-step
    DOC_V11_ANCHORS = 11,          // + anchor points
    DOC_V12_ENV_LENGTH = 12,       // + a length of the environment sheet
    DOC_V13_DATE_TEXT = 13,        // + date text
    DOC_V14_OLD_SETTINGS = 14,     // + six old settings (up to 30)
    DOC_V15_START_DATE = 15,       // + start date-time
    DOC_V16_MODEL_TEXTS = 16,      // + model name, code, model code
    DOC_V17_OBJECT_LIST = 17,      // + a further object list
    DOC_V18_END_TIME = 18,         // + end time
    DOC_V19_FLOOR_ARRAYS = 19,     // floor arrays in place of the old floor table; grid as double
    DOC_V20_TRANSLATIONS = 20,     // + drawing translation lists
    DOC_V21_ENV_SETTINGS = 21,     // + two environment settings
    DOC_V22_ENV_SETTING3 = 22,     // + a third
    DOC_V23_ENV_FLOATS = 23,       // + an environment float array
    DOC_V24_UNDO_DEPTH = 24,       // + undo depth
    DOC_V25_DOC_SETTING = 25,      // + a document setting
    DOC_V26_LIBRARY = 26,          // + device-library folder
    DOC_V27_VARIABLES = 27,        // + global variable table
    DOC_V28_FLOOR_COUNT = 28,      // + floor count and rebuild flags
    DOC_V29_CAMERAS = 29,          // + camera array
    DOC_V30_DATABASE = 30,         // + database link and path
    DOC_V31_VIEW_STATES = 31,      // view states in place of the legacy view lists; layers and old settings dropped
    DOC_V32_DATABASES = 32,        // + order, product-master and ship-schedule records
    DOC_V34_UNDERLAYS = 34,        // + underlay arrays
    DOC_V35_DEFAULT_DEVICES = 35,  // + default-device list ("TEVRA Project" only)
    DOC_V36_SETTINGS = 36,         // + a float and an int setting
    DOC_V37_NAMED_LISTS = 37,      // + named object lists
    DOC_V38_THROUGHPUT = 38,       // + throughput recorder
    DOC_V39_TEXTS = 39,            // + three texts
    DOC_V40_TEXT = 40,             // + a further text
    DOC_VERSION = DOC_V40_TEXT,
};

constexpr const char* VERSION_HEADER = "Version Checker";
constexpr const char* DEFAULT_DEVICES_MODEL_CODE = "TEVRA Project";
constexpr std::size_t MODEL_STACK_BYTES = std::size_t(512) << 20;   // 512 MiB of address space
constexpr int MODEL_MAX_DEPTH = 200000;   // linked elements in one chain, with room to spare
constexpr int MAX_FLOORS = 10000;

const std::vector<unsigned char>* g_pBuiltInModel = nullptr;

template <class T>
void Value(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void Int(CArchive& ar, int& n)
{
    std::int32_t n32 = n;
    Value(ar, n32);
    n = n32;
}

void ReadElementObjects(CArchive& ar, CElementList& list)
{
    ar.ReadObjectList(list);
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
                                std::string("The record class \"") + pszClassName + "\" is not known to this program.");
    return pRecord.get();
}

CObject* CreateRecord(const char* pszClassName)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClassName);
    CObject* p = pClass != nullptr ? pClass->CreateObject() : nullptr;
    if (p == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The record class \"") + pszClassName + "\" is not known to this program.");
    return p;
}

// Reads n records of a drawing class in place, each created empty first.
void ReadDrawingEntries(CArchive& ar, std::vector<CObject*>& aEntries, const char* pszClassName)
{
    std::uint32_t nCount;
    ar >> nCount;
    ar.CheckCount(nCount, 4);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        aEntries.push_back(CreateRecord(pszClassName));   // owned from here, also if its record fails
        aEntries.back()->Serialize(ar);
    }
}

void WriteDrawingEntries(CArchive& ar, const std::vector<CObject*>& aEntries)
{
    ar << static_cast<std::uint32_t>(aEntries.size());
    for (CObject* p : aEntries)
        p->Serialize(ar);
}

// Clears every pointer of an element to another element that is not live, and deletes the
// named-connection records that name one. The element's own records stay.
void PurgeElement(CGLElement& e, const std::function<bool(const CGLElement*)>& isLive)
{
    auto purge = [&](CGLElement*& p) {
        if (p != nullptr && !isLive(p))
            p = nullptr;
    };
    for (CGLElement** pp : {&e.m_pAttachedTo, &e.m_pHeldObject1, &e.m_pHeldObject2, &e.m_pParentDevice,
                            &e.m_pBranchNextDevice, &e.m_pNextDevice, &e.m_pPreviousDevice, &e.m_pPreviousDevice2,
                            &e.m_pPreviousDevice3, &e.m_pPreviousDevice4, &e.m_pPreviousBranchDevice,
                            &e.m_pBranchNextDevice2, &e.m_pPreviousBranchDevice2})
        purge(*pp);
    auto purgeList = [&](CElementList& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](CGLElement* p) { return p == nullptr || !isLive(p); }),
                   list.end());
    };
    for (CElementList* pList : {&e.m_WorkList, &e.m_WorkList2, &e.m_ChildList, &e.m_TargetList, &e.m_SourceList})
        purgeList(*pList);
    if (e.m_pSlotArray != nullptr)
        for (CGLElement*& p : *e.m_pSlotArray)
            purge(p);   // slots keep their numbers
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
    for (auto& [strKey, pEntry] : e.m_AccessMap)
    {
        if (pEntry == nullptr)
            continue;
        for (std::size_t i = pEntry->m_Holders.size(); i-- > 0;)
        {
            if (pEntry->m_Holders[i] == nullptr || !isLive(pEntry->m_Holders[i]))
            {
                pEntry->m_Holders.erase(pEntry->m_Holders.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < pEntry->m_HolderPriorities.size())
                    pEntry->m_HolderPriorities.erase(pEntry->m_HolderPriorities.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (std::size_t i = pEntry->m_Waiters.size(); i-- > 0;)
        {
            if (pEntry->m_Waiters[i] == nullptr || !isLive(pEntry->m_Waiters[i]))
            {
                pEntry->m_Waiters.erase(pEntry->m_Waiters.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < pEntry->m_WaiterPriorities.size())
                    pEntry->m_WaiterPriorities.erase(pEntry->m_WaiterPriorities.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (auto* pMap : {&e.m_NeighbourMap, &e.m_NeighbourMap2})
        for (auto it = pMap->begin(); it != pMap->end();)
            it = (it->second != nullptr && !isLive(it->second)) ? pMap->erase(it) : std::next(it);
}

void PurgeList(CElementList& list, const std::function<bool(const CGLElement*)>& isLive)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](CGLElement* p) { return p != nullptr && !isLive(p); }),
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

// ---- Record parts -------------------------------------------------------------------------------

CDocumentRecord::CDocumentRecord()
{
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

void CDocumentRecord::DeleteViewStates()
{
    for (CViewStateRecord* p : m_ViewStates)
        delete p;
    m_ViewStates.clear();
}

// ---- Open, save, path ---------------------------------------------------------------------------

void CQoremuDoc::SetBuiltInModelBytes(const std::vector<unsigned char>* pBytes)
{
    g_pBuiltInModel = pBytes;
}

void CQoremuDoc::SetPathName(const std::string&, bool)
{
    // The player always names its model after the program, never adding it to recent files.
    m_strPathName = qpath::GetProgramFolder() + "/qoremu.emu";
}

bool CQoremuDoc::OnOpenDocument(const std::string& strPath)
{
    std::string strError;
    try
    {
        if (g_pBuiltInModel != nullptr)
        {
            CArchive ar(std::vector<std::uint8_t>(g_pBuiltInModel->begin(), g_pBuiltInModel->end()));
            ar.SetFilePath(strPath);
            if (ReadModel(ar, &strError))
                return true;
        }
        else
        {
            CArchive ar(strPath, CArchive::load);
            if (ReadModel(ar, &strError))
                return true;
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
    ar.m_pDocument = this;
    ar.m_pElementDocument = this;
    ar.SetMaxDepth(MODEL_MAX_DEPTH);
    ar.SetReaderOwnedClass(RUNTIME_CLASS(CGLElement)); // elements belong to the document alone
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

void CQoremuDoc::WriteModel(CArchive& ar)
{
    ar.m_pDocument = this;
    ar.m_pElementDocument = this;
    ar.SetMaxDepth(MODEL_MAX_DEPTH);
    RunOnLargeStack(MODEL_STACK_BYTES, [&] { Serialize(ar); });
}

// A refused model leaves nothing behind: every object the archive made is taken out of the
// document and deleted once (owned records go with their owners).
void CQoremuDoc::DiscardLoadedObjects(CArchive& ar)
{
    KeepUnownedRecords(ar);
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
    PurgeList(m_CameraArray, isKept);
    for (CGLElement* p : m_AnchorList.ToVector())
        if (!isKept(p))
            m_AnchorList.Remove(p);
    PurgeList(m_Record.m_TranslationSources, isKept);
    PurgeList(m_Record.m_TranslationTargets, isKept);
    m_Record.m_NamedLists.clear();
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
        PurgeElement(*p, [](const CGLElement*) { return false; });
        p->m_pDocument = nullptr;
    }
    for (CGLElement* p : aDelete)
        delete p;
}

void CQoremuDoc::KeepUnownedRecords(CArchive& ar)
{
    for (CObject* p : ar.GetLoadedObjects())
    {
        // A document read as an object of the archive is among what it loaded: it never owns
        // itself.
        if (p == this || ar.IsClaimed(p) || p->IsKindOf(RUNTIME_CLASS(CGLElement)))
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
        ar.WriteHeader(VERSION_HEADER);
        WriteRecordBody(ar);
        RunPostLoadFixups();
        return;
    }
    m_Record.m_bHeaderPresent = ar.ReadHeader(VERSION_HEADER);
    std::int32_t nStored;
    ar >> nStored;
    // Version 1 is the oldest record there is: a smaller one (a file of zeros) is no model.
    if (nStored < DOC_V1_OLDEST || nStored > DOC_VERSION)
        throw CArchiveException(CArchiveException::badIndex,
                                "The model file is of version " + std::to_string(nStored)
                                    + "; this program reads versions " + std::to_string(DOC_V1_OLDEST) + " to "
                                    + std::to_string(DOC_VERSION) + ".");
    ReadRecordBody(ar, nStored);
}

void CQoremuDoc::WriteRecordBody(CArchive& ar)
{
    CDocumentRecord& r = m_Record;
    ar << static_cast<std::uint32_t>(DOC_VERSION);
    ar << static_cast<std::int32_t>(m_nProducerNumber) << m_strProducer;
    ar << static_cast<std::uint32_t>(m_nIdCounter);
    ar << m_SimClock << m_SimClock.Format("%H:%M:%S") << m_RunTime << m_RunTime.Format("%H:%M:%S");
    ar << static_cast<std::int32_t>(m_bFixedStepMode) << static_cast<std::int32_t>(m_bRealTimeMode);
    ar << m_Grid.m_fColorR << m_Grid.m_fColorG << m_Grid.m_fColorB << m_Grid.m_dSpacing;
    for (int n : m_Grid.m_nSwitch)
        ar << static_cast<std::int32_t>(n);
    ar << static_cast<std::uint32_t>(m_nCurrentFloor);
    ar << static_cast<std::int32_t>(m_nLengthUnit) << static_cast<std::int32_t>(m_nSpeedUnit)
       << static_cast<std::int32_t>(m_nTimeUnit);
    for (const auto& aRow : m_aStereoPresets)
        for (float f : aRow)
            ar << f;
    ar.WriteObjectList(m_SelectionList);
    WriteDrawingEntries(ar, r.m_aDrawingData);
    WriteDrawingEntries(ar, r.m_aDrawingFiles);
    ar << m_dFixedStep;
    ar << static_cast<std::int32_t>(m_bAnimation) << static_cast<std::int32_t>(m_bRedrawInterval)
       << static_cast<std::int32_t>(m_nSheetSetting);
    ar << m_dMaxSubStep;
    ar.WriteObjectList(m_AnchorList.ToVector());
    ar << static_cast<float>(m_dFurtherLength) << m_SimClock.Format("%m/%d/%Y") << m_StartDate;
    ar << m_strModelName << m_strCode << m_strModelCode;
    ar.WriteObjectList(m_AuxElementList);
    ar << static_cast<std::int32_t>(m_nEndTime);
    WriteFloorArrays(ar);
    ar.WriteObjectList(r.m_TranslationSources);
    ar.WriteObjectList(r.m_TranslationTargets);
    for (int n : m_nFurtherInt)
        ar << static_cast<std::int32_t>(n);
    ar.WriteValueArray(r.m_aEnvFloats);
    ar << static_cast<std::int32_t>(m_nUndoDepth) << static_cast<std::int32_t>(r.m_nDocSetting);
    ar << r.m_strDeviceLibraryFolder;
    EnsureRecord(r.m_pGlobalVariables, "CParametersOfILM")->Serialize(ar);
    ar << static_cast<std::int32_t>(GetFloorCount());
    ar.WriteValueArray(m_aUnderlayRebuildFlags);
    ar.WriteObjectList(m_CameraArray);
    ar << static_cast<std::int32_t>(m_bDatabase);
    WritePathToArchive(ar, m_strDatabasePath);
    // Views: without views (headless) the states read with the model are written back.
    ar << static_cast<std::uint32_t>(r.m_ViewStates.size());
    for (CViewStateRecord* pState : r.m_ViewStates)
        pState->Serialize(ar, r.m_nShownFloor);
    EnsureRecord(r.m_pOrderFileDB, "COrderFileDB")->Serialize(ar);
    EnsureRecord(r.m_pProductMasterDB, "CProductMasterDB")->Serialize(ar);
    EnsureRecord(r.m_pTrackInfoDB, "CTrackInfoDB")->Serialize(ar);
    ar.WriteValueArray(m_aUnderlaySwitches);
    ar.WriteValueArray(m_aUnderlayLayerMasks);
    std::vector<float> aFloorValues;
    for (const SFloorRecord& floor : m_aFloors)
        aFloorValues.push_back(floor.m_fValue);
    ar.WriteValueArray(aFloorValues);
    // The reader takes a reference whenever the code names this model kind, so one is written
    // then (no list: no object), never a list under another code.
    if (m_strModelCode == DEFAULT_DEVICES_MODEL_CODE)
        ar.WriteObject(r.m_pDefaultDevices);
    ar << r.m_fSetting74 << static_cast<std::int32_t>(r.m_nSetting75);
    ar << static_cast<std::uint32_t>(r.m_NamedLists.size());
    for (const auto& [strName, list] : r.m_NamedLists)
    {
        ar << strName;
        ar.WriteObjectList(list);
    }
    EnsureRecord(r.m_pThroughPutRecorder, "CThroughPutRecorder")->Serialize(ar);
    for (const std::string& str : r.m_strTexts)
        ar << str;
    ar.WriteObjectList(m_ElementList.ToVector());
}

void CQoremuDoc::ReadRecordBody(CArchive& ar, int v)
{
    CDocumentRecord& r = m_Record;
    r.m_nVersionField = DOC_VERSION;
    if (v >= 33)
    {
        std::int32_t n;
        ar >> n >> m_strProducer;
        m_nProducerNumber = n;
    }
    std::uint32_t nSavedCounter;
    ar >> nSavedCounter >> m_SimClock >> r.m_strTimeText >> m_RunTime >> r.m_strRunTimeText;
    Int(ar, m_bFixedStepMode);
    Int(ar, m_bRealTimeMode);
    ar >> m_Grid.m_fColorR >> m_Grid.m_fColorG >> m_Grid.m_fColorB;
    if (v < DOC_V19_FLOOR_ARRAYS)
    {
        float f;
        ar >> f;
        m_Grid.m_dSpacing = f;
    }
    else
        ar >> m_Grid.m_dSpacing;
    for (int& n : m_Grid.m_nSwitch)
        Int(ar, n);
    Int(ar, m_nCurrentFloor);
    r.m_nShownFloor = m_nCurrentFloor;
    if (v < DOC_V19_FLOOR_ARRAYS)
    {
        // The old floor table: four records; the second has an extra word after six floats.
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
    if (v >= DOC_V3_UNITS)
    {
        Int(ar, m_nLengthUnit);
        Int(ar, m_nSpeedUnit);
        Int(ar, m_nTimeUnit);
    }
    if (v >= DOC_V5_STEREO)
        for (auto& aRow : m_aStereoPresets)
            for (float& f : aRow)
                ar >> f;
    if (v >= DOC_V2_SELECTION)
    {
        r.m_nVersionField = v;
        ReadElementObjects(ar, m_SelectionList);
        r.m_nVersionField = DOC_VERSION;
    }
    m_nIdCounter += static_cast<int>(nSavedCounter);
    if (v >= DOC_V6_DRAWINGS)
    {
        if (v < DOC_V19_FLOOR_ARRAYS)
            for (int i = 0; i < 4; ++i)
            {
                std::uint32_t dw;
                ar >> dw;
            }
        r.DeleteDrawingEntries();
        ReadDrawingEntries(ar, r.m_aDrawingData, "CDXFDataEntry");
        ReadDrawingEntries(ar, r.m_aDrawingFiles, "CDXFFileEntry");
    }
    if (v >= DOC_V7_FIXED_STEP)
        ar >> m_dFixedStep;
    if (v >= DOC_V8_LAYERS && v < DOC_V31_VIEW_STATES)
    {
        std::int32_t n;
        ar >> n;
        m_nActiveLayers = static_cast<unsigned int>(n);
    }
    if (v >= DOC_V9_ANIMATION)
    {
        Int(ar, m_bAnimation);
        Int(ar, m_bRedrawInterval);
        Int(ar, m_nSheetSetting);
    }
    if (v >= DOC_V10_MAX_SUBSTEP)
        ar >> m_dMaxSubStep;
    if (v >= DOC_V11_ANCHORS)
    {
        CElementList aAnchors;
        ReadElementObjects(ar, aAnchors);
        for (CGLElement* p : aAnchors)
            if (p != nullptr)
                m_AnchorList.Append(p);
    }
    if (v >= DOC_V12_ENV_LENGTH)
    {
        float f;
        ar >> f;
        m_dFurtherLength = f;
    }
    if (v >= DOC_V13_DATE_TEXT)
        ar >> r.m_strDateText;
    else
        r.m_strDateText = "01/01/1998";
    if (v >= DOC_V14_OLD_SETTINGS && v < DOC_V31_VIEW_STATES)
        for (float& f : r.m_fOldSettings)
            ar >> f;
    if (v >= DOC_V15_START_DATE)
        ar >> m_StartDate;
    else
        m_StartDate = CDateTime(1998, 1, 1, 0, 0, 0);
    m_StartDay = CDateTime(std::floor(m_StartDate.m_dt));
    m_StartDay.SetStatus(m_StartDate.GetStatus());
    if (v >= DOC_V16_MODEL_TEXTS)
        ar >> m_strModelName >> m_strCode >> m_strModelCode;
    if (v >= DOC_V17_OBJECT_LIST)
        ReadElementObjects(ar, m_AuxElementList);
    if (v >= DOC_V18_END_TIME)
    {
        std::int32_t n;
        ar >> n;
        SetEndTime(n);
    }
    if (v >= DOC_V19_FLOOR_ARRAYS)
        ReadFloorArrays(ar);
    if (v >= DOC_V20_TRANSLATIONS)
    {
        ReadElementObjects(ar, r.m_TranslationSources);
        ReadElementObjects(ar, r.m_TranslationTargets);
    }
    if (v >= DOC_V21_ENV_SETTINGS)
    {
        Int(ar, m_nFurtherInt[0]);
        Int(ar, m_nFurtherInt[1]);
    }
    if (v >= DOC_V22_ENV_SETTING3)
        Int(ar, m_nFurtherInt[2]);
    if (v >= DOC_V23_ENV_FLOATS)
        ar.ReadValueArray(r.m_aEnvFloats);
    if (v >= DOC_V24_UNDO_DEPTH)
        Int(ar, m_nUndoDepth);
    if (v >= DOC_V25_DOC_SETTING)
        Int(ar, r.m_nDocSetting);
    if (v >= DOC_V26_LIBRARY)
        ar >> r.m_strDeviceLibraryFolder;
    if (v >= DOC_V27_VARIABLES)
        EnsureRecord(r.m_pGlobalVariables, "CParametersOfILM")->Serialize(ar);
    if (v >= DOC_V28_FLOOR_COUNT)
    {
        std::int32_t nFloors;
        ar >> nFloors;
        if (nFloors < 1 || nFloors > MAX_FLOORS)
            throw CArchiveException(CArchiveException::generic,
                                    "The model file is damaged: it holds " + std::to_string(nFloors) + " floors.");
        SetFloorCount(nFloors);
        ar.ReadValueArray(m_aUnderlayRebuildFlags);
    }
    // Every underlay is rebuilt when it is first drawn, whatever the file said.
    m_aUnderlayRebuildFlags.assign(
        std::max(m_aUnderlayRebuildFlags.size(), m_aFloorElevation.size()), 1);
    if (v >= DOC_V29_CAMERAS)
    {
        m_CameraArray.clear();
        ReadElementObjects(ar, m_CameraArray);
    }
    if (v >= DOC_V30_DATABASE)
    {
        Int(ar, m_bDatabase);
        m_strDatabasePath = ReadPathFromArchive(ar);
    }
    if (v >= DOC_V31_VIEW_STATES)
    {
        std::uint32_t nViews;
        ar >> nViews;
        ar.CheckCount(nViews, 24);
        r.DeleteViewStates();
        for (std::uint32_t i = 0; i < nViews; ++i)
        {
            r.m_ViewStates.push_back(new CViewStateRecord);
            r.m_ViewStates.back()->Serialize(ar, r.m_nShownFloor);
        }
    }
    if (v >= DOC_V32_DATABASES)
    {
        for (auto [ppRecord, pszClass] : {std::pair{&r.m_pOrderFileDB, "COrderFileDB"},
                                          std::pair{&r.m_pProductMasterDB, "CProductMasterDB"},
                                          std::pair{&r.m_pTrackInfoDB, "CTrackInfoDB"}})
            EnsureRecord(*ppRecord, pszClass)->Serialize(ar);
        for (auto* pRecord : {r.m_pOrderFileDB.get(), r.m_pProductMasterDB.get(), r.m_pTrackInfoDB.get()})
            if (auto* pOwned = dynamic_cast<CDocumentOwnedRecord*>(pRecord))
                pOwned->SetDocument(this);
    }
    if (v >= DOC_V34_UNDERLAYS)
    {
        ar.ReadValueArray(m_aUnderlaySwitches);
        ar.ReadValueArray(m_aUnderlayLayerMasks);
        std::vector<float> aFloorValues;
        ar.ReadValueArray(aFloorValues);
        for (std::size_t i = 0; i < m_aFloors.size(); ++i)
            m_aFloors[i].m_fValue = i < aFloorValues.size() ? aFloorValues[i] : 0.0f;
    }
    else
    {
        const std::size_t nFloors = m_aFloorElevation.size();
        m_aUnderlaySwitches.assign(nFloors, 0);
        m_aUnderlayLayerMasks.assign(nFloors, 255);
        for (SFloorRecord& floor : m_aFloors)
            floor.m_fValue = 0.0f;
    }
    if (v >= DOC_V35_DEFAULT_DEVICES && m_strModelCode == DEFAULT_DEVICES_MODEL_CODE)
    {
        delete r.m_pDefaultDevices;
        r.m_pDefaultDevices = nullptr;
        ar >> r.m_pDefaultDevices;
        ar.ClaimOwnership(r.m_pDefaultDevices);
    }
    if (v >= DOC_V36_SETTINGS)
    {
        ar >> r.m_fSetting74;
        Int(ar, r.m_nSetting75);
    }
    if (v >= DOC_V37_NAMED_LISTS)
    {
        std::uint32_t nLists;
        ar >> nLists;
        ar.CheckCount(nLists, 3);
        for (std::uint32_t i = 0; i < nLists; ++i)
        {
            std::string strName;
            CElementList list;
            ar >> strName;
            ReadElementObjects(ar, list);
            auto it = std::find_if(r.m_NamedLists.begin(), r.m_NamedLists.end(),
                                   [&](const auto& entry) { return entry.first == strName; });
            if (it != r.m_NamedLists.end())
                it->second = std::move(list);   // a later equal name replaces the earlier list
            else
                r.m_NamedLists.emplace_back(strName, std::move(list));
        }
    }
    if (v >= DOC_V38_THROUGHPUT)
    {
        EnsureRecord(r.m_pThroughPutRecorder, "CThroughPutRecorder")->Serialize(ar);
        if (auto* pOwned = dynamic_cast<CDocumentOwnedRecord*>(r.m_pThroughPutRecorder.get()))
            pOwned->SetDocument(this);
    }
    if (v >= DOC_V39_TEXTS)
        for (int i = 0; i < 3; ++i)
            ar >> r.m_strTexts[i];
    if (v >= DOC_V40_TEXT)
        ar >> r.m_strTexts[3];

    // The element list, then the work after it. A damaged list opens with what was read.
    r.m_nVersionField = v;
    m_nLoadedVersion = v;
    bool bComplete = true;
    try
    {
        ReadElementList(ar, v);
    }
    catch (const CArchiveException& e)
    {
        ShowMessageBox(std::string(e.what()).substr(0, 255), MB_OK | MB_ICONWARNING);
        bComplete = false;
    }
    r.m_nVersionField = DOC_VERSION;
    m_bPartlyRead = !bComplete;
    FinishLoad(ar, bComplete);
}

void CQoremuDoc::ReadElementList(CArchive& ar, int v)
{
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CGLElement* p;
        ar >> p;
        if (p == nullptr)
            continue;   // an element that was not created leaves no entry
        ar.ClaimAsReader(p); // the document owns it; an element listed twice is damage
        p->SetDocument(this);
        m_ElementList.Append(p);
    }

    // Post-load processing, in list order.
    CElementList aObsolete;
    for (CGLElement* p : m_ElementList.ToVector())
    {
        CGLElement* pParent = p->m_pParentDevice;
        if (pParent != nullptr && !IsKindOfClassName(pParent, "CGLMovableRack")
            && !IsKindOfClassName(pParent, "CGLConveyerBlock") && !m_ElementList.Contains(pParent))
        {
            // An orphan: its holder is not in the model. It goes without a word.
            p->m_pParentDevice = nullptr;
            p->m_bLock = 0;
            UnregisterElement(p);
            ar.ReleaseOwnership(p);   // no longer the document's: deleted with the unreachable
            continue;
        }
        if (p->IsObsolete())
        {
            aObsolete.push_back(p);
            continue;
        }
        const bool bAnchorKnown = m_AnchorList.Contains(p);
        RegisterElement(p, true);
        if (!bAnchorKnown && IsKindOfClassName(p, "CGLAnchorPoint"))
            m_AnchorList.Remove(p);   // anchor points come from their own list in the file
    }
    if (!aObsolete.empty())
    {
        ShowMessageBox("Obsolute Device is found!\nDelete Device", MB_OK);
        for (CGLElement* p : aObsolete)
        {
            ar.ForgetLoadedObject(p);   // removal deletes it; the cleanup after loading must not see it
            RemoveElement(p, 0);
        }
    }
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
}

// After reading (complete or not): links to elements outside the model are cleared, what the
// archive made and nothing keeps is deleted, and the queued fix-ups run.
void CQoremuDoc::FinishLoad(CArchive& ar, bool bComplete)
{
    KeepUnownedRecords(ar);
    const auto isLive = [&](const CGLElement* p) { return m_ElementList.Contains(p); };
    // Elements the archive made that are neither in the model nor owned by one of its records,
    // found before anything is purged (purging deletes connection records the table lists).
    std::vector<CGLElement*> aUnreachable;
    for (CObject* p : ar.GetLoadedObjects())
    {
        // Claimed first: an owner may have deleted what it claimed when its record failed.
        if (ar.IsClaimed(p) || !p->IsKindOf(RUNTIME_CLASS(CGLElement)))
            continue;
        auto* pElement = static_cast<CGLElement*>(p);
        if (!isLive(pElement))
            aUnreachable.push_back(pElement);
    }

    for (CGLElement* p : m_ElementList.ToVector())
        PurgeElement(*p, isLive);
    PurgeList(m_SelectionList, isLive);
    PurgeList(m_AuxElementList, isLive);
    PurgeList(m_CameraArray, isLive);
    for (CGLElement* p : m_AnchorList.ToVector())
        if (!isLive(p))
            m_AnchorList.Remove(p);
    PurgeList(m_Record.m_TranslationSources, isLive);
    PurgeList(m_Record.m_TranslationTargets, isLive);
    for (auto& [strName, list] : m_Record.m_NamedLists)
        PurgeList(list, isLive);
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

    // The unreachable elements lose every pointer to one another first, so no destructor
    // follows a pointer to an element deleted before it.
    for (CGLElement* p : aUnreachable)
    {
        PurgeElement(*p, [](const CGLElement*) { return false; });
        p->m_pDocument = nullptr;
    }
    for (CGLElement* p : aUnreachable)
        delete p;
    if (!bComplete)
        return;
    RunPostLoadFixups();
}

// Floor arrays: one value array per floor setting, in this order: x size, z size, elevation,
// x offset, z offset, plate switch, plate red, green, blue.
void CQoremuDoc::WriteFloorArrays(CArchive& ar)
{
    std::vector<double> aSizeX, aSizeZ, aOffsetX, aOffsetZ;
    std::vector<std::int32_t> aPlate;
    std::vector<float> aRed, aGreen, aBlue;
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
    ar.WriteValueArray(aSizeX);
    ar.WriteValueArray(aSizeZ);
    ar.WriteValueArray(m_aFloorElevation);
    ar.WriteValueArray(aOffsetX);
    ar.WriteValueArray(aOffsetZ);
    ar.WriteValueArray(aPlate);
    ar.WriteValueArray(aRed);
    ar.WriteValueArray(aGreen);
    ar.WriteValueArray(aBlue);
}

void CQoremuDoc::ReadFloorArrays(CArchive& ar)
{
    std::vector<double> aSizeX, aSizeZ, aElevation, aOffsetX, aOffsetZ;
    std::vector<std::int32_t> aPlate;
    std::vector<float> aRed, aGreen, aBlue;
    ar.ReadValueArray(aSizeX);
    ar.ReadValueArray(aSizeZ);
    ar.ReadValueArray(aElevation);
    ar.ReadValueArray(aOffsetX);
    ar.ReadValueArray(aOffsetZ);
    ar.ReadValueArray(aPlate);
    ar.ReadValueArray(aRed);
    ar.ReadValueArray(aGreen);
    ar.ReadValueArray(aBlue);
    if (aElevation.empty() || aElevation.size() > static_cast<std::size_t>(MAX_FLOORS))
        throw CArchiveException(CArchiveException::generic,
                                "The model file is damaged: it holds " + std::to_string(aElevation.size()) + " floors.");
    SetFloorElevations(aElevation);
    // A shorter array than the elevations leaves its floors at their defaults.
    for (std::size_t i = 0; i < m_aFloors.size(); ++i)
    {
        SFloorRecord& f = m_aFloors[i];
        if (i < aSizeX.size()) f.m_dSizeX = aSizeX[i];
        if (i < aSizeZ.size()) f.m_dSizeZ = aSizeZ[i];
        if (i < aOffsetX.size()) f.m_dOffsetX = aOffsetX[i];
        if (i < aOffsetZ.size()) f.m_dOffsetZ = aOffsetZ[i];
        if (i < aPlate.size()) f.m_bPlate = aPlate[i];
        if (i < aRed.size()) f.m_fPlateR = aRed[i];
        if (i < aGreen.size()) f.m_fPlateG = aGreen[i];
        if (i < aBlue.size()) f.m_fPlateB = aBlue[i];
    }
}
