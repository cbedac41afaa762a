#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/Pallet.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "tests/support/StoringWatcher.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// An IO section that keeps what is handed to it and answers the retrieval handshake as told.
class CTestSection : public CGLIOSection2
{
public:
    CTestSection(const std::string& strName, int nDirection)
    {
        m_strName = strName;
        m_nDirection = nDirection;
        m_nMode = 2;
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (m_bRefuse)
            return 0;
        m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    int CanTakeRetrieval(int* pReady) override
    {
        *pReady = m_bReady;
        return m_bHandshake;
    }
    // The room the test sets, whatever the section's state.
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoomLength; }
    // Counted only: the tests ask whom the crane asked to time a change of direction.
    void StartDirectionTimer() override { ++m_nDirectionTimerStarts; }
    int m_bHandshake = 0, m_bReady = 1, m_bRefuse = 0;
    int m_nDirectionTimerStarts = 0;
};

// A crane of 2 x 10 x 5 cells with an entry "IN" and an exit "OUT", a trace and pallets.
class CraneJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_crane.m_strName = "SC1";
        m_crane.SetDocument(&m_doc);
        m_doc.AddElement(&m_crane);
        m_crane.AttachIOSection(&m_in);
        m_crane.AttachIOSection(&m_out);
    }
    CGLElement* Stored(int nBank, int nBay, int nLevel, const std::string& strName = "P")
    {
        m_pallets.push_back(std::make_unique<CGLPallet>());
        CGLElement* p = m_pallets.back().get();
        p->m_strName = strName;
        m_doc.AddElement(p);
        EXPECT_TRUE(m_crane.AddRackPallet(p, nBank, nBay, nLevel));
        return p;
    }
    CGLElement* Loose(const std::string& strName)
    {
        m_pallets.push_back(std::make_unique<CGLPallet>());
        CGLElement* p = m_pallets.back().get();
        p->m_strName = strName;
        m_doc.AddElement(p);
        return p;
    }
    static CMessage* Job(int nType, int nBank = 0, int nBay = 0, int nLevel = 0)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", nType);
        p->SetIntParam("m_nCraneBankDestination", nBank);
        p->SetIntParam("m_nCraneBayDestination", nBay);
        p->SetIntParam("m_nCraneLevelDestination", nLevel);
        return p;
    }
    static CMessage* Storing(const std::string& strPallet)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 2);
        p->SetStringParam("m_strDestinationElementName", "IN");
        p->SetStringParam("m_strPalletName", strPallet);
        p->SetFloatParam("m_fYDestination", 1.0f);
        return p;
    }
    // The texts traced since the last call.
    std::vector<std::string> Traced()
    {
        std::vector<std::string> out;
        for (const auto& t : m_doc.m_Trace)
            out.push_back(t.m_strText);
        m_doc.m_Trace.clear();
        return out;
    }
    // Steps until the crane is idle with an empty queue; answers the steps taken.
    int RunUntilIdle(int nMax = 5000)
    {
        for (int i = 0; i < nMax; ++i)
        {
            m_crane.TransferStep(0.05f, 0, nullptr);
            if (m_crane.IsIdle() && !m_crane.HasQueuedJobs() && m_crane.GetForkState() == 0)
                return i + 1;
        }
        return nMax;
    }
    // The crane goes first: it lets go of what it holds while the rest still exists.
    CTestDocServices m_doc;
    std::vector<std::unique_ptr<CGLPallet>> m_pallets;
    CTestSection m_in{"IN", 0}, m_out{"OUT", 1};
    CGLCrane m_crane;
};
} // namespace

TEST_F(CraneJobTest, MakersRefuseWithTheirTextsAndTakeAnyPalletWithoutABarcode)
{
    CGLElement* pA = Stored(1, 2, 3, "A");
    pA->m_strBarCode = "BC-A";
    CGLElement* pB = Stored(2, 4, 1, "B");
    Traced();
    struct Case
    {
        int nType, nBank, nBay, nLevel;
        std::string strBarcode, strTrace;
        int bAccepted;
    };
    const std::vector<Case> cases = {
        {3, -1, 1, 1, "", "SC1 CRANE_ERROR at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY", 0},
        {3, 0, 0, 0, "ZZ",
         "SC1 No Shipping Pallet  -barcode-ZZat GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY", 0},
        {3, 1, 5, 5, "", "SC1 No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY", 0},
        {6, 9, 1, 1, "", "SC1 CRANE_ERROR at GET_ELEMENT_FROM_RACK_TO_IOSECTION", 0},
        {6, 0, 0, 0, "", "SC1 No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT1", 0},
        {5, 1, 2, 3, "", "", 0},
        {3, 0, 0, 0, "BC-A", "", 1},
        {3, 0, 0, 0, "UNKNOWN", "", 1}, // the code of a pallet that was given none
        {3, 0, 0, 0, "UNKOWN", "", 1},
        {6, 1, 2, 3, "", "", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nType) + " " + c.strTrace + c.strBarcode);
        m_crane.SetCraneMode(0);
        std::unique_ptr<CMessage> pJob(Job(c.nType, c.nBank, c.nBay, c.nLevel));
        pJob->SetStringParam("m_strBarcode", c.strBarcode);
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), c.bAccepted);
        EXPECT_EQ(Traced(), c.strTrace.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.strTrace});
        EXPECT_EQ(m_crane.GetCraneMode(), c.bAccepted ? 13 : 0);
        if (c.bAccepted)
        {
            EXPECT_NE(m_crane.GetJobPallet(), nullptr);
        }
        if (c.strBarcode == "BC-A")
        {
            EXPECT_EQ(m_crane.GetJobPallet(), pA);
        }
        if (c.strBarcode == "UNKNOWN")
        {
            EXPECT_EQ(m_crane.GetJobPallet(), pB);
        }
    }
}

// A storing job is never refused: without a load size it carries a length of 0, without an
// entry height it lifts to minus the base height. A retrieval whose cell lies outside the rack
// is refused with the crane-error text only when a free exit exists; with every exit full it is
// dropped without a text and the crane stays idle.
TEST_F(CraneJobTest, StoringTakesMissingValuesAsZeroAndARetrievalNeedsAFreeExitFirst)
{
    auto* pStore = new CMessage;
    pStore->SetIntParam("m_nMessageType", 2);
    std::unique_ptr<CMessage> pStoring(pStore);
    ASSERT_EQ(m_crane.ReceiveJobMessage(pStoring.get(), 0.05f, 0, nullptr), 1);
    EXPECT_EQ(m_crane.GetCraneMode(), 5);
    EXPECT_EQ(m_crane.m_fPlatformLoadLength, 0.0f);
    EXPECT_FLOAT_EQ(m_crane.GetLiftTarget(), -m_crane.GetCraneBaseHeight());

    Stored(1, 2, 3, "A");
    CGLElement* pBlocking = Loose("X");
    Traced();
    for (const bool bExitFull : {true, false})
    {
        SCOPED_TRACE(bExitFull);
        m_crane.SetCraneMode(0);
        m_out.m_WorkList.clear();
        if (bExitFull)
            m_out.m_WorkList.push_back(pBlocking);
        std::unique_ptr<CMessage> pJob(Job(3, -1, 1, 1));
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 0);
        EXPECT_EQ(m_crane.GetCraneMode(), 0);
        EXPECT_EQ(Traced(), bExitFull
                                ? std::vector<std::string>{}
                                : std::vector<std::string>{
                                      "SC1 CRANE_ERROR at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY"});
    }
    m_out.m_WorkList.clear();
}

// A retrieval's pallet name and destination are not given only as "UNKNOWN" or empty; "UNKOWN"
// (the bar code's placeholder) is a name to look for and a destination to give.
TEST_F(CraneJobTest, RetrievalNamesAndDestinationsAreMissingOnlyAsUnknownOrEmpty)
{
    CGLElement* pA = Stored(1, 2, 3, "A");
    Traced();
    struct Case
    {
        std::string strName, strDestination;
        int bAccepted;
        std::string strPalletDestination; // the pallet's afterwards
    };
    for (const Case& c :
         {Case{"", "", 1, "OLD"}, Case{"UNKNOWN", "UNKNOWN", 1, "OLD"}, Case{"A", "D1", 1, "D1"},
          Case{"", "UNKOWN", 1, "UNKOWN"}, Case{"UNKOWN", "D2", 0, "OLD"}})
    {
        SCOPED_TRACE(c.strName + "/" + c.strDestination);
        pA->SetDestination("OLD");
        m_crane.SetCraneMode(0);
        m_out.m_WorkList.clear();
        std::unique_ptr<CMessage> pJob(Job(3, 1, 2, 3));
        pJob->SetStringParam("m_strPalletName", c.strName);
        pJob->SetStringParam("m_strDestination", c.strDestination);
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), c.bAccepted);
        EXPECT_EQ(m_crane.GetJobPallet(), c.bAccepted ? pA : nullptr);
        EXPECT_EQ(pA->GetDestination(), c.strPalletDestination);
        EXPECT_EQ(Traced(),
                  c.bAccepted
                      ? std::vector<std::string>{}
                      : std::vector<std::string>{
                            "SC1 No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY"});
        m_crane.SetRetrievalReserved(1, 2, 3, 0);
        pA->SetFlagWord(0, 0);
    }
}

