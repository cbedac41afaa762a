#include "../../support/TestElements.h"
#include "ConveyerTestKit.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/JobRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
CMessage* NewMessage(const std::string& strCommand, const std::string& strOrigin = "PARTNER",
                     const std::string& strEvent = "")
{
    auto* p = new CMessage;
    p->SetCommand(strCommand);
    p->SetOriginName(strOrigin);
    p->SetEventName(strEvent);
    return p;
}

struct CCommandModel : CConveyerModel
{
    CCommandModel()
    {
        m_pConv = AddConveyer("C");
        m_pPartner = Add(new CTestPartner("PARTNER"));
        m_pConv->AddNeighbour("PARTNER", m_pPartner);
    }
    // Puts a load on and lets the conveyor carry it away from the entry.
    CTestLoad* Arrive(const std::string& strName)
    {
        CTestLoad* p = AddLoad(strName);
        EXPECT_TRUE(m_pConv->AddBox(p));
        for (CGLElement* pOld : m_pConv->m_WorkList)
            pOld->SetLocalX(pOld->GetLocalX() + 0.45f);
        return p;
    }
    CGLConveyer* m_pConv;
    CTestPartner* m_pPartner;
};
} // namespace

TEST(CGLConveyerCommands, GetValueAnswersTheOriginPartnerWithTheConveyorsValues)
{
    CCommandModel model;
    CTestLoad* pLoad = model.Arrive("L1");
    pLoad->m_strDestination = "DEST7";
    pLoad->SetLocalX(1.9f); // overhangs the end by 0.1
    CMessage* pAsk = NewMessage("GetValue");
    for (const char* psz : {"ChildCount", "RemainSpace", "ChildHeadDest", "Speed", "EntrySpace"})
        pAsk->SetVariableParam(psz);
    model.m_pConv->ExecuteCommand(pAsk);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 1u);
    CMessage* pAnswer = model.m_pPartner->m_Received[0];
    EXPECT_EQ(pAnswer->GetCommand(), "Answer(GetValue)");
    EXPECT_EQ(pAnswer->GetSenderName(), "C");
    EXPECT_EQ(pAnswer->GetIntParam("ChildCount"), 1);
    EXPECT_DOUBLE_EQ(pAnswer->GetFloatParam("RemainSpace"), 0.0); // never negative
    EXPECT_EQ(pAnswer->GetStringParam("ChildHeadDest"), "DEST7");
    EXPECT_NEAR(pAnswer->GetFloatParam("Speed"), 0.8, 1e-6);
    EXPECT_NEAR(pAnswer->GetFloatParam("EntrySpace"), 1.9 - 0.2, 1e-6);

    // Without a partner of that name the answer is dropped (and freed).
    model.m_pConv->ExecuteCommand(NewMessage("GetValue", "NOBODY"));
    EXPECT_EQ(model.m_pPartner->m_Received.size(), 1u);
}

TEST(CGLConveyerCommands, SetValueSetsHeadValuesAndPropertiesAndAnswersUnknownNames)
{
    CCommandModel model;
    CTestLoad* pLoad = model.Arrive("L1");
    CMessage* pSet = NewMessage("SetValue");
    pSet->SetStringParam("ChildHeadDest", "NEWDEST");
    pSet->FindParam("ChildHeadDest")->SetType(CMessageParam::TYPE_VARIABLE);
    pSet->SetFloatParam("Speed", 0.5f);
    pSet->FindParam("Speed")->SetType(CMessageParam::TYPE_VARIABLE);
    model.m_pConv->ExecuteCommand(pSet);
    EXPECT_EQ(pLoad->m_strDestination, "NEWDEST");
    EXPECT_FLOAT_EQ(model.m_pConv->m_fSpeed, 0.5f);
    EXPECT_TRUE(model.m_pPartner->m_Received.empty()); // all accepted: no answer

    CMessage* pBad = NewMessage("SetValue");
    pBad->SetVariableParam("NoSuchValue");
    model.m_pConv->ExecuteCommand(pBad);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 1u);
    EXPECT_EQ(model.m_pPartner->m_Received[0]->GetCommand(), "Answer(SetValue(ERROR))");
    EXPECT_EQ(model.m_pPartner->m_Received[0]->GetStringParam("NoSuchValue"), "UnknownParameter");

    // One name known, one not: the known one is set and leaves the answer; the answer comes
    // from the conveyor, the asker's sender name kept in the third name field.
    CMessage* pMixed = NewMessage("SetValue");
    pMixed->SetSenderName("ASKER");
    pMixed->SetStringParam("Speed", "0.25");
    pMixed->FindParam("Speed")->SetType(CMessageParam::TYPE_VARIABLE);
    pMixed->SetVariableParam("Colour");
    model.m_pConv->ExecuteCommand(pMixed);
    EXPECT_FLOAT_EQ(model.m_pConv->m_fSpeed, 0.25f);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 2u);
    const CMessage& answer = *model.m_pPartner->m_Received[1];
    EXPECT_EQ(answer.GetCommand(), "Answer(SetValue(ERROR))");
    EXPECT_EQ(answer.FindParam("Speed"), nullptr);
    ASSERT_NE(answer.FindParam("Colour"), nullptr);
    EXPECT_EQ(answer.FindParam("Colour")->GetType(), CMessageParam::TYPE_STRING);
    EXPECT_EQ(answer.GetStringParam("Colour"), "UnknownParameter");
    EXPECT_EQ(answer.GetParamCount(), 1);
    EXPECT_EQ(answer.GetSenderName(), "C");
    EXPECT_EQ(answer.GetText3(), "ASKER");
}

