#include "CarTestKit.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/Box.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>

namespace
{
// A dispatcher with input sections on their own tracks and output sections as destinations.
struct CDispatchModel
{
    CDispatchModel()
    {
        pDispatcher =
            model.Add(new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", 0, &model.m_doc));
    }
    CGLInputSection* AddInput(const std::string& strName)
    {
        CGLCarTrackBase* pTrack = model.AddTrack("TRACK_" + strName, 4.0f);
        auto* p =
            model.Add(new CGLInputSection(1.0f, 0.0f, 0.0f, strName, 0, &model.m_doc, pTrack));
        pTrack->AttachInStation(p);
        AddNamedConnectionPair(ControlConnectName(1), pDispatcher, p);
        return p;
    }
    CGLOutputSection* AddOutput(const std::string& strName, const std::string& strGroup = {})
    {
        auto* p =
            model.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, strName, 0, &model.m_doc, nullptr));
        p->SetGroupName(strGroup);
        AddNamedConnectionPair(ControlConnectName(2), pDispatcher, p);
        return p;
    }
    // A load waiting at the input section for the destination.
    CTestLoad* Wait(CGLInputSection* pInput, const std::string& strLoad,
                    const std::string& strDestination)
    {
        CTestLoad* p = model.AddLoad(strLoad);
        p->m_strDestination = strDestination;
        pInput->m_pHeldObject1 = p;
        CGLAGVcontroller::CreateJobsForWork(pInput, p);
        return p;
    }
    // An unloading platform made on a track of its own by the track's command, linked as a
    // destination.
    CGLDePalletizingStation2* AddPlatform(const std::string& strTrack, const std::string& strGroup)
    {
        CGLCarTrackBase* pTrack = model.AddTrack(strTrack, 4.0f);
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pTrack);
        EXPECT_TRUE(model.m_doc.OnCreationCommand(33894));
        auto* p = dynamic_cast<CGLDePalletizingStation2*>(pTrack->GetOutStation());
        EXPECT_NE(p, nullptr);
        if (p == nullptr)
            return nullptr;
        p->SetPlatformGroup(strGroup);
        AddNamedConnectionPair(ControlConnectName(2), pDispatcher, p);
        return p;
    }
    // Cars sent by their distance to the input section "IN", which stands 10 m along a 20 m
    // track of its own, and the destination "OUT".
    CGLInputSection* AddInputHalfwayAlongItsTrack()
    {
        pDispatcher->SetAssignMode(1);
        CGLInputSection* p = AddInput("IN");
        AsCarTrack(p->m_pParentDevice)->m_fLength = 20.0f;
        p->SetLocalX(10.0f);
        AddOutput("OUT");
        return p;
    }
    void StepDispatcher() { pDispatcher->TransferStep(0.1f, 0, nullptr); }
    // Loads L1 at IN1 and L2 at IN2 both bound for OUT, L1 (of the bar code given, if any) given
    // a car, picked up and arrived at OUT.
    void FirstOfTwoLoadsArrived(CTestLoad*& pFirst, CGLOutputSection*& pOut,
                                const char* pszBarCode = nullptr)
    {
        CGLInputSection* pIn1 = AddInput("IN1");
        CGLInputSection* pIn2 = AddInput("IN2");
        pOut = AddOutput("OUT");
        pFirst = Wait(pIn1, "L1", "OUT");
        if (pszBarCode != nullptr)
            pFirst->SetBarCode(pszBarCode);
        Wait(pIn2, "L2", "OUT");
        StepDispatcher();
        StepDispatcher();
        ASSERT_EQ(pDispatcher->GetAssignedJobs().size(), 1u);
        EXPECT_TRUE(pDispatcher->NoteLoadPickedUp(pFirst));
        pIn1->m_pHeldObject1 = nullptr; // the car took it
        ASSERT_EQ(pOut->AddBox(pFirst), 1);
        ASSERT_EQ(pDispatcher->GetArrivedJobs().size(), 1u);
    }

    CCarModel model;
    CGLAGVcontroller* pDispatcher = nullptr;
};

TEST(AGVcontroller, JobOrderModeDecidesWhetherABlockedHeadJobHoldsTheOthers)
{
    // Any mode but 0 visits every job; only modes 0 and 1 let a car come for an assigned one.
    for (const int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        CDispatchModel m;
        m.pDispatcher->SetJobOrderMode(nMode);
        CGLInputSection* pIn1 = m.AddInput("IN1");
        CGLInputSection* pIn2 = m.AddInput("IN2");
        m.AddOutput("OUT1");
        m.Wait(pIn1, "L1", "NOWHERE");
        CTestLoad* pSecond = m.Wait(pIn2, "L2", "OUT1");
        m.StepDispatcher();
        EXPECT_EQ(m.pDispatcher->GetAssignedJobs().size(), nMode == 0 ? 0u : 1u);
        EXPECT_EQ(AsCarTrack(pIn2->m_pParentDevice)->GetCalls().size(), nMode == 0 ? 0u : 1u);
        EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), nMode == 0 ? 2u : 1u);
        EXPECT_EQ(m.pDispatcher->AcceptsCarFor(pSecond), nMode == 1);
    }
}

// A load handed to an input section in single mode gives its dispatcher a job; in double mode
// it enters the second place and the dispatcher hears nothing.
TEST(AGVcontroller, AnInputSectionTellsOfAnArrivalInSingleModeOnly)
{
    for (const int bDouble : {0, 1})
    {
        SCOPED_TRACE(bDouble);
        CDispatchModel m;
        CGLInputSection* pIn = m.AddInput("IN");
        pIn->SetDoubleMode(bDouble);
        CTestLoad* pLoad = m.model.AddLoad("L1");
        ASSERT_EQ(pIn->AddBox(pLoad), 1);
        EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), bDouble ? 0u : 1u);
    }
}

