#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DSGraphic.h"
#include "elements/LinkInfo.h"
#include "elements/SharedFunctions.h"
#include "geometry/FigureGeometry.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/FindElements.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestEnvironment.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/GLInstructionListMan.h"
#include "workers/Vec2.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLAreaDevice.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

std::vector<std::string> Names(const CPropertyList& list)
{
    std::vector<std::string> names;
    for (const CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    return names;
}

std::vector<std::uint8_t> Store(CGLInstructionListMan& worker, int nVersion)
{
    worker.SetRecordVersion(nVersion);
    CArchive out;
    worker.Serialize(out);
    worker.SetRecordVersion(CGLInstructionListMan::RECORD_VERSION);
    return out.GetBuffer();
}

void SetStepFlagsForTest(CGLInstructionListMan& w, int nFlags)
{
    w.ClearStepFlags(~0);
    w.SetStepFlags(nFlags);
}

std::size_t VersionOffset(CGLInstructionListMan& worker)
{
    CArchive base;
    worker.CGLElement::Serialize(base);
    return base.GetBuffer().size();
}
} // namespace

// A worker placed by class name (a placement click, the model builder) keeps as its room for a
// load its Width, 1.2 m, as one a job manager places does, not the element's 10 m.
TEST(WorkerElement, AWorkerPlacedByClassNameHasTheRoomOfItsWidth)
{
    CQoremuDoc doc;
    std::unique_ptr<CGLElement> pPlaced(CreateElementByClassName(
        RUNTIME_CLASS(CGLInstructionListMan), 1.0f, 0.0f, 2.0f, "MAN_1", 7, &doc));
    ASSERT_NE(dynamic_cast<CGLInstructionListMan*>(pPlaced.get()), nullptr);
    CGLInstructionListMan byManager(1.0f, 0.0f, 2.0f, "MAN_2", 8, &doc);
    for (CGLElement* p : {pPlaced.get(), static_cast<CGLElement*>(&byManager)})
        EXPECT_FLOAT_EQ(p->GetFreeRoomThrough(nullptr, nullptr), 1.2f) << p->GetName();
}

