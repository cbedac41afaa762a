// The timer counter: counting simulated time, pushing the count to its linked elements, its
// archive record, properties, type defaults and drawing.
#include "control/service/GLTimerCounter.h"

#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/CountInput.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLTimerCounter, CGLElement,
                 1) // not versionable: no record of another schema is read

namespace
{
constexpr int COUNTER_VERSION = 1;
const char* const TIMER_COUNTER_SECTION = "TimerCounter";
// A link left from an element whose name could not be told is not kept in the model.
const char* const UNKNOWN_LINK = "UNKNOWN";
} // namespace

CGLTimerCounter::CGLTimerCounter()
{
    CGLTimerCounter::InitializeElement();
}

void CGLTimerCounter::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = COUNTER_VERSION;
    m_fAccumulatedTime = 0.0f;
    m_nCountPerSec = 1;
    m_nResetCount = -1;
    SetSize(1.0f, 0.1f, 0.3f);
    SetColor1(0.8f, 0.5f, 0.0f);
    LoadTypeDefaults(this);
}

CGLElement* CGLTimerCounter::Create()
{
    std::string strName;
    const int n = NewCopyNumber("TIMER_COUNTER_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLTimerCounter;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLTimerCounter::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    if (ar.IsStoring())
        NeighbourMap2().erase(UNKNOWN_LINK);
    // The stored version word is read and not used: every version holds this layout.
    ar.SerializeVersion(COUNTER_VERSION, CArchive::EVERY_VERSION, "CGLTimerCounter");
    ar.Field(m_nCountPerSec);
    ar.Field(m_nResetCount);
    ar.Field(m_fAccumulatedTime);
    SerializeElementMap(ar, NeighbourMap2(), this);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = COUNTER_VERSION;
}

// ---- Properties and type defaults ----

void CGLTimerCounter::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        RemovePropertyByName(list, psz);
    using C = CGLTimerCounter;
    AddIntProperty(list, "CountPerSec", &C::GetCountPerSec, &C::SetCountPerSec);
    AddIntProperty(list, "ResetCount", &C::GetResetCount, &C::SetResetCount);
    AddFloatProperty(list, "AccumrationTime", &C::GetAccumulatedTime, &C::SetAccumulatedTime);
}

void CGLTimerCounter::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLTimerCounter::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, TIMER_COUNTER_SECTION, this, 1);
}

// ---- Counting ----

int CGLTimerCounter::GetCount() const
{
    return static_cast<int>(std::trunc(m_fAccumulatedTime)) * m_nCountPerSec;
}

int CGLTimerCounter::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    if (m_nResetCount >= 0 && GetCount() >= m_nResetCount)
        m_fAccumulatedTime = 0.0f;
    m_fAccumulatedTime += fDt;
    const int nCount = GetCount();
    for (const auto& [strName, pLinked] : GetNeighbourMap2())
        if (auto* pInput = CachedCast<CCountInput>(pLinked))
            pInput->SetCountInput(nCount);
    return 1;
}

int CGLTimerCounter::ResetForRun()
{
    // The links go from the others' side only; the counter's own map and its time stay.
    DetachFromNeighbours2();
    return 1;
}

void CGLTimerCounter::OnDoubleClick()
{
    if (m_pDocument != nullptr)
        m_pDocument->StartConnectionInActiveView("ReferenceConnect");
}

// ---- Drawing ----

void CGLTimerCounter::ShowContextMenu()
{
    TrackElementMenu(2, 460, this);
}

void CGLTimerCounter::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Each cylinder a third of the length across; the width has no part in a round shape.
        const float fThird = m_fLength / 3.0f;
        for (int i = 0; i < 3; ++i)
        {
            DrawCylinderShape(fThird * 0.5f, m_fHeight, 16, 1);
            glTranslatef(fThird + 0.02f, 0.0f, 0.0f);
        }
    }
    glPopMatrix();
}
