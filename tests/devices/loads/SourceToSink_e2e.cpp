// Whole headless runs of small models with the document's fixed-step loop.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

TEST(SourceToSinkRun, OneHourOfBoxesIsMadeNamedAndRemoved)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.5, 0.1); // five sub-steps of 0.1 s per step
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSource->SetNextDevice(pSink);
    pSource->SetInterval(2.0f);
    pSink->SetInterval(1.0f);
    const std::size_t nElementsBefore = doc.GetElementCount();

    std::set<std::string> names;
    int nMaxHeld = 0;
    int nSeen = 0;
    for (int i = 0; i < 7200; ++i) // 3600 s
    {
        doc.SimulationStep();
        for (CGLElement* p : pSink->m_WorkList)
        {
            ++nSeen;
            ASSERT_EQ(p->GetName().rfind("BOX_", 0), 0u);
            ASSERT_EQ(doc.FindElement(p->GetName()), p);
            names.insert(p->GetName());
        }
        nMaxHeld = std::max(nMaxHeld, static_cast<int>(pSink->m_WorkList.size()));
    }
    ASSERT_TRUE(doc.IsRunning());
    // A box every 2 s: the part of a sub-step past the interval counts towards the next box.
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 1800);
    EXPECT_EQ(pSink->GetAcceptedCount(), 1800);
    // Every box seen at the sink had its own name (most leave within the step they arrive).
    EXPECT_EQ(names.size(), static_cast<std::size_t>(nSeen));
    // The sink removes faster than boxes come: the model does not grow.
    EXPECT_LE(nMaxHeld, 1);
    EXPECT_LE(doc.GetElementCount(), nElementsBefore + 1);
}

TEST(SourceToSinkRun, FullPalletHoldsTheSourceBack)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.25, 0.25);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
    pPallet->SetHeight(0.5f);
    pPallet->SetLimit(1);
    pSource->SetNextDevice(pPallet);
    pSource->SetInterval(1.0f);
    for (int i = 0; i < 400; ++i) // 100 s
        doc.SimulationStep();
    // Two layers of 3 x 3; then no room, and the one box made stays with the source.
    EXPECT_EQ(pPallet->m_WorkList.size(), 18u);
    EXPECT_TRUE(pPallet->IsFullMark());
    ASSERT_NE(pSource->GetHeldBox(), nullptr);
    EXPECT_EQ(doc.FindElement(pSource->GetHeldBox()->GetName()), nullptr);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 18);

    // A run reset empties the pallet, drops the held box and starts counting again.
    doc.OnSimulationReset();
    EXPECT_TRUE(pPallet->m_WorkList.empty());
    EXPECT_EQ(pSource->GetHeldBox(), nullptr);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 0);
}

namespace
{
// Part source -> three straight conveyors of 2 m at 0.5 m/s -> sink.
struct SConveyorLine
{
    CQoremuDoc doc;
    CGLPartSource* pSource = nullptr;
    std::vector<CGLConveyer*> aConveyors;
    CGLPartSink* pSink = nullptr;

    explicit SConveyorLine(double dStep)
    {
        PrepareRun(doc, dStep, dStep);
        pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_", -1.0f);
        CGLElement* pPrevious = pSource;
        for (int i = 0; i < 3; ++i)
        {
            std::string strName;
            const int nId = doc.NewElementName("STRAIGHT_CONVEYER_", strName);
            auto* p = new CGLConveyer(2.0f * static_cast<float>(i), 0.0f, 0.0f, strName, nId, &doc);
            p->SetSpeed(0.5f);
            doc.AddElement(p, true);
            ConnectElementsSimple(pPrevious, p, 0, 0);
            aConveyors.push_back(p);
            pPrevious = p;
        }
        pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 6.0f);
        ConnectElementsSimple(pPrevious, pSink, 0, 0);
    }
    std::size_t OnConveyors() const
    {
        std::size_t n = 0;
        for (CGLConveyer* p : aConveyors)
            n += static_cast<std::size_t>(p->GetWorkCount());
        return n;
    }
};
} // namespace

