/*
 * Drives a crane in a rack of cells through text-named messages and through direct calls, then
 * checks what it answers, reports, queues and stores. The fixture joins a document, one crane and
 * two recording partners. A message goes in through ExecuteCommand with an origin name, and the
 * crane finds the partner of that name in its map and hands the answer to it. Pallet movements run
 * only when a test calls TransferStep, so a test first sets up cells, sections or subscriptions,
 * then steps the crane until it is idle, and only then reads the cells and the partner's messages.
 * The last tests build their own documents or work through the document's creation commands.
 */
#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Profile.h"
#include "tests/support/FindElements.h"
#include "tests/support/OpenedModel.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Keeps every message it is handed; it owns them.
class CPartner : public CGLElement
{
public:
    explicit CPartner(const std::string& strName) { m_strName = strName; }
    ~CPartner() override
    {
        // Messages stay alive until the partner is destroyed, so a test may go on reading an
        // earlier answer after later ones arrive.
        for (CMessage* p : m_Received)
            delete p;
    }
    void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
    // Holds pointers in order of arrival, so growth of the vector moves no message and references
    // such as `answer` stay valid.
    std::vector<CMessage*> m_Received;
};

// Builds a message as a partner would send it, with the same name as origin and sender. The origin
// decides who is answered, so it must match a key of the crane's partner map. The message comes
// from new, and no test deletes it after handing it to ExecuteCommand.
CMessage* Command(const std::string& strCommand, const std::string& strOrigin = "PARTNER",
                  const std::string& strEvent = "")
{
    auto* p = new CMessage;
    p->SetCommand(strCommand);
    p->SetOriginName(strOrigin);
    p->SetSenderName(strOrigin);
    p->SetEventName(strEvent);
    return p;
}

// A crane of 2 x 10 x 5 cells in a document, with two partners in its partner map.
class CraneCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLCrane;
        int nId = 0;
        // The document gives out the name and fills nId, so both are taken before the crane is
        // added.
        m_pCrane->m_strName = m_doc.NewElementName("CRANE_", &nId);
        m_pCrane->m_nId = nId;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        // The key must equal the origin name that Command() writes, because answers are addressed
        // by that name. The tests use "STRANGER" for a name left out of the map.
        m_pCrane->AddNeighbour("PARTNER", &m_partner);
        m_pCrane->AddNeighbour("SECOND", &m_second);
    }
    // Makes a pallet of the document with its location and bar code set, but puts it neither into
    // the rack nor onto the platform; the caller does that. The bank is 1 unless the caller
    // changes it afterwards, as the job maker test does for side 2.
    CGLElement* Pallet(int nBay, int nLevel, const std::string& strCode)
    {
        CGLElement* p = m_doc.CreatePallet();
        p->m_nBank = 1;
        p->m_nBay = nBay;
        p->m_nLevel = nLevel;
        p->m_strBarCode = strCode;
        return p;
    }
    // Puts a pallet onto the platform and lets the crane store it (no fork).
    void StoreThroughThePlatform(CGLElement* pPallet)
    {
        // Mode 0 runs the crane without a fork; a later test goes through modes 1 and 2 as well.
        m_pCrane->SetTrackMode(0);
        // A fatal failure here leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_TRUE(m_pCrane->AddBox(pPallet));
        // The limit of 4000 steps of 0.05, 200 units of simulated time, makes a crane that never
        // finishes fail the check below instead of hanging the test.
        for (int i = 0; i < 4000 && !m_pCrane->IsIdle(); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(m_pCrane->IsIdle());
    }
    CQoremuDoc m_doc;
    CPartner m_partner{"PARTNER"}, m_second{"SECOND"};
    CGLCrane* m_pCrane = nullptr;
};
} // namespace

TEST_F(CraneCommandTest, GetValueAndSetValueAnswerTheOriginPartner)
{
    // One pallet at 1-3-2 gives the list asked for below exactly one item.
    m_pCrane->AddRackPallet1(Pallet(3, 2, "A"));
    CMessage* pAsk = Command("GetValue");
    pAsk->SetVariableParam("BayCount");
    // A parameter that names no value of the crane comes back untouched in the answer, so its text
    // must survive the round trip.
    pAsk->SetStringParam("Unknown", "kept");
    pAsk->SetVariableParam("PalletRack1List");
    m_pCrane->ExecuteCommand(pAsk);
    // Fatal, because the next line indexes the vector and would read past its end if no answer had
    // come.
    ASSERT_EQ(m_partner.m_Received.size(), 1u);
    const CMessage& answer = *m_partner.m_Received[0];
    EXPECT_EQ(answer.GetCommand(), "Return(GetValue)");
    EXPECT_EQ(answer.GetIntParam("BayCount"), 10);
    EXPECT_EQ(answer.GetStringParam("Unknown"), "kept");
    EXPECT_EQ(answer.GetSenderName(), m_pCrane->m_strName);
    EXPECT_EQ(answer.GetText3(), "PARTNER");
    const CMessageParam* pList = answer.FindParam("PalletRack1List");
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetListCount(), 1);
    MessagePos pos = pList->GetFirstItemPosition();
    const CMessageParam* pItem = pList->GetNextItem(pos);
    EXPECT_EQ(pItem->GetItemName(), "Pallet");
    EXPECT_EQ(pItem->GetListCount(), 4); // name, bank, bay, level

    // Known values apply and leave the message; an unknown one stays marked and is answered.
    CMessage* pSet = Command("SetValue");
    pSet->SetBoolParam("Power", 0);
    // "Speed" is not a value the crane knows. The error answer keeps it with "UnknownParameter" as
    // its text, while the two known parameters of the same message still take effect.
    pSet->SetFloatParam("Speed", 1.0f);
    pSet->SetDoubleParam("CraneHorizontalSpeed", 1.25);
    m_pCrane->ExecuteCommand(pSet);
    EXPECT_EQ(m_pCrane->m_bPower, 0);
    // The first index of ProfileArray picks the motion, 1 for horizontal and 0 for vertical, and
    // the element is the speed band. Band 0 is the one written here.
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(1, 0, 0)[0], 1.25f);
    ASSERT_EQ(m_partner.m_Received.size(), 2u);
    const CMessage& error = *m_partner.m_Received[1];
    EXPECT_EQ(error.GetCommand(), "ERROR(SetValue)");
    EXPECT_EQ(error.GetStringParam("Speed"), "UnknownParameter");
    EXPECT_EQ(error.FindParam("Power"), nullptr);
    // Without an error nothing is answered.
    CMessage* pGood = Command("SetValue");
    pGood->SetBoolParam("Power", 1);
    m_pCrane->ExecuteCommand(pGood);
    EXPECT_EQ(m_pCrane->m_bPower, 1);
    EXPECT_EQ(m_partner.m_Received.size(), 2u);

    // Unknown words are answered with their error; an origin outside the map gets nothing.
    struct SCase
    {
        const char* pszCommand;
        const char* pszEvent;
        const char* pszAnswer;
    };
    // Each case sends a word the crane does not accept: first a command, then an event name for
    // each of the two kinds of subscription.
    for (const SCase& c : {SCase{"NoSuchCommand", "", "Error(Unknown Command)"},
                           SCase{"SetReportEvent", "Arrived", "Error(Unknown Report Event)"},
                           SCase{"SetUpdateEvent", "FinishStoring", "Error(Unknown Update Event)"}})
    {
        // The partner keeps earlier messages, so each case counts from the size it finds.
        const std::size_t n = m_partner.m_Received.size();
        m_pCrane->ExecuteCommand(Command(c.pszCommand, "PARTNER", c.pszEvent));
        ASSERT_EQ(m_partner.m_Received.size(), n + 1) << c.pszCommand;
        EXPECT_EQ(m_partner.m_Received.back()->GetCommand(), c.pszAnswer);
        // The error text is the part between the brackets. "Error(" has 6 characters and ")" one
        // more, so "Error(Unknown Command)" with 22 characters gives 15 from position 6: "Unknown
        // Command".
        EXPECT_EQ(m_partner.m_Received.back()->GetStringParam("ErrorInfo"),
                  std::string(c.pszAnswer).substr(6, std::string(c.pszAnswer).size() - 7));
        // The same wrong word from an unmapped origin must add nothing, neither to that origin nor
        // to PARTNER, so the count stays at n + 1.
        m_pCrane->ExecuteCommand(Command(c.pszCommand, "STRANGER", c.pszEvent));
        EXPECT_EQ(m_partner.m_Received.size(), n + 1);
    }
}

