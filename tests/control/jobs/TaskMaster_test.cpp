#include "../../support/LoadedObjects.h"
#include "JobManagerTestKit.h"
#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "control/jobs/GLSupplyPalletJM.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "elements/TypeDefaults.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/SimError.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace
{
// A document whose simulated clock stands at the start of the run.
class CFixedClockDoc : public CQoremuDoc
{
public:
    CDateTime GetSimulationTime() const override { return CDateTime(2026, 1, 5, 8, 0, 0); }
};

CGLTaskMaster* AddTaskMaster(CQoremuDoc& doc, const std::string& strName = "TM")
{
    RegisterBypassPickingClasses(CRuntimeRegistry::Global());
    RegisterTaskMasterClasses(CRuntimeRegistry::Global());
    auto* p = AddNamedElement<CGLTaskMaster>(doc, strName);
    p->CGLJobManager::InitializeElement(); // @@ThisDeviceName takes the name
    p->CGLBypassPickingJM::InitializeElement();
    p->CGLTaskMaster::InitializeElement();
    return p;
}

// A task master "TM" in direct batch mode of a run that starts at start, with the order
// scheduler "SCHED" that hands it its order files (ControlConnect1).
struct SScheduledTaskMaster
{
    CGLTaskMaster* p;
    CGLOrderScheduler* pScheduler;
};
SScheduledTaskMaster AddScheduledTaskMaster(CQoremuDoc& doc, const CDateTime& start)
{
    doc.SetStartDate(start);
    RegisterInTrackClasses(CRuntimeRegistry::Global());
    auto* p = AddTaskMaster(doc);
    p->SetDirectBatchMode(1);
    auto* pScheduler = AddNamedElement<CGLOrderScheduler>(doc, "SCHED");
    AddNamedConnectionPair("ControlConnect1", pScheduler, p);
    return {p, pScheduler};
}

// A section of the order: its target device, its kind and lists of lines (key, From, To, and
// per line a product and a style).
COrderSection* AddSection(COrderInfo& info, int nKind, const std::string& strTarget,
                          const std::string& strKubun,
                          const std::vector<std::pair<std::string, std::string>>& lists,
                          int nStyle = 0)
{
    auto* pSection = new COrderSection;
    pSection->m_strOrderSubDevice = strTarget;
    pSection->m_strOrderKubun = strKubun;
    for (const auto& [strKey, strTo] : lists)
    {
        auto* pList = new CObList;
        auto* pAttr = new COrderListAttr;
        pAttr->m_strFrom = "F-" + strKey;
        pAttr->m_strTo = strTo;
        auto* pLine = new COrderData;
        pLine->m_strProductID = "P-" + strKey;
        pLine->m_strLocation = "D401-01-01";
        pLine->m_nQuantity = 4;
        pLine->m_nStyle = nStyle;
        pLine->m_strTraceCode = "TC";
        pLine->SetLinks(&info, pSection, pAttr);
        pList->AddTail(pLine);
        pSection->AddOrderList(strKey, pList, pAttr);
    }
    info.GetSectionList(nKind).AddTail(pSection);
    return pSection;
}

COrderFileDB& OrdersOf(CQoremuDoc& doc)
{
    if (!doc.GetRecord().m_pOrderFileDB)
        doc.GetRecord().m_pOrderFileDB.reset(new COrderFileDB);
    return *static_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
}

COrderInfo* AddOrder(CQoremuDoc& doc, const std::string& strID, const std::string& strPath)
{
    auto* pInfo = new COrderInfo(strID, CDateTime(), "Picking", "", "PC1");
    pInfo->m_strFilePath = strPath;
    return pInfo;
}
} // namespace

TEST(CGLTaskMaster, DefaultsAndItsClassIsNoBypassManagerByClassTest)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    EXPECT_EQ(p->GetExtraText(), "LOGCD000");
    EXPECT_EQ(p->GetProcessCode(), "00");
    EXPECT_EQ(p->GetExtraNumberText(), "1");
    EXPECT_EQ(p->GetBatchKind(), "");
    EXPECT_EQ(p->GetDirectBatchMode(), 0);
    EXPECT_FLOAT_EQ(p->GetColor1G(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.8f);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CGLJobManager)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CGLBypassPickingJM)));
    EXPECT_NE(dynamic_cast<CGLBypassPickingJM*>(p), nullptr) << "it behaves as one all the same";
    p->SetExtraNumberText("42x");
    EXPECT_EQ(p->GetExtraNumberText(), "42");
    const auto& table = CGLTaskMaster::LogCodeTable();
    ASSERT_EQ(table.size(), 53u);
    EXPECT_EQ(table.front().second, "未定義ログ(LOGCD000)");
    EXPECT_EQ(table.back().first, "LOGCD910");
}

