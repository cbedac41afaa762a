#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLElevator.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A document on five floors 3 m apart with one elevator at height 0.
class ElevatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc.SetFloorElevations({0.0, 3.0, 6.0, 9.0, 12.0});
        m_pLift = Add<CGLElevator>("ELEVATOR_");
    }
    template <class T> T* Add(const std::string& strPrefix)
    {
        auto* p = new T;
        int nId = 0;
        p->m_strName = m_doc.NewElementName(strPrefix, &nId);
        p->m_nId = nId;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CGLElement* Output()
    {
        CGLElement* p = Add<CGLOutputSection>("OUTPUT_SECTION_");
        EXPECT_TRUE(m_pLift->AttachOutputSection(p));
        return p;
    }
    CGLElement* Input()
    {
        CGLElement* p = Add<CGLOutputSection>("INPUT_SECTION_");
        EXPECT_TRUE(m_pLift->AttachInputSection(p));
        return p;
    }
    // The request a section sends: its top surface and its name.
    void Request(CGLElement* pSection)
    {
        auto* p = new CMessage;
        p->SetFloatParam("m_fYDestination", pSection->m_fPositionZ + pSection->m_fHeight);
        p->SetStringParam("m_strDestinationElementName", pSection->m_strName);
        m_pLift->ReceiveTransportInstruction(p);
    }
    CGLElement* Box(const std::string& strDestination = "UNKNOWN")
    {
        CGLElement* p = m_doc.CreateBox();
        p->m_fLength = 0.4f;
        p->SetDestination(strDestination);
        return p;
    }
    void Step(float dt = 0.1f, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_pLift->TransferStep(dt, 0, nullptr);
    }
    CQoremuDoc m_doc;
    CGLElevator* m_pLift = nullptr;
};
} // namespace

TEST_F(ElevatorTest, ReturnsEmptyToItsInputLevelOnceAndThenStaysIdle)
{
    CGLElement* pIn = Input();
    Input(); // place 1: floor 2 at 3 m
    m_pLift->SetReturnInput(1);
    m_pLift->SetPlatformPosition(5.0f);
    Step();
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_RETURNING);
    // Lowest 0 and highest 3 m, both 0.3 m high: the middle 1.5 plus 0.3.
    EXPECT_FLOAT_EQ(m_pLift->ComputeInputLevel(), 1.8f);
    EXPECT_FLOAT_EQ(m_pLift->GetTargetPosition(), 1.75f);
    EXPECT_FALSE(m_pLift->IsMovingUp());
    Step(0.1f, 40);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 1.75f);
    m_pLift->SetPlatformPosition(0.0f);
    Step(0.1f, 5);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE); // no second return
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 1);
    (void)pIn;
}

TEST_F(ElevatorTest, RequestsAreServedOneAtATimeAndLoadsOnlyTakenAtTheStation)
{
    CGLElement* pIn = Input();
    CGLElement* pUpper = Input();
    CGLElement* pOut = Output();
    m_pLift->SetPlatformPosition(pIn->m_fHeight - m_pLift->GetPlatformHeight());
    Request(pIn);
    Request(pUpper);
    Step();
    // Target equals the position: arrived within the first step, waiting for the load.
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_AT_STATION);
    EXPECT_EQ(m_pLift->GetDestination(), pIn->m_strName);
    EXPECT_EQ(m_pLift->GetRequestCount(), 1u);
    CGLElement* pBox = Box();
    ASSERT_TRUE(m_pLift->AddLoad(pBox));
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 0);
    EXPECT_EQ(m_pLift->GetDeliveryTarget(), pOut); // destination names nothing: first output
    EXPECT_FALSE(m_pLift->AddBox(Box()));          // one load at a time
    Step();
    EXPECT_EQ(m_pLift->GetCarriedLoad(), nullptr); // handed over: the output is level
    EXPECT_EQ(pOut->m_pHeldObject1, pBox);
    // Only now the second request is taken; a load offered on the way is refused.
    Step();
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_TO_STATION);
    EXPECT_EQ(m_pLift->GetRequestCount(), 0u);
    CGLElement* pSecond = Box(pOut->m_strName);
    EXPECT_FALSE(m_pLift->AddBox(pSecond));
    Step(0.1f, 40);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_AT_STATION);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 3.25f);
    EXPECT_TRUE(m_pLift->AddBox(pSecond));
    // Going down at the downward speed; the output still holds the first box, so it waits.
    m_pLift->SetDownwardSpeed(0.5f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 2.75f);
    Step(1.0f, 10);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_HANDING_OVER);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 0.25f);
    pOut->m_pHeldObject1 = nullptr;
    Step();
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_EQ(pOut->m_pHeldObject1, pSecond);
}

