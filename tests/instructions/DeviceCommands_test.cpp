#include "control/shipping/GLShippingController.h"
#include "customer/TobrelDummy.h"
#include "devices/cameras/GLCamera.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/PalletSource.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/GL3DText.h"
#include "kernel/SimError.h"
#include "platform/Messages.h"
#include "tests/instructions/InstructionJob.h"
#include "workers/walking/GLAreaDevice.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A job whose lines are all general: a failing line stops the run.
struct SDeviceJob : SJob
{
    SDeviceJob() { doc.SetBatchRun(1); }

    template <class T> T* Add(const char* pszName)
    {
        auto* p = new T;
        p->m_strName = pszName;
        doc.AddElement(p, true);
        return p;
    }

    float Float(const char* pszName) { return std::stof(Var(pszName)); }

    CScopedMessageRecorder messages;
};
} // namespace

TEST(PositionCommands, ACarriedLoadReadsInTheWorldAndIsPlacedInItsCarriersFrame)
{
    SDeviceJob job;
    job.worker.SetPosition(2.0f, 0.0f, 3.0f);
    auto* pBox = job.Add<CGLBox>("BOX1");
    ASSERT_EQ(job.worker.AddBox(pBox), 1);
    ASSERT_TRUE(job.RunAll({"SET_POSITION, BOX1, 0.5, 0, 0", "GET_POSITION, BOX1, @x, @y, @z"}));
    EXPECT_NEAR(pBox->GetPositionX(), 0.5f, 1e-6f) << "set in the worker's frame";
    const float fWorldX = job.Float("@x"), fWorldY = job.Float("@y");
    EXPECT_GT(std::hypot(fWorldX - 2.0f, fWorldY - 3.0f), 0.49f) << "read in the world";
    EXPECT_LT(std::hypot(fWorldX - 2.0f, fWorldY - 3.0f), 0.51f);

    ASSERT_TRUE(job.RunAll({"SET_ANGLE, BOX1, 0, 0, 90", "GET_ANGLE, BOX1, @ax, @ay, @az"}));
    EXPECT_FLOAT_EQ(pBox->GetRotationZ(), 90.0f);
    EXPECT_FLOAT_EQ(job.Float("@az"), 90.0f);
    EXPECT_FALSE(job.RunAll({"GET_POSITION, NOBODY, @x, @y, @z"}));

    // No element of that name: the worker's own position.
    ASSERT_TRUE(job.RunAll({"GET_DEVICE_POSITION, NOBODY, @x, @y, @z, 1"}));
    EXPECT_FLOAT_EQ(job.Float("@x"), 2.0f);
    EXPECT_FLOAT_EQ(job.Float("@y"), 3.0f);
    job.worker.GetWorkList().clear();
    pBox->SetParentDevice(nullptr);
}

// Headings grow clockwise seen from above: a worker turned to 90 faces +X, so the load it holds
// half a metre ahead of itself (its own +Y) lies half a metre toward +X in the world.
TEST(PositionCommands, AWorkerTurnedTo90FacesPlusX)
{
    SDeviceJob job;
    auto* pWalker = job.Add<CGLInstructionListMan>("ILM_2");
    pWalker->SetDocument(&job.doc);
    pWalker->SetPosition(2.0f, 0.0f, 3.0f);
    auto* pBox = job.Add<CGLBox>("BOX1");
    ASSERT_EQ(pWalker->AddBox(pBox), 1);
    ASSERT_TRUE(job.RunAll({"SET_ANGLE, ILM_2, 0, 0, 90", "SET_POSITION, BOX1, 0, 0.5, 0",
                            "GET_POSITION, BOX1, @x, @y, @z"}));
    EXPECT_FLOAT_EQ(pWalker->GetRotationZ(), 90.0f);
    EXPECT_EQ(job.Var("@x"), "2.500000") << "float variables hold the text of %f";
    EXPECT_EQ(job.Var("@y"), "3.000000");
}

