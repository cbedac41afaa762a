// The rack's life, its cell arrays, addressing, cell states, reservations and geometry.
#include "devices/storage/GLRack.h"

#include "data/LabelRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLDanDumi.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLMovableRack.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/storage/VirtualZaikoInfo.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLRack, CGLElement, VERSIONABLE_SCHEMA | 1)

void RegisterStorageClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLRack>();
    reg.Add<CGLStock>();
    reg.Add<CGLStockIOpoint>();
    reg.Add<CVirtualZaikoInfo>();
    reg.Add<CZaikoTable>();
    RegisterStockPlacements();
    RegisterKariokiClasses(reg);
    RegisterFlowRackClasses(reg);
    reg.Add<CGLDanDumi>();
    RegisterStackingStockClasses(reg);
    // Carrousels and their stratum records; the racks of movable stocks.
    RegisterCarrouselClasses(reg);
    RegisterMovableRackClasses(reg);
    RegisterMovableStockClasses(reg);
    // The manager that fills the storage devices with their initial inventory.
    reg.Add<CGLStockPalletManager>();
}

CGLRack::CGLRack()
{
    // A virtual call in a constructor reaches this class's version in any case, and the qualified
    // name says so. A derived rack's own initialization does not run from here.
    CGLRack::InitializeElement();
}

// The delegated constructor has already set and loaded the defaults, so what the stock gives
// overwrites them. The derived data is then built again from the final sizes and counts.
CGLRack::CGLRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument, CGLElement* pStock)
    : CGLRack()
{
    // A rack of a stock takes the stock's rack cell sizes, counts and rows; a rack made alone
    // keeps its own settings. Either way it gets its levels, spans and plates.
    PlaceInStock(x, fHeight, y, strName, nNumber, pDocument, pStock);
    if (const CGLStock* p = GetStock())
    {
        TakeStockCellSizes(*p);
        m_fRackCount = p->GetRackScale();
        m_nSpanCount = p->GetRackSpanCount();
        m_nSpanCellCount = p->GetRackSpanCellCount();
        m_nLevelCount = p->GetRackLevelCount();
        m_nBayCount = p->GetRackBayCount();
    }
    // Validation comes before the rebuild because the counts size the cell arrays.
    ValidateDimensions();
    RebuildCells();
    // The rebuild makes every cell black: the cells take the empty-cell colour again.
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    // The plates are placed from the height of the top level, so the levels have to be built
    // before UpdatePlateGeometry runs.
    RebuildGeometry();
    UpdatePlateGeometry();
    UpdateLocalMatrix();
}

// Height and depth go straight into the members and the local matrix is not refreshed here. The
// caller has to run UpdateLocalMatrix afterwards, as the constructor does.
void CGLRack::PlaceInStock(float x, float fHeight, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument, CGLElement* pStock)
{
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
    m_pParentDevice = pStock;
}

void CGLRack::TakeStockCellSizes(const CGLStock& stock)
{
    m_fCellLength = stock.GetRackLength();
    m_fCellHeight = stock.GetRackHeight();
    m_fCellWidth = stock.GetRackWidth();
    m_fRackSeparation = stock.GetRackSeparation();
    m_fRackBarDiameter = stock.GetRackBarDiameter();
}

// The load leaves the document after everything it holds.
void CGLRack::RemoveHeldTree(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    for (CElementList* pList : {&pLoad->GetWorkList(), &pLoad->GetWorkList2()})
    {
        // The list is swapped out before the walk, so a removal that edits the holder's own list
        // cannot upset the iteration.
        CElementList held;
        held.swap(*pList);
        for (CGLElement* p : held)
            RemoveHeldTree(p);
    }
    pLoad->SetParentLink(nullptr);
    m_pDocument->RemoveElement(pLoad, 1);
}

// The rack's own books (cell lists, flags, reservations, removal countdowns) are emptied before
// the first load leaves the document, so whatever a removal sets off finds the rack already empty.
// The list objects stay allocated for reuse.
void CGLRack::RemoveStoredLoads()
{
    CElementList loads;
    loads.swap(m_WorkList);
    for (CElementList* p : m_CellLoads)
        if (p != nullptr)
            p->clear();
    std::fill(m_CellFlags.begin(), m_CellFlags.end(), 0u);
    std::fill(m_CellReservations.begin(), m_CellReservations.end(), 0);
    ClearPalletRemovals(); // the pallets leave the document
    m_bPalletRemovalsStale = false;
    for (CGLElement* p : loads)
        RemoveHeldTree(p);
}

// A rack removed on its own (not with the selection, which takes what it holds first) takes the
// loads still in its cells, its in/out points and its attached strip out of the document with
// it, whether it is deleted or kept by the undo history; while the document closes they go with
// everything else.
void CGLRack::OnRemovedFromDocument()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // With the selection's loads gone first there is nothing to take: the cells keep their flags
    // and reservations (a storage request sent for an empty cell, a load on its way), which an
    // undone delete gives back with the rack, as the stock's jobs for them stay.
    if (!m_WorkList.empty() ||
        std::any_of(m_CellLoads.begin(), m_CellLoads.end(),
                    [](const CElementList* p) { return p != nullptr && !p->empty(); }))
        RemoveStoredLoads();
    CElementList children;
    children.swap(m_WorkList2);
    for (CGLElement* p : children)
        if (p != nullptr)
        {
            // The link is cut just for children that still name this rack as their parent; one
            // that has another parent keeps it.
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 1);
        }
    // The member is null before the removal starts, so a second pass finds nothing to remove.
    if (CGLElement* pAttached = std::exchange(m_pAttachedElement, nullptr))
        m_pDocument->RemoveElement(pAttached, 1);
}

