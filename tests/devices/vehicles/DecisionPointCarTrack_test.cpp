#include "../../support/LoadedObjects.h"
#include "CarTestKit.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace
{
using D = CGLDecisionPointCarTrack;
using T = CGLCarTrackBase;
constexpr double kQuarter = 1.5707963;

// The lanes and the branch machine's input, open to the tests.
class CTestDecisionPoint : public CGLDecisionPointCarTrack3
{
public:
    CTestDecisionPoint(CElementDocServices* pDocument, int nForm)
        : CGLDecisionPointCarTrack3(0.0f, 0.0f, 0.0f, "DP", 0, pDocument)
    {
        SetForm(nForm);
    }
    using CGLDecisionPointCarTrack::FireBranch;
    using CGLDecisionPointCarTrack::Lane;
    void ForceForm(int n) { m_nRightLeft = n; }
};

// A piece of the class of its form.
CGLDecisionPointCarTrack* NewFork(int nForm, CElementDocServices* pDocument)
{
    switch (nForm)
    {
    case D::FORM_THREE_WAY:
        return new CTestDecisionPoint(pDocument, nForm);
    case D::FORM_LEFT:
        return new CGLLeftDecisionPointCarTrack(0.0f, 0.0f, 0.0f, "DP", 0, pDocument);
    case D::FORM_RIGHT:
        return new CGLRightDecisionPointCarTrack(0.0f, 0.0f, 0.0f, "DP", 0, pDocument);
    default:
        return new D(0.0f, 0.0f, 0.0f, "DP", 0, pDocument);
    }
}

// A decision point with a track before its entry and one at each exit its form has.
struct SFork
{
    explicit SFork(int nForm, double dt = 0.1) : model(dt)
    {
        pFork = model.Add(NewFork(nForm, &model.m_doc));
        pBefore = model.AddTrack("BEFORE", 4.0f);
        pMain = model.AddTrack("MAIN", 4.0f);
        pBranch = model.AddTrack("BRANCH", 4.0f);
        CCarModel::Chain(pBefore, pFork);
        CCarModel::Chain(pFork, pMain);
        pFork->m_pBranchNextDevice = pBranch;
        pBranch->m_pPreviousDevice = pFork;
        if (nForm == D::FORM_THREE_WAY)
        {
            pBranch2 = model.AddTrack("BRANCH2", 4.0f);
            pFork->m_pBranchNextDevice2 = pBranch2;
            pBranch2->m_pPreviousDevice = pFork;
        }
    }
    // A car put onto a lane at x.
    CGLCar* Put(int nLane, float x)
    {
        auto* pCar = model.Add(new CGLCar(0.0f, 0.0f, 0.0f, "C", 0, &model.m_doc, nullptr));
        pCar->SetLength(1.2f);
        pCar->SetSpeedProperty(1.0f);
        EXPECT_TRUE(pFork->PlaceCarOnLane(pCar, nLane));
        pCar->SetLocalX(x);
        return pCar;
    }
    // The car "CAR_1" of 1.2 m placed onto the lane of the piece, 1 m along it.
    void PlaceCar1(int nLane, CGLCar*& pCar)
    {
        pCar = model.Add(new CGLCar(0.0f, 0.0f, 0.0f, "CAR_1", 0, &model.m_doc, nullptr));
        pCar->SetLength(1.2f);
        ASSERT_TRUE(pFork->PlaceCarOnLane(pCar, nLane));
        pCar->SetLocalX(1.0f);
    }
    // Sends the car toward an output section standing at x on the track.
    void SendTo(CGLCar* pCar, CGLCarTrackBase* pTrack, float x)
    {
        model.Add(new CGLOutputSection(x, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pTrack));
        double dLength = 0.0;
        bool bSame = false;
        ASSERT_TRUE(pCar->PlanRouteTo("OUT", &dLength, &bSame, 1));
        ASSERT_EQ(pCar->GetRouteHead(), pTrack);
    }

    CCarModel model;
    CGLDecisionPointCarTrack* pFork;
    CGLCarTrackBase* pBefore;
    CGLCarTrackBase* pMain;
    CGLCarTrackBase* pBranch;
    CGLCarTrackBase* pBranch2 = nullptr;
};

TEST(DecisionPointCarTrack, FormsJunctionLanesAndOutlets)
{
    struct SCase
    {
        int nForm;
        float fAngle;
        double J, E0, dFreeFromPrevious;
        int nOutlet;
        float x, y, fTurn;
    };
    const float H = 0.05f;
    for (const SCase& c :
         {SCase{D::FORM_Y, 90.0f, 0.5, 2.0707963, 2.0707963, 0, 1.5f, -1.0f, 90},
          SCase{D::FORM_Y, 90.0f, 0.5, 2.0707963, 2.0707963, 1, 1.5f, 1.0f, -90},
          SCase{D::FORM_THREE_WAY, 90.0f, 1.0, 2.0, 2.0, 2, 2.0f, -1.0f, 90},
          SCase{D::FORM_RIGHT, 45.0f, 1.0, 2.0, 1.7853982, 1, 1.7071068f, 0.2928932f, -45},
          SCase{D::FORM_RIGHT, 45.0f, 1.0, 2.0, 1.7853982, 0, 2.0f, 0.0f, 0},
          SCase{D::FORM_LEFT, 90.0f, 1.0, 2.0, 2.0, 1, 2.0f, -1.0f, 90}})
    {
        SCOPED_TRACE(c.nForm * 10 + c.nOutlet);
        CCarModel model;
        CTestDecisionPoint fork(&model.m_doc, c.nForm);
        fork.SetAngle(c.fAngle);
        EXPECT_NEAR(fork.GetJunctionDistance(0), c.J, 1e-6);
        EXPECT_NEAR(fork.GetLaneEnd(0), c.E0, 1e-6);
        EXPECT_NEAR(fork.GetFreeRoomForCar(nullptr, nullptr), c.dFreeFromPrevious, 1e-6);
        float x = 0, z = 0, y = 0, fTurn = 0;
        ASSERT_TRUE(fork.GetOutletPose(c.nOutlet, &x, &z, &y, &fTurn));
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_FLOAT_EQ(z, H);
        EXPECT_NEAR(y, c.y, 1e-6);
        EXPECT_FLOAT_EQ(fTurn, c.fTurn);
        EXPECT_EQ(fork.GetOutletPose(2, &x, &z, &y, &fTurn), c.nForm == D::FORM_THREE_WAY);
        // The position queries by coordinate: index 0 the branch outlet, 1 the second branch
        // outlet of the three-way form; any other index 0.
        ASSERT_TRUE(fork.GetOutletPose(1, &x, &z, &y, &fTurn));
        EXPECT_NEAR(fork.GetWorldPositionX(0), x, 1e-6);
        EXPECT_NEAR(fork.GetWorldPositionY(0), y, 1e-6);
        EXPECT_FLOAT_EQ(fork.GetWorldPositionZ(0), H);
        EXPECT_EQ(fork.GetWorldPositionX(1) != 0.0f, c.nForm == D::FORM_THREE_WAY);
        for (const int nIndex : {-1, 2})
        {
            EXPECT_EQ(fork.GetWorldPositionX(nIndex), 0.0f) << nIndex;
            EXPECT_EQ(fork.GetWorldPositionZ(nIndex), 0.0f) << nIndex;
        }
    }
}

// The size group heads the standard list with the curves' group right after it; the main
// curve's named settings belong to the Y form, its standard ones to the Y and three-way forms.
TEST(DecisionPointCarTrack, PropertyListsByForm)
{
    CCarModel model;
    for (const int nForm : {D::FORM_Y, D::FORM_THREE_WAY, D::FORM_RIGHT})
    {
        SCOPED_TRACE(nForm);
        CTestDecisionPoint fork(&model.m_doc, nForm);
        CPropertyList standard;
        fork.GetStandardProperties(standard);
        EXPECT_EQ(standard.Find("Dimention"), 0);
        ASSERT_EQ(standard.Find("Dimention-2"), 1);
        const CPropertyList& curves =
            static_cast<CGLElementParamPropertyGroup*>(standard.GetAt(1))->GetChildren();
        EXPECT_EQ(curves.Find("MainAngle") >= 0, nForm != D::FORM_RIGHT);
        CPropertyList named;
        fork.AddClassProperties(named);
        EXPECT_EQ(named.Find("Main Angle") >= 0, nForm == D::FORM_Y);
        EXPECT_EQ(named.Find("Main Radius") >= 0, nForm == D::FORM_Y);
        EXPECT_GE(named.Find("Right_Left"), 0);
    }
}

// The limits the editor keeps an edited dimension within, some following the piece's size.
TEST(DecisionPointCarTrack, EditedDimensionsKeepTheirBounds)
{
    CCarModel model;
    CTestDecisionPoint fork(&model.m_doc, D::FORM_Y);
    fork.SetLength(2.0f);
    fork.SetWidth(0.4f);
    struct SBound
    {
        int nKind;
        float fLower, fUpper;
    };
    for (const SBound& b :
         {SBound{1, 0.4f, 50.0f}, SBound{2, 0.1f, 2.0f}, SBound{3, 0.1f, 10.0f},
          SBound{9, 0.4f, 50.0f}, SBound{13, 0.4f, 50.0f}, SBound{15, 0.4f, 50.0f},
          SBound{10, 10.0f, 180.0f}, SBound{14, 10.0f, 180.0f}})
    {
        EXPECT_FLOAT_EQ(fork.GetDimensionOffset(b.nKind, 0), b.fLower) << b.nKind;
        EXPECT_FLOAT_EQ(fork.GetDimensionOffset(b.nKind, 1), b.fUpper) << b.nKind;
    }
}

TEST(DecisionPointCarTrack, ArcsFollowAngleAndRadiusAndTheRecord)
{
    CCarModel model;
    CTestDecisionPoint fork(&model.m_doc, D::FORM_Y);
    EXPECT_NEAR(fork.GetBranchArc(), kQuarter, 1e-6);
    fork.SetRadius(2.0f);
    EXPECT_NEAR(fork.GetBranchArc(), 2.0 * kQuarter, 1e-6);
    fork.GetDimensionOffset2(1, 14, 45.0f); // main angle
    EXPECT_NEAR(fork.GetMainArc(), kQuarter / 2.0, 1e-6);
    EXPECT_FLOAT_EQ(fork.GetDimensionOffset2(0, 9, 0.0f), 2.0f); // the radius read
    // A mode other than reading and writing is the element base's: the radius stays.
    EXPECT_FLOAT_EQ(fork.GetDimensionOffset2(2, 9, 5.0f), -1.0f);
    EXPECT_FLOAT_EQ(fork.GetRadius(), 2.0f);
    EXPECT_NEAR(fork.GetLaneEnd(0), 0.5 + kQuarter / 2.0, 1e-6);

    CArchive out;
    fork.Serialize(out);
    // An older program wrote arc lengths that lag behind the curves: reading makes them anew.
    std::vector<std::uint8_t> aBytes = out.GetBuffer();
    CArchive in(aBytes);
    CGLDecisionPointCarTrack3 copy;
    copy.Serialize(in);
    EXPECT_EQ(copy.GetForm(), D::FORM_Y);
    EXPECT_NEAR(copy.GetBranchArc(), 2.0 * kQuarter, 1e-6);
    EXPECT_NEAR(copy.GetMainArc(), kQuarter / 2.0, 1e-6);

    // A form no piece has is refused with a message.
    fork.ForceForm(7);
    CArchive outBad;
    fork.Serialize(outBad);
    CArchive bad(outBad.GetBuffer());
    CGLDecisionPointCarTrack3 refused;
    EXPECT_THROW(refused.Serialize(bad), CArchiveException);
}

// Every form, made by its class name as the editor makes it, starts with an action time of
// 0.05, and keeps it through its record.
TEST(DecisionPointCarTrack, ANewPieceHasItsOwnActionTime)
{
    CCarModel model;
    for (const char* pszClass : {"CGLDecisionPointCarTrack", "CGLDecisionPointCarTrack3",
                                 "CGLLeftDecisionPointCarTrack", "CGLRightDecisionPointCarTrack"})
    {
        SCOPED_TRACE(pszClass);
        std::string strName;
        const int nId = model.m_doc.NewElementName("DECISION_POINT_CARTRACK_", strName);
        std::unique_ptr<CGLElement> pMade(
            CreateElementByClassName(CRuntimeRegistry::Global().Find(pszClass), 0.0f, 0.0f, 0.0f,
                                     strName, nId, &model.m_doc));
        ASSERT_NE(pMade, nullptr);
        EXPECT_FLOAT_EQ(pMade->GetFreeRoomThrough(nullptr, nullptr), 0.05f);
        CArchive out;
        pMade->Serialize(out);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pCopy(CRuntimeRegistry::Global().Find(pszClass)->CreateObject());
        auto* pRead = static_cast<CGLElement*>(pCopy.get());
        pRead->m_fRoomLength = 10.0f;
        pRead->Serialize(in);
        EXPECT_FLOAT_EQ(pRead->GetFreeRoomThrough(nullptr, nullptr), 0.05f);
    }
}

// A piece is saved as the format's version 2 record; only one with a car on its
// branch lane adds that lane's cars (version 3), and reads back with the car there.
TEST(DecisionPointCarTrack, SavedAsVersion2UnlessACarIsOnItsBranchLane)
{
    // The piece's version word follows the car track's part of its record.
    const auto versionWord = [](CGLDecisionPointCarTrack& piece, std::vector<std::uint8_t>& bytes)
    {
        CArchive out, base;
        piece.Serialize(out);
        piece.CGLCarTrackBase::Serialize(base);
        bytes = out.GetBuffer();
        std::int32_t n = -1;
        if (bytes.size() >= base.GetBuffer().size() + 4)
            std::memcpy(&n, &bytes[base.GetBuffer().size()], 4);
        return n;
    };
    SFork fork(D::FORM_Y);
    std::vector<std::uint8_t> aRest;
    EXPECT_EQ(versionWord(*fork.pFork, aRest), 2);
    {
        CArchive in(aRest);
        D copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(copy.GetForm(), D::FORM_Y);
        LeaveLoadedToTest(in);
    }

    CGLCar* pCar = fork.Put(1, 0.2f);
    ASSERT_EQ(fork.pFork->GetCarLane(pCar), 1);
    std::vector<std::uint8_t> aBusy;
    EXPECT_EQ(versionWord(*fork.pFork, aBusy), 3);
    CArchive in(aBusy);
    D copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    CElementList* pLane = copy.CarLaneList(1);
    ASSERT_NE(pLane, nullptr);
    ASSERT_EQ(pLane->size(), 1u);
    EXPECT_EQ((*pLane->begin())->GetName(), pCar->GetName());
    LeaveLoadedToTest(in);
}

TEST(DecisionPointCarTrack, RecordOfTheFirstVersionSkipsItsOldBlock)
{
    CGLCarTrackBase track;
    CArchive out;
    track.Serialize(out);
    out << std::int32_t{1} << std::int32_t{0} << std::int32_t{1} << std::int32_t{6};
    for (const float f : {60.0f, 2.0f, 90.0f, 1.0f, 0.7f})
        out << f;
    out << std::int32_t{D::FORM_RIGHT};
    for (const int nWords : {11, 2, 1, 2, 3})
    {
        for (int i = 0; i < nWords; ++i)
            out << std::int32_t{0};
        if (nWords != 3)
            out << std::string("old");
    }
    out << 9.0f << 9.0f;
    CArchive in(out.GetBuffer());
    D fork;
    fork.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(fork.GetForm(), D::FORM_RIGHT);
    EXPECT_EQ(fork.GetOccupancyState(), T::OCC_ONE_FORWARD);
    EXPECT_FLOAT_EQ(fork.GetBaseLength(), 0.7f);
    EXPECT_NEAR(fork.GetBranchArc(), 2.0 * kQuarter * 60.0 / 90.0, 1e-6);
}

// A damaged model file whose machines name one car each where none is: a run started without a
// reset leaves the piece as it is instead of going astray.
TEST(DecisionPointCarTrack, StoredStatesOfOneCarWithoutTheCarRunSafely)
{
    for (const int nState : {T::OCC_ONE_FORWARD, T::OCC_ONE_BACKWARD})
    {
        SCOPED_TRACE(nState);
        CGLCarTrackBase track;
        track.m_strName = "DP";
        CArchive out;
        track.Serialize(out);
        out << std::int32_t{2} << std::int32_t{1} << std::int32_t{nState}
            << std::int32_t{6 + nState};
        for (const float f : {90.0f, 1.0f, 90.0f, 1.0f, 0.5f})
            out << f;
        out << std::int32_t{D::FORM_Y} << 1.5707964f << 1.5707964f;
        CArchive in(out.GetBuffer());
        CCarModel model;
        auto* pFork = new D;
        pFork->Serialize(in);
        model.Add(pFork);
        ASSERT_EQ(pFork->GetOccupancyState(), nState);
        ASSERT_EQ(pFork->GetBranchState(), nState);
        model.Step(3);
        EXPECT_EQ(pFork->GetWorkCount(), 0);
    }
}

TEST(DecisionPointCarTrack, ForwardCarTurnsAtTheJunctionIntoTheLaneOfItsRoute)
{
    SFork fork(D::FORM_Y, 0.02);
    CGLCar* pCar = fork.Put(0, 0.49f);
    fork.SendTo(pCar, fork.pBranch, 3.0f);
    fork.model.Step();
    EXPECT_EQ(fork.pFork->GetCarLane(pCar), 1);
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 0.0f);
    EXPECT_EQ(fork.pFork->GetOccupancyState(), T::OCC_EMPTY);
    EXPECT_EQ(fork.pFork->GetBranchState(), T::OCC_ONE_FORWARD);
    fork.model.Step(80); // 1.6 m along the branch
    EXPECT_EQ(pCar->m_pParentDevice, fork.pBranch);
    EXPECT_EQ(fork.pFork->GetWorkCount(), 0);
    EXPECT_EQ(fork.pFork->GetBranchState(), T::OCC_EMPTY);

    // The three-way form's second branch goes on from the junction's X.
    SFork three(D::FORM_THREE_WAY, 0.05);
    CGLCar* pThird = three.Put(0, 0.98f);
    three.SendTo(pThird, three.pBranch2, 3.0f);
    three.model.Step();
    EXPECT_EQ(three.pFork->GetCarLane(pThird), 2);
    EXPECT_FLOAT_EQ(pThird->GetLocalX(), 1.0f);
    for (int i = 0; i < 40 && pThird->m_pParentDevice == three.pFork; ++i)
    {
        const float x = pThird->GetLocalX();
        three.model.Step();
        if (pThird->m_pParentDevice != three.pFork)
        {
            EXPECT_GT(x + 0.05f, 2.5707963f - 0.001f) << "handed on only past the lane end";
        }
    }
    EXPECT_EQ(pThird->m_pParentDevice, three.pBranch2);
}

