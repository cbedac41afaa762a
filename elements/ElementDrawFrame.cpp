#include "elements/ElementDrawFrame.h"

#include "elements/ElementViewServices.h"
#include "elements/GLElement.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"
#include "platform/Messages.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    IDS_AXIS_X_LABEL = 12272,  // "X轴"
    IDS_AXIS_Y_LABEL = 12273,  // "Y轴", the horizontal axis along GL z
    IDS_AXIS_Z_LABEL = 12274,  // "Z轴", the height axis
    IDS_AXIS_LABEL_FONT = 669, // face of the labels
};

// Carriers are followed at most this many steps: a damaged model with a cycle of parents
// must not hang the view.
constexpr int kMaxCarrierDepth = 10000;

bool IsTranslucentPass(const CElementViewServices* pServices)
{
    return pServices != nullptr && pServices->IsTranslucentPass();
}

// Keeps the current model-view matrix for the translucent pass, in the element's render cache
// (freed by it, reused at every save). The element's saved flag words are left alone: drawing
// never changes what a model file holds.
void SaveModelViewMatrix(const CGLElement* pElement)
{
    if (pElement->m_pDrawnMatrix == nullptr)
        pElement->m_pDrawnMatrix = new double[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, pElement->m_pDrawnMatrix);
}

// Loads the matrix kept by the normal pass; false, and the matrix unchanged, when none is kept.
bool LoadSavedModelViewMatrix(const CGLElement* pElement)
{
    if (pElement->m_pDrawnMatrix == nullptr)
        return false;
    glLoadMatrixd(pElement->m_pDrawnMatrix);
    return true;
}

// A scale factor of 0 would make the label matrix singular; such a label is drawn unscaled.
float ElementDrawFrameReciprocal(float f)
{
    return f != 0.0f ? 1.0f / f : 1.0f;
}

// Turns the text to face the viewer at a fixed size and draws it centred on the origin.
// fCornerAngle is the corner's turn of a corner marker (0 for the element's own marker).
void DrawAxisLabel(const CGLElement* pElement, CElementViewServices* pServices, unsigned nText,
                   float fCornerAngle, bool bCorner, const float* pafTurn, const float* pafScale)
{
    if (pServices == nullptr)
        return;
    // Without a scale of the caller's: element Y is the horizontal axis along GL z and element
    // Z the height (GL y).
    const float afOwn[3] = {pElement->m_fXScale, pElement->m_fZScale, pElement->m_fYScale};
    const float* pScale = pafScale != nullptr ? pafScale : afOwn;
    glScalef(ElementDrawFrameReciprocal(pScale[0]), ElementDrawFrameReciprocal(pScale[1]),
             ElementDrawFrameReciprocal(pScale[2]));
    glScalef(0.3f, 0.3f, 0.3f);
    if (bCorner)
        glRotatef(-fCornerAngle, 0.0f, 1.0f, 0.0f);
    UndoElementTurn(pElement, pafTurn);
    if (IsElementGroupMember(pElement) || !pElement->IsPlacedDevice())
        UndoParentRotations(pElement);
    glRotatef(pServices->GetCameraAzimuth(), 0.0f, 1.0f, 0.0f);
    glRotatef(-pServices->GetCameraElevation(), 1.0f, 0.0f, 0.0f);
    float fAdvanceX = 0.0f;
    float fAdvanceY = 0.0f;
    pServices->DrawGLText(LoadResourceString(IDS_AXIS_LABEL_FONT), LoadResourceString(nText),
                          &fAdvanceX, &fAdvanceY, 0.0, 0);
}

