// The picking job-request router: batch files and their delivery units, the choice of a unit for
// a manager by picking areas, the stamping of the cart with its containers, and its record.
#include "control/jobs/GLPickingJobRequestRouter.h"

#include "control/GLBatchOperator.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/Oricon.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Safeguards.h"

// Assigns delivery units of a picking batch file to the job managers that ask for work.
// ReceiveTextJob takes a batch path and either queues it or has LoadBatch read it into groups of
// rows, one group per unit, with bit strings of picking areas for managers and units. TransferStep
// then pairs the chosen manager with an undelivered unit whose areas overlap, stamps the cart of
// the front request, hangs containers on it and forwards the request. ReportUnitComplete strikes
// finished units off the list and ReleaseBatchFile frees the router for the next pending file. The
// bit strings, delivery states and unit list are the state these steps share, and Serialize keeps
// them in the record.
IMPLEMENT_SERIAL(CGLPickingJobRequestRouter, CGLJobRequestRouter, VERSIONABLE_SCHEMA | 2)

namespace
{
// Each value is compared with the version word of a stored record, so existing numbers must keep
// their meaning; a new block of fields takes the next number and goes at the end of the record.
enum : int
{
    PICKING_V1 = 1,           // the version word alone
    PICKING_V2_BATCH = 2,     // + batch, units, maps and the batch reader
    PICKING_V3_FLAGS = 3,     // + container display flags
    PICKING_V4_PENDING = 4,   // + pending batch files and the terminal filter
    PICKING_V5_AREAS = 5,     // + manager and unit area maps
    PICKING_V6_CHOICE = 6,    // + unit choice mode
    PICKING_V7_JOB_AREAS = 7, // + unit job-area map
    PICKING_V8_PATTERN = 8,   // + picking pattern and column map
};
// The object schema from which the record holds anything of this class.
constexpr unsigned int PICKING_SCHEMA_V2_RECORD = 2;
const std::string kPickingJobRequestRouterRequestConnect = "JobRequestConnect1";
// Both state texts are values of m_DeliveryStates, which is serialized, so changing their spelling
// would leave units of older records matching neither state.
const std::string kDeliver = "DELIVER";
const std::string kNotDeliver = "NOT DELIVER";
// Gives functions that return or bind a const reference something that outlives the call when
// there is no real text.
const std::string kPickingJobRequestRouterEmpty;

// A missing key and a stored empty text give the same result; code that must tell them apart calls
// Find itself, as ChooseUnit does for unit areas.
std::string Lookup(const CMapStringToString& map, const std::string& strKey)
{
    const std::string* p = map.Find(strKey);
    return p != nullptr ? *p : std::string();
}

bool IsPickingReplenishmentManager(CGLElement* p)
{
    return dynamic_cast<CGLPickingHojyuuJM*>(p) != nullptr;
}

// The picking-area numbers of a manager that keeps them; false for any other element.
bool GetPickingAreaNumbersOf(CGLElement* p, std::vector<std::string>& areas)
{
    if (auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(p))
    {
        pPicking->GetPickingAreaNumbers(areas);
        return true;
    }
    if (auto* pBypass = dynamic_cast<CGLBypassPickingJM*>(p))
    {
        pBypass->GetPickingAreaNumbers(areas);
        return true;
    }
    return false;
}
} // namespace

void RegisterPickingJobRequestRouterClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLPickingJobRequestRouter>();
}

// ---- Bit strings ----

std::string MakeBitString(const std::vector<std::string>& numbers)
{
    // Position n - 1 holds number n, and the string is only as long as the highest number needs.
    // {"03", "01"} grows to "001" and then becomes "101". Duplicates set the same character again,
    // and an empty list gives an empty string.
    std::string strBits;
    for (const std::string& s : numbers)
    {
        // Text that does not start with a number converts to 0 and is skipped by the range check,
        // which also keeps n - 1 from going below zero.
        const int n = std::atoi(s.c_str());
        if (n < 1 || n > MAX_BIT_POSITION)
            continue;
        // Grows only: a smaller number arriving later must not cut off bits already set.
        if (strBits.size() < static_cast<std::size_t>(n))
            strBits.resize(static_cast<std::size_t>(n), '0');
        strBits[static_cast<std::size_t>(n - 1)] = '1';
    }
    return strBits;
}

