#include "control/GLBatchOperator.h"
#include "control/GLPickingPatternCatalogue.h"
#include "data/PickingRecords.h"
#include "devices/loads/OriconSourceBlender.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/FlowLinks.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
class PalletSourceBatches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOldHost = SetMessageHost(&m_messages);
        PrepareRun(m_doc, 1.0, 1.0);
        m_pSource = AddTo<CGLPalletSource>(m_doc, "PALLET_SOURCE_");
        m_pNext = AddTo<CRoomElement>(m_doc, "ROOM_", 3.0f);
        m_pSource->SetNextDevice(m_pNext);
    }
    void TearDown() override { SetMessageHost(m_pOldHost); }

    int Start(const std::string& strPath)
    {
        return m_pSource->ReceiveTextJob(std::string(), strPath, std::string(), std::string());
    }

    CMessageRecorder m_messages;
    IMessageHost* m_pOldHost = nullptr;
    CQoremuDoc m_doc;
    CGLPalletSource* m_pSource = nullptr;
    CRoomElement* m_pNext = nullptr;
    CTempFolder m_folder;
};
} // namespace

TEST_F(PalletSourceBatches, BatchFileTitlesAndFiltersDecideWhatStarts)
{
    const std::string strBatch = m_folder.Write("E1234567.DAT", "K1,a\n");
    m_folder.Write("G1234567.DAT", "1,1,1,P1,08:00:00\n");
    struct
    {
        const char* pszName;
        const char* pszWorkType;
        const char* pszJobArea;
        int nAnswer;
    } const aCases[] = {
        {"E1234567.DAT", "34", "", 0}, // the work type is the third field, 45
        {"E1234567.DAT", "", "24", 0}, // the area is the second field, 23
        {"E123456.DAT", "", "", 0},    {"X1234567.DAT", "", "", 0}, {"E1234567.DAT", "45", "nn", 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        m_pSource->SetWorkType(c.pszWorkType);
        m_pSource->SetJobArea(c.pszJobArea);
        const std::string strPath = strBatch.substr(0, strBatch.size() - 12) + c.pszName;
        EXPECT_EQ(Start(strPath), c.nAnswer);
    }
    EXPECT_EQ(m_pSource->GetActiveBatch(), strBatch);
    EXPECT_EQ(m_pSource->GetGenerationFileName(),
              strBatch.substr(0, strBatch.size() - 12) + "G1234567.DAT");
    EXPECT_EQ(m_pSource->GetGenerationFile(), 1);
    EXPECT_EQ(m_pSource->GetGenerationFormatLoadCount(), 0);
    EXPECT_TRUE(m_pSource->IsTableLoaded(102));
}

TEST_F(PalletSourceBatches, QueuedBatchesStartWhenTheActiveOneIsReportedFinished)
{
    const std::string strFirst = m_folder.Write("E1000001.DAT", "K1\n");
    const std::string strSecond = m_folder.Write("E1000002.DAT", "K2\n");
    m_pSource->SetBatchKeyMode(1);
    ASSERT_EQ(Start(strFirst), 1);
    EXPECT_EQ(Start(strSecond), 0);
    EXPECT_EQ(m_pSource->GetQueuedBatches(), (std::vector<std::string>{strSecond}));
    EXPECT_EQ(m_pSource->OnBatchStarted(strSecond), 0); // not the active one
    EXPECT_EQ(m_pSource->GetActiveBatch(), strFirst);
    EXPECT_EQ(m_pSource->OnBatchStarted(strFirst), 1);
    EXPECT_EQ(m_pSource->GetActiveBatch(), strSecond);
    EXPECT_TRUE(m_pSource->GetQueuedBatches().empty());
    EXPECT_EQ(m_pSource->GetKeyQueue(), (std::vector<std::string>{"K2"}));
}

TEST_F(PalletSourceBatches, ABatchTakesItsPatternFromTheCatalogueAndItsOperatorHearsItStarted)
{
    auto* pCatalogue = AddTo<CGLPickingPatternCatalogue>(m_doc, "PATTERNS_");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "45";
    pPattern->m_bPatternFlag = 1;
    pPattern->m_nColumnPos[0] = 7;
    pCatalogue->AddPattern(std::move(pPattern));
    auto* pOperator = AddTo<CGLBatchOperator>(m_doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, m_pSource);
    m_pSource->SetBatchKeyMode(1);

    // Work type 45: the catalogue's pattern, copied.
    const std::string strFirst = m_folder.Write("E1234567.DAT", "K1\n");
    const std::string strSecond = m_folder.Write("E1239967.DAT", "K2\n");
    ASSERT_EQ(Start(strFirst), 1);
    const CPickingPatternInfo* pCopy = m_pSource->GetPickingPattern();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_strPatternName, "45");
    EXPECT_EQ(pCopy->m_bPatternFlag, 1);
    EXPECT_EQ(pCopy->m_nColumnPos[0], 7);

    // The queued batch starts when the first is reported finished: the operator's record of it
    // becomes started, another record stays as it was; work type 99 has no pattern.
    pOperator->AddBatchRecord(strSecond, "08:30");
    pOperator->AddBatchRecord(strFirst, "08:00");
    EXPECT_EQ(Start(strSecond), 0);
    EXPECT_EQ(m_pSource->OnBatchStarted(strFirst), 1);
    EXPECT_EQ(m_pSource->GetActiveBatch(), strSecond);
    EXPECT_EQ(pOperator->GetStatus(0), 2);
    EXPECT_EQ(pOperator->GetStatus(1), 1);
    EXPECT_EQ(m_pSource->GetPickingPattern(), nullptr);
}

