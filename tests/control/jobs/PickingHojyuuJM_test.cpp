#include "../../support/OpenedModel.h"
#include "JobManagerTestKit.h"
#include "control/DepalRule.h"
#include "control/GLBatchOperator.h"
#include "control/GLPickingPatternCatalogue.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace
{
using P = CGLPickingHojyuuJM;

P* AddPicking(CQoremuDoc& doc, const std::string& strName = "PH")
{
    RegisterPickingHojyuuClasses(CRuntimeRegistry::Global());
    RegisterJobRecordClasses(CRuntimeRegistry::Global());
    auto* p = AddNamedElement<P>(doc, strName);
    p->CGLJobManager::InitializeElement(); // @@ThisDeviceName takes the name
    p->P::InitializeElement();
    return p;
}

// A file of that name in a folder of this process; removed when the test ends.
struct STempFile
{
    STempFile(const std::string& strName, const std::string& strText)
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("qoremu_ph_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        strPath = (folder / strName).string();
        std::ofstream(strPath, std::ios::binary) << strText;
    }
    ~STempFile() { std::filesystem::remove(strPath); }
    std::string strPath;
};

// A picking record of 28 fields: container, location, job key, product, pieces, batch ID.
std::vector<std::string> PickingRecord(const std::string& strContainer,
                                       const std::string& strLocation, const std::string& strJobKey,
                                       const std::string& strProduct = "P1",
                                       const std::string& strPieces = "1",
                                       const std::string& strBatch = {})
{
    std::vector<std::string> row(28);
    row[0] = strContainer;
    row[3] = strLocation;
    row[4] = strJobKey;
    row[8] = strProduct;
    row[9] = strPieces;
    row[23] = strBatch;
    return row;
}

// A table reader filled with rows and grouped by the key column.
void Fill(CBatchFileReader& rd, const std::vector<std::vector<std::string>>& rows, int nKey)
{
    rd.Clear();
    for (const auto& row : rows)
        rd.AddRow(row);
    rd.GroupRows(nKey);
}

// An element that only carries a bar code (a container or carton arriving at a station).
CGLElement* AddLoad(CQoremuDoc& doc, const std::string& strName, const std::string& strBarCode)
{
    auto* p = AddNamedElement<CGroupElement>(doc, strName);
    p->SetBarCode(strBarCode);
    return p;
}

// A temporary-placement station that records what it is asked to count off.
class CCountingStation : public CGLKarioki
{
public:
    void RegisterReturn(const std::string& strKey, const std::string& strName) override
    {
        m_Returns.push_back(strKey + "/" + strName);
    }
    std::vector<std::string> m_Returns;
};

std::string JobFileText(const std::vector<std::vector<std::string>>& rows)
{
    std::string strText;
    for (const auto& row : rows)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            strText += (i == 0 ? "" : ",") + (row[i].empty() ? std::string("-") : row[i]);
        strText += "\n";
    }
    return strText;
}

std::unique_ptr<P> RoundTrip(P& manager)
{
    CArchive out;
    manager.Serialize(out);
    CArchive in(out.GetBuffer());
    auto pCopy = std::make_unique<P>();
    pCopy->Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    return pCopy;
}

// Runs check on the manager PH of the unsaved model and then of the model saved and opened
// again, so that both answer alike; a fatal failure in the first stops there.
template <class F> void ForUnsavedAndReopened(CQoremuDoc& doc, F&& check)
{
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    for (CQoremuDoc* pDoc : {&doc, &opened})
    {
        SCOPED_TRACE(pDoc == &opened ? "reopened" : "unsaved");
        auto* pM = dynamic_cast<P*>(pDoc->FindElementByName("PH"));
        ASSERT_NE(pM, nullptr);
        check(*pM);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
} // namespace

// ---- Element, tables and files ----

TEST(CGLPickingHojyuuJM, ANewManagerHasItsDefaultsAndProperties)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    EXPECT_EQ(p->GetBatchKind(), "");
    EXPECT_EQ(p->GetJobAreaText(), "");
    EXPECT_EQ(p->GetMultiJobCount(), 3);
    EXPECT_EQ(p->GetTimeOut(), 1);
    EXPECT_EQ(p->GetContinuousCount(), 1);
    EXPECT_EQ(p->GetSubcommandFile(), "JobSubcommands.dat");
    EXPECT_EQ(p->GetPickingAreaFile(), "PickingArea.dat");
    EXPECT_EQ(p->GetPickingLocationFile(), "pickinglocation.dat");
    EXPECT_FLOAT_EQ(p->GetHeight(), 1.3f);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(p->GetColumnMap()[static_cast<std::size_t>(i)], i);
    CPropertyList list;
    p->AddClassProperties(list);
    for (const char* psz :
         {"EmplyeeID", "JobFileName1", "JobArea", "ContinuousJobCount", "CartForm", "BatchID",
          "MultiJobCount", "TimeOut", "SortByLocation", "SaveMultiAreaEnable"})
        EXPECT_GE(list.Find(psz), 0) << psz;
    for (const char* psz : {"WithCartMan", "ManForm", "KagoType", "Floor", "Color2R", "Color3R"})
        EXPECT_LT(list.Find(psz), 0) << psz;
    EXPECT_EQ(list.Find("SaveMultiAreaEnable"), static_cast<int>(list.GetCount()) - 1);
}

// A manager placed by its creation command: its size and the names of its table files, and a
// hand-out that waits at most 10 s for further jobs.
TEST(CGLPickingHojyuuJM, APlacedManagerHasItsSizeTableFileNamesAndHandOutLimit)
{
    RegisterPickingHojyuuClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33323));
    doc.ExecutePlacement();
    P* p = nullptr;
    for (CGLElement* pElement : doc.GetElements())
        if (auto* pManager = dynamic_cast<P*>(pElement))
            p = pManager;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strName.rfind("PICKING_HOJYUU_JM_", 0), 0u);
    EXPECT_FLOAT_EQ(p->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 1.3f);
    EXPECT_EQ(p->GetPickingTimeFile(), "pickingtime.dat");
    EXPECT_EQ(p->GetKenpinKonpouTimeFile(), "kenpinkonpoutime.dat");
    EXPECT_EQ(p->GetHojyuuTimeFile(), "hojyuutime.dat");
    EXPECT_EQ(p->GetPickingLocationFile(), "pickinglocation.dat");
    EXPECT_EQ(p->GetPickingAreaFile(), "PickingArea.dat");
    EXPECT_DOUBLE_EQ(p->GetHandOutTimer().GetLimit(), 10.0);
    EXPECT_EQ(p->GetSortByLocation(), 0);
    EXPECT_EQ(p->GetSaveMultiAreaEnable(), 0);
}

// TimeOut, SortByLocation and SaveMultiAreaEnable are set and read back through the property
// sheet; a saved model keeps the first two and opens with SaveMultiAreaEnable 0.
TEST(CGLPickingHojyuuJM, ThreeStoredPropertiesReadBackAndOneIsNotSaved)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    CPropertyList list;
    p->AddClassProperties(list);
    for (const auto& [pszName, pszText] :
         {std::pair{"TimeOut", "FALSE"}, std::pair{"SortByLocation", "4"},
          std::pair{"SaveMultiAreaEnable", "6"}})
    {
        const CGLElementParamProperty* pProperty = list.GetAt(list.Find(pszName));
        ASSERT_NE(pProperty, nullptr) << pszName;
        pProperty->FromString(p, pszText, "");
    }
    EXPECT_EQ(p->GetTimeOut(), 0);
    EXPECT_EQ(p->GetSortByLocation(), 4);
    EXPECT_EQ(p->GetSaveMultiAreaEnable(), 6);
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* q = dynamic_cast<P*>(opened.FindElementByName("PH"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetTimeOut(), 0);
    EXPECT_EQ(q->GetSortByLocation(), 4);
    EXPECT_EQ(q->GetSaveMultiAreaEnable(), 0);
}

TEST(CGLPickingHojyuuJM, TheRecordIsWrittenAtVersion20AndSetsEverySectionFlag)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SplitSubcommandSections({"[S0]", "WAIT,1", "[S1]", "LIST,@@PickingInfoList"});
    EXPECT_EQ(p->UsesPickingInfo(0), 0);
    p->SetMultiJobCount(5);
    p->SetSaveMultiAreaEnable(7);
    p->SetContinuousCount(3);
    p->SetSorterSettings(1, 2, 4);
    p->GetPendingJobKeys() = {"K1", "K2"};
    p->GetKeyToJobs().AddValue("C1", "K1");
    p->GetWaitingRequests().push_back(std::shared_ptr<CJobInfo>(MakeJob("CV", "x")));
    Fill(p->GetPickingTimeTable(), {{"A01", "2.5", "0"}}, 0);
    P::CColumnMap map = p->GetColumnMap();
    map[3] = 7;
    p->SetColumnMap(map);

    CArchive base;
    p->CGLJobManager::Serialize(base);
    CArchive out;
    p->Serialize(out);
    const auto& bytes = out.GetBuffer();
    ASSERT_GT(bytes.size(), base.GetBuffer().size() + 4);
    std::int32_t nVersion = 0;
    std::memcpy(&nVersion, bytes.data() + base.GetBuffer().size(), 4);
    EXPECT_EQ(nVersion, 20);

    std::unique_ptr<P> q = RoundTrip(*p);
    EXPECT_EQ(q->GetMultiJobCount(), 5);
    EXPECT_EQ(q->GetSaveMultiAreaEnable(), 0) << "not kept in the record";
    EXPECT_EQ(q->GetContinuousCount(), 3);
    EXPECT_EQ(q->GetPendingJobKeys(), (std::vector<std::string>{"K1", "K2"}));
    EXPECT_EQ(q->GetWaitingRequests().size(), 1u);
    EXPECT_EQ(q->GetSection(1), (std::vector<std::string>{"LIST,@@PickingInfoList"}));
    EXPECT_EQ(q->GetSectionName(1), "[S1]");
    EXPECT_EQ(q->GetColumnMap()[3], 7);
    EXPECT_FLOAT_EQ(q->GetJobTime(1, 1, "A01", 4), 10.0f);
    std::vector<std::string> jobs;
    EXPECT_TRUE(q->GetKeyToJobs().Lookup("C1", jobs));
    for (int n = 0; n < 31; ++n)
    {
        EXPECT_EQ(q->UsesPickingInfo(n), 1) << n;
        EXPECT_EQ(q->UsesDeliverInfo(n), 1) << n;
        EXPECT_EQ(q->UsesRecordList(n), 1) << n;
    }
}

TEST(CGLPickingHojyuuJM, OlderRecordsRestoreTheirGroupsAndNewerOnesAreRefused)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    std::vector<std::string> lines;
    for (int n = 0; n < 31; ++n)
    {
        lines.push_back("[S" + std::to_string(n) + "]");
        lines.push_back("WAIT," + std::to_string(n));
    }
    p->SplitSubcommandSections(lines);
    p->GetKeyToJobs().AddValue("C1", "K1");
    p->GetAreaKeys() = {"A1"};
    for (int nVersion : {2, 4})
    {
        p->SetPickingRecordVersion(nVersion);
        std::unique_ptr<P> q = RoundTrip(*p);
        for (int n = 0; n < 31; ++n)
        {
            EXPECT_EQ(q->GetSection(n).size(), n < 4 ? 1u : 0u) << nVersion << " " << n;
            EXPECT_EQ(q->GetSectionName(n).empty(), n >= 4) << nVersion << " " << n;
        }
        std::vector<std::string> jobs;
        EXPECT_EQ(q->GetKeyToJobs().Lookup("C1", jobs), nVersion >= 3) << nVersion;
        EXPECT_EQ(q->GetAreaKeys().size(), 1u);
    }
    p->SetPickingRecordVersion(21);
    CArchive newer;
    p->Serialize(newer);
    CArchive back(newer.GetBuffer());
    P q;
    EXPECT_THROW(q.Serialize(back), CArchiveException);
}