CGLRack::~CGLRack()
{
    // A rack deleted without having been listed.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        RemoveStoredLoads();
    for (CObject* p : m_OwnedObjects)
        delete p;
    m_OwnedObjects.clear();
    // This frees the per-cell lists, not the loads they point to; those were dealt with above or
    // belong to the closing document.
    ClearCells();
    ClearVirtualStockLists();
    ClearMissingProductLists();
}

// The order matters: base values first, then this class's defaults, then the saved type defaults
// over them. Levels, spans, plates and the matrix are derived from the result and so come last.
void CGLRack::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
    // A rack placed alone is drawn and measured from its own settings.
    RebuildGeometry();
    UpdatePlateGeometry();
    UpdateLocalMatrix();
}

void CGLRack::SetDefaults()
{
    m_nRackVersion = 26;
    m_fCellLength = m_fCellHeight = m_fCellWidth = 1.1f;
    m_fRackSeparation = 2.2f;
    m_fRackBarDiameter = 0.05f;
    m_fRackCount = 1.0f;
    m_fRackInputPosition = 0.65f;
    m_nSpanCount = 3;
    m_nSpanCellCount = 4;
    m_nLevelCount = 3;
    m_nBayCount = 12;
    // With the default counts, 3 levels by 12 bays by 1 row, the rebuild makes 36 cells, and 3
    // spans of 4 cells cover the 12 bays.
    ValidateDimensions();
    RebuildCells();
    SetColor1(0.2f, 0.4f, 0.8f);
    SetColor2(1.0f, 0.0f, 0.0f);
    // The remembered counts start equal to the current ones, so UpdateSpans sees no edit on a
    // fresh rack.
    m_nPrevSpanCount = m_nSpanCount;
    m_nPrevSpanCellCount = m_nSpanCellCount;
    m_fCycleTime = 5.0f;
    m_nNextFreeCell = 0;
    m_nBank = 1;
    m_nStartBayNumber = 1;
    m_nStockKubun = 0;
    m_bBarrier = 1;
    m_nAutoPalletGeneration = 0;
    m_bReverseCellOrder = 0;
    SetColor3(0.2f, 0.2f, 0.2f);
    // The rebuild above left the colours black, and colour 3 has just been set, so this has to
    // follow both.
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    m_nForm2 = 0;
    m_nAuxValue = 0;
    std::fill_n(m_PostColor1, 3, 0.5f);
    std::fill_n(m_PostColor2, 3, 0.3f);
    m_bOwnLevelHeights = 0;
    m_strGroupName.clear();
    m_bDisableMaxLevel = 0;
    m_nFixedAnswer = 0;
    m_pAttachedElement = nullptr;
    m_bForkAccessLimit = 0;
    m_nCsvCode = 0;
    m_bBayStepMode = 0;
    m_bInfiniteSupply = 0;
    m_nCsvFlags = 17;
    m_fRack1stLevelHeight = 0.275f;
    m_nBayStep = 2;
    m_nMaxLoadsPerCell = 1;
    m_nLoadDrawMode = 1;
}

// Replaces values the layout cannot work with. A cell size of zero is accepted and a negative one
// is not, while the separation has to be above zero.
void CGLRack::ValidateDimensions()
{
    for (float* p : {&m_fCellLength, &m_fCellHeight, &m_fCellWidth})
        if (*p < 0.0f)
            *p = 1.1f;
    if (m_fRackSeparation <= 0.0f)
        m_fRackSeparation = 2.2f;
    if (m_fRackBarDiameter < 0.0f)
        m_fRackBarDiameter = 0.05f;
    // Written as a negated comparison so that a NaN also falls back to one row.
    if (!(m_fRackCount >= 1.0f))
        m_fRackCount = 1.0f;
    // Spans, cells per span and levels are at least 1. The bay count may be 0, which gives a rack
    // without cells.
    for (int* p : {&m_nSpanCount, &m_nSpanCellCount, &m_nLevelCount})
        if (*p < 1)
            *p = 1;
    // A negative bay count would size the cell arrays negatively.
    if (m_nBayCount < 0)
        m_nBayCount = 0;
    if (m_fRackInputPosition <= 0.0f)
        m_fRackInputPosition = 0.6f;
    m_fCycleTime = 5.0f;
}

// ---- Cell arrays ----

void CGLRack::ClearCells()
{
    // The rack owns the list objects but not the loads in them. The colours are not dropped here;
    // RebuildCells assigns them afresh.
    for (CElementList* p : m_CellLoads)
        delete p;
    m_CellLoads.clear();
    m_CellFlags.clear();
    m_CellReservations.clear();
    // No cell is left to count down (whoever keeps a pallet of them writes its delay back first).
    ClearPalletRemovals();
    m_bPalletRemovalsStale = false;
}

void CGLRack::RebuildCells()
{
    // This has to come before ClearCells, which drops the running countdowns.
    NoteCellsChanging(); // the pallets in the cells keep their delays
    ClearCells();
    const int nCells = CountCells();
    // A null entry means the cell has no list yet, and readers treat it like an empty list. The
    // flag and reservation arrays get the same length, so an index checked against m_CellLoads
    // also fits them.
    m_CellLoads.assign(nCells, nullptr);
    // Three floats per cell, red, green and blue. The count is widened before the multiplication
    // so that the product is not formed in int.
    m_CellColors.assign(static_cast<std::size_t>(nCells) * 3, 0.0f);
    m_CellFlags.assign(nCells, 0u);
    m_CellReservations.assign(nCells, 0);
    m_nNextFreeCell = 0;
    ClearVirtualStockLists();
    // The mode comes from the parent stock, so a rack without a stock gets no entries here.
    if (IsVirtualStockMode())
        m_VirtualStockLists.assign(nCells, nullptr);
    ClearMissingProductLists();
    if (IsMissingProductMode())
        m_MissingProductLists.assign(nCells, nullptr);
    TraceCellWithoutColour();
}

