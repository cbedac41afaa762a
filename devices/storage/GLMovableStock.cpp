// The movable stock's structure: its racks, settings, archive record, type defaults and drawing.
// The aisle service and the rack motion are in GLMovableStockAisle.cpp.
#include "devices/storage/GLMovableStock.h"

#include "devices/storage/GLMovableRack.h"
#include "devices/storage/MovableCellPositionCalculator.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/ObstacleMap.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLMovableStock, CGLStock, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    MOVABLE_V2_PAIR_WALLS = 2,
    MOVABLE_V3_REQUESTS = 3,
    MOVABLE_V4_POST_COLORS = 4,
    MOVABLE_V5_SPACE = 5,
    MOVABLE_V6_FIRST_BANK = 6,
    MOVABLE_V7_AISLE_STATE = 7,
    MOVABLE_V8_RESERVED = 8,
    MOVABLE_V9_CURRENT = 9,
    MOVABLE_V10_SPEED = 10,
};

// A damaged record cannot ask for more racks than a rack can hold cells for.
constexpr float kMaxRackCount = 1000.0f;

std::string RackName(const std::string& strStock, int i)
{
    return strStock + "_" + std::to_string(i);
}
} // namespace

void RegisterMovableStockClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLMovableStock>();
}

// ---- Construction ----

CGLMovableStock::CGLMovableStock()
{
    CGLMovableStock::InitializeElement();
}

CGLMovableStock::CGLMovableStock(float x, float fHeight, float y, const std::string& strName,
                                 int nNumber, CElementDocServices* pDocument)
    : CGLMovableStock()
{
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
    BuildNewRacks();
}

void CGLMovableStock::BuildNewRacks()
{
    UpdateLocalMatrix();
    CreateRacks();
    ConfigureRacks();
    BuildCalculator();
    if (!IsCtrlKeyHeld())
    {
        ExchangeProfileDefaults(0);
        CreateRacks();
        ConfigureRacks();
    }
    // The racks the type defaults gave are the ones that move, not the two of the defaults.
    m_fBuiltRackCount = m_fRackCount;
    m_nRackCount = static_cast<int>(m_fRackCount);
}

// A stock placed by its command is made by class and then linked: it gets its racks here.
int CGLMovableStock::InitializeDeviceLink()
{
    CGLStock::InitializeDeviceLink();
    if (GetFirstRack() == nullptr)
        BuildNewRacks();
    return 1;
}

CGLMovableStock::~CGLMovableStock()
{
    ClearRequests();
    delete m_pCurrentRequest;
    m_pCurrentRequest = nullptr;
    // The racks it built are the stock's own: they go with it (and take their loads out of the
    // model). The stock part lets go of the racks the document lists.
    DeleteRacks();
    // Its parent heard of it when the document took it out of the model (and let go of it), and
    // the element it is tied to hears of it from the element part.
}

// Only the movable stock's own values; the stock part keeps what its construction gave it.
void CGLMovableStock::InitializeElement()
{
    m_nMovableVersion = CLASS_VERSION;
    // The stock's own sizes are the element's: the stock's record gives them back on reading.
    SetStockHeight(5.0f);
    SetStockLength(0.8f);
    SetStockWidth(1.0f);
    m_bPair = 1;
    m_fRackCount = 2.0f;
    m_nRackCount = 2;
    CGLMovableStock::ValidateParameters();
    m_nAisleState = AISLE_IDLE;
    m_pCalculator.reset();
    delete m_pCurrentRequest;
    m_pCurrentRequest = nullptr;
    SetColor1(0.2f, 0.4f, 0.8f);
    m_bFrontWall = m_bBackWall = 0;
    SetColor2(0.5f, 0.2f, 0.5f);
    SetColor3(0.2f, 0.2f, 0.2f);
    m_nReserved5 = 0;
    m_nRackStockKubun = 0;
    m_nMovableReserved = 0;
    const float afPost1[3] = {0.5f, 0.5f, 0.5f}, afPost2[3] = {0.3f, 0.3f, 0.3f};
    std::copy(afPost1, afPost1 + 3, m_RackPostColor1);
    std::copy(afPost2, afPost2 + 3, m_RackPostColor2);
    m_fSpace = 0.04f;
    m_nFirstBank = 1;
    m_nReserved6 = 17;
    m_fBuiltRackCount = m_fRackCount;
    m_fSpeed = 1.0f;
}

