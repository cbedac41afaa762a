#include "../../support/OpenedModel.h"
#include "JobManagerTestKit.h"
#include "control/GLBatchOperator.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace
{
CGLBypassPickingJM* AddBypass(CQoremuDoc& doc, const std::string& strName = "PT")
{
    RegisterBypassPickingClasses(CRuntimeRegistry::Global());
    auto* p = AddNamedElement<CGLBypassPickingJM>(doc, strName);
    p->CGLJobManager::InitializeElement(); // @@ThisDeviceName takes the name
    p->CGLBypassPickingJM::InitializeElement();
    return p;
}

// A job data row: list, -, -, location, sub-list, preparation, pick, closing, -, pieces.
void AddPick(CGLBypassPickingJM& m, const std::string& strList, const std::string& strLocation,
             const std::string& strSub, const std::string& strPrep = "0",
             const std::string& strPick = "2", const std::string& strClose = "0",
             const std::string& strPieces = "1")
{
    m.GetJobData().AddRow(
        {strList, "", "", strLocation, strSub, strPrep, strPick, strClose, "", strPieces});
    m.GetJobData().m_mapGroups.clear();
    m.GetJobData().m_listKeys.clear();
    m.GetJobData().GroupRows(0);
}

// The manager's two target devices "OUT1" and "OUT2" (its TargetDeviceConnect1 and 2).
void AddTwoTargetDevices(CQoremuDoc& doc, CGLBypassPickingJM* p)
{
    AddNamedConnectionPair("TargetDeviceConnect1", p, AddNamedElement<CGroupElement>(doc, "OUT1"));
    AddNamedConnectionPair("TargetDeviceConnect2", p, AddNamedElement<CGroupElement>(doc, "OUT2"));
}

std::vector<std::string> BypassListOne(CGLBypassPickingJM& m)
{
    return *m.GetCommandList(1);
}

// The picks of a worker's tour, as "STOCKxx,location;" texts.
std::string BypassPicksOf(CGLInstructionListMan& worker)
{
    std::string strPicks;
    for (const std::string& s : LinesOf(worker))
        if (s.rfind("PICKUP_LOCATION_WITH_", 0) == 0)
            strPicks += s.substr(s.find("STOCK"), 16) + ";";
    return strPicks;
}

std::string TempPath(const std::string& strName)
{
    return (std::filesystem::temp_directory_path() /
            ("qoremu_" + strName + "_" + std::to_string(::getpid())))
        .string();
}
} // namespace

// Placed by its command, without type defaults to read, the manager is named PICKING_TM_ and
// carries the hall's defaults; colour 1 stays the plain manager's.
TEST(CGLBypassPickingJM, APlacedManagerHasTheHallsDefaults)
{
    RegisterBypassPickingClasses(CRuntimeRegistry::Global());
    SetProfileFileName("");
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33243));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLBypassPickingJM*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName().rfind("PICKING_TM_", 0), 0u) << p->GetName();
    const std::pair<std::string, const char*> texts[] = {
        {p->GetBatchKind(), "D4"},
        {p->GetJobAreaText(), "99"},
        {p->GetJobType(), "1"},
        {p->GetJobProcess(), "13"},
        {p->GetEmployeeCode(), "EmployeeCode"},
        {p->GetData1Filename(), "PickingArea.dat"},
    };
    for (const auto& [strValue, pszDefault] : texts)
        EXPECT_EQ(strValue, pszDefault);
    EXPECT_EQ(p->GetMultiJobCount(), 3);
    EXPECT_FLOAT_EQ(p->GetTimeOut(), 10.0f);
    EXPECT_EQ(p->GetDirectBatchMode(), 0);
    EXPECT_EQ(p->GetManForm(), 0);
    EXPECT_EQ(p->GetSortByLocation(), 0);
    EXPECT_EQ(p->IsMultiJob(), 0);
    const std::pair<float, float> floats[] = {
        {p->GetLength(), 0.8f},  {p->GetWidth(), 1.0f},   {p->GetHeight(), 1.3f},
        {p->GetColor1R(), 0.2f}, {p->GetColor1G(), 0.2f}, {p->GetColor1B(), 0.5f},
        {p->GetColor2R(), 0.4f}, {p->GetColor2G(), 0.1f}, {p->GetColor2B(), 0.8f},
        {p->GetColor3R(), 0.1f}, {p->GetColor3G(), 0.2f}, {p->GetColor3B(), 0.5f},
    };
    for (const auto& [fValue, fDefault] : floats)
        EXPECT_FLOAT_EQ(fValue, fDefault);
    EXPECT_FALSE(p->GetHandOutTimer().IsRunning());
    EXPECT_DOUBLE_EQ(p->GetHandOutTimer().GetLimit(), 10.0);
    CPropertyList standard;
    p->GetStandardProperties(standard);
    EXPECT_EQ(standard.Find("DirectBatchMode"), static_cast<int>(standard.GetCount()) - 1);
    EXPECT_EQ(standard.Find("Form2"), standard.Find("Form") + 1);
    EXPECT_EQ(standard.Find("Form"), standard.Find("Visible") + 1);
}

TEST(CGLBypassPickingJM, AreaD5GivesFullSetsOrWhatGatheredWhenTheTimeRunsOut)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetBatchKind("D5");
    p->RequestJob(MakeJob("CV", "x"), false);
    p->RequestJob(MakeJob("CV", "y"), false);
    EXPECT_EQ(p->CountReadyJobs(""), 0);
    for (int i = 0; i < 99; ++i)
        p->GetHandOutTimer().AddTime(0.1);
    EXPECT_EQ(p->CountReadyJobs(""), 0) << "9.9 s after the last request";
    p->GetHandOutTimer().AddTime(0.2);
    EXPECT_EQ(p->CountReadyJobs(""), 2);
    p->RequestJob(MakeJob("CV", "z"), false);
    p->RequestJob(MakeJob("CV", "w"), false);
    EXPECT_EQ(p->CountReadyJobs(""), 3) << "a full set at once";
    EXPECT_EQ(p->IsMultiJob(), 1);
    p->SetBatchKind("D4");
    EXPECT_EQ(p->CountReadyJobs(""), 4);
    EXPECT_EQ(p->IsMultiJob(), 0);
}

TEST(CGLBypassPickingJM, AreaD8JobDataQueuesAJobPerPickingListAndStaysDirect)
{
    const std::string strPath = TempPath("d8.csv");
    std::ofstream(strPath) << "A,,,D801-01-01,S1,1,2,3,,1\nB,,,D801-01-02,S1,1,2,3,,1\n"
                              "A,,,D801-01-03,S1,1,2,3,,1\nC,,,D801-01-04,S1,1,2,3,,1\n";
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    ASSERT_EQ(p->StartBatch("7", strPath, "D8", ""), 1);
    ASSERT_EQ(p->GetJobQueue().size(), 3u);
    const char* keys[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        const auto& job = *p->GetJobQueue()[static_cast<std::size_t>(i)];
        EXPECT_EQ(job.m_strListNo, keys[i]);
        EXPECT_EQ(job.m_nJobKind, 1);
        EXPECT_EQ(job.m_strRequesterName, "PT");
    }
    EXPECT_EQ(p->GetDirectBatchMode(), 1);
    p->SetBatchKind("D4");
    p->ResetBatchState();
    EXPECT_TRUE(p->GetJobData().m_listRows.empty()) << "a started batch empties the job data";
    EXPECT_EQ(p->GetDirectBatchMode(), 1) << "for good";
    EXPECT_FALSE(p->ReadJobDataFile(strPath + ".missing"));
    std::filesystem::remove(strPath);
}

