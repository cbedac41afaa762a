// The rack's archive record, type defaults and properties.
#include "data/LabelRecords.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/VirtualZaikoInfo.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Saves and loads a rack through one Serialize routine, and offers the rack's settings as profile
// defaults and as named properties. Storing and reading walk the same field order, with steps
// gated by the record version, so old records stay readable. A read then runs a repair pass that
// fills in what an older record lacks, brings the per-cell arrays to the length of m_CellLoads,
// and rebuilds derived geometry last. The profile and property methods work through the class's
// setters rather than the archive, and share only the fields with Serialize.
enum : int
{
    RACK_V2_BARRIER = 2,
    RACK_V3_CELLS = 3,
    RACK_V4_MATRIX = 4,
    RACK_V5_FLAGS = 5,
    RACK_V6_REVERSE = 6,
    RACK_V7_INPUT_POSITION = 7,
    RACK_V8_PALLET_VISIBLE_KEPT = 8,
    // This step adds no field to the record. It marks the version below which a read forces
    // m_nShowMark1 to 1.
    RACK_V9_AUTO_PALLET = 9,
    RACK_V10_COLOURS = 10,
    RACK_V11_POST_COLOURS = 11,
    RACK_V12_VIRTUAL_STOCK = 12,
    RACK_V13_MISSING_PRODUCTS = 13,
    RACK_V14_LEVELS_SPANS = 14,
    RACK_V15_GROUP_NAME = 15,
    RACK_V16_DISABLE_MAX_LEVEL = 16,
    RACK_V17_PLATES = 17,
    RACK_V18_FIXED_ANSWER = 18,
    RACK_V19_ATTACHED = 19,
    RACK_V20_CSV = 20,
    RACK_V21_OWN_LEVEL_HEIGHTS = 21,
    RACK_V22_BAY_STEP = 22,
    RACK_V23_INFINITE_SUPPLY = 23,
    RACK_V24_RESERVATIONS = 24,
    RACK_V25_LOAD_DRAW_MODE = 25,
    RACK_V26_NEXT_FREE_CELL = 26,
    // Must name the newest step, since this is the number handed to SerializeVersion. A new field
    // needs a new step at the end and a gate in Serialize. Renumbering an existing step would make
    // old records read at the wrong offsets.
    RACK_VERSION = RACK_V26_NEXT_FREE_CELL,
};

void ColorField(CArchive& ar, float (&c)[3])
{
    ar.Field(c[0]);
    ar.Field(c[1]);
    ar.Field(c[2]);
}

// Per cell: 0, or 1 and the cell's list of objects, the form every model saved so far holds.
// Reading checks the count against what the archive still holds.
template <class T> void CellListsField(CArchive& ar, std::vector<std::vector<T*>*>& lists)
{
    // The two branches must mirror each other: count, then per cell a 32-bit presence flag, then
    // the list only when the flag is not 0. A null entry and an empty list stay distinct, as the
    // first writes 0 and the second writes 1 and a list without objects.
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(lists.size()));
        for (std::vector<T*>* p : lists)
        {
            ar << static_cast<std::int32_t>(p != nullptr ? 1 : 0);
            if (p != nullptr)
                ar.WriteObjectList(*p);
        }
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    // Each cell takes at least its 4-byte flag, so a count of 1000 needs 4000 more bytes. The
    // check comes before assign, so a damaged count cannot cause a huge allocation.
    ar.CheckCount(nCount, 4);
    // This overwrites the old pointers without deleting them, so the caller has to clear the lists
    // before a read.
    lists.assign(nCount, nullptr);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::int32_t bPresent = 0;
        ar >> bPresent;
        if (bPresent == 0)
            continue;
        // The new list is stored in its slot before it is filled, so it is still reachable from
        // the member if the read throws.
        lists[i] = new std::vector<T*>;
        ar.ReadOwnedObjectList(*lists[i]);
    }
}
} // namespace