// Placed by their commands, without type defaults to read, the task master and the
// supply-pallet manager carry their own defaults.
TEST(CGLTaskMaster, PlacedOrderManagersCarryTheirOwnDefaults)
{
    RegisterBypassPickingClasses(CRuntimeRegistry::Global());
    RegisterTaskMasterClasses(CRuntimeRegistry::Global());
    RegisterSupplyPalletClasses(CRuntimeRegistry::Global());
    SetProfileFileName("");
    const struct
    {
        unsigned nCommand;
        const char* pszPrefix;
        float afColor[3], afSize[3]; // colour 1; length, width, height
    } cases[] = {
        {33652, "TaskMaster_", {0.1f, 0.5f, 0.1f}, {0.6f, 0.6f, 0.8f}},
        {33147, "GENERAL_TM_", {0.4f, 0.4f, 0.1f}, {0.8f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCommand);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(c.nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* p = dynamic_cast<CGLJobManager*>(doc.GetElements().front());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName().rfind(c.pszPrefix, 0), 0u) << p->GetName();
        EXPECT_FLOAT_EQ(p->GetColor1R(), c.afColor[0]);
        EXPECT_FLOAT_EQ(p->GetColor1G(), c.afColor[1]);
        EXPECT_FLOAT_EQ(p->GetColor1B(), c.afColor[2]);
        EXPECT_FLOAT_EQ(p->GetLength(), c.afSize[0]);
        EXPECT_FLOAT_EQ(p->GetWidth(), c.afSize[1]);
        EXPECT_FLOAT_EQ(p->GetHeight(), c.afSize[2]);
        EXPECT_EQ(p->GetBatchKind(), "");
        if (auto* pTM = dynamic_cast<CGLTaskMaster*>(p))
        {
            EXPECT_EQ(pTM->GetExtraText(), "LOGCD000");
            EXPECT_EQ(pTM->GetProcessCode(), "00");
            EXPECT_EQ(pTM->GetExtraNumberText(), "1");
            EXPECT_EQ(pTM->GetDirectBatchMode(), 0);
        }
        if (auto* pSP = dynamic_cast<CGLSupplyPalletJM*>(p))
        {
            EXPECT_EQ(pSP->GetEmployeeCode(), "00000100");
            EXPECT_EQ(pSP->GetJobAreaText(), "06");
            EXPECT_EQ(pSP->GetJobType(), "1");
            EXPECT_EQ(pSP->GetJobProcess(), "14");
            EXPECT_EQ(pSP->GetManForm(), 1);
            EXPECT_EQ(pSP->GetClassVersion(), 1);
        }
    }
}

TEST(CGLTaskMaster, AnOrderFileMakesAJobPerOrderListOfItsSections)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    p->SetDirectBatchMode(1);
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV1"}, {"B", "CV2"}});
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "02", {{"X", "CV9"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    EXPECT_EQ(p->GetBatchNo("o\\1.xml"), 1);
    ASSERT_EQ(p->GetJobQueue().size(), 2u);
    const char* keys[] = {"A", "B"};
    const char* to[] = {"CV1", "CV2"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const CJobInfo& job = *p->GetJobQueue()[i];
        EXPECT_EQ(job.m_strBatchID, "ORD1");
        EXPECT_EQ(job.m_strListNo, keys[i]);
        EXPECT_EQ(job.m_strDestination, to[i]);
        EXPECT_EQ(job.m_nJobKind, 1);
        EXPECT_EQ(job.m_strRequesterName, "TM");
    }

    // An unaddressed picking section is only current; one naming the task master of kind 03
    // makes jobs, without destination.
    COrderInfo* pPick = AddOrder(doc, "ORD2", "o\\2.xml");
    AddSection(*pPick, COrderInfo::Picking, "", "03", {{"Q", "Z"}});
    AddSection(*pPick, COrderInfo::Picking, "TM", "03", {{"R", "Z"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pPick));
    EXPECT_EQ(p->GetBatchNo("o\\2.xml"), 1);
    ASSERT_EQ(p->GetJobQueue().size(), 3u);
    EXPECT_EQ(p->GetJobQueue()[2]->m_strListNo, "R");
    EXPECT_EQ(p->GetJobQueue()[2]->m_strDestination, "");
    EXPECT_NE(p->BuildPickingListText("Q"), "") << "the first picking section is current";

    // Sections only for other devices, or no such file: not accepted, the section stays.
    COrderInfo* pOther = AddOrder(doc, "ORD3", "o\\3.xml");
    AddSection(*pOther, COrderInfo::ManOutOrder, "ELSEWHERE", "01", {{"Y", "Z"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pOther));
    EXPECT_EQ(p->GetBatchNo("o\\3.xml"), 0);
    EXPECT_EQ(p->GetBatchNo("o\\none.xml"), 0);
    EXPECT_EQ(p->GetJobQueue().size(), 3u);
    EXPECT_NE(p->BuildPickingListText("Q"), "");

    // The current lists are the task master's own: the file may go from the database.
    OrdersOf(doc).RemoveOrderFile("o\\2.xml");
    EXPECT_NE(p->BuildPickingListText("Q"), "");
}

TEST(CGLTaskMaster, OrderLinesBecomeSixteenColumnRowsWithTheStyleByName)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV1"}}, 2);
    AddSection(*pInfo, COrderInfo::Picking, "NOBODY", "01", {{"S", "CV1"}}, 3);
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    // No current section yet: the key is looked up in every order.
    EXPECT_EQ(p->BuildPickingListText("A"), "*A:F-A:CV1::::P-A::D401-01-01:4:Outer::::TC::");
    p->ResetForRun();
    EXPECT_FALSE(p->HasCurrentSection());
    EXPECT_EQ(p->BuildPickingListText("S"), "*S:F-S:CV1::::P-S::D401-01-01:4:::::TC::")
        << "style 3 leaves its column empty";
    EXPECT_EQ(p->BuildPickingListText("NONE"), "");

    // A job handed out sets @@PickingList from those rows, or NULL when the key is unknown.
    auto* pWorker = AddWorker(doc, p, "W1");
    p->ResetForRun();
    p->SetDirectBatchMode(1);
    p->RescheduleRequest("ORD1", "A", 7);
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_nPriority, 7);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers().size(), 1u);
    EXPECT_EQ(p->GetPickingListValue(), "*A:F-A:CV1::::P-A::D401-01-01:4:Outer::::TC::");
    EXPECT_EQ(pWorker->GetStatusText(38), "ORD1");
    p->RescheduleRequest("ORD1", "NONE", 0);
    p->ReportReturnHome(pWorker);
    EXPECT_EQ(p->GetPickingListValue(), "NULL");
}

TEST(CGLTaskMaster, AScheduledOrderIsServedAndReportedFinishedOnce)
{
    CFixedClockDoc doc;
    auto [p, pScheduler] = AddScheduledTaskMaster(doc, CDateTime(2026, 1, 5, 8, 0, 0));
    auto* pWorker = AddWorker(doc, p, "W1");
    p->ResetForRun();
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV1"}, {"B", "CV1"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));

    // Requests queue up, but without a started order nobody is served.
    p->RequestJob(MakeJob("CV", ""), false);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    p->ResetForRun();

    // A plain in-track holding the task master too: its released entry waits for its own report.
    auto* pInTrack = AddNamedElement<CGLInTrack>(doc, "TRACK");
    AddNamedConnectionPair("ControlConnect1", pInTrack, p);
    pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, 8, 0, 0), "d\\a.dat", "TM");
    pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, 8, 0, 0), "d\\b.dat", "TM");
    pInTrack->TransferStep(0.1f, 0, nullptr);
    auto inTrackStates = [pInTrack]
    {
        std::vector<int> out;
        for (const auto& e : *pInTrack->GetEntries("TM"))
            out.push_back(e->m_nNumber);
        return out;
    };
    const std::vector<int> inTrackBefore = inTrackStates();
    ASSERT_EQ(inTrackBefore, (std::vector<int>{1, 0})) << "the first entry is released";
    pScheduler->AddOrder(CDateTime(2026, 1, 5, 8, 0, 0), false, "o\\1.xml", "TM", "ORD1");
    pScheduler->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetJobQueue().size(), 2u);
    const auto* pEntries = pScheduler->GetEntries("TM");
    ASSERT_NE(pEntries, nullptr);
    ASSERT_EQ(pEntries->size(), 1u);
    const int nStarted = pEntries->front()->m_nNumber;
    int nReports = 0;
    for (int i = 0; i < 6; ++i)
    {
        const int nBefore = p->IsBatchEndReported();
        p->TransferStep(0.1f, 0, nullptr);
        if (p->IsBatchEndReported() != nBefore)
            ++nReports;
        if (!p->GetBusyWorkers().empty())
            p->ReportReturnHome(pWorker); // the worker is back at once
    }
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_EQ(nReports, 1);
    EXPECT_NE(pEntries->front()->m_nNumber, nStarted) << "the scheduler moved the order on";
    EXPECT_EQ(inTrackStates(), inTrackBefore) << "a plain in-track is not told";
}

