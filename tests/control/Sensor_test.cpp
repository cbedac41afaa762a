#include "../support/LoadedObjects.h"
#include "../support/OpenedModel.h"
#include "control/GLSensor.h"
#include "data/PLCDeviceInterface.h"
#include "elements/ElementProperty.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A document that keeps the texts of the trace.
class CTracingDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Trace.push_back(strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Trace;
};

// A conveyor C1 of length 2 with a sensor placed at its middle as the document's command places
// it, and job managers on both job-request connections.
struct CSensorLine
{
    explicit CSensorLine(float fDelay, int nType = 0)
    {
        pConv = model.AddConveyer("C1");
        pConv->m_fSpeed = 0.0f; // loads stay where the test puts them
        pSensor = model.Add(new CGLSensor);
        pSensor->m_strName = "S1";
        pSensor->SetPosition(1.0f, pConv->GetHeight() + pSensor->GetHeight(), 0.0f);
        pSensor->SetParentDevice(pConv);
        std::vector<std::string> created;
        pSensor->GetCreatedNames(created);
        pSensor->SetSpeed(fDelay);
        pSensor->SetSensorType(nType);
        pOn = model.Add(new CTestJobManager);
        pOff = model.Add(new CTestJobManager);
        AddNamedConnectionPair("JobRequestConnect1", pSensor, pOn);
        AddNamedConnectionPair("JobRequestConnect2", pSensor, pOff);
    }
    CTestLoad* Put(const std::string& strName, float x)
    {
        CTestLoad* p = model.AddLoad(strName);
        pConv->AddBox(p);
        p->SetLocalX(x);
        return p;
    }
    void Take(CTestLoad* p) { std::erase(pConv->GetWorkList(), p); }
    int Traces(const char* pszText)
    {
        int n = 0;
        for (const std::string& s : model.m_doc.m_Trace)
            n += s.find(pszText) != std::string::npos ? 1 : 0;
        return n;
    }
    bool ShowsColour3() const { return pSensor->GetColor1G() == pSensor->GetColor3G(); }

    CConveyerModelOf<CTracingDoc> model;
    CGLConveyer* pConv = nullptr;
    CGLSensor* pSensor = nullptr;
    CTestJobManager* pOn = nullptr;
    CTestJobManager* pOff = nullptr;
};
} // namespace

TEST(CGLSensor, OnDelaySwitchesAfterItsDelayAndAtOnceWithNone)
{
    for (float fDelay : {0.0f, 1.0f})
    {
        SCOPED_TRACE(fDelay);
        CSensorLine line(fDelay);
        line.Put("A", 1.0f);
        line.model.Step(1);
        EXPECT_EQ(line.pSensor->IsPowered(), fDelay == 0.0f ? 1 : 0);
        line.model.Step(20); // 1 s more
        EXPECT_EQ(line.pSensor->IsPowered(), 1);
        EXPECT_EQ(line.pSensor->GetSensorState(), SENSOR_STATE_OUTPUT | SENSOR_STATE_LATCH);
        EXPECT_FLOAT_EQ(line.pSensor->GetColor1R(), 0.9f);            // the sensing colour
        EXPECT_EQ(line.pOn->m_Loads, std::vector<std::string>{"C1"}); // asked for its parent
    }
}

TEST(CGLSensor, ASecondLoadInTheLeavingStepSwitchesOffAndRestartsTheDelay)
{
    CSensorLine line(0.5f);
    CTestLoad* pA = line.Put("A", 1.0f);
    line.model.Step(20);
    ASSERT_EQ(line.pSensor->IsPowered(), 1);
    line.Take(pA);
    line.Put("B", 1.0f);
    line.model.Step(1);
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    EXPECT_EQ(line.Traces("Sensor Off"), 1);
    EXPECT_EQ(line.pOff->m_Loads.size(), 1u);
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1G(), 0.7f); // idle colour
    line.model.Step(20);
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
    EXPECT_EQ(line.pOn->m_Loads.size(), 2u);
}

TEST(CGLSensor, UnpoweredOnDelaySensorWaitsForeverOffDelaySensorStillSwitchesOn)
{
    {
        CSensorLine line(0.0f);
        line.pSensor->SetPowerValue(0);
        line.Put("A", 1.0f);
        line.model.Step(40);
        EXPECT_EQ(line.pSensor->IsPowered(), 0);
        EXPECT_TRUE(line.ShowsColour3());
    }
    {
        CSensorLine line(1.0f, 1);
        line.pSensor->SetPowerValue(0);
        CTestLoad* pA = line.Put("A", 1.0f);
        line.model.Step(1);
        EXPECT_EQ(line.pSensor->IsPowered(), 1); // at once, powered or not
        line.Take(pA);
        line.model.Step(40);
        EXPECT_EQ(line.pSensor->IsPowered(), 1); // its timer runs only while powered
        line.pSensor->SetPowerValue(1);
        line.model.Step(10);
        EXPECT_EQ(line.pSensor->IsPowered(), 1);
        line.model.Step(12);
        EXPECT_EQ(line.pSensor->IsPowered(), 0);
        EXPECT_EQ(line.pOff->m_Loads.size(), 1u);
    }
}