// Three arrows along +x, +y (height) and +z with their labels, each step in its own matrix.
void DrawAxesMarker(const CGLElement* pElement, CQoremuView* pView, float fSize, float fThickness,
                    int nSolid, unsigned nXText, unsigned nZText, float fCornerAngle, bool bCorner,
                    const float* pafTurn = nullptr, const float* pafScale = nullptr)
{
    CElementViewServices* pServices = GetElementViewServices(pView);
    const double s = fSize;
    const double t = fThickness;

    glPushMatrix();
    glTranslated(s / 2, 0.0, 0.0);
    DrawBox(s, t, t, nSolid);
    glTranslated(s / 2, 0.0, 0.0);
    glRotated(-90.0, 0.0, 0.0, 1.0);
    DrawCone(2 * t, 0.1 * s, 24, nSolid);
    glPopMatrix();

    glPushMatrix();
    glTranslated(1.2 * s, 0.0, 0.0);
    DrawAxisLabel(pElement, pServices, nXText, fCornerAngle, bCorner, pafTurn, pafScale);
    glPopMatrix();

    glPushMatrix();
    glTranslated(0.0, s / 2, 0.0);
    DrawBox(t, s, t, nSolid);
    glTranslated(0.0, s / 2, 0.0);
    DrawCone(2 * t, 0.1 * s, 24, nSolid);
    glPopMatrix();

    glPushMatrix();
    glTranslated(0.0, 0.0, 1.2 * s);
    DrawAxisLabel(pElement, pServices, nZText, fCornerAngle, bCorner, pafTurn, pafScale);
    glPopMatrix();

    glPushMatrix();
    glTranslated(0.0, 0.0, s / 2);
    DrawBox(t, t, s, nSolid);
    glTranslated(0.0, 0.0, s / 2);
    glRotated(90.0, 1.0, 0.0, 0.0);
    DrawCone(2 * t, 0.1 * s, 24, nSolid);
    glPopMatrix();

    glPushMatrix();
    glTranslated(0.0, 1.2 * s, 0.0);
    DrawAxisLabel(pElement, pServices, IDS_AXIS_Z_LABEL, fCornerAngle, bCorner, pafTurn, pafScale);
    glPopMatrix();
}
} // namespace

void TurnByAttachedFrame(const CGLElement* pElement, double& x, double& y, double& z)
{
    if (pElement == nullptr || !pElement->IsAttached() || pElement->GetAttachedTo() == nullptr)
        return;
    double m[16];
    pElement->GetAttachedTo()->BuildFrameMatrix(m);
    TurnByMatrix4(m, x, y, z);
}

bool IsElementGroupMember(const CGLElement* pElement)
{
    if (pElement == nullptr || !pElement->IsAttached())
        return false;
    CGLElement* pGroup = pElement->GetAttachedTo();
    return pGroup != nullptr && pGroup->IsGroup() != 0;
}

int GetElementDrawPass(const CGLElement* pElement, CQoremuView* pView, int* pDrawChildren,
                       int* pDrawShape)
{
    const CElementViewServices* pServices = GetElementViewServices(pView);
    int bChildren = 1;
    int bShape = 1;
    int nCode = ELEMENT_PASS_NORMAL;
    const unsigned nFlags = pElement->GetFlagWord(0);
    if (pServices != nullptr && pServices->IsCompletionPass())
    {
        bShape = 0;
    }
    else if (pServices != nullptr && pServices->IsShowingHiddenDevices())
    {
        // every element opaque: translucency is ignored
    }
    else if (IsTranslucentPass(pServices))
    {
        bShape = LoadSavedModelViewMatrix(pElement) ? 1 : 0;
        bChildren = 0;
        nCode = ELEMENT_PASS_TRANSLUCENT;
    }
    else if ((nFlags & ELEMENT_FLAG_TRANSLUCENT) != 0)
    {
        SaveModelViewMatrix(pElement);
        bShape = 0;
        nCode = ELEMENT_PASS_HELD_BACK;
    }
    else if ((nFlags & ELEMENT_FLAG_14) != 0)
    {
        SaveModelViewMatrix(pElement);
        nCode = ELEMENT_PASS_HAS_TRANSLUCENT_PART;
    }
    if (pDrawChildren)
        *pDrawChildren = bChildren;
    if (pDrawShape)
        *pDrawShape = bShape;
    return nCode;
}

bool IsShowingHiddenElements(CQoremuView* pView)
{
    const CElementViewServices* pServices = GetElementViewServices(pView);
    return pServices != nullptr && pServices->IsShowingHiddenDevices();
}

bool IsElementShapeDrawn(const CGLElement* pElement, CQoremuView* pView)
{
    const CElementViewServices* pServices = GetElementViewServices(pView);
    if (pServices != nullptr && pServices->IsCompletionPass())
        return false;
    if (pServices != nullptr && pServices->IsShowingHiddenDevices())
        return true;
    if (IsTranslucentPass(pServices))
        return pElement->m_pDrawnMatrix != nullptr;
    return (pElement->GetFlagWord(0) & ELEMENT_FLAG_TRANSLUCENT) == 0;
}

