// The stock's archive record, type defaults and properties.
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Reads and writes the stock's record in a model archive, exchanges its type defaults with a
// profile section and lists its editable properties. Serialize handles the element's part first,
// then the stock's fields in one fixed order, where the numbers below decide which of the later
// fields a record holds. A load ends by copying the stock's sizes to the element's, validating the
// parameters and, for older records, rebuilding the frame. The record touches the members
// directly, while a profile read or a property edit goes through the setters, which keep dependent
// state in step.
enum : int
{
    STOCK_V2_RESERVED_MAP = 2,
    STOCK_V3_GROUP = 3,
    STOCK_V4_MESSAGES = 4,
    STOCK_V5_DELETE_TIME = 5,
    STOCK_V6_PASS_THROUGH = 6,
    STOCK_V7_RESERVED1 = 7,
    STOCK_V8_RESERVED2 = 8,
    STOCK_V9_VIRTUAL_STOCK = 9,
    STOCK_V10_BAY_COUNT = 10,
    STOCK_V11_MISSING_PRODUCTS = 11,
    STOCK_V12_RESERVED3 = 12,
    STOCK_V13_PALLET_VISIBLE = 13,
    STOCK_V14_ACCESS_SWITCH = 14,
    STOCK_V15_PREFIX = 15,
    STOCK_V16_IN_OUT_ANSWER = 16,
    // One number can gate several fields: 17 covers m_nReserved5 and m_nReserved6, 19 the outline
    // with the area's code, name and flag.
    STOCK_V17_RESERVED56 = 17,
    STOCK_V18_SHOW_LOADS = 18,
    STOCK_V19_OUTLINE = 19,
    STOCK_V20_FLOW_RACK = 20,
    STOCK_V21_LAST_RACK = 21,
    STOCK_V22_ACCESS_LIMIT = 22,
    STOCK_V23_MATRIX = 23,
    // The number a store passes to SerializeVersion. A new field needs a new number and a place
    // after the fields already there; changing an old number or position would make saved records
    // be read out of step.
    STOCK_VERSION = STOCK_V23_MATRIX,
};
} // namespace

