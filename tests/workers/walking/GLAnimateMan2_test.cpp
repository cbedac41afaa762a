#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/loads/GLTray.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "kernel/Constants.h"
#include "platform/Archive.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "workers/walking/GLAnimateMan2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Man = CGLAnimateMan2;

class CMan2Load : public CGLElement
{
public:
    explicit CMan2Load(const std::string& strName) { m_strName = strName; }
    const std::string& GetDestination() override { return m_strDestination; }
    std::string m_strDestination;
};

// A source that hands its loads out from (4, y) and is faced at (5, y), y = 0 unless moved.
class CMan2Source : public CGLElement
{
public:
    explicit CMan2Source(const std::string& strName) { m_strName = strName; }
    void GetEndFacing(CGLElement*, float* pX, float* pZ, float* pY) override
    {
        *pX = 4.0f;
        *pZ = 0.0f;
        *pY = m_fY;
    }
    void GetLabelPosition2(float* pX, float* pZ, float* pY) override
    {
        *pX = 5.0f;
        *pZ = 0.0f;
        *pY = m_fY;
    }
    // Asks its next element for room and hands over when the room exceeds half the load.
    void Offer(CGLElement* pTo)
    {
        if (pTo == nullptr || m_Loads.empty())
            return;
        CGLElement* pLoad = m_Loads.front();
        if (pLoad->GetLength() * 0.5f <= pTo->GetFreeRoom(this, pLoad) && pTo->AddBox(pLoad) != 0)
            m_Loads.erase(m_Loads.begin());
    }
    std::vector<CGLElement*> m_Loads;
    float m_fY = 0.0f;
};

// A receiver with its input end at (0, fY) and its face point 1 m further along -Y.
class CMan2Target : public CGLElement
{
public:
    CMan2Target(const std::string& strName, float fY) : m_fY(fY) { m_strName = strName; }
    int GetEndPosition(int, float* pX, float* pZ, float* pY) override
    {
        *pX = 0.0f;
        *pZ = 0.0f;
        *pY = m_fY;
        return 1;
    }
    void GetEndPointA(float* pX, float* pZ, float* pY) override
    {
        *pX = 0.0f;
        *pZ = 0.0f;
        *pY = m_fY - 1.0f;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        m_Taken.push_back(pLoad);
        return 1;
    }
    float m_fY;
    float m_fRoom = 5.0f;
    std::vector<CGLElement*> m_Taken;
};

struct SMan2Scene
{
    SMan2Scene()
    {
        for (CGLElement* p : {static_cast<CGLElement*>(&man), static_cast<CGLElement*>(&source),
                              static_cast<CGLElement*>(&near), static_cast<CGLElement*>(&far)})
        {
            p->m_pDocument = &doc;
            doc.AddElement(p);
        }
        man.m_strName = "MAN_00001";
        // No script: the figure runs in its automatic mode.
        man.SetScriptFileName(ScriptPath().string());
        load.m_fLength = 0.4f;
        source.m_Loads.push_back(&load);
    }
    ~SMan2Scene() { std::filesystem::remove(ScriptPath()); }
    std::filesystem::path ScriptPath() const
    {
        return std::filesystem::temp_directory_path() /
               ("animate_man2_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".dat");
    }
    // One tick of 0.05 s: the clock moves, the figure steps, the source offers.
    void Step()
    {
        ++nTick;
        doc.m_SimulationTime = CDateTime(nTick * 0.05 / 86400.0);
        man.TransferStep(0.05f, 0, nullptr);
        source.Offer(&man);
    }
    template <class TPred> int StepUntil(TPred done, int nMax = 4000)
    {
        for (int i = 0; i < nMax; ++i)
        {
            if (done())
                return i;
            Step();
        }
        return nMax;
    }
    CTestDocServices doc;
    CMan2Source source{"SOURCE_1"};
    CMan2Target near{"CONVEYOR_NEAR", 3.0f};
    CMan2Target far{"CONVEYOR_FAR", -3.0f};
    CMan2Load load{"BOX_1"};
    // Declared last, the figure goes first: its source, targets and load still stand when it
    // lets them go.
    Man man;
    int nTick = 0;
};
// A second source that offers its load from the first source's place, outliving the scene
// whose figure may still hold that load when it goes.
struct SSeparateSource
{
    SSeparateSource()
    {
        load.m_fLength = 0.4f;
        source.m_Loads.push_back(&load);
    }
    CMan2Load load{"BOX_OTHER"};
    CMan2Source source{"SOURCE_2"};
};
} // namespace

TEST(CGLAnimateMan2, TurnsTheShortWayAtSixtyDegreesPerSecondPerSpeed)
{
    struct
    {
        float fFrom, fTo, fDegrees;
    } const aCases[] = {
        {350.0f, 10.0f, 20.0f},   // through 360, down from above
        {10.0f, 350.0f, 20.0f},   // through 360, up from below
        {0.0f, 90.0f, 90.0f},     // plainly up
        {90.0f, -90.0f, 180.0f},  // a half turn
        {-170.0f, 170.0f, 20.0f}, // a negative heading across 180
        {30.0f, 30.0f, 0.0f},     // nothing to turn
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.fFrom) + " -> " + std::to_string(c.fTo));
        Man man;
        man.m_fSpeed = 1.0f; // 60 degrees per second
        man.m_fRotationZ = c.fFrom;
        man.SetTargetHeading(c.fTo);
        int nSteps = 0;
        while (!man.TurnStep(0.01f) && nSteps < 1000)
            ++nSteps;
        // The last step snaps onto the target; every other one turned 0.6 degrees.
        EXPECT_NEAR(nSteps * 0.6f, c.fDegrees, 0.61f);
        EXPECT_NEAR(std::fmod(man.m_fRotationZ - c.fTo + 720.0f, 360.0f), 0.0f, 1e-3f);
        EXPECT_FALSE(man.IsTurnStarted());
    }
}

