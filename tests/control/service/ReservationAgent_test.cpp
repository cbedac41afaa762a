#include "control/jobs/GLJobManager.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLReservationAgent.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
const std::string RESERVE = "ReserveTargetConnect1";

// An agent with candidate stations and asking stations in one document. A station asks through
// its own reserve path (its first reserve target is the agent).
class CAgentModel
{
public:
    CAgentModel() { m_pAgent = Add(new CGLReservationAgent, "AGENT"); }
    template <class T> T* Add(T* p, const std::string& strName)
    {
        p->m_strName = strName;
        p->m_nId = ++m_nIds;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CGLKarioki* Candidate(const std::string& strName, int nMaxCount = 0)
    {
        auto* p = Add(new CGLKarioki, strName);
        p->SetSize(1.0f, 1.0f, 1.0f);
        p->SetMaxCountValue(nMaxCount);
        AddNamedConnectionPair(RESERVE, m_pAgent, p);
        return p;
    }
    CGLKarioki* Asking(const std::string& strName)
    {
        auto* p = Add(new CGLKarioki, strName);
        AddNamedConnectionPair(RESERVE, p, m_pAgent);
        return p;
    }
    CGLElement* Load(const std::string& strName)
    {
        auto* p = new CGLBox(0, 0, 0, strName, strName, 0, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr);
        p->SetBarCode(strName);
        return Add(p, strName);
    }
    // The answer's name, "-" for none.
    static std::string NameOf(CGLElement* p) { return p ? p->m_strName : "-"; }
    std::string Ask(CGLKarioki* pAsking, CGLElement* pLoad)
    {
        return NameOf(pAsking->ReserveAtTarget(0, pLoad));
    }
    void Step() { m_pAgent->TransferStep(0.1f, 0, nullptr); }
    // Whether the station holds a placeholder for the load.
    static bool Holds(CGLKarioki* pStation, CGLElement* pLoad)
    {
        for (CGLElement* p : pStation->GetWorkList())
            if (p != nullptr && p->m_strBarCode == pLoad->m_strBarCode)
                return true;
        return false;
    }

    CQoremuDoc m_doc;
    CGLReservationAgent* m_pAgent = nullptr;
    int m_nIds = 0;
};
} // namespace