TEST(CGLTaskMaster, RecordsKeepTheCurrentListsAndRefuseNewerVersions)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV1"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    ASSERT_EQ(p->GetBatchNo("o\\1.xml"), 1);
    p->SetProcessCode("07");
    p->SetExtraText("LOGCD214");
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLTaskMaster> pCopy(
        dynamic_cast<CGLTaskMaster*>(in.ReadObject(RUNTIME_CLASS(CGLJobManager))));
    LeaveLoadedToTest(in, {pCopy.get()});
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pCopy->GetProcessCode(), "07");
    EXPECT_EQ(pCopy->GetExtraText(), "LOGCD214");
    EXPECT_EQ(pCopy->GetBatchKind(), "");
    EXPECT_EQ(pCopy->BuildPickingListText("A"), p->BuildPickingListText("A"));

    CArchive newer;
    p->SetTaskMasterRecordVersion(6);
    p->Serialize(newer);
    CArchive back(newer.GetBuffer());
    CGLTaskMaster q;
    EXPECT_THROW(q.Serialize(back), CArchiveException);
    LeaveLoadedToTest(back);
}

// A task master placed by its command reads its own "XML TM" section after its defaults: what
// the bypass manager's "Picking TM" section holds does not reach it, and a new file gets its
// values in both XML sections.
TEST(CGLTaskMaster, APlacedTaskMasterTakesItsTypeDefaultsFromTheXmlSections)
{
    RegisterBypassPickingClasses(CRuntimeRegistry::Global());
    RegisterTaskMasterClasses(CRuntimeRegistry::Global());
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("qoremu_xml_tm_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    auto placeOne = [&strPath](CQoremuDoc& doc) -> CGLTaskMaster*
    {
        FlushProfileCache();
        SetProfileFileName(strPath);
        EXPECT_TRUE(doc.OnCreationCommand(33652));
        doc.ExecutePlacement();
        SetProfileFileName("");
        FlushProfileCache();
        return doc.GetElementCount() == 1u ? dynamic_cast<CGLTaskMaster*>(doc.GetElements().front())
                                           : nullptr;
    };

    // No file yet: it is made, readable by its owner alone, with the task master's values.
    std::filesystem::remove(strPath);
    CQoremuDoc first;
    CGLTaskMaster* p = placeOne(first);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::filesystem::status(strPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(GetProfileString(strPath, "XML TM", "Color_1_Green", "?"), "127");
    EXPECT_EQ(GetProfileString(strPath, "XML TM", "Height", "?"), "0.800000");
    EXPECT_EQ(GetProfileString(strPath, "XML TM", "DirectBatchMode", "?"), "FALSE");
    EXPECT_NE(GetProfileString(strPath, "XML TM Worker", "WorkerSpeed", "?"), "?");

    // Its own section's values are taken; the bypass manager's are not.
    WriteProfileString(strPath, "XML TM", "DirectBatchMode", "TRUE");
    WriteProfileString(strPath, "XML TM", "Length", "1.500000");
    WriteProfileString(strPath, "Picking TM", "Width", "2.500000");
    FlushProfileCache();
    CQoremuDoc second;
    p = placeOne(second);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetDirectBatchMode(), 1);
    EXPECT_FLOAT_EQ(p->GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 0.6f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.8f);
    EXPECT_EQ(p->GetBatchKind(), "");
    std::filesystem::remove(strPath);
    FlushProfileCache();
}

TEST(CGLTaskMaster, AJobATakerHandsStraightToAWorkerIsNotQueuedAgain)
{
    CQoremuDoc doc;
    CGLTaskMaster* pMaster = AddTaskMaster(doc);
    CGLJobManager* pTaker = AddManager(doc, "TAKER");
    AddNamedConnectionPair("TakeJobConnect", pTaker, pMaster);
    pTaker->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLInstructionListMan* pW = AddWorker(doc, pTaker, "W");
    pTaker->ResetForRun();
    pTaker->SetBatchKind("D1"); // its waiting worker takes a request at once
    pMaster->RequestJob(MakeJob("R", "L"), false);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,L,"});
    EXPECT_TRUE(pMaster->GetJobQueue().empty()) << "the job is carried out once";
    RemoveNamedConnectionPair("TakeJobConnect", pTaker, pMaster);
}

TEST(CGLTaskMaster, AnOrderSchedulerConnectedOrRemovedDuringTheRunDecidesWhetherWorkersWait)
{
    CQoremuDoc doc;
    RegisterInTrackClasses(CRuntimeRegistry::Global());
    CGLTaskMaster* p = AddTaskMaster(doc);
    p->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLInstructionListMan* pW = AddWorker(doc, p, "W");
    p->ResetForRun();
    p->TransferStep(0.1f, 0, nullptr); // no scheduler yet, nothing to do

    // A scheduler connected now holds the workers until it starts an order.
    auto* pScheduler = AddNamedElement<CGLOrderScheduler>(doc, "SCHED");
    AddNamedConnectionPair("ControlConnect1", pScheduler, p);
    p->RequestJob(MakeJob("R", "L"), false);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    EXPECT_EQ(p->GetJobQueue().size(), 1u);

    // Without it the task master serves its requests again.
    RemoveNamedConnectionPair("ControlConnect1", pScheduler, p);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,L,"});
    EXPECT_TRUE(p->GetJobQueue().empty());
}

// Every kind-01 section of the manual-out list makes jobs, but their destinations come from the
// lists of the first such section: a key it lacks goes without one.
TEST(CGLTaskMaster, LaterManualOutSectionsTakeTheirDestinationsFromTheFirst)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    p->SetDirectBatchMode(1);
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "ELSEWHERE", "01", {{"A", "CV0"}});
    AddSection(*pInfo, COrderInfo::ManOutOrder, "TM", "02", {{"A", "CV1"}});
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV2"}, {"C", "CV3"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    ASSERT_EQ(p->GetBatchNo("o\\1.xml"), 1);
    std::vector<std::pair<std::string, std::string>> jobs; // key, destination
    for (const auto& pJob : p->GetJobQueue())
        jobs.emplace_back(pJob->m_strListNo, pJob->m_strDestination);
    EXPECT_EQ(jobs, (std::vector<std::pair<std::string, std::string>>{{"A", "CV1"}, {"C", ""}}))
        << "only the kind-01 section for this task master makes jobs; the first section for it "
           "(kind 02) gives the destinations";
}

