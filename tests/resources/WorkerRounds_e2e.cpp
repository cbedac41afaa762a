// A worker's rounds between two floors, run headless by the document: to the output side of a
// conveyor on floor 1, a wait, up the stairway to a conveyor on floor 2, a turn, back down and
// home, and the home report to the element that hands out its work.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Stands in for the job manager the worker reports to.
class CHomeDesk : public CGLElement
{
public:
    // Keeps one entry per report, in order of arrival, so a test can check both how many reports
    // came and who sent them. A null requester is recorded as an empty name instead of being
    // dropped.
    void ReportReturnHome(CGLElement* pRequester) override
    {
        m_Reports.push_back(pRequester ? pRequester->GetName() : std::string());
    }
    std::vector<std::string> m_Reports;
};

// Turns one line of text into a message: the part before the first comma becomes the command, and
// the signature found for that command binds the rest to its parameters. A failed split is marked
// with EXPECT_TRUE because the fatal ASSERT form cannot be used in a function that returns a
// value, so a message comes back either way.
std::unique_ptr<CMessage> MakeLine(const std::string& strText)
{
    std::string strKeyword;
    std::vector<std::string> args;
    EXPECT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(strKeyword);
    // A keyword without a signature raises no failure here; its message carries the command and no
    // bound arguments.
    if (const CCommandSignature* p = FindCommandSignature(strKeyword))
        p->BindArgsToMessage(*pLine, args);
    return pLine;
}
} // namespace

TEST(WorkerRounds, WalksWaitsClimbsBothWaysAndReportsHome)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildWorkerRoundsModel(built);
    // The run uses a model read back from bytes, not the built one, so it also covers what saving
    // keeps. Writing the read model again has to give the same bytes.
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);

    CGLInstructionListMan* pWorker = nullptr;
    CGLElement* pLower = nullptr;
    CGLElement* pUpper = nullptr;
    CGLElement* pStairway = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        // The order of these checks matters: worker and stairway are picked out by type before the
        // floor field is looked at, otherwise either could be taken for a conveyor. The field
        // counts from 0, so 1 is the upper floor.
        if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(p))
            pWorker = pMan;
        else if (dynamic_cast<CGLStraightStairway*>(p))
            pStairway = p;
        else if (p->GetFloorField() == 1)
            pUpper = p;
        else
            pLower = p;
    }
    ASSERT_TRUE(pWorker && pLower && pUpper && pStairway);
    // The desk is added after the byte comparison and after the search above, so it neither alters
    // the compared model nor gets mistaken for a conveyor.
    auto* pDesk = new CHomeDesk;
    pDesk->m_strName = "HOME_DESK";
    doc.AddElement(pDesk, true);

    // 600 s in steps of 0.1 s makes 6000 steps, the same limit as the loop below.
    doc.SetEndTime(600);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.StartSimulation();
    // Floors in the instruction text count from 1, unlike the floor field. The std::string
    // wrappers give the braced list a single element type, which the range-for needs.
    for (const std::string& strText :
         {"SET_OTHER_FLOOR_WAY, " + pStairway->GetName() + ", 1, 2",
          "GOTO, " + pLower->GetName() + ", REVERSE", std::string("WAIT, 1.5"),
          "GOTO, " + pUpper->GetName(), std::string("TURN_POS, 20, 0, 8"),
          std::string("RETURN_HOME_POS"), std::string("REPORT_RETURN_HOME_POS, HOME_DESK")})
        pWorker->ReceiveTransportInstruction(MakeLine(strText));

    // The last floor starts at 0, where the worker begins, so only real moves are counted: 0 to 1,
    // then 1 to 0.
    int nWaitSteps = 0, nUpperSteps = 0, nFloorChanges = 0, nLastFloor = 0;
    int nStep = 0;
    bool bReachedUpper = false;
    float fTurned = 0.0f;
    bool bTurned = false;
    for (; nStep < 6000 && pDesk->m_Reports.empty(); ++nStep)
    {
        doc.SimulationStep();
        if (pWorker->GetState() == CGLInstructionListMan::ILM_STATE_WAIT)
            ++nWaitSteps;
        if (pWorker->GetFloorField() != nLastFloor)
        {
            ++nFloorChanges;
            nLastFloor = pWorker->GetFloorField();
        }
        if (nLastFloor == 1)
        {
            ++nUpperSteps;
            float x = 0.0f, z = 0.0f, y = 0.0f;
            // The corner comes back in the order x, z, y. Only x and y enter the distance, which
            // must fall below 0.5 to count as arrival.
            pUpper->GetBoxMin(&x, &z, &y);
            if (std::hypot(pWorker->GetPositionX() - x, pWorker->GetPositionY() - y) < 0.5f)
                bReachedUpper = true;
            // The walk ends, TURN_POS runs in the same sub-step, the next line one later.
            if (bReachedUpper && !bTurned &&
                pWorker->GetState() == CGLInstructionListMan::ILM_STATE_IDLE)
            {
                // The angle is taken once, at the first idle step after arrival; the walk home may
                // turn the worker again, and a later reading would overwrite it.
                bTurned = true;
                fTurned = pWorker->GetRotationZ();
            }
        }
    }
    doc.StopSimulation(1, 0);

    // The wait holds the worker for 1.5 s: 15 sub-steps, the last one partly.
    EXPECT_GE(nWaitSteps, 14);
    // The state is read after each step, so the step in which the wait runs out may already show
    // another state. 1.5 s / 0.1 s gives 15, or 14 when that last step is missed.
    EXPECT_LE(nWaitSteps, 15);
    EXPECT_EQ(nFloorChanges, 2) << "up the stairway and down again";
    EXPECT_TRUE(bReachedUpper);
    EXPECT_GT(nUpperSteps, 0);
    EXPECT_NEAR(fTurned, 90.0f, 1e-3f) << "TURN_POS toward +X";
    // Fatal on failure, because the next line reads the first entry.
    ASSERT_EQ(pDesk->m_Reports.size(), 1u);
    EXPECT_EQ(pDesk->m_Reports[0], pWorker->GetName());
    EXPECT_EQ(pWorker->GetFloorField(), 0);
    EXPECT_NEAR(pWorker->GetPositionX(), 0.0f, 1e-3f);
    EXPECT_NEAR(pWorker->GetPositionY(), 0.0f, 1e-3f);
    EXPECT_TRUE(pWorker->GetPendingLines().empty());
}