TEST(CGLReservationAgent, ImmediateRulesChooseInTheirOrder)
{
    struct
    {
        const char* pszCase;
        int nRule;
        std::vector<int> aMaxCount; // per candidate A, B, C: 0 no limit; -1 a non-station
        std::vector<float> aFill;   // per candidate: the volume held beforehand (of 1 m3)
        int nQuestions;
        const char* pszAnswers;
    } const aCases[] = {
        {"first: A full", 0, {1, 0}, {0.2f, 0}, 2, "BB"},
        {"round robin", 1, {0, 0, 0}, {0, 0, 0}, 4, "ABCA"},
        {"round robin counts non-stations", 1, {0, -1, 0}, {0, 0, 0}, 3, "ACA"},
        {"least filled: ties go to the first", 2, {0, 0, 0}, {0.5f, 0.2f, 0.2f}, 1, "B"},
        {"least filled: the second refuses", 2, {0, 1, 0}, {0.5f, 0.2f, 0.2f}, 1, "C"},
        {"least filled: both refuse", 2, {0, 1, 1}, {0.5f, 0.2f, 0.2f}, 1, "A"},
        {"fewest loads: ties go to the first", 3, {0, 0, 0}, {0.1f, 0, 0.1f}, 3, "BAB"},
        {"most free", 4, {3, 5, 4}, {0, 0, 0}, 3, "BBC"},
        {"most free: none with room", 4, {1, 1}, {0.1f, 0.1f}, 1, "-"},
        {"most free: no MaxCount counts 99999", 4, {50, 0}, {0, 0}, 1, "B"},
        {"unknown rule", 7, {0, 0}, {0, 0}, 1, "-"},
        {"no candidates", 1, {}, {}, 1, "-"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CAgentModel m;
        m.m_pAgent->SetReservationFlag2(c.nRule);
        for (std::size_t i = 0; i < c.aMaxCount.size(); ++i)
        {
            const std::string strName(1, static_cast<char>('A' + i));
            if (c.aMaxCount[i] < 0)
            {
                auto* p = m.Add(new CGLElement, strName);
                AddNamedConnectionPair(RESERVE, m.m_pAgent, p);
                continue;
            }
            CGLKarioki* p = m.Candidate(strName, 0);
            if (c.aFill[i] > 0)
            {
                ASSERT_EQ(p->ReserveSpot(nullptr, 1, 0, c.aFill[i], 1.0f, 1.0f), 1);
            }
            p->SetMaxCountValue(c.aMaxCount[i]);
        }
        CGLKarioki* pAsking = m.Asking("S");
        std::string strAnswers;
        for (int i = 0; i < c.nQuestions; ++i)
        {
            CGLElement* pLoad = m.Load("L" + std::to_string(i));
            const std::string strAnswer = m.Ask(pAsking, pLoad);
            strAnswers += strAnswer;
            // The chosen station holds the placeholder of the load.
            if (auto* pTarget = dynamic_cast<CGLKarioki*>(m.m_doc.FindElementByName(strAnswer)))
            {
                EXPECT_TRUE(CAgentModel::Holds(pTarget, pLoad));
            }
        }
        EXPECT_EQ(strAnswers, c.pszAnswers);
    }
}

TEST(CGLReservationAgent, RoundRobinStartsAfterTheAcceptingStation)
{
    CAgentModel m;
    CGLReservationAgent* m_pAgent = m.m_pAgent;
    m_pAgent->SetReservationFlag2(CGLReservationAgent::RULE_ROUND_ROBIN);
    m.Candidate("A");
    CGLKarioki* pB = m.Candidate("B");
    CGLKarioki* pC = m.Candidate("C");
    CGLKarioki* pAsking = m.Asking("S");
    EXPECT_EQ(m.Ask(pAsking, m.Load("L0")), "A"); // the counter now stands at B
    // B and C refuse through a reached reserve limit.
    pB->SetReserveLimit(1);
    ASSERT_EQ(pB->ReserveSpot(nullptr, 1, 0, 0.1f, 0.1f, 0.1f), 1);
    pC->SetReserveLimit(1);
    ASSERT_EQ(pC->ReserveSpot(nullptr, 1, 0, 0.1f, 0.1f, 0.1f), 1);
    EXPECT_EQ(m.Ask(pAsking, m.Load("L1")), "A"); // B and C refuse
    pB->SetReserveLimit(0);
    EXPECT_EQ(m.Ask(pAsking, m.Load("L2")), "B"); // the next starts at B again
}

TEST(CGLReservationAgent, QueuedModeAnswersAfterAStep)
{
    CAgentModel m;
    CGLReservationAgent* m_pAgent = m.m_pAgent;
    m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_ALL);
    CGLKarioki* pA = m.Candidate("A", 1);
    CGLKarioki* pAsking = m.Asking("S");
    CGLElement* pLoad = m.Load("L");
    EXPECT_EQ(m.Ask(pAsking, pLoad), "-");
    EXPECT_EQ(m.Ask(pAsking, pLoad), "-");
    EXPECT_EQ(m_pAgent->CountRequests(pAsking), 1);
    EXPECT_TRUE(pA->GetWorkList().empty());
    m.Step();
    EXPECT_EQ(pA->GetWorkList().size(), 1u); // the reservation waits for the collection
    EXPECT_EQ(m.Ask(pAsking, pLoad), "A");
    EXPECT_EQ(m_pAgent->CountRequests(pAsking), 0);

    // A full candidate: the request waits through every step.
    CGLElement* pSecond = m.Load("M");
    EXPECT_EQ(m.Ask(pAsking, pSecond), "-");
    m.Step();
    m.Step();
    EXPECT_EQ(m.Ask(pAsking, pSecond), "-");
    EXPECT_EQ(m_pAgent->CountRequests(pAsking), 1);

    // A load that leaves the model takes its request along; a new load of the same name asks
    // afresh instead of inheriting it.
    m.m_doc.RemoveElement(pSecond, 1);
    m.Step();
    EXPECT_EQ(m_pAgent->CountRequests(pAsking), 0);
    CGLElement* pSameName = m.Load("M");
    EXPECT_EQ(m.Ask(pAsking, pSameName), "-");
    EXPECT_EQ(m_pAgent->CountRequests(pAsking), 1);

    // Other modes never answer.
    m_pAgent->SetReservationFlag1(3);
    EXPECT_EQ(m.Ask(pAsking, m.Load("N")), "-");
}

