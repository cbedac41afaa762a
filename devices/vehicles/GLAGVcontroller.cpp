// The car dispatcher: jobs created from the loads of its input sections, their destinations,
// the calls and cars that serve them, the record and the type defaults.
#include "devices/vehicles/GLAGVcontroller.h"

#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLAGVcontroller, CGLElement, 1)

namespace
{
enum : int
{
    AGV_V1 = 1,
    AGV_V2_ORDER = 2,    // + job order mode
    AGV_V3_MAX_JOBS = 3, // + jobs per destination
    AGV_V4_ASSIGN = 4,   // + assign mode (older records keep a switch word in front)
    AGV_V5_DESTINATION = 5,
    AGV_V6_GROUPS = 6, // + member chosen last per group
    AGV_VERSION = AGV_V6_GROUPS,
};
const char* const AGV_SECTION = "AGV Controller";
const char* const INPUT = "strInputDeviceName";
const char* const WORK = "strWorkName";
const char* const DESTINATION = "strDestinationName";
const char* const GROUP = "strGroupName";
constexpr unsigned int CAR_ON_ITS_WAY = 4u;

// Loads are brought to output sections and to unloading platforms (second-kind depalletizing
// stations).
bool IsDestinationKind(CGLElement* p)
{
    // Asked for the const classes: GroupOf's casts of the pairs stay inlined.
    return CachedCast<const CGLOutputSection>(p) != nullptr ||
           CachedCast<const CGLDePalletizingStation2>(p) != nullptr;
}

std::string GroupOf(CGLElement* p)
{
    if (auto* pOut = CachedCast<CGLOutputSection>(p))
        return pOut->GetGroupName();
    if (auto* pPlatform = CachedCast<CGLDePalletizingStation2>(p))
        return pPlatform->GetPlatformGroup();
    if (auto* pIn = CachedCast<CGLInputSection>(p))
        return pIn->GetGroupName();
    return {};
}

// Moves the job from one list to the tail of another.
void MoveJob(std::vector<CMessage*>& from, std::vector<CMessage*>::iterator it,
             std::vector<CMessage*>& to)
{
    to.push_back(*it);
    from.erase(it);
}

std::vector<CMessage*>::iterator FindJob(std::vector<CMessage*>& list, const char* pszKey,
                                         const std::string& strValue)
{
    return std::find_if(list.begin(), list.end(),
                        [&](const CMessage* p) { return p->GetStringParam(pszKey) == strValue; });
}

// Every dispatcher that has the element as its ControlConnect{n} target.
template <class F> void ForEachLinkingDispatcher(CGLElement* pElement, int n, F f)
{
    if (pElement == nullptr)
        return;
    const std::string& strName = ControlConnectName(n);
    CConnectionPos pos = FindIncomingConnection(pElement, strName);
    while (pos)
        if (auto* p = dynamic_cast<CGLAGVcontroller*>(GetNextConnection(strName, pos)))
            f(p);
}
} // namespace

CGLAGVcontroller* FindLinkedDispatcher(const CGLElement* pElement, int n)
{
    const std::string& strName = ControlConnectName(n);
    CConnectionPos pos = FindIncomingConnection(pElement, strName);
    while (pos)
        if (auto* p = CachedCast<CGLAGVcontroller>(GetNextConnection(strName, pos)))
            return p;
    return nullptr;
}

CGLAGVcontroller::CGLAGVcontroller()
{
    CGLAGVcontroller::InitializeElement();
}

CGLAGVcontroller::CGLAGVcontroller(float x, float z, float y, const std::string& strName,
                                   int nNumber, CElementDocServices* pDocument)
    : CGLAGVcontroller()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLAGVcontroller::~CGLAGVcontroller()
{
    DeleteAllJobs();
}

