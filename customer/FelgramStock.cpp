#include "customer/FelgramStock.h"

#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/RackModels.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/MatrixStack.h"
#include "geometry/ObstacleMap.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CFelgramStock, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    STOCK_V2_FRAME = 2,
    STOCK_V4_TABLES = 4,
    STOCK_V5_FORM = 5,
    STOCK_V6_REBUILT = 6,
};

enum : unsigned
{
    FELGRAM_STOCK_IDM_FORKLIFT_MENUS = 459,
};
constexpr int FELGRAM_STOCK_FORKLIFT_MENU = 7;

// Bounds that keep the cell array of a damaged record or a mistyped property within memory:
// 20 banks x 1000 bays x 50 levels at most.
constexpr int MAX_BANKS = 20;
constexpr int MAX_SPANS = 50;
constexpr int MAX_SPAN_CELLS = 20;
constexpr int MAX_LEVELS = 50;

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool IsFlowLane(const CGLElement* p)
{
    return dynamic_cast<const CGLConveyer*>(p) != nullptr;
}

bool Erase(CElementList& list, const CGLElement* p)
{
    const auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
} // namespace

void RegisterFelgramStockClasses(CRuntimeRegistry& reg)
{
    reg.Add<CFelgramStock>();
}

CFelgramStock::CFelgramStock(float x, float fHeight, float y, const std::string& strName, int nId,
                             CElementDocServices* pDocument)
    : CFelgramStock()
{
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
    SetPosition(x, fHeight, y);
}

void CFelgramStock::SetDefaults()
{
    m_nClassVersion = CLASS_VERSION;
    m_fRackCellLength = m_fRackCellHeight = m_fRackCellWidth = 1.1f;
    m_fRackSeperation = 2.2f;
    m_fRackBarDiameter = 0.05f;
    m_fRack1stLevelHeight = 0.275f;
    m_fBankCount = 1.0f;
    m_nSpanCount = 3;
    m_nSpanCellCount = 4;
    m_nLevelCount = 3;
    m_nBayCount = m_nSpanCount * m_nSpanCellCount;
    m_fCycleTime = 5.0f;
    m_fCycleClock = 0.0f;
    m_nFreeCursor = 0;
}

void CFelgramStock::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    SetColor1(0.2f, 0.4f, 0.8f);
    SetColor2(0.2f, 0.4f, 0.8f);
    m_nRebuiltForm = m_nForm;
    m_nRebuiltLevelCount = static_cast<int>(m_fBankCount);
    m_nRebuiltSpanCount = m_nSpanCount;
    m_nRebuiltSpanCellCount = m_nSpanCellCount;
    m_bRebuiltChanged = 0;
    m_fRebuiltCellLength = m_fRackCellLength;
    m_fRebuiltCellHeight = m_fRackCellHeight;
    m_fRebuiltCellWidth = m_fRackCellWidth;
    RebuildTables();
    UpdateLocalMatrix();
    LoadTypeDefaults(this);
}

// ---- Sizes and tables ----

void CFelgramStock::CorrectSizes()
{
    if (m_fRackCellLength < 0.0f)
        m_fRackCellLength = 1.1f;
    if (m_fRackCellHeight < 0.0f)
        m_fRackCellHeight = 1.1f;
    if (m_fRackCellWidth < 0.0f)
        m_fRackCellWidth = 1.1f;
    if (m_fRackSeperation < 0.0f)
        m_fRackSeperation = 2.2f;
    if (m_fRackBarDiameter < 0.0f)
        m_fRackBarDiameter = 0.05f;
    // A NaN compares false everywhere: it becomes 1 like a count below 1.
    if (!(m_fBankCount >= 1.0f))
        m_fBankCount = 1.0f;
    m_fBankCount = std::min(m_fBankCount, static_cast<float>(MAX_BANKS));
    m_nSpanCount = std::clamp(m_nSpanCount, 1, MAX_SPANS);
    m_nSpanCellCount = std::clamp(m_nSpanCellCount, 1, MAX_SPAN_CELLS);
    m_nLevelCount = std::clamp(m_nLevelCount, 1, MAX_LEVELS);
    m_nBayCount = m_nSpanCount * m_nSpanCellCount;
    m_fCycleTime = 5.0f;
}

