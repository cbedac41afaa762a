#pragma once

#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A line of a part source, one carrier of class TCarrier that takes each box off a conveyor
// and sets it down on the next, and a sink.
namespace carrier_line
{
struct SRun
{
    long long nMade = 0, nAbsorbed = 0, nCarried = 0;
    int nTaken = 0;     // times the carrier took a box
    std::string strEnd; // where every load still in the model stands at the end
};

// The line read from bytes and run nSeconds with the headless runner's steps.
template <class TCarrier> SRun Run(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    TCarrier* pCarrier = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pC = dynamic_cast<TCarrier*>(p))
            pCarrier = pC;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
    }
    SRun run;
    if (!pCarrier || !pSource || !pSink)
    {
        ADD_FAILURE() << "the line is not as built";
        return run;
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    CGLElement* pHeld = nullptr;
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        CGLElement* p = pCarrier->GetHeldLoad();
        if (p != nullptr && p != pHeld)
            ++run.nTaken;
        pHeld = p;
    }
    run.nMade = pSource->GetCurrentGenerationCount();
    run.nAbsorbed = pSink->GetAcceptedCount();
    run.nCarried = pSource->GetWorkCount() + (pCarrier->GetHeldLoad() ? 1 : 0);
    for (CGLElement* p : doc.GetElements())
        if (p != pSink && p != pSource && !p->IsPallet())
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                {
                    ++run.nCarried;
                    run.strEnd += p->m_strName + " " + pLoad->GetName() + " " +
                                  std::to_string(pLoad->GetLocalX()) + "\n";
                }
    return run;
}
} // namespace carrier_line

// The line pBuild makes, run for thirty simulated minutes twice: the carrier takes every box the
// source makes once, one at a time, and none is lost; the model reads back byte-identical and the
// two runs end alike.
template <class TCarrier> void ExpectTheCarrierTakesEveryBoxOnce(void (*pBuild)(CQoremuDoc&))
{
    RegisterAllClasses();
    CQoremuDoc built;
    pBuild(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const carrier_line::SRun first = carrier_line::Run<TCarrier>(bytes, 1800);
    EXPECT_GE(first.nMade, 170);
    EXPECT_GE(first.nAbsorbed, first.nMade - 4);
    EXPECT_EQ(first.nMade, first.nAbsorbed + first.nCarried);
    // One take per box: a box absorbed was taken once, one being carried may be on its way.
    EXPECT_GE(first.nTaken, first.nAbsorbed);
    EXPECT_LE(first.nTaken, first.nAbsorbed + 1);
    const carrier_line::SRun second = carrier_line::Run<TCarrier>(bytes, 1800);
    EXPECT_EQ(second.nAbsorbed, first.nAbsorbed);
    EXPECT_EQ(second.strEnd, first.strEnd);
}
