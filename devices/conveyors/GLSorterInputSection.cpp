// The compact sorter's inlet: the room answer through a tray of its sorter, passing the load to
// that tray, its record, properties and drawing.
#include "devices/conveyors/GLSorterInputSection.h"

#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/GLTray.h"
#include "elements/CachedCast.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/Constants.h"
#include "platform/Archive.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"
#include "workers/walking/GLMan.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLSorterInputSection, CGLInputSection, 1)

namespace
{
constexpr int SORTER_INPUT_VERSION = 1;
constexpr double kSorterInputSectionDeg = 3.14159265358979323846 / 180.0;
} // namespace

CGLSorterInputSection::CGLSorterInputSection()
{
    CGLSorterInputSection::InitializeElement();
}

CGLSorterInputSection::CGLSorterInputSection(float x, float z, float y, const std::string& strName,
                                             int nNumber, CElementDocServices* pDocument,
                                             CGLElement* pParent)
    : CGLInputSection(x, z, y, strName, nNumber, pDocument, pParent)
{
    CGLSorterInputSection::InitializeElement();
}

CGLElement* CGLSorterInputSection::Create()
{
    std::string strName;
    const int n = NewCopyNumber("CMPCT_INPUT_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLSorterInputSection(0.0f, 0.0f, 0.0f, strName, n, nullptr, nullptr);
    p->m_fCycleTime = m_fCycleTime;
    return p;
}

void CGLSorterInputSection::InitializeElement()
{
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fElapsedTime = 0.0f;
    m_bPlacedDevice = 0; // the active state
    m_fLength = m_fWidth = m_fHeight = 0.2f;
    m_fCycleTime = 2.0f;
    m_fSpeed = 2.0f;
    SetColor1(0.4f, 0.4f, 0.9f);
    m_nSorterInputVersion = SORTER_INPUT_VERSION;
}

// ---- Room and accepting ----

bool CGLSorterInputSection::AskerIsReady(CGLElement* pFrom, CGLElement* pLoad)
{
    switch (m_nInputMode)
    {
    case MODE_CONVEYORS:
        return CachedCast<CGLConveyer>(pFrom) != nullptr &&
               pFrom->GetDistanceToEnd(pLoad) <= pLoad->m_fLength;
    case MODE_WORKERS:
        // Walking workers put loads down from their handing-over state; the instruction-list
        // worker never does.
        if (auto* pMan = CachedCast<CGLMan>(pFrom))
            return pMan->GetState() == CGLMan::STATE_HANDING_OVER;
        if (auto* pMan = CachedCast<CGLAnimateMan>(pFrom))
            return pMan->GetState() == CGLAnimateMan::STATE_HANDING_OVER;
        if (auto* pMan = CachedCast<CGLAnimateMan2>(pFrom))
            return pMan->GetMotionState() == CGLAnimateMan2::STATE_HANDING_OVER;
        return false;
    default:
        return false;
    }
}

float CGLSorterInputSection::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr || !m_bPower || !AskerIsReady(pFrom, pLoad))
        return 0.0f;
    // Inlets serve level sections only: a straight one or a left or right curve.
    auto* pSorter = CachedCast<CGLCompactSorter>(m_pParentDevice);
    if (pSorter == nullptr || (pSorter->GetSectionKind() != 0 && pSorter->GetSectionKind() != 2 &&
                               pSorter->GetSectionKind() != 3))
        return 0.0f;
    m_pReceiver = pSorter->FindTrayForInlet(this, pLoad);
    if (m_pReceiver != nullptr)
        return m_pReceiver->GetFreeRoom(pFrom, pLoad);
    return m_nInputMode == MODE_CONVEYORS ? pLoad->m_fLength / 2.0f : 0.0f;
}

int CGLSorterInputSection::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pReceiver == nullptr || !m_bPower)
        return 0;
    return m_pReceiver->AddBox(pLoad);
}

void CGLSorterInputSection::OnElementDeleted(CGLElement* pGone)
{
    CGLInputSection::OnElementDeleted(pGone);
    if (pGone != nullptr && pGone == m_pReceiver)
        m_pReceiver = nullptr;
}

// ---- Archive and properties ----