TEST(SourceToConveyorRun, FirstBoxEntersTheLineInTheFourthSubStep)
{
    SConveyorLine line(0.3);
    line.pSource->SetInterval(1.0f);
    int nFirst = 0;
    for (int n = 1; n <= 6 && nFirst == 0; ++n)
    {
        line.doc.SimulationStep();
        if (line.OnConveyors() > 0)
            nFirst = n;
    }
    EXPECT_EQ(nFirst, 4);
    CGLElement* pBox = line.aConveyors.front()->m_WorkList.front();
    EXPECT_EQ(pBox->GetName().rfind("BOX_", 0), 0u);
    EXPECT_EQ(line.doc.FindElement(pBox->GetName()), pBox);
    EXPECT_EQ(pBox->GetParentDevice(), line.aConveyors.front());
}

TEST(SourceToConveyorRun, BoxesTravelTheLineAndEveryBoxIsAccountedFor)
{
    SConveyorLine line(0.1);
    line.pSource->SetInterval(2.0f);
    line.pSink->SetInterval(1000.0f); // keeps what arrives
    for (int i = 0; i < 1200; ++i)    // 120 s
        line.doc.SimulationStep();
    const int nMade = line.pSource->GetCurrentGenerationCount();
    EXPECT_GE(nMade, 55);
    EXPECT_GT(line.pSink->GetAcceptedCount(), 40);
    // Nothing lost: every box made is on a conveyor or at the sink.
    EXPECT_EQ(static_cast<std::size_t>(nMade), line.OnConveyors() + line.pSink->m_WorkList.size());
    for (CGLElement* p : line.pSink->m_WorkList)
        EXPECT_EQ(line.doc.FindElement(p->GetName()), p);
}

TEST(SourceToConveyorRun, BackedUpLineReleasesByAddBoxInterval)
{
    // The sink refuses everything at first: the line fills and the source waits. Then the way
    // opens; with AddBoxInterval 0 the time counted while blocked lets boxes follow one per step,
    // with 1 the pace stays one box per interval.
    std::vector<int> aAfterRelease;
    for (int nAddBoxInterval : {0, 1})
    {
        SConveyorLine line(0.25);
        line.pSource->SetInterval(1.0f);
        line.pSource->SetAddBoxInterval(nAddBoxInterval);
        line.pSink->SetLimit(1);
        line.pSink->SetHeight(0.0f); // no room at all
        for (CGLConveyer* p : line.aConveyors)
            p->SetSpeed(2.0f);        // the line itself is never the narrow point
        for (int i = 0; i < 400; ++i) // 100 s
            line.doc.SimulationStep();
        const int nBlocked = line.pSource->GetCurrentGenerationCount();
        EXPECT_NE(line.pSource->GetHeldBox(), nullptr);
        for (int i = 0; i < 40; ++i) // 10 s more: still blocked, nothing made
            line.doc.SimulationStep();
        EXPECT_EQ(line.pSource->GetCurrentGenerationCount(), nBlocked);
        line.pSink->SetLimit(0);
        for (int i = 0; i < 40; ++i) // 10 s open
            line.doc.SimulationStep();
        aAfterRelease.push_back(line.pSource->GetCurrentGenerationCount() - nBlocked);
    }
    EXPECT_GE(aAfterRelease[0], aAfterRelease[1] + 5)
        << aAfterRelease[0] << " vs " << aAfterRelease[1];
    EXPECT_LE(aAfterRelease[1], 11);
}

namespace
{
// The names of the boxes on the line and at its sink, in the line's order.
std::vector<std::string> BoxesOnTheLine(CQoremuDoc& doc, const SConveyorLine& line)
{
    std::vector<std::string> names;
    for (CGLConveyer* pOriginal : line.aConveyors)
        for (CGLElement* p : doc.FindElement(pOriginal->GetName())->m_WorkList)
            names.push_back(p->GetName());
    for (CGLElement* p : doc.FindElement(line.pSink->GetName())->m_WorkList)
        names.push_back(p->GetName());
    return names;
}
} // namespace