TEST(CGLSensor, DetectionAlongTheParentItsNeighboursAndTheHeightWindow)
{
    struct
    {
        const char* pszCase;
        float fSensorX, fSensorZ, fPrevLoadX, fNextLoadX, fOwnLoadX;
        bool bSeen;
    } const aCases[] = {
        {"own load covers x", 1.0f, 0.82f, -1, -1, 0.85f, true},
        {"own load past x", 1.0f, 0.82f, -1, -1, 0.5f, false},
        {"previous load overhangs to x", 0.1f, 0.82f, 2.1f, -1, -1, true},
        {"previous load short of x", 0.4f, 0.82f, 2.1f, -1, -1, false},
        {"empty previous ends the search at x 0", 0.0f, 0.82f, -1, 0.1f, -1, false},
        {"next load reaches back past x", 1.95f, 0.82f, -1, 0.1f, -1, true},
        {"load top below the sensor", 1.0f, 1.2f, -1, -1, 1.0f, false},
        {"parent above the sensor", 1.0f, 0.5f, -1, -1, 1.0f, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CSensorLine line(0.0f);
        CGLConveyer* pPrev = line.model.AddConveyer("P");
        CGLConveyer* pNext = line.model.AddConveyer("N");
        CConveyerModel::Link(pPrev, line.pConv);
        CConveyerModel::Link(line.pConv, pNext);
        line.pSensor->SetPositionX(c.fSensorX);
        line.pSensor->SetPositionZ(c.fSensorZ);
        CTestLoad load("L");
        if (c.fOwnLoadX >= 0)
        {
            line.pConv->AddBox(&load);
            load.SetLocalX(c.fOwnLoadX);
        }
        for (auto [pConv, x] : {std::pair{pPrev, c.fPrevLoadX}, std::pair{pNext, c.fNextLoadX}})
            if (x >= 0)
            {
                pConv->AddBox(&load);
                load.SetLocalX(x);
            }
        EXPECT_EQ(line.pSensor->DetectLoad() == &load, c.bSeen);
        for (CGLConveyer* p : {pPrev, line.pConv, pNext})
            p->GetWorkList().clear();
    }
}

TEST(CGLSensor, PlcPointReadsTheNegatedValueWhileUnlatched)
{
    CSensorLine line(0.0f);
    line.pSensor->WritePLCPoint("1000001,0,光電管スイッチ機能,", 0);
    EXPECT_EQ(line.pSensor->GetPLCSignalBit(1000001), 1);
    line.Put("A", 1.0f);
    line.model.Step(1);
    EXPECT_EQ(line.pSensor->GetPLCSignalBit(1000001), 0);
    EXPECT_EQ(line.pSensor->GetPLCSignalBit(1000002), -1);
}

TEST(CGLSensor, SyncModeReportsTheMissingWallClockSeconds)
{
    CSensorLine line(0.0f);
    line.pSensor->SetSyncMode(1);
    line.pSensor->SetSyncTime(3.0f);
    CTestLoad* pA = line.Put("A", 1.0f);
    line.model.Step(1);
    line.model.m_clock.Advance(1.0);
    line.Take(pA);
    line.model.Step(1);
    EXPECT_EQ(line.Traces("sync time 2.0"), 1);
    line.Put("B", 1.0f);
    line.model.Step(1);
    line.model.m_clock.Advance(5.0);
    line.model.Step(40);
    line.pConv->GetWorkList().clear();
    line.model.Step(1);
    EXPECT_EQ(line.Traces("sync time"), 1);
    EXPECT_EQ(line.Traces("Sensor Off"), 2);
}

TEST(CGLSensor, RecordsRoundTripAndAVersionTwoRecordGetsATimerThatIgnoresPower)
{
    CSensorLine line(2.0f, 1);
    line.pSensor->SetJobText("JOB");
    line.pSensor->SetSyncMode(1);
    RemoveNamedConnectionPair("JobRequestConnect1", line.pSensor, line.pOn);
    RemoveNamedConnectionPair("JobRequestConnect2", line.pSensor, line.pOff);
    CArchive out;
    out.m_pElementDocument = &line.model.m_doc;
    line.pSensor->Serialize(out);

    CGLSensor copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetJobText(), "JOB");
    EXPECT_EQ(copy.GetSensorType(), 1);
    EXPECT_EQ(copy.GetSyncMode(), 1);
    EXPECT_EQ(copy.GetTimerId(), line.pSensor->GetTimerId());

    for (int nVersion : {2, 6})
    {
        CArchive ar;
        CGLElement plain;
        plain.m_fSpeed = 1.0f;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        CTimer timer;
        timer.Serialize(ar);
        ar << 0.9f << 0.0f << 0.0f << std::string("OLD") << static_cast<std::int32_t>(0);
        ar.WriteObject(nullptr);
        ar << static_cast<std::int32_t>(1); // off-delay
        auto* pOld = line.model.Add(new CGLSensor);
        CArchive read(ar.GetBuffer());
        read.m_pElementDocument = &line.model.m_doc;
        if (nVersion == 6)
        {
            EXPECT_THROW(pOld->Serialize(read), CArchiveException);
            LeaveLoadedToTest(read);
            continue;
        }
        pOld->Serialize(read);
        LeaveLoadedToTest(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        ASSERT_GT(pOld->GetTimerId(), 0);
        pOld->SetParentDevice(line.pConv);
        pOld->SetPosition(1.0f, line.pConv->GetHeight(), 0.0f);
        pOld->SetPowerValue(0);
        CTestLoad* pA = line.Put("A", 1.0f);
        line.model.Step(1);
        EXPECT_EQ(pOld->IsPowered(), 1);
        line.Take(pA);
        line.model.Step(25); // more than its delay of 1 s, unpowered
        EXPECT_EQ(pOld->IsPowered(), 0);
    }
}

// A model saved while an on-delay sensor sees a load opens with that load still seen: the delay
// goes on from where it stood, and a sensor already ON keeps its sensing colour.
TEST(CGLSensor, ASensorSavedMidRunGoesOnWithTheLoadItSees)
{
    struct SCase
    {
        int nStepsBefore; // of 0.05 s, the delay being 1 s
        int nStepsToOn;   // after reopening, until the sensor is ON at the latest
    };
    for (const SCase& c : {SCase{10, 11}, SCase{30, 1}})
    {
        SCOPED_TRACE(c.nStepsBefore);
        CConveyerModel model;
        CGLConveyer* pConv = model.AddConveyer("C1");
        pConv->m_fSpeed = 0.0f;
        auto* pSensor = model.Add(new CGLSensor);
        pSensor->m_strName = "S1";
        pSensor->SetPosition(1.0f, pConv->GetHeight() + pSensor->GetHeight(), 0.0f);
        pSensor->SetParentDevice(pConv);
        std::vector<std::string> created;
        pSensor->GetCreatedNames(created);
        pSensor->SetSpeed(1.0f);
        CGLElement* pBox = model.m_doc.CreateBox();
        ASSERT_NE(pBox, nullptr);
        pConv->AddBox(pBox);
        pBox->SetLocalX(1.0f);
        model.Step(c.nStepsBefore);
        ASSERT_EQ(pSensor->IsPowered(), c.nStepsBefore >= 20 ? 1 : 0);

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
        auto* pBack = dynamic_cast<CGLSensor*>(again.FindElementByName("S1"));
        ASSERT_NE(pBack, nullptr);
        ASSERT_NE(pBack->GetSavedLoad(), nullptr);
        EXPECT_EQ(pBack->GetSavedLoad()->m_strName, pBox->m_strName);
        again.SetFixedStepMode(true);
        again.SetFixedStep(0.05);
        again.SetMaxSubStep(0.05);
        again.StartSimulation();
        int nSteps = 0;
        while (nSteps < 40 && (nSteps == 0 || !pBack->IsPowered()))
        {
            again.SimulationStep();
            ++nSteps;
        }
        // The rest of the delay, give or take the step that counts it.
        EXPECT_GE(nSteps, c.nStepsToOn - 1);
        EXPECT_LE(nSteps, c.nStepsToOn);
        EXPECT_EQ(pBack->IsPowered(), 1);
        EXPECT_FLOAT_EQ(pBack->GetColor1R(), 0.9f); // the sensing colour
        again.CloseDocument();
    }
}

TEST(CGLSensor, ATimerStoredWithALaterVersionWordReadsAndTimesTheDelay)
{
    // The timer's word only tells its old float layout apart: a sensor whose stored timer
    // carries a later word opens and switches after its delay as before.
    CSensorLine line(1.0f);
    RemoveNamedConnectionPair("JobRequestConnect1", line.pSensor, line.pOn);
    RemoveNamedConnectionPair("JobRequestConnect2", line.pSensor, line.pOff);
    CObList* pTimers = line.model.m_doc.GetTimerManager()->FindTimerList(line.pSensor, 0);
    ASSERT_NE(pTimers, nullptr);
    ASSERT_EQ(pTimers->m_aObjects.size(), 1u);
    CArchive timer;
    static_cast<CTimer*>(pTimers->m_aObjects[0])->Serialize(timer);
    CArchive out;
    out.m_pElementDocument = &line.model.m_doc;
    line.pSensor->Serialize(out);
    std::vector<std::uint8_t> aBytes = out.GetBuffer();
    const std::vector<std::uint8_t>& aTimer = timer.GetBuffer();
    auto it = std::search(aBytes.begin(), aBytes.end(), aTimer.begin(), aTimer.end());
    ASSERT_NE(it, aBytes.end());
    it[0] = 3; // the version word, little-endian

    auto* pRead = line.model.Add(new CGLSensor);
    CArchive in(aBytes);
    in.m_pElementDocument = &line.model.m_doc;
    ASSERT_NO_THROW(pRead->Serialize(in));
    LeaveLoadedToTest(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_GT(pRead->GetTimerId(), 0);
    pRead->m_strName = "S2";
    pRead->SetPosition(1.0f, line.pConv->GetHeight() + pRead->GetHeight(), 0.0f);
    pRead->SetParentDevice(line.pConv);
    AddNamedConnectionPair("JobRequestConnect1", pRead, line.pOn);
    line.Put("A", 1.0f);
    line.model.Step(1);
    EXPECT_EQ(pRead->IsPowered(), 0);
    line.model.Step(20); // 1 s more
    EXPECT_EQ(pRead->IsPowered(), 1);
}

TEST(CGLSensor, TheSensorCommandPlacesItOnTheSelectedElementWithItsTimer)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    model.m_doc.SelectElement(pConv);
    model.m_doc.OnAddSensor();
    CGLSensor* pSensor = nullptr;
    for (int n = 0; n < 10 && pSensor == nullptr; ++n)
        pSensor = dynamic_cast<CGLSensor*>(
            model.m_doc.FindElementByName(CGLElement::NumberedName("SENSOR_", n)));
    ASSERT_NE(pSensor, nullptr);
    EXPECT_EQ(pSensor->GetParentDevice(), pConv);
    EXPECT_FLOAT_EQ(pSensor->GetPositionX(), 1.0f);
    EXPECT_GT(pSensor->GetTimerId(), 0);
}

TEST(CGLSensor, MovesAlongItsConveyorInTheWorldsAxes)
{
    // The conveyor turned to run along -Y: a move of 0.5 along -Y takes the sensor 0.5 further
    // along it; a move across it leaves it in place; in beam mode it goes where it is moved. A
    // sensor carried by the conveyor (as the add-sensor command makes it) is moved so; one whose
    // placed-device flag is set moves in its own axes, unturned.
    struct
    {
        int bBeam;
        int bOwnAxes;
        float dx, dy; // the move asked, in the world's axes
        float fX;     // the sensor's place along the conveyor after it
        float fSideY; // and its own side offset
    } const aCases[] = {
        {0, 0, 0.0f, -0.5f, 1.5f, 0.0f},  {0, 0, 0.3f, 0.0f, 1.0f, 0.0f},
        {0, 0, 0.0f, -5.0f, 2.0f, 0.0f}, // not past the conveyor's end
        {1, 0, 0.2f, -0.5f, 1.5f, 0.2f},  {0, 1, 0.3f, -0.5f, 1.3f, 0.0f},
        {1, 1, 0.2f, -0.5f, 1.2f, -0.5f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.bBeam << " " << c.bOwnAxes << " " << c.dx << " " << c.dy);
        CSensorLine line(0.0f);
        line.pConv->m_fRotationZ = 90.0f;
        line.pSensor->SetPlacedDevice(c.bOwnAxes);
        line.pSensor->SetBeamMode(c.bBeam);
        line.pSensor->MoveBy(c.dx, 0.0f, c.dy);
        EXPECT_NEAR(line.pSensor->GetLocalX(), c.fX, 1e-4f);
        EXPECT_NEAR(line.pSensor->m_fPositionY, c.fSideY, 1e-4f);
    }
}

TEST(CGLSensor, ANewSensorMovesAlongItsTurnedConveyor)
{
    // Made by class name, as a model file or a copy makes it, a sensor has its moves turned into
    // its parent's frame: a move along -Y follows the conveyor that runs along -Y.
    CSensorLine line(0.0f);
    line.pConv->m_fRotationZ = 90.0f;
    line.pSensor->MoveBy(0.0f, 0.0f, -0.5f);
    EXPECT_NEAR(line.pSensor->GetLocalX(), 1.5f, 1e-4f);
}

TEST(CGLSensor, StandsWhereItsConveyorCarriesIt)
{
    // C1 of length 2 stands at X 5, Y 2 and runs along -Y: the sensor 1.5 along it stands half a
    // metre past the conveyor's middle. Its position, its output point and the point that job
    // managers draw their lines to and workers ask for all say so.
    CSensorLine line(0.0f);
    line.pConv->SetPosition(5.0f, 0.0f, 2.0f);
    line.pConv->m_fRotationZ = 90.0f;
    line.pSensor->SetLocalX(1.5f);
    float x = 0.0f, z = 0.0f, y = 0.0f;
    line.pSensor->GetPlacedPosition(&x, &z, &y);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_NEAR(y, 1.5f, 1e-4f);
    EXPECT_NEAR(line.pSensor->GetPlacedPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(line.pSensor->GetPlacedPositionY(), 1.5f, 1e-4f);
    EXPECT_NEAR(line.pSensor->GetPlacedPositionZ(), z, 1e-4f);
    float lx = 0.0f, lz = 0.0f, ly = 0.0f;
    line.pSensor->GetLabelPosition(&lx, &lz, &ly);
    EXPECT_NEAR(lx, 5.0f, 1e-4f);
    EXPECT_NEAR(ly, 1.5f, 1e-4f);
}

TEST(CGLSensor, DimensionOffsetsOfItsLengthAndTheDefaultOtherwise)
{
    CGLSensor sensor;
    CGLElement base;
    struct SCase
    {
        int nKind, nSelector;
        float fOwn; // 0: the element's default
    };
    const SCase aCases[] = {{2, 0, 0.1f}, {2, 1, 10.0f}, {2, 2, 0.0f}, {1, 0, 0.0f}, {3, 1, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nKind * 10 + c.nSelector);
        const float fExpected =
            c.fOwn != 0.0f ? c.fOwn : base.GetDimensionOffset(c.nKind, c.nSelector);
        EXPECT_FLOAT_EQ(sensor.GetDimensionOffset(c.nKind, c.nSelector), fExpected);
    }
}

// A sensor at X 0 asks its conveyor's previous elements in order: the first that reaches X 0
// ends that walk, even when it carries nothing (its overhang is 0), so a load overhanging from
// the second previous element is not seen; without the first, that load switches the sensor ON.
TEST(CGLSensor, AnEmptyFirstPreviousConveyorHidesTheSecondOnesOverhangAtXZero)
{
    for (bool bFirstPrevious : {true, false})
    {
        SCOPED_TRACE(bFirstPrevious);
        CSensorLine line(0.0f);
        line.pSensor->SetPositionX(0.0f);
        CGLConveyer* pFirst = line.model.AddConveyer("P1");
        CGLConveyer* pSecond = line.model.AddConveyer("P2");
        pSecond->m_fSpeed = 0.0f;
        line.pConv->m_pPreviousDevice = bFirstPrevious ? pFirst : nullptr;
        line.pConv->m_pPreviousDevice2 = pSecond;
        CTestLoad* pLoad = line.model.AddLoad("L");
        pSecond->AddBox(pLoad);
        pLoad->SetLocalX(pSecond->GetLength()); // its front half lies beyond the end
        line.model.Step(1);
        EXPECT_EQ(line.pSensor->IsPowered(), bFirstPrevious ? 0 : 1);
        EXPECT_EQ(line.pOn->m_Loads.size(), bFirstPrevious ? 0u : 1u);
    }
}

// In beam mode the sensor sees the load whose footprint its beam crosses at a height within the
// load; the beam of a new sensor has no length and sees nothing, even over a load.
TEST(CGLSensor, ABeamSeesTheLoadItCrossesWithinTheLoadsHeight)
{
    struct
    {
        const char* pszCase;
        bool bBeam;
        double dAboveBottom; // beam height over the load's bottom, in load heights
        bool bOn;
    } const aCases[] = {
        {"no beam set", false, 0.5, false},
        {"across the load", true, 0.5, true},
        {"at its bottom", true, 0.0, true},
        {"above its top", true, 1.5, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CSensorLine line(0.0f);
        line.pSensor->SetBeamMode(1);
        CGLElement* pLoad = line.model.m_doc.CreateBox(); // a load of the model
        ASSERT_NE(pLoad, nullptr);
        line.pConv->AddBox(pLoad);
        pLoad->SetLocalX(0.5f); // away from the sensor's own place at X 1
        float x = 0.0f, z = 0.0f, y = 0.0f;
        pLoad->GetPlacedPosition(&x, &z, &y);
        if (c.bBeam)
            line.pSensor->SetBeam(x, y - 2.0, x, y + 2.0, z + c.dAboveBottom * pLoad->GetHeight());
        line.model.Step(1);
        EXPECT_EQ(line.pSensor->IsPowered(), c.bOn ? 1 : 0);
    }
}

// The values the sensor offers outside: Power, Busy and Speed to read, Power and Speed to set;
// a set Speed is the delay the next load waits; other names, and names in another case, answer 0.
TEST(CGLSensor, ItsValuesReadTheOutputAndSetThePowerAndTheDelay)
{
    CSensorLine line(0.0f);
    std::vector<std::string> readable, settable;
    line.pSensor->GetValueList(readable);
    line.pSensor->GetSetValueList(settable);
    EXPECT_EQ(readable, (std::vector<std::string>{"Power,BOOL", "Busy,BOOL", "Speed,FLOAT"}));
    EXPECT_EQ(settable, (std::vector<std::string>{"Power,BOOL", "Speed,FLOAT"}));

    CMessageParam speed;
    speed.SetString("0.5");
    EXPECT_EQ(line.pSensor->SetValue("Speed", speed), 1);
    CMessageParam other;
    other.SetString("TRUE");
    for (const char* pszName : {"Busy", "speed", "Other"})
    {
        EXPECT_EQ(line.pSensor->SetValue(pszName, other), 0) << pszName;
        EXPECT_EQ(line.pSensor->GetValue(pszName == std::string("Busy") ? "busy" : pszName, other),
                  0)
            << pszName;
    }
    line.Put("A", 1.0f);
    struct
    {
        int nSteps; // of 0.05 s
        const char* pszBusy;
    } const aSteps[] = {{9, "FALSE"}, {2, "TRUE"}}; // 0.45 s, then 0.55 s
    for (const auto& s : aSteps)
    {
        line.model.Step(s.nSteps);
        CMessageParam busy;
        ASSERT_EQ(line.pSensor->GetValue("Busy", busy), 1);
        EXPECT_EQ(busy.GetString(), s.pszBusy) << s.nSteps;
    }
    CMessageParam value;
    ASSERT_EQ(line.pSensor->GetValue("Speed", value), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(value.GetDouble()), 0.5f);
    CMessageParam off;
    off.SetString("FALSE");
    EXPECT_EQ(line.pSensor->SetValue("Power", off), 1);
    ASSERT_EQ(line.pSensor->GetValue("Power", value), 1);
    EXPECT_EQ(value.GetString(), "FALSE");
}

// The class properties that dialogs and model files set by name end with Busy and Speed: Speed
// is the delay the next load waits, Busy reads the output and a write to it changes nothing.
TEST(CGLSensor, ItsPropertiesReadTheOutputAndSetTheDelay)
{
    CSensorLine line(3.0f);
    CPropertyList& list = GetClassProperties(line.pSensor);
    ASSERT_GE(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(list.GetCount() - 2)->GetName(), "Busy");
    EXPECT_EQ(list.GetAt(list.GetCount() - 1)->GetName(), "Speed");
    CGLElementParamProperty* pSpeed = FindPropertyByName(line.pSensor, "Speed");
    CGLElementParamProperty* pBusy = FindPropertyByName(line.pSensor, "Busy");
    ASSERT_NE(pSpeed, nullptr);
    ASSERT_NE(pBusy, nullptr);
    pSpeed->FromString(line.pSensor, "0.5", "");
    EXPECT_FLOAT_EQ(line.pSensor->GetSpeed(), 0.5f);
    line.Put("A", 1.0f);
    double dBusy = -1.0;
    line.model.Step(9); // 0.45 s
    ASSERT_TRUE(pBusy->GetNumber(line.pSensor, dBusy));
    EXPECT_EQ(dBusy, 0.0);
    line.model.Step(2); // 0.55 s
    ASSERT_TRUE(pBusy->GetNumber(line.pSensor, dBusy));
    EXPECT_EQ(dBusy, 1.0);
    pBusy->SetNumber(line.pSensor, 0.0);
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
    EXPECT_EQ(line.pSensor->GetSensorState(), SENSOR_STATE_OUTPUT | SENSOR_STATE_LATCH);
}

// The document's run reset brings an ON sensor back to idle with its delay reset: a load seen
// after the reset waits the whole delay again.
TEST(CGLSensor, TheRunResetBringsItBackToIdleWithItsDelayReset)
{
    CSensorLine line(1.0f);
    line.Put("A", 1.0f);
    line.model.Step(30);
    ASSERT_EQ(line.pSensor->IsPowered(), 1);
    line.model.m_doc.OnSimulationReset();
    EXPECT_EQ(line.pSensor->GetSensorState(), 0u);
    EXPECT_EQ(line.pSensor->GetSavedLoad(), nullptr);
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1G(), 0.7f); // the idle colour
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1R(), 0.0f);
    line.pConv->GetWorkList().clear();
    line.Put("B", 1.0f);
    line.model.Step(19); // 0.95 s
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    line.model.Step(2);
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
}

// The on-delay runs only while the sensor's conveyor has power as well.
TEST(CGLSensor, TheOnDelayWaitsWhileItsConveyorHasNoPower)
{
    CSensorLine line(0.5f);
    line.pConv->SetPowerValue(0);
    line.Put("A", 1.0f);
    line.model.Step(40); // 2 s
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    EXPECT_TRUE(line.ShowsColour3());
    line.pConv->SetPowerValue(1);
    line.model.Step(8); // 0.4 s more
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    line.model.Step(3);
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
}

// A load deleted from the model while an ON sensor sees it: the sensor forgets it and, seeing
// nothing in the next step, switches OFF with its request and shows the idle colour; a load put
// in its place afterwards waits the whole delay as a new one.
TEST(CGLSensor, ALoadDeletedUnderAnOnSensorSwitchesItOff)
{
    CSensorLine line(0.5f);
    CTestLoad* pA = line.Put("A", 1.0f);
    line.model.Step(20);
    ASSERT_EQ(line.pSensor->IsPowered(), 1);
    line.Take(pA);
    line.model.m_doc.RemoveElement(pA, 0);
    EXPECT_EQ(line.pSensor->GetSavedLoad(), nullptr);
    line.model.Step(1);
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    EXPECT_EQ(line.pSensor->GetSensorState(), 0u);
    EXPECT_EQ(line.Traces("Sensor Off"), 1);
    EXPECT_EQ(line.pOff->m_Loads, std::vector<std::string>{"C1"});
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1G(), 0.7f); // the idle colour
    line.Put("B", 1.0f);
    line.model.Step(9); // 0.45 s
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    EXPECT_TRUE(line.ShowsColour3());
    line.model.Step(2);
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
}

