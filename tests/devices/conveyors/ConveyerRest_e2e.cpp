// In a step where every element steps quietly, a conveyor whose loads only ride rests: it skips
// sub-steps and makes their moves up later; so do a source and a sink in the sub-steps in which
// they only count time. Loads must be made, move, wait, leave and be removed exactly as where
// nothing rests: the same model run beside it with a timer, which keeps every step from being
// quiet.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "kernel/TimerManager.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A line: a part source, straight conveyors of the given lengths and speeds (and margins, where
// given), a sink.
struct SLineLayout
{
    float fInterval;  // s between boxes
    float fBoxLength; // m
    std::vector<float> lengths, speeds;
    std::vector<float> margins = {}; // m kept between loads; the conveyor's own where none
};

// Seven lines: the benchmark's; one of conveyors faster and slower than the one before, where
// loads catch up, wait for room and bunch; one of short and long conveyors and small boxes; one
// of slow conveyors that carry four, five to six and six to seven boxes at once (a make-up moves
// up to four places side by side, more one by one); one whose middle conveyor carries ten or
// more, more than a conveyor keeps the places of, behind which the first may not rest; one of
// fast conveyors each before a slow one, whose head comes up behind the load just handed over
// while that one rides on slowly, so that the room ahead ends a rest before the end would; one
// whose slow middle conveyor keeps a wide margin, fed from the queue that backs up before it:
// each box comes in close behind the last and waits there for several sub-steps while the head
// rides on freely, which lets no rest be taken.
const std::vector<SLineLayout>& Lines()
{
    static const std::vector<SLineLayout> lines{
        {1.0f, 0.4f, {2, 2, 2, 2, 2, 2}, {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f}},
        {0.7f, 0.55f, {2, 2, 2, 2, 2, 2}, {0.8f, 1.1f, 0.5f, 0.8f, 0.35f, 1.2f}},
        {1.3f, 0.3f, {1.0f, 2.5f, 3.7f, 0.6f, 2.0f}, {0.9f, 0.9f, 0.7f, 0.7f, 0.9f}},
        {1.0f, 0.3f, {2.0f, 2.6f, 3.2f}, {0.5f, 0.5f, 0.5f}},
        {1.0f, 0.3f, {2.0f, 4.0f, 2.0f}, {0.5f, 0.35f, 0.5f}},
        {0.9f, 0.4f, {2.0f, 2.0f, 2.0f, 2.0f}, {1.0f, 0.4f, 1.0f, 0.3f}},
        {1.0f, 0.4f, {2.0f, 3.0f, 2.0f}, {0.8f, 0.6f, 0.8f}, {0.03f, 0.25f, 0.03f}},
    };
    return lines;
}

