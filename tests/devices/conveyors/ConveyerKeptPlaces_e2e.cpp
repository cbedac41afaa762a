// A plain conveyor keeps the places of the plain boxes it carries in its own lines while they
// ride: the loads must move, wait, leave and be saved exactly as loads it does not keep.
#include "ConveyerTestKit.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/PartSink.h"
#include "elements/NamedConnections.h"
#include "kernel/MessageParam.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
CGLBox* NewBox(const std::string& strName, float fLength)
{
    return new CGLBox(0.0f, 0.0f, 0.0f, strName, "BC_" + strName, 0, fLength, 0.3f, 0.3f, 0.5f,
                      0.5f, 0.5f, nullptr);
}

// A document that keeps the texts traced to it.
class CTracingDoc : public CQoremuDoc
{
public:
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Trace.push_back(strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Trace;
};

// What the line of three conveyors runs into.
enum class EEnd
{
    Sink,          // a test sink whose room the test sets
    FillingSink,   // a sink that holds three loads and gives one back every 1.5 s
    TakingSink,    // a sink that takes every load and gives one back every 1.5 s
    Merge,         // a merge's main inlet, then a filling sink
    DecisionPoint, // a decision point (left form) that sends all straight on, then a filling sink
    Curve,         // a curve, then a filling sink
    CurveThenConveyor, // a curve, a fourth conveyor, then a filling sink
};

// Three conveyors into the end, each fSlower slower than the one before; a load of the given
// kind offered at the first every 0.6 s.
struct SLine
{
    // Mixed: every other load is a box, the others not.
    explicit SLine(bool bBoxes, EEnd eEnd = EEnd::Sink, float fSlower = 0.2f, bool bMixed = false)
        : m_bBoxes(bBoxes), m_bMixed(bMixed)
    {
        CGLElement* pPrevious = nullptr;
        for (int i = 0; i < 3; ++i)
        {
            CGLConveyer* p = m_model.AddConveyer("C" + std::to_string(i), 2.0f,
                                                 0.8f - fSlower * static_cast<float>(i));
            if (pPrevious)
                CConveyerModel::Link(pPrevious, p);
            m_Conveyors.push_back(p);
            pPrevious = p;
        }
        CElementDocServices* pDoc = &m_model.m_doc;
        if (eEnd == EEnd::Merge)
            m_pMiddle = m_model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, pDoc));
        else if (eEnd == EEnd::DecisionPoint)
        {
            m_pMiddle = m_model.Add(new CGLLeftDecisionPointConveyer);
            m_pMiddle->SetDocument(pDoc);
        }
        else if (eEnd == EEnd::Curve || eEnd == EEnd::CurveThenConveyor)
            m_pMiddle = m_model.Add(new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, "K", 0, pDoc, 1));
        if (m_pMiddle)
        {
            m_pMiddle->m_fSpeed = 0.15f; // slower than the loads come: the line backs up
            CConveyerModel::Link(pPrevious, m_pMiddle);
            pPrevious = m_pMiddle;
        }
        if (eEnd == EEnd::CurveThenConveyor)
        {
            m_Conveyors.push_back(m_model.AddConveyer("C3", 2.0f, 0.3f));
            CConveyerModel::Link(pPrevious, m_Conveyors.back());
            pPrevious = m_Conveyors.back();
        }
        if (eEnd != EEnd::Sink)
        {
            auto* pEnd = m_model.Add(new CGLPartSink);
            pEnd->SetLimit(eEnd == EEnd::TakingSink ? 0 : 1);
            pEnd->m_fHeight = 0.85f;
            pEnd->SetInterval(1.5f);
            m_pEnd = pEnd;
        }
        else
            m_pEnd = m_pSink = m_model.Add(new CTestSink("SINK", 0.0f)); // no room until opened
        CConveyerModel::Link(pPrevious, m_pEnd);
    }
    void Step()
    {
        if (++m_nStep % 12 == 0 && m_Loads.size() < 20)
        {
            const std::string strName = "L" + std::to_string(m_Loads.size());
            const float fLength = 0.3f + 0.05f * static_cast<float>(m_Loads.size() % 3);
            const bool bBox = m_bBoxes && (!m_bMixed || m_Loads.size() % 2 == 0);
            CGLElement* pLoad =
                bBox ? static_cast<CGLElement*>(m_model.Add(NewBox(strName, fLength)))
                     : m_model.AddLoad(strName, fLength);
            if (m_Conveyors[0]->AddBox(pLoad))
                m_Loads.push_back(pLoad);
            else
                m_model.m_doc.RemoveElement(pLoad, 1);
        }
        m_model.Step(1);
    }
    // Each load on the conveyors and the element before the sink, in their order: name, exact
    // place, no-room mark; the sink's pile.
    std::string State() const
    {
        std::string s;
        char sz[32];
        std::vector<CGLElement*> holders(m_Conveyors.begin(), m_Conveyors.end());
        if (m_pMiddle)
            holders.push_back(m_pMiddle);
        for (CGLElement* pHolder : holders)
            for (CGLElement* p : pHolder->m_WorkList)
            {
                std::snprintf(sz, sizeof sz, " %a", static_cast<double>(p->GetLocalX()));
                s += p->GetName() + sz + (p->HasBit(LOAD_FLAG_NO_ROOM) ? " waits, " : ", ");
            }
        if (auto* pEnd = dynamic_cast<CGLPartSink*>(m_pEnd))
            s += "pile " + std::to_string(pEnd->GetPileHeight());
        return s;
    }
    bool m_bBoxes;
    bool m_bMixed;
    CConveyerModelOf<CTracingDoc> m_model{0.05};
    std::vector<CGLConveyer*> m_Conveyors;
    CTestSink* m_pSink = nullptr;
    CGLElement* m_pMiddle = nullptr;
    CGLElement* m_pEnd = nullptr;
    std::vector<CGLElement*> m_Loads;
    int m_nStep = 0;
};
} // namespace

