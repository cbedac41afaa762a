#include "devices/cranes/GLTraverser.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/Message.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/CurveTestKit.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A station stand-in: a sink with a name and a place on the track.
CTestSink* Station(CConveyerModel& model, const std::string& strName, float x)
{
    CTestSink* p = model.Add(new CTestSink(strName, 1.0f));
    p->SetLocalX(x);
    return p;
}

CMessage* Request(const std::string& strStation, float x)
{
    auto* p = new CMessage;
    p->SetIntParam("m_nMessageType", 2);
    p->SetFloatParam("m_fXDestination", x);
    p->SetStringParam("m_strDestinationElementName", strStation);
    return p;
}

struct CTrack
{
    CTrack()
    {
        pCar = model.Add(new CGLTraverser(0.0f, 0.0f, 0.0f, "TRAVERSER_00001", 0, &model.m_doc));
        pIn = Station(model, "IN", 2.0f);
        pIn2 = Station(model, "IN2", 4.0f);
        pOut = Station(model, "OUT", 8.0f);
        pOut2 = Station(model, "OUT2", 6.0f);
        pCar->AttachInputSection(pIn2);
        pCar->AttachInputSection(pIn);
        pCar->AttachOutputSection(pOut2);
        pCar->AttachOutputSection(pOut);
    }
    CTestLoad* Load(const std::string& strName, const std::string& strDestination)
    {
        CTestLoad* p = model.AddLoad(strName, 0.4f);
        p->SetDestination(strDestination);
        return p;
    }
    // Steps the car until the condition holds; false after 200 s.
    template <class F> bool RunUntil(F done)
    {
        for (int i = 0; i < 4000; ++i)
        {
            if (done())
                return true;
            pCar->TransferStep(0.05f, 0, nullptr);
        }
        return done();
    }
    CConveyerModel model;
    CGLTraverser* pCar = nullptr;
    CTestSink *pIn = nullptr, *pIn2 = nullptr, *pOut = nullptr, *pOut2 = nullptr;
};
} // namespace

TEST(CGLTraverser, DefaultsAndAnIdleCarStandsStill)
{
    CTrack t;
    EXPECT_FLOAT_EQ(t.pCar->GetCarPosition(), 0.55f);
    EXPECT_FLOAT_EQ(t.pCar->GetTraverserLength(), 1.1f);
    EXPECT_FLOAT_EQ(t.pCar->GetTraverserHeight(), 0.3f);
    EXPECT_FLOAT_EQ(t.pCar->GetTraverserWidth(), 1.1f);
    EXPECT_FLOAT_EQ(t.pCar->GetTraverserPlatformLength(), 10.0f);
    EXPECT_FLOAT_EQ(t.pCar->GetSpeedValue(), 0.7f);
    for (int i = 0; i < 100; ++i)
        t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_FLOAT_EQ(t.pCar->GetCarPosition(), 0.55f);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
    EXPECT_EQ(t.pCar->AttachInputSection(t.pIn), 0) << "attached twice";
    EXPECT_EQ(t.pCar->FindStation("OUT2"), t.pOut2);
    EXPECT_FLOAT_EQ(t.pCar->GetStationPosition("NONE"), -1.0f);
}

TEST(CGLTraverser, FetchesAtTheRequestingStationAndDeliversToTheDestination)
{
    CTrack t;
    t.pCar->ReceiveTransportInstruction(Request("IN", 2.0f));
    t.pCar->ReceiveTransportInstruction(Request("IN2", 4.0f));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_FETCHING);
    EXPECT_NEAR(t.pCar->GetCarPosition(), 2.0f, 1e-4);
    EXPECT_EQ(t.pCar->GetDestination(), "IN");
    CTestLoad* pLoad = t.Load("L1", "OUT");
    ASSERT_EQ(t.pCar->AddBoxFrom(pLoad, t.pIn), 1);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_CARRYING);
    EXPECT_EQ(pLoad->m_pParentDevice, t.pCar);
    EXPECT_EQ(t.pCar->AddBox(t.Load("L2", "OUT")), 0) << "one place only";
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 0; }));
    ASSERT_EQ(t.pOut->m_Arrived.size(), 1u);
    EXPECT_EQ(t.pOut->m_Arrived[0], pLoad);
    EXPECT_NEAR(t.pCar->GetCarPosition(), 8.0f, 1e-4);
    // The next request is taken in the following step.
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_FETCHING);
    EXPECT_EQ(t.pCar->GetDestination(), "IN2");
    EXPECT_TRUE(t.pCar->GetRequests().empty());
}

