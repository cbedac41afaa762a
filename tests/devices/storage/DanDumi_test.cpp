#include "../../support/LoadedObjects.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLDanDumi.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A stacking device between an element before it and one after it whose room the test sets.
class DanDumiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pDevice = AddTo<CGLDanDumi>(m_doc, "DANDUMI_");
        m_pNext = AddTo<CRoomElement>(m_doc, "NEXT_", 2.0f);
        m_pPrevious = AddTo<CRoomElement>(m_doc, "PREVIOUS_", -2.0f);
        m_pDevice->m_pNextDevice = m_pNext;
        m_pDevice->m_pPreviousDevice = m_pPrevious;
        m_pNext->m_fRoom = 3.0f;
    }
    CGLElement* Pallet()
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLength(0.8f);
        return p;
    }
    // Steps the device until the test holds or nSteps of dt have passed; answers the time taken.
    template <class F> float StepUntil(F done, float fDt = 0.05f, int nSteps = 2000)
    {
        float t = 0.0f;
        for (int i = 0; i < nSteps && !done(); ++i, t += fDt)
            m_pDevice->TransferStep(fDt, 0, nullptr);
        return t;
    }
    CQoremuDoc m_doc;
    CGLDanDumi* m_pDevice = nullptr;
    CRoomElement* m_pNext = nullptr;
    CRoomElement* m_pPrevious = nullptr;
};
} // namespace

TEST_F(DanDumiTest, StacksOfNLeaveAsOneLoadAndTheLiftTakesArmSpeed)
{
    struct SCase
    {
        int nCount;
        std::size_t nCarried; // pallets the one handed on carries
    };
    for (const SCase& c : {SCase{1, 0}, SCase{2, 1}, SCase{3, 2}})
    {
        SCOPED_TRACE(c.nCount);
        m_pDevice->ResetForRun();
        m_pNext->m_WorkList.clear();
        m_pDevice->SetStackCount(c.nCount);
        std::vector<CGLElement*> pallets;
        for (int i = 0; i < c.nCount; ++i)
        {
            pallets.push_back(Pallet());
            ASSERT_EQ(m_pDevice->AddBox(pallets.back()), 1) << i;
            EXPECT_EQ(m_pDevice->AddBox(Pallet()), 0); // busy until the arm is up again
            if (i + 1 < c.nCount)
            {
                StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_RAISING; });
                // The arm stops where its last lowering step took it, at most one step of
                // 0.05 s below its lowest place: the first lowering starts at 0 and takes one.
                const float h = pallets.back()->GetStackHeight();
                const float fStart = m_pDevice->GetArmHeight();
                EXPECT_LE(fStart, 0.0f);
                EXPECT_GT(fStart, -0.05f * h / 3.0f - 1e-6f);
                if (i == 0)
                {
                    EXPECT_NEAR(fStart, -0.05f * h / 3.0f, 1e-6f);
                }
                // Lifting by a stacking height takes ArmSpeed seconds, whatever the height,
                // from where the arm stands: from below its lowest place a little longer.
                const float t = StepUntil(
                    [&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP; }, 0.01f);
                EXPECT_NEAR(t, 3.0f * (h - fStart) / h, 0.011f);
                EXPECT_GE(m_pDevice->GetArmHeight(), h);
                EXPECT_LT(m_pDevice->GetArmHeight(), h + 0.01f * h / 3.0f + 1e-6f);
            }
        }
        StepUntil([&] { return !m_pNext->m_WorkList.empty(); });
        ASSERT_EQ(m_pNext->m_WorkList.size(), 1u);
        CGLElement* pOut = m_pNext->m_WorkList.front();
        EXPECT_EQ(pOut, pallets.back()); // the last one is the lowest
        EXPECT_EQ(pOut->m_WorkList.size(), c.nCarried);
        EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_IDLE);
        EXPECT_TRUE(m_pDevice->GetWorkList().empty());
        EXPECT_TRUE(m_pDevice->GetWorkList2().empty());
    }
}

TEST_F(DanDumiTest, OnlyPalletsAreTakenAndTheDeckQueuesAndLetsPassThroughPalletsRide)
{
    auto* pBox = new CGLBox(0, 0, 0, "BOX_1", "b", 900, 0.4f, 0.3f, 0.3f, 1, 0, 0, nullptr);
    std::unique_ptr<CGLBox> box(pBox);
    EXPECT_EQ(m_pDevice->AddBox(pBox), 0);
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_IDLE);

    // A pass-through pallet rides over the stop point.
    CGLElement* pRider = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pRider), 1);
    pRider->SetReleaseMark(1);
    m_pNext->m_bAccept = false;
    StepUntil([] { return false; }, 0.05f, 40);
    EXPECT_GT(pRider->GetLocalX(), 0.5f);
    EXPECT_NEAR(pRider->GetLocalX(), 1.0f - 0.4f, 1e-5); // held short of the output end

    // Pallets behind a stopped one queue 0.03 apart, edge to edge.
    m_pDevice->ResetForRun();
    CGLElement* a = Pallet();
    CGLElement* b = Pallet();
    b->SetLength(0.4f);
    a->SetParentDevice(m_pDevice);
    b->SetParentDevice(m_pDevice);
    m_pDevice->GetWorkList().push_back(a);
    m_pDevice->GetWorkList().push_back(b);
    b->SetLocalX(-1.0f);
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER); // nothing grips in the buffering idle
    StepUntil([] { return false; }, 0.05f, 60);
    EXPECT_FLOAT_EQ(a->GetLocalX(), 0.5f);
    EXPECT_NEAR(b->GetLocalX(), 0.5f - 0.4f - 0.03f - 0.2f, 1e-5);
}