// One body serves both directions, so the field order stands in one place and reading cannot drift
// from writing. The two directions part at the object lists, at the checks and at members that are
// derived instead of read.
void CGLStock::Serialize(CArchive& ar)
{
    // The workers inside go with the model as the element's second list: reopened mid-run, they
    // keep their places in the order the access limit admits them by.
    const bool bStore = ar.IsStoring();
    if (bStore)
    {
        // Swapping puts the occupants where the element looks for its second list and parks that
        // list's own contents in m_Occupants. The same swap undoes it on both ways out, so a
        // failed save leaves the running model with its lists as they were.
        m_WorkList2.swap(m_Occupants);
        try
        {
            CGLElement::Serialize(ar);
        }
        catch (...)
        {
            m_WorkList2.swap(m_Occupants);
            throw;
        }
        m_WorkList2.swap(m_Occupants);
    }
    else
    {
        // Emptied before the read, so that the swap after it leaves m_WorkList2 empty and no
        // worker from before the load stays among the occupants.
        m_Occupants.clear();
        try
        {
            CGLElement::Serialize(ar);
        }
        catch (...)
        {
            m_WorkList2.clear(); // the workers are the document's, not the stock's to delete
            throw;
        }
        m_Occupants.swap(m_WorkList2);
        // Null entries are dropped here so that code walking the occupants meets real workers. The
        // rest keep their relative order, which the access limit depends on.
        std::erase(m_Occupants, nullptr);
    }
    // Comes after the element's part, so this number governs the stock's own fields alone. On a
    // load it can be lower than STOCK_VERSION, and the tests below then skip what the record does
    // not hold.
    const int nVer = ar.SerializeVersion(STOCK_VERSION, "CGLStock");
    // The order inside these braces is the order in the record; sorting or regrouping the members
    // would change the format.
    for (float* p : {&m_fStockLength, &m_fStockHeight, &m_fStockWidth, &m_fStockGridWidth,
                     &m_fRackSpace, &m_fRackCount})
        ar.Field(*p);
    ar.Field(m_nLastRackNumber);
    ar.Field(m_nAreaNumber);
    // No member receives this 32-bit slot. The call accounts for its place, so that the counts
    // after it are taken from the right position.
    ar.Dropped<std::int32_t>(nVer, STOCK_V20_FLOW_RACK);
    for (int* p : {&m_nSpanCount, &m_nSpanCellCount, &m_nLevelCount, &m_nBayCount})
        ar.Field(*p);
    // Tested right after the counts are read, so a damaged record stops the load before anything
    // is built from them. The largest of the four decides: 3, 4, 5 and MAX_COUNT + 1 throw, while
    // a count equal to MAX_COUNT passes.
    if (!bStore &&
        std::max({m_nSpanCount, m_nSpanCellCount, m_nLevelCount, m_nBayCount}) > CGLRack::MAX_COUNT)
        throw CArchiveException(CArchiveException::generic,
                                "CGLStock " + m_strName +
                                    ": its counts of bays, levels and spans " +
                                    "are beyond any rack (the record is damaged)");
    for (float* p : {&m_fRackLength, &m_fRackHeight, &m_fRackWidth, &m_fRackSeparation,
                     &m_fRackBarDiameter, &m_fRackBeamHeight, &m_fRackScale})
        ar.Field(*p);
    for (int* p :
         {&m_nRackSpanCount, &m_nRackSpanCellCount, &m_nRackLevelCount, &m_nRackStockKubun})
        ar.Field(*p);
    // The reserved map's own record holds nothing (STOCK_V2_RESERVED_MAP).
    ar.Field(nVer, STOCK_V3_GROUP, m_strJobRequestGrp);
    if (nVer >= STOCK_V4_MESSAGES)
    {
        if (bStore)
            ar.WriteObjectList(m_MessageList);
        else
        {
            // The stock owns its messages, so those it already has are cleared before the record's
            // are read in, and the list then holds just what the record brought.
            ClearMessages();
            ar.ReadOwnedObjectList(m_MessageList);
        }
    }
    // Shares number 4 with the message list, so a record that holds the list holds this flag
    // directly after it.
    ar.Field(nVer, STOCK_V4_MESSAGES, m_bDirectEmptyPalletDelete);
    ar.Field(nVer, STOCK_V5_DELETE_TIME, m_fEmptyPalletDeleteTime);
    ar.Field(nVer, STOCK_V6_PASS_THROUGH, m_bStockPassThrough);
    ar.Field(nVer, STOCK_V7_RESERVED1, m_nReserved1);
    ar.Field(nVer, STOCK_V8_RESERVED2, m_nReserved2);
    ar.Field(nVer, STOCK_V9_VIRTUAL_STOCK, m_bVirtualStockMode);
    ar.Field(nVer, STOCK_V10_BAY_COUNT, m_nRackBayCount);
    ar.Field(nVer, STOCK_V11_MISSING_PRODUCTS, m_bMissingProductMode);
    ar.Field(nVer, STOCK_V12_RESERVED3, m_nReserved3);
    ar.Field(nVer, STOCK_V13_PALLET_VISIBLE, m_bPalletVisible);
    ar.Field(nVer, STOCK_V14_ACCESS_SWITCH, m_bForcAccessLimit);
    ar.Field(nVer, STOCK_V15_PREFIX, m_strLocationPrefix);
    ar.Field(nVer, STOCK_V16_IN_OUT_ANSWER, m_nInOutAnswer);
    ar.Field(nVer, STOCK_V17_RESERVED56, m_nReserved5);
    ar.Field(nVer, STOCK_V17_RESERVED56, m_nReserved6);
    // Records before 18 have no such flag. It is then derived from m_nShowMark1, which must have
    // its value by this point: 0 gives 0, and 1 or 5 gives 1.
    if (nVer >= STOCK_V18_SHOW_LOADS)
        ar.Field(m_bShowLoads);
    else if (!bStore)
        m_bShowLoads = m_nShowMark1 != 0 ? 1 : 0;
    // The corners are stored as x, z pairs, x0 z0 x1 z1 and so on, not as one array after the
    // other, so the two fields must stay in the same loop.
    if (nVer >= STOCK_V19_OUTLINE)
        for (int k = 0; k < 4; ++k)
        {
            ar.Field(m_OutlineX[k]);
            ar.Field(m_OutlineZ[k]);
        }
    ar.Field(nVer, STOCK_V19_OUTLINE, m_nAreaCode);
    ar.Field(nVer, STOCK_V19_OUTLINE, m_strAreaName);
    ar.Field(nVer, STOCK_V19_OUTLINE, m_bAreaOutline);
    ar.Field(nVer, STOCK_V20_FLOW_RACK, m_nRackDepthCount);
    ar.Field(nVer, STOCK_V20_FLOW_RACK, m_bFlowRackBarrier);
    ar.Field(nVer, STOCK_V20_FLOW_RACK, m_fRackSlopeHeight);
    ar.Field(nVer, STOCK_V20_FLOW_RACK, m_nFlowRackMode);
    ar.Field(nVer, STOCK_V21_LAST_RACK, m_strLastRackName);
    ar.Field(nVer, STOCK_V22_ACCESS_LIMIT, m_nAccessLimit);
    // From 23 on the frame travels with the record, so a load takes it as saved instead of
    // computing it from the placement.
    if (nVer >= STOCK_V23_MATRIX)
        m_LocalMatrix.Serialize(ar);
    if (!bStore)
    {
        // Once read, the stock counts as current whatever the age of its record.
        m_nVersion = STOCK_VERSION;
        // The element's sizes follow the stock's own, as in SetStockLength and SetStockWidth. They
        // are assigned directly because the setters could rebuild the frame before the parameters
        // are validated.
        m_fLength = m_fStockLength;
        m_fWidth = m_fStockWidth;
        m_fHeight = m_fStockHeight;
        ValidateParameters();
        // Must stay last: the rebuilt outline is computed from m_fLength and m_fWidth, which are
        // set just above, and the racks' frames are renewed along with it.
        if (nVer < STOCK_V23_MATRIX)
            UpdateLocalMatrix();
    }
}