void CGLMovableStock::ValidateParameters()
{
    for (float* p : {&m_fRackLength, &m_fRackHeight, &m_fRackWidth})
        if (!(*p >= 0.0f))
            *p = 1.1f;
    if (!(m_fRackSeparation >= 0.0f))
        m_fRackSeparation = 2.2f;
    if (!(m_fRackBarDiameter >= 0.0f))
        m_fRackBarDiameter = 0.05f;
    if (!(m_fRackCount >= 1.0f))
        m_fRackCount = 1.0f;
    m_fRackCount = std::min(m_fRackCount, kMaxRackCount);
    m_nSpanCount = std::clamp(m_nSpanCount, 1, CGLRack::MAX_COUNT);
    m_nSpanCellCount = std::clamp(m_nSpanCellCount, 1, CGLRack::MAX_COUNT);
    m_nLevelCount = std::clamp(m_nLevelCount, 1, CGLRack::MAX_COUNT);
    m_nBayCount = std::min(m_nSpanCount * m_nSpanCellCount, CGLRack::MAX_COUNT);
    if (!std::isfinite(m_fSpace))
        m_fSpace = 0.04f;
}

// ---- Racks ----

std::vector<CGLMovableRack*> CGLMovableStock::Racks() const
{
    std::vector<CGLMovableRack*> aRacks;
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = dynamic_cast<CGLMovableRack*>(p))
            aRacks.push_back(pRack);
    return aRacks;
}

CGLRack* CGLMovableStock::GetFirstRack() const
{
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = dynamic_cast<CGLMovableRack*>(p))
            return pRack;
    return nullptr;
}

bool CGLMovableStock::IsOwnRack(const CGLElement* p) const
{
    return dynamic_cast<const CGLMovableRack*>(p) != nullptr &&
           (m_pDocument == nullptr || !m_pDocument->IsInElementList(p));
}

void CGLMovableStock::GetUnlistedParts(std::vector<CGLElement*>& parts) const
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->GetParentDevice() == this && IsOwnRack(p))
            parts.push_back(p);
}

// Only the racks the stock built go: a rack the add-rack command gave it is the document's, and
// the stock keeps the link to it.
void CGLMovableStock::DeleteRacks()
{
    CElementList children;
    children.swap(m_WorkList);
    for (CGLElement* p : children)
    {
        if (p == nullptr)
            continue;
        if (!IsOwnRack(p))
            m_WorkList.push_back(p);
        else if (p->GetParentDevice() == this || p->GetParentDevice() == nullptr)
            delete p;
    }
}

void CGLMovableStock::CreateRacks()
{
    DeleteRacks();
    // The racks the stock builds come first, in bank order, before the ones it was given.
    const CElementList given = std::exchange(m_WorkList, CElementList());
    for (int i = 0; static_cast<float>(i) < m_fRackCount; ++i)
    {
        auto* pRack =
            new CGLMovableRack(0.0f, 0.0f, 0.0f, RackName(m_strName, i), m_nId, m_pDocument, this);
        pRack->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
        pRack->SetLocalX(static_cast<float>(i) * m_fRackWidth);
        pRack->SetBank(i + m_nFirstBank);
        pRack->SetParentLink(this);
        pRack->SetPlacedDevice(0); // it stands and moves in the stock's frame
        // A rack made while the stock is selected or highlighted shows it from the start: the
        // drawing only reads the racks' state.
        if (m_bSelected)
            pRack->SetSelected(m_bSelected);
        if (GetHighlight() != 0)
            pRack->SetHighlight(GetHighlight());
        m_WorkList.push_back(pRack);
    }
    m_WorkList.insert(m_WorkList.end(), given.begin(), given.end());
    m_fPlacedRackWidth = m_fRackWidth;
    m_bRacksPending = 1;
}