// Loads bound for an unloading platform get their car as those for an output section: the job
// starts, the later one is not held behind it, and a platform is a member of its group.
TEST(AGVcontroller, AnUnloadingPlatformIsADestinationLikeAnOutputSection)
{
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInput("IN");
    CGLDePalletizingStation2* pPlatform = m.AddPlatform("TRACK_P", "G");
    ASSERT_NE(pPlatform, nullptr);
    m.AddOutput("OUT");
    EXPECT_EQ(m.pDispatcher->m_bLighten, 0);
    CTestLoad* pFirst = m.Wait(pIn, "L1", pPlatform->m_strName);
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
    EXPECT_EQ(AsCarTrack(pIn->m_pParentDevice)->GetCalls().size(), 1u);
    EXPECT_EQ(m.pDispatcher->m_bLighten, 1) << "lit while jobs are open";
    m.Wait(pIn, "L2", "OUT");
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(m.pDispatcher->GetAssignedJobs().size(), 2u);
    // The platform's notices carry the job on to its end.
    ASSERT_TRUE(m.pDispatcher->NoteLoadPickedUp(pFirst));
    CGLAGVcontroller::NotifyAGVWorkArrived(pPlatform, pFirst);
    ASSERT_EQ(m.pDispatcher->GetArrivedJobs().size(), 1u);
    CGLAGVcontroller::NotifyAGVWorkLeft(pPlatform, pFirst);
    EXPECT_TRUE(m.pDispatcher->GetArrivedJobs().empty());
    m.pDispatcher->DropJobsForLoad(pIn->GetHeldObject1());
    m.StepDispatcher();
    EXPECT_EQ(m.pDispatcher->m_bLighten, 0) << "no job open";

    // A group of a platform and an output section, served in link order.
    CDispatchModel g;
    g.pDispatcher->SetDestinationMode(2);
    g.pDispatcher->SetJobOrderMode(1);
    g.pDispatcher->SetMaxJobsPerDestination(5);
    CGLInputSection* pGroupIn = g.AddInput("IN");
    CGLDePalletizingStation2* pMember = g.AddPlatform("TRACK_P", "G");
    ASSERT_NE(pMember, nullptr);
    g.AddOutput("OUT_G", "G");
    std::vector<std::string> chosen;
    for (const char* psz : {"A", "B", "C"})
    {
        CTestLoad* pLoad = g.Wait(pGroupIn, psz, "G");
        g.StepDispatcher();
        chosen.push_back(pLoad->m_strDestination);
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{pMember->m_strName, "OUT_G", pMember->m_strName}));
}

TEST(AGVcontroller, OneOpenJobPerDestinationUntilItsLoadLeft)
{
    CDispatchModel m;
    CGLInputSection* pIn1 = m.AddInput("IN1");
    CGLInputSection* pIn2 = m.AddInput("IN2");
    CGLOutputSection* pOut = m.AddOutput("OUT");
    CTestLoad* pFirst = m.Wait(pIn1, "L1", "OUT");
    CTestLoad* pSecond = m.Wait(pIn2, "L2", "OUT");
    m.StepDispatcher();
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
    // A load leaving while no job of the dispatcher has arrived keeps its marks.
    pSecond->SetFlagWord(0, 4u);
    CGLAGVcontroller::NotifyAGVWorkLeft(pOut, pSecond);
    EXPECT_EQ(pSecond->GetFlagWord(0), 4u);
    EXPECT_TRUE(m.pDispatcher->AcceptsCarFor(pFirst));
    EXPECT_TRUE(m.pDispatcher->NoteLoadPickedUp(pFirst));
    pFirst->SetFlagWord(0, 4u | 1u);
    CGLAGVcontroller::NotifyAGVWorkArrived(pOut, pFirst);
    m.StepDispatcher();
    EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "the first load is still there";
    CGLAGVcontroller::NotifyAGVWorkLeft(pOut, pFirst);
    EXPECT_EQ(m.pDispatcher->GetArrivedJobs().size(), 0u);
    // Only the dispatcher's own mark goes.
    EXPECT_EQ(pFirst->GetFlagWord(0), 1u);
    m.StepDispatcher();
    EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), 0u);
    EXPECT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
}

// A load deleted while it stands at its destination leaves that destination free for the next
// job, as a load that went on does.
TEST(AGVcontroller, ALoadDeletedAtItsDestinationFreesIt)
{
    CDispatchModel m;
    CTestLoad* pFirst = nullptr;
    CGLOutputSection* pOut = nullptr;
    ASSERT_NO_FATAL_FAILURE(m.FirstOfTwoLoadsArrived(pFirst, pOut));
    m.model.m_doc.RemoveElement(pFirst, 1);
    EXPECT_EQ(pOut->m_pHeldObject1, nullptr);
    EXPECT_TRUE(m.pDispatcher->GetArrivedJobs().empty());
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty()) << "the second load's job is given a car";
    EXPECT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
}

// A load a worker takes off its destination by its bar code frees that destination for the
// next job, as one that went on does.
TEST(AGVcontroller, ALoadTakenOffItsDestinationByAWorkerFreesIt)
{
    CDispatchModel m;
    CTestLoad* pFirst = nullptr;
    CGLOutputSection* pOut = nullptr;
    ASSERT_NO_FATAL_FAILURE(m.FirstOfTwoLoadsArrived(pFirst, pOut, "B1"));
    m.StepDispatcher();
    EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "the first load is still there";
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(pOut->FindWorkByBarCode(&pTaken, "B1"), 1);
    EXPECT_EQ(pTaken, pFirst);
    EXPECT_EQ(pOut->IsOccupied(), 0);
    EXPECT_TRUE(m.pDispatcher->GetArrivedJobs().empty());
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty()) << "the second load's job is given a car";
    EXPECT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
}

TEST(AGVcontroller, GroupMembersInTurnAndTheLoadRelabelled)
{
    CDispatchModel m;
    m.pDispatcher->SetDestinationMode(2);
    m.pDispatcher->SetJobOrderMode(1);
    m.pDispatcher->SetMaxJobsPerDestination(5);
    CGLInputSection* pIn = m.AddInput("IN");
    for (const char* psz : {"M1", "M2", "M3"})
        m.AddOutput(psz, "G");
    m.AddOutput("OTHER", "H");
    std::vector<std::string> chosen;
    for (int i = 0; i < 4; ++i)
    {
        CTestLoad* pLoad = m.Wait(pIn, "L" + std::to_string(i), "G");
        m.StepDispatcher();
        chosen.push_back(pLoad->m_strDestination);
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"M1", "M2", "M3", "M1"}));
}

TEST(AGVcontroller, AWaitingJobsChosenMemberAndTheLastChosenGoIntoTheRecord)
{
    CDispatchModel m;
    m.pDispatcher->SetDestinationMode(2);
    m.pDispatcher->SetJobOrderMode(1);
    CGLInputSection* pIn = m.AddInput("IN");
    std::vector<CGLOutputSection*> members;
    for (const char* psz : {"M1", "M2", "M3"})
        members.push_back(m.AddOutput(psz, "G"));
    for (int i = 0; i < 4; ++i)
    {
        m.Wait(pIn, "L" + std::to_string(i), "G");
        m.StepDispatcher();
    }
    // Every member has its one open job: the fourth waits on the member after M3, M1.
    ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 3u);
    ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u);
    // A deleted member leaves the turn: once the load on M2 left, the waiting job goes there.
    m.model.m_doc.RemoveElement(members[0], 1);
    CTestLoad* pOnM2 = m.model.AddLoad("L1");
    ASSERT_TRUE(m.pDispatcher->NoteLoadPickedUp(pOnM2));
    CGLAGVcontroller::NotifyAGVWorkArrived(members[1], pOnM2);
    CGLAGVcontroller::NotifyAGVWorkLeft(members[1], pOnM2);
    m.StepDispatcher();
    ASSERT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(pIn->GetHeldObject1()->m_strDestination, "M2");
    // A fifth waits on M3 (the one after M2); its choice and the group's last go on record.
    m.Wait(pIn, "L4", "G");
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u);
    m.pDispatcher->RemoveConnectionsNamed(std::string());
    CArchive out;
    m.pDispatcher->Serialize(out);
    CArchive in(out.GetBuffer());
    CGLAGVcontroller copy;
    copy.Serialize(in);
    ASSERT_EQ(copy.GetNewJobs().size(), 1u);
    EXPECT_EQ(copy.GetNewJobs().front()->GetStringParam("strDestinationName"), "M3");
    EXPECT_EQ(copy.GetAssignedJobs().back()->GetStringParam("strDestinationName"), "M2");
    // Read again over what it holds: the record's jobs replace them.
    CArchive again(out.GetBuffer());
    copy.Serialize(again);
    EXPECT_EQ(copy.GetNewJobs().size(), 1u);
    EXPECT_EQ(copy.GetAssignedJobs().size(), m.pDispatcher->GetAssignedJobs().size());
}

