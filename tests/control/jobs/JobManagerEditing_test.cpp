// The job manager while a model is edited: undo and copies of its worker lists, settings taken
// back from a worker, worker settings as type defaults, the reset-file command, order marks of
// queued jobs, the help search's job counts and workers added by hand.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "document/DocumentSettings.h"
#include "elements/ElementUndoState.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/control/jobs/JobManagerTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace
{
void WriteFile(const std::filesystem::path& path, const std::string& strText)
{
    std::ofstream(path, std::ios::binary) << strText;
}

// The manager as a copy of it reads back: written with the given elements copied beside it,
// the copy's list dropped again once written.
std::unique_ptr<CObject> CopyOfManager(CQoremuDoc& doc, CGLJobManager& manager,
                                       const CElementList& copied)
{
    manager.UpdateChildList(copied);
    CArchive out;
    out.m_pElementDocument = &doc;
    out.WriteObject(&manager);
    manager.DeleteChildList();
    CArchive in(out.GetBuffer());
    return std::unique_ptr<CObject>(in.ReadObject(RUNTIME_CLASS(CGLJobManager)));
}
} // namespace

TEST(CGLJobManagerEditing, OneUndoRecordUndoesAndRedoesTheWorkerLists)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pA = AddWorker(doc, pManager, "W_A");
    CGLInstructionListMan* pB = AddWorker(doc, pManager, "W_B");
    pManager->ResetForRun();
    const CGLJobManager::CWorkerList both{pA, pB};
    std::unique_ptr<CElementUndoState> pState(pManager->CreateUndoState());
    pManager->SaveUndoState(*pState);
    pManager->AddWorker(AddWorker(doc, pManager, "W_C"));
    ASSERT_EQ(pManager->GetWaitingWorkers().size(), 3u);
    pManager->RestoreUndoState(*pState);
    EXPECT_EQ(pManager->GetWaitingWorkers(), both);
    pManager->RestoreUndoState(*pState); // redo
    EXPECT_EQ(pManager->GetWaitingWorkers().size(), 3u);
    // The record forgets a deleted worker.
    pState->OnElementDeleted(pA);
    pManager->RestoreUndoState(*pState);
    EXPECT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pB});
}

TEST(CGLJobManagerEditing, ACopyKeepsOnlyTheWorkersCopiedWithIt)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pA = AddWorker(doc, pManager, "W_A");
    AddWorker(doc, pManager, "W_B");
    pManager->ResetForRun();
    std::unique_ptr<CObject> pRead = CopyOfManager(doc, *pManager, {pManager, pA});
    auto* pCopy = dynamic_cast<CGLJobManager*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetWaitingWorkers().size(), 1u);
    CGLElement* pReadA = pCopy->GetWaitingWorkers().front();
    EXPECT_EQ(pReadA->GetName(), "W_A");
    // The live manager still writes both.
    EXPECT_EQ(pManager->GetWaitingWorkers().size(), 2u);
    delete pReadA;
}

// A copy made mid-run keeps each copied worker in the list it stood in: waiting, busy with a
// job, or just handed back.
TEST(CGLJobManagerEditing, ACopyKeepsEachWorkerInItsOwnList)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->GetCommandList(1)->push_back("WAIT,1");
    CGLInstructionListMan* pBusy = AddWorker(doc, pManager, "W_BUSY");
    CGLInstructionListMan* pBack = AddWorker(doc, pManager, "W_BACK");
    CGLInstructionListMan* pIdle = AddWorker(doc, pManager, "W_IDLE");
    pManager->ResetForRun();
    pManager->SetBatchKind("D1"); // a waiting worker takes a request at once
    pManager->RequestJob(MakeJob("R", "A"), false);
    pManager->RequestJob(MakeJob("R", "B"), false);
    pManager->ReturnWorker(pBack, false);
    ASSERT_EQ(pManager->GetBusyWorkers(), CGLJobManager::CWorkerList{pBusy});
    ASSERT_EQ(pManager->GetArrivingWorkers(), CGLJobManager::CWorkerList{pBack});
    ASSERT_EQ(pManager->GetWaitingWorkers(), CGLJobManager::CWorkerList{pIdle});
    std::unique_ptr<CObject> pRead = CopyOfManager(doc, *pManager, {pManager, pBusy, pBack, pIdle});
    auto* pCopy = dynamic_cast<CGLJobManager*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    auto names = [](const CGLJobManager::CWorkerList& list)
    {
        std::vector<std::string> out;
        for (CGLElement* p : list)
            out.push_back(p->GetName());
        return out;
    };
    EXPECT_EQ(names(pCopy->GetWaitingWorkers()), std::vector<std::string>{"W_IDLE"});
    EXPECT_EQ(names(pCopy->GetBusyWorkers()), std::vector<std::string>{"W_BUSY"});
    EXPECT_EQ(names(pCopy->GetArrivingWorkers()), std::vector<std::string>{"W_BACK"});
    for (const auto* pList :
         {&pCopy->GetWaitingWorkers(), &pCopy->GetBusyWorkers(), &pCopy->GetArrivingWorkers()})
        for (CGLElement* p : *pList)
            delete p;
}

