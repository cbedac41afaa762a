// The linear track system: layout tables, rack array, record, properties and run reset.
#include "devices/vehicles/GLLinearTrackSystem.h"

#include "devices/RegisterAllClasses.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "document/UndoCommands.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FieldTable.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/Safeguards.h"

// Keeps the layout and stock of a two-bank rack whose levels are worked by shuttles: which shuttle
// stands on a level and which one serves it, the sections at the four in/out points, and the rack
// array that gives loads their cells. The placed tracks and the sections are the source; the
// serving table and the shipping positions are derived from them and must be refreshed after a
// change to either. Most settings run through one field table that feeds properties, type
// defaults, record and peer messages. Reading a record fills the lists first, then rebuilds the
// array and stores the loads in it.
IMPLEMENT_SERIAL(CGLLinearTrackSystem, CTobrelAutoWH, 1)

namespace
{
// Record versions, each naming the first record that has the data in its note. Serialize compares
// the number read against them, so the values are part of the file format and must not change. New
// data needs a new last entry, with LTS_VERSION set to it. Two entries do not simply add data:
// from version 7 on a colour is no longer read, and version 8 changes how many entries the level
// tables have.
enum : int
{
    LTS_V1 = 1,
    LTS_V3_POINTS = 3,      // + point modes, sections and serving tracks
    LTS_V4_POINT_PLACE = 4, // + point bank, span, far end
    LTS_V5_AUTO = 5,        // + AutoMode
    LTS_V6_WORK = 6,        // + shipping work list
    LTS_V7_NO_COLOR = 7,    // Color1 no longer in the record
    LTS_V8_SIXTY = 8,       // level tables of 60 entries (20 before)
    LTS_V9_CELLS = 9,       // + point cell counts
    LTS_V10_AREA = 10,      // + JobArea, first bank
    LTS_V11_RESERVED = 11,  // + a reserved int
    LTS_V12_LOCATION = 12,  // + location kind and flags
    LTS_V13_STRATEGY = 13,  // + store strategy
    LTS_V14_ORDER = 14,     // + ship-in-order mode, point queues
    LTS_V15_DRAW = 15,      // + pallet draw mode
    LTS_V16_RACK = 16,      // + the loads of the rack array
    LTS_VERSION = LTS_V16_RACK,
};
const char* const LINEAR_TRACK_SYSTEM_SECTION = "LinearTrackSystem";
// Limit handed to SerializeMessageList for the three message lists of the record: reports, updates
// and shipping work.
constexpr std::uint32_t kMaxMessages = 100000;

// The vectors own their messages as plain pointers. Clearing the list after the deletes keeps a
// second call, or a later walk through the list, from reaching freed messages.
void DeleteMessages(std::vector<CMessage*>& list)
{
    for (CMessage* p : list)
        delete p;
    list.clear();
}

// One helper for both directions. When reading, the old entries are dropped first, and null
// references are taken out afterwards, because the users of these lists, such as ClearRacks,
// dereference each entry without a test.
void SerializeElements(CArchive& ar, CElementList& list)
{
    if (ar.IsStoring())
        ar.WriteObjectList(list);
    else
    {
        list.clear();
        ar.ReadObjectList(list);
        std::erase(list, nullptr);
    }
}
} // namespace

namespace
{
// The runs of the system's record that its field table serves, in wire order.
enum : int
{
    // The record is cut into runs because other data lies between them: reserved floats, the
    // element and message lists and the point fields. Serialize calls the runs in this order, and
    // a field's place counts from 0 within its own run.
    LTS_RUN_SPEED,
    LTS_RUN_CELL,
    LTS_RUN_RACK,
    LTS_RUN_COUNTS,
    LTS_RUN_AUTO,
    LTS_RUN_AREA,
    LTS_RUN_DRAW,
};
} // namespace