TEST(AGVcontroller, DeletedLoadLeavesNoJobAndRecordKeepsTheJobs)
{
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInput("IN");
    m.AddOutput("OUT");
    CTestLoad* pGone = m.Wait(pIn, "GONE", "OUT");
    EXPECT_EQ(m.pDispatcher->m_bLighten, 1) << "lit at the next drawing, before any step";
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
    pIn->OnElementDeleted(pGone);
    EXPECT_TRUE(m.pDispatcher->GetAssignedJobs().empty());
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(m.pDispatcher->m_bLighten, 0) << "no job left open";

    CGLAGVcontroller source;
    source.SetAssignMode(1);
    CTestLoad kept("KEPT");
    kept.m_strDestination = "OUT";
    source.CreateJob(pIn, &kept);
    CArchive out;
    source.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLAGVcontroller copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetAssignMode(), 1);
    EXPECT_EQ(copy.m_bLighten, 1) << "a model reopened with an open job shows it lit";
    ASSERT_EQ(copy.GetNewJobs().size(), 1u);
    EXPECT_EQ(copy.GetNewJobs().front()->GetStringParam("strWorkName"), "KEPT");
    EXPECT_EQ(copy.GetNewJobs().front()->GetStringParam("strInputDeviceName"), "IN");
    EXPECT_EQ(copy.GetNewJobs().front()->GetStringParam("strDestinationName"), "OUT");
}

TEST(AGVcontroller, SendsTheNearestAvailableCar)
{
    CScopedMessageRecorder messages;
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInputHalfwayAlongItsTrack();
    CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
    CGLCar* pFar = m.model.AddCar("FAR", pTrack, 1.0f);
    CGLCar* pNear = m.model.AddCar("NEAR", pTrack, 6.0f);
    for (CGLCar* p : {pFar, pNear})
        AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, p);
    CTestLoad* pLoad = m.Wait(pIn, "L", "OUT");
    m.StepDispatcher();
    EXPECT_EQ(pNear->GetJobState(), CGLCar::JOB_TO_PICKUP);
    EXPECT_EQ(pNear->m_strDestination, "IN");
    EXPECT_EQ(pFar->GetJobState(), CGLCar::JOB_IDLE);
    EXPECT_NE(pLoad->GetFlagWord(0) & 4u, 0u);
}

// A car whose delivery station is deleted while it carries a load goes idle keeping the load: the
// dispatcher does not send it for the next load (it could not take it, and would stand at the
// input for good with the job), but the free car behind it.
TEST(AGVcontroller, ACarStillHoldingALoadWhoseStationWasDeletedIsNotSent)
{
    CScopedMessageRecorder messages;
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInputHalfwayAlongItsTrack();
    CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
    auto* pAway =
        m.model.Add(new CGLOutputSection(18.0f, 0.0f, 0.0f, "AWAY", 0, &m.model.m_doc, pTrack));
    ASSERT_EQ(pTrack->AttachOutStation(pAway), 1);
    CGLCar* pFar = m.model.AddCar("FAR", pTrack, 1.0f);
    CGLCar* pNear = m.model.AddCar("NEAR", pTrack, 6.0f);
    for (CGLCar* p : {pFar, pNear})
        AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, p);
    CTestLoad* pKept = m.model.AddLoad("KEPT");
    pKept->m_strDestination = "AWAY";
    pNear->FireJob(0);
    pNear->FireJob(4);
    ASSERT_EQ(pNear->TakeLoad(pKept), 1);
    m.model.m_doc.RemoveElement(pAway, 1); // as a deletion while the model runs: for good
    pNear->TransferStep(0.1f, 0, nullptr);
    pNear->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pNear->GetJobState(), CGLCar::JOB_IDLE);
    ASSERT_EQ(pNear->GetHeldObject1(), pKept);
    m.Wait(pIn, "L", "OUT");
    m.StepDispatcher();
    EXPECT_EQ(pFar->GetJobState(), CGLCar::JOB_TO_PICKUP);
    EXPECT_EQ(pFar->m_strDestination, "IN");
    EXPECT_EQ(pNear->GetJobState(), CGLCar::JOB_IDLE);
    EXPECT_EQ(pNear->GetHeldObject1(), pKept);
}

// Of two cars the nearer is sent only while it is free: idle, parked, evading, or returning home
// when it says a returning car is free; and only when it serves the input section's
// JobRequestGroup. Otherwise the farther one goes.
TEST(AGVcontroller, TheNearerCarIsSentOnlyWhenItIsFreeAndOfTheSectionsGroup)
{
    struct SCase
    {
        const char* pszCase;
        std::vector<int> inputs; // brings the nearer car into its job state
        int nFlags;
        const char* pszGroup; // of the nearer car; the input section's and the farther car's is "A"
        bool bNearerSent;
    };
    const int nBoth = CGLCar::CAR_FORWARD_ROUTES | CGLCar::CAR_BACKWARD_ROUTES;
    const int nReturningFree = nBoth | CGLCar::CAR_RETURNING_AVAILABLE;
    for (const SCase& c :
         {SCase{"idle", {}, nBoth, "A", true}, SCase{"parked", {7}, nBoth, "A", true},
          SCase{"evading", {7, 12}, nBoth, "A", true},
          SCase{"returning, free", {0, 16}, nReturningFree, "A", true},
          SCase{"returning", {0, 16}, nBoth, "A", false},
          SCase{"to its pickup", {0}, nReturningFree, "A", false},
          SCase{"at its pickup", {0, 4}, nReturningFree, "A", false},
          SCase{"delivering", {0, 4, 5}, nReturningFree, "A", false},
          SCase{"of another group", {}, nBoth, "B", false},
          SCase{"of no group", {}, nBoth, "", false}})
    {
        SCOPED_TRACE(c.pszCase);
        CScopedMessageRecorder messages;
        CDispatchModel m;
        CGLInputSection* pIn = m.AddInputHalfwayAlongItsTrack();
        pIn->SetJobRequestGroupText("A");
        CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
        CGLCar* pFar = m.model.AddCar("FAR", pTrack, 1.0f);
        CGLCar* pNear = m.model.AddCar("NEAR", pTrack, 6.0f);
        pFar->SetFlags(nBoth);
        pFar->SetJobRequestGroup("A");
        pNear->SetFlags(c.nFlags);
        pNear->SetJobRequestGroup(c.pszGroup);
        for (const int nInput : c.inputs)
            pNear->FireJob(nInput);
        const int nNearState = pNear->GetJobState();
        for (CGLCar* p : {pFar, pNear})
            AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, p);
        m.Wait(pIn, "L", "OUT");
        m.StepDispatcher();
        ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
        EXPECT_EQ(pNear->GetJobState(), c.bNearerSent ? CGLCar::JOB_TO_PICKUP : nNearState);
        EXPECT_EQ(pFar->GetJobState(), c.bNearerSent ? CGLCar::JOB_IDLE : CGLCar::JOB_TO_PICKUP);
        EXPECT_EQ((c.bNearerSent ? pNear : pFar)->m_strDestination, "IN");
    }
}

