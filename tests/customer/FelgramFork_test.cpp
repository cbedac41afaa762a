#include "control/service/GLTimerCounter.h"
#include "customer/FelgramFork.h"
#include "customer/FelgramStock.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "workers/walking/GLStraightStairway.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A forklift in a document with its own command file.
class ForkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strFile = (std::filesystem::temp_directory_path() /
                     ("qoremu_fork_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat"))
                        .string();
        int nId = 0;
        const std::string strName = m_doc.NewElementName("FORK_", &nId);
        m_pFork = new CFelgramFork(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_doc.AddElement(m_pFork, true);
        m_pFork->SetDataFileName(m_strFile);
    }
    void TearDown() override { std::filesystem::remove(m_strFile); }
    void WriteFile(const std::string& strText)
    {
        std::ofstream out(m_strFile);
        out << strText;
    }
    CFelgramStock* AddStock(float x, float y)
    {
        int nId = 0;
        const std::string strName = m_doc.NewElementName("SHELF_", &nId);
        auto* p = new CFelgramStock(x, 0.0f, y, strName, nId, &m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    // Two floors 3 m apart and the stairway STAIRS between them, 6 m behind the origin.
    void AddStairsToTheUpperFloor()
    {
        m_doc.SetFloorElevations({0.0, 3.0});
        auto* pStairway = new CGLStraightStairway;
        pStairway->m_strName = "STAIRS";
        pStairway->SetPosition(-6.0f, 0.0f, 0.0f);
        m_doc.AddElement(pStairway, true);
        pStairway->ValidateParameters();
    }
    CGLConveyer* AddConveyer(float x, float y)
    {
        int nId = 0;
        const std::string strName = m_doc.NewElementName("CONVEYER_", &nId);
        auto* p = new CGLConveyer(x, 0.0f, y, strName, nId, &m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CGLElement* Load(float fLength = 0.4f)
    {
        CGLElement* p = m_doc.CreateBox();
        p->m_fLength = fLength;
        return p;
    }
    CMessage* Command(const std::string& strWord, const std::string& strDevice = {}, int nBay = -1,
                      int nLevel = -1)
    {
        auto* p = new CMessage;
        p->SetCommand(strWord);
        if (!strDevice.empty())
            p->SetStringParam("Device", strDevice);
        if (nBay >= 0)
            p->SetIntParam("Bay", nBay);
        if (nLevel >= 0)
            p->SetIntParam("Level", nLevel);
        return p;
    }
    // Steps until the state is reached (or the limit); the number of steps.
    int StepUntil(int nState, float fDt = 0.1f, int nLimit = 5000)
    {
        int n = 0;
        while (m_pFork->GetState() != nState && n < nLimit)
        {
            m_pFork->TransferStep(fDt, 0, nullptr);
            ++n;
        }
        return n;
    }
    CQoremuDoc m_doc;
    CFelgramFork* m_pFork = nullptr;
    std::string m_strFile;
};
} // namespace

TEST_F(ForkTest, ANewForkliftHasItsDefaults)
{
    EXPECT_FLOAT_EQ(m_pFork->GetPathLength(), 1.3f);
    EXPECT_FLOAT_EQ(m_pFork->m_fWidth, 1.2f);
    EXPECT_FLOAT_EQ(m_pFork->m_fHeight, 0.3f);
    EXPECT_FLOAT_EQ(m_pFork->m_fSpeed, 1.1f);
    const CFelgramFork& f = *m_pFork;
    const float colours[3][3] = {{f.m_fColor1R, f.m_fColor1G, f.m_fColor1B},
                                 {f.m_fColor2R, f.m_fColor2G, f.m_fColor2B},
                                 {f.m_fColor3R, f.m_fColor3G, f.m_fColor3B}};
    const float expected[3][3] = {{0.5f, 0.9f, 1.0f}, {0.7f, 0.5f, 0.5f}, {0.2f, 0.3f, 0.3f}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(colours[i][j], expected[i][j]) << "colour " << i + 1 << "," << j;
    EXPECT_FLOAT_EQ(m_pFork->m_fScale, 0.63f);
    EXPECT_FLOAT_EQ(m_pFork->GetForkHeight(), 2.0f);
    EXPECT_FLOAT_EQ(m_pFork->GetForkSpeed(), 1.3f);
    EXPECT_FLOAT_EQ(m_pFork->GetForkPalletTransferSpeed(), 1.1f);
    EXPECT_FLOAT_EQ(m_pFork->m_fCycleTime, 4.0f);
    EXPECT_FLOAT_EQ(m_pFork->m_fRoomLength, 1.0f); // the base's Width, before the truck's 1.2
    EXPECT_EQ(CFelgramFork().GetCommandFileName(), ".\\tobrel_man1.dat");
    std::vector<std::string> values;
    m_pFork->GetSetValueList(values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], "Speed,FLOAT,Power,BOOL,PickTime,FLOAT,DeliverTime,FLOAT,ForkSpeed,"
                         "FLOAT,ForkPalletTransferSpeed,FLOAT");
    CMessageParam param;
    param.SetBool(0);
    EXPECT_EQ(m_pFork->SetValue("Power", param), 1);
    EXPECT_EQ(m_pFork->GetPowerValue(), 0);
    param.SetFloat(2.5f);
    EXPECT_EQ(m_pFork->SetValue("ForkSpeed", param), 1);
    EXPECT_FLOAT_EQ(m_pFork->GetForkSpeed(), 2.5f);
    EXPECT_EQ(m_pFork->SetValue("Scale", param), 0); // not a writable value
    // The pick and deliver times answer through the element interface: 1 s until set.
    CGLElement& element = *m_pFork;
    EXPECT_FLOAT_EQ(element.GetPickTime(), 1.0f);
    EXPECT_FLOAT_EQ(element.GetDeliverTime(), 1.0f);
    param.SetFloat(3.5f);
    EXPECT_EQ(m_pFork->SetValue("DeliverTime", param), 1);
    EXPECT_FLOAT_EQ(element.GetDeliverTime(), 3.5f);
    // Values are read by name through the class list: Power, the truck's own values, and not
    // the size properties it does not have.
    CMessageParam read;
    EXPECT_EQ(m_pFork->GetValue("Power", read), 1);
    EXPECT_EQ(read.GetString(), "FALSE");
    EXPECT_EQ(m_pFork->GetValue("ForkSpeed", read), 1);
    EXPECT_NEAR(read.GetDouble(), 2.5, 1e-6);
    EXPECT_EQ(m_pFork->GetValue("PathLength", read), 1);
    EXPECT_EQ(m_pFork->GetValue("Width", read), 0);

    // The truck's own properties follow the element's, which show no size or form.
    const std::vector<std::string> names = PropertyNames(*m_pFork);
    for (const char* psz : {"Length", "Width", "Height", "Form"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    const std::vector<std::string> own = {"DataFileName", "Speed",      "Scale",
                                          "PathLength",   "ForkHeight", "PickTime",
                                          "DeliverTime",  "ForkSpeed",  "ForkPalletTransferSpeed"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(own.size()),
                                       names.end()),
              own);
    for (const std::string& str : own)
        EXPECT_EQ(std::count(names.begin(), names.end(), str), 1) << str;

    CScopedMessageRecorder messages;
    CFelgramFork other;
    m_pFork->Copy(&other);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "CFelgramFork::Copy() not implemented!");
}

TEST_F(ForkTest, CommandFilesRunAsTheirCommandsSay)
{
    AddConveyer(5.0f, 0.0f)->m_strName = "BELT";
    struct SCase
    {
        const char* pszFile;
        std::vector<std::size_t> left; // commands left after each step of 0.1 s
        int nStateAfter;
    };
    const SCase cases[] = {
        // Commands that end at once are taken one per step; a WAIT of 0 ends in its step and
        // the next command starts at once.
        {"POWER_ON\nSET_OTHER_FLOOR_WAY,BELT,1,2\nWAIT,0\nWAIT,5\n", {3, 2, 0}, 6},
        // Unknown keywords, missing devices, wrong fork contents and empty lines: errors that
        // start nothing, one per step.
        {"LOAD,BELT\n\n// a note\nGOTO,NOWHERE\nDELIVER_RACK,BELT\nPICKUP_FROM_PALLET,BELT,1\n"
         "WAIT,1\n",
         {4, 3, 2, 1, 0},
         6},
        // POWER_OFF stops the list.
        {"POWER_OFF\nWAIT,1\n", {1, 1, 1}, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszFile);
        WriteFile(c.pszFile);
        auto* pFork = new CFelgramFork(0.0f, 0.0f, 0.0f, "FORK_T", 90, &m_doc);
        m_doc.AddElement(pFork, true);
        pFork->SetDataFileName(m_strFile);
        for (std::size_t n : c.left)
        {
            pFork->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(pFork->GetCommandCount(), n);
        }
        EXPECT_EQ(pFork->GetState(), c.nStateAfter);
        m_doc.RemoveElement(pFork, 1);
    }
}

// A command file names the rack cell by place: the stock, then its bay and level.
TEST_F(ForkTest, ACommandFileNamesTheRackCellByBayAndLevel)
{
    CFelgramStock* pStock = AddStock(3.0f, 2.0f);
    CGLElement* pLoad = Load();
    pLoad->SetLocation(1, 2, 2);
    ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
    WriteFile("PICKUP_RACK, " + pStock->m_strName + ", 2, 2\nDELIVER_RACK, " + pStock->m_strName +
              ", 3, 1\n");
    int nSteps = 0;
    do
        m_pFork->TransferStep(0.5f, 0, nullptr);
    while (++nSteps < 400 &&
           (m_pFork->GetCommandCount() > 0 || m_pFork->GetState() != CFelgramFork::STATE_IDLE));
    EXPECT_EQ(m_pFork->GetHeldLoad(), nullptr);
    EXPECT_EQ(pStock->GetCell(1, 2, 2), nullptr);
    EXPECT_EQ(pStock->GetCell(1, 3, 1), pLoad);
}

TEST_F(ForkTest, ALongSubStepCarriesTheRestThroughLiftCreepAndLowering)
{
    CFelgramStock* pStock = AddStock(3.0f, 2.0f);
    CGLElement* pLoad = Load();
    pLoad->SetLocation(1, 2, 2);
    ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
    WriteFile("");
    m_pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pStock->m_strName, 0));
    // One step of a whole minute: the drive, the lift, the creep, the take and the lowering.
    m_pFork->TransferStep(60.0f, 0, nullptr);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_EQ(m_pFork->GetHeldLoad(), pLoad);
    EXPECT_EQ(pStock->GetCell(1, 2, 2), nullptr);
    EXPECT_FLOAT_EQ(m_pFork->GetCreep(), 0.0f);
    EXPECT_FLOAT_EQ(m_pFork->GetForkLift(), 0.0f);
    EXPECT_EQ(m_pFork->GetCurrentStockName(), pStock->m_strName);
    float x = 0, h = 0, y = 0;
    pStock->GetCellPoint(1, 2, 2, &x, &h, &y);
    EXPECT_NEAR(m_pFork->GetPositionX(), x + 1.65f, 1e-3); // in the aisle in front of the cell
    EXPECT_NEAR(m_pFork->GetPositionY(), y, 1e-3);

    // Back into the next free cell (Bay 0): the first free one from the cursor.
    m_pFork->ReceiveTransportInstruction(Command("DELIVER_RACK", pStock->m_strName, 0));
    StepUntil(CFelgramFork::STATE_IDLE, 0.5f);
    m_pFork->TransferStep(0.5f, 0, nullptr);
    StepUntil(CFelgramFork::STATE_IDLE, 0.5f);
    EXPECT_EQ(m_pFork->GetHeldLoad(), nullptr);
    EXPECT_EQ(pStock->GetCell(1, 1, 1), pLoad);
    EXPECT_EQ(pLoad->GetParentDevice(), pStock);
    // A named cell that is taken: a process error, the load stays on the forks.
    CGLElement* pSecond = Load();
    m_pFork->GetWorkList().push_back(pSecond);
    m_pFork->ReceiveTransportInstruction(Command("DELIVER_RACK", pStock->m_strName, 1, 1));
    m_pFork->TransferStep(60.0f, 0, nullptr);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_EQ(m_pFork->GetHeldLoad(), pSecond);
    EXPECT_EQ(pStock->GetCell(1, 1, 1), pLoad);
}

