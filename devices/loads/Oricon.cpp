#include "devices/loads/Oricon.h"

#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/LoadShapes.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/GLSolids.h"
#include "geometry/LoadModels.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLOricon, CGLPalletOfBara, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    ORICON_V2_DIVISION = 2,
    ORICON_V3_SHOW = 3,      // + show contents (up to 4)
    ORICON_V4_PENDING = 4,   // + show pending state and items
    ORICON_V5_SHOW_GONE = 5, // show contents gone from this record
    ORICON_V6_IN_USE = 6,    // + in-use mark
    ORICON_V7_NO_BRANCH = 7,
    ORICON_V8_DRAWING = 8, // the second drawing pair (this version only)
    ORICON_V9_NO_ASSORT = 9,
    ORICON_V10_SECOND_CODE = 10,
    ORICON_VERSION = ORICON_V10_SECOND_CODE,
};

bool HoldsNoFlag(const std::string& str)
{
    return str.find('1') == std::string::npos;
}
} // namespace

CGLOricon::CGLOricon()
{
    CGLOricon::InitializeElement();
}

CGLOricon::CGLOricon(float x, float fHeight, float y, const std::string& strName, int nId,
                     CElementDocServices* pDocument, CGLElement* pParent)
    : CGLPalletOfBara(x, fHeight, y, strName, nId, pDocument, pParent)
{
    CGLOricon::InitializeElement();
}

void CGLOricon::InitializeElement()
{
    m_nInUseMark = 0;
    m_strSecondBranchCode.clear();
    m_nDivision = 6;
    m_bShowPendingState = 0;
    m_bShowPendingItems = 0;
    SetColor2(1.0f, 1.0f, 1.0f);
    SetShowContents(0);
    // The drawing's list number stays 0 and is given when the drawing is compiled: a fixed
    // number could call another element's list that happens to hold it.
}

// A duplicate of a container is a container, as the copy command makes every element's copy of
// its own kind: a pallet of loose goods in its place would neither draw nor answer as one.
CGLOricon* CGLOricon::Create()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return nullptr;
    std::string strName;
    const int nId = pDoc->NewElementName("ORICON_", strName);
    auto* pNew = new CGLOricon(0.0f, 0.0f, 0.0f, strName, nId, pDoc, nullptr);
    GiveSettingsTo(pNew);
    pNew->m_nDivision = m_nDivision;
    return pNew;
}

bool CGLOricon::HasOriconChild()
{
    return std::any_of(m_WorkList.begin(), m_WorkList.end(),
                       [](CGLElement* p) { return dynamic_cast<CGLOricon*>(p) != nullptr; });
}

int CGLOricon::IsComplete()
{
    std::vector<std::string> products;
    GetProductNameList(products);
    if (products.empty())
        return 0;
    for (const std::string& strProduct : products)
    {
        const int nRequired = GetRequiredQuantity(strProduct);
        if (nRequired == 0 || nRequired > GetProductQuantity(strProduct))
            return 0;
    }
    return 1;
}

int CGLOricon::SetDivision(int n)
{
    m_nDivision = std::clamp(n, 3, 24);
    return m_nDivision;
}

int CGLOricon::SetShowPendingItems(int n)
{
    m_bShowPendingItems = n != 0 ? 1 : 0;
    return n;
}

int CGLOricon::SetShowPendingState(int n)
{
    m_bShowPendingState = n != 0 ? 1 : 0;
    return n;
}

// ---- Branch flags ----

int CGLOricon::ClearSecondBranchFlag(int nPosition)
{
    if (nPosition < 0 || nPosition >= static_cast<int>(m_strSecondBranchCode.size()))
        return 0;
    m_strSecondBranchCode[static_cast<std::size_t>(nPosition)] = '0';
    return 1;
}

bool CGLOricon::IsBranchRangeClear(int nStart, int nEnd)
{
    // Searched in place: the branch rules ask it of every load they meet.
    return NoFlagInRange(m_strBranchCode, nStart, nEnd) ||
           (!m_strSecondBranchCode.empty() && HoldsNoFlag(m_strSecondBranchCode));
}

int NextFlaggedBranch(const std::string& strFlags, int nCurrent)
{
    const int n = static_cast<int>(strFlags.size());
    if (nCurrent >= n || nCurrent < 0 || n == 1)
        return -1;
    // The first flagged position after the current one, else the first one before it.
    for (int i = nCurrent + 1; i < n; ++i)
        if (strFlags[static_cast<std::size_t>(i)] == '1')
            return i + 1;
    for (int i = 0; i < nCurrent; ++i)
        if (strFlags[static_cast<std::size_t>(i)] == '1')
            return i + 1;
    return -1;
}

int CGLOricon::GetNextBranch(int nCurrent)
{
    if (IsBranchRangeClear(0, 0))
        return -1;
    return NextFlaggedBranch(m_strBranchCode, nCurrent);
}

// ---- Sizes and counts ----

float CGLOricon::GetWidth() const
{
    return m_nForm == 3 ? m_fLength : CGLPalletOfBara::GetWidth();
}

int CGLOricon::CountInnerPacks()
{
    return 1 + CGLPalletOfBara::CountInnerPacks();
}

// ---- Archive ----