TEST_F(ElevatorTest, WithoutAnOutputOrNamedTargetTheLoadIsRefused)
{
    CGLElement* pIn = Input();
    m_pLift->SetPlatformPosition(0.25f);
    Request(pIn);
    Step();
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_AT_STATION);
    CGLElement* pBox = Box("NOWHERE");
    EXPECT_FALSE(m_pLift->AddBox(pBox));
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_AT_STATION);
    // A destination naming an element sends the load there.
    pBox->SetDestination(pIn->m_strName);
    EXPECT_TRUE(m_pLift->AddBox(pBox));
    EXPECT_EQ(m_pLift->GetDeliveryTarget(), pIn);
}

TEST_F(ElevatorTest, SectionsTakeFloorHeightsAndTwentyPlacesPerSide)
{
    std::vector<CGLElement*> sections;
    for (int i = 0; i < 20; ++i)
        sections.push_back(Output());
    EXPECT_FLOAT_EQ(sections[3]->m_fPositionZ, 9.0f);
    EXPECT_FLOAT_EQ(sections[5]->m_fPositionZ, 12.0f); // the sixth: the fifth floor's height
    EXPECT_FLOAT_EQ(sections[0]->GetLocalX(), -1.3f);
    EXPECT_FLOAT_EQ(sections[0]->m_fPositionY, 0.8f);
    EXPECT_FLOAT_EQ(sections[0]->m_fRotationZ, -90.0f);
    EXPECT_EQ(sections[0]->GetParentDevice(), m_pLift);
    CGLElement* pExtra = Add<CGLOutputSection>("OUTPUT_SECTION_");
    EXPECT_FALSE(m_pLift->AttachOutputSection(pExtra));
    EXPECT_TRUE(m_pLift->AttachInputSection(pExtra));
    int nKind = -1, nIndex = -1;
    EXPECT_TRUE(m_pLift->FindChildPlace(sections[7], &nKind, &nIndex));
    EXPECT_EQ(nKind, 1);
    EXPECT_EQ(nIndex, 7);
    // A deleted section leaves its place free.
    m_pLift->OnElementDeleted(sections[7]);
    EXPECT_EQ(m_pLift->GetOutputSection(7), nullptr);
}

namespace
{
// A sectioned-elevator record of an old version, after the element's own record: a carried
// state of 2 and platform values 1.25 long and 1.5 wide; colour blocks where the version has
// them (red 0.25).
std::vector<std::uint8_t> OldElevatorRecord(int v)
{
    CGLElevator lift;
    CArchive ar;
    lift.CGLElement::Serialize(ar);
    auto i32 = [&ar](int n) { ar << static_cast<std::int32_t>(n); };
    auto f32 = [&ar](float f) { ar << f; };
    auto none = [&ar](int n)
    {
        for (int k = 0; k < n; ++k)
            ar.WriteObject(static_cast<CObject*>(nullptr));
    };
    i32(v);
    if (v < 7)
        for (float f : {0.0f, 0.0f, 0.25f})
            f32(f);
    if (v < 6)
        for (int k = 0; k < 3; ++k)
            i32(0);
    f32(0.2f); // column diameter
    if (v < 6)
        f32(7.0f);
    for (float f : {1.0f, 1.5f, 0.05f})
        f32(f);
    if (v < 4)
    {
        f32(1.25f); // length first
        f32(1.5f);
        for (float f : {0.0f, 0.0f, 0.25f})
            f32(f);
    }
    else
    {
        f32(1.5f);
        f32(1.25f);
    }
    i32(2);
    if (v >= 2)
    {
        f32(0.5f);
        i32(1);
        none(1);
    }
    none(40);
    i32(0);
    i32(0);
    if (v >= 3)
    {
        none(1);
        f32(2.0f);
        i32(1);
    }
    if (v >= 5)
        i32(1);
    ar.WriteCount(0);
    return ar.GetBuffer();
}
} // namespace

