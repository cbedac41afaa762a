// Appearance of the element base: colours, translucency, selection and highlight, visibility
// marks and layers.
#include "elements/GLElement.h"
#include "kernel/BitField.h"

#include "platform/Safeguards.h"

bool CGLElement::IsTranslucent()
{
    return (m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT) != 0;
}

void CGLElement::SetTranslucent(bool bOn)
{
    SetBit(ELEMENT_FLAG_TRANSLUCENT, bOn);
}

int CGLElement::GetShapeKind()
{
    return 0;
}

int CGLElement::IsIOMarkVisible()
{
    return 0;
}

void CGLElement::SetIOMarkVisible(int /*bVisible*/)
{
}

void CGLElement::SetColor1R(float v)
{
    m_fColor1R = v;
}

void CGLElement::SetColor2R(float v)
{
    m_fColor2R = v;
}

void CGLElement::SetColor3R(float v)
{
    m_fColor3R = v;
}

void CGLElement::SetColor1G(float v)
{
    m_fColor1G = v;
}

void CGLElement::SetColor2G(float v)
{
    m_fColor2G = v;
}

void CGLElement::SetColor3G(float v)
{
    m_fColor3G = v;
}

void CGLElement::SetColor1B(float v)
{
    m_fColor1B = v;
}

void CGLElement::SetColor2B(float v)
{
    m_fColor2B = v;
}

void CGLElement::SetColor3B(float v)
{
    m_fColor3B = v;
}

void CGLElement::SetForm(int nValue)
{
    m_nForm = nValue;
}

void CGLElement::SetVisible(int nValue)
{
    m_bVisible = nValue;
}

int CGLElement::GetShowMark1() const
{
    return m_nShowMark1;
}

void CGLElement::SetShowMark1(int nValue)
{
    m_nShowMark1 = nValue;
}

int CGLElement::GetShowMark2()
{
    return m_nShowMark2;
}

void CGLElement::SetShowMark2(int nValue)
{
    m_nShowMark2 = nValue;
}

int CGLElement::GetShowMark3()
{
    return m_nShowMark3;
}

void CGLElement::SetShowMark3(int nValue)
{
    m_nShowMark3 = nValue;
}

int CGLElement::IsVisible() const
{
    return m_bVisible;
}

int CGLElement::IsShowMark1()
{
    return m_nShowMark1;
}

int CGLElement::IsShowMark2()
{
    return m_nShowMark2;
}

int CGLElement::IsShowMark3()
{
    return m_nShowMark3;
}

float CGLElement::GetColor1R()
{
    return m_fColor1R;
}

float CGLElement::GetColor2R()
{
    return m_fColor2R;
}

float CGLElement::GetColor3R()
{
    return m_fColor3R;
}

float CGLElement::GetColor1G()
{
    return m_fColor1G;
}

float CGLElement::GetColor2G()
{
    return m_fColor2G;
}

float CGLElement::GetColor3G()
{
    return m_fColor3G;
}

float CGLElement::GetColor1B()
{
    return m_fColor1B;
}

float CGLElement::GetColor2B()
{
    return m_fColor2B;
}

float CGLElement::GetColor3B()
{
    return m_fColor3B;
}

int CGLElement::GetForm() const
{
    return m_nForm;
}

int CGLElement::IsSelected() const
{
    return m_bSelected;
}

int CGLElement::GetVisible()
{
    return m_bVisible;
}

void CGLElement::SetLayer(unsigned int nLayers)
{
    if (nLayers != 0)
        m_nLayers = nLayers;
}

unsigned int CGLElement::GetLayer()
{
    return m_nLayers;
}

float CGLElement::GetAlphaValue()
{
    return m_fAlphaValue;
}

void CGLElement::SetAlphaValue(float fValue)
{
    m_fAlphaValue = fValue;
}

void CGLElement::SetColor1(float r, float g, float b)
{
    m_fColor1R = r;
    m_fColor1G = g;
    m_fColor1B = b;
}

void CGLElement::SetColor2(float r, float g, float b)
{
    m_fColor2R = r;
    m_fColor2G = g;
    m_fColor2B = b;
}

void CGLElement::SetColor3(float r, float g, float b)
{
    m_fColor3R = r;
    m_fColor3G = g;
    m_fColor3B = b;
}

void CGLElement::SetTranslucency(int bOn, float fAlpha)
{
    if (bOn == 0 || fAlpha >= 1.0f)
    {
        m_Flags[0] &= ~ELEMENT_FLAG_TRANSLUCENT;
        m_fAlphaValue = 1.0f;
    }
    else
    {
        m_Flags[0] |= ELEMENT_FLAG_TRANSLUCENT;
        m_fAlphaValue = fAlpha;
    }
    if (DrawingDataHoldsData(m_pDXFData))
        SetDisplayListDirty(1);
}

int CGLElement::SetSelected(int bSelected)
{
    const int nPrevious = m_nHighlight;
    if (bSelected != m_bSelected && DrawingDataHoldsData(m_pDXFData))
        SetDisplayListDirty(1);
    m_bSelected = bSelected;
    m_bByte4 = 0;
    m_bHighlightChanged = 1;
    if (m_nHighlight == 5)
        m_nHighlight = 0;
    return nPrevious;
}

void CGLElement::SetHighlight(int nCode)
{
    m_nHighlight = nCode;
    m_bHighlightChanged = 1;
    m_bByte4 = 0;
}

int CGLElement::ChangeLayer(int nLayer, int bOn)
{
    if (nLayer < 0 || nLayer > 31)
        return static_cast<int>(m_nLayers);
    const auto nLayers = static_cast<std::int32_t>(m_nLayers);
    const std::int32_t n = bOn ? ::SetBit(nLayers, nLayer) : ::ClearBit(nLayers, nLayer);
    if (n != 0)
        m_nLayers = static_cast<unsigned int>(n);
    return static_cast<int>(m_nLayers);
}

int CGLElement::IsOnLayer(int nLayer)
{
    return ::TestBit(static_cast<std::int32_t>(m_nLayers), nLayer);
}
