// The crane line through its own in/out sections run headless: every box that reaches the
// input section is stored by the crane; retrievals sent to the crane bring each box to the
// output section, which passes it on to the sink. A job manager stand-in hears of every load
// arriving on either section. A reloaded copy runs alike.
#include "control/GLIOSection2.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
class CJobCounter : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override
    {
        static const CRuntimeClass kClass = {"CGLJobManager", 1, nullptr,
                                             RUNTIME_CLASS(CGLElement)};
        return &kClass;
    }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        ++m_nRequests;
        delete pJob;
    }
    int m_nRequests = 0;
};

struct SIOSectionRun
{
    std::vector<std::tuple<int, int, int>> stored;
    int nAbsorbed = 0;
    int nJobRequests = 0;
    std::vector<std::string> trace;
};

SIOSectionRun RunIOSectionModel(CQoremuDoc& doc)
{
    SIOSectionRun run;
    CGLCrane* pCrane = nullptr;
    CGLPartSink* pSink = nullptr;
    std::vector<CGLIOSection2*> sections;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pFound = dynamic_cast<CGLCrane*>(p))
            pCrane = pFound;
        if (auto* pFound = dynamic_cast<CGLIOSection2*>(p))
            sections.push_back(pFound);
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            pSink = pFound;
    }
    EXPECT_NE(pCrane, nullptr);
    EXPECT_NE(pSink, nullptr);
    EXPECT_EQ(sections.size(), 2u);
    if (pCrane == nullptr || pSink == nullptr)
        return run;
    CJobCounter jobs;
    for (CGLIOSection2* p : sections)
        AddNamedConnectionPair("JobRequestConnect1", p, &jobs);
    StartFixedStepRun(doc, 0.1, 0.1);
    int i = 0;
    for (; i < 3600; ++i) // five boxes from 60 s on, one a minute, and time to store the last
    {
        doc.SimulationStep();
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    for (const CGLElement* p : pCrane->m_WorkList)
        run.stored.emplace_back(p->m_nBank, p->m_nBay, p->m_nLevel);
    for (const auto& [b, y, l] : run.stored)
    {
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nCraneBankDestination", b);
        pJob->SetIntParam("m_nCraneBayDestination", y);
        pJob->SetIntParam("m_nCraneLevelDestination", l);
        pCrane->ReceiveTransportInstruction(pJob);
    }
    for (; i < 3600 + 6000; ++i)
    {
        doc.SimulationStep();
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    run.nAbsorbed = pSink->GetAcceptedCount();
    run.nJobRequests = jobs.m_nRequests;
    EXPECT_TRUE(pCrane->m_WorkList.empty());
    EXPECT_TRUE(pCrane->IsIdle());
    for (CGLIOSection2* p : sections)
    {
        EXPECT_EQ(p->GetWorkCount(), 0);
        RemoveNamedConnectionPair("JobRequestConnect1", p, &jobs);
    }
    return run;
}
} // namespace

TEST(IOSectionLineModel, EveryBoxIsStoredRetrievedAndAbsorbed)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIOSectionCraneLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    const SIOSectionRun run = RunIOSectionModel(first);
    EXPECT_EQ(run.stored.size(), 5u);
    EXPECT_EQ(run.nAbsorbed, 5);
    EXPECT_EQ(run.nJobRequests, 10); // one per arrival on either section
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunIOSectionModel(second).trace, run.trace);
}

// The floor-station elevator's simple sections carry every box from floor 1 to floor 2.
TEST(IOSectionLineModel, FloorStationsCarryEveryBoxUpAFloor)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildFloorStationLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    CGLPartSink* pSink = nullptr;
    std::vector<CGLElement*> stations;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            pSink = pFound;
        if (p->m_strName.rfind("IOSECTION_", 0) == 0)
            stations.push_back(p);
    }
    ASSERT_NE(pSink, nullptr);
    ASSERT_EQ(stations.size(), 2u);
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 3000; ++i) // six boxes from 30 s on, one every 30 s, and time to arrive
        doc.SimulationStep();
    EXPECT_EQ(pSink->GetAcceptedCount(), 6);
    for (CGLElement* p : stations)
        EXPECT_EQ(p->GetWorkCount(), 0);
}

