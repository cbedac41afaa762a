#include "devices/loads/Box.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "elements/NamedConnections.h"
#include "kernel/MessageParam.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
struct SLine
{
    CQoremuDoc doc;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;

    explicit SLine(double dStep = 0.3)
    {
        PrepareRun(doc, dStep, dStep);
        pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSink->SetInterval(1000.0f);
        pSource->SetNextDevice(pSink);
    }
    int Boxes() const { return static_cast<int>(pSink->m_WorkList.size()); }
};

class PartSourceDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

TEST(CGLPartSource, FirstBoxInTheFourthSubStepAndNamedBoxRegistered)
{
    SLine line;
    line.pSource->SetInterval(1.0f);
    int nStepOfFirst = 0;
    for (int n = 1; n <= 4 && nStepOfFirst == 0; ++n)
    {
        line.doc.SimulationStep();
        if (line.Boxes() > 0)
            nStepOfFirst = n;
    }
    EXPECT_EQ(nStepOfFirst, 4); // elapsed 1.2 > 1
    EXPECT_NEAR(line.pSource->GetElapsedTime(), 0.2f, 1e-5);
    ASSERT_EQ(line.Boxes(), 1);
    CGLElement* pBox = line.pSink->m_WorkList.front();
    EXPECT_EQ(pBox->GetName().rfind("BOX_", 0), 0u);
    EXPECT_EQ(line.doc.FindElement(pBox->GetName()), pBox);
    EXPECT_TRUE(pBox->IsKindOf(RUNTIME_CLASS(CGLBox)));
    EXPECT_EQ(pBox->GetParentDevice(), line.pSink);
}

// The boxes a source makes take the document's names and numbers in turn, passing over a name
// another element holds, and are found under both.
TEST(CGLPartSource, BoxesAreNamedAndNumberedInTurnByTheDocument)
{
    SLine line;
    line.pSource->SetInterval(1.0f);
    const int nFirst = line.doc.GetElementIdCounter() + 1;
    auto* pTaken = new CGLBox;
    pTaken->m_strName = CQoremuDoc::FormatElementName("BOX_", nFirst + 1);
    pTaken->m_nId = 900000;
    line.doc.AddElement(pTaken, true);
    for (int n = 0; n < 40 && line.Boxes() < 3; ++n)
        line.doc.SimulationStep();
    ASSERT_EQ(line.Boxes(), 3);
    const int aIds[] = {nFirst, nFirst + 2, nFirst + 3};
    for (int i = 0; i < 3; ++i)
    {
        CGLElement* pBox = line.pSink->m_WorkList[static_cast<std::size_t>(i)];
        EXPECT_EQ(pBox->GetId(), aIds[i]);
        EXPECT_EQ(pBox->GetName(), CQoremuDoc::FormatElementName("BOX_", aIds[i]));
        EXPECT_EQ(line.doc.FindElement(pBox->GetName()), pBox);
        EXPECT_EQ(line.doc.FindElementById(aIds[i]), pBox);
    }
    EXPECT_EQ(line.doc.FindElement(pTaken->GetName()), pTaken);
}

TEST(CGLPartSource, ElapsedEqualToIntervalWaitsOneMoreStep)
{
    SLine line(0.5);
    line.pSource->SetInterval(1.0f);
    line.doc.SimulationStep();
    line.doc.SimulationStep(); // elapsed exactly 1.0: not due
    EXPECT_EQ(line.Boxes(), 0);
    line.doc.SimulationStep();
    EXPECT_EQ(line.Boxes(), 1);
}

TEST(CGLPartSource, WaitsWhileRoomIsShorterThanHalfTheBox)
{
    struct
    {
        float fRoom;
        bool bHandedOver;
    } const aCases[] = {{0.19f, false}, {0.2f, true}, {5.0f, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fRoom);
        CQoremuDoc doc;
        PrepareRun(doc, 0.6, 0.6);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pNext = AddTo<CRoomElement>(doc, "ROOM_");
        pNext->m_fRoom = c.fRoom;
        pSource->SetNextDevice(pNext);
        pSource->SetBoxLength(0.4f);
        pSource->SetInterval(1.0f);
        doc.SimulationStep();
        doc.SimulationStep();
        EXPECT_EQ(pNext->m_WorkList.size(), c.bHandedOver ? 1u : 0u);
        EXPECT_EQ(pSource->GetHeldBox() != nullptr, !c.bHandedOver);
        EXPECT_EQ(pSource->GetCurrentGenerationCount(), c.bHandedOver ? 1 : 0);
    }
}