TEST(CGLConveyerCommands, SubscriptionsAreKeptOnlyForKnownEventsAndResetMessageDropsThem)
{
    CCommandModel model;
    struct
    {
        const char* pszEvent;
        std::size_t nKept;
    } const aCases[] = {
        {"ArrivedBox", 1},          {"AddBoxToNextDevice", 2},   {"ConditionChange", 3},
        {"ConditionTrueChange", 4}, {"ConditionFalseChange", 5}, {"SomethingElse", 5},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszEvent);
        model.m_pConv->ExecuteCommand(NewMessage("SetReportEvent", "PARTNER", c.pszEvent));
        EXPECT_EQ(model.m_pConv->GetSubscriptions().size(), c.nKept);
    }
    model.m_pConv->ExecuteCommand(NewMessage("NoSuchCommand")); // ignored, freed
    model.m_pConv->ExecuteCommand(NewMessage("ResetMessage"));
    EXPECT_TRUE(model.m_pConv->GetSubscriptions().empty());
    EXPECT_TRUE(model.m_pConv->GetMessages2().empty());
    model.Arrive("L1");
    EXPECT_TRUE(model.m_pPartner->m_Received.empty()); // nothing left to report to
}

TEST(CGLConveyerCommands, ConditionSubscriptionsReportOnTheirEdges)
{
    struct
    {
        const char* pszEvent;
        int nReports;
    } const aCases[] = {
        // ChildCount >= 2 over arrivals giving counts 1, 2, 3, then (after emptying) 1, 2:
        {"ConditionChange", 4},      // first evaluation, false->true, true->false, false->true
        {"ConditionTrueChange", 2},  // each false->true edge only
        {"ConditionFalseChange", 2}, // the first (false) evaluation and true->false
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszEvent);
        CCommandModel model;
        CMessage* pSub = NewMessage("SetReportEvent", "PARTNER", c.pszEvent);
        pSub->AddIntReportCondition("ChildCount", ">=", 2);
        pSub->SetVariableParam("ChildCount");
        model.m_pConv->ExecuteCommand(pSub);
        for (int i = 0; i < 3; ++i)
            model.Arrive("A" + std::to_string(i));
        while (!model.m_pConv->m_WorkList.empty())
            model.m_doc.RemoveElement(model.m_pConv->m_WorkList.front(), 1);
        for (int i = 0; i < 2; ++i)
            model.Arrive("B" + std::to_string(i));
        EXPECT_EQ(static_cast<int>(model.m_pPartner->m_Received.size()), c.nReports);
        for (CMessage* p : model.m_pPartner->m_Received)
        {
            EXPECT_EQ(p->GetCommand(), "ReportEvent");
            EXPECT_EQ(p->GetSenderName(), "C");
        }
    }
}

TEST(CGLConveyerCommands, OnlyTheFirstArrivedBoxSubscriptionIsReported)
{
    CCommandModel model;
    auto* pSecond = model.Add(new CTestPartner("SECOND"));
    model.m_pConv->AddNeighbour("SECOND", pSecond);
    model.m_pConv->ExecuteCommand(NewMessage("SetReportEvent", "PARTNER", "ArrivedBox"));
    model.m_pConv->ExecuteCommand(NewMessage("SetReportEvent", "SECOND", "ArrivedBox"));
    CTestLoad* pLoad = model.Arrive("L1");
    EXPECT_EQ(model.m_pConv->ReportEvent("ArrivedBox", pLoad), 1);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 1u);
    EXPECT_TRUE(pSecond->m_Received.empty());
    EXPECT_EQ(model.m_pPartner->m_Received[0]->GetStringParam("ArrivedElementName"), "L1");
    EXPECT_EQ(model.m_pConv->GetSubscriptions().size(), 2u); // kept, reports are copies
}

TEST(CGLConveyerCommands, TMCallSendsAJobRequestForEveryCountthLoad)
{
    struct
    {
        int bFirstCall;
        std::vector<int> aHits;
    } const aCases[] = {
        {0, {1, 4, 7}},
        {1, {3, 6, 9}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bFirstCall);
        CCommandModel model;
        auto* pManager = model.Add(new CTestJobManager);
        AddNamedConnectionPair("JobRequestConnect1", model.m_pConv, pManager);
        model.m_pConv->SetTMCallCount(3);
        model.m_pConv->SetTMCallFirstCall(c.bFirstCall);
        model.m_pConv->ResetForRun();
        for (int i = 1; i <= 9; ++i)
        {
            model.Arrive("L" + std::to_string(i));
            if (model.m_pConv->m_WorkList.size() > 3)
                model.m_doc.RemoveElement(model.m_pConv->m_WorkList.front(), 1);
        }
        ASSERT_EQ(pManager->m_Loads.size(), c.aHits.size());
        for (std::size_t i = 0; i < c.aHits.size(); ++i)
            EXPECT_EQ(pManager->m_Loads[i], "L" + std::to_string(c.aHits[i]));
    }
}

