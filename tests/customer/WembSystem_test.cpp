#include "../support/LoadedObjects.h"
#include "control/GLWembSections.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLWemb.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/OpenedModel.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
class WembSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { qrand::Seed(1); }

    template <class T> T* Add(const char* pszPrefix, int nBank = 0, int nLevel = 0)
    {
        int nId = 0;
        auto* p = new T;
        p->m_strName = m_doc.NewElementName(pszPrefix, &nId);
        p->m_nId = nId;
        p->m_pDocument = &m_doc;
        p->m_nBank = nBank;
        p->m_nLevel = nLevel;
        m_doc.AddElement(p, true);
        return p;
    }
    CGLWemb* AddRack(int nBays = 10, int nLevels = 4)
    {
        CGLWemb* p = Add<CGLWemb>("WEMB_");
        p->SetBayCount(nBays);
        p->SetLevelCount(nLevels);
        p->NormaliseRackCounts();
        return p;
    }
    CGLWembDory* AddShuttle(CGLWemb* pRack, int nBank, int nLevel)
    {
        auto* p = Add<CGLWembDory>("WEMB_DORY_", nBank, nLevel);
        if (pRack != nullptr)
            pRack->AttachCar(p);
        return p;
    }
    CGLWembReserverOutput* AddCar(CGLWemb* pRack, int nBank, int nLevel)
    {
        auto* p = Add<CGLWembReserverOutput>("WEMB_CAR_", nBank, nLevel);
        pRack->AttachCar(p);
        return p;
    }
    CGLElement* Load(float fLength = 0.3f)
    {
        CGLElement* p = m_doc.CreateBox();
        p->m_fLength = fLength;
        return p;
    }
    // Loads in the listed bays of a row.
    void Fill(CGLWemb* pRack, int nBank, int nLevel, const std::vector<int>& bays)
    {
        for (int nBay : bays)
            ASSERT_TRUE(pRack->AddRackPallet(Load(), nBank, nBay, nLevel));
    }
    static void Step(CGLElement* p, int nSteps, float fDt = 0.05f)
    {
        for (int i = 0; i < nSteps; ++i)
            p->TransferStep(fDt, 0, nullptr);
    }
    // Five loads into the input section, one at a time, until the lift takes the batch on.
    void LoadABatchOntoTheLift(CGLWembReserver* pLift, CGLWembReserverInput* pIn)
    {
        for (int i = 0; i < 5; ++i)
        {
            ASSERT_TRUE(pIn->AddBox(Load()));
            Step(pIn, 100);
        }
        for (int i = 0; i < 400 && pLift->GetLoadsOnCar().empty(); ++i)
        {
            pLift->TransferStep(0.05f, 0, nullptr);
            pIn->TransferStep(0.05f, 0, nullptr);
        }
        ASSERT_EQ(pLift->GetLoadsOnCar().size(), 5u);
    }
    static CMessage* Order(int nType, const std::string& strBays)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", nType);
        p->SetStringParam("strBayLocation", strBays);
        return p;
    }
    static int Flags(CGLWemb* pRack, int nBank, int nBay, int nLevel)
    {
        return pRack->GetCellFlags(nBank, nBay, nLevel);
    }
    CQoremuDoc m_doc;
};
} // namespace

TEST_F(WembSystemTest, TheRackTakesItsFormAndLevelHeights)
{
    CGLWemb* r = Add<CGLWemb>("WEMB_");
    EXPECT_EQ(r->GetBankCount(), 2);
    EXPECT_EQ(r->GetBayCount(), 25);
    EXPECT_EQ(r->GetLevelCount(), 10);
    EXPECT_EQ(r->GetCellCount(), 2 * 25 * 10);
    EXPECT_FLOAT_EQ(r->GetRackCellLength(), 0.52f);
    EXPECT_FLOAT_EQ(r->GetSpareValue(), 2.68f);
    for (int n : {1, 2, 3, 10})
        EXPECT_NEAR(r->LevelPosition(n), 1.35f + 0.6f * static_cast<float>(n - 1), 1e-5f) << n;
    // The cells a pallet manager fills are a level's clear height (0.6) less its margin.
    float fLength = 0, fWidth = 0, fHeight = 0;
    ASSERT_TRUE(r->GetCellSize(r->GetJobArea(), 1, 1, 4, fLength, fWidth, fHeight));
    EXPECT_FLOAT_EQ(fHeight, 0.6f * 0.95f);

    struct SCase
    {
        int nBays, nLevels, nBanks, nWantBays, nWantLevels;
    };
    for (const SCase& c :
         {SCase{23, 10, 2, 20, 10}, SCase{3, 10, 2, 5, 10}, SCase{130, 10, 1, 100, 10},
          SCase{25, 40, 3, 25, 30}, SCase{10, 0, 2, 10, 1}})
    {
        r->SetBayCount(c.nBays);
        r->SetLevelCount(c.nLevels);
        r->SetBankCount(c.nBanks);
        r->NormaliseRackCounts();
        EXPECT_EQ(r->GetBayCount(), c.nWantBays) << c.nBays;
        EXPECT_EQ(r->GetLevelCount(), c.nWantLevels) << c.nLevels;
        EXPECT_EQ(r->GetBankCount(), 2);
        EXPECT_EQ(r->GetCellCount(), 2 * c.nWantBays * c.nWantLevels);
    }
}

TEST_F(WembSystemTest, ARetrievalIsPlannedOnlyForARowOfFivePlannableLoads)
{
    struct SCase
    {
        std::vector<int> loads;
        int nReservedBay; // 0: none; a loaded bay reserved for a storing
        bool bShuttle;
        bool bPlanned;
        int nRetrievalReserved;
    };
    // Without a shuttle the row's five are reserved all the same and the order is dropped.
    for (const SCase& c :
         {SCase{{1, 3, 5, 7, 9}, 0, true, true, 5}, SCase{{1, 3, 5, 7}, 0, true, false, 0},
          SCase{{1, 3, 5, 7, 9}, 9, true, false, 0}, SCase{{1, 3, 5, 7, 9}, 0, false, false, 5}})
    {
        SCOPED_TRACE(c.loads.size() * 10 + static_cast<std::size_t>(c.nReservedBay) +
                     (c.bShuttle ? 0u : 100u));
        CGLWemb* r = AddRack(10, 2);
        Fill(r, 2, 2, c.loads);
        if (c.nReservedBay != 0)
            r->SetStoringReserved(2, c.nReservedBay, 2, 1);
        CGLWembDory* s = c.bShuttle ? AddShuttle(r, 2, 2) : nullptr;
        Step(r, 500, 0.1f); // the first plan, at 50 s
        EXPECT_TRUE(r->GetJobQueue().empty());
        int nReserved = 0;
        for (int nBay = 1; nBay <= 10; ++nBay)
            nReserved += (Flags(r, 2, nBay, 2) & CRANE_CELL_RETRIEVAL_RESERVED) != 0;
        EXPECT_EQ(nReserved, c.nRetrievalReserved);
        if (s == nullptr)
            continue;
        ASSERT_EQ(s->GetQueuedCount(), c.bPlanned ? 1 : 0);
        if (!c.bPlanned)
            continue;
        const CMessage& order = *s->GetRequests().front();
        EXPECT_EQ(order.GetIntParam("m_nMessageType"), CGLWemb::MESSAGE_RETRIEVE);
        const std::string strBays = order.GetStringParam("strBayLocation");
        EXPECT_EQ(std::count(strBays.begin(), strBays.end(), ','), 5) << strBays;
        for (int nBay : c.loads)
            EXPECT_NE(strBays.find(std::to_string(nBay) + ","), std::string::npos) << strBays;
    }
}

