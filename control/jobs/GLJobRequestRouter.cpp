// The job-request router: its queue, the choice of a receiver per step, its record, properties,
// type defaults and drawing.
#include "control/jobs/GLJobRequestRouter.h"

#include "control/GLBatchOperator.h"
#include "control/GLPickingPatternCatalogue.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUndoState.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <GL/gl.h>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Safeguards.h"

// Queues job requests and hands at most one per step to a connected job manager or further router.
// Each step rebuilds the candidate list from the receivers on "JobRequestConnect1", lets the
// routing pattern choose one of them, and moves the head job to it. Choosing relies on the
// candidates and next-target flag that the selection has just set, so the selection has to run
// first. The queue owns its jobs, while candidates and receivers are plain pointers that must be
// dropped when their element is deleted. The record and the undo state both carry the candidates.
IMPLEMENT_SERIAL(CGLJobRequestRouter, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each value is the first record version that holds the fields named beside it. Stored files
// depend on these numbers, so a new field needs a new, higher version.
enum : int
{
    ROUTER_V1 = 1,          // routing pattern and force mode
    ROUTER_V2_PRIORITY = 2, // + priority raise
    ROUTER_V3_QUEUE = 3,    // + next target, queue, candidates, exclusions, batch comparison
};
const char* const JOB_REQUEST_ROUTER_SECTION = "JobRequestRouter";
const std::string kRequestConnect = "JobRequestConnect1";
const std::string kControlConnect = "ControlConnect1";
} // namespace

void RegisterJobRequestRouterClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLJobRequestRouter>();
    // The picking router and the catalogue its batches take their patterns from.
    RegisterPickingJobRequestRouterClasses(reg);
    RegisterPickingPatternCatalogueClasses(reg);
}

CGLJobRequestRouter::CGLJobRequestRouter()
{
    CGLJobRequestRouter::InitializeElement();
}

CGLJobRequestRouter::~CGLJobRequestRouter() = default;

// The queue holds unique pointers, so clearing it also destroys the waiting jobs. A pointer
// obtained from GetQueuedJob is dead afterwards.
void CGLJobRequestRouter::DropQueuedJobs()
{
    m_JobQueue.clear();
}

void CGLJobRequestRouter::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = ROUTER_VERSION;
    SetSize(0.5f, 0.5f, 0.2f); // length, width, height
    SetColor1(0.3f, 0.4f, 0.2f);
    m_fOriginX = 0.0f;
    m_fOriginY = 0.0f;
    m_fOriginZ = 0.1f;
    m_nRoutingPattern = ROUND_ROBIN;
    m_bForceRoutingMode = 0;
    m_nAddPriorityLevel = 0;
    m_bCompareBatchID = 0;
    m_bNextTarget = 0;
    m_strNextTarget.clear();
    m_ExclusionMap.clear();
    // Runs last, so that the built-in values set above cannot overwrite what it loads.
    LoadTypeDefaults(this);
}

// ---- Intake ----

void CGLJobRequestRouter::RequestJob(CJobInfo* pJob, bool bAtHead)
{
    if (pJob == nullptr)
        return;
    // Ownership is taken before the queue grows, so the job is freed even if the push throws.
    std::unique_ptr<CJobInfo> p(pJob);
    if (bAtHead)
        m_JobQueue.push_front(std::move(p));
    else
        m_JobQueue.push_back(std::move(p));
}

void CGLJobRequestRouter::RequestJobRecord(const std::string& strRequester,
                                           const std::string& strText, int nCommandList,
                                           CGLElement* pLoad)
{
    // Without a document, or with an unknown name, the job is still queued, with a null requester.
    // The name is stored as well, because the nearest pattern looks the requester up again by name
    // when the job is routed.
    CGLElement* pRequester =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(strRequester) : nullptr;
    auto p = std::make_unique<CJobInfo>(pRequester, pLoad);
    p->m_strRequesterName = strRequester;
    p->m_strLocation = strText;
    p->m_nJobKind = nCommandList;
    // The batch comparison finds the load through this name. A job without a load gets an empty
    // one.
    p->m_strLoadName = pLoad != nullptr ? pLoad->GetName() : std::string();
    m_JobQueue.push_back(std::move(p));
}

