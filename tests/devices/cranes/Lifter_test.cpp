#include "data/JobRecords.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "tests/support/FindElements.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestElements.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A job manager stand-in: keeps the job texts it was sent.
class CJobTexts : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &testclasses::kJobManager; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool bAtHead) override
    {
        m_Texts.push_back(pJob->m_strLocation);
        m_Jobs.push_back({pJob->m_strRequesterName, pJob->m_strLoadName, pJob->m_nJobKind,
                          pJob->m_nPriority, pJob->m_strJobRequestGroup, bAtHead});
        delete pJob;
    }
    struct SJob
    {
        std::string strRequester, strLoad;
        int nKind, nPriority;
        std::string strGroup;
        bool bAtHead;
    };
    std::vector<std::string> m_Texts;
    std::vector<SJob> m_Jobs;
};

// A document on four floors at 0, 3, 6 and 9 m.
class LifterTest : public ::testing::Test
{
protected:
    void SetUp() override { m_doc.SetFloorElevations({0.0, 3.0, 6.0, 9.0}); }
    void TearDown() override { m_doc.CloseDocument(); }
    // A lifter placed on the given floor as a placement click does.
    CGLLifter* Place(int nFloor)
    {
        m_doc.SetCurrentFloor(nFloor);
        auto* p = new CGLLifter;
        int nId = 0;
        p->m_strName = m_doc.NewElementName("LIFTER_", &nId);
        p->m_nId = nId;
        p->SetDocument(&m_doc);
        p->SetPosition(0.0f, static_cast<float>(m_doc.GetFloorElevation(nFloor)), 0.0f);
        m_doc.AddElement(p, true);
        std::vector<std::string> names;
        p->GetCreatedNames(names);
        return p;
    }
    std::vector<float> PointHeights(CGLLifter* p)
    {
        std::vector<float> heights;
        for (CGLElement* q : p->GetWorkList())
            heights.push_back(q->m_fPositionZ + p->m_fPositionZ);
        return heights;
    }
    CQoremuDoc m_doc;
};
} // namespace

TEST_F(LifterTest, MovesToTheFloorAndSendsThatFloorsJobRequest)
{
    CGLLifter* pLifter = Place(0);
    EXPECT_EQ(PointHeights(pLifter), (std::vector<float>{0.0f, 3.0f, 6.0f, 9.0f}));
    EXPECT_EQ(pLifter->GetWorkList().front()->GetName().rfind("LIFTER_IO_POINT_", 0), 0u);
    auto* pManager = new CJobTexts;
    pManager->m_strName = "JOB_MGR_1";
    pManager->SetDocument(&m_doc);
    m_doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect3", pLifter, pManager);

    EXPECT_FALSE(pLifter->RequestFloor(5));
    ASSERT_TRUE(pLifter->RequestFloor(3));
    const float dt = 0.1f;
    int nSteps = 0;
    while (pLifter->GetLifterState() == CGLLifter::STATE_MOVING && nSteps < 1000)
    {
        pLifter->TransferStep(dt, 0, nullptr);
        ++nSteps;
    }
    // 6 / 0.7 s = 85.7 steps: the 86th passes 6 m and sets it exactly.
    EXPECT_EQ(nSteps, 86);
    EXPECT_EQ(pLifter->GetPlatformPosition(), 6.0f);
    EXPECT_EQ(pLifter->GetCurrentFloor(), 3);
    EXPECT_EQ(pManager->m_Texts, (std::vector<std::string>{"3F"}));
    // Power off: no move.
    pLifter->RequestFloor(1);
    pLifter->m_bPower = 0;
    pLifter->TransferStep(dt, 0, nullptr);
    EXPECT_EQ(pLifter->GetPlatformPosition(), 6.0f);
}