TEST_F(WembSystemTest, RetrievalsArePlannedEveryFiftySeconds)
{
    CGLWemb* r = AddRack(10, 1);
    Fill(r, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    CGLWembDory* s = AddShuttle(r, 1, 1);
    Step(r, 499, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 0);
    Step(r, 1, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 1); // at 50 s
    Step(r, 499, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 1);
    Step(r, 1, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 2); // at 100 s
    EXPECT_TRUE(r->GetJobQueue().empty());
}

// A row's transfer car shares its bank and level with the row's shuttle; attached first, it
// still does not take the retrieval order, which only the shuttle can serve.
TEST_F(WembSystemTest, ARetrievalOrderGoesToTheRowsShuttleThoughItsCarWasAttachedFirst)
{
    CGLWemb* r = AddRack(10, 1);
    Fill(r, 2, 1, {2, 4, 6, 8, 10});
    CGLWembReserverOutput* pCar = AddCar(r, 2, 1);
    CGLWembDory* s = AddShuttle(r, 2, 1);
    Step(r, 500, 0.1f); // the first plan, at 50 s
    EXPECT_TRUE(pCar->GetRequests().empty());
    ASSERT_EQ(s->GetQueuedCount(), 1);
    const std::string strBays = s->GetRequests().front()->GetStringParam("strBayLocation");
    for (int nBay : {2, 4, 6, 8, 10})
        EXPECT_NE(strBays.find(std::to_string(nBay) + ","), std::string::npos) << strBays;
}

// A new run plans its first retrieval a whole period after its start and keeps its lifts; an
// unpowered rack plans nothing.
TEST_F(WembSystemTest, ARunResetRestartsThePeriodAndPowerGatesThePlanner)
{
    CGLWemb* r = AddRack(10, 1);
    Fill(r, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    CGLWembDory* s = AddShuttle(r, 1, 1);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    r->SetBankLift(1, pLift);
    Step(r, 300, 0.1f); // 30 s into the first run
    EXPECT_EQ(r->ResetForRun(), 1);
    EXPECT_EQ(r->GetBankLift(1), pLift);
    EXPECT_EQ(pLift->GetParentDevice(), r);
    Step(r, 499, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 0);
    Step(r, 1, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 1); // 50 s after the new run's start

    r->SetPower(0);
    EXPECT_EQ(r->TransferStep(0.1f, 0, nullptr), 0);
    Step(r, 600, 0.1f);
    EXPECT_EQ(s->GetQueuedCount(), 1);
    EXPECT_TRUE(r->GetJobQueue().empty());
}

// Deleted parts are forgotten by the rack; deleting the rack takes its loads, cars, bank entries
// and lifts with it.
TEST_F(WembSystemTest, DeletingTheRackTakesItsPartsAndItForgetsDeletedParts)
{
    CGLWemb* r = AddRack(10, 1);
    Fill(r, 1, 1, {1, 2});
    Fill(r, 2, 1, {3});
    CGLWembDory* s = AddShuttle(r, 1, 1);
    CGLWembReserverOutput* pCar = AddCar(r, 1, 1);
    CGLWembDory* pSecond = AddShuttle(r, 2, 1);
    auto* pLift1 = Add<CGLWembReserver>("WEMB_LIFT_");
    auto* pLift2 = Add<CGLWembReserver>("WEMB_LIFT_");
    r->SetBankLift(1, pLift1);
    r->SetBankLift(2, pLift2);
    auto* pEntry1 = Add<CGLConveyer>("CONV_");
    auto* pEntry2 = Add<CGLConveyer>("CONV_");
    r->SetBankEntry(1, pEntry1);
    r->SetBankEntry(2, pEntry2);
    auto remove = [this](CGLElement* p)
    {
        m_doc.ClearSelection();
        m_doc.SelectElement(p);
        m_doc.OnDelete();
    };

    ASSERT_EQ(r->FindTransferCar(1, 1), pCar);
    remove(pCar);
    EXPECT_EQ(r->FindTransferCar(1, 1), nullptr);
    EXPECT_EQ(r->GetAttachedCars(), (CElementList{s, pSecond}));
    remove(pLift1);
    EXPECT_EQ(r->GetBankLift(1), nullptr);
    EXPECT_EQ(r->GetBankLift(2), pLift2);
    // A bank entry is not the rack's child: it is forgotten when it goes for good (an undoable
    // delete keeps it, and the link, until the history lets it go).
    m_doc.RemoveElement(pEntry1, 1);
    EXPECT_EQ(r->GetBankEntry(1), nullptr);
    EXPECT_EQ(r->GetBankEntry(2), pEntry2);

    std::vector<std::string> parts = {r->m_strName, s->m_strName, pSecond->m_strName,
                                      pLift2->m_strName, pEntry2->m_strName};
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (CGLElement* p : nBank == 1 ? r->GetWorkList() : r->GetWorkList2())
            parts.push_back(p->m_strName);
    ASSERT_EQ(parts.size(), 8u);
    remove(r);
    for (const std::string& strName : parts)
        EXPECT_EQ(m_doc.FindElementByName(strName), nullptr) << strName;
}

TEST_F(WembSystemTest, TheShuttlesSlotsAndAStoringOrderThatWaitsForRoom)
{
    CGLWemb* r = AddRack(10, 1);
    CGLWembDory* s = AddShuttle(r, 1, 1);
    for (int a = 0; a < 5; ++a)
        EXPECT_NEAR(s->SlotX(a), 0.992f - 0.496f * static_cast<float>(a), 1e-5f) << a;

    // Four empty cells: the order goes back to the queue every step.
    Fill(r, 1, 1, {1, 2, 3, 4, 5, 6});
    auto* pOrder = new CMessage;
    pOrder->SetIntParam("m_nMessageType", CGLWemb::MESSAGE_STORE);
    pOrder->SetFloatParam("m_fXDestination", 2.34f);
    s->ReceiveTransportInstruction(pOrder);
    Step(s, 20);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_IDLE);
    EXPECT_EQ(s->GetQueuedCount(), 1);
    r->TakePalletOut(1, 6, 1);
    Step(s, 1);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_TO_BATCH);
    EXPECT_EQ(s->GetQueuedCount(), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(s->GetMotion().m_dTarget), 2.34f);
}

TEST_F(WembSystemTest, ABatchIsStoredInReservedCellsThatTakeTheLoads)
{
    CGLWemb* r = AddRack(10, 1);
    CGLWembDory* s = AddShuttle(r, 2, 1);
    std::vector<CGLElement*> loads;
    for (int i = 0; i < 5; ++i)
    {
        loads.push_back(Load());
        ASSERT_TRUE(s->AddBoxFrom(loads.back(), nullptr));
        EXPECT_EQ(loads.back()->m_nMaxOfAccess, 4 - i);
    }
    EXPECT_FALSE(s->AddBoxFrom(Load(), nullptr)); // the car holds five
    ASSERT_TRUE(s->PlanStorage());
    int nReserved = 0;
    for (int nBay = 1; nBay <= 10; ++nBay)
        nReserved += (Flags(r, 2, nBay, 1) & CRANE_CELL_STORING_RESERVED) != 0;
    EXPECT_EQ(nReserved, 5);
    Step(s, 4000);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_IDLE);
    EXPECT_TRUE(s->GetLoadsOnCar().empty());
    EXPECT_EQ(r->CountRackPallets(2), 5);
    for (CGLElement* p : loads)
    {
        EXPECT_EQ(p->m_nBank, 2);
        EXPECT_EQ(p->m_nLevel, 1);
        EXPECT_EQ(r->GetCell(2, p->m_nBay, 1), p);
        EXPECT_EQ(Flags(r, 2, p->m_nBay, 1), 0) << p->m_nBay;
    }
}