// The system's fields, each listed once: its property (in the property table's order), its type
// default and the key's place in the section, the record version it came with and its run and
// place in the record, and the name a peer's GetValue and SetValue use. The first colour is the
// element's own field (its keys sit among these in the section); the power and the colour are in
// the element's record.
struct LinearTrackSystemFields
{
    using S = CGLLinearTrackSystem;
    using E = CGLElement;
    // A row carries three independent orders: its position here for the properties, its place in
    // the defaults section, and its place in a record run. The cell length, for example, is the
    // first row, has place 2 in the section and is the second value of the cell run, after the
    // height. Moving a row therefore leaves files readable, while changing a run place or the type
    // of a member does not. Section keys are looked up as text, so their spelling has to stay as
    // it is.
    static constexpr SFieldRow<S> kRows[] = {
        // kind      property, type default, its place, record version [, message name, access]
        {FIELD_LENGTH,
         {"Length", "RackCellLength", 2, LTS_V1},
         &S::GetCellLength,
         &S::SetCellLength,
         {LTS_RUN_CELL, 1, &S::m_fCellLength}},
        {FIELD_LENGTH,
         {"Height", "RackCellHeight", 3, LTS_V1},
         &S::GetCellHeight,
         &S::SetCellHeight,
         {LTS_RUN_CELL, 0, &S::m_fCellHeight}},
        {FIELD_LENGTH,
         {"Width", "RackCellWidth", 4, LTS_V1},
         &S::GetCellWidth,
         &S::SetCellWidth,
         {LTS_RUN_CELL, 2, &S::m_fCellWidth}},
        {FIELD_LENGTH,
         {"RackSeparation", "RackSeperation", 5, LTS_V1},
         &S::GetRackSeparation,
         &S::SetRackSeparation,
         {LTS_RUN_RACK, 0, &S::m_fRackSeparation}},
        {FIELD_LENGTH,
         {"BarDiameter", "RackBarDiameter", 6, LTS_V1},
         &S::GetBarDiameter,
         &S::SetBarDiameter,
         {LTS_RUN_RACK, 2, &S::m_fBarDiameter}},
        {FIELD_LENGTH,
         {"Rack1stLevelHeight", "Rack1stLevelHeight", 7, LTS_V1},
         &S::GetFirstLevelHeight,
         &S::SetFirstLevelHeight,
         {LTS_RUN_RACK, 1, &S::m_fFirstLevelHeight}},
        {FIELD_SPEED,
         {"Speed", "LinearTrackSpeed", 0, LTS_V1},
         &S::GetTrackSpeed,
         &S::SetTrackSpeed,
         {LTS_RUN_SPEED, 0, &S::m_fTrackSpeed}},
        {FIELD_BOOL,
         {"AutoMode", "AutoMode", 1, LTS_V5_AUTO},
         &S::GetAutoMode,
         &S::SetAutoMode,
         {LTS_RUN_AUTO, 0, &S::m_bAutoMode}},
        {FIELD_LENGTH,
         {"DoryLength", "DoryLength", 8, LTS_V1},
         &S::GetDoryLength,
         &S::SetDoryLength,
         {LTS_RUN_RACK, 3, &S::m_fDoryLength}},
        {FIELD_LENGTH,
         {"DoryHeight", "DoryHeight", 9, LTS_V1},
         &S::GetDoryHeight,
         &S::SetDoryHeight,
         {LTS_RUN_RACK, 4, &S::m_fDoryHeight}},
        {FIELD_LENGTH,
         {"DoryWidth", "DoryWidth", 10, LTS_V1},
         &S::GetDoryWidth,
         &S::SetDoryWidth,
         {LTS_RUN_RACK, 5, &S::m_fDoryWidth}},
        {FIELD_LENGTH,
         {"DoryPlatformLength", "DoryPlatformLength", 11, LTS_V1},
         &S::GetDoryPlatformLength,
         &S::SetDoryPlatformLength,
         {LTS_RUN_RACK, 6, &S::m_fDoryPlatformLength}},
        {FIELD_LENGTH,
         {"RailLength", "RailLength", 12, LTS_V1},
         &S::GetRailLength,
         &S::SetRailLength,
         {LTS_RUN_RACK, 7, &S::m_fRailLength}},
        {FIELD_LENGTH,
         {"RailBarHeight", "RailBarHeight", 15, LTS_V1},
         &S::GetRailBarHeight,
         &S::SetRailBarHeight,
         {LTS_RUN_RACK, 9, &S::m_fRailBarHeight}},
        {FIELD_LENGTH,
         {"RailBarWidth", "RailBarWidth", 16, LTS_V1},
         &S::GetRailBarWidth,
         &S::SetRailBarWidth,
         {LTS_RUN_RACK, 10, &S::m_fRailBarWidth}},
        {FIELD_LENGTH,
         {"RailWidth", "RailWidth", 17, LTS_V1},
         &S::GetRailWidth,
         &S::SetRailWidth,
         {LTS_RUN_RACK, 8, &S::m_fRailWidth}},
        {FIELD_LENGTH,
         {"RailPosition", "RailPosition", 13, LTS_V1},
         &S::GetRailPosition,
         &S::SetRailPosition,
         {LTS_RUN_RACK, 11, &S::m_fRailPosition}},
        {FIELD_LENGTH,
         {"RailLevelPosition", "RailLevelPosition", 14, LTS_V1},
         &S::GetRailLevelPosition,
         &S::SetRailLevelPosition,
         {LTS_RUN_RACK, 12, &S::m_fRailLevelPosition}},
        {FIELD_TIME,
         {"DoryTakeTime", nullptr, FIELD_NO_PROFILE, LTS_V1},
         &S::GetDoryTakeTime,
         &S::SetDoryTakeTime,
         {LTS_RUN_RACK, 15, &S::m_fDoryTakeTime}},
        {FIELD_TIME,
         {"DoryPutTime", nullptr, FIELD_NO_PROFILE, LTS_V1},
         &S::GetDoryPutTime,
         &S::SetDoryPutTime,
         {LTS_RUN_RACK, 16, &S::m_fDoryPutTime}},
        {FIELD_INT,
         {"SpanCount", "SpanCount", 18, LTS_V1},
         &S::GetSpanCount,
         &S::SetSpanCount,
         {LTS_RUN_COUNTS, 0, &S::m_nSpanCount}},
        {FIELD_INT,
         {"SpanCellCount", "SpanCellCount", 19, LTS_V1},
         &S::GetSpanCellCount,
         &S::SetSpanCellCount,
         {LTS_RUN_COUNTS, 1, &S::m_nSpanCellCount}},
        {FIELD_INT,
         {"LevelCount", "LevelCount", 20, LTS_V1, "LevelCount", FIELD_MSG_GET},
         &S::GetLevelCount,
         &S::SetLevelCount,
         {LTS_RUN_COUNTS, 2, &S::m_nLevelCount}},
        {FIELD_TIME,
         {"ShippingStartTime", nullptr, FIELD_NO_PROFILE, LTS_V1},
         &S::GetShippingStartTime,
         &S::SetShippingStartTime,
         {LTS_RUN_RACK, 13, &S::m_fShippingStartTime}},
        {FIELD_TIME,
         {"ShippingInterval", nullptr, FIELD_NO_PROFILE, LTS_V1},
         &S::GetShippingInterval,
         &S::SetShippingInterval,
         {LTS_RUN_RACK, 14, &S::m_fShippingInterval}},
        // Saved with the element's own fields (its first show mark), not in this run.
        {FIELD_BOOL,
         {"PalletsVisible", "PalletVisible", 22, FIELD_NOT_RECORDED},
         &S::GetPalletsVisible,
         &S::SetPalletsVisible},
        {FIELD_TEXT,
         {"JobArea", nullptr, FIELD_NO_PROFILE, LTS_V10_AREA},
         &S::GetJobArea,
         &S::SetJobArea,
         {LTS_RUN_AREA, 0, &S::m_strJobArea}},
        {FIELD_COLOR1, {nullptr, "Color1", 21}},
        // Asked by peers, never set: the bay count follows the span counts; the rack has two banks.
        {FIELD_INT,
         {nullptr, nullptr, FIELD_NO_PROFILE, LTS_V1, "BankCount", FIELD_MSG_GET},
         &S::GetBankCount,
         {LTS_RUN_COUNTS, 4, &S::m_nBankCount}},
        {FIELD_INT,
         {nullptr, nullptr, FIELD_NO_PROFILE, LTS_V1, "BayCount", FIELD_MSG_GET},
         &S::GetBayCount,
         {LTS_RUN_COUNTS, 3, &S::m_nBayCount}},
        {FIELD_BOOL,
         {nullptr, nullptr, FIELD_NO_PROFILE, FIELD_NOT_RECORDED, "Power", FIELD_MSG_GET_SET},
         &E::GetPower,
         &E::SetPowerValue},
        // The record only.
        {LTS_V1, {LTS_RUN_RACK, 17, &S::m_fShippingTimer}},
        {LTS_V10_AREA, {LTS_RUN_AREA, 1, &S::m_nFirstBank}},
        {LTS_V11_RESERVED, {LTS_RUN_AREA, 2, &S::m_nReservedInt}},
        {LTS_V12_LOCATION, {LTS_RUN_AREA, 3, &S::m_nLocationKind}},
        {LTS_V12_LOCATION, {LTS_RUN_AREA, 4, &S::m_nLocationFlags}},
        {LTS_V13_STRATEGY, {LTS_RUN_AREA, 5, &S::m_nStoreStrategy}},
        {LTS_V14_ORDER, {LTS_RUN_AREA, 6, &S::m_nShipInOrder}},
        {LTS_V15_DRAW, {LTS_RUN_DRAW, 0, &S::m_nPalletDrawMode}},
    };
};
// Evaluated while compiling, so a table that the check rejects stops the build and never gets as
// far as reading or writing a record.
static_assert(IsSoundFieldTable(LinearTrackSystemFields::kRows));

void RegisterLinearTrackSystemClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLLinearTrackSystem>();
}

CGLLinearTrackSystem::CGLLinearTrackSystem()
{
    CGLLinearTrackSystem::InitializeElement();
}

// Delegates to the default constructor, so the position, name, number and document are put on an
// element that already has its defaults and its rack array.
CGLLinearTrackSystem::CGLLinearTrackSystem(float x, float z, float y, const std::string& strName,
                                           int nNumber, CElementDocServices* pDocument)
    : CGLLinearTrackSystem()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

// Owned data goes first, then the elements of the model that belong to the system. Before each
// RemoveElement the tables and lists here have already let go of the element, so that a deletion
// notice coming back to OnElementDeleted finds nothing left to change under a running loop.
CGLLinearTrackSystem::~CGLLinearTrackSystem()
{
    // The array was built with a pointer to the rule, so it is deleted before the rule. Setting it
    // to null matters as well: ClearRacks runs at the end of this destructor and tests the pointer
    // before it clears the array.
    delete m_pRack;
    m_pRack = nullptr;
    delete m_pRule;
    m_pRule = nullptr;
    DeleteMessages(m_Reports);
    DeleteMessages(m_Updates);
    DeleteMessages(m_ShipWorkList);
    m_ShipWorkKeys.clear();
    for (CElementList& q : m_PointQueue)
        q.clear();
    // Without a document, or while it is closing, no element is removed from here: the loads,
    // sections and tracks are left alone and only this object's pointers to them disappear.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    for (CElementList& list : m_Shipping)
    {
        // The list is emptied by the swap and the loop walks the local copy, so erasing from
        // m_Shipping during a removal cannot invalidate the iteration.
        CElementList gone;
        gone.swap(list);
        for (CGLElement* p : gone)
            m_pDocument->RemoveElement(p, 1);
    }
    for (auto& table : m_Sections)
        for (CGLElement*& p : table)
            if (CGLElement* pSection = p)
            {
                // The place is cleared before the section is removed. The parent link is cut only
                // if it still points here, since a section that has meanwhile been linked to
                // another device must keep that link.
                p = nullptr;
                if (pSection->m_pParentDevice == this)
                    pSection->SetParentLink(nullptr);
                m_pDocument->RemoveElement(pSection, 1);
            }
    for (int i = 0; i < MAX_LEVELS; ++i)
        if (CGLLinearTrack* pTrack = m_Placed[i])
        {
            // A track serving two levels is listed once.
            for (auto& p : m_Placed)
                if (p == pTrack)
                    p = nullptr;
            for (auto& p : m_Serving)
                if (p == pTrack)
                    p = nullptr;
            pTrack->SetParentLink(nullptr);
            m_pDocument->RemoveElement(pTrack, 1);
        }
    // The shipping lists are empty by now, so this call removes the loads of the two work lists.
    ClearRacks(1);
}

// Sets the built-in values, lets the type defaults replace them, and only then derives what
// depends on the final values. A value computed above LoadTypeDefaults is based on the built-in
// sizes: the first level height becomes 0.25 x 1.0 = 0.25 m and the rail length 13 x 1.0 = 13 m.
void CGLLinearTrackSystem::InitializeElement()
{
    m_fTrackSpeed = 4.3333335f;
    m_fCellHeight = m_fCellLength = m_fCellWidth = 1.0f;
    m_fRackSeparation = 2.3f;
    m_fFirstLevelHeight = 0.25f * m_fCellHeight;
    m_fBarDiameter = 0.1f;
    m_fDoryLength = 1.2f;
    m_fDoryHeight = 0.3f;
    m_fDoryWidth = 1.0f;
    m_fDoryPlatformLength = 0.7f;
    m_fRailLength = 13.0f * m_fCellLength;
    m_fRailWidth = 0.9f;
    m_fRailBarHeight = 0.025f;
    m_fRailBarWidth = 0.05f;
    m_fRailPosition = m_fCellLength;
    m_fRailLevelPosition = -0.05f;
    m_fShippingStartTime = 300.0f;
    m_fShippingInterval = 10.0f;
    m_fDoryTakeTime = 5.0f;
    m_fDoryPutTime = 4.0f;
    m_fShippingTimer = 0.0f;
    m_nSpanCount = 3;
    m_nSpanCellCount = 4;
    m_nLevelCount = 6;
    m_nBayCount = 12;
    m_nBankCount = 2;
    const SPoint points[POINTS] = {
        {POINT_STORING, 1, 0, 0, 1},
        {POINT_SHIPPING, 2, 0, 0, 1},
        {POINT_UNUSED, 1, 4, 1, 1},
        {POINT_UNUSED, 2, 4, 1, 1},
    };
    // Only the places of the points are set here. The sections standing at them start as null in
    // the tables below and come later through AttachPointSection, InsertChildAt or a record.
    std::copy(points, points + POINTS, m_Points);
    std::fill(std::begin(m_Placed), std::end(m_Placed), nullptr);
    std::fill(std::begin(m_Serving), std::end(m_Serving), nullptr);
    for (auto& t : m_Sections)
        std::fill(std::begin(t), std::end(t), nullptr);
    for (auto& t : m_Legacy)
        std::fill(std::begin(t), std::end(t), nullptr);
    m_bAutoMode = 1;
    m_nShipInOrder = 0;
    m_nStoreStrategy = 4;
    m_strJobArea.clear();
    m_nFirstBank = 1;
    m_nReservedInt = 0;
    m_nLocationKind = 1;
    m_nLocationFlags = 17;
    SetColor1(0.2f, 0.4f, 0.8f);
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 5.0f;
    m_fRoomLength = 0.0f; // the element's action time
    LoadTypeDefaults(this);
    // Either count may have been replaced by the type defaults, so the product is taken again.
    // With the built-in values it is 3 spans x 4 cells = 12 bays; AttachTrack later hands this
    // number to the shuttles as their cell count.
    m_nBayCount = m_nSpanCount * m_nSpanCellCount;
    // Built after the type defaults: racks of the counts they give, not of the built-in ones,
    // which would refuse the cells beyond them until the model is opened again.
    RebuildRackArray();
    m_nPalletDrawMode = 1;
}

// The bay count has no property of its own, so it has to be derived again when the two counts may
// have changed: 5 spans of 4 cells give 20 bays.
void CGLLinearTrackSystem::OnParametersChanged()
{
    m_nBayCount = m_nSpanCount * m_nSpanCellCount;
}