TEST(CGLPickingHojyuuJM, AStoredColumnBeyondEveryRecordRowIsBuiltAgainWithAMessage)
{
    CPickingPatternInfo swapped;
    std::swap(swapped.m_nColumnPos[0], swapped.m_nColumnPos[1]);
    for (const bool bPattern : {false, true})
    {
        CTraceDoc doc;
        P* p = AddPicking(doc);
        if (bPattern)
            p->SetPickingPattern(swapped);
        const P::CColumnMap expected = BuildPickingColumnMap(bPattern ? &swapped : nullptr);
        ASSERT_EQ(p->GetColumnMap(), expected);
        P::CColumnMap damaged = expected;
        damaged[21] = 2000000000; // as a damaged model file holds it
        p->SetColumnMap(damaged);
        CArchive out;
        p->Serialize(out);
        CArchive in(out.GetBuffer());
        in.m_pElementDocument = &doc;
        P q;
        q.Serialize(in);
        ASSERT_EQ(q.GetColumnMap(), expected) << bPattern;
        EXPECT_TRUE(doc.HasTrace(6, "The stored record columns of PH lie outside its record rows; "
                                    "they are built again."));
        // A merged hand-out then gives rows of the ordinary length.
        const P::JobPtr pMerged = q.MergeJobRequests({P::JobPtr(MakeJob("A", "x"))});
        ASSERT_TRUE(pMerged && pMerged->m_pRecordList != nullptr);
        EXPECT_EQ(
            static_cast<const CStringArray*>(pMerged->m_pRecordList->GetAt(0))->m_aTexts.size(),
            22u);
    }
}

TEST(CGLPickingHojyuuJM, JobTimesComeFromTheFirstRowOfTheKey)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    Fill(p->GetPickingTimeTable(), {{"A01", "2.5", "0", "30", "1"}, {"A01", "9", "1"}}, 0);
    Fill(p->GetHojyuuTimeTable(), {{"Z", "4", "0"}}, 0);
    struct SCase
    {
        int nKind, nColumn;
        const char* pszKey;
        int nCount;
        float fTime;
    } cases[] = {
        {1, 1, "A01", 4, 10.0f},         // per unit
        {1, 2, "A01", 4, 30.0f},         // fixed: the count is ignored
        {1, 1, "A01", 0, 0.0f},          // flag "0" and count 0
        {1, 3, "A01", 4, 0.0f},          // the row is too short
        {1, 2000000000, "A01", 4, 0.0f}, // a column no row reaches
        {1, 1, "B", 4, 0.0f},            // no row for the key
        {2, 1, "A01", 4, 0.0f},          // another table
        {3, 1, "Z", 2, 8.0f},
        {4, 1, "A01", 4, 0.0f}, // no such table
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(p->GetJobTime(c.nKind, c.nColumn, c.pszKey, c.nCount), c.fTime)
            << c.nKind << " " << c.nColumn << " " << c.pszKey << " " << c.nCount;
}

TEST(CGLPickingHojyuuJM, DataFileKindsLoadTheTimeAndLocationTables)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    STempFile time("time.dat", "A01,2,0\n");
    STempFile location("location.dat", "12345678,x,y,PRODUCT1\n");
    for (int nKind : {1, 2, 3})
    {
        EXPECT_EQ(p->ReadDataFile(nKind, {time.strPath}), 1) << nKind;
        EXPECT_EQ(p->GetShowMark(nKind), 1) << nKind;
        EXPECT_FLOAT_EQ(p->GetJobTime(nKind, 1, "A01", 3), 6.0f) << nKind;
    }
    EXPECT_EQ(p->GetPickingTimeFile(), time.strPath);
    EXPECT_EQ(p->ReadDataFile(4, {location.strPath}), 1);
    EXPECT_EQ(p->IsPickingLocationLoaded(), 1);
    EXPECT_EQ(p->GetPickingLocationTable().m_mapGroups.count("PRODUCT1"), 1u) << "key column 3";

    // A file that cannot be opened changes nothing; an unknown kind loads nothing.
    EXPECT_EQ(p->ReadDataFile(1, {time.strPath + ".missing"}), 0);
    EXPECT_EQ(p->GetPickingTimeFile(), time.strPath);
    EXPECT_FLOAT_EQ(p->GetJobTime(1, 1, "A01", 3), 6.0f);
    EXPECT_EQ(p->ReadDataFile(5, {time.strPath}), 0);
    EXPECT_EQ(p->ReadDataFile(1, {}), 0);

    // The reset-file command on the selected manager empties and renames them.
    p->SetShowMark0(1);
    Fill(p->GetPickingAreaTable(), {{"03", "1"}}, 0);
    doc.SelectElement(p);
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_EQ(p->GetPickingTimeFile(), "pickingtime.dat");
    EXPECT_EQ(p->GetKenpinKonpouTimeFile(), "kenpinkonpoutime.dat");
    EXPECT_EQ(p->GetHojyuuTimeFile(), "hojyuutime.dat");
    EXPECT_EQ(p->GetPickingLocationFile(), "pickinglocation.dat");
    EXPECT_EQ(p->GetPickingAreaFile(), "PickingArea.dat");
    for (int nMark : {0, 1, 2, 3})
        EXPECT_EQ(p->GetShowMark(nMark), 0) << nMark;
    EXPECT_TRUE(p->GetPickingAreaTable().m_listRows.empty());
    EXPECT_TRUE(p->GetPickingLocationTable().m_listRows.empty());
    EXPECT_EQ(p->IsPickingLocationLoaded(), 0);
    EXPECT_FLOAT_EQ(p->GetJobTime(1, 1, "A01", 3), 0.0f);
    EXPECT_TRUE(doc.IsModified()) << "the saved tables are gone: the model is to be saved";
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_FALSE(doc.IsModified()) << "a manager already reset is not changed again";
}

TEST(CGLPickingHojyuuJM, LocationCodesAndOwnAreas)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    EXPECT_TRUE(p->IsLocationCode("01-02-03-04"));
    // Eleven code-page bytes: an area of one double-byte character is two of them.
    EXPECT_TRUE(p->IsLocationCode("東-02-03-04"));
    for (const char* psz : {"01-02-03-0", "0102-03-044", "01-02-03-04-", ""})
        EXPECT_FALSE(p->IsLocationCode(psz)) << psz;
    p->SetJobArea("03");
    EXPECT_TRUE(p->IsOwnArea("03"));
    EXPECT_FALSE(p->IsOwnArea("05"));
    p->SetUsePickingAreaTable(1);
    Fill(p->GetPickingAreaTable(), {{"03", "1", "2"}, {"03", "5"}}, 0);
    EXPECT_FALSE(p->IsOwnArea("5")) << "the table is not marked loaded";
    p->SetShowMark0(1);
    EXPECT_TRUE(p->IsOwnArea("5"));
    EXPECT_FALSE(p->IsOwnArea("03"));
    p->SetJobArea("04");
    EXPECT_FALSE(p->IsOwnArea("5")) << "no group for the job area";
}

// The area of a named station: a placement station's work area, a crane's job area, nothing for
// any other element or a name that names none.
TEST(CGLPickingHojyuuJM, AStationsAreaIsItsWorkAreaOrACranesJobArea)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    AddNamedElement<CGLKarioki>(doc, "ST")->SetWorkArea("07");
    AddNamedElement<CGLCrane>(doc, "CR")->SetJobArea("12");
    AddLoad(doc, "BOX", "B1");
    EXPECT_EQ(p->GetStationArea("ST"), "07");
    EXPECT_EQ(p->GetStationArea("CR"), "12");
    EXPECT_EQ(p->GetStationArea("BOX"), "");
    EXPECT_EQ(p->GetStationArea("NOBODY"), "");
}

TEST(CGLPickingHojyuuJM, AreaF4JobDataBuildsTheKeyTablesOfOwnRows)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetJobArea("01");
    auto* pStation = AddNamedElement<CGLKarioki>(doc, "ST");
    pStation->SetWorkArea("01");
    STempFile file(
        "f4.csv",
        JobFileText({PickingRecord("C1", "01-01-01-01", "K1"), PickingRecord("C2", "ST", "K1"),
                     PickingRecord("C1", "02-01-01-01", "K2"), PickingRecord("C3", "NOWHERE", "K3"),
                     PickingRecord("C1", "01-01-01-02", "K1")}));
    ASSERT_EQ(p->StartBatch("1", file.strPath, "F4", ""), 1);
    EXPECT_EQ(p->GetPendingJobKeys(), (std::vector<std::string>{"K1"}));
    std::vector<std::string> v;
    ASSERT_TRUE(p->GetJobToKeys().Lookup("K1", v));
    EXPECT_EQ(v, (std::vector<std::string>{"C1", "C2"}));
    ASSERT_TRUE(p->GetKeyToJobs().Lookup("C1", v));
    EXPECT_EQ(v, (std::vector<std::string>{"K1"}));
    EXPECT_TRUE(p->GetKeyToJobsDone().Lookup("C2", v));
    EXPECT_FALSE(p->GetKeyToJobs().Lookup("C3", v));

    // With the area table on but no group for the job area, nothing is own.
    P* q = AddPicking(doc, "PH2");
    q->SetJobArea("01");
    q->SetUsePickingAreaTable(1);
    q->SetShowMark0(1);
    ASSERT_EQ(q->StartBatch("1", file.strPath, "F4", ""), 1);
    EXPECT_TRUE(q->GetPendingJobKeys().empty());
    EXPECT_TRUE(q->GetJobToKeys().IsEmpty());
}

TEST(CGLPickingHojyuuJM, AreaF2MakesOneSelfRequestPerKeyAtTheTail)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetBarCode("PHBC"); // the manager is the load of its own requests
    p->RequestJob(MakeJob("CV", "first"), false);
    STempFile file(
        "f2.csv",
        JobFileText(
            {PickingRecord("C", "01-01-01-01", "K5"), PickingRecord("C", "01-01-01-01", "K1"),
             PickingRecord("C", "01-01-01-01", "K3"), PickingRecord("C", "01-01-01-01", "K1"),
             PickingRecord("C", "01-01-01-01", "K2"), PickingRecord("C", "01-01-01-01", "K4")}));
    ASSERT_EQ(p->StartBatch("1", file.strPath, "F2", ""), 1);
    EXPECT_EQ(p->GetPendingJobKeys(), (std::vector<std::string>{"K5", "K1", "K3", "K2", "K4"}));
    const auto& queue = p->GetJobQueue();
    ASSERT_EQ(queue.size(), 6u);
    EXPECT_EQ(queue[0]->m_strRequesterName, "CV");
    for (std::size_t i = 1; i < 6; ++i)
    {
        EXPECT_EQ(queue[i]->m_strRequesterName, "PH");
        EXPECT_EQ(queue[i]->m_strLoadName, "PH");
        EXPECT_EQ(queue[i]->m_strBarCode, "PHBC");
        EXPECT_EQ(queue[i]->m_nJobKind, 1);
        EXPECT_TRUE(queue[i]->m_strLocation.empty());
    }
    // A file that cannot be read still answers TRUE with empty lists (the batch operator
    // relies on it).
    p->SetCurrentBatchFile("");
    EXPECT_TRUE(p->ReadJobDataFile(file.strPath + ".missing"));
    EXPECT_TRUE(p->GetJobData().m_listRows.empty());
}

// ---- Requests, batches and hand-out ----

TEST(CGLPickingHojyuuJM, RequestsBeforeTheBatchWaitAndAreFiledInArrivalOrder)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "OP");
    AddNamedConnectionPair("ControlConnect1", p, pOperator);
    for (const char* psz : {"A", "B", "C"})
        p->RequestJob(MakeJob(psz, ""), false);
    EXPECT_TRUE(doc.HasTrace(13, "receive JobRequest from A."));
    EXPECT_TRUE(p->GetJobQueue().empty());
    ASSERT_EQ(p->GetWaitingRequests().size(), 3u);
    EXPECT_EQ(p->TransferStep(0.1f, 0, nullptr), 0) << "the step waits for the batch";

    STempFile file("f1.csv", JobFileText({PickingRecord("C", "01-01-01-01", "K1")}));
    EXPECT_EQ(p->StartBatch("7", file.strPath, "", ""), 0) << "no kind";
    EXPECT_EQ(p->IsStarted(), 0);
    p->SetWorkText("WT");
    EXPECT_EQ(p->StartBatch("7", file.strPath, "F1", "OTHER"), 0) << "another work text";
    EXPECT_EQ(p->IsStarted(), 0);
    EXPECT_EQ(p->GetWaitingRequests().size(), 3u);
    ASSERT_EQ(p->StartBatch("7", file.strPath, "F1", "WT"), 1);
    EXPECT_TRUE(p->GetWaitingRequests().empty());
    ASSERT_EQ(p->GetJobQueue().size(), 3u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strRequesterName, "A");
    EXPECT_EQ(p->GetJobQueue()[2]->m_strRequesterName, "C");
    EXPECT_EQ(p->GetPendingJobKeys(), (std::vector<std::string>{"K1"}));

    // While the batch runs, the next file waits; another kind is refused.
    EXPECT_EQ(p->StartBatch("8", "next.csv", "F1", "WT"), 0);
    EXPECT_EQ(p->GetBatchFileQueue(), (std::vector<std::string>{"next.csv"}));
    EXPECT_EQ(p->StartBatch("9", "other.csv", "F2", "WT"), 0);
    EXPECT_EQ(p->GetBatchFileQueue().size(), 1u);
}

