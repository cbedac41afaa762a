// The walking figures' lines, run with the headless runner's settings.
// The carrying figure, thirty simulated minutes: every box the source makes is taken off the
// first conveyor by the figure, carried along its course and put on the second conveyor, one at a
// time; none is lost, the model reads back byte-identical and two runs end alike.
// The scripted figure: its script picks two boxes at a time from the source and delivers them to
// the conveyor, ten rounds; the sink gets twenty boxes and the figure ends idle with its script.
// The self-directed figure fetches each box from the source and carries it to the conveyor.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/CarrierLine.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"
#include "workers/walking/GLMan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CarryingFigure, TheFigureCarriesEveryBoxInTurnAndNoneIsLost)
{
    ExpectTheCarrierTakesEveryBoxOnce<CGLMan>(BuildCarryingFigureModel);
}

TEST(ScriptedFigure, TheScriptCarriesTwoBoxesARoundToTheConveyor)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_figure.dat";
    CQoremuDoc doc;
    BuildScriptedFigureModel(doc, script.string());
    CGLAnimateMan* pMan = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    CGLElement* pConveyor = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pM = dynamic_cast<CGLAnimateMan*>(p))
            pMan = pM;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
        else if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
            pConveyor = p;
    }
    ASSERT_TRUE(pMan && pSource && pSink && pConveyor);
    {
        std::ofstream file(script, std::ios::binary);
        for (int i = 0; i < 10; ++i)
            file << "PICKUP," << pSource->m_strName << "\r\nPICKUP," << pSource->m_strName
                 << "\r\nDELIVER," << pConveyor->m_strName << "\r\n";
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::size_t nMost = 0;
    for (int i = 0; i < 900; ++i)
    {
        doc.SimulationStep();
        nMost = std::max(nMost, pMan->m_WorkList.size());
    }
    std::filesystem::remove(script);
    EXPECT_EQ(nMost, 2u); // two boxes in the arms at a time
    EXPECT_EQ(pSink->GetAcceptedCount(), 20);
    EXPECT_EQ(pMan->GetState(), CGLAnimateMan::STATE_IDLE);
    EXPECT_FALSE(pMan->IsBusy());
    EXPECT_TRUE(pMan->m_WorkList.empty());
}

// The self-directed figure, without a script, half an hour: each box the source makes is fetched
// by the figure, carried to the conveyor and absorbed by the sink; none is lost, and the model
// reads back byte-identical.
TEST(SelfDirectedFigure, TheFigureFetchesEveryBoxAndCarriesItToTheConveyor)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildSelfDirectedFigureModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    CGLAnimateMan2* pMan = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pM = dynamic_cast<CGLAnimateMan2*>(p))
            pMan = pM;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
    }
    ASSERT_TRUE(pMan && pSource && pSink);
    ASSERT_FALSE(std::filesystem::exists(qpath::ToNativePath(pMan->GetScriptFileName())));
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    int nTaken = 0;
    CGLElement* pHeld = nullptr;
    for (int i = 0; i < 1800; ++i)
    {
        doc.SimulationStep();
        CGLElement* p = pMan->GetHeldLoad();
        if (p != nullptr && p != pHeld)
            ++nTaken;
        pHeld = p;
    }
    EXPECT_FALSE(pMan->IsScriptMode());
    const long long nMade = pSource->GetCurrentGenerationCount();
    const long long nAbsorbed = pSink->GetAcceptedCount();
    EXPECT_GE(nMade, 85); // one box per 20 s: the figure keeps up
    EXPECT_GE(nAbsorbed, nMade - 3);
    long long nOnTheWay = pSource->GetWorkCount() + (pMan->GetHeldLoad() ? 1 : 0);
    for (CGLElement* p : doc.GetElements())
        if (p != pSink && p != pSource)
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                    ++nOnTheWay;
    EXPECT_EQ(nMade, nAbsorbed + nOnTheWay);
    EXPECT_GE(nTaken, nAbsorbed);
    EXPECT_LE(nTaken, nAbsorbed + 1);
}
