// Drawing and connection geometry of the section conveyor: the deck of the centre square and of
// each arm the form has, arrows, frame, legs and braces, the load on its path, and the ends
// that links attach to. Drawing reads the model only.
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
constexpr float kSectionConveyerDrawPlate = 0.026666667f;
constexpr float kSectionConveyerDrawLoadLift = 0.013333333f;
constexpr float kSectionConveyerDrawRollerDrop = 0.02f;
constexpr float kSectionConveyerDrawRailHeight = 0.08f;
constexpr int kRollers = 6;

enum : int
{
    END_BACK = 0,
    END_FRONT = 1,
    END_PLUS_Z = 2,
    END_MINUS_Z = 3,
};

// Each end's local place (X, Z) as a share of Length / 2, and its heading about the up axis.
constexpr float kEndX[4] = {-1.0f, 1.0f, 0.0f, 0.0f};
constexpr float kEndZ[4] = {0.0f, 0.0f, 1.0f, -1.0f};
constexpr float kEndTurn[4] = {180.0f, 0.0f, -90.0f, 90.0f};

// The arm at each end of a form (back, front, +Z, -Z): its colour (0 no arm, 2 to 5 Color2 to
// Color5) and the pick sub-name it answers with (0 none).
struct SArm
{
    int nColor;
    int nPickName;
};
constexpr SArm kArms[CGLSectionConveyer::FORM_COUNT][4] = {
    {{2, 0}, {3, 0}, {4, 1}, {5, 2}}, {{2, 0}, {3, 1}, {4, 0}, {5, 0}},
    {{2, 0}, {3, 0}, {4, 1}, {0, 0}}, {{2, 0}, {3, 0}, {0, 0}, {5, 1}},
    {{2, 0}, {3, 1}, {5, 0}, {0, 0}}, {{2, 0}, {3, 0}, {4, 1}, {5, 2}},
    {{2, 0}, {3, 0}, {0, 0}, {5, 0}}, {{2, 0}, {3, 0}, {4, 1}, {0, 0}},
    {{2, 0}, {0, 0}, {5, 0}, {3, 0}},
};

// Output ends of kind 0 (main) and 1 (branch), input ends of kind 0, 1 and 2; -1 none.
constexpr int kOutputEnds[CGLSectionConveyer::FORM_COUNT][2] = {
    {1, 3}, {2, 3}, {1, -1}, {1, -1}, {2, -1}, {1, -1}, {1, 3}, {1, 2}, {3, 2},
};
constexpr int kInputEnds[CGLSectionConveyer::FORM_COUNT][3] = {
    {0, 2, -1}, {0, 1, -1},  {0, 2, -1},  {0, 3, -1},  {0, 1, -1},
    {0, 2, 3},  {0, -1, -1}, {0, -1, -1}, {0, -1, -1},
};

// Turns the drawing frame so that its X runs from the centre towards the end.
void TurnToEnd(int nEnd)
{
    glRotatef(kEndTurn[nEnd], 0.0f, 1.0f, 0.0f);
}

// The heading of a load's direction of travel while it runs from an entry end to the centre
// (bEntry) or from the centre to an exit end.
float LoadTurn(int nEnd, bool bEntry)
{
    if (bEntry)
        switch (nEnd)
        {
        case END_PLUS_Z:
            return 90.0f;
        case END_MINUS_Z:
            return -90.0f;
        case END_FRONT:
            return 180.0f;
        default:
            return 0.0f;
        }
    return nEnd == END_MINUS_Z ? 90.0f : nEnd == END_PLUS_Z ? -90.0f : 0.0f;
}
} // namespace

// ---- Connection geometry ----

bool CGLSectionConveyer::GetEndFrame(int nEnd, float& x, float& z, float& fTurn) const
{
    if (nEnd < 0 || nEnd > 3)
        return false;
    x = kEndX[nEnd] * m_fLength / 2.0f;
    z = kEndZ[nEnd] * m_fLength / 2.0f;
    fTurn = kEndTurn[nEnd];
    return true;
}

int CGLSectionConveyer::GetOutputEnd(int nKind) const
{
    if (m_nForm < 0 || m_nForm >= FORM_COUNT || nKind < 0 || nKind > 1)
        return -1;
    return kOutputEnds[m_nForm][nKind];
}

int CGLSectionConveyer::GetInputEnd(int nKind) const
{
    if (m_nForm < 0 || m_nForm >= FORM_COUNT || nKind < 0 || nKind > 2)
        return -1;
    return kInputEnds[m_nForm][nKind];
}