// A load on a conveyor is left at its exit point, its length ahead along the way out, and
// approached at its length behind; with a side exit both lie across the belt.
TEST(PositionCommands, ALoadOnAConveyorIsLeftItsLengthAheadAndApproachedItsLengthBehind)
{
    SDeviceJob job;
    auto* pConv = job.Add<CGLConveyer>("CONV1");
    auto* pBox = job.Add<CGLBox>("BOX1");
    ASSERT_EQ(pConv->AddBox(pBox), 1);
    const float fAlong = pBox->GetPositionX() - pConv->GetLength() / 2.0f;
    const float fAcross = pBox->GetPositionY();
    const float fUp = pBox->GetPositionZ() + pConv->GetHeight() + 0.013333334f;
    const float l = pBox->GetLength();
    ASSERT_GT(l, 0.0f);
    struct
    {
        int nOutputForm, nInOut;
        float dx, dy;
    } const aCases[] = {
        {0, 2, l, 0.0f},  {0, 1, -l, 0.0f}, // straight on
        {1, 2, 0.0f, l},  {1, 1, 0.0f, -l}, // out to one side
        {2, 2, 0.0f, -l}, {2, 1, 0.0f, l},  // out to the other
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nOutputForm << "/" << c.nInOut);
        while (pConv->m_nOutputForm != c.nOutputForm)
            pConv->CycleForm2();
        ASSERT_TRUE(
            job.RunAll({"GET_DEVICE_POSITION, BOX1, @x, @y, @z, " + std::to_string(c.nInOut)}));
        EXPECT_NEAR(job.Float("@x"), fAlong + c.dx, 1e-4f);
        EXPECT_NEAR(job.Float("@y"), fAcross + c.dy, 1e-4f);
        EXPECT_NEAR(job.Float("@z"), fUp, 1e-4f);
    }
    ASSERT_TRUE(job.RunAll({"GET_DEVICE_POSITION, BOX1, @x, @y, @z, 0"}));
    EXPECT_NEAR(job.Float("@x"), fAlong, 1e-4f) << "the load's own place";
}

// A conveyor's input point (InOut 1) and output point (InOut 2) are its ends at carrying height;
// a side inlet or outlet moves them 0.53333336 of the width in from the end and as far out to
// the side. The conveyor stands at (10, 5) turned to -Y, so "along" runs to -Y and "across" +X.
TEST(PositionCommands, AConveyorsInputAndOutputPointsFollowItsInletAndOutletForms)
{
    SDeviceJob job;
    auto* pConv = job.Add<CGLConveyer>("CONV1");
    pConv->SetPosition(10.0f, 0.0f, 5.0f);
    pConv->SetRotationZ(90.0f);
    const float h = pConv->GetLength() / 2.0f;
    const float b = pConv->GetWidth() * 0.53333336f;
    const float H = pConv->GetHeight();
    struct
    {
        int nForm, nInOut;
        float fAlong, fAcross;
    } const aCases[] = {
        {0, 1, -h, 0.0f}, {1, 1, b - h, -b}, {2, 1, b - h, b},  // inlet straight, sides
        {0, 2, h, 0.0f},  {1, 2, h - b, b},  {2, 2, h - b, -b}, // outlet straight, sides
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nForm << "/" << c.nInOut);
        int& nForm = c.nInOut == 1 ? pConv->m_nInputForm : pConv->m_nOutputForm;
        while (nForm != c.nForm)
            (void)(c.nInOut == 1 ? pConv->CycleForm() : pConv->CycleForm2());
        ASSERT_TRUE(
            job.RunAll({"GET_DEVICE_POSITION, CONV1, @x, @y, @z, " + std::to_string(c.nInOut)}));
        // Turned by 90 degrees about the vertical: along -> world -Y, across -> world +X.
        EXPECT_NEAR(job.Float("@x"), 10.0f + c.fAcross, 1e-4f);
        EXPECT_NEAR(job.Float("@y"), 5.0f - c.fAlong, 1e-4f);
        EXPECT_NEAR(job.Float("@z"), H, 1e-4f);
    }
}