// A retrieval naming no cell and no bar code takes a random pallet of the fuller rack side: with
// 3 pallets on side 1 and 5 on side 2 every draw is one of side 2's, and over many draws each of
// them comes up.
TEST_F(CraneJobTest, AnyPalletRetrievalDrawsFromTheFullerSide)
{
    for (int i = 1; i <= 3; ++i)
        Stored(1, i, 1, "S1-" + std::to_string(i));
    std::set<const CGLElement*> side2;
    for (int i = 1; i <= 5; ++i)
        side2.insert(Stored(2, i, 2, "S2-" + std::to_string(i)));
    std::set<const CGLElement*> drawn;
    for (int n = 0; n < 200; ++n)
    {
        m_crane.SetCraneMode(0);
        m_out.m_WorkList.clear();
        std::unique_ptr<CMessage> pJob(Job(3));
        pJob->SetStringParam("m_strBarcode", n % 2 == 0 ? "UNKOWN" : "");
        ASSERT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 1);
        const CGLElement* p = m_crane.GetJobPallet();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(side2.count(p), 1u) << p->m_strName;
        EXPECT_EQ(std::vector<int>({m_crane.m_nJobBank, m_crane.m_nJobBay, m_crane.m_nJobLevel}),
                  std::vector<int>({p->m_nBank, p->m_nBay, p->m_nLevel}));
        drawn.insert(p);
    }
    EXPECT_EQ(drawn, side2);
}

// With the automatic location a retrieval's cell is what the crane's retrieval rule finds within
// the bank, bay and level the message gives (0 = any): the first pallet of bank 2 by level, then
// bay. Without it the message's cell is taken as given, and bank 2 alone names no pallet.
TEST_F(CraneJobTest, TheAutomaticLocationFindsTheRetrievalsCellWithinTheGivenOne)
{
    Stored(1, 1, 1, "A");
    CGLElement* pLow = Stored(2, 6, 3, "B");
    Stored(2, 2, 4, "C");
    Traced();
    struct Case
    {
        int nAutoLocation, nBank, nBay, nLevel;
        const CGLElement* pPallet; // none: refused
    };
    for (const Case& c : {Case{1, 2, 0, 0, pLow}, Case{1, 0, 2, 0, m_pallets[2].get()},
                          Case{1, 0, 0, 0, m_pallets[0].get()}, Case{0, 2, 0, 0, nullptr}})
    {
        SCOPED_TRACE(::testing::Message()
                     << c.nAutoLocation << " " << c.nBank << "-" << c.nBay << "-" << c.nLevel);
        m_crane.SetCraneMode(0);
        m_crane.m_nAutoLocation = c.nAutoLocation;
        std::unique_ptr<CMessage> pJob(Job(3, c.nBank, c.nBay, c.nLevel));
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), c.pPallet ? 1 : 0);
        EXPECT_EQ(m_crane.GetJobPallet(), c.pPallet);
        if (c.pPallet != nullptr)
        {
            EXPECT_EQ(
                std::vector<int>({m_crane.m_nJobBank, m_crane.m_nJobBay, m_crane.m_nJobLevel}),
                std::vector<int>({c.pPallet->m_nBank, c.pPallet->m_nBay, c.pPallet->m_nLevel}));
            EXPECT_EQ(Traced(), std::vector<std::string>{});
            m_crane.SetRetrievalReserved(m_crane.m_nJobBank, m_crane.m_nJobBay, m_crane.m_nJobLevel,
                                         0);
        }
        else
            EXPECT_EQ(Traced(), std::vector<std::string>{"SC1 No Shipping Pallet  at "
                                                         "GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY"});
        m_out.SetRetrievalPending(0);
    }
}

TEST_F(CraneJobTest, RetrievalWithReturnSetsThePalletAttributesInOrder)
{
    auto* pPallet = static_cast<CGLPallet*>(Stored(2, 3, 2, "R"));
    struct Case
    {
        int nPurpose;
        std::string strSeq;
    };
    for (const Case& c : {Case{4, "S-7"}, Case{1, ""}})
    {
        pPallet->SetSeqID("");
        m_out.m_WorkList.clear();
        m_crane.SetCraneMode(0);
        std::unique_ptr<CMessage> pJob(Job(6, 2, 3, 2));
        pJob->SetStringParam("m_strDestination", "FIRST");
        pJob->SetStringParam("m_strPalletDestination", "SECOND");
        pJob->SetStringParam("m_strBarcode", "NEW");
        pJob->SetStringParam("m_strGroup", "G");
        pJob->SetStringParam("m_strShiwakeCode", "K");
        pJob->SetIntParam("m_nPurpose", c.nPurpose);
        pJob->SetStringParam("SeqID", "S-7");
        pJob->SetStringParam("BatchID", "B1");
        pJob->SetStringParam("m_strBunkiCode", "BR");
        pJob->SetIntParam("m_nDepalltizeCount", 3);
        pJob->SetBoolParam("bBatchLast", 1);
        pJob->SetStringParam("m_strIOSecitionName", "CMD:ROUND_ROBIN");
        ASSERT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 1);
        EXPECT_EQ(pPallet->m_strDestination, "SECOND");
        EXPECT_EQ(pPallet->m_strBarCode, "NEW");
        EXPECT_EQ(pPallet->m_strGroup, "G");
        EXPECT_EQ(pPallet->GetShiwakeCode(), "K");
        EXPECT_EQ(pPallet->m_nPurpose, c.nPurpose);
        EXPECT_EQ(pPallet->GetSeqID(), c.strSeq);
        EXPECT_EQ(pPallet->GetBatchID(), "B1");
        EXPECT_EQ(pPallet->GetBranchCode(), "BR");
        EXPECT_EQ(pPallet->GetDepalletizeCount(), 3);
        EXPECT_TRUE(pPallet->IsLoadMark1());
        // The crane chose the exit and wrote its name into the message.
        EXPECT_EQ(pJob->GetStringParam("m_strIOSecitionName"), "OUT");
        EXPECT_EQ(m_crane.m_pJobTarget, &m_out);
        EXPECT_EQ(m_out.IsRetrievalPending(), 1);
    }
}

// Following the sections, a retrieval goes to the exit its message names, and only while that
// exit is switched on: an exit switched off or a name of no exit drops the job without a text
// and leaves the crane idle. The fork reaches as far as the exit stands off the aisle.
TEST_F(CraneJobTest, ARetrievalFollowingTheSectionsGoesToTheSwitchedOnExitItNames)
{
    Stored(1, 2, 3, "A");
    m_crane.m_nJobSelectMode = 2;
    m_out.SetLocalX(-1.5f);
    Traced();
    struct Case
    {
        std::string strSection;
        int bOutPower, bAccepted;
    };
    for (const Case& c : {Case{"OUT", 1, 1}, Case{"OUT", 0, 0}, Case{"OUT2", 1, 0}, Case{"", 1, 0}})
    {
        SCOPED_TRACE(c.strSection + " " + std::to_string(c.bOutPower));
        m_crane.SetCraneMode(0);
        m_crane.m_pJobTarget = nullptr;
        m_crane.m_dForkReach = 0.0;
        m_out.SetRetrievalPending(0);
        m_out.m_bPower = c.bOutPower;
        std::unique_ptr<CMessage> pJob(Job(3, 1, 2, 3));
        pJob->SetStringParam("m_strIOSecitionName", c.strSection);
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), c.bAccepted);
        EXPECT_EQ(m_crane.GetCraneMode(), c.bAccepted ? 13 : 0);
        EXPECT_EQ(m_crane.m_pJobTarget, c.bAccepted ? &m_out : nullptr);
        EXPECT_EQ(m_out.IsRetrievalPending(), c.bAccepted);
        EXPECT_DOUBLE_EQ(m_crane.m_dForkReach, c.bAccepted ? 1.5 : 0.0);
        EXPECT_EQ(Traced(), std::vector<std::string>{});
        m_crane.SetRetrievalReserved(1, 2, 3, 0);
    }
    m_out.m_bPower = 1;
    m_out.SetRetrievalPending(0);
}

// Retrievals take the free exits in turn from where the last one left off, in the order the
// sections were attached: the entry is passed over, and so are an exit holding a load and one
// switched off.
TEST_F(CraneJobTest, RetrievalsTakeTheFreeExitsInTurn)
{
    Stored(1, 2, 3, "A");
    CGLElement* pBlocking = Loose("X");
    CTestSection second{"OUT2", 1}, third{"OUT3", 1};
    m_crane.AttachIOSection(&second);
    m_crane.AttachIOSection(&third);
    Traced();
    struct Case
    {
        CTestSection* pFull; // holding a load for this job
        CTestSection* pOff;  // switched off for this job
        std::string strTarget;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "OUT"}, {nullptr, nullptr, "OUT2"}, {nullptr, nullptr, "OUT3"},
        {nullptr, nullptr, "OUT"}, {&second, nullptr, "OUT3"}, {nullptr, &m_out, "OUT2"},
        {&third, &m_out, "OUT2"},  {&second, &third, "OUT"},
    };
    int nJob = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(++nJob);
        for (CTestSection* p : {&m_out, &second, &third})
        {
            p->m_WorkList.clear();
            p->m_bPower = p == c.pOff ? 0 : 1;
            p->SetRetrievalPending(0);
        }
        if (c.pFull != nullptr)
            c.pFull->m_WorkList.push_back(pBlocking);
        m_crane.SetCraneMode(0);
        std::unique_ptr<CMessage> pJob(Job(3, 1, 2, 3));
        ASSERT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 1);
        ASSERT_NE(m_crane.m_pJobTarget, nullptr);
        EXPECT_EQ(m_crane.m_pJobTarget->m_strName, c.strTarget);
        m_crane.SetRetrievalReserved(1, 2, 3, 0);
    }
    EXPECT_EQ(Traced(), std::vector<std::string>{});
    for (CTestSection* p : {&m_out, &second, &third})
    {
        p->m_WorkList.clear();
        p->m_bPower = 1;
    }
    for (CTestSection* p : {&second, &third})
    {
        m_crane.OnElementDeleted(p);
        p->SetParentLink(nullptr);
    }
}