TEST(SourceToConveyorRun, AModelSavedWhileTheSourceWaitsRunsOnWithTheSameBoxes)
{
    // The sink refuses everything: the line fills and the source holds the box it made. Saved
    // then and opened again, the copy holds that box under its name, and once the way opens both
    // hand over the same boxes, named alike.
    SConveyorLine line(0.25);
    line.pSource->SetInterval(1.0f);
    line.pSink->SetLimit(1);
    line.pSink->SetHeight(0.0f);
    line.pSink->SetInterval(1000.0f); // keeps what arrives
    for (int i = 0; i < 200; ++i)
        line.doc.SimulationStep();
    ASSERT_NE(line.pSource->GetHeldBox(), nullptr);
    const std::string strHeld = line.pSource->GetHeldBox()->GetName();

    CArchive out;
    line.doc.WriteModel(out);
    CQoremuDoc copy;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(copy.ReadModel(in, &strError)) << strError;
    auto* pSource = dynamic_cast<CGLPartSource*>(copy.FindElement(line.pSource->GetName()));
    ASSERT_NE(pSource, nullptr);
    ASSERT_NE(pSource->GetHeldBox(), nullptr);
    EXPECT_EQ(pSource->GetHeldBox()->GetName(), strHeld);
    EXPECT_EQ(pSource->GetHeldBox()->GetParentDevice(), pSource);
    EXPECT_EQ(copy.FindElement(strHeld), nullptr); // the source's still, not the model's
    CArchive again;
    copy.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    // Cut short within the waiting box's record (around its name, which only that record holds),
    // the saved model is refused, or read as far as it goes with a warning; it never crashes.
    const std::vector<std::uint8_t>& saved = out.GetBuffer();
    const auto itName = std::search(saved.begin(), saved.end(), strHeld.begin(), strHeld.end());
    ASSERT_NE(itName, saved.end());
    const std::size_t nName = static_cast<std::size_t>(itName - saved.begin());
    for (std::size_t n = nName < 100 ? 0 : nName - 100; n < std::min(saved.size(), nName + 600);
         n += 3)
    {
        CScopedMessageRecorder messages;
        CQoremuDoc cut;
        CArchive part(std::vector<std::uint8_t>(saved.begin(),
                                                saved.begin() + static_cast<std::ptrdiff_t>(n)));
        std::string strCut;
        if (cut.ReadModel(part, &strCut))
            EXPECT_EQ(messages.GetCount(), 1u) << "cut at " << n;
        else
            EXPECT_FALSE(strCut.empty()) << "cut at " << n;
        cut.CloseDocument();
    }

    copy.StartSimulation();
    for (CQoremuDoc* pDoc : {&line.doc, &copy})
        static_cast<CGLPartSink*>(pDoc->FindElement(line.pSink->GetName()))->SetLimit(0);
    for (int i = 0; i < 80; ++i)
    {
        line.doc.SimulationStep();
        copy.SimulationStep();
        ASSERT_EQ(BoxesOnTheLine(copy, line), BoxesOnTheLine(line.doc, line)) << "step " << i;
    }
    const std::vector<std::string> arrived = BoxesOnTheLine(copy, line);
    EXPECT_NE(std::find(arrived.begin(), arrived.end(), strHeld), arrived.end());
    EXPECT_NE(copy.FindElement(strHeld), nullptr);
    copy.CloseDocument();
}

// Boxes made where absorbed ones were (their storage is taken again, on the step's thread) are
// the boxes a fresh model makes: two runs of the same line, the second after the first made and
// absorbed some hundred and fifty boxes, list the same elements in the same order under the same
// names and numbers, and save the same bytes, at every tenth step of the way.
TEST(SourceToConveyorRun, BoxesMadeWhereAbsorbedOnesWereAreThoseAFreshModelMakes)
{
    struct SSnapshot
    {
        std::vector<std::string> listed; // name and number, in list order
        std::vector<std::uint8_t> saved;
    };
    auto run = []
    {
        // Both start at the same time of day: the model saves its clock.
        CScopedTestClock clock;
        std::vector<SSnapshot> aSnapshots;
        SConveyorLine line(0.1);
        line.pSource->SetInterval(0.5f);
        line.pSink->SetInterval(0.5f);
        for (int i = 1; i <= 1500; ++i) // 150 s
        {
            line.doc.SimulationStep();
            if (i % 10 != 0)
                continue;
            SSnapshot snapshot;
            for (CGLElement* p : line.doc.GetElements())
                snapshot.listed.push_back(p->GetName() + "/" + std::to_string(p->m_nId));
            CArchive out;
            line.doc.WriteModel(out);
            snapshot.saved = out.GetBuffer();
            aSnapshots.push_back(std::move(snapshot));
        }
        EXPECT_GT(line.pSink->GetAcceptedCount(), 150);
        return aSnapshots;
    };
    const std::vector<SSnapshot> first = run();
    const std::vector<SSnapshot> second = run();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(second[i].listed, first[i].listed);
        EXPECT_TRUE(second[i].saved == first[i].saved);
    }
}