TEST(CGLConveyerKeptPlaces, KeptBoxesMoveWaitAndLeaveExactlyAsOtherLoads)
{
    // Each conveyor slower than the one before (the overshoot is scaled at each hand-over), and
    // all of one speed (it goes over as it is).
    for (const float fSlower : {0.2f, 0.0f})
    {
        SCOPED_TRACE(fSlower);
        SLine boxes(true, EEnd::Sink, fSlower), loads(false, EEnd::Sink, fSlower);
        bool bKept = false;
        for (int nStep = 0; nStep < 900; ++nStep)
        {
            // The sink has no room at first, then now and then (a head that passed the margin moves
            // back, its followers not), then room for all; the no-room mark is set alike.
            if (nStep >= 200 && nStep % 9 == 0)
                boxes.m_pSink->m_fRoom = loads.m_pSink->m_fRoom =
                    nStep < 400 && boxes.m_pSink->m_fRoom > 0.0f ? 0.0f : 100.0f;
            // The middle conveyor is switched off for a while: it offers no room at all.
            if (nStep == 100 || nStep == 160)
                for (SLine* pLine : {&boxes, &loads})
                    pLine->m_Conveyors[1]->m_bPower = nStep == 100 ? 0 : 1;
            boxes.Step();
            loads.Step();
            ASSERT_EQ(boxes.m_Loads.size(), loads.m_Loads.size()) << "step " << nStep;
            for (std::size_t i = 0; i < boxes.m_Loads.size(); ++i)
            {
                CGLElement* pBox = boxes.m_Loads[i];
                CGLElement* pLoad = loads.m_Loads[i];
                bKept = bKept || pBox->IsPlaceKept();
                ASSERT_EQ(pBox->GetLocalX(), pLoad->GetLocalX())
                    << pBox->GetName() << " step " << nStep;
                ASSERT_EQ(pBox->GetParentDevice() ? pBox->GetParentDevice()->GetName() : "",
                          pLoad->GetParentDevice() ? pLoad->GetParentDevice()->GetName() : "")
                    << pBox->GetName() << " step " << nStep;
                ASSERT_EQ(pBox->m_Flags[0] & LOAD_FLAG_NO_ROOM,
                          pLoad->m_Flags[0] & LOAD_FLAG_NO_ROOM)
                    << pBox->GetName() << " step " << nStep;
            }
        }
        EXPECT_TRUE(bKept);
        EXPECT_EQ(boxes.m_pSink->m_Arrived.size(), loads.m_pSink->m_Arrived.size());
        EXPECT_EQ(boxes.m_pSink->m_Arrived.size(), boxes.m_Loads.size()); // all ran off
        for (CGLElement* p : boxes.m_pSink->m_Arrived)
            EXPECT_FALSE(p->IsPlaceKept()) << p->GetName();
    }
}

