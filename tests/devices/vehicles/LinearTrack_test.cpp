/*
 * Drives a linear-track shuttle through its storage and retrieval jobs, its saved record, its
 * named settings and its type defaults, checking the results against a scripted rack system. Jobs
 * enter through ReceiveTransportInstruction, and TransferStep then advances them in small time
 * steps, calling the parent system for loads, cells and room. That system answers from plain
 * containers and switches, and records what it was asked, so a test sets the answers, steps the
 * shuttle and reads both sides. The shuttle needs its document and its parent link before it can
 * work a job. Record tests write older layouts value by value, so the order of those writes is the
 * format under test.
 */
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/devices/conveyors/CurveTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A system with one in/out point per level at rail position 0.5 on side 1, cells 1 m apart
// along the rail, and a record of what the shuttle asked.
class CBookSystem : public CGLLinearTrackSystem
{
public:
    // The name equals the sender that Job() puts on its messages, which is how a failed job finds
    // its way back to this system.
    CBookSystem() { m_strName = "LTS_1"; }
    CGLElement* FindPalletByName(const std::string& strName) override
    {
        // Searches stored loads only, so a load that waits at a point or was already taken from
        // the rack is not found here.
        for (CGLElement* p : m_Stored)
            if (p->m_strName == strName)
                return p;
        return nullptr;
    }
    CGLElement* FindLoadInPointSection(int nLevel, const std::string&, const std::string&) override
    {
        // operator[] creates an empty list for a level no test has filled, so any level may be
        // asked. The section and pallet names are ignored: the first waiting load is the answer.
        return m_Points[nLevel].empty() ? nullptr : m_Points[nLevel].front();
    }
    int FindPlaceForLoad(CGLElement* pLoad, int, int* pBank, int* pBay) override
    {
        // On a 0 answer the bank and bay are left untouched. Clearing m_bFree is how a test makes
        // the rack full; otherwise every load gets the same cell, bank 2 and bay 4.
        if (pLoad == nullptr || !m_bFree)
            return 0;
        *pBank = 2;
        *pBay = 4;
        return 1;
    }
    int IsPointSectionLoaded(int nLevel, const std::string&) override
    {
        return !m_Points[nLevel].empty();
    }
    CGLElement* TakeFromPointSection(int nLevel, const std::string&) override
    {
        if (m_Points[nLevel].empty())
            return nullptr;
        CGLElement* p = m_Points[nLevel].front();
        // The load leaves the point as it is handed over, so a second take cannot return the same
        // load. Tests watch for this list becoming empty to see that the take has happened.
        m_Points[nLevel].erase(m_Points[nLevel].begin());
        return p;
    }
    CGLElement* TakeFromRack(CGLElement* pLoad) override
    {
        // Removes the load if it is listed and hands it back either way, so this answer does not
        // prove that the load was in the rack.
        std::erase(m_Stored, pLoad);
        return pLoad;
    }
    float GetLoadOffset(CGLElement*, int, int nBay, int) override
    {
        // The centre of a 1 m cell counted from 1: bay 4 lies at 3.5 and bay 7 at 6.5. Carriage
        // positions after a storage job are checked against this.
        return static_cast<float>(nBay) - 0.5f;
    }
    float GetPointSectionPosition(int, const std::string&, int* pSide) override
    {
        *pSide = 1;
        return 0.5f;
    }
    // One figure serves all sections. The default of 5 m leaves space for the 1 m loads of Load();
    // lowering it below 1 makes a delivery wait.
    float GetPointRoom(CGLElement*, int, const std::string&) override { return m_fRoom; }
    int PutToPointSection(CGLElement* pLoad, int nLevel, const std::string&) override
    {
        m_Delivered[nLevel].push_back(pLoad);
        return 1;
    }
    int StoreInRack(CGLElement* pLoad) override
    {
        // Only the pointer is noted. The load's bank, bay, level and parent device stay as the
        // shuttle left them, which lets the tests check what the shuttle wrote.
        m_Stored.push_back(pLoad);
        return 1;
    }
    void ReturnTakenPallets(int nLevel) override { m_Returned.push_back(nLevel); }
    void RemoveDisplacedTrack(int nLevel, CGLElement*) override { m_Displaced.push_back(nLevel); }
    void OnTrackModeChanged(int nLevel) override { m_ModeChanged.push_back(nLevel); }
    // Takes ownership of the returned message and frees it with the system, so the sender of the
    // call must not delete it afterwards.
    void ExecuteCommand(CMessage* pMessage) override { m_Back.emplace_back(pMessage); }

    bool m_bFree = true;
    float m_fRoom = 5.0f;
    // Loads waiting at the in/out point, by level, first out in front. The pointers in these
    // containers do not own the loads; the fixture does.
    std::map<int, std::vector<CGLElement*>> m_Points;
    std::map<int, std::vector<CGLElement*>> m_Delivered;
    std::vector<CGLElement*> m_Stored;
    // Levels in call order, one entry per call, so a repeated or missing notification shows up as
    // a different list.
    std::vector<int> m_Returned, m_Displaced, m_ModeChanged;
    std::vector<std::unique_ptr<CMessage>> m_Back;
};

