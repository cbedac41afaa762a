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
