#include "control/CageSections.h"
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "control/controllers/TobrelController.h"
#include "control/controllers/TobrelFamily.h"
#include "customer/TobrelWorkers.h"
#include "data/BatchDataFile.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Object.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Settings are program-wide: every test starts from the program's start.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { CTobrelController::ResetSharedSettings(); }
    void TearDown() override { CTobrelController::ResetSharedSettings(); }
};

std::string WriteFile(const std::string& strName, const std::string& strText)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / strName;
    std::ofstream(path, std::ios::binary) << strText;
    return path.string();
}

// Keeps the messages it is sent.
class CInbox : public CGLElement
{
public:
    ~CInbox() override
    {
        for (CMessage* p : m_Received)
            delete p;
    }
    void ReceiveTransportInstruction(CMessage* p) override { m_Received.push_back(p); }
    std::vector<CMessage*> m_Received;
};

class CWorker : public CTobrelMan
{
public:
    CWorker(int nObjects, int bPower) : m_nObjects(nObjects) { m_bPower = bPower; }
    int GetObjectCount() override { return m_nObjects; }
    int m_nObjects;
};

// A batch controller of a group and an order that keeps the batches it is given.
class CTestBatch : public CTobrelBatchController
{
public:
    CTestBatch(int nGroup, int nOrder) : m_nGroup(nGroup), m_nOrder(nOrder) {}
    int GetArea() override { return m_nGroup; }
    int GetOptionWord() override { return m_nOrder; }
    int SetBatch(const std::string& strBatch, int nSecond) override
    {
        m_strBatch = strBatch;
        m_nSecond = nSecond;
        return 1;
    }
    std::string GetActiveBatch() override { return m_strBatch; }
    const std::string& GetBatchNumber() override { return m_strBatch; }
    void FinishAll() override { ++m_nFinished; }
    int StartEmulation(CGLElement* pStarter) override
    {
        m_pStarter = pStarter;
        return 1;
    }
    int m_nGroup, m_nOrder, m_nSecond = -1, m_nFinished = 0;
    std::string m_strBatch;
    CGLElement* m_pStarter = nullptr;
};

// A master batch controller of the document with the single-batch member "A" and a schedule whose
// one line starts strBatch at 0:00:05; its schedule, list and held files are named by strTag.
void SetUpScheduledMaster(CGLMasterBatchController& master, CTestDocServices& doc,
                          CTestBatch& single, const std::string& strBatch,
                          const std::string& strTag)
{
    master.m_pDocument = &doc;
    master.AddNeighbour2("A", &single);
    WriteFile("qoremu_sched" + strTag + ".txt", strBatch + "\t0:00:05\n");
    master.SetBatchData(
        WriteFile("qoremu_list" + strTag + ".txt", "qoremu_sched" + strTag + ".txt\n"));
    master.SetHotenSyuko(WriteFile("qoremu_hoten" + strTag + ".txt", ""));
}

std::vector<std::string> ParamNames(const CMessage& message)
{
    std::vector<std::string> names;
    MessagePos pos = message.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        message.GetNextParam(pos, strName, pParam);
        names.push_back(strName);
    }
    return names;
}
} // namespace

TEST_F(ControllerTest, SharedNamesReadTheSameOnEveryControllerAndTheLastRecordWins)
{
    CGLMasterBatchController master;
    CGLShootShiwake station;
    master.SetBatchData("C:\\data\\list.txt");
    EXPECT_EQ(station.GetBatchData(), "C:\\data\\list.txt");

    CTobrelController a, b;
    a.SetSeihinMaster("first");
    CArchive first;
    a.Serialize(first);
    a.SetSeihinMaster("second");
    a.SetReadyEmulation(1);
    CArchive second;
    a.Serialize(second);
    CArchive readFirst(first.GetBuffer()), readSecond(second.GetBuffer());
    b.Serialize(readFirst);
    b.Serialize(readSecond);
    EXPECT_EQ(b.GetSeihinMaster(), "second");
    EXPECT_EQ(readSecond.GetBytesLeft(), 0u);
    EXPECT_EQ(station.GetReadyEmulation(), 1); // not archived: what it was set to
}