// A batch of a kind that reads no job data files the requests parked before its start, in their
// arrival order, and a worker is given the first; they would otherwise wait for good while the
// requests made after the start were served.
TEST(CGLPickingHojyuuJM, ABatchWithoutJobDataFilesTheRequestsParkedBeforeItsStart)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "OP");
    AddNamedConnectionPair("ControlConnect1", p, pOperator);
    p->GetCommandList(1)->assign({"WAIT,1"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->JoinWorker(pW);
    for (const char* psz : {"A", "B"})
        p->RequestJob(MakeJob(psz, ""), false);
    ASSERT_EQ(p->GetWaitingRequests().size(), 2u);
    ASSERT_EQ(p->StartBatch("7", "no-data.csv", "A1", ""), 1);
    EXPECT_TRUE(p->GetWaitingRequests().empty());
    p->RequestJob(MakeJob("C", ""), false);
    ASSERT_EQ(p->GetJobQueue().size(), 3u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strRequesterName + p->GetJobQueue()[1]->m_strRequesterName +
                  p->GetJobQueue()[2]->m_strRequesterName,
              "ABC");
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    ASSERT_EQ(p->GetJobQueue().size(), 2u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strRequesterName, "B") << "the first parked one went out";

    // Parked for sorter data as well, they keep waiting for the sorter data.
    P* q = AddPicking(doc, "PH2");
    AddNamedConnectionPair("ControlConnect1", q, pOperator);
    q->SetWaitForSorterData(1);
    q->RequestJob(MakeJob("D", ""), false);
    ASSERT_EQ(q->StartBatch("8", "no-data.csv", "A1", ""), 1);
    EXPECT_EQ(q->GetWaitingRequests().size(), 1u);
    EXPECT_TRUE(q->GetJobQueue().empty());
}

// A model saved while requests wait for the batch opens with them waiting: started there, the
// batch files them in their arrival order as the unsaved model does.
TEST(CGLPickingHojyuuJM, RequestsWaitingForTheBatchInASavedModelAreFiledInArrivalOrder)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "OP");
    AddNamedConnectionPair("ControlConnect1", p, pOperator);
    for (const char* psz : {"A", "B", "C"})
        p->RequestJob(MakeJob(psz, ""), false);
    ASSERT_EQ(p->GetWaitingRequests().size(), 3u);
    STempFile file("f1w.csv", JobFileText({PickingRecord("C", "01-01-01-01", "K1")}));
    ForUnsavedAndReopened(doc,
                          [&](P& m)
                          {
                              ASSERT_EQ(m.GetWaitingRequests().size(), 3u);
                              EXPECT_EQ(m.TransferStep(0.1f, 0, nullptr), 0)
                                  << "still waiting for the batch";
                              ASSERT_EQ(m.StartBatch("7", file.strPath, "F1", ""), 1);
                              EXPECT_TRUE(m.GetWaitingRequests().empty());
                              ASSERT_EQ(m.GetJobQueue().size(), 3u);
                              EXPECT_EQ(m.GetJobQueue()[0]->m_strRequesterName +
                                            m.GetJobQueue()[1]->m_strRequesterName +
                                            m.GetJobQueue()[2]->m_strRequesterName,
                                        "ABC");
                          });
}

TEST(CGLPickingHojyuuJM, AreaF4QueuesAJobWhenTheLastContainerOfItsKeyArrives)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetJobArea("01");
    auto* pStation = AddNamedElement<CCountingStation>(doc, "ST");
    AddLoad(doc, "L1", "C1");
    AddLoad(doc, "L2", "C2");
    pStation->GetWorkList().push_back(AddLoad(doc, "L9", "C9"));
    STempFile file("f4.csv", JobFileText({PickingRecord("C1", "01-01-01-01", "K1"),
                                          PickingRecord("C2", "01-01-01-02", "K1")}));
    ASSERT_EQ(p->StartBatch("1", file.strPath, "F4", ""), 1);
    auto request = [&](const char* pszLoad)
    {
        CJobInfo* pJob = MakeJob("ST", "at");
        pJob->m_strLoadName = pszLoad;
        p->RequestJob(pJob, false);
    };
    request("L1");
    EXPECT_TRUE(p->GetJobQueue().empty()) << "C1 is recorded, its request dropped";
    std::vector<std::string> missing;
    ASSERT_TRUE(p->GetJobToKeys().Lookup("K1", missing));
    EXPECT_EQ(missing, (std::vector<std::string>{"C2"}));
    request("L2");
    ASSERT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(p->GetJobQueue()[0]->m_strTag, "K1") << "the job key is the job's first text";
    EXPECT_EQ(p->GetJobQueue()[0]->m_strLoadName, "L2");
    EXPECT_TRUE(p->GetJobToKeys().IsEmpty());
    request("L2");
    EXPECT_EQ(p->GetJobQueue().size(), 1u) << "a second arrival makes no second job";

    // A container that no job holds is counted off at its station, and nothing is queued.
    request("L9");
    EXPECT_EQ(p->GetJobQueue().size(), 1u);
    EXPECT_EQ(pStation->m_Returns, (std::vector<std::string>{"C9/PH"}));
}

// A model saved after the first of a key's two containers arrived opens still waiting for the
// second: its arrival queues the job in the reopened model as in the unsaved one, and a second
// arrival of the first makes none.
TEST(CGLPickingHojyuuJM, AModelSavedBetweenTwoArrivalsOfAKeyQueuesItsJobOnTheSecond)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetJobArea("01");
    AddLoad(doc, "L1", "C1");
    AddLoad(doc, "L2", "C2");
    STempFile file("f4s.csv", JobFileText({PickingRecord("C1", "01-01-01-01", "K1"),
                                           PickingRecord("C2", "01-01-01-02", "K1")}));
    ASSERT_EQ(p->StartBatch("1", file.strPath, "F4", ""), 1);
    auto request = [](P& m, const char* pszLoad)
    {
        CJobInfo* pJob = MakeJob("ST", "at");
        pJob->m_strLoadName = pszLoad;
        m.RequestJob(pJob, false);
    };
    request(*p, "L1");
    ASSERT_TRUE(p->GetJobQueue().empty());
    ForUnsavedAndReopened(doc,
                          [&](P& m)
                          {
                              request(m, "L1");
                              EXPECT_TRUE(m.GetJobQueue().empty()) << "C2 is still missing";
                              request(m, "L2");
                              ASSERT_EQ(m.GetJobQueue().size(), 1u);
                              EXPECT_EQ(m.GetJobQueue()[0]->m_strTag, "K1");
                              EXPECT_EQ(m.GetPendingJobKeys(), (std::vector<std::string>{"K1"}));
                          });
}

// A pattern that waits for every container of a job key and keeps the arrivals: the key comes
// round again, and each cycle needs all its containers, also one that stands on two rows.
TEST(CGLPickingHojyuuJM, ATrackedJobKeyWaitsForEveryContainerInEachCycle)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(doc, "CAT");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "PT";
    pPattern->m_nPatternMode[0] = 0; // order mode 0
    pPattern->m_nPatternMode[1] = 2; // requests wait for all containers of a key
    pPattern->m_bPatternFlag2 = 1;   // arrivals are kept
    pCatalogue->AddPattern(std::move(pPattern));
    AddLoad(doc, "L1", "C1");
    AddLoad(doc, "L2", "C2");
    // Rows of the pattern's 18 columns: C1 holds two products of K.
    auto row = [](const char* pszContainer, const char* pszProduct)
    {
        std::vector<std::string> r = PickingRecord(pszContainer, "01-01-01-01", "K", pszProduct);
        r.resize(18);
        return r;
    };
    STempFile file("pt.csv", JobFileText({row("C1", "P1"), row("C1", "P2"), row("C2", "P3")}));
    ASSERT_EQ(p->StartBatch("1", file.strPath, "PT", ""), 1);
    ASSERT_NE(p->GetPickingPattern(), nullptr);
    EXPECT_EQ(p->GetPendingJobKeys(), (std::vector<std::string>{"K"}));
    auto arrive = [&](const char* pszLoad)
    {
        CJobInfo* pJob = MakeJob("ST", "at");
        pJob->m_strLoadName = pszLoad;
        p->RequestJob(pJob, false);
    };
    for (std::size_t nCycle = 1; nCycle <= 3; ++nCycle)
    {
        SCOPED_TRACE(nCycle);
        arrive("L1");
        EXPECT_TRUE(p->GetHeldRequests().empty()) << "the first arrival of C1 in this cycle";
        std::vector<std::string> missing;
        ASSERT_TRUE(p->GetJobToKeys().Lookup("K", missing));
        EXPECT_EQ(missing, (std::vector<std::string>{"C2"}));
        EXPECT_EQ(p->GetJobQueue().size(), nCycle - 1);
        arrive("L2");
        ASSERT_EQ(p->GetJobQueue().size(), nCycle);
        EXPECT_EQ(p->GetJobQueue().back()->m_strTag, "K");
        ASSERT_TRUE(p->GetJobToKeys().Lookup("K", missing));
        EXPECT_EQ(missing, (std::vector<std::string>{"C1", "C1", "C2"}));
    }

    // C1 comes round twice before C2: the second request is held, and released when K is
    // complete; C1 then counts as arrived for the next cycle, on both its rows.
    arrive("L1");
    arrive("L1");
    EXPECT_EQ(p->GetHeldRequests().size(), 1u);
    arrive("L2");
    ASSERT_EQ(p->GetJobQueue().size(), 4u);
    EXPECT_TRUE(p->GetHeldRequests().empty());
    std::vector<std::string> missing;
    ASSERT_TRUE(p->GetJobToKeys().Lookup("K", missing));
    EXPECT_EQ(missing, (std::vector<std::string>{"C2"}));
    arrive("L2");
    ASSERT_EQ(p->GetJobQueue().size(), 5u);
    ASSERT_TRUE(p->GetJobToKeys().Lookup("K", missing));
    EXPECT_EQ(missing, (std::vector<std::string>{"C1", "C1", "C2"}));

    // The worker given a job gets its lines with a copy of the manager's pattern.
    p->GetCommandList(1)->assign({"WAIT,1"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    ASSERT_TRUE(p->AssignJobToWorker(pW, p->GetJobQueue().front()));
    EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"WAIT,1,,,,"}));
    ASSERT_NE(pW->GetPickingPattern(), nullptr);
    EXPECT_NE(pW->GetPickingPattern(), p->GetPickingPattern());
    EXPECT_EQ(pW->GetPickingPattern()->m_strPatternName, "PT");
}