TEST_F(DanDumiTest, BufferingPassesAFreeWayAndStacksWhileBlocked)
{
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER);
    m_pDevice->SetStackCount(3);
    m_pDevice->ResetForRun();
    EXPECT_FLOAT_EQ(m_pDevice->GetArmHeight(), 0.1f);
    // The way is free: each pallet passes on alone.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(m_pDevice->AddBox(Pallet()), 1);
        StepUntil([&] { return m_pNext->m_WorkList.size() == static_cast<std::size_t>(i + 1); });
    }
    ASSERT_EQ(m_pNext->m_WorkList.size(), 2u);
    for (CGLElement* p : m_pNext->m_WorkList)
        EXPECT_TRUE(p->m_WorkList.empty());
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_IDLE; });
    StepUntil([] { return false; }, 0.05f, 70); // idle: the cycle timer runs out and stops
    EXPECT_FALSE(m_pDevice->GetCycleTimer().IsRunning());

    // Blocked: the pallet waits at the arm until the cycle timer has run its 3 s.
    m_pNext->m_fRoom = 0.0f;
    CGLElement* pFirst = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pFirst), 1);
    StepUntil([] { return false; }, 0.05f, 58);
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_ENTERING);
    EXPECT_FLOAT_EQ(pFirst->GetLocalX(), 0.5f);
    StepUntil([&] { return m_pDevice->GetState() != CGLDanDumi::STATE_ENTERING; }, 0.05f, 4);
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_LOWERING);
    StepUntil([&] { return !m_pDevice->GetWorkList2().empty(); });
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP; });
    ASSERT_EQ(m_pDevice->GetWorkList2().size(), 1u);
    // A second pallet is stacked under the held one.
    CGLElement* pSecond = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pSecond), 1);
    StepUntil([&] { return m_pDevice->GetWorkList2().size() == 2u; });
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP; });
    EXPECT_EQ(m_pDevice->GetWorkList2().front(), pSecond);
    // The way frees: the lowest leaves first, then the other.
    m_pNext->m_fRoom = 3.0f;
    StepUntil([&] { return m_pNext->m_WorkList.size() == 3u; });
    ASSERT_EQ(m_pNext->m_WorkList.size(), 3u);
    EXPECT_EQ(m_pNext->m_WorkList[2], pSecond);
    StepUntil([&] { return m_pNext->m_WorkList.size() == 4u; });
    ASSERT_EQ(m_pNext->m_WorkList.size(), 4u);
    EXPECT_EQ(m_pNext->m_WorkList[3], pFirst);
}

// The room the device offers at its input end, as the element before it asks, through a stacking
// cycle and in the buffering mode's waiting.
TEST_F(DanDumiTest, TheRoomAtTheInputEndFollowsTheArmCycle)
{
    const auto room = [&] { return m_pDevice->GetFreeRoom(m_pPrevious, nullptr); };
    m_pDevice->SetStackCount(2);
    EXPECT_FLOAT_EQ(room(), 1.0f) << "idle and empty: the whole deck";
    CGLElement* pFirst = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pFirst), 1);
    StepUntil([] { return false; }, 0.05f, 3);
    ASSERT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_ENTERING);
    EXPECT_FLOAT_EQ(room(), pFirst->GetLocalX() - 0.4f) << "behind the entering pallet";
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP; });
    ASSERT_EQ(m_pDevice->GetWorkList2().size(), 1u);
    EXPECT_FLOAT_EQ(room(), 1.0f) << "the arm holds the pallet up: room for the next";
    m_pDevice->SetStackCount(0);
    EXPECT_FLOAT_EQ(room(), 0.0f) << "more pallets held than a stack has";
    m_pDevice->m_pNextDevice = nullptr;
    m_pDevice->SetStackCount(2);
    EXPECT_FLOAT_EQ(room(), 0.0f) << "arm up with nothing after it";
    m_pDevice->m_pNextDevice = m_pNext;

    // Taking stacks apart: while the arm works, the room behind the pallet at the arm, none once
    // the stack is off the deck.
    m_pDevice->ResetForRun();
    m_pDevice->SetStackMode(CGLDanDumi::MODE_UNSTACK);
    EXPECT_FLOAT_EQ(room(), 1.0f);
    ASSERT_EQ(m_pDevice->AddBox(Pallet()), 1);
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_DOWN; });
    EXPECT_NEAR(room(), 0.5f - 0.4f, 1e-6f);
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_RAISING; });
    ASSERT_TRUE(m_pDevice->GetWorkList().empty());
    EXPECT_FLOAT_EQ(room(), 0.0f);

    // Buffering with the way ahead blocked and a full held stack: room while nothing waits
    // before the device, none while a pallet waits that the next element has no room for.
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER);
    m_pDevice->SetStackCount(1);
    m_pDevice->ResetForRun();
    m_pNext->m_fRoom = 0.0f;
    ASSERT_EQ(m_pDevice->AddBox(Pallet()), 1);
    StepUntil(
        [&]
        {
            return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP &&
                   !m_pDevice->GetWorkList2().empty();
        });
    ASSERT_EQ(m_pDevice->GetWorkList2().size(), 1u);
    EXPECT_FLOAT_EQ(room(), 1.0f) << "nothing waits before the device";
    CGLElement* pWaiting = Pallet();
    m_pPrevious->m_WorkList.push_back(pWaiting);
    EXPECT_FLOAT_EQ(room(), 0.0f) << "the waiting pallet could not leave after it";
    m_pNext->m_fRoom = 3.0f;
    EXPECT_FLOAT_EQ(room(), 1.0f) << "the waiting pallet would fit ahead";
    m_pPrevious->m_WorkList.clear();
    m_doc.RemoveElement(pWaiting, 1);
}

