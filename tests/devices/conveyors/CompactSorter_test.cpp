#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/GLTray.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A chain of straight sections of the given lengths, linked in order; closed when asked.
struct CSorterChain
{
    CSorterChain(std::vector<float> aLengths, bool bClosed)
    {
        for (float f : aLengths)
        {
            auto* p = model.Add(new CGLCompactSorter);
            p->m_pDocument = &model.m_doc;
            p->SetLength(f);
            p->m_strName = "S" + std::to_string(sections.size());
            sections.push_back(p);
        }
        for (std::size_t i = 0; i + 1 < sections.size(); ++i)
            CConveyerModel::Link(sections[i], sections[i + 1]);
        if (bClosed)
            CConveyerModel::Link(sections.back(), sections.front());
    }
    CGLTray* AddTray(std::size_t nSection, float x)
    {
        auto* p = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_" + std::to_string(++nTrays), 0,
                                        &model.m_doc, sections[nSection]));
        EXPECT_EQ(sections[nSection]->PlaceTray(p, x), 1);
        return p;
    }
    CConveyerModelOf<> model{0.1};
    std::vector<CGLCompactSorter*> sections;
    int nTrays = 0;
};
} // namespace

TEST(CGLCompactSorter, RoomAndOvershootsAcrossShortSections)
{
    CSorterChain chain({2.0f, 0.3f, 0.3f, 2.0f}, false);
    EXPECT_FLOAT_EQ(chain.sections[0]->GetFreeRoom(nullptr, nullptr), 2.0f);
    CTestLoad* pLoad = chain.model.AddLoad("B");
    pLoad->SetBit(0x400u, true);
    pLoad->SetLocalX(0.8f); // past the two short sections into the fourth
    ASSERT_EQ(chain.sections[1]->AddBox(pLoad), 1);
    EXPECT_EQ(pLoad->GetParentDevice(), chain.sections[3]);
    EXPECT_NEAR(pLoad->GetLocalX(), 0.2f, 1e-6);
    EXPECT_EQ(chain.sections[3]->m_WorkList.size(), 1u);
    // With nothing after the last section an overshoot is refused.
    CTestLoad* pOver = chain.model.AddLoad("OVER");
    pOver->SetBit(0x400u, true);
    pOver->SetLocalX(2.5f);
    EXPECT_EQ(chain.sections[3]->AddBox(pOver), 0);
    // A loop of sections of no length refuses instead of walking for ever.
    CSorterChain empty({0.0f, 0.0f}, true);
    CTestLoad* pLost = empty.model.AddLoad("LOST");
    pLost->SetBit(0x400u, true);
    pLost->SetLocalX(1.0f);
    EXPECT_EQ(empty.sections[0]->AddBox(pLost), 0);
}