// Asked through the element base for a linked element by name, the dispatcher answers its
// input sections and destinations; its cars and unlinked elements are not found.
TEST(AGVcontroller, TheElementLookupByNameFindsInputsAndDestinations)
{
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInput("IN");
    CGLOutputSection* pOut = m.AddOutput("OUT");
    CGLCar* pCar = m.model.AddCar("CAR", AsCarTrack(pIn->m_pParentDevice), 1.0f);
    AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, pCar);
    m.model.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, "LOOSE", 0, &m.model.m_doc, nullptr));
    CGLElement* pBase = m.pDispatcher;
    EXPECT_EQ(pBase->GetControlConnectText("IN"), pIn);
    EXPECT_EQ(pBase->GetControlConnectText("OUT"), pOut);
    EXPECT_EQ(pBase->GetControlConnectText("CAR"), nullptr);
    EXPECT_EQ(pBase->GetControlConnectText("LOOSE"), nullptr);
    EXPECT_EQ(pBase->GetControlConnectText("in"), nullptr) << "names compare case and all";
}

// A call queued on the track of an input section goes to the first idle car that enters the
// track: the car heads for the section, the waiting load is marked as having a car on its way,
// and the car stops at the section's X (1.0, less the stop tolerance); the call is used up.
// Without a call an idle car drives past the section.
TEST(AGVcontroller, AnIdleCarEnteringATrackTakesItsQueuedCall)
{
    for (const bool bCall : {true, false})
    {
        SCOPED_TRACE(bCall);
        CDispatchModel m;
        CGLInputSection* pIn = m.AddInput("IN");
        CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
        m.AddOutput("OUT");
        CGLCarTrackBase* pBefore = m.model.AddTrack("BEFORE", 6.0f);
        CCarModel::Chain(pBefore, pTrack);
        CGLCar* pFirst = m.model.AddCar("FIRST", pBefore, 5.5f);
        CGLCar* pSecond = m.model.AddCar("SECOND", pBefore, 2.5f);
        CTestLoad* pLoad = nullptr;
        if (bCall)
        {
            pLoad = m.Wait(pIn, "L", "OUT");
            m.StepDispatcher();
            ASSERT_EQ(pTrack->GetCalls(), std::vector<std::string>{"IN"});
        }
        for (int i = 0; i < 30 && !pFirst->IsArrived(); ++i)
            m.model.Step();
        EXPECT_TRUE(pTrack->GetCalls().empty());
        ASSERT_EQ(pFirst->m_pParentDevice, pTrack);
        if (!bCall)
        {
            EXPECT_EQ(pFirst->GetJobState(), CGLCar::JOB_IDLE);
            EXPECT_GT(pFirst->GetLocalX(), 1.5f) << "drove past the section";
            continue;
        }
        EXPECT_EQ(pFirst->GetJobState(), CGLCar::JOB_AT_PICKUP) << "sent there and arrived";
        EXPECT_EQ(pFirst->m_strDestination, "IN");
        EXPECT_NE(pLoad->GetFlagWord(0) & 4u, 0u);
        EXPECT_NEAR(pFirst->GetLocalX(), 1.0f - 0.001f, 1e-5);
        EXPECT_TRUE(pFirst->IsArrived());
        EXPECT_EQ(pTrack->GetDestination(), "IN");
        EXPECT_EQ(pSecond->GetJobState(), CGLCar::JOB_IDLE);
    }
}
} // namespace

// A car the dispatcher sends for a load from another track is told to stop at the input section
// when it enters the section's track, and only while the dispatcher still accepts a car for the
// waiting load: in job order mode 2 it accepts none, and the car drives past the section.
TEST(AGVcontroller, ASentCarEnteringTheSectionsTrackStopsThereWhileTheDispatcherAcceptsIt)
{
    for (const int nJobOrder : {0, 2})
    {
        SCOPED_TRACE(nJobOrder);
        CScopedMessageRecorder messages;
        CDispatchModel m;
        m.pDispatcher->SetAssignMode(1);
        m.pDispatcher->SetJobOrderMode(nJobOrder);
        CGLInputSection* pIn = m.AddInput("IN");
        CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
        m.AddOutput("OUT");
        CGLCarTrackBase* pBefore = m.model.AddTrack("BEFORE", 6.0f);
        CCarModel::Chain(pBefore, pTrack);
        CGLCar* pCar = m.model.AddCar("CAR", pBefore, 3.0f);
        AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, pCar);
        m.Wait(pIn, "L", "OUT");
        m.StepDispatcher();
        ASSERT_EQ(pCar->GetJobState(), CGLCar::JOB_TO_PICKUP);
        ASSERT_EQ(pCar->IsStopOnTrackFlag(), 0) << "sent from another track";
        const bool bAccepted = nJobOrder == 0;
        for (int i = 0; i < 60 && !pCar->IsArrived() &&
                        !(pCar->m_pParentDevice == pTrack && pCar->GetLocalX() > 1.5f);
             ++i)
            m.model.Step();
        ASSERT_EQ(pCar->m_pParentDevice, pTrack);
        EXPECT_EQ(pCar->IsArrived() != 0, bAccepted);
        if (bAccepted)
        {
            EXPECT_NEAR(pCar->GetLocalX(), 1.0f - 0.001f, 1e-5);
            EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_AT_PICKUP);
        }
        else
        {
            EXPECT_GT(pCar->GetLocalX(), 1.5f) << "drove past the section";
            EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_TO_PICKUP);
        }
    }
}