void CFelgramStock::RebuildTables()
{
    CorrectSizes();
    m_LevelHeights.assign(static_cast<std::size_t>(m_nLevelCount), 0.0f);
    float h = m_fRack1stLevelHeight;
    for (float& f : m_LevelHeights)
    {
        f = h;
        h += m_fRackBarDiameter + m_fRackCellHeight;
    }
    m_SpanLengths.assign(static_cast<std::size_t>(m_nSpanCount),
                         static_cast<float>(m_nSpanCellCount) * m_fRackCellLength);
    m_Cells.assign(static_cast<std::size_t>(GetBankCount() * m_nBayCount * m_nLevelCount), nullptr);
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr) // a list cut short by a damaged record holds empty entries
            continue;
        const int n = CellIndex(p->m_nBank, p->m_nBay, p->m_nLevel);
        if (n >= 0 && m_Cells[static_cast<std::size_t>(n)] == nullptr)
            m_Cells[static_cast<std::size_t>(n)] = p;
    }
    m_fLength = RowLength() + m_fRackBarDiameter;
    m_fWidth = m_fRackCellWidth;
    m_fHeight = m_LevelHeights.empty() ? 0.0f : m_LevelHeights.back();
}

int CFelgramStock::CellIndex(int nBank, int nBay, int nLevel) const
{
    if (nBank < 1 || nBank > GetBankCount() || nBay < 1 || nBay > m_nBayCount || nLevel < 1 ||
        nLevel > m_nLevelCount)
        return -1;
    return m_nLevelCount * ((nBank - 1) * m_nBayCount + nBay - 1) + nLevel - 1;
}

void CFelgramStock::DecodeCell(int nIndex, int* pBank, int* pBay, int* pLevel) const
{
    const int nPerBank = m_nLevelCount * m_nBayCount;
    *pBank = nIndex / nPerBank + 1;
    const int nRest = nIndex % nPerBank;
    *pBay = nRest / m_nLevelCount + 1;
    *pLevel = nRest % m_nLevelCount + 1;
}

CGLElement* CFelgramStock::GetCell(int nBank, int nBay, int nLevel) const
{
    const int n = CellIndex(nBank, nBay, nLevel);
    return n < 0 ? nullptr : m_Cells[static_cast<std::size_t>(n)];
}

int CFelgramStock::FindFreeCell(int* pBank, int* pBay, int* pLevel)
{
    const int nTotal = static_cast<int>(m_Cells.size());
    if (m_nFreeCursor >= nTotal || m_nFreeCursor < 0)
        m_nFreeCursor = 0;
    const int nStart = m_nFreeCursor;
    for (int k = 0; k < nTotal; ++k)
    {
        const int n = (nStart + k) % nTotal;
        if (m_Cells[static_cast<std::size_t>(n)] != nullptr)
            continue;
        DecodeCell(n, pBank, pBay, pLevel);
        m_nFreeCursor = n + 1;
        return 1;
    }
    return 0;
}

// ---- Loads ----

void CFelgramStock::PlaceInCell(CGLElement* pLoad)
{
    const int n = CellIndex(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel);
    if (n >= 0)
        m_Cells[static_cast<std::size_t>(n)] = pLoad;
    pLoad->SetPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetParentLink(this);
    pLoad->m_bPlacedDevice = 0;
    m_WorkList.push_back(pLoad);
}

