// A section conveyor that holds a turning load at its centre, in a model run by the document, and
// the same model saved in the middle of the hold and opened again: the copy turns the load once,
// holds it for what is left of the hold and hands it on in the same step as the running model.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Where the load named strLoad is in doc: its holder, place along it and heading, one line.
std::string SectionLoadLine(CQoremuDoc& doc, const std::string& strLoad)
{
    CGLElement* pLoad = doc.FindElement(strLoad);
    if (pLoad == nullptr)
        return "gone";
    CGLElement* pHolder = pLoad->GetParentDevice();
    return (pHolder ? pHolder->GetName() : std::string("-")) + " " +
           std::to_string(pLoad->GetLocalX()) + " " + std::to_string(pLoad->GetLocalRotationZ());
}
} // namespace

TEST(CGLSectionConveyerRun, AModelSavedMidHoldAtTheCentreHandsTheLoadOnAsTheRunningOne)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 20.0);
    // A 2 m feeder, then a form-0 section (1 m, 0.8 m/s) that sends every load to its branch
    // exit, turning it there and holding it at the centre for 1 s; a sink at the branch.
    CGLElement* pFeeder = AddStraightConveyor(b, 4.0f, 5.0f, 2.0);
    auto* pSection =
        b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", 5.5f, 5.0f);
    std::vector<std::string> created;
    pSection->GetCreatedNames(created);
    pSection->m_nDefaultExit = SECTION_END_MINUS_Z;
    pSection->m_bBranchRotation = 1;
    pSection->m_bHoldAtCentre = 1;
    ASSERT_FLOAT_EQ(pSection->m_fCycleTime, 1.0f);
    pSection->OnParametersChanged();
    b.Connect(pFeeder, pSection);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.5f, 3.7f);
    ASSERT_TRUE(ConnectElementsSimple(pSection, pSink, 1, 0));
    CGLElement* pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    pBox->SetSize(0.4f, 0.3f, 0.3f);
    pBox->SetBarCode("BOX_1"); // not the section's first barcode rule, which sends to the main exit
    const std::string strBox = pBox->GetName();
    ASSERT_EQ(pFeeder->AddBox(pBox), 1);

    StartFixedStepRun(doc, 0.25, 0.05);
    // Along the feeder and half the section: the load waits at the centre, half its hold over.
    int nStep = 0;
    for (; nStep < 40 && !(pSection->m_fHoldTime > 0.5f); ++nStep)
        doc.SimulationStep();
    ASSERT_EQ(pBox->GetParentDevice(), pSection);
    ASSERT_LT(pSection->m_fHoldTime, 0.8f);
    ASSERT_NEAR(pBox->GetLocalX(), 0.5f, 1e-4f);
    ASSERT_FLOAT_EQ(pBox->GetLocalRotationZ(), -90.0f); // turned on its way to the branch

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    StartFixedStepRun(copy, 0.25, 0.05);
    std::vector<std::string> running, reopened;
    int nLeftAfter = -1;
    float fTurnLeaving = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
        running.push_back(SectionLoadLine(doc, strBox));
        reopened.push_back(SectionLoadLine(copy, strBox));
        // Looked up by name: the sink removes the load from the model in its own time.
        CGLElement* pNow = doc.FindElement(strBox);
        if (nLeftAfter < 0 && (pNow == nullptr || pNow->GetParentDevice() != pSection))
        {
            nLeftAfter = i;
            ASSERT_NE(pNow, nullptr) << "handed to the sink, not removed in the same step";
            EXPECT_EQ(pNow->GetParentDevice(), pSink);
            fTurnLeaving = pNow->GetLocalRotationZ();
        }
    }
    EXPECT_EQ(reopened, running);
    // The other half of the hold (about 0.5 s, two steps), then 0.5 m to the exit end (0.625 s).
    EXPECT_GE(nLeftAfter, 3);
    EXPECT_LE(nLeftAfter, 6);
    EXPECT_FLOAT_EQ(fTurnLeaving, -90.0f); // turned once
    doc.CloseDocument();
    copy.CloseDocument();
}