// A model that brings no batch: the operator's notice of a started batch file is what starts the
// source's first batch, and its keys become the pallets' barcodes.
TEST_F(PalletSourceBatches, TheOperatorsNoticeStartsTheFirstBatch)
{
    auto* pOperator = AddTo<CGLBatchOperator>(m_doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, m_pSource);
    m_pSource->SetBatchKeyMode(1);
    m_pSource->SetWorkType("45");
    const std::string strRefused = m_folder.Write("E1239967.DAT", "X1\n"); // work type 99
    const std::string strBatch = m_folder.Write("E1234567.DAT", "K1,a\nK2,b\n");
    for (const std::string& strPath : {strRefused, strBatch})
    {
        pOperator->AddBatchRecord(strPath, "08:00");
        pOperator->AnnounceBatchFile(strPath, nullptr);
    }
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep();
    EXPECT_TRUE(m_pNext->m_WorkList.empty()) << "no batch yet";
    for (int i = 0; i < 2; ++i)
        pOperator->StartMatchingBatches(pOperator->GetBatchNo(i), pOperator->GetAreaNo(i),
                                        pOperator->GetPicking(i), pOperator->GetTerminal(i),
                                        nullptr);
    EXPECT_EQ(m_pSource->GetActiveBatch(), strBatch);
    for (int i = 0; i < 8; ++i)
        m_doc.SimulationStep();
    std::vector<std::string> codes;
    for (CGLElement* p : m_pNext->m_WorkList)
        codes.push_back(p->GetBarCode());
    EXPECT_EQ(codes, (std::vector<std::string>{"K1", "K2"}));

    // The notice of the running batch is its end: with nothing queued no batch runs.
    EXPECT_EQ(m_pSource->OnBatchStarted(strBatch), 0);
    EXPECT_EQ(m_pSource->GetActiveBatch(), "");
}

TEST_F(PalletSourceBatches, KeysBecomeBarcodesAndARepeatStartsThemAgain)
{
    auto* pOperator = AddTo<CGLBatchOperator>(m_doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, m_pSource);
    EXPECT_EQ(m_pSource->IsBatchDriven(), 1);
    m_pSource->SetBatchKeyMode(1);
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep(); // no keys: no pallet
    EXPECT_TRUE(m_pNext->m_WorkList.empty());
    ASSERT_EQ(Start(m_folder.Write("E1000001.DAT", "K1,a\nK2,b\nK3,c\n")), 1);
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_bPatternFlag = 1;
    m_pSource->SetPickingPattern(std::move(pPattern));
    for (int i = 0; i < 8; ++i)
        m_doc.SimulationStep();
    std::vector<std::string> codes;
    for (CGLElement* p : m_pNext->m_WorkList)
        codes.push_back(p->GetBarCode());
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 4),
              (std::vector<std::string>{"K1", "K2", "K3", "K1"}));

    // Without its operator the source follows its own rule again.
    DisconnectElements(pOperator, m_pSource);
    EXPECT_EQ(m_pSource->IsBatchDriven(), 0);
}

