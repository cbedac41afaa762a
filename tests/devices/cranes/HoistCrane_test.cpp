#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/FlowLinks.h"
#include "elements/NamedConnections.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/CurveTestKit.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An element feeding the crane: its head load is d before its end, at the point given.
class CFeeder : public CGLElement
{
public:
    CFeeder() { m_strName = "FEEDER"; }
    float GetDistanceToEnd(CGLElement*) override { return m_fDistance; }
    void GetEndFacing(CGLElement*, float* pX, float* pZ, float* pY) override
    {
        *pX = -3.0f;
        *pZ = 0.8f;
        *pY = 1.0f;
    }
    float m_fDistance = 0.2f;
};

template <class TDoc = CQoremuDoc> struct CHoistLineOf
{
    CHoistLineOf()
    {
        pCrane =
            model.Add(new CGLHoistCrane(0.0f, 0.0f, 0.0f, "HOIST_CRANE_00001", 0, &model.m_doc));
        pFeeder = model.Add(new CFeeder);
        pReceiver = model.Add(new CTestSink("DEST", 1.0f));
        pReceiver->SetPosition(3.0f, 0.8f, 0.0f);
        pLoad = model.AddLoad("L1", 0.4f);
        pLoad->SetDestination("DEST");
        pCrane->SetPickTime(1.0f);
        pCrane->SetDeliverTime(1.0f);
    }
    // Steps the crane (the feeder asking for room every step) until the load is on the hook.
    bool RunPickUp()
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (pCrane->GetFreeRoom(pFeeder, pLoad) > pLoad->GetLength())
                return pCrane->AddBox(pLoad) == 1;
            pCrane->TransferStep(0.05f, 0, nullptr);
        }
        return false;
    }
    template <class F> bool RunUntil(F done)
    {
        for (int i = 0; i < 4000 && !done(); ++i)
            pCrane->TransferStep(0.05f, 0, nullptr);
        return done();
    }
    CConveyerModelOf<TDoc> model;
    CGLHoistCrane* pCrane = nullptr;
    CFeeder* pFeeder = nullptr;
    CTestSink* pReceiver = nullptr;
    CTestLoad* pLoad = nullptr;
};
using CHoistLine = CHoistLineOf<>;
} // namespace

TEST(CGLHoistCrane, DefaultsHomeClampAndStateNames)
{
    CGLHoistCrane crane;
    EXPECT_FLOAT_EQ(crane.GetLength(), 10.0f);
    EXPECT_FLOAT_EQ(crane.GetWidth(), 6.0f);
    EXPECT_FLOAT_EQ(crane.GetAxisPosition(CGLHoistCrane::AXIS_HOIST), 3.5f);
    EXPECT_FLOAT_EQ(crane.GetCraneXAxisSpeed(), 0.7f);
    EXPECT_FLOAT_EQ(crane.Column(CGLHoistCrane::AXIS_Z,
                                 CGLHoistCrane::COL_SPEED + CGLHoistCrane::COL_LOADED)[0],
                    0.5f);
    EXPECT_EQ(crane.Bounds(CGLHoistCrane::AXIS_X).size(), 2u);
    crane.SetHomePosition(8.0f, 0.5f, -4.0f);
    float x = 0, z = 0, d = 0;
    crane.GetHomePosition(&x, &z, &d);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(z, -3.0f);
    EXPECT_FLOAT_EQ(d, 0.5f);
    EXPECT_TRUE(crane.IsInState("STOP"));
    EXPECT_FALSE(crane.IsInState("GO"));
    try
    {
        crane.IsInState("FLYING");
        ADD_FAILURE() << "an unknown state name must throw";
    }
    catch (const CResult& r)
    {
        EXPECT_EQ(r.GetValue(), 3);
    }
}

TEST(CGLHoistCrane, RoomQuestionsQueueOneJobPerLoadAndRespectTheSensorPosition)
{
    CHoistLine line;
    line.pCrane->SetPreviousSensorPosition(0.5f);
    line.pFeeder->m_fDistance = 1.0f;
    EXPECT_FLOAT_EQ(line.pCrane->GetFreeRoom(line.pFeeder, line.pLoad), 0.0f);
    EXPECT_TRUE(line.pCrane->GetJobs().empty()) << "1 m before the end: not yet";
    line.pFeeder->m_fDistance = 0.2f;
    line.pCrane->GetFreeRoom(line.pFeeder, line.pLoad);
    line.pCrane->GetFreeRoom(line.pFeeder, line.pLoad);
    ASSERT_EQ(line.pCrane->GetJobs().size(), 1u);
    const CMessage& job = *line.pCrane->GetJobs()[0];
    EXPECT_EQ(job.GetStringParam("ElementName"), "L1");
    EXPECT_NEAR(job.GetFloatParam("InputXpos"), -3.0, 1e-5);
    EXPECT_NEAR(job.GetFloatParam("InputYpos"), 0.8 + 0.3, 1e-5); // raised by the load height
    EXPECT_NEAR(job.GetFloatParam("InputZpos"), 1.0, 1e-5);
    line.pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(line.pCrane->GetJobs().empty());
    line.pCrane->GetFreeRoom(line.pFeeder, line.pLoad);
    EXPECT_TRUE(line.pCrane->GetJobs().empty()) << "the current job's load is not queued again";
}

// A job sent as a message names its load only by "ElementName": the feeder's room questions
// for that load queue no second job, neither before the crane takes it nor after the record is
// read back, while a load of another name gets its own.
TEST(CGLHoistCrane, AJobSentByMessageIsKnownByItsLoadsNameAlsoAfterTheRecordIsRead)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    auto* pJob = new CMessage;
    pJob->SetStringParam("ElementName", "L1");
    pJob->SetFloatParam("InputXpos", -3.0f);
    pJob->SetFloatParam("InputYpos", 1.1f);
    pJob->SetFloatParam("InputZpos", 1.0f);
    crane.ReceiveTransportInstruction(pJob);
    for (int i = 0; i < 3; ++i)
        crane.GetFreeRoom(line.pFeeder, line.pLoad);
    ASSERT_EQ(crane.GetJobs().size(), 1u);

    CGLHoistCrane copy;
    ASSERT_EQ(LoadRecord(copy, StoreRecord(crane)), 0u);
    copy.GetFreeRoom(line.pFeeder, line.pLoad);
    EXPECT_EQ(copy.GetJobs().size(), 1u) << "the job read back still names its load";
    CTestLoad* pOther = line.model.AddLoad("L2", 0.4f);
    copy.GetFreeRoom(line.pFeeder, pOther);
    ASSERT_EQ(copy.GetJobs().size(), 2u);
    EXPECT_EQ(copy.GetJobs()[1]->GetStringParam("ElementName"), "L2");
    copy.ResetForRun();
    EXPECT_TRUE(copy.GetJobs().empty());
    copy.GetFreeRoom(line.pFeeder, line.pLoad);
    EXPECT_EQ(copy.GetJobs().size(), 1u) << "after the reset the load is asked for anew";
}

// The crane keeps the loads of its queued jobs and of its current job while they still stand on
// the feeder. One of them deleted from the model is forgotten: a delivery target set afterwards
// is not raised by the deleted load's height, and the job goes on by the load's name alone.
TEST(CGLHoistCrane, ALoadDeletedBeforeTheCraneTakesItIsForgotten)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    CQoremuDoc& doc = line.model.m_doc;
    CGLElement* pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    pBox->m_fHeight = 0.5f;
    crane.GetFreeRoom(line.pFeeder, pBox);
    ASSERT_EQ(crane.GetJobs().size(), 1u);
    crane.TransferStep(0.05f, 0, nullptr); // the job taken: the box is the current job's load
    ASSERT_NE(crane.GetHoistState(), CGLHoistCrane::STATE_STOP);
    CGLElement* pSecond = doc.CreateBox();
    ASSERT_NE(pSecond, nullptr);
    crane.GetFreeRoom(line.pFeeder, pSecond);
    ASSERT_EQ(crane.GetJobs().size(), 1u);
    doc.DeleteObject(pSecond);
    doc.DeleteObject(pBox);
    doc.DrainRemovalQueue();
    crane.SetDeliveryTarget(line.pReceiver, 3.0f, 0.8f, 0.0f);
    float x = 0.0f, h = 0.0f, z = 0.0f;
    crane.GetTarget(&x, &h, &z);
    EXPECT_NEAR(h, 0.8f, 1e-5) << "no deleted load's height";
    ASSERT_EQ(crane.GetJobs().size(), 1u);
    CGLElement* pThird = doc.CreateBox();
    ASSERT_NE(pThird, nullptr);
    crane.GetFreeRoom(line.pFeeder, pThird);
    EXPECT_EQ(crane.GetJobs().size(), 2u) << "a new load is no deleted one";
}