// Boxes and other loads in turn: a conveyor whose head is another load keeps no places, one whose
// head is a box keeps them where the loads behind it are boxes too. Either way the loads move,
// wait and leave exactly as a line of other loads.
TEST(CGLConveyerKeptPlaces, BoxesAmongOtherLoadsMoveWaitAndLeaveExactlyAsOtherLoads)
{
    SLine mixed(true, EEnd::Sink, 0.2f, true), loads(false, EEnd::Sink, 0.2f);
    bool bKept = false, bOtherHeadBeforeBox = false;
    for (int nStep = 0; nStep < 900; ++nStep)
    {
        if (nStep >= 200 && nStep % 9 == 0)
            mixed.m_pSink->m_fRoom = loads.m_pSink->m_fRoom =
                nStep < 400 && mixed.m_pSink->m_fRoom > 0.0f ? 0.0f : 100.0f;
        mixed.Step();
        loads.Step();
        for (CGLConveyer* p : mixed.m_Conveyors)
            if (p->m_WorkList.size() > 1 && !p->m_WorkList[0]->IsKindOf(RUNTIME_CLASS(CGLBox)) &&
                p->m_WorkList[1]->IsKindOf(RUNTIME_CLASS(CGLBox)))
                bOtherHeadBeforeBox = true;
        ASSERT_EQ(mixed.m_Loads.size(), loads.m_Loads.size()) << "step " << nStep;
        for (std::size_t i = 0; i < mixed.m_Loads.size(); ++i)
        {
            CGLElement* pMixed = mixed.m_Loads[i];
            CGLElement* pLoad = loads.m_Loads[i];
            bKept = bKept || pMixed->IsPlaceKept();
            ASSERT_EQ(pMixed->GetLocalX(), pLoad->GetLocalX())
                << pMixed->GetName() << " step " << nStep;
            ASSERT_EQ(pMixed->GetParentDevice() ? pMixed->GetParentDevice()->GetName() : "",
                      pLoad->GetParentDevice() ? pLoad->GetParentDevice()->GetName() : "")
                << pMixed->GetName() << " step " << nStep;
            ASSERT_EQ(pMixed->m_Flags[0] & LOAD_FLAG_NO_ROOM, pLoad->m_Flags[0] & LOAD_FLAG_NO_ROOM)
                << pMixed->GetName() << " step " << nStep;
        }
    }
    EXPECT_TRUE(bOtherHeadBeforeBox);
    EXPECT_TRUE(bKept);
    EXPECT_EQ(mixed.m_pSink->m_Arrived.size(), loads.m_pSink->m_Arrived.size());
    EXPECT_EQ(mixed.m_pSink->m_Arrived.size(), mixed.m_Loads.size());
}