// ---- The step ----

int CGLJobRequestRouter::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // When the base step returns 0, nothing is routed and the queue and candidates stay as they
    // were.
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    m_bLighten = 0;
    if (m_JobQueue.empty())
        return 0;
    // The flag reflects the queue at the start of the step. It therefore stays 1 after the last
    // job has been passed on, until a later step finds the queue empty.
    m_bLighten = 1;
    SelectTarget();
    // With no candidate the job keeps its place at the head and is tried again on the next step.
    if (m_Candidates.empty())
        return 0;
    if (CGLElement* pTarget = ChooseTarget())
        ForwardJobRequest(pTarget);
    // A step with candidates was a routing step, also when the pattern chose none of them.
    return 1;
}

void CGLJobRequestRouter::AddCandidate(CGLElement* pElement)
{
    m_Candidates.push_back(pElement);
    // Records that the receiver whose turn it is can be chosen in this step. Round robin searches
    // for the remembered name only when this flag is set.
    if (pElement->m_strName == m_strNextTarget)
        m_bNextTarget = 1;
}

bool CGLJobRequestRouter::IsAvailableManager(CGLElement* pElement)
{
    // The cast is unchecked, so the caller must already know that the element is a job manager, as
    // SelectTarget does.
    auto* pManager = static_cast<CGLJobManager*>(pElement);
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    // Without a document, or in a mode other than 1, the manager decides for itself. In mode 1 it
    // is available when a worker waits or when it has no ready jobs: two ready jobs and no waiting
    // worker rule it out, two ready jobs and one waiting worker do not.
    if (pDoc == nullptr || pDoc->GetModelMode() != 1)
        return pManager->AcceptsRoutedJob();
    // Mode 1 lets a manager with waiting workers take more.
    return !pManager->GetWaitingWorkers().empty() || pManager->CountReadyJobs(std::string()) == 0;
}

void CGLJobRequestRouter::SelectTarget()
{
    // Both results of the previous step are reset together, since the flag says something about
    // this very list.
    m_Candidates.clear();
    m_bNextTarget = 0;
    // The head job's load is looked up once per step, when a manager's batch is to be compared.
    bool bLoadLooked = false;
    CGLElement* pLoad = nullptr;
    KeepReceivers();
    for (CGLElement* p : m_Receivers)
    {
        // Only the key counts here; the mapped value is not looked at. The test comes before the
        // force mode, so forced routing does not bring an excluded receiver back.
        if (m_ExclusionMap.count(p->m_strName) != 0)
            continue;
        if (CachedCast<CGLJobManager>(p) != nullptr)
        {
            // Forced routing skips both the batch comparison and the availability test, so a busy
            // manager or one of another batch becomes a candidate too.
            if (!m_bForceRoutingMode)
            {
                if (m_bCompareBatchID && !m_JobQueue.empty())
                {
                    if (!bLoadLooked && m_pDocument != nullptr)
                        pLoad = m_pDocument->FindElementByName(m_JobQueue.front()->m_strLoadName);
                    // Set even when the lookup found nothing, so a missing load is not searched
                    // for again at each further manager.
                    bLoadLooked = true;
                    // A load that no longer exists has no batch to match: no manager takes it.
                    if (pLoad == nullptr || pLoad->GetBatchID() != p->GetBatchID())
                        continue;
                }
                if (!IsAvailableManager(p))
                    continue;
            }
            AddCandidate(p);
        }
        else if (CachedCast<CGLJobRequestRouter>(p) != nullptr)
            AddCandidate(p);
    }
}

// Rebuilds the receiver list only when the connection change counter differs from the one noted
// last time, or after a deletion has marked the list unknown. In other steps the connections are
// not walked.
void CGLJobRequestRouter::KeepReceivers()
{
    if (m_bReceiversKnown && m_nReceiverLinks == GetConnectionChanges())
        return;
    m_bReceiversKnown = true;
    m_nReceiverLinks = GetConnectionChanges();
    m_Receivers.clear();
    // Connection order is kept, and it becomes the round robin order and the order that decides
    // ties for the nearest pattern.
    for (CConnectionPos pos = FindConnection(this, kRequestConnect); pos;)
        if (CGLElement* p = GetNextConnection(kRequestConnect, pos))
            m_Receivers.push_back(p);
}