// A run reset forgets what the last run collected: held, waiting and pack requests, open units,
// arrivals, the job data and its key tables, the pattern and the sorter data. The next run then
// goes as the first.
TEST(CGLPickingHojyuuJM, ARunResetLetsTheNextRunCollectItsJobKeyAfresh)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(doc, "CAT");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "PT";
    pPattern->m_nPatternMode[1] = 2; // requests wait for all containers of a key
    pPattern->m_bPatternFlag2 = 1;   // arrivals are kept
    pCatalogue->AddPattern(std::move(pPattern));
    AddLoad(doc, "L1", "C1");
    AddLoad(doc, "L2", "C2");
    auto row = [](const char* pszContainer)
    {
        std::vector<std::string> r = PickingRecord(pszContainer, "01-01-01-01", "K");
        r.resize(18);
        return r;
    };
    STempFile file("again.csv", JobFileText({row("C1"), row("C2")}));
    auto arrive = [&](const char* pszLoad)
    {
        CJobInfo* pJob = MakeJob("ST", "at");
        pJob->m_strLoadName = pszLoad;
        p->RequestJob(pJob, false);
    };
    // One cycle of K in each run: C1 alone waits for C2, then K is queued.
    auto firstCycle = [&]
    {
        ASSERT_EQ(p->StartBatch("1", file.strPath, "PT", ""), 1);
        arrive("L1");
        EXPECT_TRUE(p->GetHeldRequests().empty());
        std::vector<std::string> missing;
        ASSERT_TRUE(p->GetJobToKeys().Lookup("K", missing));
        EXPECT_EQ(missing, (std::vector<std::string>{"C2"}));
        EXPECT_TRUE(p->GetJobQueue().empty());
        arrive("L2");
        ASSERT_EQ(p->GetJobQueue().size(), 1u);
        EXPECT_EQ(p->GetJobQueue().front()->m_strTag, "K");
    };
    {
        SCOPED_TRACE("first run");
        firstCycle();
    }
    arrive("L1");
    arrive("L1"); // C1 twice in the next cycle: the second request is held
    ASSERT_EQ(p->GetHeldRequests().size(), 1u);
    Fill(p->GetSorterData(), {{"S1", "1"}}, 0);
    p->GetWaitingRequests().push_back(P::JobPtr(MakeJob("CV", "x")));
    p->GetPackRequests().push_back(P::JobPtr(MakeJob("CV", "pack")));
    p->GetShortageRecords().push_back(P::JobPtr(MakeJob("CV", "unit")));

    doc.OnSimulationReset();
    EXPECT_EQ(p->IsStarted(), 0);
    EXPECT_EQ(p->GetPickingPattern(), nullptr);
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_TRUE(p->GetHeldRequests().empty());
    EXPECT_TRUE(p->GetWaitingRequests().empty());
    EXPECT_TRUE(p->GetPackRequests().empty());
    EXPECT_TRUE(p->GetShortageRecords().empty());
    EXPECT_TRUE(p->GetArrivedKeys().IsEmpty());
    EXPECT_TRUE(p->GetJobToKeys().IsEmpty());
    EXPECT_TRUE(p->GetKeyToJobs().IsEmpty());
    EXPECT_TRUE(p->GetKeyToJobsDone().IsEmpty());
    EXPECT_TRUE(p->GetJobData().m_listRows.empty());
    EXPECT_TRUE(p->GetSorterData().m_listRows.empty());
    EXPECT_EQ(p->IsSorterDataPresent(), 0);
    {
        SCOPED_TRACE("second run");
        firstCycle();
    }
}

// A batch whose kind names a picking pattern reads its job file by the pattern's order mode and
// request kind: keyed by container (the pattern's first column) or by job key (its fourth), into
// the area keys or the pending keys, with one request of the manager to itself per key or none.
TEST(CGLPickingHojyuuJM, APatternsOrderModeAndRequestKindDecideWhatItsJobFileGives)
{
    using Keys = std::vector<std::string>;
    struct
    {
        int nOrder, nKind;
        Keys data, area, pending;
        std::size_t nOwnRequests;
    } const aCases[] = {
        {1, 1, {"C1", "C2"}, {"C1", "C2"}, {}, 2},
        {1, 0, {"C1", "C2"}, {"C1", "C2"}, {}, 0},
        {2, 1, {"C1", "C2"}, {}, {}, 0},
        {0, 1, {"K1", "K2"}, {}, {"K1", "K2"}, 2},
        {0, 0, {"K1", "K2"}, {}, {"K1", "K2"}, 0},
        {3, 1, {}, {}, {}, 0}, // an order mode without a rule reads nothing
    };
    auto row = [](const char* pszContainer, const char* pszJobKey)
    {
        std::vector<std::string> r = PickingRecord(pszContainer, "01-01-01-01", pszJobKey);
        r.resize(18);
        return r;
    };
    STempFile file("modes.csv", JobFileText({row("C1", "K1"), row("C2", "K2"), row("C1", "K2")}));
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "order " << c.nOrder << ", kind " << c.nKind);
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(doc, "CAT");
        auto pPattern = std::make_unique<CPickingPatternInfo>();
        pPattern->m_strPatternName = "PT";
        pPattern->m_nPatternMode[0] = c.nOrder;
        pPattern->m_nPatternMode[1] = c.nKind;
        pCatalogue->AddPattern(std::move(pPattern));
        ASSERT_EQ(p->StartBatch("1", file.strPath, "PT", ""), 1);
        ASSERT_NE(p->GetPickingPattern(), nullptr);
        EXPECT_EQ(p->GetJobData().m_listKeys, c.data);
        EXPECT_EQ(p->GetAreaKeys(), c.area);
        EXPECT_EQ(p->GetPendingJobKeys(), c.pending);
        std::size_t nOwn = 0;
        const CGLJobManager::CJobList& waiting = p->GetWaitingRequests();
        for (const CGLJobManager::CJobList* pList : {&p->GetJobQueue(), &waiting})
            for (const auto& pJob : *pList)
            {
                nOwn += pJob->m_strRequesterName == "PH" && pJob->m_strLoadName == "PH";
                EXPECT_EQ(pJob->m_nJobKind, 1);
                EXPECT_EQ(pJob->m_nPriority, 0);
            }
        EXPECT_EQ(nOwn, c.nOwnRequests);
    }
}

// A pattern's area filters keep the rows whose location (its fifth or sixth column) lies in one of
// the manager's areas, its group filter the rows whose group column matches the manager's group.
// A manager without areas, or without a group, switches the pattern's filter off and reads every
// row.
TEST(CGLPickingHojyuuJM, APatternsAreaAndGroupFiltersKeepTheManagersRowsOrAreSwitchedOff)
{
    using Keys = std::vector<std::string>;
    struct
    {
        int nMode;            // the pattern's mode switched on: 2, 3 area filters, 4 the group
        const char* pszArea;  // the manager's job area
        const char* pszGroup; // the manager's job-request group
        Keys keys;            // the containers read
        int nModeAfterwards;  // the pattern's filter after the read
    } const aCases[] = {
        {2, "01", "", {"C1", "C3"}, 1}, {2, "", "", {"C1", "C2", "C3"}, 0},
        {3, "01", "", {"C2"}, 1},       {3, "", "", {"C1", "C2", "C3"}, 0},
        {4, "", "G1", {"C1", "C3"}, 1}, {4, "", "", {"C1", "C2", "C3"}, 0},
    };
    // Container, location, second location and group (the pattern's second column).
    auto row = [](const char* pszContainer, const char* pszLocation, const char* pszSecond,
                  const char* pszGroup)
    {
        std::vector<std::string> r = PickingRecord(pszContainer, pszLocation, "K");
        r[1] = pszGroup;
        r[14] = pszSecond;
        r.resize(18);
        return r;
    };
    STempFile file("filters.csv", JobFileText({row("C1", "01-01-01-01", "02-01-01-01", "G1"),
                                               row("C2", "02-01-01-01", "01-01-01-01", "G2"),
                                               row("C3", "01-02-01-01", "02-02-01-01", "G1")}));
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.nMode << ", area " << c.pszArea << ", group " << c.pszGroup);
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        p->SetJobArea(c.pszArea);
        p->SetJobRequestGroup(c.pszGroup);
        auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(doc, "CAT");
        auto pPattern = std::make_unique<CPickingPatternInfo>();
        pPattern->m_strPatternName = "PT";
        pPattern->m_nPatternMode[0] = 2; // the rows are read, keyed by container, and kept
        pPattern->m_nPatternMode[c.nMode] = 1;
        pPattern->m_nPatternMode[5] = 2; // the group column
        pCatalogue->AddPattern(std::move(pPattern));
        ASSERT_EQ(p->StartBatch("1", file.strPath, "PT", ""), 1);
        ASSERT_NE(p->GetPickingPattern(), nullptr);
        EXPECT_EQ(p->GetJobData().m_listKeys, c.keys);
        EXPECT_EQ(p->GetPickingPattern()->m_nPatternMode[c.nMode], c.nModeAfterwards);
    }
}

TEST(CGLPickingHojyuuJM, ContinuousJobsGoTogetherToOneWorkerAfterTheHandOutTime)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetContinuousCount(3);
    p->SetBatchKind("A1");
    CGLInstructionListMan* pW1 = AddWorker(doc, p, "W1");
    CGLInstructionListMan* pW2 = AddWorker(doc, p, "W2");
    p->JoinWorker(pW1);
    p->JoinWorker(pW2);
    for (const char* psz : {"A", "B"})
    {
        CJobInfo* pJob = MakeJob(psz, "x");
        pJob->m_nDetailType = 1;
        p->RequestJob(pJob, false);
    }
    EXPECT_EQ(p->CountReadyJobs(""), 0);
    for (int i = 0; i < 99; ++i)
        p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->GetJobQueue().size(), 2u) << "9.9 s after the last request";
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    p->TransferStep(0.2f, 0, nullptr);
    EXPECT_TRUE(p->GetJobQueue().empty()) << "both jobs went out";
    ASSERT_EQ(p->GetBusyWorkers().size(), 1u) << "to one worker, as one merged job";
    CGLElement* pOther = p->GetBusyWorkers().front() == pW1 ? pW2 : pW1;
    EXPECT_NE(std::find(p->GetWaitingWorkers().begin(), p->GetWaitingWorkers().end(), pOther),
              p->GetWaitingWorkers().end());
    EXPECT_FALSE(p->GetCurrentJob()) << "no current job outlives its hand-out";
}

// Handing out one job at a time without a pattern, the manager counts jobs other than picking
// and replenishment by the base manager's release rule (here: three jobs at once); a picking job
// at the head is ready alone.
TEST(CGLPickingHojyuuJM, OneAtATimeWithoutAPatternOtherJobsFollowTheBaseReleaseRule)
{
    for (const int nFirstType : {0, 1})
    {
        SCOPED_TRACE(nFirstType == 0 ? "other jobs" : "a picking job first");
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        p->SetReleaseControl(1, 0, 1, 3);
        for (int i = 0; i < 2; ++i)
        {
            CJobInfo* pJob = MakeJob(i == 0 ? "A" : "B", "");
            pJob->m_nDetailType = i == 0 ? nFirstType : 0;
            p->RequestJob(pJob, false);
        }
        EXPECT_EQ(p->CountReadyJobs(""), nFirstType == 0 ? 0 : 1);
        p->RequestJob(MakeJob("C", ""), false);
        EXPECT_EQ(p->CountReadyJobs(""), nFirstType == 0 ? 3 : 1);
    }
}

// A waiting worker marked to leave loses the mark when it is given work, one job or two merged
// into one; it would otherwise be handed back the next time it waits with nothing queued.
TEST(CGLPickingHojyuuJM, AWorkerGivenJobsIsNoLongerMarkedToLeave)
{
    for (const int nContinuous : {1, 2})
    {
        SCOPED_TRACE(nContinuous == 1 ? "one job" : "two jobs merged");
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        p->SetContinuousCount(nContinuous);
        p->SetBatchKind("A1");
        p->GetCommandList(1)->assign({"WAIT,1"});
        CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
        p->JoinWorker(pW);
        pW->SetFlagWord(0, pW->GetFlagWord(0) | CGLJobManager::WAITING_FOR_WORK_MARK);
        for (const char* psz : {"A", "B"})
        {
            CJobInfo* pJob = MakeJob(psz, "x");
            pJob->m_nDetailType = 1;
            p->RequestJob(pJob, false);
        }
        p->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
        EXPECT_EQ(p->GetJobQueue().size(), nContinuous == 1 ? 1u : 0u);
        EXPECT_EQ(pW->GetFlagWord(0) & CGLJobManager::WAITING_FOR_WORK_MARK, 0u);
    }
}