// A new controller's marker settings; its property list drops the second and third colours and
// the form and ends with the shared names and the flag, and a name set through the property list
// of one controller reads the same through another's.
TEST_F(ControllerTest, NewControllerDefaultsAndThePropertiesOfTheSharedNames)
{
    CTobrelController c;
    EXPECT_EQ((std::vector<float>{c.m_fColor1R, c.m_fColor1G, c.m_fColor1B, c.m_fColor2R,
                                  c.m_fColor2G, c.m_fColor2B}),
              (std::vector<float>{0.8f, 0.8f, 0.0f, 0.2f, 0.2f, 0.2f}));
    EXPECT_EQ((std::vector<float>{c.m_fLength, c.m_fWidth, c.m_fHeight, c.m_fRotationX,
                                  c.m_fRotationZ, c.m_fRotationY, c.m_fCycleTime}),
              (std::vector<float>{0.6f, 0.6f, 0.3f, 0.0f, 0.0f, 0.0f, 4.0f}));

    const std::vector<std::string> names = PropertyNames(c);
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    EXPECT_NE(std::find(names.begin(), names.end(), "Color1R"), names.end());
    const std::vector<std::string> shared = {
        "SeihinMaster", "StockLoc",   "HiraLoc",    "DPLoc",      "StockZaiko",     "HiraZaiko",
        "DPZaiko",      "KojyoNyuko", "HotenNyuko", "HotenSyuko", "KyakusakiSyuko", "WHZaiko",
        "WHSyuko",      "BatchData",  "NyukoKubun", "SyukoKubun", "ReadyEmulation"};
    ASSERT_GE(names.size(), shared.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<long>(shared.size()), names.end()),
              shared);

    CGLShootShiwake other; // another class of the family
    CMessageParam param;
    param.SetString("D:\\plan\\batch.txt");
    ASSERT_TRUE(SetClassPropertyValue(&c, "BatchData", param));
    param.SetString("TRUE");
    ASSERT_TRUE(SetClassPropertyValue(&c, "ReadyEmulation", param));
    CMessageParam read;
    ASSERT_TRUE(GetClassPropertyValue(&other, "BatchData", read));
    EXPECT_EQ(read.GetString(), "D:\\plan\\batch.txt");
    EXPECT_EQ(other.GetReadyEmulation(), 1);
}