TEST_F(ElevatorTest, RecordsReadByTheirVersionRulesAndNewerOnesAreRefused)
{
    struct Case
    {
        int v;
        float fHeight, fRed;
        int nMoving;
        float fDown; // a first-version record has none: the elevator keeps its own 1 m/s
    };
    for (const Case& c : {Case{1, 7.0f, 0.25f, 0, 1.0f}, Case{3, 7.0f, 0.25f, 0, 0.5f},
                          Case{6, 5.0f, 0.25f, 1, 0.5f}, Case{7, 5.0f, 0.7f, 1, 0.5f},
                          Case{10, 5.0f, 0.7f, 1, 0.5f}})
    {
        SCOPED_TRACE(c.v);
        CArchive in(OldElevatorRecord(c.v));
        CGLElevator lift;
        lift.SetDocument(&m_doc);
        lift.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(lift.GetPlatformLength(), 1.25f);
        EXPECT_FLOAT_EQ(lift.GetPlatformWidth(), 1.5f);
        EXPECT_FLOAT_EQ(lift.GetCraneColumnDiameter(), 0.2f);
        EXPECT_FLOAT_EQ(lift.m_fHeight, c.fHeight);
        EXPECT_FLOAT_EQ(lift.m_fColor1R, c.fRed);
        EXPECT_EQ(lift.GetElevatorState(), 2);
        EXPECT_EQ(lift.IsMoving(), c.nMoving);
        EXPECT_FLOAT_EQ(lift.GetDownwardSpeed(), c.fDown);
    }
    for (int v : {0, 11})
    {
        SCOPED_TRACE(v);
        std::vector<std::uint8_t> bytes = OldElevatorRecord(7);
        // The version word follows the element's record: patch it.
        CGLElevator probe;
        CArchive base;
        probe.CGLElement::Serialize(base);
        const std::size_t nAt = base.GetBuffer().size();
        std::memcpy(bytes.data() + nAt, &v, sizeof v);
        CArchive patched(bytes);
        CGLElevator lift;
        EXPECT_THROW(lift.Serialize(patched), CArchiveException);
    }
}

TEST_F(ElevatorTest, RoundTripKeepsRequestsAndState)
{
    CGLElevator lift;
    auto* pRequest = new CMessage;
    pRequest->SetFloatParam("m_fYDestination", 3.0f);
    lift.ReceiveTransportInstruction(pRequest);
    lift.SetPlatformPosition(0.3f);
    lift.SetReturnInput(1);
    CArchive out;
    out.WriteObject(&lift);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLElevator> pCopy(
        dynamic_cast<CGLElevator*>(in.ReadObject(RUNTIME_CLASS(CGLElevator))));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pCopy->GetRequestCount(), 1u);
    EXPECT_FLOAT_EQ(pCopy->GetPlatformPosition(), 0.3f);
    EXPECT_EQ(pCopy->GetReturnInput(), 1);
    CArchive again;
    again.WriteObject(pCopy.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

// An elevator saved on its empty trip back to the input level, or standing idle there after it,
// and read again makes that trip only, as the running one does (read again it forgot it had set
// off on it or made it, and at the level started a second trip, traced as one more start and
// stop).
TEST_F(ElevatorTest, ReadOnItsWayBackOrBackItReturnsOnceAsTheRunningOneDoes)
{
    const auto kinds = [](const CTestDocServices& s)
    {
        std::vector<int> v;
        for (const CTestDocServices::STrace& t : s.m_Trace)
            v.push_back(t.m_nKind);
        return v;
    };
    struct
    {
        int nStepsBeforeSave, nSavedIn;
        std::vector<int> after; // the trace kinds of the running lift after the save
    } const aCases[] = {
        {0, CGLElevator::STATE_IDLE, {33, 34}},  // idle away from its level: the trip
        {1, CGLElevator::STATE_RETURNING, {34}}, // the arrival only
        {40, CGLElevator::STATE_IDLE, {}},       // back: it stays where it is
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nSavedIn);
        CTestDocServices services, servicesBack;
        CGLElevator lift;
        lift.SetDocument(&services);
        lift.SetReturnInput(1);
        lift.SetPlatformPosition(2.0f);
        for (int i = 0; i < c.nStepsBeforeSave; ++i)
            lift.TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(lift.GetElevatorState(), c.nSavedIn);
        CArchive out;
        out.WriteObject(&lift);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLElevator> pCopy(
            dynamic_cast<CGLElevator*>(in.ReadObject(RUNTIME_CLASS(CGLElevator))));
        ASSERT_NE(pCopy, nullptr);
        pCopy->SetDocument(&servicesBack);
        services.m_Trace.clear();
        for (int i = 0; i < 40; ++i)
        {
            lift.TransferStep(0.1f, 0, nullptr);
            pCopy->TransferStep(0.1f, 0, nullptr);
        }
        ASSERT_EQ(lift.GetElevatorState(), CGLElevator::STATE_IDLE);
        EXPECT_EQ(pCopy->GetElevatorState(), CGLElevator::STATE_IDLE);
        EXPECT_EQ(kinds(services), c.after);
        EXPECT_EQ(kinds(servicesBack), kinds(services));
    }
}

