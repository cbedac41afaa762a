// The controllers of the customer's installation that keep stored settings: defaults and records.
#include "control/controllers/TobrelFamily.h"

#include "control/controllers/GLShippingController2.h"
#include "control/controllers/TobrelBatchController.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementRegistryServices.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

// Gives a group of controllers their default values and the archive code that saves and reloads
// them. Where a class has a private setup function, both its constructor and InitializeElement run
// it, and loading then replaces what the record holds. Each Serialize handles the element part, a
// version number and the neighbour map, with later fields gated by the version so that older
// records still load. Classes derived from CTobrelConnectedController share its Serialize and add
// fields through SerializeOwn. The warehouse controller also owns the objects in its lists and
// deletes them.
IMPLEMENT_SERIAL(CTobrelAutoWHController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelControllerBase, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_DYNAMIC(CTobrelConnectedController, CGLElement)
IMPLEMENT_SERIAL(CTobrelFactoryController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelFloorController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelHiraokiController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelPickingController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelPickingController2, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelStockController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelTrackController, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelTrackController2, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the controllers' own records, each after what it added.
enum : int
{
    WAREHOUSE_V1 = 1,        // the neighbour map
    WAREHOUSE_V2_TABLES = 2, // + tables, lists and numbers
    WAREHOUSE_VERSION = WAREHOUSE_V2_TABLES,
    FLOOR_V1 = 1,         // first number, neighbour map
    FLOOR_V2_NUMBER2 = 2, // + second number
    FLOOR_V3_NUMBER3 = 3, // + third number
    FLOOR_V4_NUMBER4 = 4, // + fourth number
    FLOOR_VERSION = FLOOR_V4_NUMBER4,
    PICKING_V1 = 1,       // the neighbour map
    PICKING_V2_COUNT = 2, // + count
    PICKING_V3_RATE = 3,  // + rate
    TRACK_V1 = 1,         // the neighbour map
    TRACK_V2_FLAG = 2,    // + flag
    TRACK_V3_TIME = 3,    // + time
    TRACK_VERSION = TRACK_V3_TIME,
};

// Changes the document only while loading and only when the archive carries one; otherwise the
// element keeps the one it has.
void TakeDocument(CArchive& ar, CGLElement& element)
{
    if (ar.IsLoading() && ar.m_pElementDocument)
        element.m_pDocument = ar.m_pElementDocument;
}

// Clearing after the deletes leaves no dangling pointers, so a second call on the same list does
// nothing.
void DeleteAll(std::vector<CObject*>& list)
{
    for (CObject* p : list)
        delete p;
    list.clear();
}
} // namespace

// ---- Version and connections ----

void CTobrelConnectedController::Serialize(CArchive& ar)
{
    // The order of these calls is the record's layout. SerializeOwn receives the stored version,
    // so a derived class can leave fields that an older record lacks untouched.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(GetClassVersion(), GetRecordName());
    SerializeElementMap(ar, NeighbourMap2(), this);
    SerializeOwn(ar, nVer);
    TakeDocument(ar, *this);
}

// ---- Automatic warehouse ----

CTobrelAutoWHController::CTobrelAutoWHController()
{
    InitializeWarehouse();
}

CTobrelAutoWHController::~CTobrelAutoWHController()
{
    ClearLists();
}

void CTobrelAutoWHController::InitializeElement()
{
    // The base runs first, so that the warehouse's own values are the ones that remain.
    CTobrelController::InitializeElement();
    InitializeWarehouse();
}

void CTobrelAutoWHController::InitializeWarehouse()
{
    m_nVersion = WAREHOUSE_VERSION;
    m_nModeWord = 4;
    ResetTables();
}

void CTobrelAutoWHController::ClearLists()
{
    for (std::vector<CObject*>& list : m_Lists)
        DeleteAll(list);
    DeleteAll(m_Loads);
}

void CTobrelAutoWHController::ResetTables()
{
    for (CTobrelTableEntry& e : m_TableA)
        e = {};
    for (CTobrelTableEntry& e : m_TableB)
        e = {};
    for (CTobrelTableEntry& e : m_TableC)
        e = {};
    m_aNumbers = {};
    ClearLists();
}

// A version 1 record ends after the neighbour map, so loading one leaves tables, lists and numbers
// as they were.
void CTobrelAutoWHController::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(WAREHOUSE_VERSION, "CTobrelAutoWHController");
    SerializeElementMap(ar, NeighbourMap2(), this);
    if (nVer >= WAREHOUSE_V2_TABLES)
    {
        // Tables A and C go entry by entry, side by side.
        for (int i = 0; i < kTableA; ++i)
        {
            // Each round handles A's text, C's text, A's number, C's number. One index serves both
            // tables because kTableA and kTableC are both 32; if C alone grew, its extra entries
            // would not be stored.
            ar.Field(m_TableA[static_cast<std::size_t>(i)].m_strText);
            ar.Field(m_TableC[static_cast<std::size_t>(i)].m_strText);
            ar.Field(m_TableA[static_cast<std::size_t>(i)].m_nNumber);
            ar.Field(m_TableC[static_cast<std::size_t>(i)].m_nNumber);
        }
        for (CTobrelTableEntry& e : m_TableB)
        {
            ar.Field(e.m_strText);
            ar.Field(e.m_nNumber);
        }
        for (int i = 0; i < 3; ++i)
            ar.Field(m_aNumbers[static_cast<std::size_t>(i)]);
        for (std::vector<CObject*>& list : m_Lists)
        {
            if (ar.IsStoring())
                ar.WriteObjectList(list);
            else
            {
                // The list owns its objects, so those already held are deleted before reading.
                // Null entries are dropped afterwards, so that GetListSize counts only real
                // objects.
                DeleteAll(list);
                ar.ReadOwnedObjectList(list);
                std::erase(list, nullptr);
            }
        }
        // The fourth number follows the lists in the record, apart from the first three; moving it
        // would make existing records unreadable.
        ar.Field(m_aNumbers[3]);
    }
    m_nVersion = WAREHOUSE_VERSION;
    TakeDocument(ar, *this);
}

