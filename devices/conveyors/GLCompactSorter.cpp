// The compact sorter's straight section: the room answer, accepting items, the step that moves
// the trays and hands them on, stopping and releasing the chain, the outlet search, the record
// and the drawing of the track.
#include "devices/conveyors/GLCompactSorter.h"

#include "devices/conveyors/GLOutputSection.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/loads/GLTray.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCompactSorter, CGLCarTrackBase, VERSIONABLE_SCHEMA | SORTER_SCHEMA)

int CGLCompactSorter::s_nInstances = 0;

namespace
{
// m_Flags[0] bit 10: the sender already put the item's position on the receiving section.
constexpr unsigned int kCarriedPosition = 0x400u;
constexpr int SORTER_VERSION = 1;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// An item marked in this sub-step has moved already.
bool IsMovedInThisStep(CGLElement* p)
{
    return p->m_pDocument != nullptr && p->m_nStepMark != p->m_pDocument->GetStepParity();
}
} // namespace

CGLCompactSorter::CGLCompactSorter()
{
    // The car track's constructor has read its type defaults; the section's own defaults then
    // set what they name.
    ++s_nInstances;
    CGLCompactSorter::InitializeElement();
}

CGLCompactSorter::~CGLCompactSorter()
{
    --s_nInstances;
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        RemoveElementsOfList(m_pDocument, m_InletList, true);
        RemoveElementsOfList(m_pDocument, m_OutletList, true);
        if (m_pPreviousDevice)
            m_pPreviousDevice->ClearNextLinkTo(this);
        m_pNextDevice = nullptr;
    }
    m_InletList.clear();
    m_OutletList.clear();
}

void CGLCompactSorter::InitializeElement()
{
    m_nSorterVersion = SORTER_VERSION;
    m_pInStation = m_pOutStation = nullptr; // the car track's vehicle places
    m_nCarCount = 0;
    m_pState = &m_States[OCC_EMPTY];
    m_fSpareFloat = 2.0f; // the conveying speed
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
    return CachedCast<CGLCompactSorter>(p); // asked at each hand-over between sections
}

// ---- Room and accepting ----

float CGLCompactSorter::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLCompactSorter::PeekFreeRoom(pFrom);
}

float CGLCompactSorter::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (m_bStopped)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    if (HasVehiclePlaceFilled())
        return 0.0f;
    const CGLElement* pLast = m_WorkList.back();
    return pLast->GetLocalX() - pLast->m_fLength / 2.0f;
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
        for (int nVisited = 0; pItem->GetLocalX() > pHere->m_fLength; ++nVisited)
        {
            CGLElement* pNext = pHere->m_pNextDevice;
            if (pNext == nullptr || nVisited > s_nInstances)
                return 0;
            pItem->SetLocalX(pItem->GetLocalX() - pHere->m_fLength);
            CGLCompactSorter* pSorter = AsSorter(pNext);
            if (pSorter == nullptr)
                return pNext->AddBox(pItem);
            pHere = pSorter;
        }
        pItem->SetBit(kCarriedPosition, false);
        pItem->MarkStepDone();
    }
    else
        pItem->SetLocalX(0.0f);
    pItem->SetParentDevice(pHere);
    pItem->SetPlacedDevice(0);
    pItem->SetReadyForLoad(0);
    pHere->m_WorkList.push_back(pItem);
    pHere->TurnCarrier(pItem);
    return 1;
}

void CGLCompactSorter::TurnCarrier(CGLElement* pItem)
{
    auto* pTray = CachedCast<CGLTray>(pItem); // asked for every item in every sub-step
    if (pTray == nullptr)
        return;
    pTray->SetCarrierRotationX(m_fRotationX);
    pTray->SetCarrierRotationZ(m_fRotationZ);
    pTray->SetCarrierRotationY(GetTrayTilt(pItem->GetLocalX()));
}

// ---- The step ----

