#include "data/DataRecords.h"
#include "data/DimloSerialLink.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/CommLogFile.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr int kTestPort = 43; // "COM43": a row the test puts in the port table

// A measuring-device record of 34 bytes: product, count, size flag and sizes in millimetres.
std::string ProductRecord(const std::string& strProduct, const std::string& strCount, char chFlag,
                          const std::string& strSizes)
{
    std::string str = std::string(1, '\x02') + "A" + "......";
    str += (strProduct + "       ").substr(0, 7);
    str += strCount + chFlag + strSizes + "..";
    return str + '\x03';
}
const std::string kStart = std::string{2, 'b', '3', '1', 3};
const std::string kB15 = std::string{2, 'B', '1', '5', 3};
const std::string kB11 = std::string{2, 'B', '1', '1', 3};
const std::string kB19 = std::string{2, 'B', '1', '9', 3};

// A communicating source on COM43 with a next device, logging into a fresh folder; the test
// plays the measuring device on the master side of the pty.
struct SCommSource
{
    SCommSource()
    {
        // The document names no log folder: the logs go to the current folder.
        pCurrent = std::make_unique<CScopedCurrentFolder>(folder);
        PrepareRun(doc, 0.5, 0.5);
        pSource = AddTo<CGLCommSPPartSource>(doc, "COMM_SOURCE_");
        pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
        pSource->SetNextDevice(pNext);
        pSource->SetPortIndex(kTestPort - 1);
        pSource->UpdateSerialLink();
    }
    ~SCommSource()
    {
        pCurrent.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    int Step()
    {
        doc.SimulationStep();
        return static_cast<int>(pNext->m_WorkList.size());
    }
    // The document's product master, made when the model has none yet.
    CProductMasterDB& Master()
    {
        auto& pRecord = doc.GetRecord().m_pProductMasterDB;
        if (pRecord == nullptr)
            pRecord = std::make_unique<CProductMasterDB>();
        return static_cast<CProductMasterDB&>(*pRecord);
    }

    CScopedMessageRecorder messages;
    std::string folder = qpath::CreateTempFolder("comm_source");
    std::unique_ptr<CScopedCurrentFolder> pCurrent;
    CPtyHost host{kTestPort};
    CQoremuDoc doc;
    CGLCommSPPartSource* pSource = nullptr;
    CRoomElement* pNext = nullptr;
};
} // namespace

TEST(CGLCommSPPartSource, RecordsBecomeCartonsAndTheirReleaseIsAcknowledged)
{
    SCommSource s;
    ASSERT_NE(s.pSource->GetSerialLink(), nullptr);
    // With a link the source never shows or hides its "ControlConnect1" targets.
    CGLElement* pTruck = AddTo<CRoomElement>(s.doc, "TRACK_");
    AddNamedConnectionPair("ControlConnect1", s.pSource, pTruck);
    pTruck->SetVisible(0);
    s.host.Send(kStart);
    s.Step();
    EXPECT_EQ(s.host.Receive(), kB15);
    s.host.Send(ProductRecord("PRD", "002", '1', "050003000250"));
    EXPECT_EQ(s.Step(), 1); // polled, then the first carton handed over
    EXPECT_EQ(s.host.Receive(), kB11);
    EXPECT_EQ(s.Step(), 2);
    EXPECT_EQ(s.host.Receive(), kB19);  // one hand-over reply, then the empty reply
    EXPECT_EQ(pTruck->GetVisible(), 0); // cartons waited, and it stayed hidden
    pTruck->SetVisible(1);
    s.Step();
    EXPECT_EQ(pTruck->GetVisible(), 1); // the queue is empty, and it stays shown
    CGLElement* p = s.pNext->m_WorkList[1];
    EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.25f);
    EXPECT_NEAR(p->GetColor1R(), 0.5f, 1e-4);
    EXPECT_NEAR(p->GetColor1G(), 0.9f, 1e-4);
    EXPECT_NEAR(p->GetColor1B(), 0.25f, 1e-4);
    EXPECT_EQ(static_cast<CGLBoxOfCarton*>(p)->GetProductCode(), "PRD");
    EXPECT_EQ(p->IsLoadMark2(), 1);
    EXPECT_EQ(s.pNext->m_WorkList[0]->IsLoadMark2(), 0);
    // With a link an empty source answers 1 from its step.
    EXPECT_EQ(s.pSource->TransferStep(0.5f, 0, nullptr), 1);
    ASSERT_NE(s.pSource->GetSerialLink()->GetLog(), nullptr);
    EXPECT_EQ(std::filesystem::weakly_canonical(s.pSource->GetSerialLink()->GetLog()->GetPath())
                  .parent_path(),
              std::filesystem::weakly_canonical(s.folder));
}

