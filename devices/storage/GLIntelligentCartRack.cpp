// The intelligent cart rack: its fixed one-level geometry with three sloped shelves, the flaps of
// its shelf places, the pallets it is filled with at every run reset, its record and its drawing.
// The command that adds one to the selected stock lives here too.
#include "devices/storage/GLIntelligentCartRack.h"

#include "devices/RegisterAllClasses.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLIntelligentCartRack, CGLRack, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : unsigned
{
    ID_ADD_CART_RACK = 33877,
};

constexpr int CART_V2_GEOMETRY_KEPT = 2; // older records carry a wrong position step
constexpr float FIRST_SHELF_HEIGHT = 0.09f;
constexpr float SHELF_HEIGHTS[2] = {0.615f, 1.175f}; // second and third shelf
constexpr float CART_BAR_DIAMETER = 0.05f;
constexpr float PALLET_SIZE[3] = {0.35f, 0.52f, 0.26f}; // length, width, height
constexpr int PALLET_FORM = 7;
// Where each shelf begins across the rack and how deep its board is.
constexpr double SHELF_DEPTH[3] = {1.02, 0.56, 0.43};
// The lowest board is the deep base; the two upper shelves are thinner boards.
constexpr double SHELF_BOARD_THICKNESS[3] = {0.1, 0.05, 0.05};
constexpr double FLAP_HINGE[3] = {0.56, 0.41, 0.43};
constexpr double LOAD_OFFSET[3] = {0.85, 0.56, 0.41};
constexpr double OPEN_LOAD_SHIFT[3] = {-0.05, -0.14, -0.11};

// A box whose near lower corner is at the current origin: sx across, sy up, sz along.
void CornerBox(double sx, double sy, double sz)
{
    glPushMatrix();
    glTranslated(sx / 2.0, sy / 2.0, sz / 2.0);
    DrawBox(sx, sy, sz, 1);
    glPopMatrix();
}

// The selected stock adopts a new cart rack at its next rack place; a refused rack is destroyed
// before it was ever in the model.
void AddCartRackToSelectedStock(CQoremuDoc& doc)
{
    // The selected element as the document picks it; other selected elements do not matter.
    auto* pStock = dynamic_cast<CGLStock*>(doc.GetSelectedElement());
    if (pStock == nullptr)
        return;
    float x = 0.0f, z = 0.0f;
    pStock->GetNextRackPosition(&x, &z);
    std::string strName;
    const int nId = doc.NewElementName("INTELLIGENT_CART_RACK_", strName);
    // On the stock's floor plate (its Height), as the other racks.
    auto* pRack =
        new CGLIntelligentCartRack(x, pStock->GetStockHeight(), z, strName, nId, &doc, pStock);
    pRack->SetPlacedDevice(0); // carried by the stock: picked and moved with it, in its frame
    pRack->SetFloorField(pStock->GetFloorField());
    if (!pStock->AddRack(pRack))
    {
        delete pRack;
        return;
    }
    doc.AddNewElement(pRack);
    doc.RecordCreate(pRack);
    // A part of its stock: its joining the model neither marked the model nor redrew it.
    doc.SetModifiedFlag(true);
    if (!doc.IsRunning() || doc.GetAnimation() == 0)
        doc.RedrawAllViews();
}
} // namespace

void RegisterIntelligentCartRackClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLIntelligentCartRack>();
    RegisterSelectionCommand(ID_ADD_CART_RACK, &AddCartRackToSelectedStock);
}

CGLIntelligentCartRack::CGLIntelligentCartRack()
{
    CGLIntelligentCartRack::InitializeElement();
}