TEST_F(WembSystemTest, RetrievalOrdersAreServedAscendingOrReleasedWhole)
{
    struct SCase
    {
        const char* pszBays;
        std::vector<int> emptyBays; // of 1..10, the rest hold loads
        bool bServed;
        int nFirst;
    };
    for (const SCase& c : {SCase{"7,2,9,4,5,", {1, 3, 6, 8, 10}, true, 2},
                           SCase{"2,3,4,5,7,", {1, 3, 6, 8, 10}, false, 0},
                           SCase{"x,2,4,5,7,", {1, 3, 6, 8, 10}, false, 0},
                           SCase{" 7 , 2,9 ,4 ,5 ", {1, 3, 6, 8, 10}, true, 2},
                           SCase{"0,0,0,0,0,", {6, 7, 8, 9, 10}, true, 1},
                           SCase{"4,2,", {1, 3, 5, 6, 7, 8, 9, 10}, true, 2}})
    {
        SCOPED_TRACE(c.pszBays);
        CGLWemb* r = AddRack(10, 1);
        CGLWembDory* s = AddShuttle(r, 1, 1);
        auto* pOut = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
        s->AttachIOSection(pOut);
        std::vector<int> loaded;
        for (int nBay = 1; nBay <= 10; ++nBay)
            if (std::find(c.emptyBays.begin(), c.emptyBays.end(), nBay) == c.emptyBays.end())
                loaded.push_back(nBay);
        Fill(r, 1, 1, loaded);
        // As the planner leaves them: the ordered bays reserved for the retrieval.
        for (int nBay = 1; nBay <= 10; ++nBay)
            if (std::string(c.pszBays).find(std::to_string(nBay) + ",") != std::string::npos)
                r->SetRetrievalReserved(1, nBay, 1, 1);
        s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, c.pszBays));
        Step(s, 1);
        if (!c.bServed)
        {
            EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_IDLE);
            EXPECT_TRUE(s->GetRetrievalBays().empty());
            for (int nBay = 1; nBay <= 10; ++nBay)
                EXPECT_EQ(Flags(r, 1, nBay, 1), 0) << nBay;
            continue;
        }
        EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_FETCHING);
        EXPECT_EQ(s->m_nBay, c.nFirst);
        EXPECT_TRUE(std::is_sorted(s->GetRetrievalBays().begin(), s->GetRetrievalBays().end()));
        const std::size_t nOrdered = s->GetRetrievalBays().size() + 1;
        Step(s, 6000);
        EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_IDLE);
        EXPECT_TRUE(s->GetLoadsOnCar().empty());
        EXPECT_EQ(pOut->GetWorkCount(), static_cast<int>(nOrdered));
        EXPECT_EQ(r->CountRackPallets(1), static_cast<int>(loaded.size() - nOrdered));
        for (int nBay = 1; nBay <= 10; ++nBay)
            EXPECT_EQ(Flags(r, 1, nBay, 1), 0) << nBay;
    }
}

TEST_F(WembSystemTest, ARetrievalOrderWaitsWhileALoadIsOnTheShuttle)
{
    CGLWemb* r = AddRack(10, 1);
    CGLWembDory* s = AddShuttle(r, 1, 1);
    Fill(r, 1, 1, {2, 4, 5, 7, 9});
    for (int nBay : {2, 4, 5, 7, 9})
        r->SetRetrievalReserved(1, nBay, 1, 1);
    CGLElement* pLeft = Load();
    ASSERT_TRUE(s->AddBoxFrom(pLeft, nullptr));
    s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, "2,4,5,7,9,"));
    Step(s, 10);
    EXPECT_EQ(s->GetQueuedCount(), 1);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_IDLE);
    EXPECT_EQ(Flags(r, 1, 7, 1), CRANE_CELL_RETRIEVAL_RESERVED);
    // Once the car is empty the order is served.
    s->GetLoadsOnCar().clear();
    m_doc.RemoveElement(pLeft, 1);
    Step(s, 1);
    EXPECT_EQ(s->GetQueuedCount(), 0);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_FETCHING);
}

// The output section deleted while the shuttle fetches, rides to it or reaches out to it: the
// loads on the car go back into the cells they came from, and the shuttle serves its next order.
TEST_F(WembSystemTest, LoadsForADeletedOutputSectionGoBackIntoTheirCells)
{
    struct SMoment
    {
        const char* pszWhen;
        std::function<bool(CGLWembDory*)> isThere;
    };
    const SMoment moments[] = {
        {"fetching", [](CGLWembDory* s) { return s->GetLoadsOnCar().size() == 2; }},
        {"on the way",
         [](CGLWembDory* s)
         {
             return s->GetTraverserState() == CGLWembDory::STATE_TO_OUTPUT &&
                    s->GetArmState() == CGLWembDory::ARM_IDLE;
         }},
        {"waiting at the output for room",
         [](CGLWembDory* s) { return s->GetTraverserState() == CGLWembDory::STATE_TO_OUTPUT; }},
    };
    const std::vector<int> bays = {2, 4, 5, 7, 9};
    for (const SMoment& m : moments)
    {
        SCOPED_TRACE(m.pszWhen);
        CGLWemb* r = AddRack(10, 1);
        CGLWembDory* s = AddShuttle(r, 1, 1);
        auto* pOut = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
        s->AttachIOSection(pOut);
        const bool bOutputFull = &m == &moments[2];
        if (bOutputFull)
        {
            ASSERT_TRUE(pOut->AddBox(Load())); // no next device: it stays and leaves no room
        }
        Fill(r, 1, 1, bays);
        std::vector<CGLElement*> loads;
        for (int nBay : bays)
        {
            loads.push_back(r->GetCell(1, nBay, 1));
            r->SetRetrievalReserved(1, nBay, 1, 1);
        }
        s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, "2,4,5,7,9,"));
        for (int i = 0; i < 6000 && !m.isThere(s); ++i)
            Step(s, 1);
        ASSERT_TRUE(m.isThere(s));
        if (bOutputFull)
        {
            Step(s, 2000);
            ASSERT_EQ(s->GetLoadsOnCar().size(), bays.size());
        }
        m_doc.RemoveElement(pOut, 1); // as a deletion while the model runs: for good
        Step(s, 6000);
        EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_IDLE);
        EXPECT_TRUE(s->GetLoadsOnCar().empty());
        for (std::size_t k = 0; k < bays.size(); ++k)
        {
            EXPECT_EQ(r->GetCell(1, bays[k], 1), loads[k]) << bays[k];
            EXPECT_EQ(Flags(r, 1, bays[k], 1), 0) << bays[k];
        }
        // The next order is served.
        for (int nBay : bays)
            r->SetRetrievalReserved(1, nBay, 1, 1);
        s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, "2,4,5,7,9,"));
        Step(s, 1);
        EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_FETCHING);
    }
}