TEST_F(DanDumiTest, RecordsRoundTripAndVersionThreeCarriesTwoWords)
{
    m_pDevice->SetStackCount(4);
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER);
    m_pDevice->SetArmSpeed(2.5f);
    m_pDevice->SetForm2(2);
    std::unique_ptr<CGLDanDumi> pCopy(RoundTrip<CGLDanDumi>(m_pDevice, nullptr, true));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetStackCount(), 4);
    EXPECT_EQ(pCopy->GetStackMode(), CGLDanDumi::MODE_BUFFER);
    EXPECT_FLOAT_EQ(pCopy->GetArmSpeed(), 2.5f);
    EXPECT_EQ(pCopy->GetForm2(), 2);

    // A version 3 record: the same head, the timer, two more words; no arm or state words.
    CArchive out;
    out.WriteObject(m_pDevice);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    // The device's part after the timer is arm up, arm down, arm height and state (16 bytes);
    // a device holding no stack being taken apart writes no more.
    std::vector<std::uint8_t> old(bytes.begin(), bytes.end() - 16);
    for (const std::int32_t n : {7, 8})
        old.insert(old.end(), reinterpret_cast<const std::uint8_t*>(&n),
                   reinterpret_cast<const std::uint8_t*>(&n) + 4);
    // The version word is the first word of the device's part: find it after the element's.
    CArchive probe;
    probe.WriteObject(pCopy.get());
    std::size_t nAt = 0;
    for (std::size_t i = 0; i + 8 <= old.size(); ++i)
    {
        std::int32_t v = 0, n = 0;
        std::memcpy(&v, &old[i], 4);
        std::memcpy(&n, &old[i + 4], 4);
        if (v == CGLDanDumi::DANDUMI_VERSION && n == 4)
            nAt = i;
    }
    ASSERT_GT(nAt, 0u);
    const std::int32_t nThree = 3;
    std::memcpy(&old[nAt], &nThree, 4);
    CArchive in(old);
    std::unique_ptr<CGLDanDumi> pOld(
        static_cast<CGLDanDumi*>(in.ReadObject(RUNTIME_CLASS(CGLDanDumi))));
    LeaveLoadedToTest(in, {pOld.get()});
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(pOld->GetArmHeight(), 0.1f);
    EXPECT_EQ(pOld->GetStackCount(), 4);

    // A damaged state word is refused as an archive error.
    std::vector<std::uint8_t> bad = bytes;
    const std::int32_t nState = 99;
    std::memcpy(&bad[bad.size() - 4], &nState, 4);
    CArchive badIn(bad);
    EXPECT_THROW(badIn.ReadObject(RUNTIME_CLASS(CGLDanDumi)), CArchiveException);
    LeaveLoadedToTest(badIn);
}

// A stacking device whose stack being taken apart the test sets (the step opens it in the step
// that takes it, so a record catches it only between the two).
class CHeldStackDevice : public CGLDanDumi
{
public:
    void HoldStack(CGLElement* p) { m_pPendingStack = p; }
};

// The device is saved as the format's version 5 record, ending with its state; only
// one holding a stack that it takes apart adds the stack (version 6), and only one whose arm is
// on its way adds the height it travels (version 7).
TEST_F(DanDumiTest, TheStackBeingTakenApartIsKeptInTheRecord)
{
    CHeldStackDevice device;
    device.SetStackMode(CGLDanDumi::MODE_UNSTACK);
    // The version word is the first word of the device's part, before its stack count (4).
    device.SetStackCount(4);
    auto versionAt = [](const std::vector<std::uint8_t>& bytes, std::int32_t nVersion)
    {
        std::uint8_t aWords[8] = {0, 0, 0, 0, 4, 0, 0, 0};
        std::memcpy(aWords, &nVersion, 4);
        return static_cast<std::size_t>(
            std::search(bytes.begin(), bytes.end(), aWords, aWords + 8) - bytes.begin());
    };
    {
        CArchive out;
        out.WriteObject(&device);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        const std::size_t nAt = versionAt(bytes, 5);
        ASSERT_LT(nAt, bytes.size());
        EXPECT_EQ(versionAt(bytes, 6), bytes.size());
        CArchive in(bytes);
        std::unique_ptr<CGLDanDumi> pRest(
            static_cast<CGLDanDumi*>(in.ReadObject(RUNTIME_CLASS(CGLDanDumi))));
        ASSERT_NE(pRest, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pRest->GetPendingStack(), nullptr);
        // A record newer than the one that holds the arm's height is refused, naming both
        // versions.
        bytes[nAt] = 8;
        CArchive newer(bytes);
        try
        {
            delete newer.ReadObject(RUNTIME_CLASS(CGLDanDumi));
            ADD_FAILURE() << "a version 8 record was read";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_NE(std::string(e.what()).find(
                          "a CGLDanDumi record of version 8; this program reads up to version 7."),
                      std::string::npos)
                << e.what();
        }
        LeaveLoadedToTest(newer);
    }
    CGLElement* pStack = Pallet();
    pStack->AddBox(Pallet());
    ASSERT_EQ(pStack->m_WorkList.size(), 1u);
    device.HoldStack(pStack);
    {
        CArchive out;
        out.WriteObject(&device);
        EXPECT_LT(versionAt(out.GetBuffer(), 6), out.GetBuffer().size());
    }
    std::unique_ptr<CGLDanDumi> pCopy(RoundTrip<CGLDanDumi>(&device));
    device.HoldStack(nullptr);
    ASSERT_NE(pCopy, nullptr);
    CGLElement* pRead = pCopy->GetPendingStack();
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetName(), pStack->GetName());
    ASSERT_EQ(pRead->m_WorkList.size(), 1u);
    // Stepped, the read device opens the stack: its pallet goes to the arm, the emptied one out.
    pCopy->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pCopy->GetPendingStack(), nullptr);
    EXPECT_EQ(pCopy->GetOutgoingLoad(), pRead);
    EXPECT_EQ(pCopy->GetWorkList2().size(), 1u);
    CGLElement* pCarried = pCopy->GetWorkList2().front();
    pCopy->GetWorkList2().clear();
    pCopy->m_pHeldObject1 = nullptr;
    delete pCarried;
    delete pRead;

    // A stack that is not a pallet makes the record damaged.
    CGLElement* pNotPallet = m_pNext;
    device.HoldStack(pNotPallet);
    CArchive out;
    out.WriteObject(&device);
    device.HoldStack(nullptr);
    CArchive in(out.GetBuffer());
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLDanDumi)), CArchiveException);
    for (CObject* p : in.GetLoadedObjects())
        delete p;
}