TEST(CGLJobManagerEditing, SettingsTakenFromAWorkerDressTheNextWorkerWithAModelCopy)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CGLInstructionListMan* pFirst = AddWorker(doc, pManager, "W_1");
    pFirst->SetSpeed(2.5f);
    pFirst->SetTurnTime(3.0f);
    pFirst->SetPickTime(4.0f);
    pFirst->SetDeliverTime(5.0f);
    pFirst->SetPickingCapacity(6);
    pFirst->SetForkHeight(1.7f);
    pFirst->SetElementScaleX(2.0f);
    pFirst->SetColor2(0.1f, 0.2f, 0.3f);
    pFirst->SetColourTriple(0.4f, 0.5f, 0.6f);
    pFirst->SetForm(3);
    pFirst->SetModel(new CGL3DSGraphic(0, 0, 0, "MODEL", 1, &doc), "worker.3ds", 1,
                     {0.1f, 0.2f, 0.3f, 0.0f, 90.0f, 0.0f});
    pFirst->GetModel()->SetParentLink(pFirst);
    EXPECT_EQ(pManager->CopyWorkerSettingsFrom(pFirst), 3);
    EXPECT_EQ(pManager->GetManForm(), 3);
    ASSERT_NE(pManager->GetWorkerModel(), nullptr);
    EXPECT_NE(pManager->GetWorkerModel(), pFirst->GetModel());
    EXPECT_EQ(pFirst->GetModel()->GetParentDevice(), pFirst); // given back to its worker

    CGLInstructionListMan* pSecond = AddWorker(doc, pManager, "W_2");
    pManager->ApplyWorkerSettings(pSecond);
    EXPECT_FLOAT_EQ(pSecond->GetSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(pSecond->GetTurnTime(), 3.0f);
    EXPECT_FLOAT_EQ(pSecond->GetPickTime(), 4.0f);
    EXPECT_FLOAT_EQ(pSecond->GetDeliverTime(), 5.0f);
    EXPECT_EQ(pSecond->GetPickingCapacity(), 6);
    EXPECT_FLOAT_EQ(pSecond->GetForkHeight(), 1.7f);
    EXPECT_FLOAT_EQ(pSecond->GetElementScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(pSecond->GetColor2G(), 0.2f);
    EXPECT_FLOAT_EQ(pSecond->GetColour4B(), 0.6f);
    ASSERT_NE(pSecond->GetModel(), nullptr);
    EXPECT_NE(pSecond->GetModel(), pFirst->GetModel());
    EXPECT_NE(pSecond->GetModel(), pManager->GetWorkerModel());
    EXPECT_EQ(pSecond->GetModel()->GetParentDevice(), pSecond);
    EXPECT_EQ(pSecond->GetModelFileName(), "worker.3ds");
    EXPECT_FLOAT_EQ(pSecond->GetModelPlacement()[4], 90.0f);

    // The model survives the manager's record.
    std::unique_ptr<CObject> pRead = CopyOfManager(doc, *pManager, {pManager});
    auto* pCopy = dynamic_cast<CGLJobManager*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetWorkerModel(), nullptr);
    EXPECT_EQ(pCopy->GetWorkerModelFile(), "worker.3ds");
}

// A manager that draws its workers with its model hands every worker it equips a copy with the
// model switch: such a worker carries its load at its "BoxPosition" offsets, as the model's
// drawing shows it, and not at its form's place; with the switch off the form's place stays.
TEST(CGLJobManagerEditing, WorkersDressedWithTheManagersModelCarryAtTheBoxPosition)
{
    for (const int nUse : {1, 0})
    {
        SCOPED_TRACE(nUse);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLInstructionListMan* pFirst = AddWorker(doc, pManager, "W_1");
        pFirst->SetModel(new CGL3DSGraphic(0, 0, 0, "MODEL", 1, &doc), "worker.3ds", nUse, {});
        pFirst->GetModel()->SetParentLink(pFirst);
        pManager->CopyWorkerSettingsFrom(pFirst);
        CGLInstructionListMan* pSecond = AddWorker(doc, pManager, "W_2");
        pManager->ApplyWorkerSettings(pSecond);
        EXPECT_EQ(pSecond->GetModel() != nullptr, nUse != 0);
        EXPECT_EQ(pSecond->GetUseModel(), nUse);
        pSecond->SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(1));
        pSecond->SetFigureOffsets(0.2f, 1.0f, 0.7f);
        pSecond->m_fRotationZ = 0.0f;
        float fX = 0.0f, fHeight = 0.3f, fDepth = 0.0f;
        pSecond->GetCarryPoint(fX, fHeight, fDepth);
        if (nUse != 0)
        {
            EXPECT_FLOAT_EQ(fX, 0.2f);
            EXPECT_FLOAT_EQ(fHeight, 0.7f);
            EXPECT_FLOAT_EQ(fDepth, 0.7f);
        }
        else
        {
            EXPECT_FALSE(std::fabs(fX - 0.2f) < 1e-6f && std::fabs(fHeight - 0.7f) < 1e-6f)
                << "the form's own carry point";
        }
    }
}

