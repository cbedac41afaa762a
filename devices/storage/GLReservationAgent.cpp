// The reservation agent: the rules that choose a station among its candidates, the queued
// answers of its two queued modes, its archive record, type defaults and drawing.
#include "devices/storage/GLReservationAgent.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLReservationAgent, CGLKarioki, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    AGENT_V1 = 1,        // mode, rule; the height was stored in thirtieths
    AGENT_V2_HEIGHT = 2, // the height in metres
};
const std::string CANDIDATES = "ReserveTargetConnect1";
const char* const RESERVATION_AGENT_SECTION = "ReservationAgent";

CGLKarioki* AsStation(CGLElement* p)
{
    return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CGLKarioki)) ? static_cast<CGLKarioki*>(p)
                                                                  : nullptr;
}
} // namespace

// The station's constructor has set the station's defaults and read its profile section; the
// agent sets only its own on top, so the station's section still reaches the agent's station part.
CGLReservationAgent::CGLReservationAgent()
{
    InitializeAgentDefaults();
}

void CGLReservationAgent::InitializeElement()
{
    // The station's defaults and its own section first (read through the station's operation, so
    // that the agent's section is not started with a plain station's size), as a new agent has it.
    InitializeStationDefaults();
    if (!IsCtrlKeyHeld())
        CGLKarioki::ExchangeProfileDefaults(0);
    InitializeAgentDefaults();
}

void CGLReservationAgent::InitializeAgentDefaults()
{
    m_nAgentVersion = AGENT_VERSION;
    SetSize(0.8f, 0.8f, 1.0f);
    // The area and the grid follow the agent's own plate, as a size read from its section sets
    // them: left over the station's plate, a new agent would put its loads metres beside it.
    ResetAreaCorners();
    ResetArrangement();
    SetColor1(1.0f, 0.8f, 0.4f);
    SetColor2(1.0f, 0.5f, 1.0f);
    m_nMode = MODE_IMMEDIATE;
    m_nRule = RULE_FIRST;
    LoadTypeDefaults(this);
}

void CGLReservationAgent::Serialize(CArchive& ar)
{
    CGLKarioki::Serialize(ar);
    // A newer record is refused: what it adds after the rule would be read as the next record's.
    const int nVer = ar.SerializeVersion(AGENT_VERSION, "CGLReservationAgent");
    ar.Field(m_nMode);
    ar.Field(m_nRule);
    if (ar.IsLoading())
    {
        if (nVer < AGENT_V2_HEIGHT)
            m_fHeight *= 0.033333335f;
        m_nAgentVersion = AGENT_VERSION;
    }
}

void CGLReservationAgent::AddClassProperties(CPropertyList& list)
{
    using C = CGLReservationAgent;
    CGLKarioki::AddClassProperties(list);
    AddIntProperty(list, "ReservationFlag1", &C::GetReservationFlag1, &C::SetReservationFlag1);
    AddIntProperty(list, "ReservationFlag2", &C::GetReservationFlag2, &C::SetReservationFlag2);
}

void CGLReservationAgent::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLReservationAgent;
    ExchangeProfileSection(
        bWrite, RESERVATION_AGENT_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
        },
        [this](const std::string& s, const std::string& f)
        {
            SyncProfileFloat(s, f, "Length", this, &C::GetStationLength, &C::SetStationLength);
            SyncProfileFloat(s, f, "Height", this, &C::GetStationHeight, &C::SetStationHeight);
            SyncProfileFloat(s, f, "Width", this, &C::GetStationWidth, &C::SetStationWidth);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
        });
}

void CGLReservationAgent::ShowContextMenu()
{
    TrackElementMenu(0, 432, nullptr);
}

// ---- Choosing ----

CGLKarioki* CGLReservationAgent::ReserveTarget(int nKind, CGLElement* pLoad, CGLKarioki* pAsking)
{
    if (pLoad == nullptr || pAsking == nullptr)
        return nullptr;
    if (m_nMode == MODE_IMMEDIATE)
    {
        // A reservation runs the candidate's step, and that step may ask again about the very load
        // being answered (the station is a candidate itself, or another candidate's loads choose
        // it): that question waits for this answer instead of reserving again without end.
        const SQuestion question{pAsking, pLoad};
        if (std::find(m_aAnswering.begin(), m_aAnswering.end(), question) != m_aAnswering.end())
            return nullptr;
        m_aAnswering.push_back(question);
        CGLKarioki* pTarget = SelectByRule(nKind, pLoad, pAsking);
        m_aAnswering.erase(std::find(m_aAnswering.begin(), m_aAnswering.end(), question));
        return pTarget;
    }
    if (m_nMode == MODE_QUEUED_ALL || m_nMode == MODE_QUEUED_IN_TURN)
        return QueueRequest(nKind, pLoad, pAsking);
    return nullptr;
}