namespace
{
int PutEndFrame(const CGLSectionConveyer& s, int nEnd, float* pX, float* pZ, float* pY,
                float* pTurn)
{
    float x = 0.0f, z = 0.0f, fTurn = 0.0f;
    if (!s.GetEndFrame(nEnd, x, z, fTurn))
        return 0;
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = s.m_fHeight;
    if (pY)
        *pY = z;
    if (pTurn)
    {
        // The frame's rotation order and its angles about the along axis, the height axis and
        // the across axis, as every end frame answers them: only the heading is the section's.
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        pTurn[2] = fTurn;
        pTurn[3] = 0.0f;
    }
    return 1;
}
} // namespace

int CGLSectionConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return GetOutletGeometryOfKind(0, pX, pZ, pY, pTurn);
}

int CGLSectionConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return GetInletGeometryOfKind(0, pX, pZ, pY, pTurn);
}

int CGLSectionConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                                float* pTurn)
{
    return PutEndFrame(*this, GetOutputEnd(nKind), pX, pZ, pY, pTurn);
}

int CGLSectionConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                               float* pTurn)
{
    return PutEndFrame(*this, GetInputEnd(nKind), pX, pZ, pY, pTurn);
}

void CGLSectionConveyer::SectionPointToWorld(float x, float z, float* pX, float* pZ,
                                             float* pY) const
{
    CMatrixStack stack;
    AppendDrawnPlacement(*this, stack);
    double gx = 0.0, gy = 0.0, gz = 0.0;
    stack.TransformPoint(x, m_fHeight, z, gx, gy, gz);
    if (pX)
        *pX = static_cast<float>(gx);
    if (pZ)
        *pZ = static_cast<float>(gy); // the GL y axis is the height
    if (pY)
        *pY = static_cast<float>(gz);
}

// The six connection points are worked out from the section's place when asked, so a move of
// the section moves them all without a stored copy to shift.
int CGLSectionConveyer::GetPosition(int nKind, float* pX, float* pZ, float* pY)
{
    // The kind asked is kept (and saved) for every point kind, whether or not the form has that
    // point; a point the form lacks answers 0 rather than a point left over from another form.
    if (nKind >= 0 && nKind <= 2)
        m_nLastPointKind = nKind;
    const int nEnd = nKind == 0 || nKind == 1 ? GetOutputEnd(nKind) : -1;
    float x = 0.0f, z = 0.0f, fTurn = 0.0f;
    if (!GetEndFrame(nEnd, x, z, fTurn))
        return 0;
    SectionPointToWorld(x, z, pX, pZ, pY);
    return 1;
}

void CGLSectionConveyer::GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY)
{
    const int nKind = pToward != nullptr && pToward == m_pBranchNextDevice    ? 1
                      : pToward != nullptr && pToward == m_pBranchNextDevice2 ? 2
                                                                              : 0;
    // A kind the form has no exit for leaves the outputs as they are.
    GetPosition(nKind, pX, pZ, pY);
}

int CGLSectionConveyer::GetInletEnd(int nKind, float* pX, float* pZ, float* pY)
{
    if (nKind >= 0 && nKind <= 2)
        m_nLastPointKind = nKind; // kept as for the output points
    return EndPointToWorld(GetInputEnd(nKind), pX, pZ, pY) ? 1 : 0;
}

int CGLSectionConveyer::GetEndPosition(int nKind, float* pX, float* pZ, float* pY)
{
    return GetInletEnd(nKind, pX, pZ, pY);
}

bool CGLSectionConveyer::EndPointToWorld(int nEnd, float* pX, float* pZ, float* pY) const
{
    float x = 0.0f, z = 0.0f, fTurn = 0.0f;
    if (!GetEndFrame(nEnd, x, z, fTurn))
        return false;
    SectionPointToWorld(x, z, pX, pZ, pY);
    return true;
}

// Robots, the job managers' nearest rules and the line builder ask where loads enter and
// leave: the section's ends, not its centre.
void CGLSectionConveyer::GetBoxMin(float* pX, float* pZ, float* pY)
{
    if (!EndPointToWorld(GetInputEnd(0), pX, pZ, pY))
        CGLElement::GetBoxMin(pX, pZ, pY);
}

void CGLSectionConveyer::GetBoxMax(float* pX, float* pZ, float* pY)
{
    if (!EndPointToWorld(GetOutputEnd(0), pX, pZ, pY))
        CGLElement::GetBoxMax(pX, pZ, pY);
}