CGLIntelligentCartRack::CGLIntelligentCartRack(float x, float fHeight, float y,
                                               const std::string& strName, int nNumber,
                                               CElementDocServices* pDocument, CGLElement* pStock)
    : CGLIntelligentCartRack()
{
    PlaceInStock(x, fHeight, y, strName, nNumber, pDocument, pStock);
    if (const CGLStock* p = GetStock())
    {
        m_fCellLength = p->GetRackLength();
        // The stock's cell height goes where every rack keeps it; the Width across the rack is
        // the fixed position step, which the cart geometry below sets.
        m_fCellHeight = p->GetRackHeight();
        m_fRackSeparation = p->GetRackSeparation();
        m_fRackCount = p->GetRackScale();
        m_nSpanCount = p->GetRackSpanCount();
    }
    ApplyCartGeometry();
}

void CGLIntelligentCartRack::InitializeElement()
{
    // After the rack's defaults and its section: the cart rack's own values win.
    CGLRack::InitializeElement();
    SetCartDefaults();
    ApplyCartGeometry();
}

void CGLIntelligentCartRack::SetCartDefaults()
{
    SetColor3(0.5f, 1.0f, 0.5f);
    m_nCartVersion = CART_RACK_VERSION;
    m_aShelfTilt[0] = 0.0;
    m_aShelfTilt[1] = 30.0;
    m_aShelfTilt[2] = 40.0;
    m_dFlapClosedAngle = 0.0;
    m_dFlapOpenAngle = 90.0;
    m_fCellWidth = POSITION_STEP;
    m_fRackBarDiameter = CART_BAR_DIAMETER;
    m_fRack1stLevelHeight = FIRST_SHELF_HEIGHT;
}

void CGLIntelligentCartRack::ApplyCartGeometry()
{
    m_fCellWidth = POSITION_STEP;
    m_fRackBarDiameter = CART_BAR_DIAMETER;
    m_fRack1stLevelHeight = FIRST_SHELF_HEIGHT;
    m_nLevelCount = SHELF_COUNT;
    ValidateDimensions();
    UpdateSpans();
    // The shelf heights are fixed: the clear heights between them follow from the bar diameter.
    SetOwnLevelHeights({SHELF_HEIGHTS[0] - FIRST_SHELF_HEIGHT - CART_BAR_DIAMETER,
                        SHELF_HEIGHTS[1] - SHELF_HEIGHTS[0] - CART_BAR_DIAMETER});
    RebuildCells();
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    RebuildGeometry();
    UpdatePlateGeometry();
    UpdateLocalMatrix();
    CloseAllFlaps();
}

void CGLIntelligentCartRack::UpdateSpans()
{
    if (m_nSpanCount < 1)
        m_nSpanCount = 1;
    if (m_nSpanCount > MAX_COUNT / POSITIONS_PER_SPAN)
        m_nSpanCount = MAX_COUNT / POSITIONS_PER_SPAN;
    m_nBayCount = m_nSpanCount * POSITIONS_PER_SPAN;
    m_nSpanCellCount = POSITIONS_PER_SPAN;
    m_nPrevSpanCount = m_nSpanCount;
    m_nPrevSpanCellCount = m_nSpanCellCount;
}

void CGLIntelligentCartRack::RebuildCells()
{
    CGLRack::RebuildCells();
    m_aFlapAngles.resize(static_cast<std::size_t>(GetCellCount()), 0.0);
}

// ---- Cells ----

bool CGLIntelligentCartRack::GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                                             float* pY) const
{
    int p = GetLocalBay(nBay);
    if (m_bReverseCellOrder)
        p = m_nBayCount - p + 1;
    *pX = (nRow - 1) * m_fCellWidth + m_fCellWidth / 2.0f;
    *pZ = GetLevelBase(nLevel); // clamped to the shelves; 0 without any
    *pY = (p - 1) * m_fCellLength + m_fCellLength / 2.0f;
    return true;
}

void CGLIntelligentCartRack::GetCellInputPoint(int nRow, int nBay, float* pX, float* pY)
{
    float x = 0, h = 0, z = 0;
    GetCellPosition(nRow, nBay, 1, &x, &h, &z);
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x + m_fCellWidth / 2.0f, h, z, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Z);
}

