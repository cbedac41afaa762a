// The simple input/output section: double hand-over, the output place first, the parent's
// destination test, load turning, text commands, type defaults and records.
#include "../support/LoadedObjects.h"
#include "control/GLIOSection.h"
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "devices/loads/Box.h"
#include "document/QoremuDoc.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// A lift that takes every load it is offered while it is open for a destination.
class CLift : public CGLElement
{
public:
    int IsReadyForLoad() const override { return m_bReady; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 2.0f; }
    const std::string& GetDestination() override { return m_strDestination; }
    int AddLoad(CGLElement* pLoad) override
    {
        if (!m_bTakes)
            return 0;
        m_Taken.push_back(pLoad);
        return 1;
    }
    void ReceiveTransportInstruction(CMessage* pMessage) override
    {
        m_Requests.emplace_back(pMessage);
    }
    int m_bReady = 1;
    int m_bTakes = 1;
    CElementList m_Taken;
    std::vector<std::unique_ptr<CMessage>> m_Requests;
};

class IOSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProfileFileName("");
        m_Lift.m_strDestination = "IOSECTION_1";
        m_pSection =
            std::make_unique<CGLIOSection>(0.0f, 0.0f, 0.0f, "IOSECTION_1", 1, nullptr, &m_Lift);
    }
    void TearDown() override
    {
        m_pSection->ResetHolding();
        m_pSection->SetParentLink(nullptr);
    }
    CGLElement* Box(const std::string& strName, float fTurn = 0.0f)
    {
        m_Boxes.push_back(std::make_unique<CGLElement>());
        CGLElement* p = m_Boxes.back().get();
        p->m_strName = strName;
        p->m_fLength = 0.5f;
        p->m_fRotationZ = fTurn;
        return p;
    }

    CLift m_Lift;
    std::unique_ptr<CGLIOSection> m_pSection;
    std::vector<std::unique_ptr<CGLElement>> m_Boxes;
};
} // namespace

// In double mode both loads go to the parent in the step that completes the dwell time.
TEST_F(IOSectionTest, DoubleModeHandsBothLoadsOverInOneStep)
{
    CGLIOSection& s = *m_pSection;
    s.SetDoubleMode(1);
    m_Lift.m_bReady = 0;
    CGLElement* a = Box("A");
    CGLElement* b = Box("B");
    ASSERT_EQ(s.AddBox(a), 1);
    EXPECT_EQ(s.AddBox(b), 0) << "the back place is taken";
    s.TransferStep(0.1f, 0, nullptr); // A moves to the front place
    ASSERT_EQ(s.AddBox(b), 1);
    EXPECT_EQ(m_Lift.m_Requests.size(), 2u);
    EXPECT_EQ(m_Lift.m_Requests[0]->GetStringParam("m_strPalletName"), "A");
    m_Lift.m_bReady = 1;
    s.TransferStep(1.9f, 0, nullptr);
    EXPECT_TRUE(m_Lift.m_Taken.empty());
    s.TransferStep(0.2f, 0, nullptr);
    EXPECT_EQ(m_Lift.m_Taken, (CElementList{a, b}));
    EXPECT_FLOAT_EQ(s.GetHoldingTime(), 0.0f);
    EXPECT_EQ(s.GetWorkCount(), 0);
}

// In double mode a load that arrives alone, after the one before has gone, waits the whole Time
// too: the time is kept only for a second load that waited together with the first.
TEST_F(IOSectionTest, DoubleModeLoadsArrivingOneByOneEachWaitTheirTime)
{
    CGLIOSection& s = *m_pSection;
    s.SetDoubleMode(1);
    for (const char* pszName : {"A", "B"})
    {
        SCOPED_TRACE(pszName);
        const std::size_t nTaken = m_Lift.m_Taken.size();
        ASSERT_EQ(s.AddBox(Box(pszName)), 1);
        int nSteps = 0;
        for (; m_Lift.m_Taken.size() == nTaken && nSteps < 100; ++nSteps)
            s.TransferStep(0.1f, 0, nullptr);
        EXPECT_GE(nSteps, 20) << "2 s in steps of 0.1 s";
        EXPECT_LE(nSteps, 21);
        for (int i = 0; i < 5; ++i) // the section stands empty for a while
            s.TransferStep(0.1f, 0, nullptr);
    }
    EXPECT_EQ(m_Lift.m_Taken.size(), 2u);
}