// The strings may differ in length, and positions past the shorter one count as unset. "101" and
// "011" share position 3, while "101" and "01" share nothing. An empty string overlaps nothing, so
// a manager or unit without areas is never matched.
bool BitStringsOverlap(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] == '1' && b[i] == '1')
            return true;
    return false;
}

// False for an empty string as well as for several bits, so "no area" falls on the same side as
// "many areas" when ChooseUnit compares the two.
bool HasSingleBit(const std::string& s)
{
    return std::count(s.begin(), s.end(), '1') == 1;
}

// ---- Construction ----

CGLPickingJobRequestRouter::CGLPickingJobRequestRouter()
{
    // The base router's construction gave the sizes, red and the routing settings.
    CGLPickingJobRequestRouter::InitializeElement();
}

CGLPickingJobRequestRouter::~CGLPickingJobRequestRouter()
{
    // The objects in this map belong to the router, so they have to be deleted here and not merely
    // dropped from the map.
    DeleteMapObjectTrees(m_ObjectMap);
}

void CGLPickingJobRequestRouter::InitializeElement()
{
    m_fColor1G = 0.1f;
    m_fColor1B = 0.4f;
    m_nRouterVersion = PICKING_ROUTER_VERSION;
    m_nContainerFlag1 = m_nContainerFlag2 = 0;
    m_bBatchLoaded = m_bBatchComplete = 0;
    m_strBatchFilePath.clear();
    m_strTerminalFilter.clear();
    ClearBatchMaps();
    m_UnitJobAreas.RemoveAll();
    m_PendingBatches.clear();
    m_nUnitChoiceMode = 0;
    m_pPattern.reset();
    // No pattern is loaded yet, so the column map is the one built without a pattern;
    // ReceiveTextJob replaces it when a batch names its pattern.
    m_anColumn = BuildPickingColumnMap(nullptr);
    // Runs last so that values set by the type defaults are not overwritten by the assignments
    // above.
    LoadTypeDefaults(this);
}

// Drops what was derived from the batch file, including the owned objects. The unit job areas are
// not among it; callers that want them gone clear them separately, as InitializeElement does.
void CGLPickingJobRequestRouter::ClearBatchMaps()
{
    DeleteMapObjectTrees(m_ObjectMap);
    m_DeliveryStates.RemoveAll();
    m_UnitList.clear();
    m_Reader.Clear();
    m_SecondMap.RemoveAll();
    m_ManagerAreas.RemoveAll();
    m_UnitAreas.RemoveAll();
}

int CGLPickingJobRequestRouter::ResetForRun()
{
    CGLJobRequestRouter::ResetForRun();
    // The batch code, pattern name, both batch flags and the unit job areas stay.
    ClearBatchMaps();
    m_strBatchFilePath.clear();
    m_PendingBatches.clear();
    m_pPattern.reset();
    return 1;
}

// ---- The step ----

