// The position mover: the oval track its neighbours are laid out on, moving and turning its
// targets, its archive record, properties and drawing.
#include "control/service/GLPositionMover.h"

#include "document/QoremuDoc.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

// Sets other elements' positions directly, in two separate ways. The run reset spreads the entries
// of the second neighbour map along the oval, asking PlaceOnTrack for a place and a turn for each
// arc position. During the run, TransferStep leaves the track aside and adds rate times step time
// to the position and rotation of the target list's elements. The six rates are shared by the
// property list, the archive record and the step, all of which rely on their order in the array.
IMPLEMENT_SERIAL(CGLPositionMover, CGLElement, 1)

namespace
{
constexpr int MOVER_VERSION = 1;
// This constant and the next three follow from the run of 24 m and the radius of 0.3 m and must
// change with them: 1 / 0.3 = 3.3333, times 180 / pi = 190.986, 24 + 0.3 pi = 24.942478, and 24
// more is 48.942478.
constexpr float RADIANS_PER_METRE = 3.3333333f; // on a half circle
constexpr float DEGREES_PER_METRE = 190.98592f;
constexpr float FIRST_BEND_END = 24.942478f; // the run plus half a circle
constexpr float RETURN_RUN_END = 48.942478f; // and the return run
constexpr float FIRST_OFFSET = 0.025f;       // where the first neighbour goes at a run reset

// Drops the whole turns of r (toward zero) before the step's turn is added.
float Turn(float r, float fDelta)
{
    // The long serves only to count whole turns, so the fraction of r survives: 725.5 holds two
    // turns and leaves 5.5, and -370 leaves -10. The result can pass 360 by the step's turn until
    // the next call.
    const long nWhole = static_cast<long>(r);
    return r - 360.0f * static_cast<float>(nWhole / 360) + fDelta;
}
} // namespace

CGLPositionMover::CGLPositionMover()
{
    CGLPositionMover::InitializeElement();
}

void CGLPositionMover::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = MOVER_VERSION;
    m_fTrackOffset = 0.2f;
    for (float& f : m_afRates)
        f = 0.0f;
    m_nInputValue = 0;
    SetSize(1.0f, 0.1f, 0.1f);
    SetColor1(0.0f, 0.6f, 1.0f);
    m_bPower = 1;
}

void CGLPositionMover::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    ar.SerializeVersion(MOVER_VERSION, "CGLPositionMover"); // one form only so far
    // The record holds the six rates in array order, then the input value; reordering the array
    // would change the meaning of stored records. The track offset is not stored, as the run reset
    // sets it.
    for (float& f : m_afRates)
        ar.Field(f);
    ar.Field(m_nInputValue);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = MOVER_VERSION;
}

void CGLPositionMover::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        RemovePropertyByName(list, psz);
    using M = CGLPositionMover;
    // The letters do not match the element fields: Yincrement is slot 1, which the step adds to
    // m_fPositionZ (the height), and Zincrement is slot 2, added to m_fPositionY. The Y and Z
    // rotations cross in the same way.
    AddSpeedProperty(list, "Xincrement", &M::GetXIncrement, &M::SetXIncrement);
    AddSpeedProperty(list, "Yincrement", &M::GetYIncrement, &M::SetYIncrement);
    AddSpeedProperty(list, "Zincrement", &M::GetZIncrement, &M::SetZIncrement);
    AddFloatProperty(list, "XRotincrement", &M::GetXRotIncrement, &M::SetXRotIncrement);
    AddFloatProperty(list, "YRotincrement", &M::GetYRotIncrement, &M::SetYRotIncrement);
    AddFloatProperty(list, "ZRotincrement", &M::GetZRotIncrement, &M::SetZRotIncrement);
}

int CGLPositionMover::GetValue(const std::string& strName, CMessageParam& param)
{
    return GetClassPropertyValue(this, strName, param) ? 1 : 0;
}

int CGLPositionMover::SetValue(const std::string& strName, CMessageParam& param)
{
    return SetClassPropertyValue(this, strName, param) ? 1 : 0;
}

// ---- Track and moving ----