int CFelgramStock::AddBox(CGLElement* pLoad)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    if (pLoad == nullptr || GetPower() == 0 || !FindFreeCell(&nBank, &nBay, &nLevel))
        return 0;
    pLoad->SetLocation(nBank, nBay, nLevel);
    PlaceInCell(pLoad);
    return 1;
}

int CFelgramStock::StoreLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || GetCell(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel) != nullptr)
        return 0;
    PlaceInCell(pLoad);
    return 1;
}

CGLElement* CFelgramStock::TakeLoad(int nBank, int nBay, int nLevel)
{
    for (auto it = m_WorkList.begin(); it != m_WorkList.end(); ++it)
    {
        CGLElement* p = *it;
        if (p->m_nBank != nBank || p->m_nBay != nBay || p->m_nLevel != nLevel)
            continue;
        m_WorkList.erase(it);
        const int n = CellIndex(nBank, nBay, nLevel);
        if (n >= 0 && m_Cells[static_cast<std::size_t>(n)] == p)
            m_Cells[static_cast<std::size_t>(n)] = nullptr;
        return p;
    }
    return nullptr;
}

void CFelgramStock::DropHeld(CGLElement* pGone)
{
    for (CGLElement*& p : m_Cells)
        if (p == pGone)
            p = nullptr;
    Erase(m_WorkList, pGone);
}

void CFelgramStock::OnElementDeleted(CGLElement* pGone)
{
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end())
        DropHeld(pGone);
    else if (!Erase(m_WorkList2, pGone))
        CGLElement::OnElementDeleted(pGone);
}

// ---- Frame and geometry ----

void CFelgramStock::UpdateLocalMatrix()
{
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    m_LocalMatrix.CaptureMatrices(kIdentity, adFrame);
}

void CFelgramStock::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    UpdateLocalMatrix();
}

void CFelgramStock::SetPositionX(float f)
{
    CGLElement::SetPositionX(f);
    UpdateLocalMatrix();
}

void CFelgramStock::SetPositionZ(float f)
{
    CGLElement::SetPositionZ(f);
    UpdateLocalMatrix();
}

void CFelgramStock::SetPositionY(float f)
{
    CGLElement::SetPositionY(f);
    UpdateLocalMatrix();
}

void CFelgramStock::SetRotation(float x, float z, float y)
{
    CGLElement::SetRotation(x, z, y);
    UpdateLocalMatrix();
}

void CFelgramStock::SetRotationX(float f)
{
    CGLElement::SetRotationX(f);
    UpdateLocalMatrix();
}

void CFelgramStock::SetRotationZ(float f)
{
    CGLElement::SetRotationZ(f);
    UpdateLocalMatrix();
}

void CFelgramStock::SetRotationY(float f)
{
    CGLElement::SetRotationY(f);
    UpdateLocalMatrix();
}

void CFelgramStock::MoveBy(float dx, float dz, float dy)
{
    CGLElement::MoveBy(dx, dz, dy);
    UpdateLocalMatrix();
}

void CFelgramStock::RotateBy(float rx, float rz, float ry)
{
    CGLElement::RotateBy(rx, rz, ry);
    UpdateLocalMatrix();
}

void CFelgramStock::ToLocal(float x, float y, float* pX, float* pY) const
{
    double lx = 0, lh = 0, ly = 0;
    m_LocalMatrix.ReferenceToLocal(nullptr, x, 0.0, y, lx, lh, ly);
    *pX = static_cast<float>(lx);
    *pY = static_cast<float>(ly);
}

void CFelgramStock::ToModel(float x, float y, float* pX, float* pY) const
{
    double wx = 0, wh = 0, wy = 0;
    m_LocalMatrix.LocalToReference(nullptr, x, 0.0, y, wx, wh, wy);
    *pX = static_cast<float>(wx);
    *pY = static_cast<float>(wy);
}

float CFelgramStock::LevelHeightOf(int nLevel) const
{
    if (m_LevelHeights.empty())
        return 0.0f;
    const int n = std::clamp(nLevel, 1, static_cast<int>(m_LevelHeights.size()));
    return m_LevelHeights[static_cast<std::size_t>(n - 1)];
}

