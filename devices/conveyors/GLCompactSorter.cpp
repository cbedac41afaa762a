// The compact sorter's straight section: the room answer, accepting items, the step that moves
// the trays and hands them on, stopping and releasing the chain, the outlet search, the record
// and the drawing of the track.
#include "devices/conveyors/GLCompactSorter.h"

#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/GLTray.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCompactSorter, CGLElement, 1)

int CGLCompactSorter::s_nInstances = 0;

namespace
{
// m_Flags[0] bit 10: the sender already put the item's position on the receiving section.
constexpr unsigned int kCarriedPosition = 0x400u;
constexpr int SORTER_VERSION = 1;

// An item marked in this sub-step has moved already.
bool IsMovedInThisStep(CGLElement* p)
{
    return p->m_pDocument != nullptr && p->m_nStepMark != p->m_pDocument->GetStepParity();
}
} // namespace

CGLCompactSorter::CGLCompactSorter()
{
    ++s_nInstances;
    CGLCompactSorter::InitializeElement();
}

CGLCompactSorter::~CGLCompactSorter()
{
    --s_nInstances;
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        RemoveElementsOfList(m_pDocument, m_OutletList, true);
        if (m_pPreviousDevice)
            m_pPreviousDevice->ClearNextLinkTo(this);
        m_pNextDevice = nullptr;
    }
    m_OutletList.clear();
}

void CGLCompactSorter::InitializeElement()
{
    m_nSorterVersion = SORTER_VERSION;
    m_fSpeed = 2.0f;
    m_fWidth = 0.2f;
    m_fHeight = 0.1f;
    m_nAttachSide = 1;
    m_dPuttingSpeed = 0.58;
    m_bStopped = 0;
    m_bBraceLine = 0;
    SetColor1(0.7f, 0.7f, 0.7f);
    SetColor2(2.0f, 1.5f, 0.8f);
}

CGLCompactSorter* CGLCompactSorter::AsSorter(CGLElement* p)
{
    return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CGLCompactSorter))
               ? static_cast<CGLCompactSorter*>(p)
               : nullptr;
}

// ---- Room and accepting ----

float CGLCompactSorter::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    if (m_bStopped)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    const CGLElement* pLast = m_WorkList.back();
    return pLast->m_fPositionX - pLast->m_fLength / 2.0f;
}

int CGLCompactSorter::AddBox(CGLElement* pItem)
{
    if (pItem == nullptr)
        return 0;
    CGLCompactSorter* pHere = this;
    if (pItem->HasBit(kCarriedPosition))
    {
        // An overshoot longer than a section passes on to the section after it. Sections of no
        // length could pass it round a loop for ever: the walk ends after each live section.
        for (int nVisited = 0; pItem->m_fPositionX > pHere->m_fLength; ++nVisited)
        {
            CGLElement* pNext = pHere->m_pNextDevice;
            if (pNext == nullptr || nVisited > s_nInstances)
                return 0;
            pItem->m_fPositionX -= pHere->m_fLength;
            CGLCompactSorter* pSorter = AsSorter(pNext);
            if (pSorter == nullptr)
                return pNext->AddBox(pItem);
            pHere = pSorter;
        }
        pItem->SetBit(kCarriedPosition, false);
        pItem->MarkStepDone();
    }
    else
        pItem->m_fPositionX = 0.0f;
    pItem->SetParentDevice(pHere);
    pItem->SetPlacedDevice(0);
    pHere->m_WorkList.push_back(pItem);
    return 1;
}

// ---- The step ----

bool CGLCompactSorter::HandOn(CGLElement* pItem, float fOvershoot)
{
    const float x = pItem->m_fPositionX;
    pItem->SetBit(kCarriedPosition, true);
    pItem->m_fPositionX = fOvershoot;
    if (m_pNextDevice->AddBox(pItem))
        return true;
    pItem->m_fPositionX = x;
    return false;
}

int CGLCompactSorter::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // Every item that stays is marked as done in this sub-step, moved or not, so that the marks
    // of standing items stay current and only an item handed over in this sub-step is skipped.
    if (m_bStopped)
    {
        for (CGLElement* c : m_WorkList)
            c->MarkStepDone();
        return 0;
    }
    const float fStep = fDt * m_fSpeed;
    const float L = m_fLength;
    if (m_pNextDevice != nullptr)
    {
        for (std::size_t i = 0; i < m_WorkList.size();)
        {
            CGLElement* c = m_WorkList[i];
            const float x = c->m_fPositionX;
            bool bGone = false;
            if (IsMovedInThisStep(c))
                ;
            else if (x > L)
                bGone = HandOn(c, x - L);
            else if (x + fStep > L)
                bGone = HandOn(c, x + fStep - L);
            else
                c->MoveBy(fStep, 0.0f, 0.0f);
            if (bGone)
                m_WorkList.erase(m_WorkList.begin() + static_cast<std::ptrdiff_t>(i));
            else
            {
                c->MarkStepDone();
                ++i;
            }
        }
        return 1;
    }
    float b = 0.0f; // how far loads riding directly on the section close up when it stops
    for (CGLElement* c : m_WorkList)
    {
        const float x = c->m_fPositionX;
        if (IsMovedInThisStep(c) || x > L)
            ;
        else if (m_bStopped)
            c->MoveBy(b, 0.0f, 0.0f);
        else if (x + fStep > L)
        {
            m_bStopped = 1;
            SetStopUpstream(this, 1);
            b = L - x;
            c->SetPositionXY(L, 0.0f); // a tray's stop flag swallows it
        }
        else
            c->MoveBy(fStep, 0.0f, 0.0f);
        c->MarkStepDone();
    }
    return 1;
}

