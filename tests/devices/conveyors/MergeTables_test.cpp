// The tables the merges and the decision point show the outside, each entry by name, in order:
// the class list a controller reads and sets by name (kind and value), the values a controller
// asks for by name, the type-defaults section an element writes, and its dimension handles'
// limits and fields.
#include "ConveyerTestKit.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "tests/support/NameLists.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace
{
struct SBranchingTables
{
    const char* pszName;
    std::function<CGLElement*()> make;
    std::string strClassList;    // "name kind value", every number a value of its own
    std::string strValues;       // EntrySpace, ChildCount and Power as GetValue answers them
    std::string strTypeDefaults; // the section as ExchangeProfileDefaults writes it
    std::string strLimits;       // "kind:lower..upper" of the dimension handles 1 to 16
    std::string strHandles;      // "kind=value" of the handles 7 to 10 and 15, each written first
};

CGLElement* MergeOfSide(int nSide)
{
    auto* p = new CGLMergeConveyer;
    p->SetRightLeft(nSide);
    return p;
}

CGLElement* DecisionPointOfSide(int nSide)
{
    auto* p = new CGLDecisionPointConveyer;
    p->SetRightLeft2(nSide);
    return p;
}

std::string ClassListLines(CGLElement& element)
{
    std::string str;
    for (CGLElementParamProperty* p : GetClassProperties(&element))
        str += p->GetName() + " " + PropertyKindName(p) + " " + p->ToString(&element, -1) + "\n";
    return str;
}

std::string ValueLines(CGLElement& element)
{
    std::string str;
    for (const char* psz : {"EntrySpace", "ChildCount", "Power", "NoSuchValue"})
    {
        CMessageParam param;
        const int n = element.GetValue(psz, param);
        str += std::string(psz) + " " + std::to_string(n) +
               (n ? " " + std::string(param.GetType()) + " " + param.GetString() : "") + "\n";
    }
    return str;
}

std::string LimitLine(CGLElement& element)
{
    std::string str;
    char sz[64];
    for (int nKind = 1; nKind <= 16; ++nKind)
    {
        std::snprintf(sz, sizeof sz, "%s%d:%g..%g", nKind > 1 ? " " : "", nKind,
                      element.GetDimensionOffset(nKind, 0), element.GetDimensionOffset(nKind, 1));
        str += sz;
    }
    return str;
}

// Each of the handles 7 to 10 and 15 written a value of its own inside its limits, then each
// read back, and the lengths and the angle of the type defaults the element then writes: a
// handle bound to another's field shows.
std::string HandleLine(CGLElement& element, const CTempProfile& profile)
{
    const int kinds[] = {7, 8, 9, 10, 15};
    for (int nKind : kinds)
        element.GetDimensionOffset2(1, nKind,
                                    element.GetDimensionOffset(nKind, 0) + 0.125f * nKind);
    std::string str;
    char sz[32];
    for (int nKind : kinds)
    {
        std::snprintf(sz, sizeof sz, "%s%d=%g", nKind > 7 ? " " : "", nKind,
                      element.GetDimensionOffset2(0, nKind, 0.0f));
        str += sz;
    }
    element.ExchangeProfileDefaults(1);
    std::istringstream in(profile.Read());
    for (std::string strLine; std::getline(in, strLine);)
    {
        const std::string strKey = strLine.substr(0, strLine.find('='));
        if (strKey.find("Length") != std::string::npos || strKey.find("Angle") != std::string::npos)
            str += "\n" + strLine.substr(0, strLine.find('\r'));
    }
    return str;
}

// The first rows of every class list here, the element's placement.
const std::string kPlacementRows = "PositionX length 4.25\n"
                                   "PositionY length 4.5\n"
                                   "PositionZ length 4.75\n"
                                   "RotationX float 5\n"
                                   "RotationY float 5.25\n"
                                   "RotationZ float 5.5\n";

// The element's rows after its length, as the merge, the decision point and the left/right
// merge list them.
const std::string kSizeAndLookRows = "Height length 6\n"
                                     "Width length 6.25\n"
                                     "Power bool TRUE\n"
                                     "Lock bool FALSE\n"
                                     "Visible bool TRUE\n"
                                     "Color1R float 6.5\n"
                                     "Color1G float 6.75\n"
                                     "Color1B float 7\n"
                                     "Color2R float 7.25\n"
                                     "Color2G float 7.5\n"
                                     "Color2B float 7.75\n"
                                     "Form int 0\n"
                                     "Layer int 00000001\n";

// The legs, the arrow and the speed, of the same three.
const std::string kDriveRows = "Legs bool TRUE\n"
                               "Arrow bool TRUE\n"
                               "Speed speed 8\n";

// The merge's rows after them, whatever its side.
const std::string kMergeRows = "BranchLength length 8.25\n"
                               "BranchAngle float 8.5\n"
                               "InputRotation bool FALSE\n"
                               "InputRotationAngle float 8.75\n"
                               "BranchInputRotation bool FALSE\n"
                               "BranchInputRotationAngle float 9\n"
                               "MergePointRotation bool FALSE\n"
                               "MergePointRotationAngle float 9.25\n"
                               "MergePriority int 0\n"
                               "MergeMainStopPointPosition length 9.5\n"
                               "MergeBranchStopPointPosition length 9.75\n"
                               "MergeMainSensorPointPosition length 10\n"
                               "MergeBranchSensorPointPosition length 10.25\n";

// The decision point's rows after the placement up to its side, and after it.
const std::string kDecisionPointRowsToSide = "BranchLength float 8.25\n"
                                             "Kakudo float 8.5\n";

const std::string kDecisionPointRowsAfterSide = "RotateBranchElementBox bool FALSE\n"
                                                "StationNumber int 98\n"
                                                "BranchSetupTime float 8.75\n"
                                                "InputRotation bool FALSE\n"
                                                "InputRotationAngle float 9\n"
                                                "BranchFlag bool FALSE\n"
                                                "BunkiKan int 2\n"
                                                "LogChildElementCount bool FALSE\n";

const std::string kMergeValues = "EntrySpace 1 FLOAT 0.000000\n"
                                 "ChildCount 1 FLOAT 0.000000\n"
                                 "Power 1 BOOL TRUE\n"
                                 "NoSuchValue 0\n";

const std::string kDecisionPointValues = "EntrySpace 1 FLOAT 5.750000\n"
                                         "ChildCount 1 INTEGER 0\n"
                                         "Power 1 BOOL TRUE\n"
                                         "NoSuchValue 0\n";

// The colours 1 and 2 of the merges' and the decision point's sections, and their forms, arrow
// and legs.
const std::string kColourKeys = "Color_1_Red=1657\r\n"
                                "Color_1_Green=1721\r\n"
                                "Color_1_Blue=1785\r\n"
                                "Color_2_Red=1848\r\n"
                                "Color_2_Green=1912\r\n"
                                "Color_2_Blue=1976\r\n";
const std::string kFormArrowAndLegsKeys = "Form_1=1\r\n"
                                          "Form_2=1\r\n"
                                          "Form_3=1\r\n"
                                          "Arrow=TRUE\r\n"
                                          "Legs=TRUE\r\n";

// The keys of a merge with a branch on one side, after its section line.
const std::string kOneSideMergeKeys = "Speed=480.000000\r\n"
                                      "StartLength=2.875000\r\n"
                                      "EndLength=2.875000\r\n"
                                      "Height=6.000000\r\n"
                                      "Width=6.250000\r\n"
                                      "BranchLength=8.250000\r\n"
                                      "Main_StopPosition=9.500000\r\n"
                                      "Branch_StopPosition=9.750000\r\n"
                                      "Main_SensorPosition=10.000000\r\n"
                                      "Branch_SensorPosition=10.250000\r\n"
                                      "BranchAngle=8.500000\r\n"
                                      "MergePointRotation=FALSE\r\n" +
                                      kColourKeys + kFormArrowAndLegsKeys;

// The decision point's keys after its section line, up to the weight of a second branch, and after
// it.
const std::string kDecisionPointKeysToWeights = "Speed=480.000000\r\n"
                                                "Ratio=FALSE\r\n"
                                                "StartLength=2.875000\r\n"
                                                "EndLength=2.875000\r\n"
                                                "Height=6.000000\r\n"
                                                "Width=6.250000\r\n"
                                                "BranchLength=8.250000\r\n"
                                                "BranchAngle=8.500000\r\n"
                                                "MainLine=1\r\n"
                                                "SubLine=1\r\n";

const std::string kDecisionPointKeysAfterWeights =
    "BranchRotation=FALSE\r\n" + kColourKeys + kFormArrowAndLegsKeys;

// The dimension limits of the merge and the decision point (width 6.25).
const std::string kBranchingLimits =
    "1:6.25..50 2:0.1..5.75 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:6.25..25 8:6.25..25 9:6.25..50 "
    "10:10..90 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:6.25..50 16:0..-1";

// The handles of the merge of one side and the decision point, read back and as written.
const std::string kBranchingHandles = "7=7.125 8=7.25 9=7.375 10=11.25 15=8.125\n"
                                      "StartLength=7.125000\n"
                                      "EndLength=7.250000\n"
                                      "BranchLength=7.375000\n"
                                      "BranchAngle=11.250000";

// The rows, values, keys after the sizes and limits both left/right merges share.
const std::string kLRMergeRows = "Angle float 8.25\n"
                                 "InputRotation bool FALSE\n"
                                 "BranchInputRotation bool FALSE\n"
                                 "MergePriority int 0\n"
                                 "MergeMainStopPointPosition float 8.5\n"
                                 "MergeBranchStopPointPosition float 8.75\n"
                                 "MergeMainSensorPointPosition float 9\n"
                                 "MergeBranchSensorPointPosition float 9.25\n"
                                 "MergePointRotation bool FALSE\n"
                                 "LogChildElementCount bool FALSE\n";
const std::string kLRMergeValues = "EntrySpace 1 FLOAT 6.750000\n"
                                   "ChildCount 1 FLOAT 0.000000\n"
                                   "Power 1 BOOL TRUE\n"
                                   "NoSuchValue 0\n";
const std::string kLRMergeKeysAfterSizes = "R_StopPosition=8.500000\r\n"
                                           "L_StopPosition=8.750000\r\n"
                                           "R_SensorPosition=9.000000\r\n"
                                           "L_SensorPosition=9.250000\r\n"
                                           "BranchAngle=8.250000\r\n"
                                           "MergePointRotation=FALSE\r\n" +
                                           kColourKeys + kFormArrowAndLegsKeys;
const std::string kLRMergeLimits =
    "1:6.25..50 2:0.1..2 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:6.25..25 8:6.25..25 9:6.25..50 "
    "10:10..170 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:0..-1 16:0..-1";

const SBranchingTables kTables[] = {
    {"left/right merge", [] { return new CGLLRMergeConveyer; },
     kPlacementRows + "Length float 5.75\n" + kSizeAndLookRows + "ConveyerForm int 0\n" +
         kDriveRows + kLRMergeRows,
     kLRMergeValues,
     "[LR_MergeConveyer]\r\n"
     "Speed=480.000000\r\n"
     "StartLength=1.000000\r\n"
     "EndLength=1.000000\r\n"
     "Height=6.000000\r\n"
     "Width=6.250000\r\n"
     "BranchLength=5.750000\r\n" +
         kLRMergeKeysAfterSizes,
     kLRMergeLimits,
     // the handles
     "7=7.125 8=7.25 9=7.375 10=11.25 15=0\n"
     "StartLength=7.125000\n"
     "EndLength=7.250000\n"
     "BranchLength=7.375000\n"
     "BranchAngle=11.250000"},
    {"left/right merge 2", [] { return new CGLLRMergeConveyer2; },
     // Its Length is the branch inlet's length, in the row of the element's own Length.
     kPlacementRows + "Length float 5.75\n" + kSizeAndLookRows + kDriveRows + kLRMergeRows,
     kLRMergeValues,
     // The lengths by their ports: the outlet, the main inlet, the branch inlet.
     "[LR_MergeConveyer]\r\n"
     "Speed=480.000000\r\n"
     "Output_Length=1.000000\r\n"
     "Input_Length=1.000000\r\n"
     "Height=6.000000\r\n"
     "Width=6.250000\r\n"
     "Input_Length2=5.750000\r\n" +
         kLRMergeKeysAfterSizes,
     kLRMergeLimits,
     // the handles: 7 the outlet, 8 the main inlet, 9 the branch inlet
     "7=7.125 8=7.25 9=7.375 10=11.25 15=0\n"
     "Output_Length=7.125000\n"
     "Input_Length=7.250000\n"
     "Input_Length2=7.375000\n"
     "BranchAngle=11.250000"},
    {"merge right", [] { return MergeOfSide(1); },
     kPlacementRows + "Length length 5.75\n" + kSizeAndLookRows + kDriveRows + kMergeRows,
     kMergeValues, "[R_MergeConveyer]\r\n" + kOneSideMergeKeys, kBranchingLimits,
     // the handles
     kBranchingHandles},
    {"merge left", [] { return MergeOfSide(2); },
     kPlacementRows + "Length length 5.75\n" + kSizeAndLookRows + kDriveRows + kMergeRows,
     kMergeValues, "[L_MergeConveyer]\r\n" + kOneSideMergeKeys, kBranchingLimits,
     // the handles
     kBranchingHandles},
    {"merge both sides", [] { return MergeOfSide(3); },
     kPlacementRows + "Length length 5.75\n" + kSizeAndLookRows + kDriveRows + kMergeRows,
     kMergeValues,
     "[MergeConveyer]\r\n"
     "Speed=480.000000\r\n"
     "StartLength=2.875000\r\n"
     "EndLength=2.875000\r\n"
     "Height=6.000000\r\n"
     "Width=6.250000\r\n"
     "BranchLength=8.250000\r\n"
     "BranchLength2=1.000000\r\n"
     "Main_StopPosition=9.500000\r\n"
     "R_StopPosition=9.750000\r\n"
     "L_StopPosition=0.000000\r\n"
     "Main_SensorPosition=10.000000\r\n"
     "R_SensorPosition=10.250000\r\n"
     "L_SensorPosition=-0.200000\r\n"
     "BranchAngle=8.500000\r\n"
     "MergePointRotation=FALSE\r\n" +
         kColourKeys +
         "Color_3_Red=102\r\n"
         "Color_3_Green=229\r\n"
         "Color_3_Blue=102\r\n"
         "Color_4_Red=229\r\n"
         "Color_4_Green=102\r\n"
         "Color_4_Blue=102\r\n" +
         kFormArrowAndLegsKeys,
     kBranchingLimits,
     // the handles
     "7=7.125 8=7.25 9=7.375 10=11.25 15=8.125\n"
     "StartLength=7.125000\n"
     "EndLength=7.250000\n"
     "BranchLength=7.375000\n"
     "BranchLength2=8.125000\n"
     "BranchAngle=11.250000"},
    {"decision point", [] { return DecisionPointOfSide(1); },
     kPlacementRows + "Length length 5.75\n" + kSizeAndLookRows + kDriveRows +
         kDecisionPointRowsToSide + "Right_Left int 1\n" + kDecisionPointRowsAfterSide,
     kDecisionPointValues,
     "[R_DecisionPointConveyer]\r\n" + kDecisionPointKeysToWeights + kDecisionPointKeysAfterWeights,
     kBranchingLimits,
     // the handles
     kBranchingHandles},
    {"cross decision point", [] { return DecisionPointOfSide(3); },
     kPlacementRows + "Length length 5.75\n" + kSizeAndLookRows + kDriveRows +
         kDecisionPointRowsToSide + "Right_Left int 3\n" + kDecisionPointRowsAfterSide,
     kDecisionPointValues,
     "[Cross_DecisionPointConveyer]\r\n" + kDecisionPointKeysToWeights + "SubLine2=1\r\n" +
         kDecisionPointKeysAfterWeights,
     kBranchingLimits,
     // the handles
     kBranchingHandles},
};
} // namespace

TEST(BranchingConveyers, ClassListsValuesAndTypeDefaultsKeepTheirEntriesAndOrder)
{
    for (const SBranchingTables& t : kTables)
    {
        SCOPED_TRACE(t.pszName);
        std::unique_ptr<CGLElement> pElement(t.make());
        GiveDistinctNumbers(*pElement, 4.25, 0.25);
        EXPECT_EQ(ClassListLines(*pElement), t.strClassList);
        EXPECT_EQ(ValueLines(*pElement), t.strValues);
        EXPECT_EQ(LimitLine(*pElement), t.strLimits);
        CTempProfile profile;
        pElement->ExchangeProfileDefaults(1);
        EXPECT_EQ(profile.Read(), t.strTypeDefaults);
        EXPECT_EQ(HandleLine(*pElement, profile), t.strHandles);
    }
}
