/*
 * Tests the camera gate by sending loads through OnLoadPassing in a real document and checking
 * which element each camera hangs on afterwards. A fixture builds a fresh document with one gate
 * and its first camera, and a recording host stands in for the windows, so a view switch shows up
 * as an entry in a list. The cases run from handing out and taking back cameras, through load
 * conditions and view switching, to the saved record, the type defaults and a model run on after
 * saving. Tests that link devices by pointer undo the links before the fixture goes.
 */
#include "devices/cameras/GLCamera.h"
#include "devices/cameras/GLCameraGate.h"
#include "devices/loads/GLTray.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/OpenedModel.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A document host with a number of views that records the camera switches asked of it.
class CRecordingHost : public CDocViewHost
{
public:
    // Read from a plain member so that a test can change the number of views between two passes.
    int GetViewCount() const override { return m_nViews; }
    void RenderAllViews() override {}
    void FocusActiveView() override {}
    void OnRunStateChanged(bool) override {}
    void OnSimulationReset() override {}
    void ForgetElement(CGLElement*) override {}
    void CloseView(int) override {}
    void OpenNewView() override {}
    void ShowFloor(int) override {}
    // The view number is ignored: one flag answers for every view.
    bool IsAutoViewPointControl(int) override { return m_bAuto; }
    void SwitchCameraView(int nView, CGLElement* pCamera, bool bMode, int nPriority,
                          double dSeconds) override
    {
        // The list stops before nProbe, which keeps its 0: the probe is asked only for returns.
        m_Calls.push_back({"switch", nView, pCamera, bMode, nPriority, dSeconds});
    }
    void SwitchToCamera(int nView, CGLElement* pCamera, int nPriority, double dSeconds) override
    {
        // A return has no camera mode, so false only fills the place. The probe runs while the
        // gate is still inside its call, so the entry keeps the state of the model at that moment
        // and not the state after the pass.
        m_Calls.push_back(
            {"return", nView, pCamera, false, nPriority, dSeconds, m_Probe ? m_Probe() : 0});
    }

    // Filled by position in the two calls above, so a field added or moved here must be added or
    // moved there as well.
    struct SCall
    {
        std::string strWhat;
        int nView;
        CGLElement* pCamera;
        bool bCameraMode;
        int nPriority;
        double dSeconds;
        int nProbe = 0; // what m_Probe answered when the call came
    };
    // When empty, returns record 0. A test that sets it with references to its own locals must
    // empty it before those locals end, because the host lives in the fixture and outlasts them.
    std::function<int()> m_Probe;
    int m_nViews = 1;
    bool m_bAuto = false;
    std::vector<SCall> m_Calls;
};

// The document and the host are members of one object, so each test, or each turn of a test's
// loop, starts with new names, new camera numbers and an empty call list.
struct SGateFixture
{
    SGateFixture()
    {
        doc.SetViewHost(&host);
        // Null when nothing is placed or the element is of another class; several tests assert on
        // this before they use the gate.
        pGate =
            dynamic_cast<CGLCameraGate*>(doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
    }
    // Members go in reverse order, so the host is destroyed before the document. Without this line
    // the document would be torn down while still holding a pointer to a dead host.
    ~SGateFixture() { doc.SetViewHost(nullptr); }
    // A load is a plain element handed to the document and never deleted here. The x place lets a
    // test put loads at different world positions, so that a camera changing carrier needs a new
    // local pose.
    CGLElement* Load(float x = 0.0f)
    {
        auto* p = new CGLElement;
        p->SetLocalX(x);
        doc.AddElement(p, true);
        return p;
    }
    // Places count from 1. The result is null for an empty place as well as for an object that is
    // no camera, so after a hand-out this no longer finds the camera that left.
    CGLCamera* GateCamera(int nPlace)
    {
        return dynamic_cast<CGLCamera*>(pGate->GetSlotObject(nPlace));
    }

    CQoremuDoc doc;
    CRecordingHost host;
    CGLCameraGate* pGate = nullptr;
};

// Looks at place 1 only. That is enough for the gate's first camera, which has local number 1; a
// camera in another place goes unnoticed.
bool Carries(CGLElement* pElement)
{
    return dynamic_cast<CGLCamera*>(pElement->GetSlotObject(1)) != nullptr;
}
} // namespace

TEST(CameraGate, NewGateOwnsOneCameraAboveIt)
{
    SGateFixture f;
    ASSERT_NE(f.pGate, nullptr);
    // rfind with start 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(f.pGate->m_strName.rfind("CAMERA_GATE_", 0), 0u);
    CGLCamera* pCamera = f.GateCamera(1);
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->m_strName.rfind("CAMERA_", 0), 0u);
    EXPECT_EQ(pCamera->GetOwnerName(), f.pGate->m_strName);
    EXPECT_EQ(pCamera->GetLocalCameraNo(), 1);
    EXPECT_EQ(pCamera->GetCameraNo(), 1);
    EXPECT_FLOAT_EQ(pCamera->m_fPositionZ, f.pGate->GetHeight() + 0.5f * pCamera->GetHeight());

    // The next ones sit one camera height higher and 90 degrees on; four places at most.
    CGLElement* pSecond = f.doc.AddCameraToElement(f.pGate);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_FLOAT_EQ(pSecond->m_fPositionZ, f.pGate->GetHeight() + 1.5f * pSecond->GetHeight());
    EXPECT_FLOAT_EQ(pSecond->m_fRotationZ, 90.0f);
    // These two fill places 3 and 4, so the call after them asks for a fifth camera and gets null.
    f.doc.AddCameraToElement(f.pGate);
    f.doc.AddCameraToElement(f.pGate);
    EXPECT_EQ(f.doc.AddCameraToElement(f.pGate), nullptr);
}