TEST(CGLHoistCrane, DeliversToTheElementTheDestinationNamesAndDropsTheTemporaryLink)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    ASSERT_TRUE(line.RunPickUp());
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_LIFT);
    EXPECT_TRUE(crane.IsInState("GO"));
    EXPECT_EQ(crane.GetTempChildDevice(), line.pReceiver);
    EXPECT_EQ(crane.GetNextDevice(), line.pReceiver) << "linked for the delivery";
    EXPECT_EQ(crane.GetHoistFlags() & 1u, 1u);
    std::vector<int> states;
    ASSERT_TRUE(line.RunUntil(
        [&]
        {
            if (states.empty() || states.back() != crane.GetHoistState())
                states.push_back(crane.GetHoistState());
            return crane.GetHoistState() == CGLHoistCrane::STATE_STOP;
        }));
    EXPECT_EQ(states, (std::vector<int>{6, 7, 8, 10, 11, 12, 0}));
    ASSERT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    EXPECT_EQ(crane.GetWorkCount(), 0);
    EXPECT_EQ(crane.GetNextDevice(), nullptr) << "the temporary link is removed";
    EXPECT_EQ(crane.GetHoistFlags() & 1u, 0u);
    EXPECT_NEAR(crane.GetAxisPosition(CGLHoistCrane::AXIS_X), 0.0f, 1e-4);
    EXPECT_NEAR(crane.GetAxisPosition(CGLHoistCrane::AXIS_HOIST), 3.5f, 1e-4);
}

// A worker that points the load to another element after the crane linked itself to the
// receiver its destination names: the load goes there, and the link made for the delivery goes
// all the same, so that a later load whose receiver is unknown waits instead of following it.
TEST(CGLHoistCrane, TheLinkMadeForADeliveryGoesAlsoWhenAWorkerTookTheLoadElsewhere)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    CTestSink* pOther = line.model.Add(new CTestSink("OTHER", 1.0f));
    pOther->SetPosition(-2.0f, 0.8f, 0.0f);
    ASSERT_TRUE(line.RunPickUp());
    ASSERT_EQ(crane.GetNextDevice(), line.pReceiver) << "linked for the delivery";
    crane.MoveToPoint2(pOther, -2.0f, 0.8f, 0.0f); // as SET_PICKUP_POSITION calls it
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
    EXPECT_EQ(pOther->m_Arrived.size(), 1u);
    EXPECT_TRUE(line.pReceiver->m_Arrived.empty());
    EXPECT_EQ(crane.GetNextDevice(), nullptr) << "the temporary link is removed";
    EXPECT_NE(line.pReceiver->GetPreviousDevice(), &crane);
    EXPECT_EQ(crane.GetHoistFlags() & 1u, 0u);

    CTestLoad* pLoad2 = line.model.AddLoad("L2", 0.4f);
    pLoad2->SetDestination("NOWHERE");
    line.pLoad = pLoad2;
    ASSERT_TRUE(line.RunPickUp());
    for (int i = 0; i < 400; ++i)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_LIFT) << "no receiver: it waits";
    EXPECT_EQ(crane.GetWorkCount(), 1);
    EXPECT_TRUE(line.pReceiver->m_Arrived.empty());
}

// A run reset while the crane carries a load to the receiver it linked itself to: the reset
// takes that link back, so the model keeps only the links drawn in it and a later load whose
// receiver is unknown waits instead of going to the first run's receiver.
TEST(CGLHoistCrane, AResetDuringADeliveryTakesBackTheLinkMadeForIt)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    ASSERT_TRUE(line.RunPickUp());
    ASSERT_EQ(crane.GetNextDevice(), line.pReceiver) << "linked for the delivery";
    ASSERT_EQ(crane.ResetForRun(), 1);
    EXPECT_EQ(crane.GetNextDevice(), nullptr);
    EXPECT_NE(line.pReceiver->GetPreviousDevice(), &crane);
    EXPECT_EQ(crane.GetHoistFlags() & 1u, 0u);
    EXPECT_EQ(crane.GetWorkCount(), 0);

    CTestLoad* pLoad2 = line.model.AddLoad("L2", 0.4f);
    pLoad2->SetDestination("NOWHERE");
    line.pLoad = pLoad2;
    ASSERT_TRUE(line.RunPickUp());
    for (int i = 0; i < 400; ++i)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_LIFT) << "no receiver: it waits";
    EXPECT_TRUE(line.pReceiver->m_Arrived.empty());
}

// A reset with no delivery under way leaves a link drawn in the model as it is.
TEST(CGLHoistCrane, AResetKeepsTheCranesOwnNextLink)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    CTestSink* pNext = line.model.Add(new CTestSink("NEXT", 1.0f));
    ASSERT_TRUE(ConnectElementsSimple(&crane, pNext, 0, 0));
    ASSERT_EQ(crane.ResetForRun(), 1);
    EXPECT_EQ(crane.GetNextDevice(), pNext);
}

// A crane linked to its own next element in the model delivers a load whose destination names
// another element there; the drawn link stays, so a later load naming no receiver still goes to
// the crane's next element and the saved model keeps the link.
TEST(CGLHoistCrane, ADeliveryByNameKeepsTheLinkDrawnToTheCranesNextElement)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    CTestSink* pNext = line.model.Add(new CTestSink("NEXT", 1.0f));
    pNext->SetPosition(-2.0f, 0.8f, 0.0f);
    ASSERT_TRUE(ConnectElementsSimple(&crane, pNext, 0, 0));
    ASSERT_TRUE(line.RunPickUp());
    EXPECT_EQ(crane.GetTempChildDevice(), line.pReceiver);
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
    EXPECT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    EXPECT_EQ(crane.GetNextDevice(), pNext);
    EXPECT_EQ(pNext->GetPreviousDevice(), &crane);

    CTestLoad* pLoad2 = line.model.AddLoad("L2", 0.4f);
    pLoad2->SetDestination("NOWHERE");
    line.pLoad = pLoad2;
    ASSERT_TRUE(line.RunPickUp());
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
    EXPECT_EQ(pNext->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    EXPECT_EQ(crane.GetNextDevice(), pNext);
}

// A receiver that has no inlet place left cannot be linked: the load still goes there, and the
// crane's own next link stays.
TEST(CGLHoistCrane, AReceiverThatCannotBeLinkedLeavesTheCranesOwnNextLink)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    CTestSink* pNext = line.model.Add(new CTestSink("NEXT", 1.0f));
    ASSERT_TRUE(ConnectElementsSimple(&crane, pNext, 0, 0));
    CGLElement feeders[4];
    line.pReceiver->m_pPreviousDevice = &feeders[0];
    line.pReceiver->m_pPreviousDevice2 = &feeders[1];
    line.pReceiver->m_pPreviousDevice3 = &feeders[2];
    line.pReceiver->m_pPreviousDevice4 = &feeders[3];
    ASSERT_TRUE(line.RunPickUp());
    EXPECT_EQ(crane.GetTempChildDevice(), line.pReceiver);
    EXPECT_EQ(crane.GetHoistFlags() & 1u, 0u) << "no link made, none to cut";
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
    EXPECT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    EXPECT_EQ(crane.GetNextDevice(), pNext);
    line.pReceiver->m_pPreviousDevice = line.pReceiver->m_pPreviousDevice2 = nullptr;
    line.pReceiver->m_pPreviousDevice3 = line.pReceiver->m_pPreviousDevice4 = nullptr;
}

TEST(CGLHoistCrane, WorkerCommandsHoldTheCraneAndAWrongOneIsLost)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    crane.SetWaitCommands(1, 1, 0);
    auto command = [&crane](const char* psz)
    {
        auto* p = new CMessage;
        p->SetCommand(psz);
        crane.AddCommand(p);
    };
    line.pCrane->GetFreeRoom(line.pFeeder, line.pLoad);
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_START);
    EXPECT_TRUE(crane.IsInState("WAKEUP"));
    command("SEND_COMPLETION_COMMAND"); // not this state's: consumed, nothing happens
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_START);
    EXPECT_TRUE(crane.GetCommands().empty());
    command("SEND_STARTING_COMMAND");
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == 4; }));
    EXPECT_TRUE(crane.IsInState("WAIT_PICKUP"));
    command("SEND_CONVEYANCE_COMMAND");
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_LOAD);
    // The waiting timer starts at the pick time: the very next question gets the room.
    EXPECT_GT(crane.GetFreeRoom(line.pFeeder, line.pLoad), line.pLoad->GetLength());
    EXPECT_EQ(crane.AddBox(line.pLoad), 1);
    crane.ResetForRun();
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_STOP);
    EXPECT_EQ(crane.GetWorkCount(), 0);

    // A reset discards every queued job and waiting command, each told by its own text form
    // followed by the reset notice, jobs first.
    CTestDocServices doc;
    CGLHoistCrane idle(0.0f, 0.0f, 0.0f, "HOIST_CRANE_00002", 0, &doc);
    auto* pJob = new CMessage;
    pJob->SetStringParam("ElementName", "L2");
    pJob->SetFloatParam("InputXpos", 1.5);
    const std::string strJob = pJob->ToText();
    idle.ReceiveTransportInstruction(pJob);
    auto* pCommand = new CMessage;
    pCommand->SetCommand("SEND_COMPLETION_COMMAND");
    const std::string strCommand = pCommand->ToText();
    idle.AddCommand(pCommand);
    idle.ResetForRun();
    EXPECT_TRUE(idle.GetJobs().empty());
    EXPECT_TRUE(idle.GetCommands().empty());
    ASSERT_EQ(doc.m_Trace.size(), 2u);
    EXPECT_NE(strJob.find("L2"), std::string::npos);
    EXPECT_NE(strCommand.find("SEND_COMPLETION_COMMAND"), std::string::npos);
    EXPECT_EQ(doc.m_Trace[0].m_strText, strJob + " This Device Reset. ");
    EXPECT_EQ(doc.m_Trace[1].m_strText, strCommand + " This Device Reset. ");
    for (const auto& trace : doc.m_Trace)
    {
        EXPECT_EQ(trace.m_nSeverity, 3);
        EXPECT_EQ(trace.m_nKind, 11);
        EXPECT_EQ(trace.m_pElement, &idle);
    }
}

