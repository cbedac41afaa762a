#include "../../support/LoadedObjects.h"
#include "JobManagerTestKit.h"
#include "control/jobs/GLKenpinKonpouJM.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace
{
CGLKenpinKonpouJM* AddKenpin(CQoremuDoc& doc)
{
    RegisterKenpinKonpouClasses(CRuntimeRegistry::Global());
    auto* p = AddNamedElement<CGLKenpinKonpouJM>(doc, "KK");
    p->InitializeElement();
    CBatchFileReader& table = p->GetUnpackTimeTable();
    table.AddRow({"A", "x", "y", "12.5", "0"});
    table.AddRow({"B", "x", "y", "12.5", "1"});
    table.AddRow({"A", "x", "y", "99", "1"}); // a second row of A is never read
    table.AddRow({"S", "x", "y", "7"});       // short: no per-piece column
    table.AddRow({"N", "x", "y", "abc", "0"});
    table.GroupRows(0);
    return p;
}

// The low mark comes only with a stored model; here it is set directly.
class CKenpinShowingMark : public CGLKenpinKonpouJM
{
public:
    void SetLowMark(int b) { m_bShowMark0 = b; }
    int GetLowMark() const { return m_bShowMark0; }
};
} // namespace

TEST(CGLKenpinKonpouJM, UnpackTimesComeFromTheFirstRowOfTheType)
{
    CQoremuDoc doc;
    CGLKenpinKonpouJM* p = AddKenpin(doc);
    struct
    {
        const char* pszType;
        int nCount;
        float fSeconds;
    } const aCases[] = {
        {"A", 4, 50.0f}, {"A", 1, 12.5f}, {"B", 4, 12.5f}, {"B", 0, 12.5f},
        {"S", 4, 0.0f},  {"N", 3, 0.0f},  {"Z", 4, 0.0f},  {"", 1, 0.0f},
    };
    for (const auto& c : aCases)
        EXPECT_FLOAT_EQ(p->GetUnpackTime(c.pszType, c.nCount), c.fSeconds)
            << c.pszType << " x" << c.nCount;
}

TEST(CGLKenpinKonpouJM, DefaultsResetsAndFloorProperty)
{
    CQoremuDoc doc;
    CGLKenpinKonpouJM* p = AddKenpin(doc);
    EXPECT_EQ(p->GetEmployeeCode(), "00000001");
    EXPECT_EQ(p->GetJobAreaText(), "00");
    EXPECT_FLOAT_EQ(p->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(p->GetColor1R(), 0.4f);
    // The run reset keeps what is queued.
    p->RequestJob(MakeJob("R", "L"), false);
    EXPECT_EQ(p->ResetForRun(), 1);
    EXPECT_EQ(p->GetJobQueue().size(), 1u);
    // Resetting the data files empties the table and restores the file name.
    p->SetDataFileName("Other.dat");
    p->LoadRunData();
    EXPECT_EQ(p->GetUnpackFileName(), "KenpinKonpou.dat");
    EXPECT_FLOAT_EQ(p->GetUnpackTime("A", 4), 0.0f);
    CPropertyList list;
    p->AddClassProperties(list);
    const int nFloor = list.Find("Floor");
    ASSERT_GE(nFloor, 0);
    EXPECT_EQ(dynamic_cast<CGLElementParamFloorProperty*>(list.GetAt(nFloor)), nullptr);
    EXPECT_EQ(list.Find("Color3R"), -1);
}

TEST(CGLKenpinKonpouJM, RecordsKeepTheTableAndOlderOnesTheDefaults)
{
    for (int nVersion : {2, 1, 3})
    {
        SCOPED_TRACE(nVersion);
        CQoremuDoc doc;
        CGLKenpinKonpouJM* p = AddKenpin(doc);
        p->SetDataFileName("Mine.dat");
        p->SetKenpinRecordVersion(nVersion);
        CArchive out;
        out.WriteObject(p);
        CArchive in(out.GetBuffer());
        if (nVersion > CGLKenpinKonpouJM::KENPIN_KONPOU_VERSION)
        {
            EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLKenpinKonpouJM)), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        std::unique_ptr<CGLKenpinKonpouJM> pCopy(
            dynamic_cast<CGLKenpinKonpouJM*>(in.ReadObject(RUNTIME_CLASS(CGLKenpinKonpouJM))));
        LeaveLoadedToTest(in, {pCopy.get()});
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetUnpackFileName(), nVersion >= 2 ? "Mine.dat" : "KenpinKonpou.dat");
        EXPECT_FLOAT_EQ(pCopy->GetUnpackTime("A", 4), nVersion >= 2 ? 50.0f : 0.0f);
    }
}