TEST(WorkerElement, ANewWorkerHasItsDefaults)
{
    CGLInstructionListMan w(1.0f, 0.0f, 2.0f, "INSTRUCTION_LIST_MAN_1", 5, nullptr);
    EXPECT_EQ(w.GetName(), "INSTRUCTION_LIST_MAN_1");
    EXPECT_EQ(w.GetId(), 5);
    for (int i = 0; i < CGLInstructionListMan::STATUS_TEXT_COUNT; ++i)
        if (i != 60)
        {
            EXPECT_EQ(w.GetStatusText(i), "") << i;
        }
    EXPECT_EQ(w.GetStatusText(60), "PALLET");
    ASSERT_EQ(w.GetFloatSettings().size(), 32u);
    for (int i = 0; i < 32; ++i)
    {
        // The piece size 0.2 m a side (6 to 8), the walks' path values and footprint radius.
        const float fExpected = i >= 6 && i <= 8     ? 0.2f
                                : i == 12 || i == 14 ? 0.64f
                                : i == 13            ? 1.2f
                                                     : 0.0f;
        EXPECT_FLOAT_EQ(w.GetFloatSetting(i), fExpected) << i;
    }
    EXPECT_FLOAT_EQ(w.GetSpeed(), 1.1f);
    // The walking action walks and turns at the worker's speeds from the start.
    EXPECT_FLOAT_EQ(w.GetGotoAction().GetSpeed(), 1.1f);
    EXPECT_FLOAT_EQ(w.GetGotoAction().GetTurn().GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(w.GetLength(), 1.3f);
    EXPECT_FLOAT_EQ(w.GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(w.GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(w.GetForkHeight(), 2.0f);
    EXPECT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
    EXPECT_EQ(w.HasProfileDefaults(), 0);

    // The home manager's name is the manager's name until a job says otherwise.
    w.SetWorkerLinkName("JOB_MANAGER_1");
    w.InitializeElement();
    EXPECT_EQ(w.GetManagerName(), "JOB_MANAGER_1");
    EXPECT_EQ(w.GetWorkerLinkName(), "JOB_MANAGER_1");

    // Zero durations: instant turns and arms, not a division by zero.
    w.SetTurnTime(0.0f);
    EXPECT_EQ(w.GetTurnSpeed(), FLOAT_MAX);
    w.SetPickTime(0.0f);
    EXPECT_EQ(w.GetArmRates()[0], FLOAT_MAX);
    EXPECT_EQ(w.GetArmRates()[1], FLOAT_MAX);
    EXPECT_FLOAT_EQ(w.GetArmRates()[2], 2.0f * (140.0f - 150.0f)); // input side: 1 s
    EXPECT_EQ(w.ApplySettings(), 1);
    EXPECT_EQ(w.GetGotoAction().GetTurn().GetSpeed(), FLOAT_MAX);

    // The home pose.
    w.SetHomePosition(3.0f, 0.5f, 4.0f, 0.0f, 90.0f, 0.0f, 2);
    EXPECT_FLOAT_EQ(w.GetFloatSetting(9), 3.0f);
    EXPECT_FLOAT_EQ(w.GetFloatSetting(11), 4.0f);
    EXPECT_FLOAT_EQ(w.GetFloatSetting(29), 90.0f);
    EXPECT_EQ(w.GetHomeFloor(), 2);
}

// What a controller or a dialog reads of a new worker by name: the worker's own values and the
// element's colours and cycle time at their defaults; the element's Length, Width and Height are
// not among its names (its Length reads as "PathLength").
TEST(WorkerElement, ANewWorkerReadsItsDefaultsByName)
{
    CQoremuDoc doc;
    CGLInstructionListMan w(0.0f, 0.0f, 0.0f, "INSTRUCTION_LIST_MAN_1", 1, &doc);
    struct
    {
        const char* pszName;
        float fValue;
    } const aNumbers[] = {
        {"Speed", 1.1f},
        {"ScaleZ", 1.0f},
        {"ScaleX", 1.0f},
        {"ScaleY", 1.0f},
        {"PathLength", 1.3f},
        {"ForkHeight", 2.0f},
        {"PickTime", 1.0f},
        {"DeliverTime", 1.0f},
        {"ForkSpeed", 1.3f},
        {"ForkPalletTransferSpeed", 1.1f},
        {"PickingCapacity", 1.0f},
        {"Color1R", 0.5f},
        {"Color1G", 0.9f},
        {"Color1B", 1.0f},
        {"Color2R", 0.7f},
        {"Color2G", 0.5f},
        {"Color2B", 0.5f},
        {"Color3R", 0.2f},
        {"Color3G", 0.3f},
        {"Color3B", 0.3f},
        {"Form", 0.0f},
    };
    for (const auto& c : aNumbers)
    {
        SCOPED_TRACE(c.pszName);
        CMessageParam param;
        ASSERT_EQ(w.GetValue(c.pszName, param), 1);
        EXPECT_NEAR(std::stof(param.GetString()), c.fValue, 1e-5f);
    }
    for (const char* psz : {"EmployeeCode", "JobArea", "JobType", "JobProcess"})
    {
        CMessageParam param;
        ASSERT_EQ(w.GetValue(psz, param), 1) << psz;
        EXPECT_EQ(param.GetString(), "") << psz;
    }
    for (const char* psz : {"Length", "Width", "Height"})
    {
        CMessageParam param;
        EXPECT_EQ(w.GetValue(psz, param), 0) << psz;
    }
    EXPECT_FLOAT_EQ(w.GetCycleTime(), 4.0f);
    EXPECT_EQ(w.GetModelFileName(), "man.3ds");
    EXPECT_EQ(w.GetUseModel(), 0);
    EXPECT_EQ(w.GetStepFlags(), 3);
    EXPECT_EQ(w.GetWalkMode(), 0);
    EXPECT_EQ(w.GetPathPlanning(), 1);
    EXPECT_EQ(w.GetDevicePathSetting(), 1);
    EXPECT_EQ(w.GetDisplayFlags(), 0);
    EXPECT_EQ(w.GetHomeFloor(), 0);
    EXPECT_EQ(w.GetLastAppliedForm(), -1);
    const float afTriple[3] = {0.9f, 0.2f, 0.2f};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(w.GetColourTriple()[i], afTriple[i]) << i;
    ASSERT_EQ(w.GetIndexTable().size(), 28u);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(w.GetIndexTable()[static_cast<std::size_t>(i)], i);
    // The arms rest at 150 / -70 and swing at twice the pose change per second of PickTime and
    // DeliverTime (1 s each).
    EXPECT_FLOAT_EQ(w.GetArmAngleA(), 150.0f);
    EXPECT_FLOAT_EQ(w.GetArmAngleB(), -70.0f);
    const float afRates[4] = {2.0f * (180.0f - 150.0f), 2.0f * (-20.0f + 70.0f),
                              2.0f * (140.0f - 150.0f), 2.0f * (-20.0f + 70.0f)};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(w.GetArmRates()[i], afRates[i]) << i;
}

// Applying the settings gives the walking action the worker's turning speed (the largest for a
// turn time of 0), turns while walking unless walk mode is 1, and plans new paths only with the
// path-planning flag; a model saved and opened again walks the same way.
TEST(WorkerElement, ApplyingTheSettingsSetsTheWalkingActionsTurnAndPlanning)
{
    struct
    {
        int nWalkMode, nPathPlanning;
        float fTurnTime;
        int nTurnWhileWalking;
        float fTurnSpeed;
    } const aCases[] = {
        {0, 1, 0.5f, 1, 2.0f},
        {1, 1, 2.0f, 0, 0.5f},
        {2, 0, 0.0f, 1, FLOAT_MAX},
        {1, 0, 1.0f, 0, 1.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.nWalkMode << " " << c.nPathPlanning << " " << c.fTurnTime);
        CGLInstructionListMan w;
        w.SetWalkMode(c.nWalkMode);
        w.SetPathPlanning(c.nPathPlanning);
        CPropertyList shown;
        w.GetStandardProperties(shown);
        const int n = shown.Find("RotationTime");
        ASSERT_GE(n, 0);
        ASSERT_TRUE(shown.GetAt(n)->SetNumber(&w, c.fTurnTime));
        w.GetGotoAction().SetTurnWhileWalking(7); // neither value: applying must set it
        w.GetGotoAction().SetEnabled(7);
        w.GetGotoAction().GetTurn().SetSpeed(3.0f);
        EXPECT_EQ(w.ApplySettings(), 1);
        CArchive out;
        w.Serialize(out);
        CArchive in(out.GetBuffer());
        CGLInstructionListMan copy;
        copy.Serialize(in);
        for (CGLInstructionListMan* p : {&w, &copy})
        {
            EXPECT_EQ(p->GetGotoAction().GetTurnWhileWalking(), c.nTurnWhileWalking);
            EXPECT_EQ(p->GetGotoAction().IsEnabled(), c.nPathPlanning);
            EXPECT_EQ(p->GetGotoAction().GetTurn().GetSpeed(), c.fTurnSpeed);
        }
    }
}

// A worker drawn with its 3-D model scales it as the figure drawn without one: ScaleZ across,
// ScaleY up and ScaleX along the depth, each a thousandth for the model's millimetres.
TEST(WorkerElement, TheModelTakesScaleZYXOnTheDrawingAxes)
{
    CGLInstructionListMan w;
    w.SetScaleZ(2.0f);
    w.SetScaleX(3.0f);
    w.SetScaleY(4.0f);
    auto* pModel = new CGL3DSGraphic;
    w.SetModel(pModel, "man.3ds", 1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(w.ApplySettings(), 1);
    float x = 0.0f, up = 0.0f, depth = 0.0f;
    pModel->GetMeshScale(x, up, depth);
    EXPECT_FLOAT_EQ(x, 0.002f);     // ScaleZ
    EXPECT_FLOAT_EQ(up, 0.004f);    // ScaleY
    EXPECT_FLOAT_EQ(depth, 0.003f); // ScaleX
}

// The run reset raises a fork height below 2 m to 2 m; a higher one stays.
TEST(WorkerElement, TheRunResetRaisesALowForkHeight)
{
    for (auto [fSet, fAfter] : {std::pair{1.5f, 2.0f}, {0.0f, 2.0f}, {2.5f, 2.5f}})
    {
        CQoremuDoc doc;
        auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN", 1, &doc);
        doc.AddElement(pWorker, true);
        CPropertyList shown;
        pWorker->GetStandardProperties(shown);
        const int nDim = shown.Find("Dimention");
        ASSERT_GE(nDim, 0);
        auto* pDim = dynamic_cast<CGLElementParamPropertyGroup*>(shown.GetAt(nDim));
        ASSERT_NE(pDim, nullptr);
        const int nFork = pDim->GetChildren().Find("ForkHeight");
        ASSERT_GE(nFork, 0);
        ASSERT_TRUE(pDim->GetChildren().GetAt(nFork)->SetNumber(pWorker, fSet));
        ASSERT_FLOAT_EQ(pWorker->GetForkHeight(), fSet);
        doc.OnSimulationReset();
        EXPECT_FLOAT_EQ(pWorker->GetForkHeight(), fAfter) << fSet;
    }
}

TEST(WorkerElement, PropertiesValuesAndForms)
{
    CGLInstructionListMan w;
    CPropertyList& cls = GetClassProperties(&w);
    const std::vector<std::string> names = Names(cls);
    const std::vector<std::string> own = {
        "Speed",        "ScaleZ",   "ScaleX",      "ScaleY",     "PathLength",
        "ForkHeight",   "PickTime", "DeliverTime", "ForkSpeed",  "ForkPalletTransferSpeed",
        "EmployeeCode", "JobArea",  "JobType",     "JobProcess", "PickingCapacity"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(own.size()),
                                       names.end()),
              own);
    for (const char* psz : {"Length", "Width", "Height"})
        EXPECT_EQ(cls.Find(psz), -1) << psz;
    CMessageParam param;
    ASSERT_EQ(w.GetValue("ForkHeight", param), 1);
    EXPECT_FLOAT_EQ(std::stof(param.GetString()), 2.0f);
    EXPECT_EQ(w.GetValue("NoSuchValue", param), 0);
    std::vector<std::string> settable;
    w.GetSetValueList(settable);
    std::string strJoined;
    for (const std::string& s : settable)
        strJoined += (strJoined.empty() ? "" : ",") + s;
    EXPECT_EQ(strJoined, "Speed,FLOAT,Power,BOOL,PickTime,FLOAT,DeliverTime,FLOAT,ForkSpeed,FLOAT,"
                         "ForkPalletTransferSpeed,FLOAT");

    CPropertyList shown;
    w.GetStandardProperties(shown);
    EXPECT_EQ(shown.Find("BarCode"), -1);
    const int nVisible = shown.Find("Visible");
    ASSERT_GE(nVisible, 0);
    EXPECT_EQ(shown.Find("Form"), nVisible + 1);
    EXPECT_GT(shown.Find("Color4"), shown.Find("Color3"));
    for (const char* psz : {"RotationTime", "EmployeeCode", "Dimention", "Scale", "BoxPosition",
                            "AvoidanceLength", "HasHT"})
        EXPECT_GE(shown.Find(psz), 0) << psz;

    // A quarter turn takes the rotation time.
    w.SetTurnTime(0.5f);
    EXPECT_FLOAT_EQ(w.GetGotoAction().GetTurn().GetSpeed(), 2.0f);

    struct SCase
    {
        int nIndex;
        int nForm;
    } cases[] = {{0, 0}, {1, 20}, {2, 21}, {3, 1}, {11, 9}, {12, 100}, {16, 104}, {17, 0}};
    for (const SCase& c : cases)
    {
        w.SetFigureIndexProperty(c.nIndex);
        EXPECT_EQ(w.GetForm(), c.nForm) << c.nIndex;
    }
    w.SetFigureIndexProperty(12);
    EXPECT_FLOAT_EQ(w.GetColor1R(), 217.0f / 255.0f);
    EXPECT_FLOAT_EQ(w.GetColor2G(), 7.0f / 255.0f);
    EXPECT_FLOAT_EQ(w.GetColor3B(), 80.0f / 255.0f);
    EXPECT_EQ(CGLInstructionListMan::IndexOfForm(104), 16);
    EXPECT_EQ(CGLInstructionListMan::IndexOfForm(55), 0);
}

// The worker's own entries of the shown list stand in their order, each group with its children
// in theirs; each entry set through the list stores its own field, and a model saved and opened
// again shows every value as it was set.
TEST(WorkerElement, TheShownListSetsItsOwnFieldsAndAReopenedModelShowsThem)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN", 1, &doc);
    doc.AddElement(pWorker, true);
    CPropertyList shown;
    pWorker->GetStandardProperties(shown);
    // Added in the order RotationTime, EmployeeCode, Dimention, ...; a "Dimention" group always
    // goes to the head of its list, as every element's does.
    EXPECT_EQ(shown.Find("Dimention"), 0);
    const std::vector<std::string> ownOrder = {"RotationTime", "EmployeeCode",    "Scale",
                                               "BoxPosition",  "AvoidanceLength", "HasHT"};
    std::vector<std::string> own;
    for (const std::string& s : Names(shown))
        if (std::find(ownOrder.begin(), ownOrder.end(), s) != ownOrder.end())
            own.push_back(s);
    EXPECT_EQ(own, ownOrder);
    EXPECT_EQ(shown.Find("Color4"), shown.Find("Color3") + 1);
    EXPECT_EQ(shown.Find("Form"), shown.Find("Visible") + 1);

    // Group/entry, kind, value set, and what the worker holds afterwards.
    struct SEntry
    {
        const char* pszGroup;
        const char* pszName;
        const char* pszKind;
        double dValue;
    } entries[] = {
        {"", "RotationTime", "time", 0.5},
        {"Dimention", "ForkHeight", "length", 2.5},
        {"Scale", "X", "scale", 1.1},
        {"Scale", "Z", "scale", 1.2},
        {"Scale", "Y", "scale", 1.3},
        {"BoxPosition", "X", "length", 0.1},
        {"BoxPosition", "Z", "length", 0.2},
        {"BoxPosition", "Y", "length", 0.3},
        {"", "AvoidanceLength", "length", 0.8},
        {"Color4", "R", "float", 0.15},
        {"Color4", "G", "float", 0.25},
        {"Color4", "B", "float", 0.35},
        {"", "HasHT", "bool", 1.0},
        {"", "Form", "int", 12.0},
    };
    auto find = [](CPropertyList& list, const SEntry& e) -> CGLElementParamProperty*
    {
        CPropertyList* pList = &list;
        if (*e.pszGroup)
        {
            const int nGroup = list.Find(e.pszGroup);
            auto* pGroup = nGroup >= 0
                               ? dynamic_cast<CGLElementParamPropertyGroup*>(list.GetAt(nGroup))
                               : nullptr;
            if (!pGroup)
                return nullptr;
            pList = &pGroup->GetChildren();
        }
        const int n = pList->Find(e.pszName);
        return n >= 0 ? pList->GetAt(n) : nullptr;
    };
    for (const SEntry& e : entries)
    {
        CGLElementParamProperty* p = find(shown, e);
        ASSERT_NE(p, nullptr) << e.pszGroup << "/" << e.pszName;
        const bool bScale = dynamic_cast<CGLElementParamScaleProperty*>(p) != nullptr;
        EXPECT_STREQ(bScale ? "scale" : PropertyKindName(p), e.pszKind)
            << e.pszGroup << "/" << e.pszName;
        EXPECT_TRUE(p->SetNumber(pWorker, e.dValue)) << e.pszGroup << "/" << e.pszName;
    }
    const int nCode = shown.Find("EmployeeCode");
    ASSERT_GE(nCode, 0);
    shown.GetAt(nCode)->FromString(pWorker, "E-17", "");

    // The fields behind them.
    EXPECT_FLOAT_EQ(pWorker->GetGotoAction().GetTurn().GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(pWorker->GetForkHeight(), 2.5f);
    EXPECT_FLOAT_EQ(pWorker->GetElementScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(pWorker->GetElementScaleZ(), 1.2f); // the height factor
    EXPECT_FLOAT_EQ(pWorker->GetElementScaleY(), 1.3f);
    EXPECT_FLOAT_EQ(pWorker->GetBoxPositionZ(), 0.2f);
    EXPECT_FLOAT_EQ(pWorker->GetFloatSetting(12), 0.8f);
    EXPECT_FLOAT_EQ(pWorker->GetColour4G(), 0.25f);
    EXPECT_EQ(pWorker->GetHasHT(), 1);
    EXPECT_EQ(pWorker->GetForm(), 100);
    EXPECT_FLOAT_EQ(pWorker->GetColor1R(), 217.0f / 255.0f);
    EXPECT_FLOAT_EQ(pWorker->GetColor2R(), 160.0f / 255.0f);
    EXPECT_FLOAT_EQ(pWorker->GetColor3G(), 65.0f / 255.0f);
    EXPECT_EQ(pWorker->GetEmployeeCode(), "E-17");

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pOpened = FirstElementOf<CGLInstructionListMan>(opened);
    ASSERT_NE(pOpened, nullptr);
    CPropertyList again;
    pOpened->GetStandardProperties(again);
    for (const SEntry& e : entries)
    {
        CGLElementParamProperty* p = find(again, e);
        ASSERT_NE(p, nullptr) << e.pszGroup << "/" << e.pszName;
        double d = -1.0;
        ASSERT_TRUE(p->GetNumber(pOpened, d)) << e.pszGroup << "/" << e.pszName;
        EXPECT_NEAR(d, e.dValue, 1e-6) << e.pszGroup << "/" << e.pszName;
    }
    EXPECT_EQ(again.GetAt(again.Find("EmployeeCode"))->ToString(pOpened, -1), "E-17");
    EXPECT_EQ(pOpened->GetForm(), 100);
    EXPECT_FLOAT_EQ(pOpened->GetColor1R(), 217.0f / 255.0f);
}

TEST(WorkerElement, RecordRoundTripKeepsTheWorker)
{
    CGLInstructionListMan target(5.0f, 0.0f, 0.0f, "CONVEYER_1", 2, nullptr);
    CGLInstructionListMan w(1.0f, 0.0f, 2.0f, "INSTRUCTION_LIST_MAN_1", 3, nullptr);
    w.SetWorkState(CGLInstructionListMan::ILM_STATE_WALK);
    for (int i = 0; i < CGLInstructionListMan::STATUS_TEXT_COUNT; ++i)
        w.SetStatusText(i, "slot" + std::to_string(i));
    for (const char* psz : {"PICKUP", "DELIVER"})
    {
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand(psz);
        pLine->SetStringParam("Device", "CONVEYER_1");
        w.GetPendingLines().push_back(std::move(pLine));
    }
    w.QueueAnswerNames("STOCK_1", {"@Device", "@Location"});
    auto* pMoveLine = new CMessage;
    pMoveLine->SetCommand("GOTO");
    w.GetResearchParam().Reset(pMoveLine);
    w.GetResearchParam().m_nBay = 4;
    w.GetResearchParam().m_strSide = "OUTPUT";
    w.GetResearchParam().m_pDevice = &target;
    w.SetTargetDevice(&target);
    w.SetChosenElement(&target);
    w.GetMemoryQueue("K").assign({"a", "b"});
    w.GetVariables().SetString("@Count", "3");
    auto* pJob = new CJobInfo;
    pJob->m_strTag = "JOB_7";
    w.PushJob(pJob);
    w.SetHomePosition(3.0f, 0.0f, 4.0f, 0.0f, 90.0f, 0.0f, 1);
    auto* pPattern = new CPickingPatternInfo;
    pPattern->m_strPatternName = "PATTERN_1";
    pPattern->m_nColumnPos[0] = 20;
    pPattern->m_nDataColumnCount = 22;
    w.SetPickingPattern(pPattern);

    CArchive out;
    out.WriteObject(&target);
    w.Serialize(out);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pTarget(in.ReadObject(nullptr));
    CGLInstructionListMan copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetWorkState(), CGLInstructionListMan::ILM_STATE_WALK);
    for (int i = 0; i < CGLInstructionListMan::STATUS_TEXT_COUNT; ++i)
        EXPECT_EQ(copy.GetStatusText(i), "slot" + std::to_string(i));
    ASSERT_EQ(copy.GetPendingLines().size(), 2u);
    EXPECT_EQ(copy.GetPendingLines().back()->GetCommand(), "DELIVER");
    EXPECT_EQ(copy.GetAnswerNames(), std::deque<std::string>({"@Device", "@Location"}));
    {
        // The answer the worker waited for when it was saved fills the names it saved.
        CGLInstructionListMan stock(0.0f, 0.0f, 0.0f, "STOCK_1", 9, nullptr);
        CGLInstructionListMan reader;
        CArchive again(out.GetBuffer());
        std::unique_ptr<CObject> pAgain(again.ReadObject(nullptr));
        reader.Serialize(again);
        EXPECT_TRUE(reader.ReceiveText(&stock, "STOCK_1"));
        EXPECT_EQ(reader.GetVariables().GetString("@Device"), "STOCK_1");
        EXPECT_EQ(reader.GetAnswerNames(), std::deque<std::string>({"@Location"}));
        EXPECT_EQ(reader.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
    }
    ASSERT_NE(copy.GetResearchParam().m_pLine, nullptr);
    EXPECT_EQ(copy.GetResearchParam().m_pLine->GetCommand(), "GOTO");
    EXPECT_EQ(copy.GetResearchParam().m_nBay, 4);
    EXPECT_EQ(copy.GetResearchParam().m_strSide, "OUTPUT");
    EXPECT_EQ(copy.GetResearchParam().m_pDevice, pTarget.get());
    EXPECT_EQ(copy.GetTargetDevice(), pTarget.get());
    EXPECT_EQ(copy.GetChosenElement(), pTarget.get());
    ASSERT_NE(copy.FindMemoryQueue("K"), nullptr);
    EXPECT_EQ(copy.FindMemoryQueue("K")->size(), 2u);
    EXPECT_EQ(copy.GetVariables().GetString("@Count"), "3");
    ASSERT_TRUE(copy.HasJobs());
    EXPECT_EQ(copy.GetNameIndex().count("JOB_7"), 1u);
    EXPECT_FLOAT_EQ(copy.GetFloatSetting(29), 90.0f);
    // The picking pattern is made anew for the worker read back, with the columns it set.
    ASSERT_NE(copy.GetPickingPattern(), nullptr);
    EXPECT_EQ(copy.GetPickingPattern()->m_strPatternName, "PATTERN_1");
    EXPECT_EQ(copy.GetPickingPattern()->m_nDataColumnCount, 22);
    EXPECT_EQ(copy.GetIndexTable()[0], 19);

    // Written again, the same bytes.
    CArchive again;
    again.WriteObject(pTarget.get());
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // A deleted element leaves every reference.
    copy.OnElementDeleted(static_cast<CGLElement*>(pTarget.get()));
    EXPECT_EQ(copy.GetTargetDevice(), nullptr);
    EXPECT_EQ(copy.GetChosenElement(), nullptr);
    EXPECT_EQ(copy.GetResearchParam().m_pDevice, nullptr);
}

TEST(WorkerElement, OlderRecordsMoveTheirTextsIntoTheSlots)
{
    // Slots that each form carries: loose before 62, in the slot record from 60.
    struct SCase
    {
        int nVersion;
        std::vector<int> kept;
    } cases[] = {
        {1, {47, 43, 44, 45}},
        {8, {47, 46}},
        {30, {50, 51, 49, 60, 56, 6, 11, 57, 58, 59, 63, 12, 16}},
        {40, {54, 55, 63, 12}},
        {58, {62, 18, 52, 53, 48, 38, 61, 17, 34, 42, 21, 19, 20, 64, 40, 39}},
        {60, {0, 1, 5, 65, 69, 47}},
        {64, {0, 69}},
    };
    for (const SCase& c : cases)
    {
        CGLInstructionListMan w;
        w.SetWorkerLinkName("JOB_MANAGER_1");
        for (int i = 0; i < CGLInstructionListMan::STATUS_TEXT_COUNT; ++i)
            w.SetStatusText(i, "slot" + std::to_string(i));
        const std::vector<std::uint8_t> bytes = Store(w, c.nVersion);
        CArchive in(bytes);
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << c.nVersion;
        for (int i : c.kept)
            EXPECT_EQ(copy.GetStatusText(i), "slot" + std::to_string(i)) << c.nVersion << " " << i;
        if (c.nVersion < 60)
        {
            EXPECT_EQ(copy.GetStatusText(0), "") << c.nVersion;
        }
        // Before the manager's own slot was stored, it was the home manager.
        EXPECT_EQ(copy.GetManagerName(), c.nVersion < 8    ? ""
                                         : c.nVersion < 24 ? "JOB_MANAGER_1"
                                                           : "slot63")
            << c.nVersion;
        EXPECT_EQ(copy.GetWorkerLinkName(), c.nVersion < 8 ? "" : "JOB_MANAGER_1");
        EXPECT_EQ(copy.GetFloatSettings().size(), 32u);
    }

    // Version 40 has no model fields; version 8 takes the form from the legacy number.
    CGLInstructionListMan modelled;
    modelled.SetUseModel(1);
    {
        CArchive in(Store(modelled, 40));
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(copy.GetUseModel(), 0);
        CArchive in41(Store(modelled, 41));
        CGLInstructionListMan copy41;
        copy41.Serialize(in41);
        EXPECT_EQ(copy41.GetUseModel(), 1);
    }
    {
        std::vector<std::uint8_t> bytes = Store(modelled, 8);
        const std::int32_t nLegacyForm = 3;
        std::memcpy(bytes.data() + VersionOffset(modelled) + 4, &nLegacyForm, 4);
        CArchive in(bytes);
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(copy.GetForm(), 3);
    }

    // The textured forms of version 64 and older were drawn smaller.
    CGLInstructionListMan textured;
    textured.SetFigureIndexProperty(13);
    ASSERT_EQ(textured.GetForm(), 101);
    for (const auto& [nVersion, fScale] : {std::pair{64, 1.25f}, std::pair{65, 1.0f}})
    {
        CArchive in(Store(textured, nVersion));
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_FLOAT_EQ(copy.GetScaleX(), fScale) << nVersion;
        EXPECT_FLOAT_EQ(copy.GetScaleY(), fScale) << nVersion;
        EXPECT_EQ(copy.GetForm(), 101);
        EXPECT_EQ(copy.GetFigureIndex(), 13);
    }

    // A record newer than any this program writes (66 is that of a worker holding a job set
    // aside), or one below 1, is an archive error.
    for (const std::int32_t nVersion : {67, 0})
    {
        std::vector<std::uint8_t> bytes = Store(textured, 65);
        std::memcpy(bytes.data() + VersionOffset(textured), &nVersion, 4);
        CArchive in(bytes);
        CGLInstructionListMan copy;
        EXPECT_THROW(copy.Serialize(in), CArchiveException) << nVersion;
    }
}

// A damaged record whose scale or float setting is not a number is refused as damaged, not read
// into a worker that would walk nowhere.
TEST(WorkerElement, ARecordWithASettingThatIsNotANumberIsRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const std::function<void(CGLInstructionListMan&)> damages[] = {
        [fNaN](CGLInstructionListMan& w) { w.SetScaleZ(fNaN); },
        [fNaN](CGLInstructionListMan& w) { w.SetFloatSetting(5, fNaN); },
    };
    for (std::size_t i = 0; i < std::size(damages); ++i)
    {
        SCOPED_TRACE(i);
        CGLInstructionListMan w;
        damages[i](w);
        CArchive in(Store(w, CGLInstructionListMan::RECORD_VERSION));
        CGLInstructionListMan copy;
        EXPECT_THROW(copy.Serialize(in), CArchiveException);
    }
}

// A version-1 record written field by field as that form laid it out (not by the writer): each
// value reaches its own member, the loose texts their slots, and the older forms' corrections
// apply (Form from the legacy number, path planning inverted, the home floor from the floor).
TEST(WorkerElement, AVersionOneRecordWrittenByHandReadsEachFieldIntoItsPlace)
{
    CGLInstructionListMan base;
    base.SetFloorField(2);
    CArchive out;
    base.CGLElement::Serialize(out);
    out << std::int32_t{1} << std::int32_t{3} << std::int32_t{6}; // version, form number, state
    out << 1.5f << 1.0f << 2.0f << 3.0f;                          // Scale, face point x, h, y
    out << std::int32_t{77};                                      // dropped
    out << 0.25f;                                                 // carried stack height
    out << std::string("dropped");
    out << 4.0f << 5.0f << 6.0f << 7.0f << 8.0f << 9.0f; // approach durations, arm rates
    out << std::string("K47") << std::string("K43") << std::string("K44") << std::string("K45");
    out << std::int32_t{11} << std::int32_t{12}; // expected and received counts
    out << 13.0f << 14.0f << 15.0f << 16.0f;     // arm targets, arm speeds
    out << 17.0f << 18.0f;                       // timed-wait length, elapsed time
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand("WAIT");
    out.WriteObjectList(std::vector<CMessage*>{pLine.get()});

    CArchive in(out.GetBuffer());
    CGLInstructionListMan w;
    w.SetPathPlanning(1);
    w.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(w.GetLegacyForm(), 3);
    EXPECT_EQ(w.GetForm(), 3);
    EXPECT_EQ(w.GetWorkState(), 6);
    EXPECT_FLOAT_EQ(w.GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(w.GetFacePoint()[0], 1.0f);
    EXPECT_FLOAT_EQ(w.GetFacePoint()[1], 2.0f);
    EXPECT_FLOAT_EQ(w.GetFacePoint()[2], 3.0f);
    EXPECT_FLOAT_EQ(w.GetCarriedStackHeight(), 0.25f);
    EXPECT_FLOAT_EQ(w.GetPickTime(), 4.0f);
    EXPECT_FLOAT_EQ(w.GetDeliverTime(), 5.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(w.GetArmRates()[i], 6.0f + static_cast<float>(i)) << i;
    for (int i : {47, 43, 44, 45})
        EXPECT_EQ(w.GetStatusText(i), "K" + std::to_string(i)) << i;
    EXPECT_EQ(w.GetExpectedCount(), 11);
    EXPECT_EQ(w.GetReceivedCount(), 12);
    EXPECT_FLOAT_EQ(w.GetArmTargets()[0], 13.0f);
    EXPECT_FLOAT_EQ(w.GetArmTargets()[1], 14.0f);
    EXPECT_FLOAT_EQ(w.GetArmSpeeds()[0], 15.0f);
    EXPECT_FLOAT_EQ(w.GetArmSpeeds()[1], 16.0f);
    EXPECT_FLOAT_EQ(w.GetWaitLength(), 17.0f);
    EXPECT_FLOAT_EQ(w.GetWaitElapsed(), 18.0f);
    ASSERT_EQ(w.GetPendingLines().size(), 1u);
    EXPECT_EQ(w.GetPendingLines().front()->GetCommand(), "WAIT");
    EXPECT_EQ(w.GetPathPlanning(), 0);
    EXPECT_EQ(w.GetHomeFloor(), 2);
    EXPECT_EQ(w.GetFloatSettings().size(), 32u);
}

// The tail of the record as its layout gives it, byte for byte: the stock-pick count, the
// walk-start keyword, the two stand-off offsets, the work-flags word, the two arm angles, then the
// 70 text slots.
TEST(WorkerElement, TheRecordsTailStandsInItsOrder)
{
    CGLInstructionListMan w;
    w.SetStockPickCount(4242);
    w.SetWorkFlags(0x5A5);
    w.SetArmAngles(12.5f, -3.25f);
    for (int i = 0; i < CGLInstructionListMan::STATUS_TEXT_COUNT; ++i)
        w.SetStatusText(i, "S" + std::to_string(i));
    CArchive expected;
    expected << std::int32_t{4242} << std::string() << 0.0 << 0.0 << std::uint32_t{0x5A5};
    expected << 12.5f << -3.25f;
    expected.WriteCount(CGLInstructionListMan::STATUS_TEXT_COUNT);
    expected << std::string("S0") << std::string("S1");
    const std::vector<std::uint8_t>& tail = expected.GetBuffer();
    const std::vector<std::uint8_t> bytes = Store(w, CGLInstructionListMan::RECORD_VERSION);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end()), bytes.end());
}

// The text after the fork settings came with version 3: a version-2 record goes from its fork
// settings straight to the pending lines.
TEST(WorkerElement, TheTextAfterTheForkSettingsComesWithVersionThree)
{
    CGLInstructionListMan w;
    w.SetStatusText(46, "after-fork");
    const std::string strText = "after-fork";
    for (const auto& [nVersion, bHeld] : {std::pair{2, false}, std::pair{3, true}})
    {
        const std::vector<std::uint8_t> bytes = Store(w, nVersion);
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), strText.begin(), strText.end()) !=
                      bytes.end(),
                  bHeld)
            << nVersion;
        CArchive in(bytes);
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVersion;
        EXPECT_EQ(copy.GetStatusText(46), bHeld ? strText : "") << nVersion;
    }
}

// From version 10 to 43 a dropped word stands between the home manager and the step flags;
// the picking capacity comes right before the home manager in every form that has both.
TEST(WorkerElement, TheDroppedStepWordStandsRightBeforeTheStepFlags)
{
    CGLInstructionListMan w;
    w.SetPickingCapacity(7);
    w.SetWorkerLinkName("JOB_MANAGER_1");
    SetStepFlagsForTest(w, 5);
    const std::string strName = "JOB_MANAGER_1";
    for (const int nVersion : {10, 43, 44, static_cast<int>(CGLInstructionListMan::RECORD_VERSION)})
    {
        std::vector<std::uint8_t> bytes = Store(w, nVersion);
        const auto it = std::search(bytes.begin(), bytes.end(), strName.begin(), strName.end());
        ASSERT_NE(it, bytes.end()) << nVersion;
        const std::size_t nText = static_cast<std::size_t>(it - bytes.begin());
        auto intAt = [&bytes](std::size_t nAt)
        {
            std::int32_t n = 0;
            std::memcpy(&n, bytes.data() + nAt, 4);
            return n;
        };
        EXPECT_EQ(intAt(nText - 1 - 4), 7) << nVersion; // capacity, then the text's length
        const std::size_t nAfter = nText + strName.size();
        if (nVersion < 44)
        {
            EXPECT_EQ(intAt(nAfter), 0) << nVersion;
            EXPECT_EQ(intAt(nAfter + 4), 5) << nVersion;
            // A value in the dropped word is read and not taken for the step flags.
            const std::int32_t nDropped = 99;
            std::memcpy(bytes.data() + nAfter, &nDropped, 4);
        }
        else
        {
            EXPECT_EQ(intAt(nAfter), 5) << nVersion;
        }
        CArchive in(bytes);
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVersion;
        EXPECT_EQ(copy.GetStepFlags(), 5) << nVersion;
        EXPECT_EQ(copy.GetWorkerLinkName(), strName) << nVersion;
    }
}

// Before the float settings were one array their entries stood loose, each set from its own
// version: 0-2 and 6-8 from 21, 9-11 from 5, 3-5 after the memo from 28 (not with the memo at 27).
TEST(WorkerElement, LooseFloatSettingsOfOlderFormsComeFromTheirOwnVersions)
{
    const CGLInstructionListMan fresh;
    CGLInstructionListMan w;
    for (int i = 0; i < 12; ++i)
        w.SetFloatSetting(i, static_cast<float>(10 + i));
    for (const int nVersion : {20, 21, 27, 28, 50})
    {
        CArchive in(Store(w, nVersion));
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVersion;
        for (int i = 0; i < 12; ++i)
        {
            const bool bStored = (i >= 9) || (i <= 2 || i >= 6 ? nVersion >= 21 : nVersion >= 28);
            // An entry the form does not hold keeps a new worker's default.
            EXPECT_FLOAT_EQ(copy.GetFloatSetting(i), bStored ? 10.0f + i : fresh.GetFloatSetting(i))
                << nVersion << " " << i;
        }
    }
}

// A record whose float settings hold fewer than 32 entries (an older model's) keeps the entries
// it holds and reads the others as 0; what follows the array still reads into its place.
TEST(WorkerElement, AShorterFloatSettingsArrayGrowsTo32WithZeros)
{
    // 10 entries: the missing path values and footprint radius (12 to 14) read as 0 as well, not
    // as a new worker's 0.64, 1.2 and 0.64.
    for (const std::uint8_t nStored : {20, 10})
    {
        SCOPED_TRACE(static_cast<int>(nStored));
        CGLInstructionListMan w;
        for (int i = 0; i < 32; ++i)
            w.SetFloatSetting(i, 100.0f + static_cast<float>(i));
        w.SetDisplayFlags(0x22);
        std::vector<std::uint8_t> bytes = Store(w, CGLInstructionListMan::RECORD_VERSION);
        const float afFirst[2] = {100.0f, 101.0f};
        std::uint8_t aFirst[8];
        std::memcpy(aFirst, afFirst, 8);
        const auto it = std::search(bytes.begin(), bytes.end(), aFirst, aFirst + 8);
        ASSERT_NE(it, bytes.end());
        const std::size_t nAt = static_cast<std::size_t>(it - bytes.begin());
        ASSERT_GE(nAt, 2u);
        ASSERT_EQ(bytes[nAt - 2], 32u); // the array's count
        bytes[nAt - 2] = nStored;
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(nAt + nStored * 4u),
                    bytes.begin() + static_cast<std::ptrdiff_t>(nAt + 32 * 4));
        CArchive in(bytes);
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        ASSERT_EQ(copy.GetFloatSettings().size(), 32u);
        for (int i = 0; i < 32; ++i)
            EXPECT_FLOAT_EQ(copy.GetFloatSetting(i),
                            i < nStored ? 100.0f + static_cast<float>(i) : 0.0f)
                << i;
        EXPECT_EQ(copy.GetDisplayFlags(), 0x22);
    }
}