TEST(CGLHoistCrane, RecordRoundTripAndAVersionFiveRecordFillsProfileZero)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    crane.SetHoistBase(3.0f);
    crane.SetCraneZAxisSpeed(0.9f);
    crane.SetHomePosition(1.0f, 0.2f, 2.0f);
    crane.GetFreeRoom(line.pFeeder, line.pLoad);
    // Written as an object, as a model holds it: the load its job records links back to it.
    std::unique_ptr<CGLHoistCrane> pCopy(RoundTrip<CGLHoistCrane>(&crane, &line.model.m_doc, true));
    ASSERT_NE(pCopy, nullptr);
    const CGLHoistCrane& copy = *pCopy;
    EXPECT_FLOAT_EQ(copy.GetHoistBase(), 3.0f);
    EXPECT_FLOAT_EQ(copy.GetCraneZAxisSpeed(), 0.9f);
    EXPECT_FLOAT_EQ(copy.GetHomeX(), 1.0f);
    EXPECT_FLOAT_EQ(copy.GetHomeDepth(), 0.2f);
    ASSERT_EQ(copy.GetJobs().size(), 1u);

    // Version 5: twelve single values in place of the table.
    CGLHoistCrane plain;
    CArchive ar;
    plain.CGLElement::Serialize(ar);
    for (std::int32_t n : {5, 0, 0, 1})
        ar << n;
    for (float f : {-1.0f, 0.0f, 0.0f, 0.0f})
        ar << f;
    for (int i = 0; i < 12; ++i)
        ar << 0.1f * static_cast<float>(i + 1);
    ar << 3.5f;
    std::string strNoJob;
    ar.Field(strNoJob);
    ar.WriteCount(0);
    CAccelMotion motion;
    for (int i = 0; i < 3; ++i)
        motion.Serialize(ar);
    ar << 5.0f << 5.0f;
    for (std::int32_t n : {0, 0, 0})
        ar << n;
    ar.WriteCount(0);
    CGLElement* pNone = nullptr;
    ar << pNone;
    for (int i = 0; i < 6; ++i)
        ar << 0.0f;
    for (int i = 0; i < 3; ++i)
        ar << 0.0f;
    CGLHoistCrane old;
    EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
    EXPECT_FLOAT_EQ(old.GetCraneVerticalSpeed(), 0.1f);
    EXPECT_FLOAT_EQ(old.GetCraneXAxisSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(old.GetCraneZAxisSpeed(), 0.9f);
    EXPECT_FLOAT_EQ(old.Column(CGLHoistCrane::AXIS_Z, CGLHoistCrane::COL_SLOW_END_TIME)[0], 1.2f);
    EXPECT_FLOAT_EQ(old.Column(CGLHoistCrane::AXIS_X, CGLHoistCrane::COL_ACCELERATION)[0], 0.4f)
        << "the other columns keep their defaults";

    // A newer version is refused (a crane without a queued job: the record read alone owns no
    // load a link would bring).
    CGLHoistCrane unlinked;
    std::vector<std::uint8_t> newer = StoreRecord(unlinked);
    CArchive base;
    unlinked.CGLElement::Serialize(base);
    newer[base.GetBuffer().size()] = 9;
    CGLHoistCrane bad;
    EXPECT_THROW(LoadRecord(bad, newer), CArchiveException);
}

// A crane saved while it waits for its load waits, once read again, only for what was left of
// the pick time, as the crane it was saved from does.
TEST(CGLHoistCrane, ACraneSavedWhileWaitingForItsLoadWaitsOnlyTheRest)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    auto ask = [&](CGLHoistCrane& c) { return c.GetFreeRoom(line.pFeeder, line.pLoad); };
    ASSERT_EQ(ask(crane), 0.0f); // queues the job
    ASSERT_TRUE(
        line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_WAIT_LOAD; }));
    ASSERT_EQ(ask(crane), 0.0f); // the waiting starts
    for (int i = 0; i < 15; ++i) // 0.75 s of the 1 s pick time
        crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(ask(crane), 0.0f);
    std::unique_ptr<CGLHoistCrane> pCopy(RoundTrip<CGLHoistCrane>(&crane, &line.model.m_doc, true));
    ASSERT_NE(pCopy, nullptr);
    CGLHoistCrane& copy = *pCopy;
    auto stepsUntilAsked = [&](CGLHoistCrane& c)
    {
        int n = 0;
        for (; n < 100 && ask(c) == 0.0f; ++n)
            c.TransferStep(0.05f, 0, nullptr);
        return n;
    };
    const int nCopy = stepsUntilAsked(copy);
    const int nOriginal = stepsUntilAsked(crane);
    EXPECT_LE(nOriginal, 6);
    EXPECT_EQ(nCopy, nOriginal);
}

// A model saved after a conveyor's room question queued the crane's job for its load, and before
// the pick, opens with that load recorded: a delivery point a worker's instruction gives before
// the pick is raised by the load's height, as in the run that was saved (reopened, the crane had
// forgotten the load and set the point at the height given).
TEST(CGLHoistCrane, ALoadQueuedBeforeASaveRaisesTheDeliveryPointAfterReopening)
{
    CConveyerModel model;
    auto* pCrane =
        model.Add(new CGLHoistCrane(0.0f, 0.0f, 0.0f, "HOIST_CRANE_00001", 0, &model.m_doc));
    pCrane->SetPickTime(100.0f);
    CGLConveyer* pFeed = model.AddConveyer("FEED");
    model.AddConveyer("DEST");
    CConveyerModel::Link(pFeed, pCrane);
    CTestLoad* pLoad = model.AddLoad("L1");
    pLoad->m_fHeight = 0.5f;
    ASSERT_EQ(pFeed->AddBox(pLoad), 1);
    for (int i = 0; i < 400 && pCrane->GetHoistState() == CGLHoistCrane::STATE_STOP; ++i)
        model.Step();
    ASSERT_NE(pCrane->GetHoistState(), CGLHoistCrane::STATE_STOP) << "the job is taken";
    ASSERT_EQ(pCrane->m_pHeldObject1, nullptr) << "not picked yet";

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    CGLElement* pBack = again.FindElementByName("HOIST_CRANE_00001");
    ASSERT_NE(pBack, nullptr);
    const auto heightOfPoint = [](CGLElement& crane, CGLElement* pReceiver)
    {
        crane.MoveToPoint2(pReceiver, 3.0f, 0.8f, 0.0f);
        float x = 0.0f, h = 0.0f, z = 0.0f;
        static_cast<CGLHoistCrane&>(crane).GetTarget(&x, &h, &z);
        return h;
    };
    const float fRunning = heightOfPoint(*pCrane, model.m_doc.FindElementByName("DEST"));
    EXPECT_NEAR(fRunning, 0.8f + 0.5f, 1e-5f);
    EXPECT_NEAR(heightOfPoint(*pBack, again.FindElementByName("DEST")), fRunning, 1e-5f);
    // Saved once more from the reopened model, the load is still recorded.
    CQoremuDoc third;
    ASSERT_TRUE(ReadBackModel(again, third, strError)) << strError;
    CGLElement* pThird = third.FindElementByName("HOIST_CRANE_00001");
    ASSERT_NE(pThird, nullptr);
    EXPECT_NEAR(heightOfPoint(*pThird, third.FindElementByName("DEST")), fRunning, 1e-5f);
    third.CloseDocument();
    again.CloseDocument();
}

TEST(CGLHoistCrane, TheProfileIsChosenByTheDistanceBoundsAndZeroBoundsUseTheFirst)
{
    for (const bool bBounds : {false, true})
    {
        CHoistLine line;
        CGLHoistCrane& crane = *line.pCrane;
        crane.ResizeMotionProfiles(3, 1);
        crane.SetProfileCount(3);
        crane.ApplyMotionProfiles();
        if (bBounds)
            for (int a = 0; a < CGLHoistCrane::AXIS_COUNT; ++a)
                crane.Bounds(a) = {0.0f, 1.0f, 10.0f, 100.0f};
        ASSERT_TRUE(line.RunPickUp());
        // From the pick-up at x -3 to the receiver at x 3: 6 m along X.
        EXPECT_EQ(crane.Motion(CGLHoistCrane::AXIS_X).m_nProfile, bBounds ? 1 : 0);
    }
}

