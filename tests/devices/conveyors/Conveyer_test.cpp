#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "elements/LinkInfo.h"
#include "elements/TypeDefaults.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VectExpect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::vector<std::uint8_t> Store(CGLConveyer& conv)
{
    CArchive ar;
    conv.Serialize(ar);
    return ar.GetBuffer();
}

// The conveyor part of an old record, from the version on, with fixed recognisable values.
void WriteOldConveyerPart(CArchive& ar, int v,
                          const std::vector<std::int32_t>& aOldBranch = {1, 0, 7, 1})
{
    auto i = [&ar](int n) { ar << static_cast<std::int32_t>(n); };
    auto f = [&ar](float x) { ar << x; };
    i(v);
    if (v < 10)
    {
        f(0.5f); // speed
        i(5);    // old form code: plain frame, rollers
    }
    i(0); // legs
    i(0); // no subscriptions
    i(0); // no second messages
    if (v > 1)
    {
        i(1);
        f(10.0f);
    }
    if (v > 2)
    {
        i(1);
        f(0.7f);
        i(3);
        f(45.0f);
    }
    if (v > 3)
        i(9);
    if (v > 4)
        f(0.25f);
    if (v > 5)
        ar << std::string("GRP");
    if (v > 6)
    {
        ar << std::string("CH1");
        i(4);
    }
    if (v > 7)
        ar << std::string("P-1");
    if (v > 8)
        i(1);
    if (v > 9)
    {
        i(1);
        i(1);
        i(0);
        i(2);
        i(1);
        f(0.5f);
        if (v == 10)
            i(999); // the value only version 10 carries
        f(0.05f);   // work margin
    }
    if (v > 11)
    {
        i(2);
        i(3);
    }
    if (v > 13)
        i(1);
    if (v > 14)
    {
        i(1);
        i(2);
        f(1.0f);
        f(2.0f);
        f(3.0f);
    }
    if (v > 15)
        i(1);
    if (v > 16)
        ar << std::string("AREA");
    if (v > 17)
    {
        i(1);
        f(0.04f);
    }
    if (v > 18)
    {
        f(20.0f);
        i(1);
        CTimer().Serialize(ar);
    }
    if (v > 19)
        i(0);
    if (v == 21)
        ar.WriteValueArray(aOldBranch);
}

// An old record as stored: a current element record, then the conveyor part of version v.
std::vector<std::uint8_t> OldRecord(int v,
                                    const std::vector<std::int32_t>& aOldBranch = {1, 0, 7, 1})
{
    CGLConveyer source;
    CArchive ar;
    source.CGLElement::Serialize(ar);
    WriteOldConveyerPart(ar, v, aOldBranch);
    return ar.GetBuffer();
}

} // namespace

TEST(CGLConveyerModel, NewConveyorStartsWithItsInitialValuesAndNinePoints)
{
    CGLConveyer conv;
    EXPECT_FLOAT_EQ(conv.m_fLength, 2.0f);
    EXPECT_FLOAT_EQ(conv.m_fWidth, 0.4f);
    EXPECT_FLOAT_EQ(conv.m_fHeight, 0.7f);
    EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.8f);
    EXPECT_FLOAT_EQ(conv.m_fStopPosition, 1.0f);
    EXPECT_FLOAT_EQ(conv.GetWorkMargin(), 0.03f);
    EXPECT_FLOAT_EQ(conv.m_fLastStep, 2.0f);
    EXPECT_FLOAT_EQ(conv.m_fCycleTime, 1.0f);
    EXPECT_EQ(conv.GetPlcInterface()->GetCount(), 9);
    EXPECT_EQ(conv.GetBranchLogic().GetOwner(), &conv);
    EXPECT_FALSE(conv.GetBranchLogic().IsFirstInUse());
}

