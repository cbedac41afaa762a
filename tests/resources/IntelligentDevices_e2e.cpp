// The intelligent-device model run headless for 30 simulated minutes. Line 1: boxes become
// amounts in a flow device, a divider splits them 1 : 3 by the capacities of its two outlets and
// a sink device consumes both flows. Line 2: a device packs every two pieces into a folding
// container of cartons that a conveyor carries to a sink; with the barcode file on, its rows
// size the containers and set the conversion. A copy read back from the same bytes runs the same.
#include "control/batch/GLIntelligentDevice2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct SIntelligentRun
{
    std::vector<double> trace; // per second: the sink device's sum
    double dTaken = 0.0;       // pieces taken in by the first flow device
    double dNarrow = 0.0, dWide = 0.0, dSink = 0.0;
    int nContainers = 0;
    int nPacked = 0; // pieces in the containers that reached the sink
    float fContainerLength = 0.0f;
};

CGLIntelligentDevice2* Find(CQoremuDoc& doc, const std::string& strPrefix)
{
    for (CGLElement* p : doc.GetElements())
        if (p->m_strName.rfind(strPrefix, 0) == 0)
            if (auto* pDevice = dynamic_cast<CGLIntelligentDevice2*>(p))
                return pDevice;
    return nullptr;
}

SIntelligentRun RunIntelligentModel(const std::vector<std::uint8_t>& bytes,
                                    const std::string& strBarcodeFile)
{
    SIntelligentRun run;
    CQoremuDoc doc;
    EXPECT_TRUE(ReadModelBytes(doc, bytes));
    CGLIntelligentDevice2* pSink = Find(doc, "SINK_");
    CGLIntelligentDevice2* pPacker = Find(doc, "PACKER_");
    std::vector<CGLIntelligentDevice2*> branches;
    for (CGLElement* p : doc.GetElements())
        if (p->m_strName.rfind("BRANCH_", 0) == 0)
            branches.push_back(dynamic_cast<CGLIntelligentDevice2*>(p));
    if (pSink == nullptr || pPacker == nullptr || branches.size() != 2 ||
        pPacker->GetNextDeviceMap().GetCount() != 1)
    {
        ADD_FAILURE() << "the model lost its devices";
        return run;
    }
    if (!strBarcodeFile.empty())
    {
        pPacker->m_strBarcodeFileName = strBarcodeFile;
        pPacker->m_bUseBarcodeFile = 1;
    }
    auto* pOut = pPacker->GetNextDeviceMap().GetOrder().front();
    auto* pEnd = dynamic_cast<CGLPartSink*>(pOut->GetNextDevice());
    if (pEnd == nullptr)
    {
        ADD_FAILURE() << "the packing line has no sink";
        return run;
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    for (int nSecond = 1; nSecond <= 1800; ++nSecond)
    {
        doc.SimulationStep();
        run.trace.push_back(pSink->GetSum());
        for (CGLElement* p : pOut->GetWorkList())
            if (p->m_strName.rfind("ORICON_", 0) == 0 && run.nContainers == 0)
            {
                run.fContainerLength = p->m_fLength;
                run.nPacked = CGLIntelligentDevice2::CountLoadPieces(p);
                run.nContainers = 1;
            }
    }
    run.dNarrow = branches[0]->GetSum();
    run.dWide = branches[1]->GetSum();
    run.dSink = pSink->GetSum();
    run.nContainers = pEnd->GetAcceptedCount();
    return run;
}
} // namespace

TEST(IntelligentDevices, AmountsFlowByTheirCapacitiesAndPackedContainersReachTheSink)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIntelligentDevicesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes); // reads back byte-identical

    const SIntelligentRun run = RunIntelligentModel(bytes, "");
    // A box every 2 s for 30 minutes: about 900 pieces, all consumed but those on their way.
    EXPECT_GT(run.dSink, 880.0);
    EXPECT_LE(run.dSink, 900.0);
    // The divider splits by the capacities of its outlets, 1 : 3.
    EXPECT_NEAR(run.dWide / run.dNarrow, 3.0, 0.05);
    EXPECT_NEAR(run.dNarrow + run.dWide, run.dSink, 1.0);
    // Two pieces a container: about 450, less those on their way.
    EXPECT_GT(run.nContainers, 430);
    EXPECT_LE(run.nContainers, 450);
    EXPECT_EQ(run.nPacked, 2);

    const SIntelligentRun again = RunIntelligentModel(bytes, "");
    EXPECT_EQ(again.trace, run.trace);

    // With the barcode file the row of the boxes' barcode sizes the containers and packs three.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qoremu_ipd_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strFile = (dir / "barcodefile.dat").string();
    std::ofstream(strFile) << "P1,0.45,0.35,0.3,0.2,0.2,0.9,0,DEST,12,1,3,10\n";
    const SIntelligentRun filed = RunIntelligentModel(bytes, strFile);
    EXPECT_FLOAT_EQ(filed.fContainerLength, 0.45f);
    EXPECT_EQ(filed.nPacked, 3);
    EXPECT_GT(filed.nContainers, 285);
    EXPECT_LE(filed.nContainers, 300);
    // A model names the file as the system writes paths, with a drive and backslashes.
    const SIntelligentRun named = RunIntelligentModel(bytes, "C:" + qpath::ToSystemPath(strFile));
    EXPECT_FLOAT_EQ(named.fContainerLength, 0.45f);
    EXPECT_EQ(named.nPacked, 3);
    EXPECT_EQ(named.nContainers, filed.nContainers);
    std::filesystem::remove_all(dir);
}