TEST(CGLPartSource, BacklogAfterBlockingDependsOnAddBoxInterval)
{
    // Interval 1 s, steps of 0.5 s; the next device refuses room for the first 5 s.
    for (int nAddBoxInterval : {0, 1})
    {
        SCOPED_TRACE(nAddBoxInterval);
        CQoremuDoc doc;
        PrepareRun(doc, 0.5, 0.5);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pNext = AddTo<CRoomElement>(doc, "ROOM_");
        pSource->SetNextDevice(pNext);
        pSource->SetInterval(1.0f);
        pSource->SetAddBoxInterval(nAddBoxInterval);
        pNext->m_fRoom = 0.0f;
        for (int i = 0; i < 10; ++i)
            doc.SimulationStep();
        EXPECT_EQ(pNext->m_WorkList.size(), 0u);
        pNext->m_fRoom = 10.0f;
        std::vector<std::size_t> aCounts;
        for (int i = 0; i < 6; ++i)
        {
            doc.SimulationStep();
            aCounts.push_back(pNext->m_WorkList.size());
        }
        if (nAddBoxInterval == 0)
            // The held box goes at once, then one box per step while the backlog lasts.
            EXPECT_EQ(aCounts, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
        else
            // The count paused: one box per interval (every second step).
            EXPECT_EQ(aCounts, (std::vector<std::size_t>{1, 1, 2, 2, 3, 3}));
    }
}

// A random interval is drawn after every box: the minimum plus a hundredth of the range times
// 0 to 99, so 0.5 s to 2 s gives 0.5 + k x 0.015; draws within one wall-clock second agree.
TEST(CGLPartSource, ARandomIntervalIsDrawnAfterEveryBoxInHundredthsOfTheRange)
{
    CScopedTestClock clock;
    SLine line(0.1);
    line.pSource->SetInterval(0.25f);
    line.pSource->SetRandomGeneration(1);
    line.pSource->SetRandomGenerationMinTime(0.5f);
    line.pSource->SetRandomGenerationMaxTime(2.0f);
    std::set<float> sameSecond, seen;
    int nBoxes = 0;
    for (int i = 0; i < 2000 && nBoxes < 40; ++i)
    {
        if (nBoxes >= 4)
            clock.Advance(1.0); // later boxes: a new second for every sub-step
        line.doc.SimulationStep();
        if (line.Boxes() == nBoxes)
            continue;
        nBoxes = line.Boxes();
        const float f = line.pSource->GetInterval();
        const float k = (f - 0.5f) / 0.015f;
        EXPECT_NEAR(k, std::round(k), 1e-2) << f;
        EXPECT_GE(std::round(k), 0.0f);
        EXPECT_LE(std::round(k), 99.0f);
        (nBoxes <= 4 ? sameSecond : seen).insert(f);
    }
    ASSERT_EQ(nBoxes, 40);
    EXPECT_EQ(sameSecond.size(), 1u); // the clock stood still
    EXPECT_GT(seen.size(), 5u);
}

TEST(CGLPartSource, LimitCountsAttemptsAndDayWindowNeedsAFlag)
{
    SLine line;
    line.pSource->SetInterval(0.1f);
    line.pSource->SetGenerationLimitCountFlag(1);
    line.pSource->SetGenerationLimitCount(3);
    for (int i = 0; i < 20; ++i)
        line.doc.SimulationStep();
    EXPECT_EQ(line.Boxes(), 3);

    // End time 0 with only its flag on: the window is not checked, boxes keep coming.
    SLine line2;
    line2.pSource->SetInterval(0.1f);
    line2.pSource->SetGenerationEndTimeFlag(1);
    for (int i = 0; i < 5; ++i)
        line2.doc.SimulationStep();
    EXPECT_EQ(line2.Boxes(), 5);
}

TEST(CGLPartSource, RefusedBoxStaysHeldAndIsOfferedAgain)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.6, 0.6);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_");
    pSource->SetNextDevice(pNext);
    pNext->m_bAccept = false;
    doc.SimulationStep();
    doc.SimulationStep();
    ASSERT_NE(pSource->GetHeldBox(), nullptr);
    const std::string strHeld = pSource->GetHeldBox()->GetName();
    EXPECT_EQ(doc.FindElement(strHeld), nullptr); // not in the model yet
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 1);
    pNext->m_bAccept = true;
    doc.SimulationStep();
    doc.SimulationStep();
    ASSERT_FALSE(pNext->m_WorkList.empty());
    EXPECT_EQ(pNext->m_WorkList.front()->GetName(), strHeld);
    EXPECT_NE(doc.FindElement(strHeld), nullptr);

    // A reset discards a held box and gives its name back.
    pNext->m_bAccept = false;
    for (int i = 0; i < 4; ++i)
        doc.SimulationStep();
    ASSERT_NE(pSource->GetHeldBox(), nullptr);
    const int nCounter = doc.GetElementIdCounter();
    pSource->ResetForRun();
    EXPECT_EQ(pSource->GetHeldBox(), nullptr);
    EXPECT_EQ(doc.GetElementIdCounter(), nCounter - 1);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 0);
}