int CGLRack::CountCells() const
{
    // The count is the single-precision product: 10 bays in 1.3 rows make 13 cells, not 12.
    const float fCells =
        static_cast<float>(m_nLevelCount) * static_cast<float>(m_nBayCount) * m_fRackCount;
    // A product above MAX_CELLS gives no cells at all, not a clamped number; a NaN ends the same
    // way. The cast drops the fraction.
    return fCells > 0.0f && fCells <= MAX_CELLS ? static_cast<int>(fCells) : 0;
}

// The other cell arrays wait for the next rebuild, but a cell is drawn at once in the new
// layout: every cell the counts now make has a colour to show. Colours are never dropped here,
// the cells keep theirs until the rebuild.
void CGLRack::FitCellColours()
{
    const std::size_t nColours = static_cast<std::size_t>(CountCells()) * 3;
    // Going from 36 to 48 cells appends floats 108 to 143. The array holds whole triples, so i % 3
    // picks the matching channel of the empty-cell colour.
    for (std::size_t i = m_CellColors.size(); i < nColours; ++i)
        m_CellColors.push_back(m_EmptyCellColor[i % 3]);
}

void CGLRack::RebuildGeometry()
{
    RebuildLevels();
    RebuildSpans();
}

// Stores the base height of each level. With the defaults, 0.275 for the first level, a bar of
// 0.05 and cells of 1.1, the bases are 0.275, 1.425 and 2.575. The height of the rack becomes the
// last base, not the top of the loads on it.
void CGLRack::RebuildLevels()
{
    m_LevelHeights.assign(std::clamp(m_nLevelCount, 0, MAX_COUNT), 0.0f);
    if (m_LevelHeights.empty())
        return;
    m_LevelHeights[0] = m_fRack1stLevelHeight;
    for (std::size_t i = 1; i < m_LevelHeights.size(); ++i)
    {
        // Entry i - 1 of the own heights is the clear height beneath level index i. Where there is
        // no such entry the common cell height is used.
        const float h = m_OwnLevelHeights.size() >= i ? m_OwnLevelHeights[i - 1] : m_fCellHeight;
        m_LevelHeights[i] = m_LevelHeights[i - 1] + m_fRackBarDiameter + h;
    }
    m_fHeight = m_LevelHeights.back();
}

void CGLRack::RebuildSpans()
{
    m_SpanLengths.assign(std::clamp(m_nSpanCount, 0, MAX_COUNT), m_nSpanCellCount * m_fCellLength);
    // The last span takes the bays that are left: 14 bays in 4 spans of 4 cells leave 14 - 12 = 2
    // cells for it.
    if (!m_SpanLengths.empty())
        m_SpanLengths.back() =
            m_fCellLength * (m_nBayCount - (m_nSpanCount - 1) * m_nSpanCellCount);
    m_fWidth = m_fCellWidth;
    // One bar diameter is added to the bays. The spans do not enter into the total length.
    m_fLength = m_nBayCount * m_fCellLength + m_fRackBarDiameter;
}

// Compares both counts with the remembered ones to see which was edited and derives the other from
// it. If both changed, the span count wins, because the first test requires it to be unchanged.
void CGLRack::UpdateSpans()
{
    // Rounded up so that the spans cover the bays: with 12 bays, going from 4 to 3 cells per span
    // gives (12 + 2) / 3 = 4 spans. The block below then sees a new span count and gets 12 / 4 = 3
    // cells, the number entered.
    if (m_nSpanCount == m_nPrevSpanCount && m_nSpanCellCount != m_nPrevSpanCellCount &&
        m_nSpanCellCount > 0)
        m_nSpanCount = (m_nBayCount + m_nSpanCellCount - 1) / m_nSpanCellCount;
    if (m_nSpanCount != m_nPrevSpanCount && m_nSpanCount > 0)
    {
        m_nPrevSpanCount = m_nSpanCount;
        m_nSpanCellCount = m_nBayCount / m_nSpanCount;
    }
    m_nPrevSpanCellCount = m_nSpanCellCount;
}

// Takes one clear height per level except the top one, from the bottom up, and ignores extra
// entries. Heights that are all equal do not count as own heights: the list is dropped and
// RebuildLevels uses the common cell height, so a caller with one shared height has to have it
// there.
void CGLRack::SetOwnLevelHeights(const std::vector<float>& heights)
{
    const std::size_t n = m_nLevelCount > 1 ? static_cast<std::size_t>(m_nLevelCount - 1) : 0;
    m_OwnLevelHeights.assign(n, 0.0f);
    std::copy_n(heights.begin(), std::min(n, heights.size()), m_OwnLevelHeights.begin());
    const bool bOwn =
        n >= 1 && std::any_of(m_OwnLevelHeights.begin(), m_OwnLevelHeights.end(),
                              [this](float f) { return f != m_OwnLevelHeights.front(); });
    m_bOwnLevelHeights = bOwn ? 1 : 0;
    if (!bOwn)
        m_OwnLevelHeights.clear();
    RebuildLevels();
}