// Every named value a partner may ask for, with its type; the speeds are those of the band
// being edited, and a SetValue writes them there. The counts are read-only values.
TEST_F(CraneCommandTest, EachNamedValueAnswersWithItsTypeAndTheEditedBand)
{
    // A second band is needed so that index 1 can be the edited one and differ from band 0.
    m_pCrane->SetMotionBandCount(2, 1);
    m_pCrane->m_nEditProfileIndex = 1;
    // 1.5 and 0.25 are exact in binary, so the answer's text with six decimals can be compared as
    // a string.
    m_pCrane->ProfileArray(1, 0, 0)[1] = 1.5f;
    m_pCrane->ProfileArray(0, 0, 0)[1] = 0.25f;
    m_pCrane->SetCraneMode(3);
    // These sections are locals of the test and the crane only points at them, so both pointers
    // are set back to null before the test ends.
    CGLIOSection2 out1, in2;
    out1.m_strName = "OUT1";
    in2.m_strName = "IN2";
    m_pCrane->m_pOutputSection1 = &out1;
    // Only output 1 and input 2 are connected. The other two stay unset and must answer with an
    // empty name, which shows that the four names are not mixed up.
    m_pCrane->m_pInputSection2 = &in2;
    CGLElement* pPallet = m_doc.CreatePallet();
    pPallet->m_strName = "PAL";
    pPallet->SetLocation(2, 7, 4);
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pPallet));

    struct SCase
    {
        const char* pszName;
        const char* pszType;
        std::string strValue; // as the answer's text holds it
    };
    // The names must be spelled as the crane answers to them, "OututSection1Name" included.
    const SCase aCases[] = {
        {"CraneHorizontalSpeed", CMessageParam::TYPE_FLOAT, "1.500000"},
        {"CraneVerticalSpeed", CMessageParam::TYPE_FLOAT, "0.250000"},
        {"EntrySpace", CMessageParam::TYPE_FLOAT, "0.000000"},
        {"CraneMode", CMessageParam::TYPE_INTEGER, "3"},
        {"BankCount", CMessageParam::TYPE_INTEGER, "2"},
        {"LevelCount", CMessageParam::TYPE_INTEGER, "5"},
        {"Power", CMessageParam::TYPE_BOOL, "TRUE"},
        {"OututSection1Name", CMessageParam::TYPE_STRING, "OUT1"},
        {"OutputSection2Name", CMessageParam::TYPE_STRING, ""},
        {"InputSection1Name", CMessageParam::TYPE_STRING, ""},
        {"InputSection2Name", CMessageParam::TYPE_STRING, "IN2"},
    };
    // One message asks for everything, and one answer must bring all the values back, each under
    // the name it was asked by.
    CMessage* pAsk = Command("GetValue");
    for (const SCase& c : aCases)
        pAsk->SetVariableParam(c.pszName);
    pAsk->SetVariableParam("PalletRack2List");
    m_pCrane->ExecuteCommand(pAsk);
    ASSERT_EQ(m_partner.m_Received.size(), 1u);
    const CMessage& answer = *m_partner.m_Received[0];
    // The values are looked up by name, so their order in the answer does not matter here.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const CMessageParam* p = answer.FindParam(c.pszName);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetType(), c.pszType);
        EXPECT_EQ(p->GetString(), c.strValue);
    }
    const CMessageParam* pList = answer.FindParam("PalletRack2List");
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetType(), CMessageParam::TYPE_LIST);
    ASSERT_EQ(pList->GetListCount(), 1);
    MessagePos pos = pList->GetFirstItemPosition();
    const CMessageParam* pItem = pList->GetNextItem(pos);
    std::vector<std::string> fields;
    // GetNextItem moves f on to the next field, and the loop ends when f no longer holds a
    // position; that is why the header has no step.
    for (MessagePos f = pItem->GetFirstItemPosition(); f;)
    {
        const CMessageParam* pField = pItem->GetNextItem(f);
        fields.push_back(pField->GetItemName() + " " + pField->GetType() + " " +
                         pField->GetString());
    }
    // Here the order counts as well as the name, type and text. The pallet was placed at bank 2,
    // bay 7, level 4, three different numbers, so swapped fields would show.
    EXPECT_EQ(fields, (std::vector<std::string>{"PalletName STRING PAL", "Bank INTEGER 2",
                                                "Bay INTEGER 7", "Level INTEGER 4"}));

    // SetValue writes the edited band; a count is not to be set.
    CMessage* pSet = Command("SetValue");
    pSet->SetDoubleParam("CraneVerticalSpeed", 0.75);
    // BayCount can be asked for but not set, so it is refused while the speed in the same message
    // is taken.
    pSet->SetIntParam("BayCount", 12);
    m_pCrane->ExecuteCommand(pSet);
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(0, 0, 0)[1], 0.75f);
    // Band 0 keeps its 0.7, which shows that the write went only to band 1, the edited one.
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(0, 0, 0)[0], 0.7f);
    EXPECT_EQ(m_pCrane->GetBayCount(), 10);
    ASSERT_EQ(m_partner.m_Received.size(), 2u);
    EXPECT_EQ(m_partner.m_Received[1]->GetCommand(), "ERROR(SetValue)");
    EXPECT_EQ(m_partner.m_Received[1]->GetStringParam("BayCount"), "UnknownParameter");
    // A parameter that was applied is taken out of the message, so the error answer names only
    // what was refused.
    EXPECT_EQ(m_partner.m_Received[1]->FindParam("CraneVerticalSpeed"), nullptr);
    // Drops the pointers to the two local sections before they go out of scope.
    m_pCrane->m_pOutputSection1 = m_pCrane->m_pInputSection2 = nullptr;
}