void CGLOricon::Serialize(CArchive& ar)
{
    CGLPalletOfBara::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int v = ar.SerializeVersion(ORICON_VERSION, "CGLOricon");
    if (!bStoring && v < ORICON_V7_NO_BRANCH)
        ar >> m_strBranchCode;
    if (!bStoring && v < ORICON_V9_NO_ASSORT)
        ar >> m_strAssortCode;
    ar.Field<std::int32_t>(v, ORICON_V2_DIVISION, m_nDivision);
    if (!bStoring && v >= ORICON_V3_SHOW && v < ORICON_V5_SHOW_GONE)
    {
        std::int32_t nShow = 0;
        ar >> nShow;
        SetShowContents(nShow);
    }
    ar.Field<std::int32_t>(v, ORICON_V4_PENDING, m_bShowPendingState);
    ar.Field<std::int32_t>(v, ORICON_V4_PENDING, m_bShowPendingItems);
    ar.Field<std::int32_t>(v, ORICON_V6_IN_USE, m_nInUseMark);
    if (!bStoring && v == ORICON_V8_DRAWING)
        ReadOldDrawingPair(ar, true);
    ar.Field(v, ORICON_V10_SECOND_CODE, m_strSecondBranchCode);
}

// ---- Properties and drawing ----

void CGLOricon::AddClassProperties(CPropertyList& list)
{
    CGLPalletOfBara::AddClassProperties(list);
    RemoveColor3Properties(list);
    using O = CGLOricon;
    AddTimeProperty(list, "CycleTime", &O::GetCycleTime, &O::SetCycleTime);
    AddStringProperty2(list, "BunkiCode", &O::GetBranchCode, &O::SetBranchCode);
    AddStringProperty2(list, "ShiwakeCode", &O::GetShiwakeCode, &O::SetShiwakeCode);
    AddIntProperty(list, "Division", &O::GetDivision, &O::SetDivision);
}

void CGLOricon::DrawBoards(float fLift) const
{
    ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
    glPushMatrix();
    glTranslatef(0.0f, fLift, 0.0f);
    DrawBoxOnBase(m_fLength, 0.02f * m_fHeight, m_fWidth, 1);
    glPopMatrix();
}

void CGLOricon::DrawTurnedToLength(const std::function<void()>& fnDraw) const
{
    // The library draws its cages from a corner, their depth across: turned and moved so that
    // they stand centred on the container, their depth along its length.
    glPushMatrix();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-m_fWidth / 2.0f, 0.0f, -m_fLength / 2.0f);
    fnDraw();
    glPopMatrix();
}

void CGLOricon::DrawByForm(CQoremuView* pView, int bVisible) const
{
    const float L = m_fLength, W = m_fWidth, H = m_fHeight;
    const bool bCartons = !m_WorkList2.empty();
    switch (m_nForm)
    {
    case 2: // crate
        if (bVisible)
        {
            ApplyElementColor(this, m_fColor2R, m_fColor2G, m_fColor2B);
            DrawTurnedToLength([&] { DrawLatticeContainer(L, H, W, 1, 1); });
        }
        DrawContents(pView);
        if (bVisible)
        {
            if (bCartons)
                DrawNumber();
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            for (float z : {-W / 3.0f, W / 3.0f})
            {
                glPushMatrix();
                glTranslatef(0.0f, 0.0f, z);
                DrawBoxOnBase(L, 0.05f * H, 0.05f * W, 1);
                glPopMatrix();
            }
            DrawBoards(0.05f * H);
        }
        break;
    case 4: // folding box with handles
        if (!bVisible)
            break;
        ApplyElementColor(this, m_fColor2R, m_fColor2G, m_fColor2B);
        DrawTurnedToLength([&] { DrawMeshCage(L, H, W, 1); });
        DrawBoards(0.5f * H);
        if (bCartons)
            DrawNumber();
        SetGLColor(0.2f, 0.2f, 0.2f);
        for (const auto& grip :
             {std::pair{-L / 3.0f, 0.25f * W}, std::pair{5.0f * L / 12.0f, 0.25f * W},
              std::pair{-L / 3.0f, -W / 3.0f}, std::pair{5.0f * L / 12.0f, -W / 3.0f}})
        {
            glPushMatrix();
            glTranslatef(grip.first, 0.0f, grip.second);
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            DrawOctagonPlate(0.125 * H, W / 13.0, 1);
            glPopMatrix();
        }
        DrawBoards(0.05f * H);
        break;
    case 0: // box, tinted while work is pending
        if (bVisible)
        {
            float r = m_fColor1R, g = m_fColor1G, b = m_fColor1B;
            if (m_bShowPendingState && GetOrderIndex() != 0)
                r = 0.0f, g = 0.0f, b = m_fColor2B;
            else if (m_bShowPendingItems && HasOrderList())
                r = m_fColor2R, g = 0.0f, b = 0.0f;
            ApplyElementColor(this, r, g, b);
            glPushMatrix(); // the crate leaves the matrix moved
            DrawOpenCrate(L, W, H, 1);
            glPopMatrix();
        }
        DrawContents(pView);
        break;
    case 3: // tube
        if (bVisible)
        {
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            DrawTube(L / 2.0, H, m_nDivision, 1);
        }
        break;
    default:
        if (bVisible)
        {
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            DrawSolidBox(W, L, H, 1);
        }
        break;
    }
}

void CGLOricon::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Hidden, it shows while the view shows hidden elements, as every other load does.
    const int bVisible = bShape && (IsVisible() || IsShowingHiddenElements(pView));
    if (bShape || bChildren)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        glTranslatef(0.0f, 0.1f * m_fHeight, 0.0f);
        if (GetShape() != nullptr && GetShape()->HasMesh())
        {
            if (bVisible)
            {
                glPushMatrix();
                glScalef(m_fScale, m_fScale, m_fScale);
                GetShape()->DrawWithPickName(pView, m_nId);
                glPopMatrix();
            }
        }
        else if (DrawingDataHoldsData(m_pDXFData) && !IsSelectRendering())
        {
            // Not replayed for a pick, as for the box: the container is picked by its form.
            if (bVisible)
                DrawDrawingData(pView);
        }
        else
            DrawByForm(pView, bVisible);
    }
    glPopMatrix();
}
