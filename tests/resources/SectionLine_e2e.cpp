// The tray line with destinations, run for thirty simulated minutes with the headless runner's
// settings: the T section sends every box to the sink of its area, nothing is lost, the model
// reads back byte-identical and two runs end alike.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
struct SSectionRun
{
    std::map<std::string, long long> made;     // by destination
    std::map<std::string, long long> absorbed; // by the destination the sink's exit serves
    long long nCarried = 0;
    std::string strEnd; // where every carried load stands at the end
};

SSectionRun RunSectionLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    for (int i = 0; i < nSeconds; ++i)
        doc.SimulationStep();
    SSectionRun run;
    auto carried = [&run](CGLElement* pHolder, CGLElement* pLoad)
    {
        ++run.nCarried;
        run.strEnd += pHolder->m_strName + " " + pLoad->GetName() + " " +
                      std::to_string(pLoad->GetLocalX()) + "\n";
    };
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            run.made[pSource->m_strDestination] += pSource->GetCurrentGenerationCount();
            run.nCarried += pSource->GetWorkCount();
        }
        else if (auto* pTrays = dynamic_cast<CGLConveyer2*>(p))
        {
            for (CGLConveyerBlock* pTray : pTrays->GetTrays())
                if (pTray->GetLoad())
                    carried(pTray, pTray->GetLoad());
        }
        else if (auto* pT = dynamic_cast<CGLSectionConveyer*>(p))
        {
            for (CGLElement* pLoad : pT->m_WorkList)
                carried(pT, pLoad);
            auto* pSinkA = dynamic_cast<CGLPartSink*>(pT->m_pNextDevice);
            auto* pSinkB = dynamic_cast<CGLPartSink*>(pT->m_pBranchNextDevice);
            EXPECT_NE(pSinkA, nullptr);
            EXPECT_NE(pSinkB, nullptr);
            if (pSinkA && pSinkB)
            {
                run.absorbed["AREA_A_01"] = pSinkA->GetAcceptedCount();
                run.absorbed["AREA_B_01"] = pSinkB->GetAcceptedCount();
            }
        }
        else if (dynamic_cast<CGLConveyer*>(p))
            for (CGLElement* pLoad : p->m_WorkList)
                carried(p, pLoad);
    return run;
}
} // namespace

TEST(SectionLine, EveryBoxReachesTheSinkOfItsArea)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildSectionLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SSectionRun first = RunSectionLine(bytes, 1800);
    ASSERT_EQ(first.made.size(), 2u);
    EXPECT_GE(first.made.at("AREA_A_01"), 590);
    EXPECT_GE(first.made.at("AREA_B_01"), 350);
    // Each sink takes only boxes of its area, and together with what is carried they are all.
    long long nMade = 0, nAbsorbed = 0;
    for (const auto& [strArea, n] : first.made)
    {
        SCOPED_TRACE(strArea);
        EXPECT_LE(first.absorbed.at(strArea), n);
        EXPECT_GT(first.absorbed.at(strArea), n - 40);
        nMade += n;
        nAbsorbed += first.absorbed.at(strArea);
    }
    EXPECT_EQ(nMade, nAbsorbed + first.nCarried);
    const SSectionRun second = RunSectionLine(bytes, 1800);
    EXPECT_EQ(second.made, first.made);
    EXPECT_EQ(second.absorbed, first.absorbed);
    EXPECT_EQ(second.strEnd, first.strEnd);
}