// ---- Factory ----

void CTobrelFactoryController::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializeFactory();
}

void CTobrelFactoryController::InitializeFactory()
{
    m_nModeWord = 3;
    m_bFlag = 0;
}

// ---- Floor ----

void CTobrelFloorController::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializeFloor();
}

void CTobrelFloorController::InitializeFloor()
{
    m_nVersion = FLOOR_VERSION;
    m_fCycleTime = 5.0f;
    m_aNumbers = {1, 0, 12, 30};
}

void CTobrelFloorController::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(FLOOR_VERSION, "CTobrelFloorController");
    // The first number precedes the map and the other three follow it, each from its own version
    // on. A version 2 record loaded into a new controller fills the first two numbers and leaves
    // 12 and 30 in the others.
    ar.Field(m_aNumbers[0]);
    SerializeElementMap(ar, NeighbourMap2(), this);
    ar.Field(nVer, FLOOR_V2_NUMBER2, m_aNumbers[1]);
    ar.Field(nVer, FLOOR_V3_NUMBER3, m_aNumbers[2]);
    ar.Field(nVer, FLOOR_V4_NUMBER4, m_aNumbers[3]);
    m_nVersion = FLOOR_VERSION;
    TakeDocument(ar, *this);
}

// ---- Picking ----

void CTobrelPickingController::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializePicking();
}

void CTobrelPickingController::InitializePicking()
{
    m_nCount = 40;
    m_fRate = 0.7f;
}

// A version 2 record supplies the count but no rate, so a new controller keeps its 0.7.
void CTobrelPickingController::SerializeOwn(CArchive& ar, int nVer)
{
    ar.Field(nVer, PICKING_V2_COUNT, m_nCount);
    ar.Field(nVer, PICKING_V3_RATE, m_fRate);
}

void CTobrelPickingController2::OnElementDeleted(CGLElement* pGone)
{
    // Drops the link before the pointer can dangle; the base hears of the deletion in either case.
    if (pGone != nullptr && pGone == m_pBatchController)
        m_pBatchController = nullptr;
    CTobrelController::OnElementDeleted(pGone);
}

// ---- Tracks ----

void CTobrelTrackController::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializeTrack();
}

void CTobrelTrackController::InitializeTrack()
{
    m_nVersion = TRACK_VERSION;
    m_bFlag = 1;
    m_fTime = 30.0f;
    m_fLimit = 9999.0f;
}

void CTobrelTrackController::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(TRACK_VERSION, "CTobrelTrackController");
    // Flag and time stand before the neighbour map, the reverse of CTobrelConnectedController's
    // layout, so sharing that Serialize would break stored records.
    ar.Field(nVer, TRACK_V2_FLAG, m_bFlag);
    ar.Field(nVer, TRACK_V3_TIME, m_fTime);
    SerializeElementMap(ar, NeighbourMap2(), this);
    m_nVersion = TRACK_VERSION;
    TakeDocument(ar, *this);
}

// ---- Registration ----

void RegisterTobrelControllerClasses(CRuntimeRegistry& reg)
{
    // CTobrelConnectedController is not added because it is abstract: its GetRecordName is pure
    // virtual, so no object of it can be created.
    reg.Add<CTobrelBatchController>();
    reg.Add<CGLShippingController2>();
    reg.Add<CTobrelAutoWHController>();
    reg.Add<CTobrelControllerBase>();
    reg.Add<CTobrelFactoryController>();
    reg.Add<CTobrelFloorController>();
    reg.Add<CTobrelHiraokiController>();
    reg.Add<CTobrelPickingController>();
    reg.Add<CTobrelPickingController2>();
    reg.Add<CTobrelStockController>();
    reg.Add<CTobrelTrackController>();
    reg.Add<CTobrelTrackController2>();
}