// Every box is located at the holder it is at, by that holder's name: made at the source, on
// each conveyor, and at the sink it reaches from the line's last conveyor or from the source
// itself.
TEST(SourceToConveyorRun, BoxesAreLocatedAtTheHolderTheyAreAt)
{
    for (const bool bConveyors : {true, false})
    {
        SCOPED_TRACE(bConveyors ? "through conveyors" : "source to sink");
        SConveyorLine line(0.1);
        if (!bConveyors)
            line.pSource->SetNextDevice(line.pSink);
        line.pSource->SetInterval(2.0f);
        line.pSink->SetInterval(1000.0f); // keeps what arrives
        for (int i = 0; i < 600; ++i)     // 60 s
            line.doc.SimulationStep();
        ASSERT_GT(line.pSink->m_WorkList.size(), 10u);
        auto expectAt = [](CGLElement* pLoad, CGLElement* pHolder)
        {
            auto* pBox = dynamic_cast<CBASEWork*>(pLoad);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->GetParentDevice(), pHolder);
            EXPECT_EQ(pBox->GetCurrentLocation(), pHolder->GetName()) << pBox->GetName();
            EXPECT_EQ(pBox->IsPlacedDevice(), 0);
        };
        for (CGLElement* p : line.pSink->m_WorkList)
            expectAt(p, line.pSink);
        std::size_t nOnConveyors = 0;
        for (CGLConveyer* pConveyor : line.aConveyors)
            for (CGLElement* p : pConveyor->m_WorkList)
            {
                expectAt(p, pConveyor);
                ++nOnConveyors;
            }
        EXPECT_EQ(nOnConveyors > 0, bConveyors);
    }
}

namespace
{
// Each box on the line and at its sink: its holder's name, its current and previous location.
std::vector<std::string> BoxLocations(CQoremuDoc& doc, const SConveyorLine& line)
{
    std::vector<std::string> rows;
    std::vector<CGLElement*> holders;
    for (CGLConveyer* pOriginal : line.aConveyors)
        holders.push_back(doc.FindElementById(pOriginal->GetId()));
    holders.push_back(doc.FindElementById(line.pSink->GetId()));
    for (CGLElement* pHolder : holders)
        for (CGLElement* p : pHolder->m_WorkList)
        {
            auto* pBox = dynamic_cast<CBASEWork*>(p);
            rows.push_back(p->GetName() + " on " + p->GetParentDevice()->GetName() + " at " +
                           pBox->GetCurrentLocation() + " from " + pBox->GetPreviousLocation());
        }
    return rows;
}
} // namespace

// Boxes on the line when the model is saved, some of them on a conveyor renamed since they came
// to it: opened again, each is located where it was, and as the run goes on the copy locates
// every box as the model that was not saved does.
TEST(SourceToConveyorRun, AModelSavedWithBoxesOnTheLineLocatesThemAsTheUnsavedOne)
{
    SConveyorLine line(0.1);
    line.pSource->SetInterval(2.0f);
    line.pSink->SetInterval(1000.0f); // keeps what arrives
    CGLConveyer* pRenamed = line.aConveyors[1];
    const std::string strOld = pRenamed->GetName();
    for (int i = 0; i < 600 && pRenamed->m_WorkList.size() < 2; ++i)
        line.doc.SimulationStep();
    ASSERT_GE(pRenamed->m_WorkList.size(), 2u);
    ASSERT_EQ(pRenamed->Rename("RENAMED_CONVEYER", 1), 1);
    for (int i = 0; i < 5; ++i)
        line.doc.SimulationStep();
    const std::vector<std::string> saved = BoxLocations(line.doc, line);
    ASSERT_NE(std::find_if(saved.begin(), saved.end(),
                           [&](const std::string& str)
                           { return str.find("RENAMED_CONVEYER at " + strOld) != str.npos; }),
              saved.end());

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(line.doc, copy, strError)) << strError;
    EXPECT_EQ(BoxLocations(copy, line), saved);
    copy.StartSimulation();
    for (int i = 0; i < 300; ++i)
    {
        line.doc.SimulationStep();
        copy.SimulationStep();
        ASSERT_EQ(BoxLocations(copy, line), BoxLocations(line.doc, line)) << "step " << i;
    }
    EXPECT_GT(line.pSink->m_WorkList.size(), 3u);
    copy.CloseDocument();
}

