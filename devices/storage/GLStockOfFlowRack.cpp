// The stock of flow racks: its flow settings, record, type defaults, properties and the store of
// a load into the first lane with room.
#include "devices/storage/GLFlowRack.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// The schema number stays at 1 while the record grows: Serialize tells the layouts apart by a
// version number of its own.
IMPLEMENT_SERIAL(CGLStockOfFlowRack, CGLStock, VERSIONABLE_SCHEMA | 1)

void RegisterFlowRackClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLFlowRack>();
    reg.Add<CGLStockOfFlowRack>();
}

namespace
{
// Each value is the record version that first held the named field, and Serialize hands it to
// Field so that an older record skips what it lacks. A version 3 record, for example, yields the
// lane depth and the barrier but neither slope nor mode. Renumbering a value would misread records
// already stored.
enum : int
{
    SOFR_V1 = 1,
    SOFR_V2_DEPTH = 2,
    SOFR_V3_BARRIER = 3,
    SOFR_V4_SLOPE_MODE = 4,
};
} // namespace

CGLStockOfFlowRack::CGLStockOfFlowRack()
{
    CGLStockOfFlowRack::InitializeElement();
}

// The delegated constructor sets the defaults first, so the arguments override them. The second
// argument becomes the Z position and the third the Y position: (1, 2, 3) gives local X 1, Z 2 and
// Y 3.
CGLStockOfFlowRack::CGLStockOfFlowRack(float x, float y, float z, const std::string& strName,
                                       int nNumber, CElementDocServices* pDocument)
    : CGLStockOfFlowRack()
{
    SetLocalX(x);
    m_fPositionZ = y;
    m_fPositionY = z;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
}

CGLStockOfFlowRack::~CGLStockOfFlowRack() = default;

// These values stand until the type defaults are applied. The barrier is not set here because
// ValidateParameters derives it from the mode, so that call has to follow.
void CGLStockOfFlowRack::SetFlowDefaults()
{
    m_nStockOfFlowRackVersion = STOCK_OF_FLOW_RACK_VERSION;
    m_nFlowDepthCount = 6;
    SetStockHeight(5.0f);
    SetStockLength(0.8f);
    SetStockWidth(1.0f);
    SetColor1(0.3f, 0.7f, 0.3f);
    m_nLastRackNumber = 0;
    m_nRackStockKubun = 1;
    m_nFlowMode = 1;
    m_fFlowSlopeHeight = 0.0f;
}

// The order matters: built-in values, then the barrier derived from them, then the type defaults,
// which SetFlowDefaults would overwrite if it ran later.
void CGLStockOfFlowRack::InitializeElement()
{
    SetFlowDefaults();
    ValidateParameters();
    LoadTypeDefaults(this);
}

void CGLStockOfFlowRack::ValidateParameters()
{
    CGLStock::ValidateParameters();
    // A lane needs at least one slot, so a depth of 0 or less becomes 1.
    if (m_nFlowDepthCount <= 0)
        m_nFlowDepthCount = 1;
    // The barrier follows the mode: mode 2 gives 1, any other value, such as the default 1, gives
    // 0. A barrier set directly is lost at the next validation.
    m_bFlowBarrier = m_nFlowMode == 2 ? 1 : 0;
}

// The result is null when the stock refuses the rack, so a caller has to test it. The lambda adds
// the owning stock to the place, name and number it is given; it builds nothing but flow racks,
// which is what makes the static_cast valid.
CGLFlowRack* AddFlowRackToStock(CGLStock* pStock)
{
    // A stacking stock takes only its lane rows: it refuses the flow rack.
    return static_cast<CGLFlowRack*>(AddNewRackToStock(
        pStock, "FLOW_RACK_",
        [pStock](float x, float fHeight, float z, const std::string& strName, int nNumber,
                 CElementDocServices* pDoc)
        { return new CGLFlowRack(x, fHeight, z, strName, nNumber, pDoc, pStock); }));
}