TEST_F(ElevatorTest, TypeDefaultsAreWrittenInTheFileForms)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_elevator_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    m_pLift->SetUpwardSpeed(1.0f);
    m_pLift->ExchangeProfileDefaults(1);
    FlushProfileCache();
    EXPECT_EQ(GetProfileString(strFile, "Elevator", "CraneUpSpeed", ""), "60.000000");
    EXPECT_EQ(GetProfileString(strFile, "Elevator", "Color_1_Red", ""), "178");
    EXPECT_EQ(GetProfileString(strFile, "Elevator", "ReturnInpout", ""), "FALSE");
    EXPECT_EQ(GetProfileString(strFile, "Elevator", "Height", ""), "5.000000");
    // A new elevator reads them back.
    m_pLift->SetDownwardSpeed(0.25f);
    m_pLift->ExchangeProfileDefaults(1);
    CGLElevator other;
    EXPECT_FLOAT_EQ(other.GetDownwardSpeed(), 0.25f);
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

namespace
{
class NewElevatorTypeDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// An elevator placed by its creation command starts with its own values, and the first one made
// with no type-defaults file yet writes its whole section from them in the file's forms.
TEST_F(NewElevatorTypeDefaults, APlacedElevatorStartsWithItsOwnValuesAndWritesThemToANewFile)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33076));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pLift = dynamic_cast<CGLElevator*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    EXPECT_FLOAT_EQ(pLift->GetUpwardSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(pLift->GetDownwardSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(pLift->GetPlatformLength(), 1.2f);
    EXPECT_FLOAT_EQ(pLift->GetPlatformHeight(), 0.05f);
    EXPECT_FLOAT_EQ(pLift->GetPlatformWidth(), 1.1f);
    EXPECT_FLOAT_EQ(pLift->GetCraneColumnDiameter(), 0.15f);
    EXPECT_FLOAT_EQ(pLift->m_fHeight, 5.0f);
    EXPECT_FLOAT_EQ(pLift->m_fLength, 0.8f);
    EXPECT_FLOAT_EQ(pLift->m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(pLift->m_fColor1R, 0.7f);
    EXPECT_FLOAT_EQ(pLift->m_fColor1G, 0.7f);
    EXPECT_FLOAT_EQ(pLift->m_fColor1B, 0.2f);
    EXPECT_EQ(pLift->GetReturnInput(), 0);
    EXPECT_EQ(pLift->GetShowMark1(), 1);
    EXPECT_EQ(pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_FLOAT_EQ(pLift->GetPlatformPosition(), 0.0f);
    EXPECT_EQ(pLift->IsMovingUp(), 1);
    EXPECT_EQ(pLift->IsMoving(), 0);
    EXPECT_EQ(pLift->IsReadyForLoad(), 1);
    FlushProfileCache();
    EXPECT_EQ(FileLines(),
              (std::vector<std::string>{
                  "[Elevator]", "CraneUpSpeed=60.000000", "CraneDownSpeed=60.000000",
                  "ReturnInpout=FALSE", "Height=5.000000", "PlatformLength=1.200000",
                  "PlatformHeight=0.050000", "PlatformWidth=1.100000", "Color_1_Red=178",
                  "Color_1_Green=178", "Color_1_Blue=51", "PalletVisible=TRUE"}));
    // Its popup is the sectioned elevator's own, not the other lifts' one.
    CScopedMenuRecorder menus;
    pLift->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 436u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 0);
    doc.CloseDocument();
}

TEST_F(ElevatorTest, RemovedAloneItTakesItsSectionsAndLoadsWithIt)
{
    CGLElement* pIn = Input();
    CGLElement* pOut = Output();
    m_pLift->SetPlatformPosition(0.25f);
    Request(pIn);
    Step();
    CGLElement* pBox = Box();
    ASSERT_TRUE(m_pLift->AddBox(pBox));
    const std::size_t nBefore = m_doc.GetElements().size();
    m_doc.RemoveElement(m_pLift, 1);
    const CElementList left = m_doc.GetElements();
    EXPECT_EQ(left.size(), nBefore - 4);
    for (CGLElement* p : {pIn, pOut, pBox})
        EXPECT_EQ(std::count(left.begin(), left.end(), p), 0);
}

// Each trip is traced at its start and its arrival as the elevator's own; powered off it stands
// where it is and takes no request.
TEST(ElevatorTrips, TracedAsElevatorStartAndStopAndNothingWhilePoweredOff)
{
    CTestDocServices services;
    CGLElevator lift;
    lift.SetDocument(&services);
    auto* pRequest = new CMessage;
    pRequest->SetFloatParam("m_fYDestination", 1.05f);
    pRequest->SetStringParam("m_strDestinationElementName", "INPUT_SECTION_1");
    lift.ReceiveTransportInstruction(pRequest);
    lift.SetPower(0);
    for (int i = 0; i < 5; ++i)
        lift.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(lift.GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_EQ(lift.GetRequestCount(), 1u);
    EXPECT_FLOAT_EQ(lift.GetPlatformPosition(), 0.0f);
    EXPECT_TRUE(services.m_Trace.empty());
    lift.SetPower(1);
    lift.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(lift.GetDestination(), "INPUT_SECTION_1");
    EXPECT_EQ(lift.IsMoving(), 1);
    EXPECT_EQ(lift.IsReadyForLoad(), 1); // travelling empty it stays ready
    lift.TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(lift.GetElevatorState(), CGLElevator::STATE_AT_STATION);
    EXPECT_FLOAT_EQ(lift.GetPlatformPosition(), 1.0f);
    EXPECT_EQ(lift.IsMoving(), 0);
    ASSERT_EQ(services.m_Trace.size(), 2u);
    EXPECT_EQ(services.m_Trace[0].m_strText, " Elevator Start.");
    EXPECT_EQ(services.m_Trace[0].m_nKind, 33);
    EXPECT_EQ(services.m_Trace[1].m_strText, " Elevator Stop.");
    EXPECT_EQ(services.m_Trace[1].m_nKind, 34);
    for (const CTestDocServices::STrace& t : services.m_Trace)
    {
        EXPECT_EQ(t.m_nSeverity, 0);
        EXPECT_EQ(t.m_pElement, &lift);
    }
}

TEST_F(ElevatorTest, ACarriedLoadDeletedOnTheWayEndsTheTripIdleAtItsTarget)
{
    CGLElement* pIn = Input();
    Output();
    CGLElement* pUpper = Output(); // place 1: 3 m
    m_pLift->SetPlatformPosition(pIn->m_fHeight - m_pLift->GetPlatformHeight());
    Request(pIn);
    Step();
    CGLElement* pBox = Box(pUpper->m_strName);
    ASSERT_TRUE(m_pLift->AddBox(pBox));
    const float fTarget = 3.0f + pUpper->m_fHeight - m_pLift->GetPlatformHeight();
    EXPECT_FLOAT_EQ(m_pLift->GetTargetPosition(), fTarget);
    Step(0.1f, 5);
    m_doc.RemoveElement(pBox, 1);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_CARRYING); // the trip goes on
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 0);
    Step(0.1f, 40);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), fTarget);
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 1);
    EXPECT_EQ(pUpper->m_pHeldObject1, nullptr);
}