// The queued modes serve from the stations linked now: a candidate linked while a request
// waits takes it at the next step, and a station that asks after it was linked is served too;
// a deleted candidate is passed over.
TEST(CGLReservationAgent, AQueuedAgentFollowsItsLinksWhileRequestsWait)
{
    for (const int nMode :
         {CGLReservationAgent::MODE_QUEUED_ALL, CGLReservationAgent::MODE_QUEUED_IN_TURN})
    {
        SCOPED_TRACE(nMode);
        CAgentModel m;
        m.m_pAgent->SetReservationFlag1(nMode);
        CGLKarioki* pFull = m.Candidate("FULL", 1);
        CGLKarioki* pAsking = m.Asking("S");
        ASSERT_EQ(m.Ask(pAsking, m.Load("FIRST")), "-");
        m.Step();
        CGLElement* pLoad = m.Load("L");
        EXPECT_EQ(m.Ask(pAsking, pLoad), "-");
        m.Step();
        EXPECT_EQ(m.Ask(pAsking, pLoad), "-") << "the only candidate is full";

        CGLKarioki* pLater = m.Candidate("LATER", 1);
        m.Step();
        EXPECT_EQ(m.Ask(pAsking, pLoad), "LATER");

        CGLKarioki* pSecondAsking = m.Asking("T");
        m.m_doc.RemoveElement(pLater, 1);
        CGLKarioki* pLast = m.Candidate("LAST", 1);
        CGLElement* pOther = m.Load("O");
        EXPECT_EQ(m.Ask(pSecondAsking, pOther), "-");
        m.Step();
        EXPECT_EQ(m.Ask(pSecondAsking, pOther), "LAST");
        EXPECT_TRUE(CAgentModel::Holds(pLast, pOther));
        EXPECT_EQ(pFull->GetWorkList().size(), 1u);
    }
}

TEST(CGLReservationAgent, TakingTurnsServesOneRequestPerStationAndVisit)
{
    struct
    {
        const char* pszCase;
        int nFirst, nSecond;   // waiting requests of the two stations
        int nCandidates;       // each takes one reservation
        const char* pszServed; // per served request: station and request number
    } const aCases[] = {
        {"three each", 3, 3, 6, "S1 T1 S2 T2 S3 T3 "},
        {"three and one", 3, 1, 6, "S1 T1 S2 "},
        {"nothing accepts", 3, 0, 0, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CAgentModel m;
        CGLReservationAgent* m_pAgent = m.m_pAgent;
        m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_IN_TURN);
        m_pAgent->SetReservationFlag2(CGLReservationAgent::RULE_FIRST);
        std::vector<CGLKarioki*> aCandidates;
        for (int i = 0; i < c.nCandidates; ++i)
            aCandidates.push_back(m.Candidate("C" + std::to_string(i), 1));
        CGLKarioki* pFirst = m.Asking("S");
        CGLKarioki* pSecond = m.Asking("T");
        std::vector<std::pair<std::string, CGLElement*>> aLoads;
        for (auto [pStation, n, pszPrefix] :
             {std::tuple{pFirst, c.nFirst, "S"}, std::tuple{pSecond, c.nSecond, "T"}})
            for (int i = 1; i <= n; ++i)
            {
                CGLElement* pLoad = m.Load(pszPrefix + std::to_string(i));
                EXPECT_EQ(m.Ask(pStation, pLoad), "-");
                aLoads.emplace_back(pszPrefix + std::to_string(i), pLoad);
            }
        m.Step();
        // Candidate i took the i-th served request (rule 0, each takes one).
        std::string strServed;
        for (CGLKarioki* pCandidate : aCandidates)
            for (const auto& [strLoad, pLoad] : aLoads)
                if (CAgentModel::Holds(pCandidate, pLoad))
                    strServed += strLoad + " ";
        EXPECT_EQ(strServed, c.pszServed);
    }
}