// Joins a document, the recording system and a shuttle named LINEAR_TRACK_1, with helpers to make
// loads and jobs and to let time pass.
class LinearTrackTest : public ::testing::Test
{
protected:
    LinearTrackTest()
    {
        m_System.SetDocument(&m_doc);
        // The system has to be listed in the document because a returned job looks up its sender
        // among the model's elements.
        m_doc.m_Elements.push_back(&m_System);
        m_Track.SetDocument(&m_doc);
        m_Track.m_strName = "LINEAR_TRACK_1";
        m_Track.SetParentLink(&m_System);
    }
    // The body runs before any member is destroyed, so the link is cut while both the shuttle and
    // its system still exist.
    ~LinearTrackTest() override { m_Track.SetParentLink(nullptr); }
    // The fixture keeps the load alive until the test ends. The plain pointer stays valid when the
    // vector grows, since only the unique_ptr moves. The length of 1 m is what the room check at a
    // delivery point is measured against.
    CGLElement* Load(const std::string& strName)
    {
        auto p = std::make_unique<CGLElement>();
        p->m_strName = strName;
        p->m_fLength = 1.0f;
        m_Loads.push_back(std::move(p));
        return m_Loads.back().get();
    }
    // Builds a message the way the system would send it. Type 2 is a storage job, type 3 a
    // retrieval. fZ is where the carriage travels first: the in/out point for a storage job, the
    // rack cell for a retrieval. The message is allocated here and handed on to the shuttle.
    static CMessage* Job(int nType, int nLevel, const std::string& strLoad, float fZ,
                         const std::string& strCommand = "SHIPPING_FROM_RACK")
    {
        auto* p = new CMessage;
        p->SetCommand(strCommand);
        p->SetSenderName("LTS_1");
        p->SetIntParam("m_nMessageType", nType);
        p->SetIntParam("m_nLevel", nLevel);
        p->SetStringParam("m_strInOutElementName", "POINT");
        // The load's name travels under a different key for each type: a storage job names it as
        // the pallet, other types as the destination element.
        p->SetStringParam(nType == 2 ? "m_strPalletName" : "m_strDestinationElementName", strLoad);
        p->SetFloatParam("m_fZDestination", fZ);
        return p;
    }
    // Steps until the predicate holds or the time runs out; answers the time taken.
    template <class F> float RunUntil(F done, float fLimit = 60.0f, float dt = 0.01f)
    {
        float t = 0.0f;
        // The condition is tested before the first step, so one that already holds costs no time
        // and answers 0. Running out of time is not reported as a failure, so callers check the
        // state they waited for. A condition that is never true simply lets fLimit seconds pass.
        while (!done() && t < fLimit)
        {
            // Steps the fixture's own shuttle only; tests with a local shuttle call TransferStep
            // themselves.
            m_Track.TransferStep(dt, 0, nullptr);
            t += dt;
        }
        return t;
    }
    bool HasTrace(const std::string& strText) const
    {
        // The whole text must match, leading blank included. Entries from earlier in the same test
        // count too, so a text can prove only its first appearance.
        for (const auto& t : m_doc.m_Trace)
            if (t.m_strText == strText)
                return true;
        return false;
    }
    // Members are destroyed in reverse order, so the document and the system, declared first,
    // outlive the shuttle that points to them.
    CTestDocServices m_doc;
    CBookSystem m_System;
    CGLLinearTrack m_Track;
    std::vector<std::unique_ptr<CGLElement>> m_Loads;
};
} // namespace

TEST_F(LinearTrackTest, MotionSettingsReplaceUnusableValuesAndFitTheCarriageToTheCells)
{
    // A speed of 0 would leave the carriage standing, so 0.5 takes its place. In the same way a
    // negative slow length becomes 0.2, and a take time of 0 gives a fork speed of 100 instead of
    // a division by zero.
    m_Track.SetLinearTrackSpeed(0.0f);
    EXPECT_FLOAT_EQ(m_Track.GetLinearTrackSpeed(), 0.5f);
    m_Track.SetSlowLength(-1.0f);
    m_Track.SetTakeTime(0.0f);
    EXPECT_FLOAT_EQ(m_Track.GetSlowLength(), 0.2f);
    EXPECT_FLOAT_EQ(m_Track.GetTakeSpeed(), 100.0f);
    // With cells 0.5 high, double mode gives a carriage of 4/3 x 0.5 = 0.667. In single mode 0.7
    // does not fit and becomes 0.5 / 3 = 0.167, while 0.2 fits and is kept.
    struct Case
    {
        int bDouble;
        float fHeight, fExpected;
    };
    for (const Case& c :
         {Case{1, 0.2f, 0.6666667f}, Case{0, 0.7f, 0.1666667f}, Case{0, 0.2f, 0.2f}})
    {
        m_Track.SetDoubleMode(c.bDouble);
        m_Track.SetCellHeight(0.5f);
        m_Track.SetDoryHeight(c.fHeight);
        m_Track.ApplyMotionSettings();
        EXPECT_NEAR(m_Track.GetDoryHeight(), c.fExpected, 1e-5) << c.bDouble << c.fHeight;
    }
    // The system heard of each change of mode: on removes a displaced track of Level + 1.
    EXPECT_EQ(m_System.m_Displaced, std::vector<int>{2});
    // The modes set are 1, 0, 0. The third call changes nothing and is not reported, which leaves
    // two entries, both for level 2.
    EXPECT_EQ(m_System.m_ModeChanged, (std::vector<int>{2, 2}));

    // A fork of Width 1.1 with PutTime 4 extends 0.99 m in 1.8 s.
    m_Track.SetDoryWidth(1.1f);
    // The fork speed is 2 x 1.1 / 4 = 0.55 m/s and the reach 0.9 x 1.1 = 0.99 m, hence 0.99 / 0.55
    // = 1.8 s.
    m_Track.SetPutTime(4.0f);
    float fPosition = 0.0f, fTime = 1.0f;
    // MoveFork spends the time it is given and leaves the rest in fTime. One second covers 0.55 m
    // of 0.99, so nothing is left over and the move is not finished.
    EXPECT_FALSE(m_Track.MoveFork(1, 1, &fTime, &fPosition));
    EXPECT_NEAR(fPosition, 0.55f, 1e-5);
    EXPECT_FLOAT_EQ(fTime, 0.0f);
    fTime = 1.0f;
    // The remaining 0.44 m take 0.8 s of this second, so the move completes and 0.2 s remain for
    // whatever comes next in the step.
    EXPECT_TRUE(m_Track.MoveFork(1, 1, &fTime, &fPosition));
    EXPECT_NEAR(fPosition, 0.99f, 1e-5);
    EXPECT_NEAR(fTime, 0.2f, 1e-5);
    fTime = 1.0f;
    EXPECT_TRUE(m_Track.MoveFork(0, 1, &fTime, &fPosition)) << "TakeTime 0 retracts at once";
    EXPECT_FLOAT_EQ(fPosition, 0.0f);
}