void CGLRack::Serialize(CArchive& ar)
{
    // The base class part comes first in the record, ahead of the rack's own version number.
    CGLElement::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(RACK_VERSION, "CGLRack");
    // After a read the rack in memory has the current layout whatever the record held, so the
    // member takes the newest number. The gates below go on using nVer, the record's own version.
    if (!bStore)
        m_nRackVersion = RACK_VERSION;
    // These floats and the integers after them have no version gate: every record holds them, in
    // exactly this order. Reordering either list would shift all later values in saved models.
    for (float* p : {&m_fCellLength, &m_fCellHeight, &m_fCellWidth, &m_fRackSeparation,
                     &m_fRackBarDiameter, &m_fRack1stLevelHeight, &m_fRackCount})
        ar.Field(*p);
    for (int* p : {&m_nSpanCount, &m_nSpanCellCount, &m_nLevelCount, &m_nBayCount, &m_nReserved,
                   &m_nStartBayNumber, &m_nStockKubun})
        ar.Field(*p);
    // Refuses oversized counts before any cell is cleared or allocated. The product is taken in
    // double, since 100000 levels times 100000 bays is 10^10 and would overflow a 32-bit int.
    // Writing the test as !(m_fRackCount <= MAX_COUNT) also rejects NaN, for which a plain > would
    // be false.
    if (!bStore &&
        (std::max({m_nSpanCount, m_nSpanCellCount, m_nLevelCount, m_nBayCount}) > MAX_COUNT ||
         !(m_fRackCount <= MAX_COUNT) ||
         static_cast<double>(m_nLevelCount) * m_nBayCount * m_fRackCount > MAX_CELLS))
        throw CArchiveException(CArchiveException::generic,
                                "CGLRack " + m_strName + ": its counts of bays, levels and spans " +
                                    "are beyond any rack (the record is damaged)");
    ar.Field(nVer, RACK_V2_BARRIER, m_bBarrier);
    // The cell count is written in the archive's count form, as every model saved so far holds it.
    if (nVer >= RACK_V3_CELLS)
    {
        if (bStore)
        {
            ar.WriteCount(static_cast<std::uint32_t>(m_CellLoads.size()));
            for (CElementList* p : m_CellLoads)
            {
                ar << static_cast<std::int32_t>(p != nullptr ? 1 : 0);
                if (p != nullptr)
                    ar.WriteObjectList(*p);
            }
        }
        else
        {
            // Has to run before the assign below, which replaces every pointer in m_CellLoads with
            // null.
            ClearCells();
            const std::uint32_t nCount = ar.ReadCount();
            ar.CheckCount(nCount, 4);
            m_CellLoads.assign(nCount, nullptr);
            for (std::uint32_t i = 0; i < nCount; ++i)
            {
                std::int32_t bPresent = 0;
                ar >> bPresent;
                if (bPresent == 0)
                    continue;
                m_CellLoads[i] = new CElementList;
                ar.ReadObjectList(*m_CellLoads[i]);
            }
        }
    }
    if (nVer >= RACK_V4_MATRIX)
        m_LocalMatrix.Serialize(ar);
    if (nVer >= RACK_V5_FLAGS)
    {
        // The flags pass through the archive as signed 32-bit values, so they are copied out and
        // back. When storing, the copy back leaves them unchanged.
        std::vector<std::int32_t> flags(m_CellFlags.begin(), m_CellFlags.end());
        ar.ValueArray(flags);
        m_CellFlags.assign(flags.begin(), flags.end());
    }
    ar.Field(nVer, RACK_V6_REVERSE, m_bReverseCellOrder);
    ar.Field(nVer, RACK_V7_INPUT_POSITION, m_fRackInputPosition);
    // Set here because the load draw mode of older records is derived from m_nShowMark1 further
    // down. A version 7 record therefore ends up with draw mode 1.
    if (!bStore && nVer < RACK_V8_PALLET_VISIBLE_KEPT)
        m_nShowMark1 = 1;
    ar.Field(nVer, RACK_V9_AUTO_PALLET, m_nAutoPalletGeneration);
    if (nVer >= RACK_V10_COLOURS)
    {
        ar.Field(m_nForm2);
        ColorField(ar, m_EmptyCellColor);
        // The record counts colours, not floats: 30 floats are written as 10. When reading, the
        // value set here is replaced by the one from the archive.
        std::uint32_t nColors = static_cast<std::uint32_t>(m_CellColors.size() / 3);
        ar.Field(nColors);
        if (!bStore)
        {
            // One colour is three 4-byte floats, hence 12 bytes each. The array is sized before
            // the loop, so the same loop writes when storing and reads exactly three floats per
            // colour when reading.
            ar.CheckCount(nColors, 12);
            m_CellColors.assign(static_cast<std::size_t>(nColors) * 3, 0.0f);
        }
        for (float& f : m_CellColors)
            ar.Field(f);
        ColorField(ar, m_MarkerColor);
    }
    if (nVer >= RACK_V11_POST_COLOURS)
    {
        ColorField(ar, m_PostColor1);
        ColorField(ar, m_PostColor2);
        ar.Field(m_nAuxValue);
    }
    if (nVer >= RACK_V12_VIRTUAL_STOCK)
    {
        // CellListsField overwrites the pointers it finds, so the old lists have to go first. The
        // missing-product lists below follow the same rule.
        if (!bStore)
            ClearVirtualStockLists();
        CellListsField(ar, m_VirtualStockLists);
    }
    if (nVer >= RACK_V13_MISSING_PRODUCTS)
    {
        if (!bStore)
            ClearMissingProductLists();
        CellListsField(ar, m_MissingProductLists);
    }
    if (nVer >= RACK_V14_LEVELS_SPANS)
    {
        ar.ValueArray(m_LevelHeights);
        ar.ValueArray(m_SpanLengths);
        // The flag belongs to version 14, while the m_OwnLevelHeights array came with version 21.
        // Records from 14 to 20 hold the flag without the array.
        ar.Field(m_bOwnLevelHeights);
    }
    ar.Field(nVer, RACK_V15_GROUP_NAME, m_strGroupName);
    ar.Field(nVer, RACK_V16_DISABLE_MAX_LEVEL, m_bDisableMaxLevel);
    ar.Field(nVer, RACK_V17_PLATES, m_dPlateHeight);
    ar.Field(nVer, RACK_V17_PLATES, m_dPlateWidth);
    ar.Field(nVer, RACK_V17_PLATES, m_dPlateElevation);
    ar.Field(nVer, RACK_V18_FIXED_ANSWER, m_nFixedAnswer);
    if (nVer >= RACK_V19_ATTACHED)
    {
        if (bStore)
        {
            // If the rack has an active child list, that list's m_pCopiedObject is written in
            // place of m_pAttachedElement. A read puts whichever was stored into
            // m_pAttachedElement.
            const CElementChildList* pCopy = GetActiveChildList(*this);
            ar.WriteObject(pCopy ? pCopy->m_pCopiedObject : m_pAttachedElement);
        }
        else
            m_pAttachedElement = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        ar.Field(m_bForkAccessLimit);
    }
    ar.Field(nVer, RACK_V20_CSV, m_nCsvCode);
    ar.Field(nVer, RACK_V20_CSV, m_nCsvFlags);
    if (nVer >= RACK_V21_OWN_LEVEL_HEIGHTS)
        ar.ValueArray(m_OwnLevelHeights);
    ar.Field(nVer, RACK_V22_BAY_STEP, m_bBayStepMode);
    ar.Field(nVer, RACK_V22_BAY_STEP, m_nBayStep);
    if (!bStore && m_bBayStepMode > 1)
        ShowMessageBox("hoge"); // the record reads on, the mode counting as on
    ar.Field(nVer, RACK_V23_INFINITE_SUPPLY, m_bInfiniteSupply);
    if (nVer >= RACK_V24_RESERVATIONS)
    {
        ar.ValueArray(m_CellReservations);
        ar.Field(m_nMaxLoadsPerCell);
    }
    else if (!bStore)
        m_CellReservations.assign(m_CellLoads.size(), 0);
    // Up to version 24 the draw mode was not saved and follows m_nShowMark1: any non-zero value
    // gives 1, zero gives 0. It must come after the version 8 step, which may change m_nShowMark1.
    if (!bStore && nVer <= RACK_V24_RESERVATIONS)
        m_nLoadDrawMode = m_nShowMark1 != 0 ? 1 : 0;
    ar.Field(nVer, RACK_V25_LOAD_DRAW_MODE, m_nLoadDrawMode);
    ar.Field(nVer, RACK_V26_NEXT_FREE_CELL, m_nNextFreeCell);
    if (bStore)
        ar.WriteObjectList(m_OwnedObjects);
    else
    {
        // The rack owns these objects, so those it held before the read are deleted before the
        // list is refilled. Clearing the list alone would leak them.
        for (CObject* p : m_OwnedObjects)
            delete p;
        m_OwnedObjects.clear();
        ar.ReadOwnedObjectList(m_OwnedObjects);
    }
    // Everything below repairs a rack that has just been read. Storing must not reach it, as it
    // alters the rack.
    if (bStore)
        return;

    // A record from before the cells were saved holds none: the rack has the empty cells its
    // counts make, not those of the rack it was read into.
    if (nVer < RACK_V3_CELLS)
    {
        // The counts are validated before RebuildCells makes cells from them. The later call
        // covers records of all versions.
        ValidateDimensions();
        RebuildCells();
    }
    // Every cell array as long as the cell list, so no index runs past one of them.
    const std::size_t nCells = m_CellLoads.size();
    // Resizing keeps what was read and pads or cuts the end: with 10 cells, 8 saved flags gain two
    // zeros, and 12 lose the last two. It has to follow RebuildCells, which can change the number
    // of cells.
    m_CellFlags.resize(nCells, 0u);
    // The read pallets hold their delays: the first sub-step builds the removals' table.
    ClearPalletRemovals();
    // The table is cleared and the mark reset before the flags are scanned, so that whatever
    // NotePalletRemovalMarked records for this rack is not wiped again.
    m_bPalletRemovalsStale = false;
    if (std::any_of(m_CellFlags.begin(), m_CellFlags.end(),
                    [](std::uint32_t n) { return (n & RACK_CELL_PALLET_REMOVAL) != 0; }))
        NotePalletRemovalMarked();
    m_CellReservations.resize(nCells, 0);
    // Colours are three floats per cell, so 10 cells need 30. Cells beyond the saved colours get
    // 0, 0, 0.
    m_CellColors.resize(nCells * 3, 0.0f);
    // A record without cell colours leaves the cells in the empty-cell colour, not black.
    if (nVer < RACK_V10_COLOURS)
        for (std::size_t i = 0; i + 2 < m_CellColors.size(); i += 3)
        {
            m_CellColors[i] = m_fColor3R;
            m_CellColors[i + 1] = m_fColor3G;
            m_CellColors[i + 2] = m_fColor3B;
        }
    TraceCellWithoutColour();
    ValidateDimensions();
    // Taken after ValidateDimensions, so the previous counts equal the final ones and the load
    // itself does not look like a change of spans.
    m_nPrevSpanCount = m_nSpanCount;
    m_nPrevSpanCellCount = m_nSpanCellCount;
    // Records before version 14 hold neither level heights nor span lengths, so these cannot come
    // from the archive. This needs the validated counts from above.
    if (nVer < RACK_V14_LEVELS_SPANS)
        RebuildGeometry();
    // A carrousel has no end plates to size.
    if (nVer < RACK_V17_PLATES && dynamic_cast<CGLCarrousel*>(this) == nullptr)
        UpdatePlateGeometry();
    // Runs last, once counts and geometry are settled, and for records of every version, including
    // those whose matrix was read.
    UpdateLocalMatrix();
}