// ---- Stopping and releasing the chain ----

void CGLCompactSorter::SetStopUpstream(CGLCompactSorter* pOrigin, int bStop)
{
    CGLCompactSorter* p = this;
    for (int nVisited = 0; p != nullptr && nVisited <= s_nInstances; ++nVisited)
    {
        p->m_bStopped = bStop;
        for (CGLElement* pItem : p->m_WorkList)
            if (pItem->IsKindOf(RUNTIME_CLASS(CGLTray)))
            {
                auto* pTray = static_cast<CGLTray*>(pItem);
                if (bStop)
                    pTray->SetStopped();
                else
                    pTray->ClearStopped();
            }
        p = AsSorter(p->m_pPreviousDevice);
        if (p == pOrigin)
            break;
    }
}

void CGLCompactSorter::ClearStopUpstream(CGLCompactSorter* pOrigin)
{
    SetStopUpstream(pOrigin, 0);
}

int CGLCompactSorter::ReleaseWalk(CGLCompactSorter* pOrigin, bool bDownstream)
{
    CGLCompactSorter* p = this;
    for (int nVisited = 0; nVisited <= s_nInstances; ++nVisited)
    {
        p->m_bStopped = 0;
        for (CGLElement* pItem : p->m_WorkList)
            if (pItem->IsKindOf(RUNTIME_CLASS(CGLTray)))
                static_cast<CGLTray*>(pItem)->ClearStopped();
        if (pOrigin == nullptr)
            return 0;
        p = AsSorter(bDownstream ? p->m_pNextDevice : p->m_pPreviousDevice);
        if (p == nullptr)
            return 0;
        if (p == pOrigin)
            return 1;
    }
    return 0;
}

int CGLCompactSorter::ReleaseUpstream(CGLCompactSorter* pOrigin)
{
    return ReleaseWalk(pOrigin, false);
}

int CGLCompactSorter::ReleaseDownstream(CGLCompactSorter* pOrigin)
{
    return ReleaseWalk(pOrigin, true);
}

int CGLCompactSorter::ReleaseChain(CGLCompactSorter* pOrigin)
{
    const int n = ReleaseDownstream(pOrigin);
    return n != 0 ? n : ReleaseUpstream(pOrigin);
}

void CGLCompactSorter::SetNextDevice(CGLElement* pNext)
{
    CGLElement::SetNextDevice(pNext);
    m_bStopped = 0;
    ClearStopUpstream(this);
}

void CGLCompactSorter::SetSpeed(float fSpeed)
{
    if (fSpeed >= 0.0f)
        m_fSpeed = fSpeed;
}

int CGLCompactSorter::ResetForRun()
{
    m_bStopped = 0;
    return 1;
}

// ---- Outlets and trays ----

CGLElement* CGLCompactSorter::FindOutletForTray(float fDt, CGLTray* pTray, CGLElement* pLoad)
{
    const float ps = pTray->GetPuttingSpeed();
    if (ps <= 0.0f)
        return nullptr;
    const float v = m_fSpeed;
    const float fLoadWidth = pLoad->m_fWidth, fLoadLength = pLoad->m_fLength;
    const float d1 = v * (fLoadWidth / 2.0f) / ps;
    const float D = d1 + v * ((pTray->m_fWidth - fLoadWidth) / 2.0f) / ps;
    const float fReach = v * fDt > D ? v * fDt : D;
    const float x = pTray->m_fPositionX;
    const std::string& strDestination = pTray->m_strDestination;
    for (CGLElement* s : m_OutletList)
    {
        if (s->m_strName != strDestination)
            continue;
        CGLElement* n = s->m_pNextDevice;
        if (n == nullptr || n->m_fWidth < d1)
            continue;
        if (s->m_fPositionX > x + fReach)
            return nullptr;
        if (x < s->m_fPositionX + n->m_fWidth / 2.0f - D + fLoadLength / 2.0f &&
            n->GetFreeRoom(s, pLoad) >= fLoadLength)
            return s;
    }
    return nullptr;
}