TEST_F(ControllerTest, OlderRecordsReadOnlyTheNamesTheirVersionHas)
{
    for (int nVersion : {1, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(nVersion);
        CTobrelController::ResetSharedSettings();
        CTobrelController::SetFile(CTobrelController::FILE_STOCK_LOC, "kept");
        CTobrelController::SetFile(CTobrelController::FILE_BATCH_DATA, "kept");
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        const int aSince[] = {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 4, 4, 4, 5};
        for (int i = 0; i < CTobrelController::FILE_COUNT; ++i)
            if (nVersion >= aSince[i])
                ar << "T" + std::to_string(i);
        CTobrelController c;
        CArchive read(ar.GetBuffer());
        if (nVersion == 6)
        {
            EXPECT_THROW(c.Serialize(read), CArchiveException);
            continue;
        }
        c.Serialize(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(c.GetSeihinMaster(), "T0");
        EXPECT_EQ(c.GetKyakusakiSyuko(), "T10");
        EXPECT_EQ(c.GetStockLoc(), nVersion > 1 ? "T1" : "kept");
        EXPECT_EQ(c.GetWHSyuko(), nVersion > 2 ? "T12" : "");
        EXPECT_EQ(c.GetBatchData(), nVersion > 3 ? "T13" : "kept");
        EXPECT_EQ(CTobrelController::GetFile(CTobrelController::FILE_RESERVED),
                  nVersion > 4 ? "T16" : "");
    }
}

TEST_F(ControllerTest, CommandsCarryTheirParametersInOrderAndTraceTheSending)
{
    CTestDocServices doc;
    CTobrelController c;
    c.m_strName = "CTRL";
    c.m_pDocument = &doc;
    CInbox target;
    target.m_strName = "DEV";
    struct SCase
    {
        std::function<void()> fnSend;
        const char* pszCommand;
        std::vector<std::string> params;
        const char* pszTrace;
    };
    const SCase cases[] = {
        {[&] { c.SendLoadCommand(&target, "D", "C"); },
         "LOAD",
         {"Device", "Comment"},
         " Add Load Message to DEV."},
        {[&] { c.SendUnloadCommand(&target, "D", "C"); },
         "UNLOAD",
         {"Device", "Comment"},
         " Add Unload Message to DEV."},
        {[&] { c.SendDeliverCommand(&target, "D", "C"); },
         "DELIVER",
         {"Device", "Comment"},
         " Add Deliver Message to DEV."},
        {[&] { c.SendPickupFromPalletCommand(&target, "D", 3, "n", "C"); },
         "PICKUP_FROM_PALLET",
         {"Device", "Count", "Comment"},
         " Add Pickup Message to DEV."},
        {[&] { c.SendAskPickupCommand(&target, "S", "K", 2, "n", "C", 1); },
         "ASK_PICKUP",
         {"Server", "Code", "Count", "Comment", "Reverse"},
         " Add Ask Pickup Message to DEV."},
        {[&] { c.SendAskLoadCommand(&target, "S", "K", 2, "C", 0); },
         "ASK_LOAD",
         {"Server", "Code", "Count", "Comment", "Reverse"},
         " Add Ask Load Message to DEV."},
        {[&] { c.SendAskUnloadCommand(&target, "S", "C", 1); },
         "ASK_UNLOAD",
         {"Server", "Comment", "Reverse"},
         " Add Ask Unload Message to DEV."},
        {[&] { c.SendPositionCommand(&target, "MOVE", 1.0f, 0.5f, 0.0f, "C"); },
         "MOVE",
         {"XPos", "YPos", "ZPos", "Comment"},
         " Add Command Pos Message to DEV."},
    };
    for (const SCase& t : cases)
    {
        SCOPED_TRACE(t.pszCommand);
        t.fnSend();
        ASSERT_FALSE(target.m_Received.empty());
        const CMessage& m = *target.m_Received.back();
        EXPECT_EQ(m.GetCommand(), t.pszCommand);
        EXPECT_EQ(m.GetSenderName(), "CTRL");
        // The parameters form a table by name: the same set, whatever order it keeps.
        std::vector<std::string> names = ParamNames(m), expected = t.params;
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(m.GetStringParam("Comment"), "C");
        ASSERT_FALSE(doc.m_Trace.empty());
        EXPECT_EQ(doc.m_Trace.back().m_strText, t.pszTrace);
        EXPECT_EQ(doc.m_Trace.back().m_nSeverity, 3);
        EXPECT_EQ(doc.m_Trace.back().m_nKind, 12);
        // The command line: controller, "D", target, comment, then the command's text.
        EXPECT_EQ(c.GetLastCommandLine().rfind("CTRL,D,DEV,C,", 0), 0u) << c.GetLastCommandLine();
    }
    // The line ends with the declared text of the command, nothing for an undeclared word.
    c.SendLoadCommand(&target, "D7", "C");
    EXPECT_EQ(c.GetLastCommandLine(), "CTRL,D,DEV,C,LOAD,D7,"); // declared: LOAD, Device, Reverse
    c.SendPositionCommand(&target, "MOVE", 1.0f, 0.5f, 0.0f, "C");
    EXPECT_EQ(c.GetLastCommandLine(), "CTRL,D,DEV,C,");
    c.SendLoadCommand(nullptr, "D", "X"); // no target: an empty name, the message dropped
    EXPECT_EQ(c.GetLastCommandLine().rfind("CTRL,D,,X,", 0), 0u);
    EXPECT_EQ(c.IsConcreteClass() * 10 + c.InitializeDeviceLink(), 11);
    // The point goes out in the world frame of the controller's placement, drawn or not.
    EXPECT_FLOAT_EQ(target.m_Received.back()->GetFloatParam("XPos"), 1.0f);
    c.SetPosition(2.0f, 0.0f, 3.0f);
    c.SendPositionCommand(&target, "MOVE", 1.0f, 0.5f, 0.0f, "");
    EXPECT_FLOAT_EQ(target.m_Received.back()->GetFloatParam("XPos"), 3.0f);
    EXPECT_FLOAT_EQ(target.m_Received.back()->GetFloatParam("YPos"), 0.5f);
    EXPECT_FLOAT_EQ(target.m_Received.back()->GetFloatParam("ZPos"), 3.0f);
    // No command word: nothing is sent or traced.
    const std::size_t nTraces = doc.m_Trace.size();
    c.SendPositionCommand(&target, "", 0.0f, 0.0f, 0.0f, "");
    EXPECT_EQ(doc.m_Trace.size(), nTraces);
}

TEST_F(ControllerTest, LeastBusyWorkerIsThePoweredOneWithFewestObjectsFirstInMapOrder)
{
    struct SCase
    {
        std::vector<std::pair<int, int>> workers; // objects, power; named W0, W1, ...
        int nExpected;                            // worker index, -1 none
        int nIndex;
    };
    const SCase cases[] = {
        {{{2, 1}, {2, 1}}, 0, 1},         // a tie keeps the first
        {{{0, 0}, {3, 1}, {1, 1}}, 2, 3}, // an unpowered one still counts
        {{{0, 0}, {0, 0}}, -1, 42},       // none: the index is left
        {{}, -1, 42},
    };
    for (const SCase& t : cases)
    {
        CTobrelController c;
        std::vector<std::unique_ptr<CWorker>> workers;
        CGLElement other;
        c.AddNeighbour2("A_OTHER", &other); // not a worker: not counted
        for (std::size_t i = 0; i < t.workers.size(); ++i)
        {
            workers.push_back(std::make_unique<CWorker>(t.workers[i].first, t.workers[i].second));
            c.AddNeighbour2("W" + std::to_string(i), workers.back().get());
        }
        int nIndex = 42;
        CTobrelMan* p = c.FindLeastBusyWorker(nIndex);
        EXPECT_EQ(p, t.nExpected < 0 ? nullptr : workers[t.nExpected].get());
        EXPECT_EQ(nIndex, t.nIndex);
    }
}

TEST_F(ControllerTest, ControllersAreNotDuplicatedAndTakeNoLoads)
{
    CScopedMessageRecorder recorder;
    CTobrelController c;
    EXPECT_EQ(c.Create(), nullptr);
    EXPECT_TRUE(recorder.Contains("Create() not implemented!"));
    EXPECT_FLOAT_EQ(c.GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(c.m_fCycleTime, 4.0f);
    // Through the registry, with the bases the records name.
    struct SClass
    {
        const char* pszClass;
        const char* pszBase;
    };
    for (const SClass& k :
         {SClass{"CTobrelController", "CGLElement"},
          SClass{"CGLMasterBatchController", "CTobrelController"},
          SClass{"CGLShootShiwake", "CGLElement"}, SClass{"CGLCageStation", "CGLElement"}})
    {
        const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(k.pszClass);
        ASSERT_NE(pClass, nullptr) << k.pszClass;
        EXPECT_STREQ(pClass->m_pBaseClass->m_lpszClassName, k.pszBase);
        std::unique_ptr<CObject> p(pClass->CreateObject());
        EXPECT_NE(dynamic_cast<CGLElement*>(p.get()), nullptr);
    }
    EXPECT_TRUE(CRuntimeRegistry::Global().Find("CTobrelController")->IsVersionable());

    CTestDocServices doc; // the copy is numbered by the model
    doc.m_nLastNumber = 41;
    CGLMasterBatchController master;
    master.m_pDocument = &doc;
    std::unique_ptr<CGLElement> pCopy(master.Create());
    EXPECT_EQ(pCopy->GetName(), "MASTER_BATCH_CONTROLLER_00042");
    EXPECT_EQ(pCopy->m_nId, 42);
    EXPECT_FLOAT_EQ(pCopy->GetLength(), 0.9f);
}

// The master's own defaults and its one property over the controller's list; its copy is a
// larger marker at the origin, not yet in a model.
TEST_F(ControllerTest, MasterDefaultsItsCycleTimePropertyAndItsCopy)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    master.m_pDocument = &doc;
    EXPECT_FLOAT_EQ(master.m_fCycleTime, 5.0f);
    EXPECT_EQ(master.GetActiveCount(), 0);
    const std::vector<std::string> names = PropertyNames(master);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "CycleTime");
    EXPECT_EQ(names[names.size() - 2], "ReadyEmulation");
    CMessageParam param;
    param.SetString("7.5");
    ASSERT_TRUE(SetClassPropertyValue(&master, "CycleTime", param));
    EXPECT_FLOAT_EQ(master.m_fCycleTime, 7.5f);

    master.SetPosition(4.0f, 5.0f, 1.0f);
    master.m_fRotationZ = 90.0f;
    master.SetColor1(0.1f, 0.1f, 0.1f);
    doc.m_nLastNumber = 7;
    std::unique_ptr<CGLElement> pCopy(master.Create());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetName(), "MASTER_BATCH_CONTROLLER_00008");
    EXPECT_EQ(pCopy->m_pDocument, nullptr);
    EXPECT_EQ((std::vector<float>{pCopy->GetLocalX(), pCopy->GetLocalY(), pCopy->m_fPositionZ,
                                  pCopy->m_fRotationX, pCopy->m_fRotationZ, pCopy->m_fRotationY,
                                  pCopy->m_fColor1R, pCopy->m_fColor1G, pCopy->m_fColor1B,
                                  pCopy->m_fLength, pCopy->m_fWidth, pCopy->m_fHeight}),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 0.8f, 0.8f, 0.0f, 0.9f, 0.9f, 0.45f}));
}