// With both rack sides empty a retrieval does not look for an exit first: with every exit full
// it is still refused with the text that no pallet is there.
TEST_F(CraneJobTest, ARetrievalFromAnEmptyRackIsRefusedAlsoWithEveryExitFull)
{
    CGLElement* pBlocking = Loose("X");
    m_out.m_WorkList.push_back(pBlocking);
    Traced();
    std::unique_ptr<CMessage> pJob(Job(3));
    pJob->SetStringParam("m_strBarcode", "UNKOWN");
    EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 0);
    EXPECT_EQ(Traced(), std::vector<std::string>{
                            "SC1 No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY"});
    EXPECT_EQ(m_crane.GetCraneMode(), 0);
    m_out.m_WorkList.clear();
}

// A retrieval with return whose exit is not to be had is given up without a text, and the
// pallet keeps what the message gave it. Naming the rotation with no free exit asks every
// switched-on section to time its change of direction and leaves the name in the message.
TEST_F(CraneJobTest, ARetrievalWithReturnWithoutItsExitIsGivenUpAndThePalletKeepsItsAttributes)
{
    CGLElement* pPallet = Stored(2, 3, 2, "R");
    CGLElement* pBlocking = Loose("X");
    Traced();
    struct Case
    {
        std::string strSection;
        int bOutPower, bOutFull;
        int nInTimers, nOutTimers;
    };
    for (const Case& c : {Case{"OUT", 0, 0, 0, 0}, Case{"CMD:ROUND_ROBIN", 1, 1, 1, 1},
                          Case{"CMD:ROUND_ROBIN", 0, 0, 1, 0}})
    {
        SCOPED_TRACE(c.strSection + " " + std::to_string(c.bOutPower));
        pPallet->SetDestination("OLD");
        m_in.m_nDirectionTimerStarts = m_out.m_nDirectionTimerStarts = 0;
        m_out.m_bPower = c.bOutPower;
        m_out.m_WorkList.clear();
        if (c.bOutFull)
            m_out.m_WorkList.push_back(pBlocking);
        m_crane.SetCraneMode(0);
        m_crane.m_pJobTarget = nullptr;
        std::unique_ptr<CMessage> pJob(Job(6, 2, 3, 2));
        pJob->SetStringParam("m_strPalletDestination", "NEW");
        pJob->SetStringParam("m_strIOSecitionName", c.strSection);
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 0);
        EXPECT_EQ(Traced(), std::vector<std::string>{});
        EXPECT_EQ(m_crane.GetCraneMode(), 0);
        EXPECT_EQ(m_crane.m_pJobTarget, nullptr);
        EXPECT_EQ(pPallet->GetDestination(), "NEW");
        EXPECT_EQ(pJob->GetStringParam("m_strIOSecitionName"), c.strSection);
        EXPECT_EQ(m_in.m_nDirectionTimerStarts, c.nInTimers);
        EXPECT_EQ(m_out.m_nDirectionTimerStarts, c.nOutTimers);
    }
    m_out.m_bPower = 1;
    m_out.m_WorkList.clear();
}

// Retrievals with return that name no section take the output sections in turn: a section
// holding a load passes its turn to the next one, the turn wraps after the last, and a turn
// that runs past the last section finds none (the job is given up without a text).
TEST_F(CraneJobTest, RetrievalsWithReturnTakeTheOutputSectionsInTurn)
{
    Stored(1, 1, 1, "R");
    CGLElement* pLoad2 = Loose("L2");
    CGLElement* pLoad3 = Loose("L3");
    CTestSection second{"OUT2", 1}, third{"OUT3", 1};
    m_crane.AttachIOSection(&second);
    m_crane.AttachIOSection(&third);
    Traced();
    struct Case
    {
        CElementList full; // sections holding a load for this job
        std::string strTarget;
        int nOutputNo;
    };
    const std::vector<Case> cases = {
        {{}, "OUT", 0},
        {{}, "OUT2", 1},
        {{}, "OUT3", 2},
        {{}, "OUT", 0},
        {{&second}, "OUT3", 2},
        {{&second}, "OUT", 0},
        {{&second, &third}, "", 0},
        {{&second, &third}, "OUT", 0},
    };
    int nJob = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(++nJob);
        second.m_WorkList.clear();
        third.m_WorkList.clear();
        for (CGLElement* p : c.full)
            p->m_WorkList.push_back(p == &second ? pLoad2 : pLoad3);
        m_crane.SetCraneMode(0);
        m_crane.m_pJobTarget = nullptr;
        std::unique_ptr<CMessage> pJob(Job(6, 1, 1, 1));
        EXPECT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr),
                  c.strTarget.empty() ? 0 : 1);
        EXPECT_EQ(m_crane.m_pJobTarget != nullptr ? m_crane.m_pJobTarget->m_strName : "",
                  c.strTarget);
        EXPECT_EQ(m_crane.GetCraneMode(), c.strTarget.empty() ? 0 : 13);
        EXPECT_EQ(m_crane.m_nOutputNo, c.nOutputNo);
        EXPECT_EQ(Traced(), std::vector<std::string>{});
    }
    second.m_WorkList.clear();
    third.m_WorkList.clear();
    for (CTestSection* p : {&second, &third})
    {
        m_crane.OnElementDeleted(p);
        p->SetParentLink(nullptr);
    }
}

TEST_F(CraneJobTest, SelectModesAlternateOrFollowTheSections)
{
    // Mode 1: storing, storing, retrieval run as storing, retrieval, storing.
    Stored(1, 1, 1, "R");
    Loose("L1");
    Loose("L2");
    m_crane.m_nJobSelectMode = 1;
    m_crane.m_nJobSelectToggle = 0;
    m_crane.ReceiveTransportInstruction(Storing("L1"));
    m_crane.ReceiveTransportInstruction(Storing("L2"));
    m_crane.ReceiveTransportInstruction(Job(3, 1, 1, 1));
    std::vector<int> types;
    while (CMessage* p = m_crane.TakeNextJob())
    {
        types.push_back(p->GetIntParam("m_nMessageType"));
        delete p;
    }
    EXPECT_EQ(types, (std::vector<int>{2, 3, 2}));
    // The storing instructions gave their pallets the cells of the storing rule.
    EXPECT_EQ(m_doc.FindElementByName("L1")->m_nBay, 2);

    // Mode 2: a retrieval without a section takes the free exit's name; when the exit says
    // "not yet" the name is taken back and the message waits.
    m_crane.m_nJobSelectMode = 2;
    m_out.m_bHandshake = 1;
    m_out.m_bReady = 0;
    m_crane.ReceiveTransportInstruction(Job(6, 1, 1, 1));
    EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
    ASSERT_EQ(m_crane.GetJobQueue().size(), 1u);
    EXPECT_EQ(m_crane.GetJobQueue().front()->GetStringParam("m_strIOSecitionName"), "");
    m_out.m_bReady = 1;
    std::unique_ptr<CMessage> pTaken(m_crane.TakeNextJob());
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(pTaken->GetStringParam("m_strIOSecitionName"), "OUT");
}

// Following the sections, the crane visits them by their order numbers, lowest first, and goes
// on from the section after the one that gave the last job: retrievals without a section go to
// the free exits in turn, the entry passed over.
TEST_F(CraneJobTest, FollowingTheSectionsTheExitsServeInTurnByTheirOrderNumbers)
{
    Stored(1, 1, 1, "R1");
    Stored(1, 2, 1, "R2");
    Stored(1, 3, 1, "R3");
    CTestSection first{"OUT2", 1};
    first.SetSortOrder(-1);
    m_crane.AttachIOSection(&first);
    m_crane.m_nJobSelectMode = 2;
    for (int nBay = 1; nBay <= 3; ++nBay)
        m_crane.ReceiveTransportInstruction(Job(6, 1, nBay, 1));
    std::vector<std::string> names;
    while (CMessage* p = m_crane.TakeNextJob())
    {
        names.push_back(p->GetStringParam("m_strIOSecitionName"));
        delete p;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"OUT2", "OUT", "OUT2"}));
    m_crane.OnElementDeleted(&first);
    first.SetParentLink(nullptr);
}

// Alternating storing and other jobs, a message asking for a power-off ends the selection as in
// queue order: the crane is switched off and takes nothing, and the message runs once it is on.
TEST_F(CraneJobTest, APowerOffMessageEndsTheSelectionAlsoWhenJobsAlternate)
{
    for (const int nToggle : {0, 1})
    {
        SCOPED_TRACE(nToggle);
        Loose("L" + std::to_string(nToggle));
        m_crane.m_nJobSelectMode = 1;
        m_crane.m_nJobSelectToggle = nToggle;
        m_crane.m_bPower = 1;
        CMessage* pOff = Job(9);
        pOff->SetFloatParam("m_fPowerOffTimer", 30.0f);
        m_crane.ReceiveTransportInstruction(pOff);
        // The kind the toggle asks for second waits behind it.
        CMessage* pOther = nToggle == 0 ? Job(9) : Storing("L" + std::to_string(nToggle));
        m_crane.ReceiveTransportInstruction(pOther);
        EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
        EXPECT_EQ(m_crane.m_bPower, 0);
        EXPECT_EQ(m_crane.GetJobQueue().size(), 2u);
        m_crane.m_bPower = 1;
        std::vector<CMessage*> taken;
        while (CMessage* p = m_crane.TakeNextJob())
            taken.push_back(p);
        EXPECT_EQ(taken.size(), 2u);
        EXPECT_NE(std::find(taken.begin(), taken.end(), pOff), taken.end());
        EXPECT_EQ(m_crane.m_bPower, 1);
        for (CMessage* p : taken)
            delete p;
    }
}