void CFelgramStock::HeldPlace(const CGLElement* p, float* pX, float* pH, float* pY,
                              bool* pTurned) const
{
    const int nBank = std::max(p->m_nBank, 1);
    const bool bFlow = IsFlowRackForm();
    *pX = BankCentreX(nBank);
    *pH = LevelHeightOf(p->m_nLevel) + (bFlow ? 0.1f * m_fRackCellWidth : 0.0f);
    *pY = (p->m_nBay - 1) * m_fRackCellLength + m_fRackCellLength / 2.0f;
    *pTurned = !bFlow && nBank % 2 == 0;
}

bool CFelgramStock::GetHeldElementFrame(const CGLElement* pHeld, double* pMatrix) const
{
    if (pHeld == nullptr || pMatrix == nullptr || pHeld->GetParentDevice() != this)
        return false;
    double adStock[16];
    BuildFrameMatrix(adStock);
    CMatrixStack stack;
    stack.LoadMatrix(adStock);
    float x = 0, h = 0, y = 0;
    bool bTurned = false;
    HeldPlace(pHeld, &x, &h, &y, &bTurned);
    stack.Translate(x, h, y);
    if (bTurned)
        stack.Rotate(180.0, 0.0, 1.0, 0.0);
    std::copy_n(stack.GetMatrix(), 16, pMatrix);
    return true;
}

int CFelgramStock::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    double adFrame[16];
    if (!GetHeldElementFrame(pChild, adFrame))
        return CGLElement::LocalToWorldFrom(point, pChild);
    CMatrixStack stack;
    stack.LoadMatrix(adFrame);
    double x = 0, h = 0, y = 0;
    stack.TransformPoint(point.x, point.y, point.z, x, h, y);
    point = CVect3f(x, h, y);
    return 1;
}

float CFelgramStock::BankCentreX(int nBank) const
{
    return static_cast<float>(nBank / 2) * m_fRackSeperation +
           static_cast<float>(nBank - 1) * m_fRackCellWidth + m_fRackCellWidth / 2.0f;
}

float CFelgramStock::AisleStartX(int nBank) const
{
    const int k = (nBank - 1) / 2;
    return static_cast<float>(k) * (2.0f * m_fRackCellWidth + m_fRackSeperation) + m_fRackCellWidth;
}

float CFelgramStock::AisleEndY(float y) const
{
    return y < RowLength() / 2.0f ? -m_fRackCellLength : RowLength() + m_fRackCellLength;
}

float CFelgramStock::RackWidthAcross() const
{
    const int nBanks = GetBankCount();
    return static_cast<float>(nBanks / 2) * m_fRackSeperation +
           static_cast<float>(nBanks) * m_fRackCellWidth;
}

void CFelgramStock::GetCellPoint(int nBank, int nBay, int nLevel, float* pX, float* pHeight,
                                 float* pY) const
{
    const double x = BankCentreX(nBank);
    const double y = (nBay - 1) * m_fRackCellLength + m_fRackCellLength / 2.0;
    double wx = 0, wh = 0, wy = 0;
    m_LocalMatrix.LocalToReference(nullptr, x, LevelHeightOf(nLevel), y, wx, wh, wy);
    *pX = static_cast<float>(wx);
    *pHeight = static_cast<float>(wh);
    *pY = static_cast<float>(wy);
}

bool CFelgramStock::GetCellPosition(int nBank, int nBay, int nLevel, float* pX, float* pZ,
                                    float* pY) const
{
    if (CellIndex(nBank, nBay, nLevel) < 0)
        return false;
    GetCellPoint(nBank, nBay, nLevel, pX, pZ, pY);
    return true;
}

