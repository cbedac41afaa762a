// The articulated robot's six meshes: made from the resources, coloured by material ranges.
#include "devices/vehicles/GLRobotMeshes.h"

#include "elements/GL3DSGraphic.h"

#include "platform/Safeguards.h"

namespace
{
// Keeps the robot's six meshes in one array indexed by part, an order the table of resource
// numbers has to follow. Create fills the empty slots, Colour then pushes the robot's colours into
// the materials, Draw shows one part at a time and Drop empties the array. A null slot means no
// mesh, and Colour and Draw pass over it.
constexpr unsigned s_aResourceIds[CRobotMeshes::COUNT] = {426, 427, 428, 429, 430, 432};
constexpr float ROBOT_MESH_SCALE = 0.02184f;

// A material range and the robot colour (1 to 3) it takes.
struct SMaterialRange
{
    // The ranges of a part join without gaps, as in 0 to 3 and 3 to 5 for the column, so nEnd is
    // one past the last material.
    int nPart, nFirst, nEnd, nColor;
};
constexpr SMaterialRange s_aRanges[] = {
    {CRobotMeshes::BASE, 0, 1, 2},      {CRobotMeshes::COLUMN, 0, 3, 1},
    {CRobotMeshes::COLUMN, 3, 5, 2},    {CRobotMeshes::COLUMN, 5, 6, 3},
    {CRobotMeshes::COLUMN, 6, 9, 1},    {CRobotMeshes::COLUMN, 9, 11, 2},
    {CRobotMeshes::COLUMN, 11, 12, 3},  {CRobotMeshes::COLUMN, 12, 13, 1},
    {CRobotMeshes::LOWER_ARM, 0, 1, 2}, {CRobotMeshes::LOWER_ARM, 1, 3, 3},
    {CRobotMeshes::LOWER_ARM, 3, 4, 1}, {CRobotMeshes::UPPER_ARM, 0, 1, 1},
    {CRobotMeshes::UPPER_ARM, 1, 2, 2}, {CRobotMeshes::UPPER_ARM, 2, 3, 1},
    {CRobotMeshes::UPPER_ARM, 3, 4, 2}, {CRobotMeshes::UPPER_ARM, 4, 5, 1},
    {CRobotMeshes::UPPER_ARM, 5, 7, 2}, {CRobotMeshes::WRIST, 0, 1, 2},
    {CRobotMeshes::WRIST, 1, 2, 1},     {CRobotMeshes::HAND, 0, 4, 2},
};
} // namespace

void CRobotMeshes::Create(CGLElement* pRobot)
{
    for (int i = 0; i < COUNT; ++i)
    {
        if (m_apMeshes[i] == nullptr)
        {
            auto* p = new CGL3DSGraphic(0.0f, 0.0f, 0.0f, pRobot->m_strName, pRobot->m_nId,
                                        pRobot->GetDocument());
            p->SetParentLink(pRobot);
            p->LoadFromResource(s_aResourceIds[i], "CAD3ds");
            m_apMeshes[i] = p;
        }
        // Outside the test above, so meshes made earlier are reset as well.
        m_apMeshes[i]->SetMeshScale(ROBOT_MESH_SCALE, ROBOT_MESH_SCALE, ROBOT_MESH_SCALE);
        m_apMeshes[i]->m_fRotationX = m_apMeshes[i]->m_fRotationZ = 0.0f;
        m_apMeshes[i]->m_fRotationY = 0.0f;
    }
}

void CRobotMeshes::Drop()
{
    for (CGL3DSGraphic*& p : m_apMeshes)
    {
        delete p;
        // Cleared so that a second Drop, as from the destructor, deletes nothing twice and Create
        // sees the slot as empty.
        p = nullptr;
    }
}

void CRobotMeshes::Colour(const CGLElement* pRobot)
{
    const float aColors[3][3] = {
        {pRobot->m_fColor1R, pRobot->m_fColor1G, pRobot->m_fColor1B},
        {pRobot->m_fColor2R, pRobot->m_fColor2G, pRobot->m_fColor2B},
        {pRobot->m_fColor3R, pRobot->m_fColor3G, pRobot->m_fColor3B},
    };
    for (const SMaterialRange& r : s_aRanges)
        if (CGL3DSGraphic* p = m_apMeshes[r.nPart])
        {
            // nColor counts from 1, the rows from 0.
            const float* c = aColors[r.nColor - 1];
            p->SetMaterialColor(r.nFirst, r.nEnd, c[0], c[1], c[2]);
        }
}

bool CRobotMeshes::Complete() const
{
    for (const CGL3DSGraphic* p : m_apMeshes)
        if (p == nullptr)
            return false;
    return true;
}

// nPart is not checked and must lie from BASE to HAND.
void CRobotMeshes::Draw(int nPart, CQoremuView* pView, int nPickName) const
{
    if (CGL3DSGraphic* p = m_apMeshes[nPart])
        p->DrawWithPickName(pView, nPickName);
}
