// A tray conveyor fed at its entry and at an insert section, run for thirty simulated minutes
// with the headless runner's settings: every box made is absorbed or still carried, both feeds
// get their boxes on, and two runs end alike.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/GLInsertSection.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ElementClasses.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct STrayRun
{
    long long nCreated = 0, nAbsorbed = 0, nCarried = 0;
    std::vector<long long> aMadePerSource;
    std::string strTrays; // which trays carry a load at the end, and where the chain stands
};

STrayRun RunTrayLine(const std::vector<std::uint8_t>& bytes, int nSeconds,
                     std::vector<std::uint8_t>* pRunning = nullptr)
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
    if (pRunning != nullptr)
        *pRunning = WriteModelBytes(doc);
    STrayRun run;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            run.aMadePerSource.push_back(pSource->GetCurrentGenerationCount());
            run.nCreated += pSource->GetCurrentGenerationCount();
            run.nCarried += pSource->GetWorkCount();
        }
        else if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            run.nAbsorbed += pSink->GetAcceptedCount();
        else if (auto* pTrays = dynamic_cast<CGLConveyer2*>(p))
        {
            for (CGLConveyerBlock* pTray : pTrays->GetTrays())
            {
                run.nCarried += pTray->GetLoad() ? 1 : 0;
                run.strTrays += std::to_string(pTray->GetLocalX()) +
                                (pTray->GetLoad() ? " " + pTray->GetLoad()->GetName() : "") + "\n";
            }
        }
        else if (dynamic_cast<CGLConveyer*>(p))
            run.nCarried += static_cast<long long>(p->m_WorkList.size());
    return run;
}
} // namespace

TEST(TrayLine, ThirtyMinutesLoseNoBoxFromEitherFeed)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTrayLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const STrayRun first = RunTrayLine(bytes, 1800);
    ASSERT_EQ(first.aMadePerSource.size(), 2u);
    // One box every 3 s at the entry, one every 5 s at the side: both feeds keep up.
    EXPECT_GE(first.aMadePerSource[0], 590);
    EXPECT_GE(first.aMadePerSource[1], 350);
    EXPECT_GT(first.nAbsorbed, 900);
    EXPECT_EQ(first.nCreated, first.nAbsorbed + first.nCarried);
    const STrayRun second = RunTrayLine(bytes, 1800);
    EXPECT_EQ(second.nCreated, first.nCreated);
    EXPECT_EQ(second.nAbsorbed, first.nAbsorbed);
    EXPECT_EQ(second.strTrays, first.strTrays);
}

TEST(TrayLine, AModelSavedWhileLoadsRideTheTraysReadsBackWithThem)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTrayLineModel(built);
    std::vector<std::uint8_t> running;
    const STrayRun run = RunTrayLine(MakeModelBytes(built), 20, &running);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, running, &strError)) << strError;
    int nLoads = 0;
    for (CGLElement* p : doc.GetElements())
        if (auto* pTrays = dynamic_cast<CGLConveyer2*>(p))
            for (CGLConveyerBlock* pTray : pTrays->GetTrays())
            {
                EXPECT_EQ(pTray->GetParentDevice(), pTrays);
                if (CGLElement* pLoad = pTray->GetLoad())
                {
                    ++nLoads;
                    EXPECT_EQ(pLoad->GetParentDevice(), pTray);
                    EXPECT_EQ(doc.FindElementByName(pLoad->GetName()), pLoad);
                }
            }
    EXPECT_GT(nLoads, 2);
    EXPECT_EQ(std::count(run.strTrays.begin(), run.strTrays.end(), ' '), nLoads);
    EXPECT_EQ(WriteModelBytes(doc), running);
}

// The conveyor that feeds an insert section deleted and the delete undone gives the model back
// as it was: the tray conveyor holds each of its insert sections once, as before.
TEST(TrayLine, AFeedDeletedAndUndoneLeavesTheInsertSectionsAsTheyWere)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildTrayLineModel(doc);
    doc.SetUndoDepth(100);
    CGLConveyer2* pTrays = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pT = dynamic_cast<CGLConveyer2*>(p))
            pTrays = pT;
    ASSERT_NE(pTrays, nullptr);
    const std::vector<CGLInsertSectionForConveyer*> sections = pTrays->GetInsertSections();
    CGLElement* pFeed = nullptr;
    for (CGLElement* p : doc.GetElements())
        for (CGLInsertSectionForConveyer* pSection : sections)
            if (dynamic_cast<CGLConveyer*>(p) != nullptr && p != pTrays &&
                p->m_pNextDevice == pSection)
                pFeed = p;
    ASSERT_NE(pFeed, nullptr) << "no conveyor feeds an insert section";
    doc.ClearSelection();
    const ElementRecords before = RecordsOfElements(doc);
    doc.SelectElement(pFeed);
    doc.OnDelete();
    doc.ClearSelection();
    ASSERT_TRUE(doc.Undo());
    doc.ClearSelection();
    EXPECT_EQ(pTrays->GetInsertSections(), sections);
    EXPECT_TRUE(RecordsOfElements(doc) == before) << "the model came back otherwise";
}