// A model saved while two continuous picking jobs wait for the hand-out time opens with the time
// they have waited: both models give both jobs, merged, to one worker at the same sub-step,
// 10 s after the last request.
TEST(CGLPickingHojyuuJM, AModelSavedWhileContinuousJobsWaitHandsThemOutAtTheSameTime)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetContinuousCount(3);
    p->SetBatchKind("A1");
    for (const char* psz : {"W1", "W2"})
        p->JoinWorker(AddWorker(doc, p, psz));
    for (const char* psz : {"A", "B"})
    {
        CJobInfo* pJob = MakeJob(psz, "x");
        pJob->m_nDetailType = 1;
        p->RequestJob(pJob, false);
    }
    for (int i = 0; i < 50; ++i)
        p->TransferStep(0.1f, 0, nullptr);
    ForUnsavedAndReopened(doc,
                          [&](P& m)
                          {
                              ASSERT_EQ(m.GetJobQueue().size(), 2u);
                              for (int i = 0; i < 49; ++i)
                                  m.TransferStep(0.1f, 0, nullptr);
                              EXPECT_EQ(m.GetJobQueue().size(), 2u)
                                  << "9.9 s after the last request";
                              EXPECT_TRUE(m.GetBusyWorkers().empty());
                              m.TransferStep(0.2f, 0, nullptr);
                              EXPECT_TRUE(m.GetJobQueue().empty()) << "both jobs went out";
                              EXPECT_EQ(m.GetBusyWorkers().size(), 1u)
                                  << "to one worker, as one merged job";
                          });
}

TEST(CGLPickingHojyuuJM, MergedJobsCarryEveryRequestAsARecordRow)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    P::CJobList jobs;
    for (const char* psz : {"A", "B"})
    {
        CJobInfo* pJob = MakeJob(psz, std::string("at_") + psz);
        pJob->m_strLoadName = std::string("load_") + psz;
        jobs.emplace_back(pJob);
    }
    auto* pRow = new CStringArray;
    pRow->m_aTexts.assign(24, "r");
    jobs[1]->SetRecordData(pRow);
    const P::JobPtr pMerged = p->MergeJobRequests(jobs);
    ASSERT_TRUE(pMerged);
    EXPECT_EQ(pMerged->m_pRecordData, nullptr) << "the first job had no row when it was copied";
    ASSERT_NE(pMerged->m_pRecordList, nullptr);
    ASSERT_EQ(pMerged->m_pRecordList->GetCount(), 2u);
    const auto* pFirst = static_cast<const CStringArray*>(pMerged->m_pRecordList->GetAt(0));
    ASSERT_EQ(pFirst->m_aTexts.size(), 22u);
    EXPECT_EQ(pFirst->m_aTexts[18], "A");
    EXPECT_EQ(pFirst->m_aTexts[19], "at_A");
    EXPECT_EQ(pFirst->m_aTexts[20], "load_A");
    const auto* pSecond = static_cast<const CStringArray*>(pMerged->m_pRecordList->GetAt(1));
    EXPECT_EQ(pSecond->m_aTexts[20], "load_B");
    EXPECT_EQ(pSecond->m_aTexts[23], "r");
    EXPECT_FALSE(p->MergeJobRequests({}));
}

TEST(CGLPickingHojyuuJM, AReplenishmentJobGivesListTwoAfterListFourForAnotherManagersWorker)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->GetCommandList(2)->assign({"WAIT,2"});
    p->GetCommandList(4)->assign({"WAIT,4"});
    CGLInstructionListMan* pOwn = AddWorker(doc, p, "W1");
    auto* pForeign = AddNamedElement<CGLInstructionListMan>(doc, "W2");
    pForeign->SetManagerName("ELSEWHERE");
    for (auto* pWorker : {pOwn, pForeign})
    {
        CJobInfo* pJob = MakeJob("CV", "x");
        pJob->m_nJobKind = 2;
        ASSERT_TRUE(p->AssignJobToWorker(pWorker, P::JobPtr(pJob)));
    }
    EXPECT_EQ(LinesOf(*pOwn), (std::vector<std::string>{"WAIT,2,,,,"}));
    EXPECT_EQ(LinesOf(*pForeign), (std::vector<std::string>{"WAIT,4,,,,", "WAIT,2,,,,"}));
    EXPECT_EQ(pForeign->GetManagerName(), "PH");
}

TEST(CGLPickingHojyuuJM, AJobWithoutInstructionListIsDroppedAndTheNextOneTried)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    p->SetBatchKind("F1");
    p->SplitSubcommandSections({"[S0]", "WAIT,9"});
    p->GetCommandList(1)->assign({"WAIT,1"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->JoinWorker(pW);
    // A job whose key has no rows cannot be built: it is dropped and the next one tried.
    p->GetPendingJobKeys() = {"NO_ROWS"};
    p->RequestJob(MakeJob("A", ""), false);
    CJobInfo* pRecord = MakeJob("B", "");
    pRecord->AddRecordRowCopy(CStringArray());
    p->AddJobRequest(pRecord, false, true);
    ASSERT_EQ(p->GetJobQueue().size(), 2u);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_FALSE(p->GetCurrentJob());
    EXPECT_TRUE(doc.HasTrace(13, "job of A dropped: no instruction list."));
}

// A worker given two jobs to hold asks for its next one when the first is done; when that held
// job cannot be built it is dropped and traced, as in the step's hand-out, and the worker goes
// back to the manager: it is not left busy with nothing to do, holding up the batch end.
TEST(CGLPickingHojyuuJM, AHeldJobThatCannotBeBuiltIsDroppedAndItsWorkerGoesBack)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    p->SetBatchKind("F1");
    p->SetContinuousJobCount(2);
    p->SplitSubcommandSections({"[S0]", "WAIT,9"});
    p->GetCommandList(1)->assign({"WAIT,1"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->JoinWorker(pW);
    p->GetPendingJobKeys() = {"NO_ROWS"};
    CJobInfo* pRecord = MakeJob("B", "");
    pRecord->AddRecordRowCopy(CStringArray());
    p->AddJobRequest(pRecord, false, true);
    p->RequestJob(MakeJob("A", ""), false);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
    ASSERT_TRUE(p->HasHeldJobs(pW)) << "the second job waits with its worker";
    p->RequestNextJob(pW);
    EXPECT_FALSE(p->HasHeldJobs(pW));
    EXPECT_TRUE(doc.HasTrace(13, "job of A dropped: no instruction list."));
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
    EXPECT_FALSE(p->GetCurrentJob());
}

// A waiting worker that reports its return home while the job it could get cannot be built
// stays listed once among the waiting workers: it is not handed back a second time.
TEST(CGLPickingHojyuuJM, AWaitingWorkerReportingHomeWithNoBuildableJobStaysListedOnce)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    p->SetBatchKind("F1");
    p->SplitSubcommandSections({"[S0]", "WAIT,9"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->JoinWorker(pW);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
    p->GetPendingJobKeys() = {"NO_ROWS"};
    p->RequestJob(MakeJob("A", ""), false);
    p->ReportReturnHome(pW);
    EXPECT_TRUE(p->GetJobQueue().empty());
    for (int i = 0; i < 3; ++i)
        p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
}

// A worker reporting its return home is served itself, not the first element of its name: with
// another worker of that name listed first, the reporting one gets the job; another manager's
// worker behind a device of its name is sent on to its own manager.
TEST(CGLPickingHojyuuJM, TheReportingWorkerIsServedNotTheFirstElementOfItsName)
{
    for (const bool bAway : {false, true})
    {
        SCOPED_TRACE(bAway ? "another manager's worker, a device first" : "another worker first");
        CTraceDoc doc;
        P* p = AddPicking(doc);
        p->GetCommandList(2)->assign({"WAIT,2"});
        CGLJobManager* pHome = AddManager(doc, "HOME");
        CGLElement* pNamesake =
            bAway ? static_cast<CGLElement*>(AddNamedElement<CGroupElement>(doc, "W"))
                  : AddWorker(doc, p, "W");
        CGLInstructionListMan* pW = AddWorker(doc, bAway ? pHome : p, "W");
        p->ResetForRun();
        pHome->ResetForRun();
        if (bAway)
        {
            p->ReportReturnHome(pW);
            EXPECT_EQ(pHome->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
            continue;
        }
        CJobInfo* pJob = MakeJob("CV", "x");
        pJob->m_nJobKind = 2;
        p->AddJobRequest(pJob, false, true);
        p->ReportReturnHome(pW);
        EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"WAIT,2,,,,"}));
        EXPECT_TRUE(LinesOf(*dynamic_cast<CGLInstructionListMan*>(pNamesake)).empty());
    }
}

// Jobs handed out together whose instruction list cannot be built are dropped, as a single one
// is: the worker goes back to wait and the hand-out time starts afresh with the next request.
TEST(CGLPickingHojyuuJM, AFailedMultiJobHandOutDropsItsJobsAndReturnsTheWorker)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    p->SetBatchKind("F1");
    p->SetContinuousCount(2);
    p->SplitSubcommandSections({"[S0]", "WAIT,9"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->JoinWorker(pW);
    p->GetPendingJobKeys() = {"NO_ROWS"};
    for (const char* psz : {"A", "B"})
    {
        CJobInfo* pJob = MakeJob(psz, "");
        pJob->m_nDetailType = 1;
        p->RequestJob(pJob, false);
    }
    ASSERT_EQ(p->GetJobQueue().size(), 2u);
    ASSERT_TRUE(p->GetHandOutTimer().IsRunning());
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(p->GetJobQueue().empty());
    EXPECT_FALSE(p->GetHandOutTimer().IsRunning()) << "reset once the queue is empty";
    EXPECT_TRUE(p->GetBusyWorkers().empty());
    EXPECT_EQ(p->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW}) << "handed back";
    EXPECT_FALSE(p->GetCurrentJob());
    EXPECT_TRUE(doc.HasTrace(13, "jobs for W1 dropped: no instruction list."));
    EXPECT_TRUE(LinesOf(*pW).empty());
    // Nothing fails again at the later steps.
    for (int i = 0; i < 3; ++i)
        p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pW});
}

TEST(CGLPickingHojyuuJM, TheBatchEndIsReportedOnceWithTheFileNameParts)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "OP");
    AddNamedConnectionPair("ControlConnect1", p, pOperator);
    STempFile file("E1012A267.csv", JobFileText({PickingRecord("C", "01-01-01-01", "K1")}));
    // The operator's records waiting to start: one of the same four name parts in another
    // folder, one of another batch number. The end report starts only the first.
    for (const char* pszPath : {"elsewhere/E1012A267.csv", "E1013A267.csv"})
    {
        pOperator->AddBatchRecord(pszPath, "08:00");
        pOperator->AnnounceBatchFile(pszPath, nullptr);
    }
    ASSERT_EQ(p->StartBatch("1", file.strPath, "A2", ""), 1);
    EXPECT_EQ(p->IsBatchEndReported(), 0);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(p->IsBatchEndReported(), 1) << "no job, no busy worker";
    EXPECT_EQ(pOperator->GetStatus(0), 3) << "the batch of the ended file's name parts started";
    EXPECT_EQ(pOperator->GetStatus(1), 2);
    pOperator->AddBatchRecord("again/E1012A267.csv", "08:00");
    pOperator->AnnounceBatchFile("again/E1012A267.csv", nullptr);
    p->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pOperator->GetStatus(2), 2) << "reported once";
    P* q = AddPicking(doc, "PH2");
    AddNamedConnectionPair("ControlConnect1", q, pOperator);
    ASSERT_EQ(q->StartBatch("1", file.strPath, "D6", ""), 1);
    q->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(q->IsBatchEndReported(), 0) << "a D6 batch is never reported";
}

// ---- Sub-command sections and record variables ----