void CGLIntelligentCartRack::GetCellEntryPoint(int nRow, int nBay, float* pX, float* pY)
{
    float x = 0, h = 0, z = 0;
    GetCellPosition(nRow, nBay, 1, &x, &h, &z);
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x - m_fCellWidth / 2.0f, h, z, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Z);
}

int CGLIntelligentCartRack::FindCellAtPoint(float x, float y, float z, std::string& strPrefix,
                                            int* pBank, int* pBay, int* pLevel)
{
    double lx = 0, ly = 0, lz = 0;
    WorldToRack(x, y, z, &lx, &ly, &lz);
    // Beside the rack (across its rows) or before its first position there is no cell.
    if (lx < 0.0 || lx >= m_fRackCount * m_fCellWidth || lz < 0.0)
    {
        strPrefix.clear();
        *pBank = *pBay = *pLevel = 0;
        return 0;
    }
    return CGLRack::FindCellAtPoint(x, y, z, strPrefix, pBank, pBay, pLevel);
}

// ---- Flaps ----

void CGLIntelligentCartRack::SetFlapAngle(int nPosition, int nShelf, double dAngle)
{
    const int n = GetCellIndex(1, nPosition, nShelf);
    if (n >= 0 && n < static_cast<int>(m_aFlapAngles.size()))
        m_aFlapAngles[static_cast<std::size_t>(n)] = dAngle;
}

void CGLIntelligentCartRack::CloseAllFlaps()
{
    std::fill(m_aFlapAngles.begin(), m_aFlapAngles.end(), m_dFlapClosedAngle);
}

void CGLIntelligentCartRack::OpenAllFlaps()
{
    std::fill(m_aFlapAngles.begin(), m_aFlapAngles.end(), m_dFlapOpenAngle);
}

void CGLIntelligentCartRack::CloseFlap(int nPosition, int nShelf)
{
    SetFlapAngle(nPosition, nShelf, m_dFlapClosedAngle);
}

void CGLIntelligentCartRack::OpenFlap(int nPosition, int nShelf)
{
    SetFlapAngle(nPosition, nShelf, m_dFlapOpenAngle);
}

void CGLIntelligentCartRack::SetCellCoverState1(int /*nBank*/, int nBay, int nLevel)
{
    OpenFlap(nBay, nLevel); // the stock found this rack by the bank
}

void CGLIntelligentCartRack::SetCellCoverState2(int /*nBank*/, int nBay, int nLevel)
{
    CloseFlap(nBay, nLevel);
}

double CGLIntelligentCartRack::GetFlapAngle(int nPosition, int nShelf) const
{
    const int n = GetCellIndex(1, nPosition, nShelf);
    return n >= 0 && n < static_cast<int>(m_aFlapAngles.size())
               ? m_aFlapAngles[static_cast<std::size_t>(n)]
               : 0.0;
}

double CGLIntelligentCartRack::GetShelfTilt(int nShelf) const
{
    return nShelf >= 1 && nShelf <= SHELF_COUNT ? m_aShelfTilt[nShelf - 1] : m_aShelfTilt[0];
}

// ---- Run ----

int CGLIntelligentCartRack::ResetForRun()
{
    CGLRack::ResetForRun();
    FillWithPallets();
    return 1;
}

void CGLIntelligentCartRack::FillWithPallets()
{
    if (m_pDocument == nullptr)
        return;
    for (int nShelf = 1; nShelf <= SHELF_COUNT; ++nShelf)
        for (int i = 0; i < m_nBayCount; ++i)
        {
            const int nPosition = GetBayNumber(i);
            int nId = 0;
            const std::string strName = m_pDocument->NewElementName("PALLET_", &nId);
            auto* pPallet = new CGLPallet(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, nullptr);
            // The rack's own bank, as every load a rack stores carries it: a lone cart rack is
            // bank 1, and one in a stock must be found in its own bank.
            pPallet->SetLocation(m_nBank, nPosition, nShelf);
            pPallet->SetSize(PALLET_SIZE[0], PALLET_SIZE[1], PALLET_SIZE[2]);
            pPallet->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
            pPallet->SetForm(PALLET_FORM);
            // A cell that takes no pallet (the rack is switched off) leaves nothing behind.
            if (!AddBoxToCell(pPallet, nPosition, nShelf, nullptr))
            {
                pPallet->m_pDocument = nullptr;
                delete pPallet;
                continue;
            }
            m_pDocument->AddElement(pPallet);
        }
}