// A request is run to where it says, also beyond either end of the track; a car without power
// neither takes a request nor moves.
TEST(CGLTraverser, ARequestBeyondTheTrackIsRunToAndACarWithoutPowerStandsStill)
{
    for (float x : {12.5f, -2.0f})
    {
        SCOPED_TRACE(x);
        CTrack t;
        t.pCar->ReceiveTransportInstruction(Request("FAR", x));
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
        EXPECT_NEAR(t.pCar->GetCarPosition(), x, 1e-4);
        EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_FETCHING);
    }
    CTrack t;
    t.pCar->ReceiveTransportInstruction(Request("IN", 2.0f));
    t.pCar->m_bPower = 0;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(t.pCar->TransferStep(0.05f, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(t.pCar->GetCarPosition(), 0.55f);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
    EXPECT_EQ(t.pCar->GetRequests().size(), 1u);
}

TEST(CGLTraverser, ADestinationNamingNoStationStopsTheCarWithItsLoad)
{
    CTrack t;
    CTestLoad* pLoad = t.Load("L1", "NOWHERE");
    ASSERT_EQ(t.pCar->AddBox(pLoad), 1);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_NO_STATION);
    for (int i = 0; i < 50; ++i)
        t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_FLOAT_EQ(t.pCar->GetCarPosition(), 0.55f);
    EXPECT_EQ(t.pCar->GetWorkCount(), 1);
    t.pCar->ResetForRun();
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
    EXPECT_FLOAT_EQ(t.pCar->GetCarPosition(), 0.55f) << "half the car's length: the track's start";
    EXPECT_EQ(t.pCar->GetWorkCount(), 1) << "loads on the car stay after a reset";
}

// A reset drops the trip under way with the queue: the car then stands at the track's start.
TEST(CGLTraverser, ACarResetOnItsWayStandsStillAfterwards)
{
    CTrack t;
    t.pCar->ReceiveTransportInstruction(Request("OUT", 8.0f));
    for (int i = 0; i < 40; ++i)
        t.pCar->TransferStep(0.05f, 0, nullptr);
    ASSERT_GT(t.pCar->GetCarPosition(), 0.6f);
    ASSERT_EQ(t.pCar->IsReadyForLoad(), 0);
    t.pCar->ResetForRun();
    for (int i = 0; i < 100; ++i)
        t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_FLOAT_EQ(t.pCar->GetCarPosition(), 0.55f);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
}

TEST(CGLTraverser, ARefusedOrCrampedLoadStaysOnTheCarUntilTheStationTakesIt)
{
    struct Case
    {
        const char* pszWhy;
        float fRoom;
        bool bAccept;
    };
    for (const Case& c : {Case{"no room", 0.3f, true}, Case{"refused", 1.0f, false}})
    {
        CTrack t;
        t.pOut->m_fRoom = c.fRoom;
        t.pOut->m_bAccept = c.bAccept;
        CTestLoad* pLoad = t.Load("L1", "OUT");
        ASSERT_EQ(t.pCar->AddBox(pLoad), 1);
        ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; })) << c.pszWhy;
        for (int i = 0; i < 10; ++i)
            t.pCar->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(t.pCar->GetWorkCount(), 1) << c.pszWhy;
        EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_CARRYING) << c.pszWhy;
        t.pOut->m_fRoom = 1.0f;
        t.pOut->m_bAccept = true;
        t.pCar->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(t.pOut->m_Arrived.size(), 1u) << c.pszWhy;
        EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE) << c.pszWhy;
    }
}