// Five loads pass one gate with a single camera. Not continuous: load 0 gets it and keeps it.
// Continuous without a limit: each load takes it from the one before, so it ends on load 4.
// Continuous with limit 2: loads 0 and 1 get it in turn, load 1 keeps it and loads 2 to 4 get
// nothing.
TEST(CameraGate, AddModeHandsOutUpToTheLimitAndContinuousTakesThemOn)
{
    struct
    {
        int bContinuous, bLimit, nLimit;
        std::vector<bool> carriesAfter; // does load i carry the camera after five passes
        // Out of three new loads: 0 when not continuous, 3 without a limit, 2 with the limit of
        // two.
        int nAfterReset;                // loads that get it after a run reset
    } const aCases[] = {
        {0, 0, 0, {true, false, false, false, false}, 0},
        {1, 0, 0, {false, false, false, false, true}, 3},
        {1, 1, 2, {false, true, false, false, false}, 2},
    };
    for (const auto& c : aCases)
    {
        SGateFixture f;
        f.pGate->m_bContinuous = c.bContinuous;
        f.pGate->m_bLimit = c.bLimit;
        f.pGate->m_nLimit = c.nLimit;
        std::vector<CGLElement*> loads;
        for (int i = 0; i < 5; ++i)
        {
            loads.push_back(f.Load(static_cast<float>(i)));
            f.pGate->OnLoadPassing(loads.back());
        }
        for (std::size_t i = 0; i < loads.size(); ++i)
            EXPECT_EQ(Carries(loads[i]), c.carriesAfter[i])
                << "continuous " << c.bContinuous << " limit " << c.bLimit << " load " << i;
        // The hand-out count starts again, but the camera is not brought home: in the first case
        // it is still on load 0, so the three new loads get nothing.
        f.pGate->ResetForRun();
        int nGot = 0;
        // OnLoadPassing answers 1 for a load that got the camera and 0 for one that did not, so
        // the sum is the number of hand-outs.
        for (int i = 0; i < 3; ++i)
            nGot += f.pGate->OnLoadPassing(f.Load());
        EXPECT_EQ(nGot, c.nAfterReset) << "continuous " << c.bContinuous << " limit " << c.bLimit;
    }
}

TEST(CameraGate, PassesLoadsOnAndAnswersTheRoomBehindItForALoad)
{
    SGateFixture f;
    CGLElement* pLoad = f.Load();
    EXPECT_EQ(f.pGate->AddBox(pLoad), 0) << "no device behind: refused";
    // No device behind means no room, the same answer as the refusal by AddBox.
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoom(nullptr, pLoad), 0.0f);
    auto* pNext = new CGLElement;
    pNext->m_fRoomLength = 1.5f;
    f.doc.AddElement(pNext, true);
    // Only the gate's own link is set. The gate has no room to offer itself and passes on the 1.5
    // of this device.
    f.pGate->m_pNextDevice = pNext;
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoom(nullptr, pLoad), 1.5f);
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoom(nullptr, nullptr), 0.0f) << "asked for no load";
    f.pGate->m_pNextDevice = nullptr;
}

TEST(CameraGate, ALoadGoingBackIsOfferedTheRoomOfTheDeviceItIsHandedTo)
{
    // A car or load going back through the gate is handed to the previous device
    // (AddBoxToPrevious), so the room asked from that side is the previous device's, not the
    // room of the device it came from.
    SGateFixture f;
    CGLElement* pLoad = f.Load();
    auto* pNext = new CGLElement;
    pNext->m_fRoomLength = 1.5f;
    f.doc.AddElement(pNext, true);
    f.pGate->m_pNextDevice = pNext;
    // The asking device has 1.5 of room itself, so an answer taken from the wrong side would show
    // here as 1.5 and not 0.
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoomForCar2(pNext, pLoad), 0.0f) << "no device before";
    auto* pPrevious = new CGLElement;
    // A different length from the 1.5 ahead, so that the two directions cannot be mistaken for
    // each other.
    pPrevious->m_fRoomLength = 2.5f;
    f.doc.AddElement(pPrevious, true);
    f.pGate->m_pPreviousDevice = pPrevious;
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoomForCar2(pNext, pLoad), 2.5f);
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoom(pPrevious, pLoad), 1.5f) << "forward: the next one's";
    // Two gates before each other, with no device of their own room: none, and no endless ask.
    auto* pOther =
        dynamic_cast<CGLCameraGate*>(f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
    ASSERT_NE(pOther, nullptr);
    // The two gates now name each other as previous device. Each would pass the question to the
    // other for ever, so the answer has to stop at 0.
    f.pGate->m_pPreviousDevice = pOther;
    pOther->m_pPreviousDevice = f.pGate;
    EXPECT_FLOAT_EQ(f.pGate->GetFreeRoomForCar2(pNext, pLoad), 0.0f);
    // The ring and the link ahead are undone before the fixture takes the document down.
    pOther->m_pPreviousDevice = nullptr;
    f.pGate->m_pPreviousDevice = nullptr;
    f.pGate->m_pNextDevice = nullptr;
}