// While the output place holds a load the input side waits; the output load leaves after Time
// when the next device has room.
TEST_F(IOSectionTest, TheOutputPlaceComesFirst)
{
    CGLIOSection& s = *m_pSection;
    CGLElement next;
    next.m_fRoomLength = 0.2f; // too little for a 0.5 m load
    s.m_pNextDevice = &next;
    CGLElement* pOut = Box("OUT");
    ASSERT_EQ(s.AcceptOutputLoad(pOut), 1);
    EXPECT_EQ(s.AcceptOutputLoad(Box("X")), 0);
    EXPECT_FLOAT_EQ(s.GetOutputRoom(&m_Lift, nullptr), 0.0f);
    ASSERT_EQ(s.AddBox(Box("IN")), 1);
    for (int i = 0; i < 40; ++i)
        s.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(m_Lift.m_Taken.empty());
    EXPECT_GT(s.GetHoldingTime(), s.GetProcessTimeLength()) << "keeps counting while blocked";
    EXPECT_EQ(s.GetWorkCount(), 2);
    next.m_fRoomLength = 5.0f;
    s.m_pNextDevice = nullptr; // (the plain element would keep the load; hand it to nobody)
    s.ResetHolding();
}

// A load the lift delivers waits the whole Time on the output place, even when a load on the
// input side had already waited part of its own time: that time is not the delivered load's.
TEST_F(IOSectionTest, ADeliveredLoadWaitsItsWholeTimeWhatTheInputSideCounted)
{
    CGLIOSection& s = *m_pSection;
    CGLIOSection next(0.0f, 0.0f, 0.0f, "IOSECTION_2", 2, nullptr, nullptr);
    s.m_pNextDevice = &next;
    ASSERT_EQ(s.AddBox(Box("IN")), 1);
    for (int i = 0; i < 15; ++i) // the lift stands open for 1.5 s, then leaves
        s.TransferStep(0.1f, 0, nullptr);
    m_Lift.m_bReady = 0;
    ASSERT_EQ(s.AcceptOutputLoad(Box("OUT")), 1);
    int nSteps = 0;
    for (; s.GetOutputLoad() != nullptr && nSteps < 100; ++nSteps)
        s.TransferStep(0.1f, 0, nullptr);
    EXPECT_GE(nSteps, 20) << "2 s in steps of 0.1 s";
    EXPECT_LE(nSteps, 21);
    EXPECT_EQ(next.GetWorkCount(), 1);
    EXPECT_TRUE(m_Lift.m_Taken.empty());
    next.ResetHolding();
}

// The parent is open for this section by its name or for every section by "NO CONDITION".
TEST_F(IOSectionTest, TheParentsDestinationDecides)
{
    for (auto [strDestination, bTaken] : {std::pair<std::string, bool>{"IOSECTION_1", true},
                                          {"NO CONDITION", true},
                                          {"IOSECTION_2", false},
                                          {"no condition", false}})
    {
        SCOPED_TRACE(strDestination);
        m_Lift.m_Taken.clear();
        m_Lift.m_strDestination = strDestination;
        m_pSection->ResetHolding();
        ASSERT_EQ(m_pSection->AddBox(Box("A")), 1);
        for (int i = 0; i < 30; ++i)
            m_pSection->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(m_Lift.m_Taken.size(), bTaken ? 1u : 0u);
        EXPECT_LE(m_pSection->GetHoldingTime(), m_pSection->GetProcessTimeLength());
    }
}

// The input side brings a turned load into -180..180; the output side wraps only at 360.
TEST_F(IOSectionTest, InputRotationOnBothSides)
{
    m_pSection->SetInputRotation(1);
    for (auto [fAngle, fIn, fOut] : {std::tuple{100.0f, -90.0f, 270.0f},
                                     {200.0f, 10.0f, 10.0f},
                                     {-350.0f, -180.0f, -180.0f},
                                     {10.0f, 180.0f, 180.0f}})
    {
        m_pSection->ResetHolding();
        m_pSection->SetInputRotationAngle(fAngle);
        CGLElement* a = Box("A", 170.0f);
        CGLElement* b = Box("B", 170.0f);
        ASSERT_EQ(m_pSection->AddBox(a), 1);
        ASSERT_EQ(m_pSection->AcceptOutputLoad(b), 1);
        EXPECT_FLOAT_EQ(a->m_fRotationZ, fIn) << fAngle;
        EXPECT_FLOAT_EQ(b->m_fRotationZ, fOut) << fAngle;
    }
}

TEST_F(IOSectionTest, TextCommandsKeepOnlyTheirSubscriptions)
{
    CQoremuDoc doc;
    m_pSection->SetDocument(&doc);
    auto subscribe = [this](const char* pszEvent)
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetEventName(pszEvent);
        m_pSection->ExecuteCommand(p);
    };
    subscribe("ConditionTrueChange");
    EXPECT_TRUE(m_pSection->m_MessageQueue.empty());
    subscribe("ConditionChange");
    subscribe("ArrivedBox");
    EXPECT_EQ(m_pSection->m_MessageQueue.size(), 2u);
    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    m_pSection->ExecuteCommand(pReset);
    EXPECT_TRUE(m_pSection->m_MessageQueue.empty());
    // AddBox makes a box and puts it on the intake place; a second is refused and removed.
    for (int i = 0; i < 2; ++i)
    {
        auto* pAdd = new CMessage;
        pAdd->SetCommand("AddBox");
        pAdd->SetStringParam("BarCode", "B" + std::to_string(i));
        m_pSection->ExecuteCommand(pAdd);
    }
    EXPECT_EQ(m_pSection->GetWorkCount(), 1);
    m_pSection->ResetHolding();
    m_pSection->SetDocument(nullptr);
}