// A conveyor renamed while boxes are on it: those boxes stay located under the name they were
// handed over under, a box that comes to it afterwards is located under the new name, and one
// that goes on is located at its next holder.
TEST(SourceToConveyorRun, BoxesOnARenamedConveyorKeepTheNameTheyCameUnder)
{
    SConveyorLine line(0.1);
    line.pSource->SetInterval(2.0f);
    line.pSink->SetInterval(1000.0f); // keeps what arrives
    CGLConveyer* pRenamed = line.aConveyors[1];
    for (int i = 0; i < 600 && pRenamed->m_WorkList.size() < 2; ++i)
        line.doc.SimulationStep();
    ASSERT_GE(pRenamed->m_WorkList.size(), 2u);
    const std::string strOld = pRenamed->GetName();
    ASSERT_EQ(pRenamed->Rename("RENAMED_CONVEYER", 1), 1);
    const CElementList before = pRenamed->m_WorkList;
    auto located = [](CGLElement* p) { return dynamic_cast<CBASEWork*>(p)->GetCurrentLocation(); };
    for (CGLElement* p : before)
        EXPECT_EQ(located(p), strOld) << p->GetName();
    bool bNewcomer = false;
    for (int i = 0; i < 600 && !bNewcomer; ++i)
    {
        line.doc.SimulationStep();
        for (CGLElement* p : pRenamed->m_WorkList)
        {
            const bool bWasThere = std::find(before.begin(), before.end(), p) != before.end();
            EXPECT_EQ(located(p), bWasThere ? strOld : "RENAMED_CONVEYER") << p->GetName();
            bNewcomer = bNewcomer || !bWasThere;
        }
    }
    EXPECT_TRUE(bNewcomer);
    for (CGLElement* p : before)
        if (p->GetParentDevice() != pRenamed)
        {
            ASSERT_NE(p->GetParentDevice(), nullptr);
            EXPECT_EQ(located(p), p->GetParentDevice()->GetName()) << p->GetName();
        }
}

// A box the source holds, its next device having no room, is located at the source: by its
// name, or nowhere where the source has none.
TEST(SourceToSinkRun, HeldBoxIsLocatedAtItsSource)
{
    for (const char* pszSource : {"PART_SOURCE_00001", ""})
    {
        SCOPED_TRACE(pszSource);
        CQoremuDoc doc;
        PrepareRun(doc, 0.5, 0.1);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        pSource->m_strName = pszSource;
        auto* pNext = AddTo<CRoomElement>(doc, "ROOM_");
        pNext->m_fRoom = 0.0f;
        pSource->SetNextDevice(pNext);
        pSource->SetInterval(1.0f);
        for (int i = 0; i < 4; ++i)
            doc.SimulationStep();
        auto* pBox = dynamic_cast<CBASEWork*>(pSource->GetHeldBox());
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetParentDevice(), pSource);
        EXPECT_EQ(pBox->GetCurrentLocation(), pszSource);
        // Given room, it goes on and is located at the next device.
        pNext->m_fRoom = 10.0f;
        for (int i = 0; i < 4 && pNext->m_WorkList.empty(); ++i)
            doc.SimulationStep();
        ASSERT_FALSE(pNext->m_WorkList.empty());
        EXPECT_EQ(pNext->m_WorkList.front(), pBox);
        EXPECT_EQ(pBox->GetCurrentLocation(), "ROOM_00002");
    }
}

namespace
{
// A source of a kind of its own: the document steps it in every sub-step, as it does every
// element of a model that holds one, and nothing rests.
class CEverySubStepSource : public CGLPartSource
{
};
} // namespace