// ---- Archive ----

void CGLIntelligentCartRack::Serialize(CArchive& ar)
{
    CGLRack::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(CART_RACK_VERSION, "CGLIntelligentCartRack");
    if (!bStore)
        m_nCartVersion = CART_RACK_VERSION;
    for (double& d : m_aShelfTilt)
        ar.Field(d);
    ar.Field(m_dFlapClosedAngle);
    ar.Field(m_dFlapOpenAngle);
    if (bStore)
    {
        ar << static_cast<std::int32_t>(m_aFlapAngles.size());
        for (double d : m_aFlapAngles)
            ar << d;
        return;
    }
    std::int32_t nCount = 0;
    ar >> nCount;
    if (nCount < 0 || nCount > MAX_CELLS)
        throw CArchiveException(CArchiveException::generic,
                                "CGLIntelligentCartRack " + m_strName +
                                    ": its flap count is beyond any rack (the record is damaged)");
    ar.CheckCount(static_cast<std::uint64_t>(nCount), sizeof(double));
    m_aFlapAngles.assign(static_cast<std::size_t>(nCount), 0.0);
    for (double& d : m_aFlapAngles)
        ar >> d;
    if (nVer < CART_V2_GEOMETRY_KEPT)
    {
        if (m_fCellWidth != POSITION_STEP)
            m_fCellWidth = POSITION_STEP;
        if (m_fWidth != POSITION_STEP)
            m_fWidth = POSITION_STEP;
    }
}

// ---- Drawing ----

void CGLIntelligentCartRack::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bContents = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bContents, &bBody);
    if (!bContents && !bBody)
    {
        glPopMatrix();
        return;
    }
    if (bContents && m_pAttachedElement != nullptr)
        m_pAttachedElement->Draw(pView);
    if (m_bSelected || m_bVisible)
    {
        if (bContents)
            DrawLoads(pView);
        if (bBody && m_bBarrier)
            DrawCellMarkers(2.0f * m_fRackBarDiameter, 0.95f * m_fRackBarDiameter, 1);
        if (bContents)
            for (CGLElement* p : m_WorkList2)
                p->Draw(pView);
        glLoadName(static_cast<GLuint>(m_nId));
        if (bBody)
            DrawFrame();
    }
    glPopMatrix();
}

