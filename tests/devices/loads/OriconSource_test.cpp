#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/ModelFixtures.h"

#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace
{
// A folding-container source feeding a next device that takes everything, one sub-step of 1 s
// a step (the interval's length).
CGLOriconSource* Line(CQoremuDoc& doc, CRoomElement** ppNext)
{
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<CGLOriconSource>(doc, "ORICON_SOURCE_");
    *ppNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(*ppNext);
    return pSource;
}

std::vector<std::string> Codes(const std::vector<CGLElement*>& loads)
{
    std::vector<std::string> codes;
    for (CGLElement* p : loads)
        codes.push_back(p->GetBarCode() + "/" + p->GetBranchCode() + "/" + p->GetShiwakeCode());
    return codes;
}
} // namespace

TEST(CGLOriconSource, ContainersGoOnlyWhereTheirWholeLengthFits)
{
    struct
    {
        float fRoom;
        int nAnswer;
        std::size_t nTaken;
    } const aCases[] = {{0.29f, 1, 0}, {0.6f, 0, 0}, {0.61f, 1, 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fRoom);
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLOriconSource* pSource = Line(doc, &pNext);
        pNext->m_fRoom = c.fRoom;
        EXPECT_EQ(pSource->TransferStep(1.0f, 0, nullptr), c.nAnswer);
        EXPECT_EQ(pNext->m_WorkList.size(), c.nTaken);
        EXPECT_EQ(pSource->GetPendingContainer() == nullptr, c.nTaken == 1);
    }

    // A refused hand-over keeps the container; held elapsed time goes back.
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLOriconSource* pSource = Line(doc, &pNext);
    pNext->m_bAccept = false;
    pSource->SetHoldElapsed(1);
    EXPECT_EQ(pSource->TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(pSource->GetElapsedTime(), 0.0f);
    pSource->SetHoldElapsed(0);
    EXPECT_EQ(pSource->TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(pSource->GetElapsedTime(), 1.0f);
    EXPECT_NE(pSource->GetPendingContainer(), nullptr);
}

// A worker taking the source's pending load gets a container made for it; the one waiting for
// room keeps its batch bar code and is the one handed on once the next element takes it.
TEST(CGLOriconSource, AWorkerTakesAContainerOfItsOwnNotTheOneWaitingForRoom)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLOriconSource* pSource = Line(doc, &pNext);
    pSource->SetBatchOperation(1);
    pSource->SetBatchList({"B1", "R1", "S1"});
    pNext->m_bAccept = false;
    EXPECT_EQ(pSource->TransferStep(1.0f, 0, nullptr), 0);
    CGLElement* pWaiting = pSource->GetPendingContainer();
    ASSERT_NE(pWaiting, nullptr);
    const std::string strWaiting = pWaiting->GetName();

    CGLElement* pTaken = nullptr;
    ASSERT_EQ(pSource->TakePendingLoad(&pTaken), 1);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_NE(pTaken->GetName(), strWaiting);
    EXPECT_EQ(pTaken->GetBarCode(), pSource->GetBarCode()); // no batch code given yet
    EXPECT_EQ(doc.FindElement(pTaken->GetName()), pTaken);
    EXPECT_EQ(doc.FindElement(strWaiting), nullptr); // still not registered
    EXPECT_EQ(pSource->GetBatchList().size(), 3u);

    pNext->m_bAccept = true;
    EXPECT_EQ(pSource->TransferStep(1.0f, 0, nullptr), 1);
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pNext->m_WorkList[0]->GetName(), strWaiting);
    EXPECT_EQ(Codes(pNext->m_WorkList), (std::vector<std::string>{"B1/R1/S1"}));
    EXPECT_EQ(pSource->GetPendingContainer(), nullptr);
}