TEST(CGLTraverser, DoubleModeFetchesTheSecondLoadAndDeliversBothFromOnePosition)
{
    CTrack t;
    t.pCar->SetDoubleMode(1);
    t.pCar->ReceiveTransportInstruction(Request("IN", 2.0f));
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    CTestLoad* pFirst = t.Load("L1", "OUT");
    ASSERT_EQ(t.pCar->AddBox(pFirst), 1);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_FETCHING) << "waits for a second";
    t.pCar->ReceiveTransportInstruction(Request("IN2", 4.0f));
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_FETCHING_SECOND);
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->IsReadyForLoad() == 1; }));
    EXPECT_NEAR(t.pCar->GetCarPosition(), 4.0f, 1e-4);
    CTestLoad* pSecond = t.Load("L2", "OUT2");
    ASSERT_EQ(t.pCar->AddBox(pSecond), 1);
    EXPECT_EQ(t.pCar->AddBox(t.Load("L3", "OUT")), 0) << "both places taken";
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_CARRYING);
    EXPECT_EQ(t.pCar->GetDestination(), "OUT") << "the first load's station decides the trip";
    ASSERT_TRUE(t.RunUntil([&] { return t.pCar->GetTraverserState() == 0; }));
    EXPECT_EQ(t.pOut->m_Arrived.size(), 1u);
    EXPECT_EQ(t.pOut2->m_Arrived.size(), 1u);
    EXPECT_NEAR(t.pCar->GetCarPosition(), 8.0f, 1e-4) << "the car did not move for the second";
}

TEST(CGLTraverser, DoubleModeHandsTheSecondLoadOverWhileTheFirstWaitsForRoom)
{
    CTrack t;
    t.pCar->SetDoubleMode(1);
    t.pOut->m_fRoom = 0.3f; // too little for the first load
    ASSERT_EQ(t.pCar->AddBox(t.Load("L1", "OUT")), 1);
    ASSERT_EQ(t.pCar->AddBox(t.Load("L2", "OUT2")), 1);
    ASSERT_TRUE(t.RunUntil([&] { return t.pOut2->m_Arrived.size() == 1u; }));
    EXPECT_TRUE(t.pOut->m_Arrived.empty());
    EXPECT_EQ(t.pCar->GetWorkCount(), 1);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_CARRYING);
    t.pOut->m_fRoom = 1.0f;
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(t.pOut->m_Arrived.size(), 1u);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
}

// The second place's load is offered to the station its destination names at every step: one
// attached while the car waits is served from where the car stands.
TEST(CGLTraverser, DoubleModeServesAStationAttachedWhileTheSecondLoadWaits)
{
    CTrack t;
    t.pCar->SetDoubleMode(1);
    ASSERT_EQ(t.pCar->AddBox(t.Load("L1", "OUT")), 1);
    ASSERT_EQ(t.pCar->AddBox(t.Load("L2", "OUT3")), 1);
    ASSERT_TRUE(t.RunUntil([&] { return t.pOut->m_Arrived.size() == 1u; }));
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(t.pCar->GetWorkCount(), 1);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_CARRYING);
    CTestSink* pOut3 = Station(t.model, "OUT3", 5.0f);
    ASSERT_EQ(t.pCar->AttachOutputSection(pOut3), 1);
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pOut3->m_Arrived.size(), 1u);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
    EXPECT_NEAR(t.pCar->GetCarPosition(), 8.0f, 1e-4);
}

