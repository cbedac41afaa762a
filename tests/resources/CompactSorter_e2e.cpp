// A compact sorter loop fed by a conveyor, run with the headless runner's settings: every box
// reaches the cage station behind the outlet it names, the box naming no outlet keeps riding
// its tray, nothing is lost, and two runs end alike.
#include "control/CageSections.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/loads/GLTray.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
struct SSorterRun
{
    long long nCreated = 0, nCarried = 0, nCaged = 0;
    std::map<std::string, std::vector<std::string>> destinationsByOutlet; // of the caged boxes
    std::string strTrays; // where each tray stands and what it carries
};

SSorterRun RunSorter(const std::vector<std::uint8_t>& bytes, int nSeconds)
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
    SSorterRun run;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            run.nCreated += pSource->GetCurrentGenerationCount();
            run.nCarried += pSource->GetWorkCount();
        }
        else if (auto* pTray = dynamic_cast<CGLTray*>(p))
        {
            CGLElement* pLoad = pTray->GetHeldObject1();
            run.nCarried += pLoad ? 1 : 0;
            run.strTrays += pTray->GetParentDevice()->GetName() + " " +
                            std::to_string(pTray->GetLocalX()) +
                            (pLoad ? " " + pLoad->GetDestination() : "") + "\n";
        }
        else if (auto* pCage = dynamic_cast<CGLCageStation2*>(p))
            run.nCaged += pCage->GetLoadCount();
        else if (CGLElement* pHolder = p->GetParentDevice();
                 pHolder != nullptr && pHolder->GetParentDevice() != nullptr &&
                 pHolder->GetParentDevice()->IsKindOf(RUNTIME_CLASS(CGLCageStation2)))
        {
            // A box in a cage: filed under the outlet that feeds the cage station.
            auto* pStation = static_cast<CGLCageStation2*>(pHolder->GetParentDevice());
            const std::string strOutlet = pStation->GetInputSection()->m_pPreviousDevice->GetName();
            run.destinationsByOutlet[strOutlet].push_back(p->GetDestination());
        }
        else if (p->GetRuntimeClass()->m_lpszClassName == std::string("CGLConveyer"))
            run.nCarried += static_cast<long long>(p->m_WorkList.size());
    return run;
}
} // namespace

TEST(CompactSorterLine, BoxesReachTheCagesOfTheirOutletsAndAnUnknownOneKeepsRiding)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCompactSorterModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SSorterRun first = RunSorter(bytes, 600);
    EXPECT_GE(first.nCreated, 140); // one box every 4 s: the sorter keeps up with the feed
    EXPECT_EQ(first.nCreated, first.nCaged + first.nCarried);
    ASSERT_EQ(first.destinationsByOutlet.size(), 2u);
    for (const auto& [strOutlet, destinations] : first.destinationsByOutlet)
    {
        EXPECT_GT(destinations.size(), 60u) << strOutlet;
        for (const std::string& strDestination : destinations)
            EXPECT_EQ(strDestination, strOutlet);
    }
    EXPECT_NE(first.strTrays.find("NOWHERE"), std::string::npos); // still riding
    const SSorterRun second = RunSorter(bytes, 600);
    EXPECT_EQ(second.nCreated, first.nCreated);
    EXPECT_EQ(second.nCaged, first.nCaged);
    EXPECT_EQ(second.strTrays, first.strTrays);
}