TEST(CGLJobManagerEditing, WorkerSettingsAsTypeDefaults)
{
    const std::filesystem::path folder = qpath::CreateTempFolder("jobmanagerprofile");
    const std::string strFile = (folder / "types.ini").string();
    FlushProfileCache();
    const auto value = [&](const char* pszKey)
    { return GetProfileString(strFile, "Picking TM Worker", pszKey, "none"); };

    // An empty section is filled with the current settings, all 35 keys.
    CGLJobManager manager;
    manager.ReadProfile("Picking TM Worker", strFile);
    const char* const aKeys[] = {"ManAutoGen",
                                 "ManAutoDel",
                                 "WorkerHT",
                                 "WorkerSpeed",
                                 "Worker90RotationTime",
                                 "WorkerCapacity",
                                 "WorkerForkPalletTransferSpeed",
                                 "WorkerSmoothing",
                                 "WorkerSmoothingLength",
                                 "WorkerPickUpTime",
                                 "WorkerDeliverTime",
                                 "WorkerForkSpeed",
                                 "WorkerRunningTurn",
                                 "WorkerUsePenaltyTime",
                                 "WorkerEnableStreetGroup",
                                 "WorkerForkHeight",
                                 "WorkerXScale",
                                 "WorkerYScale",
                                 "WorkerZScale",
                                 "WorkerXLength",
                                 "WorkerZLength",
                                 "WorkerYLength",
                                 "WorkerAvoidanceLength",
                                 "WorkerColor_1_Red",
                                 "WorkerColor_1_Green",
                                 "WorkerColor_1_Blue",
                                 "WorkerColor_2_Red",
                                 "WorkerColor_2_Green",
                                 "WorkerColor_2_Blue",
                                 "WorkerColor_3_Red",
                                 "WorkerColor_3_Green",
                                 "WorkerColor_3_Blue",
                                 "WorkerColor_4_Red",
                                 "WorkerColor_4_Green",
                                 "WorkerColor_4_Blue"};
    static_assert(std::size(aKeys) == 35);
    for (const char* pszKey : aKeys)
        EXPECT_NE(value(pszKey), "none") << pszKey;
    EXPECT_EQ(value("WorkerSpeed"), "66.000000");
    EXPECT_EQ(value("WorkerColor_1_Red"), "127");
    EXPECT_EQ(value("WorkerCapacity"), "1");
    EXPECT_EQ(value("ManAutoGen"), "FALSE");
    EXPECT_EQ(value("Worker90RotationTime"), "1.000000");

    // Present keys set the settings.
    WriteProfileString(strFile, "Picking TM Worker", "WorkerSpeed", "60.000000");
    WriteProfileString(strFile, "Picking TM Worker", "WorkerColor_2_Green", "255");
    WriteProfileString(strFile, "Picking TM Worker", "ManAutoDel", "TRUE");
    WriteProfileString(strFile, "Picking TM Worker", "WorkerCapacity", "4");
    manager.ReadProfile("Picking TM Worker", strFile);
    EXPECT_FLOAT_EQ(manager.GetWorkerStyleBlock().fSpeed, 1.0f);
    EXPECT_FLOAT_EQ(manager.GetWorkerColors()[4], 1.0f);
    EXPECT_EQ(manager.GetManAutoDel(), 1);
    EXPECT_EQ(manager.GetWorkerStyleBlock().nCapacity, 4);

    // The writer gives the same texts back.
    manager.GetWorkerStyleBlock().fForkSpeed = 0.5f;
    manager.WriteProfile("General TM Worker", strFile);
    EXPECT_EQ(GetProfileString(strFile, "General TM Worker", "WorkerForkSpeed", ""), "30.000000");
    EXPECT_EQ(GetProfileString(strFile, "General TM Worker", "WorkerColor_2_Green", ""), "255");
    EXPECT_EQ(GetProfileString(strFile, "General TM Worker", "ManAutoDel", ""), "TRUE");
    FlushProfileCache();
    std::filesystem::remove_all(folder);
}

// The reset-file command marks the model changed only when a list it reads is another.
TEST(CGLJobManagerEditing, ResetFileReadsTheCommandListsAgainAndKeepsAListWithoutItsFile)
{
    const std::filesystem::path folder = qpath::CreateTempFolder("jobmanagerreset");
    CTraceDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    const std::string strOne = (folder / "one.dat").string();
    WriteFile(strOne, "WAIT,1\r\nWAIT,2\r\n");
    pManager->SetJobFileName1(strOne);
    pManager->SetJobFileName2((folder / "missing.dat").string());
    pManager->GetCommandList(2)->push_back("WAIT,9");
    doc.SelectElement(pManager);
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_EQ(*pManager->GetCommandList(1), (std::vector<std::string>{"WAIT,1", "WAIT,2"}));
    EXPECT_TRUE(doc.IsModified()) << "the saved list is another: the model is to be saved";
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_FALSE(doc.IsModified()) << "the same file read again changes nothing";
    WriteFile(strOne, "WAIT,3\r\n");
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    // Read again, not appended; the list without a file keeps its lines.
    EXPECT_EQ(*pManager->GetCommandList(1), std::vector<std::string>{"WAIT,3"});
    EXPECT_EQ(pManager->GetCommandText(1), "WAIT,3\r\n");
    EXPECT_EQ(*pManager->GetCommandList(2), std::vector<std::string>{"WAIT,9"});
    EXPECT_TRUE(doc.IsModified());
    std::filesystem::remove_all(folder);
}

TEST(CGLJobManagerEditing, QueuedJobsMarkTheirOrders)
{
    CQoremuDoc doc;
    auto* pDB = new COrderFileDB;
    doc.GetRecord().m_pOrderFileDB.reset(pDB);
    auto* pInfo = new COrderInfo("B1", CDateTime(), "Arrival", "", "PC1");
    pInfo->m_strFilePath = "a.xml";
    auto* pSection = new COrderSection;
    auto* pList = new CObList;
    for (const char* pszProduct : {"P1", "P2"})
    {
        auto* pLine = new COrderData;
        pLine->m_strProductID = pszProduct;
        pLine->SetLinks(pInfo, pSection, nullptr);
        pList->AddTail(pLine);
    }
    pSection->AddOrderList("L1", pList, new COrderListAttr);
    pInfo->GetSectionList(COrderInfo::Assort).AddTail(pSection);
    ASSERT_TRUE(pDB->RegisterOrderFile(pInfo));
    const auto status = [&](int i) { return static_cast<COrderData*>(pList->GetAt(i))->m_nStatus; };

    CGLJobManager* pManager = AddManager(doc, "TM");
    CJobInfo* pJob = MakeJob("R", "L");
    pJob->m_strBatchID = "B1";
    pJob->m_strListNo = "L1";
    pManager->RequestJob(pJob, false);
    bool bAny = false;
    EXPECT_TRUE(pManager->MarkQueuedJobsStatus("productid", "P2", true, bAny));
    EXPECT_TRUE(bAny);
    EXPECT_EQ(status(0), 0);
    EXPECT_EQ(status(1), 1);
    EXPECT_TRUE(pManager->MarkQueuedJobsStatus("productid", "P9", true, bAny));
    EXPECT_FALSE(bAny);
    // A job whose order list is unknown fails the command there: the job behind it, at the
    // queue's tail, is not cleared.
    CJobInfo* pLost = MakeJob("R", "L");
    pLost->m_strBatchID = "B1";
    pLost->m_strListNo = "NONE";
    pManager->RequestJob(pLost, true);
    EXPECT_FALSE(pManager->MarkQueuedJobsStatus("", "", false, bAny));
    EXPECT_FALSE(bAny);
    EXPECT_EQ(status(1), 1);
}