TEST_F(WembSystemTest, TheOutputSectionKeepsTheGapAndHandsTheFrontLoadOn)
{
    auto* o = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
    EXPECT_FLOAT_EQ(o->GetLength(), 3.5f);
    EXPECT_FLOAT_EQ(o->GetLoadGap(), 0.15f);
    EXPECT_EQ(o->GetCapacity(), 5);
    EXPECT_FLOAT_EQ(o->GetFreeRoom(nullptr, nullptr), 3.5f);
    CGLElement* pFront = Load();
    CGLElement* pRear = Load();
    o->AddBox(pFront);
    o->AddBox(pRear);
    EXPECT_FLOAT_EQ(o->GetFreeRoom(nullptr, nullptr), 0.0f);
    pFront->SetLocalX(1.0f);
    pRear->SetLocalX(2.0f);
    EXPECT_FLOAT_EQ(o->Convey(0.5f), 0.0f);
    EXPECT_NEAR(pFront->GetLocalX(), 0.6f, 1e-5f);
    EXPECT_NEAR(pRear->GetLocalX(), 1.6f, 1e-5f);
    // The front load reaches its stop (its front edge at 0) with 0.4375 s left; the rear one
    // closes up to one gap behind it.
    EXPECT_FLOAT_EQ(o->Convey(1.0f), 0.0f);
    EXPECT_NEAR(pFront->GetLocalX(), 0.15f, 1e-5f);
    EXPECT_NEAR(pRear->GetLocalX(), 0.8f, 1e-5f);
    EXPECT_NEAR(o->Convey(1.0f), 0.75f, 1e-4f);
    EXPECT_NEAR(pRear->GetLocalX(), 0.15f + 0.3f + 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(o->Convey(1.0f), 0.0f); // all standing

    // A next device with room takes the front load; the next one moves up to X = 0.
    auto* pNext = Add<CGLConveyer>("STRAIGHT_CONVEYER_");
    pNext->m_fLength = 2.0f;
    o->m_pNextDevice = pNext;
    o->Convey(0.1f);
    ASSERT_EQ(o->GetWorkCount(), 1);
    EXPECT_EQ(pNext->GetWorkList().size(), 1u);
    EXPECT_EQ(pNext->GetWorkList().front(), pFront);
    o->Convey(1.0f);
    EXPECT_NEAR(pRear->GetLocalX(), 0.15f, 1e-5f);
}

TEST_F(WembSystemTest, TheLiftDeliversToTheFirstEmptyCarFromItsNextLevel)
{
    CGLWemb* r = AddRack(10, 4);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 4;
    r->SetBankLift(1, pLift);
    std::vector<CGLWembReserverOutput*> cars;
    for (int nLevel = 1; nLevel <= 4; ++nLevel)
    {
        cars.push_back(AddCar(r, 1, nLevel));
        cars.back()->m_fPositionZ = r->LevelPosition(nLevel);
        if (nLevel != 3)
            cars.back()->AddBox(Load());
    }
    pLift->ReceiveTransportInstruction(new CMessage);
    Step(pLift, 1);
    EXPECT_EQ(pLift->GetBatchSize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pLift->AcceptLoad(Load()));
    EXPECT_FALSE(pLift->AcceptLoad(Load()));
    pLift->SetNextLevel(4);
    pLift->StartDelivery();
    EXPECT_EQ(pLift->GetTargetCar(), cars[2]);
    EXPECT_EQ(pLift->GetNextLevel(), 4);
    EXPECT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);
    EXPECT_EQ(pLift->GetDestination(), cars[2]->m_strName);
    for (CGLElement* p : pLift->GetLoadsOnCar())
        EXPECT_EQ(p->m_nLevel, 3);
    EXPECT_NEAR(static_cast<float>(pLift->GetMotion().m_dTarget),
                r->LevelPosition(3) + 0.06f + CGLWembReserver::LEVEL_GAP, 1e-5f);
    // It hands the batch over at the level and goes back to its input.
    Step(pLift, 4000);
    EXPECT_TRUE(pLift->GetLoadsOnCar().empty());
    EXPECT_EQ(cars[2]->GetLoadsOnCar().size(), 5u);
    EXPECT_EQ(cars[2]->GetTraverserState(), CGLWembReserverOutput::STATE_DELIVERING);

    // A lift outside the storage system leaves its instructions alone.
    auto* pAlone = Add<CGLWembReserver>("WEMB_LIFT_");
    pAlone->ReceiveTransportInstruction(new CMessage);
    Step(pAlone, 5);
    EXPECT_EQ(pAlone->GetTraverserState(), CGLWembReserver::STATE_IDLE);
    EXPECT_EQ(pAlone->GetQueuedCount(), 1);
}

// A load of the batch deleted while the lift carries it to a level: the car takes the four left
// and sets off with them, as with a full batch, and the level's shuttle stores all four.
TEST_F(WembSystemTest, ABatchThatLostALoadOnTheLiftIsStoredAsAFullOneIs)
{
    CGLWemb* r = AddRack(10, 1);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 1;
    r->SetBankLift(1, pLift);
    CGLWembReserverOutput* pCar = AddCar(r, 1, 1);
    pCar->m_fPositionZ = r->LevelPosition(1);
    CGLWembDory* s = AddShuttle(r, 1, 1);
    pLift->ReceiveTransportInstruction(new CMessage);
    Step(pLift, 1);
    std::vector<CGLElement*> batch;
    for (int i = 0; i < 5; ++i)
    {
        batch.push_back(Load());
        ASSERT_TRUE(pLift->AcceptLoad(batch.back()));
    }
    pLift->StartDelivery();
    ASSERT_EQ(pLift->GetTargetCar(), pCar);
    Step(pLift, 5);
    ASSERT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);
    m_doc.RemoveElement(batch[2], 1); // as a deletion while the model runs: for good
    ASSERT_EQ(pLift->GetLoadsOnCar().size(), 4u);
    Step(pLift, 4000);
    EXPECT_TRUE(pLift->GetLoadsOnCar().empty());
    EXPECT_EQ(pCar->GetLoadsOnCar().size(), 4u);
    EXPECT_EQ(pCar->GetTraverserState(), CGLWembReserverOutput::STATE_DELIVERING);
    ASSERT_EQ(s->GetQueuedCount(), 1);
    for (int i = 0; i < 20000 && (s->GetTraverserState() != CGLWembDory::STATE_IDLE ||
                                  s->GetQueuedCount() > 0 || !pCar->GetLoadsOnCar().empty());
         ++i)
    {
        s->TransferStep(0.05f, 0, nullptr);
        pCar->TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_TRUE(pCar->GetLoadsOnCar().empty());
    EXPECT_TRUE(s->GetLoadsOnCar().empty());
    EXPECT_EQ(r->CountRackPallets(1), 4);
    Step(pCar, 400);
    EXPECT_EQ(pCar->GetTraverserState(), CGLWembReserverOutput::STATE_IDLE);
}

// The car of the level the lift carries a batch to deleted on the way: the lift chooses the next
// level with an empty car and hands the batch over there.
TEST_F(WembSystemTest, ALiftWhoseCarIsDeletedOnTheWayTakesTheBatchToAnotherLevel)
{
    CGLWemb* r = AddRack(10, 2);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 2;
    r->SetBankLift(1, pLift);
    std::vector<CGLWembReserverOutput*> cars;
    for (int nLevel = 1; nLevel <= 2; ++nLevel)
    {
        cars.push_back(AddCar(r, 1, nLevel));
        cars.back()->m_fPositionZ = r->LevelPosition(nLevel);
    }
    pLift->ReceiveTransportInstruction(new CMessage);
    Step(pLift, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pLift->AcceptLoad(Load()));
    pLift->SetNextLevel(2);
    pLift->StartDelivery();
    ASSERT_EQ(pLift->GetTargetCar(), cars[1]);
    Step(pLift, 5);
    ASSERT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);
    m_doc.RemoveElement(cars[1], 1); // as a deletion while the model runs: for good
    Step(pLift, 4000);
    EXPECT_TRUE(pLift->GetLoadsOnCar().empty());
    EXPECT_EQ(cars[0]->GetLoadsOnCar().size(), 5u);
    EXPECT_EQ(cars[0]->GetTraverserState(), CGLWembReserverOutput::STATE_DELIVERING);
    for (CGLElement* p : cars[0]->GetLoadsOnCar())
        EXPECT_EQ(p->m_nLevel, 1);
}