void CGLMovableStock::ConfigureRacks()
{
    const bool bCountsChanged = m_nSpanCount != m_nBuiltSpanCount ||
                                m_nSpanCellCount != m_nBuiltSpanCellCount ||
                                m_nLevelCount != m_nBuiltLevelCount;
    for (CGLMovableRack* pRack : Racks())
    {
        pRack->SetCellLength(m_fRackLength);
        pRack->SetCellHeight(m_fRackHeight);
        pRack->SetCellWidth(m_fRackWidth);
        pRack->SetRackBarDiameter(m_fRackBarDiameter);
        pRack->SetSpanCountValue(m_nSpanCount);
        pRack->SetSpanCellCountValue(m_nSpanCellCount);
        // The bay count before the spans are rebuilt (below, with the levels): the last span's
        // length and the rack's length come from it.
        pRack->SetBayCount(m_nSpanCellCount * m_nSpanCount);
        pRack->SetStockKubun(m_nRackStockKubun);
        pRack->SetRack1stLevelHeight(m_fRackBeamHeight);
        pRack->SetLevelCount(m_nLevelCount);
        // The levels are rebuilt with the spans: a changed level count or first-level height
        // would otherwise leave the racks on their old level bases.
        pRack->RebuildGeometry();
        pRack->SetForm2(m_nReserved1);
        pRack->SetAuxValue(m_nReserved2);
        pRack->SetPostColor(m_RackPostColor1[0], m_RackPostColor1[1], m_RackPostColor1[2], 1);
        pRack->SetPostColor(m_RackPostColor2[0], m_RackPostColor2[1], m_RackPostColor2[2], 2);
        // New racks get their cells; kept racks only when the cell grid changed, so that a
        // recolouring keeps what the cells hold.
        if (m_bRacksPending || bCountsChanged)
            pRack->RebuildCells();
        // The cell colours after the rebuild, which makes every cell black: given before it, the
        // markers of new racks would show black, not the empty-cell colour.
        pRack->SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
        pRack->UpdatePlateGeometry();
        pRack->SetFormValue(m_nForm);
        pRack->SetLoadDrawMode(m_bShowLoads);
        pRack->UpdateLocalMatrix();
    }
    m_bRacksPending = 0;
    m_nBuiltSpanCount = m_nSpanCount;
    m_nBuiltSpanCellCount = m_nSpanCellCount;
    m_nBuiltLevelCount = m_nLevelCount;
}

void CGLMovableStock::BuildCalculator()
{
    m_pCalculator = std::make_unique<CMovableCellPositionCalculator>(this);
    m_pCalculator->SetEndsClosed(m_bFrontWall, m_bBackWall);
}

void CGLMovableStock::Revalidate()
{
    ValidateParameters();
    if (m_fRackCount != m_fBuiltRackCount || m_nSpanCount != m_nBuiltSpanCount ||
        m_nSpanCellCount != m_nBuiltSpanCellCount || m_nLevelCount != m_nBuiltLevelCount)
        CreateRacks();
    else
    {
        // Kept racks stand side by side as made ones do: with a new depth they would overlap
        // or leave gaps where the cells are not.
        const bool bNewWidth = m_fRackWidth != m_fPlacedRackWidth;
        int i = 0;
        for (CGLMovableRack* pRack : Racks())
        {
            pRack->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
            if (bNewWidth)
                pRack->SetLocalX(static_cast<float>(i++) * m_fRackWidth);
        }
        m_fPlacedRackWidth = m_fRackWidth;
    }
    ConfigureRacks();
    m_fBuiltRackCount = m_fRackCount;
    m_nRackCount = static_cast<int>(m_fRackCount);
}

void CGLMovableStock::OnParametersChanged()
{
    CGLStock::OnParametersChanged();
    Revalidate();
}

float CGLMovableStock::GetStockWidth() const
{
    const auto n = static_cast<float>(static_cast<int>(m_fRackCount + 0.99f));
    return (n - 1.0f) * m_fSpace + n * m_fRackWidth + m_fRackSeparation;
}

void CGLMovableStock::SetWall(int n)
{
    m_bFrontWall = n == 1 ? 1 : 0;
    m_bBackWall = n == 2 ? 1 : 0;
}

void CGLMovableStock::SetPair(int b)
{
    m_bPair = b;
    if (b != 0)
        m_nLoadingReverse = 0;
}

float CGLMovableStock::GetPostColor(int nWhich, int nComponent) const
{
    const float* p = nWhich == 1 ? m_RackPostColor1 : m_RackPostColor2;
    return nComponent >= 0 && nComponent < 3 ? p[nComponent] : 0.0f;
}