// An "ArrivedBox" report asked of the section goes to the subscriber's origin partner with the
// arrived load's name, empty when no load is given.
TEST_F(IOSectionTest, AnArrivalReportNamesTheLoadOrNone)
{
    struct CPartner : CGLElement
    {
        ~CPartner() override
        {
            for (CMessage* p : m_Received)
                delete p;
        }
        void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
        std::vector<CMessage*> m_Received;
    } partner;
    m_pSection->AddNeighbour("PARTNER", &partner);
    auto* pSub = new CMessage;
    pSub->SetCommand("SetReportEvent");
    pSub->SetEventName("ArrivedBox");
    pSub->SetOriginName("PARTNER");
    m_pSection->ExecuteCommand(pSub);
    EXPECT_EQ(m_pSection->ReportEvent("ConditionChange", nullptr), 0);
    EXPECT_TRUE(partner.m_Received.empty()) << "an arrival subscription is no condition report";
    EXPECT_EQ(m_pSection->ReportEvent("ArrivedBox", Box("L1")), 1);
    EXPECT_EQ(m_pSection->ReportEvent("ArrivedBox", nullptr), 1);
    ASSERT_EQ(partner.m_Received.size(), 2u);
    for (CMessage* p : partner.m_Received)
    {
        EXPECT_EQ(p->GetCommand(), "ReportEvent");
        EXPECT_EQ(p->GetSenderName(), "IOSECTION_1");
    }
    EXPECT_EQ(partner.m_Received[0]->GetStringParam("ArrivedElementName"), "L1");
    ASSERT_NE(partner.m_Received[1]->FindParam("ArrivedElementName"), nullptr);
    EXPECT_EQ(partner.m_Received[1]->GetStringParam("ArrivedElementName"), "");
    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    m_pSection->ExecuteCommand(pReset);
}

// A "ConditionChange" subscriber hears the section only where its step looks at its state: when
// it stands empty (or without power) and when it offers its front load to an open parent. A load
// waiting for a closed parent changes nothing the subscriber hears, though its count changed.
TEST_F(IOSectionTest, ConditionReportsComeWhenEmptyAndWhenALoadIsOffered)
{
    struct CListener : CGLElement
    {
        ~CListener() override
        {
            for (CMessage* p : m_Received)
                delete p;
        }
        void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
        std::vector<CMessage*> m_Received;
    } listener;
    CGLIOSection& s = *m_pSection;
    s.AddNeighbour("LISTENER", &listener);
    auto* pSub = new CMessage;
    pSub->SetCommand("SetReportEvent");
    pSub->SetEventName("ConditionChange");
    pSub->SetOriginName("LISTENER");
    pSub->AddIntReportCondition("ChildCount", ">=", 1);
    pSub->SetVariableParam("ChildCount");
    s.ExecuteCommand(pSub);
    auto steps = [&s](int n)
    {
        for (int i = 0; i < n; ++i)
            s.TransferStep(0.5f, 0, nullptr);
    };
    steps(1); // empty: the first evaluation is reported
    ASSERT_EQ(listener.m_Received.size(), 1u);
    m_Lift.m_bReady = 0;
    ASSERT_EQ(s.AddBox(Box("A")), 1);
    steps(8);
    EXPECT_EQ(listener.m_Received.size(), 1u) << "a load waiting for a closed lift is not heard";
    m_Lift.m_bReady = 1;
    m_Lift.m_bTakes = 0;
    steps(3);
    EXPECT_EQ(listener.m_Received.size(), 1u) << "1.5 s of the 2 s Time";
    steps(1); // offered twice and refused: the count of 1 is heard
    ASSERT_EQ(listener.m_Received.size(), 2u);
    steps(3);
    EXPECT_EQ(listener.m_Received.size(), 2u) << "offered again, nothing changed";
    m_Lift.m_bTakes = 1;
    steps(1); // taken at the first offer: no second offer, no report
    EXPECT_EQ(m_Lift.m_Taken.size(), 1u);
    EXPECT_EQ(listener.m_Received.size(), 2u);
    steps(1); // empty again
    ASSERT_EQ(listener.m_Received.size(), 3u);
    std::vector<int> counts;
    for (CMessage* p : listener.m_Received)
    {
        EXPECT_EQ(p->GetCommand(), "ReportEvent");
        EXPECT_EQ(p->GetSenderName(), "IOSECTION_1");
        counts.push_back(p->GetIntParam("ChildCount"));
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 0}));
    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    s.ExecuteCommand(pReset);
}