TEST(CGLAnimateMan2, StandsItsReachDistanceBackFromTheFacePoint)
{
    struct
    {
        int nForm;
        float fScale, fReach;
    } const aCases[] = {{0, 2.0f, 0.8f}, {1, 2.0f, 1.2f}, {2, 2.0f, 0.4f},
                        {3, 1.0f, 0.6f}, {4, 2.0f, 0.3f}, {-1, 5.0f, 0.3f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        Man man;
        man.m_nForm = c.nForm;
        man.m_fScale = c.fScale;
        EXPECT_FLOAT_EQ(man.GetReachDistance(), c.fReach);
        // Stand at (2, 0), face (2, 3): the walk ends the reach further along -Y.
        man.SetWalkTarget(2.0f, 0.0f, 2.0f, 3.0f);
        EXPECT_FLOAT_EQ(man.GetWalkTarget()[0], 2.0f);
        EXPECT_FLOAT_EQ(man.GetWalkTarget()[1], -c.fReach);
    }
    // The same point for both: no direction to back off along.
    Man man;
    man.SetWalkTarget(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(man.GetWalkTarget()[0], 1.0f);
    EXPECT_FLOAT_EQ(man.GetWalkTarget()[1], 1.0f);
}

TEST(CGLAnimateMan2, AutomaticModeCarriesALoadToTheElementItsDestinationNames)
{
    SMan2Scene scene;
    Man& man = scene.man;
    man.SetDestinationMode(Man::DESTINATION_BY_DESTINATION);
    scene.load.m_strDestination = "CONVEYOR_FAR";
    ConnectElementsSimple(&man, &scene.near, 0, 0); // the next link loses to the destination
    // The source's question sends the idle figure to it and answers no room yet.
    EXPECT_EQ(man.GetFreeRoom(&scene.source, &scene.load), 0.0f);
    EXPECT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_SOURCE);
    EXPECT_EQ(man.GetSource(), &scene.source);
    scene.StepUntil([&] { return man.GetHeldLoad() != nullptr; });
    ASSERT_EQ(man.GetHeldLoad(), &scene.load);
    // It stood at the source's output point, 0.4 (form 0, Scale 1) back from the face point,
    // turned to face it, reached and took the load.
    EXPECT_NEAR(man.GetLocalX(), 3.6f, 1e-4f);
    EXPECT_NEAR(man.m_fPositionY, 0.0f, 1e-4f);
    EXPECT_EQ(scene.load.GetParentDevice(), &man);
    EXPECT_EQ(man.GetDeliveryTarget(), &scene.far);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_WALKING_TO_TARGET; });
    // The walk goes to the far conveyor's input end, backed off from its face point at y = -4.
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_REACHING_TO_PUT; });
    EXPECT_NEAR(man.GetLocalX(), 0.0f, 1e-4f);
    EXPECT_NEAR(man.m_fPositionY, -2.6f, 1e-4f);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_IDLE; });
    ASSERT_EQ(scene.far.m_Taken.size(), 1u);
    EXPECT_EQ(scene.far.m_Taken.front(), &scene.load);
    EXPECT_TRUE(scene.near.m_Taken.empty());
    EXPECT_EQ(man.GetHeldLoad(), nullptr);
    EXPECT_EQ(man.GetDeliveryTarget(), nullptr);
    EXPECT_FLOAT_EQ(man.GetArmPose().fShoulder, 150.0f);
    EXPECT_FLOAT_EQ(man.GetArmPose().fElbow, -70.0f);
}

// While the figure turns toward its target the stand point is asked again every step: a target
// that has moved by then is walked to where it now is.
TEST(CGLAnimateMan2, ATargetThatMovesDuringTheTurnIsWalkedToWhereItIs)
{
    SMan2Scene scene;
    Man& man = scene.man;
    man.SetDestinationMode(Man::DESTINATION_BY_DESTINATION);
    scene.load.m_strDestination = "CONVEYOR_FAR";
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_CHOOSING_TARGET; });
    scene.Step(); // the turn has begun
    ASSERT_EQ(man.GetMotionState(), Man::STATE_CHOOSING_TARGET);
    scene.far.m_fY = -5.0f;
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_REACHING_TO_PUT; });
    EXPECT_NEAR(man.GetLocalX(), 0.0f, 1e-4f);
    EXPECT_NEAR(man.m_fPositionY, -4.6f, 1e-4f); // 0.4 back from the face point at y = -6
}

TEST(CGLAnimateMan2, HoldsATakenLoadUntilItHasSomewhereToGo)
{
    SMan2Scene scene;
    Man& man = scene.man;
    man.SetDestinationMode(Man::DESTINATION_BY_DESTINATION);
    scene.load.m_strDestination = "NO_SUCH_ELEMENT";
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_CHOOSING_TARGET; });
    ASSERT_EQ(man.GetHeldLoad(), &scene.load);
    // No destination match and no next link: the load stays in the hands.
    for (int i = 0; i < 40; ++i)
        scene.Step();
    EXPECT_EQ(man.GetMotionState(), Man::STATE_CHOOSING_TARGET);
    EXPECT_EQ(man.GetHeldLoad(), &scene.load);
    // A next link linked later is where the load goes.
    ConnectElementsSimple(&man, &scene.near, 0, 0);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_IDLE; });
    EXPECT_EQ(scene.near.m_Taken.size(), 1u);
}

TEST(CGLAnimateMan2, ARefusingReceiverKeepsTheFigureHandingOver)
{
    SMan2Scene scene;
    Man& man = scene.man;
    ConnectElementsSimple(&man, &scene.near, 0, 0);
    scene.near.m_fRoom = 0.4f; // not more than the load's Length
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_HANDING_OVER; });
    for (int i = 0; i < 20; ++i)
        scene.Step();
    EXPECT_EQ(man.GetMotionState(), Man::STATE_HANDING_OVER);
    EXPECT_EQ(man.GetHeldLoad(), &scene.load);
    scene.near.m_fRoom = 0.5f;
    scene.Step();
    EXPECT_EQ(man.GetMotionState(), Man::STATE_LOWERING);
    EXPECT_EQ(scene.near.m_Taken.size(), 1u);
}

TEST(CGLAnimateMan2, TheScriptFileDecidesTheModeEveryTick)
{
    SMan2Scene scene;
    Man& man = scene.man;
    scene.source.m_Loads.clear(); // nobody asks for room yet
    std::ofstream(scene.ScriptPath(), std::ios::binary)
        << "PICKUP,VELTO_SOURCE_BOX_9\r\nGOTO,CONVEYOR_NEAR\r\n";
    scene.Step();
    EXPECT_TRUE(man.IsScriptMode());
    // The PICKUP of a box source takes it from above; the rates stay those of the pickup time,
    // so the shoulder, whose rate points away from the new pose, is there at once.
    EXPECT_FLOAT_EQ(man.GetPickupPose().fShoulder, 170.0f);
    EXPECT_FLOAT_EQ(man.GetPickupRates().fShoulder, -20.0f);
    EXPECT_FLOAT_EQ(man.GetPickupRates().fElbow, 100.0f);
    EXPECT_EQ(man.GetMotionState(), Man::STATE_IDLE);
    // With the script gone the next tick runs the automatic mode from the current state.
    std::filesystem::remove(scene.ScriptPath());
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.Step();
    EXPECT_FALSE(man.IsScriptMode());
    EXPECT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_SOURCE);
}