TEST(CGLBypassPickingJM, ARequestWaitsForTheStepEvenWithAWaitingWorker)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D4");
    p->SetDirectBatchMode(1);
    AddPick(*p, "L1", "D401-02-03", "S1");
    auto* pWorker = AddWorker(doc, p, "W1");
    p->ResetForRun();
    AddPick(*p, "L1", "D401-02-03", "S1");
    ASSERT_EQ(p->GetWaitingWorkers().size(), 1u);
    CJobInfo* pJob = MakeJob("CV", "");
    pJob->m_strListNo = "L1";
    p->RequestJob(pJob, false);
    EXPECT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(p->GetJobQueue().empty());
    ASSERT_EQ(p->GetBusyWorkers().size(), 1u);
    EXPECT_EQ(p->GetBusyWorkers().front(), pWorker);
    // Command list 1 was written from the picking list's rows (area D4).
    const auto lines = BypassListOne(*p);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[4], "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD4,01-02-03,1,@@Null,2.000000, @@Null, "
                        "@@Null");
}

// The area of a pick is the first two characters of its location as the code page counts them:
// an area of one double-byte character is the manager's own, and its stock is STOCK and that
// character.
TEST(CGLBypassPickingJM, AnAreaOfOneDoubleByteCharacterIsPickedInItsStock)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("東");
    p->SetDirectBatchMode(1);
    AddWorker(doc, p, "W1");
    p->ResetForRun();
    AddPick(*p, "L1", "東01-02-03", "S1");
    CJobInfo* pJob = MakeJob("CV", "");
    pJob->m_strListNo = "L1";
    p->RequestJob(pJob, false);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers().size(), 1u);
    const auto lines = BypassListOne(*p);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[4], "PICKUP_LOCATION_WITH_TIME_LOG,STOCK東,01-02-03,1,@@Null,2.000000, @@Null, "
                        "@@Null");
}

// A worker that reports back: its own manager gives it the next ready job, or hands it back
// when nothing is ready; a worker of another manager is passed on to its home; one that names
// this manager as its home but is in none of its lists is left alone.
TEST(CGLBypassPickingJM, AWorkerReportingBackIsServedHandedBackOrPassedOnHome)
{
    CTraceDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D4");
    p->SetDirectBatchMode(1);
    p->SetRest(1, 30.0f); // a rest this manager never gives a worker that reports back
    CGLJobManager* pHome = AddManager(doc, "HOME");
    auto* pOwn = AddWorker(doc, p, "W1");
    auto* pForeign = AddWorker(doc, pHome, "W2");
    auto* pStray = AddNamedElement<CGLInstructionListMan>(doc, "W3");
    pStray->SetWorkerLinkName("PT");
    AddTwoTargetDevices(doc, p);
    p->ResetForRun();
    pHome->ResetForRun();
    AddPick(*p, "L1", "D401-02-03", "S1");
    AddPick(*p, "L2", "D401-02-04", "S1");
    for (const char* pszList : {"L1", "L2"})
    {
        CJobInfo* pJob = MakeJob("CV", "");
        pJob->m_strListNo = pszList;
        p->RequestJob(pJob, false);
    }
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pOwn});
    ASSERT_EQ(p->GetJobQueue().size(), 1u);

    // Back with a job ready: it is given the second picking list at once.
    pOwn->GetPendingLines().clear();
    p->ReportReturnHome(pOwn);
    EXPECT_TRUE(doc.HasTrace(14, " Report Return of W1."));
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pOwn});
    const auto lines = LinesOf(*pOwn);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& s)
                            { return s.find("01-02-04") != std::string::npos; }))
        << testing::PrintToString(lines);

    // Back with nothing ready: handed back, without rest, to join the waiting list.
    p->ReportReturnHome(pOwn);
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    EXPECT_EQ(p->GetArrivingWorkers(), CGLJobManager::CWorkerList{pOwn});
    EXPECT_EQ(pOwn->GetRestFlag(), 0);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pOwn});
    p->ReportReturnHome(pOwn);
    EXPECT_TRUE(p->GetArrivingWorkers().empty()) << "a waiting worker is not listed twice";

    // Another manager's worker goes on to its home; a stray worker of this one stays put.
    p->ReportReturnHome(pForeign);
    EXPECT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pForeign});
    p->ReportReturnHome(pStray);
    EXPECT_TRUE(p->GetArrivingWorkers().empty());
    EXPECT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pForeign});
    EXPECT_TRUE(doc.HasTrace(14, " Report Return of W3."));
}

// The worker that reports back is the one served or passed on, whatever element of the model
// bears the same name and comes first (another worker of this manager, or a device).
TEST(CGLBypassPickingJM, TheReportingWorkerIsServedNotTheFirstElementOfItsName)
{
    for (const bool bAway : {false, true})
    {
        SCOPED_TRACE(bAway ? "another manager's worker, a device first" : "another worker first");
        CQoremuDoc doc;
        auto* p = AddBypass(doc);
        p->SetJobArea("D4");
        p->SetDirectBatchMode(1);
        CGLJobManager* pHome = AddManager(doc, "HOME");
        CGLElement* pNamesake =
            bAway ? static_cast<CGLElement*>(AddNamedElement<CGroupElement>(doc, "W"))
                  : AddWorker(doc, p, "W");
        auto* pW = AddWorker(doc, bAway ? pHome : p, "W");
        AddTwoTargetDevices(doc, p);
        p->ResetForRun();
        pHome->ResetForRun();
        AddPick(*p, "L1", "D401-02-03", "S1");
        if (!bAway)
        {
            CJobInfo* pJob = MakeJob("CV", "");
            pJob->m_strListNo = "L1";
            p->RequestJob(pJob, false);
        }
        p->ReportReturnHome(pW);
        if (bAway)
        {
            EXPECT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
            continue;
        }
        EXPECT_EQ(BypassPicksOf(*pW), "STOCKD4,01-02-03;");
        EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        EXPECT_TRUE(LinesOf(*dynamic_cast<CGLInstructionListMan*>(pNamesake)).empty());
    }
}

TEST(CGLBypassPickingJM, AtItsBatchEndTheOperatorStartsTheNextRecordsOfItsNumberAndArea)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("94");
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "BO");
    AddNamedConnectionPair("ControlConnect1", p, pOperator);
    p->ResetForRun();
    // Batch 7 of area 94, batch 7 of area 95, batch 8 of area 94: all waiting.
    for (const char* psz : {"X\\E7944567.csv", "X\\E7954567.csv", "X\\E8944567.csv"})
    {
        pOperator->AddBatchRecord(psz, "09:00");
        pOperator->AnnounceBatchFile(psz, nullptr);
    }
    p->StartBatch("7", "", "", "");
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->IsBatchEndReported(), 1);
    EXPECT_EQ(pOperator->GetStatus(0), 3);
    EXPECT_EQ(pOperator->GetStatus(1), 2);
    EXPECT_EQ(pOperator->GetStatus(2), 2);
}