// A source is saved as the format's version 12 record; only one holding a box that
// waits for room adds it (version 13), and reads back holding that box.
TEST(CGLPartSource, SavedAsVersion12AndWithAWaitingBoxAsVersion13)
{
    // The source's version word comes right before its reserved value 60.
    auto versionAt = [](const std::vector<std::uint8_t>& bytes, std::int32_t nVersion)
    {
        std::uint8_t aWords[8] = {0, 0, 0, 0, 60, 0, 0, 0};
        std::memcpy(aWords, &nVersion, 4);
        return std::search(bytes.begin(), bytes.end(), aWords, aWords + 8) - bytes.begin();
    };
    CQoremuDoc doc;
    PrepareRun(doc, 0.6, 0.6);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_");
    pSource->SetNextDevice(pNext);
    {
        CArchive out;
        out.WriteObject(pSource);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        const auto n = versionAt(bytes, 12);
        ASSERT_LT(static_cast<std::size_t>(n), bytes.size());
        EXPECT_EQ(static_cast<std::size_t>(versionAt(bytes, 13)), bytes.size());
        // A record newer than the one that holds a box is refused, naming both versions.
        bytes[static_cast<std::size_t>(n)] = 14;
        CArchive in(bytes);
        try
        {
            delete in.ReadObject(RUNTIME_CLASS(CGLPartSource));
            ADD_FAILURE() << "a version 14 record was read";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_NE(std::string(e.what()).find("a CGLPartSource record of version 14; this "
                                                 "program reads up to version 13."),
                      std::string::npos)
                << e.what();
        }
        LeaveLoadedToTest(in); // the refused record's half-read objects
    }
    pNext->m_bAccept = false;
    doc.SimulationStep();
    doc.SimulationStep();
    CGLElement* pHeld = pSource->GetHeldBox();
    ASSERT_NE(pHeld, nullptr);
    CArchive out;
    out.WriteObject(pSource);
    EXPECT_LT(static_cast<std::size_t>(versionAt(out.GetBuffer(), 13)), out.GetBuffer().size());
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &doc;
    std::unique_ptr<CGLPartSource> pCopy(
        static_cast<CGLPartSource*>(in.ReadObject(RUNTIME_CLASS(CGLPartSource))));
    ASSERT_NE(pCopy, nullptr);
    LeaveLoadedToTest(in, {pCopy.get()}); // the elements its links name
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_NE(pCopy->GetHeldBox(), nullptr);
    EXPECT_EQ(pCopy->GetHeldBox()->GetName(), pHeld->GetName());
}

// A box is made with what the source is set to give it: the source's bar code, destination,
// rotation and layer, the box size and colour (the element's colour setters colour the source and
// its boxes alike), the form, segment count and transparency, and no rack location. Random sizes
// stay within the ranges and random colours between 0.2 and 0.8.
TEST(CGLPartSource, ABoxTakesWhatTheSourceIsSetToGiveIt)
{
    struct
    {
        float fTransparency;
        bool bTranslucent;
    } const aCases[] = {{0.5f, true}, {1.0f, false}, {1.5f, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fTransparency);
        CQoremuDoc doc;
        PrepareRun(doc, 0.6, 0.6);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pNext = AddTo<CRoomElement>(doc, "ROOM_");
        pSource->SetNextDevice(pNext);
        pSource->SetBarCode("SRC-7");
        pSource->SetDestination("DOCK-2");
        pSource->SetRotationZ(30.0f);
        pSource->SetLayer(0x4u);
        pSource->SetLength(0.45f); // the box's size, not the source's
        pSource->SetHeight(0.25f);
        pSource->SetWidth(0.35f);
        pSource->SetColor1R(0.9f);
        pSource->SetColor1G(0.3f);
        pSource->SetColor1B(0.2f);
        pSource->SetPartSourceForm(2);
        pSource->SetBoxSegmentCount(8);
        pSource->SetBoxTransparency(c.fTransparency);
        doc.SimulationStep();
        doc.SimulationStep();
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        auto* pBox = static_cast<CGLBox*>(pNext->m_WorkList.front());
        EXPECT_EQ(pBox->GetBarCode(), "SRC-7");
        EXPECT_EQ(pBox->GetDestination(), "DOCK-2");
        EXPECT_FLOAT_EQ(pBox->GetRotationZ(), 30.0f);
        EXPECT_EQ(pBox->GetLayer(), 0x4u);
        EXPECT_FLOAT_EQ(pBox->GetLength(), 0.45f);
        EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.25f);
        EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.35f);
        EXPECT_FLOAT_EQ(pBox->GetColor1R(), 0.9f);
        EXPECT_FLOAT_EQ(pBox->GetColor1G(), 0.3f);
        EXPECT_FLOAT_EQ(pBox->GetColor1B(), 0.2f);
        EXPECT_FLOAT_EQ(pSource->GetColor1R(), 0.9f);
        EXPECT_FLOAT_EQ(pSource->GetLength(), 1.0f);
        EXPECT_EQ(pBox->GetForm(), 2);
        EXPECT_EQ(pBox->GetSegmentCount(), 8);
        EXPECT_EQ(pBox->IsTranslucent(), c.bTranslucent);
        if (c.bTranslucent)
        {
            EXPECT_FLOAT_EQ(pBox->GetAlphaValue(), c.fTransparency);
        }
        int nBank = -1, nBay = -1, nLevel = -1;
        pBox->GetLocation(&nBank, &nBay, &nLevel);
        EXPECT_EQ(nBank, 0);
        EXPECT_EQ(nBay, 0);
        EXPECT_EQ(nLevel, 0);
    }

    SLine line(0.1);
    line.pSource->SetInterval(0.05f);
    line.pSource->SetRandom(1);
    for (int i = 0; i < 20; ++i)
        line.doc.SimulationStep();
    ASSERT_EQ(line.Boxes(), 20);
    std::set<float> lengths;
    for (CGLElement* pBox : line.pSink->m_WorkList)
    {
        EXPECT_GE(pBox->GetLength(), 0.4f);
        EXPECT_LE(pBox->GetLength(), 0.6f);
        EXPECT_GE(pBox->GetWidth(), 0.4f);
        EXPECT_LE(pBox->GetWidth(), 0.6f);
        EXPECT_GE(pBox->GetHeight(), 0.6f);
        EXPECT_LE(pBox->GetHeight(), 0.8f);
        for (float f : {pBox->GetColor1R(), pBox->GetColor1G(), pBox->GetColor1B()})
        {
            EXPECT_GE(f, 0.2f);
            EXPECT_LE(f, 0.8f);
        }
        lengths.insert(pBox->GetLength());
    }
    EXPECT_GT(lengths.size(), 1u);
}