// Records of older versions: the first carried the direct batch mode itself, the process code
// came with the third, the log number with the fourth; what a record lacks keeps its default.
TEST(CGLTaskMaster, OlderRecordsReadTheFieldsOfTheirVersion)
{
    CQoremuDoc doc;
    auto* pSource = AddTaskMaster(doc);
    pSource->SetDirectBatchMode(0);
    const struct
    {
        int nVersion;
        int nBatchMode; // the direct batch mode the task master ends with
        const char* pszProcessCode;
        const char* pszLogNumber;
    } cases[] = {
        {1, 1, "00", "1"},
        {2, 0, "00", "1"},
        {3, 0, "07", "1"},
        {4, 0, "07", "42"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nVersion);
        CArchive out;
        pSource->CGLBypassPickingJM::Serialize(out);
        out << static_cast<std::int32_t>(c.nVersion);
        std::string strLogCode = "LOGCD215";
        out.Field(strLogCode);
        if (c.nVersion < 2)
            out << static_cast<std::int32_t>(1); // the batch mode of the first record
        std::string strProcess = "07";
        if (c.nVersion > 2)
            out.Field(strProcess);
        std::int32_t nLogNumber = 42;
        if (c.nVersion > 3)
            out << nLogNumber;
        CArchive in(out.GetBuffer());
        CGLTaskMaster q;
        q.Serialize(in);
        LeaveLoadedToTest(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(q.GetExtraText(), "LOGCD215");
        EXPECT_EQ(q.GetDirectBatchMode(), c.nBatchMode);
        EXPECT_EQ(q.GetProcessCode(), c.pszProcessCode);
        EXPECT_EQ(q.GetExtraNumberText(), c.pszLogNumber);
        EXPECT_FALSE(q.HasCurrentSection());
    }
}

// An order file the task master refuses still starts its batch: the next step, with nothing
// queued, reports it finished, and the scheduler hands over the next file.
TEST(CGLTaskMaster, ARefusedOrderFileIsReportedFinishedAndTheNextFileFollows)
{
    CFixedClockDoc doc;
    const CDateTime start(2026, 1, 5, 8, 0, 0);
    auto [p, pScheduler] = AddScheduledTaskMaster(doc, start);
    AddWorker(doc, p, "W1");
    p->ResetForRun();
    COrderInfo* pInfo = AddOrder(doc, "ORD2", "o\\2.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV1"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    pScheduler->AddOrder(start, false, "o\\missing.xml", "TM", "ORD1");
    pScheduler->AddOrder(start, false, "o\\2.xml", "TM", "ORD2");
    auto states = [pScheduler]
    {
        std::vector<int> out;
        for (const auto& e : *pScheduler->GetEntries("TM"))
            out.push_back(e->m_nNumber);
        return out;
    };

    pScheduler->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(states(), (std::vector<int>{CGLOrderScheduler::ORDER_FAILED,
                                          CGLOrderScheduler::ORDER_WAITING}));
    EXPECT_TRUE(p->GetJobQueue().empty());
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->IsBatchEndReported(), 1) << "the refused file counts as finished";
    EXPECT_EQ(states(),
              (std::vector<int>{CGLOrderScheduler::ORDER_DONE, CGLOrderScheduler::ORDER_WAITING}));
    pScheduler->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(states(),
              (std::vector<int>{CGLOrderScheduler::ORDER_DONE, CGLOrderScheduler::ORDER_STARTED}));
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strBatchID, "ORD2");
    EXPECT_EQ(p->IsBatchEndReported(), 0);
}