// A request-queue transfer car carries every box from its input section to its output section.
TEST(IOSectionLineModel, TransferCarCarriesEveryBoxBetweenItsSections)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTransferCarSectionLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            pSink = pFound;
    ASSERT_NE(pSink, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 0; i < 3000; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pSink->GetAcceptedCount(), 6);
}

// Saved while a box moves from the input section onto the car and opened again, the car carries
// that box to the output section, as the line that was never saved does, and the two go on alike.
TEST(IOSectionLineModel, TransferCarSavedWhileTakingABoxCarriesItToItsSectionAfterReopening)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTransferCarSectionLineModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto* pCar = dynamic_cast<CGLTraverser2*>(doc.FindElementByName("TRAVERSER_00001"));
    ASSERT_NE(pCar, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    int nSteps = 0;
    for (; nSteps < 3000 && pCar->GetTransferState() != CGLTraverser2::TRANSFER_LOADING; ++nSteps)
        doc.SimulationStep();
    ASSERT_LT(nSteps, 3000) << "no box ever moved onto the car";
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    auto* pCopied = dynamic_cast<CGLTraverser2*>(copy.FindElementByName("TRAVERSER_00001"));
    ASSERT_NE(pCopied, nullptr);
    ASSERT_EQ(pCopied->GetTransferState(), CGLTraverser2::TRANSFER_LOADING);
    copy.SetEndTime(0);
    copy.SetFixedStepMode(true);
    copy.SetFixedStep(0.1);
    copy.SetMaxSubStep(0.1);
    copy.StartSimulation();
    // The output section stands 8 m along the track.
    float fUnloadedAt = -1.0f;
    for (int i = 0; i < 600 && fUnloadedAt < 0.0f; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
        if (pCopied->GetTransferState() == CGLTraverser2::TRANSFER_UNLOADING)
            fUnloadedAt = pCopied->GetCarPosition();
    }
    EXPECT_NEAR(fUnloadedAt, 8.0f, 1e-3) << "where the reopened car moved the box off";
    EXPECT_NEAR(pCar->GetCarPosition(), fUnloadedAt, 1e-3);
    for (int i = 0; i < 3000; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    auto sunk = [](CQoremuDoc& d)
    {
        for (CGLElement* p : d.GetElements())
            if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
                return pSink->GetAcceptedCount();
        return -1;
    };
    EXPECT_EQ(sunk(doc), 6);
    EXPECT_EQ(sunk(copy), sunk(doc));
}

// A car for three boxes, saved with two of them on it and opened again, puts the third beside
// them in the same place as the car that was never saved.
TEST(IOSectionLineModel, TransferCarSavedPartlyLoadedPlacesItsNextBoxBesideTheOthers)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTransferCarSectionLineModel(built);
    auto* pBuiltCar = dynamic_cast<CGLTraverser2*>(built.FindElementByName("TRAVERSER_00001"));
    ASSERT_NE(pBuiltCar, nullptr);
    pBuiltCar->SetCapacity(3);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto* pCar = dynamic_cast<CGLTraverser2*>(doc.FindElementByName("TRAVERSER_00001"));
    ASSERT_NE(pCar, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    auto twoOnBoard = [](CGLTraverser2* p)
    { return p->GetLoadsOnCar().size() == 2u && p->GetHeldWork() == nullptr; };
    int nSteps = 0;
    for (; nSteps < 3000 && !twoOnBoard(pCar); ++nSteps)
        doc.SimulationStep();
    ASSERT_LT(nSteps, 3000) << "the car never held two boxes";
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    auto* pCopied = dynamic_cast<CGLTraverser2*>(copy.FindElementByName("TRAVERSER_00001"));
    ASSERT_NE(pCopied, nullptr);
    ASSERT_TRUE(twoOnBoard(pCopied));
    copy.SetEndTime(0);
    copy.SetFixedStepMode(true);
    copy.SetFixedStep(0.1);
    copy.SetMaxSubStep(0.1);
    copy.StartSimulation();
    auto third = [](CQoremuDoc& d, CGLTraverser2* p) -> CGLElement*
    {
        for (int i = 0; i < 600 && p->GetHeldWork() == nullptr; ++i)
            d.SimulationStep();
        return p->GetHeldWork();
    };
    CGLElement* pThird = third(copy, pCopied);
    CGLElement* pUnsaved = third(doc, pCar);
    ASSERT_NE(pThird, nullptr) << "no third box came";
    ASSERT_NE(pUnsaved, nullptr);
    EXPECT_FLOAT_EQ(pThird->GetLocalX(), pUnsaved->GetLocalX());
    EXPECT_FLOAT_EQ(pThird->m_fPositionY, pUnsaved->m_fPositionY);
    EXPECT_FLOAT_EQ(pThird->m_fPositionZ, pUnsaved->m_fPositionZ);
    // On the car: within its length and width.
    EXPECT_LE(std::fabs(pThird->GetLocalX()), pCopied->GetTraverserLength() / 2.0f);
    EXPECT_LE(std::fabs(pThird->m_fPositionY), pCopied->GetTraverserWidth() / 2.0f);
}

// A slide station beside the track (its length across it, as it stands by default): the car
// carries each load to the end of the slide's bar, the point the station names, not to the
// station's own place.
TEST(IOSectionLineModel, TransferCarUnloadsAtTheEndOfASlidesBar)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTransferCarSectionLineModel(built);
    CGLIOSection2* pBuiltOut = nullptr;
    for (CGLElement* p : built.GetElements())
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p); pSection && pSection->GetMode() == 1)
            pBuiltOut = pSection;
    ASSERT_NE(pBuiltOut, nullptr);
    pBuiltOut->SetForm(5);
    pBuiltOut->UpdateKindFromForm();
    ASSERT_EQ(pBuiltOut->GetSectionKind(), CGLIOSection2::KIND_SLIDE);
    const std::string strOut = pBuiltOut->GetName();
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto* pCar = dynamic_cast<CGLTraverser2*>(doc.FindElementByName("TRAVERSER_00001"));
    auto* pOut = dynamic_cast<CGLIOSection2*>(doc.FindElementByName(strOut));
    ASSERT_NE(pCar, nullptr);
    ASSERT_NE(pOut, nullptr);
    // The bar's end lies (BarLength - Length) / 2 along the station from its place.
    const double dAlong = (pOut->GetBarLength() - pOut->m_fLength) / 2.0;
    const double dTurn = pOut->m_fRotationZ * 3.14159265358979 / 180.0;
    const double dAcross = pOut->m_fPositionY - dAlong * std::sin(dTurn);
    ASSERT_GT(std::fabs(dAcross - pOut->m_fPositionY), 0.5);
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            pSink = pFound;
    ASSERT_NE(pSink, nullptr);
    StartFixedStepRun(doc, 0.1, 0.1);
    // The load moves off the car in UnloadTransferTime; the last step before it is handed over
    // stands within one step's travel of the bar's end.
    const double dStep = std::fabs(dAcross) * 0.1 / pCar->GetUnloadTransferTime();
    double dFarthest = 0.0;
    for (int i = 0; i < 6000; ++i)
    {
        doc.SimulationStep();
        if (pCar->GetTransferState() == CGLTraverser2::TRANSFER_UNLOADING)
            dFarthest = std::max(dFarthest, std::fabs(double{pCar->GetTransferPosition()}));
    }
    EXPECT_EQ(pSink->GetAcceptedCount(), 6);
    EXPECT_LE(dFarthest, std::fabs(dAcross) + 1e-4);
    EXPECT_GE(dFarthest, std::fabs(dAcross) - dStep - 1e-4);
}