TEST(CGLBypassPickingJM, TheAreaPatternsWriteTheirLinesExactly)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    auto* pWorker = AddWorker(doc, p, "W1");
    pWorker->SetPickTime(3.0f);
    p->SetJobArea("D4");
    AddPick(*p, "P9", "D401-02-03", "S1", "12.5", "4");
    AddPick(*p, "P9", "D402-01-01", "S2", "0", "5");
    AddPick(*p, "P9", "D401-05-01", "S1", "7.5", "6", "2");
    AddPick(*p, "P9", "D501-01-01", "S1"); // another area: not this manager's
    CGLBypassPickingJM::CRowList rows;
    ASSERT_TRUE(p->GetJobRows(rows, "P9"));
    ASSERT_EQ(rows.size(), 3u);
    p->BuildAreaJobText(pWorker, rows, "P9");
    const std::vector<std::string> d4 = {
        "SET_LOG_AT_STARTPOINT,1,GOTO_ORICON",
        "GOTO_AND_TURN,@@JobRequestDeviceName, @@Null",
        "WAIT,23.000000, 2, GET_ORICON_ID, P9",
        "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT",
        "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD4,01-02-03,1,@@Null,4.000000, @@Null, @@Null",
        "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT",
        "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD4,01-05-01,1,@@Null,6.000000, @@Null, @@Null",
        "SET_LOG_AT_STARTPOINT,5,DELIVER_TO_CONVEYER",
        "DELIVER_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,P9,@@Null,0.0, @@Null, @@Null",
        "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT",
        "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD4,02-01-01,1,@@Null,5.000000, @@Null, @@Null",
        "SET_LOG_AT_STARTPOINT,5,DELIVER_TO_CONVEYER",
        "DELIVER_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,P9,@@Null,0.0, @@Null, @@Null",
        "SET_LOG_AT_STARTPOINT,6,PICKUP_ORICON",
        "PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,P9,@@Null,2.000000,@@Null,@@Null",
        "SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_ORICON",
        "IF",
        "IS_BUNKI_END",
        "THEN",
        "DELIVER_WITH_TIME_LOG,@@TargetDeviceName2,@@Null,0.0,8-2,DELIVER_ORICON",
        "ELSE",
        "DELIVER_WITH_TIME_LOG,@@TargetDeviceName1,@@Null,0.0,8-2,DELIVER_ORICON",
        "ENDIF",
        "REQUEST_NEXT_JOB , @@ThisDeviceName",
    };
    EXPECT_EQ(BypassListOne(*p), d4);

    // D8 on the same rows, sorted by location: the first line sums the preparation times.
    p->GetCommandList(1)->clear();
    p->SetBatchKind("D8");
    p->SetSortRows(1);
    p->BuildAreaJobText(pWorker, rows, "P9");
    const auto d8 = BypassListOne(*p);
    ASSERT_EQ(d8.size(), 10u);
    EXPECT_EQ(d8[0], "WAIT,23.000000, 2, GET_ORICON_ID, P9");
    EXPECT_NE(d8[2].find("01-02-03"), std::string::npos);
    EXPECT_NE(d8[4].find("01-05-01"), std::string::npos) << "sorted within its sub-list";
    EXPECT_EQ(d8[7], "WAIT,2.000000,6,PIKUP_ORICON");

    // Kinds without a pattern, and no rows, write nothing.
    for (const char* pszKind : {"D5", "D6", "X1"})
    {
        p->GetCommandList(1)->clear();
        p->SetBatchKind(pszKind);
        p->BuildAreaJobText(pWorker, rows, "P9");
        EXPECT_TRUE(BypassListOne(*p).empty()) << pszKind;
    }
    p->SetBatchKind("D7");
    p->BuildAreaJobText(pWorker, {}, "P9");
    EXPECT_TRUE(BypassListOne(*p).empty());
}