TEST_F(CraneCommandTest, FinishStoringGoesToTheFirstSubscriberUntilReset)
{
    // The parameters added to a subscription are the fields the partner wants filled in each
    // report.
    CMessage* pFirst = Command("SetReportEvent", "PARTNER", "FinishStoring");
    for (const char* psz : {"BarCode", "Bank", "Bay", "Level"})
        pFirst->SetVariableParam(psz);
    m_pCrane->ExecuteCommand(pFirst);
    m_pCrane->ExecuteCommand(Command("SetReportEvent", "SECOND", "FinishStoring")); // ignored
    // Update subscriptions are kept in a list of their own, so SECOND is accepted here although
    // its report subscription was ignored.
    m_pCrane->ExecuteCommand(Command("SetUpdateEvent", "SECOND", "AddToWorkList"));
    EXPECT_EQ(m_pCrane->GetReportList().size(), 1u);
    EXPECT_EQ(m_pCrane->GetUpdateList().size(), 1u);

    // The pallet carries its target cell, 1-4-3, and the crane stores it there. The report must
    // give back the same numbers and the bar code.
    StoreThroughThePlatform(Pallet(4, 3, "BC7"));
    ASSERT_EQ(m_partner.m_Received.size(), 1u);
    const CMessage& report = *m_partner.m_Received[0];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetEventName(), "FinishStoring");
    EXPECT_EQ(report.GetStringParam("BarCode"), "BC7");
    EXPECT_EQ(report.GetIntParam("Bank"), 1);
    EXPECT_EQ(report.GetIntParam("Bay"), 4);
    EXPECT_EQ(report.GetIntParam("Level"), 3);
    EXPECT_EQ(report.GetSenderName(), m_pCrane->m_strName);
    EXPECT_TRUE(m_second.m_Received.empty());

    // Clears both kinds of subscription at once.
    m_pCrane->ExecuteCommand(Command("ResetMessage"));
    EXPECT_TRUE(m_pCrane->GetReportList().empty());
    EXPECT_TRUE(m_pCrane->GetUpdateList().empty());
    // Bay 5 is used because the first pallet still stands at 4-3. This storing completes too, but
    // the partner's count stays at 1 since nobody is subscribed any more.
    StoreThroughThePlatform(Pallet(5, 3, "BC8"));
    EXPECT_EQ(m_partner.m_Received.size(), 1u);
}

// Every put-down into the rack is reported once, with or without a fork, each report filled from
// the pallet just stored.
TEST_F(CraneCommandTest, EveryPutDownIntoTheRackIsReportedOnce)
{
    // One subscription serves the whole loop, so it must survive each report and be filled afresh
    // from the next pallet.
    CMessage* pSubscribe = Command("SetReportEvent", "PARTNER", "FinishStoring");
    for (const char* psz : {"BarCode", "Bay", "Level"})
        pSubscribe->SetVariableParam(psz);
    m_pCrane->ExecuteCommand(pSubscribe);
    // The cells and bar codes differ from case to case, so a report still holding the previous
    // pallet's values would fail.
    struct
    {
        int nTrackMode;
        int nBay, nLevel;
        const char* pszCode;
    } const aCases[] = {
        {0, 2, 1, "NO_FORK"},
        {1, 7, 4, "FORK"},
        {2, 9, 2, "SLIDING_FORK"},
    };
    std::size_t nReports = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCode);
        // The mode is changed only between jobs: each round ends with the crane checked to be
        // idle.
        m_pCrane->SetTrackMode(c.nTrackMode);
        CGLElement* pPallet = Pallet(c.nBay, c.nLevel, c.pszCode);
        ASSERT_TRUE(m_pCrane->AddBox(pPallet));
        for (int i = 0; i < 4000 && !m_pCrane->IsIdle(); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_TRUE(m_pCrane->IsIdle());
        // Comparing pointers shows that this very pallet reached its cell before its report is
        // looked at.
        ASSERT_EQ(m_pCrane->GetCell(1, c.nBay, c.nLevel), pPallet);
        // The expected count goes up by one for each case, so both a missing and a doubled report
        // fail here. The macro evaluates its argument once, so the increment is sound.
        ASSERT_EQ(m_partner.m_Received.size(), ++nReports);
        const CMessage& report = *m_partner.m_Received.back();
        EXPECT_EQ(report.GetCommand(), "ReportEvent");
        EXPECT_EQ(report.GetStringParam("BarCode"), c.pszCode);
        EXPECT_EQ(report.GetIntParam("Bay"), c.nBay);
        EXPECT_EQ(report.GetIntParam("Level"), c.nLevel);
    }
}