// The value is kept in the member as well as passed on, because RebuildRackArray makes a new array
// and gives it the search mode from there.
void CGLLinearTrackSystem::SetStoreStrategy(int n)
{
    m_nStoreStrategy = n;
    if (m_pRack != nullptr)
        m_pRack->SetSearchMode(n);
}

void CGLLinearTrackSystem::TraceSystem(const std::string& strText, int nSeverity, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, nSeverity, nKind, this);
}

// ---- Layout tables ----

CGLLinearTrack* CGLLinearTrackSystem::GetPlacedTrack(int nLevel) const
{
    // Levels count from 1 and the table from 0, so level 1 is entry 0; a level outside 1 to
    // MAX_LEVELS gives null. This answers only for the level a shuttle stands on. For the upper
    // level of a double-mode shuttle ask GetServingTrack.
    return nLevel >= 1 && nLevel <= MAX_LEVELS ? m_Placed[nLevel - 1] : nullptr;
}

CGLLinearTrack* CGLLinearTrackSystem::GetServingTrack(int nLevel) const
{
    // With a double-mode shuttle placed on level 2 and none on level 3, level 3 answers that
    // shuttle here, while GetPlacedTrack(3) answers null.
    return nLevel >= 1 && nLevel <= MAX_LEVELS ? m_Serving[nLevel - 1] : nullptr;
}

CGLElement* CGLLinearTrackSystem::GetPointSection(int nPoint, int nLevel) const
{
    // The two arguments count differently: points run from 0 to POINTS - 1, levels from 1 to
    // MAX_LEVELS.
    if (nPoint < 0 || nPoint >= POINTS || nLevel < 1 || nLevel > MAX_LEVELS)
        return nullptr;
    return m_Sections[nPoint][nLevel - 1];
}

// Places a shuttle on a level and overwrites its geometry and times with the system's values, so
// settings made on the shuttle beforehand are lost. The table entry is simply replaced: a shuttle
// already serving the level is taken out of the model by RemoveDisplacedTrack, not by this method.
// A null track or a level out of range changes nothing.
void CGLLinearTrackSystem::AttachTrack(CGLLinearTrack* pTrack, int nLevel)
{
    if (pTrack == nullptr || nLevel < 1 || nLevel > MAX_LEVELS)
        return;
    pTrack->SetParentLink(this);
    pTrack->m_nLevel = nLevel;
    pTrack->SetCellCount(m_nBayCount);
    // The shuttle takes the system's dory and rail settings, placed on its level.
    pTrack->SetDoryLength(m_fDoryLength);
    pTrack->SetDoryHeight(m_fDoryHeight);
    pTrack->SetDoryWidth(m_fDoryWidth);
    pTrack->SetPlatformLength(m_fDoryPlatformLength);
    pTrack->SetRailLength(m_fRailLength);
    pTrack->SetRailWidth(m_fRailWidth);
    pTrack->SetRailHeight(m_fRailBarHeight);
    // The shuttle's bar diameter comes from the width of the rail bar. The system's own
    // m_fBarDiameter belongs to the rack and is not handed on.
    pTrack->SetBarDiameter(m_fRailBarWidth);
    pTrack->SetRailPosition(m_fRailPosition);
    pTrack->SetRailLevelPosition(m_fRailLevelPosition);
    // The cell height comes before the speed and times: their motion settings fit the carriage's
    // height to the system's cells, not to the shuttle's own default cells.
    pTrack->SetCellHeight(m_fCellHeight);
    pTrack->SetTakeTime(m_fDoryTakeTime);
    pTrack->SetPutTime(m_fDoryPutTime);
    pTrack->SetLinearTrackSpeed(m_fTrackSpeed);
    // Height of the level above the floor of the system: with a first level at 0.25 m and cells
    // 1.0 m high, level 3 lies at 0.25 + 2 x 1.0 = 2.25 m.
    pTrack->SetPosition(0.0f, m_fFirstLevelHeight + static_cast<float>(nLevel - 1) * m_fCellHeight,
                        0.0f);
    m_Placed[nLevel - 1] = pTrack;
    UpdateServingTracks();
}

// A null section is accepted and empties the place. The shipping positions are registered again in
// both cases, since they are computed from the sections in the table.
void CGLLinearTrackSystem::AttachPointSection(int nPoint, int nLevel, CGLElement* pSection)
{
    if (nPoint < 0 || nPoint >= POINTS || nLevel < 1 || nLevel > MAX_LEVELS)
        return;
    m_Sections[nPoint][nLevel - 1] = pSection;
    if (pSection != nullptr)
        pSection->SetParentLink(this);
    RegisterShippingPositions();
}

// Derives the serving table completely from the placed tracks and their modes, so it can be called
// at any time and must be called after either changes.
void CGLLinearTrackSystem::UpdateServingTracks()
{
    // The order from top to bottom is needed. With a double-mode shuttle at index 1, the step for
    // index 2 first writes that level's own entry, and the step for index 1 then replaces it with
    // the shuttle from below. Going upwards, the step for index 2 would overwrite the shuttle
    // again, usually with null. A double-mode shuttle on the top level serves that level alone.
    for (int i = MAX_LEVELS - 1; i >= 0; --i)
    {
        m_Serving[i] = m_Placed[i];
        if (m_Placed[i] != nullptr && m_Placed[i]->GetDoubleModeFlag() != 0 && i < MAX_LEVELS - 1)
            m_Serving[i + 1] = m_Placed[i];
    }
}

// Takes out the shuttle that serves a level when another one is to stand there. It looks in the
// serving table, so a new shuttle on level 3 also displaces a double-mode shuttle placed on level
// 2. Passing the serving shuttle itself as pTrack removes nothing, and with a level out of range
// only the serving table is refreshed.
void CGLLinearTrackSystem::RemoveDisplacedTrack(int nLevel, CGLElement* pTrack)
{
    if (nLevel >= 1 && nLevel <= MAX_LEVELS)
    {
        CGLLinearTrack* pOther = m_Serving[nLevel - 1];
        if (pOther != nullptr && pOther != pTrack)
        {
            // One undo step: recorded while the shuttle still holds its level, so that the
            // undo puts it back there.
            CElementRegistryServices* pRegistry = RegistryOf(this);
            if (pRegistry != nullptr)
            {
                pRegistry->BeginUndoGroup();
                pRegistry->RecordElementCommand(pOther, UNDO_DELETE);
            }
            // Both tables can name the shuttle, the serving one twice in double mode, so all
            // entries are searched. They are cleared before the removal so that neither table is
            // left with a pointer to a deleted track.
            for (auto& p : m_Placed)
                if (p == pOther)
                    p = nullptr;
            for (auto& p : m_Serving)
                if (p == pOther)
                    p = nullptr;
            pOther->SetParentLink(nullptr);
            // The shuttle is removed at once only when there is a registry and no run is in
            // progress. During a run, or without a registry, the removal is queued at the document
            // instead.
            if (pRegistry != nullptr && !pRegistry->IsRunning())
                pRegistry->RemoveElement(pOther, 0);
            else if (m_pDocument != nullptr)
                m_pDocument->RemoveElementLater(pOther);
            if (pRegistry != nullptr)
                pRegistry->CommitUndoGroup();
        }
    }
    UpdateServingTracks();
}