TEST_F(PalletSourceBatches, OrderFilesTheDatabaseLacksAddNothing)
{
    EXPECT_EQ(m_pSource->GetBatchNo("orders\\none.xml"), 1);
    EXPECT_TRUE(m_pSource->GetOrderLines().IsEmpty());
}

TEST_F(PalletSourceBatches, TheLoadOptionShowsThePalletsHighlights)
{
    m_pSource->SetHighlights(1, 1);
    for (int nOption : {0, 1})
    {
        SCOPED_TRACE(nOption);
        m_doc.GetRecord().m_nDocSetting = nOption;
        auto* pPallet = dynamic_cast<CGLPallet*>(m_pSource->CreatePallet());
        ASSERT_NE(pPallet, nullptr);
        EXPECT_EQ(pPallet->GetPendingHighlight(), nOption);
        EXPECT_EQ(pPallet->GetDoneHighlight(), nOption);
    }
}

TEST(SourceMenus, SourcesShowTheirPopups)
{
    struct
    {
        std::unique_ptr<CGLElement> pSource;
        unsigned int nMenu;
        int nPopup;
    } aCases[] = {{std::make_unique<CGLPalletSource>(), 460, 0},
                  {std::make_unique<CGLPartSource>(), 460, 0},
                  {std::make_unique<CGLOriconSourceBlender>(), 460, 3},
                  {std::make_unique<CGLPalletOfBaraSource>(), 458, 2}};
    for (auto& c : aCases)
    {
        SCOPED_TRACE(c.nMenu);
        std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(c.nMenu);
        ASSERT_NE(pMenu, nullptr);
        ASSERT_NE(pMenu->GetSubMenu(c.nPopup), nullptr);
        CScopedMenuRecorder recorder;
        c.pSource->ShowContextMenu();
        ASSERT_EQ(recorder.GetTracked().size(), 1u);
        EXPECT_EQ(recorder.GetTracked()[0].m_pMenu->GetItemText(0),
                  pMenu->GetSubMenu(c.nPopup)->GetItemText(0));
    }
}

// Driven by a batch operator in key mode 0, the source makes nothing until a batch runs; the rows
// of the batch's generation file are due at their times counted from the batch's start; when its
// rows are used up the source waits for the next batch, whose rows count from its own start.
TEST_F(PalletSourceBatches, ABatchsTimedRowsCountFromTheBatchsStart)
{
    auto* pOperator = AddTo<CGLBatchOperator>(m_doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, m_pSource);
    ASSERT_EQ(m_pSource->IsBatchDriven(), 1);
    const std::string strFirst = m_folder.Write("E1234567.DAT", "K1\n");
    m_folder.Write("G1234567.DAT", "1,1,1,P1,08:00:03\n1,1,1,P2,08:00:05\n");
    const std::string strSecond = m_folder.Write("E1234568.DAT", "K2\n");
    m_folder.Write("G1234568.DAT", "1,1,1,Q1,08:00:02\n");
    std::vector<std::pair<int, std::string>> arrivals;
    for (int s = 1; s <= 30; ++s)
    {
        if (s == 11)
        {
            ASSERT_EQ(Start(strFirst), 1); // at 10 s
        }
        if (s == 12)
        {
            EXPECT_EQ(Start(strSecond), 0); // queued behind the first
        }
        if (s == 21)
            m_pSource->OnBatchStarted(strFirst); // the first is finished at 20 s
        const std::size_t n = m_pNext->m_WorkList.size();
        m_doc.SimulationStep();
        for (std::size_t i = n; i < m_pNext->m_WorkList.size(); ++i)
            arrivals.emplace_back(s, m_pNext->m_WorkList[i]->GetBarCode());
    }
    EXPECT_EQ(m_pSource->GetActiveBatch(), strSecond);
    EXPECT_EQ(arrivals,
              (std::vector<std::pair<int, std::string>>{{13, "P1"}, {15, "P2"}, {22, "Q1"}}));
}