CGLElement* CGLJobRequestRouter::ChooseTarget()
{
    if (m_Candidates.empty())
        return nullptr;
    switch (m_nRoutingPattern)
    {
    case ROUND_ROBIN:
    {
        // With candidates A, B, C and B remembered, i becomes 1, B is returned and C is
        // remembered. The next step returns C, and the index wraps to 0 so that A is remembered.
        std::size_t i = 0;
        if (m_bNextTarget)
            while (i < m_Candidates.size() && m_Candidates[i]->m_strName != m_strNextTarget)
                ++i;
        // If the remembered receiver is not a candidate now, the turn starts again at the first
        // one.
        if (i >= m_Candidates.size())
            i = 0;
        const std::size_t nNext = i + 1 < m_Candidates.size() ? i + 1 : 0;
        // The name is kept rather than an index, because the candidate list can have other members
        // and another length in the next step.
        m_strNextTarget = m_Candidates[nNext]->m_strName;
        return m_Candidates[i];
    }
    case RANDOM:
        return PickRandomTarget();
    case NEAREST:
    {
        CGLElement* pRequester =
            m_pDocument != nullptr && !m_JobQueue.empty()
                ? m_pDocument->FindElementByName(m_JobQueue.front()->m_strRequesterName)
                : nullptr;
        // A requester that is gone or was never found gives no point to measure from, so the
        // choice is random instead.
        if (pRequester == nullptr)
            return PickRandomTarget();
        float x0 = 0.0f, h0 = 0.0f, y0 = 0.0f;
        // The three results come as x, height and y. The height is ignored, so nearness is
        // measured in the floor plan only.
        pRequester->GetBoxMax(&x0, &h0, &y0);
        double dBest = 1.0e35;
        CGLElement* pBest = nullptr;
        for (CGLElement* p : m_Candidates)
        {
            float x = 0.0f, h = 0.0f, y = 0.0f;
            // A manager is reached at its own position.
            if (CachedCast<CGLJobManager>(p) != nullptr)
                p->GetLabelPosition(&x, &h, &y);
            else
                p->GetBoxMin(&x, &h, &y);
            const double dx = static_cast<double>(x) - x0, dy = static_cast<double>(y) - y0;
            // The squared distance is enough for comparing: offsets of 3 and 4 give 25, which
            // beats 36 just as 5 beats 6.
            const double d = dx * dx + dy * dy;
            // The strict comparison keeps the earlier candidate when two are equally far away.
            if (d < dBest)
            {
                dBest = d;
                pBest = p;
            }
        }
        return pBest != nullptr ? pBest : PickRandomTarget();
    }
    default:
        return nullptr;
    }
}

CGLElement* CGLJobRequestRouter::PickRandomTarget()
{
    if (m_Candidates.empty())
        return nullptr;
    // Scales the random number to an index by multiplying before the integer division. If the
    // maximum were 99, a draw of 50 among three candidates would give 150 / 100, index 1, and a
    // draw of 99 would give 297 / 100, index 2.
    const auto n = static_cast<std::size_t>(qrand::Next()) * m_Candidates.size() /
                   (static_cast<std::size_t>(qrand::RAND_MAXIMUM) + 1);
    return m_Candidates[std::min(n, m_Candidates.size() - 1)];
}

