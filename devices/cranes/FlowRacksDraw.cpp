// Drawing of a storage-system crane's rack side: every pallet and chute at its cell. A chute keeps
// its placement in the cell's own frame, whose length runs across the aisle, so it is drawn turned
// a quarter about the vertical axis: it then reaches from the aisle face of its cell outward,
// sloping down to the far end. Drawing reads the model only.
#include "devices/cranes/FlowRacks.h"
#include "devices/cranes/GLCrane.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void CFlowRacks::DrawRackSide(const CGLCrane& crane, const CElementList& list, CQoremuView* pView)
{
    const int nMode = crane.m_nPalletDrawMode;
    if (nMode < 1 || nMode > 3)
        return;
    const float fCell = crane.m_fRackCellLength;
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, fCell / 2);
    for (CGLElement* p : list)
    {
        glPushMatrix();
        glTranslatef(0.0f, crane.LevelPosition(p->m_nLevel),
                     -fCell * static_cast<float>(p->m_nBay));
        if (AsChute(p) != nullptr)
        {
            // A chute is no pallet: it is drawn as itself, with its loads, in every mode.
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            p->Draw(pView);
        }
        else if (nMode == 2 || (nMode == 3 && !p->m_bSelected))
        {
            // A box is the crane's drawing: it picks as the crane, not as the chute or pallet
            // drawn before it.
            glLoadName(static_cast<GLuint>(crane.GetId()));
            crane.SetDrawColor(p->m_fColor1R, p->m_fColor1G, p->m_fColor1B);
            DrawBoxOnBase(0.9 * crane.m_fRackCellWidth, 0.9 * crane.LevelHeight(p->m_nLevel),
                          0.9 * fCell, 1);
        }
        else
            p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}