// Needs up-to-date levels. With cells 1.1 wide the plate is 0.275 by 0.06875 and sits at 1.075. A
// rack too low for that carries it just under its top: one level with the defaults has its top at
// 0.325, which puts the plate at 0.25625.
void CGLRack::UpdatePlateGeometry()
{
    m_dPlateWidth = m_fCellWidth / 4.0;
    m_dPlateHeight = m_fCellWidth / 16.0;
    m_dPlateElevation = 1.075;
    const double dTop = GetTopLevelHeight();
    if (dTop < m_dPlateHeight + 1.075)
        m_dPlateElevation = dTop - m_dPlateHeight;
}

// ---- The rack's frame ----

void CGLRack::UpdateLocalMatrix()
{
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    // A rack stands in its stock's frame. A rack its stock carries (no placed device) has that
    // frame in its own chain already; one placed on its own (older models) gets it here.
    CGLStock* pStock = GetStock();
    const CGLElement* pUp = this;
    // Climbs from the rack through what carries it: the attachment first, else the parent, ending
    // at a placed device that is not attached. The limit of 64 steps stops a chain that loops back
    // on itself.
    for (int n = 0; pUp != nullptr && pUp != pStock && n < 64; ++n)
        pUp = pUp->IsAttached() && pUp->GetAttachedTo() != nullptr ? pUp->GetAttachedTo()
              : pUp->IsPlacedDevice()                              ? nullptr
                                                                   : pUp->GetParentDevice();
    if (pStock != nullptr && pUp != pStock)
    {
        double adStock[16], adOwn[16];
        pStock->BuildFrameMatrix(adStock);
        // The own frame is copied because adFrame is overwritten while the product is being
        // formed.
        std::copy(std::begin(adFrame), std::end(adFrame), adOwn);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                double d = 0.0;
                for (int k = 0; k < 4; ++k)
                    d += adStock[k * 4 + r] * adOwn[c * 4 + k];
                // The matrices are stored column by column, so element (r, c) is at c * 4 + r. The
                // product is stock times own: a point passes through the rack's frame first, then
                // the stock's.
                adFrame[c * 4 + r] = d;
            }
    }
    m_LocalMatrix.CaptureMatrices(kIdentity, adFrame);
}

// This and the setters below repeat the base class's call just to refresh the matrix afterwards.
// RackToWorld and WorldToRack work from that stored matrix and would otherwise answer for the old
// place.
void CGLRack::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    UpdateLocalMatrix();
}

void CGLRack::SetRotation(float x, float z, float y)
{
    CGLElement::SetRotation(x, z, y);
    UpdateLocalMatrix();
}

void CGLRack::MoveBy(float dx, float dz, float dy)
{
    CGLElement::MoveBy(dx, dz, dy);
    UpdateLocalMatrix();
}

void CGLRack::RotateBy(float rx, float rz, float ry)
{
    CGLElement::RotateBy(rx, rz, ry);
    UpdateLocalMatrix();
}

void CGLRack::SetPositionX(float f)
{
    CGLElement::SetPositionX(f);
    UpdateLocalMatrix();
}

void CGLRack::SetPositionZ(float f)
{
    CGLElement::SetPositionZ(f);
    UpdateLocalMatrix();
}

void CGLRack::SetPositionY(float f)
{
    CGLElement::SetPositionY(f);
    UpdateLocalMatrix();
}

void CGLRack::SetPositionXY(float x, float y)
{
    CGLElement::SetPositionXY(x, y);
    UpdateLocalMatrix();
}

void CGLRack::SetRotationX(float f)
{
    CGLElement::SetRotationX(f);
    UpdateLocalMatrix();
}

void CGLRack::SetRotationZ(float f)
{
    CGLElement::SetRotationZ(f);
    UpdateLocalMatrix();
}

void CGLRack::SetRotationY(float f)
{
    CGLElement::SetRotationY(f);
    UpdateLocalMatrix();
}

// In rack coordinates x runs across the rows, y is up and z runs along the bays. SetPosition takes
// its arguments in another order, with the height second.
void CGLRack::RackToWorld(double x, double y, double z, double* pX, double* pY, double* pZ) const
{
    m_LocalMatrix.LocalToReference(nullptr, x, y, z, *pX, *pY, *pZ);
}

void CGLRack::WorldToRack(double x, double y, double z, double* pX, double* pY, double* pZ) const
{
    m_LocalMatrix.ReferenceToLocal(nullptr, x, y, z, *pX, *pY, *pZ);
}

// ---- Addressing ----

int CGLRack::GetLocalBay(int nBay) const
{
    // Turns a bay number into a position counted from 1, without a range check. With start bay 5
    // and step 2, bay 9 gives (9 - 5) / 2 + 1 = 3.
    int nLocal = nBay - m_nStartBayNumber;
    if (m_bBayStepMode && m_nBayStep > 0)
        nLocal /= m_nBayStep;
    return nLocal + 1;
}

// Takes a position counted from 0, whereas GetLocalBay returns one counted from 1, so
// GetLocalBay(GetBayNumber(i)) is i + 1 for i from 0 up. With start bay 5 and step 2, position 2
// is bay 9.
int CGLRack::GetBayNumber(int nLocal) const
{
    return m_nStartBayNumber + (m_bBayStepMode ? nLocal * m_nBayStep : nLocal);
}