// Without power a lifter sent to a floor stays where it is and asks no worker of that floor;
// with power back it goes on and asks once it has arrived.
TEST_F(LifterTest, APoweredOffLifterNeitherMovesNorAsksForAWorker)
{
    CGLLifter* pLifter = Place(0);
    auto* pManager = new CJobTexts;
    pManager->m_strName = "JOB_MGR_2";
    pManager->SetDocument(&m_doc);
    m_doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect2", pLifter, pManager);
    ASSERT_TRUE(pLifter->RequestFloor(2));
    pLifter->m_bPower = 0;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(pLifter->TransferStep(0.1f, 0, nullptr), 0);
    EXPECT_EQ(pLifter->GetPlatformPosition(), 0.0f);
    EXPECT_EQ(pLifter->GetCurrentFloor(), 1);
    EXPECT_EQ(pLifter->GetLifterState(), CGLLifter::STATE_MOVING);
    EXPECT_TRUE(pManager->m_Texts.empty());
    pLifter->m_bPower = 1;
    for (int i = 0; i < 100; ++i)
        pLifter->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pLifter->GetPlatformPosition(), 3.0f);
    EXPECT_EQ(pManager->m_Texts, (std::vector<std::string>{"2F"}));
}

TEST_F(LifterTest, AMovedIOPointChangesTheStopUntilAResetRebuildsThePoints)
{
    CGLLifter* pLifter = Place(0);
    CGLElement* pFloor2 = pLifter->GetWorkList()[1];
    pFloor2->m_fPositionZ += 0.5f;
    EXPECT_FLOAT_EQ(pLifter->GetFloorHeight(1), 3.5f);
    pLifter->RequestFloor(2);
    for (int i = 0; i < 100; ++i)
        pLifter->TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(pLifter->GetPlatformPosition(), 3.5f);
    EXPECT_FLOAT_EQ(pLifter->GetStoredFloorHeight(1), 3.0f);
    // Dropping a point makes the reset rebuild them all from the stored heights.
    m_doc.RemoveElement(pFloor2, 1);
    EXPECT_EQ(pLifter->GetWorkList().size(), 3u);
    pLifter->ResetForRun();
    EXPECT_EQ(PointHeights(pLifter), (std::vector<float>{0.0f, 3.0f, 6.0f, 9.0f}));
    EXPECT_EQ(pLifter->GetCurrentFloor(), 1);
    EXPECT_FLOAT_EQ(pLifter->GetPlatformPosition(), 0.0f);
}

// A model saved while the platform travels with a load is opened again: the run goes on there as
// it does in the model left running, to the same stop in the same sub-step, load on board.
TEST_F(LifterTest, AModelSavedMidTravelGoesOnAsTheRunningOne)
{
    CGLLifter* pLifter = Place(0);
    std::string strBox;
    const int nBox = m_doc.NewElementName("BOX_", strBox);
    auto* pBox = new CGLBox(0, 0, 0, strBox, "B1", nBox, 0.4f, 0.2f, 0.4f, 1, 0, 0, nullptr);
    pBox->SetDocument(&m_doc);
    m_doc.AddElement(pBox, true);
    ASSERT_TRUE(pLifter->PutLoadOnPlatform(pBox, 1, 0));
    ASSERT_TRUE(pLifter->Lock());
    ASSERT_TRUE(pLifter->RequestFloor(3));
    const float dt = 0.1f;
    for (int i = 0; i < 40; ++i)
        pLifter->TransferStep(dt, 0, nullptr);
    ASSERT_EQ(pLifter->GetLifterState(), CGLLifter::STATE_MOVING);

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, reopened, strError)) << strError;
    auto* pRead = FirstElementOf<CGLLifter>(reopened);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetLifterState(), CGLLifter::STATE_MOVING);
    EXPECT_EQ(pRead->GetTargetFloor(), 3);
    EXPECT_EQ(pRead->IsLocked(), 1);
    EXPECT_EQ(PointHeights(pRead), PointHeights(pLifter)) << "its own floor points, no more";
    ASSERT_NE(pRead->m_pHeldObject1, nullptr);
    EXPECT_EQ(pRead->m_pHeldObject1->GetName(), pBox->GetName());
    EXPECT_EQ(pRead->m_pHeldObject1->m_pParentDevice, pRead);
    int nLeft = 0, nLeftRead = 0;
    for (CGLLifter* p : {pLifter, pRead})
    {
        int& n = p == pLifter ? nLeft : nLeftRead;
        while (p->GetLifterState() == CGLLifter::STATE_MOVING && n < 1000)
        {
            p->TransferStep(dt, 0, nullptr);
            ++n;
        }
    }
    EXPECT_EQ(nLeftRead, nLeft);
    EXPECT_EQ(pRead->GetPlatformPosition(), 6.0f);
    EXPECT_EQ(pRead->GetCurrentFloor(), 3);
    CGLElement* pTaken = pRead->TakeLoadFromPlatform(3);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(pTaken->GetName(), pBox->GetName());
    reopened.CloseDocument();
}