TEST(WorkerElement, OlderFormsConvertTheFigureOffsetPathPlanningAndHomeFloor)
{
    // Scales 2, 3 and 4 along the element's axes; figure offset 1, 5, 7; no model.
    CGLInstructionListMan w;
    w.SetScaleZ(2.0f);
    w.SetScaleX(3.0f);
    w.SetScaleY(4.0f);
    w.SetBoxPositionX(1.0f);
    w.SetBoxPositionY(5.0f);
    w.SetBoxPositionZ(7.0f);
    w.SetPathPlanning(0);
    w.SetFloorField(3);
    w.SetHomeFloor(1);
    struct SCase
    {
        int nVersion;
        float afOffset[3];
        int nPathPlanning;
        int nHomeFloor;
    } cases[] = {
        // Before 25 no path planning is stored: the default (1) is read in the older sense;
        // before 37 no figure offset is.
        {20, {0.0f, 0.0f, 0.0f}, 0, 3},
        // Before 39 path planning meant the opposite; before 48 the offset's last two were
        // swapped, before 49 it counted in units of the scale; before 50 the home floor was
        // the floor.
        {38, {2.0f, 28.0f, 15.0f}, 1, 3},
        {47, {2.0f, 28.0f, 15.0f}, 0, 3},
        {48, {2.0f, 20.0f, 21.0f}, 0, 3},
        {49, {1.0f, 5.0f, 7.0f}, 0, 3},
        {50, {1.0f, 5.0f, 7.0f}, 0, 1},
        {CGLInstructionListMan::RECORD_VERSION, {1.0f, 5.0f, 7.0f}, 0, 1},
    };
    for (const SCase& c : cases)
    {
        CArchive in(Store(w, c.nVersion));
        CGLInstructionListMan copy;
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << c.nVersion;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(copy.GetFigureOffsets()[i], c.afOffset[i]) << c.nVersion << " " << i;
        EXPECT_EQ(copy.GetPathPlanning(), c.nPathPlanning) << c.nVersion;
        EXPECT_EQ(copy.GetHomeFloor(), c.nHomeFloor) << c.nVersion;
    }
}

TEST(WorkerElement, LoadsHandedToTheWorker)
{
    CGLInstructionListMan w;
    w.SetExpectedCount(3);
    CGLBox boxes[3];
    for (CGLBox& box : boxes)
        box.SetHeight(0.25f);
    EXPECT_EQ(w.AddBox(&boxes[0]), 1);
    EXPECT_EQ(w.AddBox(&boxes[1]), 1);
    EXPECT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
    // The second carton stands on the first.
    EXPECT_FLOAT_EQ(boxes[1].GetPositionZ(), 0.25f);
    EXPECT_EQ(w.AddBox(&boxes[2]), 1);
    EXPECT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_LEAVE);
    EXPECT_FLOAT_EQ(w.GetCarriedStackHeight(), 0.75f);
    for (CGLBox& box : boxes)
        w.OnElementDeleted(&box);

    // A pallet taken in hand keeps its heading: turned twice by 180 degrees.
    CGLInstructionListMan l;
    l.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, "LOAD");
    CGLPallet pallet;
    pallet.SetLocalRotationZ(30.0f);
    EXPECT_EQ(l.AddBox(&pallet), 1);
    EXPECT_EQ(l.GetHeldLoad(), &pallet);
    EXPECT_FLOAT_EQ(std::fmod(pallet.GetLocalRotationZ(), 360.0f), 30.0f);
    CGLBox second;
    EXPECT_EQ(l.AddBox(&second), 0); // the hands are full and the pallet is no container here
    l.OnElementDeleted(&pallet);
    EXPECT_EQ(l.GetHeldLoad(), nullptr);

    // Room during PICKUP only once arrived; none with the power off.
    CGLInstructionListMan p;
    CGLBox source;
    p.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, "PICKUP");
    EXPECT_FLOAT_EQ(p.GetFreeRoom(&source, &second), 0.0f);
    p.SetWorkState(CGLInstructionListMan::ILM_STATE_ARRIVED);
    EXPECT_FLOAT_EQ(p.GetFreeRoom(&source, &second), 10.0f);
    EXPECT_FLOAT_EQ(p.GetFreeRoom(nullptr, &second), 0.0f);
    p.SetPower(0);
    EXPECT_FLOAT_EQ(p.GetFreeRoom(&source, &second), 0.0f);
    EXPECT_EQ(p.AddBox(&second), 0);

    struct SCase
    {
        const char* pszText;
        const char* pszHead;
        const char* pszTail;
    } cases[] = {{"01-02-03-04", "01-02-03", "04"},
                 {"01-02-03-04-05", "01-02-03", "0405"},
                 {"", "", ""},
                 {"A-B", "A-B", ""}};
    for (const SCase& c : cases)
    {
        std::string strHead, strTail;
        CGLInstructionListMan::SplitAtThirdDash(c.pszText, strHead, strTail);
        EXPECT_EQ(strHead, c.pszHead) << c.pszText;
        EXPECT_EQ(strTail, c.pszTail) << c.pszText;
    }
}

// With the carrying marker set a pallet taken in hand, or carried, is turned once and stays where
// it stood; its point is kept as the worker's carried reference.
TEST(WorkerElement, WithTheCarryingMarkerALoadIsTurnedOnceAndNotPlaced)
{
    for (const char* pszKeyword : {"LOAD", "PICKUP"})
    {
        SCOPED_TRACE(pszKeyword);
        CGLInstructionListMan w;
        w.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, pszKeyword);
        w.SetCarryingMarker(1);
        CGLPallet pallet;
        pallet.SetPosition(1.0f, 0.5f, 2.0f);
        pallet.SetLocalRotationZ(30.0f);
        ASSERT_EQ(w.AddBox(&pallet), 1);
        EXPECT_FLOAT_EQ(std::fmod(pallet.GetLocalRotationZ(), 360.0f), 210.0f);
        EXPECT_FLOAT_EQ(pallet.GetLocalX(), 1.0f);
        EXPECT_FLOAT_EQ(pallet.GetLocalY(), 2.0f);
        EXPECT_FLOAT_EQ(w.GetCarriedStackHeight(),
                        std::string(pszKeyword) == "LOAD" ? 0.0f : pallet.GetHeight());
        EXPECT_EQ(pallet.GetParentDevice(), &w);
        w.OnElementDeleted(&pallet);
        std::erase(w.GetWorkList(), &pallet);
    }
}