void CGLMovableStock::SetPostColor(int nWhich, int nComponent, float f)
{
    float* p = nWhich == 1 ? m_RackPostColor1 : m_RackPostColor2;
    if (nComponent >= 0 && nComponent < 3)
        p[nComponent] = f;
}

// ---- Element interface passed on to the racks ----

void CGLMovableStock::DeleteHeldObjects()
{
    for (CGLMovableRack* pRack : Racks())
        pRack->DeleteHeldObjects();
}

void CGLMovableStock::SetNameNumber(int n)
{
    CGLStock::SetNameNumber(n);
    for (CGLMovableRack* pRack : Racks())
        pRack->SetNameNumber(n);
}

int CGLMovableStock::SetSelected(int bSelected)
{
    const int n = CGLStock::SetSelected(bSelected);
    for (CGLMovableRack* pRack : Racks())
        pRack->SetSelected(bSelected);
    return n;
}

void CGLMovableStock::SetHighlight(int nCode)
{
    CGLStock::SetHighlight(nCode);
    for (CGLMovableRack* pRack : Racks())
        pRack->SetHighlight(nCode);
}

void CGLMovableStock::SetAlphaValue(float fValue)
{
    CGLStock::SetAlphaValue(fValue);
    for (CGLMovableRack* pRack : Racks())
        pRack->SetAlphaValue(fValue);
}

void CGLMovableStock::SetTranslucency(int bOn, float fAlpha)
{
    CGLStock::SetTranslucency(bOn, fAlpha);
    for (CGLMovableRack* pRack : Racks())
        pRack->SetTranslucency(bOn, fAlpha);
}

void CGLMovableStock::AddWalkingObstacle(float x0, float x1, float z0, float z1)
{
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    if (pMap == nullptr)
        return;
    const double aX[4] = {x0, x1, x1, x0};
    const double aZ[4] = {z0, z0, z1, z1};
    CPoint2D corners[4];
    for (int i = 0; i < 4; ++i)
    {
        double x = 0, y = 0, z = 0;
        m_LocalMatrix.LocalToReference(nullptr, aX[i], 0.0, aZ[i], x, y, z);
        corners[i] = CPoint2D{x, z};
    }
    pMap->AddObstacle(m_strName, corners[0], corners[1], corners[2], corners[3]);
}

void CGLMovableStock::AddObstacles()
{
    const float fWidth = m_pCalculator ? m_pCalculator->GetTotalWidth() : GetStockWidth();
    AddWalkingObstacle(0.0f, fWidth, 0.0f, static_cast<float>(m_nBayCount) * m_fRackLength);
}

// The popup as the menu holds it: the stock does not adjust it.
void CGLMovableStock::ShowContextMenu()
{
    TrackElementMenu(4, 455, nullptr);
}

// ---- Drawing ----