CGLElement* CGLAGVcontroller::Create()
{
    std::string strName;
    const int n = NewCopyNumber("CARTRACK_CONTROLLER_", strName);
    if (n == 0)
        return nullptr;
    return new CGLAGVcontroller(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLAGVcontroller::InitializeElement()
{
    m_fLength = 0.3f;
    m_fWidth = 0.3f;
    m_fHeight = 0.8f;
    SetColor1(0.3f, 0.3f, 0.5f);
    m_fOriginX = 0.0f;
    m_fOriginZ = m_fHeight / 2.0f;
    m_fOriginY = 0.0f;
    // Made by its creation command or read from a model, it starts from its kind's type
    // defaults; the assignment mode is never one of them.
    LoadTypeDefaults(this);
    m_nAssignMode = 0;
    m_mapLastChosen.clear();
}

void CGLAGVcontroller::DeleteAllJobs()
{
    for (auto* pList :
         {&m_listNewJobs, &m_listAssignedJobs, &m_listPickedUpJobs, &m_listArrivedJobs})
    {
        for (CMessage* p : *pList)
            delete p;
        pList->clear();
    }
    m_mapPlaces.clear();
    m_bDestinationGone = false;
}

int CGLAGVcontroller::ResetForRun()
{
    DeleteAllJobs();
    m_mapLastChosen.clear();
    m_mapGroups.clear();
    m_mapInputCars.clear();
    UpdateLitMark();
    return 1;
}

void CGLAGVcontroller::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    for (auto& [pJob, places] : m_mapPlaces)
    {
        if (places.pInput == pGone)
            places.pInput = nullptr;
        if (places.pDestination == pGone)
        {
            places.pDestination = nullptr;
            m_bDestinationGone = true;
        }
    }
    for (auto& [strGroup, group] : m_mapGroups)
    {
        if (group.pLast == pGone)
        {
            m_mapLastChosen[strGroup] = pGone->m_strName; // the rotation goes on after it
            group.pLast = nullptr;
        }
        std::erase(group.members, pGone);
    }
    for (auto& [pInput, input] : m_mapInputCars)
    {
        if (pInput == pGone)
            input.cars.clear(); // jobs may still point at this entry
        std::erase(input.cars, pGone);
    }
}

// ---- Notices ----

void CGLAGVcontroller::CreateJobsForWork(CGLElement* pSection, CGLElement* pLoad)
{
    ForEachLinkingDispatcher(pSection, 1,
                             [&](CGLAGVcontroller* p) { p->CreateJob(pSection, pLoad); });
}

void CGLAGVcontroller::RemoveJobsForLoad(CGLElement* pSection, CGLElement* pLoad)
{
    ForEachLinkingDispatcher(pSection, 1, [&](CGLAGVcontroller* p) { p->DropJobsForLoad(pLoad); });
}

void CGLAGVcontroller::NotifyAGVWorkArrived(CGLElement* pElement, CGLElement* pLoad)
{
    ForEachLinkingDispatcher(pElement, 2,
                             [&](CGLAGVcontroller* p) { p->MoveJobToArrived(pElement, pLoad); });
}

void CGLAGVcontroller::NotifyAGVWorkLeft(CGLElement* pElement, CGLElement* pLoad)
{
    ForEachLinkingDispatcher(pElement, 2,
                             [&](CGLAGVcontroller* p) { p->RemoveJobForWork(pElement, pLoad); });
}

// ---- Jobs ----

void CGLAGVcontroller::CreateJob(CGLElement* pSection, CGLElement* pLoad)
{
    if (pSection == nullptr || pLoad == nullptr)
        return;
    auto* pJob = new CMessage;
    if (m_nDestinationMode == 1)
        pJob->SetStringParam(GROUP, GroupOf(pSection));
    else if (m_nDestinationMode == 2)
        pJob->SetStringParam(GROUP, pLoad->m_strDestination);
    else
        pJob->SetStringParam(DESTINATION, pLoad->m_strDestination);
    pJob->SetStringParam(WORK, pLoad->m_strName);
    pJob->SetStringParam(INPUT, pSection->m_strName);
    m_listNewJobs.push_back(pJob);
    SJobPlaces& places = m_mapPlaces[pJob];
    places.pInput = pSection;
    places.nInputLinksTried = GetConnectionChanges();
    places.pCars = RefreshInputCars(pSection);
    if (m_nDestinationMode == 0)
    {
        places.pDestination = FindLinkedElement(pLoad->m_strDestination);
        places.nLinksTried = GetConnectionChanges();
    }
    else
        places.pGroup = RefreshGroup(pJob->GetStringParam(GROUP));
    UpdateLitMark();
}

CGLAGVcontroller::SGroup* CGLAGVcontroller::RefreshGroup(const std::string& strGroup)
{
    SGroup& group = m_mapGroups[strGroup];
    if (group.pLast != nullptr)
        m_mapLastChosen[strGroup] = group.pLast->m_strName;
    group.members.clear();
    group.nLinks = GetConnectionChanges();
    CollectGroupMembers(strGroup, group.members);
    group.pLast = nullptr;
    if (auto last = m_mapLastChosen.find(strGroup); last != m_mapLastChosen.end())
        for (CGLElement* p : group.members)
            if (p->m_strName == last->second)
            {
                group.pLast = p;
                break;
            }
    return &group;
}

CGLAGVcontroller::SInputCars* CGLAGVcontroller::RefreshInputCars(CGLElement* pInput)
{
    SInputCars& input = m_mapInputCars[pInput];
    input.cars.clear();
    input.nLinks = GetConnectionChanges();
    const std::string strGroup = pInput ? pInput->GetJobRequestGroup() : std::string();
    const std::string& strLink = ControlConnectName(3);
    CConnectionPos pos = FindConnection(this, strLink);
    while (pos)
        if (auto* pCar = dynamic_cast<CGLCar*>(GetNextConnection(strLink, pos));
            pCar && (strGroup.empty() || pCar->GetJobRequestGroup() == strGroup))
            input.cars.push_back(pCar);
    return &input;
}

CGLAGVcontroller::SJobPlaces& CGLAGVcontroller::PlacesOf(const CMessage* pJob)
{
    auto it = m_mapPlaces.find(pJob);
    if (it != m_mapPlaces.end())
        return it->second;
    // A job read from a record: its names are resolved here, once.
    SJobPlaces& places = m_mapPlaces[pJob];
    places.pInput = FindLinkedElement(pJob->GetStringParam(INPUT));
    places.nInputLinksTried = GetConnectionChanges();
    places.pCars = RefreshInputCars(places.pInput);
    const std::string strDestination = pJob->GetStringParam(DESTINATION);
    if (!strDestination.empty())
        places.pDestination = FindLinkedElement(strDestination);
    places.pGroup = RefreshGroup(pJob->GetStringParam(GROUP));
    return places;
}

void CGLAGVcontroller::DropJobsForLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    for (auto* pList :
         {&m_listNewJobs, &m_listAssignedJobs, &m_listPickedUpJobs, &m_listArrivedJobs})
        std::erase_if(*pList,
                      [this, pLoad](CMessage* p)
                      {
                          if (p->GetStringParam(WORK) != pLoad->m_strName)
                              return false;
                          ForgetJob(p);
                          delete p;
                          return true;
                      });
    UpdateLitMark();
}