TEST(CGLCommSPPartSource, AnUnknownUnmeasuredProductGetsOneRandomSizeWithinTheBounds)
{
    SCommSource s;
    s.pNext->m_bAccept = false;
    s.host.Send(ProductRecord("UNKNOWN", "003", '0', "            "));
    s.Step();
    const auto& queue = s.pSource->GetCartonQueue();
    ASSERT_EQ(queue.size(), 3u);
    const float l = queue[0]->GetLength(), w = queue[0]->GetWidth(), h = queue[0]->GetHeight();
    EXPECT_GE(l, 0.3f);
    EXPECT_LE(l, 0.6f);
    EXPECT_GE(w, 0.3f);
    EXPECT_LE(w, 0.6f);
    EXPECT_GE(h, 0.2f);
    EXPECT_LE(h, 0.4f);
    for (CGLBoxOfCarton* p : queue)
    {
        EXPECT_FLOAT_EQ(p->GetLength(), l);
        EXPECT_FLOAT_EQ(p->GetHeight(), h);
        EXPECT_FLOAT_EQ(p->GetColor1R(), queue[0]->GetColor1R());
        EXPECT_FLOAT_EQ(p->GetColor1B(), queue[0]->GetColor1B());
    }
    EXPECT_EQ(queue[2]->IsLoadMark2(), 1);
}

TEST(CGLCommSPPartSource, MalformedFramesAreReportedAndMakeNoCarton)
{
    struct SCase
    {
        std::string strBytes;
        int nState;
    };
    for (const SCase& c : {SCase{std::string("xx") + '\x02' + "b31" + '\x03', 0},
                           SCase{std::string{2, 'A', '1', '2', 3}, 2},
                           SCase{std::string{2, 'b', '3', '1', '1', 3}, 0},
                           // a measured height below zero
                           SCase{ProductRecord("PRD", "002", '1', "05000300-250"), 2},
                           // case counts that are no number of cases, measured or not
                           SCase{ProductRecord("PRD", "0X2", '1', "050003000250"), 2},
                           SCase{ProductRecord("PRD", "000", '1', "050003000250"), 2},
                           SCase{ProductRecord("PRD", "   ", '1', "050003000250"), 2},
                           SCase{ProductRecord("UNKNOWN", "abc", '0', "            "), 2},
                           // a measured length that is not a number
                           SCase{ProductRecord("PRD", "002", '1', "05a003000250"), 2}})
    {
        SCommSource s;
        s.host.Send(c.strBytes);
        s.pSource->GetSerialLink()->Poll(s.pSource->GetCartonQueue());
        EXPECT_TRUE(s.messages.Contains(LoadResourceString(12398))) << c.nState;
        EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
        EXPECT_TRUE(s.pSource->GetSerialLink()->GetReceiveText().empty());
        EXPECT_EQ(s.pSource->GetSerialLink()->GetState(), c.nState);
    }
}

TEST(CGLCommSPPartSource, RecordSplitOverReadsWaitsForItsEnd)
{
    SCommSource s;
    const std::string strRecord = ProductRecord("PRD", "001", '1', "010001000100");
    s.host.Send(strRecord.substr(0, 20));
    CDimloSerialLink& link = *s.pSource->GetSerialLink();
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    s.host.Send(strRecord.substr(20));
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 1u);
    // Acknowledge 0 answers only a record; 1 always sends the empty reply.
    link.Acknowledge(0);
    link.Acknowledge(0);
    link.Acknowledge(1);
    EXPECT_EQ(s.host.Receive(), kB11 + kB19);
    link.Acknowledge(0);
    EXPECT_EQ(s.host.Receive(), "");
}