// Returns 1 when the load was stored and 0 when it was not, in which case the caller still has to
// place it.
int CGLStockOfFlowRack::AddBox(CGLElement* pLoad)
{
    if (m_bPower == 0 || pLoad == nullptr)
        return 0;
    // Only a complete address goes to the base class. Bank 2, bay 3, level 1 is stored there,
    // while bank 2, bay 0, level 1 counts as no address and gets the lane search below.
    if (pLoad->GetBank() > 0 && pLoad->GetBay() > 0 && pLoad->GetLevel() > 0)
        return CGLStock::AddBox(pLoad);
    // Racks are asked in work list order, so an earlier rack with room is preferred to a later
    // one.
    for (CGLElement* p : m_WorkList)
    {
        auto* pRack = CachedCast<CGLFlowRack>(p);
        if (pRack == nullptr)
            continue;
        int nBay = 0, nLevel = 0;
        // The first lane with room counted against its depth (the stock's own search takes
        // empty cells only, so no lane would get a second load); a lane still shifting refuses
        // and is asked again later.
        if (!pRack->FindAndReserveCellForLoad(&nBay, &nLevel, 0))
            continue;
        // The lane is now reserved, so each way out from here must either store the load or give
        // the place back.
        const int nBank = pRack->GetBank();
        int bMerged = 0;
        if (AddBoxToLocation(pLoad, nBank, nBay, nLevel, &bMerged))
            return 1;
        // A lane that refused the load gives back the place reserved for it.
        pRack->ReleaseCellReservation(nBay, nLevel);
        // With the address back at 0 the next call searches for a lane again; a leftover address
        // would send the load down the addressed path above.
        pLoad->SetLocation(0, 0, 0);
        // A refusal ends the call: the racks after this one are not tried until the load is
        // offered again.
        return 0;
    }
    return 0;
}

// ---- Archive ----

void CGLStockOfFlowRack::Serialize(CArchive& ar)
{
    // The base record comes first, and the order of the calls below is the file layout, so a new
    // field belongs after the last one.
    CGLStock::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(STOCK_OF_FLOW_RACK_VERSION, "CGLStockOfFlowRack");
    if (!bStore && nVer < SOFR_V1)
        throw CArchiveException(CArchiveException::generic,
                                "CGLStockOfFlowRack " + m_strName + ": record version " +
                                    std::to_string(nVer) + " is not one this program wrote");
    // A loaded stock counts as current whatever its record's version, since the next store writes
    // the current layout.
    if (!bStore)
        m_nStockOfFlowRackVersion = STOCK_OF_FLOW_RACK_VERSION;
    ar.Field(nVer, SOFR_V2_DEPTH, m_nFlowDepthCount);
    ar.Field(nVer, SOFR_V3_BARRIER, m_bFlowBarrier);
    // A field an older record lacks keeps the value the new stock was given: the slope its type
    // default, the mode 1.
    ar.Field(nVer, SOFR_V4_SLOPE_MODE, m_fFlowSlopeHeight);
    ar.Field(nVer, SOFR_V4_SLOPE_MODE, m_nFlowMode);
    // Tested only once the fields are read, and only on loading. The finite test is needed because
    // a not-a-number slope would slip through any range comparison.
    if (!bStore &&
        (m_nFlowDepthCount > CGLFlowRack::MAX_DEPTH || !std::isfinite(m_fFlowSlopeHeight)))
        throw CArchiveException(CArchiveException::generic,
                                "CGLStockOfFlowRack " + m_strName +
                                    ": its lane depth or slope is beyond any flow rack (the " +
                                    "record is damaged)");
}

// ---- Type defaults ----