// A ring of conveyors, down to one conveyor that hands its head back to its own tail (which a
// single load, its own tail, does not fit behind): kept boxes go round and fill it exactly as
// loads whose places are not kept.
TEST(CGLConveyerKeptPlaces, KeptBoxesGoRoundARingExactlyAsOtherLoads)
{
    struct
    {
        int nConveyors;
        int nOffered; // loads offered, one every 0.6 s
        std::size_t nTaken;
    } const aCases[] = {{1, 1, 1}, {1, 20, 4}, {2, 20, 7}, {3, 20, 10}};
    for (const auto& c : aCases)
    {
        const int nConveyors = c.nConveyors;
        SCOPED_TRACE(nConveyors);
        SCOPED_TRACE(c.nOffered);
        struct SRing
        {
            CConveyerModel model{0.05};
            std::vector<CGLConveyer*> conveyors;
            std::vector<CGLElement*> loads;
        } boxes, loads;
        for (SRing* pRing : {&boxes, &loads})
        {
            for (int i = 0; i < nConveyors; ++i)
                pRing->conveyors.push_back(pRing->model.AddConveyer("C" + std::to_string(i)));
            for (int i = 0; i < nConveyors; ++i)
                CConveyerModel::Link(
                    pRing->conveyors[static_cast<std::size_t>(i)],
                    pRing->conveyors[static_cast<std::size_t>((i + 1) % nConveyors)]);
        }
        bool bKept = false;
        for (int nStep = 0; nStep < 600; ++nStep)
        {
            if (nStep % 12 == 0 && nStep / 12 < c.nOffered)
                for (SRing* pRing : {&boxes, &loads})
                {
                    const std::string strName = "L" + std::to_string(nStep / 12);
                    CGLElement* pLoad =
                        pRing == &boxes
                            ? static_cast<CGLElement*>(pRing->model.Add(NewBox(strName, 0.35f)))
                            : pRing->model.AddLoad(strName, 0.35f);
                    if (pRing->conveyors[0]->AddBox(pLoad))
                        pRing->loads.push_back(pLoad);
                    else
                        pRing->model.m_doc.RemoveElement(pLoad, 1);
                }
            boxes.model.Step(1);
            loads.model.Step(1);
            ASSERT_EQ(boxes.loads.size(), loads.loads.size()) << "step " << nStep;
            for (std::size_t i = 0; i < boxes.loads.size(); ++i)
            {
                CGLElement* pBox = boxes.loads[i];
                CGLElement* pLoad = loads.loads[i];
                bKept = bKept || pBox->IsPlaceKept();
                ASSERT_EQ(pBox->GetLocalX(), pLoad->GetLocalX())
                    << pBox->GetName() << " step " << nStep;
                ASSERT_EQ(pBox->GetParentDevice()->GetName(), pLoad->GetParentDevice()->GetName())
                    << pBox->GetName() << " step " << nStep;
            }
        }
        EXPECT_TRUE(bKept);
        EXPECT_GE(boxes.loads.size(), c.nTaken);
    }
}

// A box handed from conveyor to conveyor is located at each in turn, by its name at the time it
// is asked, and its previous location stays as it was; a box it carries is located with it.
TEST(CGLConveyerKeptPlaces, AHandedOverBoxIsLocatedAtEachConveyorAndWhatItCarriesFollows)
{
    SLine line(true);
    line.m_pSink->m_fRoom = 100.0f;
    auto* pCarried = line.m_model.Add(NewBox("CARRIED", 0.2f));
    CGLBox* pCarrier = nullptr;
    std::vector<std::string> seen; // the carrier's locations, each once
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        line.Step();
        if (pCarrier == nullptr && !line.m_Loads.empty())
        {
            pCarrier = static_cast<CGLBox*>(line.m_Loads[0]);
            pCarrier->m_WorkList.push_back(pCarried);
        }
        if (nStep == 80) // the carrier rides on the holder renamed
            line.m_Conveyors[1]->m_strName = "C1_RENAMED";
        for (CGLElement* p : line.m_Loads)
        {
            auto* pBox = static_cast<CGLBox*>(p);
            const CGLElement* pHolder = pBox->GetParentDevice();
            if (pHolder == nullptr || pHolder == line.m_pSink)
                continue;
            ASSERT_EQ(pBox->GetCurrentLocation(), pHolder->GetName())
                << pBox->GetName() << " step " << nStep;
            ASSERT_EQ(pBox->GetPreviousLocation(), "") << pBox->GetName() << " step " << nStep;
        }
        if (pCarrier != nullptr && pCarrier->GetParentDevice() != line.m_pSink)
        {
            // Put on the carrier at the first conveyor: located with it from the next on.
            if (pCarrier->GetParentDevice() != line.m_Conveyors[0])
            {
                ASSERT_EQ(pCarried->GetCurrentLocation(), pCarrier->GetCurrentLocation())
                    << "step " << nStep;
            }
            if (seen.empty() || seen.back() != pCarrier->GetCurrentLocation())
                seen.push_back(pCarrier->GetCurrentLocation());
        }
    }
    pCarrier->m_WorkList.clear();
    const std::vector<std::string> expected = {"C0", "C1", "C1_RENAMED", "C2"};
    EXPECT_EQ(seen, expected);
}