TEST(CameraGate, ACameraKeepsItsWorldPlaceWhenItChangesCarrier)
{
    SGateFixture f;
    // Gate and load differ in both place and turn (x 3 and 90 degrees against x 5 and 30 degrees).
    // Merely keeping the local pose would therefore move the camera in the world and fail the
    // comparison.
    f.pGate->SetLocalX(3.0f);
    f.pGate->m_fRotationZ = 90.0f;
    CGLCamera* pCamera = f.GateCamera(1);
    double before[16], after[16];
    pCamera->BuildFrameMatrix(before);
    CGLElement* pLoad = f.Load(5.0f);
    pLoad->m_fRotationZ = 30.0f;
    ASSERT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
    EXPECT_EQ(pCamera->m_pParentDevice, pLoad);
    pCamera->BuildFrameMatrix(after);
    // All sixteen matrix entries are compared, turn as well as place. The small tolerance allows
    // for rounding when the pose is worked out anew from float values.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-4) << i;
}

TEST(CameraGate, ALoadBackWithTheGatesCameraTakesTheNewOneAndTheOldGoesHome)
{
    // The gate's camera rode off on a load; a new camera was added to the gate since. When the
    // load passes again, the gate's new camera leaves its place first, the load's camera comes
    // home into it, and the new one goes onto the load.
    SGateFixture f;
    CGLCamera* pOld = f.GateCamera(1);
    CGLElement* pLoad = f.Load(2.0f);
    ASSERT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
    ASSERT_EQ(pOld->m_pParentDevice, pLoad);
    // Place 1 is free since the old camera left, so the new one also gets local number 1. Both
    // cameras now belong in the same place, which is the clash this test needs.
    auto* pNew = dynamic_cast<CGLCamera*>(f.doc.AddCameraToElement(f.pGate));
    ASSERT_NE(pNew, nullptr);
    ASSERT_EQ(pNew->GetLocalCameraNo(), 1);
    double before[16], after[16];
    // Taken while the new camera is still on the gate, to show that the exchange of the two
    // cameras does not shift it in the world.
    pNew->BuildFrameMatrix(before);

    EXPECT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
    EXPECT_EQ(f.GateCamera(1), pOld);
    EXPECT_EQ(pOld->m_pParentDevice, f.pGate);
    EXPECT_EQ(pLoad->GetSlotObject(1), pNew);
    EXPECT_EQ(f.doc.FindElement(pNew->m_strName), pNew) << "the new camera stays in the model";
    pNew->BuildFrameMatrix(after);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-4) << i;
}

TEST(CameraGate, ConditionsChildLevelAndPower)
{
    SGateFixture f;
    // The first value switches the condition on; the second chooses between equality (0) and a
    // pattern (1) for the text that follows.
    f.pGate->m_Destination = {1, 0, "D7", {}};
    CGLElement* pOther = f.Load();
    pOther->SetDestination("D8");
    EXPECT_EQ(f.pGate->OnLoadPassing(pOther), 0) << "a destination compared for equality";
    // Text and destination are made identical on purpose: if a broken pattern fell back to plain
    // comparison, the load would match and the result would be 1.
    f.pGate->m_Destination = {1, 1, "(unclosed", {}};
    pOther->SetDestination("(unclosed");
    EXPECT_EQ(f.pGate->OnLoadPassing(pOther), 0) << "an invalid pattern matches nothing";

    // Child level 1 tests what the passing load carries: the case a tray holds.
    f.pGate->m_Destination = {1, 0, "D7", {}};
    f.pGate->m_nChildLevel = 1;
    auto* pTray = new CGLTray;
    f.doc.AddElement(pTray, true);
    CGLElement* pCase = f.Load();
    pCase->SetDestination("D7");
    ASSERT_EQ(pTray->AddBox(pCase), 1);
    pTray->SetDestination("D7"); // the tray itself matches too, but is not tested at level 1
    // The pass without power comes first and must leave the camera on the gate, otherwise the pass
    // with power would have nothing to hand out.
    f.pGate->m_bPower = 0;
    EXPECT_EQ(f.pGate->OnLoadPassing(pTray), 0) << "power off moves nothing";
    EXPECT_FALSE(Carries(pCase));
    f.pGate->m_bPower = 1;
    EXPECT_EQ(f.pGate->OnLoadPassing(pTray), 1);
    EXPECT_TRUE(Carries(pCase));
    EXPECT_FALSE(Carries(pTray));
}

// Level 0 is the passing load itself, so with trays numbered from 0 the level equals the index.
// Level 11 is the innermost of the twelve.
TEST(CameraGate, ChildLevelTestsTheLoadsThatManyLevelsDownHoweverDeep)
{
    // Trays nested twelve deep, each with its own barcode; the gate looks for the barcode of the
    // tray at its child level and hands its camera to that tray alone.
    for (const int nLevel : {2, 11})
    {
        SCOPED_TRACE(nLevel);
        SGateFixture f;
        std::vector<CGLTray*> trays;
        for (int i = 0; i < 12; ++i)
        {
            trays.push_back(new CGLTray);
            f.doc.AddElement(trays.back(), true);
            if (i > 0)
            {
                // Each tray goes into the one before it, so trays.front() is the outermost and
                // holds all the others.
                ASSERT_EQ(trays[static_cast<std::size_t>(i - 1)]->AddBox(trays.back()), 1);
            }
        }
        for (int i = 0; i < 12; ++i)
            trays[static_cast<std::size_t>(i)]->SetBarCode("L" + std::to_string(i));
        f.pGate->m_nChildLevel = nLevel;
        // Compared for equality: at level 11 the text is "L11", which the tray "L1" on the way
        // down does not match.
        f.pGate->m_BarCode = {1, 0, "L" + std::to_string(nLevel), {}};
        // Only the outermost tray passes the gate; the others are reached through what it carries.
        EXPECT_EQ(f.pGate->OnLoadPassing(trays.front()), 1);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Carries(trays[static_cast<std::size_t>(i)]), i == nLevel) << i;
    }
}