TEST(CGLCompactSorter, TheEndOfAnOpenChainStopsItUntilANextElementIsLinked)
{
    CSorterChain chain({1.0f, 1.0f}, false);
    CGLTray* pFirst = chain.AddTray(0, 0.5f);
    CGLTray* pLast = chain.AddTray(1, 0.85f);
    chain.model.Step(); // 0.85 + 0.2 passes the end: the chain stops, nothing moves
    EXPECT_EQ(chain.sections[0]->IsStopped(), 1);
    EXPECT_EQ(chain.sections[1]->IsStopped(), 1);
    EXPECT_FLOAT_EQ(chain.sections[1]->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_NEAR(pLast->GetLocalX(), 0.85f, 1e-6);
    const float fFirstAt = pFirst->GetLocalX(); // it may have moved before the stop
    chain.model.Step(3);
    EXPECT_FLOAT_EQ(pFirst->GetLocalX(), fFirstAt);
    EXPECT_NEAR(pLast->GetLocalX(), 0.85f, 1e-6);

    auto* pSink = chain.model.Add(new CTestSink);
    chain.sections[1]->SetNextDevice(pSink);
    EXPECT_EQ(chain.sections[0]->IsStopped(), 0);
    EXPECT_EQ(pFirst->IsStopped(), 0);
    chain.model.Step();
    EXPECT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_NEAR(pFirst->GetLocalX(), fFirstAt + 0.2f, 1e-6);
}

namespace
{
// An element after the sorter that refuses what it is offered until told otherwise, and counts
// the offers.
struct CRefusingUntilTold : CTestSink
{
    int AddBox(CGLElement* pLoad) override
    {
        ++m_nOffers;
        return CTestSink::AddBox(pLoad);
    }
    int m_nOffers = 0;
};
} // namespace

// A tray that the element after the sorter refuses stays where it was and is offered again in
// every later sub-step, each time once; taken at last, it lands there at what it had run past the
// end. The chain does not stop for it, and the tray behind it rides on.
TEST(CGLCompactSorter, ARefusedTrayWaitsAtItsPlaceAndIsOfferedInEverySubStep)
{
    CSorterChain chain({1.0f}, false);
    auto* pAfter = chain.model.Add(new CRefusingUntilTold);
    pAfter->m_bAccept = false;
    chain.sections[0]->SetNextDevice(pAfter);
    CGLTray* pHead = chain.AddTray(0, 0.95f);
    CGLTray* pBehind = chain.AddTray(0, 0.0f);
    chain.model.Step(5); // 0.2 m a sub-step
    EXPECT_EQ(pAfter->m_nOffers, 5);
    EXPECT_NEAR(pHead->GetLocalX(), 0.95f, 1e-6);
    EXPECT_EQ(pHead->GetParentDevice(), chain.sections[0]);
    EXPECT_NEAR(pBehind->GetLocalX(), 1.0f, 1e-5); // up to the end, not past it
    EXPECT_EQ(chain.sections[0]->IsStopped(), 0);
    pAfter->m_bAccept = true;
    chain.model.Step();
    ASSERT_EQ(pAfter->m_Arrived.size(), 2u);
    EXPECT_EQ(pAfter->m_Arrived[0], pHead);
    EXPECT_NEAR(pAfter->m_ArrivedX[0], 0.15f, 1e-5); // 0.95 + 0.2 - 1.0
    EXPECT_NEAR(pAfter->m_ArrivedX[1], 0.2f, 1e-5);
}

// Deleting a tray of a stopped chain starts the chain again and takes the load it held out of the
// model with it.
TEST(CGLCompactSorter, DeletingATrayReleasesTheStoppedChainAndItsLoad)
{
    CSorterChain chain({1.0f, 1.0f}, false);
    CGLTray* pFirst = chain.AddTray(0, 0.5f);
    CGLTray* pLast = chain.AddTray(1, 0.85f);
    ASSERT_EQ(pLast->AddBox(chain.model.AddLoad("HELD", 0.1f)), 1);
    chain.model.Step();
    ASSERT_EQ(chain.sections[0]->IsStopped(), 1);
    pFirst->SetStopped(); // as the stop leaves it, whether or not a move consumed it since
    chain.model.m_doc.RemoveElement(pLast, 1);
    EXPECT_EQ(chain.sections[0]->IsStopped(), 0);
    EXPECT_EQ(chain.sections[1]->IsStopped(), 0);
    EXPECT_EQ(pFirst->IsStopped(), 0);
    EXPECT_EQ(chain.model.m_doc.FindElementByName("HELD"), nullptr);
    const float fFirstAt = pFirst->GetLocalX();
    chain.model.Step();
    EXPECT_NEAR(pFirst->GetLocalX(), fFirstAt + 0.2f, 1e-6);
}

// Loads riding on the section itself (not on trays): the one that reaches the open end stops the
// chain there, and the loads behind it close up by what it had left to the end.
TEST(CGLCompactSorter, LoadsOnTheLastSectionCloseUpToTheEndWhenTheChainStops)
{
    CSorterChain chain({1.0f}, false);
    CGLCompactSorter* pSection = chain.sections[0];
    CTestLoad* pHead = chain.model.AddLoad("HEAD");
    CTestLoad* pBehind = chain.model.AddLoad("BEHIND");
    ASSERT_EQ(pSection->AddBox(pHead), 1);
    ASSERT_EQ(pSection->AddBox(pBehind), 1);
    pHead->SetLocalX(0.85f);
    pBehind->SetLocalX(0.3f);
    EXPECT_NEAR(pSection->GetFreeRoom(nullptr, nullptr), 0.1f, 1e-6); // 0.3 - 0.4 / 2
    chain.model.Step();                                               // 0.85 + 0.2 passes the end
    EXPECT_EQ(pSection->IsStopped(), 1);
    EXPECT_NEAR(pHead->GetLocalX(), 1.0f, 1e-6);
    EXPECT_NEAR(pBehind->GetLocalX(), 0.45f, 1e-6); // closed up by 1.0 - 0.85
    EXPECT_FLOAT_EQ(pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
    chain.model.Step(2);
    EXPECT_NEAR(pHead->GetLocalX(), 1.0f, 1e-6);
    EXPECT_NEAR(pBehind->GetLocalX(), 0.45f, 1e-6);
}
TEST(CGLCompactSorter, WalksOfAClosedLoopVisitEachSectionOnce)
{
    CSorterChain loop({1.0f, 1.0f, 1.0f}, true);
    std::vector<CGLTray*> trays;
    for (std::size_t i = 0; i < 3; ++i)
        trays.push_back(loop.AddTray(i, 0.5f));
    loop.sections[1]->SetStopUpstream(loop.sections[1], 1);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loop.sections[i]->IsStopped(), 1) << i;
        EXPECT_EQ(trays[i]->IsStopped(), 1) << i;
    }
    EXPECT_EQ(loop.sections[2]->ReleaseChain(loop.sections[2]), 1); // closed
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(loop.sections[i]->IsStopped(), 0) << i;
    CSorterChain open({1.0f, 1.0f}, false);
    EXPECT_EQ(open.sections[0]->ReleaseChain(open.sections[0]), 0);

    // A tray that crosses into the next section is not moved again in the same sub-step.
    loop.model.Step(3); // 0.5 + 0.6 = 1.1: each tray is 0.1 into the next section
    for (CGLTray* p : trays)
        EXPECT_NEAR(p->GetLocalX(), 0.1f, 1e-5) << p->GetName();
    EXPECT_EQ(trays[0]->GetParentDevice(), loop.sections[1]);
    EXPECT_EQ(trays[2]->GetParentDevice(), loop.sections[0]);
}

