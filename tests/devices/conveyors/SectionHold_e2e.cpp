// A section conveyor, and a passing palletizing section, that hold a turning load at the centre,
// in a model run by the document, and the same model saved in the middle of the hold and opened
// again: the copy holds it for what is left of the hold and hands it on in the same step as the
// running model.
#include "control/BranchLogic.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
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

// A passing palletizing section of form 0 whose rules send every pallet to the branch exit:
// coming in straight from behind, the pallet turns there, so it waits at the centre for the
// hold time (1.5 s) and its leaving starts the entry block (3 s); coming in from the side it goes
// straight through, without waiting and without the block. Saved half-way through the wait and
// opened again, the copy lets the pallet go in the same step as the running model.
TEST(CGLPalDepalSectionRun, ATurningPalletWaitsAtTheCentreForTheHoldTime)
{
    struct SCase
    {
        int nInlet; // 0 behind, 1 the +Z side
        double dHold;
        bool bEntryBlock;
    };
    for (const SCase& c : {SCase{0, 1.5, true}, SCase{1, 0.0, false}})
    {
        SCOPED_TRACE(c.nInlet);
        RegisterAllClasses();
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        CGLElement* pFeeder = AddStraightConveyor(b, 3.0f, 5.0f, 2.0, 0.0, 1.2);
        auto* pSection = b.CreateAs<CGLPalDepalSectionConveyer>("CGLPalDepalSectionConveyer",
                                                                "MULTI_FUNCTION_ST_", 6.0f, 5.0f);
        pSection->m_nModeFlags = CGLPalDepalSectionConveyer::MODE_PASS;
        pSection->GetBranchLogic().SetFirstInUse(false);
        pSection->GetBranchLogic().SetModeFlags(16); // the second list holds: form 0's exit 3
        // The room a pallet is taken in by is asked of that exit: every code to the branch exit.
        pSection->m_nBranchMode = 2;
        pSection->m_nDefaultExit = SECTION_END_MINUS_Z;
        pSection->m_bHoldAtCentre = 1;
        pSection->m_fCycleTime = 1.5f;
        pSection->m_bEntryBlock = 1;
        pSection->m_fEntryBlockTime = 3.0f;
        pSection->OnParametersChanged();
        b.Connect(pFeeder, pSection, c.nInlet);
        CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 6.0f, 3.0f);
        ASSERT_TRUE(ConnectElementsSimple(pSection, pSink, 1, 0));
        CGLElement* pPallet = doc.CreatePallet();
        ASSERT_NE(pPallet, nullptr);
        const std::string strPallet = pPallet->GetName();
        ASSERT_EQ(pFeeder->AddBox(pPallet), 1);

        StartFixedStepRun(doc, 0.05, 0.05);
        const float fCentre = pSection->GetLength() / 2.0f;
        auto atCentre =
            [fCentre](CQoremuDoc& d, const std::string& strLoad, const std::string& strSection)
        {
            CGLElement* p = d.FindElement(strLoad);
            return p != nullptr && p->GetParentDevice() != nullptr &&
                   p->GetParentDevice()->GetName() == strSection &&
                   std::abs(p->GetLocalX() - fCentre) < 1e-5f;
        };
        int nStepsAtCentre = 0, nStep = 0;
        for (; nStep < 400 && !atCentre(doc, strPallet, pSection->GetName()); ++nStep)
            doc.SimulationStep();
        ASSERT_LT(nStep, 400) << SectionLoadLine(doc, strPallet);
        std::unique_ptr<CQoremuDoc> pCopy;
        for (; nStep < 400 && atCentre(doc, strPallet, pSection->GetName()); ++nStep)
        {
            ++nStepsAtCentre;
            if (c.dHold > 0.0 && nStepsAtCentre == 15)
            {
                pCopy = std::make_unique<CQoremuDoc>();
                std::string strError;
                ASSERT_TRUE(ReadModelBytes(*pCopy, WriteModelBytes(doc), &strError)) << strError;
                StartFixedStepRun(*pCopy, 0.05, 0.05);
            }
            doc.SimulationStep();
            if (pCopy)
            {
                pCopy->SimulationStep();
                EXPECT_EQ(SectionLoadLine(*pCopy, strPallet), SectionLoadLine(doc, strPallet));
            }
        }
        // Placed at the centre in the step it came there; every further step there was waiting.
        EXPECT_NEAR((nStepsAtCentre - 1) * 0.05, c.dHold, 0.051);
        EXPECT_EQ(pSection->m_EntryBlockTimer.IsRunning() != 0, c.bEntryBlock);
        if (c.bEntryBlock)
        {
            EXPECT_DOUBLE_EQ(pSection->m_EntryBlockTimer.GetLimit(), 3.0);
        }
        // On to the branch: every step of the copy still as the running model's.
        for (int i = 0; i < 60; ++i)
        {
            doc.SimulationStep();
            if (pCopy)
            {
                pCopy->SimulationStep();
                EXPECT_EQ(SectionLoadLine(*pCopy, strPallet), SectionLoadLine(doc, strPallet));
            }
        }
        CGLElement* pGone = doc.FindElement(strPallet);
        EXPECT_TRUE(pGone == nullptr || pGone->GetParentDevice() == pSink);
        doc.CloseDocument();
        if (pCopy)
            pCopy->CloseDocument();
    }
}