// ---- Type defaults ----

void CGLStock::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLStock;
    using E = CGLElement;
    // Takes one function for writing and one for reading, with bWrite to tell the direction. A key
    // must be spelled alike in both, "RackSeperation" included, or a saved default would not be
    // found again.
    ExchangeProfileSection(
        bWrite, "Stock",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "StockCellWidth", m_fStockWidth);
            WriteProfileFloat(s, f, "StockCellLength", m_fStockLength);
            WriteProfileFloat(s, f, "RackCellLength", m_fRackLength);
            WriteProfileFloat(s, f, "RackCellHeight", m_fRackHeight);
            WriteProfileFloat(s, f, "RackCellWidth", m_fRackWidth);
            WriteProfileFloat(s, f, "RackSeperation", m_fRackSeparation);
            WriteProfileFloat(s, f, "RackBarDiameter", m_fRackBarDiameter);
            WriteProfileFloat(s, f, "RackSlopeHeight", m_fRackSlopeHeight);
            // The time is a float member but goes through the profile as a whole number, so the
            // read side uses the matching SyncProfileFloatWhole.
            WriteProfileWhole(s, f, "EmptyPalletDeleteTime", m_fEmptyPalletDeleteTime);
            WriteProfileWhole(s, f, "RackSpanCount", m_nRackSpanCount);
            WriteProfileWhole(s, f, "RackSpanCellCount", m_nRackSpanCellCount);
            WriteProfileWhole(s, f, "RackLevelCount", m_nRackLevelCount);
            WriteProfileWhole(s, f, "RackBayCount", m_nRackBayCount);
            WriteProfileWhole(s, f, "RackDepthCount", m_nRackDepthCount);
            WriteProfileColor1(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileBool(s, f, "PalletVisible", m_bPalletVisible != 0);
            WriteProfileBool(s, f, "ForcAccessLimit", m_bForcAccessLimit != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            // Each value read goes in through its setter, so a new length or width also reaches
            // the element's size and, where an outline is kept, the frame.
            SyncProfileFloat(s, f, "StockCellWidth", this, &C::GetStockWidth, &C::SetStockWidth);
            SyncProfileFloat(s, f, "StockCellLength", this, &C::GetStockLength, &C::SetStockLength);
            SyncProfileFloat(s, f, "RackCellLength", this, &C::GetRackLength, &C::SetRackLength);
            SyncProfileFloat(s, f, "RackCellHeight", this, &C::GetRackHeight, &C::SetRackHeight);
            SyncProfileFloat(s, f, "RackCellWidth", this, &C::GetRackWidth, &C::SetRackWidth);
            SyncProfileFloat(s, f, "RackSeperation", this, &C::GetRackSeparation,
                             &C::SetRackSeparation);
            SyncProfileFloat(s, f, "RackBarDiameter", this, &C::GetRackBarDiameter,
                             &C::SetRackBarDiameter);
            SyncProfileInt(s, f, "RackSpanCount", this, &C::GetRackSpanCount, &C::SetRackSpanCount);
            SyncProfileInt(s, f, "RackSpanCellCount", this, &C::GetRackSpanCellCount,
                           &C::SetRackSpanCellCount);
            SyncProfileInt(s, f, "RackLevelCount", this, &C::GetRackLevelCount,
                           &C::SetRackLevelCount);
            SyncProfileInt(s, f, "RackBayCount", this, &C::GetRackBayCount, &C::SetRackBayCount);
            SyncProfileColor1(s, f, this);
            // The form's accessors belong to CGLElement, so the object is passed as that type to
            // match them.
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            // The profile uses SetPalletVisibleField, whereas the standard property list edits the
            // same setting through SetPalletVisible.
            SyncProfileBool(s, f, "PalletVisible", this, &C::SetPalletVisibleField, true);
            SyncProfileBool(s, f, "ForcAccessLimit", this, &C::SetForcAccessLimit, true);
            SyncProfileInt(s, f, "RackDepthCount", this, &C::GetRackDepthCount,
                           &C::SetRackDepthCount);
            SyncProfileFloatWhole(s, f, "EmptyPalletDeleteTime", this, &C::GetEmptyPalletDeleteTime,
                                  &C::SetEmptyPalletDeleteTime);
            SyncProfileFloat(s, f, "RackSlopeHeight", this, &C::GetRackSlopeHeight,
                             &C::SetRackSlopeHeight);
            // Runs once after the last key, so the values are judged as a complete set and not
            // while some are still the old ones.
            ValidateParameters();
        });
}