TEST(CGLCompactSorter, ATrayPutsItsLoadAtTheFirstOutletOfItsDestinationWithRoom)
{
    CSorterChain loop({4.0f, 4.0f}, true);
    auto* pFull = loop.model.Add(new CTestSink("FULL", 0.0f));
    auto* pFree = loop.model.Add(new CTestSink("FREE", 5.0f));
    pFull->m_fWidth = pFree->m_fWidth = 1.0f;
    CGLSorterOutputSection* aOutlets[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        aOutlets[i] = loop.model.Add(new CGLSorterOutputSection(1.0f + static_cast<float>(i), 0.0f,
                                                                0.0f, "OUT_A", 0, &loop.model.m_doc,
                                                                loop.sections[0]));
        loop.sections[0]->AttachOutputSection(aOutlets[i]);
    }
    aOutlets[0]->SetNextDevice(pFull);
    aOutlets[1]->SetNextDevice(pFree);
    CGLTray* pTray = loop.AddTray(0, 0.2f);
    CTestLoad* pLoad = loop.model.AddLoad("B", 0.4f);
    pLoad->SetDestination("OUT_A");
    ASSERT_EQ(pTray->AddBox(pLoad), 1);
    CGLTray* pLost = loop.AddTray(0, 0.1f);
    CTestLoad* pUnknown = loop.model.AddLoad("U", 0.4f);
    pUnknown->SetDestination("NOWHERE");
    ASSERT_EQ(pLost->AddBox(pUnknown), 1);
    loop.model.Step(20);
    ASSERT_EQ(pFree->m_Arrived.size(), 1u);
    EXPECT_EQ(pFree->m_Arrived[0], pLoad);
    EXPECT_TRUE(pFull->m_Arrived.empty());
    EXPECT_EQ(pTray->GetHeldObject1(), nullptr);
    loop.model.Step(100); // round and round
    EXPECT_EQ(pLost->GetHeldObject1(), pUnknown);
}

// The whole load must fit into the room its outlet offers: a load exactly as long goes off, one a
// millimetre longer rides on.
TEST(CGLCompactSorter, ATrayPutsOffOnlyALoadThatFitsWholly)
{
    for (const auto& [fLength, bOff] : {std::pair{0.4f, true}, std::pair{0.401f, false}})
    {
        CSorterChain loop({4.0f, 4.0f}, true);
        auto* pSink = loop.model.Add(new CTestSink("ROOM", 0.4f));
        pSink->m_fWidth = 1.0f;
        auto* pOutlet = loop.model.Add(new CGLSorterOutputSection(
            1.0f, 0.0f, 0.0f, "OUT_A", 0, &loop.model.m_doc, loop.sections[0]));
        loop.sections[0]->AttachOutputSection(pOutlet);
        pOutlet->SetNextDevice(pSink);
        CGLTray* pTray = loop.AddTray(0, 0.2f);
        CTestLoad* pLoad = loop.model.AddLoad("B", fLength);
        pLoad->SetDestination("OUT_A");
        ASSERT_EQ(pTray->AddBox(pLoad), 1);
        loop.model.Step(20);
        EXPECT_EQ(pSink->m_Arrived.size(), bOff ? 1u : 0u) << fLength;
        EXPECT_EQ(pTray->GetHeldObject1(), bOff ? nullptr : pLoad) << fLength;
    }
}