TEST(CGLTraverser, RecordRoundTripAndAnOldRecordRaisesTheCarHeight)
{
    // A car without stations: a station's link back to its car would write the car again.
    CGLTraverser car;
    car.SetTraverserHeight(0.5f);
    car.SetHAcceleration(0.9f);
    car.ReceiveTransportInstruction(Request("IN", 2.0f));
    const std::vector<std::uint8_t> bytes = StoreRecord(car);
    CGLTraverser copy;
    EXPECT_EQ(LoadRecord(copy, bytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetTraverserHeight(), 0.5f);
    EXPECT_FLOAT_EQ(copy.GetHAcceleration(), 0.9f);
    ASSERT_EQ(copy.GetRequests().size(), 1u);
    EXPECT_EQ(copy.GetRequests()[0]->GetStringParam("m_strDestinationElementName"), "IN");

    // Version 2: no profile table; the car height then did not include the rails.
    CGLTraverser old;
    CArchive ar;
    old.CGLElement::Serialize(ar);
    ar << std::int32_t{2} << std::int32_t{0};
    for (float f : {0.1f, 0.3f, 1.1f, 0.1f, 10.0f, 0.9f, 0.55f, 0.6f /* speed */, 1.1f})
        ar << f;
    ar << std::int32_t{0};
    for (float f : {0.3f, 0.05f, 1.0f})
        ar << f;
    CAccelMotion motion;
    motion.Serialize(ar);
    ar.WriteCount(0);
    CGLTraverser read;
    read.SetColor3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(LoadRecord(read, ar.GetBuffer()), 0u);
    EXPECT_FLOAT_EQ(read.GetTraverserHeight(), 0.4f);
    EXPECT_FLOAT_EQ(read.GetTraverserPlatformHeight(), 0.4f * 0.33333334f);
    EXPECT_FLOAT_EQ(read.GetColor3R(), 0.6f);
    EXPECT_FLOAT_EQ(read.GetSpeedValue(), 0.6f);
    EXPECT_FLOAT_EQ(read.GetHAcceleration(), 0.3f);
    EXPECT_FLOAT_EQ(read.Column(CGLTraverser::COL_ACCELERATION)[0], 0.3f);

    // A newer version is refused.
    std::vector<std::uint8_t> newer = bytes;
    CArchive base;
    car.CGLElement::Serialize(base);
    newer[base.GetBuffer().size()] = 6;
    CGLTraverser bad;
    EXPECT_THROW(LoadRecord(bad, newer), CArchiveException);
}

TEST(CGLTraverser, ProfileCountWithoutResizingKeepsTheColumnsAndBadValuesAreReplaced)
{
    CGLTraverser car;
    car.SetProfileCount(3);
    EXPECT_EQ(car.Column(CGLTraverser::COL_SPEED).size(), 1u);
    EXPECT_EQ(car.ApplyMotionProfiles(), 3);
    car.ResizeMotionProfiles(3, 1);
    EXPECT_EQ(car.ProfileDistances().size(), 4u);
    car.Column(CGLTraverser::COL_SPEED)[2] = -1.0f;
    car.Column(CGLTraverser::COL_SLOW_END_LENGTH + CGLTraverser::COL_LOADED)[1] = -0.5f;
    car.ApplyMotionProfiles();
    EXPECT_FLOAT_EQ(car.Column(CGLTraverser::COL_SPEED)[2], 0.7f);
    EXPECT_FLOAT_EQ(car.Column(CGLTraverser::COL_SLOW_END_LENGTH + CGLTraverser::COL_LOADED)[1],
                    0.05f);

    // Every profile of the count is mended, also those beyond the motion's own table.
    car.ResizeMotionProfiles(200, 1);
    car.SetProfileCount(200);
    car.Column(CGLTraverser::COL_DECELERATION)[150] = 0.0f;
    car.Column(CGLTraverser::COL_SLOW_END_TIME)[199] = -2.0f;
    EXPECT_EQ(car.ApplyMotionProfiles(), 200);
    EXPECT_FLOAT_EQ(car.Column(CGLTraverser::COL_DECELERATION)[150], 0.4f);
    EXPECT_FLOAT_EQ(car.Column(CGLTraverser::COL_SLOW_END_TIME)[199], 1.0f);
    car.SetProfileIndex(150);
    EXPECT_FLOAT_EQ(car.GetHAcceleration(), 0.4f);
}

// A traverser placed in a model shows its dimensions and motion values in its property sheet in
// this order, with the car in blue and the rails in purple and no third colour.
TEST(CGLTraverser, APlacedTraverserShowsItsDefaultsInItsProperties)
{
    CQoremuDoc doc;
    auto* pCar = dynamic_cast<CGLTraverser*>(doc.PlaceElementOfClass("CGLTraverser", "TRAVERSER_"));
    ASSERT_NE(pCar, nullptr);
    CPropertyList props;
    pCar->AddClassProperties(props);
    struct SShown
    {
        const char* pszName;
        double dValue;
    };
    const SShown shown[] = {
        {"DoubleMode", 0.0},
        {"Speed", 0.7},
        {"TraverserPlatformHeight", 0.1},
        {"TraverserPlatformLength", 10.0},
        {"TraverserPlatformWidth", 0.9},
        {"TraverserHeight", 0.3},
        {"TraverserLength", 1.1},
        {"TraverserWidth", 1.1},
        {"TraverserBarDiameter", 0.1},
        {"HAcceleration", 0.4},
        {"HSlowTime", 1.0},
        {"HSlowLength", 0.05},
    };
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : props)
        names.push_back(p->GetName());
    const std::size_t nOwn = std::size(shown);
    ASSERT_GE(names.size(), nOwn);
    for (std::size_t i = 0; i < nOwn; ++i)
    {
        SCOPED_TRACE(shown[i].pszName);
        EXPECT_EQ(names[names.size() - nOwn + i], shown[i].pszName);
        double d = -1.0;
        ASSERT_TRUE(props.GetAt(props.Find(shown[i].pszName))->GetNumber(pCar, d));
        EXPECT_NEAR(d, shown[i].dValue, 1e-6);
    }
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& str) { return str.rfind("Color3", 0) == 0; }),
              0);
    DeletePropertyList(props);
    EXPECT_FLOAT_EQ(pCar->GetColor1R(), 0.5f);
    EXPECT_FLOAT_EQ(pCar->GetColor1G(), 0.1f);
    EXPECT_FLOAT_EQ(pCar->GetColor1B(), 0.5f);
    EXPECT_FLOAT_EQ(pCar->GetColor2R(), 0.3f);
    EXPECT_FLOAT_EQ(pCar->GetColor2G(), 0.3f);
    EXPECT_FLOAT_EQ(pCar->GetColor2B(), 0.8f);
    doc.CloseDocument();
}