// The argument is not needed: a change of mode also affects the level above the shuttle, so the
// whole table is derived again.
void CGLLinearTrackSystem::OnTrackModeChanged(int)
{
    UpdateServingTracks();
}

// Finds a section by name. Both pointers work in two directions: a value of 0 or more on entry
// restricts the search to that point or level index, while a negative value or a null pointer
// leaves it open. On success they receive the place found; on failure they stay as they were. The
// level here is an index from 0, unlike in GetPointSection, so a section on level 4 answers 3.
CGLElement* CGLLinearTrackSystem::FindPointSection(const std::string& strName, int* pPoint,
                                                   int* pLevelIndex)
{
    const int nPoint = pPoint ? *pPoint : -1;
    const int nLevel = pLevelIndex ? *pLevelIndex : -1;
    for (int k = 0; k < POINTS; ++k)
    {
        if (nPoint >= 0 && nPoint != k)
            continue;
        // Only levels within the current level count are searched. A section left in the table
        // above that count is not found.
        for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
        {
            if (nLevel >= 0 && nLevel != i)
                continue;
            CGLElement* p = m_Sections[k][i];
            if (p != nullptr && p->m_strName == strName)
            {
                if (pPoint)
                    *pPoint = k;
                if (pLevelIndex)
                    *pLevelIndex = i;
                return p;
            }
        }
    }
    // The trace shows the limits as they were on entry, with -1 for an open one, which tells a
    // wrong restriction from a name that is not there at all.
    char sz[128];
    std::snprintf(sz, sizeof sz, " nPos=%d Level=%d wkPosMax=%d wkLevelMax=%d", nPoint, nLevel,
                  POINTS, m_nLevelCount);
    TraceSystem(std::string(sz) + " arrived at here.", 1, 12);
    return nullptr;
}

// ---- Rack array ----

void CGLLinearTrackSystem::RebuildRackArray()
{
    // Length of one span along the rack: 4 cells of 1.0 m give 4.0 m. The capacity rule and the
    // array both receive it, so they must be rebuilt together when the cell length or the cells
    // per span change.
    const float fSpan = static_cast<float>(m_nSpanCellCount) * m_fCellLength;
    delete m_pRack;
    m_pRack = nullptr;
    delete m_pRule;
    m_pRule = new CSpanCapacityRule(fSpan, 0, m_nSpanCellCount);
    m_pRack = new CRackSpanArray(this, m_nBankCount, m_nSpanCount, m_nLevelCount, m_nSpanCellCount,
                                 0.0f, fSpan, m_pRule);
    // A new array knows nothing of the search mode, the shipping positions or the blocked spans of
    // the old one. All three are given to it before the loads of the lists are stored.
    m_pRack->SetSearchMode(m_nStoreStrategy);
    RegisterShippingPositions();
    BlockPointSpans();
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2, &m_Shipping[0], &m_Shipping[1]})
    {
        // A load the array refuses is queued for removal; the lists keep only what it holds.
        const CElementList loads = *pList;
        m_pRack->StoreAll(loads);
    }
}

void CGLLinearTrackSystem::RegisterShippingPositions()
{
    // Sections can be attached or deleted while there is no array. Nothing is lost by returning
    // here, because RebuildRackArray registers the positions itself.
    if (m_pRack == nullptr)
        return;
    // The positions are always listed anew from the tables, so a section that has gone leaves no
    // entry behind and one attached twice is not entered twice.
    m_pRack->ResetPreferredPositions();
    for (int i = 0; i < MAX_LEVELS; ++i)
        for (int k = 0; k < POINTS; ++k)
            if (m_Points[k].nMode == POINT_SHIPPING && m_Sections[k][i] != nullptr)
                m_pRack->AddPreferredPosition(i + 1, -GetSectionPosition(k, m_Sections[k][i]));
}

void CGLLinearTrackSystem::BlockPointSpans()
{
    // Span 0 stands for a point that takes no span of the rack, so there is nothing to block. The
    // array must exist here; RebuildRackArray calls this right after making it.
    for (const SPoint& p : m_Points)
        if (p.nMode != POINT_UNUSED && p.nSpan != 0)
            m_pRack->SetSpanEnabled(p.nBank, p.nSpan, 0);
}

// ---- Run reset and removal ----

int CGLLinearTrackSystem::ResetForRun()
{
    DeleteMessages(m_ShipWorkList);
    m_ShipWorkKeys.clear();
    // The point queues have to be emptied here, because ClearRacks leaves them as they are. They
    // do not own the loads, so only the references are dropped.
    for (CElementList& q : m_PointQueue)
        q.clear();
    for (CGLLinearTrack* p : m_Placed)
        if (p != nullptr)
            p->ResetForRun();
    for (CElementList& list : m_Shipping)
    {
        // Loads on their way out are loads of the model: they go with the racks.
        for (CGLElement* p : list)
            m_WorkList.push_back(p);
        list.clear();
    }
    ClearRacks(1);
    // Each run starts its automatic shipping afresh, not part-way through the last run's interval.
    m_fShippingTimer = 0.0f;
    return 1;
}

// Empties the racks and removes the listed loads from the model, at once if bNow is set and
// otherwise through the document's queue. The loads are gathered in a local list and the member
// lists cleared first, so notices that arrive during the removal cannot disturb the loop. Without
// a document only the books are cleared and the loads stay as they are.
void CGLLinearTrackSystem::ClearRacks(int bNow)
{
    CElementList gone;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2, &m_Shipping[0], &m_Shipping[1]})
    {
        gone.insert(gone.end(), pList->begin(), pList->end());
        pList->clear();
    }
    if (m_pRack != nullptr)
        m_pRack->ClearAll();
    // The point queues stay: the pallets already at their shipping point keep their turns, and
    // a pallet removed here leaves its queue when the document deletes it.
    if (m_pDocument == nullptr)
        return;
    for (CGLElement* p : gone)
    {
        // The link is cut only if it still names this system; a load that another device has taken
        // over keeps its parent.
        if (p->m_pParentDevice == this)
            p->SetParentLink(nullptr);
        if (bNow)
            m_pDocument->RemoveElement(p, 1);
        else
            m_pDocument->RemoveElementLater(p);
    }
}