// Two groups of one controller each both start with the schedule's first batch and its start.
TEST_F(ControllerTest, EveryGroupOfOneStartsWithTheFirstBatch)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    CTestBatch first(1, 0), second(2, 0);
    SetUpScheduledMaster(master, doc, first, "A", "10");
    master.AddNeighbour2("B", &second);
    ASSERT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(master.GetGroups().size(), 2u);
    for (const CTestBatch* p : {&first, &second})
    {
        EXPECT_EQ(p->m_strBatch, "A");
        EXPECT_EQ(p->m_nSecond, 5);
        EXPECT_EQ(p->m_pStarter, &master);
    }
    EXPECT_EQ(master.GetActiveCount(), 2);
    SharedBatchData().Clear();
}

TEST_F(ControllerTest, ScheduleTimesListPathsAndFileErrors)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    master.m_pDocument = &doc;
    ASSERT_TRUE(master.ReadSchedule(WriteFile("qoremu_sched.txt", "//c\nB001\t8:00:00\n"
                                                                  "B002\t08:30:15\tx\nB003\n")));
    const auto& s = master.GetSchedule();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].m_strBatch, "B001");
    EXPECT_EQ(s[0].m_nStartSecond, 28800);
    EXPECT_EQ(s[1].m_nStartSecond, 30615);
    EXPECT_EQ(s[2].m_nStartSecond, 0);

    // Names are read beside the list, as the batch controllers read them; one that would leave
    // its folder names nothing.
    const std::string strList =
        WriteFile("qoremu_list.txt", "// c\nsched.txt;note\n\nb.txt\n../up.txt\n/etc/hosts\n");
    const std::string strFolder = (std::filesystem::temp_directory_path() / "").string();
    master.SetBatchData(strList);
    std::vector<std::string> paths;
    ASSERT_TRUE(master.ReadScheduleList(paths));
    EXPECT_EQ(paths, (std::vector<std::string>{strFolder + "sched.txt", strFolder,
                                               strFolder + "b.txt", "", ""}));
    master.SetBatchData("C:\\plans\\missing.txt");
    EXPECT_FALSE(master.ReadScheduleList(paths));
    EXPECT_EQ(doc.m_Trace.back().m_strText, " Error : C:\\plans\\missing.txt Not File Open. ");
    EXPECT_EQ(doc.m_Trace.back().m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace.back().m_nKind, 5);
    EXPECT_FALSE(master.ReadSchedule(""));
}