// The truck's side is judged in the stock's own frame, so a stock placed or turned anywhere
// answers as it does at the origin.
void CFelgramStock::GetAisleEntryPoint(float x, float y, int nBank, int nBay, float* pX, float* pY)
{
    float tx = 0, ty = 0;
    ToLocal(x, y, &tx, &ty);
    const float fAisle = AisleStartX(nBank) + m_fRackSeperation / 2.0f;
    const float fY =
        fAisle > tx ? AisleEndY(ty) : (nBay - 1) * m_fRackCellLength + m_fRackCellLength / 2.0f;
    ToModel(fAisle, fY, pX, pY);
}

void CFelgramStock::GetAisleExitPoint(float x, float y, float* pDestX, float* pDestY, int nBay)
{
    float tx = 0, ty = 0, dx = 0, dy = 0;
    ToLocal(x, y, &tx, &ty);
    ToLocal(*pDestX, *pDestY, &dx, &dy);
    const float fY = m_fRackCellWidth > dx
                         ? AisleEndY(ty)
                         : (nBay - 1) * m_fRackCellLength + m_fRackCellLength / 2.0f;
    ToModel(tx, fY, pDestX, pDestY);
}

void CFelgramStock::AddAislePath(float x, float y, int nBank, int nBay, CPoint2DList& points)
{
    float px = 0, py = 0;
    ToLocal(x, y, &px, &py);
    const float fStart = AisleStartX(nBank);
    const float fCentre = fStart + m_fRackSeperation / 2.0f;
    // At most two legs reach the aisle: first to the row's end, then into the aisle.
    for (int nLeg = 0; nLeg < 2 && !(px > fStart && px < fStart + m_fRackSeperation); ++nLeg)
    {
        if (py < 0.0f || py > RowLength())
            px = fCentre;
        py = AisleEndY(py);
        float mx = 0, my = 0;
        ToModel(px, py, &mx, &my);
        points.push_back(CPoint2D{mx, my});
    }
    const float fFront =
        (nBank % 2 == 1 ? 1.0f : -1.0f) * (m_fRackSeperation + m_fRackCellWidth) / 2.0f;
    float mx = 0, my = 0;
    ToModel(BankCentreX(nBank) + fFront, (nBay - 1) * m_fRackCellLength + m_fRackCellLength / 2.0f,
            &mx, &my);
    points.push_back(CPoint2D{mx, my});
}

void CFelgramStock::AddObstacles()
{
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    if (pMap == nullptr)
        return;
    const float aX[4] = {0.0f, RackWidthAcross(), RackWidthAcross(), 0.0f};
    const float aY[4] = {0.0f, 0.0f, RowLength(), RowLength()};
    CPoint2D corners[4];
    for (int i = 0; i < 4; ++i)
    {
        float mx = 0, my = 0;
        ToModel(aX[i], aY[i], &mx, &my);
        corners[i] = CPoint2D{mx, my};
    }
    pMap->AddObstacle(m_strName, corners[0], corners[1], corners[2], corners[3]);
}

void CFelgramStock::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    double wx = 0, wh = 0, wy = 0;
    m_LocalMatrix.LocalToReference(nullptr, RackWidthAcross() / 2.0, 0.0, RowLength() / 2.0, wx, wh,
                                   wy);
    *pX = static_cast<float>(wx);
    *pZ = static_cast<float>(wh);
    *pY = static_cast<float>(wy);
}

// ---- Step ----

int CFelgramStock::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (GetPower() == 0)
        return 0;
    if (IsFlowRackForm() && m_pNextDevice != nullptr)
        for (CGLElement* p : m_WorkList)
            if (!p->TransferStep(fDt, nFlag, this))
                break;
    m_fCycleClock += fDt;
    if (m_fCycleClock < m_fCycleTime)
        return 0;
    m_fCycleClock = 0.0f;
    return 1;
}

// ---- Rebuild and flow lanes ----

void CFelgramStock::OnParametersChanged()
{
    Rebuild();
}