// A script that is there but may not be read keeps the figure in its script mode: traced as not
// specified, the step answers 0 and the next one tries again.
TEST(CGLAnimateMan2, AScriptThatMayNotBeReadIsTracedAsNotSpecifiedAndTriedAgain)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may read every file";
    SMan2Scene scene;
    Man& man = scene.man;
    namespace fs = std::filesystem;
    std::ofstream(scene.ScriptPath(), std::ios::binary) << "GOTO,CONVEYOR_NEAR\r\n";
    fs::permissions(scene.ScriptPath(), fs::perms::none);
    for (int i = 0; i < 2; ++i)
    {
        ++scene.nTick;
        scene.doc.m_SimulationTime = CDateTime(scene.nTick * 0.05 / 86400.0);
        EXPECT_EQ(man.TransferStep(0.05f, 0, nullptr), 0);
        EXPECT_TRUE(man.IsScriptMode());
    }
    ASSERT_EQ(scene.doc.m_Trace.size(), 2u);
    EXPECT_EQ(scene.doc.m_Trace[1].m_strText, " is not specified.");
    EXPECT_EQ(scene.doc.m_Trace[1].m_nKind, 5);
    fs::permissions(scene.ScriptPath(), fs::perms::owner_read | fs::perms::owner_write);
    scene.Step();
    EXPECT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_TARGET);
}

TEST(CGLAnimateMan2, ScriptGoToWalksToTheNamedElementAndEndsThere)
{
    SMan2Scene scene;
    Man& man = scene.man;
    std::ofstream(scene.ScriptPath(), std::ios::binary) << "GOTO,CONVEYOR_NEAR\r\nfoo\r\n";
    scene.Step();
    EXPECT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_TARGET);
    EXPECT_EQ(man.m_pNextDevice, &scene.near);
    // Each step walks first and then looks one step ahead: at 1.1 m/s and 0.05 s a step the
    // walk of 0.4 m ends in the seventh step, the first one that started it included.
    // (The source's question then sends the idle figure on to it in the same step.)
    EXPECT_EQ(scene.StepUntil([&] { return !man.IsBusy(); }), 6);
    // The stand point is the input point (the element's own place here) backed off from the
    // face point at y = 2.
    EXPECT_NEAR(man.GetLocalX(), 0.0f, 1e-4f);
    EXPECT_NEAR(man.m_fPositionY, -0.4f, 1e-4f);
    // The unknown word ends the script's steps: the step answers 0.
    EXPECT_EQ(man.TransferStep(0.05f, 0, nullptr), 0);
}

TEST(CGLAnimateMan2, PickupAndDeliverTimesSetTheArmRates)
{
    struct
    {
        float fTime, fKept;
    } const aCases[] = {{2.0f, 2.0f}, {0.0f, 0.001f}, {-1.0f, 0.001f}, {0.0005f, 0.001f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fTime);
        Man man;
        man.SetPickTime(c.fTime);
        man.SetDeliverTime(c.fTime);
        EXPECT_FLOAT_EQ(man.GetPickTime(), c.fKept);
        EXPECT_FLOAT_EQ(man.GetDeliverTime(), c.fKept);
        // (140 - 150) x 2 / t and (-20 - -70) x 2 / t
        EXPECT_FLOAT_EQ(man.GetPickupRates().fShoulder, -20.0f / c.fKept);
        EXPECT_FLOAT_EQ(man.GetDeliverRates().fElbow, 100.0f / c.fKept);
    }
}