TEST_F(DanDumiTest, EndsAndJointsFollowTheDeviceAndItsFrameIsCapturedWhenItMoves)
{
    m_pDevice->SetLength(1.6f);
    m_pDevice->SetHeight(0.5f);
    m_pDevice->SetPosition(2.0f, 0.25f, 1.0f);
    m_pDevice->SetRotationZ(90.0f);
    float a[3] = {};
    ASSERT_EQ(m_pDevice->GetInletEnd(0, &a[0], &a[1], &a[2]), 1);
    const float aIn[3] = {a[0], a[1], a[2]};
    ASSERT_EQ(m_pDevice->GetOutletEnd(0, &a[0], &a[1], &a[2]), 1);
    const float aOut[3] = {a[0], a[1], a[2]};
    // Turned by 90 degrees the deck runs from +Y to -Y; the ends stand at deck height.
    for (const auto& [pszWhat, pPoint, x, z, y] :
         {std::tuple{"input end", aIn, 2.0f, 0.75f, 1.8f},
          std::tuple{"output end", aOut, 2.0f, 0.75f, 0.2f}})
    {
        SCOPED_TRACE(pszWhat);
        EXPECT_NEAR(pPoint[0], x, 1e-5f);
        EXPECT_NEAR(pPoint[1], z, 1e-5f);
        EXPECT_NEAR(pPoint[2], y, 1e-5f);
    }
    // The turn values: rotation order, tilt, heading, elevation.
    float afTurn[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_EQ(m_pDevice->GetOutletGeometry(&a[0], &a[1], &a[2], afTurn), 1);
    EXPECT_FLOAT_EQ(a[0], 0.8f);
    EXPECT_FLOAT_EQ(a[1], 0.5f);
    EXPECT_FLOAT_EQ(afTurn[0], 0.0f);
    EXPECT_FLOAT_EQ(afTurn[2], 0.0f);
    ASSERT_EQ(m_pDevice->GetInletGeometry(&a[0], &a[1], &a[2], afTurn), 1);
    EXPECT_FLOAT_EQ(a[0], -0.8f);
    EXPECT_FLOAT_EQ(afTurn[0], 0.0f);
    EXPECT_FLOAT_EQ(afTurn[2], 180.0f);
    // The frame was captured by the moves, without a draw: its origin is the device's position.
    float fX = 0, fZ = 0, fY = 0;
    m_pDevice->GetPointFrame().LocalToReferenceF(nullptr, 0.0, 0.0, 0.0, fX, fZ, fY);
    EXPECT_NEAR(fX, 2.0f, 1e-5f);
    EXPECT_NEAR(fZ, 0.25f, 1e-5f);
    EXPECT_NEAR(fY, 1.0f, 1e-5f);
    // Moved by the editor's drag, the frame follows.
    m_pDevice->MoveBy(1.0f, 0.0f, -0.5f);
    m_pDevice->GetPointFrame().LocalToReferenceF(nullptr, 0.0, 0.0, 0.0, fX, fZ, fY);
    EXPECT_NEAR(fX, 3.0f, 1e-5f);
    EXPECT_NEAR(fY, 0.5f, 1e-5f);
    m_pDevice->MoveBy(-1.0f, 0.0f, 0.5f);
    // And again when read from a record.
    std::unique_ptr<CGLDanDumi> pCopy(RoundTrip<CGLDanDumi>(m_pDevice, nullptr, true));
    ASSERT_NE(pCopy, nullptr);
    pCopy->AfterLoad();
    pCopy->GetPointFrame().LocalToReferenceF(nullptr, 0.0, 0.0, 0.0, fX, fZ, fY);
    EXPECT_NEAR(fX, 2.0f, 1e-5f);
    EXPECT_NEAR(fY, 1.0f, 1e-5f);
}

// Every point query answers from the reference points at deck height: the centre, the input end
// and the output end; linking asks for the output end. Each end has joint 0 only.
TEST_F(DanDumiTest, PointQueriesAnswerTheDeckEndsAndCentre)
{
    m_pDevice->SetLength(1.6f);
    m_pDevice->SetHeight(0.5f);
    m_pDevice->SetPosition(2.0f, 0.25f, 1.0f);
    m_pDevice->SetRotationZ(90.0f);
    CGLElement* p = m_pDevice;
    float a[5][3] = {};
    p->GetLabelPosition(&a[0][0], &a[0][1], &a[0][2]);
    p->GetBoxMin(&a[1][0], &a[1][1], &a[1][2]);
    p->GetBoxMax(&a[2][0], &a[2][1], &a[2][2]);
    EXPECT_EQ(p->GetPosition(0, &a[3][0], &a[3][1], &a[3][2]), 1);
    EXPECT_EQ(p->GetEndPosition(0, &a[4][0], &a[4][1], &a[4][2]), 1);
    const float expected[5][3] = {{2.0f, 0.75f, 1.0f},
                                  {2.0f, 0.75f, 1.8f},
                                  {2.0f, 0.75f, 0.2f},
                                  {2.0f, 0.75f, 0.2f},
                                  {2.0f, 0.75f, 1.8f}};
    const char* apszWhat[5] = {"centre", "box min", "box max", "position", "end position"};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(apszWhat[i]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[i][k], expected[i][k], 1e-5f);
    }
    // The world position is the output end's: x, height, z.
    EXPECT_NEAR(p->GetWorldPositionX(), 2.0f, 1e-5f);
    EXPECT_NEAR(p->GetWorldPositionZ(), 0.75f, 1e-5f);
    EXPECT_NEAR(p->GetWorldPositionY(), 0.2f, 1e-5f);
    float x = 0, z = 0, y = 0, afTurn[4] = {};
    EXPECT_EQ(p->GetOutletGeometryOfKind(0, &x, &z, &y, afTurn), 1);
    EXPECT_EQ(p->GetInletGeometryOfKind(0, &x, &z, &y, afTurn), 1);
    EXPECT_EQ(p->GetOutletGeometryOfKind(1, &x, &z, &y, afTurn), 0);
    EXPECT_EQ(p->GetInletGeometryOfKind(1, &x, &z, &y, afTurn), 0);
    // No connections of its own, and a layout change leaves it as it is, answered "done".
    int nIn = -1, nOut = -1;
    EXPECT_TRUE(p->GetConnectionCounts(&nIn, &nOut));
    EXPECT_EQ(nIn, 0);
    EXPECT_EQ(nOut, 0);
    EXPECT_EQ(p->InitializeDeviceLink(), 1);
    EXPECT_NEAR(p->GetLength(), 1.6f, 1e-6f);
    // The speed query answers the transport speed.
    m_pDevice->SetElementSpeed(0.75f);
    EXPECT_FLOAT_EQ(p->GetCurrentSpeed(), 0.75f);
}