// Areas D7, D8 and D9 on one sub-list whose rows come in falling location order: with the rows
// sorted they are picked in rising order; every line stands as written. No rows, no lines, in
// any pattern and tour.
TEST(CGLBypassPickingJM, TheD7D8AndD9PatternsWriteTheirLinesExactlyInLocationOrder)
{
    const std::string kStart = "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT";
    struct
    {
        const char* pszKind;
        std::vector<std::string> lines; // "$" stands for the kind's two characters
    } const aCases[] = {
        {"D7",
         {"SET_LOG_AT_START_AND_ARRIVED,1,GOTO_ORICON,2,GET_ORICON_ID",
          "LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,@@BarCode,@@Null,20.000000,"
          "@@Null,@@Null",
          kStart, "PICKUP_LOCATION_WITH_TIME_LOG,STOCK$,01-05-01,1,@@Null,6.000000, @@Null, @@Null",
          kStart, "PICKUP_LOCATION_WITH_TIME_LOG,STOCK$,02-01-01,1,@@Null,4.000000, @@Null, @@Null",
          "WAIT,3.000000,6, PIKUP_ORICON", "DELIVER_EMPTY_LOCATION,@@TargetDeviceName1,00-00-00",
          "REQUEST_NEXT_JOB , @@ThisDeviceName"}},
        {"D8",
         {"WAIT,23.000000, 2, GET_ORICON_ID, P9", kStart,
          "PICKUP_LOCATION_WITH_TIME_LOG,STOCK$,01-05-01,1,@@Null,6.000000, @@Null, @@Null", kStart,
          "PICKUP_LOCATION_WITH_TIME_LOG,STOCK$,02-01-01,1,@@Null,4.000000, @@Null, @@Null",
          "WAIT,3.000000,6,PIKUP_ORICON",
          "DELIVER_AND_LOAD_CONTENTS_OF_PALLET,@@TargetDeviceName1,00-00-00-00",
          "REQUEST_NEXT_JOB , @@ThisDeviceName"}},
        {"D9",
         {"SET_LOG_AT_START_AND_ARRIVED,1,LOAD_FROM_CONVEYER,2,GET_ID",
          "LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,@@BarCode,@@Null,20.000000,"
          "@@Null,@@Null",
          kStart, "PICKUP_LOCATION_WITH_LABELING,STOCK$,01-05-01,1,@@Null,6.000000, @@Null, @@Null",
          kStart, "PICKUP_LOCATION_WITH_LABELING,STOCK$,02-01-01,1,@@Null,4.000000, @@Null, @@Null",
          "WAIT,3.000000,6,PIKUP_ORICON", "SET_LOG_AT_START_AND_ARRIVED,7,UNLOAD,8-1,UNLOAD",
          "UNLOAD_SP_WITH_TIME_LOG,@@TargetDeviceName1,@@Null,4.000000,8-2,UNLOAD",
          "REQUEST_NEXT_JOB , @@ThisDeviceName"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszKind);
        const std::string strKind = c.pszKind;
        CQoremuDoc doc;
        auto* p = AddBypass(doc);
        auto* pWorker = AddWorker(doc, p, "W1");
        pWorker->SetPickTime(3.0f);
        pWorker->SetDeliverTime(4.0f);
        p->SetJobArea(strKind);
        p->SetBatchKind(strKind);
        AddPick(*p, "P9", strKind + "02-01-01", "S1", "12.5", "4", "1");
        AddPick(*p, "P9", strKind + "01-05-01", "S1", "7.5", "6", "2");
        CGLBypassPickingJM::CRowList rows;
        ASSERT_TRUE(p->GetJobRows(rows, "P9"));
        std::vector<std::string> expected;
        for (std::string s : c.lines)
        {
            if (const std::size_t n = s.find('$'); n != std::string::npos)
                s.replace(n, 1, strKind);
            expected.push_back(s);
        }
        p->SetSortRows(1);
        p->BuildAreaJobText(pWorker, rows, "P9");
        EXPECT_EQ(BypassListOne(*p), expected);
        // Unsorted, the rows keep the order they came in.
        p->GetCommandList(1)->clear();
        p->SetSortRows(0);
        p->BuildAreaJobText(pWorker, rows, "P9");
        const auto unsorted = BypassListOne(*p);
        ASSERT_EQ(unsorted.size(), expected.size());
        const std::size_t nFirstPick = strKind == "D8" ? 2 : 3;
        EXPECT_NE(unsorted[nFirstPick].find(",02-01-01,"), std::string::npos)
            << unsorted[nFirstPick];

        p->GetCommandList(1)->clear();
        p->BuildAreaJobText(pWorker, {}, "P9");
        EXPECT_TRUE(BypassListOne(*p).empty());
    }
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    auto* pWorker = AddWorker(doc, p, "W1");
    for (const char* pszKind : {"D5", "D6"})
    {
        p->SetBatchKind(pszKind);
        p->BuildOriconJobText(pWorker, {}, {"N1"}, CJobInfo());
        EXPECT_TRUE(BypassListOne(*p).empty()) << pszKind;
    }
}

TEST(CGLBypassPickingJM, ToursWriteEachListAndQuoteDataThatHoldsSeparators)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    auto* pWorker = AddWorker(doc, p, "W1");
    pWorker->SetPickTime(1.0f);
    p->SetJobArea("D5");
    p->SetBatchKind("D5");
    AddPick(*p, "N1", "D501-01-01", "S1", "2", "3", "1");
    AddPick(*p, "N,2", "D501-01-02", "S1", "4", "3", "1");
    CGLBypassPickingJM::CRowList rows, more;
    ASSERT_TRUE(p->GetJobRows(rows, "N1"));
    ASSERT_TRUE(p->GetJobRows(rows, "N,2"));
    CJobInfo job;
    p->BuildOriconJobText(pWorker, rows, {"N1", "N,2"}, job);
    const auto lines = BypassListOne(*p);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[1], "PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,N1,@@Null,"
                        "3.000000,2,GET_ORICON_ID");
    EXPECT_EQ(lines[3], "PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,\"N,2\",@@Null,"
                        "5.000000,2,GET_ORICON_ID")
        << "a list number with a comma stays one argument";
    EXPECT_EQ(lines[8], "WAIT,2.000000,6,PIKUP_ORICON");
    EXPECT_EQ(lines.back(), "REQUEST_NEXT_JOB, @@ThisDeviceName");

    // The picking-cart tour: piece counts as integers, an empty one 0.
    p->GetCommandList(1)->clear();
    p->SetBatchKind("D6");
    p->GetJobData().Clear();
    AddPick(*p, "C1", "D501-01-01", "S1", "1", "2", "3", "4");
    AddPick(*p, "C1", "D501-01-02", "S1", "1", "2", "3", "");
    CGLBypassPickingJM::CNumberList numbers;
    ASSERT_TRUE(p->CollectSubListRows("S1", more, numbers));
    EXPECT_EQ(numbers, (CGLBypassPickingJM::CNumberList{"C1", "C1"}));
    p->BuildOriconJobText(pWorker, more, numbers, job);
    const auto cart = BypassListOne(*p);
    ASSERT_EQ(cart.size(), 12u);
    EXPECT_EQ(cart[1], "LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,,@@Null,2.000000,"
                       "@@Null,@@Null");
    EXPECT_EQ(cart[4], "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD5,01-01-01,4,C1,2.000000, @@Null, "
                       "@@Null");
    EXPECT_EQ(cart[7], "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD5,01-01-02,0,C1,2.000000, @@Null, "
                       "@@Null");
    EXPECT_EQ(cart[8], "WAIT,6.000000,6,PIKUP_ORICON");
}

TEST(CGLBypassPickingJM, ThePickingListTextHasFifteenColumnsPerRowBySubList)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D4");
    AddPick(*p, "L", "D401-00-01", "S1");
    AddPick(*p, "L", "D401-00-02", "S2");
    AddPick(*p, "L", "D401-00-03", "S1");
    const std::string strRow1 = "*L:::D401-00-01:S1:0:2:0::1:" + std::string(5, ':');
    const std::string strRow3 = "*L:::D401-00-03:S1:0:2:0::1:" + std::string(5, ':');
    const std::string strRow2 = "*L:::D401-00-02:S2:0:2:0::1:" + std::string(5, ':');
    EXPECT_EQ(p->BuildPickingListText("L"), strRow1 + strRow3 + strRow2);
    EXPECT_EQ(p->BuildPickingListText("none"), "");
    std::vector<std::string> areas;
    p->GetPickingAreaNumbers(areas);
    EXPECT_EQ(areas, std::vector<std::string>{"D4"});
    p->SetJobArea("");
    areas.clear();
    p->GetPickingAreaNumbers(areas);
    EXPECT_TRUE(areas.empty());
    EXPECT_FALSE(p->ServesAnyArea({"D4", "D5"}));
}

// A job whose picking list cannot be found (its load has left the model, or the list, or in D6
// the sub-list, has no row of the area in the job data) can never be carried out. The worker
// is not held by it for good: the trace says which job, and the next job is picked.
TEST(CGLBypassPickingJM, AJobWhosePickingListIsNotFoundIsDroppedAndTheNextOneIsPicked)
{
    const struct
    {
        const char* pszKind;
        const char* pszFirstList; // empty: the first job's load is gone
        const char* pszTrace;
    } cases[] = {
        {"D4", "X", "picking list X has nothing to pick in area D4."},
        {"D4", "", "no picking list for the job of CV: load GONE is not in the model."},
        {"D6", "S9", "picking list S9 has nothing to pick in area D6."},
        {"D9", "", "no picking list for the job of CV: load GONE is not in the model."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszKind) + " " + c.pszFirstList);
        CTraceDoc doc;
        auto* p = AddBypass(doc);
        const std::string strKind = c.pszKind;
        p->SetJobArea(strKind);
        p->SetBatchKind(strKind);
        auto* pWorker = AddWorker(doc, p, "W1");
        AddTwoTargetDevices(doc, p);
        auto* pLoad = AddNamedElement<CGroupElement>(doc, "LOAD1");
        p->ResetForRun();
        // In D6 the job's number names a sub-list; elsewhere a picking list.
        AddPick(*p, "L1", strKind + "01-02-03", "L1");
        AddPick(*p, "L9", "D701-02-04", "S9");
        CJobInfo* pFirst = MakeJob("CV", "");
        if (*c.pszFirstList != '\0')
        {
            p->SetDirectBatchMode(1);
            pFirst->m_strListNo = c.pszFirstList;
            CJobInfo* pNext = MakeJob("CV", "");
            pNext->m_strListNo = "L1";
            p->RequestJob(pFirst, false);
            p->RequestJob(pNext, false);
        }
        else
        {
            pFirst->m_strLoadName = "GONE";
            pLoad->SetBarCode("L1");
            p->RequestJob(pFirst, false);
            p->RequestJobRecord("CV", "", 1, pLoad);
        }
        for (int i = 0; i < 4 && BypassPicksOf(*pWorker).empty(); ++i)
            p->TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(doc.HasTrace(13, c.pszTrace));
        EXPECT_EQ(BypassPicksOf(*pWorker), "STOCK" + strKind + ",01-02-03;");
        EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
        EXPECT_TRUE(p->GetJobQueue().empty());
    }
}