// The hand rises to the face point; a worker riding a carrier measures from where it stands in
// the model, not from its place in the carrier's frame.
TEST(WorkerElement, TheHandRisesToTheFacePointFromWhereTheWorkerStands)
{
    CGLElement cart; // outlives the worker attached to it
    cart.SetPosition(0.0f, 1.0f, 0.0f);
    CGLInstructionListMan w;
    w.SetForm(100); // offset 0.276, no drop without a load
    w.SetFacePoint(0.0f, 1.8f, 0.0f);
    struct
    {
        bool bRiding;
        float fHand;
    } cases[] = {{false, 1.8f - 0.276f}, {true, 0.8f - 0.276f}};
    for (const auto& c : cases)
    {
        w.SetAttached(c.bRiding ? 1 : 0);
        w.SetAttachedTo(c.bRiding ? &cart : nullptr);
        float fTime = 100.0f;
        EXPECT_TRUE(w.MoveHandHeight(true, fTime)) << c.bRiding;
        EXPECT_NEAR(w.GetHandHeight(), c.fHand, 1e-5f) << c.bRiding;
    }
    // Lowered, the hand goes back to 0 wherever the worker stands.
    float fTime = 100.0f;
    EXPECT_TRUE(w.MoveHandHeight(false, fTime));
    EXPECT_FLOAT_EQ(w.GetHandHeight(), 0.0f);
    w.SetAttached(0);
    w.SetAttachedTo(nullptr);
}

namespace
{
// A container in the worker's hands that reports a room of its own.
class CRoomyContainer : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 2.5f; }
};
} // namespace

// The hands rise to the face point less an offset of the Form, and without a load less a drop;
// they move at ForkSpeed / ScaleY, the fork transfer at ForkPalletTransferSpeed toward 0.9, each
// arm at its own speed, and each motion hands back the time it did not use.
TEST(WorkerElement, HandForkAndArmMotionsReachTheirTargetsAtTheirRates)
{
    struct SCase
    {
        int nForm;
        float a, b;
    } cases[] = {{0, 0.0666667f, 0.05f}, {1, 0.0666667f, 0.05f}, {7, 0.0666667f, 0.05f},
                 {100, 0.276f, 0.0f},    {101, 0.0368f, 0.0f},   {102, 0.022f, 0.0f},
                 {103, 0.026f, 0.0f},    {104, 0.084f, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nForm);
        CGLInstructionListMan w;
        w.SetForm(c.nForm);
        w.SetScaleY(2.0f);
        w.SetForkSpeed(1.3f);
        w.SetFacePoint(0.0f, 1.8f, 0.0f);
        // 0.1 s at 1.3 / 2 m/s: not there yet, all the time used.
        float fTime = 0.1f;
        EXPECT_FALSE(w.MoveHandHeight(true, fTime));
        EXPECT_NEAR(w.GetHandHeight(), 0.065f, 1e-6f);
        EXPECT_FLOAT_EQ(fTime, 0.0f);
        fTime = 10.0f;
        EXPECT_TRUE(w.MoveHandHeight(true, fTime));
        EXPECT_NEAR(w.GetHandHeight(), 0.9f - c.a - c.b, 1e-6f);
        EXPECT_NEAR(fTime, 10.0f - (0.9f - c.a - c.b - 0.065f) / 0.65f, 1e-4f);
        CGLBox held;
        w.GiveLoad(&held, 2);
        fTime = 10.0f;
        EXPECT_TRUE(w.MoveHandHeight(true, fTime));
        EXPECT_NEAR(w.GetHandHeight(), 0.9f - c.a, 1e-6f);
        w.OnElementDeleted(&held);
    }

    CGLInstructionListMan w;
    w.SetForkPalletTransferSpeed(1.1f);
    float fTime = 0.5f;
    EXPECT_FALSE(w.MoveForkTransfer(true, fTime));
    EXPECT_NEAR(w.GetForkTransfer(), 0.55f, 1e-6f);
    fTime = 1.0f;
    EXPECT_TRUE(w.MoveForkTransfer(true, fTime));
    EXPECT_FLOAT_EQ(w.GetForkTransfer(), 0.9f);
    EXPECT_NEAR(fTime, 1.0f - 0.35f / 1.1f, 1e-5f);
    fTime = 10.0f;
    EXPECT_TRUE(w.MoveForkTransfer(false, fTime));
    EXPECT_FLOAT_EQ(w.GetForkTransfer(), 0.0f);

    // From the rest pose 150 / -70 to 180 / -20 at 10 and 20 degrees a second: 3 s and 2.5 s.
    w.SetArmSpeeds(10.0f, 20.0f);
    fTime = 2.0f;
    EXPECT_FALSE(w.MoveArms(180.0f, -20.0f, fTime));
    EXPECT_FLOAT_EQ(w.GetArmAngleA(), 170.0f);
    EXPECT_FLOAT_EQ(w.GetArmAngleB(), -30.0f);
    EXPECT_FLOAT_EQ(fTime, 0.0f);
    fTime = 2.0f;
    EXPECT_TRUE(w.MoveArms(180.0f, -20.0f, fTime));
    EXPECT_FLOAT_EQ(w.GetArmAngleA(), 180.0f);
    EXPECT_FLOAT_EQ(w.GetArmAngleB(), -20.0f);
    EXPECT_NEAR(fTime, 1.0f, 1e-5f) << "the smaller leftover";
}

// The room the worker reports for a load, by its command and state; picking from a pallet it
// reports none and marks the pallet's end when the load's front reaches the conveyor's end.
TEST(WorkerElement, TheRoomForALoadByCommandAndState)
{
    CGLBox source, load;
    struct SCase
    {
        const char* pszKeyword;
        int nState;
        bool bHeld;
        float fRoom;
    } cases[] = {
        {"PICKUP", CGLInstructionListMan::ILM_STATE_WALK, false, 0.0f},
        {"PICKUP", CGLInstructionListMan::ILM_STATE_ARRIVED, false, 10.0f},
        {"PICKUP_WITH_TIME_LOG", CGLInstructionListMan::ILM_STATE_ARRIVED, true, 2.5f},
        {"PICKUP_BERTH", CGLInstructionListMan::ILM_STATE_ARRIVED, false, 10.0f},
        {"LOAD", CGLInstructionListMan::ILM_STATE_ARRIVED, false, 10.0f},
        {"LOAD_WITH_TIME_LOG", CGLInstructionListMan::ILM_STATE_ARRIVED, true, 0.0f},
        {"LOAD", CGLInstructionListMan::ILM_STATE_APPROACH, false, 0.0f},
        {"DELIVER", CGLInstructionListMan::ILM_STATE_ARRIVED, false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        CGLInstructionListMan w;
        CRoomyContainer container;
        w.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, c.pszKeyword);
        w.SetWorkState(c.nState);
        if (c.bHeld)
            w.GiveLoad(&container, 2);
        EXPECT_FLOAT_EQ(w.GetFreeRoom(&source, &load), c.fRoom) << c.pszKeyword << " " << c.nState;
        w.OnElementDeleted(&container);
    }

    CGLInstructionListMan w;
    w.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, "PICKUP_FROM_PALLET");
    w.SetWorkState(CGLInstructionListMan::ILM_STATE_ARRIVED);
    CGLConveyer conveyor(0.0f, 0.0f, 0.0f, "CV", 1, nullptr);
    conveyor.SetLength(4.0f);
    load.SetLength(1.0f);
    // The front at 3.3 + 0.5 + 0.1 = 3.9 m: short of the end.
    load.SetLocalX(3.3f);
    EXPECT_FLOAT_EQ(w.GetFreeRoom(&conveyor, &load), 0.0f);
    EXPECT_EQ(w.GetPalletEndFlag(), 0);
    // At 4.0 m: the end.
    load.SetLocalX(3.4f);
    EXPECT_FLOAT_EQ(w.GetFreeRoom(&conveyor, &load), 0.0f);
    EXPECT_EQ(w.GetPalletEndFlag(), 1);
}

// A load taken in hand is traced for the worker as "<name> Loaded. " (kind 12); a second one is
// refused while the first is held.
TEST(WorkerElement, ALoadTakenInHandIsTracedAsLoaded)
{
    CTestDocServices doc;
    CGLInstructionListMan w(0.0f, 0.0f, 0.0f, "W", 1, &doc);
    w.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, "LOAD");
    CGLBox first, second;
    first.m_strName = "BOX_1";
    ASSERT_EQ(w.AddBox(&first), 1);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, "BOX_1 Loaded. ");
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 12);
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &w);
    EXPECT_EQ(w.AddBox(&second), 0);
    EXPECT_EQ(doc.m_Trace.size(), 1u);
    w.OnElementDeleted(&first);
}

TEST(BlockProperty, RecordCopyAndDefaults)
{
    CBlockProperty fresh;
    EXPECT_EQ(fresh.m_strZoneId, "");
    EXPECT_EQ(fresh.m_nKind, 0);
    EXPECT_EQ(fresh.m_fValue, 0.0f);

    CBlockProperty zone;
    zone.m_strZoneId = "AREA_1";
    zone.m_nKind = CBlockProperty::KIND_PERCENT;
    zone.m_fValue = 50.0f;
    const CBlockProperty copy(zone);
    EXPECT_EQ(copy.m_strZoneId, "AREA_1");
    EXPECT_EQ(copy.m_nKind, 1);
    EXPECT_EQ(copy.m_fValue, 50.0f);

    CArchive out;
    zone.Serialize(out);
    CArchive in(out.GetBuffer());
    CBlockProperty read;
    read.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(read.m_strZoneId, "AREA_1");
    EXPECT_EQ(read.m_nKind, 1);
    EXPECT_EQ(read.m_fValue, 50.0f);

    // The version word is read and not looked at: a record that says 2 reads alike.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    bytes[0] = 2;
    CArchive newer(bytes);
    CBlockProperty later;
    later.Serialize(newer);
    EXPECT_EQ(newer.GetBytesLeft(), 0u);
    EXPECT_EQ(later.m_strZoneId, "AREA_1");
    EXPECT_EQ(later.m_nKind, 1);
    EXPECT_EQ(later.m_fValue, 50.0f);

    // The stored order: version word, zone, kind as a 4-byte integer, value as a 4-byte float.
    CArchive raw;
    int nVersion = 1, nKind = CBlockProperty::KIND_ABSOLUTE;
    std::string strZone = "AISLE_9";
    float fValue = 1.25f;
    raw.Field(nVersion);
    raw.Field(strZone);
    raw.Field(nKind);
    raw.Field(fValue);
    CArchive rawIn(raw.GetBuffer());
    CBlockProperty fromRaw;
    fromRaw.Serialize(rawIn);
    EXPECT_EQ(rawIn.GetBytesLeft(), 0u);
    EXPECT_EQ(fromRaw.m_strZoneId, "AISLE_9");
    EXPECT_EQ(fromRaw.m_nKind, 0);
    EXPECT_EQ(fromRaw.m_fValue, 1.25f);
    CArchive written;
    fromRaw.Serialize(written);
    EXPECT_EQ(written.GetBuffer(), raw.GetBuffer());

    // The worker keeps copies of the records it is given.
    CGLInstructionListMan w;
    w.SetBlockProperties(1, {&zone});
    ASSERT_EQ(w.GetZoneSpeedList().size(), 1u);
    EXPECT_NE(w.GetZoneSpeedList()[0], &zone);
    EXPECT_EQ(w.GetZoneSpeedList()[0]->m_fValue, 50.0f);
    EXPECT_EQ(w.GetZoneSpeedMode(), 1);
}

namespace
{
// A worker whose trace lines are kept (kind and text).
class CTracedWorker : public CGLInstructionListMan
{
public:
    using CGLInstructionListMan::CGLInstructionListMan;
    void Trace(int /*nSeverity*/, int nKind, const std::string& strText, double) override
    {
        m_Lines.push_back(std::to_string(nKind) + ":" + strText);
    }
    // A zone of its own in the PICK areas (half speed), and the texts of the entry line (N1, IN)
    // and the exit line (N2, OUT).
    void SetUpForPickAreas()
    {
        CBlockProperty zone;
        zone.m_strZoneId = "PICK";
        zone.m_nKind = CBlockProperty::KIND_PERCENT;
        zone.m_fValue = 50.0f;
        SetBlockProperties(0, {&zone});
        const char* const texts[] = {"N1", "IN", "N2", "OUT"};
        for (int i = 0; i < 4; ++i)
            SetStatusText(65 + i, texts[i]);
    }
    std::vector<std::string> m_Lines;
};
} // namespace