TEST(CGLCommSPPartSource, EveryFailedOpenIsReportedAndStopsTheRun)
{
    // No row in the port table: each poll of a running source tries to open the port, and each
    // failure is reported and stops the run; the user's resumed run tries (and reports) again.
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pSource = AddTo<CGLCommSPPartSource>(doc, "COMM_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
    pSource->SetNextDevice(pNext);
    pSource->SetPortIndex(kTestPort - 1);
    pSource->UpdateSerialLink();
    // Cartons of a truck file the source already holds go on leaving, one per step.
    CTempFolder files;
    ASSERT_TRUE(pSource->ReadTruckFile(files.Write(
        "truck.txt", "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,2,100,80,40,6,30,4,X,1,7,B\n")));
    PrepareRun(doc, 0.5, 0.5);
    for (std::size_t nRun = 1; nRun <= 3; ++nRun)
    {
        doc.SimulationStep();
        EXPECT_EQ(messages.GetCount(), nRun);
        EXPECT_FALSE(doc.IsRunning());
        EXPECT_EQ(pNext->m_WorkList.size(), nRun);
        doc.StartSimulation();
    }
    EXPECT_FALSE(pSource->GetSerialLink()->GetPort().IsOpen());
    {
        CPtyHost host(kTestPort);
        doc.SimulationStep();
        EXPECT_TRUE(pSource->GetSerialLink()->GetPort().IsOpen());
        EXPECT_TRUE(doc.IsRunning());
    }
    EXPECT_EQ(messages.GetCount(), 3u);
}

TEST(CGLCommSPPartSource, PortIndexAndLinkOffComeFromTheRecord)
{
    CQoremuDoc doc;
    auto* pSource = AddTo<CGLCommSPPartSource>(doc, "COMM_SOURCE_");
    EXPECT_EQ(pSource->GetSerialLink(), nullptr); // placed, never read: no link
    pSource->SetPortIndex(2);
    std::unique_ptr<CGLCommSPPartSource> pRead(RoundTrip<CGLCommSPPartSource>(pSource));
    ASSERT_NE(pRead->GetSerialLink(), nullptr);
    EXPECT_EQ(pRead->GetSerialLink()->GetPort().GetPortName(), "COM3");
    pSource->SetLinkOff(1);
    pRead.reset(RoundTrip<CGLCommSPPartSource>(pSource));
    EXPECT_EQ(pRead->GetSerialLink(), nullptr);
    EXPECT_EQ(pRead->GetLinkOff(), 1);
    EXPECT_EQ(pRead->GetPortIndex(), 2);
}

// The source's own record ends the object: version, link off, port index and six floats. Every
// stored version reads alike, and only a link-off word of 1 switches the link off; the word is
// written back as it was read.
TEST(CGLCommSPPartSource, RecordsOfEveryVersionAndTheirLinkOffWordReadAsStored)
{
    CQoremuDoc doc;
    auto* pSource = AddTo<CGLCommSPPartSource>(doc, "COMM_SOURCE_");
    pSource->SetPortIndex(2);
    CArchive out;
    out.WriteObject(pSource);
    const std::vector<std::uint8_t> aRecord = out.GetBuffer();
    ASSERT_GE(aRecord.size(), 36u);
    const std::size_t nVersionAt = aRecord.size() - 36, nOffAt = nVersionAt + 4;
    auto wordAt = [](const std::vector<std::uint8_t>& a, std::size_t n)
    {
        return static_cast<std::int32_t>(a[n] | a[n + 1] << 8 | a[n + 2] << 16 |
                                         static_cast<std::uint32_t>(a[n + 3]) << 24);
    };
    ASSERT_EQ(wordAt(aRecord, nVersionAt), 1);
    ASSERT_EQ(wordAt(aRecord, nOffAt), 0);
    ASSERT_EQ(wordAt(aRecord, nOffAt + 4), 2);
    struct SCase
    {
        std::uint8_t nVersion, nOff;
        bool bLink;
    } const aCases[] = {{1, 2, true}, {3, 0, true}, {7, 1, false}, {1, 1, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.nVersion) << " " << int(c.nOff));
        std::vector<std::uint8_t> aBytes = aRecord;
        aBytes[nVersionAt] = c.nVersion;
        aBytes[nOffAt] = c.nOff;
        CArchive in(aBytes);
        std::unique_ptr<CGLCommSPPartSource> pRead(
            static_cast<CGLCommSPPartSource*>(in.ReadObject(RUNTIME_CLASS(CGLCommSPPartSource))));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        ASSERT_EQ(pRead->GetSerialLink() != nullptr, c.bLink);
        if (c.bLink)
        {
            EXPECT_EQ(pRead->GetSerialLink()->GetPort().GetPortName(), "COM3");
        }
        CArchive again;
        again.WriteObject(pRead.get());
        ASSERT_EQ(again.GetBuffer().size(), aRecord.size());
        EXPECT_EQ(wordAt(again.GetBuffer(), nOffAt), c.nOff);
        EXPECT_EQ(wordAt(again.GetBuffer(), nVersionAt), 1) << "written in its own version";
    }
}