void CGLAGVcontroller::FindGoneDestinations()
{
    if (!m_bDestinationGone || GetConnectionChanges() == m_nLinksLookedUp)
        return;
    m_nLinksLookedUp = GetConnectionChanges();
    bool bStillGone = false;
    for (const auto* pList : {&m_listAssignedJobs, &m_listPickedUpJobs, &m_listArrivedJobs})
        for (const CMessage* p : *pList)
            if (SJobPlaces& places = PlacesOf(p); places.pDestination == nullptr)
            {
                places.pDestination = FindLinkedElement(p->GetStringParam(DESTINATION));
                bStillGone = bStillGone || places.pDestination == nullptr;
            }
    m_bDestinationGone = bStillGone;
}

void CGLAGVcontroller::MoveJobToArrived(CGLElement* pElement, CGLElement* pLoad)
{
    FindGoneDestinations();
    auto it = std::find_if(m_listPickedUpJobs.begin(), m_listPickedUpJobs.end(),
                           [&](const CMessage* p) {
                               return PlacesOf(p).pDestination == pElement &&
                                      p->GetStringParam(WORK) == pLoad->m_strName;
                           });
    if (it != m_listPickedUpJobs.end())
        MoveJob(m_listPickedUpJobs, it, m_listArrivedJobs);
    UpdateLitMark();
}

void CGLAGVcontroller::RemoveJobForWork(CGLElement* pElement, CGLElement* pLoad)
{
    FindGoneDestinations();
    const bool bHadArrived = !m_listArrivedJobs.empty();
    std::erase_if(m_listArrivedJobs,
                  [&](CMessage* p)
                  {
                      if (PlacesOf(p).pDestination != pElement ||
                          p->GetStringParam(WORK) != pLoad->m_strName)
                          return false;
                      ForgetJob(p);
                      delete p;
                      return true;
                  });
    // Only the mark this dispatcher set goes: the word's other bits are not its own, and some
    // say what the load holds (its slot objects, its extra object), which its record would lose.
    if (bHadArrived)
        pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) & ~CAR_ON_ITS_WAY);
}