// A sensor placed by the sensor command stands on top of its conveyor, as wide as it, a 2 cm
// cube; with its delay of 3 s a load under it shows the waiting colour for 3 s, then the sensor
// switches ON in its sensing colour, and back to the idle colour when the load has gone.
TEST(CGLSensor, APlacedSensorWaitsItsThreeSecondsInItsOwnColours)
{
    CConveyerModelOf<CTracingDoc> model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    pConv->m_fSpeed = 0.0f;
    pConv->SetWidth(0.7f);
    model.m_doc.SelectElement(pConv);
    model.m_doc.OnAddSensor();
    CGLSensor* pSensor = nullptr;
    for (CGLElement* p : model.m_doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLSensor*>(p))
            pSensor = pFound;
    ASSERT_NE(pSensor, nullptr);
    EXPECT_EQ(pSensor->GetName().rfind("SENSOR_", 0), 0u) << pSensor->GetName();
    EXPECT_FLOAT_EQ(pSensor->m_fLength, 0.02f);
    EXPECT_FLOAT_EQ(pSensor->m_fHeight, 0.02f);
    EXPECT_FLOAT_EQ(pSensor->GetWidth(), 0.7f);
    EXPECT_FLOAT_EQ(pSensor->GetPositionZ(), pConv->GetHeight() + 0.02f);
    EXPECT_FLOAT_EQ(pSensor->GetSpeed(), 3.0f);

    const auto colour = [pSensor] {
        return std::vector<float>{pSensor->GetColor1R(), pSensor->GetColor1G(),
                                  pSensor->GetColor1B()};
    };
    const std::vector<float> idle{0.0f, 0.7f, 0.0f}, waiting{0.8f, 0.5f, 0.0f},
        sensing{0.9f, 0.0f, 0.0f};
    EXPECT_EQ(colour(), idle);
    CTestLoad* pLoad = model.AddLoad("A");
    pConv->AddBox(pLoad);
    pLoad->SetLocalX(pSensor->GetPositionX());
    int nSteps = 0;
    while (nSteps < 100 && !pSensor->IsPowered())
    {
        model.Step(1);
        ++nSteps;
        if (!pSensor->IsPowered())
        {
            EXPECT_EQ(colour(), waiting) << nSteps;
        }
    }
    EXPECT_EQ(nSteps, 60); // 3 s of steps of 0.05 s
    EXPECT_EQ(colour(), sensing);
    std::erase(pConv->GetWorkList(), pLoad);
    model.Step(1);
    EXPECT_EQ(pSensor->IsPowered(), 0);
    EXPECT_EQ(colour(), idle);
}

