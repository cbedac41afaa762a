// A line grouped and moved carries its loads exactly as the same line built where the group
// put it: grouping only changes where the elements stand, never what the run does.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/GLGroup.h"
#include "resources/generator/ModelBuilder.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A part source, three straight conveyors of 2 m and a sink, starting at x0; grouped and
// moved by fMove when asked.
std::vector<std::uint8_t> LineModel(float x0, bool bGroup, float fMove)
{
    // Both variants come from the same calls in the same order, so the elements match until the
    // grouping step. The result is saved bytes, not the live document, so the run also depends on
    // the group surviving a save and a load.
    CQoremuDoc doc;
    CModelBuilder b(doc, 30.0, 10.0);
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", x0 - 0.4f, 0.0f);
    b.Set(pSource, "Interval", 2.0);
    b.Set(pSource, "Length", 0.4);
    CElementList line{pSource};
    for (int i = 0; i < 3; ++i)
    {
        // AddStraightConveyor gets the middle of the conveyor: with x0 = -4 the three stand at -3,
        // -1 and 1, covering -4 to 2 without a gap, and the sink follows at 2.5.
        CGLElement* p = AddStraightConveyor(b, x0 + 2.0f * i + 1.0f, 0.0f, 2.0);
        b.Connect(line.back(), p);
        line.push_back(p);
    }
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", x0 + 6.5f, 0.0f);
    b.Connect(line.back(), pSink);
    line.push_back(pSink);
    if (bGroup)
    {
        for (CGLElement* p : line)
            doc.SelectElement(p);
        doc.OnGroup();
        auto* pGroup = dynamic_cast<CGLGroup*>(pSource->GetAttachedTo());
        // ASSERT_NE would not compile in a function that returns a value, hence the soft check
        // followed by a null test.
        EXPECT_NE(pGroup, nullptr);
        if (pGroup != nullptr)
            pGroup->MoveBy(fMove, 0.0f, 0.0f);
    }
    return MakeModelBytes(doc);
}

// Every load's name, holder, place on its holder and world position, each ten seconds.
std::string RunGroupedLine(const std::vector<std::uint8_t>& bytes)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    // A step is one second, worked through in pieces of at most 0.1 s, so 300 steps cover five
    // minutes and give 30 samples.
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::string strLog;
    for (int i = 1; i <= 300; ++i)
    {
        doc.SimulationStep();
        if (i % 10 != 0)
            continue;
        for (CGLElement* p : doc.GetElements())
            if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
            {
                float x = 0.0f, h = 0.0f, y = 0.0f;
                p->GetPlacedPosition(&x, &h, &y);
                char sz[160];
                // The load's name has to stay the second space-separated field, because the test
                // cuts out that field before comparing.
                std::snprintf(sz, sizeof sz, "%d %s %s %.4f %.3f %.3f\n", i, p->GetName().c_str(),
                              p->GetParentDevice() ? p->GetParentDevice()->GetName().c_str() : "-",
                              p->GetLocalX(), x, y);
                strLog += sz;
            }
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            strLog += "absorbed " + std::to_string(pSink->GetAcceptedCount()) + "\n";
    return strLog;
}
} // namespace

TEST(GroupedLine, MovedGroupCarriesLoadsAsTheLinePlacedThere)
{
    RegisterAllClasses();
    // Start -4 moved by 2 equals start -2 unmoved, so world positions can be compared directly.
    const std::string strGrouped = RunGroupedLine(LineModel(-4.0f, true, 2.0f));
    const std::string strPlaced = RunGroupedLine(LineModel(-2.0f, false, 0.0f));
    // Two runs that deliver nothing would also compare equal; these checks demand a sink that took
    // at least one load.
    EXPECT_NE(strGrouped.find("absorbed"), std::string::npos);
    EXPECT_EQ(strGrouped.find("absorbed 0\n"), std::string::npos);
    // The group's own name takes one number: the loads' names differ by it, so compare after
    // the names.
    auto strip = [](const std::string& s)
    {
        std::string out;
        for (std::size_t i = 0; i < s.size();)
        {
            // Each log line must end in a newline: without one, e is npos and e + 1 wraps to 0,
            // restarting the loop.
            const std::size_t e = s.find('\n', i);
            const std::string line = s.substr(i, e - i);
            const std::size_t a = line.find(' ');
            const std::size_t c = line.find(' ', a + 1);
            // "10 A B 0.5" becomes "10 B 0.5". With no second space, substr starts at the line's
            // end and yields nothing, where npos would throw.
            out += line.substr(0, a) + line.substr(c == std::string::npos ? line.size() : c) + "\n";
            i = e + 1;
        }
        return out;
    };
    EXPECT_EQ(strip(strGrouped), strip(strPlaced));
}

TEST(GroupedLine, DeletingAConveyorWithTwoBoxesIsOneUndoStep)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc);
    CGLElement* pConveyor = AddStraightConveyor(b, 0.0f, 0.0f, 4.0);
    CElementList boxes;
    for (int i = 0; i < 2; ++i)
    {
        CGLElement* pBox = doc.CreateBox();
        ASSERT_NE(pBox, nullptr);
        pConveyor->AddBoxAtPosition(pBox, 1.0 + 2.0 * i);
        boxes.push_back(pBox);
    }
    const std::size_t nBefore = doc.GetElementCount();
    doc.SelectElement(pConveyor);
    doc.OnDelete();
    // The three are the conveyor and its two boxes, placed at 1 m and 3 m.
    EXPECT_EQ(doc.GetElementCount(), nBefore - 3);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), nBefore);
    // The pointers date from before the delete, so undo must bring back the same objects, not
    // copies.
    for (CGLElement* pBox : boxes)
    {
        EXPECT_TRUE(doc.IsInElementList(pBox));
        EXPECT_EQ(pBox->GetParentDevice(), pConveyor);
    }
    EXPECT_EQ(pConveyor->GetWorkList().size(), 2u);
}