void CFelgramStock::Rebuild()
{
    // The lanes stay in the model; only the stock lets them go.
    CElementList lanes;
    for (CGLElement* p : m_WorkList)
        if (IsFlowLane(p))
            lanes.push_back(p);
    for (CGLElement* p : lanes)
    {
        DropHeld(p);
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
    }
    if (IsFlowRackForm())
    {
        m_bRebuiltChanged = m_fRackCellLength != m_fRebuiltCellLength ||
                                    m_fRackCellHeight != m_fRebuiltCellHeight ||
                                    m_fRackCellWidth != m_fRebuiltCellWidth ||
                                    m_nSpanCount != m_nRebuiltSpanCount ||
                                    m_nSpanCellCount != m_nRebuiltSpanCellCount ||
                                    m_nLevelCount != m_nRebuiltLevelCount
                                ? 1
                                : 0;
        m_nRebuiltLevelCount = m_nLevelCount;
        m_nRebuiltSpanCount = m_nSpanCount;
        m_nRebuiltSpanCellCount = m_nSpanCellCount;
        m_fRebuiltCellLength = m_fRackCellLength;
        m_fRebuiltCellHeight = m_fRackCellHeight;
        m_fRebuiltCellWidth = m_fRackCellWidth;
        RebuildTables();
        GenerateFlowRacks();
    }
    else
        RebuildTables();
    m_bRebuiltChanged = 0;
    m_nRebuiltForm = m_nForm;
}

void CFelgramStock::GetCreatedNames(std::vector<std::string>& names)
{
    if (!IsFlowRackForm() || !m_WorkList.empty())
        return;
    GenerateFlowRacks();
    for (CGLElement* p : m_WorkList)
        names.push_back(p->m_strName);
}

void CFelgramStock::GenerateFlowRacks()
{
    if (m_pDocument == nullptr)
        return;
    int nRack = 1;
    while (m_pDocument->FindElementByName("FLOWRACK010101" + std::to_string(nRack)) != nullptr)
        ++nRack;
    const float fDrop = static_cast<float>(std::sin(std::numbers::pi / 12.0)) * m_fRackCellWidth;
    for (int g = 1; g <= m_nLevelCount; ++g)
        for (int i = 1; i <= m_nBayCount; ++i)
        {
            char szCode[48];
            std::snprintf(szCode, sizeof szCode, "%2.2d%2.2d%2.2d%d", 1, i, g, nRack);
            const std::string strName = std::string("FLOWRACK") + szCode;
            int nId = 0;
            m_pDocument->NewElementName(strName, &nId);
            auto* pLane = new CGLConveyer(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument);
            pLane->m_strName = strName;
            pLane->m_bPlacedDevice = 0;
            pLane->SetSize(m_fRackCellWidth, m_fRackCellLength, 0.0f);
            pLane->SetSpeed(0.8f);
            pLane->SetBarCode(std::string("bar") + szCode);
            pLane->SetForm(2);
            pLane->MoveBy(0.0f, -fDrop, 0.0f);
            pLane->SetRotation(pLane->GetRotationX(), 180.0f, -15.0f);
            SetLocation(1, i, g);
            // Each lane takes the cell its code names.
            pLane->SetLocation(1, i, g);
            if (!StoreLoad(pLane))
                AddBox(pLane);
            pLane->SetParentLink(this);
            // A new element of the model: it takes the active layer, as the stock did.
            m_pDocument->AddNewElement(pLane);
        }
}

// ---- Drawing and menu ----

void CFelgramStock::ShowContextMenu()
{
    TrackElementMenu(FELGRAM_STOCK_FORKLIFT_MENU, FELGRAM_STOCK_IDM_FORKLIFT_MENUS, nullptr);
}