TEST(CGLConveyerModel, TwoPointConstructorLaysTheCarryingSurfaceThroughBothPoints)
{
    struct
    {
        float x1, y1, z1, x2, y2, z2;
    } const aCases[] = {
        {0, 0, 1, 3, 0, 1},       // along X at height 1
        {1, 1, 0.7f, 1, 4, 0.7f}, // along the depth axis
        {0, 0, 0.5f, 4, 0, 1.5f}, // rising
        {2, 2, 1, -1, 5, 0.4f},   // falling, diagonal
    };
    CGLConveyer reference;
    reference.SetWidth(0.6f);
    reference.SetHeight(0.5f);
    reference.SetConveyerSpeed(0.3f);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.x2);
        CGLConveyer conv(&reference, c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, "LINK", 7, nullptr);
        const float fLength =
            std::sqrt((c.x2 - c.x1) * (c.x2 - c.x1) + (c.y2 - c.y1) * (c.y2 - c.y1) +
                      (c.z2 - c.z1) * (c.z2 - c.z1));
        EXPECT_NEAR(conv.m_fLength, fLength, 1e-4);
        EXPECT_FLOAT_EQ(conv.m_fWidth, 0.6f);
        EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.3f);
        EXPECT_NEAR(conv.m_fStopPosition, fLength / 2.0f, 1e-4);
        float x = 0, z = 0, y = 0;
        ASSERT_TRUE(conv.GetInletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, c.x1, 1e-4);
        EXPECT_NEAR(y, c.y1, 1e-4);
        EXPECT_NEAR(z, c.z1, 1e-4);
        ASSERT_TRUE(conv.GetOutletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, c.x2, 1e-4);
        EXPECT_NEAR(y, c.y2, 1e-4);
        EXPECT_NEAR(z, c.z2, 1e-4);
    }

    // The heading is the angle between the X axis and the floor projection, signed so that the
    // turn (+X towards -Y) carries the X axis onto the end point; the turn is loaded into the
    // global axes, which keep it after the construction. Towards (3, -4): +53.13 degrees; towards
    // (3, 4) the turn by +53.13 misses the end point, so the heading is -53.13.
    for (const float fEndY : {-4.0f, 4.0f})
    {
        SCOPED_TRACE(fEndY);
        CGLConveyer conv(&reference, 0, 0, 1, 3, fEndY, 1, "LINK", 8, nullptr);
        EXPECT_NEAR(conv.m_fRotationZ, fEndY < 0.0f ? 53.130102f : -53.130102f, 1e-4);
        ExpectVectNear(GlobalAxisX, 0.6, 0.8, 0.0, 1e-12);
        ExpectVectNear(GlobalAxisY, -0.8, 0.6, 0.0, 1e-12);
        ExpectVectNear(GlobalAxisZ, 0.0, 0.0, 1.0, 0.0);
    }
    ResetGlobalAxes();
}

// A conveyor that links two elements takes the distance as its length and its stop position in
// the middle; its last step stays at the initial length of a new conveyor, as on one placed and
// lengthened, and is saved so.
TEST(CGLConveyerModel, AJoiningConveyorKeepsTheInitialLastStep)
{
    CConveyerModel model;
    CGLConveyer* pA = model.AddConveyer("A");
    CGLConveyer* pB = model.AddConveyer("B");
    pB->SetPositionX(7.0f);
    auto* pJoin = dynamic_cast<CGLConveyer*>(pA->ConnectWithConveyor(pB, 0, 0));
    ASSERT_NE(pJoin, nullptr);
    EXPECT_NEAR(pJoin->GetLength(), 5.0f, 1e-5);
    EXPECT_NEAR(pJoin->m_fStopPosition, 2.5f, 1e-5);
    EXPECT_FLOAT_EQ(pJoin->GetCarriedOverDistance(), 2.0f);
    CGLConveyer copy;
    CArchive in(Store(*pJoin));
    copy.Serialize(in);
    EXPECT_FLOAT_EQ(copy.GetCarriedOverDistance(), 2.0f);
    // The record brought its linked elements along: they are cut apart and deleted here.
    std::vector<CObject*> loaded = in.GetLoadedObjects();
    loaded.push_back(&copy);
    for (CObject* p : loaded)
        if (auto* e = dynamic_cast<CGLElement*>(p))
        {
            e->m_pNextDevice = e->m_pPreviousDevice = e->m_pParentDevice = nullptr;
            for (CLinkInfo* pInfo : e->m_ConnectionList)
                pInfo->m_pElement = nullptr;
        }
    loaded.pop_back();
    for (CObject* p : loaded)
        if (!in.IsClaimed(p))
            delete p;
}