int CGLPickingJobRequestRouter::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // Switched off first and on again only once a request can be worked on, so every early return
    // before that point leaves the router dark.
    m_bLighten = 0;
    if (m_bPower == 0)
        return 0;
    // An empty queue ends the step before the batch operator is looked for: the answer is the
    // same and the idle step walks no connection.
    if (m_JobQueue.empty())
        return 0;
    // With a batch operator present, requests wait until a batch has been loaded. Without one the
    // step goes on, since nobody would announce a batch.
    if (m_bBatchLoaded == 0 && FindBatchOperator() != nullptr)
        return 0;
    m_bLighten = 1;
    SelectTarget();
    if (m_Candidates.empty())
        return 0;
    for (;;)
    {
        CGLElement* pTarget = ChooseTarget();
        if (pTarget == nullptr)
            return 1;
        // Another router makes its own choice, so the request passes on with no unit marked and no
        // cart stamped here.
        if (CachedCast<CGLJobRequestRouter>(pTarget) != nullptr)
        {
            ForwardJobRequest(pTarget);
            return 1;
        }
        if (CachedCast<CGLJobManager>(pTarget) == nullptr)
            return 1;
        if (const std::string* pUnit = ChooseUnit(pTarget->m_strName))
        {
            // A copy, because the pointer refers to an element of m_UnitList, and the name must
            // stay valid through the calls below even if that list changes.
            const std::string strUnit = *pUnit;
            // Marking the unit takes it out of ChooseUnit's reach at once, so the next request
            // cannot get the same unit. It stays in m_UnitList until ReportUnitComplete removes
            // it.
            m_DeliveryStates.SetAt(strUnit, kDeliver);
            std::vector<std::string> containers, sortings;
            CollectContainers(strUnit, containers, sortings);
            // Has to come before the forwarding: the load is found through the request at the
            // front of the queue.
            CreateContainers(strUnit, containers, sortings);
            ForwardJobRequest(pTarget);
            return 1;
        }
        // No unit fits this manager: it waits for the next batch. Every turn excludes one more
        // candidate, so the loop ends.
        m_ExclusionMap[pTarget->m_strName] = "true";
        // The candidates are chosen anew so that the exclusion just noted takes effect; when none
        // is left the request stays in the queue for a later step.
        SelectTarget();
        if (m_Candidates.empty())
            return 0;
    }
}

// Returns a pointer into m_UnitList, or null if no unit fits or the mode is neither 0 nor 1. Mode
// 0 takes the first fit in list order. In mode 1, a manager with "01" facing units "11", "10" and
// "01" passes over "11" but remembers it, skips "10" for lack of overlap and takes "01"; without
// that last unit it would get "11".
const std::string* CGLPickingJobRequestRouter::ChooseUnit(const std::string& strManager) const
{
    if (m_nUnitChoiceMode != 0 && m_nUnitChoiceMode != 1)
        return nullptr;
    const std::string* pManagerAreas = m_ManagerAreas.Find(strManager);
    const std::string& M =
        pManagerAreas != nullptr ? *pManagerAreas : kPickingJobRequestRouterEmpty;
    const bool bManagerSingle = HasSingleBit(M);
    const std::string* pLast = nullptr;
    for (const std::string& strUnit : m_UnitList)
    {
        const std::string* pState = m_DeliveryStates.Find(strUnit);
        const std::string* pUnitAreas = m_UnitAreas.Find(strUnit);
        // A unit qualifies only if it is still undelivered, has an area entry and shares an area
        // with the manager.
        if (pState == nullptr || *pState != kNotDeliver || pUnitAreas == nullptr ||
            !BitStringsOverlap(*pUnitAreas, M))
            continue;
        if (m_nUnitChoiceMode == 0)
            return &strUnit;
        // Mode 1: a manager of one area prefers a unit of one area, a manager of several areas
        // a unit of several; else the last unit that fits at all.
        if (HasSingleBit(*pUnitAreas) == bManagerSingle)
            return &strUnit;
        pLast = &strUnit;
    }
    return pLast;
}

const std::string& CGLPickingJobRequestRouter::Cell(const CStringArray& row, int nEntry) const
{
    // Column maps come from patterns and archives: an index outside the row reads empty.
    if (nEntry < 0 || nEntry >= COLUMN_COUNT)
        return kPickingJobRequestRouterEmpty;
    // nEntry names a role such as container or location; the map turns it into the column that
    // holds this role in the current pattern.
    const int nColumn = m_anColumn[static_cast<std::size_t>(nEntry)];
    if (nColumn < 0 || static_cast<std::size_t>(nColumn) >= row.m_aTexts.size())
        return kPickingJobRequestRouterEmpty;
    return row.m_aTexts[static_cast<std::size_t>(nColumn)];
}