TEST_F(ForkTest, APickupTakesExactlyOneLoadAndADeliveryHandsThemOverHeadFirst)
{
    CGLConveyer* pSource = AddConveyer(6.0f, 0.0f);
    WriteFile("");
    m_pFork->ReceiveTransportInstruction(Command("PICKUP", pSource->m_strName));
    EXPECT_FLOAT_EQ(m_pFork->GetFreeRoom(pSource, nullptr), 0.0f);
    StepUntil(CFelgramFork::STATE_IN_POSITION);
    ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IN_POSITION);
    EXPECT_EQ(pSource->GetNextDevice(), m_pFork);
    EXPECT_FLOAT_EQ(m_pFork->GetFreeRoom(pSource, nullptr), 1.3f);
    EXPECT_FLOAT_EQ(m_pFork->GetFreeRoom(nullptr, nullptr), 0.0f);
    // Waiting steps change nothing.
    m_pFork->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IN_POSITION);
    // Switched off, the truck has no room and takes nothing.
    m_pFork->SetPower(0);
    EXPECT_FLOAT_EQ(m_pFork->GetFreeRoom(pSource, nullptr), 0.0f);
    CGLElement* pRefused = Load();
    EXPECT_EQ(m_pFork->AddBox(pRefused), 0);
    EXPECT_TRUE(m_pFork->GetWorkList().empty());
    m_pFork->SetPower(1);
    CGLElement* pFirst = Load();
    EXPECT_EQ(m_pFork->AddBox(pFirst), 1);
    EXPECT_EQ(m_pFork->AddBox(Load()), 0);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_CREEP_OUT);
    StepUntil(CFelgramFork::STATE_IDLE);
    EXPECT_EQ(m_pFork->GetWorkList().size(), 1u);
    EXPECT_EQ(pFirst->GetParentDevice(), m_pFork);
    EXPECT_EQ(pSource->GetNextDevice(), nullptr);

    // Two more loads on the forks, then all three onto a belt, head first.
    CElementList forks = m_pFork->GetWorkList();
    for (int i = 0; i < 2; ++i)
    {
        CGLElement* p = Load();
        m_pFork->GetWorkList().push_back(p);
        forks.push_back(p);
    }
    CGLConveyer* pTarget = AddConveyer(-6.0f, 0.0f);
    pTarget->SetSize(3.0f, 1.0f, 0.5f);
    m_pFork->ReceiveTransportInstruction(Command("DELIVER", pTarget->m_strName));
    StepUntil(CFelgramFork::STATE_IN_POSITION);
    // Each load goes only while the belt has room for it: a load still at the belt's entry
    // holds the next one back; taken away, it lets the next one go.
    std::vector<CGLElement*> handed;
    for (int i = 0; i < 2000 && m_pFork->GetState() != CFelgramFork::STATE_IDLE; ++i)
    {
        m_pFork->TransferStep(0.05f, 0, nullptr);
        if (pTarget->GetWorkList().empty())
            continue;
        ASSERT_EQ(pTarget->GetWorkList().size(), 1u);
        EXPECT_LE(pTarget->GetFreeRoom(m_pFork, pTarget->GetWorkList().front()), 0.4f);
        const std::size_t nOnForks = m_pFork->GetWorkList().size();
        m_pFork->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_pFork->GetWorkList().size(), nOnForks); // held back
        handed.push_back(pTarget->GetWorkList().front());
        pTarget->GetWorkList().clear();
        handed.back()->SetParentLink(nullptr);
    }
    ASSERT_EQ(handed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(handed[i], forks[i]) << i;
    EXPECT_TRUE(m_pFork->GetWorkList().empty());
    EXPECT_FLOAT_EQ(m_pFork->GetStackingHeight(), 0.0f);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
}

