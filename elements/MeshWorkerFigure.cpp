/*
 * Builds and draws a jointed two-armed figure from five separately loaded meshes. Loading fills an
 * array with one slot per body part; drawing reads the same slots, so the resource tables and the
 * part numbers must keep one order. Both public draw functions run the same routine and differ
 * only in the sideways arm offsets they pass. An empty slot is skipped, so a partly loaded figure
 * still draws the rest.
 */
#include "elements/MeshWorkerFigure.h"

#include "elements/GL3DSGraphic.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// Slots of CMeshWorkerParts. The resource tables in LoadMeshWorkerParts follow this order, so a
// changed number must be changed there too.
enum : int
{
    BODY = 0,
    UPPER_PLUS_X = 1,
    UPPER_MINUS_X = 2,
    FORE_PLUS_X = 3,
    FORE_MINUS_X = 4,
};

constexpr unsigned char POSE_CARRY_PLUS_X = 0x10;
constexpr unsigned char POSE_CARRY_MINUS_X = 0x20;
constexpr float CARRY_SHOULDER = 130.0f;
constexpr float CARRY_ELBOW = -50.0f;

// The arm offsets of the two figures, in mesh units before the figure's scale.
struct SArmOffsets
{
    // Sideways (x) offsets of upper arm and forearm. The forearm's value counts from the shoulder
    // axis, not from the upper arm, because DrawPart undoes its own shift before the forearm is
    // drawn.
    double u, f, uMinusX, fMinusX;
};
constexpr SArmOffsets FIGURE_A = {0.0096, 0.0107, -0.0096, -0.0107};
constexpr SArmOffsets FIGURE_B = {0.009, 0.0101, -0.0093, -0.0101};

void DrawPart(const CGLElement* pWorker, const CMeshWorkerParts& parts, int nPart,
              CQoremuView* pView, double x, double y, double z)
{
    CGL3DSGraphic* pMesh = parts[static_cast<std::size_t>(nPart)].get();
    if (pMesh == nullptr)
        return;
    glPushMatrix();
    glTranslated(x, y, z);
    // A mesh draws as every element does, from the view alone: mode and solid flag stop above.
    pMesh->DrawWithPickName(pView, pWorker->m_nId);
    glPopMatrix();
}

void DrawMeshWorker(const CGLElement* pWorker, const CMeshWorkerParts& parts, CQoremuView* pView,
                    float fShoulder, float fElbow, unsigned char bPose, const SArmOffsets& arm)
{
    const bool bCarryPlusX = (bPose & POSE_CARRY_PLUS_X) != 0;
    const bool bCarryMinusX = (bPose & POSE_CARRY_MINUS_X) != 0;
    // Each arm chooses its angles alone, so one can carry while the other keeps swinging with
    // fShoulder and fElbow.
    const double a = bCarryPlusX ? CARRY_SHOULDER : fShoulder;
    const double b = bCarryPlusX ? CARRY_ELBOW : fElbow;
    const double aMinusX = bCarryMinusX ? CARRY_SHOULDER : fShoulder;
    const double bMinusX = bCarryMinusX ? CARRY_ELBOW : fElbow;

    glLoadName(static_cast<GLuint>(pWorker->m_nId));
    glPushMatrix();
    glScaled(19.0, 19.0, 19.0);
    glTranslated(0.0, 0.061, 0.0);
    DrawPart(pWorker, parts, BODY, pView, 0.0, 0.0, 0.0);
    glTranslated(0.0, 0.019, -0.0015);

    glPushMatrix();
    // The carrying pose gives 130 + 180 = 310 degrees here and -50 + 25 = -25 degrees at the
    // elbow. The elbow turn adds to the shoulder's, since it is applied inside the same pushed
    // matrix.
    glRotated(a + 180.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, -0.0025, 0.0);
    DrawPart(pWorker, parts, UPPER_PLUS_X, pView, arm.u, 0.0, 0.0);
    glTranslated(0.0, -0.011, 0.0);
    glRotated(b + 25.0, 1.0, 0.0, 0.0);
    DrawPart(pWorker, parts, FORE_PLUS_X, pView, arm.f, -0.015, 0.0045);
    glPopMatrix();

    glPushMatrix();
    glRotated(aMinusX + 180.0, 1.0, 0.0, 0.0);
    glTranslated(-0.0005, -0.0025, 0.0);
    DrawPart(pWorker, parts, UPPER_MINUS_X, pView, arm.uMinusX, 0.0, 0.0);
    glTranslated(0.0, -0.011, 0.0);
    glRotated(bMinusX + 25.0, 1.0, 0.0, 0.0);
    // Together with the -0.0005 passed below, the depth is 0.005 - 0.0005 = 0.0045, the same as on
    // the +x arm.
    glTranslated(0.0, -0.015, 0.005);
    DrawPart(pWorker, parts, FORE_MINUS_X, pView, arm.fMinusX, 0.0, -0.0005);
    glPopMatrix();

    glPopMatrix();
}
} // namespace

bool LoadMeshWorkerParts(CGLElement* pWorker, int nForm, CMeshWorkerParts& parts)
{
    // The ids are not ascending: the fourth entry is the +x forearm, as the slot order demands.
    static constexpr unsigned s_aForm20[5] = {472, 475, 477, 476, 478};
    static constexpr unsigned s_aForm21[5] = {488, 489, 491, 490, 492};
    for (auto& pPart : parts)
        pPart.reset();
    if (nForm != 20 && nForm != 21)
        return false;
    const unsigned* pIds = nForm == 20 ? s_aForm20 : s_aForm21;
    bool bAll = true;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        auto pMesh = std::make_unique<CGL3DSGraphic>(0.0f, 0.0f, 0.0f, pWorker->GetName(),
                                                     pWorker->m_nId, pWorker->m_pDocument);
        pMesh->m_pParentDevice = pWorker;
        if (pMesh->LoadFromResource(pIds[i], "CAD3ds") != 0)
        {
            // One failed mesh leaves its slot null and the others are still tried, so a false
            // answer can come with usable parts.
            bAll = false;
            continue;
        }
        parts[i] = std::move(pMesh);
    }
    return bAll;
}

void DrawMeshWorkerFigureA(const CGLElement* pWorker, const CMeshWorkerParts& parts,
                           CQoremuView* pView, int /*nDrawMode*/, int /*nSolid*/, float fShoulder,
                           float fElbow, const CGLElement* /*pDevice*/, unsigned char bPose)
{
    DrawMeshWorker(pWorker, parts, pView, fShoulder, fElbow, bPose, FIGURE_A);
}

void DrawMeshWorkerFigureB(const CGLElement* pWorker, const CMeshWorkerParts& parts,
                           CQoremuView* pView, int /*nDrawMode*/, int /*nSolid*/, float fShoulder,
                           float fElbow, const CGLElement* /*pDevice*/, unsigned char bPose)
{
    DrawMeshWorker(pWorker, parts, pView, fShoulder, fElbow, bPose, FIGURE_B);
}