// A chute conveyor counted full at two loads tells the sorter controller holding it that its
// chute is full when the second load arrives while the next element has no room, and free once
// a load has gone on and one fewer is left; the controller switches its feeders off and on.
TEST(CGLConveyerCommands, AChuteLineIsReportedFullOnArrivalAndFreeAfterAHandOver)
{
    CCommandModel model;
    CGLConveyer* pConv = model.m_pConv;
    pConv->SetChuteNo("06");
    pConv->SetConveyerBoxCount(2);
    auto* pNext = model.Add(new CTestSink("NEXT", 0.0f));
    CConveyerModel::Link(pConv, pNext);
    auto* pController = model.Add(new CGLQUVSorterController);
    pController->m_strName = "SORTER";
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    AddNamedConnectionPair("ControlConnect1", pController, pConv);
    AddNamedConnectionPair("ControlConnect3", pController, pFeeder);
    model.Arrive("L1");
    EXPECT_TRUE(pController->m_ConveyorFull.IsEmpty()); // one load: not yet full
    EXPECT_EQ(pFeeder->m_bPower, 1);
    model.Arrive("L2");
    EXPECT_NE(pController->m_ConveyorFull.Find("06"), nullptr);
    EXPECT_EQ(pFeeder->m_bPower, 0);
    model.Step(40); // the next element still has no room: nothing leaves, nothing changes
    EXPECT_EQ(pConv->m_WorkList.size(), 2u);
    EXPECT_NE(pController->m_ConveyorFull.Find("06"), nullptr);
    pNext->m_fRoom = 100.0f;
    for (int i = 0; i < 40 && pNext->m_Arrived.empty(); ++i)
        model.Step();
    ASSERT_EQ(pNext->m_Arrived.size(), 1u);
    EXPECT_TRUE(pController->m_ConveyorFull.IsEmpty());
    EXPECT_EQ(pFeeder->m_bPower, 1);
}

TEST(CGLConveyerCommands, ReverseSwitchMirrorsTheLoadsAndSwapsHeadAndTail)
{
    CCommandModel model;
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    model.m_pConv->AddBox(pA);
    pA->SetLocalX(1.5f);
    model.m_pConv->AddBox(pB);
    pB->SetLocalX(0.5f);
    model.m_pConv->SetReverseSwitch(1);
    ASSERT_EQ(model.m_pConv->m_WorkList.size(), 2u);
    EXPECT_EQ(model.m_pConv->m_WorkList.front(), pB); // the former tail leads
    EXPECT_FLOAT_EQ(pB->GetLocalX(), 1.5f);
    EXPECT_FLOAT_EQ(pA->GetLocalX(), 0.5f);
    EXPECT_FLOAT_EQ(model.m_pConv->m_fRotationZ, 180.0f);
    EXPECT_FLOAT_EQ(pA->m_fRotationZ, 180.0f);
    EXPECT_EQ(model.m_pConv->GetTrailingWork(nullptr), pB); // entry load when reversed
    model.m_pConv->SetReverseSwitch(1);                     // same value: nothing changes
    EXPECT_EQ(model.m_pConv->m_WorkList.front(), pB);
    EXPECT_FLOAT_EQ(pB->GetLocalX(), 1.5f);
}

TEST(CGLConveyerCommands, AddBoxAndAddPalletCommandsPutNewLoadsOnOrQueueThemForRemoval)
{
    // Test classes stand in for the load classes under their names: the conveyor is tested alone.
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CRuntimeRegistry::Global().Add(&testclasses::kPallet);
    CCommandModel model;
    model.Start();
    CMessage* pAdd = NewMessage("AddBox");
    pAdd->SetStringParam("Destination", "D1");
    model.m_pConv->ExecuteCommand(pAdd);
    ASSERT_EQ(model.m_pConv->m_WorkList.size(), 1u);
    CGLElement* pBox = model.m_pConv->m_WorkList.front();
    EXPECT_EQ(pBox->GetName().rfind("BOX_", 0), 0u);
    EXPECT_EQ(pBox->GetParentDevice(), model.m_pConv);
    // A second load does not fit behind the first at the entry: it leaves at the step's end.
    model.m_pConv->ExecuteCommand(NewMessage("AddPallet"));
    EXPECT_EQ(model.m_pConv->m_WorkList.size(), 1u);
    ASSERT_EQ(model.m_doc.GetRemovalQueue().size(), 1u);
    EXPECT_EQ(model.m_doc.GetRemovalQueue()[0]->GetName().rfind("PALLET_", 0), 0u);
    model.Step(1);
    EXPECT_TRUE(model.m_doc.GetRemovalQueue().empty());
}

