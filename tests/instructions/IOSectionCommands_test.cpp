#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/Box.h"
#include "kernel/SimError.h"
#include "tests/instructions/InstructionJob.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A worker beside a crane CRANE_1 serving the section IOSECTION_1, and a section without a
// crane, IOSECTION_2.
struct SSectionJob : SJob
{
    SSectionJob()
    {
        doc.SetBatchRun(1);
        pCrane = new CGLCrane;
        pCrane->m_strName = "CRANE_1";
        pCrane->m_nId = 1;
        doc.AddElement(pCrane, true);
        pServed = new CGLIOSection2(0.0f, 0.0f, 0.0f, "IOSECTION_1", 2, &doc);
        doc.AddElement(pServed, true);
        pCrane->AttachIOSection(pServed);
        pLoose = new CGLIOSection2(0.0f, 0.0f, 0.0f, "IOSECTION_2", 3, &doc);
        doc.AddElement(pLoose, true);
    }
    bool RunAll(const Texts& lines)
    {
        try
        {
            Run(lines);
            return true;
        }
        catch (const SIM_ERR&)
        {
            worker.GetPendingLines().clear();
            return false;
        }
    }
    CGLCrane* pCrane = nullptr;
    CGLIOSection2* pServed = nullptr;
    CGLIOSection2* pLoose = nullptr;
};
} // namespace

// The mode changes only on a powered section that a crane serves; another mode or an element
// that is no section changes nothing, and only a line without a device fails.
TEST(IOSectionCommands, ModeChangesOnAPoweredCraneSection)
{
    SSectionJob job;
    ASSERT_TRUE(job.RunAll({"SET_IOSECTION_MODE,IOSECTION_1,OUTPUT"}));
    EXPECT_EQ(job.pServed->GetDirection(), 1);
    ASSERT_TRUE(job.RunAll({"SET_IOSECTION_MODE,IOSECTION_2,OUTPUT"}));
    EXPECT_EQ(job.pLoose->GetDirection(), 0) << "no crane serves it";
    job.pServed->m_bPower = 0;
    ASSERT_TRUE(job.RunAll({"SET_IOSECTION_MODE,IOSECTION_1,INPUT"}));
    EXPECT_EQ(job.pServed->GetDirection(), 1) << "power off";
    job.pServed->m_bPower = 1;
    ASSERT_TRUE(job.RunAll({"SET_IOSECTION_MODE,IOSECTION_1,INPUT"}));
    EXPECT_EQ(job.pServed->GetDirection(), 0);
    for (const char* psz :
         {"SET_IOSECTION_MODE,IOSECTION_1,BOTH", "SET_IOSECTION_MODE,IOSECTION_1,output",
          "SET_IOSECTION_MODE,CRANE_1,OUTPUT", "SET_IOSECTION_MODE,NOBODY,OUTPUT"})
    {
        EXPECT_TRUE(job.RunAll({psz})) << psz;
        EXPECT_EQ(job.pServed->GetDirection(), 0) << psz;
    }
    EXPECT_FALSE(job.RunAll({"SET_IOSECTION_MODE,,OUTPUT"}));
    EXPECT_FALSE(job.RunAll({"SET_VALUE,@s,", "SET_IOSECTION_MODE,@s,OUTPUT"}));
}

// A worker asking the section for the load with a bar code finds it while the section stands,
// dwells, raises its lift, retracts its slide, conveys to its exit or delivers; while it conveys
// to the pick-up point, waits for its crane or lowers its lift, the load is not offered.
TEST(IOSectionCommands, AWorkerFindsAHeldLoadByItsBarCodeOnlyInTheStatesThatOfferIt)
{
    const struct
    {
        int nForm, nDirection;
        float fParentAsksThenRuns; // s; negative: the crane does not ask first
        float fRunsAfterArrival;   // s
        const char* pszFound;
    } kCases[] = {
        {0, 0, -1.0f, 0.0f, ""},      // waiting for the crane
        {3, 0, -1.0f, 0.0f, ""},      // conveyed to the pick-up point
        {4, 0, -1.0f, 0.0f, "BOX_1"}, // raising the lift
        {4, 0, -1.0f, 3.0f, ""},      // raised, waiting for the crane
        {0, 1, -1.0f, 0.0f, "BOX_1"}, // dwelling
        {0, 1, -1.0f, 3.0f, "BOX_1"}, // delivering (no next element takes it)
        {3, 1, -1.0f, 3.0f, "BOX_1"}, // conveyed to the exit
        {5, 1, -1.0f, 0.0f, "BOX_1"}, // retracting the slide
        {4, 1, 3.0f, 0.0f, ""},       // lowering the lift
        {4, 1, 3.0f, 3.0f, "BOX_1"},  // lowered, dwelling
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " direction " << c.nDirection
                                        << " after " << c.fRunsAfterArrival << " s");
        SSectionJob job;
        CGLIOSection2* pSection = job.pServed;
        pSection->SetForm(c.nForm);
        pSection->UpdateKindFromForm();
        pSection->SetMode(c.nDirection);
        const auto run = [pSection](float fSeconds)
        {
            for (int i = 0; i < static_cast<int>(fSeconds * 10.0f + 0.5f); ++i)
                pSection->TransferStep(0.1f, 0, nullptr);
        };
        if (c.fParentAsksThenRuns >= 0.0f)
        {
            EXPECT_EQ(pSection->GetFreeRoom(job.pCrane, nullptr), 0.0f);
            run(c.fParentAsksThenRuns);
        }
        auto* pBox = new CGLBox;
        pBox->m_strName = "BOX_1";
        pBox->SetBarCode("B1");
        pBox->SetDocument(&job.doc);
        job.doc.AddElement(pBox, true);
        ASSERT_EQ(pSection->AddBox(pBox), 1);
        run(c.fRunsAfterArrival);
        ASSERT_TRUE(job.RunAll({"GET_CHILD_DEVICE_NAME_BY_BARCODE, IOSECTION_1, B1, @n, @l"}));
        EXPECT_EQ(job.Var("@n"), c.pszFound);
        EXPECT_EQ(job.worker.GetConditionResult(), *c.pszFound != '\0');
        EXPECT_EQ(pSection->GetWorkCount(), 1) << "asking takes nothing away";
    }
}
