#include "KernelTestContext.h"
#include "kernel/DeviceMessage.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

namespace
{
const char* const STOP_REASON = "下列原因停止模拟。\n\n";
}

TEST(DeviceMessage, ErrorShowsTheBoxSelectsAndStopsTheStep)
{
    CTestRunContext doc;
    CTestElementAccess access(&doc);
    CScopedMessageRecorder recorder;
    STestElement conveyor{"CONVEYER_00001", ""};

    EXPECT_THROW(
        ReportDeviceMessage(CTestElementAccess::AsElement(conveyor), 1, 0, "%s not found.", "X"),
        SIM_ERR);

    const std::string strExpected =
        std::string("DEVICE ERROR:CONVEYER_00001\n") + STOP_REASON + "X not found.";
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, strExpected);
    EXPECT_EQ(recorder.GetMessages()[0].m_nType & MB_BUTTONMASK, unsigned{MB_OK});
    EXPECT_EQ(doc.m_aRecorded, std::vector<std::string>{strExpected});
    EXPECT_EQ(conveyor.m_bSelected, 1);
    ASSERT_EQ(doc.m_aFloorShown.size(), 1u);
    EXPECT_EQ(doc.m_aFloorShown[0], CTestElementAccess::AsElement(conveyor));
    EXPECT_EQ(doc.m_bRunning, 0);
}

TEST(DeviceMessage, ContinueReturnsAndBatchRunShowsOnlyErrors)
{
    CTestRunContext doc;
    doc.m_bBatchRun = 1;
    CTestElementAccess access(&doc);
    CScopedMessageRecorder recorder;
    STestElement source{"PART_SOURCE_1", ""};
    CGLElement* p = CTestElementAccess::AsElement(source);

    // A non-error in batch-run mode: no box, but stored, selected, floor shown, run stopped.
    EXPECT_NO_THROW(ReportDeviceMessage(p, 0, 1, "%d loads left", 3));
    EXPECT_EQ(recorder.GetCount(), 0u);
    ASSERT_EQ(doc.m_aRecorded.size(), 1u);
    EXPECT_EQ(doc.m_aRecorded[0],
              std::string("DEVICE :PART_SOURCE_1\n") + STOP_REASON + "3 loads left");
    EXPECT_EQ(source.m_bSelected, 1);
    EXPECT_EQ(doc.m_aFloorShown.size(), 1u);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(doc.m_bFinished, 1);
    EXPECT_EQ(doc.m_nResult, 0);

    // An error in batch-run mode shows its box and records result code 1.
    EXPECT_NO_THROW(ReportDeviceMessage(p, 1, 1, "%s", "bad"));
    EXPECT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(doc.m_nResult, 1);
}

TEST(DeviceMessage, OutsideTextIsNeverAFormat)
{
    CTestRunContext doc;
    CTestElementAccess access(&doc);
    CScopedMessageRecorder recorder;
    STestElement worker{"WORKER_1", ""};
    const std::string strFromModel = "STOP %s%n%x 100%";

    EXPECT_NO_THROW(ReportDeviceMessage(CTestElementAccess::AsElement(worker), 1, 1, "%s",
                                        strFromModel.c_str()));
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText,
              std::string("DEVICE ERROR:WORKER_1\n") + STOP_REASON + strFromModel);
}

TEST(DeviceMessage, AnElementOutsideADocumentStillStopsTheStep)
{
    CTestElementAccess access(nullptr);
    CScopedMessageRecorder recorder;
    STestElement loose{"BOX_1", ""};
    EXPECT_THROW(ReportDeviceMessage(CTestElementAccess::AsElement(loose), 0, 0, "gone"), SIM_ERR);
    EXPECT_EQ(recorder.GetCount(), 1u); // no batch-run document: the box shows
    EXPECT_EQ(loose.m_bSelected, 1);
}

TEST(DeviceMessage, ErrorReasonShowsString514AndStopsNothing)
{
    CScopedMessageRecorder recorder;
    ShowErrorReason(nullptr, "Order %s is duplicated.", "A-1");
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText,
              "下列原因发生了错误。\n\nOrder A-1 is duplicated.");
}