// ---- Type defaults ----

void CGLRack::ExchangeProfileDefaults(int bWrite)
{
    // Passes two callbacks that cover the same keys: the first writes the rack's current values,
    // the second brings profile values in through setters. A key added to one has to be added to
    // the other with the same spelling.
    ExchangeProfileSection(
        bWrite, "Rack",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileBool(s, f, "Barrier", m_bBarrier != 0);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRack1stLevelHeight);
            WriteProfileFloat(s, f, "RackInputPosition", m_fRackInputPosition);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileColor3(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileForm(s, f, "Form_2", m_nForm2);
            WriteProfileBool(s, f, "PalletVisible", m_nShowMark1 != 0);
            WriteProfileBool(s, f, "DisableMaxLevel", m_bDisableMaxLevel != 0);
            WriteProfileBool(s, f, "ReverseCellOrder", m_bReverseCellOrder != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            using C = CGLRack;
            using E = CGLElement;
            SyncProfileBool(s, f, "Barrier", this, &C::SetBarrier, true);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", this, &C::GetRack1stLevelHeight,
                             &C::SetRack1stLevelHeight);
            SyncProfileFloat(s, f, "RackInputPosition", this, &C::GetRackInputPosition,
                             &C::SetRackInputPosition);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileColor3(s, f, this);
            // The cast to the base class makes the object's type agree with the base-class getter
            // and setter passed beside it. PalletVisible needs it for the same reason.
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            SyncProfileForm(s, f, "Form_2", this, &C::GetForm2, &C::SetForm2);
            SyncProfileBool(s, f, "PalletVisible", static_cast<E*>(this), &E::SetShowMark1, true);
            SyncProfileBool(s, f, "DisableMaxLevel", this, &C::SetDisableMaxLevel, false);
            SyncProfileBool(s, f, "ReverseCellOrder", this, &C::SetReverseCellOrder, false);
            // Each cell keeps its own colour in m_CellColors, so a new colour 3 does not reach the
            // cells by itself. It has to come after SyncProfileColor3, or the cells would be
            // painted in the previous colour.
            SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
        });
}