TEST(CGLCommSPPartSource, WithoutALinkItShowsItsTargetsLikeASpecialPartSource)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.5, 0.5);
    auto* pSource = AddTo<CGLCommSPPartSource>(doc, "COMM_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
    CGLElement* pTruck = AddTo<CRoomElement>(doc, "TRACK_");
    pSource->SetNextDevice(pNext);
    AddNamedConnectionPair("ControlConnect1", pSource, pTruck);
    pSource->ParseTruckLine("t", "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,2,100,80,40,6,30,1,X,1,7,B");
    EXPECT_EQ(pSource->TransferStep(0.5f, 0, nullptr), 1);
    EXPECT_EQ(pTruck->GetVisible(), 1);
    EXPECT_EQ(pSource->TransferStep(0.5f, 0, nullptr), 0);
    EXPECT_EQ(pTruck->GetVisible(), 0);
    EXPECT_EQ(pNext->m_WorkList.size(), 1u);
}

TEST(CGLCommSPPartSource, FramesOfOneReadAreEachHandledAndAnEndlessFrameIsCut)
{
    SCommSource s;
    s.pNext->m_bAccept = false;
    CDimloSerialLink& link = *s.pSource->GetSerialLink();
    // The announcement and a record in one read: both count, nothing is lost.
    s.host.Send(kStart + ProductRecord("PRD", "001", '1', "010001000100") + std::string(1, '\x02'));
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_EQ(s.host.Receive(), kB15);
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 1u);
    EXPECT_EQ(link.GetState(), CDimloSerialLink::STATE_RECORD);
    EXPECT_EQ(link.GetReceiveText(), std::string(1, '\x02')); // the start of the next frame waits
    EXPECT_EQ(s.messages.GetCount(), 0u);

    // A device that never sends ETX: the text is cut once it passes a frame and its slack.
    for (int i = 0; i < 4; ++i)
    {
        s.host.Send(std::string(20, 'x'));
        link.Poll(s.pSource->GetCartonQueue());
        EXPECT_LE(link.GetReceiveText().size(), CDimloSerialLink::MAX_PENDING);
    }
    EXPECT_TRUE(s.messages.Contains(LoadResourceString(12398)));
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 1u);
}

// A device cut off in the middle of a record (its line dropped, it started again) sends the
// record whole afterwards: the cut part is reported as bad data and dropped, and the whole
// record behind it still makes its cartons and is answered.
TEST(CGLCommSPPartSource, ARecordCutOffByTheDeviceSpoilsNotTheWholeOneThatFollows)
{
    SCommSource s;
    s.pNext->m_bAccept = false;
    CDimloSerialLink& link = *s.pSource->GetSerialLink();
    const std::string strRecord = ProductRecord("PRD", "002", '1', "010001000100");
    s.host.Send(kStart + strRecord.substr(0, 20));
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_EQ(s.host.Receive(), kB15);
    EXPECT_EQ(s.messages.GetCount(), 0u) << "the rest may still come";
    s.host.Send(strRecord);
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_TRUE(s.messages.Contains(LoadResourceString(12398)));
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 2u);
    EXPECT_EQ(link.GetState(), CDimloSerialLink::STATE_RECORD);
    EXPECT_EQ(link.GetReceiveText(), "");
    link.Acknowledge(0);
    EXPECT_EQ(s.host.Receive(), kB11);
}