int CGLCompactSorter::PlaceTray(CGLTray* pTray, float fPos)
{
    CGLCompactSorter* pHere = this;
    for (int nVisited = 0; fPos >= pHere->m_fLength; ++nVisited)
    {
        CGLElement* pNext = pHere->m_pNextDevice;
        if (pNext == nullptr || nVisited > s_nInstances)
            return 0;
        fPos -= pHere->m_fLength;
        CGLCompactSorter* pSorter = AsSorter(pNext);
        if (pSorter == nullptr)
        {
            pNext->AddBox(pTray);
            return 1;
        }
        pHere = pSorter;
    }
    if (pHere->m_pDocument)
        pHere->m_pDocument->TraceEvent(LogTextArrivedAtHere(pTray->GetName()), 0, 1, pHere);
    pTray->SetPositionXY(fPos, 0.0f);
    pTray->SetParentDevice(pHere);
    pTray->SetPlacedDevice(0);
    pTray->SetPuttingSpeed(static_cast<float>(pHere->m_dPuttingSpeed));
    pHere->m_WorkList.push_back(pTray);
    return 1;
}

void CGLCompactSorter::SortOutlets()
{
    std::stable_sort(m_OutletList.begin(), m_OutletList.end(),
                     [](const CGLElement* a, const CGLElement* b)
                     { return a->m_fPositionX < b->m_fPositionX; });
}

int CGLCompactSorter::AttachOutputSection(CGLElement* pSection)
{
    SortOutlets();
    if (pSection == nullptr)
        return 0;
    // After the last entry with a smaller PositionX: equal positions keep the new one in front.
    auto it = std::find_if(m_OutletList.rbegin(), m_OutletList.rend(),
                           [pSection](const CGLElement* p)
                           { return p->m_fPositionX < pSection->m_fPositionX; });
    m_OutletList.insert(it.base(), pSection);
    return 1;
}

void CGLCompactSorter::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    if (pGone == nullptr)
        return;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        if (auto it = std::find(pList->begin(), pList->end(), pGone); it != pList->end())
        {
            pList->erase(it);
            return;
        }
    std::erase(m_OutletList, pGone);
    SortOutlets();
}

void CGLCompactSorter::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    if (m_pDocument == nullptr)
        return;
    for (CGLElement* p : m_OutletList)
        if (p != nullptr && !p->IsSelected())
        {
            p->SetSelected(1);
            p->DeleteHeldObjects();
            m_pDocument->AddToSelection(p);
        }
}

// ---- Archive and properties ----

int CGLCompactSorter::GetAttachSide()
{
    if (m_nAttachSide > 2 || m_nAttachSide < 0)
        m_nAttachSide = 1;
    return m_nAttachSide;
}

int CGLCompactSorter::SetAttachSide(int nSide)
{
    if (nSide < 0)
        return 2;
    const int nOld = m_nAttachSide;
    m_nAttachSide = nSide;
    return nOld;
}

float CGLCompactSorter::SetPuttingSpeed(float fSpeed)
{
    if (fSpeed < 0.0f)
        return 0.0f;
    const float fOld = static_cast<float>(m_dPuttingSpeed);
    m_dPuttingSpeed = fSpeed;
    return fOld;
}

void CGLCompactSorter::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    ar.SerializeVersion(SORTER_VERSION, "CGLCompactSorter");
    ar.Field<std::int32_t>(m_nAttachSide);
    ar.Field(m_dReserved);
    ar.Field(m_dPuttingSpeed);
    ar.Field<std::int32_t>(m_bStopped);
    ar.Field<std::int32_t>(m_bBraceLine);
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
    ar.ObjectList(m_InletList);
    ar.ObjectList(m_OutletList);
    m_nSorterVersion = SORTER_VERSION;
}

void CGLCompactSorter::AddClassProperties(CPropertyList& list)
{
    using S = CGLCompactSorter;
    CGLElement::AddClassProperties(list);
    AddSpeedProperty(list, "ConveyerSpeed", &S::GetConveyerSpeed, &S::SetConveyerSpeed);
    AddIntProperty(list, "AttachSide", &S::GetAttachSide, &S::SetAttachSide);
    AddSpeedProperty(list, "PuttingSpeed", &S::GetPuttingSpeed, &S::SetPuttingSpeed);
}

// ---- Drawing ----

void CGLCompactSorter::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 0, bBody = 0;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(m_fLength / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
    if (bLoads)
    {
        // The trays ride on the top (side 1) or beside the track.
        const float fSide = static_cast<float>(m_nAttachSide) - 1.0f;
        glPushMatrix();
        glTranslatef(0.0f, m_fHeight, fSide * m_fWidth / 2.0f);
        for (CGLElement* p : m_WorkList)
        {
            glPushMatrix();
            glTranslatef(-p->m_fLength / 2.0f, 0.0f, -p->m_fWidth / 2.0f);
            p->Draw(pView);
            glPopMatrix();
        }
        glPopMatrix();
        for (CGLElement* p : m_OutletList)
            p->Draw(pView);
    }
    glPopMatrix();
}