TEST(CameraGate, SwitchesAndReturnsViews)
{
    SGateFixture f;
    CGLCamera* pFirst = f.GateCamera(1);
    auto* pSecond = dynamic_cast<CGLCamera*>(f.doc.AddCameraToElement(f.pGate));
    // Value 1 for normal control makes a hand-out switch views, and the multi-view setting spreads
    // the cameras over the views by their local numbers.
    f.pGate->SetSwitchCameraOnNormal(1);
    f.pGate->SetTransitionTime(3.0f);
    f.pGate->SetSwitchCameraOfMultiView(1);

    // Two views: each camera to the view of its local number; one view: only the first.
    f.host.m_nViews = 2;
    CGLElement* pLoad = f.Load();
    // Both cameras ride off in this one pass, into places 1 and 2 of the load, yet the result is 1
    // and not 2.
    ASSERT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
    ASSERT_EQ(f.host.m_Calls.size(), 2u);
    EXPECT_EQ(f.host.m_Calls[0].nView, 1);
    EXPECT_EQ(f.host.m_Calls[0].pCamera, pFirst);
    EXPECT_TRUE(f.host.m_Calls[0].bCameraMode);
    EXPECT_EQ(f.host.m_Calls[0].nPriority, 0);
    EXPECT_DOUBLE_EQ(f.host.m_Calls[0].dSeconds, 3.0);
    EXPECT_EQ(f.host.m_Calls[1].nView, 2);
    EXPECT_EQ(f.host.m_Calls[1].pCamera, pSecond);

    // A recover gate downstream takes them home; under automatic control value 2 returns none.
    auto* pRecover =
        dynamic_cast<CGLCameraGate*>(f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
    ASSERT_NE(pRecover, nullptr);
    pRecover->m_nMode = CGLCameraGate::MODE_RECOVER;
    pRecover->SetSwitchCameraOnAutoView(2);
    pRecover->SetSwitchCameraOfMultiView(1);
    // Under automatic control the gate goes by its auto-view value, here 2, and the value for
    // normal control does not count.
    f.host.m_bAuto = true;
    f.host.m_Calls.clear();
    EXPECT_EQ(pRecover->OnLoadPassing(pLoad), 1);
    EXPECT_EQ(pFirst->m_pParentDevice, f.pGate);
    EXPECT_EQ(pSecond->m_pParentDevice, f.pGate);
    // The cameras went home all the same: the switch settings govern the views, not the moves.
    EXPECT_TRUE(f.host.m_Calls.empty());

    // Normal control, value 1: the view returns from the camera it had.
    f.host.m_bAuto = false;
    // Both cameras go out again, but there is no view 2 for the second to switch.
    f.host.m_nViews = 1;
    f.pGate->OnLoadPassing(pLoad);
    ASSERT_EQ(f.host.m_Calls.size(), 1u) << "one view: only view 1 switches";
    f.host.m_Calls.clear();
    pRecover->SetSwitchCameraOnNormal(1);
    pRecover->OnLoadPassing(pLoad);
    ASSERT_EQ(f.host.m_Calls.size(), 1u);
    EXPECT_EQ(f.host.m_Calls[0].strWhat, "return");
    EXPECT_EQ(f.host.m_Calls[0].pCamera, pFirst);

    // Two views: every matched camera is home before the first view returns from its camera.
    f.host.m_nViews = 2;
    f.pGate->OnLoadPassing(pLoad);
    ASSERT_EQ(pSecond->m_pParentDevice, pLoad);
    // Drops the two switches of the hand-out just made, so that the count below is of returns
    // alone.
    f.host.m_Calls.clear();
    // Counts the cameras that are home, 0 to 2. If view 1 were returned before the second camera
    // had moved, its entry would hold 1.
    f.host.m_Probe = [&]
    { return int(pFirst->m_pParentDevice == f.pGate) + int(pSecond->m_pParentDevice == f.pGate); };
    pRecover->OnLoadPassing(pLoad);
    ASSERT_EQ(f.host.m_Calls.size(), 2u);
    for (const CRecordingHost::SCall& call : f.host.m_Calls)
    {
        EXPECT_EQ(call.strWhat, "return");
        EXPECT_EQ(call.nProbe, 2) << "view " << call.nView;
    }
    EXPECT_EQ(f.host.m_Calls[1].pCamera, pSecond);
    // The probe refers to locals of this test, which end before the fixture's host does.
    f.host.m_Probe = nullptr;
}

TEST(CameraGate, RecordRoundTripsAsVersionFour)
{
    CGLCameraGate gate;
    gate.m_nMode = CGLCameraGate::MODE_CHANGE;
    gate.m_strCameraNumber = "2";
    gate.m_BarCode = {1, 1, "^A", {}};
    gate.m_nLimit = 3;
    gate.m_nChildLevel = 2;
    gate.m_bCameraNameOn = 1;
    gate.m_bCopyTarget = 0;
    gate.m_fTransitionTime = 2.5f;
    CArchive out;
    gate.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLCameraGate copy;
    copy.Serialize(in);
    // Nothing left over shows that reading takes exactly as many bytes as writing made.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    CArchive again;
    copy.Serialize(again);
    // Writing the copy again and comparing the bytes covers each field in the record without
    // naming it; the two checks below confirm that values really arrived.
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    EXPECT_EQ(copy.m_BarCode.m_strText, "^A");
    EXPECT_FLOAT_EQ(copy.m_fTransitionTime, 2.5f);
}

namespace
{
// A gate record of the given version as older programs wrote it, after the element base's record.
std::vector<std::uint8_t> OldGateRecord(int nVersion)
{
    CGLCameraGate source;
    CArchive out;
    // The qualified name bypasses the gate's own Serialize, so only the base's part is written and
    // the gate's part can be built by hand.
    source.CGLElement::Serialize(out);
    // The order and widths here are the record format itself. The explicit int32 types fix the
    // number of bytes per value; changing one shifts everything after it.
    out << std::int32_t(nVersion) << std::int32_t(CGLCameraGate::MODE_RECOVER) << std::int32_t(1)
        << std::int32_t(1) << std::int32_t(2) << std::int32_t(1) << std::int32_t(0)
        << std::string("CAM") << std::int32_t(0) << std::string("3") << std::int32_t(0)
        << std::int32_t(0);
    // The three conditions are stored alike: switched on, no pattern, then the text.
    for (const char* psz : {"LOAD", "BC", "DEST"})
        out << std::int32_t(1) << std::int32_t(0) << std::string(psz);
    out << std::int32_t(1) << std::int32_t(1) << std::int32_t(5);
    // Each later version only adds at the end: version 2 the child level, version 3 the switches
    // for camera number and name, version 4 the target copy and the transition time. A version 3
    // record thus holds the first two additions and not the third.
    if (nVersion > 1)
        out << std::int32_t(2);
    if (nVersion > 2)
        out << std::int32_t(1) << std::int32_t(1);
    if (nVersion > 3)
        out << std::int32_t(0) << 1.5f;
    return out.GetBuffer();
}
} // namespace

TEST(CameraGate, OldRecordsKeepTheDefaultsOfTheirLaterFields)
{
    for (int nVersion = 1; nVersion <= 4; ++nVersion)
    {
        CArchive in(OldGateRecord(nVersion));
        CGLCameraGate gate;
        gate.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << "version " << nVersion;
        EXPECT_EQ(gate.m_nMode, CGLCameraGate::MODE_RECOVER);
        EXPECT_EQ(gate.GetSwitchCameraOnAutoView(), 2);
        EXPECT_EQ(gate.m_strCameraNumber, "3");
        EXPECT_EQ(gate.m_Destination.m_strText, "DEST");
        EXPECT_EQ(gate.m_nLimit, 5);
        EXPECT_EQ(gate.m_nChildLevel, nVersion > 1 ? 2 : 0);
        EXPECT_EQ(gate.m_bCameraNumberOn, nVersion > 2 ? 1 : 0);
        EXPECT_EQ(gate.m_bCameraNameOn, nVersion > 2 ? 1 : 0);
        // The record stores 0 while the default is 1, so a field wrongly read or wrongly skipped
        // shows either way.
        EXPECT_EQ(gate.m_bCopyTarget, nVersion > 3 ? 0 : 1);
        EXPECT_EQ(gate.GetTransitionTime(), nVersion > 3 ? 1.5f : 0.0f);

        CArchive out;
        gate.Serialize(out);
        // Older records come back longer, because writing uses the newest layout, so only version
        // 4 can match byte for byte.
        if (nVersion == 4)
        {
            EXPECT_EQ(out.GetBuffer(), OldGateRecord(4)) << "version 4 written back byte for byte";
        }
        CArchive again(out.GetBuffer());
        CGLCameraGate copy;
        copy.Serialize(again);
        EXPECT_EQ(again.GetBytesLeft(), 0u) << "written as version 4";
        EXPECT_EQ(copy.m_nChildLevel, gate.m_nChildLevel);
    }
}

// A new gate's type defaults: the "CameraGate" section lists the sizes, the first colour (0..255),
// TransitionTime and the three switch values, every value written "%-f"; the switch values are
// read back as whole numbers, TransitionTime as a float.
TEST(CameraGate, TypeDefaultsWriteEveryValueAsAFloatAndReadTheSwitchesAsWholeNumbers)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_gate_");
    const std::string strFile = (dir / "types.ini").string();
    // The profile name is shared by the whole program. It points into a temporary folder here and
    // is set back at the end, before the folder is deleted, so that later tests do not use a file
    // that is gone.
    SetProfileFileName(strFile);
    {
        SGateFixture f; // placed in the model as the user places one
        ASSERT_NE(f.pGate, nullptr);
    }
    // The file is read directly below, so the values written on placing the gate must be on disk
    // first.
    FlushProfileCache();
    std::vector<std::pair<std::string, std::string>> keys;
    {
        std::ifstream file(strFile);
        std::string strLine;
        bool bIn = false;
        while (std::getline(file, strLine))
        {
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            // A section line switches the flag on or off; key lines count only while it is on, so
            // other sections in the file do no harm.
            if (!strLine.empty() && strLine[0] == '[')
                bIn = strLine == "[CameraGate]";
            else if (const auto n = strLine.find('='); bIn && n != std::string::npos)
                keys.emplace_back(strLine.substr(0, n), strLine.substr(n + 1));
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Length", "0.400000"},
        {"Height", "2.000000"},
        {"Width", "1.400000"},
        {"Color_1_Red", "76"},
        {"Color_1_Green", "204"},
        {"Color_1_Blue", "51"},
        {"TransitionTime", "0.000000"},
        {"SwitchCameraOnNormal", "0.000000"},
        {"SwitchCameraOnAutoView", "0.000000"},
        {"SwitchCameraOfMultiView", "0.000000"}};
    // The order is compared too: a missing, extra or moved key fails. The colour parts are whole
    // numbers, the others have six decimals.
    EXPECT_EQ(keys, expected);

    WriteProfileString(strFile, "CameraGate", "SwitchCameraOnNormal", "1.000000");
    // The fraction is cut off, not rounded: 2.7 has to give 2 below.
    WriteProfileString(strFile, "CameraGate", "SwitchCameraOnAutoView", "2.7");
    WriteProfileString(strFile, "CameraGate", "SwitchCameraOfMultiView", "1");
    WriteProfileString(strFile, "CameraGate", "TransitionTime", "3.5");
    WriteProfileString(strFile, "CameraGate", "Width", "1.8");
    {
        // A second gate in a new document picks up the changed values when it is placed.
        SGateFixture f;
        ASSERT_NE(f.pGate, nullptr);
        EXPECT_EQ(f.pGate->GetSwitchCameraOnNormal(), 1);
        EXPECT_EQ(f.pGate->GetSwitchCameraOnAutoView(), 2);
        EXPECT_EQ(f.pGate->GetSwitchCameraOfMultiView(), 1);
        EXPECT_FLOAT_EQ(f.pGate->GetTransitionTime(), 3.5f);
        EXPECT_FLOAT_EQ(f.pGate->GetWidth(), 1.8f);
        EXPECT_EQ(f.pGate->FormatFloat(1.0f), "1.000000");
        // Reading stops at the first character that is not part of the number, so a unit after it
        // is allowed.
        EXPECT_FLOAT_EQ(f.pGate->ParseFloat("2.25 s"), 2.25f);
    }
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}

TEST(CameraGate, ChangeModeCopiesTheChosenSettingsOfItsOwnCameraOntoTheLoadsCamera)
{
    SGateFixture f;
    CGLCamera* pRiding = f.GateCamera(1);
    CGLElement* pLoad = f.Load(2.0f);
    pLoad->m_fRotationZ = 30.0f;
    ASSERT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
    ASSERT_EQ(pRiding->m_pParentDevice, pLoad);
    // Values unlike those of the change gate's camera, so that copied and kept settings can be
    // told apart afterwards.
    pRiding->SetNearClipRatio(0.25f);
    pRiding->SetMinClipDistance(0.5f);
    pRiding->SetTargetName("OLD_TARGET");

    auto* pChange =
        dynamic_cast<CGLCameraGate*>(f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
    ASSERT_NE(pChange, nullptr);
    pChange->m_nMode = CGLCameraGate::MODE_CHANGE;
    pChange->SetLocalX(7.0f);
    pChange->m_fRotationZ = 45.0f;
    CGLCamera* pModel = dynamic_cast<CGLCamera*>(pChange->GetSlotObject(1));
    ASSERT_NE(pModel, nullptr);
    pModel->SetViewDistance(12.0f);
    pModel->SetNearClipRatio(0.75f);
    pModel->SetMinClipDistance(2.0f);
    pModel->SetTargetName("NEW_TARGET");
    // This one switch covers both the near-clip ratio and the smallest clip distance: the riding
    // camera keeps 0.25 and 0.5.
    pChange->m_bCopyNearClip = 0;

    EXPECT_EQ(pChange->OnLoadPassing(pLoad), 1);
    EXPECT_EQ(pRiding->m_pParentDevice, pLoad) << "the camera rides on";
    double model[16], riding[16];
    pModel->BuildFrameMatrix(model);
    pRiding->BuildFrameMatrix(riding);
    // The riding camera takes over the world pose of the change gate's camera, although its
    // carrier stands and is turned differently.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(riding[i], model[i], 1e-4) << i;
    EXPECT_FLOAT_EQ(pRiding->GetViewDistance(), 12.0f);
    EXPECT_EQ(pRiding->GetTargetName(), "NEW_TARGET");
    EXPECT_FLOAT_EQ(pRiding->GetNearClipRatio(), 0.25f) << "near-clip copy off";
    EXPECT_FLOAT_EQ(pRiding->GetMinClipDistance(), 0.5f);

    // Without cameras of its own a change gate changes nothing.
    pChange->m_bCopyNearClip = 1;
    // Place 1 of the load is taken by the riding camera, so the gate's camera goes to place 2 and
    // leaves the gate empty.
    ASSERT_TRUE(MoveCameraKeepingPose(pModel, pLoad, 2));
    EXPECT_EQ(pChange->OnLoadPassing(pLoad), 0);
    EXPECT_FLOAT_EQ(pRiding->GetNearClipRatio(), 0.25f);
}

// A change or recover gate of child level 1 looks for cameras on what the passing tray carries,
// not on the tray; at level 0 it looks on the tray itself.
TEST(CameraGate, ChangeAndRecoverGatesOfChildLevelOneTestTheCarriedLoads)
{
    struct SCase
    {
        int nMode;
        int nChildLevel;
        int nResult;
    } const aCases[] = {
        {CGLCameraGate::MODE_CHANGE, 1, 1},
        {CGLCameraGate::MODE_CHANGE, 0, 0},
        {CGLCameraGate::MODE_RECOVER, 1, 1},
        {CGLCameraGate::MODE_RECOVER, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << " level " << c.nChildLevel);
        SGateFixture f;
        CGLCamera* pCamera = f.GateCamera(1);
        auto* pTray = new CGLTray;
        f.doc.AddElement(pTray, true);
        CGLElement* pCase = f.Load();
        ASSERT_EQ(pTray->AddBox(pCase), 1);
        // The case is sent through the first gate by itself, which puts the camera on the case and
        // not on the tray around it.
        ASSERT_EQ(f.pGate->OnLoadPassing(pCase), 1);
        ASSERT_EQ(pCamera->m_pParentDevice, pCase);
        pCamera->SetViewDistance(3.0f);

        auto* pSecond = dynamic_cast<CGLCameraGate*>(
            f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
        ASSERT_NE(pSecond, nullptr);
        pSecond->m_nMode = c.nMode;
        pSecond->m_nChildLevel = c.nChildLevel;
        auto* pModel = dynamic_cast<CGLCamera*>(pSecond->GetSlotObject(1));
        ASSERT_NE(pModel, nullptr);
        // 9 against the 3 on the riding camera shows whether a change gate copied its settings.
        pModel->SetViewDistance(9.0f);

        EXPECT_EQ(pSecond->OnLoadPassing(pTray), c.nResult);
        const bool bActed = c.nResult == 1;
        if (c.nMode == CGLCameraGate::MODE_CHANGE)
        {
            EXPECT_EQ(pCamera->m_pParentDevice, pCase);
            EXPECT_FLOAT_EQ(pCamera->GetViewDistance(), bActed ? 9.0f : 3.0f);
        }
        else
        {
            EXPECT_EQ(pCamera->m_pParentDevice, bActed ? static_cast<CGLElement*>(f.pGate) : pCase);
        }
    }
}

// The camera conditions of a recover gate choose which of a load's cameras go home: the number
// text read as a whole number or, as a pattern, matched against the number written out; the name
// compared for equality or matched as a pattern.
TEST(CameraGate, ARecoverGateTakesBackOnlyTheCamerasItsConditionsName)
{
    // Both cameras start on the load. The text "02" is read as 2 and fits the second camera alone;
    // the pattern "[12]" fits the written numbers "1" and "2". Texts whose switch is 0 are
    // ignored, as the last row shows.
    struct SCase
    {
        const char* pszCase;
        int bNumberOn, bNumberRegex;
        const char* pszNumber;
        int bNameOn, bNameRegex;
        bool bNameOfFirst; // the name text is the first camera's name (else the pattern below)
        bool bFirstBack, bSecondBack;
    } const aCases[] = {
        {"number 2", 1, 0, "2", 0, 0, false, false, true},
        {"number 02 read as 2", 1, 0, "02", 0, 0, false, false, true},
        {"number pattern", 1, 1, "[12]", 0, 0, false, true, true},
        {"name of the first", 0, 0, "1", 1, 0, true, true, false},
        {"name pattern", 0, 0, "1", 1, 1, false, true, true},
        {"no condition", 0, 0, "1", 0, 0, false, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SGateFixture f;
        CGLCamera* pFirst = f.GateCamera(1);
        auto* pSecond = dynamic_cast<CGLCamera*>(f.doc.AddCameraToElement(f.pGate));
        ASSERT_NE(pSecond, nullptr);
        ASSERT_EQ(pSecond->GetCameraNo(), 2);
        CGLElement* pLoad = f.Load();
        ASSERT_EQ(f.pGate->OnLoadPassing(pLoad), 1);

        auto* pRecover = dynamic_cast<CGLCameraGate*>(
            f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
        ASSERT_NE(pRecover, nullptr);
        pRecover->m_nMode = CGLCameraGate::MODE_RECOVER;
        pRecover->m_bCameraNumberOn = c.bNumberOn;
        pRecover->m_bCameraNumberRegex = c.bNumberRegex;
        pRecover->m_strCameraNumber = c.pszNumber;
        pRecover->m_bCameraNameOn = c.bNameOn;
        pRecover->m_bCameraNameRegex = c.bNameRegex;
        pRecover->m_strCameraName = c.bNameOfFirst ? pFirst->m_strName : "CAMERA_.*";
        pRecover->ResetForRun(); // the patterns are prepared for the run

        // Each row takes back at least one camera, so the result is 1 throughout; the parents
        // below tell which ones went.
        EXPECT_EQ(pRecover->OnLoadPassing(pLoad), 1);
        EXPECT_EQ(pFirst->m_pParentDevice,
                  c.bFirstBack ? static_cast<CGLElement*>(f.pGate) : pLoad);
        EXPECT_EQ(pSecond->m_pParentDevice,
                  c.bSecondBack ? static_cast<CGLElement*>(f.pGate) : pLoad);
    }
}

// A model saved after the first of at most two hand-outs goes on as the unsaved one: the gate
// hands its camera on to the second matching load and not to the third.
TEST(CameraGate, AModelSavedAfterTheFirstHandOutHandsOutOnlyOnceMore)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "opened again" : "running");
        SGateFixture f;
        f.pGate->m_bContinuous = 1;
        f.pGate->m_bLimit = 1;
        f.pGate->m_nLimit = 2;
        // Names are kept instead of pointers, because the model that runs on may be another
        // document with elements of its own.
        const std::string strCamera = f.GateCamera(1)->m_strName;
        for (int i = 1; i <= 3; ++i)
        {
            auto* pLoad = new CGLElement;
            pLoad->m_strName = "L" + std::to_string(i);
            pLoad->SetLocalX(static_cast<float>(i));
            f.doc.AddElement(pLoad, true);
        }
        ASSERT_EQ(f.pGate->OnLoadPassing(f.doc.FindElementByName("L1")), 1);

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(f.doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pGate = dynamic_cast<CGLCameraGate*>(pRun->FindElementByName(f.pGate->m_strName));
        auto* pCamera = dynamic_cast<CGLCamera*>(pRun->FindElementByName(strCamera));
        ASSERT_NE(pGate, nullptr);
        ASSERT_NE(pCamera, nullptr);
        CGLElement* pSecond = pRun->FindElementByName("L2");
        ASSERT_EQ(pCamera->m_pParentDevice, pRun->FindElementByName("L1"));
        EXPECT_EQ(pGate->OnLoadPassing(pSecond), 1);
        EXPECT_EQ(pCamera->m_pParentDevice, pSecond);
        // The hand-out before saving counts towards the limit: L1 and L2 make two. If the count
        // were lost on opening, L3 would get the camera.
        EXPECT_EQ(pGate->OnLoadPassing(pRun->FindElementByName("L3")), 0);
        EXPECT_EQ(pCamera->m_pParentDevice, pSecond) << "the limit of two is reached";
    }
}

// A gate switched off still takes back the cameras it handed out, but gives none; a camera a load
// holds where the gate's goes, with no owner to go home to, leaves the model; a recover gate
// leaves a camera whose owner is gone on its load and returns no view from it.
TEST(CameraGate, CamerasWithNowhereToGoAndAGateSwitchedOff)
{
    {
        SCOPED_TRACE("switched off");
        SGateFixture f;
        f.pGate->m_bContinuous = 1;
        CGLCamera* pCamera = f.GateCamera(1);
        CGLElement* pFirst = f.Load(1.0f);
        ASSERT_EQ(f.pGate->OnLoadPassing(pFirst), 1);
        f.pGate->m_bPower = 0;
        CGLElement* pSecond = f.Load(2.0f);
        // The result is 0 although the camera moved from the first load back to the gate: taking
        // back does not count as a hand-out.
        EXPECT_EQ(f.pGate->OnLoadPassing(pSecond), 0);
        EXPECT_EQ(pCamera->m_pParentDevice, f.pGate) << "taken back all the same";
        EXPECT_EQ(f.GateCamera(1), pCamera);
        EXPECT_FALSE(Carries(pFirst));
        EXPECT_FALSE(Carries(pSecond));
        f.pGate->m_bPower = 1;
        EXPECT_EQ(f.pGate->OnLoadPassing(pSecond), 1);
        EXPECT_EQ(pCamera->m_pParentDevice, pSecond);
    }
    {
        SCOPED_TRACE("displaced without an owner");
        SGateFixture f;
        CGLElement* pLoad = f.Load(1.0f);
        auto* pHeld = dynamic_cast<CGLCamera*>(f.doc.AddCameraToElement(pLoad));
        ASSERT_NE(pHeld, nullptr);
        ASSERT_EQ(pLoad->GetSlotObject(1), pHeld);
        pHeld->SetOwnerName("NO_SUCH_ELEMENT");
        // Copied before the pass, which deletes the camera; pHeld must not be used after it.
        const std::string strHeld = pHeld->m_strName;
        CGLCamera* pGateCamera = f.GateCamera(1);
        EXPECT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
        EXPECT_EQ(pLoad->GetSlotObject(1), pGateCamera);
        EXPECT_EQ(f.doc.FindElement(strHeld), nullptr) << "deleted from the model";
    }
    {
        SCOPED_TRACE("recovered without an owner");
        SGateFixture f;
        CGLElement* pLoad = f.Load(1.0f);
        auto* pLost = dynamic_cast<CGLCamera*>(f.doc.AddCameraToElement(pLoad));
        ASSERT_NE(pLost, nullptr);
        pLost->SetOwnerName("NO_SUCH_ELEMENT");
        f.pGate->m_nMode = CGLCameraGate::MODE_RECOVER;
        // Switching is turned on so that a return, if one were asked for, would appear in the
        // list; with it off the empty list would prove nothing.
        f.pGate->SetSwitchCameraOnNormal(1);
        // The result is 1 even though the camera stays where it is, so a 1 from a recover gate
        // does not prove that a camera went home.
        EXPECT_EQ(f.pGate->OnLoadPassing(pLoad), 1);
        EXPECT_EQ(pLost->m_pParentDevice, pLoad);
        EXPECT_EQ(pLoad->GetSlotObject(1), pLost);
        EXPECT_TRUE(f.host.m_Calls.empty()) << "no view returns from a camera not taken back";
    }
}