// A conveyor grouped with another answers its ends where it stands in the world, also after
// the group is moved: 1 m either side of its centre along +X, at its carrying height.
TEST(PositionCommands, AGroupedConveyorsEndsAreWhereItStands)
{
    SDeviceJob job;
    auto* pA = job.Add<CGLConveyer>("CONV1");
    auto* pB = job.Add<CGLConveyer>("CONV2");
    pA->SetPosition(2.0f, 0.0f, 3.0f);
    pB->SetPosition(6.0f, 0.0f, 3.0f);
    const float h = pA->GetLength() / 2.0f;
    job.doc.SelectElement(pA);
    job.doc.SelectElement(pB);
    job.doc.OnGroup();
    CGLElement* pGroup = pA->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    for (float fShift : {0.0f, 1.5f})
    {
        SCOPED_TRACE(fShift);
        pGroup->MoveBy(fShift, 0.0f, 0.0f);
        struct
        {
            int nInOut;
            float fX;
        } const aCases[] = {{1, 2.0f - h}, {2, 2.0f + h}};
        for (const auto& c : aCases)
        {
            ASSERT_TRUE(job.RunAll(
                {"GET_DEVICE_POSITION, CONV1, @x, @y, @z, " + std::to_string(c.nInOut)}));
            EXPECT_NEAR(job.Float("@x"), c.fX + fShift, 1e-4f) << c.nInOut;
            EXPECT_NEAR(job.Float("@y"), 3.0f, 1e-4f);
            EXPECT_NEAR(job.Float("@z"), pA->GetHeight(), 1e-4f);
        }
    }
}

// A placement station grouped with another element is read where it stands in the world, as a
// free-standing one is, also after the group is moved; its shelf origin is that same point.
TEST(PositionCommands, AGroupedPlacementStationIsReadWhereItStands)
{
    SDeviceJob job;
    auto* pStation = job.Add<CGLKarioki>("KARIOKI1");
    auto* pConv = job.Add<CGLConveyer>("CONV1");
    pStation->SetPosition(4.0f, 0.5f, 2.0f);
    pConv->SetPosition(8.0f, 0.0f, 2.0f);
    ASSERT_TRUE(job.RunAll({"GET_POSITION, KARIOKI1, @x, @y, @z"}));
    EXPECT_NEAR(job.Float("@x"), 4.0f, 1e-4f);
    EXPECT_NEAR(job.Float("@y"), 2.0f, 1e-4f);
    EXPECT_NEAR(job.Float("@z"), 0.5f, 1e-4f);
    job.doc.SelectElement(pStation);
    job.doc.SelectElement(pConv);
    job.doc.OnGroup();
    CGLElement* pGroup = pStation->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    for (float fShift : {0.0f, 1.5f})
    {
        SCOPED_TRACE(fShift);
        pGroup->MoveBy(fShift, 0.0f, 0.0f);
        ASSERT_TRUE(job.RunAll({"GET_POSITION, KARIOKI1, @x, @y, @z"}));
        EXPECT_NEAR(job.Float("@x"), 4.0f + fShift, 1e-4f);
        EXPECT_NEAR(job.Float("@y"), 2.0f, 1e-4f);
        EXPECT_NEAR(job.Float("@z"), 0.5f, 1e-4f);
        double x = 0, h = 0, y = 0;
        pStation->GetShelfPoint(0, 0, 0, &x, &h, &y);
        EXPECT_NEAR(x, 4.0 + fShift, 1e-4);
        EXPECT_NEAR(h, 0.5, 1e-4);
        EXPECT_NEAR(y, 2.0, 1e-4);
    }
}

// A device argument is read by value: a variable written there names the element, and an
// empty variable means the command's default element.
TEST(PositionCommands, AVariableNamesTheDevice)
{
    SDeviceJob job;
    job.worker.SetPosition(7.0f, 0.0f, 8.0f);
    auto* pBox = job.Add<CGLBox>("BOX1");
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @b, BOX1", "SET_POSITION, @b, 1, 2, 0.5",
                            "SET_ANGLE, @b.x, 0, 0, 90", "GET_POSITION, @b, @x, @y, @z"}));
    EXPECT_FLOAT_EQ(pBox->GetPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(pBox->GetPositionY(), 2.0f);
    EXPECT_FLOAT_EQ(pBox->GetRotationZ(), 90.0f);
    EXPECT_FLOAT_EQ(job.Float("@y"), 2.0f);
    // HAS_CAMERA of an empty device asks the worker itself, which carries no camera.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @none,", "SET, TRUE", "HAS_CAMERA, @none, 0, @s"}));
    EXPECT_EQ(job.Var("@s"), "0");
    EXPECT_FALSE(job.RunAll({"SET_VALUE, @b, NOBODY", "GET_POSITION, @b, @x, @y, @z"}));
}