// Following the sections, a retrieval that names the rotation leaves the section to the crane as
// one without a name does: it takes the free exit, and keeps its request while it has to wait.
TEST_F(CraneJobTest, ARetrievalNamingTheRotationIsTakenForAFreeExitWhenFollowingTheSections)
{
    Stored(1, 1, 1, "R");
    m_crane.m_nJobSelectMode = 2;
    m_out.m_bHandshake = 1;
    m_out.m_bReady = 0;
    CMessage* pJob = Job(6, 1, 1, 1);
    pJob->SetStringParam("m_strIOSecitionName", "CMD:ROUND_ROBIN");
    m_crane.ReceiveTransportInstruction(pJob);
    EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
    ASSERT_EQ(m_crane.GetJobQueue().size(), 1u);
    EXPECT_EQ(m_crane.GetJobQueue().front()->GetStringParam("m_strIOSecitionName"),
              "CMD:ROUND_ROBIN");
    m_out.m_bReady = 1;
    std::unique_ptr<CMessage> pTaken(m_crane.TakeNextJob());
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(pTaken->GetStringParam("m_strIOSecitionName"), "OUT");
    EXPECT_FALSE(m_crane.HasQueuedJobs());
}

// A storing instruction waits while a load on its entry is bound for an exit of the crane that
// holds a load; a load bound elsewhere, or an exit that has emptied, lets it start.
TEST_F(CraneJobTest, AStoringInstructionWaitsWhileALoadOnItsEntryIsBoundForAFullExit)
{
    CGLElement* pWaiting = Loose("W");
    CGLElement* pOnExit = Loose("E");
    Loose("L");
    m_in.m_WorkList.push_back(pWaiting);
    m_out.m_WorkList.push_back(pOnExit);
    struct SCase
    {
        const char* pszDestination;
        bool bExitFull, bStarts;
    };
    for (const SCase& c : {SCase{"OUT", true, false}, SCase{"IN", true, true},
                           SCase{"ELSEWHERE", true, true}, SCase{"OUT", false, true}})
    {
        SCOPED_TRACE(testing::Message() << c.pszDestination << " " << c.bExitFull);
        pWaiting->m_strDestination = c.pszDestination;
        m_out.m_WorkList.assign(c.bExitFull ? 1 : 0, pOnExit);
        m_crane.ReceiveTransportInstruction(Storing("L"));
        std::unique_ptr<CMessage> pTaken(m_crane.TakeNextJob());
        EXPECT_EQ(pTaken != nullptr, c.bStarts);
        EXPECT_EQ(m_crane.HasQueuedJobs(), !c.bStarts);
        if (!c.bStarts)
            m_crane.ResetForRun();
    }
    m_in.m_WorkList.clear();
    m_out.m_WorkList.clear();
}

TEST_F(CraneJobTest, InvalidStoringCellShowsMessage445OnceAndIsDropped)
{
    m_crane.SetCellMarks(1, 3, 2, CRANE_CELL_DISABLED);
    m_crane.SetRelocateIfBlocked(0);
    // Also where a waiting instruction holds back those behind it, an invalid one is dropped.
    for (const auto& [nMode, nJobMode] : {std::pair{0, 0}, {2, 0}, {0, 1}, {2, 1}})
    {
        SCOPED_TRACE(testing::Message() << nMode << "/" << nJobMode);
        CScopedMessageRecorder boxes;
        m_crane.m_nInstructionMode = nMode;
        m_crane.m_nIOSectionJobMode = nJobMode;
        CMessage* pJob = Storing("");
        pJob->SetIntParam("m_nBank", 1);
        pJob->SetIntParam("m_nBay", 3);
        pJob->SetIntParam("m_nLevel", 2);
        m_crane.ReceiveTransportInstruction(pJob);
        EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
        EXPECT_FALSE(m_crane.HasQueuedJobs());
        ASSERT_EQ(boxes.GetCount(), 1u);
        EXPECT_TRUE(boxes.Contains("入库位置无效。\nSC1:01-03-02"));
        EXPECT_EQ(Traced(), (std::vector<std::string>{"Invalid Location ,01-03-02"}));
    }
}

// A retrieval whose exit is not ready yet waits in the queue. Where the crane is told that a
// waiting instruction holds back those behind it, the storing instruction queued after it waits
// too; otherwise the storing instruction runs first.
TEST_F(CraneJobTest, AWaitingRetrievalHoldsBackTheQueueOnlyWhereTheCraneIsToldSo)
{
    Stored(1, 1, 1, "R");
    Loose("L1");
    m_out.m_bHandshake = 1;
    m_crane.m_nJobSelectMode = 0;
    for (const int nJobMode : {0, 1})
    {
        SCOPED_TRACE(nJobMode);
        m_crane.m_nIOSectionJobMode = nJobMode;
        m_out.m_bReady = 0;
        CMessage* pRetrieval = Job(6, 1, 1, 1);
        pRetrieval->SetStringParam("m_strIOSecitionName", "OUT");
        m_crane.ReceiveTransportInstruction(pRetrieval);
        CMessage* pStoring = Storing("L1");
        m_crane.ReceiveTransportInstruction(pStoring);
        std::vector<CMessage*> taken;
        while (CMessage* p = m_crane.TakeNextJob())
            taken.push_back(p);
        EXPECT_EQ(taken, nJobMode == 1 ? std::vector<CMessage*>{} : std::vector{pStoring});
        EXPECT_EQ(m_crane.GetJobQueue().size(), nJobMode == 1 ? 2u : 1u);
        m_out.m_bReady = 1;
        while (CMessage* p = m_crane.TakeNextJob())
            taken.push_back(p);
        EXPECT_EQ(taken, nJobMode == 1 ? (std::vector{pRetrieval, pStoring})
                                       : (std::vector{pStoring, pRetrieval}));
        for (CMessage* p : taken)
            delete p;
    }
}

// A storing instruction that leaves part of its location open (0 = any) waits while every cell
// it allows is taken, and stores once one is free; open coordinates beside a bank the crane does
// not serve are still an invalid location.
TEST_F(CraneJobTest, AStoringInstructionForAnyCellOfAFullBayWaitsForACell)
{
    m_crane.SetRelocateIfBlocked(0);
    m_crane.m_nInstructionMode = 0;
    for (int nLevel = 1; nLevel <= 5; ++nLevel)
        Stored(1, 3, nLevel, "S" + std::to_string(nLevel));
    CGLElement* pLoose = Loose("L");
    Traced();
    {
        CScopedMessageRecorder boxes;
        CMessage* pJob = Storing("L");
        pJob->SetIntParam("m_nBank", 1);
        pJob->SetIntParam("m_nBay", 3);
        pJob->SetIntParam("m_nLevel", 0);
        m_crane.ReceiveTransportInstruction(pJob);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
        EXPECT_EQ(m_crane.GetJobQueue().size(), 1u);
        EXPECT_EQ(boxes.GetCount(), 0u);
        EXPECT_EQ(Traced(), std::vector<std::string>{});
        // A cell of the bay comes free: the instruction stores there.
        ASSERT_NE(m_crane.TakePalletOut(1, 3, 2), nullptr);
        std::unique_ptr<CMessage> pTaken(m_crane.TakeNextJob());
        ASSERT_NE(pTaken, nullptr);
        EXPECT_EQ(pLoose->m_nBank, 1);
        EXPECT_EQ(pLoose->m_nBay, 3);
        EXPECT_EQ(pLoose->m_nLevel, 2);
        EXPECT_EQ(boxes.GetCount(), 0u);
    }
    CScopedMessageRecorder boxes;
    CMessage* pJob = Storing("L");
    pJob->SetIntParam("m_nBank", 3);
    m_crane.ReceiveTransportInstruction(pJob);
    EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
    EXPECT_FALSE(m_crane.HasQueuedJobs());
    EXPECT_TRUE(boxes.Contains("入库位置无效。\nSC1:03-00-00"));
}

// How a storing instruction gets its cell, by the instruction mode: 0 the free cell of the
// storing rule within the cell it names, 1 any free cell, 2 the named cell itself (the pallet
// keeps its location); an occupied cell makes it wait unless the crane relocates, and another
// mode waits unless the crane relocates. The storing rule's first free cell is (1, 1, 1).
TEST_F(CraneJobTest, AStoringInstructionGetsItsCellByTheInstructionMode)
{
    Stored(1, 4, 2, "TAKEN");
    CGLElement* pLoad = Loose("L");
    Traced();
    using Cell = std::tuple<int, int, int>;
    struct Case
    {
        int nMode, bRelocate;
        Cell asked;
        bool bStarts;
        Cell given; // the load's location afterwards
    };
    const Cell kBefore{9, 9, 9};
    const std::vector<Case> cases = {
        {0, 0, {1, 5, 2}, true, {1, 5, 2}}, {0, 0, {1, 4, 2}, false, kBefore},
        {0, 1, {1, 4, 2}, true, {1, 1, 1}}, {0, 0, {2, 0, 3}, true, {2, 1, 3}},
        {1, 0, {1, 5, 2}, true, {1, 1, 1}}, {2, 0, {1, 5, 2}, true, kBefore},
        {2, 0, {1, 4, 2}, false, kBefore},  {2, 1, {1, 4, 2}, true, {1, 1, 1}},
        {3, 0, {1, 5, 2}, false, kBefore},  {3, 1, {1, 5, 2}, true, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.nMode << "/" << c.bRelocate << " " << std::get<0>(c.asked) << "-"
                     << std::get<1>(c.asked) << "-" << std::get<2>(c.asked));
        CScopedMessageRecorder boxes;
        m_crane.m_nInstructionMode = c.nMode;
        m_crane.SetRelocateIfBlocked(c.bRelocate);
        pLoad->SetLocation(9, 9, 9);
        CMessage* pJob = Storing("L");
        pJob->SetIntParam("m_nBank", std::get<0>(c.asked));
        pJob->SetIntParam("m_nBay", std::get<1>(c.asked));
        pJob->SetIntParam("m_nLevel", std::get<2>(c.asked));
        m_crane.ReceiveTransportInstruction(pJob);
        std::unique_ptr<CMessage> pTaken(m_crane.TakeNextJob());
        EXPECT_EQ(pTaken != nullptr, c.bStarts);
        EXPECT_EQ(m_crane.GetJobQueue().size(), c.bStarts ? 0u : 1u);
        EXPECT_EQ(Cell(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel), c.given);
        EXPECT_EQ(boxes.GetCount(), 0u);
        EXPECT_EQ(Traced(), std::vector<std::string>{});
        // A waiting instruction goes with the reset.
        m_crane.ResetForRun();
        Traced();
    }
}