TEST_F(LinearTrackTest, JobsGoToThePlatformOfTheirLevelAndRoomCountsTheQueue)
{
    m_Track.ReceiveTransportInstruction(Job(3, 2, "P", 1.0f));
    EXPECT_EQ(m_Track.GetPlatform(0).queue.size(), 1u) << "Level + 1 without double mode";
    m_Track.SetDoubleMode(1);
    m_Track.ReceiveTransportInstruction(Job(3, 2, "P", 1.0f));
    EXPECT_EQ(m_Track.GetPlatform(1).queue.size(), 1u);
    // The queue counts together with the jobs asked for: one queued plus one is 2, below the limit
    // of 3. After the next job the sum is 3 and the answer turns to no.
    EXPECT_TRUE(m_Track.HasRoomForJob(3, 2, 1));
    m_Track.ReceiveTransportInstruction(Job(3, 2, "P", 1.0f));
    EXPECT_FALSE(m_Track.HasRoomForJob(3, 2, 1)) << "1 + 2 is not below 3";
    // Level 1 belongs to the first platform, which still holds the job queued before double mode
    // was switched on: 1 + 1 is below 3. Once the track is travelling the same sum no longer
    // passes.
    EXPECT_TRUE(m_Track.HasRoomForJob(3, 1, 1));
    m_Track.SetTrackState(CGLLinearTrack::TRACK_TRAVEL);
    EXPECT_FALSE(m_Track.HasRoomForJob(3, 1, 1)) << "a busy track lowers the limit";
}

TEST_F(LinearTrackTest, DoubleModeTravelsToTheNearerPlatformTargetFirst)
{
    // The pickups lie at 2 and 6. From 5 the distances are 3 and 1, so the second platform's
    // target is clearly nearer. From 4 both are 2 away, and the tie also goes to the second
    // platform.
    for (const float fCarriage : {5.0f, 4.0f})
    {
        // A new shuttle for each start position, so that no queue, state or target carries over
        // from the first pass.
        CGLLinearTrack track;
        track.SetDocument(&m_doc);
        track.SetParentLink(&m_System);
        track.SetDoubleMode(1);
        m_System.m_Stored = {Load("A"), Load("B")};
        m_System.m_Stored[0]->SetBank(1);
        m_System.m_Stored[1]->SetBank(2);
        track.ReceiveTransportInstruction(Job(3, 1, "A", 2.0f));
        track.ReceiveTransportInstruction(Job(3, 2, "B", 6.0f));
        track.SetCarriagePosition(fCarriage);
        // One step is enough for both platforms to take their jobs and for the carriage to choose
        // its target.
        track.TransferStep(0.01f, 0, nullptr);
        EXPECT_EQ(track.GetTrackState(), CGLLinearTrack::TRACK_TRAVEL);
        EXPECT_FLOAT_EQ(track.GetTravelTarget(), 6.0f) << fCarriage;
        EXPECT_EQ(track.GetPlatform(1).nForkSide, 1) << "bank 2 is on the far side";
        track.SetParentLink(nullptr);
    }
}

TEST_F(LinearTrackTest, StorageTakesFromThePointAndStoresAtTheChosenCell)
{
    CGLElement* pLoad = Load("PALLET_1");
    m_System.m_Points[1] = {pLoad};
    m_Track.ReceiveTransportInstruction(Job(2, 1, "PALLET_1", 0.5f));
    // The limit is 60 s, so a smaller answer means the load was stored and the run did not just
    // time out.
    const float t = RunUntil([&] { return !m_System.m_Stored.empty(); });
    EXPECT_LT(t, 60.0f);
    EXPECT_EQ(pLoad->GetBank(), 2);
    EXPECT_EQ(pLoad->GetBay(), 4);
    EXPECT_EQ(pLoad->GetLevel(), 1);
    EXPECT_EQ(pLoad->GetParentDevice(), &m_Track);
    // The place search gave bay 4, whose centre is 4 - 0.5 = 3.5. The carriage stands there when
    // the load goes into the rack.
    EXPECT_NEAR(m_Track.GetCarriagePosition(), 3.5f, 1e-3);
    // The run above ends as soon as the rack has the load. The shuttle still has to reach idle
    // before its platform and fork can be checked as empty.
    RunUntil([&] { return m_Track.GetTrackState() == CGLLinearTrack::TRACK_IDLE; });
    EXPECT_EQ(m_Track.GetPlatform(0).nState, CGLLinearTrack::PLATFORM_IDLE);
    EXPECT_EQ(m_Track.GetCarriedLoad(0), nullptr);
    EXPECT_TRUE(HasTrace(" : Entry From POINT."));
    // Without a free cell the job waits in the queue.
    m_System.m_bFree = false;
    m_System.m_Points[1] = {Load("PALLET_2")};
    m_Track.ReceiveTransportInstruction(Job(2, 1, "PALLET_2", 0.5f));
    // Lets one second pass. The job must remain queued and must not start, since a load fetched
    // now would have nowhere to go.
    RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(m_Track.GetPlatform(0).queue.size(), 1u);
}

// A load taken from the point that finds no free cell any more waits on the fork and is stored
// once a cell is free, rather than being taken again (and lost).
TEST_F(LinearTrackTest, ATakenLoadWithoutACellWaitsOnTheForkUntilOneIsFree)
{
    CGLElement* pLoad = Load("PALLET_1");
    m_System.m_Points[1] = {pLoad};
    m_Track.ReceiveTransportInstruction(Job(2, 1, "PALLET_1", 0.5f));
    // The cell has to be free until this point, because without one the job would not leave the
    // queue. Only when the platform is taking can the cell be lost with the job already under way.
    RunUntil([&] { return m_Track.GetPlatform(0).nState == CGLLinearTrack::PLATFORM_TAKING; });
    ASSERT_EQ(m_Track.GetPlatform(0).nState, CGLLinearTrack::PLATFORM_TAKING);
    m_System.m_bFree = false; // the cell went to another load meanwhile
    RunUntil([&] { return m_System.m_Points[1].empty(); });
    // Two more seconds with no free cell give the shuttle time to drop, store or fetch again; the
    // load must still be on the fork afterwards.
    RunUntil([] { return false; }, 2.0f);
    EXPECT_EQ(m_Track.GetCarriedLoad(0), pLoad);
    EXPECT_TRUE(m_System.m_Stored.empty());
    m_System.m_bFree = true;
    RunUntil([&] { return !m_System.m_Stored.empty(); });
    ASSERT_EQ(m_System.m_Stored.size(), 1u);
    EXPECT_EQ(m_System.m_Stored.front(), pLoad);
    // The load came without a cell of its own, so bank 2 shows that the place search was asked
    // again once a cell was free.
    EXPECT_EQ(pLoad->GetBank(), 2);
}

