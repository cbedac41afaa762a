// The sections of the shuttle storage system: the shuttle's output section, which conveys
// retrieved loads toward its next device, and the lift's input section, which gathers a batch
// of five for its lift.
#include "control/GLWembSections.h"

#include "devices/cranes/GLWemb.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLWembDoryOutput, CGLIOSection2, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLWembReserverInput, CGLIOSection2, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the Wemb sections' own records (output and input alike).
enum : int
{
    WEMB_V1_LOAD_GAP = 1, // + load gap
};
static_assert(static_cast<int>(WEMB_V1_LOAD_GAP) ==
                  static_cast<int>(CGLWembDoryOutput::CLASS_VERSION) &&
              static_cast<int>(WEMB_V1_LOAD_GAP) ==
                  static_cast<int>(CGLWembReserverInput::CLASS_VERSION));

void DrawLoadsAbove(const CElementList& loads, float fHeight, CQoremuView* pView)
{
    for (CGLElement* p : loads)
    {
        glPushMatrix();
        glTranslatef(0.0f, fHeight, 0.0f);
        p->Draw(pView);
        glPopMatrix();
    }
}
} // namespace

// ============================= Output section =============================

CGLWembDoryOutput::CGLWembDoryOutput()
{
    CGLWembDoryOutput::InitializeElement();
}

CGLElement* CGLWembDoryOutput::Create()
{
    std::string strName;
    const int n = NewCopyNumber("WEMB_OUTPUT_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLWembDoryOutput;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLWembDoryOutput::InitializeElement()
{
    CGLIOSection2::InitializeElement();
    m_nForm = 3;
    UpdateKindFromForm();
    SetCapacity(5);
    m_fLength = 3.5f;
    m_fWidth = 0.75f;
    m_fHeight = 0.2f;
    SetMode(1);
    m_fLoadGap = 0.15f;
    SetTimeoutTimer(20.0f);
    m_AccumulationTimer.SetLimit(20.0);
    SetColor1(0.15f, 0.1f, 0.3f);
    SetColor2(0.1f, 0.3f, 0.3f);
    m_nOutputVersion = CLASS_VERSION;
    m_WorkList.reserve(8);
}

int CGLWembDoryOutput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    RotateLoadBy(pLoad, m_nOutputRotateFrom);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(m_fLength, 0.0f, 0.0f);
    // The list runs from the newest load (its head) to the front one, nearest X = 0.
    m_WorkList.insert(m_WorkList.begin(), pLoad);
    Fire(11);
    return 1;
}

float CGLWembDoryOutput::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLWembDoryOutput::PeekFreeRoom(pFrom);
}

float CGLWembDoryOutput::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return m_WorkList.empty() ? m_fLength : 0.0f;
}

float CGLWembDoryOutput::Convey(float fDt)
{
    float fLeast = fDt;
    bool bFront = true;
    float fAheadRear = 0.0f;
    for (std::size_t n = m_WorkList.size(); n-- > 0;)
    {
        CGLElement* p = m_WorkList[n];
        const float fHalf = p->m_fLength / 2.0f;
        // Toward X = 0 a load's front edge is X - half its length, its rear edge X + half.
        const float fStop = bFront ? fHalf : fAheadRear + m_fLoadGap + fHalf;
        float fLeft = fDt;
        bool bReached = true;
        const float fDistance = p->GetLocalX() - fStop;
        if (fDistance > 0.0f)
        {
            const float fNeeded = m_fSpeed > 0.0f ? fDistance / m_fSpeed : fDt + 1.0f;
            if (fNeeded <= fDt)
            {
                p->SetLocalX(fStop);
                fLeft = fDt - fNeeded;
            }
            else
            {
                p->SetLocalX(p->GetLocalX() - m_fSpeed * fDt);
                fLeft = 0.0f;
                bReached = false;
            }
        }
        fLeast = std::min(fLeast, fLeft);
        if (bFront && bReached && m_pNextDevice != nullptr &&
            !(m_pNextDevice->GetFreeRoom(this, p) < p->m_fLength) && m_pNextDevice->AddBox(p))
        {
            // Handed on: the load behind becomes the front one.
            m_WorkList.erase(m_WorkList.begin() + static_cast<std::ptrdiff_t>(n));
            continue;
        }
        bFront = false;
        fAheadRear = p->GetLocalX() + fHalf;
    }
    m_fLeftOver = std::fabs(fLeast - fDt) <= 0.001f ? 0.0f : fLeast;
    return m_fLeftOver;
}