// In area D5 a set whose second job's load has left the model gives the worker the other two
// lists' tour at once; a set of such jobs only leaves the worker free for the next set.
TEST(CGLBypassPickingJM, AreaD5SetPicksItsListsPastAJobWhoseLoadIsGone)
{
    CTraceDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D5");
    p->SetBatchKind("D5");
    auto* pWorker = AddWorker(doc, p, "W1");
    AddTwoTargetDevices(doc, p);
    p->ResetForRun();
    AddPick(*p, "L1", "D501-02-03", "S1");
    AddPick(*p, "L2", "D501-02-04", "S1");
    auto gone = [&](const char* pszLoad)
    {
        CJobInfo* pJob = MakeJob("CV", "");
        pJob->m_strLoadName = pszLoad;
        p->RequestJob(pJob, false);
    };
    for (const char* psz : {"L1", "L2"})
    {
        auto* pLoad = AddNamedElement<CGroupElement>(doc, std::string("LOAD_") + psz);
        pLoad->SetBarCode(psz);
        p->RequestJobRecord("CV", "", 1, pLoad);
        if (std::string(psz) == "L1")
            gone("GONE");
    }
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(
        doc.HasTrace(13, "no picking list for the job of CV: load GONE is not in the model."));
    EXPECT_EQ(BypassPicksOf(*pWorker), "STOCKD5,01-02-03;STOCKD5,01-02-04;");
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
    EXPECT_TRUE(p->GetJobQueue().empty());

    p->ReportReturnHome(pWorker);
    p->TransferStep(0.1f, 0, nullptr);
    for (const char* psz : {"a", "b", "c"})
        gone(psz);
    pWorker->GetPendingLines().clear();
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(doc.HasTrace(13, "no picking list for the job of CV: load c is not in the model."));
    EXPECT_TRUE(LinesOf(*pWorker).empty());
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    EXPECT_EQ(TimesListed(*p, pWorker), 1u);
}

// In area D5 a set led by a job for command list 2 gives the worker that list's lines, as a
// single job would; the set's picking-list job goes back to the queue and is the worker's
// next tour once the hand-out time has run out.
TEST(CGLBypassPickingJM, AreaD5SetLedByAnotherCommandListsJobGivesThatJobAndKeepsTheRest)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D5");
    p->SetBatchKind("D5");
    p->SetMultiJobCount(2);
    p->GetCommandList(2)->assign({"WAIT,1", "REQUEST_NEXT_JOB,PT"});
    auto* pWorker = AddWorker(doc, p, "W1");
    AddTwoTargetDevices(doc, p);
    p->ResetForRun();
    AddPick(*p, "L1", "D501-02-03", "S1");
    auto* pLoad = AddNamedElement<CGroupElement>(doc, "LOAD1");
    pLoad->SetBarCode("L1");
    p->RequestJobRecord("CV", "", 2, nullptr);
    p->RequestJobRecord("CV", "", 1, pLoad);
    p->TransferStep(0.1f, 0, nullptr);
    const auto lines = LinesOf(*pWorker);
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("WAIT,1", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("REQUEST_NEXT_JOB,PT", 0), 0u) << lines[1];
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(p->GetJobQueue().front()->m_strLoadName, "LOAD1");

    pWorker->GetPendingLines().clear();
    for (int i = 0; i < 101; ++i)
        p->GetHandOutTimer().AddTime(0.1);
    p->ReportReturnHome(pWorker);
    EXPECT_EQ(BypassPicksOf(*pWorker), "STOCKD5,01-02-03;");
    EXPECT_TRUE(p->GetJobQueue().empty());
}

// A set of jobs that counts as ready but of which the worker can be given none (a job selection
// that picks nothing) leaves the worker listed, not lost, and the jobs queued.
TEST(CGLBypassPickingJM, AWorkerGivenNoJobOfAReadySetStaysListed)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    auto* pWorker = AddWorker(doc, p, "W1");
    p->SetBatchKind("D5");
    p->SetMultiJobCount(2);
    p->SetJobSelectMode(3); // as a stored model may hold it
    p->ResetForRun();
    for (const char* psz : {"a", "b"})
        p->RequestJob(MakeJob("CV", psz), false);
    for (int i = 0; i < 3; ++i)
    {
        p->TransferStep(0.1f, 0, nullptr);
        const std::size_t nListed = p->GetWaitingWorkers().size() + p->GetArrivingWorkers().size() +
                                    p->GetBusyWorkers().size();
        EXPECT_EQ(nListed, 1u) << "step " << i;
    }
    EXPECT_EQ(p->GetJobQueue().size(), 2u);
    (void)pWorker;
}

TEST(CGLBypassPickingJM, RecordsRoundTripAndOlderOnesReadTheirOldParts)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetMultiJobCount(5);
    p->SetData1Filename("Areas.dat");
    p->GetPickingAreaTable().AddRow({"99", "D4", "D5"});
    p->GetPickingAreaTable().GroupRows(0);
    AddPick(*p, "L", "D401-00-01", "S1");
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLBypassPickingJM> pCopy(
        dynamic_cast<CGLBypassPickingJM*>(in.ReadObject(RUNTIME_CLASS(CGLBypassPickingJM))));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetMultiJobCount(), 5);
    EXPECT_EQ(pCopy->GetData1Filename(), "Areas.dat");
    EXPECT_EQ(pCopy->GetJobData().m_listRows.size(), 1u);
    pCopy->SetUsePickingAreaTable(1);
    EXPECT_TRUE(pCopy->IsOwnArea("D5"));
    pCopy->LoadRunData();
    EXPECT_FALSE(pCopy->IsOwnArea("D5"));
    EXPECT_EQ(pCopy->GetData1Filename(), "PickingArea.dat");

    // Versions 1 and 3 carry the old picking-system records; a newer one is refused.
    for (int nVersion : {1, 3})
    {
        CArchive old;
        p->CGLJobManager::Serialize(old);
        old << static_cast<std::int32_t>(nVersion);
        CDigitalPickingSystem dps;
        dps.m_nValue = 9;
        dps.Serialize(old);
        if (nVersion == 3)
        {
            CTimer timer(10.0);
            timer.Serialize(old);
            for (std::int32_t n : {0, 0})
                old << n;
            old << 10.0f;
            for (std::int32_t n : {1, 6, 0})
                old << n;
            std::string strFile = "Old.dat";
            old.Field(strFile);
            for (std::int32_t n : {1, 0, 0})
                old << n;
            dps.Serialize(old);
        }
        CArchive back(old.GetBuffer());
        CGLBypassPickingJM q;
        q.Serialize(back);
        EXPECT_EQ(back.GetBytesLeft(), 0u) << nVersion;
        EXPECT_EQ(q.GetMultiJobCount(), nVersion == 1 ? 3 : 6) << nVersion;
        EXPECT_EQ(q.GetData1Filename(), nVersion == 1 ? "PickingArea.dat" : "Old.dat");
        EXPECT_EQ(q.GetDirectBatchMode(), nVersion == 1 ? 0 : 1);
    }
    CArchive newer;
    p->SetBypassRecordVersion(5);
    p->Serialize(newer);
    CArchive back(newer.GetBuffer());
    CGLBypassPickingJM q;
    EXPECT_THROW(q.Serialize(back), CArchiveException);
}