TEST(CGLPickingHojyuuJM, SectionLinesSplitTheFileIntoSectionsWithTheirFlags)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    EXPECT_TRUE(p->HasNoSubcommands());
    p->SplitSubcommandSections({"ignored before", "  [First]  ", "LIST,@@RecordList", "[Second]",
                                "LIST,@@DeliverInfoList"});
    EXPECT_FALSE(p->HasNoSubcommands());
    EXPECT_EQ(p->GetSectionName(0), "[First]");
    EXPECT_EQ(p->GetSection(0), (std::vector<std::string>{"LIST,@@RecordList"}));
    EXPECT_EQ(p->GetSection(1), (std::vector<std::string>{"LIST,@@DeliverInfoList"}));
    EXPECT_EQ(p->UsesRecordList(0), 1);
    EXPECT_EQ(p->UsesDeliverInfo(0), 0);
    EXPECT_EQ(p->UsesPickingInfo(0), 0);
    EXPECT_EQ(p->UsesDeliverInfo(1), 1);
    EXPECT_EQ(p->UsesRecordList(1), 0);
    for (int n = 2; n < 31; ++n)
    {
        EXPECT_TRUE(p->GetSection(n).empty()) << n;
        EXPECT_TRUE(p->GetSectionName(n).empty()) << n;
    }
    std::string strLine = " [x] ";
    EXPECT_TRUE(p->IsSectionLine(strLine));
    EXPECT_EQ(strLine, "[x]");
    strLine = "[x";
    EXPECT_FALSE(p->IsSectionLine(strLine));
}

TEST(CGLPickingHojyuuJM, ASectionedCommandFileKeepsItsSectionLines)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    STempFile good("sub.dat", "[S0]\r\nWAIT,1\n\n// a comment\n[S1]\nWAIT,2\n");
    std::vector<std::string> commands, extra;
    ASSERT_TRUE(p->ReadSectionedCommandFile(good.strPath, commands, extra, 1));
    EXPECT_EQ(commands, (std::vector<std::string>{"[S0]", "WAIT,1", "[S1]", "WAIT,2"}));
    p->SplitSubcommandSections(commands);
    EXPECT_EQ(p->GetSection(1), (std::vector<std::string>{"WAIT,2"}));

    // A template line of 1500 characters stays one line with all its arguments.
    std::string strLong = "WAIT";
    while (strLong.size() < 1500)
        strLong += ",A" + std::to_string(strLong.size());
    STempFile wide("wide.dat", "[S0]\n" + strLong + "\nWAIT,3\n");
    ASSERT_TRUE(p->ReadSectionedCommandFile(wide.strPath, commands, extra, 1));
    EXPECT_EQ(commands, (std::vector<std::string>{"[S0]", strLong, "WAIT,3"}));

    STempFile bad("bad.dat", "[S0]\nNO_SUCH_COMMAND,1\nWAIT,1\n");
    EXPECT_FALSE(p->ReadSectionedCommandFile(bad.strPath, commands, extra, 1));
    EXPECT_EQ(commands, (std::vector<std::string>{"[S0]"}));
    EXPECT_FALSE(p->ReadSectionedCommandFile(bad.strPath + ".missing", commands, extra, 1));
}

TEST(CGLPickingHojyuuJM, TemplateLinesNumberTheirListVariablesWithTheStep)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->RefreshSystemVariables(pW);
    p->SetStepNo(3);
    CStringArray record;
    record.m_aTexts = PickingRecord("CASE", "01-02-03-04", "K", "P1", "5");
    record.m_aTexts[5] = "a, \"b\"";
    const P::CRowList rows = {&record};
    P::CColumnMap map = p->GetColumnMap();
    map[3] = 5; // field 3, the location, stands in column 5
    p->SetColumnMap(map);
    struct SCase
    {
        const char* pszLine;
        const char* pszOut;
    } cases[] = {
        {"PUT,@@RecordList,@@Location", "PUT,@_RecordList3,@@Location"},
        {"PUT,@@BFRecordDataX", "PUT,@_BFRecordDataX_3"},
        {"PUT,@@BFPOS_LOCATION_A,@@BFPOS_NO_SUCH,9", "PUT,5,9"},
        {"GET_BATCH_RECORD_DATA,@@BFRecord,0,STRING,@@RecordList", "SET_VALUE,@_RecordList_3,CASE"},
        {"GET_BATCH_RECORD_DATA,@@BFRecord,@@BFPOS_LOCATION_A,STRING,@@PickingInfoList",
         "SET_VALUE,@_PickingInfoList_3,\"a, b\""},
        {"GET_BATCH_RECORD_DATA,@@BFRecord,9,INT,@@BFRecordDataN",
         "SET_INT_VALUE,@_BFRecordDataN_3,5"},
        {"GET_BATCH_RECORD_DATA,@@BFRecord,9,FLOAT,OTHER", "SET_FLOAT_VALUE,,5"},
        {"GET_BATCH_RECORD_DATA,@@BFRecord,99,BOOL,@@RecordList", "SET_BOOL_VALUE,@_RecordList_3,"},
        {"GET_BATCH_RECORD_DATA,@@BFRecord,9,TEXT,@@RecordList", ""},
    };
    for (const SCase& c : cases)
    {
        p->GetCommandList(1)->clear();
        CObList picking, deliver;
        P::SGiven given;
        EXPECT_TRUE(
            p->ExpandSubcommandLine(c.pszLine, rows, &record, picking, deliver, pW, given, rows))
            << c.pszLine;
        EXPECT_EQ(*p->GetCommandList(1), (std::vector<std::string>{c.pszOut})) << c.pszLine;
    }
    CObList picking, deliver;
    P::SGiven given;
    p->GetCommandList(1)->clear();
    EXPECT_FALSE(p->ExpandSubcommandLine("GET_BATCH_RECORD_DATA,@@BFRecord,1,INT", rows, &record,
                                         picking, deliver, pW, given, rows));
    EXPECT_FALSE(p->ExpandSubcommandLine("GET_BATCH_RECORD_DATA,OTHER,1,INT,@@RecordList", rows,
                                         &record, picking, deliver, pW, given, rows));
    EXPECT_TRUE(p->GetCommandList(1)->empty());
}

TEST(CGLPickingHojyuuJM, ASectionGivesEachListToTheWorkerOnce)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->RefreshSystemVariables(pW);
    p->SplitSubcommandSections({"[S0]", "SHOW,@@PickingInfoList", "SHOW,@@PickingInfoList",
                                "SHOW,@@RecordList", "SHOW,@@BFRecord"});
    p->SetStepNo(2);
    p->GetCommandList(1)->clear();
    CStringArray a, b;
    a.m_aTexts = PickingRecord("C1", "01-01-01-01", "K", "P1", "3");
    b.m_aTexts = PickingRecord("C2", "01-01-01-02", "K", "P2", "4");
    p->ExpandSubcommandSection(0, {&a, &b}, &a, pW);
    EXPECT_EQ(*p->GetCommandList(1),
              (std::vector<std::string>{"SHOW,@_PickingInfoList2", "SHOW,@_PickingInfoList2",
                                        "SHOW,@_RecordList2", "SHOW,@_BFRecord2"}));
    const auto* pPicking =
        dynamic_cast<const CObList*>(pW->GetVariables().GetList("@_PickingInfoList2"));
    ASSERT_NE(pPicking, nullptr);
    ASSERT_EQ(pPicking->GetCount(), 1u) << "the record's own picking line, once";
    const auto* pInfo = dynamic_cast<const CPickingInfo*>(pPicking->GetAt(0));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_strProductCode, "P1");
    EXPECT_EQ(pInfo->m_nPickingCount, 3);
    EXPECT_EQ(pInfo->m_strCaseID, "C1");
    const auto* pRecords =
        dynamic_cast<const CObList*>(pW->GetVariables().GetList("@_RecordList2"));
    ASSERT_NE(pRecords, nullptr);
    EXPECT_EQ(pRecords->GetCount(), 2u) << "copies of every row of the job";
    const auto* pRecord =
        dynamic_cast<const CStringArray*>(pW->GetVariables().GetList("@_BFRecord2"));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_aTexts[0], "C1");
}

// The worker's picking and delivery records carry the record's fields, read through the column
// map: every field lands in its place, the counts as numbers.
TEST(CGLPickingHojyuuJM, TheWorkersPickingAndDeliveryRecordsCarryEachFieldOfTheRecord)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->RefreshSystemVariables(pW);
    p->SplitSubcommandSections({"[S0]", "SHOW,@@PickingInfoList,@@DeliverInfoList"});
    p->SetStepNo(4);
    p->GetCommandList(1)->clear();
    CStringArray record;
    record.m_aTexts.resize(28);
    for (std::size_t i = 0; i < 28; ++i)
        record.m_aTexts[i] = "F" + std::to_string(i);
    record.m_aTexts[6] = "12.75";
    record.m_aTexts[9] = "7";
    record.m_aTexts[10] = "2";
    record.m_aTexts[27] = "LB"; // field 14 is read from column 27
    P::CColumnMap map = p->GetColumnMap();
    map[14] = 27;
    p->SetColumnMap(map);
    p->ExpandSubcommandSection(0, {&record}, &record, pW);
    EXPECT_EQ(*p->GetCommandList(1),
              (std::vector<std::string>{"SHOW,@_PickingInfoList4,@_DeliverInfoList4"}));

    const auto* pPicking =
        dynamic_cast<const CObList*>(pW->GetVariables().GetList("@_PickingInfoList4"));
    ASSERT_NE(pPicking, nullptr);
    ASSERT_EQ(pPicking->GetCount(), 1u);
    const auto* pInfo = dynamic_cast<const CPickingInfo*>(pPicking->GetAt(0));
    ASSERT_NE(pInfo, nullptr);
    const std::vector<std::string> pickingTexts = {pInfo->m_strLocation,   pInfo->m_strProductCode,
                                                   pInfo->m_strCaseID,     pInfo->m_strDestBarCode,
                                                   pInfo->m_strDestDevice, pInfo->m_strDestLocation,
                                                   pInfo->m_strKubun1,     pInfo->m_strKubun2,
                                                   pInfo->m_strKubun3,     pInfo->m_strShiwakeCode};
    EXPECT_EQ(pickingTexts,
              (std::vector<std::string>{"F3", "F8", "F0", "", "", "", "F11", "F12", "F13", "F2"}));
    EXPECT_EQ(pInfo->m_nPickingCount, 7);
    EXPECT_EQ(pInfo->m_nStockCount, 0);
    EXPECT_EQ(pInfo->m_nOuterCount, 2);
    EXPECT_EQ(pInfo->m_nPickingTime, 12);

    const auto* pDeliver =
        dynamic_cast<const CObList*>(pW->GetVariables().GetList("@_DeliverInfoList4"));
    ASSERT_NE(pDeliver, nullptr);
    ASSERT_EQ(pDeliver->GetCount(), 1u);
    const auto* pLine = dynamic_cast<const CDeliveryInfo*>(pDeliver->GetAt(0));
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_strHomeNo, "");
    EXPECT_EQ(pLine->m_strProductInfo, "F8");
    EXPECT_EQ(pLine->m_nShippingCount, 7);
    EXPECT_EQ(pLine->m_nExistCount, 0);
    EXPECT_EQ(pLine->m_nCount3, 2);
    // Texts 1 to 7: the container, the location, location B, the three kinds, the summary kind.
    EXPECT_EQ(pLine->m_astrTexts,
              (std::array<std::string, 7>{"F0", "F3", "LB", "F11", "F12", "F13", "F15"}));
}

// While sorter data are awaited a section's lines go out record by record: they become the
// manager's pending instruction lines (without the parameter lines) and are kept as its extra
// lines, command list 1 is left empty; the record given to the worker carries the manager's
// work text and, having none of its own, the current batch ID.
TEST(CGLPickingHojyuuJM, ASectionExpandedForSorterDataGoesStraightToThePendingLines)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->RefreshSystemVariables(pW);
    p->SetWaitForSorterData(1);
    p->SetWorkText("WT");
    p->SetCurrentBatchID("B5");
    p->SplitSubcommandSections({"[S0]", "SET_VALUE,X,@@BFRecord", "WAIT,1"});
    p->SetStepNo(2);
    p->GetCommandList(1)->clear();
    p->GetExtraLines().clear();
    CStringArray a;
    a.m_aTexts = PickingRecord("C1", "01-01-01-01", "K", "P1", "3");
    a.m_aTexts[22] = "old";
    const std::size_t nPendingBefore = p->GetPendingLines().size();
    p->ExpandSubcommandSection(0, {&a}, &a, pW);
    EXPECT_TRUE(p->GetCommandList(1)->empty());
    EXPECT_EQ(p->GetExtraLines(), (std::vector<std::string>{"SET_VALUE,X,@_BFRecord2", "WAIT,1"}));
    EXPECT_EQ(p->GetPendingLines().size(), nPendingBefore + 2);
    const auto* pRecord =
        dynamic_cast<const CStringArray*>(pW->GetVariables().GetList("@_BFRecord2"));
    ASSERT_NE(pRecord, nullptr);
    ASSERT_GE(pRecord->m_aTexts.size(), 24u);
    EXPECT_EQ(pRecord->m_aTexts[22], "WT");
    EXPECT_EQ(pRecord->m_aTexts[23], "B5");
    EXPECT_EQ(a.m_aTexts[22], "old") << "the job's own row is not changed";
}