void CGLLinearTrackSystem::DeleteHeldObjects()
{
    // The rack's pallets, the in/out sections and the tracks are parts of the system: they go
    // in the same step, and its undo gives each back to its place (a pallet to its cell).
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2, &m_Shipping[0], &m_Shipping[1]})
        for (CGLElement* p : CElementList(*pList))
            SelectHeldForDeletion(p);
    // Empty places of the tables are passed on as null, here and for the tracks below, so
    // SelectHeldForDeletion has to accept null.
    for (auto& table : m_Sections)
        for (CGLElement* p : table)
            SelectHeldForDeletion(p);
    for (CGLLinearTrack* p : m_Placed)
        SelectHeldForDeletion(p);
}

// Tells where a child is held as a kind and an index, in the form that InsertChildAt takes to put
// it back. The two methods must change together. The tracks, sections and shipping lists are
// searched here; anything else, including a null child, goes to the base class.
int CGLLinearTrackSystem::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    auto answer = [pKind, pIndex](int nKind, int nIndex)
    { return AnswerChildPlace(pKind, pIndex, nKind, nIndex); };
    if (pChild != nullptr)
    {
        for (int i = 0; i < MAX_LEVELS; ++i)
            if (m_Placed[i] == pChild)
            {
                // A shuttle that also serves the level above needs a second level in the same
                // index, stored as its level index plus 1 so that 0 can mean none. At index 2 with
                // index 3 as its second level, the answer is 2 + 4 x LEVEL_STRIDE; serving one
                // level only, it is 2.
                const bool bSecond =
                    i + 1 < MAX_LEVELS && m_Serving[i + 1] == pChild && m_Placed[i + 1] != pChild;
                return answer(PLACE_TRACK, i + (bSecond ? (i + 2) * LEVEL_STRIDE : 0));
            }
        for (int nPoint = 0; nPoint < POINTS; ++nPoint)
            for (int i = 0; i < MAX_LEVELS; ++i)
                if (m_Sections[nPoint][i] == pChild)
                    return answer(PLACE_SECTION, nPoint * LEVEL_STRIDE + i);
        for (int i = 0; i < 2; ++i)
            if (auto it = std::find(m_Shipping[i].begin(), m_Shipping[i].end(), pChild);
                it != m_Shipping[i].end())
                return answer(PLACE_SHIPPING + i, static_cast<int>(it - m_Shipping[i].begin()));
    }
    return CTobrelAutoWH::FindChildPlace(pChild, pKind, pIndex);
}

// Puts a child back at the place FindChildPlace gave, and answers 1 when it was taken and 0 when
// it was refused. Kinds 0 and 1 are lists handled by the base class, the two shipping kinds are
// the lists of this class, and tracks and sections go into the level tables.
int CGLLinearTrackSystem::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == 0 || nKind == 1 || nKind == PLACE_SHIPPING || nKind == PLACE_SHIPPING + 1)
    {
        // Becomes 1 only when the load really entered a list, and the rack is touched only then.
        // If another load meanwhile stands in its cell, that load keeps the cell and the returned
        // one is in the list alone.
        int nAt = -1;
        if (nKind < PLACE_SHIPPING)
            nAt = CTobrelAutoWH::InsertChildAt(pChild, nKind, nIndex);
        else if (pChild != nullptr && !FindChildPlace(pChild, nullptr, nullptr))
        {
            CElementList& list = m_Shipping[nKind - PLACE_SHIPPING];
            InsertObjectAt(list, pChild, nIndex);
            nAt = 1;
        }
        // The pallets of the lists are the rack's: one given back takes its cell again.
        if (nAt == 1 && m_pRack != nullptr &&
            m_pRack->GetLoadAt(pChild->GetBank(), pChild->GetBay(), pChild->GetLevel()) == nullptr)
            m_pRack->StoreLoad(pChild);
        return nAt == 1 ? 1 : 0;
    }
    if (nKind != PLACE_TRACK && nKind != PLACE_SECTION)
        return CTobrelAutoWH::InsertChildAt(pChild, nKind, nIndex);
    int nHeldKind = -1, nHeldIndex = 0;
    if (pChild == nullptr || nIndex < 0 || FindChildPlace(pChild, &nHeldKind, &nHeldIndex))
        return 0; // already held: a swap back must not hold it twice
    // Undoes the packing of FindChildPlace. An index of 2 + 4 x LEVEL_STRIDE gives level index 2
    // and a high part of 4. For a section the high part is the point; for a track it is the second
    // level index plus 1, here index 3.
    const int nLevel = nIndex % LEVEL_STRIDE, nHigh = nIndex / LEVEL_STRIDE;
    if (nLevel >= MAX_LEVELS)
        return 0;
    if (nKind == PLACE_SECTION)
    {
        if (nHigh >= POINTS)
            return 0;
        m_Sections[nHigh][nLevel] = pChild;
        pChild->SetParentLink(this);
        RegisterShippingPositions();
        return 1;
    }
    auto* pTrack = dynamic_cast<CGLLinearTrack*>(pChild);
    // A high part of 0 gives -1, which means that the shuttle served no second level.
    const int nSecond = nHigh - 1;
    if (pTrack == nullptr || nSecond >= MAX_LEVELS)
        return 0;
    // The shuttle that served the level meanwhile serves its own level only.
    CGLLinearTrack* pBefore = m_Serving[nLevel];
    if (pBefore != nullptr && pBefore != pTrack && pBefore->GetDoubleModeFlag() != 0)
        pBefore->SetDoubleModeFlag(0);
    m_Placed[nLevel] = pTrack;
    pTrack->SetParentLink(this);
    UpdateServingTracks();
    // Written after UpdateServingTracks, which fills the whole serving table and would otherwise
    // replace this entry with what it derives from the placed tracks.
    if (nSecond >= 0)
        m_Serving[nSecond] = pTrack;
    return 1;
}

// Drops each reference the system holds to an element that is being deleted. It runs for elements
// the system never held too, and for those the searches simply find nothing.
void CGLLinearTrackSystem::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (m_pRack != nullptr)
        m_pRack->RemoveLoad(pGone);
    for (CElementList* pList :
         {&m_WorkList, &m_WorkList2, &m_Shipping[0], &m_Shipping[1], &m_PointQueue[0],
          &m_PointQueue[1], &m_PointQueue[2], &m_PointQueue[3]})
        std::erase(*pList, pGone);
    bool bSection = false;
    for (auto& table : m_Sections)
        for (CGLElement*& p : table)
            if (p == pGone)
            {
                p = nullptr;
                bSection = true;
            }
    // Registering again is only needed if a section has gone, since the preferred positions depend
    // on no other element that could be deleted.
    if (bSection)
        RegisterShippingPositions();
    for (CGLLinearTrack*& p : m_Placed)
        if (p == pGone)
            p = nullptr;
    // The tracks are told after the entry of a deleted track has been cleared, so that track is
    // not called about its own deletion.
    for (CGLLinearTrack* p : m_Placed)
        if (p != nullptr)
            p->OnElementDeleted(pGone);
    UpdateServingTracks();
    CGLElement::OnElementDeleted(pGone);
}

