// Drawing of the pallet in its ten forms.
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Pallet.h"
#include "elements/CartModels.h"
#include "elements/ElementDrawFrame.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/GLSolids.h"
#include "geometry/LoadModels.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Draws a pallet in OpenGL, either through the load's own mesh or through one of the built-in
// bodies chosen by m_nForm. Draw applies the element's placement, lets DrawElementCommon decide
// separately whether shape and children are wanted, and passes both flags on to DrawBody.
// DrawChildren puts the entries of m_WorkList at the lift the body asks for, so that they rest on
// its deck. Matrix changes are bracketed by push and pop, so one part never shifts the next. One
// value outlives a frame: form 4 keeps its fill state in m_nFillState. DrawSideMark stands apart
// and applies the placement itself.
void CGLPallet::DrawChildren(CQoremuView* pView, float fLift) const
{
    glPushMatrix();
    glTranslatef(0.0f, fLift, 0.0f);
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
        {
            // Dummies are painted here as plain boxes; their own Draw is not called.
            if (p->IsDummy())
            {
                // Reservations red, placeholders blue, other dummies in their own colour.
                glPushMatrix();
                // The element's Z is the height and goes to the second GL axis, along which the
                // lift also runs; its Y goes to the third.
                glTranslatef(p->GetPositionX(), p->GetPositionZ(), p->GetPositionY());
                // The reservation test comes first, so a dummy with both marks shows red.
                if (IsReservation(p))
                    glColor3f(0.8f, 0.0f, 0.0f);
                else if (IsPlaceholder(p))
                    glColor3f(0.0f, 0.0f, 0.8f);
                else
                    glColor3f(p->GetColor1R(), p->GetColor1G(), p->GetColor1B());
                DrawBoxOnBase(p->GetLength(), p->GetHeight(), p->GetWidth(), 0);
                glPopMatrix();
            }
            else
                p->Draw(pView);
        }
    glPopMatrix();
}