int CGLWembDoryOutput::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    Convey(fDt);
    return 1;
}

void CGLWembDoryOutput::Serialize(CArchive& ar)
{
    CGLIOSection2::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLWembDoryOutput");
    ar.Field(nVer, WEMB_V1_LOAD_GAP, m_fLoadGap);
    if (!ar.IsStoring() && !(m_fLoadGap >= 0.0f && m_fLoadGap <= 100.0f))
        ThrowDamagedRecord("CGLWembDoryOutput", "load gap " + std::to_string(m_fLoadGap));
    m_nOutputVersion = CLASS_VERSION;
}

void CGLWembDoryOutput::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(m_fLength / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
    if (bLoads)
        for (CGLElement* p : m_WorkList)
        {
            glPushMatrix();
            glTranslatef(0.0f, m_fHeight, 0.0f);
            p->Draw(pView);
            glPopMatrix();
        }
    glPopMatrix();
}
// =============================== Input section ===============================

CGLWembReserverInput::CGLWembReserverInput()
{
    CGLWembReserverInput::InitializeElement();
}

CGLElement* CGLWembReserverInput::Create()
{
    std::string strName;
    const int n = NewCopyNumber("WEMB_INPUT_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLWembReserverInput;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLWembReserverInput::InitializeElement()
{
    CGLIOSection2::InitializeElement();
    m_nForm = 3;
    UpdateKindFromForm();
    SetCapacity(5);
    m_fLength = 2.68f;
    m_fWidth = 0.75f;
    m_fHeight = 0.7f;
    SetMode(0);
    m_fLoadGap = 0.2f;
    SetTimeoutTimer(20.0f);
    SetColor1(0.15f, 0.1f, 0.3f);
    SetColor2(0.1f, 0.3f, 0.3f);
    m_nInputVersion = CLASS_VERSION;
    m_bCarRequested = 0;
    m_fCycleClock = 0.0f;
    m_WorkList.reserve(8);
}

bool CGLWembReserverInput::IsCarAtSection() const
{
    // Heading here is not enough: a lift back from a level keeps this section as its
    // destination while it idles, and must still be asked for the next batch.
    return m_pParentDevice != nullptr && m_pParentDevice->m_nExtraFlag &&
           m_pParentDevice->m_strDestination == m_strName;
}

int CGLWembReserverInput::AddBox(CGLElement* pLoad)
{
    // Loads beyond a batch queue here too, for the next one: the room answered keeps them apart.
    if (pLoad == nullptr)
        return 0;
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    RotateLoadBy(pLoad, m_nInputRotateFrom);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_WorkList.push_back(pLoad);
    Fire(10);
    return 1;
}

float CGLWembReserverInput::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLWembReserverInput::PeekFreeRoom(pFrom);
}

float CGLWembReserverInput::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // Asked by the feeding conveyor in every step while it waits.
    if (CachedCast<const CGLWembReserver>(m_pParentDevice) != nullptr && IsCarAtSection())
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    // Behind the entry while it comes in: the load behind keeps its margin to that rear.
    const CGLElement* pLast = m_WorkList.back();
    return pLast->GetLocalX() - pLast->m_fLength / 2.0f;
}

