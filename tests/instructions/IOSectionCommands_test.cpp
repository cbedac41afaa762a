#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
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