bool CGLCompactSorter::HandOn(CGLElement* pItem, float fOvershoot)
{
    const float x = pItem->GetLocalX();
    pItem->SetBit(kCarriedPosition, true);
    pItem->SetLocalX(fOvershoot);
    if (m_pNextDevice->AddBox(pItem))
        return true;
    pItem->SetLocalX(x);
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
    const float fStep = fDt * m_fSpareFloat;
    const float L = m_fLength;
    if (m_pNextDevice != nullptr)
    {
        for (std::size_t i = 0; i < m_WorkList.size();)
        {
            CGLElement* c = m_WorkList[i];
            const float x = c->GetLocalX();
            bool bGone = false;
            if (IsMovedInThisStep(c))
                ;
            else if (x > L)
                bGone = HandOn(c, x - L);
            else if (x + fStep > L)
                bGone = HandOn(c, x + fStep - L);
            else
            {
                c->MoveBy(fStep, 0.0f, 0.0f);
                TurnCarrier(c);
            }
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
        const float x = c->GetLocalX();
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
        TurnCarrier(c);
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

int CGLCompactSorter::ReleaseWalk(CGLCompactSorter* pOrigin, bool bDownstream, bool bDeleteItems)
{
    CGLCompactSorter* p = this;
    for (int nVisited = 0; nVisited <= s_nInstances; ++nVisited)
    {
        p->m_bStopped = 0;
        if (bDeleteItems)
        {
            if (p->m_pDocument != nullptr)
                for (CGLElement* pItem : p->m_WorkList)
                    p->m_pDocument->RemoveElementLater(pItem);
            p->m_WorkList.clear();
        }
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
        m_fSpareFloat = fSpeed;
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
    // No putting speed pushes nothing off: 0 would divide by zero, a negative one (typed in the
    // grid) would make every reach negative.
    if (ps <= 0.0f)
        return nullptr;
    const float v = m_fSpareFloat;
    const float fLoadWidth = pLoad->m_fWidth, fLoadLength = pLoad->m_fLength;
    const float d1 = v * (fLoadWidth / 2.0f) / ps;
    const float D = d1 + v * ((pTray->m_fWidth - fLoadWidth) / 2.0f) / ps;
    const float fReach = v * fDt > D ? v * fDt : D;
    const float x = pTray->GetLocalX();
    const std::string& strDestination = pTray->m_strDestination;
    for (CGLElement* s : m_OutletList)
    {
        if (s->m_strName != strDestination)
            continue;
        CGLElement* n = s->m_pNextDevice;
        if (n == nullptr || n->m_fWidth < d1)
            continue;
        if (s->GetLocalX() > x + fReach)
            return nullptr;
        if (x < s->GetLocalX() + n->m_fWidth / 2.0f - D + fLoadLength / 2.0f &&
            n->GetFreeRoom(s, pLoad) >= fLoadLength)
            return s;
    }
    return nullptr;
}

int CGLCompactSorter::PlaceTray(CGLTray* pTray, float fPos)
{
    CGLCompactSorter* pHere = this;
    // A tray that runs off the end of a later section is not placed either, and says so: its
    // maker must not keep a tray that no section holds.
    for (int nVisited = 0; fPos >= pHere->m_fLength; ++nVisited)
    {
        CGLElement* pNext = pHere->m_pNextDevice;
        if (pNext == nullptr || nVisited > s_nInstances)
            return 0;
        fPos -= pHere->m_fLength;
        CGLCompactSorter* pSorter = AsSorter(pNext);
        // A refusal is said as well: a tray that no element holds would be left in the model.
        if (pSorter == nullptr)
            return pNext->AddBox(pTray) ? 1 : 0;
        pHere = pSorter;
    }
    if (pHere->m_pDocument)
        pHere->m_pDocument->TraceEvent(LogTextArrivedAtHere(pTray->GetName()), 0, 1, pHere);
    pTray->SetPositionXY(fPos, 0.0f);
    pTray->SetParentDevice(pHere);
    pTray->SetPlacedDevice(0);
    pTray->SetReadyForLoad(0);
    pTray->SetPuttingSpeed(static_cast<float>(pHere->m_dPuttingSpeed));
    pHere->m_WorkList.push_back(pTray);
    pHere->TurnCarrier(pTray);
    return 1;
}

CGLTray* CGLCompactSorter::FindTrayForInlet(CGLSorterInputSection* pInlet, CGLElement* pLoad)
{
    if (pInlet == nullptr || pLoad == nullptr)
        return nullptr;
    const float v = m_fSpareFloat;
    const float xi = pInlet->GetLocalX(), fLoadWidth = pLoad->m_fWidth;
    const bool bConveyors = pInlet->GetInputMode() != 0;
    for (CGLElement* p : m_WorkList)
    {
        // Only a tray can take the load: a load riding on the section directly is passed over.
        // Asked for the const class: the step's cast of the pair in TurnCarrier stays inlined.
        if (CachedCast<const CGLTray>(p) == nullptr || p->GetFreeRoom(this, pLoad) <= 0.0f)
            continue;
        auto* t = static_cast<CGLTray*>(p);
        const float x = t->GetLocalX();
        const float diff = (pInlet->m_fLength + 0.8f * t->m_fLength) / 2.0f - fLoadWidth;
        if (bConveyors)
        {
            // The tray must still be in reach when the load, pushed on at the putting speed,
            // has crossed onto it.
            const float T = fLoadWidth / t->GetPuttingSpeed();
            if (2.0f * std::fabs(diff) / v > T && x < xi + diff - v * T && x > xi - diff)
                return t;
        }
        else if (xi - diff < x && x < xi + diff)
            return t;
    }
    return nullptr;
}

void CGLCompactSorter::SortSectionLists()
{
    // Ascending PositionX; entries at the same place keep their order (an equal pair is never
    // swapped), so an outlet registered in front of its equal stays there.
    for (CElementList* pList : {&m_InletList, &m_OutletList})
        std::stable_sort(pList->begin(), pList->end(),
                         [](const CGLElement* a, const CGLElement* b)
                         { return a->GetLocalX() < b->GetLocalX(); });
}

int CGLCompactSorter::InsertSorted(CElementList& list, CGLElement* pSection)
{
    SortSectionLists();
    if (pSection == nullptr)
        return 0;
    auto it = std::find_if(list.rbegin(), list.rend(),
                           [pSection](const CGLElement* p)
                           { return p->GetLocalX() < pSection->GetLocalX(); });
    list.insert(it.base(), pSection);
    return 1;
}

int CGLCompactSorter::AttachOutputSection(CGLElement* pSection)
{
    return InsertSorted(m_OutletList, pSection);
}

int CGLCompactSorter::AttachInputSection(CGLElement* pSection)
{
    return InsertSorted(m_InletList, pSection);
}

void CGLCompactSorter::OnElementDeleted(CGLElement* pGone)
{
    // The model cuts a removed tray's parent link before the tray itself goes (or is kept for
    // undo), so the section starts its stopped ring again here rather than the tray's destructor.
    const bool bOwnTray =
        pGone != nullptr && pGone->IsKindOf(RUNTIME_CLASS(CGLTray)) &&
        std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end();
    // The car track's part of it: its vehicle places let the element go. Its car count is not
    // kept, as the item list holds no cars.
    CGLElement::OnElementDeleted(pGone);
    if (pGone == nullptr)
        return;
    if (bOwnTray)
        ReleaseChain(this);
    if (pGone == m_pInStation)
        m_pInStation = nullptr;
    if (pGone == m_pOutStation)
        m_pOutStation = nullptr;
    if (pGone->IsKindOf(RUNTIME_CLASS(CGLTray)))
        ForgetTrayInInlets(pGone);
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        if (auto it = std::find(pList->begin(), pList->end(), pGone); it != pList->end())
        {
            pList->erase(it);
            return;
        }
    std::erase(m_InletList, pGone);
    std::erase(m_OutletList, pGone);
    SortSectionLists();
}

void CGLCompactSorter::ForgetTrayInInlets(CGLElement* pTray)
{
    // The tray may have been chosen at an inlet of any section of the chain.
    for (bool bDownstream : {true, false})
    {
        CGLCompactSorter* p = this;
        for (int nVisited = 0; p != nullptr && nVisited <= s_nInstances; ++nVisited)
        {
            for (CGLElement* pInlet : p->m_InletList)
                pInlet->OnElementDeleted(pTray);
            p = AsSorter(bDownstream ? p->m_pNextDevice : p->m_pPreviousDevice);
            if (p == this)
                return;
        }
    }
}

int CGLCompactSorter::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == 0)
        return CGLElement::InsertChildAt(pChild, 0, nIndex);
    // Kept in ascending PositionX, which gives the place again.
    if (nKind == PLACE_INLET || nKind == PLACE_OUTLET)
    {
        CElementList& list = nKind == PLACE_INLET ? m_InletList : m_OutletList;
        if (pChild == nullptr || std::find(list.begin(), list.end(), pChild) != list.end())
            return 0;
        return InsertSorted(list, pChild);
    }
    return CGLCarTrackBase::InsertChildAt(pChild, nKind, nIndex);
}

int CGLCompactSorter::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    for (const auto& [nKind, pList] :
         {std::pair{PLACE_INLET, &m_InletList}, std::pair{PLACE_OUTLET, &m_OutletList}})
        if (auto it = std::find(pList->begin(), pList->end(), pChild);
            pChild != nullptr && it != pList->end())
        {
            return AnswerChildPlace(pKind, pIndex, nKind, static_cast<int>(it - pList->begin()));
        }
    return CGLCarTrackBase::FindChildPlace(pChild, pKind, pIndex);
}

void CGLCompactSorter::DeleteHeldObjects()
{
    // The items, the second list, the held object and then the car track's vehicle places.
    CGLCarTrackBase::DeleteHeldObjects();
    for (const CElementList* pList : {&m_InletList, &m_OutletList})
        for (CGLElement* p : CElementList(*pList))
            SelectHeldForDeletion(p);
}

// ---- Archive and properties ----

int CGLCompactSorter::GetAttachSide()
{
    if (m_nAttachSide > 2 || m_nAttachSide < 0)
        m_nAttachSide = 1;
    return m_nAttachSide;
}

int CGLCompactSorter::DrawnAttachSide() const
{
    // the side the getter would put back in range, without storing it: drawing keeps the record
    return m_nAttachSide > 2 || m_nAttachSide < 0 ? 1 : m_nAttachSide;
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
    // The schema is asked first: the archive answers it once per record.
    const unsigned int nSchema = ar.IsStoring() ? SORTER_SCHEMA : ar.GetObjectSchema();
    if (nSchema < SORTER_SCHEMA_V2_CAR_TRACK)
    {
        // Sections written without the car track's part kept their speed in the element's.
        CGLElement::Serialize(ar);
        m_fSpareFloat = m_fSpeed;
        m_pInStation = m_pOutStation = nullptr;
    }
    else
        CGLCarTrackBase::Serialize(ar);
    // A newer record is refused: read in this layout its unknown fields would shift the rest.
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
    if (!ar.IsStoring())
    {
        // Only a damaged file lists an empty entry: the step and the drawing ask every entry.
        std::erase(m_InletList, nullptr);
        std::erase(m_OutletList, nullptr);
    }
    m_nSorterVersion = SORTER_VERSION;
}

void CGLCompactSorter::AddClassProperties(CPropertyList& list)
{
    using S = CGLCompactSorter;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    AddBoolProperty(list, "TrackVisible", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "ArrowVisible", &E::GetShowMark2, &E::SetShowMark2);
    AddSpeedProperty(list, "ConveyerSpeed", &S::GetConveyerSpeed, &S::SetConveyerSpeed);
    AddSpeedProperty(list, "PuttingSpeed", &S::GetPuttingSpeed, &S::StorePuttingSpeed);
    AddIntProperty(list, "AttachSide", &S::GetAttachSide, &S::StoreAttachSide);
}

// ---- Ports and dimensions ----

void PutPort(float* pX, float* pZ, float* pY, float* pTurn, const CVect3f& at, float fYaw,
             float fPitch)
{
    if (pX)
        *pX = static_cast<float>(at.x);
    if (pZ)
        *pZ = static_cast<float>(at.y);
    if (pY)
        *pY = static_cast<float>(at.z);
    if (pTurn)
    {
        pTurn[0] = 0.0f; // status
        pTurn[1] = 0.0f; // about the transport axis
        pTurn[2] = fYaw;
        pTurn[3] = fPitch;
    }
}

int CGLCompactSorter::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    PutPort(pX, pZ, pY, pTurn, CVect3f(m_fLength, m_fHeight, 0.0f), 0.0f, 0.0f);
    return 1;
}