void CGLPickingJobRequestRouter::CollectContainers(const std::string& strUnit,
                                                   std::vector<std::string>& containers,
                                                   std::vector<std::string>& sortings) const
{
    // Containers and sortings are filled in step, so the same index in both describes one
    // container. A unit without a group leaves both untouched.
    const auto it = m_Reader.m_mapGroups.find(strUnit);
    if (it == m_Reader.m_mapGroups.end())
        return;
    for (const CStringArray* pRow : it->second)
    {
        if (pRow == nullptr)
            continue;
        const std::string& strContainer = Cell(*pRow, CONTAINER_COLUMN);
        // Several rows can name the same container; the first one decides its sorting code and the
        // later ones are skipped.
        if (std::find(containers.begin(), containers.end(), strContainer) != containers.end())
            continue;
        containers.push_back(strContainer);
        sortings.push_back(Cell(*pRow, SORTING_COLUMN));
    }
}

void CGLPickingJobRequestRouter::CreateContainers(const std::string& strUnit,
                                                  const std::vector<std::string>& containers,
                                                  const std::vector<std::string>& sortings)
{
    if (m_pDocument == nullptr || m_JobQueue.empty())
        return;
    // The cart is the load named by the oldest waiting request, the one the caller is about to
    // forward.
    const std::string& strLoad = m_JobQueue.front()->m_strLoadName;
    CGLElement* pLoad = m_pDocument->FindElementByName(strLoad);
    if (pLoad == nullptr)
    {
        // Without its load the unit goes out unstamped and without containers.
        m_pDocument->TraceEvent("no load " + strLoad + " for unit " + strUnit + ".", 1, 14, this);
        return;
    }
    // The cart carries the unit name as its bar code and the unit's job areas, as a bit string, as
    // its branch code.
    pLoad->SetBarCode(strUnit);
    pLoad->SetBranchCode(Lookup(m_UnitJobAreas, strUnit));
    // The area-pattern text, through the element's own setter: loads that keep none ignore it.
    pLoad->SetMarkText(Lookup(m_UnitAreas, strUnit));
    for (std::size_t i = 0; i < containers.size(); ++i)
    {
        auto* p = new CGLOricon;
        int nId = 0;
        // The document supplies the name and writes the matching number into nId, which is why the
        // id is assigned only afterwards.
        p->m_strName = m_pDocument->NewElementName("ORICON_", &nId);
        p->m_nId = nId;
        p->SetShowPendingState(m_nContainerFlag1);
        p->SetShowPendingItems(m_nContainerFlag2);
        p->SetDocument(m_pDocument);
        // Containers take their size, colours and form from the router's own settings.
        p->SetSize(m_fLength, m_fWidth, m_fHeight);
        p->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
        p->SetColor2(m_fColor2R, m_fColor2G, m_fColor2B);
        p->SetLocation(0, 0, 0);
        p->SetSelected(0);
        p->SetForm(m_nForm);
        p->SetParentDevice(pLoad);
        p->SetBarCode(containers[i]);
        // The check covers a sortings list shorter than the containers list; such a container gets
        // an empty code.
        p->SetShiwakeCode(i < sortings.size() ? sortings[i] : std::string());
        m_pDocument->AddElement(p);
        // A load that takes no loads (an order box) is named the containers' holder all the
        // same; the document takes them out of the model with it.
        if (pLoad->AddBox(p) == 0)
            m_pDocument->NoteUnheldLoad(p, pLoad);
    }
}

// ---- Batch files ----