TEST(CGLOriconSource, BatchTriplesDressTheContainersAndEachOnePostsAJobRequest)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLOriconSource* pSource = Line(doc, &pNext);
    auto* pManager = AddTo<CTestJobManager>(doc, "JOB_MANAGER_");
    AddNamedConnectionPair("JobRequestConnect1", pSource, pManager);
    pSource->SetBatchOperation(1);
    pSource->SetBatchID("BATCH1");
    for (int i = 0; i < 2; ++i)
        doc.SimulationStep(); // an empty batch list makes nothing
    EXPECT_TRUE(pNext->m_WorkList.empty());
    pSource->SetBatchList({"B1", "R1", "S1", "B2", "R2", "S2"});
    for (int i = 0; i < 6; ++i)
        doc.SimulationStep();
    EXPECT_EQ(Codes(pNext->m_WorkList), (std::vector<std::string>{"B1/R1/S1", "B2/R2/S2"}));
    EXPECT_EQ(pNext->m_WorkList[0]->GetBatchID(), "BATCH1");
    EXPECT_TRUE(std::regex_match(pNext->m_WorkList[0]->GetName(), std::regex("ORICON_[0-9]{5}")));
    EXPECT_EQ(doc.FindElement(pNext->m_WorkList[1]->GetName()), pNext->m_WorkList[1]);
    std::vector<std::string> names;
    for (CGLElement* p : pNext->m_WorkList)
        names.push_back(p->GetName());
    EXPECT_EQ(pManager->m_Loads, names);

    // With the pattern's repeat flag one pass of the recorded triples comes back each time.
    pSource->SetBatchList({"B1", "R1", "S1", "B2", "R2", "S2"});
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_bPatternFlag = 1;
    pSource->SetPickingPattern(std::move(pPattern));
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 7u);
    EXPECT_EQ(Codes({pNext->m_WorkList[5], pNext->m_WorkList[6]}),
              (std::vector<std::string>{"B2/R2/S2", "B1/R1/S1"}));
    EXPECT_EQ(pSource->GetBatchList(), (std::vector<std::string>{"B2", "R2", "S2"}));
}

// A job manager under JobRequestConnect1 is asked for one job per container handed over: a job
// of kind 1 for that container, requested by the source. A container still waiting for room
// asks for nothing.
TEST(CGLOriconSource, EachContainerHandedOverQueuesAJobAtTheJobManager)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLOriconSource* pSource = Line(doc, &pNext);
    auto* pManager = new CGLJobManager;
    pManager->m_strName = "JOB_MANAGER_00001";
    doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect1", pSource, pManager);
    for (int i = 0; i < 2; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 2u);
    pNext->m_bAccept = false;
    doc.SimulationStep();
    ASSERT_NE(pSource->GetPendingContainer(), nullptr);
    const auto& queue = pManager->GetJobQueue();
    ASSERT_EQ(queue.size(), 2u);
    for (std::size_t i = 0; i < queue.size(); ++i)
    {
        EXPECT_EQ(queue[i]->m_nJobKind, 1);
        EXPECT_EQ(queue[i]->m_strLoadName, pNext->m_WorkList[i]->GetName());
        EXPECT_EQ(queue[i]->m_strRequesterName, pSource->GetName());
    }
}

TEST(CGLOriconSource, FormsMakeCartsOrTubeContainers)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLOriconSource* pSource = Line(doc, &pNext);
    pSource->SetForm(5);
    CGLElement* pCart = pSource->CreatePallet();
    ASSERT_NE(pCart, nullptr);
    EXPECT_TRUE(pCart->IsKindOf(RUNTIME_CLASS(CGLPickingCart)));
    EXPECT_TRUE(std::regex_match(pCart->GetName(), std::regex("PICKING_CART_[0-9]{5}")));
    EXPECT_EQ(doc.FindElement(pCart->GetName()), pCart);
    pSource->SetForm(3);
    auto* pTube = dynamic_cast<CGLOricon*>(pSource->CreatePallet());
    ASSERT_NE(pTube, nullptr);
    EXPECT_FALSE(pTube->IsKindOf(RUNTIME_CLASS(CGLPickingCart)));
    EXPECT_EQ(pTube->GetDivision(), 24);
    EXPECT_FLOAT_EQ(pTube->GetLength(), 0.6f);
}