int CGLCompactSorter::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    PutPort(pX, pZ, pY, pTurn, CVect3f(0.0f, m_fHeight, 0.0f), 180.0f, 0.0f);
    return 1;
}

void CGLCompactSorter::GetTrackEnds(CVect3f& start, CVect3f& end)
{
    start = CVect3f(0.0f, m_fHeight, 0.0f);
    end = CVect3f(m_fLength, m_fHeight, 0.0f);
}

float CGLCompactSorter::GetDimensionOffset(int nKind, int bUpper)
{
    switch (nKind)
    {
    case 1:
    case 2:
        return bUpper ? 50.0f : 0.1f;
    case 3:
        return bUpper ? 10.0f : 0.1f;
    case 9:
        return bUpper ? 10.0f : m_fWidth;
    case 10:
        return bUpper ? 180.0f : 0.1f;
    default:
        return CGLElement::GetDimensionOffset(nKind, bUpper);
    }
}

float CGLCompactSorter::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind == 9)
    {
        if (!bWrite)
            return GetRadius();
        SetRadius(fValue);
        return 0.0f;
    }
    if (nKind == 10)
    {
        if (!bWrite)
            return GetAngle();
        SetAngle(fValue);
        return 0.0f;
    }
    return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
}

int CGLCompactSorter::SetBraceLine(int b)
{
    const int nOld = m_bBraceLine;
    m_bBraceLine = b;
    return nOld;
}