TEST_F(LinearTrackTest, RetrievalDeliversAndAFailedJobGoesBackToItsSender)
{
    CGLElement* pLoad = Load("STORED_1");
    pLoad->SetBank(1);
    m_System.m_Stored = {pLoad};
    m_Track.ReceiveTransportInstruction(Job(3, 1, "STORED_1", 3.0f));
    RunUntil([&] { return !m_System.m_Delivered[1].empty(); });
    EXPECT_EQ(m_System.m_Delivered[1], std::vector<CGLElement*>{pLoad});
    EXPECT_TRUE(m_System.m_Stored.empty());
    EXPECT_TRUE(HasTrace("POINT arrived at here."));
    // The shuttle must be idle before the next job, so that a single step is enough to start that
    // one.
    RunUntil([&] { return m_Track.GetTrackState() == CGLLinearTrack::TRACK_IDLE; });

    // The shipped load vanishes while the shuttle travels: the job goes back to the system.
    CGLElement* pGone = Load("STORED_2");
    m_System.m_Stored = {pGone};
    m_Track.ReceiveTransportInstruction(Job(3, 1, "STORED_2", 8.0f));
    m_Track.TransferStep(0.01f, 0, nullptr);
    ASSERT_EQ(m_Track.GetPlatform(0).nState, CGLLinearTrack::PLATFORM_TO_PICKUP);
    // Only the notification is given; the load object lives on in the fixture. The shuttle has to
    // give up the job on this call alone, without another step.
    m_Track.OnElementDeleted(pGone);
    EXPECT_TRUE(HasTrace(" Error! Ship1 Deleted."));
    ASSERT_EQ(m_System.m_Back.size(), 1u);
    EXPECT_EQ(m_Track.GetPlatform(0).nState, CGLLinearTrack::PLATFORM_IDLE);

    // A job of an unknown type fails and goes back to whichever element of the model sent it;
    // a sender that is no element of the model hears nothing.
    CBookSystem other;
    other.m_strName = "OTHER";
    m_doc.m_Elements.push_back(&other);
    for (const char* pszSender : {"OTHER", "NOBODY"})
    {
        CMessage* pOdd = Job(9, 1, "X", 1.0f);
        // Replaces the LTS_1 that Job() set. Only OTHER is listed in the document, so its message
        // comes back to it, while the one from NOBODY reaches no element. The fixture's system
        // therefore stays at one returned job.
        pOdd->SetSenderName(pszSender);
        m_Track.ReceiveTransportInstruction(pOdd);
        m_Track.TransferStep(0.01f, 0, nullptr);
    }
    EXPECT_TRUE(HasTrace(" Error! UnKnown MessageType."));
    ASSERT_EQ(other.m_Back.size(), 1u);
    EXPECT_EQ(other.m_Back[0]->GetCommand(), "SHIPPING_FROM_RACK");
    EXPECT_EQ(m_System.m_Back.size(), 1u);
    // The document outlives this local system, so the entry has to go before the system is
    // destroyed at the end of the test.
    std::erase(m_doc.m_Elements, &other);

    // A missing shipping load fails at the start.
    m_Track.ReceiveTransportInstruction(Job(3, 1, "NOWHERE", 1.0f));
    m_Track.TransferStep(0.01f, 0, nullptr);
    EXPECT_TRUE(HasTrace(" Error! No Shipping Pallet."));
    // Two jobs in total: the one whose load was deleted and the one whose load was not found.
    EXPECT_EQ(m_System.m_Back.size(), 2u);
}

// At the delivery point the fork is set to extend at once, but it stays home until the in/out
// section has room for the load's length.
TEST_F(LinearTrackTest, ARetrievalWaitsAtThePointForRoomWithItsForkSetToExtend)
{
    CGLElement* pLoad = Load("STORED_1"); // 1 m long
    pLoad->SetBank(1);
    m_System.m_Stored = {pLoad};
    // Just short of the 1 m load, so the carriage can reach the point but must not hand the load
    // over.
    m_System.m_fRoom = 0.9f;
    m_Track.ReceiveTransportInstruction(Job(3, 1, "STORED_1", 3.0f));
    // A reference, not a copy, so the checks below see the platform's present state after each
    // run.
    const CGLLinearTrack::SPlatform& p = m_Track.GetPlatform(0);
    RunUntil([&] { return p.nState == CGLLinearTrack::PLATFORM_TO_DELIVERY; });
    // 0.5 is the point's rail position as the system reports it. The extra second that follows
    // shows that arrival alone does not start the fork.
    RunUntil([&] { return std::fabs(m_Track.GetCarriagePosition() - 0.5f) < 0.001f; });
    RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(p.nState, CGLLinearTrack::PLATFORM_TO_DELIVERY);
    // Phase 1 with position 0 is the waiting state: the fork is told to extend but has not moved.
    EXPECT_EQ(p.nForkPhase, 1);
    EXPECT_FLOAT_EQ(p.fForkPosition, 0.0f);
    EXPECT_TRUE(m_System.m_Delivered[1].empty());
    // Room equal to the load's length is enough; it need not be greater.
    m_System.m_fRoom = 1.0f;
    RunUntil([&] { return !m_System.m_Delivered[1].empty(); }, 5.0f);
    EXPECT_EQ(m_System.m_Delivered[1], std::vector<CGLElement*>{pLoad});
}