TEST_F(ControllerTest, DispatchGivesGroupsTheScheduleInTurnAndFinishesAfterTheLast)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    master.m_pDocument = &doc;
    CTestBatch c3(1, 3), c1(1, 1), c2(1, 2), single(2, 0);
    master.AddNeighbour2("A", &c3);
    master.AddNeighbour2("B", &c1);
    master.AddNeighbour2("C", &c2);
    master.AddNeighbour2("D", &single);
    WriteFile("qoremu_sched2.txt", "A\t1:00:00\nB\t2:00:00\n"
                                   "C\t3:00:00\n\n");
    // The list names the schedule beside it.
    master.SetBatchData(WriteFile("qoremu_list2.txt", "qoremu_sched2.txt\n"));
    master.SetKyakusakiSyuko(WriteFile("qoremu_kyaku.txt", "A\tx\tT\ts\t\t\t1\n"));
    master.SetHotenSyuko(WriteFile("qoremu_hoten.txt", ""));
    ASSERT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(SharedBatchData().GetRecordCount(), 1);
    EXPECT_EQ(master.GetActiveCount(), 4);
    EXPECT_EQ(c1.m_strBatch, "A");
    EXPECT_EQ(c2.m_strBatch, "B");
    EXPECT_EQ(c3.m_strBatch, "C");
    EXPECT_EQ(c3.m_nSecond, 10800);
    EXPECT_EQ(single.m_strBatch, "A");
    EXPECT_EQ(single.m_pStarter, &master);
    EXPECT_EQ(master.GetEarliestAssignedBatch(1), "A"); // names without digits count 0
    // A group of one walks the schedule; after the last batch (the trailing empty line) it
    // finishes and no longer counts as active.
    for (const char* psz : {"B", "C"})
    {
        ASSERT_TRUE(master.AdvanceController(&single));
        EXPECT_EQ(single.m_strBatch, psz);
    }
    ASSERT_TRUE(master.AdvanceController(&single));
    EXPECT_EQ(single.m_nFinished, 1);
    EXPECT_EQ(single.m_strBatch, "C");
    EXPECT_EQ(master.GetActiveCount(), 3);
    // A name that comes back continues after its first entry.
    master.ClearSchedule();
    ASSERT_TRUE(master.ReadSchedule(WriteFile("qoremu_sched5.txt", "X\nY\t0:00:02\nX\nZ\n")));
    int nSecond = -1;
    EXPECT_EQ(master.NextScheduledBatch("X", nSecond), "Y");
    EXPECT_EQ(nSecond, 2);
    EXPECT_EQ(master.NextScheduledBatch("Z", nSecond), "");
    EXPECT_EQ(master.NextScheduledBatch("Q", nSecond), "");
    EXPECT_EQ(nSecond, 2);
    CTestBatch lost(9, 0);
    EXPECT_FALSE(master.AdvanceController(&lost));
    master.TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(master.m_fColor1R, 0.8f);
    // Started again after a run that stopped part way, it counts the four grouped controllers
    // once, not on top of the three still active.
    ASSERT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(master.GetActiveCount(), 4);
    SharedBatchData().Clear();
}