TEST(CGLCommSPPartSource, BytesAfterAFrameAreDroppedWithItAndSpoilNoLaterFrame)
{
    SCommSource s;
    s.pNext->m_bAccept = false;
    CDimloSerialLink& link = *s.pSource->GetSerialLink();
    // A device that ends every frame with a line end, each frame in a read of its own.
    s.host.Send(kStart + "\r\n");
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_EQ(s.host.Receive(), kB15);
    EXPECT_EQ(link.GetReceiveText(), "");
    s.host.Send(ProductRecord("PRD", "002", '1', "010001000100") + "\r\n");
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 2u);
    EXPECT_EQ(link.GetState(), CDimloSerialLink::STATE_RECORD);
    EXPECT_EQ(link.GetReceiveText(), "");
    EXPECT_EQ(s.messages.GetCount(), 0u);
}

TEST(CGLCommSPPartSource, UnmeasuredCartonsAreMadeByTheProductMasterWithItsDefaultProduct)
{
    SCommSource s;
    s.pNext->m_bAccept = false;
    CProductMasterDB& master = s.Master();
    master.m_pDocument = &s.doc;
    auto* pProduct = new CProductMaster;
    const int aPieces[3] = {1, 6, 24};
    for (int i = 0; i < 3; ++i)
        pProduct->m_Levels[i].m_nPieces = aPieces[i];
    master.m_Products.SetAt("DEFAULT", pProduct);
    master.m_pDefault = pProduct;
    // A code the master does not hold takes the default product's pack levels, keeps its own
    // code and carries the master's unknown bar code, as every carton the master makes.
    s.host.Send(ProductRecord("OTHER", "002", '0', "            "));
    s.Step();
    const auto& queue = s.pSource->GetCartonQueue();
    ASSERT_EQ(queue.size(), 2u);
    for (CGLBoxOfCarton* p : queue)
    {
        EXPECT_EQ(p->GetProductCode(), "OTHER");
        EXPECT_EQ(p->GetBarCode(), "UnKnown");
        EXPECT_EQ(p->GetInnerPieces(), 6);
        EXPECT_EQ(p->GetOuterPieces(), 24);
        EXPECT_EQ(p->GetPackUnitKind(), 1);
        EXPECT_EQ(p->m_pDocument, &s.doc);
    }
    EXPECT_NE(queue[0]->GetName(), queue[1]->GetName());
    EXPECT_EQ(queue[1]->IsLoadMark2(), 1);
    EXPECT_EQ(s.messages.GetCount(), 0u);
}

TEST(CGLCommSPPartSource, KnownUnmeasuredProductsComeFromTheMasterPackedInner)
{
    SCommSource s;
    s.pNext->m_bAccept = false;
    auto* pProduct = new CProductMaster;
    for (CProductMaster::CLevel& level : pProduct->m_Levels)
        level.m_nPieces = 1;
    s.Master().m_Products.SetAt("KNOWN", pProduct);
    s.host.Send(ProductRecord("KNOWN", "002", '0', "            "));
    s.Step();
    const auto& queue = s.pSource->GetCartonQueue();
    ASSERT_EQ(queue.size(), 2u);
    for (CGLBoxOfCarton* p : queue)
    {
        EXPECT_EQ(p->GetProductCode(), "KNOWN");
        EXPECT_EQ(p->GetPackUnitKind(), 1);
    }
    EXPECT_EQ(queue[0]->IsLoadMark2(), 0);
    EXPECT_EQ(queue[1]->IsLoadMark2(), 1);
    // Unmeasured with count 000: one carton of a random size all the same, even of a known
    // product.
    s.host.Send(ProductRecord("KNOWN", "000", '0', "            "));
    s.Step();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[2]->GetProductCode(), "KNOWN");
    EXPECT_EQ(queue[2]->IsLoadMark2(), 1);
}