// Before a sink that is full now and then, straight or through a merge, a decision point or a
// curve (which keeps places too, and hands them over to a conveyor after it), kept boxes wait and
// leave as loads that are not kept.
TEST(CGLConveyerKeptPlaces, KeptBoxesWaitBeforeAFillingEndExactlyAsOtherLoads)
{
    for (EEnd eEnd : {EEnd::FillingSink, EEnd::Merge, EEnd::DecisionPoint, EEnd::Curve,
                      EEnd::CurveThenConveyor})
    {
        SCOPED_TRACE(static_cast<int>(eEnd));
        SLine boxes(true, eEnd), loads(false, eEnd);
        // The last conveyor's head was held back by the room ahead: it moved less than half its
        // full step (0.4 m/s for 0.05 s).
        bool bWaited = false;
        bool bMarked = false;    // a head waited with the no-room mark
        bool bCurveKept = false; // a curve keeps the places of the boxes it carries
        bool bAfterKept = false; // and the conveyor after it those of the boxes it handed over
        for (int nStep = 0; nStep < 1200; ++nStep)
        {
            const CElementList& last = boxes.m_Conveyors[2]->m_WorkList;
            const CGLElement* pHead = last.empty() ? nullptr : last[0];
            const float fHead = pHead ? pHead->GetLocalX() : 0.0f;
            boxes.Step();
            loads.Step();
            ASSERT_EQ(boxes.State(), loads.State()) << "step " << nStep;
            bWaited = bWaited || (pHead != nullptr && !last.empty() && last[0] == pHead &&
                                  pHead->GetLocalX() - fHead < 0.01f);
            bMarked = bMarked || boxes.State().find(" waits") != std::string::npos;
            if (eEnd == EEnd::Curve || eEnd == EEnd::CurveThenConveyor)
                for (CGLElement* p : boxes.m_pMiddle->m_WorkList)
                    bCurveKept = bCurveKept || p->IsPlaceKept();
            if (eEnd == EEnd::CurveThenConveyor)
                for (CGLElement* p : boxes.m_Conveyors[3]->m_WorkList)
                    bAfterKept = bAfterKept || p->IsPlaceKept();
        }
        EXPECT_TRUE(bWaited) << boxes.State();
        EXPECT_TRUE(bMarked || eEnd != EEnd::FillingSink); // the full sink offers no room at all
        EXPECT_EQ(bCurveKept, eEnd == EEnd::Curve || eEnd == EEnd::CurveThenConveyor);
        EXPECT_EQ(bAfterKept, eEnd == EEnd::CurveThenConveyor);
    }
}

// Into a sink that takes every load, kept boxes leave at the same sub-steps and places as loads
// that are not kept, and the sink holds them as it holds those.
TEST(CGLConveyerKeptPlaces, KeptBoxesLeaveIntoASinkThatTakesEveryLoadExactlyAsOtherLoads)
{
    SLine boxes(true, EEnd::TakingSink), loads(false, EEnd::TakingSink);
    const auto* pBoxSink = static_cast<CGLPartSink*>(boxes.m_pEnd);
    const auto* pLoadSink = static_cast<CGLPartSink*>(loads.m_pEnd);
    int nKeptLeft = 0; // boxes handed to the sink while their place was kept
    for (int nStep = 0; nStep < 900; ++nStep)
    {
        const CElementList& last = boxes.m_Conveyors[2]->m_WorkList;
        const bool bKeptHead = !last.empty() && last[0]->IsPlaceKept();
        const int nAccepted = pBoxSink->GetAcceptedCount();
        boxes.Step();
        loads.Step();
        ASSERT_EQ(boxes.State(), loads.State()) << "step " << nStep;
        ASSERT_EQ(pBoxSink->GetAcceptedCount(), pLoadSink->GetAcceptedCount()) << "step " << nStep;
        ASSERT_EQ(pBoxSink->m_WorkList.size(), pLoadSink->m_WorkList.size()) << "step " << nStep;
        if (bKeptHead && pBoxSink->GetAcceptedCount() > nAccepted)
            ++nKeptLeft;
        for (const CGLElement* p : pBoxSink->m_WorkList)
            ASSERT_FALSE(p->IsPlaceKept()) << p->GetName() << " step " << nStep;
    }
    EXPECT_GT(nKeptLeft, 10);
}

// Two boxes riding a conveyor of 4 m at 0.04 m per sub-step, B put on 20 sub-steps after A.
struct STwoBoxes
{
    explicit STwoBoxes(int nStepsAfterB)
    {
        EXPECT_TRUE(pConv->AddBox(pA));
        model.Step(20);
        EXPECT_TRUE(pConv->AddBox(pB));
        model.Step(nStepsAfterB);
    }
    CConveyerModel model{0.05};
    CGLConveyer* pConv = model.AddConveyer("C", 4.0f, 0.8f);
    CGLBox* pA = model.Add(NewBox("A", 0.4f));
    CGLBox* pB = model.Add(NewBox("B", 0.4f));
};