// A model saved with a subscription opens with it: the reopened crane reports its next storing
// to the first subscriber, filled as asked, and still takes no second subscriber for the event.
TEST_F(CraneCommandTest, ASubscriptionOutlivesSavingAndOpeningTheModel)
{
    RegisterAllClasses();
    CMessage* pFirst = Command("SetReportEvent", "PARTNER", "FinishStoring");
    for (const char* psz : {"BarCode", "Bay", "Level"})
        pFirst->SetVariableParam(psz);
    m_pCrane->ExecuteCommand(pFirst);
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, opened, strError)) << strError;
    auto* pCrane = FirstElementOf<CGLCrane>(opened);
    ASSERT_NE(pCrane, nullptr);
    // The reopened crane gets partners of its own, under the names used before saving, because the
    // stored subscription must find its receiver by name.
    CPartner partner{"PARTNER"}, second{"SECOND"};
    pCrane->AddNeighbour("PARTNER", &partner);
    pCrane->AddNeighbour("SECOND", &second);
    // The loaded subscription already holds this event, so SECOND is turned away and the list
    // keeps its single entry.
    pCrane->ExecuteCommand(Command("SetReportEvent", "SECOND", "FinishStoring"));
    ASSERT_EQ(pCrane->GetReportList().size(), 1u);

    pCrane->SetTrackMode(0);
    CGLElement* pPallet = opened.CreatePallet();
    // Stored at 1-6-2; the same bay and level must appear in the report below.
    pPallet->SetLocation(1, 6, 2);
    pPallet->m_strBarCode = "BC6";
    ASSERT_TRUE(pCrane->AddBox(pPallet));
    for (int i = 0; i < 4000 && !pCrane->IsIdle(); ++i)
        pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pCrane->GetCell(1, 6, 2), pPallet);
    ASSERT_EQ(partner.m_Received.size(), 1u);
    const CMessage& report = *partner.m_Received[0];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetStringParam("BarCode"), "BC6");
    EXPECT_EQ(report.GetIntParam("Bay"), 6);
    EXPECT_EQ(report.GetIntParam("Level"), 2);
    EXPECT_TRUE(second.m_Received.empty());
    // The two partners were declared after `opened` and are destroyed before it, so they are taken
    // out of the reopened crane's map while both sides still exist.
    pCrane->AddNeighbour("PARTNER", nullptr);
    pCrane->AddNeighbour("SECOND", nullptr);
}

TEST_F(CraneCommandTest, LoadsJobsAndCommandListsByCommand)
{
    // A box offered to a taken platform leaves the model again.
    m_pCrane->SetTrackMode(0);
    // The crane is not stepped in this test, so the box stays on the platform and the next load
    // finds it taken.
    m_pCrane->ExecuteCommand(Command("AddBox"));
    ASSERT_NE(m_pCrane->GetPlatformLoad(), nullptr);
    CGLElement* pFirst = m_pCrane->GetPlatformLoad();
    m_pCrane->ExecuteCommand(Command("AddBox"));
    EXPECT_EQ(m_pCrane->GetPlatformLoad(), pFirst);
    // A copy of the queue, so its size and pointer are not affected by the queue being drained
    // below.
    const CElementList removed = m_doc.GetRemovalQueue(); // removed after the current step
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_NE(removed[0], pFirst);
    // Empties the queue so that the pallet's check below again starts from zero.
    m_doc.DrainRemovalQueue();
    // So does a pallet.
    m_pCrane->ExecuteCommand(Command("AddPallet"));
    EXPECT_EQ(m_pCrane->GetPlatformLoad(), pFirst);
    ASSERT_EQ(m_doc.GetRemovalQueue().size(), 1u);
    // The cast needs a live object, so it is done before the queue is drained.
    EXPECT_NE(dynamic_cast<CGLPallet*>(m_doc.GetRemovalQueue()[0]), nullptr);
    m_doc.DrainRemovalQueue();

    // A command list runs its items in order, nested lists too.
    CMessage inner;
    inner.SetCommand("CommandList");
    CMessage add1;
    add1.SetCommand("AddPalletToRack1");
    // The nested command names cell 1-2-3, which is looked up once the outer list has run.
    add1.SetIntParam("Bank", 1);
    add1.SetIntParam("Bay", 2);
    add1.SetIntParam("Level", 3);
    auto* pItem = new CMessageParam;
    // An item of a command list must be a parameter of type submessage, carrying the whole
    // command, and is added under the list name "CommandList".
    pItem->SetType(CMessageParam::TYPE_SUBMESSAGE);
    ASSERT_TRUE(pItem->SetSubMessage(&add1));
    inner.AddListParamItem("CommandList", "Item", pItem);
    CMessage* pOuter = Command("CommandList");
    auto* pNested = new CMessageParam;
    pNested->SetType(CMessageParam::TYPE_SUBMESSAGE);
    ASSERT_TRUE(pNested->SetSubMessage(&inner));
    pOuter->AddListParamItem("CommandList", "Item", pNested);
    CMessage job;
    job.SetCommand("AddToWorkList");
    job.SetIntParam("m_nMessageType", 3);
    auto* pJob = new CMessageParam;
    pJob->SetType(CMessageParam::TYPE_SUBMESSAGE);
    ASSERT_TRUE(pJob->SetSubMessage(&job));
    // The outer list now holds the nested list first and the job second, so a crane that stopped
    // after the nested list would leave the job queue empty.
    pOuter->AddListParamItem("CommandList", "Item", pJob);
    m_pCrane->ExecuteCommand(pOuter);
    // One ExecuteCommand call did both: the nested list put the pallet into rack 1, and the job
    // waits in the queue because no step has run.
    ASSERT_EQ(m_pCrane->CountRackPallets(1), 1);
    EXPECT_NE(m_pCrane->GetCell(1, 2, 3), nullptr);
    ASSERT_EQ(m_pCrane->GetJobQueue().size(), 1u); // the job message itself is queued
    EXPECT_EQ(m_pCrane->GetJobQueue()[0]->GetCommand(), "AddToWorkList");

    m_pCrane->ExecuteCommand(Command("ClearPalletFromRack"));
    EXPECT_EQ(m_pCrane->CountRackPallets(1), 0);

    // An executed update leaves the pending works and is kept (as its text) under its work.
    m_pCrane->WorkIdMap()["W1"] = "pending";
    CMessage* pDone = Command("ExecUpdateEvent");
    pDone->SetStringParam("WorkID", "W1");
    m_pCrane->ExecuteCommand(pDone);
    EXPECT_EQ(m_pCrane->WorkIdMap().count("W1"), 0u);
    ASSERT_EQ(m_pCrane->WorkIdMap2().count("W1"), 1u);
    CMessage kept;
    // The kept entry is parsed back into a message and asked for its parameter, so the test does
    // not tie itself to the exact text.
    ASSERT_TRUE(kept.FromText(m_pCrane->WorkIdMap2()["W1"]));
    EXPECT_EQ(kept.GetStringParam("WorkID"), "W1");
}