float CGLSectionConveyer::GetPlacedPositionX()
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
    GetBoxMax(&x, &h, &y);
    return x;
}

float CGLSectionConveyer::GetPlacedPositionZ()
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
    GetBoxMax(&x, &h, &y);
    return h;
}

float CGLSectionConveyer::GetPlacedPositionY()
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
    GetBoxMax(&x, &h, &y);
    return y;
}

// ---- Drawing ----

void CSectionFormObject::Draw(CQoremuView* pView) const
{
    m_pSection->DrawForm(m_nForm, pView);
}

void CGLSectionConveyer::Draw(CQoremuView* pView) const
{
    // The form drawn is always the one of Form, even before the next ApplyForm.
    if (m_nForm >= 0 && m_nForm < FORM_COUNT)
        DrawForm(m_nForm, pView);
    else
        GetFormObject().Draw(pView);
}

bool CGLSectionConveyer::HasArm(int nForm, int nEnd) const
{
    return kArms[nForm][nEnd].nColor != 0;
}

void CGLSectionConveyer::DrawForm(int nForm, CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (m_nForm2 != 7)
    {
        if (bDrawChildren)
            DrawLoad(nForm, pView);
        if (bDrawShape)
        {
            glLoadName(static_cast<GLuint>(m_nId));
            DrawArms(nForm, IsShowingHiddenElements(pView));
            if (m_nForm2 != 2)
                DrawFrameAndLegs(nForm);
            if (m_nForm2 != 1 && m_nForm2 != 2) // the bare styles leave the extras out too
                DrawExtra(pView);
        }
    }
    glPopMatrix();
}

void CGLSectionConveyer::DrawDeck(float fLength) const
{
    if (m_nForm3 == 1)
        return;
    if (m_nForm3 == 2)
    {
        glPushMatrix();
        glTranslatef(0.0f, -kSectionConveyerDrawRollerDrop, 0.0f);
        DrawRollerRow(fLength, m_fWidth, kRollers, 1);
        glPopMatrix();
        return;
    }
    DrawBox(fLength, kSectionConveyerDrawPlate, m_fWidth, 1);
}

void CGLSectionConveyer::DrawArrow(float fLength) const
{
    SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
    glPushMatrix();
    glTranslatef(-fLength / 2.0f, kSectionConveyerDrawPlate, 0.0f);
    DrawArrowLines(fLength, 1.0);
    glPopMatrix();
}