int CGLRack::GetCellIndex(int nRow, int nBay, int nLevel) const
{
    const int nLocal = GetLocalBay(nBay);
    if (nRow <= 0 || nLocal <= 0 || nLevel <= 0)
        return -1;
    // The row count can be a fraction: with 1.3 rows, row 2 is refused although some cells exist
    // beyond the first row.
    if (static_cast<float>(nRow) > m_fRackCount)
        return -1;
    if (nLocal > m_nBayCount)
        return -1;
    // With m_bDisableMaxLevel set the top level has no address, so whatever goes through this
    // index treats it as outside the rack.
    if (nLevel > (m_bDisableMaxLevel ? m_nLevelCount - 1 : m_nLevelCount))
        return -1;
    // Bays run fastest, then levels, then rows. With 12 bays numbered from 1, row 1, bay 3, level
    // 2 is 12 * 1 + 3 - 1 = 14. IndexToCell undoes this, so the two have to change together.
    return m_nBayCount * ((nRow - 1) * m_nLevelCount + nLevel - 1) + nLocal - 1;
}

// Addresses the first row. The result is also checked against the arrays as they stand, since the
// counts can be edited before RebuildCells resizes them.
int CGLRack::CellIndex(int nBay, int nLevel) const
{
    const int n = GetCellIndex(1, nBay, nLevel);
    return n >= 0 && n < static_cast<int>(m_CellLoads.size()) ? n : -1;
}

int CGLRack::HasBank(int nBank, int nBay) const
{
    if (nBank != m_nBank || nBay < m_nStartBayNumber)
        return 0;
    // Numbers between two steps belong to no bay: with start 1 and step 2, bay 4 leaves a
    // remainder of 1 and is refused.
    if (m_bBayStepMode && m_nBayStep > 0 && (nBay - m_nStartBayNumber) % m_nBayStep != 0)
        return 0;
    return GetLocalBay(nBay) - 1 < m_nBayCount ? 1 : 0;
}

int CGLRack::IsBayInRange(int nBay) const
{
    return GetLocalBay(nBay) - 1 < m_nBayCount ? 1 : 0;
}

bool CGLRack::IsValidCell(int nBank, int nBay, int nLevel)
{
    return nBank == m_nBank && nLevel <= m_nLevelCount && IsBayInRange(nBay);
}

void CGLRack::IndexToCell(int nIndex, int* pRow, int* pBay, int* pLevel) const
{
    const int nPerRow = m_nLevelCount * m_nBayCount;
    // Also keeps the divisions below from dividing by zero. The zeros given back are no cell's row
    // or level.
    if (nPerRow <= 0 || nIndex < 0)
    {
        *pRow = *pBay = *pLevel = 0;
        return;
    }
    *pRow = nIndex / nPerRow + 1;
    const int nRest = nIndex % nPerRow;
    *pLevel = nRest / m_nBayCount + 1;
    *pBay = GetBayNumber(nRest % m_nBayCount);
}

int CGLRack::GetFirstCellAddress(int* pBay, int* pLevel)
{
    *pBay = m_nStartBayNumber;
    *pLevel = 1;
    return 1;
}

int CGLRack::FindFirstCell(CRackCellCursor& cursor)
{
    for (int i = 0; i < m_nBayCount; ++i)
        for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
            if (IsValidCell(m_nBank, GetBayNumber(i), nLevel))
            {
                cursor = {m_nBank, GetBayNumber(i), nLevel, 1};
                return 1;
            }
    cursor = {};
    return 0;
}

// Goes on one level above the cursor, and after the top level from level 1 of the next bay. A walk
// starts with FindFirstCell and repeats this until it returns 0. At the end bFound is cleared but
// the last address stays in the cursor.
int CGLRack::FindNextCell(CRackCellCursor& cursor)
{
    int nLocal = GetLocalBay(cursor.nBay) - 1;
    int nLevel = cursor.nLevel + 1;
    for (; nLocal < m_nBayCount; ++nLocal, nLevel = 1)
        for (; nLevel <= m_nLevelCount; ++nLevel)
            if (IsValidCell(m_nBank, GetBayNumber(nLocal), nLevel))
            {
                cursor = {m_nBank, GetBayNumber(nLocal), nLevel, 1};
                return 1;
            }
    cursor.bFound = 0;
    return 0;
}

// ---- Cell contents and state ----

CElementList* CGLRack::GetCellList(int nBay, int nLevel) const
{
    // Null has two meanings here: the address is outside the rack, or the cell has no list yet.
    const int n = CellIndex(nBay, nLevel);
    return n < 0 ? nullptr : m_CellLoads[n];
}

CGLElement* CGLRack::GetFirstLoad(const CElementList* pList)
{
    return pList == nullptr || pList->empty() ? nullptr : pList->front();
}

CGLElement* CGLRack::GetFirstLoadInCell(int nBay, int nLevel, CElementList** ppList)
{
    CElementList* pList = GetCellList(nBay, nLevel);
    if (ppList)
        *ppList = pList;
    return GetFirstLoad(pList);
}

CGLElement* CGLRack::FindLoadByBarCode(const CElementList* pList, const std::string& strCode)
{
    if (pList == nullptr)
        return nullptr;
    for (CGLElement* p : *pList)
        if (p != nullptr && p->m_strBarCode == strCode)
            return p;
    return nullptr;
}

// Searches the cells by pointer, not by bar code. The result is a cell index for IndexToCell, or
// -1.
int CGLRack::FindCellOfLoad(CGLElement* pLoad) const
{
    for (std::size_t i = 0; i < m_CellLoads.size(); ++i)
        if (const CElementList* p = m_CellLoads[i];
            p != nullptr && std::find(p->begin(), p->end(), pLoad) != p->end())
            return static_cast<int>(i);
    return -1;
}

