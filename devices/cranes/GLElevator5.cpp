// The lift form of the request-queue transfer car: stations at the floors, reset, drawing and
// its trip traces.
#include "devices/cranes/GLElevator5.h"

#include "control/GLIOSection2.h"
#include "devices/cranes/GLElevatorParts.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLElevator5, CGLTraverser2, 1)

CGLElevator5::CGLElevator5()
{
    CGLElevator5::InitializeElement();
}

CGLElevator5::CGLElevator5(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument)
    : CGLElevator5()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLElement* CGLElevator5::Create()
{
    std::string strName;
    const int n = NewCopyNumber("ELEVATOR_", strName);
    if (n == 0)
        return nullptr;
    return new CGLElevator5(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLElevator5::InitializeElement()
{
    m_fTraverserPlatformLength = 5.0f; // the shaft's height
    m_fTraverserPlatformHeight = 1.2f; // between the columns
    m_fTraverserPlatformWidth = 1.1f;
    m_fTraverserBarDiameter = 0.15f;
    m_fTraverserLength = 1.2f;
    m_fTraverserWidth = 1.1f;
    m_fTraverserHeight = 0.05f; // the car floor
    SetCarPosition(0.05f);
    m_nTripForm = 1;
    m_nForm = 0; // its trips are vertical whatever Form says; objects on its car stay unturned
    SetColor1(0.7f, 0.7f, 0.2f);
    SetColor2(0.7f, 0.7f, 0.2f);
}

int CGLElevator5::InitializeDeviceLink()
{
    CGLTraverser2::InitializeDeviceLink();
    m_nTripForm = 1;
    return 1;
}

void CGLElevator5::Serialize(CArchive& ar)
{
    CGLTraverser2::Serialize(ar);
    std::int32_t nReserved = 0;
    if (ar.IsStoring())
        ar << nReserved;
    else
    {
        ar >> nReserved;
        m_nTripForm = 1;
    }
}

int CGLElevator5::AttachIOSection(CGLElement* pSection)
{
    if (pSection == nullptr)
        return 0;
    pSection->SetParentDevice(this);
    pSection->SetPlacedDevice(0);
    auto* pStation = dynamic_cast<CGLIOSection2*>(pSection);
    if (pStation == nullptr)
        return 0;
    // Stations fill the floors from the first, one per floor on each side; a station attached
    // again is not counted itself, so the last one attached on its side keeps its floor.
    int nSide1 = 0, nSide0 = 0;
    for (CGLElement* p : m_WorkList2)
        if (auto* s = dynamic_cast<CGLIOSection2*>(p); s != nullptr && p != pSection)
            ++(s->GetDirection() == 1 ? nSide1 : nSide0);
    const int nFloors = m_pDocument != nullptr ? m_pDocument->GetFloorCount() : 1;
    const int nLast = std::max(nFloors - 1, 0);
    nSide1 = std::min(nSide1, nLast);
    nSide0 = std::min(nSide0, nLast);
    const float d =
        (pSection->m_fLength + m_fTraverserPlatformHeight) / 2.0f + m_fTraverserBarDiameter;
    if (pStation->GetDirection() == 1)
    {
        pSection->SetRotationZ(std::fmod(pSection->m_fRotationZ + 180.0f, 360.0f));
        pSection->SetPosition(0.0f, ElevatorParts::FloorHeightForPlace(this, nSide1), d);
    }
    else
        pSection->SetPosition(0.0f, ElevatorParts::FloorHeightForPlace(this, nSide0), -d);
    ForgetStations();
    if (std::find(m_WorkList2.begin(), m_WorkList2.end(), pSection) != m_WorkList2.end())
        return 0;
    m_WorkList2.insert(m_WorkList2.begin(), pSection);
    return 1;
}

int CGLElevator5::ResetForRun()
{
    CGLTraverser2::ResetForRun();
    if (CGLElement* pHome = FindIOSection(ExtraText()))
        m_fCarPosition =
            pHome->m_fPositionZ + pHome->GetHeight() - m_fTraverserHeight - 0.013333333333333334f;
    else
        m_fCarPosition = m_fTraverserHeight;
    m_motion.m_dPosition = m_fCarPosition;
    m_motion.StartMove(m_fCarPosition);
    return 1;
}

void CGLElevator5::TraceStart()
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(ElevatorParts::StartText(), 0, 33, this);
}

void CGLElevator5::TraceStop()
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(ElevatorParts::StopText(), 0, 34, this);
}

void CGLElevator5::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const double D = m_fTraverserBarDiameter;
        // Two columns standing the column distance apart, centred across the shaft (an offset by
        // half the platform width, which the lift does not use, would stand them off the car).
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        for (const double z : {-m_fTraverserPlatformHeight / 2.0, m_fTraverserPlatformHeight / 2.0})
        {
            glPushMatrix();
            glTranslated(0.0, 0.0, z);
            DrawBoxOnBase(D, m_fTraverserPlatformLength, D, 1);
            glPopMatrix();
        }
        glPopMatrix();
    }
    // The car and what it carries follow their own answers: a lift whose body waits for the
    // translucent pass still shows its loads in the opaque one, and that pass draws the car alone.
    if (bShape || bChildren)
    {
        glPushMatrix();
        glTranslated(0.0, m_fCarPosition, 0.0);
        if (bChildren)
            DrawAttachedObjects(pView);
        if (bShape)
        {
            glLoadName(static_cast<GLuint>(m_nId));
            // The car's length runs the way its loads move on and off.
            ElevatorParts::SetColour(this, m_fColor3R, m_fColor3G, m_fColor3B);
            DrawBoxOnBase(m_fTraverserWidth, m_fTraverserHeight, m_fTraverserLength, 1);
        }
        if (bChildren)
            DrawCarLoads(pView);
        glPopMatrix();
    }
    if (bChildren)
        for (CGLElement* p : m_WorkList2)
            if (p != nullptr)
                p->Draw(pView);
    glPopMatrix();
}