void CGLSectionConveyer::DrawArms(int nForm, bool bArrows) const
{
    const float L = m_fLength, W = m_fWidth;
    const float fArm = (L - W) / 2.0f;
    const float c2[3] = {m_fColor2R, m_fColor2G, m_fColor2B};
    const float c3[3] = {m_fColor3R, m_fColor3G, m_fColor3B};
    const float* colors[6] = {nullptr, nullptr, c2, c3, m_Color4, m_Color5};
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    SetElementPartColor(*this, c2[0], c2[1], c2[2]);
    DrawDeck(W);
    for (int nEnd = 0; nEnd < 4; ++nEnd)
    {
        const SArm& arm = kArms[nForm][nEnd];
        if (arm.nColor == 0 || fArm <= 0.0f)
            continue;
        glPushMatrix();
        TurnToEnd(nEnd);
        glTranslatef(fArm / 2.0f + W / 2.0f, 0.0f, 0.0f);
        if (arm.nPickName)
            glPushName(static_cast<GLuint>(arm.nPickName));
        const float* c = colors[arm.nColor];
        SetElementPartColor(*this, c[0], c[1], c[2]);
        DrawDeck(fArm);
        if (arm.nPickName)
            glPopName();
        glPopMatrix();
    }
    // The view draws every element forced while it shows the hidden ones: arrows show then.
    if (m_nShowMark1 || bArrows)
    {
        // Arrows along the direction of travel: towards the centre on inlet arms, away from it
        // on exit arms.
        for (int nEnd = 0; nEnd < 4; ++nEnd)
        {
            if (!HasArm(nForm, nEnd))
                continue;
            bool bExit = false;
            for (int k = 0; k < 2; ++k)
                bExit = bExit || kOutputEnds[nForm][k] == nEnd;
            glPushMatrix();
            TurnToEnd(nEnd);
            glTranslatef(L / 4.0f, 0.0f, 0.0f);
            if (!bExit)
                glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
            DrawArrow(L * 0.4f);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void CGLSectionConveyer::DrawSpurFrames(float fLength) const
{
    const float W = m_fWidth, fBar = W / 15.0f;
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    for (float fSide : {-1.0f, 1.0f})
    {
        glPushMatrix();
        glTranslatef(fLength / 2.0f, 0.0f, fSide * (W / 2.0f + fBar / 2.0f));
        DrawBox(fLength, kSectionConveyerDrawRailHeight, fBar, 1);
        glPopMatrix();
    }
    glPushMatrix();
    glTranslatef(fLength + fBar / 2.0f, 0.0f, 0.0f);
    DrawBox(fBar, kSectionConveyerDrawRailHeight, W + 2.0f * fBar, 1);
    glPopMatrix();
}

void CGLSectionConveyer::DrawFrameAndLegs(int nForm) const
{
    const float L = m_fLength, W = m_fWidth, H = m_fHeight;
    const float fArm = (L - W) / 2.0f;
    const float fBar = W / 15.0f;
    SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
    // Side bars of each arm.
    for (int nEnd = 0; nEnd < 4; ++nEnd)
    {
        if (!HasArm(nForm, nEnd) || fArm <= 0.0f)
            continue;
        glPushMatrix();
        TurnToEnd(nEnd);
        glTranslatef(fArm / 2.0f + W / 2.0f, H, 0.0f);
        for (float fSide : {-1.0f, 1.0f})
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, fSide * (W / 2.0f + fBar / 2.0f));
            DrawBox(fArm, kSectionConveyerDrawRailHeight, fBar, 1);
            glPopMatrix();
        }
        glPopMatrix();
    }
    // The braces tie the legs together, so without legs there are none, as with the lower rails
    // of every conveyor.
    if (!m_bLegs)
        return;
    const float fBase = m_nForm2 == 3 ? H * 1.5f : H * 0.5f;
    auto post = [&](float x, float z)
    {
        glPushMatrix();
        glTranslatef(x, fBase, z);
        DrawBox(fBar, H, fBar, 1);
        glPopMatrix();
    };
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            post(sx * W / 2.0f, sz * W / 2.0f);
    for (int nEnd = 0; nEnd < 4; ++nEnd)
    {
        if (!HasArm(nForm, nEnd) || fArm <= 0.0f)
            continue;
        glPushMatrix();
        TurnToEnd(nEnd);
        post(L / 2.0f, -W / 2.0f);
        post(L / 2.0f, W / 2.0f);
        glPopMatrix();
    }
    if (m_nForm2 == 1 || m_nForm2 == 3)
        return;
    // Braces around the centre square and along the arms.
    const float fBrace = H * 0.2f;
    for (int nEnd = 0; nEnd < 4; ++nEnd)
    {
        glPushMatrix();
        TurnToEnd(nEnd);
        glTranslatef(W / 2.0f, fBrace, 0.0f);
        DrawBox(fBar, fBar, W, 1);
        if (HasArm(nForm, nEnd) && fArm > 0.0f)
        {
            glTranslatef(fArm / 2.0f, 0.0f, 0.0f);
            for (float fSide : {-1.0f, 1.0f})
            {
                glPushMatrix();
                glTranslatef(0.0f, 0.0f, fSide * W / 2.0f);
                DrawBox(fArm, fBar, fBar, 1);
                glPopMatrix();
            }
        }
        glPopMatrix();
    }
}

void CGLSectionConveyer::DrawLoad(int nForm, CQoremuView* pView) const
{
    if (m_WorkList.empty())
        return;
    CGLElement* pLoad = m_WorkList.front();
    const float L = m_fLength;
    const float x = pLoad->GetLocalX();
    const bool bFirstHalf = nForm == 0 ? !(x > L / 2.0f) : x < L / 2.0f;
    // Entry codes name their ends; an exit code names the form's main exit or, any other code,
    // its branch exit, as the hand-over reads it (the branch rules of a palletizing section
    // choose code 2 for the branch of forms 5 to 8).
    const int* exits = kOutputEnds[nForm];
    const int nMainCode = nForm == 1 ? SECTION_END_PLUS_Z : SECTION_END_FRONT;
    const int nExitEnd = m_nExitSide != nMainCode && exits[1] >= 0 ? exits[1] : exits[0];
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight + kSectionConveyerDrawLoadLift, 0.0f);
    glRotatef(LoadTurn(bFirstHalf ? m_nEntrySide : nExitEnd, bFirstHalf), 0.0f, 1.0f, 0.0f);
    glTranslatef(-L / 2.0f, 0.0f, 0.0f);
    pLoad->Draw(pView);
    glPopMatrix();
}