// ---- Archive ----

void CGLLinearTrackSystem::ReadReferenceTable(CArchive& ar, CGLElement** pTable, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        ar >> pTable[i];
}

// Reads and writes the record in one fixed order, and each step here is a place in the file. Newer
// data is guarded by its version, so fields missing from an older record keep the value the
// element already has. What can be derived is rebuilt at the end, after the counts have been
// checked.
void CGLLinearTrackSystem::Serialize(CArchive& ar)
{
    const auto& aRows = LinearTrackSystemFields::kRows;
    CTobrelAutoWH::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    // A newer record is read as the newest this program knows.
    const int nVer =
        ar.SerializeVersion(LTS_VERSION, CArchive::EVERY_VERSION, "CGLLinearTrackSystem");
    // An older record has 20 entries in each level table. The loops that read them stop there, and
    // the remaining levels stay null because the tables are cleared before reading.
    const int nEntries = nVer < LTS_V8_SIXTY ? 20 : MAX_LEVELS;
    auto reference = [&](auto*& p)
    {
        if (bStoring)
            ar << p;
        else
            ar >> p;
    };
    if (!bStoring)
    {
        std::fill(std::begin(m_Placed), std::end(m_Placed), nullptr);
        for (auto& t : m_Legacy)
            std::fill(std::begin(t), std::end(t), nullptr);
        for (auto& t : m_Sections)
            std::fill(std::begin(t), std::end(t), nullptr);
    }
    // The three tables are interleaved: both legacy references and the placed track of level 1,
    // then those of level 2, and so on. The legacy places are still written although newer records
    // keep their sections further down, since leaving them out would shift all that follows.
    for (int i = 0; i < nEntries; ++i)
    {
        reference(m_Legacy[0][i]);
        reference(m_Legacy[1][i]);
        reference(m_Placed[i]);
    }
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_SPEED);
    ar.Field(m_fReserved[0]);
    ar.Field(m_fReserved[1]);
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_CELL);
    if (!bStoring && nVer < LTS_V7_NO_COLOR)
    {
        float r = 0.0f, b = 0.0f, g = 0.0f;
        // The old record holds the colour as red, blue, green, while SetColor1 takes red, green,
        // blue. Values of 0.2, 0.8, 0.4 in the file thus become SetColor1(0.2, 0.4, 0.8).
        ar >> r >> b >> g;
        SetColor1(r, g, b);
    }
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_RACK);
    ar.Field(m_fReserved[2]);
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_COUNTS);
    SerializeElements(ar, m_Shipping[0]);
    SerializeElements(ar, m_Shipping[1]);
    SerializeMessageList(ar, m_Reports, kMaxMessages, "linear track system record");
    SerializeMessageList(ar, m_Updates, kMaxMessages, "linear track system record");
    if (nVer >= LTS_V3_POINTS)
    {
        // The fields of a point are not stored together: the mode comes here, bank, span and far
        // end with version 4, the cell count with version 9. Joining these loops would change the
        // file layout.
        for (SPoint& p : m_Points)
            ar.Field<std::int32_t>(p.nMode);
        for (auto& table : m_Sections)
            for (int i = 0; i < nEntries; ++i)
                reference(table[i]);
        if (bStoring)
            for (int i = 0; i < nEntries; ++i)
                ar << m_Serving[i];
        else
        {
            // The serving tracks follow from the placed ones.
            CGLElement* pIgnored = nullptr;
            // The references must still be read although they are dropped, or the reading position
            // would be wrong for the fields after them.
            for (int i = 0; i < nEntries; ++i)
                ar >> pIgnored;
            for (auto& t : m_Legacy)
                std::fill(std::begin(t), std::end(t), nullptr);
        }
    }
    else if (!bStoring)
    {
        // Before version 3 there were two sections per level, kept in the legacy tables. They
        // become the sections of points 0 and 1, and the other two points stay empty.
        for (int i = 0; i < nEntries; ++i)
        {
            m_Sections[0][i] = m_Legacy[0][i];
            m_Sections[1][i] = m_Legacy[1][i];
        }
        for (auto& t : m_Legacy)
            std::fill(std::begin(t), std::end(t), nullptr);
    }
    if (nVer >= LTS_V4_POINT_PLACE)
        for (SPoint& p : m_Points)
        {
            ar.Field<std::int32_t>(p.nBank);
            ar.Field<std::int32_t>(p.nSpan);
            ar.Field<std::int32_t>(p.bFarEnd);
        }
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_AUTO);
    if (nVer >= LTS_V6_WORK)
        SerializeMessageList(ar, m_ShipWorkList, kMaxMessages, "linear track system record");
    // Runs for records without a work list too, so that the keys match the list whatever the
    // version.
    if (!bStoring)
        RebuildShipWorkKeys();
    if (nVer >= LTS_V9_CELLS)
        for (SPoint& p : m_Points)
            ar.Field<std::int32_t>(p.nCellCount);
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_AREA);
    if (nVer >= LTS_V14_ORDER)
        for (CElementList& q : m_PointQueue)
            SerializeElements(ar, q);
    SerializeFieldRun(ar, nVer, *this, aRows, LTS_RUN_DRAW);
    // Before the draw mode, whether the pallets were drawn followed their visibility.
    if (!bStoring && nVer < LTS_V15_DRAW)
        m_nPalletDrawMode = m_nShowMark1 ? 1 : 0;
    // Stays empty when there is no array, but is written all the same: a record of version 16 has
    // this list in either case, and the reader can rely on it.
    CElementList stored;
    if (bStoring && m_pRack != nullptr)
        m_pRack->CollectLoads(stored);
    if (nVer >= LTS_V16_RACK)
        SerializeElements(ar, stored);
    if (bStoring)
        return;
    // Counts and sizes that would make the tables or the rack array unusable.
    if (m_nLevelCount < 0 || m_nLevelCount > MAX_LEVELS)
        ThrowDamagedRecord("linear track system record",
                           "level count " + std::to_string(m_nLevelCount),
                           CArchiveException::generic);
    // Checked before the array is built from these numbers. Counts of 0 pass, negative ones and
    // those above MAX_SPAN_COUNT do not, and the bank count has to be exactly 2. A failed check
    // throws, so the rebuild below is not reached.
    if (m_nSpanCount < 0 || m_nSpanCount > MAX_SPAN_COUNT || m_nSpanCellCount < 0 ||
        m_nSpanCellCount > MAX_SPAN_COUNT || m_nBankCount != 2)
        ThrowDamagedRecord("linear track system record",
                           "rack size " + std::to_string(m_nSpanCount) + " x " +
                               std::to_string(m_nSpanCellCount) + " x " +
                               std::to_string(m_nBankCount),
                           CArchiveException::generic);
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    UpdateServingTracks();
    RebuildRackArray();
    // RebuildRackArray has stored the loads of the four lists. This call brings in those that only
    // the array held when the record was written, such as a load that has its cell but is still on
    // its way there.
    m_pRack->StoreAll(stored);
    // The reservers and the point sections may come after this record.
    if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
        pRegistry->AddPostLoadFixup(this);
}