TEST(CGLPartSource, PalletIDManagerNumbersTheBoxes)
{
    SLine line;
    line.pSource->SetInterval(0.1f);
    auto* pManager = AddTo<CGLPalletIDManager>(line.doc, "ID_MANAGER_");
    AddNamedConnectionPair("IDManagerConnect", line.pSource, pManager);
    for (int i = 0; i < 2; ++i)
        line.doc.SimulationStep();
    ASSERT_EQ(line.Boxes(), 2);
    EXPECT_EQ(line.pSink->m_WorkList[0]->GetBarCode(), "000001");
    EXPECT_EQ(line.pSink->m_WorkList[1]->GetBarCode(), "000002");
}

TEST(CGLPartSource, ElementSizeSettersSizeTheBoxes)
{
    CGLPartSource source;
    CMessageParam param;
    param.SetFloat(0.45f);
    ASSERT_TRUE(SetClassPropertyValue(&source, "Length", param));
    EXPECT_FLOAT_EQ(source.GetBoxLength(), 0.45f);
    EXPECT_FLOAT_EQ(source.GetLength(), 1.0f); // the source's own length stays
}

TEST(CGLPartSource, ArchiveKeepsFormTablesAndSettings)
{
    CTempFolder folder;
    CGLPartSource source;
    source.SetPartSourceForm(3);
    source.SetInterval(2.5f);
    source.SetAddBoxInterval(1);
    source.SetBoxSegmentCount(7);
    source.SetDistributionFileName(folder.Write("Distribution.dat", "08:00:00,09:00:00,4\n"));
    ASSERT_EQ(source.ReadDataFile(101, {}), 1);

    CArchive out;
    out.WriteObject(&source);
    // Form 3 travels as 1000 in the element record and comes back as 3.
    EXPECT_EQ(source.GetPartSourceForm(), 3);
    {
        // The source's fields begin with the version word 12 and the reserved 60; the form
        // follows eight floats and the Random switch.
        const std::vector<std::uint8_t>& bytes = out.GetBuffer();
        const std::uint8_t aWords[8] = {12, 0, 0, 0, 60, 0, 0, 0};
        const auto it = std::search(bytes.begin(), bytes.end(), aWords, aWords + 8);
        ASSERT_NE(it, bytes.end());
        ASSERT_GE(bytes.end() - it, 48);
        std::int32_t nStored = 0;
        std::memcpy(&nStored, &*(it + 44), 4);
        EXPECT_EQ(nStored, 1000);
    }
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLPartSource> pCopy(
        static_cast<CGLPartSource*>(in.ReadObject(RUNTIME_CLASS(CGLPartSource))));
    EXPECT_EQ(pCopy->GetPartSourceForm(), 3);
    EXPECT_FLOAT_EQ(pCopy->GetInterval(), 2.5f);
    EXPECT_EQ(pCopy->GetAddBoxInterval(), 1);
    EXPECT_EQ(pCopy->GetBoxSegmentCount(), 7);
    EXPECT_TRUE(pCopy->IsTableLoaded(101));
    EXPECT_EQ(pCopy->GetTable(101), std::vector<std::string>{"08:00:00,09:00:00,4"});

    // File names come back as absolute paths; from then on a copy writes the same bytes.
    CArchive out2;
    out2.WriteObject(pCopy.get());
    CArchive in2(out2.GetBuffer());
    std::unique_ptr<CGLPartSource> pCopy2(
        static_cast<CGLPartSource*>(in2.ReadObject(RUNTIME_CLASS(CGLPartSource))));
    CArchive out3;
    out3.WriteObject(pCopy2.get());
    EXPECT_EQ(out3.GetBuffer(), out2.GetBuffer());
}