// By name (outside links, instruction commands, the property-list export) the device offers the
// element's common set and nothing of its own: its side bars, arm speed, Form2 and arrow are set
// on its property sheet.
TEST_F(DanDumiTest, ByNameItOffersTheElementsCommonSetOnly)
{
    CPropertyList common;
    BuildCommonProperties(common);
    std::vector<std::string> expected, names;
    for (CGLElementParamProperty* p : common)
        expected.push_back(p->GetName());
    for (CGLElementParamProperty* p : GetClassProperties(m_pDevice))
        names.push_back(p->GetName());
    EXPECT_EQ(names, expected);
    for (const char* psz : {"SideBarLength", "ArmSpeed", "Form2", "Arrow"})
        EXPECT_EQ(FindPropertyByName(m_pDevice, psz), nullptr) << psz;
    std::string strGlobal, strLocal;
    BuildPropertyLines(m_pDevice, strGlobal, strLocal);
    EXPECT_EQ(strLocal, "") << "no LOCAL line of its own";
}

namespace
{
// A document that keeps what is traced, with its severity and kind.
class CArrivalTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Entries.emplace_back(strText, nSeverity, nKind, pElement);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::tuple<std::string, int, int, const CGLElement*>> m_Entries;
};
} // namespace

// An accepted pallet is traced as an arrival: information (severity 0) of kind ARRIVE (1),
// its name followed by " arrived at here.", with the device as the element.
TEST(DanDumiTrace, AnAcceptedPalletIsTracedAsAnArrival)
{
    CArrivalTraceDoc doc;
    auto* pDevice = AddTo<CGLDanDumi>(doc, "DANDUMI_");
    CGLElement* pPallet = doc.CreatePallet();
    doc.m_Entries.clear();
    ASSERT_EQ(pDevice->AddBox(pPallet), 1);
    ASSERT_EQ(doc.m_Entries.size(), 1u);
    EXPECT_EQ(doc.m_Entries.front(), std::make_tuple(pPallet->GetName() + " arrived at here.", 0, 1,
                                                     static_cast<const CGLElement*>(pDevice)));
}

TEST(DanDumiDefaults, SectionHoldsTheArmSpeedAsMoveSpeed)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[DanDumi]\nMoveSpeed=4.5\n");
    SetProfileFileName(strProfile);
    {
        CGLDanDumi device;
        EXPECT_FLOAT_EQ(device.GetArmSpeed(), 4.5f);
        EXPECT_FLOAT_EQ(device.GetSideBarHeight(), 1.5f);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz : {"Speed=60", "SideBarLength=0.600000", "Form_2=1", "Arrow="})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    SetProfileFileName("");
}

// A key missing from the section is filled in with the device's own value, the arrow included.
TEST(DanDumiDefaults, AMissingArrowKeyIsWrittenWithTheDevicesOwnFlag)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[DanDumi]\nMoveSpeed=4.5\n");
    SetProfileFileName(strProfile);
    {
        std::unique_ptr<CGLDanDumi> pDevice;
        {
            CNoTypeDefaults none; // made as with Ctrl held: the section is left as it is
            pDevice = std::make_unique<CGLDanDumi>();
        }
        pDevice->SetArrow(0);
        pDevice->ExchangeProfileDefaults(0);
        EXPECT_EQ(pDevice->GetArrow(), 0);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(strText.find("Arrow=FALSE"), std::string::npos) << strText;
    SetProfileFileName("");
}