TEST(CGLHoistCrane, AWorkersPointsAreTakenAtItsCarryPoint)
{
    // A forklift carries 1.2 ahead of its place (its reach of 0.9 and the forks' 0.3) and 0.05
    // up; a plain element where it says.
    CHoistLine line;
    CGLInstructionListMan* pTruck = line.model.Add(new CGLInstructionListMan);
    pTruck->SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(1));
    struct Case
    {
        CGLElement* pDevice;
        int bWorker;
        float fHeight, fDepth;
    };
    for (const Case& c : {Case{pTruck, 1, 0.05f, 1.2f}, Case{pTruck, 0, 0.0f, 0.0f},
                          Case{line.pFeeder, 1, 0.0f, 0.0f}})
    {
        CTestLoad* pLoad = line.model.AddLoad("W", 0.4f);
        line.pCrane->RequestPickupAt(c.pDevice, pLoad, -3.0f, 0.8f, 0.0f, c.bWorker);
        ASSERT_FALSE(line.pCrane->GetJobs().empty());
        const CMessage& job = *line.pCrane->GetJobs().back();
        EXPECT_NEAR(job.GetFloatParam("InputXpos"), -3.0, 1e-5);
        EXPECT_NEAR(job.GetFloatParam("InputYpos"), 0.8 + c.fHeight + 0.3, 1e-5);
        EXPECT_NEAR(job.GetFloatParam("InputZpos"), c.fDepth, 1e-5);
    }
    // Delivering to a worker: the output point stays where it stands, the hook goes to its forks.
    line.pCrane->SetDeliveryTarget(pTruck, 3.0f, 0.8f, 0.0f);
    EXPECT_NEAR(line.pCrane->GetOutputPoint()[2], 0.0f, 1e-5);
    float x = 0.0f, h = 0.0f, z = 0.0f;
    line.pCrane->GetTarget(&x, &h, &z);
    EXPECT_NEAR(x, 3.0f, 1e-5);
    EXPECT_NEAR(z, 1.2f, 1e-5);
    EXPECT_NEAR(h, 0.8f + 0.05f + 0.3f, 1e-5) << "with the recorded load's height";
    EXPECT_EQ(line.pCrane->GetTempChildDevice(), pTruck);
}

TEST(CGLHoistCrane, APalletOfLooseGoodsIsLiftedByTheHeightOfWhatItHolds)
{
    CHoistLine line;
    auto* pPallet = line.model.Add(
        new CGLPalletOfBara(0.0f, 0.0f, 0.0f, "PALLET_00001", 0, &line.model.m_doc, nullptr));
    pPallet->SetSize(1.2f, 1.0f, 1.0f);
    line.pCrane->RequestPickupAt(line.pFeeder, pPallet, -3.0f, 0.8f, 0.0f, 0);
    ASSERT_EQ(line.pCrane->GetJobs().size(), 1u);
    EXPECT_NEAR(line.pCrane->GetJobs().back()->GetFloatParam("InputYpos"), 0.8 + 0.07, 1e-5)
        << "an empty pallet: its deck";
    auto* pFull = line.model.Add(
        new CGLPalletOfBara(0.0f, 0.0f, 0.0f, "PALLET_00002", 0, &line.model.m_doc, nullptr));
    pFull->SetSize(1.2f, 1.0f, 1.0f);
    ASSERT_EQ(pFull->AddBox(line.model.Add(new CGLBox(0.0f, 0.0f, 0.0f, "B2", "BC_B2", 0, 0.5f,
                                                      0.3f, 0.4f, 0.5f, 0.5f, 0.5f, nullptr))),
              1);
    line.pCrane->RequestPickupAt(line.pFeeder, pFull, -3.0f, 0.8f, 0.0f, 0);
    ASSERT_EQ(line.pCrane->GetJobs().size(), 2u);
    EXPECT_NEAR(line.pCrane->GetJobs().back()->GetFloatParam("InputYpos"), 0.8 + 0.07 + 0.3, 1e-5)
        << "the deck and the layer of boxes on it";
}

TEST(CGLHoistCrane, AFoldingContainerIsLiftedByItsOwnHeight)
{
    // A folding container is a kind of pallet of loose goods, yet it hangs by its full height.
    CHoistLine line;
    auto* pContainer = line.model.Add(
        new CGLOricon(0.0f, 0.0f, 0.0f, "ORICON_BOX_00001", 0, &line.model.m_doc, nullptr));
    pContainer->SetSize(0.6f, 0.4f, 0.35f);
    line.pCrane->RequestPickupAt(line.pFeeder, pContainer, -3.0f, 0.8f, 0.0f, 0);
    ASSERT_EQ(line.pCrane->GetJobs().size(), 1u);
    EXPECT_NEAR(line.pCrane->GetJobs().back()->GetFloatParam("InputYpos"), 0.8 + 0.35, 1e-5);
}

TEST(CGLHoistCrane, WalkingWorkersAreServedAtTheirHandsAndTakeTheLoadWhereTheyStand)
{
    // Picking from a walker of the first kind: the job point is moved by its hand offset.
    CHoistLine line;
    CGLAnimateMan* pPicker = line.model.Add(new CGLAnimateMan);
    float fX = 0.0f, fHeight = 0.0f, fDepth = 0.0f;
    pPicker->GetLoadAnchorOffset(&fX, &fHeight, &fDepth);
    ASSERT_FALSE(fX == 0.0f && fHeight == 0.0f && fDepth == 0.0f) << "a walker with no offset";
    CTestLoad* pPicked = line.model.AddLoad("P", 0.4f);
    line.pCrane->RequestPickupAt(pPicker, pPicked, -3.0f, 0.8f, 0.0f, 1);
    ASSERT_EQ(line.pCrane->GetJobs().size(), 1u);
    const CMessage& job = *line.pCrane->GetJobs().back();
    EXPECT_NEAR(job.GetFloatParam("InputXpos"), -3.0 + fX, 1e-4);
    EXPECT_NEAR(job.GetFloatParam("InputYpos"), 0.8 + fHeight + 0.3, 1e-4);
    EXPECT_NEAR(job.GetFloatParam("InputZpos"), fDepth, 1e-4);

    // Delivering to a walker of the second kind named by the load: the hook goes to where the
    // walker stands, moved by its hand offset, not to a corner of its box.
    CHoistLine deliver;
    auto* pNewWalker = new CGLAnimateMan2;
    pNewWalker->m_strName = "WALKER";
    CGLAnimateMan2* pWalker = deliver.model.Add(pNewWalker);
    pWalker->SetPosition(2.0f, 0.0f, 0.5f);
    deliver.pLoad->SetDestination("WALKER");
    pWalker->GetLoadAnchorOffset(&fX, &fHeight, &fDepth);
    // The walker has no room yet, so the crane never asks for the load: the feeder hands it
    // over once the hook waits for it.
    deliver.pCrane->GetFreeRoom(deliver.pFeeder, deliver.pLoad);
    ASSERT_TRUE(deliver.RunUntil(
        [&] { return deliver.pCrane->GetHoistState() == CGLHoistCrane::STATE_WAIT_LOAD; }));
    ASSERT_EQ(deliver.pCrane->AddBox(deliver.pLoad), 1);
    EXPECT_EQ(deliver.pCrane->GetTempChildDevice(), pWalker);
    float x = 0.0f, h = 0.0f, z = 0.0f;
    deliver.pCrane->GetTarget(&x, &h, &z);
    EXPECT_NEAR(x, 2.0f + fX, 1e-4);
    EXPECT_NEAR(z, 0.5f + fDepth, 1e-4);
    EXPECT_NEAR(h, fHeight + 0.3f, 1e-4);
}

// A worker's job lines hold the crane and test its state: while it waits for the pickup's
// conveyance command, "WAIT_PICKUP" answers FALSE (the crane is in that state) and "GO" TRUE.
TEST(CGLHoistCrane, AWorkersStateTestIsFalseWhileTheCraneWaitsForThePickup)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    crane.SetWaitCommands(1, 1, 0);
    CGLInstructionListMan worker;
    worker.m_strName = "ILM_1";
    worker.m_pDocument = &line.model.m_doc;
    CInstructionCommandTable table{worker};
    const auto run = [&](const std::string& strKeyword, const std::vector<std::string>& args)
    {
        CMessage message;
        message.SetCommand(strKeyword);
        FindCommandSignature(strKeyword)->BindArgsToMessage(message, args);
        return table.ExecuteLine(message);
    };
    line.pCrane->GetFreeRoom(line.pFeeder, line.pLoad);
    crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_START);
    ASSERT_TRUE(run("SEND_STARTING_COMMAND", {"HOIST_CRANE_00001"}));
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == 4; }));
    ASSERT_TRUE(run("IS_HOIST_CRANE_STATUS", {"HOIST_CRANE_00001", "WAIT_PICKUP"}));
    EXPECT_FALSE(worker.GetConditionResult());
    ASSERT_TRUE(run("IS_HOIST_CRANE_STATUS", {"HOIST_CRANE_00001", "GO"}));
    EXPECT_TRUE(worker.GetConditionResult());
    ASSERT_TRUE(run("SEND_CONVEYANCE_COMMAND", {"HOIST_CRANE_00001"}));
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_LOAD);
    ASSERT_TRUE(run("IS_HOIST_CRANE_STATUS", {"HOIST_CRANE_00001", "WAIT_PICKUP"}));
    EXPECT_FALSE(worker.GetConditionResult()) << "waiting for the load is waiting for the pickup";
}

namespace
{
const CRuntimeClass kHoistManagerClass = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};

// A job manager stand-in: keeps what each request it is given says.
class CPhaseManager : public CGLElement, public CJobRequestReceiver
{
public:
    explicit CPhaseManager(const std::string& strName) { m_strName = strName; }
    const CRuntimeClass* GetRuntimeClass() const override { return &kHoistManagerClass; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool bAtHead) override
    {
        m_Records.push_back(pJob->m_strRequesterName + "|" + pJob->m_strLoadName + "|" +
                            pJob->m_strLocation + "|" + pJob->m_strBatchID +
                            (bAtHead ? "|head" : ""));
        delete pJob;
    }
    std::vector<std::string> m_Records; // requester|load|location|batch
};
} // namespace