TEST(CGLReservationAgent, RecordsAndDefaults)
{
    CAgentModel m;
    CGLReservationAgent* m_pAgent = m.m_pAgent;
    EXPECT_FLOAT_EQ(m_pAgent->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(m_pAgent->GetHeight(), 1.0f);
    m_pAgent->SetReservationFlag1(2);
    m_pAgent->SetReservationFlag2(4);
    m_pAgent->SetSize(2.0f, 3.0f, 1.5f);
    CArchive out;
    m_pAgent->Serialize(out);
    CGLReservationAgent copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetReservationFlag1(), 2);
    EXPECT_EQ(copy.GetReservationFlag2(), 4);
    EXPECT_FLOAT_EQ(copy.GetHeight(), 1.5f);

    // Version 1 stored the height in thirtieths; a newer version is refused.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::size_t nVersionAt = bytes.size() - 3 * sizeof(std::int32_t);
    for (auto [nVersion, bThrows] : {std::pair{1, false}, std::pair{3, true}})
    {
        bytes[nVersionAt] = static_cast<std::uint8_t>(nVersion);
        CGLReservationAgent old;
        CArchive oldIn(bytes);
        if (bThrows)
        {
            EXPECT_THROW(old.Serialize(oldIn), CArchiveException);
            continue;
        }
        old.Serialize(oldIn);
        EXPECT_FLOAT_EQ(old.GetHeight(), 1.5f * 0.033333335f);
    }
}

// The agent's class is versionable: a model file that tags it with another schema number is
// still read, the record's own version word deciding the layout.
TEST(CGLReservationAgent, AModelFileTaggingTheClassWithAnotherSchemaIsRead)
{
    CGLReservationAgent agent;
    agent.SetReservationFlag1(2);
    agent.SetReservationFlag2(3);
    CArchive out;
    out.WriteObject(&agent);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::string strClass = "CGLReservationAgent";
    const auto itName = std::search(bytes.begin(), bytes.end(), strClass.begin(), strClass.end());
    ASSERT_NE(itName, bytes.end());
    // The class tag: schema word, name length word, name.
    const std::size_t nSchemaAt = static_cast<std::size_t>(itName - bytes.begin()) - 4;
    ASSERT_EQ(bytes[nSchemaAt], 1u);
    bytes[nSchemaAt] = 2;
    CArchive in(bytes);
    CObject* pRead = nullptr;
    ASSERT_NO_THROW(pRead = in.ReadObject(RUNTIME_CLASS(CGLReservationAgent)));
    auto* pAgent = dynamic_cast<CGLReservationAgent*>(pRead);
    ASSERT_NE(pAgent, nullptr);
    EXPECT_EQ(pAgent->GetReservationFlag1(), 2);
    EXPECT_EQ(pAgent->GetReservationFlag2(), 3);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    for (const CObject* p : in.GetLoadedObjects())
        delete p;
}

// A profile without the agent's section: a new agent keeps its own size and colours and starts
// its section with them, so the next agent gets them too (not a plain station's).
TEST(CGLReservationAgent, ANewAgentStartsItsProfileSectionWithItsOwnDefaults)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Other]\nKey=1\n"));
    for (int i = 0; i < 2; ++i)
    {
        CGLReservationAgent agent;
        EXPECT_FLOAT_EQ(agent.GetLength(), 0.8f) << i;
        EXPECT_FLOAT_EQ(agent.GetWidth(), 0.8f) << i;
        EXPECT_FLOAT_EQ(agent.GetHeight(), 1.0f) << i;
        EXPECT_NEAR(agent.GetColor1G(), 0.8f, 1.0f / 255.0f) << i;
        EXPECT_NEAR(agent.GetColor2G(), 0.5f, 1.0f / 255.0f) << i;
    }
    SetProfileFileName("");
}

// The station part of a new agent takes the station's profile section (here its load size, gaps
// and limit), while the agent's own size comes from its own defaults.
TEST(CGLReservationAgent, ANewAgentsStationPartTakesTheStationsProfileSection)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Karioki]\nLimit=TRUE\nLength=5.000000\n"
                                                  "ChildLength=0.700000\nXGap=0.250000\n"));
    CGLReservationAgent agent;
    EXPECT_EQ(agent.GetLimit(), 1);
    EXPECT_FLOAT_EQ(agent.GetChildLength(), 0.7f);
    EXPECT_FLOAT_EQ(agent.GetXGap(), 0.25f);
    EXPECT_FLOAT_EQ(agent.GetLength(), 0.8f) << "the agent's own size";
    agent.SetChildLength(0.4f);
    agent.InitializeElement();
    EXPECT_FLOAT_EQ(agent.GetChildLength(), 0.7f) << "set again as a new agent has it";
    EXPECT_FLOAT_EQ(agent.GetLength(), 0.8f);
    SetProfileFileName("");
}