TEST(DecisionPointCarTrack, BackwardCarLeavesTheBranchAtTheJunctionInTheNextSubStep)
{
    SFork fork(D::FORM_Y);
    CGLCar* pCar = fork.Put(1, 0.05f);
    pCar->SetBackward();
    fork.pFork->RecomputeOccupancy();
    ASSERT_EQ(fork.pFork->GetBranchState(), T::OCC_ONE_BACKWARD);
    // Still 0.05 from the junction when the sub-step starts: it moves past it on the branch...
    fork.model.Step();
    EXPECT_EQ(fork.pFork->GetCarLane(pCar), 1);
    EXPECT_NEAR(pCar->GetLocalX(), -0.05f, 1e-5);
    // ...and goes over to lane 0, at the junction, in the next.
    fork.model.Step();
    EXPECT_EQ(fork.pFork->GetCarLane(pCar), 0);
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 0.5f);
    EXPECT_EQ(fork.pFork->GetBranchState(), T::OCC_EMPTY);
    EXPECT_EQ(fork.pFork->GetOccupancyState(), T::OCC_ONE_BACKWARD);
}

TEST(DecisionPointCarTrack, OneCarAtATime)
{
    for (int nLane = 0; nLane <= 2; ++nLane)
    {
        SCOPED_TRACE(nLane);
        SFork fork(D::FORM_THREE_WAY);
        fork.Put(nLane, nLane == 1 ? 0.5f : 1.5f);
        auto* pOther = fork.model.AddCar("OTHER", fork.pBefore, 3.0f);
        EXPECT_FALSE(fork.pFork->AddBoxFromPrevious(pOther));
        EXPECT_FALSE(fork.pFork->PlaceCarOnLane(pOther, 0));
        EXPECT_FALSE(fork.pFork->PlaceCarOnLane(pOther, 1));
        EXPECT_EQ(fork.pFork->GetWorkCount(), 1);
    }
    SFork fork(D::FORM_Y);
    auto* pLong = fork.model.AddCar("LONG", fork.pBefore, 3.0f);
    pLong->SetLength(4.2f);
    EXPECT_FALSE(fork.pFork->AddBoxFromPrevious(pLong)) << "longer than twice the lane";

    // A car of 1.2 whose centre stands at 0.3 leaves no room at the entry.
    CGLCar* pCar = fork.Put(0, 0.3f);
    EXPECT_NEAR(fork.pFork->GetFreeRoomForCar(nullptr, nullptr), -0.3, 1e-6);
    // The load turns with its source and the car's quarter turn, once, when the car takes it: a
    // car not yet waiting for it refuses it and leaves it unturned.
    CTestLoad* pLoad = fork.model.AddLoad("BOX");
    pLoad->m_fRotationZ = 170.0f;
    fork.SendTo(pCar, fork.pMain, 2.0f);
    pLoad->m_strDestination = "OUT";
    CGLElement source;
    source.m_fRotationZ = 30.0f;
    EXPECT_FALSE(fork.pFork->AddBoxFrom(pLoad, &source));
    EXPECT_FLOAT_EQ(pLoad->m_fRotationZ, 170.0f);
    pCar->FireJob(0);
    pCar->FireJob(4);
    ASSERT_EQ(pCar->GetJobState(), CGLCar::JOB_AT_PICKUP);
    EXPECT_TRUE(fork.pFork->AddBoxFrom(pLoad, &source));
    EXPECT_EQ(pCar->m_pHeldObject1, pLoad);
    EXPECT_EQ(fork.pFork->GetCarLane(pCar), 0);
    EXPECT_FLOAT_EQ(pLoad->m_fRotationZ, -70.0f);
}

