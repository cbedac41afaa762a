// Drawing services of the element base: colours with the selection and highlight state, the
// kept model-view matrix and the small solids every class draws in its current frame.
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// ---- Colours ----

void CGLElement::SetGLColor(float r, float g, float b)
{
    if (m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT)
        glColor4f(r, g, b, m_fAlphaValue);
    else
        glColor3f(r, g, b);
}

void CGLElement::SetGLColorD(double r, double g, double b)
{
    SetGLColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

void CGLElement::SetGLColorV(const float* pRGB)
{
    if (pRGB)
        SetGLColor(pRGB[0], pRGB[1], pRGB[2]);
}

void CGLElement::ApplyColor()
{
    // The state hook over the element's first colour: a part drawn in its own colour keeps it
    // unless the element is selected, highlighted or lightened.
    ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
}

int CGLElement::ApplyStateColor(float r, float g, float b)
{
    if (m_bSelected)
    {
        const bool bOnlyOne = m_pDocument && m_pDocument->GetSelectedCount() == 1;
        if (!bOnlyOne || m_pDocument->GetFirstSelected() == this)
        {
            SetGLColor(0.8f, 0.8f, 0.8f);
            return 1;
        }
        // A further member of the one selected group: its highlight colour, paled.
        float af[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        int nAnswer = m_nHighlight;
        switch (m_nHighlight)
        {
        case 2:
            break;
        case 3:
            af[0] = 0.0f, af[1] = 1.0f, af[2] = 1.0f;
            break;
        case 4:
            af[0] = 1.0f, af[1] = 0.0f, af[2] = 1.0f;
            break;
        case 6:
            af[0] = 0.0f, af[1] = 1.0f, af[2] = 0.0f;
            break;
        default:
            glGetFloatv(GL_CURRENT_COLOR, af);
            nAnswer = 0;
            break;
        }
        SetGLColor(af[0] * 0.55f + 0.36f, af[1] * 0.55f + 0.36f, af[2] * 0.55f + 0.36f);
        return nAnswer;
    }
    switch (m_nHighlight)
    {
    case 2:
        SetGLColor(1.0f, 1.0f, 0.0f);
        return 2;
    case 3:
        SetGLColor(0.0f, 1.0f, 1.0f);
        return 3;
    case 4:
        SetGLColor(1.0f, 0.0f, 1.0f);
        return 4;
    case 5:
        SetGLColor(0.7f, 0.7f, 1.0f);
        return 5;
    case 6:
        SetGLColor(0.0f, 1.0f, 0.0f);
        return 6;
    case 7:
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        return 7;
    default:
        break;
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
    // The element's frame in the model, from our own matrix code: the same numbers in a
    // headless run and in a drawn frame, and no GL state is read.
    if (m_pSavedMatrix == nullptr)
        m_pSavedMatrix = new double[16];
    BuildFrameMatrix(m_pSavedMatrix);
    m_Flags[0] |= ELEMENT_FLAG_SAVED_MATRIX;
}

int CGLElement::LoadGLMatrix()
{
    // The caller stands at the model's frame (the camera applied); the kept frame goes on top.
    if ((m_Flags[0] & ELEMENT_FLAG_SAVED_MATRIX) == 0 || m_pSavedMatrix == nullptr)
        return 0;
    glMultMatrixd(m_pSavedMatrix);
    return 1;
}

// ---- Solids in the current frame (length along x, height up, width along z) ----

void CGLElement::DrawBoxShape(float fWidth, float fLength, float fHeight, int bSolid)
{
    DrawBox(fLength, fHeight, fWidth, bSolid);
}

void CGLElement::DrawCylinderShape(float fRadius, float fHeight, int nSides, int bSolid)
{
    DrawTube(fRadius, fHeight, nSides, bSolid);
}

void CGLElement::DrawSolidBox(float fWidth, float fLength, float fHeight, int bSolid)
{
    DrawBoxOnBase(fLength, fHeight, fWidth, bSolid);
}

void CGLElement::DrawOctagon(float fRadius, float fHeight, int bSolid)
{
    // The plate's size is its width across the flats.
    DrawOctagonPlate(fRadius, fHeight, bSolid);
}

// ---- Drawing data ----

// The three drawing-data operations compile and draw the entity records of m_pDXFData; they
// wait for the drawing's entity records and their display-list builder (BuildDXFDisplayList).
void CGLElement::DrawDrawingData(CQoremuView* /*pView*/)
{
}

void CGLElement::RenderDrawingData(CQoremuView* /*pView*/, float /*sx*/, float /*sy*/, float /*sz*/)
{
}

void CGLElement::MeasureDrawingData(CDXFDataEntry* /*pData*/, float* /*pX*/, float* /*pZ*/,
                                    float* /*pY*/)
{
}
