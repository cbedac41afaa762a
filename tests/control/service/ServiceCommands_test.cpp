/*
 * Sends creation command 33904 to a document with one passing switch and checks which switch a new
 * passing terminal joins and which number it gets. The selection picks the switch, so each test
 * sets it before the command. A terminal that was made shows up twice, in the document's element
 * list and in the switch's work list, and the tests compare both counts.
 */
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>
#include <string>

TEST(ServiceCommands, NewTerminalsJoinTheSelectedSwitch)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pSwitch = new CGLPassingSwitch;
    pSwitch->m_strName = "PASSING_SWITCH_1";
    pSwitch->SetDocument(&doc);
    pSwitch->SetSize(1.0f, 2.0f, 3.0f);
    pSwitch->SetPosition(5.0f, 0.0f, 7.0f);
    doc.AddElement(pSwitch, true);

    // Nothing selected: no terminal. Then three for the selected switch, numbered 1 to 3.
    ASSERT_TRUE(doc.OnCreationCommand(33904));
    // The command returns true even when it makes nothing, so only the count tells: the 1 is the
    // switch itself.
    EXPECT_EQ(doc.GetElementCount(), 1u);
    doc.SelectElement(pSwitch);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.OnCreationCommand(33904));
    ASSERT_EQ(doc.GetElementCount(), 4u);
    ASSERT_EQ(pSwitch->GetWorkList().size(), 3u);
    int nNumber = 0;
    for (CGLElement* p : pSwitch->GetWorkList())
    {
        auto* pTerminal = dynamic_cast<CGLPassingTerminal*>(p);
        ASSERT_NE(pTerminal, nullptr);
        // The work list must run in number order, since the expected number rises by one with each
        // entry.
        EXPECT_EQ(pTerminal->GetTerminalNumber(), ++nNumber);
        EXPECT_EQ(pTerminal->GetName().rfind("PASSING_TERMIANL_", 0), 0u);
        EXPECT_EQ(pTerminal->GetParentDevice(), pSwitch);
        // The terminal has a size of its own; the switch measures 1, 2 and 3.
        EXPECT_FLOAT_EQ(pTerminal->GetLength(), 4.0f);
        EXPECT_FLOAT_EQ(pTerminal->GetWidth(), 0.2f);
        EXPECT_FLOAT_EQ(pTerminal->GetHeight(), 0.3f);
        EXPECT_TRUE(doc.IsInElementList(pTerminal));
        EXPECT_EQ(pTerminal->IsPlacedDevice(), 0);
        EXPECT_FLOAT_EQ(pTerminal->GetPositionX(), 0.0f); // made at the origin
        EXPECT_FLOAT_EQ(pTerminal->GetPositionY(), 0.0f);
    }
    EXPECT_TRUE(doc.CanUndo());
    // A terminal selected before its switch: the switch is the selected element.
    doc.ClearSelection();
    doc.SelectElement(pSwitch->GetWorkList().front());
    doc.SelectElement(pSwitch);
    EXPECT_EQ(doc.GetSelectedElement(), pSwitch);
    // ... and it gets the new terminal, whatever else is selected.
    ASSERT_TRUE(doc.OnCreationCommand(33904));
    ASSERT_EQ(pSwitch->GetWorkList().size(), 4u);
    EXPECT_EQ(doc.GetElementCount(), 5u);
    // Only a terminal selected: nothing.
    doc.ClearSelection();
    // This terminal has a parent switch, yet selecting it does not stand in for selecting that
    // switch.
    doc.SelectElement(pSwitch->GetWorkList().front());
    ASSERT_TRUE(doc.OnCreationCommand(33904));
    EXPECT_EQ(doc.GetElementCount(), 5u);
}

// Terminal 2 of three deleted by the user: the switch keeps 1 and 3, and the next new terminal
// takes number 2, between them.
TEST(ServiceCommands, ANewTerminalFillsTheNumberOfADeletedOne)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pSwitch = new CGLPassingSwitch;
    pSwitch->m_strName = "PASSING_SWITCH_1";
    pSwitch->SetDocument(&doc);
    doc.AddElement(pSwitch, true);
    doc.SelectElement(pSwitch);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.OnCreationCommand(33904));
    ASSERT_EQ(pSwitch->GetTerminalCount(), 3);
    // Indexes start at 0 and numbers at 1, so index 1 holds terminal 2.
    CGLPassingTerminal* pSecond = pSwitch->GetTerminal(1);
    CGLPassingTerminal* pThird = pSwitch->GetTerminal(2);
    // The switch is still selected from the creation steps; without clearing, the delete could
    // take it too.
    doc.ClearSelection();
    doc.SelectElement(pSecond);
    doc.OnDelete();
    ASSERT_EQ(pSwitch->GetTerminalCount(), 2);
    // Deleting closes the gap in the indexes but renumbers nothing: the third terminal moves to
    // index 1 and stays number 3.
    EXPECT_EQ(pSwitch->GetTerminal(1), pThird);
    EXPECT_EQ(pThird->GetTerminalNumber(), 3);

    doc.ClearSelection();
    doc.SelectElement(pSwitch);
    ASSERT_TRUE(doc.OnCreationCommand(33904));
    ASSERT_EQ(pSwitch->GetTerminalCount(), 3);
    // With 1 and 3 in use the new terminal gets 2, not 4, and is inserted by number, which pushes
    // the third back to index 2.
    EXPECT_EQ(pSwitch->GetTerminal(1)->GetTerminalNumber(), 2);
    EXPECT_EQ(pSwitch->GetTerminal(2), pThird);
}