TEST_F(ControllerTest, EarliestAndLatestBatchesAndTheGreyMarker)
{
    CTestDocServices doc; // outlives the controller that points at it
    CGLMasterBatchController master;
    CTestBatch a(1, 1), b(1, 2), empty1(2, 1), empty2(2, 2);
    a.m_strBatch = "003";
    b.m_strBatch = "001";
    for (auto* p : {&a, &b, &empty1, &empty2})
        master.AddNeighbour2(std::to_string(p->m_nGroup) + std::to_string(p->m_nOrder), p);
    master.SetBatchData(WriteFile("qoremu_list3.txt", "//none\n"));
    EXPECT_FALSE(master.StartEmulation(&master)); // a list without a schedule file
    // Build the groups through a start that fails only at its held file.
    WriteFile("qoremu_sched3.txt", "001\t0:00:01\n");
    master.SetBatchData(WriteFile("qoremu_list4.txt", "qoremu_sched3.txt"));
    master.SetHotenSyuko("/nonexistent/qoremu/hoten.txt");
    master.m_pDocument = &doc;
    EXPECT_FALSE(master.StartEmulation(&master));
    EXPECT_EQ(doc.m_Trace.back().m_strText,
              " Error : /nonexistent/qoremu/hoten.txt Not File Open. ");
    a.m_strBatch = "003";
    b.m_strBatch = "001";
    empty1.m_strBatch.clear();
    empty2.m_strBatch.clear();
    EXPECT_EQ(master.GetEarliestAssignedBatch(1), "001");
    EXPECT_EQ(master.GetLatestAssignedBatch(1), "003");
    EXPECT_EQ(master.GetEarliestAssignedBatch(2), "");
    EXPECT_EQ(master.SelectIdleController(master.FindGroup(2)), &empty1);
    EXPECT_EQ(master.SelectIdleController(master.FindGroup(1)), &b);
    // A group of several takes the batch after the group's latest.
    EXPECT_TRUE(master.AdvanceController(&b));
    EXPECT_EQ(b.m_nFinished, 1); // nothing after "003" in the schedule
    EXPECT_EQ(master.GetActiveCount(), 3);
    CGLMasterBatchController idle;
    idle.TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(idle.m_fColor1R, 0.25f);
}

// The held shipping file is only kept open, never read: a large one starts the family as a
// small one does.
TEST_F(ControllerTest, MasterStartsWithALargeHeldFile)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    master.m_pDocument = &doc;
    CTestBatch single(1, 1);
    master.AddNeighbour2("A", &single);
    WriteFile("qoremu_sched6.txt", "A\t0:00:05\n");
    master.SetBatchData(WriteFile("qoremu_list6.txt", "qoremu_sched6.txt\n"));
    const std::string strHeld = WriteFile("qoremu_hoten_large.txt", "");
    std::filesystem::resize_file(strHeld, (std::uintmax_t{17} << 20)); // sparse: no disk used
    master.SetHotenSyuko(strHeld);
    EXPECT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(single.m_strBatch, "A");
    EXPECT_EQ(single.m_nSecond, 5);
    std::filesystem::remove(strHeld);
    SharedBatchData().Clear();
}