TEST(AGVcontroller, ANewDispatcherIsASmallBoxWhoseWorldPointIsHalfItsHeightUp)
{
    CGLAGVcontroller d(1.0f, 2.0f, 3.0f, "D", 0, nullptr);
    EXPECT_FLOAT_EQ(d.m_fLength, 0.3f);
    EXPECT_FLOAT_EQ(d.m_fWidth, 0.3f);
    EXPECT_FLOAT_EQ(d.m_fHeight, 0.8f);
    EXPECT_FLOAT_EQ(d.GetWorldPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(d.GetWorldPositionZ(), 2.0f + 0.4f);
    EXPECT_FLOAT_EQ(d.GetWorldPositionY(), 3.0f);
}

// A car that has delivered its load takes over the pickup of a car of its dispatcher that is
// still on its way there when its own route to that pickup is shorter; the other car gives the
// job up and, when its dispatcher sends cars itself, returns home or parks as its flags say.
// When the other car is nearer, nothing is taken over.
TEST(AGVcontroller, ACarThatDeliveredTakesOverAPickupItReachesSooner)
{
    struct SCase
    {
        float fOtherX; // where on the second track the car on its way to IN stands
        bool bTakeOver;
        int nOtherFlags = 0;
        int nAssignMode = 0;
        int nOtherState = CGLCar::JOB_IDLE; // after giving the job up
    };
    // A ring of two tracks of 10 m: the delivery at 3 on the first, IN at 2 on the second.
    for (const SCase& c :
         {SCase{5.0f, true}, SCase{1.0f, false},
          SCase{5.0f, true, CGLCar::CAR_RETURN_HOME, 1, CGLCar::JOB_RETURNING},
          SCase{5.0f, true, CGLCar::CAR_PARK, 1, CGLCar::JOB_PARKED},
          SCase{5.0f, true, CGLCar::CAR_PARK | CGLCar::CAR_RETURN_HOME, 0, CGLCar::JOB_IDLE}})
    {
        SCOPED_TRACE(c.fOtherX * 1000 + c.nOtherFlags * 10 + c.nAssignMode);
        CScopedMessageRecorder messages;
        CDispatchModel m;
        m.model.m_doc.SetFixedStep(0.25);
        m.model.m_doc.SetMaxSubStep(0.25);
        CGLCarTrackBase* p1 = m.model.AddTrack("T1", 10.0f);
        CGLCarTrackBase* p2 = m.model.AddTrack("T2", 10.0f);
        CCarModel::Chain(p1, p2);
        CCarModel::Chain(p2, p1);
        auto* pOut =
            m.model.Add(new CGLOutputSection(3.0f, 0.0f, 0.0f, "OUT", 0, &m.model.m_doc, p1));
        p1->AttachOutStation(pOut);
        m.model.Add(new CGLInputSection(2.0f, 0.0f, 0.0f, "IN", 0, &m.model.m_doc, p2));
        CGLCar* pDelivering = m.model.AddCar("DELIVERING", p1, 1.0f);
        CGLCar* pOther = m.model.AddCar("OTHER", p2, c.fOtherX);
        pOther->SetSpeedProperty(0.001f); // it stays about where it is
        for (CGLCar* p : {pDelivering, pOther})
        {
            AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, p);
            p->SetFlags(CGLCar::CAR_FORWARD_ROUTES);
        }
        pDelivering->SetFlag(CGLCar::CAR_TAKE_OVER, true);
        pOther->SetFlag(c.nOtherFlags, true);
        pOther->CaptureHome();
        m.pDispatcher->SetAssignMode(c.nAssignMode);
        m.model.Start();
        pOther->StartJobTo("IN");
        ASSERT_TRUE(pOther->IsGoingToPickup());
        CTestLoad* pLoad = m.model.AddLoad("BOX");
        pLoad->m_strDestination = "OUT";
        pDelivering->FireJob(0);
        pDelivering->FireJob(4);
        ASSERT_EQ(pDelivering->TakeLoad(pLoad), 1);
        for (int i = 0; i < 80 && pOut->GetHeldObject1() != pLoad; ++i)
            m.model.Step();
        ASSERT_EQ(pOut->GetHeldObject1(), pLoad);
        if (c.bTakeOver)
        {
            EXPECT_TRUE(pDelivering->IsGoingToPickup());
            EXPECT_EQ(pDelivering->m_strDestination, "IN");
            EXPECT_EQ(pOther->GetJobState(), c.nOtherState);
            EXPECT_EQ(pOther->m_strDestination, "BASE");
            EXPECT_FALSE(messages.Contains(LoadResourceString(750)));
        }
        else
        {
            EXPECT_EQ(pDelivering->GetJobState(), CGLCar::JOB_IDLE);
            EXPECT_TRUE(pOther->IsGoingToPickup());
            EXPECT_EQ(pOther->m_strDestination, "IN");
        }
    }
}

// Records of older versions: before version 4 a switch word stands first, 1 meaning that the
// dispatcher sends its own cars; the job order mode, the jobs per destination and the
// destination mode come with versions 2, 3 and 5; the four job lists are always there.
TEST(AGVcontroller, RecordsOfOlderVersions)
{
    struct SCase
    {
        std::int32_t nVersion;
        std::int32_t nSwitch;
        int nAssign;
        int nOrder;
        int nMaxJobs;
        int nDestination;
    };
    for (const SCase& c : {SCase{1, 1, 1, 0, 1, 0}, SCase{1, 2, 0, 0, 1, 0},
                           SCase{3, 1, 1, 1, 3, 0}, SCase{5, -1, 1, 1, 3, 2}})
    {
        SCOPED_TRACE(c.nVersion);
        CGLAGVcontroller source;
        CArchive old;
        source.CGLElement::Serialize(old);
        old << c.nVersion;
        if (c.nVersion < 4)
            old << c.nSwitch;
        if (c.nVersion >= 2)
            old << std::int32_t(1);
        if (c.nVersion >= 3)
            old << std::int32_t(3);
        if (c.nVersion >= 4)
            old << std::int32_t(1) << std::int32_t(2);
        CMessage job;
        job.SetStringParam("strWorkName", "KEPT");
        job.SetStringParam("strInputDeviceName", "IN");
        const std::vector<CMessage*> one{&job}, none;
        old.WriteObjectList(one);
        for (int i = 0; i < 3; ++i)
            old.WriteObjectList(none);
        CArchive in(old.GetBuffer());
        CGLAGVcontroller copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(copy.GetAssignMode(), c.nAssign);
        EXPECT_EQ(copy.GetJobOrderMode(), c.nOrder);
        EXPECT_EQ(copy.GetMaxJobsPerDestination(), c.nMaxJobs);
        EXPECT_EQ(copy.GetDestinationMode(), c.nDestination);
        ASSERT_EQ(copy.GetNewJobs().size(), 1u);
        EXPECT_EQ(copy.GetNewJobs().front()->GetStringParam("strWorkName"), "KEPT");
        // Written again, the record is of the current version and reads back the same.
        CArchive again;
        copy.Serialize(again);
        CArchive againIn(again.GetBuffer());
        CGLAGVcontroller current;
        current.Serialize(againIn);
        EXPECT_EQ(againIn.GetBytesLeft(), 0u);
        EXPECT_EQ(current.GetAssignMode(), c.nAssign);
        EXPECT_EQ(current.GetDestinationMode(), c.nDestination);
        EXPECT_EQ(current.GetNewJobs().size(), 1u);
    }
}

