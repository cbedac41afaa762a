// A conveyor line saved in the middle of a run and opened again runs on as the unsaved line: the
// boxes its source makes after the save are carried as those made before it.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kLineStep = 0.1; // s, one sub-step a step

// The places of the boxes on the line's first conveyor, the newest last.
std::vector<float> FirstConveyorPlaces(CQoremuDoc& doc)
{
    std::vector<float> places;
    for (CGLElement* p : doc.GetElements())
        if (auto* pConveyor = dynamic_cast<CGLConveyer*>(p))
        {
            for (CGLElement* pLoad : pConveyor->GetWorkList())
                places.push_back(pLoad->GetPositionX());
            break;
        }
    return places;
}
} // namespace

TEST(ConveyorLineSavedMidRun, TheBoxesMadeAfterTheSaveMoveAsOnTheUnsavedLine)
{
    RegisterAllClasses();
    // Saved after an odd and after an even count of sub-steps, each a few sub-steps before the
    // source makes its next box (one a second, the first after a second).
    for (const int nSaveAt : {37, 36, 45})
    {
        SCOPED_TRACE(nSaveAt);
        CQoremuDoc built;
        BuildConveyorLineModel(built, 1);
        CQoremuDoc unsaved;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(unsaved, MakeModelBytes(built), &strError)) << strError;
        StartFixedStepRun(unsaved, kLineStep, kLineStep);
        for (int i = 0; i < nSaveAt; ++i)
            unsaved.SimulationStep();
        const std::vector<std::uint8_t> saved = WriteModelBytes(unsaved);
        CQoremuDoc reopened;
        ASSERT_TRUE(ReadModelBytes(reopened, saved, &strError)) << strError;
        EXPECT_EQ(WriteModelBytes(reopened), saved); // reads back byte-identical
        StartFixedStepRun(reopened, kLineStep, kLineStep);

        // One 0.4 m box a second at 0.8 m/s: each box lies 0.8 m behind the one before it, the
        // first made after the save behind the last made before it as well.
        std::vector<std::string> trace, copied;
        for (int i = nSaveAt; i < nSaveAt + 30; ++i)
        {
            unsaved.SimulationStep();
            reopened.SimulationStep();
            AppendLoadTrace(unsaved, i, trace);
            AppendLoadTrace(reopened, i, copied);
            const std::vector<float> places = FirstConveyorPlaces(reopened);
            for (std::size_t k = 1; k < places.size(); ++k)
                EXPECT_NEAR(places[k - 1] - places[k], 0.8f, 1e-4f) << "step " << i;
        }
        EXPECT_EQ(copied, trace);
    }
}