// A new load takes what the message says of it: sizes, colour, bar code, location, form and
// destination. A pallet's box list puts that many boxes of each "AddBox" item on it, each sized
// and named by its item; an item without a count or of another command adds none.
TEST(CGLConveyerCommands, NewLoadsTakeTheMessagesAttributesAndAPalletItsBoxList)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CRuntimeRegistry::Global().Add(&testclasses::kPallet);
    CCommandModel model;
    model.Start();
    CMessage* pAdd = NewMessage("AddBox");
    const struct
    {
        const char* pszName;
        const char* pszValue;
    } aValues[] = {{"BoxLength", "0.45"}, {"BoxHeight", "0.3"}, {"BoxWidth", "0.35"},
                   {"Red", "0.25"},       {"Green", "0.5"},     {"Blue", "0.75"},
                   {"BarCode", "BC-77"},  {"Bank", "2"},        {"Bay", "14"},
                   {"Level", "3"},        {"Form", "5"},        {"Destination", "OUT-4"},
                   {"BoxName", "IGNORED"}};
    for (const auto& v : aValues)
        pAdd->SetStringParam(v.pszName, v.pszValue);
    model.m_pConv->ExecuteCommand(pAdd);
    ASSERT_EQ(model.m_pConv->m_WorkList.size(), 1u);
    CGLElement* pBox = model.m_pConv->m_WorkList.front();
    EXPECT_FLOAT_EQ(pBox->GetLength(), 0.45f);
    EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.35f);
    EXPECT_FLOAT_EQ(pBox->GetColor1R(), 0.25f);
    EXPECT_FLOAT_EQ(pBox->GetColor1G(), 0.5f);
    EXPECT_FLOAT_EQ(pBox->GetColor1B(), 0.75f);
    EXPECT_EQ(pBox->GetBarCode(), "BC-77");
    EXPECT_EQ(pBox->GetBank(), 2);
    EXPECT_EQ(pBox->GetBay(), 14);
    EXPECT_EQ(pBox->GetLevel(), 3);
    EXPECT_EQ(pBox->GetForm(), 5);
    EXPECT_EQ(pBox->GetDestination(), "OUT-4");
    EXPECT_EQ(pBox->GetName().rfind("BOX_", 0), 0u); // the name is the document's, not written

    CGLConveyer* pPalletLine = model.AddConveyer("P");
    const auto NewItem = [](const char* pszCommand, int nCount, const char* pszDestination)
    {
        CMessage sub;
        sub.SetCommand(pszCommand);
        if (nCount >= 0)
            sub.SetIntParam("Count", nCount);
        sub.SetStringParam("BoxLength", "0.3");
        sub.SetStringParam("Destination", pszDestination);
        auto* pItem = new CMessageParam;
        pItem->SetType(CMessageParam::TYPE_SUBMESSAGE);
        EXPECT_TRUE(pItem->SetSubMessage(&sub));
        return pItem;
    };
    CMessage* pPallet = NewMessage("AddPallet");
    pPallet->AddListParamItem("AddBoxList", "Item1", NewItem("AddBox", 3, "D3"));
    pPallet->AddListParamItem("AddBoxList", "Item2", NewItem("AddBox", -1, "NONE"));
    pPallet->AddListParamItem("AddBoxList", "Item3", NewItem("Move", 2, "NONE"));
    pPallet->AddListParamItem("AddBoxList", "Item4", NewItem("AddBox", 1, "D1"));
    pPallet->FindParam("AddBoxList")->SetType(CMessageParam::TYPE_LIST);
    pPalletLine->ExecuteCommand(pPallet);
    ASSERT_EQ(pPalletLine->m_WorkList.size(), 1u);
    CGLElement* pLoaded = pPalletLine->m_WorkList.front();
    EXPECT_EQ(pLoaded->GetName().rfind("PALLET_", 0), 0u);
    std::string strBoxes;
    for (CGLElement* p : pLoaded->GetWorkList())
    {
        EXPECT_FLOAT_EQ(p->GetLength(), 0.3f);
        strBoxes += p->GetDestination() + ";";
    }
    EXPECT_EQ(strBoxes, "D3;D3;D3;D1;");
    EXPECT_TRUE(model.m_doc.GetRemovalQueue().empty());
}

// The last product code follows the arriving cartons and folding containers, as the instruction
// commands GET_LAST_SYOUHIN_CODE and GET_LAST_BOX_INFO read it: a carton gives its own code (an
// empty one too), a folding container the first product it holds, an empty one or any other
// load leaves it.
TEST(CGLConveyerCommands, LastProductCodeFollowsArrivingCartonsAndFoldingContainers)
{
    CCommandModel model;
    CGLConveyer& conv = *model.m_pConv;
    auto arrive = [&](CGLElement* pLoad)
    {
        EXPECT_TRUE(conv.AddBox(pLoad)); // as the conveyor behind hands a load over
        for (CGLElement* p : conv.m_WorkList)
            p->SetLocalX(p->GetLocalX() + 0.45f);
    };
    auto carton = [&](const std::string& strName, const std::string& strCode)
    {
        auto* p = new CGLBoxOfCarton;
        p->m_strName = strName;
        p->SetProductCode(strCode);
        p->SetSize(0.3f, 0.3f, 0.3f);
        return model.Add(p);
    };
    arrive(carton("K1", "P-100"));
    EXPECT_EQ(conv.GetLastProductCode(), "P-100");
    model.Arrive("PLAIN"); // no code: kept
    EXPECT_EQ(conv.GetLastBoxInfo(), "P-100");

    auto* pEmptyOricon = new CGLOricon;
    pEmptyOricon->m_strName = "OC0";
    pEmptyOricon->SetSize(0.3f, 0.3f, 0.3f);
    arrive(model.Add(pEmptyOricon));
    EXPECT_EQ(conv.GetLastProductCode(), "P-100"); // holds no product: kept

    auto* pOricon = new CGLOricon;
    pOricon->m_strName = "OC1";
    pOricon->SetSize(0.3f, 0.3f, 0.3f);
    model.Add(pOricon);
    for (const char* psz : {"P-300", "P-400"})
    {
        CGLBoxOfCarton* pInside = carton(std::string("IN-") + psz, psz);
        pOricon->GetWorkList2().push_back(pInside);
        pInside->SetParentLink(pOricon);
    }
    arrive(pOricon);
    EXPECT_EQ(conv.GetLastProductCode(), "P-300");
    EXPECT_EQ(conv.GetLastBoxInfo(), "P-300");

    arrive(carton("K2", ""));
    EXPECT_EQ(conv.GetLastProductCode(), "");
}