// What a riding box is told reaches the conveyor's entry, or takes the place back first.
TEST(CGLConveyerKeptPlaces, ARidingBoxIsReadWrittenAndReleasedThroughItsPlace)
{
    STwoBoxes two(1);
    auto& [model, pConv, pA, pB] = two;
    ASSERT_TRUE(pA->IsPlaceKept());
    ASSERT_TRUE(pB->IsPlaceKept());

    pA->SetLocalX(2.0f); // told while kept: the step goes on from there
    EXPECT_FLOAT_EQ(pA->GetLocalX(), 2.0f);
    model.Step(1);
    EXPECT_NEAR(pA->GetLocalX(), 2.04f, 1e-5f);

    const float fB = pB->GetLocalX();
    pB->SetLength(0.6f); // the conveyor keeps the half length: the place comes back
    EXPECT_FALSE(pB->IsPlaceKept());
    EXPECT_FLOAT_EQ(pB->GetLocalX(), fB);
    model.Step(1);
    EXPECT_TRUE(pB->IsPlaceKept());
    EXPECT_NEAR(pB->GetLocalX(), fB + 0.04f, 1e-5f);

    const float fA = pA->GetLocalX();
    pA->SetBit(ELEMENT_FLAG_NO_MOVE, true); // held: it moves no more, the follower does
    EXPECT_FALSE(pA->IsPlaceKept());
    model.Step(2);
    EXPECT_FLOAT_EQ(pA->GetLocalX(), fA);
    EXPECT_NEAR(pB->GetLocalX(), fB + 0.12f, 1e-5f);
    pA->SetBit(ELEMENT_FLAG_NO_MOVE, false);

    model.m_doc.RemoveElement(pA, 1); // the conveyor forgets a deleted load's entry
    ASSERT_EQ(pConv->m_WorkList.size(), 1u);
    model.Step(1);
    EXPECT_NEAR(pB->GetLocalX(), fB + 0.16f, 1e-5f);

    const float fLast = pB->GetLocalX();
    pB->SetParentDevice(nullptr); // leaves with its place
    EXPECT_FALSE(pB->IsPlaceKept());
    EXPECT_FLOAT_EQ(pB->GetLocalX(), fLast);
    pConv->m_WorkList.clear();
    model.Step(1);
    EXPECT_FLOAT_EQ(pB->GetLocalX(), fLast);
}

// A head taken off the list by other code, still carried by the conveyor, takes its place back
// when the conveyor next steps; the load behind it keeps its own.
TEST(CGLConveyerKeptPlaces, ALoadTakenOffTheListTakesItsPlaceBack)
{
    STwoBoxes two(5);
    auto& [model, pConv, pA, pB] = two;
    ASSERT_TRUE(pA->IsPlaceKept());
    const float fA = pA->GetLocalX();
    const float fB = pB->GetLocalX();
    pConv->m_WorkList.erase(pConv->m_WorkList.begin());
    model.Step(1);
    EXPECT_FALSE(pA->IsPlaceKept());
    EXPECT_FLOAT_EQ(pA->GetLocalX(), fA);
    EXPECT_TRUE(pB->IsPlaceKept());
    EXPECT_NEAR(pB->GetLocalX(), fB + 0.04f, 1e-5f);
}