// A stacking cycle of two, state by state, as each arrival and each arm move follows the one
// before; the lift takes ArmSpeed seconds whatever the pallet's stacking height.
TEST_F(DanDumiTest, AStackOfTwoRunsTheArmCycleStateByState)
{
    using D = CGLDanDumi;
    for (const float fDeck : {0.07f, 0.3f})
    {
        SCOPED_TRACE(fDeck);
        m_pDevice->ResetForRun();
        m_pNext->m_WorkList.clear();
        m_pDevice->SetStackCount(2);
        std::vector<int> states{m_pDevice->GetState()};
        const auto record = [&]
        {
            if (m_pDevice->GetState() != states.back())
                states.push_back(m_pDevice->GetState());
        };
        std::vector<CGLElement*> pallets;
        float fLift = 0.0f;
        for (int i = 0; i < 2; ++i)
        {
            auto* pPallet = static_cast<CGLPallet*>(Pallet());
            pPallet->SetDeckHeight(fDeck);
            pallets.push_back(pPallet);
            ASSERT_EQ(m_pDevice->AddBox(pPallet), 1) << i;
            record();
            StepUntil(
                [&]
                {
                    record();
                    if (m_pDevice->GetState() == D::STATE_RAISING)
                        fLift += 0.01f;
                    return (i == 0 && m_pDevice->GetState() == D::STATE_ARM_UP) ||
                           !m_pNext->m_WorkList.empty();
                },
                0.01f, 4000);
        }
        EXPECT_EQ(states, (std::vector<int>{D::STATE_IDLE, D::STATE_ENTERING, D::STATE_LOWERING,
                                            D::STATE_ARM_DOWN, D::STATE_RAISING, D::STATE_ARM_UP,
                                            D::STATE_ENTERING, D::STATE_LOWERING, D::STATE_ARM_DOWN,
                                            D::STATE_IDLE}));
        EXPECT_NEAR(fLift, 3.0f, 0.02f);
        ASSERT_EQ(m_pNext->m_WorkList.size(), 1u);
        EXPECT_EQ(m_pNext->m_WorkList.front(), pallets[1]);
        EXPECT_EQ(pallets[1]->m_WorkList, (CElementList{pallets[0]}));
    }
}

// Buffering in front of a blocked way: up to N pallets are stacked, a further one waits on the
// deck; when the way frees, the one on the deck leaves, then the held ones one at a time, lowest
// first, while the arm holds the rest up as long as a load waits before the device.
TEST_F(DanDumiTest, BufferingHoldsUpToNAndReleasesLowestFirstOnceNothingWaitsBefore)
{
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER);
    m_pDevice->SetStackCount(2);
    m_pDevice->ResetForRun();
    m_pNext->m_fRoom = 0.0f;
    std::vector<CGLElement*> pallets;
    for (int i = 0; i < 3; ++i)
    {
        pallets.push_back(Pallet());
        StepUntil([&] { return m_pDevice->GetFreeRoom(m_pPrevious, nullptr) >= 0.8f; });
        ASSERT_EQ(m_pDevice->AddBox(pallets.back()), 1) << i;
        StepUntil([] { return false; }, 0.05f, 300);
    }
    EXPECT_EQ(m_pDevice->GetWorkList2(), (CElementList{pallets[1], pallets[0]}));
    EXPECT_EQ(m_pDevice->GetWorkList(), (CElementList{pallets[2]}));
    EXPECT_FLOAT_EQ(pallets[2]->GetLocalX(), 0.5f);
    EXPECT_FLOAT_EQ(m_pDevice->GetFreeRoom(m_pPrevious, nullptr), 0.1f);

    CGLElement* pWaiting = Pallet();
    m_pPrevious->m_WorkList.push_back(pWaiting);
    m_pNext->m_fRoom = 3.0f;
    StepUntil([] { return false; }, 0.05f, 400);
    EXPECT_EQ(m_pNext->m_WorkList, (CElementList{pallets[2]})) << "the held stack stays up";
    EXPECT_EQ(m_pDevice->GetWorkList2().size(), 2u);
    m_pPrevious->m_WorkList.clear();
    m_doc.RemoveElement(pWaiting, 1);
    StepUntil([&] { return m_pNext->m_WorkList.size() == 2u; });
    EXPECT_EQ(m_pNext->m_WorkList, (CElementList{pallets[2], pallets[1]}));
    EXPECT_EQ(m_pDevice->GetWorkList2(), (CElementList{pallets[0]}));
    StepUntil([&] { return m_pNext->m_WorkList.size() == 3u; });
    EXPECT_EQ(m_pNext->m_WorkList, (CElementList{pallets[2], pallets[1], pallets[0]}));
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_IDLE; });
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_IDLE);
}

// Its property sheet: the standard set without BarCode, the deck sizes in the leading group, the
// side-bar sizes in a group of their own, the arrow, the arm speed, and Form2 after Form.
TEST_F(DanDumiTest, ItsSheetCarriesItsOwnSettings)
{
    CPropertyList list;
    m_pDevice->GetStandardProperties(list);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Dimention", "Position", "Rotate", "Color1",
                                               "Color2", "Color3", "Speed", "Power", "Lock",
                                               "Visible", "Form", "Form2", "Layer", "Floor",
                                               "Translucent", "SideBar", "Arrow", "ArmSpeed"}));
    const int nBar = list.Find("SideBar");
    ASSERT_GE(nBar, 0);
    auto& bar = static_cast<CGLElementParamPropertyGroup*>(list.GetAt(nBar))->GetChildren();
    ASSERT_EQ(bar.GetCount(), 3);
    const float afSet[3] = {0.9f, 1.2f, 0.05f};
    for (int i = 0; i < 3; ++i)
        bar.GetAt(i)->FromString(m_pDevice, std::to_string(afSet[i]), "");
    EXPECT_FLOAT_EQ(m_pDevice->GetSideBarLength(), 0.9f);
    EXPECT_FLOAT_EQ(m_pDevice->GetSideBarHeight(), 1.2f);
    EXPECT_FLOAT_EQ(m_pDevice->GetSideBarWidth(), 0.05f);
}