TEST(CGLHoistCrane, JobManagersHearEveryPhaseAndAWorkerPointsTheLoadToItsReceiver)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    // The box names no receiver of its own: the job manager's worker tells the crane where.
    auto* pBox = line.model.Add(new CGLBox(0.0f, 0.0f, 0.0f, "BOX_1", "BC_1", 0, 0.4f, 0.3f, 0.3f,
                                           0.5f, 0.5f, 0.5f, nullptr));
    pBox->SetBatchID("B7");
    CPhaseManager* pManagers[4] = {};
    for (int n = 0; n < 4; ++n)
    {
        pManagers[n] = line.model.Add(new CPhaseManager("JM" + std::to_string(n + 1)));
        AddNamedConnectionPair("JobRequestConnect" + std::to_string(n + 1), &crane, pManagers[n]);
    }
    const auto records = [&](int n) { return pManagers[n - 1]->m_Records; };
    const std::string strCrane = "HOIST_CRANE_00001|HOIST_CRANE_00001|HOIST_CRANE_00001|";

    crane.GetFreeRoom(line.pFeeder, pBox);
    crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(records(2), std::vector<std::string>{strCrane}) << "the job is taken";
    EXPECT_TRUE(records(3).empty());
    ASSERT_TRUE(
        line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_WAIT_LOAD; }));
    EXPECT_EQ(records(3), std::vector<std::string>{strCrane}) << "the hook is down at the load";

    // With a manager to tell, the crane asks for the whole load whatever is below it.
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetFreeRoom(line.pFeeder, pBox) > 0.4f; }));
    EXPECT_NEAR(crane.GetFreeRoom(line.pFeeder, pBox), 0.5f, 1e-5);
    ASSERT_EQ(crane.AddBox(pBox), 1);
    EXPECT_EQ(records(1), std::vector<std::string>{"HOIST_CRANE_00001|BOX_1|HOIST_CRANE_00001|B7"});
    EXPECT_EQ(crane.GetTempChildDevice(), nullptr);
    for (int i = 0; i < 200; ++i)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_LIFT) << "no receiver yet: it waits";

    CGLInstructionListMan worker;
    worker.m_strName = "ILM_1";
    worker.m_pDocument = &line.model.m_doc;
    CInstructionCommandTable table{worker};
    CMessage message;
    message.SetCommand("SET_PICKUP_POSITION");
    FindCommandSignature("SET_PICKUP_POSITION")
        ->BindArgsToMessage(message, {"HOIST_CRANE_00001", "DEST", "3", "0", "0.8"});
    ASSERT_TRUE(table.ExecuteLine(message));
    EXPECT_EQ(crane.GetTempChildDevice(), line.pReceiver);
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
    EXPECT_EQ(records(4), std::vector<std::string>{strCrane}) << "the hook is down at the receiver";
    ASSERT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pReceiver->m_Arrived[0], pBox);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(records(n).size(), 1u) << "JobRequestConnect" << n;
}

namespace
{
// Keeps the events the elements trace, in order.
class CHoistTraceDoc : public CQoremuDoc
{
public:
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back(std::to_string(nSeverity) + "|" + std::to_string(nKind) + "|" + strText +
                          "|" + (pElement != nullptr ? pElement->m_strName : ""));
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Lines;
};
} // namespace

// The crane tells the document of the load it takes and of the load it hands on, by the load's
// name, once each.
TEST(CGLHoistCrane, TheLoadTakenAndTheLoadDeliveredAreTraced)
{
    CHoistLineOf<CHoistTraceDoc> line;
    CGLHoistCrane& crane = *line.pCrane;
    std::vector<std::string>& lines = line.model.m_doc.m_Lines;
    ASSERT_TRUE(line.RunPickUp());
    EXPECT_EQ(lines, std::vector<std::string>{"0|1|L1 arrived at here.|HOIST_CRANE_00001"});
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
    ASSERT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{"0|1|L1 arrived at here.|HOIST_CRANE_00001",
                                               "0|28|L1 is delivered.|HOIST_CRANE_00001"}));
}

// A receiver with too little room, or one that refuses the load, keeps the crane waiting over it
// with the load on the hook; once it takes loads again the load goes there.
TEST(CGLHoistCrane, AReceiverWithoutRoomOrRefusingKeepsTheLoadOnTheHook)
{
    for (const bool bRefuses : {false, true})
    {
        CHoistLine line;
        CGLHoistCrane& crane = *line.pCrane;
        ASSERT_TRUE(line.RunPickUp());
        if (bRefuses)
            line.pReceiver->m_bAccept = false;
        else
            line.pReceiver->m_fRoom = 0.2f; // the load is 0.4 long
        ASSERT_TRUE(line.RunUntil(
            [&] { return crane.GetHoistState() == CGLHoistCrane::STATE_WAIT_RELEASE; }));
        for (int i = 0; i < 400; ++i)
            crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_RELEASE) << bRefuses;
        EXPECT_TRUE(crane.IsInState("WAIT_DELIVER")) << bRefuses;
        EXPECT_EQ(crane.GetWorkCount(), 1) << bRefuses;
        EXPECT_TRUE(line.pReceiver->m_Arrived.empty()) << bRefuses;
        line.pReceiver->m_bAccept = true;
        line.pReceiver->m_fRoom = 1.0f;
        ASSERT_TRUE(
            line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
        ASSERT_EQ(line.pReceiver->m_Arrived.size(), 1u) << bRefuses;
        EXPECT_EQ(line.pReceiver->m_Arrived[0], line.pLoad) << bRefuses;
        EXPECT_EQ(crane.GetWorkCount(), 0) << bRefuses;
    }
}

// One cycle held at all three worker commands passes every state once, in order, and each state
// answers to exactly its one name.
TEST(CGLHoistCrane, AHeldCyclePassesEveryStateAndEachAnswersToItsName)
{
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    crane.SetWaitCommands(1, 1, 1);
    const auto command = [&crane](const char* psz)
    {
        auto* p = new CMessage;
        p->SetCommand(psz);
        crane.AddCommand(p);
    };
    const char* const names[] = {"STOP", "WAKEUP", "WAIT_PICKUP", "GO", "WAIT_DELIVER"};
    const char* const expected[13] = {"STOP",         "WAKEUP", "WAKEUP", "WAKEUP", "WAIT_PICKUP",
                                      "WAIT_PICKUP",  "GO",     "GO",     "GO",     "WAIT_DELIVER",
                                      "WAIT_DELIVER", "STOP",   "STOP"};
    std::vector<int> states{crane.GetHoistState()};
    const auto check = [&]
    {
        const int s = crane.GetHoistState();
        if (s != states.back())
            states.push_back(s);
        for (const char* pszName : names)
            EXPECT_EQ(crane.IsInState(pszName), std::string(pszName) == expected[s])
                << "state " << s << ", " << pszName;
    };
    check();
    crane.GetFreeRoom(line.pFeeder, line.pLoad);
    bool bTaken = false;
    for (int i = 0; i < 4000 && !(bTaken && crane.GetHoistState() == 0); ++i)
    {
        switch (crane.GetHoistState())
        {
        case CGLHoistCrane::STATE_WAIT_START:
            command("SEND_STARTING_COMMAND");
            break;
        case CGLHoistCrane::STATE_WAIT_CONVEYANCE:
            command("SEND_CONVEYANCE_COMMAND");
            break;
        case CGLHoistCrane::STATE_WAIT_LOAD:
            if (crane.GetFreeRoom(line.pFeeder, line.pLoad) > line.pLoad->GetLength())
                bTaken = crane.AddBox(line.pLoad) == 1;
            break;
        case CGLHoistCrane::STATE_WAIT_COMPLETION:
            command("SEND_COMPLETION_COMMAND");
            break;
        default:
            break;
        }
        check();
        crane.TransferStep(0.05f, 0, nullptr);
        check();
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}));
    EXPECT_EQ(line.pReceiver->m_Arrived.size(), 1u);
}

// Every profile of a crane read from a model has its bad motion values replaced at the start of
// a run, also those beyond the profiles a move can use.
TEST(CGLHoistCrane, AResetMendsEveryProfileOfTheTable)
{
    CGLHoistCrane crane;
    const int nCount = CAccelMotion::DEFAULT_PROFILES + 2;
    crane.ResizeMotionProfiles(nCount, 1);
    crane.SetProfileCount(nCount);
    for (const std::size_t i : {std::size_t{0}, static_cast<std::size_t>(nCount - 1)})
    {
        crane.Column(CGLHoistCrane::AXIS_X, CGLHoistCrane::COL_SPEED)[i] = 0.0f;
        crane.Column(CGLHoistCrane::AXIS_HOIST, CGLHoistCrane::COL_SLOW_END_TIME)[i] = -2.0f;
    }
    CGLHoistCrane read;
    ASSERT_EQ(LoadRecord(read, StoreRecord(crane)), 0u);
    read.ResetForRun();
    for (const std::size_t i : {std::size_t{0}, static_cast<std::size_t>(nCount - 1)})
    {
        EXPECT_FLOAT_EQ(read.Column(CGLHoistCrane::AXIS_X, CGLHoistCrane::COL_SPEED)[i], 0.7f) << i;
        EXPECT_FLOAT_EQ(read.Column(CGLHoistCrane::AXIS_HOIST, CGLHoistCrane::COL_SLOW_END_TIME)[i],
                        1.0f)
            << i;
    }
}