TEST(CGLJobManagerEditing, AHelpSearchCountsEachManagerOnce)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->RequestJob(MakeJob("R", "1"), false);
    pManager->RequestJob(MakeJob("R", "2"), false);
    EXPECT_EQ(pManager->CountReadyJobs({}), 2);
    doc.SetJobCountCacheOn(true);
    EXPECT_EQ(pManager->CountReadyJobs({}), 2);
    pManager->RequestJob(MakeJob("R", "3"), false);
    EXPECT_EQ(pManager->CountReadyJobs({}), 2); // the count of this search
    doc.SetJobCountCacheOn(false);
    EXPECT_EQ(pManager->CountReadyJobs({}), 3);
    int n = 0;
    doc.StoreCachedJobCount(pManager, 7); // off: nothing is kept
    EXPECT_FALSE(doc.FindCachedJobCount(pManager, n));
    // A step's search leaves it off.
    CGLInstructionListMan* pWorker = AddWorker(doc, pManager, "W");
    pManager->ResetForRun();
    pManager->RequestJob(MakeJob("R", "4"), false);
    EXPECT_EQ(pManager->FindWorkerForStep(), pWorker);
    EXPECT_FALSE(doc.IsJobCountCacheOn());
}

TEST(CGLJobManagerEditing, AddWorkerCommandPlacesLinkedWorkersUntilTheWorkerCount)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetPosition(10.0f, 0.0f, 20.0f);
    pManager->SetWorkerCounts(0, 1, 0);
    doc.SelectElement(pManager);
    ASSERT_TRUE(doc.OnCreationCommand(33142));
    ASSERT_EQ(pManager->GetWaitingWorkers().size(), 1u);
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(pManager->GetWaitingWorkers().front());
    ASSERT_NE(pWorker, nullptr);
    EXPECT_EQ(pWorker->GetName().rfind("INSTRUCTION_LIST_MAN_", 0), 0u);
    EXPECT_EQ(pWorker->GetWorkerLinkName(), "TM");
    EXPECT_TRUE(IsConnectedAs(pManager, pWorker, "WorkerLink"));
    EXPECT_GT(pWorker->GetLocalX(), 10.0f);
    // 10 + d and 20 + d round differently for some of the session's offsets.
    EXPECT_NEAR(pWorker->GetLocalX() - 10.0f, pWorker->m_fPositionY - 20.0f, 1e-5f);
    EXPECT_TRUE(doc.CanUndo());
    // At the worker count: the message, nothing made.
    const std::size_t nElements = doc.GetElementCount();
    ASSERT_TRUE(doc.OnCreationCommand(33142));
    EXPECT_EQ(doc.GetElementCount(), nElements);
    EXPECT_TRUE(messages.Contains(LoadResourceString(469)));
}

// Workers placed by hand take the manager's employee code and the codes after it in turn, as
// workers the manager makes do, and one it makes later counts on after them.
TEST(CGLJobManagerEditing, WorkersPlacedByHandTakeTheNextFreeEmployeeCodes)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetEmployeeCode("E010");
    doc.SelectElement(pManager);
    std::vector<std::string> codes;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(doc.OnCreationCommand(33142));
        auto* pWorker = dynamic_cast<CGLInstructionListMan*>(doc.GetLastElement());
        ASSERT_NE(pWorker, nullptr);
        codes.push_back(pWorker->GetEmployeeCode());
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"E010", "E011", "E012"}));
    pManager->SetManAutoGen(1);
    pManager->GetCommandList(1)->push_back("WAIT,1");
    pManager->ResetForRun();
    for (int i = 0; i < 4; ++i)
    {
        pManager->RequestJob(MakeJob("R", "L" + std::to_string(i)), false);
        pManager->TransferStep(0.1f, 0, nullptr);
    }
    ASSERT_EQ(pManager->GetBusyWorkers().size(), 4u);
    auto* pMade = dynamic_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers().back());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetEmployeeCode(), "E013");
}

// Successive workers stand diagonally away from their manager at offsets that grow by 0.5 and
// start again at 0.7 past 4.0; a refused command moves the offset on all the same.
TEST(CGLJobManagerEditing, AddWorkerOffsetsRunDiagonallyAndWrapPastFourMetres)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetPosition(10.0f, 1.5f, 20.0f);
    pManager->SetWorkerCounts(0, 9, 0);
    doc.SelectElement(pManager);
    std::vector<float> offsets;
    for (int i = 0; i < 10; ++i)
    {
        const std::size_t nBefore = doc.GetElementCount();
        ASSERT_TRUE(doc.OnCreationCommand(33142));
        if (doc.GetElementCount() == nBefore)
            continue; // at the worker count: nothing made
        const CGLElement* pWorker = doc.GetLastElement();
        const float d = pWorker->GetLocalX() - 10.0f;
        EXPECT_NEAR(pWorker->m_fPositionY - 20.0f, d, 1e-5f);
        EXPECT_FLOAT_EQ(pWorker->m_fPositionZ, 1.5f);
        offsets.push_back(d);
    }
    ASSERT_EQ(offsets.size(), 9u);
    ASSERT_TRUE(messages.Contains(LoadResourceString(469)));
    // The offset is shared by the whole session, so the run starts wherever an earlier command
    // left it; every offset is still one of 0.9, 1.4 ... 3.9 (the first round) or 0.7, 1.2 ...
    // 3.7 (every round after the wrap).
    for (const float d : offsets)
    {
        bool bListed = false;
        for (int k = 0; k < 7; ++k)
            bListed = bListed || std::fabs(d - (0.9f + 0.5f * static_cast<float>(k))) < 1e-4f ||
                      std::fabs(d - (0.7f + 0.5f * static_cast<float>(k))) < 1e-4f;
        EXPECT_TRUE(bListed) << d;
    }
    for (std::size_t i = 1; i < offsets.size(); ++i)
    {
        const float fNext = offsets[i - 1] + 0.5f > 4.0f ? 0.7f : offsets[i - 1] + 0.5f;
        EXPECT_NEAR(offsets[i], fNext, 1e-4f) << i;
    }
    // Nine offsets are more than a cycle: the wrap to 0.7 came up.
    EXPECT_TRUE(std::any_of(offsets.begin(), offsets.end(),
                            [](float d) { return std::fabs(d - 0.7f) < 1e-4f; }));
    // The refused tenth command moved the offset on: the next worker is two places further.
    pManager->SetWorkerCounts(0, 10, 0);
    ASSERT_TRUE(doc.OnCreationCommand(33142));
    const float d = doc.GetLastElement()->GetLocalX() - 10.0f;
    float fExpected = offsets.back();
    for (int k = 0; k < 2; ++k)
        fExpected = fExpected + 0.5f > 4.0f ? 0.7f : fExpected + 0.5f;
    EXPECT_NEAR(d, fExpected, 1e-4f);
}