// What the property pages show, in their order, and the names outside systems and instruction
// lines reach a conveyor's values by, with their kinds.
TEST(CGLConveyerModel, PropertyPagesAndNamedValuesListTheConveyorsSettingsInOrder)
{
    CGLConveyer conv;
    CPropertyList page;
    conv.GetStandardProperties(page);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : page)
        names.push_back(p->GetName());
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "Dimention",     "Position",       "Rotate",      "WorkMargin", "ElevationAngle",
                  "Color1",        "Color2",         "Color3",      "Speed",      "Power",
                  "Lock",          "Visible",        "Form",        "Form2",      "Form3",
                  "Layer",         "Floor",          "Translucent", "Arrow",      "Legs",
                  "BeltType",      "IOMarkVisible",  "TMCall",      "CutLength",  "JobRequestGroup",
                  "InputRotation", "FullCountCheck", "SectionType"}));
    auto children = [&page](const char* pszGroup)
    {
        std::vector<std::string> out;
        const int n = page.Find(pszGroup);
        if (n < 0)
            return out;
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(page.GetAt(n)))
            for (CGLElementParamProperty* p : pGroup->GetChildren())
                out.push_back(p->GetName());
        return out;
    };
    EXPECT_EQ(children("ElevationAngle"), (std::vector<std::string>{"Input", "Output"}));
    EXPECT_EQ(children("TMCall"), (std::vector<std::string>{"Count", "FirstCall"}));
    EXPECT_EQ(children("CutLength"), (std::vector<std::string>{"Mode", "Length"}));
    EXPECT_EQ(children("FullCountCheck"), (std::vector<std::string>{"Count", "Enable", "Time"}));
    EXPECT_EQ(children("SectionType"), (std::vector<std::string>{"Enable", "Count"}));

    std::vector<std::string> named;
    for (CGLElementParamProperty* p : GetClassProperties(&conv))
        named.push_back(std::string(p->GetName()) + ":" + PropertyKindName(p));
    EXPECT_EQ(named, (std::vector<std::string>{"PositionX:length",
                                               "PositionY:length",
                                               "PositionZ:length",
                                               "RotationX:float",
                                               "RotationY:float",
                                               "RotationZ:float",
                                               "Length:length",
                                               "Height:length",
                                               "Width:length",
                                               "Power:bool",
                                               "Lock:bool",
                                               "Visible:bool",
                                               "Color1R:float",
                                               "Color1G:float",
                                               "Color1B:float",
                                               "Color2R:float",
                                               "Color2G:float",
                                               "Color2B:float",
                                               "Form:int",
                                               "Layer:int",
                                               "Legs:bool",
                                               "Arrow:bool",
                                               "Speed:speed",
                                               "GroupNo:int",
                                               "ConveyerBoxCount:int",
                                               "CutLength:length",
                                               "JobRequestGrp:text",
                                               "ChuteNo:text",
                                               "CutLengthMode:int",
                                               "InputRotation:bool",
                                               "InputRotationAngle:float",
                                               "BoxCountFlg:bool",
                                               "BoxCountDef:int"}));
}

