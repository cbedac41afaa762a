// The model of sources filled from outside, run headless: a special part source empties a truck
// file onto its line while its receiving truck shows and hides; a communicating source fed by
// the test's measuring device over a pseudo-terminal hands its cartons on and the device gets
// its acknowledgements; a loading device fills the folding containers of a batch and they reach
// a sink with their cartons; a stock product source releases its held boxes. The model reads
// back byte-identical.
#include "data/DimloSerialLink.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/NykaTrack.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/SpecialPartSource.h"
#include "devices/loads/StockProductSource.h"
#include "document/QoremuDoc.h"
#include "platform/CommLogFile.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSourcePortIndex = 44; // "COM45": a row the test puts in the port table

std::string DeviceRecord(const std::string& strCount)
{
    return std::string(1, '\x02') + "A......PRD    " + strCount + "1050003000250.." + '\x03';
}

// The sink fed by the element (through one conveyor).
CGLPartSink* SinkOf(CGLElement* pSource)
{
    CGLElement* p = pSource->GetNextDevice();
    while (p != nullptr && dynamic_cast<CGLPartSink*>(p) == nullptr)
        p = p->GetNextDevice();
    return static_cast<CGLPartSink*>(p);
}
} // namespace

TEST(SpecialSources, TruckFileDeviceRecordsAndABatchReachTheirSinks)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const std::filesystem::path folder = qpath::CreateTempFolder("special_sources_");
    auto pLogs = std::make_unique<CScopedCurrentFolder>(folder.string()); // the devices' logs
    CQoremuDoc built;
    BuildSpecialSourcesModel(built, kSourcePortIndex);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }

    CPtyHost device(kSourcePortIndex + 1);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLSpecialPartSource* pSpecial = nullptr;
    CGLCommSPPartSource* pComm = nullptr;
    CGLNizumiDevice* pLoader = nullptr;
    CGLNykaTrack* pTruck = nullptr;
    CGLStockProductSource* pStock = nullptr;
    for (CGLElement* e : doc.GetElements())
    {
        if (auto* p = dynamic_cast<CGLCommSPPartSource*>(e))
            pComm = p;
        else if (auto* p = dynamic_cast<CGLSpecialPartSource*>(e))
            pSpecial = p;
        else if (auto* p = dynamic_cast<CGLNizumiDevice*>(e))
            pLoader = p;
        else if (auto* p = dynamic_cast<CGLNykaTrack*>(e))
            pTruck = p;
        else if (auto* p = dynamic_cast<CGLStockProductSource*>(e))
            pStock = p;
    }
    ASSERT_TRUE(pSpecial && pComm && pLoader && pTruck && pStock);
    EXPECT_EQ(pStock->m_WorkList.size(), 3u);   // held boxes are kept in the model
    ASSERT_NE(pComm->GetSerialLink(), nullptr); // read with link off 0: it has its link

    // The truck file (as an in-track hands it on) and the loading device's batch.
    {
        std::ofstream(folder / "truck.2024.txt")
            << "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,2,100,80,40,6,30,3,X,1,7,BC9\n"
            << "K,AB-1-2-4,P1,2,3,P2,4,5,300,200,100,2,100,80,40,6,24,2,X,1,7,\n";
        std::ofstream(folder / "E1990101.csv") << "S1,x,SORT,L,C1,x,x,x,P,10,3,K1,K2,K3\n"
                                               << "S2,x,SORT,L,C2,x,x,x,P,4,0,K1,K2,K3\n"
                                               << "S3,x,SORT,L,C3,x,x,x,P,2,0,K1,K2,K3\n"
                                               << "S3,x,SORT,L,C3,x,x,x,Q,5,0,K1,K2,K3\n";
    }
    ASSERT_TRUE(pSpecial->ReadTruckFile((folder / "truck.2024.txt").string()));
    ASSERT_EQ(pLoader->StartBatchFile((folder / "E1990101.csv").string()), 1);
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    device.Send(std::string{2, 'b', '3', '1', 3});
    std::string strReplies;
    bool bTruckShown = false;
    std::map<std::string, std::size_t> held; // barcode of a filled container -> its loads
    CGLPartSink* pContainerSink = SinkOf(pLoader);
    for (int nSecond = 1; nSecond <= 300; ++nSecond)
    {
        if (nSecond == 5)
            device.Send(DeviceRecord("003"));
        doc.SimulationStep();
        strReplies += device.Receive();
        bTruckShown = bTruckShown || pTruck->GetVisible() != 0;
        for (CGLElement* p : pLoader->GetNextDevice()->m_WorkList)
            held[p->GetBarCode()] = p->m_WorkList.size() + p->GetWorkList2().size();
    }
    EXPECT_TRUE(bTruckShown);
    EXPECT_EQ(pTruck->GetVisible(), 0); // hidden once the delivery is unloaded
    EXPECT_EQ(SinkOf(pSpecial)->GetAcceptedCount(), 5);
    EXPECT_EQ(SinkOf(pComm)->GetAcceptedCount(), 3);
    EXPECT_EQ(strReplies,
              std::string({2, 'B', '1', '5', 3, 2, 'B', '1', '1', 3, 2, 'B', '1', '9', 3}));
    ASSERT_EQ(pContainerSink->GetAcceptedCount(), 3);
    // C1: three containers of 3 pieces and one single carton; C2: four single cartons of one
    // product, which the container merges into one; C3: one container of two records' cartons.
    EXPECT_EQ(held, (std::map<std::string, std::size_t>{{"C1", 4}, {"C2", 1}, {"C3", 1}}));
    EXPECT_EQ(pLoader->GetRemainingCarriers(), 0);
    EXPECT_EQ(SinkOf(pStock)->GetAcceptedCount(), 3);
    pLogs.reset();
    doc.CloseDocument();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST(SpecialSources, TwoDeviceRecordsInOneReadBothReachTheSinkAndAreLogged)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const std::filesystem::path folder = qpath::CreateTempFolder("special_sources_");
    auto pLogs = std::make_unique<CScopedCurrentFolder>(folder.string()); // the devices' logs
    CPtyHost device(kSourcePortIndex + 1);
    CQoremuDoc doc;
    BuildSpecialSourcesModel(doc, kSourcePortIndex);
    CGLCommSPPartSource* pComm = nullptr;
    for (CGLElement* e : doc.GetElements())
        if (auto* p = dynamic_cast<CGLCommSPPartSource*>(e))
            pComm = p;
    ASSERT_NE(pComm, nullptr);
    pComm->UpdateSerialLink();
    ASSERT_NE(pComm->GetSerialLink(), nullptr);
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    // The announcement and two records in one write: none of them is lost.
    device.Send(std::string{2, 'b', '3', '1', 3} + DeviceRecord("002") + DeviceRecord("001"));
    std::string strReplies;
    for (int nSecond = 1; nSecond <= 120; ++nSecond)
    {
        doc.SimulationStep();
        strReplies += device.Receive();
    }
    EXPECT_EQ(SinkOf(pComm)->GetAcceptedCount(), 3);
    const std::string kB11{2, 'B', '1', '1', 3}, kB19{2, 'B', '1', '9', 3};
    // Both records' cartons wait together, so the second record's first release is not
    // answered again: the source ran empty once.
    EXPECT_EQ(strReplies.substr(0, 10), std::string({2, 'B', '1', '5', 3}) + kB11);
    EXPECT_NE(strReplies.find(kB19), std::string::npos);
    ASSERT_NE(pComm->GetSerialLink()->GetLog(), nullptr);
    // The document names no log folder: the log lies in the current folder.
    EXPECT_EQ(std::filesystem::weakly_canonical(pComm->GetSerialLink()->GetLog()->GetPath())
                  .parent_path(),
              std::filesystem::weakly_canonical(folder));
    std::ifstream in(pComm->GetSerialLink()->GetLog()->GetPath(), std::ios::binary);
    const std::string strLog{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(strLog.rfind("R ", 0), 0u);
    EXPECT_NE(strLog.find("\nS "), std::string::npos);
    EXPECT_EQ(messages.GetCount(), 0u);
    pLogs.reset();
    doc.CloseDocument();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