namespace
{
// A document that keeps the trace texts of its elements.
class CArrivalTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int, int, const CGLElement*) override
    {
        m_Texts.push_back(strText);
    }
    std::vector<std::string> m_Texts;
};
} // namespace

// A car put back onto its home lane at a run reset is traced as arriving, as a car entering
// the piece is.
TEST(DecisionPointCarTrack, ACarPutOntoALaneIsTracedAsArriving)
{
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    {
        CConveyerModelOf<CArrivalTraceDoc> model;
        auto* pFork = model.Add(new D(0.0f, 0.0f, 0.0f, "DP", 0, &model.m_doc));
        auto* pCar = model.Add(new CGLCar(0.0f, 0.0f, 0.0f, "CAR_1", 0, &model.m_doc, nullptr));
        model.m_doc.m_Texts.clear();
        EXPECT_TRUE(pFork->PlaceCarOnLane(pCar, 1));
        ASSERT_EQ(model.m_doc.m_Texts.size(), 1u);
        EXPECT_EQ(model.m_doc.m_Texts[0], "CAR_1 arrived at here.");
    }
    CGLConveyer::s_bTraceTexts = bWas;
}

TEST(DecisionPointCarTrack, TwoCarsOnOneMachineAreReportedOncePerOccurrence)
{
    CScopedMessageRecorder messages;
    SFork three(D::FORM_THREE_WAY);
    auto* pFork = static_cast<CTestDecisionPoint*>(three.pFork);
    CGLCar* pFirst = three.Put(1, 0.5f);
    auto* pSecond =
        three.model.Add(new CGLCar(0.0f, 0.0f, 0.0f, "C2", 0, &three.model.m_doc, nullptr));
    pSecond->SetParentLink(pFork);
    pFork->Lane(2).push_back(pSecond);
    pFork->FireBranch(T::IN_FORWARD_ADDED);
    ASSERT_EQ(pFork->GetBranchState(), T::OCC_ALL_FORWARD);
    three.model.Step(3);
    EXPECT_EQ(messages.GetCount(), 1u);
    EXPECT_FLOAT_EQ(pFirst->GetLocalX(), 0.5f) << "the cars of that machine stand";
    pFork->RemoveCar(pSecond);
    three.model.Step();
    pFork->Lane(2).push_back(pSecond);
    pFork->FireBranch(T::IN_FORWARD_ADDED);
    pFork->FireBranch(T::IN_FORWARD_ADDED);
    three.model.Step(2);
    EXPECT_EQ(messages.GetCount(), 2u);
    EXPECT_TRUE(messages.Contains("Only one car is allowed on the decision point car track."));

    // Two cars left on one lane through a run reset: the new run tells of them again (the cars
    // of this small model ask for their dispatcher at the reset too).
    const auto reports = [&messages]
    {
        return std::count_if(messages.GetMessages().begin(), messages.GetMessages().end(),
                             [](const SRecordedMessage& m)
                             { return m.m_strText.starts_with("Only one car is allowed"); });
    };
    SFork again(D::FORM_THREE_WAY);
    auto* pAgain = static_cast<CTestDecisionPoint*>(again.pFork);
    again.Put(1, 1.0f);
    auto* pBehind =
        again.model.Add(new CGLCar(0.0f, 0.0f, 0.0f, "C3", 0, &again.model.m_doc, nullptr));
    pBehind->SetParentLink(pAgain);
    pAgain->Lane(1).push_back(pBehind);
    pAgain->FireBranch(T::IN_FORWARD_ADDED);
    again.model.Step(2);
    EXPECT_EQ(reports(), 3);
    again.model.Reset();
    ASSERT_EQ(pAgain->GetBranchState(), T::OCC_ALL_FORWARD);
    again.model.Step(2);
    EXPECT_EQ(reports(), 4);
}

// The links of a node: (element or node, distance), next ones or previous ones.
double LinkTo(const CPathFinderNode* pNode, CRouteObject o, bool bNext)
{
    double d = -1.0;
    if (bNext)
        pNode->FindNextLink(o, d);
    else
        pNode->FindPreviousLink(o, d);
    return d;
}