// A "GetValue" message is answered to the partner named as its origin, with the section's values
// filled in; a question from a name the section does not know as a partner goes unanswered.
TEST_F(IOSectionTest, AGetValueMessageIsAnsweredToItsOrigin)
{
    struct CAsker : CGLElement
    {
        ~CAsker() override
        {
            for (CMessage* p : m_Answers)
                delete p;
        }
        void ExecuteCommand(CMessage* p) override { m_Answers.push_back(p); }
        std::vector<CMessage*> m_Answers;
    } asker;
    m_pSection->AddNeighbour("ASKER", &asker);
    m_Lift.m_bReady = 0; // the load stays
    m_pSection->SetDoubleMode(1);
    ASSERT_EQ(m_pSection->AddBox(Box("A")), 1);
    m_pSection->TransferStep(0.1f, 0, nullptr); // A moves on to the front place
    for (const char* pszOrigin : {"ASKER", "STRANGER"})
    {
        auto* pAsk = new CMessage;
        pAsk->SetCommand("GetValue");
        pAsk->SetOriginName(pszOrigin);
        for (const char* pszName : {"EntrySpace", "ChildCount", "Time"})
            pAsk->SetVariableParam(pszName);
        m_pSection->ExecuteCommand(pAsk);
    }
    ASSERT_EQ(asker.m_Answers.size(), 1u);
    const CMessage& answer = *asker.m_Answers[0];
    EXPECT_EQ(answer.GetCommand(), "Answer(GetValue)");
    EXPECT_EQ(answer.GetSenderName(), "IOSECTION_1");
    EXPECT_EQ(answer.GetIntParam("ChildCount"), 1);
    EXPECT_NEAR(answer.GetFloatParam("EntrySpace"), 1.3, 1e-6) << "the back place is free";
    EXPECT_NEAR(answer.GetFloatParam("Time"), 2.0, 1e-6);
}

// A load the lift puts on the output place asks the job manager with priority 0: it is queued
// behind the jobs that were asked for before it, not ahead of them.
TEST_F(IOSectionTest, AnArrivingLoadQueuesItsJobBehindEarlierRequests)
{
    CQoremuDoc doc;
    auto* pManager = new CGLJobManager;
    pManager->m_strName = "JM1";
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    pManager->InitializeElement();
    CGLElement conveyor;
    conveyor.m_strName = "CONV1";
    AddNamedConnectionPair("JobRequestConnect1", &conveyor, pManager);
    AddNamedConnectionPair("JobRequestConnect1", m_pSection.get(), pManager);
    SendJobRequest("JobRequestConnect1", &conveyor, Box("EARLIER"), 0, std::string(), false);
    ASSERT_EQ(m_pSection->AcceptOutputLoad(Box("ARRIVING")), 1); // as the lift hands it on
    const auto& queue = pManager->GetJobQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->m_strRequesterName + " " + queue[1]->m_strRequesterName,
              "CONV1 IOSECTION_1");
    EXPECT_EQ(queue[1]->m_nPriority, 0);
    EXPECT_EQ(queue[1]->m_nJobKind, 1);
    RemoveNamedConnectionPair("JobRequestConnect1", &conveyor, pManager);
    RemoveNamedConnectionPair("JobRequestConnect1", m_pSection.get(), pManager);
}