// A job handed out runs the command list of its number: list 1 with the order list's
// @@PickingList, lists 2 and 3 as they are; any other number passes no lines, and the worker
// is busy with the job all the same.
TEST(CGLTaskMaster, AJobRunsTheCommandListOfItsNumber)
{
    const struct
    {
        int nList;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"GOTO,L,", "GOTO,LIST1,"}},
        {2, {"GOTO,L,", "GOTO,LIST2,"}},
        {3, {"GOTO,L,", "GOTO,LIST3,"}},
        {4, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nList);
        CQoremuDoc doc;
        CGLTaskMaster* p = AddTaskMaster(doc);
        for (int n = 1; n <= 3; ++n)
        {
            p->GetCommandList(n)->push_back("GOTO,@@Location");
            p->GetCommandList(n)->push_back("GOTO,LIST" + std::to_string(n));
        }
        CGLInstructionListMan* pW = AddWorker(doc, p, "W");
        p->ResetForRun();
        CJobInfo* pJob = MakeJob("R", "L");
        pJob->m_nJobKind = c.nList;
        p->RequestJob(pJob, false);
        p->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(LinesOf(*pW), c.lines);
        EXPECT_EQ(p->GetBusyWorkers().size(), 1u);
        EXPECT_TRUE(p->GetJobQueue().empty());
        EXPECT_EQ(p->GetPickingListValue(), c.nList == 1 ? "NULL" : "")
            << "no order list of that key: NULL";
    }
}