void CGLIntelligentCartRack::DrawFrame() const
{
    SetElementPartColor(*this, m_PostColor1[0], m_PostColor1[1], m_PostColor1[2]);
    const int nShelves = std::min(SHELF_COUNT, static_cast<int>(m_LevelHeights.size()));
    const double L = m_fCellLength;
    for (int i = 0; i < m_nBayCount; ++i)
    {
        const double z0 = i * L;
        // The uprights at both sides of the position: one straight, one leaning back by 15°.
        for (const double z : {z0, z0 + L - 0.025})
        {
            glPushMatrix();
            glTranslated(0.0, 0.0, z);
            CornerBox(0.05, 1.13, 0.025);
            glTranslated(SHELF_DEPTH[0] - 0.05, 0.0, 0.0);
            glRotated(15.0, 0.0, 0.0, 1.0);
            CornerBox(0.05, 1.11, 0.02);
            glPopMatrix();
        }
        for (int s = 0; s < nShelves; ++s)
        {
            const double h = m_LevelHeights[static_cast<std::size_t>(s)];
            glPushMatrix();
            glTranslated(0.0, h, z0);
            glRotated(-m_aShelfTilt[s], 0.0, 0.0, 1.0);
            // Side rails of the sloped board at both sides, then the stop bar at its low end.
            for (const double z : {0.0, L - 0.025})
            {
                glPushMatrix();
                glTranslated(0.0, 0.0, z);
                CornerBox(SHELF_DEPTH[s], SHELF_BOARD_THICKNESS[s], 0.025);
                glPopMatrix();
            }
            // The stop bar lies along the position (0.25 m) so that it holds the sliding load.
            glPushMatrix();
            glTranslated(SHELF_DEPTH[s] - 0.02, 0.0, (L - 0.25) / 2.0);
            CornerBox(0.02, 0.2, 0.25);
            glPopMatrix();
            glPopMatrix();
        }
        // The back board, leaning by 10°.
        glPushMatrix();
        glTranslated(0.0, nShelves > 0 ? m_LevelHeights[0] : 0.0, z0 + L / 2.0 - 0.01);
        glRotated(10.0, 0.0, 0.0, 1.0);
        CornerBox(0.04, 0.44, 0.02);
        glPopMatrix();
    }
    DrawFlaps();
}

void CGLIntelligentCartRack::DrawFlaps() const
{
    const int nShelves = std::min(SHELF_COUNT, static_cast<int>(m_LevelHeights.size()));
    const double L = m_fCellLength;
    const double dLength = std::max(0.0, L - 0.045);
    for (int i = 0; i < m_nBayCount; ++i)
    {
        const int nPosition = GetBayNumber(i);
        for (int s = 0; s < nShelves; ++s)
        {
            const double h = m_LevelHeights[static_cast<std::size_t>(s)];
            glPushMatrix();
            // The flap lies on its shelf's board.
            glTranslated(FLAP_HINGE[s], h + SHELF_BOARD_THICKNESS[s], i * L + (L - dLength) / 2.0);
            glRotated(-(m_aShelfTilt[s] + GetFlapAngle(nPosition, s + 1)), 0.0, 0.0, 1.0);
            // Colour 1 on top, colour 2 on the underside.
            SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
            glTranslated(0.0, 0.005, 0.0);
            CornerBox(0.3, 0.005, dLength);
            SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
            glTranslated(0.0, -0.005, 0.0);
            CornerBox(0.3, 0.005, dLength);
            glPopMatrix();
        }
    }
}

void CGLIntelligentCartRack::DrawLoads(CQoremuView* pView) const
{
    if (!m_bSelected && m_nShowMark1 == 0)
        return;
    for (CGLElement* p : m_WorkList)
    {
        const int nPosition = p->GetBay();
        const int nShelf = p->GetLevel();
        const double h = p->GetLength() / 2.0;
        float x = 0, ch = 0, cy = 0;
        GetCellPosition(1, nPosition, nShelf, &x, &ch, &cy);
        const int n = GetCellIndex(1, nPosition, nShelf);
        const bool bOpen = n >= 0 && (GetCellFlags(nPosition, nShelf) & RACK_CELL_RETRIEVAL) != 0;
        const bool bKnownShelf = nShelf >= 1 && nShelf <= SHELF_COUNT;
        glPushMatrix();
        if (!bOpen)
        {
            glTranslated(bKnownShelf ? LOAD_OFFSET[nShelf - 1] : 1.03, ch, cy);
            glRotated(-GetShelfTilt(nShelf), 0.0, 0.0, 1.0);
            glTranslated(0.18 - h, 0.0, 0.0);
        }
        else
        {
            glTranslated(0.0, ch, cy);
            if (nShelf != 2 && nShelf != 3)
                glRotated(10.0, 0.0, 0.0, 1.0);
            glTranslated(h + (bKnownShelf ? OPEN_LOAD_SHIFT[nShelf - 1] : -0.05), 0.0, 0.0);
        }
        p->Draw(pView);
        glPopMatrix();
    }
}