// A load taken off the list by other code behind a short and a long box, still carried by the
// conveyor, and a box put on in its stead before the conveyor steps: the new box closes up
// behind the long one with the margin, exactly as a load that is not kept does.
TEST(CGLConveyerKeptPlaces, ABoxPutOnAfterOneWasTakenOffKeepsItsMarginBehindALongerOne)
{
    std::vector<float> places;
    for (const bool bBoxes : {true, false})
    {
        SCOPED_TRACE(bBoxes ? "boxes" : "other loads");
        // 1.48 m: the short head stops at the end, the long one behind it leaves 0.25 m.
        CConveyerModel model{0.05};
        CGLConveyer* pConv = model.AddConveyer("C", 1.48f, 0.8f);
        auto load = [&](const std::string& strName, float fLength) -> CGLElement*
        {
            if (bBoxes)
                return model.Add(NewBox(strName, fLength));
            return model.AddLoad(strName, fLength);
        };
        CGLElement* pShort = load("SHORT", 0.4f);
        CGLElement* pLong = load("LONG", 0.8f);
        CGLElement* pTaken = load("TAKEN", 0.4f);
        CGLElement* pNew = load("NEW", 0.4f);
        ASSERT_TRUE(pConv->AddBox(pShort));
        model.Step(30);
        ASSERT_TRUE(pConv->AddBox(pLong));
        model.Step(100);
        ASSERT_TRUE(pConv->AddBox(pTaken));
        model.Step(10);
        ASSERT_EQ(pTaken->IsPlaceKept(), bBoxes);
        pConv->m_WorkList.pop_back(); // still carried: its parent is the conveyor
        ASSERT_TRUE(pConv->AddBox(pNew));
        model.Step(10);
        const float fRearOfLong = pLong->GetLocalX() - 0.4f;
        EXPECT_NEAR(pNew->GetLocalX() + 0.2f, fRearOfLong - 0.03f, 1e-5f);
        places.push_back(pNew->GetLocalX());
    }
    EXPECT_FLOAT_EQ(places[0], places[1]);
}

// A riding box given a new size at once (as a worker's property line does) queues behind the
// box ahead with its new length, as one given its new length alone.
TEST(CGLConveyerKeptPlaces, ABoxResizedWhileItRidesQueuesWithItsNewLength)
{
    STwoBoxes bySize(1), byLength(1);
    ASSERT_TRUE(bySize.pB->IsPlaceKept());
    bySize.pB->SetSize(1.0f, 0.3f, 0.3f);
    byLength.pB->SetLength(1.0f);
    bySize.model.Step(200); // A stops at the end, B closes up behind it
    byLength.model.Step(200);
    const float fRearOfA = bySize.pA->GetLocalX() - 0.2f;
    EXPECT_LE(bySize.pB->GetLocalX() + 0.5f, fRearOfA + 1e-4f);
    EXPECT_FLOAT_EQ(bySize.pB->GetLocalX(), byLength.pB->GetLocalX());
    EXPECT_FLOAT_EQ(bySize.pA->GetLocalX(), byLength.pA->GetLocalX());
}

// A model saved in the middle of a run holds the places its conveyors keep.
TEST(CGLConveyerKeptPlaces, SavedModelHoldsTheKeptPlaces)
{
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.25);
    doc.SetMaxSubStep(0.05);
    doc.SetEndTime(0);
    doc.StartSimulation();
    for (int i = 0; i < 100; ++i)
        doc.SimulationStep();
    std::vector<std::pair<std::string, float>> places;
    for (CGLElement* p : doc.GetElements())
        if (p->IsPlaceKept())
            places.emplace_back(p->GetName(), p->GetLocalX());
    ASSERT_GT(places.size(), 5u);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, MakeModelBytes(doc), &strError)) << strError;
    for (const auto& [strName, fX] : places)
    {
        CGLElement* p = copy.FindElement(strName);
        ASSERT_NE(p, nullptr) << strName;
        EXPECT_EQ(p->GetLocalX(), fX) << strName;
    }
    doc.CloseDocument();
    copy.CloseDocument();
}