void CGLMovableStock::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    // Turned in the order of the frame the calculator and the walking map use (X, height, Y):
    // drawn in another order, two angles at once would put the racks off their cells.
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bChildren || bShape)
    {
        // The local frame is not captured here: the stock captures it whenever it is placed,
        // moved, turned, read or reset, so drawing reads the model only.
        glLoadName(static_cast<GLuint>(m_nId));
        // The racks hold the stock's selection and highlight already: selecting, highlighting
        // and making racks give it to them, so drawing changes nothing.
        for (CGLMovableRack* pRack : Racks())
        {
            pRack->Draw(pView);
            // Each rack stands one gap further along than the one before it.
            glTranslatef(m_fSpace, 0.0f, 0.0f);
        }
        // Back by RackCount gaps: the stock's x origin for a whole count. A part rack is drawn
        // as a whole one (2.5 racks are three), so the walls then stand the rest of a gap along.
        glTranslatef(-m_fRackCount * m_fSpace, 0.0f, 0.0f);
        // The walls are the stock's own shape: drawn with the children as well, a translucent
        // stock would show them solid from the pass that draws its children.
        if (bShape && (m_bFrontWall || m_bBackWall))
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            const CGLRack* pFirst = GetFirstRack();
            const float fTop = pFirst != nullptr ? pFirst->GetTopLevelHeight() : m_fRackHeight;
            const float fWidth = m_pCalculator ? m_pCalculator->GetTotalWidth() : GetStockWidth();
            const float fRow = static_cast<float>(m_nBayCount) * m_fRackLength;
            if (m_bFrontWall)
            {
                glPushMatrix();
                glTranslatef(fWidth / 2.0f, 0.0f, -0.01f);
                DrawBoxOnBase(fWidth, fTop, 0.02, 1);
                glPopMatrix();
            }
            if (m_bBackWall)
            {
                glPushMatrix();
                glTranslatef(fWidth / 2.0f, 0.0f, fRow + 0.01f);
                DrawBoxOnBase(fWidth, fTop, 0.02, 1);
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
}

// ---- Archive ----

void CGLMovableStock::Serialize(CArchive& ar)
{
    CGLStock::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLMovableStock");
    ar.Field(nVer, MOVABLE_V2_PAIR_WALLS, m_bPair);
    std::int32_t nReverse =
        m_nLoadingReverse == 1 || m_nLoadingReverse == 2 ? m_nLoadingReverse : 0;
    ar.Field(nVer, MOVABLE_V2_PAIR_WALLS, nReverse);
    ar.Field(nVer, MOVABLE_V2_PAIR_WALLS, m_bFrontWall);
    ar.Field(nVer, MOVABLE_V2_PAIR_WALLS, m_bBackWall);
    if (nVer >= MOVABLE_V3_REQUESTS)
    {
        if (bStore)
        {
            ar.WriteObjectList(m_RequestQueue);
            ar.WriteObjectList(m_OpenRequests);
        }
        else
        {
            ClearRequests();
            ar.ReadOwnedObjectList(m_RequestQueue);
            ar.ReadOwnedObjectList(m_OpenRequests);
        }
    }
    for (float* pColor : {m_RackPostColor1, m_RackPostColor2})
        for (int i = 0; i < 3; ++i)
            ar.Field(nVer, MOVABLE_V4_POST_COLORS, pColor[i]);
    ar.Field(nVer, MOVABLE_V5_SPACE, m_fSpace);
    ar.Field(nVer, MOVABLE_V6_FIRST_BANK, m_nFirstBank);
    ar.Field(nVer, MOVABLE_V7_AISLE_STATE, m_nAisleState);
    ar.Field(nVer, MOVABLE_V8_RESERVED, m_nMovableReserved);
    if (nVer >= MOVABLE_V9_CURRENT)
    {
        if (bStore)
            ar.WriteObject(m_pCurrentRequest);
        else
        {
            delete m_pCurrentRequest;
            m_pCurrentRequest = nullptr;
            CObject* p = ar.ReadObject(RUNTIME_CLASS(CMessage));
            ar.ClaimOwnership(p);
            m_pCurrentRequest = static_cast<CMessage*>(p);
        }
    }
    if (!bStore)
    {
        m_nLoadingReverse = nReverse == 1 || nReverse == 2 ? nReverse : 0;
        m_nMovableVersion = CLASS_VERSION;
        if (nVer < MOVABLE_V10_SPEED && m_fSpeed == 0.0f)
            m_fSpeed = 1.0f;
        if (!std::isfinite(m_fSpace) || !std::isfinite(m_fSpeed))
            throw CArchiveException(CArchiveException::generic,
                                    "CGLMovableStock " + m_strName +
                                        ": a gap or speed that is not a number (the record is "
                                        "damaged)");
        ValidateParameters();
        // The racks read with the record are the stock's own, and stand in its frame (a model
        // written before they were told so gave them a world place of their own).
        for (CGLElement* p : m_WorkList)
        {
            if (p != nullptr && p->GetParentDevice() == nullptr)
                p->SetParentLink(this);
            if (p != nullptr && p->GetParentDevice() == this && IsOwnRack(p))
                p->SetPlacedDevice(0);
        }
        // A count changed later rebuilds only the racks' cells that changed.
        m_fBuiltRackCount = m_fRackCount;
        m_nBuiltSpanCount = m_nSpanCount;
        m_nBuiltSpanCellCount = m_nSpanCellCount;
        m_nBuiltLevelCount = m_nLevelCount;
        m_fPlacedRackWidth = m_fRackWidth;
    }
    BuildCalculator();
    m_nRackCount = static_cast<int>(m_fRackCount);
    // Read or written, every rack is named after the stock, and one that lost its parent takes
    // the stock again (a read one took it above).
    int i = 0;
    for (CGLMovableRack* pRack : Racks())
        pRack->m_strName = RackName(m_strName, i++);
    if (bStore)
        for (CGLElement* p : m_WorkList)
            if (p != nullptr && p->GetParentDevice() == nullptr)
                p->SetParentLink(this);
}

// ---- Type defaults ----

void CGLMovableStock::ExchangeProfileDefaults(int bWrite)
{
    using M = CGLMovableStock;
    using S = CGLStock;
    using E = CGLElement;
    static const char* const apszPost[2][3] = {{"Color_4_Red", "Color_4_Green", "Color_4_Blue"},
                                               {"Color_5_Red", "Color_5_Green", "Color_5_Blue"}};
    ExchangeProfileSection(
        bWrite, "MovableStock",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "RackCellLength", m_fRackLength);
            WriteProfileFloat(s, f, "RackCellHeight", m_fRackHeight);
            WriteProfileFloat(s, f, "RackCellWidth", m_fRackWidth);
            WriteProfileFloat(s, f, "RackSeperation", m_fRackSeparation);
            WriteProfileFloat(s, f, "RackBarDiameter", m_fRackBarDiameter);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRackBeamHeight);
            WriteProfileWhole(s, f, "RackCount", static_cast<int>(m_fRackCount));
            WriteProfileFloat(s, f, "Space", m_fSpace);
            WriteProfileWhole(s, f, "SpanCount", m_nSpanCount);
            WriteProfileWhole(s, f, "SpanCellCount", m_nSpanCellCount);
            WriteProfileWhole(s, f, "LevelCount", m_nLevelCount);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileColor3(s, f, this);
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < 3; ++i)
                    WriteProfileColorComponent(s, f, apszPost[k][i], GetPostColor(k + 1, i));
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileForm(s, f, "Form_2", m_nReserved1);
            WriteProfileBool(s, f, "PalletVisible", m_bPalletVisible != 0);
            WriteProfileBool(s, f, "VisibleRackWall", m_nReserved2 != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            SyncProfileFloat(s, f, "RackCellLength", this, &S::GetRackLength, &S::SetRackLength);
            SyncProfileFloat(s, f, "RackCellHeight", this, &S::GetRackHeight, &S::SetRackHeight);
            SyncProfileFloat(s, f, "RackCellWidth", this, &S::GetRackWidth, &S::SetRackWidth);
            SyncProfileFloat(s, f, "RackSeperation", this, &S::GetRackSeparation,
                             &S::SetRackSeparation);
            SyncProfileFloat(s, f, "RackBarDiameter", this, &S::GetRackBarDiameter,
                             &S::SetRackBarDiameter);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", this, &M::GetRack1stLevelHeight,
                             &M::SetRack1stLevelHeight);
            SyncProfileFloatWhole(s, f, "RackCount", this, &S::GetRackCount, &S::SetRackCount);
            SyncProfileFloat(s, f, "Space", this, &M::GetSpace, &M::SetSpace);
            SyncProfileInt(s, f, "SpanCount", this, &M::GetSpanCount, &M::SetSpanCount);
            SyncProfileInt(s, f, "SpanCellCount", this, &M::GetSpanCellCount, &M::SetSpanCellCount);
            SyncProfileInt(s, f, "LevelCount", this, &M::GetLevelCount, &M::SetLevelCount);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileColor3(s, f, this);
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < 3; ++i)
                {
                    std::string strText;
                    double d = 0.0;
                    if (ReadProfileValue(s, f, apszPost[k][i], strText, d))
                        SetPostColor(k + 1, i, ProfileColorToModel(d));
                    else
                        WriteProfileColorComponent(s, f, apszPost[k][i], GetPostColor(k + 1, i));
                }
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            SyncProfileForm(s, f, "Form_2", this, &M::GetForm2, &M::SetForm2);
            SyncProfileBool(s, f, "PalletVisible", this, &S::SetPalletVisibleField, true);
            SyncProfileBool(s, f, "VisibleRackWall", this, &M::SetVisibleRackWall, false);
            ValidateParameters();
        });
}