// A load taken away in the middle of its wait at the centre, by the run reset or by the user
// deleting it, takes its wait with it: the next turning load waits the whole hold time again,
// as long as the first one did.
TEST(CGLSectionConveyerRun, ALoadTakenAwayMidHoldLeavesTheNextOneTheWholeHold)
{
    for (const bool bReset : {true, false})
    {
        SCOPED_TRACE(bReset ? "run reset" : "deleted");
        RegisterAllClasses();
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        // As above: a form-0 section that turns every load to its branch and holds it for 1 s.
        CGLElement* pFeeder = AddStraightConveyor(b, 4.0f, 5.0f, 2.0);
        auto* pSection =
            b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", 5.5f, 5.0f);
        std::vector<std::string> created;
        pSection->GetCreatedNames(created);
        pSection->m_nDefaultExit = SECTION_END_MINUS_Z;
        pSection->m_bHoldAtCentre = 1;
        pSection->OnParametersChanged();
        b.Connect(pFeeder, pSection);
        CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.5f, 3.7f);
        ASSERT_TRUE(ConnectElementsSimple(pSection, pSink, 1, 0));
        auto sendBox = [&]
        {
            CGLElement* pBox = doc.CreateBox();
            pBox->SetSize(0.4f, 0.3f, 0.3f);
            pBox->SetBarCode("BOX");
            EXPECT_EQ(pFeeder->AddBox(pBox), 1);
            return pBox->GetName();
        };
        // Steps of 0.25 s in which the load stands at the centre; nStop > 0 ends the count there.
        auto stepsAtCentre = [&](const std::string& strBox, int nStop)
        {
            int nAt = 0;
            for (int i = 0; i < 60; ++i)
            {
                doc.SimulationStep();
                CGLElement* pBox = doc.FindElement(strBox);
                if (pBox == nullptr || pBox->GetParentDevice() == pSink)
                    break;
                if (pBox->GetParentDevice() == pSection &&
                    std::fabs(pBox->GetLocalX() - 0.5f) < 1e-4f && ++nAt == nStop)
                    break;
            }
            return nAt;
        };
        StartFixedStepRun(doc, 0.25, 0.05);
        const int nWhole = stepsAtCentre(sendBox(), 0);
        EXPECT_GE(nWhole * 0.25, 1.0); // more than the 1 s hold

        const std::string strTaken = sendBox();
        ASSERT_EQ(stepsAtCentre(strTaken, 2), 2); // half of its wait is over
        if (bReset)
        {
            doc.OnSimulationReset();
            StartFixedStepRun(doc, 0.25, 0.05);
        }
        else
            doc.RemoveElement(doc.FindElement(strTaken), 1);
        ASSERT_EQ(doc.FindElement(strTaken), nullptr);
        EXPECT_EQ(stepsAtCentre(sendBox(), 0), nWhole);
        doc.CloseDocument();
    }
}