// The figure's settings by name, as the property page and a parameter file reach them: the
// pickup and deliver times (at least 0.001 s) give the arm rates, Length, Height and Width are
// none of its settings, and the page shows Scale alone under "Dimention", the box offsets under
// "BoxPosition" in the order X, Z, Y, each setting its own offset, and Form after Visible.
TEST(CGLAnimateMan2, ItsTimesAndBoxOffsetsAreSetByTheirNames)
{
    Man man;
    CMessageParam value;
    value.SetFloat(0.5f);
    ASSERT_TRUE(SetClassPropertyValue(&man, "PickUpTime", value));
    value.SetFloat(0.0f);
    ASSERT_TRUE(SetClassPropertyValue(&man, "DeliverTime", value));
    EXPECT_FLOAT_EQ(man.GetPickTime(), 0.5f);
    EXPECT_FLOAT_EQ(man.GetPickupRates().fShoulder, -40.0f); // (140 - 150) x 2 / 0.5
    EXPECT_FLOAT_EQ(man.GetPickupRates().fElbow, 200.0f);    // (-20 - -70) x 2 / 0.5
    EXPECT_FLOAT_EQ(man.GetDeliverTime(), 0.001f);
    EXPECT_NEAR(man.GetDeliverRates().fElbow, 100000.0f, 0.1f);
    for (const char* psz : {"Length", "Height", "Width"})
        EXPECT_FALSE(GetClassPropertyValue(&man, psz, value)) << psz;

    CPropertyList shown;
    man.GetStandardProperties(shown);
    EXPECT_EQ(shown.Find("BarCode"), -1);
    EXPECT_EQ(shown.Find("Form"), shown.Find("Visible") + 1);
    const auto groupOf = [&shown](const char* pszGroup) -> CPropertyList*
    {
        auto* pGroup =
            dynamic_cast<CGLElementParamPropertyGroup*>(shown.GetAt(shown.Find(pszGroup)));
        return pGroup != nullptr ? &pGroup->GetChildren() : nullptr;
    };
    const auto namesIn = [](const CPropertyList& list)
    {
        std::vector<std::string> names;
        for (const CGLElementParamProperty* p : list)
            names.push_back(p->GetName());
        return names;
    };
    CPropertyList* pDimension = groupOf("Dimention");
    CPropertyList* pBox = groupOf("BoxPosition");
    ASSERT_TRUE(pDimension != nullptr && pBox != nullptr);
    EXPECT_EQ(namesIn(*pDimension), std::vector<std::string>{"Scale"});
    ASSERT_EQ(namesIn(*pBox), (std::vector<std::string>{"X", "Z", "Y"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pBox->GetAt(i)->SetNumber(&man, 0.1 * (i + 1)));
    EXPECT_FLOAT_EQ(man.GetBoxXPosn(), 0.1f);
    EXPECT_FLOAT_EQ(man.GetBoxZPosn(), 0.2f);
    EXPECT_FLOAT_EQ(man.GetBoxYPosn(), 0.3f);
}

TEST(CGLAnimateMan2, RecordRoundTripsReadsOlderVersionsAndRefusesNewer)
{
    CTestDocServices doc;
    Man man;
    man.m_pDocument = &doc;
    man.m_nForm = 2;
    man.m_fScale = 1.5f;
    man.SetBoxZPosn(0.3f);
    man.SetPickTime(2.0f);
    man.SetDestinationMode(Man::DESTINATION_BY_BARCODE);
    man.SetScriptFileName("scripts\\a.dat");
    man.SetTargetHeading(45.0f);
    CArchive out;
    man.Serialize(out);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    Man copy;
    CArchive in(bytes);
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.m_nForm, 2);
    EXPECT_FLOAT_EQ(copy.GetBoxZPosn(), 0.3f);
    EXPECT_FLOAT_EQ(copy.GetPickTime(), 2.0f);
    EXPECT_FLOAT_EQ(copy.GetPickupRates().fShoulder, -10.0f);
    EXPECT_EQ(copy.GetDestinationMode(), Man::DESTINATION_BY_BARCODE);
    EXPECT_EQ(copy.GetScriptFileName(), "scripts\\a.dat");
    EXPECT_FLOAT_EQ(copy.GetTargetHeading(), 45.0f);
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), bytes);

    // Version 4 ends after the destination mode: arm angles, flags and mesh values keep their
    // defaults. Version 1 ends after the two links.
    CArchive base;
    static_cast<CGLElement&>(man).CGLElement::Serialize(base);
    for (std::int32_t nVersion : {1, 4})
    {
        SCOPED_TRACE(nVersion);
        std::vector<std::uint8_t> old = base.GetBuffer();
        CArchive tail;
        tail << nVersion << std::int32_t{3} << std::int32_t{6} << 2.0f << 0.1f << 0.2f << 0.3f
             << 0.0f << 0.0f << std::int32_t{2};
        tail.WriteObject(nullptr);
        tail.WriteObject(nullptr);
        if (nVersion == 4)
        {
            tail << 3.0f << 1.0f << -5.0f << 50.0f << 0.0f << 0.0f;
            tail << std::string("b.dat") << std::string("man.3ds") << std::int32_t{0};
            tail.WriteObject(nullptr);
            tail << std::int32_t{3};
        }
        old.insert(old.end(), tail.GetBuffer().begin(), tail.GetBuffer().end());
        Man read;
        read.m_fRotationZ = 0.0f;
        CArchive inOld(old);
        read.Serialize(inOld);
        EXPECT_EQ(inOld.GetBytesLeft(), 0u);
        EXPECT_EQ(read.m_nForm, 3);
        EXPECT_EQ(read.GetMotionState(), 2); // the second state word wins
        EXPECT_FLOAT_EQ(read.m_fScale, 2.0f);
        EXPECT_FLOAT_EQ(read.GetArmPose().fShoulder, 150.0f);
        EXPECT_FLOAT_EQ(read.GetTargetHeading(), 0.0f);
        EXPECT_FALSE(read.IsBusy());
        EXPECT_EQ(read.GetDestinationMode(), nVersion == 4 ? 3 : 0);
        EXPECT_FLOAT_EQ(read.GetPickTime(), nVersion == 4 ? 3.0f : 1.0f);
    }

    std::vector<std::uint8_t> v8 = base.GetBuffer();
    CArchive tail8;
    tail8 << std::int32_t{8};
    v8.insert(v8.end(), tail8.GetBuffer().begin(), tail8.GetBuffer().end());
    Man newer;
    CArchive inNewer(v8);
    try
    {
        newer.Serialize(inNewer);
        ADD_FAILURE() << "a record of version 8 was read";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_NE(std::string(e.what()).find("record of version 8; this program reads up to "
                                             "version 7"),
                  std::string::npos)
            << e.what();
    }
}

// While a run has its script open the record is of version 7, the place in the script added, and
// reads back to the same record; at rest, after the run's reset, it is of version 6 as before.
TEST(CGLAnimateMan2, ARecordWrittenWhileTheScriptRunsKeepsItsPlaceInIt)
{
    const auto versionOf = [](Man& man, const std::vector<std::uint8_t>& record)
    {
        CArchive base;
        static_cast<CGLElement&>(man).CGLElement::Serialize(base);
        std::int32_t nVersion = 0;
        std::memcpy(&nVersion, record.data() + base.GetBuffer().size(), sizeof nVersion);
        return nVersion;
    };
    SMan2Scene scene;
    Man& man = scene.man;
    std::ofstream(scene.ScriptPath(), std::ios::binary)
        << "GOTO,CONVEYOR_NEAR\r\nGOTO,CONVEYOR_FAR\r\n";
    scene.Step();
    ASSERT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_TARGET);
    CArchive out;
    man.Serialize(out);
    const std::vector<std::uint8_t> running = out.GetBuffer();
    EXPECT_EQ(versionOf(man, running), 7);

    Man copy;
    CArchive in(running);
    copy.Serialize(in);
    LeaveLoadedToTest(in); // the linked elements the record made along with it
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_TRUE(copy.IsBusy());
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), running);

    man.ResetForRun();
    CArchive rest;
    man.Serialize(rest);
    EXPECT_EQ(versionOf(man, rest.GetBuffer()), 6);
}

TEST(CGLAnimateMan2, UndoSwapsTheDeliveryAndSourceLinks)
{
    SMan2Scene scene;
    Man& man = scene.man;
    man.SetDeliveryTarget(&scene.far);
    std::unique_ptr<CElementUndoState> pState(man.CreateUndoState());
    man.SaveUndoState(*pState);
    man.SetDeliveryTarget(&scene.near);
    man.RestoreUndoState(*pState);
    EXPECT_EQ(man.GetDeliveryTarget(), &scene.far);
    man.RestoreUndoState(*pState); // the same record redoes
    EXPECT_EQ(man.GetDeliveryTarget(), &scene.near);
    // A deleted target leaves neither the figure nor its record pointing at it.
    pState->OnElementDeleted(&scene.far);
    man.OnElementDeleted(&scene.near);
    EXPECT_EQ(man.GetDeliveryTarget(), nullptr);
    man.RestoreUndoState(*pState);
    EXPECT_EQ(man.GetDeliveryTarget(), nullptr);
}