// The property-list export gives a conveyor two lines: the common values it keeps (no third
// colour), then its own, each as name and text; the layer as eight digits, switches as words and
// the speed in metres per second.
TEST(CGLConveyerModel, PropertyExportSplitsTheCommonValuesFromTheConveyorsOwn)
{
    CGLConveyer conv;
    conv.m_strName = "CONV_1";
    conv.SetLayer(5u);
    conv.SetConveyerSpeed(0.5f);
    conv.SetLegs(0);
    std::string strGlobal, strLocal;
    BuildPropertyLines(&conv, strGlobal, strLocal);
    // Names and texts of the pairs after the given number of leading fields.
    auto pairs = [](const std::string& strLine, std::size_t nLead)
    {
        std::vector<std::string> fields;
        std::size_t nStart = 0;
        for (std::size_t n = strLine.find(", "); n != std::string::npos;
             nStart = n + 2, n = strLine.find(", ", nStart))
            fields.push_back(strLine.substr(nStart, n - nStart));
        fields.push_back(strLine.substr(nStart));
        std::vector<std::pair<std::string, std::string>> out;
        for (std::size_t i = nLead; i + 1 < fields.size(); i += 2)
            out.emplace_back(fields[i], fields[i + 1]);
        return out;
    };
    ASSERT_EQ(strGlobal.rfind("CONV_1, GLOBAL, Class_name, CGLConveyer, ", 0), 0u) << strGlobal;
    std::vector<std::string> globalNames;
    for (const auto& [strName, strText] : pairs(strGlobal, 4))
        globalNames.push_back(strName);
    EXPECT_EQ(globalNames, (std::vector<std::string>{
                               "PositionX", "PositionY", "PositionZ", "RotationX", "RotationY",
                               "RotationZ", "Length",    "Height",    "Width",     "Power",
                               "Lock",      "Visible",   "Color1R",   "Color1G",   "Color1B",
                               "Color2R",   "Color2G",   "Color2B",   "Form",      "Layer"}));
    EXPECT_EQ(pairs(strGlobal, 4).back().second, "00000101");

    ASSERT_EQ(strLocal.rfind("CONV_1, LOCAL, ", 0), 0u) << strLocal;
    const auto local = pairs(strLocal, 2);
    std::vector<std::string> localNames;
    for (const auto& [strName, strText] : local)
        localNames.push_back(strName);
    EXPECT_EQ(localNames, (std::vector<std::string>{
                              "Legs", "Arrow", "Speed", "GroupNo", "ConveyerBoxCount", "CutLength",
                              "JobRequestGrp", "ChuteNo", "CutLengthMode", "InputRotation",
                              "InputRotationAngle", "BoxCountFlg", "BoxCountDef"}));
    ASSERT_GE(local.size(), 3u);
    EXPECT_EQ(local[0].second, "FALSE");
    EXPECT_EQ(local[1].second, "TRUE");
    EXPECT_EQ(local[2].second, "0.5"); // metres per second, whatever the display unit
}

TEST(CGLConveyerModel, TypeDefaultsComeFromTheConveyerSectionUnlessCtrlIsHeld)
{
    CTempProfile profile;
    {
        CGLConveyer conv; // no file yet: it is created with the whole section
    }
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[Conveyer]"), std::string::npos);
    // Every key of the section, in the order a conveyor reads them.
    std::vector<std::string> keys;
    {
        std::istringstream in(strText);
        for (std::string strLine; std::getline(in, strLine);)
            if (strLine.find('=') != std::string::npos)
                keys.push_back(strLine.substr(0, strLine.find('=')));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Speed", "Length", "Height", "Width", "Color_1_Red",
                                              "Color_1_Green", "Color_1_Blue", "Color_2_Red",
                                              "Color_2_Green", "Color_2_Blue", "Color_3_Red",
                                              "Color_3_Green", "Color_3_Blue", "Form_1", "Form_2",
                                              "Form_3", "Arrow", "Legs"}));
    EXPECT_NE(strText.find("Speed=48.000000"), std::string::npos);
    EXPECT_NE(strText.find("Length=2.000000"), std::string::npos);
    EXPECT_NE(strText.find("Form_1=1"), std::string::npos);
    EXPECT_NE(strText.find("Legs=TRUE"), std::string::npos);

    std::ofstream(profile.m_strPath) << "[Conveyer]\nSpeed=30\nLength=3.5\nForm_2=3\nLegs=FALSE\n";
    {
        CGLConveyer conv;
        EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.5f); // 30 m/min
        EXPECT_FLOAT_EQ(conv.m_fLength, 3.5f);
        EXPECT_EQ(conv.m_nForm2, 2); // counted from 1 in the file
        EXPECT_EQ(conv.m_bLegs, 0);
    }
    const std::string strBefore = profile.Read();
    auto previous = SetCtrlKeyStateProvider([] { return true; });
    {
        CGLConveyer conv;
        EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.8f);
        EXPECT_FLOAT_EQ(conv.m_fLength, 2.0f);
    }
    EXPECT_EQ(profile.Read(), strBefore);
    // Nor is a missing file made while Ctrl is held.
    std::filesystem::remove(profile.m_strPath);
    {
        CGLConveyer conv;
        EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.8f);
    }
    SetCtrlKeyStateProvider(previous);
    EXPECT_FALSE(std::filesystem::exists(profile.m_strPath));
}