TEST_F(IOSectionTest, TypeDefaultsFileIsTheOwnersOnly)
{
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection_profile.ini").string();
    std::filesystem::remove(strFile);
    SetProfileFileName(strFile);
    m_pSection->SetDoubleMode(1);
    m_pSection->ExchangeProfileDefaults(0); // a missing file is created and written
    struct stat st = {};
    ASSERT_EQ(::stat(strFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string strText;
    double d = 0;
    ASSERT_TRUE(ReadProfileValue("IOSection", strFile, "DoubleMode", strText, d));
    EXPECT_EQ(strText, "TRUE");
    ASSERT_TRUE(ReadProfileValue("IOSection", strFile, "Time", strText, d));
    EXPECT_EQ(strText, "2.000000");
    SetProfileFileName("");
    std::filesystem::remove(strFile);
}

// Type defaults read from a file that lacks some keys: the present ones set the section, the
// missing ones are written from what the section has now (DoubleMode on, Arrow off).
TEST_F(IOSectionTest, ReadingTypeDefaultsWritesTheMissingKeysFromTheSection)
{
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection_partial.ini").string();
    std::ofstream(strFile) << "[IOSection]\nLength=2.000000\n";
    SetProfileFileName(strFile);
    m_pSection->SetDoubleMode(1);
    m_pSection->SetShowMark1(0);
    m_pSection->ExchangeProfileDefaults(0);
    SetProfileFileName("");
    EXPECT_FLOAT_EQ(m_pSection->GetLength(), 2.0f);
    EXPECT_EQ(m_pSection->GetDoubleMode(), 1);
    EXPECT_EQ(m_pSection->GetShowMark1(), 0);
    for (const auto& [strKey, strWritten] :
         {std::pair<const char*, const char*>{"DoubleMode", "TRUE"},
          {"Arrow", "FALSE"},
          {"Width", "1.200000"}})
    {
        std::string strText;
        double d = 0;
        ASSERT_TRUE(ReadProfileValue("IOSection", strFile, strKey, strText, d)) << strKey;
        EXPECT_EQ(strText, strWritten) << strKey;
    }
    std::filesystem::remove(strFile);
}

namespace
{
using Bytes = std::vector<std::uint8_t>;
void PutInt(Bytes& b, std::size_t at, std::int32_t n)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
}
} // namespace

// Version 1 carries Speed as an integer and Form; version 3 no output load; newer is refused.
// A section added to a lift by its command takes the type defaults of the profile.
TEST(CGLIOSectionPlacing, TheAddCommandGivesTheSectionItsTypeDefaults)
{
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection_add.ini").string();
    std::filesystem::remove(strFile);
    WriteProfileFloat("IOSection", strFile, "Time", 5.5);
    WriteProfileBool("IOSection", strFile, "DoubleMode", true);
    WriteProfileFloat("IOSection", strFile, "Length", 0.9);
    SetProfileFileName(strFile);
    CQoremuDoc doc;
    CGLElement* pLift = CreateElementByClassName(CRuntimeRegistry::Global().Find("CGLElevator2"),
                                                 0.0f, 0.0f, 0.0f, "LIFT", 1, &doc);
    ASSERT_NE(pLift, nullptr);
    doc.AddElement(pLift, true);
    doc.SelectElement(pLift);
    ASSERT_TRUE(doc.OnCreationCommand(33116));
    CGLIOSection* pSection = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pS = dynamic_cast<CGLIOSection*>(p))
            pSection = pS;
    SetProfileFileName("");
    std::filesystem::remove(strFile);
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->GetParentDevice(), pLift);
    EXPECT_FLOAT_EQ(pSection->GetCycleTime(), 5.5f);
    EXPECT_EQ(pSection->GetDoubleMode(), 1);
    EXPECT_FLOAT_EQ(pSection->GetLength(), 0.9f);
    EXPECT_FLOAT_EQ(pSection->GetWidth(), 1.2f) << "a key the profile lacks keeps its default";
    doc.CloseDocument();
}

TEST_F(IOSectionTest, OlderRecordsReadAndNewerAreRefused)
{
    CGLIOSection s;
    s.SetInputRotation(1);
    s.SetInputRotationAngle(45.0f);
    const Bytes bytes = WriteRecordBytes(&s);
    CArchive nullRef;
    nullRef.WriteObject(nullptr);
    const std::size_t nNull = nullRef.GetBuffer().size();
    const std::size_t nVersion = bytes.size() - nNull - 8 - 4;
    ASSERT_EQ(bytes[nVersion], 4);
    {
        CArchive in(bytes);
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* pCopy = dynamic_cast<CGLIOSection*>(p.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetInputRotation(), 1);
        EXPECT_FLOAT_EQ(pCopy->GetInputRotationAngle(), 45.0f);
        EXPECT_EQ(WriteRecordBytes(pCopy), bytes);
    }
    {
        Bytes v3(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(nNull));
        PutInt(v3, nVersion, 3);
        CArchive in(v3);
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* pCopy = dynamic_cast<CGLIOSection*>(p.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetOutputLoad(), nullptr);
        EXPECT_FLOAT_EQ(pCopy->GetInputRotationAngle(), 45.0f);
    }
    {
        Bytes v1(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nVersion + 12));
        PutInt(v1, nVersion, 1);
        PutInt(v1, nVersion + 4, 3); // Speed 3 as an integer
        PutInt(v1, nVersion + 8, 2); // Form 2
        CArchive in(v1);
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* pCopy = dynamic_cast<CGLIOSection*>(p.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_FLOAT_EQ(pCopy->GetSpeed(), 3.0f);
        EXPECT_EQ(pCopy->GetForm(), 2);
        EXPECT_EQ(pCopy->GetInputRotation(), 0);
    }
    {
        Bytes newer = bytes;
        PutInt(newer, nVersion, 5);
        CArchive in(newer);
        EXPECT_THROW(in.ReadObject(nullptr), CArchiveException);
        LeaveLoadedToTest(in);
    }
}