int CGLAGVcontroller::CountOpenJobs(const CGLElement* pDestination)
{
    int n = 0;
    for (const auto* pList : {&m_listAssignedJobs, &m_listPickedUpJobs, &m_listArrivedJobs})
        for (const CMessage* p : *pList)
            n += PlacesOf(p).pDestination == pDestination ? 1 : 0;
    return n;
}

CGLElement* CGLAGVcontroller::FindLinkedElement(const std::string& strName)
{
    for (const int n : {1, 2})
    {
        const std::string& strLink = ControlConnectName(n);
        CConnectionPos pos = FindConnection(this, strLink);
        while (pos)
        {
            CGLElement* p = GetNextConnection(strLink, pos);
            if (p && p->m_strName == strName)
                return p;
        }
    }
    return nullptr;
}

void CGLAGVcontroller::CollectGroupMembers(const std::string& strGroup, CElementList& members)
{
    CElementList targets;
    CollectConnectionTargets(this, ControlConnectName(2), targets);
    for (CGLElement* p : targets)
        if (IsDestinationKind(p) && GroupOf(p) == strGroup)
            members.push_back(p);
}

CGLElement* CGLAGVcontroller::ChooseGroupMember(const std::string& strGroup)
{
    return ChooseMember(*RefreshGroup(strGroup));
}

CGLElement* CGLAGVcontroller::ChooseMember(SGroup& group)
{
    if (group.members.empty())
        return nullptr;
    int nLeast = -1;
    for (CGLElement* p : group.members)
    {
        const int n = CountOpenJobs(p);
        if (nLeast < 0 || n < nLeast)
            nLeast = n;
    }
    // The candidates are the least-loaded members and the one chosen last; the one after
    // the last chosen goes next, else the first.
    CGLElement* pFirst = nullptr;
    CGLElement* pChosen = nullptr;
    bool bAfterLast = false;
    for (CGLElement* p : group.members)
    {
        if (CountOpenJobs(p) != nLeast && p != group.pLast)
            continue;
        if (pFirst == nullptr)
            pFirst = p;
        if (bAfterLast)
        {
            pChosen = p;
            break;
        }
        bAfterLast = p == group.pLast;
    }
    group.pLast = pChosen ? pChosen : pFirst;
    return group.pLast;
}

CGLElement* CGLAGVcontroller::ResolveDestination(CMessage* pJob)
{
    SJobPlaces& places = PlacesOf(pJob);
    if (m_nDestinationMode > 0)
    {
        // Gathered again from the links once they have changed: members linked later, or
        // deleted and brought back by undo, serve the jobs that wait. (No group yet: the job was
        // made while destinations were named by the load.)
        if (places.pGroup == nullptr || places.pGroup->nLinks != GetConnectionChanges())
            places.pGroup = RefreshGroup(pJob->GetStringParam(GROUP));
        CGLElement* pMember = ChooseMember(*places.pGroup);
        if (pMember != nullptr)
            places.pDestination = pMember; // its name goes into the job when it is written
        return pMember;
    }
    // Looked for again, as the job names it, once the links have changed: a destination
    // deleted and brought back by undo, or linked later, is the job's again, and one unlinked
    // is not.
    if (places.nLinksTried != GetConnectionChanges())
    {
        places.nLinksTried = GetConnectionChanges();
        places.pDestination = FindLinkedElement(pJob->GetStringParam(DESTINATION));
    }
    return places.pDestination;
}

namespace
{
// The nearest of the cars by route to the input section; on equal lengths the earlier.
CGLCar* NearestAvailableCar(const std::vector<CGLCar*>& cars, CGLElement* pInput)
{
    CGLCar* pBest = nullptr;
    double dBest = 0.0;
    for (CGLCar* pCar : cars)
    {
        // A car that still holds a load (its delivery station was deleted) could not take the
        // load waiting at the input: it is not sent there, as a track's call passes it over.
        if (!pCar->IsAvailable() || pCar->GetHeldObject1() != nullptr)
            continue;
        const double d = pCar->RouteLengthTo(pInput, 0);
        if (d < 0.0)
            continue;
        if (pBest == nullptr || d < dBest)
        {
            pBest = pCar;
            dBest = d;
        }
    }
    return pBest;
}
} // namespace