// What the system asks of the shuttle for its in/out sections: a storage platform taking from a
// section is approaching it; a platform on a retrieval for a section has a job for it, on the
// platform of the level asked (the second one serving Level + 1).
TEST_F(LinearTrackTest, TheSystemSeesWhichSectionAPlatformWorksFor)
{
    m_System.m_Points[1] = {Load("PALLET_1")};
    m_Track.ReceiveTransportInstruction(Job(2, 1, "PALLET_1", 0.5f));
    // A queued job does not count for either question. Both look at what a platform is working on
    // now, so the answer changes only when the job starts.
    EXPECT_FALSE(m_Track.IsApproachingSection("POINT")) << "queued, not started";
    RunUntil([&] { return m_Track.GetPlatform(0).nState == CGLLinearTrack::PLATFORM_TAKING; });
    EXPECT_TRUE(m_Track.IsApproachingSection("POINT"));
    EXPECT_FALSE(m_Track.IsApproachingSection("OTHER"));
    EXPECT_FALSE(m_Track.HasJobForSection(1, "POINT")) << "a storage job";
    RunUntil([&] { return m_Track.GetPlatform(0).nState == CGLLinearTrack::PLATFORM_TO_DELIVERY; });
    EXPECT_FALSE(m_Track.IsApproachingSection("POINT")) << "the load is taken";
    RunUntil([&] { return m_Track.GetTrackState() == CGLLinearTrack::TRACK_IDLE; });

    // The mode is switched while the shuttle is idle. From here level 2 has its own platform, and
    // the job below must show up there and not under level 1.
    m_Track.SetDoubleMode(1);
    CGLElement* pLoad = Load("STORED_1");
    pLoad->SetBank(1);
    m_System.m_Stored = {pLoad};
    m_Track.ReceiveTransportInstruction(Job(3, 2, "STORED_1", 3.0f));
    EXPECT_FALSE(m_Track.HasJobForSection(2, "POINT")) << "queued, not started";
    m_Track.TransferStep(0.01f, 0, nullptr);
    EXPECT_TRUE(m_Track.HasJobForSection(2, "POINT"));
    EXPECT_FALSE(m_Track.HasJobForSection(2, "OTHER"));
    EXPECT_FALSE(m_Track.HasJobForSection(1, "POINT")) << "the first platform is idle";
    EXPECT_FALSE(m_Track.IsApproachingSection("POINT")) << "a retrieval job";
    RunUntil([&] { return m_Track.GetTrackState() == CGLLinearTrack::TRACK_IDLE; });
    EXPECT_FALSE(m_Track.HasJobForSection(2, "POINT")) << "delivered";
}

TEST_F(LinearTrackTest, ResetReturnsQueuedWorkAndTheTakenPallets)
{
    m_Track.SetDoubleMode(1);
    m_Track.ReceiveTransportInstruction(Job(3, 1, "A", 1.0f));
    // The last argument is the command, not the sender. This job has the same sender as the first,
    // but its command is not a work command, so the reset drops it without returning it.
    m_Track.ReceiveTransportInstruction(Job(3, 2, "B", 1.0f, "OTHER"));
    m_Track.SetCarriagePosition(4.0f);
    m_Track.ResetForRun();
    EXPECT_EQ(m_System.m_Back.size(), 1u) << "only work commands go back";
    EXPECT_TRUE(m_Track.GetPlatform(0).queue.empty());
    EXPECT_TRUE(m_Track.GetPlatform(1).queue.empty());
    EXPECT_FLOAT_EQ(m_Track.GetCarriagePosition(), 0.0f);
    // In double mode the reset covers both levels, so the system is asked to take back pallets for
    // level 1 and then level 2.
    EXPECT_EQ(m_System.m_Returned, (std::vector<int>{1, 2}));
    // No system parent: the step does nothing.
    m_Track.SetParentLink(nullptr);
    // The job is accepted without a parent system, but the step leaves it in the queue instead of
    // starting or failing it.
    m_Track.ReceiveTransportInstruction(Job(3, 1, "A", 1.0f));
    EXPECT_FALSE(m_Track.TransferStep(0.01f, 0, nullptr));
    EXPECT_EQ(m_Track.GetPlatform(0).queue.size(), 1u);
    EXPECT_FALSE(m_Track.AddBox(Load("Z")));
}