namespace
{
// Counts the names the elements look up in the document.
class CHoistLookupDoc : public CQoremuDoc
{
public:
    CGLElement* FindElementByName(const std::string& strName) override
    {
        ++m_nLookups;
        return CQoremuDoc::FindElementByName(strName);
    }
    int m_nLookups = 0;
};
} // namespace

// The feeder asks for room every sub-step while its load waits under the hook for a receiver
// with too little room: the answer is that receiver's room, found by the load's destination
// once, not at every question. A job manager connected meanwhile is heard of at the next
// question, and the load is taken as soon as there is room for it.
TEST(CGLHoistCrane, ALoadWaitingUnderTheHookHasItsReceiverLookedUpOnce)
{
    CHoistLineOf<CHoistLookupDoc> line;
    CGLHoistCrane& crane = *line.pCrane;
    CHoistLookupDoc& doc = line.model.m_doc;
    line.pReceiver->m_fRoom = 0.2f; // the load is 0.4 long
    ASSERT_TRUE(line.RunUntil(
        [&]
        {
            crane.GetFreeRoom(line.pFeeder, line.pLoad);
            return crane.GetHoistState() == CGLHoistCrane::STATE_WAIT_LOAD;
        }));
    for (int i = 0; i < 40; ++i) // past the pick time of 1 s
    {
        crane.GetFreeRoom(line.pFeeder, line.pLoad);
        crane.TransferStep(0.05f, 0, nullptr);
    }
    const int nBefore = doc.m_nLookups;
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_FLOAT_EQ(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.2f);
        crane.TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_LE(doc.m_nLookups - nBefore, 1) << "the receiver is looked up by name once";
    EXPECT_EQ(crane.GetHoistState(), CGLHoistCrane::STATE_WAIT_LOAD);
    // A destination changed while the load waits names the receiver the room is asked of.
    auto* pOther = line.model.Add(new CTestSink("DEST2", 1.0f));
    pOther->m_fRoom = 0.3f;
    line.pLoad->SetDestination("DEST2");
    EXPECT_FLOAT_EQ(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.3f);
    line.pLoad->SetDestination("DEST");
    EXPECT_FLOAT_EQ(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.2f);
    // The receiver renamed while the load waits is no longer the one the destination names: with
    // no element of that name and no next element, the crane offers the load's length + 0.1.
    ASSERT_EQ(line.pReceiver->Rename("DEST9", 1), 1);
    EXPECT_NEAR(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.5f, 1e-5);
    ASSERT_EQ(line.pReceiver->Rename("DEST", 1), 1);
    line.pLoad->SetDestination("DEST2");
    EXPECT_FLOAT_EQ(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.3f);
    line.pLoad->SetDestination("DEST");
    EXPECT_FLOAT_EQ(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.2f);

    auto* pManager = line.model.Add(new CPhaseManager("JM3"));
    AddNamedConnectionPair("JobRequestConnect3", &crane, pManager);
    EXPECT_NEAR(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.5f, 1e-5)
        << "a job manager connected while the load waits is heard of";
    ASSERT_EQ(crane.AddBox(line.pLoad), 1);
    EXPECT_EQ(crane.GetTempChildDevice(), line.pReceiver);
}