TEST_F(LifterTest, OnTheSecondFloorItServesFloorsTwoToFour)
{
    CGLLifter* pLifter = Place(1);
    EXPECT_EQ(PointHeights(pLifter), (std::vector<float>{3.0f, 6.0f, 9.0f}));
    pLifter->ResetForRun();
    EXPECT_EQ(PointHeights(pLifter), (std::vector<float>{3.0f, 6.0f, 9.0f}));
    EXPECT_EQ(pLifter->GetCurrentFloor(), 2);
}

// The run reset stops a lifter that stands on the second floor wherever it was, at that floor:
// idle, unlocked, its platform at the floor's stored height, with floor points of its own floors
// only.
TEST_F(LifterTest, ARunResetStopsTheLifterAtItsOwnFloorAndReleasesItsLock)
{
    CGLLifter* pLifter = Place(1);
    ASSERT_TRUE(pLifter->Lock());
    ASSERT_TRUE(pLifter->RequestFloor(4));
    for (int i = 0; i < 30; ++i)
        pLifter->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pLifter->GetLifterState(), CGLLifter::STATE_MOVING);
    const std::size_t nElements = m_doc.GetElementCount();

    m_doc.OnSimulationReset();
    EXPECT_EQ(pLifter->GetLifterState(), CGLLifter::STATE_IDLE);
    EXPECT_EQ(pLifter->IsLocked(), 0);
    EXPECT_EQ(pLifter->GetCurrentFloor(), 2);
    EXPECT_EQ(pLifter->GetTargetFloor(), 2);
    EXPECT_FLOAT_EQ(pLifter->GetPlatformPosition(), 0.0f);
    EXPECT_EQ(PointHeights(pLifter), (std::vector<float>{3.0f, 6.0f, 9.0f}));
    EXPECT_EQ(m_doc.GetElementCount(), nElements) << "the old floor points are gone";
    EXPECT_EQ(pLifter->Lock(), 1);
    pLifter->TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(pLifter->GetPlatformPosition(), 0.0f);
}