void CGLPallet::DrawBody(CQoremuView* pView, int bShape, int bChildren) const
{
    const float L = m_fLength, H = m_fHeight, W = m_fWidth;
    auto body = [this]() { ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B); };
    // Checks bShape itself, so the forms can call it unconditionally. Plate and runners add up to
    // m_fDeckHeight (0.14 gives 0.04 on 0.10), which is why children lifted by that height stand
    // on the plate.
    auto deck = [&]()
    {
        if (!bShape)
            return;
        body();
        // The library's pallet base, from its corner: two runners 5/7 of the deck high and a
        // twentieth of the width deep at 0.1 and 0.9 of the width, under a top plate 2/7 of the
        // deck thick; moved back by half the length and the width to stand centred.
        glPushMatrix();
        glTranslated(-L / 2.0, 0.0, -W / 2.0);
        DrawPalletBase(L, m_fDeckHeight * 2.0 / 7.0, W, m_fDeckHeight * 5.0 / 7.0, W * 0.05, 1);
        glPopMatrix();
    };
    switch (m_nForm)
    {
    case 1:
        // One block of nine tenths of each dimension stands for the whole load; the single
        // children are not drawn.
        if (bChildren && GetWorkCount() != 0)
        {
            ApplyElementColor(this, 0.4f, 0.2f, m_fColor1B);
            glPushMatrix();
            glTranslatef(0.0f, m_fDeckHeight, 0.0f);
            DrawBoxOnBase(0.9 * L, 0.9 * H, 0.9 * W, 1);
            glPopMatrix();
        }
        deck();
        break;
    case 2:
        // A closed box: the children are not drawn in this form, whatever bChildren says.
        if (bShape)
        {
            body();
            DrawBoxOnBase(L, H, W, 1);
        }
        break;
    case 3:
        if (bChildren)
            DrawChildren(pView, m_fDeckHeight);
        if (bShape)
        {
            float r = m_fColor2R, g = m_fColor2G, b = m_fColor2B;
            if (HasOrderList() && m_bPendingHighlight)
                r = m_fColor2R, g = 0.0f, b = 0.0f;
            // Tested after the pending highlight, so blue wins when both apply. Each highlight
            // keeps only its own component of the second colour: a red of 0.6 gives (0.6, 0, 0).
            if (m_nPendingState != 0 && m_bDoneHighlight)
                r = 0.0f, g = 0.0f, b = m_fColor2B;
            ApplyElementColor(this, r, g, b);
            // The library's cage stands at a corner, its depth across: turned and moved to stand
            // centred on the deck, its depth along the length.
            glPushMatrix();
            // OpenGL applies the later call first: the cage is centred in its own axes and then
            // turned. With the two calls swapped, the half sizes would be shifted along the wrong
            // axes.
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            glTranslatef(-W / 2.0f, 0.0f, -L / 2.0f);
            DrawLatticeContainer(L, H, W, 0, 0);
            glPopMatrix();
        }
        deck();
        break;
    case 4:
    {
        glPushMatrix();
        glTranslatef(0.0f, m_fDrawLift, 0.0f);
        const int n = static_cast<int>(m_WorkList.size());
        // Entry count at which each fill style 1 to 4 is full; index 0 only fills the gap. The
        // count is the list's size, so dummies are included.
        const int aThreshold[5] = {0, 28, 19, 34, 18};
        if (m_nFillStyle >= 1 && m_nFillStyle <= 4)
        {
            // States: 0 empty, 1 filling, 2 full, 3 being emptied after having been full. With
            // style 2, 5 entries give 1, 19 give 2, 18 give 3, and 3 holds until the count is 0 or
            // reaches 19 again. Because 1 and 3 can have the same count, the state must survive
            // between draws.
            if (n >= aThreshold[m_nFillStyle])
                m_nFillState = 2;
            else if (n == 0)
                m_nFillState = 0;
            else if (m_nFillState == 2)
                m_nFillState = 3;
            else if (m_nFillState == 0)
                m_nFillState = 1;
        }
        else
            m_nFillState = 0;
        if (m_nFillState != 0 && n > 0)
        {
            CGLElement* pFirst = m_WorkList.front();
            CGLElement* pLast = m_WorkList.back();
            // Each tier of wedges is drawn as one block of their height: no wedge shape is given.
            const float fWedge = 0.04f * H;
            SetGLColor(pFirst->GetColor1R(), pFirst->GetColor1G(), pFirst->GetColor1B());
            // State 3 gives 0.04 * 13 / 20 * 10 = 0.26 of H, the others 0.46, which stays below
            // the middle shelf at 0.5. The full state adds a second block from 0.5 to 0.9 of H in
            // the last load's colour.
            DrawBoxOnBase(L * 0.8, fWedge * (m_nFillState == 3 ? 13.0f : 23.0f) / 20.0f * 10.0f,
                          W * 0.8, 1);
            if (m_nFillState == 2)
            {
                glPushMatrix();
                glTranslatef(0.0f, H * 0.5f, 0.0f);
                SetGLColor(pLast->GetColor1R(), pLast->GetColor1G(), pLast->GetColor1B());
                DrawBoxOnBase(L * 0.8, fWedge * 10.0f, W * 0.8, 1);
                glPopMatrix();
            }
        }
        if (bShape)
        {
            body();
            DrawCornerPosts(L / 2.0, H, W / 2.0, 0.03, 0.03, 1);
            for (float fAt : {0.05f, 0.5f, 0.95f})
            {
                glPushMatrix();
                glTranslatef(0.0f, H * fAt, 0.0f);
                DrawBoxOnBase(L, 0.02, W, 1);
                glPopMatrix();
            }
        }
        glPopMatrix();
        break;
    }
    case 5:
    case 6:
        if (bShape)
        {
            ApplyElementColor(this, m_fColor2R, m_fColor2G, m_fColor2B);
            // Four tubes near the corners, set in by a fixed 0.05: for L = 1 they stand at x =
            // -0.45 and 0.35.
            for (float fx : {0.0f, 0.8f})
                for (float fy : {0.0f, 0.9f})
                {
                    glPushMatrix();
                    glTranslatef(-L / 2.0f + L * fx + 0.05f, 0.0f, -W / 2.0f + W * fy + 0.05f);
                    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
                    DrawTube(0.05, 0.03, 12, 1);
                    glPopMatrix();
                }
            // Only form 5 has posts, at the negative end of the length; form 6 is otherwise the
            // same.
            if (m_nForm == 5)
            {
                glPushMatrix();
                glTranslatef(-L / 2.0f, 0.0f, 0.0f);
                DrawCornerPosts(0.02, H, W / 2.0, 0.02, 0.02, 1);
                glPopMatrix();
            }
            body();
            glPushMatrix();
            // The plate's top lies at H / 15, the lift given to the children below, so change both
            // together. For H = 1.5 it starts at 0.025, is 0.075 thick and ends at 0.1.
            glTranslatef(L * 0.075f, H / 15.0f - 0.05f * H, 0.0f);
            DrawBoxOnBase(0.85 * L, 0.05 * H, W, 1);
            glPopMatrix();
        }
        if (bChildren)
        {
            glPushMatrix();
            glTranslatef(L * 0.15f, 0.0f, 0.0f);
            DrawChildren(pView, H / 15.0f);
            glPopMatrix();
        }
        break;
    case 7:
        if (bShape)
        {
            body();
            glPushMatrix(); // the bin leaves the matrix moved
            DrawOpenCrate(L, W, H, 1);
            glPopMatrix();
            // The stack shows the number of entries in m_WorkList2, capped at 250: ten tiers of 25
            // fill the height. The children drawn afterwards come from m_WorkList.
            SetGLColor(0.4f, 0.8f, 0.3f);
            // Tiers of a tenth of the height, each of 25 entries.
            DrawLooseGoodsStack(L, H, W, std::min(250, static_cast<int>(m_WorkList2.size())), 1);
        }
        if (bChildren)
            DrawChildren(pView, 0.0f);
        break;
    case 8:
        DrawShelfCartModel(this, pView, 0, 1, bShape, bChildren, m_nDivisionCount);
        break;
    case 9:
        glPushMatrix();
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        // The offset is in the cart's own axes, before the quarter turn. PlaceFourPlace multiplies
        // its places by the same m_fScale, so cart and loads grow together.
        glTranslatef(m_fScale * W * 20.0f / 49.0f, 0.0f, -L * 4.0f / 7.0f);
        DrawPickingCartModel(this, pView, 0, 1, m_fScale, bShape, bChildren);
        glPopMatrix();
        break;
    default:
        if (bChildren)
            DrawChildren(pView, m_fDeckHeight);
        deck();
        break;
    }
}