// A condition report carries the conveyor's values it asks for and the condition's result; an
// arrival report the arrived load's values and its name. A report of an event the conveyor does
// not send (a subscription to another word, or a condition event asked as an arrival) gives 0.
TEST(CGLConveyerCommands, ReportsCarryTheConveyorsValuesOrTheArrivedLoads)
{
    CCommandModel model;
    CMessage* pCondition = NewMessage("SetReportEvent", "PARTNER", "ConditionChange");
    pCondition->AddIntReportCondition("ChildCount", ">=", 2);
    pCondition->SetVariableParam("ChildCount");
    pCondition->SetVariableParam("ChildHeadBarcode");
    model.m_pConv->ExecuteCommand(pCondition);
    model.Arrive("A");
    model.Arrive("B");
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 2u);
    struct
    {
        int nCount;
        int bValue;
    } const aCondition[] = {{1, 0}, {2, 1}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        CMessage* p = model.m_pPartner->m_Received[i];
        EXPECT_EQ(p->GetEventName(), "ConditionChange");
        EXPECT_EQ(p->GetIntParam("ChildCount"), aCondition[i].nCount);
        EXPECT_EQ(p->GetBoolParam("ConditionValue"), aCondition[i].bValue);
        EXPECT_EQ(p->GetStringParam("ChildHeadBarcode"), "BC_A"); // A leads
    }

    model.m_pConv->ExecuteCommand(NewMessage("ResetMessage"));
    CMessage* pArrival = NewMessage("SetReportEvent", "PARTNER", "ArrivedBox");
    pArrival->SetVariableParam("Destination");
    model.m_pConv->ExecuteCommand(pArrival);
    model.m_pConv->ExecuteCommand(NewMessage("SetReportEvent", "PARTNER", "AddBoxToNextDevice"));
    CTestLoad* pLoad = model.Arrive("C");
    pLoad->m_strDestination = "D-12";
    const std::size_t nBefore = model.m_pPartner->m_Received.size();
    EXPECT_EQ(model.m_pConv->ReportEvent("AddBoxToNextDevice", pLoad), 0);
    EXPECT_EQ(model.m_pConv->ReportEvent("ConditionChange", pLoad), 0);
    EXPECT_EQ(model.m_pPartner->m_Received.size(), nBefore);
    EXPECT_EQ(model.m_pConv->ReportEvent("ArrivedBox", pLoad), 1);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), nBefore + 1);
    CMessage* pReport = model.m_pPartner->m_Received.back();
    EXPECT_EQ(pReport->GetCommand(), "ReportEvent");
    EXPECT_EQ(pReport->GetSenderName(), "C");
    EXPECT_EQ(pReport->GetStringParam("Destination"), "D-12");
    EXPECT_EQ(pReport->GetStringParam("ArrivedElementName"), "C");
}

// An arrival report reads the arrived load's basic values under their names, each as its kind of
// value: sizes and colour as decimals with six places, location and form as integers, names, bar
// code and destination as texts. A name the vocabulary does not read stays as the subscriber
// sent it.
TEST(CGLConveyerCommands, ArrivalReportsReadTheLoadsValuesByName)
{
    CCommandModel model;
    CMessage* pArrival = NewMessage("SetReportEvent", "PARTNER", "ArrivedBox");
    const struct
    {
        const char* pszName;
        const char* pszType;
        const char* pszText;
    } aValues[] = {
        {"BoxLength", CMessageParam::TYPE_FLOAT, "0.450000"},
        {"BoxHeight", CMessageParam::TYPE_FLOAT, "0.300000"},
        {"BoxWidth", CMessageParam::TYPE_FLOAT, "0.350000"},
        {"BoxName", CMessageParam::TYPE_STRING, "L7"},
        {"PalletName", CMessageParam::TYPE_STRING, "L7"},
        {"Red", CMessageParam::TYPE_FLOAT, "0.250000"},
        {"Green", CMessageParam::TYPE_FLOAT, "0.500000"},
        {"Blue", CMessageParam::TYPE_FLOAT, "0.750000"},
        {"BarCode", CMessageParam::TYPE_STRING, "BC_L7"},
        {"Bank", CMessageParam::TYPE_INTEGER, "2"},
        {"Bay", CMessageParam::TYPE_INTEGER, "14"},
        {"Level", CMessageParam::TYPE_INTEGER, "3"},
        {"Form", CMessageParam::TYPE_INTEGER, "5"},
        {"Destination", CMessageParam::TYPE_STRING, "OUT-4"},
        {"Speed", CMessageParam::TYPE_VARIABLE, ""}, // written by messages, never read
    };
    for (const auto& v : aValues)
        pArrival->SetVariableParam(v.pszName);
    model.m_pConv->ExecuteCommand(pArrival);
    CTestLoad* pLoad = model.AddLoad("L7", 0.45f);
    pLoad->SetWidth(0.35f);
    pLoad->SetColor1(0.25f, 0.5f, 0.75f);
    pLoad->SetLocation(2, 14, 3);
    pLoad->SetForm(5);
    pLoad->SetDestination("OUT-4");
    ASSERT_TRUE(model.m_pConv->AddBox(pLoad));
    ASSERT_EQ(model.m_pConv->ReportEvent("ArrivedBox", pLoad), 1);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 1u);
    const CMessage* pReport = model.m_pPartner->m_Received[0];
    for (const auto& v : aValues)
    {
        SCOPED_TRACE(v.pszName);
        const CMessageParam* p = pReport->FindParam(v.pszName);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetType(), v.pszType);
        EXPECT_EQ(p->GetString(), v.pszText);
    }
}