// The end and centre points follow the section's place and the parent's turn without a drawing:
// the input end lies Length/2 behind the centre, the output end Length/2 ahead, at Height.
TEST_F(IOSectionTest, EndPointsFollowTheParentsFrameWithoutADrawing)
{
    CGLIOSection& s = *m_pSection;
    m_Lift.SetLocalX(10.0f);
    m_Lift.m_fPositionY = 5.0f;
    m_Lift.m_fPositionZ = 2.0f;
    s.SetLocalX(1.0f);
    s.m_fLength = 2.0f;
    s.m_fHeight = 0.5f;
    struct SCase
    {
        float fParentTurn, fOwnTurn;
        float aCentre[3], aIn[3], aOut[3]; // X, height, Y
    };
    // A turn of 90 degrees about the height axis takes local X to -Y.
    const SCase cases[] = {
        {0.0f, 0.0f, {11.0f, 2.5f, 5.0f}, {10.0f, 2.5f, 5.0f}, {12.0f, 2.5f, 5.0f}},
        {90.0f, 0.0f, {10.0f, 2.5f, 4.0f}, {10.0f, 2.5f, 5.0f}, {10.0f, 2.5f, 3.0f}},
        {90.0f, 180.0f, {10.0f, 2.5f, 4.0f}, {10.0f, 2.5f, 3.0f}, {10.0f, 2.5f, 5.0f}},
    };
    for (const SCase& c : cases)
    {
        m_Lift.m_fRotationZ = c.fParentTurn;
        s.m_fRotationZ = c.fOwnTurn;
        float p[3][3];
        s.GetLabelPosition(&p[0][0], &p[0][1], &p[0][2]);
        s.GetBoxMin(&p[1][0], &p[1][1], &p[1][2]);
        s.GetBoxMax(&p[2][0], &p[2][1], &p[2][2]);
        const float* want[3] = {c.aCentre, c.aIn, c.aOut};
        for (int n = 0; n < 3; ++n)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[n][k], want[n][k], 1e-4)
                    << "turns " << c.fParentTurn << "/" << c.fOwnTurn << " point " << n;
        EXPECT_NEAR(s.GetWorldPositionX(), c.aOut[0], 1e-4);
        EXPECT_NEAR(s.GetWorldPositionZ(), c.aOut[1], 1e-4);
        EXPECT_NEAR(s.GetWorldPositionY(), c.aOut[2], 1e-4);
    }
}

// A value query and a SetValue message read and write the section's Time and Speed; the
// property list ends with the section's own five, without the third colour.
TEST_F(IOSectionTest, TimeAndSpeedAreValuesOfTheSection)
{
    CGLIOSection& s = *m_pSection;
    CMessageParam in;
    in.SetFloat(3.5f);
    EXPECT_EQ(s.SetValue("Time", in), 1);
    in.SetFloat(0.75f);
    EXPECT_EQ(s.SetValue("Speed", in), 1);
    EXPECT_FLOAT_EQ(s.GetCycleTime(), 3.5f);
    EXPECT_FLOAT_EQ(s.GetSpeed(), 0.75f);
    CMessageParam out;
    ASSERT_EQ(s.GetValue("Time", out), 1);
    EXPECT_DOUBLE_EQ(out.GetDouble(), 3.5);
    ASSERT_EQ(s.GetValue("Speed", out), 1);
    EXPECT_DOUBLE_EQ(out.GetDouble(), 0.75);
    EXPECT_EQ(s.GetValue("ProcessTimeLength", out), 0);

    const CPropertyList& list = GetClassProperties(&s);
    std::vector<std::string> tail;
    for (int i = list.GetCount() - 5; i < list.GetCount(); ++i)
        tail.push_back(list.GetAt(i)->GetName());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"DoubleMode", "Time", "Speed", "Arrow", "InputRotation"}));
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "ParentDeviceName"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
    EXPECT_NE(list.Find("Color2B"), -1);
}

// "ChildCount" counts the loads on the three places; "EntrySpace" is the section's Length while
// the intake place (the back place in double mode) is free, else 0.
TEST_F(IOSectionTest, ChildCountAndEntrySpaceFollowThePlaces)
{
    CGLIOSection& s = *m_pSection;
    m_Lift.m_bReady = 0; // the loads stay
    auto values = [&s]
    {
        CMessageParam count, space;
        EXPECT_EQ(s.GetValue("ChildCount", count), 1);
        EXPECT_EQ(s.GetValue("EntrySpace", space), 1);
        return std::to_string(static_cast<int>(count.GetDouble())) + "/" +
               std::to_string(space.GetDouble()).substr(0, 3);
    };
    EXPECT_EQ(values(), "0/1.3");
    ASSERT_EQ(s.AddBox(Box("A")), 1);
    EXPECT_EQ(values(), "1/0.0") << "single: the front place is the intake";
    s.ResetHolding();
    s.SetDoubleMode(1);
    ASSERT_EQ(s.AddBox(Box("A")), 1);
    EXPECT_EQ(values(), "1/0.0") << "double: the back place is the intake";
    s.TransferStep(0.1f, 0, nullptr); // A moves to the front place
    EXPECT_EQ(values(), "1/1.3");
    ASSERT_EQ(s.AddBox(Box("B")), 1);
    ASSERT_EQ(s.AcceptOutputLoad(Box("C")), 1);
    EXPECT_EQ(values(), "3/0.0");
}