float CGLWembReserverInput::Convey(float fDt)
{
    float fLeast = fDt;
    float fAheadRear = 0.0f;
    for (std::size_t n = 0; n < m_WorkList.size(); ++n)
    {
        CGLElement* p = m_WorkList[n];
        const float fHalf = p->m_fLength / 2.0f;
        const float fStop =
            n == 0 ? m_fLength - END_MARGIN - fHalf : fAheadRear - m_fLoadGap - fHalf;
        float fLeft = fDt;
        const float fDistance = fStop - p->GetLocalX();
        if (fDistance > 0.0f)
        {
            const float fNeeded = m_fSpeed > 0.0f ? fDistance / m_fSpeed : fDt + 1.0f;
            if (fNeeded <= fDt)
            {
                p->SetLocalX(fStop);
                fLeft = fDt - fNeeded;
            }
            else
            {
                p->SetLocalX(p->GetLocalX() + m_fSpeed * fDt);
                fLeft = 0.0f;
            }
        }
        fLeast = std::min(fLeast, fLeft);
        fAheadRear = p->GetLocalX() - fHalf;
    }
    if (std::fabs(fLeast - fDt) > 0.001f)
        return fLeast;
    // Every load stands at its stop.
    if (static_cast<int>(m_WorkList.size()) >= m_nCapacity)
    {
        // One request per batch: the lift's queue would otherwise fill with a trip per step.
        if (!IsCarAtSection() && !m_bCarRequested)
        {
            m_bCarRequested = RequestTransport() ? 1 : 0;
        }
        Fire(9);
    }
    return 0.0f;
}

void CGLWembReserverInput::HandOver()
{
    if (m_WorkList.empty())
    {
        m_bCarRequested = 0;
        CheckLoadsPresent();
        return;
    }
    if (!IsCarAtSection())
        return;
    auto* pLift = CachedCast<CGLWembReserver>(m_pParentDevice);
    auto* pShuttle = CachedCast<CGLWembDory>(m_pParentDevice);
    while (!m_WorkList.empty())
    {
        CGLElement* pLoad = m_WorkList.front();
        const int bTaken = pLift != nullptr      ? pLift->AcceptLoad(pLoad)
                           : pShuttle != nullptr ? pShuttle->AddBoxFrom(pLoad, this)
                                                 : 0;
        if (!bTaken)
            break;
        m_WorkList.erase(m_WorkList.begin());
        m_fCycleClock = 0.0f;
    }
    if (pLift != nullptr && pLift->GetWorkCount() > 0 &&
        pLift->GetLoadsOnCar().size() == static_cast<std::size_t>(pLift->GetBatchSize()))
    {
        pLift->StartDelivery();
        m_bCarRequested = 0;
        Fire(27);
    }
    else if (pShuttle != nullptr &&
             static_cast<int>(pShuttle->GetLoadsOnCar().size()) == pShuttle->GetCapacity())
    {
        pShuttle->PlanStorage();
        m_bCarRequested = 0;
        Fire(27);
    }
}

int CGLWembReserverInput::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    Convey(fDt);
    HandOver();
    if (!m_WorkList.empty())
    {
        m_fCycleClock += fDt;
        Fire(10);
    }
    else
        m_fCycleClock = 0.0f;
    return 1;
}

int CGLWembReserverInput::ResetForRun()
{
    CGLIOSection2::ResetForRun();
    m_bCarRequested = 0;
    m_fCycleClock = 0.0f;
    return 1;
}

void CGLWembReserverInput::Serialize(CArchive& ar)
{
    // The batch's request to the lift is kept in the element's first free saved float: a model
    // saved while the section waits for the lift it asked does not ask it again, whether it runs
    // on or is opened again.
    if (ar.IsStoring())
        m_fAux1 = m_bCarRequested != 0 ? 1.0f : 0.0f;
    CGLIOSection2::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLWembReserverInput");
    ar.Field(nVer, WEMB_V1_LOAD_GAP, m_fLoadGap);
    if (!ar.IsStoring() && !(m_fLoadGap >= 0.0f && m_fLoadGap <= 100.0f))
        ThrowDamagedRecord("CGLWembReserverInput", "load gap " + std::to_string(m_fLoadGap));
    m_nInputVersion = CLASS_VERSION;
    if (ar.IsLoading())
        m_bCarRequested = m_fAux1 == 1.0f ? 1 : 0;
}

void CGLWembReserverInput::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(m_fLength / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
    if (bLoads)
        DrawLoadsAbove(m_WorkList, m_fHeight, pView);
    glPopMatrix();
}