// A row of the batch's generation file whose due time is not a time of day is passed over
// quietly; the rows after it still come, in the same batch.
TEST_F(PalletSourceBatches, ARowWithABadDueTimeIsPassedOverAndTheBatchGoesOn)
{
    auto* pOperator = AddTo<CGLBatchOperator>(m_doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, m_pSource);
    const std::string strBatch = m_folder.Write("E1234567.DAT", "K1\n");
    m_folder.Write("G1234567.DAT", "1,1,1,P1,08:00:03\n1,1,1,PX,8h\n1,1,1,P2,08:00:05\n");
    ASSERT_EQ(Start(strBatch), 1); // at 0 s
    const std::size_t nMessages = m_messages.GetCount();
    std::vector<std::pair<int, std::string>> arrivals;
    for (int s = 1; s <= 8; ++s)
    {
        const std::size_t n = m_pNext->m_WorkList.size();
        m_doc.SimulationStep();
        for (std::size_t i = n; i < m_pNext->m_WorkList.size(); ++i)
            arrivals.emplace_back(s, m_pNext->m_WorkList[i]->GetBarCode());
    }
    EXPECT_EQ(arrivals, (std::vector<std::pair<int, std::string>>{{3, "P1"}, {5, "P2"}}));
    EXPECT_EQ(m_messages.GetCount(), nMessages);
    EXPECT_TRUE(m_doc.IsRunning());
}

// A model saved in the middle of a repeating batch, and once more after a run reset, goes on as
// the unsaved one: the operator's drive, the active batch, the keys still to come and those used
// are kept; the reset keeps the keys and the drive but ends the batch and its pattern.
TEST(PalletSourceBatchRun, AModelSavedMidBatchHandsOutTheKeysAsTheUnsavedOne)
{
    for (bool bReset : {false, true})
    {
        SCOPED_TRACE(bReset ? "after a run reset" : "mid-batch");
        CTempFolder folder;
        std::vector<std::string> codes[2];
        for (bool bReopen : {false, true})
        {
            SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
            CQoremuDoc doc;
            PrepareRun(doc, 1.0, 1.0);
            auto* pSource = AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_");
            auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
            pSink->SetInterval(100000.0f); // keeps what arrives
            pSource->SetNextDevice(pSink);
            auto* pOperator = AddTo<CGLBatchOperator>(doc, "BATCH_OPERATOR_");
            AddNamedConnectionPair("ControlConnect2", pOperator, pSource);
            pSource->SetBatchKeyMode(1);
            const std::string strBatch = folder.Write("E1000001.DAT", "K1,a\nK2,b\nK3,c\n");
            ASSERT_EQ(pSource->ReceiveTextJob("", strBatch, "", ""), 1);
            auto pPattern = std::make_unique<CPickingPatternInfo>();
            pPattern->m_bPatternFlag = 1;
            pSource->SetPickingPattern(std::move(pPattern));
            for (int i = 0; i < 40 && pSink->m_WorkList.size() < 2; ++i)
                doc.SimulationStep();
            ASSERT_EQ(pSink->m_WorkList.size(), 2u);
            if (bReset)
            {
                EXPECT_EQ(pSource->ResetForRun(), 1);
            }
            CQoremuDoc opened;
            std::string strError;
            CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
            ASSERT_NE(pRun, nullptr) << strError;
            if (bReopen)
                opened.StartSimulation();
            auto* pOn = dynamic_cast<CGLPalletSource*>(pRun->FindElement(pSource->GetName()));
            auto* pSinkOn = dynamic_cast<CGLPartSink*>(pRun->FindElement(pSink->GetName()));
            ASSERT_NE(pOn, nullptr);
            ASSERT_NE(pSinkOn, nullptr);
            EXPECT_EQ(pOn->IsBatchDriven(), 1);
            EXPECT_EQ(pOn->GetActiveBatch(), bReset ? "" : strBatch);
            EXPECT_EQ(pOn->GetKeyQueue(), (std::vector<std::string>{"K3"}));
            for (int i = 0; i < 40; ++i)
                pRun->SimulationStep();
            for (CGLElement* p : pSinkOn->m_WorkList)
                codes[bReopen].push_back(p->GetBarCode());
            if (bReopen)
                opened.CloseDocument();
        }
        // Mid-batch the repeat hands the used keys back; after the reset the pattern is gone
        // and the last key is not followed by another.
        ASSERT_GE(codes[0].size(), bReset ? 3u : 5u);
        EXPECT_EQ(std::vector<std::string>(codes[0].begin(), codes[0].begin() + 3),
                  (std::vector<std::string>{"K1", "K2", "K3"}));
        if (bReset)
            EXPECT_EQ(codes[0].size(), 3u);
        else
            EXPECT_EQ(codes[0][3], "K1");
        EXPECT_EQ(codes[1], codes[0]);
    }
}