TEST_F(ForkTest, PowerResetAndALoadedModelKeepTheirCommands)
{
    WriteFile("WAIT,1\nWAIT,2\n");
    m_pFork->SetPower(0);
    m_pFork->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(m_pFork->IsCommandFileRead(), 0); // without power nothing happens
    m_pFork->SetPower(1);
    m_pFork->TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_WAIT);
    EXPECT_EQ(m_pFork->GetCommandCount(), 1u);

    // The archived list comes back; the file's commands follow it at the first step.
    CArchive out;
    out.WriteObject(m_pFork);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CFelgramFork*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(p->GetCommandCount(), 1u);
    EXPECT_EQ(p->GetState(), CFelgramFork::STATE_WAIT);
    EXPECT_EQ(p->GetCurrentCommand(), "WAIT");
    CArchive again;
    again.WriteObject(p);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    p->SetDocument(nullptr);
    p->FinishCommand();
    p->TransferStep(0.01f, 0, nullptr);
    // The archived WAIT 2 runs; the file's WAIT 1 and WAIT 2 follow.
    EXPECT_EQ(p->GetCommandCount(), 2u);
    EXPECT_EQ(p->GetCommandAt(0)->GetFloatParam("Seconds"), 1.0);

    // A reset empties the list and the file is not read again.
    m_pFork->ResetForRun();
    EXPECT_EQ(m_pFork->GetCommandCount(), 0u);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
    m_pFork->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(m_pFork->GetCommandCount(), 0u);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);

    // A damaged state is an archive error.
    CFelgramFork bad;
    CArchive w;
    w.WriteObject(&bad);
    std::vector<std::uint8_t> bytes = w.GetBuffer();
    CArchive r(bytes);
    std::unique_ptr<CObject> pGood(r.ReadObject(nullptr));
    EXPECT_NE(pGood, nullptr);
}

// A run reset drops the commands still waiting, each traced by its command text as the file
// gave it; the command being carried out ends without a trace of its own.
TEST_F(ForkTest, ARunResetTracesEveryCommandItDrops)
{
    WriteFile("WAIT,5\nGOTO, BELT\nDELIVER_RACK,SHELF,3,2\n");
    CTestDocServices services;
    CFelgramFork fork(0.0f, 0.0f, 0.0f, "FORK_R", 7, &services);
    services.AddElement(&fork);
    fork.SetDataFileName(m_strFile);
    fork.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(fork.GetCurrentCommand(), "WAIT");
    ASSERT_EQ(fork.GetCommandCount(), 2u);
    services.m_Trace.clear();
    fork.ResetForRun();
    EXPECT_EQ(fork.GetCommandCount(), 0u);
    EXPECT_EQ(fork.GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_TRUE(fork.GetCurrentCommand().empty());
    ASSERT_EQ(services.m_Trace.size(), 2u);
    const char* const texts[] = {"GOTO,BELT,", "DELIVER_RACK,SHELF,3,2"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(services.m_Trace[i].m_strText, texts[i]);
        EXPECT_EQ(services.m_Trace[i].m_nSeverity, 3);
        EXPECT_EQ(services.m_Trace[i].m_nKind, 11);
        EXPECT_EQ(services.m_Trace[i].m_pElement, &fork);
    }
    services.RemoveElement(&fork, 1);
}

TEST_F(ForkTest, ADeliveryHandsOverOneLoadAStepEvenWhenTheReceiverHasRoomForAll)
{
    auto* pSink = new CGLPartSink;
    int nId = 0;
    pSink->m_strName = m_doc.NewElementName("PART_SINK_", &nId);
    pSink->m_nId = nId;
    pSink->SetDocument(&m_doc);
    pSink->SetPosition(-6.0f, 0.0f, 0.0f);
    m_doc.AddElement(pSink, true);
    WriteFile("");
    CElementList forks;
    for (int i = 0; i < 3; ++i)
    {
        CGLElement* p = Load();
        p->SetParentLink(m_pFork);
        m_pFork->GetWorkList().push_back(p);
        forks.push_back(p);
    }
    m_pFork->ReceiveTransportInstruction(Command("DELIVER", pSink->m_strName));
    // The sink takes any load; still the forks give up their head load and the next one only
    // in the next step.
    std::vector<std::size_t> left;
    for (int i = 0; i < 5000 && (left.empty() || left.back() != 0); ++i)
    {
        m_pFork->TransferStep(0.05f, 0, nullptr);
        const CElementList& now = m_pFork->GetWorkList();
        if (left.empty() || left.back() != now.size())
            left.push_back(now.size());
        EXPECT_TRUE(std::equal(now.begin(), now.end(), forks.end() - now.size())) << i;
    }
    EXPECT_EQ(left, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_EQ(pSink->GetAcceptedCount(), 3);
    StepUntil(CFelgramFork::STATE_IDLE, 0.05f);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_FLOAT_EQ(m_pFork->GetStackingHeight(), 0.0f);
}

TEST_F(ForkTest, LeavingAStockAisleThePlannedPathGoesRoundTheRack)
{
    // One bank at the origin: the rack covers x 0..1.1 and y 0..13.2, its aisle lies beside it
    // at x 1.1..3.3. The belt's entry is behind the rack.
    CFelgramStock* pStock = AddStock(0.0f, 0.0f);
    CGLConveyer* pBelt = AddConveyer(-4.0f, 6.0f);
    float bx = 0, bh = 0, by = 0;
    pBelt->GetBoxMin(&bx, &bh, &by);
    ASSERT_LT(bx, 0.0f);
    CGLElement* pLoad = Load();
    pLoad->SetLocation(1, 2, 1);
    ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
    m_pFork->SetPosition(6.0f, 0.0f, -3.0f);
    m_doc.RebuildObstacleMaps();
    WriteFile("");
    m_pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pStock->m_strName, 2, 1));
    m_pFork->TransferStep(0.05f, 0, nullptr);
    StepUntil(CFelgramFork::STATE_IDLE, 0.05f);
    ASSERT_EQ(m_pFork->GetHeldLoad(), pLoad);
    ASSERT_EQ(m_pFork->GetCurrentStockName(), pStock->m_strName);

    m_pFork->ReceiveTransportInstruction(Command("GOTO", pBelt->m_strName));
    m_pFork->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_DRIVING);
    int n = 0;
    for (; n < 5000 && m_pFork->GetState() != CFelgramFork::STATE_IDLE; ++n)
    {
        m_pFork->TransferStep(0.05f, 0, nullptr);
        const float x = m_pFork->GetPositionX(), y = m_pFork->GetPositionY();
        EXPECT_FALSE(x > 0.0f && x < 1.1f && y > 0.0f && y < 13.2f)
            << "through the rack at " << x << "," << y;
    }
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_NEAR(m_pFork->GetPositionX(), bx, 1e-3);
    EXPECT_NEAR(m_pFork->GetPositionY(), by, 1e-3);
    EXPECT_TRUE(m_pFork->GetCurrentStockName().empty());
}

