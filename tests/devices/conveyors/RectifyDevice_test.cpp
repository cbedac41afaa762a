#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLRectifyDevice.h"

#include <gtest/gtest.h>

TEST(CGLRectifyDevice, OnlyAStepAcrossTheLineBetweenItsEndsCrosses)
{
    // A 2 m line from (1, 1) along its heading of 90 degrees: towards -Y, to (1, -1).
    CGLRectifyDevice guide;
    guide.SetPosition(1.0f, 0.0f, 1.0f);
    guide.m_fRotationZ = 90.0f;
    struct Case
    {
        double x1, y1, x2, y2;
        bool bCrosses;
    };
    for (const Case& c : {Case{0.5, 0.0, 1.5, 0.0, true}, Case{0.2, 0.0, 0.8, 0.5, false},
                          Case{0.5, 1.5, 1.5, 1.5, false}, Case{0.5, -1.5, 1.5, -1.5, false}})
        EXPECT_EQ(guide.CrossesZone(c.x1, c.y1, c.x2, c.y2), c.bCrosses)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    // The line follows the element at once when it moves.
    guide.SetPosition(5.0f, 0.0f, 1.0f);
    EXPECT_FALSE(guide.CrossesZone(0.5, 0.0, 1.5, 0.0));
    EXPECT_TRUE(guide.CrossesZone(4.5, 0.0, 5.5, 0.0));
}

TEST(CGLRectifyDevice, RecordKeepsTheDirectionMode)
{
    CGLRectifyDevice guide;
    guide.SetDirectionMode(1);
    const std::vector<std::uint8_t> aBytes = StoreRecord(guide);
    CGLRectifyDevice copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetDirectionMode(), 1);
    EXPECT_EQ(StoreRecord(copy), aBytes);
}

TEST(CGLRectifyDevice, DocumentListsGuidesAndTurnsTheStepsThatCrossThem)
{
    CConveyerModel model;
    auto* pGuide = model.Add(new CGLRectifyDevice);
    pGuide->SetPosition(1.0f, 0.0f, 1.0f);
    pGuide->m_fRotationZ = 90.0f; // from (1, 1) to (1, -1)
    CTestLoad* pWalker = model.AddLoad("W");
    EXPECT_TRUE(model.m_doc.IsInRectifyList(pGuide));
    EXPECT_FALSE(model.m_doc.IsInRectifyList(pWalker));
    EXPECT_FALSE(model.m_doc.IsInStepList(pGuide)); // it carries nothing and takes no step

    // A step across the line is turned into the line's direction, 90 degrees: towards -Y.
    double x = 2.0, y = 0.0;
    float fHeading = 0.0f;
    model.m_doc.ApplyRectifyDevices(pWalker, 0.5, 0.0, 1.5, 0.0, 0, 0, x, y, 1.0, fHeading);
    EXPECT_NEAR(x, 0.5, 1e-6);
    EXPECT_NEAR(y, -1.0, 1e-6);
    EXPECT_FLOAT_EQ(fHeading, 180.0f);
    EXPECT_TRUE(IsConnectedAs(pWalker, pGuide, "RECTIFY"));
    // A step beside it leaves the guide again.
    x = 3.0;
    y = 3.0;
    model.m_doc.ApplyRectifyDevices(pWalker, 0.5, 3.0, 1.5, 3.0, 0, 0, x, y, 1.0, fHeading);
    EXPECT_NEAR(x, 3.0, 1e-9);
    EXPECT_FALSE(IsConnectedAs(pWalker, pGuide, "RECTIFY"));
}

TEST(CGLRectifyDevice, AGroupedGuideTurnsTheStepsWhereTheGroupHoldsIt)
{
    CConveyerModel model;
    CGLConveyer* pConveyer = model.AddConveyer("C1");
    pConveyer->SetPosition(3.0f, 0.0f, 0.0f);
    auto* pGuide = model.Add(new CGLRectifyDevice);
    pGuide->SetPosition(1.0f, 0.0f, 1.0f);
    pGuide->m_fRotationZ = 90.0f; // from (1, 1) to (1, -1)
    CTestLoad* pWalker = model.AddLoad("W");
    // Grouped behind the conveyor: the group stands at (3, 0) and holds the guide 2 m before it.
    model.m_doc.SelectElement(pConveyer);
    model.m_doc.SelectElement(pGuide);
    model.m_doc.OnGroup();
    ASSERT_TRUE(pGuide->IsAttached());
    CGLElement* pGroup = pGuide->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);

    struct Case
    {
        const char* pszLine; // applied to the group before the step, empty for none
        double a, b, a2, b2; // the step from (a, b) to (a2, b2)
        bool bTurned;
        double x, y; // the target afterwards
    };
    const Case cases[] = {
        {"", 0.5, 0.0, 1.5, 0.0, true, 0.5, -1.0},
        {"", -2.5, 0.0, -1.5, 0.0, false, 9.0, 9.0},
        {"MOVE,=,4,0,0", 0.5, 0.0, 1.5, 0.0, false, 9.0, 9.0},
        {"", 4.5, 0.0, 5.5, 0.0, true, 4.5, -1.0},
        // Turned about the group's own point: the guide now lies from (8, 2) to (6, 2).
        {"ROTATE,=,0,0,90", 4.5, 0.0, 5.5, 0.0, false, 9.0, 9.0},
        {"", 7.0, 1.5, 7.0, 2.5, true, 7.0, 0.5},
        {"", 8.5, 1.5, 8.5, 2.5, false, 9.0, 9.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SCOPED_TRACE(c.a);
        if (*c.pszLine != '\0')
        {
            std::string strLine = c.pszLine;
            strLine.replace(strLine.find('='), 1, pGroup->GetName());
            std::string strReply;
            model.m_doc.ExecuteRemoteCommand(strLine, strReply);
            EXPECT_NE(strReply, "Parse Error");
        }
        double x = 9.0, y = 9.0;
        float fHeading = 0.0f;
        model.m_doc.ApplyRectifyDevices(pWalker, c.a, c.b, c.a2, c.b2, 0, 0, x, y, 1.0, fHeading);
        EXPECT_EQ(IsConnectedAs(pWalker, pGuide, "RECTIFY"), c.bTurned);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
    }
}