TEST(DecisionPointCarTrack, RouteNodesOfTheJunctionAndOfRouteEnds)
{
    SFork fork(D::FORM_Y);
    auto* pFork = static_cast<CRouteNodeOwner*>(fork.pFork);
    CPathFinder finder;
    CPathFinderNode* pStart = nullptr;
    ASSERT_TRUE(fork.pFork->FindRouteStep(1, finder, pFork, 0.2, 0, pStart));
    const CPathFinderNode* N = finder.GetNodeList(pFork).front();
    EXPECT_NEAR(LinkTo(N, static_cast<CRouteNodeOwner*>(fork.pMain), true), kQuarter, 1e-6);
    EXPECT_NEAR(LinkTo(N, static_cast<CRouteNodeOwner*>(fork.pBranch), true), kQuarter, 1e-6);
    EXPECT_NEAR(LinkTo(pStart, const_cast<CPathFinderNode*>(N), true), 0.3, 1e-6);
    EXPECT_NEAR(LinkTo(pStart, static_cast<CRouteNodeOwner*>(fork.pBefore), false), 0.2, 1e-6);

    // An end on the branch of a right piece splits the branch link.
    SFork right(D::FORM_RIGHT);
    CPathFinder finder2;
    CPathFinderNode* pEnd = nullptr;
    ASSERT_TRUE(right.pFork->FindRouteStep(2, finder2, right.pFork, 0.4, 1, pEnd));
    const CPathFinderNode* N2 = finder2.GetNodeList(right.pFork).front();
    EXPECT_NEAR(LinkTo(N2, pEnd, true), 0.4, 1e-6);
    EXPECT_NEAR(LinkTo(pEnd, static_cast<CRouteNodeOwner*>(right.pBranch), true), kQuarter - 0.4,
                1e-6);
    EXPECT_FALSE(right.pFork->FindRouteStep(2, finder2, right.pFork, 0.4, 2, pEnd))
        << "only the three-way piece has lane 2";

    // Both ends on a three-way piece: no forward way from the second branch into the branch.
    SFork three(D::FORM_THREE_WAY);
    CPathFinder finder3;
    CPathFinderNode* pS = nullptr;
    CPathFinderNode* pE = nullptr;
    ASSERT_TRUE(three.pFork->AddRouteSpan(finder3, 2.0, 2, 0.5, 1, pS, pE));
    const CPathFinderNode* N3 = finder3.GetNodeList(three.pFork).front();
    EXPECT_NEAR(LinkTo(N3, pS, true), 1.0, 1e-6);
    EXPECT_NEAR(LinkTo(N3, pE, true), 0.5, 1e-6);
    CRouteList route;
    double dLength = 0.0;
    EXPECT_FALSE(finder3.Search(pS, pE, route, dLength, false));

    // Start behind the end, both before the junction: previous devices, end, start, junction.
    CPathFinder finder4;
    ASSERT_TRUE(fork.pFork->AddRouteSpan(finder4, 0.4, 0, 0.1, 0, pS, pE));
    const CPathFinderNode* N4 = finder4.GetNodeList(pFork).front();
    EXPECT_NEAR(LinkTo(pE, static_cast<CRouteNodeOwner*>(fork.pBefore), false), 0.1, 1e-6);
    EXPECT_NEAR(LinkTo(pE, pS, true), 0.3, 1e-6);
    EXPECT_NEAR(LinkTo(pS, const_cast<CPathFinderNode*>(N4), true), 0.1, 1e-6);
}

TEST(DecisionPointCarTrack, TypeDefaultsFollowTheForm)
{
    CTempProfile profile;
    CCarModel model;
    CTestDecisionPoint fork(&model.m_doc, D::FORM_Y);
    fork.SetAngle(37.5f);
    fork.ExchangeProfileDefaults(1);
    std::string strText = profile.Read();
    EXPECT_NE(strText.find("[DecisionPointCarTrack]"), std::string::npos);
    EXPECT_NE(strText.find("Angle=37"), std::string::npos);
    EXPECT_EQ(strText.find("Angle=37."), std::string::npos);
    EXPECT_NE(strText.find("BaseLength=0.500000"), std::string::npos);

    D plain; // a plain piece switched to the three-way form
    EXPECT_FLOAT_EQ(plain.GetAngle(), 37.0f) << "made by class name, it takes its form's defaults";
    plain.SetAngle(90.0f);
    plain.SetForm(D::FORM_THREE_WAY);
    plain.SetRadius(3.0f);
    plain.ExchangeProfileDefaults(1);
    EXPECT_NE(profile.Read().find("[DecisionPointCarTrack3]"), std::string::npos);
    CTestDecisionPoint fresh(&model.m_doc, D::FORM_THREE_WAY);
    fresh.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(fresh.GetRadius(), 3.0f);
    EXPECT_NEAR(fresh.GetBranchArc(), 3.0 * kQuarter, 1e-5) << "the arcs follow the read";
    // Pieces the user places take the section of their form.
    CQoremuDoc doc;
    auto* pY = dynamic_cast<D*>(doc.PlaceElementOfClass("CGLDecisionPointCarTrack", "DP_"));
    ASSERT_NE(pY, nullptr);
    EXPECT_FLOAT_EQ(pY->GetAngle(), 37.0f); // the angle is kept in whole degrees
    auto* pThree = dynamic_cast<D*>(doc.PlaceElementOfClass("CGLDecisionPointCarTrack3", "DP_"));
    ASSERT_NE(pThree, nullptr);
    EXPECT_FLOAT_EQ(pThree->GetRadius(), 3.0f);
}
} // namespace

// The room a backward car on an exit track finds at that exit, by form and by the lane held.
TEST(DecisionPointCarTrack, RoomAtAnExitForABackwardCar)
{
    struct SCase
    {
        const char* pszWhy;
        int nForm;
        int nExit; // the track the backward car stands on: 0 main, 1 branch, 2 second branch
        int nLane; // the lane the piece's car is on, -1 none
        float x;
        double dRoom;
    };
    const double B = kQuarter; // both curves' arcs
    for (const SCase& c :
         {SCase{"left: the branch end lies J beyond the curve", D::FORM_LEFT, 1, 1, 0.8f, 0.6},
          SCase{"Y: the branch end is the curve's", D::FORM_Y, 1, 1, 0.8f, B - 1.4},
          SCase{"three-way: second branch", D::FORM_THREE_WAY, 2, 2, 2.0f, 1.0 + B - 2.6},
          SCase{"three-way: empty branch", D::FORM_THREE_WAY, 1, -1, 0.0f, 1.0 + B},
          SCase{"three-way: branch while lane 2 holds a car", D::FORM_THREE_WAY, 1, 2, 1.5f, 0.6},
          SCase{"right: main lane", D::FORM_RIGHT, 0, 0, 1.5f, -0.1},
          SCase{"right: main exit, car on the branch", D::FORM_RIGHT, 0, 1, 0.5f, 0.6}})
    {
        SCOPED_TRACE(c.pszWhy);
        SFork fork(c.nForm);
        if (c.nLane >= 0)
            fork.Put(c.nLane, c.x);
        CGLCarTrackBase* pExit = c.nExit == 0   ? fork.pMain
                                 : c.nExit == 1 ? fork.pBranch
                                                : fork.pBranch2;
        CGLCar* pBack = fork.model.AddCar("BACK", pExit, 0.5f);
        pBack->SetBackward();
        int nDepth = 0;
        EXPECT_NEAR(fork.pFork->GetRoomAtEnd(pExit, pBack, 0.0f, nDepth), c.dRoom, 1e-5);
    }
}

// A car two tracks beyond the branch exit sees the car coming out of the branch behind it.
TEST(DecisionPointCarTrack, CarBeyondTheBranchSeesTheCarOnTheBranchBehindIt)
{
    SFork fork(D::FORM_Y);
    CGLCarTrackBase* pFar = fork.model.AddTrack("FAR", 4.0f);
    CCarModel::Chain(fork.pBranch, pFar);
    CGLCar* pComing = fork.Put(1, 1.0f); // 1.5 from the entry, its front 2.1 of 2.0708
    CGLCar* pAhead = fork.model.AddCar("AHEAD", pFar, 2.0f);
    pAhead->SetFlags(CGLCar::CAR_FORWARD_ROUTES);
    // Its rear 1.4 into FAR, 4 of BRANCH: the coming car's front lies 5.4 - 0.03 behind.
    pAhead->SetApproachDistance(5.3);
    EXPECT_EQ(pAhead->DetectApproach(), 0);
    pAhead->SetApproachDistance(5.5);
    EXPECT_EQ(pAhead->DetectApproach(), 1);
    pComing->SetBackward();
    EXPECT_EQ(pAhead->DetectApproach(), 0) << "it is going away";
}