// ---- Properties ----

void CGLRack::AddClassProperties(CPropertyList& list)
{
    using C = CGLRack;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    // Must follow the base class call, which fills the list that this edits.
    RemoveColor3Properties(list);
    AddLengthProperty(list, "Length", &C::GetCellLength, &C::SetCellLength);
    AddLengthProperty(list, "Height", &C::GetCellHeight, &C::SetCellHeight);
    AddLengthProperty(list, "Width", &C::GetCellWidth, &C::SetCellWidth);
    AddBoolProperty(list, "Barrier", &C::GetBarrier, &C::SetBarrier);
    AddBoolProperty(list, "ReverseCellOrder", &C::GetReverseCellOrder, &C::SetReverseCellOrder);
    AddLengthProperty(list, "RackSeparation", &C::GetRackSeparation, &C::SetRackSeparation);
    AddLengthProperty(list, "RackBarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    // The rack count is a float in memory and in the record, so it is offered as a float property,
    // unlike the other counts.
    AddFloatProperty(list, "RackCount", &C::GetRackCount, &C::SetRackCount);
    AddLengthProperty(list, "Rack1stLevelHeight", &C::GetRack1stLevelHeight,
                      &C::SetRack1stLevelHeight);
    AddLengthProperty(list, "RackInputPosition", &C::GetRackInputPosition,
                      &C::SetRackInputPosition);
    AddIntProperty(list, "SpanCount", &C::GetSpanCount, &C::SetSpanCount);
    AddIntProperty(list, "SpanCellCount", &C::GetSpanCellCount, &C::SetSpanCellCount);
    AddIntProperty(list, "LevelCount", &C::GetLevelCount, &C::SetLevelCount);
    AddIntProperty(list, "BayCount", &C::GetBayCount, &C::SetBayCount);
    AddIntProperty(list, "Bank", &E::GetBank, &E::SetBank);
    AddIntProperty(list, "StartBayNumber", &C::GetStartBayNumber, &C::SetStartBayNumber);
    AddIntProperty(list, "StockKubun", &C::GetStockKubun, &C::SetStockKubun);
    AddIntProperty(list, "AutoPalletGeneration", &C::GetAutoPalletGeneration,
                   &C::SetAutoPalletGeneration);
    AddIntProperty(list, "MaxOfAccess", &E::GetMaxOfAccess, &E::SetMaxOfAccess);
    AddFloorProperty(list, "Floor", &E::GetFloorField, &E::SetFloorField);
}

void CGLRack::GetStandardProperties(CPropertyList& list)
{
    using C = CGLRack;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The generic groups are removed before the rack adds its own. "Dimention" is both removed
    // here and added again below, so the reverse order would take out the rack's group. The
    // spelling is the lookup key and has to match in all places.
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Layer"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "RackSeparation", &C::GetRackSeparation, &C::SetRackSeparation);
    AddLengthProperty(dim, "BarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    AddLengthProperty(dim, "Rack1stLevelHeight", &C::GetRack1stLevelHeight,
                      &C::SetRack1stLevelHeight);
    AddLengthProperty(dim, "RackInputPosition", &C::GetRackInputPosition, &C::SetRackInputPosition);
    // The third argument names an entry already in the list, so "Dimention" has to be added before
    // this group, and "Form2" before "Location".
    CPropertyList& cell = AddPropertyGroup(list, "Dimention-RackCell", "Dimention")->GetChildren();
    AddLengthProperty(cell, "Length", &C::GetCellLength, &C::SetCellLength);
    AddLengthProperty(cell, "Height", &C::GetCellHeight, &C::SetCellHeight);
    AddLengthProperty(cell, "Width", &C::GetCellWidth, &C::SetCellWidth);
    AddIntProperty(list, "Form2", &C::GetForm2, &C::SetForm2);
    CPropertyList& loc = AddPropertyGroup(list, "Location", "Form2")->GetChildren();
    AddIntProperty(loc, "SpanCount", &C::GetSpanCount, &C::SetSpanCount);
    AddIntProperty(loc, "SpanCellCount", &C::GetSpanCellCount, &C::SetSpanCellCount);
    AddIntProperty(loc, "LevelCount", &C::GetLevelCount, &C::SetLevelCount);
    AddIntProperty(loc, "BayCount", &C::GetBayCount, &C::SetBayCount);
    AddBoolProperty(list, "Barrier", &C::GetBarrier, &C::SetBarrier);
    AddBoolProperty(list, "PalletVisible", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "DisableMaxLevel", &C::GetDisableMaxLevel, &C::SetDisableMaxLevel);
    AddBoolProperty(list, "ReverseCellOrder", &C::GetReverseCellOrder, &C::SetReverseCellOrder);
    AddBoolProperty(list, "ForkAccessLimit", &C::GetForkAccessLimit, &C::SetForkAccessLimit);
    // This list calls the entry "AutoPalletGenerate", while AddClassProperties uses
    // "AutoPalletGeneration". Both reach the same getter and setter, so a lookup by name has to
    // use the spelling of its own list.
    AddIntProperty(list, "AutoPalletGenerate", &C::GetAutoPalletGeneration,
                   &C::SetAutoPalletGeneration);
}
