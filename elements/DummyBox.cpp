/*
 * Implements a box element that draws itself as a plain block or as a block on a plate, and a
 * separate plain record of placement, size, colour and texts. The box extends the common element
 * in its set-up and storage, and draws inside its own matrix level after applying the element's
 * placement. The record is not drawn here; it is filled with defaults, stored, read through
 * getters and copied.
 */
#include "elements/DummyBox.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementViewServices.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CDummyBox, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLDummyElement, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    DUMMYBOX_V1 = 1,      // count
    DUMMYBOX_V2_KIND = 2, // + second count and kind
    DUMMYBOX_VERSION = DUMMYBOX_V2_KIND,
};
} // namespace

void CDummyBox::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = DUMMYBOX_VERSION;
    m_nCount = m_nCount2 = m_nKind2 = m_nExtra = 0;
}

// The common element data comes first in the file, then the box's version and fields. m_nExtra is
// not stored.
void CDummyBox::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    int nVer = ar.SerializeVersion(m_nVersion, "CDummyBox");
    if (ar.IsStoring())
        nVer = DUMMYBOX_VERSION; // the word written is the box's own; the fields are always all of
                                 // them
    ar.Field(m_nCount);
    ar.Field(nVer, DUMMYBOX_V2_KIND, m_nCount2);
    ar.Field(nVer, DUMMYBOX_V2_KIND, m_nKind2);
}

void CDummyBox::Draw(CQoremuView* pView) const
{
    // Only a parent that shows its children draws them, so a box without one stays unseen.
    if (m_pParentDevice == nullptr)
        return;
    const CElementViewServices* pServices = GetElementViewServices(pView);
    // A hidden box is drawn only if the view has services and they ask for hidden devices; without
    // services it stays hidden. Both early returns lie before glPushMatrix, which keeps the matrix
    // stack balanced.
    if (!m_bVisible && !(pServices && pServices->IsShowingHiddenDevices()))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    if (m_nForm == 1)
    {
        // Plate and box together keep the element's height: with a height of 2 the plate takes 0.1
        // and the box 1.9. A length of 10 gives a box of 9 shifted by 0.5, which leaves a rim of
        // 0.5 at both ends.
        const float fPlate = m_fHeight * 0.05f;
        SetGLColor(0.4f, 0.2f, m_fColor1B);
        ApplyStateColor(0.4f, 0.2f, m_fColor1B);
        DrawSolidBox(m_fWidth, m_fLength, fPlate, 1);
        // The box stands on the plate moved by 5 % of each dimension: along the length, up by
        // the plate and along the width.
        glTranslatef(m_fLength * 0.05f, fPlate, m_fWidth * 0.05f);
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        DrawSolidBox(m_fWidth * 0.9f, m_fLength * 0.9f, m_fHeight * 0.95f, 1);
    }
    else
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        DrawSolidBox(m_fWidth, m_fLength, m_fHeight, 1);
    }
    glPopMatrix();
}

void CGLDummyElement::Initialize()
{
    for (int i = 0; i < 3; ++i)
        m_fPosition[i] = m_fRotation[i] = 0.0f;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    m_fColor[0] = 1.0f;
    m_fColor[1] = 1.0f;
    m_fColor[2] = 0.0f;
    m_bVisible = 1;
    m_strName = "UNKNOWN";
    m_strText2.clear();
    m_strText3.clear();
    m_nVersion = 1;
}

void CGLDummyElement::Serialize(CArchive& ar)
{
    // The version read is set aside: every stored version holds these fields.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CGLDummyElement");
    // The file order differs from memory: red, blue, green for the colour, then height, length,
    // width. Position and rotation alternate axis by axis in the loop below. Files already stored
    // depend on this order.
    ar.Field(m_bVisible);
    ar.Field(m_strName);
    ar.Field(m_fColor[0]);
    ar.Field(m_fColor[2]);
    ar.Field(m_fColor[1]);
    ar.Field(m_fHeight);
    ar.Field(m_fLength);
    ar.Field(m_fWidth);
    for (int i = 0; i < 3; ++i)
    {
        ar.Field(m_fPosition[i]);
        ar.Field(m_fRotation[i]);
    }
}

void CGLDummyElement::GetColor(float* pRGB) const
{
    for (int i = 0; i < 3; ++i)
        pRGB[i] = m_fColor[i];
}

// The values come in the order X, Z, Y, so index 1 is Z. The caller provides room for three
// floats.
void CGLDummyElement::GetPosition(float* pXZY) const
{
    for (int i = 0; i < 3; ++i)
        pXZY[i] = m_fPosition[i];
}

void CGLDummyElement::GetRotation(float* pXZY) const
{
    for (int i = 0; i < 3; ++i)
        pXZY[i] = m_fRotation[i];
}

// Copies size, colour, position and rotation only; the other record keeps its name, texts,
// visibility and version. A null target is ignored.
void CGLDummyElement::CopyTo(CGLDummyElement* pOther) const
{
    if (pOther == nullptr)
        return;
    pOther->SetLength(m_fLength);
    pOther->SetWidth(m_fWidth);
    pOther->SetHeight(m_fHeight);
    pOther->SetColor(m_fColor[0], m_fColor[1], m_fColor[2]);
    pOther->SetPositionX(m_fPosition[0]);
    pOther->SetPositionZ(m_fPosition[1]);
    pOther->SetPositionY(m_fPosition[2]);
    pOther->SetRotationX(m_fRotation[0]);
    pOther->SetRotationZ(m_fRotation[1]);
    pOther->SetRotationY(m_fRotation[2]);
}