// A worker that redirects its order list in the order file (SET_GROUP_INFO_TO_XML) and asks
// for the list again: the new job goes to the list's new To, the list's rows show it, and a
// model saved then keeps it.
TEST(CGLTaskMaster, AListARedirectedInTheOrderFileIsHandedOutAgainWithItsNewTo)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    p->SetDirectBatchMode(1);
    for (const char* pszLine :
         {"GET_XML_DATA, @@BatchID, @@PickingListNo, @list", "GET_LIST_HEAD, @list, @line",
          "SET_GROUP_INFO_TO_XML, @line, @none, CV7, @none, @none",
          "RESCHEDULE_REQUEST, TM, @@BatchID, @@PickingListNo, 0"})
        p->GetCommandList(1)->push_back(pszLine);
    CGLInstructionListMan* pWorker = AddWorker(doc, p, "W1");
    p->ResetForRun();
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"A", "CV1"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    ASSERT_EQ(p->GetBatchNo("o\\1.xml"), 1);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers().size(), 1u);
    EXPECT_EQ(p->GetPickingListValue(), "*A:F-A:CV1::::P-A::D401-01-01:4:Bara::::TC::");

    // The worker runs its job's lines.
    CInstructionCommandTable table{*pWorker};
    for (int nGuard = 0; nGuard < 10 && !pWorker->GetPendingLines().empty(); ++nGuard)
    {
        std::unique_ptr<CMessage> pLine = std::move(pWorker->GetPendingLines().front());
        pWorker->GetPendingLines().pop_front();
        try
        {
            ASSERT_TRUE(table.ExecuteLine(*pLine)) << pLine->GetCommand();
        }
        catch (const SIM_ERR&)
        {
            FAIL() << "the line failed: " << CommandTextFromMessage(*pLine);
        }
    }
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strListNo, "A");
    EXPECT_EQ(p->GetJobQueue()[0]->m_strDestination, "CV7");

    CArchive out;
    out.WriteObject(p);
    p->ReportReturnHome(pWorker);
    EXPECT_EQ(p->GetPickingListValue(), "*A:F-A:CV7::::P-A::D401-01-01:4:Bara::::TC::");

    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLTaskMaster> pCopy(
        dynamic_cast<CGLTaskMaster*>(in.ReadObject(RUNTIME_CLASS(CGLJobManager))));
    LeaveLoadedToTest(in, {pCopy.get()});
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->BuildPickingListText("A"), "*A:F-A:CV7::::P-A::D401-01-01:4:Bara::::TC::");
}