TEST(CGLPartSource, BoxesCarryACopyOfTheSourcesMeshWhile3DSDrawIsOn)
{
    SLine line;
    line.pSource->SetInterval(0.5f);
    const std::string strMesh = TestDataDir() + "/fuzz/3ds/cube.3ds";
    EXPECT_EQ(line.pSource->ReadDataFile(1, {strMesh}), 1);
    EXPECT_EQ(line.pSource->GetMeshFilePath(), strMesh);
    line.pSource->StoreMeshTemplate();
    ASSERT_TRUE(line.pSource->HasMeshTemplate());
    const auto NextBox = [&line]
    {
        const int nBefore = line.Boxes();
        for (int n = 0; n < 5 && line.Boxes() == nBefore; ++n)
            line.doc.SimulationStep();
    };
    NextBox();
    ASSERT_EQ(line.Boxes(), 1);
    EXPECT_EQ(static_cast<CGLBox*>(line.pSink->m_WorkList.front())->GetShape(), nullptr)
        << "3DSDraw off";

    line.pSource->Set3DSDraw(1);
    NextBox();
    ASSERT_EQ(line.Boxes(), 2);
    auto* pBox = static_cast<CGLBox*>(line.pSink->m_WorkList.back());
    CGL3DSGraphic* pMesh = pBox->GetShape();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->m_pParentDevice, pBox);
    EXPECT_EQ(pMesh->GetMesh().GetFaceCount(), 12);
    EXPECT_FLOAT_EQ(pMesh->GetXScale(), 0.001f);

    CScopedMessageRecorder messages;
    EXPECT_EQ(line.pSource->ReadDataFile(1, {strMesh + ".missing"}), 0);
    EXPECT_EQ(messages.GetCount(), 1u);
}

// A source of record version 5 holds its settings up to the barcode-file switch: what came later
// (the pause while blocked, the size ranges, the mesh, the segment count, the transparency and
// the tables) keeps its default, and a stored form 1000 reads as form 3.
TEST(CGLPartSource, AVersionFiveRecordLeavesTheLaterSettingsAtTheirDefaults)
{
    CFixtureWriter w;
    w.BeginObject("CGLPartSource");
    WriteElementRecord(w, ELEMENT_VERSION, SFixtureElement{});
    w.Int(5);
    w.Int(60);
    for (float f : {2.5f, 0.5f, 0.25f, 0.45f, 0.35f, 0.1f, 0.2f, 0.3f}) // interval .. red
        w.Float(f);
    w.Int(0);    // Random
    w.Int(1000); // form
    w.Int(1);    // random interval
    for (float f : {3.0f, 1.0f})
        w.Float(f);
    w.Int(0);
    w.Float(0.0f); // end time
    w.Int(7);      // count limit
    w.Int(1);
    w.Int(2); // count made
    w.Int(0);
    w.Float(0.0f); // start time
    w.Float(0.0f); // reserved
    w.Int(0);
    w.Text("D5.dat");
    w.Int(1);
    w.Text("G5.dat");
    w.Text("B5.dat");
    for (int n : {1, 0, 1, 1, 1}) // formats: barcode, RGB, barcode again, time, destination
        w.Int(n);
    w.Int(0); // record waiting
    w.Int(0); // window current
    for (float f : {0.0f, 0.0f, 0.0f})
        w.Float(f);
    for (int n = 0; n < 3; ++n)
        w.Int(0);
    w.Text("b00009");
    w.Float(12.0f);
    w.Text("DEST5");
    w.Int(0);
    w.Int(3); // next generation row
    w.Int(0);
    w.Int(1);      // barcode file
    w.Int(0x5EA1); // what follows the record

    CArchive in(w.Bytes());
    std::unique_ptr<CGLPartSource> pSource(
        static_cast<CGLPartSource*>(in.ReadObject(RUNTIME_CLASS(CGLPartSource))));
    LeaveLoadedToTest(in, {pSource.get()});
    ASSERT_NE(pSource, nullptr);
    std::int32_t nAfter = 0;
    in >> nAfter;
    EXPECT_EQ(nAfter, 0x5EA1); // read to its last byte, no further
    EXPECT_FLOAT_EQ(pSource->GetInterval(), 2.5f);
    EXPECT_FLOAT_EQ(pSource->GetBoxLength(), 0.45f);
    EXPECT_EQ(pSource->GetPartSourceForm(), 3);
    EXPECT_EQ(pSource->GetGenerationLimitCount(), 7);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 2);
    EXPECT_EQ(pSource->GetGenerationFileName(), "G5.dat");
    EXPECT_EQ(pSource->GetBarcodeFile(), 1);
    // Later settings at their defaults.
    EXPECT_EQ(pSource->GetAddBoxInterval(), 0);
    EXPECT_FLOAT_EQ(pSource->GetMaxLength(), 0.6f);
    EXPECT_FLOAT_EQ(pSource->GetMinHeight(), 0.6f);
    EXPECT_EQ(pSource->Get3DSDraw(), 0);
    EXPECT_EQ(pSource->GetBoxSegmentCount(), 20);
    EXPECT_FLOAT_EQ(pSource->GetBoxTransparency(), 1.0f);
    for (int nKind : {101, 102, 103})
    {
        EXPECT_FALSE(pSource->IsTableLoaded(nKind));
        EXPECT_TRUE(pSource->GetTable(nKind).empty());
    }
    EXPECT_EQ(pSource->GetHeldBox(), nullptr);
}