// Each block is followed by an empty line unless its manager is the last element of the list.
TEST(CGLJobManagerEditing, ConnectionInfoTextHoldsEveryManagersBlock)
{
    struct SCase
    {
        bool bWorkerLast; // the second manager's worker follows it in the list
        const char* pszText;
    };
    const SCase aCases[] = {
        {true, "TM_A\n\nTM_B\n    Worker : W1\n\n"},
        {false, "TM_A\n\nTM_B\n"},
    };
    for (const SCase& c : aCases)
    {
        CQoremuDoc doc;
        CGLJobManager* pA = AddManager(doc, "TM_A");
        AddNamedElement<CGroupElement>(doc, "OTHER");
        CGLJobManager* pB = AddManager(doc, "TM_B");
        if (c.bWorkerLast)
            AddWorker(doc, pB, "W1");
        const std::string strText = ConnectionInfoText(doc.GetElements());
        std::string strA, strB;
        pA->WriteConnectionInfo(strA);
        pB->WriteConnectionInfo(strB);
        EXPECT_EQ(strText, strA + "\n" + strB + (c.bWorkerLast ? "\n" : "")) << c.pszText;
        EXPECT_EQ(strText, c.pszText);
    }
}

TEST(CGLJobManagerEditing, AWorkerApplyingItsSettingsDressesOnlyTheManagersItWorksFor)
{
    CQoremuDoc doc;
    CGLJobManager* pOwner = AddManager(doc, "TM");
    CGLJobManager* pOther = AddManager(doc, "TM_OTHER");
    CGLInstructionListMan* pWorker = AddWorker(doc, pOwner, "W_1");
    // A manager named by the worker's texts but without the link takes nothing.
    pWorker->SetManagerName(pOther->GetName());
    pWorker->SetSpeed(2.5f);
    pWorker->SetPickTime(4.0f);
    pWorker->SetElementScaleX(2.0f);
    EXPECT_EQ(pWorker->ApplySettings(), 1);
    EXPECT_FLOAT_EQ(pOwner->GetWorkerStyleBlock().fSpeed, 2.5f);
    EXPECT_FLOAT_EQ(pOwner->GetWorkerStyleBlock().fPickUpTime, 4.0f);
    EXPECT_FLOAT_EQ(pOwner->GetWorkerStyleBlock().fXScale, 2.0f);
    EXPECT_FLOAT_EQ(pOther->GetWorkerStyleBlock().fSpeed, 1.1f);
    EXPECT_FLOAT_EQ(pOther->GetWorkerStyleBlock().fXScale, 1.0f);
}