TEST_F(LinearTrackTest, RecordRoundTripsOlderVersionsReadAndNewerRefused)
{
    // A storage job sets the carriage travelling: the record keeps where it is going.
    m_System.m_Points[1] = {Load("ENTRY_1")};
    // The target is the job's own 3.0, not the 0.5 the system reports for the point; this makes
    // the value easy to recognise after loading.
    m_Track.ReceiveTransportInstruction(Job(2, 1, "ENTRY_1", 3.0f));
    m_Track.TransferStep(0.01f, 0, nullptr);
    ASSERT_EQ(m_Track.GetTrackState(), CGLLinearTrack::TRACK_TRAVEL);
    m_Track.SetParentLink(nullptr);
    m_Track.SetDoubleMode(1);
    m_Track.SetRailLength(24.0f);
    m_Track.SetCellHeight(0.8f);
    m_Track.SetAcceleration(0.7f);
    m_Track.SetCellCount(30);
    m_Track.ReceiveTransportInstruction(Job(3, 2, "B", 1.0f));
    // Placing the carriage leaves its travel target alone, so position 2.5 and target 3.0 must
    // both come back from the record.
    m_Track.SetCarriagePosition(2.5f);
    const std::vector<std::uint8_t> bytes = StoreRecord(m_Track);
    CGLLinearTrack copy;
    EXPECT_EQ(LoadRecord(copy, bytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetRailLength(), 24.0f);
    EXPECT_FLOAT_EQ(copy.GetCellHeight(), 0.8f);
    EXPECT_FLOAT_EQ(copy.GetAcceleration(), 0.7f);
    EXPECT_FLOAT_EQ(copy.GetCarriagePosition(), 2.5f);
    EXPECT_EQ(copy.GetCellCount(), 30);
    EXPECT_EQ(copy.GetDoubleModeFlag(), 1);
    ASSERT_EQ(copy.GetPlatform(1).queue.size(), 1u);
    EXPECT_EQ(copy.GetPlatform(1).queue[0]->GetStringParam("m_strDestinationElementName"), "B");
    EXPECT_FLOAT_EQ(copy.GetTravelTarget(), 3.0f);

    CArchive base;
    // The qualified call writes only the element's own part. Its length is the offset at which the
    // shuttle's version number begins.
    m_Track.CGLElement::Serialize(base);
    const std::size_t at = base.GetBuffer().size();
    std::vector<std::uint8_t> newer = bytes;
    // Raises the version above the current one and leaves all other bytes as they were, so the
    // refusal can only come from the version.
    newer[at] = 5;
    CGLLinearTrack bad;
    EXPECT_THROW(LoadRecord(bad, newer), CArchiveException);

    // Version 1: a spare int after the version, two spare floats after PutTime, then the rail
    // position, its level and the first queue end the record.
    CArchive ar;
    CGLLinearTrack plain;
    plain.m_fAux1 = 4.0f; // the travel target, in the element's own part of the record
    plain.CGLElement::Serialize(ar);
    // The version comes first, then the spare int; the last value is the cell count, 12. The
    // reader takes these by position, so a value added or left out would shift everything after
    // it.
    for (std::int32_t n : {1, 7, 0, 0, 0, 0, 12})
        ar << n;
    CGLElement* pNone = nullptr;
    ar << pNone;
    // Starts with the carriage position, 1.5; the rail length, 9.0, is third and the speed, 2.0,
    // eleventh. After the two spare zeros come the rail position, 3.0, and its level, -0.2.
    for (float f : {1.5f, 0.1f, 9.0f, 0.2f, 0.9f, 0.1f, 1.2f, 0.6f, 0.05f, 1.1f, 2.0f, 1.0f, 1.0f,
                    0.0f, 0.0f, 3.0f, -0.2f})
        ar << f;
    // The count of an empty queue closes a version 1 record; no second platform, fork or motion
    // follows.
    ar.WriteCount(0);
    CGLLinearTrack old;
    EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
    EXPECT_EQ(old.GetCellCount(), 12);
    EXPECT_FLOAT_EQ(old.GetCarriagePosition(), 1.5f);
    EXPECT_FLOAT_EQ(old.GetRailLength(), 9.0f);
    EXPECT_FLOAT_EQ(old.GetLinearTrackSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(old.GetRailPosition(), 3.0f);
    EXPECT_FLOAT_EQ(old.GetRailLevelPosition(), -0.2f);
    EXPECT_FLOAT_EQ(old.GetColor3G(), 0.25f);
    EXPECT_FLOAT_EQ(old.GetTravelTarget(), 4.0f);
    // Version 1 holds no motion, so the target has to be carried over from the element's part into
    // the motion while reading.
    EXPECT_DOUBLE_EQ(old.Motion().m_dTarget, 4.0) << "the carriage resumes its move";
}

// Versions 2 and 3 of the record already hold both platforms, their forks and the motion; they
// still carry the spare int after the version and the two spare floats after PutTime, and only
// version 3 ends with the two current jobs.
TEST(LinearTrackRecord, VersionsTwoAndThreeReadTheirOwnLayout)
{
    for (const std::int32_t nVersion : {2, 3})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLLinearTrack plain;
        plain.CGLElement::Serialize(ar);
        // The version goes first so that one test covers both layouts; the last value is the cell
        // count, 24.
        for (std::int32_t n : {nVersion, 0, 0, 1, 8, 0, 24})
            ar << n;
        CGLElement* pNone = nullptr;
        ar << pNone;
        for (float f : {4.5f, 0.1f, 24.0f, 0.2f, 0.9f, 0.2f, 1.2f, 0.6f, 0.05f, 1.1f, 3.0f, 2.0f,
                        4.0f, 0.0f, 0.0f, 2.5f, -0.3f})
            ar << f;
        // One count for each platform's queue, both empty, where version 1 had a single queue.
        ar.WriteCount(0);
        ar.WriteCount(0);
        // The cell height, then the travel targets of the first and second platform.
        for (float f : {0.8f, 3.5f, 6.5f})
            ar << f;
        for (std::int32_t n : {1, 0, 1, 0})
            ar << n;
        ar << pNone;
        for (std::int32_t n : {4, 0})
            ar << n;
        // The acceleration comes first and the slow time third; the last two are the fork
        // positions, 0.99 for the first platform and 0 for the second.
        for (float f : {0.7f, 0.1f, 0.5f, 0.99f, 0.0f})
            ar << f;
        for (std::int32_t n : {1, 0})
            ar << n;
        ar << std::string("IN_A") << std::string("IN_B");
        CAccelMotion motion;
        // A motion at its defaults is written by its own Serialize, so this part follows the
        // motion's format without repeating it here.
        motion.Serialize(ar);
        if (nVersion > 2)
        {
            // The null needs the message type so that the stream writes it as a message reference
            // and not as an element or a number.
            CMessage* pNoJob = nullptr;
            ar << pNoJob << pNoJob;
        }
        CGLLinearTrack track;
        EXPECT_EQ(LoadRecord(track, ar.GetBuffer()), 0u);
        EXPECT_EQ(track.GetTrackState(), CGLLinearTrack::TRACK_HANDLING);
        EXPECT_EQ(track.GetCellCount(), 24);
        EXPECT_FLOAT_EQ(track.GetCarriagePosition(), 4.5f);
        EXPECT_FLOAT_EQ(track.GetPutTime(), 4.0f);
        EXPECT_FLOAT_EQ(track.GetRailPosition(), 2.5f);
        EXPECT_FLOAT_EQ(track.GetRailLevelPosition(), -0.3f);
        EXPECT_FLOAT_EQ(track.GetCellHeight(), 0.8f);
        EXPECT_FLOAT_EQ(track.GetAcceleration(), 0.7f);
        EXPECT_FLOAT_EQ(track.GetSlowTime(), 0.5f);
        const CGLLinearTrack::SPlatform& p1 = track.GetPlatform(0);
        const CGLLinearTrack::SPlatform& p2 = track.GetPlatform(1);
        EXPECT_EQ(p1.bStorage, 1);
        EXPECT_EQ(p2.bRetrieval, 1);
        EXPECT_FLOAT_EQ(p1.fTarget, 3.5f);
        EXPECT_FLOAT_EQ(p2.fTarget, 6.5f);
        EXPECT_EQ(p1.nForkSide, 1);
        EXPECT_EQ(p1.nState, CGLLinearTrack::PLATFORM_PUTTING);
        EXPECT_FLOAT_EQ(p1.fForkPosition, 0.99f);
        EXPECT_EQ(p1.nForkPhase, 1);
        EXPECT_EQ(p1.strPoint, "IN_A");
        EXPECT_EQ(p2.strPoint, "IN_B");
        // Worked out after reading from the width 1.1 and the put time 4: 2 x 1.1 / 4 = 0.55.
        EXPECT_FLOAT_EQ(track.GetPutSpeed(), 0.55f) << "the motion settings follow the record";
    }
}

// A fetched load deleted from the platform takes the job with it and leaves no reference behind:
// a saved model names no vanished load.
TEST_F(LinearTrackTest, AFetchedLoadDeletedFromThePlatformLeavesNoReference)
{
    CGLElement* pLoad = Load("STORED_1");
    pLoad->SetBank(1);
    m_System.m_Stored = {pLoad};
    m_Track.ReceiveTransportInstruction(Job(3, 1, "STORED_1", 3.0f));
    const CGLLinearTrack::SPlatform& p = m_Track.GetPlatform(0);
    RunUntil([&] { return p.nState == CGLLinearTrack::PLATFORM_TO_DELIVERY; });
    // Makes sure the load is on the fork, so that the deletion hits a carried load and not one
    // still in the rack.
    ASSERT_EQ(m_Track.GetCarriedLoad(0), pLoad);
    m_Track.OnElementDeleted(pLoad);
    EXPECT_TRUE(HasTrace(" Error! Child1 Deleted."));
    EXPECT_EQ(p.nState, CGLLinearTrack::PLATFORM_IDLE);
    EXPECT_EQ(m_Track.GetCarriedLoad(0), nullptr);
    EXPECT_EQ(p.pRetrievalLoad, nullptr);
    // The deleted load ends the job, but the message itself is returned to the system, as for any
    // failed job.
    EXPECT_EQ(m_System.m_Back.size(), 1u);

    m_Track.SetParentLink(nullptr);
    CGLLinearTrack copy;
    // Saving after the deletion and reading into a new shuttle shows that no reference to the load
    // went into the record.
    EXPECT_EQ(LoadRecord(copy, StoreRecord(m_Track)), 0u);
    EXPECT_EQ(copy.GetPlatform(0).pRetrievalLoad, nullptr);
}

// A stored load that already names its bank and bay goes into that cell, the fork to the bank's
// side; one that lacks either gets both from the system's place search.
TEST_F(LinearTrackTest, AStorageLoadNamingItsCellIsStoredThere)
{
    // The load's cell as given, then the cell and fork side expected. Bank 1 goes with side 0 and
    // bank 2 with side 1. In the third case bay 0 means no bay, so bank 1 is given up as well and
    // the search's cell 2/4 is used.
    struct SCase
    {
        int nBank, nBay;
        int nStoredBank, nStoredBay, nForkSide;
    };
    for (const SCase& c : {SCase{1, 7, 1, 7, 0}, SCase{2, 3, 2, 3, 1}, SCase{1, 0, 2, 4, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.nBank << " " << c.nBay);
        // The run below ends when this list is no longer empty, so the load from the previous case
        // has to be removed first.
        m_System.m_Stored.clear();
        CGLElement* pLoad = Load("PALLET_1");
        pLoad->SetBank(c.nBank);
        pLoad->SetBay(c.nBay);
        m_System.m_Points[1] = {pLoad};
        m_Track.ReceiveTransportInstruction(Job(2, 1, "PALLET_1", 0.5f));
        RunUntil([&] { return !m_System.m_Stored.empty(); });
        ASSERT_EQ(m_System.m_Stored.size(), 1u);
        EXPECT_EQ(pLoad->GetBank(), c.nStoredBank);
        EXPECT_EQ(pLoad->GetBay(), c.nStoredBay);
        EXPECT_EQ(pLoad->GetLevel(), 1);
        EXPECT_NEAR(m_Track.GetCarriagePosition(), c.nStoredBay - 0.5f, 1e-3);
        EXPECT_EQ(m_Track.GetPlatform(0).nForkSide, c.nForkSide);
        // Lets the shuttle finish the cycle, so that the next case starts with an idle platform
        // and an empty fork.
        RunUntil([&] { return m_Track.GetTrackState() == CGLLinearTrack::TRACK_IDLE; });
    }
}

// The shuttle's named settings as the export, the device parameters and a worker's line see
// them: the element's common names (its Length, Height and Width bound to the carriage's), then
// the shuttle's own; Form is not among them. Each name reaches its own field, and the speed and
// fork times set by name reach the motion at once.
TEST(LinearTrackFields, NamedSettingsListInTheirOrderAndReachTheCarriage)
{
    CGLLinearTrack track;
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : GetClassProperties(&track))
        lines.push_back(p->GetName() + " " + PropertyKindName(p));
    // Both the order and the kind are checked. A setting that is added, moved or given another
    // unit has to be changed here too.
    const char* const aLines[] = {
        "PositionX length",
        "PositionY length",
        "PositionZ length",
        "RotationX float",
        "RotationY float",
        "RotationZ float",
        "Length length",
        "Height length",
        "Width length",
        "Power bool",
        "Lock bool",
        "Visible bool",
        "Color1R float",
        "Color1G float",
        "Color1B float",
        "Color2R float",
        "Color2G float",
        "Color2B float",
        "Color3R float",
        "Color3G float",
        "Color3B float",
        "Layer int",
        "Speed speed",
        "Acceleration speed",
        "DoubleMode bool",
        "PlatformLength length",
        "RailLength length",
        "RailHeight length",
        "RailWidth length",
        "RailPosition length",
        "RailLevelPosition length",
        "BarDiameter length",
        "CellHeight length",
        "TakeTime time",
        "PutTime time",
        "SlowLength length",
        "SlowTime time",
    };
    EXPECT_EQ(JoinLines(lines), JoinLines(aLines));

    FindPropertyByName(&track, "Length")->SetNumber(&track, 1.5);
    FindPropertyByName(&track, "Width")->SetNumber(&track, 1.2);
    FindPropertyByName(&track, "RailWidth")->SetNumber(&track, 1.4);
    EXPECT_FLOAT_EQ(track.GetDoryLength(), 1.5f);
    EXPECT_FLOAT_EQ(track.GetDoryWidth(), 1.2f);
    EXPECT_FLOAT_EQ(track.GetRailWidth(), 1.4f);
    // The names Length and Width lead to the carriage, so setting them must leave the element's
    // fields of similar name unchanged.
    EXPECT_FLOAT_EQ(track.m_fLength, 1.0f) << "the element's own size stays 1 x 1 x 1";
    EXPECT_FLOAT_EQ(track.m_fWidth, 1.0f);
    FindPropertyByName(&track, "Speed")->SetNumber(&track, 0.0);
    EXPECT_FLOAT_EQ(track.GetLinearTrackSpeed(), 0.5f);
    // The zero set by name passes through the same replacement as the setter, and the motion has
    // to receive the replaced value, 0.5.
    EXPECT_DOUBLE_EQ(track.Motion().m_Profiles.GetMaxSpeed(0), 0.5);
    FindPropertyByName(&track, "TakeTime")->SetNumber(&track, 2.0);
    FindPropertyByName(&track, "PutTime")->SetNumber(&track, 4.0);
    EXPECT_FLOAT_EQ(track.GetTakeSpeed(), 1.2f) << "2 x Width / TakeTime";
    // 2 x 1.2 / 4 = 0.6, with the width that was set by name above.
    EXPECT_FLOAT_EQ(track.GetPutSpeed(), 0.6f);

    // The property page: the carriage's and the rail's sizes first, the speeds after the colours.
    CPropertyList standard;
    track.GetStandardProperties(standard);
    std::vector<std::string> page;
    for (CGLElementParamProperty* p : standard)
    {
        std::string strLine = p->GetName();
        // A group adds its children's names to its own line, so the page check also covers the
        // order inside each group; a single property stands alone.
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (CGLElementParamProperty* pChild : pGroup->GetChildren())
                strLine += " " + pChild->GetName();
        page.push_back(strLine);
    }
    const char* const aPage[] = {
        "Dimention Length Height Width PlatformLength BarDiameter CellHeight",
        "Dimention-Rail Length Height Width Position LevelPosition",
        "Position X Y Z",
        "Rotate X Y Z",
        "Color1 R G B",
        "Color2 R G B",
        "Color3 R G B",
        "Speed LinearTrack Acceleration",
        "Power",
        "Lock",
        "Visible",
        "Layer",
        "Floor",
        "Translucent Enable AlphaValue",
        "DoubleMode",
    };
    EXPECT_EQ(JoinLines(page), JoinLines(aPage));
    // Index 1 is the rail's group in the list above and its first child is Length. Both groups
    // have a Length, so this shows that the second one reaches the rail and not the carriage.
    auto* pRail = static_cast<CGLElementParamPropertyGroup*>(standard.GetAt(1));
    pRail->GetChildren().GetAt(0)->SetNumber(&track, 24.0);
    EXPECT_FLOAT_EQ(track.GetRailLength(), 24.0f);
}

namespace
{
// The shuttle's type-defaults section in a profile file of its own.
class LinearTrackTypeDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// The section holds the speeds in metres per minute and the colours as 0..255: a fresh file gets
// every key in its order, a new shuttle takes the keys present and the absent ones are filled in.
TEST_F(LinearTrackTypeDefaults, ANewShuttleTakesItsSpeedsAndColoursFromTheSection)
{
    {
        // Creating one shuttle and letting it go is enough to produce the section; no setting is
        // changed or saved explicitly.
        CGLLinearTrack fresh;
    }
    // Speeds are written per minute with six decimals: 72 stands for 1.2 per second. Colours are
    // cut to whole numbers, not rounded: 0.25 x 255 = 63.75 gives 63, while 0.8 x 255 gives 204.
    const char* const aFresh[] = {
        "[LinearTrack]",          "LinearTrackSpeed=260.000000",
        "Acceleration=72.000000", "Color_1_Red=127",
        "Color_1_Green=25",       "Color_1_Blue=127",
        "Color_2_Red=25",         "Color_2_Green=204",
        "Color_2_Blue=25",        "Color_3_Red=0",
        "Color_3_Green=63",       "Color_3_Blue=0",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[LinearTrack]\r\nLinearTrackSpeed=120\r\nAcceleration=30\r\nColor_2_Red=255\r\n");
    CGLLinearTrack track;
    // 120 / 60 = 2 and 30 / 60 = 0.5. Red 255 becomes 1.0, and the missing green of the same
    // colour keeps its default, 0.8.
    EXPECT_FLOAT_EQ(track.GetLinearTrackSpeed(), 2.0f);
    EXPECT_DOUBLE_EQ(track.Motion().m_Profiles.GetMaxSpeed(0), 2.0) << "the motion follows";
    EXPECT_FLOAT_EQ(track.GetAcceleration(), 0.5f);
    EXPECT_FLOAT_EQ(track.GetColor2R(), 1.0f);
    EXPECT_FLOAT_EQ(track.GetColor2G(), 0.8f);
    // Keys already in the file keep their place and their text, so 120 is not rewritten as
    // 120.000000. The missing keys are added after them in the usual order, which puts Color_1_Red
    // behind Color_2_Red.
    const char* const aFilled[] = {
        "[LinearTrack]",   "LinearTrackSpeed=120", "Acceleration=30",  "Color_2_Red=255",
        "Color_1_Red=127", "Color_1_Green=25",     "Color_1_Blue=127", "Color_2_Green=204",
        "Color_2_Blue=25", "Color_3_Red=0",        "Color_3_Green=63", "Color_3_Blue=0",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFilled));
}
