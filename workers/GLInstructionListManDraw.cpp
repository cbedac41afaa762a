// The worker's drawing: the figure its form names, the loads in its hands or on its stack, the
// walking footprint and the route preview. Drawing reads the worker and never changes it.
#include "elements/ElementDrawFrame.h"
#include "elements/GL3DSGraphic.h"
#include "elements/HandTruckModels.h"
#include "elements/TexturedVehicleModels.h"
#include "elements/TruckModels.h"
#include "elements/WorkerFigure.h"
#include "geometry/Dib.h"
#include "geometry/FigureGeometry.h"
#include "geometry/VehiclePanels.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/GotoAction.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

bool CGLInstructionListMan::IsEditLocationNext() const
{
    return !m_PendingLines.empty() && m_PendingLines.front() != nullptr &&
           m_PendingLines.front()->GetCommand() == "EDIT_LOCATION";
}

void CGLInstructionListMan::Draw(CQoremuView* pView) const
{
    // A next line that edits a location lights the worker up for this frame only.
    const bool bEditLocation = IsEditLocationNext();
    if (bEditLocation)
        SetFrameHighlight(4);
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    const bool bModel = m_nUseModel != 0 && m_pModel != nullptr;
    // No drawing matrix is captured here: a draw writes nothing of the worker, and the point a
    // load is put back at is recorded when the load is taken (RecordCarriedReference).
    if (bLoads || bBody)
    {
        // The walking footprint, while the walk tests for collisions.
        if (m_pGoto->GetCollisionCheck() != 0 && (m_nDisplayFlags & 0x2) != 0)
        {
            const float r = m_aFloatSettings[14], h = m_aFloatSettings[31];
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
            glDisable(GL_LIGHTING);
            glColor3f(0.8f, 0.0f, 0.0f);
            if ((m_nDisplayFlags & 0x20) != 0)
            {
                glLineWidth(1.0f);
                glBegin(GL_LINE_LOOP);
                glVertex3f(-h, 0.0f, -r);
                glVertex3f(h, 0.0f, -r);
                glVertex3f(h, 0.0f, r);
                glVertex3f(-h, 0.0f, r);
                glEnd();
            }
            else
                DrawSegmentedCircle(r, 3.0, 32, 0);
            glPopAttrib();
        }
        // The figure is scaled here; a model carries the worker's scale in itself.
        static const float s_afUnscaled[3] = {1.0f, 1.0f, 1.0f};
        const float afFigureScale[3] = {m_fXScale, m_fZScale, m_fYScale};
        const float* pScale = bModel ? s_afUnscaled : afFigureScale;
        glScalef(pScale[0], pScale[1], pScale[2]);
        glLoadName(static_cast<GLuint>(m_nId));
        // The axes marker of the element's coordinates; a worker on a carrier shows none. Its
        // labels undo the scale just applied.
        if (m_nCoordinate != 0 && !IsAttached())
        {
            SetGLColor(0.5f, 0.8f, 0.5f);
            ApplyColor();
            DrawElementHighlight(this, pView, 1.0f, 0.02f, 1, nullptr, pScale);
        }
        const bool bTurned = (m_nStepFlags & 0x4) != 0;
        const unsigned char bMoving =
            !bTurned && (m_nWorkState == ILM_STATE_APPROACH || m_nWorkState == ILM_STATE_ARRIVED ||
                         m_nWorkState == ILM_STATE_LEAVE)
                ? 1
                : 0;
        // The turret forks show their turn only while the worker turns them; drawing reads the
        // angle and leaves it as it is (a draw changes nothing of the worker).
        const float fTurn = bTurned ? m_fForkTurnAngle : 0.0f;
        const float fShift = m_afForkLateral[1];
        const SPanelPicture first{m_pTexture1.get(), m_afMap1[0].data(), m_afMap1[1].data(),
                                  m_afMap1[2].data()};
        const SPanelPicture second{m_pTexture2.get(), m_afMap2[0].data(), m_afMap2[1].data(),
                                   m_afMap2[2].data()};
        if (bModel)
        {
            if (bBody)
                m_pModel->Draw(pView);
            // The model carries its own scale: the loads are drawn as they come, moved by the
            // load offset ("BoxPosition") as at the figure's hands.
            if (bLoads && m_nCarryingMarker == 0)
                DrawCarriedLoadsUnder(this, pView, 1.0f, 1.0f, 1.0f, m_afFigureOffset);
        }
        else
            switch (m_nForm)
            {
            case 0:
            case 20:
            case 21:
            {
                glTranslatef(0.0f, 0.0f, m_fForkTransfer);
                const float fA = m_afArmAngle[0], fB = m_afArmAngle[1];
                const unsigned char bPose = (m_nStepFlags & 0x40) != 0 ? 0x30 : 0;
                // The figure holds a hand-held terminal while the worker is said to carry one.
                const CGLElement* pTerminal = m_nStyleDrawing != 0 ? this : nullptr;
                if (bBody)
                {
                    if (m_nForm == 0)
                        DrawWorkerFigure(this, pView, 0, 1, fA, fB, pTerminal, bPose);
                    else
                    {
                        // The man is drawn at 0.95, the woman at 0.85 of the meshes' size; the
                        // loads below keep their own size.
                        const float fFigure = m_nForm == 20 ? 0.95f : 0.85f;
                        glPushMatrix();
                        glScalef(fFigure, fFigure, fFigure);
                        if (m_nForm == 20)
                            DrawMeshWorkerFigureA(this, m_MeshParts, pView, 0, 1, fA, fB, pTerminal,
                                                  bPose);
                        else
                            DrawMeshWorkerFigureB(this, m_MeshParts, pView, 0, 1, fA, fB, pTerminal,
                                                  bPose);
                        glPopMatrix();
                    }
                }
                // Loads left at their reference point are drawn after the figure, where they stand.
                if (!bLoads || m_nCarryingMarker != 0)
                    break;
                if (m_pHeldObject1 != nullptr)
                {
                    // A load in the hands is what the walking figure shows: its carried loads
                    // are not drawn meanwhile.
                    glTranslatef(0.0f, 0.0f, m_nForm == 0 ? 0.57f : 0.5f);
                    DrawHeldLoadUnder(this, pView, m_fXScale, m_fZScale, m_fYScale,
                                      m_afFigureOffset);
                    break;
                }
                if (GetWorkList().empty())
                    break;
                const float a = bPose != 0 ? 130.0f : fA, b = bPose != 0 ? -50.0f : fB;
                glTranslatef(0.28f, 1.5f, 0.0f);
                glRotatef(a, 1.0f, 0.0f, 0.0f);
                glTranslatef(0.0f, 0.28f, 0.0f);
                glRotatef(b, 1.0f, 0.0f, 0.0f);
                glTranslatef(0.0f, 0.27f, -0.05f);
                glRotatef(-(a + b), 1.0f, 0.0f, 0.0f);
                glTranslatef(-0.3f, 0.0f, 0.0f);
                glTranslatef(0.02f, 0.0f, 0.06f);
                // The mesh figures' hands close a little further back.
                if (m_nForm != 0)
                    glTranslatef(0.0f, 0.0f, -0.1f);
                // The loads keep the figure's frame, height up, so they need no quarter turn.
                // The arms turn about x only and come back straight: the figure's own scale
                // is undone as it was applied, so the loads keep their size. The load offset
                // ("BoxPosition": sideways, up, forward, unscaled) moves them from the hands,
                // as it moves the point at which the worker takes and puts loads.
                DrawCarriedLoadsUnder(this, pView, m_fXScale, m_fZScale, m_fYScale,
                                      m_afFigureOffset);
                break;
            }
            case 1:
                DrawForm1Truck(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                               m_fForkHeight, static_cast<float>(m_nFigureDrawing), m_nForm);
                break;
            case 2:
                DrawForm2Truck(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                               m_fForkHeight);
                break;
            case 3:
                DrawForm3Truck(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                               m_fForkHeight, fTurn, fShift, bMoving);
                break;
            case 4:
                DrawForm4Truck(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                               m_fForkHeight, 0.0f);
                break;
            case 5:
                DrawForm5HandTruck(this, pView, 0, 1, bLoads, bBody, 1.2f, 0.7f, 0.6f);
                break;
            case 6:
                DrawForm6HandTruck(this, pView, 0, 1, bLoads, bBody, 1.2f, 0.5f, 0.6f);
                break;
            case 7:
                DrawForm7Truck(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                               m_fForkHeight, m_fForkTurnAngle, fShift, bMoving);
                break;
            case 8:
                DrawForm8Truck(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                               m_fForkHeight, static_cast<float>(m_nFigureDrawing));
                break;
            case 9:
                DrawForm9Wagon(this, pView, 0, 1, bLoads, bBody, m_fLength, m_fHeight, m_fWidth);
                break;
            // The textured forms show their pictures through the colour maps of the palettes.
            case 100:
                DrawForm100Vehicle(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                                   m_fForkHeight, first);
                break;
            case 101:
                DrawForm101Vehicle(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                                   m_fForkHeight, fTurn, fShift, bMoving, first, second);
                break;
            case 102:
                DrawForm102Vehicle(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                                   m_fForkHeight, first, second);
                break;
            case 103:
                DrawForm103Vehicle(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                                   m_fForkHeight, first, second);
                break;
            case 104:
                DrawForm104Vehicle(this, pView, 0, 1, bLoads, bBody, m_fForkTransfer, m_fHandHeight,
                                   m_fForkHeight, first, second);
                break;
            default:
                break;
            }
        // The colour mapping of the pictures would map every later pixel transfer.
        if (m_nForm >= 100 && m_nForm <= 104)
            glPixelTransferi(GL_MAP_COLOR, 0);
    }
    glPopMatrix();
    // With the carrying marker the walking figure and the model leave the held load, or else the
    // carried loads, at the recorded reference point. The view leaves held elements to their
    // holder, so they are drawn here, in the frame the worker stands in.
    if (bLoads && m_nCarryingMarker != 0 &&
        (bModel || m_nForm == 0 || m_nForm == 20 || m_nForm == 21))
    {
        auto drawAtReference = [&](CGLElement* pLoad)
        {
            glPushMatrix();
            glTranslatef(m_aFloatSettings[15] - pLoad->GetLocalX(),
                         m_aFloatSettings[16] - pLoad->m_fPositionZ,
                         m_aFloatSettings[17] - pLoad->m_fPositionY);
            pLoad->Draw(pView);
            glPopMatrix();
        };
        if (m_pHeldObject1 != nullptr)
            drawAtReference(m_pHeldObject1);
        else
            for (CGLElement* pLoad : GetWorkList())
                if (pLoad != nullptr)
                    drawAtReference(pLoad);
    }
    // The route preview, in world coordinates half a metre above the floor.
    if (bBody && !m_pRouteMaker->GetRoutes().empty())
    {
        glPushMatrix();
        glPushAttrib(GL_CURRENT_BIT);
        glTranslatef(0.0f, 0.5f, 0.0f);
        SetGLColorV(m_afRouteColour);
        ApplyColor(); // a selected or highlighted worker shows its route in that colour
        m_pRouteMaker->DrawRoutes();
        glPopAttrib();
        glPopMatrix();
    }
    if (bEditLocation)
        SetFrameHighlight(-1);
}
