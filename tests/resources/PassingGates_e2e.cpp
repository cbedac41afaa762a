// The passing-gates model run headless for thirty simulated minutes: three lines take turns of
// two loads on the shared conveyor behind one switch; the position mover turns its element at
// its rate; a reloaded copy runs alike.
#include "control/service/GLBarcodeInfoConverter.h"
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "control/service/GLPositionMover.h"
#include "control/service/GLRecipeManager.h"
#include "control/service/GLTimerCounter.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SGateModel
{
    CGLPassingSwitch* pSwitch = nullptr;
    CGLConveyer* pShared = nullptr;
    CGLPartSink* pSink = nullptr;
    CGLElement* pTurned = nullptr;
    CGLTimerCounter* pCounter = nullptr;
    CGLRecipeManager* pRecipes = nullptr;
};

SGateModel FindGateParts(CQoremuDoc& doc)
{
    SGateModel m;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSwitch = dynamic_cast<CGLPassingSwitch*>(p))
            m.pSwitch = pSwitch;
        else if (auto* pMover = dynamic_cast<CGLPositionMover*>(p))
            m.pTurned = pMover->m_TargetList.empty() ? nullptr : pMover->m_TargetList[0];
        else if (auto* pCounter = dynamic_cast<CGLTimerCounter*>(p))
            m.pCounter = pCounter;
        else if (auto* pRecipes = dynamic_cast<CGLRecipeManager*>(p))
            m.pRecipes = pRecipes;
    if (m.pSwitch == nullptr || m.pSwitch->GetTerminalCount() != 3)
        return m;
    m.pShared = dynamic_cast<CGLConveyer*>(m.pSwitch->GetTerminal(0)->m_pNextDevice);
    if (m.pShared != nullptr && m.pShared->m_pNextDevice != nullptr)
        m.pSink = dynamic_cast<CGLPartSink*>(m.pShared->m_pNextDevice->m_pNextDevice);
    return m;
}

struct SGatesRun
{
    std::string strLines; // the line (0, 1, 2 by colour) of each load reaching the shared conveyor
    int nSunk = 0, nWrongDestination = 0; // loads seen in the sink, and with another destination
    long long nAbsorbed = 0;
    float fTurn = 0.0f;
    std::vector<std::string> trace;
    // The shared conveyor's form before, in and after the recipe line's window, and whether its
    // colour in the window is the series' at that second.
    std::string strForms;
    bool bPaintedAsTheSeries = false;
};

int LineOf(const CGLElement* pLoad)
{
    if (pLoad->m_fColor1R > 0.5f)
        return 0;
    return pLoad->m_fColor1G > 0.5f ? 1 : 2;
}

SGatesRun RunGatesModel(CQoremuDoc& doc, int nSeconds)
{
    SGatesRun run;
    const SGateModel m = FindGateParts(doc);
    EXPECT_NE(m.pShared, nullptr);
    EXPECT_NE(m.pSink, nullptr);
    EXPECT_NE(m.pTurned, nullptr);
    EXPECT_NE(m.pRecipes, nullptr);
    if (m.pShared == nullptr || m.pSink == nullptr || m.pTurned == nullptr || m.pRecipes == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    std::vector<CGLElement*> before, sunk;
    const char* const apszDestinations[] = {"A-01", "B-02", "C-03"};
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        for (CGLElement* pLoad : m.pSink->GetWorkList())
            if (std::find(sunk.begin(), sunk.end(), pLoad) == sunk.end())
            {
                ++run.nSunk;
                run.nWrongDestination += pLoad->GetDestination() != apszDestinations[LineOf(pLoad)];
            }
        sunk.assign(m.pSink->GetWorkList().begin(), m.pSink->GetWorkList().end());
        const auto& now = m.pShared->GetWorkList();
        for (CGLElement* pLoad : now)
            if (std::find(before.begin(), before.end(), pLoad) == before.end())
                run.strLines += static_cast<char>('0' + LineOf(pLoad));
        before.assign(now.begin(), now.end());
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
        if (i == 300 || i == 3000 || i == 9000)
            run.strForms += static_cast<char>('0' + m.pShared->m_nForm);
        if (i == 3000)
        {
            // About 300 s after 08:00: near second 240 of the window, the series' value there.
            const int nPosition = m.pRecipes->GetLines()[0].m_nPosition;
            EXPECT_NEAR(nPosition, 239, 1);
            const std::array<float, 3> c = m.pRecipes->ColourOfValue(nPosition * 120.0 / 540.0);
            run.bPaintedAsTheSeries = m.pShared->m_fColor2R == c[0] &&
                                      m.pShared->m_fColor2G == c[1] &&
                                      m.pShared->m_fColor2B == c[2];
        }
    }
    run.nAbsorbed = m.pSink->GetAcceptedCount();
    run.fTurn = m.pTurned->m_fRotationZ;
    return run;
}
} // namespace