// An arrival that something watches at the conveyor (trace texts, a subscription, job requests,
// a full-line count) is made in full, and one watched by nothing is counted for the job requests
// all the same: boxes handed along the line move exactly as other loads, turn at the entry alike,
// and the watchers hear of each box as of each load. A conveyor whose second message list holds
// a message, as a model read may leave it, watches nothing: its boxes are kept and go as loads.
TEST(CGLConveyerKeptPlaces, BoxesArriveAtAWatchedConveyorAsOtherLoads)
{
    enum class EWatch
    {
        Trace,
        Subscription,
        JobRequests,
        JobRequestsConnectedLater, // every third load, the manager connected after some passed
        FullCount,
        Turn,
        SecondList,
    };
    for (EWatch eWatch :
         {EWatch::Trace, EWatch::Subscription, EWatch::JobRequests,
          EWatch::JobRequestsConnectedLater, EWatch::FullCount, EWatch::Turn, EWatch::SecondList})
    {
        SCOPED_TRACE(static_cast<int>(eWatch));
        CGLConveyer::s_bTraceTexts = eWatch == EWatch::Trace;
        SLine boxes(true), loads(false);
        std::vector<CTestPartner*> partners;
        std::vector<CTestJobManager*> managers;
        for (SLine* pLine : {&boxes, &loads})
        {
            pLine->m_pSink->m_fRoom = 100.0f;
            CGLConveyer* pWatched = pLine->m_Conveyors[1];
            partners.push_back(pLine->m_model.Add(new CTestPartner("PARTNER")));
            pWatched->AddNeighbour("PARTNER", partners.back());
            managers.push_back(pLine->m_model.Add(new CTestJobManager));
            if (eWatch == EWatch::Subscription)
            {
                auto* pSub = new CMessage;
                pSub->SetCommand("SetReportEvent");
                pSub->SetOriginName("PARTNER");
                pSub->SetEventName("ConditionChange");
                pSub->AddIntReportCondition("ChildCount", ">=", 3);
                pSub->SetVariableParam("ChildCount");
                pWatched->ExecuteCommand(pSub);
            }
            if (eWatch == EWatch::JobRequests || eWatch == EWatch::JobRequestsConnectedLater)
                pWatched->SetTMCallCount(3);
            if (eWatch == EWatch::JobRequests)
                AddNamedConnectionPair("JobRequestConnect1", pWatched, managers.back());
            if (eWatch == EWatch::FullCount)
                pWatched->SetConveyerBoxCount(2);
            if (eWatch == EWatch::Turn)
            {
                pWatched->SetInputRotation(1);
                pWatched->SetInputRotationAngle(90.0f);
            }
            if (eWatch == EWatch::SecondList) // owned by the conveyor from here on
            {
                auto* pMessage = new CMessage;
                pMessage->SetCommand("SetReportEvent");
                pMessage->SetOriginName("PARTNER");
                pMessage->SetEventName("ArrivedBox");
                pWatched->MessageQueue2().push_back(pMessage);
            }
        }
        bool bKept = false;
        for (int nStep = 0; nStep < 900; ++nStep)
        {
            if (nStep == 130 && eWatch == EWatch::JobRequestsConnectedLater)
                for (std::size_t i = 0; i < 2; ++i)
                    AddNamedConnectionPair("JobRequestConnect1",
                                           (i == 0 ? boxes : loads).m_Conveyors[1], managers[i]);
            boxes.Step();
            loads.Step();
            ASSERT_EQ(boxes.State(), loads.State()) << "step " << nStep;
            ASSERT_EQ(boxes.m_Loads.size(), loads.m_Loads.size()) << "step " << nStep;
            for (std::size_t i = 0; i < boxes.m_Loads.size(); ++i)
            {
                bKept = bKept || boxes.m_Loads[i]->IsPlaceKept();
                ASSERT_EQ(boxes.m_Loads[i]->GetLocalRotationZ(),
                          loads.m_Loads[i]->GetLocalRotationZ())
                    << boxes.m_Loads[i]->GetName() << " step " << nStep;
            }
        }
        CGLConveyer::s_bTraceTexts = false;
        EXPECT_TRUE(bKept);
        EXPECT_EQ(boxes.m_pSink->m_Arrived.size(), boxes.m_Loads.size()); // all ran off
        const auto arrivals = [](const SLine& line)
        {
            return std::count_if(line.m_model.m_doc.m_Trace.begin(),
                                 line.m_model.m_doc.m_Trace.end(),
                                 [](const std::string& s)
                                 { return s.find(" arrived at here.") != std::string::npos; });
        };
        EXPECT_EQ(arrivals(boxes), arrivals(loads));
        EXPECT_EQ(arrivals(boxes) > 0, eWatch == EWatch::Trace);
        EXPECT_EQ(partners[0]->m_Received.size(), partners[1]->m_Received.size());
        EXPECT_EQ(partners[0]->m_Received.empty(), eWatch != EWatch::Subscription);
        EXPECT_EQ(managers[0]->m_Loads, managers[1]->m_Loads);
        const bool bRequests =
            eWatch == EWatch::JobRequests || eWatch == EWatch::JobRequestsConnectedLater;
        EXPECT_EQ(managers[0]->m_Loads.empty(), !bRequests);
        EXPECT_EQ(boxes.m_Loads.back()->GetLocalRotationZ() != 0.0f, eWatch == EWatch::Turn);
    }
}