// The car runs with the empty set of its motion table, or with the loaded set (0.5 m/s) when it
// stood with a load on board at the reset.
TEST(CGLTraverser, ACarLoadedAtTheResetRunsAtTheLoadedSpeed)
{
    for (const bool bLoaded : {false, true})
    {
        SCOPED_TRACE(bLoaded);
        CTrack t;
        if (bLoaded)
        {
            ASSERT_EQ(t.pCar->AddBox(t.Load("L1", "NOWHERE")), 1);
        }
        t.pCar->ResetForRun();
        t.pCar->ReceiveTransportInstruction(Request("OUT", 8.0f));
        float fTop = 0.0f;
        float fLast = t.pCar->GetCarPosition();
        for (int i = 0; i < 1000 && t.pCar->IsReadyForLoad() == 0; ++i)
        {
            t.pCar->TransferStep(0.05f, 0, nullptr);
            fTop = std::max(fTop, (t.pCar->GetCarPosition() - fLast) / 0.05f);
            fLast = t.pCar->GetCarPosition();
        }
        EXPECT_NEAR(t.pCar->GetCarPosition(), 8.0f, 1e-4);
        EXPECT_NEAR(fTop, bLoaded ? 0.5f : 0.7f, 1e-3);
    }
}

// A load taken off the model while the car carries it is forgotten: the car is idle and takes
// the next request. A station taken off the model is no longer one of the car's stations.
TEST(CGLTraverser, ALoadOrStationRemovedFromTheModelLeavesTheCar)
{
    CTrack t;
    CTestLoad* pLoad = t.Load("L1", "OUT");
    ASSERT_EQ(t.pCar->AddBox(pLoad), 1);
    t.pCar->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_CARRYING);
    t.pCar->ReceiveTransportInstruction(Request("IN2", 4.0f));
    t.model.m_doc.RemoveElement(pLoad, 1);
    EXPECT_EQ(t.pCar->GetWorkCount(), 0);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_IDLE);
    t.pCar->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(t.pCar->GetTraverserState(), CGLTraverser::STATE_FETCHING);
    EXPECT_EQ(t.pCar->GetDestination(), "IN2");

    t.model.m_doc.RemoveElement(t.pOut2, 1);
    EXPECT_EQ(t.pCar->FindStation("OUT2"), nullptr);
    EXPECT_FLOAT_EQ(t.pCar->GetStationPosition("OUT2"), -1.0f);
    EXPECT_EQ(t.pCar->GetOutputStations().size(), 1u);
}