// A sectioned command file that cannot be opened, or that holds a line of no known command,
// says so in the trace: the file "is not specified", or "Command error [<line>].".
TEST(CGLPickingHojyuuJM, ASectionedCommandFileReportsAMissingFileAndAnUnknownCommand)
{
    CTraceDoc doc;
    P* p = AddPicking(doc);
    std::vector<std::string> commands, extra;
    STempFile bad("bad2.dat", "[S0]\nNO_SUCH_COMMAND,1\nWAIT,1\n");
    EXPECT_FALSE(p->ReadSectionedCommandFile(bad.strPath, commands, extra, 1));
    EXPECT_TRUE(doc.HasTrace(10, "Command error [NO_SUCH_COMMAND,1]."));
    const std::string strMissing = bad.strPath + ".missing";
    EXPECT_FALSE(p->ReadSectionedCommandFile(strMissing, commands, extra, 1));
    EXPECT_TRUE(doc.HasTrace(5, strMissing + " is not specified."));
}

TEST(CGLPickingHojyuuJM, DeliveryRecordsComeInReverseOrderAndNeedTheCountColumns)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    CStringArray a, b, shortRow;
    a.m_aTexts = PickingRecord("C1", "L1", "K", "P1", "3");
    b.m_aTexts = PickingRecord("C2", "L2", "K", "P2", "4");
    shortRow.m_aTexts = {"C3", "", "", "L3"};
    CObList picking, deliver;
    p->CollectPickingInfo({&a, &shortRow, &b}, picking);
    p->CollectDeliverInfo({&a, &shortRow, &b}, deliver);
    ASSERT_EQ(picking.GetCount(), 3u);
    EXPECT_EQ(static_cast<CPickingInfo*>(picking.GetAt(1))->m_strLocation, "L3");
    EXPECT_EQ(static_cast<CPickingInfo*>(picking.GetAt(1))->m_strProductCode, "");
    ASSERT_EQ(deliver.GetCount(), 2u) << "a short row makes no delivery record";
    EXPECT_EQ(static_cast<CDeliveryInfo*>(deliver.GetAt(0))->m_strProductInfo, "P2");
    EXPECT_EQ(static_cast<CDeliveryInfo*>(deliver.GetAt(0))->m_nShippingCount, 4);
    DeleteObListObjects(picking);
    DeleteObListObjects(deliver);

    // A damaged row's picking time beyond a 32-bit count is held at the range's end; no number
    // at all counts 0.
    CStringArray huge, nan;
    huge.m_aTexts = PickingRecord("C4", "L4", "K");
    huge.m_aTexts[6] = "8888888888888888888";
    nan.m_aTexts = PickingRecord("C5", "L5", "K");
    nan.m_aTexts[6] = "nan";
    p->CollectPickingInfo({&huge, &nan}, picking);
    ASSERT_EQ(picking.GetCount(), 2u);
    EXPECT_EQ(static_cast<CPickingInfo*>(picking.GetAt(0))->m_nPickingTime, 2147483647);
    EXPECT_EQ(static_cast<CPickingInfo*>(picking.GetAt(1))->m_nPickingTime, 0);
    DeleteObListObjects(picking);
}

TEST(CGLPickingHojyuuJM, ThePickingOfTheLastJobKeyCountsTheContainerOffOnce)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    auto* pStation = AddNamedElement<CCountingStation>(doc, "ST");
    p->GetKeyToJobsDone().AddValue("C1", "K1");
    p->GetKeyToJobsDone().AddValue("C1", "K2");
    p->ReportPickingComplete("ST", "C1", "K1");
    EXPECT_TRUE(pStation->m_Returns.empty()) << "K2 is still open";
    p->ReportPickingComplete("ST", "C1", "K2");
    EXPECT_EQ(pStation->m_Returns, (std::vector<std::string>{"C1/PH"}));
    p->ReportPickingComplete("ST", "C1", "K2");
    p->ReportPickingComplete("ST", "C1", "K1");
    EXPECT_EQ(pStation->m_Returns.size(), 1u) << "later reports change nothing";
}

// A model saved while a container still has job keys open to pick keeps them: the reopened
// manager waits for the same keys as the unsaved one before the container is counted off.
TEST(CGLPickingHojyuuJM, AModelSavedWithJobKeysOpenWaitsForTheSameKeys)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->GetKeyToJobsDone().AddValue("C1", "K1");
    p->GetKeyToJobsDone().AddValue("C1", "K2");
    p->ReportPickingComplete("ST", "C1", "K1");
    ForUnsavedAndReopened(doc,
                          [&](P& m)
                          {
                              std::vector<std::string> open;
                              ASSERT_TRUE(m.GetKeyToJobsDone().Lookup("C1", open));
                              EXPECT_EQ(open, (std::vector<std::string>{"K2"}));
                              m.ReportPickingComplete("ST", "C1", "K2");
                              EXPECT_FALSE(m.GetKeyToJobsDone().Lookup("C1", open))
                                  << "the last key is picked";
                          });
}

// ---- Areas and resume ----

TEST(CGLPickingHojyuuJM, PickingAreaNumbersComeFromTheJobAreaOrTheAreaTable)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetJobArea("03");
    std::vector<std::string> list;
    p->GetPickingAreaNumbers(list);
    EXPECT_EQ(list, (std::vector<std::string>{"03"}));
    list = {"x"};
    p->GetPickingAreaNumbers(list);
    EXPECT_EQ(list, (std::vector<std::string>{"x"})) << "a list with texts gets nothing";
    p->SetUsePickingAreaTable(1);
    Fill(p->GetPickingAreaTable(), {{"03", "1", "2"}, {"04", "9"}, {"03", "5"}}, 0);
    list.clear();
    p->GetPickingAreaNumbers(list);
    EXPECT_TRUE(list.empty()) << "the table is not marked loaded";
    p->SetShowMark0(1);
    p->GetPickingAreaNumbers(list);
    EXPECT_EQ(list, (std::vector<std::string>{"1", "2", "5"}));
}

TEST(CGLPickingHojyuuJM, TheJobCountIsThatOfTheNextJobsBatch)
{
    // The picking jobs of the next job's batch (record field 23); all jobs when the next one
    // is no picking job.
    for (int nFirstType : {1, 2})
    {
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        EXPECT_EQ(p->GetJobCount(), 0);
        for (const char* psz : {"B1", "B1", "B2", "B1", "B2"})
        {
            CJobInfo* pJob = MakeJob("CV", "");
            pJob->m_nDetailType = p->GetJobQueue().empty() ? nFirstType : 1;
            auto* pRow = new CStringArray;
            pRow->m_aTexts = PickingRecord("C", "L", "K", "P", "1", psz);
            pJob->SetRecordData(pRow);
            p->RequestJob(pJob, false);
        }
        EXPECT_EQ(p->GetJobCount(), nFirstType == 1 ? 3 : 5) << nFirstType;
    }
}

// With its own queue empty the manager counts the jobs its partner (a TakeJobConnect) offers it,
// by the same rule; a job of its own is counted instead. Asked again, it answers the same.
TEST(CGLPickingHojyuuJM, AnEmptyQueueCountsTheNextBatchAmongAPartnersJobs)
{
    const struct
    {
        int nFirstType;
        bool bOwnJob;
        int nCount;
    } cases[] = {
        {1, false, 3}, // B1 of B1 B1 B2 B1
        {2, false, 4}, // the next job is no picking job: all of them
        {1, true, 1},  // the manager's own B2 job
    };
    for (const auto& c : cases)
    {
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        CGLJobManager* pPartner = AddManager(doc, "PARTNER");
        AddNamedConnectionPair("TakeJobConnect", p, pPartner);
        auto pickingJob = [](int nType, const char* pszBatch)
        {
            CJobInfo* pJob = MakeJob("PARTNER", "L");
            pJob->m_nDetailType = nType;
            auto* pRow = new CStringArray;
            pRow->m_aTexts = PickingRecord("C", "L", "K", "P", "1", pszBatch);
            pJob->SetRecordData(pRow);
            return CGLJobManager::JobPtr(pJob);
        };
        const char* batches[] = {"B1", "B1", "B2", "B1"};
        for (const char* psz : batches)
            pPartner->QueueJob(pickingJob(pPartner->GetJobQueue().empty() ? c.nFirstType : 1, psz),
                               false);
        if (c.bOwnJob)
            p->QueueJob(pickingJob(1, "B2"), false);
        EXPECT_EQ(p->GetJobCount(), c.nCount) << c.nFirstType << c.bOwnJob;
        EXPECT_EQ(p->GetJobCount(), c.nCount) << c.nFirstType << c.bOwnJob << " again";
        EXPECT_EQ(pPartner->GetJobQueue().size(), 4u) << "a count takes no job";
    }
}

// A picking job without a record row, or with a row that ends before the batch ID, belongs to
// the empty batch: it counts with every other such job and with those whose batch ID is empty.
TEST(CGLPickingHojyuuJM, JobsWithoutABatchIdCountAsTheEmptyBatch)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    // 0: no row; 1: a row of five fields; 2: batch B1; 3: an empty batch ID; 4: no row.
    for (int i = 0; i < 5; ++i)
    {
        CJobInfo* pJob = MakeJob("CV", "");
        pJob->m_nDetailType = 1;
        if (i == 1 || i == 2 || i == 3)
        {
            auto* pRow = new CStringArray;
            pRow->m_aTexts = PickingRecord("C", "L", "K", "P", "1", i == 2 ? "B1" : "");
            if (i == 1)
                pRow->m_aTexts.resize(5);
            pJob->SetRecordData(pRow);
        }
        p->RequestJob(pJob, false);
    }
    EXPECT_EQ(p->GetJobCount(), 4);
}

TEST(CGLPickingHojyuuJM, AWorkerWithNothingToDoGetsTheEmptyJobInModeTwo)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SetNextJobMode(2);
    p->GetCommandList(3)->assign({"WAIT,3"});
    CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
    p->ResumeWorker(pW);
    EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"WAIT,3,,,,"}));
    EXPECT_FALSE(p->GetCurrentJob());

    // A worker that still holds a job gets it, whatever the mode.
    P* q = AddPicking(doc, "PH2");
    q->GetCommandList(2)->assign({"WAIT,2"});
    CGLInstructionListMan* pW2 = AddWorker(doc, q, "W2");
    CJobInfo* pJob = MakeJob("CV", "");
    pJob->m_nJobKind = 2;
    q->RequestJob(pJob, false);
    ASSERT_TRUE(q->PeekHeldJob(pW2));
    q->SetNextJobMode(7);
    q->ResumeWorker(pW2);
    EXPECT_EQ(LinesOf(*pW2), (std::vector<std::string>{"WAIT,2,,,,"}));
    EXPECT_TRUE(q->GetJobQueue().empty());
}