// Only types 0 and 1 switch: a sensor of any other type, as a model file may bring it, leaves its
// state and its colour alone whatever it sees.
TEST(CGLSensor, ASensorOfAnotherTypeDoesNothing)
{
    for (int nType : {2, -1})
    {
        SCOPED_TRACE(nType);
        CSensorLine line(0.0f, nType);
        line.pSensor->SetColorState(1);
        line.Put("A", 1.0f);
        line.model.Step(10);
        EXPECT_EQ(line.pSensor->GetSensorState(), 0u);
        EXPECT_EQ(line.pSensor->GetSavedLoad(), nullptr);
        EXPECT_TRUE(line.ShowsColour3());
        EXPECT_TRUE(line.pOn->m_Loads.empty());
    }
}

// An off-delay sensor stays ON while one load follows another under it: it neither switches
// OFF nor asks again; only when the last load has gone does its delay run, and then it switches
// OFF once, in the idle colour.
TEST(CGLSensor, AnOffDelaySensorStaysOnWhileLoadsFollowEachOther)
{
    CSensorLine line(0.5f, 1);
    CTestLoad* pA = line.Put("A", 1.0f);
    line.model.Step(1);
    ASSERT_EQ(line.pSensor->IsPowered(), 1);
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1R(), 0.9f);
    line.Take(pA);
    CTestLoad* pB = line.Put("B", 1.0f);
    line.model.Step(20);
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
    EXPECT_EQ(line.pSensor->GetSavedLoad(), pB);
    EXPECT_EQ(line.pOn->m_Loads.size(), 1u);
    EXPECT_TRUE(line.pOff->m_Loads.empty());
    line.Take(pB);
    line.model.Step(8); // 0.4 s
    EXPECT_EQ(line.pSensor->IsPowered(), 1);
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1R(), 0.9f);
    line.model.Step(3);
    EXPECT_EQ(line.pSensor->IsPowered(), 0);
    EXPECT_FLOAT_EQ(line.pSensor->GetColor1G(), 0.7f); // the idle colour
    line.model.Step(10);
    EXPECT_EQ(line.pOff->m_Loads.size(), 1u);
    EXPECT_EQ(line.Traces("Sensor Off"), 1);
    EXPECT_EQ(line.Traces("Sensor On"), 1);
}