// A packing line whose conveyor stands still fills up: the container the packer has made for it
// waits in the packer, and a model saved then holds it, so the reopened model goes on with the
// same container and reads back byte-identical.
TEST(IntelligentDevices, AContainerWaitingForAFullConveyorIsKeptInTheSavedModel)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIntelligentDevicesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    CGLIntelligentDevice2* pPacker = Find(doc, "PACKER_");
    ASSERT_NE(pPacker, nullptr);
    ASSERT_EQ(pPacker->GetNextDeviceMap().GetCount(), 1u);
    pPacker->GetNextDeviceMap().GetOrder().front()->SetPowerValue(0);
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    for (int nSecond = 0; nSecond < 300 && pPacker->m_pContainer == nullptr; ++nSecond)
        doc.SimulationStep();
    ASSERT_NE(pPacker->m_pContainer, nullptr) << "the stopped conveyor never filled up";
    const std::string strContainer = pPacker->m_pContainer->m_strName;

    const std::vector<std::uint8_t> saved = WriteModelBytes(doc);
    CQoremuDoc reopened;
    ASSERT_TRUE(ReadModelBytes(reopened, saved));
    CGLIntelligentDevice2* pAgain = Find(reopened, "PACKER_");
    ASSERT_NE(pAgain, nullptr);
    ASSERT_NE(pAgain->m_pContainer, nullptr);
    EXPECT_EQ(pAgain->m_pContainer->m_strName, strContainer);
    EXPECT_NE(pAgain->m_pBox, nullptr);
    EXPECT_EQ(WriteModelBytes(reopened), saved);
}

// A model saved mid-run goes on as the copy that was not saved: every device holds, offers and
// has consumed the same amounts after another five minutes. The run reset then starts each
// device afresh from its configured values and leaves the batch device's own values alone.
TEST(IntelligentDevices, AModelSavedMidRunGoesOnAsTheUnsavedOneAndTheRunResetStartsAfresh)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIntelligentDevicesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    const auto start = [](CQoremuDoc& doc)
    {
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.SetMaxSubStep(0.1);
    };
    const auto devices = [](CQoremuDoc& doc)
    {
        std::vector<CGLIntelligentDevice2*> v;
        for (CGLElement* p : doc.GetElements())
            if (auto* pDevice = dynamic_cast<CGLIntelligentDevice2*>(p))
                v.push_back(pDevice);
        return v;
    };
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    start(doc);
    doc.ResetClock();
    doc.StartSimulation();
    for (int nSecond = 0; nSecond < 125; ++nSecond)
        doc.SimulationStep();
    const std::vector<std::uint8_t> saved = WriteModelBytes(doc);
    CQoremuDoc reopened;
    ASSERT_TRUE(ReadModelBytes(reopened, saved));
    start(reopened);
    reopened.StartSimulation();
    for (int nSecond = 0; nSecond < 300; ++nSecond)
    {
        doc.SimulationStep();
        reopened.SimulationStep();
    }
    const std::vector<CGLIntelligentDevice2*> a = devices(doc), b = devices(reopened);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 5u);
    double dConsumed = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(a[i]->m_strName);
        ASSERT_EQ(a[i]->m_strName, b[i]->m_strName);
        EXPECT_DOUBLE_EQ(a[i]->GetSum(), b[i]->GetSum());
        EXPECT_DOUBLE_EQ(a[i]->GetHold(), b[i]->GetHold());
        EXPECT_DOUBLE_EQ(a[i]->GetOut(), b[i]->GetOut());
        EXPECT_DOUBLE_EQ(a[i]->GetNetHold(), b[i]->GetNetHold());
        EXPECT_DOUBLE_EQ(a[i]->GetInWork(), b[i]->GetInWork());
        EXPECT_EQ(a[i]->GetUngenSum(), b[i]->GetUngenSum());
        dConsumed += a[i]->GetSum();
    }
    EXPECT_GT(dConsumed, 0.0);

    for (CGLIntelligentDevice2* p : b)
    {
        p->SetPropCapacity(4.0);
        p->SetPropConvertIn(2.0);
        p->SetPropConvertOut(3.0);
        p->SetPropBarCode("FRESH");
        p->SetNextSwitch(1);
        p->SetPreviousSwitch(1);
        p->SetCounter(0, 7);
        p->m_strLastBarCode = "LAST";
        p->m_dCountdown = 5.0;
    }
    reopened.OnSimulationReset();
    for (CGLIntelligentDevice2* p : b)
    {
        SCOPED_TRACE(p->m_strName);
        EXPECT_EQ(p->GetCapacity(), 4.0);
        EXPECT_EQ(p->GetConvertIn(), 2.0);
        EXPECT_EQ(p->GetConvertOut(), 3.0);
        EXPECT_EQ(p->GetBarCodeText(), "FRESH");
        for (double d : {p->GetOut(), p->GetHold(), p->GetNetHold(), p->GetSum(), p->GetInWork(),
                         p->GetUngenWork(), p->m_dWaitingOut, p->m_dCountdown})
            EXPECT_EQ(d, 0.0);
        EXPECT_EQ(p->GetUngenSum(), 0);
        EXPECT_EQ(p->GetNextSwitch(), 0);
        EXPECT_EQ(p->GetPreviousSwitch(), 0);
        EXPECT_EQ(p->m_strLastBarCode, "");
        EXPECT_EQ(p->m_pContainer, nullptr);
        for (double d : p->m_aOffer)
            EXPECT_EQ(d, 0.0);
        for (double d : p->m_aArrival)
            EXPECT_EQ(d, 0.0);
        for (double d : p->m_aUngen)
            EXPECT_EQ(d, 0.0);
        EXPECT_EQ(p->GetCounter(0), 7) << "the batch device's own values are kept";
    }
}