// Free places come from each candidate's own "MaxCount": a sorter terminal's is its count limit
// (a terminal limited to one load has one free place, not the 99999 of a station without one).
TEST(CGLReservationAgent, MostFreePlacesReadEachCandidatesMaxCount)
{
    CAgentModel m;
    m.m_pAgent->SetReservationFlag2(CGLReservationAgent::RULE_MOST_FREE);
    auto* pTerminal = m.Add(new CGLQUVTerminal, "T");
    pTerminal->SetCountLimit(1);
    AddNamedConnectionPair(RESERVE, m.m_pAgent, pTerminal);
    m.Candidate("B", 5);
    CGLKarioki* pAsking = m.Asking("S");
    EXPECT_EQ(m.Ask(pAsking, m.Load("L0")), "B");
    // With B full the terminal's one place is taken.
    m.m_doc.FindElementByName("B")->SetCarrierRef(1);
    ASSERT_EQ(static_cast<CGLKarioki*>(m.m_doc.FindElementByName("B"))->GetWorkList().size(), 1u);
    EXPECT_EQ(m.Ask(pAsking, m.Load("L1")), "T");
    EXPECT_EQ(m.Ask(pAsking, m.Load("L2")), "-");
}

// A station that is one of its own candidates and runs its step as a placeholder arrives asks
// again about its loads while the agent serves it; a request collected then leaves the one being
// served marked served all the same, and it is served once.
TEST(CGLReservationAgent, AServedRequestStaysServedWhenTheStationAsksDuringItsServing)
{
    CAgentModel m;
    m.m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_ALL);
    CGLKarioki* pOther = m.Candidate("C");
    pOther->SetReserveLimit(1); // takes one reservation
    CGLKarioki* pAsking = m.Asking("S");
    AddNamedConnectionPair(RESERVE, m.m_pAgent, pAsking); // its own candidate, after C
    pAsking->SetRearrange(0);
    pAsking->m_bJobRequestKind[0] = 1;
    pAsking->m_bReserveAtTarget[0] = 1;
    pAsking->m_listJobRequestTargets[0] = {"0"};
    auto* pManager = m.Add(new CGLJobManager, "JOB");
    AddNamedConnectionPair("JobRequestConnect1", pAsking, pManager);
    CGLElement* pFirst = m.Load("L0");
    CGLElement* pSecond = m.Load("L1");
    ASSERT_EQ(pAsking->AddBox(pFirst), 1);
    ASSERT_EQ(pAsking->AddBox(pSecond), 1);
    ASSERT_EQ(m.m_pAgent->CountRequests(pAsking), 2);

    // L0 goes to C; L1 to the station itself, whose step collects L0 meanwhile.
    m.Step();
    EXPECT_TRUE(CAgentModel::Holds(pOther, pFirst));
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 1);
    const auto placeholders = [&]
    {
        int n = 0;
        for (CGLElement* p : pAsking->GetWorkList())
            n += p != nullptr && p->IsDummy() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(placeholders(), 1);
    m.Step();
    m.Step();
    EXPECT_EQ(placeholders(), 1) << "served once";
    EXPECT_EQ(m.Ask(pAsking, pSecond), "S");
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 0);
}

// A served request whose target leaves the model before the station collects it answers none
// once and is gone; the next question about the load asks afresh and finds another target.
TEST(CGLReservationAgent, ARequestServedToADeletedTargetIsCollectedAsNone)
{
    CAgentModel m;
    m.m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_ALL);
    CGLKarioki* pA = m.Candidate("A", 1);
    pA->SetReserveLimit(1);
    CGLKarioki* pAsking = m.Asking("S");
    CGLElement* pLoad = m.Load("L");
    EXPECT_EQ(m.Ask(pAsking, pLoad), "-");
    m.Step();
    ASSERT_TRUE(CAgentModel::Holds(pA, pLoad));
    CGLKarioki* pB = m.Candidate("B");
    m.m_doc.RemoveElement(pA, 1);
    EXPECT_EQ(m.Ask(pAsking, pLoad), "-");
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 0);
    EXPECT_EQ(m.Ask(pAsking, pLoad), "-");
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 1);
    m.Step();
    EXPECT_EQ(m.Ask(pAsking, pLoad), "B");
    EXPECT_TRUE(CAgentModel::Holds(pB, pLoad));
}