namespace
{
// A group of three members M1, M2, M3 (in link order), of which some already hold open jobs
// (jobs named for them, started before the dispatcher chose by group): each job for the group
// takes the least-loaded member, in turn after the one chosen last; the first choice of a
// group takes the first least-loaded member.
TEST(AGVcontroller, GroupMembersByFewestOpenJobsThenInTurn)
{
    struct SCase
    {
        std::vector<std::string> busy; // one open job each, before the group jobs
        std::vector<std::string> chosen;
    };
    for (const SCase& c :
         {SCase{{}, {"M1", "M2", "M3", "M1"}}, SCase{{"M1"}, {"M2", "M3", "M1", "M2"}},
          SCase{{"M2"}, {"M1", "M3", "M1", "M2"}}, SCase{{"M1", "M2"}, {"M3", "M1", "M2", "M3"}}})
    {
        SCOPED_TRACE(c.busy.size());
        CDispatchModel m;
        m.pDispatcher->SetJobOrderMode(1);
        m.pDispatcher->SetMaxJobsPerDestination(5);
        for (const char* psz : {"M1", "M2", "M3"})
            m.AddOutput(psz, "G");
        int nLoad = 0;
        for (const std::string& strBusy : c.busy)
        {
            m.Wait(m.AddInput("BUSY" + strBusy), "B" + std::to_string(nLoad++), strBusy);
            m.StepDispatcher();
        }
        ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), c.busy.size());
        m.pDispatcher->SetDestinationMode(2);
        CGLInputSection* pIn = m.AddInput("IN");
        std::vector<std::string> chosen;
        for (std::size_t i = 0; i < c.chosen.size(); ++i)
        {
            CTestLoad* pLoad = m.Wait(pIn, "L" + std::to_string(i), "G");
            m.StepDispatcher();
            chosen.push_back(pLoad->m_strDestination);
        }
        EXPECT_EQ(chosen, c.chosen);
    }
    // The member chosen last stays in the turn though it is busier: after M1 and M2, M1's load
    // leaves it, and the next job goes on to M3 rather than back to M1.
    CDispatchModel m;
    m.pDispatcher->SetJobOrderMode(1);
    m.pDispatcher->SetMaxJobsPerDestination(5);
    m.pDispatcher->SetDestinationMode(2);
    CGLOutputSection* pM1 = m.AddOutput("M1", "G");
    for (const char* psz : {"M2", "M3"})
        m.AddOutput(psz, "G");
    CGLInputSection* pIn = m.AddInput("IN");
    CTestLoad* pFirst = m.Wait(pIn, "L1", "G");
    m.StepDispatcher();
    CTestLoad* pSecond = m.Wait(pIn, "L2", "G");
    m.StepDispatcher();
    ASSERT_EQ(pFirst->m_strDestination, "M1");
    ASSERT_EQ(pSecond->m_strDestination, "M2");
    ASSERT_TRUE(m.pDispatcher->NoteLoadPickedUp(pFirst));
    CGLAGVcontroller::NotifyAGVWorkArrived(pM1, pFirst);
    CGLAGVcontroller::NotifyAGVWorkLeft(pM1, pFirst);
    ASSERT_EQ(m.pDispatcher->CountOpenJobs(pM1), 0);
    CTestLoad* pThird = m.Wait(pIn, "L3", "G");
    m.StepDispatcher();
    EXPECT_EQ(pThird->m_strDestination, "M3");
}

// In destination mode 1 the group is the input section's group text; the load waiting there
// is re-labelled with the member chosen when its job starts, and the job names it.
TEST(AGVcontroller, ByTheInputSectionsGroupTheLoadIsRelabelledWhenItsJobStarts)
{
    CDispatchModel m;
    m.pDispatcher->SetDestinationMode(1);
    CGLInputSection* pIn = m.AddInput("IN");
    pIn->SetGroupName("G");
    m.AddOutput("OTHER", "H");
    m.AddOutput("M1", "G");
    CTestLoad* pLoad = m.Wait(pIn, "L", "ANYWHERE");
    ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u);
    EXPECT_EQ(m.pDispatcher->GetNewJobs()[0]->GetStringParam("strGroupName"), "G");
    EXPECT_EQ(pLoad->m_strDestination, "ANYWHERE") << "not before the job starts";
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
    EXPECT_EQ(pLoad->m_strDestination, "M1");
    EXPECT_EQ(m.pDispatcher->GetAssignedJobs()[0]->GetStringParam("strDestinationName"), "M1");
}

// Two available cars as far from the input section, one before it and one beyond it: the car
// linked first is sent, whichever it is.
TEST(AGVcontroller, OfTwoCarsAsFarTheOneLinkedFirstIsSent)
{
    for (const bool bBeyondFirst : {false, true})
    {
        SCOPED_TRACE(bBeyondFirst);
        CDispatchModel m;
        CGLInputSection* pIn = m.AddInputHalfwayAlongItsTrack();
        CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
        CGLCar* pBefore = m.model.AddCar("BEFORE", pTrack, 6.0f);
        CGLCar* pBeyond = m.model.AddCar("BEYOND", pTrack, 14.0f);
        for (CGLCar* p : {pBefore, pBeyond})
            p->SetFlags(CGLCar::CAR_FORWARD_ROUTES | CGLCar::CAR_BACKWARD_ROUTES);
        ASSERT_DOUBLE_EQ(pBefore->RouteLengthTo(pIn, 0), pBeyond->RouteLengthTo(pIn, 0));
        ASSERT_GE(pBefore->RouteLengthTo(pIn, 0), 0.0);
        CGLCar* pFirst = bBeyondFirst ? pBeyond : pBefore;
        CGLCar* pSecond = bBeyondFirst ? pBefore : pBeyond;
        AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, pFirst);
        AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, pSecond);
        m.Wait(pIn, "L", "OUT");
        m.StepDispatcher();
        EXPECT_EQ(pFirst->GetJobState(), CGLCar::JOB_TO_PICKUP);
        EXPECT_EQ(pSecond->GetJobState(), CGLCar::JOB_IDLE);
    }
}

// A load deleted from the model while it waits at its input section takes its jobs with it in
// every dispatcher linked to that section, whatever list they are in.
TEST(AGVcontroller, ALoadDeletedAtItsInputLeavesNoJobInAnyLinkedDispatcher)
{
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInput("IN");
    m.AddOutput("OUT");
    auto* pOther =
        m.model.Add(new CGLAGVcontroller(2.0f, 0.0f, 0.0f, "DISPATCH2", 0, &m.model.m_doc));
    AddNamedConnectionPair(ControlConnectName(1), pOther, pIn);
    CTestLoad* pLoad = m.Wait(pIn, "L", "OUT");
    m.StepDispatcher(); // assigned in the first, still new in the second (no OUT linked)
    ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
    ASSERT_EQ(pOther->GetNewJobs().size(), 1u);
    m.model.m_doc.RemoveElement(pLoad, 1);
    for (CGLAGVcontroller* p : {m.pDispatcher, pOther})
    {
        EXPECT_TRUE(p->GetNewJobs().empty()) << p->GetName();
        EXPECT_TRUE(p->GetAssignedJobs().empty()) << p->GetName();
    }
}
} // namespace