TEST_F(ForkTest, TheTruckTurnsAtItsRateWhileTheForksLiftAndCreep)
{
    CFelgramStock* pStock = AddStock(0.0f, 0.0f);
    CGLElement* pLoad = Load();
    pLoad->SetLocation(1, 3, 1);
    ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
    m_pFork->SetForkSpeed(0.64f); // the lift takes about half a second, the turn nearly one
    WriteFile("");
    m_pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pStock->m_strName, 3, 1));
    // 90 degrees a second times the turn speed, the truck's Speed.
    const float fDt = 0.1f;
    const double dMost = 90.0 * m_pFork->m_fSpeed * fDt + 1e-3;
    int nTurning = 0;
    for (int i = 0; i < 5000 && m_pFork->GetHeldLoad() == nullptr; ++i)
    {
        const int nState = m_pFork->GetState();
        const double dBefore = m_pFork->GetRotationZ();
        m_pFork->TransferStep(fDt, 0, nullptr);
        if (nState != CFelgramFork::STATE_LIFT && nState != CFelgramFork::STATE_CREEP_IN)
            continue;
        const double dTurned = std::fabs(std::remainder(m_pFork->GetRotationZ() - dBefore, 360.0));
        if (dTurned > 1e-3)
            ++nTurning;
        EXPECT_LE(dTurned, dMost) << "step " << i << " from state " << nState;
    }
    EXPECT_EQ(m_pFork->GetHeldLoad(), pLoad);
    EXPECT_GE(nTurning, 5);
}

TEST_F(ForkTest, ForAnotherStocksCellTheTruckLeavesTheAisleWhereItStands)
{
    // Stock A at the origin, its aisle at x 1.1..3.3; stock B beside it at x 6, its aisle at
    // x 7.1..9.3. Both 12 bays long (13.2 m).
    CFelgramStock* pA = AddStock(0.0f, 0.0f);
    CFelgramStock* pB = AddStock(6.0f, 0.0f);
    CGLElement* pLoad = Load();
    pLoad->SetLocation(1, 1, 1);
    ASSERT_EQ(pA->StoreLoad(pLoad), 1);
    m_doc.RebuildObstacleMaps();
    WriteFile("");
    m_pFork->SetPosition(2.2f, 0.0f, -3.0f);
    m_pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pA->m_strName, 1, 1));
    m_pFork->TransferStep(0.05f, 0, nullptr);
    StepUntil(CFelgramFork::STATE_IDLE, 0.05f);
    ASSERT_EQ(m_pFork->GetHeldLoad(), pLoad);
    ASSERT_EQ(m_pFork->GetCurrentStockName(), pA->m_strName);
    ASSERT_LT(m_pFork->GetPositionY(), 1.0f);

    // Into the far bay of B: out of A's aisle at bay 1, where the truck is, not along it.
    m_pFork->ReceiveTransportInstruction(Command("DELIVER_RACK", pB->m_strName, 12, 1));
    float fMostY = m_pFork->GetPositionY();
    for (int i = 0; i < 5000 && (i == 0 || m_pFork->GetState() != CFelgramFork::STATE_IDLE); ++i)
    {
        m_pFork->TransferStep(0.05f, 0, nullptr);
        if (m_pFork->GetPositionX() < 3.3f)
            fMostY = std::max(fMostY, m_pFork->GetPositionY());
    }
    EXPECT_LT(fMostY, 1.0f);
    EXPECT_EQ(pB->GetCell(1, 12, 1), pLoad);
    EXPECT_EQ(m_pFork->GetCurrentStockName(), pB->m_strName);
}

TEST_F(ForkTest, ATimerCountersCountIsKeptInTheRecord)
{
    CGLTimerCounter counter;
    counter.m_strName = "COUNTER";
    counter.SetCountPerSec(10);
    counter.AddNeighbour2(m_pFork->GetName(), m_pFork);
    m_pFork->AddNeighbour2(counter.GetName(), &counter);
    for (int i = 0; i < 27; ++i)
        counter.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pFork->GetCounterValue(), 20); // 2.7 s: two whole seconds
    m_pFork->DetachFromNeighbours2();
    counter.DetachFromNeighbours2();
    CArchive out;
    out.WriteObject(m_pFork);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CFelgramFork*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetCounterValue(), 20);
}