CGLKarioki* CGLReservationAgent::SelectByRule(int nKind, CGLElement* pLoad, CGLKarioki* pAsking)
{
    switch (m_nRule)
    {
    case RULE_FIRST:
        return SelectFirst(nKind, pLoad, pAsking);
    case RULE_ROUND_ROBIN:
        return SelectRoundRobin(nKind, pLoad, pAsking);
    case RULE_LEAST_FILLED:
        return SelectLeastFilled(nKind, pLoad, pAsking);
    case RULE_FEWEST_LOADS:
        return SelectFewestLoads(nKind, pLoad, pAsking);
    case RULE_MOST_FREE:
        return SelectMostFree(nKind, pLoad, pAsking);
    default:
        return nullptr;
    }
}

CGLKarioki* CGLReservationAgent::SelectFirst(int nKind, CGLElement* pLoad, CGLKarioki* pAsking)
{
    // By index: a candidate's step run by the reservation may see the links change.
    for (std::size_t i = 0; i < LinkedStations(false).size(); ++i)
        if (CGLKarioki* p = AsStation(LinkedStations(false)[i]))
            if (pAsking->PlaceLoadOnShelf(nKind, pLoad, p) != 0)
                return p;
    return nullptr;
}

CGLKarioki* CGLReservationAgent::SelectRoundRobin(int nKind, CGLElement* pLoad, CGLKarioki* pAsking)
{
    if (m_nTargetCounter < 0)
        m_nTargetCounter = 0;
    const int n = static_cast<int>(LinkedStations(false).size());
    if (n <= 0)
        return nullptr;
    if (m_nTargetCounter >= n)
        m_nTargetCounter = 0;
    // Each connection once, from the counter's ordinal on, wrapping after the last.
    const int nStart = m_nTargetCounter;
    for (int nTried = 0; nTried < n; ++nTried)
    {
        const int nOrdinal = (nStart + nTried) % n;
        const std::vector<CGLElement*>& candidates = LinkedStations(false);
        CGLElement* pCandidate = static_cast<std::size_t>(nOrdinal) < candidates.size()
                                     ? candidates[static_cast<std::size_t>(nOrdinal)]
                                     : nullptr;
        m_nTargetCounter = nOrdinal + 1; // n after the last: the next call starts at 0
        CGLKarioki* pStation = AsStation(pCandidate);
        if (pStation != nullptr && pAsking->PlaceLoadOnShelf(nKind, pLoad, pStation) != 0)
            return pStation;
        if (m_nTargetCounter >= n)
            m_nTargetCounter = 0;
    }
    return nullptr;
}

CGLKarioki* CGLReservationAgent::SelectBest(int nRule, int nKind, CGLElement* pLoad,
                                            CGLKarioki* pAsking)
{
    m_aTried.clear();
    for (;;)
    {
        CGLKarioki* pBest = nullptr;
        double dBest = nRule == RULE_MOST_FREE ? 0.0 : 9999999.0;
        for (CGLElement* pCandidate : LinkedStations(false))
        {
            CGLKarioki* p = AsStation(pCandidate);
            if (p == nullptr || std::find(m_aTried.begin(), m_aTried.end(), p) != m_aTried.end())
                continue;
            const double dLoads = static_cast<double>(p->GetWorkList().size());
            double dMeasure = 0.0;
            bool bBetter = false;
            if (nRule == RULE_LEAST_FILLED)
            {
                dMeasure = p->GetFillRatio();
                bBetter = dMeasure < dBest;
            }
            else if (nRule == RULE_FEWEST_LOADS)
            {
                dMeasure = dLoads;
                bBetter = dMeasure < dBest;
            }
            else
            {
                // The candidate's own MaxCount: a sorter terminal's is its count limit.
                const int nMax = p->GetCarrierRef();
                dMeasure = nMax > 0 ? nMax - dLoads : 99999.0;
                bBetter = dMeasure > dBest;
            }
            if (bBetter)
            {
                dBest = dMeasure;
                pBest = p;
            }
        }
        if (pBest == nullptr)
            return nullptr;
        if (pAsking->PlaceLoadOnShelf(nKind, pLoad, pBest) != 0)
            return pBest;
        m_aTried.push_back(pBest);
    }
}