// A storing instruction waits while its entry section is switched off, also when it has waited
// there before for another reason, and runs once the section is on again.
TEST_F(CraneJobTest, AStoringInstructionWaitsWhileItsEntryIsSwitchedOff)
{
    Loose("L1");
    m_doc.AddElement(&m_in); // found by name as well as among the crane's sections
    for (const bool bTriedBefore : {false, true})
    {
        SCOPED_TRACE(bTriedBefore);
        CGLPallet waiting, full;
        waiting.m_strName = "W";
        waiting.m_strDestination = "OUT";
        if (bTriedBefore)
        {
            // A load on the entry bound for the full exit keeps the entry from being clear.
            m_out.AddBox(&full);
            m_in.AddBox(&waiting);
        }
        m_crane.ReceiveTransportInstruction(Storing("L1"));
        if (bTriedBefore)
        {
            EXPECT_EQ(m_crane.TakeNextJob(), nullptr);
            m_out.m_WorkList.clear();
            m_in.m_WorkList.clear();
        }
        m_in.m_bPower = 0;
        m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_crane.IsIdle());
        EXPECT_EQ(m_crane.GetJobQueue().size(), 1u);
        m_in.m_bPower = 1;
        m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_crane.GetCraneMode(), 5);
        EXPECT_FALSE(m_crane.HasQueuedJobs());
        m_crane.SetCraneMode(0);
    }
}

// A storing instruction without an entry name takes a free output section as its entry; when it
// is then dropped for its invalid cell the crane stays idle and runs the next instruction.
TEST_F(CraneJobTest, ADroppedInstructionWithoutEntryLeavesTheCraneFreeForTheNext)
{
    CScopedMessageRecorder boxes;
    m_crane.SetCellMarks(1, 3, 2, CRANE_CELL_DISABLED);
    m_crane.SetRelocateIfBlocked(0);
    CMessage* pJob = Storing("");
    pJob->SetStringParam("m_strDestinationElementName", "");
    pJob->SetIntParam("m_nBank", 1);
    pJob->SetIntParam("m_nBay", 3);
    pJob->SetIntParam("m_nLevel", 2);
    m_crane.ReceiveTransportInstruction(pJob);
    m_crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(boxes.GetCount(), 1u);
    EXPECT_FALSE(m_crane.HasQueuedJobs());
    EXPECT_TRUE(m_crane.IsIdle());
    Loose("L1");
    m_crane.ReceiveTransportInstruction(Storing("L1"));
    m_crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_crane.GetCraneMode(), 5);
}

TEST_F(CraneJobTest, TheStepTakesQueuedJobsAndOwnsWhatItRefuses)
{
    m_crane.ReceiveTransportInstruction(Job(6, 0, 0, 0)); // no pallet: refused
    EXPECT_EQ(m_crane.TransferStep(0.05f, 0, nullptr), 0);
    EXPECT_FALSE(m_crane.HasQueuedJobs());
    EXPECT_TRUE(m_crane.IsIdle());

    Loose("L1");
    m_crane.ReceiveTransportInstruction(Storing("L1"));
    Traced();
    EXPECT_EQ(m_crane.TransferStep(0.05f, 0, nullptr), 1);
    EXPECT_EQ(m_crane.GetCraneMode(), 5);
    EXPECT_EQ(Traced().front(), " Crane Start.");
    EXPECT_NEAR(m_crane.GetLiftTarget(), 1.0f - m_crane.GetCraneBaseHeight(), 1e-6);
}

// With home mode 4 a crane that ends a job with nothing queued lifts to its home height where
// it stands and then stops; with a job queued it stops at once where it stored the pallet.
TEST_F(CraneJobTest, HomeModeFourLiftsHomeOnlyWithAnEmptyQueue)
{
    m_crane.SetTrackMode(0);
    m_crane.SetHomeMode(4);
    m_crane.m_fHomeLift = 0.7f;
    const float fCellTravel = 6 * 1.1f - 0.55f + 0.6f;
    const float fCellLift = m_crane.LevelPosition(3) - m_crane.GetCraneBaseHeight();
    for (const bool bQueued : {false, true})
    {
        SCOPED_TRACE(bQueued);
        m_crane.SetCraneMode(0);
        if (bQueued)
            m_crane.ReceiveTransportInstruction(Storing("NO_SUCH_ENTRY")); // waits for ever
        CGLElement* p = Loose(bQueued ? "P2" : "P1");
        p->SetLocation(1, bQueued ? 7 : 6, 3);
        Traced();
        ASSERT_TRUE(m_crane.AddBox(p));
        std::vector<int> states = {m_crane.GetCraneMode()};
        for (int i = 0; i < 5000 && m_crane.GetCraneMode() != 0; ++i)
        {
            m_crane.TransferStep(0.05f, 0, nullptr);
            if (states.back() != m_crane.GetCraneMode())
                states.push_back(m_crane.GetCraneMode());
        }
        std::vector<std::string> craneTraces;
        for (const std::string& s : Traced())
            if (s.rfind(" Crane ", 0) == 0)
                craneTraces.push_back(s);
        EXPECT_EQ(craneTraces, (std::vector<std::string>{" Crane Return Home.", " Crane Stop."}));
        EXPECT_EQ(m_crane.GetCell(1, bQueued ? 7 : 6, 3), p);
        if (bQueued)
        {
            EXPECT_EQ(states, (std::vector<int>{6, 0}));
            EXPECT_NEAR(m_crane.GetTravelPosition(), fCellTravel + 1.1f, 1e-3);
            EXPECT_NEAR(m_crane.GetLiftPosition(), fCellLift, 1e-3);
        }
        else
        {
            EXPECT_EQ(states, (std::vector<int>{6, 20, 0}));
            EXPECT_NEAR(m_crane.GetTravelPosition(), fCellTravel, 1e-3);
            EXPECT_NEAR(m_crane.GetLiftPosition(), 0.7f, 1e-3);
        }
    }
}

// A crane without a fork whose cell refuses the load it brings stays at the cell with the load,
// reports nothing and tries again at every step; once the cell is free the load goes in, the
// storing of the first load on the platform is reported once and the job ends. With two loads the
// first goes in at once and the job waits for the second.
TEST_F(CraneJobTest, ARefusedPutKeepsTheCraneAtTheCellUntilTheCellTakesTheLoad)
{
    m_crane.SetTrackMode(0);
    m_crane.SetRelocateIfBlocked(0);
    CStoringWatcher watcher;
    watcher.Watch(m_crane);
    for (const bool bTwo : {false, true})
    {
        SCOPED_TRACE(bTwo);
        m_crane.SetDoubleMode(bTwo ? 1 : 0);
        watcher.m_Stored.clear();
        const int nBay = bTwo ? 8 : 6;
        CGLElement* pBlocker = Stored(1, nBay, 3, "BLOCK");
        CGLElement* pFirst = nullptr;
        if (bTwo)
        {
            pFirst = Loose("A");
            pFirst->SetLocation(1, 5, 3);
            ASSERT_TRUE(m_crane.AddBox(pFirst));
        }
        CGLElement* pBlocked = Loose("B");
        pBlocked->SetLocation(1, nBay, 3);
        ASSERT_TRUE(m_crane.AddBox(pBlocked));
        if (!bTwo)
            pFirst = pBlocked;
        for (int i = 0; i < 2000; ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_crane.GetCraneMode(), 6);
        EXPECT_TRUE(m_crane.HasPlatformLoad());
        EXPECT_EQ(m_crane.GetCell(1, nBay, 3), pBlocker);
        EXPECT_EQ(m_crane.GetCell(1, 5, 3), bTwo ? pFirst : nullptr);
        EXPECT_TRUE(watcher.m_Stored.empty());

        ASSERT_TRUE(m_crane.TakeOutOfRack(pBlocker));
        m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_crane.GetCraneMode(), 0);
        EXPECT_FALSE(m_crane.HasPlatformLoad());
        EXPECT_EQ(m_crane.GetCell(1, nBay, 3), pBlocked);
        EXPECT_EQ(watcher.m_Stored,
                  (std::vector<std::tuple<int, int, int>>{{1, pFirst->m_nBay, 3}}));
        pBlocker->SetParentLink(nullptr);
    }
    m_crane.SetDoubleMode(0);
}

namespace
{
// The fork states a crane runs through, each change once.
struct CForkLog
{
    void Note(const CGLCrane& crane)
    {
        if (states.empty() || states.back() != crane.GetForkState())
            states.push_back(crane.GetForkState());
    }
    std::vector<int> states;
};
} // namespace