// In a run the document steps the station, which asks, and the agent, which serves: a load on a
// station that reserves through a queued agent gets its job request out, naming the target, once
// the agent has served it.
TEST(CGLReservationAgent, AQueuedAgentServesItsStationsDuringARun)
{
    CScopedTestClock clock;
    CAgentModel m;
    m.m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_ALL);
    CGLKarioki* pA = m.Candidate("A");
    CGLKarioki* pAsking = m.Asking("S");
    pAsking->m_bJobRequestKind[0] = 1;
    pAsking->m_bReserveAtTarget[0] = 1;
    pAsking->m_listJobRequestTargets[0] = {"0"};
    auto* pManager = m.Add(new CGLJobManager, "JOB");
    AddNamedConnectionPair("JobRequestConnect1", pAsking, pManager);
    CGLElement* pLoad = m.Load("L");
    ASSERT_EQ(pAsking->AddBox(pLoad), 1); // asks at once: the request waits for the agent's step
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 1);
    EXPECT_EQ(pManager->GetJobCount(), 0);
    m.m_doc.SetFixedStepMode(true);
    m.m_doc.StartSimulation();
    for (int i = 0; i < 3; ++i)
        m.m_doc.SimulationStep();
    EXPECT_TRUE(CAgentModel::Holds(pA, pLoad));
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 0) << "collected";
    EXPECT_EQ(pManager->GetJobCount(), 1);
}

// Stations that ask the agent may be its candidates too. A reservation on such a station runs its
// step, which asks again about the load being answered: that question gets no second reservation,
// and the load is reserved and requested once.
TEST(CGLReservationAgent, AStationThatIsItsOwnCandidateIsAnsweredOnce)
{
    for (int nRule : {CGLReservationAgent::RULE_FIRST, CGLReservationAgent::RULE_ROUND_ROBIN,
                      CGLReservationAgent::RULE_MOST_FREE})
        for (int bRearrange : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "rule " << nRule << " rearrange " << bRearrange);
            CAgentModel m;
            m.m_pAgent->SetReservationFlag2(nRule);
            CGLKarioki* pAsking = m.Asking("S");
            AddNamedConnectionPair(RESERVE, m.m_pAgent, pAsking);
            pAsking->SetRearrange(bRearrange);
            pAsking->m_bJobRequestKind[0] = 1;
            pAsking->m_bReserveAtTarget[0] = 1;
            pAsking->m_listJobRequestTargets[0] = {"0"};
            auto* pManager = m.Add(new CGLJobManager, "JOB");
            AddNamedConnectionPair("JobRequestConnect1", pAsking, pManager);
            ASSERT_EQ(pAsking->AddBox(m.Load("L0")), 1);
            int nPlaceholders = 0;
            for (CGLElement* p : pAsking->GetWorkList())
                nPlaceholders += p != nullptr && p->IsDummy() ? 1 : 0;
            EXPECT_EQ(nPlaceholders, 1);
            EXPECT_EQ(pManager->GetJobCount(), 1);
            // Its later steps ask no more: the request is out.
            pAsking->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(pManager->GetJobCount(), 1);
        }
}

// A saved model brings the agent back with its mode, rule and candidates, and it answers as before.
TEST(CGLReservationAgent, AModelFileKeepsTheAgentsModeRuleAndCandidates)
{
    CTempFolder folder;
    const std::string strFile = folder.Write("agent.emu", "");
    {
        CAgentModel m;
        m.m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_IMMEDIATE);
        m.m_pAgent->SetReservationFlag2(CGLReservationAgent::RULE_ROUND_ROBIN);
        m.Candidate("A");
        m.Candidate("B");
        m.Asking("S");
        m.Load("L0");
        m.Load("L1");
        CArchive out;
        out.SetFilePath(strFile);
        m.m_doc.WriteModel(out);
        std::ofstream file(strFile, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                   static_cast<std::streamsize>(out.GetBuffer().size()));
        ASSERT_TRUE(file.good());
    }
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(strFile));
    auto* pAgent = dynamic_cast<CGLReservationAgent*>(doc.FindElement("AGENT"));
    auto* pAsking = dynamic_cast<CGLKarioki*>(doc.FindElement("S"));
    ASSERT_NE(pAgent, nullptr);
    ASSERT_NE(pAsking, nullptr);
    EXPECT_EQ(pAgent->GetReservationFlag1(), CGLReservationAgent::MODE_IMMEDIATE);
    EXPECT_EQ(pAgent->GetReservationFlag2(), CGLReservationAgent::RULE_ROUND_ROBIN);
    EXPECT_FLOAT_EQ(pAgent->GetLength(), 0.8f);
    EXPECT_EQ(CAgentModel::NameOf(pAsking->ReserveAtTarget(0, doc.FindElement("L0"))), "A");
    EXPECT_EQ(CAgentModel::NameOf(pAsking->ReserveAtTarget(0, doc.FindElement("L1"))), "B");
    doc.CloseDocument();
}