void CGLPallet::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Hiding drops only the pallet's shape; bChildren stays as DrawElementCommon set it.
    if (!IsVisible() && !IsShowingHiddenElements(pView))
        bShape = 0;
    // What is drawn next is picked under this id until another name is loaded.
    glLoadName(static_cast<GLuint>(m_nId));
    // The world points are not refreshed here: drawing only reads the model, so a run drawn
    // every step saves what the same run saves headless; whoever reads the points refreshes them.
    if ((bShape || bChildren) && GetShape() != nullptr && GetShape()->HasMesh())
    {
        // The load's own mesh stands in for every form; the children sit on its deck.
        if (bChildren)
            DrawChildren(pView, m_fHeight / 15.0f);
        if (bShape)
            GetShape()->DrawWithPickName(pView, m_nId);
    }
    else if (bShape || bChildren)
    {
        DrawBody(pView, bShape, bChildren);
        if (m_bShowDirectionMark && bShape)
        {
            glColor3f(0.8f, 0.0f, 0.0f);
            glPushMatrix();
            glTranslatef(0.0f, m_fHeight, 0.0f);
            // Mark 1 needs no turn and each further mark adds -90 degrees. The shift follows the
            // turn, so it runs along the turned axis: mark 3 turns by -180 and ends at +L / 2.
            // Mark 0 leaves the arrow in the middle.
            if (m_nDirectionMark >= 2)
                glRotatef(-90.0f * static_cast<float>(m_nDirectionMark - 1), 0.0f, 1.0f, 0.0f);
            if (m_nDirectionMark != 0)
                glTranslatef(-m_fLength / 2.0f, 0.0f, 0.0f);
            DrawFlatArrow(0.2, 0.3462);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void CGLPallet::DrawSideMark(CQoremuView* pView, int nSide, int nSolid) const
{
    float x = 0.0f, y = 0.0f, fTurn = 0.0f;
    // Each side number selects a corner and a turn: with L = 1.2 and W = 0.8, side 1 is at (0.6,
    // 0.4) turned by 180. Side 3 keeps the turn of 0, and a number outside 0 to 3 leaves the
    // marker unturned at the pallet's origin.
    switch (nSide)
    {
    case 0:
        x = -m_fLength / 2.0f, y = m_fWidth / 2.0f, fTurn = 90.0f;
        break;
    case 1:
        x = m_fLength / 2.0f, y = m_fWidth / 2.0f, fTurn = 180.0f;
        break;
    case 2:
        x = m_fLength / 2.0f, y = -m_fWidth / 2.0f, fTurn = -90.0f;
        break;
    case 3:
        x = -m_fLength / 2.0f, y = -m_fWidth / 2.0f;
        break;
    default:
        break;
    }
    glPushMatrix();
    ApplyElementPlacement(this);
    // Moved before it is turned, so the marker turns about its corner and not about the pallet's
    // centre.
    glTranslatef(x, 0.0f, y);
    glRotatef(fTurn, 0.0f, 1.0f, 0.0f);
    glColor3f(0.8f, 0.0f, 0.0f);
    DrawCornerAxesMarker(this, pView, 1.5f, 0.025f, fTurn, nSide == 1 || nSide == 3 ? 0 : 1,
                         nSolid);
    glPopMatrix();
}