TEST_F(CraneCommandTest, JobMakerPicksThePalletThatServesTheProduct)
{
    // Makes one case: a container holding a single carton of product A with nPieces pieces. One
    // container counts as one case in the checks below.
    auto container = [this](int nPieces)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode("A");
        pCarton->SetQuantity(nPieces);
        auto* pCase = new CGLOricon;
        pCase->SetDocument(&m_doc);
        m_doc.AddElement(pCase, true);
        pCase->AddBox(pCarton);
        return pCase;
    };
    // Puts a pallet with the given cases into one rack side at level 1. {4, 4, 4} means three
    // cases with 12 pieces in all.
    auto pallet = [&](int nBank, int nBay, const std::string& strCode, std::vector<int> cases)
    {
        CGLElement* p = Pallet(nBay, 1, strCode);
        // Pallet() always sets bank 1, so the bank is corrected here before the pallet is added to
        // its side.
        p->m_nBank = nBank;
        for (int n : cases)
            p->AddBox(container(n));
        // A non-fatal check, since the fatal kind needs a function returning void and this lambda
        // returns the pallet.
        EXPECT_TRUE(nBank == 1 ? m_pCrane->AddRackPallet1(p) : m_pCrane->AddRackPallet2(p));
        return p;
    };
    // Side 1 pallets with 3 and 5 cases of A, side 2 one with 2 cases.
    pallet(1, 1, "S1A", {4, 4, 4});
    pallet(1, 2, "S1B", {1, 1, 1, 1, 1});
    pallet(2, 3, "S2", {6, 7});
    // The results start at 9, a value none of the checks expects, so one that was never written is
    // noticed.
    int nReserved = 9, nOn = 9, nMissingCases = 9, nMissingPieces = 9;
    std::string strCode;
    // Four cases are wanted and the pallets hold 3, 5 and 2. S2 with the fewest is chosen, and 4 -
    // 2 leaves 2 cases missing.
    ASSERT_EQ(m_pCrane->MakeJobForProduct("OUT", "OUTER_COUNT", "A", 4, 0, nReserved, nOn,
                                          nMissingCases, nMissingPieces, strCode),
              1);
    EXPECT_EQ(strCode, "S2");
    EXPECT_EQ(nMissingCases, 2);
    EXPECT_EQ(nReserved, 0);
    ASSERT_EQ(m_pCrane->GetJobQueue().size(), 1u);
    // The job carries the chosen pallet's cell, bank 2 and bay 3, and the section name. The key
    // "m_strIOSecitionName" must be spelled exactly so to be found.
    const CMessage& job = *m_pCrane->GetJobQueue()[0];
    EXPECT_EQ(job.GetIntParam("m_nMessageType"), 6);
    EXPECT_EQ(job.GetIntParam("m_nCraneBankDestination"), 2);
    EXPECT_EQ(job.GetIntParam("m_nCraneBayDestination"), 3);
    EXPECT_EQ(job.GetStringParam("m_strIOSecitionName"), "OUT");

    // By pieces: the pallet with the smallest case (side 1's cases of 1), with its total.
    ASSERT_EQ(m_pCrane->MakeJobForProduct("OUT", "PIECES", "A", 0, 8, nReserved, nOn, nMissingCases,
                                          nMissingPieces, strCode),
              1);
    EXPECT_EQ(strCode, "S1B");
    EXPECT_EQ(nOn, 5);
    EXPECT_EQ(nMissingPieces, 3);
    // A product no pallet holds queues nothing.
    EXPECT_EQ(m_pCrane->MakeJobForProduct("OUT", "OUTER_COUNT", "Z", 1, 0, nReserved, nOn,
                                          nMissingCases, nMissingPieces, strCode),
              0);
    EXPECT_EQ(m_pCrane->MakeJobForBarcode("OUT", "S1A"), 1);
    EXPECT_EQ(m_pCrane->MakeJobForBarcode("OUT", "none"), 0);
    // One job each from the case count, the piece count and the bar code "S1A". The two calls that
    // returned 0 added none.
    EXPECT_EQ(m_pCrane->GetJobQueue().size(), 3u);

    // The stock count finds the product on every pallet, under the rack locations.
    m_pCrane->SetJobArea("WH");
    std::vector<std::string> where;
    // 3 x 4 on S1A, 5 x 1 on S1B and 6 + 7 on S2, 30 pieces in all. The jobs queued above do not
    // lower the count, since no pallet has moved yet.
    EXPECT_EQ(m_pCrane->CountProductInRacks("A", "", "", where), 12 + 5 + 13);
    // A location is the job area, bank, bay and level, with two digits for each number. Side 1
    // comes before side 2.
    EXPECT_EQ(where, (std::vector<std::string>{"WH-01-01-01", "WH-01-02-01", "WH-02-03-01"}));

    // Equal counts on both sides: by cases, side 2 when side 1 holds more pallets; by pieces,
    // side 1 when its smallest case is not larger, else side 2.
    struct SCase
    {
        const char* pszKind;
        std::vector<std::vector<int>> side1, side2; // the pieces of each case, per pallet
        const char* pszChosen;
    };
    // By cases, two pallets against one choose B1, and one against two choose A1. By pieces,
    // smallest cases of 2 and 1 choose B1, while 2 and 2 are equal and stay with side 1, A1.
    const SCase aCases[] = {
        {"OUTER_COUNT", {{1, 1}, {3, 3}}, {{2, 2}}, "B1"},
        {"OUTER_COUNT", {{1, 1}}, {{2, 2}, {3, 3}}, "A1"},
        {"PIECES", {{2, 5}}, {{2, 1, 1}}, "B1"},
        {"PIECES", {{2, 5}}, {{2, 9}}, "A1"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszKind << " " << c.pszChosen);
        // The racks are emptied so that pallets of the previous case cannot be chosen. Jobs
        // already queued remain, so only the returned bar code is compared.
        m_pCrane->ClearRack();
        for (int nSide = 1; nSide <= 2; ++nSide)
        {
            // Each pallet is named by its side and place, A1 and A2 on side 1, B1 and B2 on side
            // 2, and stands in the bay of the same number.
            const auto& pallets = nSide == 1 ? c.side1 : c.side2;
            for (std::size_t i = 0; i < pallets.size(); ++i)
                pallet(nSide, static_cast<int>(i) + 1,
                       std::string(1, nSide == 1 ? 'A' : 'B') + std::to_string(i + 1), pallets[i]);
        }
        // Both a case count and a piece count of 1 are passed, so the same call serves either
        // kind.
        ASSERT_EQ(m_pCrane->MakeJobForProduct("OUT", c.pszKind, "A", 1, 1, nReserved, nOn,
                                              nMissingCases, nMissingPieces, strCode),
                  1);
        EXPECT_EQ(strCode, c.pszChosen);
    }
}