// ---- Properties ----

void CGLStock::AddClassProperties(CPropertyList& list)
{
    using C = CGLStock;
    using E = CGLElement;
    // The element's properties have to be in the list before the second and third colours can be
    // taken out of it.
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    // Bound to the stock's accessors, because writing the element's size alone would leave
    // m_fStockLength, the value the record stores, behind.
    AddLengthProperty(list, "Length", &C::GetStockLength, &C::SetStockLength);
    AddLengthProperty(list, "Height", &C::GetStockHeight, &C::SetStockHeight);
    AddLengthProperty(list, "Width", &C::GetStockWidth, &C::SetStockWidth);
    AddLengthProperty(list, "StockGridWidth", &C::GetStockGridWidth, &C::SetStockGridWidth);
    AddLengthProperty(list, "RackSpace", &C::GetRackSpace, &C::SetRackSpace);
    AddFloatProperty(list, "RackCount", &C::GetRackCount, &C::SetRackCount);
    AddLengthProperty(list, "RackLength", &C::GetRackLength, &C::SetRackLength);
    AddLengthProperty(list, "RackHeight", &C::GetRackHeight, &C::SetRackHeight);
    AddLengthProperty(list, "RackWidth", &C::GetRackWidth, &C::SetRackWidth);
    AddLengthProperty(list, "RackSeparation", &C::GetRackSeparation, &C::SetRackSeparation);
    AddLengthProperty(list, "RackBarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    AddIntProperty(list, "AreaNumber", &C::GetAreaNumber, &C::SetAreaNumber);
    AddIntProperty(list, "RackSpanCount", &C::GetRackSpanCount, &C::SetRackSpanCount);
    AddIntProperty(list, "RackSpanCellCount", &C::GetRackSpanCellCount, &C::SetRackSpanCellCount);
    AddIntProperty(list, "RackLevelCount", &C::GetRackLevelCount, &C::SetRackLevelCount);
    AddIntProperty(list, "RackStockKubun", &C::GetRackStockKubun, &C::SetRackStockKubun);
    AddIntProperty(list, "StockPassThrough", &C::GetStockPassThrough, &C::SetStockPassThrough);
    AddIntProperty(list, "MaxOfAccess", &E::GetMaxOfAccess, &E::SetMaxOfAccess);
    AddStringProperty(list, "JobRequestGrp", &C::GetJobRequestGrp, &C::SetJobRequestGrp);
    AddFloorProperty(list, "Floor", &E::GetFloorField, &E::SetFloorField);
    AddLengthProperty(list, "RackSlopeHeight", &C::GetRackSlopeHeight, &C::SetRackSlopeHeight);
    AddIntProperty(list, "FlowRackMode", &C::GetFlowRackMode, &C::SetFlowRackMode);
    AddIntProperty(list, "RackDepthCount", &C::GetRackDepthCount, &C::SetRackDepthCount);
    AddTimeProperty(list, "EmptyPalletDeleteTime", &C::GetEmptyPalletDeleteTime,
                    &C::SetEmptyPalletDeleteTime);
}

void CGLStock::GetStandardProperties(CPropertyList& list)
{
    using C = CGLStock;
    BuildStandardProperties(list);
    // The general "Dimention" group goes because one of the same name, filled from the stock's
    // accessors, is added below. Removing it after that point would put the new group at risk as
    // well.
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode"})
        RemovePropertyByName(list, psz);
    // Entries added through this reference land inside the group, while those added to the list
    // itself stand beside it.
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &C::GetStockLength, &C::SetStockLength);
    AddLengthProperty(dim, "Width", &C::GetStockWidth, &C::SetStockWidth);
    AddLengthProperty(dim, "RackSeparation", &C::GetRackSeparation, &C::SetRackSeparation);
    AddLengthProperty(dim, "BarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    AddLengthProperty(dim, "SlopeHeight", &C::GetRackSlopeHeight, &C::SetRackSlopeHeight);
    AddTimeProperty(list, "EmptyPalletDeleteTime", &C::GetEmptyPalletDeleteTime,
                    &C::SetEmptyPalletDeleteTime);
    // A group of its own keeps the rack cell's Length and Width apart from the stock's entries of
    // the same names.
    CPropertyList& cell = AddPropertyGroup(list, "Dimention-RackCell", "Dimention")->GetChildren();
    AddLengthProperty(cell, "Length", &C::GetRackLength, &C::SetRackLength);
    AddLengthProperty(cell, "Height", &C::GetRackHeight, &C::SetRackHeight);
    AddLengthProperty(cell, "Width", &C::GetRackWidth, &C::SetRackWidth);
    AddBoolProperty(list, "PalletVisible", &C::GetPalletVisible, &C::SetPalletVisible);
    AddBoolProperty(list, "ForcAccessLimit", &C::GetForcAccessLimit, &C::SetForcAccessLimit);
}