// Empty cells give 1 without flags, 5 when reserved and nothing else, 2 with other flags.
// Otherwise the first deciding load gives 3 or 4 (a CGLPalletOfBara, without or with the
// marked-carton flag), 6 for an open pallet or 0 for a complete one. Other loads alone give 7. An
// address outside the rack also gives 0.
int CGLRack::GetCellState(int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    const CElementList* pList = m_CellLoads[n];
    const std::uint32_t nFlags = m_CellFlags[n];
    if (pList == nullptr || pList->empty())
        return nFlags == 0 ? 1 : nFlags == RACK_CELL_RESERVED ? 5 : 2;
    for (CGLElement* p : *pList)
    {
        if (p == nullptr)
            continue;
        if (dynamic_cast<const CGLPalletOfBara*>(p) != nullptr)
            return (nFlags & RACK_CELL_MARKED_CARTON) != 0 ? 4 : 3;
        // A pallet closed by a marked carton while in the cell, with no open place kept on it.
        if (p->IsPallet())
            return p->IsComplete() != 0 ? 0 : 6;
    }
    return 7;
}

int CGLRack::CountPalletsInCell(int nBay, int nLevel)
{
    const CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr)
        return 0;
    return static_cast<int>(std::count_if(pList->begin(), pList->end(),
                                          [](CGLElement* p) { return p && p->IsPallet(); }));
}

int CGLRack::CountPalletsInBay(int nBay)
{
    int n = 0;
    for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
        n += CountPalletsInCell(nBay, nLevel);
    return n;
}

CGLElement* CGLRack::FindCellObject(const std::string& strPrefix, int nBank, int nBay, int nLevel,
                                    int nMask)
{
    if (strPrefix != GetLocationPrefix() || nBank != m_nBank)
        return nullptr;
    CGLElement* pLoad = GetFirstLoadInCell(nBay, nLevel, nullptr);
    if (pLoad == nullptr || nMask == 0)
        return pLoad;
    // With a mask the call also claims the load: the bits are set on it, and a later call that
    // shares one of them gets null until they are cleared. A search can thus visit each load once.
    const unsigned int nBits = static_cast<unsigned int>(nMask);
    if ((pLoad->GetFlagWord(0) & nBits) != 0)
        return nullptr;
    pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) | nBits);
    return pLoad;
}

// One size serves the whole rack: bay and level are ignored, and own level heights do not enter.
bool CGLRack::GetCellSize(const std::string& strPrefix, int nBank, int, int, float& fLength,
                          float& fWidth, float& fHeight)
{
    if (strPrefix != GetLocationPrefix() || nBank != m_nBank)
        return false;
    fLength = m_fCellLength;
    fWidth = m_fCellWidth;
    fHeight = m_fCellHeight;
    return true;
}

bool CGLRack::GetLocationText(CGLElement* pLoad, std::string& strOut)
{
    if (pLoad == nullptr)
        return false;
    // The load is matched by bar code, so another object with the same code will do. The address
    // is that of the stored one, for example 01-03-02.
    for (CGLElement* p : m_WorkList)
        if (p->m_strBarCode == pLoad->m_strBarCode)
        {
            char sz[64];
            std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", p->GetBank(), p->GetBay(),
                          p->GetLevel());
            strOut = sz;
            return true;
        }
    return false;
}

// ---- Flags and reservations ----

int CGLRack::SetCellFlag(std::uint32_t nMask, int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    // Works as test and set: if one bit of the mask is already set, nothing changes and the result
    // is 0. A caller can take 1 to mean that it set the flag itself.
    if (n < 0 || (m_CellFlags[n] & nMask) != 0)
        return 0;
    // The rack is told before the flag changes and again once it is set. The second call has to
    // find the new flag in place.
    if ((nMask & RACK_CELL_PALLET_REMOVAL) != 0)
        NoteCellsChanging();
    m_CellFlags[n] |= nMask;
    if ((nMask & RACK_CELL_PALLET_REMOVAL) != 0)
        NotePalletRemovalMarked();
    return 1;
}

int CGLRack::ClearCellFlag(std::uint32_t nMask, int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    if ((nMask & RACK_CELL_PALLET_REMOVAL) != 0)
        NoteCellsChanging();
    m_CellFlags[n] &= ~nMask;
    // The reservation count goes to zero whichever flag is cleared. The result is 1 for a cell in
    // the rack even if the flag was not set.
    m_CellReservations[n] = 0;
    return 1;
}

int CGLRack::GetCellFlags(int nBay, int nLevel) const
{
    const int n = CellIndex(nBay, nLevel);
    // The -1 keeps an address outside the rack apart from a cell without flags, which gives 0.
    return n < 0 ? -1 : static_cast<int>(m_CellFlags[n]);
}

int CGLRack::GetCellReservation(int nBay, int nLevel) const
{
    const int n = CellIndex(nBay, nLevel);
    return n < 0 ? 0 : m_CellReservations[n];
}

int CGLRack::AddCellReservation(int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    // At the limit the count stays as it is and the result is still 1, which says that the address
    // exists, not that a place was gained. CanReserveCell has to be asked first.
    if (m_CellReservations[n] < m_nMaxLoadsPerCell)
        ++m_CellReservations[n];
    return 1;
}

int CGLRack::ReleaseCellReservation(int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    if (m_CellReservations[n] > 0)
        --m_CellReservations[n];
    return 1;
}