void CGLJobRequestRouter::ForwardJobRequest(CGLElement* pTarget)
{
    // A target that cannot receive requests leaves the job at the head of the queue, because this
    // test comes before the job is taken out.
    auto* pReceiver = CachedCast<CJobRequestReceiver>(pTarget);
    if (pReceiver == nullptr || m_JobQueue.empty())
        return;
    // The job is moved out first, since popping the entry would otherwise destroy it.
    std::unique_ptr<CJobInfo> p = std::move(m_JobQueue.front());
    m_JobQueue.pop_front();
    // The raise is added to the job itself, so routers in a row add up: raises of 2 and 3 turn
    // priority 1 into 6.
    p->m_nPriority += m_nAddPriorityLevel;
    // Releasing the pointer hands ownership to the receiver, which puts the job behind its waiting
    // ones when it is itself a router. The job must not be touched after this call.
    pReceiver->RequestJob(p.release(), false);
}

CGLElement* CGLJobRequestRouter::FindBatchOperator()
{
    // The function passed in walks "ControlConnect1" in order and gives the first batch operator,
    // or null when there is none.
    return m_BatchOperator.Get(*this,
                               [this]() -> CGLElement*
                               {
                                   for (CConnectionPos pos = FindConnection(this, kControlConnect);
                                        pos;)
                                       if (CGLElement* p = GetNextConnection(kControlConnect, pos))
                                           if (dynamic_cast<CGLBatchOperator*>(p) != nullptr)
                                               return p;
                                   return nullptr;
                               });
}

int CGLJobRequestRouter::ResetForRun()
{
    DropQueuedJobs();
    m_Candidates.clear();
    // Exclusions last for one run only and have to be entered again after a reset. The routing
    // properties and the remembered next target are kept.
    m_ExclusionMap.clear();
    return 1;
}

void CGLJobRequestRouter::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    m_BatchOperator.OnElementDeleted(pGone);
    m_Candidates.erase(std::remove(m_Candidates.begin(), m_Candidates.end(), pGone),
                       m_Candidates.end());
    // The kept list is discarded as a whole and rebuilt at the next selection, so no pointer to
    // the deleted element stays behind.
    if (std::find(m_Receivers.begin(), m_Receivers.end(), pGone) != m_Receivers.end())
    {
        m_bReceiversKnown = false;
        m_Receivers.clear();
    }
}

namespace
{
// The undo record of a router: the element's record and the candidates of its last routing.
class CRouterUndoState : public CElementUndoState
{
public:
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        // The record outlives the step that filled it, so its own copies of the pointer must go as
        // well, or a later restore would bring back a dead candidate.
        std::erase(m_Candidates, pElement);
    }
    std::vector<CGLElement*> m_Candidates;
};
} // namespace

CElementUndoState* CGLJobRequestRouter::CreateUndoState()
{
    auto* p = new CRouterUndoState;
    p->Clear();
    return p;
}

void CGLJobRequestRouter::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    if (auto* p = dynamic_cast<CRouterUndoState*>(&state))
        p->m_Candidates = m_Candidates;
}

void CGLJobRequestRouter::RestoreUndoState(CElementUndoState& state)
{
    // The record takes the present state in exchange, so that the same record undoes and redoes.
    CRouterUndoState now;
    now.Clear();
    // The present state has to be captured before the next call overwrites it.
    SaveUndoState(now);
    ApplyUndoState(state);
    // After the swap the record holds the candidates that were current until now, ready for the
    // opposite operation.
    if (auto* p = dynamic_cast<CRouterUndoState*>(&state))
        std::swap(m_Candidates, p->m_Candidates);
    state.CopyFrom(now);
}

// ---- Record ----