// A car that watches for cars coming toward it sees a backward car over the piece: on the piece
// measured from the entry (a branch lane's X starts at the junction), beyond it past the length
// of the lane of each exit. Just short of the distance it sees none, just past it the car.
TEST(DecisionPointCarTrack, ACarSeesABackwardCarComingOverThePiece)
{
    struct SCase
    {
        const char* pszWhy;
        int nWatcherLane; // -1: on the track before the entry, at 3.0 (its front 0.4 before it)
        int nComingLane;  // the lane of the piece the coming car is on, -1: on the branch track
        double dDistance; // between the watcher's front and the coming car's rear
    };
    const double L1 = 0.5 + kQuarter; // the Y form's branch lane from the entry
    for (const SCase& c : {
             SCase{"behind the entry, the car on the branch lane", -1, 1, 0.4 + 0.5 + 0.5 - 0.6},
             SCase{"behind the entry, the car beyond the branch", -1, -1, 0.4 + L1 + 0.4},
             SCase{"on the main lane, the car beyond the branch", 0, -1, L1 - 0.8 + 0.4},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        SFork fork(D::FORM_Y);
        CGLCar* pWatcher = c.nWatcherLane < 0 ? fork.model.AddCar("WATCH", fork.pBefore, 3.0f)
                                              : fork.Put(c.nWatcherLane, 0.2f);
        pWatcher->SetFlags(CGLCar::CAR_BACKWARD_ROUTES);
        CGLCar* pComing = c.nComingLane < 0 ? fork.model.AddCar("COMING", fork.pBranch, 1.0f)
                                            : fork.Put(c.nComingLane, 0.5f);
        pComing->SetBackward();
        pWatcher->SetApproachDistance(c.dDistance - 0.01);
        EXPECT_EQ(pWatcher->DetectApproach(), 0);
        pWatcher->SetApproachDistance(c.dDistance + 0.01);
        EXPECT_EQ(pWatcher->DetectApproach(), -1);
    }
}

// A car sent to a section on the piece stops once it has reached the section's X, where the
// sub-step left it; a section nearer the end than one sub-step's way stops it that way before
// the end (Length 2, a quarter metre per sub-step).
TEST(DecisionPointCarTrack, ACarSentToASectionOnThePieceStopsWhereItReachesIt)
{
    struct SCase
    {
        float fSection;
        float fStop;
    };
    for (const SCase& c : {SCase{1.5f, 1.5f}, SCase{1.9f, 1.75f}})
    {
        SCOPED_TRACE(c.fSection);
        CScopedMessageRecorder messages;
        SFork fork(D::FORM_RIGHT, 0.25);
        auto* pIn = fork.model.Add(
            new CGLInputSection(c.fSection, 0.0f, 0.0f, "IN", 0, &fork.model.m_doc, fork.pFork));
        ASSERT_EQ(fork.pFork->AttachInputSection(pIn), 1);
        CGLCar* pCar = fork.Put(0, 0.25f);
        fork.model.Start();
        pCar->StartJobTo("IN");
        ASSERT_EQ(pCar->GetJobState(), CGLCar::JOB_TO_PICKUP);
        for (int i = 0; i < 20 && !pCar->IsArrived(); ++i)
            fork.model.Step();
        ASSERT_TRUE(pCar->IsArrived());
        EXPECT_EQ(fork.pFork->GetCarLane(pCar), 0);
        EXPECT_FLOAT_EQ(pCar->GetLocalX(), c.fStop);
        fork.model.Step(2);
        EXPECT_FLOAT_EQ(pCar->GetLocalX(), c.fStop) << "it waits there";
    }
}

// Deleting a car from any lane of a three-way piece and undoing the delete puts it back on the
// same lane, and leaves the piece's stations as they were.
TEST(DecisionPointCarTrack, AnUndoneDeleteOfACarPutsItBackOnItsLane)
{
    for (int nLane : {0, 1, 2})
    {
        SCOPED_TRACE(nLane);
        SFork fork(D::FORM_THREE_WAY);
        CGLCar* pCar = nullptr;
        ASSERT_NO_FATAL_FAILURE(fork.PlaceCar1(nLane, pCar));
        ASSERT_EQ(fork.pFork->GetCarLane(pCar), nLane);
        CQoremuDoc& doc = fork.model.m_doc;
        doc.ClearSelection();
        doc.SelectElement(pCar);
        doc.OnDelete();
        ASSERT_EQ(doc.FindElement("CAR_1"), nullptr);
        EXPECT_EQ(fork.pFork->GetCarLane(pCar), -1);
        ASSERT_TRUE(doc.Undo());
        ASSERT_EQ(doc.FindElement("CAR_1"), pCar);
        EXPECT_EQ(fork.pFork->GetCarLane(pCar), nLane);
        EXPECT_EQ(fork.pFork->GetInStation(), nullptr);
        EXPECT_EQ(fork.pFork->GetOutStation(), nullptr);
        EXPECT_EQ(fork.pFork->GetWorkCount(), 1);
    }
}

// A run reset brings a car whose home is a lane of a decision point back into that lane at its
// home X. The piece holds one car: a second car at home there stays where it stood.
TEST(DecisionPointCarTrack, ARunResetPutsACarBackIntoItsHomeLaneWhileThePieceHasRoom)
{
    CScopedMessageRecorder messages;
    SFork fork(D::FORM_THREE_WAY);
    CGLCar* pCar = fork.Put(2, 1.8f);
    pCar->CaptureHome();
    ASSERT_EQ(pCar->GetHomeTrack(), "DP");
    ASSERT_EQ(pCar->GetHomeLane(), 2);
    fork.pFork->RemoveCar(pCar); // driven off onto MAIN
    pCar->SetParentLink(fork.pMain);
    fork.pMain->GetWorkList().push_back(pCar);
    fork.pMain->RecomputeOccupancy();
    pCar->SetLocalX(3.0f);
    CGLCar* pSecond = fork.model.AddCar("C2", fork.pBefore, 2.0f);
    pSecond->SetHomeTrack("DP");
    pSecond->SetHomeLane(1);
    pSecond->SetHomePosition(0.5f, 0.0f, 0.0f);
    fork.model.Reset();
    EXPECT_EQ(pCar->GetParentDevice(), fork.pFork);
    EXPECT_EQ(fork.pFork->GetCarLane(pCar), 2);
    EXPECT_FLOAT_EQ(pCar->GetLocalX(), 1.8f);
    EXPECT_EQ(fork.pMain->GetWorkCount(), 0);
    EXPECT_EQ(pSecond->GetParentDevice(), fork.pBefore);
    EXPECT_FLOAT_EQ(pSecond->GetLocalX(), 2.0f);
    EXPECT_EQ(fork.pFork->GetWorkCount(), 1);
    EXPECT_TRUE(fork.model.m_doc.IsInElementList(pSecond));
}

// A car whose job is given up returns home to the second branch of a three-way piece. Its route
// ends on the piece, so past the entry it has none: the piece turns it in by its home lane and
// it is home at its home X. A right piece has no second branch: the same home lane goes straight
// on, and finding no route home stops the run on each track the car enters (the user starts it
// again each time).
TEST(DecisionPointCarTrack, ACarReturningHomeWithoutARouteTurnsIntoItsHomeLane)
{
    struct SCase
    {
        int nForm;
        int nLane; // the lane the car runs on past the junction
    };
    for (const SCase& c : {SCase{D::FORM_THREE_WAY, 2}, SCase{D::FORM_RIGHT, 0}})
    {
        SCOPED_TRACE(c.nForm);
        CScopedMessageRecorder messages;
        CCarModel model(0.05);
        CGLDecisionPointCarTrack* pFork = model.Add(NewFork(c.nForm, &model.m_doc));
        CGLCarTrackBase* pBefore = model.AddTrack("BEFORE", 4.0f);
        CGLCarTrackBase* pMain = model.AddTrack("MAIN", 4.0f);
        CGLCarTrackBase* pBranch2 = model.AddTrack("BRANCH2", 4.0f);
        CCarModel::Chain(pBefore, pFork);
        CCarModel::Chain(pFork, pMain);
        CCarModel::Chain(pMain, pBefore);
        pFork->m_pBranchNextDevice2 = pBranch2;
        pBranch2->m_pPreviousDevice = pFork;
        model.Add(new CGLInputSection(3.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pMain));
        auto* pDispatcher =
            model.Add(new CGLAGVcontroller(0.0f, 0.0f, 0.0f, "DISPATCH", 0, &model.m_doc));
        pDispatcher->SetAssignMode(1);
        CGLCar* pCar = model.AddCar("CAR", pMain, 1.0f);
        AddNamedConnectionPair(ControlConnectName(3), pDispatcher, pCar);
        pCar->SetFlags(CGLCar::CAR_RETURN_HOME | CGLCar::CAR_FORWARD_ROUTES);
        pCar->SetHomeTrack("DP");
        pCar->SetHomeLane(2);
        pCar->SetHomePosition(1.5f, 0.0f, 0.0f);
        model.Start();
        pCar->StartJobTo("IN");
        pCar->GiveUpJob();
        ASSERT_EQ(pCar->GetJobState(), CGLCar::JOB_RETURNING);
        auto step = [&model]
        {
            if (!model.m_doc.IsRunning())
                model.m_doc.StartSimulation();
            model.Step();
        };
        // Along MAIN and BEFORE to the piece, and past its junction at 1.
        for (int i = 0; i < 400 && !(pCar->m_pParentDevice == pFork && pCar->GetLocalX() > 1.2f);
             ++i)
            step();
        ASSERT_EQ(pCar->m_pParentDevice, pFork);
        EXPECT_EQ(pCar->GetRouteHead(), nullptr);
        EXPECT_EQ(pFork->GetCarLane(pCar), c.nLane);
        for (int i = 0; i < 40 && pCar->GetJobState() == CGLCar::JOB_RETURNING; ++i)
            step();
        if (c.nLane == 2)
        {
            EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_IDLE) << "home";
            EXPECT_EQ(pFork->GetCarLane(pCar), 2);
            EXPECT_FLOAT_EQ(pCar->GetLocalX(), 1.5f);
        }
        else
        {
            EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_RETURNING);
            EXPECT_EQ(pCar->m_pParentDevice, pMain) << "on along the main lane";
        }
    }
}