// A worker given a job of an order list finds the job's texts in its lines: the task master as
// the requester, the list's key as collect label and picking list, the order's ID as batch; the
// order's ID is also the worker's order id, and the task master its manager.
TEST(CGLTaskMaster, AnOrderJobHandedOutNamesItsListAndOrderInTheWorkersLines)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    p->SetDirectBatchMode(1);
    for (const char* pszLine : {"GOTO,@@JobRequestDeviceName", "GOTO,@@CollectLabelNo",
                                "GOTO,@@PickingListNo", "GOTO,@@BatchID"})
        p->GetCommandList(1)->push_back(pszLine);
    CGLInstructionListMan* pWorker = AddWorker(doc, p, "W1");
    p->ResetForRun();
    COrderInfo* pInfo = AddOrder(doc, "ORD7", "o\\7.xml");
    AddSection(*pInfo, COrderInfo::Picking, "TM", "01", {{"L9", "CV1"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    ASSERT_EQ(p->GetBatchNo("o\\7.xml"), 1);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pWorker),
              (std::vector<std::string>{"GOTO,TM,", "GOTO,L9,", "GOTO,L9,", "GOTO,ORD7,"}));
    EXPECT_EQ(pWorker->GetStatusText(CGLInstructionListMan::TEXT_ORDER_ID), "ORD7");
    EXPECT_EQ(pWorker->GetManagerName(), "TM");
}

// A damaged record whose order-list map holds order lines (the two maps swapped) is refused
// with an archive error that says so; nothing is read into the task master's current section.
TEST(CGLTaskMaster, ARecordWithSwappedOrderMapsIsRefused)
{
    CQoremuDoc doc;
    auto* pSource = AddTaskMaster(doc);
    CArchive out;
    pSource->CGLBypassPickingJM::Serialize(out);
    out << static_cast<std::int32_t>(CGLTaskMaster::TASK_MASTER_VERSION);
    std::string strLogCode = "LOGCD000", strProcess = "00";
    out.Field(strLogCode);
    out.Field(strProcess);
    out << static_cast<std::int32_t>(1);
    CMapStringToOb lines, attrs;
    auto* pList = new CObList;
    pList->AddTail(new COrderData);
    lines.SetAt("A", pList);
    attrs.SetAt("A", new COrderListAttr);
    out.WriteObject(&lines); // where the order-list map belongs
    out.WriteObject(&attrs);
    DeleteMapObjectTrees(lines);
    DeleteMapObjectTrees(attrs);

    CArchive in(out.GetBuffer());
    CGLTaskMaster q;
    try
    {
        q.Serialize(in);
        ADD_FAILURE() << "the record was taken";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
        EXPECT_NE(std::string(e.what()).find("order map"), std::string::npos) << e.what();
    }
    LeaveLoadedToTest(in);
    EXPECT_FALSE(q.HasCurrentSection());
}