// An empty conveyor answers its whole length as the room left at its end and empty texts for the
// head load's values; setting them changes nothing and is no error.
TEST(CGLConveyerCommands, AnEmptyConveyorAnswersItsLengthAndEmptyHeadValues)
{
    CCommandModel model;
    model.m_pConv->SetLength(3.0f);
    CMessage* pAsk = NewMessage("GetValue");
    for (const char* psz : {"ChildCount", "RemainSpace", "ChildHeadDest", "ChildHeadBarcode"})
        pAsk->SetVariableParam(psz);
    model.m_pConv->ExecuteCommand(pAsk);
    ASSERT_EQ(model.m_pPartner->m_Received.size(), 1u);
    CMessage* pAnswer = model.m_pPartner->m_Received[0];
    EXPECT_EQ(pAnswer->GetIntParam("ChildCount"), 0);
    EXPECT_DOUBLE_EQ(pAnswer->GetFloatParam("RemainSpace"), 3.0);
    EXPECT_EQ(pAnswer->GetStringParam("ChildHeadDest"), "");
    EXPECT_EQ(pAnswer->GetStringParam("ChildHeadBarcode"), "");

    CMessage* pSet = NewMessage("SetValue");
    for (const char* psz : {"ChildHeadDest", "ChildHeadBarcode"})
    {
        pSet->SetStringParam(psz, "X");
        pSet->FindParam(psz)->SetType(CMessageParam::TYPE_VARIABLE);
    }
    model.m_pConv->ExecuteCommand(pSet);
    EXPECT_EQ(model.m_pPartner->m_Received.size(), 1u); // no error answer
}

// The run reset starts each run's counting afresh: the TMCall countdown (one call fewer before the
// first request when FirstCall is set, except with a count of 1), the hold at the stop point, the
// pusher and the passing timer. Subscriptions stay.
TEST(CGLConveyerCommands, TheRunResetRestartsTheCountdownHoldPusherAndPassingTimer)
{
    struct
    {
        int nCount;
        int bFirstCall;
        int nCounter;
    } const aCases[] = {{1, 1, 1}, {4, 1, 3}, {4, 0, 4}, {1, 0, 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nCount << "/" << c.bFirstCall);
        CCommandModel model;
        CGLConveyer& conv = *model.m_pConv;
        conv.ExecuteCommand(NewMessage("SetReportEvent", "PARTNER", "ArrivedBox"));
        conv.SetTMCallCount(c.nCount);
        conv.SetTMCallFirstCall(c.bFirstCall);
        conv.m_nTMCallCounter = 7;
        conv.m_fHoldTime = 0.7f;
        conv.m_fPusherStroke = 0.6f;
        conv.m_fPusherLift = 0.05f;
        conv.m_PassTimer.Start();
        conv.m_PassTimer.AddTime(1.5);
        model.m_doc.OnSimulationReset();
        EXPECT_EQ(conv.m_nTMCallCounter, c.nCounter);
        EXPECT_EQ(conv.m_fHoldTime, 0.0f);
        EXPECT_EQ(conv.m_fPusherStroke, 0.0f);
        EXPECT_EQ(conv.m_fPusherLift, 0.0f);
        EXPECT_FALSE(conv.GetPassTimer().IsRunning());
        EXPECT_EQ(conv.GetPassTimer().GetElapsed(), 0.0);
        EXPECT_EQ(conv.GetSubscriptions().size(), 1u);
    }
}

// A branch rule row on the passing timer (second cell empty, third the timer's category) compares
// the timer's elapsed time with the number in the fifth cell by the operator in the fourth.
TEST(CGLConveyerCommands, PassingTimerRulesCompareTheElapsedTimeByTheirOperator)
{
    CCommandModel model;
    CGLConveyer& conv = *model.m_pConv;
    conv.m_PassTimer.Start();
    conv.m_PassTimer.AddTime(0.5);
    const std::string strTimer = LoadResourceString(850);
    struct
    {
        const char* pszCell1;
        bool bTimer;
        const char* pszOp;
        const char* pszValue;
        bool bHolds;
    } const aCases[] = {
        {"", true, ">", "0.4", true},    {"", true, ">", "0.5", false},
        {"", true, ">=", "0.5", true},   {"", true, ">=", "0.6", false},
        {"", true, "<", "0.5", false},   {"", true, "<", "0.6", true},
        {"", true, "<=", "0.5", true},   {"", true, "<=", "0.4", false},
        {"", true, "==", "0.5", true},   {"", true, "==", "0.4", false},
        {"", true, "!=", "0.5", false},  {"", true, "!=", "0.4", true},
        {"", true, "  >=", "0.5", true}, // leading blanks of the operator are dropped
        {"", true, "=>", "0.4", false},  // no such operator
        {"C2", true, ">", "0.4", false}, // a device's row, not the timer's
        {"", false, ">", "0.4", false},  // another category
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszCell1 << "|" << c.pszOp << "|" << c.pszValue);
        const std::vector<std::string> row = {"", c.pszCell1, c.bTimer ? strTimer : "ANOTHER",
                                              c.pszOp, c.pszValue};
        EXPECT_EQ(conv.MatchesLoadRule(&conv.GetBranchLogic(), row, 0), c.bHolds);
    }
}