namespace
{
// The motion values of one profile as the car runs with them: speed, slow-start time, slow-start
// length, acceleration, deceleration, slow-end time, slow-end length (the file's column order).
std::vector<double> TraverserProfileValues(CGLTraverser& car, int nProfile)
{
    const CAccelMotionValues& v = car.GetMotion().m_Profiles;
    return {v.GetMaxSpeed(nProfile),          v.GetSlowStartTime(nProfile),
            v.GetSlowStartDistance(nProfile), v.GetAcceleration(nProfile),
            v.GetDeceleration(nProfile),      v.GetSlowEndTime(nProfile),
            v.GetSlowEndDistance(nProfile)};
}

double TraverserShown(CGLTraverser& car, const char* pszProperty)
{
    CPropertyList props;
    car.AddClassProperties(props);
    double d = -1.0;
    EXPECT_TRUE(props.GetAt(props.Find(pszProperty))->GetNumber(&car, d)) << pszProperty;
    DeletePropertyList(props);
    return d;
}
} // namespace

// A record laid out item by item as a model file holds it, every value its own: each item comes
// back in its place, the properties show the profile the file names, and after a reset the car
// moves by the file's columns, the loaded ones while a load stands on it.
TEST(CGLTraverser, ARecordIsReadItemByItemInItsStoredOrder)
{
    CGLTraverser plain;
    CArchive ar;
    plain.CGLElement::Serialize(ar);
    ar << std::int32_t{5} << std::int32_t{1}; // version, trip toward larger positions
    // Rail depth, car height, car length, rail height, track length, rail distance, car position.
    for (float f : {0.12f, 0.35f, 1.3f, 0.15f, 12.0f, 0.8f, 3.5f})
        ar << f;
    ar << 1.2f << std::int32_t{1}; // car width, state: fetching
    CAccelMotion motion;
    motion.m_dPosition = 3.5;
    motion.Serialize(ar);
    // Two profiles; the empty car's seven columns, then the loaded car's, in the file's order.
    const float aColumns[14][2] = {
        {0.61f, 0.62f}, {1.1f, 1.2f},     {0.11f, 0.12f}, {0.31f, 0.32f},   {0.41f, 0.42f},
        {2.1f, 2.2f},   {0.021f, 0.022f}, {0.51f, 0.52f}, {1.3f, 1.4f},     {0.13f, 0.14f},
        {0.33f, 0.34f}, {0.43f, 0.44f},   {2.3f, 2.4f},   {0.023f, 0.024f},
    };
    for (const auto& a : aColumns)
    {
        ar.WriteCount(2);
        ar << a[0] << a[1];
    }
    ar.WriteCount(3);
    ar << 0.0f << 5.0f << 10.0f;              // profile distances
    ar << std::int32_t{1} << std::int32_t{2}; // profile index, profile count
    const std::vector<CMessage*> requests{Request("IN2", 4.0f)};
    ar.WriteObjectList(requests);
    delete requests[0];

    CTestLoad load("L1");
    load.SetDestination("NOWHERE");
    {
        CGLTraverser read;
        ASSERT_EQ(LoadRecord(read, ar.GetBuffer()), 0u) << "every byte read";
        EXPECT_FLOAT_EQ(read.GetTraverserBarDiameter(), 0.12f);
        EXPECT_FLOAT_EQ(read.GetTraverserHeight(), 0.35f);
        EXPECT_FLOAT_EQ(read.GetTraverserLength(), 1.3f);
        EXPECT_FLOAT_EQ(read.GetTraverserPlatformHeight(), 0.15f);
        EXPECT_FLOAT_EQ(read.GetTraverserPlatformLength(), 12.0f);
        EXPECT_FLOAT_EQ(read.GetTraverserPlatformWidth(), 0.8f);
        EXPECT_FLOAT_EQ(read.GetTraverserWidth(), 1.2f);
        EXPECT_FLOAT_EQ(read.GetCarPosition(), 3.5f);
        EXPECT_EQ(read.GetTraverserState(), CGLTraverser::STATE_FETCHING);
        EXPECT_EQ(read.GetProfileCount(), 2);
        EXPECT_EQ(read.ProfileDistances(), (std::vector<float>{0.0f, 5.0f, 10.0f}));
        ASSERT_EQ(read.GetRequests().size(), 1u);
        EXPECT_EQ(read.GetRequests()[0]->GetStringParam("m_strDestinationElementName"), "IN2");
        // The sheet shows profile 1.
        EXPECT_NEAR(TraverserShown(read, "Speed"), 0.62, 1e-6);
        EXPECT_NEAR(TraverserShown(read, "HAcceleration"), 0.42, 1e-6);
        EXPECT_NEAR(TraverserShown(read, "HSlowTime"), 2.2, 1e-6);
        EXPECT_NEAR(TraverserShown(read, "HSlowLength"), 0.022, 1e-6);

        for (const bool bLoaded : {false, true})
        {
            SCOPED_TRACE(bLoaded);
            if (bLoaded)
            {
                ASSERT_EQ(read.AddBox(&load), 1);
            }
            read.ResetForRun();
            for (int p = 0; p < 2; ++p)
            {
                SCOPED_TRACE(p);
                const std::vector<double> values = TraverserProfileValues(read, p);
                for (std::size_t c = 0; c < values.size(); ++c)
                    EXPECT_NEAR(values[c], aColumns[c + (bLoaded ? 7 : 0)][p], 1e-6) << c;
            }
        }
        read.m_pHeldObject2 = nullptr;
    }
    load.SetParentLink(nullptr);
}