TEST(CGLPartSource, AModelOfTheRecordBeforeTheWaitingBoxReadsWithNoneAndMakesBoxes)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(qpath::ReadWholeFile(TestDataDir() + "/fuzz/model/CageStationsRunning.emu", bytes));
    CQoremuDoc doc;
    CArchive in(bytes);
    std::string strError;
    ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
    std::vector<CGLPartSource*> sources;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
            sources.push_back(pSource);
    ASSERT_FALSE(sources.empty());
    std::vector<int> made;
    for (CGLPartSource* p : sources)
    {
        EXPECT_EQ(p->GetHeldBox(), nullptr) << p->GetName();
        made.push_back(p->GetCurrentGenerationCount());
    }
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.5);
    doc.StartSimulation();
    for (int i = 0; i < 120; ++i)
        doc.SimulationStep();
    int nMore = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
        nMore += sources[i]->GetCurrentGenerationCount() - made[i];
    EXPECT_GT(nMore, 0);
    doc.CloseDocument();
}

// Workers go to the source's far upper corner, (Length, Height, 0) in the frame it stands in;
// its reference point is its origin.
TEST(CGLPartSource, ApproachPointIsTheFarUpperCornerInTheSourcesFrame)
{
    struct
    {
        float fTurnX, fTurnZ;
        float x, h, y;
    } const aCases[] = {{0, 0, 3, 0.5f, 2}, {0, 90, 1, 0.5f, 0}, {90, 0, 3, 0, 2.5f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fTurnX << " " << c.fTurnZ);
        CGLPartSource source; // at X 1, Y 2; 2 long and 0.5 high
        source.SetLocalX(1.0f);
        source.SetPositionY(2.0f);
        source.SetSourceLength(2.0f);
        source.SetSourceHeight(0.5f);
        source.SetRotationX(c.fTurnX);
        source.SetRotationZ(c.fTurnZ);
        float x = 0, h = 0, y = 0;
        source.GetBoxMin(&x, &h, &y);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(h, c.h, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        source.GetLabelPosition(&x, &h, &y);
        EXPECT_NEAR(x, 1.0f, 1e-4);
        EXPECT_NEAR(h, 0.0f, 1e-4);
        EXPECT_NEAR(y, 2.0f, 1e-4);
    }
}

// A new type-defaults file gets every key of the section in its order, the mesh placement keys
// included; a source made later reads them back but those, and writes back each key it misses.
TEST_F(PartSourceDefaults, EveryKeyIsWrittenInOrderAndAMissingOneIsWrittenBack)
{
    {
        CGLPartSource source;
    }
    std::vector<std::string> keys;
    for (const std::string& strLine : FileLines())
        keys.push_back(strLine.substr(0, strLine.find('=')));
    EXPECT_EQ(
        keys,
        (std::vector<std::string>{
            "[PartSource]", "PartInterval", "3dsFilePath", "Random",      "RandomGenerationTime",
            "SourceLength", "SourceHeight", "SourceWidth", "BoxLength",   "BoxHeight",
            "BoxWidth",     "MaxLength",    "MaxHeight",   "MaxWidth",    "MinLength",
            "MinHeight",    "MinWidth",     "3DOriginX",   "3DOriginY",   "3DOriginZ",
            "3DRotX",       "3DRotY",       "3DRotZ",      "Color_1_Red", "Color_1_Green",
            "Color_1_Blue", "Form_1",       "3DSDraw"}));
    const std::vector<std::string> first = FileLines();
    for (const char* psz : {"PartInterval=1.000000", "Random=FALSE", "BoxLength=0.300000",
                            "MaxHeight=0.800000", "Form_1=1", "3DSDraw=FALSE"})
        EXPECT_NE(std::find(first.begin(), first.end(), psz), first.end()) << psz;

    WriteFile("[PartSource]\r\nPartInterval=2.5\r\nRandom=TRUE\r\nBoxLength=0.45\r\n"
              "MaxHeight=0.9\r\nForm_1=4\r\nColor_1_Red=255\r\n3DSDraw=FALSE\r\n");
    CGLPartSource source;
    EXPECT_FLOAT_EQ(source.GetInterval(), 2.5f);
    EXPECT_EQ(source.GetRandom(), 1);
    EXPECT_FLOAT_EQ(source.GetBoxLength(), 0.45f);
    EXPECT_FLOAT_EQ(source.GetMaxHeight(), 0.9f);
    EXPECT_EQ(source.GetPartSourceForm(), 3); // the file counts forms from 1
    EXPECT_FLOAT_EQ(source.GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(source.GetMinWidth(), 0.4f);
    FlushProfileCache();
    const std::vector<std::string> lines = FileLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MinWidth=0.400000"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BoxHeight=0.200000"), lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& s) { return s.rfind("3DOrigin", 0) == 0; }),
              0); // written only with every value, never as a missing key
}