// The class list: the element's own rows without the size and the third colour, then the sensor
// limit, the twelve motion values of the profile shown (hoist, X, Z: speed, deceleration,
// slow-end length and time of the empty crane) and the hook's rest height.
TEST(CGLHoistCrane, ThePropertiesEditTheMotionValuesOfTheProfileShown)
{
    using H = CGLHoistCrane;
    CGLHoistCrane crane;
    const std::vector<std::string> names = PropertyNames(crane);
    for (const char* psz : {"Length", "Height", "Width", "Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    struct Case
    {
        const char* pszName;
        int nAxis; // -1: not a motion value
        int nColumn;
    };
    const Case aCases[] = {
        {"PreviousSensorPosition", -1, 0},
        {"CraneVerticalSpeed", H::AXIS_HOIST, H::COL_SPEED},
        {"VAcceleration", H::AXIS_HOIST, H::COL_DECELERATION},
        {"VSlowLength", H::AXIS_HOIST, H::COL_SLOW_END_LENGTH},
        {"VSlowTime", H::AXIS_HOIST, H::COL_SLOW_END_TIME},
        {"CraneXAxisSpeed", H::AXIS_X, H::COL_SPEED},
        {"XAcceleration", H::AXIS_X, H::COL_DECELERATION},
        {"XSlowLength", H::AXIS_X, H::COL_SLOW_END_LENGTH},
        {"XSlowTime", H::AXIS_X, H::COL_SLOW_END_TIME},
        {"CraneZAxisSpeed", H::AXIS_Z, H::COL_SPEED},
        {"ZAcceleration", H::AXIS_Z, H::COL_DECELERATION},
        {"ZSlowLength", H::AXIS_Z, H::COL_SLOW_END_LENGTH},
        {"ZSlowTime", H::AXIS_Z, H::COL_SLOW_END_TIME},
        {"HoistBase", -1, 0},
    };
    const std::size_t n = std::size(aCases);
    ASSERT_GE(names.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(names[names.size() - n + i], aCases[i].pszName) << i;

    // Each row writes its own column of the empty crane, entry 0 (the profile shown), and
    // nothing else: every other column keeps its default.
    double d = 0.25;
    for (const Case& c : aCases)
    {
        if (c.nAxis < 0)
            continue;
        CGLElementParamProperty* p = FindPropertyByName(&crane, c.pszName);
        ASSERT_NE(p, nullptr) << c.pszName;
        p->FromString(&crane, std::to_string(d), "");
        d += 0.25;
    }
    d = 0.25;
    for (const Case& c : aCases)
        if (c.nAxis >= 0)
        {
            EXPECT_FLOAT_EQ(crane.Column(c.nAxis, c.nColumn)[0], static_cast<float>(d))
                << c.pszName;
            d += 0.25;
        }
    for (int a = 0; a < H::AXIS_COUNT; ++a)
        for (const int c : {H::COL_ACCELERATION, H::COL_SLOW_START_LENGTH, H::COL_SLOW_START_TIME})
            EXPECT_FLOAT_EQ(crane.Column(a, c)[0], c == H::COL_ACCELERATION ? 0.4f : 0.0f)
                << a << " " << c;
    EXPECT_FLOAT_EQ(crane.Column(H::AXIS_X, H::COL_LOADED + H::COL_SPEED)[0], 0.5f);
}

class HoistCraneTypeDefaults : public CTypeDefaultsFileTest
{
};

// A new crane finds no section and writes its own: speeds per minute, sizes, home position and
// the two colours as 0..255, in this order; a crane made afterwards reads what the file holds.
TEST_F(HoistCraneTypeDefaults, TheSectionHoldsSpeedsPerMinuteSizesHomeAndColours)
{
    CGLHoistCrane fresh;
    const char* const aFresh[] = {
        "[Hoist Crane]",
        "CraneVerticalSpeed=42.000000",
        "CraneXAxisSpeed=42.000000",
        "Length=10.000000",
        "Height=4.000000",
        "Width=6.000000",
        "HomeXPosn=0.000000",
        "HomeZPosn=0.000000",
        "HomeYPosn=0.000000",
        "Color_1_Red=127",
        "Color_1_Green=63",
        "Color_1_Blue=63",
        "Color_2_Red=25",
        "Color_2_Green=127",
        "Color_2_Blue=0",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[Hoist Crane]\r\n"
              "CraneVerticalSpeed=30\r\n"
              "CraneXAxisSpeed=12\r\n"
              "Length=12\r\n"
              "Height=5\r\n"
              "Width=8\r\n"
              "HomeXPosn=2\r\n"
              "HomeZPosn=-1.5\r\n"
              "HomeYPosn=0.5\r\n"
              "Color_1_Red=255\r\n"
              "Color_2_Blue=51\r\n");
    CGLHoistCrane read;
    EXPECT_FLOAT_EQ(read.GetCraneVerticalSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(read.GetCraneXAxisSpeed(), 0.2f);
    EXPECT_FLOAT_EQ(read.GetLength(), 12.0f);
    EXPECT_FLOAT_EQ(read.GetHeight(), 5.0f);
    EXPECT_FLOAT_EQ(read.GetWidth(), 8.0f);
    float x = 0, z = 0, depth = 0;
    read.GetHomePosition(&x, &z, &depth);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(z, -1.5f);
    EXPECT_FLOAT_EQ(depth, 0.5f);
    EXPECT_FLOAT_EQ(read.GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(read.GetColor2B(), 0.2f);
}

// The property page: the standard rows without speed, bar code, form and third colour, a group
// of the two crane speeds and one of the home position.
TEST(CGLHoistCrane, ThePropertyPageGroupsTheCraneSpeedsAndTheHomePosition)
{
    CGLHoistCrane crane;
    CPropertyList list;
    crane.GetStandardProperties(list);
    std::vector<std::string> names;
    std::vector<std::string> children;
    for (CGLElementParamProperty* p : list)
    {
        names.push_back(p->GetName());
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (CGLElementParamProperty* c : pGroup->GetChildren())
                children.push_back(p->GetName() + "/" + c->GetName() + " " + PropertyKindName(c));
    }
    for (const char* psz : {"Speed", "BarCode", "Form", "Color3"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    for (const char* psz :
         {"CraneSpeed/Vertical speed", "CraneSpeed/X_Axis speed", "HomePosition/X length",
          "HomePosition/Z length", "HomePosition/Y length"})
        EXPECT_NE(std::find(children.begin(), children.end(), psz), children.end())
            << psz << "\n"
            << JoinLines(children);
    DeletePropertyList(list);
}

// The home position: a reset stands beam, trolley and hook there (the hook its depth below the
// rest height), a picked load is lifted to that height and the emptied crane returns there. The
// reset also starts the next run's moves with the first profile, as a new crane does.
TEST(CGLHoistCrane, AResetAndEveryCycleEndAtTheHomePosition)
{
    using H = CGLHoistCrane;
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    crane.SetHomePosition(2.0f, 0.5f, -1.0f);
    crane.ResizeMotionProfiles(2, 1);
    crane.SetProfileCount(2);
    for (int a = 0; a < H::AXIS_COUNT; ++a)
        crane.Bounds(a) = {0.0f, 1.0f, 100.0f};
    const auto expectAtHome = [&crane](const char* pszWhen)
    {
        EXPECT_NEAR(crane.GetAxisPosition(H::AXIS_X), 2.0f, 1e-4) << pszWhen;
        EXPECT_NEAR(crane.GetAxisPosition(H::AXIS_Z), -1.0f, 1e-4) << pszWhen;
        EXPECT_NEAR(crane.GetAxisPosition(H::AXIS_HOIST), 3.0f, 1e-4) << pszWhen;
    };
    ASSERT_EQ(crane.ResetForRun(), 1);
    expectAtHome("after the reset");
    ASSERT_TRUE(line.RunPickUp());
    // From the pick-up at x -3 to the receiver at x 3: 6 m, the second profile's range.
    EXPECT_EQ(crane.Motion(H::AXIS_X).m_nProfile, 1);
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == H::STATE_TO_TARGET; }));
    EXPECT_NEAR(crane.GetAxisPosition(H::AXIS_HOIST), 3.0f, 1e-4) << "lifted to the home height";
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == H::STATE_STOP; }));
    ASSERT_EQ(line.pReceiver->m_Arrived.size(), 1u);
    expectAtHome("after the delivery");
    crane.ResetForRun();
    for (int a = 0; a < H::AXIS_COUNT; ++a)
        EXPECT_EQ(crane.Motion(a).m_nProfile, 0) << a;
}

// The target mode names the receiver of a picked load: 1 by its destination, 2 by its bar code,
// 3 by its sorting code, any other mode the crane's next element; a name that is the crane's own
// names no receiver, and the load goes to the next element.
TEST(CGLHoistCrane, TheTargetModeNamesTheReceiverByDestinationBarCodeOrSortingCode)
{
    struct Case
    {
        int nMode;
        const char* pszBarCode;
        const char* pszReceiver;
    };
    for (const Case& c :
         {Case{1, "BAR", "DEST"}, Case{2, "BAR", "BAR"}, Case{3, "BAR", "SORT"},
          Case{0, "BAR", "NEXT"}, Case{7, "BAR", "NEXT"}, Case{2, "HOIST_CRANE_00001", "NEXT"}})
    {
        SCOPED_TRACE(std::to_string(c.nMode) + " " + c.pszBarCode);
        CHoistLine line;
        CGLHoistCrane& crane = *line.pCrane;
        crane.SetTargetMode(c.nMode);
        CTestSink* pBar = line.model.Add(new CTestSink("BAR", 1.0f));
        pBar->SetPosition(3.0f, 0.8f, 1.0f);
        CTestSink* pSort = line.model.Add(new CTestSink("SORT", 1.0f));
        pSort->SetPosition(3.0f, 0.8f, -1.0f);
        CTestSink* pNext = line.model.Add(new CTestSink("NEXT", 1.0f));
        pNext->SetPosition(-2.0f, 0.8f, 0.0f);
        ASSERT_TRUE(ConnectElementsSimple(&crane, pNext, 0, 0));
        // A box, which carries all three texts.
        auto* pBox = line.model.Add(new CGLBox(0.0f, 0.0f, 0.0f, "BOX_1", c.pszBarCode, 0, 0.4f,
                                               0.3f, 0.3f, 0.5f, 0.5f, 0.5f, nullptr));
        pBox->SetDestination("DEST");
        pBox->SetShiwakeCode("SORT");
        ASSERT_EQ(pBox->GetBarCode(), c.pszBarCode);
        line.pLoad = nullptr;
        bool bPicked = false;
        for (int i = 0; i < 2000 && !bPicked; ++i)
        {
            if (crane.GetFreeRoom(line.pFeeder, pBox) > pBox->GetLength())
                bPicked = crane.AddBox(pBox) == 1;
            else
                crane.TransferStep(0.05f, 0, nullptr);
        }
        ASSERT_TRUE(bPicked);
        ASSERT_NE(crane.GetTempChildDevice(), nullptr);
        EXPECT_EQ(crane.GetTempChildDevice()->GetName(), c.pszReceiver);
        ASSERT_TRUE(
            line.RunUntil([&] { return crane.GetHoistState() == CGLHoistCrane::STATE_STOP; }));
        for (CTestSink* p : {line.pReceiver, pBar, pSort, pNext})
            EXPECT_EQ(p->m_Arrived.size(), p->GetName() == c.pszReceiver ? 1u : 0u) << p->GetName();
        EXPECT_EQ(crane.GetNextDevice(), pNext);
    }
}

// The crane waits its pick time over the load before taking it, and its deliver time over the
// receiver before releasing it, in sub-steps of 0.05 s (within two: the step that hands the load
// over, and the sum of the sub-steps falling short of the time).
TEST(CGLHoistCrane, ItWaitsThePickTimeBeforeTakingAndTheDeliverTimeBeforeReleasing)
{
    using H = CGLHoistCrane;
    CHoistLine line;
    CGLHoistCrane& crane = *line.pCrane;
    crane.SetPickTime(1.5f);
    crane.SetDeliverTime(2.5f);
    ASSERT_EQ(crane.GetFreeRoom(line.pFeeder, line.pLoad), 0.0f); // queues the job
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == H::STATE_WAIT_LOAD; }));
    int nWaited = 0;
    for (; nWaited < 200 && crane.GetFreeRoom(line.pFeeder, line.pLoad) == 0.0f; ++nWaited)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_NEAR(nWaited * 0.05, 1.5, 0.101) << "waited over the load";
    ASSERT_EQ(crane.AddBox(line.pLoad), 1);
    ASSERT_TRUE(line.RunUntil([&] { return crane.GetHoistState() == H::STATE_WAIT_RELEASE; }));
    int nHeld = 0;
    for (; nHeld < 200 && line.pReceiver->m_Arrived.empty(); ++nHeld)
        crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_NEAR(nHeld * 0.05, 2.5, 0.101) << "waited over the receiver";
    EXPECT_EQ(crane.GetHoistState(), H::STATE_RAISE_EMPTY);
}

// A version-7 record as the crane's file format lays it out: the motion table's 45 columns in
// their stored order (with its mixed axis orders), then one reference dropped before the last job
// position. Each stored value lands in its own column, and the record is read to its end.
TEST(CGLHoistCrane, AVersionSevenRecordFillsEachMotionColumnFromItsPlace)
{
    using H = CGLHoistCrane;
    CGLHoistCrane plain;
    CArchive ar;
    plain.CGLElement::Serialize(ar);
    for (std::int32_t n : {7, 0, 0, 1})
        ar << n;
    for (float f : {-1.0f, 0.0f, 0.0f, 0.0f, 3.5f})
        ar << f;
    std::string strNoJob;
    ar.Field(strNoJob);
    ar.WriteCount(0);
    CAccelMotion motion;
    for (int i = 0; i < 3; ++i)
        motion.Serialize(ar);
    ar << 5.0f << 5.0f;
    for (std::int32_t n : {0, 0, 0})
        ar << n;
    ar.WriteCount(0);
    CGLElement* pNone = nullptr;
    ar << pNone;
    for (int i = 0; i < 6 + 3; ++i) // input and output points, home
        ar << 0.0f;
    ar << std::int32_t{0} << std::int32_t{1}; // profile index, profile count
    // (column, axis) in the stored order of one load state.
    const int aOrder[21][2] = {
        {H::COL_SPEED, H::AXIS_X},
        {H::COL_SPEED, H::AXIS_Z},
        {H::COL_SPEED, H::AXIS_HOIST},
        {H::COL_DECELERATION, H::AXIS_X},
        {H::COL_DECELERATION, H::AXIS_Z},
        {H::COL_DECELERATION, H::AXIS_HOIST},
        {H::COL_SLOW_END_LENGTH, H::AXIS_X},
        {H::COL_SLOW_END_LENGTH, H::AXIS_HOIST},
        {H::COL_SLOW_END_LENGTH, H::AXIS_Z},
        {H::COL_SLOW_END_TIME, H::AXIS_HOIST},
        {H::COL_SLOW_END_TIME, H::AXIS_X},
        {H::COL_SLOW_END_TIME, H::AXIS_Z},
        {H::COL_ACCELERATION, H::AXIS_X},
        {H::COL_ACCELERATION, H::AXIS_Z},
        {H::COL_ACCELERATION, H::AXIS_HOIST},
        {H::COL_SLOW_START_LENGTH, H::AXIS_X},
        {H::COL_SLOW_START_LENGTH, H::AXIS_Z},
        {H::COL_SLOW_START_LENGTH, H::AXIS_HOIST},
        {H::COL_SLOW_START_TIME, H::AXIS_X},
        {H::COL_SLOW_START_TIME, H::AXIS_Z},
        {H::COL_SLOW_START_TIME, H::AXIS_HOIST},
    };
    const auto stored = [](int nLoaded, int i)
    { return 0.01f * static_cast<float>(21 * nLoaded + i + 1); };
    for (int nLoaded = 0; nLoaded < 2; ++nLoaded)
        for (int i = 0; i < 21; ++i)
        {
            ar.WriteCount(1);
            ar << stored(nLoaded, i);
        }
    for (int a = 0; a < 3; ++a) // distance bounds X, Z, hoist
    {
        ar.WriteCount(2);
        ar << 0.0f << 10.0f * static_cast<float>(a + 1);
    }
    ar << pNone; // dropped by version 7
    for (float f : {1.0f, 2.0f, 3.0f})
        ar << f;

    CGLHoistCrane old;
    EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u) << "every byte read";
    for (int nLoaded = 0; nLoaded < 2; ++nLoaded)
        for (int i = 0; i < 21; ++i)
        {
            const int c = aOrder[i][0] + nLoaded * H::COL_LOADED, a = aOrder[i][1];
            ASSERT_EQ(old.Column(a, c).size(), 1u);
            EXPECT_FLOAT_EQ(old.Column(a, c)[0], stored(nLoaded, i)) << nLoaded << " " << i;
        }
    EXPECT_FLOAT_EQ(old.Bounds(H::AXIS_Z).at(1), 20.0f);
    EXPECT_FLOAT_EQ(old.Bounds(H::AXIS_HOIST).at(1), 30.0f);
}