// With a 0.3 wide load on a 0.332 wide tray at the default speeds the load needs 0.517 m of
// travel to be pushed off by half its width (d1) and 0.572 m to cross half the tray (D): an
// outlet whose next element is narrower than d1 never takes it, and a tray that is already past
// an outlet's last point (its position + next width / 2 - D + load length / 2) goes on to a
// later outlet of the same name within reach.
TEST(CGLCompactSorter, AnOutletIsUsedOnlyWhenItsNextIsWideEnoughAndTheTrayIsNotPastIt)
{
    struct SCase
    {
        const char* pszWhat;
        float fFirstWidth; // of the element after the first outlet, at 1.0
        float fTrayAt;
        int nFirst, nSecond; // loads that reach the elements after the outlets at 1.0 and 1.5
    } const aCases[] = {
        {"narrower than d1, then a wide one", 0.4f, 0.2f, 0, 1},
        {"wide, tray before its last point", 1.0f, 0.9f, 1, 0},
        {"wide, tray just past its last point", 1.0f, 1.2f, 0, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CSorterChain loop({4.0f, 4.0f}, true);
        CTestSink* aSinks[2] = {loop.model.Add(new CTestSink("FIRST", 5.0f)),
                                loop.model.Add(new CTestSink("SECOND", 5.0f))};
        aSinks[0]->m_fWidth = c.fFirstWidth;
        aSinks[1]->m_fWidth = 1.0f;
        for (int i = 0; i < 2; ++i)
        {
            auto* pOutlet = loop.model.Add(
                new CGLSorterOutputSection(1.0f + 0.5f * static_cast<float>(i), 0.0f, 0.0f, "OUT",
                                           0, &loop.model.m_doc, loop.sections[0]));
            loop.sections[0]->AttachOutputSection(pOutlet);
            pOutlet->SetNextDevice(aSinks[i]);
        }
        CGLTray* pTray = loop.AddTray(0, c.fTrayAt);
        CTestLoad* pLoad = loop.model.AddLoad("B", 0.4f);
        pLoad->SetDestination("OUT");
        ASSERT_EQ(pTray->AddBox(pLoad), 1);
        loop.model.Step(5);
        EXPECT_EQ(static_cast<int>(aSinks[0]->m_Arrived.size()), c.nFirst);
        EXPECT_EQ(static_cast<int>(aSinks[1]->m_Arrived.size()), c.nSecond);
    }
}

TEST(CGLCompactSorter, TheStepTiltsEachTrayAsTheSectionUnderItRuns)
{
    // A loop: a tilted straight section, a quarter circle climbing, an upright section and a
    // quarter circle falling.
    CConveyerModelOf<> model{0.1};
    CGLCompactSorter* aSections[] = {
        model.Add(new CGLCompactSorter), model.Add(new CGLUpCurveCompactSorter),
        model.Add(new CGLVerticalCompactSorter), model.Add(new CGLDownCurveCompactSorter)};
    for (CGLCompactSorter* p : aSections)
        p->m_pDocument = &model.m_doc;
    aSections[0]->SetLength(1.0f);
    aSections[0]->SetRotation(2.0f, 3.0f, 5.0f);
    aSections[2]->SetLength(1.0f);
    for (int i = 0; i < 4; ++i)
        CConveyerModel::Link(aSections[i], aSections[(i + 1) % 4]);
    const float fArc = aSections[1]->GetLength();
    ASSERT_GT(fArc, 1.0f);

    struct SCase
    {
        int nSection;
        float fAt;             // where the tray is placed; one step moves it 0.2 on
        int nSectionAfter;     // the section it rides after the step
        float fTurnPlaced;     // its tilt when placed
        float fTurnAfterAStep; // and after the step
    };
    const float a = 90.0f / fArc; // degrees of the arcs per metre
    const SCase aCases[] = {
        {0, 0.2f, 0, 5.0f, 5.0f},                             // the straight section's own tilt
        {0, 0.9f, 1, 5.0f, 0.1f * a},                         // into the climb
        {1, fArc / 3.0f, 1, 30.0f, (fArc / 3.0f + 0.2f) * a}, // along it
        {2, 0.3f, 2, 90.0f, 90.0f},                           // upright
        {3, 0.5f, 3, -0.5f * a, -0.7f * a},                   // falling
    };
    std::vector<CGLTray*> trays;
    for (const SCase& c : aCases)
    {
        auto* p = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_" + std::to_string(trays.size()), 0,
                                        &model.m_doc, aSections[c.nSection]));
        ASSERT_EQ(aSections[c.nSection]->PlaceTray(p, c.fAt), 1);
        EXPECT_NEAR(p->GetCarrierRotationY(), c.fTurnPlaced, 1e-3) << trays.size();
        trays.push_back(p);
    }
    EXPECT_FLOAT_EQ(trays[0]->GetCarrierRotationX(), 2.0f);
    EXPECT_FLOAT_EQ(trays[0]->GetCarrierRotationZ(), 3.0f);
    model.Step();
    for (std::size_t i = 0; i < trays.size(); ++i)
    {
        EXPECT_EQ(trays[i]->GetParentDevice(), aSections[aCases[i].nSectionAfter]) << i;
        EXPECT_NEAR(trays[i]->GetCarrierRotationY(), aCases[i].fTurnAfterAStep, 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(trays[1]->GetCarrierRotationX(), 0.0f); // the climb is not tilted sideways
}

TEST(CGLCompactSorter, RecordKeepsTheStopAndAttachSideReadsBackInRange)
{
    CGLCompactSorter section;
    section.SetLength(3.0f);
    section.SetStopUpstream(&section, 1);
    EXPECT_EQ(section.SetAttachSide(-1), 2);
    section.SetAttachSide(7);
    const std::vector<std::uint8_t> aBytes = StoreRecord(section);
    CGLCompactSorter copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.IsStopped(), 1);
    EXPECT_EQ(copy.GetAttachSide(), 1);
    EXPECT_EQ(copy.GetAttachSide(), 1);
    // A section version above its own, behind the car track's part, is refused.
    CArchive v2;
    CGLCarTrackBase track;
    track.Serialize(v2);
    v2 << std::int32_t{2};
    CGLCompactSorter newer;
    EXPECT_THROW(LoadRecord(newer, v2.GetBuffer()), CArchiveException);
}

