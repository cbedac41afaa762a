// Drawing services of the element base: colours with the selection and highlight state, the
// kept model-view matrix and the small solids every class draws in its current frame.
#include "elements/DrawingDataServices.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementViewServices.h"
#include "elements/GLElement.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// ---- Colours ----

void CGLElement::SetGLColor(float r, float g, float b) const
{
    if (m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT)
        glColor4f(r, g, b, m_fAlphaValue);
    else
        glColor3f(r, g, b);
}

void CGLElement::SetGLColorD(double r, double g, double b) const
{
    SetGLColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

void CGLElement::SetGLColorV(const float* pRGB) const
{
    if (pRGB)
        SetGLColor(pRGB[0], pRGB[1], pRGB[2]);
}

void CGLElement::ApplyColor() const
{
    // The state hook over the element's first colour: a part drawn in its own colour keeps it
    // unless the element is selected, highlighted or lightened.
    ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
}

namespace
{
// The colour of the highlight codes 2, 3, 4 and 6 (downstream, upstream, related, group).
bool HighlightColour(int nCode, float af[3])
{
    static const float aColours[][3] = {
        {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
    const int nRow = nCode == 2 ? 0 : nCode == 3 ? 1 : nCode == 4 ? 2 : nCode == 6 ? 3 : -1;
    if (nRow < 0)
        return false;
    std::copy(aColours[nRow], aColours[nRow] + 3, af);
    return true;
}
} // namespace

int CGLElement::ApplyStateColor(float r, float g, float b) const
{
    float af[4] = {r, g, b, 1.0f};
    const int nHighlight = GetHighlight();
    if (m_bSelected)
    {
        const bool bOnlyOne = m_pDocument && m_pDocument->GetSelectedCount() == 1;
        if (!bOnlyOne || m_pDocument->GetFirstSelected() == this)
        {
            SetGLColor(0.8f, 0.8f, 0.8f);
            return 1;
        }
        // A further member of the one selected group: its highlight colour, paled.
        int nAnswer = nHighlight;
        if (!HighlightColour(nHighlight, af))
        {
            glGetFloatv(GL_CURRENT_COLOR, af);
            nAnswer = 0;
        }
        SetGLColor(af[0] * 0.55f + 0.36f, af[1] * 0.55f + 0.36f, af[2] * 0.55f + 0.36f);
        return nAnswer;
    }
    if (HighlightColour(nHighlight, af))
    {
        SetGLColor(af[0], af[1], af[2]);
        return nHighlight;
    }
    if (nHighlight == 5)
    {
        SetGLColor(0.7f, 0.7f, 1.0f);
        return 5;
    }
    if (nHighlight == 7)
    {
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        return 7;
    }
    if (m_bLighten)
    {
        auto lighten = [](float c) { return std::min(1.0f, (c + 0.1f) * 1.3f); };
        SetGLColor(lighten(r), lighten(g), lighten(b));
    }
    return 0;
}

// ---- Kept matrix ----

void CGLElement::SaveGLMatrix()
{
    if (m_pSavedMatrix == nullptr)
        m_pSavedMatrix = new double[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m_pSavedMatrix);
    m_Flags[0] |= ELEMENT_FLAG_SAVED_MATRIX;
}

int CGLElement::LoadGLMatrix() const
{
    if ((m_Flags[0] & ELEMENT_FLAG_SAVED_MATRIX) == 0 || m_pSavedMatrix == nullptr)
        return 0;
    glLoadMatrixd(m_pSavedMatrix);
    return 1;
}

void CGLElement::UpdateScreenPosition(const float* pReference, const float* pRotation3x3)
{
    // The origin of the current drawing frame: the model-view translation less the reference
    // point (the view's camera translation), turned back by the rotation (the view's billboard
    // block, row by row, taken as a local matrix calculator takes it) is its place in the model.
    double m[16];
    SetIdentityMatrix4(m); // stays as it is when no GL context is current
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double d[3] = {m[12], m[13], m[14]};
    if (pReference)
        for (int i = 0; i < 3; ++i)
            d[i] -= pReference[i];
    float af[3];
    for (int j = 0; j < 3; ++j)
        af[j] = pRotation3x3
                    ? static_cast<float>(d[0] * pRotation3x3[j] + d[1] * pRotation3x3[3 + j] +
                                         d[2] * pRotation3x3[6 + j])
                    : static_cast<float>(d[j]);
    m_fScreenX = af[0];
    m_fScreenY = af[1];
    m_fScreenZ = af[2];
}

// ---- Solids in the current frame (length along x, height up, width along z) ----

void CGLElement::DrawBoxShape(float fWidth, float fLength, float fHeight, int bSolid) const
{
    DrawBox(fLength, fHeight, fWidth, bSolid);
}

void CGLElement::DrawCylinderShape(float fRadius, float fHeight, int nSides, int bSolid) const
{
    DrawTube(fRadius, fHeight, nSides, bSolid);
}

void CGLElement::DrawSolidBox(float fWidth, float fLength, float fHeight, int bSolid) const
{
    DrawBoxOnBase(fLength, fHeight, fWidth, bSolid);
}

void CGLElement::DrawOctagon(float fRadius, float fHeight, int bSolid) const
{
    // The plate's size is its width across the flats.
    DrawOctagonPlate(fRadius, fHeight, bSolid);
}

// ---- Drawing data ----

namespace
{
PFN_DRAWING_LIST_BUILDER g_pfnBuildDrawingList = nullptr;
PFN_DRAWING_EXTENTS g_pfnDrawingExtents = nullptr;
PFN_DRAWING_HOLDS_DATA g_pfnDrawingHoldsData = nullptr;
} // namespace

void SetDrawingDataServices(PFN_DRAWING_LIST_BUILDER pfnBuild, PFN_DRAWING_EXTENTS pfnExtents,
                            PFN_DRAWING_HOLDS_DATA pfnHoldsData)
{
    g_pfnBuildDrawingList = pfnBuild;
    g_pfnDrawingExtents = pfnExtents;
    g_pfnDrawingHoldsData = pfnHoldsData;
}

bool DrawingDataHoldsData(const CDXFDataEntry* pData)
{
    return pData != nullptr && g_pfnDrawingHoldsData != nullptr && g_pfnDrawingHoldsData(*pData);
}

void CGLElement::DrawDrawingData(CQoremuView* pView) const
{
    // a size the drawing does not have scales by one
    auto Ratio = [](float fSize, float fDrawing)
    { return fDrawing > 0.0f ? fSize / fDrawing : 1.0f; };
    glPushMatrix();
    glTranslatef(m_fDXFOffsetX, m_fDXFOffsetY, m_fDXFOffsetZ);
    glRotatef(m_fDXFRotationX, 1.0f, 0.0f, 0.0f);
    glRotatef(m_fDXFRotationY, 0.0f, 1.0f, 0.0f);
    glRotatef(m_fDXFRotationZ, 0.0f, 0.0f, 1.0f);
    RenderDrawingData(pView, Ratio(GetLength(), m_fDXFPositionX),
                      Ratio(GetWidth(), m_fDXFPositionY), Ratio(GetHeight(), m_fDXFPositionZ));
    glPopMatrix();
}

void CGLElement::RenderDrawingData(CQoremuView* pView, float sx, float sy, float sz) const
{
    if (!DrawingDataHoldsData(m_pDXFData) || g_pfnBuildDrawingList == nullptr)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glDisable(GL_CULL_FACE);
    // normalized, not only rescaled: the scale by the element's size below differs per axis
    glEnable(GL_NORMALIZE);
    const CElementViewServices* pServices = GetElementViewServices(pView);
    glShadeModel(pServices == nullptr || pServices->IsSmoothShading() ? GL_SMOOTH : GL_FLAT);
    glPushMatrix();
    glScalef(0.001f, 0.001f, 0.001f);
    if (m_bDisplayListDirty || m_nDisplayList == 0 || !glIsList(m_nDisplayList))
    {
        if (m_bSelected)
            ApplyColor();
        else
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        GLfloat af[4];
        glGetFloatv(GL_CURRENT_COLOR, af);
        // the list this element asked for before is its own: the drawing keeps no other
        if (m_nDisplayList != 0 && glIsList(m_nDisplayList))
            glDeleteLists(m_nDisplayList, 1);
        m_nDisplayList = g_pfnBuildDrawingList(*m_pDXFData, this, af,
                                               pServices ? pServices->GetOutlineFonts() : nullptr);
        m_bDisplayListDirty = 0;
    }
    // length along x, height up, width across
    glScalef(sx, sz, sy);
    glCallList(m_nDisplayList);
    glPopMatrix();
    glPopAttrib();
}

void CGLElement::MeasureDrawingData(CDXFDataEntry* pData, float* pX, float* pZ, float* pY)
{
    if (pData == nullptr || g_pfnDrawingExtents == nullptr)
        return;
    double afLow[3] = {10000.0, 10000.0, 10000.0}, afHigh[3] = {-10000.0, -10000.0, -10000.0};
    // The vertices are only measured, not sent to GL: outside a begin and end they draw nothing.
    g_pfnDrawingExtents(*pData, afLow, afHigh);
    auto Extent = [&](int i)
    { return static_cast<float>(std::fabs(std::trunc(afHigh[i] - afLow[i])) * 0.001); };
    // by meaning: x the length, the drawing's y the width, its z the height
    if (pX)
        *pX = Extent(0);
    if (pY)
        *pY = Extent(1);
    if (pZ)
        *pZ = Extent(2);
}

void CGLElement::Draw(CQoremuView* /*pView*/) const
{
}

void CGLElement::DrawOverlay(CQoremuView* /*pView*/) const
{
}

void CGLElement::ForgetGLMatrix()
{
    m_Flags[0] &= ~ELEMENT_FLAG_SAVED_MATRIX;
    delete[] m_pSavedMatrix;
    m_pSavedMatrix = nullptr;
    delete[] m_pDrawnMatrix;
    m_pDrawnMatrix = nullptr;
}

float CGLElement::GetDXFPositionX() const
{
    return m_fDXFPositionX;
}

void CGLElement::SetDXFPositionX(float fValue)
{
    m_fDXFPositionX = fValue;
}

float CGLElement::GetDXFPositionY() const
{
    return m_fDXFPositionY;
}

void CGLElement::SetDXFPositionY(float fValue)
{
    m_fDXFPositionY = fValue;
}

float CGLElement::GetDXFPositionZ() const
{
    return m_fDXFPositionZ;
}

void CGLElement::SetDXFPositionZ(float fValue)
{
    m_fDXFPositionZ = fValue;
}

float CGLElement::GetDXFOffsetX() const
{
    return m_fDXFOffsetX;
}

void CGLElement::SetDXFOffsetX(float fValue)
{
    m_fDXFOffsetX = fValue;
}

float CGLElement::GetDXFOffsetY() const
{
    return m_fDXFOffsetY;
}

void CGLElement::SetDXFOffsetY(float fValue)
{
    m_fDXFOffsetY = fValue;
}

float CGLElement::GetDXFOffsetZ() const
{
    return m_fDXFOffsetZ;
}

void CGLElement::SetDXFOffsetZ(float fValue)
{
    m_fDXFOffsetZ = fValue;
}

float CGLElement::GetDXFRotationX() const
{
    return m_fDXFRotationX;
}

void CGLElement::SetDXFRotationX(float fValue)
{
    m_fDXFRotationX = fValue;
}

float CGLElement::GetDXFRotationY() const
{
    return m_fDXFRotationY;
}

void CGLElement::SetDXFRotationY(float fValue)
{
    m_fDXFRotationY = fValue;
}

float CGLElement::GetDXFRotationZ() const
{
    return m_fDXFRotationZ;
}

void CGLElement::SetDXFRotationZ(float fValue)
{
    m_fDXFRotationZ = fValue;
}

int CGLElement::IsDisplayListDirty()
{
    return m_bDisplayListDirty;
}

void CGLElement::SetDisplayListDirty(int nValue)
{
    m_bDisplayListDirty = nValue;
}

void CGLElement::SwapDrawingData(CDXFFileEntry* /*pFile*/, CDXFDataEntry* /*pData*/)
{
}

void CGLElement::RestoreDrawingData()
{
}

CGL3DSGraphic* CGLElement::Get3DSGraphic()
{
    return m_p3DSGraphic;
}

void CGLElement::Clear3DSGraphic()
{
    m_p3DSGraphic = nullptr;
}

void CGLElement::Set3DSGraphic(CGL3DSGraphic* pValue)
{
    m_p3DSGraphic = pValue;
}

void CGLElement::DrawTranslucent(CQoremuView* /*pView*/, int /*nFlag*/, int /*bSolid*/) const
{
}

void CGLElement::EndTranslucentPass() const
{
}