// Sources and sinks that rest until their next load or removal is due make, hand over and remove
// the boxes of a model in which nothing rests, in the same sub-steps, also where their intervals
// change as they run.
TEST(SourceToSinkRun, RestingSourceAndSinkKeepThePaceOfOnesThatStepEverySubStep)
{
    struct SModel
    {
        CQoremuDoc doc;
        CGLPartSource* pSource = nullptr;
        CGLPartSink* pSink = nullptr;
    } resting, stepping;
    for (SModel* pModel : {&resting, &stepping})
    {
        PrepareRun(pModel->doc, 1.0, 0.1);
        pModel->pSource = pModel == &resting
                              ? AddTo<CGLPartSource>(pModel->doc, "PART_SOURCE_")
                              : AddTo<CEverySubStepSource>(pModel->doc, "PART_SOURCE_");
        pModel->pSink = AddTo<CGLPartSink>(pModel->doc, "PART_SINK_", 3.0f);
        pModel->pSource->SetNextDevice(pModel->pSink);
    }
    // Source and sink intervals, each for 60 s.
    const float aIntervals[][2] = {{2.0f, 1.0f}, {0.7f, 0.3f}, {2.0f, 1.0f}, {1.3f, 0.5f}};
    for (const auto& interval : aIntervals)
    {
        for (SModel* pModel : {&resting, &stepping})
        {
            pModel->pSource->SetInterval(interval[0]);
            pModel->pSink->SetInterval(interval[1]);
        }
        for (int i = 0; i < 60; ++i)
        {
            resting.doc.SimulationStep();
            stepping.doc.SimulationStep();
            SCOPED_TRACE("interval " + std::to_string(interval[0]) + ", step " + std::to_string(i));
            ASSERT_EQ(resting.pSource->GetCurrentGenerationCount(),
                      stepping.pSource->GetCurrentGenerationCount());
            ASSERT_EQ(resting.pSink->GetAcceptedCount(), stepping.pSink->GetAcceptedCount());
            ASSERT_EQ(resting.pSink->m_WorkList.size(), stepping.pSink->m_WorkList.size());
            for (std::size_t n = 0; n < resting.pSink->m_WorkList.size(); ++n)
                ASSERT_EQ(resting.pSink->m_WorkList[n]->GetName(),
                          stepping.pSink->m_WorkList[n]->GetName());
        }
    }
    EXPECT_GT(resting.pSink->GetAcceptedCount(), 150);
}

// A source whose distribution switch one changed byte of the palletizing line turned on, with no
// distribution file beside the model: the run stops in its first step, and the user is told
// which source stopped it and why, not left with a run that merely ends.
TEST(SourceToSinkRun, ASourceWhoseDistributionFileCannotBeReadStopsTheRunSayingWhichAndWhy)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    ASSERT_TRUE(
        doc.OnOpenDocument(TestDataDir() + "/fuzz/model/source-distribution-file-missing.emu"));
    ASSERT_EQ(messages.GetCount(), 0u);
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.OnSimulationStartStop();
    int nSteps = 0;
    for (; nSteps < 10 && doc.IsRunning(); ++nSteps)
        doc.SimulationStep();
    EXPECT_EQ(nSteps, 1);
    EXPECT_FALSE(doc.IsRunning());
    ASSERT_EQ(messages.GetCount(), 1u);
    const std::string& strText = messages.GetMessages()[0].m_strText;
    const std::string strSource = "DEVICE ERROR:PART_SOURCE_00005\n" + LoadResourceString(513);
    EXPECT_EQ(strText.rfind(strSource, 0), 0u) << strText;
    const std::string strReason = "Distribution.dat is not specified.";
    EXPECT_TRUE(strText.size() > strReason.size() &&
                strText.compare(strText.size() - strReason.size(), strReason.size(), strReason) ==
                    0)
        << strText;
}

// The same model in a batch run: the error still shows its box, the run is marked finished with
// result code 1, and the document keeps the box's text as its last message for the batch run;
// an interactive run keeps none.
TEST(SourceToSinkRun, ABatchRunKeepsTheStoppingSourcesMessageAndResultCode)
{
    RegisterAllClasses();
    for (const int bBatch : {1, 0})
    {
        SCOPED_TRACE(bBatch);
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        ASSERT_TRUE(
            doc.OnOpenDocument(TestDataDir() + "/fuzz/model/source-distribution-file-missing.emu"));
        doc.SetBatchRun(bBatch);
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.OnSimulationStartStop();
        for (int nSteps = 0; nSteps < 10 && doc.IsRunning(); ++nSteps)
            doc.SimulationStep();
        EXPECT_FALSE(doc.IsRunning());
        ASSERT_EQ(messages.GetCount(), 1u);
        const std::string& strText = messages.GetMessages()[0].m_strText;
        EXPECT_EQ(strText.rfind("DEVICE ERROR:PART_SOURCE_00005\n", 0), 0u) << strText;
        EXPECT_EQ(doc.GetLastMessage(), bBatch ? strText : std::string());
        EXPECT_EQ(doc.IsRunFinished(), bBatch);
        EXPECT_EQ(doc.GetResultCode(), bBatch);
    }
}