// A model saved while the lift carries a batch to the level it chose: reopened, the lift goes on
// to that level's car, the one its destination names, and hands the batch over there.
TEST_F(WembSystemTest, ALiftSavedOnItsWayToALevelDeliversThereAfterReopening)
{
    CGLWemb* r = AddRack(10, 4);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 4;
    r->SetBankLift(1, pLift);
    for (int nLevel = 1; nLevel <= 4; ++nLevel)
        AddCar(r, 1, nLevel)->m_fPositionZ = r->LevelPosition(nLevel);
    pLift->ReceiveTransportInstruction(new CMessage);
    Step(pLift, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pLift->AcceptLoad(Load()));
    pLift->SetNextLevel(2);
    pLift->StartDelivery();
    const std::string strCar = pLift->GetDestination();
    ASSERT_EQ(pLift->GetTargetCar(), r->FindTransferCar(1, 2));
    Step(pLift, 2);
    ASSERT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
    auto* pCopied = FirstElementOf<CGLWembReserver>(copy);
    auto* pRack = FirstElementOf<CGLWemb>(copy);
    ASSERT_NE(pCopied, nullptr);
    ASSERT_NE(pRack, nullptr);
    Step(pCopied, 4000);
    EXPECT_EQ(pCopied->GetNextLevel(), 3);
    EXPECT_TRUE(pCopied->GetLoadsOnCar().empty());
    ASSERT_NE(pRack->FindTransferCar(1, 2), nullptr);
    EXPECT_EQ(pRack->FindTransferCar(1, 2)->m_strName, strCar);
    EXPECT_EQ(pRack->FindTransferCar(1, 2)->GetLoadsOnCar().size(), 5u);
    EXPECT_TRUE(pRack->FindTransferCar(1, 3)->GetLoadsOnCar().empty());
}

TEST_F(WembSystemTest, ALiftWhoseLevelsWereCutStartsItsNextSearchAtTheFirstLevel)
{
    CGLWemb* r = AddRack(10, 6);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 6;
    r->SetBankLift(1, pLift);
    std::vector<CGLWembReserverOutput*> cars;
    for (int nLevel = 1; nLevel <= 5; ++nLevel)
    {
        cars.push_back(AddCar(r, 1, nLevel));
        cars.back()->m_fPositionZ = r->LevelPosition(nLevel);
    }
    auto deliver = [&]()
    {
        pLift->ReceiveTransportInstruction(new CMessage);
        Step(pLift, 1);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pLift->AcceptLoad(Load()));
        pLift->StartDelivery();
    };
    pLift->SetNextLevel(5);
    deliver();
    ASSERT_EQ(pLift->GetTargetCar(), cars[4]);
    ASSERT_EQ(pLift->GetNextLevel(), 6);
    Step(pLift, 4000);
    ASSERT_TRUE(pLift->GetLoadsOnCar().empty());
    ASSERT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_IDLE);
    // The lift now serves four levels: the search from level 6 wraps round to level 1.
    pLift->m_nLevel = 4;
    deliver();
    EXPECT_EQ(pLift->GetTargetCar(), cars[0]);
    EXPECT_EQ(pLift->GetNextLevel(), 2);
    for (CGLElement* p : pLift->GetLoadsOnCar())
        EXPECT_EQ(p->m_nLevel, 1);
}

TEST_F(WembSystemTest, TheInputSectionRequestsTheLiftOnlyForAFullBatch)
{
    CGLWemb* r = AddRack(10, 1);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 1;
    r->SetBankLift(1, pLift);
    auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
    pLift->AttachIOSection(pIn);
    EXPECT_FLOAT_EQ(pIn->GetFreeRoom(nullptr, nullptr), 2.68f);
    for (int i = 1; i <= 5; ++i)
    {
        ASSERT_GT(pIn->GetFreeRoom(nullptr, nullptr), 0.15f) << i;
        ASSERT_TRUE(pIn->AddBox(Load()));
        Step(pIn, 100);
        EXPECT_EQ(pLift->GetQueuedCount(), i == 5 ? 1 : 0) << i;
    }
    EXPECT_NEAR(pIn->GetWorkList().front()->GetLocalX(), 2.68f - 0.2f - 0.15f, 1e-5f);
    EXPECT_NEAR(pIn->GetWorkList()[1]->GetLocalX(), 2.68f - 0.2f - 0.15f - 0.5f, 1e-5f);
    // The fifth load's rear leaves room behind it: a sixth comes in for the next batch.
    EXPECT_NEAR(pIn->GetFreeRoom(nullptr, nullptr), 2.68f - 0.2f - 5 * 0.3f - 4 * 0.2f, 1e-5f);
    CGLElement* pSixth = Load();
    ASSERT_TRUE(pIn->AddBox(pSixth));
    // The lift comes, takes all five at once and leaves for the level.
    auto* pCar = AddCar(r, 1, 1);
    pCar->m_fPositionZ = r->LevelPosition(1);
    for (int i = 0; i < 400 && pLift->GetLoadsOnCar().empty(); ++i)
    {
        pLift->TransferStep(0.05f, 0, nullptr);
        pIn->TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_EQ(pLift->GetLoadsOnCar().size(), 5u);
    EXPECT_EQ(pIn->GetWorkCount(), 1);
    EXPECT_EQ(pIn->GetWorkList().front(), pSixth);
    EXPECT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);
}

// Loads fed in by a conveyor queue on the input section beyond the batch of five while the lift
// is away (small loads: seven find room), each its gap behind the one ahead as far as its stop
// lies on the section; the lift takes five and the others stay for the next batch.
TEST_F(WembSystemTest, AnInputSectionQueuesLoadsBeyondABatchForTheNext)
{
    CScopedTestClock clock;
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.05);
    m_doc.SetMaxSubStep(0.05);
    m_doc.SetEndTime(0);
    CGLWemb* r = AddRack(10, 1);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 1;
    auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
    pIn->m_fSpeed = 1.0f;
    pLift->AttachIOSection(pIn);
    auto* pConv = Add<CGLConveyer>("STRAIGHT_CONVEYER_");
    pConv->SetLength(2.0f);
    pConv->m_fSpeed = 0.8f;
    ASSERT_TRUE(ConnectElementsSimple(pConv, pIn, 0, 0));
    m_doc.StartSimulation();
    // The lift stands outside the storage system for now: it answers no request.
    std::vector<CGLElement*> loads;
    for (int i = 0; i < 7; ++i)
    {
        loads.push_back(Load(0.2f));
        ASSERT_TRUE(pConv->AddBox(loads.back())) << i;
        for (int n = 0; n < 20; ++n)
            m_doc.SimulationStep();
    }
    for (int n = 0; n < 200; ++n)
        m_doc.SimulationStep();
    ASSERT_EQ(pIn->GetWorkCount(), 7);
    EXPECT_EQ(pConv->GetWorkCount(), 0);
    const CElementList& onSection = pIn->GetWorkList();
    EXPECT_NEAR(onSection.front()->GetLocalX() + 0.1f, 2.68f - 0.2f, 1e-4f);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_NEAR(onSection[i - 1]->GetLocalX() - onSection[i]->GetLocalX(), 0.4f, 1e-4f) << i;
    // The seventh found room behind the sixth's rear; its stop lies behind the entry, where it
    // stays, clear of the sixth.
    EXPECT_NEAR(onSection[6]->GetLocalX(), 0.0f, 1e-4f);
    EXPECT_LT(onSection[6]->GetLocalX() + 0.1f, onSection[5]->GetLocalX() - 0.1f);
    EXPECT_EQ(pLift->GetQueuedCount(), 1); // one request for the batch

    // In the storage system the lift answers it, takes five and leaves two.
    r->SetBankLift(1, pLift);
    auto* pCar = AddCar(r, 1, 1);
    pCar->m_fPositionZ = r->LevelPosition(1);
    for (int n = 0; n < 400 && pLift->GetLoadsOnCar().empty(); ++n)
        m_doc.SimulationStep();
    ASSERT_EQ(pLift->GetLoadsOnCar().size(), 5u);
    EXPECT_EQ(pLift->GetLoadsOnCar().front(), loads[0]);
    ASSERT_EQ(pIn->GetWorkCount(), 2);
    EXPECT_EQ(pIn->GetWorkList().front(), loads[5]);
    m_doc.CloseDocument();
}