CGLKarioki* CGLReservationAgent::SelectLeastFilled(int nKind, CGLElement* pLoad,
                                                   CGLKarioki* pAsking)
{
    return SelectBest(RULE_LEAST_FILLED, nKind, pLoad, pAsking);
}

CGLKarioki* CGLReservationAgent::SelectFewestLoads(int nKind, CGLElement* pLoad,
                                                   CGLKarioki* pAsking)
{
    return SelectBest(RULE_FEWEST_LOADS, nKind, pLoad, pAsking);
}

CGLKarioki* CGLReservationAgent::SelectMostFree(int nKind, CGLElement* pLoad, CGLKarioki* pAsking)
{
    return SelectBest(RULE_MOST_FREE, nKind, pLoad, pAsking);
}

// ---- Queued modes ----

bool CGLReservationAgent::IsLoadPresent(const SRequest& r) const
{
    if (r.m_pLoad == nullptr)
        return false;
    const CElementDocServices* pDoc = GetDocument();
    // Without a document nothing leaves it; with one, a load no longer in the model is gone
    // (the id tells a new element at a freed address from the load asked about).
    return pDoc == nullptr ||
           (pDoc->IsInElementList(r.m_pLoad) && r.m_pLoad->GetId() == r.m_nLoadId);
}

CGLKarioki* CGLReservationAgent::QueueRequest(int nKind, CGLElement* pLoad, CGLKarioki* pAsking)
{
    CQueue& queue = m_Queues[pAsking];
    for (auto it = queue.begin(); it != queue.end(); ++it)
    {
        if (it->m_pLoad != pLoad || it->m_nLoadId != pLoad->GetId())
            continue;
        if (!it->m_bServed)
            return nullptr; // still waiting: no second request
        CGLKarioki* pTarget = it->m_pTarget;
        queue.erase(it);
        return pTarget;
    }
    SRequest r;
    r.m_pLoad = pLoad;
    r.m_nLoadId = pLoad->GetId();
    r.m_nKind = nKind;
    queue.push_back(r);
    return nullptr;
}

bool CGLReservationAgent::HasWaitingRequest() const
{
    for (const auto& [pStation, queue] : m_Queues)
        for (const SRequest& r : queue)
            if (!r.m_bServed)
                return true;
    return false;
}

int CGLReservationAgent::CountRequests(const CGLKarioki* pAsking) const
{
    auto it = m_Queues.find(pAsking);
    return it == m_Queues.end() ? 0 : static_cast<int>(it->second.size());
}

CGLReservationAgent::SRequest* CGLReservationAgent::FindPendingRequest(CGLKarioki* pAsking,
                                                                       std::size_t& nPosition)
{
    auto it = m_Queues.find(pAsking);
    if (it == m_Queues.end())
        return nullptr;
    CQueue& queue = it->second;
    while (nPosition < queue.size())
    {
        SRequest& r = queue[nPosition];
        if (!IsLoadPresent(r))
        {
            // The load left the model: its request goes with it, since no question can ever
            // collect it and it would wait for ever.
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(nPosition));
            continue;
        }
        ++nPosition;
        if (!r.m_bServed)
            return &r;
    }
    return nullptr;
}

bool CGLReservationAgent::ServeRequest(CGLKarioki* pAsking, const SRequest& r,
                                       std::size_t& nPosition)
{
    // The request is found again after the rule: a candidate's step may ask the agent meanwhile
    // and add or collect requests of the same queue.
    const SRequest asked = r;
    CGLKarioki* pTarget = SelectByRule(asked.m_nKind, asked.m_pLoad, pAsking);
    auto it = m_Queues.find(pAsking);
    if (it == m_Queues.end())
        return false;
    CQueue& queue = it->second;
    const auto isAsked = [&](const SRequest& q)
    { return q.m_pLoad == asked.m_pLoad && q.m_nLoadId == asked.m_nLoadId; };
    std::size_t i = nPosition > 0 ? nPosition - 1 : 0;
    if (i >= queue.size() || !isAsked(queue[i]))
    {
        i = static_cast<std::size_t>(std::find_if(queue.begin(), queue.end(), isAsked) -
                                     queue.begin());
        if (i == queue.size())
            return false;
        nPosition = i + 1;
    }
    if (pTarget == nullptr)
        return false;
    queue[i].m_pTarget = pTarget;
    queue[i].m_bServed = true;
    return true;
}