TEST(CGLAnimateMan2, ANewFigureHasItsKindsMeasuresAndItsWidthAsActionTime)
{
    Man man;
    EXPECT_FLOAT_EQ(man.GetLength(), 1.3f);
    EXPECT_FLOAT_EQ(man.GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(man.GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(man.GetFreeRoomThrough(nullptr, nullptr), 1.2f); // the action time
    EXPECT_FLOAT_EQ(man.GetCycleTime(), 4.0f);
    EXPECT_FLOAT_EQ(man.GetSpeed(), 1.1f);
}

TEST(CGLAnimateMan2, CameraRidesAtTheEyesOfEachForm)
{
    struct
    {
        int nForm;
        float x, z, y;
    } const aCases[] = {{0, 0.0f, 1.885f, 0.0f},
                        {1, -0.27f, 1.785f, 0.0f},
                        {2, -1.2f, 1.63f, 0.13f},
                        {3, -0.8f, 1.64f, 0.0f}};
    for (const auto& c : aCases)
    {
        Man man;
        man.m_nForm = c.nForm;
        float x = 9, z = 9, y = 9, rx = 9, rz = 9, ry = 9;
        man.GetDefaultCameraPose(&x, &z, &y, &rx, &rz, &ry);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(z, c.z);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_EQ(rx + rz + ry, 0.0f);
    }
}

TEST(CGLAnimateMan2, DeletingTheHeldLoadEndsTheCarry)
{
    SMan2Scene scene;
    Man& man = scene.man;
    ConnectElementsSimple(&man, &scene.near, 0, 0);
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetHeldLoad() != nullptr; });
    man.OnElementDeleted(&scene.load);
    EXPECT_EQ(man.GetHeldLoad(), nullptr);
    EXPECT_EQ(man.GetMotionState(), Man::STATE_IDLE);
    // The run reset clears the motion and the turn.
    man.ResetForRun();
    EXPECT_FALSE(man.IsTurnStarted());
    EXPECT_EQ(man.GetMotionState(), Man::STATE_IDLE);
}

// A load deleted while the figure turns toward its target ends that turn too: sent to the source
// it stands at, the figure turns straight back to it and takes the next load, instead of first
// finishing the turn away toward where the deleted load was going.
TEST(CGLAnimateMan2, ALoadDeletedDuringTheTurnToItsTargetEndsTheTurn)
{
    // Outlives the scene: the figure still holds it when the scene goes.
    CMan2Load next{"BOX_2"};
    next.m_fLength = 0.4f;
    SMan2Scene scene;
    Man& man = scene.man;
    ConnectElementsSimple(&man, &scene.far, 0, 0);
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_CHOOSING_TARGET; });
    const float fAtSource = man.m_fRotationZ;
    scene.Step();
    scene.Step();
    ASSERT_TRUE(man.IsTurnStarted());
    const float fAtDeletion = man.m_fRotationZ;
    ASSERT_GT(std::fabs(fAtDeletion - fAtSource), 1.0f);
    man.OnElementDeleted(&scene.load);

    scene.source.m_Loads.push_back(&next);
    float fFarthest = 0.0f;
    const int nSteps = scene.StepUntil(
        [&]
        {
            fFarthest = std::max(fFarthest, std::fabs(man.m_fRotationZ - fAtSource));
            return man.GetHeldLoad() != nullptr;
        });
    EXPECT_EQ(man.GetHeldLoad(), &next);
    EXPECT_LE(fFarthest, std::fabs(fAtDeletion - fAtSource) + 1e-3f);
    EXPECT_NEAR(man.m_fRotationZ, fAtSource, 1e-3f);
    // Turning back 6.6 degrees and reaching take well under two seconds, not the rest of the
    // old turn and back again.
    EXPECT_LT(nSteps * 0.05f, 2.0f);
}

// A source deleted while the figure walks to it, reaches for it or waits at it for its load
// leaves the figure free: the next source that asks sends it there, and it carries that load.
TEST(CGLAnimateMan2, ASourceDeletedBeforeItsHandOverFreesTheFigureForTheNextSource)
{
    for (const int nState :
         {Man::STATE_WALKING_TO_SOURCE, Man::STATE_REACHING, Man::STATE_READY_TO_TAKE})
    {
        SCOPED_TRACE(nState);
        SSeparateSource other;
        SMan2Scene scene;
        Man& man = scene.man;
        ConnectElementsSimple(&man, &scene.near, 0, 0);
        ConnectElementsSimple(&scene.source, &man, 0, 0);
        scene.source.m_Loads.clear(); // it never hands its load over
        man.GetFreeRoom(&scene.source, &scene.load);
        ASSERT_LT(scene.StepUntil([&] { return man.GetMotionState() == nState; }), 4000);
        // As the model deletes it: its links are cut, then the figure is told.
        scene.source.DisconnectNext(nullptr);
        man.OnElementDeleted(&scene.source);
        EXPECT_EQ(man.GetSource(), nullptr);
        const int nSteps = scene.StepUntil(
            [&]
            {
                other.source.Offer(&man);
                return man.GetHeldLoad() != nullptr;
            });
        EXPECT_LT(nSteps, 4000);
        EXPECT_EQ(man.GetHeldLoad(), &other.load);
        scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_IDLE; });
        EXPECT_EQ(scene.near.m_Taken, std::vector<CGLElement*>{&other.load});
    }
}