void CGLLinearTrackSystem::AfterLoad()
{
    CTobrelAutoWH::AfterLoad();
    // The array is what knows the loads in question, so without one there is nothing to restore.
    if (m_pRack == nullptr)
        return;
    // The level flags are what the last reserver that asked for a cell left: a model saved
    // while a load it gave a cell is on its way to a storing point (held by the rack array, in
    // no rack list yet) has its reserver's levels taking part again, so that the track there
    // stores the load as in the model saved. A model with no such load keeps them cleared.
    CElementList held;
    m_pRack->CollectLoads(held);
    // True for the first reserver found and false from then on. With two such loads the first call
    // passes true and the second false, so the flag must change only after a reserver was really
    // enabled, not for loads skipped above.
    bool bAlone = true;
    for (CGLElement* pLoad : held)
    {
        // A load in one of the four lists is already in the rack or leaving it and needs no
        // reserver. Only one that the array alone holds is still expected, and the level of its
        // cell leads to the reserver.
        bool bListed = false;
        for (const CElementList* pList :
             {&m_WorkList, &m_WorkList2, &m_Shipping[0], &m_Shipping[1]})
            bListed = bListed || std::find(pList->begin(), pList->end(), pLoad) != pList->end();
        const CGLElement* pReserver = bListed ? nullptr : ReserverOfLevel(pLoad->GetLevel());
        if (pReserver == nullptr)
            continue;
        EnableReserverLevels(pReserver, bAlone);
        bAlone = false;
    }
}

// ---- Properties and type defaults ----

void CGLLinearTrackSystem::AddClassProperties(CPropertyList& list)
{
    // The base class list comes first, because the calls below take out entries it added. The rows
    // of the field table follow in their listed order.
    CTobrelAutoWH::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    AddFieldProperties(list, LinearTrackSystemFields::kRows);
}

// Starts from the common standard list, takes out the groups and entries that do not fit, and adds
// the system's own under partly the same names. The removal has to come first, or it would take
// out the new entries as well. A group that could not be made is skipped together with its
// properties.
void CGLLinearTrackSystem::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using S = CGLLinearTrackSystem;
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Dimention"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "RackSeperation", &S::GetRackSeparation, &S::SetRackSeparation);
        AddLengthProperty(g, "BarDiameter", &S::GetBarDiameter, &S::SetBarDiameter);
        AddLengthProperty(g, "Rack1stLevelHeight", &S::GetFirstLevelHeight,
                          &S::SetFirstLevelHeight);
    }
    // From here on each dimension group names the one added before it, so renaming a group means
    // changing the next call too.
    if (CGLElementParamPropertyGroup* pGroup =
            AddPropertyGroup(list, "Dimention-RackCell", "Dimention"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetCellLength, &S::SetCellLength);
        AddLengthProperty(g, "Height", &S::GetCellHeight, &S::SetCellHeight);
        AddLengthProperty(g, "Width", &S::GetCellWidth, &S::SetCellWidth);
    }
    if (CGLElementParamPropertyGroup* pGroup =
            AddPropertyGroup(list, "Dimention-Dory", "Dimention-RackCell"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetDoryLength, &S::SetDoryLength);
        AddLengthProperty(g, "Height", &S::GetDoryHeight, &S::SetDoryHeight);
        AddLengthProperty(g, "Width", &S::GetDoryWidth, &S::SetDoryWidth);
        AddLengthProperty(g, "PlatformLength", &S::GetDoryPlatformLength,
                          &S::SetDoryPlatformLength);
    }
    if (CGLElementParamPropertyGroup* pGroup =
            AddPropertyGroup(list, "Dimention-Rail", "Dimention-Dory"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetRailLength, &S::SetRailLength);
        AddLengthProperty(g, "Position", &S::GetRailPosition, &S::SetRailPosition);
        AddLengthProperty(g, "LevelPosition", &S::GetRailLevelPosition, &S::SetRailLevelPosition);
        AddLengthProperty(g, "BarHeight", &S::GetRailBarHeight, &S::SetRailBarHeight);
        AddLengthProperty(g, "BarWidth", &S::GetRailBarWidth, &S::SetRailBarWidth);
        AddLengthProperty(g, "Width", &S::GetRailWidth, &S::SetRailWidth);
    }
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Location"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddIntProperty(g, "SpanCount", &S::GetSpanCount, &S::SetSpanCount);
        AddIntProperty(g, "SpanCellCount", &S::GetSpanCellCount, &S::SetSpanCellCount);
        AddIntProperty(g, "LevelCount", &S::GetLevelCount, &S::SetLevelCount);
    }
    // Takes the place of the common Speed entry removed above; this one is bound to the track
    // speed of the system.
    AddSpeedProperty(list, "Speed", &S::GetTrackSpeed, &S::SetTrackSpeed, "Color1");
    AddBoolProperty(list, "AutoMode", &S::GetAutoMode, &S::SetAutoMode);
    AddBoolProperty(list, "PalletVisible", &S::GetPalletsVisible, &S::SetPalletsVisible);
}

// The same rows serve both directions: bWrite decides whether the section is written from this
// element or read into it. Rows marked FIELD_NO_PROFILE, such as the take and put times, have no
// key in the section.
void CGLLinearTrackSystem::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, LINEAR_TRACK_SYSTEM_SECTION,
        [this](const std::string& s, const std::string& f)
        { WriteFieldDefaults(*this, LinearTrackSystemFields::kRows, s, f); },
        [this](const std::string& s, const std::string& f)
        { ReadFieldDefaults(*this, LinearTrackSystemFields::kRows, s, f); });
}

// Peers can ask for the values whose row has a message name: level, bank and bay count, and power.
// Of these only the power can also be set.
bool CGLLinearTrackSystem::GetListedValue(std::string_view strName, CMessageParam& param)
{
    return GetFieldValue(*this, LinearTrackSystemFields::kRows, strName, param);
}

const char* CGLLinearTrackSystem::SetListedValue(std::string_view strName,
                                                 const CMessageParam& param)
{
    const SFieldRow<CGLLinearTrackSystem>* pRow =
        SetFieldValue(*this, LinearTrackSystemFields::kRows, strName, param);
    // Answers the name from the table, not the one passed in. That name is a string literal and
    // stays valid after the call, whereas the view may point into text that does not and need not
    // end in a zero. Null tells the caller that no row took the value.
    return pRow != nullptr ? pRow->names.pszMessage : nullptr;
}