int CGLPickingJobRequestRouter::ReceiveTextJob(const std::string& /*strFirst*/,
                                               const std::string& strPath,
                                               const std::string& /*strThird*/,
                                               const std::string& strFourth)
{
    // An empty filter accepts files for every terminal; otherwise a file for another terminal is
    // turned down and not queued.
    if (!m_strTerminalFilter.empty() && m_strTerminalFilter != strFourth)
        return 0;
    // A held path marks the router as busy. Further files wait in arrival order until
    // ReleaseBatchFile takes the oldest.
    if (!m_strBatchFilePath.empty())
    {
        m_PendingBatches.push_back(strPath);
        return 0;
    }
    std::string strFolder, strName, strBatch, strArea, strPicking, strTerminal;
    SplitFolderAndFileName(strPath, strFolder, strName);
    SplitELocationCode(strName, strBatch, strArea, strPicking, strTerminal);
    m_strBatchCode = strBatch;
    m_strBatchFilePath = strPath;
    m_strPatternName = strPicking;
    // Must precede LoadBatch, which reads the file with the unit column of the map set here.
    LoadPickingPattern(m_strPatternName, m_pPattern, m_anColumn, DocumentOf(m_pDocument));
    m_bBatchLoaded = 1;
    m_bBatchComplete = 0;
    return LoadBatch(strPath);
}

int CGLPickingJobRequestRouter::LoadBatch(const std::string& strPath)
{
    // Everything from the previous batch goes before the new file is read, including candidates
    // and exclusions: a manager no unit fitted before may well fit one now.
    DeleteMapObjectTrees(m_ObjectMap);
    m_DeliveryStates.RemoveAll();
    m_UnitList.clear();
    m_SecondMap.RemoveAll();
    m_Candidates.clear();
    m_ExclusionMap.clear();
    m_Reader.Clear();
    // A file that cannot be read leaves no units; the reader reports it.
    m_Reader.ReadFile(strPath, m_anColumn[UNIT_COLUMN], m_pDocument);
    m_ManagerAreas.RemoveAll();
    m_UnitAreas.RemoveAll();
    // Must run before the units are handled, because BuildUnitAreas reaches CollectJobAreas, which
    // looks up the manager areas.
    BuildManagerAreas();
    // Units enter the list in the reader's key order, which ChooseUnit later follows; keys without
    // rows are left out.
    for (const std::string& strKey : m_Reader.m_listKeys)
    {
        const auto it = m_Reader.m_mapGroups.find(strKey);
        if (it == m_Reader.m_mapGroups.end() || it->second.empty())
            continue;
        BuildUnitAreas(strKey);
        m_UnitList.push_back(strKey);
    }
    for (const std::string& strUnit : m_UnitList)
        m_DeliveryStates.SetAt(strUnit, kNotDeliver);
    return 1;
}

void CGLPickingJobRequestRouter::BuildManagerAreas()
{
    // Connected elements that keep no picking areas get no entry, so ChooseUnit treats them as
    // having none and finds no unit for them.
    for (CConnectionPos pos = FindConnection(this, kPickingJobRequestRouterRequestConnect); pos;)
    {
        CGLElement* p = GetNextConnection(kPickingJobRequestRouterRequestConnect, pos);
        std::vector<std::string> areas;
        if (p != nullptr && GetPickingAreaNumbersOf(p, areas))
            m_ManagerAreas.SetAt(p->m_strName, MakeBitString(areas));
    }
}