// The element a load is carried to, deleted while the figure turns to it, walks to it, reaches
// out or hands over, does not keep the load: the figure takes it on to its next link from that
// link's own place, or, with none left, holds it until one is made.
TEST(CGLAnimateMan2, ATargetDeletedOnTheWaySendsTheLoadOnToTheNextLinkOrHoldsIt)
{
    for (const bool bByDestination : {true, false})
        for (const int nState : {Man::STATE_CHOOSING_TARGET, Man::STATE_WALKING_TO_TARGET,
                                 Man::STATE_REACHING_TO_PUT, Man::STATE_HANDING_OVER})
        {
            SCOPED_TRACE(bByDestination);
            SCOPED_TRACE(nState);
            SMan2Scene scene;
            Man& man = scene.man;
            if (bByDestination)
            {
                // The destination names the far conveyor; the near one stays the next link.
                man.SetDestinationMode(Man::DESTINATION_BY_DESTINATION);
                scene.load.m_strDestination = "CONVEYOR_FAR";
                ConnectElementsSimple(&man, &scene.near, 0, 0);
            }
            else
                ConnectElementsSimple(&man, &scene.far, 0, 0);
            scene.far.m_fRoom = 0.0f; // it refuses until it is deleted
            man.GetFreeRoom(&scene.source, &scene.load);
            ASSERT_LT(scene.StepUntil([&] { return man.GetMotionState() == nState; }), 4000);
            if (nState == Man::STATE_CHOOSING_TARGET)
                scene.Step(); // the turn toward it has begun
            if (nState == Man::STATE_WALKING_TO_TARGET)
                for (int i = 0; i < 10; ++i)
                    scene.Step(); // half a metre on the way
            ASSERT_EQ(man.GetMotionState(), nState);
            // As the model deletes it: its links are cut, then the figure is told.
            scene.far.DisconnectPrevious(nullptr);
            man.OnElementDeleted(&scene.far);
            EXPECT_EQ(man.GetHeldLoad(), &scene.load);
            if (man.GetNextDevice() == nullptr)
            {
                for (int i = 0; i < 400; ++i)
                    scene.Step();
                EXPECT_EQ(man.GetHeldLoad(), &scene.load) << "held until a link is made";
                EXPECT_EQ(man.GetMotionState(), Man::STATE_CHOOSING_TARGET);
                ConnectElementsSimple(&man, &scene.near, 0, 0);
            }
            ASSERT_LT(scene.StepUntil(
                          [&]
                          {
                              return man.GetMotionState() == Man::STATE_HANDING_OVER ||
                                     man.GetMotionState() == Man::STATE_IDLE;
                          }),
                      4000);
            // Handed over 0.4 back from the near conveyor's input end at (0, 3), away from its face
            // point.
            EXPECT_NEAR(man.GetLocalX(), 0.0f, 1e-4f);
            EXPECT_NEAR(man.m_fPositionY, 3.4f, 1e-4f);
            scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_IDLE; });
            EXPECT_EQ(scene.near.m_Taken, std::vector<CGLElement*>{&scene.load});
            EXPECT_EQ(man.GetHeldLoad(), nullptr);
        }
}

// A script that turns up while the figure holds a load with nowhere to take it starts from the
// idle state: its DELIVER takes the load to the element it names.
TEST(CGLAnimateMan2, AScriptThatTurnsUpMidCarryStartsFromIdleAndDelivers)
{
    SMan2Scene scene;
    Man& man = scene.man;
    man.SetDestinationMode(Man::DESTINATION_BY_DESTINATION);
    scene.load.m_strDestination = "NO_SUCH_ELEMENT";
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_CHOOSING_TARGET; });
    ASSERT_EQ(man.GetHeldLoad(), &scene.load);
    std::ofstream(scene.ScriptPath(), std::ios::binary) << "DELIVER,CONVEYOR_FAR\r\n";
    scene.Step();
    EXPECT_TRUE(man.IsScriptMode());
    EXPECT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_TARGET);
    scene.StepUntil([&] { return !scene.far.m_Taken.empty(); });
    ASSERT_EQ(scene.far.m_Taken.size(), 1u);
    EXPECT_EQ(scene.far.m_Taken.front(), &scene.load);
    EXPECT_EQ(man.GetHeldLoad(), nullptr);
}

// The carried load's anchor is the same whether the figure stands on the floor or rides a parent
// standing at the floor's origin; a parent turned a quarter turn turns the anchor with it.
TEST(CGLAnimateMan2, TheLoadAnchorOfARidingFigureTurnsWithItsParent)
{
    for (bool bMesh : {false, true})
    {
        SCOPED_TRACE(bMesh);
        CGLElement parent;
        CGLElement child; // children make the figure hold the load at its box offsets
        Man man;
        if (bMesh)
            man.m_ChildList.push_back(&child);
        CMan2Load load("BOX_1");
        load.m_fLength = 0.4f;
        man.m_pHeldObject1 = &load;
        man.m_fRotationZ = 30.0f;
        man.SetBoxXPosn(0.1f);
        man.SetBoxYPosn(0.2f);
        man.SetBoxZPosn(0.3f);
        float fx = 0, fh = 0, fy = 0;
        man.GetLoadAnchorOffset(&fx, &fh, &fy);
        man.m_pParentDevice = &parent;
        float rx = 0, rh = 0, ry = 0;
        man.GetLoadAnchorOffset(&rx, &rh, &ry);
        EXPECT_NEAR(rx, fx, 1e-5f);
        EXPECT_NEAR(ry, fy, 1e-5f);
        EXPECT_NEAR(rh, fh, 1e-5f);
        // The parent turned by 60: the same as the figure turned by 30 + 60 on the floor.
        parent.m_fRotationZ = 60.0f;
        man.GetLoadAnchorOffset(&rx, &rh, &ry);
        man.m_pParentDevice = nullptr;
        man.m_fRotationZ = 90.0f;
        man.GetLoadAnchorOffset(&fx, &fh, &fy);
        EXPECT_NEAR(rx, fx, 1e-5f);
        EXPECT_NEAR(ry, fy, 1e-5f);
        man.m_pHeldObject1 = nullptr;
        man.m_ChildList.clear();
    }
}

// A figure riding a parent that does not move for it walks and turns in the parent's frame: it
// faces the points of the elements it serves where they stand, in both modes. The parent stands
// at (0, 10); the source is faced along +X from the figure's stand point, the receiver along -Y.
TEST(CGLAnimateMan2, ARidingFigureFacesTheElementsItServesWhereTheyStand)
{
    struct
    {
        bool bScript;
        float fDeliverY; // in the parent's frame: the reach short of the receiver's stand point
    } const aCases[] = {{false, -12.6f}, {true, -9.6f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bScript);
        SMan2Scene scene;
        Man& man = scene.man;
        CGLElement parent;
        parent.SetPositionXY(0.0f, 10.0f);
        man.m_pParentDevice = &parent;
        scene.source.m_fY = 10.0f;
        if (c.bScript)
            std::ofstream(scene.ScriptPath(), std::ios::binary)
                << "PICKUP,SOURCE_1\r\nDELIVER,CONVEYOR_FAR\r\n";
        else
            man.m_pNextDevice = &scene.far;
        scene.StepUntil([&] { return man.GetHeldLoad() != nullptr; });
        ASSERT_EQ(man.GetHeldLoad(), &scene.load);
        EXPECT_NEAR(man.GetLocalX(), 3.6f, 1e-4f); // the reach short of (4, 10)
        EXPECT_NEAR(man.m_fPositionY, 0.0f, 1e-4f);
        EXPECT_NEAR(NormalizeAngle180(man.m_fRotationZ), 0.0, 1e-3); // toward +X
        scene.StepUntil([&] { return !scene.far.m_Taken.empty(); });
        ASSERT_EQ(scene.far.m_Taken.size(), 1u);
        EXPECT_NEAR(man.GetLocalX(), 0.0f, 1e-4f);
        EXPECT_NEAR(man.m_fPositionY, c.fDeliverY, 1e-4f);
        EXPECT_NEAR(NormalizeAngle180(man.m_fRotationZ), 90.0, 1e-3); // toward -Y
        man.m_pParentDevice = nullptr;
    }
}