// A damaged record whose inlet and outlet lists hold empty entries is read without them: the
// section's trays still find a real outlet registered later and put their loads off there.
TEST(CGLCompactSorter, EmptyEntriesOfADamagedRecordsSectionListsAreDropped)
{
    // One section alone: its record links no other element, which reading it again would make.
    CSorterChain loop({4.0f}, false);
    CGLCompactSorter* pSection = loop.sections[0];
    std::vector<std::uint8_t> aBytes = StoreRecord(*pSection);
    aBytes.resize(aBytes.size() - 4); // the two empty lists at the end of the record
    CArchive lists;
    for (int i = 0; i < 2; ++i)
    {
        lists.WriteCount(1);
        lists.WriteObject(nullptr);
    }
    const std::vector<std::uint8_t> aLists = lists.GetBuffer();
    aBytes.insert(aBytes.end(), aLists.begin(), aLists.end());
    EXPECT_EQ(LoadRecord(*pSection, aBytes), 0u);
    pSection->m_pDocument = &loop.model.m_doc; // as the model reader's archive sets it
    EXPECT_EQ(pSection->GetOutlet(0), nullptr);

    auto* pSink = loop.model.Add(new CTestSink("ROOM", 5.0f));
    pSink->m_fWidth = 1.0f;
    auto* pOutlet = loop.model.Add(
        new CGLSorterOutputSection(1.0f, 0.0f, 0.0f, "OUT_A", 0, &loop.model.m_doc, pSection));
    ASSERT_EQ(pSection->AttachOutputSection(pOutlet), 1);
    EXPECT_EQ(pSection->GetOutlet(0), pOutlet);
    pOutlet->SetNextDevice(pSink);
    CGLTray* pTray = loop.AddTray(0, 0.2f);
    CTestLoad* pLoad = loop.model.AddLoad("B", 0.4f);
    pLoad->SetDestination("OUT_A");
    ASSERT_EQ(pTray->AddBox(pLoad), 1);
    loop.model.Step(20);
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pTray->GetHeldObject1(), nullptr);
}

namespace
{
// Shows the car track's speed float, which a section conveys at.
struct CTrackOfASection : CGLCarTrackBase
{
    float SpeedFloat() const { return m_fSpareFloat; }
};
} // namespace

// The record is the car track's part and then the section's: version, attach side, a reserved
// double, putting speed, stop flag, brace line, the inlets and the outlets.
TEST(CGLCompactSorter, RecordIsTheCarTracksPartThenTheSections)
{
    CGLCompactSorter section;
    section.SetSpeed(1.25f);
    section.SetPuttingSpeed(0.9f);
    section.SetAttachSide(0);
    section.SetBraceLine(1);
    section.SetStopUpstream(&section, 1);
    const std::vector<std::uint8_t> aBytes = StoreRecord(section);
    {
        CArchive in(aBytes);
        CTrackOfASection track;
        track.Serialize(in);
        EXPECT_FLOAT_EQ(track.SpeedFloat(), 1.25f);
        std::int32_t nVersion = 0, nSide = -1, bStopped = 0, bBrace = 0;
        double dReserved = 0.0, dPutting = 0.0;
        in >> nVersion >> nSide >> dReserved >> dPutting >> bStopped >> bBrace;
        EXPECT_EQ(nVersion, 1);
        EXPECT_EQ(nSide, 0);
        EXPECT_DOUBLE_EQ(dPutting, static_cast<double>(0.9f));
        EXPECT_EQ(bStopped, 1);
        EXPECT_EQ(bBrace, 1);
        CElementList inlets, outlets;
        in.ObjectList(inlets);
        in.ObjectList(outlets);
        EXPECT_TRUE(inlets.empty() && outlets.empty());
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
    CGLCompactSorter copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetSpeed(), 1.25f);
    EXPECT_FLOAT_EQ(copy.GetConveyerSpeed(), 1.25f);
    EXPECT_FLOAT_EQ(copy.GetPuttingSpeed(), 0.9f);
    EXPECT_EQ(copy.GetBraceLine(), 1);
    EXPECT_EQ(StoreRecord(copy), aBytes);
}