// Every setting a worker applies goes to the manager that links it, and the next worker that
// manager makes for a job comes with the same value; the flags are set against their defaults.
TEST(CGLJobManagerEditing, EverySettingAWorkerAppliesComesWithTheNextWorkerItsManagerMakes)
{
    using W = CGLInstructionListMan;
    struct SSetting
    {
        const char* pszName;
        float fValue;
        void (*pSet)(W&, float);
        float (*pGet)(W&);
    };
    const SSetting aSettings[] = {
        {"quarter-turn time", 2.5f, [](W& w, float f) { w.SetTurnTime(f); },
         [](W& w) { return w.GetTurnTime(); }},
        {"running turn", 0.0f, [](W& w, float f) { w.SetRunningTurn(static_cast<int>(f)); },
         [](W& w) { return static_cast<float>(w.GetRunningTurn()); }},
        {"penalty time", 1.0f, [](W& w, float f) { w.SetUsePenaltyTime(static_cast<int>(f)); },
         [](W& w) { return static_cast<float>(w.GetUsePenaltyTime()); }},
        {"avoidance length", 0.9f, [](W& w, float f) { w.SetAvoidanceLength(f); },
         [](W& w) { return w.GetAvoidanceLength(); }},
        {"HT", 1.0f, [](W& w, float f) { w.SetHasHT(static_cast<int>(f)); },
         [](W& w) { return static_cast<float>(w.GetHasHT()); }},
        {"smoothing", 0.0f, [](W& w, float f) { w.SetSmoothing(static_cast<int>(f)); },
         [](W& w) { return static_cast<float>(w.GetSmoothing()); }},
        {"smoothing length", 1.7f, [](W& w, float f) { w.SetSmoothingLength(f); },
         [](W& w) { return w.GetSmoothingLength(); }},
        {"capacity", 4.0f, [](W& w, float f) { w.SetPickingCapacity(static_cast<int>(f)); },
         [](W& w) { return static_cast<float>(w.GetPickingCapacity()); }},
        {"pick-up time", 3.5f, [](W& w, float f) { w.SetPickTime(f); },
         [](W& w) { return w.GetPickTime(); }},
        {"deliver time", 4.5f, [](W& w, float f) { w.SetDeliverTime(f); },
         [](W& w) { return w.GetDeliverTime(); }},
        {"speed", 0.7f, [](W& w, float f) { w.SetSpeed(f); }, [](W& w) { return w.GetSpeed(); }},
        {"fork height", 2.6f, [](W& w, float f) { w.SetForkHeight(f); },
         [](W& w) { return w.GetForkHeight(); }},
        {"fork speed", 0.4f, [](W& w, float f) { w.SetForkSpeed(f); },
         [](W& w) { return w.GetForkSpeed(); }},
        {"fork pallet transfer speed", 0.6f, [](W& w, float f) { w.SetForkPalletTransferSpeed(f); },
         [](W& w) { return w.GetForkPalletTransferSpeed(); }},
        {"x length", 0.3f, [](W& w, float f) { w.SetFigureLength(0, f); },
         [](W& w) { return w.GetFigureLength(0); }},
        {"y length", 0.4f, [](W& w, float f) { w.SetFigureLength(1, f); },
         [](W& w) { return w.GetFigureLength(1); }},
        {"z length", 1.9f, [](W& w, float f) { w.SetFigureLength(2, f); },
         [](W& w) { return w.GetFigureLength(2); }},
        {"x scale", 1.5f, [](W& w, float f) { w.SetElementScaleX(f); },
         [](W& w) { return w.GetElementScaleX(); }},
        {"y scale", 1.25f, [](W& w, float f) { w.SetElementScaleY(f); },
         [](W& w) { return w.GetElementScaleY(); }},
        {"z scale", 0.75f, [](W& w, float f) { w.SetElementScaleZ(f); },
         [](W& w) { return w.GetElementScaleZ(); }},
        {"street groups", 0.0f, [](W& w, float f) { w.SetEnableStreetGroup(static_cast<int>(f)); },
         [](W& w) { return static_cast<float>(w.GetEnableStreetGroup()); }},
    };
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "GEN");
    CGLInstructionListMan* pFirst = AddWorker(doc, pManager, "W_1");
    for (const SSetting& s : aSettings)
        s.pSet(*pFirst, s.fValue);
    pFirst->SetColor1(0.11f, 0.12f, 0.13f);
    pFirst->SetColor2(0.21f, 0.22f, 0.23f);
    pFirst->SetColor3(0.31f, 0.32f, 0.33f);
    pFirst->SetColourTriple(0.41f, 0.42f, 0.43f);
    pFirst->SetForm(5);
    EXPECT_EQ(pFirst->ApplySettings(), 1);
    EXPECT_EQ(pManager->GetManForm(), 5);

    pManager->SetManAutoGen(1);
    pManager->GetCommandList(1)->push_back("WAIT,1");
    pManager->RequestJob(MakeJob("R", "L"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
    auto* pMade = dynamic_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers()[0]);
    ASSERT_NE(pMade, nullptr);
    ASSERT_NE(pMade, pFirst);
    for (const SSetting& s : aSettings)
        EXPECT_NEAR(s.pGet(*pMade), s.fValue, 1e-6f) << s.pszName;
    const float aColours[] = {pMade->GetColor1R(),  pMade->GetColor1G(),  pMade->GetColor1B(),
                              pMade->GetColor2R(),  pMade->GetColor2G(),  pMade->GetColor2B(),
                              pMade->GetColor3R(),  pMade->GetColor3G(),  pMade->GetColor3B(),
                              pMade->GetColour4R(), pMade->GetColour4G(), pMade->GetColour4B()};
    const float aGiven[] = {0.11f, 0.12f, 0.13f, 0.21f, 0.22f, 0.23f,
                            0.31f, 0.32f, 0.33f, 0.41f, 0.42f, 0.43f};
    for (std::size_t i = 0; i < std::size(aGiven); ++i)
        EXPECT_FLOAT_EQ(aColours[i], aGiven[i]) << "colour " << i / 3 + 1 << " part " << i % 3;
    EXPECT_EQ(pMade->GetForm(), 5);
}

TEST(CGLJobManagerEditing, AWorkerTakesTheManagersFormWithItsColoursEachTimeItIsDressed)
{
    struct
    {
        int nForm;
        float fColor1R, fColor2G; // as the form gives them, or the manager's own
    } const aCases[] = {{5, 0.5f, 0.5f},
                        {100, 217.0f / 255.0f, 7.0f / 255.0f},
                        {104, 128.0f / 255.0f, 7.0f / 255.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "GEN");
        pManager->SetManAutoGen(1);
        pManager->SetManForm(c.nForm);
        pManager->GetCommandList(1)->push_back("WAIT,1");
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
        auto* pW = static_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers()[0]);
        for (int nDressed = 1; nDressed <= 2; ++nDressed)
        {
            SCOPED_TRACE(nDressed);
            EXPECT_EQ(pW->GetForm(), c.nForm);
            EXPECT_FLOAT_EQ(pW->GetColor1R(), c.fColor1R);
            EXPECT_FLOAT_EQ(pW->GetColor2G(), c.fColor2G);
            pManager->ApplyWorkerSettings(pW); // as SET_WORKER_PROPERTY does
        }
    }
}

// A joining worker's carrier: a pallet of the manager's CartForm has that kind's Form; with a
// CartForm outside the carrier kinds it is a pallet with the Form new pallets get. It is held
// as it is given, unturned.
class CGLJobManagerCarriers : public CTypeDefaultsFileTest
{
};