// A group of stations that share one agent, each asking it and each one of its candidates: every
// load a station takes is reserved once in the group and requested once, in every mode and rule.
TEST(CGLReservationAgent, AGroupOfStationsSharingTheAgentReservesEachLoadOnce)
{
    for (int nMode : {CGLReservationAgent::MODE_IMMEDIATE, CGLReservationAgent::MODE_QUEUED_ALL,
                      CGLReservationAgent::MODE_QUEUED_IN_TURN})
        for (int nRule = CGLReservationAgent::RULE_FIRST;
             nRule <= CGLReservationAgent::RULE_MOST_FREE; ++nRule)
            for (int bRearrange : {0, 1})
            {
                SCOPED_TRACE(testing::Message() << "mode " << nMode << " rule " << nRule
                                                << " rearrange " << bRearrange);
                CAgentModel m;
                m.m_pAgent->SetReservationFlag1(nMode);
                m.m_pAgent->SetReservationFlag2(nRule);
                auto* pManager = m.Add(new CGLJobManager, "JOB");
                std::vector<CGLKarioki*> aStations;
                for (const char* pszName : {"S", "T", "U"})
                {
                    CGLKarioki* p = m.Candidate(pszName, 6);
                    AddNamedConnectionPair(RESERVE, p, m.m_pAgent);
                    p->SetRearrange(bRearrange);
                    p->m_bJobRequestKind[0] = 1;
                    p->m_bReserveAtTarget[0] = 1;
                    p->m_nReserveNameByLoad[0] = 1;
                    p->m_nReserveUseLoadSize[0] = 1;
                    p->m_listJobRequestTargets[0] = {"0"};
                    AddNamedConnectionPair("JobRequestConnect1", p, pManager);
                    aStations.push_back(p);
                }
                std::vector<CGLElement*> aLoads;
                for (int i = 0; i < 6; ++i)
                {
                    CGLElement* pLoad = m.Load("L" + std::to_string(i));
                    aLoads.push_back(pLoad);
                    ASSERT_EQ(aStations[static_cast<std::size_t>(i) % 3]->AddBox(pLoad), 1);
                }
                for (int i = 0; i < 4; ++i)
                {
                    m.Step();
                    for (CGLKarioki* p : aStations)
                        p->TransferStep(0.1f, 0, nullptr);
                }
                for (CGLElement* pLoad : aLoads)
                {
                    SCOPED_TRACE(pLoad->m_strName);
                    int nHeld = 0;
                    for (CGLKarioki* p : aStations)
                        for (CGLElement* q : p->GetWorkList())
                            nHeld += q != nullptr && q->IsDummy() &&
                                     q->m_strBarCode == pLoad->m_strBarCode;
                    EXPECT_EQ(nHeld, 1);
                }
                EXPECT_EQ(pManager->GetJobCount(), 6);
            }
}

// The requests live as long as the agent: a run reset empties the stations but not the agent's
// queues, so a request served before the reset is collected after it, and one still waiting is
// served by the first step after it. A load the reset takes out of the model leaves with its
// request.
TEST(CGLReservationAgent, ARunResetKeepsTheQueuedRequests)
{
    CAgentModel m;
    m.m_pAgent->SetReservationFlag1(CGLReservationAgent::MODE_QUEUED_ALL);
    m.Candidate("A");
    CGLKarioki* pAsking = m.Asking("S");
    const auto stayingLoad = [&](const std::string& strName)
    {
        CGLElement* p = m.Load(strName);
        p->SetFlagWord(0, p->GetFlagWord(0) | 0x100u); // stays over a reset
        return p;
    };
    CGLElement* pServed = stayingLoad("L");
    EXPECT_EQ(m.Ask(pAsking, pServed), "-");
    m.Step();
    CGLElement* pWaiting = stayingLoad("M");
    EXPECT_EQ(m.Ask(pAsking, pWaiting), "-");
    EXPECT_EQ(m.Ask(pAsking, m.Load("N")), "-"); // a load of the run: the reset removes it
    ASSERT_EQ(m.m_pAgent->CountRequests(pAsking), 3);
    m.m_doc.OnSimulationReset();
    ASSERT_EQ(m.m_doc.FindElementByName("N"), nullptr);
    EXPECT_EQ(m.Ask(pAsking, pServed), "A");
    EXPECT_EQ(m.Ask(pAsking, pWaiting), "-") << "waits for the agent's step";
    m.Step();
    EXPECT_EQ(m.Ask(pAsking, pWaiting), "A");
    EXPECT_EQ(m.m_pAgent->CountRequests(pAsking), 0);
}