// A lifter's type defaults are the "Lifter" section of the profile file. The first lifter placed
// with no such file writes its values there (the speed in metres per minute, the colour in 0 to
// 255, the switches as TRUE or FALSE; the column diameter is not kept); the next one placed takes
// what the user wrote there.
TEST_F(LifterTest, ALiftersTypeDefaultsAreTheLifterSectionOfTheProfile)
{
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_lifter_profile.ini").string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    FlushProfileCache();
    auto place = [this]() -> CGLLifter*
    {
        const std::size_t nBefore = m_doc.GetElementCount();
        EXPECT_TRUE(m_doc.OnCreationCommand(33607));
        m_doc.ExecutePlacement();
        CGLLifter* pPlaced = nullptr;
        for (CGLElement* p : m_doc.GetElements())
            if (auto* pLifter = dynamic_cast<CGLLifter*>(p))
                pPlaced = pLifter;
        EXPECT_EQ(m_doc.GetElementCount(), nBefore + 5) << "the lifter and its four floor points";
        return pPlaced;
    };
    CGLLifter* pFirst = place();
    ASSERT_NE(pFirst, nullptr);
    FlushProfileCache();
    struct SKey
    {
        const char* pszKey;
        const char* pszValue;
    };
    for (const SKey& k :
         {SKey{"LifterSpeed", "42.000000"}, SKey{"LifterHeight", "5.000000"},
          SKey{"LifterPlatformLength", "1.200000"}, SKey{"LifterPlatformHeight", "0.050000"},
          SKey{"LifterPlatformWidth", "1.100000"}, SKey{"Color_1_Red", "127"},
          SKey{"Color_1_Green", "127"}, SKey{"Color_1_Blue", "25"}, SKey{"ColumnVisible", "TRUE"},
          SKey{"IOMarkVisible", "TRUE"}, SKey{"LifterColumnDiameter", "-1"}})
        EXPECT_EQ(GetProfileString(strFile, "Lifter", k.pszKey, "-1"), k.pszValue) << k.pszKey;

    WriteProfileString(strFile, "Lifter", "LifterSpeed", "30");
    WriteProfileString(strFile, "Lifter", "LifterPlatformWidth", "1.5");
    WriteProfileString(strFile, "Lifter", "Color_1_Blue", "255");
    WriteProfileString(strFile, "Lifter", "ColumnVisible", "FALSE");
    FlushProfileCache();
    CGLLifter* pNext = place();
    ASSERT_NE(pNext, nullptr);
    ASSERT_NE(pNext, pFirst);
    EXPECT_FLOAT_EQ(pNext->GetVerticalSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(pNext->GetPlatformWidth(), 1.5f);
    EXPECT_FLOAT_EQ(pNext->GetColor1B(), 1.0f);
    EXPECT_EQ(pNext->GetColumnVisible(), 0);
    EXPECT_EQ(pNext->IsIOMarkVisible(), 1);
    EXPECT_FLOAT_EQ(pNext->GetLifterHeight(), 5.0f);
    SetProfileFileName(strOld);
    FlushProfileCache();
    std::filesystem::remove(strFile);
}

TEST_F(LifterTest, WorkerOperationsRefuseTheWrongFloorOrPlatform)
{
    CGLLifter* pLifter = Place(0);
    EXPECT_EQ(pLifter->Lock(), 1);
    EXPECT_EQ(pLifter->Lock(), 0);
    EXPECT_EQ(pLifter->Unlock(), 1);
    EXPECT_EQ(pLifter->Unlock(), 0);
    CGLElement* pBox = m_doc.CreateBox();
    EXPECT_FALSE(pLifter->PutLoadOnPlatform(pBox, 2, 0));
    EXPECT_FALSE(pLifter->HoldsAnything());
    EXPECT_TRUE(pLifter->PutLoadOnPlatform(pBox, 1, 1)); // test only: nothing changes
    EXPECT_FALSE(pLifter->HoldsAnything());
    EXPECT_TRUE(pLifter->PutLoadOnPlatform(pBox, 1, 0));
    EXPECT_EQ(pBox->GetParentDevice(), pLifter);
    EXPECT_FALSE(pLifter->PutLoadOnPlatform(m_doc.CreateBox(), 1, 0));
    EXPECT_EQ(pLifter->TakeLoadFromPlatform(2), nullptr);
    EXPECT_EQ(pLifter->FindItemOnPlatformPallet(1), nullptr); // a box is no pallet
    EXPECT_EQ(pLifter->TakeLoadFromPlatform(1), pBox);
    EXPECT_EQ(pBox->GetParentDevice(), nullptr);
}

TEST_F(LifterTest, IOMarksCycleRoundThePlatformAndGiveTheWorkPoints)
{
    CGLLifter* pLifter = Place(0);
    pLifter->SetPosition(10.0f, 0.0f, 20.0f); // the work points follow the moved lifter
    // -x, -z, +x, +z: the middles of the platform's edges (1.1 wide, 1.2 long).
    const float expected[4][2] = {{9.45f, 20.0f}, {10.0f, 19.4f}, {10.55f, 20.0f}, {10.0f, 20.6f}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(pLifter->GetIOMark(1), k);
        float x = 0, z = 0, y = 0;
        pLifter->GetBoxMinAt("2F", &x, &z, &y);
        EXPECT_NEAR(x, expected[k][0], 1e-5);
        EXPECT_NEAR(y, expected[k][1], 1e-5);
        EXPECT_FLOAT_EQ(z, 3.0f);
        pLifter->CycleFloorIOMark(2);
    }
    EXPECT_EQ(pLifter->GetIOMark(1), 0);
    EXPECT_EQ(pLifter->CycleFloorIOMark(5), 5); // no such floor: nothing

    // The points stand where the marks are drawn: a tilted lifter tilts them, and a lifter
    // carried by another element stands in that element's frame.
    const int bPlaced = pLifter->IsPlacedDevice();
    CTestElement carrier;
    carrier.SetPosition(5.0f, 0.0f, 0.0f);
    carrier.SetRotationZ(90.0f);
    struct Frame
    {
        const char* pszWhat;
        float fTiltX;
        CGLElement* pParent;
        int nMark; // state of floor 2's first mark
        float x, z, y;
    };
    for (const Frame& f :
         {Frame{"tilted by 30 degrees about X", 30.0f, nullptr, 3, 10.0f, 2.2980762f, 22.019615f},
          Frame{"on a carrier turned by 90 degrees", 0.0f, &carrier, 0, 25.0f, 3.0f, -9.45f}})
    {
        SCOPED_TRACE(f.pszWhat);
        pLifter->SetRotationX(f.fTiltX);
        pLifter->SetParentDevice(f.pParent);
        pLifter->SetPlacedDevice(f.pParent == nullptr ? bPlaced : 0);
        while (pLifter->GetIOMark(1) != f.nMark)
            pLifter->CycleFloorIOMark(2);
        float x = 0, z = 0, y = 0;
        pLifter->GetBoxMinAt("2F", &x, &z, &y);
        EXPECT_NEAR(x, f.x, 1e-4);
        EXPECT_NEAR(z, f.z, 1e-4);
        EXPECT_NEAR(y, f.y, 1e-4);
    }
    pLifter->SetParentDevice(nullptr);
    pLifter->SetPlacedDevice(bPlaced);
    struct Case
    {
        const char* pszName;
        int nFloor;
    };
    for (const Case& c :
         {Case{"2F", 2}, Case{"4F", 4}, Case{"B2", 1}, Case{"5F", 1}, Case{"F", 1}, Case{"", 1}})
        EXPECT_EQ(pLifter->FloorOfName(c.pszName), c.nFloor) << c.pszName;
}

TEST_F(LifterTest, RecordsRoundTripReadNewerVersionsAsTheirOwnAndRefuseMoreThanFourFloors)
{
    CGLLifter lifter;
    lifter.SetStoredFloorHeight(2, 6.5f);
    lifter.CycleFloorIOMark2(3);
    lifter.RequestFloor(2);
    CArchive out;
    lifter.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLLifter copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(copy.GetStoredFloorHeight(2), 6.5f);
    EXPECT_EQ(copy.GetIOMark2(2), 1);
    EXPECT_EQ(copy.GetTargetFloor(), 2);
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // After the element record: version, six floats, then the floor count.
    CArchive base;
    lifter.CGLElement::Serialize(base);
    const std::size_t nVersionAt = base.GetBuffer().size();
    struct Case
    {
        std::size_t nAt;
        std::int32_t nValue;
    };
    for (int nNewer : {7, 12})
    {
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        std::memcpy(bytes.data() + nVersionAt, &nNewer, 4);
        CArchive newer(bytes);
        CGLLifter read;
        read.Serialize(newer);
        EXPECT_EQ(newer.GetBytesLeft(), 0u) << nNewer;
        EXPECT_FLOAT_EQ(read.GetStoredFloorHeight(2), 6.5f) << nNewer;
        EXPECT_EQ(read.GetIOMark2(2), 1) << nNewer;
        CArchive written;
        read.Serialize(written);
        EXPECT_EQ(written.GetBuffer(), out.GetBuffer()) << "written as version 6 again";
    }
    for (const Case& c : {Case{nVersionAt, 0}, Case{nVersionAt + 28, 5}, Case{nVersionAt + 28, 0}})
    {
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        std::memcpy(bytes.data() + c.nAt, &c.nValue, 4);
        CArchive bad(bytes);
        CGLLifter refused;
        EXPECT_THROW(refused.Serialize(bad), CArchiveException) << c.nAt << " " << c.nValue;
    }
}

TEST_F(LifterTest, OldRecordsGetTheirPointsAfterLoadingAndColour3AsColour1)
{
    CGLLifter probe;
    probe.SetColor3(0.25f, 0.5f, 0.75f);
    CArchive ar;
    probe.CGLElement::Serialize(ar);
    auto i32 = [&ar](int n) { ar << static_cast<std::int32_t>(n); };
    auto f32 = [&ar](float f) { ar << f; };
    i32(3);
    for (float f : {0.7f, 1.2f, 0.05f, 1.1f, 0.15f, 5.0f})
        f32(f);
    i32(2); // two floors
    f32(0.0f);
    f32(3.0f);
    i32(1);
    i32(2);
    i32(1);
    i32(1);
    f32(0.0f);
    i32(1);
    i32(0);
    for (int k = 0; k < 4; ++k) // the marks of both floors, first then second
        i32(k % 2);
    i32(1); // columns visible
    i32(0); // IO marks hidden
    CArchive in(ar.GetBuffer());
    in.m_pElementDocument = &m_doc;
    auto* pLifter = new CGLLifter;
    pLifter->Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    pLifter->m_strName = "LIFTER_OLD";
    pLifter->SetDocument(&m_doc);
    m_doc.AddElement(pLifter, true);
    EXPECT_EQ(pLifter->GetFloorCount(), 2);
    EXPECT_FLOAT_EQ(pLifter->m_fColor1R, 0.25f);
    EXPECT_FLOAT_EQ(pLifter->m_fColor1B, 0.75f);
    EXPECT_EQ(pLifter->GetIOMark(1), 1);
    EXPECT_EQ(pLifter->IsIOMarkVisible(), 0);
    EXPECT_TRUE(pLifter->GetWorkList().empty());
    m_doc.RunPostLoadFixups();
    EXPECT_EQ(PointHeights(pLifter), (std::vector<float>{0.0f, 3.0f}));

    // The mark commands of floors 3 and 4 find no such floor on it: nothing changes, and the
    // model is not taken as changed either.
    m_doc.SetModifiedFlag(false);
    m_doc.ClearSelection();
    m_doc.SelectElement(pLifter);
    for (unsigned nCommand : {33613u, 33614u, 33615u, 33616u})
    {
        SCOPED_TRACE(nCommand);
        EXPECT_TRUE(m_doc.OnCreationCommand(nCommand));
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(pLifter->GetIOMark(i), i % 2) << i;
            EXPECT_EQ(pLifter->GetIOMark2(i), i % 2) << i;
        }
        EXPECT_FALSE(m_doc.IsModified());
    }
}