TEST(CGLBypassPickingJM, TheTypeDefaultsFillThePickingSection)
{
    const std::string strPath = TempPath("picking_tm.ini");
    std::filesystem::remove(strPath);
    FlushProfileCache();
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->ReadTypeDefaults("Picking TM", strPath);
    std::ifstream file(strPath);
    std::stringstream ss;
    ss << file.rdbuf();
    const std::string strText = ss.str();
    EXPECT_EQ(std::count(strText.begin(), strText.end(), '='), 19);
    EXPECT_EQ(GetProfileString(strPath, "Picking TM", "DirectBatchMode", "?"), "FALSE");
    WriteProfileString(strPath, "Picking TM", "DirectBatchMode", "TRUE");
    p->ReadTypeDefaults("Picking TM", strPath);
    EXPECT_EQ(p->GetDirectBatchMode(), 1);
    std::filesystem::remove(strPath);
    FlushProfileCache();
}

// A new manager's own values go into the "Picking TM" section as the Part lists them (colours
// as 0 to 255 without fraction, forms one higher than their index); forms read back one lower.
TEST(CGLBypassPickingJM, TheTypeDefaultsHoldTheManagersValuesAndFormsOneHigher)
{
    const std::string strPath = TempPath("picking_tm_values.ini");
    std::filesystem::remove(strPath);
    FlushProfileCache();
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->ReadTypeDefaults("Picking TM", strPath);
    const std::pair<const char*, const char*> written[] = {
        {"DirectBatchMode", "FALSE"}, {"Length", "0.800000"}, {"Height", "1.300000"},
        {"Width", "1.000000"},        {"Color_2_Red", "102"}, {"Color_2_Green", "25"},
        {"Color_2_Blue", "204"},      {"Color_3_Red", "25"},  {"Color_3_Green", "51"},
        {"Color_3_Blue", "127"},      {"Form_1", "1"}};
    for (const auto& [pszKey, pszValue] : written)
        EXPECT_EQ(GetProfileString(strPath, "Picking TM", pszKey, "?"), pszValue) << pszKey;
    WriteProfileString(strPath, "Picking TM", "Form_1", "3");
    WriteProfileString(strPath, "Picking TM", "Form_2", "2");
    p->ReadTypeDefaults("Picking TM", strPath);
    EXPECT_EQ(p->GetManForm(), 2);
    EXPECT_EQ(p->GetCartForm(), 1);
    std::filesystem::remove(strPath);
    FlushProfileCache();
}

TEST(CGLBypassPickingJM, TheOperationModeDecidesWhichBatchKindsCarryAJobDataFile)
{
    const std::string strPath = TempPath("kinds.csv");
    std::ofstream(strPath) << "A,,,D401-01-01,S1,1,2,3,,1\n";
    struct Case
    {
        int nMode;
        const char* pszKind;
        int nRead;
    };
    const Case cases[] = {{0, "D4", 1}, {0, "A2", 0}, {0, "B1", 0}, {0, "F3", 0},
                          {1, "D4", 1}, {1, "A2", 1}, {1, "B1", 1}, {1, "B2", 1},
                          {1, "F3", 1}, {1, "A1", 0}, {1, "B", 0},  {2, "F3", 0}};
    for (const Case& c : cases)
    {
        CQoremuDoc doc;
        doc.GetRecord().m_nDocSetting = c.nMode;
        auto* p = AddBypass(doc);
        EXPECT_EQ(p->StartBatch("7", strPath, c.pszKind, ""), c.nRead)
            << "mode " << c.nMode << ", kind " << c.pszKind;
        EXPECT_EQ(p->GetJobData().m_listRows.size(), static_cast<std::size_t>(c.nRead))
            << "mode " << c.nMode << ", kind " << c.pszKind;
    }
    std::filesystem::remove(strPath);
}

TEST(CGLBypassPickingJM, ThePickingCartIsUnloadedByTheOperationModesCommand)
{
    for (const int nMode : {0, 1, 2})
    {
        CQoremuDoc doc;
        doc.GetRecord().m_nDocSetting = nMode;
        auto* p = AddBypass(doc);
        auto* pWorker = AddWorker(doc, p, "W1");
        pWorker->SetDeliverTime(4.0f);
        p->SetJobArea("D6");
        p->SetBatchKind("D6");
        AddPick(*p, "C1", "D601-01-01", "S1");
        CGLBypassPickingJM::CRowList rows;
        CGLBypassPickingJM::CNumberList numbers;
        ASSERT_TRUE(p->CollectSubListRows("S1", rows, numbers));
        p->BuildOriconJobText(pWorker, rows, numbers, CJobInfo());
        const auto lines = BypassListOne(*p);
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[7],
                  std::string(nMode != 0 ? "UNLOAD_WITH_TIME_LOG" : "UNLOAD_SP_WITH_TIME_LOG") +
                      ",@@TargetDeviceName1,@@Null,4.000000,8-2,DELIVER_CART")
            << "mode " << nMode;
    }
}