TEST_F(CGLJobManagerCarriers, AJoiningWorkersPalletTakesItsKindsFormOrThatOfNewPallets)
{
    WriteFile("[Pallet]\nForm_1=4\n"); // new pallets get Form 3
    struct
    {
        int nCartForm, nPalletForm;
    } const aCases[] = {{0, 0}, {4, 6}, {12, 3}, {-1, 3}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCartForm);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "GEN");
        pManager->SetManAutoGen(1);
        pManager->SetWithCartMan(1);
        pManager->SetCartForm(c.nCartForm);
        pManager->GetCommandList(1)->push_back("WAIT,1");
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
        auto* pW = static_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers()[0]);
        auto* pPallet = dynamic_cast<CGLPallet*>(pW->GetHeldLoad());
        ASSERT_NE(pPallet, nullptr);
        EXPECT_EQ(pPallet->GetName().rfind("PALLET_", 0), 0u);
        EXPECT_EQ(pPallet->GetForm(), c.nPalletForm);
        EXPECT_NE(pPallet->GetFlagWord(0) & CGLJobManager::KEPT_ON_RESET_MARK, 0u);
        // Held as it is given, not turned as a load the worker takes up.
        EXPECT_FLOAT_EQ(pPallet->GetLocalRotationZ(), 0.0f);
    }
}

// A picking cart goes into the joining worker's hands and a folding container among its loads;
// either stays with the worker over a reset of the run.
TEST(CGLJobManagerCarrierKinds, AJoiningWorkersCartOrContainerStaysOverARunReset)
{
    for (const int nCartForm : {8, 9})
    {
        SCOPED_TRACE(nCartForm);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "GEN");
        pManager->SetManAutoGen(1);
        pManager->SetWithCartMan(1);
        pManager->SetCartForm(nCartForm);
        pManager->GetCommandList(1)->push_back("WAIT,1");
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
        auto* pW = static_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers()[0]);
        CGLElement* pCarrier =
            nCartForm == 8 ? pW->GetHeldLoad()
                           : (pW->GetWorkList().empty() ? nullptr : pW->GetWorkList().front());
        ASSERT_NE(pCarrier, nullptr);
        const std::string strName = pCarrier->GetName();
        EXPECT_EQ(strName.rfind(nCartForm == 8 ? "PICKING_CART_" : "ORICON_", 0), 0u) << strName;
        doc.OnSimulationReset();
        CGLElement* pAfter =
            nCartForm == 8 ? pW->GetHeldLoad()
                           : (pW->GetWorkList().empty() ? nullptr : pW->GetWorkList().front());
        ASSERT_NE(pAfter, nullptr);
        EXPECT_EQ(pAfter->GetName(), strName);
        EXPECT_EQ(doc.FindElementByName(strName), pAfter);
    }
}

// The carrier a worker joined with stays with it over a reset also in a model saved and opened
// again, while one it was given in the run goes.
TEST(CGLJobManagerCarrierKinds, AJoiningWorkersCarrierStaysOverAResetOfAModelOpenedAgain)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "GEN");
    pManager->SetManAutoGen(1);
    pManager->SetWithCartMan(1);
    pManager->SetCartForm(8);
    pManager->GetCommandList(1)->push_back("WAIT,1");
    pManager->RequestJob(MakeJob("R", "L"), false);
    pManager->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
    auto* pW = static_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers()[0]);
    ASSERT_NE(pW->GetHeldLoad(), nullptr);
    const std::string strWorker = pW->GetName(), strCart = pW->GetHeldLoad()->GetName();
    CGLElement* pGiven = pManager->CreateCarrierForWorker(pW, false, 9);
    ASSERT_NE(pGiven, nullptr);
    const std::string strGiven = pGiven->GetName();

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    ASSERT_NE(opened.FindElementByName(strGiven), nullptr);
    opened.OnSimulationReset();
    auto* pAgain = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName(strWorker));
    ASSERT_NE(pAgain, nullptr);
    ASSERT_NE(pAgain->GetHeldLoad(), nullptr);
    EXPECT_EQ(pAgain->GetHeldLoad()->GetName(), strCart);
    EXPECT_EQ(opened.FindElementByName(strCart), pAgain->GetHeldLoad());
    EXPECT_EQ(opened.FindElementByName(strGiven), nullptr);
}

// A joining worker's carrier has the manager's carrier size, the manager's second and third
// colours and no barcode; a pallet of loose goods also takes the manager's destination, and in
// loose-goods modes 1 and 2 the manager's own form.
TEST(CGLJobManagerCarrierKinds, AJoiningWorkersCarrierTakesTheManagersSizeColoursAndDestination)
{
    struct
    {
        int nCartForm;
        bool bLooseGoods;
        int nForm, nDeckStyle;
    } const aCases[] = {{2, false, 3, 0}, {5, true, 0, 0}, {6, true, 7, 1}, {7, true, 7, 2}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCartForm);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "GEN");
        pManager->SetManAutoGen(1);
        pManager->SetWithCartMan(1);
        pManager->SetCartForm(c.nCartForm);
        pManager->SetCarrierLength(1.1f);
        pManager->SetCarrierWidth(0.9f);
        pManager->SetCarrierHeight(1.5f);
        pManager->SetColor1(0.9f, 0.9f, 0.9f);
        pManager->SetColor2(0.1f, 0.2f, 0.3f);
        pManager->SetColor3(0.4f, 0.5f, 0.6f);
        pManager->SetDestination("DOCK");
        pManager->SetForm(7);
        pManager->GetCommandList(1)->push_back("WAIT,1");
        pManager->RequestJob(MakeJob("R", "L"), false);
        pManager->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pManager->GetBusyWorkers().size(), 1u);
        auto* pW = static_cast<CGLInstructionListMan*>(pManager->GetBusyWorkers()[0]);
        CGLElement* pCarrier = pW->GetHeldLoad();
        ASSERT_NE(pCarrier, nullptr);
        auto* pBara = dynamic_cast<CGLPalletOfBara*>(pCarrier);
        EXPECT_EQ(pBara != nullptr, c.bLooseGoods);
        if (pBara != nullptr)
        {
            EXPECT_EQ(pBara->GetDeckStyle(), c.nDeckStyle);
        }
        EXPECT_EQ(pCarrier->GetForm(), c.nForm);
        EXPECT_EQ(pCarrier->GetDestination() == "DOCK", c.bLooseGoods);
        EXPECT_EQ(pCarrier->GetBarCode(), "");
        EXPECT_FLOAT_EQ(pCarrier->GetLength(), 1.1f);
        EXPECT_FLOAT_EQ(pCarrier->GetWidth(), 0.9f);
        EXPECT_FLOAT_EQ(pCarrier->GetHeight(), 1.5f);
        EXPECT_FLOAT_EQ(pCarrier->GetColor1R(), 0.1f);
        EXPECT_FLOAT_EQ(pCarrier->GetColor1B(), 0.3f);
        EXPECT_FLOAT_EQ(pCarrier->GetColor2R(), 0.4f);
        EXPECT_FLOAT_EQ(pCarrier->GetColor2B(), 0.6f);
        EXPECT_FLOAT_EQ(pCarrier->GetPositionX(), 0.1f);
        EXPECT_EQ(pCarrier->GetParentDevice(), pW);
    }
}