// A switch that the kind's section lacks is filled in with the key's fixed default, not with the
// reading element's own value, and the element keeps its value: "Arrow" and "Legs" are TRUE,
// a merge's "MergePointRotation" is FALSE.
// Values a new conveyor takes from the file, and the texts saving its defaults writes back: the
// speed in metres per minute, colours in 255ths, forms from 1, "TRUE" in any letter case.
TEST(CGLConveyerModel, TypeDefaultsReadAndSavedInTheirFileForms)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath)
        << "[Conveyer]\nSpeed=30.000000\nColor_1_Red=127\nForm_1=1\nForm_2=0\nArrow=True\n"
           "Legs=1\n";
    CGLConveyer conv;
    EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(conv.GetColor1R(), 127.0f / 255.0f);
    EXPECT_EQ(conv.GetForm(), 0);
    EXPECT_EQ(conv.m_nForm2, -1);
    EXPECT_EQ(conv.GetShowMark1(), 1);
    EXPECT_EQ(conv.m_bLegs, 0); // "1" is not "TRUE"
    conv.m_nForm2 = 0;
    conv.ExchangeProfileDefaults(1); // what saving the selection's defaults runs
    for (const char* pszLine :
         {"Speed=30.000000", "Color_1_Red=127", "Form_1=1", "Form_2=1", "Arrow=TRUE", "Legs=FALSE"})
        EXPECT_NE(profile.Read().find(pszLine), std::string::npos) << pszLine;
}

TEST(CGLConveyerModel, AMissingSwitchKeyGetsItsFixedDefaultAndTheElementKeepsItsValue)
{
    CTempProfile profile;
    auto previous = SetCtrlKeyStateProvider([] { return true; }); // made without the defaults
    CGLConveyer conv;
    CGLMergeConveyer merge;
    SetCtrlKeyStateProvider(previous);
    conv.SetLegs(0);
    conv.SetShowMark1(0);
    merge.SetLegs(0);
    merge.SetShowMark1(0);
    merge.SetMergePointRotation(1);
    std::ofstream(profile.m_strPath) << "[Conveyer]\nSpeed=30\n";
    conv.ExchangeProfileDefaults(0);  // what a new element's initialisation runs
    merge.ExchangeProfileDefaults(0); // its section is missing: every key is absent
    const std::string strText = profile.Read();
    const std::size_t nMerge = strText.find("[R_MergeConveyer]");
    ASSERT_NE(nMerge, std::string::npos) << strText;
    const std::string strConveyer = strText.substr(0, nMerge), strMerge = strText.substr(nMerge);
    struct SCase
    {
        const std::string* pSection;
        const char* pszLine;
    };
    for (const SCase& c : {SCase{&strConveyer, "Arrow=TRUE"}, SCase{&strConveyer, "Legs=TRUE"},
                           SCase{&strMerge, "Arrow=TRUE"}, SCase{&strMerge, "Legs=TRUE"},
                           SCase{&strMerge, "MergePointRotation=FALSE"}})
        EXPECT_NE(c.pSection->find(c.pszLine), std::string::npos) << c.pszLine << "\n" << strText;
    EXPECT_FLOAT_EQ(conv.GetConveyerSpeed(), 0.5f); // a present key is taken
    EXPECT_EQ(conv.m_bLegs, 0);
    EXPECT_EQ(conv.GetShowMark1(), 0);
    EXPECT_EQ(merge.m_bLegs, 0);
    EXPECT_EQ(merge.GetMergePointRotation(), 1);
}