void DrawElementExtras(const CGLElement* pElement, CQoremuView* pView, int /*nShowAll*/, int nSolid,
                       int bDrawChildren, int /*bDrawShape*/)
{
    const CElementViewServices* pServices = GetElementViewServices(pView);
    const bool bTranslucentPass = IsTranslucentPass(pServices);
    if (pServices != nullptr && pServices->GetCameraElement() == pElement)
        pElement->m_bDrawnInFrame = true;
    if (pElement->IsFlag20() && !bTranslucentPass)
    {
        glLoadName(static_cast<GLuint>(pElement->GetId()));
        DrawElementHighlight(pElement, pView, 3.0f, 0.025f, nSolid);
    }
    // A tracking element counts as reached. Its world frame is not read back from GL here: the
    // core computes the same frame from positions and rotations with its own matrix code, so a
    // run without views sees the same numbers and drawing changes no simulation state.
    if (pElement->IsFlag12())
        pElement->m_bDrawnInFrame = true;
    if (bDrawChildren && !bTranslucentPass)
    {
        // Indexed and re-read each time: a child's draw may change the array.
        for (size_t i = 0;
             pElement->GetSlotArray() != nullptr && i < pElement->GetSlotArray()->size(); ++i)
        {
            CGLElement* pChild = (*pElement->GetSlotArray())[i];
            if (pChild != nullptr)
                pChild->Draw(pView);
        }
    }
}

int DrawElementCommon(const CGLElement* pElement, CQoremuView* pView, int nShowAll, int nSolid,
                      int* pDrawChildren, int* pDrawShape)
{
    int bChildren = 0;
    int bShape = 0;
    const int nCode = GetElementDrawPass(pElement, pView, &bChildren, &bShape);
    DrawElementExtras(pElement, pView, nShowAll, nSolid, bChildren, bShape);
    if (pDrawChildren)
        *pDrawChildren = bChildren;
    if (pDrawShape)
        *pDrawShape = bShape;
    return nCode;
}

void DrawElementHighlight(const CGLElement* pElement, CQoremuView* pView, float fSize,
                          float fThickness, int nSolid, const float* pafTurn, const float* pafScale)
{
    DrawAxesMarker(pElement, pView, fSize, fThickness, nSolid, IDS_AXIS_X_LABEL, IDS_AXIS_Y_LABEL,
                   0.0f, false, pafTurn, pafScale);
}

void DrawCornerAxesMarker(const CGLElement* pElement, CQoremuView* pView, float fSize,
                          float fThickness, float fAngle, int bXFirst, int nSolid)
{
    DrawAxesMarker(pElement, pView, fSize, fThickness, nSolid,
                   bXFirst ? IDS_AXIS_X_LABEL : IDS_AXIS_Y_LABEL,
                   bXFirst ? IDS_AXIS_Y_LABEL : IDS_AXIS_X_LABEL, fAngle, true);
}

void UndoElementTurn(const CGLElement* pElement, const float* pafTurn)
{
    const float afOwn[3] = {pElement->m_fRotationX, pElement->m_fRotationZ, pElement->m_fRotationY};
    const float* pTurn = pafTurn != nullptr ? pafTurn : afOwn;
    glRotatef(-pTurn[2], 0.0f, 0.0f, 1.0f);
    glRotatef(-pTurn[1], 0.0f, 1.0f, 0.0f);
    glRotatef(-pTurn[0], 1.0f, 0.0f, 0.0f);
}

void UndoParentRotations(const CGLElement* pElement)
{
    const CGLElement* pCurrent = pElement;
    for (int n = 0; pCurrent != nullptr && n < kMaxCarrierDepth; ++n)
    {
        const CGLElement* pCarrier = nullptr;
        if (!pCurrent->IsPlacedDevice())
            pCarrier = pCurrent->GetParentDevice();
        else if (IsElementGroupMember(pCurrent))
            pCarrier = pCurrent->GetAttachedTo();
        if (pCarrier == nullptr)
            break;
        RotateInOrder(1, -pCarrier->m_fRotationX, -pCarrier->m_fRotationZ, -pCarrier->m_fRotationY);
        pCurrent = pCarrier;
    }
}

void SetElementPartColor(const CGLElement& element, float r, float g, float b)
{
    const GLfloat af[4] = {r, g, b, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    element.SetGLColor(r, g, b);
}

void ApplyElementPlacement(const CGLElement* pElement)
{
    glTranslatef(pElement->GetLocalX(), pElement->m_fPositionZ, pElement->m_fPositionY);
    glRotatef(pElement->m_fRotationX, 1.0f, 0.0f, 0.0f);
    glRotatef(pElement->m_fRotationZ, 0.0f, 1.0f, 0.0f);
    glRotatef(pElement->m_fRotationY, 0.0f, 0.0f, 1.0f);
}

bool IsSelectRendering()
{
    GLint nRenderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &nRenderMode);
    return nRenderMode == GL_SELECT;
}