void CGLJobRequestRouter::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    const int nVer =
        ar.SerializeVersion(bLoading ? ROUTER_VERSION : m_nRecordVersion, "CGLJobRequestRouter");
    // Fields are read and written in this order, each only if the record version reaches the given
    // one. Changing the order would make stored models unreadable.
    ar.Field(nVer, ROUTER_V1, m_nRoutingPattern);
    ar.Field(nVer, ROUTER_V1, m_bForceRoutingMode);
    ar.Field(nVer, ROUTER_V2_PRIORITY, m_nAddPriorityLevel);
    if (nVer >= ROUTER_V3_QUEUE)
    {
        ar.Field(m_bNextTarget);
        ar.Field(m_strNextTarget);
        if (!bLoading)
        {
            ar.WriteCount(static_cast<std::uint32_t>(m_JobQueue.size()));
            for (const auto& p : m_JobQueue)
                ar.WriteObject(p.get());
            ar.WriteObjectList(m_Candidates);
            ar.WriteCount(static_cast<std::uint32_t>(m_ExclusionMap.size()));
            for (const auto& [strKey, strValue] : m_ExclusionMap)
                ar << strKey << strValue;
        }
        else
        {
            DropQueuedJobs();
            const std::uint32_t nJobs = ar.ReadCount();
            ar.CheckCount(nJobs, 2);
            for (std::uint32_t i = 0; i < nJobs; ++i)
            {
                auto* pJob = static_cast<CJobInfo*>(ar.ReadObject(RUNTIME_CLASS(CJobInfo)));
                // Empty entries are skipped, so the queue can end up shorter than the stored
                // count.
                if (pJob == nullptr)
                    continue;
                // A damaged file naming one job twice is refused before anything owns it twice.
                ar.ClaimOwnership(pJob);
                m_JobQueue.emplace_back(pJob);
            }
            // The list is read aside and then filtered: null entries and the router itself are
            // left out, since a router that is its own candidate would pass jobs back to itself.
            std::vector<CGLElement*> read;
            ar.ReadObjectList(read);
            m_Candidates.clear();
            for (CGLElement* p : read)
                if (p != nullptr && p != this)
                    m_Candidates.push_back(p);
            const std::uint32_t nPairs = ar.ReadCount();
            ar.CheckCount(nPairs, 2);
            m_ExclusionMap.clear();
            for (std::uint32_t i = 0; i < nPairs; ++i)
            {
                std::string strKey, strValue;
                ar >> strKey >> strValue;
                // If a key occurs twice in the record, the later value stays.
                m_ExclusionMap[strKey] = strValue;
            }
        }
        ar.Field(m_bCompareBatchID);
    }
    else if (bLoading)
    {
        // An older record holds none of these fields, so they are reset here. Otherwise a router
        // that was already in use would keep its former queue and candidates after loading.
        DropQueuedJobs();
        m_Candidates.clear();
        m_ExclusionMap.clear();
        m_bNextTarget = 0;
        m_strNextTarget.clear();
        m_bCompareBatchID = 0;
        if (nVer < ROUTER_V2_PRIORITY)
            m_nAddPriorityLevel = 0;
    }
    m_nVersion = ROUTER_VERSION;
}

// ---- Properties and type defaults ----

void CGLJobRequestRouter::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // The base class adds these entries, so they can be removed only after its call.
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"})
        RemovePropertyByName(list, psz);
    using R = CGLJobRequestRouter;
    AddIntProperty(list, "AddPriorityLevel", &R::GetAddPriorityLevel, &R::SetAddPriorityLevel);
    AddIntProperty(list, "RoutingPattern", &R::GetRoutingPattern, &R::SetRoutingPattern);
    AddBoolProperty(list, "ForceRoutingMode", &R::GetForceRoutingMode, &R::SetForceRoutingMode);
    AddBoolProperty(list, "CompareBatchID", &R::GetCompareBatchID, &R::SetCompareBatchID);
}

void CGLJobRequestRouter::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLJobRequestRouter::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, JOB_REQUEST_ROUTER_SECTION, this, 1);
}

// ---- Drawing ----

void CGLJobRequestRouter::ShowContextMenu()
{
    TrackElementMenu(3, 455, this);
}

void CGLJobRequestRouter::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Selected, it shows the selection colour as every element does.
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        const float L = m_fLength, H = m_fHeight, W = m_fWidth;
        glTranslatef(0.0f, H * 0.5f, 0.0f);
        // Rotations accumulate: the first box stands at 45 degrees and the second at 90, which
        // together give a star-shaped body.
        for (int i = 0; i < 2; ++i)
        {
            glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
            DrawBox(L, H, W, 1);
        }
        DrawCone(0.8 * L, H, 6, 1);
        // Half a turn about the x axis points the second cone downwards, as the mirror image of
        // the first.
        glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
        DrawCone(0.8 * L, H, 6, 1);
    }
    glPopMatrix();
}