// An arm speed of 0 entered on the sheet moves the arm at once instead of dividing by zero: each
// lowering and each lift takes one step, the arm stops at its lowest place and at the pallet's
// stacking height, and stacks still leave whole.
TEST_F(DanDumiTest, AnArmSpeedOfZeroMovesTheArmInOneStep)
{
    CPropertyList list;
    m_pDevice->GetStandardProperties(list);
    const int nSpeed = list.Find("ArmSpeed");
    ASSERT_GE(nSpeed, 0);
    list.GetAt(nSpeed)->FromString(m_pDevice, "0", "");
    ASSERT_FLOAT_EQ(m_pDevice->GetArmSpeed(), 0.0f);
    m_pDevice->SetStackCount(2);
    CGLElement* pFirst = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pFirst), 1);
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_LOWERING; });
    m_pDevice->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_ARM_DOWN);
    EXPECT_FLOAT_EQ(m_pDevice->GetArmHeight(), 0.0f);
    m_pDevice->TransferStep(0.05f, 0, nullptr); // the pallet goes to the arm
    ASSERT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_RAISING);
    m_pDevice->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_ARM_UP);
    EXPECT_FLOAT_EQ(m_pDevice->GetArmHeight(), pFirst->GetStackHeight());

    CGLElement* pSecond = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pSecond), 1);
    StepUntil([&] { return !m_pNext->m_WorkList.empty(); });
    ASSERT_EQ(m_pNext->m_WorkList, (CElementList{pSecond}));
    EXPECT_EQ(pSecond->m_WorkList, (CElementList{pFirst}));
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_IDLE);
}

// The run reset takes every pallet the device holds out of the model, wherever it is (on the
// deck, held by the arm, or leaving with the pallets it carries), and brings the arm to its rest:
// at the bottom, or held up a little with its cycle time stopped when buffering.
TEST_F(DanDumiTest, TheRunResetTakesEveryPalletItHoldsOutOfTheModel)
{
    using D = CGLDanDumi;
    m_pNext->m_bAccept = false;
    struct SCase
    {
        int nMode;
        float fRest; // the arm's height after the reset
    };
    for (const SCase& c : {SCase{D::MODE_STACK, 0.0f}, SCase{D::MODE_BUFFER, 0.1f}})
    {
        SCOPED_TRACE(c.nMode);
        m_pDevice->SetStackMode(c.nMode);
        m_pDevice->SetStackCount(c.nMode == D::MODE_STACK ? 2 : 3);
        m_doc.OnSimulationReset();
        m_pNext->m_fRoom = c.nMode == D::MODE_STACK ? 3.0f : 0.0f;
        std::vector<std::string> names;
        for (int i = 0; i < 2; ++i)
        {
            CGLElement* pPallet = Pallet();
            names.push_back(pPallet->GetName());
            StepUntil([&] { return m_pDevice->GetFreeRoom(m_pPrevious, nullptr) >= 0.8f; });
            ASSERT_EQ(m_pDevice->AddBox(pPallet), 1) << i;
            // Buffering, the second pallet is taken out while it rides the deck.
            StepUntil([] { return false; }, 0.05f, i == 1 && c.nMode == D::MODE_BUFFER ? 5 : 200);
        }
        if (c.nMode == D::MODE_STACK)
        {
            // The stack is complete and cannot leave: the lowest carries the other.
            ASSERT_NE(m_pDevice->GetOutgoingLoad(), nullptr);
            EXPECT_EQ(m_pDevice->GetOutgoingLoad()->GetWorkList().size(), 1u);
        }
        else
        {
            // One held up by the arm, the other on the deck below it.
            ASSERT_EQ(m_pDevice->GetWorkList2().size(), 1u);
            ASSERT_EQ(m_pDevice->GetWorkList().size(), 1u);
            EXPECT_TRUE(m_pDevice->GetCycleTimer().IsRunning());
        }
        m_doc.OnSimulationReset();
        for (const std::string& strName : names)
            EXPECT_EQ(m_doc.FindElement(strName), nullptr) << strName;
        EXPECT_EQ(m_pDevice->GetOutgoingLoad(), nullptr);
        EXPECT_TRUE(m_pDevice->GetWorkList().empty());
        EXPECT_TRUE(m_pDevice->GetWorkList2().empty());
        EXPECT_EQ(m_pDevice->GetState(), D::STATE_IDLE);
        EXPECT_FLOAT_EQ(m_pDevice->GetTargetHeight(), 0.0f);
        EXPECT_FLOAT_EQ(m_pDevice->GetArmHeight(), c.fRest);
        if (c.nMode == D::MODE_BUFFER)
        {
            EXPECT_FALSE(m_pDevice->GetCycleTimer().IsRunning());
            EXPECT_EQ(m_pDevice->GetArmUp(), 1);
            EXPECT_EQ(m_pDevice->GetArmDown(), 0);
        }
    }
}