TEST_F(CraneJobTest, StoringThroughTheForkRunsItsCycleByTrackMode)
{
    struct Case
    {
        int nTrackMode;
        float fEntry;                // where the crane waits for the load
        std::vector<int> out, carry; // fetching the load; carrying and putting it down
    };
    // The states between sub-steps: state 10 at the cell lasts no longer than the sub-step that
    // reaches it, since the put-down follows at once.
    const std::vector<Case> cases = {{1, 0.5f, {2, 10}, {6, 3, 7, 1, 4, 2, 5, 3, 0}},
                                     {2, -0.06f, {2, 9, 10}, {3, 1, 2, 3, 8, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nTrackMode);
        m_crane.SetTrackMode(c.nTrackMode);
        CGLElement* pLoad = Loose("L" + std::to_string(c.nTrackMode));
        m_crane.ReceiveTransportInstruction(Storing(pLoad->m_strName));
        for (int i = 0; i < 2000 && !m_crane.IsReadyForLoad(); ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_TRUE(m_crane.IsReadyForLoad());
        EXPECT_NEAR(m_crane.GetTravelPosition(), c.fEntry, 1e-3);
        // Offered while the fork is in, the load is refused once and the fork goes out.
        EXPECT_EQ(m_crane.TakeLoadAt(pLoad), 0);
        CForkLog fetch;
        for (int i = 0; i < 2000 && m_crane.GetForkState() != 10; ++i)
        {
            fetch.Note(m_crane);
            m_crane.TransferStep(0.05f, 0, nullptr);
        }
        fetch.Note(m_crane);
        EXPECT_EQ(fetch.states, c.out);
        EXPECT_NEAR(std::fabs(m_crane.GetForkPosition()), 1.3f, 1e-3); // out to the entry
        ASSERT_EQ(m_crane.TakeLoadAt(pLoad), 1);
        CForkLog carry;
        for (int i = 0; i < 5000 && !m_crane.IsIdle(); ++i)
        {
            carry.Note(m_crane);
            m_crane.TransferStep(0.05f, 0, nullptr);
        }
        carry.Note(m_crane);
        EXPECT_EQ(carry.states, c.carry);
        EXPECT_EQ(m_crane.GetCell(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel), pLoad);
        EXPECT_EQ(m_crane.GetPlatformLoad(), nullptr);
        EXPECT_NEAR(m_crane.GetForkPosition(), 0.0f, 1e-6);

        // A load put straight onto the platform rests on the fork and is put down the same way.
        CGLElement* pPut = Loose("PUT" + std::to_string(c.nTrackMode));
        pPut->SetLocation(2, 9, 4);
        ASSERT_TRUE(m_crane.AddBox(pPut));
        EXPECT_LT(RunUntilIdle(), 5000);
        EXPECT_EQ(m_crane.GetCell(2, 9, 4), pPut);
        m_crane.TakeOutOfRack(pPut);
    }
}

// A storing job waits in front of its entry where the message puts it: half the platform (1.2 m)
// less the entry's place and half the pallet, less 0.1, for a fork that lifts or none; 0.04 less
// the place and 0.1 for a sliding platform; half the platform less the place of the entry's
// first spot for an in/out section; 0 for an unknown fork kind. Fetching the load, a sliding
// platform slides out by what is left beside the pallet and its two arms (0.5 m each), or by the
// whole platform for a pallet longer than the platform.
TEST_F(CraneJobTest, AStoringJobWaitsWhereItsEntryIsAndASlidingPlatformFetchesByThePallet)
{
    struct Case
    {
        int nTrackMode;
        const char* pszSectionType;
        float fPalletSize;
        float fWait;  // where the crane waits along the aisle
        float fSlide; // how far a sliding platform slides out for the load
    };
    const Case cases[] = {
        {0, "", 1.0f, 0.6f - 0.3f - 0.5f - 0.1f, 0.0f},
        {1, "", 1.0f, 0.6f - 0.3f - 0.5f - 0.1f, 0.0f},
        {2, "", 0.1f, 0.04f - (0.3f + 0.1f), 1.2f - 2 * 0.5f - 0.1f},
        {2, "", 1.5f, 0.04f - (0.3f + 0.1f), 1.2f},
        {3, "", 1.0f, 0.0f, 0.0f},
        {1, "IOSection2", 1.0f, 0.6f - 0.3f, 0.0f},
        {2, "IOSection2", 0.0f, 0.6f - 0.3f, 1.2f - 2 * 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.nTrackMode << " " << c.pszSectionType << " " << c.fPalletSize);
        m_crane.ResetForRun(); // from its home, 1 m along the aisle
        m_crane.SetTrackMode(c.nTrackMode);
        CGLElement* pLoad = Loose("E" + std::to_string(c.nTrackMode));
        CMessage* pJob = Storing(pLoad->m_strName);
        pJob->SetStringParam("SectionType", c.pszSectionType);
        pJob->SetFloatParam("m_fZDestination", 0.3f);
        pJob->SetFloatParam("m_fZDestination2", 0.9f);
        pJob->SetFloatParam("PalletSize", c.fPalletSize);
        m_crane.ReceiveTransportInstruction(pJob);
        for (int i = 0; i < 2000 && !m_crane.IsReadyForLoad(); ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_TRUE(m_crane.IsReadyForLoad());
        EXPECT_NEAR(m_crane.GetTravelPosition(), c.fWait, 1e-4);
        if (c.nTrackMode == 2)
        {
            EXPECT_EQ(m_crane.TakeLoadAt(pLoad), 0); // the platform goes out for it first
            for (int i = 0; i < 2000 && m_crane.GetForkState() != 10; ++i)
                m_crane.TransferStep(0.05f, 0, nullptr);
            ASSERT_EQ(m_crane.GetForkState(), 10);
            EXPECT_NEAR(m_crane.m_fForkLift, c.fSlide, 1e-4);
        }
    }
    m_crane.ResetForRun();
}

// Taking a pallet out of its cell, a sliding platform measures it along the aisle by its turn and
// the crane's: its Width (0.8) turned by 0 or 180 degrees, its Length (1.2) by 90 or 270.
TEST_F(CraneJobTest, ASlidingPlatformMeasuresThePalletItTakesAlongTheAisle)
{
    struct Case
    {
        float fPalletTurn, fCraneTurn, fAlong;
    };
    for (const Case& c :
         {Case{0.0f, 0.0f, 0.8f}, Case{90.0f, 0.0f, 1.2f}, Case{180.0f, 0.0f, 0.8f},
          Case{270.0f, 0.0f, 1.2f}, Case{0.0f, 90.0f, 1.2f}, Case{45.0f, 45.0f, 1.2f}})
    {
        SCOPED_TRACE(::testing::Message() << c.fPalletTurn << " " << c.fCraneTurn);
        m_crane.ResetForRun();
        m_crane.SetTrackMode(2);
        m_crane.m_fRotationZ = c.fCraneTurn;
        CGLElement* pPallet = Stored(2, 3, 2, "T");
        pPallet->m_fLength = 1.2f;
        pPallet->m_fWidth = 0.8f;
        pPallet->SetLocalRotationZ(c.fPalletTurn);
        m_out.m_fRoomLength = 0.0f; // the pallet stays on the crane at the exit
        m_crane.ReceiveTransportInstruction(Job(3, 2, 3, 2));
        for (int i = 0; i < 5000 && m_crane.GetCraneMode() != 14; ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_crane.GetCraneMode(), 14);
        EXPECT_NEAR(m_crane.m_fPlatformLoadLength, c.fAlong, 1e-5);
        m_crane.OnElementDeleted(pPallet);
    }
    m_crane.m_fRotationZ = 0.0f;
    m_crane.ResetForRun();
}

TEST_F(CraneJobTest, RetrievalCarriesThePalletToTheExitWhenItHasRoom)
{
    struct Case
    {
        int nTrackMode;
        float fRoom; // the exit's room, against the pallet's width
        int bHanded; // a fork hands over into room equal to the width, a plain platform not
        std::vector<int> fork;
    };
    // Between sub-steps: the take at state 10 and the lowered fork (7) pass within one. A
    // sliding platform goes out for the pallet (2, 9) and, once the pallet is handed over, draws
    // in and slides back (3, 8) before the job ends.
    const std::vector<Case> cases = {{1, 0.0f, 1, {0, 2, 3, 1, 4, 2, 5, 3, 0}},
                                     {2, 0.0f, 1, {0, 2, 9, 3, 1, 2, 3, 8, 0}},
                                     {0, 0.0f, 0, {0}},
                                     {0, 0.01f, 1, {0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nTrackMode);
        m_out.m_WorkList.clear();
        m_crane.SetCraneMode(0);
        m_crane.SetTrackMode(c.nTrackMode);
        CGLElement* pPallet = Stored(2, 3, 2, "R");
        m_out.m_fRoomLength = pPallet->m_fWidth + c.fRoom;
        m_crane.ReceiveTransportInstruction(Job(3, 2, 3, 2));
        CForkLog log;
        for (int i = 0; i < 5000 && (i == 0 || !m_crane.IsIdle()); ++i)
        {
            log.Note(m_crane);
            m_crane.TransferStep(0.05f, 0, nullptr);
        }
        log.Note(m_crane);
        EXPECT_EQ(m_crane.GetCell(2, 3, 2), nullptr);
        if (c.bHanded)
        {
            EXPECT_EQ(log.states, c.fork);
            ASSERT_EQ(m_out.m_WorkList.size(), 1u);
            EXPECT_EQ(m_out.m_WorkList.front(), pPallet);
            EXPECT_EQ(pPallet->GetParentDevice(), &m_out);
            EXPECT_EQ(static_cast<CGLPallet*>(pPallet)->GetPreviousLocation(), "SC1");
            // Start, pick-up and stop are information entries of their kinds.
            std::vector<int> kinds;
            for (const auto& t : m_doc.m_Trace)
                if (t.m_pElement == &m_crane && t.m_nKind != 14)
                {
                    kinds.push_back(t.m_nKind);
                    EXPECT_EQ(t.m_nSeverity, 0) << t.m_strText;
                }
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), 8), kinds.end());
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), 1), kinds.end());
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), 9), kinds.end());
        }
        else
        {
            EXPECT_EQ(m_crane.GetCraneMode(), 14); // waits at the exit with the pallet
            EXPECT_EQ(m_crane.GetPlatformLoad(), pPallet);
        }
        m_doc.m_Trace.clear();
    }
}

// A partner that subscribes to the crane's "FinishShippingToIOSection" and keeps the events it
// hears.
struct CShippingPartner : CGLElement
{
    explicit CShippingPartner(CGLElement& crane)
    {
        m_strName = "PARTNER";
        crane.AddNeighbour("PARTNER", this);
        auto* pSubscribe = new CMessage;
        pSubscribe->SetCommand("SetReportEvent");
        pSubscribe->SetOriginName("PARTNER");
        pSubscribe->SetEventName("FinishShippingToIOSection");
        crane.ExecuteCommand(pSubscribe);
    }
    void ExecuteCommand(CMessage* p) override
    {
        m_Events.push_back(p->GetEventName());
        delete p;
    }
    std::vector<std::string> m_Events;
};