// The route of a car standing on a lane starts where the car is on that lane: on the branch its
// X counts from the junction, so the route to a station beyond the branch exit is the rest of
// the branch curve and the way along the track after it.
TEST(DecisionPointCarTrack, ARouteFromACarOnALaneCountsWhatIsLeftOfThatLane)
{
    struct SCase
    {
        int nForm;
        int nLane;
        float x;     // the car's X on its lane
        int nTarget; // the exit whose track holds the station, 1 m in
        double dLength;
    };
    for (const SCase& c : {SCase{D::FORM_Y, 0, 0.2f, 0, 0.3 + kQuarter + 1.0},
                           SCase{D::FORM_Y, 1, 0.2f, 1, kQuarter - 0.2 + 1.0},
                           SCase{D::FORM_RIGHT, 1, 1.0f, 1, kQuarter - 1.0 + 1.0},
                           SCase{D::FORM_THREE_WAY, 0, 0.2f, 0, 0.8 + 1.0 + 1.0},
                           SCase{D::FORM_THREE_WAY, 1, 0.2f, 1, kQuarter - 0.2 + 1.0},
                           SCase{D::FORM_THREE_WAY, 2, 1.2f, 2, kQuarter - 0.2 + 1.0}})
    {
        SCOPED_TRACE(testing::Message() << c.nForm << " lane " << c.nLane);
        SFork fork(c.nForm);
        CGLCar* pCar = fork.Put(c.nLane, c.x);
        pCar->SetFlags(CGLCar::CAR_FORWARD_ROUTES);
        CGLCarTrackBase* pTarget = c.nTarget == 0   ? fork.pMain
                                   : c.nTarget == 1 ? fork.pBranch
                                                    : fork.pBranch2;
        auto* pOut = fork.model.Add(
            new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUT", 0, &fork.model.m_doc, pTarget));
        EXPECT_NEAR(pCar->RouteLengthTo(pOut, 0), c.dLength, 1e-5);
    }
}

// A backward car handed over at an exit enters the lane of the track it stands on at that
// lane's end, and only when its half length is shorter than what the lane allows; a car coming
// in at the entry may be as long as twice the main lane in the Y form only.
TEST(DecisionPointCarTrack, EntriesAtEachEndByFormAndCarLength)
{
    struct SCase
    {
        const char* pszWhy;
        int nForm;
        int nFrom; // -1 the entry; else the exit track: 0 main, 1 branch, 2 second branch
        double dHalf;
        int nLane; // -1 refused
        double x;
    };
    const double B = kQuarter; // both curves' arcs with the defaults
    const float fB = static_cast<float>(std::numbers::pi * 1.0 * 90.0 / 180.0);
    const double L0Y = 0.5f + fB; // the Y form's main lane, as the piece adds it
    for (const SCase& c : {
             SCase{"Y entry: as long as twice the main lane", D::FORM_Y, -1, L0Y, 0, 0.0},
             SCase{"Y entry: longer", D::FORM_Y, -1, L0Y + 0.01, -1, 0.0},
             SCase{"right entry: twice the length is too long", D::FORM_RIGHT, -1, 2.0, -1, 0.0},
             SCase{"right entry: shorter", D::FORM_RIGHT, -1, 1.99, 0, 0.0},
             SCase{"Y main exit", D::FORM_Y, 0, 2.0, 0, L0Y},
             SCase{"Y main exit: too long", D::FORM_Y, 0, L0Y, -1, 0.0},
             SCase{"Y branch exit", D::FORM_Y, 1, 1.5, 1, B},
             SCase{"Y branch exit: too long", D::FORM_Y, 1, fB, -1, 0.0},
             SCase{"left branch exit", D::FORM_LEFT, 1, 1.5, 1, B},
             SCase{"left main exit", D::FORM_LEFT, 0, 1.9, 0, 2.0},
             SCase{"three-way main exit", D::FORM_THREE_WAY, 0, 1.9, 0, 2.0},
             SCase{"three-way main exit: too long", D::FORM_THREE_WAY, 0, 2.0, -1, 0.0},
             SCase{"three-way branch exit", D::FORM_THREE_WAY, 1, 1.5, 1, B},
             SCase{"three-way branch exit: too long", D::FORM_THREE_WAY, 1, 1.6, -1, 0.0},
             SCase{"three-way second branch exit", D::FORM_THREE_WAY, 2, 1.5, 2, 1.0 + B},
             SCase{"three-way second branch: the curve alone counts", D::FORM_THREE_WAY, 2, 1.6, -1,
                   0.0},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        SFork fork(c.nForm);
        CGLCarTrackBase* pFrom = c.nFrom < 0    ? fork.pBefore
                                 : c.nFrom == 0 ? fork.pMain
                                 : c.nFrom == 1 ? fork.pBranch
                                                : fork.pBranch2;
        CGLCar* pCar = fork.model.AddCar("CAR", pFrom, 2.0f);
        pCar->SetLength(static_cast<float>(2.0 * c.dHalf));
        if (c.nFrom >= 0)
            pCar->SetBackward();
        const int bTaken =
            c.nFrom < 0 ? fork.pFork->AddBoxFromPrevious(pCar) : fork.pFork->AddBoxToPrevious(pCar);
        EXPECT_EQ(bTaken != 0, c.nLane >= 0);
        EXPECT_EQ(fork.pFork->GetCarLane(pCar), c.nLane);
        if (c.nLane < 0)
        {
            EXPECT_EQ(fork.pFork->GetWorkCount(), 0);
            continue;
        }
        EXPECT_NEAR(pCar->GetLocalX(), c.x, 1e-5);
        const int nWay = c.nFrom < 0 ? T::OCC_ONE_FORWARD : T::OCC_ONE_BACKWARD;
        EXPECT_EQ(fork.pFork->GetOccupancyState(), c.nLane == 0 ? nWay : T::OCC_EMPTY);
        EXPECT_EQ(fork.pFork->GetBranchState(), c.nLane == 0 ? T::OCC_EMPTY : nWay);
        // Now held: no other car comes in at any end.
        CGLCar* pOther = fork.model.AddCar("OTHER", fork.pBranch, 3.0f);
        pOther->SetLength(0.2f);
        pOther->SetBackward();
        EXPECT_FALSE(fork.pFork->AddBoxToPrevious(pOther));
        pOther->SetForward();
        EXPECT_FALSE(fork.pFork->AddBoxFromPrevious(pOther));
        EXPECT_EQ(fork.pFork->GetWorkCount(), 1);
    }
}

// A model saved while its car is on its way over the piece runs on when opened again as the
// unsaved one does: the same lane, X and machine states in every sub-step, and the car leaves
// by the same exit in the same sub-step.
TEST(DecisionPointCarTrack, SavedWithACarOnItsWayItRunsOnAsTheUnsavedOne)
{
    struct SCase
    {
        const char* pszWhy;
        int nForm;
        int nLane;
        float x;
        bool bBackward;
        int nTo; // the exit track it goes to: 0 main, 1 branch, 2 second branch, -1 before
        int nSavedLane;
    };
    for (const SCase& c : {
             SCase{"turned into the branch", D::FORM_Y, 0, 0.2f, false, 1, 1},
             SCase{"turned into the second branch", D::FORM_THREE_WAY, 0, 0.6f, false, 2, 2},
             SCase{"straight on", D::FORM_RIGHT, 0, 0.2f, false, 0, 0},
             SCase{"back from the branch", D::FORM_Y, 1, 1.2f, true, -1, 0},
             SCase{"back on the second branch", D::FORM_THREE_WAY, 2, 2.4f, true, -1, 2},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        SFork fork(c.nForm);
        CGLCar* pCar = fork.Put(c.nLane, c.x);
        CGLCarTrackBase* aTo[] = {fork.pBefore, fork.pMain, fork.pBranch, fork.pBranch2};
        if (c.bBackward)
        {
            pCar->SetBackward();
            fork.pFork->RecomputeOccupancy();
        }
        else
            fork.SendTo(pCar, aTo[c.nTo + 1], 3.0f);
        // Saved once the car has gone 0.4 on the lane it is saved on.
        int nSteps = 0;
        while (nSteps++ < 100 && fork.pFork->GetCarLane(pCar) != c.nSavedLane)
            fork.model.Step();
        fork.model.Step(4);
        ASSERT_EQ(fork.pFork->GetCarLane(pCar), c.nSavedLane);
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(fork.model.m_doc, copy, strError)) << strError;
        auto* pPiece = dynamic_cast<D*>(copy.FindElementByName("DP"));
        auto* pCopy = dynamic_cast<CGLCar*>(copy.FindElementByName("C"));
        ASSERT_NE(pPiece, nullptr);
        ASSERT_NE(pCopy, nullptr);
        ASSERT_EQ(pPiece->GetCarLane(pCopy), c.nSavedLane);
        copy.SetFixedStepMode(true);
        copy.SetFixedStep(0.1);
        copy.SetMaxSubStep(0.1);
        copy.SetEndTime(0);
        copy.StartSimulation();
        for (int i = 0; i < 100 && pCar->m_pParentDevice == fork.pFork; ++i)
        {
            fork.model.Step();
            copy.SimulationStep();
            ASSERT_EQ(pPiece->GetCarLane(pCopy), fork.pFork->GetCarLane(pCar)) << i;
            ASSERT_FLOAT_EQ(pCopy->GetLocalX(), pCar->GetLocalX()) << i;
            ASSERT_EQ(pPiece->GetOccupancyState(), fork.pFork->GetOccupancyState()) << i;
            ASSERT_EQ(pPiece->GetBranchState(), fork.pFork->GetBranchState()) << i;
        }
        EXPECT_EQ(pCar->m_pParentDevice, aTo[c.nTo + 1]);
        ASSERT_NE(pCopy->m_pParentDevice, nullptr);
        EXPECT_EQ(pCopy->m_pParentDevice->GetName(), aTo[c.nTo + 1]->GetName());
        EXPECT_EQ(pPiece->GetWorkCount(), 0);
        copy.StopSimulation(1, 0);
        copy.CloseDocument();
    }
}

// A car planning its way to a station on the same piece: the route counts only what the car
// travels on it, forward or backward, and never turns from one exit's lane into another's.
TEST(DecisionPointCarTrack, ARouteWithinThePieceCountsOnlyTheWayOnIt)
{
    struct SCase
    {
        const char* pszWhy;
        int nForm;
        int nLane;
        float a;        // the car's X on its lane
        float c;        // the station's X on the main lane
        int nForward;   // the way the route goes: 1 forward, 0 backward
        double dLength; // -1: no route
    };
    for (const SCase& c : {
             SCase{"Y: from before the junction to beyond it", D::FORM_Y, 0, 0.2f, 1.0f, 1, 0.8},
             SCase{"Y: from beyond the junction back before it", D::FORM_Y, 0, 1.2f, 0.2f, 0, 1.0},
             SCase{"Y: both beyond, ahead", D::FORM_Y, 0, 1.0f, 1.5f, 1, 0.5},
             SCase{"Y: both beyond, behind", D::FORM_Y, 0, 1.5f, 1.0f, 0, 0.5},
             SCase{"Y: from the branch back before the junction", D::FORM_Y, 1, 0.4f, 0.2f, 0, 0.7},
             SCase{"Y: the branch does not lead into the main lane", D::FORM_Y, 1, 0.4f, 1.0f, 1,
                   -1.0},
             SCase{"right: from the branch back before the junction", D::FORM_RIGHT, 1, 0.4f, 0.2f,
                   0, 0.4 + 0.8},
             SCase{"three-way: from the second branch back", D::FORM_THREE_WAY, 2, 2.0f, 0.4f, 0,
                   1.6},
             SCase{"three-way: the second branch does not lead into the main lane",
                   D::FORM_THREE_WAY, 2, 2.0f, 1.5f, 1, -1.0},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        SFork fork(c.nForm);
        CGLCar* pCar = fork.Put(c.nLane, c.a);
        pCar->SetFlags(CGLCar::CAR_FORWARD_ROUTES | CGLCar::CAR_BACKWARD_ROUTES);
        auto* pOut = fork.model.Add(
            new CGLOutputSection(c.c, 0.0f, 0.0f, "OUT", 0, &fork.model.m_doc, fork.pFork));
        EXPECT_NEAR(pCar->RouteLengthTo(pOut, c.nForward ? 1 : -1), c.dLength, 1e-5);
        if (c.dLength >= 0.0)
        {
            EXPECT_LT(pCar->RouteLengthTo(pOut, c.nForward ? -1 : 1), 0.0) << "not the other way";
        }
    }
}

// A route that passes the whole piece counts the way from its entry to the junction and the
// lane of the exit it leaves by: forward from the track before it, and backward from an exit's
// track to the one before it. The curves are made unlike each other so that a lane counted with
// another lane's length shows.
TEST(DecisionPointCarTrack, ARouteThroughThePieceCountsTheJunctionAndTheLaneOfItsExit)
{
    const double pi = std::numbers::pi;
    struct SCase
    {
        const char* pszWhy;
        int nForm;
        int nExit;       // 0 main, 1 branch, 2 second branch
        double dThrough; // the piece's share of the route
    };
    for (const SCase& c : {
             SCase{"Y: base length, then the main curve", D::FORM_Y, 0, 0.8 + 0.75 * pi},
             SCase{"Y: base length, then the branch curve", D::FORM_Y, 1, 0.8 + pi},
             SCase{"right: half the length twice", D::FORM_RIGHT, 0, 1.0 + 1.0},
             SCase{"right: half the length, then the branch curve", D::FORM_RIGHT, 1, 1.0 + pi},
             SCase{"left: half the length, then the branch curve", D::FORM_LEFT, 1, 1.0 + pi},
             SCase{"three-way: half the length twice", D::FORM_THREE_WAY, 0, 1.0 + 1.0},
             SCase{"three-way: the branch curve", D::FORM_THREE_WAY, 1, 1.0 + pi},
             SCase{"three-way: the main curve", D::FORM_THREE_WAY, 2, 1.0 + 0.75 * pi},
         })
    {
        SCOPED_TRACE(c.pszWhy);
        for (const bool bForward : {true, false})
        {
            SCOPED_TRACE(bForward ? "forward" : "backward");
            SFork fork(c.nForm);
            auto* pPiece = static_cast<D*>(fork.pFork);
            pPiece->SetBaseLength(0.8f);
            pPiece->SetRadius(2.0f);
            pPiece->SetMainRadius(1.5f);
            CGLCarTrackBase* pExit = c.nExit == 0   ? fork.pMain
                                     : c.nExit == 1 ? fork.pBranch
                                                    : fork.pBranch2;
            // 1 m of the track the car stands on and 1 m of the station's track are passed.
            CGLCar* pCar =
                fork.model.AddCar("CAR", bForward ? fork.pBefore : pExit, bForward ? 3.0f : 1.0f);
            pCar->SetFlags(CGLCar::CAR_FORWARD_ROUTES | CGLCar::CAR_BACKWARD_ROUTES);
            auto* pOut = fork.model.Add(new CGLOutputSection(bForward ? 1.0f : 3.0f, 0.0f, 0.0f,
                                                             "OUT", 0, &fork.model.m_doc,
                                                             bForward ? pExit : fork.pBefore));
            EXPECT_NEAR(pCar->RouteLengthTo(pOut, bForward ? 1 : -1), 2.0 + c.dThrough, 1e-5);
        }
    }
}

namespace
{
// The type defaults section of a piece, every key with its value, in the order written: the
// angles in whole degrees, the colour as 0..255, "Arrow" the body and "TrackVisible" the arrows.
TEST(DecisionPointCarTrack, TheTypeDefaultsSectionHoldsEveryKeyInItsOrder)
{
    struct SCase
    {
        int nForm;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> tail = {
        "Angle=45",         "Radius=2.000000", "Color_1_Red=127",   "Color_1_Green=51",
        "Color_1_Blue=255", "Arrow=TRUE",      "TrackVisible=FALSE"};
    auto with = [&tail](std::vector<std::string> head)
    {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    for (const SCase& c :
         {SCase{D::FORM_Y,
                with({"[DecisionPointCarTrack]", "BaseLength=0.750000", "Height=0.200000",
                      "Width=0.600000", "MainAngle=60", "MainRadius=1.250000"})},
          SCase{D::FORM_THREE_WAY,
                with({"[DecisionPointCarTrack3]", "Length=2.500000", "Height=0.200000",
                      "Width=0.600000", "MainAngle=60", "MainRadius=1.250000"})},
          SCase{D::FORM_LEFT, with({"[LeftDecisionPointCarTrack]", "Length=2.500000",
                                    "Height=0.200000", "Width=0.600000"})},
          SCase{D::FORM_RIGHT, with({"[RightDecisionPointCarTrack]", "Length=2.500000",
                                     "Height=0.200000", "Width=0.600000"})}})
    {
        SCOPED_TRACE(c.nForm);
        CTempProfile profile;
        CCarModel model;
        std::unique_ptr<D> pFork(NewFork(c.nForm, &model.m_doc));
        pFork->SetBaseLength(0.75f);
        pFork->SetLength(2.5f);
        pFork->SetHeight(0.2f);
        pFork->SetWidth(0.6f);
        pFork->SetMainAngle(60.9f);
        pFork->SetMainRadius(1.25f);
        pFork->SetAngle(45.7f);
        pFork->SetRadius(2.0f);
        pFork->SetColor1(0.5f, 0.2f, 1.0f);
        pFork->SetBodyShown(1);
        pFork->SetArrowShown(0);
        pFork->ExchangeProfileDefaults(1);
        // The section alone: a piece made by its class reads (and so writes) the plain
        // section first.
        std::string strText = profile.Read();
        const std::size_t nStart = strText.find(c.lines[0]);
        ASSERT_NE(nStart, std::string::npos) << strText;
        strText = strText.substr(nStart, strText.find('[', nStart + 1) - nStart);
        std::size_t nAt = 0;
        for (const std::string& strLine : c.lines)
        {
            const std::size_t nFound = strText.find(strLine, nAt);
            ASSERT_NE(nFound, std::string::npos) << strLine << " after " << nAt << ":\n" << strText;
            nAt = nFound + strLine.size();
        }
        const bool bMain = c.nForm == D::FORM_Y || c.nForm == D::FORM_THREE_WAY;
        EXPECT_EQ(strText.find("MainAngle") != std::string::npos, bMain);
        EXPECT_EQ(strText.find("BaseLength") != std::string::npos, c.nForm == D::FORM_Y);
        // A new piece of the form reads the section back into the same settings.
        std::unique_ptr<D> pRead(NewFork(c.nForm, &model.m_doc));
        ASSERT_EQ(pRead->GetForm(), c.nForm);
        EXPECT_FLOAT_EQ(c.nForm == D::FORM_Y ? pRead->GetBaseLength() : pRead->GetLength(),
                        c.nForm == D::FORM_Y ? 0.75f : 2.5f);
        EXPECT_FLOAT_EQ(pRead->GetHeight(), 0.2f);
        EXPECT_FLOAT_EQ(pRead->GetWidth(), 0.6f);
        if (bMain)
        {
            EXPECT_FLOAT_EQ(pRead->GetMainAngle(), 60.0f);
            EXPECT_FLOAT_EQ(pRead->GetMainRadius(), 1.25f);
        }
        EXPECT_FLOAT_EQ(pRead->GetAngle(), 45.0f);
        EXPECT_FLOAT_EQ(pRead->GetRadius(), 2.0f);
        EXPECT_NEAR(pRead->m_fColor1R, 127.0f / 255.0f, 1e-6);
        EXPECT_NEAR(pRead->m_fColor1G, 51.0f / 255.0f, 1e-6);
        EXPECT_FLOAT_EQ(pRead->m_fColor1B, 1.0f);
        EXPECT_EQ(pRead->GetBodyShown(), 1);
        EXPECT_EQ(pRead->GetArrowShown(), 0);
    }
}

// The context menu and the connection-name popup are submenu 3 of menu 434 in the three-way
// form, 2 in the other forms of the plain and three-way classes, 1 for the left and right
// classes; the connection tool counts outlets by class, so a plain piece set to the three-way
// form through its named form still has one extra outlet.
TEST(DecisionPointCarTrack, MenusFollowTheFormAndExtraOutletsTheClass)
{
    struct SCase
    {
        const char* pszClass;
        int nSetForm; // through "Right_Left", 0: as made
        int nSubmenu, nExtraOutlets;
    };
    for (const SCase& c : {SCase{"CGLDecisionPointCarTrack", 0, 2, 1},
                           SCase{"CGLDecisionPointCarTrack", D::FORM_THREE_WAY, 3, 1},
                           SCase{"CGLDecisionPointCarTrack3", 0, 3, 2},
                           SCase{"CGLDecisionPointCarTrack3", D::FORM_RIGHT, 2, 2},
                           SCase{"CGLLeftDecisionPointCarTrack", 0, 1, 1},
                           SCase{"CGLRightDecisionPointCarTrack", 0, 1, 1}})
    {
        SCOPED_TRACE(std::string(c.pszClass) + " " + std::to_string(c.nSetForm));
        CQoremuDoc doc;
        CGLElement* pFork = doc.PlaceElementOfClass(c.pszClass, "DP_");
        ASSERT_NE(pFork, nullptr);
        if (c.nSetForm != 0)
        {
            CMessageParam param;
            param.SetInt(c.nSetForm);
            ASSERT_TRUE(SetClassPropertyValue(pFork, "Right_Left", param));
            ASSERT_EQ(pFork->GetForm(), c.nSetForm);
        }
        {
            CScopedMenuRecorder menus;
            pFork->ShowContextMenu();
            ASSERT_EQ(menus.GetTracked().size(), 1u);
            EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 434u);
            EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, c.nSubmenu);
        }
        EXPECT_TRUE(ShowsConnectionPopup(*pFork, 434, c.nSubmenu));
        int nInlets = -1, nOutlets = -1;
        EXPECT_TRUE(pFork->GetConnectionCounts2(&nInlets, &nOutlets));
        EXPECT_EQ(nInlets, 0);
        EXPECT_EQ(nOutlets, c.nExtraOutlets);
    }
}

// The editor's world points of a piece standing at (10, 0, 5): the outlets by number, the end
// facing each neighbour, and the same points shifted once the piece is moved.
TEST(DecisionPointCarTrack, OutletWorldPointsFollowThePieceWhenMoved)
{
    CCarModel model;
    struct SCase
    {
        int nForm;
        // Local outlets 0, 1, 2 (x, third axis); the form has outlet 2 when bSecond.
        float aX[3], aY[3];
        bool bSecond;
    };
    // Length 2 (J 1), Angle 45, Radius 1; main curve 90 of radius 1 in the Y and three-way forms.
    const float s = 0.70710678f, c = 0.29289322f;
    for (const SCase& k : {SCase{D::FORM_RIGHT, {2.0f, 1.0f + s, 0.0f}, {0.0f, c, 0.0f}, false},
                           SCase{D::FORM_LEFT, {2.0f, 1.0f + s, 0.0f}, {0.0f, -c, 0.0f}, false},
                           SCase{D::FORM_THREE_WAY, {2.0f, 1.0f + s, 2.0f}, {0.0f, c, -1.0f}, true},
                           SCase{D::FORM_Y, {1.5f, 0.5f + s, 0.0f}, {-1.0f, c, 0.0f}, false}})
    {
        SCOPED_TRACE(k.nForm);
        SFork fork(k.nForm);
        CGLDecisionPointCarTrack* p = fork.pFork;
        p->SetLength(2.0f);
        p->SetAngle(45.0f);
        p->SetRadius(1.0f);
        p->SetPosition(10.0f, 0.0f, 5.0f);
        const float H = p->GetHeight();
        for (const float fShift : {0.0f, 1.0f})
        {
            if (fShift != 0.0f)
                p->MoveBy(1.0f, 0.0f, 1.0f);
            const float X0 = 10.0f + fShift, Y0 = 5.0f + fShift;
            for (int n = 0; n < 3; ++n)
            {
                float x = -1, z = -1, y = -1;
                const bool bHas = n < 2 || k.bSecond;
                ASSERT_EQ(p->GetPosition(n, &x, &z, &y) != 0, bHas) << n;
                if (!bHas)
                {
                    EXPECT_EQ(x, -1.0f) << "nothing written";
                    continue;
                }
                EXPECT_NEAR(x, X0 + k.aX[n], 1e-5) << n;
                EXPECT_NEAR(z, H, 1e-6) << n;
                EXPECT_NEAR(y, Y0 + k.aY[n], 1e-5) << n;
            }
            CGLElement* aToward[3] = {fork.pMain, fork.pBranch, fork.pBranch2};
            for (int n = 0; n < 3; ++n)
            {
                if (aToward[n] == nullptr)
                    continue;
                float x = 0, z = 0, y = 0;
                p->GetEndFacing(aToward[n], &x, &z, &y);
                EXPECT_NEAR(x, X0 + k.aX[n], 1e-5) << n;
                EXPECT_NEAR(y, Y0 + k.aY[n], 1e-5) << n;
            }
            float x = 0, z = 0, y = 0;
            p->GetEndFacing(fork.pBefore, &x, &z, &y);
            EXPECT_NEAR(x, X0 + k.aX[0], 1e-5) << "any other neighbour: the main outlet";
        }
    }
}
} // namespace

// A lane end without a track after it: a car that may reverse stops at the very end, turns
// there in the next sub-step and runs back over the piece to the track before its entry.
TEST(DecisionPointCarTrack, ACarReversesAtALaneEndWithoutExitAndLeavesByTheEntry)
{
    struct SEndCase
    {
        int nLane;
        float x;
        double dEnd;
        bool bBranchMachine;
    };
    for (const SEndCase& c :
         {SEndCase{0, 1.5f, 2.0707963, false}, SEndCase{1, 1.0f, kQuarter, true}})
    {
        SCOPED_TRACE(c.nLane);
        SFork fork(D::FORM_Y);
        fork.pFork->m_pNextDevice = nullptr;
        fork.pFork->m_pBranchNextDevice = nullptr;
        CGLCar* pCar = fork.Put(c.nLane, c.x);
        ASSERT_TRUE(pCar->GetAutoReverse());
        auto state = [&] {
            return c.bBranchMachine ? fork.pFork->GetBranchState()
                                    : fork.pFork->GetOccupancyState();
        };
        int nSteps = 0;
        while (state() == T::OCC_ONE_FORWARD && nSteps++ < 20)
            fork.model.Step();
        ASSERT_EQ(state(), T::OCC_ONE_BACKWARD);
        EXPECT_NEAR(pCar->GetLocalX(), c.dEnd, 1e-5) << "turned at the lane end";
        EXPECT_FALSE(pCar->IsForward());
        EXPECT_EQ(fork.pFork->GetCarLane(pCar), c.nLane);
        for (int i = 0; i < 60 && pCar->m_pParentDevice == fork.pFork; ++i)
            fork.model.Step();
        EXPECT_EQ(pCar->m_pParentDevice, fork.pBefore);
        EXPECT_EQ(fork.pFork->GetWorkCount(), 0);
        EXPECT_EQ(fork.pFork->GetOccupancyState(), T::OCC_EMPTY);
        EXPECT_EQ(fork.pFork->GetBranchState(), T::OCC_EMPTY);
    }
}

// Deleting the piece deletes the car standing on it, on whichever lane it is, with the load the
// car carries; one undo puts the car back on its lane and the load back on the car.
TEST(DecisionPointCarTrack, DeletingThePieceDeletesItsCarOnAnyLane)
{
    for (int nLane : {0, 1, 2})
    {
        SCOPED_TRACE(nLane);
        SFork fork(D::FORM_THREE_WAY);
        CGLCar* pCar = nullptr;
        ASSERT_NO_FATAL_FAILURE(fork.PlaceCar1(nLane, pCar));
        // Carried as after a pickup.
        CTestLoad* pLoad = fork.model.AddLoad("LOAD_1");
        pCar->m_pHeldObject1 = pLoad;
        pLoad->SetParentLink(pCar);
        CQoremuDoc& doc = fork.model.m_doc;
        doc.ClearSelection();
        doc.SelectElement(fork.pFork);
        doc.OnDelete();
        EXPECT_EQ(doc.FindElement("DP"), nullptr);
        EXPECT_EQ(doc.FindElement("CAR_1"), nullptr);
        EXPECT_EQ(doc.FindElement("LOAD_1"), nullptr);
        EXPECT_NE(doc.FindElement("BEFORE"), nullptr);

        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(fork.pFork->GetCarLane(pCar), nLane);
        EXPECT_EQ(pCar->GetParentDevice(), fork.pFork);
        EXPECT_EQ(doc.FindElement("LOAD_1"), pLoad);
        EXPECT_EQ(pLoad->GetParentDevice(), pCar);
    }
}