void CGLStockOfFlowRack::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLStock;
    using E = CGLElement;
    // The first lambda writes the section and the second reads it, so a setting has to be added to
    // both under the same key.
    ExchangeProfileSection(
        bWrite, "StockOfFlowRack",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "StockCellWidth", GetStockWidth());
            WriteProfileFloat(s, f, "StockCellLength", GetStockLength());
            WriteProfileFloat(s, f, "RackSlopeHeight", m_fFlowSlopeHeight);
            WriteProfileFloat(s, f, "RackCellLength", GetRackLength());
            WriteProfileFloat(s, f, "RackCellHeight", GetRackHeight());
            WriteProfileFloat(s, f, "RackCellWidth", GetRackWidth());
            // The key's spelling is part of the file format and must stay identical in the reading
            // lambda, or stored values are no longer found.
            WriteProfileFloat(s, f, "RackSeperation", GetRackSeparation());
            WriteProfileFloat(s, f, "RackBarDiameter", GetRackBarDiameter());
            WriteProfileWhole(s, f, "EmptyPalletDeleteTime", GetEmptyPalletDeleteTime());
            WriteProfileWhole(s, f, "RackSpanCount", GetRackSpanCount());
            WriteProfileWhole(s, f, "RackSpanCellCount", GetRackSpanCellCount());
            WriteProfileWhole(s, f, "RackLevelCount", GetRackLevelCount());
            WriteProfileWhole(s, f, "RackDepthCount", m_nFlowDepthCount);
            WriteProfileColor1(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
        },
        [this](const std::string& s, const std::string& f)
        {
            // The accessors below are named as members of CGLStock, so the object is passed as
            // that type to match them.
            C* pStock = this;
            SyncProfileFloat(s, f, "StockCellWidth", pStock, &C::GetStockWidth, &C::SetStockWidth);
            SyncProfileFloat(s, f, "StockCellLength", pStock, &C::GetStockLength,
                             &C::SetStockLength);
            SyncProfileFloat(s, f, "RackSlopeHeight", pStock, &C::GetRackSlopeHeight,
                             &C::SetRackSlopeHeight);
            SyncProfileFloat(s, f, "RackCellLength", pStock, &C::GetRackLength, &C::SetRackLength);
            SyncProfileFloat(s, f, "RackCellHeight", pStock, &C::GetRackHeight, &C::SetRackHeight);
            SyncProfileFloat(s, f, "RackCellWidth", pStock, &C::GetRackWidth, &C::SetRackWidth);
            SyncProfileFloat(s, f, "RackSeperation", pStock, &C::GetRackSeparation,
                             &C::SetRackSeparation);
            SyncProfileFloat(s, f, "RackBarDiameter", pStock, &C::GetRackBarDiameter,
                             &C::SetRackBarDiameter);
            SyncProfileFloatWhole(s, f, "EmptyPalletDeleteTime", pStock,
                                  &C::GetEmptyPalletDeleteTime, &C::SetEmptyPalletDeleteTime);
            SyncProfileInt(s, f, "RackSpanCount", pStock, &C::GetRackSpanCount,
                           &C::SetRackSpanCount);
            SyncProfileInt(s, f, "RackSpanCellCount", pStock, &C::GetRackSpanCellCount,
                           &C::SetRackSpanCellCount);
            SyncProfileInt(s, f, "RackLevelCount", pStock, &C::GetRackLevelCount,
                           &C::SetRackLevelCount);
            SyncProfileInt(s, f, "RackDepthCount", pStock, &C::GetRackDepthCount,
                           &C::SetRackDepthCount);
            SyncProfileColor1(s, f, this);
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            // A depth of 0 from the file would build lanes without a slot; the barrier follows.
            ValidateParameters();
        });
}

// ---- Properties ----

void CGLStockOfFlowRack::AddClassProperties(CPropertyList& list)
{
    using C = CGLStock;
    CGLStock::AddClassProperties(list);
    AddLengthProperty(list, "RackSlopeHeight", &C::GetRackSlopeHeight, &C::SetRackSlopeHeight);
    AddIntProperty(list, "FlowRackMode", &C::GetFlowRackMode, &C::SetFlowRackMode);
    AddIntProperty(list, "RackDepthCount", &C::GetRackDepthCount, &C::SetRackDepthCount);
    AddTimeProperty(list, "EmptyPalletDeleteTime", &C::GetEmptyPalletDeleteTime,
                    &C::SetEmptyPalletDeleteTime);
}

void CGLStockOfFlowRack::GetStandardProperties(CPropertyList& list)
{
    // The base class has to fill the list first, since the removals work by name on entries
    // already there.
    CGLStock::GetStandardProperties(list);
    RemovePropertyByName(list, "PalletVisible");
    RemovePropertyByName(list, "ForcAccessLimit");
}

void CGLStockOfFlowRack::ShowContextMenu()
{
    TrackElementMenu(4, 448, this);
}