// A receiver outside the elevator, named by the carried load, deleted while the load rides to
// it: the elevator waits at its height with the load, and the receiver the user then places and
// names so takes it.
TEST_F(ElevatorTest, AReceiverOutsideDeletedOnTheWayIsReplacedByOnePlacedUnderItsName)
{
    CGLElement* pIn = Input();
    CGLElement* pGone = Add<CGLOutputSection>("OUTPUT_SECTION_");
    pGone->m_fPositionZ = 3.0f;
    const std::string strName = pGone->m_strName;
    const float fTarget = 3.0f + pGone->m_fHeight - m_pLift->GetPlatformHeight();
    m_pLift->SetPlatformPosition(pIn->m_fHeight - m_pLift->GetPlatformHeight());
    Request(pIn);
    Step();
    CGLElement* pBox = Box(strName);
    ASSERT_TRUE(m_pLift->AddBox(pBox));
    Step(0.1f, 5);
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_CARRYING);
    m_doc.RemoveElement(pGone, 1); // as a deletion while the model runs: for good
    Step(0.1f, 60);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), fTarget);
    EXPECT_EQ(m_pLift->GetCarriedLoad(), pBox) << "nothing to take it: the load waits";
    auto* pNew = new CGLOutputSection;
    pNew->m_strName = strName;
    pNew->SetDocument(&m_doc);
    pNew->m_fPositionZ = 3.0f;
    m_doc.AddElement(pNew, true);
    Step(0.1f, 2);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_EQ(m_pLift->GetCarriedLoad(), nullptr);
    EXPECT_EQ(pNew->m_pHeldObject1, pBox);
}