// Older records hold the first profile only: version 1 one speed and no motion record, version 3
// also the deceleration and slow-end values and the motion, version 4 also the acceleration and
// slow-start values; before version 3 the car height did not include the rails, and the third
// colour is put back to its default.
TEST(CGLTraverser, AnOlderRecordFillsTheFirstProfile)
{
    struct Case
    {
        int nVersion;
        float fHeight, fRailHeight, fColor3;
        float afColumns[7]; // speed, slow-start time and length, acceleration, deceleration,
                            // slow-end time and length
    };
    const Case aCases[] = {
        {1, 0.4f, 0.4f * 0.33333334f, 0.6f, {0.6f, 0.0f, 0.0f, 0.4f, 0.4f, 1.0f, 0.05f}},
        {3, 0.3f, 0.1f, 0.0f, {0.6f, 0.0f, 0.0f, 0.3f, 0.3f, 1.5f, 0.06f}},
        {4, 0.3f, 0.1f, 0.0f, {0.6f, 0.8f, 0.07f, 0.25f, 0.3f, 1.5f, 0.06f}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CGLTraverser plain;
        plain.SetColor3(0.0f, 0.0f, 0.0f);
        CArchive ar;
        plain.CGLElement::Serialize(ar);
        ar << std::int32_t{c.nVersion} << std::int32_t{0};
        for (float f : {0.1f, 0.3f, 1.1f, 0.1f, 10.0f, 0.9f, 0.55f})
            ar << f;
        ar << 0.6f;                    // speed
        ar << 1.1f << std::int32_t{0}; // car width, state
        if (c.nVersion > 1)
        {
            ar << 0.3f << 0.06f << 1.5f; // deceleration, slow-end length, slow-end time
            CAccelMotion motion;
            motion.m_dPosition = 0.55;
            motion.Serialize(ar);
        }
        if (c.nVersion == 4)
            ar << 0.25f << 0.8f << 0.07f; // acceleration, slow-start time, slow-start length
        ar.WriteCount(0);

        CGLTraverser read;
        ASSERT_EQ(LoadRecord(read, ar.GetBuffer()), 0u) << "every byte read";
        EXPECT_FLOAT_EQ(read.GetTraverserHeight(), c.fHeight);
        EXPECT_FLOAT_EQ(read.GetTraverserPlatformHeight(), c.fRailHeight);
        EXPECT_FLOAT_EQ(read.GetColor3R(), c.fColor3);
        EXPECT_FLOAT_EQ(read.GetTraverserWidth(), 1.1f);
        EXPECT_NEAR(TraverserShown(read, "Speed"), c.afColumns[0], 1e-6);
        EXPECT_NEAR(TraverserShown(read, "HAcceleration"), c.afColumns[4], 1e-6);
        EXPECT_NEAR(TraverserShown(read, "HSlowTime"), c.afColumns[5], 1e-6);
        EXPECT_NEAR(TraverserShown(read, "HSlowLength"), c.afColumns[6], 1e-6);
        read.ResetForRun();
        const std::vector<double> values = TraverserProfileValues(read, 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.afColumns[i], 1e-6) << i;
    }
}

// A traverser deleted by the user while the run stands still, with a load on its car, and given
// back by the undo sets off with that load: it reaches its station, and the line passes every
// load as the one left alone does, where before the car stood idle with it for good.
TEST(CGLTraverser, ATraverserWhoseDeleteIsUndoneCarriesItsLoadOn)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("TraverserLine.emu"));
    CQoremuDoc* pEdited = models.pEdited.get();
    CGLTraverser* pTraverser = nullptr;
    for (CGLElement* p : pEdited->GetElements())
        if (auto* pFound = dynamic_cast<CGLTraverser*>(p))
            pTraverser = pFound;
    ASSERT_NE(pTraverser, nullptr);
    for (int i = 0; i < 400 && pTraverser->GetHeldObject2() == nullptr; ++i)
        models.Run(1);
    CGLElement* pLoad = pTraverser->GetHeldObject2();
    ASSERT_NE(pLoad, nullptr) << "no load came onto the car";
    const std::string strLoad = pLoad->GetName();

    pEdited->ClearSelection();
    pEdited->SelectElement(pTraverser);
    pEdited->OnDelete();
    ASSERT_EQ(pEdited->FindElement(strLoad), nullptr);
    ASSERT_TRUE(pEdited->Undo());
    ASSERT_EQ(pTraverser->GetHeldObject2(), pLoad);

    models.Run(400);
    CGLElement* pLeft = pEdited->FindElement(strLoad);
    EXPECT_TRUE(pLeft == nullptr || pLeft->GetParentDevice() != pTraverser)
        << "the load stays on the car";
    EXPECT_EQ(CountMade(*pEdited), CountMade(*models.pAlone));
    EXPECT_EQ(pEdited->GetElementCount(), models.pAlone->GetElementCount());
}