void CGLReservationAgent::ServeAllRequests()
{
    // A copy: serving runs the candidates' steps, which may see the links change.
    m_aAsking = LinkedStations(true);
    for (CGLElement* pElement : m_aAsking)
        if (CGLKarioki* pAsking = AsStation(pElement))
        {
            std::size_t nPosition = 0;
            while (SRequest* r = FindPendingRequest(pAsking, nPosition))
                ServeRequest(pAsking, *r, nPosition);
        }
}

void CGLReservationAgent::ServeRoundRobin()
{
    if (m_nStationCounter < 0)
        m_nStationCounter = 0;
    // The asking stations by ordinal, copied as serving may see the links change.
    m_aAsking = LinkedStations(true);
    const int n = static_cast<int>(m_aAsking.size());
    if (n == 0)
        return;
    if (m_nStationCounter >= n)
        m_nStationCounter = 0;
    m_aPositions.assign(static_cast<std::size_t>(n), 0);
    for (;;)
    {
        bool bServed = false;
        for (int k = 0; k < n; ++k)
        {
            const int nOrdinal = m_nStationCounter;
            CGLElement* pElement = m_aAsking[static_cast<std::size_t>(nOrdinal)];
            bServed = false;
            if (CGLKarioki* pAsking = AsStation(pElement))
                if (std::size_t& nPosition = m_aPositions[static_cast<std::size_t>(nOrdinal)];
                    SRequest* r = FindPendingRequest(pAsking, nPosition))
                {
                    ServeRequest(pAsking, *r, nPosition);
                    bServed = true; // tried, target or not: its position moved on
                }
            m_nStationCounter = (m_nStationCounter + 1) % n;
        }
        // The pass ends back at its first station; only a last visit that served goes again.
        if (!bServed)
            return;
    }
}

int CGLReservationAgent::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // With no request waiting a serving step would only walk the stations and find nothing.
    if (!HasWaitingRequest())
        return 1;
    if (m_nMode == MODE_QUEUED_ALL)
        ServeAllRequests();
    else if (m_nMode == MODE_QUEUED_IN_TURN)
        ServeRoundRobin();
    return 1;
}

void CGLReservationAgent::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        m_Queues.erase(static_cast<const CGLKarioki*>(AsStation(pGone)));
        for (auto& [pStation, queue] : m_Queues)
            for (SRequest& r : queue)
                if (r.m_pTarget == pGone)
                    r.m_pTarget = nullptr; // collected as none; the next question asks anew
        m_aTried.clear();
        std::replace(m_aAsking.begin(), m_aAsking.end(), pGone, static_cast<CGLElement*>(nullptr));
        for (SLinked& linked : m_Linked)
            std::replace(linked.list.begin(), linked.list.end(), pGone,
                         static_cast<CGLElement*>(nullptr));
    }
    CGLKarioki::OnElementDeleted(pGone);
}

const std::vector<CGLElement*>& CGLReservationAgent::LinkedStations(bool bIncoming)
{
    SLinked& linked = m_Linked[bIncoming ? 1 : 0];
    if (!linked.bKnown || linked.nChanges != GetConnectionChanges())
    {
        linked.list.clear();
        for (CConnectionPos pos = bIncoming ? FindIncomingConnection(this, CANDIDATES)
                                            : FindConnection(this, CANDIDATES);
             pos;)
            linked.list.push_back(GetNextConnection(CANDIDATES, pos));
        linked.nChanges = GetConnectionChanges();
        linked.bKnown = true;
    }
    return linked.list;
}

void CGLReservationAgent::OnDocumentClose()
{
    ClearRequests();
    CGLKarioki::OnDocumentClose();
}

void CGLReservationAgent::ClearRequests()
{
    m_Queues.clear();
    m_nStationCounter = m_nTargetCounter = 0;
}

// ---- Drawing ----

void CGLReservationAgent::Draw(CQoremuView* pView) const
{
    // A holder draws its children whatever they show: a hidden agent keeps itself out of sight.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        // Filled by the draw pass's own flag, which is always solid here; Form plays no part.
        const int nSolid = 1;
        glPushMatrix();
        glTranslatef(-0.025f * m_fLength, 0.0f, 0.0f);
        // Each colour set is followed by the state colour, so a selected agent shows it.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(0.95 * m_fLength, m_fHeight, m_fWidth, nSolid);
        glPopMatrix();
        glPushMatrix();
        glTranslatef(0.475f * m_fLength, 0.0f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyStateColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawBoxOnBase(0.05 * m_fLength, m_fHeight, m_fWidth, nSolid);
        glPopMatrix();
    }
    glPopMatrix();
}