// ---- Properties ----

void CGLMovableStock::AddClassProperties(CPropertyList& list)
{
    using M = CGLMovableStock;
    using S = CGLStock;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    AddLengthProperty(list, "Length", &S::GetRackLength, &S::SetRackLength);
    AddLengthProperty(list, "Height", &S::GetRackHeight, &S::SetRackHeight);
    AddLengthProperty(list, "Width", &S::GetRackWidth, &S::SetRackWidth);
    AddLengthProperty(list, "RackSeparation", &S::GetRackSeparation, &S::SetRackSeparation);
    AddLengthProperty(list, "RackBarDiameter", &S::GetRackBarDiameter, &S::SetRackBarDiameter);
    // A count, not a length: read in feet it would turn two racks into 6.56.
    AddFloatProperty(list, "RackCount", &S::GetRackCount, &S::SetRackCount);
    AddLengthProperty(list, "Rack1stLevelHeight", &M::GetRack1stLevelHeight,
                      &M::SetRack1stLevelHeight);
    AddIntProperty(list, "SpanCount", &M::GetSpanCount, &M::SetSpanCount);
    AddIntProperty(list, "SpanCellCount", &M::GetSpanCellCount, &M::SetSpanCellCount);
    AddIntProperty(list, "LevelCount", &M::GetLevelCount, &M::SetLevelCount);
    AddIntProperty(list, "Wall", &M::GetWall, &M::SetWall);
    AddBoolProperty(list, "Pair", &M::GetPair, &M::SetPair);
    AddBoolProperty(list, "LoadingReverse", &M::GetLoadingReverse, &M::SetLoadingReverse);
}