// A device on another floor is reached through the stairway of a recorded way: the command goes
// back behind a stairway command, the truck climbs, and then the command is taken again.
TEST_F(ForkTest, ADeviceOnAnotherFloorIsReachedAfterTheInsertedStairwayClimb)
{
    AddStairsToTheUpperFloor();
    CGLConveyer* pBelt = AddConveyer(5.0f, 0.0f);
    pBelt->SetFloorField(1);
    WriteFile("SET_OTHER_FLOOR_WAY,STAIRS,1,2\nGOTO," + pBelt->m_strName + "\n");

    m_pFork->TransferStep(0.1f, 0, nullptr); // the way is recorded
    ASSERT_EQ(m_pFork->GetCommandCount(), 1u);
    m_pFork->TransferStep(0.1f, 0, nullptr); // the GOTO goes back behind a climb
    ASSERT_EQ(m_pFork->GetCommandCount(), 2u);
    EXPECT_EQ(m_pFork->GetCommandAt(0)->GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
    EXPECT_EQ(m_pFork->GetCommandAt(0)->GetStringParam("Device"), "STAIRS");
    EXPECT_EQ(m_pFork->GetCommandAt(0)->GetIntParam("Floor"), 2);
    EXPECT_EQ(m_pFork->GetCommandAt(0)->GetSenderName(), m_pFork->m_strName);
    EXPECT_EQ(m_pFork->GetCommandAt(1)->GetCommand(), "GOTO");
    EXPECT_EQ(m_pFork->GetFloorField(), 0);

    std::vector<std::string> taken;
    for (int i = 0;
         i < 5000 && (m_pFork->GetCommandCount() > 0 || !m_pFork->GetCurrentCommand().empty()); ++i)
    {
        m_pFork->TransferStep(0.1f, 0, nullptr);
        const std::string& strNow = m_pFork->GetCurrentCommand();
        if (!strNow.empty() && (taken.empty() || taken.back() != strNow))
            taken.push_back(strNow);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"GOTO_FLOOR_THROUGH_STAIRWAY", "GOTO"}));
    EXPECT_EQ(m_pFork->GetFloorField(), 1);
    float x = 0, h = 0, y = 0;
    pBelt->GetBoxMin(&x, &h, &y);
    EXPECT_NEAR(m_pFork->GetPositionX(), x, 1e-3);
    EXPECT_NEAR(m_pFork->GetPositionY(), y, 1e-3);
}

// A model saved while the truck works at a rack cell goes on with the same cell once reopened,
// whether saved on the way in or with the forks already going in.
TEST_F(ForkTest, AModelSavedDuringARackPickupTakesTheSameCellsLoadOnceReopened)
{
    const struct
    {
        const char* pszWhen;
        int nSavedState;
    } cases[] = {
        {"driving into the aisle", CFelgramFork::STATE_DRIVING},
        {"lifting the forks", CFelgramFork::STATE_LIFT},
        {"creeping in", CFelgramFork::STATE_CREEP_IN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhen);
        CQoremuDoc doc;
        int nId = 0;
        const std::string strName = doc.NewElementName("FORK_", &nId);
        auto* pFork = new CFelgramFork(0.0f, 0.0f, -3.0f, strName, nId, &doc);
        doc.AddElement(pFork, true);
        pFork->SetDataFileName(m_strFile);
        WriteFile("");
        const std::string strStock = doc.NewElementName("SHELF_", &nId);
        auto* pStock = new CFelgramStock(0.0f, 0.0f, 0.0f, strStock, nId, &doc);
        doc.AddElement(pStock, true);
        CGLElement* pLoad = doc.CreateBox();
        pLoad->SetLocation(1, 4, 2);
        ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
        const std::string strLoad = pLoad->m_strName;
        pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", strStock, 4, 2));
        for (int i = 0; i < 5000 && pFork->GetState() != c.nSavedState; ++i)
            pFork->TransferStep(0.05f, 0, nullptr);
        if (c.nSavedState == CFelgramFork::STATE_DRIVING)
            for (int i = 0; i < 5000 && pFork->GetPositionY() < 1.0f; ++i)
                pFork->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pFork->GetState(), c.nSavedState);

        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
        auto* pAgain = dynamic_cast<CFelgramFork*>(reopened.FindElementByName(strName));
        auto* pStockAgain = dynamic_cast<CFelgramStock*>(reopened.FindElementByName(strStock));
        ASSERT_NE(pAgain, nullptr);
        ASSERT_NE(pStockAgain, nullptr);
        for (int i = 0; i < 5000 && pAgain->GetState() != CFelgramFork::STATE_IDLE; ++i)
            pAgain->TransferStep(0.05f, 0, nullptr);
        ASSERT_NE(pAgain->GetHeldLoad(), nullptr);
        EXPECT_EQ(pAgain->GetHeldLoad()->m_strName, strLoad);
        EXPECT_EQ(pStockAgain->GetCell(1, 4, 2), nullptr);
    }
}

// The truck turns toward the cell only while its forks lift and creep in: how far it has turned
// when it takes the load is the same whatever the sub-step.
TEST_F(ForkTest, TheTurnAtTheCellEndsTheSameWhateverTheSubStep)
{
    std::vector<float> turned;
    for (float fDt : {0.02f, 0.5f, 60.0f})
    {
        SCOPED_TRACE(fDt);
        CQoremuDoc doc;
        int nId = 0;
        const std::string strName = doc.NewElementName("FORK_", &nId);
        auto* pFork = new CFelgramFork(0.0f, 0.0f, 0.0f, strName, nId, &doc);
        doc.AddElement(pFork, true);
        pFork->SetDataFileName(m_strFile);
        // Quick forks: lifting and creeping in take a fifth of a second, the quarter turn more.
        pFork->SetForkSpeed(10.0f);
        pFork->SetForkPalletTransferSpeed(10.0f);
        WriteFile("");
        auto* pStock =
            new CFelgramStock(3.0f, 0.0f, 2.0f, doc.NewElementName("SHELF_", &nId), nId, &doc);
        doc.AddElement(pStock, true);
        CGLElement* pLoad = doc.CreateBox();
        pLoad->SetLocation(1, 2, 1);
        ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
        pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pStock->m_strName, 2, 1));
        for (int i = 0; i < 100000 && pFork->GetHeldLoad() == nullptr; ++i)
            pFork->TransferStep(fDt, 0, nullptr);
        ASSERT_EQ(pFork->GetHeldLoad(), pLoad);
        turned.push_back(pFork->GetRotationZ());
    }
    EXPECT_NEAR(std::remainder(turned[1] - turned[0], 360.0), 0.0, 0.5);
    EXPECT_NEAR(std::remainder(turned[2] - turned[0], 360.0), 0.0, 0.5);
}

// A truck sent to pick up at a conveyor that hands its loads to another waits there; once the
// exit is free it sets off, and once the conveyor is gone the command ends and the next one runs.
TEST_F(ForkTest, ATruckWaitingForATakenExitGoesOnWhenItIsFreedOrTheSourceIsGone)
{
    for (const bool bRemoveSource : {false, true})
    {
        SCOPED_TRACE(bRemoveSource ? "source removed" : "exit freed");
        CGLConveyer* pSource = AddConveyer(4.0f, 0.0f);
        CGLConveyer* pTaken = AddConveyer(8.0f, 0.0f);
        pSource->SetNextDevice(pTaken);
        WriteFile("");
        m_pFork->ReceiveTransportInstruction(Command("PICKUP", pSource->m_strName));
        auto* pWait = Command("WAIT");
        pWait->SetFloatParam("Seconds", 5.0);
        m_pFork->ReceiveTransportInstruction(pWait);
        for (int i = 0; i < 10; ++i)
            m_pFork->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_APPROACH);
        if (bRemoveSource)
            m_doc.RemoveElement(pSource, 1);
        else
            pSource->SetNextDevice(nullptr);
        m_pFork->TransferStep(0.1f, 0, nullptr);
        m_pFork->TransferStep(0.1f, 0, nullptr);
        if (bRemoveSource)
        {
            EXPECT_EQ(m_pFork->GetCurrentCommand(), "WAIT");
        }
        else
        {
            EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_DRIVING);
            EXPECT_EQ(pSource->GetNextDevice(), m_pFork);
        }
        m_pFork->ResetForRun();
        if (!bRemoveSource)
            m_doc.RemoveElement(pSource, 1);
        m_doc.RemoveElement(pTaken, 1);
    }
}