// A crane just placed shows its defaults on the property page, waits 5 s at either end, works
// between points 5 m before and 5 m past its centre and offers size bounds of 1 m to 50 m
// (10 m for the height).
TEST(CGLHoistCrane, ANewCraneShowsItsDefaultValuesAndWorkPoints)
{
    CGLHoistCrane crane(2.0f, 0.0f, 1.0f, "HOIST_CRANE_1", 1, nullptr);
    const struct
    {
        const char* pszName;
        double dValue;
    } aValues[] = {
        {"PreviousSensorPosition", -1.0},
        {"CraneVerticalSpeed", 0.7},
        {"VAcceleration", 0.4},
        {"VSlowLength", 0.05},
        {"VSlowTime", 1.0},
        {"CraneXAxisSpeed", 0.7},
        {"XAcceleration", 0.4},
        {"XSlowLength", 0.05},
        {"XSlowTime", 1.0},
        {"CraneZAxisSpeed", 0.7},
        {"ZAcceleration", 0.4},
        {"ZSlowLength", 0.05},
        {"ZSlowTime", 1.0},
        {"HoistBase", 3.5},
    };
    for (const auto& v : aValues)
    {
        CGLElementParamProperty* p = FindPropertyByName(&crane, v.pszName);
        ASSERT_NE(p, nullptr) << v.pszName;
        double d = 0.0;
        ASSERT_TRUE(p->GetNumber(&crane, d)) << v.pszName;
        EXPECT_NEAR(d, v.dValue, 1e-6) << v.pszName;
    }
    EXPECT_FLOAT_EQ(crane.GetHeight(), 4.0f);
    EXPECT_FLOAT_EQ(crane.GetPickTime(), 5.0f);
    EXPECT_FLOAT_EQ(crane.GetDeliverTime(), 5.0f);
    EXPECT_EQ(crane.GetTargetMode(), 1);
    EXPECT_FLOAT_EQ(crane.GetColor1R(), 0.5f);
    EXPECT_FLOAT_EQ(crane.GetColor1G(), 0.25f);
    EXPECT_FLOAT_EQ(crane.GetColor1B(), 0.25f);
    EXPECT_FLOAT_EQ(crane.GetColor2R(), 0.1f);
    EXPECT_FLOAT_EQ(crane.GetColor2G(), 0.5f);
    EXPECT_FLOAT_EQ(crane.GetColor2B(), 0.0f);

    float x = 0, z = 0, y = 0;
    crane.GetBoxMin(&x, &z, &y); // where loads come in
    EXPECT_NEAR(x, -3.0f, 1e-5);
    EXPECT_NEAR(z, 0.0f, 1e-5);
    EXPECT_NEAR(y, 1.0f, 1e-5);
    crane.GetBoxMax(&x, &z, &y); // where they go out
    EXPECT_NEAR(x, 7.0f, 1e-5);
    EXPECT_NEAR(y, 1.0f, 1e-5);
    crane.GetLabelPosition(&x, &z, &y);
    EXPECT_NEAR(x, 2.0f, 1e-5);
    EXPECT_NEAR(y, 1.0f, 1e-5);

    for (int nKind = 1; nKind <= 3; ++nKind)
    {
        EXPECT_FLOAT_EQ(crane.GetDimensionOffset(nKind, 0), 1.0f) << nKind;
        EXPECT_FLOAT_EQ(crane.GetDimensionOffset(nKind, 1), nKind == 3 ? 10.0f : 50.0f) << nKind;
    }
}

// A model saved while the crane carries a load (lifting, travelling, lowering or waiting to let
// it go) opens with the load on the hook, the receiver its destination named, the targets and
// the link made for the delivery: the reopened crane delivers in as many steps as the running
// one and leaves no link behind.
TEST(CGLHoistCrane, ACraneSavedWithALoadOnTheHookDeliversItAfterReopeningAsTheRunningOneDoes)
{
    using H = CGLHoistCrane;
    for (const int nSavedIn :
         {H::STATE_LIFT, H::STATE_TO_TARGET, H::STATE_LOWER_TO_TARGET, H::STATE_WAIT_RELEASE})
    {
        SCOPED_TRACE(testing::Message() << "saved in state " << nSavedIn);
        CConveyerModel model;
        auto* pCrane =
            model.Add(new CGLHoistCrane(0.0f, 0.0f, 0.0f, "HOIST_CRANE_00001", 0, &model.m_doc));
        pCrane->SetPickTime(0.5f);
        pCrane->SetDeliverTime(0.5f);
        CGLConveyer* pFeed = model.AddConveyer("FEED");
        CGLConveyer* pDest = model.AddConveyer("DEST");
        pDest->SetPosition(3.0f, 0.0f, 0.0f);
        CConveyerModel::Link(pFeed, pCrane);
        CTestLoad* pLoad = model.AddLoad("L1");
        pLoad->SetDestination("DEST");
        ASSERT_EQ(pFeed->AddBox(pLoad), 1);
        for (int i = 0; i < 4000 && pCrane->GetHoistState() != nSavedIn; ++i)
            model.Step();
        ASSERT_EQ(pCrane->GetHoistState(), nSavedIn);
        ASSERT_EQ(pCrane->m_pHeldObject1, pLoad);
        ASSERT_EQ(pCrane->GetHoistFlags(), H::HOIST_FLAG_LINKED) << "linked to DEST by name";

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
        auto* pBack = dynamic_cast<H*>(again.FindElementByName("HOIST_CRANE_00001"));
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(pBack->GetHoistState(), nSavedIn);
        ASSERT_NE(pBack->m_pHeldObject1, nullptr);
        EXPECT_EQ(pBack->m_pHeldObject1->GetName(), "L1");
        EXPECT_EQ(pBack->GetWorkCount(), 1);
        EXPECT_EQ(pBack->GetTempChildDevice(), again.FindElementByName("DEST"));
        EXPECT_EQ(pBack->GetHoistFlags(), H::HOIST_FLAG_LINKED);
        float running[3], reopened[3];
        pCrane->GetTarget(&running[0], &running[1], &running[2]);
        pBack->GetTarget(&reopened[0], &reopened[1], &reopened[2]);
        EXPECT_EQ(std::vector<float>(running, running + 3),
                  std::vector<float>(reopened, reopened + 3));

        int nRunning = 0, nReopened = 0;
        for (; nRunning < 4000 && pCrane->m_pHeldObject1 != nullptr; ++nRunning)
            model.Step();
        again.StartSimulation();
        for (; nReopened < 4000 && pBack->m_pHeldObject1 != nullptr; ++nReopened)
            again.SimulationStep();
        ASSERT_LT(nRunning, 4000);
        EXPECT_EQ(nReopened, nRunning);
        auto* pDestBack = dynamic_cast<CGLConveyer*>(again.FindElementByName("DEST"));
        ASSERT_NE(pDestBack, nullptr);
        EXPECT_EQ(pDestBack->GetWorkList().size(), 1u);
        EXPECT_EQ(pBack->GetHoistFlags(), 0u);
        EXPECT_EQ(pBack->m_pNextDevice, nullptr) << "the delivery's link is cut";
        again.CloseDocument();
    }
}

// The hoist of the hoist line deleted by the user while the run stands still, with a load in its
// hands, and given back by the undo carries that load on to its target: the line makes and ships
// as the one left alone, where before the hoist stood stopped with the load for good.
TEST(CGLHoistCraneRun, AHoistWhoseDeleteIsUndoneWithALoadInItsHandsCarriesItOn)
{
    ExpectAFigureGivenBackByTheUndoCarriesItsLoadOn<CGLHoistCrane>("HoistCraneLine.emu", 2000);
}