// The mark commands of the lifter's menu step the selected lifter's marks: 33609, 33611, 33613
// and 33615 the first mark of floors 1 to 4, 33610 to 33616 the second; the work points follow.
TEST_F(LifterTest, TheMarkCommandsStepTheSelectedLiftersMarksFloorByFloor)
{
    CGLLifter* pLifter = Place(0);
    auto command = [this, pLifter](unsigned nCommand)
    {
        m_doc.ClearSelection();
        m_doc.SelectElement(pLifter);
        ASSERT_TRUE(CQoremuDoc::IsCreationCommand(nCommand)) << nCommand;
        EXPECT_TRUE(m_doc.OnCreationCommand(nCommand)) << nCommand;
    };
    for (int nFloor = 1; nFloor <= 4; ++nFloor)
    {
        SCOPED_TRACE(nFloor);
        const unsigned nFirst = 33609u + 2u * static_cast<unsigned>(nFloor - 1);
        for (int k = 0; k < nFloor; ++k)
            command(nFirst);
        command(nFirst + 1u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(pLifter->GetIOMark(i), i < nFloor ? (i + 1) % 4 : 0) << i;
            EXPECT_EQ(pLifter->GetIOMark2(i), i < nFloor ? 1 : 0) << i;
        }
    }
    // Floor 3: the first mark stepped three times stands on +z, the second once on -z.
    const std::string strFloor = "3F";
    float x = 0, z = 0, y = 0;
    pLifter->GetBoxMinAt(strFloor, &x, &z, &y);
    EXPECT_NEAR(x, 0.0f, 1e-5);
    EXPECT_NEAR(y, 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(z, 6.0f);
    pLifter->GetBoxMaxAt(strFloor, &x, &z, &y);
    EXPECT_NEAR(x, 0.0f, 1e-5);
    EXPECT_NEAR(y, -0.6f, 1e-5);
    EXPECT_TRUE(m_doc.IsModified());
}

// The job request of a floor names the lifter and the load on its platform (none: an empty name),
// as a job of kind 1 at priority 0 queued last; a floor without a connection sends none, and the
// platform still arrives there.
TEST_F(LifterTest, AFloorsJobRequestNamesTheLifterAndItsLoadAndAFloorWithoutOneSendsNone)
{
    CGLLifter* pLifter = Place(0);
    auto* pManager = new CJobTexts;
    pManager->m_strName = "JOB_MGR_1";
    pManager->SetDocument(&m_doc);
    m_doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect2", pLifter, pManager);
    const auto travel = [pLifter](int nFloor)
    {
        EXPECT_TRUE(pLifter->RequestFloor(nFloor));
        for (int i = 0; i < 1000 && pLifter->GetLifterState() == CGLLifter::STATE_MOVING; ++i)
            pLifter->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pLifter->GetCurrentFloor(), nFloor);
    };
    CGLElement* pBox = m_doc.CreateBox();
    ASSERT_TRUE(pLifter->PutLoadOnPlatform(pBox, 1, 0));
    travel(2);
    travel(4); // no connection for floor 4
    EXPECT_FLOAT_EQ(pLifter->GetPlatformPosition(), 9.0f);
    ASSERT_EQ(pLifter->TakeLoadFromPlatform(4), pBox);
    travel(2);
    EXPECT_EQ(pManager->m_Texts, (std::vector<std::string>{"2F", "2F"}));
    ASSERT_EQ(pManager->m_Jobs.size(), 2u);
    for (const CJobTexts::SJob& job : pManager->m_Jobs)
    {
        EXPECT_EQ(job.strRequester, pLifter->GetName());
        EXPECT_EQ(job.nKind, 1);
        EXPECT_EQ(job.nPriority, 0);
        EXPECT_EQ(job.strGroup, "");
        EXPECT_FALSE(job.bAtHead);
    }
    EXPECT_EQ(pManager->m_Jobs[0].strLoad, pBox->GetName());
    EXPECT_EQ(pManager->m_Jobs[1].strLoad, "");
}