struct SModel
{
    // The first nLines of the lines.
    explicit SModel(bool bLoud, std::size_t nLines = Lines().size())
    {
        CModelBuilder b(doc, 30.0, 10.0);
        AddLines(b, nLines);
        if (bLoud)
            doc.GetTimerManager()->AddTimer(m_Lines[0][0], 0); // never fires
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.SetMaxSubStep(0.1);
        doc.ResetClock();
        doc.StartSimulation();
    }
    // The lines after those made, up to the first nLines, as the user places elements.
    void AddLines(CModelBuilder& b, std::size_t nLines)
    {
        for (std::size_t n = m_Lines.size(); n < nLines; ++n)
        {
            const SLineLayout& shape = Lines()[n];
            const float y = -4.5f + 1.5f * static_cast<float>(n);
            std::vector<CGLConveyer*> line;
            CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", -12.0f, y);
            b.Set(pSource, "Interval", shape.fInterval);
            b.Set(pSource, "Length", shape.fBoxLength);
            CGLElement* pPrevious = pSource;
            float x = -11.0f;
            for (std::size_t i = 0; i < shape.lengths.size(); ++i)
            {
                CGLElement* p =
                    AddStraightConveyor(b, x + shape.lengths[i] / 2.0f, y, shape.lengths[i]);
                b.Set(p, "Speed", shape.speeds[i]);
                if (!shape.margins.empty())
                    static_cast<CGLConveyer*>(p)->SetLoadGap(shape.margins[i]);
                b.Connect(pPrevious, p);
                line.push_back(static_cast<CGLConveyer*>(p));
                x += shape.lengths[i];
                pPrevious = p;
            }
            CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", x + 0.5f, y);
            b.Set(pSink, "Interval", 0.5);
            b.Connect(pPrevious, pSink);
            m_Lines.push_back(line);
        }
    }
    // The elements that rested in the step after the sub-step of the given serial: the walk
    // passed them over in one of its sub-steps at least.
    int RestedAfter(std::uint32_t nSerial, bool bCountersOnly = false) const
    {
        const CElementSlotList& list = doc.GetStepList();
        int n = 0;
        for (std::size_t i = 0; i < list.SlotCount(); ++i)
            n += list.Rests(i, nSerial) && (!bCountersOnly || IsCounter(list.Slot(i))) ? 1 : 0;
        return n;
    }
    // The conveyors of the lines from the given one on that rested so.
    int ConveyorsRestedAfter(std::uint32_t nSerial, std::size_t nFromLine) const
    {
        const CElementSlotList& list = doc.GetStepList();
        int n = 0;
        for (std::size_t nLine = nFromLine; nLine < m_Lines.size(); ++nLine)
            for (const CGLConveyer* p : m_Lines[nLine])
                n += list.Rests(list.SlotOf(p), nSerial) ? 1 : 0;
        return n;
    }
    static bool IsCounter(const CGLElement* p)
    {
        return p->IsKindOf(RUNTIME_CLASS(CGLPartSource)) || p->IsKindOf(RUNTIME_CLASS(CGLPartSink));
    }
    // Every load's holder, exact place, step mark and flags, each source's time towards its next
    // box, each sink's count and pile, and each conveyor's carried-over distance, in the
    // document's order.
    std::string State()
    {
        std::string s;
        char sz[96];
        for (CGLElement* p : doc.GetElements())
            if (p->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            {
                std::snprintf(
                    sz, sizeof sz, "%a\n",
                    static_cast<double>(static_cast<CGLPartSource*>(p)->GetElapsedTime()));
                s += sz;
            }
            else if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            {
                std::snprintf(sz, sizeof sz, "%d %a\n", pSink->GetAcceptedCount(),
                              static_cast<double>(pSink->GetPileHeight()));
                s += sz;
            }
            else if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
            {
                std::snprintf(sz, sizeof sz, " %a %d %x ", static_cast<double>(p->GetLocalX()),
                              p->GetStepMark(), p->m_Flags[0]);
                CGLElement* pHolder = p->GetParentDevice();
                s += p->GetName() + sz + (pHolder ? pHolder->GetName() : "-") + "\n";
            }
        for (std::vector<CGLConveyer*>& line : m_Lines)
            for (CGLConveyer* p : line)
            {
                std::snprintf(sz, sizeof sz, "%a ",
                              static_cast<double>(p->GetCarriedOverDistance()));
                s += sz;
            }
        return s;
    }
    CQoremuDoc doc;
    std::vector<std::vector<CGLConveyer*>> m_Lines;
};
} // namespace

TEST(CGLConveyerRest, RestingConveyorsMoveTheirLoadsExactlyAsStepping)
{
    RegisterAllClasses();
    SModel quiet(false), loud(true);
    int nRested = 0, nCountersRested = 0;
    std::size_t nMostCarried = 0; // by the fifth line's middle conveyor
    for (int nStep = 1; nStep <= 600; ++nStep)
    {
        for (SModel* pModel : {&quiet, &loud})
        {
            // Between steps: a conveyor switched off and on, another one's speed changed, and
            // steps of other lengths, whose sub-steps are shorter.
            CGLConveyer* pOff = pModel->m_Lines[0][2];
            if (nStep == 120 || nStep == 150)
                pOff->m_bPower = nStep == 120 ? 0 : 1;
            if (nStep == 200)
                pModel->m_Lines[2][1]->m_fSpeed = 0.45f;
            if (nStep == 300 || nStep == 330 || nStep == 360)
                pModel->doc.SetFixedStep(nStep == 300 ? 0.7 : nStep == 330 ? 0.25 : 1.0);
            const std::uint32_t nSerial = pModel->doc.GetSubStepSerial();
            pModel->doc.SimulationStep();
            if (pModel == &quiet)
            {
                nRested += quiet.RestedAfter(nSerial);
                nCountersRested += quiet.RestedAfter(nSerial, true);
                nMostCarried = std::max(nMostCarried, quiet.m_Lines[4][1]->m_WorkList.size());
            }
            else
                ASSERT_EQ(loud.RestedAfter(nSerial), 0);
        }
        ASSERT_EQ(quiet.State(), loud.State()) << "step " << nStep;
    }
    // A third of the conveyors, at least, rested in a step, and most sources and sinks.
    EXPECT_GT(nRested, 600 * 17 / 3);
    EXPECT_GT(nCountersRested, 600 * 6 / 2);
    EXPECT_GT(nMostCarried, static_cast<std::size_t>(CGLConveyer::KEPT_PLACES));
}

