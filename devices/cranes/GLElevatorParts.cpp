// Parts shared by the lifts: station placing, heights, trace texts, message lists, drawing.
#include "devices/cranes/GLElevatorParts.h"

#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace ElevatorParts
{
float FloorHeightForPlace(const CGLElement* pLift, int nPlace)
{
    CElementDocServices* pDoc = pLift->m_pDocument;
    if (pDoc == nullptr || pDoc->GetFloorCount() <= 0)
        return 0.0f;
    // A place past the top floor shares the top floor's height: with 4 floors, place 6 gives floor
    // 3. Only the upper end is limited, so nPlace must not be negative.
    const int nFloor = nPlace < pDoc->GetFloorCount() ? nPlace : pDoc->GetFloorCount() - 1;
    return static_cast<float>(pDoc->GetFloorElevation(nFloor));
}

void PlaceSection(CGLElement* pLift, CGLElement* pSection, int nPlace, bool bInputSide)
{
    pSection->SetParentDevice(pLift);
    // The middle argument is the height; the plan's y comes last.
    pSection->SetPosition(bInputSide ? 1.3f : -1.3f, FloorHeightForPlace(pLift, nPlace), 0.8f);
    pSection->SetRotationZ(-90.0f);
}

float HeightInLift(const CGLElement* pLift, const CGLElement* pElement)
{
    float h = 0.0f;
    // A carrier chain is short; the bound keeps a damaged cycle from looping.
    int nGuard = 0;
    // The lift is tested before its height is added, so its own height stays out of the sum: a
    // load at 0.3 on a station at 2.0 in the lift gives 2.3.
    for (const CGLElement* p = pElement; p != nullptr && nGuard < 64; ++nGuard)
    {
        if (p == pLift)
            return h;
        h += p->m_fPositionZ;
        p = p->m_pParentDevice;
    }
    // Reached when the chain ends, or the bound is hit, without meeting the lift. A null element
    // gives the lift's height negated.
    return h - pLift->m_fPositionZ;
}

const std::string& StartText()
{
    static const std::string s = LogTextStart("Elevator");
    return s;
}

const std::string& StopText()
{
    static const std::string s = LogTextStop("Elevator");
    return s;
}

bool HasEvent(const std::vector<CMessage*>& list, const std::string& strEvent)
{
    // Null entries are skipped, and an empty list gives false.
    for (const CMessage* p : list)
        if (p != nullptr && p->GetEventName() == strEvent)
            return true;
    return false;
}

void OldColour(CArchive& ar, CGLElement* pElement)
{
    float b = 0.0f, g = 0.0f, r = 0.0f;
    ar >> b >> g >> r;
    pElement->SetColor1(r, g, b);
}

void DrawShaft(float fLength, float fWidth, float fCentreY, float fDiameter, float fHeight,
               float fPlatform, float fThickness, int bColumns)
{
    const int nSolid = 1;
    if (bColumns)
        for (int i = 0; i < 4; ++i)
        {
            // The corners run round the rectangle: for length 2, width 1 and centre 0 they are
            // (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5).
            const float x = (i == 0 || i == 3 ? -0.5f : 0.5f) * fLength;
            const float y = fCentreY + (i < 2 ? -0.5f : 0.5f) * fWidth;
            glPushMatrix();
            // OpenGL's y axis points up here, so the plan's y goes into its z.
            glTranslatef(x, 0.0f, y);
            DrawBoxOnBase(fDiameter, fHeight, fDiameter, nSolid);
            glPopMatrix();
        }
    glPushMatrix();
    glTranslatef(0.0f, fPlatform, fCentreY);
    DrawBoxOnBase(fLength, fThickness, fWidth, nSolid);
    glPopMatrix();
}

void SetColour(const CGLElement* pElement, float r, float g, float b)
{
    const GLfloat af[4] = {r, g, b, 1.0f};
    pElement->SetGLColor(r, g, b);
    // With lighting on, OpenGL shades from the material and ignores the current colour unless
    // colour tracking is enabled, so both are set.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    pElement->ApplyStateColor(r, g, b);
}
} // namespace ElevatorParts