void CFelgramStock::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    const bool bFlow = IsFlowRackForm();
    if (bDrawChildren)
        for (CGLElement* p : m_WorkList)
        {
            float x = 0, h = 0, y = 0;
            bool bTurned = false;
            HeldPlace(p, &x, &h, &y, &bTurned);
            glPushMatrix();
            glTranslatef(x, h, y);
            if (bTurned)
                glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
            p->Draw(pView);
            glPopMatrix();
        }
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        // Every bank gets its frame: one frame alone would leave the loads of the others in air.
        for (int b = 0; b < GetBankCount(); ++b)
        {
            glPushMatrix();
            glTranslatef(BankCentreX(b + 1) - m_fRackCellWidth / 2.0f, 0.0f, 0.0f);
            if (bFlow)
            {
                glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
                glTranslatef(-m_fRackCellWidth, 0.0f, -RowLength());
            }
            DrawRackModel(this, pView, 1, m_fRackBarDiameter, m_SpanLengths, m_LevelHeights);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

// ---- Archive ----

void CFelgramStock::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: what it adds before the spare list would be read as that list.
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CFelgramStock");
    for (float* p : {&m_fRackCellLength, &m_fRackCellHeight, &m_fRackCellWidth, &m_fRackSeperation,
                     &m_fRackBarDiameter, &m_fRack1stLevelHeight, &m_fBankCount})
        ar.Field(*p);
    for (int* p : {&m_nSpanCount, &m_nSpanCellCount, &m_nLevelCount, &m_nBayCount})
        ar.Field(*p);
    if (!ar.IsStoring() && (!(m_fBankCount <= MAX_BANKS) || m_nSpanCount > MAX_SPANS ||
                            m_nSpanCellCount > MAX_SPAN_CELLS || m_nLevelCount > MAX_LEVELS))
        throw CArchiveException(CArchiveException::generic,
                                "CFelgramStock " + m_strName +
                                    ": its counts of banks, spans, cells or levels are beyond "
                                    "any rack (the record is damaged)");
    if (nVer >= STOCK_V2_FRAME)
        m_LocalMatrix.Serialize(ar);
    if (nVer >= STOCK_V4_TABLES)
    {
        ar.ValueArray(m_LevelHeights);
        ar.ValueArray(m_SpanLengths);
    }
    ar.Field(nVer, STOCK_V5_FORM, m_nRebuiltForm);
    if (nVer >= STOCK_V6_REBUILT)
    {
        for (int* p : {&m_nRebuiltLevelCount, &m_nRebuiltSpanCount, &m_nRebuiltSpanCellCount,
                       &m_bRebuiltChanged})
            ar.Field(*p);
        for (float* p : {&m_fRebuiltCellLength, &m_fRebuiltCellHeight, &m_fRebuiltCellWidth})
            ar.Field(*p);
    }
    if (ar.IsStoring())
        ar.WriteObjectList(m_SpareObjects);
    else
    {
        for (CObject* p : m_SpareObjects)
            delete p;
        m_SpareObjects.clear();
        ar.ReadOwnedObjectList(m_SpareObjects);
    }
    if (ar.IsStoring())
        return;
    m_nClassVersion = CLASS_VERSION;
    std::vector<float> levels = m_LevelHeights, spans = m_SpanLengths;
    RebuildTables();
    if (nVer >= STOCK_V4_TABLES)
    {
        // The stored tables stand, as the user left them.
        m_LevelHeights = std::move(levels);
        m_SpanLengths = std::move(spans);
        m_fHeight = m_LevelHeights.empty() ? 0.0f : m_LevelHeights.back();
    }
    else
        SetColor2(m_fColor1R, m_fColor1G, m_fColor1B);
    UpdateLocalMatrix();
}

CFelgramStock::~CFelgramStock()
{
    for (CObject* p : m_SpareObjects)
        delete p;
}

// ---- Type defaults ----