void CGLMovableStock::GetStandardProperties(CPropertyList& list)
{
    using M = CGLMovableStock;
    using S = CGLStock;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Visible"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "RackSeparation", &S::GetRackSeparation, &S::SetRackSeparation);
    AddLengthProperty(dim, "BarDiameter", &S::GetRackBarDiameter, &S::SetRackBarDiameter);
    AddLengthProperty(dim, "Rack1stLevelHeight", &M::GetRack1stLevelHeight,
                      &M::SetRack1stLevelHeight);
    AddFloatProperty(dim, "RackCount", &S::GetRackCount, &S::SetRackCount);
    AddLengthProperty(dim, "Space", &M::GetSpace, &M::SetSpace);
    CPropertyList& cell = AddPropertyGroup(list, "Dimention-RackCell", "Dimention")->GetChildren();
    AddLengthProperty(cell, "Length", &S::GetRackLength, &S::SetRackLength);
    AddLengthProperty(cell, "Height", &S::GetRackHeight, &S::SetRackHeight);
    AddLengthProperty(cell, "Width", &S::GetRackWidth, &S::SetRackWidth);
    CPropertyList& c4 = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
    AddFloatProperty(c4, "R", &M::GetPost1R, &M::SetPost1R);
    AddFloatProperty(c4, "G", &M::GetPost1G, &M::SetPost1G);
    AddFloatProperty(c4, "B", &M::GetPost1B, &M::SetPost1B);
    CPropertyList& c5 = AddPropertyGroup(list, "Color5", "Color4")->GetChildren();
    AddFloatProperty(c5, "R", &M::GetPost2R, &M::SetPost2R);
    AddFloatProperty(c5, "G", &M::GetPost2G, &M::SetPost2G);
    AddFloatProperty(c5, "B", &M::GetPost2B, &M::SetPost2B);
    AddIntProperty(list, "Form2", &M::GetForm2, &M::SetForm2, "Form");
    CPropertyList& loc = AddPropertyGroup(list, "Location")->GetChildren();
    AddIntProperty(loc, "SpanCount", &M::GetSpanCount, &M::SetSpanCount);
    AddIntProperty(loc, "SpanCellCount", &M::GetSpanCellCount, &M::SetSpanCellCount);
    AddIntProperty(loc, "LevelCount", &M::GetLevelCount, &M::SetLevelCount);
    AddBoolProperty(list, "PalletVisible", &S::GetPalletVisible, &S::SetPalletVisible);
    AddBoolProperty(list, "VisibleRackWall", &M::GetVisibleRackWall, &M::SetVisibleRackWall);
}