void CGLCompactSorter::ShowContextMenu()
{
    TrackElementMenu(6, 455, this);
}

// ---- Drawing ----

void CGLCompactSorter::DrawItems(CQoremuView* pView) const
{
    const float fSide = static_cast<float>(DrawnAttachSide()) - 1.0f;
    for (CGLElement* p : m_WorkList)
    {
        glPushMatrix();
        TurnOntoTrack(p->GetLocalX());
        // Beside the track (sides 0 and 2) the item hangs off the track's edge. Its height is its
        // own PositionZ: trays are made standing at the tray height above the section's origin.
        glTranslatef(-p->m_fLength / 2.0f, 0.0f,
                     -p->m_fWidth / 2.0f + fSide * (p->m_fWidth + m_fWidth) / 2.0f);
        p->Draw(pView);
        glPopMatrix();
    }
}

void CGLCompactSorter::DrawArrow(float fLift, float fShare) const
{
    glPushMatrix();
    SetGLColor(1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, fLift, 0.0f);
    DrawArrowLines(fShare * m_fLength, 1.0);
    glPopMatrix();
}

void CGLCompactSorter::DrawSectionChildren(CQoremuView* pView) const
{
    for (const CElementList* pList : {&m_InletList, &m_OutletList})
        for (CGLElement* p : *pList)
            p->Draw(pView);
}