CGLCar* CGLAGVcontroller::ChooseCar(CGLElement* pInput)
{
    return NearestAvailableCar(RefreshInputCars(pInput)->cars, pInput);
}

void CGLAGVcontroller::StoreChosenNames()
{
    for (const auto& [strGroup, group] : m_mapGroups)
        if (group.pLast != nullptr)
            m_mapLastChosen[strGroup] = group.pLast->m_strName;
    if (m_nDestinationMode == 0)
        return;
    for (const auto* pList :
         {&m_listNewJobs, &m_listAssignedJobs, &m_listPickedUpJobs, &m_listArrivedJobs})
        for (CMessage* pJob : *pList)
            if (auto it = m_mapPlaces.find(pJob);
                it != m_mapPlaces.end() && it->second.pDestination != nullptr)
                pJob->SetStringParam(DESTINATION, it->second.pDestination->m_strName);
}

bool CGLAGVcontroller::StartJob(CMessage* pJob)
{
    CGLElement* pDestination = ResolveDestination(pJob);
    if (!IsDestinationKind(pDestination) || CountOpenJobs(pDestination) >= m_nMaxJobsPerDestination)
        return false;
    SJobPlaces& places = PlacesOf(pJob);
    // Looked for again among the links, as the job names it, once they have changed: an input
    // section the user unlinked holds its job, and one linked again starts it.
    if (places.nInputLinksTried != GetConnectionChanges())
    {
        places.nInputLinksTried = GetConnectionChanges();
        places.pInput = FindLinkedElement(pJob->GetStringParam(INPUT));
    }
    auto* pInput = dynamic_cast<CGLInputSection*>(places.pInput);
    CGLCarTrackBase* pTrack = pInput ? AsCarTrack(pInput->m_pParentDevice) : nullptr;
    if (pTrack == nullptr)
        return false;
    CGLElement* pLoad = pInput->GetHeldObject1();
    if (m_nAssignMode == 0)
        pTrack->AddCall(pInput->m_strName);
    else
    {
        SInputCars* pCars = places.pCars;
        // A car linked while the job waited is one of its candidates too.
        if (pCars == nullptr || pCars->nLinks != GetConnectionChanges())
            pCars = places.pCars = RefreshInputCars(pInput);
        CGLCar* pCar = NearestAvailableCar(pCars->cars, pInput);
        if (pCar == nullptr)
            return false;
        // Listed as assigned only once sent: an idle car sent along its own track re-enters it,
        // and with the job already listed the track would hand it another dispatcher's call.
        pCar->StartJobTo(pInput->m_strName);
        if (pLoad)
            pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) | CAR_ON_ITS_WAY);
    }
    if (m_nDestinationMode > 0)
    {
        pJob->SetStringParam(DESTINATION, pDestination->m_strName);
        if (pLoad)
            pLoad->m_strDestination = pDestination->m_strName;
    }
    return true;
}

void CGLAGVcontroller::UpdateLitMark()
{
    m_bLighten =
        !m_listNewJobs.empty() || !m_listAssignedJobs.empty() || !m_listPickedUpJobs.empty() ? 1
                                                                                             : 0;
}

int CGLAGVcontroller::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // Lit while jobs are open; the drawing only reads the model, so the step, and each change of
    // the lists from outside it (a job made, moved on or dropped, a record read), sets the mark.
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
    {
        UpdateLitMark();
        return 0;
    }
    FindGoneDestinations();
    std::size_t i = 0;
    while (i < m_listNewJobs.size())
    {
        CMessage* pJob = m_listNewJobs[i];
        if (StartJob(pJob))
            MoveJob(m_listNewJobs, m_listNewJobs.begin() + static_cast<long>(i),
                    m_listAssignedJobs);
        else
            ++i;
        if (m_nJobOrderMode == 0)
            break; // only the head job is served
    }
    UpdateLitMark();
    return 1;
}

// ---- Questions of the tracks and cars ----

bool CGLAGVcontroller::AcceptsCarFor(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return false;
    if (m_nAssignMode == 0 && (pLoad->GetFlagWord(0) & CAR_ON_ITS_WAY) != 0)
        return false;
    if (m_nJobOrderMode == 0)
        return !m_listAssignedJobs.empty() &&
               m_listAssignedJobs.front()->GetStringParam(WORK) == pLoad->m_strName;
    if (m_nJobOrderMode == 1)
        return FindJob(m_listAssignedJobs, WORK, pLoad->m_strName) != m_listAssignedJobs.end();
    return false;
}

