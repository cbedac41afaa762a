// A model with a two-way walk-direction guide, saved and opened again: the guide is listed for the
// walking workers and turns their steps as in the model it came from, the same way in both
// directions of its line.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLRectifyDevice.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "resources/generator/ModelBuilder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CGLRectifyDeviceModel, AReopenedTwoWayGuideTurnsStepsAsTheSavedOne)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 10.0, 10.0);
    auto* pGuide = b.CreateAs<CGLRectifyDevice>("CGLRectifyDevice", "RECTIFY_DEVICE_", 1.0f, 1.0f);
    pGuide->m_fRotationZ = 90.0f; // from (1, 1) to (1, -1)
    pGuide->SetDirectionMode(1);
    CGLElement* pWalker = b.Create("CGLAnimateMan", "INSTRUCTION_LIST_MAN_", 5.0f, 5.0f);
    const std::string strGuide = pGuide->GetName(), strWalker = pWalker->GetName();

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    auto* pGuideBack = dynamic_cast<CGLRectifyDevice*>(copy.FindElement(strGuide));
    ASSERT_NE(pGuideBack, nullptr);
    EXPECT_TRUE(copy.IsInRectifyList(pGuideBack));
    EXPECT_FALSE(copy.IsInStepList(pGuideBack));
    EXPECT_EQ(pGuideBack->GetDirectionMode(), 1);
    CGLElement* pWalkerBack = copy.FindElement(strWalker);
    ASSERT_NE(pWalkerBack, nullptr);

    // Steps across the line from either side, aimed along it or against it, and one beside it.
    struct
    {
        double a, b, x, y;
    } const aSteps[] = {
        {0.5, 0.0, 1.5, -0.5}, {0.5, 0.0, 1.5, 0.5}, {1.5, 0.0, 0.5, 0.5}, {0.5, 3.0, 1.5, 3.0}};
    std::vector<float> headings;
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(testing::Message() << s.a << "," << s.b << " to " << s.x << "," << s.y);
        double x = s.x, y = s.y, xBack = s.x, yBack = s.y;
        float fHeading = 0.0f, fHeadingBack = 0.0f;
        doc.ApplyRectifyDevices(pWalker, s.a, s.b, s.x, s.y, 0, 0, x, y, 1.0, fHeading);
        copy.ApplyRectifyDevices(pWalkerBack, s.a, s.b, s.x, s.y, 0, 0, xBack, yBack, 1.0,
                                 fHeadingBack);
        EXPECT_NEAR(xBack, x, 1e-9);
        EXPECT_NEAR(yBack, y, 1e-9);
        EXPECT_FLOAT_EQ(fHeadingBack, fHeading);
        headings.push_back(fHeading);
    }
    // Along the line's direction (towards -Y) and against it the walker is turned to opposite
    // headings; beside the line it keeps its way.
    EXPECT_NEAR(std::fabs(std::remainder(headings[0] - headings[1], 360.0f)), 180.0f, 1e-3f);
    EXPECT_FLOAT_EQ(headings[2], headings[1]);
    EXPECT_FLOAT_EQ(headings[3], 0.0f);
    doc.CloseDocument();
    copy.CloseDocument();
}

// A model saved while a walker passes a guide opens with the walker still held by it: the first
// step that no longer passes the guide lets the walker go, in the copy as in the saved model.
TEST(CGLRectifyDeviceModel, AWalkerSavedOnAGuideIsLetGoByItsFirstStepBesideIt)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 10.0, 10.0);
    auto* pGuide = b.CreateAs<CGLRectifyDevice>("CGLRectifyDevice", "RECTIFY_DEVICE_", 1.0f, 1.0f);
    pGuide->m_fRotationZ = 90.0f; // from (1, 1) to (1, -1)
    CGLElement* pWalker = b.Create("CGLAnimateMan", "INSTRUCTION_LIST_MAN_", 5.0f, 5.0f);
    double x = 1.5, y = -0.5;
    float fHeading = 0.0f;
    doc.ApplyRectifyDevices(pWalker, 0.5, 0.0, 1.5, -0.5, 0, 0, x, y, 1.0, fHeading);
    ASSERT_TRUE(IsConnectedAs(pWalker, pGuide, "RECTIFY"));

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    CGLElement* pGuideBack = copy.FindElement(pGuide->GetName());
    CGLElement* pWalkerBack = copy.FindElement(pWalker->GetName());
    ASSERT_NE(pGuideBack, nullptr);
    ASSERT_NE(pWalkerBack, nullptr);
    for (CQoremuDoc* pDoc : {&doc, &copy})
    {
        CGLElement* pW = pDoc == &doc ? pWalker : pWalkerBack;
        CGLElement* pR = pDoc == &doc ? static_cast<CGLElement*>(pGuide) : pGuideBack;
        SCOPED_TRACE(pDoc == &doc ? "saved" : "reopened");
        EXPECT_TRUE(IsConnectedAs(pW, pR, "RECTIFY"));
        x = 1.5, y = 3.0;
        pDoc->ApplyRectifyDevices(pW, 0.5, 3.0, 1.5, 3.0, 0, 0, x, y, 1.0, fHeading);
        EXPECT_FALSE(IsConnectedAs(pW, pR, "RECTIFY"));
        EXPECT_DOUBLE_EQ(x, 1.5) << "beside the guide the step keeps its way";
        EXPECT_DOUBLE_EQ(y, 3.0);
    }
    doc.CloseDocument();
    copy.CloseDocument();
}