// A transfer car saved when its record ended with the home station's name opens with that home,
// starts its runs there and returns there after its last delivery; saved again it keeps it.
TEST(IOSectionLineModel, TransferCarSavedWithItsHomeAtTheRecordEndKeepsItsHome)
{
    RegisterAllClasses();
    const std::string strOld = TestDataDir() + "/lifts/TransferCarHomeAtRecordEnd.emu";
    std::vector<std::uint8_t> saved;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        SCOPED_TRACE(nPass == 0 ? "as saved before" : "saved again");
        std::unique_ptr<CQoremuDoc> pDoc =
            nPass == 0 ? OpenModelForSteps(strOld) : std::make_unique<CQoremuDoc>();
        ASSERT_NE(pDoc, nullptr);
        if (nPass == 1)
        {
            ASSERT_TRUE(ReadModelBytes(*pDoc, saved));
        }
        auto* pCar = dynamic_cast<CGLTraverser2*>(pDoc->FindElementByName("TRAVERSER_00001"));
        CGLElement* pHome = pDoc->FindElementByName("IOSECTION_00003");
        ASSERT_NE(pCar, nullptr);
        ASSERT_NE(pHome, nullptr);
        EXPECT_EQ(pCar->GetHomeSection(), "IOSECTION_00003");
        if (nPass == 0)
            saved = WriteModelBytes(*pDoc);
        pDoc->OnSimulationReset();
        EXPECT_FLOAT_EQ(pCar->GetCarPosition(), pHome->GetPositionX()) << "the run starts home";
        StartFixedStepRun(*pDoc, 0.1, 0.1);
        CGLPartSink* pSink = nullptr;
        for (CGLElement* p : pDoc->GetElements())
            if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
                pSink = pFound;
        ASSERT_NE(pSink, nullptr);
        for (int i = 0; i < 3000; ++i)
            pDoc->SimulationStep();
        EXPECT_EQ(pSink->GetAcceptedCount(), 6);
        EXPECT_FLOAT_EQ(pCar->GetCarPosition(), pHome->GetPositionX()) << "back home, idle";
    }
}

