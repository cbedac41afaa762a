// The car track model run headless for twenty simulated minutes: the dispatcher sends its
// nearest car to the input section, the car takes each box there, turns at the decision point
// into the way of the box's output section and unloads it there; every box reaches the sink of
// its destination and no two cars on one track ever overlap.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SCarTrackRun
{
    int nSunk = 0;
    int nMade = 0;
    int nOverlaps = 0;
    std::vector<std::string> trace;
};

SCarTrackRun RunCarTrackModel(CQoremuDoc& doc, int nSeconds)
{
    SCarTrackRun run;
    std::vector<CGLPartSink*> sinks;
    std::vector<CGLCarTrackBase*> tracks;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            sinks.push_back(pFound);
        else if (auto* pTrack = AsCarTrack(p))
            tracks.push_back(pTrack);
    EXPECT_EQ(sinks.size(), 2u);
    EXPECT_EQ(tracks.size(), 8u);
    if (sinks.size() != 2)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        for (CGLCarTrackBase* pTrack : tracks)
        {
            const CElementList& cars = pTrack->GetWorkList();
            for (std::size_t k = 1; k < cars.size(); ++k)
                run.nOverlaps += cars[k - 1]->GetLocalX() - cars[k - 1]->m_fLength / 2.0f <
                                         cars[k]->GetLocalX() + cars[k]->m_fLength / 2.0f
                                     ? 1
                                     : 0;
        }
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    for (CGLPartSink* pSink : sinks)
    {
        // Each way gets every other box: a box every 50 s for each.
        EXPECT_GE(pSink->GetAcceptedCount(), nSeconds / 50 - 2);
        run.nSunk += pSink->GetAcceptedCount();
    }
    return run;
}
} // namespace

TEST(CarTrackModel, CarsCarryEveryBoxFromTheInputToTheOutputSection)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCarTrackModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes); // reads back byte-identical
    const SCarTrackRun run = RunCarTrackModel(first, 1200);
    // A box every 25 s, bound for the two ways in turn: all but the last three are through.
    EXPECT_GE(run.nSunk, 1200 / 25 - 3);
    EXPECT_EQ(run.nOverlaps, 0);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunCarTrackModel(second, 1200).trace, run.trace); // a reloaded copy runs alike
}