// A crane without a fork hands a retrieved pallet to a turned exit: the pallet's turn loses the
// exit's, a subscriber hears "FinishShippingToIOSection" once, the pick-up names the cell with
// the crane's job area and bank offset, and the put-down and the stop follow.
TEST_F(CraneJobTest, APlainPlatformHandOverTurnsThePalletToTheExitAndReportsIt)
{
    CShippingPartner partner(m_crane);
    m_crane.SetTrackMode(0);
    m_crane.SetJobArea("A1");
    m_crane.SetFirstBank(3);
    m_out.SetLocalRotationZ(m_out.GetLocalRotationZ() + 30.0f);
    m_out.m_fRoomLength = 5.0f;
    CGLElement* pPallet = Stored(2, 3, 2, "R");
    pPallet->SetLocalRotationZ(10.0f);
    const float fExitTurn = m_out.GetLocalRotationZ();
    m_crane.ReceiveTransportInstruction(Job(3, 2, 3, 2));
    Traced();
    EXPECT_LT(RunUntilIdle(), 5000);
    ASSERT_EQ(pPallet->GetParentDevice(), &m_out);
    EXPECT_FLOAT_EQ(pPallet->GetLocalRotationZ(), 10.0f - fExitTurn);
    EXPECT_EQ(partner.m_Events, std::vector<std::string>{"FinishShippingToIOSection"});
    std::vector<std::string> texts;
    for (const std::string& s : Traced())
        if (s != " Crane Start.")
            texts.push_back(s);
    EXPECT_EQ(texts, (std::vector<std::string>{" Picked Up R,A1-04-03-02", " Put down R",
                                               " Crane Stop."}));
}

// An exit with less room than the pallet's width keeps the crane at it in state 14 with the
// pallet, trying again every step; once the exit has room the pallet is handed over.
TEST_F(CraneJobTest, AnExitWithoutRoomKeepsThePalletOnTheCraneUntilItHasRoom)
{
    for (const int nTrackMode : {1, 0})
    {
        SCOPED_TRACE(nTrackMode);
        m_out.m_WorkList.clear();
        m_crane.SetCraneMode(0);
        m_crane.SetTrackMode(nTrackMode);
        CGLElement* pPallet = Stored(1, 4, 3, "W" + std::to_string(nTrackMode));
        m_out.m_fRoomLength = pPallet->m_fWidth - 0.05f;
        m_crane.ReceiveTransportInstruction(Job(3, 1, 4, 3));
        for (int i = 0; i < 3000; ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_crane.GetCraneMode(), 14);
        EXPECT_EQ(m_crane.GetPlatformLoad(), pPallet);
        EXPECT_TRUE(m_out.m_WorkList.empty());
        m_out.m_fRoomLength = pPallet->m_fWidth + 0.01f;
        EXPECT_LT(RunUntilIdle(), 5000);
        ASSERT_EQ(m_out.m_WorkList.size(), 1u);
        EXPECT_EQ(m_out.m_WorkList.front(), pPallet);
        EXPECT_EQ(m_crane.GetPlatformLoad(), nullptr);
    }
}

// An exit that refuses the pallet after the room test keeps it on the crane, unreported and not
// put down, whatever the fork kind; the crane waits at the exit in state 14 and hands the pallet
// over, reported once, when the exit takes it.
TEST_F(CraneJobTest, AnExitRefusingThePalletLeavesItOnTheCraneUntilItTakesIt)
{
    CShippingPartner partner(m_crane);
    for (const int nTrackMode : {0, 1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        partner.m_Events.clear();
        m_out.m_WorkList.clear();
        m_crane.SetCraneMode(0);
        m_crane.SetTrackMode(nTrackMode);
        CGLElement* pPallet = Stored(1, 4, 3, "X" + std::to_string(nTrackMode));
        m_out.m_fRoomLength = pPallet->m_fWidth + 1.0f;
        m_out.m_bRefuse = 1;
        m_crane.ReceiveTransportInstruction(Job(3, 1, 4, 3));
        Traced();
        for (int i = 0; i < 3000; ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_crane.GetCraneMode(), 14);
        EXPECT_EQ(m_crane.GetPlatformLoad(), pPallet);
        EXPECT_EQ(pPallet->GetParentDevice(), &m_crane);
        EXPECT_TRUE(m_out.m_WorkList.empty());
        EXPECT_TRUE(partner.m_Events.empty());
        for (const std::string& s : Traced())
            EXPECT_EQ(s.find("Put down"), std::string::npos) << s;
        m_out.m_bRefuse = 0;
        EXPECT_LT(RunUntilIdle(), 5000);
        ASSERT_EQ(m_out.m_WorkList.size(), 1u);
        EXPECT_EQ(m_out.m_WorkList.front(), pPallet);
        EXPECT_EQ(pPallet->GetParentDevice(), &m_out);
        EXPECT_EQ(m_crane.GetPlatformLoad(), nullptr);
        EXPECT_EQ(partner.m_Events, std::vector<std::string>{"FinishShippingToIOSection"});
    }
}

TEST_F(CraneJobTest, AStoringEntryMayBeAnyElementTheCraneCarries)
{
    CGLElement dock;
    dock.m_strName = "DOCK";
    dock.SetLocalX(-1.2f);
    m_doc.AddElement(&dock);
    Loose("L1");
    for (int bCarried : {0, 1})
    {
        SCOPED_TRACE(bCarried);
        dock.SetParentLink(bCarried ? &m_crane : nullptr);
        CMessage* pJob = Storing("L1");
        pJob->SetStringParam("m_strDestinationElementName", "DOCK");
        m_crane.ReceiveTransportInstruction(pJob);
        std::unique_ptr<CMessage> pTaken(m_crane.TakeNextJob());
        EXPECT_EQ(pTaken != nullptr, bCarried != 0); // an entry the crane does not carry waits
    }
    EXPECT_EQ(m_crane.GetJobQueue().size(), 1u);
    std::unique_ptr<CMessage> pJob(m_crane.TakeNextJob());
    ASSERT_NE(pJob, nullptr);
    ASSERT_EQ(m_crane.ReceiveJobMessage(pJob.get(), 0.05f, 0, nullptr), 1);
    EXPECT_DOUBLE_EQ(m_crane.m_dForkReach, 1.2f);
    EXPECT_EQ(m_crane.ForkSideFor(5), 0); // the dock lies on the negative side
    dock.SetParentLink(nullptr);
    m_doc.RemoveElement(&dock, 0);
}

// A retrieval hands its pallet over at the exit's top: for a lift section that is its height
// with the lift up, and the crane stops half a tenth of that height above it.
TEST_F(CraneJobTest, ARetrievalToALiftSectionAimsAtTheTopWithTheLiftUp)
{
    m_crane.SetTrackMode(0);
    m_out.m_fPositionZ = 0.4f;
    m_out.m_fHeight = 0.6f;
    m_out.m_nForm = 4;
    m_out.UpdateKindFromForm();
    m_out.SetLiftUpMax(0.2f);
    m_out.m_fRoomLength = 0.0f; // the pallet stays on the crane at the exit
    Stored(2, 3, 2, "R");
    m_crane.ReceiveTransportInstruction(Job(3, 2, 3, 2));
    for (int i = 0; i < 5000 && m_crane.GetCraneMode() != 14; ++i)
        m_crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_crane.GetCraneMode(), 14);
    const float h = 0.6f + 0.2f;
    EXPECT_FLOAT_EQ(m_crane.GetLiftTarget(),
                    0.4f + h + h * 0.1f * 0.5f - m_crane.GetCraneBaseHeight());
}

// A retrieval aims at the middle of its bay plus half the platform, whatever the fork kind: a
// TrackMode outside 0 to 2 counts as no fork and still travels to the bay.
TEST_F(CraneJobTest, RetrievalsAimAtTheirBayForEveryTrackMode)
{
    for (int nTrackMode : {0, 1, 3})
        for (int nType : {3, 6})
        {
            SCOPED_TRACE(::testing::Message() << nTrackMode << " " << nType);
            m_crane.SetCraneMode(0);
            m_crane.SetTrackMode(nTrackMode);
            CGLElement* pPallet = Stored(2, 4, 3, "R");
            m_crane.ReceiveTransportInstruction(Job(nType, 2, 4, 3));
            m_crane.TransferStep(0.01f, 0, nullptr);
            ASSERT_EQ(m_crane.GetCraneMode(), 13);
            EXPECT_FLOAT_EQ(m_crane.GetTravelTarget(), 4 * 1.1f - 0.55f + 0.6f);
            EXPECT_FLOAT_EQ(m_crane.GetLiftTarget(), m_crane.LevelPosition(3) - 0.13f);
            m_crane.SetCraneMode(0);
            m_crane.OnElementDeleted(pPallet);
            m_crane.ClearCell(2, 4, 3);
        }
}

// A crane without a fork that has taken its pallet at the cell carries it to the exit first: the
// hand-over waits until both axes have arrived in front of the exit.
TEST_F(CraneJobTest, APlainPlatformHandsOverOnlyAfterTravellingToTheExit)
{
    m_crane.SetTrackMode(0);
    m_out.m_fPositionY = -8.0f; // far down the aisle from bay 3
    CGLElement* pPallet = Stored(2, 3, 2, "R");
    m_out.m_fRoomLength = pPallet->m_fWidth + 0.01f;
    m_crane.ReceiveTransportInstruction(Job(3, 2, 3, 2));
    for (int i = 0; i < 5000 && m_crane.GetCraneMode() != 14; ++i)
        m_crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_crane.GetCraneMode(), 14);
    EXPECT_EQ(m_crane.GetPlatformLoad(), pPallet);
    EXPECT_TRUE(m_out.m_WorkList.empty());
    const float fExit = m_crane.GetTravelTarget();
    EXPECT_GT(std::fabs(fExit - m_crane.GetTravelPosition()), 1.0f);
    for (int i = 0; i < 5000 && m_out.m_WorkList.empty(); ++i)
        m_crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_out.m_WorkList.size(), 1u);
    EXPECT_NEAR(m_crane.GetTravelPosition(), fExit, 1e-3);
}