// A model saved while a delivered load waits out its Time on the output place is opened again:
// the load goes on to the next section after the time still left, as in the model left running.
TEST(CGLIOSectionReopened, ALoadSavedMidDwellLeavesWhenTheRunningOneDoes)
{
    CQoremuDoc doc;
    auto place = [&doc]()
    {
        std::string strName;
        const int n = doc.NewElementName("IOSECTION_", strName);
        auto* p = new CGLIOSection(0.0f, 0.0f, 0.0f, strName, n, &doc, nullptr);
        doc.AddElement(p, true);
        return p;
    };
    CGLIOSection* pFirst = place();
    CGLIOSection* pNext = place();
    pFirst->m_pNextDevice = pNext;
    std::string strBox;
    const int nBox = doc.NewElementName("BOX_", strBox);
    auto* pBox = new CGLBox(0, 0, 0, strBox, "B1", nBox, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr);
    pBox->SetDocument(&doc);
    doc.AddElement(pBox, true);
    ASSERT_EQ(pFirst->AcceptOutputLoad(pBox), 1);
    const float dt = 0.1f;
    for (int i = 0; i < 15; ++i)
        pFirst->TransferStep(dt, 0, nullptr);
    ASSERT_EQ(pFirst->GetOutputLoad(), pBox) << "Time 2 s is not over yet";

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
    CGLIOSection* pRead = nullptr;
    for (CGLElement* p : reopened.GetElements())
        if (p->GetName() == pFirst->GetName())
            pRead = dynamic_cast<CGLIOSection*>(p);
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetOutputLoad(), nullptr);
    int nSteps = 0, nStepsRead = 0;
    for (CGLIOSection* p : {pFirst, pRead})
    {
        int& n = p == pFirst ? nSteps : nStepsRead;
        while (p->GetOutputLoad() != nullptr && n < 100)
        {
            p->TransferStep(dt, 0, nullptr);
            ++n;
        }
    }
    EXPECT_LT(nSteps, 10);
    EXPECT_EQ(nStepsRead, nSteps);
    ASSERT_NE(pRead->m_pNextDevice, nullptr);
    ASSERT_NE(pRead->m_pNextDevice->m_pHeldObject1, nullptr);
    EXPECT_EQ(pRead->m_pNextDevice->m_pHeldObject1->GetName(), strBox);
    reopened.CloseDocument();
    doc.CloseDocument();
}

// A delivered load deleted by the user while it waits out its Time takes its waiting time along:
// the next load delivered waits the whole Time, as the first one would have.
TEST(CGLIOSectionDeleted, TheNextLoadWaitsItsWholeTimeAfterAWaitingOneIsDeleted)
{
    CQoremuDoc doc;
    auto placeSection = [&doc]()
    {
        std::string strName;
        const int n = doc.NewElementName("IOSECTION_", strName);
        auto* p = new CGLIOSection(0.0f, 0.0f, 0.0f, strName, n, &doc, nullptr);
        doc.AddElement(p, true);
        return p;
    };
    auto placeBox = [&doc]()
    {
        std::string strName;
        const int n = doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "B", n, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr);
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    };
    CGLIOSection* pSection = placeSection();
    CGLIOSection* pNext = placeSection();
    pSection->m_pNextDevice = pNext;
    CGLElement* pFirst = placeBox();
    ASSERT_EQ(pSection->AcceptOutputLoad(pFirst), 1);
    for (int i = 0; i < 15; ++i) // 1.5 s of the 2 s
        pSection->TransferStep(0.1f, 0, nullptr);
    doc.SelectElement(pFirst);
    DeleteSelection(&doc);
    ASSERT_EQ(pSection->GetOutputLoad(), nullptr);
    CGLElement* pSecond = placeBox();
    ASSERT_EQ(pSection->AcceptOutputLoad(pSecond), 1);
    int nSteps = 0;
    for (; pSection->GetOutputLoad() != nullptr && nSteps < 100; ++nSteps)
        pSection->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pNext->m_pHeldObject1, pSecond);
    EXPECT_GE(nSteps, 20) << "2 s in steps of 0.1 s";
    EXPECT_LE(nSteps, 21);
    doc.CloseDocument();
}

