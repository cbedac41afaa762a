// The serial robot's cell run through the document: a controller played by the test on the
// master side of a pseudo-terminal starts the robot and sends position records; each box the
// source makes is picked off the conveyor and set down on the pallet where its record says, the
// rest wait for further records. In link mode 1 the robot never opens its port and places every
// box plainly.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSource.h"
#include "devices/vehicles/SerialRobot.h"
#include "devices/vehicles/SerialRobotLink.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPort = 44; // "COM44": the row this test puts in the port table

std::string Framed(const std::string& strBody)
{
    return std::string(1, robotlink::STX) + strBody + std::string(1, robotlink::CR);
}

// A position record of job type 2: the axis fields from byte 18 in millimetres.
std::string PositionRecord(double dX, double dY, double dRz)
{
    std::string s(90, ' ');
    s[0] = robotlink::STX;
    s[3] = 'C';
    s[8] = '2';
    const double ad[6] = {dX, dY, 0.0, 0.0, 0.0, dRz};
    for (int i = 0; i < 6; ++i)
    {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%+9.1f", ad[i]);
        s.replace(18 + 9 * i, 9, sz);
    }
    s.back() = robotlink::CR;
    return s;
}

void StartRun(CQoremuDoc& doc)
{
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
}

struct CLogFolder
{
    CLogFolder()
        : strPath(qpath::CreateTempFolder("serialcell")),
          pCurrent(std::make_unique<CScopedCurrentFolder>(strPath))
    {
    }
    ~CLogFolder()
    {
        pCurrent.reset();
        std::error_code ec;
        std::filesystem::remove_all(strPath, ec);
    }
    std::string strPath;
    std::unique_ptr<CScopedCurrentFolder> pCurrent; // the devices' logs go to the current folder
};
} // namespace

TEST(SerialRobotCell, BoxesLandOnThePalletAtThePositionsTheControllerSends)
{
    RegisterAllClasses();
    CLogFolder log;
    CPtyHost controller(kPort);
    CQoremuDoc built;
    BuildSerialRobotCellModel(built, kPort - 1, 0);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes); // reads back byte-identical
    auto* pRobot = FirstElementOf<CGLCommRobot>(doc);
    auto* pPallet = FirstElementOf<CGLPallet>(doc);
    auto* pSource = FirstElementOf<CGLPartSource>(doc);
    ASSERT_TRUE(pRobot && pPallet && pSource);
    StartRun(doc);

    // Start and three places along the pallet; corner 0 of a 1.2 x 1.0 pallet puts (x, y) at
    // (x - 0.6, 0.5 - y).
    controller.Send(Framed("00#") + PositionRecord(200, 300, 0) + PositionRecord(600, 300, 90) +
                    PositionRecord(1000, 300, 0));
    std::string strReplies;
    for (int nSecond = 0; nSecond < 200; ++nSecond)
    {
        doc.SimulationStep();
        strReplies += controller.Receive();
    }
    EXPECT_EQ(strReplies.substr(0, 20),
              Framed("=3D") + Framed("=3D") + Framed("=3D") + Framed("=3D"))
        << "the start and each record acknowledged";
    const CElementList& onPallet = pPallet->m_WorkList;
    ASSERT_EQ(onPallet.size(), 3u);
    ASSERT_GT(pPallet->GetDeckHeight(), 0.0f);
    const float ax[3] = {-0.4f, 0.0f, 0.4f}, arz[3] = {0.0f, 90.0f, 0.0f};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        CGLElement* pBox = onPallet[i];
        EXPECT_EQ(pBox->GetParentDevice(), pPallet);
        EXPECT_NEAR(pBox->GetLocalX(), ax[i], 1e-4);
        EXPECT_NEAR(pBox->m_fPositionY, 0.2f, 1e-4);
        EXPECT_NEAR(pBox->m_fPositionZ, -pPallet->GetDeckHeight(), 1e-4)
            << "the record's height 0 less the pallet's deck";
        EXPECT_NEAR(pBox->m_fRotationZ, arz[i], 1e-4);
        EXPECT_TRUE(pBox->HasBit(0x800000u)) << "placed at an explicit position";
    }
    EXPECT_GT(pSource->GetCurrentGenerationCount(), 3) << "later boxes wait for records";

    // Stopped with no place left; started again with a fourth record, the next waiting box
    // goes there.
    controller.Send(Framed("00#") + PositionRecord(600, 700, 0));
    for (int nSecond = 0; nSecond < 60; ++nSecond)
        doc.SimulationStep();
    ASSERT_EQ(onPallet.size(), 4u);
    EXPECT_NEAR(onPallet[3]->GetLocalX(), 0.0f, 1e-4);
    EXPECT_NEAR(onPallet[3]->m_fPositionY, -0.2f, 1e-4);
    doc.CloseDocument();
}