// A load handed in at the entry whose destination names an output section of the crane goes
// straight to that section instead of into its rack cell, whatever the fork kind; a fork reaches
// out toward the side the section stands on. A destination naming an input section is no exit:
// the load goes to its cell.
TEST_F(CraneJobTest, ALoadBoundForAnExitIsCarriedFromTheEntryStraightToIt)
{
    m_out.SetLocalX(1.3f);
    struct Case
    {
        int nTrackMode;
        const char* pszDestination;
        bool bExit;
    };
    for (const Case& c : {Case{0, "OUT", true}, Case{1, "OUT", true}, Case{2, "OUT", true},
                          Case{1, "IN", false}, Case{0, "IN", false}})
    {
        SCOPED_TRACE(::testing::Message() << c.nTrackMode << " " << c.pszDestination);
        m_out.m_WorkList.clear();
        m_crane.SetCraneMode(0);
        m_crane.SetTrackMode(c.nTrackMode);
        CGLElement* pLoad = Loose("X" + std::to_string(c.nTrackMode) + c.pszDestination);
        pLoad->m_strDestination = c.pszDestination;
        pLoad->SetLocation(1, 4, 2);
        m_out.m_fRoomLength = pLoad->m_fWidth + 0.01f;
        m_crane.ReceiveTransportInstruction(Storing(pLoad->m_strName));
        for (int i = 0; i < 2000 && !m_crane.IsReadyForLoad(); ++i)
            m_crane.TransferStep(0.05f, 0, nullptr);
        ASSERT_TRUE(m_crane.IsReadyForLoad());
        // Offered every step: a fork first goes out for it.
        int nOffers = 1;
        for (; nOffers < 2000 && !m_crane.TakeLoadAt(pLoad); ++nOffers)
            m_crane.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(nOffers > 1, c.nTrackMode != 0);
        ASSERT_EQ(m_crane.GetPlatformLoad(), pLoad);
        EXPECT_EQ(m_crane.GetCraneMode(), c.bExit ? 14 : 6);
        std::set<int> modes;
        float fForkAtHandOver = 0.0f;
        for (int i = 0; i < 5000 && !m_crane.IsIdle(); ++i)
        {
            modes.insert(m_crane.GetCraneMode());
            m_crane.TransferStep(0.05f, 0, nullptr);
            // The fork retracts only from the next step on.
            if (!m_out.m_WorkList.empty() && fForkAtHandOver == 0.0f)
                fForkAtHandOver = c.nTrackMode == 0 ? 1.0f : m_crane.GetForkPosition();
        }
        EXPECT_TRUE(m_crane.IsIdle());
        EXPECT_EQ(m_crane.GetPlatformLoad(), nullptr);
        if (!c.bExit)
        {
            EXPECT_EQ(m_crane.GetCell(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel), pLoad);
            EXPECT_TRUE(m_out.m_WorkList.empty());
            m_crane.TakeOutOfRack(pLoad);
            continue;
        }
        EXPECT_EQ(modes.count(6), 0u); // never on its way to the rack
        ASSERT_EQ(m_out.m_WorkList.size(), 1u);
        EXPECT_EQ(m_out.m_WorkList.front(), pLoad);
        EXPECT_EQ(m_crane.CountRackPallets(1) + m_crane.CountRackPallets(2), 0);
        EXPECT_EQ(static_cast<CGLPallet*>(pLoad)->GetPreviousLocation(), "SC1");
        EXPECT_GT(fForkAtHandOver, 0.0f); // toward the section's side
    }
}

// A run reset ends the job under way and brings the fork in; it forgets the queued jobs (each
// traced as reset), the subscriptions and the reservations of cells and exits, while a cell the
// user blocked stays blocked.
TEST_F(CraneJobTest, ARunResetEndsTheJobAndForgetsQueueSubscriptionsAndReservations)
{
    m_crane.SetTrackMode(1);
    CGLElement* pLoad = Loose("L");
    m_crane.ReceiveTransportInstruction(Storing(pLoad->m_strName));
    for (int i = 0; i < 2000 && !m_crane.IsReadyForLoad(); ++i)
        m_crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_TRUE(m_crane.IsReadyForLoad());
    EXPECT_EQ(m_crane.TakeLoadAt(pLoad), 0); // the fork goes out for it
    for (int i = 0; i < 3; ++i)
        m_crane.TransferStep(0.05f, 0, nullptr);
    ASSERT_NE(m_crane.GetForkPosition(), 0.0f);
    m_crane.ReceiveTransportInstruction(Job(3, 1, 2, 3));
    m_crane.ReceiveTransportInstruction(Job(3, 2, 5, 1));
    auto subscribe = [this](const char* pszCommand, const char* pszEvent)
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetOriginName("PARTNER");
        p->SetEventName(pszEvent);
        m_crane.ExecuteCommand(p);
    };
    subscribe("SetReportEvent", "FinishStoring");
    subscribe("SetUpdateEvent", "AddToWorkList");
    ASSERT_EQ(m_crane.GetReportList().size(), 1u);
    ASSERT_EQ(m_crane.GetUpdateList().size(), 1u);
    m_crane.SetCellMarks(1, 2, 3, CRANE_CELL_DISABLED | CRANE_CELL_STORING_RESERVED);
    m_crane.SetCellMarks(2, 5, 1, CRANE_CELL_RETRIEVAL_RESERVED);
    m_out.SetRetrievalPending(1);
    m_doc.m_Trace.clear();

    m_crane.ResetForRun();
    EXPECT_TRUE(m_crane.IsIdle());
    EXPECT_EQ(m_crane.GetForkState(), 0);
    EXPECT_EQ(m_crane.GetForkPosition(), 0.0f);
    EXPECT_FALSE(m_crane.IsReadyForLoad());
    EXPECT_TRUE(m_crane.GetJobQueue().empty());
    EXPECT_TRUE(m_crane.GetReportList().empty());
    EXPECT_TRUE(m_crane.GetUpdateList().empty());
    int nReset = 0;
    for (const auto& t : m_doc.m_Trace)
        if (t.m_nKind == 11)
        {
            ++nReset;
            EXPECT_EQ(t.m_nSeverity, 3);
            EXPECT_EQ(t.m_pElement, &m_crane);
        }
    EXPECT_EQ(nReset, 2);
    EXPECT_EQ(m_crane.GetCellFlags(1, 2, 3), CRANE_CELL_DISABLED);
    EXPECT_EQ(m_crane.GetCellFlags(2, 5, 1), 0);
    EXPECT_EQ(m_out.IsRetrievalPending(), 0);
    // Nothing of the old job is left: the crane stays idle.
    for (int i = 0; i < 20; ++i)
        m_crane.TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_crane.IsIdle());
    EXPECT_EQ(m_crane.GetForkState(), 0);
}

// A storing instruction carrying a power-off time of 30 s switches the crane off when it is
// taken; the crane does nothing for 30 s of simulated time and then runs that same instruction.
TEST_F(CraneJobTest, APowerOffInstructionRunsAsItsJobOnceItsTimeIsUp)
{
    Loose("L1");
    CMessage* pJob = Storing("L1");
    pJob->SetFloatParam("m_fPowerOffTimer", 30.0f);
    m_crane.ReceiveTransportInstruction(pJob);
    EXPECT_EQ(m_crane.TransferStep(0.5f, 0, nullptr), 0);
    EXPECT_EQ(m_crane.m_bPower, 0);
    ASSERT_EQ(m_crane.GetJobQueue().size(), 1u);
    EXPECT_EQ(m_crane.GetJobQueue().front()->GetFloatParam("m_fPowerOffTimer"), 0.0);
    int nOff = 0;
    while (m_crane.TransferStep(0.5f, 0, nullptr) == 0 && nOff < 1000)
    {
        ++nOff;
        ASSERT_TRUE(m_crane.IsIdle());
    }
    EXPECT_EQ((nOff + 1) * 0.5f, 30.0f); // the step that ends the 30 s takes the job
    EXPECT_EQ(m_crane.m_bPower, 1);
    EXPECT_EQ(m_crane.GetCraneMode(), 5);
    EXPECT_TRUE(m_crane.GetJobQueue().empty());
}

// A run reset while a power-off request still counts ends that request with the run: the crane
// is on again and takes the next run's first job at once. A crane the user switched off stays off.
TEST_F(CraneJobTest, ARunResetDuringAPowerOffRequestSwitchesTheCraneBackOn)
{
    Loose("L1");
    CMessage* pJob = Storing("L1");
    pJob->SetFloatParam("m_fPowerOffTimer", 30.0f);
    m_crane.ReceiveTransportInstruction(pJob);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_crane.TransferStep(0.5f, 0, nullptr), 0);
    ASSERT_EQ(m_crane.m_bPower, 0);
    m_crane.ResetForRun();
    EXPECT_EQ(m_crane.m_bPower, 1);
    m_crane.ReceiveTransportInstruction(Storing("L1"));
    EXPECT_EQ(m_crane.TransferStep(0.5f, 0, nullptr), 1);
    EXPECT_EQ(m_crane.GetCraneMode(), 5);

    m_crane.SetCraneMode(0);
    m_crane.m_bPower = 0;
    m_crane.ResetForRun();
    EXPECT_EQ(m_crane.m_bPower, 0);
}