// A batch whose generation file is not there keeps the rows read for the batch before and makes
// its pallets from their first row again, counted from its own start; the first batch of a
// source with no rows read stops the run at the next step.
TEST_F(PalletSourceBatches, ABatchWithoutItsGenerationFileUsesTheRowsReadBefore)
{
    auto* pOperator = AddTo<CGLBatchOperator>(m_doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, m_pSource);
    const std::string strFirst = m_folder.Write("E1234567.DAT", "K1\n");
    m_folder.Write("G1234567.DAT", "1,1,1,P1,08:00:02\n");
    const std::string strSecond = m_folder.Write("E1234568.DAT", "K2\n"); // no G1234568.DAT
    std::vector<std::pair<int, std::string>> arrivals;
    for (int s = 1; s <= 20; ++s)
    {
        if (s == 2)
        {
            ASSERT_EQ(Start(strFirst), 1); // at 1 s
            EXPECT_EQ(Start(strSecond), 0);
        }
        if (s == 11)
            m_pSource->OnBatchStarted(strFirst); // the second starts at 10 s
        const std::size_t n = m_pNext->m_WorkList.size();
        m_doc.SimulationStep();
        for (std::size_t i = n; i < m_pNext->m_WorkList.size(); ++i)
            arrivals.emplace_back(s, m_pNext->m_WorkList[i]->GetBarCode());
    }
    EXPECT_TRUE(m_doc.IsRunning());
    EXPECT_EQ(m_pSource->GetActiveBatch(), strSecond);
    EXPECT_EQ(arrivals, (std::vector<std::pair<int, std::string>>{{3, "P1"}, {12, "P1"}}));

    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    doc.SetBatchRun(1);
    auto* pSource = AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(pNext);
    AddNamedConnectionPair("ControlConnect2", AddTo<CGLBatchOperator>(doc, "BATCH_OPERATOR_"),
                           pSource);
    ASSERT_EQ(pSource->ReceiveTextJob("", strSecond, "", ""), 1);
    for (int i = 0; i < 3 && doc.IsRunning(); ++i)
        doc.SimulationStep();
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_EQ(doc.GetResultCode(), 1);
    EXPECT_TRUE(pNext->m_WorkList.empty());
}

// Deleting the batch operator takes its connection to the source along, and with it the drive:
// the source makes pallets by its own settings again; undoing the deletion brings the drive
// back. An operator that drives another source changes nothing when it goes.
TEST(PalletSourceBatchRun, DeletingItsBatchOperatorEndsTheDriveAndUndoBringsItBack)
{
    CQoremuDoc doc;
    auto* pSource = AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSink->SetInterval(100000.0f); // keeps what arrives
    pSource->SetNextDevice(pSink);
    pSource->SetInterval(2.0f);
    auto* pOperator = AddTo<CGLBatchOperator>(doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOperator, pSource);
    auto* pOther = AddTo<CGLBatchOperator>(doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect2", pOther,
                           AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_", 6.0f));
    auto remove = [&doc](CGLElement* p)
    {
        const std::string strName = p->GetName();
        doc.ClearSelection();
        doc.SelectElement(p);
        doc.OnDelete();
        return doc.FindElementByName(strName) == nullptr;
    };
    ASSERT_TRUE(remove(pOther));
    EXPECT_EQ(pSource->IsBatchDriven(), 1) << "another source's operator";
    const std::string strOperator = pOperator->GetName();
    ASSERT_TRUE(remove(pOperator));
    EXPECT_EQ(pSource->IsBatchDriven(), 0);
    PrepareRun(doc, 1.0, 1.0);
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep();
    EXPECT_FALSE(pSink->m_WorkList.empty()) << "its own interval again";
    doc.OnSimulationStartStop(); // the user stops the run
    ASSERT_FALSE(doc.IsRunning());

    ASSERT_TRUE(doc.Undo());
    ASSERT_NE(doc.FindElementByName(strOperator), nullptr);
    EXPECT_EQ(pSource->IsBatchDriven(), 1);
}