TEST(PositionCommands, BarriersAreGreyBlocksOfTheirOwnNames)
{
    SDeviceJob job;
    ASSERT_TRUE(job.RunAll(
        {"CREATE_BARRIER, 2, 1, 0.5, 4, 5, 0, @a", "CREATE_BARRIER, 1, 1, 1, 0, 0, 0, @b"}));
    const std::string strFirst = job.Var("@a");
    EXPECT_EQ(strFirst.rfind("BARRIER_", 0), 0u) << strFirst;
    EXPECT_NE(strFirst, job.Var("@b"));
    CGLElement* pBarrier = job.doc.FindElementByName(strFirst);
    ASSERT_NE(pBarrier, nullptr);
    EXPECT_FLOAT_EQ(pBarrier->GetLength(), 2.0f);
    EXPECT_FLOAT_EQ(pBarrier->GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(pBarrier->GetPositionX(), 4.0f);
    EXPECT_FLOAT_EQ(pBarrier->GetPositionY(), 5.0f);
    EXPECT_FLOAT_EQ(pBarrier->GetColor1R(), 0.4f);

    // Length, width and height in that order; ZPos is the height it stands at.
    ASSERT_TRUE(job.RunAll({"CREATE_BARRIER, 3, 1.5, 0.8, 1, 2, 0.25, @c"}));
    CGLElement* pThird = job.doc.FindElementByName(job.Var("@c"));
    ASSERT_NE(pThird, nullptr);
    EXPECT_NE(dynamic_cast<CTobrelDummy*>(pThird), nullptr);
    EXPECT_FLOAT_EQ(pThird->GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(pThird->GetWidth(), 1.5f);
    EXPECT_FLOAT_EQ(pThird->GetHeight(), 0.8f);
    EXPECT_FLOAT_EQ(pThird->GetPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(pThird->GetPositionY(), 2.0f);
    EXPECT_FLOAT_EQ(pThird->GetPositionZ(), 0.25f);
    EXPECT_FLOAT_EQ(pThird->GetColor1G(), 0.4f);
    EXPECT_FLOAT_EQ(pThird->GetColor1B(), 0.4f);
}

TEST(CameraCommands, LocalCamerasAreFoundByPlaceAndAimedInWholeMetres)
{
    SDeviceJob job;
    auto* pCarrier = job.Add<CGLBox>("CARRIER");
    auto* pTarget = job.Add<CGLBox>("TARGET");
    ASSERT_TRUE(job.RunAll({"HAS_CAMERA, CARRIER, 0, @s"}));
    EXPECT_EQ(job.Var("@s"), "0");
    auto* pCamera = dynamic_cast<CGLCamera*>(job.doc.AddCameraToElement(pCarrier));
    ASSERT_NE(pCamera, nullptr);
    const struct
    {
        const char* pszLine;
        const char* pszStatus;
    } cases[] = {
        {"HAS_CAMERA, CARRIER, 0, @s", "1"},
        {"HAS_CAMERA, CARRIER, 1, @s", "1"},
        {"HAS_CAMERA, CARRIER, 2, @s", "0"},
        {"HAS_CAMERA, CARRIER, -1, @s", "0"},
        {"SET_CAMERA_TARGET, CARRIER, 2, TARGET, 1, 1, 1, @s", "0"},
        {"SET_CAMERA_TARGET, CARRIER, 1, TARGET, 1.5, 2, 3, @s", "1"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("@s"), c.pszStatus) << c.pszLine;
    }
    EXPECT_EQ(pCamera->GetTarget(), pTarget);
    EXPECT_TRUE(pTarget->IsFlag20()) << "marked as a camera's target";
    const float* pfOffset = pCamera->GetTargetOffset();
    EXPECT_FLOAT_EQ(pfOffset[0], 1.0f) << "LocalX read as a whole number";
    EXPECT_FLOAT_EQ(pfOffset[1], 3.0f) << "LocalZ is the height";
    EXPECT_FLOAT_EQ(pfOffset[2], 2.0f);
    EXPECT_FALSE(job.RunAll({"SET_CAMERA_TARGET, CARRIER, 1, NOBODY, 0, 0, 0, @s"}));
    EXPECT_FALSE(job.RunAll({"HAS_CAMERA, NOBODY, 0, @s"})) << "a name no element has fails";
    EXPECT_EQ(job.Var("@s"), "1") << "a failing line writes nothing";
}

TEST(DeviceInfoCommands, AttributesByNameOnLoadsAndOtherElements)
{
    SDeviceJob job;
    auto* pBox = job.Add<CGLBox>("BOX1");
    job.Add<CGLConveyer>("CONV1");
    pBox->SetAssortCode("S1");
    ASSERT_TRUE(job.RunAll({"SET_DEVICE_INFO_BY_NAME, BOX1, @none, B-9"}));
    EXPECT_EQ(pBox->GetBarCode(), "B-9");
    EXPECT_EQ(pBox->GetDestination(), "UNKNOWN") << "only the given attribute changes";
    EXPECT_EQ(pBox->GetAssortCode(), "S1");
    ASSERT_TRUE(job.RunAll({"SET_DEVICE_INFO_BY_NAME, BOX1, D1, @none, S2, T1, R1",
                            "GET_DEVICE_INFO_BY_NAME, BOX1, @d, @b, @a, @t, @r"}));
    EXPECT_EQ(job.Var("@d") + job.Var("@b") + job.Var("@a") + job.Var("@r"), "D1B-9S2R1");
    EXPECT_NE(job.Var("@t").find("T1"), std::string::npos);
    ASSERT_TRUE(job.RunAll({"GET_DEVICE_INFO_BY_NAME, CONV1, @d, @b, @a, @t, @r"}));
    EXPECT_EQ(job.Var("@a") + job.Var("@t") + job.Var("@r"), "") << "a conveyor has no load texts";
    EXPECT_FALSE(job.RunAll({"GET_DEVICE_INFO_BY_NAME, NOBODY, @d, @b, @a, @t, @r"}));

    auto* pText = job.Add<CGL3DText>("TEXT1");
    ASSERT_TRUE(job.RunAll({"SET_3D_TEXT, TEXT1, hello", "GET_3D_TEXT, TEXT1, @text"}));
    EXPECT_EQ(pText->GetText(), "hello");
    EXPECT_EQ(job.Var("@text"), "hello");
    EXPECT_FALSE(job.RunAll({"GET_3D_TEXT, BOX1, @text"})) << "not a 3-D text";

    ASSERT_TRUE(job.RunAll({"DELETE_BY_NAME, CONV1"}));
    EXPECT_NE(job.doc.FindElementByName("CONV1"), nullptr) << "removed at the end of the step";
}

// A sorter terminal's MaxCount, as a worker sets and reads it, is its count limit.
TEST(DeviceInfoCommands, ASorterTerminalsMaxCountIsItsCountLimit)
{
    SDeviceJob job;
    auto* pTerminal = job.Add<CGLQUVTerminal>("TERM");
    ASSERT_TRUE(
        job.RunAll({"SET_PROPERTY, TERM, maxcount, 3", "GET_PROPERTY, TERM, MaxCount, @n"}));
    EXPECT_EQ(pTerminal->GetCountLimit(), 3);
    EXPECT_EQ(pTerminal->GetMaxCountValue(), 0);
    EXPECT_EQ(job.Var("@n"), "3");
}

// A temporary placement station's MaxCount, as a worker sets and reads it, is the number of loads
// it holds at most.
TEST(DeviceInfoCommands, ATemporaryPlacementStationsMaxCountIsItsLoadLimit)
{
    SDeviceJob job;
    auto* pStation = job.Add<CGLKarioki>("KARIOKI1");
    ASSERT_TRUE(job.RunAll(
        {"SET_PROPERTY, KARIOKI1, maxcount, 1", "GET_PROPERTY, KARIOKI1, MaxCount, @n"}));
    EXPECT_EQ(job.Var("@n"), "1");
    EXPECT_EQ(pStation->GetMaxCountValue(), 1);
    auto* pFirst = job.Add<CGLBox>("BOX1");
    auto* pSecond = job.Add<CGLBox>("BOX2");
    ASSERT_EQ(pStation->AddBox(pFirst), 1);
    EXPECT_EQ(pStation->IsFull(pSecond), 1) << "one load is all it takes";
}

TEST(DeviceInfoCommands, PropertiesAndColoursCheckTheirValues)
{
    SDeviceJob job;
    auto* pBox = job.Add<CGLBox>("BOX1");
    const struct
    {
        const char* pszLine;
        bool bOk;
    } cases[] = {
        {"SET_PROPERTY, BOX1, Alpha, 0.5", true},  {"SET_PROPERTY, BOX1, alpha, 1.5", false},
        {"SET_PROPERTY, BOX1, height, -1", false}, {"SET_PROPERTY, BOX1, maxcount, -2", false},
        {"SET_PROPERTY, BOX1, colour, 1", false},  {"GET_PROPERTY, BOX1, colour, @v", true},
        {"SET_COLOR, BOX1, 1, 1, 1, 4", false},    {"GET_COLOR, NOBODY, @r, @g, @b, 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(job.RunAll({c.pszLine}), c.bOk) << c.pszLine;
    EXPECT_TRUE(pBox->IsTranslucent());
    EXPECT_FLOAT_EQ(pBox->GetAlphaValue(), 0.5f);
    ASSERT_TRUE(job.RunAll({"SET_PROPERTY, BOX1, alpha, 1", "SET_PROPERTY, BOX1, width, 0.7",
                            "SET_PROPERTY, BOX1, maxcount, 6", "SET_PROPERTY, BOX1, form, 3",
                            "GET_PROPERTY, BOX1, width, @w", "GET_PROPERTY, BOX1, MaxCount, @n"}));
    EXPECT_FALSE(pBox->IsTranslucent()) << "alpha 1 is opaque";
    EXPECT_FLOAT_EQ(job.Float("@w"), 0.7f);
    EXPECT_EQ(job.Var("@n"), "6");
    EXPECT_TRUE(pBox->IsMaxCountSet());
    EXPECT_EQ(pBox->GetForm(), 3);
    // A line cannot bind the second and third values of "lwh": they are read as 0.
    ASSERT_TRUE(job.RunAll({"SET_PROPERTY, BOX1, LWH, 0.9", "GET_PROPERTY, BOX1, lwh, @l"}));
    EXPECT_FLOAT_EQ(pBox->GetLength(), 0.9f);
    EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.0f);
    EXPECT_FLOAT_EQ(std::stof(job.Var("@l")), 0.9f);

    ASSERT_TRUE(job.RunAll({"SET_COLOR, BOX1, 300, -1, 255, 0"}));
    EXPECT_FLOAT_EQ(pBox->GetColor1R(), 44.0f / 255.0f);
    EXPECT_FLOAT_EQ(pBox->GetColor1G(), -1.0f / 255.0f);
    ASSERT_TRUE(
        job.RunAll({"SET_COLOR, BOX1, 10, 20, 30, 3", "GET_COLOR, BOX1, @r, @g, @b, 1",
                    "GET_COLOR, BOX1, @r0, @g0, @b0, 0", "GET_COLOR, BOX1, @r3, @g3, @b3, 3"}));
    EXPECT_EQ(job.Var("@r") + "," + job.Var("@b"), "44,255") << "index 1 is the first colour";
    EXPECT_EQ(job.Var("@r0") + "," + job.Var("@b0"), "44,255") << "and so is index 0";
    EXPECT_EQ(job.Var("@g3"), "20");

    // A type the table does not know reads nothing into the variable.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @v, kept", "GET_PROPERTY, BOX1, colour, @v"}));
    EXPECT_EQ(job.Var("@v"), "kept");
}

// A pallet source's MaxCount is the one it gives its pallets: a worker sets and reads it there,
// and the next pallet made holds that many loads.
TEST(DeviceInfoCommands, APalletSourcesMaxCountIsThatOfItsPallets)
{
    SDeviceJob job;
    auto* pSource = job.Add<CGLPalletSource>("PALLET_SOURCE1");
    ASSERT_TRUE(job.RunAll({"SET_PROPERTY, PALLET_SOURCE1, maxcount, 5",
                            "GET_PROPERTY, PALLET_SOURCE1, MaxCount, @n"}));
    EXPECT_EQ(job.Var("@n"), "5");
    EXPECT_EQ(pSource->GetMaxLoadCount(), 5);
    CGLElement* pPallet = pSource->CreatePallet();
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(pPallet->GetCarrierRef(), 5);
}

// A shipping controller's MaxCount, as a worker sets and reads it, is its maximum order count.
TEST(DeviceInfoCommands, AShippingControllersMaxCountIsItsMaximumOrderCount)
{
    SDeviceJob job;
    auto* pController = job.Add<CGLShippingController>("SHIP1");
    ASSERT_TRUE(
        job.RunAll({"SET_PROPERTY, SHIP1, maxcount, 3", "GET_PROPERTY, SHIP1, MaxCount, @n"}));
    EXPECT_EQ(pController->GetMaxOrderCount(), 3);
    EXPECT_EQ(job.Var("@n"), "3");
}

TEST(DeviceInfoCommands, CraneAndBlockQueries)
{
    SDeviceJob job;
    auto* pCrane = job.Add<CGLCrane>("CRANE1");
    job.Add<CGLBox>("BOX1");
    job.worker.SetConditionResult(false);
    ASSERT_TRUE(job.RunAll({"IS_DEVICE_FREE, CRANE1"}));
    EXPECT_TRUE(job.worker.GetConditionResult()) << "an idle crane";
    for (int nMode : {1, 7})
    {
        pCrane->SetCraneMode(nMode); // a job in hand
        ASSERT_TRUE(job.RunAll({"IS_DEVICE_FREE, CRANE1"}));
        EXPECT_FALSE(job.worker.GetConditionResult()) << "a crane in state " << nMode;
    }
    pCrane->SetCraneMode(0);
    EXPECT_FALSE(job.RunAll({"IS_DEVICE_FREE, BOX1"}));
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @id, old", "GET_BLOCK_ID, BOX1, @id"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@id"), "") << "no block holds it";
    EXPECT_FALSE(job.RunAll({"GET_BLOCK_ID, NOBODY, @id"}));

    // A block of 4 m by 4 m around (10, 10); a point 1.5 m from its centre lies in it.
    auto* pBlock = new CGLAreaDevice;
    pBlock->SetProcessName("B7");
    pBlock->m_fLength = 4.0f;
    pBlock->m_fWidth = 4.0f;
    pBlock->SetPosition(10.0f, 0.0f, 10.0f);
    job.doc.AddNewElement(pBlock);
    const struct
    {
        float x, y;
        const char* pszId;
    } aCases[] = {{11.5f, 10.5f, "B7"}, {12.5f, 10.0f, ""}, {0.0f, 0.0f, ""}};
    for (const auto& c : aCases)
    {
        job.worker.SetPosition(c.x, 0.0f, c.y);
        // An empty device (the worker itself) through a variable: an empty argument would end
        // the line's arguments.
        ASSERT_TRUE(
            job.RunAll({"SET_VALUE, @id, old", "SET_VALUE, @me,", "GET_BLOCK_ID, @me, @id"}))
            << c.x;
        EXPECT_EQ(job.worker.GetConditionResult(), *c.pszId != 0) << c.x;
        EXPECT_EQ(job.Var("@id"), c.pszId) << c.x;
    }
}

// A stock whose outline is in use is a block of the workers, named by its area name and ordered
// among the blocks by its area code; with the outline off it is none.
TEST(DeviceInfoCommands, AStockWithItsOutlineInUseIsABlock)
{
    SDeviceJob job;
    auto addStock = [&](const char* pszArea, float x, int nCode, int bOutline)
    {
        auto* pStock = new CGLStock;
        pStock->SetAreaName(pszArea);
        pStock->SetAreaCode(nCode);
        pStock->SetAreaOutline(bOutline);
        pStock->SetPosition(x, 0.0f, 10.0f); // 15.1 m square around (x, 10)
        job.doc.AddNewElement(pStock);
    };
    auto addBlock = [&](const char* pszName, float x, int nPriority)
    {
        auto* pBlock = new CGLAreaDevice;
        pBlock->SetProcessName(pszName);
        pBlock->SetProcessPriority(nPriority);
        pBlock->m_fLength = 4.0f;
        pBlock->m_fWidth = 4.0f;
        pBlock->SetPosition(x, 0.0f, 10.0f);
        job.doc.AddNewElement(pBlock);
    };
    addBlock("B1", 10.0f, 5);
    addStock("S1", 10.0f, 1, 1); // before the block of priority 5
    addBlock("B2", 30.0f, 5);
    addStock("S2", 30.0f, 9, 1); // after it
    addStock("S3", 50.0f, 0, 0);
    const struct
    {
        float x, y;
        const char* pszId;
    } aCases[] = {{11.0f, 10.5f, "S1"}, {16.0f, 3.5f, "S1"}, {31.0f, 10.5f, "B2"},
                  {36.0f, 16.5f, "S2"}, {51.0f, 10.0f, ""},  {10.0f, 18.0f, ""}};
    for (const auto& c : aCases)
    {
        job.worker.SetPosition(c.x, 0.0f, c.y);
        ASSERT_TRUE(
            job.RunAll({"SET_VALUE, @id, old", "SET_VALUE, @me,", "GET_BLOCK_ID, @me, @id"}))
            << c.x;
        EXPECT_EQ(job.Var("@id"), c.pszId) << c.x << ", " << c.y;
    }
}

// Blocks are kept in rising priority, and among blocks of one priority the one added first comes
// first: where blocks of priorities 5, 3, 5 and 1 overlap, the worker stands in the lowest, and
// where only the two of priority 5 overlap, in the earlier one.
TEST(DeviceInfoCommands, OverlappingBlocksNameTheLowestPriorityAndTheEarlierOfEqualOnes)
{
    SDeviceJob job;
    auto addBlock = [&](const char* pszName, float x, int nPriority)
    {
        auto* pBlock = new CGLAreaDevice;
        pBlock->SetProcessName(pszName);
        pBlock->SetProcessPriority(nPriority);
        pBlock->m_fLength = 4.0f;
        pBlock->m_fWidth = 4.0f;
        pBlock->SetPosition(x, 0.0f, 10.0f);
        job.doc.AddNewElement(pBlock);
    };
    addBlock("FIVE_FIRST", 10.0f, 5);  // x 8 to 12
    addBlock("THREE", 20.0f, 3);       // x 18 to 22
    addBlock("FIVE_SECOND", 11.0f, 5); // x 9 to 13
    addBlock("ONE", 12.0f, 1);         // x 10 to 14
    const struct
    {
        float x;
        const char* pszId;
    } aCases[] = {{8.5f, "FIVE_FIRST"}, {9.5f, "FIVE_FIRST"}, {11.0f, "ONE"},
                  {12.5f, "ONE"},       {20.0f, "THREE"},     {16.0f, ""}};
    for (const auto& c : aCases)
    {
        job.worker.SetPosition(c.x, 0.0f, 10.5f);
        ASSERT_TRUE(
            job.RunAll({"SET_VALUE, @id, old", "SET_VALUE, @me,", "GET_BLOCK_ID, @me, @id"}))
            << c.x;
        EXPECT_EQ(job.Var("@id"), c.pszId) << c.x;
    }
}
