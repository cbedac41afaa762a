// A conveyor's stop point in a model run by the document, and the same model saved in the middle
// of a hold and opened again: the copy holds, releases and turns its load as the running model.
// The stop-and-turn mode is the turn conveyor's (a plain conveyor's is never stored), which
// carries its loads by the plain conveyor's step.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The one load on the conveyor named strName of doc, or null.
CGLElement* HeldLoadOf(CQoremuDoc& doc, const std::string& strName)
{
    auto* pConveyor = dynamic_cast<CGLConveyer*>(doc.FindElement(strName));
    if (pConveyor == nullptr || pConveyor->GetWorkList().empty())
        return nullptr;
    return pConveyor->GetWorkList().front();
}
} // namespace

TEST(CGLConveyerStopPoint, AModelSavedMidHoldReleasesAndTurnsItsLoadAsTheRunningOne)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 20.0);
    // 1.5 m long, 0.8 m/s, stopping and turning at 1.0 m; its hold time (ProcessTimeLength) 1 s.
    auto* pConveyor = b.CreateAs<CGLConveyer>("CGLTurnConveyer", "TURN_CONVEYER_", 5.0f, 5.0f);
    const std::string strName = pConveyor->GetName();
    ASSERT_EQ(pConveyor->m_nStopTurnMode, 1);
    ASSERT_FLOAT_EQ(pConveyor->m_fStopPosition, 1.0f);
    ASSERT_FLOAT_EQ(pConveyor->m_fCycleTime, 1.0f);
    ASSERT_FLOAT_EQ(pConveyor->GetLength(), 1.5f);
    pConveyor->m_bStopHold = 1;
    pConveyor->m_fStopRotationAngle = 90.0f;
    CGLElement* pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    pBox->SetSize(0.4f, 0.3f, 0.3f);
    ASSERT_EQ(pConveyor->AddBox(pBox), 1);

    StartFixedStepRun(doc, 0.25, 0.05);
    // 1.0 m at 0.8 m/s: at the stop point within 1.25 s; 0.5 s later half the hold is over.
    for (int i = 0; i < 7; ++i)
        doc.SimulationStep();
    ASSERT_FLOAT_EQ(pBox->GetLocalX(), 1.0f);
    ASSERT_GT(pConveyor->m_fHoldTime, 0.3f);
    ASSERT_LT(pConveyor->m_fHoldTime, 1.0f);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    StartFixedStepRun(copy, 0.25, 0.05);
    std::vector<std::string> running, reopened;
    int nReleasedAt = -1;
    for (int nStep = 0; nStep < 20; ++nStep)
    {
        doc.SimulationStep();
        copy.SimulationStep();
        AppendLoadTrace(doc, nStep, running);
        AppendLoadTrace(copy, nStep, reopened);
        CGLElement* pCopied = HeldLoadOf(copy, strName);
        ASSERT_NE(pCopied, nullptr);
        EXPECT_FLOAT_EQ(pCopied->GetLocalRotationZ(), pBox->GetLocalRotationZ()) << nStep;
        if (nReleasedAt < 0 && pBox->GetLocalX() > 1.0f)
            nReleasedAt = nStep;
    }
    EXPECT_EQ(reopened, running);
    // The rest of the hold: released in the step after the one that began 1 s after arriving,
    // not a whole second after the copy was opened.
    EXPECT_GE(nReleasedAt, 1);
    EXPECT_LE(nReleasedAt, 3);
    // Turned once, and carried to the end, its front edge there (no next element).
    EXPECT_FLOAT_EQ(pBox->GetLocalRotationZ(), 90.0f);
    EXPECT_NEAR(pBox->GetLocalX() + 0.2f, 1.5f, 1e-4f);
    doc.CloseDocument();
    copy.CloseDocument();
}