namespace
{
// A load that holds a given number of pieces of every product (-1: it cannot tell).
class CCountingLoad : public CTestLoad
{
public:
    CCountingLoad(const std::string& strName, int nPieces) : CTestLoad(strName), m_nPieces(nPieces)
    {
    }
    int CountItems(const std::string& /*strKey*/, const std::string& /*strKey2*/) override
    {
        return m_nPieces;
    }
    int m_nPieces;
};
} // namespace

// The pieces on a conveyor are those of its loads together; one load that cannot tell makes the
// conveyor answer that it cannot tell, which the load-count check takes as enough.
TEST(CGLConveyerCommands, PieceCountsAddTheLoadsAndAnUnknownCountIsEnough)
{
    struct
    {
        std::vector<int> aPieces;
        int nLimit;
        int nCount;
        bool bEnough;
    } const aCases[] = {
        {{}, 0, 0, false}, // nothing carried: never enough
        {{2, 3}, 5, 5, true}, {{2, 3}, 6, 5, false}, {{2, -1, 3}, 100, -1, true}, {{0}, 0, 0, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nLimit);
        CCommandModel model;
        for (std::size_t i = 0; i < c.aPieces.size(); ++i)
        {
            auto* p = model.Add(new CCountingLoad("L" + std::to_string(i), c.aPieces[i]));
            ASSERT_TRUE(model.m_pConv->AddBox(p));
            for (CGLElement* pOld : model.m_pConv->m_WorkList)
                pOld->SetLocalX(pOld->GetLocalX() + 0.45f);
        }
        EXPECT_EQ(model.m_pConv->CountItems("P", ""), c.nCount);
        EXPECT_EQ(model.m_pConv->CheckLoadCount("P", "", 0, c.nLimit), c.bEnough);
    }
}

// Outside systems read every value the conveyor lists as readable and set every one it lists as
// settable; the room, the load count and the room left at the end are only read. The listing of
// settable values shows each with what it holds now.
TEST(CGLConveyerCommands, TheValueListsNameWhatCanBeReadAndWhatCanBeSet)
{
    CCommandModel model;
    model.Arrive("L1");
    CGLConveyer& conv = *model.m_pConv;
    std::vector<std::string> readable, settable;
    conv.GetValueList(readable);
    conv.GetSetValueList(settable);
    auto joined = [](const std::vector<std::string>& list)
    {
        std::string s;
        for (const std::string& item : list)
            s += (s.empty() ? "" : ",") + item;
        return s;
    };
    EXPECT_EQ(joined(readable), "Speed,FLOAT,EntrySpace,FLOAT,Power,BOOL,ChildCount,INTEGER,"
                                "RemainSpace,FLOAT,ChildHeadDest,STRING,ChildHeadBarcode,STRING");
    EXPECT_EQ(joined(settable),
              "Speed,FLOAT,Power,BOOL,ChildHeadDest,STRING,ChildHeadBarcode,STRING");
    for (const std::string& item : readable)
    {
        const std::string strName = item.substr(0, item.find(','));
        SCOPED_TRACE(strName);
        CMessageParam param;
        ASSERT_EQ(conv.GetValue(strName, param), 1);
        const bool bSettable = std::find(settable.begin(), settable.end(), item) != settable.end();
        EXPECT_EQ(conv.SetValue(strName, param), bSettable ? 1 : 0); // set to what it holds
    }
    std::vector<std::string> texts;
    ListSetValueTexts(&conv, texts);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].rfind("Speed : 0.8", 0), 0u) << texts[0];
    EXPECT_EQ(texts[3], "ChildHeadBarcode : BC_L1");
}

namespace
{
// A load holding a number of pieces, which gives up as many as it is asked for while it has
// them, each time as a new carton in the model; it remembers how many it was asked for.
class CPieceGivingLoad : public CTestLoad
{
public:
    CPieceGivingLoad(const std::string& strName, int nPieces, CConveyerModel& model)
        : CTestLoad(strName), m_nPieces(nPieces), m_Model(model)
    {
    }
    CGLElement* SplitOffCarton(const std::string& /*strProduct*/, const std::string& /*strExt*/,
                               int /*nUnitIndex*/, int n, int& nTaken) override
    {
        m_aAsked.push_back(n);
        nTaken = std::min(n, m_nPieces);
        if (nTaken <= 0)
        {
            nTaken = 0;
            return nullptr;
        }
        m_nPieces -= nTaken;
        auto* pPart = new CGLBoxOfCarton;
        pPart->m_strName = m_strName + "_PART";
        pPart->SetQuantity(nTaken);
        return m_Model.Add(pPart);
    }
    int m_nPieces;
    std::vector<int> m_aAsked;
    CConveyerModel& m_Model;
};
} // namespace

