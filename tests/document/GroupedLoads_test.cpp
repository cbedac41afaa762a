// A load can be a member of a group: a box the user adds to a selected group, or one placed by
// hand and grouped with other elements. When the load leaves the model (the run's reset takes
// boxes away, the user deletes it, or the group with it), the group lets it go: what is left of
// the group is drawn, saved, deleted and undone without reaching the gone load.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "elements/GLGroup.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The model of a group with nothing in it yet, as a model file brings one: its group's name.
// Selected, such a group is the selected element, and the add-box command gives it the box.
std::string OpenGroupModel(CQoremuDoc& doc)
{
    EXPECT_TRUE(doc.OnOpenDocument(TestDataDir() + "/fuzz/model/Class_CGLGroup.emu"));
    CGLElement* pGroup = doc.FindElement("SEED_00001");
    EXPECT_TRUE(dynamic_cast<CGLGroup*>(pGroup) != nullptr);
    return pGroup != nullptr ? pGroup->GetName() : std::string();
}

// The names of the group's members that are not elements of the model (the pointers are
// compared, never followed).
std::vector<std::string> MembersOutsideTheModel(CQoremuDoc& doc, CGLElement* pGroup,
                                                const std::vector<std::string>& names)
{
    std::vector<std::string> outside;
    for (std::size_t i = 0; i < pGroup->GetWorkList().size(); ++i)
        if (!doc.IsInElementList(pGroup->GetWorkList()[i]))
            outside.push_back(i < names.size() ? names[i] : "member " + std::to_string(i));
    return outside;
}

std::vector<std::string> MemberNames(CGLElement* pGroup)
{
    std::vector<std::string> names;
    for (CGLElement* p : pGroup->GetWorkList())
        names.push_back(p->GetName());
    return names;
}

void StepRun(CQoremuDoc& doc, CScopedTestClock& clock, int n)
{
    for (int i = 0; i < n; ++i)
    {
        clock.Advance(0.1);
        doc.SimulationStep();
    }
}

// The group model opened and run for half a second, then the user's add-box command on the
// selected group: the group's name and its members' names (the box, the one member).
void AddBoxToGroupInARun(CQoremuDoc& doc, CScopedTestClock& clock, std::string& strGroup,
                         std::vector<std::string>& names)
{
    strGroup = OpenGroupModel(doc);
    CGLElement* pGroup = doc.FindElement(strGroup);
    ASSERT_NE(pGroup, nullptr);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.SetEndTime(0);
    doc.OnSimulationStartStop();
    StepRun(doc, clock, 5);
    doc.SelectElement(pGroup);
    doc.OnAddBox();
    doc.ClearSelection();
    names = MemberNames(pGroup);
    ASSERT_EQ(names.size(), 1u) << "the box joins the group";
}

} // namespace

// The user selects a group and gives the add-box command: the box joins the group. The run's
// reset, stopped or running, takes the box away as it takes every box, and the group keeps
// only what is still in the model: it saves and reads back, and is deleted and given back by
// the undo, without the gone box.
TEST(GroupedLoads, ABoxAddedToAGroupLeavesTheGroupAtTheReset)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    for (const bool bRunning : {false, true})
    {
        SCOPED_TRACE(bRunning ? "reset while running" : "reset when stopped");
        CScopedTestClock clock;
        CQoremuDoc doc;
        std::string strGroup;
        std::vector<std::string> names;
        ASSERT_NO_FATAL_FAILURE(AddBoxToGroupInARun(doc, clock, strGroup, names));
        CGLElement* pGroup = doc.FindElement(strGroup);
        if (!bRunning)
            doc.OnSimulationStartStop();
        doc.OnSimulationReset();
        StepRun(doc, clock, 2);
        if (doc.IsRunning())
            doc.OnSimulationStartStop();
        ASSERT_EQ(doc.FindElement(names.back()), nullptr) << "the reset took the box away";
        EXPECT_EQ(MembersOutsideTheModel(doc, pGroup, names), std::vector<std::string>{});

        // Saved and opened again, the group has what is left of it.
        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
        CGLElement* pOpenedGroup = opened.FindElement(strGroup);
        ASSERT_NE(pOpenedGroup, nullptr);
        EXPECT_EQ(MemberNames(pOpenedGroup), std::vector<std::string>{});
        opened.CloseDocument();

        // The group deleted and given back.
        doc.SelectElement(pGroup);
        doc.OnDelete();
        EXPECT_EQ(doc.FindElement(strGroup), nullptr);
        EXPECT_TRUE(doc.Undo());
        ASSERT_EQ(doc.FindElement(strGroup), pGroup);
        EXPECT_EQ(MembersOutsideTheModel(doc, pGroup, names), std::vector<std::string>{});
        doc.CloseDocument();
    }
}

// The group deleted while the model runs, with the box the user added to it: both leave at the
// end of the step, and the run goes on.
TEST(GroupedLoads, AGroupWithAnAddedBoxDeletedInARunLeavesWithIt)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CScopedTestClock clock;
    CQoremuDoc doc;
    std::string strGroup;
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(AddBoxToGroupInARun(doc, clock, strGroup, names));
    CGLElement* pGroup = doc.FindElement(strGroup);
    doc.SelectElement(pGroup);
    doc.OnDelete();
    StepRun(doc, clock, 3);
    EXPECT_EQ(doc.FindElement(strGroup), nullptr);
    EXPECT_EQ(doc.FindElement(names.back()), nullptr);
    doc.OnSimulationStartStop();
    doc.CloseDocument();
}

// A box placed by hand and grouped with a conveyor: the reset takes the box away, as it takes
// every box, and the group keeps the conveyor alone.
TEST(GroupedLoads, APlacedBoxGroupedWithAConveyorLeavesTheGroupAtTheReset)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLElement* pConveyor = doc.PlaceElementOfClass("CGLConveyer", "STRAIGHT_CONVEYER_");
    CGLElement* pBox = doc.PlaceElementOfClass("CGLBox", "BOX_");
    ASSERT_NE(pBox, nullptr);
    const std::string strBox = pBox->GetName();
    doc.ClearSelection();
    doc.SelectElement(pConveyor);
    doc.SelectElement(pBox);
    doc.OnGroup();
    doc.ClearSelection();
    CGLElement* pGroup = pConveyor->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    const std::vector<std::string> names = MemberNames(pGroup);
    ASSERT_EQ(names.size(), 2u);
    doc.OnSimulationReset();
    ASSERT_EQ(doc.FindElement(strBox), nullptr) << "a reset takes a placed box away";
    EXPECT_EQ(MembersOutsideTheModel(doc, pGroup, names), std::vector<std::string>{});
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    opened.CloseDocument();
    doc.SelectElement(pGroup);
    doc.OnDelete();
    EXPECT_EQ(doc.FindElement(pConveyor->GetName()), nullptr);
    doc.CloseDocument();
}