// Mode 0 counts all loads in the cell, mode 1 those with a unit count other than zero, and other
// modes none. Reservations are added in each case: with room for 2, one load and one reservation
// make 2, and the cell is refused.
int CGLRack::CanReserveCell(int nBay, int nLevel, int nMode)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    int nLoads = 0;
    if (const CElementList* pList = m_CellLoads[n]; pList != nullptr)
    {
        if (nMode == 0)
            nLoads = static_cast<int>(pList->size());
        else if (nMode == 1)
            nLoads = static_cast<int>(std::count_if(
                pList->begin(), pList->end(), [](CGLElement* p) { return LoadUnitCount(p) != 0; }));
    }
    return nLoads + m_CellReservations[n] < m_nMaxLoadsPerCell ? 1 : 0;
}

int CGLRack::FindEmptyCell(int* pBay, int* pLevel)
{
    // The search stays within the first row, because the flags are read by bay and level.
    const int nCells = std::min(m_nLevelCount * m_nBayCount, GetCellCount());
    if (nCells <= 0)
        return 0;
    // The search resumes behind the last cell handed out and wraps round. After cell 35 of 36 the
    // start is 36, and 36 % 36 brings it back to cell 0.
    const int nStart = std::clamp(m_nNextFreeCell, 0, nCells);
    int nRow = 0;
    for (int k = 0; k < nCells; ++k)
    {
        const int n = (nStart + k) % nCells;
        IndexToCell(n, &nRow, pBay, pLevel);
        const CElementList* pList = m_CellLoads[n];
        // The cell must be empty and carry no flag, so one taken by ReserveCell is passed over.
        // The counts kept by AddCellReservation are not looked at here.
        if ((pList == nullptr || pList->empty()) && GetCellFlags(*pBay, *pLevel) == 0)
        {
            m_nNextFreeCell = n + 1;
            return 1;
        }
    }
    // The outputs now hold the last cell tried, so they mean something only when the result is 1.
    return 0;
}

int CGLRack::ReserveCell(int nBay, int nLevel)
{
    // An address outside the rack reserves nothing.
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    if (m_CellLoads[n] != nullptr && !m_CellLoads[n]->empty())
        return 0;
    // The cell is in the rack and empty here, so its state is 1, 2 or 5 and the flag is set.
    // Reserving it again succeeds too.
    if (GetCellState(nBay, nLevel) != 0)
        m_CellFlags[n] |= RACK_CELL_RESERVED;
    return 1;
}

int CGLRack::FindAndReserveEmptyCell(int* pBay, int* pLevel)
{
    if (!FindEmptyCell(pBay, pLevel))
        return 0;
    return ReserveCell(*pBay, *pLevel);
}

// Bay and level are both input and output: 0 leaves the choice open, another value fixes it. Lower
// levels are filled first, and within a level the bays in order. It books through the reservation
// count, not the reserved flag, so several loads can be on their way to one cell. On failure the
// caller's values are unchanged.
int CGLRack::FindAndReserveCellForLoad(int* pBay, int* pLevel, int nMode)
{
    for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
    {
        if (*pLevel != 0 && nLevel != *pLevel)
            continue;
        for (int i = 0; i < m_nBayCount; ++i)
        {
            const int nBay = GetBayNumber(i);
            if (*pBay != 0 && nBay != *pBay)
                continue;
            if (CanReserveCell(nBay, nLevel, nMode))
            {
                *pBay = nBay;
                *pLevel = nLevel;
                AddCellReservation(nBay, nLevel);
                return 1;
            }
        }
    }
    return 0;
}

// ---- Geometry ----

float CGLRack::GetLevelBase(int nLevel) const
{
    if (m_LevelHeights.empty())
        return 0.0f;
    // A level outside the rack is answered with the nearest one, so callers need no check of their
    // own.
    const int n = std::clamp(nLevel, 1, static_cast<int>(m_LevelHeights.size()));
    return m_LevelHeights[n - 1];
}

float CGLRack::GetLevelClearHeight(int nLevel) const
{
    const int nCount = static_cast<int>(m_LevelHeights.size());
    if (nCount == 0)
        return 0.0f;
    const int n = std::clamp(nLevel, 1, nCount);
    // No level lies above the top one to measure against, so it gets the common cell height. Below
    // it the bar is taken off: 1.425 - 0.05 - 0.275 = 1.1 with the defaults.
    if (n == nCount)
        return m_fCellHeight;
    return m_LevelHeights[n] - m_fRackBarDiameter - m_LevelHeights[n - 1];
}

float CGLRack::GetTopLevelHeight() const
{
    return GetLevelBase(m_nLevelCount) + m_fRackBarDiameter;
}

bool CGLRack::GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ, float* pY) const
{
    // Gives the middle of the cell across and along the rack, and the base of its level as height.
    // The address is not checked. Reversed order mirrors the position: in 12 bays the first
    // becomes the twelfth. The first position lies at (0.05 + 1.1) / 2 = 0.575 along the rack with
    // the defaults.
    int d = GetLocalBay(nBay);
    if (m_bReverseCellOrder)
        d = m_nBayCount - d + 1;
    *pX = (nRow - 1) * m_fCellWidth + m_fCellWidth / 2.0f;
    *pZ = GetLevelBase(nLevel);
    *pY = (m_fRackBarDiameter + m_fCellLength) / 2.0f + (d - 1) * m_fCellLength;
    return true;
}

// Odd rows are served from the positive side and even rows from the negative one. With the
// defaults the distance from the cell's middle is 0.55 + 0.65 = 1.2.
float CGLRack::GetInputOffset(int nRow) const
{
    const float f = m_fCellWidth / 2.0f + m_fRackInputPosition;
    return nRow % 2 == 0 ? -f : f;
}