// Pieces taken from a conveyor come from its loads, the head first, each asked for what is still
// wanted, until enough are taken: the first carton given up stands for all of them and the others
// leave the model.
TEST(CGLConveyerCommands, PiecesAreTakenFromTheHeadOnAndTheFirstCartonStandsForThemAll)
{
    const struct
    {
        std::vector<int> aPieces; // of the loads, from the head
        int nWanted;
        int nTaken;
        const char* pszAnswer; // the carton answered, or null
        std::vector<std::vector<int>> aAsked;
        std::vector<int> aLeft;
    } aCases[] = {
        {{2, 2, 3, 4}, 5, 5, "P0_PART", {{5}, {3}, {1}, {}}, {0, 0, 2, 4}},
        {{2, 2}, 9, 4, "P0_PART", {{9}, {7}}, {0, 0}},
        {{0, 3}, 2, 2, "P1_PART", {{2}, {2}}, {0, 1}}, // the head has none
        {{}, 3, 0, nullptr, {}, {}},                   // nothing carried
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nWanted);
        CCommandModel model;
        std::vector<CPieceGivingLoad*> loads;
        for (std::size_t i = 0; i < c.aPieces.size(); ++i)
        {
            loads.push_back(
                model.Add(new CPieceGivingLoad("P" + std::to_string(i), c.aPieces[i], model)));
            ASSERT_TRUE(model.m_pConv->AddBox(loads.back()));
            for (CGLElement* pOld : model.m_pConv->m_WorkList)
                pOld->SetLocalX(pOld->GetLocalX() + 0.45f);
        }
        int nTaken = -1;
        CGLElement* pAnswer = model.m_pConv->SplitOffCarton("P", "", 0, c.nWanted, nTaken);
        EXPECT_EQ(nTaken, c.nTaken);
        if (c.pszAnswer == nullptr)
        {
            EXPECT_EQ(pAnswer, nullptr);
            continue;
        }
        ASSERT_NE(pAnswer, nullptr);
        EXPECT_EQ(pAnswer->GetName(), c.pszAnswer);
        EXPECT_EQ(static_cast<CGLBoxOfCarton*>(pAnswer)->GetQuantity(), c.nTaken);
        for (std::size_t i = 0; i < loads.size(); ++i)
        {
            EXPECT_EQ(loads[i]->m_aAsked, c.aAsked[i]) << i;
            EXPECT_EQ(loads[i]->m_nPieces, c.aLeft[i]) << i;
            const std::string strPart = loads[i]->GetName() + "_PART";
            if (strPart != c.pszAnswer)
            {
                EXPECT_EQ(model.m_doc.FindElement(strPart), nullptr) << strPart;
            }
        }
        EXPECT_EQ(model.m_doc.FindElement(c.pszAnswer), pAnswer);
    }
}

// The context menu of each conveyor kind, placed as its creation command places it: the menu
// resource, its submenu and whether the element adapts it before it is shown.
TEST(ConveyerContextMenus, EachKindShowsItsOwnSubmenu)
{
    struct
    {
        const char* pszClass;
        unsigned int nMenu;
        int nPosition;
        bool bAdapted;
    } const aCases[] = {
        {"CGLConveyer", 439, 1, true},
        {"CGLAccumConveyer", 439, 1, true},
        {"CGLTurnCurveConveyer", 439, 2, false},
        {"CGLAccumCurveConveyer", 439, 2, false},
        {"CGLTurnConveyer", 439, 3, true},
        {"CGLLeftTurnConveyer", 439, 3, true},
        {"CGLRightTurnConveyer", 439, 3, true},
        {"CGLConveyer2", 433, 5, true},
        {"CGLDimlo", 396, 6, true},
        {"CGLShootConveyer", 396, 12, true},
        {"CGLStopperDevice", 455, 1, true},
        {"CGLPartTurn", 460, 0, true},
        {"CGLRectifyDevice", 462, 0, false},
        {"CGLPalDepalSectionConveyer", 433, 7, true},
        {"CGLCompactSorter", 455, 6, true},
        {"CGLVerticalCompactSorter", 455, 6, true},
        {"CGLLeftCurveCompactSorter", 396, 9, true},
        {"CGLRightCurveCompactSorter", 396, 9, true},
        {"CGLUpCurveCompactSorter", 396, 9, true},
        {"CGLDownCurveCompactSorter", 396, 9, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        CQoremuDoc doc;
        CGLElement* p = doc.PlaceElementOfClass(c.pszClass, "ELEMENT_");
        ASSERT_NE(p, nullptr);
        CScopedMenuRecorder menus;
        p->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const auto& tracked = menus.GetTracked().front();
        EXPECT_EQ(tracked.m_pMenu->GetSource().m_nMenuId, c.nMenu);
        EXPECT_EQ(tracked.m_pMenu->GetSource().m_nPosition, c.nPosition);
        EXPECT_EQ(tracked.m_pMenu->GetSource().m_bAdapted, c.bAdapted);
        doc.CloseDocument();
    }
}