TEST(WorkerServices, EnteringAndLeavingAnAreaWriteItsLogLines)
{
    CQoremuDoc doc;
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    pArea->SetPosition(0.0f, 0.0f, 0.0f);
    doc.AddNewElement(pArea);
    auto* pWorker = new CTracedWorker(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddNewElement(pWorker);
    pWorker->SetUpForPickAreas();

    pWorker->UpdateCurrentArea(0.1f);
    pWorker->UpdateCurrentArea(0.1f); // staying inside writes nothing
    pWorker->SetPosition(10.0f, 0.0f, 10.0f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->m_Lines, (std::vector<std::string>{"4:N1,IN," + pArea->GetAreaName(),
                                                          "4:N2,OUT," + pArea->GetAreaName()}));
    // Without texts nothing is written.
    for (int i = 65; i <= 68; ++i)
        pWorker->SetStatusText(i, "");
    pWorker->SetPosition(0.0f, 0.0f, 0.0f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->GetCurrentArea(), pArea);
    EXPECT_EQ(pWorker->m_Lines.size(), 2u);
}

// An area deleted while a worker stands in it takes the worker's in-area mark with it: the next
// area the worker walks into writes its entry line, and leaving that one its exit line.
TEST(WorkerServices, AfterItsAreaIsDeletedTheNextAreaWritesItsEntryLine)
{
    CQoremuDoc doc;
    auto addPickArea = [&doc](float x)
    {
        auto* p = new CGLAreaDevice;
        p->SetProcessName("PICK");
        p->SetPosition(x, 0.0f, 0.0f);
        doc.AddNewElement(p);
        return p;
    };
    CGLAreaDevice* pFirst = addPickArea(0.0f);
    CGLAreaDevice* pSecond = addPickArea(20.0f);
    auto* pWorker = new CTracedWorker(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddNewElement(pWorker);
    pWorker->SetUpForPickAreas();

    pWorker->UpdateCurrentArea(0.1f);
    ASSERT_TRUE(pWorker->IsInArea());
    const std::string strFirst = pFirst->GetAreaName();
    doc.RemoveElement(pFirst, 1);
    EXPECT_FALSE(pWorker->IsInArea());
    pWorker->SetPosition(20.0f, 0.0f, 0.0f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->GetCurrentArea(), pSecond);
    EXPECT_FLOAT_EQ(pWorker->GetGotoAction().GetSpeed(), 0.55f);
    pWorker->SetPosition(10.0f, 0.0f, 10.0f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->m_Lines,
              (std::vector<std::string>{"4:N1,IN," + strFirst, "4:N1,IN," + pSecond->GetAreaName(),
                                        "4:N2,OUT," + pSecond->GetAreaName()}));
}

TEST(WorkerServices, AreasSetTheWalkingSpeedOfTheirZoneRecord)
{
    CQoremuDoc doc;
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    pArea->SetPosition(0.0f, 0.0f, 0.0f);
    doc.AddNewElement(pArea);
    auto* pFirst = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    auto* pSecond = new CGLInstructionListMan(10.0f, 0.0f, 0.0f, "W2", 2, &doc);
    doc.AddNewElement(pFirst);
    doc.AddNewElement(pSecond);
    CBlockProperty half;
    half.m_strZoneId = "PICK";
    half.m_nKind = CBlockProperty::KIND_PERCENT;
    half.m_fValue = 50.0f;
    CBlockProperty fixed = half; // a later record of the same name does not count
    fixed.m_nKind = CBlockProperty::KIND_ABSOLUTE;
    fixed.m_fValue = 3.0f;
    for (CGLInstructionListMan* p : {pFirst, pSecond})
        p->SetBlockProperties(0, {&half, &fixed});

    pFirst->UpdateCurrentArea(0.1f);
    EXPECT_FLOAT_EQ(pFirst->GetGotoAction().GetSpeed(), 0.55f);
    EXPECT_EQ(pFirst->GetCurrentArea(), pArea);
    EXPECT_TRUE(pFirst->IsInArea());
    ASSERT_EQ(pArea->GetWorkList().size(), 1u);

    // Out of every area: "Speed" again, and out of the area's list.
    pFirst->SetPosition(10.0f, 0.0f, 10.0f);
    pFirst->UpdateCurrentArea(0.1f);
    EXPECT_FLOAT_EQ(pFirst->GetGotoAction().GetSpeed(), 1.1f);
    EXPECT_EQ(pFirst->GetCurrentArea(), nullptr);
    EXPECT_TRUE(pArea->GetWorkList().empty());

    // The first admitted worker keeps "Speed"; the next one gets the area's.
    pArea->SetAdmissionCount(1);
    pFirst->SetPosition(0.0f, 0.0f, 0.0f);
    pSecond->SetPosition(0.5f, 0.0f, 0.0f);
    pFirst->UpdateCurrentArea(0.1f);
    pSecond->UpdateCurrentArea(0.1f);
    EXPECT_FLOAT_EQ(pFirst->GetGotoAction().GetSpeed(), 1.1f);
    EXPECT_FALSE(pFirst->IsInArea());
    EXPECT_FLOAT_EQ(pSecond->GetGotoAction().GetSpeed(), 0.55f);

    // The area leaves the model: no worker keeps it.
    doc.RemoveElement(pArea, 1);
    EXPECT_EQ(pFirst->GetCurrentArea(), nullptr);
    EXPECT_EQ(pSecond->GetCurrentArea(), nullptr);
}

// The user deletes an area while a worker stands in it: the worker stays in the model and walks
// at its own "Speed" again; undone, the area is back and the worker takes its speed once more.
TEST(WorkerServices, DeletingAnAreaLeavesTheWorkersInItInTheModel)
{
    CQoremuDoc doc;
    auto* pArea = new CGLAreaDevice;
    pArea->m_strName = "AREA_9";
    pArea->m_nId = 9;
    pArea->SetProcessName("PICK");
    pArea->SetPosition(0.0f, 0.0f, 0.0f);
    doc.AddElement(pArea, true);
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddElement(pWorker, true);
    CBlockProperty half;
    half.m_strZoneId = "PICK";
    half.m_nKind = CBlockProperty::KIND_PERCENT;
    half.m_fValue = 50.0f;
    pWorker->SetBlockProperties(0, {&half});
    pWorker->UpdateCurrentArea(0.1f);
    ASSERT_EQ(pArea->GetWorkList(), CElementList{pWorker});

    doc.SelectElement(pArea);
    DeleteSelection(&doc);
    ASSERT_EQ(doc.GetElementCount(), 1u);
    EXPECT_EQ(doc.FindElementByName("W1"), pWorker);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->GetCurrentArea(), nullptr);
    EXPECT_FLOAT_EQ(pWorker->GetGotoAction().GetSpeed(), 1.1f);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), 2u);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->GetCurrentArea(), pArea);
    EXPECT_FLOAT_EQ(pWorker->GetGotoAction().GetSpeed(), 0.55f);
}

// Where process areas overlap, the worker stands in the one of the lowest priority number;
// of equal priorities, the one placed first.
TEST(WorkerServices, OverlappingAreasAnswerInRisingPriority)
{
    CQoremuDoc doc;
    auto addArea = [&doc](const char* pszName, int nPriority, float fLength)
    {
        auto* p = new CGLAreaDevice;
        p->SetProcessName(pszName);
        p->SetProcessPriority(nPriority);
        p->m_fLength = fLength;
        p->m_fWidth = fLength;
        p->SetPosition(0.0f, 0.0f, 0.0f);
        doc.AddNewElement(p);
        return p;
    };
    CGLAreaDevice* pFive = addArea("FIVE", 5, 8.0f);
    CGLAreaDevice* pOne = addArea("ONE", 1, 4.0f);
    CGLAreaDevice* pOneLater = addArea("ONE LATER", 1, 6.0f);
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddNewElement(pWorker);
    CBlockProperty zones[3];
    const char* const names[] = {"FIVE", "ONE", "ONE LATER"};
    for (int i = 0; i < 3; ++i)
    {
        zones[i].m_strZoneId = names[i];
        zones[i].m_nKind = CBlockProperty::KIND_PERCENT;
        zones[i].m_fValue = 50.0f;
    }
    pWorker->SetBlockProperties(0, {&zones[0], &zones[1], &zones[2]});
    const struct
    {
        float x;
        CGLAreaDevice* pArea;
    } aCases[] = {{0.0f, pOne}, {2.5f, pOneLater}, {3.5f, pFive}, {4.5f, nullptr}};
    for (const auto& c : aCases)
    {
        pWorker->SetPosition(c.x, 0.0f, 0.0f);
        pWorker->UpdateCurrentArea(0.1f);
        EXPECT_EQ(pWorker->GetCurrentArea(), c.pArea) << c.x;
    }
}

TEST(WorkerServices, CollisionRangesAndBlockedMoves)
{
    CGLInstructionListMan a(0.0f, 0.0f, 0.0f, "A", 1, nullptr);
    CGLInstructionListMan b(1.27f, 0.0f, 0.0f, "B", 2, nullptr);
    a.SetDisplayFlags(1);
    b.SetDisplayFlags(1);
    // Circles of 0.64 touch up to sqrt(2 (0.64^2 + 0.64^2)) = 1.28 m.
    EXPECT_TRUE(a.OverlapsWorker(&b));
    b.SetPosition(1.29f, 0.0f, 0.0f);
    EXPECT_FALSE(a.OverlapsWorker(&b));
    EXPECT_FALSE(a.OverlapsWorker(&a));
    b.SetDisplayFlags(0); // not detecting
    b.SetPosition(0.5f, 0.0f, 0.0f);
    EXPECT_FALSE(a.OverlapsWorker(&b));
    b.SetDisplayFlags(1);

    struct SCase
    {
        double x1, y1, x2, y2;
        bool bBlocked;
    } cases[] = {
        {5.0, 0.0, 1.0, 0.0, true},  // ends inside
        {1.0, 0.0, 0.5, 0.0, false}, // starts inside
        {5.0, 0.0, 3.0, 0.0, false}, // stays outside
        {0.0, 5.0, 0.0, -1.2, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(a.IsMoveBlockedByWorker(&b, c.x1, c.y1, c.x2, c.y2), c.bBlocked)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;

    // A rectangle of half sizes 0.64 and 0.2 along the heading.
    a.SetDisplayFlags(0x21);
    a.SetFloatSetting(31, 0.2f);
    b.SetFloatSetting(31, 0.2f);
    b.SetPosition(0.0f, 0.0f, 0.9f);
    EXPECT_FALSE(a.OverlapsWorker(&b));
    b.SetPosition(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(a.OverlapsWorker(&b));
}

// The document's test of a walker's leg (conflict mode 0) asks every worker of the model: a
// detecting walker is stopped by the first one whose range the leg enters, on its floor.
TEST(WorkerServices, TheDocumentStopsALegThatEntersAnotherWorkersRange)
{
    CQoremuDoc doc;
    auto add = [&doc](float x, const char* pszName)
    {
        auto* p = new CGLInstructionListMan(x, 0.0f, 0.0f, pszName, 0, &doc);
        p->SetDisplayFlags(1);
        doc.AddNewElement(p);
        return p;
    };
    CGLInstructionListMan* pWalker = add(5.0f, "WALKER");
    CGLInstructionListMan* pNear = add(0.0f, "NEAR");
    add(20.0f, "FAR");
    struct
    {
        double x2;
        int nWalkerFlags, nNearFlags, nNearFloor;
        bool bBlocked;
    } const aCases[] = {
        {1.0, 1, 1, 0, true},    // ends inside NEAR's circle
        {3.0, 1, 1, 0, false},   // stays outside
        {1.0, 0, 1, 0, false},   // a walker that detects no one
        {1.0, 1, 0, 0, true},    // NEAR need not detect to stand in the way
        {1.0, 1, 1, 1, false},   // NEAR on another floor
        {0.5, 1, 0x21, 0, true}, // NEAR's rectangle
        {19.5, 1, 1, 0, true},   // the far worker
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.x2);
        pWalker->SetDisplayFlags(c.nWalkerFlags);
        pNear->SetDisplayFlags(c.nNearFlags);
        pNear->SetFloorField(c.nNearFloor);
        EXPECT_EQ(doc.IsWorkerWayBlocked(5.0, 0.0, c.x2, 0.0, pWalker), c.bBlocked);
    }
}

// In the chain modes the document asks each worker whether it stands in the walker's way: a
// worker whose range overlaps the walker's where they stand does, one further off does not. A
// waiting worker in the chain stops the walker.
TEST(WorkerServices, AWaitingWorkerOverlappingTheWalkerStopsItInTheChainMode)
{
    for (const float fOtherX : {5.5f, 7.0f})
    {
        SCOPED_TRACE(fOtherX);
        CQoremuDoc doc;
        auto* pWalker = new CGLInstructionListMan(5.0f, 0.0f, 0.0f, "WALKER", 0, &doc);
        pWalker->SetDisplayFlags(0x1 | (1 << 3)); // detecting, conflict mode 1
        doc.AddNewElement(pWalker);
        auto* pOther = new CGLInstructionListMan(fOtherX, 0.0f, 0.0f, "WAITING", 0, &doc);
        pOther->SetDisplayFlags(0x1);
        pOther->SetWorkFlags(CInstructionWorkerClient::WAIT_FLAG);
        doc.AddNewElement(pOther);
        EXPECT_EQ(doc.IsWorkerWayBlocked(5.0, 0.0, 5.1, 0.0, pWalker), fOtherX < 6.0f);
    }
}

// In the second chain mode only the chain's workers planned for the walker's own spot (less than
// 0.01 off either way) count: a waiting one there stops the walker; one 0.02 off is passed over
// and keeps no mark. The walker, at its own spot and not waiting, is marked blocked either way.
TEST(WorkerServices, TheSecondChainModeCountsOnlyWorkersPlannedForTheWalkersSpot)
{
    for (const float fOtherX : {5.005f, 5.02f})
    {
        SCOPED_TRACE(fOtherX);
        CQoremuDoc doc;
        auto* pWalker = new CGLInstructionListMan(5.0f, 0.0f, 0.0f, "WALKER", 0, &doc);
        pWalker->SetDisplayFlags(0x1 | (2 << 3)); // detecting, conflict mode 2
        doc.AddNewElement(pWalker);
        auto* pOther = new CGLInstructionListMan(fOtherX, 0.0f, 0.0f, "WAITING", 0, &doc);
        pOther->SetDisplayFlags(0x1);
        doc.AddNewElement(pOther);
        doc.StartSimulation(); // each walk plans from where its worker stands
        pOther->SetWorkFlags(CInstructionWorkerClient::WAIT_FLAG);
        const bool bSameSpot = fOtherX < 5.01f;
        EXPECT_EQ(doc.IsWorkerWayBlocked(5.0, 0.0, 5.1, 0.0, pWalker), bSameSpot);
        EXPECT_EQ(pOther->WorkerStateWord() & CInstructionWorkerClient::BLOCKED_MARK, 0u);
        EXPECT_NE(pWalker->WorkerStateWord() & CInstructionWorkerClient::BLOCKED_MARK, 0u);
        EXPECT_TRUE(doc.IsWorkerWayBlocked(5.0, 0.0, 5.1, 0.0, pWalker)) << "marked: at once";
        doc.StopSimulation(1, 0);
    }
}

TEST(WorkerServices, RemovedElementsLeaveTheWorker)
{
    CGLInstructionListMan w;
    CGLStraightStairway stairway;
    CGLBox device;
    w.GetClimbAction().SetStairway(&stairway);
    w.GetFloorMoveManager().AddWay(&stairway, 0, 1);
    w.SetTargetDevice(&device);
    w.OnElementRemoved(&device);
    EXPECT_EQ(w.GetTargetDevice(), nullptr);
    EXPECT_EQ(w.GetClimbAction().GetStairway(), &stairway);
    w.OnElementRemoved(&stairway);
    EXPECT_EQ(w.GetClimbAction().GetStairway(), nullptr);
    EXPECT_TRUE(w.GetFloorMoveManager().GetWays().empty());
}

namespace
{
class CClosingDoc : public CTestDocServices
{
public:
    bool IsClosing() const override { return m_bClosing; }
    bool m_bClosing = false;
};

// A device that notes the access names given back to it.
class CAccessDevice : public CGLElement
{
public:
    void ReleaseAccess(CGLElement* /*pRequester*/, const std::string& strKey, int* /*pFull*/,
                       int* /*pBusy*/) override
    {
        m_Released.push_back(strKey);
    }
    std::vector<std::string> m_Released;
};
} // namespace

TEST(WorkerServices, DeletingAWorkerGivesBackTheAccessItHolds)
{
    for (const bool bClosing : {false, true})
    {
        CClosingDoc doc;
        doc.m_bClosing = bClosing;
        CAccessDevice device;
        auto pWorker = std::make_unique<CGLInstructionListMan>(0.0f, 0.0f, 0.0f, "W", 1, &doc);
        pWorker->SetStatusText(CGLInstructionListMan::TEXT_ACCESS_NAME, "OUTPUT|1");
        pWorker->SetDeviceInWork(&device);
        pWorker->SetInWork(1);
        pWorker.reset();
        EXPECT_EQ(device.m_Released,
                  bClosing ? std::vector<std::string>{} : std::vector<std::string>{"OUTPUT|1"});
    }
}

// A worker taken out of the model takes what it carries with it, whether it is deleted or kept
// by the undo history; the load in its hands stays in the model, let go.
TEST(WorkerServices, ARemovedWorkerTakesItsCarriedLoadsOutOfTheModel)
{
    for (const bool bUndo : {false, true})
    {
        CQoremuDoc doc;
        doc.SetUndoDepth(bUndo ? 10 : 0);
        auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
        doc.AddElement(pWorker, true);
        if (bUndo)
            doc.RecordCreate(pWorker);
        pWorker->SetExpectedCount(5);
        auto newBox = [&doc]
        {
            std::string strName;
            const int nId = doc.NewElementName("BOX_", strName);
            auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            return p;
        };
        std::vector<std::string> carried;
        for (int i = 0; i < 2; ++i)
        {
            CGLBox* pBox = newBox();
            ASSERT_EQ(pWorker->AddBox(pBox), 1);
            carried.push_back(pBox->GetName());
        }
        CGLBox* pHeld = newBox();
        pWorker->GiveLoad(pHeld, 1);
        ASSERT_EQ(doc.GetElementCount(), 4u);

        doc.DeleteObject(pWorker);
        for (const std::string& strName : carried)
            EXPECT_EQ(doc.FindElement(strName), nullptr) << strName << (bUndo ? " undo" : "");
        EXPECT_EQ(doc.FindElement(pHeld->GetName()), pHeld);
        EXPECT_EQ(pHeld->GetParentDevice(), nullptr);
        EXPECT_EQ(doc.GetElementCount(), 1u);
        if (bUndo)
        {
            EXPECT_TRUE(pWorker->GetWorkList().empty());
            EXPECT_EQ(pWorker->GetHeldLoad(), nullptr);
            delete pWorker; // a creation record does not own what it created
        }
    }
}

// Queued for removal in a run together with what it carries (the worker first), every load
// leaves once.
TEST(WorkerServices, AWorkerQueuedForRemovalBeforeItsLoadsTakesThemOnce)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddElement(pWorker, true);
    pWorker->SetExpectedCount(5);
    CElementList loads;
    for (int i = 0; i < 2; ++i)
    {
        std::string strName;
        const int nId = doc.NewElementName("BOX_", strName);
        auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pBox->SetDocument(&doc);
        doc.AddElement(pBox, true);
        ASSERT_EQ(pWorker->AddBox(pBox), 1);
        loads.push_back(pBox);
    }
    doc.RemoveElementLater(pWorker);
    for (CGLElement* p : loads)
        doc.RemoveElementLater(p);
    doc.DrainRemovalQueue();
    EXPECT_EQ(doc.GetElementCount(), 0u);
    EXPECT_TRUE(doc.GetRemovalQueue().empty());
}

// Deleted by the user, the worker goes with what it carries, and undo brings both back.
TEST(WorkerServices, UndoBringsBackADeletedWorkerWithItsCarriedLoads)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddElement(pWorker, true);
    pWorker->SetExpectedCount(5);
    std::string strName;
    const int nId = doc.NewElementName("BOX_", strName);
    auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&doc);
    doc.AddElement(pBox, true);
    ASSERT_EQ(pWorker->AddBox(pBox), 1);

    doc.SelectElement(pWorker);
    DeleteSelection(&doc);
    EXPECT_EQ(doc.GetElementCount(), 0u);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(pWorker->GetWorkList(), CElementList{pBox});
    EXPECT_EQ(pBox->GetParentDevice(), pWorker);
}