// The program runs under the user's locale; texts of rule rows and properties keep the point.
TEST(CGLConveyerModel, NumbersInTextsReadTheSameUnderADecimalCommaLocale)
{
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        QOREMU_END_TEST_MISSING(locale.GetReason());
    EXPECT_FLOAT_EQ(CGLConveyer::TextToFloat("1.5"), 1.5f);
    EXPECT_EQ(CGLConveyer::FormatFloat(2.25f), "2.250000");
    CGLConveyer conv;
    const std::string strTimer = LoadResourceString(850);
    EXPECT_TRUE(conv.TestPassTimerCondition({"", "", strTimer, "<", "0.5"})); // 0 s < 0.5 s
    EXPECT_FALSE(conv.TestPassTimerCondition({"", "", strTimer, ">=", "0.5"}));
}

TEST(CGLConveyerModel, RecordRoundTripsByteForByte)
{
    CGLConveyer conv;
    conv.m_strName = "C1";
    conv.SetCutLength(0.4f);
    conv.SetChuteNo("CHUTE-9");
    conv.m_nInputForm = 2;
    conv.m_fPusherReach = 0.3f;
    conv.m_dwConveyerFlags = CONVEYER_FLAG_STOP_ON_RULES;
    auto* pRow = new CStringArray;
    pRow->m_aTexts = {"USE_BUNKI", "3", "x"};
    conv.m_BranchRuleRows.push_back(pRow);
    conv.SetPlcPoint(1000013, "押し出し", "D100", 0);
    auto* pSub = new CMessage;
    pSub->SetCommand("SetReportEvent");
    pSub->SetEventName("ArrivedBox");
    pSub->SetOriginName("P");
    conv.ExecuteCommand(pSub);

    const std::vector<std::uint8_t> aFirst = Store(conv);
    CGLConveyer copy;
    CArchive in(aFirst);
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(Store(copy), aFirst);
    EXPECT_EQ(copy.GetSubscriptions().size(), 1u);
    ASSERT_EQ(copy.GetBranchRuleRows().size(), 1u);
    EXPECT_EQ(copy.GetPlcInterface()->GetPLCValue(1000013), 0u);
}

TEST(CGLConveyerModel, ASubscriptionsParameterAndConditionOfAnyVersionWordRead)
{
    // A kept subscription's parameter and condition records have one layout: a conveyor whose
    // record carries another version word in them opens with the subscription as it was.
    for (const std::int32_t nWord : {0, 2, 9})
    {
        SCOPED_TRACE(nWord);
        CGLConveyer conv;
        conv.m_strName = "C1";
        auto* pSub = new CMessage;
        pSub->SetCommand("SetReportEvent");
        pSub->SetEventName("ConditionChange");
        pSub->SetOriginName("P");
        pSub->SetStringParam("Reply", "Rack 7");
        pSub->AddIntReportCondition("Count", ">=", 2);
        conv.ExecuteCommand(pSub);
        ASSERT_EQ(conv.GetSubscriptions().size(), 1u);
        CMessage* pKept = conv.GetSubscriptions()[0];
        CArchive param;
        pKept->FindParam("Reply")->Serialize(param);
        MessagePos pos = pKept->GetFirstConditionPosition();
        std::string_view strName;
        CMessageReportCondition* pCondition = nullptr;
        pKept->GetNextCondition(pos, strName, pCondition);
        ASSERT_NE(pCondition, nullptr);
        CArchive condition;
        pCondition->Serialize(condition);

        std::vector<std::uint8_t> aBytes = Store(conv);
        for (const CArchive* pRecord : {&param, &condition})
        {
            const std::vector<std::uint8_t>& aRecord = pRecord->GetBuffer();
            auto it = std::search(aBytes.begin(), aBytes.end(), aRecord.begin(), aRecord.end());
            ASSERT_NE(it, aBytes.end());
            for (int i = 0; i < 4; ++i)
                it[i] = static_cast<std::uint8_t>(nWord >> (8 * i));
        }
        CGLConveyer copy;
        CArchive in(aBytes);
        ASSERT_NO_THROW(copy.Serialize(in));
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        ASSERT_EQ(copy.GetSubscriptions().size(), 1u);
        CMessage* pRead = copy.GetSubscriptions()[0];
        EXPECT_EQ(pRead->GetStringParam("Reply"), "Rack 7");
        EXPECT_EQ(pRead->GetConditionCount(), 1);
        pos = pRead->GetFirstConditionPosition();
        pRead->GetNextCondition(pos, strName, pCondition);
        ASSERT_NE(pCondition, nullptr);
        EXPECT_EQ(strName, "Count");
        EXPECT_EQ(pCondition->GetOperator(), ">=");
        EXPECT_EQ(pCondition->GetValue().GetInt(), 2);
    }
}