void CGLPickingJobRequestRouter::BuildUnitAreas(const std::string& strUnit)
{
    std::vector<std::string> areas;
    const auto it = m_Reader.m_mapGroups.find(strUnit);
    if (it != m_Reader.m_mapGroups.end())
        for (const CStringArray* pRow : it->second)
        {
            if (pRow == nullptr)
                continue;
            // The first two characters of the location are the picking area: "0312" gives "03" and
            // so bit 3, "001". A shorter or empty location is taken as it is, and text that yields
            // no number in range adds no bit.
            const std::string strArea = Cell(*pRow, LOCATION_COLUMN).substr(0, 2);
            if (std::find(areas.begin(), areas.end(), strArea) == areas.end())
                areas.push_back(strArea);
        }
    const std::string strBits = MakeBitString(areas);
    m_UnitAreas.SetAt(strUnit, strBits);
    // Derived from the bits just built, so it is refreshed together with them.
    m_UnitJobAreas.SetAt(strUnit, CollectJobAreas(strBits));
}

// Gathers the job areas of the connected replenishment managers that share a picking area with the
// unit. For a unit with "001", a manager with "011" and job area 2 contributes, giving "01".
// Bypass managers have picking areas too but are passed over here.
std::string CGLPickingJobRequestRouter::CollectJobAreas(const std::string& strUnitAreas)
{
    std::vector<std::string> jobAreas;
    for (CConnectionPos pos = FindConnection(this, kPickingJobRequestRouterRequestConnect); pos;)
    {
        CGLElement* p = GetNextConnection(kPickingJobRequestRouterRequestConnect, pos);
        if (p == nullptr || !IsPickingReplenishmentManager(p))
            continue;
        if (BitStringsOverlap(Lookup(m_ManagerAreas, p->m_strName), strUnitAreas))
            jobAreas.push_back(p->GetJobArea());
    }
    return MakeBitString(jobAreas);
}

int CGLPickingJobRequestRouter::ReleaseBatchFile(const std::string& strPath)
{
    // Only the file currently held can be released; any other path changes nothing and answers 1.
    if (strPath != m_strBatchFilePath)
        return 1;
    // Cleared before the next batch is started, because a held path means busy and would send a
    // newly received file to the queue.
    m_strBatchFilePath.clear();
    if (m_PendingBatches.empty())
        return 0;
    // Copied before the erase, which destroys the stored text.
    const std::string strNext = m_PendingBatches.front();
    m_PendingBatches.erase(m_PendingBatches.begin());
    std::string strFolder, strName, strBatch, strArea, strPicking, strTerminal;
    SplitFolderAndFileName(strNext, strFolder, strName);
    SplitELocationCode(strName, strBatch, strArea, strPicking, strTerminal);
    // The file is announced through the operator only when StartBatch answers nonzero.
    if (StartBatch(strBatch, strNext, strPicking, strTerminal) != 0)
        if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(FindBatchOperator()))
            pOperator->AnnounceBatchFile(strNext, this);
    return 0;
}

void CGLPickingJobRequestRouter::ReportUnitComplete(const std::string& strUnit)
{
    // A unit that is unknown or already reported is ignored, so a repeated report cannot signal
    // the end of the batch twice.
    const auto it = std::find(m_UnitList.begin(), m_UnitList.end(), strUnit);
    if (it == m_UnitList.end())
        return;
    m_UnitList.erase(it);
    if (!m_UnitList.empty())
        return;
    auto* pOperator = dynamic_cast<CGLBatchOperator*>(FindBatchOperator());
    if (pOperator == nullptr)
        return;
    // The parts of the batch name are taken from the held path again, so the path must still be in
    // place when the last unit is reported.
    std::string strFolder, strName, strBatch, strArea, strPicking, strTerminal;
    SplitFolderAndFileName(m_strBatchFilePath, strFolder, strName);
    SplitELocationCode(strName, strBatch, strArea, strPicking, strTerminal);
    // Set before the operator is called, so that anything it does in response already sees this
    // batch as complete.
    m_bBatchComplete = 1;
    pOperator->StartMatchingBatches(strBatch, strArea, strPicking, strTerminal, this);
}

// ---- Accessors ----

std::string CGLPickingJobRequestRouter::GetDeliveryState(const std::string& strUnit) const
{
    return Lookup(m_DeliveryStates, strUnit);
}