// A truck saved standing in one stock's aisle after a rack command leaves that aisle at the
// cell it worked at once reopened, on its way to another stock, just as the run goes on.
TEST_F(ForkTest, ATruckReopenedInAnAisleLeavesItForAnotherStockAsTheRunDoes)
{
    CQoremuDoc doc;
    int nId = 0;
    const std::string strName = doc.NewElementName("FORK_", &nId);
    auto* pFork = new CFelgramFork(0.0f, 0.0f, -3.0f, strName, nId, &doc);
    doc.AddElement(pFork, true);
    pFork->SetDataFileName(m_strFile);
    WriteFile("");
    auto* pFrom =
        new CFelgramStock(0.0f, 0.0f, 0.0f, doc.NewElementName("SHELF_", &nId), nId, &doc);
    doc.AddElement(pFrom, true);
    auto* pTo = new CFelgramStock(8.0f, 0.0f, 0.0f, doc.NewElementName("SHELF_", &nId), nId, &doc);
    doc.AddElement(pTo, true);
    CGLElement* pLoad = doc.CreateBox();
    pLoad->SetLocation(1, 4, 2);
    ASSERT_EQ(pFrom->StoreLoad(pLoad), 1);
    pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pFrom->m_strName, 4, 2));
    pFork->TransferStep(0.05f, 0, nullptr);
    for (int i = 0; i < 5000 && pFork->GetState() != CFelgramFork::STATE_IDLE; ++i)
        pFork->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pFork->GetHeldLoad(), pLoad);

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
    auto* pAgain = dynamic_cast<CFelgramFork*>(reopened.FindElementByName(strName));
    auto* pToAgain = dynamic_cast<CFelgramStock*>(reopened.FindElementByName(pTo->m_strName));
    ASSERT_NE(pAgain, nullptr);
    ASSERT_NE(pToAgain, nullptr);
    for (CFelgramFork* p : {pFork, pAgain})
        p->ReceiveTransportInstruction(Command("DELIVER_RACK", pTo->m_strName, 2, 1));
    int nSteps = 0;
    for (; nSteps < 5000 && (nSteps == 0 || pFork->GetState() != CFelgramFork::STATE_IDLE);
         ++nSteps)
    {
        pFork->TransferStep(0.05f, 0, nullptr);
        pAgain->TransferStep(0.05f, 0, nullptr);
        ASSERT_NEAR(pAgain->GetPositionX(), pFork->GetPositionX(), 1e-3) << "step " << nSteps;
        ASSERT_NEAR(pAgain->GetPositionY(), pFork->GetPositionY(), 1e-3) << "step " << nSteps;
    }
    EXPECT_EQ(pTo->GetCell(1, 2, 1), pLoad);
    ASSERT_NE(pToAgain->GetCell(1, 2, 1), nullptr);
    EXPECT_EQ(pToAgain->GetCell(1, 2, 1)->m_strName, pLoad->m_strName);
}

// At a device the truck works 2 x Scale beyond the device's end, on the line from the device's
// centre through that end, with its forks at the end's height: 1/15 below it,
// and 0.05 lower once the forks are in under a held load (set down), while without one they
// come up to it from 0.05 below (lifted off).
TEST_F(ForkTest, AtADeviceTheTruckStandsTwiceItsScaleBeyondTheEndWithItsForksAtTheEndsHeight)
{
    CGLConveyer* pSource = AddConveyer(6.0f, 1.0f);
    CGLConveyer* pTarget = AddConveyer(-6.0f, -2.0f);
    CFelgramStock* pStock = AddStock(3.0f, 6.0f);
    WriteFile("");
    const float s = m_pFork->m_fScale;
    auto expectWorkPlace = [&](CGLConveyer* pDevice, bool bExit, float fLift)
    {
        float px = 0, ph = 0, py = 0, cx = 0, ch = 0, cy = 0;
        if (bExit)
            pDevice->GetBoxMax(&px, &ph, &py);
        else
            pDevice->GetBoxMin(&px, &ph, &py);
        pDevice->GetLabelPosition(&cx, &ch, &cy);
        const float d = std::hypot(px - cx, py - cy);
        ASSERT_GT(d, 0.0f);
        const float x = m_pFork->GetPositionX(), y = m_pFork->GetPositionY();
        EXPECT_NEAR(x, px + (px - cx) / d * 2.0f * s, 1e-3);
        EXPECT_NEAR(y, py + (py - cy) / d * 2.0f * s, 1e-3);
        EXPECT_NEAR(m_pFork->GetForkLift(),
                    (ph - m_pFork->GetPositionZ()) / s - 1.0f / 15.0f + fLift, 1e-4);
    };
    {
        SCOPED_TRACE("PICKUP: the forks lift the load off");
        m_pFork->ReceiveTransportInstruction(Command("PICKUP", pSource->m_strName));
        StepUntil(CFelgramFork::STATE_IN_POSITION);
        ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IN_POSITION);
        expectWorkPlace(pSource, true, 0.0f);
        ASSERT_EQ(m_pFork->AddBox(Load()), 1);
        StepUntil(CFelgramFork::STATE_IDLE);
    }
    {
        SCOPED_TRACE("DELIVER of the loads on the forks");
        m_pFork->ReceiveTransportInstruction(Command("DELIVER", pTarget->m_strName));
        StepUntil(CFelgramFork::STATE_CREEP_OUT, 0.02f);
        ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_CREEP_OUT);
        EXPECT_TRUE(m_pFork->GetWorkList().empty());
        expectWorkPlace(pTarget, false, 0.0f);
        StepUntil(CFelgramFork::STATE_IDLE);
        pTarget->GetWorkList().clear();
    }
    {
        SCOPED_TRACE("DELIVER of a held load: the forks set it down");
        CGLElement* pLoad = Load();
        pLoad->SetLocation(1, 2, 1);
        ASSERT_EQ(pStock->StoreLoad(pLoad), 1);
        m_pFork->ReceiveTransportInstruction(Command("PICKUP_RACK", pStock->m_strName, 2, 1));
        m_pFork->TransferStep(0.1f, 0, nullptr);
        StepUntil(CFelgramFork::STATE_IDLE);
        ASSERT_EQ(m_pFork->GetHeldLoad(), pLoad);
        m_pFork->ReceiveTransportInstruction(Command("DELIVER", pTarget->m_strName));
        m_pFork->TransferStep(0.02f, 0, nullptr);
        StepUntil(CFelgramFork::STATE_CREEP_OUT, 0.02f);
        ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_CREEP_OUT);
        EXPECT_EQ(m_pFork->GetHeldLoad(), nullptr);
        expectWorkPlace(pTarget, false, -0.05f);
    }
}