TEST_F(CraneCommandTest, TypeDefaultsSectionIsWrittenAndReadBack)
{
    // The process id in the name keeps test runs going on at the same time from sharing one file.
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_crane_profile_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strFile);
    // The profile file name is a setting shared beyond this test, so the old one is kept and put
    // back at the end.
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    m_pCrane->ExchangeProfileDefaults(0); // no file yet: made with the built-in values
    // The file is read directly below, past the profile functions, so values still held in the
    // cache must be written out first.
    FlushProfileCache();
    std::vector<std::string> keys;
    {
        std::ifstream in(strFile);
        std::string strLine;
        bool bIn = false;
        while (std::getline(in, strLine))
        {
            // getline drops only the line feed, so a carriage return would otherwise stay at the
            // end and spoil the comparisons.
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            // A section header switches collecting on for [Crane] and off for any other, so keys
            // of other sections are not counted.
            if (!strLine.empty() && strLine[0] == '[')
                bIn = strLine == "[Crane]";
            else if (bIn && strLine.find('=') != std::string::npos)
                keys.push_back(strLine);
        }
    }
    ASSERT_EQ(keys.size(), 40u);
    // The file holds speeds per minute and the crane per second: its vertical speed of 0.7 is
    // written as 0.7 x 60 = 42. The first and last keys also fix the order of writing.
    EXPECT_EQ(keys.front(), "CraneVerticalSpeed=42.000000");
    for (const char* psz :
         {"CraneBaseLength=1.700000", "Rack1stLevelHeight=0.275000", "BayCount=10", "LevelCount=5",
          "Color_1_Red=178", "Color_3_Blue=25", "Color_4_Blue=204", "Color_5_Green=25", "Form_2=1",
          "Form_3=1", "Rack1Visible=TRUE"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), psz), keys.end()) << psz;
    EXPECT_EQ(keys.back(), "Rack2Visible=TRUE");

    // Values in the file reach a crane that reads the section.
    struct SCase
    {
        const char* pszKey;
        const char* pszValue;
    };
    for (const SCase& c :
         {SCase{"CraneVerticalSpeed", "30"}, SCase{"Color_4_Red", "255"}, SCase{"Form_2", "1"},
          SCase{"LevelCount", "7"}, SCase{"Rack2Visible", "FALSE"}})
        WriteProfileString(strFile, "Crane", c.pszKey, c.pszValue);
    // Set away from 0 first, so that the 0 checked below can come only from reading the file.
    m_pCrane->m_nForm2 = 3;
    m_pCrane->ExchangeProfileDefaults(0);
    // 30 in the file becomes 30 / 60 = 0.5.
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(0, 0, 0)[0], 0.5f);
    // Colours are 0 to 255 in the file and 0 to 1 in the crane, so 255 becomes 1.0.
    EXPECT_FLOAT_EQ(m_pCrane->m_Color4[0], 1.0f);
    // The file counts the forms from 1 and the member from 0, so Form_2=1 is read as 0.
    EXPECT_EQ(m_pCrane->m_nForm2, 0);
    EXPECT_EQ(m_pCrane->m_bRack2Visible, 0);
    EXPECT_EQ(m_pCrane->GetCellCount(), 2 * 10 * 7); // the cells follow the counts
    // Seven levels give eight positions, one more than the level count.
    EXPECT_EQ(m_pCrane->GetLevelPositions().size(), 8u);
    // A count of 0 in the file is taken as a record or the property takes it.
    WriteProfileString(strFile, "Crane", "BayCount", "0");
    m_pCrane->ExchangeProfileDefaults(0);
    EXPECT_EQ(m_pCrane->GetBayCount(), 0);
    // With no bays the product 2 x 0 x 7 is 0, so the cells of the earlier count must be gone.
    EXPECT_EQ(m_pCrane->GetCellCount(), 0);
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

