// Two straight lines side by side, the first ending where the second begins 3 m aside, joined
// by the connection builder's curves and run with the headless runner's settings: every box the
// source makes passes the new pieces and reaches the sink.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/ConveyerConnector.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr float kTol = 1e-3f;

// Line one: source, A along +X ending at x 0. Line two: B along +X beginning at (10, 3), sink.
void BuildLines(CQoremuDoc& doc, CGLElement*& pA, CGLElement*& pB)
{
    CModelBuilder b(doc, 30.0, 12.0);
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    b.Set(pSource, "Interval", 4.0);
    b.Set(pSource, "Length", 0.4);
    b.Set(pSource, "Width", 0.3);
    pA = AddStraightConveyor(b, -2.0f, 0.0f, 4.0, 0.0, 0.6);
    b.Set(pSource, "PositionX", -4.0f - pSource->GetLength() / 2.0f);
    b.Connect(pSource, pA);
    pB = AddStraightConveyor(b, 12.0f, 3.0f, 4.0, 0.0, 0.6);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 3.0f);
    b.Set(pSink, "PositionX", 14.0f + pSink->GetLength() / 2.0f);
    b.Connect(pB, pSink);
}

// The elements from the source's next along the next links up to the sink.
std::vector<CGLElement*> Line(CQoremuDoc& doc)
{
    std::vector<CGLElement*> line;
    for (CGLElement* e : doc.GetElements())
        if (e->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            for (CGLElement* p = e->GetNextDevice(); p != nullptr && line.size() < 12;
                 p = p->GetNextDevice())
                line.push_back(p);
    return line;
}
} // namespace

TEST(ConnectorLine, BoxesPassTheBuiltCurvesIntoTheSink)
{
    RegisterAllClasses();
    CQoremuDoc built;
    CGLElement *pA = nullptr, *pB = nullptr;
    BuildLines(built, pA, pB);
    CConveyerConnector check(pA, pB);
    ASSERT_TRUE(check.Check(3, 1, 1, 1, 1));
    CConveyerConnector(pA, pB, &built).Build(3, 1, 1, 1, 1);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);

    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    const std::vector<CGLElement*> line = Line(doc);
    // A, straight, two curves, straight, B, sink.
    ASSERT_EQ(line.size(), 7u);
    ASSERT_TRUE(line.back()->IsKindOf(RUNTIME_CLASS(CGLPartSink)));
    // Every inlet meets the outlet before it.
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
    {
        float ax = 0, ah = 0, ay = 0, bx = 0, bh = 0, by = 0;
        line[i - 1]->GetPosition(0, &ax, &ah, &ay);
        line[i]->GetEndPosition(0, &bx, &bh, &by);
        EXPECT_NEAR(ax, bx, kTol) << line[i]->GetName();
        EXPECT_NEAR(ah, bh, kTol) << line[i]->GetName();
        EXPECT_NEAR(ay, by, kTol) << line[i]->GetName();
    }

    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::vector<bool> carried(line.size(), false);
    for (int i = 0; i < 600; ++i)
    {
        doc.SimulationStep();
        for (std::size_t k = 0; k + 1 < line.size(); ++k)
            if (!static_cast<CGLConveyer*>(line[k])->m_WorkList.empty())
                carried[k] = true;
    }
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
        EXPECT_TRUE(carried[k]) << line[k]->GetName() << " carried no box";
    long long nCreated = 0, nAbsorbed = 0, nOnLine = 0;
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            nCreated = static_cast<CGLPartSource*>(p)->GetCurrentGenerationCount();
        else if (p->IsKindOf(RUNTIME_CLASS(CGLPartSink)))
            nAbsorbed = static_cast<CGLPartSink*>(p)->GetAcceptedCount();
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
        nOnLine += static_cast<long long>(static_cast<CGLConveyer*>(line[k])->m_WorkList.size());
    EXPECT_GT(nAbsorbed, 100);
    EXPECT_EQ(nCreated, nAbsorbed + nOnLine);
}