// A pallet deleted from the model leaves the place it had on the device; once the arm holds
// nothing and the deck is clear, the buffering device takes the next pallet.
TEST_F(DanDumiTest, ADeletedPalletLeavesTheDevice)
{
    m_pDevice->SetStackMode(CGLDanDumi::MODE_BUFFER);
    m_pDevice->SetStackCount(3);
    m_doc.OnSimulationReset();
    m_pNext->m_fRoom = 0.0f;
    CGLElement* pHeld = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pHeld), 1);
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP; });
    CGLElement* pDeck = Pallet();
    ASSERT_EQ(m_pDevice->AddBox(pDeck), 1);
    StepUntil([] { return false; }, 0.05f, 5);
    ASSERT_EQ(m_pDevice->GetWorkList2(), (CElementList{pHeld}));
    ASSERT_EQ(m_pDevice->GetWorkList(), (CElementList{pDeck}));

    m_doc.RemoveElement(pDeck, 1);
    EXPECT_TRUE(m_pDevice->GetWorkList().empty());
    EXPECT_EQ(m_pDevice->GetWorkList2(), (CElementList{pHeld}));
    StepUntil([&] { return m_pDevice->GetState() == CGLDanDumi::STATE_ARM_UP; });
    m_doc.RemoveElement(pHeld, 1);
    EXPECT_TRUE(m_pDevice->GetWorkList2().empty());
    StepUntil([] { return false; }, 0.05f, 20);
    EXPECT_EQ(m_pDevice->AddBox(Pallet()), 1);

    // The way ahead frees but the next element takes nothing: the pallet leaving is deleted.
    m_pNext->m_fRoom = 3.0f;
    m_pNext->m_bAccept = false;
    StepUntil([&] { return m_pDevice->GetOutgoingLoad() != nullptr; });
    ASSERT_NE(m_pDevice->GetOutgoingLoad(), nullptr);
    m_doc.RemoveElement(m_pDevice->GetOutgoingLoad(), 1);
    EXPECT_EQ(m_pDevice->GetOutgoingLoad(), nullptr);
    StepUntil([] { return false; }, 0.05f, 20);
    EXPECT_EQ(m_pDevice->GetOutgoingLoad(), nullptr);
}

// Placed by its creation command, the device is named by its prefix and starts with its own
// defaults: a 1 m square deck at 0.7 m, stacks of five, the arm taking 3 s per lift.
TEST(DanDumiPlacement, ThePlacementCommandMakesADeviceWithItsDefaults)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 2.0, 0.0, 3.0);
    ASSERT_TRUE(doc.OnCreationCommand(33721u));
    doc.ExecutePlacement();
    CElementList made;
    doc.GetElementsOfClass(made, RUNTIME_CLASS(CGLDanDumi));
    ASSERT_EQ(made.size(), 1u);
    auto* p = static_cast<CGLDanDumi*>(made.front());
    EXPECT_EQ(p->GetName().rfind("DANDUMI_", 0), 0u) << p->GetName();
    EXPECT_FLOAT_EQ(p->GetPositionX(), 2.0f);
    EXPECT_FLOAT_EQ(p->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.7f);
    EXPECT_FLOAT_EQ(p->GetSpeed(), 1.0f);
    EXPECT_EQ(p->GetForm(), 0);
    EXPECT_EQ(p->GetForm2(), 0);
    const float aColors[3][3] = {{0.3f, 0.6f, 0.3f}, {0.4f, 0.4f, 0.7f}, {0.7f, 0.7f, 0.6f}};
    const float aDrawn[3][3] = {{p->m_fColor1R, p->m_fColor1G, p->m_fColor1B},
                                {p->m_fColor2R, p->m_fColor2G, p->m_fColor2B},
                                {p->m_fColor3R, p->m_fColor3G, p->m_fColor3B}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(aDrawn[i][k], aColors[i][k]) << "colour " << i + 1 << "," << k;
    EXPECT_EQ(p->GetStackCount(), 5);
    EXPECT_EQ(p->GetStackMode(), CGLDanDumi::MODE_STACK);
    EXPECT_FLOAT_EQ(p->GetArmSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(p->GetSideBarLength(), 0.6f);
    EXPECT_FLOAT_EQ(p->GetSideBarHeight(), 1.5f);
    EXPECT_FLOAT_EQ(p->GetSideBarWidth(), 0.1f);
    EXPECT_EQ(p->GetState(), CGLDanDumi::STATE_IDLE);
    EXPECT_FLOAT_EQ(p->GetArmHeight(), 0.0f);
    EXPECT_EQ(p->GetArmUp(), 1);
    EXPECT_EQ(p->GetArmDown(), 0);
    EXPECT_FALSE(p->GetCycleTimer().IsRunning());
    EXPECT_DOUBLE_EQ(p->GetCycleTimer().GetLimit(), 3.0);
}

// A full stack with nothing after the device waits at the arm, lowered onto the last pallet, and
// takes no further pallet; once a next element is joined the stack leaves whole.
TEST_F(DanDumiTest, AFullStackWithNothingAfterItWaitsAtTheArm)
{
    m_pDevice->m_pNextDevice = nullptr;
    m_pDevice->SetStackCount(2);
    std::vector<CGLElement*> pallets;
    for (int i = 0; i < 2; ++i)
    {
        pallets.push_back(Pallet());
        StepUntil([&] { return m_pDevice->GetFreeRoom(m_pPrevious, nullptr) >= 0.8f; }, 0.05f, 400);
        ASSERT_EQ(m_pDevice->AddBox(pallets.back()), 1) << i;
    }
    StepUntil([] { return false; }, 0.05f, 400);
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_ARM_DOWN);
    EXPECT_EQ(m_pDevice->GetWorkList2(), (CElementList{pallets[1], pallets[0]}));
    EXPECT_EQ(m_pDevice->GetOutgoingLoad(), nullptr);
    EXPECT_FLOAT_EQ(m_pDevice->GetFreeRoom(m_pPrevious, nullptr), 0.0f);
    EXPECT_EQ(m_pDevice->AddBox(Pallet()), 0);

    m_pDevice->m_pNextDevice = m_pNext;
    StepUntil([&] { return !m_pNext->m_WorkList.empty(); });
    ASSERT_EQ(m_pNext->m_WorkList, (CElementList{pallets[1]}));
    EXPECT_EQ(pallets[1]->m_WorkList, (CElementList{pallets[0]}));
    EXPECT_EQ(m_pDevice->GetState(), CGLDanDumi::STATE_IDLE);
}