TEST(SerialRobotCell, LinkModeOneRunsHeadlessAndPlacesEveryBox)
{
    RegisterAllClasses();
    CLogFolder log;
    CQoremuDoc built;
    BuildSerialRobotCellModel(built, kPort - 1, 1);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    std::vector<std::size_t> counts;
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, bytes));
        auto* pPallet = FirstElementOf<CGLPallet>(doc);
        auto* pSource = FirstElementOf<CGLPartSource>(doc);
        ASSERT_TRUE(pPallet && pSource);
        StartRun(doc);
        for (int nSecond = 0; nSecond < 600; ++nSecond)
            doc.SimulationStep();
        EXPECT_GE(pPallet->m_WorkList.size(), 50u);
        EXPECT_LE(static_cast<long long>(pPallet->m_WorkList.size()),
                  pSource->GetCurrentGenerationCount());
        counts.push_back(pPallet->m_WorkList.size());
    }
    EXPECT_EQ(counts[0], counts[1]) << "two runs alike";
}

// A cell saved while its robot carries the first box and two position records wait, and opened
// again, goes on as the controller expects: the box being carried lands where its record says
// and the two waiting records place the next two boxes; nothing is sent again.
TEST(SerialRobotCell, ACellSavedWhileTheRobotCarriesABoxPlacesItAndTheWaitingRecords)
{
    RegisterAllClasses();
    CLogFolder log;
    CPtyHost controller(kPort);
    CQoremuDoc built;
    BuildSerialRobotCellModel(built, kPort - 1, 0);
    std::vector<std::uint8_t> saved;
    {
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        auto* pRobot = FirstElementOf<CGLCommRobot>(doc);
        ASSERT_NE(pRobot, nullptr);
        StartRun(doc);
        controller.Send(Framed("00#") + PositionRecord(200, 300, 0) + PositionRecord(600, 300, 90) +
                        PositionRecord(1000, 300, 0));
        int nSecond = 0;
        for (; nSecond < 100 && pRobot->GetHeldLoad() == nullptr; ++nSecond)
            doc.SimulationStep();
        ASSERT_NE(pRobot->GetHeldLoad(), nullptr);
        ASSERT_EQ(pRobot->GetPositionCount(), 2u);
        saved = WriteModelBytes(doc);
        doc.CloseDocument(); // the line is free for the opened copy
    }
    controller.Receive(); // the acknowledgements of the first run

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, saved, &strError)) << strError;
    auto* pPallet = FirstElementOf<CGLPallet>(copy);
    ASSERT_NE(pPallet, nullptr);
    copy.SetEndTime(0);
    copy.SetFixedStep(1.0);
    copy.SetMaxSubStep(0.1);
    copy.StartSimulation();
    for (int nSecond = 0; nSecond < 200; ++nSecond)
        copy.SimulationStep();
    const CElementList& onPallet = pPallet->m_WorkList;
    ASSERT_EQ(onPallet.size(), 3u);
    const float ax[3] = {-0.4f, 0.0f, 0.4f}, arz[3] = {0.0f, 90.0f, 0.0f};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(onPallet[i]->GetLocalX(), ax[i], 1e-4);
        EXPECT_NEAR(onPallet[i]->m_fPositionY, 0.2f, 1e-4);
        EXPECT_NEAR(onPallet[i]->m_fRotationZ, arz[i], 1e-4);
    }
    EXPECT_EQ(controller.Receive(), "") << "nothing more to acknowledge";
    copy.CloseDocument();
}

// The run reset stops the robot and forgets the positions the controller sent: after it the robot
// waits for a new start and new records, and does not set a box down at an old position.
TEST(SerialRobotCell, TheRunResetForgetsTheSentPositionsAndWaitsForANewStart)
{
    RegisterAllClasses();
    CLogFolder log;
    CPtyHost controller(kPort);
    CQoremuDoc built;
    BuildSerialRobotCellModel(built, kPort - 1, 0);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto* pRobot = FirstElementOf<CGLCommRobot>(doc);
    auto* pPallet = FirstElementOf<CGLPallet>(doc);
    ASSERT_TRUE(pRobot && pPallet);
    StartRun(doc);
    controller.Send(Framed("00#") + PositionRecord(200, 300, 0) + PositionRecord(600, 300, 90));
    doc.SimulationStep();
    ASSERT_EQ(pRobot->GetProtocolState(), '1');
    ASSERT_EQ(pRobot->GetPositionCount(), 2u);
    doc.OnSimulationReset();
    EXPECT_EQ(pRobot->GetProtocolState(), '4');
    EXPECT_EQ(pRobot->GetPositionCount(), 0u);
    StartRun(doc);
    for (int nSecond = 0; nSecond < 60; ++nSecond)
        doc.SimulationStep();
    EXPECT_TRUE(pPallet->m_WorkList.empty()) << "no start and no record since the reset";
    EXPECT_EQ(pRobot->GetState(), CGLRobot2::STATE_IDLE);
    doc.CloseDocument();
}
