// Whole runs summed up in one digest each: the loads created and absorbed, and every load's name,
// position and holder at the end of every simulated minute. A change to how fast the step runs
// must leave these unchanged.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

void RegisterBuiltInModelResource();

namespace
{
struct SDigest
{
    long long nCreated = 0, nAbsorbed = 0;
    std::size_t nLoads = 0;                        // loads in the model at the end
    std::uint64_t nHash = 14695981039346656037ull; // FNV-1a of the loads at every minute
};

// Adds every load's name, position (to 0.1 mm) and holder, in name order, to the digest.
void AddLoads(CQoremuDoc& doc, SDigest& d)
{
    std::vector<std::string> lines;
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
        {
            float x = 0.0f, z = 0.0f, y = 0.0f;
            p->GetPosition(0, &x, &z, &y);
            CGLElement* pHolder = p->GetParentDevice();
            char sz[256];
            std::snprintf(sz, sizeof sz, "%s %.4f %.4f %.4f %s\n", p->GetName().c_str(), x, z, y,
                          pHolder ? pHolder->GetName().c_str() : "-");
            lines.emplace_back(sz);
        }
    std::sort(lines.begin(), lines.end());
    d.nLoads = lines.size();
    for (const std::string& strLine : lines)
        for (const char c : strLine)
            d.nHash = (d.nHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

// Runs the model with the runner's settings (steps of 1 s, sub-steps of at most 0.1 s), one
// step at a time or as one run of steps, whose rests may reach from one step into the next.
SDigest RunAndDigest(const std::vector<std::uint8_t>& bytes, double dSeconds, bool bRunOfSteps)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    qrand::Seed(1); // the shared generator that random splits draw from
    doc.StartSimulation();
    SDigest d;
    const int nSteps = static_cast<int>(dSeconds);
    int i = 0;
    auto afterStep = [&]
    {
        if (++i % 60 == 0)
            AddLoads(doc, d);
    };
    if (bRunOfSteps)
        EXPECT_EQ(doc.RunSteps(nSteps, afterStep), nSteps);
    else
        while (i < nSteps)
        {
            doc.SimulationStep();
            afterStep();
        }
    EXPECT_TRUE(doc.IsRunning());
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            d.nCreated += static_cast<CGLPartSource*>(p)->GetCurrentGenerationCount();
        else if (p->IsKindOf(RUNTIME_CLASS(CGLPartSink)))
            d.nAbsorbed += static_cast<CGLPartSink*>(p)->GetAcceptedCount();
    return d;
}

void RegisterOnce()
{
    static const bool bRegistered = []
    {
        RegisterAllClasses();
        RegisterBuiltInModelResource();
        return true;
    }();
    (void)bRegistered;
}
} // namespace

TEST(TraceDigest, BuiltInModelThirtyMinutes)
{
    RegisterOnce();
    const auto res = FindResource(1000, "RCDATA");
    for (const bool bRunOfSteps : {false, true})
    {
        const SDigest d = RunAndDigest({res.begin(), res.end()}, 1800.0, bRunOfSteps);
        EXPECT_EQ(d.nCreated, 1168);
        EXPECT_EQ(d.nAbsorbed, 1153);
        EXPECT_EQ(d.nLoads, 15u);
        // The second line joins on the merge's branch inlet (it is linked to inlet 1), and at
        // the decision point a box waits while the one before it is still across the main line
        // in the branch lane.
        EXPECT_EQ(d.nHash, 1490475736939523324u);
    }
}

TEST(TraceDigest, HundredConveyorLinesTenMinutes)
{
    RegisterOnce();
    CQoremuDoc built;
    BuildConveyorLineModel(built, 100);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    for (const bool bRunOfSteps : {false, true})
    {
        const SDigest d = RunAndDigest(bytes, 600.0, bRunOfSteps);
        EXPECT_EQ(d.nCreated, 60000);
        EXPECT_EQ(d.nAbsorbed, 55000);
        EXPECT_EQ(d.nLoads, 5000u);
        EXPECT_EQ(d.nHash, 4019953078170928875u);
    }
}