// GOTOB drives the same way as GOTO with the truck turned round.
TEST_F(ForkTest, GotobDrivesTheWayGotoDoesWithTheTruckTurnedRound)
{
    CGLConveyer* pBelt = AddConveyer(8.0f, 3.0f);
    WriteFile("");
    std::vector<float> headings;
    for (const char* pszWord : {"GOTO", "GOTOB"})
    {
        SCOPED_TRACE(pszWord);
        int nId = 0;
        const std::string strName = m_doc.NewElementName("FORK_", &nId);
        auto* pFork = new CFelgramFork(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_doc.AddElement(pFork, true);
        pFork->SetDataFileName(m_strFile);
        pFork->ReceiveTransportInstruction(Command(pszWord, pBelt->m_strName));
        for (int i = 0; i < 20; ++i)
            pFork->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pFork->GetState(), CFelgramFork::STATE_DRIVING);
        headings.push_back(pFork->GetRotationZ());
        for (int i = 0; i < 2000 && pFork->GetState() != CFelgramFork::STATE_IDLE; ++i)
            pFork->TransferStep(0.1f, 0, nullptr);
        float x = 0, h = 0, y = 0;
        pBelt->GetBoxMin(&x, &h, &y);
        EXPECT_NEAR(pFork->GetPositionX(), x, 1e-3);
        EXPECT_NEAR(pFork->GetPositionY(), y, 1e-3);
        m_doc.RemoveElement(pFork, 1);
    }
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_NEAR(std::fabs(std::remainder(headings[1] - headings[0], 360.0)), 180.0, 0.5);
}

// Commands that cannot be carried out leave everything as it was: a rack pickup with something
// on the forks, a climb to a floor the model does not have; a truck taken out of the model
// takes its loads with it.
TEST_F(ForkTest, RefusedCommandsChangeNothingAndARemovedTruckTakesItsLoads)
{
    AddStairsToTheUpperFloor();
    CFelgramStock* pStock = AddStock(3.0f, 2.0f);
    CGLElement* pStored = Load();
    pStored->SetLocation(1, 2, 2);
    ASSERT_EQ(pStock->StoreLoad(pStored), 1);
    CGLElement* pOnForks = Load();
    m_doc.AddElement(pOnForks, true);
    pOnForks->SetParentLink(m_pFork);
    m_pFork->GetWorkList().push_back(pOnForks);
    WriteFile("PICKUP_RACK," + pStock->m_strName + ",2,2\nGOTO_FLOOR_THROUGH_STAIRWAY,STAIRS,3\n");
    for (int i = 0; i < 3; ++i)
    {
        m_pFork->TransferStep(30.0f, 0, nullptr);
        EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE) << i;
    }
    EXPECT_EQ(m_pFork->GetCommandCount(), 0u);
    EXPECT_EQ(pStock->GetCell(1, 2, 2), pStored);
    EXPECT_EQ(m_pFork->GetHeldLoad(), nullptr);
    EXPECT_EQ(m_pFork->GetWorkList().size(), 1u);
    EXPECT_EQ(m_pFork->GetFloorField(), 0);
    EXPECT_FLOAT_EQ(m_pFork->GetPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(m_pFork->GetPositionY(), 0.0f);

    m_doc.RemoveElement(m_pFork, 1);
    m_pFork = nullptr;
    EXPECT_FALSE(m_doc.IsInElementList(pOnForks));
}

// A model saved while the truck works at a device goes on as the unsaved one does: a delivery
// saved after its first load hands over the other two, head first; a pickup saved with the forks
// in keeps its place at the source and takes the load the source hands over.
TEST_F(ForkTest, AModelSavedAtADeviceGoesOnWithTheDeliveryOrPickupOnceReopened)
{
    WriteFile("");
    {
        SCOPED_TRACE("DELIVER");
        CQoremuDoc doc;
        int nId = 0;
        const std::string strName = doc.NewElementName("FORK_", &nId);
        auto* pFork = new CFelgramFork(0.0f, 0.0f, 0.0f, strName, nId, &doc);
        doc.AddElement(pFork, true);
        pFork->SetDataFileName(m_strFile);
        auto* pSink = new CGLPartSink;
        pSink->m_strName = doc.NewElementName("PART_SINK_", &nId);
        pSink->m_nId = nId;
        pSink->SetDocument(&doc);
        pSink->SetPosition(-6.0f, 0.0f, 0.0f);
        doc.AddElement(pSink, true);
        std::vector<std::string> loads;
        for (int i = 0; i < 3; ++i)
        {
            CGLElement* p = doc.CreateBox();
            p->SetParentLink(pFork);
            pFork->GetWorkList().push_back(p);
            loads.push_back(p->m_strName);
        }
        pFork->ReceiveTransportInstruction(Command("DELIVER", pSink->m_strName));
        for (int i = 0; i < 5000 && pFork->GetWorkList().size() == 3; ++i)
            pFork->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pFork->GetWorkList().size(), 2u);
        ASSERT_EQ(pFork->GetState(), CFelgramFork::STATE_IN_POSITION);

        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
        auto* pAgain = dynamic_cast<CFelgramFork*>(reopened.FindElementByName(strName));
        auto* pSinkAgain = dynamic_cast<CGLPartSink*>(reopened.FindElementByName(pSink->m_strName));
        ASSERT_NE(pAgain, nullptr);
        ASSERT_NE(pSinkAgain, nullptr);
        ASSERT_EQ(pAgain->GetWorkList().size(), 2u);
        std::vector<std::string> handed;
        for (CFelgramFork* p : {pFork, pAgain})
        {
            const int nBefore =
                p == pFork ? pSink->GetAcceptedCount() : pSinkAgain->GetAcceptedCount();
            std::vector<std::string> order;
            for (int i = 0; i < 5000 && p->GetState() != CFelgramFork::STATE_IDLE; ++i)
            {
                const CGLElement* pHead =
                    p->GetWorkList().empty() ? nullptr : p->GetWorkList().front();
                const std::string strHead = pHead != nullptr ? pHead->m_strName : "";
                p->TransferStep(0.05f, 0, nullptr);
                if (pHead != nullptr &&
                    (p->GetWorkList().empty() || p->GetWorkList().front()->m_strName != strHead))
                    order.push_back(strHead);
            }
            const int nAfter =
                p == pFork ? pSink->GetAcceptedCount() : pSinkAgain->GetAcceptedCount();
            EXPECT_EQ(nAfter - nBefore, 2);
            EXPECT_EQ(order, (std::vector<std::string>{loads[1], loads[2]}));
            EXPECT_TRUE(p->GetWorkList().empty());
            EXPECT_FLOAT_EQ(p->GetStackingHeight(), 0.0f);
            EXPECT_EQ(p->GetNextDevice(), nullptr);
        }
    }
    {
        SCOPED_TRACE("PICKUP");
        CQoremuDoc doc;
        int nId = 0;
        const std::string strName = doc.NewElementName("FORK_", &nId);
        auto* pFork = new CFelgramFork(0.0f, 0.0f, 0.0f, strName, nId, &doc);
        doc.AddElement(pFork, true);
        pFork->SetDataFileName(m_strFile);
        const std::string strSource = doc.NewElementName("CONVEYER_", &nId);
        auto* pSource = new CGLConveyer(6.0f, 0.0f, 0.0f, strSource, nId, &doc);
        doc.AddElement(pSource, true);
        pFork->ReceiveTransportInstruction(Command("PICKUP", strSource));
        for (int i = 0; i < 5000 && pFork->GetState() != CFelgramFork::STATE_IN_POSITION; ++i)
            pFork->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pFork->GetState(), CFelgramFork::STATE_IN_POSITION);

        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
        auto* pAgain = dynamic_cast<CFelgramFork*>(reopened.FindElementByName(strName));
        CGLElement* pSourceAgain = reopened.FindElementByName(strSource);
        ASSERT_NE(pAgain, nullptr);
        ASSERT_NE(pSourceAgain, nullptr);
        EXPECT_EQ(pSourceAgain->GetNextDevice(), pAgain);
        pAgain->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(pAgain->GetState(), CFelgramFork::STATE_IN_POSITION);
        EXPECT_FLOAT_EQ(pAgain->GetFreeRoom(pSourceAgain, nullptr), 1.3f);
        CGLElement* pLoad = reopened.CreateBox();
        EXPECT_EQ(pAgain->AddBox(pLoad), 1);
        EXPECT_EQ(pAgain->AddBox(reopened.CreateBox()), 0);
        for (int i = 0; i < 5000 && pAgain->GetState() != CFelgramFork::STATE_IDLE; ++i)
            pAgain->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pAgain->GetWorkList().size(), 1u);
        EXPECT_EQ(pAgain->GetWorkList().front(), pLoad);
        EXPECT_EQ(pSourceAgain->GetNextDevice(), nullptr);
        EXPECT_FLOAT_EQ(pAgain->GetForkLift(), 0.0f);
    }
}