// Saved while the car waits at the input section for a box, carries one, or moves it off onto the
// output section, and opened again, the car goes on step for step as the line never saved does.
TEST(IOSectionLineModel, TransferCarSavedAtEachStageOfATripGoesOnAsTheUnsavedOne)
{
    RegisterAllClasses();
    struct
    {
        const char* pszStage;
        int nPhase, nTransfer;
    } const aStages[] = {{"ready for a box", 5, CGLTraverser2::TRANSFER_READY},
                         {"carrying", 3, CGLTraverser2::TRANSFER_NONE},
                         {"moving it off", -1, CGLTraverser2::TRANSFER_UNLOADING}};
    for (const auto& stage : aStages)
    {
        SCOPED_TRACE(stage.pszStage);
        CQoremuDoc built;
        BuildTransferCarSectionLineModel(built);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        auto* pCar = dynamic_cast<CGLTraverser2*>(doc.FindElementByName("TRAVERSER_00001"));
        ASSERT_NE(pCar, nullptr);
        StartFixedStepRun(doc, 0.1, 0.1);
        // Some way into the stage, so that it is under way when saved.
        int nSteps = 0, nInStage = 0;
        for (; nSteps < 3000 && nInStage < 5; ++nSteps)
        {
            doc.SimulationStep();
            const bool bIn =
                pCar->GetPhase() == stage.nPhase && pCar->GetTransferState() == stage.nTransfer;
            nInStage = bIn ? nInStage + 1 : 0;
        }
        ASSERT_EQ(nInStage, 5) << "the car never stayed in the stage";
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopied = dynamic_cast<CGLTraverser2*>(copy.FindElementByName("TRAVERSER_00001"));
        ASSERT_NE(pCopied, nullptr);
        StartFixedStepRun(copy, 0.1, 0.1);
        for (int i = 0; i < 600; ++i)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            ASSERT_EQ(pCopied->GetTraverserState(), pCar->GetTraverserState()) << i;
            ASSERT_EQ(pCopied->GetTransferState(), pCar->GetTransferState()) << i;
            ASSERT_NEAR(pCopied->GetCarPosition(), pCar->GetCarPosition(), 1e-4) << i;
            ASSERT_NEAR(pCopied->GetTransferPosition(), pCar->GetTransferPosition(), 1e-4) << i;
            ASSERT_EQ(pCopied->GetWorkCount(), pCar->GetWorkCount()) << i;
        }
    }
}