// The run reset empties the queue and makes the lift idle where its platform stands; with
// ReturnInput it then returns to its input level once more.
TEST_F(ElevatorTest, TheRunResetLeavesThePlatformAndAllowsTheNextReturnTrip)
{
    CGLElement* pIn = Input();
    m_pLift->SetReturnInput(1);
    m_pLift->SetPlatformPosition(2.0f);
    Step(0.1f, 3);
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_RETURNING);
    Request(pIn);
    const float fAt = m_pLift->GetPlatformPosition();
    EXPECT_TRUE(m_pLift->ResetForRun());
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_EQ(m_pLift->GetRequestCount(), 0u);
    EXPECT_EQ(m_pLift->IsMoving(), 0);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), fAt);
    Step();
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_RETURNING);
    EXPECT_FLOAT_EQ(m_pLift->GetTargetPosition(), 0.25f); // one section: its top surface
}

// A model saved while the lift carries a load, or while it waits at the receiver for room, runs
// on when opened again as the unsaved one does.
TEST_F(ElevatorTest, SavedMidRunItRunsOnAsTheUnsavedOneDoes)
{
    CGLElement* pIn = Input();
    Output();
    CGLElement* pUpper = Output();
    m_pLift->SetPlatformPosition(pIn->m_fHeight - m_pLift->GetPlatformHeight());
    Request(pIn);
    Step();
    ASSERT_TRUE(m_pLift->AddBox(Box(pUpper->m_strName)));
    const std::string strLoad = m_pLift->GetCarriedLoad()->m_strName;
    pUpper->m_pHeldObject1 = Box(); // no room there until that box is taken away
    struct SCopy
    {
        CQoremuDoc doc;
        CGLElevator* pLift = nullptr;
        CGLElement* pUpper = nullptr;
    };
    const auto save = [&](SCopy& c)
    {
        std::string strError;
        ASSERT_TRUE(ReadBackModel(m_doc, c.doc, strError)) << strError;
        c.pLift = dynamic_cast<CGLElevator*>(c.doc.FindElementByName(m_pLift->m_strName));
        c.pUpper = c.doc.FindElementByName(pUpper->m_strName);
        ASSERT_NE(c.pLift, nullptr);
        ASSERT_NE(c.pUpper, nullptr);
    };
    SCopy carrying, waiting;
    Step(0.1f, 5);
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_CARRYING);
    save(carrying);
    std::vector<std::pair<int, float>> run;
    for (int i = 0; i < 35; ++i)
    {
        Step();
        run.emplace_back(m_pLift->GetElevatorState(), m_pLift->GetPlatformPosition());
    }
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_HANDING_OVER);
    save(waiting);
    for (const auto& [nState, fPosition] : run)
    {
        carrying.pLift->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(carrying.pLift->GetElevatorState(), nState);
        ASSERT_FLOAT_EQ(carrying.pLift->GetPlatformPosition(), fPosition);
    }
    for (int i = 0; i < 20; ++i)
    {
        if (i == 10)
        {
            pUpper->m_pHeldObject1 = nullptr;
            for (SCopy* c : {&carrying, &waiting})
                c->pUpper->m_pHeldObject1 = nullptr;
        }
        Step();
        for (SCopy* c : {&carrying, &waiting})
        {
            c->pLift->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(c->pLift->GetElevatorState(), m_pLift->GetElevatorState()) << i;
            ASSERT_FLOAT_EQ(c->pLift->GetPlatformPosition(), m_pLift->GetPlatformPosition());
        }
    }
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    for (SCopy* c : {&carrying, &waiting})
    {
        ASSERT_NE(c->pUpper->m_pHeldObject1, nullptr);
        EXPECT_EQ(c->pUpper->m_pHeldObject1->m_strName, strLoad);
        EXPECT_EQ(c->pLift->IsReadyForLoad(), 1);
    }
}