namespace
{
// A model saved after a group's first two jobs started and opened again goes on with the
// rotation as the unsaved one does: the third job goes to the third member in both.
TEST(AGVcontroller, AReopenedModelGoesOnWithTheGroupsTurn)
{
    CDispatchModel m;
    m.pDispatcher->SetDestinationMode(2);
    m.pDispatcher->SetMaxJobsPerDestination(5);
    for (const char* psz : {"M1", "M2", "M3"})
        m.AddOutput(psz, "G");
    m.AddInput("IN");
    // A box waiting at the input section for the group, its job started; the car takes it.
    auto nextJob = [](CQoremuDoc& doc, const std::string& strBox)
    {
        auto* pIn = dynamic_cast<CGLInputSection*>(doc.FindElementByName("IN"));
        auto* pDispatcher = dynamic_cast<CGLAGVcontroller*>(doc.FindElementByName("DISPATCH"));
        EXPECT_TRUE(pIn != nullptr && pDispatcher != nullptr);
        if (pIn == nullptr || pDispatcher == nullptr)
            return std::string();
        auto* pBox = new CGLBox(0, 0, 0, strBox, strBox, 0, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr);
        doc.AddElement(pBox, true);
        pBox->m_strDestination = "G";
        pIn->m_pHeldObject1 = pBox;
        CGLAGVcontroller::CreateJobsForWork(pIn, pBox);
        pDispatcher->TransferStep(0.1f, 0, nullptr);
        pIn->m_pHeldObject1 = nullptr;
        return pBox->m_strDestination;
    };
    ASSERT_EQ(nextJob(m.model.m_doc, "BOX_1"), "M1");
    ASSERT_EQ(nextJob(m.model.m_doc, "BOX_2"), "M2");
    CCarModel reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m.model.m_doc, reopened.m_doc, strError)) << strError;
    EXPECT_EQ(nextJob(m.model.m_doc, "BOX_3"), "M3");
    EXPECT_EQ(nextJob(reopened.m_doc, "BOX_3"), "M3");
    auto* pRead = dynamic_cast<CGLAGVcontroller*>(reopened.m_doc.FindElementByName("DISPATCH"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetAssignedJobs().size(), 3u);
    EXPECT_EQ(nextJob(reopened.m_doc, "BOX_4"), "M1");
}
} // namespace

namespace
{
// A destination deleted while a job for it waits, and brought back by undo, is the job's
// destination again: the job starts in the next sub-step, as it names that element. The same
// for a group member: a waiting group job goes to it once it is back.
TEST(AGVcontroller, AJobStartsForADestinationBroughtBackByUndo)
{
    for (const int nDestinationMode : {0, 2})
    {
        SCOPED_TRACE(nDestinationMode);
        CDispatchModel m;
        m.pDispatcher->SetDestinationMode(nDestinationMode);
        CGLInputSection* pIn = m.AddInput("IN");
        CGLOutputSection* pOut = m.AddOutput("OUT", "G");
        CQoremuDoc& doc = m.model.m_doc;
        doc.ClearSelection();
        doc.SelectElement(pOut);
        doc.OnDelete();
        ASSERT_EQ(doc.FindElement("OUT"), nullptr);
        m.Wait(pIn, "L", nDestinationMode == 0 ? "OUT" : "G");
        m.StepDispatcher();
        ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "no destination while deleted";
        ASSERT_TRUE(doc.Undo());
        ASSERT_EQ(doc.FindElement("OUT"), pOut);
        ASSERT_EQ(m.pDispatcher->FindLinkedElement("OUT"), pOut) << "linked again";
        m.StepDispatcher();
        EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
        ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
        EXPECT_EQ(m.pDispatcher->GetAssignedJobs()[0]->GetStringParam("strDestinationName"), "OUT");
    }
}
} // namespace

namespace
{
// A destination deleted while a car carries a load to it, and brought back by undo, is still
// that job's: it counts as the destination's open job, so a later load for it waits, and the
// job follows its load there and ends when the load leaves.
TEST(AGVcontroller, AStartedJobKeepsItsDestinationBroughtBackByUndo)
{
    for (const int nDestinationMode : {0, 2})
    {
        SCOPED_TRACE(nDestinationMode);
        CDispatchModel m;
        m.pDispatcher->SetDestinationMode(nDestinationMode);
        CGLInputSection* pIn1 = m.AddInput("IN1");
        CGLInputSection* pIn2 = m.AddInput("IN2");
        CGLOutputSection* pOut = m.AddOutput("OUT", "G");
        const std::string strFor = nDestinationMode == 0 ? "OUT" : "G";
        CTestLoad* pFirst = m.Wait(pIn1, "L1", strFor);
        m.StepDispatcher();
        ASSERT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
        ASSERT_TRUE(m.pDispatcher->NoteLoadPickedUp(pFirst));
        pIn1->m_pHeldObject1 = nullptr; // the car took it
        CQoremuDoc& doc = m.model.m_doc;
        doc.ClearSelection();
        doc.SelectElement(pOut);
        doc.OnDelete();
        ASSERT_TRUE(doc.Undo());
        ASSERT_EQ(m.pDispatcher->FindLinkedElement("OUT"), pOut) << "linked again";
        m.Wait(pIn2, "L2", strFor);
        m.StepDispatcher();
        EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "OUT still has its open job";
        ASSERT_EQ(pOut->AddBox(pFirst), 1);
        EXPECT_TRUE(m.pDispatcher->GetPickedUpJobs().empty());
        ASSERT_EQ(m.pDispatcher->GetArrivedJobs().size(), 1u);
        doc.RemoveElement(pFirst, 1);
        EXPECT_TRUE(m.pDispatcher->GetArrivedJobs().empty());
        m.StepDispatcher();
        EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty()) << "the second load's job started";
        EXPECT_EQ(m.pDispatcher->GetAssignedJobs().size(), 1u);
    }
}

// Unlinked from the dispatcher (connection kind nKind) while the load at the input waits, the
// element holds the load's job until it is linked again, and no call is queued before then.
void ExpectTheJobWaitsWhileUnlinked(CDispatchModel& m, CGLInputSection* pIn, int nKind,
                                    CGLElement* pUnlinked)
{
    RemoveNamedConnectionPair(ControlConnectName(nKind), m.pDispatcher, pUnlinked);
    m.StepDispatcher();
    EXPECT_EQ(m.pDispatcher->GetNewJobs().size(), 1u);
    EXPECT_TRUE(AsCarTrack(pIn->m_pParentDevice)->GetCalls().empty());
    AddNamedConnectionPair(ControlConnectName(nKind), m.pDispatcher, pUnlinked);
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(AsCarTrack(pIn->m_pParentDevice)->GetCalls().size(), 1u);
}