// A source placed by its command takes the box size of its type defaults as the extents its
// element drawing is scaled from, not its own size.
TEST_F(PartSourceDefaults, APlacedSourceTakesTheBoxSizeAsItsDrawingExtents)
{
    WriteFile("[PartSource]\r\nSourceLength=1.2\r\nSourceHeight=0.9\r\nSourceWidth=0.8\r\n"
              "BoxLength=0.5\r\nBoxHeight=0.25\r\nBoxWidth=0.4\r\n");
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true);
    ASSERT_TRUE(doc.OnCreationCommand(32855));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pSource = dynamic_cast<CGLPartSource*>(doc.GetElements().front());
    ASSERT_NE(pSource, nullptr);
    EXPECT_EQ(pSource->GetName().rfind("PART_SOURCE_", 0), 0u);
    EXPECT_FLOAT_EQ(pSource->GetLength(), 1.2f);
    EXPECT_FLOAT_EQ(pSource->GetDXFPositionX(), 0.5f);
    EXPECT_FLOAT_EQ(pSource->GetDXFPositionY(), 0.4f);
    EXPECT_FLOAT_EQ(pSource->GetDXFPositionZ(), 0.25f);
    doc.CloseDocument();
}

namespace
{
// "name kind" of each entry of the list, a group's entries indented under it.
void ListLines(const CPropertyList& list, const std::string& strIndent,
               std::vector<std::string>& lines)
{
    for (CGLElementParamProperty* p : list)
    {
        lines.push_back(strIndent + p->GetName() + " " + PropertyKindName(p));
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            ListLines(pGroup->GetChildren(), strIndent + "  ", lines);
    }
}
} // namespace

// What a part source shows and a parameter file reaches: the element's common set without the
// second and third colours, then its own settings; the standard page keeps the source's own
// size apart from the size of the boxes.
TEST(CGLPartSource, ItsPropertyListsInTheirOrder)
{
    CGLPartSource source;
    std::vector<std::string> names;
    ListLines(GetClassProperties(&source), "", names);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& str)
                            { return str.rfind("Color2", 0) == 0 || str.rfind("Color3", 0) == 0; }),
              0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color1R float"), 1);
    const std::vector<std::string> own = {
        "Interval time",
        "Random bool",
        "BarCode text",
        "RandomGeneration bool",
        "Destination text",
        "PartSourceForm int",
        "CurrentGenerationCount int",
        "RandomGenerationMinTime time",
        "RandomGenerationMaxTime time",
        "GenerationStartTimeFlag bool",
        "GenerationStartTime time",
        "GenerationEndTimeFlag bool",
        "GenerationEndTime time",
        "GenerationLimitCountFlag bool",
        "GenerationLimitCount int",
        "DistributionFile bool",
        "DistributionFileName text",
        "GenerationFile bool",
        "GenerationFileName text",
        "BarcodeFile bool",
        "BarcodeFileName text",
        "GenerationFormatBarcode bool",
        "GenerationFormatGenerationTime bool",
        "GenerationFormatDestination bool",
        "BarcodeFormatRGB bool",
        "AddBoxInterval int",
    };
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  names.end() - static_cast<std::ptrdiff_t>(own.size()), names.end())),
              JoinLines(own));

    CPropertyList standard;
    source.GetStandardProperties(standard);
    std::vector<std::string> lines;
    ListLines(standard, "", lines);
    for (const char* psz : {"Dimention group", "Color2 group", "Color3 group", "Speed speed"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), psz), 0) << psz;
    const std::vector<std::string> tail = {
        "PartSource group",     "  SourceLength length", "  SourceHeight length",
        "  SourceWidth length", "Dimention-Box group",   "  BoxLength length",
        "  BoxHeight length",   "  BoxWidth length",     "Interval time",
        "RandomSize bool",      "BoxMaxSize group",      "  Length length",
        "  Height length",      "  Width length",        "BoxMinSize group",
        "  Length length",      "  Height length",       "  Width length",
    };
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  lines.end() - static_cast<std::ptrdiff_t>(tail.size()), lines.end())),
              JoinLines(tail));
    // The groups reach the fields they name.
    CGLElementParamPropertyGroup* pMax =
        dynamic_cast<CGLElementParamPropertyGroup*>(standard.GetAt(standard.Find("BoxMaxSize")));
    ASSERT_NE(pMax, nullptr);
    pMax->GetChildren().GetAt(1)->SetNumber(&source, 0.95);
    EXPECT_FLOAT_EQ(source.GetMaxHeight(), 0.95f);
}