TEST_F(CraneCommandTest, WaitingJobsAreReadOnceAndForgetADeletedEntry)
{
    auto* pDock = new CGLElement;
    pDock->m_strName = "DOCK";
    m_doc.AddElement(pDock, true);
    pDock->SetParentLink(m_pCrane);
    // No usable cell: a storing job finds its entry and waits.
    m_pCrane->SetRelocateIfBlocked(0);
    m_pCrane->m_nInstructionMode = 1;
    // Disables all 2 x 10 x 5 = 100 cells. Bank, bay and level are numbered from 1.
    for (int b = 1; b <= 2; ++b)
        for (int y = 1; y <= 10; ++y)
            for (int l = 1; l <= 5; ++l)
                m_pCrane->SetCellMarks(b, y, l, CRANE_CELL_DISABLED);
    auto* pJob = new CMessage;
    pJob->SetIntParam("m_nMessageType", 2);
    pJob->SetIntParam("m_nPriority", 4);
    // The job names its entry by text only; the element itself is looked up later, when the crane
    // is stepped.
    pJob->SetStringParam("m_strDestinationElementName", "DOCK");
    m_pCrane->ReceiveTransportInstruction(pJob);
    // The heads run alongside the job queue and hold what was read from each message. Type,
    // priority and entry name are already there before the first step.
    ASSERT_EQ(m_pCrane->GetJobHeads().size(), 1u);
    const CGLCrane::SQueuedJob& job = m_pCrane->GetJobHeads()[0];
    EXPECT_EQ(job.nType, 2);
    EXPECT_EQ(job.nPriority, 4);
    EXPECT_EQ(job.strEntry, "DOCK");
    // A few steps let the crane try the job several times. With no cell to store into, it must
    // stay idle and keep the job queued.
    for (int i = 0; i < 3; ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    EXPECT_TRUE(m_pCrane->IsIdle());
    ASSERT_EQ(m_pCrane->GetJobQueue().size(), 1u);
    EXPECT_EQ(m_pCrane->GetJobHeads()[0].pEntry, pDock); // found once, kept
    // Tells the crane directly that the dock is going, while the dock itself still exists. The
    // head must drop its pointer, or a later step would use a deleted element.
    m_pCrane->OnElementDeleted(pDock);
    EXPECT_EQ(m_pCrane->GetJobHeads()[0].pEntry, nullptr);
    // Unlinks the dock from the crane again before the document is torn down.
    pDock->SetParentLink(nullptr);
}

// A retrieval takes a pallet out of the rack and hands it to the output section, whichever rack
// side holds it: a pallet added to side 2 without a location has the storing rule's first cell,
// in bank 1, and one may be added to a side with the other bank's cell. Such a pallet stayed in
// the rack while it rode on the platform, and the crane never ended the job.
TEST(CraneRetrieval, APalletLeavesTheRackWhicheverSideHoldsIt)
{
    struct SCase
    {
        const char* pszCommand;
        int nBank, nBay, nLevel; // given with the command; 0 none
        int nAtBank, nAtBay, nAtLevel;
    };
    // The first case gives no location and expects cell 1-1-1 although the pallet is added to side
    // 2. The second puts a bank 2 cell on side 1. The third is the plain case, where side and bank
    // agree.
    const SCase aCases[] = {
        {"AddPalletToRack2", 0, 0, 0, 1, 1, 1},
        {"AddPalletToRack1", 2, 3, 2, 2, 3, 2},
        {"AddPalletToRack2", 2, 4, 1, 2, 4, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.pszCommand << " " << c.nBank << "-" << c.nBay << "-" << c.nLevel);
        // A fresh document for each case, so every retrieval starts with an empty rack, platform
        // and section.
        CQoremuDoc doc;
        auto* pCrane = new CGLCrane;
        pCrane->m_strName = "SC1";
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->SetDocument(&doc);
        doc.AddElement(pOut, true);
        // Direction 1 makes this an output section, the kind a retrieval hands its pallet to.
        pOut->SetDirection(1);
        pOut->SetMode(1);
        pOut->SetCapacity(2);
        ASSERT_TRUE(pCrane->AttachIOSection(pOut));
        pCrane->SetTrackMode(0);
        CMessage* pAdd = Command(c.pszCommand);
        // Bank 0 stands for no location: the parameters are left out altogether, so the crane has
        // to choose the cell.
        if (c.nBank != 0)
        {
            pAdd->SetIntParam("Bank", c.nBank);
            pAdd->SetIntParam("Bay", c.nBay);
            pAdd->SetIntParam("Level", c.nLevel);
        }
        pCrane->ExecuteCommand(pAdd);
        ASSERT_EQ(pCrane->GetWorkCount(), 1);
        // The pointer is kept so that the pallet arriving in the section can be compared with the
        // one stored.
        const CGLElement* pPallet = pCrane->GetCell(c.nAtBank, c.nAtBay, c.nAtLevel);
        ASSERT_NE(pPallet, nullptr);

        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nCraneBankDestination", c.nAtBank);
        pJob->SetIntParam("m_nCraneBayDestination", c.nAtBay);
        pJob->SetIntParam("m_nCraneLevelDestination", c.nAtLevel);
        pCrane->ReceiveTransportInstruction(pJob);
        pCrane->TransferStep(0.05f, 0, nullptr);
        // The crane must have taken up the job on this first step. If it were still idle, the loop
        // below would end at once without a retrieval.
        ASSERT_FALSE(pCrane->IsIdle());
        for (int i = 0; i < 4000 && !pCrane->IsIdle(); ++i)
            pCrane->TransferStep(0.05f, 0, nullptr);
        EXPECT_TRUE(pCrane->IsIdle());
        // The pallet must now be in one place only: gone from the work count, the cell and the
        // platform, and listed once in the section.
        EXPECT_EQ(pCrane->GetWorkCount(), 0);
        EXPECT_EQ(pCrane->GetCell(c.nAtBank, c.nAtBay, c.nAtLevel), nullptr);
        EXPECT_EQ(pCrane->GetPlatformLoad(), nullptr);
        ASSERT_EQ(pOut->m_WorkList.size(), 1u);
        EXPECT_EQ(pOut->m_WorkList[0], pPallet);
    }
}

// A retrieval that hands its pallet to an IO section reports it to the subscriber of
// "FinishShippingToIOSection" once, filled from the pallet; the storing subscriber hears nothing.
TEST_F(CraneCommandTest, AHandOverToAnIOSectionIsReportedFilledFromThePallet)
{
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    pOut->SetDirection(1);
    pOut->SetMode(1);
    pOut->SetCapacity(2);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
    m_pCrane->SetTrackMode(0);
    CGLElement* pPallet = Pallet(6, 2, "BC9");
    pPallet->m_strName = "PAL9";
    ASSERT_TRUE(m_pCrane->AddRackPallet1(pPallet));
    CMessage* pShip = Command("SetReportEvent", "PARTNER", "FinishShippingToIOSection");
    // PalletName is asked for besides the bar code, so the two get different texts, "PAL9" and
    // "BC9", to show a mix-up.
    for (const char* psz : {"BarCode", "PalletName", "Bank", "Bay", "Level"})
        pShip->SetVariableParam(psz);
    m_pCrane->ExecuteCommand(pShip);
    // SECOND subscribes to a different event, so it is accepted, but a hand-over must not reach
    // it.
    m_pCrane->ExecuteCommand(Command("SetReportEvent", "SECOND", "FinishStoring"));

    auto* pJob = new CMessage;
    pJob->SetIntParam("m_nMessageType", 3);
    pJob->SetIntParam("m_nCraneBankDestination", 1);
    pJob->SetIntParam("m_nCraneBayDestination", 6);
    pJob->SetIntParam("m_nCraneLevelDestination", 2);
    m_pCrane->ReceiveTransportInstruction(pJob);
    m_pCrane->TransferStep(0.05f, 0, nullptr);
    // As in the retrieval test, the job has to be under way before the waiting loop starts.
    ASSERT_FALSE(m_pCrane->IsIdle());
    for (int i = 0; i < 4000 && !m_pCrane->IsIdle(); ++i)
        m_pCrane->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pOut->m_WorkList.size(), 1u);
    ASSERT_EQ(m_partner.m_Received.size(), 1u);
    const CMessage& report = *m_partner.m_Received[0];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetEventName(), "FinishShippingToIOSection");
    EXPECT_EQ(report.GetSenderName(), m_pCrane->m_strName);
    EXPECT_EQ(report.GetStringParam("BarCode"), "BC9");
    EXPECT_EQ(report.GetStringParam("PalletName"), "PAL9");
    EXPECT_EQ(report.GetIntParam("Bank"), 1);
    EXPECT_EQ(report.GetIntParam("Bay"), 6);
    EXPECT_EQ(report.GetIntParam("Level"), 2);
    EXPECT_TRUE(m_second.m_Received.empty());
}