// A load taken on the input side asks the parent to come for it: to the section's place, at the
// top of its deck, by the section's name, for that load.
TEST_F(IOSectionTest, AnArrivingLoadTellsTheParentWhereToFetchIt)
{
    CGLIOSection& s = *m_pSection;
    s.SetLocalX(1.5f);
    s.m_fPositionZ = 0.7f;
    s.m_fPositionY = -2.0f;
    s.m_fHeight = 0.4f;
    ASSERT_EQ(s.AddBox(Box("L7")), 1);
    ASSERT_EQ(m_Lift.m_Requests.size(), 1u);
    const CMessage& m = *m_Lift.m_Requests[0];
    EXPECT_NEAR(m.GetFloatParam("m_fXDestination"), 1.5, 1e-6);
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination"), 1.1, 1e-6);
    EXPECT_NEAR(m.GetFloatParam("m_fZDestination"), -2.0, 1e-6);
    EXPECT_EQ(m.GetStringParam("m_strDestinationElementName"), "IOSECTION_1");
    EXPECT_EQ(m.GetIntParam("m_nMessageType"), 2);
    EXPECT_EQ(m.GetStringParam("m_strPalletName"), "L7");
}

// Without power nothing moves: a load on the input side stays although the parent is open, a
// delivered load stays although the next section has room and its time is long over.
TEST_F(IOSectionTest, ASectionWithoutPowerKeepsItsLoads)
{
    CGLIOSection& s = *m_pSection;
    CGLIOSection next(0.0f, 0.0f, 0.0f, "IOSECTION_2", 2, nullptr, nullptr);
    s.m_pNextDevice = &next;
    s.SetPower(0);
    ASSERT_EQ(s.AddBox(Box("IN")), 1);
    ASSERT_EQ(s.AcceptOutputLoad(Box("OUT")), 1);
    for (int i = 0; i < 50; ++i)
        s.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(m_Lift.m_Taken.empty());
    EXPECT_EQ(next.GetWorkCount(), 0);
    EXPECT_EQ(s.GetWorkCount(), 2);
    EXPECT_FLOAT_EQ(s.GetHoldingTime(), 0.0f) << "no time passes for the loads";
    s.SetPower(1);
    for (int i = 0; i < 25; ++i)
        s.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(next.GetWorkCount(), 1) << "powered again, the delivered load leaves first";
    EXPECT_TRUE(m_Lift.m_Taken.empty());
    next.ResetHolding();
}

// A section dragged in the world moves by the same world distance whichever way its lift is
// turned: its place is kept in the lift's frame.
TEST_F(IOSectionTest, ADragMovesTheSectionInTheWorldWhateverTheLiftsTurn)
{
    CGLIOSection& s = *m_pSection;
    for (const float fTurn : {0.0f, 90.0f, 180.0f, -30.0f})
    {
        SCOPED_TRACE(fTurn);
        m_Lift.m_fRotationZ = fTurn;
        s.SetLocalX(0.5f);
        s.m_fPositionY = 0.0f;
        float x0 = 0, z0 = 0, y0 = 0, x1 = 0, z1 = 0, y1 = 0;
        s.GetLabelPosition(&x0, &z0, &y0);
        s.MoveBy(1.0f, 0.0f, 2.0f);
        s.GetLabelPosition(&x1, &z1, &y1);
        EXPECT_NEAR(x1 - x0, 1.0f, 1e-4);
        EXPECT_NEAR(y1 - y0, 2.0f, 1e-4);
        EXPECT_NEAR(z1 - z0, 0.0f, 1e-4);
    }
}

// A section made while the profile has no "IOSection" section yet writes its defaults there, in
// the order the section reads them back.
TEST(CGLIOSectionDefaults, ANewSectionWritesItsDefaultsToTheProfile)
{
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection_new.ini").string();
    std::filesystem::remove(strFile);
    SetProfileFileName(strFile);
    CGLIOSection s;
    SetProfileFileName("");
    EXPECT_FLOAT_EQ(s.GetRotationZ(), -90.0f);
    EXPECT_FLOAT_EQ(s.GetHoldingTime(), 0.0f);
    EXPECT_EQ(s.GetInputRotation(), 0);
    EXPECT_FLOAT_EQ(s.GetInputRotationAngle(), 0.0f);
    EXPECT_EQ(s.GetOutputLoad(), nullptr);
    std::ifstream file(strFile);
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(file, strLine);)
        if (!strLine.empty())
            lines.push_back(strLine.back() == '\r' ? strLine.substr(0, strLine.size() - 1)
                                                   : strLine);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[IOSection]", "DoubleMode=FALSE", "Time=2.000000", "Length=1.300000",
                         "Height=0.300000", "Width=1.200000", "Color_1_Red=153",
                         "Color_1_Green=204", "Color_1_Blue=127", "Color_2_Red=102",
                         "Color_2_Green=102", "Color_2_Blue=229", "Form_1=1", "Arrow=TRUE"}));
    std::filesystem::remove(strFile);
}