// In area D6 a device asks for a job with its picking cart: the cart's barcode names the
// sub-list, whose rows of the area are gathered from every picking list, and the tour loads
// that cart, picks each row sideways with its piece count and list, waits the closing times
// and unloads the cart.
TEST(CGLBypassPickingJM, APickingCartTourLoadsTheJobsCartAndPicksTheSubListOfEveryList)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D6");
    p->SetBatchKind("D6");
    auto* pWorker = AddWorker(doc, p, "W1");
    pWorker->SetDeliverTime(4.0f);
    AddNamedConnectionPair("TargetDeviceConnect1", p, AddNamedElement<CGroupElement>(doc, "OUT1"));
    auto* pCart = AddNamedElement<CGroupElement>(doc, "CART1");
    pCart->SetBarCode("S7");
    p->ResetForRun();
    AddPick(*p, "C1", "D601-02-03", "S7", "1.5", "2", "3", "4");
    AddPick(*p, "C1", "D601-02-04", "S8", "9", "9", "9", "9"); // another sub-list
    AddPick(*p, "C2", "D701-01-01", "S7", "9", "9", "9", "9"); // another area
    AddPick(*p, "C2", "D601-01-05", "S7", "2.5", "5", "1", "");
    p->RequestJobRecord("CV", "", 1, pCart);
    p->TransferStep(0.1f, 0, nullptr);
    const std::string kStart = "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT";
    const std::vector<std::string> expected = {
        "SET_LOG_AT_START_AND_ARRIVED,1,GOTO_CART,2,GET_CART_ID",
        "LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,S7,@@Null,4.000000,@@Null,@@Null",
        kStart,
        "SET_SIDEWAYS",
        "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD6,01-02-03,4,C1,2.000000, @@Null, @@Null",
        kStart,
        "SET_SIDEWAYS",
        "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD6,01-01-05,0,C2,5.000000, @@Null, @@Null",
        "WAIT,4.000000,6,PIKUP_ORICON",
        "SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_CART",
        "UNLOAD_SP_WITH_TIME_LOG,@@TargetDeviceName1,@@Null,4.000000,8-2,DELIVER_CART",
        "REQUEST_NEXT_JOB, @@ThisDeviceName",
    };
    EXPECT_EQ(BypassListOne(*p), expected);
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
    EXPECT_EQ(LinesOf(*pWorker).size(), expected.size());
}

// A job of each area, asked for by a device with a load (or, in D8, made from the batch's job
// data file), reaches the worker as a whole tour: every written line is taken by the worker
// language, and the tour ends by coming back to this manager.
TEST(CGLBypassPickingJM, EachAreasTourReachesTheWorkerWholeAndEndsAtTheManager)
{
    const std::string strPath = TempPath("tour.csv");
    std::ofstream(strPath) << "L1,,,D801-02-03,S1,1,2,3,,4\n";
    for (const char* pszKind : {"D4", "D5", "D6", "D7", "D8", "D9"})
    {
        CQoremuDoc doc;
        auto* p = AddBypass(doc);
        const std::string strKind = pszKind;
        p->SetJobArea(strKind);
        p->SetMultiJobCount(1);
        auto* pWorker = AddWorker(doc, p, "W1");
        AddTwoTargetDevices(doc, p);
        auto* pLoad = AddNamedElement<CGroupElement>(doc, "LOAD1");
        pLoad->SetBarCode("L1");
        p->ResetForRun();
        if (strKind == "D8")
            ASSERT_EQ(p->StartBatch("7", strPath, strKind, ""), 1);
        else
        {
            p->SetBatchKind(strKind);
            // In D6 the job's number names a sub-list; elsewhere a picking list.
            AddPick(*p, "L1", strKind + "01-02-03", "L1", "1", "2", "3", "4");
            p->RequestJobRecord("CV", "", 1, pLoad);
        }
        p->TransferStep(0.1f, 0, nullptr);
        const auto written = BypassListOne(*p);
        const auto lines = LinesOf(*pWorker);
        ASSERT_FALSE(written.empty()) << strKind;
        EXPECT_EQ(lines.size(), written.size()) << strKind << ": " << testing::PrintToString(lines);
        ASSERT_FALSE(lines.empty()) << strKind;
        EXPECT_EQ(lines.back().rfind("REQUEST_NEXT_JOB,PT", 0), 0u) << strKind;
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& s)
                        { return s.find("STOCK" + strKind + ",01-02-03") != std::string::npos; }))
            << strKind << ": " << testing::PrintToString(lines);
    }
    std::filesystem::remove(strPath);
}

// In area D5 a worker that finishes its tour and asks for its next job (REQUEST_NEXT_JOB) while
// jobs are ready is given the next picking list's folding-container tour, not an empty one.
TEST(CGLBypassPickingJM, AreaD5WorkerAskingForItsNextJobGetsTheNextListsTour)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D5");
    p->SetBatchKind("D5");
    p->SetDirectBatchMode(1);
    p->SetMultiJobCount(1);
    auto* pWorker = AddWorker(doc, p, "W1");
    pWorker->SetPickTime(1.0f);
    AddTwoTargetDevices(doc, p);
    p->ResetForRun();
    AddPick(*p, "L1", "D501-02-03", "S1", "1", "2", "3");
    AddPick(*p, "L2", "D501-02-04", "S1", "4", "5", "6");
    for (const char* psz : {"L1", "L2"})
    {
        CJobInfo* pJob = MakeJob("CV", "");
        pJob->m_strListNo = psz;
        p->RequestJob(pJob, false);
    }
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    pWorker->GetPendingLines().clear();
    p->RequestNextJob(pWorker);
    const std::vector<std::string> expected = {
        "SET_LOG_AT_STARTPOINT,1,GOTO_ORICON",
        "PICKUP_BY_BARCODE_WITH_TIME_LOG,CV,L2,@@Null,5.000000,2,GET_ORICON_ID",
        "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT",
        "PICKUP_LOCATION_WITH_TIME_LOG,STOCKD5,01-02-04,1,L2,5.000000,@@Null,@@Null",
        "WAIT,6.000000,6,PIKUP_ORICON,,",
        "SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_ORICON",
        "DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG,OUT1,OUT2,L2,0.0,8-2,DELIVER_ORICON",
        "REQUEST_NEXT_JOB,PT,,",
    };
    EXPECT_EQ(LinesOf(*pWorker), expected);
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
}

// A job data file may hold picking lists of other areas; in direct batch mode each still makes a
// job. Such a job has nothing to pick here: the worker is not left waiting for a tour that never
// comes, and goes on to the next list.
TEST(CGLBypassPickingJM, APickingListWithNothingInTheAreaLeavesTheWorkerFreeForTheNext)
{
    const std::string strPath = TempPath("areas.csv");
    std::ofstream(strPath) << "A,,,D801-01-01,S1,1,2,3,,1\nB,,,D901-01-02,S1,1,2,3,,1\n"
                              "C,,,D801-01-03,S1,1,2,3,,1\n";
    CTraceDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D8");
    auto* pWorker = AddWorker(doc, p, "W1");
    AddNamedConnectionPair("TargetDeviceConnect1", p, AddNamedElement<CGroupElement>(doc, "OUT1"));
    p->ResetForRun();
    ASSERT_EQ(p->StartBatch("7", strPath, "D8", ""), 1);
    ASSERT_EQ(p->GetJobQueue().size(), 3u);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
    auto picks = [&]
    {
        std::string strPicks;
        for (const std::string& s : LinesOf(*pWorker))
            if (s.rfind("PICKUP_LOCATION_WITH_TIME_LOG", 0) == 0)
                strPicks += s.substr(s.find("STOCK"), 16) + ";";
        return strPicks;
    };
    EXPECT_EQ(picks(), "STOCKD8,01-01-01;");
    // The tour's REQUEST_NEXT_JOB: list B has nothing in D8.
    pWorker->GetPendingLines().clear();
    p->RequestNextJob(pWorker);
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    EXPECT_TRUE(doc.HasTrace(13, "picking list B has nothing to pick in area D8."));
    for (int i = 0; i < 3 && p->GetBusyWorkers().empty(); ++i)
        p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(picks(), "STOCKD8,01-01-03;") << "list C follows";
    EXPECT_TRUE(p->GetJobQueue().empty());
    std::filesystem::remove(strPath);
}

