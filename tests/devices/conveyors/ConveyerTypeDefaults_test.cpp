// The straight conveyor's type defaults, "Conveyer" section of the profile file, as a user meets
// them: a conveyor placed by its command fills the file in, takes what the file says, and the
// save-defaults command writes it back.
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "platform/KeyState.h"
#include "platform/Profile.h"
#include "tests/devices/conveyors/CurveTestKit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A straight conveyor placed by command 32780 and a click.
CGLConveyer* PlaceStraightConveyer(CQoremuDoc& doc)
{
    FlushProfileCache(); // the test wrote the file behind the profile functions' back
    EXPECT_TRUE(doc.OnCreationCommand(32780));
    doc.ExecutePlacement();
    return dynamic_cast<CGLConveyer*>(doc.GetLastElement());
}

// The save-defaults command on one selected element.
void SaveAsTypeDefaults(CQoremuDoc& doc, CGLElement* p)
{
    doc.ClearSelection();
    doc.SelectElement(p);
    ASSERT_TRUE(doc.OnCreationCommand(32769));
    doc.ClearSelection();
    FlushProfileCache();
}
} // namespace

TEST(ConveyerTypeDefaults, AFirstConveyorWritesTheWholeSectionInItsFormsAndOrder)
{
    CCurveTestProfile profile;
    CQoremuDoc doc;
    ASSERT_NE(PlaceStraightConveyer(doc), nullptr);
    FlushProfileCache();
    const std::vector<std::string> aExpected = {
        "Speed=48.000000",   "Length=2.000000",   "Height=0.700000", "Width=0.400000",
        "Color_1_Red=204",   "Color_1_Green=153", "Color_1_Blue=76", "Color_2_Red=102",
        "Color_2_Green=102", "Color_2_Blue=229",  "Color_3_Red=255", "Color_3_Green=255",
        "Color_3_Blue=255",  "Form_1=1",          "Form_2=1",        "Form_3=1",
        "Arrow=TRUE",        "Legs=TRUE"};
    EXPECT_EQ(profile.Section("Conveyer"), aExpected);
}

// Present keys are converted from their forms; a missing key is filled in with the key's own
// default and the conveyor keeps its value; "-1" is a missing key.
TEST(ConveyerTypeDefaults, APlacedConveyorTakesTheFilesValuesInTheirForms)
{
    struct
    {
        const char* pszSection;
        float fSpeed, fColor1R;
        int nForm, bArrow;
    } const aCases[] = {
        {"Speed=30.000000\nColor_1_Red=127\nForm_1=1\nArrow=true\n", 0.5f, 127.0f / 255.0f, 0, 1},
        {"Speed=-1\nColor_1_Red=0\nForm_1=0\nArrow=True\n", 0.8f, 0.0f, -1, 1},
        {"Speed=-1.0\nColor_1_Red=255\nForm_1=3\nArrow=1\n", 0.8f, 1.0f, 2, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszSection);
        CCurveTestProfile profile;
        profile.Write(std::string("[Conveyer]\n") + c.pszSection);
        CQoremuDoc doc;
        CGLConveyer* p = PlaceStraightConveyer(doc);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->GetConveyerSpeed(), c.fSpeed);
        EXPECT_FLOAT_EQ(p->GetColor1R(), c.fColor1R);
        EXPECT_EQ(p->GetForm(), c.nForm);
        EXPECT_EQ(p->GetShowMark1(), c.bArrow);
        EXPECT_EQ(p->GetLegs(), 1);
        FlushProfileCache();
        EXPECT_EQ(GetProfileString(profile.m_strPath, "Conveyer", "Legs", "<absent>"), "TRUE");
        // An absent speed is written from the conveyor's own, in metres per minute.
        if (c.fSpeed == 0.8f)
        {
            EXPECT_EQ(GetProfileString(profile.m_strPath, "Conveyer", "Speed", ""), "48.000000");
        }
    }
}

TEST(ConveyerTypeDefaults, SavedDefaultsAreWrittenInTheFilesFormsAndGiveTheNextConveyor)
{
    CCurveTestProfile profile;
    profile.Write("[Conveyer]\nSpeed=30.000000\nColor_1_Red=127\n");
    CQoremuDoc doc;
    CGLConveyer* p = PlaceStraightConveyer(doc);
    ASSERT_NE(p, nullptr);
    SaveAsTypeDefaults(doc, p);
    EXPECT_EQ(GetProfileString(profile.m_strPath, "Conveyer", "Speed", ""), "30.000000");
    EXPECT_EQ(GetProfileString(profile.m_strPath, "Conveyer", "Color_1_Red", ""), "127");

    p->SetLegs(0);
    p->SetForm2(2);
    SaveAsTypeDefaults(doc, p);
    EXPECT_EQ(GetProfileString(profile.m_strPath, "Conveyer", "Legs", ""), "FALSE");
    EXPECT_EQ(GetProfileString(profile.m_strPath, "Conveyer", "Form_2", ""), "3");
    CGLConveyer* pNext = PlaceStraightConveyer(doc);
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(pNext->GetLegs(), 0);
    EXPECT_EQ(pNext->GetForm2(), 2);
    EXPECT_FLOAT_EQ(pNext->GetConveyerSpeed(), 0.5f);
}

// With Ctrl held while it is placed, the conveyor keeps its built-in values and the file is not
// touched.
TEST(ConveyerTypeDefaults, CtrlHeldWhileAConveyorIsPlacedSkipsTheFile)
{
    CCurveTestProfile profile;
    const std::string strFile = "[Conveyer]\nSpeed=30.000000\n";
    profile.Write(strFile);
    const auto previous = SetCtrlKeyStateProvider([] { return true; });
    CQoremuDoc doc;
    CGLConveyer* p = PlaceStraightConveyer(doc);
    SetCtrlKeyStateProvider(previous);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetConveyerSpeed(), 0.8f);
    EXPECT_EQ(profile.Section("Conveyer"), std::vector<std::string>{"Speed=30.000000"});
}