// A new section takes the car track's type defaults, then sets its own size, speeds and colours:
// of the car track's keys only Length and the arrow stay as the profile gives them.
TEST(CGLCompactSorter, NewSectionReadsTheCarTrackTypeDefaultsUnderItsOwn)
{
    CCurveTestProfile profile;
    profile.Write("[CarTrackBase]\nLength=4.5\nWidth=0.9\nHeight=0.7\nArrow=FALSE\n"
                  "Color_1_Red=255\nColor_1_Green=0\nColor_1_Blue=0\n"
                  "Color_2_Red=0\nColor_2_Green=0\nColor_2_Blue=255\n");
    CGLCompactSorter section;
    EXPECT_FLOAT_EQ(section.GetLength(), 4.5f);
    EXPECT_EQ(section.GetShowMark2(), 0);
    EXPECT_FLOAT_EQ(section.GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(section.GetHeight(), 0.1f);
    EXPECT_FLOAT_EQ(section.m_fColor1R, 0.7f);
    EXPECT_FLOAT_EQ(section.m_fColor1G, 0.7f);
    EXPECT_FLOAT_EQ(section.m_fColor1B, 0.7f);
    // The brace line's colour, off by default, is the section's own too.
    EXPECT_FLOAT_EQ(section.m_fColor2R, 2.0f);
    EXPECT_FLOAT_EQ(section.m_fColor2G, 1.5f);
    EXPECT_FLOAT_EQ(section.m_fColor2B, 0.8f);
    EXPECT_EQ(section.GetBraceLine(), 0);
    EXPECT_FLOAT_EQ(section.GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(section.GetPuttingSpeed(), 0.58f);
    EXPECT_EQ(section.GetAttachSide(), 1);
    EXPECT_EQ(section.IsStopped(), 0);
    EXPECT_TRUE(section.IsKindOf(RUNTIME_CLASS(CGLCarTrackBase)));
    EXPECT_EQ(section.HasProfileDefaults(), 1);
    // The section's room query: empty, its length; the car track's vehicle places stay empty.
    EXPECT_FLOAT_EQ(section.GetFreeRoom(nullptr, nullptr), 4.5f);
    EXPECT_EQ(section.GetInStation(), nullptr);
    EXPECT_EQ(section.GetOutStation(), nullptr);
}

// Removing an element that still names a section as its previous one leaves that section's next
// link alone when it leads elsewhere: only a link to the removed element is cut.
TEST(CGLCompactSorter, RemovingAnotherElementKeepsTheSectionsNextLink)
{
    CSorterChain chain({1.0f, 1.0f}, false);
    CGLCompactSorter* pSection = chain.sections[0];
    CGLConveyer* pStale = chain.model.AddConveyer("STALE", 1.0f, 0.5f);
    pStale->m_pPreviousDevice = pSection; // a feeder link the section no longer has
    chain.model.m_doc.RemoveElement(pStale, 1);
    EXPECT_EQ(pSection->m_pNextDevice, chain.sections[1]);
    EXPECT_EQ(chain.sections[1]->m_pPreviousDevice, pSection);
}

// The property grid stores any value the user types, where the section's own setters refuse
// negative ones; an attach side out of range reads back as 1 and stays 1.
TEST(CGLCompactSorter, PropertiesStoreWhatIsTypedAndAttachSideReadsBackInRange)
{
    CGLCompactSorter section;
    CGLElementParamProperty* pPutting = FindPropertyByName(&section, "PuttingSpeed");
    CGLElementParamProperty* pSide = FindPropertyByName(&section, "AttachSide");
    CGLElementParamProperty* pConveying = FindPropertyByName(&section, "ConveyerSpeed");
    ASSERT_NE(pPutting, nullptr);
    ASSERT_NE(pSide, nullptr);
    ASSERT_NE(pConveying, nullptr);
    pPutting->FromString(&section, "-1", "");
    EXPECT_LT(section.GetPuttingSpeed(), 0.0f);
    pConveying->FromString(&section, "-2", "");
    EXPECT_LT(section.GetConveyerSpeed(), 0.0f);
    pSide->FromString(&section, "-3", "");
    EXPECT_EQ(section.GetAttachSide(), 1);
    pSide->FromString(&section, "7", "");
    EXPECT_EQ(section.GetAttachSide(), 1);
    EXPECT_EQ(section.GetAttachSide(), 1);
    pSide->FromString(&section, "2", "");
    EXPECT_EQ(section.GetAttachSide(), 2);
    // Read through the property, a side of 7 answers 1 and leaves 1 stored: the saved record is
    // that of a section given side 1.
    CGLCompactSorter typed, onTop;
    pSide->FromString(&typed, "7", "");
    EXPECT_EQ(pSide->ToString(&typed, 0), "1");
    EXPECT_EQ(StoreRecord(typed), StoreRecord(onTop));
    // The section's own setter still refuses a negative putting speed.
    EXPECT_EQ(section.SetPuttingSpeed(-5.0f), 0.0f);
    EXPECT_LT(section.GetPuttingSpeed(), 0.0f);
    EXPECT_GT(section.GetPuttingSpeed(), -5.0f);
    // And the conveying speed's: the element's speed setter keeps what was typed above.
    const float fTyped = section.GetConveyerSpeed();
    section.SetSpeed(-4.0f);
    EXPECT_FLOAT_EQ(section.GetConveyerSpeed(), fTyped);
    section.SetSpeed(1.5f);
    EXPECT_FLOAT_EQ(section.GetConveyerSpeed(), 1.5f);
}

// The limits the dimension handles of a straight section keep to: length and width 0.1 to 50,
// height 0.1 to 10, the radius from the section's width to 10, the angle 0.1 to 180; other kinds
// are the element's. The straight section has no radius or angle: writing them changes nothing.
TEST(CGLCompactSorter, DimensionHandlesOfAStraightSection)
{
    CGLCompactSorter section;
    section.SetWidth(0.6f);
    CGLCompactSorter plain;
    struct
    {
        int nKind;
        float fLower, fUpper;
    } const aCases[] = {
        {1, 0.1f, 50.0f},
        {2, 0.1f, 50.0f},
        {3, 0.1f, 10.0f},
        {9, 0.6f, 10.0f},
        {10, 0.1f, 180.0f},
        {4, plain.CGLElement::GetDimensionOffset(4, 0), plain.CGLElement::GetDimensionOffset(4, 1)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nKind);
        EXPECT_FLOAT_EQ(section.GetDimensionOffset(c.nKind, 0), c.fLower);
        EXPECT_FLOAT_EQ(section.GetDimensionOffset(c.nKind, 1), c.fUpper);
    }
    for (int nKind : {9, 10})
    {
        SCOPED_TRACE(nKind);
        EXPECT_FLOAT_EQ(section.GetDimensionOffset2(1, nKind, 3.0f), 0.0f);
        EXPECT_FLOAT_EQ(section.GetDimensionOffset2(0, nKind, 0.0f), 0.0f);
    }
}

// Output sections are kept in ascending PositionX as they are registered: one at the same place
// as another goes in front of it; a deleted one leaves the list, and the rest is sorted again.
TEST(CGLCompactSorter, OutletsAreKeptInTheOrderOfTheirPlaceAlongTheSection)
{
    CSorterChain chain({4.0f}, false);
    CGLCompactSorter* pSection = chain.sections[0];
    auto outlet = [&](const std::string& strName, float x)
    {
        auto* p = chain.model.Add(
            new CGLSorterOutputSection(x, 0.0f, 0.0f, strName, 0, &chain.model.m_doc, pSection));
        EXPECT_EQ(pSection->AttachOutputSection(p), 1) << strName;
        return p;
    };
    auto order = [&]
    {
        std::string s;
        for (std::size_t n = 0; pSection->GetOutlet(n); ++n)
            s += pSection->GetOutlet(n)->m_strName;
        return s;
    };
    CGLSorterOutputSection* pA = outlet("A", 2.0f);
    CGLSorterOutputSection* pB = outlet("B", 1.0f);
    outlet("C", 3.0f);
    outlet("D", 2.0f);
    EXPECT_EQ(order(), "BDAC");
    EXPECT_EQ(pSection->AttachOutputSection(nullptr), 0);
    pA->SetLocalX(0.5f); // moved since: the next registration sorts first
    outlet("E", 2.5f);
    EXPECT_EQ(order(), "ABDEC");
    chain.model.m_doc.RemoveElement(pB, 1);
    EXPECT_EQ(order(), "ADEC");
}

// A tray placed beyond a section's end lands on the section after it, at what is left over,
// and rides with that section's putting speed; past the open end of the chain it is refused,
// and an element after the chain that is no section takes it as its own load, or refuses it.
TEST(CGLCompactSorter, ATrayPlacedPastTheEndGoesOnToTheNextSection)
{
    CSorterChain chain({1.0f, 1.0f}, false);
    chain.sections[1]->SetPuttingSpeed(0.4f);
    auto tray = [&](const char* pszName)
    {
        return chain.model.Add(
            new CGLTray(0.0f, 0.0f, 0.0f, pszName, 0, &chain.model.m_doc, chain.sections[0]));
    };
    CGLTray* pOn = tray("ON");
    EXPECT_EQ(chain.sections[0]->PlaceTray(pOn, 1.3f), 1);
    EXPECT_EQ(pOn->GetParentDevice(), chain.sections[1]);
    EXPECT_NEAR(pOn->GetLocalX(), 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(pOn->GetPuttingSpeed(), 0.4f);
    EXPECT_TRUE(chain.sections[0]->m_WorkList.empty());
    EXPECT_EQ(chain.sections[1]->m_WorkList.size(), 1u);

    CGLTray* pOff = tray("OFF");
    EXPECT_EQ(chain.sections[0]->PlaceTray(pOff, 2.5f), 0);
    EXPECT_EQ(chain.sections[1]->m_WorkList.size(), 1u);

    auto* pSink = chain.model.Add(new CTestSink);
    chain.sections[1]->SetNextDevice(pSink);
    CGLTray* pBeyond = tray("BEYOND");
    EXPECT_EQ(chain.sections[0]->PlaceTray(pBeyond, 2.5f), 1);
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pSink->m_Arrived[0], pBeyond);
    // One that element refuses is not placed either, so that its maker does not keep it.
    pSink->m_bAccept = false;
    CGLTray* pRefused = tray("REFUSED");
    EXPECT_EQ(chain.sections[0]->PlaceTray(pRefused, 2.5f), 0);
    EXPECT_EQ(pSink->m_Arrived.size(), 1u);
}

// The run reset lets a chain that stopped at its open end take items again.
TEST(CGLCompactSorter, TheRunResetStartsAStoppedChainAgain)
{
    CSorterChain chain({1.0f, 1.0f}, false);
    chain.AddTray(1, 0.85f);
    chain.model.Step();
    ASSERT_EQ(chain.sections[0]->IsStopped(), 1);
    EXPECT_FLOAT_EQ(chain.sections[0]->GetFreeRoom(nullptr, nullptr), 0.0f);
    chain.model.m_doc.OnSimulationReset();
    EXPECT_EQ(chain.sections[0]->IsStopped(), 0);
    EXPECT_EQ(chain.sections[1]->IsStopped(), 0);
    EXPECT_FLOAT_EQ(chain.sections[0]->GetFreeRoom(nullptr, nullptr), 1.0f);
}

// An open chain saved mid-run, with loaded trays on their way to an outlet and a tray bound for
// no outlet on its way to the open end, runs on in the reopened model as in the one left open:
// the same trays and loads at the same places, step by step, the chain stopping at its end in the
// same sub-step, and, once a next element is linked to its last section, moving on alike.
TEST(CGLCompactSorter, SavedMidRunTheChainRunsOnAsTheUnsavedOneDoes)
{
    CSorterChain chain({3.0f, 1.0f}, false);
    CConveyerModelOf<>& model = chain.model;
    CGLConveyer* pChute = model.AddConveyer("CHUTE", 5.0f);
    pChute->m_fWidth = 1.0f;
    auto* pOutlet = model.Add(
        new CGLSorterOutputSection(2.5f, 0.0f, 0.0f, "OUT_A", 0, &model.m_doc, chain.sections[0]));
    chain.sections[0]->AttachOutputSection(pOutlet);
    pOutlet->SetNextDevice(pChute);
    std::vector<std::string> names;
    for (auto [x, pszDestination] :
         {std::pair{1.8f, "OUT_A"}, std::pair{1.0f, "OUT_A"}, std::pair{0.2f, "NOWHERE"}})
    {
        CGLTray* pTray = chain.AddTray(0, x);
        CTestLoad* pLoad = model.AddLoad("LOAD_" + std::to_string(names.size() / 2), 0.4f);
        pLoad->SetDestination(pszDestination);
        ASSERT_EQ(pTray->AddBox(pLoad), 1);
        names.push_back(pTray->GetName());
        names.push_back(pLoad->GetName());
    }
    model.Step(4);
    ASSERT_EQ(chain.sections[0]->IsStopped(), 0);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    again.SetFixedStepMode(true);
    again.SetFixedStep(0.1);
    again.SetMaxSubStep(0.1);
    again.SetEndTime(0);
    again.StartSimulation();
    std::vector<CGLCompactSorter*> back;
    for (const char* pszName : {"S0", "S1"})
    {
        back.push_back(dynamic_cast<CGLCompactSorter*>(again.FindElementByName(pszName)));
        ASSERT_NE(back.back(), nullptr) << pszName;
    }

    // Where each tray and load is: its parent's name and its X.
    auto where = [&](auto find)
    {
        std::vector<std::pair<std::string, float>> at;
        for (const std::string& strName : names)
        {
            CGLElement* p = find(strName);
            CGLElement* pParent = p ? p->GetParentDevice() : nullptr;
            at.emplace_back(pParent ? pParent->GetName() : "", p ? p->GetLocalX() : -1.0f);
        }
        return at;
    };
    auto findHere = [&](const std::string& s)
    {
        for (CGLElement* p : model.m_doc.GetElements())
            if (p->GetName() == s)
                return p;
        return static_cast<CGLElement*>(nullptr);
    };
    auto findThere = [&](const std::string& s) { return again.FindElementByName(s); };
    auto runBoth = [&](int nSteps)
    {
        for (int i = 0; i < nSteps; ++i)
        {
            SCOPED_TRACE(i);
            model.m_doc.SimulationStep();
            again.SimulationStep();
            const auto a = where(findHere), b = where(findThere);
            for (std::size_t n = 0; n < names.size(); ++n)
            {
                EXPECT_EQ(a[n].first, b[n].first) << names[n];
                EXPECT_NEAR(a[n].second, b[n].second, 1e-5f) << names[n];
            }
            for (std::size_t k = 0; k < back.size(); ++k)
                EXPECT_EQ(chain.sections[k]->IsStopped(), back[k]->IsStopped()) << k;
            if (::testing::Test::HasFailure())
                return;
        }
    };
    runBoth(30);
    EXPECT_EQ(chain.sections[0]->IsStopped(), 1);
    EXPECT_EQ(pChute->m_WorkList.size(), 1u); // the second load found no room behind the first

    auto* pSink = model.AddConveyer("SINK", 5.0f);
    chain.sections[1]->SetNextDevice(pSink);
    auto* pSinkCopy = new CGLConveyer(0.0f, 0.0f, 0.0f, "SINK", 999, &again);
    pSinkCopy->SetLength(5.0f);
    pSinkCopy->m_fSpeed = 0.8f;
    again.AddElement(pSinkCopy, true);
    back[1]->SetNextDevice(pSinkCopy);
    EXPECT_EQ(back[0]->IsStopped(), 0);
    runBoth(30);
    EXPECT_EQ(chain.sections[0]->IsStopped(), 0);
    EXPECT_FALSE(pSink->m_WorkList.empty()); // trays ran off onto it
    again.CloseDocument();
}