// An order with sections in all three lists: the jobs follow the lists' order (manual out,
// picking, replenishing), and the first replenishing section for the task master ends up the
// current one, so a list asked for again takes its To from there and the manual-out list's rows
// are no longer found. An order with a replenishing section alone is taken too.
TEST(CGLTaskMaster, TheReplenishingSectionComesLastAndStaysCurrent)
{
    CQoremuDoc doc;
    auto* p = AddTaskMaster(doc);
    p->SetDirectBatchMode(1);
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01", {{"M", "CV1"}});
    AddSection(*pInfo, COrderInfo::Picking, "TM", "01", {{"P", "CV2"}});
    AddSection(*pInfo, COrderInfo::Replenish, "", "01", {{"Q", "CV3"}});
    AddSection(*pInfo, COrderInfo::Replenish, "TM", "03", {{"R", "CV4"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    ASSERT_EQ(p->GetBatchNo("o\\1.xml"), 1);
    p->RescheduleRequest("ORD1", "Q", 0);
    p->RescheduleRequest("ORD1", "M", 0);
    std::vector<std::pair<std::string, std::string>> jobs; // key, destination
    for (const auto& pJob : p->GetJobQueue())
        jobs.emplace_back(pJob->m_strListNo, pJob->m_strDestination);
    EXPECT_EQ(jobs, (std::vector<std::pair<std::string, std::string>>{
                        {"M", "CV1"}, {"P", ""}, {"R", ""}, {"Q", "CV3"}, {"M", ""}}));
    EXPECT_EQ(p->BuildPickingListText("Q"), "*Q:F-Q:CV3::::P-Q::D401-01-01:4:Bara::::TC::");
    EXPECT_EQ(p->BuildPickingListText("M"), "");

    COrderInfo* pOnly = AddOrder(doc, "ORD2", "o\\2.xml");
    AddSection(*pOnly, COrderInfo::Replenish, "TM", "01", {{"S", "CV5"}});
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pOnly));
    EXPECT_EQ(p->GetBatchNo("o\\2.xml"), 1);
    ASSERT_EQ(p->GetJobQueue().size(), 6u);
    EXPECT_EQ(p->GetJobQueue()[5]->m_strListNo, "S");
    EXPECT_EQ(p->GetJobQueue()[5]->m_strBatchID, "ORD2");
}

// An order file handed over by its scheduler makes jobs only for the lists that still have an
// open line: a list whose lines are all done is left out, one with a line left is queued.
TEST(CGLTaskMaster, OnlyListsWithAnOpenLineBecomeJobs)
{
    CFixedClockDoc doc;
    const CDateTime start(2026, 1, 5, 8, 0, 0);
    auto [p, pScheduler] = AddScheduledTaskMaster(doc, start);
    p->ResetForRun();
    COrderInfo* pInfo = AddOrder(doc, "ORD1", "o\\1.xml");
    COrderSection* pSection = AddSection(*pInfo, COrderInfo::ManOutOrder, "", "01",
                                         {{"DONE", "CV1"}, {"OPEN", "CV2"}, {"PART", "CV3"}});
    auto* pDoneLine = static_cast<COrderData*>(pSection->FindOrderList("DONE")->GetHead());
    pDoneLine->m_nStatus = 1;
    auto* pPart = pSection->FindOrderList("PART");
    static_cast<COrderData*>(pPart->GetHead())->m_nStatus = 1;
    auto* pOpenLine = new COrderData;
    pOpenLine->m_strProductID = "P-PART-2";
    pOpenLine->SetLinks(pInfo, pSection, pSection->FindListAttr("PART"));
    pPart->AddTail(pOpenLine);
    ASSERT_TRUE(OrdersOf(doc).RegisterOrderFile(pInfo));
    pScheduler->AddOrder(start, false, "o\\1.xml", "TM", "ORD1");
    pScheduler->TransferStep(0.1f, 0, nullptr);
    std::vector<std::pair<std::string, std::string>> jobs; // key, destination
    for (const auto& pJob : p->GetJobQueue())
        jobs.emplace_back(pJob->m_strListNo, pJob->m_strDestination);
    EXPECT_EQ(jobs,
              (std::vector<std::pair<std::string, std::string>>{{"OPEN", "CV2"}, {"PART", "CV3"}}));
}

// A request the task master receives is traced and queued, at the tail or at the head as asked;
// even with a batch kind set and a worker waiting it is not handed straight out: the step
// hands out the head of the queue.
TEST(CGLTaskMaster, ARequestIsTracedAndQueuedNotHandedStraightOut)
{
    CTraceDoc doc;
    CGLTaskMaster* p = AddTaskMaster(doc);
    p->GetCommandList(1)->push_back("GOTO,@@Location");
    CGLInstructionListMan* pW = AddWorker(doc, p, "W");
    p->ResetForRun();
    p->SetBatchKind("D1");
    p->RequestJob(MakeJob("R1", "TAIL"), false);
    p->RequestJob(MakeJob("R2", "HEAD"), true);
    EXPECT_TRUE(doc.HasTrace(13, "receive JobRequest from R1."));
    EXPECT_TRUE(doc.HasTrace(13, "receive JobRequest from R2."));
    ASSERT_EQ(p->GetJobQueue().size(), 2u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strLocation, "HEAD");
    EXPECT_TRUE(LinesOf(*pW).empty()) << "nothing handed out before the step";
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(LinesOf(*pW), std::vector<std::string>{"GOTO,HEAD,"});
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strLocation, "TAIL");
}