// Workers go to the stand's far end at its top; both points and the reference point sit in the
// drawing's frame, which is lifted by a tenth of the container height.
TEST(CGLOriconSource, ApproachAndReferencePointsSitOnTheLiftedStand)
{
    struct
    {
        float fTurnZ;
        float ax, ah, ay, rx, rh, ry;
    } const aCases[] = {
        {0, 1.6f, 0.44f, 2.0f, 1.0f, 0.04f, 2.0f},
        {90, 1.0f, 0.44f, 1.4f, 1.0f, 0.04f, 2.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fTurnZ);
        CGLOriconSource source; // stand 0.6 x 0.4 x 0.5, containers 0.4 high, at X 1, Y 2
        source.SetLocalX(1.0f);
        source.SetPositionY(2.0f);
        source.SetRotationZ(c.fTurnZ);
        float x = 0, h = 0, y = 0;
        source.GetBoxMin(&x, &h, &y);
        EXPECT_NEAR(x, c.ax, 1e-4);
        EXPECT_NEAR(h, c.ah, 1e-4);
        EXPECT_NEAR(y, c.ay, 1e-4);
        source.GetBoxMax(&x, &h, &y);
        EXPECT_NEAR(h, c.ah, 1e-4);
        source.GetLabelPosition(&x, &h, &y);
        EXPECT_NEAR(x, c.rx, 1e-4);
        EXPECT_NEAR(h, c.rh, 1e-4);
        EXPECT_NEAR(y, c.ry, 1e-4);
    }
}

TEST(CGLOriconSource, BatchFileNoticesHandOnTheNextFile)
{
    CGLOriconSource source;
    source.SetBatchFiles("b\\E1234567.DAT", {"b\\E2234567.DAT", "b\\E3234567.DAT"});
    EXPECT_NE(source.OnBatchStarted("b\\E9.DAT"), 0);
    EXPECT_EQ(source.GetCurrentBatchFile(), "b\\E1234567.DAT");
    EXPECT_EQ(source.OnBatchStarted("b\\E1234567.DAT"), 0);
    EXPECT_EQ(source.GetCurrentBatchFile(), "");
    EXPECT_EQ(source.GetQueuedBatchFiles(), (std::vector<std::string>{"b\\E3234567.DAT"}));
}

TEST(CGLOriconSource, RecordsKeepTheBatchStateAndOldCartFormsBecomeFive)
{
    CGLOriconSource source;
    source.SetForm(3);
    source.SetBatchOperation(1);
    source.SetBatchList({"B1", "R1", "S1"});
    source.SetBatchFiles("cur", {"next"});
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_bPatternFlag = 1;
    source.SetPickingPattern(std::move(pPattern));
    std::unique_ptr<CGLOriconSource> pCopy(RoundTrip<CGLOriconSource>(&source));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetForm(), 3);
    EXPECT_EQ(pCopy->GetBatchOperation(), 1);
    EXPECT_EQ(pCopy->GetBatchList(), source.GetBatchList());
    EXPECT_EQ(pCopy->GetQueuedBatchFiles(), (std::vector<std::string>{"next"}));

    // Version 10 used Form 3 for carts; version 4 still kept a copy of Area, before the base
    // record held the times; schema 1 holds the base record alone.
    struct
    {
        std::uint16_t nSchema;
        std::int32_t nVersion;
        int nForm;
        int bBatchOperation;
        const char* pszArea;
    } const aCases[] = {{2, 10, 5, 1, ""}, {2, 4, 5, 1, "A4"}, {2, 11, 3, 1, ""}, {1, 0, 3, 0, ""}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CGLOriconSource plain;
        plain.SetForm(3);
        CFixtureWriter w;
        w.BeginObject("CGLOriconSource", c.nSchema);
        plain.CGLPalletOfBaraSource::Serialize(w.m_ar);
        if (c.nSchema == 2)
        {
            w.Int(c.nVersion);
            if (c.nVersion < 9)
            {
                w.Float(0.0f);
                w.Float(3.0f);
            }
            w.Int(0); // hold elapsed
            w.m_ar.WriteStringList({"B1", "R1", "S1"});
            w.Int(1); // BatchOperation
            if (c.nVersion == 4 || c.nVersion == 5)
                w.Text("A4");
            if (c.nVersion > 4)
                w.Int(0);
            if (c.nVersion > 6)
            {
                w.Int(0);
                w.Int(0);
            }
            if (c.nVersion > 7)
            {
                w.Text("");
                w.m_ar.WriteStringList({});
            }
            if (c.nVersion > 9)
                w.Int(0);
        }
        CArchive in(w.Bytes());
        std::unique_ptr<CGLOriconSource> p(
            static_cast<CGLOriconSource*>(in.ReadObject(RUNTIME_CLASS(CGLOriconSource))));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->GetForm(), c.nForm);
        EXPECT_EQ(p->GetBatchOperation(), c.bBatchOperation);
        EXPECT_EQ(p->GetWorkArea(), c.pszArea);
    }
}