// The same for a set in area D5: a set whose lists have nothing in the area is done, and the
// worker is free for the next set.
TEST(CGLBypassPickingJM, AreaD5SetWithNothingInTheAreaLeavesTheWorkerFree)
{
    CTraceDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D5");
    p->SetBatchKind("D5");
    p->SetDirectBatchMode(1);
    p->SetMultiJobCount(2);
    auto* pWorker = AddWorker(doc, p, "W1");
    p->ResetForRun();
    AddPick(*p, "L1", "D901-02-03", "S1");
    AddPick(*p, "L2", "D901-02-04", "S1");
    for (const char* psz : {"L1", "L2"})
    {
        CJobInfo* pJob = MakeJob("CV", "");
        pJob->m_strListNo = psz;
        p->RequestJob(pJob, false);
    }
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    EXPECT_EQ(p->GetArrivingWorkers(), CGLJobManager::CWorkerList{pWorker});
    EXPECT_TRUE(doc.HasTrace(13, "picking list L1,L2 has nothing to pick in area D5."));
}

// In area D5 two jobs of a set of three wait for the 10 s since the last request. A model saved
// 5 s after it and opened again gives the worker the short set when the unsaved one does: after
// 10 s, not 10 s after opening, and not at once.
TEST(CGLBypassPickingJM, AModelSavedWhileAShortSetWaitsGivesItAtTheSameTime)
{
    CQoremuDoc doc;
    auto* p = AddBypass(doc);
    p->SetJobArea("D5");
    p->SetBatchKind("D5");
    p->SetDirectBatchMode(1);
    AddWorker(doc, p, "W1");
    AddNamedConnectionPair("TargetDeviceConnect1", p, AddNamedElement<CGroupElement>(doc, "OUT1"));
    p->ResetForRun();
    AddPick(*p, "L1", "D501-02-03", "S1");
    AddPick(*p, "L2", "D501-02-04", "S1");
    for (const char* psz : {"L1", "L2"})
    {
        CJobInfo* pJob = MakeJob("CV", "");
        pJob->m_strListNo = psz;
        p->RequestJob(pJob, false);
    }
    for (int i = 0; i < 50; ++i)
        p->TransferStep(0.1f, 0, nullptr);
    ASSERT_TRUE(p->GetBusyWorkers().empty());
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    for (CQoremuDoc* pDoc : {&doc, &opened})
    {
        SCOPED_TRACE(pDoc == &opened ? "reopened" : "unsaved");
        auto* pM = dynamic_cast<CGLBypassPickingJM*>(pDoc->FindElementByName("PT"));
        ASSERT_NE(pM, nullptr);
        int nSteps = 0;
        while (pM->GetBusyWorkers().empty() && nSteps < 200)
        {
            pM->TransferStep(0.1f, 0, nullptr);
            ++nSteps;
        }
        // 5.0 s were run; the set goes in the step that reaches 10 s (float steps: 50 +- 1).
        EXPECT_NEAR(nSteps, 50, 1);
        EXPECT_TRUE(pM->GetJobQueue().empty()) << "both jobs went together";
    }
}

namespace
{
// The low mark comes only with a stored model; set here on the manager that is then saved.
class CBypassWithStoredMark : public CGLBypassPickingJM
{
public:
    void SetLowMark(int b) { m_bShowMark0 = b; }
};
} // namespace

// A model brings a picking-area table whose row for the manager's JobArea names D4 twice and
// D5 once. Opened, the manager serves those areas: the router is given the table's areas (the
// mark is on), and a picking list's D4 pick is in the worker's tour once for each time the
// table names D4, its D5 pick once, its D6 pick not at all. The reset-file command empties the
// table and gives the file name back: then the manager serves none of them.
TEST(CGLBypassPickingJM, AStoredAreaTableChoosesTheRowsAndAreasServedUntilTheFilesAreReset)
{
    RegisterAllClasses();
    const std::string strPath = TempPath("table.csv");
    std::ofstream(strPath) << "L1,,,D401-02-03,S1,0,2,0,,1\nL1,,,D501-02-04,S1,0,2,0,,1\n"
                              "L1,,,D601-02-05,S1,0,2,0,,1\n";
    CQoremuDoc doc;
    auto* p = AddNamedElement<CBypassWithStoredMark>(doc, "PT");
    p->CGLJobManager::InitializeElement();
    p->CGLBypassPickingJM::InitializeElement();
    p->SetLowMark(1);
    p->SetUsePickingAreaTable(1);
    p->SetDirectBatchMode(1);
    p->SetData1Filename("Areas.dat");
    p->GetPickingAreaTable().AddRow({"99", "D4", "D5", "D4"});
    p->GetPickingAreaTable().AddRow({"98", "D6"});
    p->GetPickingAreaTable().GroupRows(0);
    AddWorker(doc, p, "W1");
    AddTwoTargetDevices(doc, p);
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* q = dynamic_cast<CGLBypassPickingJM*>(opened.FindElementByName("PT"));
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(opened.FindElementByName("W1"));
    ASSERT_TRUE(q != nullptr && pWorker != nullptr);

    std::vector<std::string> areas;
    q->GetPickingAreaNumbers(areas);
    EXPECT_EQ(areas, (std::vector<std::string>{"D4", "D5", "D4"}));
    EXPECT_TRUE(q->TestTextList({"D6", "D5"}));
    EXPECT_FALSE(q->TestTextList({"D6", "99"}));

    q->ResetForRun();
    ASSERT_EQ(q->StartBatch("7", strPath, "D4", ""), 1);
    q->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(q->GetBusyWorkers(), CGLJobManager::CWorkerList{pWorker});
    std::string strPicks;
    for (const std::string& s : LinesOf(*pWorker))
        if (s.rfind("PICKUP_LOCATION_WITH_TIME_LOG", 0) == 0)
            strPicks += s.substr(s.find("STOCK"), 16) + ";";
    EXPECT_EQ(strPicks, "STOCKD4,01-02-03;STOCKD4,01-02-03;STOCKD5,01-02-04;");

    opened.SelectElement(q);
    opened.SetModifiedFlag(false);
    ASSERT_TRUE(opened.OnCreationCommand(33685));
    EXPECT_TRUE(opened.IsModified()) << "the saved table is gone: the model is to be saved";
    EXPECT_EQ(q->GetData1Filename(), "PickingArea.dat");
    areas.clear();
    q->GetPickingAreaNumbers(areas);
    EXPECT_TRUE(areas.empty());
    EXPECT_FALSE(q->TestTextList({"D4", "D5"}));
    CGLBypassPickingJM::CRowList rows;
    ASSERT_TRUE(q->GetJobRows(rows, "L1"));
    EXPECT_TRUE(rows.empty()) << "no row of L1 is in area 99";
    opened.SetModifiedFlag(false);
    ASSERT_TRUE(opened.OnCreationCommand(33685));
    EXPECT_FALSE(opened.IsModified()) << "a manager already reset is not changed again";
    std::filesystem::remove(strPath);
}