void CGLPositionMover::PlaceOnTrack(float d, float& x, float& y, float& fRotation)
{
    const float fHalf = TRACK_RUN * 0.5f;
    if (d <= TRACK_RUN)
    {
        x = d - fHalf;
        y = TRACK_RADIUS;
        fRotation = 0.0f;
    }
    else if (d <= FIRST_BEND_END)
    {
        // Halfway round the bend, e = 0.471239 gives a = pi / 2, so x = 12.3, y = 0 and the turn
        // is 90 degrees.
        const float e = d - TRACK_RUN;
        const float a = e * RADIANS_PER_METRE;
        x = fHalf + TRACK_RADIUS * std::sin(a);
        y = TRACK_RADIUS * std::cos(a);
        fRotation = e * DEGREES_PER_METRE;
    }
    else if (d <= RETURN_RUN_END)
    {
        x = fHalf - (d - FIRST_BEND_END);
        y = -TRACK_RADIUS;
        fRotation = 180.0f;
    }
    else
    {
        // The mirrored signs close the oval: at the full track length x = -12 and y = 0.3, the
        // same point as d = 0, with a turn of 360 degrees.
        const float e = d - RETURN_RUN_END;
        const float a = e * RADIANS_PER_METRE;
        x = -fHalf - TRACK_RADIUS * std::sin(a);
        y = -TRACK_RADIUS * std::cos(a);
        fRotation = e * DEGREES_PER_METRE + 180.0f;
    }
}

int CGLPositionMover::ResetForRun()
{
    DetachFromNeighbours2();
    m_fTrackOffset = FIRST_OFFSET;
    if (m_fTrackOffset > TRACK_LENGTH)
        m_fTrackOffset = 0.0f;
    const std::size_t nCount = GetNeighbourMap2().size();
    if (nCount == 0)
        return 1;
    // Four neighbours stand 12.471239 m apart. The third gets d = 24.967478, just past the first
    // bend, and so x = 11.975, y = -0.3 and a turn of 180 degrees.
    const float fSpacing = TRACK_LENGTH / static_cast<float>(nCount);
    int i = 0;
    for (const auto& [strName, pNeighbour] : GetNeighbourMap2())
    {
        float d = static_cast<float>(i++) * fSpacing + m_fTrackOffset;
        // One subtraction is enough, because d exceeds the track length by less than the offset.
        if (d >= TRACK_LENGTH)
            d -= TRACK_LENGTH;
        // The index has already moved on, so an empty entry keeps its place as a gap in the row.
        if (pNeighbour == nullptr)
            continue;
        float x = 0.0f, y = 0.0f, fRotation = 0.0f;
        PlaceOnTrack(d, x, y, fRotation);
        pNeighbour->SetLocalX(GetLocalX() + x);
        pNeighbour->m_fPositionY = m_fPositionY + y;
        pNeighbour->m_fRotationZ = fRotation;
    }
    return 1;
}

int CGLPositionMover::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // The base step stands first in the condition so that it also runs with the power off; only
    // the moving of the targets is skipped then.
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin) || !m_bPower)
        return 0;
    for (CGLElement* p : m_TargetList)
    {
        if (p == nullptr)
            continue;
        p->SetLocalX(p->GetLocalX() + fDt * m_afRates[0]);
        p->m_fPositionZ += fDt * m_afRates[1];
        p->m_fPositionY += fDt * m_afRates[2];
        p->m_fRotationX = Turn(p->m_fRotationX, fDt * m_afRates[3]);
        p->m_fRotationZ = Turn(p->m_fRotationZ, fDt * m_afRates[4]);
        p->m_fRotationY = Turn(p->m_fRotationY, fDt * m_afRates[5]);
        if (m_pDocument != nullptr)
            m_pDocument->NoteElementMoved(p); // a worker among the targets
    }
    return 1;
}

// ---- Drawing ----

void CGLPositionMover::ShowContextMenu()
{
    TrackElementMenu(2, 459, this);
}

void CGLPositionMover::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const float L = m_fLength, H = m_fHeight, W = m_fWidth;
        if (m_nForm == 1)
        {
            SetGLColor(0.4f, 0.2f, m_fColor1B);
            DrawCornerBox(L, H * 0.05, W, 1);
            glTranslatef(L * 0.05f, H * 0.05f, W * 0.05f);
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawCornerBox(L * 0.9, H * 0.95, W * 0.9, 1);
        }
        else
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            const float fThird = L / 3.0f;
            for (int i = 0; i < 3; ++i)
            {
                DrawCornerBox(fThird, H, W, 1);
                glTranslatef(fThird + 0.02f, 0.0f, 0.0f);
            }
            // The loop above left the origin at L + 0.06. This brings it back to 5/6 L + 0.06 for
            // the first thick box, and the loop below then steps backwards by a third of L.
            glTranslatef(-L / 6.0f, -H * 0.5f, -W * 0.5f);
            for (int i = 0; i < 3; ++i)
            {
                DrawCornerBox(L / 6.0f, H * 2.0f, W * 2.0f, 1);
                glTranslatef(-fThird, 0.0f, 0.0f);
            }
        }
    }
    glPopMatrix();
}