// The lift's arm reaches half a metre into its input section (1 s at 0.5 m/s each way). It
// rises toward the level only in the time its arm left over, so one long step and the same time
// in short steps bring it to the same place.
TEST_F(WembSystemTest, TheLiftRisesOnlyInTheTimeItsArmLeavesOver)
{
    CGLWemb* r = AddRack(10, 4);
    auto fill = [&](CGLWembReserver*& pLift, CGLWembReserverInput*& pIn, int nBank)
    {
        pLift = Add<CGLWembReserver>("WEMB_LIFT_");
        pLift->m_nLevel = 4;
        pLift->m_nBank = nBank;
        r->SetBankLift(nBank, pLift);
        pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
        pIn->m_fPositionY = 0.5f;
        pLift->AttachIOSection(pIn);
        AddCar(r, nBank, 4)->m_fPositionZ = r->LevelPosition(4);
        LoadABatchOntoTheLift(pLift, pIn);
        ASSERT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);
        ASSERT_EQ(pLift->GetArmState(), CGLWembReserver::ARM_RETRACT);
        ASSERT_NEAR(pLift->GetArmPosition(), 0.5f, 1e-5f);
    };
    CGLWembReserver *pLong = nullptr, *pShort = nullptr;
    CGLWembReserverInput *pInLong = nullptr, *pInShort = nullptr;
    fill(pLong, pInLong, 1);
    fill(pShort, pInShort, 2);
    const float fStart = pLong->GetCarPosition();
    ASSERT_NEAR(pShort->GetCarPosition(), fStart, 1e-5f);

    // The whole step goes to drawing the arm in: the lift has not moved yet.
    Step(pLong, 1, 1.0f);
    EXPECT_EQ(pLong->GetArmState(), CGLWembReserver::ARM_IDLE);
    EXPECT_NEAR(pLong->GetCarPosition(), fStart, 1e-4f);
    Step(pLong, 1, 1.5f);
    EXPECT_GT(pLong->GetCarPosition(), fStart + 1e-3f);
    // 2.5 s in one step: 1 s for the arm and 1.5 s of travel, as in the two steps above.
    Step(pShort, 1, 2.5f);
    EXPECT_NEAR(pShort->GetCarPosition(), pLong->GetCarPosition(), 1e-4f);
}

TEST_F(WembSystemTest, AConveyorFeedingTheInputSectionKeepsItsMarginBehindTheLoadComingIn)
{
    CScopedTestClock clock;
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.05);
    m_doc.SetMaxSubStep(0.05);
    m_doc.SetEndTime(0);
    auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
    pIn->m_fSpeed = 0.1f; // slower than the conveyor: the load coming in stays over its end
    auto* pConv = Add<CGLConveyer>("STRAIGHT_CONVEYER_");
    pConv->SetLength(2.0f);
    pConv->m_fSpeed = 0.8f;
    pConv->m_fWorkMargin = 0.03f;
    ASSERT_TRUE(ConnectElementsSimple(pConv, pIn, 0, 0));
    CGLElement* pA = Load(0.4f);
    CGLElement* pB = Load(0.4f);
    ASSERT_TRUE(pConv->AddBox(pA));
    m_doc.StartSimulation();
    for (int i = 0; i < 20; ++i)
        m_doc.SimulationStep();
    ASSERT_TRUE(pConv->AddBox(pB));
    // The room answered is the rear of the load coming in, behind the entry while it comes in.
    int nWatched = 0;
    for (int i = 0; i < 200; ++i)
    {
        m_doc.SimulationStep();
        if (pA->GetParentDevice() != pIn || pA->GetLocalX() - 0.2f >= 0.0f)
            continue;
        ++nWatched;
        EXPECT_NEAR(pIn->GetFreeRoom(nullptr, nullptr), pA->GetLocalX() - 0.2f, 1e-6f) << i;
        // B, the conveyor's head now, keeps the margin to A's rear over the conveyor's end.
        EXPECT_LE(pB->GetLocalX() + 0.2f + 0.03f, 2.0f + pA->GetLocalX() - 0.2f + 1e-4f) << i;
    }
    EXPECT_GT(nWatched, 10);
    m_doc.CloseDocument();
}

TEST_F(WembSystemTest, AFullTransferCarCallsItsShuttleAndHandsOverWhenItWaits)
{
    CGLWemb* r = AddRack(10, 1);
    CGLWembDory* s = AddShuttle(r, 1, 1);
    auto* c = AddCar(r, 1, 1);
    EXPECT_FLOAT_EQ(c->GetFreeRoom(nullptr, nullptr), 6.81f);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(c->AddBox(Load()));
    EXPECT_EQ(c->GetTraverserState(), CGLWembReserverOutput::STATE_DELIVERING);
    EXPECT_FLOAT_EQ(c->GetFreeRoom(nullptr, nullptr), 0.0f);
    ASSERT_EQ(s->GetQueuedCount(), 1);
    const CMessage& call = *s->GetRequests().front();
    EXPECT_EQ(call.GetIntParam("m_nMessageType"), CGLWemb::MESSAGE_STORE);
    EXPECT_NEAR(call.GetFloatParam("m_fXDestination"), 3.78 - 2.88 / 2.0, 1e-5);
    // The call names the meeting point only: the shuttle's destination is no element.
    EXPECT_EQ(call.GetParamCount(), 2);
    s->SetDestination("BEFORE");
    Step(s, 1);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_TO_BATCH);
    EXPECT_EQ(s->m_strDestination, "");
    Step(c, 400);
    EXPECT_EQ(c->GetLoadsOnCar().size(), 5u); // the shuttle is not there yet
    // Both run: the shuttle comes, reaches for the batch, and the car returns empty.
    for (int i = 0; i < 2000 && !c->GetLoadsOnCar().empty(); ++i)
    {
        s->TransferStep(0.05f, 0, nullptr);
        c->TransferStep(0.05f, 0, nullptr);
    }
    EXPECT_TRUE(c->GetLoadsOnCar().empty());
    EXPECT_EQ(s->GetLoadsOnCar().size(), 5u);
    EXPECT_EQ(s->GetStorageBays().size(), 4u);
    EXPECT_EQ(s->GetTraverserState(), CGLWembDory::STATE_STORING);
    EXPECT_EQ(c->GetTraverserState(), CGLWembReserverOutput::STATE_RETURNING);
}