// The user places an elevator on five floors, selects it and adds sections by the editor's
// commands: each side takes twenty, the sixth and later ones at the top floor's height, and a
// twenty-first leaves the model as it was. Deleting the elevator takes its sections along, and
// undoing the delete gives each one back its place.
TEST(ElevatorCommands, SectionsAddedByTheCommandsTakeTheirPlacesAndGoWithTheElevator)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0, 6.0, 9.0, 12.0});
    ASSERT_TRUE(doc.OnCreationCommand(33076));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pLift = dynamic_cast<CGLElevator*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    const auto add = [&](unsigned nCommand)
    {
        doc.ClearSelection();
        doc.SelectElement(pLift);
        EXPECT_TRUE(doc.OnCreationCommand(nCommand));
    };
    for (int i = 0; i < 21; ++i)
    {
        add(32842); // an output section
        add(32841); // an input section
    }
    EXPECT_EQ(doc.GetElementCount(), 41u);
    for (bool bInput : {true, false})
    {
        SCOPED_TRACE(bInput ? "input" : "output");
        for (int i = 0; i < 20; ++i)
        {
            CGLElement* p = bInput ? pLift->GetInputSection(i) : pLift->GetOutputSection(i);
            ASSERT_NE(p, nullptr) << i;
            EXPECT_EQ(p->GetParentDevice(), pLift);
            EXPECT_FLOAT_EQ(p->GetLocalX(), bInput ? 1.3f : -1.3f);
            EXPECT_FLOAT_EQ(p->m_fPositionY, 0.8f);
            EXPECT_FLOAT_EQ(p->m_fPositionZ, 3.0f * static_cast<float>(std::min(i, 4))) << i;
            EXPECT_FLOAT_EQ(p->m_fRotationZ, -90.0f);
        }
    }
    CGLElement* pSixthOut = pLift->GetOutputSection(5);
    const std::string strSixthOut = pSixthOut->m_strName;
    const std::string strFirstIn = pLift->GetInputSection(0)->m_strName;

    doc.ClearSelection();
    doc.SelectElement(pLift);
    doc.OnDelete();
    EXPECT_EQ(doc.GetElementCount(), 0u);
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(doc.GetElementCount(), 41u);
    auto* pBack = dynamic_cast<CGLElevator*>(doc.FindElementByName(pLift->m_strName));
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->GetOutputSection(5), nullptr);
    EXPECT_EQ(pBack->GetOutputSection(5)->m_strName, strSixthOut);
    ASSERT_NE(pBack->GetInputSection(0), nullptr);
    EXPECT_EQ(pBack->GetInputSection(0)->m_strName, strFirstIn);
    EXPECT_EQ(pBack->GetInputSection(0)->GetParentDevice(), pBack);
    doc.CloseDocument();
}