// A load deleted by the user half-way through its wait at the centre and given back by the undo
// waits only what was left of the hold: it leaves the section in the step the load of the same
// model left alone does, not a whole hold later.
TEST(CGLSectionConveyerRun, ALoadWhoseDeleteIsUndoneMidHoldWaitsOnlyTheRestOfIt)
{
    RegisterAllClasses();
    struct SHoldLine
    {
        CQoremuDoc doc;
        CGLSectionConveyer* pSection = nullptr;
        std::string strBox;
    };
    // A feeder and a form-0 section that turns every load to its branch and holds it for 1 s.
    const auto build = [](SHoldLine& line)
    {
        CModelBuilder b(line.doc, 20.0, 20.0);
        CGLElement* pFeeder = AddStraightConveyor(b, 4.0f, 5.0f, 2.0);
        line.pSection =
            b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", 5.5f, 5.0f);
        std::vector<std::string> created;
        line.pSection->GetCreatedNames(created);
        line.pSection->m_nDefaultExit = SECTION_END_MINUS_Z;
        line.pSection->m_bHoldAtCentre = 1;
        line.pSection->OnParametersChanged();
        b.Connect(pFeeder, line.pSection);
        CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.5f, 3.7f);
        ASSERT_TRUE(ConnectElementsSimple(line.pSection, pSink, 1, 0));
        CGLElement* pBox = line.doc.CreateBox();
        pBox->SetSize(0.4f, 0.3f, 0.3f);
        pBox->SetBarCode("BOX");
        ASSERT_EQ(pFeeder->AddBox(pBox), 1);
        line.strBox = pBox->GetName();
        StartFixedStepRun(line.doc, 0.25, 0.05);
    };
    SHoldLine edited, alone;
    build(edited);
    build(alone);
    SHoldLine* const lines[] = {&edited, &alone};
    for (int i = 0; i < 40 && !(edited.pSection->m_fHoldTime > 0.5f); ++i)
        for (SHoldLine* p : lines)
            p->doc.SimulationStep();
    ASSERT_GT(edited.pSection->m_fHoldTime, 0.5f) << "the load never waited at the centre";
    ASSERT_LT(edited.pSection->m_fHoldTime, 0.8f);

    // The run stands still for the edit, as the user stops it, in both models alike.
    for (SHoldLine* p : lines)
        p->doc.OnSimulationStartStop();
    CGLElement* pBox = edited.doc.FindElement(edited.strBox);
    edited.doc.ClearSelection();
    edited.doc.SelectElement(pBox);
    edited.doc.OnDelete();
    ASSERT_EQ(edited.doc.FindElement(edited.strBox), nullptr);
    ASSERT_TRUE(edited.doc.Undo());
    edited.doc.ClearSelection();
    ASSERT_EQ(pBox->GetParentDevice(), edited.pSection);
    for (SHoldLine* p : lines)
        StartFixedStepRunByCommand(p->doc, 0.25, 0.05);

    std::vector<std::string> editedLines, aloneLines;
    for (int i = 0; i < 12; ++i)
        for (SHoldLine* p : lines)
        {
            p->doc.SimulationStep();
            (p == &edited ? editedLines : aloneLines).push_back(SectionLoadLine(p->doc, p->strBox));
        }
    EXPECT_EQ(editedLines, aloneLines);
    EXPECT_NE(aloneLines.back().rfind("SECTION_CONVEYER_", 0), 0u) << "the load never left";
    edited.doc.CloseDocument();
    alone.doc.CloseDocument();
}