// A worker whose line takes a box by its name off one conveyor and delivers it to another.
namespace
{
struct SPickByNameModel
{
    explicit SPickByNameModel(CQoremuDoc& doc)
    {
        pWorker = AddPlainWorker(doc);
        const auto add = [&doc](CGLElement* p)
        {
            p->SetDocument(&doc);
            doc.AddElement(p, true);
        };
        std::string strFrom, strLoad;
        const int nFrom = doc.NewElementName("STRAIGHT_CONVEYER_", strFrom);
        auto* pFrom = new CGLConveyer(2.0f, 0.0f, 1.0f, strFrom, nFrom, &doc);
        add(pFrom);
        const int nTo = doc.NewElementName("STRAIGHT_CONVEYER_", strTo);
        add(new CGLConveyer(6.0f, 0.0f, 4.0f, strTo, nTo, &doc));
        const int nLoad = doc.NewElementName("BOX_", strLoad);
        pLoad = new CGLBox(0, 0, 0, strLoad, "B", nLoad, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        add(pLoad);
        pFrom->GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(pFrom);
        QueueLines(*pWorker, {"PICKUP_BY_NAME, " + strFrom + ", " + strLoad, "DELIVER, " + strTo});
    }
    CGLInstructionListMan* pWorker = nullptr;
    CGLBox* pLoad = nullptr;
    std::string strTo;
};
} // namespace

// The load a worker has just taken by its name, deleted by the user while the run stands still
// (alone, or with the worker that carries it) and given back by the undo, is again the load of
// the worker's line: the model runs on to the records of the model left alone.
TEST(WorkerServices, ALoadJustTakenWhoseDeleteIsUndoneIsTheLinesLoadAgain)
{
    for (const bool bWithWorker : {false, true})
    {
        SCOPED_TRACE(bWithWorker ? "the worker deleted" : "the load deleted");
        CQoremuDoc edited, alone;
        SPickByNameModel e(edited), a(alone);
        CScopedTestClock clock;
        int nStep = 0;
        for (int i = 0; i < 200 && e.pLoad->GetParentDevice() != e.pWorker; ++i)
            RunSideBySide(edited, alone, clock, nStep, 1, 0.1);
        ASSERT_EQ(e.pLoad->GetParentDevice(), e.pWorker) << "the worker never took the load";
        ASSERT_EQ(e.pWorker->GetStatusText(CGLInstructionListMan::TEXT_KEYWORD), "PICKUP_BY_NAME")
            << "saved inside the pick-up line";

        ASSERT_TRUE(DeleteAndUndo(edited, bWithWorker ? static_cast<CGLElement*>(e.pWorker)
                                                      : static_cast<CGLElement*>(e.pLoad)));
        RunSideBySide(edited, alone, clock, nStep, 150, 0.1);
        EXPECT_EQ(DifferingRecords(edited, alone), "");
        for (const SPickByNameModel* p : {&e, &a})
        {
            ASSERT_NE(p->pLoad->GetParentDevice(), nullptr);
            EXPECT_EQ(p->pLoad->GetParentDevice()->GetName(), p->strTo) << "delivered";
        }
    }
}

// A stock deleted by the user while the run stands still, and given back by the undo, is again
// the stock its workers were working at: they finish their jobs, and the line stores every load
// its source makes, as the line left alone does.
TEST(WorkerServices, WorkersGoOnAtAStockWhoseDeleteIsUndone)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("StockWorkers.emu"));
    CQoremuDoc& edited = *models.pEdited;
    CQoremuDoc& alone = *models.pAlone;
    CGLInstructionListMan* pWorker = nullptr;
    for (int i = 0; i < 400 && pWorker == nullptr; ++i)
    {
        models.Run(1);
        for (CGLElement* p : edited.GetElements())
            if (auto* pAt = dynamic_cast<CGLInstructionListMan*>(p);
                pAt && pAt->GetDeviceInWork() &&
                IsKindOfClassName(pAt->GetDeviceInWork(), "CGLStock"))
                pWorker = pAt;
    }
    ASSERT_NE(pWorker, nullptr) << "no worker came to work at the stock";
    CGLElement* pStock = pWorker->GetDeviceInWork();
    const std::string strStock = pStock->GetName();

    edited.ClearSelection();
    edited.SelectElement(pStock);
    edited.OnDelete();
    ASSERT_EQ(edited.FindElement(strStock), nullptr);
    ASSERT_TRUE(edited.Undo());
    EXPECT_EQ(pWorker->GetDeviceInWork(), pStock);
    EXPECT_EQ(pWorker->GetTargetDevice(), pStock);

    models.Run(2400);
    EXPECT_EQ(CountMade(edited), CountMade(alone));
    EXPECT_EQ(edited.GetElementCount(), alone.GetElementCount());
}

// The load a worker has just taken, deleted by the user while the run stands still, is let go
// when the user starts the run again and the history is cleared. A box placed after that,
// deleted and given back by the undo, is not the load of the worker's line, even where it was
// made in the gone load's memory.
TEST(WorkerServices, ABoxPlacedAfterTheHistoryLetADeletedLoadGoIsNotTheLinesLoad)
{
    CQoremuDoc doc, twin;
    const SPickByNameModel m(doc), twinModel(twin);
    CGLInstructionListMan* pWorker = m.pWorker;
    CGLBox* pLoad = m.pLoad;
    CScopedTestClock clock;
    int nStep = 0;
    for (int i = 0; i < 200 && pLoad->GetParentDevice() != pWorker; ++i)
        RunSideBySide(doc, twin, clock, nStep, 1, 0.1);
    ASSERT_EQ(pLoad->GetParentDevice(), pWorker) << "the worker never took the load";
    ASSERT_EQ(pWorker->GetChosenElement(), pLoad);

    const void* const pGoneAddress = pLoad;
    doc.ClearSelection();
    doc.SelectElement(pLoad);
    doc.OnDelete();
    ASSERT_EQ(pWorker->GetChosenElement(), nullptr);
    doc.OnSimulationStartStop(); // the start clears the history: the load is destroyed
    doc.OnSimulationStartStop();
    ASSERT_FALSE(doc.CanUndo());

    CGLElement* pPlaced = doc.PlaceElementOfClass("CGLBox", "BOX_");
    ASSERT_NE(pPlaced, nullptr);
    if (pPlaced != pGoneAddress) // the sanitizer build keeps no freed memory for reuse
        GTEST_SKIP() << "the placed box was not made where the gone load was";
    doc.ClearSelection();
    doc.SelectElement(pPlaced);
    doc.OnDelete();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(pWorker->GetChosenElement(), nullptr) << "the placed box became the line's load";
}

// A stairway deleted by the user while the run stands still, and given back by the undo, is
// again the way its workers take between the floors it joins.
TEST(WorkerServices, AStairwayWhoseDeleteIsUndoneIsTheWorkersWayAgain)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(TestDataDir() + "/fuzz/model/WorkerWays.emu"));
    CScopedTestClock clock;
    StartFixedStepRunByCommand(doc, 0.5, 0.1);
    for (int i = 0; i < 40; ++i)
    {
        clock.Advance(0.5);
        StepShift(doc, i);
    }
    doc.OnSimulationStartStop();
    using SWays = std::vector<std::tuple<CGLElement*, int, int>>;
    auto waysOf = [](CGLInstructionListMan& w)
    {
        SWays ways;
        for (const CManFloorMoveManagerData* p : w.GetFloorMoveManager().GetWays())
            ways.emplace_back(p->m_pStairway, p->m_nFromFloor, p->m_nToFloor);
        return ways;
    };
    CGLInstructionListMan* pWorker = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLInstructionListMan*>(p);
            pFound && !pFound->GetFloorMoveManager().GetWays().empty())
            pWorker = pFound;
    ASSERT_NE(pWorker, nullptr) << "no worker has a way to another floor";
    const SWays before = waysOf(*pWorker);
    CGLElement* pStairway = std::get<0>(before.front());
    ASSERT_NE(pStairway, nullptr);

    doc.ClearSelection();
    doc.SelectElement(pStairway);
    doc.OnDelete();
    ASSERT_FALSE(doc.IsInElementList(pStairway));
    EXPECT_TRUE(pWorker->GetFloorMoveManager().GetWays().empty() || waysOf(*pWorker) != before);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(waysOf(*pWorker), before);
}

// Deleted by the user and given back by the undo, a worker stacks on the loads it carries as
// before: a load it takes after the undo goes on top of them, not into them.
TEST(WorkerServices, AWorkerGivenBackByTheUndoStacksOnWhatItCarries)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddElement(pWorker, true);
    pWorker->SetExpectedCount(5);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(pWorker->AddBox(doc.CreateBox()), 1);
    const float fStacked = pWorker->GetCarriedStackHeight();
    ASSERT_GT(fStacked, 0.0f);

    doc.SelectElement(pWorker);
    doc.OnDelete();
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(pWorker->GetWorkList().size(), 2u);
    EXPECT_FLOAT_EQ(pWorker->GetCarriedStackHeight(), fStacked);
    CGLElement* pThird = doc.CreateBox();
    ASSERT_EQ(pWorker->AddBox(pThird), 1);
    EXPECT_FLOAT_EQ(pThird->GetPositionZ(), fStacked) << "the third load goes into the others";
}

TEST(WorkerElement, CarryPointsByForm)
{
    // A person holding nothing carries at the hand of the resting arm, in the carrying pose at
    // the raised one; the load's given height is taken off.
    for (const auto& [nStepFlags, fShoulder, fElbow] :
         {std::tuple{3, 150.0f, -70.0f}, std::tuple{0x43, 130.0f, -50.0f}})
    {
        CGLInstructionListMan w;
        SetStepFlagsForTest(w, nStepFlags);
        double x = 0.0, h = 0.0, z = 0.0;
        GetWorkerHandPosition(&x, &h, &z, fShoulder, fElbow);
        float fX = 0.0f, fHeight = 0.25f, fDepth = 0.0f;
        w.GetCarryPoint(fX, fHeight, fDepth);
        EXPECT_NEAR(fHeight, h - 0.25, 1e-5) << nStepFlags;
        EXPECT_NEAR(fDepth, z, 1e-5) << nStepFlags;
    }
    // A forklift of form 1 lifts by 0.05 times its height scale, keeping the given height; the
    // load lies where the truck's drawing puts it, 0.3 beyond the fork reach of 0.9.
    CGLInstructionListMan truck;
    truck.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(1));
    truck.SetScaleY(2.0f); // the height factor
    float fX = 0.0f, fHeight = 0.3f, fDepth = 0.0f;
    truck.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_FLOAT_EQ(fHeight, 0.1f);
    EXPECT_NEAR(fDepth, 1.2f, 1e-5);
    // Per form, the depth of the load place ahead of the vehicle (no load, no turn, scale 1), and
    // the height that the hand trucks and the wagon take from their load place.
    const struct
    {
        int nForm;
        float fDepth;
        float fHeight; // given 0.3; the lift trucks keep their lift height
    } forms[] = {
        {2, 0.2f, 0.05f},         {3, 1.4f, 0.05f},      {4, 1.155f, 0.05f},
        {5, 0.72f, 0.15f - 0.3f}, {6, 0.6933f, -0.1f},   {7, 1.5f, 0.02f},
        {8, 1.2f, 0.02f},         {9, -0.2f, 0.4f},      {100, 0.494f, 0.023f},
        {101, 1.3955f, 0.023f},   {102, 1.318f, 0.022f}, {103, 1.316f, 0.026f},
        {104, 1.3136f, 0.021f},
    };
    for (const auto& c : forms)
    {
        CGLInstructionListMan v;
        v.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(c.nForm));
        v.m_fRotationZ = 0.0f;
        float x = 0.0f, h = 0.3f, z = 0.0f;
        v.GetCarryPoint(x, h, z);
        EXPECT_NEAR(z, c.fDepth, 1e-4) << c.nForm;
        EXPECT_NEAR(h, c.fHeight, 1e-4) << c.nForm;
        EXPECT_NEAR(x, 0.0f, 1e-5) << c.nForm;
    }

    // Half the load's length ahead of the carry point, except on the wagon of form 9.
    CGLBox box;
    box.SetLength(0.8f);
    for (const auto& [nForm, fAhead] : {std::pair{1, 0.4f}, std::pair{9, 0.0f}})
    {
        CGLInstructionListMan w;
        w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(nForm));
        float a = 0.0f, h = 0.0f, d0 = 0.0f, d1 = 0.0f;
        w.GetCarryPoint(a, h, d0);
        w.GiveLoad(&box, 2);
        w.GetCarryPoint(a, h, d1);
        EXPECT_NEAR(d1 - d0, fAhead, 1e-5) << nForm;
        w.OnElementDeleted(&box);
    }
}

// A vehicle form given through the element's "Form" value, even after the three-way forklift's,
// carries where the same form chosen from the form table does: straight ahead, unshifted.
TEST(WorkerElement, AFormSetByValueCarriesAsTheSameFormChosenFromTheTable)
{
    for (const int nForm : {1, 3, 4, 8})
    {
        SCOPED_TRACE(nForm);
        CQoremuDoc doc;
        auto* pWorker = static_cast<CGLInstructionListMan*>(
            doc.PlaceElementOfClass("CGLInstructionListMan", "ELEMENT_"));
        ASSERT_NE(pWorker, nullptr);
        pWorker->m_fRotationZ = 0.0f;
        for (const int nValue : {7, nForm})
        {
            CMessageParam form;
            form.SetInt(nValue);
            ASSERT_TRUE(SetClassPropertyValue(pWorker, "Form", form));
        }
        ASSERT_EQ(pWorker->GetForm(), nForm);
        CGLInstructionListMan chosen;
        chosen.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(nForm));
        chosen.m_fRotationZ = 0.0f;
        float x = 0.0f, h = 0.3f, z = 0.0f, x0 = 0.0f, h0 = 0.3f, z0 = 0.0f;
        pWorker->GetCarryPoint(x, h, z);
        chosen.GetCarryPoint(x0, h0, z0);
        EXPECT_NEAR(x, 0.0f, 1e-5);
        EXPECT_NEAR(z, z0, 1e-5);
        EXPECT_NEAR(h, h0, 1e-5);
        doc.CloseDocument();
    }
}