std::string CGLPickingJobRequestRouter::GetManagerAreas(const std::string& strManager) const
{
    return Lookup(m_ManagerAreas, strManager);
}

std::string CGLPickingJobRequestRouter::GetUnitAreas(const std::string& strUnit) const
{
    return Lookup(m_UnitAreas, strUnit);
}

std::string CGLPickingJobRequestRouter::GetUnitJobAreas(const std::string& strUnit) const
{
    return Lookup(m_UnitJobAreas, strUnit);
}

// ---- Record ----

void CGLPickingJobRequestRouter::Serialize(CArchive& ar)
{
    const bool bLoading = ar.IsLoading();
    // Taken before the base record, whose own objects set the schema word again.
    const unsigned int nSchema = bLoading ? ar.GetObjectSchema() : PICKING_SCHEMA_V2_RECORD;
    CGLJobRequestRouter::Serialize(ar);
    // Records of the first schema carry nothing of this class.
    if (nSchema < PICKING_SCHEMA_V2_RECORD)
        return;
    const int nVer = ar.SerializeVersion(
        bLoading ? PICKING_ROUTER_VERSION : m_nPickingRecordVersion, "CGLPickingJobRequestRouter");
    // The order of the fields is the record format, the same for reading and writing; moving one
    // makes stored records unreadable.
    if (nVer >= PICKING_V2_BATCH)
    {
        ar.Field(m_strBatchCode);
        ar.Field(m_strBatchFilePath);
        ar.Field(m_strPatternName);
        ar.Field(m_bBatchLoaded);
        ar.Field(m_bBatchComplete);
        ar.StringList(m_UnitList);
        // Emptied before reading so that entries of the present batch do not mix with the stored
        // ones; the owned objects are deleted, not just forgotten.
        if (bLoading)
        {
            m_DeliveryStates.RemoveAll();
            m_SecondMap.RemoveAll();
            DeleteMapObjectTrees(m_ObjectMap);
            m_Reader.Clear();
        }
        m_DeliveryStates.Serialize(ar);
        m_SecondMap.Serialize(ar);
        SerializeOwnedMap(ar, m_ObjectMap);
        m_Reader.Serialize(ar);
    }
    ar.Field(nVer, PICKING_V3_FLAGS, m_nContainerFlag1);
    ar.Field(nVer, PICKING_V3_FLAGS, m_nContainerFlag2);
    if (nVer >= PICKING_V4_PENDING)
    {
        ar.StringList(m_PendingBatches);
        ar.Field(m_strTerminalFilter);
    }
    if (nVer >= PICKING_V5_AREAS)
    {
        if (bLoading)
        {
            m_ManagerAreas.RemoveAll();
            m_UnitAreas.RemoveAll();
        }
        m_ManagerAreas.Serialize(ar);
        m_UnitAreas.Serialize(ar);
    }
    ar.Field(nVer, PICKING_V6_CHOICE, m_nUnitChoiceMode);
    if (nVer >= PICKING_V7_JOB_AREAS)
    {
        if (bLoading)
            m_UnitJobAreas.RemoveAll();
        m_UnitJobAreas.Serialize(ar);
    }
    if (nVer >= PICKING_V8_PATTERN)
    {
        // The flag goes ahead of the pattern so that loading knows whether to create one before
        // its data is read.
        std::int32_t bPattern = m_pPattern != nullptr ? 1 : 0;
        ar.Field(bPattern);
        if (bLoading)
            m_pPattern.reset(bPattern != 0 ? new CPickingPatternInfo : nullptr);
        if (m_pPattern != nullptr)
            m_pPattern->Serialize(ar);
        // The column map is stored even without a pattern, since Cell depends on it. Records below
        // this version leave the map as it was.
        for (int& n : m_anColumn)
            ar.Field<std::int32_t>(n);
    }
    m_nRouterVersion = PICKING_ROUTER_VERSION;
}