// The section a carried load's destination names, deleted by the user while the elevator takes
// the load there and brought back by undo, is that load's receiver again: the elevator hands
// the load over to it.
TEST(ElevatorCommands, ASectionDeletedAndBroughtBackWhileALoadRidesToItStillTakesIt)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0, 6.0});
    ASSERT_TRUE(doc.OnCreationCommand(33076));
    doc.ExecutePlacement();
    auto* pLift = dynamic_cast<CGLElevator*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    for (unsigned nCommand : {32841u, 32842u, 32842u}) // an input, two outputs
    {
        doc.ClearSelection();
        doc.SelectElement(pLift);
        ASSERT_TRUE(doc.OnCreationCommand(nCommand));
    }
    CGLElement* pIn = pLift->GetInputSection(0);
    CGLElement* pUpper = pLift->GetOutputSection(1); // on the second floor
    ASSERT_NE(pIn, nullptr);
    ASSERT_NE(pUpper, nullptr);
    pLift->SetPlatformPosition(pIn->m_fHeight - pLift->GetPlatformHeight());
    auto* pRequest = new CMessage;
    pRequest->SetFloatParam("m_fYDestination", pIn->m_fPositionZ + pIn->m_fHeight);
    pRequest->SetStringParam("m_strDestinationElementName", pIn->m_strName);
    pLift->ReceiveTransportInstruction(pRequest);
    pLift->TransferStep(0.1f, 0, nullptr);
    CGLElement* pBox = doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetDestination(pUpper->m_strName);
    ASSERT_TRUE(pLift->AddBox(pBox));
    for (int i = 0; i < 5; ++i)
        pLift->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pLift->GetElevatorState(), CGLElevator::STATE_CARRYING);
    const std::string strUpper = pUpper->m_strName;
    doc.ClearSelection();
    doc.SelectElement(pUpper);
    doc.OnDelete();
    ASSERT_EQ(doc.FindElementByName(strUpper), nullptr);
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(pLift->GetOutputSection(1), pUpper);
    for (int i = 0; i < 60; ++i)
        pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pLift->GetElevatorState(), CGLElevator::STATE_IDLE);
    EXPECT_EQ(pLift->GetCarriedLoad(), nullptr);
    EXPECT_EQ(pUpper->m_pHeldObject1, pBox);
    EXPECT_FLOAT_EQ(pLift->GetPlatformPosition(),
                    3.0f + pUpper->m_fHeight - pLift->GetPlatformHeight());
    doc.CloseDocument();
}

// An elevator deleted by the user while the run stands still, with a load on its platform, takes
// that load along and gives it back with the undo, still bound for its output section: the load
// is handed over there, and the line passes every load as the one left alone does, where before
// the load stayed behind held by nothing and the platform stood with it for good.
TEST(CGLElevator, AnElevatorWhoseDeleteIsUndoneCarriesItsLoadOn)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("ElevatorLine.emu"));
    CQoremuDoc* pEdited = models.pEdited.get();
    CGLElevator* pElevator = nullptr;
    for (CGLElement* p : pEdited->GetElements())
        if (auto* pFound = dynamic_cast<CGLElevator*>(p))
            pElevator = pFound;
    ASSERT_NE(pElevator, nullptr);
    for (int i = 0; i < 800 && pElevator->GetHeldObject2() == nullptr; ++i)
        models.Run(1);
    CGLElement* pLoad = pElevator->GetHeldObject2();
    ASSERT_NE(pLoad, nullptr) << "no load came onto the platform";
    const std::string strLoad = pLoad->GetName();

    pEdited->ClearSelection();
    pEdited->SelectElement(pElevator);
    pEdited->OnDelete();
    EXPECT_EQ(pEdited->FindElement(strLoad), nullptr) << "the load stays behind";
    ASSERT_TRUE(pEdited->Undo());
    ASSERT_EQ(pElevator->GetHeldObject2(), pLoad);
    EXPECT_EQ(pLoad->GetParentDevice(), pElevator);

    models.Run(400);
    CGLElement* pLeft = pEdited->FindElement(strLoad);
    EXPECT_TRUE(pLeft == nullptr || pLeft->GetParentDevice() != pElevator)
        << "the load stays on the platform";
    EXPECT_EQ(CountMade(*pEdited), CountMade(*models.pAlone));
    EXPECT_EQ(pEdited->GetElementCount(), models.pAlone->GetElementCount());
}