// A shuttle that found no cells for the batch it took keeps it and waits; the next full car
// that meets it keeps its own batch instead of losing it, and offers it again.
TEST_F(WembSystemTest, ACarWhoseShuttleStillHoldsABatchKeepsItsOwn)
{
    CGLWemb* r = AddRack(10, 1);
    CGLWembDory* s = AddShuttle(r, 1, 1);
    auto* c = AddCar(r, 1, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(c->AddBox(Load()));
    Step(s, 1); // the call is taken while the row still has room
    ASSERT_EQ(s->GetTraverserState(), CGLWembDory::STATE_TO_BATCH);
    Fill(r, 1, 1, {1, 2, 3, 4, 5, 6}); // then the row fills up to four free cells
    for (int i = 0; i < 2000 && !c->GetLoadsOnCar().empty(); ++i)
    {
        s->TransferStep(0.05f, 0, nullptr);
        c->TransferStep(0.05f, 0, nullptr);
    }
    ASSERT_EQ(s->GetLoadsOnCar().size(), 5u);
    ASSERT_EQ(s->GetTraverserState(), CGLWembDory::STATE_WAIT_BATCH);
    Step(c, 400);
    ASSERT_EQ(c->GetTraverserState(), CGLWembReserverOutput::STATE_IDLE);
    std::vector<CGLElement*> second;
    for (int i = 0; i < 5; ++i)
    {
        second.push_back(Load());
        ASSERT_TRUE(c->AddBox(second.back()));
    }
    Step(c, 400);
    EXPECT_EQ(c->GetTraverserState(), CGLWembReserverOutput::STATE_DELIVERING);
    ASSERT_EQ(c->GetLoadsOnCar().size(), 5u);
    for (CGLElement* p : second)
        EXPECT_EQ(p->GetParentDevice(), c);
    EXPECT_EQ(s->GetLoadsOnCar().size(), 5u);
}

TEST_F(WembSystemTest, RecordsRoundTripAndNewerVersionsAreRefused)
{
    CGLWemb* r = AddRack(20, 3);
    CGLWembDory* s = AddShuttle(r, 2, 3);
    s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, "1,2,"));
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->SetNextLevel(3);
    auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
    pIn->SetLoadGap(0.35f);
    auto* pOut = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
    pOut->SetLoadGap(0.25f);
    auto* pCar = AddCar(r, 2, 3);
    for (CGLElement* p : std::vector<CGLElement*>{r, s, pLift, pIn, pOut, pCar})
    {
        SCOPED_TRACE(p->m_strName);
        CArchive out;
        out.WriteObject(p);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {pCopy.get()});
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        CArchive again;
        again.WriteObject(pCopy.get());
        EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    }

    // The same form with the next version of the class's own part is an archive error; the
    // Serialize of the base class writes the part before it.
    struct SCase
    {
        const char* pszClass;
        std::function<void(CArchive&)> base;
        int nVersion;
    };
    CGLWemb rack;
    CGLWembDory shuttle;
    CGLWembReserver lift;
    CGLWembReserverInput input;
    CGLWembDoryOutput output;
    CGLWembReserverOutput car;
    for (const SCase& c :
         {SCase{"CGLWemb", [&](CArchive& a) { rack.CGLCrane::Serialize(a); }, 3},
          SCase{"CGLWembDory", [&](CArchive& a) { shuttle.CGLTraverser2::Serialize(a); }, 2},
          SCase{"CGLWembReserver", [&](CArchive& a) { lift.CGLTraverser2::Serialize(a); }, 3},
          SCase{"CGLWembReserverInput", [&](CArchive& a) { input.CGLIOSection2::Serialize(a); }, 2},
          SCase{"CGLWembDoryOutput", [&](CArchive& a) { output.CGLIOSection2::Serialize(a); }, 2},
          SCase{"CGLWembReserverOutput", [&](CArchive& a) { car.CGLTraverser2::Serialize(a); }, 2}})
    {
        SCOPED_TRACE(c.pszClass);
        CFixtureWriter w;
        w.BeginObject(c.pszClass, 1);
        c.base(w.m_ar);
        w.Int(c.nVersion);
        CArchive in(w.Bytes());
        EXPECT_THROW(std::unique_ptr<CObject>(in.ReadObject(nullptr)), CArchiveException);
        LeaveLoadedToTest(in);
    }

    // A version 0 output section keeps its gap; a damaged bay list is refused.
    {
        CFixtureWriter w;
        w.BeginObject("CGLWembDoryOutput", 1);
        output.CGLIOSection2::Serialize(w.m_ar);
        w.Int(0);
        CArchive in(w.Bytes());
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* o = dynamic_cast<CGLWembDoryOutput*>(p.get());
        ASSERT_NE(o, nullptr);
        EXPECT_FLOAT_EQ(o->GetLoadGap(), 0.15f);
    }
    {
        CFixtureWriter w;
        w.BeginObject("CGLWembDory", 1);
        shuttle.CGLTraverser2::Serialize(w.m_ar);
        w.Int(1);
        w.m_ar.WriteCount(1);
        w.Int(5000);
        w.EmptyList();
        CArchive in(w.Bytes());
        EXPECT_THROW(std::unique_ptr<CObject>(in.ReadObject(nullptr)), CArchiveException);
        LeaveLoadedToTest(in);
    }
}

TEST_F(WembSystemTest, ARackWhoseCountsWereEditedLoadsAsSaved)
{
    // The counts take the rack's form when the rack is made or rebuilt; a count edited after
    // that is saved as it stands and must load again.
    CGLWemb* r = AddRack(20, 3);
    struct SCase
    {
        int nBays, nLevels;
    };
    for (const SCase& c : {SCase{23, 3}, SCase{20, 40}, SCase{3, 3}})
    {
        SCOPED_TRACE(c.nBays);
        r->SetBayCount(c.nBays);
        r->SetLevelCount(c.nLevels);
        CArchive out;
        out.WriteObject(r);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pCopy;
        EXPECT_NO_THROW(pCopy.reset(in.ReadObject(nullptr)));
        LeaveLoadedToTest(in, {pCopy.get()});
        auto* pRack = dynamic_cast<CGLWemb*>(pCopy.get());
        ASSERT_NE(pRack, nullptr);
        EXPECT_EQ(pRack->GetBayCount(), c.nBays);
        EXPECT_EQ(pRack->GetLevelCount(), c.nLevels);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

// The shuttle's travel and arms share each sub-step: an arm reaches out in the time the travel
// left over, and the car sets off in the time the arm took to draw in, so fetching an order
// takes the same time whatever the sub-step.
TEST_F(WembSystemTest, FetchingAnOrderTakesTheSameTimeWhateverTheSubStep)
{
    std::vector<float> times;
    for (float fDt : {0.01f, 0.3f, 0.7f})
    {
        SCOPED_TRACE(fDt);
        CGLWemb* r = AddRack(10, 1);
        CGLWembDory* s = AddShuttle(r, 1, 1);
        s->SetLocalX(0.6f); // the arms reach 0.6 m to the cells
        auto* pOut = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
        s->AttachIOSection(pOut);
        Fill(r, 1, 1, {2, 4, 5, 7, 9});
        for (int nBay : {2, 4, 5, 7, 9})
            r->SetRetrievalReserved(1, nBay, 1, 1);
        s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, "2,4,5,7,9,"));
        int nSteps = 0;
        while (pOut->GetWorkCount() < 5 && nSteps < 200000)
        {
            s->TransferStep(fDt, 0, nullptr);
            ++nSteps;
        }
        ASSERT_EQ(pOut->GetWorkCount(), 5);
        times.push_back(static_cast<float>(nSteps) * fDt);
    }
    // Each run ends within its last sub-step of the same moment.
    EXPECT_NEAR(times[1], times[0], 0.3f + 0.01f);
    EXPECT_NEAR(times[2], times[0], 0.7f + 0.01f);
}

// A lift given more time than the rest of its travel reaches out and hands its batch to the
// level's car within that time, as it does in many short steps.
TEST_F(WembSystemTest, ALiftReachesOutAndHandsOverInTheTimeItsTravelLeavesOver)
{
    CGLWemb* r = AddRack(10, 4);
    auto loadedLift = [&](int nBank, CGLWembReserver*& pLift, CGLWembReserverOutput*& pCar)
    {
        pLift = Add<CGLWembReserver>("WEMB_LIFT_");
        pLift->m_nLevel = 4;
        pLift->m_nBank = nBank;
        r->SetBankLift(nBank, pLift);
        auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
        pIn->m_fPositionY = 0.5f;
        pLift->AttachIOSection(pIn);
        pCar = AddCar(r, nBank, 4);
        pCar->m_fPositionZ = r->LevelPosition(4);
        LoadABatchOntoTheLift(pLift, pIn);
        ASSERT_EQ(pLift->GetTraverserState(), CGLWembReserver::STATE_TO_LEVEL);
    };
    CGLWembReserver *pFine = nullptr, *pWhole = nullptr;
    CGLWembReserverOutput *pFineCar = nullptr, *pWholeCar = nullptr;
    loadedLift(1, pFine, pFineCar);
    loadedLift(2, pWhole, pWholeCar);
    float fTime = 0.0f;
    while (pFineCar->GetWorkCount() < 5 && fTime < 100.0f)
    {
        pFine->TransferStep(0.01f, 0, nullptr);
        fTime += 0.01f;
    }
    ASSERT_EQ(pFineCar->GetWorkCount(), 5);
    // The same time in one step: the arm draws in, the lift rises, reaches out and hands over.
    pWhole->TransferStep(fTime + 0.01f, 0, nullptr);
    EXPECT_EQ(pWholeCar->GetWorkCount(), 5);
    EXPECT_TRUE(pWhole->GetLoadsOnCar().empty());
    EXPECT_EQ(pWhole->GetArmState(), pFine->GetArmState());
}