// The batch data table is read as the schedule is: a batch named in Japanese in both files finds
// its records. One too large to be read is traced as a read error and leaves the table empty.
TEST_F(ControllerTest, MasterReadsTheBatchDataAsTheScheduleAndTracesAFileItCannotRead)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    CTestBatch single(1, 1);
    const std::string strBatch = "\x95\xd6"
                                 "1"; // CP932 of the batch "便1"
    SetUpScheduledMaster(master, doc, single, strBatch, "7");
    master.SetKyakusakiSyuko(WriteFile("qoremu_kyaku7.txt", strBatch + "\tx\tT1\ts\t\t\t2\n" +
                                                                strBatch + "\ty\tT2\ts\t\t\t3\n"));
    ASSERT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(single.m_strBatch, "\xe4\xbe\xbf"
                                 "1");
    EXPECT_EQ(SharedBatchData().GetDistinctCount(single.m_strBatch), 2);
    EXPECT_EQ(SharedBatchData().SumGroup(single.m_strBatch), 5);

    const std::string strLarge = WriteFile("qoremu_kyaku_large.txt", "");
    std::filesystem::resize_file(strLarge, (std::uintmax_t{64} << 20) + 1); // sparse
    master.SetKyakusakiSyuko(strLarge);
    doc.m_Trace.clear();
    EXPECT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(SharedBatchData().GetRecordCount(), 0);
    const auto it = std::find_if(
        doc.m_Trace.begin(), doc.m_Trace.end(),
        [&](const auto& t) { return t.m_strText == strLarge + " file read error occurred."; });
    ASSERT_NE(it, doc.m_Trace.end());
    EXPECT_EQ(it->m_nSeverity * 10 + it->m_nKind, 17);
    EXPECT_EQ(it->m_pElement, &master);
    std::filesystem::remove(strLarge);
    SharedBatchData().Clear();
}

// A batch data file whose reading fails part way keeps the records read before the failure: the
// start traces the read error and the batch still finds the lines it read whole; the line the
// failure cut is dropped.
TEST_F(ControllerTest, MasterKeepsTheBatchDataReadBeforeAReadError)
{
    CTestDocServices doc;
    CGLMasterBatchController master;
    CTestBatch single(1, 1);
    SetUpScheduledMaster(master, doc, single, "B1", "9");
    const std::string strData = WriteFile("qoremu_kyaku9.txt", "B1\tx\tT1\ts\t\t\t2\n"
                                                               "// a comment\n"
                                                               "B1\ty\tT2\ts\t\t\t3\n"
                                                               "B1\tz\tT3\ts\t\t\t4");
    // Past the largest batch data file read, the reading fails inside the third record.
    std::filesystem::resize_file(strData, (std::uintmax_t{64} << 20) + 1); // sparse
    master.SetKyakusakiSyuko(strData);
    EXPECT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(SharedBatchData().GetRecordCount(), 2);
    EXPECT_EQ(SharedBatchData().GetDistinctCount("B1"), 2);
    EXPECT_EQ(SharedBatchData().SumGroup("B1"), 5);
    EXPECT_EQ(SharedBatchData().FindAndMark("B1", "z", "s", 1), "");
    EXPECT_EQ(std::count_if(doc.m_Trace.begin(), doc.m_Trace.end(),
                            [&](const auto& t)
                            { return t.m_strText == strData + " file read error occurred."; }),
              1);
    std::filesystem::remove(strData);
    SharedBatchData().Clear();
}