TEST(CGLConveyerModel, OldRecordsReadTheirItemsAndLeaveTheRestAtTheInitialValues)
{
    {
        SCOPED_TRACE("v4: old form code 5");
        CGLConveyer conv;
        CArchive in(OldRecord(4));
        conv.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(conv.m_nForm, 0);
        EXPECT_EQ(conv.m_nForm2, 2);
        EXPECT_FLOAT_EQ(conv.m_fSpeed, 0.5f);
        EXPECT_EQ(conv.m_nGroupNo, 9);
        EXPECT_FLOAT_EQ(conv.m_fStopRotationAngle, 45.0f);
        EXPECT_FLOAT_EQ(conv.m_fCutLength, 0.0f); // not in a v4 record
        EXPECT_FLOAT_EQ(conv.m_fColor3R, 0.8f);   // older than 13: Color3 (0.8, 0, 0)
        EXPECT_FLOAT_EQ(conv.m_fColor3G, 0.0f);
    }
    {
        SCOPED_TRACE("v10 carries one more value than v11");
        for (int v : {10, 11})
        {
            CGLConveyer conv;
            CArchive in(OldRecord(v));
            conv.Serialize(in);
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_FLOAT_EQ(conv.GetWorkMargin(), 0.05f);
            EXPECT_FLOAT_EQ(conv.m_fHoldTime, 0.5f);
        }
    }
    {
        // The first value switches branching on, the fourth the stop on the rules; the third
        // is the row's count. No branch logic follows the array in such a record.
        struct
        {
            std::vector<std::int32_t> aValues;
            std::uint32_t dwFlags;
            const char* pszCount;
        } const aCases[] = {
            {{1, 0, 7, 1}, CONVEYER_FLAG_BRANCHING | CONVEYER_FLAG_STOP_ON_RULES, "7"},
            {{1, 0, 4, 0}, CONVEYER_FLAG_BRANCHING, "4"},
            {{0, 1, 2, 1}, CONVEYER_FLAG_STOP_ON_RULES, "2"},
        };
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(testing::Message() << "v21: the old branch array " << c.pszCount);
            CGLConveyer conv;
            CArchive in(OldRecord(21, c.aValues));
            conv.Serialize(in);
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_EQ(conv.m_dwConveyerFlags, c.dwFlags);
            ASSERT_EQ(conv.GetBranchRuleRows().size(), 1u);
            const auto& row = conv.GetBranchRuleRows()[0]->m_aTexts;
            ASSERT_EQ(row.size(), 3u);
            EXPECT_EQ(row[0], "USE_BUNKI");
            EXPECT_EQ(row[1], c.pszCount);
            EXPECT_EQ(row[2], "0 的时侯，通过"); // the rule text of string 12139
            EXPECT_FALSE(conv.GetBranchLogic().IsFirstInUse());
        }
    }
    {
        SCOPED_TRACE("v12 is written back as v27 with the later items at their initial values");
        CGLConveyer conv;
        CArchive in(OldRecord(12));
        conv.Serialize(in);
        const std::vector<std::uint8_t> aStored = Store(conv);
        CGLConveyer fresh;
        CArchive in2(aStored);
        fresh.Serialize(in2);
        EXPECT_EQ(in2.GetBytesLeft(), 0u);
        EXPECT_EQ(fresh.m_nVersion, 27);
        EXPECT_EQ(fresh.m_nTMCallCount, 3);
        EXPECT_EQ(fresh.m_bIOMarkVisible, 0);
        EXPECT_EQ(fresh.m_strWorkArea, "");
        EXPECT_FLOAT_EQ(fresh.m_fFullCountTime, 10.0f);
        EXPECT_EQ(fresh.GetPlcInterface()->GetCount(), 9);
    }
}