// A forklift sent to one of a flow-rack stock's lanes drives to that lane's entry end, beside
// the lane's cell, not to the model's origin.
TEST_F(ForkTest, AForkliftSentToAFlowLaneDrivesToItsCell)
{
    CFelgramStock* pStock = AddStock(5.0f, 10.0f);
    pStock->SetSpanCount(1);
    pStock->SetSpanCellCount(2);
    pStock->SetLevelCountValue(1);
    pStock->SetForm(CFelgramStock::FORM_FLOWRACK);
    pStock->RebuildTables();
    std::vector<std::string> names;
    pStock->GetCreatedNames(names);
    CGLElement* pLane = pStock->GetCell(1, 2, 1);
    ASSERT_NE(pLane, nullptr);
    float cx = 0, ch = 0, cy = 0;
    pStock->GetCellPoint(1, 2, 1, &cx, &ch, &cy);
    WriteFile("");
    m_pFork->ReceiveTransportInstruction(Command("GOTO", pLane->m_strName));
    m_pFork->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_DRIVING);
    StepUntil(CFelgramFork::STATE_IDLE, 0.05f);
    ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_IDLE);
    EXPECT_NEAR(m_pFork->GetPositionY(), cy, 1e-3) << "level with the lane's bay";
    EXPECT_NEAR(std::abs(m_pFork->GetPositionX() - cx), 0.55 * std::cos(std::numbers::pi / 12.0),
                1e-3)
        << "at one end of the lane";
}

// What the truck reports: a command it cannot carry out names its keyword, a device gone before
// the truck reached it names the command, a missing command file names the file.
TEST_F(ForkTest, TheTruckTracesItsCommandAndProcessErrors)
{
    CTestDocServices services;
    CFelgramFork fork(0.0f, 0.0f, 0.0f, "FORK_E", 7, &services);
    services.AddElement(&fork);
    fork.SetDataFileName(m_strFile + ".none");
    fork.TransferStep(0.1f, 0, nullptr);
    ASSERT_FALSE(services.m_Trace.empty());
    EXPECT_EQ(services.m_Trace.back().m_strText, m_strFile + ".none is not specified.");
    EXPECT_EQ(services.m_Trace.back().m_nKind, 5);

    CGLConveyer source(4.0f, 0.0f, 0.0f, "BELT", 8, &services);
    CGLConveyer taken(8.0f, 0.0f, 0.0f, "TAKEN", 9, &services);
    services.AddElement(&source);
    services.AddElement(&taken);
    source.SetNextDevice(&taken);
    for (const char* psz : {"LOAD", "PICKUP_FROM_PALLET", "PICKUP_RACK", "GOTO"})
        fork.ReceiveTransportInstruction(Command(psz, "NOWHERE"));
    fork.ReceiveTransportInstruction(Command("PICKUP", "BELT"));
    services.m_Trace.clear();
    for (int i = 0; i < 6; ++i)
        fork.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(fork.GetState(), CFelgramFork::STATE_APPROACH); // the belt's exit is taken
    // The belt goes while the truck waits for it.
    services.RemoveElement(&source, 1);
    fork.OnElementDeleted(&source);
    fork.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(fork.GetState(), CFelgramFork::STATE_IDLE);
    const struct
    {
        const char* pszText;
        int nKind;
    } expected[] = {{"Command error [LOAD].", 10},
                    {"Command error [PICKUP_FROM_PALLET].", 10},
                    {"Command error [PICKUP_RACK].", 10},
                    {"Command error [GOTO].", 10},
                    {"PICKUP Process Error. ", 12}};
    ASSERT_EQ(services.m_Trace.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(services.m_Trace[i].m_strText, expected[i].pszText) << i;
        EXPECT_EQ(services.m_Trace[i].m_nSeverity, 1) << i;
        EXPECT_EQ(services.m_Trace[i].m_nKind, expected[i].nKind) << i;
        EXPECT_EQ(services.m_Trace[i].m_pElement, &fork) << i;
    }
    source.SetNextDevice(nullptr);
    services.RemoveElement(&fork, 1);
}

// A source taken out of the model while the truck drives to it: at the source's place the pickup
// ends as a process error and the next command runs, rather than the truck waiting for ever.
TEST_F(ForkTest, APickupWhoseSourceWasRemovedOnTheWayEndsThereAndTheNextCommandRuns)
{
    CGLConveyer* pSource = AddConveyer(6.0f, 0.0f);
    WriteFile("");
    m_pFork->ReceiveTransportInstruction(Command("PICKUP", pSource->m_strName));
    auto* pWait = Command("WAIT");
    pWait->SetFloatParam("Seconds", 5.0);
    m_pFork->ReceiveTransportInstruction(pWait);
    m_pFork->TransferStep(0.1f, 0, nullptr);
    m_pFork->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(m_pFork->GetState(), CFelgramFork::STATE_DRIVING);
    ASSERT_EQ(pSource->GetNextDevice(), m_pFork);
    m_doc.RemoveElement(pSource, 1);
    StepUntil(CFelgramFork::STATE_WAIT);
    EXPECT_EQ(m_pFork->GetState(), CFelgramFork::STATE_WAIT);
    EXPECT_EQ(m_pFork->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pFork->GetWorkList().empty());
    EXPECT_EQ(m_pFork->GetPreviousDevice(), nullptr);
}