// The property page's "Form" written back as it was read keeps the colours the user gave a
// textured truck; another form chosen there brings that form's own colours.
TEST(WorkerElement, TheFormWrittenBackKeepsTheUsersColours)
{
    CQoremuDoc doc;
    auto* pWorker = static_cast<CGLInstructionListMan*>(
        doc.PlaceElementOfClass("CGLInstructionListMan", "ELEMENT_"));
    ASSERT_NE(pWorker, nullptr);
    CPropertyList list;
    pWorker->GetStandardProperties(list);
    const int nForm = list.Find("Form");
    ASSERT_GE(nForm, 0);
    CGLElementParamProperty* pForm = list.GetAt(nForm);
    auto Choose = [&](int nIndex)
    {
        CMessageParam value;
        value.SetInt(nIndex);
        ASSERT_TRUE(pForm->SetValueFromParam(pWorker, "Form", value));
    };
    Choose(CGLInstructionListMan::IndexOfForm(100));
    ASSERT_EQ(pWorker->GetForm(), 100);
    EXPECT_FLOAT_EQ(pWorker->GetColor2R(), 160.0f / 255.0f);
    pWorker->SetColor2R(0.25f);
    CMessageParam read;
    ASSERT_TRUE(pForm->GetValueToParam(pWorker, "Form", read));
    ASSERT_TRUE(pForm->SetValueFromParam(pWorker, "Form", read));
    EXPECT_EQ(pWorker->GetForm(), 100);
    EXPECT_FLOAT_EQ(pWorker->GetColor2R(), 0.25f);
    Choose(CGLInstructionListMan::IndexOfForm(104));
    EXPECT_FLOAT_EQ(pWorker->GetColor2R(), 160.0f / 255.0f);
    EXPECT_FLOAT_EQ(pWorker->GetColor1G(), 1.0f);
    doc.CloseDocument();
}

// The turret trucks carry their load before the head, shifted with it; a turned head holds it
// beside the mast. Form 3 counts its head as turned by the turned-state flag alone, Form 7 by its
// head turn; either reaches out (0.9) only while the flag is clear.
TEST(WorkerElement, TurretTrucksCarryBesideTheMastWhenTheHeadIsTurned)
{
    const struct
    {
        int nForm;
        bool bTurned;
        float fTurn;
        float x, z;
    } cases[] = {
        {3, false, 90.0f, -0.6f, 0.5f + 0.9f},
        {3, true, 0.0f, -0.6f - 0.22f, 0.52f},
        {7, false, 90.0f, -0.6f - 0.1667f, 0.4333f + 0.9f},
        {7, true, -90.0f, -0.6f - 0.1667f, 0.4333f},
        {7, true, 0.0f, -0.6f, 0.6f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nForm << (c.bTurned ? " turned " : " ") << c.fTurn);
        CGLInstructionListMan w;
        w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(c.nForm));
        w.m_fRotationZ = 0.0f;
        SetStepFlagsForTest(w, c.bTurned ? 0x4 : 0);
        w.SetForkAngle(c.fTurn);
        w.SetForkOffset(0.6f);
        float fX = 0.0f, fHeight = 0.3f, fDepth = 0.0f;
        w.GetCarryPoint(fX, fHeight, fDepth);
        EXPECT_NEAR(fX, c.x, 1e-4);
        EXPECT_NEAR(fDepth, c.z, 1e-4);
    }
}

// A turret truck of form 101 carries at its straight fork head, shifted by its head shift and
// 0.9 further out, while it is not turning the fork, whatever angle its head was last given
// (here 90, as a turn to the side leaves it); while it turns, at the turned head, without the
// reach.
TEST(WorkerElement, ATurretTruckCarriesAtItsStraightHeadUntilItTurnsTheFork)
{
    CGLInstructionListMan w;
    w.SetForm(101);
    w.m_fRotationZ = 0.0f;
    w.SetForkAngle(90.0f);
    w.SetForkOffset(0.6f);
    const struct
    {
        bool bTurning;
        float x, z;
    } aCases[] = {{false, -0.6f, 0.4955f + 0.9f}, {true, -0.6f - 0.081f, 0.4145f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bTurning);
        if (c.bTurning)
            w.SetStepFlags(0x4);
        float fX = 0.0f, fHeight = 0.3f, fDepth = 0.0f;
        w.GetCarryPoint(fX, fHeight, fDepth);
        EXPECT_NEAR(fX, c.x, 1e-5);
        EXPECT_NEAR(fDepth, c.z, 1e-5);
        EXPECT_NEAR(fHeight, 0.023f, 1e-5);
    }
}

// The person forms carry at the hand moved by "BoxPosition" (X sideways, Y up, Z ahead) and take
// the given height off; a forklift adds no "BoxPosition" and keeps its lift height.
TEST(WorkerElement, OnlyThePersonFormsAddTheBoxPositionToTheCarryPoint)
{
    double hx = 0.0, hh = 0.0, hz = 0.0;
    GetWorkerHandPosition(&hx, &hh, &hz, 150.0f, -70.0f);
    const struct
    {
        int nForm;
        double x, h, z;
    } cases[] = {
        {0, hx + 0.1, hh + 0.2 - 0.25, hz + 0.3},
        {20, hx + 0.1, hh + 0.2 - 0.25, hz + 0.3},
        {21, hx + 0.1, hh + 0.2 - 0.25, hz + 0.3},
        {1, 0.0, 0.05, 1.2},
    };
    for (const auto& c : cases)
    {
        CGLInstructionListMan w;
        w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(c.nForm));
        w.m_fRotationZ = 0.0f;
        w.SetBoxPositionX(0.1f);
        w.SetBoxPositionY(0.2f);
        w.SetBoxPositionZ(0.3f);
        float fX = 0.0f, fHeight = 0.25f, fDepth = 0.0f;
        w.GetCarryPoint(fX, fHeight, fDepth);
        EXPECT_NEAR(fX, c.x, 1e-5) << c.nForm;
        EXPECT_NEAR(fHeight, c.h, 1e-5) << c.nForm;
        EXPECT_NEAR(fDepth, c.z, 1e-5) << c.nForm;
    }
}

TEST(WorkerElement, AJobTemplateWithItsSwitchOnCarriesAtTheBoxPosition)
{
    CGLInstructionListMan w;
    w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(1));
    w.SetBoxPositionX(0.2f);
    w.SetBoxPositionY(1.0f);
    w.SetBoxPositionZ(0.7f);
    w.SetScaleY(2.0f); // scales do not apply to the template's offsets
    float fX = 0.0f, fHeight = 0.3f, fDepth = 0.0f;
    // Switch off, or no object: the form's own carry point.
    w.SetJobTemplate("T1", nullptr, 1, {});
    w.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_FLOAT_EQ(fHeight, 0.1f);
    w.SetJobTemplate("T1", new CGL3DSGraphic, 0, {1, 2, 3, 4, 5, 6});
    fHeight = 0.3f;
    w.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_FLOAT_EQ(fHeight, 0.1f);
    EXPECT_FLOAT_EQ(w.GetModelPlacement()[5], 6.0f);
    // Switch on: x, height less the given one, and z of the box position; a new object
    // replaces (and frees) the one kept before.
    w.SetJobTemplate("T2", new CGL3DSGraphic, 1, {});
    fHeight = 0.3f;
    w.m_fRotationZ = 0.0f;
    w.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_FLOAT_EQ(fX, 0.2f);
    EXPECT_FLOAT_EQ(fHeight, 0.7f);
    EXPECT_FLOAT_EQ(fDepth, 0.7f);
    EXPECT_EQ(w.GetModelFileName(), "T2");
    EXPECT_NE(w.GetModel(), nullptr);
    // An object that is no model is not kept: the form's carry point again.
    w.SetJobTemplate("T3", new CLinkInfo, 1, {});
    EXPECT_EQ(w.GetModel(), nullptr);
    fHeight = 0.3f;
    w.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_FLOAT_EQ(fHeight, 0.1f);
}

// A worker riding a carrier carries in the carrier's heading, wherever the carrier stands.
TEST(WorkerElement, ARiderCarriesInTheHeadingOfItsCarrier)
{
    CGLElement cart; // outlives the worker attached to it
    cart.SetPosition(4.0f, 0.0f, 2.0f);
    cart.SetRotationZ(90.0f);
    CGLInstructionListMan w;
    w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(1));
    w.SetBoxPositionX(0.2f);
    w.SetBoxPositionY(1.0f);
    w.SetBoxPositionZ(0.7f);
    w.SetJobTemplate("T", new CGL3DSGraphic, 1, {});
    w.m_fRotationZ = 0.0f;
    float fX = 0.0f, fHeight = 0.3f, fDepth = 0.0f;
    w.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_FLOAT_EQ(fX, 0.2f) << "on foot: the worker's own heading";
    EXPECT_FLOAT_EQ(fDepth, 0.7f);
    w.SetAttached(1);
    w.SetAttachedTo(&cart);
    fHeight = 0.3f;
    w.GetCarryPoint(fX, fHeight, fDepth);
    EXPECT_NEAR(fX, 0.7f, 1e-5f);
    EXPECT_NEAR(fDepth, -0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(fHeight, 0.7f);
    w.SetAttached(0);
    w.SetAttachedTo(nullptr);
}

TEST(WorkerElement, ARidingCameraSitsAtTheEyesOfEachForm)
{
    struct
    {
        int nForm;
        float x, h, y, fTurn;
    } const aCases[] = {
        {0, 0.0f, 1.885f * 2.0f, 0.0f, -90.0f},
        {1, 0.0f, 2.155f * 2.0f, -0.2f, -90.0f},
        {3, -0.13f * 3.0f, 4.0f, -0.95f, -90.0f},
        {4, 0.0f, 2.06f * 2.0f, 0.0f, 90.0f},
        {6, 0.0f, 1.885f * 2.0f, -1.2f, -90.0f},
        {8, 0.0f, 2.0f, -0.5f * 4.0f, -90.0f},
        {101, -0.75f, 2.36f * 2.0f, -1.405f * 4.0f, -90.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        CGLInstructionListMan w;
        w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(c.nForm));
        w.SetElementScaleX(3.0f);
        w.SetElementScaleY(2.0f);
        w.SetElementScaleZ(4.0f);
        float x = 9, h = 9, y = 9, rx = 9, rz = 9, ry = 9;
        w.GetDefaultCameraPose(&x, &h, &y, &rx, &rz, &ry);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_EQ(rx, 0.0f);
        EXPECT_EQ(rz, c.fTurn);
        EXPECT_EQ(ry, 0.0f);
    }
}

namespace
{
class CNoStandOff : public CGLElement
{
public:
    bool UsesStandOff() override { return false; }
};
} // namespace

TEST(WorkerServices, ClearanceOfTheInsertionWalk)
{
    CGLBox device;
    CNoStandOff plain;
    CGLBox box;
    box.SetLength(0.8f);
    box.SetWidth(0.6f);
    struct SCase
    {
        int nForm;
        bool bHolding;
        CGLElement* pDevice;
        double x, y; // the point moved from (1, 0) away from (0, 0)
        const char* pszKeyword = "";
    } cases[] = {
        {0, false, &device, 1.2, 0.0},          // 0.2 x the X scale
        {0, true, &device, 2.0, 0.0},           // + the longer side of the held load
        {0, false, &device, 3.2, 0.0, "LOAD"},  // + the Z scale of 2 on a LOAD line
        {0, false, &device, 1.2, 0.0, "LOAD2"}, // only that keyword
        {0, true, &device, 2.0, 0.0, "LOAD"},   // a held load counts before the keyword
        {1, false, &device, 2.9, 0.0},          // + 1.7 x the Y scale
        {1, false, &plain, 1.0, 0.0},           // a device without stand-off
    };
    for (const SCase& c : cases)
    {
        CGLInstructionListMan w;
        w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(c.nForm));
        w.m_fZScale = 2.0f;
        w.SetStatusText(CGLInstructionListMan::TEXT_KEYWORD, c.pszKeyword);
        if (c.bHolding)
            w.GiveLoad(&box, 2);
        double x = 1.0, y = 0.0;
        w.OffsetByClearance(c.pDevice, 0.0, 0.0, x, y);
        EXPECT_NEAR(x, c.x, 1e-5) << c.nForm << c.bHolding << c.pszKeyword;
        EXPECT_NEAR(y, c.y, 1e-5);
        w.OnElementDeleted(&box);
    }
    CGLInstructionListMan w;
    double x = 3.0, y = 4.0;
    w.OffsetByClearance(&device, 3.0, 4.0, x, y); // on the reference point: stays there
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
}

// The worker's popup: menu 458 popup 0, ending with its variables window.
TEST(WorkerElement, ContextMenuOffersTheVariablesWindow)
{
    CGLInstructionListMan w;
    CScopedMenuRecorder menus;
    w.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CPopupMenu& shown = *menus.GetTracked()[0].m_pMenu;
    ASSERT_GT(shown.GetItemCount(), 0);
    EXPECT_EQ(shown.GetItemId(shown.GetItemCount() - 1), 33943u);
}

// A saved model keeps a worker's variables (lists of lists too) and the stairway ways it was
// told, pointing at the stairway read with it, and writes back the same bytes.
TEST(WorkerArchive, VariablesAndStairwayWaysSurviveAModelSaveAndLoad)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0, 6.0});
    auto* pStairway = new CGLStraightStairway;
    pStairway->m_strName = "STAIRS";
    doc.AddElement(pStairway, true);
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "MAN";
    doc.AddElement(pWorker, true);
    CMessage way;
    way.SetCommand("SET_OTHER_FLOOR_WAY");
    way.SetStringParam("Device", "STAIRS");
    way.SetIntParam("FromFloor", 1);
    way.SetIntParam("ToFloor", 2);
    pWorker->GetFloorMoveManager().ExecuteCommand(*pWorker, way.GetCommand(), way);
    way.SetIntParam("FromFloor", 3);
    pWorker->GetFloorMoveManager().ExecuteCommand(*pWorker, way.GetCommand(), way);
    ASSERT_EQ(pWorker->GetFloorMoveManager().GetWays().size(), 2u);
    pWorker->GetVariables().SetInt("@count", 3);
    auto* pTexts = new CStringList;
    pTexts->m_aTexts = {"a", "b"};
    auto* pInner = new CObList;
    pInner->AddTail(pTexts);
    auto* pOuter = new CObList;
    pOuter->AddTail(pInner);
    pOuter->AddTail(new CObList);
    pWorker->GetVariables().SetList("@lists", pOuter);

    CArchive out;
    doc.WriteModel(out);
    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(read.ReadModel(in, &strError)) << strError;
    CGLInstructionListMan* pMan = nullptr;
    CGLElement* pReadStairway = nullptr;
    for (CGLElement* p : read.GetElements())
    {
        if (auto* pW = dynamic_cast<CGLInstructionListMan*>(p))
            pMan = pW;
        else if (dynamic_cast<CGLStraightStairway*>(p) != nullptr)
            pReadStairway = p;
    }
    ASSERT_TRUE(pMan != nullptr && pReadStairway != nullptr);
    EXPECT_EQ(pMan->GetVariables().GetInt("@count"), 3);
    auto* pReadOuter = dynamic_cast<CObList*>(pMan->GetVariables().GetList("@lists"));
    ASSERT_NE(pReadOuter, nullptr);
    ASSERT_EQ(pReadOuter->GetCount(), 2u);
    auto* pReadInner = dynamic_cast<CObList*>(pReadOuter->GetAt(0));
    ASSERT_NE(pReadInner, nullptr);
    auto* pReadTexts = dynamic_cast<CStringList*>(pReadInner->GetAt(0));
    ASSERT_NE(pReadTexts, nullptr);
    EXPECT_EQ(pReadTexts->m_aTexts, (std::vector<std::string>{"a", "b"}));

    // The ways serve 1 to 2 and 3 to 2 through the stairway read with the worker.
    CManFloorMoveManager& moves = pMan->GetFloorMoveManager();
    ASSERT_EQ(moves.GetWays().size(), 2u);
    pMan->SetFloorField(0);
    EXPECT_EQ(moves.FindStairway(pMan, 0, 1), pReadStairway);
    EXPECT_EQ(moves.FindStairway(pMan, 2, 1), pReadStairway);
    EXPECT_EQ(moves.FindStairway(pMan, 0, 2), nullptr);

    CArchive again;
    read.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

