// The line that turns through curves, an accumulation conveyor and a turn conveyor, run for
// thirty simulated minutes with the headless runner's settings while its sink backs it up.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "resources/generator/ModelBuilder.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr float kCurveTol = 1e-3f;

struct SCurveRun
{
    long long nCreated = 0, nAbsorbed = 0, nOnLine = 0;
    int nBlockedSeconds = 0;                       // seconds with the accumulation zones full
    std::uint64_t nHash = 14695981039346656037ull; // FNV-1a of every load every minute
};

// The conveyors in line order, from the source to the sink.
std::vector<CGLConveyer*> LineConveyors(CQoremuDoc& doc, CGLElement*& pSink)
{
    CGLElement* p = nullptr;
    for (CGLElement* e : doc.GetElements())
        if (e->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            p = e->GetNextDevice();
    std::vector<CGLConveyer*> line;
    for (; p != nullptr && line.size() < 16; p = p->GetNextDevice())
    {
        auto* pConv = dynamic_cast<CGLConveyer*>(p);
        if (pConv == nullptr)
            break;
        line.push_back(pConv);
    }
    pSink = p;
    return line;
}

float Front(CGLElement* p)
{
    return p->GetLocalX() + p->GetLength() / 2.0f;
}
float Rear(CGLElement* p)
{
    return p->GetLocalX() - p->GetLength() / 2.0f;
}

// The rules of the line at one moment: loads in making order from the sink back to the source,
// no overlap on a conveyor or across a hand-over, one zone between fronts on the accumulation
// conveyor.
void CheckLine(const std::vector<CGLConveyer*>& line, CGLElement* pSink, int nSecond)
{
    SCOPED_TRACE("second " + std::to_string(nSecond));
    int nPreviousId = 0;
    for (CGLElement* p : pSink->GetWorkList())
    {
        EXPECT_GT(p->m_nId, nPreviousId);
        nPreviousId = p->m_nId;
    }
    for (auto it = line.rbegin(); it != line.rend(); ++it)
    {
        CGLConveyer* pConv = *it;
        const CElementList& loads = pConv->m_WorkList;
        for (std::size_t k = 0; k < loads.size(); ++k)
        {
            EXPECT_GT(loads[k]->m_nId, nPreviousId) << pConv->GetName();
            nPreviousId = loads[k]->m_nId;
            if (k > 0)
            {
                EXPECT_GE(Rear(loads[k - 1]) + kCurveTol, Front(loads[k])) << pConv->GetName();
            }
        }
        if (auto* pAccum = dynamic_cast<CGLAccumConveyer*>(pConv))
        {
            for (std::size_t k = 1; k < loads.size(); ++k)
            {
                EXPECT_GE(Front(loads[k - 1]) - Front(loads[k]) + kCurveTol,
                          AccumZones::ZoneLength(*pAccum));
            }
        }
        // A head reaching past the end stays behind the next conveyor's tail.
        auto* pNext = dynamic_cast<CGLConveyer*>(pConv->GetNextDevice());
        if (!loads.empty() && pNext != nullptr && !pNext->m_WorkList.empty())
        {
            EXPECT_LE(Front(loads.front()) - pConv->m_fLength,
                      Rear(pNext->m_WorkList.back()) + kCurveTol)
                << pConv->GetName();
        }
    }
}

SCurveRun RunCurveLine(const std::vector<std::uint8_t>& bytes, double dSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    CGLElement* pSink = nullptr;
    const std::vector<CGLConveyer*> line = LineConveyors(doc, pSink);
    EXPECT_EQ(line.size(), 6u);
    EXPECT_NE(dynamic_cast<CGLPartSink*>(pSink), nullptr);
    SCurveRun run;
    for (int i = 1; i <= static_cast<int>(dSeconds) && !::testing::Test::HasFailure(); ++i)
    {
        doc.SimulationStep();
        CheckLine(line, pSink, i);
        for (CGLConveyer* pConv : line)
            if (pConv->IsKindOf(RUNTIME_CLASS(CGLAccumConveyer)) && pConv->m_WorkList.size() == 3u)
                ++run.nBlockedSeconds;
        if (i % 60 == 0)
            for (CGLElement* p : doc.GetElements())
                if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
                {
                    char sz[160];
                    std::snprintf(sz, sizeof sz, "%s %.4f %.4f %s\n", p->GetName().c_str(),
                                  p->GetLocalX(), p->m_fRotationZ,
                                  p->GetParentDevice() ? p->GetParentDevice()->GetName().c_str()
                                                       : "-");
                    for (const char* c = sz; *c; ++c)
                        run.nHash = (run.nHash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
                }
    }
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            run.nCreated += static_cast<CGLPartSource*>(p)->GetCurrentGenerationCount();
        else if (p->IsKindOf(RUNTIME_CLASS(CGLPartSink)))
            run.nAbsorbed += static_cast<CGLPartSink*>(p)->GetAcceptedCount();
    for (CGLConveyer* pConv : line)
        run.nOnLine += static_cast<long long>(pConv->m_WorkList.size());
    return run;
}
} // namespace

TEST(CurveLine, ThirtyMinutesKeepOrderSpacingAndEveryBox)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCurveLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
        // Every conveyor's inlet meets the outlet before it.
        CGLElement* pSink = nullptr;
        const std::vector<CGLConveyer*> line = LineConveyors(again, pSink);
        for (std::size_t i = 1; i < line.size(); ++i)
        {
            float ax = 0, ah = 0, ay = 0, bx = 0, bh = 0, by = 0;
            line[i - 1]->GetPosition(0, &ax, &ah, &ay);
            line[i]->GetEndPosition(0, &bx, &bh, &by);
            EXPECT_NEAR(ax, bx, kCurveTol) << line[i]->GetName();
            EXPECT_NEAR(ah, bh, kCurveTol) << line[i]->GetName();
            EXPECT_NEAR(ay, by, kCurveTol) << line[i]->GetName();
        }
    }
    const SCurveRun first = RunCurveLine(bytes, 1800.0);
    EXPECT_GT(first.nAbsorbed, 100);
    EXPECT_EQ(first.nCreated, first.nAbsorbed + first.nOnLine);
    EXPECT_GT(first.nBlockedSeconds, 60); // the sink's limit backs the line up
    const SCurveRun second = RunCurveLine(bytes, 1800.0);
    EXPECT_EQ(second.nHash, first.nHash);
    EXPECT_EQ(second.nCreated, first.nCreated);
}