// The class list ends with the base source's texts, then the container source's own values (each
// name once); Color3 is not among them.
TEST(CGLOriconSource, ClassPropertiesEndWithTheSourcesOwnValues)
{
    CGLOriconSource source;
    std::vector<std::string> names;
    for (const std::string& strLine : PropertyLines(source, GetClassProperties(&source)))
        names.push_back(strLine.substr(0, strLine.find(' ')));
    const std::vector<std::string> tail = {"BarCode",       "Destination", "BatchID",
                                           "JobRequestGrp", "Interval",    "BatchOperation",
                                           "DoubleSide",    "Area",        "PartInterval"};
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(tail.size()),
                                       names.end()),
              tail);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color3R"), 0);
}

// With fewer than three texts left the list is never used up: each container goes with the
// source's bar code and BatchID.
TEST(CGLOriconSource, ABatchListOfOneOrTwoTextsKeepsMakingPlainContainers)
{
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"B1"}, std::vector<std::string>{"B1", "R1"}})
    {
        SCOPED_TRACE(list.size());
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLOriconSource* pSource = Line(doc, &pNext);
        pSource->SetBarCode("SRC");
        pSource->SetBatchID("BATCH1");
        pSource->SetBatchOperation(1);
        pSource->SetBatchList(list);
        for (int i = 0; i < 3; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pNext->m_WorkList.size(), 3u);
        for (CGLElement* p : pNext->m_WorkList)
        {
            EXPECT_EQ(p->GetBarCode(), "SRC");
            EXPECT_EQ(p->GetBatchID(), "BATCH1");
        }
        EXPECT_EQ(pSource->GetBatchList(), list);
    }
}

// A model saved between two hand-overs goes on as the unsaved one: the time gathered towards
// the interval and the triples not yet used are kept.
TEST(CGLOriconSource, ASourceSavedMidBatchGoesOnAsTheUnsavedOne)
{
    std::vector<std::string> handed[2];
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CQoremuDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        auto* pSource = AddTo<CGLOriconSource>(doc, "ORICON_SOURCE_");
        pSource->SetInterval(2.0f);
        pSource->SetBatchOperation(1);
        pSource->SetBatchList({"B1", "R1", "S1", "B2", "R2", "S2", "B3", "R3", "S3"});
        auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
        pSource->SetNextDevice(pNext);
        for (int i = 0; i < 3; ++i) // B1 at 2 s, 1 s gathered towards the next
            doc.SimulationStep();
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        pSource->SetNextDevice(nullptr); // the test's next element is not part of a file
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        if (bReopen)
            PrepareRun(opened, 1.0, 1.0);
        auto* pOn = dynamic_cast<CGLOriconSource*>(pRun->FindElement(pSource->GetName()));
        ASSERT_NE(pOn, nullptr);
        auto* pNextOn = AddTo<CRoomElement>(*pRun, "ROOM_", 3.0f);
        pOn->SetNextDevice(pNextOn);
        for (int i = 0; i < 5; ++i)
        {
            pRun->SimulationStep();
            handed[bReopen].push_back(std::to_string(i) + ":" +
                                      std::to_string(pNextOn->m_WorkList.size()));
        }
        EXPECT_EQ(Codes(pNextOn->m_WorkList), (std::vector<std::string>{"B2/R2/S2", "B3/R3/S3"}));
    }
    EXPECT_EQ(handed[1], handed[0]);
}