// The property view of a lifter: the standard list without the element's own size, speed, bar
// code, second and third colour and form; the column height under "Dimention", the platform's
// sizes in a group of their own after it, the vertical speed after Color1 and the two display
// switches last. Its class properties add the six sizes and the speed, each bound to its own value.
TEST_F(LifterTest, ThePropertyViewShowsTheLiftersOwnSizesSpeedAndSwitches)
{
    CGLLifter lifter;
    lifter.SetVerticalSpeed(0.25f);
    lifter.SetPlatformLength(1.25f);
    lifter.SetPlatformHeight(0.125f);
    lifter.SetPlatformWidth(1.5f);
    lifter.SetLifterHeight(4.5f);
    lifter.SetLifterColumnDiameter(0.2f);
    lifter.SetColumnVisible(0);
    CPropertyList list;
    lifter.GetStandardProperties(list);
    std::vector<std::string> page;
    for (CGLElementParamProperty* p : list)
    {
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (CGLElementParamProperty* c : pGroup->GetChildren())
                page.push_back(p->GetName() + "/" + c->GetName() + " " + PropertyKindName(c) + " " +
                               c->ToString(&lifter, -1));
        else
            page.push_back(p->GetName() + " " + PropertyKindName(p) + " " +
                           p->ToString(&lifter, -1));
    }
    DeletePropertyList(list);
    EXPECT_EQ(page, (std::vector<std::string>{
                        "Dimention/Height length 4.5",
                        "Dimention-Platform/Length length 1.25",
                        "Dimention-Platform/Height length 0.125",
                        "Dimention-Platform/Width length 1.5",
                        "Position/X length 0",
                        "Position/Y length 0",
                        "Position/Z length 0",
                        "Rotate/X float 0",
                        "Rotate/Y float 0",
                        "Rotate/Z float 0",
                        "Color1/R float 0.5",
                        "Color1/G float 0.5",
                        "Color1/B float 0.1",
                        "Speed speed 0.25",
                        "Power bool TRUE",
                        "Lock bool FALSE",
                        "Visible bool TRUE",
                        "Layer int 00000001",
                        "Floor int 1",
                        "Translucent/Enable bool FALSE",
                        "Translucent/AlphaValue float 1",
                        "ColumnVisible bool FALSE",
                        "IOMarkVisible bool TRUE",
                    }));
    std::vector<std::string> own;
    for (CGLElementParamProperty* p : GetClassProperties(&lifter))
        own.push_back(p->GetName() + " " + PropertyKindName(p) + " " + p->ToString(&lifter, -1));
    ASSERT_GE(own.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(own.end() - 6, own.end()),
        (std::vector<std::string>{"VerticalSpeed speed 0.25", "PlatformLength length 1.25",
                                  "PlatformHeight length 0.125", "PlatformWidth length 1.5",
                                  "LifterHeight length 4.5", "LifterColumnDiameter length 0.2"}));
}