// A worker whose rest runs out with nothing ready here: in every next-job mode it is handed back
// to be lent when a manager its home helps has work (in mode 1 marked as released by this
// manager), and otherwise gets the empty job of command list 3. A job of its own ready here ends
// its rest at once: its manager's worker search takes a resting worker of its own, whatever the
// mode and whoever else needs help.
TEST(CGLPickingHojyuuJM, ARestedWorkerWithNothingReadyIsLentOrGetsTheEmptyJob)
{
    struct
    {
        int nMode;
        bool bHelpedJob;
        const char* pszReleasedBy;
        bool bOwnJob = false;
    } const aCases[] = {
        {0, false, ""},      {0, true, ""},       {1, false, ""},
        {1, true, "PH"},     {2, false, ""},      {2, true, ""},
        {0, true, "", true}, {1, true, "", true}, {2, true, "", true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << " helped " << c.bHelpedJob);
        CQoremuDoc doc;
        P* p = AddPicking(doc);
        CGLJobManager* pHelped = AddManager(doc, "HELPED");
        AddNamedConnectionPair("HelpConnect", p, pHelped);
        p->GetCommandList(3)->assign({"WAIT,3"});
        p->SetNextJobMode(c.nMode);
        p->SetRest(1, 0.25f);
        CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
        p->RequestNextJob(pW); // nothing to do: it rests here
        ASSERT_EQ(pW->GetRestFlag(), 1);
        if (c.bHelpedJob)
            pHelped->RequestJob(MakeJob("R", "H"), false);
        if (c.bOwnJob)
        {
            p->GetCommandList(2)->assign({"WAIT,2"});
            CJobInfo* pJob = MakeJob("CV", "");
            pJob->m_nJobKind = 2;
            p->RequestJob(pJob, false);
        }
        for (int i = 0; i < 4 && pW->GetRestFlag() != 0; ++i)
        {
            pW->TransferStep(0.1f, 0, nullptr); // its own sub-step runs its rest down
            p->TransferStep(0.1f, 0, nullptr);
        }
        ASSERT_EQ(pW->GetRestFlag(), 0);
        const bool bLent = c.bHelpedJob && !c.bOwnJob;
        if (c.bOwnJob && !bLent)
        {
            EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
            EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"WAIT,2,,,,"}));
            EXPECT_TRUE(p->GetJobQueue().empty());
        }
        else if (bLent)
        {
            EXPECT_EQ(p->GetArrivingWorkers(), CGLJobManager::CWorkerList{pW});
            EXPECT_TRUE(LinesOf(*pW).empty());
        }
        else
        {
            EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pW});
            EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"WAIT,3,,,,"}));
        }
        EXPECT_EQ(pW->GetReleasedByName(), c.pszReleasedBy);
        EXPECT_TRUE(p->GetWaitingWorkers().empty());
    }
}

// A worker whose rest ends while its home manager is gone, and whose multi-job hand-out fails,
// stays with the manager it rested at, listed once, in every next-job mode; the jobs that
// cannot be built are dropped.
TEST(CGLPickingHojyuuJM, AResumedWorkerWithoutHomeWhoseHandOutFailsStaysListed)
{
    for (int nMode : {0, 1, 2})
    {
        CTraceDoc doc;
        P* p = AddPicking(doc);
        p->SetBatchKind("F1");
        p->SetContinuousCount(2);
        p->SetNextJobMode(nMode);
        p->SetRest(1, 0.1f);
        p->SplitSubcommandSections({"[S0]", "WAIT,9"});
        CGLInstructionListMan* pW = AddWorker(doc, p, "W1");
        p->RequestNextJob(pW); // its job done, nothing to do: it rests here
        ASSERT_EQ(pW->GetRestFlag(), 1) << nMode;
        pW->SetWorkerLinkName("Gone");
        p->GetPendingJobKeys() = {"NO_ROWS"};
        for (const char* psz : {"A", "B"})
        {
            CJobInfo* pJob = MakeJob(psz, "");
            pJob->m_nDetailType = 1;
            p->RequestJob(pJob, false);
        }
        for (int i = 0; i < 3; ++i)
        {
            p->TransferStep(0.1f, 0, nullptr);
            std::size_t nListed = 0;
            for (const auto* pList :
                 {&p->GetWaitingWorkers(), &p->GetArrivingWorkers(), &p->GetBusyWorkers()})
                nListed += static_cast<std::size_t>(std::count(pList->begin(), pList->end(), pW));
            EXPECT_EQ(nListed, 1u) << "mode " << nMode << ", step " << i;
        }
        EXPECT_EQ(pW->GetRestFlag(), 0) << nMode;
        EXPECT_EQ(pW->GetWorkerLinkName(), "PH") << nMode;
        EXPECT_TRUE(p->GetJobQueue().empty()) << nMode;
    }
}

namespace
{
// The picking option is only ever stored; this shows it to the test.
class COptionPicking : public CGLPickingHojyuuJM
{
public:
    int Option() const { return m_nPickingOption; }
    void SetOption(int n) { m_nPickingOption = n; }
};
} // namespace

// A worker's request for its next job clears the picking option only when it comes to the
// next-job modes: a borrowed worker sent back for the worker limit leaves it as it was.
TEST(CGLPickingHojyuuJM, ThePickingOptionIsClearedOnlyWhenTheNextJobModesDecide)
{
    CTraceDoc doc;
    RegisterPickingHojyuuClasses(CRuntimeRegistry::Global());
    auto* p = AddNamedElement<COptionPicking>(doc, "PH");
    p->CGLJobManager::InitializeElement();
    p->CGLPickingHojyuuJM::InitializeElement();
    CGLJobManager* pHome = AddManager(doc, "HOME");
    CGLInstructionListMan* pBorrowed = AddWorker(doc, pHome, "B1");
    for (const char* psz : {"W1", "W2"})
        p->JoinWorker(AddWorker(doc, p, psz));
    p->SetWorkerCounts(1, 1, 0); // one worker is enough; two are waiting here
    p->SetOption(7);
    p->RequestNextJob(pBorrowed);
    EXPECT_EQ(p->Option(), 7) << "sent back for the limit before the modes";
    p->SetWorkerCounts(0, 0, 0);
    p->RequestNextJob(pBorrowed);
    EXPECT_EQ(p->Option(), 0) << "the modes decide";
}

TEST(CGLPickingHojyuuJM, ClearingTheSubcommandsEmptiesEverySectionAndReadsNoFile)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SplitSubcommandSections({"[S0]", "WAIT,1", "[S1]", "WAIT,2"});
    p->SetSubcommandFile("Mine.dat");
    messages.QueueAnswer(IDCANCEL);
    p->ClearSubcommands();
    EXPECT_FALSE(p->HasNoSubcommands()) << "cancelled";
    p->ClearSubcommands();
    EXPECT_TRUE(messages.Contains("清除有section的命令清单、命令清单1。"));
    EXPECT_TRUE(p->HasNoSubcommands());
    EXPECT_TRUE(p->GetSectionName(0).empty());
    EXPECT_EQ(p->GetSubcommandFile(), "JobSubcommands.dat");
    p->CollectCommandFileNames(0, "Other.dat");
    EXPECT_EQ(p->GetSubcommandFile(), "Other.dat");
    EXPECT_TRUE(p->HasNoSubcommands()) << "a file that cannot be read fills nothing";
    STempFile file("Sub.dat", "[S0]\nWAIT,1\n[S1]\nWAIT,2\n");
    p->CollectCommandFileNames(0, file.strPath);
    EXPECT_EQ(p->GetSection(1), (std::vector<std::string>{"WAIT,2"})) << "naming it reads it";
}

TEST(CGLPickingHojyuuJM, ReleasingTheBatchFileStartsTheNextOneAndHandsItToTheOperator)
{
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    auto* pOperator = AddNamedElement<CGLBatchOperator>(doc, "OP");
    AddNamedConnectionPair("ControlConnect1", p, pOperator);
    STempFile first("E1012F167.csv", JobFileText({PickingRecord("C", "01-01-01-01", "K1")}));
    STempFile second("E2012F167.csv", JobFileText({PickingRecord("C", "01-01-01-01", "K2")}));
    ASSERT_EQ(p->StartBatch("1", first.strPath, "F1", ""), 1);
    EXPECT_EQ(p->StartBatch("2", second.strPath, "F1", ""), 0);
    pOperator->AddBatchRecord(second.strPath, "08:00");
    EXPECT_NE(p->ReleaseBatchFile("not the current one"), 0);
    EXPECT_EQ(p->GetCurrentBatchFile(), first.strPath);
    EXPECT_EQ(pOperator->GetBatchInfoList()[0]->m_PendingRequesters.size(), 0u);
    EXPECT_EQ(p->ReleaseBatchFile(first.strPath), 0);
    EXPECT_EQ(p->GetCurrentBatchFile(), second.strPath);
    // The operator now knows the started file and waits for this manager's request of it.
    EXPECT_EQ(pOperator->GetBatchInfoList()[0]->m_PendingRequesters,
              (std::vector<std::string>{"PH"}));
    EXPECT_EQ(p->GetPendingJobKeys(), (std::vector<std::string>{"K2"}));
    EXPECT_TRUE(p->GetBatchFileQueue().empty());
    // The last file released, none is current; the batch ID that the jobs' texts carry (the
    // file name's first part) stays.
    EXPECT_EQ(p->GetCurrentBatchID(), "20");
    EXPECT_EQ(p->ReleaseBatchFile(second.strPath), 0);
    EXPECT_EQ(p->GetCurrentBatchFile(), "");
    EXPECT_EQ(p->GetCurrentBatchID(), "20");
}

// Command 33662 on the selected manager asks first; agreed, the sections are emptied under the
// default file name. Another element selected is left alone.
TEST(CGLPickingHojyuuJM, TheClearCommandActsOnTheSelectedManagerOnly)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    p->SplitSubcommandSections({"[S0]", "WAIT,1"});
    p->SetSubcommandFile("Other.dat");
    doc.SelectElement(p);
    doc.SetModifiedFlag(false);
    messages.QueueAnswer(IDCANCEL);
    ASSERT_TRUE(doc.OnCreationCommand(33662));
    EXPECT_EQ(p->GetSubcommandFile(), "Other.dat");
    EXPECT_FALSE(doc.IsModified()) << "cancelled: the model is as saved";
    ASSERT_TRUE(doc.OnCreationCommand(33662));
    EXPECT_EQ(p->GetSubcommandFile(), "JobSubcommands.dat");
    EXPECT_TRUE(doc.IsModified()) << "the emptied sections are to be saved";
    EXPECT_TRUE(p->HasNoSubcommands());
}

// Clearing the sub-command sections also forgets what command list 1 defined (its parameter rows
// of both kinds) and every connection-name alias; the rows of command list 2 stay.
TEST(CGLPickingHojyuuJM, ClearingTheSubcommandsDropsTheFirstListsParametersAndTheAliases)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    P* p = AddPicking(doc);
    STempFile first("First.dat", "DEFINE_PARAMETER_PROPERTY1,P,x,y\r\n"
                                 "DEFINE_PARAMETER_PROPERTY2,L,x,2,a,b\r\nWAIT,1\r\n");
    STempFile second("Second.dat", "DEFINE_PARAMETER_PROPERTY1,Q,x,y\r\n"
                                   "DEFINE_PARAMETER_PROPERTY2,M,x,1,c,d\r\n"
                                   "DEFINE_CONNECTION_NAME,@@TargetDeviceName3,Picker\r\n"
                                   "WAIT,2\r\n");
    p->SetJobFileName1(first.strPath);
    p->SetJobFileName2(second.strPath);
    ASSERT_TRUE(p->ReadCommandFileInto(1));
    ASSERT_TRUE(p->ReadCommandFileInto(2));
    auto named = [](const auto& rows)
    {
        std::vector<std::string> names;
        for (const auto& row : rows)
            if (row.nInUse != 0)
                names.push_back(row.strName);
        return names;
    };
    ASSERT_EQ(named(p->GetParameterRows()), (std::vector<std::string>{"P", "Q"}));
    ASSERT_EQ(named(p->GetListParameterRows()), (std::vector<std::string>{"L", "M"}));
    std::string strAlias;
    ASSERT_EQ(p->GetAttribute("TargetDeviceConnect3", strAlias), 1);
    doc.SelectElement(p);
    ASSERT_TRUE(doc.OnCreationCommand(33662));
    EXPECT_EQ(named(p->GetParameterRows()), (std::vector<std::string>{"Q"}));
    EXPECT_EQ(named(p->GetListParameterRows()), (std::vector<std::string>{"M"}));
    EXPECT_EQ(p->GetAttribute("TargetDeviceConnect3", strAlias), 0);
    EXPECT_EQ(*p->GetCommandList(1), std::vector<std::string>{"WAIT,1"}) << "no list is emptied";
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "清除有section的命令清单、命令清单1。");
    EXPECT_EQ(messages.GetMessages()[0].m_nType & 0xF, static_cast<unsigned>(MB_OKCANCEL));
}