// A model saved while an off-delay sensor runs its delay after the load has gone opens with the
// sensor still ON: it switches OFF when the rest of its delay has passed, not sooner and not a
// whole delay later.
TEST(CGLSensor, AnOffDelaySensorSavedMidDelaySwitchesOffWhenTheRestHasPassed)
{
    CConveyerModel model;
    CGLConveyer* pConv = model.AddConveyer("C1");
    pConv->m_fSpeed = 0.0f;
    auto* pSensor = model.Add(new CGLSensor);
    pSensor->m_strName = "S1";
    pSensor->SetPosition(1.0f, pConv->GetHeight() + pSensor->GetHeight(), 0.0f);
    pSensor->SetParentDevice(pConv);
    std::vector<std::string> created;
    pSensor->GetCreatedNames(created);
    pSensor->SetSpeed(1.0f);
    pSensor->SetSensorType(1);
    CGLElement* pBox = model.m_doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    pConv->AddBox(pBox);
    pBox->SetLocalX(1.0f);
    model.Step(1);
    std::erase(pConv->GetWorkList(), pBox);
    model.Step(10); // 0.5 s of its delay of 1 s
    ASSERT_EQ(pSensor->IsPowered(), 1);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLSensor*>(again.FindElementByName("S1"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetSensorState(), SENSOR_STATE_OUTPUT | SENSOR_STATE_LATCH);
    EXPECT_EQ(pBack->GetSavedLoad(), nullptr);
    EXPECT_EQ(pBack->GetSensorType(), 1);
    again.StartSimulation();
    int nSteps = 0;
    while (nSteps < 40 && pBack->IsPowered())
    {
        again.SimulationStep();
        ++nSteps;
    }
    // The rest of the delay, give or take the step that counts it.
    EXPECT_GE(nSteps, 9);
    EXPECT_LE(nSteps, 11);
    EXPECT_FLOAT_EQ(pBack->GetColor1G(), 0.7f); // the idle colour
    again.CloseDocument();
}