// Records before version 10 hold one form code for the frame and the carrying surface: codes up
// to 3 are the frame's form, 4 and 5 a plain frame with the second and third surface; any other
// code leaves both as they were.
TEST(CGLConveyerModel, OldFormCodesBecomeTheFormAndTheSurfaceForm)
{
    struct
    {
        int nVersion;
        int nCode;
        int nForm;
        int nForm2;
    } const aCases[] = {
        {9, 0, 0, 0}, {9, 2, 2, 0}, {9, 3, 3, 0}, {9, 4, 0, 1},
        {9, 5, 0, 2}, {5, 4, 0, 1}, {1, 3, 3, 0}, {9, 6, 0, 0}, // 6: the initial values stay
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "v" << c.nVersion << " code " << c.nCode);
        std::vector<std::uint8_t> aBytes = OldRecord(c.nVersion);
        // The code follows the version and the speed in the conveyor part.
        CArchive probe;
        CGLConveyer source;
        source.CGLElement::Serialize(probe);
        const std::size_t nAt = probe.GetBuffer().size() + 8;
        ASSERT_LE(nAt + 4, aBytes.size());
        for (int i = 0; i < 4; ++i)
            aBytes[nAt + i] = static_cast<std::uint8_t>(c.nCode >> (8 * i));
        CGLConveyer conv;
        CArchive in(aBytes);
        conv.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(conv.m_nForm, c.nForm);
        EXPECT_EQ(conv.m_nForm2, c.nForm2);
        EXPECT_FLOAT_EQ(conv.m_fSpeed, 0.5f);
    }
}

TEST(CGLConveyerModel, DamagedRecordThrowsAndLeavesNothingHalfBuilt)
{
    std::vector<std::uint8_t> aBytes = OldRecord(21);
    aBytes.resize(aBytes.size() - 6); // the branch array is cut short
    CGLConveyer conv;
    CArchive in(aBytes);
    EXPECT_THROW(conv.Serialize(in), CArchiveException);
    EXPECT_TRUE(conv.GetBranchRuleRows().empty());
}

// Plain conveyors take part in route searches: from the middle of one to the middle of the next
// and on through them, either way along the flow.
TEST(CGLConveyer, RoutesRunThroughPlainConveyorsBothWays)
{
    CConveyerModel model;
    CGLConveyer* pA = model.AddConveyer("A", 4.0f);
    CGLConveyer* pB = model.AddConveyer("B", 6.0f);
    CGLConveyer* pC = model.AddConveyer("C", 2.0f);
    auto* pMerge = model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, &model.m_doc));
    CConveyerModel::Link(pA, pB);
    CConveyerModel::Link(pB, pC);
    CConveyerModel::Link(pC, pMerge);

    struct
    {
        CGLElement* pFrom;
        CGLElement* pTo;
        bool bBackward;
        double dWant;
        CRouteList want;
    } const aCases[] = {
        {pA, pB, false, 5.0, {pA, pB}},
        {pB, pA, true, 5.0, {pB, pA}},
        {pA, pC, false, 9.0, {pA, pB, pC}},
        {pA, pMerge, false, -1.0, {pA, pB, pC, pMerge}}, // the merge keeps its own distances
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pFrom->GetName() + " to " + c.pTo->GetName());
        CPathFinder finder;
        CRouteList route;
        double dDistance = -1.0;
        ASSERT_TRUE(finder.FindRoute(c.pFrom, c.pTo, c.bBackward, dDistance, route));
        if (c.dWant >= 0.0)
            EXPECT_DOUBLE_EQ(dDistance, c.dWant);
        else
            EXPECT_GT(dDistance, 9.0);
        EXPECT_EQ(route, c.want);
    }
    // Against the flow there is no way forwards.
    CPathFinder finder;
    CRouteList route;
    double dDistance = -1.0;
    EXPECT_FALSE(finder.FindRoute(pB, pA, false, dDistance, route));
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(dDistance, -1.0);
}
