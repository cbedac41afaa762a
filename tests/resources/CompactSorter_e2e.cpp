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

// A load goes off its tray at an outlet only when the whole load fits the room behind it (half of
// it would do between conveyors): the sorter offers the outlet and the tray hands over on that
// rule alone. The first outlet leads to a short conveyor with no next device: the first box
// stops at its end, and the room left behind it decides whether a second one may follow.
TEST(CompactSorterLine, ATrayLetsItsLoadOffOnlyWhenTheWholeLoadFitsBehindTheOutlet)
{
    RegisterAllClasses();
    struct
    {
        double dConveyorLength;
        std::size_t nOnConveyor;
    } const aCases[] = {{0.7, 1u}, {0.9, 2u}}; // boxes 0.4 long: room 0.3 holds half of one
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dConveyorLength);
        CQoremuDoc doc;
        BuildCompactSorterModel(doc);
        CGLElement* pOutlet = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pSection = dynamic_cast<CGLCompactSorter*>(p);
                pSection != nullptr && pSection->GetOutlet(0) != nullptr)
                pOutlet = pSection->GetOutlet(0);
        ASSERT_NE(pOutlet, nullptr);
        CModelBuilder b(doc);
        CGLElement* pConveyor = AddStraightConveyor(b, 0.0f, -4.0f, c.dConveyorLength, -90.0);
        b.Connect(pOutlet, pConveyor);
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.SetMaxSubStep(0.1);
        doc.ResetClock();
        doc.StartSimulation();
        for (int i = 0; i < 120; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pConveyor->m_WorkList.size(), c.nOnConveyor);
        CGLElement* pFirst = pConveyor->m_WorkList.front();
        const float fRoom = pConveyor->GetFreeRoom(pOutlet, pFirst);
        const float fLength = pFirst->GetLength();
        EXPECT_FLOAT_EQ(fLength, 0.4f);
        if (c.nOnConveyor == 1u)
        {
            // Half a box fits, the whole one does not: the boxes for this outlet keep riding.
            EXPECT_GT(fRoom, fLength / 2.0f);
            EXPECT_LT(fRoom, fLength);
        }
        int nRiding = 0;
        for (CGLElement* p : doc.GetElements())
            if (auto* pTray = dynamic_cast<CGLTray*>(p))
                if (CGLElement* pLoad = pTray->GetHeldObject1();
                    pLoad != nullptr && pLoad->GetDestination() == pOutlet->GetName())
                    ++nRiding;
        EXPECT_GT(nRiding, 0); // none lost: the rest of this outlet's boxes ride on
    }
}

// Deleting the sorter section takes its outlets and the box waiting on one; one undo puts the box
// back on that outlet.
TEST(CompactSorterLine, AnUndoneDeletePutsABoxWaitingOnAnOutletBackOnIt)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildCompactSorterModel(doc);
    CGLCompactSorter* pSorter = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSection = dynamic_cast<CGLCompactSorter*>(p);
            pSection != nullptr && pSection->GetOutlet(0) != nullptr)
            pSorter = pSection;
    ASSERT_NE(pSorter, nullptr);
    CGLElement* pOutlet = pSorter->GetOutlet(0);
    CGLElement* pBox = doc.CreateBox();
    pBox->SetParentDevice(pOutlet);
    pOutlet->m_WorkList.push_back(pBox);
    const std::string strBox = pBox->GetName();

    doc.ClearSelection();
    doc.SelectElement(pSorter);
    doc.OnDelete();
    ASSERT_EQ(doc.FindElementByName(strBox), nullptr);
    ASSERT_EQ(doc.FindElementByName(pOutlet->GetName()), nullptr);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.FindElementByName(strBox), pBox);
    EXPECT_EQ(pBox->GetParentDevice(), pOutlet);
    EXPECT_EQ(pOutlet->m_WorkList, CElementList{pBox});
}