// Picks the nearer end and goes one cell length past it. With 12 bays of 1.1 the middle is at 6.6,
// so 3 gives -1.1 and 10 gives 14.3.
float CGLRack::GetEndPositionAlong(float fAlong) const
{
    const float fHalf = m_nBayCount * m_fCellLength / 2.0f;
    return fHalf > fAlong ? -m_fCellLength : m_nBayCount * m_fCellLength + m_fCellLength;
}

int CGLRack::FindBayAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank,
                            int* pBay, int* pLevel)
{
    strPrefix.clear();
    *pBank = *pBay = *pLevel = 0;
    double lx = 0, ly = 0, lz = 0;
    WorldToRack(x, y, z, &lx, &ly, &lz);
    if (lz > m_fLength)
        return 0;
    strPrefix = GetLocationPrefix();
    *pBank = m_nBank;
    // Each bay includes its lower edge but not its upper one, so a point falls into one bay at
    // most. At 3.0 with cells of 1.1, i is 2: bay 3, or bay 10 of 12 when reversed. A point before
    // the first bay leaves the bay at 0 with prefix and bank already filled in.
    for (int i = 0; i < m_nBayCount; ++i)
        if (i * m_fCellLength <= lz && lz < (i + 1) * m_fCellLength)
        {
            // Reversed on the local index, so the start bay and the step stay in force.
            *pBay = GetBayNumber(m_bReverseCellOrder ? m_nBayCount - 1 - i : i);
            break;
        }
    *pLevel = 1;
    return 0;
}

int CGLRack::FindCellAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank,
                             int* pBay, int* pLevel)
{
    double lx = 0, ly = 0, lz = 0;
    WorldToRack(x, y, z, &lx, &ly, &lz);
    if (lz > m_fLength)
    {
        strPrefix.clear();
        *pBank = *pBay = *pLevel = 0;
        return 0;
    }
    // Supplies the prefix, bank and bay. The level it sets is provisional and is worked out from
    // the height below.
    FindBayAtPoint(x, y, z, strPrefix, pBank, pBay, pLevel);
    *pLevel = 0; // until a level holds the point
    const int nLevels = static_cast<int>(m_LevelHeights.size());
    if (nLevels == 0)
    {
        if (!(ly >= 0.0 && ly < m_fCellHeight))
            return 0;
        *pLevel = 1;
        return 1;
    }
    for (int j = 0; j < nLevels; ++j)
    {
        // A level reaches up to the base of the next, so the bar between them counts with the
        // lower one: a height of 1.4 is still level 1 with the defaults. The result 1 says that a
        // level was found; the bay can still be 0.
        const float fUpper =
            j + 1 < nLevels ? m_LevelHeights[j + 1] : m_LevelHeights[j] + m_fCellHeight;
        if (m_LevelHeights[j] <= ly && ly < fUpper)
        {
            *pLevel = j + 1;
            return 1;
        }
    }
    return 0;
}

void CGLRack::GetCentre(float* pX, float* pY, float* pZ)
{
    // Whole pairs of rows add a separation: one row gives 1.1 / 2 = 0.55, two rows give (2.2 +
    // 2.2) / 2 = 2.2. The point is at height 0 of the rack's frame.
    const double x =
        (static_cast<int>(m_fRackCount / 2.0f) * m_fRackSeparation + m_fRackCount * m_fCellWidth) /
        2.0;
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x, 0.0, m_nBayCount * m_fCellLength / 2.0, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Y);
    *pZ = static_cast<float>(Z);
}

void CGLRack::GetCellWorldPosition(int nRow, int nBay, int nLevel, float* pX, float* pY, float* pZ)
{
    // Beyond the last bay the outputs are left untouched, so the caller has to set them
    // beforehand.
    if (!IsBayInRange(nBay))
        return;
    float x = 0, h = 0, z = 0;
    GetCellPosition(nRow, nBay, nLevel, &x, &h, &z);
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x, h, z, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Y);
    *pZ = static_cast<float>(Z);
}

void CGLRack::GetCellInputPoint(int nRow, int nBay, float* pX, float* pY)
{
    if (!IsBayInRange(nBay))
        return;
    float x = 0, h = 0, z = 0;
    GetCellPosition(nRow, nBay, 1, &x, &h, &z);
    double X = 0, Y = 0, Z = 0;
    // The point lies in front of the cell at height 0 of the rack's frame. It is returned as a
    // plan position, so *pY receives the world Z.
    RackToWorld(x + GetInputOffset(nRow), 0.0, z, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Z);
}

CGLElement* CGLRack::Create()
{
    ShowMessageBox("CGLRack::Create() not implemented!", MB_OK);
    return nullptr;
}

void CGLRack::Copy(CGLElement* /*pTarget*/)
{
    ShowMessageBox("CGLRack::Copy() not implemented!", MB_OK);
}

// ---- Parent stock ----

CGLStock* CGLRack::GetStock() const
{
    // Null when the rack has no parent or the parent is not a CGLStock, so callers have to test
    // the result.
    return dynamic_cast<CGLStock*>(m_pParentDevice);
}

// Without a stock the modes are off and the prefix is empty.
bool CGLRack::IsMissingProductMode() const
{
    const CGLStock* p = GetStock();
    return p != nullptr && p->IsMissingProductMode();
}

bool CGLRack::IsVirtualStockMode() const
{
    const CGLStock* p = GetStock();
    return p != nullptr && p->IsVirtualStockMode();
}

std::string CGLRack::GetLocationPrefix() const
{
    const CGLStock* p = GetStock();
    return p != nullptr ? p->GetLocationPrefix() : std::string();
}

std::string CGLRack::GetGroupName()
{
    return m_strGroupName.empty() ? m_strName : m_strGroupName;
}