void CGLSorterInputSection::Serialize(CArchive& ar)
{
    CGLInputSection::Serialize(ar);
    // The stored version is not looked at: every version holds these fields.
    ar.SerializeVersion(SORTER_INPUT_VERSION, CArchive::EVERY_VERSION, "CGLSorterInputSection");
    ar.Field<std::int32_t>(m_nInputMode);
    if (ar.IsStoring())
        ar.WriteObject(m_pReceiver);
    else
    {
        // Anything but a tray would be handed loads it cannot carry: the archive refuses it.
        CGLTray* pReceiver = nullptr;
        ar >> pReceiver;
        m_pReceiver = pReceiver;
    }
    // Read through the setter: a conveyor-fed inlet's stored angle of 0 has no wedge, and the
    // Length is fitted to the wedge as every change of the values fits it.
    float fAngle = m_fInputAngle;
    ar.Field(fAngle);
    SetInputAngle(fAngle);
    m_nSorterInputVersion = SORTER_INPUT_VERSION;
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
}

void CGLSorterInputSection::AddClassProperties(CPropertyList& list)
{
    using S = CGLSorterInputSection;
    CGLInputSection::AddClassProperties(list);
    AddIntProperty(list, "InputMode", &S::GetInputMode, &S::SetInputMode);
    AddFloatProperty(list, "InputAngle", &S::GetInputAngle, &S::SetInputAngle);
}

// ---- Drawing ----

float CGLSorterInputSection::HalfExtent() const
{
    switch (m_nInputMode)
    {
    case MODE_WORKERS:
        return m_fLength / 2.0f;
    case MODE_CONVEYORS:
    {
        // The wedge spans Width across the line: Width / sin(angle) along its long edge.
        const double a = m_fInputAngle * kSorterInputSectionDeg;
        return static_cast<float>(std::cos(a) * m_fWidth / std::sin(a) / 2.0);
    }
    default:
        return 0.0f;
    }
}

bool CGLSorterInputSection::GetEndPointsAlong(float& fEntryX, float& fExitX) const
{
    fExitX = HalfExtent();
    fEntryX = -fExitX;
    return true;
}

void CGLSorterInputSection::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    PutWorldPoint(HalfExtent() / 2.0f, 0.0f, m_fWidth / 2.0f, pX, pZ, pY);
}

void CGLSorterInputSection::SetInputAngle(float fAngle)
{
    m_fInputAngle = fAngle;
    FitLengthToWedge();
}

void CGLSorterInputSection::SetInputMode(int n)
{
    m_nInputMode = n;
    FitLengthToWedge();
}

void CGLSorterInputSection::SetLength(float fValue)
{
    CGLInputSection::SetLength(fValue);
    FitLengthToWedge();
}

void CGLSorterInputSection::SetWidth(float fValue)
{
    CGLInputSection::SetWidth(fValue);
    FitLengthToWedge();
}

// Worked out where the values change rather than while drawing, which only reads the model.
void CGLSorterInputSection::FitLengthToWedge()
{
    if (m_nInputMode != MODE_CONVEYORS)
        return;
    // A wedge of no angle would be endless: it takes the global tolerance, and keeps it.
    const float fEpsilon = static_cast<float>(GetEpsilon());
    if (std::fabs(m_fInputAngle) < fEpsilon)
        m_fInputAngle = fEpsilon;
    const double s = std::sin(m_fInputAngle * kSorterInputSectionDeg);
    if (std::fabs(s) > 1e-9) // a wedge along the line (180 degrees) has no long edge to fit
        m_fLength = static_cast<float>(m_fWidth / s);
}

void CGLSorterInputSection::Draw(CQoremuView* pView) const
{
    if (m_nForm == 4 || m_pParentDevice == nullptr)
        return;
    const float h = HalfExtent();
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 0, bBody = 0;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        if (m_nInputMode == MODE_WORKERS)
        {
            glPushMatrix();
            glTranslatef(0.0f, -m_pParentDevice->m_fHeight, 0.0f);
            DrawBoxOnBase(2.0f * h, m_fHeight, m_fWidth, 1);
            glPopMatrix();
        }
        else if (m_nInputMode == MODE_CONVEYORS)
        {
            // A flat right-angled wedge whose long edge meets the line at the input angle.
            const float w = m_fWidth / 2.0f, t = 0.04f;
            const float ax[3] = {-h, h, -h}, az[3] = {w, w, -w};
            const COutlineFaces outline; // outlined while the Frames switch is on
            glBegin(GL_TRIANGLES);
            for (float y : {t, 0.0f})
            {
                glNormal3f(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
                for (int i = 0; i < 3; ++i)
                    glVertex3f(ax[i], y, az[i]);
            }
            glEnd();
        }
    }
    glPopMatrix();
}
