#include "control/DepalRule.h"
#include "control/jobs/GLKenpinKonpouJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
struct SPickingJob : SJob
{
    template <class T> T* Add(const char* pszName)
    {
        auto* p = new T;
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    // A picking manager whose table 1 holds the rows (key first).
    CGLPickingHojyuuJM* AddPickingManager(const char* pszName, const std::vector<Texts>& rows)
    {
        auto* p = Add<CGLPickingHojyuuJM>(pszName);
        p->InitializeElement();
        CBatchFileReader& table = p->GetPickingTimeTable();
        for (const Texts& row : rows)
            table.AddRow(row);
        table.GroupRows(0);
        return p;
    }
    CScopedMessageRecorder messages;
};

std::string Time(SJob& job, const std::string& strLine)
{
    job.worker.GetVariables().SetString("@t", "unset");
    if (!job.RunAll({strLine}))
        return "failed";
    return job.Var("@t");
}

CPickingInfo* Record(const std::string& strKubun1, int nCount)
{
    auto* p = new CPickingInfo;
    p->m_strKubun1 = strKubun1;
    p->m_nPickingCount = nCount;
    return p;
}
} // namespace

// The unpacking table: per piece only for the exact flag "0"; a short row, an unknown type or
// another kind of manager give 0; a literal Time stores nothing.
TEST(PickingManagerCommands, UnpackTimesComeFromTheInspectionManager)
{
    SPickingJob job;
    auto* pKenpin = job.Add<CGLKenpinKonpouJM>("KJ");
    pKenpin->InitializeElement();
    CBatchFileReader& table = pKenpin->GetUnpackTimeTable();
    for (const Texts& row : {Texts{"T1", "", "", "2.5", "0"}, Texts{"T2", "", "", "4", "00"},
                             Texts{"T3", "", "", "9", "0"}})
        table.AddRow(row);
    table.GroupRows(0);
    job.AddPickingManager("PH", {});
    const struct
    {
        const char* pszLine;
        const char* pszTime;
    } aCases[] = {
        {"QUERY_JOB_TIME_FOR_UNPACK, KJ, T1, 3, @t", "7.500000"},
        {"QUERY_JOB_TIME_FOR_UNPACK, KJ, T2, 3, @t", "4.000000"},
        {"QUERY_JOB_TIME_FOR_UNPACK, KJ, T9, 3, @t", "0.000000"},
        {"QUERY_JOB_TIME_FOR_UNPACK, PH, T1, 3, @t", "0.000000"},
        {"QUERY_JOB_TIME_FOR_UNPACK, NOBODY, T1, 3, @t", "0.000000"},
        {"QUERY_JOB_TIME_FOR_UNPACK, KJ, T1, 3, 5", "unset"},
        {"QUERY_JOB_TIME_FOR_UNPACK, , T1, 3, @t", "failed"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Time(job, c.pszLine), c.pszTime) << c.pszLine;
}

// The picking-time rows: time type k reads time column 2k-1 and flag column 2k; the flag's value
// 0 (also "00") is per piece. BY_KUBUN uses the code as written, the list commands its value in
// two digits.
TEST(PickingManagerCommands, PickingTimesByCodeAndByList)
{
    SPickingJob job;
    job.AddPickingManager(
        "PH",
        {{"1", "9", "1", "1.5", "0"}, {"01", "2", "0", "1.5", "1"}, {"03", "1", "00", "5", "1"}});
    job.Add<CGLKenpinKonpouJM>("KJ")->InitializeElement();
    auto* pList = new CObList;
    pList->AddTail(Record("1", 3)); // key 01: 2 per piece
    pList->AddTail(Record("3", 2)); // key 03: 1 per piece ("00")
    job.worker.SetListVariable("@list", pList);
    job.worker.SetListVariable("@empty", new CObList);
    auto* pDeliveries = new CObList;
    auto* pDelivery = new CDeliveryInfo;
    pDelivery->m_astrTexts[3] = "3"; // category code 1
    pDelivery->m_nShippingCount = 4;
    pDeliveries->AddTail(pDelivery);
    job.worker.SetListVariable("@deliveries", pDeliveries);
    job.worker.GetVariables().SetString("@text", "not a list");
    const struct
    {
        const char* pszLine;
        const char* pszTime;
    } aCases[] = {
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 2, 01, 3, @t", "1.500000"}, // flag 1: fixed
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 2, 1, 3, @t", "4.500000"},  // flag 0: per piece
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 1, 1, 3, @t", "9.000000"},
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 3, 1, 3, @t", "0.000000"}, // row too short
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 1, 7, 3, @t", "0.000000"}, // no row
        {"QUERY_JOB_TIME_BY_KUBUN, KJ, 1, 1, 1, 3, @t", "0.000000"},
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 0, 1, 3, @t", "failed"},
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 4, 1, 1, 3, @t", "failed"},
        {"QUERY_JOB_TIME_BY_PICKING_INFO_LIST, PH, 1, 1, @list, @t", "8.000000"},
        {"QUERY_JOB_TIME_BY_PICKING_INFO_LIST, PH, 4, 1, @empty, @t", "0.000000"},
        {"QUERY_JOB_TIME_BY_PICKING_INFO_LIST, PH, 4, 1, @list, @t", "failed"},
        {"QUERY_JOB_TIME_BY_PICKING_INFO_LIST, KJ, 1, 1, @list, @t", "0.000000"},
        {"QUERY_JOB_TIME_BY_PICKING_INFO_LIST, PH, 1, 1, @text, @t", "failed"},
        {"QUERY_JOB_TIME_BY_PICKING_INFO_LIST, PH, 1, 1, @deliveries, @t", "failed"},
        {"QUERY_JOB_TIME_BY_DELIVER_INFO_LIST, PH, 1, 1, @deliveries, @t", "4.000000"},
        {"QUERY_JOB_TIME_BY_DELIVER_INFO_LIST, PH, 1, 1, @list, @t", "failed"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Time(job, c.pszLine), c.pszTime) << c.pszLine;
}

// A time too large for a float, as the file holds it or as a time per piece times the count,
// would hold the worker for good: it is shown as a format error of the table and answers 0.
TEST(PickingManagerCommands, ATimeBeyondAFloatIsShownAndAnswersNothing)
{
    SPickingJob job;
    CGLPickingHojyuuJM* pPicking =
        job.AddPickingManager("PH", {{"1", "1e400", "1"}, {"2", "3e38", "0"}, {"3", "2", "0"}});
    auto* pKenpin = job.Add<CGLKenpinKonpouJM>("KJ");
    pKenpin->InitializeElement();
    CBatchFileReader& table = pKenpin->GetUnpackTimeTable();
    table.AddRow({"T1", "", "", "1e39", "1"});
    table.GroupRows(0);
    const struct
    {
        const char* pszLine;
        std::string strShown; // the file and key the message names
    } aCases[] = {
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 1, 1, 3, @t",
         pPicking->GetPickingTimeFile() + "] Data [1]"},
        {"QUERY_JOB_TIME_BY_KUBUN, PH, 1, 1, 2, 3, @t",
         pPicking->GetPickingTimeFile() + "] Data [2]"},
        {"QUERY_JOB_TIME_FOR_UNPACK, KJ, T1, 3, @t", std::string("KenpinKonpou.dat] Data [T1]")},
    };
    for (const auto& c : aCases)
    {
        job.messages.Clear();
        EXPECT_EQ(Time(job, c.pszLine), "0.000000") << c.pszLine;
        EXPECT_TRUE(job.messages.Contains(" Data Format Error. File [" + c.strShown)) << c.pszLine;
    }
    job.messages.Clear();
    EXPECT_EQ(Time(job, "QUERY_JOB_TIME_BY_KUBUN, PH, 1, 1, 3, 3, @t"), "6.000000");
    EXPECT_EQ(job.messages.GetCount(), 0u);
}

// The cartons a worker carries: the one in its second hand keeps its code as written, the
// others are keyed by the code's value in two digits; loads that are no cartons are skipped.
TEST(PickingManagerCommands, CartonsOfTheWorkerAddTheirTimes)
{
    SPickingJob job;
    job.AddPickingManager("PH", {{"1", "10", "1"}, {"01", "2", "0"}});
    job.Add<CGLKenpinKonpouJM>("KJ")->InitializeElement();
    auto* pSecond = job.Add<CGLBoxOfCarton>("C_SECOND");
    pSecond->SetKubun(1, "1");
    pSecond->SetQuantity(5);
    job.worker.m_pHeldObject2 = pSecond;
    for (const char* pszName : {"C_1", "C_2"})
    {
        auto* p = job.Add<CGLBoxOfCarton>(pszName);
        p->SetKubun(1, "1");
        p->SetQuantity(3);
        job.worker.GetWorkList().push_back(p);
    }
    job.worker.GetWorkList().push_back(job.Add<CGLElement>("NOT_A_CARTON"));
    EXPECT_EQ(Time(job, "QUERY_JOB_TIME_BY_CHILDREN, PH, 1, 1, 0, @t"), "22.000000");
    EXPECT_EQ(Time(job, "QUERY_JOB_TIME_BY_CHILDREN, KJ, 1, 1, 0, @t"), "failed");
    EXPECT_EQ(Time(job, "QUERY_JOB_TIME_BY_CHILDREN, PH, 1, 1, 3, @t"), "failed") << "no load";
    job.worker.m_pHeldObject2 = nullptr;
    job.worker.GetWorkList().clear();
}

// At a child level the base is the worker's load there; its cartons count in the order second
// held place (code as written), first held place, work list, second list (codes in two digits).
TEST(PickingManagerCommands, CartonsOfALoadAtAChildLevelAddTheirTimes)
{
    SPickingJob job;
    job.AddPickingManager("PH", {{"1", "10", "1"}, {"01", "2", "0"}});
    auto* pPallet = job.Add<CGLPallet>("P1");
    job.worker.GetWorkList().push_back(pPallet);
    const auto carton = [&](const char* pszName, int nPieces)
    {
        auto* p = job.Add<CGLBoxOfCarton>(pszName);
        p->SetKubun(1, "1");
        p->SetQuantity(nPieces);
        return p;
    };
    pPallet->m_pHeldObject2 = carton("C_SECOND", 5); // "1": 10 whatever the count
    pPallet->m_pHeldObject1 = carton("C_FIRST", 2);  // "01": 2 a piece
    pPallet->GetWorkList().push_back(carton("C_LIST", 1));
    pPallet->GetWorkList2().push_back(carton("C_LIST2", 4));
    EXPECT_EQ(Time(job, "QUERY_JOB_TIME_BY_CHILDREN, PH, 1, 1, 1, @t"), "24.000000");
    EXPECT_EQ(Time(job, "QUERY_JOB_TIME_BY_CHILDREN, PH, 1, 1, 2, @t"), "0.000000")
        << "the carton that level 2 finds first is the base: it carries nothing";
    pPallet->m_pHeldObject1 = nullptr;
    pPallet->m_pHeldObject2 = nullptr;
    pPallet->GetWorkList().clear();
    pPallet->GetWorkList2().clear();
    job.worker.GetWorkList().clear();
}