bool CGLAGVcontroller::NoteLoadPickedUp(CGLElement* pLoad)
{
    if (pLoad == nullptr || (m_nJobOrderMode != 0 && m_nJobOrderMode != 1))
        return false;
    auto it = FindJob(m_listAssignedJobs, WORK, pLoad->m_strName);
    if (it == m_listAssignedJobs.end())
        return false;
    MoveJob(m_listAssignedJobs, it, m_listPickedUpJobs);
    return true;
}

CGLCar* CGLAGVcontroller::FindJobToTakeOver(CGLCar* pAsking)
{
    CElementList targets;
    CollectConnectionTargets(this, ControlConnectName(3), targets);
    CGLCar* pResult = nullptr;
    for (CGLElement* p : targets)
    {
        auto* pCar = dynamic_cast<CGLCar*>(p);
        if (pCar == nullptr || pCar == pAsking || !pCar->IsGoingToPickup())
            continue;
        const std::string strTarget = pCar->m_strDestination;
        CGLElement* pTarget = m_pDocument ? m_pDocument->FindElementByName(strTarget) : nullptr;
        const std::string strGroup = pTarget ? pTarget->GetJobRequestGroup() : std::string();
        if (!strGroup.empty() && pCar->GetJobRequestGroup() != strGroup)
            continue;
        const double dTheirs = pCar->RouteLengthTo(strTarget, 0);
        const double dMine = pAsking->RouteLengthTo(strTarget, 0);
        if (dTheirs >= 0.0 && dMine >= 0.0 && dMine < dTheirs)
            pResult = pCar;
    }
    return pResult;
}

// ---- Record, properties, type defaults and drawing ----

void CGLAGVcontroller::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    if (ar.IsStoring())
        StoreChosenNames();
    else
    {
        // The jobs read replace any held; what was resolved for those is forgotten.
        DeleteAllJobs();
        m_mapLastChosen.clear();
        m_mapGroups.clear();
        m_mapInputCars.clear();
    }
    const int nVer = ar.SerializeVersion(AGV_VERSION, "CGLAGVcontroller");
    if (!ar.IsStoring() && nVer < AGV_V4_ASSIGN)
    {
        std::int32_t nSwitch = 0;
        ar >> nSwitch;
        m_nAssignMode = nSwitch == 1 ? 1 : 0;
    }
    ar.Field<std::int32_t>(nVer, AGV_V2_ORDER, m_nJobOrderMode);
    ar.Field<std::int32_t>(nVer, AGV_V3_MAX_JOBS, m_nMaxJobsPerDestination);
    ar.Field<std::int32_t>(nVer, AGV_V4_ASSIGN, m_nAssignMode);
    ar.Field<std::int32_t>(nVer, AGV_V5_DESTINATION, m_nDestinationMode);
    if (nVer >= AGV_V6_GROUPS)
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<std::uint32_t>(m_mapLastChosen.size()));
            for (const auto& [strGroup, strMember] : m_mapLastChosen)
                ar << strGroup << strMember;
        }
        else
        {
            const std::uint32_t nCount = ar.ReadCount();
            ar.CheckCount(nCount, 2);
            for (std::uint32_t i = 0; i < nCount; ++i)
            {
                std::string strGroup, strMember;
                ar >> strGroup >> strMember;
                m_mapLastChosen[strGroup] = strMember;
            }
        }
    }
    for (auto* pList :
         {&m_listNewJobs, &m_listAssignedJobs, &m_listPickedUpJobs, &m_listArrivedJobs})
    {
        if (ar.IsStoring())
            ar.WriteObjectList(*pList);
        else
            ar.ReadOwnedObjectList(*pList);
    }
    if (!ar.IsStoring() && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    if (!ar.IsStoring())
        UpdateLitMark();
}

void CGLAGVcontroller::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLAGVcontroller::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, AGV_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileColor1(s, f, this); },
        [this](const std::string& s, const std::string& f) { SyncProfileColor1(s, f, this); });
}

void CGLAGVcontroller::ShowContextMenu()
{
    TrackElementMenu(7, 446, this);
}

void CGLAGVcontroller::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glTranslatef(0.0f, m_fHeight / 2.0f, 0.0f);
        DrawCornerBox(m_fLength, m_fHeight * 0.4f, m_fWidth, 1);
    }
    glPopMatrix();
}