// A way between the floors declared before the model is saved mid-run is in the model opened
// again, with its floors and its stairway: a walk to the upper floor there climbs that stairway
// first and ends on the upper floor.
TEST(WorkerRounds, AWayDeclaredBeforeASaveLeadsUpTheStairwayAfterReopening)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildWorkerRoundsModel(doc);
    // Pointers without a matching element are left untouched, so callers start them at null and
    // check them afterwards.
    const auto parts = [](CQoremuDoc& d, CGLInstructionListMan*& pWorker, CGLElement*& pStairway,
                          CGLElement*& pUpper)
    {
        for (CGLElement* p : d.GetElements())
        {
            if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(p))
                pWorker = pMan;
            else if (dynamic_cast<CGLStraightStairway*>(p))
                pStairway = p;
            else if (p->GetFloorField() == 1)
                pUpper = p;
        }
    };
    CGLInstructionListMan* pWorker = nullptr;
    CGLElement *pStairway = nullptr, *pUpper = nullptr;
    parts(doc, pWorker, pStairway, pUpper);
    ASSERT_TRUE(pWorker && pStairway && pUpper);
    doc.SetEndTime(0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.StartSimulation();
    // The way is declared downwards, from floor 2 to floor 1, while the walk after reopening goes
    // up, so one declaration has to serve both directions.
    pWorker->ReceiveTransportInstruction(
        MakeLine("SET_OTHER_FLOOR_WAY, " + pStairway->GetName() + ", 2, 1"));
    // The line gets one step to take effect, and the model is then saved without stopping the
    // simulation.
    doc.SimulationStep();
    ASSERT_EQ(pWorker->GetFloorMoveManager().GetWays().size(), 1u);

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(doc), &strError)) << strError;
    CGLInstructionListMan* pCopy = nullptr;
    CGLElement *pCopyStairway = nullptr, *pCopyUpper = nullptr;
    parts(reopened, pCopy, pCopyStairway, pCopyUpper);
    ASSERT_TRUE(pCopy && pCopyStairway && pCopyUpper);
    const auto& ways = pCopy->GetFloorMoveManager().GetWays();
    ASSERT_EQ(ways.size(), 1u);
    EXPECT_EQ(ways[0]->m_nFromFloor, 1);
    EXPECT_EQ(ways[0]->m_nToFloor, 0);
    // The way must point to the stairway of the reopened document; a pointer to the first
    // document's stairway would fail here.
    EXPECT_EQ(ways[0]->m_pStairway, pCopyStairway);

    reopened.SetEndTime(0);
    reopened.SetFixedStepMode(true);
    reopened.SetFixedStep(0.1);
    reopened.SetMaxSubStep(0.1);
    reopened.StartSimulation();
    pCopy->ReceiveTransportInstruction(MakeLine("GOTO, " + pCopyUpper->GetName()));
    reopened.SimulationStep();
    // After one step the front line is no longer the GOTO but a climb naming the stairway. The
    // list must not be empty, since front() is read next.
    ASSERT_FALSE(pCopy->GetPendingLines().empty());
    EXPECT_EQ(pCopy->GetPendingLines().front()->GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
    EXPECT_EQ(pCopy->GetPendingLines().front()->GetStringParam("Device"), pCopyStairway->GetName());
    // Stops at the first step that leaves floor 0, or after 3000 steps, which is 300 s of model
    // time.
    for (int i = 0; i < 3000 && pCopy->GetFloorField() == 0; ++i)
        reopened.SimulationStep();
    EXPECT_EQ(pCopy->GetFloorField(), 1);
}