// Run as one run of steps, the quiet model's rests reach from one step into the next; its loads
// still move exactly as the loud model's, stepped one step at a time.
TEST(CGLConveyerRest, RestsReachingIntoTheNextStepMoveTheLoadsExactlyAsStepping)
{
    RegisterAllClasses();
    SModel quiet(false), loud(true);
    int nStep = 0, nRestingOn = 0;
    auto afterStep = [&]
    {
        ++nStep;
        // Those resting into the next step: the walk passes them over in its first sub-step.
        nRestingOn += quiet.RestedAfter(quiet.doc.GetSubStepSerial());
        loud.doc.SimulationStep();
        // Reading the loads makes every rest up: only every so often, so rests go on.
        if (nStep % 37 == 0 || nStep == 600)
        {
            ASSERT_EQ(quiet.State(), loud.State()) << "step " << nStep;
        }
    };
    const long long nRun = quiet.doc.RunSteps(600, afterStep);
    EXPECT_EQ(nRun, 600);
    EXPECT_GT(nRestingOn, 600 * 17 / 3);
    // Nothing rests once the run of steps is over.
    EXPECT_EQ(quiet.RestedAfter(quiet.doc.GetSubStepSerial()), 0);
}

// The benchmark's line alone: its conveyors hand over in two sub-steps of every ten, and the walks
// of the others pass the whole step list at once, which the list knows after the sub-steps before.
// Loads still move exactly as where every sub-step steps every element, and the list answers that
// all rest only where all do.
TEST(CGLConveyerRest, SubStepsThatWakeNoneArePassedWholeAndLoadsMoveExactlyAsStepping)
{
    RegisterAllClasses();
    SModel quiet(false, 1), loud(true, 1);
    int nPassedWhole = 0, nStep = 0;
    auto afterStep = [&]
    {
        ++nStep;
        loud.doc.SimulationStep();
        const CElementSlotList& list = quiet.doc.GetStepList();
        const std::uint32_t nSerial = quiet.doc.GetSubStepSerial();
        if (list.AllRest(nSerial))
        {
            ++nPassedWhole;
            ASSERT_EQ(quiet.RestedAfter(nSerial), static_cast<int>(list.SlotCount()));
        }
        if (nStep % 23 == 0 || nStep == 300)
        {
            ASSERT_EQ(quiet.State(), loud.State()) << "step " << nStep;
        }
    };
    EXPECT_EQ(quiet.doc.RunSteps(300, afterStep), 300);
    // Seen between steps only: the first sub-step of a step is one of the eight in ten, mostly.
    EXPECT_GT(nPassedWhole, 300 / 2);
}

// Lines placed into a running model between steps, for which the step list's slot states grow
// into more room: the conveyors of the new lines and of the first rest in their own slots, and
// loads move exactly as where nothing rests.
TEST(CGLConveyerRest, LinesPlacedInARunRestInTheirOwnSlotsAndMoveLoadsExactlyAsStepping)
{
    RegisterAllClasses();
    SModel quiet(false, 1), loud(true, 1);
    int nFirstRested = 0, nNewRested = 0;
    for (int nStep = 1; nStep <= 240; ++nStep)
    {
        for (SModel* pModel : {&quiet, &loud})
        {
            // Two lines, and then the four others.
            if (nStep == 40 || nStep == 120)
            {
                CModelBuilder b(pModel->doc);
                pModel->AddLines(b, nStep == 40 ? 3 : Lines().size());
            }
            const std::uint32_t nSerial = pModel->doc.GetSubStepSerial();
            pModel->doc.SimulationStep();
            if (pModel == &quiet && nStep > 120)
            {
                nFirstRested +=
                    quiet.ConveyorsRestedAfter(nSerial, 0) - quiet.ConveyorsRestedAfter(nSerial, 1);
                nNewRested += quiet.ConveyorsRestedAfter(nSerial, 1);
            }
        }
        ASSERT_EQ(quiet.State(), loud.State()) << "step " << nStep;
    }
    // A third of the conveyors, at least, in the steps after the last lines were placed.
    EXPECT_GT(nFirstRested, 120 * 6 / 3);
    EXPECT_GT(nNewRested, 120 * 17 / 3);
}