// A waiting job's destination is the element of its name among the dispatcher's links as they
// are when the job is looked at: unlinked by the user, it holds the job until linked again.
TEST(AGVcontroller, AJobWaitsWhileItsDestinationIsUnlinked)
{
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInput("IN");
    CGLOutputSection* pOut = m.AddOutput("OUT");
    m.Wait(pIn, "L1", "OUT");
    ExpectTheJobWaitsWhileUnlinked(m, pIn, 2, pOut);
}

// The same for the input section: unlinked from the dispatcher while its load waits, no call is
// queued for it until the user links it again.
TEST(AGVcontroller, AJobWaitsWhileItsInputSectionIsUnlinked)
{
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInput("IN");
    m.AddOutput("OUT");
    m.Wait(pIn, "L1", "OUT");
    ExpectTheJobWaitsWhileUnlinked(m, pIn, 1, pIn);
}

// A group job waiting while every member has its open job goes to a member the user links to
// the dispatcher afterwards, in the next sub-step, and the load is labelled for it.
TEST(AGVcontroller, AGroupMemberLinkedWhileAJobWaitsTakesIt)
{
    CDispatchModel m;
    m.pDispatcher->SetDestinationMode(2);
    m.pDispatcher->SetJobOrderMode(1);
    CGLInputSection* pIn1 = m.AddInput("IN1");
    CGLInputSection* pIn2 = m.AddInput("IN2");
    m.AddOutput("M1", "G");
    auto* pLater =
        m.model.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, "M2", 0, &m.model.m_doc, nullptr));
    pLater->SetGroupName("G");
    m.Wait(pIn1, "L1", "G");
    m.StepDispatcher();
    CTestLoad* pSecond = m.Wait(pIn2, "L2", "G");
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "M1 has its open job";
    AddNamedConnectionPair(ControlConnectName(2), m.pDispatcher, pLater);
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(pSecond->m_strDestination, "M2");
}

// A job waiting for a car while the dispatcher has none gets the car the user links to the
// dispatcher afterwards, in the next sub-step.
TEST(AGVcontroller, ACarLinkedWhileAJobWaitsIsSentForIt)
{
    CScopedMessageRecorder messages;
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInputHalfwayAlongItsTrack();
    CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
    CGLCar* pCar = m.model.AddCar("CAR", pTrack, 6.0f);
    CTestLoad* pLoad = m.Wait(pIn, "L", "OUT");
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "no car for it yet";
    AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, pCar);
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_TO_PICKUP);
    EXPECT_EQ(pCar->m_strDestination, "IN");
    EXPECT_NE(pLoad->GetFlagWord(0) & 4u, 0u);
}

// A car deleted while a job waits for one, and brought back by undo, is sent for it.
TEST(AGVcontroller, ACarBroughtBackByUndoIsSentForAWaitingJob)
{
    CScopedMessageRecorder messages;
    CDispatchModel m;
    CGLInputSection* pIn = m.AddInputHalfwayAlongItsTrack();
    CGLCarTrackBase* pTrack = AsCarTrack(pIn->m_pParentDevice);
    CGLCar* pCar = m.model.AddCar("CAR", pTrack, 6.0f);
    AddNamedConnectionPair(ControlConnectName(3), m.pDispatcher, pCar);
    m.Wait(pIn, "L", "OUT");
    CQoremuDoc& doc = m.model.m_doc;
    doc.ClearSelection();
    doc.SelectElement(pCar);
    doc.OnDelete();
    m.StepDispatcher();
    ASSERT_EQ(m.pDispatcher->GetNewJobs().size(), 1u) << "no car while it is deleted";
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(doc.FindElement("CAR"), pCar);
    m.StepDispatcher();
    EXPECT_TRUE(m.pDispatcher->GetNewJobs().empty());
    EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_TO_PICKUP);
    EXPECT_EQ(pCar->m_strDestination, "IN");
}
} // namespace

namespace
{
class NewDispatcherTypeDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// A dispatcher placed by its creation command with no type-defaults file yet is a dark blue
// box of its own size and writes its colour, as 0..255 cut to whole numbers, as the section's
// only keys; the next one placed takes the colour the user gave the file. Its popup is the
// dispatcher's own, and its property page shows neither sizes, speed, bar code and form nor
// the second and third colours.
TEST_F(NewDispatcherTypeDefaults, APlacedDispatcherWritesItsColourAndTakesTheFilesColour)
{
    CQoremuDoc doc;
    const auto place = [&doc]() -> CGLAGVcontroller*
    {
        doc.ClearSelection();
        EXPECT_TRUE(doc.OnCreationCommand(33623));
        doc.ExecutePlacement();
        return dynamic_cast<CGLAGVcontroller*>(doc.GetElements().back());
    };
    CGLAGVcontroller* pFirst = place();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_strName.rfind("CARTRACK_CONTROLLER_", 0), 0u) << pFirst->m_strName;
    EXPECT_FLOAT_EQ(pFirst->m_fLength, 0.3f);
    EXPECT_FLOAT_EQ(pFirst->m_fWidth, 0.3f);
    EXPECT_FLOAT_EQ(pFirst->m_fHeight, 0.8f);
    EXPECT_FLOAT_EQ(pFirst->m_fColor1R, 0.3f);
    EXPECT_FLOAT_EQ(pFirst->m_fColor1G, 0.3f);
    EXPECT_FLOAT_EQ(pFirst->m_fColor1B, 0.5f);
    EXPECT_EQ(pFirst->GetMaxJobsPerDestination(), 1);
    EXPECT_EQ(pFirst->GetJobOrderMode(), 0);
    EXPECT_EQ(pFirst->GetDestinationMode(), 0);
    EXPECT_EQ(pFirst->GetAssignMode(), 0);
    FlushProfileCache();
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"[AGV Controller]", "Color_1_Red=76",
                                                     "Color_1_Green=76", "Color_1_Blue=127"}));

    WriteFile("[AGV Controller]\nColor_1_Red=255\nColor_1_Green=0\nColor_1_Blue=51\n");
    CGLAGVcontroller* pSecond = place();
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pSecond, pFirst);
    EXPECT_FLOAT_EQ(pSecond->m_fColor1R, 1.0f);
    EXPECT_FLOAT_EQ(pSecond->m_fColor1G, 0.0f);
    EXPECT_FLOAT_EQ(pSecond->m_fColor1B, 0.2f);

    CScopedMenuRecorder menus;
    pSecond->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 446u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 7);

    CPropertyList shown;
    pSecond->GetStandardProperties(shown);
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Form"})
        EXPECT_LT(shown.Find(psz), 0) << psz;
    for (const char* psz : {"Position", "Rotate", "Color1", "Power", "Visible"})
        EXPECT_GE(shown.Find(psz), 0) << psz;
    doc.CloseDocument();
}