void CFelgramStock::ExchangeProfileDefaults(int bWrite)
{
    using C = CFelgramStock;
    using E = CGLElement;
    ExchangeProfileSection(
        bWrite, "Shelf",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "RackCellLength", m_fRackCellLength);
            WriteProfileFloat(s, f, "RackCellHeight", m_fRackCellHeight);
            WriteProfileFloat(s, f, "RackCellWidth", m_fRackCellWidth);
            WriteProfileFloat(s, f, "RackBarDiameter", m_fRackBarDiameter);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRack1stLevelHeight);
            WriteProfileWhole(s, f, "SpanCount", m_nSpanCount);
            WriteProfileWhole(s, f, "SpanCellCount", m_nSpanCellCount);
            WriteProfileWhole(s, f, "LevelCount", m_nLevelCount);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
        },
        [this](const std::string& s, const std::string& f)
        {
            SyncProfileFloat(s, f, "RackCellLength", this, &C::GetRackCellLength,
                             &C::SetRackCellLength);
            SyncProfileFloat(s, f, "RackCellHeight", this, &C::GetRackCellHeight,
                             &C::SetRackCellHeight);
            SyncProfileFloat(s, f, "RackCellWidth", this, &C::GetRackCellWidth,
                             &C::SetRackCellWidth);
            SyncProfileFloat(s, f, "RackBarDiameter", this, &C::GetRackBarDiameter,
                             &C::SetRackBarDiameter);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", this, &C::GetRack1stLevelHeight,
                             &C::SetRack1stLevelHeight);
            SyncProfileInt(s, f, "SpanCount", this, &C::GetSpanCount, &C::SetSpanCount);
            SyncProfileInt(s, f, "SpanCellCount", this, &C::GetSpanCellCount, &C::SetSpanCellCount);
            SyncProfileInt(s, f, "LevelCount", this, &C::GetLevelCountValue,
                           &C::SetLevelCountValue);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            RebuildTables();
        });
}

// ---- Properties ----

void CFelgramStock::AddClassProperties(CPropertyList& list)
{
    using C = CFelgramStock;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    AddFloatProperty(list, "RackSeperation", &C::GetRackSeperation, &C::SetRackSeperation);
    AddFloatProperty(list, "RackBarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    AddFloatProperty(list, "Rack1stLevelHeight", &C::GetRack1stLevelHeight,
                     &C::SetRack1stLevelHeight);
    AddIntProperty(list, "SpanCount", &C::GetSpanCount, &C::SetSpanCount);
    AddIntProperty(list, "SpanCellCount", &C::GetSpanCellCount, &C::SetSpanCellCount);
    AddIntProperty(list, "LevelCount", &C::GetLevelCountValue, &C::SetLevelCountValue);
}

void CFelgramStock::GetStandardProperties(CPropertyList& list)
{
    using C = CFelgramStock;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Color3", "Speed", "BarCode"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "RackBarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    AddLengthProperty(dim, "Rack1stLevelHeight", &C::GetRack1stLevelHeight,
                      &C::SetRack1stLevelHeight);
    CPropertyList& cell = AddPropertyGroup(list, "Dimention-RackCell", "Dimention")->GetChildren();
    AddLengthProperty(cell, "Length", &C::GetRackCellLength, &C::SetRackCellLength);
    AddLengthProperty(cell, "Height", &C::GetRackCellHeight, &C::SetRackCellHeight);
    AddLengthProperty(cell, "Width", &C::GetRackCellWidth, &C::SetRackCellWidth);
    CPropertyList& loc = AddPropertyGroup(list, "Location", "Dimention-RackCell")->GetChildren();
    AddIntProperty(loc, "SpanCount", &C::GetSpanCount, &C::SetSpanCount);
    AddIntProperty(loc, "CellCount", &C::GetSpanCellCount, &C::SetSpanCellCount);
    AddIntProperty(loc, "LevelCount", &C::GetLevelCountValue, &C::SetLevelCountValue);
}
