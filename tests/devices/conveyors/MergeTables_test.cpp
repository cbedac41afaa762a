// The tables the merges and the decision point show the outside, each entry by name, in order:
// the class list a controller reads and sets by name (kind and value), the values a controller
// asks for by name, and the type-defaults section an element writes.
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
#include <string>

namespace
{
struct SBranchingTables
{
    const char* pszName;
    std::function<CGLElement*()> make;
    const char* pszClassList;    // "name kind value", every number a value of its own
    const char* pszValues;       // EntrySpace, ChildCount and Power as GetValue answers them
    const char* pszTypeDefaults; // the section as ExchangeProfileDefaults writes it
    const char* pszLimits;       // "kind:lower..upper" of the dimension handles 1 to 16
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

// Every settable number of the class list a value of its own, set by name, so that an entry
// bound to the wrong field shows.
void GiveDistinctValues(CGLElement& element)
{
    double d = 0.5;
    for (CGLElementParamProperty* p : GetClassProperties(&element))
    {
        const std::string strKind = PropertyKindName(p);
        if (p->CanSet() && (strKind == "length" || strKind == "speed" || strKind == "float"))
            p->SetNumber(&element, d += 0.125);
    }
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

const SBranchingTables kTables[] = {
    {"left/right merge", [] { return new CGLLRMergeConveyer; },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length float 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color2R float 2.125\n"
     "Color2G float 2.25\n"
     "Color2B float 2.375\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "ConveyerForm int 0\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.5\n"
     "Angle float 90\n"
     "InputRotation bool FALSE\n"
     "BranchInputRotation bool FALSE\n"
     "MergePriority int 0\n"
     "MergeMainStopPointPosition float 2.75\n"
     "MergeBranchStopPointPosition float 2.875\n"
     "MergeMainSensorPointPosition float 3\n"
     "MergeBranchSensorPointPosition float 3.125\n"
     "MergePointRotation bool FALSE\n"
     "LogChildElementCount bool FALSE\n",
     // the values
     "EntrySpace 1 FLOAT 2.375000\n"
     "ChildCount 1 FLOAT 0.000000\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[LR_MergeConveyer]\r\n"
     "Speed=150.000000\r\n"
     "StartLength=1.000000\r\n"
     "EndLength=1.000000\r\n"
     "Height=1.500000\r\n"
     "Width=1.625000\r\n"
     "BranchLength=1.375000\r\n"
     "R_StopPosition=2.750000\r\n"
     "L_StopPosition=2.875000\r\n"
     "R_SensorPosition=3.000000\r\n"
     "L_SensorPosition=3.125000\r\n"
     "BranchAngle=90.000000\r\n"
     "MergePointRotation=FALSE\r\n"
     "Color_1_Red=446\r\n"
     "Color_1_Green=478\r\n"
     "Color_1_Blue=510\r\n"
     "Color_2_Red=541\r\n"
     "Color_2_Green=573\r\n"
     "Color_2_Blue=605\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.625..50 2:0.1..2 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.625..25 8:1.625..25 9:1.625..50 "
     "10:10..170 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:0..-1 16:0..-1"},
    {"left/right merge 2", [] { return new CGLLRMergeConveyer2; },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Height length 1.375\n"
     "Width length 1.5\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.625\n"
     "Color1G float 1.75\n"
     "Color1B float 1.875\n"
     "Color2R float 2\n"
     "Color2G float 2.125\n"
     "Color2B float 2.25\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.375\n"
     "Angle float 90\n"
     "InputRotation bool FALSE\n"
     "BranchInputRotation bool FALSE\n"
     "MergePriority int 0\n"
     "MergeMainStopPointPosition float 2.625\n"
     "MergeBranchStopPointPosition float 2.75\n"
     "MergeMainSensorPointPosition float 2.875\n"
     "MergeBranchSensorPointPosition float 3\n"
     "MergePointRotation bool FALSE\n"
     "LogChildElementCount bool FALSE\n"
     "Length float 3.125\n",
     // the values
     "EntrySpace 1 FLOAT 4.125000\n"
     "ChildCount 1 FLOAT 0.000000\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[LR_MergeConveyer]\r\n"
     "Speed=142.500000\r\n"
     "StartLength=1.000000\r\n"
     "EndLength=3.125000\r\n"
     "Height=1.375000\r\n"
     "Width=1.500000\r\n"
     "BranchLength=1.000000\r\n"
     "R_StopPosition=2.625000\r\n"
     "L_StopPosition=2.750000\r\n"
     "R_SensorPosition=2.875000\r\n"
     "L_SensorPosition=3.000000\r\n"
     "BranchAngle=90.000000\r\n"
     "MergePointRotation=FALSE\r\n"
     "Color_1_Red=414\r\n"
     "Color_1_Green=446\r\n"
     "Color_1_Blue=478\r\n"
     "Color_2_Red=510\r\n"
     "Color_2_Green=541\r\n"
     "Color_2_Blue=573\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.5..50 2:0.1..2 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.5..25 8:1.5..25 9:1.5..50 "
     "10:10..170 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:0..-1 16:0..-1"},
    {"merge right", [] { return MergeOfSide(1); },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color2R float 2.125\n"
     "Color2G float 2.25\n"
     "Color2B float 2.375\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.5\n"
     "BranchLength length 2.625\n"
     "BranchAngle float 90\n"
     "InputRotation bool FALSE\n"
     "InputRotationAngle float 2.875\n"
     "BranchInputRotation bool FALSE\n"
     "BranchInputRotationAngle float 3\n"
     "MergePointRotation bool FALSE\n"
     "MergePointRotationAngle float 3.125\n"
     "MergePriority int 0\n"
     "MergeMainStopPointPosition length 3.25\n"
     "MergeBranchStopPointPosition length 3.375\n"
     "MergeMainSensorPointPosition length 3.5\n"
     "MergeBranchSensorPointPosition length 3.625\n",
     // the values
     "EntrySpace 1 FLOAT 0.000000\n"
     "ChildCount 1 FLOAT 0.000000\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[R_MergeConveyer]\r\n"
     "Speed=150.000000\r\n"
     "StartLength=0.687500\r\n"
     "EndLength=0.687500\r\n"
     "Height=1.500000\r\n"
     "Width=1.625000\r\n"
     "BranchLength=2.625000\r\n"
     "Main_StopPosition=3.250000\r\n"
     "Branch_StopPosition=3.375000\r\n"
     "Main_SensorPosition=3.500000\r\n"
     "Branch_SensorPosition=3.625000\r\n"
     "BranchAngle=90.000000\r\n"
     "MergePointRotation=FALSE\r\n"
     "Color_1_Red=446\r\n"
     "Color_1_Green=478\r\n"
     "Color_1_Blue=510\r\n"
     "Color_2_Red=541\r\n"
     "Color_2_Green=573\r\n"
     "Color_2_Blue=605\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.625..50 2:0.1..1.375 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.625..25 8:1.625..25 "
     "9:1.625..50 10:10..90 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:1.625..50 16:0..-1"},
    {"merge left", [] { return MergeOfSide(2); },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color2R float 2.125\n"
     "Color2G float 2.25\n"
     "Color2B float 2.375\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.5\n"
     "BranchLength length 2.625\n"
     "BranchAngle float 90\n"
     "InputRotation bool FALSE\n"
     "InputRotationAngle float 2.875\n"
     "BranchInputRotation bool FALSE\n"
     "BranchInputRotationAngle float 3\n"
     "MergePointRotation bool FALSE\n"
     "MergePointRotationAngle float 3.125\n"
     "MergePriority int 0\n"
     "MergeMainStopPointPosition length 3.25\n"
     "MergeBranchStopPointPosition length 3.375\n"
     "MergeMainSensorPointPosition length 3.5\n"
     "MergeBranchSensorPointPosition length 3.625\n",
     // the values
     "EntrySpace 1 FLOAT 0.000000\n"
     "ChildCount 1 FLOAT 0.000000\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[L_MergeConveyer]\r\n"
     "Speed=150.000000\r\n"
     "StartLength=0.687500\r\n"
     "EndLength=0.687500\r\n"
     "Height=1.500000\r\n"
     "Width=1.625000\r\n"
     "BranchLength=2.625000\r\n"
     "Main_StopPosition=3.250000\r\n"
     "Branch_StopPosition=3.375000\r\n"
     "Main_SensorPosition=3.500000\r\n"
     "Branch_SensorPosition=3.625000\r\n"
     "BranchAngle=90.000000\r\n"
     "MergePointRotation=FALSE\r\n"
     "Color_1_Red=446\r\n"
     "Color_1_Green=478\r\n"
     "Color_1_Blue=510\r\n"
     "Color_2_Red=541\r\n"
     "Color_2_Green=573\r\n"
     "Color_2_Blue=605\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.625..50 2:0.1..1.375 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.625..25 8:1.625..25 "
     "9:1.625..50 10:10..90 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:1.625..50 16:0..-1"},
    {"merge both sides", [] { return MergeOfSide(3); },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color2R float 2.125\n"
     "Color2G float 2.25\n"
     "Color2B float 2.375\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.5\n"
     "BranchLength length 2.625\n"
     "BranchAngle float 90\n"
     "InputRotation bool FALSE\n"
     "InputRotationAngle float 2.875\n"
     "BranchInputRotation bool FALSE\n"
     "BranchInputRotationAngle float 3\n"
     "MergePointRotation bool FALSE\n"
     "MergePointRotationAngle float 3.125\n"
     "MergePriority int 0\n"
     "MergeMainStopPointPosition length 3.25\n"
     "MergeBranchStopPointPosition length 3.375\n"
     "MergeMainSensorPointPosition length 3.5\n"
     "MergeBranchSensorPointPosition length 3.625\n",
     // the values
     "EntrySpace 1 FLOAT 0.000000\n"
     "ChildCount 1 FLOAT 0.000000\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[MergeConveyer]\r\n"
     "Speed=150.000000\r\n"
     "StartLength=0.687500\r\n"
     "EndLength=0.687500\r\n"
     "Height=1.500000\r\n"
     "Width=1.625000\r\n"
     "BranchLength=2.625000\r\n"
     "BranchLength2=1.000000\r\n"
     "Main_StopPosition=3.250000\r\n"
     "R_StopPosition=3.375000\r\n"
     "L_StopPosition=0.000000\r\n"
     "Main_SensorPosition=3.500000\r\n"
     "R_SensorPosition=3.625000\r\n"
     "L_SensorPosition=-0.200000\r\n"
     "BranchAngle=90.000000\r\n"
     "MergePointRotation=FALSE\r\n"
     "Color_1_Red=446\r\n"
     "Color_1_Green=478\r\n"
     "Color_1_Blue=510\r\n"
     "Color_2_Red=541\r\n"
     "Color_2_Green=573\r\n"
     "Color_2_Blue=605\r\n"
     "Color_3_Red=102\r\n"
     "Color_3_Green=229\r\n"
     "Color_3_Blue=102\r\n"
     "Color_4_Red=229\r\n"
     "Color_4_Green=102\r\n"
     "Color_4_Blue=102\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.625..50 2:0.1..1.375 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.625..25 8:1.625..25 "
     "9:1.625..50 10:10..90 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:1.625..50 16:0..-1"},
    {"decision point", [] { return DecisionPointOfSide(1); },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color2R float 2.125\n"
     "Color2G float 2.25\n"
     "Color2B float 2.375\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.5\n"
     "BranchLength float 2.625\n"
     "Kakudo float 90\n"
     "Right_Left int 1\n"
     "RotateBranchElementBox bool FALSE\n"
     "StationNumber int 98\n"
     "BranchSetupTime float 2.875\n"
     "InputRotation bool FALSE\n"
     "InputRotationAngle float 3\n"
     "BranchFlag bool FALSE\n"
     "BunkiKan int 2\n"
     "LogChildElementCount bool FALSE\n",
     // the values
     "EntrySpace 1 FLOAT 1.375000\n"
     "ChildCount 1 INTEGER 0\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[R_DecisionPointConveyer]\r\n"
     "Speed=150.000000\r\n"
     "Ratio=FALSE\r\n"
     "StartLength=0.687500\r\n"
     "EndLength=0.687500\r\n"
     "Height=1.500000\r\n"
     "Width=1.625000\r\n"
     "BranchLength=2.625000\r\n"
     "BranchAngle=90.000000\r\n"
     "MainLine=1\r\n"
     "SubLine=1\r\n"
     "BranchRotation=FALSE\r\n"
     "Color_1_Red=446\r\n"
     "Color_1_Green=478\r\n"
     "Color_1_Blue=510\r\n"
     "Color_2_Red=541\r\n"
     "Color_2_Green=573\r\n"
     "Color_2_Blue=605\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.625..50 2:0.1..1.375 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.625..25 8:1.625..25 "
     "9:1.625..50 10:10..90 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:1.625..50 16:0..-1"},
    {"cross decision point", [] { return DecisionPointOfSide(3); },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color2R float 2.125\n"
     "Color2G float 2.25\n"
     "Color2B float 2.375\n"
     "Form int 0\n"
     "Layer int 00000001\n"
     "Legs bool TRUE\n"
     "Arrow bool TRUE\n"
     "Speed speed 2.5\n"
     "BranchLength float 2.625\n"
     "Kakudo float 90\n"
     "Right_Left int 3\n"
     "RotateBranchElementBox bool FALSE\n"
     "StationNumber int 98\n"
     "BranchSetupTime float 2.875\n"
     "InputRotation bool FALSE\n"
     "InputRotationAngle float 3\n"
     "BranchFlag bool FALSE\n"
     "BunkiKan int 2\n"
     "LogChildElementCount bool FALSE\n",
     // the values
     "EntrySpace 1 FLOAT 1.375000\n"
     "ChildCount 1 INTEGER 0\n"
     "Power 1 BOOL TRUE\n"
     "NoSuchValue 0\n",
     // the type defaults
     "[Cross_DecisionPointConveyer]\r\n"
     "Speed=150.000000\r\n"
     "Ratio=FALSE\r\n"
     "StartLength=0.687500\r\n"
     "EndLength=0.687500\r\n"
     "Height=1.500000\r\n"
     "Width=1.625000\r\n"
     "BranchLength=2.625000\r\n"
     "BranchAngle=90.000000\r\n"
     "MainLine=1\r\n"
     "SubLine=1\r\n"
     "SubLine2=1\r\n"
     "BranchRotation=FALSE\r\n"
     "Color_1_Red=446\r\n"
     "Color_1_Green=478\r\n"
     "Color_1_Blue=510\r\n"
     "Color_2_Red=541\r\n"
     "Color_2_Green=573\r\n"
     "Color_2_Blue=605\r\n"
     "Form_1=1\r\n"
     "Form_2=1\r\n"
     "Form_3=1\r\n"
     "Arrow=TRUE\r\n"
     "Legs=TRUE\r\n",
     // the dimension limits
     "1:1.625..50 2:0.1..1.375 3:0.1..10 4:0..-1 5:0..-1 6:0..-1 7:1.625..25 8:1.625..25 "
     "9:1.625..50 10:10..90 11:0..-1 12:0..-1 13:0..-1 14:0..-1 15:1.625..50 16:0..-1"},
};
} // namespace

TEST(BranchingConveyers, ClassListsValuesAndTypeDefaultsKeepTheirEntriesAndOrder)
{
    for (const SBranchingTables& t : kTables)
    {
        SCOPED_TRACE(t.pszName);
        std::unique_ptr<CGLElement> pElement(t.make());
        GiveDistinctValues(*pElement);
        EXPECT_EQ(ClassListLines(*pElement), t.pszClassList);
        EXPECT_EQ(ValueLines(*pElement), t.pszValues);
        EXPECT_EQ(LimitLine(*pElement), t.pszLimits);
        CTempProfile profile;
        pElement->ExchangeProfileDefaults(1);
        EXPECT_EQ(profile.Read(), t.pszTypeDefaults);
    }
}