// A carrier the worker asks for in the run is held when asked for in hand and carried among its
// loads otherwise; unlike the carrier it joined with, it is gone after a reset of the run.
TEST(CGLJobManagerCarrierKinds, CarriersAskedForInTheRunAreHeldOrCarriedAndGoWithTheReset)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "GEN");
    CGLInstructionListMan* pHolder = AddWorker(doc, pManager, "W_HOLD");
    CGLInstructionListMan* pCarrier = AddWorker(doc, pManager, "W_CARRY");
    CGLElement* pHeld = pManager->CreateCarrierForWorker(pHolder, true, 8);
    CGLElement* pCarried = pManager->CreateCarrierForWorker(pCarrier, false, 5);
    ASSERT_NE(pHeld, nullptr);
    ASSERT_NE(pCarried, nullptr);
    EXPECT_EQ(pHolder->GetHeldLoad(), pHeld);
    EXPECT_TRUE(pHolder->GetWorkList().empty());
    EXPECT_EQ(pCarrier->GetHeldLoad(), nullptr);
    EXPECT_EQ(pCarrier->GetWorkList(), CElementList{pCarried});
    const std::string strHeld = pHeld->GetName(), strCarried = pCarried->GetName();
    EXPECT_EQ(strHeld.rfind("PICKING_CART_", 0), 0u) << strHeld;
    EXPECT_EQ(strCarried.rfind("PALLET_OF_BARA_", 0), 0u) << strCarried;
    doc.OnSimulationReset();
    EXPECT_EQ(doc.FindElementByName(strHeld), nullptr);
    EXPECT_EQ(doc.FindElementByName(strCarried), nullptr);
    EXPECT_EQ(pHolder->GetHeldLoad(), nullptr);
    EXPECT_TRUE(pCarrier->GetWorkList().empty());
}

// Workers added by hand stand diagonally away from their manager, each half a metre further than
// the one before, back to 0.7 m once past 4 m: 0.9, 1.4 ... 3.9, 0.7, 1.2 ... The offset is the
// session's and moves on with every command given on a selected element, also when nothing is
// made (another kind of element, or the manager at its worker count).
TEST(CGLJobManagerEditing, HandAddedWorkersStepDiagonallyAwayAndTheOffsetWrapsPastFourMetres)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetPosition(0.0f, 1.5f, 0.0f);
    auto* pOther = new CGLElement;
    pOther->m_strName = "OTHER";
    doc.AddElement(pOther, true);
    const auto Next = [](float d) { return d + 0.5f > 4.0f ? 0.7f : d + 0.5f; };
    const auto AddOnManager = [&]() -> CGLElement*
    {
        doc.ClearSelection();
        doc.SelectElement(pManager);
        const std::size_t nBefore = doc.GetElementCount();
        EXPECT_TRUE(doc.OnCreationCommand(33142));
        return doc.GetElementCount() > nBefore ? doc.GetLastElement() : nullptr;
    };
    CGLElement* pFirst = AddOnManager();
    ASSERT_NE(pFirst, nullptr);
    float d = pFirst->GetLocalX();
    bool bWrapped = false;
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        CGLElement* pWorker = AddOnManager();
        ASSERT_NE(pWorker, nullptr);
        const float fWant = Next(d);
        bWrapped = bWrapped || fWant == 0.7f;
        EXPECT_FLOAT_EQ(pWorker->GetLocalX(), fWant);
        EXPECT_FLOAT_EQ(pWorker->m_fPositionY, fWant);
        EXPECT_FLOAT_EQ(pWorker->m_fPositionZ, 1.5f); // the manager's height
        d = pWorker->GetLocalX();
    }
    EXPECT_TRUE(bWrapped);

    // A command on another kind makes nothing but moves the offset on.
    doc.ClearSelection();
    doc.SelectElement(pOther);
    const std::size_t nElements = doc.GetElementCount();
    ASSERT_TRUE(doc.OnCreationCommand(33142));
    EXPECT_EQ(doc.GetElementCount(), nElements);
    CGLElement* pAfterOther = AddOnManager();
    ASSERT_NE(pAfterOther, nullptr);
    EXPECT_FLOAT_EQ(pAfterOther->GetLocalX(), Next(Next(d)));
    d = pAfterOther->GetLocalX();

    // So does one on the manager at its worker count.
    pManager->SetWorkerCounts(0, CountConnections(pManager, "WorkerLink"), 0);
    EXPECT_EQ(AddOnManager(), nullptr);
    EXPECT_TRUE(messages.Contains("到达作业员最大数。"));
    pManager->SetWorkerCounts(0, 0, 0);
    CGLElement* pAfterFull = AddOnManager();
    ASSERT_NE(pAfterFull, nullptr);
    EXPECT_FLOAT_EQ(pAfterFull->GetLocalX(), Next(Next(d)));
}