// A parent that moves in the figure's place turns for it too: the turn is measured on the
// parent's heading and ends when the parent faces the target.
TEST(CGLAnimateMan2, AParentThatMovesForTheFigureTurnsToTheTarget)
{
    class CDrivenCart : public CGLElement
    {
    public:
        bool IsDrivenBy(CGLElement*) override { return true; }
    };
    CDrivenCart cart;
    Man man;
    man.m_fSpeed = 1.0f; // 60 degrees per second
    man.m_pParentDevice = &cart;
    cart.m_fRotationZ = 0.0f;
    man.SetTargetHeading(90.0f);
    int nSteps = 0;
    while (!man.TurnStep(0.01f) && nSteps < 1000)
        ++nSteps;
    EXPECT_NEAR(nSteps * 0.6f, 90.0f, 0.61f);
    EXPECT_FLOAT_EQ(cart.m_fRotationZ, 90.0f);
    EXPECT_FLOAT_EQ(man.m_fRotationZ, 0.0f);
    man.m_pParentDevice = nullptr;
}

class AnimateMan2Defaults : public CTypeDefaultsFileTest
{
};

// A new figure with no section yet writes its own: the keys of the script figure (speed in
// metres per minute, numbers "%-f", colours as whole 0-255 values) and its form counted from 1;
// a section written by hand is what the next new figure takes.
TEST_F(AnimateMan2Defaults, ANewFigureWritesItsSectionWithTheFormAndTheNextReadsIt)
{
    {
        Man first;
    }
    const char* const aFresh[] = {
        "[AnimateMan2]",     "Speed=66.000000",   "Scale=1.000000",    "BoxXPosn=0.000000",
        "BoxYPosn=0.000000", "BoxZPosn=0.000000", "Color_1_Red=127",   "Color_1_Green=229",
        "Color_1_Blue=255",  "Color_2_Red=178",   "Color_2_Green=127", "Color_2_Blue=127",
        "Color_3_Red=51",    "Color_3_Green=51",  "Color_3_Blue=76",   "Form_1=1",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[AnimateMan2]\r\nSpeed=90.000000\r\nScale=2.000000\r\nBoxXPosn=0.100000\r\n"
              "BoxYPosn=-0.200000\r\nBoxZPosn=0.250000\r\nColor_1_Red=0\r\n"
              "Color_1_Green=255\r\nColor_1_Blue=51\r\nColor_2_Red=255\r\n"
              "Color_2_Green=0\r\nColor_2_Blue=0\r\nColor_3_Red=0\r\nColor_3_Green=0\r\n"
              "Color_3_Blue=255\r\nForm_1=3\r\n");
    Man man;
    EXPECT_FLOAT_EQ(man.GetSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(man.GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(man.GetBoxXPosn(), 0.1f);
    EXPECT_FLOAT_EQ(man.GetBoxYPosn(), -0.2f);
    EXPECT_FLOAT_EQ(man.GetBoxZPosn(), 0.25f);
    EXPECT_FLOAT_EQ(man.GetColor1R(), 0.0f);
    EXPECT_FLOAT_EQ(man.GetColor1B(), 0.2f);
    EXPECT_FLOAT_EQ(man.GetColor3B(), 1.0f);
    EXPECT_EQ(man.m_nForm, 2);
    EXPECT_FLOAT_EQ(man.GetReachDistance(), 0.4f); // form 2 at Scale 2
}

// A script's PICKUP of a box source sets the shoulder's pose to 170 but keeps the rates of the
// pickup time: the shoulder, whose rate points away from 170, is there in the first reaching
// sub-step, while the elbow moves at twice its rate, 200 degrees a second, from -70 to -10.
TEST(CGLAnimateMan2, AScriptPickupReachesWithTheRatesOfThePickupTime)
{
    SMan2Scene scene;
    Man& man = scene.man;
    scene.source.m_strName = "VELTO_SOURCE_BOX_1";
    std::ofstream(scene.ScriptPath(), std::ios::binary)
        << "PICKUP,VELTO_SOURCE_BOX_1\r\nDELIVER,CONVEYOR_NEAR\r\n";
    scene.Step();
    ASSERT_EQ(man.GetMotionState(), Man::STATE_WALKING_TO_SOURCE);
    scene.StepUntil([&] { return man.GetMotionState() != Man::STATE_WALKING_TO_SOURCE; });
    ASSERT_EQ(man.GetMotionState(), Man::STATE_REACHING);
    EXPECT_NEAR(man.GetLocalX(), 3.6f, 1e-4f); // 0.4 back from the face point at x = 5
    EXPECT_FLOAT_EQ(man.GetArmPose().fShoulder, 170.0f);
    EXPECT_NEAR(man.GetArmPose().fElbow, -60.0f, 1e-3f);
    // 0.3 s in all for the elbow: five more sub-steps, and the source then hands the load over.
    EXPECT_EQ(scene.StepUntil([&] { return man.GetHeldLoad() != nullptr; }), 5);
    EXPECT_FLOAT_EQ(man.GetArmPose().fElbow, -10.0f);
    EXPECT_FLOAT_EQ(man.GetPickupRates().fShoulder, -20.0f);
}

// A figure whose next element is a sorter's worker inlet hands its load over from its
// handing-over state: the load goes onto the empty tray at the inlet, not into the inlet.
TEST(CGLAnimateMan2, PutsItsLoadOntoTheTrayAtASortersWorkerInlet)
{
    SMan2Scene scene;
    Man& man = scene.man;
    CGLCompactSorter sorter;
    sorter.m_pDocument = &scene.doc;
    sorter.SetLength(4.0f);
    sorter.SetConveyerSpeed(0.0f); // the tray stands at the inlet
    sorter.SetPositionXY(-2.0f, 3.0f);
    CGLSorterInputSection inlet(2.0f, 0.0f, 0.0f, "CMPCT_INPUT_00001", 0, &scene.doc, &sorter);
    ASSERT_EQ(inlet.GetInputMode(), CGLSorterInputSection::MODE_WORKERS);
    ASSERT_EQ(sorter.AttachInputSection(&inlet), 1);
    CGLTray tray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &scene.doc, nullptr);
    tray.m_fLength = 0.8f;
    ASSERT_EQ(sorter.PlaceTray(&tray, 2.0f), 1);
    scene.load.m_fWidth = 0.2f;
    ConnectElementsSimple(&man, &inlet, 0, 0);
    man.GetFreeRoom(&scene.source, &scene.load);
    scene.StepUntil([&] { return man.GetMotionState() == Man::STATE_HANDING_OVER; });
    ASSERT_EQ(man.GetMotionState(), Man::STATE_HANDING_OVER);
    scene.StepUntil([&] { return man.GetHeldLoad() == nullptr; }, 200);
    EXPECT_EQ(tray.GetHeldObject1(), &scene.load);
    EXPECT_EQ(scene.load.GetParentDevice(), &tray);
    EXPECT_EQ(inlet.GetHeldObject1(), nullptr);
    man.m_pNextDevice = nullptr;
    inlet.m_pPreviousDevice = nullptr;
}

// A self-directed figure deleted by the user while the run stands still, with a load in its
// hands, and given back by the undo carries that load on to its target: it leaves the figure,
// and the figure fetches every load as the one left alone does, where before it stood idle with
// the load for good.
TEST(CGLAnimateMan2, AFigureWhoseDeleteIsUndoneCarriesItsLoadOn)
{
    ExpectAFigureGivenBackByTheUndoCarriesItsLoadOn<CGLAnimateMan2>("SelfDirectedFigure.emu", 800);
}

// Deleted by the user with its load in its hands (the run standing still) and given back by the
// undo, the figure goes on from where it stood in its carry, in the turn toward the load's target
// or on the walk there: it hands the load over when the figure of the model left alone does, and
// the line's loads stand where they stand there.
TEST(CGLAnimateMan2, AFigureWhoseDeleteIsUndoneGoesOnFromWhereItStoodInItsCarry)
{
    struct SMoment
    {
        const char* pszName;
        bool (*reached)(const CGLAnimateMan2&);
    };
    const SMoment moments[] = {
        {"turning toward the target",
         [](const CGLAnimateMan2& man) {
             return man.GetMotionState() == CGLAnimateMan2::STATE_CHOOSING_TARGET &&
                    man.IsTurnStarted();
         }},
        {"on the walk to the target", [](const CGLAnimateMan2& man)
         { return man.GetMotionState() == CGLAnimateMan2::STATE_WALKING_TO_TARGET; }},
    };
    for (const SMoment& moment : moments)
    {
        SCOPED_TRACE(moment.pszName);
        SEditedAndAlone models;
        ASSERT_TRUE(models.OpenSeed("SelfDirectedFigure.emu"));
        CGLAnimateMan2* pMan = LastElementOf<CGLAnimateMan2>(*models.pEdited);
        CGLAnimateMan2* pAlone = LastElementOf<CGLAnimateMan2>(*models.pAlone);
        ASSERT_TRUE(pMan != nullptr && pAlone != nullptr);
        // An undone delete puts the figure back at the end of the model's list, where it steps
        // after the rest: the model left alone gets that order before the run.
        ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pMan));
        ASSERT_TRUE(DeleteAndUndo(*models.pAlone, pAlone));
        // A few steps into the moment, the load in its hands.
        int nInto = 0;
        for (int i = 0; i < 1200 && nInto < 3; ++i)
        {
            models.Run(1);
            nInto = pMan->GetHeldObject1() != nullptr && moment.reached(*pMan) ? nInto + 1 : 0;
        }
        ASSERT_EQ(nInto, 3);

        ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pMan));
        EXPECT_EQ(pMan->GetMotionState(), pAlone->GetMotionState());

        models.ExpectRunsAlike(150,
                               [&] { return pMan->GetMotionState() == pAlone->GetMotionState(); });
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The user deletes the load in the figure's hands while the run stands; the planning system's
// START runs the model on with the history kept, and the source sends the figure for its next
// load. Stopped again, the undo gives the load back into the figure's hands on its way to the
// source or as it reaches there: the figure carries that load on, delivers it and then fetches
// the source's loads as before, where it stood at the source with the load for good.
TEST(CGLAnimateMan2, ALoadGivenBackWhileASourceHasSentTheFigureIsCarriedOnFirst)
{
    for (const int nSent :
         {CGLAnimateMan2::STATE_WALKING_TO_SOURCE, CGLAnimateMan2::STATE_REACHING})
    {
        SCOPED_TRACE(nSent);
        CScopedMessageRecorder messages;
        CScopedTestClock clock;
        RegisterAllClasses();
        auto pDoc = OpenModelForSteps(TestDataDir() + "/fuzz/model/SelfDirectedFigure.emu");
        ASSERT_NE(pDoc, nullptr);
        pDoc->SetFixedStepMode(true);
        CGLAnimateMan2* pMan = LastElementOf<CGLAnimateMan2>(*pDoc);
        ASSERT_NE(pMan, nullptr);
        std::string strReply;
        pDoc->ExecuteRemoteCommand("START", strReply);
        for (int i = 0; i < 2000 && pMan->GetHeldObject1() == nullptr; ++i)
            pDoc->SimulationStep();
        CGLElement* pLoad = pMan->GetHeldObject1();
        ASSERT_NE(pLoad, nullptr);
        pDoc->ExecuteRemoteCommand("STOP", strReply);
        pDoc->ClearSelection();
        pDoc->SelectElement(pLoad);
        pDoc->OnDelete();
        pDoc->ExecuteRemoteCommand("START", strReply);
        for (int i = 0; i < 4000 && pMan->GetMotionState() != nSent; ++i)
            pDoc->SimulationStep();
        ASSERT_EQ(pMan->GetMotionState(), nSent);
        pDoc->ExecuteRemoteCommand("STOP", strReply);
        ASSERT_TRUE(pDoc->Undo());
        ASSERT_EQ(pMan->GetHeldObject1(), pLoad);

        pDoc->ExecuteRemoteCommand("START", strReply);
        bool bDelivered = false, bFetched = false;
        for (int i = 0; i < 3000 && !bFetched; ++i)
        {
            pDoc->SimulationStep();
            bDelivered = bDelivered || pMan->GetHeldObject1() == nullptr;
            bFetched = bDelivered && pMan->GetHeldObject1() != nullptr;
        }
        EXPECT_TRUE(bDelivered) << "the figure stands with the given-back load";
        EXPECT_NE(pLoad->GetParentDevice(), pMan);
        EXPECT_TRUE(bFetched) << "the figure fetches no further load";
    }
}