TEST(CGLCommSPPartSource, FramesWithoutAnAnswerStaySilentAndTheLogHoldsWhatCrossedTheLine)
{
    CScopedTestClock clock(39115.5); // 2 February, 12:00:00
    SCommSource s;
    s.pNext->m_bAccept = false;
    CDimloSerialLink& link = *s.pSource->GetSerialLink();
    // Each in a read of its own: dropped with no reply, no message and no change of state.
    for (const std::string& strFrame :
         {std::string{2, 'b', '3', '9', 3}, std::string{2, 'b', '4', '0', 3},
          std::string{2, 'Z', '3', '1', 3}})
    {
        s.host.Send(strFrame);
        link.Poll(s.pSource->GetCartonQueue());
        EXPECT_EQ(s.host.Receive(), "");
        EXPECT_EQ(link.GetReceiveText(), "");
        EXPECT_EQ(link.GetState(), CDimloSerialLink::STATE_IDLE);
    }
    EXPECT_EQ(s.messages.GetCount(), 0u);
    // Announced, no record yet: a hand-over sends nothing, and so does an unknown value.
    s.host.Send(kStart);
    link.Poll(s.pSource->GetCartonQueue());
    EXPECT_EQ(s.host.Receive(), kB15);
    link.Acknowledge(0);
    link.Acknowledge(2);
    link.Acknowledge(-1);
    EXPECT_EQ(s.host.Receive(), "");
    EXPECT_EQ(link.GetState(), CDimloSerialLink::STATE_ANNOUNCED);

    // The day's log of the source: what was received and what was sent, in order.
    const std::string strPath = s.pSource->GetName() + "_0202.log";
    ASSERT_NE(link.GetLog(), nullptr);
    EXPECT_EQ(link.GetLog()->GetPath(), strPath);
    std::ifstream in(std::filesystem::path(s.folder) / strPath, std::ios::binary);
    const std::string strLog{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(strLog, "R 12:00:00 \x02"
                      "b39\x03\n"
                      "R 12:00:00 \x02"
                      "b40\x03\n"
                      "R 12:00:00 \x02Z31\x03\n"
                      "R 12:00:00 " +
                          kStart + "\nS 12:00:00 " + kB15 + "\n");
}

// A reply the port cannot write is reported once; the polls that follow find nothing queued and
// stay silent, with the port kept open, so the device's next record still comes in.
TEST(CGLCommSPPartSource, AFailedReplyIsReportedOnceAndTheEmptyPollsAfterItStaySilent)
{
    CScopedTestClock clock(39115.5); // 2 February, 12:00:00
    SCommSource s;
    s.pNext->m_bAccept = false;
    CDimloSerialLink& link = *s.pSource->GetSerialLink();
    s.host.HoldOutput(true);
    s.host.Send(kStart);
    s.Step();
    const std::string strWriteError = "向COM43的写入失败了";
    EXPECT_EQ(s.messages.GetCount(), 1u);
    EXPECT_TRUE(s.messages.Contains(strWriteError));
    EXPECT_EQ(link.GetState(), CDimloSerialLink::STATE_ANNOUNCED);
    EXPECT_FALSE(s.doc.IsRunning());

    s.doc.StartSimulation();
    for (int i = 0; i < 3; ++i)
        s.Step();
    EXPECT_EQ(s.messages.GetCount(), 1u);
    EXPECT_TRUE(s.doc.IsRunning());
    EXPECT_TRUE(link.GetPort().IsOpen());

    s.host.HoldOutput(false);
    s.host.Send(ProductRecord("PRD", "001", '1', "010001000100"));
    s.Step();
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 1u);
    EXPECT_EQ(s.messages.GetCount(), 1u);
    EXPECT_EQ(s.host.Receive(), "");

    // The log holds the one error, and the reply as sent all the same.
    std::ifstream in(std::filesystem::path(s.folder) / (s.pSource->GetName() + "_0202.log"),
                     std::ios::binary);
    const std::string strLog{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(strLog, "R 12:00:00 " + kStart + "\nE 12:00:00 " + strWriteError + "\nS 12:00:00 " +
                          kB15 + "\nR 12:00:00 " +
                          ProductRecord("PRD", "001", '1', "010001000100") + "\n");
}