void CGLCompactSorter::DrawTrackBody(int bSolid) const
{
    bSolid = DrawnSolid(bSolid);
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    glRotatef(-m_fRotationY, 0.0f, 0.0f, 1.0f); // a level frame: the end faces stay vertical
    const double a = m_fRotationY * kDeg;
    const float g = static_cast<float>(m_fLength * std::cos(a));
    const float f = static_cast<float>(m_fLength * std::sin(a));
    const float H = m_fHeight, w = m_fWidth / 2.0f;
    const float aQuads[6][3 + 12] = {
        {0, 1, 0, 0, 0, -w, 0, 0, w, g, f, w, g, f, -w},
        {0, -1, 0, 0, -H, -w, g, f - H, -w, g, f - H, w, 0, -H, w},
        {0, 0, 1, 0, -H, w, g, f - H, w, g, f, w, 0, 0, w},
        {0, 0, -1, 0, -H, -w, 0, 0, -w, g, f, -w, g, f - H, -w},
        {-1, 0, 0, 0, -H, -w, 0, -H, w, 0, 0, w, 0, 0, -w},
        {1, 0, 0, g, f - H, -w, g, f, -w, g, f, w, g, f - H, w},
    };
    for (const auto& q : aQuads)
    {
        glBegin(bSolid ? GL_QUADS : GL_LINE_LOOP);
        glNormal3f(q[0], q[1], q[2]);
        for (int i = 0; i < 4; ++i)
            glVertex3f(q[3 + 3 * i], q[4 + 3 * i], q[5 + 3 * i]);
        glEnd();
    }
    if (m_bBraceLine)
    {
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        glLineWidth(3.0f);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        glVertex3f(0.0f, -H, 0.0f);
        glVertex3f(g, f, 0.0f);
        glEnd();
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();
}

void CGLCompactSorter::DrawTrackAndArrow(bool bShowAll) const
{
    if (m_nShowMark1 || bShowAll)
        DrawTrackBody(1);
    if (m_nShowMark2 || bShowAll)
        DrawArrow(m_fHeight + 0.01f);
}

void CGLCompactSorter::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 0, bBody = 0;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    // No world points are recorded: the section-inserting tool works the track ends out when
    // asked, from the section as it stands, selected or drawn or not. Nor are the car track's
    // vehicle places marked: a sorter section never fills one.
    TurnTrackFrame();
    // The trays and the sections are drawn with the loads answer and the track with the body
    // answer, as every carrier does: a pass that asks for one only draws nothing twice.
    if (bLoads)
        DrawItems(pView);
    if (bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        // Color1, or the selection's or a highlight's colour over it.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        DrawTrackAndArrow(IsShowingHiddenElements(pView));
    }
    if (bLoads)
        DrawSectionChildren(pView);
    glPopMatrix();
}