// A new agent lays loads out over its own plate from its first load on, not only once a reset
// has set its grid again: with the loads re-placed at every arrival or kept where they landed,
// the first goes to the near corner, Length/30 and Width/30 in from the edges.
TEST(CGLReservationAgent, ANewAgentPutsItsFirstLoadAtTheNearCornerOfItsOwnPlate)
{
    for (const int bRearrange : {1, 0})
        for (const bool bReset : {false, true})
        {
            SCOPED_TRACE(std::string(bRearrange ? "re-placing" : "keeping") +
                         (bReset ? ", after a reset" : ", as placed"));
            CQoremuDoc doc;
            auto* pAgent = dynamic_cast<CGLReservationAgent*>(
                doc.PlaceElementOfClass("CGLReservationAgent", "RESERVATION_AGENT_"));
            ASSERT_NE(pAgent, nullptr);
            ASSERT_FLOAT_EQ(pAgent->GetLength(), 0.8f);
            ASSERT_FLOAT_EQ(pAgent->GetWidth(), 0.8f);
            pAgent->SetRearrange(bRearrange);
            if (bReset)
                doc.OnSimulationReset();
            auto* pBox = new CGLBox(0, 0, 0, "B1", "B1", 0, 0.3f, 0.2f, 0.2f, 1, 0, 0, nullptr);
            doc.AddElement(pBox, true);
            ASSERT_EQ(pAgent->AddBox(pBox), 1);
            EXPECT_NEAR(pBox->GetPositionX(), 0.15f + 0.8f / 30.0f - 0.4f, 1e-5f);
            EXPECT_NEAR(pBox->GetPositionY(), 0.1f + 0.8f / 30.0f - 0.4f, 1e-5f);
            doc.CloseDocument();
        }
}

// The creation command places an agent named with its prefix, with its own size and colours on
// the station's defaults, in immediate mode with the first rule; the type defaults of both
// profile sections apply unless Ctrl is held.
TEST(CGLReservationAgent, TheCreationCommandPlacesAnAgentWithItsTypeDefaultsUnlessCtrlIsHeld)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Karioki]\nChildLength=0.700000\n"
                                                  "[ReservationAgent]\nLength=2.500000\n"
                                                  "Color_1_Red=0\nColor_2_Blue=51\n"));
    struct
    {
        bool bCtrl;
        float fLength, fChildLength, fColor1R, fColor2B;
    } const aCases[] = {{false, 2.5f, 0.7f, 0.0f, 0.2f}, {true, 0.8f, 0.4f, 1.0f, 1.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bCtrl ? "Ctrl held" : "Ctrl not held");
        const bool bCtrl = c.bCtrl;
        SetCtrlKeyStateProvider([bCtrl] { return bCtrl; });
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 1.0, 0.0, 2.0);
        ASSERT_TRUE(doc.OnCreationCommand(33291));
        doc.ExecutePlacement();
        SetCtrlKeyStateProvider({});
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* p = dynamic_cast<CGLReservationAgent*>(doc.GetElements().front());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName().rfind("RESERVATION_AGENT_", 0), 0u) << p->GetName();
        EXPECT_FLOAT_EQ(p->GetLength(), c.fLength);
        EXPECT_FLOAT_EQ(p->GetWidth(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetChildLength(), c.fChildLength);
        const float aColours[] = {p->GetColor1R(), p->GetColor1G(), p->GetColor1B(),
                                  p->GetColor2R(), p->GetColor2G(), p->GetColor2B()};
        const float aExpected[] = {c.fColor1R, 0.8f, 0.4f, 1.0f, 0.5f, c.fColor2B};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(aColours[i], aExpected[i], 1.0f / 255.0f) << "colour value " << i;
        EXPECT_EQ(p->GetReservationFlag1(), CGLReservationAgent::MODE_IMMEDIATE);
        EXPECT_EQ(p->GetReservationFlag2(), CGLReservationAgent::RULE_FIRST);
        doc.CloseDocument();
    }
    SetProfileFileName("");
}