// A new speed given by SetValue waits for the next move: the crane already travelling to a
// pallet keeps its speed to the cell, as a crane left alone does, and only its next empty travel
// is faster.
TEST(CraneSpeedValue, ANewTravelSpeedTakesEffectAtTheNextMoveStart)
{
    // One complete line, crane and output section in a document of its own. Two equal lines are
    // run side by side so that the untouched one is the measure for the other.
    struct SLine
    {
        CQoremuDoc doc;
        CGLCrane* pCrane = nullptr;
        CGLIOSection2* pOut = nullptr;
    };
    // Returns void so that fatal checks may be used inside. Such a failure leaves only the lambda,
    // which is why the test asks HasFatalFailure after both calls.
    auto build = [](SLine& line)
    {
        line.pCrane = new CGLCrane;
        line.pCrane->m_strName = "SC1";
        line.pCrane->SetDocument(&line.doc);
        line.doc.AddElement(line.pCrane, true);
        auto* pOut = line.pOut = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->SetDocument(&line.doc);
        line.doc.AddElement(pOut, true);
        pOut->SetDirection(1);
        pOut->SetMode(1);
        pOut->SetCapacity(2);
        ASSERT_TRUE(line.pCrane->AttachIOSection(pOut));
        line.pCrane->SetTrackMode(0);
        // Bays 10 and 9 each get a pallet and a retrieval job, queued in that order, so that both
        // empty travels are long enough to compare.
        for (int nBay : {10, 9})
        {
            CGLElement* p = line.doc.CreatePallet();
            p->SetLocation(1, nBay, 1);
            ASSERT_TRUE(line.pCrane->AddRackPallet1(p));
            auto* pJob = new CMessage;
            pJob->SetIntParam("m_nMessageType", 3);
            pJob->SetIntParam("m_nCraneBankDestination", 1);
            pJob->SetIntParam("m_nCraneBayDestination", nBay);
            pJob->SetIntParam("m_nCraneLevelDestination", 1);
            line.pCrane->ReceiveTransportInstruction(pJob);
        }
    };
    SLine changed, alone;
    build(changed);
    build(alone);
    if (::testing::Test::HasFatalFailure())
        return;
    // Steps each crane spends on the empty travel of each job (state 13).
    int anTravel[2][2] = {{0, 0}, {0, 0}};
    // Index of the empty travel each crane is on or has last made: -1 before the first, 0 for bay
    // 10, 1 for bay 9.
    int nJob[2] = {-1, -1};
    // The mode after the previous step, needed to notice the moment a crane enters state 13.
    int nMode[2] = {0, 0};
    const float fOld = changed.pCrane->ProfileArray(1, 0, 0)[0];
    // Being idle alone is not enough, since a crane is also idle before its first job and may be
    // between two; both must have started their second travel.
    auto done = [&]
    { return nJob[0] == 1 && nJob[1] == 1 && changed.pCrane->IsIdle() && alone.pCrane->IsIdle(); };
    for (int i = 0; i < 8000 && !done(); ++i)
    {
        SLine* aLines[2] = {&changed, &alone};
        for (int k = 0; k < 2; ++k)
        {
            aLines[k]->pCrane->TransferStep(0.05f, 0, nullptr);
            // The section passes each pallet on, so the next retrieval finds it free.
            if (aLines[k]->pCrane->IsIdle() && !aLines[k]->pOut->m_WorkList.empty())
                aLines[k]->doc.RemoveElement(aLines[k]->pOut->m_WorkList.front(), 1);
            const int nNow = aLines[k]->pCrane->GetCraneMode();
            // Counts a new travel only on the change into state 13, not on each step spent in it.
            if (nNow == 13 && nMode[k] != 13)
                ++nJob[k];
            // The step that enters the state is counted as well, in the slot of the current job.
            if (nNow == 13 && nJob[k] >= 0 && nJob[k] < 2)
                ++anTravel[k][nJob[k]];
            nMode[k] = nNow;
        }
        // The speed is changed after five steps of the first travel, when the crane is surely
        // moving. The distance check makes certain the cell is still more than 1.0 away.
        if (nJob[0] == 0 && anTravel[0][0] == 5)
        {
            ASSERT_GT(std::fabs(changed.pCrane->GetTravelPosition() -
                                changed.pCrane->TravelPositionOfBay()),
                      1.0f)
                << "still on its way to the first pallet";
            CMessage* pSet = Command("SetValue");
            pSet->SetDoubleParam("CraneHorizontalSpeed", 4.0 * fOld);
            changed.pCrane->ExecuteCommand(pSet);
        }
        // While both cranes are on their first job they must stand at the same place after each
        // step, before and after the change. This covers the way back with the pallet as well as
        // the empty travel.
        if (nJob[0] == 0 && nJob[1] == 0)
        {
            EXPECT_FLOAT_EQ(changed.pCrane->GetTravelPosition(), alone.pCrane->GetTravelPosition())
                << "step " << i;
        }
    }
    // The loop may also have ended at its step limit, so it is confirmed that both cranes reached
    // the second travel before the counts are compared.
    ASSERT_EQ(nJob[0], 1);
    ASSERT_EQ(nJob[1], 1);
    EXPECT_EQ(anTravel[0][0], anTravel[1][0]) << "the move under way kept its speed";
    EXPECT_LT(anTravel[0][1], anTravel[1][1]) << "the next one is faster";
    // The value is stored in the profile as given, so the unchanged first move is not the result
    // of a lost SetValue.
    EXPECT_FLOAT_EQ(changed.pCrane->ProfileArray(1, 0, 0)[0], 4.0f * fOld);
}

// The in and out section commands put each new section on the selected crane's side: an input
// section 1.3 m ahead of it and an output section 1.3 m behind, both 0.8 m across the aisle at
// the height of the first floor and turned round to face the crane.
TEST_F(CraneCommandTest, AddedInAndOutSectionsStandEitherSideOfTheCraneTurnedToIt)
{
    // Two different floors, so a section set at 6.0 instead of the first floor's 2.5 would be
    // noticed.
    m_doc.SetFloorElevations({2.5, 6.0});
    // The creation commands work on the selected element, so the crane has to be selected first.
    m_doc.SelectElement(m_pCrane);
    ASSERT_TRUE(m_doc.OnCreationCommand(33332));
    ASSERT_TRUE(m_doc.OnCreationCommand(33590));
    ASSERT_EQ(m_pCrane->GetIOSectionList().size(), 2u);
    struct SCase
    {
        int nDirection;
        float fAlong;
    };
    // In the order of the two commands above, which is also the order of the crane's section list:
    // direction 0 ahead at +1.3, direction 1 behind at -1.3.
    const SCase cases[] = {{0, 1.3f}, {1, -1.3f}};
    // Read from a newly made section instead of being written as a number, so the check below
    // tests only the half turn added to it.
    const float fNewTurn = CGLIOSection2().m_fRotationZ; // a section's own heading when made
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        auto* p = dynamic_cast<CGLIOSection2*>(m_pCrane->GetIOSectionList()[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDirection(), cases[i].nDirection);
        EXPECT_EQ(p->GetParentDevice(), m_pCrane);
        EXPECT_FLOAT_EQ(p->GetLocalX(), cases[i].fAlong);
        EXPECT_FLOAT_EQ(p->m_fPositionZ, 2.5f);
        EXPECT_FLOAT_EQ(p->m_fPositionY, 0.8f);
        EXPECT_FLOAT_EQ(p->m_fRotationZ, fNewTurn + 180.0f);
        EXPECT_FLOAT_EQ(p->m_fRotationX, 0.0f);
        EXPECT_FLOAT_EQ(p->m_fRotationY, 0.0f);
        EXPECT_EQ(p->m_bPlacedDevice, 0);
    }
}