// Placed by its command, the manager has its own defaults and an empty table; its command
// says in the status bar what it places. The run reset keeps its queue; the reset-file command
// on the selected manager empties its table and gives back the default file name.
TEST(CGLKenpinKonpouJM,
     APlacedManagerKeepsItsQueueOverTheRunResetAndTheResetFileCommandEmptiesItsTable)
{
    RegisterKenpinKonpouClasses(CRuntimeRegistry::Global());
    EXPECT_EQ(LoadResourceString(33268), "检品捆包作业管理器\n检品捆包TM");
    EXPECT_EQ(LoadResourceString(33685), "重置文件。");
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33268));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLKenpinKonpouJM*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName().rfind("KENPIN_KONPOU_JM_", 0), 0u) << p->GetName();
    const std::pair<std::string, std::string> aTexts[] = {
        {p->GetEmployeeCode(), "00000001"},
        {p->GetJobAreaText(), "00"},
        {p->GetJobType(), "0"},
        {p->GetJobProcess(), "00"},
        {p->GetUnpackFileName(), "KenpinKonpou.dat"},
    };
    for (const auto& [strValue, strDefault] : aTexts)
        EXPECT_EQ(strValue, strDefault);
    EXPECT_EQ(p->GetManForm(), 0);
    const std::pair<float, float> aFloats[] = {
        {p->GetColor1R(), 0.4f}, {p->GetColor1G(), 0.4f}, {p->GetColor1B(), 0.3f},
        {p->GetLength(), 0.8f},  {p->GetWidth(), 1.0f},   {p->GetHeight(), 1.0f},
    };
    for (const auto& [fValue, fDefault] : aFloats)
        EXPECT_FLOAT_EQ(fValue, fDefault);
    EXPECT_TRUE(p->GetUnpackTimeTable().m_listRows.empty());

    p->RequestJob(MakeJob("R", "L"), false);
    doc.OnSimulationReset();
    EXPECT_EQ(p->GetJobQueue().size(), 1u);

    p->GetUnpackTimeTable().AddRow({"A", "x", "y", "12.5", "0"});
    p->GetUnpackTimeTable().GroupRows(0);
    p->SetDataFileName("Other.dat");
    EXPECT_FLOAT_EQ(p->GetUnpackTime("A", 4), 50.0f);
    doc.SelectElement(p);
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_EQ(p->GetUnpackFileName(), "KenpinKonpou.dat");
    EXPECT_TRUE(p->GetUnpackTimeTable().m_listRows.empty());
    EXPECT_FLOAT_EQ(p->GetUnpackTime("A", 4), 0.0f);
    EXPECT_TRUE(doc.IsModified()) << "the saved table is gone: the model is to be saved";
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_FALSE(doc.IsModified()) << "a manager already reset is not changed again";
}

// The run reset leaves a started manager as it stands: a worker busy with a job stays busy and
// is not put back among the waiting ones (as a base manager's reset would), and the started
// batch with its files stays.
TEST(CGLKenpinKonpouJM, TheRunResetKeepsItsWorkersAndItsBatch)
{
    RegisterKenpinKonpouClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33268));
    doc.ExecutePlacement();
    auto* p = dynamic_cast<CGLKenpinKonpouJM*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    CGLInstructionListMan* pBusy = AddWorker(doc, p, "W1");
    CGLInstructionListMan* pIdle = AddWorker(doc, p, "W2");
    p->CollectLinkedWorkers(false); // as a base manager's run reset gathers them
    p->GetCommandList(1)->push_back("WAIT,1");
    p->RequestJob(MakeJob("R", "L"), false);
    p->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pBusy});
    ASSERT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pIdle});
    p->ResetBatchState();
    p->GetBatchFileQueue() = {"next.csv"};
    p->SetCurrentBatchFile("now.csv");

    doc.OnSimulationReset();
    EXPECT_EQ(p->GetBusyWorkers(), CGLJobManager::CWorkerList{pBusy});
    EXPECT_EQ(p->GetWaitingWorkers(), CGLJobManager::CWorkerList{pIdle});
    EXPECT_EQ(p->IsStarted(), 1);
    EXPECT_EQ(p->GetBatchFileQueue(), std::vector<std::string>{"next.csv"});
    EXPECT_EQ(p->GetCurrentBatchFile(), "now.csv");
}

// The manager's properties are the base manager's, in the same order; only Floor changes kind.
TEST(CGLKenpinKonpouJM, ItsPropertiesAreTheBaseManagersInTheirOrder)
{
    CQoremuDoc doc;
    CGLKenpinKonpouJM* p = AddKenpin(doc);
    CGLJobManager* pBase = AddManager(doc, "JM");
    auto names = [](CGLElement& e)
    {
        CPropertyList list;
        e.AddClassProperties(list);
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i)->GetName());
        return out;
    };
    const std::vector<std::string> own = names(*p);
    EXPECT_EQ(own, names(*pBase));
    for (const char* pszName : {"EmployeeCode", "BatchID", "ManForm", "KagoType", "Floor"})
        EXPECT_EQ(std::count(own.begin(), own.end(), pszName), 1) << pszName;
}

// The reset-file command on the selected manager also puts out its low mark.
TEST(CGLKenpinKonpouJM, TheResetFileCommandPutsOutTheLowMark)
{
    CQoremuDoc doc;
    auto* p = AddNamedElement<CKenpinShowingMark>(doc, "KK");
    p->SetLowMark(1);
    doc.SelectElement(p);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_EQ(p->GetLowMark(), 0);
}
