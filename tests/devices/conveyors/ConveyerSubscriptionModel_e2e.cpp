#include "ConveyerTestKit.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "tests/support/OpenedModel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
CGLConveyer* FindConveyer(CQoremuDoc& doc, const std::string& strName)
{
    for (CGLElement* p : doc.GetElements())
        if (p->m_strName == strName)
            return dynamic_cast<CGLConveyer*>(p);
    return nullptr;
}

std::string SaveModel(CConveyerModel& model, const std::string& strDir)
{
    const std::string strPath = strDir + "/Subscriptions.emu";
    CArchive out;
    model.m_doc.WriteModel(out);
    std::ofstream file(strPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
               static_cast<std::streamsize>(out.GetBuffer().size()));
    return strPath;
}
} // namespace

// A conveyor keeps the subscriptions of its partners in the model file. Opened again, each is
// the conveyor's own (with its conditions), reports as before, and the model closes without
// freeing any of them twice; a subscription without conditions alike.
TEST(CGLConveyerSubscriptions, AModelKeepingSubscriptionsOpensReportsAndCloses)
{
    const std::string strDir = qpath::CreateTempFolder("qoremu_subscriptions_");
    const std::string strPath = strDir + "/Subscriptions.emu";
    {
        CConveyerModel model;
        CGLConveyer* pConv = model.AddConveyer("C1", 2.0f);
        auto* pWatch = new CMessage;
        pWatch->SetCommand("SetReportEvent");
        pWatch->SetOriginName("PARTNER");
        pWatch->SetEventName("ConditionChange");
        pWatch->AddIntReportCondition("ChildCount", ">=", 1);
        pWatch->AddIntReportCondition("ChildCount", "<", 5);
        pWatch->SetVariableParam("ChildCount");
        pConv->ExecuteCommand(pWatch);
        auto* pArrivals = new CMessage;
        pArrivals->SetCommand("SetReportEvent");
        pArrivals->SetOriginName("PARTNER");
        pArrivals->SetEventName("ArrivedBox");
        pConv->ExecuteCommand(pArrivals);
        ASSERT_EQ(pConv->GetSubscriptions().size(), 2u);
        CArchive out;
        model.m_doc.WriteModel(out);
        std::ofstream file(strPath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                   static_cast<std::streamsize>(out.GetBuffer().size()));
    }

    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strPath);
    ASSERT_NE(pDoc, nullptr);
    CGLConveyer* pConv = FindConveyer(*pDoc, "C1");
    ASSERT_NE(pConv, nullptr);
    ASSERT_EQ(pConv->GetSubscriptions().size(), 2u);
    const CMessage* pKept = pConv->GetSubscriptions()[0];
    EXPECT_EQ(pKept->GetEventName(), "ConditionChange");
    EXPECT_EQ(pKept->GetConditionCount(), 2);
    // What the conveyor keeps is not kept by the document as well.
    for (const auto& pRecord : pDoc->GetRecord().m_UnownedRecords)
        EXPECT_FALSE(pRecord->IsKindOf(RUNTIME_CLASS(CMessage)) ||
                     pRecord->IsKindOf(RUNTIME_CLASS(CMessageReportCondition)))
            << pRecord->GetRuntimeClass()->m_lpszClassName;

    // The kept subscription still reports: one load on the conveyor makes both conditions true.
    auto* pPartner = new CTestPartner("PARTNER");
    pDoc->AddElement(pPartner, true);
    pConv->AddNeighbour("PARTNER", pPartner);
    auto* pLoad = new CTestLoad("L1", 0.4f);
    pDoc->AddElement(pLoad, true);
    ASSERT_EQ(pConv->InsertLoadAt(pLoad, 1.0f), 1);
    ASSERT_EQ(pPartner->m_Received.size(), 1u);
    EXPECT_EQ(pPartner->m_Received[0]->GetCommand(), "ReportEvent");
    EXPECT_EQ(pPartner->m_Received[0]->GetStringParam("ConditionValue"), "TRUE");

    pDoc->CloseDocument();
    pDoc.reset();
    std::filesystem::remove_all(strDir);
}

// A subscription whose conditions watch two values of the conveyor keeps both after the model is
// saved and opened again: each report follows the combined result of every condition, the first
// evaluation reports and later ones only on a change.
TEST(CGLConveyerSubscriptions, ConditionsOnTwoValuesBothActAfterReopening)
{
    struct
    {
        const char* pszPartner;
        int nMinCount;                     // ChildCount >= this
        const char* pszHeadNot;            // and ChildHeadBarcode != this
        std::vector<std::string> aReports; // ConditionValue of each report, after L1 then L2
    } const aCases[] = {
        {"PA", 2, "", {"FALSE", "TRUE"}}, // true once the second load is on
        {"PB", 1, "BC_L1", {"FALSE"}},    // the head barcode keeps it false throughout
    };
    const std::string strDir = qpath::CreateTempFolder("qoremu_subscriptions_");
    std::string strPath;
    {
        CConveyerModel model;
        CGLConveyer* pConv = model.AddConveyer("C1", 2.0f);
        for (const auto& c : aCases)
        {
            auto* pWatch = new CMessage;
            pWatch->SetCommand("SetReportEvent");
            pWatch->SetOriginName(c.pszPartner);
            pWatch->SetEventName("ConditionChange");
            pWatch->AddIntReportCondition("ChildCount", ">=", c.nMinCount);
            pWatch->AddStringReportCondition("ChildHeadBarcode", "!=", c.pszHeadNot);
            pConv->ExecuteCommand(pWatch);
        }
        ASSERT_EQ(pConv->GetSubscriptions().size(), 2u);
        strPath = SaveModel(model, strDir);
    }

    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strPath);
    ASSERT_NE(pDoc, nullptr);
    CGLConveyer* pConv = FindConveyer(*pDoc, "C1");
    ASSERT_NE(pConv, nullptr);
    std::vector<CTestPartner*> apPartners;
    for (const auto& c : aCases)
    {
        auto* pPartner = new CTestPartner(c.pszPartner);
        pDoc->AddElement(pPartner, true);
        pConv->AddNeighbour(c.pszPartner, pPartner);
        apPartners.push_back(pPartner);
    }
    auto* pFirst = new CTestLoad("L1", 0.4f);
    pDoc->AddElement(pFirst, true);
    ASSERT_EQ(pConv->InsertLoadAt(pFirst, 1.5f), 1);
    auto* pSecond = new CTestLoad("L2", 0.4f);
    pDoc->AddElement(pSecond, true);
    ASSERT_EQ(pConv->InsertLoadAt(pSecond, 0.5f), 1);

    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        SCOPED_TRACE(aCases[i].pszPartner);
        std::vector<std::string> aValues;
        for (const auto& pReport : apPartners[i]->m_Received)
        {
            EXPECT_EQ(pReport->GetCommand(), "ReportEvent");
            aValues.push_back(pReport->GetStringParam("ConditionValue"));
        }
        EXPECT_EQ(aValues, aCases[i].aReports);
    }

    pDoc->CloseDocument();
    pDoc.reset();
    std::filesystem::remove_all(strDir);
}