TEST(PassingGatesModel, ThreeLinesTakeTurnsOfTwoAndTheMoverTurnsItsElement)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildPassingGatesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);

    const SGatesRun run = RunGatesModel(first, 1800);
    ASSERT_GT(run.strLines.size(), 300u);
    // Turns of two in the order of the terminals: 001122001122...
    std::string strExpected;
    while (strExpected.size() < run.strLines.size())
        strExpected += "001122";
    strExpected.resize(run.strLines.size());
    EXPECT_EQ(run.strLines, strExpected);
    EXPECT_GT(run.nAbsorbed, 300);
    EXPECT_GT(run.nSunk, 300);
    EXPECT_EQ(run.nWrongDestination, 0); // each with its line's destination
    // 5.5 degrees per second for 1800 s: 27.5 turns.
    EXPECT_NEAR(run.fTurn, 180.0f, 0.5f);
    // The recipe line paints the shared conveyor from 08:01 to 08:10 only.
    EXPECT_EQ(run.strForms, "020");
    EXPECT_TRUE(run.bPaintedAsTheSeries);

    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    const SGatesRun again = RunGatesModel(second, 1800);
    EXPECT_EQ(again.trace, run.trace);
    EXPECT_EQ(again.strLines, run.strLines);
}

namespace
{
// Steps the run and adds the line of each load newly on the shared conveyor; before holds the
// loads seen there in the last step.
void StepGates(CQoremuDoc& doc, const SGateModel& m, int nSteps, std::vector<CGLElement*>& before,
               std::string& strLines)
{
    for (int i = 0; i < nSteps; ++i)
    {
        doc.SimulationStep();
        const auto& now = m.pShared->GetWorkList();
        for (CGLElement* pLoad : now)
            if (std::find(before.begin(), before.end(), pLoad) == before.end())
                strLines += static_cast<char>('0' + LineOf(pLoad));
        before.assign(now.begin(), now.end());
    }
}
} // namespace

// Saved while a terminal is half-way through its turn of two, the reopened model lets that
// terminal pass its second load and then goes on in turns of two in terminal order.
TEST(PassingGatesModel, SavedHalfWayThroughATurnTheTurnsGoOn)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildPassingGatesModel(built);
    CQoremuDoc original;
    ASSERT_TRUE(ReadModelBytes(original, MakeModelBytes(built)));
    const SGateModel m = FindGateParts(original);
    ASSERT_NE(m.pShared, nullptr);
    StartFixedStepRun(original, 0.1, 0.1);
    std::vector<CGLElement*> before;
    std::string strLines;
    StepGates(original, m, 600, before, strLines);
    int nGuard = 0;
    while (!(m.pSwitch->GetCurrentTerminal() != nullptr &&
             m.pSwitch->GetCurrentTerminal()->GetPassCount() == 1 && strLines.size() % 2 == 1) &&
           nGuard++ < 2000)
        StepGates(original, m, 1, before, strLines);
    ASSERT_LT(nGuard, 2000) << "no terminal half-way through its turn";
    const int nHalfWay = m.pSwitch->GetCurrentNumber();

    const std::vector<std::uint8_t> saved = WriteModelBytes(original);
    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, saved, &strError)) << strError;
    const SGateModel r = FindGateParts(reopened);
    ASSERT_NE(r.pShared, nullptr);
    EXPECT_EQ(r.pSwitch->GetCurrentNumber(), nHalfWay);
    ASSERT_NE(r.pSwitch->GetCurrentTerminal(), nullptr);
    EXPECT_EQ(r.pSwitch->GetCurrentTerminal()->GetTerminalNumber(), nHalfWay);
    EXPECT_EQ(r.pSwitch->GetCurrentTerminal()->GetPassCount(), 1);
    StartFixedStepRun(reopened, 0.1, 0.1);
    std::vector<CGLElement*> beforeReopened(r.pShared->GetWorkList().begin(),
                                            r.pShared->GetWorkList().end());
    std::string strReopened = strLines;
    StepGates(reopened, r, 1200, beforeReopened, strReopened);
    StepGates(original, m, 1200, before, strLines);

    ASSERT_GT(strReopened.size(), strLines.size() / 2 + 20);
    std::string strExpected;
    while (strExpected.size() < strReopened.size())
        strExpected += "001122";
    strExpected.resize(strReopened.size());
    EXPECT_EQ(strReopened, strExpected);
    EXPECT_EQ(strReopened, strLines); // as the unsaved run goes on
}

// A switch that never becomes active leaves its terminals free: with no free-passing rules in use
// every line hands its loads on whenever the shared conveyor has room, not in turns.
TEST(PassingGatesModel, FreeTerminalsPassEveryLineAsTheSharedConveyorHasRoom)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildPassingGatesModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    const SGateModel m = FindGateParts(doc);
    ASSERT_NE(m.pShared, nullptr);
    m.pSwitch->GetActivationRules().SetFirstInUse(false);
    StartFixedStepRun(doc, 0.1, 0.1);
    std::vector<CGLElement*> before;
    std::string strLines;
    StepGates(doc, m, 1200, before, strLines);
    EXPECT_EQ(m.pSwitch->IsActive(), 0);
    for (int i = 0; i < 3; ++i)
    {
        const CGLPassingTerminal* pTerminal = m.pSwitch->GetTerminal(i);
        ASSERT_NE(pTerminal, nullptr);
        EXPECT_EQ(pTerminal->GetPassMode(), CGLPassingTerminal::MODE_FREE);
        EXPECT_EQ(pTerminal->IsOpen(), 0);
    }
    ASSERT_GT(strLines.size(), 30u);
    for (char c : {'0', '1', '2'})
        EXPECT_GT(std::count(strLines.begin(), strLines.end(), c), 5) << c;
    std::string strTurns;
    while (strTurns.size() < strLines.size())
        strTurns += "001122";
    strTurns.resize(strLines.size());
    EXPECT_NE(strLines, strTurns);
}