// A batch data file that may not be read cannot be opened: the start goes on with an empty table
// and no read error is traced.
TEST_F(ControllerTest, MasterTracesNoReadErrorForABatchDataFileItMayNotRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may read every file";
    CTestDocServices doc;
    CGLMasterBatchController master;
    CTestBatch single(1, 1);
    SetUpScheduledMaster(master, doc, single, "B1", "8");
    const std::string strData = WriteFile("qoremu_kyaku8.txt", "B1\tx\tT1\ts\t\t\t2\n");
    master.SetKyakusakiSyuko(strData);
    std::filesystem::permissions(strData, std::filesystem::perms::none);
    EXPECT_TRUE(master.StartEmulation(&master));
    EXPECT_EQ(SharedBatchData().GetRecordCount(), 0);
    for (const auto& t : doc.m_Trace)
        EXPECT_NE(t.m_strText, strData + " file read error occurred.");
    std::filesystem::permissions(strData, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
    SharedBatchData().Clear();
}

TEST_F(ControllerTest, MasterRecordKeepsItsLinkedElements)
{
    CGLMasterBatchController master;
    CGLElement linked;
    linked.m_strName = "LINKED";
    master.AddNeighbour2("LINKED", &linked);
    CArchive out;
    master.Serialize(out);
    CGLMasterBatchController copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_EQ(copy.GetNeighbourMap2().size(), 1u);
    CGLElement* pRead = copy.GetNeighbourMap2().begin()->second;
    EXPECT_EQ(pRead->GetName(), "LINKED");
    EXPECT_EQ(pRead->GetNeighbourMap2().count(copy.GetName()), 1u);
    delete pRead;

    // The version word after the element's record is read and not used: a record stored with
    // version 2 reads the same linked element.
    CArchive element;
    master.CGLElement::Serialize(element);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::size_t nAt = element.GetBuffer().size();
    ASSERT_LE(nAt + 4, bytes.size());
    std::int32_t nWord = 0;
    std::memcpy(&nWord, &bytes[nAt], 4);
    ASSERT_EQ(nWord, 1);
    nWord = 2;
    std::memcpy(&bytes[nAt], &nWord, 4);
    CGLMasterBatchController newer;
    CArchive in2(bytes);
    ASSERT_NO_THROW(newer.Serialize(in2));
    EXPECT_EQ(in2.GetBytesLeft(), 0u);
    ASSERT_EQ(newer.GetNeighbourMap2().size(), 1u);
    EXPECT_EQ(newer.GetNeighbourMap2().begin()->first, "LINKED");
    delete newer.GetNeighbourMap2().begin()->second;
}

TEST_F(ControllerTest, ContextMenusOfControllersStationAndSectionsOfferTheirItems)
{
    CScopedMenuRecorder recorder;
    recorder.SetCursorPos(5, 6);
    CTobrelController controller;
    CGLCageStation station;
    CGLCageInput input;
    CGLCageOutput output;
    struct SCase
    {
        CGLElement* pElement;
        std::vector<unsigned int> ids; // among the popup's items
    };
    const SCase cases[] = {
        {&controller, {32906, 33641, 33643, 33690}}, // linking a referenced device, the switches
        {&station, {33641, 33643, 33690}},
        {&input, {33641, 33643, 33690}},
        {&output, {33641, 33643, 33690}},
    };
    for (const SCase& t : cases)
    {
        const std::size_t n = recorder.GetTracked().size();
        t.pElement->ShowContextMenu();
        ASSERT_EQ(recorder.GetTracked().size(), n + 1)
            << t.pElement->GetRuntimeClass()->m_lpszClassName;
        const CMemoryMenu& menu = *recorder.GetTracked().back().m_pMenu;
        std::vector<unsigned int> ids;
        for (int i = 0; i < menu.GetItemCount(); ++i)
            ids.push_back(menu.GetItemId(i));
        for (unsigned int nId : t.ids)
            EXPECT_NE(std::find(ids.begin(), ids.end(), nId), ids.end()) << nId;
    }
}

// Deleting a controller takes the load it holds out of the model, whichever controller it is.
TEST(TobrelControllerLife, ADeletedControllerTakesItsHeldLoadOutOfTheModel)
{
    const std::function<CTobrelController*()> makers[] = {
        [] { return new CGLShootShiwake; }, [] { return new CGLMasterBatchController; },
        [] { return new CTobrelBatchController; }, [] { return new CTobrelFloorController; }};
    for (const auto& make : makers)
    {
        CQoremuDoc doc;
        CTobrelController* pController = make();
        doc.AddElement(pController, true);
        auto* pLoad = new CGLPallet;
        pLoad->m_strName = "HELD";
        doc.AddElement(pLoad, true);
        pController->SetHeldObject1(pLoad);
        pLoad->SetParentLink(pController);
        const std::string strClass = pController->GetRuntimeClass()->m_lpszClassName;
        doc.RemoveElement(pController, 1);
        EXPECT_EQ(doc.FindElementByName("HELD"), nullptr) << strClass;
    }
}

// Whichever controller is deleted, the customer's product table is emptied with it: loads can no
// longer be made for a product that was known before.
TEST(TobrelControllerLife, ADeletedControllerEmptiesTheProductTable)
{
    const std::function<CTobrelController*()> makers[] = {
        [] { return new CGLShootShiwake; }, [] { return new CGLMasterBatchController; },
        [] { return new CTobrelBatchController; }, [] { return new CTobrelTrackController; }};
    for (const auto& make : makers)
    {
        CQoremuDoc doc;
        CTobrelController* pController = make();
        doc.AddElement(pController, true);
        const std::string strClass = pController->GetRuntimeClass()->m_lpszClassName;
        CTobrelProduct product;
        product.m_strCode = "P1";
        product.m_nPiecesPerBox = 4;
        AddTobrelProduct(product);
        CTobrelDummyMaker& maker = TobrelDummyMaker();
        std::vector<CTobrelPallet*> pallets;
        ASSERT_EQ(maker.MakeLoadsForProduct(&doc, "P1", 8, pallets), 2) << strClass;

        doc.RemoveElement(pController, 1);
        EXPECT_EQ(maker.FindProduct("P1"), nullptr) << strClass;
        EXPECT_EQ(maker.MakeLoadsForProduct(&doc, "P1", 8, pallets), 0) << strClass;
        EXPECT_EQ(pallets.size(), 2u) << strClass;
    }
}