// Both sections turn an arriving load by their load-turn setting: a quarter turn either way for
// 1 and 2, square to the section for any other setting but 0.
TEST_F(WembSystemTest, TheSectionsTurnAnArrivingLoadByTheirTurnSetting)
{
    const struct
    {
        int nTurn;
        float fWant;
    } cases[] = {{0, 30.0f}, {1, 120.0f}, {2, -60.0f}, {5, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nTurn);
        auto* pOut = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
        auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
        pOut->SetOutputRotateFrom(c.nTurn);
        pIn->SetInputRotateFrom(c.nTurn);
        for (CGLElement* pSection : {static_cast<CGLElement*>(pOut), static_cast<CGLElement*>(pIn)})
        {
            CGLElement* pLoad = Load();
            pLoad->SetLocalRotationZ(30.0f);
            ASSERT_TRUE(pSection->AddBox(pLoad));
            EXPECT_NEAR(pLoad->GetLocalRotationZ(), c.fWant, 1e-4f) << pSection->m_strName;
            EXPECT_EQ(pLoad->GetParentDevice(), pSection);
        }
    }
}

// A shuttle saved at any point of a retrieval, its arms out or in, goes on from there once the
// model is opened again: it brings the same loads to its output section in the same time.
TEST_F(WembSystemTest, AShuttleSavedDuringARetrievalFinishesItAsTheUnsavedOneDoes)
{
    CGLWemb* r = AddRack(10, 1);
    CGLWembDory* s = AddShuttle(r, 1, 1);
    s->SetLocalX(0.6f); // the arms reach 0.6 m to the cells
    auto* pOut = Add<CGLWembDoryOutput>("WEMB_OUTPUT_");
    s->AttachIOSection(pOut);
    Fill(r, 1, 1, {2, 4, 5, 7, 9});
    for (int nBay : {2, 4, 5, 7, 9})
        r->SetRetrievalReserved(1, nBay, 1, 1);
    s->ReceiveTransportInstruction(Order(CGLWemb::MESSAGE_RETRIEVE, "2,4,5,7,9,"));
    // The sub-step at which the output section holds all five, counted from nFrom on.
    auto finish = [](CGLWembDory* pShuttle, CGLWembDoryOutput* pSection, int nFrom)
    {
        int n = nFrom;
        while (pSection->GetWorkCount() < 5 && n < 20000)
        {
            pShuttle->TransferStep(0.05f, 0, nullptr);
            ++n;
        }
        return n;
    };
    std::vector<std::string> aSaved;
    std::vector<int> aFinished;
    int nStep = 0;
    for (const int nSaveAt : {1, 7, 19, 33, 60, 95, 140})
    {
        for (; nStep < nSaveAt; ++nStep)
            s->TransferStep(0.05f, 0, nullptr);
        ASSERT_LT(pOut->GetWorkCount(), 5) << nSaveAt;
        aSaved.push_back(std::to_string(s->GetTraverserState()) + "/" +
                         std::to_string(s->GetLoadsOnCar().size()));
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
        auto* pShuttle = FirstElementOf<CGLWembDory>(copy);
        auto* pSection = FirstElementOf<CGLWembDoryOutput>(copy);
        auto* pRack = FirstElementOf<CGLWemb>(copy);
        ASSERT_NE(pShuttle, nullptr);
        ASSERT_NE(pSection, nullptr);
        aFinished.push_back(finish(pShuttle, pSection, nSaveAt));
        EXPECT_EQ(pRack->CountRackPallets(1), 0) << nSaveAt;
        for (int nBay = 1; nBay <= 10; ++nBay)
            EXPECT_EQ(Flags(pRack, 1, nBay, 1), 0) << nSaveAt << " bay " << nBay;
    }
    const int nUnsaved = finish(s, pOut, nStep);
    for (std::size_t i = 0; i < aFinished.size(); ++i)
        EXPECT_EQ(aFinished[i], nUnsaved) << "saved in state/loads " << aSaved[i];
}

// A model saved while a full input section waits for the lift it asked for asks it only once:
// after reopening the lift's queue holds the one request, as in the copy never saved.
TEST_F(WembSystemTest, AnInputSectionSavedWhileItWaitsForItsLiftAsksItOnce)
{
    CGLWemb* r = AddRack(10, 1);
    auto* pLift = Add<CGLWembReserver>("WEMB_LIFT_");
    pLift->m_nLevel = 1;
    r->SetBankLift(1, pLift);
    auto* pIn = Add<CGLWembReserverInput>("WEMB_INPUT_");
    pLift->AttachIOSection(pIn);
    for (int i = 1; i <= 5; ++i)
    {
        ASSERT_TRUE(pIn->AddBox(Load()));
        Step(pIn, 100);
    }
    ASSERT_EQ(pLift->GetQueuedCount(), 1);
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
    auto* pCopiedIn = FirstElementOf<CGLWembReserverInput>(copy);
    auto* pCopiedLift = FirstElementOf<CGLWembReserver>(copy);
    ASSERT_NE(pCopiedIn, nullptr);
    ASSERT_NE(pCopiedLift, nullptr);
    ASSERT_EQ(pCopiedLift->GetQueuedCount(), 1);
    Step(pIn, 10);
    Step(pCopiedIn, 10);
    EXPECT_EQ(pLift->GetQueuedCount(), 1);
    EXPECT_EQ(pCopiedLift->GetQueuedCount(), 1);
}

// In a run of the document the rack plans its first retrieval 50 s after the start and the next
// 50 s later: two rows of five loads without a shuttle each keep the five that one plan reserved.
TEST_F(WembSystemTest, ADocumentRunPlansARetrievalEveryFiftySecondsFromItsStart)
{
    CScopedTestClock clock;
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.1);
    m_doc.SetMaxSubStep(0.1);
    m_doc.SetEndTime(0);
    CGLWemb* r = AddRack(10, 1);
    Fill(r, 1, 1, {1, 2, 3, 4, 5});
    Fill(r, 2, 1, {6, 7, 8, 9, 10});
    const auto reserved = [&]
    {
        int n = 0;
        for (int nBank = 1; nBank <= 2; ++nBank)
            for (int nBay = 1; nBay <= 10; ++nBay)
                n += (Flags(r, nBank, nBay, 1) & CRANE_CELL_RETRIEVAL_RESERVED) != 0;
        return n;
    };
    m_doc.StartSimulation();
    const struct
    {
        int nSteps, nReserved;
    } aTimes[] = {{499, 0}, {1, 5}, {499, 5}, {1, 10}, {500, 10}};
    int nStep = 0;
    for (const auto& t : aTimes)
    {
        for (int i = 0; i < t.nSteps; ++i)
            m_doc.SimulationStep();
        nStep += t.nSteps;
        EXPECT_EQ(reserved(), t.nReserved) << nStep;
    }
    EXPECT_TRUE(r->GetJobQueue().empty());
    m_doc.CloseDocument();
}