// The distances a worker walked per key come back from a saved model in the order they were
// saved in, also where keys share a bucket of the table ("JM_A" and "JM_R" do, "JM_B" does not),
// so the model read writes back the same bytes however often it is saved.
TEST(WorkerArchive, WalkedDistancesKeepTheirOrderThroughAModelSaveAndLoad)
{
    const auto keys = [](CGLInstructionListMan& w)
    {
        std::vector<std::string> aKeys;
        for (const auto& e : w.GetGotoAction().GetDistances())
            aKeys.push_back(e.strName + "=" + std::to_string(e.value));
        return aKeys;
    };
    const auto worker = [](const CQoremuDoc& doc)
    {
        CGLInstructionListMan* pMan = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pW = dynamic_cast<CGLInstructionListMan*>(p))
                pMan = pW;
        return pMan;
    };
    const auto write = [](CQoremuDoc& doc)
    {
        CArchive out;
        doc.WriteModel(out);
        return out.GetBuffer();
    };
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "MAN";
    doc.AddElement(pWorker, true);
    for (const auto& [pszKey, dMetres] :
         {std::pair{"JM_A", 1.5}, std::pair{"JM_B", 2.0}, std::pair{"JM_R", 4.0}})
        pWorker->GetGotoAction().AddDistance(pszKey, dMetres);
    const std::vector<std::string> aWalked = keys(*pWorker);
    ASSERT_EQ(aWalked.size(), 3u);

    const std::vector<std::uint8_t> once = write(doc);
    CQoremuDoc read;
    CArchive in(once);
    std::string strError;
    ASSERT_TRUE(read.ReadModel(in, &strError)) << strError;
    ASSERT_NE(worker(read), nullptr);
    EXPECT_EQ(keys(*worker(read)), aWalked);
    EXPECT_EQ(write(read), once);
    // A key walked after the read goes where walking it first would have put it.
    worker(read)->GetGotoAction().AddDistance("JM_0", 1.0); // '0' + 17 = 'A': the same bucket
    pWorker->GetGotoAction().AddDistance("JM_0", 1.0);
    EXPECT_EQ(keys(*worker(read)), keys(*pWorker));
}

namespace
{
// A worker whose traces the test reads.
class CAreaLogWorker : public CGLInstructionListMan
{
public:
    using CGLInstructionListMan::CGLInstructionListMan;
    void Trace(int /*nSeverity*/, int nKind, const std::string& strText, double /*dTime*/) override
    {
        m_Logs.push_back(std::to_string(nKind) + ":" + strText);
    }
    std::vector<std::string> m_Logs;
};
} // namespace

// Entering and leaving an area trace the texts SET_LOG_AT_AREA left, once per crossing; a worker
// that the admission count lets keep its speed is not counted as in the area.
TEST(WorkerServices, EnteringAndLeavingAnAreaWriteItsLogs)
{
    CQoremuDoc doc;
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    doc.AddNewElement(pArea);
    auto* pWorker = new CAreaLogWorker(0.0f, 0.0f, 0.0f, "W1", 1, &doc);
    doc.AddNewElement(pWorker);
    CBlockProperty half;
    half.m_strZoneId = "PICK";
    half.m_nKind = CBlockProperty::KIND_PERCENT;
    half.m_fValue = 50.0f;
    pWorker->SetBlockProperties(0, {&half});
    const int k = CGLInstructionListMan::TEXT_AREA_LOG_FIRST;
    for (const auto& [nSlot, pszText] :
         {std::pair{k, "7"}, {k + 1, "IN"}, {k + 2, "8"}, {k + 3, "OUT"}})
        pWorker->SetStatusText(nSlot, pszText);
    const std::string strIn = "4:7,IN," + pArea->GetAreaName();
    const std::string strOut = "4:8,OUT," + pArea->GetAreaName();

    pWorker->UpdateCurrentArea(0.1f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->m_Logs, std::vector<std::string>({strIn})) << "entered once";
    pWorker->SetPosition(10.0f, 0.0f, 10.0f);
    pWorker->UpdateCurrentArea(0.1f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pWorker->m_Logs, std::vector<std::string>({strIn, strOut}));

    // Admitted first: keeps "Speed" and is not in the area, so nothing to report.
    pWorker->m_Logs.clear();
    pArea->SetAdmissionCount(1);
    pWorker->SetPosition(0.0f, 0.0f, 0.0f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_TRUE(pWorker->m_Logs.empty());
    // Without texts nothing is written either way.
    pArea->SetAdmissionCount(0);
    for (int i = 0; i < 4; ++i)
        pWorker->SetStatusText(k + i, "");
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_TRUE(pWorker->IsInArea());
    pWorker->SetPosition(10.0f, 0.0f, 10.0f);
    pWorker->UpdateCurrentArea(0.1f);
    EXPECT_FALSE(pWorker->IsInArea());
    EXPECT_TRUE(pWorker->m_Logs.empty());
}

namespace
{
// A cart that its driver, and nobody else, drives.
class CHomeCart : public CGLElement
{
public:
    bool IsDrivenBy(CGLElement* pDriver) override { return pDriver == m_pDriver; }
    CGLElement* m_pDriver = nullptr;
};
} // namespace

// Home is the home pose; a worker driving a cart takes the cart there, one riding along gets the
// home in the cart's frame. Every way the worker ends on its home floor.
TEST(WorkerServices, PlaceAtHomeOnFootDrivingAndRidingAlong)
{
    enum
    {
        ON_FOOT,
        DRIVING,
        ALONG
    };
    for (const int nCase : {ON_FOOT, DRIVING, ALONG})
    {
        CHomeCart cart; // outlives the worker attached to it
        cart.SetPosition(4.0f, 0.0f, 2.0f);
        CGLInstructionListMan w;
        w.SetPosition(7.0f, 0.0f, 7.0f);
        w.SetHomePosition(3.0f, 0.0f, 5.0f, 0.0f, 90.0f, 0.0f, 1);
        if (nCase != ON_FOOT)
        {
            w.SetAttached(1);
            w.SetAttachedTo(&cart);
            if (nCase == DRIVING)
                cart.m_pDriver = &w;
        }
        w.PlaceAtHome();
        EXPECT_EQ(w.GetFloorField(), 1) << nCase;
        if (nCase == DRIVING)
        {
            EXPECT_FLOAT_EQ(cart.GetPositionX(), 3.0f);
            EXPECT_FLOAT_EQ(cart.GetPositionY(), 5.0f);
            EXPECT_FLOAT_EQ(cart.GetRotationZ(), 90.0f);
            EXPECT_FLOAT_EQ(w.GetPositionX(), 7.0f) << "the driver stays where it sits";
            continue;
        }
        const float fx = nCase == ALONG ? -1.0f : 3.0f, fy = nCase == ALONG ? 3.0f : 5.0f;
        EXPECT_NEAR(w.GetPositionX(), fx, 1e-4f) << nCase;
        EXPECT_NEAR(w.GetPositionY(), fy, 1e-4f) << nCase;
        EXPECT_FLOAT_EQ(w.GetRotationZ(), 90.0f);
        EXPECT_FLOAT_EQ(cart.GetPositionX(), 4.0f) << "a cart ridden along stays";
    }
}

// The report of what a delivery took: per product before, the amount after (matched in the
// first 32 characters) and what is left; a product missing after has taken 0.
TEST(WorkerElement, ProductAmountListMatchesCodesInTheirFirst32Characters)
{
    const std::string strLong(32, 'L');
    auto add = [](CObList& list, const std::string& strProduct, int nAmount)
    {
        auto* p = new CProductAmountInfo;
        p->m_strProduct = strProduct;
        p->m_nAmount = nAmount;
        list.AddTail(p);
    };
    CObList source, done, out;
    add(source, "APPLE", 10);
    add(source, strLong + "-first", 7);
    add(source, "PEAR", 4);
    add(done, strLong + "-other", 5); // same product in its first 32 characters
    add(done, "APPLE", 3);
    add(done, "APPLE", 9);       // only the first record of a product counts
    source.AddTail(new CObList); // not a product record: passed over
    EXPECT_EQ(CGLInstructionListMan::BuildProductAmountList(source, done, out), 1);
    struct SRow
    {
        std::string strProduct;
        int nAmount, nRemainder;
    };
    const std::vector<SRow> expected = {{"APPLE", 3, 7}, {strLong, 5, 2}, {"PEAR", 0, 4}};
    ASSERT_EQ(out.GetCount(), expected.size());
    std::size_t i = 0;
    for (const CObject* p : out)
    {
        const auto& row = *dynamic_cast<const CProductAmountInfo*>(p);
        EXPECT_EQ(row.m_strProduct, expected[i].strProduct) << i;
        EXPECT_EQ(row.m_nAmount, expected[i].nAmount) << i;
        EXPECT_EQ(row.m_nRemainder, expected[i].nRemainder) << i;
        ++i;
    }
    EXPECT_EQ(CGLInstructionListMan::FindProductAmount(done, "PEAR"), 0);
    EXPECT_EQ(CGLInstructionListMan::FindProductAmount(done, strLong + "x"), 5);
    for (CObList* pList : {&source, &done, &out})
    {
        for (CObject* p : *pList)
            delete p;
        pList->RemoveAll();
    }
}

TEST(WorkerElement, FloorPlaneVectorsAndTheFootOnASegment)
{
    const CPoint2D a{1.0, 2.0}, b{3.0, -1.0};
    EXPECT_DOUBLE_EQ(Vec2Dot(a, b), 1.0);
    EXPECT_DOUBLE_EQ(Vec2Cross(a, b), -7.0);
    EXPECT_DOUBLE_EQ(Vec2Add(a, b).x, 4.0);
    EXPECT_DOUBLE_EQ(Vec2Sub(a, b).y, 3.0);
    EXPECT_DOUBLE_EQ(Vec2Scale(2.0, a).y, 4.0);
    EXPECT_DOUBLE_EQ(Vec2Length(Vec2FromFloats(3.0f, 4.0f)), 5.0);
    EXPECT_DOUBLE_EQ(Vec2Distance(a, b), std::sqrt(13.0));

    struct SCase
    {
        CPoint2D p, s0, s1;
        double dDistance;
        int nSide; // of p to the line s0 -> s1
    };
    const SCase cases[] = {
        {{1.0, 2.0}, {0.0, 0.0}, {4.0, 0.0}, 2.0, 1},   // foot inside, left of the line
        {{2.0, -3.0}, {0.0, 0.0}, {4.0, 0.0}, 3.0, -1}, // right of it
        {{0.0, 0.0}, {0.0, 0.0}, {4.0, 0.0}, 0.0, 0},   // at the first end (t = 0)
        {{4.0, 1.0}, {0.0, 0.0}, {4.0, 0.0}, 1.0, 1},   // foot at the second end (t = 1)
        {{-0.5, 1.0}, {0.0, 0.0}, {4.0, 0.0}, -1.0, 1}, // before the segment
        {{4.5, 0.0}, {0.0, 0.0}, {4.0, 0.0}, -1.0, 0},  // beyond it, on the line
        {{1.0, 1.0}, {2.0, 2.0}, {2.0, 2.0}, -1.0, 0},  // a segment of no length
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_DOUBLE_EQ(DistanceToSegment(c.p, c.s0, c.s1), c.dDistance);
        EXPECT_EQ(SideOfLine(c.s0, c.s1, c.p), c.nSide);
    }
}

// The riding camera's eye per form, with the three scales told apart ("X" 2, "Y" 3, "Z" 5).
TEST(WorkerElement, CameraEyeByForm)
{
    struct SCase
    {
        int nForm;
        float x, h, d, fTurn;
    };
    const SCase cases[] = {
        {0, 0.0f, 1.885f * 3, 0.0f, -90.0f},
        {1, 0.0f, 2.155f * 3, -0.2f, -90.0f},
        {3, -0.13f * 2, 2.0f * 3, -0.95f, -90.0f},
        {4, 0.0f, 2.06f * 3, 0.0f, 90.0f},
        {6, 0.0f, 1.885f * 3, -0.6f * 3, -90.0f},
        {8, 0.0f, 2.0f, -0.5f * 5, -90.0f},
        {101, -0.25f * 2, 2.36f * 3, -1.405f * 5, -90.0f},
        {103, 0.0f, 2.155f * 3, 0.1f * 5, 90.0f},
        {104, 0.0f, 2.57f * 3, -0.7f * 5, -90.0f},
        {21, 0.0f, 1.885f * 3, 0.0f, -90.0f},
    };
    for (const SCase& c : cases)
    {
        CGLInstructionListMan w;
        w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(c.nForm));
        w.SetXScale(2.0f);
        w.SetYScale(3.0f);
        w.SetZScale(5.0f);
        float x = 9.0f, h = 9.0f, d = 9.0f, rx = 9.0f, rz = 9.0f, ry = 9.0f;
        w.GetDefaultCameraPose(&x, &h, &d, &rx, &rz, &ry);
        EXPECT_FLOAT_EQ(x, c.x) << c.nForm;
        EXPECT_FLOAT_EQ(h, c.h) << c.nForm;
        EXPECT_FLOAT_EQ(d, c.d) << c.nForm;
        EXPECT_FLOAT_EQ(rx, 0.0f) << c.nForm;
        EXPECT_FLOAT_EQ(rz, c.fTurn) << c.nForm;
        EXPECT_FLOAT_EQ(ry, 0.0f) << c.nForm;
    }
}

// A job template with its switch on carries at BoxPosition for every form, the given height
// taken off; switched off, or without its object, the form decides again.
TEST(WorkerElement, JobTemplateCarriesAtTheBoxPosition)
{
    CGLInstructionListMan w;
    w.SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(1));
    w.SetBoxPositionX(0.3f);
    w.SetBoxPositionY(1.0f);
    w.SetBoxPositionZ(0.7f);
    float x = 0.0f, h = 0.25f, d = 0.0f;
    w.GetCarryPoint(x, h, d);
    const float fFormHeight = h, fFormDepth = d;
    struct SCase
    {
        bool bObject;
        int nSwitch;
        bool bTemplate;
    };
    for (const SCase& c : {SCase{true, 1, true}, SCase{true, 0, false}, SCase{false, 1, false}})
    {
        w.SetJobTemplate("JOB", c.bObject ? new CGL3DSGraphic : nullptr, c.nSwitch,
                         {1, 2, 3, 4, 5, 6});
        x = 0.0f, h = 0.25f, d = 0.0f;
        w.GetCarryPoint(x, h, d);
        EXPECT_FLOAT_EQ(x, c.bTemplate ? 0.3f : 0.0f) << c.nSwitch << c.bObject;
        EXPECT_FLOAT_EQ(h, c.bTemplate ? 0.75f : fFormHeight) << c.nSwitch << c.bObject;
        EXPECT_NEAR(d, c.bTemplate ? 0.7f : fFormDepth, 1e-6) << c.nSwitch << c.bObject;
    }
    EXPECT_EQ(w.GetModelFileName(), "JOB");
    EXPECT_EQ(w.GetUseModel(), 1);
    EXPECT_FLOAT_EQ(w.GetModelPlacement()[5], 6.0f);
    // Half the held load's length ahead, as for any carry point.
    w.SetJobTemplate("", new CGL3DSGraphic, 1, {});
    CGLBox box;
    box.SetLength(0.8f);
    w.GiveLoad(&box, 2);
    x = 0.0f, h = 0.25f, d = 0.0f;
    w.GetCarryPoint(x, h, d);
    EXPECT_NEAR(d, 0.7f + 0.4f, 1e-6);
    w.OnElementDeleted(&box);
}