// A model saved in the middle of a run is opened again and both run on: the copy makes the same
// boxes in the same steps as the unsaved model. Once while the source only counts towards its
// next box (an interval of 2.5 s in sub-steps of 0.1 s), once inside a distribution window of six
// boxes a minute from 08:00:00 with the next generation row taken: boxes in the first steps after
// 5, 15, ... 55 s, each with the barcode and destination of the next row.
TEST(CGLPartSource, AModelSavedMidRunGoesOnAsTheUnsavedOne)
{
    CTempFolder folder;
    struct
    {
        const char* pszCase;
        double dMaxSubStep;
        bool bFiles;
        int nSaveAfter;
    } const aCases[] = {{"interval", 0.1, false, 7}, {"window and rows", 1.0, true, 20}};
    using SArrival = std::pair<int, std::string>;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        PrepareRun(doc, 1.0, c.dMaxSubStep);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSink->SetInterval(100000.0f);
        pSource->SetNextDevice(pSink);
        pSource->SetInterval(2.5f);
        if (c.bFiles)
        {
            pSource->SetDistributionFile(1);
            pSource->SetDistributionFileName(folder.Write("D.dat", "08:00:00,08:01:00,6\n"));
            pSource->SetGenerationFile(1);
            pSource->SetGenerationFormatGenerationTime(0);
            std::string strRows;
            for (int i = 1; i <= 6; ++i)
                strRows += "B" + std::to_string(i) + ",D" + std::to_string(i) + "\n";
            pSource->SetGenerationFileName(folder.Write("G.dat", strRows));
        }
        auto stepTo = [&](CQoremuDoc& d, int nFrom, int nTo, std::vector<SArrival>& arrivals)
        {
            auto* pS = static_cast<CGLPartSink*>(d.FindElement(pSink->GetName()));
            for (int s = nFrom; s <= nTo; ++s)
            {
                const std::size_t n = pS->m_WorkList.size();
                d.SimulationStep();
                for (std::size_t i = n; i < pS->m_WorkList.size(); ++i)
                    arrivals.emplace_back(s, pS->m_WorkList[i]->GetBarCode() + " " +
                                                 pS->m_WorkList[i]->GetDestination());
            }
        };
        std::vector<SArrival> before;
        stepTo(doc, 1, c.nSaveAfter, before);
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
        copy.StartSimulation();
        std::vector<SArrival> after = before, afterCopy = before;
        stepTo(doc, c.nSaveAfter + 1, 70, after);
        stepTo(copy, c.nSaveAfter + 1, 70, afterCopy);
        EXPECT_EQ(afterCopy, after);
        // The boxes made after the save are named and numbered alike in both: the saved copy
        // goes on from the document's counter.
        auto madeLast = [&](CQoremuDoc& d)
        {
            const auto* pS = static_cast<CGLPartSink*>(d.FindElement(pSink->GetName()));
            return pS->m_WorkList.empty() ? std::string()
                                          : pS->m_WorkList.back()->GetName() + " " +
                                                std::to_string(pS->m_WorkList.back()->GetId());
        };
        EXPECT_NE(madeLast(doc), "");
        EXPECT_EQ(madeLast(copy), madeLast(doc));
        EXPECT_EQ(copy.GetElementIdCounter(), doc.GetElementIdCounter());
        if (c.bFiles)
        {
            EXPECT_EQ(after, (std::vector<SArrival>{{6, "B1 D1"},
                                                    {16, "B2 D2"},
                                                    {26, "B3 D3"},
                                                    {36, "B4 D4"},
                                                    {46, "B5 D5"},
                                                    {56, "B6 D6"}}));
        }
        else
        {
            EXPECT_EQ(after.size(), 27u); // one every 2.5 s over 70 s
        }
        copy.CloseDocument();
    }
}
